// The element frame on the core elements: Reference_Type, Description, Map_Type and its entries.
#include "TestSupport.h"

#include <merivant/ovk/Description.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/Reference_Type.h>

#include <nlohmann/json.hpp>

#include <sstream>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using Entry = Map_Type::InlineM;

namespace {

// Builds a shared map entry whose value is stored without its check, so any text can be used,
// including one with an embedded NUL. A null key leaves K absent, which differs from an empty key:
// entry("", "") has hasK() true with the empty text and is written with K="", while entry("") is
// written with no K attribute at all.
std::shared_ptr<Entry> entry(const std::string& value, const char* key = nullptr) {
    auto m = std::make_shared<Entry>();
    m->set(value, false);
    // The key is set only when a pointer is given, so the default argument is what produces
    // entries without a key.
    if (key) m->setK(key, true);
    return m;
}

// (key or "-" for none, value) of each entry.
std::vector<std::pair<std::string, std::string>> entries(const Map_Type& map) {
    std::vector<std::pair<std::string, std::string>> out;
    // hasK is asked before getK because getK throws "K has no value" on an absent key (see
    // MapEntry.ValueInterface).
    for (const auto& m : map.getM_List()) out.emplace_back(m->hasK() ? m->getK() : "-", m->get());
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// Each malformed text must give the parser's status text after a prefix that names the class:
// "Reference", "Map", "Map_Type::M" or "Description". Reference is read with the check and the
// others without it; the expected text is the same either way.
TEST(ParseMessages, EveryStatusTextOfTheParser) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "No document element found"},
        {"  \n ", "No document element found"},
        {"<!-- only a comment -->", "No document element found"},
        {"<a><!- x --></a>", "Error parsing comment"},
        {"<a><![CDATA[x</a>", "Error parsing CDATA section"},
        {"<!DOCTYPE a", "Error parsing document type declaration"},
        {"<?xml version", "Error parsing document declaration/processing instruction"},
        {"<a b=c/>", "Error parsing element attribute"},
        {"<a></b>", "Start-end tags mismatch"},
        {"<a>", "Start-end tags mismatch"},
        {"<a", "Error parsing start element tag"},
        {"<a></a", "Error parsing end element tag"},
        {"<>", "Could not determine tag type"},
    };
    // Fresh objects are built for each case so that a failed read in one case cannot affect the
    // next.
    for (const auto& [text, status] : cases) {
        SCOPED_TRACE(text);
        Reference_Type r;
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString(text, true); }),
                  std::string("Failed to parse XML in Reference: ") + status);
        Map_Type map;
        // The map is given one entry before the failed read, so the size check below can show
        // whether the read cleared the list.
        map.addToM_List(entry("kept"), false);
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { map.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in Map: ") + status);
        EXPECT_EQ(map.getM_List().size(), 1u);  // a failed parse leaves the object as it was
        Entry m;
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in Map_Type::M: ") + status);
        Description d;
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in Description: ") + status);
    }
}

// Reference_Type writes the same empty element with either flag, and it accepts any root name and
// any JSON value without keeping anything from them.
TEST(ReferenceType, WritesTheBareElementAndAcceptsAnyElement) {
    Reference_Type r;
    EXPECT_EQ(r.toXmlString(true), kDecl + "<Reference />\n");
    EXPECT_EQ(r.toXmlString(false), kDecl + "<Reference />\n");
    // The root is Laser, not Reference, and it has a child, yet no error is raised: this class
    // does not compare the root name, unlike Description below.
    r.fromXmlString("<Laser ID=\"x\"><Child/></Laser>", true);
    r.fromXmlString("\xEF\xBB\xBF<a/>", true);  // a byte-order mark is skipped
    // The five texts are a null, an array, a number, an object and a string; none of them raises.
    for (const char* json : {"null", "[1,2]", "3", "{\"ID\":5}", "\"x\""}) r.fromJsonString(json, true);
    // Only text that is not JSON raises. rfind(prefix, 0) == 0 tests that the message starts with
    // the prefix, because the rest is the JSON library's own wording.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("", true); })
                  .rfind("Failed to parse JSON in Reference: ", 0),
              0u);
    // After all these reads the element is still bare, so nothing that was read was stored.
    EXPECT_EQ(r.toXmlString(true), kDecl + "<Reference />\n");
    EXPECT_TRUE(r.getSubElements().empty());
}

// Description parses attributes, text and children and then keeps none of them, but unlike
// Reference it refuses a root with another name.
TEST(DescriptionElement, KeepsNothing) {
    Description d;
    const std::string empty = kDecl + "<Description />\n";
    EXPECT_EQ(d.toXmlString(false), empty);
    d.fromXmlString("<Description lang=\"en\">some text<p/></Description>", true);
    EXPECT_EQ(d.toXmlString(true), empty);
    // The root name is compared even when the check flag is false.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString("<Comment/>", false); }),
              "Failed to parse XML in Description: root element should be Description but is Comment");
    // Any well-formed JSON value is accepted and has no effect; only malformed text raises.
    for (const char* json : {"\"text\"", "5", "{}", "[]", "null", "true"}) d.fromJsonString(json, true);
    EXPECT_THROW(d.fromJsonString("{", true), MerivantOVKException);
}

// In the entry's text, &, < and > are escaped but the double quote is not. In the K attribute, the
// double quote and & are escaped. An empty value is written as an open and a close tag, not as a
// self-closed element. The std::string built from 8 bytes holds "cut", a NUL and "here", and only
// "cut" is written. Blanks at either end are kept.
TEST(MapEntry, ExactXml) {
    const std::pair<std::shared_ptr<Entry>, std::string> cases[] = {
        {entry(""), "<M></M>\n"},
        {entry("", ""), "<M K=\"\"></M>\n"},
        {entry("v", "k"), "<M K=\"k\">v</M>\n"},
        {entry("a&b<c>\"", "x\"y&"), "<M K=\"x&quot;y&amp;\">a&amp;b&lt;c&gt;\"</M>\n"},
        {entry(std::string("cut\0here", 8)), "<M>cut</M>\n"},
        {entry("  spaced  "), "<M>  spaced  </M>\n"},
    };
    // The flag makes no difference to an entry's text: both calls must give the same string.
    for (const auto& [m, xml] : cases) {
        EXPECT_EQ(m->toXmlString(true), kDecl + xml);
        EXPECT_EQ(m->toXmlString(false), kDecl + xml);
    }
}

// Assignment from a string, conversion to std::string and stream output all act on the value
// alone; the key is kept separately.
TEST(MapEntry, ValueInterface) {
    Entry m;
    m.setK("key", true);
    // Assigning text replaces only the value; the key set just before is kept.
    m = "value";
    EXPECT_EQ(m.get(), "value");
    EXPECT_EQ(static_cast<std::string>(m), "value");
    EXPECT_EQ(m.getK(), "key");
    std::ostringstream os;
    os << m;
    EXPECT_EQ(os.str(), "value");
    // After resetK the key is absent, so getK throws instead of returning an empty text.
    m.resetK();
    EXPECT_FALSE(m.hasK());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getK(); }), "K has no value");
    // K has no list of allowed values, and each call returns the same static object, which is why
    // the two addresses compare equal.
    EXPECT_TRUE(Entry::getKAllowedValues().empty());
    EXPECT_EQ(&Entry::getKAllowedValues(), &Entry::getKAllowedValues());
}

// A root other than M is refused before anything is read, so both old values survive the failed
// call.
TEST(MapEntry, ReadsXml) {
    Entry m;
    m.setK("old", true);
    m.set("old", false);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<N K=\"k\">v</N>", true); }),
              "Failed to parse XML in Map_Type::M: root element should be M but is N");
    EXPECT_EQ(m.getK(), "old");
    EXPECT_EQ(m.get(), "old");
    // Only the text before the first child element is kept: "v &amp; w" is decoded to "v & w", and
    // "tail" after <x/> is dropped. K is reset because the element has none.
    m.fromXmlString("<M>v &amp; w<x/>tail</M>", true);
    EXPECT_EQ(m.get(), "v & w");
    EXPECT_FALSE(m.hasK());  // the key is reset when the element has none
    // An unknown attribute such as K2 is ignored, and CDATA content is taken as raw text. K=""
    // makes hasK true with an empty key.
    m.fromXmlString("<M K=\"\" K2=\"x\"><![CDATA[<raw>]]></M>", true);
    EXPECT_EQ(m.get(), "<raw>");
    EXPECT_TRUE(m.hasK());
    EXPECT_EQ(m.getK(), "");
    // A self-closed element gives an empty value, and a single-quoted attribute is accepted.
    m.fromXmlString("<M K='a'/>", true);
    EXPECT_EQ(m.get(), "");
    m.fromXmlString("<M>   </M>", true);  // white space only is no text
    EXPECT_EQ(m.get(), "");
    // The 14 bytes are the 8 bytes of "<M>a</M>", the NUL, and the 5 bytes of "<junk", so the
    // unclosed tag after the NUL is never parsed.
    m.fromXmlString(std::string("<M>a</M>\0<junk", 14), true);  // read up to the NUL
    EXPECT_EQ(m.get(), "a");
}

// In JSON the value is under "#text" and the key is under "K"; other members are ignored.
TEST(MapEntry, ReadsJson) {
    Entry m;
    m.setK("kept", true);
    m.fromJsonString("{\"#text\":\"v\",\"other\":1}", true);
    EXPECT_EQ(m.get(), "v");
    EXPECT_EQ(m.getK(), "kept");  // JSON resets nothing
    // None of these texts is an object, and reading them keeps the value that is already held.
    for (const char* notObject : {"\"s\"", "5", "[]", "null", "true"}) m.fromJsonString(notObject, true);
    EXPECT_EQ(m.get(), "v");
    // A null member keeps the value or key it names.
    m.fromJsonString("{\"#text\":null,\"K\":null}", true);
    EXPECT_EQ(m.get(), "v");
    m.fromJsonString("{\"K\":\"k2\",\"#text\":\"w\"}", true);
    EXPECT_EQ(m.get(), "w");
    EXPECT_EQ(m.getK(), "k2");
    // "#text" is read before "K": a failing key leaves the new value in place.
    EXPECT_THROW(m.fromJsonString("{\"#text\":\"x\",\"K\":3}", true), nlohmann::json::type_error);
    EXPECT_EQ(m.get(), "x");
    EXPECT_EQ(m.getK(), "k2");
    // A wrongly typed member raises the JSON library's type_error unwrapped, while malformed text
    // is wrapped in MerivantOVKException with the "Map_Type::M" prefix.
    EXPECT_THROW(m.fromJsonString("{\"#text\":3}", true), nlohmann::json::type_error);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in Map_Type::M: ", 0),
              0u);
}

// An empty map is written self-closed, and each entry is indented by two spaces. Inside a map, an
// entry with empty or blank-only text is written as <M />, unlike a standalone entry. Duplicate
// keys are both written.
TEST(Map, ExactXml) {
    Map_Type map;
    EXPECT_EQ(map.toXmlString(true), kDecl + "<Map />\n");
    map.addToM_List(entry("1", "a"), false);
    map.addToM_List(entry(""), false);
    // This blank-only value is written the same way as the empty one before it, as <M />.
    map.addToM_List(entry("  "), false);
    map.addToM_List(nullptr, false);  // empty pointers are skipped
    // Both the CR LF pair and the lone CR are written as LF, so "x\r\ny\rz" comes out as
    // "x\ny\nz".
    map.addToM_List(entry("x\r\ny\rz", "a"), false);
    map.addToM_List(entry("2", ""), false);
    const std::string xml = kDecl +
                            "<Map>\n"
                            "  <M K=\"a\">1</M>\n"
                            "  <M />\n"
                            "  <M />\n"
                            "  <M K=\"a\">x\ny\nz</M>\n"
                            "  <M K=\"\">2</M>\n"
                            "</Map>\n";
    EXPECT_EQ(map.toXmlString(true), xml);
    EXPECT_EQ(map.toXmlString(false), xml);
    // The count of six includes the empty pointer that the writer skipped.
    EXPECT_EQ(map.getM_List().size(), 6u);  // writing changes nothing
}

// The root is named Value, yet only its M children are taken, in document order. <Other/> and the
// loose text between children are ignored. " &#32; " decodes to blanks only, which gives an empty
// value. The CDATA "c\r\nd" is read as "c\nd". The duplicate key "b" is kept twice.
TEST(Map, ReadsXmlUnderAnyRootName) {
    Map_Type map;
    map.fromXmlString("<Value><M K=\"b\">2</M><Other/><M>1</M>text<M K=\"b\"> &#32; </M><M><![CDATA[c\r\nd]]></M></Value>",
                      true);
    EXPECT_EQ(entries(map), (Pairs{{"b", "2"}, {"-", "1"}, {"b", ""}, {"-", "c\nd"}}));
    // Reading replaces the list rather than adding to it, so an empty root clears the four
    // entries.
    map.fromXmlString("<Map/>", true);
    EXPECT_TRUE(map.getM_List().empty());
    // A malformed child makes the whole document fail to parse.
    EXPECT_THROW(map.fromXmlString("<Map><M>1</M><N/><M K=\"x\"><broken></M></Map>", true), MerivantOVKException);
}

// Blanks at either end, &, a non-ASCII byte pair, a newline and the empty text all come back
// unchanged, both as key and as value.
TEST(Map, RoundTrip) {
    Map_Type map;
    // Each entry uses the same text as its key and its value, so one table covers both the
    // attribute path and the text path.
    for (const char* v : {"plain", "  blanks around  ", "a&b", "\xC2\xB5m", "line\nend", ""}) map.addToM_List(entry(v, v), false);
    Map_Type back;
    back.fromXmlString(map.toXmlString(true), true);
    EXPECT_EQ(entries(back), (Pairs{{"plain", "plain"}, {"  blanks around  ", "  blanks around  "}, {"a&b", "a&b"},
                                    {"\xC2\xB5m", "\xC2\xB5m"}, {"line\nend", "line\nend"}, {"", ""}}));
}

// Under "M", each array item that is an object becomes one entry. A string, a number or a null
// item still gives an entry, with an empty value and no key.
TEST(Map, ReadsJson) {
    Map_Type map;
    map.fromJsonString("{\"M\":[{\"K\":\"a\",\"#text\":\"1\"},{\"#text\":\"2\"},\"plain\",7,null]}", true);
    EXPECT_EQ(entries(map), (Pairs{{"a", "1"}, {"-", "2"}, {"-", ""}, {"-", ""}, {"-", ""}}));
    // An object under "M" gives one entry per member value, in key order.
    map.fromJsonString("{\"M\":{\"z\":{\"#text\":\"last\"},\"K\":\"x\",\"#text\":\"y\"}}", true);
    // The JSON library keeps object members sorted by key. "#text" comes first ('#' is 35), then
    // "K" (75), then "z" (122). The two string members give empty entries, and only the object
    // under "z" gives "last".
    EXPECT_EQ(entries(map), (Pairs{{"-", ""}, {"-", ""}, {"-", "last"}}));
    // A single object under "M" is not read as one entry. Its members are walked instead, and its
    // one string member gives one empty entry.
    map.fromJsonString("{\"M\":{\"#text\":\"single\"}}", true);
    EXPECT_EQ(entries(map), (Pairs{{"-", ""}}));
    // An entry is added before each read, so an empty result shows that the read cleared the list
    // whether the input was an object or not.
    for (const char* empties : {"{}", "{\"M\":null}", "null", "[]", "\"s\"", "4"}) {
        map.addToM_List(entry("x"), false);
        map.fromJsonString(empties, true);
        EXPECT_TRUE(map.getM_List().empty()) << empties;
    }
    // A failing item stops the reading: the entries before it stay.
    EXPECT_THROW(map.fromJsonString("{\"M\":[{\"#text\":\"ok\"},{\"#text\":5},{\"#text\":\"never\"}]}", true),
                 nlohmann::json::type_error);
    EXPECT_EQ(entries(map), (Pairs{{"-", "ok"}}));
    map.addToM_List(entry("x"), false);
    // Truncated JSON is wrapped in MerivantOVKException and fails before the list is cleared: "ok"
    // and the added "x" remain, which gives two entries.
    EXPECT_THROW(map.fromJsonString("{\"M\":", true), MerivantOVKException);
    EXPECT_EQ(map.getM_List().size(), 2u);
}

// The file written with toXmlFile holds exactly the text of toXmlString. The file readers give the
// same parse messages as the string readers and report an unopenable path as "Failed to open "
// followed by the path.
TEST(Map, Files) {
    ovktest::TempDir dir;
    Map_Type map;
    map.addToM_List(entry("v", "k"), false);
    map.toXmlFile(dir.file("map.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("map.xml")), map.toXmlString(true));
    Map_Type back;
    back.fromXmlFile(dir.file("map.xml"), true);
    EXPECT_EQ(entries(back), (Pairs{{"k", "v"}}));
    ovktest::writeText(dir.file("map.json"), "{\"M\":[{\"K\":\"j\",\"#text\":\"w\"}]}\n");
    back.fromJsonFile(dir.file("map.json"), true);
    EXPECT_EQ(entries(back), (Pairs{{"j", "w"}}));
    ovktest::writeText(dir.file("empty.xml"), "");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("empty.xml"), true); }),
              "Failed to parse XML in Map: No document element found");
    // dir.path() is a directory, so opening it as a file to read it fails.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.path(), true); }), "Failed to open " + dir.path());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none"), true); }),
              "Failed to open " + dir.file("none"));
    // The text is made before the file is opened; a file that cannot be written is reported.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { map.toXmlFile(dir.file("none/map.xml"), true); }),
              "Failed to open " + dir.file("none/map.xml"));
    // Writing to the directory's own path fails to open, in the same way as a path under a missing
    // subdirectory.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { map.toXmlFile(dir.path(), true); }), "Failed to open " + dir.path());
}

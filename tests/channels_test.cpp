// Channels and additional dimension maps: the channel with its required attributes, colour
// default, fluorophores, light path, excitation calibrations and annotation reference; the map
// of a dimension beyond Z, C and T with its plain numbers and texts; and the enumerations of
// additional dimension kinds and channel contrast methods.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalDimensionMap.h>
#include <merivant/ovk/AdditionalDimensionType_Type.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Channel.h>
#include <merivant/ovk/ChannelContrastMethod_Type.h>
#include <merivant/ovk/ChannelID_Type.h>
#include <merivant/ovk/Color_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/ExcitationCalibration.h>
#include <merivant/ovk/Fluorophore.h>
#include <merivant/ovk/ImagingMethodList_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LightPath.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/TheAdditionalDimension.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <sstream>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::number;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::uncheckedValue;
using ovktest::value;

namespace {

using Strings = std::vector<std::string>;

// Returns true when part occurs anywhere in text; used where a test pins only a fragment of an
// exception message, such as the JSON library's type errors for booleans, arrays and objects,
// instead of the whole of it.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A new object of T whose identifier (of class Id) is `id`.
template <class T, class Id = LSID_Type>
std::shared_ptr<T> withId(const std::string& id) {
    // Builds a default object first, then gives it the identifier through the class's own setter,
    // so every member other than the ID stays absent and only the ID attribute shows up when the
    // object is written.
    auto o = std::make_shared<T>();
    // value<Id> wraps the text in the identifier class; the flag is true, as for all set-up values
    // in this file, so the setter runs its check on the identifier.
    o->setID(value<Id>(id), true);
    return o;
}

// Annotation references take their identifier as AnnotationID_Type rather than the default
// LSID_Type of withId.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) { return withId<AnnotationRef, AnnotationID_Type>(id); }

template <class Items>
Strings ids(const Items& items) {
    // Collects the identifier text of each item in list order, so comparing the result against a
    // vector of strings also checks the order of the list.
    Strings out;
    for (const auto& i : items) out.push_back(i->getID()->get());
    return out;
}

// A channel with its four required attributes.
Channel requiredChannel() {
    // Only the four attributes the writer requires with its flag are set; colour, samples per
    // pixel and all children stay absent, which the tests rely on when they reset one attribute
    // and expect exactly that one to be named.
    Channel ch;
    ch.setID(value<ChannelID_Type>("Channel:0:0"), true);
    ch.setName(value<Denomination_Type>("DAPI"), true);
    ch.setIlluminationType(value<ImagingMethodList_Type>("Wide-field_Fluorescence"), true);
    ch.setContrastMethod(value<ChannelContrastMethod_Type>("Fluorescence"), true);
    return ch;
}
// Matches the writer's attribute order for the four required attributes; it is only spliced into
// expected text when IlluminationTypeTermAcession is absent, since that attribute is written
// between IlluminationType and ContrastMethod.
const std::string kChannelAttrs =
    "ID=\"Channel:0:0\" Name=\"DAPI\" IlluminationType=\"Wide-field_Fluorescence\" ContrastMethod=\"Fluorescence\"";

// A map with its five required attributes.
AdditionalDimensionMap requiredMap() {
    // Size and Order are plain integers and Unit a plain string, unlike the wrapped ID and Type,
    // so they are set without a value helper.
    AdditionalDimensionMap m;
    m.setID(value<LSID_Type>("Dimension:0"), true);
    m.setSize(4, true);
    m.setType(value<AdditionalDimensionType_Type>("Angle"), true);
    m.setOrder(1, true);
    m.setUnit("deg", true);
    return m;
}
// Holds the five required attributes in writing order; Name, TypeDescription and
// PresetStepIncrement slot in between them when present, so tests that set any of these spell out
// the attribute list in full instead.
const std::string kMapAttrs = "ID=\"Dimension:0\" Size=\"4\" Type=\"Angle\" Order=\"1\" Unit=\"deg\"";

}  // namespace

// ---------------------------------------------------------------------------------------
// Registry, factory and type queries

TEST(ChannelClasses, RegistryFactoryAndTypeQueries) {
    // One row per class: the enumerator, its string form, its numeric value, the name returned for
    // both type and XML, and the type names of its sub-element prototypes in the order returned.
    struct Case {
        EOVKType type;
        const char* name;
        int value;
        const char* typeName;
        Strings subElements;
    };
    const Case cases[] = {
        {EOVKType::CHANNEL, "CHANNEL", 12788082, "Channel", {"AnnotationRef", "ExcitationCalibration", "Fluorophore", "LightPath"}},
        {EOVKType::ADDITIONAL_DIMENSION_MAP, "ADDITIONAL_DIMENSION_MAP", 3881620, "AdditionalDimensionMap",
         {"TheAdditionalDimension", "AnnotationRef", "Description"}},
        {EOVKType::ADDITIONAL_DIMENSION_TYPE_TYPE, "ADDITIONAL_DIMENSION_TYPE_TYPE", 1653506, "AdditionalDimensionType", {}},
        {EOVKType::CHANNEL_CONTRAST_METHOD_TYPE, "CHANNEL_CONTRAST_METHOD_TYPE", 1250192, "ChannelContrastMethod", {}},
    };
    // Each row is checked both ways between enumerator and string and between enumerator and
    // number, then an object created from the enumerator must report that same enumerator and the
    // expected names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OVKUtils::OVKTypeToString(c.type), c.name);
        EXPECT_EQ(OVKUtils::stringToOVKType(c.name), c.type);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(c.type), c.value);
        EXPECT_EQ(OVKUtils::valueToOVKType(c.value), c.type);
        auto o = OVKUtils::createElementFromType(c.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), c.type);
        EXPECT_EQ(o->getTypeName(), c.typeName);
        EXPECT_EQ(o->getXMLName(), c.typeName);
        // A freshly created element has no children, although its sub-element list is not empty
        // for the two element classes.
        EXPECT_TRUE(o->getChildren().empty());
        // The two enumeration classes return no sub-elements; the element classes list theirs in a
        // fixed order that is not their writing order, as Channel's list begins with
        // AnnotationRef, which the writer puts last.
        EXPECT_EQ(typeNames(o->getSubElements()), c.subElements);
    }
    // New objects on every call.
    Channel ch;
    // Compares pointers, not contents: both calls yield an AnnotationRef prototype first, yet as
    // distinct objects, so a caller cannot keep one and expect a later call to hand back the same
    // one.
    EXPECT_NE(ch.getSubElements()[0], ch.getSubElements()[0]);
    // fromBase down-casts its own class only.
    const std::shared_ptr<OVKBaseClass> channel = std::make_shared<Channel>();
    const std::shared_ptr<OVKBaseClass> map = std::make_shared<AdditionalDimensionMap>();
    const std::shared_ptr<OVKBaseClass> kind = std::make_shared<AdditionalDimensionType_Type>();
    const std::shared_ptr<OVKBaseClass> contrast = std::make_shared<ChannelContrastMethod_Type>();
    // fromBase gives back the same pointer when the object is of its class, and null when it is of
    // another class tested here or when the input itself is null.
    EXPECT_EQ(Channel::fromBase(channel), channel);
    EXPECT_EQ(Channel::fromBase(map), nullptr);
    EXPECT_EQ(AdditionalDimensionMap::fromBase(map), map);
    EXPECT_EQ(AdditionalDimensionMap::fromBase(channel), nullptr);
    EXPECT_EQ(AdditionalDimensionType_Type::fromBase(kind), kind);
    EXPECT_EQ(AdditionalDimensionType_Type::fromBase(contrast), nullptr);
    EXPECT_EQ(ChannelContrastMethod_Type::fromBase(contrast), contrast);
    EXPECT_EQ(ChannelContrastMethod_Type::fromBase(kind), nullptr);
    EXPECT_EQ(Channel::fromBase(nullptr), nullptr);
    EXPECT_EQ(AdditionalDimensionMap::fromBase(nullptr), nullptr);
}

// Parse failures, root checks and files of the two elements.
TEST(ChannelClasses, ParseFailuresRootsAndFiles) {
    // Every road to the XML and JSON readers plus the file round trip, held as functions so the
    // two element classes run through one loop.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> xml, json, xmlFile, jsonFile;
        std::function<std::string(const std::string&)> toFile;  // written, read back and written again
    };
    // proto is taken only to deduce its type T; each stored lambda builds a fresh T, so state left
    // by one failing call cannot affect the next.
    auto make = [](const char* name, auto proto) {
        using T = decltype(proto);
        return Case{name,
                    [](const std::string& t) { T().fromXmlString(t, false); },
                    [](const std::string& t) { T().fromJsonString(t, false); },
                    [](const std::string& p) { T().fromXmlFile(p, false); },
                    [](const std::string& p) { T().fromJsonFile(p, false); },
                    [](const std::string& p) {
                        // A default object is written unchecked, read back from that file and
                        // written to a string, so the result must equal both the file's text and
                        // an empty self-closing root.
                        T o;
                        o.toXmlFile(p, false);
                        o.fromXmlFile(p, false);
                        return o.toXmlString(false);
                    }};
    };
    const Case cases[] = {make("Channel", Channel()), make("AdditionalDimensionMap", AdditionalDimensionMap())};
    ovktest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every XML failure message starts with this prefix naming the class that was being read,
        // followed by the parser's own message.
        const std::string xml = std::string("Failed to parse XML in ") + c.name + ": ";
        // An unclosed start tag, an empty text and a well-formed document with another root
        // element give three different messages; the last names both the expected and the found
        // root.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<X"); }), xml + "Error parsing start element tag");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml(""); }), xml + "No document element found");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<TheAdditionalDimension ID=\"D:1\"/>"); }),
                  xml + "root element should be " + c.name + " but is TheAdditionalDimension");
        // Only the prefix is compared: rfind with position 0 returns 0 exactly when the message
        // starts with it, since the remainder comes from the JSON library.
        for (const char* json : {"{", "", "nul", "[1,]"})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.json(json); })
                          .rfind(std::string("Failed to parse JSON in ") + c.name + ": ", 0),
                      0u)
                << json;
        // A missing file is reported with the path as given, for both reading roads, before any
        // parsing takes place.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xmlFile(dir.file("none.xml")); }), "Failed to open " + dir.file("none.xml"));
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.jsonFile(dir.file("none.json")); }),
                  "Failed to open " + dir.file("none.json"));
        const std::string file = dir.file(std::string(c.name) + ".xml");
        const std::string back = c.toFile(file);
        EXPECT_EQ(ovktest::readText(file), back);
        // kDecl is the XML declaration line that starts each element string written in these
        // tests.
        EXPECT_EQ(back, kDecl + "<" + c.name + " />\n");
    }
    // A channel written to a file and read back from it and from JSON files.
    Channel ch = requiredChannel();
    // Written with the flag, which needs the four required attributes set by requiredChannel, then
    // read back with the flag; the two strings must match exactly.
    ch.toXmlFile(dir.file("channel.xml"), true);
    Channel back;
    back.fromXmlFile(dir.file("channel.xml"), true);
    EXPECT_EQ(back.toXmlString(true), ch.toXmlString(true));
    // "a/1" is the short form of the annotation reference: the text after the first slash becomes
    // the number in "Annotation:1", as the short-form test traces in more cases.
    ovktest::writeText(dir.file("channel.json"), R"({"Name":"GFP","Annotation":"a/1"})");
    // The JSON file lacks ID and the other required keys, yet reading with the flag succeeds
    // because JSON reading does not check required members; absent keys leave back's values from
    // the XML file.
    back.fromJsonFile(dir.file("channel.json"), true);
    EXPECT_EQ(back.getName()->get(), "GFP");
    EXPECT_EQ(back.getAnnotationRef()->getID()->get(), "Annotation:1");
    ovktest::writeText(dir.file("map.json"), R"({"Size":9,"Unit":"nm"})");
    AdditionalDimensionMap m;
    m.fromJsonFile(dir.file("map.json"), true);
    // Only Size and Unit were read, so the unchecked writer emits just those two in writing order;
    // with the flag it would fail on the missing ID.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<AdditionalDimensionMap Size=\"9\" Unit=\"nm\" />\n");
}

// ---------------------------------------------------------------------------------------
// Enumerations of additional dimension kinds and channel contrast methods

namespace {

// Operations of one enumeration class, so that both run through the same cases.
struct Enumeration {
    // Class name used in the expected "Invalid <class> value: <text>" messages.
    const char* className;
    // Allowed values in the order of the schema; its last entry is used as a start value and its
    // second as a sample value.
    Strings schemaOrder;
    // The same values sorted by byte comparison, which is the order the class's value set yields.
    Strings iterationOrder;
    // Near misses in case, spacing or spelling, plus the empty text, all of which the check must
    // refuse.
    Strings refused;
    // Returns the class's allowed values as a list, through the test support helper.
    std::function<Strings()> values;
    std::function<std::string()> pattern;
    // Creates an object of the class behind a base pointer, so tests reach its value operations
    // only through withValue.
    std::function<std::shared_ptr<OVKBaseClass>()> make;
    // Runs `op` on a new object holding `start` (set unchecked): the message of the validation
    // failure it raises ("" when none) and the value after it.
    std::function<std::pair<std::string, std::string>(const std::string& start, const std::function<void(OVKBaseClass&)>& op)> run;
};

template <class T>
Enumeration enumeration(const char* className, Strings schemaOrder, Strings iterationOrder, Strings refused) {
    // Binds each operation to T once; the resulting struct is all the loops need, so both classes
    // share the same test bodies.
    return Enumeration{className, std::move(schemaOrder), std::move(iterationOrder), std::move(refused),
                       [] { return ovktest::values<T>(); },
                       [] { return T::getPattern(); },
                       [] { return std::make_shared<T>(); },
                       [](const std::string& start, const std::function<void(OVKBaseClass&)>& op) {
                           T t;
                           // The start value is stored with the flag false, so a start that is not
                           // allowed still lands in the object.
                           t.set(start, false);
                           std::string message;
                           // Only validation failures are caught and turned into the returned
                           // message; any other exception leaves run and fails the calling test.
                           try {
                               op(t);
                           } catch (const MerivantOVKValidationException& e) {
                               message = e.what();
                           }
                           // The value after op is returned even on failure, so a caller sees
                           // whether a failed checked road left the start in place.
                           return std::make_pair(message, t.get());
                       }};
}

// The value operations of the class of `o`, which is one of the two enumerations.
template <class F>
void withValue(OVKBaseClass& o, F f) {
    // dynamic_cast selects the concrete class so the generic lambda can call set, the readers and
    // assignment, which the base class does not offer; any other class records a test failure and
    // returns without calling f.
    if (auto* a = dynamic_cast<AdditionalDimensionType_Type*>(&o)) f(*a);
    else if (auto* c = dynamic_cast<ChannelContrastMethod_Type*>(&o)) f(*c);
    else FAIL() << "not an enumeration";
}

// The roads by which a text reaches the value with the flag given; assignment always checks.
std::vector<std::function<void(OVKBaseClass&)>> roads(const std::string& v, bool validate) {
    // Each road sets v through a different entry point: set, the XML reader and the JSON reader,
    // all with the given flag.
    std::vector<std::function<void(OVKBaseClass&)>> out = {
        [=](OVKBaseClass& o) { withValue(o, [&](auto& t) { t.set(v, validate); }); },
        [=](OVKBaseClass& o) { withValue(o, [&](auto& t) { t.fromXmlString(v, validate); }); },
        [=](OVKBaseClass& o) { withValue(o, [&](auto& t) { t.fromJsonString(nlohmann::json(v).dump(), validate); }); },
    };
    // Assignment takes no flag and checks every time, so it belongs only to the checked roads; in
    // the unchecked list it would throw for refused values.
    if (validate) out.push_back([=](OVKBaseClass& o) { withValue(o, [&](auto& t) { t = v; }); });
    return out;
}

const Enumeration& dimensionKinds() {
    // A function-local static, built on the first call and shared by the three tests that loop
    // over it.
    static const Enumeration e = enumeration<AdditionalDimensionType_Type>(
        "AdditionalDimensionType_Type",
        {"Angle", "Lambda", "Lifetime", "MultiView", "M/Z", "Phase", "Tile", "Other"},
        {"Angle", "Lambda", "Lifetime", "M/Z", "MultiView", "Other", "Phase", "Tile"},
        {"angle", "ANGLE", "Other ", " Tile", "M/z", "MZ", "Multiview", "Time", ""});
    return e;
}

const Enumeration& contrastMethods() {
    static const Enumeration e = enumeration<ChannelContrastMethod_Type>(
        "ChannelContrastMethod_Type",
        {"Brightfield", "Darkfield", "Differential Intensity Contrast (DIC)", "Fluorescence", "HoffmanModulation",
         "ObliqueIllumination", "PhaseContrast", "PolarizedLight", "VarelConrast", "Other"},
        {"Brightfield", "Darkfield", "Differential Intensity Contrast (DIC)", "Fluorescence", "HoffmanModulation",
         "ObliqueIllumination", "Other", "PhaseContrast", "PolarizedLight", "VarelConrast"},
        {"VarelContrast", "Differential Interference Contrast (DIC)", "BrightField", "fluorescence", "Other ", "DIC", ""});
    return e;
}

}  // namespace

TEST(ChannelEnumerations, ValueSetsInByteOrder) {
    for (const Enumeration* e : {&dimensionKinds(), &contrastMethods()}) {
        SCOPED_TRACE(e->className);
        // The class's value set must come out in sorted order, not in schema order.
        EXPECT_EQ(e->values(), e->iterationOrder);
        // The enumerations check membership in their set, so their pattern text is empty.
        EXPECT_EQ(e->pattern(), "");
        Strings sorted = e->schemaOrder;
        // std::sort on std::string compares bytes, so this derives the expected iteration order
        // from the schema list instead of trusting the hand-written one alone.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, e->iterationOrder);
    }
    // Comparing addresses shows the allowed values are one object returned by reference, not a new
    // set built on each call.
    EXPECT_EQ(&AdditionalDimensionType_Type::getAllowedValues(), &AdditionalDimensionType_Type::getAllowedValues());
    EXPECT_EQ(&ChannelContrastMethod_Type::getAllowedValues(), &ChannelContrastMethod_Type::getAllowedValues());
}

TEST(ChannelEnumerations, ChecksWithTheFlagOnly) {
    using Result = std::pair<std::string, std::string>;
    for (const Enumeration* e : {&dimensionKinds(), &contrastMethods()}) {
        SCOPED_TRACE(e->className);
        // Every allowed value passes every checked road and is written back as the bare text.
        for (const std::string& v : e->schemaOrder) {
            SCOPED_TRACE(v);
            // Each checked road starts from the empty value; an allowed value must raise nothing
            // and end up stored exactly.
            for (const auto& road : roads(v, true)) EXPECT_EQ(e->run("", road), Result("", v));
            // The enumeration's XML form with the flag is the bare value, without the declaration
            // line or any element around it.
            e->run(v, [&](OVKBaseClass& o) { withValue(o, [&](auto& t) { EXPECT_EQ(t.toXmlString(true), v); }); });
        }
        // Near misses fail with the flag and keep the value; without it they are stored.
        const std::string start = e->schemaOrder.back();
        for (const std::string& v : e->refused) {
            SCOPED_TRACE("refused '" + v + "'");
            // Expected message format: class name, then the refused text exactly, spaces included,
            // so " Tile" yields two spaces after the colon.
            const std::string message = std::string("Invalid ") + e->className + " value: " + v;
            // With the flag, every road including assignment reports the refused text and leaves
            // the start value in place.
            for (const auto& road : roads(v, true)) EXPECT_EQ(e->run(start, road), Result(message, start));
            // Without the flag, set and both readers store the refused text as given, even the
            // empty one.
            for (const auto& road : roads(v, false)) EXPECT_EQ(e->run(start, road), Result("", v));
        }
    }
}

TEST(ChannelEnumerations, TextJsonStreamAndFileForms) {
    ovktest::TempDir dir;
    for (const Enumeration* e : {&dimensionKinds(), &contrastMethods()}) {
        SCOPED_TRACE(e->className);
        // The second schema entry: "Lambda" for dimension kinds, "Darkfield" for contrast methods.
        const std::string v = e->schemaOrder[1];
        auto o = e->make();
        withValue(*o, [&](auto& t) {
            // A new object holds the empty text.
            EXPECT_EQ(t.get(), "");
            EXPECT_EQ(t.toXmlString(true), "");
            // The conversion to std::string yields the held text, here empty.
            EXPECT_EQ(static_cast<std::string>(t), "");
            // The JSON form of the value is a quoted string; reading it with the flag passes
            // because v is allowed.
            t.fromJsonString(nlohmann::json(v).dump(), true);
            EXPECT_EQ(t.get(), v);
            // Null changes nothing; other JSON values are type errors; a bare word does not parse.
            t.fromJsonString("null", true);
            EXPECT_EQ(t.get(), v);
            // A number fails inside the JSON library with its type error 302, checked here in
            // full; the other JSON types are checked only by fragment.
            EXPECT_EQ(typeError([&] { t.fromJsonString("5", true); }), "[json.exception.type_error.302] type must be string, but is number");
            EXPECT_TRUE(hasText(typeError([&] { t.fromJsonString("true", false); }), "type must be string, but is boolean"));
            EXPECT_TRUE(hasText(typeError([&] { t.fromJsonString("[\"Tile\"]", false); }), "type must be string, but is array"));
            EXPECT_TRUE(hasText(typeError([&] { t.fromJsonString("{}", false); }), "type must be string, but is object"));
            // An unquoted word is not JSON at all, so it fails in parsing and is wrapped with the
            // class prefix, unlike the type errors above, which come through unwrapped.
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonString("Tile", true); })
                          .rfind(std::string("Failed to parse JSON in ") + e->className + ": ", 0),
                      0u);
            // None of the failed JSON reads changed the stored value.
            EXPECT_EQ(t.get(), v);
            std::ostringstream os;
            os << t;
            // Stream output writes the bare value, as toXmlString did.
            EXPECT_EQ(os.str(), v);
            // The XML text is the bare value, not parsed.
            const std::string element = "<V>" + v + "</V>";
            // The XML reader of an enumeration takes the entire text as the value; with the flag
            // the whole element text, tags included, is reported as not allowed.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlString(element, true); }),
                      std::string("Invalid ") + e->className + " value: " + element);
            t.fromXmlString(element, false);
            // Without the flag that element text, tags and all, becomes the stored value.
            EXPECT_EQ(t.get(), element);
            // Files: read whole, line break included.
            const std::string line = dir.file("line");
            // The file ends in a line break, which is read as part of the value, so "Lambda" plus
            // the break is not an allowed value and fails with the flag.
            ovktest::writeText(line, v + "\n");
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlFile(line, true); }),
                      std::string("Invalid ") + e->className + " value: " + v + "\n");
            t.fromXmlFile(line, false);
            EXPECT_EQ(t.get(), v + "\n");
            ovktest::writeText(dir.file("json"), nlohmann::json(v).dump());
            // A JSON file with the quoted value reads back the clean value, replacing the stored
            // line break form.
            t.fromJsonFile(dir.file("json"), true);
            EXPECT_EQ(t.get(), v);
            t.toXmlFile(dir.file("out"), true);
            // The file holds the bare value, with no declaration and no line break.
            EXPECT_EQ(ovktest::readText(dir.file("out")), v);
            // Writing into a directory that does not exist fails to open, with the full path in
            // the message.
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.toXmlFile(dir.file("missing/out"), true); }),
                      "Failed to open " + dir.file("missing/out"));
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
            // After every failed write and read the object still holds v.
            EXPECT_EQ(t.get(), v);
        });
    }
}

// ---------------------------------------------------------------------------------------
// Channel: writing

TEST(Channel, WriterChecksRequiredAttributesInOrderAndDefaultsTheColour) {
    // Without the flag nothing is required, so an empty channel writes an empty self-closing
    // element.
    EXPECT_EQ(Channel().toXmlString(false), kDecl + "<Channel />\n");
    // With the flag ID is named, the first required attribute in writing order; the message
    // wording is matched exactly as produced.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { Channel().toXmlString(true); }), "Attribut ID in Channel is required");
    struct Step {
        const char* name;
        std::function<void(Channel&)> reset;
    };
    // Steps follow the writing order of the four required attributes; each resets one on a full
    // channel.
    const Step steps[] = {
        {"ID", [](Channel& c) { c.resetID(); }},
        {"Name", [](Channel& c) { c.resetName(); }},
        {"IlluminationType", [](Channel& c) { c.resetIlluminationType(); }},
        {"ContrastMethod", [](Channel& c) { c.resetContrastMethod(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Channel c = requiredChannel();
        // The term accession is set so its presence is shown not to satisfy any required
        // attribute.
        c.setIlluminationTypeTermAcession("FBbi:00000246", true);  // optional: never stands in for another
        s.reset(c);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }),
                  std::string("Attribut ") + s.name + " in Channel is required");
        // The same channel writes without the flag, since only checked writing requires
        // attributes.
        EXPECT_NO_THROW(c.toXmlString(false));
    }
    // The first absent one is named.
    Channel c = requiredChannel();
    c.resetContrastMethod();
    // ContrastMethod and Name are both absent; Name is named because it is written, and so
    // checked, before ContrastMethod.
    c.resetName();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut Name in Channel is required");
    // The colour defaults to -1 in its place when validating only.
    c = requiredChannel();
    // SamplesPerPixel is written after Color, so it shows where the default colour lands in the
    // attribute order.
    c.setSamplesPerPixel(number<PositiveInt_Type>(3), true);
    // With the flag an absent colour is written as -1 between ContrastMethod and SamplesPerPixel;
    // the channel itself still holds no colour.
    EXPECT_EQ(c.toXmlString(true), kDecl + "<Channel " + kChannelAttrs + " Color=\"-1\" SamplesPerPixel=\"3\" />\n");
    // Without the flag the absent colour is left out entirely.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<Channel " + kChannelAttrs + " SamplesPerPixel=\"3\" />\n");
    c.setColor(number<Color_Type>(-16776961), true);
    // A colour that is set is written as held, replacing the default.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<Channel " + kChannelAttrs + " Color=\"-16776961\" SamplesPerPixel=\"3\" />\n");
    // Values are written as held, unchecked, with and without the flag.
    Channel r;
    // uncheckedValue builds each value without its check, so the channel holds text its classes
    // would refuse.
    r.setID(uncheckedValue<ChannelID_Type>("not an id"), true);
    r.setName(uncheckedValue<Denomination_Type>(""), true);
    r.setIlluminationType(uncheckedValue<ImagingMethodList_Type>("Epi"), true);
    r.setContrastMethod(uncheckedValue<ChannelContrastMethod_Type>("VarelContrast"), true);
    auto zero = std::make_shared<PositiveInt_Type>();
    // set with false stores 0, which the positive integer class refuses when checked.
    zero->set(0, false);
    r.setSamplesPerPixel(zero, true);
    // Checked writing looks only for the presence of the required attributes; the held values,
    // including an empty Name and 0 samples, are written as they are, and the colour default still
    // appears.
    EXPECT_EQ(r.toXmlString(true), kDecl + "<Channel ID=\"not an id\" Name=\"\" IlluminationType=\"Epi\" "
                                           "ContrastMethod=\"VarelContrast\" Color=\"-1\" SamplesPerPixel=\"0\" />\n");
}

TEST(Channel, ExactXmlOfEveryMemberInOrder) {
    // Members are set from last written to first to show the writer uses its own fixed order, not
    // the order of the setter calls.
    Channel c = requiredChannel();
    // Set in reverse order of writing; empty list items are passed over.
    c.setAnnotationRef(annotationRef("Annotation:7"), true);
    c.addToExcitationCalibration_List(withId<ExcitationCalibration>("Calibration:1"), true);
    // The null entries in both lists are skipped in writing, so two fluorophores and one
    // calibration appear.
    c.addToExcitationCalibration_List(nullptr, true);
    c.setLightPath(withId<LightPath>("LightPath:1"), true);
    c.addToFluorophore_List(withId<Fluorophore>("Fluorophore:1"), true);
    c.addToFluorophore_List(nullptr, true);
    c.addToFluorophore_List(withId<Fluorophore>("Fluorophore:2"), true);
    c.setSamplesPerPixel(number<PositiveInt_Type>(1), true);
    c.setColor(number<Color_Type>(255), true);
    // Escaping as the expected text shows: '<' becomes &lt;, '&' becomes &amp; and '"' becomes
    // &quot;, while '>' is written as is.
    c.setIlluminationTypeTermAcession("any <text> & \"quotes\"", true);
    const std::string expected = kDecl +
                                 "<Channel ID=\"Channel:0:0\" Name=\"DAPI\" IlluminationType=\"Wide-field_Fluorescence\" "
                                 "IlluminationTypeTermAcession=\"any &lt;text> &amp; &quot;quotes&quot;\" "
                                 "ContrastMethod=\"Fluorescence\" Color=\"255\" SamplesPerPixel=\"1\">\n"
                                 "  <Fluorophore ID=\"Fluorophore:1\" />\n"
                                 "  <Fluorophore ID=\"Fluorophore:2\" />\n"
                                 "  <LightPath ID=\"LightPath:1\" />\n"
                                 "  <ExcitationCalibration ID=\"Calibration:1\" />\n"
                                 "  <AnnotationRef ID=\"Annotation:7\" />\n"
                                 "</Channel>\n";
    EXPECT_EQ(c.toXmlString(false), expected);
    // With the flag the members check themselves, in the order they are written.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // With no fluorophores the next failing child is the excitation calibration, whose message
    // names IntensityCalibration.
    c.clearFluorophore_List();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }),
              "Attribut Date in IntensityCalibration is required");
    c.clearExcitationCalibration_List();
    // With both lists empty the light path and reference, holding only IDs, pass the check and
    // keep their order.
    EXPECT_TRUE(hasText(c.toXmlString(true), "<LightPath ID=\"LightPath:1\" />\n  <AnnotationRef ID=\"Annotation:7\" />\n"));
    // Everything comes back.
    Channel back;
    // Reading back without the flag restores every member; the null entries are gone since they
    // were never written.
    back.fromXmlString(expected, false);
    EXPECT_EQ(back.toXmlString(false), expected);
    // The escapes in the attribute are undone on reading, giving the original text.
    EXPECT_EQ(back.getIlluminationTypeTermAcession(), "any <text> & \"quotes\"");
    EXPECT_EQ(back.getColor()->get(), 255);
    EXPECT_EQ(ids(back.getFluorophore_List()), (Strings{"Fluorophore:1", "Fluorophore:2"}));
}

TEST(Channel, Accessors) {
    Channel c;
    // Name of each single-valued member paired with a call of its getter on an empty channel.
    const std::pair<const char*, std::function<void()>> getters[] = {
        {"ID", [&] { c.getID(); }},
        {"Name", [&] { c.getName(); }},
        {"IlluminationType", [&] { c.getIlluminationType(); }},
        {"IlluminationTypeTermAcession", [&] { c.getIlluminationTypeTermAcession(); }},
        {"ContrastMethod", [&] { c.getContrastMethod(); }},
        {"Color", [&] { c.getColor(); }},
        {"SamplesPerPixel", [&] { c.getSamplesPerPixel(); }},
        {"LightPath", [&] { c.getLightPath(); }},
        {"AnnotationRef", [&] { c.getAnnotationRef(); }},
    };
    // Each getter of an absent member throws with "<name> has no value", attribute or child alike.
    for (const auto& [name, get] : getters)
        EXPECT_EQ(messageOf<MerivantOVKException>(get), std::string(name) + " has no value");
    // The list getters return empty lists on an empty channel instead of throwing.
    EXPECT_TRUE(c.getFluorophore_List().empty());
    EXPECT_TRUE(c.getExcitationCalibration_List().empty());
    // The term accession is a free text: its set is empty and any text passes the check.
    EXPECT_TRUE(Channel::getIlluminationTypeTermAcessionAllowedValues().empty());
    // Same address on both calls, so the set is one object returned by reference.
    EXPECT_EQ(&Channel::getIlluminationTypeTermAcessionAllowedValues(), &Channel::getIlluminationTypeTermAcessionAllowedValues());
    // The empty text, text with spaces and non-ASCII bytes are all stored as given with the flag
    // on.
    for (const char* text : {"", "FBbi:00000246", " spaced ", "\xC3\xB6"}) {
        c.setIlluminationTypeTermAcession(text, true);
        EXPECT_EQ(c.getIlluminationTypeTermAcession(), text);
    }
    EXPECT_TRUE(c.hasIlluminationTypeTermAcession());
    c.resetIlluminationTypeTermAcession();
    EXPECT_FALSE(c.hasIlluminationTypeTermAcession());
    // Objects are shared, lists are copies of the pointers.
    auto path = withId<LightPath>("LightPath:1");
    // The channel keeps the same shared pointer, so changing the light path afterwards shows
    // through the channel.
    c.setLightPath(path, true);
    EXPECT_EQ(c.getLightPath(), path);
    path->setID(value<LSID_Type>("LightPath:2"), true);
    EXPECT_EQ(c.getLightPath()->getID()->get(), "LightPath:2");
    c.setFluorophore_List({withId<Fluorophore>("F:1"), withId<Fluorophore>("F:2")}, true);
    // The getter returns a copy of the list of pointers; clearing that copy leaves the channel's
    // list as it was.
    auto list = c.getFluorophore_List();
    list.clear();
    EXPECT_EQ(ids(c.getFluorophore_List()), (Strings{"F:1", "F:2"}));
    // set replaces the whole list and addTo appends at its end.
    c.setExcitationCalibration_List({withId<ExcitationCalibration>("E:1")}, true);
    c.addToExcitationCalibration_List(withId<ExcitationCalibration>("E:2"), true);
    EXPECT_EQ(ids(c.getExcitationCalibration_List()), (Strings{"E:1", "E:2"}));
    c.clearExcitationCalibration_List();
    c.clearFluorophore_List();
    EXPECT_TRUE(c.getExcitationCalibration_List().empty());
    EXPECT_TRUE(c.getFluorophore_List().empty());
    c.resetLightPath();
    EXPECT_FALSE(c.hasLightPath());
    // Setting a null reference leaves the channel without one, as reset would.
    c.setAnnotationRef(nullptr, true);
    EXPECT_FALSE(c.hasAnnotationRef());
}

// ---------------------------------------------------------------------------------------
// Channel: reading XML

TEST(Channel, XmlReadingChecksRequiredAttributesInPlace) {
    // A channel holding every member.
    auto full = [] {
        // Starts from requiredChannel and sets every optional member and child, so a failed read
        // can be seen to keep or drop each one.
        Channel c = requiredChannel();
        c.setIlluminationTypeTermAcession("T", true);
        c.setColor(number<Color_Type>(1), true);
        c.setSamplesPerPixel(number<PositiveInt_Type>(2), true);
        c.addToFluorophore_List(withId<Fluorophore>("F:1"), true);
        c.setLightPath(withId<LightPath>("LP:1"), true);
        c.addToExcitationCalibration_List(withId<ExcitationCalibration>("E:1"), true);
        c.setAnnotationRef(annotationRef("Annotation:1"), true);
        return c;
    };
    // ID read, Name missing: ID replaced, every later member kept.
    Channel c = full();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // Attributes are read with the flag in writing order; ID is replaced, then the
                  // missing Name stops the read, so IlluminationType and ContrastMethod in the
                  // text are never applied.
                  c.fromXmlString("<Channel ID=\"Channel:9\" IlluminationType=\"Other\" ContrastMethod=\"Other\"/>", true);
              }),
              "Attribut Name in Channel is required");
    EXPECT_EQ(c.getID()->get(), "Channel:9");
    // Members after the failing one keep the values of full(), including the later attributes and
    // the lists.
    EXPECT_EQ(c.getName()->get(), "DAPI");
    EXPECT_EQ(c.getIlluminationType()->get(), "Wide-field_Fluorescence");
    EXPECT_EQ(c.getSamplesPerPixel()->get(), 2);
    EXPECT_EQ(ids(c.getFluorophore_List()), Strings{"F:1"});
    // ContrastMethod missing: the term accession before it is already read.
    c = full();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // ID, Name and IlluminationType come before ContrastMethod and are read; the
                  // term accession, absent from the text, is cleared at its place before the
                  // failure.
                  c.fromXmlString("<Channel ID=\"Channel:9\" Name=\"N\" IlluminationType=\"Other\"/>", true);
              }),
              "Attribut ContrastMethod in Channel is required");
    EXPECT_EQ(c.getIlluminationType()->get(), "Other");
    EXPECT_FALSE(c.hasIlluminationTypeTermAcession());
    EXPECT_EQ(c.getContrastMethod()->get(), "Fluorescence");
    // Color comes after ContrastMethod, so it still holds 1 from full().
    EXPECT_EQ(c.getColor()->get(), 1);
    // With no attributes the first check, on ID, fails.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString("<Channel/>", true); }),
              "Attribut ID in Channel is required");
    // ID and Name are present, so the failure moves on to IlluminationType.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString("<Channel ID=\"Channel:1\" Name=\"N\"/>", true); }),
              "Attribut IlluminationType in Channel is required");
    // Without the flag: every attribute member reset, lists emptied, single children kept.
    c = full();
    // An unknown attribute and an unknown child are ignored; every absent attribute is cleared and
    // both lists emptied, while LightPath and AnnotationRef, absent from the text, keep their
    // objects.
    c.fromXmlString("<Channel Unknown=\"x\"><Other/></Channel>", false);
    EXPECT_FALSE(c.hasID());
    EXPECT_FALSE(c.hasName());
    EXPECT_FALSE(c.hasIlluminationType());
    EXPECT_FALSE(c.hasIlluminationTypeTermAcession());
    EXPECT_FALSE(c.hasContrastMethod());
    EXPECT_FALSE(c.hasColor());
    EXPECT_FALSE(c.hasSamplesPerPixel());
    EXPECT_TRUE(c.getFluorophore_List().empty());
    EXPECT_TRUE(c.getExcitationCalibration_List().empty());
    EXPECT_EQ(c.getLightPath()->getID()->get(), "LP:1");
    EXPECT_EQ(c.getAnnotationRef()->getID()->get(), "Annotation:1");
    // The defaults of writing are not applied when reading.
    c.fromXmlString("<Channel " + kChannelAttrs + "/>", true);
    EXPECT_FALSE(c.hasColor());
}

TEST(Channel, XmlReadingOfChildrenAndValues) {
    Channel c;
    // Read without the flag, so the trailing space in IlluminationType, the empty term accession
    // and the contrast method are stored exactly as written.
    c.fromXmlString("<Channel ID=\"Channel:1\" Name=\"N\" IlluminationType=\"SPIM (Selective or Single Plane Illumination Microscopy) \" "
                    "IlluminationTypeTermAcession=\"\" ContrastMethod=\"VarelConrast\" Color=\"-1\" SamplesPerPixel=\"4\">"
                    "<AnnotationRef ID=\"Annotation:1\"/><Fluorophore ID=\"F:1\"/><LightPath ID=\"LP:1\"/>"
                    "<ExcitationCalibration ID=\"E:1\"/><Fluorophore ID=\"F:2\"/><LightPath ID=\"LP:2\"/>"
                    "<AnnotationRef ID=\"Annotation:2\"/><ExcitationCalibration ID=\"E:2\"/></Channel>",
                    false);
    EXPECT_EQ(c.getIlluminationType()->get(), "SPIM (Selective or Single Plane Illumination Microscopy) ");
    EXPECT_EQ(c.getIlluminationTypeTermAcession(), "");
    EXPECT_EQ(c.getContrastMethod()->get(), "VarelConrast");
    EXPECT_EQ(c.getColor()->get(), -1);
    EXPECT_EQ(c.getSamplesPerPixel()->get(), 4);
    // Lists in document order; of the single children only the first.
    EXPECT_EQ(ids(c.getFluorophore_List()), (Strings{"F:1", "F:2"}));
    EXPECT_EQ(ids(c.getExcitationCalibration_List()), (Strings{"E:1", "E:2"}));
    // A second LightPath or AnnotationRef is ignored; the first one read is kept.
    EXPECT_EQ(c.getLightPath()->getID()->get(), "LP:1");
    EXPECT_EQ(c.getAnnotationRef()->getID()->get(), "Annotation:1");
    // Value checks of the members with the flag; the failing member stays absent.
    struct Bad {
        std::string attrs;
        std::string message;
        std::function<bool(const Channel&)> absent;
    };
    // The other three required attributes, appended where a case tests only ID or SamplesPerPixel.
    const std::string rest = " Name=\"N\" IlluminationType=\"Other\" ContrastMethod=\"Other\"";
    const Bad bad[] = {
        {"ID=\"Image:1\"" + rest, "Invalid value Image:1 with pattern " + ChannelID_Type::getPattern(),
         [](const Channel& x) { return !x.hasID(); }},
        {"ID=\"Channel:1\" Name=\"N\" IlluminationType=\"Widefield_Fluorescence\" ContrastMethod=\"Other\"",
         "Invalid ImagingMethodList_Type value: Widefield_Fluorescence", [](const Channel& x) { return !x.hasIlluminationType(); }},
        {"ID=\"Channel:1\" Name=\"N\" IlluminationType=\"Other\" ContrastMethod=\"DIC\"", "Invalid ChannelContrastMethod_Type value: DIC",
         [](const Channel& x) { return !x.hasContrastMethod(); }},
        {"ID=\"Channel:1\"" + rest + " SamplesPerPixel=\"0\"", "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)",
         [](const Channel& x) { return !x.hasSamplesPerPixel(); }},
    };
    // With the flag the read throws the member's message and that member is absent; the same text
    // read without the flag stores it.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.attrs);
        const std::string text = "<Channel " + b.attrs + "/>";
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(text, true); }), b.message);
        EXPECT_TRUE(b.absent(c));
        c.fromXmlString(text, false);
        EXPECT_FALSE(b.absent(c));
    }
    // Failures of children pass unchanged.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { c.fromXmlString("<Channel ID=\"Channel:1\"" + rest + "><LightPath/></Channel>", true); }),
              "Attribut ID in LightPath is required");
    // A colour that is not a number fails in the standard integer conversion, whose exception
    // names stoi, even without the flag.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { c.fromXmlString("<Channel Color=\"red\"/>", false); }), "stoi");
}

// ---------------------------------------------------------------------------------------
// Channel: reading JSON

TEST(Channel, JsonReadingOfEveryKey) {
    Channel c;
    // Every key is read with the flag; the unknown key is ignored and all values pass their
    // checks.
    c.fromJsonString(R"({"ID":"Channel:0:1","Name":"GFP","IlluminationType":"Spectral Imaging",
        "IlluminationTypeTermAcession":"FBbi:1","ContrastMethod":"Darkfield","Color":65535,"SamplesPerPixel":3,
        "Fluorophore":[{"ID":"F:1"},{"ID":"F:2"}],"LightPath":{"ID":"LP:1"},
        "ExcitationCalibration":[{"ID":"E:1"}],"AnnotationRef":{"ID":"Annotation:3"},"Unknown":1})",
                     true);
    // The writer uses its fixed attribute and child order, not the order of the JSON keys.
    EXPECT_EQ(c.toXmlString(false), kDecl +
                                        "<Channel ID=\"Channel:0:1\" Name=\"GFP\" IlluminationType=\"Spectral Imaging\" "
                                        "IlluminationTypeTermAcession=\"FBbi:1\" ContrastMethod=\"Darkfield\" Color=\"65535\" "
                                        "SamplesPerPixel=\"3\">\n"
                                        "  <Fluorophore ID=\"F:1\" />\n"
                                        "  <Fluorophore ID=\"F:2\" />\n"
                                        "  <LightPath ID=\"LP:1\" />\n"
                                        "  <ExcitationCalibration ID=\"E:1\" />\n"
                                        "  <AnnotationRef ID=\"Annotation:3\" />\n"
                                        "</Channel>\n");
    // Absent keys and nulls change nothing but the lists, which are emptied; no required check.
    c.fromJsonString(R"({"ID":null,"IlluminationTypeTermAcession":null,"Color":null,"LightPath":null,"Fluorophore":null,
        "Annotation":null,"AnnotationRef":null})",
                     true);
    EXPECT_EQ(c.getID()->get(), "Channel:0:1");
    EXPECT_EQ(c.getIlluminationTypeTermAcession(), "FBbi:1");
    EXPECT_EQ(c.getColor()->get(), 65535);
    EXPECT_EQ(c.getLightPath()->getID()->get(), "LP:1");
    EXPECT_EQ(c.getAnnotationRef()->getID()->get(), "Annotation:3");
    // Both lists are emptied although ExcitationCalibration does not appear and Fluorophore is
    // null: the lists are rebuilt from the JSON on each of these reads.
    EXPECT_TRUE(c.getFluorophore_List().empty());
    EXPECT_TRUE(c.getExcitationCalibration_List().empty());
    // Numbers take booleans and drop fractions.
    c.fromJsonString(R"({"Color":true,"SamplesPerPixel":2.9})", false);
    EXPECT_EQ(c.getColor()->get(), 1);
    EXPECT_EQ(c.getSamplesPerPixel()->get(), 2);
    // Values that are not objects: lists emptied, nothing else read, nothing raised.
    for (const char* json : {"[1,2]", "5", "\"Channel:1\"", "true", "null"}) {
        SCOPED_TRACE(json);
        c.addToFluorophore_List(withId<Fluorophore>("F:9"), true);
        c.addToExcitationCalibration_List(withId<ExcitationCalibration>("E:9"), true);
        c.fromJsonString(json, true);
        EXPECT_TRUE(c.getFluorophore_List().empty());
        EXPECT_TRUE(c.getExcitationCalibration_List().empty());
        EXPECT_EQ(c.getName()->get(), "GFP");
        EXPECT_EQ(c.getLightPath()->getID()->get(), "LP:1");
    }
    // List values other than arrays: an object's member values in key order, another value once.
    c.fromJsonString(R"({"Fluorophore":{"b":{"ID":"F:b"},"a":{"ID":"F:a"}},"ExcitationCalibration":"E:1"})", true);
    EXPECT_EQ(ids(c.getFluorophore_List()), (Strings{"F:a", "F:b"}));
    ASSERT_EQ(c.getExcitationCalibration_List().size(), 1u);
    // A string given for a list becomes one element; a string has no "ID" key, so that element has
    // no identifier.
    EXPECT_FALSE(c.getExcitationCalibration_List()[0]->hasID());
}

TEST(Channel, JsonAnnotationShortForm) {
    // Each case starts with the reference "Annotation:old" and expects the given identifier
    // afterwards.
    struct Case {
        const char* json;
        const char* id;  // nullptr: the earlier reference stays
    };
    // "na" leaves the reference as it was; otherwise the text after the first slash, or the whole
    // text when it has none, follows "Annotation:", so "a/b/c" gives "Annotation:b/c".
    const Case cases[] = {
        {R"({"Annotation":"na"})", nullptr},
        {R"({"Annotation":"annotations/17"})", "Annotation:17"},
        {R"({"Annotation":"17"})", "Annotation:17"},
        {R"({"Annotation":"a/b/c"})", "Annotation:b/c"},
        {R"({"Annotation":"17","AnnotationRef":{"ID":"Annotation:5"}})", "Annotation:5"},
        {R"({"Annotation":"na","AnnotationRef":{"ID":"Annotation:6"}})", "Annotation:6"},
        {R"({"Annotation":"17","AnnotationRef":null})", "Annotation:17"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        Channel c;
        c.setAnnotationRef(annotationRef("Annotation:old"), true);
        c.fromJsonString(k.json, true);
        EXPECT_EQ(c.getAnnotationRef()->getID()->get(), k.id ? k.id : "Annotation:old");
    }
    Channel c;
    // The short form must be a JSON string; a number fails with the library's type error, not with
    // a wrapped message.
    EXPECT_EQ(typeError([&] { c.fromJsonString(R"({"Annotation":17})", false); }),
              "[json.exception.type_error.302] type must be string, but is number");
    EXPECT_TRUE(hasText(typeError([&] { c.fromJsonString(R"({"Annotation":["17"]})", false); }), "type must be string, but is array"));
    // The identifier is checked with the flag, by the generic pattern only as JSON is read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromJsonString(R"({"Annotation":"x y"})", true); }),
              "Invalid LSID_Type value Annotation:x y with pattern " + LSID_Type::getPattern());
    // "Image:1" fits the generic pattern, so the result "Annotation:Image:1" is accepted.
    c.fromJsonString(R"({"Annotation":"Image:1"})", true);
    EXPECT_EQ(c.getAnnotationRef()->getID()->get(), "Annotation:Image:1");
    // Without the flag the same text that failed above is stored.
    c.fromJsonString(R"({"Annotation":"x y"})", false);
    EXPECT_EQ(c.getAnnotationRef()->getID()->get(), "Annotation:x y");
}

TEST(Channel, JsonFailuresPassUnchanged) {
    Channel c;
    // Set-up values that show which members a failing read changes and which it leaves.
    c.setName(value<Denomination_Type>("kept"), true);
    c.addToExcitationCalibration_List(withId<ExcitationCalibration>("E:1"), true);
    // The term accession takes strings only.
    EXPECT_EQ(typeError([&] { c.fromJsonString(R"({"IlluminationTypeTermAcession":5})", false); }),
              "[json.exception.type_error.302] type must be string, but is number");
    EXPECT_TRUE(hasText(typeError([&] { c.fromJsonString(R"({"Name":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { c.fromJsonString(R"({"Color":"red"})", false); }), "type must be number, but is string"));
    // A failure while the fluorophores are read: members before it read, the later list as it was.
    EXPECT_TRUE(hasText(typeError([&] { c.fromJsonString(R"({"Name":"new","Fluorophore":[{"ID":"F:1"},{"ID":5}]})", false); }),
                        "type must be string, but is number"));
    EXPECT_EQ(c.getName()->get(), "new");
    EXPECT_EQ(ids(c.getFluorophore_List()), Strings{"F:1"});
    EXPECT_EQ(ids(c.getExcitationCalibration_List()), Strings{"E:1"});
    // Value checks with the flag only.
    const std::pair<const char*, std::string> checked[] = {
        {R"({"ID":"Channel1"})", "Invalid LSID_Type value Channel1 with pattern " + LSID_Type::getPattern()},
        {R"({"IlluminationType":"Other "})", "Invalid ImagingMethodList_Type value: Other "},
        {R"({"ContrastMethod":"VarelContrast"})", "Invalid ChannelContrastMethod_Type value: VarelContrast"},
        {R"({"SamplesPerPixel":0})", "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)"},
        {R"({"LightPath":{"ID":"LP1"}})", "Invalid LSID_Type value LP1 with pattern " + LSID_Type::getPattern()},
    };
    for (const auto& [json, message] : checked) {
        SCOPED_TRACE(json);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromJsonString(json, true); }), message);
        EXPECT_NO_THROW(c.fromJsonString(json, false));
    }
    // The unchecked reads in the loop left their values in place.
    EXPECT_EQ(c.getContrastMethod()->get(), "VarelContrast");
    EXPECT_EQ(c.getLightPath()->getID()->get(), "LP1");
    // JSON applies the generic identifier pattern only, not the channel's own.
    c.fromJsonString(R"({"ID":"Image:1"})", true);
    EXPECT_EQ(c.getID()->get(), "Image:1");
}

// ---------------------------------------------------------------------------------------
// AdditionalDimensionMap: writing

TEST(AdditionalDimensionMap, WriterChecksRequiredAttributesInOrder) {
    // An empty map writes an empty element without the flag and fails on ID with it.
    EXPECT_EQ(AdditionalDimensionMap().toXmlString(false), kDecl + "<AdditionalDimensionMap />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { AdditionalDimensionMap().toXmlString(true); }),
              "Attribut ID in AdditionalDimensionMap is required");
    AdditionalDimensionMap m;
    // With ID set the check moves on to Size, the next required attribute.
    m.setID(value<LSID_Type>("Dimension:0"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut Size in AdditionalDimensionMap is required");
    struct Step {
        const char* name;
        std::function<void(AdditionalDimensionMap&)> reset;
    };
    // Steps in writing order; each resets one required attribute on a full map.
    const Step steps[] = {
        {"ID", [](AdditionalDimensionMap& x) { x.resetID(); }},
        {"Size", [](AdditionalDimensionMap& x) { x.resetSize(); }},
        {"Type", [](AdditionalDimensionMap& x) { x.resetType(); }},
        {"Order", [](AdditionalDimensionMap& x) { x.resetOrder(); }},
        {"Unit", [](AdditionalDimensionMap& x) { x.resetUnit(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        AdditionalDimensionMap x = requiredMap();
        s.reset(x);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { x.toXmlString(true); }),
                  std::string("Attribut ") + s.name + " in AdditionalDimensionMap is required");
        EXPECT_NO_THROW(x.toXmlString(false));
    }
    AdditionalDimensionMap x = requiredMap();
    x.resetUnit();
    x.resetType();
    // Type and Unit are both absent; Type is named because it is written before Unit.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { x.toXmlString(true); }),
              "Attribut Type in AdditionalDimensionMap is required");
    // The optional members may all be absent; no default is written.
    EXPECT_EQ(requiredMap().toXmlString(true), kDecl + "<AdditionalDimensionMap " + kMapAttrs + " />\n");
}

TEST(AdditionalDimensionMap, ExactXmlOfEveryMemberInOrder) {
    AdditionalDimensionMap m;
    // Set in reverse order of writing.
    m.setAnnotationRef(annotationRef("Annotation:1"), true);
    m.setDescription(std::make_shared<Description>(), true);
    auto d = withId<TheAdditionalDimension>("Dimension:0:1");
    // TheAdditionalDimension needs its index to pass the flag; without it the child fails, as
    // shown below.
    d->setTheAdditionalDimensionIndex(number<PositiveInt_Type>(1), true);
    m.setTheAdditionalDimension(d, true);
    // The unit is written unchanged, non-ASCII bytes included.
    m.setUnit("µm", true);
    m.setPresetStepIncrement(0.1f, true);
    // The largest long long; written and read back with all 19 digits.
    m.setOrder(LLONG_MAX, true);
    m.setTypeDescription("tiles of a mosaic", true);
    m.setType(value<AdditionalDimensionType_Type>("M/Z"), true);
    // Size is a plain integer: a negative value is stored and written even with the flag.
    m.setSize(-3, true);
    m.setName(value<Denomination_Type>("Mosaic"), true);
    m.setID(value<LSID_Type>("Dimension:0"), true);
    const std::string expected = kDecl +
                                 "<AdditionalDimensionMap ID=\"Dimension:0\" Name=\"Mosaic\" Size=\"-3\" Type=\"M/Z\" "
                                 "TypeDescription=\"tiles of a mosaic\" Order=\"9223372036854775807\" PresetStepIncrement=\"0.1\" "
                                 "Unit=\"µm\">\n"
                                 "  <TheAdditionalDimension ID=\"Dimension:0:1\" TheAdditionalDimensionIndex=\"1\" />\n"
                                 "  <Description />\n"
                                 "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                 "</AdditionalDimensionMap>\n";
    // All required members are present and all children pass, so both flags give the same text.
    EXPECT_EQ(m.toXmlString(true), expected);
    EXPECT_EQ(m.toXmlString(false), expected);
    // Everything comes back, the largest order with all its digits.
    AdditionalDimensionMap back;
    // Reading with the flag succeeds here, and writing again yields the same text.
    back.fromXmlString(expected, true);
    EXPECT_EQ(back.toXmlString(true), expected);
    EXPECT_EQ(back.getOrder(), LLONG_MAX);
    EXPECT_EQ(back.getSize(), -3);
    EXPECT_EQ(back.getTheAdditionalDimension()->getTheAdditionalDimensionIndex()->get(), 1);
    // A member's own check passes unchanged.
    m.setTheAdditionalDimension(withId<TheAdditionalDimension>("Dimension:0:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut TheAdditionalDimensionIndex in TheAdditionalDimension is required");
    // The step in the default stream format of six significant digits.
    const std::pair<float, const char*> steps[] = {
        {0.1f, "0.1"}, {2.5f, "2.5"}, {2500000.f, "2.5e+06"}, {100000.f, "100000"}, {0.0001f, "0.0001"},
        {0.00001f, "1e-05"}, {-1.f, "-1"}, {1234567.f, "1.23457e+06"}, {0.f, "0"},
    };
    for (const auto& [step, text] : steps) {
        AdditionalDimensionMap x = requiredMap();
        x.setPresetStepIncrement(step, true);
        // PresetStepIncrement sits between Order and Unit, so kMapAttrs cannot be used and the
        // attributes are spelled out.
        EXPECT_EQ(x.toXmlString(true), kDecl + "<AdditionalDimensionMap ID=\"Dimension:0\" Size=\"4\" Type=\"Angle\" Order=\"1\" "
                                               "PresetStepIncrement=\"" + text + "\" Unit=\"deg\" />\n");
    }
    // Free texts pass with the flag, the empty one too, and are written unchanged.
    EXPECT_TRUE(AdditionalDimensionMap::getTypeDescriptionAllowedValues().empty());
    EXPECT_TRUE(AdditionalDimensionMap::getUnitAllowedValues().empty());
    // Empty, a single space, quotes with angle brackets, and non-ASCII bytes each survive a
    // checked write and a checked read.
    for (const char* text : {"", " ", "a \"b\" <c>", "\xC2\xB0"}) {
        AdditionalDimensionMap x = requiredMap();
        x.setTypeDescription(text, true);
        x.setUnit(text, true);
        AdditionalDimensionMap y;
        y.fromXmlString(x.toXmlString(true), true);
        EXPECT_EQ(y.getTypeDescription(), text);
        EXPECT_EQ(y.getUnit(), text);
    }
}

TEST(AdditionalDimensionMap, Accessors) {
    AdditionalDimensionMap m;
    // Includes the plain-number and plain-text members, which throw the same "has no value"
    // message when absent.
    const std::pair<const char*, std::function<void()>> getters[] = {
        {"ID", [&] { m.getID(); }},
        {"Name", [&] { m.getName(); }},
        {"Size", [&] { m.getSize(); }},
        {"Type", [&] { m.getType(); }},
        {"TypeDescription", [&] { m.getTypeDescription(); }},
        {"Order", [&] { m.getOrder(); }},
        {"PresetStepIncrement", [&] { m.getPresetStepIncrement(); }},
        {"Unit", [&] { m.getUnit(); }},
        {"TheAdditionalDimension", [&] { m.getTheAdditionalDimension(); }},
        {"Description", [&] { m.getDescription(); }},
        {"AnnotationRef", [&] { m.getAnnotationRef(); }},
    };
    for (const auto& [name, get] : getters)
        EXPECT_EQ(messageOf<MerivantOVKException>(get), std::string(name) + " has no value");
    // Copy-assigns a full map over the empty one, then adds the step so every plain member is
    // present.
    m = requiredMap();
    m.setPresetStepIncrement(0.5f, true);
    EXPECT_TRUE(m.hasSize() && m.hasOrder() && m.hasUnit() && m.hasPresetStepIncrement());
    m.resetSize();
    m.resetOrder();
    m.resetUnit();
    m.resetPresetStepIncrement();
    m.resetType();
    // After the resets none of the plain members or Type is present.
    EXPECT_FALSE(m.hasSize() || m.hasOrder() || m.hasUnit() || m.hasPresetStepIncrement() || m.hasType());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getOrder(); }), "Order has no value");
    auto d = withId<TheAdditionalDimension>("D:1");
    m.setTheAdditionalDimension(d, true);
    // The getter returns the very shared pointer that was set.
    EXPECT_EQ(m.getTheAdditionalDimension(), d);
}

// ---------------------------------------------------------------------------------------
// AdditionalDimensionMap: reading XML

TEST(AdditionalDimensionMap, XmlReadingChecksRequiredAttributesInPlace) {
    auto full = [] {
        // requiredMap plus every optional member and child, each with a value different from the
        // texts read below.
        AdditionalDimensionMap m = requiredMap();
        m.setName(value<Denomination_Type>("old"), true);
        m.setTypeDescription("old", true);
        m.setPresetStepIncrement(2, true);
        m.setTheAdditionalDimension(withId<TheAdditionalDimension>("D:old"), true);
        m.setDescription(std::make_shared<Description>(), true);
        m.setAnnotationRef(annotationRef("Annotation:old"), true);
        return m;
    };
    // ID and Name replaced, Size missing: the rest as it was.
    AdditionalDimensionMap m = full();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // ID and Name are read and replaced; Size is missing, so Type, Order and Unit in
                  // the text are never applied.
                  m.fromXmlString("<AdditionalDimensionMap ID=\"Dimension:9\" Name=\"new\" Type=\"Tile\" Order=\"5\" Unit=\"px\"/>", true);
              }),
              "Attribut Size in AdditionalDimensionMap is required");
    EXPECT_EQ(m.getID()->get(), "Dimension:9");
    EXPECT_EQ(m.getName()->get(), "new");
    // The later members keep full()'s values: Size 4, Type Angle, Order 1 and Unit deg.
    EXPECT_EQ(m.getSize(), 4);
    EXPECT_EQ(m.getType()->get(), "Angle");
    EXPECT_EQ(m.getOrder(), 1);
    EXPECT_EQ(m.getUnit(), "deg");
    // Each missing one in its place: what stands before it is read, the rest kept.
    struct Case {
        const char* attrs;
        const char* missing;
        std::function<void(const AdditionalDimensionMap&)> check;
    };
    // ID missing: the read stops at once, so Name, which comes after ID, keeps "old".
    const Case cases[] = {
        {"Name=\"n\"", "ID", [](const AdditionalDimensionMap& x) { EXPECT_EQ(x.getName()->get(), "old"); }},
        {"ID=\"D:1\" Size=\"7\" TypeDescription=\"t\"", "Type",
         [](const AdditionalDimensionMap& x) {
             EXPECT_EQ(x.getSize(), 7);
             EXPECT_EQ(x.getTypeDescription(), "old");
         }},
        {"ID=\"D:1\" Size=\"7\" Type=\"Tile\" PresetStepIncrement=\"8\"", "Order",
         [](const AdditionalDimensionMap& x) {
             EXPECT_EQ(x.getType()->get(), "Tile");
             EXPECT_FALSE(x.hasTypeDescription());
             EXPECT_EQ(x.getPresetStepIncrement(), 2.f);
         }},
        {"ID=\"D:1\" Size=\"7\" Type=\"Tile\" Order=\"3\" PresetStepIncrement=\"8\"", "Unit",
         [](const AdditionalDimensionMap& x) {
             EXPECT_EQ(x.getOrder(), 3);
             EXPECT_EQ(x.getPresetStepIncrement(), 8.f);
             EXPECT_EQ(x.getUnit(), "deg");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.missing);
        AdditionalDimensionMap x = full();
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                      [&] { x.fromXmlString(std::string("<AdditionalDimensionMap ") + k.attrs + "/>", true); }),
                  std::string("Attribut ") + k.missing + " in AdditionalDimensionMap is required");
        k.check(x);
        // A failed read leaves the child from full() in place in every case.
        EXPECT_EQ(x.getTheAdditionalDimension()->getID()->get(), "D:old");
    }
    // Without the flag and without attributes: all eight attribute members absent, children kept.
    m = full();
    // Unknown attribute and child are ignored; all eight attributes are cleared and the three
    // children, absent from the text, are kept.
    m.fromXmlString("<AdditionalDimensionMap Other=\"1\"><Other/></AdditionalDimensionMap>", false);
    EXPECT_FALSE(m.hasID() || m.hasName() || m.hasSize() || m.hasType() || m.hasTypeDescription() || m.hasOrder() ||
                 m.hasPresetStepIncrement() || m.hasUnit());
    EXPECT_EQ(m.getTheAdditionalDimension()->getID()->get(), "D:old");
    EXPECT_TRUE(m.hasDescription());
    EXPECT_EQ(m.getAnnotationRef()->getID()->get(), "Annotation:old");
}

TEST(AdditionalDimensionMap, XmlReadingOfNumbersChildrenAndChecks) {
    AdditionalDimensionMap m;
    // Read without the flag; the numbers go through stoll and stof, which skip leading spaces and
    // stop at the first character that does not fit, so " 12abc" gives 12, "-0" gives 0 and "2.5e3
    // nm" gives 2500.
    m.fromXmlString("<AdditionalDimensionMap Size=\" 12abc\" Order=\"-0\" PresetStepIncrement=\"2.5e3 nm\">"
                    "<AnnotationRef ID=\"Annotation:1\"/><TheAdditionalDimension ID=\"D:1\"/><Description/>"
                    "<TheAdditionalDimension ID=\"D:2\"/><AnnotationRef ID=\"Annotation:2\"/></AdditionalDimensionMap>",
                    false);
    EXPECT_EQ(m.getSize(), 12);
    EXPECT_EQ(m.getOrder(), 0);
    EXPECT_EQ(m.getPresetStepIncrement(), 2500.f);
    // Only the first of each single child is kept, whatever order the children come in.
    EXPECT_EQ(m.getTheAdditionalDimension()->getID()->get(), "D:1");
    EXPECT_EQ(m.getAnnotationRef()->getID()->get(), "Annotation:1");
    EXPECT_TRUE(m.hasDescription());
    // Conversion errors of the standard conversions; the attributes before keep their values.
    struct Bad {
        const char* attrs;
        bool outOfRange;
        const char* what;
    };
    // Text with no number, including the empty one, throws invalid_argument; one past the long
    // long range on either side, or 1e40 beyond the float range, throws out_of_range. Each
    // exception names its conversion.
    const Bad bad[] = {
        {"Size=\"abc\"", false, "stoll"},
        {"Size=\"\"", false, "stoll"},
        {"Size=\"9223372036854775808\"", true, "stoll"},
        {"Order=\"-9223372036854775809\"", true, "stoll"},
        {"PresetStepIncrement=\"step\"", false, "stof"},
        {"PresetStepIncrement=\"1e40\"", true, "stof"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.attrs);
        const std::string text = std::string("<AdditionalDimensionMap ID=\"D:7\" ") + b.attrs + "/>";
        // These conversion errors come through even without the flag.
        if (b.outOfRange)
            EXPECT_EQ(messageOf<std::out_of_range>([&] { m.fromXmlString(text, false); }), b.what);
        else
            EXPECT_EQ(messageOf<std::invalid_argument>([&] { m.fromXmlString(text, false); }), b.what);
        // ID is written before the failing attribute, so it is already read when the conversion
        // throws.
        EXPECT_EQ(m.getID()->get(), "D:7");
    }
    // Value checks with the flag: the failing member stays absent; without the flag it is stored.
    const std::pair<std::string, std::string> checked[] = {
        {"ID=\"D7\" Size=\"1\" Type=\"Tile\" Order=\"1\" Unit=\"u\"", "Invalid LSID_Type value D7 with pattern " + LSID_Type::getPattern()},
        {"ID=\"D:7\" Size=\"1\" Type=\"tile\" Order=\"1\" Unit=\"u\"", "Invalid AdditionalDimensionType_Type value: tile"},
    };
    for (const auto& [attrs, message] : checked) {
        SCOPED_TRACE(attrs);
        const std::string text = "<AdditionalDimensionMap " + attrs + "/>";
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString(text, true); }), message);
        // With the flag the failing member is not present after the read, so the two are not both
        // present.
        EXPECT_FALSE(m.hasID() && m.hasType());
        m.fromXmlString(text, false);
        // Without the flag the same texts store both members.
        EXPECT_TRUE(m.hasID() && m.hasType());
    }
    // A child's failure leaves that child as it was.
    m.setTheAdditionalDimension(withId<TheAdditionalDimension>("D:kept"), true);
    // The new TheAdditionalDimension lacks its index and fails its own check, with the flag passed
    // down to it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString("<AdditionalDimensionMap ID=\"D:1\" Size=\"1\" Type=\"Tile\" Order=\"1\" Unit=\"u\">"
                                  "<TheAdditionalDimension ID=\"D:2\"/></AdditionalDimensionMap>",
                                  true);
              }),
              "Attribut TheAdditionalDimensionIndex in TheAdditionalDimension is required");
    // The failing child does not replace the one set before.
    EXPECT_EQ(m.getTheAdditionalDimension()->getID()->get(), "D:kept");
}

// ---------------------------------------------------------------------------------------
// AdditionalDimensionMap: reading JSON

TEST(AdditionalDimensionMap, JsonReadingOfEveryKey) {
    AdditionalDimensionMap m;
    // Every key with the flag; the Description object and the unknown key with an array value are
    // accepted.
    m.fromJsonString(R"({"ID":"Dimension:1","Name":"Angles","Size":36,"Type":"Angle","TypeDescription":"rotation",
        "Order":2,"PresetStepIncrement":10,"Unit":"deg","TheAdditionalDimension":{"ID":"D:1","TheAdditionalDimensionIndex":1},
        "Description":{"Description":"text"},"AnnotationRef":{"ID":"Annotation:2"},"Unknown":[1]})",
                     true);
    // Written with the flag in the fixed order; the child passes because the JSON gave it an
    // index.
    EXPECT_EQ(m.toXmlString(true), kDecl +
                                       "<AdditionalDimensionMap ID=\"Dimension:1\" Name=\"Angles\" Size=\"36\" Type=\"Angle\" "
                                       "TypeDescription=\"rotation\" Order=\"2\" PresetStepIncrement=\"10\" Unit=\"deg\">\n"
                                       "  <TheAdditionalDimension ID=\"D:1\" TheAdditionalDimensionIndex=\"1\" />\n"
                                       "  <Description />\n"
                                       "  <AnnotationRef ID=\"Annotation:2\" />\n"
                                       "</AdditionalDimensionMap>\n");
    // Absent keys and nulls leave members as they were; nothing is required.
    m.fromJsonString(R"({"ID":null,"Size":null,"TypeDescription":null,"PresetStepIncrement":null,"Unit":null,"Description":null,
        "Annotation":null})",
                     true);
    EXPECT_EQ(m.getID()->get(), "Dimension:1");
    EXPECT_EQ(m.getSize(), 36);
    EXPECT_EQ(m.getUnit(), "deg");
    EXPECT_TRUE(m.hasDescription());
    // Numbers: booleans as 1 and 0, fractions dropped for the integers.
    m.fromJsonString(R"({"Size":true,"Order":7.9,"PresetStepIncrement":false})", true);
    EXPECT_EQ(m.getSize(), 1);
    EXPECT_EQ(m.getOrder(), 7);
    EXPECT_EQ(m.getPresetStepIncrement(), 0.f);
    // The smallest long long is read exactly from JSON, and 0.25 exactly as a float.
    m.fromJsonString(R"({"Size":-9223372036854775808,"PresetStepIncrement":0.25})", true);
    EXPECT_EQ(m.getSize(), LLONG_MIN);
    EXPECT_EQ(m.getPresetStepIncrement(), 0.25f);
    // Valid JSON that is no object reads nothing and raises nothing.
    for (const char* json : {"[1]", "\"Dimension:2\"", "3", "null", "false"}) {
        m.fromJsonString(json, true);
        EXPECT_EQ(m.getID()->get(), "Dimension:1") << json;
    }
    // The annotation reference's short form.
    const std::pair<const char*, const char*> shortForms[] = {
        {R"({"Annotation":"na"})", "Annotation:2"},
        {R"({"Annotation":"annotations/17"})", "Annotation:17"},
        {R"({"Annotation":"18"})", "Annotation:18"},
        {R"({"Annotation":"19","AnnotationRef":{"ID":"Annotation:20"}})", "Annotation:20"},
    };
    for (const auto& [json, id] : shortForms) {
        m.fromJsonString(json, true);
        EXPECT_EQ(m.getAnnotationRef()->getID()->get(), id) << json;
    }
}

TEST(AdditionalDimensionMap, JsonFailuresPassUnchanged) {
    AdditionalDimensionMap m = requiredMap();
    struct Bad {
        const char* json;
        const char* error;
    };
    // Each wrong JSON type fails in the JSON library with its full type error message; nothing is
    // wrapped.
    const Bad bad[] = {
        {R"({"Size":"4"})", "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"Order":[1]})", "[json.exception.type_error.302] type must be number, but is array"},
        {R"({"PresetStepIncrement":{}})", "[json.exception.type_error.302] type must be number, but is object"},
        {R"({"TypeDescription":1})", "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"Unit":true})", "[json.exception.type_error.302] type must be string, but is boolean"},
        {R"({"Annotation":17})", "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"Type":3})", "[json.exception.type_error.302] type must be string, but is number"},
    };
    for (const Bad& b : bad) EXPECT_EQ(typeError([&] { m.fromJsonString(b.json, false); }), b.error) << b.json;
    // Members read before a failure keep their new values, later ones their old.
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"Size":5,"Order":"x","Unit":"new"})", false); }),
                        "type must be number, but is string"));
    EXPECT_EQ(m.getSize(), 5);
    EXPECT_EQ(m.getUnit(), "deg");
    // 1e40 does not fit in a float, so reading it throws out_of_range even from JSON without the
    // flag.
    EXPECT_THROW(m.fromJsonString(R"({"PresetStepIncrement":1e40})", false), std::out_of_range);
    // Value checks with the flag only.
    const std::pair<const char*, std::string> checked[] = {
        {R"({"ID":"D7"})", "Invalid LSID_Type value D7 with pattern " + LSID_Type::getPattern()},
        {R"({"Type":"Time"})", "Invalid AdditionalDimensionType_Type value: Time"},
        {R"({"TheAdditionalDimension":{"TheAdditionalDimensionIndex":0}})", "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)"},
    };
    // With the flag each throws its message; without it the value is stored, so the map ends with
    // Type "Time".
    for (const auto& [json, message] : checked) {
        SCOPED_TRACE(json);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(json, true); }), message);
        EXPECT_NO_THROW(m.fromJsonString(json, false));
    }
    EXPECT_EQ(m.getType()->get(), "Time");
    // An empty text is not JSON, so it fails in parsing, wrapped with the class prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonString("", true); }).rfind("Failed to parse JSON in AdditionalDimensionMap: ", 0),
              0u);
}

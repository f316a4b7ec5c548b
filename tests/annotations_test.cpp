// Annotations and binary files: the annotation kinds and their bases, the description, inline
// and external binary data, the binary file with its choice, and the structured annotations.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/Annotation_Type.h>
#include <merivant/ovk/BasicAnnotation_Type.h>
#include <merivant/ovk/BinData.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/BooleanAnnotation.h>
#include <merivant/ovk/CommentAnnotation.h>
#include <merivant/ovk/DoubleAnnotation.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FileAnnotation.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/ListAnnotation.h>
#include <merivant/ovk/LongAnnotation.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/NumericAnnotation_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/StructuredAnnotations.h>
#include <merivant/ovk/StructuredAnnotations_Choice.h>
#include <merivant/ovk/TagAnnotation.h>
#include <merivant/ovk/TermAnnotation.h>
#include <merivant/ovk/TextAnnotation_Type.h>
#include <merivant/ovk/TimestampAnnotation.h>
#include <merivant/ovk/TypeAnnotation_Type.h>
#include <merivant/ovk/XMLAnnotation.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using Description = Annotation_Type::InlineDescription;
using Names = std::vector<std::string>;

namespace {

const std::string kSha = "0000000000000000000000000000000000000000";

// Builds an annotation identifier with the pattern check off, so a test can store a text such as
// Other:5 that a validating setter or reader would refuse. The four helpers below follow the same
// shape for the other wrapped value types.
std::shared_ptr<AnnotationID_Type> annotationId(const std::string& text) {
    auto id = std::make_shared<AnnotationID_Type>();
    id->set(text, false);
    return id;
}

// Builds an annotator identifier the same way, with its own pattern left unchecked; the tests use
// it both for valid texts and as a known value to compare after a failed read.
std::shared_ptr<ExperimenterID_Type> experimenterId(const std::string& text) {
    auto id = std::make_shared<ExperimenterID_Type>();
    id->set(text, false);
    return id;
}

// Builds an inline description holding the given text, stored without checking; an empty text
// gives a description that is present but empty, which the writers treat differently from an
// absent one.
std::shared_ptr<Description> description(const std::string& text) {
    auto d = std::make_shared<Description>();
    d->set(text, false);
    return d;
}

// Builds a non-negative long without its range check, which is what lets tests store -1 as a
// BinData Length and then see it written unchanged.
std::shared_ptr<NonNegativeLong_Type> nonNegative(long long v) {
    auto n = std::make_shared<NonNegativeLong_Type>();
    n->set(v, false);
    return n;
}

// Builds a Hex40 value without the length check; External's writer does not check it again, so a
// short text such as abc is written as it is.
std::shared_ptr<Hex40_Type> hex40(const std::string& text) {
    auto h = std::make_shared<Hex40_Type>();
    h->set(text, false);
    return h;
}

// "ID|Namespace|Annotator|Description", "-" for an absent member.
std::string state(const Annotation_Type& a) {
    // Joins the four inherited members into one text, with "-" for an absent member. An empty
    // member leaves nothing between its bars, so a present empty namespace shows as "-||-|first"
    // and an absent one as "-|-|-|first". This is how the tests tell reset from set-to-empty.
    return (a.hasID() ? a.getID()->get() : "-") + "|" + (a.hasNamespace() ? a.getNamespace() : "-") + "|" +
           (a.hasAnnotator() ? a.getAnnotator()->get() : "-") + "|" +
           (a.hasDescription() ? a.getDescription()->get() : "-");
}

// Gives all four inherited members a known value with validation off; the state it leaves is
// exactly kFilled, so a later comparison shows which members a failed read replaced or reset.
void fill(Annotation_Type& a) {
    a.setID(annotationId("Annotation:1"), false);
    a.setNamespace("old", false);
    a.setAnnotator(experimenterId("Experimenter:1"), false);
    a.setDescription(description("old"), false);
}
// The state() text that fill() produces; a test that ends on it proves the read changed nothing.
const std::string kFilled = "Annotation:1|old|Experimenter:1|old";

// A whole document: root `name` with the attribute text `attrs` and one line per child.
std::string doc(const std::string& name, const std::string& attrs, const Names& children = {}) {
    // Mirrors the writer's layout: with no children, a self-closing tag with a space before "/>";
    // otherwise one child per line, indented by two spaces. Example: doc("X", " a=\"1\"") gives
    // kDecl followed by <X a="1" /> and a newline, and attrs must start with its own space.
    if (children.empty()) return kDecl + "<" + name + attrs + " />\n";
    std::string out = kDecl + "<" + name + attrs + ">\n";
    for (const auto& c : children) out += "  " + c + "\n";
    return out + "</" + name + ">\n";
}

// A null entry becomes "<null>", so a list that holds empty pointers still compares entry by entry
// instead of failing on a dereference.
Names typeNames(const std::vector<std::shared_ptr<OVKBaseClass>>& objects) {
    Names out;
    for (const auto& o : objects) out.push_back(o ? o->getTypeName() : "<null>");
    return out;
}

// The top-level element names of a written document.
Names topElements(const std::string& xml) {
    // The load result is not checked, so unparsable text gives a short or empty list. pugixml's
    // default options do not keep the declaration as a node, so for a written document only the
    // top-level element names remain.
    pugi::xml_document d;
    d.load_string(xml.c_str());
    Names out;
    for (auto n : d.children()) out.push_back(n.name());
    return out;
}

// The message of a JSON type error, after checking that it is the library's error 302.
std::string jsonTypeError(const std::function<void()>& f) {
    // Only a JSON type error with id 302 (a value of the wrong type) is the expected path; its
    // full what() text, which carries the library's own prefix, is returned so the caller can
    // search it with find. Any other exception, or none, is recorded as a failure and a marker
    // text is returned that the caller's search will not match.
    try {
        f();
    } catch (const nlohmann::json::type_error& e) {
        EXPECT_EQ(e.id, 302);
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception " << e.what();
        return "<wrong exception>";
    }
    ADD_FAILURE() << "no exception raised";
    return "<no exception>";
}

// Reports whether f raised the validation exception rather than another library exception. The
// validation catch comes first, so the plain-error tests can prove that a failure is not of the
// validation kind. Exceptions of other types leave this helper unchanged.
bool raisesValidation(const std::function<void()>& f) {
    try {
        f();
    } catch (const MerivantOVKValidationException&) {
        return true;
    } catch (const MerivantOVKException&) {
        return false;
    }
    return false;
}

// Every annotation class, driven through the operations of its own static type.
struct Kind {
    // Class name, used only as the trace label when a check fails inside the loop.
    const char* cls;
    const char* element;  // element name, also the name in its parse messages
    // True when fromXml refuses a root element of another name; the named *_Type bases read any
    // root, as the RootNames test shows.
    bool rootCheck;
    std::string tail;     // the own children of a new object, as written
    // Creates a fresh object of the kind, handed back through the common base so one loop can
    // drive all kinds.
    std::shared_ptr<Annotation_Type> (*make)();
    // Write, read-XML and read-JSON operations, each taking the object by its base reference and
    // the validation flag.
    std::string (*toXml)(const Annotation_Type&, bool);
    void (*fromXml)(Annotation_Type&, const std::string&, bool);
    void (*fromJson)(Annotation_Type&, const std::string&, bool);
};

// Each captureless lambda converts to a plain function pointer and casts back to A, so the call
// reaches A's own toXmlString and readers rather than the base's. This matters: written through an
// intermediate base, a FileAnnotation loses its binary file, as the FileAnnotation test shows.
template <class A>
Kind kind(const char* cls, const char* element, bool rootCheck, std::string tail = "") {
    return {cls,
            element,
            rootCheck,
            std::move(tail),
            [] { return std::shared_ptr<Annotation_Type>(std::make_shared<A>()); },
            [](const Annotation_Type& a, bool v) { return static_cast<const A&>(a).toXmlString(v); },
            [](Annotation_Type& a, const std::string& t, bool v) { static_cast<A&>(a).fromXmlString(t, v); },
            [](Annotation_Type& a, const std::string& t, bool v) { static_cast<A&>(a).fromJsonString(t, v); }};
}

// Built once on first call as a function-local static. It has seventeen entries; the five named
// bases and FileAnnotation_Type read any root. The tail is the Value child a new object writes: an
// empty text Value for the four text kinds, 0.000000 for Double, 0 for Long and Boolean. Map, XML
// and File annotations write no child of their own while their pointer member is empty.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        kind<Annotation_Type>("Annotation_Type", "Annotation", false),
        kind<ListAnnotation>("ListAnnotation", "ListAnnotation", true),
        kind<MapAnnotation>("MapAnnotation", "MapAnnotation", true),
        kind<TypeAnnotation_Type>("TypeAnnotation_Type", "TypeAnnotation", false),
        kind<FileAnnotation_Type>("FileAnnotation_Type", "FileAnnotation", false),
        kind<FileAnnotation>("FileAnnotation", "FileAnnotation", true),
        kind<TextAnnotation_Type>("TextAnnotation_Type", "TextAnnotation", false),
        kind<CommentAnnotation>("CommentAnnotation", "CommentAnnotation", true, "<Value></Value>"),
        kind<TagAnnotation>("TagAnnotation", "TagAnnotation", true, "<Value></Value>"),
        kind<XMLAnnotation>("XMLAnnotation", "XMLAnnotation", true),
        kind<BasicAnnotation_Type>("BasicAnnotation_Type", "BasicAnnotation", false),
        kind<NumericAnnotation_Type>("NumericAnnotation_Type", "NumericAnnotation", false),
        kind<DoubleAnnotation>("DoubleAnnotation", "DoubleAnnotation", true, "<Value>0.000000</Value>"),
        kind<LongAnnotation>("LongAnnotation", "LongAnnotation", true, "<Value>0</Value>"),
        kind<BooleanAnnotation>("BooleanAnnotation", "BooleanAnnotation", true, "<Value>0</Value>"),
        kind<TermAnnotation>("TermAnnotation", "TermAnnotation", true, "<Value></Value>"),
        kind<TimestampAnnotation>("TimestampAnnotation", "TimestampAnnotation", true, "<Value></Value>"),
    };
    return k;
}

// Wraps the tail as a child list for doc(), giving no child at all when the kind writes none.
Names tailOf(const Kind& k) { return k.tail.empty() ? Names{} : Names{k.tail}; }

}  // namespace

// --- Every annotation kind: the inherited part ---------------------------------------------

TEST(AnnotationKinds, WriteTheInheritedPartFirst) {
    // A new object of every kind writes no attributes and only its tail; with the flag, ID is the
    // first required attribute it reports.
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.cls);
        auto a = k.make();
        EXPECT_EQ(k.toXml(*a, false), doc(k.element, "", tailOf(k)));
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.toXml(*a, true); }),
                  "Attribut ID in Annotation is required");
        // Set in the reverse of the written order.
        a->setDescription(description("d & e"), false);
        // With Namespace, Annotator and Description all set, ID is still reported: it is checked
        // before the others, whatever order the members were set in.
        a->setAnnotator(experimenterId("Experimenter:2"), false);
        a->setNamespace("urn:x&y", false);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.toXml(*a, true); }),
                  "Attribut ID in Annotation is required");
        // Once ID is present, Namespace is the next required attribute; Annotator is never
        // required, since the later checks pass without it.
        a->resetNamespace();
        a->setID(annotationId("Annotation:1"), false);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.toXml(*a, true); }),
                  "Attribut Namespace in Annotation is required");
        a->setNamespace("urn:x&y", false);
        // The description is always the first child, before the kind's own tail. An ampersand is
        // escaped as &amp; both in text and in attribute values.
        Names children{"<Description>d &amp; e</Description>"};
        for (const auto& t : tailOf(k)) children.push_back(t);
        const std::string xml =
            doc(k.element, " ID=\"Annotation:1\" Namespace=\"urn:x&amp;y\" Annotator=\"Experimenter:2\"", children);
        EXPECT_EQ(k.toXml(*a, true), xml);
        // The same text is written with and without the flag: none of these kinds writes a default
        // attribute under the flag, unlike BinData and External with their Compression.
        EXPECT_EQ(k.toXml(*a, false), xml);
        // An empty description is copied in the short form.
        a->setDescription(description(""), false);
        a->resetAnnotator();
        // Inside an annotation an empty description is written in the short form; the
        // description's own writer uses an open and close pair instead, as the
        // AnnotationDescription test shows.
        children[0] = "<Description />";
        EXPECT_EQ(k.toXml(*a, false), doc(k.element, " ID=\"Annotation:1\" Namespace=\"urn:x&amp;y\"", children));
        // What is written reads back to the same text.
        auto back = k.make();
        // Reading the validated text back with the flag must succeed and give the same text. This
        // covers an empty description and the absent annotator.
        k.fromXml(*back, k.toXml(*a, true), true);
        EXPECT_EQ(k.toXml(*back, true), k.toXml(*a, true));
    }
}

// Attribute order does not matter on reading. The unknown attribute and element are skipped, and
// only the first Description is taken, so "second" is dropped.
TEST(AnnotationKinds, ReadTheInheritedPart) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.cls);
        auto a = k.make();
        const std::string e = k.element;
        k.fromXml(*a,
                  "<" + e + " Other=\"x\" Annotator=\"Experimenter:3\" Namespace=\"urn:n\" ID=\"Annotation:7\">"
                  "<Unknown/><Description>first</Description><Description>second</Description></" + e + ">",
                  true);
        EXPECT_EQ(state(*a), "Annotation:7|urn:n|Experimenter:3|first");
        // Absent attributes are reset; a missing description keeps the one held.
        k.fromXml(*a, "<" + e + " Namespace=\"\"/>", false);
        // Namespace="" gives a present but empty namespace. ID and Annotator are absent from the
        // text and so are reset, while the description "first" stays.
        EXPECT_EQ(state(*a), "-||-|first");
        k.fromXml(*a, "<" + e + " ID=\"Annotation:8\" Namespace=\"n\"><Description>  </Description></" + e + ">", true);
        // A description of spaces only reads as an empty description rather than as its spaces;
        // the absent annotator is reset.
        EXPECT_EQ(state(*a), "Annotation:8|n|-|");
        k.fromXml(*a, "<" + e + "><Description><![CDATA[<c>]]>tail<b/></Description></" + e + ">", false);
        // Only the first text node of the description is taken: the CDATA part gives <c>, while
        // "tail" and the <b/> element after it are dropped.
        EXPECT_EQ(state(*a), "-|-|-|<c>");
    }
}

TEST(AnnotationKinds, RootNames) {
    // The roots cover each named base, a file annotation root and a lowercase spelling; the
    // lowercase entry shows that the root name is compared case by case.
    const char* roots[] = {"Annotation", "TextAnnotation", "BasicAnnotation", "CommentAnnotation",
                           "TagAnnotation", "SpecsFile", "listannotation"};
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.cls);
        for (const char* root : roots) {
            // The kind's own element name is skipped, since that root is always accepted.
            if (root == std::string(k.element)) continue;
            SCOPED_TRACE(root);
            auto a = k.make();
            fill(*a);
            const std::string text = std::string("<") + root + " ID=\"Annotation:9\" Namespace=\"n9\"/>";
            if (k.rootCheck) {
                // A kind that checks its root refuses the text before any member changes, so the
                // state is still exactly kFilled afterwards.
                EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*a, text, true); }),
                          std::string("Failed to parse XML in ") + k.element + ": root element should be " +
                              k.element + " but is " + root);
                EXPECT_EQ(state(*a), kFilled);
            } else {
                // A kind without the root check reads the text as its own: ID and Namespace are
                // replaced, the absent Annotator is reset, and the description stays old because
                // the text has none.
                k.fromXml(*a, text, true);
                EXPECT_EQ(state(*a), "Annotation:9|n9|-|old");
            }
        }
        auto a = k.make();
        fill(*a);
        // Empty, whitespace-only and comment-only texts have no document element; the message
        // carries the XML parser's description of the failure, with or without the flag.
        for (const char* empty : {"", "  \n", "<!-- c -->"}) {
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*a, empty, false); }),
                      std::string("Failed to parse XML in ") + k.element + ": No document element found");
        }
        // Unbalanced tags fail with the parser's description as well. The final state check proves
        // that no parse failure touched any member.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*a, "<a></b>", false); }),
                  std::string("Failed to parse XML in ") + k.element + ": Start-end tags mismatch");
        EXPECT_EQ(state(*a), kFilled);
    }
}

TEST(AnnotationKinds, FailedReadKeepsWhatWasReadBefore) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.cls);
        const std::string e = k.element;
        auto a = k.make();
        fill(*a);
        // A missing identifier is found before anything changes.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                      [&] { k.fromXml(*a, "<" + e + " Namespace=\"new\"/>", true); }),
                  "Attribut ID in Annotation is required");
        EXPECT_EQ(state(*a), kFilled);
        // A missing namespace is found after the identifier was replaced.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.fromXml(*a, "<" + e + " ID=\"Annotation:2\"/>", true); }),
                  "Attribut Namespace in Annotation is required");
        EXPECT_EQ(state(*a), "Annotation:2|old|Experimenter:1|old");
        // An identifier that fails its pattern leaves it reset.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                      [&] { k.fromXml(*a, "<" + e + " ID=\"Other:3\" Namespace=\"new\"/>", true); }),
                  "Invalid value Other:3 with pattern " + AnnotationID_Type::getPattern());
        EXPECT_EQ(state(*a), "-|old|Experimenter:1|old");
        // Worked trace: the ID and the namespace "new" are stored, then Annotator fails the
        // experimenter pattern and is reset. The description "old" is never reached.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                      [&] { k.fromXml(*a, "<" + e + " ID=\"Annotation:4\" Namespace=\"new\" Annotator=\"Other:4\"/>", true); }),
                  "Invalid value Other:4 with pattern " + ExperimenterID_Type::getPattern());
        EXPECT_EQ(state(*a), "Annotation:4|new|-|old");
        // Without the flag nothing is required and no pattern is checked.
        k.fromXml(*a, "<" + e + " ID=\"Other:5\" Annotator=\"x\"/>", false);
        // Without the flag the missing namespace is reset rather than refused, and both odd
        // identifiers are stored as given.
        EXPECT_EQ(state(*a), "Other:5|-|x|old");
    }
}

TEST(AnnotationKinds, ReadJson) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.cls);
        auto a = k.make();
        // The JSON reader takes keys by name, so their order does not matter and the unknown Other
        // key is skipped. The description is an object with its own Description key.
        k.fromJson(*a,
                   R"({"Other":1,"Description":{"Description":"dd"},"Annotator":"Experimenter:5","Namespace":"n","ID":"Annotation:5"})",
                   true);
        EXPECT_EQ(state(*a), "Annotation:5|n|Experimenter:5|dd");
        // Nothing is reset; null keys and values that are no object change nothing.
        for (const char* same : {"{}", "null", "[1,{\"ID\":\"Annotation:6\"}]", "\"Annotation:6\"", "3", "true",
                                 R"({"ID":null,"Namespace":null,"Annotator":null,"Description":null})"}) {
            k.fromJson(*a, same, true);
            EXPECT_EQ(state(*a), "Annotation:5|n|Experimenter:5|dd") << same;
        }
        // Identifiers from JSON meet the general identifier pattern only.
        k.fromJson(*a, R"({"ID":"Other:6","Annotator":"Other:7"})", true);
        // Other:6 and Other:7 are accepted although the XML reader refuses them; the namespace and
        // the description are untouched, because they are not in the object.
        EXPECT_EQ(state(*a), "Other:6|n|Other:7|dd");
        // A text that does not meet even the general identifier pattern is refused with the LSID
        // type's message.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.fromJson(*a, R"({"ID":"abc"})", true); }),
                  "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern());
        // A description given as a plain text gives an empty description.
        k.fromJson(*a, R"({"Description":"plain"})", true);
        // The description object is replaced even though the plain text holds no Description key,
        // which leaves it present but empty.
        EXPECT_EQ(state(*a), "Other:6|n|Other:7|");
        k.fromJson(*a, R"({"Namespace":"","Description":{"Description":"again"}})", true);
        // An empty namespace text is stored as present and empty; the description object sets the
        // description again.
        EXPECT_EQ(state(*a), "Other:6||Other:7|again");
        // Type errors reach the caller; the keys read before them stay.
        EXPECT_NE(jsonTypeError([&] { k.fromJson(*a, R"({"ID":"Annotation:9","Namespace":5})", true); })
                      .find("type must be string, but is number"),
                  std::string::npos);
        EXPECT_EQ(state(*a), "Annotation:9||Other:7|again");
        // An array under ID and a boolean inside the description each raise the library's type
        // error directly, not a library exception of this code.
        EXPECT_NE(jsonTypeError([&] { k.fromJson(*a, R"({"ID":[1]})", true); }).find("type must be string, but is array"),
                  std::string::npos);
        EXPECT_NE(jsonTypeError([&] { k.fromJson(*a, R"({"Description":{"Description":true}})", true); })
                      .find("type must be string, but is boolean"),
                  std::string::npos);
        // Malformed JSON raises a library exception whose message starts with the element name;
        // rfind from position 0 equal to 0 checks a prefix. The next check shows that nothing
        // changed.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromJson(*a, "{\"ID\":", true); })
                      .rfind(std::string("Failed to parse JSON in ") + k.element + ": ", 0),
                  0u);
        EXPECT_EQ(state(*a), "Annotation:9||Other:7|again");
    }
}

// --- The description ------------------------------------------------------------------

TEST(AnnotationDescription, ValueInterfaceAndOwnXml) {
    // A new description is empty, and its own writer uses an open and close pair even for empty
    // text.
    Description d;
    EXPECT_EQ(d.get(), "");
    EXPECT_EQ(d.toXmlString(false), kDecl + "<Description></Description>\n");
    // Assigning, converting to a string and streaming all work on the raw text. Only the XML
    // writer escapes it, turning < and & into entities and leaving quotes as they are.
    d = "a < b & \"c\"";
    EXPECT_EQ(static_cast<std::string>(d), "a < b & \"c\"");
    std::ostringstream os;
    os << d;
    EXPECT_EQ(os.str(), "a < b & \"c\"");
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Description>a &lt; b &amp; \"c\"</Description>\n");
    d.set("  ", true);  // written unchanged by the description itself
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Description>  </Description>\n");
    // With no allowed values and no pattern, the flag places no limit on a description's text.
    EXPECT_TRUE(Description::getAllowedValues().empty());
    EXPECT_EQ(Description::getPattern(), "");
}

TEST(AnnotationDescription, Readers) {
    Description d;
    d.set("old", false);
    // Each entry reads into the same object: the text, then what the description holds afterwards.
    // Only the first text node counts, CDATA is taken raw, whitespace-only text reads as empty,
    // and an element with attributes only gives an empty text.
    const std::pair<const char*, const char*> xml[] = {
        {"<Other>x</Other>", "old"},  // another root changes nothing
        {"<Description>text<b/>more</Description>", "text"},
        {"<Description><![CDATA[raw <x>]]></Description>", "raw <x>"},
        {"<Description> \n </Description>", ""},
        {"<Description lang=\"en\"/>", ""},
    };
    for (const auto& [text, expected] : xml) {
        d.fromXmlString(text, true);
        EXPECT_EQ(d.get(), expected) << text;
    }
    // An empty text fails with the parse error; this reader names itself
    // Annotation_Type::Description in its message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString("", true); }),
              "Failed to parse XML in Annotation_Type::Description: No document element found");
    d.set("old", false);
    // A value that is no object, a null under Description and an object without that key all leave
    // "old" in place.
    for (const char* same : {"\"plain\"", "5", "[]", "null", "{}", "{\"Description\":null}", "{\"Other\":\"x\"}"}) {
        d.fromJsonString(same, true);
        EXPECT_EQ(d.get(), "old") << same;
    }
    d.fromJsonString("{\"Description\":\"new\"}", true);
    EXPECT_EQ(d.get(), "new");
    // A number under Description raises the type error; the later check shows that it left "new"
    // in place.
    EXPECT_NE(jsonTypeError([&] { d.fromJsonString("{\"Description\":1}", true); }).find("type must be string, but is number"),
              std::string::npos);
    // This reader names itself InlineDescription in its parse message; a malformed text also keeps
    // the held value.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in Annotation_Type::InlineDescription: ", 0),
              0u);
    EXPECT_EQ(d.get(), "new");
}

// --- Values of the concrete kinds ---------------------------------------------------------

TEST(AnnotationValues, InitialValues) {
    // Every concrete kind starts from a zero, false or empty value, which is what the tails in
    // kinds() write for a new object.
    EXPECT_EQ(DoubleAnnotation().getValue(), 0.0);
    EXPECT_EQ(LongAnnotation().getValue(), 0);
    EXPECT_FALSE(BooleanAnnotation().getValue());
    EXPECT_EQ(CommentAnnotation().getValue(), "");
    EXPECT_EQ(TagAnnotation().getValue(), "");
    EXPECT_EQ(TermAnnotation().getValue(), "");
    EXPECT_EQ(TimestampAnnotation().getValue(), "");
}

TEST(DoubleAnnotation, WritesSixFixedDecimals) {
    // Values are written with six fixed decimals. 0.0000004 rounds to 0.000000 and 2.0000005 to
    // 2.000001; 1e20 is written in full with no exponent, and infinities and NaN become inf, -inf
    // and nan. Setting them with the flag on raises nothing.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.500000"},
        {-2, "-2.000000"},
        {0.0000004, "0.000000"},
        {2.0000005, "2.000001"},
        {1e20, "100000000000000000000.000000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& [value, text] : cases) {
        DoubleAnnotation a;
        a.setValue(value, true);
        EXPECT_EQ(a.toXmlString(false), doc("DoubleAnnotation", "", {std::string("<Value>") + text + "</Value>"}));
    }
    // Precision beyond six decimals is lost on the way back.
    DoubleAnnotation a;
    // Worked trace: 0.0000004 is written as 0.000000, so reading it back into an object holding 9
    // gives exactly 0.0.
    a.setValue(0.0000004, false);
    DoubleAnnotation back;
    back.setValue(9, false);
    back.fromXmlString(a.toXmlString(false), false);
    EXPECT_EQ(back.getValue(), 0.0);
}

TEST(DoubleAnnotation, ReadsValue) {
    // The number is read from the start of the text and the rest is ignored: 2.5abc gives 2.5,
    // leading spaces are skipped, 1e3 gives 1000, and the hexadecimal 0x1p4 gives 1 times 2 to the
    // 4th, 16. CDATA text is read too.
    const std::pair<const char*, double> cases[] = {
        {"2.5abc", 2.5}, {" 7", 7}, {"1e3", 1000}, {"0x1p4", 16}, {"-0.25", -0.25}, {"<![CDATA[3.5]]>", 3.5},
    };
    for (const auto& [text, value] : cases) {
        DoubleAnnotation a;
        // A second Value element with 99 follows each case, so the expected result also proves
        // that only the first one is read.
        a.fromXmlString(std::string("<DoubleAnnotation><Value>") + text + "</Value><Value>99</Value></DoubleAnnotation>", false);
        EXPECT_EQ(a.getValue(), value) << text;
    }
    DoubleAnnotation a;
    a.setValue(4.5, false);
    a.fromXmlString("<DoubleAnnotation ID=\"Annotation:1\"/>", false);  // no Value: kept
    EXPECT_EQ(a.getValue(), 4.5);
    // An empty text, spaces only, or no leading number raise the standard std::invalid_argument
    // with the message stod, not a library exception, and the flag plays no part.
    for (const char* bad : {"", "   ", "abc"}) {
        EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                      a.fromXmlString(std::string("<DoubleAnnotation><Value>") + bad + "</Value></DoubleAnnotation>", false);
                  }),
                  "stod");
    }
    // 1e400 is beyond the range of double and raises std::out_of_range. The value 4.5 survives,
    // but the ID was read before the value, as the last check shows.
    EXPECT_EQ(messageOf<std::out_of_range>(
                  [&] { a.fromXmlString("<DoubleAnnotation ID=\"Annotation:2\"><Value>1e400</Value></DoubleAnnotation>", false); }),
              "stod");
    EXPECT_EQ(a.getValue(), 4.5);
    EXPECT_EQ(a.getID()->get(), "Annotation:2");  // the inherited part was read before
}

TEST(LongAnnotation, WritesAndReadsValue) {
    // Longs are written in plain decimal, the largest long long included.
    for (const auto& [value, text] : {std::pair<long long, const char*>{-42, "-42"}, {0, "0"},
                                      {std::numeric_limits<long long>::max(), "9223372036854775807"}}) {
        LongAnnotation a;
        a.setValue(value, true);
        EXPECT_EQ(a.toXmlString(false), doc("LongAnnotation", "", {std::string("<Value>") + text + "</Value>"}));
    }
    // Only the leading decimal integer is taken: 12.9 gives 12, 0x1A stops at the x and gives 0,
    // and "  +5" gives 5. The smallest long long is read exactly.
    const std::pair<const char*, long long> cases[] = {
        {"12.9", 12}, {"0x1A", 0}, {"  +5", 5}, {"-9223372036854775808", std::numeric_limits<long long>::min()},
    };
    for (const auto& [text, value] : cases) {
        LongAnnotation a;
        a.fromXmlString(std::string("<LongAnnotation><Value>") + text + "</Value></LongAnnotation>", false);
        EXPECT_EQ(a.getValue(), value) << text;
    }
    LongAnnotation a;
    a.setValue(3, false);
    // No digits at the start raises std::invalid_argument with the message stoll; a lone sign
    // counts as no digits.
    for (const char* bad : {"", "x1", "+"}) {
        EXPECT_EQ(messageOf<std::invalid_argument>(
                      [&] { a.fromXmlString(std::string("<LongAnnotation><Value>") + bad + "</Value></LongAnnotation>", false); }),
                  "stoll");
    }
    // One past the largest long long raises std::out_of_range, and the value 3 stays.
    EXPECT_EQ(messageOf<std::out_of_range>(
                  [&] { a.fromXmlString("<LongAnnotation><Value>9223372036854775808</Value></LongAnnotation>", false); }),
              "stoll");
    EXPECT_EQ(a.getValue(), 3);
}

TEST(LongAnnotation, ReadsJsonValue) {
    // JSON numbers are cut toward zero, 2.9 to 2 and -2.9 to -2, and booleans count as 1 and 0.
    // The float -9.223372036854775808e18 equals the smallest long long exactly. A null keeps the
    // 77 set before.
    const std::pair<const char*, long long> cases[] = {
        {"2.9", 2},
        {"-2.9", -2},
        {"true", 1},
        {"false", 0},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"-9.223372036854775808e18", std::numeric_limits<long long>::min()},
        {"9223372036854775808", std::numeric_limits<long long>::min()},  // an unsigned number wraps
        {"null", 77},
    };
    for (const auto& [json, value] : cases) {
        LongAnnotation a;
        a.setValue(77, false);
        a.fromJsonString(std::string("{\"Value\":") + json + "}", true);
        EXPECT_EQ(a.getValue(), value) << json;
    }
    LongAnnotation a;
    a.setValue(77, false);
    // Values beyond the long long range raise std::out_of_range with the message stoll.
    // 9.223372036854775807e18 is included because as a double it rounds to 9223372036854775808,
    // one past the largest long long.
    for (const char* outside : {"1e19", "-1e19", "9.3e18", "9.223372036854775807e18", "1e300"}) {
        EXPECT_EQ(messageOf<std::out_of_range>([&] { a.fromJsonString(std::string("{\"Value\":") + outside + "}", true); }),
                  "stoll")
            << outside;
    }
    // A string, array or object under Value raises the JSON type error, and after all the failures
    // the value is still 77.
    for (const auto& [json, type] : {std::pair<const char*, const char*>{"\"5\"", "string"}, {"[5]", "array"}, {"{}", "object"}}) {
        EXPECT_NE(jsonTypeError([&] { a.fromJsonString(std::string("{\"Value\":") + json + "}", true); })
                      .find(std::string("type must be number, but is ") + type),
                  std::string::npos);
    }
    EXPECT_EQ(a.getValue(), 77);
}

TEST(DoubleAnnotation, ReadsJsonValue) {
    DoubleAnnotation a;
    // A JSON integer is read as a double, and 1e300 is kept exactly.
    for (const auto& [json, value] : {std::pair<const char*, double>{"2", 2.0}, {"-0.5", -0.5}, {"1e300", 1e300}}) {
        a.fromJsonString(std::string("{\"Value\":") + json + "}", true);
        EXPECT_EQ(a.getValue(), value) << json;
    }
    // Unlike LongAnnotation, a boolean is refused here, as are a string and an array; the last
    // read value 1e300 survives every failure.
    for (const auto& [json, type] : {std::pair<const char*, const char*>{"true", "boolean"}, {"\"2.5\"", "string"}, {"[]", "array"}}) {
        EXPECT_NE(jsonTypeError([&] { a.fromJsonString(std::string("{\"Value\":") + json + "}", true); })
                      .find(std::string("type must be number, but is ") + type),
                  std::string::npos);
    }
    EXPECT_EQ(a.getValue(), 1e300);
}

TEST(BooleanAnnotation, ValueTexts) {
    BooleanAnnotation a;
    a.setValue(true, false);
    // true is written as 1, and a default false as 0.
    EXPECT_EQ(a.toXmlString(false), doc("BooleanAnnotation", "", {"<Value>1</Value>"}));
    // Reading accepts exactly four texts: true, false, 1 and 0.
    for (const auto& [text, value] : {std::pair<const char*, bool>{"false", false}, {"1", true}, {"0", false}, {"true", true}}) {
        a.fromXmlString(std::string("<BooleanAnnotation><Value>") + text + "</Value></BooleanAnnotation>", false);
        EXPECT_EQ(a.getValue(), value) << text;
    }
    // Anything else raises the plain library error, with or without the flag; the inherited part
    // is read before it, the value stays.
    for (bool validate : {false, true}) {
        // Case, surrounding spaces, other words, an empty text and other digits are all refused.
        for (const char* bad : {"TRUE", " true", "yes", "", "2"}) {
            BooleanAnnotation b;
            b.setValue(true, false);
            auto read = [&] {
                b.fromXmlString(std::string("<BooleanAnnotation ID=\"Annotation:3\" Namespace=\"n\"><Value>") + bad +
                                    "</Value></BooleanAnnotation>",
                                validate);
            };
            // The message comes from the boolean conversion and is not a validation exception, so
            // the flag changes nothing. The value stays true, while ID and Namespace were already
            // read and Annotator and Description were reset.
            EXPECT_EQ(messageOf<MerivantOVKException>(read), std::string(bad) + " is not a correct boolen value");
            EXPECT_FALSE(raisesValidation(read));
            EXPECT_TRUE(b.getValue());
            EXPECT_EQ(state(b), "Annotation:3|n|-|-");
        }
    }
    BooleanAnnotation j;
    // JSON takes only a real boolean, and a null keeps the value.
    j.fromJsonString("{\"Value\":true}", true);
    EXPECT_TRUE(j.getValue());
    j.fromJsonString("{\"Value\":null}", true);
    EXPECT_TRUE(j.getValue());
    // A string, a number and an object are refused, so 1 works in XML but not in JSON.
    for (const auto& [json, type] : {std::pair<const char*, const char*>{"\"true\"", "string"}, {"1", "number"}, {"{}", "object"}}) {
        EXPECT_NE(jsonTypeError([&] { j.fromJsonString(std::string("{\"Value\":") + json + "}", true); })
                      .find(std::string("type must be boolean, but is ") + type),
                  std::string::npos);
    }
    EXPECT_TRUE(j.getValue());
}

namespace {

// The four annotation kinds whose value is a text.
struct TextKind {
    // The same pattern as Kind, with set and get typed for the text value, so one loop can cover
    // the four text kinds.
    const char* element;
    std::shared_ptr<Annotation_Type> (*make)();
    void (*set)(Annotation_Type&, const std::string&);
    std::string (*get)(const Annotation_Type&);
    std::string (*toXml)(const Annotation_Type&, bool);
    void (*fromXml)(Annotation_Type&, const std::string&, bool);
    void (*fromJson)(Annotation_Type&, const std::string&, bool);
};

template <class A>
TextKind textKind(const char* element) {
    // The setter runs with the flag on; the cases in WriteTheValueAsLastChild pass even for
    // TimestampAnnotation, so that setter places no limit on the text.
    return {element,
            [] { return std::shared_ptr<Annotation_Type>(std::make_shared<A>()); },
            [](Annotation_Type& a, const std::string& v) { static_cast<A&>(a).setValue(v, true); },
            [](const Annotation_Type& a) { return static_cast<const A&>(a).getValue(); },
            [](const Annotation_Type& a, bool v) { return static_cast<const A&>(a).toXmlString(v); },
            [](Annotation_Type& a, const std::string& t, bool v) { static_cast<A&>(a).fromXmlString(t, v); },
            [](Annotation_Type& a, const std::string& t, bool v) { static_cast<A&>(a).fromJsonString(t, v); }};
}

// The four text kinds in one table, used by the two TextValueAnnotations tests.
const TextKind kTextKinds[] = {textKind<CommentAnnotation>("CommentAnnotation"), textKind<TagAnnotation>("TagAnnotation"),
                               textKind<TermAnnotation>("TermAnnotation"),
                               textKind<TimestampAnnotation>("TimestampAnnotation")};

}  // namespace

TEST(TextValueAnnotations, WriteTheValueAsLastChild) {
    // Each case gives a value and the line it is written as. An empty value keeps the open and
    // close pair, spaces are kept, and <, > and & become entities.
    const std::pair<const char*, const char*> cases[] = {
        {"", "<Value></Value>"},
        {"  ", "<Value>  </Value>"},
        {"a<b> & c", "<Value>a&lt;b&gt; &amp; c</Value>"},
        {"2024-13-45 not a date", "<Value>2024-13-45 not a date</Value>"},
    };
    for (const auto& k : kTextKinds) {
        SCOPED_TRACE(k.element);
        for (const auto& [value, line] : cases) {
            auto a = k.make();
            a->setID(annotationId("Annotation:1"), false);
            a->setNamespace("ns", false);
            a->setDescription(description("d"), false);
            k.set(*a, value);
            // The value is always the last child, after the description, in every text kind.
            EXPECT_EQ(k.toXml(*a, true), doc(k.element, " ID=\"Annotation:1\" Namespace=\"ns\"", {"<Description>d</Description>", line}));
        }
    }
}

TEST(TextValueAnnotations, ReadTheFirstValueText) {
    // Each case gives the children of the element and the value held afterwards. The first text of
    // the first Value wins, an element with attributes only gives an empty value, and spaces
    // around other text are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"<Value>a<b/>c</Value><Value>second</Value>", "a"},
        {"<Value><![CDATA[<raw>]]></Value>", "<raw>"},
        {"<Value x=\"1\"/>", ""},
        {"<Value> spaced </Value>", " spaced "},
        {"<Other>x</Other>", "kept"},  // no Value: kept
    };
    for (const auto& k : kTextKinds) {
        SCOPED_TRACE(k.element);
        const std::string e = k.element;
        for (const auto& [content, value] : cases) {
            auto a = k.make();
            k.set(*a, "kept");
            // Every case starts from "kept", so a case whose element has no Value shows that the
            // held value survives.
            k.fromXml(*a, "<" + e + ">" + content + "</" + e + ">", false);
            EXPECT_EQ(k.get(*a), value) << content;
        }
        auto a = k.make();
        k.set(*a, "kept");
        // A text kind refuses another root before anything changes, so the value is still "kept".
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*a, "<TextAnnotation><Value>x</Value></TextAnnotation>", false); }),
                  "Failed to parse XML in " + e + ": root element should be " + e + " but is TextAnnotation");
        EXPECT_EQ(k.get(*a), "kept");
        k.fromJson(*a, "{\"Value\":\"json\"}", true);
        EXPECT_EQ(k.get(*a), "json");
        // A null value and a value that is no object each leave "json" in place.
        for (const char* same : {"{\"Value\":null}", "null", "[\"Value\"]", "\"Value\""}) k.fromJson(*a, same, true);
        EXPECT_EQ(k.get(*a), "json");
        // The ID is read before the number under Value raises the type error, so the ID changes
        // and the value does not.
        EXPECT_NE(jsonTypeError([&] { k.fromJson(*a, R"({"ID":"Annotation:2","Value":5})", true); })
                      .find("type must be string, but is number"),
                  std::string::npos);
        EXPECT_EQ(k.get(*a), "json");
        EXPECT_EQ(a->getID()->get(), "Annotation:2");
    }
}

// --- Map annotation ---------------------------------------------------------------------

TEST(MapAnnotation, ValueIsTheMap) {
    // An empty map is written as a short Value element inside the annotation.
    MapAnnotation a;
    a.setID(annotationId("Annotation:1"), false);
    a.setNamespace("ns", false);
    auto map = std::make_shared<Map_Type>();
    a.setValue(map, false);
    EXPECT_EQ(a.toXmlString(true), doc("MapAnnotation", " ID=\"Annotation:1\" Namespace=\"ns\"", {"<Value />"}));
    // An entry's K attribute is optional: the first entry has one and the second does not, and the
    // writer leaves it out when it is absent.
    auto m1 = std::make_shared<Map_Type::InlineM>();
    m1->setK("a", true);
    m1->set("1", false);
    auto m2 = std::make_shared<Map_Type::InlineM>();
    m2->set("2", false);
    map->addToM_List(m1, false);
    map->addToM_List(m2, false);
    const std::string xml = kDecl +
                            "<MapAnnotation ID=\"Annotation:1\" Namespace=\"ns\">\n"
                            "  <Value>\n"
                            "    <M K=\"a\">1</M>\n"
                            "    <M>2</M>\n"
                            "  </Value>\n"
                            "</MapAnnotation>\n";
    EXPECT_EQ(a.toXmlString(true), xml);

    MapAnnotation back;
    // Only the first Value is read, and only its M children: the N element and the second Value
    // are ignored, which leaves one entry.
    back.fromXmlString("<MapAnnotation><Value><M K=\"k\">v</M><N>x</N></Value><Value><M>second</M></Value></MapAnnotation>", false);
    ASSERT_TRUE(back.hasValue());
    ASSERT_EQ(back.getValue()->getM_List().size(), 1u);
    EXPECT_EQ(back.getValue()->getM_List()[0]->getK(), "k");
    // A new map replaces the one held; the old map object is not touched.
    back.setValue(map, false);
    back.fromXmlString(xml, true);
    // A read creates a new map object instead of filling the one held, so the map shared with the
    // test keeps its two entries.
    EXPECT_NE(back.getValue(), map);
    EXPECT_EQ(map->getM_List().size(), 2u);
    EXPECT_EQ(back.toXmlString(true), xml);
    back.fromXmlString("<MapAnnotation/>", false);  // no Value: kept
    EXPECT_TRUE(back.hasValue());
    // A null pointer counts as no value, and getValue then raises a library exception instead of
    // returning null.
    back.setValue(nullptr, false);
    EXPECT_FALSE(back.hasValue());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getValue(); }), "Value has no value");
}

TEST(MapAnnotation, ReadsJson) {
    MapAnnotation a;
    // Entries come from an array under M, each holding an optional K and its text under #text.
    a.fromJsonString(R"({"ID":"Annotation:1","Value":{"M":[{"K":"a","#text":"1"},{"#text":"2"}]}})", true);
    ASSERT_TRUE(a.hasValue());
    EXPECT_EQ(a.getValue()->getM_List().size(), 2u);
    EXPECT_EQ(a.getID()->get(), "Annotation:1");
    // A null Value keeps the map and its two entries.
    a.fromJsonString(R"({"Value":null})", true);
    EXPECT_EQ(a.getValue()->getM_List().size(), 2u);
    // A Value that is a text or an array still gives a new, empty map. Each pass first loads a
    // one-entry map, so the change shows both in the pointer and in the entry count.
    for (const char* noItems : {R"({"Value":"text"})", R"({"Value":[1,2]})"}) {
        a.fromJsonString(R"({"Value":{"M":[{"#text":"x"}]}})", true);
        auto before = a.getValue();
        a.fromJsonString(noItems, true);
        ASSERT_TRUE(a.hasValue());
        EXPECT_NE(a.getValue(), before);
        EXPECT_TRUE(a.getValue()->getM_List().empty()) << noItems;
    }
}

// --- Inline binary data -----------------------------------------------------------------

TEST(BinData, ExactXml) {
    // validated holds either the expected text or, after a leading !, the message the validating
    // writer raises.
    struct Case {
        std::function<void(BinData&)> build;
        std::string plain;      // written without the flag
        std::string validated;  // written with the flag, or the message it raises
    };
    // BigEndian is required before Length, whatever order they were set in. The flag adds
    // Compression="none" as the first attribute. The text is written as it is, spaces included,
    // with & escaped, and assigning a string sets that text.
    const Case cases[] = {
        {[](BinData&) {}, "<BinData></BinData>", "!Attribut BigEndian in BinData is required"},
        {[](BinData& b) { b.setBigEndian(true, false); }, "<BinData BigEndian=\"true\"></BinData>",
         "!Attribut Length in BinData is required"},
        {[](BinData& b) {
             b.setBigEndian(true, false);
             b.setLength(nonNegative(4), false);
             b.set("AAAA", false);
         },
         "<BinData BigEndian=\"true\" Length=\"4\">AAAA</BinData>",
         "<BinData Compression=\"none\" BigEndian=\"true\" Length=\"4\">AAAA</BinData>"},
        {[](BinData& b) {
             b.setLength(nonNegative(0), false);
             b.setBigEndian(false, false);
             b.setCompression("bzip2", true);
             b = "  a+/=&  ";
         },
         "<BinData Compression=\"bzip2\" BigEndian=\"false\" Length=\"0\">  a+/=&amp;  </BinData>",
         "<BinData Compression=\"bzip2\" BigEndian=\"false\" Length=\"0\">  a+/=&amp;  </BinData>"},
        // Stored values are not checked again on writing.
        {[](BinData& b) {
             b.setCompression("ZLIB", false);
             b.setBigEndian(false, false);
             b.setLength(nonNegative(-1), false);
         },
         "<BinData Compression=\"ZLIB\" BigEndian=\"false\" Length=\"-1\"></BinData>",
         "<BinData Compression=\"ZLIB\" BigEndian=\"false\" Length=\"-1\"></BinData>"},
    };
    for (const auto& c : cases) {
        BinData b;
        c.build(b);
        EXPECT_EQ(b.toXmlString(false), kDecl + c.plain + "\n");
        // A leading ! selects the failure check, and the rest of the text is the expected message.
        if (c.validated[0] == '!')
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }), c.validated.substr(1));
        else
            EXPECT_EQ(b.toXmlString(true), kDecl + c.validated + "\n");
    }
}

TEST(BinData, CompressionIsCheckedOnEveryRead) {
    const Names expectedSet{"bzip2", "none", "zlib"};
    // The allowed compressions are exactly bzip2, none and zlib, in sorted order.
    EXPECT_EQ(Names(BinData::getCompressionAllowedValues().begin(), BinData::getCompressionAllowedValues().end()), expectedSet);
    // BinData and External keep separate sets of allowed values, shown by their different
    // addresses.
    EXPECT_NE(&BinData::getCompressionAllowedValues(), &External::getCompressionAllowedValues());
    BinData b;
    // The validating setter refuses the upper-case name and stores nothing.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.setCompression("ZLIB", true); }), "Invalid BinData value: ZLIB");
    EXPECT_FALSE(b.hasCompression());
    for (bool validate : {false, true}) {
        SCOPED_TRACE(validate);
        // On reading, the compression is checked whatever the flag: upper or mixed case, an empty
        // text and a leading space are all refused, and the compression held before is reset.
        for (const char* bad : {"ZLIB", "", "Zlib", " none"}) {
            BinData r;
            r.setCompression("zlib", false);
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                          r.fromXmlString(std::string("<BinData Compression=\"") + bad + "\" BigEndian=\"1\" Length=\"1\">A</BinData>",
                                          validate);
                      }),
                      std::string("Invalid BinData value: ") + bad);
            // The text is read before the compression is checked, so "A" is stored although the
            // read failed.
            EXPECT_EQ(r.get(), "A");  // the text is read first
            EXPECT_FALSE(r.hasCompression());
            // The JSON reader checks the compression whatever the flag as well.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                          [&] { r.fromJsonString(std::string("{\"Compression\":\"") + bad + "\"}", validate); }),
                      std::string("Invalid BinData value: ") + bad);
        }
        // Each allowed value reads back as given, with and without the flag.
        for (const char* good : {"zlib", "bzip2", "none"}) {
            BinData r;
            r.fromXmlString(std::string("<BinData Compression=\"") + good + "\" BigEndian=\"1\" Length=\"1\"/>", validate);
            EXPECT_EQ(r.getCompression(), good);
        }
    }
    // A bad value stored without the flag is written and then refused by the reader.
    b.setCompression("gzip", false);
    b.setBigEndian(true, false);
    b.setLength(nonNegative(1), false);
    BinData back;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(b.toXmlString(false), false); }),
              "Invalid BinData value: gzip");
    // The default is written with the flag only, never filled in on reading.
    back.fromXmlString("<BinData BigEndian=\"true\" Length=\"1\"/>", true);
    // Reading a text without Compression leaves it absent even with the flag; the default none
    // only ever appears in the written text.
    EXPECT_FALSE(back.hasCompression());
}

TEST(BinData, ReadsXml) {
    BinData b;
    b.set("old", false);
    // BigEndian "1" reads as true, and the Length " 7x" gives 7 from its leading number. An
    // element without text empties the text held, even with the flag on.
    b.fromXmlString("<BinData BigEndian=\"1\" Length=\" 7x\"/>", true);
    EXPECT_EQ(b.get(), "");  // every read replaces the text
    EXPECT_TRUE(b.getBigEndian());
    EXPECT_EQ(b.getLength()->get(), 7);
    // Entities are decoded, and only the text before the comment is taken, so "d" is dropped.
    b.fromXmlString("<BinData BigEndian=\"0\" Length=\"2\">a&amp;b<!--c-->d</BinData>", false);
    EXPECT_EQ(b.get(), "a&b");
    EXPECT_FALSE(b.getBigEndian());
    // Whitespace-only text reads as empty, and the absent BigEndian and Length are reset.
    b.fromXmlString("<BinData> \n </BinData>", false);
    EXPECT_EQ(b.get(), "");
    EXPECT_FALSE(b.hasBigEndian());
    EXPECT_FALSE(b.hasLength());
    // Without the flag a Length of -1 is stored, CDATA is taken raw, and the flagless writer
    // leaves Compression out.
    b.fromXmlString("<BinData Length=\"-1\"><![CDATA[AB==]]></BinData>", false);
    EXPECT_EQ(b.get(), "AB==");
    EXPECT_EQ(b.getLength()->get(), -1);
    EXPECT_EQ(b.toXmlString(false), kDecl + "<BinData Length=\"-1\">AB==</BinData>\n");

    for (bool validate : {false, true}) {
        // Boolean texts other than true, false, 1 and 0 fail with the plain conversion message,
        // with or without the flag. By then the text has already been read.
        for (const char* bad : {"yes", "TRUE", " true", ""}) {
            BinData r;
            r.setBigEndian(true, false);
            auto read = [&] { r.fromXmlString(std::string("<BinData BigEndian=\"") + bad + "\" Length=\"1\">X</BinData>", validate); };
            EXPECT_EQ(messageOf<MerivantOVKException>(read), std::string(bad) + " is not a correct boolen value");
            EXPECT_FALSE(raisesValidation(read));
            EXPECT_FALSE(r.hasBigEndian());  // reset before the conversion failed
            EXPECT_EQ(r.get(), "X");
        }
    }
    // Required attributes are checked in order, after the text and the compression were read.
    BinData r;
    r.setBigEndian(false, false);
    r.setLength(nonNegative(5), false);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { r.fromXmlString("<BinData Compression=\"zlib\">new</BinData>", true); }),
              "Attribut BigEndian in BinData is required");
    // Worked trace: the text and the compression are replaced, then the missing BigEndian stops
    // the read, so BigEndian stays false and Length stays 5.
    EXPECT_EQ(r.get(), "new");
    EXPECT_EQ(r.getCompression(), "zlib");
    EXPECT_FALSE(r.getBigEndian());
    EXPECT_EQ(r.getLength()->get(), 5);
    // BigEndian is now read as true, and the missing Length is reported next; the Length held, 5,
    // stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString("<BinData BigEndian=\"true\"/>", true); }),
              "Attribut Length in BinData is required");
    EXPECT_TRUE(r.getBigEndian());
    EXPECT_EQ(r.getLength()->get(), 5);
    // With the flag, -1 fails the non-negative check and the Length is reset rather than kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString("<BinData BigEndian=\"true\" Length=\"-1\"/>", true); })
                  .rfind("Invalid NonNegativeLong_Type value -1", 0),
              0u);
    EXPECT_FALSE(r.hasLength());
    // An empty Length raises std::invalid_argument with the flag, and a Length beyond the long
    // long range raises std::out_of_range even without it.
    EXPECT_THROW(r.fromXmlString("<BinData BigEndian=\"true\" Length=\"\"/>", true), std::invalid_argument);
    EXPECT_THROW(r.fromXmlString("<BinData Length=\"99999999999999999999\"/>", false), std::out_of_range);
    r.set("kept", false);
    // A wrong root is refused before the text changes.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<External>x</External>", false); }),
              "Failed to parse XML in BinData: root element should be BinData but is External");
    EXPECT_EQ(r.get(), "kept");
    // Bare text has no document element and fails with the parse error.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("AAAA", false); }),
              "Failed to parse XML in BinData: No document element found");
}

TEST(BinData, ReadsJson) {
    BinData b;
    // Keys are taken by name and unknown ones are skipped. 12.9 is cut to a Length of 12, and the
    // text comes from #text.
    b.fromJsonString(R"({"Length":12.9,"BigEndian":false,"Compression":"bzip2","#text":"QUJD","Other":1})", true);
    EXPECT_EQ(b.get(), "QUJD");
    EXPECT_EQ(b.getCompression(), "bzip2");
    EXPECT_FALSE(b.getBigEndian());
    EXPECT_EQ(b.getLength()->get(), 12);
    // A boolean counts as a number here, so true gives a Length of 1.
    b.fromJsonString(R"({"Length":true})", true);
    EXPECT_EQ(b.getLength()->get(), 1);
    // Nothing is reset and nothing is required.
    for (const char* same : {"{}", "null", "[1]", "\"QUJD\"", "7", R"({"#text":null,"Compression":null,"BigEndian":null,"Length":null})"}) {
        b.fromJsonString(same, true);
        EXPECT_EQ(b.get(), "QUJD") << same;
        EXPECT_EQ(b.getCompression(), "bzip2");
        EXPECT_TRUE(b.hasBigEndian());
        EXPECT_EQ(b.getLength()->get(), 1);
    }
    // A number as text, a boolean as text and a number for #text each raise the JSON type error.
    EXPECT_NE(jsonTypeError([&] { b.fromJsonString(R"({"Length":"12"})", true); }).find("type must be number, but is string"),
              std::string::npos);
    EXPECT_NE(jsonTypeError([&] { b.fromJsonString(R"({"BigEndian":"true"})", true); }).find("type must be boolean, but is string"),
              std::string::npos);
    EXPECT_NE(jsonTypeError([&] { b.fromJsonString(R"({"#text":5})", true); }).find("type must be string, but is number"),
              std::string::npos);
    // Lengths beyond the long long range raise std::out_of_range with the message stoll, even
    // without the flag, and the Length 1 stays.
    for (const char* outside : {"1e30", "-1e30", "9.3e18"}) {
        EXPECT_EQ(messageOf<std::out_of_range>([&] { b.fromJsonString(std::string("{\"Length\":") + outside + "}", false); }), "stoll")
            << outside;
    }
    EXPECT_EQ(b.getLength()->get(), 1);
    // The text is stored before the negative Length fails validation.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.fromJsonString(R"({"#text":"new","Length":-3})", true); })
                  .rfind("Invalid NonNegativeLong_Type value -3", 0),
              0u);
    EXPECT_EQ(b.get(), "new");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.fromJsonString("{", true); }).rfind("Failed to parse JSON in BinData: ", 0), 0u);
}

// --- External data ----------------------------------------------------------------------

TEST(External, ExactXml) {
    External e;
    // A new External has no attributes; with the flag, href is the first required one and SHA1 the
    // next.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<External />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }), "Attribut href in External is required");
    e.setSHA1(hex40("abc"), false);  // no check on writing
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }), "Attribut href in External is required");
    e.resetSHA1();
    e.sethref("data/f&g.bin", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }), "Attribut SHA1 in External is required");
    e.setSHA1(hex40("abc"), false);
    // The attributes are written in the order href, SHA1, Compression, with & escaped in the href.
    // The flag adds Compression="none" when none is set.
    EXPECT_EQ(e.toXmlString(true), kDecl + "<External href=\"data/f&amp;g.bin\" SHA1=\"abc\" Compression=\"none\" />\n");
    EXPECT_EQ(e.toXmlString(false), kDecl + "<External href=\"data/f&amp;g.bin\" SHA1=\"abc\" />\n");
    e.setCompression("zlib", true);
    e.setSHA1(hex40(kSha), false);
    // A set compression is written even without the flag.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<External href=\"data/f&amp;g.bin\" SHA1=\"" + kSha + "\" Compression=\"zlib\" />\n");
    // The validating setter refuses the mixed-case name and keeps zlib.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.setCompression("Zlib", true); }), "Invalid External value: Zlib");
    EXPECT_EQ(e.getCompression(), "zlib");
}

TEST(External, ReadsXml) {
    External e;
    const std::string forty(40, 'z');
    // The child element and the text are ignored, and the attributes may come in any order.
    e.fromXmlString("<External Compression=\"bzip2\" SHA1=\"" + forty + "\" href=\"f\">text<child/></External>", true);
    EXPECT_EQ(e.gethref(), "f");
    EXPECT_EQ(e.getSHA1()->get(), forty);  // any forty characters pass
    EXPECT_EQ(e.getCompression(), "bzip2");
    // Missing required attributes are found before anything changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlString("<External SHA1=\"s\"/>", true); }),
              "Attribut href in External is required");
    EXPECT_EQ(e.getSHA1()->get(), forty);
    // href is replaced before SHA1 turns out to be missing, so the new href stays while SHA1 and
    // the compression keep their values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlString("<External href=\"g\"/>", true); }),
              "Attribut SHA1 in External is required");
    EXPECT_EQ(e.gethref(), "g");
    EXPECT_EQ(e.getSHA1()->get(), forty);
    EXPECT_EQ(e.getCompression(), "bzip2");
    const std::string thirtyNine(39, 'a');
    // The length message counts half the characters, rounded down: 39 characters give 19. A SHA1
    // that fails is reset, and the compression, not yet read, stays bzip2.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { e.fromXmlString("<External href=\"h\" SHA1=\"" + thirtyNine + "\" Compression=\"none\"/>", true); }),
              "Invalid Hex40_Type value: expected 20 bytes long, got 19");
    EXPECT_FALSE(e.hasSHA1());
    EXPECT_EQ(e.getCompression(), "bzip2");
    // Without the flag, the missing href and compression are reset and the short SHA1 is stored.
    e.fromXmlString("<External SHA1=\"" + thirtyNine + "\"/>", false);
    EXPECT_FALSE(e.hashref());
    EXPECT_EQ(e.getSHA1()->get(), thirtyNine);
    EXPECT_FALSE(e.hasCompression());
    // The compression is checked whatever the flag.
    for (bool validate : {false, true}) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                      [&] { e.fromXmlString("<External href=\"h\" SHA1=\"" + kSha + "\" Compression=\"ZLIB\"/>", validate); }),
                  "Invalid External value: ZLIB");
    }
    // A wrong root is refused before any attribute changes, so the href h stays.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlString("<BinData/>", false); }),
              "Failed to parse XML in External: root element should be External but is BinData");
    EXPECT_EQ(e.gethref(), "h");
}

TEST(External, ReadsJson) {
    External e;
    // Keys are read by name, whatever their order in the object.
    e.fromJsonString(R"({"Compression":"none","SHA1":"0123456789012345678901234567890123456789","href":"u"})", true);
    EXPECT_EQ(e.gethref(), "u");
    EXPECT_EQ(e.getSHA1()->get(), "0123456789012345678901234567890123456789");
    EXPECT_EQ(e.getCompression(), "none");
    // Empty objects, nulls and values that are no object leave every attribute in place.
    for (const char* same : {"{}", "null", "[]", "\"u\"", R"({"href":null,"SHA1":null,"Compression":null})"}) e.fromJsonString(same, true);
    EXPECT_EQ(e.gethref(), "u");
    EXPECT_TRUE(e.hasSHA1());
    // The href is stored before the SHA1 abc fails; its 3 characters give 1 in the length message.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString(R"({"href":"v","SHA1":"abc"})", true); }),
              "Invalid Hex40_Type value: expected 20 bytes long, got 1");
    EXPECT_EQ(e.gethref(), "v");
    // The compression is checked even without the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString(R"({"Compression":"ZIP"})", false); }),
              "Invalid External value: ZIP");
    // A number or an object where a string is needed raises the JSON type error.
    EXPECT_NE(jsonTypeError([&] { e.fromJsonString(R"({"href":5})", true); }).find("type must be string, but is number"), std::string::npos);
    EXPECT_NE(jsonTypeError([&] { e.fromJsonString(R"({"SHA1":{}})", true); }).find("type must be string, but is object"), std::string::npos);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromJsonString("[", true); }).rfind("Failed to parse JSON in External: ", 0), 0u);
}

// --- The choice of binary content -------------------------------------------------------

namespace {

// An External with both required attributes, so validated reads and writes of it pass; Compression
// is left absent.
std::shared_ptr<External> external(const std::string& href) {
    auto e = std::make_shared<External>();
    e->sethref(href, false);
    e->setSHA1(hex40(kSha), false);
    return e;
}

// Inline data whose Length is the text's character count, for example 3 for "old" and 0 for an
// empty text, so both required attributes are present.
std::shared_ptr<BinData> binData(const std::string& text) {
    auto b = std::make_shared<BinData>();
    b->set(text, false);
    b->setBigEndian(true, false);
    b->setLength(nonNegative(static_cast<long long>(text.size())), false);
    return b;
}

// What a choice holds: "none", "External:<href>", "BinData:<text>", "(empty)" for an empty pointer.
std::string chosen(const BinaryFile_Choice& c) {
    // An External without href shows as "External:-", and a chosen but empty pointer as
    // "External(empty)" or "BinData(empty)", so the tests can tell these apart from "none".
    if (c.isExternal()) return c.asExternal() ? "External:" + (c.asExternal()->hashref() ? c.asExternal()->gethref() : "-") : "External(empty)";
    if (c.isBinData()) return c.asBinData() ? "BinData:" + c.asBinData()->get() : "BinData(empty)";
    return "none";
}

// An External with both required attributes and no Compression, and inline data that passes
// validation; the choice and BinaryFile tests reuse both.
const std::string kExternal = "<External href=\"new\" SHA1=\"" + kSha + "\"/>";
const std::string kBinData = "<BinData BigEndian=\"true\" Length=\"4\">AAAA</BinData>";

}  // namespace

TEST(BinaryFileChoice, ReadsTheFirstAlternativeThatFits) {
    // Which exception a case expects: none, a validation exception, a plain library exception, or
    // the standard std::invalid_argument.
    enum Raise { kNone, kValidation, kPlain, kInvalidArgument };
    struct Case {
        std::string text;
        bool validate;
        Raise raise;
        std::string message;
        const char* fromNone;  // result when nothing was chosen before ("=" for unchanged)
    };
    // Validation errors and std::invalid_argument leave the earlier choice. A text with two
    // elements is decided by the first. Parse errors are plain library exceptions. A text that
    // fits no alternative changes nothing.
    const Case cases[] = {
        {kExternal, true, kNone, "", "External:new"},
        {"<External href=\"new\"/>", false, kNone, "", "External:new"},
        {"<External href=\"new\"/>", true, kValidation, "Attribut SHA1 in External is required", "="},
        {"<External SHA1=\"" + kSha + "\"/>", true, kValidation, "Attribut href in External is required", "="},
        {kBinData, true, kNone, "", "BinData:AAAA"},
        {"<BinData Length=\"1\">B</BinData>", false, kNone, "", "BinData:B"},
        {"<BinData Compression=\"ZLIB\" BigEndian=\"true\" Length=\"4\">AAAA</BinData>", false, kValidation,
         "Invalid BinData value: ZLIB", "="},
        {"<BinData BigEndian=\"true\" Length=\"abc\">AAAA</BinData>", false, kInvalidArgument, "", "="},
        // A conversion error of the library rules the alternative out: nothing is read.
        {"<BinData BigEndian=\"yes\" Length=\"4\">AAAA</BinData>", true, kNone, "", "="},
        {"<Other/>", true, kNone, "", "="},
        {"<BinData Length=\"1\">C</BinData><External href=\"new\"/>", false, kNone, "", "BinData:C"},
        {"<External href=\"new\"/><BinData Length=\"1\">C</BinData>", false, kNone, "", "External:new"},
        {"", false, kPlain, "Failed to parse XML in BinaryFile_Choice: No document element found", "="},
        {"only text", true, kPlain, "Failed to parse XML in BinaryFile_Choice: No document element found", "="},
        {"<External", false, kPlain, "Failed to parse XML in BinaryFile_Choice: Error parsing start element tag", "="},
    };
    for (const auto& c : cases) {
        // Each case runs from three starting points: nothing chosen, an old External, and old
        // inline data.
        for (const char* before : {"none", "External:old", "BinData:old"}) {
            SCOPED_TRACE(c.text + " / " + before);
            BinaryFile_Choice choice;
            if (before == std::string("External:old")) choice.setExternal(external("old"), false);
            if (before == std::string("BinData:old")) choice.setBinData(binData("old"), false);
            auto read = [&] { choice.fromXmlString(c.text, c.validate); };
            switch (c.raise) {
                case kNone: read(); break;
                case kValidation: EXPECT_EQ(messageOf<MerivantOVKValidationException>(read), c.message); break;
                case kPlain:
                    EXPECT_EQ(messageOf<MerivantOVKException>(read), c.message);
                    EXPECT_FALSE(raisesValidation(read));
                    break;
                case kInvalidArgument: EXPECT_THROW(read(), std::invalid_argument); break;
            }
            // "=" means the choice held before stays. Any other result applies from every starting
            // point, so a successful read replaces whatever was chosen.
            const std::string expected = std::string(c.fromNone) == "=" ? before : c.fromNone;
            EXPECT_EQ(chosen(choice), expected);
        }
    }
    // A validation error of the second alternative passes on as well.
    BinaryFile_Choice choice;
    choice.setExternal(external("old"), false);
    // A negative Length with the flag fails the non-negative check and the External chosen before
    // stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { choice.fromXmlString("<BinData BigEndian=\"true\" Length=\"-1\"/>", true); })
                  .rfind("Invalid NonNegativeLong_Type value -1", 0),
              0u);
    EXPECT_EQ(chosen(choice), "External:old");
    // Missing BigEndian is reported the same way, and the old External is still chosen.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { choice.fromXmlString("<BinData Length=\"1\"/>", true); }),
              "Attribut BigEndian in BinData is required");
    EXPECT_EQ(chosen(choice), "External:old");
}

TEST(BinaryFileChoice, HoldsOneSharedAlternative) {
    BinaryFile_Choice c;
    EXPECT_FALSE(c.isExternal());
    EXPECT_FALSE(c.isBinData());
    EXPECT_EQ(c.asExternal(), nullptr);
    EXPECT_EQ(c.asBinData(), nullptr);
    // With nothing chosen the writer gives an empty string, without even the declaration line.
    EXPECT_EQ(c.toXmlString(true), "");  // nothing chosen: no text at all
    EXPECT_EQ(c.toXmlString(false), "");

    auto e = external("f");
    c.setExternal(e, false);
    EXPECT_EQ(c.asExternal(), e);  // shared, not copied
    EXPECT_EQ(c.asBinData(), nullptr);
    // The choice writes its External as a document of its own, adding Compression="none" under the
    // flag.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<External href=\"f\" SHA1=\"" + kSha + "\" />\n");
    EXPECT_EQ(c.toXmlString(true), kDecl + "<External href=\"f\" SHA1=\"" + kSha + "\" Compression=\"none\" />\n");
    // Resetting href on the shared External shows through the choice, which then fails validation.
    e->resethref();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut href in External is required");

    // Choosing inline data drops the External.
    auto b = binData("");
    c.setBinData(b, false);
    EXPECT_FALSE(c.isExternal());
    EXPECT_EQ(c.asExternal(), nullptr);
    EXPECT_EQ(c.asBinData(), b);
    // The empty text of the inline data is lost by the copy.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<BinData BigEndian=\"true\" Length=\"0\" />\n");
    b->set("QQ==", false);
    // The Length stays 0 after the text is set, since it is never derived from the text.
    EXPECT_EQ(c.toXmlString(true), kDecl + "<BinData Compression=\"none\" BigEndian=\"true\" Length=\"0\">QQ==</BinData>\n");

    // A chosen empty pointer counts as chosen and writes nothing.
    for (int alternative : {0, 1}) {
        BinaryFile_Choice empty;
        if (alternative == 0) empty.setExternal(nullptr, false);
        else empty.setBinData(nullptr, false);
        EXPECT_EQ(chosen(empty), alternative == 0 ? "External(empty)" : "BinData(empty)");
        EXPECT_EQ(empty.toXmlString(true), "");
        EXPECT_EQ(empty.toXmlString(false), "");
        // A text that fits no alternative leaves it chosen.
        empty.fromXmlString("<Other/>", false);
        EXPECT_EQ(chosen(empty), alternative == 0 ? "External(empty)" : "BinData(empty)");
    }

    // JSON is checked only; nothing is read.
    c.fromJsonString(R"({"External":{"href":"j","SHA1":"x"}})", true);
    // A null JSON value is checked too, and the inline data b is still chosen.
    c.fromJsonString("null", true);
    EXPECT_EQ(c.asBinData(), b);
    // Only malformed JSON fails, with a message naming the choice.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromJsonString("{\"External\":", true); })
                  .rfind("Failed to parse JSON in BinaryFile_Choice: ", 0),
              0u);
}

// --- The binary file --------------------------------------------------------------------

TEST(BinaryFile, ExactXml) {
    BinaryFile f;
    // With the flag, FileName is the first required attribute and Size the next.
    EXPECT_EQ(f.toXmlString(false), kDecl + "<BinaryFile />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut FileName in BinaryFile is required");
    f.setMIMEType("text/plain", true);
    f.setFileName("f", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut Size in BinaryFile is required");
    f.setSize(nonNegative(0), false);
    // The attributes are written as FileName, Size, MIMEType, whatever order they were set in.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\" />\n");
    auto choice = std::make_shared<BinaryFile_Choice>();
    f.setbinaryfile_choice(choice, false);
    // A choice that holds nothing adds no child, so the short form stays.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\" />\n");
    choice->setExternal(external("f"), false);
    const std::string withExternal = kDecl +
                                     "<BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\">\n"
                                     "  <External href=\"f\" SHA1=\"" + kSha + "\" Compression=\"none\" />\n"
                                     "</BinaryFile>\n";
    // The chosen External becomes an indented child, with the default compression under the flag.
    EXPECT_EQ(f.toXmlString(true), withExternal);
    // Switching the shared choice to inline data changes what the file writes, without any call on
    // the file.
    choice->setBinData(binData(""), false);
    EXPECT_EQ(f.toXmlString(false), kDecl +
                                        "<BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\">\n"
                                        "  <BinData BigEndian=\"true\" Length=\"0\" />\n"
                                        "</BinaryFile>\n");
    // The choice's checks run with the caller's flag.
    choice->asBinData()->resetLength();
    // The missing Length of the inline data fails the file's validated write.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut Length in BinData is required");
    // Empty pointers write nothing and do not fail.
    choice->setExternal(nullptr, false);
    // A null alternative or a null choice writes the file alone, even with the flag.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\" />\n");
    f.setbinaryfile_choice(nullptr, false);
    EXPECT_EQ(f.toXmlString(true), kDecl + "<BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\" />\n");
    // After a reset, has reports false and get raises instead of returning null.
    f.resetbinaryfile_choice();
    EXPECT_FALSE(f.hasbinaryfile_choice());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.getbinaryfile_choice(); }), "binaryfile_choice has no value");
    // Getting a reset Size raises the same kind of library exception.
    f.resetSize();
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.getSize(); }), "Size has no value");
}

TEST(BinaryFile, HandsItsChildrenToANewChoice) {
    // Opens a file whose two required attributes pass validation; each case adds its own content
    // and the closing tag.
    const std::string start = "<BinaryFile FileName=\"f\" Size=\"4\">";
    struct Case {
        std::string content;
        const char* result;  // what the member holds afterwards; "kept" for the member held before
    };
    // Empty or comment-only content keeps the old choice object. Any element gives a new one,
    // empty when it fits no alternative. Only the first element is tried, so an External after an
    // unknown element is ignored.
    const Case cases[] = {
        {"", "kept"},
        {kExternal, "External:new"},
        {"\n  " + kBinData + "\n", "BinData:AAAA"},
        {"<Unknown/>", "none"},
        {"<AnnotationRef ID=\"Annotation:1\"/>" + kExternal, "none"},  // the first element decides
        {"<!-- only a comment -->", "kept"},
        // A conversion error of the library empties the choice (the inline data is lost).
        {"<BinData BigEndian=\"yes\" Length=\"4\">AAAA</BinData>", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        BinaryFile f;
        auto old = std::make_shared<BinaryFile_Choice>();
        old->setExternal(external("old"), false);
        f.setbinaryfile_choice(old, false);
        // Each file starts with a choice holding an old External, read with the flag on.
        f.fromXmlString(start + c.content + "</BinaryFile>", true);
        ASSERT_TRUE(f.hasbinaryfile_choice());
        if (std::string(c.result) == "kept") {
            EXPECT_EQ(f.getbinaryfile_choice(), old);
        } else {
            EXPECT_NE(f.getbinaryfile_choice(), old);
            EXPECT_EQ(chosen(*f.getbinaryfile_choice()), c.result);
        }
        // The old choice object is never modified; a read only swaps the pointer.
        EXPECT_EQ(chosen(*old), "External:old");
    }
    BinaryFile f;
    auto old = std::make_shared<BinaryFile_Choice>();
    f.setbinaryfile_choice(old, false);
    // Text without an element fails in the choice's parse, and the file keeps the choice held.
    for (const char* content : {"text only", "  text <![CDATA[x]]>"}) {
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString(start + content + "</BinaryFile>", false); }),
                  "Failed to parse XML in BinaryFile_Choice: No document element found");
        EXPECT_EQ(f.getbinaryfile_choice(), old);
    }
    // The External's validation error passes through the file, and the old choice stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString(start + "<External href=\"x\"/></BinaryFile>", true); }),
              "Attribut SHA1 in External is required");
    EXPECT_EQ(f.getbinaryfile_choice(), old);
    // A written file reads back to the same text.
    f.fromXmlString(start + kBinData + "</BinaryFile>", true);
    BinaryFile back;
    back.fromXmlString(f.toXmlString(true), true);
    EXPECT_EQ(back.toXmlString(true), kDecl +
                                          "<BinaryFile FileName=\"f\" Size=\"4\">\n"
                                          "  <BinData Compression=\"none\" BigEndian=\"true\" Length=\"4\">AAAA</BinData>\n"
                                          "</BinaryFile>\n");
}

TEST(BinaryFile, ReadsAttributes) {
    BinaryFile f;
    f.setMIMEType("m", false);
    // An empty FileName is stored as present, " 12x" gives a Size of 12, and the absent MIMEType
    // is reset.
    f.fromXmlString("<BinaryFile FileName=\"\" Size=\" 12x\"/>", true);
    EXPECT_EQ(f.getFileName(), "");
    EXPECT_EQ(f.getSize()->get(), 12);
    EXPECT_FALSE(f.hasMIMEType());
    // FileName is checked first, so the Size 12 stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromXmlString("<BinaryFile Size=\"1\"/>", true); }),
              "Attribut FileName in BinaryFile is required");
    EXPECT_EQ(f.getSize()->get(), 12);
    // FileName is replaced, then the missing Size aborts the read, so MIMEType t is never stored
    // and stays absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromXmlString("<BinaryFile FileName=\"g\" MIMEType=\"t\"/>", true); }),
              "Attribut Size in BinaryFile is required");
    EXPECT_EQ(f.getFileName(), "g");
    EXPECT_EQ(f.getSize()->get(), 12);
    EXPECT_FALSE(f.hasMIMEType());
    // An unreadable Size raises std::invalid_argument after the FileName is replaced, and the Size
    // is reset.
    EXPECT_THROW(f.fromXmlString("<BinaryFile FileName=\"h\" Size=\"big\" MIMEType=\"t\"/>", true), std::invalid_argument);
    EXPECT_EQ(f.getFileName(), "h");
    EXPECT_FALSE(f.hasSize());
    // A wrong root is refused before any change, so the FileName h stays.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<File FileName=\"i\"/>", false); }),
              "Failed to parse XML in BinaryFile: root element should be BinaryFile but is File");
    EXPECT_EQ(f.getFileName(), "h");
}

TEST(BinaryFile, ReadsJson) {
    BinaryFile f;
    auto old = std::make_shared<BinaryFile_Choice>();
    old->setExternal(external("old"), false);
    f.setbinaryfile_choice(old, false);
    // The size 12.9 is cut to 12. The #text and External keys sit at the file's own level and are
    // ignored, so the old choice stays.
    f.fromJsonString(R"({"FileName":"f","Size":12.9,"MIMEType":"m","#text":"x","External":{"href":"h"}})", true);
    EXPECT_EQ(f.getFileName(), "f");
    EXPECT_EQ(f.getSize()->get(), 12);
    EXPECT_EQ(f.getMIMEType(), "m");
    EXPECT_EQ(f.getbinaryfile_choice(), old);
    // Empty objects, nulls and values that are no object leave the choice and the size in place.
    for (const char* same : {"{}", "null", "[]", "\"f\"", R"({"binaryfile_choice":null,"FileName":null,"Size":null})"}) {
        f.fromJsonString(same, true);
    }
    EXPECT_EQ(f.getbinaryfile_choice(), old);
    EXPECT_EQ(f.getSize()->get(), 12);
    // Any value under the choice's key gives a new choice that holds nothing.
    for (const char* value : {R"({"External":{"href":"h"}})", "\"x\"", "[]"}) {
        f.setbinaryfile_choice(old, false);
        f.fromJsonString(std::string("{\"binaryfile_choice\":") + value + "}", true);
        ASSERT_TRUE(f.hasbinaryfile_choice());
        EXPECT_NE(f.getbinaryfile_choice(), old);
        EXPECT_EQ(chosen(*f.getbinaryfile_choice()), "none");
    }
    // A size given as text and a number as FileName raise the JSON type error.
    EXPECT_NE(jsonTypeError([&] { f.fromJsonString(R"({"Size":"12"})", true); }).find("type must be number, but is string"), std::string::npos);
    EXPECT_NE(jsonTypeError([&] { f.fromJsonString(R"({"FileName":1})", true); }).find("type must be string, but is number"), std::string::npos);
    // A size beyond the long long range raises std::out_of_range, and the size 12 stays.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromJsonString(R"({"Size":1e30})", true); }), "stoll");
    EXPECT_EQ(f.getSize()->get(), 12);
    // A negative size fails the non-negative check under the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromJsonString(R"({"Size":-1})", true); })
                  .rfind("Invalid NonNegativeLong_Type value -1", 0),
              0u);
    // Malformed JSON fails with a message naming the binary file.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromJsonString("{,}", true); }).rfind("Failed to parse JSON in BinaryFile: ", 0), 0u);
}

// --- File annotations -------------------------------------------------------------------

namespace {

// A file with all three attributes and the given choice; its validated write depends on that
// choice.
std::shared_ptr<BinaryFile> binaryFile(const std::shared_ptr<BinaryFile_Choice>& choice) {
    auto f = std::make_shared<BinaryFile>();
    f->setFileName("f", false);
    f->setSize(nonNegative(0), false);
    f->setMIMEType("text/plain", false);
    f->setbinaryfile_choice(choice, false);
    return f;
}

}  // namespace

TEST(FileAnnotation, ExactXmlAndTheOrderOfChecks) {
    // An annotation with every inherited member set, holding a file that holds an External; each
    // part passes validation.
    FileAnnotation a;
    a.setID(annotationId("Annotation:1"), false);
    a.setNamespace("ns", false);
    a.setAnnotator(experimenterId("Experimenter:1"), false);
    a.setDescription(description("d"), false);
    auto choice = std::make_shared<BinaryFile_Choice>();
    choice->setExternal(external("f"), false);
    a.setBinaryFile(binaryFile(choice), false);
    const std::string xml = kDecl +
                            "<FileAnnotation ID=\"Annotation:1\" Namespace=\"ns\" Annotator=\"Experimenter:1\">\n"
                            "  <Description>d</Description>\n"
                            "  <BinaryFile FileName=\"f\" Size=\"0\" MIMEType=\"text/plain\">\n"
                            "    <External href=\"f\" SHA1=\"" + kSha + "\" Compression=\"none\" />\n"
                            "  </BinaryFile>\n"
                            "</FileAnnotation>\n";
    EXPECT_EQ(a.toXmlString(true), xml);
    // Written through FileAnnotation_Type, the text is the same, FileAnnotation element name
    // included.
    EXPECT_EQ(static_cast<const FileAnnotation_Type&>(a).toXmlString(true), xml);
    // Written through the intermediate base, the binary file is not part of the element.
    EXPECT_EQ(static_cast<const TypeAnnotation_Type&>(a).toXmlString(true),
              kDecl +
                  "<TypeAnnotation ID=\"Annotation:1\" Namespace=\"ns\" Annotator=\"Experimenter:1\">\n"
                  "  <Description>d</Description>\n"
                  "</TypeAnnotation>\n");
    FileAnnotation back;
    // The full text reads back with the flag and writes again unchanged.
    back.fromXmlString(xml, true);
    EXPECT_EQ(back.toXmlString(true), xml);

    // Each step removes the next thing a validating writer looks at.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { a.getBinaryFile()->getbinaryfile_choice()->asExternal()->resetSHA1(); }, "Attribut SHA1 in External is required"},
        {[&] { a.getBinaryFile()->getbinaryfile_choice()->asExternal()->resethref(); }, "Attribut href in External is required"},
        {[&] { a.getBinaryFile()->resetSize(); }, "Attribut Size in BinaryFile is required"},
        {[&] { a.getBinaryFile()->resetFileName(); }, "Attribut FileName in BinaryFile is required"},
        {[&] { a.resetNamespace(); }, "Attribut Namespace in Annotation is required"},
        {[&] { a.resetID(); }, "Attribut ID in Annotation is required"},
    };
    for (const auto& [step, message] : steps) {
        step();
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.toXmlString(true); }), message);
    }
    a.resetBinaryFile();
    // Without a binary file the flagless writer leaves just the annotator and the description.
    EXPECT_EQ(a.toXmlString(false), doc("FileAnnotation", " Annotator=\"Experimenter:1\"", {"<Description>d</Description>"}));
    // An empty file writes a short BinaryFile child without the flag.
    a.setBinaryFile(std::make_shared<BinaryFile>(), false);
    EXPECT_EQ(a.toXmlString(false),
              doc("FileAnnotation", " Annotator=\"Experimenter:1\"", {"<Description>d</Description>", "<BinaryFile />"}));
}

TEST(FileAnnotation, ReadsTheFirstBinaryFile) {
    // Two BinaryFile children, of which only the first is read.
    const std::string content =
        " ID=\"Annotation:1\" Namespace=\"ns\"><BinaryFile FileName=\"first\" Size=\"1\"/><BinaryFile FileName=\"second\" Size=\"2\"/>";
    FileAnnotation_Type base;
    base.fromXmlString("<SpecsFile" + content + "</SpecsFile>", true);  // the named type accepts any root
    EXPECT_EQ(base.getBinaryFile()->getFileName(), "first");
    EXPECT_EQ(base.getID()->get(), "Annotation:1");
    FileAnnotation a;
    // FileAnnotation refuses the other root before any member changes, so it has neither a file
    // nor an ID.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromXmlString("<SpecsFile" + content + "</SpecsFile>", true); }),
              "Failed to parse XML in FileAnnotation: root element should be FileAnnotation but is SpecsFile");
    EXPECT_FALSE(a.hasBinaryFile());
    EXPECT_FALSE(a.hasID());
    a.fromXmlString("<FileAnnotation" + content + "</FileAnnotation>", true);
    // The first BinaryFile is read.
    auto first = a.getBinaryFile();
    EXPECT_EQ(first->getFileName(), "first");
    a.fromXmlString("<FileAnnotation ID=\"Annotation:2\"/>", false);  // no BinaryFile: kept
    EXPECT_EQ(a.getBinaryFile(), first);
    // A binary file that fails keeps the one held; the inherited part is already read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<FileAnnotation ID=\"Annotation:3\" Namespace=\"n\"><BinaryFile Size=\"1\"/></FileAnnotation>", true); }),
              "Attribut FileName in BinaryFile is required");
    EXPECT_EQ(a.getBinaryFile(), first);
    // The ID is replaced and, since the text has no description, getDescription raises.
    EXPECT_EQ(a.getID()->get(), "Annotation:3");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.getDescription(); }), "Description has no value");
}

TEST(FileAnnotation, ReadsJson) {
    FileAnnotation a;
    // The nested object gives a new file, and an empty object under binaryfile_choice gives a
    // choice.
    a.fromJsonString(R"({"ID":"Annotation:1","BinaryFile":{"FileName":"f","Size":3,"binaryfile_choice":{}}})", true);
    ASSERT_TRUE(a.hasBinaryFile());
    auto first = a.getBinaryFile();
    EXPECT_EQ(first->getFileName(), "f");
    EXPECT_EQ(first->getSize()->get(), 3);
    EXPECT_TRUE(first->hasbinaryfile_choice());
    EXPECT_EQ(a.getID()->get(), "Annotation:1");
    // Null, arrays, a null under BinaryFile and an empty object keep the file held.
    for (const char* same : {"null", "[{\"BinaryFile\":{}}]", R"({"BinaryFile":null})", "{}"}) a.fromJsonString(same, true);
    EXPECT_EQ(a.getBinaryFile(), first);
    // A value that is no object still gives a new, empty binary file.
    a.fromJsonString(R"({"BinaryFile":"name"})", true);
    EXPECT_NE(a.getBinaryFile(), first);
    EXPECT_FALSE(a.getBinaryFile()->hasFileName());
    FileAnnotation_Type base;
    // FileAnnotation_Type reads the nested file from JSON too, and its parse message names
    // FileAnnotation.
    base.fromJsonString(R"({"BinaryFile":{"FileName":"g"}})", true);
    EXPECT_EQ(base.getBinaryFile()->getFileName(), "g");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { base.fromJsonString("{", true); }).rfind("Failed to parse JSON in FileAnnotation: ", 0), 0u);
}

// --- XML annotation ---------------------------------------------------------------------

TEST(XMLAnnotation, KeepsTheWholeValue) {
    const std::string open = "<XMLAnnotation ID=\"Annotation:1\" Namespace=\"ns\">";
    // A case pairs a Value element as read with the lines it is written as.
    struct Case {
        const char* value;  // the Value element as read
        Names written;      // the lines it is written as, inside the annotation
    };
    // Nested elements are re-indented by two spaces per level. Namespace declarations, attribute
    // order and escaped entities are kept. Mixed content and CDATA stay on one line, and an empty
    // Value is written in the short form. A second Value is added to each text and never read.
    const Case cases[] = {
        {"<Value><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"5\"><rect x=\"1\" y=\"2\"/>"
         "<text font-size=\"3\">hi &amp; bye</text></svg></Value>",
         {"<Value>", "  <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"5\">", "    <rect x=\"1\" y=\"2\" />",
          "    <text font-size=\"3\">hi &amp; bye</text>", "  </svg>", "</Value>"}},
        {"<Value xmlns:m=\"urn:m\" z=\"1\" a=\"2\"><m:item m:k=\"v\"/><plain/></Value>",
         {"<Value xmlns:m=\"urn:m\" z=\"1\" a=\"2\">", "  <m:item m:k=\"v\" />", "  <plain />", "</Value>"}},
        {"<Value>before<b>bold</b>after</Value>", {"<Value>before<b>bold</b>after</Value>"}},
        {"<Value>a &lt; b</Value>", {"<Value>a &lt; b</Value>"}},
        {"<Value><![CDATA[<raw/>]]></Value>", {"<Value><![CDATA[<raw/>]]></Value>"}},
        {"<Value kind=\"empty\"/>", {"<Value kind=\"empty\" />"}},
        {"<Value></Value>", {"<Value />"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        XMLAnnotation a;
        a.fromXmlString(open + c.value + "<Value><second/></Value></XMLAnnotation>", true);
        ASSERT_TRUE(a.hasValue());
        std::string expected = kDecl + open + "\n";
        for (const auto& l : c.written) expected += "  " + l + "\n";
        expected += "</XMLAnnotation>\n";
        // The first Value is written inside the annotation with two more spaces of indent.
        EXPECT_EQ(a.toXmlString(true), expected);
        XMLAnnotation back;
        back.fromXmlString(a.toXmlString(true), true);
        // Reading the written text back gives the same layout, with or without the flag.
        EXPECT_EQ(back.toXmlString(false), expected);
        // Kept through the structured annotations as well.
        StructuredAnnotations s;
        // The annotation text, with its declaration cut off, is read inside a
        // structured-annotations element; written there, it gets two more spaces of indent.
        s.fromXmlString("<StructuredAnnotations>" + a.toXmlString(false).substr(kDecl.size()) + "</StructuredAnnotations>", true);
        std::string nested = kDecl + "<StructuredAnnotations>\n  " + open + "\n";
        for (const auto& l : c.written) nested += "    " + l + "\n";
        nested += "  </XMLAnnotation>\n</StructuredAnnotations>\n";
        EXPECT_EQ(s.toXmlString(true), nested);
    }
}

TEST(XMLAnnotation, ValueElementOnItsOwn) {
    XMLAnnotation::InlineValue v;
    // An empty value writes a short Value element.
    EXPECT_EQ(v.toXmlString(false), kDecl + "<Value />\n");
    v.fromXmlString("<Value n=\"1\"><x>t</x></Value>", true);
    const std::string kept = kDecl + "<Value n=\"1\">\n  <x>t</x>\n</Value>\n";
    EXPECT_EQ(v.toXmlString(false), kept);
    // A wrong root or an empty text fails before the content changes, so the content read before
    // is kept.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromXmlString("<XMLAnnotation><Value/></XMLAnnotation>", true); }),
              "Failed to parse XML in XMLAnnotation::Value: root element should be Value but is XMLAnnotation");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromXmlString("", true); }),
              "Failed to parse XML in XMLAnnotation::Value: No document element found");
    EXPECT_EQ(v.toXmlString(false), kept);
    v.fromJsonString("{\"a\":1}", true);  // checked only
    // Only malformed JSON fails.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in XMLAnnotation::Value: ", 0),
              0u);
    // A new value replaces the whole content.
    v.fromXmlString("<Value>text</Value>", false);
    EXPECT_EQ(v.toXmlString(false), kDecl + "<Value>text</Value>\n");

    XMLAnnotation a;
    // Without a value the annotation writes nothing but its own element.
    EXPECT_EQ(a.toXmlString(false), kDecl + "<XMLAnnotation />\n");
    a.setValue(std::make_shared<XMLAnnotation::InlineValue>(), false);
    EXPECT_EQ(a.toXmlString(false), doc("XMLAnnotation", "", {"<Value />"}));
    auto held = a.getValue();
    a.fromXmlString("<XMLAnnotation><Other/></XMLAnnotation>", false);  // no Value: kept
    EXPECT_EQ(a.getValue(), held);
    a.setValue(nullptr, false);
    EXPECT_FALSE(a.hasValue());
    // A null value makes getValue raise instead of returning null.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.getValue(); }), "Value has no value");
}

TEST(XMLAnnotation, ReadsJsonValue) {
    XMLAnnotation a;
    // A text under Value is stored as the value's text, escaped on writing.
    a.fromJsonString(R"({"ID":"Annotation:1","Value":"some <text> & more"})", true);
    ASSERT_TRUE(a.hasValue());
    EXPECT_EQ(a.toXmlString(false),
              doc("XMLAnnotation", " ID=\"Annotation:1\"", {"<Value>some &lt;text&gt; &amp; more</Value>"}));
    auto held = a.getValue();
    // Nulls and values that are no object keep the value object held.
    for (const char* same : {R"({"Value":null})", "null", "[\"Value\"]", "{}"}) a.fromJsonString(same, true);
    EXPECT_EQ(a.getValue(), held);
    // An object, an array, a number or a boolean under Value each give a new value object.
    for (const char* other : {R"({"Value":{"a":1}})", R"({"Value":[1,2]})", R"({"Value":3})", R"({"Value":false})"}) {
        a.fromJsonString(other, true);
        ASSERT_TRUE(a.hasValue());
        EXPECT_NE(a.getValue(), held) << other;
        held = a.getValue();
    }
}

// --- Structured annotations -------------------------------------------------------------

namespace {

// Comment and tag builders with ID and Namespace set, so validated writes of the choice pass.
std::shared_ptr<CommentAnnotation> comment(const std::string& id, const std::string& value) {
    auto c = std::make_shared<CommentAnnotation>();
    c->setID(annotationId(id), false);
    c->setNamespace("ns", false);
    c->setValue(value, false);
    return c;
}

std::shared_ptr<TagAnnotation> tag(const std::string& id, const std::string& value) {
    auto t = std::make_shared<TagAnnotation>();
    t->setID(annotationId(id), false);
    t->setNamespace("ns", false);
    t->setValue(value, false);
    return t;
}

// Lists the kinds the choice holds, always in kReadOrder, so comparisons check which kinds are
// present, not how the items are ordered.
Names containsFlags(const StructuredAnnotations_Choice& c) {
    Names out;
    if (c.containsXMLAnnotation()) out.push_back("XMLAnnotation");
    if (c.containsFileAnnotation()) out.push_back("FileAnnotation");
    if (c.containsListAnnotation()) out.push_back("ListAnnotation");
    if (c.containsLongAnnotation()) out.push_back("LongAnnotation");
    if (c.containsDoubleAnnotation()) out.push_back("DoubleAnnotation");
    if (c.containsCommentAnnotation()) out.push_back("CommentAnnotation");
    if (c.containsBooleanAnnotation()) out.push_back("BooleanAnnotation");
    if (c.containsTimestampAnnotation()) out.push_back("TimestampAnnotation");
    if (c.containsTagAnnotation()) out.push_back("TagAnnotation");
    if (c.containsTermAnnotation()) out.push_back("TermAnnotation");
    if (c.containsMapAnnotation()) out.push_back("MapAnnotation");
    return out;
}

// The fixed order in which the choice reads kinds and writes a freshly read set, whatever the
// order of the input.
const Names kReadOrder{"XMLAnnotation", "FileAnnotation", "ListAnnotation", "LongAnnotation", "DoubleAnnotation", "CommentAnnotation",
                       "BooleanAnnotation", "TimestampAnnotation", "TagAnnotation", "TermAnnotation", "MapAnnotation"};

// Expected writer texts without the declaration, reused as input and as expected output.
const std::string kCommentA =
    "<CommentAnnotation ID=\"Annotation:1\" Namespace=\"ns\">\n  <Value>a</Value>\n</CommentAnnotation>\n";
const std::string kTagT = "<TagAnnotation ID=\"Annotation:2\" Namespace=\"ns\">\n  <Value>t</Value>\n</TagAnnotation>\n";
const std::string kCommentB =
    "<CommentAnnotation ID=\"Annotation:3\" Namespace=\"ns\">\n  <Value>b</Value>\n</CommentAnnotation>\n";

}  // namespace

TEST(StructuredAnnotationsChoice, WritesItemsInTheirOrder) {
    StructuredAnnotations_Choice c;
    // An empty choice writes only the declaration line, unlike the binary choice, which writes
    // nothing.
    EXPECT_EQ(c.toXmlString(true), kDecl);  // the declaration line alone
    EXPECT_TRUE(containsFlags(c).empty());
    c.addTagAnnotation(nullptr);
    c.addXMLAnnotation(nullptr);
    c.addMapAnnotation(nullptr);
    // Null pointers are accepted and skipped, both by the contains queries and by the writer.
    EXPECT_TRUE(containsFlags(c).empty());  // empty pointers hold no annotation
    EXPECT_EQ(c.toXmlString(true), kDecl);
    c.addTagAnnotation(tag("Annotation:2", "t"));
    c.addCommentAnnotation(comment("Annotation:1", "a"));
    c.addCommentAnnotation(nullptr);
    c.addCommentAnnotation(comment("Annotation:3", ""));
    EXPECT_EQ(containsFlags(c), (Names{"CommentAnnotation", "TagAnnotation"}));
    // Items are written in the order they were added, across kinds. Inside the choice an empty
    // value is written in the short form, unlike the standalone text writer.
    EXPECT_EQ(c.toXmlString(false),
              kDecl + kTagT + kCommentA + "<CommentAnnotation ID=\"Annotation:3\" Namespace=\"ns\">\n  <Value />\n</CommentAnnotation>\n");
    // The flag reaches every annotation.
    auto noId = std::make_shared<LongAnnotation>();
    c.addLongAnnotation(noId);
    // The flag reaches every item; without it the LongAnnotation is written without an ID but with
    // its default value.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut ID in Annotation is required");
    EXPECT_NE(c.toXmlString(false).find("<LongAnnotation>\n  <Value>0</Value>\n</LongAnnotation>\n"), std::string::npos);
}

TEST(StructuredAnnotationsChoice, ReadsKindByKind) {
    StructuredAnnotations_Choice c;
    // The stray text and the unknown element are skipped.
    c.fromXmlString(kCommentA + kTagT + "text <Unknown/>" + kCommentB, true);
    EXPECT_EQ(containsFlags(c), (Names{"CommentAnnotation", "TagAnnotation"}));
    // Reading groups the items by kind in the fixed order: both comments, then the tag.
    EXPECT_EQ(c.toXmlString(true), kDecl + kCommentA + kCommentB + kTagT);
    // Reading appends to what is held.
    c.fromXmlString(kCommentA, true);
    EXPECT_EQ(c.toXmlString(true), kDecl + kCommentA + kCommentB + kTagT + kCommentA);

    // One of each kind, given in the order of the kinds' declaration, reads in the fixed order.
    StructuredAnnotations_Choice all;
    all.fromXmlString("<LongAnnotation/><TimestampAnnotation/><DoubleAnnotation/><TagAnnotation/><MapAnnotation/>"
                      "<TermAnnotation/><XMLAnnotation/><FileAnnotation/><BooleanAnnotation/><CommentAnnotation/><ListAnnotation/>",
                      false);
    EXPECT_EQ(containsFlags(all), kReadOrder);
    // The writer emits the freshly read items in the same fixed order.
    EXPECT_EQ(topElements(all.toXmlString(false)), kReadOrder);

    // The first failing annotation ends the reading; the items read before it stay.
    StructuredAnnotations_Choice partial;
    // Comments are read before booleans in the fixed order, so the comment is already held when
    // the boolean fails, and the tag after it is never read.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                  partial.fromXmlString("<BooleanAnnotation><Value>yes</Value></BooleanAnnotation>" + kCommentA +
                                            "<TagAnnotation/>",
                                        false);
              }),
              "yes is not a correct boolen value");
    EXPECT_EQ(containsFlags(partial), (Names{"CommentAnnotation"}));
    // A validation error adds nothing.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { partial.fromXmlString("<TagAnnotation Namespace=\"n\"/>", true); }),
              "Attribut ID in Annotation is required");
    // A parse error adds nothing either, so the choice still holds only the one comment.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { partial.fromXmlString("<CommentAnnotation>", false); }),
              "Failed to parse XML in StructuredAnnotations_Choice: Start-end tags mismatch");
    EXPECT_EQ(partial.toXmlString(true), kDecl + kCommentA);
    partial.fromXmlString("", false);  // nothing to read
    partial.fromJsonString(R"({"CommentAnnotation":[{}]})", true);  // checked only
    EXPECT_EQ(partial.toXmlString(true), kDecl + kCommentA);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { partial.fromJsonString("[", true); })
                  .rfind("Failed to parse JSON in StructuredAnnotations_Choice: ", 0),
              0u);
}

TEST(StructuredAnnotations, HoldsTheChoice) {
    StructuredAnnotations s;
    // Without a choice the element is written in the short form, and getting the choice raises.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StructuredAnnotations />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getstructuredannotations_choice(); }),
              "structuredannotations_choice has no value");
    auto c = std::make_shared<StructuredAnnotations_Choice>();
    s.setstructuredannotations_choice(c, false);
    // An empty choice also gives the short form.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StructuredAnnotations />\n");
    c->addCommentAnnotation(comment("Annotation:1", ""));
    c->addTagAnnotation(tag("Annotation:2", "t"));
    const std::string xml = kDecl +
                            "<StructuredAnnotations>\n"
                            "  <CommentAnnotation ID=\"Annotation:1\" Namespace=\"ns\">\n"
                            "    <Value />\n"
                            "  </CommentAnnotation>\n"
                            "  <TagAnnotation ID=\"Annotation:2\" Namespace=\"ns\">\n"
                            "    <Value>t</Value>\n"
                            "  </TagAnnotation>\n"
                            "</StructuredAnnotations>\n";
    // The choice's items are indented two spaces more inside the element.
    EXPECT_EQ(s.toXmlString(true), xml);
    StructuredAnnotations back;
    back.fromXmlString(xml, true);
    // The text reads back and writes again unchanged.
    EXPECT_EQ(back.toXmlString(true), xml);
    // A null choice writes the short form again.
    s.setstructuredannotations_choice(nullptr, false);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StructuredAnnotations />\n");
}

TEST(StructuredAnnotations, ReadsItsChildren) {
    StructuredAnnotations s;
    auto old = std::make_shared<StructuredAnnotations_Choice>();
    old->addCommentAnnotation(comment("Annotation:1", "a"));
    s.setstructuredannotations_choice(old, false);
    // An empty element keeps the choice held.
    s.fromXmlString("<StructuredAnnotations/>", true);
    EXPECT_EQ(s.getstructuredannotations_choice(), old);
    // A failing annotation keeps the choice held.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<StructuredAnnotations><TagAnnotation/></StructuredAnnotations>", true); }),
              "Attribut ID in Annotation is required");
    EXPECT_EQ(s.getstructuredannotations_choice(), old);
    // A wrong root is refused and the choice held stays.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Annotations/>", true); }),
              "Failed to parse XML in StructuredAnnotations: root element should be StructuredAnnotations but is Annotations");
    EXPECT_EQ(s.getstructuredannotations_choice(), old);
    // Only unknown children: a new choice without items.
    s.fromXmlString("<StructuredAnnotations><AnnotationRef ID=\"Annotation:1\"/></StructuredAnnotations>", true);
    ASSERT_TRUE(s.hasstructuredannotations_choice());
    EXPECT_NE(s.getstructuredannotations_choice(), old);
    EXPECT_TRUE(containsFlags(*s.getstructuredannotations_choice()).empty());
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StructuredAnnotations />\n");
    // Read inside the element, the items are also grouped by kind.
    s.fromXmlString("<StructuredAnnotations>" + kCommentA + kTagT + kCommentB + "</StructuredAnnotations>", true);
    EXPECT_EQ(topElements(s.getstructuredannotations_choice()->toXmlString(true)),
              (Names{"CommentAnnotation", "CommentAnnotation", "TagAnnotation"}));

    // JSON never reads an annotation; a value under the key gives an empty choice.
    s.setstructuredannotations_choice(old, false);
    // Empty objects, nulls, arrays and a CommentAnnotation key at this level all keep the choice.
    for (const char* same : {"{}", R"({"structuredannotations_choice":null})", "null", "[{}]", R"({"CommentAnnotation":{}})"}) {
        s.fromJsonString(same, true);
        EXPECT_EQ(s.getstructuredannotations_choice(), old) << same;
    }
    // A value under the choice's key gives a new choice, but its annotations are not read.
    s.fromJsonString(R"({"structuredannotations_choice":{"CommentAnnotation":[{"ID":"Annotation:1"}]}})", true);
    ASSERT_TRUE(s.hasstructuredannotations_choice());
    EXPECT_NE(s.getstructuredannotations_choice(), old);
    EXPECT_TRUE(containsFlags(*s.getstructuredannotations_choice()).empty());
    // Malformed JSON fails with a message naming the element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in StructuredAnnotations: ", 0),
              0u);
}

TEST(StructuredAnnotations, Files) {
    // Each file lives in a temporary directory.
    ovktest::TempDir dir;
    StructuredAnnotations s;
    auto c = std::make_shared<StructuredAnnotations_Choice>();
    c->addCommentAnnotation(comment("Annotation:1", "a"));
    s.setstructuredannotations_choice(c, false);
    // The file holds exactly the text that toXmlString gives.
    s.toXmlFile(dir.file("s.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("s.xml")), s.toXmlString(true));
    StructuredAnnotations back;
    back.fromXmlFile(dir.file("s.xml"), true);
    EXPECT_EQ(back.toXmlString(true), s.toXmlString(true));
    ovktest::writeText(dir.file("c.json"), R"({"ID":"Annotation:4","Namespace":"n","Value":"from file"})");
    CommentAnnotation fromFile;
    // The JSON file reader sets the value like the string reader does.
    fromFile.fromJsonFile(dir.file("c.json"), true);
    EXPECT_EQ(fromFile.getValue(), "from file");
    // A missing file raises a library exception naming the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromXmlFile(dir.file("none.xml"), true); }),
              "Failed to open " + dir.file("none.xml"));
}

// --- Type queries -----------------------------------------------------------------------

TEST(AnnotationTypes, NamesChildrenAndSubElements) {
    // A row holds one object with its expected type name, XML name, type constant, child types and
    // sub-element types, all by type name.
    struct Row {
        std::shared_ptr<OVKBaseClass> object;
        const char* typeName;
        const char* xmlName;
        EOVKType type;
        Names children;
        Names subElements;
    };
    const Names description{"InlineDescription"};
    // Children list the direct derived types, such as the five under Annotation_Type. Sub-elements
    // list the member element types, such as the description and the map. FileAnnotation lists
    // none, while FileAnnotation_Type lists two.
    const Row rows[] = {
        {std::make_shared<Annotation_Type>(), "Annotation_Type", "Annotation", EOVKType::ANNOTATION_TYPE,
         {"TypeAnnotation_Type", "MapAnnotation", "BasicAnnotation_Type", "ListAnnotation", "TextAnnotation_Type"}, description},
        {std::make_shared<Description>(), "InlineDescription", "Description", EOVKType::ANNOTATION_TYPE_INLINE_DESCRIPTION, {}, {}},
        {std::make_shared<ListAnnotation>(), "ListAnnotation", "ListAnnotation", EOVKType::LIST_ANNOTATION, {}, description},
        {std::make_shared<MapAnnotation>(), "MapAnnotation", "MapAnnotation", EOVKType::MAP_ANNOTATION, {},
         {"InlineDescription", "Map_Type"}},
        {std::make_shared<BinData>(), "BinData", "BinData", EOVKType::BIN_DATA, {}, {}},
        {std::make_shared<External>(), "External", "External", EOVKType::EXTERNAL, {}, {}},
        {std::make_shared<BinaryFile_Choice>(), "BinaryFile_Choice", "BinaryFile_Choice", EOVKType::BINARY_FILE_CHOICE, {}, {}},
        {std::make_shared<BinaryFile>(), "BinaryFile", "BinaryFile", EOVKType::BINARY_FILE, {}, {"BinaryFile_Choice"}},
        {std::make_shared<TypeAnnotation_Type>(), "TypeAnnotation_Type", "TypeAnnotation", EOVKType::TYPE_ANNOTATION_TYPE,
         {"FileAnnotation_Type"}, description},
        {std::make_shared<FileAnnotation_Type>(), "FileAnnotation_Type", "FileAnnotation", EOVKType::FILE_ANNOTATION_TYPE, {},
         {"InlineDescription", "BinaryFile"}},
        {std::make_shared<FileAnnotation>(), "FileAnnotation", "FileAnnotation", EOVKType::FILE_ANNOTATION, {}, {}},
        {std::make_shared<TextAnnotation_Type>(), "TextAnnotation_Type", "TextAnnotation", EOVKType::TEXT_ANNOTATION_TYPE,
         {"TagAnnotation", "CommentAnnotation", "XMLAnnotation"}, description},
        {std::make_shared<CommentAnnotation>(), "CommentAnnotation", "CommentAnnotation", EOVKType::COMMENT_ANNOTATION, {}, description},
        {std::make_shared<TagAnnotation>(), "TagAnnotation", "TagAnnotation", EOVKType::TAG_ANNOTATION, {}, description},
        {std::make_shared<XMLAnnotation>(), "XMLAnnotation", "XMLAnnotation", EOVKType::XML_ANNOTATION, {},
         {"InlineDescription", "XMLAnnotation::InlineValue"}},
        {std::make_shared<XMLAnnotation::InlineValue>(), "XMLAnnotation::InlineValue", "Value", EOVKType::XML_ANNOTATION_INLINE_VALUE,
         {}, {}},
        {std::make_shared<BasicAnnotation_Type>(), "BasicAnnotation_Type", "BasicAnnotation", EOVKType::BASIC_ANNOTATION_TYPE,
         {"TermAnnotation", "NumericAnnotation_Type", "TimestampAnnotation", "BooleanAnnotation"}, description},
        {std::make_shared<NumericAnnotation_Type>(), "NumericAnnotation_Type", "NumericAnnotation", EOVKType::NUMERIC_ANNOTATION_TYPE,
         {"DoubleAnnotation", "LongAnnotation"}, description},
        {std::make_shared<DoubleAnnotation>(), "DoubleAnnotation", "DoubleAnnotation", EOVKType::DOUBLE_ANNOTATION, {}, description},
        {std::make_shared<LongAnnotation>(), "LongAnnotation", "LongAnnotation", EOVKType::LONG_ANNOTATION, {}, description},
        {std::make_shared<BooleanAnnotation>(), "BooleanAnnotation", "BooleanAnnotation", EOVKType::BOOLEAN_ANNOTATION, {}, description},
        {std::make_shared<TermAnnotation>(), "TermAnnotation", "TermAnnotation", EOVKType::TERM_ANNOTATION, {}, description},
        {std::make_shared<TimestampAnnotation>(), "TimestampAnnotation", "TimestampAnnotation", EOVKType::TIMESTAMP_ANNOTATION, {},
         description},
        {std::make_shared<StructuredAnnotations_Choice>(), "StructuredAnnotations_Choice", "StructuredAnnotations_Choice",
         EOVKType::STRUCTURED_ANNOTATIONS_CHOICE, {}, {}},
        {std::make_shared<StructuredAnnotations>(), "StructuredAnnotations", "StructuredAnnotations", EOVKType::STRUCTURED_ANNOTATIONS,
         {}, {"StructuredAnnotations_Choice"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typeName);
        EXPECT_EQ(r.object->getTypeName(), r.typeName);
        EXPECT_EQ(r.object->getXMLName(), r.xmlName);
        EXPECT_EQ(r.object->getOVKType(), r.type);
        EXPECT_EQ(typeNames(r.object->getChildren()), r.children);
        EXPECT_EQ(typeNames(r.object->getSubElements()), r.subElements);
        // The factory makes a new object of the row's type from its type constant.
        auto made = OVKUtils::createElementFromType(r.type);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getTypeName(), r.typeName);
        // New objects on every call.
        auto first = r.object->getChildren();
        auto second = r.object->getChildren();
        // Objects are compared pair by pair, so each call to getChildren must return new objects.
        for (size_t i = 0; i < first.size() && i < second.size(); ++i) EXPECT_NE(first[i], second[i]);
    }
}

TEST(AnnotationTypes, DownCasts) {
    const std::vector<std::shared_ptr<OVKBaseClass>> belowBasic = {
        std::make_shared<TermAnnotation>(), std::make_shared<NumericAnnotation_Type>(), std::make_shared<TimestampAnnotation>(),
        std::make_shared<BooleanAnnotation>(), std::make_shared<DoubleAnnotation>(), std::make_shared<LongAnnotation>()};
    // Casting from the common base succeeds for the object's own type and every base above it, and
    // fails for the text branch.
    for (const auto& o : belowBasic) {
        EXPECT_EQ(BasicAnnotation_Type::fromBase(o).get(), o.get()) << o->getTypeName();
        EXPECT_EQ(Annotation_Type::fromBase(o).get(), o.get());
        EXPECT_EQ(TextAnnotation_Type::fromBase(o), nullptr);
    }
    auto d = std::make_shared<DoubleAnnotation>();
    auto l = std::make_shared<LongAnnotation>();
    EXPECT_EQ(NumericAnnotation_Type::fromBase(d).get(), d.get());
    EXPECT_EQ(NumericAnnotation_Type::fromBase(l).get(), l.get());
    // A cast to a sibling or to a derived type fails, and so does a cast across branches.
    EXPECT_EQ(DoubleAnnotation::fromBase(l), nullptr);
    EXPECT_EQ(DoubleAnnotation::fromBase(std::make_shared<NumericAnnotation_Type>()), nullptr);
    EXPECT_EQ(NumericAnnotation_Type::fromBase(std::make_shared<TermAnnotation>()), nullptr);
    auto f = std::make_shared<FileAnnotation>();
    // A FileAnnotation casts to both of its base types.
    EXPECT_EQ(TypeAnnotation_Type::fromBase(f).get(), f.get());
    EXPECT_EQ(FileAnnotation_Type::fromBase(f).get(), f.get());
    EXPECT_EQ(FileAnnotation::fromBase(std::make_shared<FileAnnotation_Type>()), nullptr);
    auto b = std::make_shared<BinData>();
    // BinData casts to base64Binary_Type, but not the other way round.
    EXPECT_EQ(base64Binary_Type::fromBase(b).get(), b.get());
    EXPECT_EQ(BinData::fromBase(std::make_shared<base64Binary_Type>()), nullptr);
    // Unrelated types and a null pointer give null.
    EXPECT_EQ(Annotation_Type::fromBase(std::make_shared<External>()), nullptr);
    EXPECT_EQ(Annotation_Type::fromBase(nullptr), nullptr);
    EXPECT_EQ(XMLAnnotation::InlineValue::fromBase(std::make_shared<XMLAnnotation>()), nullptr);
    EXPECT_EQ(BinaryFile_Choice::fromBase(std::make_shared<StructuredAnnotations_Choice>()), nullptr);
}

// The document root: OME with its identity and rights statement, the choice between the
// ordinary content and the binary-only form, both forms, and the two texts of the rights
// statement. Exact XML written, what each reader changes and keeps, the outcomes of the
// choice's reading, JSON, and the type data.
#include "TestSupport.h"

#include <merivant/ovk/BooleanAnnotation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/CommentAnnotation.h>
#include <merivant/ovk/Dataset.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/ExperimentPurpose_Type.h>
#include <merivant/ovk/DatasetID_Type.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/Experiment.h>
#include <merivant/ovk/ExperimentID_Type.h>
#include <merivant/ovk/Experimenter.h>
#include <merivant/ovk/ExperimenterGroup.h>
#include <merivant/ovk/ExperimenterGroupID_Type.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/Folder.h>
#include <merivant/ovk/FolderID_Type.h>
#include <merivant/ovk/Image.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/Instrument.h>
#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/OME.h>
#include <merivant/ovk/OME_Choice.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Plate.h>
#include <merivant/ovk/PlateID_Type.h>
#include <merivant/ovk/Project.h>
#include <merivant/ovk/ProjectID_Type.h>
#include <merivant/ovk/ROI.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/Rights.h>
#include <merivant/ovk/Screen.h>
#include <merivant/ovk/ScreenID_Type.h>
#include <merivant/ovk/StructuredAnnotations.h>
#include <merivant/ovk/StructuredAnnotations_Choice.h>
#include <merivant/ovk/UniversallyUniqueIdentifier_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::uncheckedValue;
using ovktest::value;
using Content = OME_Choice::InlineOME_Choice_1;
using BinaryOnly = OME_Choice::InlineBinaryOnly;
using Names = std::vector<std::string>;
using TypeError = nlohmann::json::type_error;

namespace {

// Two well-formed identifiers. The first is used to build or read forms and documents. The second
// marks a form set up before a read, so a later identifier check tells which object the choice
// ended up holding.
const std::string kUuid = "urn:uuid:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
const std::string kUuid2 = "urn:uuid:ffffffff-0000-1111-2222-333333333333";

// An element of class T with the identifier `id`.
template <class T, class Id>
std::shared_ptr<T> withId(const std::string& id) {
    // The object is made with make_shared so it can go straight into the shared-pointer lists. Its
    // only value is the ID, which is why the expected texts show each such element as a
    // self-closing tag with one attribute.
    auto o = std::make_shared<T>();
    o->setID(value<Id>(id), true);
    return o;
}

std::shared_ptr<Project> project(const std::string& id) { return withId<Project, ProjectID_Type>(id); }
// Every instrument gets the same Name "Scope", and each expected Instrument line below carries
// that attribute right after the ID.
std::shared_ptr<Instrument> instrument(const std::string& id) {
    auto i = withId<Instrument, InstrumentID_Type>(id);
    i->setName(value<Denomination_Type>("Scope"), true);
    return i;
}

// Both attributes are set, the file name and the identifier. The binary-only writer with the flag
// set fails on whichever of the two is absent, so forms made here write in either mode.
std::shared_ptr<BinaryOnly> binaryOnly(const std::string& file, const std::string& uuid) {
    auto b = std::make_shared<BinaryOnly>();
    b->setMetadataFile(file, true);
    b->setUUID(value<UniversallyUniqueIdentifier_Type>(uuid), true);
    return b;
}

template <class T>
Names idsOf(const std::vector<std::shared_ptr<T>>& list) {
    // An element without an ID shows as "-", so a list holding one still compares as a plain
    // vector of names.
    Names out;
    for (const auto& o : list) out.push_back(o->hasID() ? o->getID()->get() : "-");
    return out;
}

// How many items each list of a content holds, in member order (the images left out).
std::vector<size_t> sizes(const Content& c) {
    // Eleven counts in the order project, dataset, folder, experiment, plate, screen,
    // experimenter, experimenter group, instrument, image, ROI. For example
    // {1,0,0,0,0,0,0,0,2,0,0} reads as one project and two instruments, with every other list
    // empty.
    return {c.getProject_List().size(),    c.getDataset_List().size(),     c.getFolder_List().size(),
            c.getExperiment_List().size(), c.getPlate_List().size(),       c.getScreen_List().size(),
            c.getExperimenter_List().size(), c.getExperimenterGroup_List().size(), c.getInstrument_List().size(),
            c.getImage_List().size(),      c.getROI_List().size()};
}

// Which alternative a choice holds: "none", "content" or "binary".
std::string held(const OME_Choice& c) {
    // Returns one of three words so table rows can name the expected alternative as text. A choice
    // that answers false to both predicates, as a freshly built one does, gives "none".
    if (c.isOME_Choice_1()) return "content";
    if (c.isBinaryOnly()) return "binary";
    return "none";
}

// Rebuilds the exact message thrown when an identifier text fails its type's pattern. The pattern
// is fetched from the type, so the expectation follows whatever pattern the type carries.
std::string uuidFailure(const std::string& text) {
    return "Invalid UniversallyUniqueIdentifier_Type value " + text + " with pattern " +
           UniversallyUniqueIdentifier_Type::getPattern();
}

// A project of a client class that reports another type name: lists leave it out.
struct OtherProject : Project {
    // Only the type name is overridden. The writer test shows such an item still counts in the
    // list's size but is not written.
    std::string getTypeName() const override { return "OtherProject"; }
};

// What both texts of the rights statement do, told with their names.
template <class T>
void checkRightsText(const std::string& xml, const std::string& typeName, EOVKType type) {
    // T is one of the two inline text types of the rights statement, and xml is the element name
    // it writes. The helper checks the type data, the exact written text, what each XML and JSON
    // read stores, and the failure messages, reusing the same two objects from step to step.
    SCOPED_TRACE(typeName);
    const std::string open = "<" + xml + ">", close = "</" + xml + ">";
    T t;
    EXPECT_EQ(t.getTypeName(), typeName);
    EXPECT_EQ(t.getXMLName(), xml);
    EXPECT_EQ(t.getOVKType(), type);
    EXPECT_TRUE(t.getChildren().empty());
    EXPECT_TRUE(t.getSubElements().empty());
    EXPECT_TRUE(T::getAllowedValues().empty());
    EXPECT_EQ(T::getPattern(), "");
    // A fresh text is empty rather than absent, so get returns "" without throwing.
    EXPECT_EQ(t.get(), "");
    // Its own document has a text child even when the text is empty.
    EXPECT_EQ(t.toXmlString(true), kDecl + open + close + "\n");
    // Assigning a plain string sets the text. The cast and stream output give it back raw, while
    // the XML writer escapes the ampersand and both angle brackets.
    t = "A & <B>";
    EXPECT_EQ(static_cast<std::string>(t), "A & <B>");
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), "A & <B>");
    const std::string text = t.toXmlString(false);
    EXPECT_EQ(text, kDecl + open + "A &amp; &lt;B&gt;" + close + "\n");
    // The written text is read into a second object, so the escaping and its reversal are checked
    // as a pair.
    T back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.get(), "A & <B>");

    struct Row {
        std::string xml, text;
    };
    // The rows run in order on one object. Setting "before" first means a row expecting "" passes
    // only if that read wrote the empty text.
    const std::vector<Row> reads = {
        {open + "  \n " + close, ""},                            // white space only: the empty text
        {open + " one<b>x</b>two" + close, " one"},               // the first text run, blanks kept
        {"<Other/>" + open + "second" + close, "second"},         // the first top-level one of that name
        {open + "<![CDATA[c<d]]>" + close, "c<d"},
        {"<" + xml + "/>", ""},
    };
    for (const Row& r : reads) {
        back.set("before", true);
        back.fromXmlString(r.xml, true);
        EXPECT_EQ(back.get(), r.text) << r.xml;
    }
    // Before this read the text is the empty one stored by the self-closing row. Here the element
    // of its name sits only inside Rights, so no top-level element matches.
    back.fromXmlString("<Rights>" + open + "nested" + close + "</Rights>", true);
    EXPECT_EQ(back.get(), "");  // no top-level element of its name: unchanged
    // The parse failure names the owning class and the element name, "Rights::" followed by xml,
    // not the inline type name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("", true); }),
              "Failed to parse XML in Rights::" + xml + ": No document element found");
    // An open tag with no close does not parse. Only the prefix is compared, via rfind at position
    // zero, because the rest of the message comes from the XML parser.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString(open, true); })
                  .rfind("Failed to parse XML in Rights::" + xml + ": ", 0),
              0u);

    // JSON: a text is the text, null changes nothing, any other value is its compact JSON text.
    struct JsonRow {
        std::string json, text;
    };
    // The rows share one object and run in order, so the null row expects the quoted text with its
    // newline stored by the row before it. Arrays and objects come back in compact form, spaces
    // dropped and the accented character kept as is.
    const std::vector<JsonRow> json = {
        {R"("q\"uote\nline")", "q\"uote\nline"},
        {"null", "q\"uote\nline"},
        {"12", "12"},
        {"true", "true"},
        {R"([ "x", 1 ])", R"(["x",1])"},
        {R"({ "a" : "é" })", R"({"a":"é"})"},
    };
    for (const JsonRow& r : json) {
        back.fromJsonString(r.json, true);
        EXPECT_EQ(back.get(), r.text) << r.json;
    }
    // A JSON parse failure carries its own prefix, "Rights::Inline" followed by the element name,
    // which differs from the XML prefix above.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in Rights::Inline" + xml + ": ", 0),
              0u);
    // The failed parse stored nothing; the text is still the one from the last JSON row.
    EXPECT_EQ(back.get(), R"({"a":"é"})");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Type data

TEST(DocumentRoot, TypeDataAndFactory) {
    // Each row pairs a live object with the enumerator name and number its type maps to, its type
    // and XML names, and the type names of its sub-elements.
    struct Row {
        std::shared_ptr<OVKBaseClass> object;
        std::string enumerator;
        int value;
        std::string typeName, xmlName;
        Names subElements;
    };
    const std::vector<Row> rows = {
        {std::make_shared<OME>(), "OME", 0x99A33F, "OME", "OME", {"OME_Choice", "Rights"}},
        {std::make_shared<OME_Choice>(), "OME_CHOICE", 0x60689F, "OME_Choice", "OME_Choice", {}},
        {std::make_shared<BinaryOnly>(), "OME_CHOICE_INLINE_BINARY_ONLY", 0x323F41, "OME_Choice::InlineBinaryOnly",
         "BinaryOnly", {}},
        {std::make_shared<Rights>(), "RIGHTS", 0x579B2C, "Rights", "Rights", {"InlineRightsHeld", "InlineRightsHolder"}},
        {std::make_shared<Rights::InlineRightsHolder>(), "RIGHTS_INLINE_RIGHTS_HOLDER", 0xD95932, "InlineRightsHolder",
         "RightsHolder", {}},
        {std::make_shared<Rights::InlineRightsHeld>(), "RIGHTS_INLINE_RIGHTS_HELD", 0xB575F4, "InlineRightsHeld",
         "RightsHeld", {}},
        {std::make_shared<Content>(), "OME_CHOICE_INLINE_OME_CHOICE_1", 0x1C218A, "OME_Choice::InlineOME_Choice_1",
         "OME_Choice_1", {}},
    };
    // For each of the seven rows the factory builds a fresh object from the row's enumerator. That
    // object must report the same enumerator and type name, so the mapping from type to object
    // holds both ways.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.enumerator);
        EXPECT_EQ(OVKUtils::OVKTypeToString(r.object->getOVKType()), r.enumerator);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(r.object->getOVKType()), r.value);
        EXPECT_EQ(r.object->getTypeName(), r.typeName);
        EXPECT_EQ(r.object->getXMLName(), r.xmlName);
        EXPECT_TRUE(r.object->getChildren().empty());
        // The content's sub-element list is left to ContentSubElements, which spells out its
        // order.
        if (r.enumerator != "OME_CHOICE_INLINE_OME_CHOICE_1") EXPECT_EQ(typeNames(r.object->getSubElements()), r.subElements);
        auto made = OVKUtils::createElementFromType(r.object->getOVKType());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getOVKType(), r.object->getOVKType());
        EXPECT_EQ(made->getTypeName(), r.typeName);
    }
    // fromBase yields an object only when the base pointer holds that type. A pointer to another
    // type, or a null pointer, gives null.
    EXPECT_NE(OME::fromBase(std::make_shared<OME>()), nullptr);
    EXPECT_EQ(OME::fromBase(std::make_shared<Rights>()), nullptr);
    EXPECT_EQ(OME::fromBase(nullptr), nullptr);
    // An object the factory made from the enumerator converts back through fromBase. A binary-only
    // form does not convert to the content, and a held text does not convert to a holder text.
    EXPECT_NE(BinaryOnly::fromBase(OVKUtils::createElementFromType(EOVKType::OME_CHOICE_INLINE_BINARY_ONLY)), nullptr);
    EXPECT_EQ(Content::fromBase(std::make_shared<BinaryOnly>()), nullptr);
    EXPECT_EQ(Rights::InlineRightsHolder::fromBase(std::make_shared<Rights::InlineRightsHeld>()), nullptr);
    EXPECT_TRUE(OME::getCreatorAllowedValues().empty());
    EXPECT_TRUE(BinaryOnly::getMetadataFileAllowedValues().empty());
}

// The content's sub-elements are not in member order; images come between the structured
// annotations and the projects.
TEST(DocumentRoot, ContentSubElements) {
    // Twelve names: one per list, plus the single structured annotations member.
    EXPECT_EQ(typeNames(Content().getSubElements()),
              (Names{"Folder", "StructuredAnnotations", "Image", "Project", "Experiment", "ExperimenterGroup",
                     "Experimenter", "Instrument", "ROI", "Dataset", "Screen", "Plate"}));
}

// ---------------------------------------------------------------------------------------------
// The rights statement

TEST(Rights, TheTwoTexts) {
    // The same helper runs for both texts; only the element name, type name and enumerator differ.
    checkRightsText<Rights::InlineRightsHolder>("RightsHolder", "InlineRightsHolder", EOVKType::RIGHTS_INLINE_RIGHTS_HOLDER);
    checkRightsText<Rights::InlineRightsHeld>("RightsHeld", "InlineRightsHeld", EOVKType::RIGHTS_INLINE_RIGHTS_HELD);
}

TEST(Rights, ExactXml) {
    Rights r;
    // An empty statement writes the short form with either flag, since neither of its texts is
    // required.
    for (bool validate : {false, true}) EXPECT_EQ(r.toXmlString(validate), kDecl + "<Rights />\n");
    // Reading an unset text throws instead of returning an empty pointer.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.getRightsHolder(); }), "RightsHolder has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.getRightsHeld(); }), "RightsHeld has no value");

    // Set held first: the holder is written first all the same.
    r.setRightsHeld(value<Rights::InlineRightsHeld>("All rights reserved"), false);
    // The holder is set after the held text; the writer orders by member, not by the order of
    // setting.
    r.setRightsHolder(value<Rights::InlineRightsHolder>("Lab & Co"), false);
    for (bool validate : {false, true})
        EXPECT_EQ(r.toXmlString(validate), kDecl +
                                               "<Rights>\n"
                                               "  <RightsHolder>Lab &amp; Co</RightsHolder>\n"
                                               "  <RightsHeld>All rights reserved</RightsHeld>\n"
                                               "</Rights>\n");
    // Resetting drops the held text, so the next document holds the holder alone.
    r.resetRightsHeld();
    EXPECT_FALSE(r.hasRightsHeld());
    // An empty text in the document of its holder takes the short form, and reads back present.
    r.setRightsHolder(std::make_shared<Rights::InlineRightsHolder>(), true);
    const std::string text = r.toXmlString(true);
    EXPECT_EQ(text, kDecl + "<Rights>\n  <RightsHolder />\n</Rights>\n");
    Rights back;
    back.fromXmlString(text, true);
    // ASSERT ends the test here if the holder is absent, so the next line never dereferences an
    // empty pointer.
    ASSERT_TRUE(back.hasRightsHolder());
    EXPECT_EQ(back.getRightsHolder()->get(), "");
    EXPECT_FALSE(back.hasRightsHeld());
}

TEST(Rights, XmlReading) {
    Rights r;
    // In this text the held text comes before the holder. The reader finds each by name, so both
    // are stored.
    r.fromXmlString("<Rights><RightsHeld>old held</RightsHeld><RightsHolder>old</RightsHolder></Rights>", true);
    EXPECT_EQ(r.getRightsHolder()->get(), "old");
    EXPECT_EQ(r.getRightsHeld()->get(), "old held");
    // The pointer, not the text, is kept so a later check can show the same object survives a read
    // that lacks the held text.
    const auto heldBefore = r.getRightsHeld();

    // Only the first holder is read; an absent held text keeps the one held before.
    r.fromXmlString("<Rights Extra=\"x\"><Other/><RightsHolder>first</RightsHolder>"
                    "<RightsHolder>second</RightsHolder></Rights>",
                    true);
    // "first" wins over "second", and the unknown attribute and the Other child are passed over
    // without error.
    EXPECT_EQ(r.getRightsHolder()->get(), "first");
    EXPECT_EQ(r.getRightsHeld(), heldBefore);
    // Each read stores a new object.
    const auto holderBefore = r.getRightsHolder();
    r.fromXmlString("<Rights><RightsHolder>first</RightsHolder></Rights>", true);
    EXPECT_NE(r.getRightsHolder(), holderBefore);

    // The root must be Rights itself; a Rights nested inside another root is rejected.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<OME><Rights/></OME>", true); }),
              "Failed to parse XML in Rights: root element should be Rights but is OME");
    // The flag does not change parsing; an empty text fails with the flag clear as well.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("", false); }),
              "Failed to parse XML in Rights: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<Rights>", false); })
                  .rfind("Failed to parse XML in Rights: ", 0),
              0u);
    // None of the three failed reads touched the holder stored by the last successful read.
    EXPECT_EQ(r.getRightsHolder()->get(), "first");
}

TEST(Rights, Json) {
    Rights r;
    // The two JSON keys map straight onto the two texts.
    r.fromJsonString(R"({"RightsHolder":"Lab","RightsHeld":"CC-BY 4.0"})", true);
    EXPECT_EQ(r.getRightsHolder()->get(), "Lab");
    EXPECT_EQ(r.getRightsHeld()->get(), "CC-BY 4.0");
    // A null value is treated like an absent key, so the held text stays.
    r.fromJsonString(R"({"RightsHolder":"Other","RightsHeld":null})", true);
    EXPECT_EQ(r.getRightsHolder()->get(), "Other");
    EXPECT_EQ(r.getRightsHeld()->get(), "CC-BY 4.0");
    r.fromJsonString(R"({"RightsHeld":7})", true);  // a number is kept as its JSON text
    EXPECT_EQ(r.getRightsHeld()->get(), "7");
    // Values that are not objects are skipped without error and change neither text. This includes
    // an array that names a key, a bare string, a number and null.
    for (const char* other : {R"(["RightsHolder","x"])", "null", "3", R"("RightsHolder")"}) {
        r.fromJsonString(other, true);
        EXPECT_EQ(r.getRightsHolder()->get(), "Other") << other;
        EXPECT_EQ(r.getRightsHeld()->get(), "7") << other;
    }
    // A fresh statement read from an empty object gets neither text; absent keys create nothing.
    Rights fresh;
    fresh.fromJsonString("{}", true);
    EXPECT_FALSE(fresh.hasRightsHolder());
    EXPECT_FALSE(fresh.hasRightsHeld());
    // A truncated object fails to parse with the class's JSON prefix; the rest of the message
    // comes from the JSON library.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("{\"RightsHolder\":", true); })
                  .rfind("Failed to parse JSON in Rights: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------------
// The binary-only form

TEST(BinaryOnly, ExactXmlAndRequiredOrder) {
    // With the flag clear an empty form writes the short element. With the flag set the writer
    // throws a validation exception naming the absent file name.
    BinaryOnly b;
    EXPECT_EQ(b.toXmlString(false), kDecl + "<BinaryOnly />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }),
              "Attribut MetadataFile in InlineBinaryOnly is required");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.getMetadataFile(); }), "MetadataFile has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.getUUID(); }), "UUID has no value");

    // Setting the identifier alone does not help: the file name is checked first, so its message
    // still comes up.
    b.setUUID(value<UniversallyUniqueIdentifier_Type>(kUuid), false);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }),
              "Attribut MetadataFile in InlineBinaryOnly is required");
    EXPECT_EQ(b.toXmlString(false), kDecl + "<BinaryOnly UUID=\"" + kUuid + "\" />\n");
    // With the file name present and the identifier reset, the message moves to the identifier.
    b.resetUUID();
    b.setMetadataFile("meta & data.ome.xml", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }),
              "Attribut UUID in InlineBinaryOnly is required");
    // The ampersand in the file name is escaped inside the attribute.
    EXPECT_EQ(b.toXmlString(false), kDecl + "<BinaryOnly MetadataFile=\"meta &amp; data.ome.xml\" />\n");

    // The file name comes first, whatever the order of setting.
    b.setUUID(value<UniversallyUniqueIdentifier_Type>(kUuid), false);
    for (bool validate : {false, true})
        EXPECT_EQ(b.toXmlString(validate),
                  kDecl + "<BinaryOnly MetadataFile=\"meta &amp; data.ome.xml\" UUID=\"" + kUuid + "\" />\n");
    // The identifier's text is written as it is, even when not valid.
    b.setUUID(uncheckedValue<UniversallyUniqueIdentifier_Type>("not-a-uuid"), false);
    // uncheckedValue lets an identifier outside the pattern through, and the writer copies it as
    // it stands even with the flag set.
    EXPECT_EQ(b.toXmlString(true), kDecl + "<BinaryOnly MetadataFile=\"meta &amp; data.ome.xml\" UUID=\"not-a-uuid\" />\n");
    // An empty file name still counts as set. It is written as an empty attribute, and the
    // required check passes.
    b.setMetadataFile("", true);
    EXPECT_EQ(b.toXmlString(true), kDecl + "<BinaryOnly MetadataFile=\"\" UUID=\"not-a-uuid\" />\n");
}

TEST(BinaryOnly, XmlReading) {
    BinaryOnly b;
    // Attribute order in the text does not matter; the unknown attribute and the child element are
    // ignored.
    b.fromXmlString("<BinaryOnly UUID=\"" + kUuid + "\" MetadataFile=\"a.ome\" Other=\"x\"><Child/></BinaryOnly>", true);
    EXPECT_EQ(b.getMetadataFile(), "a.ome");
    EXPECT_EQ(b.getUUID()->get(), kUuid);

    // Both attributes are reset before they are read.
    b.fromXmlString("<BinaryOnly MetadataFile=\"b.ome\"/>", false);
    EXPECT_EQ(b.getMetadataFile(), "b.ome");
    // The identifier from the first read is gone, since this text has none.
    EXPECT_FALSE(b.hasUUID());
    b.fromXmlString("<BinaryOnly/>", false);
    EXPECT_FALSE(b.hasMetadataFile());

    // With the flag set, a missing identifier is found after the file name was stored.
    b.setUUID(value<UniversallyUniqueIdentifier_Type>(kUuid), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.fromXmlString("<BinaryOnly MetadataFile=\"c.ome\"/>", true); }),
              "Attribut UUID in InlineBinaryOnly is required");
    // After this failure the form mixes the new file name with the identifier set before the read.
    EXPECT_EQ(b.getMetadataFile(), "c.ome");
    EXPECT_EQ(b.getUUID()->get(), kUuid);
    // A missing file name is found before anything changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.fromXmlString("<BinaryOnly UUID=\"" + kUuid2 + "\"/>", true); }),
              "Attribut MetadataFile in InlineBinaryOnly is required");
    // The form is untouched: c.ome and the first identifier remain, and kUuid2 was never stored.
    EXPECT_EQ(b.getMetadataFile(), "c.ome");
    EXPECT_EQ(b.getUUID()->get(), kUuid);

    // The identifier is checked only with the flag; a failure leaves it empty.
    b.fromXmlString("<BinaryOnly MetadataFile=\"d.ome\" UUID=\"abc\"/>", false);
    // With the flag clear the identifier is stored as read, whatever its form.
    EXPECT_EQ(b.getUUID()->get(), "abc");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.fromXmlString("<BinaryOnly MetadataFile=\"e.ome\" UUID=\"abc\"/>", true); }),
              uuidFailure("abc"));
    // The "abc" failure with the flag set comes after the new file name was stored and the
    // identifier cleared.
    EXPECT_EQ(b.getMetadataFile(), "e.ome");
    EXPECT_FALSE(b.hasUUID());

    // The root is checked before any required attribute, whatever the flag.
    for (bool validate : {false, true}) {
        // Project is the root here, so the root check fails even though a BinaryOnly follows it.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.fromXmlString("<Project/><BinaryOnly/>", validate); }),
                  "Failed to parse XML in OME_Choice::BinaryOnly: root element should be BinaryOnly but is Project");
        // Characters alone hold no element, which gives the no-document-element message in either
        // mode.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.fromXmlString("text only", validate); }),
                  "Failed to parse XML in OME_Choice::BinaryOnly: No document element found");
    }
    // None of the four failed reads changed the file name.
    EXPECT_EQ(b.getMetadataFile(), "e.ome");
    // Elements after the root are ignored.
    b.fromXmlString("<BinaryOnly MetadataFile=\"f.ome\" UUID=\"" + kUuid + "\"/><BinaryOnly MetadataFile=\"g.ome\"/>", true);
    // f.ome comes from the root. The second BinaryOnly lacks an identifier but is never looked at,
    // so the read with the flag set does not fail.
    EXPECT_EQ(b.getMetadataFile(), "f.ome");
}

TEST(BinaryOnly, Json) {
    BinaryOnly b;
    // Both keys are read into the two members.
    b.fromJsonString(R"({"MetadataFile":"a.ome","UUID":")" + kUuid + "\"}", true);
    EXPECT_EQ(b.getMetadataFile(), "a.ome");
    EXPECT_EQ(b.getUUID()->get(), kUuid);
    // Nothing is required or reset; null and absent keys keep the members.
    b.fromJsonString(R"({"MetadataFile":"b.ome"})", true);
    b.fromJsonString(R"({"MetadataFile":null,"UUID":null})", true);
    // b.ome from the object before and the identifier from the first read both survive the nulls.
    EXPECT_EQ(b.getMetadataFile(), "b.ome");
    EXPECT_EQ(b.getUUID()->get(), kUuid);
    // Non-object values are skipped without error.
    for (const char* other : {"[1]", "null", "\"a.ome\"", "5"}) b.fromJsonString(other, true);
    EXPECT_EQ(b.getMetadataFile(), "b.ome");

    // A number where a string is expected throws the JSON library's type_error unwrapped, with
    // that library's own message.
    EXPECT_EQ(ovktest::typeError([&] { b.fromJsonString(R"({"MetadataFile":5})", true); }),
              "[json.exception.type_error.302] type must be string, but is number");
    // With the flag set the identifier is checked against its pattern in JSON too. With the flag
    // clear it is stored as given.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.fromJsonString(R"({"UUID":"abc"})", true); }),
              uuidFailure("abc"));
    b.fromJsonString(R"({"UUID":"abc"})", false);
    EXPECT_EQ(b.getUUID()->get(), "abc");
    // A key with no value fails to parse, with the binary-only form's JSON prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.fromJsonString("{\"UUID\"", true); })
                  .rfind("Failed to parse JSON in OME_Choice::BinaryOnly: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------------
// The content

TEST(Content, ExactXmlOfEveryKindInMemberOrder) {
    // An empty content writes the declaration and nothing else. It has no enclosing element of its
    // own, so its items are written as top-level siblings.
    Content c;
    for (bool validate : {false, true}) EXPECT_EQ(c.toXmlString(validate), kDecl);
    // The single structured annotations member throws when read unset, as the other getters do.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.getStructuredAnnotations(); }), "StructuredAnnotations has no value");

    // Added in the reverse of member order.
    c.addToROI_List(withId<ROI, ROIID_Type>("ROI:1"), false);
    // The structured annotations are one member, not a list; an empty one is written as a short
    // element.
    c.setStructuredAnnotations(std::make_shared<StructuredAnnotations>(), false);
    auto image = withId<Image, ImageID_Type>("Image:1");
    image->setName(value<Denomination_Type>("first"), true);
    c.addToImage_List(image, false);
    c.addToInstrument_List(instrument("Instrument:1"), false);
    c.addToExperimenterGroup_List(withId<ExperimenterGroup, ExperimenterGroupID_Type>("ExperimenterGroup:1"), false);
    c.addToExperimenter_List(withId<Experimenter, ExperimenterID_Type>("Experimenter:1"), false);
    c.addToScreen_List(withId<Screen, ScreenID_Type>("Screen:1"), false);
    c.addToPlate_List(withId<Plate, PlateID_Type>("Plate:1"), false);
    // The experiment gets a purpose and a labelling method, and its expected line shows them after
    // the ID in that order.
    auto experiment = withId<Experiment, ExperimentID_Type>("Experiment:1");
    experiment->setPurpose(value<ExperimentPurpose_Type>("Histology"), true);
    experiment->setLabellingMethod("none", true);
    c.addToExperiment_List(experiment, false);
    c.addToFolder_List(withId<Folder, FolderID_Type>("Folder:1"), false);
    c.addToDataset_List(withId<Dataset, DatasetID_Type>("Dataset:1"), false);
    // Project:2 goes in before Project:1 and the text keeps that order, because within a kind
    // items follow their list.
    c.addToProject_List(project("Project:2"), false);
    c.addToProject_List(project("Project:1"), false);
    // Kinds come in member order: instruments, then images, then the structured annotations, then
    // the ROIs last.
    const std::string expected = kDecl +
                                 "<Project ID=\"Project:2\" />\n"
                                 "<Project ID=\"Project:1\" />\n"
                                 "<Dataset ID=\"Dataset:1\" />\n"
                                 "<Folder ID=\"Folder:1\" />\n"
                                 "<Experiment ID=\"Experiment:1\" Purpose=\"Histology\" LabellingMethod=\"none\" />\n"
                                 "<Plate ID=\"Plate:1\" />\n"
                                 "<Screen ID=\"Screen:1\" />\n"
                                 "<Experimenter ID=\"Experimenter:1\" />\n"
                                 "<ExperimenterGroup ID=\"ExperimenterGroup:1\" />\n"
                                 "<Instrument ID=\"Instrument:1\" Name=\"Scope\" />\n"
                                 "<Image ID=\"Image:1\" Name=\"first\" />\n"
                                 "<StructuredAnnotations />\n"
                                 "<ROI ID=\"ROI:1\" />\n";
    EXPECT_EQ(c.toXmlString(false), expected);
    // The flag reaches the members' writers: the plate fills in its unit defaults.
    std::string validated = expected;
    // The validated text is the plain one with the two unit attributes inserted right after the
    // plate's ID. That is the only line that changes.
    const std::string plate = "<Plate ID=\"Plate:1\"";
    validated.insert(validated.find(plate) + plate.size(),
                     " WellOriginXUnit=\"reference frame\" WellOriginYUnit=\"reference frame\"");
    EXPECT_EQ(c.toXmlString(true), validated);

    // Read back by the content itself: new objects, in the same order.
    Content back;
    // The content reads its own text, declaration and thirteen sibling elements included, with the
    // flag set.
    back.fromXmlString(validated, true);
    // Two projects and one of every other kind, matching what was written.
    EXPECT_EQ(sizes(back), (std::vector<size_t>{2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(idsOf(back.getProject_List()), (Names{"Project:2", "Project:1"}));
    EXPECT_NE(back.getProject_List()[0], c.getProject_List()[0]);
    EXPECT_TRUE(back.hasStructuredAnnotations());
    EXPECT_NE(back.getStructuredAnnotations(), c.getStructuredAnnotations());
    // The unit attributes are read back as ordinary attributes, so writing with the flag clear
    // reproduces the validated text.
    EXPECT_EQ(back.toXmlString(false), validated);
}

TEST(Content, WriterFiltersAndPassesFailuresOn) {
    Content c;
    // Kinds are grouped in member order whatever the order of adding.
    c.addToInstrument_List(instrument("Instrument:1"), false);
    c.addToProject_List(project("Project:1"), false);
    c.addToInstrument_List(instrument("Instrument:2"), false);
    // Items that report another type name and empty pointers are left out.
    c.addToProject_List(std::make_shared<OtherProject>(), false);
    c.addToProject_List(nullptr, false);
    // The list keeps all three entries; the OtherProject and null entries are dropped only when
    // writing.
    EXPECT_EQ(c.getProject_List().size(), 3u);
    const std::string expected = kDecl +
                                 "<Project ID=\"Project:1\" />\n"
                                 "<Instrument ID=\"Instrument:1\" Name=\"Scope\" />\n"
                                 "<Instrument ID=\"Instrument:2\" Name=\"Scope\" />\n";
    // Writing with the flag set succeeds, so the entries left out are not checked either.
    EXPECT_EQ(c.toXmlString(true), expected);

    // The setter shares the objects; clear empties.
    Content d;
    // setInstrument_List stores the same shared pointers, so the second element of both lists is
    // one object.
    d.setInstrument_List(c.getInstrument_List(), false);
    EXPECT_EQ(d.getInstrument_List()[1], c.getInstrument_List()[1]);
    // Clearing this content's list leaves the other content's two entries in place.
    d.clearInstrument_List();
    EXPECT_TRUE(d.getInstrument_List().empty());
    EXPECT_EQ(c.getInstrument_List().size(), 2u);

    // A member's writer failure reaches the caller only when validating.
    c.addToDataset_List(std::make_shared<Dataset>(), false);
    // The ID-less dataset is caught with the flag set, through the dataset's own writer.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut ID in Dataset is required");
    // With the flag clear it is written as a bare Dataset tag, in its member place between the
    // project and the instruments.
    EXPECT_EQ(c.toXmlString(false), kDecl +
                                        "<Project ID=\"Project:1\" />\n"
                                        "<Dataset />\n"
                                        "<Instrument ID=\"Instrument:1\" Name=\"Scope\" />\n"
                                        "<Instrument ID=\"Instrument:2\" Name=\"Scope\" />\n");
}

TEST(Content, XmlReading) {
    Content c;
    // The content starts with a structured annotations object, an ROI and a screen. The next read
    // then shows lists emptied even when the text holds none of their kind.
    auto annotations = std::make_shared<StructuredAnnotations>();
    c.setStructuredAnnotations(annotations, false);
    c.addToROI_List(withId<ROI, ROIID_Type>("ROI:9"), false);
    c.addToScreen_List(withId<Screen, ScreenID_Type>("Screen:9"), false);

    // Children that no member names are ignored; every list is emptied, also those without
    // elements in the text, while the structured annotations are kept.
    c.fromXmlString("<Rights><RightsHolder>r</RightsHolder></Rights><Instrument ID=\"Instrument:1\" Name=\"Scope\"/>"
                    "<Project ID=\"Project:1\"/><BinaryOnly MetadataFile=\"x\"/><Unknown><Project ID=\"Project:2\"/></Unknown>"
                    "<Instrument ID=\"Instrument:2\" Name=\"Scope\"/>",
                    true);
    // Only top-level children are read. Project:2 sits inside Unknown and is not counted, Rights
    // and BinaryOnly are passed over, and the ROI and screen lists are emptied.
    EXPECT_EQ(sizes(c), (std::vector<size_t>{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(idsOf(c.getInstrument_List()), (Names{"Instrument:1", "Instrument:2"}));
    EXPECT_EQ(c.getStructuredAnnotations(), annotations);

    // Of two structured annotations only the first is read.
    c.fromXmlString("<StructuredAnnotations><CommentAnnotation ID=\"Annotation:1\" Namespace=\"ns\"><Value>first</Value></CommentAnnotation>"
                    "</StructuredAnnotations><StructuredAnnotations/>",
                    true);
    // The first StructuredAnnotations element replaces the kept object; the second, empty one is
    // not read.
    ASSERT_NE(c.getStructuredAnnotations(), annotations);
    EXPECT_TRUE(c.getStructuredAnnotations()->getstructuredannotations_choice()->containsCommentAnnotation());
    // The project and instruments from the previous read are gone, since each read empties every
    // list.
    EXPECT_EQ(sizes(c), (std::vector<size_t>(11, 0)));

    // An own text, declaration included, reads; so does the empty declaration line.
    c.addToProject_List(project("Project:1"), false);
    // The declaration alone reads as an empty content: lists emptied, annotations kept.
    c.fromXmlString(kDecl, true);
    EXPECT_TRUE(c.getProject_List().empty());
    EXPECT_TRUE(c.hasStructuredAnnotations());

    // A whole document's elements are not children of the enclosing element.
    c.fromXmlString("<OME><Project ID=\"Project:1\"/></OME>", true);
    // The OME element is a top-level child that no member names, so nothing inside it is read.
    EXPECT_TRUE(c.getProject_List().empty());

    // A text that does not parse changes nothing.
    c.addToProject_List(project("Project:1"), false);
    // Three texts that fail to parse: an unclosed element, a stray end tag, and mismatched tags.
    for (const char* bad : {"<Project ID=\"Project:2\">", "<Project/></Extra>", "<a></b>"}) {
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString(bad, true); })
                      .rfind("Failed to parse XML in OME_Choice::OME_Choice_1: ", 0),
                  0u)
            << bad;
        // After each failure the list still holds Project:1, so the parse fails before any list is
        // emptied.
        EXPECT_EQ(idsOf(c.getProject_List()), (Names{"Project:1"})) << bad;
    }
    // Without any element the enclosing element is still there: every list is emptied.
    c.fromXmlString("only characters", true);
    // Characters alone parse here and empty the lists. The choice, by contrast, fails on the same
    // text.
    EXPECT_TRUE(c.getProject_List().empty());

    // A member's failure reaches the caller; the lists before it are already read.
    c.addToInstrument_List(instrument("Instrument:1"), false);
    // Project:3 is stored before the instrument with ID "bad" fails its value check. The
    // instrument list was already emptied, so Instrument:1 is lost.
    EXPECT_THROW(c.fromXmlString("<Project ID=\"Project:3\"/><Instrument ID=\"bad\"/>", true), MerivantOVKValidationException);
    EXPECT_EQ(idsOf(c.getProject_List()), (Names{"Project:3"}));
    EXPECT_TRUE(c.getInstrument_List().empty());
    // With the flag clear the bad ID is accepted and stored.
    c.fromXmlString("<Project ID=\"Project:3\"/><Instrument ID=\"bad\"/>", false);
    EXPECT_EQ(idsOf(c.getInstrument_List()), (Names{"bad"}));
}

TEST(Content, Json) {
    Content c;
    auto annotations = std::make_shared<StructuredAnnotations>();
    c.setStructuredAnnotations(annotations, false);
    // A null StructuredAnnotations keeps the current object. The Rights key names no member of the
    // content and is ignored.
    c.fromJsonString(R"({"Project":[{"ID":"Project:1"},{"ID":"Project:2"}],"Instrument":[{"ID":"Instrument:1"}],
                        "ROI":[{"ID":"ROI:1"}],"StructuredAnnotations":null,"Rights":{}})",
                     true);
    EXPECT_EQ(idsOf(c.getProject_List()), (Names{"Project:1", "Project:2"}));
    EXPECT_EQ(idsOf(c.getInstrument_List()), (Names{"Instrument:1"}));
    EXPECT_EQ(idsOf(c.getROI_List()), (Names{"ROI:1"}));
    EXPECT_EQ(c.getStructuredAnnotations(), annotations);

    // A null list empties it and adds nothing; the other lists are emptied too.
    c.fromJsonString(R"({"Project":null,"StructuredAnnotations":{}})", true);
    EXPECT_EQ(sizes(c), (std::vector<size_t>(11, 0)));
    // An object for StructuredAnnotations, even an empty one, puts a new object in place of the
    // old one.
    EXPECT_NE(c.getStructuredAnnotations(), annotations);
    annotations = c.getStructuredAnnotations();

    // A value that is not an object empties every list and keeps the rest.
    for (const char* other : {"[1,2]", "42", "null", "\"Project\""}) {
        // Each pass adds a dataset first, so each value's run shows the list emptied by that read
        // alone.
        c.addToDataset_List(withId<Dataset, DatasetID_Type>("Dataset:1"), false);
        c.fromJsonString(other, true);
        EXPECT_TRUE(c.getDataset_List().empty()) << other;
        EXPECT_EQ(c.getStructuredAnnotations(), annotations) << other;
    }
    // An unterminated array fails with the content's JSON prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromJsonString("{\"Project\":[", true); })
                  .rfind("Failed to parse JSON in OME_Choice::OME_Choice_1: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------------
// The choice

TEST(Choice, HoldsOneAlternative) {
    OME_Choice c;
    EXPECT_EQ(held(c), "none");
    EXPECT_EQ(c.asOME_Choice_1(), nullptr);
    EXPECT_EQ(c.asBinaryOnly(), nullptr);
    // Holding nothing, the choice writes the empty string, not even the declaration, unlike an
    // empty content.
    for (bool validate : {false, true}) EXPECT_EQ(c.toXmlString(validate), "");

    auto b = binaryOnly("a.ome", kUuid);
    // While the binary form is held, the content accessor gives null.
    c.setBinaryOnly(b, false);
    EXPECT_EQ(held(c), "binary");
    EXPECT_EQ(c.asBinaryOnly(), b);
    EXPECT_EQ(c.asOME_Choice_1(), nullptr);
    auto content = std::make_shared<Content>();
    // Setting the content drops the binary form; the choice holds one alternative at a time.
    c.setOME_Choice_1(content, false);
    EXPECT_EQ(held(c), "content");
    EXPECT_EQ(c.asOME_Choice_1(), content);
    EXPECT_EQ(c.asBinaryOnly(), nullptr);
    // An empty pointer is held as that alternative, and writes nothing.
    c.setOME_Choice_1(nullptr, false);
    EXPECT_TRUE(c.isOME_Choice_1());
    EXPECT_EQ(c.asOME_Choice_1(), nullptr);
    EXPECT_EQ(c.toXmlString(true), "");
    c.setBinaryOnly(nullptr, false);
    EXPECT_TRUE(c.isBinaryOnly());
    EXPECT_EQ(c.toXmlString(true), "");
}

TEST(Choice, ExactXml) {
    OME_Choice c;
    auto content = std::make_shared<Content>();
    c.setOME_Choice_1(content, false);
    EXPECT_EQ(c.toXmlString(true), kDecl);  // an empty content: the declaration alone

    // The instrument goes in first, but the project is written first, through the content's member
    // order.
    content->addToInstrument_List(instrument("Instrument:1"), false);
    content->addToProject_List(project("Project:1"), false);
    for (bool validate : {false, true})
        EXPECT_EQ(c.toXmlString(validate), kDecl + "<Project ID=\"Project:1\" />\n<Instrument ID=\"Instrument:1\" Name=\"Scope\" />\n");
    content->addToProject_List(std::make_shared<Project>(), false);
    // The ID-less project's failure passes through the choice unchanged.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut ID in Project is required");

    // Setting the binary form replaces the content, ID-less project included, so the validating
    // write succeeds.
    c.setBinaryOnly(binaryOnly("a.ome", kUuid), false);
    EXPECT_EQ(c.toXmlString(true), kDecl + "<BinaryOnly MetadataFile=\"a.ome\" UUID=\"" + kUuid + "\" />\n");
    c.setBinaryOnly(std::make_shared<BinaryOnly>(), false);
    // An empty binary form writes its short element with the flag clear and throws with the flag
    // set.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<BinaryOnly />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }),
              "Attribut MetadataFile in InlineBinaryOnly is required");
}

// Reading lets the content, then the binary-only form read the text; the last that reads stays.
TEST(Choice, OutcomesOfReading) {
    const std::string binary = "<BinaryOnly MetadataFile=\"a.ome\" UUID=\"" + kUuid + "\"/>";
    const std::string rights = "<Rights><RightsHolder>r</RightsHolder></Rights>";
    // A project followed by structured annotations holding a boolean annotation whose value is
    // "maybe". The rows below show how each starting state comes out after reading it.
    const std::string badBoolean =
        "<Project ID=\"Project:1\"/><StructuredAnnotations><BooleanAnnotation ID=\"Annotation:1\" Namespace=\"ns\"><Value>maybe</Value>"
        "</BooleanAnnotation></StructuredAnnotations>";
    // The alternative the choice holds before the read.
    enum Before { NONE, CONTENT, BINARY };
    struct Row {
        std::string name, text;
        bool validate;
        Before before;
        std::string after;   // "none", "content" or "binary"
        size_t projects;     // of the content held after
        std::string error;   // the validation message passed on, or empty
        bool kept = false;   // whether the choice still holds the binary-only form it held before
    };
    // Take the row "binary without file name, flag set", which starts holding a binary form. The
    // content reads one project, then the binary form fails on its file name. The message is
    // passed on and the choice holds the content with one project.
    const std::vector<Row> rows = {
        {"content", "<Project ID=\"Project:1\"/><Project ID=\"Project:2\"/>", true, NONE, "content", 2, ""},
        {"content after rights", rights + "<Project ID=\"Project:1\"/>", true, BINARY, "content", 1, ""},
        {"rights alone", rights, true, NONE, "content", 0, ""},
        {"binary only", binary, true, CONTENT, "binary", 0, ""},
        {"binary only after rights", rights + binary, true, NONE, "binary", 0, ""},
        {"binary only after two rights", rights + rights + binary, true, CONTENT, "binary", 0, ""},
        {"binary only then content", binary + "<Project ID=\"Project:1\"/>", true, NONE, "binary", 0, ""},
        {"content then binary only", "<Project ID=\"Project:1\"/>" + binary, true, BINARY, "content", 1, ""},
        {"malformed boolean, nothing held", badBoolean, false, NONE, "none", 0, ""},
        {"malformed boolean, content held", badBoolean, true, CONTENT, "content", 3, ""},
        {"malformed boolean, binary held", badBoolean, true, BINARY, "binary", 0, "", true},
        {"binary without file name, flag set", "<BinaryOnly UUID=\"" + kUuid + "\"/><Project ID=\"Project:1\"/>", true, BINARY,
         "content", 1, "Attribut MetadataFile in InlineBinaryOnly is required"},
        {"binary without file name, flag clear", "<BinaryOnly UUID=\"" + kUuid + "\"/>", false, NONE, "binary", 0, ""},
        {"binary with a bad identifier, flag set", "<BinaryOnly MetadataFile=\"a\" UUID=\"abc\"/>", true, NONE, "content", 0,
         uuidFailure("abc")},
        {"content failing a value check, flag set", "<Project ID=\"bad\"/>" + binary, true, BINARY, "binary", 0,
         "Invalid value bad with pattern " + ProjectID_Type::getPattern(), true},
        {"content failing a value check, flag clear", "<Project ID=\"bad\"/>", false, BINARY, "content", 1, ""},
    };
    // Take the row "malformed boolean, binary held". The form held before, carrying the second
    // identifier, survives the read, so kept is true and the identifier check expects kUuid2.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OME_Choice c;
        auto before = std::make_shared<Content>();
        // The content held before has three projects, Project:10 to Project:12. A row expecting
        // three projects therefore means that content survived the read.
        for (int i = 0; i < 3; ++i) before->addToProject_List(project("Project:" + std::to_string(10 + i)), false);
        if (r.before == CONTENT) c.setOME_Choice_1(before, false);
        // The form held before has the file name before.ome and carries kUuid2.
        if (r.before == BINARY) c.setBinaryOnly(binaryOnly("before.ome", kUuid2), false);
        // Rows with an empty error must read without throwing. The others must throw a validation
        // exception with exactly that message.
        if (r.error.empty()) {
            c.fromXmlString(r.text, r.validate);
        } else {
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(r.text, r.validate); }), r.error);
        }
        // ASSERT ends the row's checks if the alternative differs, so the accessors below are only
        // used on the held alternative.
        ASSERT_EQ(held(c), r.after);
        if (c.isOME_Choice_1()) EXPECT_EQ(c.asOME_Choice_1()->getProject_List().size(), r.projects);
        // The form held before carries the second identifier, a form read the first.
        if (c.isBinaryOnly()) EXPECT_EQ(c.asBinaryOnly()->getUUID()->get(), r.kept ? kUuid2 : kUuid);
    }
}

TEST(Choice, FailuresOfReading) {
    OME_Choice c;
    c.setBinaryOnly(binaryOnly("a.ome", kUuid), false);
    // Only characters: the check of the text fails, before either alternative.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString("only characters", true); }),
              "Failed to parse XML in OME_Choice: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString("", false); }),
              "Failed to parse XML in OME_Choice: No document element found");
    // An unclosed element also fails with the choice's own prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString("<Project>", true); })
                  .rfind("Failed to parse XML in OME_Choice: ", 0),
              0u);
    // After these failures the binary form set first is still held.
    EXPECT_TRUE(c.isBinaryOnly());
    // A failure outside the library's exceptions passes on unchanged.
    EXPECT_THROW(c.fromXmlString("<Plate ID=\"Plate:1\"><Well ID=\"Well:1\" Column=\"x\" Row=\"0\"/></Plate>", false),
                 std::invalid_argument);
    // The std::invalid_argument from this plate text also leaves the held form in place.
    EXPECT_TRUE(c.isBinaryOnly());

    // JSON is only checked to parse.
    for (const char* json : {"{}", R"({"BinaryOnly":{"MetadataFile":"b"},"Project":[{"ID":"Project:1"}]})", "null", "[1]"})
        c.fromJsonString(json, true);
    // None of the four JSON values changed the held form, not even the one naming BinaryOnly and
    // Project.
    EXPECT_EQ(c.asBinaryOnly()->getMetadataFile(), "a.ome");
    OME_Choice fresh;
    fresh.fromJsonString(R"({"Project":[{"ID":"Project:1"}]})", true);
    // A fresh choice stays empty after JSON that names a project.
    EXPECT_EQ(held(fresh), "none");
    // A truncated object fails with the choice's JSON prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromJsonString("{", true); }).rfind("Failed to parse JSON in OME_Choice: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------------
// The document root

TEST(OME, ExactXml) {
    OME o;
    // An empty document writes the short element with either flag; none of its own members is
    // required.
    for (bool validate : {false, true}) EXPECT_EQ(o.toXmlString(validate), kDecl + "<OME />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getUUID(); }), "UUID has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getCreator(); }), "Creator has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getRights(); }), "Rights has no value");
    // The choice member is named ome_choice in lower case, and its getter throws like the others
    // when unset.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getome_choice(); }), "ome_choice has no value");

    // A choice without alternative, or with an empty content, adds no child.
    o.setome_choice(std::make_shared<OME_Choice>(), false);
    EXPECT_EQ(o.toXmlString(true), kDecl + "<OME />\n");
    auto choice = std::make_shared<OME_Choice>();
    auto content = std::make_shared<Content>();
    choice->setOME_Choice_1(content, false);
    o.setome_choice(choice, false);
    // A content with no items adds nothing, so the document still writes as a short element.
    EXPECT_EQ(o.toXmlString(true), kDecl + "<OME />\n");

    // Set in the reverse order: written as identity, rights, then the content's elements.
    content->addToProject_List(project("Project:1"), false);
    content->addToProject_List(project("Project:2"), false);
    auto rights = std::make_shared<Rights>();
    rights->setRightsHolder(value<Rights::InlineRightsHolder>("Lab"), false);
    o.setRights(rights, false);
    // The ampersand and quotes in the creator are escaped inside the attribute.
    o.setCreator("Merivant & co \"1\"", true);
    o.setUUID(value<UniversallyUniqueIdentifier_Type>(kUuid), false);
    // The attributes come as UUID then Creator, and each nesting level is indented by two more
    // spaces.
    const std::string expected = kDecl + "<OME UUID=\"" + kUuid +
                                 "\" Creator=\"Merivant &amp; co &quot;1&quot;\">\n"
                                 "  <Rights>\n"
                                 "    <RightsHolder>Lab</RightsHolder>\n"
                                 "  </Rights>\n"
                                 "  <Project ID=\"Project:1\" />\n"
                                 "  <Project ID=\"Project:2\" />\n"
                                 "</OME>\n";
    for (bool validate : {false, true}) EXPECT_EQ(o.toXmlString(validate), expected);

    // The binary-only form after the rights.
    choice->setBinaryOnly(binaryOnly("a.ome", kUuid2), false);
    // The document holds the same choice pointer, so switching that choice to the binary form
    // changes the document's output without setting the choice again.
    EXPECT_EQ(o.toXmlString(true), kDecl + "<OME UUID=\"" + kUuid +
                                       "\" Creator=\"Merivant &amp; co &quot;1&quot;\">\n"
                                       "  <Rights>\n"
                                       "    <RightsHolder>Lab</RightsHolder>\n"
                                       "  </Rights>\n"
                                       "  <BinaryOnly MetadataFile=\"a.ome\" UUID=\"" + kUuid2 + "\" />\n"
                                       "</OME>\n");

    // Nothing of its own is required; the members' failures pass on when validating.
    o.resetUUID();
    o.resetCreator();
    o.resetRights();
    choice->setBinaryOnly(std::make_shared<BinaryOnly>(), false);
    // With creator, identifier and rights gone, the document's only child is the empty binary
    // form, which fails when validated.
    EXPECT_EQ(o.toXmlString(false), kDecl + "<OME>\n  <BinaryOnly />\n</OME>\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.toXmlString(true); }),
              "Attribut MetadataFile in InlineBinaryOnly is required");
    // An identifier's text is written as it is.
    o.setUUID(uncheckedValue<UniversallyUniqueIdentifier_Type>("x"), true);
    // With the choice reset, the document writes the unchecked identifier and no children.
    o.resetome_choice();
    EXPECT_EQ(o.toXmlString(true), kDecl + "<OME UUID=\"x\" />\n");
}

TEST(OME, DocumentsReadBack) {
    // Identity, rights and two projects.
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\" UUID=\"" + kUuid +
                            "\" Creator=\"c\">\n"
                            "  <Rights><RightsHolder>Lab</RightsHolder><RightsHeld>All</RightsHeld></Rights>\n"
                            "  <Project ID=\"Project:1\"/>\n"
                            "  <!-- a comment -->\n"
                            "  <Project ID=\"Project:2\"><Description>d</Description></Project>\n"
                            "</OME>\n";
    // The declaration, the namespace attribute and the comment are all accepted.
    OME o;
    o.fromXmlString(doc, true);
    EXPECT_EQ(o.getUUID()->get(), kUuid);
    EXPECT_EQ(o.getCreator(), "c");
    EXPECT_EQ(o.getRights()->getRightsHeld()->get(), "All");
    ASSERT_TRUE(o.getome_choice()->isOME_Choice_1());
    EXPECT_EQ(idsOf(o.getome_choice()->asOME_Choice_1()->getProject_List()), (Names{"Project:1", "Project:2"}));
    // The text is written back without the namespace attribute or the comment. The project's
    // Description child is kept and indented.
    EXPECT_EQ(o.toXmlString(true), kDecl + "<OME UUID=\"" + kUuid +
                                       "\" Creator=\"c\">\n"
                                       "  <Rights>\n"
                                       "    <RightsHolder>Lab</RightsHolder>\n"
                                       "    <RightsHeld>All</RightsHeld>\n"
                                       "  </Rights>\n"
                                       "  <Project ID=\"Project:1\" />\n"
                                       "  <Project ID=\"Project:2\">\n"
                                       "    <Description>d</Description>\n"
                                       "  </Project>\n"
                                       "</OME>\n");

    // The binary-only form alone, and after the rights, as written, reads back as that form.
    for (const bool withRights : {false, true}) {
        SCOPED_TRACE(withRights ? "with rights" : "alone");
        OME w;
        auto choice = std::make_shared<OME_Choice>();
        choice->setBinaryOnly(binaryOnly("meta.ome.xml", kUuid2), false);
        w.setome_choice(choice, false);
        // An empty rights statement is written as a short element and still reads back as present.
        if (withRights) w.setRights(std::make_shared<Rights>(), false);
        const std::string text = w.toXmlString(true);
        EXPECT_EQ(text, kDecl + "<OME>\n" + (withRights ? "  <Rights />\n" : "") + "  <BinaryOnly MetadataFile=\"meta.ome.xml\" UUID=\"" +
                            kUuid2 + "\" />\n</OME>\n");
        OME r;
        r.fromXmlString(text, true);
        ASSERT_TRUE(r.getome_choice()->isBinaryOnly());
        EXPECT_EQ(r.getome_choice()->asBinaryOnly()->getMetadataFile(), "meta.ome.xml");
        EXPECT_EQ(r.hasRights(), withRights);
        // Written, read and written again, the text is unchanged.
        EXPECT_EQ(r.toXmlString(true), text);
    }

    // Content elements of several kinds, interleaved, come back grouped in member order.
    OME g;
    g.fromXmlString("<OME><Instrument ID=\"Instrument:1\" Name=\"Scope\"/><Project ID=\"Project:1\"/><Instrument ID=\"Instrument:2\" Name=\"Scope\"/>"
                    "<Rights/></OME>",
                    true);
    // Rights come first, then the project, then both instruments in their own order.
    EXPECT_EQ(g.toXmlString(true), kDecl +
                                       "<OME>\n"
                                       "  <Rights />\n"
                                       "  <Project ID=\"Project:1\" />\n"
                                       "  <Instrument ID=\"Instrument:1\" Name=\"Scope\" />\n"
                                       "  <Instrument ID=\"Instrument:2\" Name=\"Scope\" />\n"
                                       "</OME>\n");
}

TEST(OME, WhatReadingChangesAndKeeps) {
    OME o;
    // An element without children leaves the choice as it was.
    o.fromXmlString("<OME/>", true);
    EXPECT_FALSE(o.hasome_choice());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getome_choice(); }), "ome_choice has no value");
    EXPECT_EQ(o.toXmlString(false), kDecl + "<OME />\n");

    // The rights and choice pointers are kept so later reads can be checked for whether they
    // replaced these objects.
    auto rights = std::make_shared<Rights>();
    auto choice = std::make_shared<OME_Choice>();
    o.setRights(rights, false);
    o.setome_choice(choice, false);
    o.setUUID(value<UniversallyUniqueIdentifier_Type>(kUuid), true);
    o.setCreator("old", true);
    // Identity is reset and read; rights and the choice are kept when absent.
    o.fromXmlString("<OME Creator=\"\" Other=\"x\"></OME><OME UUID=\"" + kUuid2 + "\"/>", true);
    // The UUID sits only on the second OME, after the root. It is not read, and the identifier set
    // before is reset.
    EXPECT_FALSE(o.hasUUID());
    // An empty Creator attribute is stored as the empty text, not left absent.
    EXPECT_EQ(o.getCreator(), "");
    EXPECT_EQ(o.getRights(), rights);
    EXPECT_EQ(o.getome_choice(), choice);
    // White space and comments are not kept by the parser: no children either.
    o.fromXmlString("<OME>\n  <!-- nothing -->\n</OME>", true);
    // The choice is still the object set above.
    EXPECT_EQ(o.getome_choice(), choice);
    // Children replace the choice; a document without rights keeps them.
    o.fromXmlString("<OME><Project ID=\"Project:1\"/></OME>", true);
    EXPECT_EQ(o.getRights(), rights);
    // A new choice object replaces the old one.
    ASSERT_NE(o.getome_choice(), choice);
    EXPECT_TRUE(o.getome_choice()->isOME_Choice_1());
    choice = o.getome_choice();

    // The identifier is checked only with the flag; a failure leaves it empty and the rest as it was.
    o.fromXmlString("<OME UUID=\"not a uuid\"/>", false);
    // With the flag clear the identifier is stored as read.
    EXPECT_EQ(o.getUUID()->get(), "not a uuid");
    o.setCreator("kept", true);
    // With the flag set the identifier fails its pattern check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.fromXmlString("<OME UUID=\"bad\" Creator=\"new\"><Rights/></OME>", true); }),
              uuidFailure("bad"));
    EXPECT_FALSE(o.hasUUID());
    // The creator "new" and the Rights child were never read, because the failure comes before
    // both.
    EXPECT_EQ(o.getCreator(), "kept");
    EXPECT_EQ(o.getRights(), rights);

    // Only characters as children: the choice fails after identity and rights are read.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("<OME Creator=\"c2\">some text</OME>", true); }),
              "Failed to parse XML in OME_Choice: No document element found");
    // c2 is stored before the choice fails, so a failed read can leave a new identity next to the
    // old choice.
    EXPECT_EQ(o.getCreator(), "c2");
    EXPECT_EQ(o.getome_choice(), choice);
    // CDATA holds characters, not an element, so the choice finds no document element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("<OME><![CDATA[<Project/>]]></OME>", true); }),
              "Failed to parse XML in OME_Choice: No document element found");
    EXPECT_EQ(o.getome_choice(), choice);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { o.fromXmlString("<OME Creator=\"c3\"><Rights/><Project ID=\"bad\"/></OME>", true); }),
              "Invalid value bad with pattern " + ProjectID_Type::getPattern());
    EXPECT_EQ(o.getCreator(), "c3");
    // The Rights child was read into a new object before the project's ID failed, and the choice
    // was not stored.
    EXPECT_NE(o.getRights(), rights);
    EXPECT_EQ(o.getome_choice(), choice);
    // The binary-only form failing after the content read: the choice is not stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.fromXmlString("<OME><BinaryOnly UUID=\"" + kUuid + "\"/></OME>", true); }),
              "Attribut MetadataFile in InlineBinaryOnly is required");
    // The choice from the successful Project:1 read remains.
    EXPECT_EQ(o.getome_choice(), choice);
    ASSERT_TRUE(choice->isOME_Choice_1());
    EXPECT_EQ(choice->asOME_Choice_1()->getProject_List().size(), 1u);

    // A malformed boolean anywhere in the content reads without an exception; the choice then
    // holds neither form.
    o.fromXmlString("<OME><Project ID=\"Project:1\"/><StructuredAnnotations><BooleanAnnotation ID=\"Annotation:1\" Namespace=\"ns\">"
                    "<Value>maybe</Value></BooleanAnnotation></StructuredAnnotations></OME>",
                    true);
    ASSERT_TRUE(o.hasome_choice());
    // The choice is stored, yet holds neither alternative.
    EXPECT_EQ(held(*o.getome_choice()), "none");
    // The document then writes only the empty rights read in the c3 attempt; the choice adds no
    // child.
    EXPECT_EQ(o.toXmlString(true), kDecl + "<OME>\n  <Rights />\n</OME>\n");

    // Root and parse failures.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("<Image ID=\"Image:1\"/>", true); }),
              "Failed to parse XML in OME: root element should be OME but is Image");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("", true); }),
              "Failed to parse XML in OME: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("<OME><Project></OME>", true); })
                  .rfind("Failed to parse XML in OME: ", 0),
              0u);
}

TEST(OME, Json) {
    OME o;
    // A null UUID leaves it absent, and the creator is read.
    o.fromJsonString(R"({"UUID":null,"Creator":"c"})", true);
    EXPECT_FALSE(o.hasUUID());
    EXPECT_EQ(o.getCreator(), "c");
    // A null Creator keeps "c", and the rights object is read into a statement.
    o.fromJsonString(R"({"UUID":")" + kUuid + R"(","Rights":{"RightsHolder":"Lab"},"Creator":null})", true);
    EXPECT_EQ(o.getUUID()->get(), kUuid);
    EXPECT_EQ(o.getCreator(), "c");
    EXPECT_EQ(o.getRights()->getRightsHolder()->get(), "Lab");

    // The choice is set but holds nothing, whatever its value held.
    o.fromJsonString(R"({"ome_choice":{"Project":[{"ID":"Project:1"}],"BinaryOnly":{"MetadataFile":"a"}}})", true);
    ASSERT_TRUE(o.hasome_choice());
    EXPECT_EQ(held(*o.getome_choice()), "none");
    // Reading the choice leaves the identifier alone.
    EXPECT_EQ(o.getUUID()->get(), kUuid);

    // The JSON library's type_error is passed on unwrapped.
    EXPECT_EQ(ovktest::typeError([&] { o.fromJsonString(R"({"Creator":3})", true); }),
              "[json.exception.type_error.302] type must be string, but is number");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.fromJsonString(R"({"UUID":"bad"})", true); }),
              uuidFailure("bad"));
    // Non-object values change nothing, even an array wrapping a creator.
    for (const char* other : {"[{\"Creator\":\"x\"}]", "null", "1", "\"OME\""}) o.fromJsonString(other, true);
    EXPECT_EQ(o.getCreator(), "c");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromJsonString("{\"Creator\"", true); })
                  .rfind("Failed to parse JSON in OME: ", 0),
              0u);
}

TEST(DocumentRoot, Files) {
    ovktest::TempDir dir;
    const std::string path = dir.file("doc.ome.xml");
    OME o;
    auto choice = std::make_shared<OME_Choice>();
    auto content = std::make_shared<Content>();
    content->addToProject_List(project("Project:1"), false);
    choice->setOME_Choice_1(content, false);
    o.setome_choice(choice, false);
    // The file receives exactly the text the validating write produces.
    o.toXmlFile(path, true);
    EXPECT_EQ(ovktest::readText(path), kDecl + "<OME>\n  <Project ID=\"Project:1\" />\n</OME>\n");
    OME back;
    back.fromXmlFile(path, true);
    // Reading the file and writing again gives the same text as the original document.
    EXPECT_EQ(back.toXmlString(true), o.toXmlString(true));

    // A text that cannot be built leaves the file as it was.
    content->addToProject_List(std::make_shared<Project>(), false);
    EXPECT_THROW(o.toXmlFile(path, true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(path), kDecl + "<OME>\n  <Project ID=\"Project:1\" />\n</OME>\n");
    // A directory that does not exist gives an open failure naming the full path, with the flag
    // clear.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.toXmlFile(dir.file("no/such.xml"), false); }),
              "Failed to open " + dir.file("no/such.xml"));
    // Reading a file that does not exist fails the same way.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("none.xml"), true); }),
              "Failed to open " + dir.file("none.xml"));

    // A choice that holds nothing writes an empty file; its own text reads back.
    OME_Choice empty;
    // An empty choice writes an empty file, just as it writes an empty string.
    empty.toXmlFile(dir.file("choice.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("choice.xml")), "");
    // The content now holds Project:1 and the ID-less project. Written with the flag clear, both
    // go to the file, so the choice reads back two projects.
    choice->toXmlFile(dir.file("choice.xml"), false);
    OME_Choice c;
    c.fromXmlFile(dir.file("choice.xml"), false);
    ASSERT_TRUE(c.isOME_Choice_1());
    EXPECT_EQ(c.asOME_Choice_1()->getProject_List().size(), 2u);

    // JSON files are read the same way as JSON strings.
    ovktest::writeText(dir.file("doc.json"), R"({"Creator":"json"})");
    back.fromJsonFile(dir.file("doc.json"), true);
    EXPECT_EQ(back.getCreator(), "json");
    ovktest::writeText(dir.file("b.json"), R"({"MetadataFile":"m"})");
    BinaryOnly b;
    b.fromJsonFile(dir.file("b.json"), true);
    EXPECT_EQ(b.getMetadataFile(), "m");
    // The form holds only a file name. It is written and read with the flag clear, so the absent
    // identifier is no error.
    b.toXmlFile(dir.file("b.xml"), false);
    BinaryOnly b2;
    b2.fromXmlFile(dir.file("b.xml"), false);
    EXPECT_EQ(b2.getMetadataFile(), "m");
    Rights r;
    r.setRightsHeld(value<Rights::InlineRightsHeld>("x"), true);
    // A statement holding only the held text is written and read with the flag set.
    r.toXmlFile(dir.file("r.xml"), true);
    Rights r2;
    r2.fromXmlFile(dir.file("r.xml"), true);
    EXPECT_EQ(r2.getRightsHeld()->get(), "x");
    // The content reads the choice's file directly, since that file holds the content's own text.
    content->fromXmlFile(dir.file("choice.xml"), false);
    EXPECT_EQ(content->getProject_List().size(), 2u);
    // A missing JSON file gives the same open failure as a missing XML file.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { content->fromJsonFile(dir.file("none.json"), true); }),
              "Failed to open " + dir.file("none.json"));
}

// Projects, datasets, folders, experimenters, experimenter groups, experiments and microbeam
// manipulations: exact XML, the order in which readers change members (and what a failure
// leaves), the JSON short forms and non-object values, the free-text descriptions and the
// enumerations of experiments.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Dataset.h>
#include <merivant/ovk/DatasetID_Type.h>
#include <merivant/ovk/DatasetRef.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/Experiment.h>
#include <merivant/ovk/ExperimentID_Type.h>
#include <merivant/ovk/ExperimentPurpose_Type.h>
#include <merivant/ovk/Experimenter.h>
#include <merivant/ovk/ExperimenterGroup.h>
#include <merivant/ovk/ExperimenterGroupID_Type.h>
#include <merivant/ovk/ExperimenterGroupRef.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/ExperimenterRef.h>
#include <merivant/ovk/Folder.h>
#include <merivant/ovk/FolderID_Type.h>
#include <merivant/ovk/FolderRef.h>
#include <merivant/ovk/HystochemistryType_Type.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/ImageRef.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/Leader.h>
#include <merivant/ovk/LightSourceID_Type.h>
#include <merivant/ovk/LightSourceSettings.h>
#include <merivant/ovk/MicrobeamManipulation.h>
#include <merivant/ovk/MicrobeamManipulationID_Type.h>
#include <merivant/ovk/MicrobeamManipulationType_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Project.h>
#include <merivant/ovk/Sample.h>
#include <merivant/ovk/ProjectID_Type.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROIRef.h>
#include <merivant/ovk/Reference_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::value;

namespace {

using Names = std::vector<std::string>;

// Builds a reference of kind R and gives it the identifier made from the text by value<Id>, with
// validation on, so a malformed identifier fails here rather than later in the test.
template <class R, class Id>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    r->setID(value<Id>(id), true);
    return r;
}

// Shorthands for the three reference kinds used most, so the tests read as the identifiers they
// hold.
std::shared_ptr<AnnotationRef> annotation(const std::string& id) { return ref<AnnotationRef, AnnotationID_Type>(id); }
std::shared_ptr<ExperimenterRef> experimenter(const std::string& id) { return ref<ExperimenterRef, ExperimenterID_Type>(id); }
std::shared_ptr<ImageRef> image(const std::string& id) { return ref<ImageRef, ImageID_Type>(id); }

// The identifiers of a list of references, "-" for one without.
template <class R>
Names ids(const std::vector<std::shared_ptr<R>>& list) {
    // Collects one entry per list item in list order, so comparing with a Names vector checks both
    // the identifiers and their order.
    Names out;
    // A null pointer and a reference without an identifier both give "-", so a list that holds
    // such items keeps its length in the comparison.
    for (const auto& r : list) out.push_back(r && r->hasID() ? r->getID()->get() : "-");
    return out;
}

// Copies the allowed values in the order getAllowedValues yields them; the enumeration test relies
// on that order being kept.
template <class T>
Names values() {
    return Names(T::getAllowedValues().begin(), T::getAllowedValues().end());
}

// Makes a description of class D holding the text, stored with validation on; description classes
// accept any text, so this never throws for the texts used here.
template <class D>
std::shared_ptr<D> description(const std::string& text) {
    auto d = std::make_shared<D>();
    d->set(text, true);
    return d;
}

// The message the generic identifier check gives when JSON input is read; XML reads report the
// class's own pattern instead, as in "Invalid value X with pattern ...".
std::string lsidFailure(const std::string& text) {
    return "Invalid LSID_Type value " + text + " with pattern " + LSID_Type::getPattern();
}

// References of client classes that report another type name: lists leave them out.
struct OtherDatasetRef : DatasetRef {
    // A different type name is the only change, so whether the item is written is decided by its
    // name and not by its C++ class.
    std::string getTypeName() const override { return "OtherDatasetRef"; }
};
struct OtherImageRef : ImageRef {
    std::string getTypeName() const override { return "OtherImageRef"; }
};
struct OtherLeader : Leader {
    std::string getTypeName() const override { return "OtherLeader"; }
};

// What every description class does, told with its names.
template <class D>
void checkDescription(const std::string& outer, EOVKType type) {
    // Names the outer class in every failure, because the same checks run five times and would
    // otherwise look alike in the output.
    SCOPED_TRACE(outer);
    D d;
    // All five classes share one type name and one XML name; only the EOVKType value passed in
    // tells them apart.
    EXPECT_EQ(d.getTypeName(), "InlineDescription");
    EXPECT_EQ(d.getXMLName(), "Description");
    EXPECT_EQ(d.getOVKType(), type);
    EXPECT_TRUE(d.getChildren().empty());
    EXPECT_TRUE(d.getSubElements().empty());
    // No allowed values and an empty pattern mean every text, including an empty one, is accepted
    // as a description.
    EXPECT_TRUE(D::getAllowedValues().empty());
    EXPECT_EQ(D::getPattern(), "");
    EXPECT_EQ(d.get(), "");
    // Its own document has a text child even when the text is empty.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Description></Description>\n");
    // Assignment from a string, the string conversion and the stream operator must all give the
    // raw text back, with no escaping.
    d = " a & <b> c ";
    EXPECT_EQ(static_cast<std::string>(d), " a & <b> c ");
    std::ostringstream os;
    os << d;
    EXPECT_EQ(os.str(), " a & <b> c ");
    // Writing escapes "&", "<" and ">" while keeping the spaces at both ends; reading the result
    // back must restore the original text exactly.
    const std::string text = d.toXmlString(false);
    EXPECT_EQ(text, kDecl + "<Description> a &amp; &lt;b&gt; c </Description>\n");
    D back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.get(), " a & <b> c ");

    // One XML input and the text expected after reading it.
    struct Row {
        std::string xml, text;
    };
    // Each input is read over the text "before" (set in the loop), so a match shows the text was
    // replaced, including by the empty text.
    const std::vector<Row> reads = {
        {"<Description>   </Description>", ""},                     // blanks only: the empty text
        {"<Description>one<b>x</b>two</Description>", "one"},       // the first text run
        {"<Other/><Description>second</Description>", "second"},    // the first of that name
        {"<Description><![CDATA[c<d]]></Description>", "c<d"},
        {"<Description/>", ""},
    };
    // Setting "before" first matters: without it the empty results at the end of the table could
    // come from an earlier row.
    for (const Row& r : reads) {
        back.set("before", true);
        back.fromXmlString(r.xml, true);
        EXPECT_EQ(back.get(), r.text) << r.xml;
    }
    // The reader looks only at top-level elements named "Description"; one nested inside another
    // element is not found.
    back.fromXmlString("<Other>z</Other><Root><Description>nested</Description></Root>", true);
    EXPECT_EQ(back.get(), "");  // no top-level "Description": unchanged
    // An empty input has no document element; the message joins the outer class name with
    // "::Description".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("", true); }),
              "Failed to parse XML in " + outer + "::Description: No document element found");
    // rfind with position 0 only checks that the message starts with the prefix, since the
    // parser's own wording after it is not fixed.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<Description>", true); })
                  .rfind("Failed to parse XML in " + outer + "::Description: ", 0),
              0u);

    // A JSON string is the only value that sets the text; its escapes for quote and newline become
    // real characters.
    back.fromJsonString(R"("q\"uote\nline")", true);
    EXPECT_EQ(back.get(), "q\"uote\nline");
    // A JSON null leaves the stored text as it was.
    back.fromJsonString("null", true);
    EXPECT_EQ(back.get(), "q\"uote\nline");
    // Numbers, booleans, arrays and objects are refused by the JSON library's own type_error, not
    // by an OVK exception, and the text stays unchanged.
    for (const char* other : {"12", "true", "[\"x\"]", R"({"Description":"x"})"})
        EXPECT_THROW(back.fromJsonString(other, true), nlohmann::json::type_error) << other;
    EXPECT_EQ(back.get(), "q\"uote\nline");
    // The JSON parse message uses the type name "InlineDescription", whereas the XML messages
    // above use the XML name "Description".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in " + outer + "::InlineDescription: ", 0),
              0u);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Descriptions and enumerations

TEST(Descriptions, TheFiveClassesBehaveAlike) {
    // One run per class: the outer name is both the trace label and the prefix expected in the
    // parse messages.
    checkDescription<Project::InlineDescription>("Project", EOVKType::PROJECT_INLINE_DESCRIPTION);
    checkDescription<Dataset::InlineDescription>("Dataset", EOVKType::DATASET_INLINE_DESCRIPTION);
    checkDescription<Folder::InlineDescription>("Folder", EOVKType::FOLDER_INLINE_DESCRIPTION);
    checkDescription<ExperimenterGroup::InlineDescription>("ExperimenterGroup",
                                                          EOVKType::EXPERIMENTER_GROUP_INLINE_DESCRIPTION);
    checkDescription<MicrobeamManipulation::InlineDescription>("MicrobeamManipulation",
                                                              EOVKType::MICROBEAM_MANIPULATION_INLINE_DESCRIPTION);
    // Distinct classes despite one type name.
    std::shared_ptr<OVKBaseClass> d = std::make_shared<Dataset::InlineDescription>();
    // fromBase goes by class, not by type name: a Dataset description is not taken as a Project
    // description although both report "InlineDescription".
    EXPECT_EQ(Project::InlineDescription::fromBase(d), nullptr);
    EXPECT_NE(Dataset::InlineDescription::fromBase(d), nullptr);
}

// Byte order puts uppercase before lowercase: "PGI-Documentation" precedes "PhotoAblation" because
// 'G' is below 'h', and "van Gieson" comes last because 'v' is above every uppercase letter.
TEST(Enumerations, AllowedValuesInByteOrder) {
    EXPECT_EQ(values<ExperimentPurpose_Type>(),
              (Names{"Co-localization", "Electrophysiology", "Fluorescent Speckle Microscopy (FSM)", "HightThroughputScreen",
                     "Histology", "Intensity Quantification", "Laser Capture Microdissection (LCM)", "Localization",
                     "Morphometry", "OpticalTrapping", "Other", "PGI-Documentation", "PhotoAblation",
                     "Single Molecule Imaging (SMI)", "TimeLapse"}));
    EXPECT_EQ(values<HystochemistryType_Type>(),
              (Names{"Acid fuschin", "Alcian blue", "Aniline Blue", "Azan", "Chrome alum/haemotoxylin", "Eosin", "Giemsa",
                     "Histochemistry stains", "Isamin blue/eosin", "Masson's trichrome", "Methyl green", "Methylene blue",
                     "Nissl and methylene blue", "Orange G", "Other", "Periodic acid-Schiff reaction (PAS)", "Pyronin G",
                     "Reticulin Stain", "Silver and gold", "Sudan Black and osmium", "Toluidine blue", "van Gieson"}));
    EXPECT_EQ(values<MicrobeamManipulationType_Type>(),
              (Names{"FLIP", "FRAP", "InverseFRAP", "OpticalTrapping", "Other", "Photoablation", "Photoactivation",
                     "Uncaging"}));
    // An enumeration has no pattern; only its list of allowed values restricts it.
    EXPECT_EQ(ExperimentPurpose_Type::getPattern(), "");
    // The type name and the XML name are the class name without the "_Type" suffix.
    EXPECT_EQ(HystochemistryType_Type().getTypeName(), "HystochemistryType");
    EXPECT_EQ(MicrobeamManipulationType_Type().getXMLName(), "MicrobeamManipulationType");
}

TEST(Enumerations, ValuesAreComparedByteForByte) {
    // One attempt to set a text on one of the three enumerations.
    struct Row {
        std::function<void(const std::string&)> set;
        std::string text;
        // An empty failure means the set call must not throw; otherwise the exact validation
        // message is expected.
        std::string failure;  // empty: accepted
    };
    ExperimentPurpose_Type purpose;
    HystochemistryType_Type stain;
    MicrobeamManipulationType_Type kind;
    // Each setter validates, so a text outside the allowed list throws a
    // MerivantOVKValidationException carrying the class name and the text.
    auto p = [&](const std::string& t) { purpose.set(t, true); };
    auto s = [&](const std::string& t) { stain.set(t, true); };
    auto k = [&](const std::string& t) { kind.set(t, true); };
    // The same word can be valid in one enumeration and invalid in another: "PhotoAblation" is a
    // purpose but not a manipulation type, and "Photoablation" is the reverse.
    const std::vector<Row> rows = {
        {p, "PhotoAblation", ""},
        {k, "PhotoAblation", "Invalid MicrobeamManipulationType_Type value: PhotoAblation"},
        {k, "Photoablation", ""},
        {p, "Photoablation", "Invalid ExperimentPurpose_Type value: Photoablation"},
        {p, "OpticalTrapping", ""},
        {k, "OpticalTrapping", ""},
        {k, "Other", ""},
        {p, "HighThroughputScreen", "Invalid ExperimentPurpose_Type value: HighThroughputScreen"},
        {p, "timelapse", "Invalid ExperimentPurpose_Type value: timelapse"},
        {s, "van Gieson", ""},
        {s, "Van Gieson", "Invalid HystochemistryType_Type value: Van Gieson"},
        {s, "Eosin ", "Invalid HystochemistryType_Type value: Eosin "},
        {s, "", "Invalid HystochemistryType_Type value: "},
    };
    // Accepted rows run under EXPECT_NO_THROW; refused rows must throw the validation exception
    // with exactly the expected message.
    for (const Row& r : rows) {
        if (r.failure.empty()) EXPECT_NO_THROW(r.set(r.text)) << r.text;
        else EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.set(r.text); }), r.failure);
    }
    // A refused value keeps the earlier one; assignment validates.
    EXPECT_EQ(stain.get(), "van Gieson");
    // Assignment from text validates like set with the flag and throws; the earlier value stays,
    // as the next check shows.
    EXPECT_THROW(stain = "Gieson", MerivantOVKValidationException);
    EXPECT_EQ(stain.get(), "van Gieson");
    // Without the flag every text is stored and written back unchanged.
    kind.set("frap ", false);
    EXPECT_EQ(kind.toXmlString(true), "frap ");
    // A new enumeration holds the empty text and writes nothing, even with validation on.
    MicrobeamManipulationType_Type fresh;
    EXPECT_EQ(fresh.get(), "");
    EXPECT_EQ(fresh.toXmlString(true), "");
}

TEST(Enumerations, TextFileAndJsonForms) {
    ExperimentPurpose_Type p;
    // The bare text: an element-looking text is stored whole.
    p.fromXmlString("<Histology/>", false);
    EXPECT_EQ(p.get(), "<Histology/>");
    EXPECT_THROW(p.fromXmlString("<Histology/>", true), MerivantOVKValidationException);
    ovktest::TempDir dir;
    // The file's trailing newline is kept in the value, so "Histology\n" fails validation although
    // "Histology" is allowed; without the flag it is stored with the newline.
    ovktest::writeText(dir.file("p.txt"), "Histology\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlFile(dir.file("p.txt"), true); }),
              "Invalid ExperimentPurpose_Type value: Histology\n");
    p.fromXmlFile(dir.file("p.txt"), false);
    EXPECT_EQ(p.get(), "Histology\n");
    p.set("Morphometry", true);
    // Writing to a file gives the bare text with no trailing newline, so the file reads back as
    // exactly "Morphometry".
    p.toXmlFile(dir.file("out.txt"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out.txt")), "Morphometry");
    // A file that does not exist fails with "Failed to open" and the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlFile(dir.file("none"), true); }),
              "Failed to open " + dir.file("none"));

    // For an enumeration, JSON null keeps the value, a string is validated like set, and a number
    // throws the library's type_error.
    p.fromJsonString("null", true);
    EXPECT_EQ(p.get(), "Morphometry");
    p.fromJsonString("\"TimeLapse\"", true);
    EXPECT_EQ(p.get(), "TimeLapse");
    EXPECT_THROW(p.fromJsonString("3", true), nlohmann::json::type_error);
    EXPECT_THROW(p.fromJsonString("\"Time Lapse\"", true), MerivantOVKValidationException);
    // A lone quote is not valid JSON; the message names the class with its "_Type" suffix, unlike
    // the XML type name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString("\"", true); })
                  .rfind("Failed to parse JSON in ExperimentPurpose_Type: ", 0),
              0u);
    // A bare word is also not valid JSON, and the message still names the class.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { HystochemistryType_Type().fromJsonString("x", true); })
                  .rfind("Failed to parse JSON in HystochemistryType_Type: ", 0),
              0u);
}

TEST(Registry, EnumeratorsAndTheFactory) {
    // The object to look up, the enumerator name and number expected for its EOVKType, and its
    // type name.
    struct Row {
        std::shared_ptr<OVKBaseClass> object;
        std::string enumerator;
        int value;
        std::string typeName;
    };
    // Each description class and each enumeration has its own enumerator, even where type names
    // repeat.
    const std::vector<Row> rows = {
        {std::make_shared<Project>(), "PROJECT", 0x7C6B7B, "Project"},
        {std::make_shared<Dataset>(), "DATASET", 0x97EF4E, "Dataset"},
        {std::make_shared<Folder>(), "FOLDER", 0xFBD340, "Folder"},
        {std::make_shared<Experimenter>(), "EXPERIMENTER", 0x990AFB, "Experimenter"},
        {std::make_shared<ExperimenterGroup>(), "EXPERIMENTER_GROUP", 0x8AB40B, "ExperimenterGroup"},
        {std::make_shared<Experiment>(), "EXPERIMENT", 0x76941D, "Experiment"},
        {std::make_shared<MicrobeamManipulation>(), "MICROBEAM_MANIPULATION", 0x998547, "MicrobeamManipulation"},
        {std::make_shared<MicrobeamManipulation::InlineAnnotationRef>(), "MICROBEAM_MANIPULATION_INLINE_ANNOTATION_REF",
         0xB8CF43, "MicrobeamManipulation::InlineAnnotationRef"},
        {std::make_shared<Project::InlineDescription>(), "PROJECT_INLINE_DESCRIPTION", 0x7FA638, "InlineDescription"},
        {std::make_shared<Dataset::InlineDescription>(), "DATASET_INLINE_DESCRIPTION", 0x9354FF, "InlineDescription"},
        {std::make_shared<Folder::InlineDescription>(), "FOLDER_INLINE_DESCRIPTION", 0x1F1649, "InlineDescription"},
        {std::make_shared<ExperimenterGroup::InlineDescription>(), "EXPERIMENTER_GROUP_INLINE_DESCRIPTION", 0xFC3A77,
         "InlineDescription"},
        {std::make_shared<MicrobeamManipulation::InlineDescription>(), "MICROBEAM_MANIPULATION_INLINE_DESCRIPTION",
         0xD13BAA, "InlineDescription"},
        {std::make_shared<ExperimentPurpose_Type>(), "EXPERIMENT_PURPOSE_TYPE", 0x717CD5, "ExperimentPurpose"},
        {std::make_shared<HystochemistryType_Type>(), "HYSTOCHEMISTRY_TYPE_TYPE", 0x7EFEB5, "HystochemistryType"},
        {std::make_shared<MicrobeamManipulationType_Type>(), "MICROBEAM_MANIPULATION_TYPE_TYPE", 0x57AB30,
         "MicrobeamManipulationType"},
    };
    // The trace names the enumerator, so a failure shows which row broke.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.enumerator);
        // OVKTypeToString and OVKTypeToValue must give exactly the name and the number in the row.
        EXPECT_EQ(OVKUtils::OVKTypeToString(r.object->getOVKType()), r.enumerator);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(r.object->getOVKType()), r.value);
        EXPECT_EQ(r.object->getTypeName(), r.typeName);
        // The factory must return a new object of the same EOVKType with no children, for every
        // type in the table.
        auto made = OVKUtils::createElementFromType(r.object->getOVKType());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getOVKType(), r.object->getOVKType());
        EXPECT_TRUE(made->getChildren().empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Project and dataset

TEST(Project, ExactXml) {
    Project p;
    // Without validation an empty project writes a self-closing element; with validation the
    // missing identifier is the first thing refused.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Project />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut ID in Project is required");
    p.setName("P & Q", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut ID in Project is required");
    // The name's "&" is escaped as "&amp;" in the attribute, and the missing identifier is simply
    // left out.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Project Name=\"P &amp; Q\" />\n");
    // An identifier never set is present: an empty attribute, also when validating.
    p.setID(std::make_shared<ProjectID_Type>(), true);
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Project Name=\"P &amp; Q\" ID=\"\" />\n");
    Project back;
    // Reading it back with validation refuses the empty value; the message has two spaces because
    // the empty value sits between "value" and "with".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(p.toXmlString(false), true); }),
              "Invalid value  with pattern " + ProjectID_Type::getPattern());

    p.setID(value<ProjectID_Type>("Project:1"), true);
    p.setDescription(description<Project::InlineDescription>("about"), true);
    p.setExperimenterGroupRef(ref<ExperimenterGroupRef, ExperimenterGroupID_Type>("ExperimenterGroup:1"), true);
    p.setExperimenterRef(experimenter("Experimenter:1"), true);
    // A reference whose type name is not "DatasetRef", placed in the list next to a null pointer.
    auto other = std::make_shared<OtherDatasetRef>();
    other->setID(value<DatasetID_Type>("Dataset:0"), true);
    // The list keeps all four entries as given, but only the two plain DatasetRef items are
    // written; the other-named one and the null are skipped.
    p.setDatasetRef_List({ref<DatasetRef, DatasetID_Type>("Dataset:1"), other, nullptr,
                          ref<DatasetRef, DatasetID_Type>("Dataset:2")},
                         true);
    p.addToAnnotationRef_List(annotation("Annotation:1"), true);
    EXPECT_EQ(p.getDatasetRef_List().size(), 4u);  // stored as given
    // Children are written as Description, ExperimenterRef, ExperimenterGroupRef, the datasets,
    // then the annotations, whatever order the setters were called in.
    const std::string text = p.toXmlString(true);
    EXPECT_EQ(text, kDecl +
                        "<Project Name=\"P &amp; Q\" ID=\"Project:1\">\n"
                        "  <Description>about</Description>\n"
                        "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                        "  <ExperimenterGroupRef ID=\"ExperimenterGroup:1\" />\n"
                        "  <DatasetRef ID=\"Dataset:1\" />\n"
                        "  <DatasetRef ID=\"Dataset:2\" />\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                        "</Project>\n");
    // Reading the written text and writing it again must give the same text, so reading loses
    // nothing that writing produced.
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);
    // Inside the project an empty description is an empty element in the short form.
    p.setDescription(std::make_shared<Project::InlineDescription>(), true);
    p.clearDatasetRef_List();
    // An AnnotationRef without identifier is written as a bare element without validation and
    // refused with validation.
    p.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), true);
    EXPECT_EQ(p.toXmlString(false), kDecl +
                                        "<Project Name=\"P &amp; Q\" ID=\"Project:1\">\n"
                                        "  <Description />\n"
                                        "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                                        "  <ExperimenterGroupRef ID=\"ExperimenterGroup:1\" />\n"
                                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                        "  <AnnotationRef />\n"
                                        "</Project>\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut ID in AnnotationRef is required");

    // getSubElements lists the kinds in its own order, with ExperimenterGroupRef first, which
    // differs from the order in which children are written.
    EXPECT_EQ(typeNames(p.getSubElements()),
              (Names{"ExperimenterGroupRef", "InlineDescription", "ExperimenterRef", "DatasetRef", "AnnotationRef"}));
    // Index 1 is the description, and it converts to Project's own description class.
    EXPECT_NE(Project::InlineDescription::fromBase(p.getSubElements()[1]), nullptr);
    EXPECT_TRUE(p.getChildren().empty());
    EXPECT_TRUE(Project::getNameAllowedValues().empty());
    // A default project has none of these members, and each getter throws "<member> has no value";
    // a new project is used on each pass.
    for (const char* name : {"Name", "ID", "Description", "ExperimenterRef", "ExperimenterGroupRef"}) {
        const Project none;
        const std::string n = name;
        // The lambda picks the getter by name, so one message check covers all five members.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                      if (n == "Name") none.getName();
                      else if (n == "ID") none.getID();
                      else if (n == "Description") none.getDescription();
                      else if (n == "ExperimenterRef") none.getExperimenterRef();
                      else none.getExperimenterGroupRef();
                  }),
                  n + " has no value");
    }
}

TEST(Project, XmlReadingOrder) {
    Project p;
    p.setName("old", true);
    p.setID(value<ProjectID_Type>("Project:0"), true);
    auto desc = description<Project::InlineDescription>("kept");
    p.setDescription(desc, true);
    auto owner = experimenter("Experimenter:0");
    p.setExperimenterRef(owner, true);
    p.addToDatasetRef_List(ref<DatasetRef, DatasetID_Type>("Dataset:0"), true);
    // The name is read before the identifier's check, which keeps the old identifier.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Project Name=\"new\"/>", true); }),
              "Attribut ID in Project is required");
    EXPECT_EQ(p.getName(), "new");
    EXPECT_EQ(p.getID()->get(), "Project:0");
    // With no Name attribute the name is cleared before the missing identifier stops the read; the
    // dataset list is untouched because lists come later.
    EXPECT_THROW(p.fromXmlString("<Project/>", true), MerivantOVKValidationException);
    EXPECT_FALSE(p.hasName());
    EXPECT_EQ(p.getDatasetRef_List().size(), 1u);

    // Without children: the single children stay, the lists go; without "Name" the name goes.
    p.setName("n", true);
    // An unknown attribute and an unknown child are ignored; the missing Name still clears the
    // name.
    p.fromXmlString("<Project ID=\"Project:2\" Other=\"x\"><Unknown/></Project>", true);
    EXPECT_FALSE(p.hasName());
    EXPECT_EQ(p.getID()->get(), "Project:2");
    // Single children stay when no element of that kind is present, but the lists are emptied even
    // though the input holds no list items.
    EXPECT_EQ(p.getDescription(), desc);
    EXPECT_EQ(p.getExperimenterRef(), owner);
    EXPECT_TRUE(p.getDatasetRef_List().empty());

    // The first of several single children; list items in document order.
    p.fromXmlString("<Project ID=\"Project:3\"><DatasetRef ID=\"Dataset:2\"/><Description>first</Description>"
                    "<AnnotationRef ID=\"Annotation:1\"/><Description>second</Description><DatasetRef ID=\"Dataset:1\"/>"
                    "<ExperimenterRef ID=\"Experimenter:1\"/><ExperimenterRef ID=\"Experimenter:2\"/></Project>",
                    true);
    EXPECT_EQ(p.getDescription()->get(), "first");
    EXPECT_EQ(p.getExperimenterRef()->getID()->get(), "Experimenter:1");
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:2", "Dataset:1"}));
    EXPECT_EQ(ids(p.getAnnotationRef_List()), (Names{"Annotation:1"}));

    // The identifier checks its own kind in XML; a failing item keeps those read before it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Project ID=\"Dataset:1\"/>", true); }),
              "Invalid value Dataset:1 with pattern " + ProjectID_Type::getPattern());
    EXPECT_FALSE(p.hasID());
    // Without the flag the same identifier is stored as written.
    p.fromXmlString("<Project ID=\"Dataset:1\"/>", false);
    EXPECT_EQ(p.getID()->get(), "Dataset:1");
    // The first DatasetRef is kept, the one without identifier throws, and the AnnotationRef after
    // it is never read.
    EXPECT_THROW(p.fromXmlString("<Project ID=\"Project:4\"><DatasetRef ID=\"Dataset:1\"/><DatasetRef/>"
                                 "<AnnotationRef ID=\"Annotation:9\"/></Project>",
                                 true),
                 MerivantOVKValidationException);
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:1"}));
    // The annotation list has been empty since the childless read above.
    EXPECT_TRUE(p.getAnnotationRef_List().empty());

    // Neither a wrong root nor an empty input changes anything: the identifier is still the one
    // read by the failing call above, which replaced it before the list failure.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("<Dataset ID=\"Project:5\"/>", true); }),
              "Failed to parse XML in Project: root element should be Project but is Dataset");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("", true); }),
              "Failed to parse XML in Project: No document element found");
    EXPECT_EQ(p.getID()->get(), "Project:4");
}

TEST(Project, Json) {
    Project p;
    // The short forms: a key named after the referenced kind holds text, which becomes "<Kind>:"
    // plus the part after the first "/", or the whole text when there is none. "na" is skipped.
    // "Dataset:3" becomes "Dataset:Dataset:3" because the prefix is always added.
    p.fromJsonString(R"({"Name":"n","ID":"Dataset:9","Description":"d <x>","Experimenter":"lab/7",
                         "ExperimenterRef":{"ID":"Experimenter:8"},"ExperimenterGroup":"g",
                         "Dataset":["a/b/c","na","Dataset:3"],"DatasetRef":[{"ID":"Dataset:4"}],
                         "Annotation":"x","AnnotationRef":null})",
                     true);
    EXPECT_EQ(p.getName(), "n");
    // From JSON only the generic identifier check applies, so a dataset identifier is accepted for
    // a project.
    EXPECT_EQ(p.getID()->get(), "Dataset:9");  // only the generic check from JSON
    // The description text is taken as it is; its angle brackets are not parsed.
    EXPECT_EQ(p.getDescription()->get(), "d <x>");
    EXPECT_EQ(p.getExperimenterRef()->getID()->get(), "Experimenter:8");  // the ordinary key wins
    // With no "ExperimenterGroupRef" key, the short form "g" gives "ExperimenterGroup:g".
    EXPECT_EQ(p.getExperimenterGroupRef()->getID()->get(), "ExperimenterGroup:g");
    // Items from the short form come first, in their order, then the items of the ordinary list
    // key.
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:b/c", "Dataset:Dataset:3", "Dataset:4"}));
    // A single string in place of an array gives a list of one.
    EXPECT_EQ(ids(p.getAnnotationRef_List()), (Names{"Annotation:x"}));

    // Absent and null keys and "na" keep single members; lists are read anew.
    p.fromJsonString(R"({"Name":null,"Experimenter":"na","Dataset":"one","Annotation":{"k":"a/1","l":"na"}})", true);
    EXPECT_EQ(p.getName(), "n");
    EXPECT_EQ(p.getExperimenterRef()->getID()->get(), "Experimenter:8");
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:one"}));
    EXPECT_EQ(ids(p.getAnnotationRef_List()), (Names{"Annotation:1"}));
    // A short form that is not "na" replaces the single reference; the absent "Dataset" key
    // empties that list.
    p.fromJsonString(R"({"Experimenter":"e"})", true);
    EXPECT_EQ(p.getExperimenterRef()->getID()->get(), "Experimenter:e");
    EXPECT_TRUE(p.getDatasetRef_List().empty());
    // A null short form adds nothing, so the list holds only the ordinary key's item.
    p.fromJsonString(R"({"Dataset":null,"DatasetRef":[{"ID":"Dataset:1"}]})", true);
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:1"}));

    // A failure on a single member leaves the lists; one inside the annotations comes after
    // the datasets were replaced.
    EXPECT_THROW(p.fromJsonString(R"({"Name":5,"DatasetRef":[]})", true), nlohmann::json::type_error);
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:1"}));
    EXPECT_THROW(p.fromJsonString(R"({"Experimenter":7})", true), nlohmann::json::type_error);
    EXPECT_THROW(p.fromJsonString(R"({"Description":{"Description":"x"}})", true), nlohmann::json::type_error);
    p.addToAnnotationRef_List(annotation("Annotation:5"), true);
    // Datasets are read before annotations: the dataset list is already replaced when the second
    // annotation fails, and the annotation list keeps only "ok", read before the failing item; the
    // earlier Annotation:5 is gone.
    EXPECT_THROW(p.fromJsonString(R"({"Dataset":"z","Annotation":["ok",5]})", true), nlohmann::json::type_error);
    EXPECT_EQ(ids(p.getDatasetRef_List()), (Names{"Dataset:z"}));
    EXPECT_EQ(ids(p.getAnnotationRef_List()), (Names{"Annotation:ok"}));
    // The generic check requires a colon; a refused identifier from JSON leaves the stored one,
    // unlike the XML read, which clears it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"ID":"nocolon"})", true); }),
              lsidFailure("nocolon"));
    EXPECT_EQ(p.getID()->get(), "Dataset:9");

    // A value that is not an object empties the lists and nothing else.
    for (const char* text : {"[1]", "\"text\"", "3", "null"}) {
        // The lists are refilled before each pass, so each value is shown to empty them by itself.
        p.addToDatasetRef_List(ref<DatasetRef, DatasetID_Type>("Dataset:1"), true);
        p.addToAnnotationRef_List(annotation("Annotation:1"), true);
        p.fromJsonString(text, true);
        EXPECT_TRUE(p.getDatasetRef_List().empty()) << text;
        EXPECT_TRUE(p.getAnnotationRef_List().empty()) << text;
        EXPECT_EQ(p.getName(), "n");
        EXPECT_TRUE(p.hasExperimenterRef());
    }
    // Unbalanced JSON gives a parse failure whose message names the class.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString("{", true); }).rfind("Failed to parse JSON in Project: ", 0), 0u);
}

TEST(Dataset, ExactXmlAndJson) {
    Dataset d;
    // Identifier first: a dataset without one is refused when validating.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }), "Attribut ID in Dataset is required");
    d.setID(value<DatasetID_Type>("Dataset:1"), true);
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Dataset ID=\"Dataset:1\" />\n");
    d.setName("images", true);
    d.setDescription(description<Dataset::InlineDescription>("d"), true);
    d.setExperimenterGroupRef(ref<ExperimenterGroupRef, ExperimenterGroupID_Type>("ExperimenterGroup:1"), true);
    auto other = std::make_shared<OtherImageRef>();
    other->setID(value<ImageID_Type>("Image:0"), true);
    // The item whose type name is "OtherImageRef" is kept in the list but not written.
    d.setImageRef_List({image("Image:1"), other, image("Image:2")}, true);
    d.addToAnnotationRef_List(annotation("Annotation:1"), true);
    // Dataset children come out as Description, ExperimenterGroupRef, ImageRef, then
    // AnnotationRef.
    const std::string text = d.toXmlString(true);
    EXPECT_EQ(text, kDecl +
                        "<Dataset Name=\"images\" ID=\"Dataset:1\">\n"
                        "  <Description>d</Description>\n"
                        "  <ExperimenterGroupRef ID=\"ExperimenterGroup:1\" />\n"
                        "  <ImageRef ID=\"Image:1\" />\n"
                        "  <ImageRef ID=\"Image:2\" />\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                        "</Dataset>\n");
    // Validating the items of a list happens while writing, so one ImageRef without identifier
    // makes the whole write fail.
    d.addToImageRef_List(std::make_shared<ImageRef>(), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }), "Attribut ID in ImageRef is required");

    Dataset back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);
    // The name is read before the identifier's check, so the new name stays and the old identifier
    // is kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<Dataset Name=\"x\"/>", true); }),
              "Attribut ID in Dataset is required");
    EXPECT_EQ(back.getName(), "x");
    EXPECT_EQ(back.getID()->get(), "Dataset:1");
    // A declaration and a comment alone hold no document element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<?xml version=\"1.0\"?><!-- c -->", true); }),
              "Failed to parse XML in Dataset: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<DatasetRef/>", true); }),
              "Failed to parse XML in Dataset: root element should be Dataset but is DatasetRef");
    // Without children the single children stay.
    back.fromXmlString("<Dataset ID=\"Dataset:2\"/>", true);
    EXPECT_EQ(back.getDescription()->get(), "d");
    EXPECT_TRUE(back.hasExperimenterGroupRef());
    EXPECT_TRUE(back.getImageRef_List().empty());

    // "na" keeps the group reference; "lab/3" gives "Image:3"; "Image:4" gets the prefix again;
    // the ImageRef item follows the short forms.
    back.fromJsonString(R"({"ID":"Project:1","Experimenter":"x/y","ExperimenterGroup":"na",
                            "Image":["lab/3","na","Image:4"],"ImageRef":[{"ID":"Image:5"}],"Annotation":"a"})",
                        true);
    EXPECT_EQ(back.getID()->get(), "Project:1");
    EXPECT_EQ(back.getExperimenterRef()->getID()->get(), "Experimenter:y");
    EXPECT_EQ(back.getExperimenterGroupRef()->getID()->get(), "ExperimenterGroup:1");
    EXPECT_EQ(ids(back.getImageRef_List()), (Names{"Image:3", "Image:Image:4", "Image:5"}));
    EXPECT_EQ(ids(back.getAnnotationRef_List()), (Names{"Annotation:a"}));
    // With the flag off, the ordinary ExperimenterGroupRef key replaces the single reference, and
    // a string short form still gives a one-item list.
    back.fromJsonString(R"({"Image":"one","ExperimenterGroupRef":{"ID":"ExperimenterGroup:2"}})", false);
    EXPECT_EQ(ids(back.getImageRef_List()), (Names{"Image:one"}));
    EXPECT_EQ(back.getExperimenterGroupRef()->getID()->get(), "ExperimenterGroup:2");
    // An empty array is not an object: lists empty, identifier kept.
    back.fromJsonString("[]", true);
    EXPECT_TRUE(back.getImageRef_List().empty());
    EXPECT_EQ(back.getID()->get(), "Project:1");

    // Dataset lists its description first among sub-elements, so index 0 converts to Dataset's
    // description class.
    EXPECT_EQ(typeNames(back.getSubElements()),
              (Names{"InlineDescription", "ImageRef", "ExperimenterGroupRef", "ExperimenterRef", "AnnotationRef"}));
    EXPECT_NE(Dataset::InlineDescription::fromBase(back.getSubElements()[0]), nullptr);
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Dataset().getExperimenterGroupRef(); }), "ExperimenterGroupRef has no value");
}

// ---------------------------------------------------------------------------------------------
// Folder

TEST(Folder, WritesIdBeforeNameAndListsByKind) {
    Folder f;
    // Unvalidated, an empty folder writes a self-closing element; validated, the identifier is
    // required.
    EXPECT_EQ(f.toXmlString(false), kDecl + "<Folder />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut ID in Folder is required");
    f.setID(std::make_shared<FolderID_Type>(), true);
    f.setName("n", true);
    // Folder writes ID before Name, the reverse of Project and Dataset.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<Folder ID=\"\" Name=\"n\" />\n");

    // Interleaved children, a self-reference and a repeated one: read per list, written by list.
    const std::string in =
        "<Folder Name=\"root\" ID=\"Folder:1\"><AnnotationRef ID=\"Annotation:1\"/><ROIRef ID=\"ROI:1\"/>"
        "<FolderRef ID=\"Folder:1\"/><ImageRef ID=\"Image:1\"/><FolderRef ID=\"Folder:2\"/><FolderRef ID=\"Folder:2\"/>"
        "<Description>top</Description><Description>next</Description></Folder>";
    f.fromXmlString(in, true);
    const std::string text = f.toXmlString(true);
    // Children are grouped by kind (Description, FolderRef, ImageRef, ROIRef, AnnotationRef),
    // whatever their order in the input.
    EXPECT_EQ(text, kDecl +
                        "<Folder ID=\"Folder:1\" Name=\"root\">\n"
                        "  <Description>top</Description>\n"
                        "  <FolderRef ID=\"Folder:1\" />\n"
                        "  <FolderRef ID=\"Folder:2\" />\n"
                        "  <FolderRef ID=\"Folder:2\" />\n"
                        "  <ImageRef ID=\"Image:1\" />\n"
                        "  <ROIRef ID=\"ROI:1\" />\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                        "</Folder>\n");
    Folder back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);
    // The sub-element order differs from the write order; index 1 is the description.
    EXPECT_EQ(typeNames(f.getSubElements()), (Names{"FolderRef", "InlineDescription", "ImageRef", "AnnotationRef", "ROIRef"}));
    EXPECT_NE(Folder::InlineDescription::fromBase(f.getSubElements()[1]), nullptr);
    EXPECT_TRUE(Folder::getNameAllowedValues().empty());
}

TEST(Folder, XmlFailuresAndPartialReads) {
    Folder f;
    f.fromXmlString("<Folder ID=\"Folder:1\" Name=\"root\"><Description>d</Description><ImageRef ID=\"Image:1\"/>"
                    "<ROIRef ID=\"ROI:1\"/></Folder>",
                    true);
    // The identifier is tested before anything changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromXmlString("<Folder Name=\"x\"/>", true); }),
              "Attribut ID in Folder is required");
    // The missing identifier is found before the name is touched, unlike Project, which reads the
    // name first.
    EXPECT_EQ(f.getName(), "root");
    EXPECT_EQ(f.getID()->get(), "Folder:1");
    // An identifier of another kind: reset and refused; nothing after it is reached.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromXmlString("<Folder ID=\"Image:1\" Name=\"y\"/>", true); }),
              "Invalid value Image:1 with pattern " + FolderID_Type::getPattern());
    // The identifier is cleared and the read stops, so the name "root" and the image list are
    // unchanged.
    EXPECT_FALSE(f.hasID());
    EXPECT_EQ(f.getName(), "root");
    EXPECT_EQ(ids(f.getImageRef_List()), (Names{"Image:1"}));
    // A failing item keeps the items before it; later lists are untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<Folder ID=\"Folder:2\"><ImageRef ID=\"Image:2\"/><ImageRef/></Folder>", true); }),
              "Attribut ID in ImageRef is required");
    // The name is cleared and the image list replaced up to the failing item; the ROI list, read
    // later, and the description stay.
    EXPECT_EQ(ids(f.getImageRef_List()), (Names{"Image:2"}));
    EXPECT_EQ(ids(f.getROIRef_List()), (Names{"ROI:1"}));
    EXPECT_FALSE(f.hasName());
    EXPECT_EQ(f.getDescription()->get(), "d");
    // Without the flag an image identifier is stored on a folder.
    f.fromXmlString("<Folder ID=\"Image:1\"/>", false);
    EXPECT_EQ(f.getID()->get(), "Image:1");
    // The root element is checked even with the flag off.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<FolderRef ID=\"Folder:1\"/>", false); }),
              "Failed to parse XML in Folder: root element should be Folder but is FolderRef");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Folder().getDescription(); }), "Description has no value");
}

TEST(Folder, Json) {
    Folder f;
    // "n/a" is not "na", so it is split at the slash into "Annotation:a"; ROIRef as an object is
    // read by its values; a text without "/" such as "x" is kept whole after the prefix.
    f.fromJsonString(R"({"ID":"Image:1","Name":"n","Description":"d","Folder":["a/b/c","na","x"],
                         "FolderRef":[{"ID":"Folder:9"}],"Image":"i","ImageRef":[{"ID":"Image:2"}],
                         "ROI":["r"],"ROIRef":{"only":{"ID":"ROI:3"}},"Annotation":"n/a"})",
                     true);
    EXPECT_EQ(f.getID()->get(), "Image:1");
    EXPECT_EQ(f.getName(), "n");
    EXPECT_EQ(f.getDescription()->get(), "d");
    EXPECT_EQ(ids(f.getFolderRef_List()), (Names{"Folder:b/c", "Folder:x", "Folder:9"}));
    EXPECT_EQ(ids(f.getImageRef_List()), (Names{"Image:i", "Image:2"}));
    EXPECT_EQ(ids(f.getROIRef_List()), (Names{"ROI:r", "ROI:3"}));
    EXPECT_EQ(ids(f.getAnnotationRef_List()), (Names{"Annotation:a"}));
    // Null keeps the name and the identifier; the absent "Folder" key empties the folder list.
    f.fromJsonString(R"({"Name":null,"ID":null})", true);
    EXPECT_EQ(f.getName(), "n");
    EXPECT_TRUE(f.getFolderRef_List().empty());
    // A number for the name throws the JSON library's type error.
    EXPECT_THROW(f.fromJsonString(R"({"Name":1})", true), nlohmann::json::type_error);
    // A failure in one list leaves the later ones as they were.
    f.addToAnnotationRef_List(annotation("Annotation:1"), true);
    // A boolean in the image list throws, and the annotation list, read later, keeps its item.
    EXPECT_THROW(f.fromJsonString(R"({"Image":[true]})", true), nlohmann::json::type_error);
    EXPECT_EQ(ids(f.getAnnotationRef_List()), (Names{"Annotation:1"}));
    f.addToFolderRef_List(ref<FolderRef, FolderID_Type>("Folder:1"), true);
    // A string value empties all lists and leaves the name.
    f.fromJsonString("\"text\"", true);
    EXPECT_TRUE(f.getFolderRef_List().empty());
    EXPECT_TRUE(f.getAnnotationRef_List().empty());
    EXPECT_EQ(f.getName(), "n");
}

// ---------------------------------------------------------------------------------------------
// Experimenters and groups

TEST(Experimenter, XmlAttributesInTheirOrder) {
    Experimenter e;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut ID in Experimenter is required");
    e.setID(value<ExperimenterID_Type>("Experimenter:1"), true);
    e.setLastName("L", true);
    // Experimenter writes the identifier before the name attributes.
    EXPECT_EQ(e.toXmlString(true), kDecl + "<Experimenter ID=\"Experimenter:1\" LastName=\"L\" />\n");

    // The attributes come in any order; the e-mail text is not checked, and an empty FirstName is
    // kept as an empty attribute.
    e.fromXmlString("<Experimenter UserName=\"u\" Email=\"not an address\" Institution=\"I\" MiddleName=\"M\" "
                    "ID=\"Experimenter:2\" LastName=\"L\" FirstName=\"\"><AnnotationRef ID=\"Annotation:1\"/></Experimenter>",
                    true);
    const std::string text = e.toXmlString(true);
    // Written order is ID, FirstName, MiddleName, LastName, Email, Institution, UserName.
    EXPECT_EQ(text, kDecl +
                        "<Experimenter ID=\"Experimenter:2\" FirstName=\"\" MiddleName=\"M\" LastName=\"L\" "
                        "Email=\"not an address\" Institution=\"I\" UserName=\"u\">\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n</Experimenter>\n");
    // Without the identifier: refused with the flag before anything changes, read without it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlString("<Experimenter Email=\"x\"/>", true); }),
              "Attribut ID in Experimenter is required");
    // The refused read changed nothing, so the whole document is written as before.
    EXPECT_EQ(e.toXmlString(true), text);
    // An identifier of another kind is reset and refused; the texts and the list stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { e.fromXmlString("<Experimenter ID=\"Project:1\" Email=\"new\"/>", true); }),
              "Invalid value Project:1 with pattern " + ExperimenterID_Type::getPattern());
    // The e-mail and the list stay, so the failure comes before any text attribute is read.
    EXPECT_FALSE(e.hasID());
    EXPECT_EQ(e.getEmail(), "not an address");
    EXPECT_EQ(e.getAnnotationRef_List().size(), 1u);
    // Without the flag a missing identifier is accepted; attributes not present are cleared and
    // the list is emptied.
    e.fromXmlString("<Experimenter FirstName=\"F\"/>", false);
    EXPECT_FALSE(e.hasEmail());
    EXPECT_FALSE(e.hasID());
    EXPECT_TRUE(e.getAnnotationRef_List().empty());
    EXPECT_EQ(e.toXmlString(false), kDecl + "<Experimenter FirstName=\"F\" />\n");
    EXPECT_EQ(typeNames(e.getSubElements()), (Names{"AnnotationRef"}));
    // None of the six text attributes has an allowed-value list, so any text is stored.
    for (auto allowed : {&Experimenter::getFirstNameAllowedValues, &Experimenter::getMiddleNameAllowedValues,
                         &Experimenter::getLastNameAllowedValues, &Experimenter::getEmailAllowedValues,
                         &Experimenter::getInstitutionAllowedValues, &Experimenter::getUserNameAllowedValues})
        EXPECT_TRUE(allowed().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Experimenter().getUserName(); }), "UserName has no value");
    // The root name must match exactly; "Experimenters" is refused.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlString("<Experimenters/>", false); }),
              "Failed to parse XML in Experimenter: root element should be Experimenter but is Experimenters");
}

TEST(Experimenter, Json) {
    Experimenter e;
    e.setEmail("kept", true);
    // From JSON the generic check lets a project identifier through.
    e.fromJsonString(R"({"ID":"Project:1","FirstName":"F","Annotation":["x/y","na","z"],
                         "AnnotationRef":[{"ID":"Annotation:3"}]})",
                     true);
    EXPECT_EQ(e.getID()->get(), "Project:1");
    EXPECT_EQ(e.getFirstName(), "F");
    EXPECT_EQ(e.getEmail(), "kept");  // absent: unchanged
    // "x/y" gives "y" and "z" is kept whole after the prefix; "na" is skipped; the AnnotationRef
    // item comes last.
    EXPECT_EQ(ids(e.getAnnotationRef_List()), (Names{"Annotation:y", "Annotation:z", "Annotation:3"}));
    // The first name fails before the list is read, so the list keeps its three items.
    EXPECT_THROW(e.fromJsonString(R"({"FirstName":1})", true), nlohmann::json::type_error);
    EXPECT_EQ(e.getAnnotationRef_List().size(), 3u);
    e.fromJsonString(R"({"UserName":"u"})", true);  // no merge with the earlier list
    EXPECT_TRUE(e.getAnnotationRef_List().empty());
    e.addToAnnotationRef_List(annotation("Annotation:1"), true);
    // An array empties the list and leaves the identifier and user name.
    e.fromJsonString("[{\"ID\":\"Experimenter:1\"}]", true);
    EXPECT_TRUE(e.getAnnotationRef_List().empty());
    EXPECT_EQ(e.getID()->get(), "Project:1");
    EXPECT_EQ(e.getUserName(), "u");
}

TEST(ExperimenterGroup, ExactXml) {
    ExperimenterGroup g;
    g.setName("lab", true);
    // Without an identifier, validation fails even though the group has a name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.toXmlString(true); }),
              "Attribut ID in ExperimenterGroup is required");
    EXPECT_EQ(g.toXmlString(false), kDecl + "<ExperimenterGroup Name=\"lab\" />\n");
    g.setID(value<ExperimenterGroupID_Type>("ExperimenterGroup:1"), true);
    g.addToAnnotationRef_List(annotation("Annotation:1"), true);
    auto other = std::make_shared<OtherLeader>();
    other->setID(value<ExperimenterID_Type>("Experimenter:0"), true);
    // The other-named leader is stored but not written; only the plain Leader appears.
    g.setLeader_List({ref<Leader, ExperimenterID_Type>("Experimenter:1"), other}, true);
    g.addToExperimenterRef_List(experimenter("Experimenter:1"), true);
    g.addToExperimenterRef_List(experimenter("Experimenter:2"), true);
    g.setDescription(description<ExperimenterGroup::InlineDescription>("people"), true);
    const std::string text = g.toXmlString(true);
    // Order written: Description, ExperimenterRef, Leader, AnnotationRef, though the setters ran
    // in another order.
    EXPECT_EQ(text, kDecl +
                        "<ExperimenterGroup Name=\"lab\" ID=\"ExperimenterGroup:1\">\n"
                        "  <Description>people</Description>\n"
                        "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                        "  <ExperimenterRef ID=\"Experimenter:2\" />\n"
                        "  <Leader ID=\"Experimenter:1\" />\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                        "</ExperimenterGroup>\n");
    ExperimenterGroup back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);
    // The sub-element list starts with the description, which converts to the group's own
    // description class.
    EXPECT_EQ(typeNames(g.getSubElements()), (Names{"InlineDescription", "ExperimenterRef", "Leader", "AnnotationRef"}));
    EXPECT_NE(ExperimenterGroup::InlineDescription::fromBase(g.getSubElements()[0]), nullptr);
    EXPECT_TRUE(ExperimenterGroup::getNameAllowedValues().empty());
}

TEST(ExperimenterGroup, Reading) {
    ExperimenterGroup g;
    // With the attribute repeated, the first value "a" is taken; only the first of two
    // descriptions is kept.
    g.fromXmlString("<ExperimenterGroup Name=\"a\" Name=\"b\" ID=\"ExperimenterGroup:1\"><Description>d</Description>"
                    "<Description>e</Description><Leader ID=\"Experimenter:3\"/></ExperimenterGroup>",
                    true);
    EXPECT_EQ(g.getName(), "a");
    EXPECT_EQ(g.getDescription()->get(), "d");
    EXPECT_EQ(ids(g.getLeader_List()), (Names{"Experimenter:3"}));
    // The name is replaced before the identifier's check; the rest stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.fromXmlString("<ExperimenterGroup Name=\"c\"/>", true); }),
              "Attribut ID in ExperimenterGroup is required");
    EXPECT_EQ(g.getName(), "c");
    EXPECT_EQ(g.getID()->get(), "ExperimenterGroup:1");
    EXPECT_EQ(g.getLeader_List().size(), 1u);
    // Without the flag the identifier goes; without children the description stays.
    g.fromXmlString("<ExperimenterGroup/>", false);
    // getID on a missing identifier throws "ID has no value".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.getID(); }), "ID has no value");
    EXPECT_EQ(g.getDescription()->get(), "d");
    EXPECT_TRUE(g.getLeader_List().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromXmlString("", true); }),
              "Failed to parse XML in ExperimenterGroup: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromXmlString("<Experimenter/>", true); }),
              "Failed to parse XML in ExperimenterGroup: root element should be ExperimenterGroup but is Experimenter");

    // Only the first "/" splits: "lab/x/y" gives "Experimenter:x/y".
    g.fromJsonString(R"({"Name":"j","ID":"Folder:1","Description":"jd","Experimenter":["lab/x/y","na"],
                         "ExperimenterRef":[{"ID":"Experimenter:2"}],"Leader":[{"ID":"Experimenter:4"}],
                         "Annotation":"a"})",
                     true);
    EXPECT_EQ(g.getName(), "j");
    EXPECT_EQ(g.getID()->get(), "Folder:1");
    EXPECT_EQ(g.getDescription()->get(), "jd");
    EXPECT_EQ(ids(g.getExperimenterRef_List()), (Names{"Experimenter:x/y", "Experimenter:2"}));
    EXPECT_EQ(ids(g.getLeader_List()), (Names{"Experimenter:4"}));
    EXPECT_EQ(ids(g.getAnnotationRef_List()), (Names{"Annotation:a"}));
    // A text ending in "/" leaves the bare prefix, which the generic check refuses.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.fromJsonString(R"({"Experimenter":"lab/"})", true); }),
              lsidFailure("Experimenter:"));
    g.fromJsonString(R"({"Experimenter":"lab/"})", false);
    EXPECT_EQ(ids(g.getExperimenterRef_List()), (Names{"Experimenter:"}));
    // Leaders have no short form: a text is an item without identifier.
    g.fromJsonString(R"({"Leader":"Experimenter:5"})", true);
    EXPECT_EQ(ids(g.getLeader_List()), (Names{"-"}));
    // Null keeps both attributes, and the absent "Leader" key empties that list.
    g.fromJsonString(R"({"ID":null,"Name":null})", true);
    EXPECT_EQ(g.getName(), "j");
    EXPECT_TRUE(g.getLeader_List().empty());
    g.addToLeader_List(ref<Leader, ExperimenterID_Type>("Experimenter:1"), true);
    // An array, even of strings, empties the leader list and keeps the identifier.
    g.fromJsonString("[\"x\"]", true);
    EXPECT_TRUE(g.getLeader_List().empty());
    EXPECT_EQ(g.getID()->get(), "Folder:1");
}

// ---------------------------------------------------------------------------------------------
// Microbeam manipulations and experiments

TEST(MicrobeamManipulation, ExactXml) {
    MicrobeamManipulation m;
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MicrobeamManipulation />\n");
    // The identifier is checked before the type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut ID in MicrobeamManipulation is required");
    m.setID(value<MicrobeamManipulationID_Type>("MicrobeamManipulation:1"), true);
    // With the identifier set, the type becomes the next required attribute.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut Type in MicrobeamManipulation is required");
    m.setType(value<MicrobeamManipulationType_Type>("FRAP"), true);
    auto settings = std::make_shared<LightSourceSettings>();
    settings->setID(value<LightSourceID_Type>("LightSource:1"), true);
    // The power is set but not its unit; the written unit "mW" comes from LightSourceSettings
    // itself.
    settings->setIlluminationPowerSettings(5, true);
    // The null entry is skipped; the inline annotation reference is written as a bare element that
    // passes validation.
    m.setAnnotationRef_List({std::make_shared<MicrobeamManipulation::InlineAnnotationRef>(), nullptr}, true);
    m.setDescription(description<MicrobeamManipulation::InlineDescription>("bleach"), true);
    m.addToLightSourceSettings_List(settings, true);
    m.addToROIRef_List(ref<ROIRef, ROIID_Type>("ROI:1"), true);
    m.addToExperimenterRef_List(experimenter("Experimenter:1"), true);
    // Children are written as ExperimenterRef, ROIRef, LightSourceSettings, Description,
    // AnnotationRef.
    EXPECT_EQ(m.toXmlString(true), kDecl +
                                       "<MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"FRAP\">\n"
                                       "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                                       "  <ROIRef ID=\"ROI:1\" />\n"
                                       "  <LightSourceSettings ID=\"LightSource:1\" IlluminationPowerSettings=\"5\" "
                                       "lluminationPowerSettingsUnit=\"mW\" />\n"
                                       "  <Description>bleach</Description>\n"
                                       "  <AnnotationRef />\n"
                                       "</MicrobeamManipulation>\n");
    // Writing validates the nested settings, so clearing their power makes the whole write fail.
    settings->resetIlluminationPowerSettings();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut IlluminationPowerSettings in LightSourceSettings is required");
    // Index 4 of the sub-element list is the description, which converts to the manipulation's
    // description class.
    EXPECT_EQ(typeNames(m.getSubElements()),
              (Names{"LightSourceSettings", "MicrobeamManipulation::InlineAnnotationRef", "ExperimenterRef", "ROIRef",
                     "InlineDescription"}));
    EXPECT_NE(MicrobeamManipulation::InlineDescription::fromBase(m.getSubElements()[4]), nullptr);
    EXPECT_EQ(messageOf<MerivantOVKException>([] { MicrobeamManipulation().getType(); }), "Type has no value");
}

TEST(MicrobeamManipulation, Reading) {
    MicrobeamManipulation m;
    // The input is interleaved; the writer groups by kind, drops the second description and writes
    // the annotation reference without its identifier.
    m.fromXmlString("<MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"FLIP\"><Description>first</Description>"
                    "<AnnotationRef ID=\"Annotation:1\"/><ROIRef ID=\"ROI:1\"/><ExperimenterRef ID=\"Experimenter:1\"/>"
                    "<Description>second</Description><ExperimenterRef ID=\"Experimenter:2\"/></MicrobeamManipulation>",
                    true);
    const std::string text = m.toXmlString(true);
    EXPECT_EQ(text, kDecl +
                        "<MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"FLIP\">\n"
                        "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                        "  <ExperimenterRef ID=\"Experimenter:2\" />\n"
                        "  <ROIRef ID=\"ROI:1\" />\n"
                        "  <Description>first</Description>\n"
                        "  <AnnotationRef />\n"
                        "</MicrobeamManipulation>\n");
    // The identifier is replaced before the kind's check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<MicrobeamManipulation ID=\"MicrobeamManipulation:2\"/>", true); }),
              "Attribut Type in MicrobeamManipulation is required");
    EXPECT_EQ(m.getID()->get(), "MicrobeamManipulation:2");
    // The type and the experimenter list are kept, so the read stops after replacing the
    // identifier.
    EXPECT_EQ(m.getType()->get(), "FLIP");
    EXPECT_EQ(m.getExperimenterRef_List().size(), 2u);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<MicrobeamManipulation Type=\"FLIP\"/>", true); }),
              "Attribut ID in MicrobeamManipulation is required");
    // A type outside the allowed list is refused, and the type is left unset.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<MicrobeamManipulation ID=\"MicrobeamManipulation:3\" Type=\"PhotoAblation\"/>", true); }),
              "Invalid MicrobeamManipulationType_Type value: PhotoAblation");
    EXPECT_FALSE(m.hasType());
    // Without a description the earlier one stays.
    m.fromXmlString("<MicrobeamManipulation><LightSourceSettings ID=\"LightSource:2\" IlluminationPowerSettings=\"1\"/>"
                    "</MicrobeamManipulation>",
                    false);
    EXPECT_FALSE(m.hasID());
    EXPECT_EQ(m.getDescription()->get(), "first");
    ASSERT_EQ(m.getLightSourceSettings_List().size(), 1u);
    EXPECT_EQ(m.getLightSourceSettings_List()[0]->getID()->get(), "LightSource:2");
    EXPECT_TRUE(m.getExperimenterRef_List().empty());
    EXPECT_TRUE(m.getAnnotationRef_List().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<MicrobeamManipulationRef/>", false); }),
              "Failed to parse XML in MicrobeamManipulation: root element should be MicrobeamManipulation but is "
              "MicrobeamManipulationRef");

    // "x:1" passes the generic JSON check; "lab/7" gives "Experimenter:7" and "a/1" gives "ROI:1",
    // with "na" skipped.
    m.fromJsonString(R"({"ID":"x:1","Type":"Uncaging","Experimenter":"lab/7","ROI":["a/1","na"],
                         "ROIRef":[{"ID":"ROI:2"}],"LightSourceSettings":[{"ID":"LightSource:3"}],"Description":"j",
                         "Annotation":["x","na","y/2"],"AnnotationRef":[{},{"ID":"Annotation:1"}]})",
                     true);
    EXPECT_EQ(m.getID()->get(), "x:1");
    EXPECT_EQ(m.getType()->get(), "Uncaging");
    EXPECT_EQ(ids(m.getExperimenterRef_List()), (Names{"Experimenter:7"}));
    EXPECT_EQ(ids(m.getROIRef_List()), (Names{"ROI:1", "ROI:2"}));
    EXPECT_EQ(m.getLightSourceSettings_List()[0]->getID()->get(), "LightSource:3");
    EXPECT_EQ(m.getDescription()->get(), "j");
    EXPECT_EQ(m.getAnnotationRef_List().size(), 4u);  // two from the texts, two items; none holds an identifier
    // The type is validated from JSON; a number for the experimenter short form is a type error.
    EXPECT_THROW(m.fromJsonString(R"({"Type":"frap"})", true), MerivantOVKValidationException);
    EXPECT_THROW(m.fromJsonString(R"({"Experimenter":5})", true), nlohmann::json::type_error);
    // A null type keeps "Uncaging".
    m.fromJsonString(R"({"Type":null})", true);
    EXPECT_EQ(m.getType()->get(), "Uncaging");
    m.addToROIRef_List(ref<ROIRef, ROIID_Type>("ROI:1"), true);
    m.addToAnnotationRef_List(std::make_shared<MicrobeamManipulation::InlineAnnotationRef>(), true);
    // An array empties every list but keeps the identifier and the description.
    m.fromJsonString("[1]", true);
    EXPECT_TRUE(m.getROIRef_List().empty());
    EXPECT_TRUE(m.getAnnotationRef_List().empty());
    EXPECT_EQ(m.getID()->get(), "x:1");
    EXPECT_EQ(m.getDescription()->get(), "j");
}

TEST(MicrobeamManipulation, TheAnnotationReferenceHoldsNothing) {
    using Ref = MicrobeamManipulation::InlineAnnotationRef;
    Ref r;
    // The XML name is "AnnotationRef"; the class has no children or sub-elements.
    EXPECT_EQ(r.getXMLName(), "AnnotationRef");
    EXPECT_TRUE(r.getChildren().empty());
    EXPECT_TRUE(r.getSubElements().empty());
    // Reference_Type's children do not include this class by type name, yet fromBase still accepts
    // it as a Reference_Type.
    EXPECT_FALSE(Reference_Type().getChildren().empty());
    for (const auto& child : Reference_Type().getChildren()) EXPECT_NE(child->getTypeName(), r.getTypeName());
    EXPECT_NE(Reference_Type::fromBase(std::make_shared<Ref>()), nullptr);
    EXPECT_EQ(r.toXmlString(true), kDecl + "<AnnotationRef />\n");
    // The identifier and the unknown child are ignored, so the written form stays empty.
    r.fromXmlString("<AnnotationRef ID=\"Annotation:1\"><X/></AnnotationRef>", true);
    EXPECT_EQ(r.toXmlString(true), kDecl + "<AnnotationRef />\n");
    // The message names the class "MicrobeamManipulation::AnnotationRef".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<Annotation/>", true); }),
              "Failed to parse XML in MicrobeamManipulation::AnnotationRef: root element should be AnnotationRef but is "
              "Annotation");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<AnnotationRef", true); })
                  .rfind("Failed to parse XML in MicrobeamManipulation::AnnotationRef: ", 0),
              0u);
    // Every JSON value, an object with an identifier included, is accepted and ignored.
    for (const char* any : {"null", "12", "\"x\"", "[]", R"({"ID":"Annotation:1"})"}) EXPECT_NO_THROW(r.fromJsonString(any, true));
    // Only a JSON parse failure throws.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in MicrobeamManipulation::AnnotationRef: ", 0),
              0u);
}

TEST(Experiment, ExactXml) {
    Experiment e;
    EXPECT_EQ(e.toXmlString(false), kDecl + "<Experiment />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }), "Attribut ID in Experiment is required");
    e.setID(value<ExperimentID_Type>("Experiment:1"), true);
    // An empty labelling method counts as present, yet validation fails on Purpose first, which
    // shows Purpose is checked before LabellingMethod.
    e.setLabellingMethod("", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut Purpose in Experiment is required");
    // After the reset, Purpose is set, and the missing labelling method is the next failure.
    e.resetLabellingMethod();
    e.setPurpose(value<ExperimentPurpose_Type>("HightThroughputScreen"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut LabellingMethod in Experiment is required");
    e.setAnnotationRef(annotation("Annotation:1"), true);
    // A plain Description with no text is written as a self-closing element.
    e.setDescription(std::make_shared<Description>(), true);
    auto m = std::make_shared<MicrobeamManipulation>();
    m->setID(value<MicrobeamManipulationID_Type>("MicrobeamManipulation:1"), true);
    m->setType(value<MicrobeamManipulationType_Type>("Other"), true);
    e.addToMicrobeamManipulation_List(m, true);
    // The null entry is skipped; the two references are written in list order.
    e.setExperimenterRef_List({experimenter("Experimenter:2"), nullptr, experimenter("Experimenter:1")}, true);
    e.setHystochemistryType(value<HystochemistryType_Type>("Masson's trichrome"), true);
    e.setTagTermAccession("T:1", true);
    // An empty tag is still written as Tag="".
    e.setTag("", true);
    e.setLabellingMethodTermAccession("L:1", true);
    e.setLabellingMethod("immuno", true);
    e.setName(value<Denomination_Type>("first run"), true);
    const std::string text = e.toXmlString(true);
    // The attributes come out as ID, Name, Purpose, LabellingMethod, LabellingMethodTermAccession,
    // Tag, TagTermAccession, HystochemistryType; the apostrophe is left unescaped inside double
    // quotes.
    EXPECT_EQ(text, kDecl +
                        "<Experiment ID=\"Experiment:1\" Name=\"first run\" Purpose=\"HightThroughputScreen\" "
                        "LabellingMethod=\"immuno\" LabellingMethodTermAccession=\"L:1\" Tag=\"\" TagTermAccession=\"T:1\" "
                        "HystochemistryType=\"Masson's trichrome\">\n"
                        "  <ExperimenterRef ID=\"Experimenter:2\" />\n"
                        "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                        "  <MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"Other\" />\n"
                        "  <Description />\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                        "</Experiment>\n");
    // Writing validates each manipulation, so the missing type makes the whole experiment fail.
    m->resetType();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut Type in MicrobeamManipulation is required");
    EXPECT_EQ(typeNames(e.getSubElements()).front(), "MicrobeamManipulation");
    // Sample appears among the sub-elements between ExperimenterRef and Description.
    EXPECT_EQ(typeNames(e.getSubElements()),
              (Names{"MicrobeamManipulation", "ExperimenterRef", "Sample", "Description", "AnnotationRef"}));
    // None of the four free-text attributes has allowed values.
    for (auto allowed : {&Experiment::getLabellingMethodAllowedValues, &Experiment::getLabellingMethodTermAccessionAllowedValues,
                         &Experiment::getTagAllowedValues, &Experiment::getTagTermAccessionAllowedValues})
        EXPECT_TRUE(allowed().empty());
    // The getters of unset single members throw "<member> has no value".
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Experiment().getHystochemistryType(); }), "HystochemistryType has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Experiment().getAnnotationRef(); }), "AnnotationRef has no value");
}

TEST(Experiment, SamplesBetweenExperimentersAndManipulations) {
    Experiment e;
    auto sample = std::make_shared<Sample>();
    sample->setOrganism("mouse", true);
    e.addToSample_List(sample, true);
    e.addToExperimenterRef_List(experimenter("Experimenter:1"), true);
    // The manipulation has no identifier, which is fine without validation.
    e.addToMicrobeamManipulation_List(std::make_shared<MicrobeamManipulation>(), true);
    const std::string text = e.toXmlString(false);
    // Samples are written after the experimenter references and before the manipulations.
    EXPECT_EQ(text, kDecl +
                        "<Experiment>\n  <ExperimenterRef ID=\"Experimenter:1\" />\n  <Sample Organism=\"mouse\" />\n"
                        "  <MicrobeamManipulation />\n</Experiment>\n");
    Experiment back;
    back.fromXmlString(text, false);
    ASSERT_EQ(back.getSample_List().size(), 1u);
    EXPECT_EQ(back.getSample_List()[0]->getOrganism(), "mouse");
    // An array of objects gives one sample per object; "{}" gives a sample without organism.
    back.fromJsonString(R"({"Sample":[{"Organism":"rat"},{}]})", false);
    ASSERT_EQ(back.getSample_List().size(), 2u);
    EXPECT_EQ(back.getSample_List()[0]->getOrganism(), "rat");
}

TEST(Experiment, Reading) {
    Experiment e;
    // Interleaved children are written back grouped.
    e.fromXmlString("<Experiment Purpose=\"Other\" ID=\"Experiment:1\" LabellingMethod=\"m\">"
                    "<AnnotationRef ID=\"Annotation:1\"/><MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"FRAP\"/>"
                    "<ExperimenterRef ID=\"Experimenter:1\"/><Description>lost</Description>"
                    "<AnnotationRef ID=\"Annotation:2\"/><ExperimenterRef ID=\"Experimenter:2\"/></Experiment>",
                    true);
    EXPECT_EQ(e.toXmlString(true), kDecl +
                                       "<Experiment ID=\"Experiment:1\" Purpose=\"Other\" LabellingMethod=\"m\">\n"
                                       "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                                       "  <ExperimenterRef ID=\"Experimenter:2\" />\n"
                                       "  <MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"FRAP\" />\n"
                                       "  <Description />\n"
                                       "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                       "</Experiment>\n");
    // The description and annotation objects are kept so later reads can be checked to reuse the
    // same objects.
    auto desc = e.getDescription();
    auto note = e.getAnnotationRef();
    // Required attributes in their places: each failure comes after the members before it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { e.fromXmlString("<Experiment Name=\"n\" LabellingMethod=\"x\"/>", true); }),
              "Attribut ID in Experiment is required");
    // The identifier is checked before the name, yet the name is cleared, since no Name was read
    // and it is not kept either.
    EXPECT_EQ(e.getID()->get(), "Experiment:1");
    EXPECT_FALSE(e.hasName());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { e.fromXmlString("<Experiment ID=\"Experiment:2\" Name=\"n\" LabellingMethod=\"x\"/>", true); }),
              "Attribut Purpose in Experiment is required");
    // Identifier and name are replaced; the missing Purpose stops the read and the old purpose
    // stays.
    EXPECT_EQ(e.getID()->get(), "Experiment:2");
    EXPECT_EQ(e.getName()->get(), "n");
    EXPECT_EQ(e.getPurpose()->get(), "Other");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { e.fromXmlString("<Experiment ID=\"Experiment:3\" Purpose=\"Histology\" Tag=\"t\"/>", true); }),
              "Attribut LabellingMethod in Experiment is required");
    // The name is cleared, the purpose replaced and the labelling method kept; the read stops
    // there and the lists are unchanged.
    EXPECT_FALSE(e.hasName());
    EXPECT_EQ(e.getPurpose()->get(), "Histology");
    EXPECT_EQ(e.getLabellingMethod(), "m");
    EXPECT_FALSE(e.hasTag());
    EXPECT_EQ(e.getExperimenterRef_List().size(), 2u);
    // An empty labelling method passes; the hystochemistry type, last among the attributes, is
    // refused.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  e.fromXmlString("<Experiment ID=\"Experiment:3\" Purpose=\"Histology\" LabellingMethod=\"\" "
                                  "HystochemistryType=\"eosin\"/>",
                                  true);
              }),
              "Invalid HystochemistryType_Type value: eosin");
    EXPECT_EQ(e.getLabellingMethod(), "");
    // Without children the lists go, the description and the annotation stay.
    e.fromXmlString("<Experiment HystochemistryType=\"eosin\"/>", false);
    EXPECT_EQ(e.getHystochemistryType()->get(), "eosin");
    // Without children the lists are emptied, while the same description and annotation objects
    // stay.
    EXPECT_TRUE(e.getExperimenterRef_List().empty());
    EXPECT_TRUE(e.getMicrobeamManipulation_List().empty());
    EXPECT_EQ(e.getDescription(), desc);
    EXPECT_EQ(e.getAnnotationRef(), note);
    // The labelling method, absent from the input, is cleared.
    EXPECT_FALSE(e.hasLabellingMethod());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlString("<ExperimentRef/>", false); }),
              "Failed to parse XML in Experiment: root element should be Experiment but is ExperimentRef");
}

TEST(Experiment, Json) {
    Experiment e;
    // "lab/1" gives "Experimenter:1"; "a/b" loses to the AnnotationRef object.
    e.fromJsonString(R"({"ID":"Project:1","Name":"n","Purpose":"TimeLapse","LabellingMethod":"l",
                         "LabellingMethodTermAccession":"la","Tag":"t","TagTermAccession":"ta",
                         "HystochemistryType":"Azan","Experimenter":["lab/1","na"],"ExperimenterRef":[{"ID":"Experimenter:2"}],
                         "MicrobeamManipulation":[{"ID":"MicrobeamManipulation:1","Type":"FLIP"}],"Description":"text",
                         "Annotation":"a/b","AnnotationRef":{"ID":"Annotation:9"}})",
                     true);
    EXPECT_EQ(e.getID()->get(), "Project:1");
    EXPECT_EQ(e.getName()->get(), "n");
    EXPECT_EQ(e.getPurpose()->get(), "TimeLapse");
    // The four free-text attributes are joined, so any one that is wrong breaks the expected
    // concatenation.
    EXPECT_EQ(e.getLabellingMethod() + e.getLabellingMethodTermAccession() + e.getTag() + e.getTagTermAccession(), "llatta");
    EXPECT_EQ(e.getHystochemistryType()->get(), "Azan");
    EXPECT_EQ(ids(e.getExperimenterRef_List()), (Names{"Experimenter:1", "Experimenter:2"}));
    EXPECT_EQ(e.getMicrobeamManipulation_List()[0]->getType()->get(), "FLIP");
    EXPECT_EQ(e.getAnnotationRef()->getID()->get(), "Annotation:9");  // the ordinary key wins
    // The description keeps no text: it is only present.
    EXPECT_EQ(e.toXmlString(true), kDecl +
                                       "<Experiment ID=\"Project:1\" Name=\"n\" Purpose=\"TimeLapse\" LabellingMethod=\"l\" "
                                       "LabellingMethodTermAccession=\"la\" Tag=\"t\" TagTermAccession=\"ta\" "
                                       "HystochemistryType=\"Azan\">\n"
                                       "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                                       "  <ExperimenterRef ID=\"Experimenter:2\" />\n"
                                       "  <MicrobeamManipulation ID=\"MicrobeamManipulation:1\" Type=\"FLIP\" />\n"
                                       "  <Description />\n"
                                       "  <AnnotationRef ID=\"Annotation:9\" />\n"
                                       "</Experiment>\n");
    // "na" keeps the annotation, a single string gives a one-item list, and the absent
    // manipulation key empties that list.
    e.fromJsonString(R"({"Annotation":"na","Experimenter":"one","Sample":null})", true);
    EXPECT_EQ(e.getAnnotationRef()->getID()->get(), "Annotation:9");
    EXPECT_EQ(ids(e.getExperimenterRef_List()), (Names{"Experimenter:one"}));
    EXPECT_TRUE(e.getMicrobeamManipulation_List().empty());
    // A short form that is not "na" replaces the annotation reference.
    e.fromJsonString(R"({"Annotation":"c"})", true);
    EXPECT_EQ(e.getAnnotationRef()->getID()->get(), "Annotation:c");
    // A single reference takes text, not an array; an array throws a type error.
    EXPECT_THROW(e.fromJsonString(R"({"Annotation":["c"]})", true), nlohmann::json::type_error);
    EXPECT_THROW(e.fromJsonString(R"({"LabellingMethod":1})", true), nlohmann::json::type_error);
    // The purpose is validated, and a refused value leaves "TimeLapse".
    EXPECT_THROW(e.fromJsonString(R"({"Purpose":"Time Lapse"})", true), MerivantOVKValidationException);
    EXPECT_EQ(e.getPurpose()->get(), "TimeLapse");
    e.addToExperimenterRef_List(experimenter("Experimenter:3"), true);
    // An array empties the lists and keeps the identifier and the description.
    e.fromJsonString("[{\"ID\":\"Experiment:1\"}]", true);
    EXPECT_TRUE(e.getExperimenterRef_List().empty());
    EXPECT_EQ(e.getID()->get(), "Project:1");
    EXPECT_TRUE(e.hasDescription());
    // Empty input is not valid JSON and gives a parse failure naming Experiment.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromJsonString("", true); }).rfind("Failed to parse JSON in Experiment: ", 0),
              0u);
}

TEST(Files, TheTextIsBuiltBeforeTheFileIsOpened) {
    ovktest::TempDir dir;
    const std::string path = dir.file("folder.xml");
    ovktest::writeText(path, "earlier");
    Folder f;
    // Validation fails before the file is written, so its earlier content is left in place.
    EXPECT_THROW(f.toXmlFile(path, true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(path), "earlier");
    // Without the flag the empty folder is written over the old content.
    f.toXmlFile(path, false);
    EXPECT_EQ(ovktest::readText(path), kDecl + "<Folder />\n");
    // A missing directory makes opening fail, with the path in the message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.toXmlFile(dir.file("no/such.xml"), false); }),
              "Failed to open " + dir.file("no/such.xml"));

    ovktest::writeText(path, "<Folder ID=\"Folder:1\"><Description>d</Description></Folder>");
    // Reading from a file works like reading from a string.
    f.fromXmlFile(path, true);
    EXPECT_EQ(f.getDescription()->get(), "d");
    ovktest::writeText(dir.file("e.json"), R"({"ID":"Experimenter:1","Annotation":"a"})");
    Experimenter e;
    // JSON files use the short forms too: "a" gives "Annotation:a".
    e.fromJsonFile(dir.file("e.json"), true);
    EXPECT_EQ(ids(e.getAnnotationRef_List()), (Names{"Annotation:a"}));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromJsonFile(dir.file("none.json"), true); }),
              "Failed to open " + dir.file("none.json"));
    // Reading a missing XML file gives "Failed to open" and the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { Project().fromXmlFile(dir.file("none.xml"), true); }),
              "Failed to open " + dir.file("none.xml"));
    Project::InlineDescription d;
    d.set("x", true);
    // A standalone description file holds the declaration and the element with its text.
    d.toXmlFile(dir.file("d.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("d.xml")), kDecl + "<Description>x</Description>\n");
    EXPECT_THROW(d.fromJsonFile(dir.file("e.json"), true), nlohmann::json::type_error);  // an object, not a text
}

// Sample positioning and focusing devices, positioning settings and the sample description:
// exact XML through the chains of bases, the order of the required checks, partial updates
// of failed reads, JSON forms, type queries and the enumerations' value sets.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/CoverGlass.h>
#include <merivant/ovk/CoverGlassNr_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/Encoded_Type.h>
#include <merivant/ovk/FacingTheObjectiveChoice_Type.h>
#include <merivant/ovk/FluorescentLabelType_Type.h>
#include <merivant/ovk/Fluorophore.h>
#include <merivant/ovk/FocusingDevice_Type.h>
#include <merivant/ovk/ImmersionLiquid.h>
#include <merivant/ovk/ImmersionLiquidType_Type.h>
#include <merivant/ovk/IndividualObjectiveFocusing.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MechanicalStage.h>
#include <merivant/ovk/MountingMedium.h>
#include <merivant/ovk/MountingMediumType_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PiezoElectricStage.h>
#include <merivant/ovk/PositioningType_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/Sample.h>
#include <merivant/ovk/SampleHolder.h>
#include <merivant/ovk/SampleHolderType_Type.h>
#include <merivant/ovk/SamplePositioningID_Type.h>
#include <merivant/ovk/SamplePositioningSettings.h>
#include <merivant/ovk/SamplePositioning_Type.h>
#include <merivant/ovk/SampleType_Type.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/StageMovementAxes_Type.h>
#include <merivant/ovk/Stage_Type.h>
#include <merivant/ovk/TurretObjectiveFocusing.h>
#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/UnitsConcentration_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/UnitsVelocity_Type.h>
#include <merivant/ovk/Z_Drive.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <tuple>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
// Forwards to the support library's uncheckedValue, so each test can build a typed value (an
// identifier, an enumeration or a unit) from its text in one call. The name `value` is the one the
// tests below use throughout.
template <class T>
std::shared_ptr<T> value(const std::string& text) { return ovktest::uncheckedValue<T>(text); }
using ovktest::values;
using Names = std::vector<std::string>;

namespace {

// The flag is false, so a figure the type's own check might refuse, such as the 0 stored by the
// Fluorophore test, is still kept and can be written out.
std::shared_ptr<PositiveFloat_Type> positive(float v) {
    auto p = std::make_shared<PositiveFloat_Type>();
    p->set(v, false);
    return p;
}

// Sets the three maker attributes with the flag on; their written form, in the writer's order, is
// exactly kMaker.
template <class T>
void setMaker(T& o) {
    o.setManufacturer("Prior", true);
    o.setModel("H117", true);
    o.setCatalogNumber("7", true);
}

// A new object read from `text`, which it writes back unchanged.
template <class T>
std::shared_ptr<T> readBack(const std::string& text, bool validate) {
    // Each call builds a fresh object, so nothing from an earlier read can leak into the written
    // text.
    auto o = std::make_shared<T>();
    o->fromXmlString(text, validate);
    // The writer runs with the same flag as the reader, so with validate true the text must
    // already hold every unit default the writer adds, or this comparison fails and names the
    // class.
    EXPECT_EQ(o->toXmlString(validate), text) << "read back as " << o->getTypeName();
    return o;
}

// The parse messages end in the parser's own text: compare their beginnings.
testing::AssertionResult failsWith(const std::function<void()>& f, const std::string& prefix) {
    // messageOf runs `f` and returns the text of the MerivantOVKException it raises. A failure to
    // throw shows up as a mismatch below.
    const std::string m = messageOf<MerivantOVKException>(f);
    // Searching backwards from position 0 can only match at position 0, so this is a starts-with
    // test: "Failed to parse JSON in X: <parser text>" passes for the prefix "Failed to parse JSON
    // in X: ".
    if (m.rfind(prefix, 0) == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "message \"" << m << "\" does not begin with \"" << prefix << "\"";
}

// No leading space: callers write "<Element " + kMaker, and kPositioningRequired starts with its
// own space so the two join cleanly.
const std::string kMaker = "Manufacturer=\"Prior\" Model=\"H117\" CatalogNumber=\"7\"";

// The ID is set without the check; written, the reference is the single line `<AnnotationRef
// ID="..." />`.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->setID(value<AnnotationID_Type>(id), false);
    return r;
}

// Only ID and Namespace are set, so it is written as `<MapAnnotation ID="Annotation:1"
// Namespace="ns" />` inside whatever element holds it.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    auto map = std::make_shared<MapAnnotation>();
    map->setID(value<AnnotationID_Type>("Annotation:1"), false);
    map->setNamespace("ns", false);
    return map;
}

// The six required attributes of a positioning device.
template <class T>
void setPositioningRequired(T& o) {
    // The setters run in the same order as the attributes appear in kPositioningRequired, which is
    // also the order in which the writer checks them.
    o.setID(value<SamplePositioningID_Type>("SamplePositioning:1"), true);
    o.setEncoded(value<Encoded_Type>("Linear"), true);
    o.setMotorized(true, true);
    o.setZRepeatability(0.5f, true);
    o.setMovementAxes(value<StageMovementAxes_Type>("Z"), true);
    o.setBuiltIn(false, true);
}

// Begins with a space because it is always appended right after kMaker inside an open tag.
const std::string kPositioningRequired =
    " ID=\"SamplePositioning:1\" Encoded=\"Linear\" Motorized=\"true\" ZRepeatability=\"0.5\" MovementAxes=\"Z\" BuiltIn=\"false\"";
// The same with the unit defaults of a validating writer.
const std::string kPositioningValidated =
    " ID=\"SamplePositioning:1\" Encoded=\"Linear\" Motorized=\"true\" ZMaxVelocityUnit=\"nm/s\" ZRepeatability=\"0.5\" "
    "ZRepeatabilityUnit=\"nm\" ZTravelRangeUnit=\"µm\" MovementAxes=\"Z\" BuiltIn=\"false\" ZSettlingTimeUnit=\"ms\" "
    "ZResolutionUnit=\"nm\" RotationAngleUnit=\"deg\"";

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(PositioningSampleEnumerations, ValueSetsInByteOrder) {
    // Each value list is sorted by byte value, so capitals come before lower case and a leading
    // space sorts before any letter.
    EXPECT_EQ(values<Encoded_Type>(), (Names{"Linear", "None", "Other", "Rotary"}));
    // "DC Servo Motor" precedes "Gliding" by its first letter, and "Rigid Stand" follows "Other"
    // for the same reason.
    EXPECT_EQ(values<PositioningType_Type>(), (Names{"Centering", "DC Servo Motor", "Gliding", "Levelling", "Linear", "Other",
                                                     "Rigid Stand", "Stepper", "Translational"}));
    // The escaped non-ASCII value sorts after every ASCII value, which is why it comes last rather
    // than next to "Z".
    EXPECT_EQ(values<StageMovementAxes_Type>(), (Names{"Other", "X", "XY", "XYZ", "Y", "Z", "\xCE\x98"}));
    // The allowed value " Other" carries its leading space; the refused-text test and the JSON
    // read at 204 depend on that exact text.
    EXPECT_EQ(values<SampleType_Type>(), (Names{" Other", "Cell", "Organ", "Organism part", "Organoid", "Sub-Cellular structure",
                                                "Tissue", "WholeOrganism"}));
    EXPECT_EQ(values<FacingTheObjectiveChoice_Type>(), (Names{"CoverGlass", "None", "SampleHolder"}));
    // The cover glass values are matched whole, including the spacing inside the parentheses; "#0"
    // sorts before "#1" and "#1.5" before "#1.5H" by bytes.
    EXPECT_EQ(values<CoverGlassNr_Type>(), (Names{"#0 (0.085 -0.13)", "#1 (0.13 -0.16)", "#1.5 (0.16 -0.19)", "#1.5H (0.17 -0.18)",
                                                  "#2 (0.19 -0.23)", "#3 (0.25 -0.35)", "#4 (0.43 -0.64)"}));
    EXPECT_EQ(values<MountingMediumType_Type>(),
              (Names{"Alcohol based", "Glycerol based", "Growth medium", "Impregnating resin", "Other"}));
    EXPECT_EQ(values<ImmersionLiquidType_Type>(), (Names{"Glycerol", "Mineral Oil", "Multi", "Other", "Silicone Oil", "Water"}));
    EXPECT_EQ(values<FluorescentLabelType_Type>(),
              (Names{"None", "Nucleic Acid_Aptamer motif", "Nucleic Acid_Bacteriophage-derived RNA tag",
                     "Nucleic Acid_Chemical Modification", "Nucleic Acid_Molecular Beacon", "Nucleic Acid_Organic dye",
                     "Nucleic Acid_dCas9", "Other", "Protein_Biarsenical dye", "Protein_Biological fluorophore",
                     "Protein_Fluorescent protein", "Protein_Organic dye_Aspecific", "Protein_Organic dye_Immunological targeting",
                     "Protein_Organic dye_Specific", "Protein_Self-Labelling EnzymeTag", "Quantum Dots"}));
    EXPECT_EQ(values<SampleHolderType_Type>(),
              (Names{"Chambered Coverslip", "Culture Plate", "Microscope Slide", "Multiwell Plate", "Other", "Petri Dish"}));
    // An empty pattern means these enumerations are limited by their value lists alone.
    EXPECT_EQ(Encoded_Type::getPattern(), "");
    EXPECT_EQ(SampleType_Type::getPattern(), "");
}

// Texts near an allowed value, refused with the flag set, each in its class's message.
TEST(PositioningSampleEnumerations, NearMissesAreRefused) {
    // One row per enumeration class: a callable that sets a text with the flag on, the class name
    // expected in the message, and texts that must pass or fail.
    struct Case {
        std::function<void(const std::string&)> set;
        const char* className;
        std::vector<std::string> accepted, refused;
    };
    // The argument serves only as a type tag: `decltype(tag)()` builds a fresh temporary on each
    // call, so every text is set on a new object and the tag itself is never changed.
    auto setter = [](auto tag) {
        return [](const std::string& t) { decltype(tag)().set(t, true); };
    };
    // The refused texts differ from an allowed value only by case, a space, a newline, a hyphen or
    // a missing part, so these rows show the check is an exact byte match with no trimming or case
    // folding; the empty string is refused in every row that lists it.
    const std::vector<Case> cases = {
        {setter(Encoded_Type()), "Encoded_Type", {"Linear", "Rotary"}, {"linear", " Linear", "Linear\n", ""}},
        {setter(PositioningType_Type()), "PositioningType_Type", {"Linear", "Levelling", "DC Servo Motor"}, {"Leveling", "DC servo motor"}},
        {setter(StageMovementAxes_Type()), "StageMovementAxes_Type", {"XYZ", "\xCE\x98"}, {"ZYX", "\xCE\xB8", "\xCF\xB4", ""}},
        {setter(SampleType_Type()), "SampleType_Type", {" Other", "WholeOrganism", "Organism part"}, {"Other", "Organism Part", ""}},
        {setter(FacingTheObjectiveChoice_Type()), "FacingTheObjectiveChoice_Type", {"CoverGlass"}, {"Cover Glass", ""}},
        {setter(CoverGlassNr_Type()), "CoverGlassNr_Type", {"#1.5H (0.17 -0.18)"},
         {"#1.5h (0.17 -0.18)", "#1.5H (0.17 - 0.18)", "#1.5H", "Other", ""}},
        {setter(MountingMediumType_Type()), "MountingMediumType_Type", {"Glycerol based"}, {"Glycerol", ""}},
        {setter(ImmersionLiquidType_Type()), "ImmersionLiquidType_Type", {"Glycerol", "Water"}, {"Glycerol based", "water", ""}},
        {setter(FluorescentLabelType_Type()), "FluorescentLabelType_Type", {"Nucleic Acid_dCas9", "None"},
         {"Nucleic Acid_DCas9", "Protein_Self-Labeling EnzymeTag", ""}},
        {setter(SampleHolderType_Type()), "SampleHolderType_Type", {"Petri Dish"}, {"Petri dish", ""}},
    };
    // Each accepted text must not throw; each refused one must throw a validation exception whose
    // text is built from the class name and the raw text.
    for (const Case& c : cases) {
        for (const std::string& t : c.accepted) EXPECT_NO_THROW(c.set(t)) << c.className << " " << t;
        // The refused text is quoted verbatim, so for "Linear\n" the expected message itself ends
        // in a newline.
        for (const std::string& t : c.refused)
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.set(t); }),
                      std::string("Invalid ") + c.className + " value: " + t);
    }
}

TEST(PositioningSampleEnumerations, ValueOperationsAndForms) {
    SampleType_Type t;
    // A new enumeration holds the empty string, which is in none of the value lists.
    EXPECT_EQ(t.get(), "");
    // "Other" without the space is not an allowed value of SampleType_Type, yet it is stored
    // because the flag is off.
    t.set("Other", false);  // unchecked without the flag
    // Writing with the flag on does not re-check a stored enumeration value: the unchecked text
    // comes out as it is.
    EXPECT_EQ(t.toXmlString(true), "Other");
    // Assignment from text always checks the value, with no flag to turn it off.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t = "Cells"; }), "Invalid SampleType_Type value: Cells");
    EXPECT_EQ(t.get(), "Other");  // a refused text leaves the value
    std::ostringstream os;
    // The stream operator writes the bare value with no quoting.
    os << t;
    EXPECT_EQ(os.str(), "Other");
    // Reading JSON with the flag checks the decoded text, and "Other" fails because the allowed
    // value has a leading space.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromJsonString("\"Other\"", true); }),
              "Invalid SampleType_Type value: Other");

    ImmersionLiquidType_Type liquid;
    // Whitespace round the JSON string is skipped by the parser; only the string's content becomes
    // the value.
    liquid.fromJsonString(" \"Water\" ", true);
    EXPECT_EQ(static_cast<std::string>(liquid), "Water");
    // A JSON null leaves the earlier value in place rather than clearing it.
    liquid.fromJsonString("null", true);
    EXPECT_EQ(liquid.get(), "Water");
    // A bare word, empty text and two values in a row are all JSON syntax errors, reported as
    // MerivantOVKException with the class name in front.
    for (const char* bad : {"Water", "", "\"Water\" \"Oil\""})
        EXPECT_TRUE(failsWith([&] { liquid.fromJsonString(bad, false); }, "Failed to parse JSON in ImmersionLiquidType_Type: "))
            << bad;
    // A number or a boolean parses as JSON but is not a string, so the library's type_error
    // escapes unwrapped, unlike the syntax errors above.
    EXPECT_THROW(liquid.fromJsonString("1", false), nlohmann::json::type_error);
    EXPECT_THROW(PositioningType_Type().fromJsonString("true", false), nlohmann::json::type_error);

    // The XML form is the bare text, neither parsed nor trimmed.
    ovktest::TempDir dir;
    // The file's text ends in a newline, which the XML form keeps as part of the value.
    ovktest::writeText(dir.file("rotary"), "Rotary\n");
    Encoded_Type e;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlFile(dir.file("rotary"), true); }),
              "Invalid Encoded_Type value: Rotary\n");
    // Without the flag the newline is stored, and writing with the flag on produces the same
    // bytes, since writing does not check the value.
    e.fromXmlFile(dir.file("rotary"), false);
    e.toXmlFile(dir.file("out"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out")), "Rotary\n");
    // A missing file is reported before any parsing, with the path appended to "Failed to open ".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlFile(dir.file("none"), false); }),
              "Failed to open " + dir.file("none"));

    // The XML name and the type name of an enumeration both drop the "_Type" suffix of the class
    // name.
    EXPECT_EQ(Encoded_Type().getXMLName(), "Encoded");
    EXPECT_EQ(FacingTheObjectiveChoice_Type().getTypeName(), "FacingTheObjectiveChoice");
    // fromBase returns the same object when the dynamic class matches and nullptr for any other
    // class, here another enumeration, rather than throwing.
    std::shared_ptr<OVKBaseClass> cover = std::make_shared<CoverGlassNr_Type>();
    EXPECT_EQ(CoverGlassNr_Type::fromBase(cover).get(), cover.get());
    EXPECT_EQ(CoverGlassNr_Type::fromBase(std::make_shared<SampleType_Type>()), nullptr);
}

// Enumerators and values of every class of the two families, and the factory making them.
TEST(PositioningSampleTypes, EnumeratorsAndFactory) {
    // Each row pairs an enumerator with the integer OVKTypeToValue must return and the type name
    // the factory's object must report. Enumeration classes report names without "_Type", while
    // SamplePositioning_Type, Stage_Type and FocusingDevice_Type keep it.
    const std::vector<std::tuple<EOVKType, int, const char*>> cases = {
        {EOVKType::ENCODED_TYPE, 0x3B1F69, "Encoded"},
        {EOVKType::POSITIONING_TYPE_TYPE, 0x82FCCC, "PositioningType"},
        {EOVKType::STAGE_MOVEMENT_AXES_TYPE, 0xAB8F58, "StageMovementAxes"},
        {EOVKType::SAMPLE_POSITIONING_TYPE, 0xE27692, "SamplePositioning_Type"},
        {EOVKType::STAGE_TYPE, 0x1C2CD1, "Stage_Type"},
        {EOVKType::MECHANICAL_STAGE, 0xBCEDFC, "MechanicalStage"},
        {EOVKType::PIEZO_ELECTRIC_STAGE, 0x1FDA8F, "PiezoElectricStage"},
        {EOVKType::FOCUSING_DEVICE_TYPE, 0x9EADA5, "FocusingDevice_Type"},
        {EOVKType::INDIVIDUAL_OBJECTIVE_FOCUSING, 0xFAB8FC, "IndividualObjectiveFocusing"},
        {EOVKType::TURRET_OBJECTIVE_FOCUSING, 0x6A949C, "TurretObjectiveFocusing"},
        {EOVKType::Z_DRIVE, 0x23C6EC, "Z_Drive"},
        {EOVKType::SAMPLE_POSITIONING_SETTINGS, 0x602D4E, "SamplePositioningSettings"},
        {EOVKType::SAMPLE_TYPE_TYPE, 0x2DD773, "SampleType"},
        {EOVKType::FACING_THE_OBJECTIVE_CHOICE_TYPE, 0x27D91A, "FacingTheObjectiveChoice"},
        {EOVKType::COVER_GLASS_NR_TYPE, 0x8F8996, "CoverGlassNr"},
        {EOVKType::MOUNTING_MEDIUM_TYPE_TYPE, 0xABD883, "MountingMediumType"},
        {EOVKType::IMMERSION_LIQUID_TYPE_TYPE, 0x3DFD57, "ImmersionLiquidType"},
        {EOVKType::FLUORESCENT_LABEL_TYPE_TYPE, 0xEECCD9, "FluorescentLabelType"},
        {EOVKType::SAMPLE_HOLDER_TYPE_TYPE, 0x768377, "SampleHolderType"},
        {EOVKType::SAMPLE_HOLDER, 0xFB6AB2, "SampleHolder"},
        {EOVKType::COVER_GLASS, 0xD26A89, "CoverGlass"},
        {EOVKType::MOUNTING_MEDIUM, 0xC8C49A, "MountingMedium"},
        {EOVKType::SAMPLE, 0xD43715, "Sample"},
        {EOVKType::IMMERSION_LIQUID, 0x92BFF7, "ImmersionLiquid"},
        {EOVKType::FLUOROPHORE, 0xF26BAF, "Fluorophore"},
    };
    // ASSERT_NE stops the test at the first null object, so the later rows are left unchecked once
    // the factory fails.
    for (const auto& [type, v, name] : cases) {
        EXPECT_EQ(OVKUtils::OVKTypeToValue(type), v) << name;
        auto o = OVKUtils::createElementFromType(type);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->getTypeName(), name);
        EXPECT_EQ(o->getOVKType(), type);
    }
}

// ---------------------------------------------------------------------------------------
// Positioning base

TEST(SamplePositioning, RequiredAttributesInWritingOrder) {
    // SamplePositioning_Type uses the generic form of the maker check, which names
    // ManufacturerSpec as the class.
    SamplePositioning_Type p;
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut ID in SamplePositioning is required",
                                    "Attribut Encoded in SamplePositioning is required",
                                    "Attribut Motorized in SamplePositioning is required",
                                    "Attribut ZRepeatability in SamplePositioning is required",
                                    "Attribut MovementAxes in SamplePositioning is required",
                                    "Attribut BuiltIn in SamplePositioning is required"};
    // Step 0 supplies all three maker attributes at once, so only the Manufacturer message of the
    // base is seen.
    auto fill = [&](int step) {
        switch (step) {
            case 0: setMaker(p); break;
            case 1: p.setID(value<SamplePositioningID_Type>("SamplePositioning:1"), true); break;
            case 2: p.setEncoded(value<Encoded_Type>("Linear"), true); break;
            case 3: p.setMotorized(true, true); break;
            case 4: p.setZRepeatability(0.5f, true); break;
            case 5: p.setMovementAxes(value<StageMovementAxes_Type>("Z"), true); break;
            case 6: p.setBuiltIn(false, true); break;
        }
    };
    // Before step k is filled, the k-th message must come out: the check stops at the first
    // missing attribute, runs the base's checks first and then follows the writing order. Seven
    // iterations cover all seven messages.
    for (int step = 0; step < 7; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // Every unit but ZReproducibilityUnit has a default, written whether or not its figure is there.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<SamplePositioning " + kMaker + kPositioningValidated + " />\n");
    // Without the flag only the attributes that were set are written, with no defaults added.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<SamplePositioning " + kMaker + kPositioningRequired + " />\n");
    // The validated write adds the defaults to its output only; the object's own unit members stay
    // absent.
    EXPECT_FALSE(p.hasZMaxVelocityUnit());
    // An empty object written without the flag has no attributes and closes itself.
    EXPECT_EQ(SamplePositioning_Type().toXmlString(false), kDecl + "<SamplePositioning />\n");
}

TEST(SamplePositioning, EveryMemberWrittenInOrder) {
    SamplePositioning_Type p;
    setMaker(p);
    setPositioningRequired(p);
    p.setName(value<Denomination_Type>("focus"), true);
    // 1234567 is written with six significant digits as "1.23457e+06", and 0.1234567 at 319 as
    // "0.123457".
    p.setZMaxVelocity(1234567, true);
    p.setZMaxVelocityUnit(value<UnitsVelocity_Type>("mm/s"), true);
    p.setZRepeatabilityUnit(value<UnitsLength_Type>("pm"), true);
    // A negative travel range passes the flag; only the value's type is fixed here, not its sign.
    p.setZTravelRange(-25, true);
    p.setZTravelRangeUnit(value<UnitsLength_Type>("mm"), true);
    p.setZReproducibility(0.1234567f, true);
    p.setZReproducibilityUnit(value<UnitsLength_Type>("nm"), true);
    p.setZSettlingTime(20, true);
    p.setZSettlingTimeUnit(value<UnitsTime_Type>("s"), true);
    p.setZResolution(5, true);
    p.setZResolutionUnit(value<UnitsLength_Type>("µm"), true);
    p.setZPositionLinearityError(0.25f, true);
    p.setType(value<PositioningType_Type>("Stepper"), true);
    p.setRotationAngle(90, true);
    p.setRotationAngleUnit(value<UnitsAngle_Type>("rad"), true);
    p.setAnnotationRef(annotationRef("Annotation:7"), true);
    p.addToMapAnnotation_List(mapAnnotation(), true);
    // The attributes come out in the writer's fixed order, not the order of the setters above:
    // Name follows ID, and ZReproducibility comes after BuiltIn. MapAnnotation is written before
    // AnnotationRef.
    const std::string expected =
        kDecl + "<SamplePositioning " + kMaker +
        " ID=\"SamplePositioning:1\" Name=\"focus\" Encoded=\"Linear\" Motorized=\"true\" ZMaxVelocity=\"1.23457e+06\" "
        "ZMaxVelocityUnit=\"mm/s\" ZRepeatability=\"0.5\" ZRepeatabilityUnit=\"pm\" ZTravelRange=\"-25\" ZTravelRangeUnit=\"mm\" "
        "MovementAxes=\"Z\" BuiltIn=\"false\" ZReproducibility=\"0.123457\" ZReproducibilityUnit=\"nm\" ZSettlingTime=\"20\" "
        "ZSettlingTimeUnit=\"s\" ZResolution=\"5\" ZResolutionUnit=\"µm\" ZPositionLinearityError=\"0.25\" Type=\"Stepper\" "
        "RotationAngle=\"90\" RotationAngleUnit=\"rad\">\n"
        "  <MapAnnotation ID=\"Annotation:1\" Namespace=\"ns\" />\n"
        "  <AnnotationRef ID=\"Annotation:7\" />\n"
        "</SamplePositioning>\n";
    EXPECT_EQ(p.toXmlString(true), expected);
    EXPECT_EQ(p.toXmlString(false), expected);  // nothing left to default

    // Read back through the base from any root.
    auto back = readBack<SamplePositioning_Type>(expected, true);
    Stage_Type stage;
    // Stage_Type reads text rooted at SamplePositioning without complaint, and the inherited
    // members land in its base part.
    stage.fromXmlString(expected, false);
    EXPECT_EQ(stage.getZResolutionUnit()->get(), "µm");
    EXPECT_EQ(stage.getAnnotationRef()->getID()->get(), "Annotation:7");
}

TEST(SamplePositioning, XmlReadingChecksAndPartialUpdates) {
    // The root is Z-Drive, yet SamplePositioning_Type reads it, since this base makes no root
    // check.
    const std::string head = "<Z-Drive " + kMaker + " ID=\"SamplePositioning:2\" Name=\"n\"";
    SamplePositioning_Type p;
    // The reset text uses "0" and "1" for booleans, lacks ZRepeatability and is read without the
    // flag, so it always succeeds and leaves known values for each case below.
    auto reset = [&] {
        p.fromXmlString("<X ID=\"SamplePositioning:1\" Name=\"old\" Encoded=\"None\" Motorized=\"0\" ZTravelRange=\"1\" "
                        "MovementAxes=\"X\" BuiltIn=\"1\"><AnnotationRef ID=\"Annotation:1\"/></X>",
                        false);
    };
    reset();
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:1");
    // "0" is read as false.
    EXPECT_FALSE(p.getMotorized());
    // A refused value: the members before it are read, it is absent, the later ones untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(head + " Encoded=\"linear\"/>", true); }),
              "Invalid Encoded_Type value: linear");
    // Name comes before Encoded in reading order, so it already holds the new text when Encoded
    // fails; ZTravelRange comes later and keeps 1.
    EXPECT_EQ(p.getName()->get(), "n");
    EXPECT_FALSE(p.hasEncoded());
    EXPECT_EQ(p.getZTravelRange(), 1.f);
    // A missing required attribute keeps the member's earlier value.
    reset();
    // ZRepeatability is missing, so the read stops at its check: Encoded, Motorized and
    // ZMaxVelocity come before it and are replaced, while ZTravelRange and MovementAxes follow and
    // keep the reset values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  p.fromXmlString(head + " Encoded=\"Rotary\" Motorized=\"true\" ZMaxVelocity=\"3\"/>", true);
              }),
              "Attribut ZRepeatability in SamplePositioning is required");
    EXPECT_EQ(p.getEncoded()->get(), "Rotary");
    EXPECT_EQ(p.getZMaxVelocity(), 3.f);
    EXPECT_EQ(p.getZTravelRange(), 1.f);
    EXPECT_EQ(p.getMovementAxes()->get(), "X");
    // Without the flag the same text replaces every attribute member, and keeps the reference.
    p.fromXmlString(head + "/>", false);
    EXPECT_FALSE(p.hasEncoded());
    EXPECT_FALSE(p.hasZTravelRange());
    EXPECT_FALSE(p.hasBuiltIn());
    // The text has no child elements, and the single AnnotationRef member is not cleared by a read
    // that carries none.
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:1");
    // Only the first AnnotationRef is read.
    p.fromXmlString("<SP><AnnotationRef ID=\"Annotation:2\"/><AnnotationRef ID=\"Annotation:3\"/></SP>", false);
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:2");

    // Booleans are matched case by case: "True", "yes" and the empty text are refused, and the
    // message quotes the text verbatim.
    for (const char* bad : {"yes", "", "True"})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString(std::string("<SP Motorized=\"") + bad + "\"/>", false); }),
                  std::string(bad) + " is not a correct boolen value");
    // The failed read cleared Motorized before its text was refused, so it is left absent, not at
    // its earlier value.
    EXPECT_FALSE(p.hasMotorized());
    // The figure is parsed as by std::stof: leading spaces are skipped, the trailing "um" is
    // ignored and "1e3" is read as 1000.
    p.fromXmlString("<SP ZTravelRange=\" 12.5um\" RotationAngle=\"1e3\"/>", false);
    EXPECT_EQ(p.getZTravelRange(), 12.5f);
    EXPECT_EQ(p.getRotationAngle(), 1000.f);
    // Text with no leading digits throws std::invalid_argument, and a figure beyond float's range
    // at 397 throws std::out_of_range, both unwrapped.
    EXPECT_THROW(p.fromXmlString("<SP ZTravelRange=\"um12\"/>", false), std::invalid_argument);
    EXPECT_THROW(p.fromXmlString("<SP ZResolution=\"1e39\"/>", false), std::out_of_range);
    // Empty text gets the XML parser's own message behind the class's XML name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("", false); }),
              "Failed to parse XML in SamplePositioning: No document element found");
}

TEST(SamplePositioning, Json) {
    SamplePositioning_Type p;
    // A boolean is accepted for a number and read as 1 for ZTravelRange, and the unknown key is
    // skipped. The short form "x/abc" keeps the text after the first slash and adds the
    // "Annotation:" prefix, giving "Annotation:abc".
    p.fromJsonString(std::string("{") + R"("Manufacturer":"Prior","ID":"SamplePositioning:1","Encoded":"Rotary","Motorized":false,
        "ZTravelRange":true,"ZRepeatability":2,"ZTravelRangeUnit":"mm","BuiltIn":true,"MovementAxes":"XY","Type":"Gliding",
        "RotationAngle":-1.5,"Annotation":"x/abc","Unknown":[1]})",
                     true);  // no required attribute is checked
    EXPECT_EQ(p.getManufacturer(), "Prior");
    EXPECT_EQ(p.getEncoded()->get(), "Rotary");
    EXPECT_FALSE(p.getMotorized());
    EXPECT_EQ(p.getZTravelRange(), 1.f);
    EXPECT_EQ(p.getZRepeatability(), 2.f);
    EXPECT_EQ(p.getZTravelRangeUnit()->get(), "mm");
    EXPECT_EQ(p.getType()->get(), "Gliding");
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:abc");
    // Short text with no slash is used whole: "plain" becomes "Annotation:plain".
    p.fromJsonString(R"({"Annotation":"plain"})", false);
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:plain");
    // "na" sets no reference, so the earlier one stays; a null ZTravelRange also keeps its value
    // of 1.
    p.fromJsonString(R"({"Annotation":"na","ZTravelRange":null})", false);
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:plain");
    EXPECT_EQ(p.getZTravelRange(), 1.f);
    p.fromJsonString(R"({"AnnotationRef":{"ID":"Annotation:obj"},"Annotation":"short"})", false);
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:obj");  // the object wins

    auto map = std::make_shared<MapAnnotation>();
    p.addToMapAnnotation_List(map, true);
    // A JSON null for the whole object leaves the list of one map annotation as it is.
    p.fromJsonString("null", true);
    EXPECT_EQ(p.getMapAnnotation_List().size(), 1u);
    p.fromJsonString("[1]", true);  // the base empties its lists, nothing else changes
    EXPECT_TRUE(p.getMapAnnotation_List().empty());
    EXPECT_EQ(p.getEncoded()->get(), "Rotary");

    // JSON booleans and numbers must have their own JSON types: a string "true" or "5" throws
    // nlohmann's type_error, whose text is passed through unchanged as at 433.
    EXPECT_THROW(p.fromJsonString(R"({"Motorized":"true"})", false), nlohmann::json::type_error);
    EXPECT_EQ(messageOf<nlohmann::json::type_error>([&] { p.fromJsonString(R"({"ZTravelRange":"5"})", false); }),
              "[json.exception.type_error.302] type must be number, but is string");
    // The short annotation form must be a string; a number throws type_error.
    EXPECT_THROW(p.fromJsonString(R"({"Annotation":5})", false), nlohmann::json::type_error);
    // With the flag, enumeration texts read from JSON are checked like those set directly, so
    // "linear" is refused.
    EXPECT_THROW(p.fromJsonString(R"({"Encoded":"linear"})", true), MerivantOVKValidationException);
    EXPECT_TRUE(failsWith([&] { p.fromJsonString("", false); }, "Failed to parse JSON in SamplePositioning: "));
}

// ---------------------------------------------------------------------------------------
// Stages

TEST(Stages, ExactXmlAndRequiredChecksNamingStage) {
    // After the six positioning attributes, Stage adds three required attributes of its own,
    // checked in this order.
    MechanicalStage s;
    setMaker(s);
    setPositioningRequired(s);
    const char* const expected[] = {"Attribut XYRepeatability in Stage is required", "Attribut XTravelRange in Stage is required",
                                    "Attribut YTravelRange in Stage is required"};
    auto fill = [&](int step) {
        switch (step) {
            case 0: s.setXYRepeatability(1, true); break;
            case 1: s.setXTravelRange(100, true); break;
            case 2: s.setYTravelRange(75, true); break;
        }
    };
    // Each step proves one more Stage attribute is checked, in the order XYRepeatability,
    // XTravelRange, YTravelRange.
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), expected[step]);
        fill(step);
    }
    const std::string xy = " XYRepeatability=\"1\" XTravelRange=\"100\" YTravelRange=\"75\"";
    // The validated form appends Stage's unit defaults after the base's: the travel-range units
    // default to µm, the others to nm, nm/s and ms.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<MechanicalStage " + kMaker + kPositioningValidated +
                                       " XYMaxVelocityUnit=\"nm/s\" XYRepeatability=\"1\" XYRepeatabilityUnit=\"nm\" "
                                       "XTravelRange=\"100\" XTravelRangeUnit=\"µm\" YTravelRange=\"75\" YTravelRangeUnit=\"µm\" "
                                       "XYSettlingTimeUnit=\"ms\" XYZResolutionUnit=\"nm\" />\n");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<MechanicalStage " + kMaker + kPositioningRequired + xy + " />\n");
    // Called through a Stage_Type reference, the same object is written under the root Stage, so
    // the root name follows the class whose toXmlString runs, not the object's own class.
    const Stage_Type& asStage = s;
    EXPECT_EQ(asStage.toXmlString(false), kDecl + "<Stage " + kMaker + kPositioningRequired + xy + " />\n");
    // XTravelRange is tested before YTravelRange, whatever else is missing.
    PiezoElectricStage p;
    setMaker(p);
    setPositioningRequired(p);
    p.setXYRepeatability(1, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut XTravelRange in Stage is required");
    // The base's checks come first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { Stage_Type().toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");

    // Without the flag and without any maker or positioning attribute, only the five set members
    // are written, in the writer's order rather than the setters'.
    Stage_Type full;
    full.setXYResolution(5, true);
    full.setXYZResolutionUnit(value<UnitsLength_Type>("µm"), true);
    full.setXYPositionLinearityError(2, true);
    full.setXYReproducibility(3, true);
    full.setXYMaxVelocity(0.1234567f, true);
    EXPECT_EQ(full.toXmlString(false), kDecl + "<Stage XYMaxVelocity=\"0.123457\" XYReproducibility=\"3\" XYResolution=\"5\" "
                                               "XYZResolutionUnit=\"µm\" XYPositionLinearityError=\"2\" />\n");
}

TEST(Stages, XmlReading) {
    // "100 mm" is read as 100, the trailing text ignored as by std::stof.
    const std::string text = "<PiezoElectricStage " + kMaker + kPositioningRequired +
                             " XYMaxVelocity=\"2\" XYRepeatability=\"1\" XTravelRange=\"100 mm\" YTravelRange=\"75\" "
                             "XYResolution=\"5\" XYZResolutionUnit=\"µm\" XYPositionLinearityError=\"-1\"/>";
    PiezoElectricStage p;
    // Every required attribute is present, so the read with the flag succeeds through all three
    // levels.
    p.fromXmlString(text, true);
    EXPECT_EQ(p.getXTravelRange(), 100.f);
    EXPECT_EQ(p.getXYResolution(), 5.f);
    EXPECT_EQ(p.getXYZResolutionUnit()->get(), "µm");
    EXPECT_EQ(p.getXYPositionLinearityError(), -1.f);
    EXPECT_EQ(p.getMovementAxes()->get(), "Z");  // through the whole chain
    EXPECT_FALSE(p.hasXYRepeatabilityUnit());     // no default is applied when reading

    // A derived stage checks that the root matches its XML name, while Stage_Type at 505 reads any
    // root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { MechanicalStage().fromXmlString(text, false); }),
              "Failed to parse XML in MechanicalStage: root element should be MechanicalStage but is PiezoElectricStage");
    Stage_Type stage;
    stage.fromXmlString(text, true);  // no root check
    EXPECT_EQ(stage.getYTravelRange(), 75.f);

    // Missing XYRepeatability: the members before it are replaced, it and the later ones kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  stage.fromXmlString("<Stage " + kMaker + kPositioningRequired + " XYMaxVelocity=\"9\" XYMaxVelocityUnit=\"m/s\"/>", true);
              }),
              "Attribut XYRepeatability in Stage is required");
    // XYMaxVelocity and its unit come before XYRepeatability in reading order and take the new
    // values; XYRepeatability and XYResolution keep 1 and 5 from the earlier read.
    EXPECT_EQ(stage.getXYMaxVelocity(), 9.f);
    EXPECT_EQ(stage.getXYMaxVelocityUnit()->get(), "m/s");
    EXPECT_EQ(stage.getXYRepeatability(), 1.f);
    EXPECT_EQ(stage.getXYResolution(), 5.f);

    // The required check comes before the unit that follows it is read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { stage.fromXmlString("<Stage " + kMaker + kPositioningRequired + " XTravelRangeUnit=\"inch\"/>", true); }),
              "Attribut XYRepeatability in Stage is required");
    // Without the flag an unlisted unit text is stored and written back unchanged.
    stage.fromXmlString("<Stage XTravelRangeUnit=\"inch\"/>", false);
    EXPECT_EQ(stage.getXTravelRangeUnit()->get(), "inch");
    EXPECT_EQ(stage.toXmlString(false), kDecl + "<Stage XTravelRangeUnit=\"inch\" />\n");
    // With every required attribute present, the read reaches the unit and refuses "inch".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  stage.fromXmlString("<Stage " + kMaker + kPositioningRequired +
                                      " XYRepeatability=\"1\" XTravelRange=\"1\" XTravelRangeUnit=\"inch\" YTravelRange=\"1\"/>", true);
              }),
              "Invalid UnitsLength_Type value: inch");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { PiezoElectricStage().fromXmlString("", false); }),
              "Failed to parse XML in PiezoElectricStage: No document element found");
    // An unclosed tag yields a parser message behind the class's XML name.
    EXPECT_TRUE(failsWith([&] { stage.fromXmlString("<Stage", false); }, "Failed to parse XML in Stage: "));
}

TEST(Stages, Json) {
    MechanicalStage s;
    // A boolean true is read as 1 for YTravelRange, and a null XYRepeatability leaves that member
    // absent. No required attribute is checked in JSON.
    s.fromJsonString(R"({"Model":"M","ID":"SamplePositioning:3","XTravelRange":100,"XTravelRangeUnit":"mm","YTravelRange":true,
                         "XYZResolutionUnit":"nm","XYRepeatability":null})",
                     true);
    EXPECT_EQ(s.getModel(), "M");
    EXPECT_EQ(s.getID()->get(), "SamplePositioning:3");
    EXPECT_EQ(s.getXTravelRange(), 100.f);
    EXPECT_EQ(s.getXTravelRangeUnit()->get(), "mm");
    EXPECT_EQ(s.getYTravelRange(), 1.f);
    EXPECT_FALSE(s.hasXYRepeatability());
    s.fromJsonString("null", false);
    EXPECT_EQ(s.getXTravelRange(), 100.f);
    s.fromJsonString(R"({"XYMaxVelocity":3})", false);  // nothing is reset
    EXPECT_EQ(s.getXTravelRange(), 100.f);
    // A string for a number throws type_error, and a refused unit at 551 leaves the earlier "mm"
    // in place, as 552 shows.
    EXPECT_THROW(s.fromJsonString(R"({"XTravelRange":"100"})", false), nlohmann::json::type_error);
    EXPECT_THROW(s.fromJsonString(R"({"XTravelRangeUnit":"inch"})", true), MerivantOVKValidationException);
    EXPECT_EQ(s.getXTravelRangeUnit()->get(), "mm");
    EXPECT_TRUE(failsWith([&] { s.fromJsonString("", false); }, "Failed to parse JSON in MechanicalStage: "));
    // A truncated object is a syntax error, reported under Stage.
    EXPECT_TRUE(failsWith([&] { Stage_Type().fromJsonString("{", false); }, "Failed to parse JSON in Stage: "));
}

// ---------------------------------------------------------------------------------------
// Objective focusing devices and the Z drive

TEST(FocusingDevices, PiezoElectricAndNames) {
    IndividualObjectiveFocusing f;
    setMaker(f);
    setPositioningRequired(f);
    // With all positioning attributes set, the only missing one is the class's own PiezoElectric.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut PiezoElectric in IndividualObjectiveFocusing is required");
    EXPECT_EQ(f.toXmlString(false), kDecl + "<IndividualObjectiveFocusing " + kMaker + kPositioningRequired + " />\n");
    f.setPiezoElectric(false, true);  // presence, not truth, decides
    f.setAnnotationRef(annotationRef("Annotation:4"), true);
    const std::string written = kDecl + "<IndividualObjectiveFocusing " + kMaker + kPositioningValidated +
                                " PiezoElectric=\"false\">\n  <AnnotationRef ID=\"Annotation:4\" />\n</IndividualObjectiveFocusing>\n";
    EXPECT_EQ(f.toXmlString(true), written);
    // A getter on an absent member throws with the member's name rather than returning a default.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { IndividualObjectiveFocusing().getPiezoElectric(); }),
              "PiezoElectric has no value");

    // Read: the base reads the inherited members, the kind its own one.
    f.fromXmlString(written, true);
    EXPECT_FALSE(f.getPiezoElectric());
    // "1" is read as true, and ID is left absent because the read without the flag replaced every
    // attribute member.
    f.fromXmlString("<IndividualObjectiveFocusing PiezoElectric=\"1\"/>", false);
    EXPECT_TRUE(f.getPiezoElectric());
    EXPECT_FALSE(f.hasID());
    // The inherited members are read before PiezoElectric is checked, so ID is present after the
    // failure while the earlier PiezoElectric value stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  f.fromXmlString("<IndividualObjectiveFocusing " + kMaker + kPositioningRequired + "/>", true);
              }),
              "Attribut PiezoElectric in IndividualObjectiveFocusing is required");
    EXPECT_TRUE(f.getPiezoElectric());  // kept
    EXPECT_TRUE(f.hasID());
    // Read without the flag, a text lacking PiezoElectric clears it.
    f.fromXmlString("<IndividualObjectiveFocusing/>", false);
    EXPECT_FALSE(f.hasPiezoElectric());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<IndividualObjectiveFocusing PiezoElectric=\"True\"/>", false); }),
              "True is not a correct boolen value");

    FocusingDevice_Type base;
    base.fromXmlString(written, true);  // passes over PiezoElectric
    EXPECT_EQ(base.getAnnotationRef()->getID()->get(), "Annotation:4");
    // The base writes its own root, FocusingDevice, which the derived class refuses by its root
    // check.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString(base.toXmlString(false), false); }),
              "Failed to parse XML in IndividualObjectiveFocusing: root element should be IndividualObjectiveFocusing but is "
              "FocusingDevice");
    // 16 characters cover "<", the 14 letters of FocusingDevice and the following space.
    EXPECT_EQ(base.toXmlString(false).substr(kDecl.size(), 16), "<FocusingDevice ");
    TurretObjectiveFocusing turret;
    // TurretObjectiveFocusing adds no required attribute, so the positioning ones suffice and only
    // the base's unit defaults are added.
    turret.fromXmlString("<TurretObjectiveFocusing " + kMaker + kPositioningRequired + "/>", true);
    EXPECT_EQ(turret.toXmlString(true), kDecl + "<TurretObjectiveFocusing " + kMaker + kPositioningValidated + " />\n");

    // JSON: a boolean only; null and absence keep the value.
    f.fromJsonString(R"({"PiezoElectric":true,"ID":"SamplePositioning:5"})", false);
    EXPECT_TRUE(f.getPiezoElectric());
    // Both a null member and a null document keep PiezoElectric true.
    f.fromJsonString(R"({"PiezoElectric":null})", false);
    f.fromJsonString("null", false);
    EXPECT_TRUE(f.getPiezoElectric());
    // JSON accepts only a boolean here; the number 1, which XML would read as true, throws
    // type_error.
    EXPECT_THROW(f.fromJsonString(R"({"PiezoElectric":1})", false), nlohmann::json::type_error);
    EXPECT_THROW(f.fromJsonString(R"({"PiezoElectric":"true"})", false), nlohmann::json::type_error);
    EXPECT_TRUE(failsWith([&] { f.fromJsonString("", false); }, "Failed to parse JSON in IndividualObjectiveFocusing: "));
}

TEST(FocusingDevices, ZDriveIsWrittenAsZHyphenDrive) {
    Z_Drive z;
    setMaker(z);
    setPositioningRequired(z);
    // The positioning defaults are added under the root name Z-Drive.
    const std::string written = kDecl + "<Z-Drive " + kMaker + kPositioningValidated + " />\n";
    EXPECT_EQ(z.toXmlString(true), written);
    // The type name keeps the underscore, while the XML name, used for the root and in messages,
    // has a hyphen.
    EXPECT_EQ(z.getTypeName(), "Z_Drive");
    EXPECT_EQ(z.getXMLName(), "Z-Drive");
    auto back = readBack<Z_Drive>(written, true);
    // The root must match the hyphenated name exactly; the underscore form is refused.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->fromXmlString("<Z_Drive/>", false); }),
              "Failed to parse XML in Z-Drive: root element should be Z-Drive but is Z_Drive");
    EXPECT_TRUE(failsWith([&] { back->fromXmlString("<", false); }, "Failed to parse XML in Z-Drive: "));
    EXPECT_TRUE(failsWith([&] { back->fromJsonString("{", false); }, "Failed to parse JSON in Z-Drive: "));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { TurretObjectiveFocusing().fromXmlString("<Turret/>", false); }),
              "Failed to parse XML in TurretObjectiveFocusing: root element should be TurretObjectiveFocusing but is Turret");
    // A JSON read changes only the members it names; BuiltIn becomes true.
    back->fromJsonString(R"({"BuiltIn":true,"MovementAxes":"Z"})", false);
    EXPECT_TRUE(back->getBuiltIn());

    ovktest::TempDir dir;
    // Writing to a file and reading it back with the flag gives the same text as writing to a
    // string.
    z.toXmlFile(dir.file("z.xml"), true);
    Z_Drive fromFile;
    fromFile.fromXmlFile(dir.file("z.xml"), true);
    EXPECT_EQ(fromFile.toXmlString(true), written);
    // A missing JSON file is reported by path, like a missing XML file.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromJsonFile(dir.file("no.json"), false); }),
              "Failed to open " + dir.file("no.json"));
}

TEST(PositioningTypes, ChildrenSubElementsAndDownCasts) {
    // Every positioning class reports these four sub-element types in this order.
    const Names positioningSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};
    // Each base lists only its direct children: Z_Drive sits under SamplePositioning_Type, while
    // the two stages sit under Stage_Type.
    EXPECT_EQ(typeNames(SamplePositioning_Type().getChildren()), (Names{"Stage_Type", "FocusingDevice_Type", "Z_Drive"}));
    EXPECT_EQ(typeNames(Stage_Type().getChildren()), (Names{"MechanicalStage", "PiezoElectricStage"}));
    EXPECT_EQ(typeNames(FocusingDevice_Type().getChildren()), (Names{"IndividualObjectiveFocusing", "TurretObjectiveFocusing"}));
    const std::vector<std::shared_ptr<OVKBaseClass>> all = {
        std::make_shared<SamplePositioning_Type>(), std::make_shared<Stage_Type>(), std::make_shared<MechanicalStage>(),
        std::make_shared<PiezoElectricStage>(), std::make_shared<FocusingDevice_Type>(),
        std::make_shared<IndividualObjectiveFocusing>(), std::make_shared<TurretObjectiveFocusing>(), std::make_shared<Z_Drive>()};
    // Every one of the eight objects also downcasts to the top positioning base.
    for (const auto& o : all) {
        EXPECT_EQ(typeNames(o->getSubElements()), positioningSub) << o->getTypeName();
        EXPECT_NE(SamplePositioning_Type::fromBase(o), nullptr) << o->getTypeName();
    }
    // Indices 2, 3, 5, 6 and 7 are the leaf classes, which have no children.
    for (size_t i : {2, 3, 5, 6, 7}) EXPECT_TRUE(all[i]->getChildren().empty()) << all[i]->getTypeName();
    // A downcast to an intermediate base returns the same object; a downcast to a sibling class,
    // or of a null pointer as at 660, returns nullptr.
    EXPECT_EQ(Stage_Type::fromBase(all[3]).get(), all[3].get());
    EXPECT_EQ(MechanicalStage::fromBase(all[3]), nullptr);
    EXPECT_NE(FocusingDevice_Type::fromBase(all[6]), nullptr);
    EXPECT_EQ(IndividualObjectiveFocusing::fromBase(all[6]), nullptr);
    EXPECT_EQ(Z_Drive::fromBase(all[5]), nullptr);
    EXPECT_EQ(Stage_Type::fromBase(nullptr), nullptr);
    EXPECT_EQ(all[0]->getXMLName(), "SamplePositioning");
    EXPECT_EQ(all[1]->getXMLName(), "Stage");

    // The bases of other subsystems list these classes.
    const Names hardware = typeNames(ManufacturerSpec_Type().getChildren());
    for (const char* c : {"SamplePositioning_Type", "MountingMedium", "SampleHolder", "ImmersionLiquid", "Fluorophore", "CoverGlass"})
        EXPECT_NE(std::find(hardware.begin(), hardware.end(), c), hardware.end()) << c;
    const Names settings = typeNames(Settings_Type().getChildren());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "SamplePositioningSettings"), settings.end());
}

// ---------------------------------------------------------------------------------------
// Positioning settings

TEST(SamplePositioningSettingsTest, XmlWithoutUnitDefaults) {
    SamplePositioningSettings s;
    // ID is the only attribute that stops the settings' validated write.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in SamplePositioningSettings is required");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<SamplePositioningSettings />\n");
    s.setID(value<SamplePositioningID_Type>("SamplePositioning:1"), true);
    // 0.1234567 is written as "0.123457" and 12345678 as "1.23457e+07", six significant digits in
    // both.
    s.setXYVelocitySetting(0.1234567f, true);
    s.setZVelocitySetting(12345678, true);
    s.setZVelocitySettingUnit(value<UnitsVelocity_Type>("mm/s"), true);
    s.setXYReproducibilitySettings(2, true);
    s.setXYReproducibilitySettingsUnit(value<UnitsLength_Type>("nm"), true);
    s.setZReproducibilitySettings(3, true);
    s.setZReproducibilitySettingsUnit(value<UnitsLength_Type>("µm"), true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    // No unit is supplied: XYVelocitySettingUnit stays absent with the flag set.
    const std::string written = kDecl +
                                "<SamplePositioningSettings ID=\"SamplePositioning:1\" XYVelocitySetting=\"0.123457\" "
                                "ZVelocitySetting=\"1.23457e+07\" ZVelocitySettingUnit=\"mm/s\" XYReproducibilitySettings=\"2\" "
                                "XYReproducibilitySettingsUnit=\"nm\" ZReproducibilitySettings=\"3\" "
                                "ZReproducibilitySettingsUnit=\"µm\">\n  <MapAnnotation ID=\"Annotation:1\" Namespace=\"ns\" />\n"
                                "</SamplePositioningSettings>\n";
    // The settings add no unit defaults, so with the flag only the set members appear.
    EXPECT_EQ(s.toXmlString(true), written);

    auto back = readBack<SamplePositioningSettings>(written, true);
    EXPECT_EQ(back->getZReproducibilitySettingsUnit()->get(), "µm");

    // Without ID: the inherited list is read, the own members untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back->fromXmlString("<SamplePositioningSettings><MapAnnotation ID=\"Annotation:1\" Namespace=\"a\"/>"
                                     "<MapAnnotation ID=\"Annotation:2\" Namespace=\"b\"/></SamplePositioningSettings>",
                                     true);
              }),
              "Attribut ID in SamplePositioningSettings is required");
    // The two map annotations are read before ID is checked and stay after the failure.
    EXPECT_EQ(back->getMapAnnotation_List().size(), 2u);
    EXPECT_EQ(back->getXYVelocitySetting(), 0.123457f);  // as written: six digits
    // A refused identifier leaves ID absent and the later members as they were.
    EXPECT_THROW(back->fromXmlString("<SamplePositioningSettings ID=\"nocolon\"/>", true), MerivantOVKValidationException);
    EXPECT_FALSE(back->hasID());
    EXPECT_EQ(back->getZReproducibilitySettings(), 3.f);
    // "2.5abc" is read as 2.5, and ZReproducibilitySettings is cleared because the read without
    // the flag replaced every attribute member.
    back->fromXmlString("<SamplePositioningSettings XYVelocitySetting=\"2.5abc\"/>", false);
    EXPECT_EQ(back->getXYVelocitySetting(), 2.5f);
    EXPECT_FALSE(back->hasZReproducibilitySettings());
    // Text with no leading digits throws std::invalid_argument, and a wrong root at 718 is refused
    // with both names.
    EXPECT_THROW(back->fromXmlString("<SamplePositioningSettings ZVelocitySetting=\"fast\"/>", false), std::invalid_argument);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->fromXmlString("<SamplePositioning/>", false); }),
              "Failed to parse XML in SamplePositioningSettings: root element should be SamplePositioningSettings but is "
              "SamplePositioning");
}

TEST(SamplePositioningSettingsTest, Json) {
    SamplePositioningSettings s;
    // With the flag, a missing ID is not reported in JSON; true is read as 1, and each empty
    // object in MapAnnotation becomes one list item.
    s.fromJsonString(R"({"XYVelocitySetting":true,"ZVelocitySettingUnit":"m/s","MapAnnotation":[{},{}],
                         "XYReproducibilitySettings":4})",
                     true);  // no ID, no complaint
    EXPECT_FALSE(s.hasID());
    EXPECT_EQ(s.getXYVelocitySetting(), 1.f);
    EXPECT_EQ(s.getZVelocitySettingUnit()->get(), "m/s");
    EXPECT_EQ(s.getXYReproducibilitySettings(), 4.f);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 2u);
    // A null keeps the two map annotations, while an array at 735 empties the list and leaves the
    // other members.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 2u);
    s.fromJsonString("[]", true);
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    EXPECT_EQ(s.getXYReproducibilitySettings(), 4.f);
    s.fromJsonString(R"({"ID":"SamplePositioning:2"})", true);
    EXPECT_EQ(s.getID()->get(), "SamplePositioning:2");
    EXPECT_THROW(s.fromJsonString(R"({"XYVelocitySetting":"1"})", false), nlohmann::json::type_error);
    EXPECT_TRUE(failsWith([&] { s.fromJsonString("x", false); }, "Failed to parse JSON in SamplePositioningSettings: "));
    // The settings have only these two sub-element types, unlike the positioning devices' four.
    EXPECT_EQ(typeNames(s.getSubElements()), (Names{"MapAnnotation", "AdditionalVendorInformation"}));
    EXPECT_TRUE(s.getChildren().empty());
}

// ---------------------------------------------------------------------------------------
// Sample holders, cover glasses, mounting media, immersion liquids, fluorophores

TEST(SampleHolderTest, FreeTextKind) {
    SampleHolder h;
    // Type and ID start absent, and their getters throw rather than return empty values.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { h.getType(); }), "Type has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { h.getID(); }), "ID has no value");
    // With only ID set, the maker check of the base fails first.
    h.setID(value<LSID_Type>("Holder:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { h.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMaker(h);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { h.toXmlString(true); }), "Attribut Type in SampleHolder is required");
    // Removing ID after setting the maker shows ID is checked before Type.
    h.resetID();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { h.toXmlString(true); }), "Attribut ID in SampleHolder is required");
    // Type is free text here: any casing and the empty string pass with the flag, and there is no
    // value list to match.
    for (const char* kind : {"Chambered Coverslip", "chambered coverslip", ""}) {
        h.setType(kind, true);
        EXPECT_EQ(h.getType(), kind);
    }
    EXPECT_TRUE(SampleHolder::getTypeAllowedValues().empty());
    SampleHolder plain;
    plain.setID(value<LSID_Type>("Holder:1"), false);
    plain.setType("my slide", false);
    EXPECT_EQ(plain.toXmlString(false), kDecl + "<SampleHolder ID=\"Holder:1\" Type=\"my slide\" />\n");

    // Reading: the required checks come before the reset, so a failure keeps the old values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { plain.fromXmlString("<SampleHolder " + kMaker + " Type=\"x\"/>", true); }),
              "Attribut ID in SampleHolder is required");
    EXPECT_EQ(plain.getType(), "my slide");
    // The base's maker check fails first, before ID is read, so the old ID stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { plain.fromXmlString("<SampleHolder ID=\"H:2\"/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    EXPECT_EQ(plain.getID()->get(), "Holder:1");
    // With the maker and ID present, ID is replaced by "H:2" before the Type check fails, and Type
    // keeps its old text.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { plain.fromXmlString("<SampleHolder " + kMaker + " ID=\"H:2\"/>", true); }),
              "Attribut Type in SampleHolder is required");
    EXPECT_EQ(plain.getID()->get(), "H:2");
    EXPECT_EQ(plain.getType(), "my slide");
    // Without the flag both members are cleared by a text that lacks them.
    plain.fromXmlString("<SampleHolder/>", false);
    EXPECT_FALSE(plain.hasID());
    EXPECT_FALSE(plain.hasType());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { plain.fromXmlString("<SampleHolderType/>", false); }),
              "Failed to parse XML in SampleHolder: root element should be SampleHolder but is SampleHolderType");

    plain.fromJsonString(R"({"ID":"Holder:3","Type":"Microscope Slide"})", true);
    EXPECT_EQ(plain.getID()->get(), "Holder:3");
    EXPECT_EQ(plain.getType(), "Microscope Slide");
    // A null Type and an empty object both keep "Microscope Slide".
    plain.fromJsonString(R"({"Type":null})", true);
    plain.fromJsonString("{}", true);
    EXPECT_EQ(plain.getType(), "Microscope Slide");
    EXPECT_EQ(messageOf<nlohmann::json::type_error>([&] { plain.fromJsonString(R"({"Type":2})", false); }),
              "[json.exception.type_error.302] type must be string, but is number");
    // An identifier with no colon is refused by LSID_Type's check when the flag is on.
    EXPECT_THROW(plain.fromJsonString(R"({"ID":"nocolon"})", true), MerivantOVKValidationException);
}

TEST(CoverGlassTest, XmlAndJson) {
    CoverGlass g;
    setMaker(g);
    g.setID(value<LSID_Type>("Glass:1"), true);
    // After the maker and ID, Coating is checked and then CoverGlassNo.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.toXmlString(true); }), "Attribut Coating in CoverGlass is required");
    EXPECT_EQ(g.toXmlString(false), kDecl + "<CoverGlass " + kMaker + " ID=\"Glass:1\" />\n");
    g.setCoating("", true);  // every coating text passes
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.toXmlString(true); }),
              "Attribut CoverGlassNo in CoverGlass is required");
    g.setCoverGlassNo(value<CoverGlassNr_Type>("#1.5H (0.17 -0.18)"), true);
    g.setThickness(0.17f, true);
    const std::string written =
        kDecl + "<CoverGlass " + kMaker + " ID=\"Glass:1\" Coating=\"\" CoverGlassNo=\"#1.5H (0.17 -0.18)\" Thickness=\"0.17\" />\n";
    EXPECT_EQ(g.toXmlString(true), written);
    // Thickness is written with six significant digits, and a negative figure passes the flag.
    g.setThickness(0.1234567f, true);
    EXPECT_NE(g.toXmlString(true).find("Thickness=\"0.123457\""), std::string::npos);
    g.setThickness(-1, true);
    EXPECT_NE(g.toXmlString(true).find("Thickness=\"-1\""), std::string::npos);
    EXPECT_TRUE(CoverGlass::getCoatingAllowedValues().empty());

    auto r = readBack<CoverGlass>(written, true);
    const std::string noNumber = "<CoverGlass " + kMaker + " ID=\"Glass:2\" Coating=\"AR\" Thickness=\"0.2\"/>";
    // CoverGlassNo is missing: Coating comes before it and becomes "AR", while CoverGlassNo and
    // Thickness, the latter read after the check, keep their earlier values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r->fromXmlString(noNumber, true); }),
              "Attribut CoverGlassNo in CoverGlass is required");
    EXPECT_EQ(r->getCoating(), "AR");
    EXPECT_EQ(r->getCoverGlassNo()->get(), "#1.5H (0.17 -0.18)");
    EXPECT_EQ(r->getThickness(), 0.17f);
    // Without the flag the same text clears CoverGlassNo and reads Thickness as 0.2.
    r->fromXmlString(noNumber, false);
    EXPECT_FALSE(r->hasCoverGlassNo());
    EXPECT_EQ(r->getThickness(), 0.2f);
    r->fromXmlString("<CoverGlass Thickness=\"0.17mm\"/>", false);
    EXPECT_EQ(r->getThickness(), 0.17f);
    r->fromXmlString("<CoverGlass/>", false);
    EXPECT_FALSE(r->hasThickness());
    // std::stof's exceptions carry the text "stof"; ID, read before Thickness, is already "G:3"
    // when it fails.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { r->fromXmlString("<CoverGlass ID=\"G:3\" Thickness=\"abc\"/>", false); }), "stof");
    EXPECT_EQ(r->getID()->get(), "G:3");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { r->fromXmlString("<CoverGlass Thickness=\"1e300\"/>", false); }), "stof");
    // "#1.5" is not a whole cover glass value, so the flag refuses it.
    EXPECT_THROW(r->fromXmlString("<CoverGlass " + kMaker + " ID=\"G:3\" Coating=\"\" CoverGlassNo=\"#1.5\"/>", true),
                 MerivantOVKValidationException);
    // The root check is case sensitive.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r->fromXmlString("<Coverglass/>", false); }),
              "Failed to parse XML in CoverGlass: root element should be CoverGlass but is Coverglass");

    // The custom raw-string delimiter is needed because the cover glass value contains `)"`, which
    // would end a plain raw string early.
    r->fromJsonString(R"j({"Thickness":true,"Coating":"AR","CoverGlassNo":"#2 (0.19 -0.23)"})j", true);
    // A boolean true is read as 1 for Thickness.
    EXPECT_EQ(r->getThickness(), 1.f);
    EXPECT_EQ(r->getCoverGlassNo()->get(), "#2 (0.19 -0.23)");
    r->fromJsonString("null", true);
    // A JSON null and an object of unknown keys both leave Coating as "AR".
    r->fromJsonString(R"({"other":1})", true);
    EXPECT_EQ(r->getCoating(), "AR");
    EXPECT_THROW(r->fromJsonString(R"({"Thickness":"0.17"})", false), nlohmann::json::type_error);
    EXPECT_THROW(r->fromJsonString(R"({"Coating":1})", false), nlohmann::json::type_error);
    // The library refuses a number beyond float in JSON as in XML.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { r->fromJsonString(R"({"Thickness":1e300})", false); }), "stof");
    // The refused figure leaves the earlier Thickness of 1.
    EXPECT_EQ(r->getThickness(), 1.f);
}

TEST(MountingMediumTest, XmlAndJson) {
    MountingMedium m;
    setMaker(m);
    m.setID(value<LSID_Type>("Medium:1"), true);
    // Type is checked before RefractiveIndex.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut Type in MountingMedium is required");
    m.setType(value<MountingMediumType_Type>("Glycerol based"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut RefractiveIndex in MountingMedium is required");
    // Each refractive index is written with six significant digits: 1.4142136 becomes "1.41421".
    for (auto [v, text] : std::vector<std::pair<float, const char*>>{{1.518f, "1.518"}, {1.33f, "1.33"}, {1.4142136f, "1.41421"}}) {
        m.setRefractiveIndex(v, true);
        EXPECT_EQ(m.toXmlString(true), kDecl + "<MountingMedium " + kMaker + " ID=\"Medium:1\" Type=\"Glycerol based\" RefractiveIndex=\"" +
                                           text + "\" />\n");
    }
    MountingMedium only;
    only.setRefractiveIndex(1.5f, false);
    EXPECT_EQ(only.toXmlString(false), kDecl + "<MountingMedium RefractiveIndex=\"1.5\" />\n");

    // Without the flag an unlisted Type is kept, and "1.47 nD" is read as 1.47.
    only.fromXmlString("<MountingMedium Type=\"Honey\" RefractiveIndex=\"1.47 nD\"/>", false);
    EXPECT_EQ(only.getType()->get(), "Honey");
    EXPECT_EQ(only.getRefractiveIndex(), 1.47f);
    // With the flag the unlisted Type is refused and left absent; RefractiveIndex comes later and
    // keeps 1.47.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  only.fromXmlString("<MountingMedium " + kMaker + " ID=\"M:1\" Type=\"Honey\" RefractiveIndex=\"1\"/>", true);
              }),
              "Invalid MountingMediumType_Type value: Honey");
    EXPECT_FALSE(only.hasType());
    EXPECT_EQ(only.getRefractiveIndex(), 1.47f);
    // A missing RefractiveIndex keeps the earlier 1.47.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { only.fromXmlString("<MountingMedium " + kMaker + " ID=\"M:1\" Type=\"Other\"/>", true); }),
              "Attribut RefractiveIndex in MountingMedium is required");
    EXPECT_EQ(only.getRefractiveIndex(), 1.47f);
    // A failed read clears RefractiveIndex before its text is refused.
    EXPECT_THROW(only.fromXmlString("<MountingMedium RefractiveIndex=\"high\"/>", false), std::invalid_argument);
    EXPECT_FALSE(only.hasRefractiveIndex());

    // The number 1 and true each set 1; the null and the empty object keep it, so all four rows
    // expect 1.
    for (const char* j : {R"({"RefractiveIndex":1})", R"({"RefractiveIndex":true})", R"({"RefractiveIndex":null})", "{}"}) {
        only.fromJsonString(j, true);
        EXPECT_EQ(only.getRefractiveIndex(), 1.f) << j;
    }
    EXPECT_EQ(messageOf<nlohmann::json::type_error>([&] { only.fromJsonString(R"({"RefractiveIndex":"1.5"})", false); }),
              "[json.exception.type_error.302] type must be number, but is string");
    only.fromJsonString(R"({"ID":"Medium:9","Type":"Other"})", true);
    EXPECT_EQ(only.getType()->get(), "Other");
    EXPECT_THROW(only.fromJsonString(R"({"Type":"other"})", true), MerivantOVKValidationException);
    EXPECT_TRUE(failsWith([&] { only.fromJsonString("", false); }, "Failed to parse JSON in MountingMedium: "));
}

TEST(ImmersionLiquidTest, XmlAndJson) {
    ImmersionLiquid l;
    setMaker(l);
    // ID is the only attribute the liquid's own check needs after the maker.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.toXmlString(true); }), "Attribut ID in ImmersionLiquid is required");
    l.setID(value<LSID_Type>("Liquid:1"), true);
    EXPECT_EQ(l.toXmlString(true), kDecl + "<ImmersionLiquid " + kMaker + " ID=\"Liquid:1\" />\n");
    l.setType(value<ImmersionLiquidType_Type>("Mineral Oil"), true);
    l.setRefractiveIndex(1.518f, true);
    // Six significant digits, with exponent form once the exponent drops below -4: 0.0001 stays
    // fixed while 0.00001 becomes "1e-05".
    for (auto [v, text] : std::vector<std::pair<float, const char*>>{{1250, "1250"}, {0.0001f, "0.0001"}, {0.00001f, "1e-05"}}) {
        l.setViscosity(v, true);
        EXPECT_EQ(l.toXmlString(true), kDecl + "<ImmersionLiquid " + kMaker +
                                           " ID=\"Liquid:1\" Type=\"Mineral Oil\" RefractiveIndex=\"1.518\" Viscosity=\"" + text +
                                           "\" />\n");
    }
    const std::string full = l.toXmlString(true);
    auto r = readBack<ImmersionLiquid>(full, true);
    // ID is missing; Viscosity and Type keep their earlier values after the failure.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r->fromXmlString("<ImmersionLiquid " + kMaker + "/>", true); }),
              "Attribut ID in ImmersionLiquid is required");
    EXPECT_EQ(r->getViscosity(), 0.00001f);
    EXPECT_TRUE(r->hasType());
    // RefractiveIndex is read before Viscosity fails, and Type, absent from the text, is cleared.
    EXPECT_THROW(r->fromXmlString("<ImmersionLiquid RefractiveIndex=\"1.33\" Viscosity=\"thick\"/>", false), std::invalid_argument);
    EXPECT_EQ(r->getRefractiveIndex(), 1.33f);
    EXPECT_FALSE(r->hasViscosity());
    EXPECT_FALSE(r->hasType());
    // Without the flag "oil" is kept; with the flag at 925 it is refused.
    r->fromXmlString("<ImmersionLiquid Type=\"oil\"/>", false);
    EXPECT_EQ(r->getType()->get(), "oil");
    EXPECT_THROW(r->fromXmlString("<ImmersionLiquid " + kMaker + " ID=\"L:1\" Type=\"oil\"/>", true), MerivantOVKValidationException);
    r->fromXmlString("<ImmersionLiquid/>", false);
    EXPECT_FALSE(r->hasID() || r->hasType() || r->hasRefractiveIndex() || r->hasViscosity());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r->getViscosity(); }), "Viscosity has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r->fromXmlString("<Liquid/>", false); }),
              "Failed to parse XML in ImmersionLiquid: root element should be ImmersionLiquid but is Liquid");

    // true and false are read as 1 and 0, and a null Viscosity at 936 keeps the 0.
    r->fromJsonString(R"({"Viscosity":2,"RefractiveIndex":1.33})", true);
    EXPECT_EQ(r->getViscosity(), 2.f);
    r->fromJsonString(R"({"Viscosity":false})", true);
    EXPECT_EQ(r->getViscosity(), 0.f);
    r->fromJsonString(R"({"Viscosity":null,"Type":"Water"})", true);
    EXPECT_EQ(r->getViscosity(), 0.f);
    EXPECT_EQ(r->getType()->get(), "Water");
    EXPECT_FALSE(r->hasID());
    EXPECT_EQ(messageOf<nlohmann::json::type_error>([&] { r->fromJsonString(R"({"Viscosity":"2"})", false); }),
              "[json.exception.type_error.302] type must be number, but is string");
}

TEST(FluorophoreTest, UnitDefaultsFollowTheirWavelengths) {
    Fluorophore f;
    setMaker(f);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut ID in Fluorophore is required");
    f.setID(value<LSID_Type>("Fluorophore:1"), true);
    // The validated write adds defaults for both wavelength units even when no wavelength is set;
    // no default exists for ConcentrationUnit, as 966 shows.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<Fluorophore " + kMaker +
                                       " ID=\"Fluorophore:1\" ExcitationWavelengthUnit=\"nm\" EmissionWavelengthUnit=\"nm\" />\n");
    EXPECT_EQ(f.toXmlString(false), kDecl + "<Fluorophore " + kMaker + " ID=\"Fluorophore:1\" />\n");
    f.setName(value<Denomination_Type>("EGFP"), true);
    f.setType(value<FluorescentLabelType_Type>("Protein_Fluorescent protein"), true);
    f.setExcitationWavelength(positive(488), true);
    f.setExcitationWavelengthUnit(value<UnitsLength_Type>("µm"), true);
    f.setEmissionWavelength(positive(507), true);
    f.setConcentration(2.5f, true);
    // FBBaseID and PrimaryPublicationID are free text; the empty string is written as an empty
    // attribute.
    f.setFBBaseID("", true);
    f.setPrimaryPublicationID("doi:10/1", true);
    const std::string written = kDecl + "<Fluorophore " + kMaker +
                                " ID=\"Fluorophore:1\" Name=\"EGFP\" Type=\"Protein_Fluorescent protein\" ExcitationWavelength=\"488\" "
                                "ExcitationWavelengthUnit=\"µm\" EmissionWavelength=\"507\" EmissionWavelengthUnit=\"nm\" "
                                "Concentration=\"2.5\" FBBaseID=\"\" PrimaryPublicationID=\"doi:10/1\" />\n";
    EXPECT_EQ(f.toXmlString(true), written);
    EXPECT_EQ(f.toXmlString(false).find("EmissionWavelengthUnit"), std::string::npos);
    EXPECT_EQ(f.toXmlString(false).find("ConcentrationUnit"), std::string::npos);
    EXPECT_TRUE(Fluorophore::getFBBaseIDAllowedValues().empty());
    EXPECT_TRUE(Fluorophore::getPrimaryPublicationIDAllowedValues().empty());

    auto r = readBack<Fluorophore>(written, true);
    EXPECT_EQ(r->getFBBaseID(), "");
    // No unit default is applied when reading; units set before are removed.
    r->fromXmlString("<Fluorophore ID=\"F:2\" Concentration=\"2.5 mg\"/>", false);
    EXPECT_FALSE(r->hasExcitationWavelengthUnit());
    EXPECT_EQ(r->getConcentration(), 2.5f);
    // A figure with no leading digits throws std::stof's invalid_argument.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { r->fromXmlString("<Fluorophore Concentration=\"x\"/>", false); }), "stof");

    // A wavelength of 0 is written unchanged, and refused when read back with the flag.
    Fluorophore zero;
    setMaker(zero);
    zero.setID(value<LSID_Type>("F:3"), false);
    // positive() stores 0 unchecked, so the writer can output a wavelength a validating reader
    // refuses.
    zero.setExcitationWavelength(positive(0), false);
    const std::string zeroText = zero.toXmlString(true);
    EXPECT_NE(zeroText.find("ExcitationWavelength=\"0\""), std::string::npos);
    EXPECT_THROW(r->fromXmlString(zeroText, true), MerivantOVKValidationException);
    r->fromXmlString(zeroText, false);
    EXPECT_EQ(r->getExcitationWavelength()->get(), 0.f);
    EXPECT_EQ(r->getEmissionWavelengthUnit()->get(), "nm");  // the default read back as a value
}

TEST(FluorophoreTest, Json) {
    Fluorophore f;
    // A boolean true is read as 1 for Concentration, and a number becomes the
    // ExcitationWavelength's value.
    f.fromJsonString(R"({"ExcitationWavelength":488,"Concentration":true,"FBBaseID":"FB1","ConcentrationUnit":"mg/ml",
                         "Type":"Quantum Dots"})",
                     true);
    EXPECT_EQ(f.getExcitationWavelength()->get(), 488.f);
    EXPECT_EQ(f.getConcentration(), 1.f);
    EXPECT_EQ(f.getFBBaseID(), "FB1");
    EXPECT_EQ(f.getConcentrationUnit()->get(), "mg/ml");
    f.fromJsonString("null", true);
    // A null and an object of unknown keys both leave Type as it was.
    f.fromJsonString(R"({"unrelated":0})", true);
    EXPECT_EQ(f.getType()->get(), "Quantum Dots");
    EXPECT_THROW(f.fromJsonString(R"({"ExcitationWavelength":"488"})", false), nlohmann::json::type_error);
    EXPECT_THROW(f.fromJsonString(R"({"PrimaryPublicationID":1})", false), nlohmann::json::type_error);
    // With the flag, a negative wavelength read from JSON is refused by its positive-number check.
    EXPECT_THROW(f.fromJsonString(R"({"EmissionWavelength":-1})", true), MerivantOVKValidationException);
    EXPECT_TRUE(failsWith([&] { f.fromJsonString("[", false); }, "Failed to parse JSON in Fluorophore: "));
}

TEST(SampleDescriptionTypes, ChildrenSubElementsAndDownCasts) {
    // These five classes report three sub-element types, without the AnnotationRef of the
    // positioning devices.
    const Names hardwareSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type"};
    const std::vector<std::shared_ptr<OVKBaseClass>> all = {std::make_shared<SampleHolder>(), std::make_shared<CoverGlass>(),
                                                            std::make_shared<MountingMedium>(), std::make_shared<ImmersionLiquid>(),
                                                            std::make_shared<Fluorophore>()};
    for (const auto& o : all) {
        EXPECT_EQ(typeNames(o->getSubElements()), hardwareSub) << o->getTypeName();
        EXPECT_TRUE(o->getChildren().empty());
        // For these classes the XML name equals the type name.
        EXPECT_EQ(o->getXMLName(), o->getTypeName());
        EXPECT_NE(ManufacturerSpec_Type::fromBase(o), nullptr);
    }
    EXPECT_EQ(CoverGlass::fromBase(all[1]).get(), all[1].get());
    EXPECT_EQ(CoverGlass::fromBase(all[0]), nullptr);
    // Sample reports its sub-elements in this order.
    EXPECT_EQ(typeNames(Sample().getSubElements()), (Names{"SampleHolder", "CoverGlass", "MountingMedium", "Description", "AnnotationRef"}));
    EXPECT_TRUE(Sample().getChildren().empty());
    EXPECT_EQ(Sample::fromBase(all[0]), nullptr);
}

// ---------------------------------------------------------------------------------------
// Sample

namespace {

// upTo counts how many required attributes are set, in checking order: 0 sets none and 7 sets all,
// so the first missing one has index upTo.
void setSampleRequired(Sample& s, int upTo) {
    if (upTo > 0) s.setID(value<LSID_Type>("Sample:1"), true);
    if (upTo > 1) s.setName(value<Denomination_Type>("HeLa"), true);
    if (upTo > 2) s.setBiologicalOrigin(true, true);
    if (upTo > 3) s.setSampleType(value<SampleType_Type>("Cell"), true);
    if (upTo > 4) s.setLiveSample(false, true);
    if (upTo > 5) s.setOrganism("Homo sapiens", true);
    if (upTo > 6) s.setMetrologySample(false, true);
}

// The attributes appear in the writing order that the partial substr calls below cut into.
const std::string kSampleRequired = "ID=\"Sample:1\" Name=\"HeLa\" BiologicalOrigin=\"true\" SampleType=\"Cell\" "
                                    "LiveSample=\"false\" Organism=\"Homo sapiens\" MetrologySample=\"false\"";

}  // namespace

TEST(SampleTest, RequiredAttributesInOrder) {
    const char* const names[] = {"ID", "Name", "BiologicalOrigin", "SampleType", "LiveSample", "Organism", "MetrologySample"};
    // Each loop uses a fresh Sample, so the message must name the attribute at index upTo.
    for (int upTo = 0; upTo < 7; ++upTo) {
        Sample s;
        setSampleRequired(s, upTo);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
                  std::string("Attribut ") + names[upTo] + " in Sample is required");
    }
    EXPECT_EQ(Sample().toXmlString(false), kDecl + "<Sample />\n");
    Sample s;
    setSampleRequired(s, 7);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<Sample " + kSampleRequired + " />\n");
    // OrganismPart is free text, including the empty string.
    for (const char* text : {"", "anything at all"}) {
        s.setOrganismPart(text, true);
        EXPECT_EQ(s.getOrganismPart(), text);
    }
    EXPECT_TRUE(Sample::getOrganismAllowedValues().empty());
    EXPECT_TRUE(Sample::getSamplePreparationMethodTermAccessionAllowedValues().empty());
    // Optional members throw from their getters while absent.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Sample().getFacingTheObjective(); }), "FacingTheObjective has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Sample().getDescription(); }), "Description has no value");
}

TEST(SampleTest, ChildrenInWritingOrderAndBack) {
    Sample s;
    setSampleRequired(s, 7);
    // The term-accession and method attributes are placed by the writer between Organism and
    // MetrologySample.
    s.setOrganismTermAccession("NCBITaxon:9606", true);
    s.setOrganismPart("cervix", true);
    s.setOrganismPartTermAccession("UBERON:0000002", true);
    s.setSamplePreparationMethod("fixed", true);
    s.setSamplePreparationMethodTermAccession("OBI:1", true);
    s.setFacingTheObjective(value<FacingTheObjectiveChoice_Type>("CoverGlass"), true);
    auto annotation = annotationRef("Annotation:1");
    s.addToAnnotationRef_List(annotation, true);
    s.setDescription(std::make_shared<Description>(), true);
    auto holder = std::make_shared<SampleHolder>();
    holder->setType("slide", false);
    s.addToSampleHolder_List(holder, true);
    auto glass = std::make_shared<CoverGlass>();
    glass->setThickness(0.17f, false);
    s.addToCoverGlass_List(glass, true);
    s.addToCoverGlass_List(nullptr, true);  // skipped
    auto medium = std::make_shared<MountingMedium>();
    medium->setRefractiveIndex(1.5f, false);
    s.addToMountingMedium_List(medium, true);
    // The same object added twice yields two list entries, and both are written.
    s.addToMountingMedium_List(medium, true);
    // The required text is cut before MetrologySample so the optional attributes can sit ahead of
    // it. The children come out in the writer's order, MountingMedium, CoverGlass, SampleHolder,
    // Description, AnnotationRef, not the order of the calls above.
    const std::string written =
        kDecl + "<Sample " + kSampleRequired.substr(0, kSampleRequired.find(" MetrologySample")) +
        " OrganismTermAccession=\"NCBITaxon:9606\" OrganismPart=\"cervix\" OrganismPartTermAccession=\"UBERON:0000002\" "
        "SamplePreparationMethod=\"fixed\" SamplePreparationMethodTermAccession=\"OBI:1\" MetrologySample=\"false\" "
        "FacingTheObjective=\"CoverGlass\">\n"
        "  <MountingMedium RefractiveIndex=\"1.5\" />\n"
        "  <MountingMedium RefractiveIndex=\"1.5\" />\n"
        "  <CoverGlass Thickness=\"0.17\" />\n"
        "  <SampleHolder Type=\"slide\" />\n"
        "  <Description />\n"
        "  <AnnotationRef ID=\"Annotation:1\" />\n"
        "</Sample>\n";
    // The child objects lack their own required attributes, so the write runs without the flag.
    EXPECT_EQ(s.toXmlString(false), written);

    auto back = readBack<Sample>(written, false);
    EXPECT_EQ(back->getMountingMedium_List().size(), 2u);
    EXPECT_EQ(back->getCoverGlass_List().size(), 1u);
    EXPECT_EQ(back->getFacingTheObjective()->get(), "CoverGlass");

    // Any reading empties the lists; a Description is kept when the text has none.
    back->fromXmlString("<Sample/>", false);
    EXPECT_TRUE(back->getMountingMedium_List().empty() && back->getCoverGlass_List().empty() &&
                back->getSampleHolder_List().empty() && back->getAnnotationRef_List().empty());
    EXPECT_TRUE(back->hasDescription());
    EXPECT_FALSE(back->hasID());
    Sample described;
    // The Description's content is not kept; it comes back as an empty element.
    described.fromXmlString("<Sample><Description>fixed in PFA<b>bold</b></Description></Sample>", false);
    EXPECT_TRUE(described.hasDescription());
    EXPECT_EQ(described.toXmlString(false), kDecl + "<Sample>\n  <Description />\n</Sample>\n");
}

TEST(SampleTest, XmlReadingFailures) {
    Sample s;
    s.fromXmlString("<Sample ID=\"Sample:0\" Name=\"old\" SampleType=\"Tissue\" LiveSample=\"true\" Organism=\"mouse\"/>", false);
    // The check stops at LiveSample: ID, Name, BiologicalOrigin and SampleType come before it and
    // are replaced, while LiveSample and Organism keep the earlier values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<Sample ID=\"Sample:1\" Name=\"new\" BiologicalOrigin=\"0\" SampleType=\"Organ\"/>", true);
              }),
              "Attribut LiveSample in Sample is required");
    EXPECT_EQ(s.getID()->get(), "Sample:1");
    EXPECT_EQ(s.getName()->get(), "new");
    EXPECT_FALSE(s.getBiologicalOrigin());
    EXPECT_EQ(s.getSampleType()->get(), "Organ");
    EXPECT_TRUE(s.getLiveSample());
    EXPECT_EQ(s.getOrganism(), "mouse");

    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Sample LiveSample=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    // The failed read leaves LiveSample absent.
    EXPECT_FALSE(s.hasLiveSample());
    s.fromXmlString("<Sample LiveSample=\"1\" SampleType=\"Other\"/>", false);
    // "1" is written back as "true", and SampleType is written before LiveSample.
    EXPECT_NE(s.toXmlString(false).find("SampleType=\"Other\" LiveSample=\"true\""), std::string::npos);
    // With every other required attribute valid, the read reaches SampleType and refuses "Other",
    // which lacks the leading space, leaving it absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<Sample " + kSampleRequired.substr(0, kSampleRequired.find(" SampleType")) +
                                      " SampleType=\"Other\" LiveSample=\"1\" Organism=\"x\" MetrologySample=\"0\"/>",
                                  true);
              }),
              "Invalid SampleType_Type value: Other");
    EXPECT_FALSE(s.hasSampleType());
    EXPECT_THROW(s.fromXmlString("<Sample " + kSampleRequired + " FacingTheObjective=\"Cover Glass\"/>", true),
                 MerivantOVKValidationException);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Samples/>", false); }),
              "Failed to parse XML in Sample: root element should be Sample but is Samples");
    EXPECT_TRUE(failsWith([&] { s.fromXmlString("<Sample>", false); }, "Failed to parse XML in Sample: "));
    // A failing item leaves the list with the items read before it.
    EXPECT_THROW(s.fromXmlString("<Sample><CoverGlass/><CoverGlass Thickness=\"thin\"/></Sample>", false), std::invalid_argument);
    EXPECT_EQ(s.getCoverGlass_List().size(), 1u);
}

TEST(SampleTest, Json) {
    Sample s;
    // The short forms are read in turn: "na" is skipped, "x/abc" gives "Annotation:abc" and "def"
    // is used whole, and the AnnotationRef object comes after them. A string for Description is
    // enough to make it present.
    s.fromJsonString(R"({"ID":"Sample:1","BiologicalOrigin":true,"Organism":"yeast","FacingTheObjective":"SampleHolder",
                         "MountingMedium":[{"RefractiveIndex":1.4},{"ID":"M:2"}],"CoverGlass":[{}],"SampleHolder":[{"Type":"dish"}],
                         "Description":"anything","Annotation":["na","x/abc","def"],"AnnotationRef":[{"ID":"Annotation:ghi"}]})",
                     true);  // no required attribute is checked
    EXPECT_EQ(s.getID()->get(), "Sample:1");
    EXPECT_TRUE(s.getBiologicalOrigin());
    EXPECT_EQ(s.getOrganism(), "yeast");
    EXPECT_EQ(s.getFacingTheObjective()->get(), "SampleHolder");
    EXPECT_EQ(s.getMountingMedium_List().size(), 2u);
    EXPECT_EQ(s.getMountingMedium_List()[0]->getRefractiveIndex(), 1.4f);
    EXPECT_EQ(s.getSampleHolder_List()[0]->getType(), "dish");
    EXPECT_TRUE(s.hasDescription());
    std::vector<std::string> ids;
    for (const auto& r : s.getAnnotationRef_List()) ids.push_back(r->getID()->get());
    EXPECT_EQ(ids, (Names{"Annotation:abc", "Annotation:def", "Annotation:ghi"}));
    // With two slashes only the part before the first is removed: "x/y/z" gives "Annotation:y/z".
    s.fromJsonString(R"({"Annotation":"x/y/z"})", false);
    ASSERT_EQ(s.getAnnotationRef_List().size(), 1u);
    EXPECT_EQ(s.getAnnotationRef_List()[0]->getID()->get(), "Annotation:y/z");
    EXPECT_TRUE(s.getMountingMedium_List().empty());  // every list is emptied
    EXPECT_EQ(s.getOrganism(), "yeast");               // single members are not

    s.fromJsonString(R"({"CoverGlass":[{}],"Annotation":"a"})", false);
    s.fromJsonString("[]", false);  // not an object: the lists are emptied, nothing else changes
    EXPECT_TRUE(s.getCoverGlass_List().empty() && s.getAnnotationRef_List().empty());
    EXPECT_EQ(s.getID()->get(), "Sample:1");
    s.fromJsonString(R"({"SampleHolder":[{}]})", false);
    // For Sample, a JSON null also empties the lists, unlike the positioning base at 426.
    s.fromJsonString("null", false);
    EXPECT_TRUE(s.getSampleHolder_List().empty());

    // The empty short form names "Annotation:" alone: refused by the identifier's pattern when validating.
    s.fromJsonString(R"({"Annotation":""})", false);
    EXPECT_EQ(s.getAnnotationRef_List()[0]->getID()->get(), "Annotation:");
    EXPECT_THROW(s.fromJsonString(R"({"Annotation":""})", true), MerivantOVKValidationException);

    // A string for a boolean, a number for free text and a number in the annotation list each
    // throw type_error.
    EXPECT_THROW(s.fromJsonString(R"({"LiveSample":"true"})", false), nlohmann::json::type_error);
    EXPECT_THROW(s.fromJsonString(R"({"Organism":1})", false), nlohmann::json::type_error);
    EXPECT_THROW(s.fromJsonString(R"({"Annotation":[1]})", false), nlohmann::json::type_error);
    // With the flag, the SampleType value is checked in JSON as in XML.
    EXPECT_THROW(s.fromJsonString(R"({"SampleType":"Other"})", true), MerivantOVKValidationException);
    EXPECT_TRUE(failsWith([&] { s.fromJsonString("{", false); }, "Failed to parse JSON in Sample: "));

    ovktest::TempDir dir;
    ovktest::writeText(dir.file("s.json"), R"({"Name":"from file"})");
    // A JSON file read changes only the members it names.
    s.fromJsonFile(dir.file("s.json"), true);
    EXPECT_EQ(s.getName()->get(), "from file");
}

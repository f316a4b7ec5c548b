// Optical apertures, iris diaphragms, shutters and their settings; mirroring devices, mirror
// settings, beam splitters, reflecting mirrors; optical assemblies, beam collimators and beam
// expanders; their enumerations.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/ApertureRef.h>
#include <merivant/ovk/BeamCollimator.h>
#include <merivant/ovk/BeamExpander.h>
#include <merivant/ovk/BeamExpanderConfiguration_Type.h>
#include <merivant/ovk/BeamSplitter.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/FilterRef.h>
#include <merivant/ovk/FilterRef_Type.h>
#include <merivant/ovk/GenericOpticalApertureSettings.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/IrisDiaphragm.h>
#include <merivant/ovk/IrisShape_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MirrorGeometry_Type.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/MirroringDevice_Type.h>
#include <merivant/ovk/MirroringDeviceRef.h>
#include <merivant/ovk/MirroringDeviceSettings.h>
#include <merivant/ovk/MirrorType_Type.h>
#include <merivant/ovk/OpticalAperture_Type.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalApertureSettings_Type.h>
#include <merivant/ovk/OpticalAssembly_Type.h>
#include <merivant/ovk/OpticalMaterialName_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PolarizationOpticsID_Type.h>
#include <merivant/ovk/PolarizationOpticsRef.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/PrismID_Type.h>
#include <merivant/ovk/PrismRef.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/ReflectingMirror.h>
#include <merivant/ovk/ReflectionWavelengthRangeSettings.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/Shutter.h>
#include <merivant/ovk/ShutterFunction_Type.h>
#include <merivant/ovk/ShutterMode_Type.h>
#include <merivant/ovk/ShutterSettings.h>
#include <merivant/ovk/SubstrateType_Type.h>
#include <merivant/ovk/TransmissionWavelengthRangeSettings.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/UnitsFrequency_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <tuple>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
// Forwards to ovktest::uncheckedValue<T>, so a test can build a shared value object in one
// expression, such as value<LensID_Type>("Lens:1"). Several tests rely on it building units the
// receiving setter then refuses, such as "degrees" or an empty angle unit.
template <class T>
std::shared_ptr<T> value(const std::string& text) { return ovktest::uncheckedValue<T>(text); }
using ovktest::values;
using ovktest::typeError;
using Names = std::vector<std::string>;

namespace {

// Builds a reference-like object holding only an identifier by reading a one-key JSON object with
// validation on. The identifier must therefore pass whatever checks R applies when it validates.
template <class R>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    // The identifier is pasted into the JSON text without escaping, so it must contain no quote or
    // backslash; every call in this document passes plain identifiers like "Lens:1".
    r->fromJsonString("{\"ID\":\"" + id + "\"}", true);
    return r;
}

// True when `part` occurs anywhere in `text`; used where only a fragment of a longer XML text or
// library message is stable enough to compare.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether `actual` names only classes of `order`, in that order, and every class of `built`:
// the derived classes of other subsystems join the lists as they are built.
::testing::AssertionResult ordered(const Names& actual, const Names& order, const Names& built) {
    // `i` only ever moves forward through `order`, so the names of `actual` must form a
    // subsequence of it and a repeated name fails. For example, with actual {"IrisDiaphragm",
    // "Shutter"} and IrisDiaphragm at index 2 and Shutter at index 6 of order, `i` stops at 2,
    // becomes 3, then stops at 6: success. Reversed, the search for IrisDiaphragm starts past
    // index 6 and fails.
    size_t i = 0;
    for (const auto& a : actual) {
        while (i < order.size() && order[i] != a) ++i;
        // Reaching the end of `order` means the name is either unknown or appeared earlier than an
        // already matched name.
        if (i == order.size()) return ::testing::AssertionFailure() << a << " is out of order or unexpected";
        // Steps past the match so the next name must come strictly later, which also rejects
        // duplicates.
        ++i;
    }
    // The second pass only checks presence, so the classes built in this subsystem must be listed
    // whatever other classes surround them.
    for (const auto& b : built)
        if (std::find(actual.begin(), actual.end(), b) == actual.end()) return ::testing::AssertionFailure() << b << " is missing";
    return ::testing::AssertionSuccess();
}

// A new object read from `xml`, checked to write the same text again.
template <class T>
std::shared_ptr<T> readBack(const std::string& xml, bool validate) {
    // A fresh object, so nothing set earlier can leak into the comparison.
    auto back = std::make_shared<T>();
    // The same `validate` flag is used for reading and for writing, so a text with required
    // attributes missing fails here when it is true.
    back->fromXmlString(xml, validate);
    // The round trip must reproduce the text exactly, including the declaration, attribute order,
    // indentation and the number formatting the writer uses.
    EXPECT_EQ(back->toXmlString(validate), xml);
    return back;
}

// A base and two of its kinds: the kinds have no derived classes of their own, list the given
// sub-elements, and are down-cast to the base but not to each other.
template <class Base, class KindA, class KindB>
void expectKinds(const Names& baseSub, const Names& subA, const Names& subB) {
    // Compares the names of the sub-element types each class reports, in the order reported.
    EXPECT_EQ(typeNames(Base().getSubElements()), baseSub);
    EXPECT_EQ(typeNames(KindA().getSubElements()), subA);
    EXPECT_EQ(typeNames(KindB().getSubElements()), subB);
    // The kinds are leaves of the hierarchy, so their list of derived classes is empty.
    EXPECT_TRUE(KindA().getChildren().empty());
    EXPECT_TRUE(KindB().getChildren().empty());
    auto a = std::make_shared<KindA>();
    // Converting the kind to its base must hand back the very same pointer, not a copy.
    EXPECT_EQ(Base::fromBase(a), a);
    // A sibling kind must not accept the object, so fromBase checks the dynamic type rather than
    // just the shared base.
    EXPECT_EQ(KindB::fromBase(a), nullptr);
    // A plain base object is not one of its kinds, so the down-cast gives null.
    EXPECT_EQ(KindA::fromBase(std::make_shared<Base>()), nullptr);
}

template <class T>
void setManufacturer(T& o) {
    o.setManufacturer("Acme", true);
    o.setModel("X1", true);
    o.setCatalogNumber("42", true);
}

// A map annotation complete enough to be written with validation.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    // ID and Namespace are the two attributes this map annotation needs for a validated write to
    // succeed; kMapXml below is exactly what it writes as a child.
    auto m = std::make_shared<MapAnnotation>();
    m->fromJsonString(R"({"ID":"Annotation:m","Namespace":"n"})", true);
    return m;
}
// The one-line child element that mapAnnotation() produces inside a parent's XML, before the
// indentation the parent adds.
const std::string kMapXml = "<MapAnnotation ID=\"Annotation:m\" Namespace=\"n\" />";

// The attributes setManufacturer writes, always at the start of the element and in this order.
const std::string kMakerAttrs = "Manufacturer=\"Acme\" Model=\"X1\" CatalogNumber=\"42\"";
// The sub-element types every ManufacturerSpec-based class here reports first; each kind appends
// its own after them.
const Names kManufacturerSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type"};

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(ApertureMirrorEnumerations, ValueSetsNamesAndChecks) {
    // One enumeration's expectations: the allowed values as reported, its type name, the class
    // name used in error messages, a setter on a fresh object, and texts that must be accepted or
    // refused.
    struct Case {
        Names values;
        std::string typeName;
        std::string className;
        std::function<void(const std::string&, bool)> set;
        Names accepted, rejected;
    };
    // `proto` only supplies its type: each call of the returned setter constructs a new object, so
    // a throwing call leaves no state for the next case.
    auto setter = [](auto proto) {
        return [](const std::string& t, bool v) { decltype(proto) o; o.set(t, v); };
    };
    // The refused texts differ from accepted ones only by case, trailing or doubled spaces, or
    // spelling, which shows the comparison with the allowed set is exact.
    const Case cases[] = {
        {values<IrisShape_Type>(), IrisShape_Type().getTypeName(), "IrisShape_Type", setter(IrisShape_Type()),
         {"Round", "Other"}, {"round", "Round ", "", "Circle"}},
        {values<ShutterFunction_Type>(), ShutterFunction_Type().getTypeName(), "ShutterFunction_Type",
         setter(ShutterFunction_Type()), {"Detection control"}, {"Detection Control", "Other "}},
        {values<ShutterMode_Type>(), ShutterMode_Type().getTypeName(), "ShutterMode_Type", setter(ShutterMode_Type()),
         {"Neutral density"}, {"Neutral Density", "fast"}},
        {values<MirrorType_Type>(), MirrorType_Type().getTypeName(), "MirrorType_Type", setter(MirrorType_Type()),
         {"Planar"}, {"convex", "", "Curved"}},
        {values<MirrorGeometry_Type>(), MirrorGeometry_Type().getTypeName(), "MirrorGeometry_Type",
         setter(MirrorGeometry_Type()), {"Hyeprboloidal", "Spherical"}, {"Hyperboloidal", "spherical"}},
        {values<BeamExpanderConfiguration_Type>(), BeamExpanderConfiguration_Type().getTypeName(),
         "BeamExpanderConfiguration_Type", setter(BeamExpanderConfiguration_Type()), {"Galileian telescope"},
         {"Galilean telescope", "galileian telescope", "Galileian  telescope"}},
        {values<SubstrateType_Type>(), SubstrateType_Type().getTypeName(), "SubstrateType_Type",
         setter(SubstrateType_Type()), {"Metallic", "Dielectric", "Other"}, {"metallic", ""}},
    };
    // Expected sets in alphabetical order, which is the order values<T>() is required to yield
    // here; each row matches the case at the same index.
    const Names expected[] = {
        {"Diamond", "Other", "Round", "Slit", "Square"},
        {"Detection control", "Illumination control", "Other", "Wavelength selection"},
        {"Fast", "Neutral density", "Other", "Slow"},
        {"Concave", "Convex", "Other", "Planar"},
        {"Aspherical", "Cylindrical", "Ellipsoidal", "Hyeprboloidal", "Other", "Paraboloidal", "Spherical"},
        {"Galileian telescope", "Keplerian telescope", "Other"},
        {"Dielectric", "Metallic", "Other"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.className);
        EXPECT_EQ(c.values, expected[i]);
        // The type name is the class name without its last five characters, "_Type"; for
        // "IrisShape_Type" (14 characters) substr(0, 9) gives "IrisShape".
        EXPECT_EQ(c.typeName, c.className.substr(0, c.className.size() - 5));
        // With validation, every accepted text must pass without an exception.
        for (const auto& t : c.accepted) EXPECT_NO_THROW(c.set(t, true)) << t;
        for (const auto& t : c.rejected) {
            // The validation message has the form "Invalid <class> value: <text>", with the text
            // appended verbatim, even an empty one.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.set(t, true); }),
                      "Invalid " + c.className + " value: " + t);
            // Without the flag the same refused text is stored without complaint.
            EXPECT_NO_THROW(c.set(t, false)) << t;
        }
    }
    // These enumerations have no pattern: only the allowed set decides.
    EXPECT_TRUE(SubstrateType_Type::getPattern().empty());
    EXPECT_TRUE(MirrorType_Type::getPattern().empty());
    // Comparing addresses proves the getter returns a reference to one shared set, not a fresh
    // copy per call.
    EXPECT_EQ(&IrisShape_Type::getAllowedValues(), &IrisShape_Type::getAllowedValues());  // the set itself
}

TEST(ApertureMirrorEnumerations, TextJsonAndFileForms) {
    IrisShape_Type shape;
    // A default-constructed enumeration holds the empty text.
    EXPECT_EQ(shape.get(), "");
    EXPECT_EQ(shape.toXmlString(true), "");  // nothing is tested on writing
    // Stored without the check, including the trailing blank, and then written back unchanged.
    shape.set("round ", false);
    EXPECT_EQ(shape.toXmlString(true), "round ");
    // Assignment from text validates, as the next line shows by throwing on "slit".
    shape = "Slit";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { shape = "slit"; }), "Invalid IrisShape_Type value: slit");
    EXPECT_EQ(static_cast<std::string>(shape), "Slit");  // kept
    std::ostringstream os;
    os << shape;
    EXPECT_EQ(os.str(), "Slit");
    // The XML form is the bare value: an element is not looked into.
    shape.fromXmlString("<Shape>Round</Shape>", false);
    EXPECT_EQ(shape.get(), "<Shape>Round</Shape>");
    // With validation the same markup is checked as a value against the allowed set and refused.
    EXPECT_THROW(shape.fromXmlString("<Shape>Round</Shape>", true), MerivantOVKValidationException);

    shape.fromJsonString("\"Round\"", true);
    EXPECT_EQ(shape.get(), "Round");
    // A JSON null leaves the current value, "Round", untouched.
    shape.fromJsonString("null", true);
    EXPECT_EQ(shape.get(), "Round");
    // "Round" without quotes is not valid JSON, so the parse failure is wrapped with a message
    // prefix naming the class; only that prefix is compared because the parser's details follow
    // it.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { shape.fromJsonString("Round", true); })
                  .rfind("Failed to parse JSON in IrisShape_Type: ", 0),
              0u);
    // A number where a string is required passes the JSON parse but fails the conversion to text,
    // giving the JSON library's type error.
    EXPECT_TRUE(hasText(typeError([&] { shape.fromJsonString("3", false); }), "type must be string, but is number"));
    EXPECT_THROW(shape.fromJsonString("\"Oval\"", true), MerivantOVKValidationException);
    // Without validation an unknown value from JSON is kept as is.
    shape.fromJsonString("\"Oval\"", false);
    EXPECT_EQ(shape.get(), "Oval");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { MirrorType_Type().fromJsonString("[", false); })
                  .rfind("Failed to parse JSON in MirrorType_Type: ", 0),
              0u);

    ovktest::TempDir dir;
    ovktest::writeText(dir.file("slit.txt"), "Slit\n");
    // The file is read whole, so the trailing newline is part of the value and of the error
    // message, and validation refuses it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { shape.fromXmlFile(dir.file("slit.txt"), true); }),
              "Invalid IrisShape_Type value: Slit\n");
    shape.fromXmlFile(dir.file("slit.txt"), false);
    EXPECT_EQ(shape.get(), "Slit\n");
    BeamExpanderConfiguration_Type conf;
    conf.set("Keplerian telescope", true);
    conf.toXmlFile(dir.file("conf.txt"), true);
    // The written file holds only the bare value, with no newline and no markup.
    EXPECT_EQ(ovktest::readText(dir.file("conf.txt")), "Keplerian telescope");
    BeamExpanderConfiguration_Type back;
    back.fromXmlFile(dir.file("conf.txt"), true);
    EXPECT_EQ(back.get(), "Keplerian telescope");
    // A missing file fails with "Failed to open " followed by the path, before any parsing.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none.json"), false); }),
              "Failed to open " + dir.file("none.json"));

    auto held = std::make_shared<IrisShape_Type>();
    std::shared_ptr<OVKBaseClass> base = held;
    auto again = IrisShape_Type::fromBase(base);
    EXPECT_EQ(again, held);
    // Three owners: `held`, `base` and `again`, so fromBase returns a pointer that shares the
    // original ownership.
    EXPECT_EQ(held.use_count(), 3);  // shares ownership
    // An object of an unrelated class gives null rather than throwing.
    EXPECT_EQ(IrisShape_Type::fromBase(std::make_shared<IrisDiaphragm>()), nullptr);
    EXPECT_TRUE(held->getChildren().empty());
    EXPECT_TRUE(held->getSubElements().empty());
}

// Every class of these families comes from the factory under its enumerator.
TEST(ApertureMirrorEnumerations, RegistryAndFactory) {
    // Each row gives the enumerator, its name as text, its numeric value and the type name of the
    // object the factory makes; the numbers are only compared, never computed.
    const std::tuple<EOVKType, const char*, int, const char*> cases[] = {
        {EOVKType::OPTICAL_APERTURE_TYPE, "OPTICAL_APERTURE_TYPE", 8608087, "OpticalAperture_Type"},
        {EOVKType::OPTICAL_APERTURE_SETTINGS_TYPE, "OPTICAL_APERTURE_SETTINGS_TYPE", 11366047, "OpticalApertureSettings_Type"},
        {EOVKType::GENERIC_OPTICAL_APERTURE_SETTINGS, "GENERIC_OPTICAL_APERTURE_SETTINGS", 6442586,
         "GenericOpticalApertureSettings"},
        {EOVKType::IRIS_DIAPHRAGM, "IRIS_DIAPHRAGM", 7595899, "IrisDiaphragm"},
        {EOVKType::SHUTTER, "SHUTTER", 14639201, "Shutter"},
        {EOVKType::SHUTTER_SETTINGS, "SHUTTER_SETTINGS", 671695, "ShutterSettings"},
        {EOVKType::IRIS_SHAPE_TYPE, "IRIS_SHAPE_TYPE", 4898305, "IrisShape"},
        {EOVKType::SHUTTER_FUNCTION_TYPE, "SHUTTER_FUNCTION_TYPE", 4818440, "ShutterFunction"},
        {EOVKType::SHUTTER_MODE_TYPE, "SHUTTER_MODE_TYPE", 13606687, "ShutterMode"},
        {EOVKType::MIRRORING_DEVICE_TYPE, "MIRRORING_DEVICE_TYPE", 4468414, "MirroringDevice_Type"},
        {EOVKType::MIRRORING_DEVICE_SETTINGS, "MIRRORING_DEVICE_SETTINGS", 6256270, "MirroringDeviceSettings"},
        {EOVKType::BEAM_SPLITTER, "BEAM_SPLITTER", 2569091, "BeamSplitter"},
        {EOVKType::REFLECTING_MIRROR, "REFLECTING_MIRROR", 0x50746D, "ReflectingMirror"},
        {EOVKType::OPTICAL_ASSEMBLY_TYPE, "OPTICAL_ASSEMBLY_TYPE", 0x92DB00, "OpticalAssembly_Type"},
        {EOVKType::BEAM_COLLIMATOR, "BEAM_COLLIMATOR", 12238089, "BeamCollimator"},
        {EOVKType::BEAM_EXPANDER, "BEAM_EXPANDER", 5726414, "BeamExpander"},
        {EOVKType::MIRROR_TYPE_TYPE, "MIRROR_TYPE_TYPE", 4031081, "MirrorType"},
        {EOVKType::MIRROR_GEOMETRY_TYPE, "MIRROR_GEOMETRY_TYPE", 2666497, "MirrorGeometry"},
        {EOVKType::BEAM_EXPANDER_CONFIGURATION_TYPE, "BEAM_EXPANDER_CONFIGURATION_TYPE", 3155740, "BeamExpanderConfiguration"},
        {EOVKType::SUBSTRATE_TYPE_TYPE, "SUBSTRATE_TYPE_TYPE", 0x9D7940, "SubstrateType"},
    };
    // SCOPED_TRACE names the failing row in any message from this iteration.
    for (const auto& [type, name, v, typeName] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OVKUtils::OVKTypeToString(type), name);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(type), v);
        auto o = OVKUtils::createElementFromType(type);
        // ASSERT_NE returns from the whole test on failure, so the rows after a missing factory
        // entry are not checked.
        ASSERT_NE(o, nullptr);
        // Enumerations report their type name without "_Type" ("IrisShape"), while the named
        // element types keep it ("OpticalAperture_Type").
        EXPECT_EQ(o->getTypeName(), typeName);
        EXPECT_EQ(o->getOVKType(), type);
    }
    // Named types drop "_Type" in their element names; enumerations in both names.
    EXPECT_EQ(OpticalAperture_Type().getXMLName(), "OpticalAperture");
    EXPECT_EQ(OpticalApertureSettings_Type().getXMLName(), "OpticalApertureSettings");
    EXPECT_EQ(MirroringDevice_Type().getXMLName(), "MirroringDevice");
    EXPECT_EQ(OpticalAssembly_Type().getXMLName(), "OpticalAssembly");
    EXPECT_EQ(SubstrateType_Type().getXMLName(), "SubstrateType");
}

// Parse failures name the element, for the named types the name without "_Type".
TEST(ApertureMirrorElements, ParseFailuresNameTheElement) {
    // For each class, one function that reads XML and one that reads JSON, each on a fresh object.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> xml, json;
    };
    // `proto` only fixes T; the lambdas capture nothing and build a new T for every call.
    auto make = [](const char* name, auto proto) {
        using T = decltype(proto);
        return Case{name, [](const std::string& t) { T().fromXmlString(t, false); },
                    [](const std::string& t) { T().fromJsonString(t, false); }};
    };
    const Case cases[] = {
        make("OpticalAperture", OpticalAperture_Type()),
        make("OpticalApertureSettings", OpticalApertureSettings_Type()),
        make("GenericOpticalApertureSettings", GenericOpticalApertureSettings()),
        make("IrisDiaphragm", IrisDiaphragm()),
        make("Shutter", Shutter()),
        make("ShutterSettings", ShutterSettings()),
        make("MirroringDevice", MirroringDevice_Type()),
        make("MirroringDeviceSettings", MirroringDeviceSettings()),
        make("BeamSplitter", BeamSplitter()),
        make("ReflectingMirror", ReflectingMirror()),
        make("OpticalAssembly", OpticalAssembly_Type()),
        make("BeamCollimator", BeamCollimator()),
        make("BeamExpander", BeamExpander()),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failures are reported with this prefix and the element name, then the parser's own text.
        const std::string xml = std::string("Failed to parse XML in ") + c.name + ": ";
        // An unfinished start tag and an empty text each give a fixed parser message after the
        // prefix.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<X"); }), xml + "Error parsing start element tag");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml(""); }), xml + "No document element found");
        // Five malformed JSON texts; only the prefix is compared because the parser's detail
        // varies with the input.
        for (const char* json : {"{", "", "nul", "{\"a\"}", "[1,]"})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.json(json); }).rfind(std::string("Failed to parse JSON in ") + c.name + ": ", 0),
                      0u)
                << json;
    }
}

// ---------------------------------------------------------------------------------------
// Optical apertures

TEST(OpticalAperture, ExactXmlAndRequiredOrder) {
    OpticalAperture_Type a;
    // Without validation nothing is required and no default unit is written.
    EXPECT_EQ(a.toXmlString(false), kDecl + "<OpticalAperture />\n");
    // Validation checks the ManufacturerSpec base first, so its message comes before the one for
    // the missing ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(a);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.toXmlString(true); }),
              "Attribut ID in OpticalAperture is required");
    a.setID(value<LensID_Type>("Lens:1"), true);
    // OuterDiameterUnit="mm" appears only in a validated write even though no unit was set: the
    // default is written, not stored (see the hasOuterDiameterUnit check below).
    EXPECT_EQ(a.toXmlString(true), kDecl + "<OpticalAperture " + kMakerAttrs + " ID=\"Lens:1\" OuterDiameterUnit=\"mm\" />\n");
    a.setName(value<Denomination_Type>("stop"), true);
    a.setOpticsHolderPosition("", true);  // present and empty
    // 1234567 is written as "1.23457e+06", six significant digits, because the attribute is a
    // float formatted in the stream's default way.
    a.setOuterDiameter(1234567, true);
    a.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    a.addToMapAnnotation_List(mapAnnotation(), true);
    const std::string attrs = kMakerAttrs + " ID=\"Lens:1\" Name=\"stop\" OpticsHolderPosition=\"\" OuterDiameter=\"1.23457e+06\"";
    // The map annotation is written before the annotation reference, even though the reference was
    // set first; the writer's order is fixed.
    const std::string children = "  " + kMapXml + "\n  <AnnotationRef ID=\"Annotation:1\" />\n";
    EXPECT_EQ(a.toXmlString(true), kDecl + "<OpticalAperture " + attrs + " OuterDiameterUnit=\"mm\">\n" + children +
                                       "</OpticalAperture>\n");
    // The unvalidated write differs only by the missing default unit.
    EXPECT_EQ(a.toXmlString(false), kDecl + "<OpticalAperture " + attrs + ">\n" + children + "</OpticalAperture>\n");
    EXPECT_FALSE(a.hasOuterDiameterUnit());
    a.setOuterDiameterUnit(value<UnitsLength_Type>("cm"), true);
    EXPECT_TRUE(hasText(a.toXmlString(true), "OuterDiameter=\"1.23457e+06\" OuterDiameterUnit=\"cm\">"));
    // Passing an empty pointer clears the member instead of storing null.
    a.setOuterDiameterUnit(nullptr, true);  // an empty pointer resets
    EXPECT_FALSE(a.hasOuterDiameterUnit());
    // Reading an absent optional member throws "<member> has no value" rather than returning a
    // default.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.getOuterDiameterUnit(); }), "OuterDiameterUnit has no value");

    // A derived aperture's required messages name the bases.
    Shutter s;
    setManufacturer(s);
    // The Shutter's message names OpticalAperture, the class whose check runs, not Shutter.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in OpticalAperture is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { IrisDiaphragm().toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
}

TEST(OpticalAperture, OpticsHolderPositionAcceptsEveryText) {
    OpticalAperture_Type a;
    // An empty allowed set means any text is accepted, even with validation.
    EXPECT_TRUE(OpticalAperture_Type::getOpticsHolderPositionAllowedValues().empty());
    // The same address on each call shows one shared set is returned.
    EXPECT_EQ(&OpticalAperture_Type::getOpticsHolderPositionAllowedValues(),
              &OpticalAperture_Type::getOpticsHolderPositionAllowedValues());
    for (const char* t : {"", "3", "slot A"}) {
        a.setOpticsHolderPosition(t, true);
        EXPECT_EQ(a.getOpticsHolderPosition(), t);
    }
    // An attribute present with the empty text counts as present, unlike an absent one.
    a.fromXmlString("<OpticalAperture OpticsHolderPosition=\"\"/>", false);
    EXPECT_TRUE(a.hasOpticsHolderPosition());
    EXPECT_EQ(a.getOpticsHolderPosition(), "");
    // After a reset the getter throws instead of returning the empty text.
    a.resetOpticsHolderPosition();
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.getOpticsHolderPosition(); }), "OpticsHolderPosition has no value");
}

TEST(OpticalAperture, XmlReading) {
    OpticalAperture_Type a;
    a.setOuterDiameter(3, true);
    a.setName(value<Denomination_Type>("old"), true);
    a.setAnnotationRef(ref<AnnotationRef>("Annotation:old"), true);
    // Any root: the derived elements hand over their whole text.
    a.fromXmlString("<IrisDiaphragm ID=\"Lens:2\" OuterDiameterUnit=\"um\" MaxApertureDiameter=\"5\">"
                    "<AnnotationRef ID=\"Annotation:a\"/><AnnotationRef ID=\"Annotation:b\"/></IrisDiaphragm>",
                    false);
    EXPECT_EQ(a.getID()->get(), "Lens:2");
    // Attributes absent from the new text are cleared, so set values from earlier do not survive a
    // read.
    EXPECT_FALSE(a.hasOuterDiameter());  // reset by every read
    EXPECT_FALSE(a.hasName());
    EXPECT_EQ(a.getOuterDiameterUnit()->get(), "um");  // unchecked without the flag
    // With two AnnotationRef children only the first is kept, since the member holds a single
    // reference.
    EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:a");  // the first one
    // " 12.5mm" converts to 12.5: the conversion skips leading blanks and stops at the first
    // character that cannot be part of a number.
    a.fromXmlString("<Shutter OuterDiameter=\" 12.5mm\"/>", false);
    EXPECT_EQ(a.getOuterDiameter(), 12.5f);
    // The annotation reference is only replaced when a child is present; an absent child does not
    // clear it.
    EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:a");  // kept without a child
    EXPECT_FALSE(a.hasID());

    // With the flag the base is read first, then the identifier is required.
    a.setID(value<LensID_Type>("Lens:kept"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<X Manufacturer=\"N\" Model=\"M\" CatalogNumber=\"C\" Name=\"n\"/>", true); }),
              "Attribut ID in OpticalAperture is required");
    // The base's Manufacturer was read from this text before the ID check threw.
    EXPECT_EQ(a.getManufacturer(), "N");
    // The ID check fires before the ID is reset, so the earlier ID survives the failed read.
    EXPECT_EQ(a.getID()->get(), "Lens:kept");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<X Manufacturer=\"N\" Model=\"M\" CatalogNumber=\"C\" ID=\"Lens:3\" OuterDiameterUnit=\"um\"/>", true); }),
              "Invalid UnitsLength_Type value: um");
    // The unit is cleared before being checked, so after the refusal it is absent rather than the
    // earlier value.
    EXPECT_FALSE(a.hasOuterDiameterUnit());
    // Text with no number gives std::invalid_argument and "1e40", beyond the float range, gives
    // std::out_of_range; both carry "stof" from std::stof.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { a.fromXmlString("<X OuterDiameter=\"wide\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { a.fromXmlString("<X OuterDiameter=\"1e40\"/>", false); }), "stof");
}

TEST(OpticalAperture, JsonReading) {
    OpticalAperture_Type a;
    // A JSON true for a float reads as 1, and the "Annotation" short form "a/b/c" drops the text
    // up to the first slash and prefixes "Annotation:", giving "Annotation:b/c".
    a.fromJsonString(R"({"Manufacturer":"Acme","ID":"Lens:1","Name":"n","OpticsHolderPosition":"2","OuterDiameter":true,
                        "OuterDiameterUnit":"cm","Annotation":"a/b/c"})",
                     true);
    EXPECT_EQ(a.getManufacturer(), "Acme");
    EXPECT_EQ(a.getOpticsHolderPosition(), "2");
    EXPECT_EQ(a.getOuterDiameter(), 1.f);
    EXPECT_EQ(a.getOuterDiameterUnit()->get(), "cm");
    EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    // The annotation short form.
    const std::pair<const char*, const char*> shortForms[] = {
        {R"({"Annotation":"na"})", "Annotation:b/c"},
        {R"({"Annotation":"NA"})", "Annotation:NA"},
        {R"({"Annotation":"x"})", "Annotation:x"},
        {R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:z"}})", "Annotation:z"},
        {R"({"Annotation":null})", "Annotation:z"},
    };
    for (const auto& [json, id] : shortForms) {
        a.fromJsonString(json, true);
        EXPECT_EQ(a.getAnnotationRef()->getID()->get(), id) << json;
    }
    // The JSON reader requires exact types: a quoted number or a numeric text field fails with the
    // JSON library's type error.
    EXPECT_TRUE(hasText(typeError([&] { a.fromJsonString(R"({"OuterDiameter":"2"})", false); }),
                        "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { a.fromJsonString(R"({"OpticsHolderPosition":2})", false); }),
                        "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { a.fromJsonString(R"({"Annotation":["x"]})", false); }),
                        "type must be string, but is array"));
    // With validation the ID must match the LSID pattern; only the message prefix is compared
    // since the pattern text follows it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.fromJsonString(R"({"ID":"nocolon"})", true); })
                  .rfind("Invalid LSID_Type value nocolon with pattern ", 0),
              0u);
    // Without validation the same ID is stored unchanged.
    a.fromJsonString(R"({"ID":"nocolon"})", false);
    EXPECT_EQ(a.getID()->get(), "nocolon");
    // Null reads nothing; another value reaches only the base, which empties its lists.
    a.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // A null document reads nothing at all, so the map annotation added just before stays.
    a.fromJsonString("null", true);
    EXPECT_EQ(a.getMapAnnotation_List().size(), 1u);
    // A non-object value is passed to the base only, which empties its lists; the ID inside the
    // array is not read.
    a.fromJsonString(R"([{"ID":"Lens:9"}])", true);
    EXPECT_TRUE(a.getMapAnnotation_List().empty());
    EXPECT_EQ(a.getID()->get(), "nocolon");
}

TEST(OpticalAperture, TypeQueries) {
    // The first list gives the expected order of every derived class, including those of other
    // subsystems; the second lists the classes that must be present in this build.
    EXPECT_TRUE(ordered(typeNames(OpticalAperture_Type().getChildren()),
                        {"DiffractionGrating", "HoffmanPlate", "IrisDiaphragm", "DarkFieldStop", "PhaseRing", "VarelRing",
                         "Shutter", "Pinhole", "MaskingPlate"},
                        {"IrisDiaphragm", "Shutter"}));
    // Both kinds report the same sub-elements as the base: the ManufacturerSpec ones plus
    // AnnotationRef.
    Names sub = kManufacturerSub;
    sub.push_back("AnnotationRef");
    expectKinds<OpticalAperture_Type, IrisDiaphragm, Shutter>(sub, sub, sub);
    auto iris = std::make_shared<IrisDiaphragm>();
    // The text operations are the class's own: through the base only the base's part.
    iris->setID(value<LensID_Type>("Lens:1"), true);
    iris->setMaxApertureDiameter(2, true);
    const OpticalAperture_Type& asBase = *iris;
    // Writing through a base reference uses the base's element name and attributes only, so
    // MaxApertureDiameter is absent.
    EXPECT_EQ(asBase.toXmlString(false), kDecl + "<OpticalAperture ID=\"Lens:1\" />\n");
    // Reading through the base updates the ID but leaves the iris's own MaxApertureDiameter at 2.
    static_cast<OpticalAperture_Type&>(*iris).fromXmlString("<OpticalAperture ID=\"Lens:2\"/>", false);
    EXPECT_EQ(iris->getMaxApertureDiameter(), 2.f);
    EXPECT_EQ(iris->getID()->get(), "Lens:2");
}

TEST(IrisDiaphragm, DefaultsRootAndOwnAttributes) {
    IrisDiaphragm iris;
    setManufacturer(iris);
    iris.setID(value<LensID_Type>("Lens:1"), true);
    // A validated write adds two default units, the inherited OuterDiameterUnit and the iris's own
    // MaxApertureDiameterUnit, both "mm".
    EXPECT_EQ(iris.toXmlString(true), kDecl + "<IrisDiaphragm " + kMakerAttrs +
                                          " ID=\"Lens:1\" OuterDiameterUnit=\"mm\" MaxApertureDiameterUnit=\"mm\" />\n");
    EXPECT_EQ(iris.toXmlString(false), kDecl + "<IrisDiaphragm " + kMakerAttrs + " ID=\"Lens:1\" />\n");
    iris.setShape(value<IrisShape_Type>("Round"), true);
    // The iris's own attributes follow the inherited ones, with Shape after the unit.
    EXPECT_TRUE(hasText(iris.toXmlString(true), "OuterDiameterUnit=\"mm\" MaxApertureDiameterUnit=\"mm\" Shape=\"Round\" />"));
    iris.setMaxApertureDiameter(25.4f, true);
    iris.setMaxApertureDiameterUnit(value<UnitsLength_Type>("cm"), true);
    EXPECT_TRUE(hasText(iris.toXmlString(true), "MaxApertureDiameter=\"25.4\" MaxApertureDiameterUnit=\"cm\" Shape=\"Round\""));

    // Read back, then a read without the own attributes resets them.
    IrisDiaphragm back;
    // The validated text carries the defaults, so the read-back object stores "mm" as an actual
    // value.
    back.fromXmlString(iris.toXmlString(true), true);
    EXPECT_EQ(back.getMaxApertureDiameter(), 25.4f);
    EXPECT_EQ(back.getShape()->get(), "Round");
    EXPECT_EQ(back.getOuterDiameterUnit()->get(), "mm");
    // A read without the iris's attributes clears all three of its own members.
    back.fromXmlString("<IrisDiaphragm/>", false);
    EXPECT_FALSE(back.hasMaxApertureDiameter());
    EXPECT_FALSE(back.hasMaxApertureDiameterUnit());
    EXPECT_FALSE(back.hasShape());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getShape(); }), "Shape has no value");

    back.setShape(value<IrisShape_Type>("Slit"), true);
    // A different root is refused by name, even though the base would read the same text.
    for (const char* root : {"OpticalAperture", "Shutter"}) {
        const std::string text = std::string("<") + root + " ID=\"Lens:3\"/>";
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in IrisDiaphragm: root element should be IrisDiaphragm but is ") + root);
        OpticalAperture_Type().fromXmlString(text, false);  // the base reads it
    }
    // The root is checked before any member is reset, so the Shape set before the loop survives
    // both failures.
    EXPECT_EQ(back.getShape()->get(), "Slit");  // nothing read before the root check
    // Validation checks the ManufacturerSpec base before the shape, so the missing Manufacturer is
    // reported first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<IrisDiaphragm ID=\"Lens:1\" Shape=\"round\"/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<IrisDiaphragm " + kMakerAttrs + " ID=\"Lens:1\" Shape=\"round\"/>", true);
              }),
              "Invalid IrisShape_Type value: round");
    // The shape was cleared before it was checked, so the refusal leaves it absent.
    EXPECT_FALSE(back.hasShape());  // reset before the failing read
    EXPECT_THROW(back.fromXmlString("<IrisDiaphragm MaxApertureDiameter=\"open\"/>", false), std::invalid_argument);

    // JSON keys are read by both the class and its base, so Name is set along with the iris's own
    // members.
    back.fromJsonString(R"({"MaxApertureDiameter":25,"MaxApertureDiameterUnit":"mm","Shape":"Square","Name":"i"})", true);
    EXPECT_EQ(back.getMaxApertureDiameter(), 25.f);
    EXPECT_EQ(back.getShape()->get(), "Square");
    EXPECT_EQ(back.getName()->get(), "i");  // through the base
    EXPECT_TRUE(hasText(typeError([&] { back.fromJsonString(R"({"MaxApertureDiameter":"25"})", false); }),
                        "type must be number, but is string"));
    back.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // A null document reads nothing, without validation as with it.
    back.fromJsonString("null", false);
    EXPECT_EQ(back.getMapAnnotation_List().size(), 1u);
}

TEST(Shutter, ExactXmlWithoutDefaults) {
    Shutter s;
    setManufacturer(s);
    s.setID(value<LensID_Type>("Lens:1"), true);
    s.setMaxApertureDiameter(25.4f, true);
    // Only the inherited unit has a default.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<Shutter " + kMakerAttrs +
                                       " ID=\"Lens:1\" OuterDiameterUnit=\"mm\" MaxApertureDiameter=\"25.4\" />\n");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<Shutter " + kMakerAttrs + " ID=\"Lens:1\" MaxApertureDiameter=\"25.4\" />\n");
    // 0.000123456789 is written as "0.000123457", six significant digits.
    s.setResponseTime(0.000123456789f, true);
    s.setResponseTimeUnit(value<UnitsTime_Type>("ms"), true);
    s.setFunction(value<ShutterFunction_Type>("Illumination control"), true);
    s.setOperatingFrequency(1234567, true);
    s.setOperatingFrequencyUnit(value<UnitsFrequency_Type>("Hz"), true);
    s.setMotorized(true, true);
    s.setMaxApertureDiameterUnit(value<UnitsLength_Type>("mm"), true);
    s.setMultimode(false, true);
    // Attributes come out in a fixed order: MaxApertureDiameter was set before Motorized but is
    // written after it.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<Shutter " + kMakerAttrs +
                                        " ID=\"Lens:1\" ResponseTime=\"0.000123457\" ResponseTimeUnit=\"ms\" "
                                        "Function=\"Illumination control\" OperatingFrequency=\"1.23457e+06\" "
                                        "OperatingFrequencyUnit=\"Hz\" Motorized=\"true\" MaxApertureDiameter=\"25.4\" "
                                        "MaxApertureDiameterUnit=\"mm\" Multimode=\"false\" />\n");
    // The validated round trip must give the same text, so the stored values survive a write and a
    // read.
    auto back = readBack<Shutter>(s.toXmlString(true), true);
    EXPECT_EQ(back->getFunction()->get(), "Illumination control");
    EXPECT_FALSE(back->getMultimode());
}

TEST(Shutter, XmlReading) {
    Shutter s;
    // Booleans read from "1" and "0", and "12ms" converts to 12 by stopping at the first
    // non-numeric character.
    s.fromXmlString("<Shutter Motorized=\"1\" Multimode=\"0\" ResponseTime=\"12ms\" MaxApertureDiameter=\"3\" "
                    "MaxApertureDiameterUnit=\"cm\"/>",
                    false);
    EXPECT_TRUE(s.getMotorized());
    EXPECT_FALSE(s.getMultimode());
    EXPECT_EQ(s.getResponseTime(), 12.f);
    EXPECT_TRUE(hasText(s.toXmlString(false), "Motorized=\"true\" MaxApertureDiameter=\"3\" MaxApertureDiameterUnit=\"cm\" "
                                              "Multimode=\"false\""));
    // A failing member has been reset; the members after it keep their values.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Shutter Motorized=\"yes\" MaxApertureDiameter=\"9\"/>", false); }),
              "yes is not a correct boolen value");
    EXPECT_FALSE(s.hasMotorized());
    EXPECT_FALSE(s.hasResponseTime());
    // MaxApertureDiameter comes after Motorized, so the 9 in the text is never read and 3 remains.
    EXPECT_EQ(s.getMaxApertureDiameter(), 3.f);
    EXPECT_EQ(s.getMaxApertureDiameterUnit()->get(), "cm");
    EXPECT_FALSE(s.getMultimode());
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<Shutter ResponseTime=\"fast\"/>", false); }), "stof");
    // A read of an empty element clears every own optional member.
    s.fromXmlString("<Shutter/>", false);
    for (bool present : {s.hasResponseTime(), s.hasResponseTimeUnit(), s.hasFunction(), s.hasOperatingFrequency(),
                         s.hasOperatingFrequencyUnit(), s.hasMotorized(), s.hasMaxApertureDiameter(),
                         s.hasMaxApertureDiameterUnit(), s.hasMultimode()})
        EXPECT_FALSE(present);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getMaxApertureDiameter(); }), "MaxApertureDiameter has no value");
    // The root must be Shutter; IrisDiaphragm is refused by name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<IrisDiaphragm/>", false); }),
              "Failed to parse XML in Shutter: root element should be Shutter but is IrisDiaphragm");
    // Without validation, values outside the allowed sets are stored as read.
    s.fromXmlString("<Shutter Function=\"Open\" OperatingFrequencyUnit=\"rpm\"/>", false);
    EXPECT_EQ(s.getFunction()->get(), "Open");
    // With validation the function is checked against its enumeration; the maker attributes and ID
    // are given so the earlier required checks pass.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<Shutter " + kMakerAttrs + " ID=\"Lens:1\" Function=\"Open\"/>", true);
              }),
              "Invalid ShutterFunction_Type value: Open");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<Shutter " + kMakerAttrs + " ID=\"Lens:1\" OperatingFrequencyUnit=\"rpm\"/>", true);
              }),
              "Invalid UnitsFrequency_Type value: rpm");
}

TEST(Shutter, JsonReading) {
    Shutter s;
    s.setMultimode(true, true);
    s.setName(value<Denomination_Type>("kept"), true);
    // A null document reads nothing, so Multimode stays true.
    s.fromJsonString("null", true);
    EXPECT_TRUE(s.getMultimode());
    // Keys absent from the JSON keep their values, unlike the XML reader, which clears absent
    // attributes.
    s.fromJsonString(R"({"Motorized":true,"ResponseTime":2})", true);
    EXPECT_TRUE(s.getMotorized());
    EXPECT_EQ(s.getResponseTime(), 2.f);
    EXPECT_TRUE(s.getMultimode());
    EXPECT_EQ(s.getName()->get(), "kept");
    // A JSON true for a float member reads as 1.
    s.fromJsonString(R"({"MaxApertureDiameter":true,"OperatingFrequency":50,"Function":"Other","Multimode":false})", true);
    EXPECT_EQ(s.getMaxApertureDiameter(), 1.f);
    EXPECT_EQ(s.getOperatingFrequency(), 50.f);
    EXPECT_EQ(s.getFunction()->get(), "Other");
    EXPECT_FALSE(s.getMultimode());
    // Booleans must be JSON booleans: a string and the number 1 are both refused with a type
    // error.
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"Motorized":"yes"})", false); }), "type must be boolean, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"Motorized":1})", false); }), "type must be boolean, but is number"));
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"ResponseTimeUnit":"hours"})", true); }),
              "Invalid UnitsTime_Type value: hours");
    // Stored without the check, the refused unit is written back verbatim.
    s.fromJsonString(R"({"ResponseTimeUnit":"hours"})", false);
    EXPECT_TRUE(hasText(s.toXmlString(false), "ResponseTimeUnit=\"hours\""));
}

TEST(ShutterSettings, RequiredAttributesInOrder) {
    ShutterSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ShutterSettings />\n");
    // ID is checked before OpenDuringZMovement, and the settings base has no required attributes
    // of its own.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in ShutterSettings is required");
    s.setID(value<OpticalApertureID_Type>("OpticalAperture:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut OpenDuringZMovement in ShutterSettings is required");
    s.setOpenDuringZMovement(false, true);
    s.setApertureDiameter(2.5f, true);
    // A default vendor-information object is written as an empty element after the map annotation.
    s.addToAdditionalVendorInformation_List(std::make_shared<AdditionalVendorInformation>(), true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    const std::string attrs = "ID=\"OpticalAperture:1\" OpenDuringZMovement=\"false\" ApertureDiameter=\"2.5\"";
    const std::string body = ">\n  " + kMapXml + "\n  <AdditionalVendorInformation />\n</ShutterSettings>\n";
    // No unit is written by default.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ShutterSettings " + attrs + body);
    s.clearAdditionalVendorInformation_List();
    s.setMode(value<ShutterMode_Type>("Fast"), true);
    s.setApertureDiameterUnit(value<UnitsLength_Type>("mm"), true);
    // The unit is written before Mode in the fixed attribute order.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<ShutterSettings " + attrs +
                                       " ApertureDiameterUnit=\"mm\" Mode=\"Fast\">\n  " + kMapXml + "\n</ShutterSettings>\n");
}

TEST(ShutterSettings, XmlReading) {
    ShutterSettings s;
    // A validated read of a full element: "0" gives false and the map annotation child goes to the
    // base's list.
    s.fromXmlString("<ShutterSettings ID=\"OpticalAperture:1\" OpenDuringZMovement=\"0\" ApertureDiameter=\"4\" "
                    "ApertureDiameterUnit=\"cm\" Mode=\"Slow\"><MapAnnotation ID=\"Annotation:m\" Namespace=\"n\"/></ShutterSettings>",
                    true);
    EXPECT_FALSE(s.getOpenDuringZMovement());
    EXPECT_EQ(s.getMode()->get(), "Slow");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // The identifier is read, then the flag's second required attribute fails.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<ShutterSettings ID=\"OpticalAperture:2\"/>", true); }),
              "Attribut OpenDuringZMovement in ShutterSettings is required");
    EXPECT_EQ(s.getID()->get(), "OpticalAperture:2");
    // The first read's false survives because the required check throws before the member is
    // reset.
    EXPECT_FALSE(s.getOpenDuringZMovement());  // kept: the check comes before the reset
    EXPECT_EQ(s.getApertureDiameter(), 4.f);
    EXPECT_TRUE(s.getMapAnnotation_List().empty());  // the base has been read
    // Without an ID, the check throws before anything of the class is reset, so the ID from the
    // previous read stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<ShutterSettings/>", true); }),
              "Attribut ID in ShutterSettings is required");
    EXPECT_EQ(s.getID()->get(), "OpticalAperture:2");
    // An unvalidated read clears every own member absent from the text.
    s.fromXmlString("<ShutterSettings ID=\"OpticalAperture:3\"/>", false);
    EXPECT_FALSE(s.hasOpenDuringZMovement());
    EXPECT_FALSE(s.hasApertureDiameter());
    EXPECT_FALSE(s.hasApertureDiameterUnit());
    EXPECT_FALSE(s.hasMode());
    s.fromXmlString("<ShutterSettings/>", false);
    EXPECT_FALSE(s.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getOpenDuringZMovement(); }), "OpenDuringZMovement has no value");
    // The root must be ShutterSettings, not Shutter.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Shutter ID=\"OpticalAperture:1\"/>", false); }),
              "Failed to parse XML in ShutterSettings: root element should be ShutterSettings but is Shutter");
    // Mode is checked against ShutterMode_Type with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<ShutterSettings ID=\"OpticalAperture:1\" OpenDuringZMovement=\"true\" Mode=\"fast\"/>", true);
              }),
              "Invalid ShutterMode_Type value: fast");
    // The ID pattern is checked with the flag; only the message prefix is compared.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<ShutterSettings ID=\"shutter\" OpenDuringZMovement=\"true\"/>", true); })
                  .rfind("Invalid LSID_Type value shutter with pattern ", 0),
              0u);
    // Without the flag both the ID and the mode are stored as given.
    s.fromXmlString("<ShutterSettings ID=\"shutter\" Mode=\"fast\"/>", false);
    EXPECT_EQ(s.getID()->get(), "shutter");
    EXPECT_EQ(s.getMode()->get(), "fast");
}

TEST(ShutterSettings, JsonReadingAndTypeQueries) {
    ShutterSettings s;
    s.setMode(value<ShutterMode_Type>("Fast"), true);
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // A null document leaves even the base's lists untouched.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    s.fromJsonString(R"({"ApertureDiameter":3})", true);  // nothing is required
    EXPECT_EQ(s.getApertureDiameter(), 3.f);
    // The mode is not in the JSON and keeps its value.
    EXPECT_EQ(s.getMode()->get(), "Fast");
    EXPECT_TRUE(s.getMapAnnotation_List().empty());  // the settings base empties its lists
    // JSON false for the float diameter reads as 0.
    s.fromJsonString(R"({"ID":"OpticalAperture:4","OpenDuringZMovement":true,"ApertureDiameter":false,
                        "ApertureDiameterUnit":"cm","Mode":"Other"})",
                     true);
    EXPECT_EQ(s.getID()->get(), "OpticalAperture:4");
    EXPECT_TRUE(s.getOpenDuringZMovement());
    EXPECT_EQ(s.getApertureDiameter(), 0.f);
    EXPECT_EQ(s.getApertureDiameterUnit()->get(), "cm");
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"OpenDuringZMovement":"true"})", false); }),
                        "type must be boolean, but is string"));
    // A refused mode throws and leaves the earlier "Other" in place.
    EXPECT_THROW(s.fromJsonString(R"({"Mode":"slow"})", true), MerivantOVKValidationException);
    EXPECT_EQ(s.getMode()->get(), "Other");

    EXPECT_TRUE(s.getChildren().empty());
    EXPECT_EQ(typeNames(s.getSubElements()), (Names{"MapAnnotation", "AdditionalVendorInformation"}));
    // ShutterSettings derives from Settings_Type directly; the next line shows it is not an
    // OpticalApertureSettings_Type.
    EXPECT_NE(Settings_Type::fromBase(std::make_shared<ShutterSettings>()), nullptr);
    EXPECT_EQ(OpticalApertureSettings_Type::fromBase(std::make_shared<ShutterSettings>()), nullptr);  // not an aperture settings
}

// ---------------------------------------------------------------------------------------
// Optical aperture settings

TEST(OpticalApertureSettings, ListsInWritingOrderAndBack) {
    GenericOpticalApertureSettings g;
    g.setID(value<OpticalApertureID_Type>("OpticalAperture:1"), true);
    // Added in another order than they are written.
    auto range = std::make_shared<ReflectionWavelengthRangeSettings>();
    // The range is read from JSON with validation; its CutOn and CutOff reappear as attributes in
    // the written XML.
    range->fromJsonString(R"({"CutOn":400,"CutOff":500})", true);
    g.addToReflectionWavelengthRangeSettings_List(range, true);
    g.addToTransmissionWavelengthRangeSettings_List(std::make_shared<TransmissionWavelengthRangeSettings>(), true);
    g.addToReflectanceProfileFile_List(ref<ReflectanceProfileFile>("Annotation:r"), true);
    g.addToTransmittanceProfileFile_List(ref<TransmittanceProfileFile>("Annotation:t"), true);
    // A null pointer is not added, so the list holds one transmittance profile.
    g.addToTransmittanceProfileFile_List(nullptr, true);  // skipped
    g.addToMapAnnotation_List(mapAnnotation(), true);
    // Children are written map annotation first, then transmittance profiles, reflectance
    // profiles, transmission ranges and reflection ranges, whatever order they were added in.
    const std::string xml = kDecl + "<GenericOpticalApertureSettings ID=\"OpticalAperture:1\">\n  " + kMapXml + "\n"
                            "  <TransmittanceProfileFile ID=\"Annotation:t\" />\n"
                            "  <ReflectanceProfileFile ID=\"Annotation:r\" />\n"
                            "  <TransmissionWavelengthRangeSettings />\n"
                            "  <ReflectionWavelengthRangeSettings CutOn=\"400\" CutOff=\"500\" />\n"
                            "</GenericOpticalApertureSettings>\n";
    EXPECT_EQ(g.toXmlString(false), xml);
    // Read back without validation and compared with the written text.
    auto back = readBack<GenericOpticalApertureSettings>(xml, false);
    EXPECT_EQ(back->getID()->get(), "OpticalAperture:1");
    EXPECT_EQ(back->getReflectionWavelengthRangeSettings_List()[0]->getCutOn()->get(), 400.f);
    // The base writes the same under its own name.
    const OpticalApertureSettings_Type& asBase = *back;
    std::string baseXml = xml;
    // Erasing 7 characters, "Generic", at each occurrence turns both the opening and closing tag
    // names into "OpticalApertureSettings"; the loop stops when no occurrence is left.
    for (size_t at; (at = baseXml.find("GenericOpticalApertureSettings")) != std::string::npos;) baseXml.erase(at, 7);
    EXPECT_EQ(asBase.toXmlString(false), baseXml);

    // Reading a text without them leaves no identifier and four empty lists.
    back->fromXmlString("<GenericOpticalApertureSettings/>", true);
    EXPECT_FALSE(back->hasID());
    EXPECT_TRUE(back->getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(back->getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(back->getTransmissionWavelengthRangeSettings_List().empty());
    EXPECT_TRUE(back->getReflectionWavelengthRangeSettings_List().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->getID(); }), "ID has no value");
}

TEST(OpticalApertureSettings, IdentifierIsOptionalAndRootsDiffer) {
    OpticalApertureSettings_Type s;
    // Validation requires nothing of this class, so the empty element is written.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<OpticalApertureSettings />\n");
    s.fromXmlString("<OpticalApertureSettings/>", true);
    EXPECT_FALSE(s.hasID());
    // The base reads any root, and with no flag a profile file child without an ID is still added.
    s.fromXmlString("<PinholeSettings ID=\"OpticalAperture:2\"><TransmittanceProfileFile/></PinholeSettings>", false);
    EXPECT_EQ(s.getID()->get(), "OpticalAperture:2");
    EXPECT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    GenericOpticalApertureSettings g;
    g.addToReflectanceProfileFile_List(std::make_shared<ReflectanceProfileFile>(), true);
    // The generic class checks the root before touching its lists, so the earlier item survives.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromXmlString("<PinholeSettings/>", false); }),
              "Failed to parse XML in GenericOpticalApertureSettings: root element should be GenericOpticalApertureSettings "
              "but is PinholeSettings");
    EXPECT_EQ(g.getReflectanceProfileFile_List().size(), 1u);
    // The ID pattern is checked only with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X ID=\"nocolon\"/>", true); })
                  .rfind("Invalid LSID_Type value nocolon with pattern ", 0),
              0u);
    s.fromXmlString("<X ID=\"nocolon\"/>", false);
    EXPECT_EQ(s.getID()->get(), "nocolon");
    EXPECT_THROW(s.fromJsonString(R"({"ID":"nocolon"})", true), MerivantOVKValidationException);
    // An item fails: the list keeps the items read before it.
    EXPECT_THROW(s.fromXmlString("<X><TransmittanceProfileFile ID=\"Annotation:1\" Namespace=\"n\"/><TransmittanceProfileFile/></X>",
                                 true),
                 MerivantOVKValidationException);
    EXPECT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
}

TEST(OpticalApertureSettings, JsonProfileFilesAndRanges) {
    OpticalApertureSettings_Type s;
    // A profile file given as text is turned into a file reference; the range lists accept an
    // array or an object of objects.
    s.fromJsonString(R"({"ID":"OpticalAperture:1","TransmittanceProfileFile":"spec.pdf","ReflectanceProfileFile":"na",
                        "TransmissionWavelengthRangeSettings":[{"CutOn":1},{"CutOn":2}],
                        "ReflectionWavelengthRangeSettings":{"b":{"CutOn":4},"a":{"CutOn":3}}})",
                     false);
    ASSERT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    auto t = s.getTransmittanceProfileFile_List()[0];
    // The identifier created for a path is compared in full here.
    EXPECT_EQ(t->getID()->get(), "Annotation:8d20989f-39ea-42df-bf29-6d197442b573");
    // The generated profile file has an empty namespace.
    EXPECT_EQ(t->getNamespace(), "");
    // The given text becomes the href of an External binary file.
    EXPECT_EQ(t->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "spec.pdf");
    EXPECT_EQ(t->getBinaryFile()->getbinaryfile_choice()->asExternal()->getSHA1()->get(), std::string(40, '0'));
    // Unlike the annotation short form, "na" is not special here and becomes a path.
    ASSERT_EQ(s.getReflectanceProfileFile_List().size(), 1u);  // "na" is a path too
    EXPECT_EQ(s.getReflectanceProfileFile_List()[0]->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "na");
    const auto tw = s.getTransmissionWavelengthRangeSettings_List();
    ASSERT_EQ(tw.size(), 2u);
    EXPECT_EQ(tw[1]->getCutOn()->get(), 2.f);
    // An object's values are taken in key order, so "a" with CutOn 3 comes before "b" with CutOn
    // 4.
    const auto rw = s.getReflectionWavelengthRangeSettings_List();  // an object: its values in key order
    ASSERT_EQ(rw.size(), 2u);
    EXPECT_EQ(rw[0]->getCutOn()->get(), 3.f);

    // A profile file that is no text: the identifier and base have been read, that list is empty
    // and the later lists keep their items.
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // Four non-text values for the transmittance profile, each giving a type error.
    for (const char* bad : {"[\"a\",\"b\"]", "{}", "5", "true"}) {
        SCOPED_TRACE(bad);
        const std::string json = std::string(R"({"ID":"OpticalAperture:7","TransmittanceProfileFile":)") + bad + "}";
        EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(json, false); }), "type must be string, but is "));
        // The ID and the base were read before the failing key.
        EXPECT_EQ(s.getID()->get(), "OpticalAperture:7");
        EXPECT_TRUE(s.getMapAnnotation_List().empty());
        // The transmittance list was emptied before the failing item was read.
        EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
        // The lists read after it keep their earlier items: one reflectance profile and two
        // reflection ranges.
        EXPECT_EQ(s.getReflectanceProfileFile_List().size(), 1u);
        EXPECT_EQ(s.getReflectionWavelengthRangeSettings_List().size(), 2u);
    }
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"TransmittanceProfileFile":["a"]})", false); }),
                        "type must be string, but is array"));
    // A complete read leaves each list with only what the text gives: the null profile key and the
    // absent range key both leave empty lists.
    s.fromJsonString(R"({"ReflectanceProfileFile":null})", false);
    EXPECT_TRUE(s.getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(s.getReflectionWavelengthRangeSettings_List().empty());

    // Null and other non-objects empty the four lists and keep the identifier; the generic
    // settings change nothing for null.
    GenericOpticalApertureSettings g;
    const std::string full = R"({"ID":"OpticalAperture:1","TransmittanceProfileFile":"t","ReflectanceProfileFile":"r",
                                 "TransmissionWavelengthRangeSettings":[{}],"ReflectionWavelengthRangeSettings":[{}]})";
    // For the base class, null and non-object documents empty all four lists but keep the ID.
    for (const char* json : {"null", "[1]", "\"x\""}) {
        SCOPED_TRACE(json);
        s.fromJsonString(full, false);
        s.fromJsonString(json, false);
        EXPECT_EQ(s.getID()->get(), "OpticalAperture:1");
        EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
        EXPECT_TRUE(s.getReflectanceProfileFile_List().empty());
        EXPECT_TRUE(s.getTransmissionWavelengthRangeSettings_List().empty());
        EXPECT_TRUE(s.getReflectionWavelengthRangeSettings_List().empty());
    }
    g.fromJsonString(full, false);
    // The generic class reads nothing for null, so both lists keep their items.
    g.fromJsonString("null", false);
    EXPECT_EQ(g.getTransmittanceProfileFile_List().size(), 1u);
    EXPECT_EQ(g.getReflectionWavelengthRangeSettings_List().size(), 1u);
    // Any other non-object value does reach the lists and empties them.
    g.fromJsonString("[]", false);
    EXPECT_TRUE(g.getTransmittanceProfileFile_List().empty());
}

TEST(OpticalApertureSettings, TypeQueries) {
    // Other subsystems' settings classes may join, but GenericOpticalApertureSettings must be
    // among them in this order.
    EXPECT_TRUE(ordered(typeNames(OpticalApertureSettings_Type().getChildren()),
                        {"GenericOpticalApertureSettings", "PinholeSettings", "DiffractionGratingSettings", "MaskingPlateSettings"},
                        {"GenericOpticalApertureSettings"}));
    // The base and the generic kind report the same six sub-element types in this order.
    const Names sub = {"MapAnnotation", "AdditionalVendorInformation", "ReflectionWavelengthRangeSettings",
                       "ReflectanceProfileFile", "TransmittanceProfileFile", "TransmissionWavelengthRangeSettings"};
    EXPECT_EQ(typeNames(OpticalApertureSettings_Type().getSubElements()), sub);
    EXPECT_EQ(typeNames(GenericOpticalApertureSettings().getSubElements()), sub);
    EXPECT_TRUE(GenericOpticalApertureSettings().getChildren().empty());
    EXPECT_NE(OpticalApertureSettings_Type::fromBase(std::make_shared<GenericOpticalApertureSettings>()), nullptr);
    // A base object is not a GenericOpticalApertureSettings, so the down-cast gives null.
    EXPECT_EQ(GenericOpticalApertureSettings::fromBase(std::make_shared<OpticalApertureSettings_Type>()), nullptr);
    EXPECT_EQ(GenericOpticalApertureSettings().getXMLName(), "GenericOpticalApertureSettings");
}

// ---------------------------------------------------------------------------------------
// Mirroring devices

namespace {

// A mirror with the attributes that writing with validation requires.
template <class T>
void setMirrorRequired(T& m) {
    // Manufacturer, ID and MirrorType are the attributes a validated write of a mirroring device
    // checks, in that order.
    setManufacturer(m);
    m.setID(value<MirrorID_Type>("Mirror:1"), true);
    m.setMirrorType(value<MirrorType_Type>("Planar"), true);
}

// The attributes setMirrorRequired produces, in written order.
const std::string kMirrorAttrs = kMakerAttrs + " ID=\"Mirror:1\" MirrorType=\"Planar\"";

}  // namespace

TEST(MirroringDevice, ExactXmlAndRequiredOrder) {
    MirroringDevice_Type m;
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MirroringDevice />\n");
    // The messages a validated write gives as each requirement is met in turn, ending with an
    // annotation reference that has no ID.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut ID in MirroringDevice is required", "Attribut MirrorType in MirroringDevice is required",
                                    "Attribut ID in AnnotationRef is required"};
    // Each step supplies what the message at that step asked for. Step 2 also sets a reference
    // without an ID, so step 3's message is about the reference.
    auto fill = [&](int step) {
        switch (step) {
            case 0: setManufacturer(m); break;
            case 1: m.setID(value<MirrorID_Type>("Mirror:1"), true); break;
            case 2: m.setMirrorType(value<MirrorType_Type>("Planar"), true); m.setAnnotationRef(std::make_shared<AnnotationRef>(), true); break;
            case 3: m.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true); break;
        }
    };
    // Check the message for the current state, then fill that gap; after step 3 the write
    // succeeds.
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), expected[step]);
        fill(step);
    }
    m.setName(value<Denomination_Type>("M1"), true);
    m.setOpticsHolderPosition("", true);
    m.setGeometry(value<MirrorGeometry_Type>("Hyeprboloidal"), true);
    m.setDiameter(25.4f, true);
    m.setDiameterUnit(value<UnitsLength_Type>("mm"), true);
    // 1234567 is written as "1.23457e+06".
    m.setRadiusOfCurvature(1234567, true);
    m.setRadiusOfCurvatureUnit(value<UnitsLength_Type>("cm"), true);
    m.setAngleOfIncidence(45, true);
    m.setSubstrateType("fused silica", true);
    m.setSubstrateMaterial(value<OpticalMaterialName_Type>("Pyrex"), true);
    m.setGlassCode("517642", true);
    // Base attributes first, then the device's own in a fixed order; the substrate and glass
    // attributes come after AngleOfIncidenceUnit in tail.
    const std::string head = kMakerAttrs + " ID=\"Mirror:1\" Name=\"M1\" OpticsHolderPosition=\"\" MirrorType=\"Planar\" "
                             "Geometry=\"Hyeprboloidal\" Diameter=\"25.4\" DiameterUnit=\"mm\" RadiusOfCurvature=\"1.23457e+06\" "
                             "RadiusOfCurvatureUnit=\"cm\" AngleOfIncidence=\"45\"";
    const std::string tail = " SubstrateType=\"fused silica\" SubstrateMaterial=\"Pyrex\" GlassCode=\"517642\">\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n</MirroringDevice>\n";
    // The angle unit alone has a default.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<MirroringDevice " + head + " AngleOfIncidenceUnit=\"deg\"" + tail);
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MirroringDevice " + head + tail);
    // The validated text carries the default unit, so the read-back object stores "deg" while `m`
    // still has none.
    auto back = readBack<MirroringDevice_Type>(m.toXmlString(true), true);
    EXPECT_EQ(back->getAngleOfIncidenceUnit()->get(), "deg");
    EXPECT_FALSE(m.hasAngleOfIncidenceUnit());
}

// The angle-of-incidence unit takes "deg" alone: its setter checks it with the flag, and
// both readers call the setter with the flag set, so every read checks it.
TEST(MirroringDevice, AngleOfIncidenceUnitSetter) {
    // The unit's allowed set holds "deg" only; the three text members below have empty sets, so
    // any text passes.
    EXPECT_EQ(Names(MirroringDevice_Type::getAngleOfIncidenceUnitAllowedValues().begin(),
                    MirroringDevice_Type::getAngleOfIncidenceUnitAllowedValues().end()),
              Names{"deg"});
    EXPECT_EQ(&MirroringDevice_Type::getAngleOfIncidenceUnitAllowedValues(),
              &MirroringDevice_Type::getAngleOfIncidenceUnitAllowedValues());
    EXPECT_TRUE(MirroringDevice_Type::getOpticsHolderPositionAllowedValues().empty());
    EXPECT_TRUE(MirroringDevice_Type::getSubstrateTypeAllowedValues().empty());
    EXPECT_TRUE(MirroringDevice_Type::getGlassCodeAllowedValues().empty());

    MirroringDevice_Type m;
    auto deg = value<UnitsAngle_Type>("deg");
    m.setAngleOfIncidenceUnit(deg, true);
    // The same pointer is returned, so the setter stores the given object rather than a copy of
    // its value.
    EXPECT_EQ(m.getAngleOfIncidenceUnit(), deg);  // the object itself is held
    struct Case {
        const char* unit;
        bool validate;
        const char* message;  // nullptr: stored
    };
    // Each row is a unit text, the flag, and the expected message, or null when the unit is
    // stored.
    const Case cases[] = {
        {"rad", true, "Invalid AngleOfIncidenceUnit value: rad"},
        {"", true, "Invalid AngleOfIncidenceUnit value: "},
        {"degrees", true, "Invalid AngleOfIncidenceUnit value: degrees"},  // the unit object is not asked
        {"deg", true, nullptr},
        {"rad", false, nullptr},
        {"degrees", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + (c.validate ? " validated" : ""));
        // Restores "deg" without the check before each row so an unchanged value can be
        // recognized.
        m.setAngleOfIncidenceUnit(deg, false);
        // Built with no check of its own, so only the setter decides.
        auto unit = value<UnitsAngle_Type>(c.unit);
        if (c.message) {
            // A refused unit throws and leaves the stored one in place.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.setAngleOfIncidenceUnit(unit, c.validate); }), c.message);
            EXPECT_EQ(m.getAngleOfIncidenceUnit(), deg);  // unchanged
        } else {
            m.setAngleOfIncidenceUnit(unit, c.validate);
            EXPECT_EQ(m.getAngleOfIncidenceUnit(), unit);
        }
    }
    // A null pointer clears the member without any check, even with the flag.
    m.setAngleOfIncidenceUnit(nullptr, true);  // an empty pointer resets, unchecked
    EXPECT_FALSE(m.hasAngleOfIncidenceUnit());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getAngleOfIncidenceUnit(); }), "AngleOfIncidenceUnit has no value");
    // The text setters accept every text, also with the flag.
    m.setOpticsHolderPosition("", true);
    m.setSubstrateType("anything", true);
    m.setGlassCode("", true);
    EXPECT_EQ(m.getSubstrateType(), "anything");
}

TEST(MirroringDevice, AngleOfIncidenceUnitIsCheckedOnEveryRead) {
    struct Case {
        const char* unit;
        bool validate;
        const char* message;  // nullptr: read
    };
    // "rad" and "µrad" are refused even without the flag; with the flag "hours" fails on the unit
    // type's own check, without it on the device's.
    const Case cases[] = {
        {"deg", true, nullptr},
        {"deg", false, nullptr},
        {"rad", false, "Invalid AngleOfIncidenceUnit value: rad"},  // an angle unit, refused without the flag
        {"rad", true, "Invalid AngleOfIncidenceUnit value: rad"},
        {"µrad", false, "Invalid AngleOfIncidenceUnit value: µrad"},
        {"hours", true, "Invalid UnitsAngle_Type value: hours"},  // the unit's own check comes first
        {"hours", false, "Invalid AngleOfIncidenceUnit value: hours"},
        {"", false, "Invalid AngleOfIncidenceUnit value: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + (c.validate ? " validated" : ""));
        // AngleOfIncidence comes before the unit in the text and in read order, so it is read in
        // every case.
        const std::string attrs = kMirrorAttrs + " AngleOfIncidence=\"30\" AngleOfIncidenceUnit=\"" + c.unit + "\"";
        // XML: the unit is reset before it is read, so a refused unit leaves it absent; the
        // attributes before it are read, those after it keep their values.
        MirroringDevice_Type x;
        // GlassCode is set but absent from the XML text; whether it survives shows whether the
        // read got past the unit.
        x.setAngleOfIncidenceUnit(value<UnitsAngle_Type>("deg"), true);
        x.setGlassCode("old", true);
        const std::string xml = "<MirroringDevice " + attrs + "/>";
        // JSON: the unit keeps its value and the reading stops there.
        MirroringDevice_Type j;
        // The JSON text does give GlassCode, after the unit.
        j.setAngleOfIncidenceUnit(value<UnitsAngle_Type>("deg"), true);
        j.setGlassCode("old", true);
        const std::string json = std::string(R"({"AngleOfIncidence":30,"AngleOfIncidenceUnit":")") + c.unit +
                                 R"(","GlassCode":"new"})";
        if (c.message) {
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { x.fromXmlString(xml, c.validate); }), c.message);
            // In XML the unit was cleared before its check, so a refused unit leaves it absent.
            EXPECT_FALSE(x.hasAngleOfIncidenceUnit());
            // The read stopped at the unit, so GlassCode was never reset and keeps "old".
            EXPECT_EQ(x.getGlassCode(), "old");
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { j.fromJsonString(json, c.validate); }), c.message);
            // JSON keeps the earlier "deg" and also stops before GlassCode.
            EXPECT_EQ(j.getAngleOfIncidenceUnit()->get(), "deg");
            EXPECT_EQ(j.getGlassCode(), "old");
        } else {
            x.fromXmlString(xml, c.validate);
            EXPECT_EQ(x.getAngleOfIncidenceUnit()->get(), c.unit);
            // A successful XML read clears GlassCode, which the text does not give.
            EXPECT_FALSE(x.hasGlassCode());
            j.fromJsonString(json, c.validate);
            EXPECT_EQ(j.getGlassCode(), "new");
        }
        // The angle was read before the unit in both readers.
        EXPECT_EQ(x.getAngleOfIncidence(), 30.f);
        EXPECT_EQ(j.getAngleOfIncidence(), 30.f);
    }
    // An absent or null unit is not checked and leaves JSON's member as it was.
    MirroringDevice_Type m;
    m.setAngleOfIncidenceUnit(value<UnitsAngle_Type>("rad"), false);
    // A null unit key is neither checked nor applied, so the stored "rad" stays even with the
    // flag.
    m.fromJsonString(R"({"AngleOfIncidenceUnit":null})", true);
    EXPECT_EQ(m.getAngleOfIncidenceUnit()->get(), "rad");
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"AngleOfIncidenceUnit":1})", false); }),
                        "type must be string, but is number"));
    // Stored without the flag, a refused unit is written as it is, and cannot be read back.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MirroringDevice AngleOfIncidenceUnit=\"rad\" />\n");
    MirroringDevice_Type back;
    // Reading always checks the unit, so this written text cannot be read back, even without the
    // flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(m.toXmlString(false), false); }),
              "Invalid AngleOfIncidenceUnit value: rad");
    // The derived mirrors read it through the base.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [] { ReflectingMirror().fromXmlString("<ReflectingMirror AngleOfIncidenceUnit=\"gon\"/>", false); }),
              "Invalid AngleOfIncidenceUnit value: gon");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [] { BeamSplitter().fromJsonString(R"({"AngleOfIncidenceUnit":"mrad"})", false); }),
              "Invalid AngleOfIncidenceUnit value: mrad");
}

TEST(MirroringDevice, XmlReading) {
    MirroringDevice_Type m;
    m.setName(value<Denomination_Type>("old"), true);
    m.setGeometry(value<MirrorGeometry_Type>("Other"), true);
    m.setAnnotationRef(ref<AnnotationRef>("Annotation:old"), true);
    // Required attributes: the identifier before anything of the class is reset, the mirror type
    // after the identifier, name and holder position have been read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<ReflectingMirror " + kMakerAttrs + " Name=\"new\" MirrorType=\"Planar\"/>", true); }),
              "Attribut ID in MirroringDevice is required");
    EXPECT_EQ(m.getName()->get(), "old");
    // MirrorType is checked after ID, Name and OpticsHolderPosition have been read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString("<BeamSplitter " + kMakerAttrs + " ID=\"Mirror:2\" Name=\"new\" OpticsHolderPosition=\"1\"/>", true);
              }),
              "Attribut MirrorType in MirroringDevice is required");
    EXPECT_EQ(m.getName()->get(), "new");
    EXPECT_EQ(m.getOpticsHolderPosition(), "1");
    // Geometry comes after MirrorType, so it was not reset and keeps "Other".
    EXPECT_EQ(m.getGeometry()->get(), "Other");
    // Without the flag nothing is required; the attributes are reset, the reference kept.
    m.fromXmlString("<Dichroic Diameter=\"2.5mm\"/>", false);
    EXPECT_FALSE(m.hasID());
    EXPECT_FALSE(m.hasMirrorType());
    EXPECT_FALSE(m.hasGeometry());
    EXPECT_EQ(m.getDiameter(), 2.5f);
    EXPECT_EQ(m.getAnnotationRef()->getID()->get(), "Annotation:old");
    // Of two reference children only the first is kept.
    m.fromXmlString("<M><AnnotationRef ID=\"Annotation:1\"/><AnnotationRef ID=\"Annotation:2\"/></M>", false);
    EXPECT_EQ(m.getAnnotationRef()->getID()->get(), "Annotation:1");
    // With the flag the reference child is checked and its missing ID refused.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<M " + kMirrorAttrs + "><AnnotationRef/></M>", true); }),
              "Attribut ID in AnnotationRef is required");
    // Value checks with the flag only.
    m.fromXmlString("<M " + kMirrorAttrs + " Geometry=\"Spherical\"/>", true);
    EXPECT_EQ(m.getGeometry()->get(), "Spherical");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<M " + kMirrorAttrs + " Geometry=\"spherical\"/>", true); }),
              "Invalid MirrorGeometry_Type value: spherical");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<M " + kMirrorAttrs + " SubstrateMaterial=\"Glass\"/>", true); }),
              "Invalid OpticalMaterialName_Type value: Glass");
    // Without the flag an unknown mirror type is stored and empty text members stay present.
    m.fromXmlString("<M MirrorType=\"Curved\" SubstrateType=\"\" GlassCode=\"any\"/>", false);
    EXPECT_EQ(m.getMirrorType()->get(), "Curved");
    EXPECT_EQ(m.getSubstrateType(), "");
    // A non-numeric radius gives std::stof's invalid_argument.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { m.fromXmlString("<M RadiusOfCurvature=\"flat\"/>", false); }), "stof");
}

TEST(MirroringDevice, JsonReading) {
    MirroringDevice_Type m;
    // Every member from one object; false for the radius reads as 0, and the unknown Reflectance
    // key is passed over without an error.
    m.fromJsonString(R"({"Manufacturer":"Acme","ID":"Mirror:1","Name":"n","OpticsHolderPosition":"","MirrorType":"Concave",
                        "Geometry":"Paraboloidal","Diameter":2,"DiameterUnit":"mm","RadiusOfCurvature":false,
                        "RadiusOfCurvatureUnit":"m","AngleOfIncidence":45.5,"AngleOfIncidenceUnit":"deg",
                        "SubstrateType":"","SubstrateMaterial":"Calcite","GlassCode":"g","Reflectance":0.5})",
                     true);
    EXPECT_EQ(m.getManufacturer(), "Acme");
    EXPECT_EQ(m.getMirrorType()->get(), "Concave");
    EXPECT_EQ(m.getDiameter(), 2.f);
    EXPECT_EQ(m.getRadiusOfCurvature(), 0.f);
    EXPECT_EQ(m.getAngleOfIncidence(), 45.5f);
    EXPECT_EQ(m.getSubstrateMaterial()->get(), "Calcite");
    EXPECT_EQ(m.getOpticsHolderPosition(), "");
    EXPECT_EQ(m.getGlassCode(), "g");
    // Lowercase "na" keeps the previous reference, "a/b/c" keeps what follows the first slash, and
    // AnnotationRef wins over the short form whatever order the keys are written in.
    const std::pair<const char*, const char*> shortForms[] = {
        {R"({"Annotation":"x"})", "Annotation:x"},
        {R"({"Annotation":"na"})", "Annotation:x"},
        {R"({"Annotation":"a/b/c"})", "Annotation:b/c"},
        {R"({"Annotation":"NA"})", "Annotation:NA"},
        {R"({"AnnotationRef":{"ID":"Annotation:z"},"Annotation":"y"})", "Annotation:z"},
    };
    for (const auto& [json, id] : shortForms) {
        m.fromJsonString(json, true);
        EXPECT_EQ(m.getAnnotationRef()->getID()->get(), id) << json;
    }
    // A type error stops at its key: the keys before it are read.
    EXPECT_TRUE(hasText(typeError([&] {
                            // Keys are taken in the class's member order, not the text's: Geometry
                            // comes before Diameter and is read, GlassCode after it is not.
                            m.fromJsonString(R"({"ID":"Mirror:2","Name":"n2","OpticsHolderPosition":"p","MirrorType":"Other",
                                                "Geometry":"Other","Diameter":"2","GlassCode":"late"})",
                                             false);
                        }),
                        "type must be number, but is string"));
    EXPECT_EQ(m.getID()->get(), "Mirror:2");
    EXPECT_EQ(m.getName()->get(), "n2");
    EXPECT_EQ(m.getGeometry()->get(), "Other");
    // Still 2 from the earlier read, since the "2" string failed.
    EXPECT_EQ(m.getDiameter(), 2.f);
    // GlassCode is read after Diameter, so "late" never arrives.
    EXPECT_EQ(m.getGlassCode(), "g");
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"GlassCode":5})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"MirrorType":5})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"Annotation":5})", false); }), "type must be string, but is number"));
    m.fromJsonString(R"({"MirrorType":"Curved"})", false);
    EXPECT_EQ(m.getMirrorType()->get(), "Curved");
    // With the flag the mirror type is checked against MirrorType_Type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(R"({"MirrorType":"Curved"})", true); }),
              "Invalid MirrorType_Type value: Curved");
    // With the flag JSON reading requires neither ID nor mirror type, unlike the XML reader.
    m.fromJsonString(R"({"Name":"no identifier or type needed"})", true);
    // Null reads nothing; another value reaches the base alone.
    m.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    m.fromJsonString("null", true);
    EXPECT_EQ(m.getMapAnnotation_List().size(), 1u);
    // An array reaches only the base, emptying its lists; the ID is kept.
    m.fromJsonString(R"(["ID","Mirror:9"])", true);
    EXPECT_TRUE(m.getMapAnnotation_List().empty());
    EXPECT_EQ(m.getID()->get(), "Mirror:2");
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("m.json"), R"({"GlassCode":"from file"})");
    // A file is read the same way as a string, and only GlassCode changes.
    m.fromJsonFile(dir.file("m.json"), false);
    EXPECT_EQ(m.getGlassCode(), "from file");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonFile(dir.file("none.json"), false); }),
              "Failed to open " + dir.file("none.json"));
}

TEST(MirroringDeviceSettings, XmlAndJson) {
    MirroringDeviceSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<MirroringDeviceSettings />\n");
    // The settings class has an ID of its own that a validated write requires.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in MirroringDeviceSettings is required");
    s.setID(value<MirrorID_Type>("Mirror:1"), true);
    // 0.123456789 is written as "0.123457".
    s.setActualMountedAngle(0.123456789f, true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    const std::string xml = kDecl + "<MirroringDeviceSettings ID=\"Mirror:1\" ActualMountedAngle=\"0.123457\">\n  " + kMapXml +
                            "\n</MirroringDeviceSettings>\n";
    EXPECT_EQ(s.toXmlString(true), xml);
    auto back = readBack<MirroringDeviceSettings>(xml, true);
    // The root is checked in both modes, before any member is read.
    for (bool validate : {false, true})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->fromXmlString("<MirroringDevice ID=\"Mirror:1\"/>", validate); }),
                  "Failed to parse XML in MirroringDeviceSettings: root element should be MirroringDeviceSettings but is "
                  "MirroringDevice");
    // The base is read first, emptying its lists, then the missing ID throws while the old ID is
    // kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back->fromXmlString("<MirroringDeviceSettings/>", true); }),
              "Attribut ID in MirroringDeviceSettings is required");
    EXPECT_EQ(back->getID()->get(), "Mirror:1");
    EXPECT_TRUE(back->getMapAnnotation_List().empty());  // the base was read first
    back->fromXmlString("<MirroringDeviceSettings/>", false);
    EXPECT_FALSE(back->hasID());
    EXPECT_FALSE(back->hasActualMountedAngle());
    // The ID is read first; the angle was cleared before its conversion failed, so it ends absent.
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { back->fromXmlString("<MirroringDeviceSettings ID=\"Mirror:3\" ActualMountedAngle=\"tilted\"/>", false); }),
              "stof");
    EXPECT_EQ(back->getID()->get(), "Mirror:3");
    EXPECT_FALSE(back->hasActualMountedAngle());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->getActualMountedAngle(); }), "ActualMountedAngle has no value");

    back->addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    back->fromJsonString("null", true);
    EXPECT_EQ(back->getMapAnnotation_List().size(), 1u);
    // An empty object reaches the base, which empties its lists, but the absent ID is kept.
    back->fromJsonString("{}", true);
    EXPECT_TRUE(back->getMapAnnotation_List().empty());
    EXPECT_EQ(back->getID()->get(), "Mirror:3");
    // Numbers read as given, and JSON booleans read as 1 and 0.
    const std::pair<const char*, float> angles[] = {{"90", 90.f}, {"true", 1.f}, {"false", 0.f}, {"-12.5", -12.5f}};
    for (const auto& [json, angle] : angles) {
        back->fromJsonString(std::string(R"({"ActualMountedAngle":)") + json + "}", true);
        EXPECT_EQ(back->getActualMountedAngle(), angle) << json;
    }
    EXPECT_TRUE(hasText(typeError([&] { back->fromJsonString(R"({"ActualMountedAngle":"90"})", false); }),
                        "type must be number, but is string"));
    // The ID is read from JSON with validation once it matches the pattern.
    back->fromJsonString(R"({"ID":"Mirror:4"})", true);
    EXPECT_EQ(back->getID()->get(), "Mirror:4");
    EXPECT_TRUE(back->getChildren().empty());
    EXPECT_EQ(typeNames(back->getSubElements()), (Names{"MapAnnotation", "AdditionalVendorInformation"}));
}

TEST(BeamSplitter, RequiredAttributesAndExactXml) {
    BeamSplitter b;
    // Reflectance set first so the later messages show the required order once it is reset.
    b.setReflectance(0.5f, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMirrorRequired(b);
    b.resetReflectance();
    // Transmittance is checked before Reflectance.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }),
              "Attribut Transmittance in BeamSplitter is required");
    b.setTransmittance(0.5f, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { b.toXmlString(true); }),
              "Attribut Reflectance in BeamSplitter is required");
    b.setReflectance(0.123456789f, true);
    // No default for the transmission angle unit; the inherited angle unit has one.
    EXPECT_EQ(b.toXmlString(true), kDecl + "<BeamSplitter " + kMirrorAttrs +
                                       " AngleOfIncidenceUnit=\"deg\" Transmittance=\"0.5\" Reflectance=\"0.123457\" />\n");
    // An empty profile file text is still written as present.
    b.setTransmittanceProfileFile("", true);
    b.setTransmissionAngle(90, true);
    b.setTransmissionAngleUnit(value<UnitsAngle_Type>("rad"), true);
    b.addToReflectanceProfileFile_List(ref<ReflectanceProfileFile>("Annotation:r"), true);
    b.addToTransmittanceProfileFile_List(ref<TransmittanceProfileFile>("Annotation:t1"), true);
    b.addToTransmittanceProfileFile_List(ref<TransmittanceProfileFile>("Annotation:t2"), true);
    b.setAnnotationRef(ref<AnnotationRef>("Annotation:a"), true);
    // Transmittance, profile file text, transmission angle and its unit precede Reflectance;
    // children are AnnotationRef, then transmittance files in order, then reflectance files.
    const std::string xml = kDecl + "<BeamSplitter " + kMirrorAttrs +
                            " Transmittance=\"0.5\" TransmittanceProfileFile=\"\" TransmissionAngle=\"90\" "
                            "TransmissionAngleUnit=\"rad\" Reflectance=\"0.123457\">\n"
                            "  <AnnotationRef ID=\"Annotation:a\" />\n"
                            "  <TransmittanceProfileFile ID=\"Annotation:t1\" />\n"
                            "  <TransmittanceProfileFile ID=\"Annotation:t2\" />\n"
                            "  <ReflectanceProfileFile ID=\"Annotation:r\" />\n"
                            "</BeamSplitter>\n";
    EXPECT_EQ(b.toXmlString(false), xml);
    auto back = readBack<BeamSplitter>(xml, false);
    EXPECT_EQ(back->getTransmittanceProfileFile(), "");
    EXPECT_EQ(back->getTransmittanceProfileFile_List().size(), 2u);
    // Any text is accepted for the profile file attribute.
    EXPECT_TRUE(BeamSplitter::getTransmittanceProfileFileAllowedValues().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([] { BeamSplitter().getTransmittanceProfileFile(); }),
              "TransmittanceProfileFile has no value");
}

TEST(BeamSplitter, XmlReading) {
    BeamSplitter b;
    b.setTransmissionAngle(1, true);
    b.setReflectance(0.25f, true);
    // A missing reflectance is found after the transmittance attributes have been replaced.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The transmittance attributes are read before the reflectance check throws, so
                  // they hold the new values.
                  b.fromXmlString("<BeamSplitter " + kMirrorAttrs + " Transmittance=\"0.4\" TransmittanceProfileFile=\"t.csv\"/>", true);
              }),
              "Attribut Reflectance in BeamSplitter is required");
    EXPECT_EQ(b.getTransmittance(), 0.4f);
    EXPECT_EQ(b.getTransmittanceProfileFile(), "t.csv");
    // TransmissionAngle was cleared as part of the same read.
    EXPECT_FALSE(b.hasTransmissionAngle());
    // The reflectance check throws before the member is reset, so 0.25 stays.
    EXPECT_EQ(b.getReflectance(), 0.25f);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { b.fromXmlString("<BeamSplitter " + kMirrorAttrs + " Reflectance=\"0.4\"/>", true); }),
              "Attribut Transmittance in BeamSplitter is required");
    // The base's ID check comes first, so its message names MirroringDevice.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { b.fromXmlString("<BeamSplitter " + kMakerAttrs + " Reflectance=\"0.4\"/>", true); }),
              "Attribut ID in MirroringDevice is required");
    // Attribute and child elements of one name are separate members.
    b.fromXmlString("<BeamSplitter TransmittanceProfileFile=\"attr\"><TransmittanceProfileFile ID=\"Annotation:1\"/>"
                    "<ReflectanceProfileFile/><TransmittanceProfileFile ID=\"Annotation:2\"/></BeamSplitter>",
                    false);
    EXPECT_EQ(b.getTransmittanceProfileFile(), "attr");
    ASSERT_EQ(b.getTransmittanceProfileFile_List().size(), 2u);
    EXPECT_EQ(b.getTransmittanceProfileFile_List()[1]->getID()->get(), "Annotation:2");
    EXPECT_EQ(b.getReflectanceProfileFile_List().size(), 1u);
    // Reflectance was cleared, since the text does not give it.
    EXPECT_FALSE(b.hasReflectance());
    // An empty element clears the lists and the profile file attribute.
    b.fromXmlString("<BeamSplitter/>", false);
    EXPECT_TRUE(b.getTransmittanceProfileFile_List().empty());
    EXPECT_FALSE(b.hasTransmittanceProfileFile());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.fromXmlString("<MirroringDevice/>", false); }),
              "Failed to parse XML in BeamSplitter: root element should be BeamSplitter but is MirroringDevice");
    // With the flag the transmission angle unit is checked against the angle units and refused.
    EXPECT_THROW(b.fromXmlString("<BeamSplitter TransmissionAngleUnit=\"grad\"/>", true), MerivantOVKValidationException);
}

TEST(BeamSplitter, OneJsonKeyGivesAttributeAndList) {
    BeamSplitter b;
    // One text key fills both the attribute and a one-item list whose file reference points to the
    // same path.
    b.fromJsonString(R"({"TransmittanceProfileFile":"/profiles/t.csv"})", true);
    EXPECT_EQ(b.getTransmittanceProfileFile(), "/profiles/t.csv");
    ASSERT_EQ(b.getTransmittanceProfileFile_List().size(), 1u);
    const auto t = b.getTransmittanceProfileFile_List()[0];
    EXPECT_EQ(t->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "/profiles/t.csv");
    // Only the prefix of the generated identifier is compared.
    EXPECT_EQ(t->getID()->get().rfind("Annotation:", 0), 0u);
    // Written back, both appear.
    const std::string xml = b.toXmlString(false);
    EXPECT_TRUE(hasText(xml, "<BeamSplitter TransmittanceProfileFile=\"/profiles/t.csv\">"));
    // The generated file reference is written as an External child whose href is the path.
    EXPECT_TRUE(hasText(xml, "<External href=\"/profiles/t.csv\" SHA1=\"" + std::string(40, '0') + "\""));

    // True for Transmittance reads as 1; the ReflectanceProfileFile text becomes a reflectance
    // list item.
    b.fromJsonString(R"({"Transmittance":true,"TransmissionAngle":45,"TransmissionAngleUnit":"deg","Reflectance":0,
                        "ReflectanceProfileFile":"r.csv","Name":"split"})",
                     true);
    EXPECT_EQ(b.getTransmittance(), 1.f);
    EXPECT_EQ(b.getTransmissionAngleUnit()->get(), "deg");
    EXPECT_EQ(b.getReflectance(), 0.f);
    EXPECT_EQ(b.getName()->get(), "split");
    EXPECT_EQ(b.getTransmittanceProfileFile(), "/profiles/t.csv");  // the attribute is kept without the key
    EXPECT_TRUE(b.getTransmittanceProfileFile_List().empty());     // the list is emptied
    ASSERT_EQ(b.getReflectanceProfileFile_List().size(), 1u);
    EXPECT_EQ(b.getReflectanceProfileFile_List()[0]->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "r.csv");

    // A profile file that is no text fails on the attribute, before either list is emptied.
    EXPECT_TRUE(hasText(typeError([&] { b.fromJsonString(R"({"TransmittanceProfileFile":["a.csv"]})", false); }),
                        "type must be string, but is array"));
    EXPECT_EQ(b.getReflectanceProfileFile_List().size(), 1u);
    // An object for the reflectance key fails after that list was emptied.
    EXPECT_TRUE(hasText(typeError([&] { b.fromJsonString(R"({"ReflectanceProfileFile":{"ID":"Annotation:1"}})", false); }),
                        "type must be string, but is object"));
    EXPECT_TRUE(b.getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(hasText(typeError([&] { b.fromJsonString(R"({"Reflectance":"high"})", false); }), "type must be number, but is string"));
    // Null keys and null itself empty both lists; the attribute and the base stay.
    for (const char* json : {R"({"TransmittanceProfileFile":null,"ReflectanceProfileFile":null})", "null"}) {
        b.fromJsonString(R"({"TransmittanceProfileFile":"t","ReflectanceProfileFile":"r"})", false);
        b.fromJsonString(json, false);
        EXPECT_TRUE(b.getTransmittanceProfileFile_List().empty()) << json;
        EXPECT_TRUE(b.getReflectanceProfileFile_List().empty()) << json;
        EXPECT_EQ(b.getTransmittanceProfileFile(), "t") << json;
        EXPECT_EQ(b.getName()->get(), "split") << json;
    }
}

TEST(ReflectingMirror, XmlAndJson) {
    ReflectingMirror r;
    setMirrorRequired(r);
    // The mirror's Reflectance is checked after the base's requirements.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
              "Attribut Reflectance in ReflectingMirror is required");
    // With MirrorType cleared, the base check fires first and names MirroringDevice.
    r.resetMirrorType();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
              "Attribut MirrorType in MirroringDevice is required");
    setMirrorRequired(r);
    r.setReflectance(0.95f, true);
    auto profile = std::make_shared<ReflectanceProfileFile>();
    profile->fromJsonString(R"({"ID":"Annotation:p","Namespace":"ns"})", true);
    // The reflectance profile is a single member here, not a list as on BeamSplitter.
    r.setReflectanceProfileFile(profile, true);
    r.setAnnotationRef(ref<AnnotationRef>("Annotation:a"), true);
    // The default angle unit is written; the children are the annotation reference, then the
    // profile file.
    const std::string xml = kDecl + "<ReflectingMirror " + kMirrorAttrs + " AngleOfIncidenceUnit=\"deg\" Reflectance=\"0.95\">\n"
                                    "  <AnnotationRef ID=\"Annotation:a\" />\n"
                                    "  <ReflectanceProfileFile ID=\"Annotation:p\" Namespace=\"ns\" />\n"
                                    "</ReflectingMirror>\n";
    EXPECT_EQ(r.toXmlString(true), xml);
    auto back = readBack<ReflectingMirror>(xml, true);
    r.setReflectance(0.123456789f, true);
    EXPECT_TRUE(hasText(r.toXmlString(false), "Reflectance=\"0.123457\""));

    // Reading: reset and converted; the profile file is kept without a child.
    back->fromXmlString("<ReflectingMirror Reflectance=\" 0.5abc\"/>", false);
    EXPECT_EQ(back->getReflectance(), 0.5f);
    EXPECT_EQ(back->getReflectanceProfileFile()->getNamespace(), "ns");
    back->fromXmlString("<ReflectingMirror/>", false);
    // An element without Reflectance clears it but keeps the profile file.
    EXPECT_FALSE(back->hasReflectance());
    EXPECT_TRUE(back->hasReflectanceProfileFile());
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back->fromXmlString("<ReflectingMirror Reflectance=\"abc\"/>", false); }), "stof");
    // With the flag the missing reflectance is reported after the base's checks pass.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { back->fromXmlString("<ReflectingMirror " + kMirrorAttrs + "/>", true); }),
              "Attribut Reflectance in ReflectingMirror is required");
    // Both the base's name and the sibling's are refused as roots.
    for (const char* root : {"MirroringDevice", "BeamSplitter"})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->fromXmlString(std::string("<") + root + "/>", false); }),
                  std::string("Failed to parse XML in ReflectingMirror: root element should be ReflectingMirror but is ") + root);

    // JSON: the profile file is an object; a path is not turned into a file reference.
    back->fromJsonString(R"({"Reflectance":1,"ReflectanceProfileFile":{"ID":"Annotation:j","Namespace":"n",
                           "BinaryFile":{"FileName":"r.csv"}}})",
                        true);
    EXPECT_EQ(back->getReflectance(), 1.f);
    EXPECT_EQ(back->getReflectanceProfileFile()->getBinaryFile()->getFileName(), "r.csv");
    // A text value gives a profile file with neither an ID nor a binary file.
    back->fromJsonString(R"({"ReflectanceProfileFile":"r.csv"})", false);
    EXPECT_FALSE(back->getReflectanceProfileFile()->hasBinaryFile());
    EXPECT_FALSE(back->getReflectanceProfileFile()->hasID());
    // Name comes before Reflectance, so it is read before the type error; Reflectance keeps 1.
    EXPECT_TRUE(hasText(typeError([&] { back->fromJsonString(R"({"Name":"read first","Reflectance":"0.9"})", false); }),
                        "type must be number, but is string"));
    EXPECT_EQ(back->getName()->get(), "read first");
    EXPECT_EQ(back->getReflectance(), 1.f);
    // A null document reads nothing.
    back->fromJsonString("null", false);
    EXPECT_EQ(back->getReflectance(), 1.f);
    back->addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // An array reaches only the base, which empties its lists; Reflectance keeps 1.
    back->fromJsonString(R"([{"Reflectance":2}])", false);
    EXPECT_TRUE(back->getMapAnnotation_List().empty());
    EXPECT_EQ(back->getReflectance(), 1.f);
}

TEST(MirroringDevice, TypeQueries) {
    // Dichroic_Type may appear, but both mirror kinds built here must be listed in this order.
    EXPECT_TRUE(ordered(typeNames(MirroringDevice_Type().getChildren()), {"Dichroic_Type", "BeamSplitter", "ReflectingMirror"},
                        {"BeamSplitter", "ReflectingMirror"}));
    Names sub = kManufacturerSub;
    sub.push_back("AnnotationRef");
    Names splitter = sub, mirror = sub;
    // The splitter adds both profile file types, the reflecting mirror only the reflectance one.
    splitter.insert(splitter.end(), {"ReflectanceProfileFile", "TransmittanceProfileFile"});
    mirror.push_back("ReflectanceProfileFile");
    expectKinds<MirroringDevice_Type, BeamSplitter, ReflectingMirror>(sub, splitter, mirror);
    EXPECT_EQ(MirroringDevice_Type::fromBase(std::make_shared<OpticalAssembly_Type>()), nullptr);
    auto splitterObject = std::make_shared<BeamSplitter>();
    // Through the base only the base's part is written.
    splitterObject->setTransmittance(1, true);
    splitterObject->setGlassCode("g", true);
    EXPECT_EQ(static_cast<const MirroringDevice_Type&>(*splitterObject).toXmlString(false),
              kDecl + "<MirroringDevice GlassCode=\"g\" />\n");
}

// ---------------------------------------------------------------------------------------
// Optical assemblies

namespace {

// An assembly with one reference in each list and an annotation reference.
template <class T>
void fillAssembly(T& a) {
    // The assembly ID is an LSID_Type value, here "Assembly:1".
    a.setID(value<LSID_Type>("Assembly:1"), true);
    a.setName(value<Denomination_Type>("relay"), true);
    // Added in another order than they are written.
    a.addToPrismRef_List(ref<PrismRef>("Prism:1"), true);
    a.addToPolarizationOpticsRef_List(ref<PolarizationOpticsRef>("PolarizationOptics:1"), true);
    a.addToApertureRef_List(ref<ApertureRef>("OpticalAperture:1"), true);
    a.addToMirroringDeviceRef_List(ref<MirroringDeviceRef>("Mirror:1"), true);
    a.addToLensRef_List(ref<LensRef>("Lens:1"), true);
    a.addToFilterRef_List(ref<FilterRef_Type>("Filter:1"), true);
    a.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
}

const std::string kAssemblyAttrs = " ID=\"Assembly:1\" Name=\"relay\"";
// The written child order: filter, lens, mirroring device, aperture, polarization optics, prism,
// then the annotation reference.
const std::string kAssemblyChildren = "  <FilterRef ID=\"Filter:1\" />\n"
                                      "  <LensRef ID=\"Lens:1\" />\n"
                                      "  <MirroringDeviceRef ID=\"Mirror:1\" />\n"
                                      "  <ApertureRef ID=\"OpticalAperture:1\" />\n"
                                      "  <PolarizationOpticsRef ID=\"PolarizationOptics:1\" />\n"
                                      "  <PrismRef ID=\"Prism:1\" />\n"
                                      "  <AnnotationRef ID=\"Annotation:1\" />\n";

}  // namespace

TEST(OpticalAssembly, ExactXmlWithEveryList) {
    OpticalAssembly_Type a;
    EXPECT_EQ(a.toXmlString(false), kDecl + "<OpticalAssembly />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(a);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.toXmlString(true); }), "Attribut ID in OpticalAssembly is required");
    fillAssembly(a);
    // A reference of a class derived from FilterRef_Type is dropped from the filter list.
    a.addToFilterRef_List(ref<FilterRef>("Filter:2"), true);
    // A null pointer is not added.
    a.addToLensRef_List(nullptr, true);
    const std::string xml = kDecl + "<OpticalAssembly " + kMakerAttrs + kAssemblyAttrs + ">\n" + kAssemblyChildren +
                            "</OpticalAssembly>\n";
    EXPECT_EQ(a.toXmlString(true), xml);
    EXPECT_EQ(a.getFilterRef_List().size(), 2u);
    auto back = readBack<OpticalAssembly_Type>(xml, true);
    ASSERT_EQ(back->getFilterRef_List().size(), 1u);
    // Reading back, the filter reference comes out as a FilterRef_Type.
    EXPECT_EQ(back->getFilterRef_List()[0]->getTypeName(), "FilterRef_Type");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  OpticalAssembly_Type bad;
                  setManufacturer(bad);
                  // Stored without the check; the validated write does not check the ID pattern,
                  // but the validated read does.
                  bad.setID(value<LSID_Type>("nocolon"), false);
                  bad.fromXmlString(bad.toXmlString(true), true);
              }).rfind("Invalid LSID_Type value nocolon with pattern ", 0),
              0u);

    // The kinds write the same under their own names; the expander adds its configuration.
    BeamCollimator c;
    setManufacturer(c);
    // The collimator's ID message names OpticalAssembly, where the check runs.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut ID in OpticalAssembly is required");
    fillAssembly(c);
    EXPECT_EQ(c.toXmlString(true), kDecl + "<BeamCollimator " + kMakerAttrs + kAssemblyAttrs + ">\n" + kAssemblyChildren +
                                       "</BeamCollimator>\n");
    BeamExpander e;
    fillAssembly(e);
    // Without setManufacturer and without validation, no maker attributes appear; kAssemblyAttrs
    // begins with the separating blank.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<BeamExpander" + kAssemblyAttrs + ">\n" + kAssemblyChildren + "</BeamExpander>\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(e);
    // The expander's Configuration is written after the inherited attributes.
    e.setConfiguration(value<BeamExpanderConfiguration_Type>("Galileian telescope"), true);
    const std::string expanderXml = kDecl + "<BeamExpander " + kMakerAttrs + kAssemblyAttrs +
                                    " Configuration=\"Galileian telescope\">\n" + kAssemblyChildren + "</BeamExpander>\n";
    EXPECT_EQ(e.toXmlString(true), expanderXml);
    auto eBack = readBack<BeamExpander>(expanderXml, true);
    EXPECT_EQ(eBack->getConfiguration()->get(), "Galileian telescope");
}

TEST(OpticalAssembly, XmlReading) {
    OpticalAssembly_Type a;
    fillAssembly(a);
    // Any root; the lists are emptied and the identifier and name reset, the reference kept.
    a.fromXmlString("<MicroscopeTube Magnification=\"1\"><LensRef ID=\"Lens:7\"/><LensRef ID=\"Lens:8\"/></MicroscopeTube>", false);
    EXPECT_FALSE(a.hasID());
    EXPECT_FALSE(a.hasName());
    EXPECT_TRUE(a.getFilterRef_List().empty());
    EXPECT_TRUE(a.getPrismRef_List().empty());
    EXPECT_TRUE(a.getMirroringDeviceRef_List().empty());
    EXPECT_TRUE(a.getApertureRef_List().empty());
    EXPECT_TRUE(a.getPolarizationOpticsRef_List().empty());
    ASSERT_EQ(a.getLensRef_List().size(), 2u);
    EXPECT_EQ(a.getLensRef_List()[1]->getID()->get(), "Lens:8");
    // No AnnotationRef child is given, so the earlier reference stays.
    EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:1");
    a.fromXmlString("<Condenser ID=\"Assembly:2\"/>", false);
    EXPECT_EQ(a.getID()->get(), "Assembly:2");
    // With the flag the base is read, then the identifier is required.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<OpticalAssembly " + kMakerAttrs + " Name=\"n\"/>", true); }),
              "Attribut ID in OpticalAssembly is required");
    EXPECT_EQ(a.getManufacturer(), "Acme");
    EXPECT_EQ(a.getID()->get(), "Assembly:2");
    EXPECT_FALSE(a.hasName());  // reset by the earlier read, not read here
    // With the flag a reference child without an ID is refused.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<OpticalAssembly " + kMakerAttrs + " ID=\"A:1\"><ApertureRef/></OpticalAssembly>", true); }),
              "Attribut ID in ApertureRef is required");

    BeamCollimator c;
    // The collimator checks the root; the base, on the next line, accepts a BeamCollimator root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString("<OpticalAssembly ID=\"A:1\"/>", false); }),
              "Failed to parse XML in BeamCollimator: root element should be BeamCollimator but is OpticalAssembly");
    OpticalAssembly_Type().fromXmlString("<BeamCollimator ID=\"A:1\"/>", false);
    c.fromXmlString("<BeamCollimator ID=\"A:1\"><PrismRef ID=\"Prism:1\"/></BeamCollimator>", false);
    EXPECT_EQ(c.getPrismRef_List().size(), 1u);
    BeamExpander e;
    e.setConfiguration(value<BeamExpanderConfiguration_Type>("Other"), true);
    // A wrong root throws before the configuration is touched.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlString("<BeamCollimator/>", false); }),
              "Failed to parse XML in BeamExpander: root element should be BeamExpander but is BeamCollimator");
    EXPECT_EQ(e.getConfiguration()->get(), "Other");
    // A read without Configuration clears it.
    e.fromXmlString("<BeamExpander/>", false);
    EXPECT_FALSE(e.hasConfiguration());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.getConfiguration(); }), "Configuration has no value");
    // With the flag the configuration must match its enumeration exactly.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  e.fromXmlString("<BeamExpander " + kMakerAttrs + " ID=\"A:1\" Configuration=\"Galilean telescope\"/>", true);
              }),
              "Invalid BeamExpanderConfiguration_Type value: Galilean telescope");
    // Without the flag the same text is stored.
    e.fromXmlString("<BeamExpander Configuration=\"Galilean telescope\"/>", false);
    EXPECT_EQ(e.getConfiguration()->get(), "Galilean telescope");
    // A failure in the base leaves the configuration untouched.
    EXPECT_THROW(e.fromXmlString("<BeamExpander ID=\"A:1\"/>", true), MerivantOVKValidationException);
    EXPECT_EQ(e.getConfiguration()->get(), "Galilean telescope");
}

TEST(OpticalAssembly, JsonShortForms) {
    OpticalAssembly_Type a;
    // The short forms take the text after the first slash, skip "na", and add the prefix of their
    // list; the full-form items follow the short-form ones.
    a.fromJsonString(R"({"ID":"Assembly:1","Name":"n","Lens":["x","na","a/b/c"],"LensRef":[{"ID":"Lens:9"}],
                        "MirroringDevice":"m1","Aperture":"dev/a1","PolarizationOptics":"p","Prism":"q",
                        "Filter":"f","FilterRef":[{"ID":"Filter:1"},{"ID":"Filter:2"}],
                        "Annotation":"x","AnnotationRef":{"ID":"Annotation:z"}})",
                     true);
    EXPECT_EQ(a.getID()->get(), "Assembly:1");
    // Collects the identifiers of a reference list, in list order.
    auto ids = [](const auto& list) {
        Names out;
        for (const auto& r : list) out.push_back(r->getID()->get());
        return out;
    };
    EXPECT_EQ(ids(a.getLensRef_List()), (Names{"Lens:x", "Lens:b/c", "Lens:9"}));  // the short form first
    EXPECT_EQ(ids(a.getMirroringDeviceRef_List()), Names{"Mirror:m1"});
    EXPECT_EQ(ids(a.getApertureRef_List()), Names{"OpticalAperture:a1"});
    EXPECT_EQ(ids(a.getPolarizationOpticsRef_List()), Names{"PolarizationOptics:p"});
    EXPECT_EQ(ids(a.getPrismRef_List()), Names{"Prism:q"});
    // The "Filter" key has no short form, so only the two FilterRef objects are listed.
    EXPECT_EQ(ids(a.getFilterRef_List()), (Names{"Filter:1", "Filter:2"}));  // "Filter" has no short form
    EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:z");
    // A lone "na" gives an empty lens list; the absent FilterRef key also leaves its list empty.
    a.fromJsonString(R"({"Lens":"na","Annotation":"a/b"})", true);
    EXPECT_TRUE(a.getLensRef_List().empty());
    EXPECT_TRUE(a.getFilterRef_List().empty());
    EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:b");
    a.fromJsonString(R"({"Lens":"abc/def"})", true);
    EXPECT_EQ(ids(a.getLensRef_List()), Names{"Lens:def"});
    // A type error: the list being read keeps the items before it, the later lists their items.
    a.addToPrismRef_List(ref<PrismRef>("Prism:kept"), true);
    // Lens is read before Prism in member order; the error at the second lens item stops the read,
    // so "Lens:ok" stays and the prism list is never reached.
    EXPECT_TRUE(hasText(typeError([&] { a.fromJsonString(R"({"Prism":"p1","Lens":["ok",3]})", false); }),
                        "type must be string, but is number"));
    EXPECT_EQ(ids(a.getLensRef_List()), Names{"Lens:ok"});
    EXPECT_EQ(ids(a.getPrismRef_List()), Names{"Prism:kept"});
    // The ID must be a JSON string.
    EXPECT_TRUE(hasText(typeError([&] { a.fromJsonString(R"({"ID":5})", false); }), "type must be string, but is number"));
    // Null empties the six lists and nothing else; another value reaches the base too.
    for (const char* json : {"null", "[]", "7"}) {
        SCOPED_TRACE(json);
        fillAssembly(a);
        a.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
        a.fromJsonString(json, false);
        EXPECT_TRUE(a.getFilterRef_List().empty());
        EXPECT_TRUE(a.getLensRef_List().empty());
        EXPECT_TRUE(a.getMirroringDeviceRef_List().empty());
        EXPECT_TRUE(a.getApertureRef_List().empty());
        EXPECT_TRUE(a.getPolarizationOpticsRef_List().empty());
        EXPECT_TRUE(a.getPrismRef_List().empty());
        // The map list is empty for every value except null.
        EXPECT_EQ(a.getMapAnnotation_List().empty(), std::string(json) != "null");
        // The ID and the annotation reference are untouched by any of these values.
        EXPECT_EQ(a.getID()->get(), "Assembly:1");
        EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:1");
    }

    BeamExpander e;
    fillAssembly(e);
    // The expander reads its configuration and passes the rest to the base, which empties the lens
    // list.
    e.fromJsonString(R"({"Configuration":"Keplerian telescope","Name":"x"})", true);
    EXPECT_EQ(e.getConfiguration()->get(), "Keplerian telescope");
    EXPECT_TRUE(e.getLensRef_List().empty());  // read through the base
    e.addToLensRef_List(ref<LensRef>("Lens:1"), true);
    // For the expander null reads nothing, so the lens reference stays.
    e.fromJsonString("null", true);  // not even the inherited lists
    EXPECT_EQ(e.getLensRef_List().size(), 1u);
    // A null configuration keeps its value while Name is updated.
    e.fromJsonString(R"({"Configuration":null,"Name":"y"})", true);
    EXPECT_EQ(e.getConfiguration()->get(), "Keplerian telescope");
    EXPECT_EQ(e.getName()->get(), "y");
    // A refused configuration leaves the earlier value.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString(R"({"Configuration":"keplerian telescope"})", true); }),
              "Invalid BeamExpanderConfiguration_Type value: keplerian telescope");
    EXPECT_EQ(e.getConfiguration()->get(), "Keplerian telescope");
    EXPECT_TRUE(hasText(typeError([&] { e.fromJsonString(R"({"Configuration":1})", false); }), "type must be string, but is number"));
    BeamCollimator c;
    // A one-item array in the short form gives one prism reference.
    c.fromJsonString(R"({"Prism":["p"]})", false);
    EXPECT_EQ(ids(c.getPrismRef_List()), Names{"Prism:p"});
    // The collimator, like the expander, reads nothing for null.
    c.fromJsonString("null", false);
    EXPECT_EQ(c.getPrismRef_List().size(), 1u);
}

TEST(OpticalAssembly, TypeQueries) {
    // Condenser and MicroscopeTube may appear, but both kinds built here must be listed in this
    // order.
    EXPECT_TRUE(ordered(typeNames(OpticalAssembly_Type().getChildren()), {"BeamCollimator", "Condenser", "MicroscopeTube", "BeamExpander"},
                        {"BeamCollimator", "BeamExpander"}));
    Names sub = kManufacturerSub;
    // The base and both kinds append seven reference types, in this order, to the ManufacturerSpec
    // sub-elements.
    sub.insert(sub.end(), {"ApertureRef", "PrismRef", "LensRef", "FilterRef_Type", "PolarizationOpticsRef", "MirroringDeviceRef",
                           "AnnotationRef"});
    expectKinds<OpticalAssembly_Type, BeamCollimator, BeamExpander>(sub, sub, sub);
    EXPECT_EQ(OpticalAssembly_Type::fromBase(std::make_shared<MirroringDevice_Type>()), nullptr);
    // The three hardware bases of this subsystem must be among ManufacturerSpec's derived classes,
    // in any position.
    std::vector<std::string> hardware = typeNames(ManufacturerSpec_Type().getChildren());
    for (const char* base : {"OpticalAssembly_Type", "MirroringDevice_Type", "OpticalAperture_Type"})
        EXPECT_NE(std::find(hardware.begin(), hardware.end(), base), hardware.end()) << base;
    // The three settings classes must be among Settings_Type's derived classes; ShutterSettings is
    // listed there directly.
    std::vector<std::string> settings = typeNames(Settings_Type().getChildren());
    for (const char* kind : {"OpticalApertureSettings_Type", "ShutterSettings", "MirroringDeviceSettings"})
        EXPECT_NE(std::find(settings.begin(), settings.end(), kind), settings.end()) << kind;
}

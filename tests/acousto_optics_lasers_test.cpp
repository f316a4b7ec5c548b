// Acousto-optical devices and their settings, lasers and multi-laser engines, and the light
// source couplings: exact XML, messages in order, reading through the chains of bases, JSON
// with its short forms, the type queries and the enumerations' value sets.
#include "TestSupport.h"

#include <merivant/ovk/AODDesign_Type.h>
#include <merivant/ovk/AODGeometry_Type.h>
#include <merivant/ovk/AODMaterial_Type.h>
#include <merivant/ovk/AOMType_Type.h>
#include <merivant/ovk/AcoustoOpticalBeamSplitter.h>
#include <merivant/ovk/AcoustoOpticalBeamSplitterSettings.h>
#include <merivant/ovk/AcoustoOpticalDeflector.h>
#include <merivant/ovk/AcoustoOpticalDeflectorSettings.h>
#include <merivant/ovk/AcoustoOpticalDeviceID_Type.h>
#include <merivant/ovk/AcoustoOpticalDeviceRef.h>
#include <merivant/ovk/AcoustoOpticalDeviceSettings_Type.h>
#include <merivant/ovk/AcoustoOpticalDevice_Type.h>
#include <merivant/ovk/AcoustoOpticalModulator.h>
#include <merivant/ovk/AcoustoOpticalModulatorSettings.h>
#include <merivant/ovk/AcoustoOpticalTuneableFilter.h>
#include <merivant/ovk/AcoustoOpticalTuneableFilterSettings.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/AttenuationMethodType_Type.h>
#include <merivant/ovk/AttenuationMethod_Type.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FreeBeam.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/IlluminationWavelengthRange.h>
#include <merivant/ovk/Laser.h>
#include <merivant/ovk/LaserClass_Type.h>
#include <merivant/ovk/LaserID_Type.h>
#include <merivant/ovk/LaserMedium_Type.h>
#include <merivant/ovk/LaserModulation_Type.h>
#include <merivant/ovk/LaserPulse_Type.h>
#include <merivant/ovk/LaserRef.h>
#include <merivant/ovk/LaserType_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef_Type.h>
#include <merivant/ovk/LightGuide.h>
#include <merivant/ovk/LightGuideGeometry_Type.h>
#include <merivant/ovk/LightGuideMaterialName_Type.h>
#include <merivant/ovk/LightGuideType_Type.h>
#include <merivant/ovk/LightGuideWaveguideMode_Type.h>
#include <merivant/ovk/LightSourceCouplingID_Type.h>
#include <merivant/ovk/LightSourceCoupling_Type.h>
#include <merivant/ovk/LightSourceID_Type.h>
#include <merivant/ovk/LightSource_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MultiLaserEngine.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PolarizationMode_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/Pump.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/ReflectionWavelengthRangeSettings.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/TransmissionWavelengthRangeSettings.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/UnitsFrequency_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTemperature_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/UnitsVelocity_Type.h>
#include <merivant/ovk/WavelengthRange.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::values;
using TypeError = nlohmann::json::type_error;

namespace {

using Names = std::vector<std::string>;

// Unlike the shared helper, this one takes the argument type as a template parameter. One helper
// therefore serves both text and numeric value types, for example
// value<PercentFraction_Type>(0.5f). The set runs with the check on, so a value the type rejects
// throws here, before any assertion that uses it.
template <class T, class V = std::string>
std::shared_ptr<T> value(const V& text) {
    auto v = std::make_shared<T>();
    v->set(text, true);
    return v;
}

// Builds a reference object whose ID is an Id value set with the check. An identifier that Id does
// not accept throws while the test is still building the reference.
template <class R, class Id>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    r->setID(value<Id>(id), true);
    return r;
}

// Every type mismatch these tests expect carries the JSON library's type_error 302 prefix. The
// whole what() text can then be compared, not just a part of it. Unqualified calls to typeError in
// this file reach this overload, which takes a message, not the shared one that takes a callable.
std::string typeError(const std::string& text) { return "[json.exception.type_error.302] " + text; }

// Sets the three manufacturer attributes with the check. Together they produce exactly the text in
// kMs, so a test that calls this can splice kMs into its expected XML.
template <class T>
void setManufacturer(T& o) {
    // A class deriving from ManufacturerSpec_Type asks for Manufacturer first. After this call,
    // the first missing attribute a validating write reports is one of the class's own.
    o.setManufacturer("Gooch", true);
    o.setModel("M", true);
    o.setCatalogNumber("97", true);
}

// The manufacturer attributes as the writer emits them: Manufacturer, Model, CatalogNumber. The
// expected texts put this first on every root element because the ManufacturerSpec part is written
// before the derived parts.
const std::string kMs = "Manufacturer=\"Gooch\" Model=\"M\" CatalogNumber=\"97\"";

// Whether `names` holds `name`.
bool holds(const Names& names, const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); }

// The values of an enumeration in byte order, its names and enumerator, its check of every
// value and its message, which keeps the "_Type" ending.
template <class T>
void expectEnumeration(const std::string& cls, const std::string& xml, const Names& byteOrder, int enumerator) {
    // Ties a failing expectation to the enumeration under test, since one test checks many
    // enumerations in a row.
    SCOPED_TRACE(cls);
    // The expected lists are in byte order. Uppercase sorts before lowercase, digits before
    // letters, and a prefix before its longer forms. For example, "CO" comes before "CO2" and
    // "CO2" before "CoumarinC30", because 'O' sorts before 'o'.
    EXPECT_EQ(values<T>(), byteOrder);
    // Enumerations are checked against their value set only, so the pattern they report is the
    // empty text.
    EXPECT_EQ(T::getPattern(), "");
    T v;
    // Both the type name and the XML name drop the "_Type" ending. The validation messages below
    // keep it, so `cls` and `xml` are passed separately.
    EXPECT_EQ(v.getTypeName(), xml);
    EXPECT_EQ(v.getXMLName(), xml);
    // The enumerator is compared as an int because it is a strongly typed enumeration value.
    EXPECT_EQ(static_cast<int>(v.getOVKType()), enumerator);
    // A value type has no kinds deriving from it and no nested elements.
    EXPECT_TRUE(v.getChildren().empty());
    EXPECT_TRUE(v.getSubElements().empty());
    // Every allowed value passes the check. After the loop, v holds the last value of the list.
    for (const std::string& s : byteOrder) EXPECT_NO_THROW(v.set(s, true)) << s;
    // The message quotes the rejected text after the class name, with "_Type" kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.set("other", true); }), "Invalid " + cls + " value: other");
    // The rejected "other" did not replace the stored value. v still holds the last value accepted
    // in the loop.
    EXPECT_EQ(v.get(), byteOrder.back());
    // A JSON string reaches the value check. The empty string fails with nothing after the colon.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.fromJsonString("\"\"", true); }), "Invalid " + cls + " value: ");
    // Unquoted text is not JSON. The parser's error is wrapped in a MerivantOVKException headed by
    // the class name, so only the prefix is compared, with rfind at 0. The rest of the message
    // comes from the JSON library.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromJsonString("Other", true); }).rfind("Failed to parse JSON in " + cls + ": ", 0),
              0u);
}

// Names, enumerator and factory of each class; a leaf has no children. An enumerator of 0 is
// not checked.
struct NamesRow {
    // Held as the common base so that getOVKType can feed the factory in OVKUtils.
    std::shared_ptr<OVKBaseClass> object;
    const char* typeName;
    const char* xmlName;
    // Compared only when nonzero. The MultiLaserEngine row passes 0 and still goes through the
    // factory round trip.
    int enumerator;
    // True when the class has no kinds deriving from it, that is, when getChildren is empty.
    bool leaf;
};

// Checks each row's names, its enumerator, and that the factory can rebuild it.
void expectNames(const std::vector<NamesRow>& rows) {
    for (const NamesRow& r : rows) {
        // Names the row in any failure message, since the rows share one loop.
        SCOPED_TRACE(r.typeName);
        EXPECT_EQ(r.object->getTypeName(), r.typeName);
        EXPECT_EQ(r.object->getXMLName(), r.xmlName);
        // Rows with enumerator 0 skip only this comparison.
        if (r.enumerator) EXPECT_EQ(static_cast<int>(r.object->getOVKType()), r.enumerator);
        // Round trip through the factory: the enumerator each object reports must build an object
        // with the same type name.
        EXPECT_EQ(OVKUtils::createElementFromType(r.object->getOVKType())->getTypeName(), r.typeName);
        // Compares emptiness with the flag, so a row marked as a leaf fails if children appear.
        EXPECT_EQ(r.object->getChildren().empty(), r.leaf);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(AcoustoOpticsAndLasers, EnumerationValueSets) {
    // Each call passes the C++ class name, the XML name, the allowed values in byte order and the
    // enumerator. "Other" sits wherever byte order puts it, here first, because 'O' sorts before
    // 'R' and 'T'.
    expectEnumeration<AODDesign_Type>("AODDesign_Type", "AODDesign", {"Other", "Resonant", "TravelingWave"}, 16674479);
    expectEnumeration<AODGeometry_Type>("AODGeometry_Type", "AODGeometry", {"Longitudinal", "Other", "Transverse"}, 12264867);
    // Entries with spaces and parentheses, such as "Tellurium dioxide (TeO2)", are whole values.
    // They are not parsed into parts.
    expectEnumeration<AODMaterial_Type>("AODMaterial_Type", "AODMaterial",
                                        {"Chalcogenide glasses", "Crystalline quartz", "Fused silica", "Gallium phosphide",
                                         "Germanium", "Indium phosphide", "Lithium niobate", "Other", "Tellurium dioxide (TeO2)"},
                                        13237377);
    // "Frequency shifters" sorts before "Intercavity" because 'F' sorts before 'I'. The lowercase
    // words after the first space play no part in this order.
    expectEnumeration<AOMType_Type>("AOMType_Type", "AOMType", {"Frequency shifters", "Intercavity", "Other", "Simple intensity"},
                                    15612657);
    // Two distinct enumerations share one value set. Each keeps its own enumerator and its own
    // class name in messages.
    const Names attenuation = {"Absorption", "Other", "Reflection", "Refraction"};
    expectEnumeration<AttenuationMethodType_Type>("AttenuationMethodType_Type", "AttenuationMethodType", attenuation, 15549695);
    expectEnumeration<AttenuationMethod_Type>("AttenuationMethod_Type", "AttenuationMethod", attenuation, 13393707);
    // Polarization values, in byte order, as accepted by AcoustoOpticalDevice's Polarization
    // attribute.
    expectEnumeration<PolarizationMode_Type>("PolarizationMode_Type", "PolarizationMode",
                                             {"Circular", "Elliptical", "Other", "Planar"}, 9428796);
    // The values include the text inside the parentheses exactly, for example
    // "OpticalParametricOscillator (OPS)". A near miss of it is rejected further down.
    expectEnumeration<LaserType_Type>("LaserType_Type", "LaserType",
                                      {"Chemical", "DiodePumpedSolidState (DPSS)", "Dye", "Gas", "MetalVapor",
                                       "OpticalParametricOscillator (OPS)", "Other", "SemiconductorLaserDiode", "SolidState"},
                                      10695596);
    // A long set in byte order. "Ar", "ArCl", "ArFl", "ArKr" shows a prefix coming first, and
    // "EMinus" before "ErGlass" shows 'M' sorting before 'r'.
    expectEnumeration<LaserMedium_Type>(
        "LaserMedium_Type", "LaserMedium",
        {"Ag", "Alexandrite", "Ar", "ArCl", "ArFl", "ArKr", "CO", "CO2", "CoumarinC30", "Cu", "EMinus", "ErGlass",
         "ErYAG", "GaAlAs", "GaAs", "H2O", "HFl", "HeCd", "HeNe", "HoYAG", "HoYLF", "Kr", "KrCl", "KrFl", "N",
         "NdGlass", "NdYAG", "Other", "Rhodamine6G", "Ruby", "TiSapphire", "Xe", "XeBr", "XeCl", "XeFl"},
        15093610);
    // Digit values sort before "Other", and "1" before "1M" because it is a prefix.
    expectEnumeration<LaserClass_Type>("LaserClass_Type", "LaserClass", {"1", "1M", "2", "2M", "3B", "3R", "4", "Other"}, 11225076);
    // The modulation values spell "Tunable", while the class names in this file spell "Tuneable".
    // The near-miss list below rejects the second spelling here.
    expectEnumeration<LaserModulation_Type>("LaserModulation_Type", "LaserModulation",
                                            {"AcoustoOptical Beam Splitter", "AcoustoOptical Modulator",
                                             "AcoustoOptical Tunable Filter", "Direct", "None", "Other"},
                                            7026545);
    // Pulse kinds in byte order. "CW" comes first because 'C' sorts before 'M', 'O', 'Q', 'R' and
    // 'S'.
    expectEnumeration<LaserPulse_Type>("LaserPulse_Type", "LaserPulse",
                                       {"CW", "ModeLocked", "Other", "QSwitched", "Repetitive", "Single"}, 13701364);
    // "Fiber optics" has a lowercase 'o'. The capitalised form fails the check, both below and
    // when a LightGuide is read.
    expectEnumeration<LightGuideType_Type>("LightGuideType_Type", "LightGuideType", {"Fiber optics", "Liquid", "Other"}, 15868764);
    // This geometry set has no "Fiber optics". A value of another enumeration is rejected like any
    // other text.
    expectEnumeration<LightGuideGeometry_Type>("LightGuideGeometry_Type", "LightGuideGeometry",
                                               {"Backlight", "Diffuse Axial", "Line Light", "Other", "Ring Light", "Spot Light"},
                                               11950849);
    // Material names of a light guide. Further down, "Glass" fails with the check on and is kept
    // as is without it.
    expectEnumeration<LightGuideMaterialName_Type>("LightGuideMaterialName_Type", "LightGuideMaterialName",
                                                   {"Borosilicate", "Other", "Quartz", "Silica"}, 8102592);
    // Mode values with spaces. "Transverse electric" precedes "Transverse electromagnetic" because
    // the shorter text is a prefix.
    expectEnumeration<LightGuideWaveguideMode_Type>(
        "LightGuideWaveguideMode_Type", "LightGuideWaveguideMode",
        {"Hybrid", "Other", "Transverse electric", "Transverse electromagnetic", "Transverse magnetic"}, 439907);

    // Near misses of the values are other texts.
    const std::pair<std::function<void()>, std::string> nearMisses[] = {
        {[] { LaserType_Type().set("OpticalParametricOscillator (OPO)", true); }, "LaserType_Type"},
        {[] { LaserModulation_Type().set("AcoustoOptical Tuneable Filter", true); }, "LaserModulation_Type"},
        {[] { AODDesign_Type().set("Traveling Wave", true); }, "AODDesign_Type"},
        {[] { LightGuideType_Type().set("Fiber Optics", true); }, "LightGuideType_Type"},
        {[] { LightGuideGeometry_Type().set("Fiber optics", true); }, "LightGuideGeometry_Type"},
    };
    // Only the prefix is compared because the message ends with the rejected text. Each lambda
    // uses a fresh temporary, so no earlier value affects the outcome.
    for (const auto& [f, cls] : nearMisses)
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(f).rfind("Invalid " + cls + " value: ", 0), 0u) << cls;
}

// The operations every enumeration shares, on one of them.
TEST(AcoustoOpticsAndLasers, EnumerationOperations) {
    // An enumeration that was never set writes the empty text, even with validation on, rather
    // than throwing.
    AODDesign_Type d;
    EXPECT_EQ(d.toXmlString(true), "");
    // Assigning a string runs the check. A trailing space makes the text differ from "Resonant",
    // and the message quotes it unchanged, space included.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d = "Resonant "; }), "Invalid AODDesign_Type value: Resonant ");
    d = "Resonant";
    // Without the check, the markup becomes the value as text.
    d.fromXmlString("<AODDesign>Other</AODDesign>", false);  // the bare text, never parsed
    // The stored text is written back unchanged. An enumeration's XML output has no declaration,
    // unlike the elements further down.
    EXPECT_EQ(d.toXmlString(true), "<AODDesign>Other</AODDesign>");
    // With the check on, the same markup is not an allowed value and is rejected.
    EXPECT_THROW(d.fromXmlString("<AODDesign>Other</AODDesign>", true), MerivantOVKValidationException);
    // A valid JSON string is stored. The null on the next line leaves it in place, as the
    // following assertion shows.
    d.fromJsonString("\"TravelingWave\"", true);
    d.fromJsonString("null", true);
    EXPECT_EQ(d.get(), "TravelingWave");
    // The flag does not guard type conversion. A number where a string is expected still raises
    // the JSON library's type error.
    EXPECT_EQ(messageOf<TypeError>([&] { d.fromJsonString("3", false); }), typeError("type must be string, but is number"));
    // Without the check a lowercase value is kept, and the string conversion below returns it
    // exactly.
    d.fromJsonString("\"resonant\"", false);
    EXPECT_EQ(std::string(d), "resonant");

    // The directory is created in the constructor and removed with everything in it when `dir`
    // leaves scope.
    ovktest::TempDir dir;
    d = "Other";
    // Writes only the value text.
    d.toXmlFile(dir.file("design"), true);
    // The file holds the bare value, with no declaration and no trailing newline.
    EXPECT_EQ(ovktest::readText(dir.file("design")), "Other");
    // A trailing newline becomes part of the value when the file is read.
    ovktest::writeText(dir.file("newline"), "Resonant\n");
    // "Resonant\n" is not an allowed value, so the checked read fails.
    EXPECT_THROW(d.fromXmlFile(dir.file("newline"), true), MerivantOVKValidationException);
    // The unchecked read keeps the newline, as the next line shows.
    d.fromXmlFile(dir.file("newline"), false);
    EXPECT_EQ(d.get(), "Resonant\n");
    // Opening a missing file fails before any parsing, whatever the flag. The message carries the
    // full path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromJsonFile(dir.file("none"), false); }), "Failed to open " + dir.file("none"));
    // A file that cannot be written is reported, as by every class.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.toXmlFile(dir.file("no/such/dir"), true); }),
              "Failed to open " + dir.file("no/such/dir"));
    // fromBase on an object of a different enumeration returns nullptr and does not throw.
    EXPECT_EQ(AODDesign_Type::fromBase(std::make_shared<AODGeometry_Type>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Acousto-optical devices

TEST(AcoustoOpticalDevices, ExactXmlOfAModulator) {
    // The modulator starts empty, so every required attribute is missing.
    AcoustoOpticalModulator m;
    // Every missing required attribute in writing order, each naming the class that declares it.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut ID in AcoustoOpticalDevice is required",
                                    "Attribut TuningAccuracy in AcoustoOpticalDevice is required",
                                    "Attribut TuningAccuracyUnit in AcoustoOpticalDevice is required",
                                    "Attribut Polarization in AcoustoOpticalDevice is required",
                                    "Attribut Bragg in AcoustoOpticalDevice is required"};
    // Each step sets the attribute the writer asked for in the same step, so the next write
    // reports the next one in order.
    auto fill = [&](int step) {
        switch (step) {
            case 0: setManufacturer(m); break;
            case 1: m.setID(value<AcoustoOpticalDeviceID_Type>("AcoustoOpticalDevice:1"), true); break;
            // Stored as a float and written as 1.25e-05 in the expected text.
            case 2: m.setTuningAccuracy(0.0000125f, true); break;
            case 3: m.setTuningAccuracyUnit(value<UnitsLength_Type>("nm"), true); break;
            case 4: m.setPolarization(value<PolarizationMode_Type>("Planar"), true); break;
            case 5: m.setBragg(false, true); break;
        }
    };
    // Before each step, the validating write must fail on exactly the first missing attribute. The
    // writer checks in writing order and stops at the first one missing. The ManufacturerSpec
    // attribute comes first because the base part is written first.
    for (int step = 0; step < 6; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // OperatingTemperatureUnit was never set, yet it is written as °C when validating. Bragg false
    // is written as the text "false".
    EXPECT_EQ(m.toXmlString(true), kDecl + "<AcoustoOpticalModulator " + kMs +
                                       " ID=\"AcoustoOpticalDevice:1\" TuningAccuracy=\"1.25e-05\" TuningAccuracyUnit=\"nm\" "
                                       "Polarization=\"Planar\" Bragg=\"false\" OperatingTemperatureUnit=\"°C\" />\n");
    // Set out of order: written in member order, the modulator's Type last of all attributes.
    m.setType(value<AOMType_Type>("Intercavity"), true);
    // The annotation reference is a nested element, not an attribute. It appears in the `child`
    // text below.
    m.setAnnotationRef(ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), true);
    m.setGeometry(value<AODGeometry_Type>("Transverse"), true);
    m.setDesign(value<AODDesign_Type>("TravelingWave"), true);
    m.setMaterial(value<AODMaterial_Type>("Tellurium dioxide (TeO2)"), true);
    // A whole float is written without a decimal point, as "25".
    m.setOperatingTemperature(25, true);
    // Written with six significant digits: 1234567 becomes 1.23457e+06 because the seventh digit,
    // 7, rounds the sixth up from 6 to 7.
    m.setTuningRate(1234567, true);
    m.setTuningRateUnit(value<UnitsTime_Type>("µs"), true);
    // AttenuationCoefficient is written after AttenuationMethod in the expected text, matching
    // member order.
    m.setAttenuationCoefficient(0.1f, true);
    m.setAttenuationMethod(value<AttenuationMethodType_Type>("Absorption"), true);
    m.setCoating("anti reflex", true);
    // PercentFraction_Type holds a float. The local value helper passes 0.5f straight to its set.
    m.setContrastRatio(value<PercentFraction_Type>(0.5f), true);
    m.setName(value<Denomination_Type>("AOM"), true);
    // Written in member order whatever the setting order: Name right after ID, then ContrastRatio,
    // Coating, and so on, with the modulator's own Type not in this part.
    const std::string attrs = kMs +
                              " ID=\"AcoustoOpticalDevice:1\" Name=\"AOM\" ContrastRatio=\"0.5\" Coating=\"anti reflex\" "
                              "AttenuationMethod=\"Absorption\" AttenuationCoefficient=\"0.1\" TuningAccuracy=\"1.25e-05\" "
                              "TuningAccuracyUnit=\"nm\" Polarization=\"Planar\" Bragg=\"false\" TuningRate=\"1.23457e+06\" "
                              "TuningRateUnit=\"µs\" Material=\"Tellurium dioxide (TeO2)\" Design=\"TravelingWave\" "
                              "Geometry=\"Transverse\" OperatingTemperature=\"25\"";
    // Nested elements are indented by two spaces on their own lines. The root then closes on a
    // separate line.
    const std::string child = ">\n  <AnnotationRef ID=\"Annotation:1\" />\n";
    // The default unit is written before Type. The modulator's own attribute follows every
    // attribute of the device part.
    const std::string validated =
        kDecl + "<AcoustoOpticalModulator " + attrs + " OperatingTemperatureUnit=\"°C\" Type=\"Intercavity\"" + child + "</AcoustoOpticalModulator>\n";
    EXPECT_EQ(m.toXmlString(true), validated);
    // Without validation, no default unit is written.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<AcoustoOpticalModulator " + attrs + " Type=\"Intercavity\"" + child +
                                        "</AcoustoOpticalModulator>\n");
    // Writing the default did not store it. The member stays unset.
    EXPECT_FALSE(m.hasOperatingTemperatureUnit());
    const AcoustoOpticalDevice_Type& base = m;  // the base part alone, under the base's element
    // The base part writes its own element name and attributes, without the modulator's Type. Not
    // validating, it also writes no default unit.
    EXPECT_EQ(base.toXmlString(false), kDecl + "<AcoustoOpticalDevice " + attrs + child + "</AcoustoOpticalDevice>\n");

    // Read back: the same text; the rate keeps its six written digits.
    AcoustoOpticalModulator back;
    // The validated text is read back with the check on. Every required attribute is present, so
    // it succeeds.
    back.fromXmlString(validated, true);
    // Reading and writing again gives the same text, so nothing is lost or reordered.
    EXPECT_EQ(back.toXmlString(true), validated);
    // The rate keeps the precision lost in writing: 1.23457e+06, not 1234567.
    EXPECT_EQ(back.getTuningRate(), 1.23457e+06f);
    // The unit came from the text, so it is set, unlike the written-only default in the original
    // object.
    EXPECT_EQ(back.getOperatingTemperatureUnit()->get(), "°C");
    // The modulator's own Type is read after the device part.
    EXPECT_EQ(back.getType()->get(), "Intercavity");

    // A new kind is an empty element; the base of a new kind does not write the modulator's Type.
    EXPECT_EQ(AcoustoOpticalModulator().toXmlString(false), kDecl + "<AcoustoOpticalModulator />\n");
    // A new deflector also writes an empty element under its own name.
    EXPECT_EQ(AcoustoOpticalDeflector().toXmlString(false), kDecl + "<AcoustoOpticalDeflector />\n");
    // The device base writes no Type, since Type belongs to the modulator.
    EXPECT_EQ(AcoustoOpticalDevice_Type().toXmlString(false), kDecl + "<AcoustoOpticalDevice />\n");
}

TEST(AcoustoOpticalDevices, ReadingXml) {
    // "2.5nm" has text after the number, and Bragg "1" stands for true. Both are read below.
    const std::string device = kMs +
                               " ID=\"AcoustoOpticalDevice:1\" Name=\"first\" TuningAccuracy=\"2.5nm\" TuningAccuracyUnit=\"nm\" "
                               "Polarization=\"Circular\" Bragg=\"1\" TuningRate=\"3\"";
    // The attribute only the modulator declares.
    const std::string complete = device + " Type=\"Other\"";
    // The base reads the text of any root; the kinds require their own.
    AcoustoOpticalDevice_Type base;
    // The base accepts any root name, even a kind's, and reads the nested annotation reference.
    // The modulator's Type is not its member.
    base.fromXmlString("<AcoustoOpticalModulator " + complete + "><AnnotationRef ID=\"Annotation:1\"/></AcoustoOpticalModulator>", true);
    // Only the leading number of "2.5nm" is used, so the trailing unit text is ignored.
    EXPECT_EQ(base.getTuningAccuracy(), 2.5f);
    // The text "1" reads as true.
    EXPECT_TRUE(base.getBragg());
    // The nested reference was read from the child element.
    EXPECT_EQ(base.getAnnotationRef()->getID()->get(), "Annotation:1");
    // A second text resets the attributes it lacks and keeps the annotation reference.
    base.fromXmlString("<Other " + kMs + " ID=\"AcoustoOpticalDevice:2\" TuningAccuracy=\"1\" TuningAccuracyUnit=\"nm\" "
                                         "Polarization=\"Other\" Bragg=\"false\"/>",
                       true);
    // TuningRate is absent from the second text, so it is reset rather than kept.
    EXPECT_FALSE(base.hasTuningRate());
    EXPECT_FALSE(base.hasName());
    // No AnnotationRef element is present, and the earlier reference stays.
    EXPECT_EQ(base.getAnnotationRef()->getID()->get(), "Annotation:1");

    AcoustoOpticalModulator m;
    m.fromXmlString("<AcoustoOpticalModulator " + complete + "/>", true);
    // The modulator reads its own Type after the base part.
    EXPECT_EQ(m.getType()->get(), "Other");
    // Another kind, the base, and a prefixed name are all rejected. A namespace prefix counts as
    // part of the root name.
    const std::pair<const char*, const char*> wrongRoots[] = {
        {"<AcoustoOpticalDeflector ID=\"AcoustoOpticalDevice:9\"/>", "AcoustoOpticalDeflector"},
        {"<AcoustoOpticalDevice ID=\"AcoustoOpticalDevice:9\"/>", "AcoustoOpticalDevice"},
        {"<x:AcoustoOpticalModulator xmlns:x=\"urn:x\" ID=\"AcoustoOpticalDevice:9\"/>", "x:AcoustoOpticalModulator"},
    };
    // The message quotes the found root name exactly, prefix included.
    for (const auto& [text, found] : wrongRoots)
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in AcoustoOpticalModulator: root element should be AcoustoOpticalModulator but is ") +
                      found);
    // A rejected root leaves every member as it was before the call.
    EXPECT_EQ(m.getID()->get(), "AcoustoOpticalDevice:1");  // nothing read
    // The empty text has no root element. The parser's message is headed with the class name.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { AcoustoOpticalTuneableFilter().fromXmlString("", false); }),
              "Failed to parse XML in AcoustoOpticalTuneableFilter: No document element found");

    // A missing required attribute stops the reading at its place: the attributes before it
    // are read, it and the later ones keep their values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // TuningAccuracy is missing. The attributes written before it are read, and it
                  // and everything after it stay as they were.
                  m.fromXmlString("<AcoustoOpticalModulator " + kMs +
                                      " ID=\"AcoustoOpticalDevice:5\" Name=\"second\" ContrastRatio=\"0.2\" Coating=\"c\" "
                                      "AttenuationMethod=\"Other\" AttenuationCoefficient=\"4\" TuningAccuracyUnit=\"mm\"/>",
                                  true);
              }),
              "Attribut TuningAccuracy in AcoustoOpticalDevice is required");
    // ID comes before the missing attribute, so it was read.
    EXPECT_EQ(m.getID()->get(), "AcoustoOpticalDevice:5");
    // AttenuationCoefficient also precedes TuningAccuracy, so its value 4 is taken.
    EXPECT_EQ(m.getAttenuationCoefficient(), 4.f);
    // Not in the text: the earlier 2.5 stays.
    EXPECT_EQ(m.getTuningAccuracy(), 2.5f);
    // "mm" is in the text but follows the missing attribute, so it was not read and "nm" stays.
    EXPECT_EQ(m.getTuningAccuracyUnit()->get(), "nm");
    // The modulator's own Type is read only after the device part succeeds, so the earlier "Other"
    // stays.
    EXPECT_EQ(m.getType()->get(), "Other");

    // Booleans, numbers and the modulator's Type whatever the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<AcoustoOpticalModulator Bragg=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    // A non-numeric rate throws std::invalid_argument even without validation. The flag does not
    // cover number conversion.
    EXPECT_THROW(m.fromXmlString("<AcoustoOpticalModulator TuningRate=\"fast\"/>", false), std::invalid_argument);
    // Sets Type so that the next read can show it being reset.
    m.fromXmlString("<AcoustoOpticalModulator Type=\"Other\"/>", false);
    m.fromXmlString("<AcoustoOpticalModulator/>", false);
    // Type is absent from the previous text and is reset.
    EXPECT_FALSE(m.hasType());
    m.fromXmlString("<AcoustoOpticalModulator Type=\"intercavity\"/>", false);
    // Without the check, a lowercase value is kept as written.
    EXPECT_EQ(m.getType()->get(), "intercavity");
    // The same lowercase text with the check on fails, and the message names AOMType_Type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<AcoustoOpticalModulator " + device + " Type=\"intercavity\"/>", true); }),
              "Invalid AOMType_Type value: intercavity");
    EXPECT_FALSE(m.hasType());  // reset before the failing read
    // A getter on an unset member throws, naming the member.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getType(); }), "Type has no value");
}

TEST(AcoustoOpticalDevices, Json) {
    // JSON reading of the device base, with every key optional.
    AcoustoOpticalDevice_Type d;
    // Short forms: TuningRate true is read as a number, and "Annotation" is a path whose text up
    // to the first slash is dropped and the rest prefixed with "Annotation:".
    d.fromJsonString(R"({"Manufacturer":"G","MapAnnotation":[{}],"ID":"AcoustoOpticalDevice:1","ContrastRatio":0.25,
                         "Coating":"","Bragg":false,"TuningRate":true,"Design":"Resonant","OperatingTemperatureUnit":"K",
                         "Annotation":"files/x/7"})",
                     true);  // no required attribute is asked for
    // The ManufacturerSpec part is read from the same object.
    EXPECT_EQ(d.getManufacturer(), "G");
    // ContrastRatio 0.25 lies in the percent range, so the check passes.
    EXPECT_EQ(d.getContrastRatio()->get(), 0.25f);
    // Coating "" is stored and counts as set, since the check has no value set to compare against.
    EXPECT_TRUE(d.hasCoating());  // free text: the allowed set is empty
    EXPECT_TRUE(AcoustoOpticalDevice_Type::getCoatingAllowedValues().empty());
    // JSON true converted to the float 1.
    EXPECT_EQ(d.getTuningRate(), 1.f);
    // Worked example: "files/x/7" loses "files/" and becomes "Annotation:x/7".
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:x/7");
    // Null returns before anything is read, so even the inherited list keeps its item.
    d.fromJsonString("null", true);  // nothing, not even the inherited list
    // Confirms null did not empty MapAnnotation.
    EXPECT_EQ(d.getMapAnnotation_List().size(), 1u);
    // "na" leaves the reference as it was. An object without MapAnnotation empties that list, as
    // the next two lines show.
    d.fromJsonString(R"({"Annotation":"na"})", true);
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:x/7");
    // Reading any object resets the list, even when its key is absent.
    EXPECT_TRUE(d.getMapAnnotation_List().empty());
    // Without a slash the whole text follows the prefix, so "7" becomes "Annotation:7".
    d.fromJsonString(R"({"Annotation":"7"})", true);
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:7");
    // The explicit AnnotationRef is read after the short form and replaces it, giving :9 rather
    // than :8.
    d.fromJsonString(R"({"Annotation":"8","AnnotationRef":{"ID":"Annotation:9"}})", true);
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:9");
    // Design was set by the first object only. JSON leaves a member it is not given as it was.
    EXPECT_EQ(d.getDesign()->get(), "Resonant");  // never reset by JSON

    // Each key needs its exact JSON type. A quoted boolean or number does not count.
    const std::pair<const char*, const char*> typeErrors[] = {
        {R"({"Bragg":"true"})", "type must be boolean, but is string"},
        {R"({"Coating":5})", "type must be string, but is number"},
        {R"({"TuningAccuracy":"1"})", "type must be number, but is string"},
        {R"({"Annotation":["a"]})", "type must be string, but is array"},
        {R"({"Design":1})", "type must be string, but is number"},
    };
    // The flag off does not turn type errors into anything else.
    for (const auto& [text, message] : typeErrors)
        EXPECT_EQ(messageOf<TypeError>([&] { d.fromJsonString(text, false); }), typeError(message)) << text;
    // 1.5 lies outside the percent fraction range and fails the check.
    EXPECT_THROW(d.fromJsonString(R"({"ContrastRatio":1.5})", true), MerivantOVKValidationException);
    // The parse error is headed with the XML name, AcoustoOpticalDevice, without "_Type".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromJsonString("{", false); }).rfind("Failed to parse JSON in AcoustoOpticalDevice: ", 0),
              0u);

    // The kinds: null changes nothing; the modulator's Type is read after the base and never reset.
    AcoustoOpticalModulator m;
    // The modulator reads its own Type after the device part.
    m.fromJsonString(R"({"ID":"AcoustoOpticalDevice:2","Type":"Simple intensity"})", true);
    // Type null keeps the earlier value, and Name is read.
    m.fromJsonString(R"({"Type":null,"Name":"n"})", true);
    // An empty object changes neither member.
    m.fromJsonString("{}", true);
    // Null changes nothing, as the next two lines confirm.
    m.fromJsonString("null", true);
    EXPECT_EQ(m.getType()->get(), "Simple intensity");
    EXPECT_EQ(m.getName()->get(), "n");
    // The device part reads Name before Type fails the check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(R"({"Name":"o","Type":"none"})", true); }),
              "Invalid AOMType_Type value: none");
    // Name "o" was stored before the failure.
    EXPECT_EQ(m.getName()->get(), "o");  // the base has read
    // The rejected Type did not replace the old value.
    EXPECT_EQ(m.getType()->get(), "Simple intensity");
    // An unclosed array fails to parse, with the kind's name in the message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonString("[", false); }).rfind("Failed to parse JSON in AcoustoOpticalModulator: ", 0),
              0u);
    AcoustoOpticalBeamSplitter b;
    // A beam splitter reads the device part from the same JSON. The check is off here.
    b.fromJsonString(R"({"Bragg":true,"Type":"Intercavity"})", false);
    EXPECT_TRUE(b.getBragg());
    // "nul" is not a JSON literal and fails to parse.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { b.fromJsonString("nul", false); }).rfind("Failed to parse JSON in AcoustoOpticalBeamSplitter: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------
// Acousto-optical settings

TEST(AcoustoOpticalSettings, ExactXml) {
    // Settings kinds, starting empty.
    AcoustoOpticalModulatorSettings kind;
    // An empty kind writes an empty element without validation.
    EXPECT_EQ(kind.toXmlString(false), kDecl + "<AcoustoOpticalModulatorSettings />\n");
    // ID is the first required attribute of the settings. The message names
    // AcoustoOpticalDeviceSettings, where ID is declared.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { kind.toXmlString(true); }),
              "Attribut ID in AcoustoOpticalDeviceSettings is required");

    // Children in any order, read by the base from any root: written in member order.
    const std::string body =
        " ID=\"AcoustoOpticalDevice:2\" AcousticFrequencyUnit=\"MHz\" AcousticFrequency=\"8e7\" AcousticVelocity=\"4200\" "
        "DiffractionEfficiency=\"0.8\">"
        "<ReflectionWavelengthRangeSettings CutOn=\"500\" CutOff=\"600\" Reflectance=\"0.9\"/>"
        "<TransmittanceProfileFile ID=\"Annotation:2\" Namespace=\"t\"/>"
        "<AdditionalVendorInformation ID=\"V:1\" VendorName=\"Gooch\"/>"
        "<TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"450\"/>"
        "<ReflectanceProfileFile ID=\"Annotation:3\" Namespace=\"r\"/>"
        "<MapAnnotation ID=\"Annotation:4\" Namespace=\"m\"/>";
    // The base reads a deflector-settings root. Its children come in a scrambled order.
    AcoustoOpticalDeviceSettings_Type base;
    // All six nested elements are read, whatever order they appear in.
    base.fromXmlString("<AcoustoOpticalDeflectorSettings" + body + "</AcoustoOpticalDeflectorSettings>", true);
    // No unit is written by default, also for a velocity without its unit.
    const std::string content =
        " ID=\"AcoustoOpticalDevice:2\" DiffractionEfficiency=\"0.8\" AcousticVelocity=\"4200\" AcousticFrequency=\"8e+07\" "
        "AcousticFrequencyUnit=\"MHz\">\n"
        "  <MapAnnotation ID=\"Annotation:4\" Namespace=\"m\" />\n"
        "  <AdditionalVendorInformation ID=\"V:1\" VendorName=\"Gooch\" />\n"
        "  <TransmittanceProfileFile ID=\"Annotation:2\" Namespace=\"t\" />\n"
        "  <ReflectanceProfileFile ID=\"Annotation:3\" Namespace=\"r\" />\n"
        "  <TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"450\" />\n"
        "  <ReflectionWavelengthRangeSettings CutOn=\"500\" CutOff=\"600\" Reflectance=\"0.9\" />\n";
    // Written in member order. Attributes go DiffractionEfficiency, AcousticVelocity,
    // AcousticFrequency, AcousticFrequencyUnit, and 8e7 becomes 8e+07. Children start with
    // MapAnnotation and end with the reflection range settings. The velocity unit is not
    // defaulted.
    EXPECT_EQ(base.toXmlString(false), kDecl + "<AcoustoOpticalDeviceSettings" + content + "</AcoustoOpticalDeviceSettings>\n");

    // A kind writes the same content under its own name and reads it back.
    kind.fromXmlString("<AcoustoOpticalModulatorSettings" + body + "</AcoustoOpticalModulatorSettings>", true);
    const std::string written = kDecl + "<AcoustoOpticalModulatorSettings" + content + "</AcoustoOpticalModulatorSettings>\n";
    // Same content as the base wrote, under the kind's own element name.
    EXPECT_EQ(kind.toXmlString(false), written);
    AcoustoOpticalModulatorSettings back;
    // Reading the written text without the check.
    back.fromXmlString(written, false);
    // Reading and writing again reproduces the text exactly.
    EXPECT_EQ(back.toXmlString(false), written);
    // The frequency survives as the float 8e7.
    EXPECT_EQ(back.getAcousticFrequency(), 8e7f);

    // The kinds take no other root, not even the base's or each other's; nothing is read then.
    const std::pair<const char*, const char*> wrongRoots[] = {
        {"<AcoustoOpticalDeviceSettings ID=\"A:1\"/>", "AcoustoOpticalDeviceSettings"},
        {"<AcoustoOpticalDeflectorSettings ID=\"A:1\"/>", "AcoustoOpticalDeflectorSettings"},
        {"<s:AcoustoOpticalModulatorSettings xmlns:s=\"urn:s\" ID=\"A:1\"/>", "s:AcoustoOpticalModulatorSettings"},
    };
    // Neither the base's root, a sibling kind's, nor a prefixed name is accepted.
    for (const auto& [text, found] : wrongRoots)
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in AcoustoOpticalModulatorSettings: root element should be "
                              "AcoustoOpticalModulatorSettings but is ") + found);
    // A rejected root reads nothing, so the ID from the earlier read stays.
    EXPECT_EQ(kind.getID()->get(), "AcoustoOpticalDevice:2");
    // "<a" is unfinished markup, so only the prefix of the parse error is compared.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { AcoustoOpticalBeamSplitterSettings().fromXmlString("<a", false); })
                  .rfind("Failed to parse XML in AcoustoOpticalBeamSplitterSettings: ", 0),
              0u);
    // Whitespace alone has no root element.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { AcoustoOpticalDeviceSettings_Type().fromXmlString(" ", false); }),
              "Failed to parse XML in AcoustoOpticalDeviceSettings: No document element found");

    // Without ID and validating: the inherited lists are read, the own members keep their values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { kind.fromXmlString("<AcoustoOpticalModulatorSettings AcousticVelocity=\"1\"/>", true); }),
              "Attribut ID in AcoustoOpticalDeviceSettings is required");
    // The inherited MapAnnotation list is emptied before the ID check fails.
    EXPECT_TRUE(kind.getMapAnnotation_List().empty());
    // The settings' own members keep their values. AcousticVelocity stays 4200 though the text
    // says 1.
    EXPECT_EQ(kind.getAcousticVelocity(), 4200.f);
    // The profile file list is also kept from the earlier read.
    EXPECT_EQ(kind.getTransmittanceProfileFile_List().size(), 1u);

    // Numbers and units.
    base.fromXmlString("<S AcousticVelocity=\"12abc\" AcousticVelocityUnit=\"furlong/s\"/>", false);
    EXPECT_EQ(base.getAcousticVelocity(), 12.f);
    EXPECT_EQ(base.getAcousticVelocityUnit()->get(), "furlong/s");
    // Absent attributes are reset.
    EXPECT_FALSE(base.hasDiffractionEfficiency());
    // The list is emptied because the text has no such elements.
    EXPECT_TRUE(base.getReflectionWavelengthRangeSettings_List().empty());
    // The same unit fails with the check on, naming UnitsVelocity_Type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { base.fromXmlString("<S ID=\"A:1\" AcousticVelocityUnit=\"furlong/s\"/>", true); }),
              "Invalid UnitsVelocity_Type value: furlong/s");
    // The text has no leading number, so float conversion throws std::invalid_argument, whose
    // message is "stof".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { base.fromXmlString("<S AcousticVelocity=\"v12\"/>", false); }), "stof");
}

TEST(AcoustoOpticalSettings, Json) {
    // JSON of the settings base.
    AcoustoOpticalDeviceSettings_Type s;
    // AcousticFrequency true becomes 1. Each profile file is a path string. The reflection range
    // settings come as an object, each of whose member values becomes one item.
    s.fromJsonString(R"({"ID":"AcoustoOpticalDevice:1","DiffractionEfficiency":0.5,"AcousticFrequency":true,
                         "AcousticVelocityUnit":"m/s","MapAnnotation":[{}],
                         "TransmittanceProfileFile":"profiles/aotf.csv","ReflectanceProfileFile":"profiles/aotf.csv",
                         "TransmissionWavelengthRangeSettings":[{"CutOn":400},{"CutOn":410}],
                         "ReflectionWavelengthRangeSettings":{"a":{"CutOn":1},"b":{"CutOn":2}}})",
                     true);
    EXPECT_EQ(s.getAcousticFrequency(), 1.f);
    // A profile file is the path of its file: one file annotation referring to it.
    ASSERT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    // The single transmittance profile file built from the path.
    auto transmittance = s.getTransmittanceProfileFile_List()[0];
    // The path sits in an External choice of the file's BinaryFile. asExternal returns nullptr if
    // the choice is something else, hence the ASSERT.
    auto external = transmittance->getBinaryFile()->getbinaryfile_choice()->asExternal();
    ASSERT_NE(external, nullptr);
    // The href is the path as given.
    EXPECT_EQ(external->gethref(), "profiles/aotf.csv");
    EXPECT_EQ(external->getSHA1()->get(), std::string(40, '0'));
    // The size is 0 because no file was read.
    EXPECT_EQ(transmittance->getBinaryFile()->getSize()->get(), 0);
    // The namespace is empty when built from a path.
    EXPECT_EQ(transmittance->getNamespace(), "");
    ASSERT_EQ(s.getReflectanceProfileFile_List().size(), 1u);
    // The reflectance file keeps its own type name.
    EXPECT_EQ(s.getReflectanceProfileFile_List()[0]->getTypeName(), "ReflectanceProfileFile");
    // Both files built from the same path get the same ID.
    EXPECT_EQ(s.getReflectanceProfileFile_List()[0]->getID()->get(), transmittance->getID()->get());
    // Arrays in order; an object's member values, one item each.
    ASSERT_EQ(s.getTransmissionWavelengthRangeSettings_List().size(), 2u);
    // Array items keep their order: the second holds 410.
    EXPECT_EQ(s.getTransmissionWavelengthRangeSettings_List()[1]->getCutOn()->get(), 410.f);
    ASSERT_EQ(s.getReflectionWavelengthRangeSettings_List().size(), 2u);
    // The object's values become items in key order, so "a" with CutOn 1 comes first.
    EXPECT_EQ(s.getReflectionWavelengthRangeSettings_List()[0]->getCutOn()->get(), 1.f);

    // The kinds stop at null; the base still empties its four lists, but not the inherited ones.
    AcoustoOpticalDeflectorSettings kind;
    // The kind reads one profile file without the check.
    kind.fromJsonString(R"({"ID":"AcoustoOpticalDevice:3","TransmittanceProfileFile":"p"})", false);
    kind.fromJsonString("null", false);
    // Null stops the kind before anything happens, so the list keeps its item.
    EXPECT_EQ(kind.getTransmittanceProfileFile_List().size(), 1u);
    // The base empties its four lists on null.
    s.fromJsonString("null", true);
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(s.getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(s.getTransmissionWavelengthRangeSettings_List().empty());
    EXPECT_TRUE(s.getReflectionWavelengthRangeSettings_List().empty());
    // The inherited MapAnnotation list is not emptied by null.
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // Null leaves the ID unchanged.
    EXPECT_EQ(s.getID()->get(), "AcoustoOpticalDevice:1");
    // The "na" that skips annotation references is a plain path for profile files.
    // ReflectanceProfileFile null empties that list.
    s.fromJsonString(R"({"TransmittanceProfileFile":"na","ReflectanceProfileFile":null})", true);  // "na" is a path here
    EXPECT_EQ(s.getTransmittanceProfileFile_List()[0]->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "na");
    EXPECT_TRUE(s.getReflectanceProfileFile_List().empty());
    // Reading an object empties MapAnnotation when its key is absent.
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // DiffractionEfficiency was never given again and keeps 0.5.
    EXPECT_EQ(s.getDiffractionEfficiency()->get(), 0.5f);  // JSON keeps what it is not given

    // A failure part-way: the attributes before it are read, the lists after it keep their items.
    s.fromJsonString(R"({"ReflectionWavelengthRangeSettings":[{}]})", false);
    // The second key fails on an array. AcousticVelocity was read first, and the transmittance
    // list was emptied before the failure.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"AcousticVelocity":7,"TransmittanceProfileFile":["a"]})", false); }),
              typeError("type must be string, but is array"));
    // Read before the failure.
    EXPECT_EQ(s.getAcousticVelocity(), 7.f);
    // Emptied before the bad item was reached.
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    // The reflection list comes after the failure and keeps the item from the previous call.
    EXPECT_EQ(s.getReflectionWavelengthRangeSettings_List().size(), 1u);
    // A number given as text is a type error, not a parsed number.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"AcousticFrequency":"80 MHz"})", false); }),
              typeError("type must be number, but is string"));
    // "kph" is not a frequency unit and fails the check.
    EXPECT_THROW(s.fromJsonString(R"({"AcousticFrequencyUnit":"kph"})", true), MerivantOVKValidationException);
    // "{]" fails to parse. The message names the filter settings kind.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { AcoustoOpticalTuneableFilterSettings().fromJsonString("{]", false); })
                  .rfind("Failed to parse JSON in AcoustoOpticalTuneableFilterSettings: ", 0),
              0u);
    // Empty input fails to parse as JSON.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("", false); }).rfind("Failed to parse JSON in AcoustoOpticalDeviceSettings: ", 0),
              0u);
}

// The queries for kinds, nested elements, factory names and down-casts.
TEST(AcoustoOptics, TypeQueries) {
    // The kinds come in this order, not sorted by name.
    EXPECT_EQ(typeNames(AcoustoOpticalDevice_Type().getChildren()),
              (Names{"AcoustoOpticalBeamSplitter", "AcoustoOpticalTuneableFilter", "AcoustoOpticalModulator", "AcoustoOpticalDeflector"}));
    // The file annotation appears as FileAnnotation_Type, its base type name.
    const Names deviceSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};
    EXPECT_EQ(typeNames(AcoustoOpticalDevice_Type().getSubElements()), deviceSub);
    // The modulator reports the device's nested elements.
    EXPECT_EQ(typeNames(AcoustoOpticalModulator().getSubElements()), deviceSub);
    // The other three device kinds report no nested elements.
    EXPECT_TRUE(AcoustoOpticalBeamSplitter().getSubElements().empty());
    EXPECT_TRUE(AcoustoOpticalDeflector().getSubElements().empty());
    EXPECT_TRUE(AcoustoOpticalTuneableFilter().getSubElements().empty());
    // Settings kinds in their own order.
    EXPECT_EQ(typeNames(AcoustoOpticalDeviceSettings_Type().getChildren()),
              (Names{"AcoustoOpticalDeflectorSettings", "AcoustoOpticalTuneableFilterSettings", "AcoustoOpticalModulatorSettings",
                     "AcoustoOpticalBeamSplitterSettings"}));
    // The settings list names the profile files by kind, not as FileAnnotation_Type.
    EXPECT_EQ(typeNames(AcoustoOpticalDeviceSettings_Type().getSubElements()),
              (Names{"MapAnnotation", "AdditionalVendorInformation", "ReflectionWavelengthRangeSettings", "ReflectanceProfileFile",
                     "TransmittanceProfileFile", "TransmissionWavelengthRangeSettings"}));

    // The bases have kinds, so they are not leaves. Every device and settings kind is a leaf.
    expectNames({
        {std::make_shared<AcoustoOpticalDevice_Type>(), "AcoustoOpticalDevice_Type", "AcoustoOpticalDevice", 14176404, false},
        {std::make_shared<AcoustoOpticalDeviceSettings_Type>(), "AcoustoOpticalDeviceSettings_Type", "AcoustoOpticalDeviceSettings",
         16513264, false},
        {std::make_shared<AcoustoOpticalBeamSplitter>(), "AcoustoOpticalBeamSplitter", "AcoustoOpticalBeamSplitter", 4887169, true},
        {std::make_shared<AcoustoOpticalDeflector>(), "AcoustoOpticalDeflector", "AcoustoOpticalDeflector", 9783928, true},
        {std::make_shared<AcoustoOpticalModulator>(), "AcoustoOpticalModulator", "AcoustoOpticalModulator", 10812772, true},
        {std::make_shared<AcoustoOpticalTuneableFilter>(), "AcoustoOpticalTuneableFilter", "AcoustoOpticalTuneableFilter", 7091177, true},
        {std::make_shared<AcoustoOpticalBeamSplitterSettings>(), "AcoustoOpticalBeamSplitterSettings",
         "AcoustoOpticalBeamSplitterSettings", 10479307, true},
        {std::make_shared<AcoustoOpticalDeflectorSettings>(), "AcoustoOpticalDeflectorSettings", "AcoustoOpticalDeflectorSettings",
         4498278, true},
        {std::make_shared<AcoustoOpticalModulatorSettings>(), "AcoustoOpticalModulatorSettings", "AcoustoOpticalModulatorSettings",
         6573490, true},
        {std::make_shared<AcoustoOpticalTuneableFilterSettings>(), "AcoustoOpticalTuneableFilterSettings",
         "AcoustoOpticalTuneableFilterSettings", 10531439, true},
    });
    // The settings kinds report no nested elements.
    EXPECT_TRUE(AcoustoOpticalBeamSplitterSettings().getSubElements().empty());
    EXPECT_TRUE(AcoustoOpticalDeflectorSettings().getSubElements().empty());
    EXPECT_TRUE(AcoustoOpticalModulatorSettings().getSubElements().empty());
    EXPECT_TRUE(AcoustoOpticalTuneableFilterSettings().getSubElements().empty());

    // Down-casts: a kind is its base, never another kind.
    auto deflector = std::make_shared<AcoustoOpticalDeflector>();
    // fromBase on an object of the same kind returns that same object.
    EXPECT_EQ(AcoustoOpticalDeflector::fromBase(deflector), deflector);
    // A sibling kind gives nullptr.
    EXPECT_EQ(AcoustoOpticalBeamSplitter::fromBase(deflector), nullptr);
    EXPECT_EQ(AcoustoOpticalModulator::fromBase(deflector), nullptr);
    EXPECT_EQ(AcoustoOpticalTuneableFilter::fromBase(deflector), nullptr);
    // Any kind can be seen as the device base.
    EXPECT_NE(AcoustoOpticalDevice_Type::fromBase(std::make_shared<AcoustoOpticalModulator>()), nullptr);
    // ManufacturerSpec_Type is a base of the device, not a kind of it, so nullptr.
    EXPECT_EQ(AcoustoOpticalDevice_Type::fromBase(std::make_shared<ManufacturerSpec_Type>()), nullptr);
    // The base object itself is not a kind.
    EXPECT_EQ(AcoustoOpticalModulatorSettings::fromBase(std::make_shared<AcoustoOpticalDeviceSettings_Type>()), nullptr);
    EXPECT_EQ(AcoustoOpticalModulatorSettings::fromBase(std::make_shared<AcoustoOpticalDeflectorSettings>()), nullptr);
    // The settings base accepts its kind.
    EXPECT_NE(AcoustoOpticalDeviceSettings_Type::fromBase(std::make_shared<AcoustoOpticalModulatorSettings>()), nullptr);

    // The device base is listed among ManufacturerSpec's kinds.
    EXPECT_TRUE(holds(typeNames(ManufacturerSpec_Type().getChildren()), "AcoustoOpticalDevice_Type"));
    // The settings base is listed among Settings_Type's kinds.
    EXPECT_TRUE(holds(typeNames(Settings_Type().getChildren()), "AcoustoOpticalDeviceSettings_Type"));
}

// ---------------------------------------------------------------------------------------
// Lasers

TEST(Lasers, ExactXml) {
    // Laser starts empty.
    Laser l;
    // The manufacturer comes first, so the first missing attribute reported is ID.
    setManufacturer(l);
    // Each message names the class that declares the attribute: ID in LightSource, the rest in
    // Laser.
    const char* const expected[] = {"Attribut ID in LightSource is required", "Attribut Tuneable in Laser is required",
                                    "Attribut ModulationMechanism in Laser is required", "Attribut Pulse in Laser is required",
                                    "Attribut IsPumped in Laser is required", "Attribut IsPump in Laser is required"};
    auto fill = [&](int step) {
        switch (step) {
            case 0: l.setID(value<LightSourceID_Type>("LightSource:1"), true); break;
            case 1: l.setTuneable(true, true); break;
            case 2: l.setModulationMechanism(value<LaserModulation_Type>("Direct"), true); break;
            case 3: l.setPulse(false, true); break;
            case 4: l.setIsPumped(false, true); break;
            case 5: l.setIsPump(true, true); break;
        }
    };
    // Before each step the validating write reports the next missing attribute.
    for (int step = 0; step < 6; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.toXmlString(true); }), expected[step]);
        fill(step);
    }
    const std::string required =
        kMs + " ID=\"LightSource:1\" Tuneable=\"true\" ModulationMechanism=\"Direct\" Pulse=\"false\" IsPumped=\"false\" IsPump=\"true\"";
    // Both units default when validating, without their quantities.
    EXPECT_EQ(l.toXmlString(true), kDecl + "<Laser " + required + " RepetitionRateUnit=\"Hz\" PulseDurationUnit=\"ms\" />\n");
    // Without validation, neither unit is written.
    EXPECT_EQ(l.toXmlString(false), kDecl + "<Laser " + required + " />\n");

    // Set out of order; the pump is written after both lists.
    l.setPump(ref<Pump, LaserID_Type>("Laser:2"), true);
    // The list item's ID is checked by AcoustoOpticalDeviceID_Type.
    l.addToAcoustoOpticalDeviceRef_List(ref<AcoustoOpticalDeviceRef, AcoustoOpticalDeviceID_Type>("AcoustoOpticalDevice:1"), true);
    auto range = std::make_shared<IlluminationWavelengthRange>();
    range->setPeakWavelength(1064, true);
    range->setIlluminationPower(500, true);
    // The range writes default units, nm and mW, when the laser is written validated.
    l.addToIlluminationWavelengthRange_List(range, true);
    l.setUsedAcoustoOpticalDevice(true, true);
    l.setFrequencyMultiplication(2, true);
    l.setPulseDurationUnit(value<UnitsTime_Type>("ns"), true);
    l.setPulseDuration(0.5f, true);
    // 80000000 is written as 8e+07.
    l.setRepetitionRate(80000000, true);
    // Position is an integer and keeps its sign.
    l.setPosition(-5, true);
    l.setLaserMedium(value<LaserMedium_Type>("NdYAG"), true);
    l.setLaserClass(value<LaserClass_Type>("3B"), true);
    l.setType(value<LaserType_Type>("SolidState"), true);
    // Attributes follow member order. Type comes after ID, and the pump after both lists.
    const std::string validated =
        kDecl + "<Laser " + kMs +
        " ID=\"LightSource:1\" Type=\"SolidState\" Tuneable=\"true\" ModulationMechanism=\"Direct\" Pulse=\"false\" "
        "LaserClass=\"3B\" LaserMedium=\"NdYAG\" IsPumped=\"false\" IsPump=\"true\" Position=\"-5\" RepetitionRate=\"8e+07\" "
        "RepetitionRateUnit=\"Hz\" PulseDuration=\"0.5\" PulseDurationUnit=\"ns\" FrequencyMultiplication=\"2\" "
        "UsedAcoustoOpticalDevice=\"true\">\n"
        "  <IlluminationWavelengthRange PeakWavelength=\"1064\" PeakWavelengthUnit=\"nm\" CutOnUnit=\"nm\" CutOffUnit=\"nm\" "
        "IlluminationPower=\"500\" IlluminationPowerUnit=\"mW\" />\n"
        "  <AcoustoOpticalDeviceRef ID=\"AcoustoOpticalDevice:1\" />\n"
        "  <Pump ID=\"Laser:2\" />\n"
        "</Laser>\n";
    // The validated write matches the text built above.
    EXPECT_EQ(l.toXmlString(true), validated);
    Laser back;
    // Reading back with the check on succeeds because every required attribute is present.
    back.fromXmlString(validated, true);
    // Written again, the text is unchanged.
    EXPECT_EQ(back.toXmlString(true), validated);
    // The negative Position survives the round trip.
    EXPECT_EQ(back.getPosition(), -5);
    // The pump reference is read from its element.
    EXPECT_EQ(back.getPump()->getID()->get(), "Laser:2");

    // The members' own required attributes.
    l.setPump(std::make_shared<Pump>(), true);
    // A pump without ID fails, naming LaserRef, the class that declares the pump's ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.toXmlString(true); }), "Attribut ID in LaserRef is required");
    // Removes the pump, so the next failure comes from the list item.
    l.resetPump();
    // A list item without ID.
    l.addToAcoustoOpticalDeviceRef_List(std::make_shared<AcoustoOpticalDeviceRef>(), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.toXmlString(true); }),
              "Attribut ID in AcoustoOpticalDeviceRef is required");
    // After the reset, getPump throws.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { l.getPump(); }), "Pump has no value");
}

TEST(Lasers, ReadingXml) {
    Laser l;
    // The kind rejects the base's root name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { l.fromXmlString("<LightSource ID=\"LightSource:1\"/>", false); }),
              "Failed to parse XML in Laser: root element should be Laser but is LightSource");
    // "1" and "0" are booleans. Position "12abc" becomes 12. RepetitionRate "76 MHz" becomes 76.
    // The Pump element sits between the reference elements.
    l.fromXmlString("<Laser " + kMs +
                        " ID=\"LightSource:1\" Tuneable=\"1\" ModulationMechanism=\"None\" Pulse=\"false\" IsPumped=\"true\" "
                        "IsPump=\"0\" Position=\"12abc\" RepetitionRate=\"76 MHz\">"
                        "<IlluminationWavelengthRange PeakWavelength=\"488\" IlluminationPower=\"1\"/>"
                        "<Pump ID=\"Laser:9\"/><AcoustoOpticalDeviceRef ID=\"AcoustoOpticalDevice:1\"/>"
                        "<AcoustoOpticalDeviceRef ID=\"AcoustoOpticalDevice:2\"/></Laser>",
                    true);
    EXPECT_TRUE(l.getTuneable());
    EXPECT_FALSE(l.getIsPump());
    EXPECT_EQ(l.getPosition(), 12);
    EXPECT_EQ(l.getRepetitionRate(), 76.f);
    // Reading never fills in default units.
    EXPECT_FALSE(l.hasRepetitionRateUnit());  // no default when reading
    EXPECT_FALSE(l.hasPulseDurationUnit());
    // Both references are read in document order. The Pump element between them is not counted.
    ASSERT_EQ(l.getAcoustoOpticalDeviceRef_List().size(), 2u);
    EXPECT_EQ(l.getAcoustoOpticalDeviceRef_List()[1]->getID()->get(), "AcoustoOpticalDevice:2");

    // Validating, IsPump missing: the bases and the attributes before it are read, the lists
    // and the pump keep what they held.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // IsPump is missing. The bases and the attributes before it are read, and
                  // Position, which follows IsPump, is not.
                  l.fromXmlString("<Laser " + kMs +
                                      " ID=\"LightSource:2\" Type=\"Dye\" Tuneable=\"0\" ModulationMechanism=\"Other\" "
                                      "Pulse=\"1\" IsPumped=\"false\" Position=\"3\"/>",
                                  true);
              }),
              "Attribut IsPump in Laser is required");
    // ID from the base part was read.
    EXPECT_EQ(l.getID()->get(), "LightSource:2");
    EXPECT_EQ(l.getType()->get(), "Dye");
    EXPECT_FALSE(l.getIsPumped());
    // Position stays 12 because it follows the missing IsPump.
    EXPECT_EQ(l.getPosition(), 12);
    // The list keeps its item because the failure came before the lists.
    EXPECT_EQ(l.getIlluminationWavelengthRange_List().size(), 1u);
    // The pump is kept.
    EXPECT_EQ(l.getPump()->getID()->get(), "Laser:9");

    // Without a pump element the pump stays; the lists are emptied.
    l.fromXmlString("<Laser/>", false);
    // With no Pump element, the pump stays as it was.
    EXPECT_EQ(l.getPump()->getID()->get(), "Laser:9");
    // The lists are emptied when their elements are absent.
    EXPECT_TRUE(l.getIlluminationWavelengthRange_List().empty());
    EXPECT_TRUE(l.getAcoustoOpticalDeviceRef_List().empty());
    // Attributes missing from the text are reset.
    EXPECT_FALSE(l.hasTuneable());
    // "maybe" is not a boolean, whatever the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { l.fromXmlString("<Laser Pulse=\"maybe\"/>", false); }),
              "maybe is not a correct boolen value");
    // A float attribute that cannot be converted throws "stof".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { l.fromXmlString("<Laser RepetitionRate=\"fast\"/>", false); }), "stof");
    // Position is converted as an integer, and its failure names "stoll".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { l.fromXmlString("<Laser Position=\"x1\"/>", false); }), "stoll");
    // The lowercase "gas" fails the check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.fromXmlString("<Laser " + kMs + " ID=\"LightSource:1\" Type=\"gas\"/>", true); }),
              "Invalid LaserType_Type value: gas");
}

TEST(Lasers, Json) {
    Laser l;
    // Position 7.9 and PulseDuration false are converted, not rejected. The short-form array of
    // device paths becomes references: "na" is skipped, each path loses its text up to the first
    // slash, and the result is prefixed with "AcoustoOpticalDevice:".
    l.fromJsonString(R"({"Manufacturer":"Coherent","ID":"LightSource:4","Type":"Gas","Position":7.9,"PulseDuration":false,
                         "Pump":{"ID":"Laser:1"},"Tuneable":true,"IlluminationWavelengthRange":[{"PeakWavelength":488}],
                         "AcoustoOpticalDevice":["devices/AOTF:1","na","AOM"],
                         "AcoustoOpticalDeviceRef":[{"ID":"AcoustoOpticalDevice:3"}]})",
                     true);  // no required attribute is asked for
    EXPECT_EQ(l.getManufacturer(), "Coherent");
    // 7.9 is truncated to 7.
    EXPECT_EQ(l.getPosition(), 7);
    // false becomes 0.
    EXPECT_EQ(l.getPulseDuration(), 0.f);
    // The pump object is read from the nested object.
    EXPECT_EQ(l.getPump()->getID()->get(), "Laser:1");
    EXPECT_EQ(l.getIlluminationWavelengthRange_List().size(), 1u);
    Names ids;
    for (const auto& r : l.getAcoustoOpticalDeviceRef_List()) ids.push_back(r->getID()->get());
    // The short forms come first, then the explicit reference list.
    EXPECT_EQ(ids, (Names{"AcoustoOpticalDevice:AOTF:1", "AcoustoOpticalDevice:AOM", "AcoustoOpticalDevice:3"}));
    // A single string is one short form. Tuneable null keeps true. The range list is emptied
    // because its key is absent.
    l.fromJsonString(R"({"AcoustoOpticalDevice":"a/b","Tuneable":null})", true);
    ASSERT_EQ(l.getAcoustoOpticalDeviceRef_List().size(), 1u);
    // "a/b" keeps only "b".
    EXPECT_EQ(l.getAcoustoOpticalDeviceRef_List()[0]->getID()->get(), "AcoustoOpticalDevice:b");
    EXPECT_TRUE(l.getTuneable());
    EXPECT_TRUE(l.getIlluminationWavelengthRange_List().empty());

    // null changes no single member and empties both lists.
    l.fromJsonString(R"({"Tuneable":true,"IlluminationWavelengthRange":{"PeakWavelength":1}})", false);
    // An object counts as one item.
    EXPECT_EQ(l.getIlluminationWavelengthRange_List().size(), 1u);
    // Null leaves every single member as it was and empties both lists.
    l.fromJsonString("null", false);
    EXPECT_TRUE(l.getTuneable());
    EXPECT_EQ(l.getType()->get(), "Gas");
    // Emptied by null.
    EXPECT_TRUE(l.getIlluminationWavelengthRange_List().empty());
    EXPECT_TRUE(l.getAcoustoOpticalDeviceRef_List().empty());

    // Each key needs its JSON type. A number in the short-form array fails after "a".
    const std::pair<const char*, const char*> typeErrors[] = {
        {R"({"Tuneable":"true"})", "type must be boolean, but is string"},
        {R"({"Position":"3"})", "type must be number, but is string"},
        {R"({"AcoustoOpticalDevice":["a",3]})", "type must be string, but is number"},
        {R"({"LaserMedium":["Ar"]})", "type must be string, but is array"},
    };
    // Each failing text is expected to give the type error listed with it.
    for (const auto& [text, message] : typeErrors)
        EXPECT_EQ(messageOf<TypeError>([&] { l.fromJsonString(text, false); }), typeError(message)) << text;
    // The items before a bad one stay.
    ASSERT_EQ(l.getAcoustoOpticalDeviceRef_List().size(), 1u);
    // The "a" read before the failing 3 is still there after the last text.
    EXPECT_EQ(l.getAcoustoOpticalDeviceRef_List()[0]->getID()->get(), "AcoustoOpticalDevice:a");
    // "5" is not a laser class.
    EXPECT_THROW(l.fromJsonString(R"({"LaserClass":"5"})", true), MerivantOVKValidationException);
    // "{,}" fails to parse, and the message names Laser.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { l.fromJsonString("{,}", false); }).rfind("Failed to parse JSON in Laser: ", 0), 0u);
}

TEST(Lasers, MultiLaserEngine) {
    // MultiLaserEngine has no own required attribute.
    MultiLaserEngine e;
    setManufacturer(e);
    // ID from LightSource is the only requirement after the manufacturer.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }), "Attribut ID in LightSource is required");
    e.setID(value<LightSourceID_Type>("LightSource:1"), true);
    // The switch-time unit defaults to ms when validating.
    EXPECT_EQ(e.toXmlString(true), kDecl + "<MultiLaserEngine " + kMs + " ID=\"LightSource:1\" MultiportSwitchTimeUnit=\"ms\" />\n");
    // Without validation, no unit is written.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<MultiLaserEngine " + kMs + " ID=\"LightSource:1\" />\n");
    MultiLaserEngine back;
    // The validated text holds the unit, so it is read.
    back.fromXmlString(e.toXmlString(true), true);
    EXPECT_EQ(back.getMultiportSwitchTimeUnit()->get(), "ms");
    back.fromXmlString(e.toXmlString(false), true);
    // Reading the unvalidated text resets the unit.
    EXPECT_FALSE(back.hasMultiportSwitchTimeUnit());

    // A reference with the Laser prefix, checked by LaserID_Type.
    e.addToLaserRef_List(ref<LaserRef, LaserID_Type>("Laser:1"), true);
    e.setMultiportSwitchTime(1234567, true);
    // A negative count is accepted.
    e.setNumberOfLasers(-3, true);
    e.setSingleMode(true, true);
    e.setOutputPortNumber(2, true);
    // The attributes go SingleMode, NumberOfLasers, OutputPortNumber, then the switch time as
    // 1.23457e+06 and its default unit.
    EXPECT_EQ(e.toXmlString(true), kDecl + "<MultiLaserEngine " + kMs +
                                       " ID=\"LightSource:1\" SingleMode=\"true\" NumberOfLasers=\"-3\" OutputPortNumber=\"2\" "
                                       "MultiportSwitchTime=\"1.23457e+06\" MultiportSwitchTimeUnit=\"ms\">\n"
                                       "  <LaserRef ID=\"Laser:1\" />\n</MultiLaserEngine>\n");
    e.setMultiportSwitchTime(0.5f, true);
    // A reference without ID.
    e.addToLaserRef_List(std::make_shared<LaserRef>(), true);
    // The empty reference fails, naming LaserRef.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }), "Attribut ID in LaserRef is required");
    // Without validation it is written as an empty element, and the 0.5 switch time has no unit.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<MultiLaserEngine " + kMs +
                                        " ID=\"LightSource:1\" SingleMode=\"true\" NumberOfLasers=\"-3\" OutputPortNumber=\"2\" "
                                        "MultiportSwitchTime=\"0.5\">\n  <LaserRef ID=\"Laser:1\" />\n  <LaserRef />\n"
                                        "</MultiLaserEngine>\n");

    // A Laser element among the references is not read as one.
    e.fromXmlString("<MultiLaserEngine SingleMode=\"1\"><LaserRef ID=\"Laser:1\"/><Laser/><LaserRef ID=\"Laser:2\"/>"
                    "<LaserRef ID=\"Laser:3\"/></MultiLaserEngine>",
                    false);
    EXPECT_TRUE(e.getSingleMode());
    // Three references, the Laser element skipped.
    ASSERT_EQ(e.getLaserRef_List().size(), 3u);
    // The third reference is the last in the document.
    EXPECT_EQ(e.getLaserRef_List()[2]->getID()->get(), "Laser:3");
    // NumberOfLasers is absent from the text and reset.
    EXPECT_FALSE(e.hasNumberOfLasers());
    // "yes" is rejected.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlString("<MultiLaserEngine SingleMode=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    // The kind rejects the base root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromXmlString("<LightSource/>", false); }),
              "Failed to parse XML in MultiLaserEngine: root element should be MultiLaserEngine but is LightSource");

    // The lasers named alone are light sources.
    auto ids = [&] {
        // The IDs of the reference list, in order.
        Names out;
        for (const auto& r : e.getLaserRef_List()) out.push_back(r->getID()->get());
        return out;
    };
    // "na" is dropped. The paths keep what follows the first slash and are prefixed with
    // "LightSource:", not "Laser:". 4.7 is truncated to 4.
    e.fromJsonString(R"({"NumberOfLasers":4.7,"Laser":["na","Engine/L488","L561"]})", true);
    EXPECT_EQ(ids(), (Names{"LightSource:L488", "LightSource:L561"}));
    EXPECT_EQ(e.getNumberOfLasers(), 4);
    // The single short form comes first, then the explicit LaserRef.
    e.fromJsonString(R"({"Laser":"x/y","LaserRef":[{"ID":"Laser:7"}],"MultiportSwitchTimeUnit":"s"})", true);
    EXPECT_EQ(ids(), (Names{"LightSource:y", "Laser:7"}));
    // Null empties the list but keeps the unit.
    e.fromJsonString("null", true);
    EXPECT_TRUE(e.getLaserRef_List().empty());
    EXPECT_EQ(e.getMultiportSwitchTimeUnit()->get(), "s");
    EXPECT_EQ(messageOf<TypeError>([&] { e.fromJsonString(R"({"SingleMode":"true"})", false); }),
              typeError("type must be boolean, but is string"));
    // "L1" is added before the object fails the string conversion.
    EXPECT_EQ(messageOf<TypeError>([&] { e.fromJsonString(R"({"Laser":["L1",{}]})", false); }),
              typeError("type must be string, but is object"));
    // The item read before the failure stays.
    EXPECT_EQ(ids(), (Names{"LightSource:L1"}));
}

// ---------------------------------------------------------------------------------------
// Light source couplings

TEST(Couplings, ExactXmlOfTheBase) {
    // The coupling base, written empty without validation.
    LightSourceCoupling_Type c;
    EXPECT_EQ(c.toXmlString(false), kDecl + "<LightSourceCoupling />\n");
    // The manufacturer comes first, then ID and Attenuation, which LightSourceCoupling declares.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut ID in LightSourceCoupling is required",
                                    "Attribut Attenuation in LightSourceCoupling is required"};
    auto fill = [&](int step) {
        switch (step) {
            case 0: setManufacturer(c); break;
            case 1: c.setID(value<LightSourceCouplingID_Type>("LightSourceCoupling:1"), true); break;
            case 2: c.setAttenuation(0.5f, true); break;
        }
    };
    // Each step fixes the attribute just reported.
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // The inline annotation reference has no ID, so it is written empty.
    c.setAnnotationRef(std::make_shared<LightSourceCoupling_Type::InlineAnnotationRef>(), true);
    // A LensRef_Type is written under the member's name, CouplingLensRef.
    c.setCouplingLensRef(ref<LensRef_Type, LensID_Type>("Lens:1"), true);
    // 0.1234567 is written with six significant digits as 0.123457.
    c.setTransmittance(0.1234567f, true);
    c.setName(value<Denomination_Type>("fibre port"), true);
    // The lens reference under the member's name, the annotation reference empty after it.
    const std::string written = kDecl + "<LightSourceCoupling " + kMs +
                                " ID=\"LightSourceCoupling:1\" Name=\"fibre port\" Attenuation=\"0.5\" Transmittance=\"0.123457\">\n"
                                "  <CouplingLensRef ID=\"Lens:1\" />\n  <AnnotationRef />\n</LightSourceCoupling>\n";
    // Validation passes with the empty annotation reference.
    EXPECT_EQ(c.toXmlString(true), written);

    LightSourceCoupling_Type back;
    // The written text is read back with the check on.
    back.fromXmlString(written, true);
    EXPECT_EQ(back.getCouplingLensRef()->getID()->get(), "Lens:1");
    // The empty AnnotationRef element is read as present.
    EXPECT_TRUE(back.hasAnnotationRef());
    // Written again, the text is unchanged.
    EXPECT_EQ(back.toXmlString(true), written);
    // Any root; without the flag the attributes it lacks are reset, the references kept.
    back.fromXmlString("<FreeBeam " + kMs + " ID=\"LightSourceCoupling:2\" Attenuation=\"0.25 dB\" DirectMount=\"true\"/>", true);
    EXPECT_EQ(back.getAttenuation(), 0.25f);
    EXPECT_FALSE(back.hasTransmittance());
    // Unchecked and with no attributes, ID and Attenuation are reset. The references are kept.
    back.fromXmlString("<LightGuide/>", false);
    EXPECT_FALSE(back.hasID());
    EXPECT_FALSE(back.hasAttenuation());
    EXPECT_EQ(back.getCouplingLensRef()->getID()->get(), "Lens:1");
    EXPECT_TRUE(back.hasAnnotationRef());
    // Attenuation is missing. The ID before it was read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<X " + kMs + " ID=\"LightSourceCoupling:3\"/>", true); }),
              "Attribut Attenuation in LightSourceCoupling is required");
    // ID came before the failure, so it holds :3.
    EXPECT_EQ(back.getID()->get(), "LightSourceCoupling:3");
    // "abc" cannot be converted to a float.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back.fromXmlString("<X Attenuation=\"abc\"/>", false); }), "stof");
    // 1e60 is beyond float range, so the conversion throws std::out_of_range, again named "stof".
    EXPECT_EQ(messageOf<std::out_of_range>([&] { back.fromXmlString("<X Transmittance=\"1e60\"/>", false); }), "stof");
    // "coupling" fails the ID's pattern. The message names LSID_Type and then the pattern, so only
    // the prefix is compared.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<X " + kMs + " ID=\"coupling\"/>", true); })
                  .rfind("Invalid LSID_Type value coupling with pattern ", 0),
              0u);
    // The failing ID is left unset.
    EXPECT_FALSE(back.hasID());
    // Unfinished markup fails to parse.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<X", false); }).rfind("Failed to parse XML in LightSourceCoupling: ", 0),
              0u);
}

// The coupling's annotation reference has no identifier: present or absent, always empty.
TEST(Couplings, NestedAnnotationReference) {
    // The nested annotation reference ignores its ID.
    LightSourceCoupling_Type c;
    c.fromXmlString("<LightSourceCoupling><AnnotationRef ID=\"Annotation:1\"/></LightSourceCoupling>", false);
    ASSERT_TRUE(c.hasAnnotationRef());
    // Even validating, the reference writes no attribute.
    EXPECT_EQ(c.getAnnotationRef()->toXmlString(true), kDecl + "<AnnotationRef />\n");

    LightSourceCoupling_Type::InlineAnnotationRef r;
    // The type name includes the enclosing class.
    EXPECT_EQ(r.getTypeName(), "LightSourceCoupling_Type::InlineAnnotationRef");
    // The XML name is the plain element name.
    EXPECT_EQ(r.getXMLName(), "AnnotationRef");
    EXPECT_EQ(static_cast<int>(r.getOVKType()), 10314483);
    EXPECT_TRUE(r.getChildren().empty());
    EXPECT_TRUE(r.getSubElements().empty());
    // An ID attribute is read without error when validating.
    r.fromXmlString("<AnnotationRef ID=\"Annotation:1\"/>", true);
    // Messages name it LightSourceCoupling_Type::AnnotationRef, and a LensRef root is rejected.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<LensRef ID=\"Lens:1\"/>", false); }),
              "Failed to parse XML in LightSourceCoupling_Type::AnnotationRef: root element should be AnnotationRef but is LensRef");
    // Empty text gives the no-document message under that name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("", false); }),
              "Failed to parse XML in LightSourceCoupling_Type::AnnotationRef: No document element found");
    // Malformed JSON fails, again under the AnnotationRef name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("{", false); })
                  .rfind("Failed to parse JSON in LightSourceCoupling_Type::AnnotationRef: ", 0),
              0u);
    // Null and an object with an ID are both accepted.
    r.fromJsonString("null", true);
    r.fromJsonString(R"({"ID":"Annotation:2"})", true);
    // fromBase accepts its own type.
    EXPECT_NE(LightSourceCoupling_Type::InlineAnnotationRef::fromBase(std::make_shared<LightSourceCoupling_Type::InlineAnnotationRef>()),
              nullptr);
    // A plain AnnotationRef is not this nested type.
    EXPECT_EQ(LightSourceCoupling_Type::InlineAnnotationRef::fromBase(std::make_shared<AnnotationRef>()), nullptr);
}

TEST(Couplings, JsonOfTheBase) {
    LightSourceCoupling_Type c;
    // Attenuation true becomes 1. "lenses/L1" becomes "Lens:L1". Any Annotation text adds the
    // empty reference.
    c.fromJsonString(R"({"Model":"X","ID":"LightSourceCoupling:1","Attenuation":true,"Transmittance":0.5,
                         "CouplingLens":"lenses/L1","Annotation":"anything"})",
                     true);
    EXPECT_EQ(c.getModel(), "X");
    EXPECT_EQ(c.getAttenuation(), 1.f);
    // The short form keeps only the text after the first slash.
    EXPECT_EQ(c.getCouplingLensRef()->getID()->get(), "Lens:L1");
    EXPECT_TRUE(c.hasAnnotationRef());
    // "na" keeps both references.
    c.fromJsonString(R"({"CouplingLens":"na","Annotation":"na"})", true);
    EXPECT_EQ(c.getCouplingLensRef()->getID()->get(), "Lens:L1");
    // An explicit CouplingLensRef is read after the short form and wins.
    c.fromJsonString(R"({"CouplingLens":"L2","CouplingLensRef":{"ID":"Lens:L3"}})", true);
    EXPECT_EQ(c.getCouplingLensRef()->getID()->get(), "Lens:L3");
    // Null and an empty object leave every member as it was.
    c.fromJsonString("null", true);
    c.fromJsonString("{}", true);
    // Transmittance from the first object is kept.
    EXPECT_EQ(c.getTransmittance(), 0.5f);
    // The ID is kept too.
    EXPECT_EQ(c.getID()->get(), "LightSourceCoupling:1");
    // A quoted number is a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { c.fromJsonString(R"({"Attenuation":"0.5"})", false); }),
              typeError("type must be number, but is string"));
    // A number short form is a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { c.fromJsonString(R"({"CouplingLens":1})", false); }),
              typeError("type must be string, but is number"));
    // "x" is not JSON.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromJsonString("x", false); }).rfind("Failed to parse JSON in LightSourceCoupling: ", 0),
              0u);
}

TEST(Couplings, FreeBeam) {
    // FreeBeam starts empty.
    FreeBeam f;
    // Its manufacturer is reported first, as for the base.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(f);
    f.setID(value<LightSourceCouplingID_Type>("LightSourceCoupling:1"), true);
    f.setAttenuation(0.9f, true);
    // After the base attributes, DirectMount is the first own requirement.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut DirectMount in FreeBeam is required");
    // An empty mount type counts as set, so DirectMount is still the one reported.
    f.setMountType("", true);  // free text, the empty text included
    // With MountType already set, DirectMount is still reported as missing.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut DirectMount in FreeBeam is required");
    // With DirectMount set, the write succeeds.
    f.setDirectMount(false, true);
    const std::string inherited = kMs + " ID=\"LightSourceCoupling:1\" Attenuation=\"0.9\"";
    // The empty MountType is written as an empty attribute.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<FreeBeam " + inherited + " DirectMount=\"false\" MountType=\"\" />\n");
    // Clears MountType so the next write reports it.
    f.resetMountType();
    // Without MountType, the write fails.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut MountType in FreeBeam is required");
    // Clearing DirectMount too; the unvalidated write then leaves both out.
    f.resetDirectMount();
    // Without validation, only the inherited attributes remain.
    EXPECT_EQ(f.toXmlString(false), kDecl + "<FreeBeam " + inherited + " />\n");
    // MountType has no value set, so it is free text.
    EXPECT_TRUE(FreeBeam::getMountTypeAllowedValues().empty());
    f.setMountType("kinematic mount", true);
    // Any text is accepted as a mount type.
    EXPECT_EQ(f.getMountType(), "kinematic mount");

    // The kind rejects the base root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<LightSourceCoupling/>", false); }),
              "Failed to parse XML in FreeBeam: root element should be FreeBeam but is LightSourceCoupling");
    // The attributes are read without the base ones, so ID is reset.
    f.fromXmlString("<FreeBeam DirectMount=\"1\" MountType=\"C-mount\"/>", false);
    EXPECT_TRUE(f.getDirectMount());
    // ID is absent and was reset.
    EXPECT_FALSE(f.hasID());
    // Validating, MountType missing: DirectMount is read, MountType keeps its value.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<FreeBeam " + inherited + " DirectMount=\"0\"/>", true); }),
              "Attribut MountType in FreeBeam is required");
    // DirectMount precedes MountType and was read as "0".
    EXPECT_FALSE(f.getDirectMount());
    // MountType keeps the earlier "C-mount".
    EXPECT_EQ(f.getMountType(), "C-mount");
    // Case matters: "TRUE" is rejected like "yes".
    for (const char* text : {"yes", "TRUE"})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString(std::string("<FreeBeam DirectMount=\"") + text + "\"/>", false); }),
                  std::string(text) + " is not a correct boolen value");
    // An element with no attributes resets both.
    f.fromXmlString("<FreeBeam/>", false);
    EXPECT_FALSE(f.hasDirectMount());
    EXPECT_FALSE(f.hasMountType());
    // Reading an unset MountType throws.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.getMountType(); }), "MountType has no value");

    // The coupling lens short form yields "Lens:L".
    f.fromJsonString(R"({"ID":"LightSourceCoupling:4","DirectMount":true,"MountType":"rail","CouplingLens":"L"})", true);
    EXPECT_EQ(f.getMountType(), "rail");
    EXPECT_EQ(f.getCouplingLensRef()->getID()->get(), "Lens:L");
    // DirectMount null keeps true, and null as a whole changes nothing.
    f.fromJsonString(R"({"DirectMount":null})", true);
    f.fromJsonString("null", true);
    EXPECT_TRUE(f.getDirectMount());
    // ID is kept through both calls.
    EXPECT_EQ(f.getID()->get(), "LightSourceCoupling:4");
    // A quoted boolean is a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"DirectMount":"true"})", false); }),
              typeError("type must be boolean, but is string"));
    // A number where text is expected is a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"MountType":3})", false); }),
              typeError("type must be string, but is number"));
    // Unclosed JSON fails, naming FreeBeam.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromJsonString("{", false); }).rfind("Failed to parse JSON in FreeBeam: ", 0), 0u);
}

TEST(Couplings, LightGuide) {
    // The light guide needs its base attributes plus Type and NumericalAperture.
    LightGuide g;
    setManufacturer(g);
    g.setID(value<LightSourceCouplingID_Type>("LightSourceCoupling:1"), true);
    g.setAttenuation(0.1f, true);
    // Type is reported first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.toXmlString(true); }), "Attribut Type in LightGuide is required");
    g.setType(value<LightGuideType_Type>("Fiber optics"), true);
    // Then NumericalAperture.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.toXmlString(true); }),
              "Attribut NumericalAperture in LightGuide is required");
    // With it set, the validated write succeeds.
    g.setNumericalAperture(0.22f, true);
    const std::string inherited = kMs + " ID=\"LightSourceCoupling:1\" Attenuation=\"0.1\"";
    // Validating writes default units for the acceptance angle and the diameter.
    EXPECT_EQ(g.toXmlString(true), kDecl + "<LightGuide " + inherited +
                                       " Type=\"Fiber optics\" NumericalAperture=\"0.22\" AcceptanceAngleUnit=\"deg\" DiameterUnit=\"mm\" />\n");
    // Not validating, no units are written.
    EXPECT_EQ(g.toXmlString(false), kDecl + "<LightGuide " + inherited + " Type=\"Fiber optics\" NumericalAperture=\"0.22\" />\n");

    // The range writes nm defaults for each of its wavelengths.
    auto range = std::make_shared<WavelengthRange>();
    range->setPeakWavelength(488, true);
    g.addToWavelengthRange_List(range, true);
    g.setCouplingLensRef(ref<LensRef_Type, LensID_Type>("Lens:1"), true);
    // A unit that is set is written instead of the default.
    g.setDiameterUnit(value<UnitsLength_Type>("µm"), true);
    // 1000000 is written as 1e+06.
    g.setDiameter(1000000, true);
    g.setWaveguideMode(value<LightGuideWaveguideMode_Type>("Hybrid"), true);
    g.setSingleMode(true, true);
    g.setMaterialName(value<LightGuideMaterialName_Type>("Silica"), true);
    g.setGeometry(value<LightGuideGeometry_Type>("Other"), true);
    g.setAcceptanceAngle(12.5f, true);
    g.setRefractiveIndex(1.46f, true);
    // Member order: the coupling lens reference comes before the range list.
    const std::string written =
        kDecl + "<LightGuide " + inherited +
        " Type=\"Fiber optics\" RefractiveIndex=\"1.46\" NumericalAperture=\"0.22\" AcceptanceAngle=\"12.5\" "
        "AcceptanceAngleUnit=\"deg\" Geometry=\"Other\" MaterialName=\"Silica\" SingleMode=\"true\" WaveguideMode=\"Hybrid\" "
        "Diameter=\"1e+06\" DiameterUnit=\"µm\">\n"
        "  <CouplingLensRef ID=\"Lens:1\" />\n"
        "  <WavelengthRange PeakWavelength=\"488\" PeakWavelengthUnit=\"nm\" CutOnUnit=\"nm\" CutOffUnit=\"nm\" />\n"
        "</LightGuide>\n";
    // The validated write matches the text built above.
    EXPECT_EQ(g.toXmlString(true), written);
    LightGuide back;
    back.fromXmlString(written, true);
    // Read back with the check on, the text is unchanged.
    EXPECT_EQ(back.toXmlString(true), written);

    // Reading: the enumerations checked only when validating; no defaults; lists in document order.
    const std::string required = "<LightGuide " + inherited + " NumericalAperture=\"0.5\" Type=\"Fiber Optics\"";
    // "Fiber Optics" with a capital O fails the check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(required + "/>", true); }),
              "Invalid LightGuideType_Type value: Fiber Optics");
    // Without the check, the text is kept. RefractiveIndex "1.5abc" becomes 1.5, and both ranges
    // are read in order.
    back.fromXmlString(required + " RefractiveIndex=\"1.5abc\"><WavelengthRange PeakWavelength=\"1\"/>"
                                  "<WavelengthRange PeakWavelength=\"2\"/></LightGuide>",
                       false);
    // The unchecked type text is kept with its capital O.
    EXPECT_EQ(back.getType()->get(), "Fiber Optics");
    EXPECT_EQ(back.getRefractiveIndex(), 1.5f);
    // Reading fills in no default units.
    EXPECT_FALSE(back.hasAcceptanceAngleUnit());
    EXPECT_FALSE(back.hasDiameterUnit());
    ASSERT_EQ(back.getWavelengthRange_List().size(), 2u);
    // The second range holds 2.
    EXPECT_EQ(back.getWavelengthRange_List()[1]->getPeakWavelength(), 2.f);
    // Validating, NumericalAperture missing: Type and RefractiveIndex are read, the rest kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // NumericalAperture is missing. Type and RefractiveIndex precede it and are
                  // read. Diameter is not stored.
                  back.fromXmlString("<LightGuide " + inherited + " Type=\"Liquid\" RefractiveIndex=\"1.3\" Diameter=\"2\"/>", true);
              }),
              "Attribut NumericalAperture in LightGuide is required");
    EXPECT_EQ(back.getType()->get(), "Liquid");
    EXPECT_EQ(back.getRefractiveIndex(), 1.3f);
    // NumericalAperture keeps 0.5.
    EXPECT_EQ(back.getNumericalAperture(), 0.5f);
    // The list keeps two items because the failure came first.
    EXPECT_EQ(back.getWavelengthRange_List().size(), 2u);
    back.fromXmlString("<LightGuide/>", false);
    // Read unchecked, the list is emptied.
    EXPECT_TRUE(back.getWavelengthRange_List().empty());
    // The kind rejects the base root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<LightSourceCoupling/>", false); }),
              "Failed to parse XML in LightGuide: root element should be LightGuide but is LightSourceCoupling");
    // "yes" is rejected.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<LightGuide SingleMode=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    // "wide" cannot be converted to a float.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back.fromXmlString("<LightGuide Diameter=\"wide\"/>", false); }), "stof");

    // JSON: lists emptied also for null; items of an array, of an object's values, a single value.
    g.fromJsonString(R"({"Type":null,"RefractiveIndex":true,"WavelengthRange":[{"PeakWavelength":1},{"PeakWavelength":2}]})", true);
    // Type null keeps the earlier value.
    EXPECT_EQ(g.getType()->get(), "Fiber optics");
    // true becomes 1.
    EXPECT_EQ(g.getRefractiveIndex(), 1.f);
    // Two array items.
    ASSERT_EQ(g.getWavelengthRange_List().size(), 2u);
    EXPECT_EQ(g.getWavelengthRange_List()[0]->getPeakWavelength(), 1.f);
    // An object with two members gives two items, one per member value.
    g.fromJsonString(R"({"WavelengthRange":{"PeakWavelength":1,"CutOn":2}})", false);
    EXPECT_EQ(g.getWavelengthRange_List().size(), 2u);
    // A single non-array, non-object value gives one item.
    g.fromJsonString(R"({"WavelengthRange":5})", false);
    EXPECT_EQ(g.getWavelengthRange_List().size(), 1u);
    // Null empties the list but keeps the lens reference.
    g.fromJsonString("null", true);
    EXPECT_TRUE(g.getWavelengthRange_List().empty());
    EXPECT_EQ(g.getCouplingLensRef()->getID()->get(), "Lens:1");
    // Sets Geometry and one range item.
    g.fromJsonString(R"({"Geometry":"Ring Light","WavelengthRange":[{}]})", true);
    // An empty object empties the list as well.
    g.fromJsonString("{}", true);
    EXPECT_TRUE(g.getWavelengthRange_List().empty());
    // Geometry is kept.
    EXPECT_EQ(g.getGeometry()->get(), "Ring Light");
    // Each key needs its JSON type.
    const std::pair<const char*, const char*> typeErrors[] = {
        {R"({"Type":1})", "type must be string, but is number"},
        {R"({"SingleMode":"true"})", "type must be boolean, but is string"},
        {R"({"NumericalAperture":[0.2]})", "type must be number, but is array"},
    };
    // Each failing text is expected to give the type error listed with it.
    for (const auto& [text, message] : typeErrors)
        EXPECT_EQ(messageOf<TypeError>([&] { g.fromJsonString(text, false); }), typeError(message)) << text;
    // "Glass" fails the check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.fromJsonString(R"({"MaterialName":"Glass"})", true); }),
              "Invalid LightGuideMaterialName_Type value: Glass");
    // Without the check, "Glass" is stored.
    g.fromJsonString(R"({"MaterialName":"Glass"})", false);
    EXPECT_EQ(g.getMaterialName()->get(), "Glass");
    // A truncated array fails to parse, naming LightGuide.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromJsonString("[1,", false); }).rfind("Failed to parse JSON in LightGuide: ", 0), 0u);
}

TEST(LasersAndCouplings, TypeQueries) {
    // The light source's nested elements. The kinds add theirs after these.
    const Names lightSourceSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};
    Names laserSub = lightSourceSub;
    // Laser adds its three after the inherited ones.
    laserSub.insert(laserSub.end(), {"IlluminationWavelengthRange", "Pump", "AcoustoOpticalDeviceRef"});
    EXPECT_EQ(typeNames(Laser().getSubElements()), laserSub);
    Names engineSub = lightSourceSub;
    // The engine adds the laser references.
    engineSub.push_back("LaserRef");
    EXPECT_EQ(typeNames(MultiLaserEngine().getSubElements()), engineSub);
    // The coupling lists its nested annotation reference and the lens reference type instead of
    // AnnotationRef.
    const Names couplingSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type",
                               "LightSourceCoupling_Type::InlineAnnotationRef", "LensRef_Type"};
    EXPECT_EQ(typeNames(LightSourceCoupling_Type().getSubElements()), couplingSub);
    // FreeBeam adds no nested element.
    EXPECT_EQ(typeNames(FreeBeam().getSubElements()), couplingSub);
    Names guideSub = couplingSub;
    // LightGuide adds the range.
    guideSub.push_back("WavelengthRange");
    EXPECT_EQ(typeNames(LightGuide().getSubElements()), guideSub);
    // Only these two kinds, in this order.
    EXPECT_EQ(typeNames(LightSourceCoupling_Type().getChildren()), (Names{"LightGuide", "FreeBeam"}));

    // The MultiLaserEngine row passes 0, so only its factory round trip and leaf flag are checked.
    expectNames({
        {std::make_shared<Laser>(), "Laser", "Laser", 16569651, true},
        {std::make_shared<MultiLaserEngine>(), "MultiLaserEngine", "MultiLaserEngine", 0, true},
        {std::make_shared<FreeBeam>(), "FreeBeam", "FreeBeam", 2740017, true},
        {std::make_shared<LightGuide>(), "LightGuide", "LightGuide", 6053500, true},
        {std::make_shared<LightSourceCoupling_Type>(), "LightSourceCoupling_Type", "LightSourceCoupling", 13712949, false},
        {std::make_shared<LightSourceCoupling_Type::InlineAnnotationRef>(), "LightSourceCoupling_Type::InlineAnnotationRef",
         "AnnotationRef", 10314483, true},
    });
    // The enumerator's text form.
    EXPECT_EQ(OVKUtils::OVKTypeToString(MultiLaserEngine().getOVKType()), "MULTI_LASER_ENGINE");

    // A sibling light source kind gives nullptr.
    EXPECT_EQ(Laser::fromBase(std::make_shared<MultiLaserEngine>()), nullptr);
    // A laser can be seen as the light source base.
    EXPECT_NE(LightSource_Type::fromBase(std::make_shared<Laser>()), nullptr);
    // A sibling coupling kind gives nullptr.
    EXPECT_EQ(FreeBeam::fromBase(std::make_shared<LightGuide>()), nullptr);
    // The coupling base accepts its kind.
    EXPECT_NE(LightSourceCoupling_Type::fromBase(std::make_shared<FreeBeam>()), nullptr);
    // Both laser classes are among the light source's kinds.
    const Names lights = typeNames(LightSource_Type().getChildren());
    EXPECT_TRUE(holds(lights, "Laser"));
    EXPECT_TRUE(holds(lights, "MultiLaserEngine"));
    // The coupling base is among ManufacturerSpec's kinds.
    EXPECT_TRUE(holds(typeNames(ManufacturerSpec_Type().getChildren()), "LightSourceCoupling_Type"));
}

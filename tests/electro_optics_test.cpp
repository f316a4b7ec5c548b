// Electro-optical devices and their settings: exact XML, messages in order, reading through
// the chain of bases, JSON with its short forms, the type queries and the enumerations.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/AttenuationMethodType_Type.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/DeformableMirror.h>
#include <merivant/ovk/DeformableMirrorSettings.h>
#include <merivant/ovk/DeformableMirrorType_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/ElectroOpticalDeviceID_Type.h>
#include <merivant/ovk/ElectroOpticalDeviceSettings_Type.h>
#include <merivant/ovk/ElectroOpticalDevice_Type.h>
#include <merivant/ovk/ElectroOpticalModulator.h>
#include <merivant/ovk/ElectroOpticalModulatorSettings.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LiquidCrystalTuneableFilter.h>
#include <merivant/ovk/LiquidCrystalTuneableFilterSettings.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/ModulationModeList_Type.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PockelCellSettings.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/PockelsCell.h>
#include <merivant/ovk/PockelsCellMaterial_Type.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/ReflectionWavelengthRangeSettings.h>
#include <merivant/ovk/SLMType_Type.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/SpatialLightModulator.h>
#include <merivant/ovk/SpatialLightModulatorSettings.h>
#include <merivant/ovk/TransmissionWavelengthRangeSettings.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/UnitsElectricPotential_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsPower_Type.h>
#include <merivant/ovk/UnitsTemperature_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/UnitsAngle_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::value;
using TypeError = nlohmann::json::type_error;

namespace {

using Names = std::vector<std::string>;

// Copies T's allowed values, in the order getAllowedValues yields them, into a Names vector, so
// EXPECT_EQ can compare them with a literal list and print both sides when they differ.
template <class T>
Names values() {
    return Names(T::getAllowedValues().begin(), T::getAllowedValues().end());
}

// A numeric value object, set with the check.
template <class T, class V>
std::shared_ptr<T> number(V v) {
    auto o = std::make_shared<T>();
    // With true the value is checked as it is stored, so a value outside T's range throws inside
    // this helper, before any device receives the object. The object goes back as a shared pointer
    // because the device setters take shared pointers.
    o->set(v, true);
    return o;
}

// Builds a reference whose ID is set with the check on, so the text must pass AnnotationID_Type's
// check, as "Annotation:1" does. Used wherever a device needs an AnnotationRef child.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->setID(value<AnnotationID_Type>(id), true);
    return r;
}

// A map annotation that a validating writer accepts.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    auto m = std::make_shared<MapAnnotation>();
    // The annotation is parsed with the check on from text that has no space before "/>".
    // kMapAnnotation below holds the writer's own form, with the space, and the tests compare
    // whole strings against it.
    m->fromXmlString("<MapAnnotation ID=\"Annotation:4\" Namespace=\"m\"/>", true);
    return m;
}
const std::string kMapAnnotation = "<MapAnnotation ID=\"Annotation:4\" Namespace=\"m\" />";

// Builds the what() text that nlohmann::json gives for a value of the wrong JSON type (id 302), so
// a test can compare the whole message caught by messageOf<TypeError>.
std::string typeError(const std::string& text) { return "[json.exception.type_error.302] " + text; }

template <class T>
void setRequired(T& o) {
    o.setManufacturer("Meadowlark", true);
    o.setModel("M", true);
    o.setCatalogNumber("7", true);
    o.setID(value<ElectroOpticalDeviceID_Type>("ElectroOpticalDevice:1"), true);
    o.setTuningAccuracy(0.1f, true);
    o.setTuningAccuracyUnit(value<UnitsLength_Type>("nm"), true);
}

// Only the three manufacturer attributes, as written. Tests use it alone when the ID or the tuning
// accuracy must be missing or replaced by other text.
const std::string kMs = "Manufacturer=\"Meadowlark\" Model=\"M\" CatalogNumber=\"7\"";
// The attributes that setRequired gives, as written.
const std::string kRequired = kMs + " ID=\"ElectroOpticalDevice:1\" TuningAccuracy=\"0.1\" TuningAccuracyUnit=\"nm\"";

// Returns the index of name, or names.size() when it is absent. ASSERT_LT(position, size)
// therefore checks presence, and EXPECT_LT between two positions checks their order.
std::size_t position(const Names& names, const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(ElectroOpticalEnumerations, ValueSetsInByteOrder) {
    // Byte order puts every upper-case letter before any lower-case one, so "MEMS" comes before
    // "Magnetic" ('E' before 'a'). The material whose name starts with an escaped byte above ASCII
    // comes last.
    EXPECT_EQ(values<ModulationModeList_Type>(), (Names{"Intensity", "Other", "Phase", "Polarization", "Wavelength"}));
    EXPECT_EQ(values<DeformableMirrorType_Type>(),
              (Names{"Bimorph", "FerrroFluid", "MEMS", "Magnetic", "Membrane", "Other", "Segmented"}));
    EXPECT_EQ(values<PockelsCellMaterial_Type>(),
              (Names{"Ammonium dihydrogen phosphate", "Lithium niobate", "Lithium tantalate", "Other",
                     "Potassium di-deuterium phosphate", "Potassium titanyl phosphate", "\xCE\xB2-barium borate"}));
    EXPECT_EQ(values<SLMType_Type>(), (Names{"Digital Micromirror Device", "Electrically-addressed SLM", "Liquid Crystal Display",
                                             "Liquid Crystal on Silicon", "Optically-addressed SLM", "Other"}));
    // An empty pattern means these enumerations are checked against their value lists alone.
    for (const std::string& p : {ModulationModeList_Type::getPattern(), DeformableMirrorType_Type::getPattern(),
                                 PockelsCellMaterial_Type::getPattern(), SLMType_Type::getPattern()})
        EXPECT_EQ(p, "");

    // Every value passes the check; near misses fail with the class name, "_Type" kept.
    struct Row {
        // Calls set with the check on for one text, on a fresh object each time, so one row cannot
        // leave state behind for the next.
        std::function<void(const std::string&)> set;
        std::string cls;
        Names good;
        Names bad;
    };
    // The bad texts are near misses: a changed case, a leading space, a trailing newline, an
    // abbreviation or a misspelling. Each must be refused, which shows the match is exact.
    const Row rows[] = {
        {[](const std::string& s) { ModulationModeList_Type().set(s, true); }, "ModulationModeList_Type",
         values<ModulationModeList_Type>(), {"phase", " Phase", "Phase\n", ""}},
        {[](const std::string& s) { DeformableMirrorType_Type().set(s, true); }, "DeformableMirrorType_Type",
         values<DeformableMirrorType_Type>(), {"FerroFluid", "Ferrofluid", "mems"}},
        {[](const std::string& s) { PockelsCellMaterial_Type().set(s, true); }, "PockelsCellMaterial_Type",
         values<PockelsCellMaterial_Type>(), {"beta-barium borate", "B-barium borate", "Lithium Niobate"}},
        {[](const std::string& s) { SLMType_Type().set(s, true); }, "SLMType_Type", values<SLMType_Type>(),
         {"DMD", "Liquid crystal on silicon", "Electrically addressed SLM"}},
    };
    for (const Row& r : rows) {
        for (const std::string& s : r.good) EXPECT_NO_THROW(r.set(s)) << s;
        for (const std::string& s : r.bad)
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.set(s); }), "Invalid " + r.cls + " value: " + s);
    }
}

TEST(ElectroOpticalEnumerations, Operations) {
    ModulationModeList_Type m;
    // A new enumeration holds empty text, and both its writer and its stream output give that text
    // with no XML declaration. The writer with the check on does not throw for it.
    EXPECT_EQ(m.get(), "");
    EXPECT_EQ(m.toXmlString(true), "");
    std::ostringstream empty;
    empty << m;
    EXPECT_EQ(empty.str(), "");

    m.set("Phase", true);
    // The check runs before the store, so the refused "phase" leaves "Phase" in place, as the next
    // line confirms.
    EXPECT_THROW(m.set("phase", true), MerivantOVKValidationException);
    EXPECT_EQ(m.get(), "Phase");  // a refused value leaves the previous one
    EXPECT_THROW(m = "Wave", MerivantOVKValidationException);  // assignment always validates
    m = "Other";
    EXPECT_EQ(std::string(m), "Other");
    std::ostringstream out;
    out << m;
    EXPECT_EQ(out.str(), "Other");
    // With the check off, set stores any text, empty text included.
    m.set("", false);
    EXPECT_EQ(m.get(), "");

    // The XML form is the bare text, never parsed.
    m.fromXmlString("<ModulationMode>Phase</ModulationMode>", false);
    // The whole string, tags included, is kept as the value and written back as it is; with the
    // check on that same text is not an allowed value and is refused.
    EXPECT_EQ(m.toXmlString(true), "<ModulationMode>Phase</ModulationMode>");
    EXPECT_THROW(m.fromXmlString("<ModulationMode>Phase</ModulationMode>", true), MerivantOVKValidationException);

    m.fromJsonString("\"Wavelength\"", true);
    // JSON null leaves the value unchanged, so "Wavelength" from the line before is still held.
    m.fromJsonString("null", true);
    EXPECT_EQ(m.get(), "Wavelength");
    // A JSON number raises nlohmann's type error even with the check off; it is not wrapped in the
    // library's exception.
    EXPECT_EQ(messageOf<TypeError>([&] { m.fromJsonString("3", false); }), typeError("type must be string, but is number"));
    // Unquoted text is not valid JSON, so parsing fails and the library wraps the error with a
    // class prefix. rfind(prefix, 0) returns 0 only when the message starts with that prefix,
    // which leaves the parser's own wording free.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonString("Phase", false); }).rfind("Failed to parse JSON in ModulationModeList_Type: ", 0),
              0u);
    EXPECT_EQ(m.get(), "Wavelength");

    ovktest::TempDir dir;
    ovktest::writeText(dir.file("newline"), "Intensity\n");
    // A file is read as its whole content, trailing newline included, so "Intensity\n" is not an
    // allowed value when checked.
    EXPECT_THROW(m.fromXmlFile(dir.file("newline"), true), MerivantOVKValidationException);
    m.set("Intensity", true);
    m.toXmlFile(dir.file("mode"), true);
    // The file holds only the bare text: no declaration and no newline.
    EXPECT_EQ(ovktest::readText(dir.file("mode")), "Intensity");
    ModulationModeList_Type back;
    back.fromXmlFile(dir.file("mode"), true);
    EXPECT_EQ(back.get(), "Intensity");
    // A missing file gives "Failed to open " followed by the exact path that was passed.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));

    // Names, enumerators, factory; an enumeration is none of the others.
    const std::tuple<std::shared_ptr<OVKBaseClass>, const char*, EOVKType> names[] = {
        {std::make_shared<ModulationModeList_Type>(), "ModulationModeList", EOVKType::MODULATION_MODE_LIST_TYPE},
        {std::make_shared<DeformableMirrorType_Type>(), "DeformableMirrorType", EOVKType::DEFORMABLE_MIRROR_TYPE_TYPE},
        {std::make_shared<PockelsCellMaterial_Type>(), "PockelsCellMaterial", EOVKType::POCKELS_CELL_MATERIAL_TYPE},
        {std::make_shared<SLMType_Type>(), "SLMType", EOVKType::SLM_TYPE_TYPE},
    };
    // For enumerations the type name and the XML name are the same and carry no "_Type" suffix,
    // although the validation messages above do carry it. The factory, given the enumerator, must
    // build an object with the same type name.
    for (const auto& [o, name, type] : names) {
        EXPECT_EQ(o->getTypeName(), name);
        EXPECT_EQ(o->getXMLName(), name);
        EXPECT_EQ(o->getOVKType(), type);
        EXPECT_EQ(OVKUtils::createElementFromType(type)->getTypeName(), name);
        EXPECT_TRUE(o->getChildren().empty());
        EXPECT_TRUE(o->getSubElements().empty());
    }
    // fromBase gives nullptr when the object is another enumeration, instead of casting it.
    EXPECT_EQ(ModulationModeList_Type::fromBase(std::make_shared<DeformableMirrorType_Type>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// The device base, through a deformable mirror

TEST(ElectroOpticalDevices, ExactXmlAndRequiredOrder) {
    DeformableMirror d;
    // The order in which a validating writer reports missing attributes: the three manufacturer
    // attributes first, then the device's three, then the mirror's Type.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut Model in ManufacturerSpec is required",
                                    "Attribut CatalogNumber in ManufacturerSpec is required",
                                    "Attribut ID in ElectroOpticalDevice is required",
                                    "Attribut TuningAccuracy in ElectroOpticalDevice is required",
                                    "Attribut TuningAccuracyUnit in ElectroOpticalDevice is required",
                                    "Attribut Type in DeformableMirror is required"};
    auto fill = [&](int step) {
        switch (step) {
            case 0: d.setManufacturer("Meadowlark", true); break;
            case 1: d.setModel("M", true); break;
            case 2: d.setCatalogNumber("7", true); break;
            case 3: d.setID(value<ElectroOpticalDeviceID_Type>("ElectroOpticalDevice:1"), true); break;
            case 4: d.setTuningAccuracy(0.1f, true); break;
            case 5: d.setTuningAccuracyUnit(value<UnitsLength_Type>("nm"), true); break;
            case 6: d.setType(value<DeformableMirrorType_Type>("FerrroFluid"), true); break;
        }
    };
    // At each step the writer must report expected[step], and only then is that attribute filled.
    // Each message can therefore appear only once every earlier attribute is present, which shows
    // the check stops at the first one missing.
    for (int step = 0; step < 7; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // Only the operating temperature's unit is filled in when validating.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<DeformableMirror " + kRequired + " OperatingTemperatureUnit=\"°C\" Type=\"FerrroFluid\" />\n");
    // Without the check no default is written; the °C unit appears only in validated output.
    EXPECT_EQ(d.toXmlString(false), kDecl + "<DeformableMirror " + kRequired + " Type=\"FerrroFluid\" />\n");

    // Every member, set out of order: written in member order, the mirror's own last.
    d.setResponseTimeUnit("ms", true);
    // The setters run roughly in reverse member order; the expected text below shows that the
    // written order does not depend on the order of the calls.
    d.setResponseTime(0.0001f, true);
    d.setActuatorStrokeUnit(value<UnitsLength_Type>("µm"), true);
    d.setActuatorStroke(3.5f, true);
    d.setActuatorPitchUnit(value<UnitsLength_Type>("µm"), true);
    d.setActuatorPitch(300, true);
    // Actuators is a plain integer here: -12 is accepted with the check on and written as it is.
    d.setActuators(-12, true);
    d.setAnnotationRef(annotationRef("Annotation:1"), true);
    d.addToMapAnnotation_List(mapAnnotation(), true);
    d.setWarmUpTimeUnit(value<UnitsTime_Type>("min"), true);
    d.setWarmUpTime(30, true);
    d.setOperatingHumidity(number<PercentFraction_Type>(0.4f), true);
    d.setOperatingTemperature(25, true);
    d.setAngularApertureUnit(value<UnitsAngle_Type>("mrad"), true);
    d.setAngularAperture(2.5f, true);
    d.setAngleOfIncidenceUnit(value<UnitsAngle_Type>("deg"), true);
    d.setAngleOfIncidence(45, true);
    d.setTuningRateUnit(value<UnitsTime_Type>("µs"), true);
    d.setTuningRate(1234567, true);
    d.setTuningResolutionUnit(value<UnitsLength_Type>("pm"), true);
    d.setTuningResolution(0.25f, true);
    // This overwrites the 0.1 set earlier. Floats are written with six significant digits, so
    // 100000000 becomes "1e+08" and the 1234567 above becomes "1.23457e+06".
    d.setTuningAccuracy(100000000, true);
    d.setAttenuationCoefficient(0.1f, true);
    d.setAttenuationMethod(value<AttenuationMethodType_Type>("Absorption"), true);
    d.setCoating("AR 400-700", true);
    d.setContrastRatio(number<PercentFraction_Type>(0.5f), true);
    d.setModulationMode(value<ModulationModeList_Type>("Phase"), true);
    d.setName(value<Denomination_Type>("DM"), true);
    d.setLotNumber("L1", true);
    // The inherited attributes in member order, from the manufacturer's three through
    // OperatingTemperature. OperatingTemperatureUnit sits between head and tail, and only
    // validated output has it.
    const std::string head = kMs +
                             " LotNumber=\"L1\" ID=\"ElectroOpticalDevice:1\" Name=\"DM\" ModulationMode=\"Phase\" ContrastRatio=\"0.5\" "
                             "Coating=\"AR 400-700\" AttenuationMethod=\"Absorption\" AttenuationCoefficient=\"0.1\" "
                             "TuningAccuracy=\"1e+08\" TuningAccuracyUnit=\"nm\" TuningResolution=\"0.25\" TuningResolutionUnit=\"pm\" "
                             "TuningRate=\"1.23457e+06\" TuningRateUnit=\"µs\" AngleOfIncidence=\"45\" AngleOfIncidenceUnit=\"deg\" "
                             "AngularAperture=\"2.5\" AngularApertureUnit=\"mrad\" OperatingTemperature=\"25\"";
    const std::string tail = " OperatingHumidity=\"0.4\" WarmUpTime=\"30\" WarmUpTimeUnit=\"min\"";
    // The mirror's own attributes follow every inherited one, Type first.
    const std::string own =
        " Type=\"FerrroFluid\" Actuators=\"-12\" ActuatorPitch=\"300\" ActuatorPitchUnit=\"µm\" ActuatorStroke=\"3.5\" "
        "ActuatorStrokeUnit=\"µm\" ResponseTime=\"0.0001\" ResponseTimeUnit=\"ms\"";
    // Child elements come after the attributes, each indented two spaces: the map annotation list
    // first, then the annotation reference.
    const std::string children = ">\n  " + kMapAnnotation + "\n  <AnnotationRef ID=\"Annotation:1\" />\n";
    const std::string validated =
        kDecl + "<DeformableMirror " + head + " OperatingTemperatureUnit=\"°C\"" + tail + own + children + "</DeformableMirror>\n";
    EXPECT_EQ(d.toXmlString(true), validated);
    EXPECT_EQ(d.toXmlString(false), kDecl + "<DeformableMirror " + head + tail + own + children + "</DeformableMirror>\n");
    // The validated write above added the °C unit only to its output; the object still has no
    // unit, so writing does not change the object.
    EXPECT_FALSE(d.hasOperatingTemperatureUnit());
    // The base's writer on the same object: its own element, without the mirror's attributes.
    const ElectroOpticalDevice_Type& base = d;
    // Called through a base reference, the writer gives the base's element name and none of the
    // mirror's attributes, so the call resolves to the base's own writer.
    EXPECT_EQ(base.toXmlString(false), kDecl + "<ElectroOpticalDevice " + head + tail + children + "</ElectroOpticalDevice>\n");

    // Read back: the same text; reading adds no default.
    DeformableMirror back;
    back.fromXmlString(validated, true);
    // The validated text carries the °C unit as an explicit attribute, so reading and writing it
    // again gives the same text.
    EXPECT_EQ(back.toXmlString(true), validated);
    EXPECT_EQ(back.getActuators(), -12);
    // The written "1.23457e+06" is what was read back, not the original 1234567; the digits
    // dropped when writing stay lost.
    EXPECT_EQ(back.getTuningRate(), 1.23457e+06f);
    DeformableMirror plain;
    plain.fromXmlString(d.toXmlString(false), true);
    // The text written without the check has no unit, and reading it adds none.
    EXPECT_FALSE(plain.hasOperatingTemperatureUnit());

    // Values are not checked again when written: only presence is.
    auto id = std::make_shared<ElectroOpticalDeviceID_Type>();
    // With the check off the ID object stores text that does not match its pattern.
    id->fromXmlString("no pattern", false);
    // A setter called with true still accepts an object whose value was never checked.
    d.setID(id, true);
    auto mode = std::make_shared<ModulationModeList_Type>();
    mode->set("spin", false);
    d.setModulationMode(mode, true);
    // A validating writer checks only that the required attributes are present, so the unchecked
    // ID and mode are written as stored.
    EXPECT_NE(d.toXmlString(true).find("ID=\"no pattern\" Name=\"DM\" ModulationMode=\"spin\""), std::string::npos);

    // New objects are empty elements.
    EXPECT_EQ(ElectroOpticalDevice_Type().toXmlString(false), kDecl + "<ElectroOpticalDevice />\n");
    // A new object has no members set and writes an empty element.
    EXPECT_EQ(DeformableMirror().toXmlString(false), kDecl + "<DeformableMirror />\n");
    // The first required attribute on the base is the manufacturer's, the same as for the kinds.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { ElectroOpticalDevice_Type().toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
}

TEST(ElectroOpticalDevices, AccessorsOfAbsentMembers) {
    DeformableMirror d;
    // Every getter of an absent member throws "<name> has no value", whether the member is a
    // number, a text, an object or an enumeration.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getTuningAccuracy(); }), "TuningAccuracy has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getCoating(); }), "Coating has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getAnnotationRef(); }), "AnnotationRef has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getType(); }), "Type has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getActuators(); }), "Actuators has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getResponseTimeUnit(); }), "ResponseTimeUnit has no value");
    // Coating and the mirror's response time unit are texts without allowed values.
    EXPECT_TRUE(ElectroOpticalDevice_Type::getCoatingAllowedValues().empty());
    EXPECT_TRUE(DeformableMirror::getResponseTimeUnitAllowedValues().empty());
    // Each of these texts, empty, "ms" or "furlongs", is accepted with the check on, since neither
    // member has allowed values.
    for (const char* text : {"", "ms", "furlongs"}) {
        d.setCoating(text, true);
        d.setResponseTimeUnit(text, true);
        EXPECT_EQ(d.getResponseTimeUnit(), text);
    }
    // Object setters share what they are given.
    auto unit = value<UnitsLength_Type>("nm");
    d.setTuningAccuracyUnit(unit, true);
    // EXPECT_EQ on shared pointers compares addresses: the getter returns the very object given to
    // the setter.
    EXPECT_EQ(d.getTuningAccuracyUnit(), unit);
    d.resetTuningAccuracyUnit();
    EXPECT_FALSE(d.hasTuningAccuracyUnit());
}

TEST(ElectroOpticalDevices, ReadingXml) {
    // The base reads the text of any root.
    ElectroOpticalDevice_Type base;
    // The base takes any root name and ignores attributes it does not know, such as Type. "12.5
    // nm" reads as 12.5 because the conversion stops at the first character that cannot continue
    // the number.
    base.fromXmlString("<DeformableMirror ID=\"ElectroOpticalDevice:1\" Name=\"first\" TuningAccuracy=\"12.5 nm\" "
                       "TuningAccuracyUnit=\"nm\" Type=\"MEMS\"><AnnotationRef ID=\"Annotation:1\"/></DeformableMirror>",
                       false);
    EXPECT_EQ(base.getTuningAccuracy(), 12.5f);
    EXPECT_EQ(base.getAnnotationRef()->getID()->get(), "Annotation:1");
    // A second text resets the attributes it lacks and keeps the annotation reference.
    base.fromXmlString("<X TuningRate=\"3\"/>", false);
    EXPECT_FALSE(base.hasName());
    EXPECT_FALSE(base.hasID());
    EXPECT_EQ(base.getTuningRate(), 3.f);
    EXPECT_EQ(base.getAnnotationRef()->getID()->get(), "Annotation:1");

    // A missing required attribute stops at its place: the members before it are read, it and
    // the later ones keep their values.
    DeformableMirror d;
    d.fromXmlString("<DeformableMirror " + kRequired + " TuningResolution=\"1\" Type=\"Bimorph\"/>", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // Attributes are read in member order. ID, Name, ModulationMode and
                  // AttenuationCoefficient come before TuningAccuracy and take their new values;
                  // TuningAccuracy is missing, so the read stops there, before any reset.
                  d.fromXmlString("<DeformableMirror " + kMs +
                                      " ID=\"ElectroOpticalDevice:5\" Name=\"second\" ModulationMode=\"Phase\" ContrastRatio=\"0.2\" "
                                      "Coating=\"c\" AttenuationMethod=\"Other\" AttenuationCoefficient=\"4\" TuningAccuracyUnit=\"mm\" "
                                      "Type=\"MEMS\"/>",
                                  true);
              }),
              "Attribut TuningAccuracy in ElectroOpticalDevice is required");
    EXPECT_EQ(d.getID()->get(), "ElectroOpticalDevice:5");
    EXPECT_EQ(d.getModulationMode()->get(), "Phase");
    EXPECT_EQ(d.getAttenuationCoefficient(), 4.f);
    // TuningAccuracy keeps 0.1, the later TuningAccuracyUnit keeps "nm" instead of the text's
    // "mm", and TuningResolution keeps 1 although the text has none.
    EXPECT_EQ(d.getTuningAccuracy(), 0.1f);
    EXPECT_EQ(d.getTuningAccuracyUnit()->get(), "nm");
    EXPECT_EQ(d.getTuningResolution(), 1.f);
    EXPECT_EQ(d.getType()->get(), "Bimorph");
    // The mirror's Type is checked after the base has read everything.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d.fromXmlString("<DeformableMirror " + kRequired + " TuningRate=\"9\"/>", true); }),
              "Attribut Type in DeformableMirror is required");
    // TuningRate, an inherited attribute, was read before the mirror's missing Type raised; Type
    // keeps "Bimorph".
    EXPECT_EQ(d.getTuningRate(), 9.f);
    EXPECT_EQ(d.getType()->get(), "Bimorph");
    // All three manufacturer attributes are present here, so the first one missing is the device's
    // ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString("<DeformableMirror " + kMs + " TuningAccuracy=\"1\" TuningAccuracyUnit=\"nm\"/>", true);
              }),
              "Attribut ID in ElectroOpticalDevice is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d.fromXmlString("<DeformableMirror ID=\"E:1\" TuningAccuracy=\"1\" TuningAccuracyUnit=\"nm\"/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // Without the flag nothing is required.
    d.fromXmlString("<DeformableMirror/>", false);
    EXPECT_FALSE(d.hasTuningAccuracy());
    EXPECT_FALSE(d.hasType());

    // Values refused by their types, and numbers that do not convert, whatever the flag.
    const std::pair<std::string, std::string> refused[] = {
        {"ID=\"no-colon\"", "Invalid LSID_Type value no-colon with pattern "},
        {"ModulationMode=\"phase\"", "Invalid ModulationModeList_Type value: phase"},
        {"ContrastRatio=\"1.5\"", "Invalid PercentFraction_Type value "},
        {"AttenuationMethod=\"Scattering\"", "Invalid AttenuationMethodType_Type value: Scattering"},
        {"TuningResolutionUnit=\"parsec\"", "Invalid UnitsLength_Type value: parsec"},
        {"TuningRateUnit=\"sec\"", "Invalid UnitsTime_Type value: sec"},
        {"AngleOfIncidenceUnit=\"degree\"", "Invalid UnitsAngle_Type value: degree"},
        {"OperatingTemperatureUnit=\"C\"", "Invalid UnitsTemperature_Type value: C"},
        {"OperatingHumidity=\"-0.1\"", "Invalid PercentFraction_Type value "},
        {"Type=\"FerroFluid\"", "Invalid DeformableMirrorType_Type value: FerroFluid"},
        {"ActuatorPitchUnit=\"um\"", "Invalid UnitsLength_Type value: um"},
    };
    // The fixture's attributes, the tested one in place of its namesake.
    const std::pair<std::string, std::string> fixture[] = {{"Manufacturer", "m"}, {"Model", "m"}, {"CatalogNumber", "c"},
                                                           {"ID", "E:1"},         {"TuningAccuracy", "1"}, {"TuningAccuracyUnit", "nm"},
                                                           {"Type", "MEMS"}};
    // Each case builds a text with the tested attribute first, followed by the fixture's
    // attributes minus the one with the same name. For Type="FerroFluid" the fixture's Type="MEMS"
    // is left out, so only the tested value is wrong.
    for (const auto& [attr, message] : refused) {
        // The attribute name is the text before '=', for example "ID" from ID="no-colon".
        const std::string name = attr.substr(0, attr.find('='));
        std::string text = "<DeformableMirror " + attr;
        for (const auto& [n, v] : fixture)
            if (n != name) text += " " + n + "=\"" + v + "\"";
        text += "/>";
        const std::string got = messageOf<MerivantOVKValidationException>([&] { DeformableMirror().fromXmlString(text, true); });
        // Messages are compared by prefix, because some end with a pattern or a range. The same
        // text read with the check off must not throw, so these values are refused only when the
        // check is on.
        EXPECT_EQ(got.rfind(message, 0), 0u) << attr << ": " << got;
        EXPECT_NO_THROW(DeformableMirror().fromXmlString(text, false)) << attr;
    }
    // A number that does not convert raises std::stof's own exception, and its what() is just
    // "stof"; the library does not wrap it.
    EXPECT_EQ(messageOf<std::invalid_argument>([] { ElectroOpticalDevice_Type().fromXmlString("<E TuningRate=\"fast\"/>", false); }),
              "stof");
    // 1e40 is beyond the range of float, so stof raises out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([] { ElectroOpticalDevice_Type().fromXmlString("<E WarmUpTime=\"1e40\"/>", false); }),
              "stof");
    // Empty text does not convert either, and the mirror's own float members use stof like the
    // base's.
    EXPECT_EQ(messageOf<std::invalid_argument>([] { DeformableMirror().fromXmlString("<DeformableMirror ActuatorStroke=\"\"/>", false); }),
              "stof");

    // The mirror's numbers.
    d.fromXmlString("<DeformableMirror Actuators=\" 3.7\" ActuatorPitch=\"12abc\" ResponseTimeUnit=\"\"/>", false);
    // stoi skips leading spaces and stops at the '.', so " 3.7" gives 3; stof reads "12abc" as 12.
    EXPECT_EQ(d.getActuators(), 3);
    EXPECT_EQ(d.getActuatorPitch(), 12.f);
    EXPECT_EQ(d.getResponseTimeUnit(), "");
    // 4294967296 does not fit in an int, so stoi raises out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d.fromXmlString("<DeformableMirror Actuators=\"4294967296\"/>", false); }), "stoi");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d.fromXmlString("<DeformableMirror Actuators=\"many\"/>", false); }), "stoi");
    EXPECT_FALSE(d.hasActuators());  // reset before the conversion failed
    EXPECT_EQ(d.getActuatorPitch(), 12.f);  // later members keep their values

    // The kinds take only their own root, and then read nothing.
    d.fromXmlString("<DeformableMirror ResponseTime=\"2\"/>", false);
    // Each kind takes only its own root name: neither the base's name, another kind's nor its
    // settings' are accepted.
    const std::pair<const char*, const char*> wrongRoots[] = {
        {"<ElectroOpticalModulator ResponseTime=\"5\"/>", "ElectroOpticalModulator"},
        {"<ElectroOpticalDevice ResponseTime=\"5\"/>", "ElectroOpticalDevice"},
        {"<DeformableMirrorSettings ResponseTime=\"5\"/>", "DeformableMirrorSettings"},
    };
    for (const auto& [text, found] : wrongRoots)
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString(text, false); }),
                  std::string("Failed to parse XML in DeformableMirror: root element should be DeformableMirror but is ") + found);
    // ResponseTime still holds 2, so the root name is checked before any attribute is read or
    // reset.
    EXPECT_EQ(d.getResponseTime(), 2.f);
    // Malformed XML raises the library's exception with the class prefix; only the prefix is
    // compared, because the parser's wording follows.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { ElectroOpticalDevice_Type().fromXmlString("<a", false); })
                  .rfind("Failed to parse XML in ElectroOpticalDevice: ", 0),
              0u);
    // Empty input gives the fixed text "No document element found" after the prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { DeformableMirror().fromXmlString("", false); }),
              "Failed to parse XML in DeformableMirror: No document element found");
    // Without ResponseTime the mirror's response time is reset.
    d.fromXmlString("<DeformableMirror/>", false);
    EXPECT_FALSE(d.hasResponseTime());
}

TEST(ElectroOpticalDevices, Json) {
    DeformableMirror d;
    // JSON converts as nlohmann does: true becomes 1, 3.7 becomes 3 for an integer member, false
    // becomes 0. The short form "a/b/c" keeps the text after the first slash and prefixes it with
    // "Annotation:", giving "Annotation:b/c".
    d.fromJsonString(R"({"Manufacturer":"Boston","ID":"ElectroOpticalDevice:2","Name":"dm","ModulationMode":"Phase",
                         "ContrastRatio":0.5,"Coating":"gold","AttenuationMethod":"Reflection","AttenuationCoefficient":2,
                         "TuningAccuracy":true,"TuningAccuracyUnit":"nm","TuningResolution":0.5,"TuningResolutionUnit":"pm",
                         "TuningRate":10,"TuningRateUnit":"ms","AngleOfIncidence":45,"AngleOfIncidenceUnit":"deg",
                         "AngularAperture":1,"AngularApertureUnit":"rad","OperatingTemperature":20,
                         "OperatingTemperatureUnit":"K","OperatingHumidity":0.3,"WarmUpTime":5,"WarmUpTimeUnit":"min",
                         "Annotation":"a/b/c","Type":"Segmented","Actuators":3.7,"ActuatorPitch":false,
                         "ActuatorPitchUnit":"mm","ActuatorStroke":4,"ActuatorStrokeUnit":"µm","ResponseTime":0.5,
                         "ResponseTimeUnit":"any text"})",
                     true);
    EXPECT_EQ(d.getManufacturer(), "Boston");
    EXPECT_EQ(d.getTuningAccuracy(), 1.f);  // a boolean is a number
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    EXPECT_EQ(d.getActuators(), 3);
    EXPECT_EQ(d.getActuatorPitch(), 0.f);
    EXPECT_EQ(d.getResponseTimeUnit(), "any text");
    // Nothing required is checked: Model and CatalogNumber are absent from the JSON and simply not
    // written.
    EXPECT_EQ(d.toXmlString(false),
              kDecl +
                  "<DeformableMirror Manufacturer=\"Boston\" ID=\"ElectroOpticalDevice:2\" Name=\"dm\" ModulationMode=\"Phase\" "
                  "ContrastRatio=\"0.5\" Coating=\"gold\" AttenuationMethod=\"Reflection\" AttenuationCoefficient=\"2\" "
                  "TuningAccuracy=\"1\" TuningAccuracyUnit=\"nm\" TuningResolution=\"0.5\" TuningResolutionUnit=\"pm\" "
                  "TuningRate=\"10\" TuningRateUnit=\"ms\" AngleOfIncidence=\"45\" AngleOfIncidenceUnit=\"deg\" "
                  "AngularAperture=\"1\" AngularApertureUnit=\"rad\" OperatingTemperature=\"20\" OperatingTemperatureUnit=\"K\" "
                  "OperatingHumidity=\"0.3\" WarmUpTime=\"5\" WarmUpTimeUnit=\"min\" Type=\"Segmented\" Actuators=\"3\" "
                  "ActuatorPitch=\"0\" ActuatorPitchUnit=\"mm\" ActuatorStroke=\"4\" ActuatorStrokeUnit=\"µm\" "
                  "ResponseTime=\"0.5\" ResponseTimeUnit=\"any text\">\n"
                  "  <AnnotationRef ID=\"Annotation:b/c\" />\n"
                  "</DeformableMirror>\n");

    // The annotation short form: "na" names none, no slash takes the whole text, the
    // ordinary key wins over it.
    d.fromJsonString(R"({"Annotation":"na"})", true);
    // "na" leaves the existing reference as it was.
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    d.fromJsonString(R"({"Annotation":"x7"})", true);
    // With no slash the whole text follows the prefix: "x7" gives "Annotation:x7".
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:x7");
    d.fromJsonString(R"({"Annotation":"x8","AnnotationRef":{"ID":"Annotation:9"}})", true);
    // When both keys are present, the AnnotationRef object decides the reference.
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:9");
    EXPECT_THROW(d.fromJsonString(R"({"Annotation":""})", true), MerivantOVKValidationException);
    // The short form must be a string; an array raises type error 302 even with the check off.
    EXPECT_EQ(messageOf<TypeError>([&] { d.fromJsonString(R"({"Annotation":["x"]})", false); }),
              typeError("type must be string, but is array"));

    // JSON never resets and checks no required attribute; null values keep the members.
    d.fromJsonString(R"({"Coating":null,"ResponseTime":null,"Type":null})", true);
    // A key whose value is null leaves its member untouched, for a text, a float and an
    // enumeration alike.
    EXPECT_EQ(d.getCoating(), "gold");
    EXPECT_EQ(d.getResponseTime(), 0.5f);
    EXPECT_EQ(d.getType()->get(), "Segmented");
    DeformableMirror fresh;
    // A mirror with nothing set reads this JSON with the check on without throwing, because JSON
    // checks no required attribute.
    EXPECT_NO_THROW(fresh.fromJsonString(R"({"Name":"x"})", true));
    // Only base keys: the mirror's own members stay as they were.
    d.fromJsonString(R"({"ID":"ElectroOpticalDevice:3","Annotation":"y"})", false);
    EXPECT_EQ(d.getID()->get(), "ElectroOpticalDevice:3");
    // Only base keys were given, and the mirror's Actuators keeps 3.
    EXPECT_EQ(d.getActuators(), 3);

    // Type errors, whatever the flag; the members before keep their new values.
    const std::pair<const char*, const char*> wrongTypes[] = {
        {R"({"TuningAccuracy":"0.1"})", "type must be number, but is string"},
        {R"({"Coating":5})", "type must be string, but is number"},
        {R"({"ModulationMode":1})", "type must be string, but is number"},
        {R"({"ID":{}})", "type must be string, but is object"},
        {R"({"Actuators":"12"})", "type must be number, but is string"},
        {R"({"ResponseTimeUnit":1})", "type must be string, but is number"},
        {R"({"ActuatorStroke":[1]})", "type must be number, but is array"},
    };
    // A value of the wrong JSON type raises nlohmann's type error whatever the flag; the string
    // "0.1" is not converted to a number.
    for (const auto& [json, message] : wrongTypes)
        EXPECT_EQ(messageOf<TypeError>([&] { d.fromJsonString(json, false); }), typeError(message)) << json;
    // Name, read before the unit, keeps its new "z"; the refused unit keeps "min".
    EXPECT_THROW(d.fromJsonString(R"({"Name":"z","WarmUpTimeUnit":"week"})", true), MerivantOVKValidationException);
    EXPECT_EQ(d.getName()->get(), "z");
    EXPECT_EQ(d.getWarmUpTimeUnit()->get(), "min");
    EXPECT_THROW(d.fromJsonString(R"({"Type":"FerroFluid"})", true), MerivantOVKValidationException);
    // With the check off the same misspelled type is stored.
    d.fromJsonString(R"({"Type":"FerroFluid"})", false);
    EXPECT_EQ(d.getType()->get(), "FerroFluid");

    // null reads nothing, not even the manufacturer's lists; any other value goes to the base.
    d.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // JSON null reads nothing, so the map annotation list added above stays.
    d.fromJsonString("null", true);
    EXPECT_EQ(d.getMapAnnotation_List().size(), 1u);
    // Any value that is not null goes to the base, which empties its lists; an array brings no
    // keys, so the manufacturer is kept.
    d.fromJsonString("[1,2]", true);
    EXPECT_TRUE(d.getMapAnnotation_List().empty());
    EXPECT_EQ(d.getManufacturer(), "Boston");
    // "{" is not complete JSON; the wrapped message starts with the kind's own class name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromJsonString("{", false); }).rfind("Failed to parse JSON in DeformableMirror: ", 0),
              0u);
    EXPECT_EQ(messageOf<MerivantOVKException>([] { ElectroOpticalDevice_Type().fromJsonString("nul", false); })
                  .rfind("Failed to parse JSON in ElectroOpticalDevice: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------
// Modulator and Pockels cell

TEST(ElectroOpticalModulators, ExactXml) {
    ElectroOpticalModulator m;
    // The required base attributes are enough for the modulator itself: the check below fails only
    // inside the cell.
    setRequired(m);
    m.addToMapAnnotation_List(mapAnnotation(), true);
    m.setAnnotationRef(annotationRef("Annotation:1"), true);
    EXPECT_EQ(m.toXmlString(false), kDecl + "<ElectroOpticalModulator " + kRequired + ">\n  " + kMapAnnotation +
                                        "\n  <AnnotationRef ID=\"Annotation:1\" />\n</ElectroOpticalModulator>\n");

    // The Pockels cell is the last child; its attributes in member order.
    auto cell = std::make_shared<PockelsCell>();
    // The escaped material name, checked against the cell's allowed values.
    cell->setMaterial(value<PockelsCellMaterial_Type>("\xCE\xB2-barium borate"), true);
    cell->setHalfWaveVoltage(250, true);
    m.setPockelsCell(cell, true);
    // Validating the modulator validates its cell too, and the cell's missing unit is reported.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut HalfWaveVoltageUnit in PockelsCell is required");
    cell->setHalfWaveVoltageUnit(value<UnitsElectricPotential_Type>("V"), true);
    // The cell is the last child, after both annotations. Its attributes appear in member order,
    // not the order they were set in, and the default unit is added to the modulator only.
    const std::string written = kDecl + "<ElectroOpticalModulator " + kRequired +
                                " OperatingTemperatureUnit=\"°C\">\n"
                                "  " + kMapAnnotation + "\n"
                                "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                "  <PockelsCell HalfWaveVoltage=\"250\" HalfWaveVoltageUnit=\"V\" Material=\"β-barium borate\" />\n"
                                "</ElectroOpticalModulator>\n";
    EXPECT_EQ(m.toXmlString(true), written);
    ElectroOpticalModulator back;
    back.fromXmlString(written, true);
    EXPECT_EQ(back.toXmlString(true), written);
    // The cell read back is a full object with its voltage as a float.
    EXPECT_EQ(back.getPockelsCell()->getHalfWaveVoltage(), 250.f);

    // An inherited required attribute is reported before the cell's.
    cell->resetHalfWaveVoltage();
    m.resetID();
    // The modulator's inherited ID is checked before its cell, so that message wins although the
    // cell also lacks its voltage.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut ID in ElectroOpticalDevice is required");
    m.setID(value<ElectroOpticalDeviceID_Type>("ElectroOpticalDevice:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut HalfWaveVoltage in PockelsCell is required");
    // Without the check the cell is still written, without the missing attribute.
    EXPECT_NE(m.toXmlString(false).find("<PockelsCell HalfWaveVoltageUnit=\"V\" Material=\"β-barium borate\" />"), std::string::npos);

    // The cell alone.
    PockelsCell p;
    EXPECT_EQ(p.toXmlString(false), kDecl + "<PockelsCell />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut HalfWaveVoltage in PockelsCell is required");
    // 0.000015 is written with six significant digits, as "1.5e-05" below.
    p.setHalfWaveVoltage(0.000015f, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut HalfWaveVoltageUnit in PockelsCell is required");
    EXPECT_EQ(p.toXmlString(false), kDecl + "<PockelsCell HalfWaveVoltage=\"1.5e-05\" />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getMaterial(); }), "Material has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getHalfWaveVoltageUnit(); }), "HalfWaveVoltageUnit has no value");
    // An absent cell throws like any other absent member.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { ElectroOpticalModulator().getPockelsCell(); }), "PockelsCell has no value");
    ElectroOpticalModulator none;
    // Setting nullptr leaves the cell absent.
    none.setPockelsCell(nullptr, true);
    EXPECT_FALSE(none.hasPockelsCell());
}

TEST(ElectroOpticalModulators, ReadingXml) {
    ElectroOpticalModulator m;
    m.fromXmlString("<ElectroOpticalModulator><PockelsCell HalfWaveVoltage=\"1\" HalfWaveVoltageUnit=\"V\"/>"
                    "<PockelsCell HalfWaveVoltage=\"2\" HalfWaveVoltageUnit=\"V\"/></ElectroOpticalModulator>",
                    false);
    // When two cells are present, only the first is read.
    EXPECT_EQ(m.getPockelsCell()->getHalfWaveVoltage(), 1.f);  // the first of two
    auto kept = m.getPockelsCell();
    m.fromXmlString("<ElectroOpticalModulator Name=\"n\"/>", false);
    // A text without a cell keeps the stored cell object, unlike the attributes, which are reset.
    EXPECT_EQ(m.getPockelsCell(), kept);  // kept when absent
    EXPECT_EQ(m.getName()->get(), "n");

    // A failure inside the cell: the inherited members are read, the cell stays as it was.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The inherited check fails on the manufacturer before the cell is reached, so
                  // the cell is not replaced.
                  m.fromXmlString("<ElectroOpticalModulator Name=\"other\"><PockelsCell HalfWaveVoltage=\"3\"/></ElectroOpticalModulator>",
                                  true);
              }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    EXPECT_EQ(m.getPockelsCell(), kept);
    // An unchecked read replaces the cell with a new object built from the text, which has no
    // unit.
    m.fromXmlString("<ElectroOpticalModulator " + kRequired +
                        " Name=\"other\"><PockelsCell HalfWaveVoltage=\"3\" Material=\"Other\"/></ElectroOpticalModulator>",
                    false);
    EXPECT_FALSE(m.getPockelsCell()->hasHalfWaveVoltageUnit());
    kept = m.getPockelsCell();
    // With the check on, the inherited attributes are read (Name becomes "third") and the new cell
    // fails on its missing unit; the stored cell stays the previous object with its voltage of 3.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString("<ElectroOpticalModulator " + kRequired +
                                      " Name=\"third\"><PockelsCell HalfWaveVoltage=\"4\"/></ElectroOpticalModulator>",
                                  true);
              }),
              "Attribut HalfWaveVoltageUnit in PockelsCell is required");
    EXPECT_EQ(m.getName()->get(), "third");
    EXPECT_EQ(m.getPockelsCell(), kept);
    EXPECT_EQ(kept->getHalfWaveVoltage(), 3.f);

    // The modulator takes only its own root name, not the cell's.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<PockelsCell/>", false); }),
              "Failed to parse XML in ElectroOpticalModulator: root element should be ElectroOpticalModulator but is PockelsCell");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { ElectroOpticalModulator().fromXmlString("<a><b></a>", false); })
                  .rfind("Failed to parse XML in ElectroOpticalModulator: ", 0),
              0u);

    // The cell: attributes in any order, written in member order.
    PockelsCell p;
    // The attributes may come in any order in the text; the writer below puts them in member
    // order.
    p.fromXmlString("<PockelsCell Material=\"Lithium niobate\" HalfWaveVoltageUnit=\"V\" HalfWaveVoltage=\"250\"/>", true);
    EXPECT_EQ(p.toXmlString(true), kDecl + "<PockelsCell HalfWaveVoltage=\"250\" HalfWaveVoltageUnit=\"V\" Material=\"Lithium niobate\" />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("<ElectroOpticalModulator/>", false); }),
              "Failed to parse XML in PockelsCell: root element should be PockelsCell but is ElectroOpticalModulator");
    // Validating, a missing attribute raises before its reset: it and the later ones stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<PockelsCell/>", true); }),
              "Attribut HalfWaveVoltage in PockelsCell is required");
    EXPECT_EQ(p.getHalfWaveVoltage(), 250.f);
    // "12.5 V" reads as 12.5 and is stored before the missing unit raises; the unit and the
    // material keep "V" and "Lithium niobate".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<PockelsCell HalfWaveVoltage=\"12.5 V\"/>", true); }),
              "Attribut HalfWaveVoltageUnit in PockelsCell is required");
    EXPECT_EQ(p.getHalfWaveVoltage(), 12.5f);
    EXPECT_EQ(p.getHalfWaveVoltageUnit()->get(), "V");
    EXPECT_EQ(p.getMaterial()->get(), "Lithium niobate");
    // Without the flag, every attribute is reset.
    p.fromXmlString("<PockelsCell/>", false);
    EXPECT_FALSE(p.hasHalfWaveVoltage());
    EXPECT_FALSE(p.hasHalfWaveVoltageUnit());
    EXPECT_FALSE(p.hasMaterial());
    // "V" and empty text do not convert, so stof raises invalid_argument.
    for (const char* text : {"V", ""})
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString(std::string("<PockelsCell HalfWaveVoltage=\"") + text + "\"/>", false); }),
                  "stof");
    // The unit is checked against its allowed values, and "volt" is refused.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<PockelsCell HalfWaveVoltage=\"1\" HalfWaveVoltageUnit=\"volt\"/>", true); }),
              "Invalid UnitsElectricPotential_Type value: volt");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<PockelsCell HalfWaveVoltage=\"1\" HalfWaveVoltageUnit=\"kV\" Material=\"KDP\"/>", true); }),
              "Invalid PockelsCellMaterial_Type value: KDP");
    // With the check off both refused texts are stored and written back.
    p.fromXmlString("<PockelsCell HalfWaveVoltageUnit=\"volt\" Material=\"KDP\"/>", false);
    EXPECT_EQ(p.toXmlString(false), kDecl + "<PockelsCell HalfWaveVoltageUnit=\"volt\" Material=\"KDP\" />\n");
}

TEST(ElectroOpticalModulators, Json) {
    ElectroOpticalModulator m;
    // A JSON boolean becomes the number 1; the cell is read with no unit.
    m.fromJsonString(R"({"ID":"ElectroOpticalDevice:4","PockelsCell":{"HalfWaveVoltage":true,"Material":"Lithium tantalate"}})", true);
    EXPECT_EQ(m.getID()->get(), "ElectroOpticalDevice:4");
    EXPECT_EQ(m.getPockelsCell()->getHalfWaveVoltage(), 1.f);
    EXPECT_FALSE(m.getPockelsCell()->hasHalfWaveVoltageUnit());  // nothing is required in JSON
    auto kept = m.getPockelsCell();
    m.fromJsonString("null", true);
    m.fromJsonString(R"({"PockelsCell":null})", true);
    // Both a null document and a null cell key keep the same cell object.
    EXPECT_EQ(m.getPockelsCell(), kept);
    // Any other value makes a new cell, which reads nothing from it.
    m.fromJsonString(R"({"PockelsCell":5})", true);
    // Any other value for the key makes a new cell object, and a number brings no keys into it.
    ASSERT_NE(m.getPockelsCell(), kept);
    EXPECT_FALSE(m.getPockelsCell()->hasHalfWaveVoltage());
    EXPECT_FALSE(m.getPockelsCell()->hasMaterial());

    PockelsCell p;
    p.fromJsonString(R"({"HalfWaveVoltage":250,"HalfWaveVoltageUnit":"V","Material":"Other"})", true);
    p.fromJsonString(R"({"HalfWaveVoltage":null,"Material":null})", true);
    p.fromJsonString(R"([{"HalfWaveVoltage":1}])", true);
    p.fromJsonString("\"x\"", true);
    // A null key, an array and a string each leave the cell's values as they were.
    EXPECT_EQ(p.getHalfWaveVoltage(), 250.f);
    EXPECT_EQ(p.getMaterial()->get(), "Other");
    EXPECT_EQ(messageOf<TypeError>([&] { p.fromJsonString(R"({"HalfWaveVoltage":"250"})", false); }),
              typeError("type must be number, but is string"));
    EXPECT_EQ(messageOf<TypeError>([&] { p.fromJsonString(R"({"HalfWaveVoltage":2,"HalfWaveVoltageUnit":3})", false); }),
              typeError("type must be string, but is number"));
    // HalfWaveVoltage is read before the unit's type error, so it holds 2 while the unit keeps
    // "V".
    EXPECT_EQ(p.getHalfWaveVoltage(), 2.f);
    EXPECT_EQ(p.getHalfWaveVoltageUnit()->get(), "V");
    EXPECT_THROW(p.fromJsonString(R"({"Material":"KDP"})", true), MerivantOVKValidationException);
    // The refused material leaves "Other" in place.
    EXPECT_EQ(p.getMaterial()->get(), "Other");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString("{\"a\":}", false); }).rfind("Failed to parse JSON in PockelsCell: ", 0),
              0u);
    // "1e999" is too large to parse as a number, and the failure is wrapped like any other parse
    // error.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonString("1e999", false); }).rfind("Failed to parse JSON in ElectroOpticalModulator: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------
// Liquid-crystal tuneable filter and its settings

TEST(LiquidCrystalTuneableFilters, XmlBothWays) {
    LiquidCrystalTuneableFilter f;
    setRequired(f);
    // The filter's own required attribute comes after all six attributes set by setRequired.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut SelectableBandwidth in LiquidCrystalTuneableFilter is required");
    EXPECT_EQ(f.toXmlString(false), kDecl + "<LiquidCrystalTuneableFilter " + kRequired + " />\n");
    f.setSelectableBandwidth(false, true);
    // No power unit is filled in.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<LiquidCrystalTuneableFilter " + kRequired +
                                       " OperatingTemperatureUnit=\"°C\" SelectableBandwidth=\"false\" />\n");
    f.setMaximumPowerUnit(std::make_shared<UnitsPower_Type>(), true);  // a unit never set is written empty
    // 1234567 is written as "1.23457e+06", six significant digits.
    f.setMaximumPower(1234567, true);
    EXPECT_EQ(f.toXmlString(false), kDecl + "<LiquidCrystalTuneableFilter " + kRequired +
                                        " SelectableBandwidth=\"false\" MaximumPower=\"1.23457e+06\" MaximumPowerUnit=\"\" />\n");
    // A validating writer does not refuse the empty unit; it checks only the presence of required
    // attributes.
    EXPECT_NE(f.toXmlString(true).find("MaximumPowerUnit=\"\""), std::string::npos);

    LiquidCrystalTuneableFilter r;
    // "1" reads as true, and "2.5e3" is written back as 2500.
    r.fromXmlString("<LiquidCrystalTuneableFilter SelectableBandwidth=\"1\" MaximumPower=\"2.5e3\" MaximumPowerUnit=\"mW\"/>", false);
    EXPECT_TRUE(r.getSelectableBandwidth());
    EXPECT_EQ(r.toXmlString(false),
              kDecl + "<LiquidCrystalTuneableFilter SelectableBandwidth=\"true\" MaximumPower=\"2500\" MaximumPowerUnit=\"mW\" />\n");
    // SelectableBandwidth is absent, so it is reset. "12abc" reads as 12, and the unchecked unit
    // "bogus" is stored.
    r.fromXmlString("<LiquidCrystalTuneableFilter MaximumPower=\"12abc\" MaximumPowerUnit=\"bogus\"/>", false);
    EXPECT_FALSE(r.hasSelectableBandwidth());
    EXPECT_EQ(r.getMaximumPower(), 12.f);
    EXPECT_EQ(r.getMaximumPowerUnit()->get(), "bogus");
    EXPECT_NE(r.toXmlString(false).find("MaximumPowerUnit=\"bogus\""), std::string::npos);

    // Booleans: the four texts only, whatever the flag; the later members keep their values.
    for (const char* text : {"TRUE", " true", "yes", ""})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                      // The failing boolean raises the library's base exception with the raw text
                      // before " is not a correct boolen value"; the attribute has been reset and
                      // MaximumPower is never reached, so it keeps 12.
                      r.fromXmlString(std::string("<LiquidCrystalTuneableFilter SelectableBandwidth=\"") + text + "\" MaximumPower=\"1\"/>",
                                      false);
                  }),
                  std::string(text) + " is not a correct boolen value");
    EXPECT_FALSE(r.hasSelectableBandwidth());
    EXPECT_EQ(r.getMaximumPower(), 12.f);
    r.fromXmlString("<LiquidCrystalTuneableFilter SelectableBandwidth=\"0\"/>", false);
    EXPECT_FALSE(r.getSelectableBandwidth());
    // This read resets every attribute the text lacks, MaximumPower included.
    EXPECT_FALSE(r.hasMaximumPower());

    // Validating: the inherited members are read first, then SelectableBandwidth is required.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The inherited attributes are read first (TuningAccuracy becomes 0.1); then the
                  // missing SelectableBandwidth raises, and it keeps the false read just before.
                  r.fromXmlString("<LiquidCrystalTuneableFilter " + kRequired + " MaximumPower=\"7\"/>", true);
              }),
              "Attribut SelectableBandwidth in LiquidCrystalTuneableFilter is required");
    EXPECT_EQ(r.getTuningAccuracy(), 0.1f);
    EXPECT_FALSE(r.getSelectableBandwidth());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The unit is checked only after SelectableBandwidth has been read; "bogus" is
                  // refused with the check on.
                  r.fromXmlString("<LiquidCrystalTuneableFilter " + kRequired + " SelectableBandwidth=\"true\" MaximumPowerUnit=\"bogus\"/>",
                                  true);
              }),
              "Invalid UnitsPower_Type value: bogus");
    EXPECT_FALSE(r.hasMaximumPowerUnit());
    // "W" does not convert, so stof raises and MaximumPower stays absent.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { r.fromXmlString("<LiquidCrystalTuneableFilter MaximumPower=\"W\"/>", false); }),
              "stof");
    EXPECT_FALSE(r.hasMaximumPower());

    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<LiquidCrystalTuneableFilterSettings/>", false); }),
              "Failed to parse XML in LiquidCrystalTuneableFilter: root element should be LiquidCrystalTuneableFilter but is "
              "LiquidCrystalTuneableFilterSettings");
    // The settings reject the device's root name just as the device rejects theirs.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { LiquidCrystalTuneableFilterSettings().fromXmlString("<LiquidCrystalTuneableFilter/>", false); }),
              "Failed to parse XML in LiquidCrystalTuneableFilterSettings: root element should be LiquidCrystalTuneableFilterSettings but "
              "is LiquidCrystalTuneableFilter");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { LiquidCrystalTuneableFilter().getMaximumPowerUnit(); }),
              "MaximumPowerUnit has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { LiquidCrystalTuneableFilter().getSelectableBandwidth(); }),
              "SelectableBandwidth has no value");

    // The settings: the polarization rotation after everything inherited.
    LiquidCrystalTuneableFilterSettings s;
    // Settings require nothing, so the validated writer gives an empty element.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<LiquidCrystalTuneableFilterSettings />\n");
    // Rotation before ID in the text; the writer puts the inherited ID first, the rotation after
    // it, and the profile file as a child.
    s.fromXmlString("<LiquidCrystalTuneableFilterSettings PolarizationRotation=\"45\" ID=\"ElectroOpticalDevice:1\">"
                    "<TransmittanceProfileFile ID=\"Annotation:7\" Namespace=\"t\"/></LiquidCrystalTuneableFilterSettings>",
                    true);
    EXPECT_EQ(s.getPolarizationRotation(), 45.f);
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       "<LiquidCrystalTuneableFilterSettings ID=\"ElectroOpticalDevice:1\" PolarizationRotation=\"45\">\n"
                                       "  <TransmittanceProfileFile ID=\"Annotation:7\" Namespace=\"t\" />\n"
                                       "</LiquidCrystalTuneableFilterSettings>\n");
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { s.fromXmlString("<LiquidCrystalTuneableFilterSettings PolarizationRotation=\"left\"/>", false); }),
              "stof");
    // The rotation is reset before its conversion fails.
    EXPECT_FALSE(s.hasPolarizationRotation());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getPolarizationRotation(); }), "PolarizationRotation has no value");
}

TEST(LiquidCrystalTuneableFilters, Json) {
    LiquidCrystalTuneableFilter f;
    // Nothing is required in JSON.
    f.fromJsonString(R"({"ID":"ElectroOpticalDevice:1","MaximumPower":true,"MaximumPowerUnit":"W"})", true);
    EXPECT_FALSE(f.hasSelectableBandwidth());
    EXPECT_EQ(f.getMaximumPower(), 1.f);
    // A null key keeps the earlier power of 1.
    f.fromJsonString(R"({"SelectableBandwidth":true,"MaximumPower":null})", true);
    EXPECT_TRUE(f.getSelectableBandwidth());
    EXPECT_EQ(f.getMaximumPower(), 1.f);
    f.fromJsonString("null", true);
    EXPECT_EQ(f.getID()->get(), "ElectroOpticalDevice:1");

    // A boolean member takes only a JSON boolean: the string "true" and the number 1 are both type
    // errors, while number members do accept booleans.
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"SelectableBandwidth":"true"})", false); }),
              typeError("type must be boolean, but is string"));
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"SelectableBandwidth":1})", false); }),
              typeError("type must be boolean, but is number"));
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"MaximumPower":5,"MaximumPowerUnit":5})", false); }),
              typeError("type must be string, but is number"));
    // MaximumPower takes 5 before the unit's type error; the unit keeps "W".
    EXPECT_EQ(f.getMaximumPower(), 5.f);
    EXPECT_EQ(f.getMaximumPowerUnit()->get(), "W");
    EXPECT_THROW(f.fromJsonString(R"({"MaximumPowerUnit":"bogus"})", true), MerivantOVKValidationException);
    EXPECT_EQ(f.getMaximumPowerUnit()->get(), "W");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromJsonString("{}}", false); }).rfind("Failed to parse JSON in LiquidCrystalTuneableFilter: ", 0),
              0u);

    // The settings: null changes nothing, the inherited lists included.
    LiquidCrystalTuneableFilterSettings s;
    // The profile file is given as one path string, and the map annotation as an array of one
    // empty object.
    s.fromJsonString(R"({"ID":"ElectroOpticalDevice:2","PolarizationRotation":90,"MapAnnotation":[{}],
                         "TransmittanceProfileFile":"lctf.csv"})",
                     true);
    EXPECT_EQ(s.getPolarizationRotation(), 90.f);
    s.fromJsonString("null", true);
    // A null document changes no list, the inherited ones included.
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    // An object, even one without list keys, empties the profile list; false sets the rotation to
    // 0.
    s.fromJsonString(R"({"PolarizationRotation":false})", true);
    EXPECT_EQ(s.getPolarizationRotation(), 0.f);
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"PolarizationRotation":"90"})", false); }),
              typeError("type must be number, but is string"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("[", false); })
                  .rfind("Failed to parse JSON in LiquidCrystalTuneableFilterSettings: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------
// Spatial light modulator

TEST(SpatialLightModulators, XmlBothWays) {
    SpatialLightModulator s;
    setRequired(s);
    // The validating writer adds the °C default here too.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<SpatialLightModulator " + kRequired + " OperatingTemperatureUnit=\"°C\" />\n");
    s.setResponseTimeUnit(value<UnitsTime_Type>("ms"), true);
    s.setResponseTime(0.000015f, true);
    s.setArrayHeight(number<NonNegativeInt_Type>(1080), true);
    s.setArrayWidth(number<NonNegativeInt_Type>(1920), true);
    s.setType(value<SLMType_Type>("Liquid Crystal on Silicon"), true);
    // The modulator's own attributes in member order: Type, ArrayWidth, ArrayHeight, ResponseTime
    // and its unit, whatever order they were set in.
    const std::string written = kDecl + "<SpatialLightModulator " + kRequired +
                                " Type=\"Liquid Crystal on Silicon\" ArrayWidth=\"1920\" ArrayHeight=\"1080\" ResponseTime=\"1.5e-05\" "
                                "ResponseTimeUnit=\"ms\" />\n";
    EXPECT_EQ(s.toXmlString(false), written);
    SpatialLightModulator back;
    back.fromXmlString(written, false);
    EXPECT_EQ(back.toXmlString(false), written);
    EXPECT_EQ(back.getArrayWidth()->get(), 1920);

    // Integers as stoi converts them; negative only without the flag.
    SpatialLightModulator r;
    // stoi reads " 12.7" as 12. With the check off, -1 and the unit "fortnight" are stored.
    r.fromXmlString("<SpatialLightModulator ArrayWidth=\" 12.7\" ArrayHeight=\"-1\" ResponseTimeUnit=\"fortnight\"/>", false);
    EXPECT_EQ(r.getArrayWidth()->get(), 12);
    EXPECT_EQ(r.getArrayHeight()->get(), -1);
    EXPECT_EQ(r.toXmlString(false), kDecl + "<SpatialLightModulator ArrayWidth=\"12\" ArrayHeight=\"-1\" ResponseTimeUnit=\"fortnight\" />\n");
    r.setManufacturer("m", true);
    r.setModel("m", true);
    r.setCatalogNumber("c", true);
    r.setID(value<ElectroOpticalDeviceID_Type>("E:1"), true);
    r.setTuningAccuracy(1, true);
    r.setTuningAccuracyUnit(value<UnitsLength_Type>("nm"), true);
    // The validating writer still writes the negative height and the unknown unit, since only
    // presence is checked.
    EXPECT_NE(r.toXmlString(true).find("ArrayHeight=\"-1\" ResponseTimeUnit=\"fortnight\""), std::string::npos);
    // ArrayWidth 8 is stored, then ArrayHeight is reset and its -1 refused; ResponseTimeUnit comes
    // later and keeps "fortnight".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  r.fromXmlString("<SpatialLightModulator " + kRequired + " ArrayWidth=\"8\" ArrayHeight=\"-1\"/>", true);
              }),
              "Invalid NonNegativeInt_Type value -1 (allowed range: 0 and above)");
    EXPECT_EQ(r.getArrayWidth()->get(), 8);
    EXPECT_FALSE(r.hasArrayHeight());
    EXPECT_EQ(r.getResponseTimeUnit()->get(), "fortnight");  // after the failure: kept
    // A successful read resets every attribute the text lacks: ArrayWidth and the unit are gone.
    r.fromXmlString("<SpatialLightModulator " + kRequired + " ArrayHeight=\"0\"/>", true);
    EXPECT_EQ(r.getArrayHeight()->get(), 0);
    EXPECT_FALSE(r.hasArrayWidth());
    EXPECT_FALSE(r.hasResponseTimeUnit());
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { r.fromXmlString("<SpatialLightModulator ArrayWidth=\"abc\"/>", false); }), "stoi");
    // 2147483648 is one past the largest int, so stoi raises out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { r.fromXmlString("<SpatialLightModulator ArrayWidth=\"2147483648\"/>", false); }),
              "stoi");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { r.fromXmlString("<SpatialLightModulator ResponseTime=\"soon\"/>", false); }),
              "stof");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  r.fromXmlString("<SpatialLightModulator " + kRequired + " ResponseTimeUnit=\"fortnight\"/>", true);
              }),
              "Invalid UnitsTime_Type value: fortnight");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  r.fromXmlString("<SpatialLightModulator " + kRequired + " Type=\"LCoS\"/>", true);
              }),
              "Invalid SLMType_Type value: LCoS");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<SpatialLightModulatorSettings/>", false); }),
              "Failed to parse XML in SpatialLightModulator: root element should be SpatialLightModulator but is "
              "SpatialLightModulatorSettings");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { SpatialLightModulator().getArrayHeight(); }), "ArrayHeight has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { SpatialLightModulator().getResponseTime(); }), "ResponseTime has no value");
}

TEST(SpatialLightModulators, Json) {
    SpatialLightModulator s;
    // 1080.9 becomes 1080 for the integer member, and true becomes a ResponseTime of 1.
    s.fromJsonString(R"({"Type":"Digital Micromirror Device","ArrayWidth":1920,"ArrayHeight":1080.9,"ResponseTime":true,
                         "ResponseTimeUnit":"µs"})",
                     true);
    EXPECT_EQ(s.getType()->get(), "Digital Micromirror Device");
    EXPECT_EQ(s.getArrayWidth()->get(), 1920);
    EXPECT_EQ(s.getArrayHeight()->get(), 1080);
    EXPECT_EQ(s.getResponseTime(), 1.f);
    s.fromJsonString(R"({"ArrayHeight":true})", true);
    EXPECT_EQ(s.getArrayHeight()->get(), 1);
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getArrayWidth()->get(), 1920);

    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"ArrayHeight":"1080"})", false); }),
              typeError("type must be number, but is string"));
    // Type is read before ArrayWidth whatever the key order in the text, so the type error comes
    // first and ArrayWidth keeps 1920.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"ArrayWidth":2,"Type":1})", false); }),
              typeError("type must be string, but is number"));
    EXPECT_EQ(s.getType()->get(), "Digital Micromirror Device");  // read first: nothing after it
    EXPECT_EQ(s.getArrayWidth()->get(), 1920);
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"Type":"Other","ArrayWidth":2,"ArrayHeight":"9"})", false); }),
              typeError("type must be number, but is string"));
    // Type and ArrayWidth are read before ArrayHeight's type error; ArrayHeight keeps 1.
    EXPECT_EQ(s.getType()->get(), "Other");
    EXPECT_EQ(s.getArrayHeight()->get(), 1);
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"ResponseTime":"1 ms"})", false); }),
              typeError("type must be number, but is string"));
    // With the check on, -3 is refused by the range check, and ArrayWidth keeps the 2 read above.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"ArrayWidth":-3})", true); }),
              "Invalid NonNegativeInt_Type value -3 (allowed range: 0 and above)");
    EXPECT_EQ(s.getArrayWidth()->get(), 2);
    // With the check off the negative width is stored.
    s.fromJsonString(R"({"ArrayWidth":-3})", false);
    EXPECT_EQ(s.getArrayWidth()->get(), -3);
    EXPECT_THROW(s.fromJsonString(R"({"ResponseTimeUnit":"fortnight"})", true), MerivantOVKValidationException);
    EXPECT_EQ(s.getResponseTimeUnit()->get(), "µs");
}

// ---------------------------------------------------------------------------------------
// The settings base and the settings kinds

TEST(ElectroOpticalSettings, XmlBothWays) {
    ElectroOpticalDeviceSettings_Type base;
    // No attribute is required; an absent ID is not written.
    EXPECT_EQ(base.toXmlString(true), kDecl + "<ElectroOpticalDeviceSettings />\n");
    // Reading with the check on does not demand an ID.
    base.fromXmlString("<ElectroOpticalDeviceSettings/>", true);
    EXPECT_FALSE(base.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { base.getID(); }), "ID has no value");

    // Children in mixed order, read from any root; written list by list.
    const std::string body =
        " ID=\"ElectroOpticalDevice:2\">"
        "<ReflectionWavelengthRangeSettings CutOn=\"500\" CutOff=\"600\" Reflectance=\"0.9\"/>"
        "<TransmittanceProfileFile ID=\"Annotation:2\" Namespace=\"t\"/>"
        "<AdditionalVendorInformation ID=\"V:1\" VendorName=\"Meadowlark\"/>"
        "<TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"450\"/>"
        "<ReflectanceProfileFile ID=\"Annotation:3\" Namespace=\"r\"/>"
        "<TransmittanceProfileFile ID=\"Annotation:5\" Namespace=\"t\"/>"
        "<Unknown/>"
        "<MapAnnotation ID=\"Annotation:4\" Namespace=\"m\"/>";
    // The base takes any root name, here "Settings", and skips the unknown child element.
    base.fromXmlString("<Settings" + body + "</Settings>", true);
    // Children are written list by list in a fixed order; within a list the read order is kept
    // (Annotation:2 before Annotation:5). The unknown element is dropped.
    const std::string content =
        " ID=\"ElectroOpticalDevice:2\">\n"
        "  <MapAnnotation ID=\"Annotation:4\" Namespace=\"m\" />\n"
        "  <AdditionalVendorInformation ID=\"V:1\" VendorName=\"Meadowlark\" />\n"
        "  <TransmittanceProfileFile ID=\"Annotation:2\" Namespace=\"t\" />\n"
        "  <TransmittanceProfileFile ID=\"Annotation:5\" Namespace=\"t\" />\n"
        "  <ReflectanceProfileFile ID=\"Annotation:3\" Namespace=\"r\" />\n"
        "  <TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"450\" />\n"
        "  <ReflectionWavelengthRangeSettings CutOn=\"500\" CutOff=\"600\" Reflectance=\"0.9\" />\n";
    EXPECT_EQ(base.toXmlString(false), kDecl + "<ElectroOpticalDeviceSettings" + content + "</ElectroOpticalDeviceSettings>\n");
    // Validating fills in only the items' own defaults.
    std::string validated = base.toXmlString(true);
    // The validated writer adds the range item's own default unit, WavelengthUnit="nm".
    EXPECT_NE(validated.find("<TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"450\" WavelengthUnit=\"nm\" />"),
              std::string::npos);
    // The settings element gains no attribute: the text right after the declaration is the element
    // with its ID, then ">".
    EXPECT_EQ(validated.find("<ElectroOpticalDeviceSettings ID=\"ElectroOpticalDevice:2\">\n"), kDecl.size());
    // Empty pointers are left out.
    base.addToTransmittanceProfileFile_List(nullptr, true);
    // A null entry in a list is skipped when writing, so the output is unchanged.
    EXPECT_EQ(base.toXmlString(false), kDecl + "<ElectroOpticalDeviceSettings" + content + "</ElectroOpticalDeviceSettings>\n");

    // Every kind writes the same content under its own name and reads only its own root.
    struct Kind {
        std::shared_ptr<ElectroOpticalDeviceSettings_Type> object;
        std::string name;
        // Reads with the check on through the kind's own pointer, so the kind's root check
        // applies.
        std::function<void(const std::string&)> read;
    };
    auto dm = std::make_shared<DeformableMirrorSettings>();
    auto eom = std::make_shared<ElectroOpticalModulatorSettings>();
    auto pc = std::make_shared<PockelCellSettings>();
    auto slm = std::make_shared<SpatialLightModulatorSettings>();
    const Kind kinds[] = {
        {dm, "DeformableMirrorSettings", [&](const std::string& t) { dm->fromXmlString(t, true); }},
        {eom, "ElectroOpticalModulatorSettings", [&](const std::string& t) { eom->fromXmlString(t, true); }},
        {pc, "PockelCellSettings", [&](const std::string& t) { pc->fromXmlString(t, true); }},
        {slm, "SpatialLightModulatorSettings", [&](const std::string& t) { slm->fromXmlString(t, true); }},
    };
    // Each writer calls through the kind's own pointer; called through the base pointer, the same
    // object writes the base's element, as the loop shows.
    std::function<std::string(bool)> writers[] = {
        [&](bool v) { return dm->toXmlString(v); }, [&](bool v) { return eom->toXmlString(v); },
        [&](bool v) { return pc->toXmlString(v); }, [&](bool v) { return slm->toXmlString(v); }};
    for (std::size_t i = 0; i < 4; ++i) {
        const Kind& k = kinds[i];
        SCOPED_TRACE(k.name);
        // Every kind reads the same body under its own root name.
        k.read("<" + k.name + body + "</" + k.name + ">");
        EXPECT_EQ(writers[i](false), kDecl + "<" + k.name + content + "</" + k.name + ">\n");
        // The base's writer on the kind: the base's element.
        EXPECT_EQ(k.object->toXmlString(false), kDecl + "<ElectroOpticalDeviceSettings" + content + "</ElectroOpticalDeviceSettings>\n");
        // The base's name, another root and a sibling kind's name are all refused.
        for (const std::string& wrong : {std::string("ElectroOpticalDeviceSettings"), std::string("Settings"),
                                         std::string("LiquidCrystalTuneableFilterSettings")})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.read("<" + wrong + "/>"); }),
                      "Failed to parse XML in " + k.name + ": root element should be " + k.name + " but is " + wrong);
        EXPECT_EQ(k.object->getTransmittanceProfileFile_List().size(), 2u);  // nothing read
        // An element that is never closed is malformed XML, and the message starts with the kind's
        // prefix.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.read("<" + k.name + ">"); }).rfind("Failed to parse XML in " + k.name + ": ", 0),
                  0u);
        // The base reads the kind's element.
        ElectroOpticalDeviceSettings_Type fromKind;
        // The base reads the kind's element and then writes exactly what the base itself wrote.
        fromKind.fromXmlString(writers[i](false), true);
        EXPECT_EQ(fromKind.toXmlString(false), base.toXmlString(false));
    }

    // Reading resets ID and empties every list.
    pc->fromXmlString("<PockelCellSettings/>", false);
    // An empty element resets the ID and empties every list, the inherited ones included.
    EXPECT_FALSE(pc->hasID());
    EXPECT_TRUE(pc->getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(pc->getMapAnnotation_List().empty());
    EXPECT_TRUE(pc->getReflectionWavelengthRangeSettings_List().empty());

    // Failures of the items and of the identifier pass on.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The range item's missing CutOn is reported from inside the settings read,
                  // under the item's base type name.
                  base.fromXmlString("<S><TransmissionWavelengthRangeSettings CutOff=\"450\"/></S>", true);
              }),
              "Attribut CutOn in WavelengthRangeSettingsType is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { base.fromXmlString("<S ID=\"nocolon\"/>", true); })
                  .rfind("Invalid LSID_Type value nocolon with pattern ", 0),
              0u);
    auto range = std::make_shared<ReflectionWavelengthRangeSettings>();
    // A range item with nothing set makes the validating writer throw; the writer without the
    // check writes the item as an empty element.
    base.setReflectionWavelengthRangeSettings_List({range}, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { base.toXmlString(true); }),
              "Attribut CutOn in WavelengthRangeSettingsType is required");
    EXPECT_NE(base.toXmlString(false).find("<ReflectionWavelengthRangeSettings />"), std::string::npos);
    EXPECT_EQ(messageOf<MerivantOVKException>([] { ElectroOpticalDeviceSettings_Type().fromXmlString("", false); }),
              "Failed to parse XML in ElectroOpticalDeviceSettings: No document element found");
}

TEST(ElectroOpticalSettings, Json) {
    // An ID made of "Annotation:" followed by five lower-case hexadecimal groups of 8, 4, 4, 4 and
    // 12 digits.
    const std::regex uuid("Annotation:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    ElectroOpticalDeviceSettings_Type s;
    // Lists are given as arrays, except ReflectionWavelengthRangeSettings, given as an object
    // whose values become the items in key order: "a" then "b", so the second item's CutOn is 2.
    s.fromJsonString(R"({"ID":"ElectroOpticalDevice:1","MapAnnotation":[{}],"AdditionalVendorInformation":[{"VendorName":"v"}],
                         "TransmittanceProfileFile":"profiles/eom.csv","ReflectanceProfileFile":"profiles/eom_r.csv",
                         "TransmissionWavelengthRangeSettings":[{"CutOn":400},{"CutOn":410}],
                         "ReflectionWavelengthRangeSettings":{"a":{"CutOn":1},"b":{"CutOn":2}}})",
                     true);
    EXPECT_EQ(s.getID()->get(), "ElectroOpticalDevice:1");
    EXPECT_EQ(s.getAdditionalVendorInformation_List().size(), 1u);
    // A profile file is the path of its file: one file annotation referring to it.
    ASSERT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    auto t = s.getTransmittanceProfileFile_List()[0];
    // A profile path becomes one file annotation whose binary file holds an External choice with
    // the path as href; size 0, empty file name and empty namespace.
    auto external = t->getBinaryFile()->getbinaryfile_choice()->asExternal();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->gethref(), "profiles/eom.csv");
    EXPECT_EQ(external->getSHA1()->get(), std::string(40, '0'));
    EXPECT_EQ(t->getBinaryFile()->getSize()->get(), 0);
    EXPECT_EQ(t->getBinaryFile()->getFileName(), "");
    EXPECT_EQ(t->getNamespace(), "");
    EXPECT_TRUE(std::regex_match(t->getID()->get(), uuid)) << t->getID()->get();
    ASSERT_EQ(s.getReflectanceProfileFile_List().size(), 1u);
    const std::string reflectanceId = s.getReflectanceProfileFile_List()[0]->getID()->get();
    EXPECT_TRUE(std::regex_match(reflectanceId, uuid));
    // The two paths differ, and so do their identifiers.
    EXPECT_NE(reflectanceId, t->getID()->get());  // another path, another identifier
    ASSERT_EQ(s.getTransmissionWavelengthRangeSettings_List().size(), 2u);
    EXPECT_EQ(s.getTransmissionWavelengthRangeSettings_List()[1]->getCutOn()->get(), 410.f);
    ASSERT_EQ(s.getReflectionWavelengthRangeSettings_List().size(), 2u);
    EXPECT_EQ(s.getReflectionWavelengthRangeSettings_List()[1]->getCutOn()->get(), 2.f);
    // The same path gives the same identifier; the one item is written as read.
    ElectroOpticalDeviceSettings_Type again;
    again.fromJsonString(R"({"TransmittanceProfileFile":"profiles/eom.csv"})", true);
    // The same path gives the same identifier in another object, so the ID is derived from the
    // path.
    EXPECT_EQ(again.getTransmittanceProfileFile_List()[0]->getID()->get(), t->getID()->get());
    // The whole file annotation as written: the ID and namespace attributes, then the binary file
    // with its External child, which carries Compression="none".
    EXPECT_EQ(again.toXmlString(true), kDecl +
                                           "<ElectroOpticalDeviceSettings>\n"
                                           "  <TransmittanceProfileFile ID=\"" + t->getID()->get() + "\" Namespace=\"\">\n"
                                           "    <BinaryFile FileName=\"\" Size=\"0\">\n"
                                           "      <External href=\"profiles/eom.csv\" SHA1=\"" + std::string(40, '0') + "\" Compression=\"none\" />\n"
                                           "    </BinaryFile>\n"
                                           "  </TransmittanceProfileFile>\n"
                                           "</ElectroOpticalDeviceSettings>\n");
    // An empty path still gives one file.
    again.fromJsonString(R"({"ReflectanceProfileFile":""})", true);
    ASSERT_EQ(again.getReflectanceProfileFile_List().size(), 1u);
    EXPECT_EQ(again.getReflectanceProfileFile_List()[0]->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "");
    // The object read here has no transmittance key, so that list is emptied.
    EXPECT_TRUE(again.getTransmittanceProfileFile_List().empty());

    // null: the base is not asked, ID is kept, the four own lists are emptied.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getID()->get(), "ElectroOpticalDevice:1");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(s.getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(s.getTransmissionWavelengthRangeSettings_List().empty());
    EXPECT_TRUE(s.getReflectionWavelengthRangeSettings_List().empty());
    // A null ID keeps the ID. Being an object, this document goes to the base, so the map
    // annotation list is emptied too.
    s.fromJsonString(R"({"ID":null,"TransmittanceProfileFile":null})", true);
    EXPECT_EQ(s.getID()->get(), "ElectroOpticalDevice:1");
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(s.getMapAnnotation_List().empty());  // an object: the base empties its lists

    // A profile file is one text: anything else fails, that list is empty, the later lists keep their items.
    s.fromJsonString(R"({"ReflectionWavelengthRangeSettings":[{}]})", false);
    // An array or an object in place of the path is a type error. The ID "E:9" is read before it.
    for (const char* json : {R"({"ID":"E:9","TransmittanceProfileFile":["a"]})", R"({"ID":"E:9","TransmittanceProfileFile":{"a":"b"}})"}) {
        const std::string got = messageOf<TypeError>([&] { s.fromJsonString(json, false); });
        EXPECT_EQ(got.rfind("[json.exception.type_error.302] type must be string, but is ", 0), 0u) << got;
    }
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"ReflectanceProfileFile":7})", false); }),
              typeError("type must be string, but is number"));
    EXPECT_EQ(s.getID()->get(), "E:9");
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    // The reflection range list comes after the profile list and keeps its item.
    EXPECT_EQ(s.getReflectionWavelengthRangeSettings_List().size(), 1u);
    // With the check on, an ID without a colon is refused by the identifier's pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"ID":"nocolon"})", true); })
                  .rfind("Invalid LSID_Type value nocolon with pattern ", 0),
              0u);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{,}", false); })
                  .rfind("Failed to parse JSON in ElectroOpticalDeviceSettings: ", 0),
              0u);

    // The kinds stop at null and change nothing, their inherited lists included.
    PockelCellSettings kind;
    kind.fromJsonString(R"({"ID":"ElectroOpticalDevice:3","TransmittanceProfileFile":"p","MapAnnotation":[{}]})", true);
    // For a kind, null changes nothing, its inherited lists included.
    kind.fromJsonString("null", true);
    EXPECT_EQ(kind.getTransmittanceProfileFile_List().size(), 1u);
    EXPECT_EQ(kind.getMapAnnotation_List().size(), 1u);
    // An object reaches the base, so lists are emptied while the ID without a key stays.
    kind.fromJsonString("{}", true);
    EXPECT_TRUE(kind.getTransmittanceProfileFile_List().empty());
    EXPECT_EQ(kind.getID()->get(), "ElectroOpticalDevice:3");
    // Each kind wraps a JSON parse failure under its own class name.
    for (const auto& [name, read] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"DeformableMirrorSettings", [] { DeformableMirrorSettings().fromJsonString("{", false); }},
             {"ElectroOpticalModulatorSettings", [] { ElectroOpticalModulatorSettings().fromJsonString("{", false); }},
             {"PockelCellSettings", [] { PockelCellSettings().fromJsonString("{", false); }},
             {"SpatialLightModulatorSettings", [] { SpatialLightModulatorSettings().fromJsonString("{", false); }}})
        EXPECT_EQ(messageOf<MerivantOVKException>(read).rfind("Failed to parse JSON in " + name + ": ", 0), 0u) << name;
}

// ---------------------------------------------------------------------------------------
// Files

TEST(ElectroOptics, Files) {
    ovktest::TempDir dir;
    SpatialLightModulator s;
    setRequired(s);
    s.setArrayWidth(number<NonNegativeInt_Type>(640), true);
    // The file holds exactly the validated string, declaration and trailing newline included.
    s.toXmlFile(dir.file("slm.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("slm.xml")), s.toXmlString(true));
    SpatialLightModulator back;
    back.fromXmlFile(dir.file("slm.xml"), true);
    EXPECT_EQ(back.getArrayWidth()->get(), 640);
    // The default unit was written into the file, so it is read back as an explicit value.
    EXPECT_EQ(back.getOperatingTemperatureUnit()->get(), "°C");

    // A writer that fails leaves the file as it was.
    s.resetID();
    // Without an ID the validating writer throws, and the file still holds the earlier output.
    EXPECT_THROW(s.toXmlFile(dir.file("slm.xml"), true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(dir.file("slm.xml")), back.toXmlString(true));

    ovktest::writeText(dir.file("cell.json"), R"({"HalfWaveVoltage":300,"HalfWaveVoltageUnit":"V"})");
    PockelsCell p;
    // JSON files are read like JSON strings, with the check on here.
    p.fromJsonFile(dir.file("cell.json"), true);
    EXPECT_EQ(p.getHalfWaveVoltage(), 300.f);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonFile(dir.file("none.json"), true); }),
              "Failed to open " + dir.file("none.json"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlFile(dir.file("none.xml"), true); }),
              "Failed to open " + dir.file("none.xml"));
    PockelCellSettings settings;
    // A settings kind with nothing set writes an empty element of its own name; the base then
    // reads that file with the check on.
    settings.toXmlFile(dir.file("settings.xml"), false);
    ElectroOpticalDeviceSettings_Type readBack;
    readBack.fromXmlFile(dir.file("settings.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("settings.xml")), kDecl + "<PockelCellSettings />\n");
}

// ---------------------------------------------------------------------------------------
// Type queries

TEST(ElectroOptics, TypeQueries) {
    // The device base lists its four kinds in this order.
    EXPECT_EQ(typeNames(ElectroOpticalDevice_Type().getChildren()),
              (Names{"DeformableMirror", "SpatialLightModulator", "ElectroOpticalModulator", "LiquidCrystalTuneableFilter"}));
    const Names deviceSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};
    // The four kinds of sub-element are the same for the base and for the three kinds below.
    EXPECT_EQ(typeNames(ElectroOpticalDevice_Type().getSubElements()), deviceSub);
    EXPECT_EQ(typeNames(DeformableMirror().getSubElements()), deviceSub);
    EXPECT_EQ(typeNames(SpatialLightModulator().getSubElements()), deviceSub);
    EXPECT_EQ(typeNames(LiquidCrystalTuneableFilter().getSubElements()), deviceSub);
    Names modulatorSub = deviceSub;
    // The modulator adds its cell after the inherited sub-elements.
    modulatorSub.push_back("PockelsCell");
    EXPECT_EQ(typeNames(ElectroOpticalModulator().getSubElements()), modulatorSub);
    EXPECT_TRUE(PockelsCell().getSubElements().empty());

    // The settings base lists five kinds, the filter settings among them.
    EXPECT_EQ(typeNames(ElectroOpticalDeviceSettings_Type().getChildren()),
              (Names{"DeformableMirrorSettings", "SpatialLightModulatorSettings", "LiquidCrystalTuneableFilterSettings",
                     "PockelCellSettings", "ElectroOpticalModulatorSettings"}));
    const Names settingsSub = {"MapAnnotation", "AdditionalVendorInformation", "ReflectionWavelengthRangeSettings",
                               "ReflectanceProfileFile", "TransmittanceProfileFile", "TransmissionWavelengthRangeSettings"};
    EXPECT_EQ(typeNames(ElectroOpticalDeviceSettings_Type().getSubElements()), settingsSub);
    EXPECT_EQ(typeNames(LiquidCrystalTuneableFilterSettings().getSubElements()), settingsSub);
    // Of the settings kinds, only the filter settings report sub-elements.
    for (const auto& kind : ElectroOpticalDeviceSettings_Type().getChildren()) {
        if (kind->getTypeName() == "LiquidCrystalTuneableFilterSettings") continue;
        EXPECT_TRUE(kind->getSubElements().empty()) << kind->getTypeName();
    }

    // Names, enumerators, the factory; every kind is a leaf.
    const std::tuple<std::shared_ptr<OVKBaseClass>, const char*, const char*, EOVKType> rows[] = {
        {std::make_shared<ElectroOpticalDevice_Type>(), "ElectroOpticalDevice_Type", "ElectroOpticalDevice",
         EOVKType::ELECTRO_OPTICAL_DEVICE_TYPE},
        {std::make_shared<ElectroOpticalDeviceSettings_Type>(), "ElectroOpticalDeviceSettings_Type", "ElectroOpticalDeviceSettings",
         EOVKType::ELECTRO_OPTICAL_DEVICE_SETTINGS_TYPE},
        {std::make_shared<ElectroOpticalModulator>(), "ElectroOpticalModulator", "ElectroOpticalModulator", EOVKType::ELECTRO_OPTICAL_MODULATOR},
        {std::make_shared<PockelsCell>(), "PockelsCell", "PockelsCell", EOVKType::POCKELS_CELL},
        {std::make_shared<LiquidCrystalTuneableFilter>(), "LiquidCrystalTuneableFilter", "LiquidCrystalTuneableFilter",
         EOVKType::LIQUID_CRYSTAL_TUNEABLE_FILTER},
        {std::make_shared<LiquidCrystalTuneableFilterSettings>(), "LiquidCrystalTuneableFilterSettings",
         "LiquidCrystalTuneableFilterSettings", EOVKType::LIQUID_CRYSTAL_TUNEABLE_FILTER_SETTINGS},
        {std::make_shared<DeformableMirror>(), "DeformableMirror", "DeformableMirror", EOVKType::DEFORMABLE_MIRROR},
        {std::make_shared<SpatialLightModulator>(), "SpatialLightModulator", "SpatialLightModulator", EOVKType::SPATIAL_LIGHT_MODULATOR},
        {std::make_shared<DeformableMirrorSettings>(), "DeformableMirrorSettings", "DeformableMirrorSettings",
         EOVKType::DEFORMABLE_MIRROR_SETTINGS},
        {std::make_shared<ElectroOpticalModulatorSettings>(), "ElectroOpticalModulatorSettings", "ElectroOpticalModulatorSettings",
         EOVKType::ELECTRO_OPTICAL_MODULATOR_SETTINGS},
        {std::make_shared<PockelCellSettings>(), "PockelCellSettings", "PockelCellSettings", EOVKType::POCKEL_CELL_SETTINGS},
        {std::make_shared<SpatialLightModulatorSettings>(), "SpatialLightModulatorSettings", "SpatialLightModulatorSettings",
         EOVKType::SPATIAL_LIGHT_MODULATOR_SETTINGS},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& [o, typeName, xmlName, type] = rows[i];
        SCOPED_TRACE(typeName);
        EXPECT_EQ(o->getTypeName(), typeName);
        EXPECT_EQ(o->getXMLName(), xmlName);
        EXPECT_EQ(o->getOVKType(), type);
        EXPECT_EQ(OVKUtils::createElementFromType(type)->getTypeName(), typeName);
        // Only the first two rows, the two bases, have children; every kind is a leaf.
        EXPECT_EQ(o->getChildren().empty(), i >= 2);
    }

    // Down-casts: a kind is its base, never another kind.
    std::shared_ptr<OVKBaseClass> mirror = std::make_shared<DeformableMirror>();
    // fromBase gives back the same pointer when the object is that class or derives from it,
    // across two levels: the mirror is both a device and a manufacturer spec.
    EXPECT_EQ(ElectroOpticalDevice_Type::fromBase(mirror), mirror);
    EXPECT_EQ(ManufacturerSpec_Type::fromBase(mirror), mirror);
    // A sibling kind and a null input both give nullptr.
    EXPECT_EQ(SpatialLightModulator::fromBase(mirror), nullptr);
    EXPECT_EQ(DeformableMirror::fromBase(nullptr), nullptr);
    std::shared_ptr<OVKBaseClass> cellSettings = std::make_shared<PockelCellSettings>();
    EXPECT_EQ(ElectroOpticalDeviceSettings_Type::fromBase(cellSettings), cellSettings);
    EXPECT_EQ(Settings_Type::fromBase(cellSettings), cellSettings);
    // A settings kind is neither another settings kind nor the cell.
    EXPECT_EQ(ElectroOpticalModulatorSettings::fromBase(cellSettings), nullptr);
    EXPECT_EQ(PockelsCell::fromBase(cellSettings), nullptr);
    EXPECT_EQ(ManufacturerSpec_Type::fromBase(std::make_shared<PockelsCell>()), nullptr);

    // The hardware and settings bases list the two bases in their places.
    const Names hardware = typeNames(ManufacturerSpec_Type().getChildren());
    // position returns size() when the name is missing, so this assert guards the order checks
    // that follow.
    ASSERT_LT(position(hardware, "ElectroOpticalDevice_Type"), hardware.size());
    // The device base sits between the microscope table and the acousto-optical base, and appears
    // only once.
    EXPECT_LT(position(hardware, "MicroscopeTable"), position(hardware, "ElectroOpticalDevice_Type"));
    EXPECT_LT(position(hardware, "ElectroOpticalDevice_Type"), position(hardware, "AcoustoOpticalDevice_Type"));
    EXPECT_EQ(std::count(hardware.begin(), hardware.end(), "ElectroOpticalDevice_Type"), 1);
    const Names settings = typeNames(Settings_Type().getChildren());
    // Among the settings bases, the electro-optical one follows the acousto-optical one and comes
    // before the microscope stand settings.
    ASSERT_LT(position(settings, "ElectroOpticalDeviceSettings_Type"), settings.size());
    EXPECT_LT(position(settings, "AcoustoOpticalDeviceSettings_Type"), position(settings, "ElectroOpticalDeviceSettings_Type"));
    EXPECT_LT(position(settings, "ElectroOpticalDeviceSettings_Type"), position(settings, "MicroscopeStandSettings"));
}

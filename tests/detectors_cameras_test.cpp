// Detectors and cameras: the detector and detector-settings bases with their wavelength
// ranges, the point detectors, the cameras and their settings. Exact XML through the chains of
// bases (defaults and required checks when validating), the order of the messages, XML and
// JSON reading with partial updates, the type queries and the enumerations' value sets.
#include "TestSupport.h"

#include <merivant/ovk/AnalogVideo.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Binning_Type.h>
#include <merivant/ovk/CCD.h>
#include <merivant/ovk/CCDArchitecture_Type.h>
#include <merivant/ovk/CCDType_Type.h>
#include <merivant/ovk/CMOS.h>
#include <merivant/ovk/CMOSSensorExposureMode_Type.h>
#include <merivant/ovk/CMOSType_Type.h>
#include <merivant/ovk/CameraIllumination_Type.h>
#include <merivant/ovk/CameraSettings.h>
#include <merivant/ovk/Camera_Type.h>
#include <merivant/ovk/CoatingMaterial_Type.h>
#include <merivant/ovk/ColorMode_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DetectorID_Type.h>
#include <merivant/ovk/DetectorMount_Type.h>
#include <merivant/ovk/DetectorNoiseModel_Type.h>
#include <merivant/ovk/DetectorOffsetMode_Type.h>
#include <merivant/ovk/DetectorSettings_Type.h>
#include <merivant/ovk/Detector_Type.h>
#include <merivant/ovk/DigitizerType_Type.h>
#include <merivant/ovk/GenericDetector.h>
#include <merivant/ovk/GenericDetectorSettings.h>
#include <merivant/ovk/HybridPhotoDetector.h>
#include <merivant/ovk/IntensifiedCamera.h>
#include <merivant/ovk/IntensifierType_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/MultianodeArrangement_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PhotoDiode.h>
#include <merivant/ovk/PhotoMultiplierTube.h>
#include <merivant/ovk/PointDetectorSettings.h>
#include <merivant/ovk/PointDetector_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/SensorType_Type.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/SignalProcessingMode_Type.h>
#include <merivant/ovk/UnitsElectricCharge_Type.h>
#include <merivant/ovk/UnitsElectricPotential_Type.h>
#include <merivant/ovk/UnitsFrequency_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsPower_Type.h>
#include <merivant/ovk/UnitsTemperature_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/WFSType_Type.h>
#include <merivant/ovk/WaveFrontSensor.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::values;
using ovktest::value;
using ovktest::number;
using ovktest::typeError;
using TypeError = nlohmann::json::type_error;
using Strings = std::vector<std::string>;

namespace {

// Compares the first head.size() characters; a shorter s compares unequal.
bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

// The size check comes first because s.size() - tail.size() would wrap round as an unsigned value
// when tail is longer.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A document with its root element renamed.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
    // Tries the opening tag with attributes, the bare opening tag and the closing tag, renaming
    // only the first occurrence of each; tag.find(from) skips the "<" or "</" before the name. A
    // self-closing root such as "<DetectorSettings ID="Detector:1" />" matches the first form and
    // becomes "<GenericDetectorSettings ID="Detector:1" />". The declaration in front of the root
    // matches none of the forms.
    for (const std::string& tag : {"<" + from + " ", "<" + from + ">", "</" + from + ">"}) {
        const size_t p = text.find(tag);
        if (p != std::string::npos) text.replace(p + tag.find(from), from.size(), to);
    }
    return text;
}

// Every attribute that the detector base and its own base require.
void completeDetector(Detector_Type& d) {
    // Fills the three ManufacturerSpec attributes and then the Detector ones with values from
    // their allowed sets, so that a validated write of a plain Detector, or of any kind passed in
    // through its base, gets past every Detector check.
    d.setManufacturer("Hamamatsu", true);
    d.setModel("ORCA", true);
    d.setCatalogNumber("C1", true);
    d.setID(value<DetectorID_Type>("Detector:1"), true);
    d.setMaxBitDepth(value<DigitizerType_Type>("16bit"), true);
    d.setQuantumEfficiency(0.8f, true);
    d.setElectronicConversionFactor(0.46f, true);
    d.setReadOutNoise(1.4f, true);
    d.setDetectorNoiseModel(value<DetectorNoiseModel_Type>("Poisson"), true);
    d.setDarkCurrentRate(0.06f, true);
}

// The attributes of completeDetector, without and with the defaults that validation writes.
const std::string kDetectorPlain =
    R"(Manufacturer="Hamamatsu" Model="ORCA" CatalogNumber="C1" ID="Detector:1" MaxBitDepth="16bit" )"
    R"(QuantumEfficiency="0.8" ElectronicConversionFactor="0.46" ReadOutNoise="1.4" DetectorNoiseModel="Poisson" )"
    R"(DarkCurrentRate="0.06")";
// Validation writes its defaults in member order: Mount between ID and MaxBitDepth, each unit
// right after its value, and the two units whose values are unset at the end.
const std::string kDetectorValidated =
    R"(Manufacturer="Hamamatsu" Model="ORCA" CatalogNumber="C1" ID="Detector:1" Mount="C-mount" MaxBitDepth="16bit" )"
    R"(QuantumEfficiency="0.8" ElectronicConversionFactor="0.46" ReadOutNoise="1.4" ReadNoiseUnit="e- rms" )"
    R"(DetectorNoiseModel="Poisson" DarkCurrentRate="0.06" DarkCurrentRateUnit="e-/Pixel/sec" )"
    R"x(DynamicRangeUnit="decibel (dB)" AmbientOperatingTemperatureUnit="°C")x";

// Completes the detector part first, then sets the six attributes Camera itself requires.
void completeCamera(Camera_Type& c) {
    completeDetector(c);
    c.setPixelWidth(6.45f, true);
    c.setPixelHeight(6.45f, true);
    c.setIllumination(value<CameraIllumination_Type>("Back"), true);
    c.setPixelWellCapacity(18000, true);
    c.setMaximumFrameRate(30, true);
    c.setMaximumReadoutRate(40, true);
}

const std::string kCameraPlain = kDetectorPlain +
                                 R"( PixelWidth="6.45" PixelHeight="6.45" Illumination="Back" PixelWellCapacity="18000" )"
                                 R"(MaximumFrameRate="30" MaximumReadoutRate="40")";
// Each camera number gains its unit default, and VerticalClockSpeedUnit is written although
// VerticalClockSpeed is unset.
const std::string kCameraValidated =
    kDetectorValidated +
    R"( PixelWidth="6.45" PixelWidthUnit="µm" PixelHeight="6.45" PixelHeightUnit="µm" Illumination="Back" )"
    R"(PixelWellCapacity="18000" PixelWellCapacityUnit="e-" MaximumFrameRate="30" MaximumFrameRateUnit="fps" )"
    R"(MaximumReadoutRate="40" MaximumReadoutRateUnit="MHz" VerticalClockSpeedUnit="µs")";

// The four attributes DetectorSettings requires; the settings base writes no defaults, so
// kSettingsAttrs serves for both plain and validated output.
void completeSettings(DetectorSettings_Type& s) {
    s.setID(value<DetectorID_Type>("Detector:1"), true);
    s.setEffectiveBitDepth(value<DigitizerType_Type>("12bit"), true);
    s.setAnalogGain(2, true);
    s.setAmplificationGain(300, true);
}

const std::string kSettingsAttrs = R"(ID="Detector:1" EffectiveBitDepth="12bit" AnalogGain="2" AmplificationGain="300")";

// Builds a reference whose only content is its identifier, set with the flag.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->setID(value<AnnotationID_Type>(id), true);
    return r;
}

std::shared_ptr<LensRef_Type> lensRef(const std::string& id) {
    auto r = std::make_shared<LensRef_Type>();
    r->setID(value<LensID_Type>(id), true);
    return r;
}

// Collects the identifiers in list order, so tests compare both content and order.
Strings annotationIds(const Detector_Type& d) {
    Strings out;
    for (const auto& r : d.getAnnotationRef_List()) out.push_back(r->getID()->get());
    return out;
}

// Writing with the flag fails with each step's message until the step fills its attribute.
using Steps = std::vector<std::pair<std::string, std::function<void()>>>;
// The caller lists the fills in the order the writer checks. Each fill must supply the attribute
// that stopped the write, or the next message differs: in the first detector test the first fill
// sets Manufacturer, Model and CatalogNumber together, so the messages for the latter two never
// appear. No check follows the last fill, so callers assert the successful write themselves.
void expectRequiredInOrder(const std::function<void()>& write, const Steps& steps) {
    for (const auto& [message, fill] : steps) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(write), message);
        fill();
    }
}

// An enumeration's set, its checks under the flag, its messages and its JSON form.
template <class T>
void checkEnumeration(const std::string& className, const Strings& inByteOrder) {
    // Labels each failure with the class name, since the same body runs for every enumeration.
    SCOPED_TRACE(className);
    // The expected list is sorted by bytes: digits before letters and upper case before lower, so
    // "12bit" precedes "8bit" and "no-color" follows "Other".
    EXPECT_EQ(values<T>(), inByteOrder);
    // Enumerations carry no pattern; their only check is membership in the set.
    EXPECT_TRUE(T::getPattern().empty());
    T v;
    EXPECT_EQ(v.get(), "");
    for (const std::string& s : inByteOrder) {
        // Every allowed text passes under the flag and is written back unchanged, without an XML
        // declaration; the loop leaves v holding the last entry.
        v.set(s, true);
        EXPECT_EQ(v.toXmlString(false), s);
    }
    // Nothing is trimmed, and a refused text leaves the value in place.
    const std::string first = inByteOrder.front();
    // Assigning a string checks as set does with the flag, and the message quotes the text
    // exactly, its trailing space included.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v = first + " "; }),
              "Invalid " + className + " value: " + first + " ");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.fromXmlString("", true); }), "Invalid " + className + " value: ");
    // Neither refusal replaced the last accepted value, the final entry of the set.
    EXPECT_EQ(v.get(), inByteOrder.back());
    // Without the flag any text is stored.
    v.fromXmlString("unchecked", false);
    EXPECT_EQ(v.toXmlString(true), "unchecked");  // writing never checks
    // JSON null, with surrounding spaces, changes nothing.
    v.fromJsonString(" null ", true);
    EXPECT_EQ(v.get(), "unchecked");
    v.fromJsonString("\"" + first + "\"", true);
    EXPECT_EQ(v.get(), first);
    // A JSON number in place of a string raises the JSON library's type error, not an OVK
    // exception.
    EXPECT_TRUE(endsWith(typeError([&] { v.fromJsonString("12", false); }), "type must be string, but is number"));
    // Text that is not JSON, such as an unquoted value, is wrapped in an OVK exception naming the
    // class.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { v.fromJsonString(first, false); }),
                           "Failed to parse JSON in " + className + ": "));
    // The type name is the class name without its five-character "_Type" suffix: "CCDType_Type"
    // gives "CCDType", and the XML name is the same.
    EXPECT_EQ(v.getTypeName(), className.substr(0, className.size() - 5));
    EXPECT_EQ(v.getXMLName(), v.getTypeName());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The detector base

TEST(Detectors, BaseWritesInheritedAttributesThenItsOwnWithDefaults) {
    Detector_Type d;
    // Without the flag nothing is checked, so an empty object writes only the declaration and a
    // self-closing root.
    EXPECT_EQ(d.toXmlString(false), kDecl + "<Detector />\n");
    // The base's checks come first; each message names the class that declares the attribute.
    expectRequiredInOrder(
        [&] { d.toXmlString(true); },
        {
            {"Attribut Manufacturer in ManufacturerSpec is required",
             [&] {
                 d.setManufacturer("Hamamatsu", true);
                 d.setModel("ORCA", true);
                 d.setCatalogNumber("C1", true);
             }},
            {"Attribut ID in Detector is required", [&] { d.setID(value<DetectorID_Type>("Detector:1"), true); }},
            {"Attribut MaxBitDepth in Detector is required", [&] { d.setMaxBitDepth(value<DigitizerType_Type>("16bit"), true); }},
            {"Attribut QuantumEfficiency in Detector is required", [&] { d.setQuantumEfficiency(0.8f, true); }},
            {"Attribut ElectronicConversionFactor in Detector is required",
             [&] { d.setElectronicConversionFactor(0.46f, true); }},
            {"Attribut ReadOutNoise in Detector is required", [&] { d.setReadOutNoise(1.4f, true); }},
            {"Attribut DetectorNoiseModel in Detector is required",
             [&] { d.setDetectorNoiseModel(value<DetectorNoiseModel_Type>("Poisson"), true); }},
            {"Attribut DarkCurrentRate in Detector is required", [&] { d.setDarkCurrentRate(0.06f, true); }},
        });
    // The unit defaults are written although DynamicRange and AmbientOperatingTemperature are absent.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Detector " + kDetectorValidated + " />\n");
    // The validated write puts its defaults in the text only; the object still lacks them.
    EXPECT_FALSE(d.hasMount());
    EXPECT_FALSE(d.hasDynamicRangeUnit());

    // 0.123456789 will be written to six significant digits as 0.123457.
    d.setQuantumEfficiency(0.123456789f, true);
    d.setAmbientOperatingHumidity(45, true);
    d.setName(value<Denomination_Type>("cam"), true);
    d.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    d.addToWavelengthRange_List(
        [] {
            auto r = std::make_shared<Detector_Type::InlineWavelengthRange>();
            r->setCutOn(number<PositiveFloat_Type>(500), true);
            r->setCutOff(number<PositiveFloat_Type>(550), true);
            r->setWavelengthProfile("Bandpass", true);
            return r;
        }(),
        true);
    d.addToWavelengthRange_List(nullptr, true);  // skipped
    d.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    d.setRelayLensRef(lensRef("Lens:7"), true);
    // Without the flag no defaults appear. Name is placed after ID and AmbientOperatingHumidity
    // last; the children come in member order (MapAnnotation, RelayLensRef, AnnotationRef,
    // WavelengthRange), not in the order they were added, and the null range left no element.
    EXPECT_EQ(d.toXmlString(false),
              kDecl + R"(<Detector Manufacturer="Hamamatsu" Model="ORCA" CatalogNumber="C1" ID="Detector:1" Name="cam" )"
                      R"(MaxBitDepth="16bit" QuantumEfficiency="0.123457" ElectronicConversionFactor="0.46" ReadOutNoise="1.4" )"
                      R"(DetectorNoiseModel="Poisson" DarkCurrentRate="0.06" AmbientOperatingHumidity="45">)"
                      "\n  <MapAnnotation />\n"
                      "  <RelayLensRef ID=\"Lens:7\" />\n"
                      "  <AnnotationRef ID=\"Annotation:1\" />\n"
                      "  <WavelengthRange CutOn=\"500\" CutOff=\"550\" WavelengthProfile=\"Bandpass\" />\n"
                      "</Detector>\n");
}

TEST(Detectors, BaseReadsAnyRootAndKeepsItsSingleChild) {
    Detector_Type d;
    // Set beforehand, so the read must overwrite the 9 with the text's 0.8.
    d.setQuantumEfficiency(9, true);
    // Read from the element of a kind as from "Detector"; only the first RelayLensRef counts.
    d.fromXmlString("<CCD " + kDetectorPlain +
                        R"( DynamicRange=" 60.5 dB">)"
                        R"(<RelayLensRef ID="Lens:1"/><RelayLensRef ID="Lens:2"/><AnnotationRef ID="Annotation:1"/>)"
                        R"(<WavelengthRange CutOn="1" CutOff="2" WavelengthProfile=""/><WavelengthRange/></CCD>)",
                    false);
    EXPECT_EQ(d.getManufacturer(), "Hamamatsu");
    EXPECT_EQ(d.getQuantumEfficiency(), 0.8f);
    // " 60.5 dB" reads as 60.5: the float conversion skips the leading space and ignores the text
    // after the number.
    EXPECT_EQ(d.getDynamicRange(), 60.5f);
    EXPECT_FALSE(d.hasMount());  // no default is applied when reading
    EXPECT_EQ(d.getRelayLensRef()->getID()->get(), "Lens:1");
    EXPECT_EQ(annotationIds(d), Strings{"Annotation:1"});
    // The empty second WavelengthRange element still creates an entry; the first one's empty
    // profile is read as an empty text.
    ASSERT_EQ(d.getWavelengthRange_List().size(), 2u);
    EXPECT_EQ(d.getWavelengthRange_List()[0]->getWavelengthProfile(), "");

    // A text without them: the single child is kept, the lists and attributes are not.
    d.fromXmlString("<PhotoDiode/>", false);
    EXPECT_EQ(d.getRelayLensRef()->getID()->get(), "Lens:1");
    EXPECT_TRUE(d.getAnnotationRef_List().empty());
    EXPECT_TRUE(d.getWavelengthRange_List().empty());
    EXPECT_FALSE(d.hasID());

    // Reading the validated text stores the defaults that it carries.
    Detector_Type full;
    completeDetector(full);
    // The validated text carries Mount and the unit defaults as ordinary attributes, so reading it
    // stores them in the object.
    d.fromXmlString(full.toXmlString(true), true);
    EXPECT_EQ(d.getMount()->get(), "C-mount");
    EXPECT_EQ(d.getAmbientOperatingTemperatureUnit()->get(), "°C");
    // The RelayLensRef kept through the earlier reads would otherwise add a child that full lacks,
    // and the texts would differ.
    d.resetRelayLensRef();
    EXPECT_EQ(d.toXmlString(true), full.toXmlString(true));

    // With the flag: the members before a missing one are read, the later ones keep their values.
    d.setDarkCurrentRate(7, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString(
                      R"(<Detector Manufacturer="a" Model="b" CatalogNumber="c" ID="Detector:2" QuantumEfficiency="3"/>)", true);
              }),
              "Attribut MaxBitDepth in Detector is required");
    EXPECT_EQ(d.getID()->get(), "Detector:2");
    // ID, before the missing MaxBitDepth, took the text's Detector:2; QuantumEfficiency follows
    // MaxBitDepth, so the 3 in the text was never read and 0.8 stays.
    EXPECT_EQ(d.getQuantumEfficiency(), 0.8f);
    EXPECT_EQ(d.getDarkCurrentRate(), 7.f);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString(
                      R"(<Detector Manufacturer="a" Model="b" CatalogNumber="c" ID="Detector:2" MaxBitDepth="10bit"/>)", true);
              }),
              "Invalid DigitizerType_Type value: 10bit");
    // A refused enumeration value throws and leaves its own member absent.
    EXPECT_FALSE(d.hasMaxBitDepth());

    // Number texts: the longest numeric prefix, or the standard errors.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d.fromXmlString(R"(<Detector QuantumEfficiency="high"/>)", false); }),
              "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d.fromXmlString(R"(<Detector DarkCurrentRate="1e40"/>)", false); }), "stof");
    // An unclosed tag fails in the XML parser, whose own text follows the prefix.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { d.fromXmlString("<Detector", false); }),
                           "Failed to parse XML in Detector: "));

    // The identifier's own pattern is checked in XML, only the generic one in JSON.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d.fromXmlString(R"(<Detector Manufacturer="a" Model="b" CatalogNumber="c" ID="Laser:1"/>)", true); }),
              "Invalid value Laser:1 with pattern " + DetectorID_Type::getPattern());
    d.fromJsonString(R"({"ID":"Laser:1"})", true);
    // The JSON read ran with the flag and still stored the identifier the XML read refused.
    EXPECT_EQ(d.getID()->get(), "Laser:1");
}

TEST(Detectors, BaseJsonWithShortForms) {
    Detector_Type d;
    // The starting reference shows which short forms leave it alone.
    d.setRelayLensRef(lensRef("Lens:0"), true);
    // The rows run in order on the same object, so each expectation includes the earlier rows'
    // effect. "na" keeps Lens:0, a plain text becomes "Lens:" plus the text, and a path keeps what
    // follows its first slash. With both keys the object under RelayLensRef wins, and the null in
    // the last row keeps the Lens:9 of the row before.
    const std::pair<const char*, const char*> relay[] = {
        {R"({"RelayLens":"na"})", "Lens:0"},
        {R"({"RelayLens":"relay"})", "Lens:relay"},
        {R"({"RelayLens":"stand/tube/relay"})", "Lens:tube/relay"},
        {R"({"RelayLensRef":{"ID":"Lens:9"},"RelayLens":"x"})", "Lens:9"},  // the ordinary key wins
        {R"({"RelayLens":null})", "Lens:9"},
    };
    for (const auto& [json, id] : relay) {
        d.fromJsonString(json, false);
        EXPECT_EQ(d.getRelayLensRef()->getID()->get(), id) << json;
    }
    // The short form must be a string; a number raises the JSON library's type error.
    EXPECT_TRUE(
        endsWith(typeError([&] { d.fromJsonString(R"({"RelayLens":3})", false); }), "type must be string, but is number"));

    // The short annotation forms follow the same rules: "a/1" gives Annotation:1, "na" is dropped
    // and "2" gives Annotation:2, with the AnnotationRef entries after them. A boolean reads as a
    // number, so true becomes 1, and the integer 2 becomes 2.0. WavelengthRange entries may leave
    // out CutOff and the profile because JSON checks no required attributes.
    d.fromJsonString(R"({"Manufacturer":"H","Annotation":["a/1","na","2"],"AnnotationRef":[{"ID":"Annotation:3"}],
                         "MaxBitDepth":"8bit","QuantumEfficiency":true,"ElectronicConversionFactor":2,
                         "WavelengthRange":[{"CutOn":400},{"CutOn":600,"WavelengthProfile":"Edge"}],"MapAnnotation":[{}]})",
                     true);
    EXPECT_EQ(d.getManufacturer(), "H");
    EXPECT_EQ(annotationIds(d), (Strings{"Annotation:1", "Annotation:2", "Annotation:3"}));
    EXPECT_EQ(d.getMaxBitDepth()->get(), "8bit");
    EXPECT_EQ(d.getQuantumEfficiency(), 1.f);
    EXPECT_EQ(d.getElectronicConversionFactor(), 2.f);
    ASSERT_EQ(d.getWavelengthRange_List().size(), 2u);
    EXPECT_EQ(d.getWavelengthRange_List()[1]->getCutOn()->get(), 600.f);
    EXPECT_EQ(d.getWavelengthRange_List()[1]->getWavelengthProfile(), "Edge");

    // A failing single member leaves the lists, which are read after it, as they were.
    EXPECT_TRUE(
        endsWith(typeError([&] { d.fromJsonString(R"({"ReadOutNoise":"1.5"})", false); }), "type must be number, but is string"));
    // The earlier three references are still there after the type error.
    EXPECT_EQ(d.getAnnotationRef_List().size(), 3u);
    // Under the flag JSON checks enumeration values too.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"Mount":"M42"})", true); }),
              "Invalid DetectorMount_Type value: M42");

    // null empties the class's own lists only; another value reaches the base as well.
    EXPECT_TRUE(d.getMapAnnotation_List().empty());  // emptied by the base, which reads first
    d.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    d.fromJsonString("null", true);
    EXPECT_TRUE(d.getAnnotationRef_List().empty());
    EXPECT_TRUE(d.getWavelengthRange_List().empty());
    // The MapAnnotation added just before survives the null, and so does the Manufacturer read
    // earlier.
    EXPECT_EQ(d.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(d.getManufacturer(), "H");
    d.addToAnnotationRef_List(annotationRef("Annotation:4"), true);
    // An array is neither an object nor null: the lists of both levels are emptied, but no
    // attribute is read, so QuantumEfficiency stays 1.
    d.fromJsonString("[1,2]", true);
    EXPECT_TRUE(d.getAnnotationRef_List().empty());
    EXPECT_TRUE(d.getMapAnnotation_List().empty());
    EXPECT_EQ(d.getQuantumEfficiency(), 1.f);
    EXPECT_TRUE(
        startsWith(messageOf<MerivantOVKException>([&] { d.fromJsonString("{", false); }), "Failed to parse JSON in Detector: "));
}

TEST(Detectors, NestedWavelengthRange) {
    using Range = Detector_Type::InlineWavelengthRange;
    Range r;
    // The nested class writes under its XML name, WavelengthRange, not under its type name.
    EXPECT_EQ(r.toXmlString(false), kDecl + "<WavelengthRange />\n");
    // The three required attributes are checked in order: CutOn, then CutOff, then
    // WavelengthProfile.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
              "Attribut CutOn in InlineWavelengthRange is required");
    r.setCutOn(number<PositiveFloat_Type>(500), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
              "Attribut CutOff in InlineWavelengthRange is required");
    r.setCutOff(number<PositiveFloat_Type>(550.5f), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
              "Attribut WavelengthProfile in InlineWavelengthRange is required");
    r.setWavelengthProfile("", true);  // the empty set admits every text
    // 1234567 is written as 1.23457e+06. PeakWavelength comes first in the output, and validation
    // adds nm units after CutOn and CutOff.
    r.setPeakWavelength(1234567, true);
    EXPECT_EQ(r.toXmlString(true),
              kDecl + R"(<WavelengthRange PeakWavelength="1.23457e+06" CutOn="500" CutOnUnit="nm" CutOff="550.5" )"
                      R"(CutOffUnit="nm" WavelengthProfile="" />)"
                      "\n");
    EXPECT_FALSE(r.hasCutOnUnit());
    // The profile has no allowed values, which is why the empty text above was accepted.
    EXPECT_TRUE(Range::getWavelengthProfileAllowedValues().empty());

    // Reading with the flag: the members before a missing one are read, the later ones kept.
    r.setCutOffUnit(value<UnitsLength_Type>("µm"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { r.fromXmlString(R"(<WavelengthRange PeakWavelength="500nm" CutOn="480" CutOnUnit="mm"/>)", true); }),
              "Attribut CutOff in InlineWavelengthRange is required");
    // "500nm" reads as 500 and CutOnUnit, before CutOff, takes "mm"; CutOff and CutOffUnit keep
    // 550.5 and µm.
    EXPECT_EQ(r.getPeakWavelength(), 500.f);
    EXPECT_EQ(r.getCutOnUnit()->get(), "mm");
    EXPECT_EQ(r.getCutOff()->get(), 550.5f);
    EXPECT_EQ(r.getCutOffUnit()->get(), "µm");
    // Without the flag every member takes the text's state, so those missing from it become
    // absent.
    r.fromXmlString("<WavelengthRange/>", false);
    EXPECT_FALSE(r.hasCutOffUnit());
    EXPECT_FALSE(r.hasWavelengthProfile());
    // CutOn 0 fails the positive-float check under the flag; the message goes on with the value.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKValidationException>([&] {
                               r.fromXmlString(R"(<WavelengthRange CutOn="0" CutOff="1" WavelengthProfile="a"/>)", true);
                           }),
                           "Invalid PositiveFloat_Type value "));

    // Unlike the Detector base, the nested class checks its root, and its messages use the name
    // Detector_Type::WavelengthRange.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<Range/>", false); }),
              "Failed to parse XML in Detector_Type::WavelengthRange: root element should be WavelengthRange but is Range");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("", false); }),
              "Failed to parse XML in Detector_Type::WavelengthRange: No document element found");
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { r.fromJsonString("{,}", false); }),
                           "Failed to parse JSON in Detector_Type::WavelengthRange: "));

    // true reads as 1, CutOn 0 passes without the flag, and the null unit leaves CutOffUnit as it
    // was.
    r.fromJsonString(R"({"PeakWavelength":true,"CutOn":0,"WavelengthProfile":"Gauss","CutOffUnit":null})", false);
    EXPECT_EQ(r.getPeakWavelength(), 1.f);
    EXPECT_EQ(r.getCutOn()->get(), 0.f);
    r.fromJsonString("[1]", true);  // not an object: nothing is read
    EXPECT_EQ(r.getWavelengthProfile(), "Gauss");
    // Under the flag JSON checks values, so CutOn 0 is refused.
    EXPECT_THROW(r.fromJsonString(R"({"CutOn":0})", true), MerivantOVKValidationException);
    EXPECT_TRUE(endsWith(typeError([&] { r.fromJsonString(R"({"WavelengthProfile":3})", false); }),
                         "type must be string, but is number"));
    EXPECT_EQ(r.getTypeName(), "Detector_Type::InlineWavelengthRange");
    EXPECT_EQ(r.getXMLName(), "WavelengthRange");
}

// ---------------------------------------------------------------------------------------
// Detector settings

TEST(DetectorSettings, BaseAttributesInOrderAndTheirChecks) {
    DetectorSettings_Type s;
    // Empty settings write without any check.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<DetectorSettings />\n");
    // The settings base has four required attributes, each message naming DetectorSettings.
    expectRequiredInOrder(
        [&] { s.toXmlString(true); },
        {
            {"Attribut ID in DetectorSettings is required", [&] { s.setID(value<DetectorID_Type>("Detector:1"), true); }},
            {"Attribut EffectiveBitDepth in DetectorSettings is required",
             [&] { s.setEffectiveBitDepth(value<DigitizerType_Type>("12bit"), true); }},
            {"Attribut AnalogGain in DetectorSettings is required", [&] { s.setAnalogGain(1234567, true); }},
            {"Attribut AmplificationGain in DetectorSettings is required", [&] { s.setAmplificationGain(0.1f, true); }},
        });
    // AnalogGain 1234567 is written to six digits, and the validated output adds no defaults.
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       R"(<DetectorSettings ID="Detector:1" EffectiveBitDepth="12bit" AnalogGain="1.23457e+06" )"
                                       R"(AmplificationGain="0.1" />)"
                                       "\n");
    s.setOffsetMode(value<DetectorOffsetMode_Type>("Voltage"), true);
    s.setOffset(2.5f, true);
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    const std::string text = s.toXmlString(false);
    // Offset is placed before OffsetMode, and the MapAnnotation becomes a child element.
    EXPECT_EQ(text, kDecl + R"(<DetectorSettings ID="Detector:1" EffectiveBitDepth="12bit" AnalogGain="1.23457e+06" )"
                            R"(AmplificationGain="0.1" Offset="2.5" OffsetMode="Voltage">)"
                            "\n"
                            "  <MapAnnotation />\n</DetectorSettings>\n");
    // Reading back the six-digit text gives 1234570, not the 1234567 that was set.
    DetectorSettings_Type back;
    back.fromXmlString(text, false);
    EXPECT_EQ(back.getAnalogGain(), 1234570.f);  // six significant digits
    EXPECT_EQ(back.getMapAnnotation_List().size(), 1u);

    // The settings kinds in the same state raise the base's message.
    CameraSettings camera;
    GenericDetectorSettings generic;
    PointDetectorSettings point;
    // Each kind receives only ID and EffectiveBitDepth, so the third base check, AnalogGain, is
    // the first to fail.
    for (DetectorSettings_Type* kind : std::initializer_list<DetectorSettings_Type*>{&camera, &generic, &point}) {
        kind->setID(value<DetectorID_Type>("Detector:1"), true);
        kind->setEffectiveBitDepth(value<DigitizerType_Type>("8bit"), true);
    }
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { camera.toXmlString(true); }),
              "Attribut AnalogGain in DetectorSettings is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { generic.toXmlString(true); }),
              "Attribut AnalogGain in DetectorSettings is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { point.toXmlString(true); }),
              "Attribut AnalogGain in DetectorSettings is required");
}

TEST(DetectorSettings, BaseReading) {
    DetectorSettings_Type s;
    // The root's name is not checked.
    s.fromXmlString("<CameraSettings " + kSettingsAttrs + R"( Offset="2.5x" OffsetMode="Other"/>)", true);
    // "2.5x" reads as 2.5 and "Other" is an allowed OffsetMode.
    EXPECT_EQ(s.getAnalogGain(), 2.f);
    EXPECT_EQ(s.getOffset(), 2.5f);
    EXPECT_EQ(s.getOffsetMode()->get(), "Other");

    // The earlier read left AmplificationGain 300 and Offset 2.5; this text misses
    // AmplificationGain, so only ID and AnalogGain, before it, are read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString(R"(<DetectorSettings ID="Detector:2" EffectiveBitDepth="14bit" AnalogGain="3"/>)", true);
              }),
              "Attribut AmplificationGain in DetectorSettings is required");
    EXPECT_EQ(s.getID()->get(), "Detector:2");
    EXPECT_EQ(s.getAnalogGain(), 3.f);
    EXPECT_EQ(s.getAmplificationGain(), 300.f);
    EXPECT_EQ(s.getOffset(), 2.5f);

    // "none" has no numeric prefix. ID, absent from the text and before AnalogGain, is cleared,
    // and the failing AnalogGain is left absent.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString(R"(<DetectorSettings AnalogGain="none"/>)", false); }),
              "stof");
    EXPECT_FALSE(s.hasID());
    EXPECT_FALSE(s.hasAnalogGain());
    EXPECT_EQ(s.getOffset(), 2.5f);  // after the failing member: kept
    // A complete read without the flag also clears Offset, which the text lacks.
    s.fromXmlString("<DetectorSettings/>", false);
    EXPECT_FALSE(s.hasOffset());
    // An empty text has no root element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("", false); }),
              "Failed to parse XML in DetectorSettings: No document element found");

    // JSON: absent and null keys keep; null reads nothing, not even the inherited lists.
    s.setOffset(1, true);
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // AnalogGain true reads as 1 and the null Offset keeps the 1 set above.
    s.fromJsonString(R"({"ID":"Detector:3","AnalogGain":true,"Offset":null,"OffsetMode":"Voltage"})", true);
    EXPECT_EQ(s.getID()->get(), "Detector:3");
    EXPECT_EQ(s.getAnalogGain(), 1.f);
    EXPECT_EQ(s.getOffset(), 1.f);
    // The base empties its lists on every object it reads, even when the object names none of
    // them.
    EXPECT_EQ(s.getMapAnnotation_List().size(), 0u);  // the base empties its lists
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    s.fromJsonString("7", true);  // reaches the base only
    EXPECT_EQ(s.getOffsetMode()->get(), "Voltage");
    // The JSON type check applies whatever the flag.
    EXPECT_TRUE(
        endsWith(typeError([&] { s.fromJsonString(R"({"AnalogGain":"2"})", true); }), "type must be number, but is string"));
    // Under the flag "volt" is refused; only the exact "Voltage" is in the set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"OffsetMode":"volt"})", true); }),
              "Invalid DetectorOffsetMode_Type value: volt");
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { s.fromJsonString("", false); }),
                           "Failed to parse JSON in DetectorSettings: "));
    s.fromJsonString("{}", true);  // no required attribute is checked in JSON
}

TEST(DetectorSettings, GenericSettingsAreTheBaseUnderTheirOwnName) {
    DetectorSettings_Type base;
    GenericDetectorSettings generic;
    completeSettings(base);
    completeSettings(generic);
    base.setOffset(-1, true);
    generic.setOffset(-1, true);
    // The generic settings write exactly the base's text under another root name.
    EXPECT_EQ(generic.toXmlString(true), renamed(base.toXmlString(true), "DetectorSettings", "GenericDetectorSettings"));
    EXPECT_EQ(generic.toXmlString(true), kDecl + "<GenericDetectorSettings " + kSettingsAttrs + " Offset=\"-1\" />\n");
    // A validated read whose text lacks Offset clears the -1 set above.
    generic.fromXmlString(
        R"(<GenericDetectorSettings ID="Detector:5" EffectiveBitDepth="32bit" AnalogGain="1" AmplificationGain="1"/>)", true);
    EXPECT_EQ(generic.getID()->get(), "Detector:5");
    EXPECT_FALSE(generic.hasOffset());
    // The required check names DetectorSettings, the class that declares ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { generic.fromXmlString("<GenericDetectorSettings/>", true); }),
              "Attribut ID in DetectorSettings is required");
    // JSON checks the value against the set but no required attribute, so a single key suffices.
    generic.fromJsonString(R"({"EffectiveBitDepth":"64bit"})", true);
    EXPECT_EQ(generic.getEffectiveBitDepth()->get(), "64bit");
}

// ---------------------------------------------------------------------------------------
// Generic detectors

TEST(GenericDetectors, MapIsTheLastChildAndIsKept) {
    GenericDetector g;
    completeDetector(g);
    g.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    // Map is not required: the validated write succeeds without it.
    EXPECT_EQ(g.toXmlString(true), kDecl + "<GenericDetector " + kDetectorValidated +
                                       ">\n  <AnnotationRef ID=\"Annotation:1\" />\n</GenericDetector>\n");
    auto map = std::make_shared<Map_Type>();
    // One M entry with key gain and text high.
    auto m = std::make_shared<Map_Type::InlineM>();
    m->setK("gain", true);
    m->set("high", true);
    map->addToM_List(m, true);
    g.setMap(map, true);
    const std::string text = g.toXmlString(false);
    // Map is written after AnnotationRef, its entries indented one level deeper.
    EXPECT_EQ(text, kDecl + "<GenericDetector " + kDetectorPlain +
                        ">\n  <AnnotationRef ID=\"Annotation:1\" />\n  <Map>\n    <M K=\"gain\">high</M>\n  </Map>\n"
                        "</GenericDetector>\n");

    GenericDetector back;
    std::string twoMaps = text;
    // rfind places a second Map just before the root's closing tag.
    twoMaps.insert(twoMaps.rfind("</GenericDetector>"), "<Map><M K=\"x\">y</M></Map>");
    back.fromXmlString(twoMaps, true);
    ASSERT_EQ(back.getMap()->getM_List().size(), 1u);  // the first Map only
    EXPECT_EQ(back.getMap()->getM_List()[0]->getK(), "gain");
    // Writing again gives the original text, so the second Map left no trace.
    EXPECT_EQ(back.toXmlString(false), text);

    // A read without Map keeps the one already held, as the base keeps RelayLensRef; neither a
    // null Map nor a null document removes it.
    back.fromXmlString("<GenericDetector/>", false);
    back.fromJsonString(R"({"Map":null})", false);
    back.fromJsonString("null", false);
    EXPECT_TRUE(back.hasMap());
    EXPECT_TRUE(back.getAnnotationRef_List().empty());
    // M entries carry their element text under "#text", and the Annotation short form may be one
    // string rather than a list. The two entries replace the earlier one.
    back.fromJsonString(R"({"Map":{"M":[{"K":"a","#text":"1"},{"K":"b","#text":"2"}]},"Annotation":"3"})", false);
    EXPECT_EQ(back.getMap()->getM_List().size(), 2u);
    EXPECT_EQ(annotationIds(back), Strings{"Annotation:3"});
    // Asking for an absent Map throws instead of giving an empty pointer.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { GenericDetector().getMap(); }), "Map has no value");
    // A validated read of an empty element fails at the first attribute of ManufacturerSpec, the
    // outermost base.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { GenericDetector().fromXmlString("<GenericDetector/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
}

// ---------------------------------------------------------------------------------------
// Point detectors

TEST(PointDetectors, KindsWriteTheBaseThenTheirOwnAttributes) {
    PointDetector_Type base;
    HybridPhotoDetector hybrid;
    // The base class and a kind with no attributes of its own are filled the same way so that
    // their texts can be compared.
    for (PointDetector_Type* d : std::initializer_list<PointDetector_Type*>{&base, &hybrid}) {
        completeDetector(*d);
        // With the detector part complete, Coating is the first PointDetector requirement.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d->toXmlString(true); }),
                  "Attribut Coating in PointDetector is required");
        d->setRadiantSensitivityUnit(value<UnitsPower_Type>("mW"), true);
        d->setResponseTime(1234567, true);
        d->setSignalProcessing(std::make_shared<SignalProcessingMode_Type>(), true);
        d->getSignalProcessing()->set("Digital", false);  // written unchecked
        d->setCoating(value<CoatingMaterial_Type>("Gallius arsenide"), true);
        d->addToAnnotationRef_List(annotationRef("Annotation:2"), true);
    }
    // The own attributes follow the detector's in member order, not in the order they were set.
    const std::string own = R"( Coating="Gallius arsenide" SignalProcessing="Digital" ResponseTime="1.23457e+06" )"
                            R"(RadiantSensitivityUnit="mW")";
    EXPECT_EQ(base.toXmlString(true), kDecl + "<PointDetector " + kDetectorValidated + own +
                                          ">\n  <AnnotationRef ID=\"Annotation:2\" />\n</PointDetector>\n");
    // HybridPhotoDetector writes PointDetector's text under its own root, with and without
    // validation.
    EXPECT_EQ(hybrid.toXmlString(true), renamed(base.toXmlString(true), "PointDetector", "HybridPhotoDetector"));
    EXPECT_EQ(hybrid.toXmlString(false), renamed(base.toXmlString(false), "PointDetector", "HybridPhotoDetector"));

    PhotoMultiplierTube pmt;
    completeDetector(pmt);
    pmt.setCoating(value<CoatingMaterial_Type>("Bi-alkali"), true);
    // After Coating, PhotoMultiplierTube requires CollectionEfficiency and then Multianode.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { pmt.toXmlString(true); }),
              "Attribut CollectionEfficiency in PhotoMultiplierTube is required");
    pmt.setCollectionEfficiency(number<PercentFraction_Type>(0.25f), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { pmt.toXmlString(true); }),
              "Attribut Multianode in PhotoMultiplierTube is required");
    pmt.setHeadOn(true, true);
    pmt.setMultianodeArrangement(value<MultianodeArrangement_Type>("Square"), true);
    pmt.setMultianodeChannelNr(-3, true);
    pmt.setMultianode(false, true);
    pmt.setDeadTime(0.5f, true);
    // Booleans are written as true and false, the negative channel number is accepted, and HeadOn,
    // set first, is written last.
    EXPECT_EQ(pmt.toXmlString(true), kDecl + "<PhotoMultiplierTube " + kDetectorValidated +
                                         R"( Coating="Bi-alkali" DeadTime="0.5" CollectionEfficiency="0.25" Multianode="false" )"
                                         R"(MultianodeChannelNr="-3" MultianodeArrangement="Square" HeadOn="true" />)"
                                         "\n");

    PhotoDiode diode;
    // Without the flag the own attributes are written with no Coating present.
    EXPECT_EQ(diode.toXmlString(false), kDecl + "<PhotoDiode />\n");
    diode.setPINJunction(false, true);
    diode.setAvalanche(true, true);
    completeDetector(diode);
    // PhotoDiode inherits the Coating requirement from PointDetector.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { diode.toXmlString(true); }),
              "Attribut Coating in PointDetector is required");
    EXPECT_EQ(diode.toXmlString(false), kDecl + "<PhotoDiode " + kDetectorPlain +
                                            R"( Avalanche="true" PINJunction="false" />)"
                                            "\n");
}

TEST(PointDetectors, ReadingXml) {
    // Without Coating: the message comes after the base was read, before any own member changes.
    HybridPhotoDetector h;
    h.setDeadTime(3, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { h.fromXmlString("<HybridPhotoDetector " + kDetectorPlain + R"( DeadTime="9"/>)", true); }),
              "Attribut Coating in PointDetector is required");
    EXPECT_EQ(h.getID()->get(), "Detector:1");
    EXPECT_EQ(h.getDeadTime(), 3.f);
    // Without the flag DeadTime, missing from the text, is cleared, and "2.5ns" reads as 2.5.
    h.fromXmlString(R"(<HybridPhotoDetector Coating="Other" SignalProcessing="PhotonCounting" ResponseTime="2.5ns" )"
                    R"(ResponseTimeUnit="ns" RadiantSensitivityUnit="%"/>)",
                    false);
    EXPECT_FALSE(h.hasDeadTime());
    EXPECT_EQ(h.getResponseTime(), 2.5f);
    EXPECT_EQ(h.getSignalProcessing()->get(), "PhotonCounting");
    // SignalProcessing is refused and left absent; ResponseTime, after it, keeps 2.5.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  h.fromXmlString("<HybridPhotoDetector " + kDetectorPlain + R"( Coating="Other" SignalProcessing="analog"/>)",
                                  true);
              }),
              "Invalid SignalProcessingMode_Type value: analog");
    EXPECT_FALSE(h.hasSignalProcessing());
    EXPECT_EQ(h.getResponseTime(), 2.5f);
    // An empty number text raises invalid_argument.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { h.fromXmlString(R"(<HybridPhotoDetector ResponseTime=""/>)", false); }),
              "stof");
    // A kind checks its root: the PointDetector text is refused as a whole.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { h.fromXmlString(PointDetector_Type().toXmlString(false), false); }),
              "Failed to parse XML in HybridPhotoDetector: root element should be HybridPhotoDetector but is PointDetector");
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { h.fromXmlString("<HybridPhotoDetector", false); }),
                           "Failed to parse XML in HybridPhotoDetector: "));
    // The base reads any root.
    PointDetector_Type p;
    // Avalanche is not a PointDetector member and is ignored.
    p.fromXmlString(R"(<PhotoDiode Coating="Multi-alkali" DeadTimeUnit="µs" Avalanche="1"/>)", false);
    EXPECT_EQ(p.getCoating()->get(), "Multi-alkali");
    EXPECT_EQ(p.getDeadTimeUnit()->get(), "µs");

    PhotoMultiplierTube pmt;
    pmt.setHeadOn(false, true);
    pmt.setMultianodeChannelNr(4, true);
    const std::string pmtHead = "<PhotoMultiplierTube " + kDetectorPlain + " Coating=\"Bi-alkali\"";
    // Coating is present, so CollectionEfficiency is the first missing requirement.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { pmt.fromXmlString(pmtHead + "/>", true); }),
              "Attribut CollectionEfficiency in PhotoMultiplierTube is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { pmt.fromXmlString(pmtHead + R"( CollectionEfficiency="0.3" MultianodeChannelNr="8"/>)", true); }),
              "Attribut Multianode in PhotoMultiplierTube is required");
    // CollectionEfficiency, before Multianode, was read; MultianodeChannelNr, after it, keeps 4
    // rather than the text's 8.
    EXPECT_EQ(pmt.getCollectionEfficiency()->get(), 0.3f);
    EXPECT_EQ(pmt.getMultianodeChannelNr(), 4);
    // 1.5 lies outside the percent fraction's range and is refused under the flag.
    EXPECT_THROW(pmt.fromXmlString(pmtHead + R"( CollectionEfficiency="1.5" Multianode="0"/>)", true),
                 MerivantOVKValidationException);
    // Without the flag 1.5 is stored, "1" reads as true and " 12abc" as 12; HeadOn, absent from
    // the text, is cleared.
    pmt.fromXmlString(pmtHead + R"( CollectionEfficiency="1.5" Multianode="1" MultianodeChannelNr=" 12abc" )"
                                R"(MultianodeArrangement="Hexagonal"/>)",
                      false);
    EXPECT_EQ(pmt.getCollectionEfficiency()->get(), 1.5f);
    EXPECT_TRUE(pmt.getMultianode());
    EXPECT_EQ(pmt.getMultianodeChannelNr(), 12);
    EXPECT_FALSE(pmt.hasHeadOn());
    // The stored values are written back in canonical form, Multianode as true.
    EXPECT_EQ(pmt.toXmlString(false), kDecl + pmtHead +
                                          R"( CollectionEfficiency="1.5" Multianode="true" MultianodeChannelNr="12" )"
                                          R"(MultianodeArrangement="Hexagonal" />)"
                                          "\n");
    // Hexagonal is not in the MultianodeArrangement set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  pmt.fromXmlString(pmtHead + R"( CollectionEfficiency="1" Multianode="0" MultianodeArrangement="Hexagonal"/>)",
                                    true);
              }),
              "Invalid MultianodeArrangement_Type value: Hexagonal");
    // The channel number goes through the long long conversion: no digits raise invalid_argument,
    // twenty digits out_of_range.
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { pmt.fromXmlString(R"(<PhotoMultiplierTube MultianodeChannelNr="letters"/>)", false); }),
              "stoll");
    EXPECT_EQ(messageOf<std::out_of_range>(
                  [&] { pmt.fromXmlString(R"(<PhotoMultiplierTube MultianodeChannelNr="99999999999999999999"/>)", false); }),
              "stoll");
    // Booleans that are not among the accepted forms, here yes, the empty text and upper-case
    // TRUE, raise this message with the text.
    for (const char* text : {"yes", "", "TRUE"})
        EXPECT_EQ(messageOf<MerivantOVKException>(
                      [&] { pmt.fromXmlString(std::string(R"(<PhotoMultiplierTube Multianode=")") + text + "\"/>", false); }),
                  std::string(text) + " is not a correct boolen value");

    PhotoDiode diode;
    diode.setAvalanche(true, true);
    // Avalanche, absent from the text, is cleared, and "0" reads as false.
    diode.fromXmlString(R"(<PhotoDiode PINJunction="0"/>)", false);
    EXPECT_FALSE(diode.hasAvalanche());
    EXPECT_FALSE(diode.getPINJunction());
    EXPECT_EQ(
        messageOf<MerivantOVKException>([&] { diode.fromXmlString(R"(<PhotoDiode Avalanche="1" PINJunction="TRUE"/>)", false); }),
        "TRUE is not a correct boolen value");
    // Avalanche, before the refused PINJunction, had already been read as true.
    EXPECT_TRUE(diode.getAvalanche());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { diode.fromXmlString("<PhotoMultiplierTube/>", false); }),
              "Failed to parse XML in PhotoDiode: root element should be PhotoDiode but is PhotoMultiplierTube");
}

TEST(PointDetectors, ReadingJson) {
    PhotoMultiplierTube pmt;
    pmt.setDeadTime(3, true);
    // Members of all three levels come from one object: RelayLens is the short form, true reads as
    // 1, the null DeadTime keeps 3, 2.9 is truncated to 2 and 1.5 passes without the flag.
    pmt.fromJsonString(R"({"Manufacturer":"H","Coating":"Bi-alkali","ResponseTime":true,"DeadTime":null,
                           "CollectionEfficiency":1.5,"Multianode":true,"MultianodeChannelNr":2.9,"HeadOn":false,
                           "MultianodeArrangement":"Linear","RelayLens":"r"})",
                       false);
    EXPECT_EQ(pmt.getManufacturer(), "H");
    EXPECT_EQ(pmt.getRelayLensRef()->getID()->get(), "Lens:r");
    EXPECT_EQ(pmt.getResponseTime(), 1.f);
    EXPECT_EQ(pmt.getDeadTime(), 3.f);
    EXPECT_EQ(pmt.getCollectionEfficiency()->get(), 1.5f);
    EXPECT_EQ(pmt.getMultianodeChannelNr(), 2);
    pmt.fromJsonString(R"({"MultianodeChannelNr":true})", true);  // no required attribute is checked in JSON
    EXPECT_EQ(pmt.getMultianodeChannelNr(), 1);
    // Under the flag JSON refuses 1.5 as XML does.
    EXPECT_THROW(pmt.fromJsonString(R"({"CollectionEfficiency":1.5})", true), MerivantOVKValidationException);
    EXPECT_EQ(pmt.getCollectionEfficiency()->get(), 1.5f);
    // Strings, numbers and booleans are not converted into one another here, although a boolean
    // does read as a number.
    const std::pair<const char*, const char*> typeErrors[] = {
        {R"({"HeadOn":"true"})", "type must be boolean, but is string"},
        {R"({"Multianode":1})", "type must be boolean, but is number"},
        {R"({"MultianodeArrangement":3})", "type must be string, but is number"},
        {R"({"SignalProcessing":1})", "type must be string, but is number"},
        {R"({"ResponseTime":"fast"})", "type must be number, but is string"},
        {R"({"MultianodeChannelNr":[1]})", "type must be number, but is array"},
    };
    for (const auto& [json, tail] : typeErrors)
        EXPECT_TRUE(endsWith(typeError([&] { pmt.fromJsonString(json, false); }), tail)) << json;
    pmt.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    pmt.fromJsonString("null", false);  // nothing at all, not even the detector's lists
    EXPECT_EQ(pmt.getAnnotationRef_List().size(), 1u);
    pmt.fromJsonString("[]", false);  // only the bases see it
    // The array empties the lists but leaves HeadOn and Multianode as they were.
    EXPECT_TRUE(pmt.getAnnotationRef_List().empty());
    EXPECT_FALSE(pmt.getHeadOn());
    EXPECT_TRUE(pmt.getMultianode());

    PhotoDiode diode;
    // A null boolean leaves it absent.
    diode.fromJsonString(R"({"Avalanche":true,"PINJunction":null})", false);
    EXPECT_TRUE(diode.getAvalanche());
    EXPECT_FALSE(diode.hasPINJunction());
    EXPECT_TRUE(
        endsWith(typeError([&] { diode.fromJsonString(R"({"Avalanche":1})", false); }), "type must be boolean, but is number"));
    HybridPhotoDetector hybrid;
    // Unknown keys are ignored.
    hybrid.fromJsonString(R"({"Coating":"Other","kind":"PhotoDiode"})", true);
    EXPECT_EQ(hybrid.getCoating()->get(), "Other");
    EXPECT_EQ(
        messageOf<MerivantOVKValidationException>([&] { hybrid.fromJsonString(R"({"Coating":"Gallium arsenide"})", true); }),
        "Invalid CoatingMaterial_Type value: Gallium arsenide");
}

TEST(PointDetectors, Settings) {
    PointDetectorSettings s;
    // The base's requirements are checked before PointDetectorSettings' own.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in DetectorSettings is required");
    completeSettings(s);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Voltage in PointDetectorSettings is required");
    s.setVoltage(700, true);
    // Validation adds VoltageUnit mV after Voltage; the plain write below has no unit.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<PointDetectorSettings " + kSettingsAttrs +
                                       R"( Voltage="700" VoltageUnit="mV" />)"
                                       "\n");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<PointDetectorSettings " + kSettingsAttrs +
                                        R"( Voltage="700" />)"
                                        "\n");
    s.setPhotonCounting(false, true);
    s.setVoltageUnit(value<UnitsElectricPotential_Type>("V"), true);
    const std::string text = s.toXmlString(true);
    // A set unit replaces the default, and PhotonCounting follows it.
    EXPECT_EQ(text, kDecl + "<PointDetectorSettings " + kSettingsAttrs +
                        R"( Voltage="700" VoltageUnit="V" PhotonCounting="false" />)"
                        "\n");

    PointDetectorSettings r;
    // The validated text reads back to the same text.
    r.fromXmlString(text, true);
    EXPECT_EQ(r.toXmlString(true), text);
    // Without Voltage: raised after the base was read, the own members keep their values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  r.fromXmlString(
                      R"(<PointDetectorSettings ID="Detector:4" EffectiveBitDepth="8bit" AnalogGain="1" AmplificationGain="1"/>)",
                      true);
              }),
              "Attribut Voltage in PointDetectorSettings is required");
    // ID was read before the missing Voltage; Voltage and PhotonCounting keep their values.
    EXPECT_EQ(r.getID()->get(), "Detector:4");
    EXPECT_EQ(r.getVoltage(), 700.f);
    EXPECT_FALSE(r.getPhotonCounting());
    // Without the flag "mv" is stored unchecked and "1" reads as true; Voltage, absent, is
    // cleared.
    r.fromXmlString(R"(<PointDetectorSettings PhotonCounting="1" VoltageUnit="mv"/>)", false);
    EXPECT_FALSE(r.hasVoltage());
    EXPECT_TRUE(r.getPhotonCounting());
    EXPECT_EQ(r.getVoltageUnit()->get(), "mv");
    // Under the flag "mv" is refused; the set is matched exactly.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  r.fromXmlString("<PointDetectorSettings " + kSettingsAttrs + R"( Voltage="1" VoltageUnit="mv"/>)", true);
              }),
              "Invalid UnitsElectricPotential_Type value: mv");
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { r.fromXmlString("<PointDetectorSettings " + kSettingsAttrs + R"( Voltage=""/>)", true); }),
              "stof");
    EXPECT_EQ(
        messageOf<MerivantOVKException>([&] { r.fromXmlString(R"(<PointDetectorSettings PhotonCounting="TRUE"/>)", false); }),
        "TRUE is not a correct boolen value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<CameraSettings/>", false); }),
              "Failed to parse XML in PointDetectorSettings: root element should be PointDetectorSettings but is CameraSettings");

    // true reads as 1 for Voltage.
    r.fromJsonString(R"({"Voltage":true,"VoltageUnit":"kV","PhotonCounting":null})", true);
    EXPECT_EQ(r.getVoltage(), 1.f);
    EXPECT_EQ(r.getVoltageUnit()->get(), "kV");
    EXPECT_FALSE(r.hasPhotonCounting());  // reset by the failed boolean read above
    EXPECT_TRUE(
        endsWith(typeError([&] { r.fromJsonString(R"({"Voltage":"700"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(
        endsWith(typeError([&] { r.fromJsonString(R"({"PhotonCounting":0})", false); }), "type must be boolean, but is number"));
}

// ---------------------------------------------------------------------------------------
// Cameras

TEST(Cameras, BaseDefaultsAndRequiredAttributes) {
    Camera_Type c;
    EXPECT_EQ(c.toXmlString(false), kDecl + "<Camera />\n");
    completeDetector(c);
    // With ID removed the detector check fails before any camera check.
    c.resetID();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut ID in Detector is required");
    c.setID(value<DetectorID_Type>("Detector:1"), true);
    expectRequiredInOrder([&] { c.toXmlString(true); },
                          {
                              {"Attribut PixelWidth in Camera is required", [&] { c.setPixelWidth(6.45f, true); }},
                              {"Attribut PixelHeight in Camera is required", [&] { c.setPixelHeight(6.45f, true); }},
                              {"Attribut Illumination in Camera is required",
                               [&] { c.setIllumination(value<CameraIllumination_Type>("Back"), true); }},
                              {"Attribut PixelWellCapacity in Camera is required", [&] { c.setPixelWellCapacity(18000, true); }},
                              {"Attribut MaximumFrameRate in Camera is required", [&] { c.setMaximumFrameRate(30, true); }},
                              {"Attribut MaximumReadoutRate in Camera is required", [&] { c.setMaximumReadoutRate(40, true); }},
                          });
    // Validation adds each camera unit right after its value.
    EXPECT_EQ(c.toXmlString(true), kDecl + "<Camera " + kCameraValidated + " />\n");
    EXPECT_EQ(c.toXmlString(false), kDecl + "<Camera " + kCameraPlain + " />\n");
    EXPECT_FALSE(c.hasPixelWidthUnit());

    // Number formats and the optional members, in member order.
    c.setVerticalClockSpeed(0.0000125f, true);
    c.setColor(value<ColorMode_Type>("no-color"), true);
    c.setManufacturerOffet(16, true);
    c.setArrayHeight(-5, true);
    c.setArrayWidth(2048, true);
    c.setPixelWidth(1234567, true);
    c.getIllumination()->set("", false);  // present although empty
    // ArrayWidth and ArrayHeight precede PixelWidth, ManufacturerOffet and Color follow
    // Illumination, and VerticalClockSpeed comes last. The negative ArrayHeight is accepted, and
    // the empty Illumination passes the required check without its value being checked.
    EXPECT_EQ(c.toXmlString(true),
              kDecl + "<Camera " + kDetectorValidated +
                  R"( ArrayWidth="2048" ArrayHeight="-5" PixelWidth="1.23457e+06" PixelWidthUnit="µm" PixelHeight="6.45" )"
                  R"(PixelHeightUnit="µm" Illumination="" ManufacturerOffet="16" Color="no-color" PixelWellCapacity="18000" )"
                  R"(PixelWellCapacityUnit="e-" MaximumFrameRate="30" MaximumFrameRateUnit="fps" MaximumReadoutRate="40" )"
                  R"(MaximumReadoutRateUnit="MHz" VerticalClockSpeed="1.25e-05" VerticalClockSpeedUnit="µs" />)"
                  "\n");
}

TEST(Cameras, BaseReading) {
    Camera_Type c;
    completeCamera(c);
    // Set so the read can show it is cleared.
    c.setVerticalClockSpeed(2, true);
    // Any root; defaults are never applied; an attribute spelt ManufacturerOffset is another one.
    c.fromXmlString(R"(<CCD PixelWidth="6.45" ManufacturerOffset="3" ArrayWidth=" 2048px" ArrayHeight="0x10"/>)", false);
    EXPECT_EQ(c.getPixelWidth(), 6.45f);
    // " 2048px" gives 2048 and "0x10" gives 0: the integer conversion skips leading space and
    // stops at the first character that is not a decimal digit.
    EXPECT_EQ(c.getArrayWidth(), 2048);
    EXPECT_EQ(c.getArrayHeight(), 0);
    EXPECT_FALSE(c.hasManufacturerOffet());
    EXPECT_FALSE(c.hasPixelWidthUnit());
    // VerticalClockSpeed and ID, absent from the text, are cleared.
    EXPECT_FALSE(c.hasVerticalClockSpeed());
    EXPECT_FALSE(c.hasID());

    // With the flag: a missing required attribute leaves it and the later members as they were.
    c.setMaximumReadoutRate(1, true);
    c.setVerticalClockSpeed(2, true);
    // The erased attribute is 24 characters: a space, MaximumReadoutRate and ="40".
    std::string text = "<Camera " + kCameraPlain + R"( MaximumFrameRateUnit="Hz"/>)";
    text.replace(text.find(R"( MaximumReadoutRate="40")"), 24, "");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(text, true); }),
              "Attribut MaximumReadoutRate in Camera is required");
    // MaximumFrameRateUnit precedes MaximumReadoutRate and was read; MaximumReadoutRate and the
    // later VerticalClockSpeed keep their values.
    EXPECT_EQ(c.getMaximumFrameRateUnit()->get(), "Hz");
    EXPECT_EQ(c.getMaximumReadoutRate(), 1.f);
    EXPECT_EQ(c.getVerticalClockSpeed(), 2.f);
    // A refused value: the member is reset, the later ones are kept.
    std::string side = "<WaveFrontSensor " + kCameraPlain + "/>";
    // Replaces the quoted Back, six characters; the root is a sibling kind, which the base reads
    // like its own.
    side.replace(side.find("\"Back\""), 6, "\"Side\"");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(side, true); }),
              "Invalid CameraIllumination_Type value: Side");
    EXPECT_FALSE(c.hasIllumination());
    EXPECT_EQ(c.getMaximumReadoutRate(), 1.f);
    // Colour names are matched exactly: "No-color" is not "no-color".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { c.fromXmlString("<Camera " + kCameraPlain + R"( Color="No-color"/>)", true); }),
              "Invalid ColorMode_Type value: No-color");
    // Without the flag the refused text is stored.
    c.fromXmlString(side, false);
    EXPECT_EQ(c.getIllumination()->get(), "Side");

    // The flag picks the exception: true for invalid_argument, false for out_of_range. Integers go
    // through the long long conversion and floats through the float one; "e-" has no digits.
    const std::tuple<const char*, const char*, bool> bad[] = {
        {R"(ArrayWidth="wide")", "stoll", true},      {R"(ArrayWidth="99999999999999999999")", "stoll", false},
        {R"(PixelWidth="")", "stof", true},           {R"(PixelWidth="1e40")", "stof", false},
        {R"(PixelWellCapacity="e-")", "stoll", true},
    };
    for (const auto& [attr, what, invalid] : bad) {
        const std::string t = std::string("<Camera ") + attr + "/>";
        if (invalid)
            EXPECT_EQ(messageOf<std::invalid_argument>([&] { Camera_Type().fromXmlString(t, false); }), what) << attr;
        else
            EXPECT_EQ(messageOf<std::out_of_range>([&] { Camera_Type().fromXmlString(t, false); }), what) << attr;
    }
    // The conversions fail whatever the flag.
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { Camera_Type().fromXmlString("<Camera " + kCameraPlain + R"( ArrayWidth="wide"/>)", true); }),
              "stoll");
    // A text of whitespace only has no root element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString(" ", false); }),
              "Failed to parse XML in Camera: No document element found");
}

TEST(Cameras, BaseJson) {
    Camera_Type c;
    c.setPixelWidth(5, true);
    // Integers from JSON are truncated toward zero, 10.9 to 10 and -10.9 to -10; true is 1; the
    // null PixelWidth keeps 5; the ManufacturerOffset key is ignored; Model, a ManufacturerSpec
    // member, is read too.
    c.fromJsonString(R"({"ArrayWidth":10.9,"ArrayHeight":-10.9,"PixelWellCapacity":true,"PixelWidth":null,
                         "ManufacturerOffset":1,"ManufacturerOffet":2,"Color":"Bayer","MaximumFrameRateUnit":"fps",
                         "Model":"X"})",
                     true);
    EXPECT_EQ(c.getArrayWidth(), 10);
    EXPECT_EQ(c.getArrayHeight(), -10);
    EXPECT_EQ(c.getPixelWellCapacity(), 1);
    EXPECT_EQ(c.getPixelWidth(), 5.f);
    EXPECT_EQ(c.getManufacturerOffet(), 2.f);
    EXPECT_EQ(c.getColor()->get(), "Bayer");
    EXPECT_EQ(c.getModel(), "X");
    EXPECT_TRUE(
        endsWith(typeError([&] { c.fromJsonString(R"({"ArrayWidth":"2048"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { c.fromJsonString(R"({"Color":3})", false); }), "type must be string, but is number"));
    // "um" is not among the length units: refused under the flag, stored without it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromJsonString(R"({"PixelWidthUnit":"um"})", true); }),
              "Invalid UnitsLength_Type value: um");
    c.fromJsonString(R"({"PixelWidthUnit":"um"})", false);
    EXPECT_EQ(c.getPixelWidthUnit()->get(), "um");
    c.fromJsonString("{}", true);  // no required attribute is checked in JSON
    // null changes nothing, Model included.
    c.fromJsonString("null", true);
    EXPECT_EQ(c.getModel(), "X");
    // Content after a complete value fails the JSON parse.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { c.fromJsonString("{} {}", false); }),
                           "Failed to parse JSON in Camera: "));
}

TEST(Cameras, KindsAddTheirAttributesAfterTheCamera) {
    CCD ccd;
    completeCamera(ccd);
    // Validation adds RegisterWellCapacityUnit even with no RegisterWellCapacity set.
    EXPECT_EQ(ccd.toXmlString(true), kDecl + "<CCD " + kCameraValidated +
                                         R"( RegisterWellCapacityUnit="e-" />)"
                                         "\n");
    ccd.setRegisterWellCapacity(-7, true);
    ccd.setCCDArchitecture(value<CCDArchitecture_Type>("Full-frame"), true);
    ccd.setType(value<CCDType_Type>("EMCCD"), true);
    const std::string ccdText = ccd.toXmlString(true);
    // CCD's own attributes follow the camera's as Type, CCDArchitecture, RegisterWellCapacity and
    // its unit; the negative capacity is accepted.
    EXPECT_EQ(ccdText,
              kDecl + "<CCD " + kCameraValidated +
                  R"( Type="EMCCD" CCDArchitecture="Full-frame" RegisterWellCapacity="-7" RegisterWellCapacityUnit="e-" />)"
                  "\n");
    EXPECT_EQ(ccd.toXmlString(false), kDecl + "<CCD " + kCameraPlain +
                                          R"( Type="EMCCD" CCDArchitecture="Full-frame" RegisterWellCapacity="-7" />)"
                                          "\n");
    CCD ccdBack;
    // Reading the validated text stores its defaults, CCD's unit and the inherited camera units
    // alike.
    ccdBack.fromXmlString(ccdText, true);
    EXPECT_EQ(ccdBack.getRegisterWellCapacityUnit()->get(), "e-");
    EXPECT_EQ(ccdBack.toXmlString(true), ccdText);
    EXPECT_EQ(ccdBack.getPixelWidthUnit()->get(), "µm");

    CMOS cmos;
    completeCamera(cmos);
    cmos.resetPixelWidth();
    // CMOS adds no requirement, but the camera's still apply.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { cmos.toXmlString(true); }),
              "Attribut PixelWidth in Camera is required");
    cmos.setPixelWidth(6.45f, true);
    EXPECT_EQ(cmos.toXmlString(true), kDecl + "<CMOS " + kCameraValidated + " />\n");
    cmos.setType(value<CMOSType_Type>("Scientific"), true);
    EXPECT_EQ(cmos.toXmlString(false), kDecl + "<CMOS " + kCameraPlain +
                                           R"( Type="Scientific" />)"
                                           "\n");

    AnalogVideo video;
    EXPECT_EQ(video.toXmlString(false), kDecl + "<AnalogVideo />\n");
    completeCamera(video);
    // AnalogVideo adds neither attributes nor defaults.
    EXPECT_EQ(video.toXmlString(true), kDecl + "<AnalogVideo " + kCameraValidated + " />\n");

    IntensifiedCamera ic;
    completeCamera(ic);
    // IntensifiedCamera requires SensorType and then IntensifierType; the plain write needs
    // neither.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.toXmlString(true); }),
              "Attribut SensorType in IntensifiedCamera is required");
    EXPECT_EQ(ic.toXmlString(false), kDecl + "<IntensifiedCamera " + kCameraPlain + " />\n");
    ic.setSensorType(std::make_shared<SensorType_Type>(), true);  // an empty text counts as present
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.toXmlString(true); }),
              "Attribut IntensifierType in IntensifiedCamera is required");
    ic.setIntensifierType(value<IntensifierType_Type>("MicroChannelPlate"), true);
    // Validation adds a RegisterWellCapacityUnit default here as for CCD.
    EXPECT_EQ(ic.toXmlString(true), kDecl + "<IntensifiedCamera " + kCameraValidated +
                                        R"( SensorType="" IntensifierType="MicroChannelPlate" RegisterWellCapacityUnit="e-" />)"
                                        "\n");
    ic.setRegisterWellCapacity(5, true);
    EXPECT_EQ(ic.toXmlString(false), kDecl + "<IntensifiedCamera " + kCameraPlain +
                                         R"( SensorType="" IntensifierType="MicroChannelPlate" RegisterWellCapacity="5" />)"
                                         "\n");

    WaveFrontSensor wfs;
    completeCamera(wfs);
    EXPECT_EQ(wfs.toXmlString(true), kDecl + "<WaveFrontSensor " + kCameraValidated + " />\n");
    wfs.setSensitivity(number<PercentFraction_Type>(0.25f), true);
    wfs.setAccuracy(number<PercentFraction_Type>(0.5f), true);
    wfs.setType(value<WFSType_Type>("Shack-Hartmann"), true);
    const std::string wfsText = wfs.toXmlString(true);
    // The WaveFrontSensor attributes come out as Type, Accuracy, Sensitivity, the reverse of the
    // order they were set.
    EXPECT_EQ(wfsText, kDecl + "<WaveFrontSensor " + kCameraValidated +
                           R"( Type="Shack-Hartmann" Accuracy="0.5" Sensitivity="0.25" />)"
                           "\n");
    WaveFrontSensor wfsBack;
    wfsBack.fromXmlString(wfsText, true);
    EXPECT_EQ(wfsBack.toXmlString(true), wfsText);
}

TEST(Cameras, KindsReading) {
    CCD ccd;
    ccd.setCCDArchitecture(value<CCDArchitecture_Type>("Interline"), true);
    ccd.setRegisterWellCapacity(1, true);
    // A refused Type: reset and absent, the later members keep their values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { ccd.fromXmlString("<CCD " + kCameraPlain + R"( Type="emccd" RegisterWellCapacity="9"/>)", true); }),
              "Invalid CCDType_Type value: emccd");
    EXPECT_FALSE(ccd.hasType());
    EXPECT_EQ(ccd.getCCDArchitecture()->get(), "Interline");
    // The camera part was read before CCD's own members.
    EXPECT_EQ(ccd.getPixelWidth(), 6.45f);
    // Without the flag "emccd" is stored, and " -12e3" gives -12 because the integer conversion
    // stops at the e.
    ccd.fromXmlString(R"(<CCD Type="emccd" CCDArchitecture="FullFrame" RegisterWellCapacity=" -12e3"/>)", false);
    EXPECT_EQ(ccd.getType()->get(), "emccd");
    EXPECT_EQ(ccd.getRegisterWellCapacity(), -12);
    // The text has no unit, so none is stored.
    EXPECT_FALSE(ccd.hasRegisterWellCapacityUnit());
    // One past the largest long long is out of range.
    EXPECT_EQ(
        messageOf<std::out_of_range>([&] { ccd.fromXmlString(R"(<CCD RegisterWellCapacity="9223372036854775808"/>)", false); }),
        "stoll");
    // -3.7 is truncated to -3. Type was cleared by the failed read above, which reset the members
    // before RegisterWellCapacity, and null keeps it absent.
    ccd.fromJsonString(R"({"RegisterWellCapacity":-3.7,"Type":null,"CCDArchitecture":"Other"})", true);
    EXPECT_EQ(ccd.getRegisterWellCapacity(), -3);
    EXPECT_FALSE(ccd.hasType());
    EXPECT_TRUE(endsWith(typeError([&] { ccd.fromJsonString(R"({"Type":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(endsWith(typeError([&] { ccd.fromJsonString(R"({"RegisterWellCapacity":"1"})", false); }),
                         "type must be number, but is string"));

    CMOS cmos;
    cmos.setType(value<CMOSType_Type>("Other"), true);
    // Without the flag an empty Type is stored and written as an empty attribute.
    cmos.fromXmlString(R"(<CMOS Type=""/>)", false);
    EXPECT_EQ(cmos.getType()->get(), "");
    EXPECT_EQ(cmos.toXmlString(false), kDecl + "<CMOS Type=\"\" />\n");
    // Under the flag the empty text is refused and Type left absent.
    EXPECT_EQ(
        messageOf<MerivantOVKValidationException>([&] { cmos.fromXmlString("<CMOS " + kCameraPlain + R"( Type=""/>)", true); }),
        "Invalid CMOSType_Type value: ");
    EXPECT_FALSE(cmos.hasType());
    cmos.fromJsonString(R"({"Type":"Other"})", true);
    cmos.fromJsonString(R"({"Type":null})", true);
    // The null kept Other.
    EXPECT_EQ(cmos.getType()->get(), "Other");
    cmos.fromXmlString("<CMOS/>", false);
    // A read whose text lacks Type clears it.
    EXPECT_FALSE(cmos.hasType());

    IntensifiedCamera ic;
    EXPECT_EQ(
        messageOf<MerivantOVKValidationException>([&] { ic.fromXmlString("<IntensifiedCamera " + kCameraPlain + "/>", true); }),
        "Attribut SensorType in IntensifiedCamera is required");
    EXPECT_EQ(ic.getMaximumReadoutRate(), 40.f);  // the inherited members were read first
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { ic.fromXmlString("<IntensifiedCamera " + kCameraPlain + R"( SensorType="CCD"/>)", true); }),
              "Attribut IntensifierType in IntensifiedCamera is required");
    // SensorType, before the missing IntensifierType, was read.
    EXPECT_EQ(ic.getSensorType()->get(), "CCD");
    // Lower-case "ccd" is stored without the flag, and " -5" gives -5.
    ic.fromXmlString(R"(<IntensifiedCamera SensorType="ccd" RegisterWellCapacity=" -5"/>)", false);
    EXPECT_EQ(ic.getSensorType()->get(), "ccd");
    EXPECT_EQ(ic.getRegisterWellCapacity(), -5);
    EXPECT_EQ(ic.toXmlString(false), kDecl + R"(<IntensifiedCamera SensorType="ccd" RegisterWellCapacity="-5" />)"
                                             "\n");
    // 2.9 is truncated to 2, and EBCCD is in the intensifier set.
    ic.fromJsonString(R"({"RegisterWellCapacity":2.9,"IntensifierType":"EBCCD"})", true);
    EXPECT_EQ(ic.getRegisterWellCapacity(), 2);
    // Under the flag the lower-case sensor type is refused in JSON as well.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.fromJsonString(R"({"SensorType":"ccd"})", true); }),
              "Invalid SensorType_Type value: ccd");

    WaveFrontSensor wfs;
    wfs.setSensitivity(number<PercentFraction_Type>(0.5f), true);
    // Accuracy 1.5 is refused; Sensitivity, after it, keeps 0.5.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKValidationException>(
                               [&] { wfs.fromXmlString("<WaveFrontSensor " + kCameraPlain + R"( Accuracy="1.5"/>)", true); }),
                           "Invalid PercentFraction_Type value "));
    EXPECT_EQ(wfs.getSensitivity()->get(), 0.5f);
    // Without the flag "Spot" and 1.5 are stored; Sensitivity, absent from the text, is cleared.
    wfs.fromXmlString(R"(<WaveFrontSensor Type="Spot" Accuracy="1.5"/>)", false);
    EXPECT_EQ(wfs.getType()->get(), "Spot");
    EXPECT_EQ(wfs.getAccuracy()->get(), 1.5f);
    EXPECT_FALSE(wfs.hasSensitivity());
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { wfs.fromXmlString(R"(<WaveFrontSensor Accuracy="n/a"/>)", false); }),
              "stof");
    // true reads as 1, and the null keeps Spot.
    wfs.fromJsonString(R"({"Accuracy":true,"Type":null})", true);
    EXPECT_EQ(wfs.getAccuracy()->get(), 1.f);
    EXPECT_TRUE(
        endsWith(typeError([&] { wfs.fromJsonString(R"({"Accuracy":"0.5"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { wfs.fromJsonString(R"({"Type":2})", false); }), "type must be string, but is number"));
}

TEST(Cameras, Settings) {
    CameraSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<CameraSettings />\n");
    // The settings base checks come before the camera's.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in DetectorSettings is required");
    completeSettings(s);
    expectRequiredInOrder(
        [&] { s.toXmlString(true); },
        {
            {"Attribut Binning in CameraSettings is required", [&] { s.setBinning(value<Binning_Type>("2x2"), true); }},
            {"Attribut PixelReadOutRate in CameraSettings is required", [&] { s.setPixelReadOutRate(0.5f, true); }},
            {"Attribut SensorExposureMode in CameraSettings is required",
             [&] { s.setSensorExposureMode(value<CMOSSensorExposureMode_Type>("Rolling shutter"), true); }},
            {"Attribut Integration in CameraSettings is required", [&] { s.setIntegration(number<PositiveInt_Type>(4), true); }},
            {"Attribut FrameRate in CameraSettings is required", [&] { s.setFrameRate(1234567, true); }},
        });
    const std::string text = s.toXmlString(true);
    // Validation adds the PixelReadOutRate, FrameRate and OperatingTemperature units, the last
    // with no temperature set.
    EXPECT_EQ(text, kDecl + "<CameraSettings " + kSettingsAttrs +
                        R"( Binning="2x2" PixelReadOutRate="0.5" PixelReadOutRateUnit="Hz" SensorExposureMode="Rolling shutter" )"
                        R"(Integration="4" FrameRate="1.23457e+06" FrameRateUnit="fps" OperatingTemperatureUnit="°C" />)"
                        "\n");
    // The temperature is written before its unit default.
    s.setOperatingTemperature(-20, true);
    s.getBinning()->set("3x3", false);  // written unchecked
    EXPECT_EQ(s.toXmlString(true),
              kDecl + "<CameraSettings " + kSettingsAttrs +
                  R"( Binning="3x3" PixelReadOutRate="0.5" PixelReadOutRateUnit="Hz" SensorExposureMode="Rolling shutter" )"
                  R"(Integration="4" FrameRate="1.23457e+06" FrameRateUnit="fps" OperatingTemperature="-20" )"
                  R"(OperatingTemperatureUnit="°C" />)"
                  "\n");
    s.setBinning(nullptr, true);  // an empty pointer is absent
    EXPECT_FALSE(s.hasBinning());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Binning in CameraSettings is required");

    CameraSettings r;
    r.fromXmlString(text, true);
    EXPECT_EQ(r.toXmlString(true), text);
    // Without Integration: the members before it are read, the later ones kept.
    r.setOperatingTemperature(5, true);
    // The text lacks Integration; its PixelReadOutRate "12.5MHz" reads as 12.5.
    std::string noIntegration =
        "<CameraSettings " + kSettingsAttrs +
        R"( Binning="1x1" PixelReadOutRate="12.5MHz" SensorExposureMode="Global shutter" FrameRate="1"/>)";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString(noIntegration, true); }),
              "Attribut Integration in CameraSettings is required");
    EXPECT_EQ(r.getBinning()->get(), "1x1");
    EXPECT_EQ(r.getPixelReadOutRate(), 12.5f);
    // PixelReadOutRateUnit, read earlier from the validated text, precedes Integration and is
    // absent here, so it is cleared.
    EXPECT_FALSE(r.hasPixelReadOutRateUnit());
    EXPECT_EQ(r.getIntegration()->get(), 4);
    EXPECT_EQ(r.getOperatingTemperature(), 5.f);
    // Without the flag the same text clears Integration and OperatingTemperature.
    r.fromXmlString(noIntegration, false);
    EXPECT_FALSE(r.hasIntegration());
    EXPECT_FALSE(r.hasOperatingTemperature());
    // Binning "3x3" is stored unchecked.
    r.fromXmlString(R"(<CameraSettings Binning="3x3"/>)", false);
    EXPECT_EQ(r.getBinning()->get(), "3x3");
    // Binning values are matched exactly: "2X2" is refused.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { r.fromXmlString("<CameraSettings " + kSettingsAttrs + R"( Binning="2X2"/>)", true); }),
              "Invalid Binning_Type value: 2X2");
    const std::string zero = "<CameraSettings " + kSettingsAttrs +
                             R"( Binning="1x1" PixelReadOutRate="1" SensorExposureMode="Other" Integration="0"/>)";
    // Integration 0 fails the positive-integer check under the flag and is stored without it.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString(zero, true); }),
                           "Invalid PositiveInt_Type value "));
    r.fromXmlString(zero, false);
    EXPECT_EQ(r.getIntegration()->get(), 0);
    // Integration goes through the int conversion, FrameRate through the float one.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { r.fromXmlString(R"(<CameraSettings Integration="x"/>)", false); }), "stoi");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { r.fromXmlString(R"(<CameraSettings FrameRate="1e40"/>)", false); }), "stof");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<PointDetectorSettings/>", false); }),
              "Failed to parse XML in CameraSettings: root element should be CameraSettings but is PointDetectorSettings");

    r.fromXmlString(R"(<CameraSettings OperatingTemperature="1"/>)", false);
    // The null keeps the OperatingTemperature 1 just read, and Integration 4.9 is truncated to 4.
    r.fromJsonString(R"({"Binning":"2x2","Integration":4.9,"FrameRate":30,"OperatingTemperature":null})", true);
    EXPECT_EQ(r.getBinning()->get(), "2x2");
    EXPECT_EQ(r.getIntegration()->get(), 4);
    EXPECT_EQ(r.getFrameRate(), 30.f);
    EXPECT_EQ(r.getOperatingTemperature(), 1.f);
    EXPECT_TRUE(
        endsWith(typeError([&] { r.fromJsonString(R"({"FrameRate":"30"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { r.fromJsonString(R"({"Binning":2})", false); }), "type must be string, but is number"));
    // Under the flag JSON refuses the 3x3 that the XML read above stored without it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromJsonString(R"({"Binning":"3x3"})", true); }),
              "Invalid Binning_Type value: 3x3");
    // An array and null both leave Binning as it was.
    r.fromJsonString("[1]", true);
    r.fromJsonString("null", true);
    EXPECT_EQ(r.getBinning()->get(), "2x2");
}

// ---------------------------------------------------------------------------------------
// Every element kind

TEST(DetectorsAndCameras, KindsCheckTheirRootAndNullChangesNothing) {
    // One element kind: its XML name, the object, and closures reading XML and JSON into it
    // without the flag.
    struct Row {
        std::string element;
        std::shared_ptr<OVKBaseClass> object;
        std::function<void(const std::string&)> xml, json;
    };
    // Generic over the kind's pointer type; each closure holds a copy of the shared pointer, so
    // the object lives as long as the row.
    auto row = [](auto object) {
        return Row{object->getXMLName(), object, [object](const std::string& t) { object->fromXmlString(t, false); },
                   [object](const std::string& t) { object->fromJsonString(t, false); }};
    };
    const std::vector<Row> rows = {
        row(std::make_shared<GenericDetector>()),
        row(std::make_shared<GenericDetectorSettings>()),
        row(std::make_shared<HybridPhotoDetector>()),
        row(std::make_shared<PhotoMultiplierTube>()),
        row(std::make_shared<PhotoDiode>()),
        row(std::make_shared<PointDetectorSettings>()),
        row(std::make_shared<CCD>()),
        row(std::make_shared<CMOS>()),
        row(std::make_shared<AnalogVideo>()),
        row(std::make_shared<IntensifiedCamera>()),
        row(std::make_shared<WaveFrontSensor>()),
        row(std::make_shared<CameraSettings>()),
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.element);
        const std::string prefix = "Failed to parse XML in " + r.element + ": ";
        // A base's element is not the kind's, and nothing is read before the check.
        const std::string base = r.element.find("Settings") != std::string::npos ? "DetectorSettings" : "Detector";
        // JSON has no root check, so the identifier is set; the null then changes nothing.
        r.json(R"({"ID":"Detector:7"})");
        r.json("null");
        // The base element is refused by its root name, so its ID is not read.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.xml("<" + base + " ID=\"Detector:1\"/>"); }),
                  prefix + "root element should be " + r.element + " but is " + base);
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.xml(""); }), prefix + "No document element found");
        EXPECT_TRUE(
            startsWith(messageOf<MerivantOVKException>([&] { r.json("{"); }), "Failed to parse JSON in " + r.element + ": "));
        // Neither the null nor the refused texts changed the identifier.
        const std::string id = [&] {
            // Detector_Type::fromBase gives null for a settings kind, which then goes through
            // DetectorSettings_Type.
            if (auto d = Detector_Type::fromBase(r.object)) return d->getID()->get();
            return DetectorSettings_Type::fromBase(r.object)->getID()->get();
        }();
        EXPECT_EQ(id, "Detector:7");
        // None of the listed kinds has subclasses.
        EXPECT_TRUE(r.object->getChildren().empty());
    }
}

TEST(DetectorsAndCameras, TypeQueries) {
    // getChildren lists direct subclasses only: the point detector and camera kinds appear under
    // their own bases, not under Detector.
    EXPECT_EQ(typeNames(Detector_Type().getChildren()), (Strings{"GenericDetector", "PointDetector_Type", "Camera_Type"}));
    EXPECT_EQ(typeNames(PointDetector_Type().getChildren()),
              (Strings{"HybridPhotoDetector", "PhotoDiode", "PhotoMultiplierTube"}));
    EXPECT_EQ(typeNames(Camera_Type().getChildren()),
              (Strings{"AnalogVideo", "IntensifiedCamera", "CMOS", "WaveFrontSensor", "CCD"}));
    EXPECT_EQ(typeNames(DetectorSettings_Type().getChildren()),
              (Strings{"GenericDetectorSettings", "PointDetectorSettings", "CameraSettings"}));
    Camera_Type camera;
    EXPECT_NE(camera.getChildren()[0], camera.getChildren()[0]);  // new objects every time

    const Strings detectorSubs = {"MapAnnotation",       "AdditionalVendorInformation",
                                  "FileAnnotation_Type", "Detector_Type::InlineWavelengthRange",
                                  "AnnotationRef",       "LensRef_Type"};
    // Every detector class, base or kind, reports the same six sub-element types.
    for (const auto& d : std::vector<std::shared_ptr<OVKBaseClass>>{
             std::make_shared<Detector_Type>(), std::make_shared<PointDetector_Type>(), std::make_shared<HybridPhotoDetector>(),
             std::make_shared<PhotoMultiplierTube>(), std::make_shared<PhotoDiode>(), std::make_shared<Camera_Type>(),
             std::make_shared<CCD>(), std::make_shared<CMOS>(), std::make_shared<AnalogVideo>(),
             std::make_shared<IntensifiedCamera>(), std::make_shared<WaveFrontSensor>()})
        EXPECT_EQ(typeNames(d->getSubElements()), detectorSubs) << d->getTypeName();
    Strings generic = detectorSubs;
    // GenericDetector adds Map_Type at the end of the list.
    generic.push_back("Map_Type");
    EXPECT_EQ(typeNames(GenericDetector().getSubElements()), generic);
    // The settings classes report Settings_Type's sub-elements unchanged.
    const Strings settingsSubs = typeNames(Settings_Type().getSubElements());
    for (const auto& s : std::vector<std::shared_ptr<OVKBaseClass>>{
             std::make_shared<DetectorSettings_Type>(), std::make_shared<GenericDetectorSettings>(),
             std::make_shared<PointDetectorSettings>(), std::make_shared<CameraSettings>()})
        EXPECT_EQ(typeNames(s->getSubElements()), settingsSubs) << s->getTypeName();
    EXPECT_TRUE(Detector_Type::InlineWavelengthRange().getSubElements().empty());

    // Down-casts follow the class tree.
    EXPECT_NE(Camera_Type::fromBase(std::make_shared<CCD>()), nullptr);
    EXPECT_NE(Detector_Type::fromBase(std::make_shared<WaveFrontSensor>()), nullptr);
    EXPECT_EQ(Camera_Type::fromBase(std::make_shared<Detector_Type>()), nullptr);
    EXPECT_NE(PointDetector_Type::fromBase(std::make_shared<PhotoDiode>()), nullptr);
    EXPECT_EQ(HybridPhotoDetector::fromBase(std::make_shared<PhotoDiode>()), nullptr);
    EXPECT_EQ(CCD::fromBase(nullptr), nullptr);
    auto hybrid = std::make_shared<HybridPhotoDetector>();
    // A matching type gives back the same object.
    EXPECT_EQ(HybridPhotoDetector::fromBase(hybrid), hybrid);
    // The cast keeps the object's dynamic type, so its XML name is CameraSettings.
    EXPECT_EQ(DetectorSettings_Type::fromBase(std::make_shared<CameraSettings>())->getXMLName(), "CameraSettings");

    // Detector_Type is among ManufacturerSpec_Type's children and DetectorSettings_Type among
    // Settings_Type's.
    std::vector<std::string> hardware = typeNames(ManufacturerSpec_Type().getChildren());
    EXPECT_NE(std::find(hardware.begin(), hardware.end(), "Detector_Type"), hardware.end());
    std::vector<std::string> settings = typeNames(Settings_Type().getChildren());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "DetectorSettings_Type"), settings.end());

    // The factory's enumerators, their values and the names of what it creates.
    const std::tuple<EOVKType, int, const char*, const char*> rows[] = {
        {EOVKType::COATING_MATERIAL_TYPE, 10641565, "CoatingMaterial", "CoatingMaterial"},
        {EOVKType::DETECTOR_MOUNT_TYPE, 10391672, "DetectorMount", "DetectorMount"},
        {EOVKType::DETECTOR_NOISE_MODEL_TYPE, 13362291, "DetectorNoiseModel", "DetectorNoiseModel"},
        {EOVKType::DETECTOR_OFFSET_MODE_TYPE, 8486896, "DetectorOffsetMode", "DetectorOffsetMode"},
        {EOVKType::DIGITIZER_TYPE_TYPE, 7967876, "DigitizerType", "DigitizerType"},
        {EOVKType::DETECTOR_TYPE_INLINE_WAVELENGTH_RANGE, 4547148, "Detector_Type::InlineWavelengthRange", "WavelengthRange"},
        {EOVKType::DETECTOR_TYPE, 2993420, "Detector_Type", "Detector"},
        {EOVKType::DETECTOR_SETTINGS_TYPE, 14721273, "DetectorSettings_Type", "DetectorSettings"},
        {EOVKType::GENERIC_DETECTOR, 11850773, "GenericDetector", "GenericDetector"},
        {EOVKType::GENERIC_DETECTOR_SETTINGS, 13570727, "GenericDetectorSettings", "GenericDetectorSettings"},
        {EOVKType::HYBRID_PHOTO_DETECTOR, 0xC67569, "HybridPhotoDetector", "HybridPhotoDetector"},
        {EOVKType::POINT_DETECTOR_TYPE, 0xA246A5, "PointDetector_Type", "PointDetector"},
        {EOVKType::SIGNAL_PROCESSING_MODE_TYPE, 0x68B8FE, "SignalProcessingMode", "SignalProcessingMode"},
        {EOVKType::PHOTO_MULTIPLIER_TUBE, 0x3E17DE, "PhotoMultiplierTube", "PhotoMultiplierTube"},
        {EOVKType::MULTIANODE_ARRANGEMENT_TYPE, 0x91AC2B, "MultianodeArrangement", "MultianodeArrangement"},
        {EOVKType::PHOTO_DIODE, 0x30E3FB, "PhotoDiode", "PhotoDiode"},
        {EOVKType::POINT_DETECTOR_SETTINGS, 0x98CDD7, "PointDetectorSettings", "PointDetectorSettings"},
        {EOVKType::CAMERA_TYPE, 0x5B3142, "Camera_Type", "Camera"},
        {EOVKType::CAMERA_ILLUMINATION_TYPE, 0xF7CF79, "CameraIllumination", "CameraIllumination"},
        {EOVKType::COLOR_MODE_TYPE, 0xD443FE, "ColorMode", "ColorMode"},
        {EOVKType::CCD, 0xE7AA8F, "CCD", "CCD"},
        {EOVKType::CCD_TYPE_TYPE, 0x467DC7, "CCDType", "CCDType"},
        {EOVKType::CCD_ARCHITECTURE_TYPE, 0x760891, "CCDArchitecture", "CCDArchitecture"},
        {EOVKType::CMOS, 0x93B2E4, "CMOS", "CMOS"},
        {EOVKType::CMOS_TYPE_TYPE, 0x52625D, "CMOSType", "CMOSType"},
        {EOVKType::ANALOG_VIDEO, 0x6E7185, "AnalogVideo", "AnalogVideo"},
        {EOVKType::INTENSIFIED_CAMERA, 0xC1DBB4, "IntensifiedCamera", "IntensifiedCamera"},
        {EOVKType::SENSOR_TYPE_TYPE, 0x8682D1, "SensorType", "SensorType"},
        {EOVKType::INTENSIFIER_TYPE_TYPE, 0x2C858, "IntensifierType", "IntensifierType"},
        {EOVKType::WAVE_FRONT_SENSOR, 0x3580AF, "WaveFrontSensor", "WaveFrontSensor"},
        {EOVKType::WFS_TYPE_TYPE, 0x4895E2, "WFSType", "WFSType"},
        {EOVKType::CAMERA_SETTINGS, 0x3B8A08, "CameraSettings", "CameraSettings"},
        {EOVKType::BINNING_TYPE, 0xA244DA, "Binning", "Binning"},
        {EOVKType::CMOS_SENSOR_EXPOSURE_MODE_TYPE, 0x3297E9, "CMOSSensorExposureMode", "CMOSSensorExposureMode"},
    };
    for (const auto& [type, v, typeName, xmlName] : rows) {
        SCOPED_TRACE(typeName);
        EXPECT_EQ(static_cast<int>(type), v);
        auto o = OVKUtils::createElementFromType(type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), type);
        EXPECT_EQ(o->getTypeName(), typeName);
        EXPECT_EQ(o->getXMLName(), xmlName);
    }
}

TEST(DetectorsAndCameras, EnumerationValueSets) {
    checkEnumeration<CoatingMaterial_Type>(
        "CoatingMaterial_Type", {"Bi-alkali", "Gallium arsenide phosphide", "Gallius arsenide", "Multi-alkali", "Other"});
    checkEnumeration<DetectorMount_Type>("DetectorMount_Type", {"C-mount", "D-SLR adapter", "Other", "SLR adapter", "T-mount"});
    checkEnumeration<DetectorNoiseModel_Type>("DetectorNoiseModel_Type", {"Gaussian", "Other", "Poisson"});
    checkEnumeration<DetectorOffsetMode_Type>("DetectorOffsetMode_Type",
                                              {"Arbitrary units", "Other", "Scaled percentage", "Voltage"});
    checkEnumeration<DigitizerType_Type>("DigitizerType_Type", {"12bit", "14bit", "16bit", "32bit", "64bit", "8bit"});
    checkEnumeration<MultianodeArrangement_Type>("MultianodeArrangement_Type", {"Linear", "Other", "Round", "Square"});
    checkEnumeration<SignalProcessingMode_Type>("SignalProcessingMode_Type", {"Analog", "Other", "PhotonCounting"});
    checkEnumeration<CameraIllumination_Type>("CameraIllumination_Type", {"Back", "Front", "Other"});
    checkEnumeration<ColorMode_Type>("ColorMode_Type", {"3-Sensor", "Bayer", "CYGM", "MultiLayer", "Other", "no-color"});
    checkEnumeration<CCDType_Type>("CCDType_Type", {"Conventional", "EMCCD", "Other"});
    checkEnumeration<CCDArchitecture_Type>("CCDArchitecture_Type", {"FrameTransfer", "Full-frame", "Interline", "Other"});
    checkEnumeration<CMOSType_Type>("CMOSType_Type", {"Conventional", "Other", "Scientific"});
    checkEnumeration<SensorType_Type>("SensorType_Type", {"CCD", "CMOS", "Other"});
    checkEnumeration<IntensifierType_Type>("IntensifierType_Type", {"Conventional", "EBCCD", "MicroChannelPlate", "Other"});
    checkEnumeration<WFSType_Type>("WFSType_Type", {"Interferometer", "Other", "Shack-Hartmann"});
    checkEnumeration<Binning_Type>("Binning_Type", {"1x1", "2x2", "4x4", "8x8", "Other"});
    checkEnumeration<CMOSSensorExposureMode_Type>("CMOSSensorExposureMode_Type", {"Global shutter", "Other", "Rolling shutter"});

    // Texts that look like values and are not.
    for (const char* text : {"8 bit", "8-bit", "8Bit", "10bit", "24bit", "Other"})
        EXPECT_THROW(DigitizerType_Type().set(text, true), MerivantOVKValidationException) << text;
    for (const char* text : {"Gallium arsenide", "Gallius Arsenide"})
        EXPECT_THROW(CoatingMaterial_Type().set(text, true), MerivantOVKValidationException) << text;
    // Assignment checks as set does with the flag, and every letter's case counts.
    EXPECT_THROW(ColorMode_Type() = "No-color", MerivantOVKValidationException);
    EXPECT_THROW(CameraIllumination_Type() = "front", MerivantOVKValidationException);
    EXPECT_THROW(WFSType_Type() = "other", MerivantOVKValidationException);
    EXPECT_THROW(Binning_Type() = "2X2", MerivantOVKValidationException);
    EXPECT_THROW(CMOSSensorExposureMode_Type() = "global shutter", MerivantOVKValidationException);
    EXPECT_THROW(CMOSType_Type() = "CMOS", MerivantOVKValidationException);
    // Streaming an enumeration writes its bare text.
    std::ostringstream os;
    os << *value<IntensifierType_Type>("EBCCD");
    EXPECT_EQ(os.str(), "EBCCD");
}

TEST(DetectorsAndCameras, Files) {
    ovktest::TempDir dir;
    const std::string missing = dir.file("none.xml");
    // A missing file raises the same message with its path, for XML and JSON, elements and
    // enumerations alike.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { HybridPhotoDetector().fromXmlFile(missing, false); }),
              "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { CameraSettings().fromJsonFile(missing, false); }),
              "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { CMOSType_Type().fromXmlFile(missing, false); }), "Failed to open " + missing);

    CCD ccd;
    completeCamera(ccd);
    ccd.setType(value<CCDType_Type>("Conventional"), true);
    ccd.toXmlFile(dir.file("ccd.xml"), true);
    // The file holds exactly the validated text.
    EXPECT_EQ(ovktest::readText(dir.file("ccd.xml")), ccd.toXmlString(true));
    CCD back;
    back.fromXmlFile(dir.file("ccd.xml"), true);
    EXPECT_EQ(back.toXmlString(true), ccd.toXmlString(true));
    ovktest::writeText(dir.file("pmt.json"), R"({"Coating":"Bi-alkali","Multianode":true})");
    PhotoMultiplierTube pmt;
    // JSON checks no required attribute, so Coating and Multianode are enough under the flag.
    pmt.fromJsonFile(dir.file("pmt.json"), true);
    EXPECT_TRUE(pmt.getMultianode());

    // An enumeration's file is its bare text, line ends included.
    CMOSType_Type type;
    type.set("Scientific", true);
    type.toXmlFile(dir.file("type.txt"), true);
    // The enumeration's file has neither declaration nor trailing newline.
    EXPECT_EQ(ovktest::readText(dir.file("type.txt")), "Scientific");
    ovktest::writeText(dir.file("back.txt"), "Back\n");
    CameraIllumination_Type illumination;
    // The newline is kept as part of the text, so the check refuses it and the unchecked read
    // stores it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { illumination.fromXmlFile(dir.file("back.txt"), true); }),
              "Invalid CameraIllumination_Type value: Back\n");
    illumination.fromXmlFile(dir.file("back.txt"), false);
    EXPECT_EQ(illumination.get(), "Back\n");
}

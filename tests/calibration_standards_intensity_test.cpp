// Optical calibration standards, coloured beads, intensity calibrations, calibration tools,
// light sensors and calibration maps: exact XML with and without validation, the order of
// the messages, JSON reading with its short forms and its null and non-object values, the
// type queries and the enumerations' value sets.
#include "TestSupport.h"

#include <merivant/ovk/CalibrationSoftware.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/BeadType_Type.h>
#include <merivant/ovk/CalibrationMap.h>
#include <merivant/ovk/CalibrationMeasure_Type.h>
#include <merivant/ovk/CalibrationSlideType_Type.h>
#include <merivant/ovk/CalibrationStandardSlide.h>
#include <merivant/ovk/ColoredBeads.h>
#include <merivant/ovk/ColoredBeadsSlide.h>
#include <merivant/ovk/DNAOrigami.h>
#include <merivant/ovk/DNAOrigamiEmitterType_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DetectorCalibration.h>
#include <merivant/ovk/DetectorCalibrationImageRef.h>
#include <merivant/ovk/ExcitationCalibration.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/FluorescentReferenceSlide.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/IntensityCalibrationTool.h>
#include <merivant/ovk/IntensityCalibrationToolID_Type.h>
#include <merivant/ovk/IntensityCalibrationType_Type.h>
#include <merivant/ovk/IntensityCalibration_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LightSensor.h>
#include <merivant/ovk/LightSensorID_Type.h>
#include <merivant/ovk/LightSensorRef.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MatrixTypeEnum_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/OpticalCalibrationStandard_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/UnitsConcentration_Type.h>
#include <merivant/ovk/UnitsIrradiance_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsPower_Type.h>
#include <merivant/ovk/UnitsVolume_Type.h>
#include <merivant/ovk/WavelengthRange.h>
#include <merivant/ovk/cellType_Type.h>
#include <merivant/ovk/rowType_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::values;
using ovktest::value;
using ovktest::number;
using ovktest::typeError;

namespace {

using Strings = std::vector<std::string>;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Fills the three ManufacturerSpec attributes that kMaker and kMakerJson spell out. When writing
// with checks on, the manufacturer checks run before those of every derived class, so a test sets
// these first before it can reach the class's own messages.
template <class T>
void setManufacturer(T& o) {
    o.setManufacturer("Argolight", true);
    o.setModel("HM", true);
    o.setCatalogNumber("7", true);
}

// The XML attribute text these three values produce, in written order, ready to follow an element
// name and a blank. kMakerJson holds the same values as JSON members, to be spliced in after an
// opening brace.
const std::string kMaker = "Manufacturer=\"Argolight\" Model=\"HM\" CatalogNumber=\"7\"";
const std::string kMakerJson = R"("Manufacturer":"Argolight","Model":"HM","CatalogNumber":"7")";

// Adds ID and Name, the two attributes the optical calibration standard requires after the
// manufacturer. kStandard is therefore the whole inherited attribute text that each slide class
// writes before its own attributes.
template <class T>
void setStandard(T& o) {
    setManufacturer(o);
    o.setID(value<LSID_Type>("Standard:1"), true);
    o.setName(value<Denomination_Type>("slide A"), true);
}

const std::string kStandard = kMaker + " ID=\"Standard:1\" Name=\"slide A\"";

// Builds a reference whose ID is set with checking on, so the text must meet AnnotationID_Type's
// rules. Every use in this file passes an "Annotation:n" form.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->setID(value<AnnotationID_Type>(id), true);
    return r;
}

// Collects each reference's ID text in list order. It calls getID on every entry, so it fits only
// lists whose entries all hold an ID.
template <class T>
std::vector<std::string> ids(const std::vector<std::shared_ptr<T>>& refs) {
    std::vector<std::string> out;
    for (const auto& r : refs) out.push_back(r->getID()->get());
    return out;
}

// A class's enumerator, its value (0: not checked), names, and the factory's object of it.
struct Names {
    EOVKType type;
    int value;
    const char* typeName;
    const char* xmlName;
};

// For each row, the stored number is compared with OVKTypeToValue unless the row gives 0. Then an
// object is built through the factory and must report the same enumerator and both names.
template <size_t N>
void checkNames(const Names (&names)[N], EOVKType withChildren) {
    for (const Names& n : names) {
        SCOPED_TRACE(n.typeName);
        if (n.value) EXPECT_EQ(OVKUtils::OVKTypeToValue(n.type), n.value);
        auto o = OVKUtils::createElementFromType(n.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), n.type);
        EXPECT_EQ(o->getTypeName(), n.typeName);
        EXPECT_EQ(o->getXMLName(), n.xmlName);
        // Only the class passed as withChildren is expected to have derived classes. Every other
        // class in the table must report an empty getChildren.
        if (n.type != withChildren) EXPECT_TRUE(o->getChildren().empty());
    }
}

// One enumeration: its values in byte order, and texts that must pass or fail its check.
template <class T>
void checkEnumeration(const char* className, const Strings& inByteOrder, const Strings& accepted, const Strings& refused) {
    SCOPED_TRACE(className);
    // values<T> lists the allowed texts in byte order, so for BeadType "Multi-color" comes before
    // "Other", which comes before "Single color" ('M' < 'O' < 'S'). The empty pattern shows these
    // classes are checked against their value list alone.
    EXPECT_EQ(values<T>(), inByteOrder);
    EXPECT_EQ(T::getPattern(), "");
    // Each accepted text is stored and returned exactly as given, with checking on.
    for (const auto& text : accepted) {
        T v;
        v.set(text, true);
        EXPECT_EQ(v.get(), text);
    }
    // Each refused text starts from the valid "Other". Setting it with the flag, and assigning it,
    // both raise "Invalid <class> value: <text>" and keep "Other". Setting it with the flag false
    // stores the text. toXmlString(true) then writes it back without raising, so writing does not
    // check the stored value again.
    for (const auto& text : refused) {
        T v;
        v.set("Other", true);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.set(text, true); }),
                  std::string("Invalid ") + className + " value: " + text);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v = text; }),
                  std::string("Invalid ") + className + " value: " + text);
        EXPECT_EQ(v.get(), "Other");  // kept after the failure
        v.set(text, false);           // stored unchecked, written unchanged
        EXPECT_EQ(v.toXmlString(true), text);
        EXPECT_EQ(static_cast<std::string>(v), text);
    }
    // A fresh value is the empty text and writes as empty text. No element name wraps it.
    T v;
    EXPECT_EQ(v.get(), "");
    EXPECT_EQ(v.toXmlString(false), "");
    // JSON input: a string is stored, and null leaves the value as it was. A number or an object
    // raises the JSON library's type error, and the value stays "Other". Text that is not JSON at
    // all raises the library exception, whose message starts with "Failed to parse JSON in " and
    // the class name.
    v.fromJsonString("\"Other\"", true);
    EXPECT_EQ(v.get(), "Other");
    v.fromJsonString("null", true);
    EXPECT_EQ(v.get(), "Other");
    EXPECT_NE(typeError([&] { v.fromJsonString("3", true); }).find("type must be string, but is number"), std::string::npos);
    EXPECT_NE(typeError([&] { v.fromJsonString("{}", true); }).find("type must be string, but is object"), std::string::npos);
    EXPECT_EQ(v.get(), "Other");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromJsonString("Other", true); })
                  .rfind(std::string("Failed to parse JSON in ") + className + ": ", 0),
              0u);
    // The XML text is the value itself: an element around it is no value.
    EXPECT_THROW(v.fromXmlString("<V>Other</V>", true), MerivantOVKValidationException);
    // A file's whole content is the value. With checking on, "Other" plus a newline is not an
    // allowed text and is refused. Without the flag it is stored newline included. A file holding
    // exactly "Other" passes, and toXmlFile writes the bare value with no declaration.
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("line"), "Other\n");
    EXPECT_THROW(v.fromXmlFile(dir.file("line"), true), MerivantOVKValidationException);
    v.fromXmlFile(dir.file("line"), false);
    EXPECT_EQ(v.get(), "Other\n");
    ovktest::writeText(dir.file("exact"), "Other");
    v.fromXmlFile(dir.file("exact"), true);
    EXPECT_EQ(v.get(), "Other");
    v.toXmlFile(dir.file("out"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out")), "Other");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Optical calibration standards

TEST(CalibrationStandards, EnumerationValueSets) {
    // Each refused text differs from an allowed one only by case, a blank, a hyphen or a letter,
    // so matching is exact. The empty text is refused by all four classes.
    checkEnumeration<BeadType_Type>("BeadType_Type", {"Multi-color", "Other", "Single color"}, {"Single color", "Multi-color"},
                                    {"Single-color", "Multi color", "other", ""});
    checkEnumeration<CalibrationMeasure_Type>(
        "CalibrationMeasure_Type",
        {"Co-registration Accuracy", "Detector linearity", "Distance", "Magnification", "Multi-metric", "Optical distorsion",
         "Other", "Resolution"},
        {"Optical distorsion", "Co-registration Accuracy", "Detector linearity"},
        {"Optical distortion", "Co-registration accuracy", "Detector Linearity", ""});
    checkEnumeration<CalibrationSlideType_Type>(
        "CalibrationSlideType_Type",
        {"ARGO-HM", "ARGO-LM", "ARGO-SIM", "Geller-MRS4", "Other", "PSFCheck", "Zeiss universal D=0"},
        {"Zeiss universal D=0", "PSFCheck", "ARGO-SIM"}, {"Zeiss universal D= 0", "Zeiss universal D0", "PSFcheck", ""});
    checkEnumeration<DNAOrigamiEmitterType_Type>("DNAOrigamiEmitterType_Type", {"Nanoruler", "Other", "Point-Source"},
                                                 {"Point-Source", "Nanoruler"}, {"point-source", "Point-source", "Point Source", ""});
}

// Without the flag nothing is required: an empty object writes as a self-closing root after the
// declaration.
TEST(CalibrationStandards, BaseWritesManufacturerThenItsOwnMembers) {
    OpticalCalibrationStandard_Type s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<OpticalCalibrationStandard />\n");
    s.setID(value<LSID_Type>("Standard:1"), true);
    s.setName(value<Denomination_Type>("slide A"), true);
    // The base's checks come first, each naming its element.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // With the manufacturer set, ID and Name are checked in that order. Resetting both shows the
    // ID message first, then the Name message once ID is back.
    setManufacturer(s);
    s.resetID();
    s.resetName();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in OpticalCalibrationStandard is required");
    s.setID(value<LSID_Type>("Standard:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Name in OpticalCalibrationStandard is required");
    s.setName(value<Denomination_Type>("slide A"), true);
    s.setMethod("", true);  // any text, the empty one included
    s.setLotNumber("L1", true);
    auto range = std::make_shared<WavelengthRange>();
    range->setPeakWavelength(488, true);
    s.addToAnnotationRef_List(annotationRef("Annotation:1"), true);  // added first, written last
    s.addToWavelengthRange_List(range, true);
    s.addToWavelengthRange_List(nullptr, true);  // skipped
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // Written attribute order is the manufacturer attributes, LotNumber, ID, Name, Method:
    // LotNumber goes before ID although it was set later. The children come out as MapAnnotation,
    // WavelengthRange, AnnotationRef, whatever the order they were added in. The null
    // WavelengthRange entry writes nothing.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<OpticalCalibrationStandard " + kMaker +
                                        " LotNumber=\"L1\" ID=\"Standard:1\" Name=\"slide A\" Method=\"\">\n"
                                        "  <MapAnnotation />\n"
                                        "  <WavelengthRange PeakWavelength=\"488\" />\n"
                                        "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                        "</OpticalCalibrationStandard>\n");
    // Method is free text, with an empty list of allowed values. Reading an unset optional member
    // throws "<member> has no value" instead of returning a default.
    EXPECT_TRUE(OpticalCalibrationStandard_Type::getMethodAllowedValues().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([] { OpticalCalibrationStandard_Type().getMethod(); }), "Method has no value");
}

TEST(CalibrationStandards, BaseReadsAnyRootInItsOrder) {
    OpticalCalibrationStandard_Type s;
    // The base reader accepts any root name, here a slide's. Children are gathered by element
    // name, so references on either side of a WavelengthRange end up in one list in document
    // order.
    s.fromXmlString("<CalibrationStandardSlide " + kMaker +
                        " ID=\"Standard:2\" Name=\"n\" Method=\"grid\"><AnnotationRef ID=\"Annotation:1\"/>"
                        "<WavelengthRange PeakWavelength=\"500\"/><AnnotationRef ID=\"Annotation:2\"/></CalibrationStandardSlide>",
                    true);
    EXPECT_EQ(s.getModel(), "HM");
    EXPECT_EQ(s.getID()->get(), "Standard:2");
    EXPECT_EQ(s.getMethod(), "grid");
    EXPECT_EQ(s.getWavelengthRange_List().size(), 1u);
    // Both AnnotationRef children are kept; the list is not limited to one entry.
    EXPECT_EQ(ids(s.getAnnotationRef_List()), (Strings{"Annotation:1", "Annotation:2"}));
    // Without the flag a missing ID is reset and nothing is raised; the lists are emptied.
    s.fromXmlString("<X Name=\"m\"/>", false);
    // Without the flag the absent Method is reset too, not only the ID.
    EXPECT_FALSE(s.hasID());
    EXPECT_FALSE(s.hasMethod());
    EXPECT_TRUE(s.getAnnotationRef_List().empty());
    // The base reads first, so its message wins.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X Name=\"m\"/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // ID is checked after the manufacturer and before Name, each message naming the class whose
    // attribute is missing.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X " + kMaker + " Name=\"m\"/>", true); }),
              "Attribut ID in OpticalCalibrationStandard is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X " + kMaker + " ID=\"S:1\"/>", true); }),
              "Attribut Name in OpticalCalibrationStandard is required");
    EXPECT_EQ(s.getID()->get(), "S:1");  // read before the failure
    // An ID that fails LSID_Type's pattern is refused with the flag, and the message quotes both
    // the value and the pattern, e.g. "S1" fails while "S:1" passed above.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X " + kMaker + " ID=\"S1\"/>", true); }),
              "Invalid LSID_Type value S1 with pattern " + LSID_Type::getPattern());
    // Malformed XML raises the library exception even without the flag. The message starts with
    // the class's XML name and goes on with the parser's text.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<X", false); }).rfind(
                  "Failed to parse XML in OpticalCalibrationStandard: ", 0),
              0u);
}

TEST(CalibrationStandards, BaseJsonShortFormNullAndNonObjects) {
    OpticalCalibrationStandard_Type s;
    // The "Annotation" short form turns each text into a reference ID: what follows the first
    // slash, or the whole text when there is no slash, with "Annotation:" in front. "na" adds
    // nothing. So "Annotation:7" gives "Annotation:Annotation:7" and "a/b/c" gives
    // "Annotation:b/c". Short-form references come before those from the ordinary AnnotationRef
    // key. An empty WavelengthRange object still counts as an entry.
    s.fromJsonString("{" + kMakerJson +
                         R"(,"ID":"Standard:3","Name":"n","Method":"beads","WavelengthRange":[{"PeakWavelength":1},{}],
                         "Annotation":["na","Annotation:7","a/b/c"],"AnnotationRef":[{"ID":"Annotation:9"}],"MapAnnotation":[{}]})",
                     true);
    EXPECT_EQ(s.getCatalogNumber(), "7");
    EXPECT_EQ(s.getName()->get(), "n");
    EXPECT_EQ(s.getMethod(), "beads");
    EXPECT_EQ(s.getWavelengthRange_List().size(), 2u);
    EXPECT_EQ(ids(s.getAnnotationRef_List()), (Strings{"Annotation:Annotation:7", "Annotation:b/c", "Annotation:9"}));
    // null empties the own lists and nothing else, not even the base's lists.
    s.fromJsonString("null", true);
    EXPECT_TRUE(s.getWavelengthRange_List().empty());
    EXPECT_TRUE(s.getAnnotationRef_List().empty());
    // MapAnnotation belongs to the manufacturer base. Null at the standard's level clears the
    // standard's WavelengthRange and AnnotationRef lists, keeps MapAnnotation and keeps scalars
    // such as ID.
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(s.getID()->get(), "Standard:3");
    // A single text counts as one item; an object without a key still empties its list.
    s.fromJsonString(R"({"Annotation":"x/4","WavelengthRange":[{}]})", true);
    EXPECT_EQ(ids(s.getAnnotationRef_List()), (Strings{"Annotation:4"}));
    // An object without a list's key still clears that list, so lists are rebuilt from scratch on
    // every object read. Scalars without a key keep their values: ID and Method stay set.
    s.fromJsonString("{}", true);
    EXPECT_TRUE(s.getWavelengthRange_List().empty());
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // A value that is not an object empties the lists of both classes.
    s.fromJsonString(R"({"WavelengthRange":[{}],"MapAnnotation":[{}]})", true);
    s.fromJsonString("[1]", true);
    EXPECT_TRUE(s.getWavelengthRange_List().empty());
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // The non-object read left Method as it was; only lists are touched.
    EXPECT_EQ(s.getMethod(), "beads");
    // A string member given a number fails with the JSON library's type message. This holds for
    // the free text Method, the ID, and each item of a short-form list.
    EXPECT_NE(typeError([&] { s.fromJsonString(R"({"Method":3})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { s.fromJsonString(R"({"ID":3})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { s.fromJsonString(R"({"Annotation":[3]})", true); }).find("type must be string"), std::string::npos);
    // Unparseable JSON names the standard's XML name in the message prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in OpticalCalibrationStandard: ", 0),
              0u);
}

TEST(CalibrationStandards, SlideWithItsPatternReference) {
    // The slide adds Type, CalibrationMeasure, ImagedArea and a single PatternImageRef child to
    // the standard's members.
    CalibrationStandardSlide slide;
    EXPECT_EQ(slide.toXmlString(false), kDecl + "<CalibrationStandardSlide />\n");
    setManufacturer(slide);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.toXmlString(true); }),
              "Attribut ID in OpticalCalibrationStandard is required");  // the base's message first
    setStandard(slide);
    // After the inherited checks, the slide's own required attributes are checked: Type, then
    // CalibrationMeasure. ImagedArea is optional.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.toXmlString(true); }),
              "Attribut Type in CalibrationStandardSlide is required");
    slide.setType(value<CalibrationSlideType_Type>("ARGO-SIM"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.toXmlString(true); }),
              "Attribut CalibrationMeasure in CalibrationStandardSlide is required");
    slide.setCalibrationMeasure(value<CalibrationMeasure_Type>("Resolution"), true);
    slide.setImagedArea("centre 2x2", true);
    // A pattern reference without its identifier is written and read without a message.
    slide.setPatternImageRef(std::make_shared<CalibrationStandardSlide::InlinePatternImageRef>(), true);
    const std::string written = slide.toXmlString(true);
    // The slide's attributes follow kStandard in the order Type, CalibrationMeasure, ImagedArea.
    // The PatternImageRef child is written after the inherited children, of which there are none
    // here.
    EXPECT_EQ(written, kDecl + "<CalibrationStandardSlide " + kStandard +
                           " Type=\"ARGO-SIM\" CalibrationMeasure=\"Resolution\" ImagedArea=\"centre 2x2\">\n"
                           "  <PatternImageRef />\n</CalibrationStandardSlide>\n");
    // Round trip with checks on: the reference comes back present but without an ID, and asking
    // for that ID throws.
    CalibrationStandardSlide back;
    back.fromXmlString(written, true);
    EXPECT_TRUE(back.hasPatternImageRef());
    EXPECT_FALSE(back.getPatternImageRef()->hasID());
    EXPECT_EQ(back.getCalibrationMeasure()->get(), "Resolution");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getPatternImageRef()->getID(); }), "ID has no value");

    // Once it has an ID, the reference writes it as its one attribute. ImagedArea is free text,
    // shown by its empty list of allowed values.
    auto ref = std::make_shared<CalibrationStandardSlide::InlinePatternImageRef>();
    ref->setID(value<ImageID_Type>("Image:3"), true);
    slide.setPatternImageRef(ref, true);
    EXPECT_NE(slide.toXmlString(false).find("  <PatternImageRef ID=\"Image:3\" />\n"), std::string::npos);
    EXPECT_TRUE(CalibrationStandardSlide::getImagedAreaAllowedValues().empty());
}

TEST(CalibrationStandards, SlideReading) {
    CalibrationStandardSlide slide;
    const std::string head = "<CalibrationStandardSlide " + kStandard;
    // Of two PatternImageRef children only the first is kept, since the member holds one
    // reference: "Image:1" here.
    slide.fromXmlString(head + " Type=\"PSFCheck\" CalibrationMeasure=\"Distance\" ImagedArea=\"a\">"
                               "<PatternImageRef ID=\"Image:1\"/><PatternImageRef ID=\"Image:2\"/></CalibrationStandardSlide>",
                        true);
    EXPECT_EQ(slide.getPatternImageRef()->getID()->get(), "Image:1");
    // A missing child keeps the reference; missing attributes are reset.
    slide.fromXmlString("<CalibrationStandardSlide/>", false);
    EXPECT_FALSE(slide.hasImagedArea());
    EXPECT_FALSE(slide.hasType());
    EXPECT_TRUE(slide.hasPatternImageRef());
    // A failing measure leaves the newly read type and the later members as they were.
    slide.setImagedArea("old", true);
    // CalibrationMeasure "Size" fails its enumeration after Type "ARGO-LM" was stored. The measure
    // stays unset from the previous read, and ImagedArea, read later, keeps "old".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  slide.fromXmlString(head + " Type=\"ARGO-LM\" CalibrationMeasure=\"Size\" ImagedArea=\"new\"/>", true);
              }),
              "Invalid CalibrationMeasure_Type value: Size");
    EXPECT_EQ(slide.getType()->get(), "ARGO-LM");
    EXPECT_FALSE(slide.hasCalibrationMeasure());
    EXPECT_EQ(slide.getImagedArea(), "old");
    // A missing CalibrationMeasure is reported by name, after Type passed.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.fromXmlString(head + " Type=\"ARGO-HM\"/>", true); }),
              "Attribut CalibrationMeasure in CalibrationStandardSlide is required");
    // The image pattern is checked in XML only.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // In XML the reference ID is checked against ImageID_Type's pattern, and the
                  // message quotes that pattern.
                  slide.fromXmlString(head + " Type=\"Other\" CalibrationMeasure=\"Other\"><PatternImageRef ID=\"Slide:1\"/>"
                                             "</CalibrationStandardSlide>",
                                      true);
              }),
              "Invalid value Slide:1 with pattern " + ImageID_Type::getPattern());
    // The same ID given through JSON is stored with the flag on and no error.
    slide.fromJsonString(R"({"PatternImageRef":{"ID":"Slide:1"}})", true);
    EXPECT_EQ(slide.getPatternImageRef()->getID()->get(), "Slide:1");
    // Root names: the slide's and the nested reference's messages.
    slide.setImagedArea("kept", true);
    // A wrong root fails before any attribute is applied, so ImagedArea keeps "kept". Nested
    // classes use "Outer::Element" as the name in their parse messages.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { slide.fromXmlString("<DNAOrigami ImagedArea=\"x\"/>", false); }),
              "Failed to parse XML in CalibrationStandardSlide: root element should be CalibrationStandardSlide but is DNAOrigami");
    EXPECT_EQ(slide.getImagedArea(), "kept");
    CalibrationStandardSlide::InlinePatternImageRef r;
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<ImageRef ID=\"Image:1\"/>", false); }),
              "Failed to parse XML in CalibrationStandardSlide::PatternImageRef: root element should be PatternImageRef but is "
              "ImageRef");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<", false); })
                  .rfind("Failed to parse XML in CalibrationStandardSlide::PatternImageRef: ", 0),
              0u);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("[", false); })
                  .rfind("Failed to parse JSON in CalibrationStandardSlide::PatternImageRef: ", 0),
              0u);
    // An empty PatternImageRef passes with checking on, because its ID is optional, and the read
    // resets the ID.
    r.fromXmlString("<PatternImageRef/>", true);
    EXPECT_FALSE(r.hasID());
}

TEST(CalibrationStandards, SlideJson) {
    struct Case {
        const char* text;
        const char* id;  // nullptr: no reference
    };
    // The "PatternImage" short form keeps what follows the first slash, or the whole text, with
    // "Image:" in front. "slides/17" and "17" both give "Image:17", "a/b/c" gives "Image:b/c",
    // "na" creates no reference, and "x/" gives the bare "Image:".
    const Case cases[] = {{"slides/17", "Image:17"}, {"17", "Image:17"}, {"a/b/c", "Image:b/c"}, {"na", nullptr}, {"x/", "Image:"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        CalibrationStandardSlide slide;
        slide.fromJsonString(std::string(R"({"PatternImage":")") + k.text + "\"}", false);
        ASSERT_EQ(slide.hasPatternImageRef(), k.id != nullptr);
        if (k.id) EXPECT_EQ(slide.getPatternImageRef()->getID()->get(), k.id);
    }
    CalibrationStandardSlide slide;
    // With checking on, the built ID "Image:" is refused, and the message names LSID_Type and its
    // pattern, unlike the ImageID_Type message in XML.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.fromJsonString(R"({"PatternImage":"x/"})", true); }),
              "Invalid LSID_Type value Image: with pattern " + LSID_Type::getPattern());
    // Keys are read in a fixed order, not in the order they appear in the text, so the ordinary
    // PatternImageRef key wins over the short form. The empty ImagedArea is stored as empty text,
    // and the single "Annotation" text makes one reference.
    slide.fromJsonString("{" + kMakerJson +
                             R"(,"ID":"Standard:4","Type":"Other","CalibrationMeasure":"Magnification","ImagedArea":"",
                             "PatternImage":"i/1","PatternImageRef":{"ID":"Image:2"},"Annotation":"3"})",
                         true);
    EXPECT_EQ(slide.getPatternImageRef()->getID()->get(), "Image:2");  // the ordinary key replaces the short form
    EXPECT_EQ(slide.getImagedArea(), "");
    EXPECT_EQ(slide.getCalibrationMeasure()->get(), "Magnification");
    EXPECT_EQ(slide.getAnnotationRef_List().size(), 1u);
    // null reads nothing, the base's lists included; a non-object reaches only the base.
    slide.fromJsonString("null", false);
    EXPECT_EQ(slide.getAnnotationRef_List().size(), 1u);
    slide.fromJsonString("\"text\"", false);
    EXPECT_TRUE(slide.getAnnotationRef_List().empty());
    EXPECT_EQ(slide.getType()->get(), "Other");
    // ImagedArea given a number raises the JSON type error.
    EXPECT_NE(typeError([&] { slide.fromJsonString(R"({"ImagedArea":1})", false); }).find("type must be string, but is number"),
              std::string::npos);
    // An invalid Type is refused with the flag, and the earlier "Other" stays.
    EXPECT_THROW(slide.fromJsonString(R"({"Type":"ARGO"})", true), MerivantOVKValidationException);
    EXPECT_EQ(slide.getType()->get(), "Other");
    // Unparseable JSON names the slide's class in the message prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { slide.fromJsonString("{]", false); })
                  .rfind("Failed to parse JSON in CalibrationStandardSlide: ", 0),
              0u);
}

TEST(CalibrationStandards, ColoredBeadsXml) {
    ColoredBeads beads;
    EXPECT_EQ(beads.toXmlString(false), kDecl + "<ColoredBeads />\n");
    beads.setID(value<LSID_Type>("Beads:1"), true);
    beads.setDiameter(0.1f, true);
    beads.setConcentration(1234567, true);
    // The manufacturer check runs first, even though the beads' own attributes are all set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { beads.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // With the manufacturer and ID set, Diameter is required, then Concentration.
    ColoredBeads partial;
    setManufacturer(partial);
    partial.setID(value<LSID_Type>("Beads:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { partial.toXmlString(true); }),
              "Attribut Diameter in ColoredBeads is required");
    partial.setDiameter(1, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { partial.toXmlString(true); }),
              "Attribut Concentration in ColoredBeads is required");
    setManufacturer(beads);
    // Units default under the flag, in the document only.
    EXPECT_EQ(beads.toXmlString(true), kDecl + "<ColoredBeads " + kMaker +
                                           " ID=\"Beads:1\" Diameter=\"0.1\" DiameterUnit=\"nm\" Concentration=\"1.23457e+06\" "
                                           "ConcentrationUnit=\"Units/ml\" />\n");
    EXPECT_FALSE(beads.hasDiameterUnit());
    EXPECT_FALSE(beads.hasConcentrationUnit());
    // The empty Material is allowed, and a set DiameterUnit replaces the default. The nested
    // WavelengthRange is checked while the beads are written, and its message names
    // WavelengthRangeType.
    beads.setType(value<BeadType_Type>("Multi-color"), true);
    beads.setMaterial("", true);
    beads.setDiameterUnit(value<UnitsLength_Type>("µm"), true);
    auto range = std::make_shared<WavelengthRange>();
    beads.setWavelengthRange(range, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { beads.toXmlString(true); }),
              "Attribut PeakWavelength in WavelengthRangeType is required");
    range->setPeakWavelength(515, true);
    beads.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // Without the flag the unset ConcentrationUnit is left out. The order is ID, Diameter,
    // DiameterUnit, Concentration, Type, Material, then the MapAnnotation and WavelengthRange
    // children.
    EXPECT_EQ(beads.toXmlString(false), kDecl + "<ColoredBeads " + kMaker +
                                            " ID=\"Beads:1\" Diameter=\"0.1\" DiameterUnit=\"µm\" Concentration=\"1.23457e+06\" "
                                            "Type=\"Multi-color\" Material=\"\">\n"
                                            "  <MapAnnotation />\n  <WavelengthRange PeakWavelength=\"515\" />\n</ColoredBeads>\n");
    EXPECT_TRUE(ColoredBeads::getMaterialAllowedValues().empty());
}

TEST(CalibrationStandards, ColoredBeadsReading) {
    ColoredBeads beads;
    const std::string head = "<ColoredBeads " + kMaker + " ID=\"Beads:2\"";
    // Numbers are read by their leading numeric part, with leading blanks skipped: " 2.5um" gives
    // 2.5. The unit "inch" is stored unchecked without the flag, and the writer does not check it
    // even with the flag on. Of two WavelengthRange children the first is kept.
    beads.fromXmlString(head + " Diameter=\" 2.5um\" Concentration=\"3\" DiameterUnit=\"inch\" Material=\"latex\">"
                               "<WavelengthRange PeakWavelength=\"1\"/><WavelengthRange PeakWavelength=\"2\"/></ColoredBeads>",
                        false);
    EXPECT_EQ(beads.getDiameter(), 2.5f);
    EXPECT_EQ(beads.getDiameterUnit()->get(), "inch");  // stored unchecked
    EXPECT_EQ(beads.getWavelengthRange()->getPeakWavelength(), 1.f);
    EXPECT_NE(beads.toXmlString(true).find("DiameterUnit=\"inch\""), std::string::npos);
    // With the flag, the length unit is checked against its enumeration.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { beads.fromXmlString(head + " Diameter=\"1\" Concentration=\"1\" DiameterUnit=\"inch\"/>", true); }),
              "Invalid UnitsLength_Type value: inch");
    // A missing required attribute is reported before its reset: it keeps its value.
    beads.setDiameter(7, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { beads.fromXmlString(head + " Concentration=\"1\"/>", true); }),
              "Attribut Diameter in ColoredBeads is required");
    EXPECT_EQ(beads.getDiameter(), 7.f);
    EXPECT_EQ(beads.getID()->get(), "Beads:2");
    // Concentration is checked after Diameter.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { beads.fromXmlString(head + " Diameter=\"1\"/>", true); }),
              "Attribut Concentration in ColoredBeads is required");
    // Without the flag missing attributes are reset; the single child is kept.
    beads.fromXmlString("<ColoredBeads/>", false);
    EXPECT_FALSE(beads.hasDiameter());
    EXPECT_FALSE(beads.hasMaterial());
    EXPECT_TRUE(beads.hasWavelengthRange());
    // An empty or non-numeric number fails the float conversion with std::invalid_argument, whose
    // what() is "stof". The error is not wrapped in a library exception. 1e39 is beyond float
    // range and raises std::out_of_range.
    for (const char* bad : {"", "um"})
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { beads.fromXmlString(std::string("<ColoredBeads Diameter=\"") + bad + "\"/>", false); }),
                  "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { beads.fromXmlString("<ColoredBeads Concentration=\"1e39\"/>", false); }), "stof");
    // A slide root is refused by the beads reader; the root must match exactly.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { beads.fromXmlString("<ColoredBeadsSlide/>", false); }),
              "Failed to parse XML in ColoredBeads: root element should be ColoredBeads but is ColoredBeadsSlide");
}

TEST(CalibrationStandards, ColoredBeadsJson) {
    ColoredBeads beads;
    // A JSON boolean is accepted for a number: true gives Concentration 1. The nested
    // WavelengthRange is read from an object, and its number 600 arrives as a float.
    beads.fromJsonString("{" + kMakerJson +
                             R"(,"ID":"Beads:3","Diameter":3,"DiameterUnit":"nm","Concentration":true,"ConcentrationUnit":"mg/ml",
                             "Type":"Single color","Material":"polystyrene","WavelengthRange":{"PeakWavelength":600}})",
                         true);
    EXPECT_EQ(beads.getModel(), "HM");
    EXPECT_EQ(beads.getDiameter(), 3.f);
    EXPECT_EQ(beads.getConcentration(), 1.f);
    EXPECT_EQ(beads.getConcentrationUnit()->get(), "mg/ml");
    EXPECT_EQ(beads.getType()->get(), "Single color");
    EXPECT_EQ(beads.getWavelengthRange()->getPeakWavelength(), 600.f);
    // Type errors come from the JSON library: a number member given a string, and a string member
    // or unit given a number.
    EXPECT_NE(typeError([&] { beads.fromJsonString(R"({"Diameter":"3"})", false); }).find("type must be number, but is string"),
              std::string::npos);
    EXPECT_NE(typeError([&] { beads.fromJsonString(R"({"Material":1})", false); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { beads.fromJsonString(R"({"DiameterUnit":1})", false); }).find("type must be string, but is number"),
              std::string::npos);
    // An invalid bead type is refused with the flag, and "Single color" stays.
    EXPECT_THROW(beads.fromJsonString(R"({"Type":"Single-color"})", true), MerivantOVKValidationException);
    EXPECT_EQ(beads.getType()->get(), "Single color");
    beads.fromJsonString("{}", true);  // no required attribute in JSON; nothing reset
    EXPECT_EQ(beads.getMaterial(), "polystyrene");
    beads.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // Null changes nothing at all, not even the base's MapAnnotation list. An array reaches the
    // base, which clears that list, while Diameter keeps 3.
    beads.fromJsonString("null", true);
    EXPECT_EQ(beads.getMapAnnotation_List().size(), 1u);
    beads.fromJsonString("[]", true);
    EXPECT_TRUE(beads.getMapAnnotation_List().empty());
    EXPECT_EQ(beads.getDiameter(), 3.f);
}

TEST(CalibrationStandards, ColoredBeadsSlide) {
    ColoredBeadsSlide slide;
    EXPECT_EQ(slide.toXmlString(false), kDecl + "<ColoredBeadsSlide />\n");
    setStandard(slide);
    // micro is the exact byte spelling with which the default volume unit is written. The loop
    // below shows that other spellings of the same unit are refused.
    const std::string micro = "\xC2\xB5l";
    // Under the flag, the default BeadVolumeUnit is written after the inherited attributes, but
    // the member stays unset.
    EXPECT_EQ(slide.toXmlString(true), kDecl + "<ColoredBeadsSlide " + kStandard + " BeadVolumeUnit=\"" + micro + "\" />\n");
    EXPECT_FALSE(slide.hasBeadVolumeUnit());
    auto beads = std::make_shared<ColoredBeads>();
    setManufacturer(*beads);
    beads->setID(value<LSID_Type>("Beads:1"), true);
    // The nested ColoredBeads is checked while the slide is written, so its missing Diameter is
    // reported.
    slide.setColoredBeads(beads, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.toXmlString(true); }),
              "Attribut Diameter in ColoredBeads is required");
    slide.setDate("last spring", true);
    slide.setBeadVolume(0.0000125f, true);
    slide.setMethod("m", true);
    slide.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    // After kStandard come Method, Date and BeadVolume, with 0.0000125 written as "1.25e-05". The
    // inherited AnnotationRef child comes before the ColoredBeads child.
    EXPECT_EQ(slide.toXmlString(false), kDecl + "<ColoredBeadsSlide " + kStandard +
                                            " Method=\"m\" Date=\"last spring\" BeadVolume=\"1.25e-05\">\n"
                                            "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                            "  <ColoredBeads " + kMaker + " ID=\"Beads:1\" />\n"
                                            "</ColoredBeadsSlide>\n");
    // Reading: units checked with the flag, numbers by their prefix.
    const std::string head = "<ColoredBeadsSlide " + kStandard;
    // "10ul" gives 10 by its numeric prefix, and the empty Date is stored as empty text. With no
    // child in the text, the earlier ColoredBeads object is kept.
    slide.fromXmlString(head + " Date=\"\" BeadVolume=\"10ul\" BeadVolumeUnit=\"" + micro + "\"/>", true);
    EXPECT_EQ(slide.getBeadVolume(), 10.f);
    EXPECT_EQ(slide.getBeadVolumeUnit()->get(), micro);
    EXPECT_EQ(slide.getDate(), "");
    EXPECT_TRUE(slide.hasColoredBeads());  // kept without a child
    // An upper-case or differently encoded spelling of the unit is refused with the flag. Without
    // it, the text is stored and written back unchanged.
    for (const std::string& unit : Strings{"uL", "\xCE\xBCl"}) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { slide.fromXmlString(head + " BeadVolumeUnit=\"" + unit + "\"/>", true); }),
                  "Invalid UnitsVolume_Type value: " + unit);
        slide.fromXmlString(head + " BeadVolumeUnit=\"" + unit + "\"/>", false);
        EXPECT_NE(slide.toXmlString(false).find("BeadVolumeUnit=\"" + unit + "\""), std::string::npos);
    }
    // The unflagged read inside the loop had no Date, so Date was reset.
    EXPECT_FALSE(slide.hasDate());
    // "ul" has no numeric prefix, so the conversion fails with std::invalid_argument.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { slide.fromXmlString("<ColoredBeadsSlide BeadVolume=\"ul\"/>", false); }), "stof");
    // Of two ColoredBeads children the first is kept: Diameter 1.
    slide.fromXmlString("<ColoredBeadsSlide><ColoredBeads Diameter=\"1\"/><ColoredBeads Diameter=\"2\"/></ColoredBeadsSlide>", false);
    EXPECT_EQ(slide.getColoredBeads()->getDiameter(), 1.f);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { slide.fromXmlString("<ColoredBeads/>", false); }),
              "Failed to parse XML in ColoredBeadsSlide: root element should be ColoredBeadsSlide but is ColoredBeads");
    EXPECT_TRUE(ColoredBeadsSlide::getDateAllowedValues().empty());
}

TEST(CalibrationStandards, ColoredBeadsSlideJson) {
    ColoredBeadsSlide slide;
    // The inherited ID is read from the same object. Date is free text, and the nested
    // ColoredBeads object is read into a new child.
    slide.fromJsonString(R"({"ID":"S:1","Date":"2021-03-04","BeadVolume":4,"BeadVolumeUnit":"ml","ColoredBeads":{"Diameter":2},
                          "AnnotationRef":[{}]})",
                         true);
    EXPECT_EQ(slide.getID()->get(), "S:1");
    EXPECT_EQ(slide.getDate(), "2021-03-04");
    EXPECT_EQ(slide.getBeadVolume(), 4.f);
    EXPECT_EQ(slide.getBeadVolumeUnit()->get(), "ml");
    EXPECT_EQ(slide.getColoredBeads()->getDiameter(), 2.f);
    // true gives 1 for BeadVolume. A ColoredBeads value that is not an object still replaces the
    // member with a new, empty beads object.
    slide.fromJsonString(R"({"BeadVolume":true,"ColoredBeads":5})", true);
    EXPECT_EQ(slide.getBeadVolume(), 1.f);
    EXPECT_FALSE(slide.getColoredBeads()->hasDiameter());  // a new, empty beads object
    EXPECT_NE(typeError([&] { slide.fromJsonString(R"({"BeadVolume":"4"})", false); }).find("type must be number, but is string"),
              std::string::npos);
    EXPECT_NE(typeError([&] { slide.fromJsonString(R"({"Date":20210304})", false); }).find("type must be string, but is number"),
              std::string::npos);
    // An invalid volume unit is refused with the flag, and "ml" stays.
    EXPECT_THROW(slide.fromJsonString(R"({"BeadVolumeUnit":"uL"})", true), MerivantOVKValidationException);
    EXPECT_EQ(slide.getBeadVolumeUnit()->get(), "ml");
    // Null keeps the base's AnnotationRef list. An empty array clears it, while the slide's own
    // Date stays.
    slide.fromJsonString(R"({"AnnotationRef":[{}]})", true);
    slide.fromJsonString("null", true);
    EXPECT_EQ(slide.getAnnotationRef_List().size(), 1u);
    slide.fromJsonString("[]", true);
    EXPECT_TRUE(slide.getAnnotationRef_List().empty());
    EXPECT_EQ(slide.getDate(), "2021-03-04");
}

TEST(CalibrationStandards, DNAOrigami) {
    DNAOrigami origami;
    setStandard(origami);
    // After the inherited checks, Size is required, then Type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { origami.toXmlString(true); }),
              "Attribut Size in DNAOrigami is required");
    // Written without the flag, the object has no Size. Reading that text back without the flag
    // leaves Size and Type unset and raises nothing.
    const std::string bare = origami.toXmlString(false);
    EXPECT_EQ(bare, kDecl + "<DNAOrigami " + kStandard + " />\n");
    DNAOrigami back;
    back.fromXmlString(bare, false);
    EXPECT_FALSE(back.hasSize());
    EXPECT_FALSE(back.hasType());
    origami.setSize(20, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { origami.toXmlString(true); }),
              "Attribut Type in DNAOrigami is required");
    origami.setType(value<DNAOrigamiEmitterType_Type>("Nanoruler"), true);
    origami.setDescription(std::make_shared<Description>(), true);
    // No default unit; the description is an empty element.
    EXPECT_EQ(origami.toXmlString(true), kDecl + "<DNAOrigami " + kStandard +
                                             " Size=\"20\" Type=\"Nanoruler\">\n  <Description />\n</DNAOrigami>\n");
    const std::string head = "<DNAOrigami " + kStandard;
    // "12.5nm" gives 12.5. Only the presence of Description is kept, not its text, so the writer
    // gives an empty Description element again.
    back.fromXmlString(head + " Size=\"12.5nm\" SizeUnit=\"nm\" Type=\"Point-Source\"><Description>text</Description></DNAOrigami>", true);
    EXPECT_EQ(back.getSize(), 12.5f);
    EXPECT_EQ(back.getSizeUnit()->get(), "nm");
    EXPECT_TRUE(back.hasDescription());
    EXPECT_NE(back.toXmlString(true).find("<Description />"), std::string::npos);
    // A failing type keeps what was read before it.
    EXPECT_THROW(back.fromXmlString(head + " Size=\"3\" Type=\"point-source\"/>", true), MerivantOVKValidationException);
    // Size 3 was stored and the absent SizeUnit reset before Type failed its enumeration. Type is
    // unset, and the Description child is kept.
    EXPECT_EQ(back.getSize(), 3.f);
    EXPECT_FALSE(back.hasSizeUnit());
    EXPECT_FALSE(back.hasType());
    EXPECT_TRUE(back.hasDescription());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(head + " Size=\"3\"/>", true); }),
              "Attribut Type in DNAOrigami is required");
    // An empty or non-numeric Size fails the float conversion with "stof".
    for (const char* bad : {"", "nm"})
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { back.fromXmlString(std::string("<DNAOrigami Size=\"") + bad + "\"/>", false); }),
                  "stof");
    // A calibration slide root is refused by this reader.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<CalibrationStandardSlide/>", false); }),
              "Failed to parse XML in DNAOrigami: root element should be DNAOrigami but is CalibrationStandardSlide");

    DNAOrigami j;
    // true gives Size 1. Description given as text or as an object makes a Description present
    // either way.
    j.fromJsonString(R"({"Size":true,"SizeUnit":"µm","Type":"Other","Description":"any text","WavelengthRange":[{}]})", true);
    EXPECT_EQ(j.getSize(), 1.f);
    EXPECT_EQ(j.getSizeUnit()->get(), "µm");
    EXPECT_TRUE(j.hasDescription());
    j.resetDescription();
    j.fromJsonString(R"({"Description":{"a":1}})", true);
    EXPECT_TRUE(j.hasDescription());
    EXPECT_NE(typeError([&] { j.fromJsonString(R"({"Size":"1"})", false); }).find("type must be number, but is string"),
              std::string::npos);
    // A JSON number beyond float range raises std::out_of_range with "stof".
    EXPECT_EQ(messageOf<std::out_of_range>([&] { j.fromJsonString(R"({"Size":1e39})", false); }), "stof");
    j.fromJsonString(R"({"WavelengthRange":[{}]})", true);
    // Null keeps the inherited WavelengthRange list. A number reaches the base, which clears it,
    // and Type keeps "Other".
    j.fromJsonString("null", true);
    EXPECT_EQ(j.getWavelengthRange_List().size(), 1u);
    j.fromJsonString("7", true);
    EXPECT_TRUE(j.getWavelengthRange_List().empty());
    EXPECT_EQ(j.getType()->get(), "Other");
}

TEST(CalibrationStandards, FluorescentReferenceSlide) {
    // The slide adds no members of its own, so it writes and reads exactly the standard's
    // attributes under its own root name.
    FluorescentReferenceSlide slide;
    EXPECT_EQ(slide.toXmlString(false), kDecl + "<FluorescentReferenceSlide />\n");
    setStandard(slide);
    slide.setMethod("uniform field", true);
    const std::string written = slide.toXmlString(true);
    EXPECT_EQ(written, kDecl + "<FluorescentReferenceSlide " + kStandard + " Method=\"uniform field\" />\n");
    FluorescentReferenceSlide back;
    back.fromXmlString(written, true);
    EXPECT_EQ(back.getMethod(), "uniform field");
    // The root must be this class's name even though the content is the same. Method keeps its
    // value after the failure.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<OpticalCalibrationStandard Method=\"x\"/>", false); }),
              "Failed to parse XML in FluorescentReferenceSlide: root element should be FluorescentReferenceSlide but is "
              "OpticalCalibrationStandard");
    EXPECT_EQ(back.getMethod(), "uniform field");
    // The inherited checks run first, so the missing ID is reported in the standard's name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<FluorescentReferenceSlide " + kMaker + " Name=\"n\"/>", true);
              }),
              "Attribut ID in OpticalCalibrationStandard is required");
    // null changes nothing here, while the base's own reader empties its lists.
    back.fromJsonString(R"({"WavelengthRange":[{}],"Method":"j"})", true);
    back.fromJsonString("null", true);
    EXPECT_EQ(back.getWavelengthRange_List().size(), 1u);
    // Calling the standard's own fromJsonString, qualified so there is no virtual dispatch, clears
    // its lists on null. The slide's reader stops at null before reaching the base. Method keeps
    // "j".
    OpticalCalibrationStandard_Type& base = back;
    base.OpticalCalibrationStandard_Type::fromJsonString("null", true);
    EXPECT_TRUE(back.getWavelengthRange_List().empty());
    EXPECT_EQ(back.getMethod(), "j");
    // Unparseable JSON names the derived slide in the prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonString("nul", true); })
                  .rfind("Failed to parse JSON in FluorescentReferenceSlide: ", 0),
              0u);
}

TEST(CalibrationStandards, TypeQueries) {
    // getChildren of the standard lists its four derived classes in this order.
    EXPECT_EQ(typeNames(OpticalCalibrationStandard_Type().getChildren()),
              (Strings{"CalibrationStandardSlide", "DNAOrigami", "ColoredBeadsSlide", "FluorescentReferenceSlide"}));
    // The standard's sub-elements begin with the three that come from the manufacturer base, then
    // its own WavelengthRange and AnnotationRef.
    const Strings standardSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "WavelengthRange",
                                 "AnnotationRef"};
    EXPECT_EQ(typeNames(OpticalCalibrationStandard_Type().getSubElements()), standardSub);
    EXPECT_EQ(typeNames(FluorescentReferenceSlide().getSubElements()), standardSub);
    // Builds the standard's list plus the one sub-element a derived class adds at the end.
    auto with = [&](const std::string& last) {
        Strings s = standardSub;
        s.push_back(last);
        return s;
    };
    EXPECT_EQ(typeNames(CalibrationStandardSlide().getSubElements()), with("CalibrationStandardSlide::InlinePatternImageRef"));
    EXPECT_EQ(typeNames(ColoredBeadsSlide().getSubElements()), with("ColoredBeads"));
    EXPECT_EQ(typeNames(DNAOrigami().getSubElements()), with("Description"));
    // ColoredBeads derives from the manufacturer base, not from the standard, so it lists
    // WavelengthRange but no AnnotationRef.
    EXPECT_EQ(typeNames(ColoredBeads().getSubElements()),
              (Strings{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "WavelengthRange"}));
    EXPECT_TRUE(CalibrationStandardSlide::InlinePatternImageRef().getSubElements().empty());
    // The manufacturer base's derived classes include the standard and ColoredBeads.
    Strings hardware = typeNames(ManufacturerSpec_Type().getChildren());
    for (const char* kind : {"OpticalCalibrationStandard_Type", "ColoredBeads"})
        EXPECT_NE(std::find(hardware.begin(), hardware.end(), kind), hardware.end()) << kind;

    const Names names[] = {
        {EOVKType::OPTICAL_CALIBRATION_STANDARD_TYPE, 1266208, "OpticalCalibrationStandard_Type", "OpticalCalibrationStandard"},
        {EOVKType::BEAD_TYPE_TYPE, 509724, "BeadType", "BeadType"},
        {EOVKType::CALIBRATION_MEASURE_TYPE, 14950503, "CalibrationMeasure", "CalibrationMeasure"},
        {EOVKType::CALIBRATION_SLIDE_TYPE_TYPE, 4754924, "CalibrationSlideType", "CalibrationSlideType"},
        {EOVKType::DNA_ORIGAMI_EMITTER_TYPE_TYPE, 8706773, "DNAOrigamiEmitterType", "DNAOrigamiEmitterType"},
        {EOVKType::CALIBRATION_STANDARD_SLIDE, 5123178, "CalibrationStandardSlide", "CalibrationStandardSlide"},
        {EOVKType::CALIBRATION_STANDARD_SLIDE_INLINE_PATTERN_IMAGE_REF, 13650895, "CalibrationStandardSlide::InlinePatternImageRef",
         "PatternImageRef"},
        {EOVKType::COLORED_BEADS, 326756, "ColoredBeads", "ColoredBeads"},
        {EOVKType::COLORED_BEADS_SLIDE, 4129213, "ColoredBeadsSlide", "ColoredBeadsSlide"},
        {EOVKType::DNA_ORIGAMI, 7663820, "DNAOrigami", "DNAOrigami"},
        {EOVKType::FLUORESCENT_REFERENCE_SLIDE, 9071123, "FluorescentReferenceSlide", "FluorescentReferenceSlide"},
    };
    // The standard is the only row whose getChildren is not empty.
    checkNames(names, EOVKType::OPTICAL_CALIBRATION_STANDARD_TYPE);
    // fromBase follows inheritance: a DNAOrigami is a standard, but a sibling slide is not a
    // DNAOrigami.
    EXPECT_NE(OpticalCalibrationStandard_Type::fromBase(std::make_shared<DNAOrigami>()), nullptr);
    EXPECT_EQ(DNAOrigami::fromBase(std::make_shared<FluorescentReferenceSlide>()), nullptr);
    EXPECT_EQ(OpticalCalibrationStandard_Type::fromBase(std::make_shared<ColoredBeads>()), nullptr);  // not a standard
}

// ---------------------------------------------------------------------------------------
// Intensity calibration and calibration maps

TEST(IntensityCalibration, EnumerationsAndToolIdentifier) {
    // For IntensityCalibrationType, case and surrounding blanks matter. MatrixTypeEnum has the
    // empty text among its values, first in byte order, while a single blank is refused.
    checkEnumeration<IntensityCalibrationType_Type>("IntensityCalibrationType_Type", {"Detector", "Excitation", "Other"},
                                                    {"Detector", "Excitation", "Other"}, {"detector", " Detector", "Excitation ", ""});
    checkEnumeration<MatrixTypeEnum_Type>(
        "MatrixTypeEnum_Type", {"", "DetectionLimit", "Gain", "LinearOffset", "LinearRangeMax", "Mean", "Other", "Variance"},
        {"", "DetectionLimit", "Gain", "LinearOffset", "LinearRangeMax", "Mean", "Variance"}, {"gain", "Offset", " "});

    // The tool identifier takes every text, with or without the flag.
    IntensityCalibrationToolID_Type id;
    EXPECT_EQ(id.get(), "");
    EXPECT_EQ(id.toXmlString(true), "");
    // Every text passes, markup included, and the whole XML text becomes the value. Enumerations
    // refuse such an element.
    for (const char* text : {"with blanks", "nocolon", "", "<ID>x</ID>"}) {
        id.set(text, true);
        EXPECT_EQ(id.get(), text);
        id = text;
        id.fromXmlString(text, true);
        EXPECT_EQ(id.toXmlString(true), text);
    }
    EXPECT_TRUE(IntensityCalibrationToolID_Type::getAllowedValues().empty());
    EXPECT_EQ(IntensityCalibrationToolID_Type::getPattern(), "");
    // JSON follows the same rules as the enumerations: a string is stored, null keeps "Tool 1",
    // and a number raises a type error.
    id.fromJsonString("\"Tool 1\"", true);
    EXPECT_EQ(id.get(), "Tool 1");
    id.fromJsonString("null", true);
    EXPECT_EQ(id.get(), "Tool 1");
    EXPECT_NE(typeError([&] { id.fromJsonString("1", true); }).find("type must be string, but is number"), std::string::npos);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { id.fromJsonString("x", true); })
                  .rfind("Failed to parse JSON in IntensityCalibrationToolID_Type: ", 0),
              0u);
    // A file's content is taken whole, newline included, even with the flag. A file that cannot be
    // opened raises "Failed to open " followed by the path.
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("id"), "Tool:1\n");
    id.fromXmlFile(dir.file("id"), true);
    EXPECT_EQ(id.get(), "Tool:1\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { id.fromXmlFile(dir.file("missing"), true); }),
              "Failed to open " + dir.file("missing"));
    // The type and XML names drop the "_Type" suffix of the class name.
    EXPECT_EQ(id.getTypeName(), "IntensityCalibrationToolID");
    EXPECT_EQ(id.getXMLName(), "IntensityCalibrationToolID");
}

TEST(IntensityCalibration, BaseExactXml) {
    IntensityCalibration_Type ic;
    EXPECT_EQ(ic.toXmlString(false), kDecl + "<IntensityCalibration />\n");
    // ID, Date and Method are required, checked in that order.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.toXmlString(true); }),
              "Attribut ID in IntensityCalibration is required");
    ic.setID(value<LSID_Type>("Calibration:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.toXmlString(true); }),
              "Attribut Date in IntensityCalibration is required");
    ic.setDate("yesterday", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.toXmlString(true); }),
              "Attribut Method in IntensityCalibration is required");
    ic.setMethod("photon transfer", true);
    // With only the required members set, the element is self-closing.
    EXPECT_EQ(ic.toXmlString(true),
              kDecl + "<IntensityCalibration ID=\"Calibration:1\" Date=\"yesterday\" Method=\"photon transfer\" />\n");
    ic.setSampleSize(number<PositiveInt_Type>(25), true);
    // The annotation reference is added first but written last; a tool reference without
    // identifier is an empty element; reports have no XML form.
    ic.setAnnotationRef(std::make_shared<IntensityCalibration_Type::InlineAnnotationRef>(), true);
    auto tool = std::make_shared<IntensityCalibration_Type::InlineIntensityCalibrationToolRef>();
    tool->setID(value<IntensityCalibrationToolID_Type>("any text"), true);
    ic.addToIntensityCalibrationToolRef_List(tool, true);
    // An empty tool reference is kept and writes as an empty element. The null entry is skipped.
    ic.addToIntensityCalibrationToolRef_List(std::make_shared<IntensityCalibration_Type::InlineIntensityCalibrationToolRef>(), true);
    ic.addToIntensityCalibrationToolRef_List(nullptr, true);
    ic.addToIntensityCalibrationReport_List(std::make_shared<FileAnnotation_Type>(), true);
    // SampleSize is written between Date and Method, and the tool references come before the
    // AnnotationRef. The added report does not appear in the XML.
    EXPECT_EQ(ic.toXmlString(true), kDecl +
                                        "<IntensityCalibration ID=\"Calibration:1\" Date=\"yesterday\" SampleSize=\"25\" "
                                        "Method=\"photon transfer\">\n"
                                        "  <IntensityCalibrationToolRef ID=\"any text\" />\n"
                                        "  <IntensityCalibrationToolRef />\n"
                                        "  <AnnotationRef />\n"
                                        "</IntensityCalibration>\n");
    EXPECT_TRUE(IntensityCalibration_Type::getDateAllowedValues().empty());
    EXPECT_TRUE(IntensityCalibration_Type::getMethodAllowedValues().empty());
    // Each optional getter throws "<name> has no value" on an empty object. The lambda picks one
    // getter by name.
    for (const char* member : {"ID", "Date", "SampleSize", "Method", "AnnotationRef"}) {
        IntensityCalibration_Type empty;
        EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                      const std::string m = member;
                      if (m == "ID") empty.getID();
                      else if (m == "Date") empty.getDate();
                      else if (m == "SampleSize") empty.getSampleSize();
                      else if (m == "Method") empty.getMethod();
                      else empty.getAnnotationRef();
                  }),
                  std::string(member) + " has no value");
    }
}

TEST(IntensityCalibration, CalibrationSoftwareBetweenToolsAndAnnotation) {
    IntensityCalibration_Type ic;
    auto tool = std::make_shared<IntensityCalibration_Type::InlineIntensityCalibrationToolRef>();
    tool->setID(value<IntensityCalibrationToolID_Type>("t1"), true);
    ic.addToIntensityCalibrationToolRef_List(tool, true);
    ic.setAnnotationRef(std::make_shared<IntensityCalibration_Type::InlineAnnotationRef>(), true);
    auto software = std::make_shared<CalibrationSoftware>();
    software->setName("Fiji", true);
    ic.addToCalibrationSoftware_List(software, true);
    // The software child is written between the tool references and the annotation reference.
    const std::string text = ic.toXmlString(false);
    EXPECT_EQ(text, kDecl +
                        "<IntensityCalibration>\n  <IntensityCalibrationToolRef ID=\"t1\" />\n"
                        "  <CalibrationSoftware Name=\"Fiji\" />\n  <AnnotationRef />\n</IntensityCalibration>\n");
    IntensityCalibration_Type back;
    // The XML reader fills the software list back.
    back.fromXmlString(text, false);
    ASSERT_EQ(back.getCalibrationSoftware_List().size(), 1u);
    EXPECT_EQ(back.getCalibrationSoftware_List()[0]->getName(), "Fiji");
    // JSON builds one entry per object, and null clears the list.
    back.fromJsonString(R"({"CalibrationSoftware":[{"Name":"a"},{"Name":"b"}]})", false);
    EXPECT_EQ(back.getCalibrationSoftware_List().size(), 2u);
    back.fromJsonString("null", false);
    EXPECT_TRUE(back.getCalibrationSoftware_List().empty());
    // CalibrationSoftware comes first among the sub-elements.
    EXPECT_EQ(typeNames(ic.getSubElements()).front(), "CalibrationSoftware");
}

TEST(IntensityCalibration, BaseXmlReading) {
    IntensityCalibration_Type ic;
    // Any root: a detector calibration's text reads through the base.
    ic.fromXmlString("<DetectorCalibration ID=\"C:1\" Date=\"d\" SampleSize=\"3\" Method=\"m\">"
                     "<IntensityCalibrationToolRef ID=\"t1\"/><CalibrationMap/><IntensityCalibrationToolRef/>"
                     "<AnnotationRef ID=\"Annotation:1\"/><AnnotationRef ID=\"Annotation:2\"/></DetectorCalibration>",
                     true);
    EXPECT_EQ(ic.getSampleSize()->get(), 3);
    EXPECT_EQ(ic.getIntensityCalibrationToolRef_List().size(), 2u);
    EXPECT_EQ(ic.getIntensityCalibrationToolRef_List()[0]->getID()->get(), "t1");
    EXPECT_FALSE(ic.getIntensityCalibrationToolRef_List()[1]->hasID());
    // The annotation object is saved to check, by pointer, that later reads keep it.
    auto firstAnnotation = ic.getAnnotationRef();
    ic.addToIntensityCalibrationReport_List(std::make_shared<FileAnnotation_Type>(), true);
    // Without the flag missing attributes are reset; lists are emptied; the annotation stays.
    ic.fromXmlString("<IntensityCalibration/>", false);
    EXPECT_FALSE(ic.hasID());
    EXPECT_FALSE(ic.hasDate());
    EXPECT_FALSE(ic.hasSampleSize());
    EXPECT_FALSE(ic.hasMethod());
    EXPECT_TRUE(ic.getIntensityCalibrationToolRef_List().empty());
    EXPECT_TRUE(ic.getIntensityCalibrationReport_List().empty());
    EXPECT_EQ(ic.getAnnotationRef(), firstAnnotation);
    // With the flag the first missing of ID, Date, Method; the attributes before it are read.
    ic.setMethod("old", true);
    // ID is reported first even when Method is present. Then Date is reported, with ID and
    // SampleSize already stored. The last case stores ID "C:3", but Method keeps "old" because its
    // check comes before its reset.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.fromXmlString("<X Method=\"m\"/>", true); }),
              "Attribut ID in IntensityCalibration is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.fromXmlString("<X ID=\"C:2\" SampleSize=\"1\"/>", true); }),
              "Attribut Date in IntensityCalibration is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ic.fromXmlString("<X ID=\"C:3\" Date=\"d\" SampleSize=\"1\"/>", true); }),
              "Attribut Method in IntensityCalibration is required");
    EXPECT_EQ(ic.getID()->get(), "C:3");
    EXPECT_EQ(ic.getMethod(), "old");
    // A SampleSize with no leading digits fails the int conversion with "stoi".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { ic.fromXmlString("<X SampleSize=\"many\"/>", false); }), "stoi");
    // SampleSize 0 is refused by the positive-integer check with the flag. Without it, 0 is
    // stored.
    EXPECT_THROW(ic.fromXmlString("<X ID=\"C:4\" Date=\"d\" SampleSize=\"0\" Method=\"m\"/>", true), MerivantOVKValidationException);
    ic.fromXmlString("<X SampleSize=\"0\"/>", false);
    EXPECT_EQ(ic.getSampleSize()->get(), 0);
    // Text with no element raises the XML parse error, naming the class.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { ic.fromXmlString("text only", false); }).rfind(
                  "Failed to parse XML in IntensityCalibration: ", 0),
              0u);

    // The nested classes: their messages, and the annotation reference keeps nothing.
    IntensityCalibration_Type::InlineAnnotationRef a;
    // The nested AnnotationRef keeps no members: the ID and the inner child are dropped, and it
    // writes as an empty element.
    a.fromXmlString("<AnnotationRef ID=\"Annotation:1\"><X/></AnnotationRef>", true);
    EXPECT_EQ(a.toXmlString(true), kDecl + "<AnnotationRef />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromXmlString("<Annotation/>", false); }),
              "Failed to parse XML in IntensityCalibration_Type::AnnotationRef: root element should be AnnotationRef but is Annotation");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromJsonString("{", false); })
                  .rfind("Failed to parse JSON in IntensityCalibration_Type::AnnotationRef: ", 0),
              0u);
    IntensityCalibration_Type::InlineIntensityCalibrationToolRef t;
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlString("<IntensityCalibrationTool/>", false); }),
              "Failed to parse XML in IntensityCalibration_Type::IntensityCalibrationToolRef: root element should be "
              "IntensityCalibrationToolRef but is IntensityCalibrationTool");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonString("{", false); })
                  .rfind("Failed to parse JSON in IntensityCalibration_Type::IntensityCalibrationToolRef: ", 0),
              0u);
    // The tool reference ID takes any text, blanks included, and a read without an ID resets it.
    t.fromXmlString("<IntensityCalibrationToolRef ID=\"no colon\"/>", true);
    EXPECT_EQ(t.getID()->get(), "no colon");
    t.fromXmlString("<IntensityCalibrationToolRef/>", true);
    EXPECT_FALSE(t.hasID());
    EXPECT_EQ(t.toXmlString(true), kDecl + "<IntensityCalibrationToolRef />\n");
}

TEST(IntensityCalibration, BaseJson) {
    IntensityCalibration_Type ic;
    // The IntensityCalibrationTool short form builds IDs from what follows the first slash, or the
    // whole text, with "IntensityCalibrationTool:" in front, and skips "na". "lab/t/1" gives
    // "IntensityCalibrationTool:t/1" and "t2" gives "IntensityCalibrationTool:t2". The ordinary
    // references follow them.
    ic.fromJsonString(R"({"ID":"C:1","SampleSize":4,"IntensityCalibrationTool":["lab/t/1","na","t2"],
                        "IntensityCalibrationToolRef":[{"ID":"t3"},{}],"IntensityCalibrationReport":[{},{}],
                        "Annotation":"a/1"})",
                      true);  // no required attribute in JSON
    EXPECT_EQ(ic.getID()->get(), "C:1");
    EXPECT_EQ(ic.getSampleSize()->get(), 4);
    const auto tools = ic.getIntensityCalibrationToolRef_List();
    ASSERT_EQ(tools.size(), 4u);
    EXPECT_EQ(tools[0]->getID()->get(), "IntensityCalibrationTool:t/1");
    EXPECT_EQ(tools[1]->getID()->get(), "IntensityCalibrationTool:t2");
    EXPECT_EQ(tools[2]->getID()->get(), "t3");
    EXPECT_FALSE(tools[3]->hasID());
    EXPECT_EQ(ic.getIntensityCalibrationReport_List().size(), 2u);
    EXPECT_TRUE(ic.hasAnnotationRef());
    auto annotation = ic.getAnnotationRef();
    // The short form "one" makes one reference. The absent report key clears the reports. "na" for
    // Annotation keeps the existing object, and a null Date leaves it unset.
    ic.fromJsonString(R"({"IntensityCalibrationTool":"one","Annotation":"na","Date":null})", true);
    EXPECT_EQ(ic.getIntensityCalibrationToolRef_List().size(), 1u);
    EXPECT_TRUE(ic.getIntensityCalibrationReport_List().empty());
    EXPECT_EQ(ic.getAnnotationRef(), annotation);
    EXPECT_FALSE(ic.hasDate());
    // An AnnotationRef given a number still builds a new reference object, so the pointer changes.
    ic.fromJsonString(R"({"Date":"d","Method":"m","AnnotationRef":7})", true);
    EXPECT_EQ(ic.getDate(), "d");
    EXPECT_NE(ic.getAnnotationRef(), annotation);
    // Null for Date keeps "d".
    ic.fromJsonString(R"({"Date":null})", true);
    EXPECT_EQ(ic.getDate(), "d");
    EXPECT_NE(typeError([&] { ic.fromJsonString(R"({"Date":1})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { ic.fromJsonString(R"({"Annotation":1})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { ic.fromJsonString(R"({"SampleSize":"4"})", true); }).find("type must be number, but is string"),
              std::string::npos);
    // A short-form item that is not a text fails after the items before it.
    EXPECT_THROW(ic.fromJsonString(R"({"IntensityCalibrationTool":["a",2]})", true), nlohmann::json::type_error);
    // The item "a" was added before item 2 failed, so one reference remains.
    EXPECT_EQ(ic.getIntensityCalibrationToolRef_List().size(), 1u);
    // Values that are not objects empty the lists and change nothing else.
    for (const char* text : {"[1]", "3", "null"}) {
        // Each round first fills both lists, then reads a non-object or null.
        ic.fromJsonString(R"({"IntensityCalibrationTool":"x","IntensityCalibrationReport":[{}]})", true);
        ic.fromJsonString(text, true);
        EXPECT_TRUE(ic.getIntensityCalibrationToolRef_List().empty()) << text;
        EXPECT_TRUE(ic.getIntensityCalibrationReport_List().empty()) << text;
        EXPECT_EQ(ic.getMethod(), "m");
    }
    // Unparseable JSON names IntensityCalibration in the prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { ic.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in IntensityCalibration: ", 0),
              0u);
}

TEST(IntensityCalibration, DetectorCalibration) {
    DetectorCalibration dc;
    EXPECT_EQ(dc.toXmlString(false), kDecl + "<DetectorCalibration />\n");
    dc.setID(value<LSID_Type>("C:1"), true);
    dc.setDate("d", true);
    dc.setMethod("m", true);
    auto image = std::make_shared<DetectorCalibrationImageRef>();
    dc.addToDetectorCalibrationImageRef_List(image, true);
    // The nested image reference is checked while the calibration is written, and its message
    // names ImageRef.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { dc.toXmlString(true); }), "Attribut ID in ImageRef is required");
    image->setID(value<ImageID_Type>("Image:5"), true);
    auto map = std::make_shared<CalibrationMap>();
    map->setNrOfImages(2, true);
    // Maps added with the flag false are still kept.
    dc.addToCalibrationMap_List(map, false);
    dc.addToCalibrationMap_List(std::make_shared<CalibrationMap>(), false);
    dc.setAnnotationRef(std::make_shared<IntensityCalibration_Type::InlineAnnotationRef>(), true);
    // Inherited children first; the maps before the image references, whatever the order added.
    const std::string written = dc.toXmlString(false);
    EXPECT_EQ(written, kDecl + "<DetectorCalibration ID=\"C:1\" Date=\"d\" Method=\"m\">\n"
                               "  <AnnotationRef />\n"
                               "  <CalibrationMap NrOfImages=\"2\" />\n"
                               "  <CalibrationMap />\n"
                               "  <DetectorCalibrationImageRef ID=\"Image:5\" />\n"
                               "</DetectorCalibration>\n");
    // With the flag, the first map's missing MetricType is reported.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { dc.toXmlString(true); }),
              "Attribut MetricType in CalibrationMap is required");

    DetectorCalibration back;
    // Reading gathers children by name: interleaved image references and maps each keep their
    // document order.
    back.fromXmlString("<DetectorCalibration><DetectorCalibrationImageRef ID=\"Image:1\"/><CalibrationMap NrOfImages=\"1\"/>"
                       "<DetectorCalibrationImageRef ID=\"Image:2\"/><CalibrationMap NrOfImages=\"2\"/></DetectorCalibration>",
                       false);
    EXPECT_EQ(ids(back.getDetectorCalibrationImageRef_List()), (Strings{"Image:1", "Image:2"}));
    ASSERT_EQ(back.getCalibrationMap_List().size(), 2u);
    EXPECT_EQ(back.getCalibrationMap_List()[1]->getNrOfImages(), 2);
    // A nested image reference without an ID fails when read with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { back.fromXmlString("<DetectorCalibration ID=\"C:1\" Date=\"d\" Method=\"m\"><DetectorCalibrationImageRef/>"
                                           "</DetectorCalibration>", true); }),
              "Attribut ID in ImageRef is required");
    // An unflagged read with no children clears both lists.
    back.fromXmlString("<DetectorCalibration ID=\"C:2\"/>", false);
    EXPECT_TRUE(back.getCalibrationMap_List().empty());
    EXPECT_TRUE(back.getDetectorCalibrationImageRef_List().empty());
    // A wrong root leaves the ID from the previous read.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<ExcitationCalibration/>", false); }),
              "Failed to parse XML in DetectorCalibration: root element should be DetectorCalibration but is ExcitationCalibration");
    EXPECT_EQ(back.getID()->get(), "C:2");

    // JSON: the short form, then the ordinary key; null and an object without keys empty both lists.
    DetectorCalibration j;
    j.fromJsonString(R"({"ID":"C:3","CalibrationMap":[{"NrOfImages":1}],"DetectorCalibrationImage":["na","lab/42","42","Image:7"],
                       "DetectorCalibrationImageRef":[{"ID":"Image:8"}]})",
                     true);
    // "na" is skipped. "lab/42" and "42" both give "Image:42", and "Image:7" has no slash, so it
    // gives "Image:Image:7". The ordinary entry comes last.
    EXPECT_EQ(ids(j.getDetectorCalibrationImageRef_List()), (Strings{"Image:42", "Image:42", "Image:Image:7", "Image:8"}));
    EXPECT_EQ(j.getCalibrationMap_List().size(), 1u);
    // A single text makes one reference, and the absent CalibrationMap key clears the maps.
    j.fromJsonString(R"({"DetectorCalibrationImage":"x/9"})", true);
    EXPECT_EQ(ids(j.getDetectorCalibrationImageRef_List()), (Strings{"Image:9"}));
    EXPECT_TRUE(j.getCalibrationMap_List().empty());
    // Item 2 is not a string and fails after "1" was added.
    EXPECT_THROW(j.fromJsonString(R"({"DetectorCalibrationImage":["1",2]})", true), nlohmann::json::type_error);
    EXPECT_EQ(ids(j.getDetectorCalibrationImageRef_List()), (Strings{"Image:1"}));
    j.fromJsonString(R"({"CalibrationMap":[{}],"IntensityCalibrationTool":"t"})", true);
    // Null clears the detector's own lists but leaves the base's tool list.
    j.fromJsonString("null", true);
    EXPECT_TRUE(j.getCalibrationMap_List().empty());
    EXPECT_TRUE(j.getDetectorCalibrationImageRef_List().empty());
    EXPECT_EQ(j.getIntensityCalibrationToolRef_List().size(), 1u);  // the base is not asked
    EXPECT_EQ(j.getID()->get(), "C:3");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { j.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in DetectorCalibration: ", 0),
              0u);
}

TEST(IntensityCalibration, ExcitationCalibrationXml) {
    ExcitationCalibration ec;
    EXPECT_EQ(ec.toXmlString(false), kDecl + "<ExcitationCalibration />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ec.toXmlString(true); }),
              "Attribut ID in IntensityCalibration is required");
    ec.setID(value<LSID_Type>("C:1"), true);
    ec.setDate("d", true);
    ec.setMethod("m", true);
    // The writer's message names the member, the reader's the attribute.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ec.toXmlString(true); }),
              "Attribut ObservedEx_Wavelength in ExcitationCalibration is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { ExcitationCalibration().fromXmlString("<ExcitationCalibration ID=\"C:1\" Date=\"d\" Method=\"m\"/>", true); }),
              "Attribut ObservedEx-Wavelength in ExcitationCalibration is required");
    ec.setObservedEx_Wavelength(488.5f, true);
    // After ObservedEx_Wavelength, the required members are PercentageNominalPowerSettings, then
    // ObseredIlluminationPowerAtSample.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ec.toXmlString(true); }),
              "Attribut PercentageNominalPowerSettings in ExcitationCalibration is required");
    ec.setPercentageNominalPowerSettings(50, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { ec.toXmlString(true); }),
              "Attribut ObseredIlluminationPowerAtSample in ExcitationCalibration is required");
    ec.setObseredIlluminationPowerAtSample(1234567, true);
    const std::string base = "ID=\"C:1\" Date=\"d\" Method=\"m\"";
    // Under the flag, five default units are written at their own places in the order, even beside
    // an absent value: NominalEx-WavelengthUnit appears though NominalEx-Wavelength is unset. The
    // wavelengths default to nm and the powers to mW.
    EXPECT_EQ(ec.toXmlString(true), kDecl + "<ExcitationCalibration " + base +
                                        " NominalEx-WavelengthUnit=\"nm\" ObservedEx-Wavelength=\"488.5\" ObservedEx-WavelengthUnit=\"nm\" "
                                        "PercentageNominalPowerSettings=\"50\" ObservedIlluminationPowerAtBackObjectiveUnit=\"mW\" "
                                        "ObseredIlluminationPowerAtSample=\"1.23457e+06\" ObseredIlluminationPowerAtSampleUnit=\"mW\" "
                                        "ObservedIrradianceAtSampleUnit=\"mW/\xC2\xB5m2\" />\n");
    // Without the flag no default unit is written.
    EXPECT_EQ(ec.toXmlString(false), kDecl + "<ExcitationCalibration " + base +
                                         " ObservedEx-Wavelength=\"488.5\" PercentageNominalPowerSettings=\"50\" "
                                         "ObseredIlluminationPowerAtSample=\"1.23457e+06\" />\n");
    // The defaults live only in the written text; the member stays unset and its getter throws.
    EXPECT_FALSE(ec.hasNominalEx_WavelengthUnit());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { ec.getNominalEx_WavelengthUnit(); }), "NominalEx_WavelengthUnit has no value");
    // Every member, in the order written.
    ec.setSpinningDiskInLightPath(false, true);
    ec.setNominalEx_Wavelength(488, true);
    ec.setNominalEx_WavelengthUnit(value<UnitsLength_Type>("µm"), true);
    ec.setObservedEx_WavelengthUnit(value<UnitsLength_Type>("mm"), true);
    ec.setObservedIlluminationPowerAtBackOfObjective(2, true);
    ec.setObservedIlluminationPowerAtBackObjectiveUnit(value<UnitsPower_Type>("W"), true);
    ec.setObseredIlluminationPowerAtSampleUnit(value<UnitsPower_Type>("µW"), true);
    ec.setShortTermIlluminationStability(0.5f, true);
    ec.setLongTermIlluminationStability(0.25f, true);
    ec.setIlluminationLinearity(0.99f, true);
    ec.setObservedIrradianceAtSample(3, true);
    ec.setObservedIrradianceAtSampleUnit(value<UnitsIrradiance_Type>("W/m2"), true);
    ec.setObservedIrradianceVariance(0.125f, true);
    // With every member set, reading the text back and writing it again gives the same text.
    const std::string full = ec.toXmlString(true);
    EXPECT_EQ(full, kDecl + "<ExcitationCalibration " + base +
                        " SpinningDiskInLightPath=\"false\" NominalEx-Wavelength=\"488\" NominalEx-WavelengthUnit=\"\xC2\xB5m\" "
                        "ObservedEx-Wavelength=\"488.5\" ObservedEx-WavelengthUnit=\"mm\" PercentageNominalPowerSettings=\"50\" "
                        "ObservedIlluminationPowerAtBackOfObjective=\"2\" ObservedIlluminationPowerAtBackObjectiveUnit=\"W\" "
                        "ObseredIlluminationPowerAtSample=\"1.23457e+06\" ObseredIlluminationPowerAtSampleUnit=\"\xC2\xB5W\" "
                        "ShortTermIlluminationStability=\"0.5\" LongTermIlluminationStability=\"0.25\" IlluminationLinearity=\"0.99\" "
                        "ObservedIrradianceAtSample=\"3\" ObservedIrradianceAtSampleUnit=\"W/m2\" ObservedIrradianceVariance=\"0.125\" />\n");
    ExcitationCalibration back;
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    // A successful read resets what the text lacks.
    back.fromXmlString("<ExcitationCalibration NominalEx-Wavelength=\"488.5nm\" SpinningDiskInLightPath=\"1\" "
                       "ObservedEx-WavelengthUnit=\"furlong\"/>",
                       false);
    EXPECT_EQ(back.getNominalEx_Wavelength(), 488.5f);
    EXPECT_TRUE(back.getSpinningDiskInLightPath());
    EXPECT_EQ(back.getObservedEx_WavelengthUnit()->get(), "furlong");
    EXPECT_FALSE(back.hasObservedIrradianceVariance());
    EXPECT_FALSE(back.hasID());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<ExcitationCalibration " + base + " ObservedEx-Wavelength=\"1\" ObservedEx-WavelengthUnit=\"furlong\"/>",
                                     true);
              }),
              "Invalid UnitsLength_Type value: furlong");
    // A boolean text outside the accepted forms raises the library exception.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<ExcitationCalibration SpinningDiskInLightPath=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back.fromXmlString("<ExcitationCalibration NominalEx-Wavelength=\"abc\"/>", false); }),
              "stof");
    EXPECT_FALSE(back.hasNominalEx_Wavelength());  // reset before the failing conversion
    // The required check comes before the reset: the member and the later ones keep their values.
    back.setPercentageNominalPowerSettings(9, true);
    back.setIlluminationLinearity(8, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<ExcitationCalibration " + base + " ObservedEx-Wavelength=\"2\" IlluminationLinearity=\"1\"/>", true);
              }),
              "Attribut PercentageNominalPowerSettings in ExcitationCalibration is required");
    // ObservedEx_Wavelength was read before the failing check. PercentageNominalPowerSettings
    // keeps 9, and IlluminationLinearity, read later, keeps 8.
    EXPECT_EQ(back.getObservedEx_Wavelength(), 2.f);
    EXPECT_EQ(back.getPercentageNominalPowerSettings(), 9.f);
    EXPECT_EQ(back.getIlluminationLinearity(), 8.f);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<DetectorCalibration/>", false); }),
              "Failed to parse XML in ExcitationCalibration: root element should be ExcitationCalibration but is DetectorCalibration");
}

TEST(IntensityCalibration, ExcitationCalibrationJson) {
    ExcitationCalibration ec;
    // JSON keys use the hyphenated attribute names. true counts as the number 1 for
    // ObservedIrradianceVariance.
    ec.fromJsonString(R"({"ID":"C:1","SpinningDiskInLightPath":true,"NominalEx-Wavelength":488,"NominalEx-WavelengthUnit":"nm",
                        "ObservedIrradianceVariance":true,"ObseredIlluminationPowerAtSampleUnit":"mW",
                        "ObservedIrradianceAtSampleUnit":"mW/nm2"})",
                      true);
    EXPECT_EQ(ec.getID()->get(), "C:1");
    EXPECT_TRUE(ec.getSpinningDiskInLightPath());
    EXPECT_EQ(ec.getNominalEx_Wavelength(), 488.f);
    EXPECT_EQ(ec.getObservedIrradianceVariance(), 1.f);
    EXPECT_EQ(ec.getObservedIrradianceAtSampleUnit()->get(), "mW/nm2");
    // Keys are the attribute names: the accessor spelling sets nothing; nothing is reset.
    ec.fromJsonString(R"({"NominalEx_Wavelength":1,"ObservedEx_Wavelength":2})", true);
    EXPECT_EQ(ec.getNominalEx_Wavelength(), 488.f);
    EXPECT_FALSE(ec.hasObservedEx_Wavelength());
    EXPECT_TRUE(ec.hasSpinningDiskInLightPath());
    // A boolean member given a number, and a number given a string, both raise type errors.
    EXPECT_NE(typeError([&] { ec.fromJsonString(R"({"SpinningDiskInLightPath":1})", true); }).find("type must be boolean"),
              std::string::npos);
    EXPECT_NE(typeError([&] { ec.fromJsonString(R"({"ObservedIrradianceVariance":"1"})", true); }).find("type must be number"),
              std::string::npos);
    // Units are checked in JSON only with the flag. Without it, "furlong" is stored.
    EXPECT_THROW(ec.fromJsonString(R"({"ObservedEx-WavelengthUnit":"furlong"})", true), MerivantOVKValidationException);
    ec.fromJsonString(R"({"ObservedEx-WavelengthUnit":"furlong"})", false);
    EXPECT_EQ(ec.getObservedEx_WavelengthUnit()->get(), "furlong");
    ec.fromJsonString(R"({"IntensityCalibrationTool":"t"})", true);
    ec.fromJsonString("null", true);  // neither the base nor a member
    EXPECT_EQ(ec.getIntensityCalibrationToolRef_List().size(), 1u);
    ec.fromJsonString("[]", true);  // the base empties its lists
    EXPECT_TRUE(ec.getIntensityCalibrationToolRef_List().empty());
    EXPECT_TRUE(ec.getSpinningDiskInLightPath());
}

TEST(IntensityCalibration, Tools) {
    IntensityCalibrationTool tool;
    EXPECT_EQ(tool.toXmlString(false), kDecl + "<IntensityCalibrationTool />\n");
    IntensityCalibrationTool back;
    // An empty tool round-trips without the flag and reads back with no ID.
    back.fromXmlString(tool.toXmlString(false), false);
    EXPECT_FALSE(back.hasID());
    tool.setID(value<LSID_Type>("IntensityCalibrationTool:1"), true);
    tool.setType("power meter", true);
    tool.setCalibrationType(value<IntensityCalibrationType_Type>("Excitation"), true);
    // The manufacturer check comes first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { tool.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(tool);
    for (const char* member : {"ID", "Type", "CalibrationType"}) {
        // Each case copies the full tool and resets one required member, expecting that member's
        // message.
        IntensityCalibrationTool t = tool;
        const std::string m = member;
        if (m == "ID") t.resetID();
        // The earlier required members are present in each case; the missing one is reported.
        if (m == "Type") t.resetType();
        if (m == "CalibrationType") t.resetCalibrationType();
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }),
                  "Attribut " + m + " in IntensityCalibrationTool is required");
    }
    // With nothing of its own set, ID is reported first.
    IntensityCalibrationTool none;
    setManufacturer(none);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { none.toXmlString(true); }),
              "Attribut ID in IntensityCalibrationTool is required");
    tool.setName(value<Denomination_Type>("meter"), true);
    tool.setLastCalibrationDate("", true);
    auto sensor = std::make_shared<LightSensorRef>();
    sensor->setLightSensorID(value<LightSensorID_Type>("Image:3"), true);
    tool.setAnnotationRef(annotationRef("Annotation:2"), true);
    tool.setLightSensorRef(sensor, true);
    const std::string written = tool.toXmlString(true);
    // Attributes follow the manufacturer as ID, Name, Type, CalibrationType, LastCalibrationDate.
    // LightSensorRef is written before AnnotationRef, although the annotation was set first.
    EXPECT_EQ(written, kDecl + "<IntensityCalibrationTool " + kMaker +
                           " ID=\"IntensityCalibrationTool:1\" Name=\"meter\" Type=\"power meter\" CalibrationType=\"Excitation\" "
                           "LastCalibrationDate=\"\">\n"
                           "  <LightSensorRef LightSensorID=\"Image:3\" />\n"
                           "  <AnnotationRef ID=\"Annotation:2\" />\n"
                           "</IntensityCalibrationTool>\n");
    back.fromXmlString(written, true);
    EXPECT_EQ(back.toXmlString(true), written);
    // Reading: the first of two references; a missing Type keeps it and the later members.
    back.fromXmlString("<IntensityCalibrationTool><LightSensorRef LightSensorID=\"Image:1\"/>"
                       "<LightSensorRef LightSensorID=\"Image:2\"/></IntensityCalibrationTool>",
                       false);
    // The first of two sensor references is kept. The annotation from the previous read stays,
    // since the text has none.
    EXPECT_EQ(back.getLightSensorRef()->getLightSensorID()->get(), "Image:1");
    EXPECT_TRUE(back.hasAnnotationRef());
    back.setType("old", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<IntensityCalibrationTool " + kMaker + " ID=\"T:1\" Name=\"n\"/>", true);
              }),
              "Attribut Type in IntensityCalibrationTool is required");
    // Name "n" was stored before the check, and Type keeps "old".
    EXPECT_EQ(back.getName()->get(), "n");
    EXPECT_EQ(back.getType(), "old");
    // An empty Type counts as present, so CalibrationType is reported next.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<IntensityCalibrationTool " + kMaker + " ID=\"T:1\" Type=\"\"/>", true);
              }),
              "Attribut CalibrationType in IntensityCalibrationTool is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The ID pattern is checked only with the flag. Without it, "T1" is stored.
                  back.fromXmlString("<IntensityCalibrationTool " + kMaker + " ID=\"T1\"/>", true);
              }),
              "Invalid LSID_Type value T1 with pattern " + LSID_Type::getPattern());
    back.fromXmlString("<IntensityCalibrationTool ID=\"T1\"/>", false);
    EXPECT_EQ(back.getID()->get(), "T1");
    // A ManufacturerSpec root is refused.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<ManufacturerSpec/>", false); }),
              "Failed to parse XML in IntensityCalibrationTool: root element should be IntensityCalibrationTool but is ManufacturerSpec");
    EXPECT_TRUE(IntensityCalibrationTool::getTypeAllowedValues().empty());
    EXPECT_TRUE(IntensityCalibrationTool::getLastCalibrationDateAllowedValues().empty());
}

TEST(IntensityCalibration, ToolsJson) {
    struct Case {
        const char* text;
        const char* id;  // nullptr: the reference stays as it was
    };
    // The "LightSensor" short form builds a sensor ID with "Image:" in front of what follows the
    // first slash, or of the whole text. "na" creates no reference.
    const Case cases[] = {{"na", nullptr}, {"sensors/4", "Image:4"}, {"a/b/c", "Image:b/c"}, {"5", "Image:5"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        IntensityCalibrationTool tool;
        tool.fromJsonString(std::string(R"({"LightSensor":")") + k.text + "\"}", true);
        ASSERT_EQ(tool.hasLightSensorRef(), k.id != nullptr);
        if (k.id) EXPECT_EQ(tool.getLightSensorRef()->getLightSensorID()->get(), k.id);
    }
    IntensityCalibrationTool tool;
    // The ordinary LightSensorRef and AnnotationRef keys replace what their short forms built, and
    // the unknown key is ignored. The empty Type is stored.
    tool.fromJsonString("{" + kMakerJson +
                            R"(,"ID":"IntensityCalibrationTool:2","Name":"n","Type":"","CalibrationType":"Detector",
                            "LastCalibrationDate":"someday","LightSensor":"s/1","LightSensorRef":{"LightSensorID":"Image:9"},
                            "Annotation":"a/3","AnnotationRef":{"ID":"Annotation:4"},"Unknown":1})",
                        true);
    EXPECT_EQ(tool.getCatalogNumber(), "7");
    EXPECT_EQ(tool.getType(), "");
    EXPECT_EQ(tool.getCalibrationType()->get(), "Detector");
    EXPECT_EQ(tool.getLastCalibrationDate(), "someday");
    EXPECT_EQ(tool.getLightSensorRef()->getLightSensorID()->get(), "Image:9");
    EXPECT_EQ(tool.getAnnotationRef()->getID()->get(), "Annotation:4");
    // A short form given alone replaces the annotation reference.
    tool.fromJsonString(R"({"Annotation":"a/5"})", true);
    EXPECT_EQ(tool.getAnnotationRef()->getID()->get(), "Annotation:5");
    EXPECT_NE(typeError([&] { tool.fromJsonString(R"({"Type":5})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { tool.fromJsonString(R"({"LightSensor":5})", true); }).find("type must be string, but is number"),
              std::string::npos);
    // With the flag, both the calibration type's enumeration and the ID pattern are checked.
    EXPECT_THROW(tool.fromJsonString(R"({"CalibrationType":"detector"})", true), MerivantOVKValidationException);
    EXPECT_THROW(tool.fromJsonString(R"({"ID":"nocolon"})", true), MerivantOVKValidationException);
    tool.fromJsonString(R"({"ID":"nocolon"})", false);
    EXPECT_EQ(tool.getID()->get(), "nocolon");
    // Null and an empty object leave the scalars, such as Name, unchanged.
    tool.fromJsonString("null", true);
    tool.fromJsonString("{}", true);
    EXPECT_EQ(tool.getName()->get(), "n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { tool.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in IntensityCalibrationTool: ", 0),
              0u);
}

TEST(IntensityCalibration, LightSensors) {
    LightSensor sensor;
    EXPECT_EQ(sensor.toXmlString(false), kDecl + "<LightSensor />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { sensor.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(sensor);
    // After the manufacturer, ID is the sensor's only required attribute.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { sensor.toXmlString(true); }), "Attribut ID in LightSensor is required");
    sensor.setID(value<LSID_Type>("LightSensor:1"), true);
    sensor.setName(value<Denomination_Type>("diode"), true);
    sensor.setLastCalibrationDate("not a date", true);
    sensor.setAnnotationRef(std::make_shared<LightSensor::InlineAnnotationRef>(), true);
    auto map = std::make_shared<MapAnnotation>();
    map->setID(value<AnnotationID_Type>("Annotation:9"), true);
    map->setNamespace("ns", true);
    sensor.addToMapAnnotation_List(map, true);
    // The MapAnnotation child, with its ID and Namespace, is written before the member-less
    // AnnotationRef.
    const std::string written = sensor.toXmlString(true);
    EXPECT_EQ(written, kDecl + "<LightSensor " + kMaker +
                           " ID=\"LightSensor:1\" Name=\"diode\" LastCalibrationDate=\"not a date\">\n"
                           "  <MapAnnotation ID=\"Annotation:9\" Namespace=\"ns\" />\n  <AnnotationRef />\n</LightSensor>\n");
    LightSensor back;
    back.fromXmlString(written, true);
    EXPECT_EQ(back.toXmlString(true), written);
    // With the flag a missing ID leaves the sensor's own members as they were.
    back.fromXmlString("<LightSensor " + kMaker + " ID=\"S:2\" Name=\"n\" LastCalibrationDate=\"d\"/>", true);
    // The sensor's ID, Name and LastCalibrationDate keep the values from the successful read, and
    // the annotation stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<LightSensor " + kMaker + " Name=\"m\"/>", true); }),
              "Attribut ID in LightSensor is required");
    EXPECT_EQ(back.getID()->get(), "S:2");
    EXPECT_EQ(back.getName()->get(), "n");
    EXPECT_EQ(back.getLastCalibrationDate(), "d");
    EXPECT_TRUE(back.hasAnnotationRef());
    // Without the flag, absent attributes are reset, while the annotation child is kept.
    back.fromXmlString("<LightSensor/>", false);
    EXPECT_FALSE(back.hasID());
    EXPECT_FALSE(back.hasLastCalibrationDate());
    EXPECT_TRUE(back.hasAnnotationRef());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<LightSensor " + kMaker + " ID=\"S2\"/>", true); }),
              "Invalid LSID_Type value S2 with pattern " + LSID_Type::getPattern());
    // The nested AnnotationRef drops its ID and its child. Only its presence is kept, and it
    // writes as an empty element.
    back.fromXmlString("<LightSensor " + kMaker + " ID=\"LightSensor:3\"><AnnotationRef ID=\"Annotation:1\"><M/></AnnotationRef>"
                                                 "<AnnotationRef/></LightSensor>",
                       true);
    EXPECT_EQ(back.getAnnotationRef()->toXmlString(true), kDecl + "<AnnotationRef />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<LightSensorRef/>", false); }),
              "Failed to parse XML in LightSensor: root element should be LightSensor but is LightSensorRef");
    LightSensor::InlineAnnotationRef a;
    // Nested references report parse errors under "LightSensor::AnnotationRef".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromXmlString("<Annotation/>", false); }),
              "Failed to parse XML in LightSensor::AnnotationRef: root element should be AnnotationRef but is Annotation");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromJsonString("{", false); })
                  .rfind("Failed to parse JSON in LightSensor::AnnotationRef: ", 0),
              0u);
    EXPECT_TRUE(LightSensor::getLastCalibrationDateAllowedValues().empty());

    // JSON: the short form and the ordinary key each make an empty reference present.
    LightSensor j;
    // "na" creates no reference, and a null date leaves it unset.
    j.fromJsonString(R"({"Annotation":"na","LastCalibrationDate":null})", true);
    EXPECT_FALSE(j.hasAnnotationRef());
    EXPECT_FALSE(j.hasLastCalibrationDate());
    // Any other short-form text, slash or not, makes the member-less reference present.
    j.fromJsonString(R"({"ID":"LightSensor:4","Name":"n","LastCalibrationDate":"x","Annotation":"noslash"})", true);
    EXPECT_TRUE(j.hasAnnotationRef());
    auto first = j.getAnnotationRef();
    // Every non-null AnnotationRef value, whether text, object or number, replaces the reference
    // with a new object.
    for (const char* given : {"\"text\"", "{}", "5"}) {
        j.fromJsonString(std::string(R"({"AnnotationRef":)") + given + "}", true);
        EXPECT_NE(j.getAnnotationRef(), first) << given;
        first = j.getAnnotationRef();
    }
    // Null keeps the current reference.
    j.fromJsonString(R"({"AnnotationRef":null})", true);
    EXPECT_EQ(j.getAnnotationRef(), first);
    EXPECT_NE(typeError([&] { j.fromJsonString(R"({"Annotation":1})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeError([&] { j.fromJsonString(R"({"LastCalibrationDate":1})", true); }).find("type must be string, but is number"),
              std::string::npos);
    j.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // Null keeps the inherited MapAnnotation list. An empty array clears it, and the date stays
    // "x".
    j.fromJsonString("null", true);
    EXPECT_EQ(j.getMapAnnotation_List().size(), 1u);
    j.fromJsonString("[]", true);
    EXPECT_TRUE(j.getMapAnnotation_List().empty());
    EXPECT_EQ(j.getLastCalibrationDate(), "x");
}

TEST(IntensityCalibration, CalibrationMaps) {
    CalibrationMap map;
    // MetricType is required, then NrOfImages. IlluminationIntensity is optional and sits between
    // them.
    map.setMetricType(value<MatrixTypeEnum_Type>("Gain"), true);
    map.setIlluminationIntensity(0.5f, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { map.toXmlString(true); }),
              "Attribut NrOfImages in CalibrationMap is required");
    EXPECT_EQ(map.toXmlString(false), kDecl + "<CalibrationMap MetricType=\"Gain\" IlluminationIntensity=\"0.5\" />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { CalibrationMap().toXmlString(true); }),
              "Attribut MetricType in CalibrationMap is required");
    // NrOfImages is a plain int, so -3 is accepted even with the flag.
    map.setNrOfImages(-3, true);
    map.setDescription(std::make_shared<Description>(), true);
    // Rows have no XML form: they are neither written nor read.
    auto row = std::make_shared<rowType_Type>();
    row->setRowNr(number<PositiveInt_Type>(1), true);
    map.addToRow_List(row, true);
    const std::string written = map.toXmlString(true);
    EXPECT_EQ(written, kDecl + "<CalibrationMap MetricType=\"Gain\" IlluminationIntensity=\"0.5\" NrOfImages=\"-3\">\n"
                               "  <Description />\n</CalibrationMap>\n");
    // The empty MetricType is an allowed value, and " 12abc" gives 12 by its numeric prefix. Rows
    // are dropped, and the Description text is not kept.
    map.fromXmlString("<CalibrationMap MetricType=\"\" IlluminationIntensity=\"2.5\" NrOfImages=\" 12abc\"><rowType RowNr=\"1\"/>"
                      "<Description>kept nothing</Description></CalibrationMap>",
                      true);
    EXPECT_EQ(map.getMetricType()->get(), "");
    EXPECT_EQ(map.getNrOfImages(), 12);
    EXPECT_TRUE(map.getRow_List().empty());
    // A missing NrOfImages is reported after the two attributes before it were stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  map.fromXmlString("<CalibrationMap MetricType=\"Mean\" IlluminationIntensity=\"7\"/>", true);
              }),
              "Attribut NrOfImages in CalibrationMap is required");
    EXPECT_EQ(map.getMetricType()->get(), "Mean");
    EXPECT_EQ(map.getIlluminationIntensity(), 7.f);
    // NrOfImages keeps 12, because its check comes before its reset.
    EXPECT_EQ(map.getNrOfImages(), 12);
    // A lower-case metric type is refused with the flag.
    EXPECT_THROW(map.fromXmlString("<CalibrationMap MetricType=\"mean\" IlluminationIntensity=\"1\" NrOfImages=\"1\"/>", true),
                 MerivantOVKValidationException);
    // Text with no digits fails with std::invalid_argument. 3000000000 is beyond int range and
    // raises std::out_of_range; both carry "stoi".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { map.fromXmlString("<CalibrationMap NrOfImages=\"abc\"/>", false); }), "stoi");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { map.fromXmlString("<CalibrationMap NrOfImages=\"3000000000\"/>", false); }), "stoi");
    // Absent attributes are reset, and the Description is kept.
    map.fromXmlString("<CalibrationMap/>", false);
    EXPECT_FALSE(map.hasMetricType());
    EXPECT_TRUE(map.hasDescription());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { map.fromXmlString("<DetectorCalibration/>", false); }),
              "Failed to parse XML in CalibrationMap: root element should be CalibrationMap but is DetectorCalibration");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { map.getNrOfImages(); }), "NrOfImages has no value");

    CalibrationMap j;
    // Rows, with their nested cells, are read only from JSON. A row without cells is allowed.
    j.fromJsonString(R"({"MetricType":"Variance","IlluminationIntensity":1,"NrOfImages":4,
                       "Row":[{"RowNr":1,"Cell":[{"CellNr":1,"CellValue":0.5}]},{"RowNr":2}],"Description":"x"})",
                     true);
    EXPECT_EQ(j.getNrOfImages(), 4);
    ASSERT_EQ(j.getRow_List().size(), 2u);
    EXPECT_EQ(j.getRow_List()[1]->getRowNr()->get(), 2);
    EXPECT_EQ(j.getRow_List()[0]->getCell_List().size(), 1u);
    EXPECT_TRUE(j.hasDescription());
    // Null for NrOfImages keeps 4, while the absent Row key clears the rows.
    j.fromJsonString(R"({"NrOfImages":null})", true);
    EXPECT_EQ(j.getNrOfImages(), 4);
    EXPECT_TRUE(j.getRow_List().empty());
    j.fromJsonString(R"({"Row":[{}]})", true);
    // A failing attribute comes before the rows are emptied.
    EXPECT_NE(typeError([&] { j.fromJsonString(R"({"NrOfImages":"4"})", true); }).find("type must be number, but is string"),
              std::string::npos);
    // The row read by the previous call is still there.
    EXPECT_EQ(j.getRow_List().size(), 1u);
    EXPECT_THROW(j.fromJsonString(R"({"MetricType":"gain"})", true), MerivantOVKValidationException);
    // An array clears the rows and keeps MetricType.
    j.fromJsonString("[]", true);
    EXPECT_TRUE(j.getRow_List().empty());
    EXPECT_EQ(j.getMetricType()->get(), "Variance");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { j.fromJsonString("{", true); }).rfind("Failed to parse JSON in CalibrationMap: ", 0),
              0u);
}

TEST(IntensityCalibration, RowsAndCells) {
    rowType_Type row;
    EXPECT_EQ(row.toXmlString(false), kDecl + "<rowType />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { row.toXmlString(true); }), "Attribut RowNr in rowType is required");
    row.setRowNr(number<PositiveInt_Type>(2), true);
    // Cells are not written, so the row stays self-closing.
    row.addToCell_List(std::make_shared<cellType_Type>(), true);
    EXPECT_EQ(row.toXmlString(true), kDecl + "<rowType RowNr=\"2\" />\n");
    // Any root name; cells are emptied by the XML reader.
    for (const char* root : {"rowType", "Row", "Other"}) {
        rowType_Type r;
        r.addToCell_List(std::make_shared<cellType_Type>(), true);
        r.fromXmlString(std::string("<") + root + " RowNr=\"3\"><cellType CellNr=\"1\"/></" + root + ">", true);
        EXPECT_EQ(r.getRowNr()->get(), 3) << root;
        EXPECT_TRUE(r.getCell_List().empty()) << root;
    }
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { row.fromXmlString("<Row/>", true); }),
              "Attribut RowNr in rowType is required");
    // RowNr 0 is refused by the positive-integer check with the flag. Without it, 0 is stored.
    EXPECT_THROW(row.fromXmlString("<Row RowNr=\"0\"/>", true), MerivantOVKValidationException);
    row.fromXmlString("<Row RowNr=\"0\"/>", false);
    EXPECT_EQ(row.getRowNr()->get(), 0);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { row.fromXmlString("<", false); }).rfind("Failed to parse XML in rowType: ", 0), 0u);

    row.fromJsonString(R"({"RowNr":5,"Cell":[{"CellNr":1},{}]})", true);
    EXPECT_EQ(row.getRowNr()->get(), 5);
    const auto cells = row.getCell_List();
    ASSERT_EQ(cells.size(), 2u);
    auto copy = row.getCell_List();
    copy.push_back(nullptr);
    EXPECT_EQ(row.getCell_List().size(), 2u);  // a copy of the sequence, sharing the cells
    // The copy shares the cell objects, so setting a value through it changes the row's cell.
    copy[0]->setCellValue(9, true);
    EXPECT_EQ(row.getCell_List()[0]->getCellValue(), 9.f);
    // An empty array, null, a missing key and a non-object all leave the row with no cells. RowNr
    // keeps 5 throughout.
    for (const char* text : {R"({"Cell":[]})", R"({"Cell":null})", "{}", "[1]"}) {
        row.fromJsonString(R"({"Cell":[{}]})", true);
        row.fromJsonString(text, true);
        EXPECT_TRUE(row.getCell_List().empty()) << text;
    }
    EXPECT_EQ(row.getRowNr()->get(), 5);
    EXPECT_THROW(row.fromJsonString(R"({"RowNr":0})", true), MerivantOVKValidationException);
    // A failing cell leaves the cells before it.
    EXPECT_THROW(row.fromJsonString(R"({"RowNr":6,"Cell":[{"CellNr":1},{"CellNr":0}]})", true), MerivantOVKValidationException);
    EXPECT_EQ(row.getRowNr()->get(), 6);
    EXPECT_EQ(row.getCell_List().size(), 1u);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { row.fromJsonString("{", true); }).rfind("Failed to parse JSON in rowType: ", 0), 0u);

    cellType_Type cell;
    EXPECT_EQ(cell.toXmlString(false), kDecl + "<cellType />\n");
    // CellNr is required, then CellValue.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { cell.toXmlString(true); }), "Attribut CellNr in cellType is required");
    cell.setCellNr(number<PositiveInt_Type>(1), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { cell.toXmlString(true); }), "Attribut CellValue in cellType is required");
    EXPECT_EQ(cell.toXmlString(false), kDecl + "<cellType CellNr=\"1\" />\n");
    // 0.000012345678 is written with six significant digits, as "1.23457e-05".
    cell.setCellValue(0.000012345678f, true);
    EXPECT_EQ(cell.toXmlString(true), kDecl + "<cellType CellNr=\"1\" CellValue=\"1.23457e-05\" />\n");
    cell.setCellValueUnit("", true);
    // The empty unit is replaced. An ampersand is escaped as "&amp;" when written and restored
    // when read.
    cell.setCellValueUnit("counts & more", true);
    const std::string written = cell.toXmlString(true);
    EXPECT_EQ(written, kDecl + "<cellType CellNr=\"1\" CellValue=\"1.23457e-05\" CellValueUnit=\"counts &amp; more\" />\n");
    cellType_Type back;
    back.fromXmlString(written, true);
    EXPECT_EQ(back.getCellValueUnit(), "counts & more");
    EXPECT_EQ(back.getCellValue(), 1.23457e-05f);
    // Any root name is read, "2.5abc" gives 2.5, and the absent unit is reset.
    back.fromXmlString("<Cell CellNr=\"2\" CellValue=\"2.5abc\"/>", true);
    EXPECT_EQ(back.getCellValue(), 2.5f);
    EXPECT_FALSE(back.hasCellValueUnit());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<Cell CellNr=\"3\"/>", true); }),
              "Attribut CellValue in cellType is required");
    EXPECT_EQ(back.getCellNr()->get(), 3);  // replaced before the failure
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back.fromXmlString("<Cell CellValue=\"\"/>", false); }), "stof");
    // Values beyond float range, whether too large (1e39) or too small (1e-50), raise
    // std::out_of_range with "stof".
    EXPECT_EQ(messageOf<std::out_of_range>([&] { back.fromXmlString("<Cell CellValue=\"1e39\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { back.fromXmlString("<Cell CellValue=\"1e-50\"/>", false); }), "stof");
    back.fromXmlString("<Cell/>", false);
    EXPECT_FALSE(back.hasCellNr());
    EXPECT_FALSE(back.hasCellValue());
    // true gives CellValue 1, and null keeps it. A non-object leaves the unit as it was, since the
    // cell has no lists to clear.
    back.fromJsonString(R"({"CellNr":4,"CellValue":true,"CellValueUnit":"ADU"})", true);
    EXPECT_EQ(back.getCellValue(), 1.f);
    back.fromJsonString(R"({"CellValue":null})", true);
    EXPECT_EQ(back.getCellValue(), 1.f);
    back.fromJsonString("[1]", true);
    EXPECT_EQ(back.getCellValueUnit(), "ADU");
    EXPECT_NE(typeError([&] { back.fromJsonString(R"({"CellValue":"1"})", true); }).find("type must be number, but is string"),
              std::string::npos);
    EXPECT_NE(typeError([&] { back.fromJsonString(R"({"CellValueUnit":1})", true); }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_TRUE(cellType_Type::getCellValueUnitAllowedValues().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { cellType_Type().getCellValueUnit(); }), "CellValueUnit has no value");
}

TEST(IntensityCalibration, TypeQueries) {
    // The intensity calibration has two derived classes, in this order.
    EXPECT_EQ(typeNames(IntensityCalibration_Type().getChildren()), (Strings{"DetectorCalibration", "ExcitationCalibration"}));
    // The calibration software joins the first place once its class is built.
    Strings base = typeNames(IntensityCalibration_Type().getSubElements());
    const Strings tail = {"IntensityCalibration_Type::InlineAnnotationRef", "IntensityCalibration_Type::InlineIntensityCalibrationToolRef",
                          "FileAnnotation_Type"};
    ASSERT_GE(base.size(), tail.size());
    // Only the last three sub-elements are compared; the first place belongs to the calibration
    // software.
    EXPECT_EQ(Strings(base.end() - 3, base.end()), tail);
    // The excitation calibration adds no sub-elements of its own.
    EXPECT_EQ(typeNames(ExcitationCalibration().getSubElements()), base);
    Strings detector = base;
    detector.push_back("CalibrationMap");
    detector.push_back("DetectorCalibrationImageRef");
    // The detector calibration adds the maps, then the image references, after the inherited list.
    EXPECT_EQ(typeNames(DetectorCalibration().getSubElements()), detector);
    const Strings hardware = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type"};
    Strings tool = hardware;
    tool.push_back("LightSensorRef");
    tool.push_back("AnnotationRef");
    // The tool lists the manufacturer base's three sub-elements, then its sensor and annotation
    // references.
    EXPECT_EQ(typeNames(IntensityCalibrationTool().getSubElements()), tool);
    Strings sensor = hardware;
    sensor.push_back("LightSensor::InlineAnnotationRef");
    EXPECT_EQ(typeNames(LightSensor().getSubElements()), sensor);
    // The map's sub-elements are the row class and Description, and a row's is the cell class.
    EXPECT_EQ(typeNames(CalibrationMap().getSubElements()), (Strings{"rowType_Type", "Description"}));
    EXPECT_EQ(typeNames(rowType_Type().getSubElements()), (Strings{"cellType_Type"}));
    EXPECT_TRUE(cellType_Type().getSubElements().empty());
    EXPECT_TRUE(LightSensor::InlineAnnotationRef().getSubElements().empty());
    // The tool and the sensor are among the manufacturer base's derived classes.
    Strings kinds = typeNames(ManufacturerSpec_Type().getChildren());
    for (const char* kind : {"IntensityCalibrationTool", "LightSensor"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;

    const Names names[] = {
        {EOVKType::INTENSITY_CALIBRATION_TYPE, 9999005, "IntensityCalibration_Type", "IntensityCalibration"},
        {EOVKType::INTENSITY_CALIBRATION_TYPE_INLINE_INTENSITY_CALIBRATION_TOOL_REF, 3695604,
         "IntensityCalibration_Type::InlineIntensityCalibrationToolRef", "IntensityCalibrationToolRef"},
        {EOVKType::INTENSITY_CALIBRATION_TYPE_INLINE_ANNOTATION_REF, 9161654, "IntensityCalibration_Type::InlineAnnotationRef",
         "AnnotationRef"},
        {EOVKType::DETECTOR_CALIBRATION, 1407137, "DetectorCalibration", "DetectorCalibration"},
        {EOVKType::EXCITATION_CALIBRATION, 14718010, "ExcitationCalibration", "ExcitationCalibration"},
        {EOVKType::INTENSITY_CALIBRATION_TOOL, 0, "IntensityCalibrationTool", "IntensityCalibrationTool"},
        {EOVKType::INTENSITY_CALIBRATION_TOOL_ID_TYPE, 0, "IntensityCalibrationToolID", "IntensityCalibrationToolID"},
        {EOVKType::LIGHT_SENSOR, 6782660, "LightSensor", "LightSensor"},
        {EOVKType::LIGHT_SENSOR_INLINE_ANNOTATION_REF, 4488463, "LightSensor::InlineAnnotationRef", "AnnotationRef"},
        {EOVKType::CALIBRATION_MAP, 9533517, "CalibrationMap", "CalibrationMap"},
        {EOVKType::ROW_TYPE_TYPE, 13518836, "rowType_Type", "rowType"},
        {EOVKType::CELL_TYPE_TYPE, 8137893, "cellType_Type", "cellType"},
        {EOVKType::INTENSITY_CALIBRATION_TYPE_TYPE, 10395034, "IntensityCalibrationType", "IntensityCalibrationType"},
        {EOVKType::MATRIX_TYPE_ENUM_TYPE, 5737671, "MatrixTypeEnum", "MatrixTypeEnum"},
    };
    // The intensity calibration is the only row with derived classes.
    checkNames(names, EOVKType::INTENSITY_CALIBRATION_TYPE);
    // The member-less annotation references are classes of their own.
    EXPECT_EQ(LightSensor::InlineAnnotationRef::fromBase(std::make_shared<IntensityCalibration_Type::InlineAnnotationRef>()), nullptr);
    EXPECT_EQ(IntensityCalibration_Type::InlineAnnotationRef::fromBase(std::make_shared<AnnotationRef>()), nullptr);
    // fromBase accepts an excitation calibration as an intensity calibration, since it derives
    // from it.
    EXPECT_NE(IntensityCalibration_Type::fromBase(std::make_shared<ExcitationCalibration>()), nullptr);
}

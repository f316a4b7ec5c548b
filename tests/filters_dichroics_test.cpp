// Filters and their kinds (excitation, emission, generic, neutral-density), dichroics and their
// kinds (standard, generic), and the enumerations of filters and dichroics.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/AttenuationMethodType_Type.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/CoatingMethod_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DichroicPolarization_Type.h>
#include <merivant/ovk/DichroicType_Type.h>
#include <merivant/ovk/Dichroic_Type.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/EmissionFilter.h>
#include <merivant/ovk/ExcitationFilter.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/FilterPolarizationType_Type.h>
#include <merivant/ovk/FilterTechnologyType_Type.h>
#include <merivant/ovk/FilterType_Type.h>
#include <merivant/ovk/Filter_Type.h>
#include <merivant/ovk/GenericDichroic.h>
#include <merivant/ovk/GenericFilter.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LightPathLocationOptions_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/MirrorType_Type.h>
#include <merivant/ovk/MirroringDevice_Type.h>
#include <merivant/ovk/NDTYPE_Type.h>
#include <merivant/ovk/NeutralDensityFilter.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/ReflectanceRange.h>
#include <merivant/ovk/StandardDichroic.h>
#include <merivant/ovk/TechnologyType_Type.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/TransmittanceRange.h>
#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::uncheckedValue;
using ovktest::value;
using ovktest::values;
using Names = std::vector<std::string>;

namespace {

// A new object read from JSON with the check.
template <class T>
std::shared_ptr<T> fromJson(const std::string& json) {
    // The object is read with the check on, so any invalid value in a setup literal throws right
    // here instead of later in the test.
    auto t = std::make_shared<T>();
    t->fromJsonString(json, true);
    return t;
}

// Substring test, used where the whole message holds more than the part being checked, for example
// the JSON library's "[json.exception.type_error.302]" prefix.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names of `names` that `among` holds, in the order of `names`: for lists that name classes
// of other subsystems, which join them as they are built.
Names kept(const Names& names, const Names& among) {
    // Keeps the order of names and drops the ones missing from among. EXPECT_EQ(list, kept(order,
    // list)) therefore holds only when the list contains names from order alone, in that order.
    Names out;
    for (const auto& n : names)
        if (std::find(among.begin(), among.end(), n) != among.end()) out.push_back(n);
    return out;
}

// `xml` with its root element renamed from `from` to `to`.
std::string renamed(std::string xml, const std::string& from, const std::string& to) {
    // Replaces the first "<from " and the last "</from>". The open pattern needs a blank after the
    // name, which both "<Filter />" and "<Filter attr=...>" have. rfind picks the root's own
    // closing tag, which comes last.
    const std::string open = "<" + from + " ", close = "</" + from + ">";
    size_t p = xml.find(open);
    if (p != std::string::npos) xml.replace(p, open.size(), "<" + to + " ");
    p = xml.rfind(close);
    if (p != std::string::npos) xml.replace(p, close.size(), "</" + to + ">");
    return xml;
}

// Matches what setMaker sets, in the order the writer puts these three attributes.
const std::string kMaker = "Manufacturer=\"Zeiss\" Model=\"Axio\" CatalogNumber=\"1\"";
const std::string kProfileId = "Annotation:8d20989f-39ea-42df-bf29-6d197442b573";  // the annotation of "spec.pdf"

template <class T>
void setMaker(T& t) {
    // The three ManufacturerSpec attributes that are the first required members on every filter
    // and dichroic.
    t.setManufacturer("Zeiss", true);
    t.setModel("Axio", true);
    t.setCatalogNumber("1", true);
}

// ---- enumerations

// The behaviour every enumeration of filters and dichroics shares.
template <class T>
void checkEnumeration(const std::string& className, const std::string& name, int ovkValue, const Names& sorted) {
    // className appears in the "Invalid ... value" messages, and name is both the type name and
    // the XML name. ovkValue is the numeric type that is compared, and sorted is the full set of
    // values in byte order.
    SCOPED_TRACE(className);
    const std::string invalid = "Invalid " + className + " value: ";
    EXPECT_EQ(values<T>(), sorted);
    EXPECT_TRUE(T::getPattern().empty());
    T t;
    EXPECT_EQ(t.getTypeName(), name);
    EXPECT_EQ(t.getXMLName(), name);
    EXPECT_EQ(static_cast<int>(t.getOVKType()), ovkValue);
    // The factory's object for this numeric type must cast back to T and hold an empty value.
    auto made = OVKUtils::createElementFromType(t.getOVKType());
    ASSERT_NE(T::fromBase(made), nullptr);
    EXPECT_EQ(T::fromBase(made)->get(), "");
    // fromBase on an object of an unrelated class returns null instead of throwing.
    EXPECT_EQ(T::fromBase(std::make_shared<FilterID_Type>()), nullptr);
    EXPECT_TRUE(t.getChildren().empty());
    EXPECT_TRUE(t.getSubElements().empty());
    EXPECT_EQ(t.get(), "");
    // An enumeration is bare text with no declaration or element, so the empty value is written as
    // an empty string.
    EXPECT_EQ(t.toXmlString(true), "");

    for (const auto& v : sorted) {
        t.set(v, true);
        EXPECT_EQ(t.toXmlString(true), v);
    }
    // Byte for byte: blanks, case and the empty text are refused, and the value held stays.
    t.set("Other", true);
    // The five near misses are a leading blank, a trailing blank, lower case, upper case and the
    // empty text. Each is refused with its exact text in the message, and "Other" stays held.
    for (const std::string& near : {std::string(" Other"), std::string("Other "), std::string("other"), std::string("OTHER"), std::string()}) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.set(near, true); }), invalid + near);
        EXPECT_EQ(t.get(), "Other");
    }
    // Without the check any text is stored and written back unchanged.
    t.set("anything at all", false);
    EXPECT_EQ(t.toXmlString(true), "anything at all");
    // Assignment from text checks even though an unchecked value is held, and on failure it keeps
    // that unchecked value.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t = "anything"; }), invalid + "anything");  // always checks
    EXPECT_EQ(t.get(), "anything at all");
    EXPECT_EQ((t = "Other").get(), "Other");

    // XML is the bare text: markup is part of the value.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlString("<V>Other</V>", true); }), invalid + "<V>Other</V>");
    // Without the check the whole input, markup included, becomes the value.
    t.fromXmlString("<V>Other</V>", false);
    EXPECT_EQ(static_cast<std::string>(t), "<V>Other</V>");

    // JSON: a text; null keeps the value; another kind is the library's type error.
    t.fromJsonString("\"" + sorted.front() + "\"", true);
    EXPECT_EQ(t.get(), sorted.front());
    t.fromJsonString("null", true);
    EXPECT_EQ(t.get(), sorted.front());
    // With the check a JSON string outside the set is refused and the old value is kept; without
    // the check the next read stores "x".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromJsonString("\"x\"", true); }), invalid + "x");
    t.fromJsonString("\"x\"", false);
    EXPECT_EQ(t.get(), "x");
    // A JSON value that is not a string raises the library's type error even when the check is
    // off.
    EXPECT_TRUE(hasText(typeError([&] { t.fromJsonString("[\"Other\"]", false); }), "type must be string, but is array"));
    EXPECT_TRUE(hasText(typeError([&] { t.fromJsonString("1", false); }), "type must be string, but is number"));
    // A bare word, the empty text and an unterminated string are parse failures, wrapped with the
    // class name prefix. None of them changes the value.
    for (const char* bad : {"Other", "", "\"Other"})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonString(bad, false); }).rfind("Failed to parse JSON in " + className + ": ", 0),
                  0u)
            << bad;
    EXPECT_EQ(t.get(), "x");

    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), "x");

    // Files hold the bare text.
    ovktest::TempDir dir;
    t.set("Other", true);
    // The file holds the value alone, with no declaration and no newline.
    t.toXmlFile(dir.file("v"), true);
    EXPECT_EQ(ovktest::readText(dir.file("v")), "Other");
    ovktest::writeText(dir.file("nl"), "Other\n");
    // The reader keeps the trailing newline from the file, so "Other\n" fails the check; without
    // the check it is stored with the newline.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlFile(dir.file("nl"), true); }), invalid + "Other\n");
    t.fromXmlFile(dir.file("nl"), false);
    EXPECT_EQ(t.get(), "Other\n");
    // A JSON file may have blanks and a newline around the string; they are not part of the value.
    ovktest::writeText(dir.file("json"), " \"Other\"\n");
    t.fromJsonFile(dir.file("json"), true);
    EXPECT_EQ(t.get(), "Other");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlFile(dir.file("missing"), true); }), "Failed to open " + dir.file("missing"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonFile(dir.file("missing"), true); }), "Failed to open " + dir.file("missing"));
}

// Tells whether a fresh T accepts the text with the check on. Only the validation exception is
// caught, so any other exception still reaches the test.
template <class T>
bool accepts(const std::string& text) {
    try {
        T().set(text, true);
        return true;
    } catch (const MerivantOVKValidationException&) {
        return false;
    }
}

// ---- filters

// A filter with every required member, of its base and its own.
template <class T>
void setFilterRequired(T& f) {
    // Sets the members that the filter writer requires, in the order it reports them missing: the
    // manufacturer part first, then ID, Type, CoatingMethod, LightPathLocation and
    // AttenuationMethod.
    setMaker(f);
    f.setID(value<FilterID_Type>("Filter:1"), true);
    f.setType(value<FilterType_Type>("BandPass"), true);
    f.setCoatingMethod(value<CoatingMethod_Type>("HardCoated"), true);
    f.setLightPathLocation(value<LightPathLocationOptions_Type>("Camera Port"), true);
    f.setAttenuationMethod(value<AttenuationMethodType_Type>("Absorption"), true);
}

// The writer's order for the required attributes, which is not the order they are set in.
const std::string kFilterAttrs = kMaker + " ID=\"Filter:1\" Type=\"BandPass\" CoatingMethod=\"HardCoated\" "
                                          "LightPathLocation=\"Camera Port\" AttenuationMethod=\"Absorption\"";

// A filter with every member set, in another order than the one they are written in.
template <class T>
void fillFilter(T& f) {
    // The members are set in roughly the reverse of their written order. The exact texts below
    // therefore show that the writer uses its own fixed order, not the order of the calls.
    f.setAnnotationRef(fromJson<AnnotationRef>(R"({"ID":"Annotation:7"})"), true);
    f.addToTransmittanceProfileFile_List(fromJson<TransmittanceProfileFile>(R"({"ID":"Annotation:t","Namespace":"n"})"), true);
    f.addToTransmittanceRange_List(fromJson<TransmittanceRange>(R"({"Wavelength":488,"FWHMBandwidth":10})"), true);
    // The list still counts this empty pointer, so a later size of three includes it.
    f.addToTransmittanceRange_List(nullptr, true);  // skipped
    f.addToTransmittanceRange_List(fromJson<TransmittanceRange>(R"({"Wavelength":561.5,"FWHMBandwidth":20,"WavelengthUnit":"µm"})"), true);
    f.addToMapAnnotation_List(fromJson<MapAnnotation>(R"({"ID":"Annotation:1","Namespace":"ns"})"), true);
    f.setPolarization(value<FilterPolarizationType_Type>("Planar"), true);
    f.setAngleOfIncidenceUnit(value<UnitsAngle_Type>("rad"), true);
    f.setAngleOfIncidence(45, true);
    f.setThicknessUnit(value<UnitsLength_Type>("mm"), true);
    f.setThickness(0.5f, true);
    f.setDiameter(25, true);  // no unit
    // 1234567 has more digits than the writer keeps; it is written as "1.23457e+06" and read back
    // as 1234570.
    f.setAttenuationCoefficient(1234567, true);
    f.setTechnology(value<FilterTechnologyType_Type>("Thin-film interference-coating"), true);
    f.setFilterHolderPosition(-3, true);
    f.setName(value<Denomination_Type>("F & 1"), true);
    setFilterRequired(f);
}

// The full attribute order: maker, ID, Name, Type, CoatingMethod, LightPathLocation,
// FilterHolderPosition, Technology, AttenuationMethod, AttenuationCoefficient, Diameter,
// Thickness, ThicknessUnit, AngleOfIncidence, AngleOfIncidenceUnit, Polarization. "F & 1" is
// escaped, and no DiameterUnit appears because none was set.
const std::string kFilterAllAttrs =
    kMaker + " ID=\"Filter:1\" Name=\"F &amp; 1\" Type=\"BandPass\" CoatingMethod=\"HardCoated\" LightPathLocation=\"Camera Port\" "
             "FilterHolderPosition=\"-3\" Technology=\"Thin-film interference-coating\" AttenuationMethod=\"Absorption\" "
             "AttenuationCoefficient=\"1.23457e+06\" Diameter=\"25\" Thickness=\"0.5\" ThicknessUnit=\"mm\" AngleOfIncidence=\"45\" "
             "AngleOfIncidenceUnit=\"rad\" Polarization=\"Planar\"";

// The children of `fillFilter`; the ranges' own unit default is theirs, written with the flag.
std::string filterChildren(bool validate) {
    // The children are written as map annotations, ranges, profile files, then the annotation
    // reference. The first range got no unit from fillFilter, so "nm" is written for it only when
    // the check is on; the second range's explicit unit is always written.
    return "  <MapAnnotation ID=\"Annotation:1\" Namespace=\"ns\" />\n"
           "  <TransmittanceRange Wavelength=\"488\" FWHMBandwidth=\"10\"" +
           std::string(validate ? " WavelengthUnit=\"nm\"" : "") +
           " />\n"
           "  <TransmittanceRange Wavelength=\"561.5\" FWHMBandwidth=\"20\" WavelengthUnit=\"µm\" />\n"
           "  <TransmittanceProfileFile ID=\"Annotation:t\" Namespace=\"n\" />\n"
           "  <AnnotationRef ID=\"Annotation:7\" />\n";
}

// ---- dichroics

template <class T>
void setDichroicRequired(T& d) {
    // Adds the mirror's required ID and MirrorType to the dichroic's own required members; the
    // mirror uses MirrorID_Type where the filter uses FilterID_Type.
    setMaker(d);
    d.setID(value<MirrorID_Type>("Mirror:1"), true);
    d.setMirrorType(value<MirrorType_Type>("Planar"), true);
    d.setType(value<FilterType_Type>("LongPass"), true);
    d.setCoatingMethod(value<CoatingMethod_Type>("SoftCoated"), true);
    d.setLightPathLocation(value<LightPathLocationOptions_Type>("Infinity space"), true);
    d.setAttenuationMethod(value<AttenuationMethodType_Type>("Reflection"), true);
}

// A dichroic with every own member and some inherited ones set, lists added in reverse order.
template <class T>
void fillDichroic(T& d) {
    // The lists are filled starting with the reflectance range and the members set before the
    // required ones, so the exact text below shows the writer's fixed order.
    d.addToReflectanceRange_List(fromJson<ReflectanceRange>(R"({"Wavelength":600,"FWHMBandwidth":50,"Reflectance":0.9})"), true);
    d.addToTransmittanceRange_List(fromJson<TransmittanceRange>(R"({"Wavelength":500,"FWHMBandwidth":40})"), true);
    d.addToTransmittanceRange_List(fromJson<TransmittanceRange>(R"({"Wavelength":520,"FWHMBandwidth":30})"), true);
    d.addToReflectanceProfileFile_List(fromJson<ReflectanceProfileFile>(R"({"ID":"Annotation:r","Namespace":"n"})"), true);
    d.addToReflectanceProfileFile_List(nullptr, true);  // skipped
    d.addToTransmittanceProfileFile_List(fromJson<TransmittanceProfileFile>(R"({"ID":"Annotation:t","Namespace":"n"})"), true);
    d.setPolarization(value<FilterPolarizationType_Type>("Elliptical"), true);
    d.setThickness(1.1f, true);
    d.setAttenuationCoefficient(0.25f, true);
    d.setTechnology(value<FilterTechnologyType_Type>("Metallic-coating"), true);
    d.setAnnotationRef(fromJson<AnnotationRef>(R"({"ID":"Annotation:2"})"), true);
    d.setDiameter(12.5f, true);
    d.setName(value<Denomination_Type>("DM 405/488"), true);
    setDichroicRequired(d);
}

// The text of `fillDichroic`: the mirror's attributes (its angle unit "deg" is its default
// when validating), then the dichroic's, with no thickness unit; the mirror's child first.
std::string dichroicXml(const std::string& root, bool validate) {
    // Attribute order: maker, ID, Name, MirrorType, Diameter, then the optional "deg" unit, then
    // the dichroic's own attributes. The children are the annotation reference, both profile
    // files, the two transmittance ranges and then the reflectance range. With the check each
    // range also gains WavelengthUnit="nm".
    return kDecl + "<" + root + " " + kMaker +
           " ID=\"Mirror:1\" Name=\"DM 405/488\" MirrorType=\"Planar\" Diameter=\"12.5\"" +
           (validate ? " AngleOfIncidenceUnit=\"deg\"" : "") +
           " Type=\"LongPass\" CoatingMethod=\"SoftCoated\" LightPathLocation=\"Infinity space\" Technology=\"Metallic-coating\" "
           "AttenuationMethod=\"Reflection\" AttenuationCoefficient=\"0.25\" Thickness=\"1.1\" Polarization=\"Elliptical\">\n"
           "  <AnnotationRef ID=\"Annotation:2\" />\n"
           "  <TransmittanceProfileFile ID=\"Annotation:t\" Namespace=\"n\" />\n"
           "  <ReflectanceProfileFile ID=\"Annotation:r\" Namespace=\"n\" />\n"
           "  <TransmittanceRange Wavelength=\"500\" FWHMBandwidth=\"40\"" +
           (validate ? " WavelengthUnit=\"nm\"" : "") + " />\n  <TransmittanceRange Wavelength=\"520\" FWHMBandwidth=\"30\"" +
           (validate ? " WavelengthUnit=\"nm\"" : "") + " />\n  <ReflectanceRange Wavelength=\"600\" FWHMBandwidth=\"50\"" +
           (validate ? " WavelengthUnit=\"nm\"" : "") + " Reflectance=\"0.9\" />\n</" + root + ">\n";
}

// Lowercase hex groups of 8, 4, 4, 4 and 12 digits, with '4' starting the third group and 8, 9, a
// or b starting the fourth: the layout of a random version-4 UUID.
const std::regex kUuidId("Annotation:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(FilterEnumerations, SharedBehaviourAndValueSets) {
    // Each call gives the class name used in messages, the XML name, the numeric type value and
    // the allowed values in byte order.
    checkEnumeration<CoatingMethod_Type>("CoatingMethod_Type", "CoatingMethod", 0x865439, {"HardCoated", "Other", "SoftCoated"});
    checkEnumeration<DichroicPolarization_Type>("DichroicPolarization_Type", "DichroicPolarization", 0xD0A3C8,
                                                {"Circular", "Elliptical", "Other", "Planar"});
    checkEnumeration<DichroicType_Type>("DichroicType_Type", "DichroicType", 0x0CEFE2,
                                        {"Bandpass", "Longpass", "Multipass", "Other", "Shortpass"});
    checkEnumeration<FilterPolarizationType_Type>("FilterPolarizationType_Type", "FilterPolarizationType", 0xCE0FC5,
                                                  {"Circular", "Elliptical", "Other", "Planar"});
    checkEnumeration<FilterTechnologyType_Type>(
        "FilterTechnologyType_Type", "FilterTechnologyType", 0x239E12,
        {"Absorption Colored Glass", "Metallic-coating", "Other", "Polymer-Based", "Thin-film interference-coating"});
    checkEnumeration<FilterType_Type>("FilterType_Type", "FilterType", 0xC8DE14,
                                      {"BandPass", "BandStop", "LongPass", "MultiPass", "Notch", "Other", "ShortPass"});
    checkEnumeration<LightPathLocationOptions_Type>("LightPathLocationOptions_Type", "LightPathLocationOptions", 0xE16160,
                                                    {"Camera Port", "Illumination port", "Infinity space", "Other"});
    checkEnumeration<NDTYPE_Type>("NDTYPE_Type", "NDTYPE", 0xDE1D86, {"Absorbing", "Other", "Reflecting"});
    // The TechnologyType_Type values carry their punctuation and blanks as part of the value: a
    // trailing comma, a comma and a blank, and two trailing blanks. Byte order puts "Other" before
    // the text that starts with a lowercase letter.
    checkEnumeration<TechnologyType_Type>("TechnologyType_Type", "TechnologyType", 0xDBD540,
                                          {"Absorption Glass,", "Acousto-optical", "Liquid-crystal", "Metallic-coating, ", "Other",
                                           "Thin-film interference-coating  "});
}

// Values that are easily lost: inner capitals, trailing commas and blanks, the capital P.
TEST(FilterEnumerations, ValuesThatDifferOnlyInDetail) {
    // Holding a pointer to accepts<T> lets one table cover several enumeration classes.
    struct Case {
        bool (*accepts)(const std::string&);
        const char* className;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {accepts<FilterType_Type>, "FilterType_Type", "BandPass", true},
        {accepts<FilterType_Type>, "FilterType_Type", "Notch", true},
        {accepts<FilterType_Type>, "FilterType_Type", "Bandpass", false},
        {accepts<DichroicType_Type>, "DichroicType_Type", "Bandpass", true},
        {accepts<DichroicType_Type>, "DichroicType_Type", "BandPass", false},
        {accepts<DichroicType_Type>, "DichroicType_Type", "Notch", false},
        {accepts<DichroicType_Type>, "DichroicType_Type", "BandStop", false},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Metallic-coating, ", true},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Metallic-coating,", false},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Metallic-coating", false},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Absorption Glass,", true},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Absorption Glass", false},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Thin-film interference-coating  ", true},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Thin-film interference-coating ", false},
        {accepts<TechnologyType_Type>, "TechnologyType_Type", "Thin-film interference-coating", false},
        {accepts<FilterTechnologyType_Type>, "FilterTechnologyType_Type", "Thin-film interference-coating", true},
        {accepts<FilterTechnologyType_Type>, "FilterTechnologyType_Type", "Thin-film interference-coating  ", false},
        {accepts<FilterTechnologyType_Type>, "FilterTechnologyType_Type", "Metallic-coating", true},
        {accepts<FilterTechnologyType_Type>, "FilterTechnologyType_Type", "Metallic-coating, ", false},
        {accepts<LightPathLocationOptions_Type>, "LightPathLocationOptions_Type", "Camera Port", true},
        {accepts<LightPathLocationOptions_Type>, "LightPathLocationOptions_Type", "Camera port", false},
        {accepts<LightPathLocationOptions_Type>, "LightPathLocationOptions_Type", "Illumination port", true},
        {accepts<LightPathLocationOptions_Type>, "LightPathLocationOptions_Type", "Illumination Port", false},
        {accepts<LightPathLocationOptions_Type>, "LightPathLocationOptions_Type", "camera port", false},
    };
    // The class name and the quoted text are streamed into the failure so that trailing blanks can
    // be seen.
    for (const Case& c : cases) EXPECT_EQ(c.accepts(c.text), c.accepted) << c.className << " \"" << c.text << "\"";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { TechnologyType_Type().set("Absorption Glass", true); }),
              "Invalid TechnologyType_Type value: Absorption Glass");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { LightPathLocationOptions_Type().set("camera port", true); }),
              "Invalid LightPathLocationOptions_Type value: camera port");
    // Without the check every text is kept as it is.
    EXPECT_EQ(uncheckedValue<FilterType_Type>("Bandpass")->toXmlString(true), "Bandpass");
    EXPECT_EQ(uncheckedValue<LightPathLocationOptions_Type>("camera port")->toXmlString(false), "camera port");
    // A JSON string inside the set is accepted with the check on.
    auto nd = std::make_shared<NDTYPE_Type>();
    nd->fromJsonString("\"Reflecting\"", true);
    EXPECT_EQ(nd->get(), "Reflecting");
}

// ---------------------------------------------------------------------------------------
// The filter base

TEST(FilterBase, ExactXmlAndRequiredOrder) {
    // With nothing set the writer reports the first missing required member. Each step supplies
    // exactly the member just reported, so the next write reports the one after it, and the
    // message names the class that declares the member.
    Filter_Type f;
    EXPECT_EQ(f.toXmlString(false), kDecl + "<Filter />\n");
    // The manufacturer's check first, then the filter's in member order, naming "Filter".
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required", "Attribut ID in Filter is required",
                                    "Attribut Type in Filter is required", "Attribut CoatingMethod in Filter is required",
                                    "Attribut LightPathLocation in Filter is required",
                                    "Attribut AttenuationMethod in Filter is required"};
    f.setTechnology(value<FilterTechnologyType_Type>("Other"), true);  // before AttenuationMethod, not required
    // Step i supplies the member that expected[i] reports missing.
    auto fill = [&](int step) {
        switch (step) {
            case 0: setMaker(f); break;
            case 1: f.setID(value<FilterID_Type>("Filter:1"), true); break;
            case 2: f.setType(value<FilterType_Type>("BandPass"), true); break;
            case 3: f.setCoatingMethod(value<CoatingMethod_Type>("HardCoated"), true); break;
            case 4: f.setLightPathLocation(value<LightPathLocationOptions_Type>("Camera Port"), true); break;
            case 5: f.setAttenuationMethod(value<AttenuationMethodType_Type>("Absorption"), true); break;
        }
    };
    // The message is checked before the member is supplied; after the sixth step every required
    // member is set.
    for (int step = 0; step < 6; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // Technology is reset so that the exact text below has only the required attributes and
    // Diameter.
    f.resetTechnology();
    // Nothing is filled in: no unit has a default.
    f.setDiameter(10, true);
    EXPECT_EQ(f.toXmlString(true), kDecl + "<Filter " + kFilterAttrs + " Diameter=\"10\" />\n");

    Filter_Type all;
    fillFilter(all);
    // The two flags differ only in the first range's default wavelength unit; every other
    // attribute and child is the same.
    EXPECT_EQ(all.toXmlString(true), kDecl + "<Filter " + kFilterAllAttrs + ">\n" + filterChildren(true) + "</Filter>\n");
    EXPECT_EQ(all.toXmlString(false), kDecl + "<Filter " + kFilterAllAttrs + ">\n" + filterChildren(false) + "</Filter>\n");

    // Read back, every member returns and writes the same text again.
    Filter_Type back;
    // Reading the checked text back with the check reproduces it exactly, including the "nm" that
    // was filled in.
    back.fromXmlString(all.toXmlString(true), true);
    EXPECT_EQ(back.toXmlString(true), all.toXmlString(true));
    EXPECT_EQ(back.getFilterHolderPosition(), -3);
    EXPECT_EQ(back.getAttenuationCoefficient(), 1234570.f);  // six significant digits
    EXPECT_EQ(back.getLightPathLocation()->get(), "Camera Port");
    EXPECT_EQ(back.getTransmittanceRange_List().size(), 2u);
    EXPECT_EQ(back.getAnnotationRef()->getID()->get(), "Annotation:7");

    // The items' own checks run with the caller's flag.
    Filter_Type bad;
    setFilterRequired(bad);
    // An empty range fails its own required check when the filter is written with the flag.
    // Without the flag it is written as a bare element.
    bad.addToTransmittanceRange_List(std::make_shared<TransmittanceRange>(), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { bad.toXmlString(true); }).rfind("Attribut Wavelength in ", 0), 0u);
    EXPECT_EQ(bad.toXmlString(false), kDecl + "<Filter " + kFilterAttrs + ">\n  <TransmittanceRange />\n</Filter>\n");
}

// Floats are written with six significant digits: 0.3 as "0.3", 1234567 as "1.23457e+06", 1e-7 as
// "1e-07".
TEST(FilterBase, NumberTexts) {
    const std::pair<float, const char*> floats[] = {{0.3f, "0.3"}, {1234567.f, "1.23457e+06"}, {-2.5f, "-2.5"}, {1e-7f, "1e-07"}};
    for (const auto& w : floats) {
        Filter_Type f;
        f.setThickness(w.first, true);
        EXPECT_EQ(f.toXmlString(false), kDecl + "<Filter Thickness=\"" + w.second + "\" />\n");
    }
    // The holder position: the standard integer conversion, its errors unchanged.
    const std::pair<const char*, int> positions[] = {{"-3", -3}, {" 7", 7}, {"2.9", 2}, {"+4slot", 4}, {"2147483647", 2147483647}};
    for (const auto& p : positions) {
        Filter_Type f;
        f.fromXmlString(std::string("<Filter FilterHolderPosition=\"") + p.first + "\"/>", false);
        EXPECT_EQ(f.getFilterHolderPosition(), p.second) << p.first;
    }
    Filter_Type f;
    // The standard library's exceptions reach the caller as they are, not wrapped in
    // MerivantOVKException.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { f.fromXmlString("<Filter FilterHolderPosition=\"one\"/>", false); }), "stoi");
    // 2147483648 is one above the largest int, so the conversion raises out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromXmlString("<Filter FilterHolderPosition=\"2147483648\"/>", false); }), "stoi");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { f.fromXmlString("<Filter Diameter=\"mm\"/>", false); }), "stof");
    // 1e39 is beyond the largest float, so the float conversion raises out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromXmlString("<Filter AngleOfIncidence=\"1e39\"/>", false); }), "stof");
    // The float conversion stops after the leading number: "25 mm" gives 25 and " 0.5x" gives 0.5.
    f.fromXmlString("<Filter Diameter=\"25 mm\" AttenuationCoefficient=\" 0.5x\"/>", false);
    EXPECT_EQ(f.getDiameter(), 25.f);
    EXPECT_EQ(f.getAttenuationCoefficient(), 0.5f);
}

// Members are read in their declared order, and a failing check stops the read where it happens.
// Members already read keep their new values or are reset if absent; later members keep the values
// they had.
TEST(FilterBase, XmlReading) {
    Filter_Type f;
    fillFilter(f);
    // Any root is read; a missing ID fails after the manufacturer part, before the filter's own.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<EmissionFilter Manufacturer=\"Nikon\" Model=\"m\" CatalogNumber=\"c\"/>", true); }),
              "Attribut ID in Filter is required");
    // The manufacturer part was read and stored before the failure, and the map annotation list
    // was cleared with it. ID and Name, which come after, keep their earlier values.
    EXPECT_EQ(f.getManufacturer(), "Nikon");
    EXPECT_TRUE(f.getMapAnnotation_List().empty());
    EXPECT_EQ(f.getID()->get(), "Filter:1");
    EXPECT_EQ(f.getName()->get(), "F & 1");
    // A missing Type: ID and Name have been read again, Type and the later members stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<X " + kMaker + " ID=\"Filter:2\" CoatingMethod=\"Other\"/>", true); }),
              "Attribut Type in Filter is required");
    EXPECT_EQ(f.getID()->get(), "Filter:2");
    // Name is absent from this element, so it was reset before Type failed.
    EXPECT_FALSE(f.hasName());
    EXPECT_EQ(f.getType()->get(), "BandPass");
    EXPECT_EQ(f.getCoatingMethod()->get(), "HardCoated");
    // A missing AttenuationMethod: the technology before it is read, the lists are untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  f.fromXmlString("<X " + kMaker + " ID=\"Filter:3\" Type=\"Notch\" CoatingMethod=\"Other\" "
                                  "LightPathLocation=\"Other\" Technology=\"Polymer-Based\"/>",
                                  true);
              }),
              "Attribut AttenuationMethod in Filter is required");
    EXPECT_EQ(f.getTechnology()->get(), "Polymer-Based");
    // FilterHolderPosition comes before Technology and was absent, so it was reset.
    // AttenuationMethod, which failed, and AttenuationCoefficient after it keep their earlier
    // values.
    EXPECT_FALSE(f.hasFilterHolderPosition());
    EXPECT_EQ(f.getAttenuationMethod()->get(), "Absorption");
    EXPECT_EQ(f.getAttenuationCoefficient(), 1234567.f);
    EXPECT_EQ(f.getTransmittanceRange_List().size(), 3u);  // the empty pointer included
    // A value that fails its check: reset and left absent; the later members stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<X " + kFilterAttrs + " Polarization=\"Linear\" />", true); }),
              "Invalid FilterPolarizationType_Type value: Linear");
    EXPECT_FALSE(f.hasPolarization());
    EXPECT_EQ(f.getTransmittanceRange_List().size(), 3u);
    // "Mirror:1" fails the filter identifier's pattern. The member is then reset, as hasID shows
    // below.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  f.fromXmlString("<X " + kMaker + " ID=\"Mirror:1\"/>", true);
              }).rfind("Invalid value Mirror:1 with pattern ", 0),
              0u);  // the filter identifier's own pattern
    EXPECT_FALSE(f.hasID());

    // Without the flag: nothing is required, values are stored unchecked; the lists are emptied,
    // the annotation reference is kept when absent.
    f.fromXmlString("<Filter Type=\"Bandpass\" LightPathLocation=\"camera port\" ID=\"F1\"/>", false);
    EXPECT_EQ(f.getType()->get(), "Bandpass");
    EXPECT_EQ(f.getLightPathLocation()->get(), "camera port");
    EXPECT_EQ(f.getID()->get(), "F1");
    EXPECT_FALSE(f.hasCoatingMethod());
    EXPECT_FALSE(f.hasAttenuationCoefficient());
    // Both lists are emptied even though the element has no children.
    EXPECT_TRUE(f.getTransmittanceRange_List().empty());
    EXPECT_TRUE(f.getTransmittanceProfileFile_List().empty());
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:7");
    // Lists in document order, refilled rather than added to; only the first annotation reference.
    const std::string lists = "<Filter><TransmittanceProfileFile ID=\"Annotation:p\"/><TransmittanceRange Wavelength=\"1\"/>"
                              "<AnnotationRef ID=\"Annotation:8\"/><TransmittanceRange Wavelength=\"2\"/>"
                              "<AnnotationRef ID=\"Annotation:9\"/><Unknown/></Filter>";
    // The same text is read twice. Two ranges result, not four, because each read refills the
    // list; the Unknown element is ignored.
    for (int i = 0; i < 2; ++i) f.fromXmlString(lists, false);
    const auto ranges = f.getTransmittanceRange_List();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0]->getWavelength()->get(), 1.f);
    EXPECT_EQ(ranges[1]->getWavelength()->get(), 2.f);
    EXPECT_EQ(f.getTransmittanceProfileFile_List().size(), 1u);
    // Only the first AnnotationRef is kept, and the later one is ignored.
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:8");

    // Every optional getter throws "<member> has no value" on an empty filter. The last two cases
    // are parse failures with the class prefix.
    const std::pair<std::function<void()>, const char*> absent[] = {
        {[] { Filter_Type().getID(); }, "ID has no value"},
        {[] { Filter_Type().getName(); }, "Name has no value"},
        {[] { Filter_Type().getType(); }, "Type has no value"},
        {[] { Filter_Type().getCoatingMethod(); }, "CoatingMethod has no value"},
        {[] { Filter_Type().getLightPathLocation(); }, "LightPathLocation has no value"},
        {[] { Filter_Type().getFilterHolderPosition(); }, "FilterHolderPosition has no value"},
        {[] { Filter_Type().getTechnology(); }, "Technology has no value"},
        {[] { Filter_Type().getAttenuationMethod(); }, "AttenuationMethod has no value"},
        {[] { Filter_Type().getAttenuationCoefficient(); }, "AttenuationCoefficient has no value"},
        {[] { Filter_Type().getDiameter(); }, "Diameter has no value"},
        {[] { Filter_Type().getDiameterUnit(); }, "DiameterUnit has no value"},
        {[] { Filter_Type().getThickness(); }, "Thickness has no value"},
        {[] { Filter_Type().getThicknessUnit(); }, "ThicknessUnit has no value"},
        {[] { Filter_Type().getAngleOfIncidence(); }, "AngleOfIncidence has no value"},
        {[] { Filter_Type().getAngleOfIncidenceUnit(); }, "AngleOfIncidenceUnit has no value"},
        {[] { Filter_Type().getPolarization(); }, "Polarization has no value"},
        {[] { Filter_Type().getAnnotationRef(); }, "AnnotationRef has no value"},
        {[] { Filter_Type().fromXmlString("", false); }, "Failed to parse XML in Filter: No document element found"},
        {[] { Filter_Type().fromXmlString("<Filter", false); }, "Failed to parse XML in Filter: Error parsing start element tag"},
    };
    for (const auto& a : absent) EXPECT_EQ(messageOf<MerivantOVKException>(a.first), a.second);
}

// Absent JSON keys keep their members, unlike XML, so Model stays. A number is truncated to fill
// the integer position, and true gives 1 as a float. A profile file given as one path becomes a
// whole profile with a derived ID, an empty namespace and an external link to that path. The
// "Annotation" short form builds the annotation reference, and unknown keys are ignored.
TEST(FilterBase, JsonReading) {
    Filter_Type f;
    f.setModel("kept", true);
    f.fromJsonString(R"({"Manufacturer":"Nikon","ID":"Filter:4","Name":"n","Type":"Notch","CoatingMethod":"Other",
                        "LightPathLocation":"Illumination port","FilterHolderPosition":2.9,"Technology":"Polymer-Based",
                        "AttenuationMethod":"Refraction","AttenuationCoefficient":true,"Diameter":25,"DiameterUnit":"mm",
                        "Thickness":0.5,"ThicknessUnit":"µm","AngleOfIncidence":-5,"AngleOfIncidenceUnit":"deg",
                        "Polarization":"Circular","TransmittanceRange":[{"Wavelength":1},{"Wavelength":2}],
                        "TransmittanceProfileFile":"spec.pdf","Annotation":"a/b/c","MapAnnotation":[{}],"Unknown":1})",
                     true);
    EXPECT_EQ(f.getManufacturer(), "Nikon");
    EXPECT_EQ(f.getModel(), "kept");
    EXPECT_EQ(f.getID()->get(), "Filter:4");
    EXPECT_EQ(f.getName()->get(), "n");
    EXPECT_EQ(f.getType()->get(), "Notch");
    EXPECT_EQ(f.getCoatingMethod()->get(), "Other");
    EXPECT_EQ(f.getLightPathLocation()->get(), "Illumination port");
    EXPECT_EQ(f.getFilterHolderPosition(), 2);  // truncated
    EXPECT_EQ(f.getTechnology()->get(), "Polymer-Based");
    EXPECT_EQ(f.getAttenuationMethod()->get(), "Refraction");
    EXPECT_EQ(f.getAttenuationCoefficient(), 1.f);
    EXPECT_EQ(f.getDiameter(), 25.f);
    EXPECT_EQ(f.getDiameterUnit()->get(), "mm");
    EXPECT_EQ(f.getThickness(), 0.5f);
    EXPECT_EQ(f.getThicknessUnit()->get(), "µm");
    EXPECT_EQ(f.getAngleOfIncidence(), -5.f);
    EXPECT_EQ(f.getAngleOfIncidenceUnit()->get(), "deg");
    EXPECT_EQ(f.getPolarization()->get(), "Circular");
    ASSERT_EQ(f.getTransmittanceRange_List().size(), 2u);
    EXPECT_EQ(f.getTransmittanceRange_List()[1]->getWavelength()->get(), 2.f);
    ASSERT_EQ(f.getTransmittanceProfileFile_List().size(), 1u);
    auto profile = f.getTransmittanceProfileFile_List()[0];
    EXPECT_EQ(profile->getID()->get(), kProfileId);
    EXPECT_EQ(profile->getNamespace(), "");
    EXPECT_EQ(profile->getBinaryFile()->getFileName(), "");
    EXPECT_EQ(profile->getBinaryFile()->getSize()->get(), 0);
    EXPECT_EQ(profile->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "spec.pdf");
    // A profile built from a path gets a SHA1 of forty '0' characters and a size of 0.
    EXPECT_EQ(profile->getBinaryFile()->getbinaryfile_choice()->asExternal()->getSHA1()->get(), std::string(40, '0'));
    // The short form keeps the text after the first slash and puts "Annotation:" before it:
    // "a/b/c" gives "Annotation:b/c".
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    EXPECT_EQ(f.getMapAnnotation_List().size(), 1u);

    // Absent keys and nulls keep the members, the lists are emptied; "na" names no reference and
    // the ordinary key replaces the short form.
    f.fromJsonString(R"({"ID":null,"Type":null,"Annotation":"na","TransmittanceProfileFile":null})", true);
    EXPECT_EQ(f.getID()->get(), "Filter:4");
    EXPECT_EQ(f.getType()->get(), "Notch");
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    EXPECT_TRUE(f.getTransmittanceRange_List().empty());
    EXPECT_TRUE(f.getTransmittanceProfileFile_List().empty());
    // When both are given, AnnotationRef wins over the short form. A range object is walked in key
    // order, a before b, so the first wavelength is 3.
    f.fromJsonString(R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:9"},
                        "TransmittanceRange":{"b":{"Wavelength":4},"a":{"Wavelength":3}}})",
                     false);
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:9");
    ASSERT_EQ(f.getTransmittanceRange_List().size(), 2u);  // an object: its values in key order
    EXPECT_EQ(f.getTransmittanceRange_List()[0]->getWavelength()->get(), 3.f);
    // With AnnotationRef null, the short form is used; "plain" has no slash, so the whole text
    // follows the prefix.
    f.fromJsonString(R"({"Annotation":"plain","AnnotationRef":null})", false);
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:plain");

    // No required check, even with the flag; the values' own checks follow the flag.
    Filter_Type empty;
    // No required member is checked when reading JSON, even with the flag: an object with only a
    // Name is accepted.
    empty.fromJsonString(R"({"Name":"only"})", true);
    EXPECT_FALSE(empty.hasID());
    // Name is read before Type, so it keeps "m"; the Type that failed its check is left absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { empty.fromJsonString(R"({"Name":"m","Type":"Bandpass"})", true); }),
              "Invalid FilterType_Type value: Bandpass");
    EXPECT_EQ(empty.getName()->get(), "m");
    EXPECT_FALSE(empty.hasType());
    empty.fromJsonString(R"({"Type":"Bandpass","ID":"F1"})", false);
    EXPECT_EQ(empty.getType()->get(), "Bandpass");
    EXPECT_EQ(empty.getID()->get(), "F1");
}

// A JSON value of the wrong kind raises the library's type error unwrapped. Members not named in
// the input keep their values, so ID survives every case.
TEST(FilterBase, JsonTypeErrorsAndNonObjects) {
    Filter_Type f;
    f.fromJsonString(R"({"ID":"Filter:1","TransmittanceRange":[{}],"TransmittanceProfileFile":"t"})", false);
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"FilterHolderPosition":"2"})", "type must be number, but is string"},
        {R"({"Thickness":"1 mm"})", "type must be number, but is string"},
        {R"({"AttenuationCoefficient":[1]})", "type must be number, but is array"},
        {R"({"Type":5})", "type must be string, but is number"},
        {R"({"Annotation":5})", "type must be string, but is number"},
        {R"({"Annotation":["a"]})", "type must be string, but is array"},
    };
    for (const Case& c : cases) EXPECT_TRUE(hasText(typeError([&] { f.fromJsonString(c.json, false); }), c.error)) << c.json;
    EXPECT_EQ(f.getID()->get(), "Filter:1");
    // A profile file that is not one path: the range list before it has been read, it stays empty.
    for (const char* bad : {R"(["a","b"])", R"({"ID":"Annotation:1"})", "7"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(hasText(typeError([&] {
                                // The range list is read before the profile files, so its one item
                                // is kept, while the failing profile list stays empty.
                                f.fromJsonString(std::string(R"({"TransmittanceRange":[{}],"TransmittanceProfileFile":)") + bad + "}", false);
                            }),
                            "type must be string, but is "));
        EXPECT_EQ(f.getTransmittanceRange_List().size(), 1u);
        EXPECT_TRUE(f.getTransmittanceProfileFile_List().empty());
    }

    // Null: the base is not asked, only the filter's own lists are emptied. Other non-objects go to
    // the base, which empties its lists too; no key is read.
    const std::string full = R"({"ID":"Filter:1","MapAnnotation":[{}],"TransmittanceRange":[{}],"TransmittanceProfileFile":"t"})";
    f.fromJsonString(full, false);
    // Null empties the range and profile lists but leaves the map annotations, which belong to the
    // manufacturer part, and the ID.
    f.fromJsonString("null", false);
    EXPECT_EQ(f.getMapAnnotation_List().size(), 1u);
    EXPECT_TRUE(f.getTransmittanceRange_List().empty());
    EXPECT_TRUE(f.getTransmittanceProfileFile_List().empty());
    EXPECT_EQ(f.getID()->get(), "Filter:1");
    // Each input is an array, a number, a string or an empty object. Each empties all three lists
    // and keeps the ID, because no key is read.
    for (const char* json : {"[{\"ID\":\"Filter:2\"}]", "3", "\"Filter:2\"", "{}"}) {
        f.fromJsonString(full, false);
        f.fromJsonString(json, false);
        EXPECT_TRUE(f.getMapAnnotation_List().empty()) << json;
        EXPECT_TRUE(f.getTransmittanceRange_List().empty()) << json;
        EXPECT_TRUE(f.getTransmittanceProfileFile_List().empty()) << json;
        EXPECT_EQ(f.getID()->get(), "Filter:1") << json;
    }
    // Empty, unterminated and misspelled JSON are parse failures, wrapped with the "Filter"
    // prefix.
    for (const char* bad : {"", "{", "nul"})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromJsonString(bad, false); }).rfind("Failed to parse JSON in Filter: ", 0), 0u)
            << bad;
}

// ---------------------------------------------------------------------------------------
// Filter kinds

namespace {

// The behaviour the three kinds without members of their own share with each other.
template <class K>
void checkFilterKind(const std::string& name, const std::string& otherKind) {
    // Each kind must behave like Filter_Type under its own element name: the same text, the same
    // checks with "Filter" in the messages, and the same JSON rules.
    SCOPED_TRACE(name);
    // The filter's element under the kind's name; the checks are the filter's.
    Filter_Type base;
    fillFilter(base);
    K kind;
    fillFilter(kind);
    for (bool validate : {true, false}) {
        // For both flags, the kind's text equals the base's text with only the root renamed.
        EXPECT_EQ(kind.toXmlString(validate), renamed(base.toXmlString(validate), "Filter", name));
        EXPECT_TRUE(hasText(kind.toXmlString(validate), "<" + name + " " + kFilterAllAttrs + ">\n"));
    }
    K back;
    back.fromXmlString(kind.toXmlString(true), true);
    EXPECT_EQ(back.toXmlString(true), kind.toXmlString(true));
    K bare;
    setMaker(bare);
    // The missing member is reported in the base filter's wording, not under the kind's name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { bare.toXmlString(true); }), "Attribut ID in Filter is required");
    EXPECT_EQ(bare.toXmlString(false), kDecl + "<" + name + " " + kMaker + " />\n");
    EXPECT_EQ(K().toXmlString(false), kDecl + "<" + name + " />\n");

    // The root is checked before anything is read.
    const std::string prefix = "Failed to parse XML in " + name + ": ";
    // A root with another name, whether another kind, the base or the neutral-density kind, is
    // refused before anything is read, so the manufacturer stays as it was.
    for (const std::string& root : {otherKind, std::string("Filter"), std::string("NeutralDensityFilter")}) {
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromXmlString("<" + root + " Manufacturer=\"x\"/>", false); }),
                  prefix + "root element should be " + name + " but is " + root);
        EXPECT_EQ(kind.getManufacturer(), "Zeiss");
    }
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromXmlString("", false); }), prefix + "No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromXmlString("<" + name, false); }), prefix + "Error parsing start element tag");
    // With the right root, the read goes on into the filter's checks, and the missing ID is
    // reported.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { kind.fromXmlString("<" + name + " " + kMaker + "/>", true); }),
              "Attribut ID in Filter is required");

    // JSON: null changes nothing at all; any other value goes, compacted, to the filter.
    K filled;
    fillFilter(filled);
    // Null keeps every member and list, so the text still equals the filled base's text.
    filled.fromJsonString("null", true);
    EXPECT_EQ(filled.toXmlString(false), renamed(base.toXmlString(false), "Filter", name));
    // Blanks and newlines around the JSON are accepted. Lists whose keys are absent are emptied,
    // which is why the range and map annotation lists are empty afterwards.
    kind.fromJsonString(" {\n  \"Name\" : \"padded\",\n  \"TransmittanceProfileFile\" : \"spec.pdf\"\n}\n", true);
    EXPECT_EQ(kind.getName()->get(), "padded");
    EXPECT_EQ(kind.getTransmittanceProfileFile_List()[0]->getID()->get(), kProfileId);
    EXPECT_TRUE(kind.getTransmittanceRange_List().empty());
    EXPECT_TRUE(kind.getMapAnnotation_List().empty());
    fillFilter(kind);
    // A number is not an object: the lists are emptied, and Name is kept because no key is read.
    kind.fromJsonString("5", false);
    EXPECT_TRUE(kind.getTransmittanceRange_List().empty());
    EXPECT_TRUE(kind.getMapAnnotation_List().empty());
    EXPECT_EQ(kind.getName()->get(), "F & 1");
    // "{]" is malformed, and the failure carries the kind's own prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromJsonString("{]", false); }).rfind("Failed to parse JSON in " + name + ": ", 0),
              0u);

    // Files.
    ovktest::TempDir dir;
    fillFilter(kind);
    kind.toXmlFile(dir.file("f.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("f.xml")), kind.toXmlString(true));
    K fromFile;
    fromFile.fromXmlFile(dir.file("f.xml"), true);
    EXPECT_EQ(fromFile.toXmlString(true), kind.toXmlString(true));
    ovktest::writeText(dir.file("f.json"), R"({"ID":"Filter:9"})");
    fromFile.fromJsonFile(dir.file("f.json"), true);
    EXPECT_EQ(fromFile.getID()->get(), "Filter:9");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromXmlFile(dir.file("none"), false); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromJsonFile(dir.file("none"), false); }), "Failed to open " + dir.file("none"));

    // A kind has no children, and its sub-elements are exactly those of Filter_Type.
    EXPECT_TRUE(kind.getChildren().empty());
    EXPECT_EQ(typeNames(kind.getSubElements()), typeNames(Filter_Type().getSubElements()));
}

}  // namespace

// Each kind is paired with another kind whose root it must refuse.
TEST(FilterKinds, ExcitationEmissionAndGenericFilters) {
    checkFilterKind<ExcitationFilter>("ExcitationFilter", "EmissionFilter");
    checkFilterKind<EmissionFilter>("EmissionFilter", "ExcitationFilter");
    checkFilterKind<GenericFilter>("GenericFilter", "ExcitationFilter");
}

// Writing through a Filter_Type reference gives the base's element name and attributes only, so
// OpticalDensity is missing; through the object itself it is written.
TEST(FilterKinds, ThroughTheBaseOnlyTheFilterIsWritten) {
    auto nd = std::make_shared<NeutralDensityFilter>();
    nd->setName(value<Denomination_Type>("n"), true);
    nd->setOpticalDensity(2, true);
    const Filter_Type& asFilter = *nd;
    EXPECT_EQ(asFilter.toXmlString(false), kDecl + "<Filter Name=\"n\" />\n");
    EXPECT_EQ(nd->toXmlString(false), kDecl + "<NeutralDensityFilter Name=\"n\" OpticalDensity=\"2\" />\n");
}

// ---------------------------------------------------------------------------------------
// Neutral-density filters

TEST(NeutralDensityFilter, ExactXmlAndRequiredOrder) {
    // The neutral-density filter reports its missing members after all of the filter's: NDType
    // first, then OpticalDensity.
    NeutralDensityFilter f;
    EXPECT_EQ(f.toXmlString(false), kDecl + "<NeutralDensityFilter />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMaker(f);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut ID in Filter is required");
    setFilterRequired(f);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut NDType in NeutralDensityFilter is required");
    // OpticalDensity alone is not enough, because NDType is still reported first.
    f.setOpticalDensity(2, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut NDType in NeutralDensityFilter is required");
    f.resetOpticalDensity();
    f.setNDType(value<NDTYPE_Type>("Absorbing"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut OpticalDensity in NeutralDensityFilter is required");
    f.setOpticalDensity(2, true);
    // The two attributes after every attribute of the filter, the filter's children after them.
    fillFilter(f);
    // NDType and OpticalDensity follow every filter attribute, and the filter's children follow
    // them.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<NeutralDensityFilter " + kFilterAllAttrs + " NDType=\"Absorbing\" OpticalDensity=\"2\">\n" +
                                       filterChildren(true) + "</NeutralDensityFilter>\n");
    NeutralDensityFilter back;
    back.fromXmlString(f.toXmlString(true), true);
    EXPECT_EQ(back.toXmlString(true), f.toXmlString(true));

    // Densities follow the same six-digit float text as the filter's numbers, and 0 is written as
    // "0".
    const std::pair<float, const char*> densities[] = {{0.3f, "0.3"}, {1234567.f, "1.23457e+06"}, {-1.5f, "-1.5"}, {0, "0"}};
    for (const auto& d : densities) {
        NeutralDensityFilter n;
        n.setOpticalDensity(d.first, false);
        EXPECT_EQ(n.toXmlString(false), kDecl + "<NeutralDensityFilter OpticalDensity=\"" + d.second + "\" />\n");
    }
    // The writer checks presence only: an unchecked kind is written as it is, also with the flag.
    f.setNDType(uncheckedValue<NDTYPE_Type>("absorbing"), true);
    EXPECT_TRUE(hasText(f.toXmlString(true), " NDType=\"absorbing\" OpticalDensity=\"2\">"));
    EXPECT_EQ(messageOf<MerivantOVKException>([] { NeutralDensityFilter().getNDType(); }), "NDType has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { NeutralDensityFilter().getOpticalDensity(); }), "OpticalDensity has no value");
}

TEST(NeutralDensityFilter, XmlReading) {
    NeutralDensityFilter f;
    f.setNDType(value<NDTYPE_Type>("Reflecting"), true);
    f.setOpticalDensity(1, true);
    // A missing kind is reported before it is reset; the filter part has been read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<NeutralDensityFilter " + kFilterAttrs + " OpticalDensity=\"3\"/>", true); }),
              "Attribut NDType in NeutralDensityFilter is required");
    EXPECT_EQ(f.getID()->get(), "Filter:1");
    EXPECT_EQ(f.getNDType()->get(), "Reflecting");
    EXPECT_EQ(f.getOpticalDensity(), 1.f);
    // A missing density is reported after the kind was stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<NeutralDensityFilter " + kFilterAttrs + " NDType=\"Other\"/>", true); }),
              "Attribut OpticalDensity in NeutralDensityFilter is required");
    EXPECT_EQ(f.getNDType()->get(), "Other");
    EXPECT_EQ(f.getOpticalDensity(), 1.f);
    // A kind outside the set with the flag: reset, the density untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<NeutralDensityFilter " + kFilterAttrs + " NDType=\"Grey\" OpticalDensity=\"3\"/>", true); }),
              "Invalid NDTYPE_Type value: Grey");
    EXPECT_FALSE(f.hasNDType());
    EXPECT_EQ(f.getOpticalDensity(), 1.f);
    // Without the flag: unchecked, and absent attributes leave the members absent.
    f.fromXmlString("<NeutralDensityFilter NDType=\"Grey\" OpticalDensity=\" 2.5abc\"/>", false);
    EXPECT_EQ(f.getNDType()->get(), "Grey");
    EXPECT_EQ(f.getOpticalDensity(), 2.5f);
    // An element with no attributes, read without the check, leaves NDType, OpticalDensity and ID
    // all absent.
    f.fromXmlString("<NeutralDensityFilter/>", false);
    EXPECT_FALSE(f.hasNDType());
    EXPECT_FALSE(f.hasOpticalDensity());
    EXPECT_FALSE(f.hasID());

    // "OD" is not a number, and 1e60 is beyond the float range; both exceptions pass through
    // unwrapped.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { f.fromXmlString("<NeutralDensityFilter OpticalDensity=\"OD\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromXmlString("<NeutralDensityFilter OpticalDensity=\"1e60\"/>", false); }), "stof");
    // The root must be NeutralDensityFilter exactly: neither the base's name nor another kind is
    // accepted.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<Filter/>", false); }),
              "Failed to parse XML in NeutralDensityFilter: root element should be NeutralDensityFilter but is Filter");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<GenericFilter/>", false); }),
              "Failed to parse XML in NeutralDensityFilter: root element should be NeutralDensityFilter but is GenericFilter");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString(" ", false); }),
              "Failed to parse XML in NeutralDensityFilter: No document element found");
}

// Reading JSON requires no attribute. Null changes nothing, and other non-objects go only to the
// filter part.
TEST(NeutralDensityFilter, JsonReading) {
    NeutralDensityFilter f;
    f.fromJsonString(R"({"ID":"Filter:5","NDType":"Absorbing","OpticalDensity":0.6,"TransmittanceRange":[{}]})", true);
    EXPECT_EQ(f.getID()->get(), "Filter:5");
    EXPECT_EQ(f.getNDType()->get(), "Absorbing");
    EXPECT_EQ(f.getOpticalDensity(), 0.6f);
    // Null changes nothing, the filter's lists included.
    f.fromJsonString("null", true);
    EXPECT_EQ(f.getTransmittanceRange_List().size(), 1u);
    EXPECT_EQ(f.getNDType()->get(), "Absorbing");
    // Nulls and absent keys keep the members; no attribute is required.
    f.fromJsonString(R"({"NDType":null,"OpticalDensity":true})", true);
    EXPECT_EQ(f.getNDType()->get(), "Absorbing");
    // true converts to 1 as a float.
    EXPECT_EQ(f.getOpticalDensity(), 1.f);
    EXPECT_TRUE(f.getTransmittanceRange_List().empty());
    NeutralDensityFilter empty;
    empty.fromJsonString("{}", true);
    EXPECT_FALSE(empty.hasNDType());
    // Non-objects reach the filter only.
    f.fromJsonString("[{\"NDType\":\"Other\"}]", false);
    EXPECT_EQ(f.getNDType()->get(), "Absorbing");

    // NDType is read before OpticalDensity, so "Other" is stored and then the density's type error
    // stops the read, keeping the old density of 1.
    EXPECT_EQ(typeError([&] { f.fromJsonString(R"({"NDType":"Other","OpticalDensity":"2"})", false); }).find(
                  "[json.exception.type_error.302] type must be number, but is string"),
              0u);
    EXPECT_EQ(f.getNDType()->get(), "Other");
    EXPECT_EQ(f.getOpticalDensity(), 1.f);
    EXPECT_TRUE(hasText(typeError([&] { f.fromJsonString(R"({"NDType":1})", false); }), "type must be string, but is number"));
    // With the check an NDType outside the set is refused and the previous "Other" is kept,
    // whereas the XML reader leaves the member absent in this case.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromJsonString(R"({"NDType":"Grey"})", true); }),
              "Invalid NDTYPE_Type value: Grey");
    EXPECT_EQ(f.getNDType()->get(), "Other");
    f.fromJsonString(R"({"NDType":"Grey"})", false);
    EXPECT_EQ(f.getNDType()->get(), "Grey");
    // Truncated JSON is wrapped with the NeutralDensityFilter prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromJsonString("{\"NDType\":", false); })
                  .rfind("Failed to parse JSON in NeutralDensityFilter: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------
// The dichroic base

TEST(DichroicBase, ExactXmlAndRequiredOrder) {
    // The dichroic's required members follow the manufacturer's and the mirror's, and each message
    // names the class that declares the member.
    Dichroic_Type d;
    EXPECT_EQ(d.toXmlString(false), kDecl + "<Dichroic />\n");
    // The manufacturer's check, the mirror's, then the dichroic's.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut ID in MirroringDevice is required",
                                    "Attribut MirrorType in MirroringDevice is required",
                                    "Attribut Type in Dichroic is required",
                                    "Attribut CoatingMethod in Dichroic is required",
                                    "Attribut LightPathLocation in Dichroic is required",
                                    "Attribut AttenuationMethod in Dichroic is required"};
    // Technology is set to show that it is not required and that it does not change which member
    // is reported.
    d.setTechnology(value<FilterTechnologyType_Type>("Other"), true);
    auto fill = [&](int step) {
        switch (step) {
            case 0: setMaker(d); break;
            case 1: d.setID(value<MirrorID_Type>("Mirror:1"), true); break;
            case 2: d.setMirrorType(value<MirrorType_Type>("Planar"), true); break;
            case 3: d.setType(value<FilterType_Type>("LongPass"), true); break;
            case 4: d.setCoatingMethod(value<CoatingMethod_Type>("SoftCoated"), true); break;
            case 5: d.setLightPathLocation(value<LightPathLocationOptions_Type>("Infinity space"), true); break;
            case 6: d.setAttenuationMethod(value<AttenuationMethodType_Type>("Reflection"), true); break;
        }
    };
    // Seven steps: each message is checked before its member is supplied.
    for (int step = 0; step < 7; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // No thickness unit is filled in, with a thickness or without.
    d.setThickness(2, true);
    // With the check the mirror fills in AngleOfIncidenceUnit="deg" even though it was never set.
    // Thickness is written without a unit.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Dichroic " + kMaker +
                                       " ID=\"Mirror:1\" MirrorType=\"Planar\" AngleOfIncidenceUnit=\"deg\" Type=\"LongPass\" "
                                       "CoatingMethod=\"SoftCoated\" LightPathLocation=\"Infinity space\" Technology=\"Other\" "
                                       "AttenuationMethod=\"Reflection\" Thickness=\"2\" />\n");

    Dichroic_Type all;
    fillDichroic(all);
    // dichroicXml adds the "deg" unit and the ranges' "nm" only when the check is on.
    EXPECT_EQ(all.toXmlString(true), dichroicXml("Dichroic", true));
    EXPECT_EQ(all.toXmlString(false), dichroicXml("Dichroic", false));
    Dichroic_Type back;
    back.fromXmlString(all.toXmlString(true), true);
    EXPECT_EQ(back.toXmlString(true), all.toXmlString(true));
    EXPECT_EQ(back.getAttenuationCoefficient(), 0.25f);
    EXPECT_EQ(back.getReflectanceRange_List()[0]->getReflectance()->get(), 0.9f);
    // Reading back does not create a thickness unit; once set, it is written right after
    // Thickness.
    EXPECT_FALSE(back.hasThicknessUnit());
    all.setThicknessUnit(value<UnitsLength_Type>("mm"), true);
    EXPECT_TRUE(hasText(all.toXmlString(false), " Thickness=\"1.1\" ThicknessUnit=\"mm\" Polarization=\"Elliptical\">"));

    // Each optional member of the dichroic throws "<member> has no value" when absent, and the
    // reflectance list starts empty.
    const std::pair<std::function<void()>, const char*> absent[] = {
        {[] { Dichroic_Type().getType(); }, "Type has no value"},
        {[] { Dichroic_Type().getCoatingMethod(); }, "CoatingMethod has no value"},
        {[] { Dichroic_Type().getLightPathLocation(); }, "LightPathLocation has no value"},
        {[] { Dichroic_Type().getTechnology(); }, "Technology has no value"},
        {[] { Dichroic_Type().getAttenuationMethod(); }, "AttenuationMethod has no value"},
        {[] { Dichroic_Type().getAttenuationCoefficient(); }, "AttenuationCoefficient has no value"},
        {[] { Dichroic_Type().getThickness(); }, "Thickness has no value"},
        {[] { Dichroic_Type().getThicknessUnit(); }, "ThicknessUnit has no value"},
        {[] { Dichroic_Type().getPolarization(); }, "Polarization has no value"},
    };
    for (const auto& a : absent) EXPECT_EQ(messageOf<MerivantOVKException>(a.first), a.second);
    EXPECT_TRUE(Dichroic_Type().getReflectanceRange_List().empty());
}

TEST(DichroicBase, XmlReading) {
    Dichroic_Type d;
    fillDichroic(d);
    // Any root; a missing Type fails after the mirror part, before the dichroic's own members.
    const std::string mirror = kMaker + " ID=\"Mirror:2\" MirrorType=\"Convex\"";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromXmlString("<StandardDichroic " + mirror + "/>", true); }),
              "Attribut Type in Dichroic is required");
    // The mirror part was read, giving a new ID and an absent Name. Type, which failed, keeps its
    // value, and so do the lists.
    EXPECT_EQ(d.getID()->get(), "Mirror:2");
    EXPECT_FALSE(d.hasName());
    EXPECT_EQ(d.getType()->get(), "LongPass");
    EXPECT_EQ(d.getTransmittanceRange_List().size(), 2u);
    // A missing AttenuationMethod: the technology is read, the later members and lists stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString("<Other " + mirror + " Type=\"Notch\" CoatingMethod=\"Other\" LightPathLocation=\"Other\"/>", true);
              }),
              "Attribut AttenuationMethod in Dichroic is required");
    EXPECT_EQ(d.getType()->get(), "Notch");
    // Technology is absent from this element and comes before AttenuationMethod, so it was reset.
    // Thickness and the lists come later and stay.
    EXPECT_FALSE(d.hasTechnology());
    EXPECT_EQ(d.getAttenuationMethod()->get(), "Reflection");
    EXPECT_EQ(d.getThickness(), 1.1f);
    EXPECT_EQ(d.getReflectanceProfileFile_List().size(), 2u);  // the empty pointer included
    // The mirror's checks first: its angle unit is checked on every read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromXmlString("<D AngleOfIncidenceUnit=\"rad\"/>", false); }),
              "Invalid AngleOfIncidenceUnit value: rad");

    // Without the flag and without attributes of its own, all nine are left absent and the four
    // lists empty.
    fillDichroic(d);
    d.fromXmlString("<GenericDichroic Name=\"n\"/>", false);
    EXPECT_EQ(d.getName()->get(), "n");
    EXPECT_FALSE(d.hasType() || d.hasCoatingMethod() || d.hasLightPathLocation() || d.hasTechnology() || d.hasAttenuationMethod() ||
                 d.hasAttenuationCoefficient() || d.hasThickness() || d.hasThicknessUnit() || d.hasPolarization());
    EXPECT_TRUE(d.getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(d.getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(d.getTransmittanceRange_List().empty());
    EXPECT_TRUE(d.getReflectanceRange_List().empty());
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:2");  // the mirror's single child is kept

    // Lists in document order, each from its own elements; read twice, not doubled.
    const std::string lists = "<D><TransmittanceRange Wavelength=\"1\"/><ReflectanceRange Wavelength=\"5\"/>"
                              "<TransmittanceRange Wavelength=\"2\"/><ReflectanceProfileFile ID=\"Annotation:r\"/>"
                              "<TransmittanceRange Wavelength=\"3\"/><TransmittanceProfileFile/></D>";
    // The same text is read twice without doubling any list. Each list takes only its own
    // elements, in document order, and a TransmittanceProfileFile with no attributes still counts.
    for (int i = 0; i < 2; ++i) d.fromXmlString(lists, false);
    const auto ranges = d.getTransmittanceRange_List();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0]->getWavelength()->get(), 1.f);
    EXPECT_EQ(ranges[2]->getWavelength()->get(), 3.f);
    EXPECT_EQ(d.getReflectanceRange_List().size(), 1u);
    EXPECT_EQ(d.getReflectanceProfileFile_List()[0]->getID()->get(), "Annotation:r");
    EXPECT_EQ(d.getTransmittanceProfileFile_List().size(), 1u);

    // The float conversion reads "2mm" as 2, and a negative coefficient is stored without
    // complaint.
    d.fromXmlString("<D Thickness=\"2mm\" AttenuationCoefficient=\"-0.5\"/>", false);
    EXPECT_EQ(d.getThickness(), 2.f);
    EXPECT_EQ(d.getAttenuationCoefficient(), -0.5f);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d.fromXmlString("<D Thickness=\"mm\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d.fromXmlString("<D AttenuationCoefficient=\"-1e40\"/>", false); }), "stof");
    // With the check an invalid Type is refused and then left absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString("<D " + mirror + " Type=\"Bandpass\"/>", true);
              }),
              "Invalid FilterType_Type value: Bandpass");
    EXPECT_FALSE(d.hasType());
    // Empty text is a parse failure with the "Dichroic" prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString("", false); }), "Failed to parse XML in Dichroic: No document element found");
}

TEST(DichroicBase, JsonReading) {
    Dichroic_Type d;
    d.fromJsonString(R"({"Manufacturer":"Chroma","ID":"Mirror:3","MirrorType":"Planar","Type":"ShortPass","CoatingMethod":"HardCoated",
                        "LightPathLocation":"Camera Port","Technology":"Absorption Colored Glass","AttenuationMethod":"Other",
                        "AttenuationCoefficient":true,"Thickness":3,"ThicknessUnit":"mm","Polarization":"Other",
                        "TransmittanceProfileFile":"spec.pdf","ReflectanceProfileFile":"spec.pdf",
                        "TransmittanceRange":[{"Wavelength":1},{"Wavelength":2}],"ReflectanceRange":[{"Wavelength":3}]})",
                     true);
    EXPECT_EQ(d.getManufacturer(), "Chroma");
    EXPECT_EQ(d.getMirrorType()->get(), "Planar");
    EXPECT_EQ(d.getType()->get(), "ShortPass");
    EXPECT_EQ(d.getCoatingMethod()->get(), "HardCoated");
    EXPECT_EQ(d.getLightPathLocation()->get(), "Camera Port");
    EXPECT_EQ(d.getTechnology()->get(), "Absorption Colored Glass");
    EXPECT_EQ(d.getAttenuationMethod()->get(), "Other");
    EXPECT_EQ(d.getAttenuationCoefficient(), 1.f);
    EXPECT_EQ(d.getThickness(), 3.f);
    EXPECT_EQ(d.getThicknessUnit()->get(), "mm");
    EXPECT_EQ(d.getPolarization()->get(), "Other");
    EXPECT_EQ(d.getTransmittanceRange_List().size(), 2u);
    EXPECT_EQ(d.getReflectanceRange_List()[0]->getWavelength()->get(), 3.f);
    // The same path gives the same identifier under both keys, UUID-shaped.
    ASSERT_EQ(d.getTransmittanceProfileFile_List().size(), 1u);
    ASSERT_EQ(d.getReflectanceProfileFile_List().size(), 1u);
    // The identifier is derived from the path alone, so "spec.pdf" gives kProfileId under both
    // keys.
    const std::string id = d.getTransmittanceProfileFile_List()[0]->getID()->get();
    EXPECT_EQ(id, kProfileId);
    EXPECT_EQ(d.getReflectanceProfileFile_List()[0]->getID()->get(), id);
    EXPECT_EQ(d.getReflectanceProfileFile_List()[0]->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "spec.pdf");
    // Another path gives another identifier of the same UUID shape.
    d.fromJsonString(R"({"ReflectanceProfileFile":"/data/other path.csv"})", true);
    const std::string other = d.getReflectanceProfileFile_List()[0]->getID()->get();
    EXPECT_TRUE(std::regex_match(other, kUuidId)) << other;
    EXPECT_NE(other, id);

    // Null keys keep the attributes; the four lists are emptied whenever their keys are absent.
    const std::string full = R"({"Name":"n","MapAnnotation":[{}],"TransmittanceProfileFile":"t","ReflectanceProfileFile":"r",
                                 "TransmittanceRange":[{}],"ReflectanceRange":[{}]})";
    d.fromJsonString(full, false);
    // Null attributes keep their values, while the four lists are emptied because their keys are
    // absent.
    d.fromJsonString(R"({"Type":null,"Thickness":null,"AttenuationCoefficient":null})", false);
    EXPECT_EQ(d.getType()->get(), "ShortPass");
    EXPECT_EQ(d.getThickness(), 3.f);
    EXPECT_TRUE(d.getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(d.getReflectanceProfileFile_List().empty());
    EXPECT_TRUE(d.getTransmittanceRange_List().empty());
    EXPECT_TRUE(d.getReflectanceRange_List().empty());
    // Null: the base is not asked, only the four lists are emptied.
    d.fromJsonString(full, false);
    d.fromJsonString("null", false);
    // The map annotations and Name belong to the base, which null never reaches, so both are kept.
    EXPECT_EQ(d.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(d.getName()->get(), "n");
    EXPECT_TRUE(d.getTransmittanceProfileFile_List().empty());
    EXPECT_TRUE(d.getReflectanceRange_List().empty());
    // Other non-objects reach the base and read no key.
    for (const char* json : {"[]", "0", "\"Mirror:9\""}) {
        d.fromJsonString(full, false);
        d.fromJsonString(json, false);
        EXPECT_TRUE(d.getMapAnnotation_List().empty()) << json;
        EXPECT_TRUE(d.getTransmittanceRange_List().empty()) << json;
        EXPECT_TRUE(d.getReflectanceProfileFile_List().empty()) << json;
        // A non-object empties the base's and the dichroic's lists without reading any key, so the
        // ID stays.
        EXPECT_EQ(d.getID()->get(), "Mirror:3") << json;
    }

    // Type errors: the members and lists before stay read, the failing list is empty, the later
    // lists unchanged.
    d.fromJsonString(full, false);
    // Name is read first and stored. The transmittance profile list fails and stays empty, and the
    // reflectance lists, read after it, keep their one item each from the previous read.
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"Name":"m","TransmittanceProfileFile":["a","b"]})", false); }),
                        "type must be string, but is array"));
    EXPECT_EQ(d.getName()->get(), "m");
    EXPECT_TRUE(d.getTransmittanceProfileFile_List().empty());
    EXPECT_EQ(d.getReflectanceProfileFile_List().size(), 1u);
    EXPECT_EQ(d.getReflectanceRange_List().size(), 1u);
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"AttenuationCoefficient":"0.5"})", false); }),
                        "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"Thickness":{}})", false); }), "type must be number, but is object"));
    // Both type errors left the coefficient at the 1 read from true earlier.
    EXPECT_EQ(d.getAttenuationCoefficient(), 1.f);
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"ReflectanceProfileFile":{"ID":"Annotation:1"}})", false); }),
                        "type must be string, but is object"));
    // The values' checks follow the flag; the mirror's angle unit is checked whatever it is.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"Polarization":"Linear"})", true); }),
              "Invalid FilterPolarizationType_Type value: Linear");
    d.fromJsonString(R"({"Polarization":"Linear"})", false);
    EXPECT_EQ(d.getPolarization()->get(), "Linear");
    // The mirror's angle unit is checked whatever the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"AngleOfIncidenceUnit":"rad"})", false); }),
              "Invalid AngleOfIncidenceUnit value: rad");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromJsonString("{", false); }).rfind("Failed to parse JSON in Dichroic: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Dichroic kinds

namespace {

// Each dichroic kind must write the dichroic's text under its own name, use the dichroic's checks
// and wording, and refuse roots with other names before reading them.
template <class K>
void checkDichroicKind(const std::string& name, const std::string& otherKind) {
    SCOPED_TRACE(name);
    K kind;
    fillDichroic(kind);
    EXPECT_EQ(kind.toXmlString(true), dichroicXml(name, true));
    EXPECT_EQ(kind.toXmlString(false), dichroicXml(name, false));
    K back;
    back.fromXmlString(kind.toXmlString(true), true);
    EXPECT_EQ(back.toXmlString(true), kind.toXmlString(true));
    EXPECT_EQ(K().toXmlString(false), kDecl + "<" + name + " />\n");
    // The dichroic's checks, in its wording.
    back.resetType();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.toXmlString(true); }), "Attribut Type in Dichroic is required");
    // With ID also reset, the mirror's message comes first, ahead of the dichroic's Type.
    back.resetID();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.toXmlString(true); }), "Attribut ID in MirroringDevice is required");

    const std::string prefix = "Failed to parse XML in " + name + ": ";
    // The other kind, the base Dichroic and MirroringDevice are all refused, and Name keeps its
    // value.
    for (const std::string& root : {otherKind, std::string("Dichroic"), std::string("MirroringDevice")}) {
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromXmlString("<" + root + " Name=\"x\"/>", false); }),
                  prefix + "root element should be " + name + " but is " + root);
        EXPECT_EQ(kind.getName()->get(), "DM 405/488");
    }
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromXmlString("", false); }), prefix + "No document element found");
    K other;
    // Text written under the other kind's name reads back identically once its root is renamed.
    other.fromXmlString(renamed(dichroicXml(otherKind, true), otherKind, name), true);
    EXPECT_EQ(other.toXmlString(true), dichroicXml(name, true));

    // JSON null changes nothing, the dichroic's four lists included.
    kind.fromJsonString("null", false);
    EXPECT_EQ(kind.toXmlString(true), dichroicXml(name, true));
    // An object without list keys empties the lists while setting Thickness.
    kind.fromJsonString(R"({"Thickness":4})", false);
    EXPECT_EQ(kind.getThickness(), 4.f);
    EXPECT_TRUE(kind.getTransmittanceRange_List().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { kind.fromJsonString("{,}", false); }).rfind("Failed to parse JSON in " + name + ": ", 0),
              0u);

    ovktest::TempDir dir;
    fillDichroic(kind);
    // Written without the check, so no default units appear, which matches dichroicXml(name,
    // false).
    kind.toXmlFile(dir.file("d.xml"), false);
    EXPECT_EQ(ovktest::readText(dir.file("d.xml")), dichroicXml(name, false));
    K fromFile;
    fromFile.fromXmlFile(dir.file("d.xml"), true);
    EXPECT_EQ(fromFile.getTransmittanceRange_List().size(), 2u);
    ovktest::writeText(dir.file("d.json"), R"({"Type":"Notch"})");
    fromFile.fromJsonFile(dir.file("d.json"), true);
    EXPECT_EQ(fromFile.getType()->get(), "Notch");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromJsonFile(dir.file("none"), false); }), "Failed to open " + dir.file("none"));

    // A kind has no children, and its sub-elements equal Dichroic_Type's.
    EXPECT_TRUE(kind.getChildren().empty());
    EXPECT_EQ(typeNames(kind.getSubElements()), typeNames(Dichroic_Type().getSubElements()));
}

}  // namespace

// Each kind is paired with the other, whose root it must refuse.
TEST(DichroicKinds, StandardAndGenericDichroics) {
    checkDichroicKind<StandardDichroic>("StandardDichroic", "GenericDichroic");
    checkDichroicKind<GenericDichroic>("GenericDichroic", "StandardDichroic");
    // Through the base, only the base's element.
    StandardDichroic s;
    s.setThickness(1, true);
    EXPECT_EQ(static_cast<const Dichroic_Type&>(s).toXmlString(false), kDecl + "<Dichroic Thickness=\"1\" />\n");
    // Through MirroringDevice_Type only that class's bare element is written; Thickness belongs to
    // Dichroic_Type and is left out.
    EXPECT_EQ(static_cast<const MirroringDevice_Type&>(s).toXmlString(false), kDecl + "<MirroringDevice />\n");
}

// ---------------------------------------------------------------------------------------
// Type queries

TEST(FiltersDichroics, NamesTypesAndFactory) {
    struct Row {
        std::shared_ptr<OVKBaseClass> object;
        const char* typeName;
        const char* xmlName;
        int value;
    };
    const Row rows[] = {
        {std::make_shared<Filter_Type>(), "Filter_Type", "Filter", 0xA5DAB6},
        {std::make_shared<ExcitationFilter>(), "ExcitationFilter", "ExcitationFilter", 0x13EC1E},
        {std::make_shared<EmissionFilter>(), "EmissionFilter", "EmissionFilter", 0x9587},
        {std::make_shared<GenericFilter>(), "GenericFilter", "GenericFilter", 0x3F3E7C},
        {std::make_shared<NeutralDensityFilter>(), "NeutralDensityFilter", "NeutralDensityFilter", 0xEDDEAC},
        {std::make_shared<Dichroic_Type>(), "Dichroic_Type", "Dichroic", 0x4F7267},
        {std::make_shared<StandardDichroic>(), "StandardDichroic", "StandardDichroic", 0x8671E1},
        {std::make_shared<GenericDichroic>(), "GenericDichroic", "GenericDichroic", 0xAEE5F8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typeName);
        EXPECT_EQ(r.object->getTypeName(), r.typeName);
        EXPECT_EQ(r.object->getXMLName(), r.xmlName);
        EXPECT_EQ(static_cast<int>(r.object->getOVKType()), r.value);
        // Converting the type to its text and back must give the same type.
        EXPECT_EQ(OVKUtils::stringToOVKType(OVKUtils::OVKTypeToString(r.object->getOVKType())), r.object->getOVKType());
        auto made = OVKUtils::createElementFromType(r.object->getOVKType());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getTypeName(), r.typeName);
    }
    // The text form of a type is an upper-case name with underscores.
    EXPECT_EQ(OVKUtils::OVKTypeToString(EOVKType::NEUTRAL_DENSITY_FILTER), "NEUTRAL_DENSITY_FILTER");
    EXPECT_EQ(OVKUtils::OVKTypeToString(EOVKType::DICHROIC_TYPE), "DICHROIC_TYPE");
    EXPECT_EQ(OVKUtils::OVKTypeToString(EOVKType::NDTYPE_TYPE), "NDTYPE_TYPE");

    // fromBase takes exactly its class and the classes derived from it.
    std::shared_ptr<OVKBaseClass> emission = std::make_shared<EmissionFilter>();
    EXPECT_EQ(ExcitationFilter::fromBase(emission), nullptr);
    EXPECT_EQ(EmissionFilter::fromBase(emission), emission);
    // The base's fromBase accepts an object of a derived class.
    EXPECT_NE(Filter_Type::fromBase(emission), nullptr);
    EXPECT_EQ(EmissionFilter::fromBase(std::make_shared<Filter_Type>()), nullptr);
    EXPECT_EQ(GenericFilter::fromBase(std::make_shared<NeutralDensityFilter>()), nullptr);
    EXPECT_NE(NeutralDensityFilter::fromBase(std::make_shared<NeutralDensityFilter>()), nullptr);
    std::shared_ptr<OVKBaseClass> standard = std::make_shared<StandardDichroic>();
    EXPECT_EQ(Dichroic_Type::fromBase(standard), standard);
    EXPECT_NE(MirroringDevice_Type::fromBase(standard), nullptr);
    EXPECT_EQ(GenericDichroic::fromBase(standard), nullptr);
    EXPECT_EQ(StandardDichroic::fromBase(std::make_shared<Dichroic_Type>()), nullptr);
    EXPECT_EQ(Dichroic_Type::fromBase(std::make_shared<Filter_Type>()), nullptr);
    EXPECT_EQ(Filter_Type::fromBase(std::make_shared<Dichroic_Type>()), nullptr);
    // A null pointer gives a null result instead of throwing.
    EXPECT_EQ(Filter_Type::fromBase(nullptr), nullptr);
}

TEST(FiltersDichroics, ChildrenAndSubElements) {
    // The filter's children are its four kinds in this order, and the neutral-density kind has
    // none of its own.
    EXPECT_EQ(typeNames(Filter_Type().getChildren()),
              (Names{"GenericFilter", "EmissionFilter", "ExcitationFilter", "NeutralDensityFilter"}));
    EXPECT_EQ(typeNames(Dichroic_Type().getChildren()), (Names{"GenericDichroic", "StandardDichroic"}));
    EXPECT_TRUE(NeutralDensityFilter().getChildren().empty());
    // The bases list them among the classes that extend them, in their order.
    const Names mirrors = typeNames(MirroringDevice_Type().getChildren());
    const Names mirrorOrder = {"Dichroic_Type", "BeamSplitter", "ReflectingMirror"};
    // The mirror's children must appear in this order with no other names, and the dichroic must
    // come first.
    EXPECT_EQ(mirrors, kept(mirrorOrder, mirrors));
    EXPECT_EQ(mirrors.front(), "Dichroic_Type");
    const Names makers = typeNames(ManufacturerSpec_Type().getChildren());
    const Names makerOrder = {"SamplePositioning_Type", "StageInsert", "LightSourceCoupling_Type", "Objective", "LightSource_Type",
                              "Lens_Type", "TIRFHardwareModule", "FocusStabilizationDevice", "MountingMedium", "SampleHolder",
                              "EnvironmentalControlDevice", "IntensityCalibrationTool", "Detector_Type", "OpticalAssembly_Type",
                              "MicroscopeStand_Type", "LightSensor", "MirroringDevice_Type", "PolarizationOptics", "MicroscopeTable",
                              "OpticsHolder_Type", "OpticalCalibrationStandard_Type", "Prism", "ImmersionLiquid",
                              "ElectroOpticalDevice_Type", "Filter_Type", "Fluorophore", "CoverGlass", "AcoustoOpticalDevice_Type",
                              "OpticalAperture_Type", "ColoredBeads"};
    EXPECT_EQ(makers, kept(makerOrder, makers));
    // Filter_Type must be among the manufacturer's children.
    EXPECT_EQ(kept({"Filter_Type"}, makers), Names{"Filter_Type"});

    // A filter's sub-elements are the manufacturer's followed by its own three. The
    // neutral-density filter adds none of its own.
    Names filter = typeNames(ManufacturerSpec_Type().getSubElements());
    filter.insert(filter.end(), {"TransmittanceProfileFile", "TransmittanceRange", "AnnotationRef"});
    EXPECT_EQ(typeNames(Filter_Type().getSubElements()), filter);
    EXPECT_EQ(typeNames(NeutralDensityFilter().getSubElements()), filter);
    // A dichroic's sub-elements are the mirror's followed by its four lists, in this order.
    Names dichroic = typeNames(MirroringDevice_Type().getSubElements());
    dichroic.insert(dichroic.end(), {"ReflectanceRange", "ReflectanceProfileFile", "TransmittanceProfileFile", "TransmittanceRange"});
    EXPECT_EQ(typeNames(Dichroic_Type().getSubElements()), dichroic);
}

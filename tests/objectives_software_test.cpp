// Objectives, objective settings and condensers; stage inserts, focus stabilisation and
// environmental control devices; software descriptions and their kinds; and the fourteen
// enumerations these classes hold.
#include "TestSupport.h"

#include <merivant/ovk/AcquisitionSoftware.h>
#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/CO2ControlMethod_Type.h>
#include <merivant/ovk/CalibrationSoftware.h>
#include <merivant/ovk/CondenserCategory_Type.h>
#include <merivant/ovk/CondenserCorrection_Type.h>
#include <merivant/ovk/ContrastModulationPlate_Type.h>
#include <merivant/ovk/CorrectionCollarTypeList_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DippingType_Type.h>
#include <merivant/ovk/EnvironmentalControlDevice.h>
#include <merivant/ovk/EnvironmentalControlMethod_Type.h>
#include <merivant/ovk/EnvironmentalStandCompatibility_Type.h>
#include <merivant/ovk/FocusStabilizationDevice.h>
#include <merivant/ovk/FocusStabilizationID_Type.h>
#include <merivant/ovk/FocusStabilizationMechanism_Type.h>
#include <merivant/ovk/HumidityControlMethod_Type.h>
#include <merivant/ovk/ImmersionTypeList_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Objective.h>
#include <merivant/ovk/ObjectiveCorrection_Type.h>
#include <merivant/ovk/ObjectiveID_Type.h>
#include <merivant/ovk/ObjectiveLightType_Type.h>
#include <merivant/ovk/ObjectiveSettings.h>
#include <merivant/ovk/PhaseContrastDesignationType_Type.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/SoftwareID_Type.h>
#include <merivant/ovk/SoftwareModule.h>
#include <merivant/ovk/SoftwareModuleRef.h>
#include <merivant/ovk/Software_Type.h>
#include <merivant/ovk/StageInsert.h>
#include <merivant/ovk/StageInsertID_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTemperature_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>
#include <stdexcept>


#include <merivant/ovk/ImmersionLiquid.h>
#include <merivant/ovk/SampleHolderType_Type.h>
#include <merivant/ovk/Condenser.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef.h>
#include <merivant/ovk/OpticalAssembly_Type.h>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::value;

namespace {

using Texts = std::vector<std::string>;

// Stores the text without validation, so a test can hold a value that its type's allowed set
// refuses, such as the unit "inch", and see how writers and readers handle it.
template <class T>
std::shared_ptr<T> unchecked(const std::string& text) {
    auto v = std::make_shared<T>();
    v->set(text, false);
    return v;
}

// An empty id leaves the reference without an identifier, which a validating write then reports as
// "Attribut ID in AnnotationRef is required".
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    if (!id.empty()) r->setID(value<AnnotationID_Type>(id), true);
    return r;
}

// A map annotation that a validating writer accepts.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    auto m = std::make_shared<MapAnnotation>();
    // An identifier and a namespace are what a validating write needs here; the element written is
    // exactly kMapXml.
    m->setID(value<AnnotationID_Type>("Annotation:9"), true);
    m->setNamespace("ns", true);
    return m;
}
// The text mapAnnotation() writes as a sub element, spliced into expected documents after two
// blanks of indentation.
const std::string kMapXml = "<MapAnnotation ID=\"Annotation:9\" Namespace=\"ns\" />";

// A module reference with a validated identifier, as written in kSoftwareBody.
std::shared_ptr<SoftwareModuleRef> moduleRef(const std::string& id) {
    auto r = std::make_shared<SoftwareModuleRef>();
    r->setID(value<SoftwareID_Type>(id), true);
    return r;
}

// The JSON library's type error that `f` raises.
std::string typeError(const std::function<void()>& f) {
    // Only a JSON type_error is caught and its what() returned; any other exception escapes to the
    // test, and no exception at all records a failure.
    try {
        f();
    } catch (const nlohmann::json::type_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no type error";
    return "<no type error>";
}

// The library's what() begins with its own error prefix, so tests compare only the tail of the
// message.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The three attributes setMaker produces, in the order they are written at the head of every
// element with these base members.
const std::string kMakerAttrs = "Manufacturer=\"Nikon\" Model=\"CFI\" CatalogNumber=\"MRD\"";
const char* const kMakerJson = R"("Manufacturer":"Nikon","Model":"CFI","CatalogNumber":"MRD")";

// Fills the base's three attributes; without them a validating write fails first on "Attribut
// Manufacturer in ManufacturerSpec is required".
template <class T>
void setMaker(T& o) {
    o.setManufacturer("Nikon", true);
    o.setModel("CFI", true);
    o.setCatalogNumber("MRD", true);
}

// ---- the enumerations

// The behaviour that every enumeration shares; `values` in the order the schema lists them.
template <class T>
void checkEnumeration(const std::string& className, Texts values, EOVKType type) {
    SCOPED_TRACE(className);
    // The type name is the class name without its five-character "_Type" suffix, e.g.
    // "ObjectiveCorrection_Type" gives "ObjectiveCorrection".
    const std::string typeName = className.substr(0, className.size() - 5);
    // The allowed values come back in byte order, not in schema order, so the expected list is
    // sorted the same way before comparing.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(Texts(T::getAllowedValues().begin(), T::getAllowedValues().end()), values);
    EXPECT_EQ(T::getPattern(), "");
    T e;
    // A default enumeration holds the empty text and writes it even with the flag: an empty value
    // is not checked when writing.
    EXPECT_EQ(e.get(), "");
    EXPECT_EQ(e.toXmlString(true), "");
    EXPECT_EQ(e.getTypeName(), typeName);
    EXPECT_EQ(e.getXMLName(), typeName);
    EXPECT_EQ(e.getOVKType(), type);
    EXPECT_TRUE(e.getChildren().empty());
    EXPECT_TRUE(e.getSubElements().empty());
    // Each listed value must be accepted with the flag and stored unchanged.
    for (const std::string& v : values) {
        e.set(v, true);
        EXPECT_EQ(e.get(), v);
    }
    // The first value in byte order; every refused set below must leave it in place.
    const std::string kept = values.front();
    e.set(kept, true);
    std::string upper = kept;
    // Upper-casing gives a near miss; when the value is already all capitals (e.g. "ADL"), "x" is
    // prefixed instead so that the text still differs.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    // Near misses: another case, surrounding blanks, the empty text.
    for (const std::string& bad : Texts{upper == kept ? std::string("x") + kept : upper, " " + kept, kept + " ", ""}) {
        // The message carries the refused text as it is, so for the empty text it ends in "value:
        // ".
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.set(bad, true); }), "Invalid " + className + " value: " + bad);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e = bad; }), "Invalid " + className + " value: " + bad);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlString(bad, true); }),
                  "Invalid " + className + " value: " + bad);
        // set, assignment and reading from XML each refuse before storing.
        EXPECT_EQ(e.get(), kept);
    }
    // Without the flag every text is stored and written back unchecked.
    e.set("<Enum>" + kept + "</Enum>", false);
    // Stored without the flag, markup is written back verbatim, without escaping, even by a
    // validating write.
    EXPECT_EQ(e.toXmlString(true), "<Enum>" + kept + "</Enum>");
    std::ostringstream os;
    // Stream output and the conversion to std::string both give the stored text.
    os << e;
    EXPECT_EQ(os.str(), "<Enum>" + kept + "</Enum>");
    EXPECT_EQ(static_cast<std::string>(e), e.get());
    // JSON: a string is set, null changes nothing, other kinds are the library's type error.
    e.fromJsonString(nlohmann::json(values.back()).dump(), true);
    EXPECT_EQ(e.get(), values.back());
    e.fromJsonString("null", true);
    EXPECT_EQ(e.get(), values.back());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString("\"nope\"", true); }),
              "Invalid " + className + " value: nope");
    // Without the flag any JSON string is stored, even one outside the set.
    e.fromJsonString("\"nope\"", false);
    EXPECT_EQ(e.get(), "nope");
    // Numbers, booleans, objects and arrays are not wrapped: the library's type error passes
    // through.
    for (const char* wrong : {"1", "true", "{}", "[]"})
        EXPECT_NE(typeError([&] { e.fromJsonString(wrong, false); }).find("type must be string, but is "), std::string::npos);
    EXPECT_TRUE(endsWith(typeError([&] { e.fromJsonString("{}", false); }), "type must be string, but is object"));
    // An unterminated string and two values in a row are parse errors, wrapped with the class name
    // in the message prefix.
    for (const char* broken : {"\"open", "\"a\" \"b\""})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromJsonString(broken, false); }).rfind("Failed to parse JSON in " + className + ": ", 0),
                  0u);
    // Neither the type errors nor the parse errors changed the stored text.
    EXPECT_EQ(e.get(), "nope");
    // fromBase shares the object; objects of other classes and empty pointers give nothing.
    auto shared = std::make_shared<T>();
    // fromBase returns the same shared object, not a copy; an object of another class or an empty
    // pointer gives nullptr.
    std::shared_ptr<OVKBaseClass> base = shared;
    EXPECT_EQ(T::fromBase(base), shared);
    EXPECT_EQ(T::fromBase(std::make_shared<UnitsLength_Type>()), nullptr);
    EXPECT_EQ(T::fromBase(nullptr), nullptr);
    // The factory builds the class from its enumerator, so every enumeration is reachable by its
    // type value.
    EXPECT_EQ(OVKUtils::createElementFromType(type)->getTypeName(), typeName);
}

}  // namespace

TEST(Enumerations, ValueSetsAndTheSharedBehaviour) {
    // Each list is given in schema order; checkEnumeration sorts it before comparing with the
    // class's set.
    checkEnumeration<ObjectiveCorrection_Type>(
        "ObjectiveCorrection_Type",
        {"Achro", "Achromat", "Achroplan", "Acroplan", "Apo", "Apochromat", "C-Achroplan", "EF", "Fl", "Fluar", "Fluor",
         "Fluotar", "Lambda", "N", "Neofluar", "NPL", "Pl", "Plan", "Plano", "PlanApo", "PlanApochromat", "PlanFluor",
         "PlanNeofluar", "SuperFluor", "UPLAN", "UPlanApo", "UPlanFl", "UV", "VioletCorrected", "Other"},
        EOVKType::OBJECTIVE_CORRECTION_TYPE);
    checkEnumeration<ImmersionTypeList_Type>("ImmersionTypeList_Type",
                                             {"Air", "Dipping", "Glycerol", "Multi", "Mineral Oil", "Silicone Oil", "Water", "Other"},
                                             EOVKType::IMMERSION_TYPE_LIST_TYPE);
    checkEnumeration<DippingType_Type>("DippingType_Type", {"Water-based", "Organic-based", "Other"}, EOVKType::DIPPING_TYPE_TYPE);
    checkEnumeration<ContrastModulationPlate_Type>("ContrastModulationPlate_Type",
                                                   {"None", "Ph1", "Ph2", "Ph3", "Hoffman", "VAREL", "Other"},
                                                   EOVKType::CONTRAST_MODULATION_PLATE_TYPE);
    checkEnumeration<CorrectionCollarTypeList_Type>(
        "CorrectionCollarTypeList_Type", {"Coverglass Thickness", "Immersion Liquid", "Numerical Aperture", "Temperature", "Multi"},
        EOVKType::CORRECTION_COLLAR_TYPE_LIST_TYPE);
    checkEnumeration<ObjectiveLightType_Type>("ObjectiveLightType_Type", {"Infrared", "Ultraviolet", "Visible"},
                                              EOVKType::OBJECTIVE_LIGHT_TYPE_TYPE);
    checkEnumeration<PhaseContrastDesignationType_Type>(
        "PhaseContrastDesignationType_Type",
        {"Phase", "PHACO", "PC", "PhL", "Ph1", "Ph2", "Ph3", "Ph4", "DL", "DLL", "DM", "ADL", "PL", "PLL", "PM", "PH", "NL", "NM",
         "BM", "NH"},
        EOVKType::PHASE_CONTRAST_DESIGNATION_TYPE_TYPE);
    checkEnumeration<CondenserCategory_Type>(
        "CondenserCategory_Type",
        {"Abbe", "Achromatic-Aplanatic", "Cardioid", "Dark-field", "Pancreatic", "Phase-contrast", "Universal", "Other"},
        EOVKType::CONDENSER_CATEGORY_TYPE);
    checkEnumeration<CondenserCorrection_Type>("CondenserCorrection_Type",
                                               {"Astigmatism", "Chromatic", "Coma", "Curvature", "Distorsion", "Spherical", "Other"},
                                               EOVKType::CONDENSER_CORRECTION_TYPE);
    checkEnumeration<EnvironmentalControlMethod_Type>(
        "EnvironmentalControlMethod_Type", {"None", "Cage-incubator enclosure", "Objective heather", "Stage-top chamber", "Other"},
        EOVKType::ENVIRONMENTAL_CONTROL_METHOD_TYPE);
    checkEnumeration<HumidityControlMethod_Type>("HumidityControlMethod_Type",
                                                 {"None", "Active", "Passive", "Mineral oil", "Water-bath", "Other"},
                                                 EOVKType::HUMIDITY_CONTROL_METHOD_TYPE);
    checkEnumeration<CO2ControlMethod_Type>("CO2ControlMethod_Type", {"None", "Gas mixer", "Pre-mixed", "Other"},
                                            EOVKType::CO2_CONTROL_METHOD_TYPE);
    checkEnumeration<EnvironmentalStandCompatibility_Type>("EnvironmentalStandCompatibility_Type", {"Inverted", "Upright", "Other"},
                                                           EOVKType::ENVIRONMENTAL_STAND_COMPATIBILITY_TYPE);
    checkEnumeration<FocusStabilizationMechanism_Type>("FocusStabilizationMechanism_Type",
                                                       {"Hardware based", "Image based", "Other"},
                                                       EOVKType::FOCUS_STABILIZATION_MECHANISM_TYPE);
}

TEST(Enumerations, ByteOrderAndValuesThatOneSetHasAndAnotherLacks) {
    // Byte order puts capitals before small letters: "NPL" before "Neofluar" since 'P' < 'e',
    // "Other" before "Pl", "PlanNeofluar" before "Plano" since 'N' < 'o', and "UPLAN" before
    // "UPlanApo" since 'L' < 'l'.
    const auto& c = ObjectiveCorrection_Type::getAllowedValues();
    const Texts order(c.begin(), c.end());
    auto at = [&](const char* v) { return std::find(order.begin(), order.end(), v) - order.begin(); };
    EXPECT_LT(at("NPL"), at("Neofluar"));
    EXPECT_LT(at("Neofluar"), at("Other"));
    EXPECT_LT(at("Other"), at("Pl"));
    EXPECT_LT(at("PlanNeofluar"), at("Plano"));
    EXPECT_LT(at("UPLAN"), at("UPlanApo"));
    // "Cage-incubator enclosure" sorts before "None", so the schema's order (None first) is not
    // kept.
    EXPECT_EQ(Texts(EnvironmentalControlMethod_Type::getAllowedValues().begin(), EnvironmentalControlMethod_Type::getAllowedValues().end()),
              (Texts{"Cage-incubator enclosure", "None", "Objective heather", "Other", "Stage-top chamber"}));

    // "Multi" and "Ph1".."Ph3" belong to two sets each; "Other" and "None" only to some.
    ImmersionTypeList_Type().set("Multi", true);
    CorrectionCollarTypeList_Type().set("Multi", true);
    ContrastModulationPlate_Type().set("Ph3", true);
    PhaseContrastDesignationType_Type().set("Ph3", true);
    // "Other" is missing from the collar, light type and designation sets.
    EXPECT_THROW(CorrectionCollarTypeList_Type().set("Other", true), MerivantOVKValidationException);
    EXPECT_THROW(ObjectiveLightType_Type().set("Other", true), MerivantOVKValidationException);
    EXPECT_THROW(PhaseContrastDesignationType_Type().set("Other", true), MerivantOVKValidationException);
    CO2ControlMethod_Type().set("None", true);
    // Neither the focus stabilisation mechanism nor the stand compatibility set holds "None".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { FocusStabilizationMechanism_Type().set("None", true); }),
              "Invalid FocusStabilizationMechanism_Type value: None");
    EXPECT_THROW(EnvironmentalStandCompatibility_Type().set("None", true), MerivantOVKValidationException);
    // A hyphen in place of a blank, and the reverse.
    EXPECT_THROW(HumidityControlMethod_Type().set("Mineral-oil", true), MerivantOVKValidationException);
    EXPECT_THROW(HumidityControlMethod_Type().set("Water bath", true), MerivantOVKValidationException);
    EXPECT_THROW(EnvironmentalControlMethod_Type().set("Objective heater", true), MerivantOVKValidationException);
    EXPECT_THROW(ContrastModulationPlate_Type().set("Varel", true), MerivantOVKValidationException);
    EXPECT_THROW(CondenserCorrection_Type().set("Distortion", true), MerivantOVKValidationException);
}

TEST(Enumerations, FilesHoldTheBareValue) {
    // An enumeration file holds the bare value, with no XML declaration.
    ovktest::TempDir dir;
    CondenserCategory_Type e;
    e.set("Abbe", true);
    e.toXmlFile(dir.file("v.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("v.xml")), "Abbe");
    // The file's text is taken as it is, trailing line feed included, so "Abbe\n" fails validation
    // and is stored unchanged without the flag.
    ovktest::writeText(dir.file("nl.txt"), "Abbe\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlFile(dir.file("nl.txt"), true); }),
              "Invalid CondenserCategory_Type value: Abbe\n");
    e.fromXmlFile(dir.file("nl.txt"), false);
    EXPECT_EQ(e.get(), "Abbe\n");
    ovktest::writeText(dir.file("v.json"), "\"Upright\"");
    EnvironmentalStandCompatibility_Type s;
    s.fromJsonFile(dir.file("v.json"), true);
    EXPECT_EQ(s.get(), "Upright");
    // A missing file, for XML or JSON, and a missing directory when writing report the path after
    // "Failed to open".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.toXmlFile(dir.file("no/such/dir"), true); }),
              "Failed to open " + dir.file("no/such/dir"));
}

// ---- Objective

namespace {

// An objective with the bases' and its own twelve required attributes.
std::shared_ptr<Objective> requiredObjective() {
    // The base's three attributes plus the nine own attributes validation asks for first, then the
    // three later required ones.
    auto o = std::make_shared<Objective>();
    setMaker(*o);
    o->setID(value<ObjectiveID_Type>("Objective:1"), true);
    o->setMagnification(60, true);
    o->setLensNA(1.4f, true);
    o->setCorrection(value<ObjectiveCorrection_Type>("PlanApo"), true);
    o->setImmersionType(value<ImmersionTypeList_Type>("Mineral Oil"), true);
    o->setInfinityCorrected(true, true);
    o->setContrastModulation(value<ContrastModulationPlate_Type>("None"), true);
    o->setDIC(false, true);
    o->setWorkingDistance(0.13f, true);
    o->setCorrectionCollar(false, true);
    o->setObjectiveViewField(25, true);
    // 1234567 has seven digits, so the written text shows the six-significant-digit form
    // "1.23457e+06".
    o->setImageDistance(1234567, true);
    return o;
}

// The first eight own required attributes as written; the other required ones are interleaved with
// defaults in the expected texts.
const std::string kObjectiveRequired =
    "ID=\"Objective:1\" Magnification=\"60\" LensNA=\"1.4\" Correction=\"PlanApo\" ImmersionType=\"Mineral Oil\" "
    "InfinityCorrected=\"true\" ContrastModulation=\"None\" DIC=\"false\"";

}  // namespace

TEST(Objective, RequiredAttributesInTableOrder) {
    Objective o;
    // An empty objective writes a bare element as long as nothing is validated.
    EXPECT_EQ(o.toXmlString(false), kDecl + "<Objective />\n");
    // expected[step] is the message once steps 0 to step-1 are filled: one missing attribute
    // reported at a time, the base's first, then the table order.
    const char* const expected[] = {
        "Attribut Manufacturer in ManufacturerSpec is required", "Attribut ID in Objective is required",
        "Attribut Magnification in Objective is required",      "Attribut LensNA in Objective is required",
        "Attribut Correction in Objective is required",         "Attribut ImmersionType in Objective is required",
        "Attribut InfinityCorrected in Objective is required",  "Attribut ContrastModulation in Objective is required",
        "Attribut DIC in Objective is required",                "Attribut WorkingDistance in Objective is required",
        "Attribut CorrectionCollar in Objective is required",   "Attribut ObjectiveViewField in Objective is required",
        "Attribut ImageDistance in Objective is required"};
    auto full = requiredObjective();
    // Typed members reuse full's value objects; plain members get literals equal to full's, so the
    // final text must match full's.
    auto fill = [&](int step) {
        switch (step) {
            case 0: setMaker(o); break;
            case 1: o.setID(full->getID(), true); break;
            case 2: o.setMagnification(60, true); break;
            case 3: o.setLensNA(1.4f, true); break;
            case 4: o.setCorrection(full->getCorrection(), true); break;
            case 5: o.setImmersionType(full->getImmersionType(), true); break;
            case 6: o.setInfinityCorrected(true, true); break;
            case 7: o.setContrastModulation(full->getContrastModulation(), true); break;
            case 8: o.setDIC(false, true); break;
            case 9: o.setWorkingDistance(0.13f, true); break;
            case 10: o.setCorrectionCollar(false, true); break;
            case 11: o.setObjectiveViewField(25, true); break;
            case 12: o.setImageDistance(1234567, true); break;
        }
    };
    // Each step checks that the write names the next missing attribute, then fills it; after step
    // 12 nothing is missing.
    for (int step = 0; step < 13; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.toXmlString(true); }), expected[step]);
        fill(step);
    }
    EXPECT_EQ(o.toXmlString(true), full->toXmlString(true));
    // The first missing one in table order is reported.
    o.resetDIC();
    o.resetLensNA();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.toXmlString(true); }), "Attribut LensNA in Objective is required");
    // A getter of an absent member throws rather than returning a default, even for a unit whose
    // default appears in validated output.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getLensNA(); }), "LensNA has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getParfocalizingDistanceUnit(); }), "ParfocalizingDistanceUnit has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.getAnnotationRef(); }), "AnnotationRef has no value");
}

TEST(Objective, ExactXmlWithDefaultsAtTheirPlaces) {
    auto o = requiredObjective();
    // "Visible" right after DIC, "mm" for each length unit at its place.
    EXPECT_EQ(o->toXmlString(true), kDecl + "<Objective " + kMakerAttrs + " " + kObjectiveRequired +
                                        " LightType=\"Visible\" WorkingDistance=\"0.13\" WorkingDistanceUnit=\"mm\" "
                                        "CorrectionCollar=\"false\" ObjectiveViewField=\"25\" ImageDistance=\"1.23457e+06\" "
                                        "ImageDistanceUnit=\"mm\" FrontFocalLengthUnit=\"mm\" BackFocalLengthUnit=\"mm\" "
                                        "ParfocalizingDistanceUnit=\"mm\" />\n");
    // Without the flag no default is written: LightType and the five length units are absent.
    EXPECT_EQ(o->toXmlString(false), kDecl + "<Objective " + kMakerAttrs + " " + kObjectiveRequired +
                                         " WorkingDistance=\"0.13\" CorrectionCollar=\"false\" ObjectiveViewField=\"25\" "
                                         "ImageDistance=\"1.23457e+06\" />\n");

    // Every member, the inherited children first and the annotation reference last.
    o->setName(value<Denomination_Type>("Plan Apo"), true);
    // Members are set in another order than written; the writer follows the table order.
    o->setLightType(value<ObjectiveLightType_Type>("Infrared"), true);
    o->setDippingMedium(value<DippingType_Type>("Water-based"), true);
    o->setWorkingDistanceUnit(value<UnitsLength_Type>("µm"), true);
    o->setCorrectionCollarType(value<CorrectionCollarTypeList_Type>("Temperature"), true);
    o->setPhaseContrastDesignation(value<PhaseContrastDesignationType_Type>("DLL"), true);
    o->setCalibratedMagnification(0.95f, true);
    o->setIris(true, true);
    o->setImageDistanceUnit(unchecked<UnitsLength_Type>("inch"), true);  // written unchecked
    // 0.00001 is written "1e-05" and 100 as "100", by the six-significant-digit rule.
    o->setFrontFocalLength(0.00001f, true);
    o->setFrontFocalLengthUnit(value<UnitsLength_Type>("cm"), true);
    o->setBackFocalLength(100, true);
    o->setBackFocalLengthUnit(value<UnitsLength_Type>("m"), true);
    o->setParfocalizingDistance(45, true);
    o->setParfocalizingDistanceUnit(value<UnitsLength_Type>("mm"), true);
    o->setAnnotationRef(annotationRef("Annotation:7"), true);
    o->addToMapAnnotation_List(mapAnnotation(), true);
    // MapAnnotation comes before AnnotationRef among the sub elements, as getSubElements lists
    // them.
    const std::string text = o->toXmlString(true);
    EXPECT_EQ(text, kDecl + "<Objective " + kMakerAttrs + " ID=\"Objective:1\" Name=\"Plan Apo\" Magnification=\"60\" LensNA=\"1.4\" "
                                "Correction=\"PlanApo\" ImmersionType=\"Mineral Oil\" InfinityCorrected=\"true\" "
                                "ContrastModulation=\"None\" DIC=\"false\" LightType=\"Infrared\" DippingMedium=\"Water-based\" "
                                "WorkingDistance=\"0.13\" WorkingDistanceUnit=\"µm\" CorrectionCollar=\"false\" "
                                "CorrectionCollarType=\"Temperature\" PhaseContrastDesignation=\"DLL\" "
                                "CalibratedMagnification=\"0.95\" Iris=\"true\" ObjectiveViewField=\"25\" "
                                "ImageDistance=\"1.23457e+06\" ImageDistanceUnit=\"inch\" FrontFocalLength=\"1e-05\" "
                                "FrontFocalLengthUnit=\"cm\" BackFocalLength=\"100\" BackFocalLengthUnit=\"m\" "
                                "ParfocalizingDistance=\"45\" ParfocalizingDistanceUnit=\"mm\">\n"
                                "  " + kMapXml + "\n  <AnnotationRef ID=\"Annotation:7\" />\n</Objective>\n");
    // Read back without the flag (the unit "inch" is no length unit) gives the same text.
    Objective back;
    // The unit stored unchecked comes back without the flag and writes the same text; with the
    // flag reading stops at it.
    back.fromXmlString(text, false);
    EXPECT_EQ(back.toXmlString(true), text);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { Objective().fromXmlString(text, true); }),
              "Invalid UnitsLength_Type value: inch");
    // An annotation reference without identifier fails only a validating write.
    o->setAnnotationRef(annotationRef(""), true);
    // The missing identifier of the reference is only checked by a validating write of the owner.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o->toXmlString(true); }), "Attribut ID in AnnotationRef is required");
}

TEST(Objective, ReadingXml) {
    // CorrectionCollar is given as "0", which reads as false.
    const std::string all = "<Objective " + kMakerAttrs + " " + kObjectiveRequired +
                            " WorkingDistance=\"0.13\" CorrectionCollar=\"0\" ObjectiveViewField=\"25\" ImageDistance=\"160\"";
    Objective o;
    // Iris and AnnotationRef are set beforehand to show what a read replaces and what it keeps.
    o.setIris(true, true);
    o.setAnnotationRef(annotationRef("Annotation:1"), true);
    o.fromXmlString(all + " Magnification=\"40\"/>", true);  // the first of a repeated attribute
    // The repeated Magnification is 40, but the first one, 60, is read.
    EXPECT_EQ(o.getMagnification(), 60.f);
    EXPECT_EQ(o.getCorrection()->get(), "PlanApo");
    EXPECT_FALSE(o.getCorrectionCollar());
    EXPECT_FALSE(o.hasIris());                                      // reset: absent in the text
    EXPECT_EQ(o.getAnnotationRef()->getID()->get(), "Annotation:1");  // kept: no child
    EXPECT_FALSE(o.hasLightType());                                 // no default when reading
    EXPECT_EQ(o.getManufacturer(), "Nikon");

    // Numbers: the longest leading number; none is the standard conversion's error.
    Objective n;
    // Numbers are taken from the longest leading number: "60x" gives 60 and " 1.25 NA" gives 1.25
    // after the leading blank.
    n.fromXmlString("<Objective Magnification=\"60x\" LensNA=\" 1.25 NA\"/>", false);
    EXPECT_EQ(n.getMagnification(), 60.f);
    EXPECT_EQ(n.getLensNA(), 1.25f);
    // A text that does not start with a number raises std::invalid_argument from stof, not a
    // library exception.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { n.fromXmlString("<Objective Magnification=\"x60\"/>", false); }), "stof");
    // Booleans are exact, whatever the flag.
    n.fromXmlString("<Objective InfinityCorrected=\"1\" DIC=\"0\"/>", false);
    EXPECT_TRUE(n.getInfinityCorrected());
    EXPECT_FALSE(n.getDIC());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { n.fromXmlString("<Objective InfinityCorrected=\"True\"/>", false); }),
              "True is not a correct boolen value");
    // The root is checked before anything is read; a bad text fails with the parser's status.
    n.setManufacturer("kept", true);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { n.fromXmlString("<ObjectiveSettings Manufacturer=\"x\"/>", false); }),
              "Failed to parse XML in Objective: root element should be Objective but is ObjectiveSettings");
    EXPECT_EQ(n.getManufacturer(), "kept");
    // The empty text has no root at all, and the parser's status is in the message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { n.fromXmlString("", false); }),
              "Failed to parse XML in Objective: No document element found");
    // Values of the member types are checked with the flag: the objective's own identifier pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { n.fromXmlString("<Objective " + kMakerAttrs + " ID=\"Lens:3\"/>", true); }),
              "Invalid value Lens:3 with pattern " + ObjectiveID_Type::getPattern());
}

TEST(Objective, AMissingRequiredAttributeStopsTheReadAtItsPlace) {
    // Members after ImageDistance get values the text changes, to show which of them survive the
    // failing read.
    auto o = requiredObjective();
    o->setImageDistanceUnit(value<UnitsLength_Type>("cm"), true);
    o->setFrontFocalLength(3, true);
    o->setCalibratedMagnification(1, true);
    // Lacks only ImageDistance (member 20).
    const std::string text = "<Objective Manufacturer=\"Zeiss\" Model=\"M\" CatalogNumber=\"C\" ID=\"Objective:2\" Magnification=\"40\" "
                             "LensNA=\"0.95\" Correction=\"Apo\" ImmersionType=\"Air\" InfinityCorrected=\"false\" "
                             "ContrastModulation=\"Ph2\" DIC=\"true\" WorkingDistance=\"0.2\" CorrectionCollar=\"true\" "
                             "ObjectiveViewField=\"22\" ImageDistanceUnit=\"mm\" FrontFocalLength=\"9\"/>";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o->fromXmlString(text, true); }),
              "Attribut ImageDistance in Objective is required");
    // Manufacturer and Magnification come before the failure, so they hold the text's values.
    EXPECT_EQ(o->getManufacturer(), "Zeiss");
    EXPECT_EQ(o->getMagnification(), 40.f);
    EXPECT_FALSE(o->hasCalibratedMagnification());  // member 17: reset and read
    EXPECT_EQ(o->getObjectiveViewField(), 22.f);    // member 19: read
    EXPECT_EQ(o->getImageDistance(), 1234567.f);    // kept from here on
    // "cm" and 3 stay although the text has "mm" and 9: reading stopped before them.
    EXPECT_EQ(o->getImageDistanceUnit()->get(), "cm");
    EXPECT_EQ(o->getFrontFocalLength(), 3.f);
    // The base reports first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o->fromXmlString("<Objective/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
}

TEST(Objective, Json) {
    Objective o;
    // The short "Annotation" form keeps the text after the first slash, so "lab/ann1" gives
    // "Annotation:ann1"; "MapAnnotation":[{}] adds one empty annotation.
    o.fromJsonString(std::string("{") + kMakerJson +
                         R"(,"ID":"Lens:3","Magnification":60,"LensNA":1.4,"Correction":"Fluar","DIC":false,
                         "LightType":"Ultraviolet","ImageDistanceUnit":"mm","MapAnnotation":[{}],"Annotation":"lab/ann1"})",
                     true);  // no required attribute is checked; ID only against the generic pattern
    EXPECT_EQ(o.getID()->get(), "Lens:3");
    EXPECT_EQ(o.getMagnification(), 60.f);
    EXPECT_EQ(o.getCorrection()->get(), "Fluar");
    EXPECT_EQ(o.getLightType()->get(), "Ultraviolet");
    EXPECT_EQ(o.getAnnotationRef()->getID()->get(), "Annotation:ann1");
    EXPECT_EQ(o.getMapAnnotation_List().size(), 1u);
    // No required attribute is checked in JSON, and absent members stay absent.
    EXPECT_FALSE(o.hasWorkingDistance());

    o.fromJsonString("null", true);  // nothing, not even the base's lists
    EXPECT_EQ(o.getMapAnnotation_List().size(), 1u);
    // A value that is not an object and not null still empties the base's lists.
    o.fromJsonString("[]", true);  // the base empties its lists; nothing else changes
    EXPECT_TRUE(o.getMapAnnotation_List().empty());
    EXPECT_EQ(o.getMagnification(), 60.f);
    // A later short form replaces the reference's identifier.
    o.fromJsonString(R"({"Annotation":"ann2"})", true);
    EXPECT_EQ(o.getAnnotationRef()->getID()->get(), "Annotation:ann2");
    // "na" means no reference and leaves the old one; a null member leaves its value.
    o.fromJsonString(R"({"Annotation":"na","Magnification":null})", true);
    EXPECT_EQ(o.getAnnotationRef()->getID()->get(), "Annotation:ann2");
    EXPECT_EQ(o.getMagnification(), 60.f);
    // When both forms are given, the AnnotationRef object wins over the short form.
    o.fromJsonString(R"({"Annotation":"x/short","AnnotationRef":{"ID":"Annotation:long"}})", true);
    EXPECT_EQ(o.getAnnotationRef()->getID()->get(), "Annotation:long");

    // Type mismatches in members are the library's type errors, unwrapped.
    EXPECT_TRUE(endsWith(typeError([&] { o.fromJsonString(R"({"Magnification":"60"})", false); }),
                         "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { o.fromJsonString(R"({"DIC":1})", false); }), "type must be boolean, but is number"));
    EXPECT_TRUE(endsWith(typeError([&] { o.fromJsonString(R"({"Annotation":5})", false); }), "type must be string, but is number"));
    // Enumeration members are checked with the flag; "Oil" is not in the immersion set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { o.fromJsonString(R"({"ImmersionType":"Oil"})", true); }),
              "Invalid ImmersionTypeList_Type value: Oil");
    // A malformed object fails with the class name in the message prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromJsonString("{,}", true); }).rfind("Failed to parse JSON in Objective: ", 0), 0u);
}

TEST(Objective, FilesAndTypeQueries) {
    ovktest::TempDir dir;
    auto o = requiredObjective();
    // A validated file round trip gives the same validated text.
    o->toXmlFile(dir.file("o.xml"), true);
    Objective back;
    back.fromXmlFile(dir.file("o.xml"), true);
    EXPECT_EQ(back.toXmlString(true), o->toXmlString(true));
    // An empty file gives the same message as an empty string.
    ovktest::writeText(dir.file("empty.xml"), "");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("empty.xml"), true); }),
              "Failed to parse XML in Objective: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none.json"), true); }),
              "Failed to open " + dir.file("none.json"));
    // The text is made before the file is opened: a failing write leaves the file as it was.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { Objective().toXmlFile(dir.file("o.xml"), true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // The failing write left the earlier file unchanged.
    EXPECT_EQ(ovktest::readText(dir.file("o.xml")), o->toXmlString(true));

    EXPECT_EQ(o->getTypeName(), "Objective");
    EXPECT_EQ(o->getXMLName(), "Objective");
    EXPECT_EQ(o->getOVKType(), EOVKType::OBJECTIVE);
    EXPECT_TRUE(o->getChildren().empty());
    // getSubElements lists the base's two sub elements, then FileAnnotation_Type and
    // AnnotationRef.
    EXPECT_EQ(typeNames(o->getSubElements()),
              (Texts{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    std::shared_ptr<OVKBaseClass> base = o;
    EXPECT_EQ(Objective::fromBase(base), o);
    // An object of another class gives nullptr, as does an empty pointer.
    EXPECT_EQ(Objective::fromBase(std::make_shared<ObjectiveSettings>()), nullptr);
    EXPECT_EQ(Objective::fromBase(nullptr), nullptr);
}

// ---- ObjectiveSettings

TEST(ObjectiveSettings, ExactXml) {
    ObjectiveSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ObjectiveSettings />\n");
    // Only the ID is required here; with it set, a validated write also adds the default
    // TemperatureUnit "°C".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in ObjectiveSettings is required");
    s.setID(value<ObjectiveID_Type>("Objective:1"), true);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<ObjectiveSettings ID=\"Objective:1\" TemperatureUnit=\"°C\" />\n");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ObjectiveSettings ID=\"Objective:1\" />\n");

    s.setCorrectionCollarPosition("0.17", true);
    // The empty text counts as present and is written as an empty attribute.
    s.setNumericalApertureSetting("", true);  // any text, the empty one included
    s.setMeasuredRefractiveIndex(1.518f, true);
    s.setTemperature(37, true);
    // 0.0000001 is written "1e-07".
    s.setIrisAperture(0.0000001f, true);
    // A unit outside the allowed set, stored unchecked and written unchanged.
    s.setTemperatureUnit(unchecked<UnitsTemperature_Type>("Celsius"), true);  // written unchecked
    s.addToAdditionalVendorInformation_List(std::make_shared<AdditionalVendorInformation>(), true);
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // MapAnnotation is written before AdditionalVendorInformation, though added in the other
    // order.
    EXPECT_EQ(s.toXmlString(false), kDecl +
                                        "<ObjectiveSettings ID=\"Objective:1\" CorrectionCollarPosition=\"0.17\" NumericalApertureSetting=\"\" "
                                        "MeasuredRefractiveIndex=\"1.518\" Temperature=\"37\" TemperatureUnit=\"Celsius\" "
                                        "IrisAperture=\"1e-07\">\n"
                                        "  <MapAnnotation />\n  <AdditionalVendorInformation />\n</ObjectiveSettings>\n");
    // "K" is in the allowed set, so it can be set with validation.
    s.setTemperatureUnit(value<UnitsTemperature_Type>("K"), true);
    EXPECT_NE(s.toXmlString(false).find("TemperatureUnit=\"K\""), std::string::npos);
    // Free-text members have empty allowed-value lists.
    EXPECT_TRUE(ObjectiveSettings::getCorrectionCollarPositionAllowedValues().empty());
    EXPECT_TRUE(ObjectiveSettings::getNumericalApertureSettingAllowedValues().empty());
    EXPECT_EQ(messageOf<MerivantOVKException>([] { ObjectiveSettings().getIrisAperture(); }), "IrisAperture has no value");
}

TEST(ObjectiveSettings, ReadingXml) {
    ObjectiveSettings s;
    // Read with the flag, "36.6 C" gives 36.6: the trailing text after the number is ignored.
    s.fromXmlString("<ObjectiveSettings ID=\"Objective:2\" CorrectionCollarPosition=\"3\" NumericalApertureSetting=\"max\" "
                    "MeasuredRefractiveIndex=\"1.33\" Temperature=\"36.6 C\" TemperatureUnit=\"°F\" IrisAperture=\"0.5\">"
                    "<AdditionalVendorInformation ID=\"V:1\" VendorName=\"v\"/><MapAnnotation ID=\"Annotation:1\" Namespace=\"n\"/>"
                    "</ObjectiveSettings>",
                    true);
    EXPECT_EQ(s.getID()->get(), "Objective:2");
    EXPECT_EQ(s.getNumericalApertureSetting(), "max");
    EXPECT_EQ(s.getTemperature(), 36.6f);
    EXPECT_EQ(s.getTemperatureUnit()->get(), "°F");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(s.getAdditionalVendorInformation_List().size(), 1u);

    // With the flag, a missing ID is found after the base has replaced its lists.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<ObjectiveSettings Temperature=\"1\"/>", true); }),
              "Attribut ID in ObjectiveSettings is required");
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    EXPECT_EQ(s.getTemperature(), 36.6f);
    EXPECT_EQ(s.getID()->get(), "Objective:2");

    // Conversion errors do not depend on the flag: "warm" is no number (invalid_argument), "1e60"
    // exceeds the float range (out_of_range).
    for (const auto& [text, what] : std::vector<std::pair<std::string, std::string>>{{"warm", "invalid"}, {"1e60", "range"}}) {
        const std::string xml = "<ObjectiveSettings ID=\"Objective:1\" Temperature=\"" + text + "\"/>";
        for (bool validate : {false, true}) {
            if (what == "invalid")
                EXPECT_EQ(messageOf<std::invalid_argument>([&] { ObjectiveSettings().fromXmlString(xml, validate); }), "stof");
            else
                EXPECT_EQ(messageOf<std::out_of_range>([&] { ObjectiveSettings().fromXmlString(xml, validate); }), "stof");
        }
    }
    // The unit is checked with the flag; without it "Celsius" is stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<ObjectiveSettings ID=\"Objective:3\" TemperatureUnit=\"Celsius\"/>", true); }),
              "Invalid UnitsTemperature_Type value: Celsius");
    s.fromXmlString("<ObjectiveSettings TemperatureUnit=\"Celsius\"/>", false);
    EXPECT_EQ(s.getTemperatureUnit()->get(), "Celsius");
    // The objective's own identifier pattern applies in XML.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<ObjectiveSettings ID=\"Lens:3\"/>", true); }),
              "Invalid value Lens:3 with pattern " + ObjectiveID_Type::getPattern());

    // A bare root: every attribute absent, both lists empty, no default applied.
    s.fromXmlString("<ObjectiveSettings ID=\"Objective:4\" CorrectionCollarPosition=\"1\"><MapAnnotation/></ObjectiveSettings>", false);
    // The read above filled the ID, collar position and a list; this bare read clears all of them
    // and applies no TemperatureUnit default.
    s.fromXmlString("<ObjectiveSettings/>", false);
    EXPECT_FALSE(s.hasID());
    EXPECT_FALSE(s.hasCorrectionCollarPosition());
    EXPECT_FALSE(s.hasTemperatureUnit());
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // The root name must match exactly; a base's name is refused too.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Settings ID=\"Objective:1\"/>", false); }),
              "Failed to parse XML in ObjectiveSettings: root element should be ObjectiveSettings but is Settings");
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("empty.xml"), "");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlFile(dir.file("empty.xml"), false); }),
              "Failed to parse XML in ObjectiveSettings: No document element found");
}

TEST(ObjectiveSettings, Json) {
    ObjectiveSettings s;
    // In JSON the boolean true reads as 1 for Temperature, and "Lens:3" passes the generic
    // identifier pattern.
    s.fromJsonString(R"({"ID":"Lens:3","CorrectionCollarPosition":"2","MeasuredRefractiveIndex":1,"Temperature":true,
                        "TemperatureUnit":"K","IrisAperture":0.25,"MapAnnotation":[{}]})",
                     true);  // the generic identifier pattern only
    EXPECT_EQ(s.getID()->get(), "Lens:3");
    EXPECT_EQ(s.getCorrectionCollarPosition(), "2");
    EXPECT_EQ(s.getMeasuredRefractiveIndex(), 1.f);
    EXPECT_EQ(s.getTemperature(), 1.f);
    EXPECT_EQ(s.getTemperatureUnit()->get(), "K");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // null changes nothing, lists included.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    s.fromJsonString("[1]", true);  // the base empties its lists
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // Only the lists were emptied; IrisAperture keeps 0.25.
    EXPECT_EQ(s.getIrisAperture(), 0.25f);
    // A null member leaves its value.
    s.fromJsonString(R"({"Temperature":null})", true);
    EXPECT_EQ(s.getTemperature(), 1.f);
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"MeasuredRefractiveIndex":"1.5"})", false); }),
                         "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"CorrectionCollarPosition":3})", false); }),
                         "type must be string, but is number"));
    // "C" is not an allowed temperature unit.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"TemperatureUnit":"C"})", true); }),
              "Invalid UnitsTemperature_Type value: C");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{", true); }).rfind("Failed to parse JSON in ObjectiveSettings: ", 0),
              0u);
}

TEST(ObjectiveSettings, TypeQueries) {
    ObjectiveSettings s;
    EXPECT_EQ(s.getTypeName(), "ObjectiveSettings");
    EXPECT_EQ(s.getXMLName(), "ObjectiveSettings");
    EXPECT_EQ(s.getOVKType(), EOVKType::OBJECTIVE_SETTINGS);
    EXPECT_TRUE(s.getChildren().empty());
    // ObjectiveSettings adds ImmersionLiquid to the base's two sub elements.
    EXPECT_EQ(typeNames(s.getSubElements()), (Texts{"MapAnnotation", "AdditionalVendorInformation", "ImmersionLiquid"}));
    // ObjectiveSettings is listed among Settings_Type's derived classes, yet fromBase refuses a
    // plain Settings_Type object.
    std::vector<std::string> settings = typeNames(Settings_Type().getChildren());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "ObjectiveSettings"), settings.end());
    EXPECT_EQ(ObjectiveSettings::fromBase(std::make_shared<Settings_Type>()), nullptr);
}

TEST(ObjectiveSettings, ImmersionLiquid) {
    ObjectiveSettings s;
    s.setID(value<ObjectiveID_Type>("Objective:1"), true);
    // The settings hold the liquid object itself, so changes made to liquid later show up in what
    // s writes.
    auto liquid = std::make_shared<ImmersionLiquid>();
    s.setImmersionLiquid(liquid, true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    // The liquid's own required attributes, its base's first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // After the base attributes, the liquid's own ID is the next missing one.
    setMaker(*liquid);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in ImmersionLiquid is required");
    liquid->setID(value<LSID_Type>("ImmersionLiquid:1"), true);
    liquid->setRefractiveIndex(1.518f, true);
    // The liquid is written after the map annotation.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ObjectiveSettings ID=\"Objective:1\">\n  " + kMapXml + "\n  <ImmersionLiquid " +
                                        kMakerAttrs + " ID=\"ImmersionLiquid:1\" RefractiveIndex=\"1.518\" />\n</ObjectiveSettings>\n");
    ObjectiveSettings back;
    // The liquid comes back from a validated round trip.
    back.fromXmlString(s.toXmlString(true), true);
    EXPECT_EQ(back.getImmersionLiquid()->getRefractiveIndex(), 1.518f);
    // Absent in the text: the liquid held stays.
    back.fromXmlString("<ObjectiveSettings/>", false);
    // An absent liquid element leaves the one held.
    EXPECT_TRUE(back.hasImmersionLiquid());
    // With the flag the nested liquid's required attributes are checked, the base's Manufacturer
    // first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back.fromXmlString("<ObjectiveSettings ID=\"Objective:1\"><ImmersionLiquid ID=\"I:1\"/></ObjectiveSettings>", true);
              }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    back.fromXmlString("<ObjectiveSettings ID=\"Objective:1\"><ImmersionLiquid ID=\"I:1\"/></ObjectiveSettings>", false);
    EXPECT_EQ(back.getImmersionLiquid()->getID()->get(), "I:1");
    // JSON replaces the liquid by a new one, also for a value that is not an object.
    back.fromJsonString(R"({"ImmersionLiquid":{"Viscosity":2}})", true);
    // The new liquid has no ID: the earlier "I:1" one was replaced, not updated.
    EXPECT_FALSE(back.getImmersionLiquid()->hasID());
    EXPECT_EQ(back.getImmersionLiquid()->getViscosity(), 2.f);
    auto before = back.getImmersionLiquid();
    // Even a string gives a fresh empty liquid.
    back.fromJsonString(R"({"ImmersionLiquid":"oil"})", true);
    EXPECT_NE(back.getImmersionLiquid(), before);
    EXPECT_FALSE(back.getImmersionLiquid()->hasViscosity());
}

// ---- StageInsert

TEST(StageInsert, ExactXml) {
    StageInsert s;
    // Required: the base's Manufacturer, then SampleHolderType, then TemperatureControlled.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<StageInsert />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMaker(s);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut SampleHolderType in StageInsert is required");
    // A holder type outside the allowed set, stored unchecked and written unchanged.
    s.setSampleHolderType(unchecked<SampleHolderType_Type>("Tray"), true);  // written unchecked
    const std::string holder = " SampleHolderType=\"Tray\"";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut TemperatureControlled in StageInsert is required");
    s.setTemperatureControlled(true, true);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StageInsert " + kMakerAttrs + holder + " TemperatureControlled=\"true\" />\n");
    s.setID(value<StageInsertID_Type>("StageInsert:1"), true);
    s.setName(value<Denomination_Type>("Slide holder"), true);
    // NumberOfSlots has no range check: -3 and LLONG_MIN are accepted with the flag and written in
    // full.
    s.setNumberOfSlots(-3, true);
    s.setAnnotationRef(annotationRef("Annotation:2"), true);
    s.addToAdditionalVendorInformation_List(std::make_shared<AdditionalVendorInformation>(), true);
    EXPECT_EQ(s.toXmlString(false), kDecl + "<StageInsert " + kMakerAttrs + " ID=\"StageInsert:1\" Name=\"Slide holder\"" + holder +
                                        " TemperatureControlled=\"true\" NumberOfSlots=\"-3\">\n"
                                        "  <AdditionalVendorInformation />\n  <AnnotationRef ID=\"Annotation:2\" />\n</StageInsert>\n");
    s.setNumberOfSlots(LLONG_MIN, true);
    EXPECT_NE(s.toXmlString(false).find("NumberOfSlots=\"-9223372036854775808\""), std::string::npos);
    // Without the flag, the reference without an identifier is written as an empty element.
    s.clearAdditionalVendorInformation_List();
    s.setAnnotationRef(annotationRef(""), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in AnnotationRef is required");
    EXPECT_NE(s.toXmlString(false).find("<AnnotationRef />"), std::string::npos);
    EXPECT_EQ(messageOf<MerivantOVKException>([] { StageInsert().getNumberOfSlots(); }), "NumberOfSlots has no value");
}

TEST(StageInsert, ReadingXml) {
    StageInsert s;
    s.setAnnotationRef(annotationRef("Annotation:1"), true);
    // "1" reads as true, "12 slots" as 12, and the held AnnotationRef stays because the text has
    // no child.
    s.fromXmlString("<StageInsert ID=\"StageInsert:1\" TemperatureControlled=\"1\" NumberOfSlots=\"12 slots\"/>", false);
    EXPECT_TRUE(s.getTemperatureControlled());
    EXPECT_EQ(s.getNumberOfSlots(), 12);
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:1");
    // Errors come from stoll: no leading number, or a number beyond the long long range.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<StageInsert NumberOfSlots=\"slots\"/>", false); }), "stoll");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { s.fromXmlString("<StageInsert NumberOfSlots=\"99999999999999999999\"/>", false); }),
              "stoll");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<StageInsert TemperatureControlled=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    // LLONG_MIN is read back exactly.
    s.fromXmlString("<StageInsert NumberOfSlots=\"-9223372036854775808\"/>", false);
    EXPECT_EQ(s.getNumberOfSlots(), LLONG_MIN);
    // A bare root resets every own attribute; only the reference, a child, is kept.
    s.fromXmlString("<StageInsert/>", false);
    EXPECT_FALSE(s.hasID());
    EXPECT_FALSE(s.hasTemperatureControlled());
    EXPECT_FALSE(s.hasNumberOfSlots());
    EXPECT_TRUE(s.hasAnnotationRef());

    // A missing required attribute: the members before it are replaced, the later ones kept.
    s.setNumberOfSlots(4, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<StageInsert " + kMakerAttrs + " ID=\"StageInsert:9\" NumberOfSlots=\"1\"/>", true);
              }),
              "Attribut SampleHolderType in StageInsert is required");
    // The ID before the missing SampleHolderType is replaced, the later NumberOfSlots kept.
    EXPECT_EQ(s.getID()->get(), "StageInsert:9");
    EXPECT_EQ(s.getNumberOfSlots(), 4);
    // The stage insert's ID is checked against the generic LSID pattern, which needs a colon.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<StageInsert " + kMakerAttrs + " ID=\"nocolon\"/>", true); }),
              "Invalid LSID_Type value nocolon with pattern " + LSID_Type::getPattern());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Stage/>", false); }),
              "Failed to parse XML in StageInsert: root element should be StageInsert but is Stage");
    // Every required attribute is present, so the validation error comes from a member value, the
    // holder type stored unchecked above.
    EXPECT_THROW(s.fromXmlString("<StageInsert " + kMakerAttrs + " SampleHolderType=\"Tray\" TemperatureControlled=\"0\"/>", true),
                 MerivantOVKValidationException);
}

TEST(StageInsert, Json) {
    StageInsert s;
    // 2.9 is cut to 2; "abc/12" gives "Annotation:12".
    s.fromJsonString(std::string("{") + kMakerJson + R"(,"ID":"StageInsert:2","NumberOfSlots":2.9,"TemperatureControlled":false,
                         "Annotation":"abc/12"})",
                     true);
    EXPECT_EQ(s.getModel(), "CFI");
    EXPECT_EQ(s.getNumberOfSlots(), 2);
    EXPECT_FALSE(s.getTemperatureControlled());
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:12");
    // true reads as 1; "na" leaves the reference.
    s.fromJsonString(R"({"NumberOfSlots":true,"Annotation":"na"})", true);
    EXPECT_EQ(s.getNumberOfSlots(), 1);
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:12");
    // The AnnotationRef object wins over the short form.
    s.fromJsonString(R"({"Annotation":"abc/13","AnnotationRef":{"ID":"Annotation:14"}})", true);
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:14");
    // null leaves every member.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getID()->get(), "StageInsert:2");
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"Annotation":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"NumberOfSlots":"2"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"TemperatureControlled":1})", false); }),
                         "type must be boolean, but is number"));
    // "nul" is no JSON literal.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("nul", false); }).rfind("Failed to parse JSON in StageInsert: ", 0), 0u);
    // The same four sub elements as Objective.
    EXPECT_EQ(typeNames(s.getSubElements()),
              (Texts{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    EXPECT_TRUE(s.getChildren().empty());
    EXPECT_EQ(s.getOVKType(), EOVKType::STAGE_INSERT);
    EXPECT_EQ(s.getTypeName(), "StageInsert");
}

// ---- FocusStabilizationDevice

TEST(FocusStabilizationDevice, ExactXml) {
    FocusStabilizationDevice f;
    // Required: the base's Manufacturer, then ID, then Mechanism.
    EXPECT_EQ(f.toXmlString(false), kDecl + "<FocusStabilizationDevice />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMaker(f);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut ID in FocusStabilizationDevice is required");
    f.setID(value<FocusStabilizationID_Type>("FocusStabilization:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut Mechanism in FocusStabilizationDevice is required");
    f.setMechanism(value<FocusStabilizationMechanism_Type>("Hardware based"), true);
    EXPECT_EQ(f.toXmlString(true), kDecl + "<FocusStabilizationDevice " + kMakerAttrs +
                                       " ID=\"FocusStabilization:1\" Mechanism=\"Hardware based\" />\n");
    f.setAnnotationRef(annotationRef("Annotation:3"), true);
    f.setWavelength(532, true);
    f.setTwoStep(false, true);
    f.setAlgorithm("", true);  // the empty text is present
    f.setName(value<Denomination_Type>("PFS"), true);
    f.addToMapAnnotation_List(mapAnnotation(), true);
    // Attributes follow the table order (Name after ID, Wavelength last), not the order they were
    // set.
    EXPECT_EQ(f.toXmlString(true), kDecl + "<FocusStabilizationDevice " + kMakerAttrs +
                                       " ID=\"FocusStabilization:1\" Name=\"PFS\" Mechanism=\"Hardware based\" Algorithm=\"\" "
                                       "TwoStep=\"false\" Wavelength=\"532\">\n"
                                       "  " + kMapXml + "\n  <AnnotationRef ID=\"Annotation:3\" />\n</FocusStabilizationDevice>\n");
    // Six significant digits: 0.1234567 becomes "0.123457", 1234567 "1.23457e+06".
    for (const auto& [v, text] : std::vector<std::pair<float, std::string>>{{0.1234567f, "0.123457"}, {1234567, "1.23457e+06"}}) {
        f.setWavelength(v, true);
        EXPECT_NE(f.toXmlString(false).find("Wavelength=\"" + text + "\""), std::string::npos) << text;
    }
    EXPECT_TRUE(FocusStabilizationDevice::getAlgorithmAllowedValues().empty());
    EXPECT_EQ(f.getAlgorithm(), "");
    // A getter on an unset member throws even for a free-text member.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { FocusStabilizationDevice().getAlgorithm(); }), "Algorithm has no value");
}

TEST(FocusStabilizationDevice, ReadingXmlAndJson) {
    FocusStabilizationDevice f;
    f.setAnnotationRef(annotationRef("Annotation:1"), true);
    // "0" reads as false and "488nm" as 488.
    f.fromXmlString("<FocusStabilizationDevice ID=\"F:1\" Algorithm=\"contrast\" TwoStep=\"0\" Wavelength=\"488nm\"/>", false);
    EXPECT_EQ(f.getAlgorithm(), "contrast");
    EXPECT_FALSE(f.getTwoStep());
    EXPECT_EQ(f.getWavelength(), 488.f);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { f.fromXmlString("<FocusStabilizationDevice Wavelength=\"nm\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<FocusStabilizationDevice TwoStep=\"no\"/>", false); }),
              "no is not a correct boolen value");
    // A bare root clears every own attribute; the reference child stays.
    f.fromXmlString("<FocusStabilizationDevice/>", false);
    EXPECT_FALSE(f.hasID() || f.hasName() || f.hasMechanism() || f.hasAlgorithm() || f.hasTwoStep() || f.hasWavelength());
    EXPECT_TRUE(f.hasAnnotationRef());
    // A missing Mechanism: ID and Name replaced, the later members kept.
    f.setAlgorithm("kept", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  f.fromXmlString("<FocusStabilizationDevice " + kMakerAttrs + " ID=\"F:2\" Name=\"n\" Algorithm=\"new\"/>", true);
              }),
              "Attribut Mechanism in FocusStabilizationDevice is required");
    EXPECT_EQ(f.getID()->get(), "F:2");
    EXPECT_EQ(f.getName()->get(), "n");
    EXPECT_EQ(f.getAlgorithm(), "kept");
    // A missing ID leaves every own member as it was.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<FocusStabilizationDevice " + kMakerAttrs + " Name=\"m\"/>", true); }),
              "Attribut ID in FocusStabilizationDevice is required");
    // ID is checked before Name is read, so Name keeps "n".
    EXPECT_EQ(f.getName()->get(), "n");
    // "Software based" is not in the mechanism set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  f.fromXmlString("<FocusStabilizationDevice " + kMakerAttrs + " ID=\"F:2\" Mechanism=\"Software based\"/>", true);
              }),
              "Invalid FocusStabilizationMechanism_Type value: Software based");

    // true reads as 1 for Wavelength; "a/b/c" keeps the text after the first slash, "b/c".
    f.fromJsonString(R"({"ID":"F:3","Mechanism":"Image based","Algorithm":"x","Wavelength":true,"Annotation":"a/b/c"})", true);
    EXPECT_EQ(f.getMechanism()->get(), "Image based");
    EXPECT_EQ(f.getWavelength(), 1.f);
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    // "na" leaves the reference.
    f.fromJsonString(R"({"Wavelength":488,"Annotation":"na"})", true);
    EXPECT_EQ(f.getWavelength(), 488.f);
    EXPECT_EQ(f.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    // null leaves every member.
    f.fromJsonString("null", true);
    EXPECT_EQ(f.getID()->get(), "F:3");
    EXPECT_TRUE(endsWith(typeError([&] { f.fromJsonString(R"({"Algorithm":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(endsWith(typeError([&] { f.fromJsonString(R"({"Wavelength":"488"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { f.fromJsonString(R"({"TwoStep":0})", false); }), "type must be boolean, but is number"));
    EXPECT_EQ(typeNames(f.getSubElements()),
              (Texts{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    EXPECT_TRUE(f.getChildren().empty());
    EXPECT_EQ(f.getOVKType(), EOVKType::FOCUS_STABILIZATION_DEVICE);
}

// ---- EnvironmentalControlDevice

namespace {

std::shared_ptr<EnvironmentalControlDevice> requiredDevice() {
    // The base attributes and all nine own required attributes, in table order.
    auto d = std::make_shared<EnvironmentalControlDevice>();
    setMaker(*d);
    d->setID(value<LSID_Type>("EnvironmentalControlDevice:1"), true);
    d->setTemperatureControl(value<EnvironmentalControlMethod_Type>("Stage-top chamber"), true);
    d->setHumidityControl(value<HumidityControlMethod_Type>("Passive"), true);
    d->setCO2Control(value<CO2ControlMethod_Type>("Gas mixer"), true);
    d->setO2Control(false, true);
    d->setStandCompatibility(value<EnvironmentalStandCompatibility_Type>("Inverted"), true);
    d->setPerfusion(true, true);
    d->setMaxTemperature(37, true);
    d->setMinTemberature(36.55f, true);
    return d;
}

}  // namespace

TEST(EnvironmentalControlDevice, RequiredAttributesAndDefaults) {
    EnvironmentalControlDevice d;
    EXPECT_EQ(d.toXmlString(false), kDecl + "<EnvironmentalControlDevice />\n");
    auto full = requiredDevice();
    // The own required attributes in the order a validating write reports them.
    const char* const names[] = {"ID", "TemperatureControl", "HumidityControl", "CO2Control", "O2Control",
                                 "StandCompatibility", "Perfusion", "MaxTemperature", "MinTemberature"};
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMaker(d);
    // Each step checks the message names the next missing attribute, then sets it.
    for (int step = 0; step < 9; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
                  std::string("Attribut ") + names[step] + " in EnvironmentalControlDevice is required");
        switch (step) {
            case 0: d.setID(full->getID(), true); break;
            case 1: d.setTemperatureControl(full->getTemperatureControl(), true); break;
            case 2: d.setHumidityControl(full->getHumidityControl(), true); break;
            case 3: d.setCO2Control(full->getCO2Control(), true); break;
            case 4: d.setO2Control(false, true); break;
            case 5: d.setStandCompatibility(full->getStandCompatibility(), true); break;
            case 6: d.setPerfusion(true, true); break;
            case 7: d.setMaxTemperature(37, true); break;
            case 8: d.setMinTemberature(36.55f, true); break;
        }
    }
    // Each unit right after its value; the accuracy's unit also without the accuracy.
    const std::string required = " ID=\"EnvironmentalControlDevice:1\" TemperatureControl=\"Stage-top chamber\" "
                                 "HumidityControl=\"Passive\" CO2Control=\"Gas mixer\" O2Control=\"false\" "
                                 "StandCompatibility=\"Inverted\" Perfusion=\"true\"";
    // With the flag each of the three units gets "°C" right after its value;
    // TemperatureAccuracyUnit is written even though TemperatureAccuracy is absent.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<EnvironmentalControlDevice " + kMakerAttrs + required +
                                       " MaxTemperature=\"37\" MaxTemperatureUnit=\"°C\" MinTemberature=\"36.55\" "
                                       "MinTemperatureUnit=\"°C\" TemperatureAccuracyUnit=\"°C\" />\n");
    // Without the flag no unit default is written.
    EXPECT_EQ(d.toXmlString(false), kDecl + "<EnvironmentalControlDevice " + kMakerAttrs + required +
                                        " MaxTemperature=\"37\" MinTemberature=\"36.55\" />\n");

    d.setName(value<Denomination_Type>("Box"), true);
    d.setVibrationControl(true, true);
    d.setLidMaterial("glass", true);
    // "C" is outside the allowed set; stored unchecked, it is written unchanged.
    d.setMaxTemperatureUnit(unchecked<UnitsTemperature_Type>("C"), true);  // written unchecked
    d.setTemperatureAccuracy(0.1f, true);
    d.setTemperatureAccuracyUnit(value<UnitsTemperature_Type>("K"), true);
    d.setTTL(false, true);
    d.setAnnotationRef(annotationRef("Annotation:4"), true);
    // Read back without the flag, the unchecked unit survives and the text repeats.
    const std::string text = d.toXmlString(true);
    EXPECT_EQ(text, kDecl + "<EnvironmentalControlDevice " + kMakerAttrs +
                        " ID=\"EnvironmentalControlDevice:1\" Name=\"Box\" TemperatureControl=\"Stage-top chamber\" "
                        "HumidityControl=\"Passive\" CO2Control=\"Gas mixer\" O2Control=\"false\" VibrationControl=\"true\" "
                        "StandCompatibility=\"Inverted\" Perfusion=\"true\" LidMaterial=\"glass\" MaxTemperature=\"37\" "
                        "MaxTemperatureUnit=\"C\" MinTemberature=\"36.55\" MinTemperatureUnit=\"°C\" TemperatureAccuracy=\"0.1\" "
                        "TemperatureAccuracyUnit=\"K\" TTL=\"false\">\n"
                        "  <AnnotationRef ID=\"Annotation:4\" />\n</EnvironmentalControlDevice>\n");
    EnvironmentalControlDevice back;
    back.fromXmlString(text, false);
    EXPECT_EQ(back.toXmlString(true), text);
    EXPECT_EQ(messageOf<MerivantOVKException>([] { EnvironmentalControlDevice().getMinTemberature(); }), "MinTemberature has no value");
    EXPECT_TRUE(EnvironmentalControlDevice::getLidMaterialAllowedValues().empty());
}

TEST(EnvironmentalControlDevice, ReadingXml) {
    // MaxTemperature " 40 °C" reads as 40: the leading blank is skipped and the unit text ignored.
    const std::string required = "<EnvironmentalControlDevice " + kMakerAttrs +
                                 " ID=\"E:1\" TemperatureControl=\"None\" HumidityControl=\"None\" CO2Control=\"None\" "
                                 "O2Control=\"1\" StandCompatibility=\"Upright\" Perfusion=\"0\" MaxTemperature=\" 40 °C\"";
    auto d = requiredDevice();
    d->setAnnotationRef(annotationRef("Annotation:1"), true);
    d->setLidMaterial("old", true);
    // "MinTemperature" is not the attribute's name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d->fromXmlString(required + " MinTemperature=\"4\"/>", true); }),
              "Attribut MinTemberature in EnvironmentalControlDevice is required");
    // MaxTemperature was read before the failure, LidMaterial reset because it is absent in the
    // text.
    EXPECT_EQ(d->getMaxTemperature(), 40.f);
    EXPECT_FALSE(d->hasLidMaterial());        // before the failing one: reset
    EXPECT_EQ(d->getMinTemberature(), 36.55f);  // the failing one: kept
    // Without the flag the missing attribute raises nothing and MinTemberature is reset as absent.
    d->fromXmlString(required + " MinTemperature=\"4\"/>", false);
    EXPECT_FALSE(d->hasMinTemberature());
    EXPECT_TRUE(d->getO2Control());
    EXPECT_FALSE(d->getPerfusion());
    EXPECT_TRUE(d->hasAnnotationRef());
    // "1" and "0" read back as booleans are written as "true" and "false".
    EXPECT_NE(d->toXmlString(false).find("O2Control=\"true\" StandCompatibility=\"Upright\" Perfusion=\"false\""), std::string::npos);
    // Every attribute absent from the text is cleared.
    d->fromXmlString("<EnvironmentalControlDevice LidMaterial=\"any text\"/>", false);
    EXPECT_FALSE(d->hasMaxTemperature());
    EXPECT_EQ(d->getLidMaterial(), "any text");

    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d->fromXmlString("<EnvironmentalControlDevice O2Control=\"True\"/>", false); }),
              "True is not a correct boolen value");
    // 1e39 is beyond the float range; an empty text has no number.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d->fromXmlString("<EnvironmentalControlDevice MaxTemperature=\"1e39\"/>", false); }),
              "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d->fromXmlString("<EnvironmentalControlDevice MaxTemperature=\"\"/>", false); }),
              "stof");
    // The identifier is held to the generic pattern only.
    d->fromXmlString("<EnvironmentalControlDevice ID=\"nocolon\"/>", false);
    // Without the flag any identifier is stored.
    EXPECT_EQ(d->getID()->get(), "nocolon");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d->fromXmlString("<EnvironmentalControlDevice " + kMakerAttrs + " ID=\"nocolon\"/>", true); }),
              "Invalid LSID_Type value nocolon with pattern " + LSID_Type::getPattern());
    EXPECT_FALSE(d->hasID());  // reset before the failing value
    // "°R" is an allowed temperature unit, while "R" without the sign is not.
    d->fromXmlString(required + " MinTemberature=\"4\" MinTemperatureUnit=\"°R\"/>", true);
    EXPECT_EQ(d->getMinTemperatureUnit()->get(), "°R");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d->fromXmlString(required + " MinTemberature=\"4\" MinTemperatureUnit=\"R\"/>", true); }),
              "Invalid UnitsTemperature_Type value: R");
    // The root must be the class's own name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d->fromXmlString("<EnvironmentalControl/>", false); }),
              "Failed to parse XML in EnvironmentalControlDevice: root element should be EnvironmentalControlDevice but is "
              "EnvironmentalControl");
}

TEST(EnvironmentalControlDevice, Json) {
    EnvironmentalControlDevice d;
    // "MinTemperature" matches no member and is skipped; "MinTemberature" sets the value.
    d.fromJsonString(std::string("{") + kMakerJson +
                         R"(,"ID":"x:1","TemperatureControl":"Objective heather","O2Control":true,"LidMaterial":"PMMA",
                         "MinTemberature":4,"MinTemperature":5,"MaxTemperatureUnit":"°F","TTL":false,"Annotation":"a/b/c"})",
                     true);
    EXPECT_EQ(d.getTemperatureControl()->get(), "Objective heather");
    EXPECT_TRUE(d.getO2Control());
    EXPECT_EQ(d.getLidMaterial(), "PMMA");
    EXPECT_EQ(d.getMinTemberature(), 4.f);
    EXPECT_EQ(d.getMaxTemperatureUnit()->get(), "°F");
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    // A short form without a slash keeps the whole text.
    d.fromJsonString(R"({"Annotation":"whole"})", true);
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:whole");
    // "na" leaves the reference.
    d.fromJsonString(R"({"Annotation":"na"})", true);
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:whole");
    // The AnnotationRef object wins over the short form.
    d.fromJsonString(R"({"Annotation":"s","AnnotationRef":{"ID":"Annotation:obj"}})", true);
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:obj");
    // null changes nothing.
    d.fromJsonString("null", true);
    EXPECT_EQ(d.getID()->get(), "x:1");
    EXPECT_TRUE(endsWith(typeError([&] { d.fromJsonString(R"({"O2Control":"true"})", false); }), "type must be boolean, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { d.fromJsonString(R"({"LidMaterial":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(endsWith(typeError([&] { d.fromJsonString(R"({"HumidityControl":1})", false); }), "type must be string, but is number"));
    // The lowercase "none" differs from "None" and is refused.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"CO2Control":"none"})", true); }),
              "Invalid CO2ControlMethod_Type value: none");
    // The same four sub elements as the other hardware classes.
    EXPECT_EQ(typeNames(d.getSubElements()),
              (Texts{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    EXPECT_TRUE(d.getChildren().empty());
    EXPECT_EQ(d.getOVKType(), EOVKType::ENVIRONMENTAL_CONTROL_DEVICE);
    EXPECT_EQ(d.getXMLName(), "EnvironmentalControlDevice");
}

// ---- Software_Type

namespace {

std::shared_ptr<Software_Type> fullSoftware() {
    auto s = std::make_shared<Software_Type>();
    // Set in another order than written.
    s->addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    s->setLanguage("C++", true);
    s->setMacro(false, true);
    s->setOpenSource(true, true);
    s->setReleaseDate("2024-05-01", true);
    s->setPatch("p1", true);
    s->setBuild("77", true);
    s->setPrimaryPublicationID("doi:10/x", true);
    s->setWebsiteURL("https://example.org", true);
    s->setDeveloper("Lab", true);
    s->setVersion("1.2", true);
    s->setName("Acquire", true);
    s->setID(value<LSID_Type>("Software:1"), true);
    s->addToSoftwareModuleRef_List(moduleRef("Software:2"), true);
    return s;
}

// Attributes in table order, then SoftwareModuleRef before AnnotationRef, though fullSoftware adds
// them the other way round.
const std::string kSoftwareBody =
    " ID=\"Software:1\" Name=\"Acquire\" Version=\"1.2\" Developer=\"Lab\" WebsiteURL=\"https://example.org\" "
    "PrimaryPublicationID=\"doi:10/x\" OpenSource=\"true\" Macro=\"false\" Build=\"77\" Patch=\"p1\" ReleaseDate=\"2024-05-01\" "
    "Language=\"C++\">\n  <SoftwareModuleRef ID=\"Software:2\" />\n  <AnnotationRef ID=\"Annotation:1\" />\n";

}  // namespace

TEST(Software, ExactXmlAndRequiredAttributes) {
    Software_Type s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<Software />\n");
    // The five required attributes in reported order.
    const char* const names[] = {"ID", "Name", "Version", "Developer", "WebsiteURL"};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
                  std::string("Attribut ") + names[step] + " in Software is required");
        switch (step) {
            case 0: s.setID(value<LSID_Type>("Software:1"), true); break;
            case 1: s.setName("n", true); break;
            case 2: s.setVersion("v", true); break;
            case 3: s.setDeveloper("d", true); break;
            // The empty URL counts as present.
            case 4: s.setWebsiteURL("", true); break;
        }
    }
    EXPECT_EQ(s.toXmlString(true), kDecl + "<Software ID=\"Software:1\" Name=\"n\" Version=\"v\" Developer=\"d\" WebsiteURL=\"\" />\n");
    auto full = fullSoftware();
    full->addToSoftwareModuleRef_List(nullptr, true);  // skipped
    EXPECT_EQ(full->toXmlString(true), kDecl + "<Software" + kSoftwareBody + "</Software>\n");
    // A module reference names the base that declares its identifier.
    full->addToSoftwareModuleRef_List(std::make_shared<SoftwareModuleRef>(), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { full->toXmlString(true); }), "Attribut ID in SoftwareRef is required");
    // Every free-text member has an empty allowed-value list.
    for (auto* set : {&Software_Type::getNameAllowedValues, &Software_Type::getVersionAllowedValues,
                      &Software_Type::getDeveloperAllowedValues, &Software_Type::getWebsiteURLAllowedValues,
                      &Software_Type::getPrimaryPublicationIDAllowedValues, &Software_Type::getBuildAllowedValues,
                      &Software_Type::getPatchAllowedValues, &Software_Type::getReleaseDateAllowedValues,
                      &Software_Type::getLanguageAllowedValues})
        EXPECT_TRUE(set().empty());
    // Unset boolean and text members both throw on get.
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Software_Type().getOpenSource(); }), "OpenSource has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { Software_Type().getReleaseDate(); }), "ReleaseDate has no value");
}

TEST(Software, ReadingXmlFromAnyRoot) {
    Software_Type s;
    s.setLanguage("Python", true);
    // The base reads any root name, here AcquisitionSoftware, and reads both lists in the text's
    // order.
    s.fromXmlString("<AcquisitionSoftware ID=\"S:1\" OpenSource=\"1\" Macro=\"0\"><AnnotationRef ID=\"Annotation:5\"/>"
                    "<SoftwareModuleRef ID=\"S:2\"/><SoftwareModuleRef ID=\"S:3\"/></AcquisitionSoftware>",
                    false);
    EXPECT_EQ(s.getID()->get(), "S:1");
    EXPECT_TRUE(s.getOpenSource());
    EXPECT_FALSE(s.getMacro());
    EXPECT_FALSE(s.hasLanguage());  // absent in the text: reset
    ASSERT_EQ(s.getSoftwareModuleRef_List().size(), 2u);
    EXPECT_EQ(s.getSoftwareModuleRef_List()[1]->getID()->get(), "S:3");
    EXPECT_EQ(s.getAnnotationRef_List().size(), 1u);
    // The failing boolean was reset before it was converted, so OpenSource is absent afterwards.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Software OpenSource=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    EXPECT_FALSE(s.hasOpenSource());
    // A missing Name: the ID before it is replaced, the Name and the lists kept.
    s.fromXmlString("<Software ID=\"S:1\" Name=\"old\"><AnnotationRef ID=\"Annotation:5\"/></Software>", false);
    // The ID before the missing Name is replaced; Name and the lists keep their old values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<Software ID=\"S:9\" Version=\"2\"/>", true); }),
              "Attribut Name in Software is required");
    EXPECT_EQ(s.getID()->get(), "S:9");
    EXPECT_EQ(s.getName(), "old");
    EXPECT_EQ(s.getAnnotationRef_List().size(), 1u);
    // The unterminated tag fails with the class's XML name in the message prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Software", false); }).rfind("Failed to parse XML in Software: ", 0),
              0u);
    Software_Type back;
    back.fromXmlString(fullSoftware()->toXmlString(true), true);
    // The validated round trip gives back the same text.
    EXPECT_EQ(back.toXmlString(true), fullSoftware()->toXmlString(true));
}

TEST(Software, JsonAndItsShortForms) {
    Software_Type s;
    // Each "SoftwareModule" string becomes a reference to the text after its first slash, or the
    // whole text without a slash; "na" adds none, while "NA" is kept, the compare is
    // case-sensitive. "end/" gives an empty id. Short-form references come before the array's, for
    // both lists.
    s.fromJsonString(R"({"ID":"S:1","Name":"n","OpenSource":false,"Language":"C",
                        "SoftwareModule":["na","lib/abc","xyz","a/b/c","NA","/lead","end/"],
                        "SoftwareModuleRef":[{"ID":"Software:arr"}],"Annotation":"ann/1","AnnotationRef":[{"ID":"Annotation:2"}]})",
                     false);
    EXPECT_EQ(s.getName(), "n");
    EXPECT_FALSE(s.getOpenSource());
    Texts ids;
    for (const auto& r : s.getSoftwareModuleRef_List()) ids.push_back(r->getID()->get());
    EXPECT_EQ(ids, (Texts{"Software:abc", "Software:xyz", "Software:b/c", "Software:NA", "Software:lead", "Software:", "Software:arr"}));
    ASSERT_EQ(s.getAnnotationRef_List().size(), 2u);
    EXPECT_EQ(s.getAnnotationRef_List()[0]->getID()->get(), "Annotation:1");
    EXPECT_EQ(s.getAnnotationRef_List()[1]->getID()->get(), "Annotation:2");

    s.fromJsonString(R"({"SoftwareModule":"tools/main","Name":null})", true);  // no required attribute is checked
    // The short forms replace the lists: one module reference, and no annotation reference since
    // none was given; Name null leaves "n".
    ASSERT_EQ(s.getSoftwareModuleRef_List().size(), 1u);
    EXPECT_EQ(s.getSoftwareModuleRef_List()[0]->getID()->get(), "Software:main");
    EXPECT_TRUE(s.getAnnotationRef_List().empty());
    EXPECT_EQ(s.getName(), "n");
    // A value that is not an object changes no attribute and empties both lists, null included.
    for (const char* other : {"[1]", "7", "null"}) {
        s.fromJsonString(R"({"SoftwareModule":"m","Annotation":"a"})", true);
        s.fromJsonString(other, true);
        EXPECT_TRUE(s.getSoftwareModuleRef_List().empty()) << other;
        EXPECT_TRUE(s.getAnnotationRef_List().empty()) << other;
        EXPECT_EQ(s.getLanguage(), "C") << other;
    }
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"Name":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"Macro":"no"})", false); }), "type must be boolean, but is string"));
    EXPECT_TRUE(endsWith(typeError([&] { s.fromJsonString(R"({"SoftwareModule":["a",2]})", false); }),
                         "type must be string, but is number"));
    // ID is checked against the LSID pattern, which needs a colon.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"ID":"nocolon"})", true); }),
              "Invalid LSID_Type value nocolon with pattern " + LSID_Type::getPattern());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{]", true); }).rfind("Failed to parse JSON in Software: ", 0), 0u);
}

TEST(Software, TypeQueries) {
    Software_Type s;
    // The class name keeps "_Type", but the XML element is "Software".
    EXPECT_EQ(s.getTypeName(), "Software_Type");
    EXPECT_EQ(s.getXMLName(), "Software");
    EXPECT_EQ(s.getOVKType(), EOVKType::SOFTWARE_TYPE);
    EXPECT_EQ(typeNames(s.getChildren()), (Texts{"CalibrationSoftware", "AcquisitionSoftware", "SoftwareModule"}));
    EXPECT_EQ(typeNames(s.getSubElements()), (Texts{"SoftwareModuleRef", "AnnotationRef"}));
    // SoftwareModule is one of Software_Type's kinds, so fromBase accepts it; a reference object
    // is refused.
    EXPECT_NE(Software_Type::fromBase(std::make_shared<SoftwareModule>()), nullptr);
    EXPECT_EQ(Software_Type::fromBase(std::make_shared<SoftwareModuleRef>()), nullptr);
}

// ---- the software kinds

namespace {

template <class K>
void checkSoftwareKind(const std::string& name, EOVKType type, const std::string& otherKindXml) {
    SCOPED_TRACE(name);
    K k;
    EXPECT_EQ(k.toXmlString(false), kDecl + "<" + name + " />\n");
    // Missing attributes are reported as the base's, so the message names "Software".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.toXmlString(true); }), "Attribut ID in Software is required");
    // The base's text under the kind's root; read back without the flag it is the same.
    const std::string text = kDecl + "<" + name + kSoftwareBody + "</" + name + ">\n";
    k.fromXmlString(text, false);
    EXPECT_EQ(k.toXmlString(true), text);
    // Through the base the base's operations write the base element.
    const Software_Type& asBase = k;
    EXPECT_EQ(asBase.toXmlString(true), kDecl + "<Software" + kSoftwareBody + "</Software>\n");
    Software_Type plain;
    // The base accepts the kind's root; a kind does not accept the base's.
    plain.fromXmlString(text, true);  // the base reads any root
    EXPECT_EQ(plain.getName(), "Acquire");

    EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXmlString("<Software ID=\"S:7\"/>", false); }),
              "Failed to parse XML in " + name + ": root element should be " + name + " but is Software");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXmlString(otherKindXml, false); }),
              "Failed to parse XML in " + name + ": root element should be " + name + " but is " +
                  otherKindXml.substr(1, otherKindXml.find(' ') - 1));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXmlString("", false); }),
              "Failed to parse XML in " + name + ": No document element found");
    EXPECT_EQ(k.getID()->get(), "Software:1");  // unchanged by the failures
    // Name is the first required attribute missing after the ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { k.fromXmlString("<" + name + " ID=\"S:1\"/>", true); }),
              "Attribut Name in Software is required");

    // JSON: null changes nothing, the lists included; anything else goes to the base.
    k.fromJsonString("null", true);
    EXPECT_EQ(k.getSoftwareModuleRef_List().size(), 1u);
    // An empty object empties both lists but keeps the attributes, such as Name.
    k.fromJsonString("{}", true);
    EXPECT_TRUE(k.getSoftwareModuleRef_List().empty());
    EXPECT_TRUE(k.getAnnotationRef_List().empty());
    EXPECT_EQ(k.getName(), "Acquire");
    // "m/1" gives the reference "Software:1".
    k.fromJsonString(R"({"Version":"3","SoftwareModule":"m/1"})", true);
    EXPECT_EQ(k.getVersion(), "3");
    EXPECT_EQ(k.getSoftwareModuleRef_List().at(0)->getID()->get(), "Software:1");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromJsonString("{", true); }).rfind("Failed to parse JSON in " + name + ": ", 0), 0u);

    ovktest::TempDir dir;
    // A missing directory fails at opening, with the path in the message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.toXmlFile(dir.file("no/dir/k.xml"), false); }),
              "Failed to open " + dir.file("no/dir/k.xml"));
    // The file holds the kind's root, so a fresh object of the same kind can read it back.
    k.toXmlFile(dir.file("k.xml"), false);
    K fromFile;
    fromFile.fromXmlFile(dir.file("k.xml"), false);
    EXPECT_EQ(fromFile.getVersion(), "3");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromJsonFile(dir.file("none"), false); }), "Failed to open " + dir.file("none"));

    EXPECT_EQ(k.getTypeName(), name);
    EXPECT_EQ(k.getXMLName(), name);
    EXPECT_EQ(k.getOVKType(), type);
    EXPECT_TRUE(k.getChildren().empty());
    EXPECT_TRUE(k.getSubElements().empty());
    auto shared = std::make_shared<K>();
    // fromBase returns the same object; a plain Software_Type gives nullptr.
    EXPECT_EQ(K::fromBase(std::static_pointer_cast<OVKBaseClass>(shared)), shared);
    EXPECT_EQ(K::fromBase(std::make_shared<Software_Type>()), nullptr);
    EXPECT_EQ(OVKUtils::createElementFromType(type)->getTypeName(), name);
}

}  // namespace

TEST(SoftwareKinds, EachKindFramesTheBase) {
    checkSoftwareKind<AcquisitionSoftware>("AcquisitionSoftware", EOVKType::ACQUISITION_SOFTWARE, "<SoftwareModule ID=\"S:1\"/>");
    checkSoftwareKind<CalibrationSoftware>("CalibrationSoftware", EOVKType::CALIBRATION_SOFTWARE, "<SoftwareModule ID=\"S:1\"/>");
    checkSoftwareKind<SoftwareModule>("SoftwareModule", EOVKType::SOFTWARE_MODULE, "<CalibrationSoftware ID=\"S:1\"/>");
    // One kind is not another: a CalibrationSoftware gives nullptr.
    EXPECT_EQ(AcquisitionSoftware::fromBase(std::make_shared<CalibrationSoftware>()), nullptr);
}

// ---- the factory and the bases' lists of derived classes

TEST(ObjectivesAndAccessories, FactoryAndBaseChildren) {
    // Each of these enumerators must give an object of the named class from the factory.
    const std::vector<std::pair<EOVKType, std::string>> made = {
        {EOVKType::OBJECTIVE, "Objective"},
        {EOVKType::OBJECTIVE_SETTINGS, "ObjectiveSettings"},
        {EOVKType::STAGE_INSERT, "StageInsert"},
        {EOVKType::FOCUS_STABILIZATION_DEVICE, "FocusStabilizationDevice"},
        {EOVKType::ENVIRONMENTAL_CONTROL_DEVICE, "EnvironmentalControlDevice"},
        {EOVKType::SOFTWARE_TYPE, "Software_Type"},
    };
    for (const auto& [type, name] : made) {
        auto o = OVKUtils::createElementFromType(type);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->getTypeName(), name);
    }
    // The hardware classes appear among ManufacturerSpec_Type's derived classes in this relative
    // order.
    const Texts hardware = typeNames(ManufacturerSpec_Type().getChildren());
    auto at = [&](const char* n) { return std::find(hardware.begin(), hardware.end(), n) - hardware.begin(); };
    EXPECT_LT(at("StageInsert"), at("Objective"));
    EXPECT_LT(at("Objective"), at("FocusStabilizationDevice"));
    EXPECT_LT(at("FocusStabilizationDevice"), at("EnvironmentalControlDevice"));
    // std::find returns the end when a name is missing, so this check proves that
    // EnvironmentalControlDevice is listed and, with the chain above, the other three too.
    EXPECT_LT(at("EnvironmentalControlDevice"), static_cast<long>(hardware.size()));
}

// ---- Condenser

TEST(Condenser, ExactXmlAfterTheAssembly) {
    Condenser c;
    // Required in turn: the base's Manufacturer, OpticalAssembly's ID, then Condenser's Type.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<Condenser />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setMaker(c);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut ID in OpticalAssembly is required");
    c.setID(value<LSID_Type>("OpticalAssembly:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.toXmlString(true); }), "Attribut Type in Condenser is required");
    c.setType(value<CondenserCategory_Type>("Abbe"), true);
    c.setCorrection(value<CondenserCorrection_Type>("Spherical"), true);
    auto lens = std::make_shared<LensRef>();
    lens->setID(value<LensID_Type>("Lens:1"), true);
    c.addToLensRef_List(lens, true);
    c.setAnnotationRef(annotationRef("Annotation:1"), true);
    // Correction is written before Type although Type is the required one; LensRef comes before
    // AnnotationRef.
    const std::string text = kDecl + "<Condenser " + kMakerAttrs +
                             " ID=\"OpticalAssembly:1\" Correction=\"Spherical\" Type=\"Abbe\">\n"
                             "  <LensRef ID=\"Lens:1\" />\n  <AnnotationRef ID=\"Annotation:1\" />\n</Condenser>\n";
    EXPECT_EQ(c.toXmlString(true), text);
    Condenser back;
    // A validated round trip gives back the same text.
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);
    // A type stored unchecked is written unchanged, with the flag too.
    c.setType(unchecked<CondenserCategory_Type>("Immersion"), true);
    // An unchecked type is written even by a validating write.
    EXPECT_NE(c.toXmlString(true).find("Type=\"Immersion\""), std::string::npos);
}

TEST(Condenser, ReadingXmlAndJson) {
    Condenser c;
    c.setType(value<CondenserCategory_Type>("Cardioid"), true);
    const std::string head = "<Condenser " + kMakerAttrs + " ID=\"OpticalAssembly:1\"";
    // Read with the flag, "Immersion" is refused; without it, it is stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(head + " Type=\"Immersion\"/>", true); }),
              "Invalid CondenserCategory_Type value: Immersion");
    c.fromXmlString(head + " Type=\"Immersion\"/>", false);
    EXPECT_EQ(c.getType()->get(), "Immersion");
    // Correction is read before the missing Type is reported; Type keeps "Immersion".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(head + " Correction=\"Coma\"/>", true); }),
              "Attribut Type in Condenser is required");
    EXPECT_EQ(c.getCorrection()->get(), "Coma");  // replaced before the failure
    EXPECT_EQ(c.getType()->get(), "Immersion");   // kept
    // A bare root clears both own attributes.
    c.fromXmlString("<Condenser/>", false);
    EXPECT_FALSE(c.hasType() || c.hasCorrection());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString("<OpticalAssembly ID=\"O:1\"/>", false); }),
              "Failed to parse XML in Condenser: root element should be Condenser but is OpticalAssembly");

    // The short form "x/1" adds one LensRef, and the MapAnnotation array one empty annotation.
    c.fromJsonString(R"({"Type":"Dark-field","Correction":"Coma","MapAnnotation":[{}],"Lens":"x/1"})", true);
    EXPECT_EQ(c.getType()->get(), "Dark-field");
    EXPECT_EQ(c.getLensRef_List().size(), 1u);
    // null leaves the lists.
    c.fromJsonString("null", true);
    EXPECT_EQ(c.getLensRef_List().size(), 1u);
    EXPECT_EQ(c.getMapAnnotation_List().size(), 1u);
    c.fromJsonString("[]", true);  // the bases empty their lists
    EXPECT_TRUE(c.getLensRef_List().empty());
    EXPECT_TRUE(c.getMapAnnotation_List().empty());
    // Only the lists were emptied; Type stays.
    EXPECT_EQ(c.getType()->get(), "Dark-field");
    c.fromJsonString(R"({"Correction":"Chromatic"})", true);  // no required attribute
    // A number for an enumeration is the library's type error.
    EXPECT_TRUE(endsWith(typeError([&] { c.fromJsonString(R"({"Type":3})", false); }), "type must be string, but is number"));

    EXPECT_EQ(c.getTypeName(), "Condenser");
    EXPECT_EQ(c.getOVKType(), EOVKType::CONDENSER);
    EXPECT_TRUE(c.getChildren().empty());
    // Condenser has exactly OpticalAssembly_Type's sub elements and is one of its derived classes.
    EXPECT_EQ(typeNames(c.getSubElements()), typeNames(OpticalAssembly_Type().getSubElements()));
    const Texts assemblies = typeNames(OpticalAssembly_Type().getChildren());
    EXPECT_NE(std::find(assemblies.begin(), assemblies.end(), "Condenser"), assemblies.end());
}

// Lenses, microlens arrays and light sources: the chains of bases, their messages and
// defaults, JSON through the chain, and the enumerations' value sets.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Arc.h>
#include <merivant/ovk/ArcType_Type.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/Filament.h>
#include <merivant/ovk/FilamentType_Type.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/GenericExcitationSource.h>
#include <merivant/ovk/IlluminationWavelengthRange.h>
#include <merivant/ovk/IlluminationWavelengthRangeType_Type.h>
#include <merivant/ovk/LEDModule.h>
#include <merivant/ovk/LensConstruction_Type.h>
#include <merivant/ovk/LensGeometry_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensSettings.h>
#include <merivant/ovk/LensShapeType_Type.h>
#include <merivant/ovk/Lens_Type.h>
#include <merivant/ovk/LensletShape_Type.h>
#include <merivant/ovk/LightEmittingDiode.h>
#include <merivant/ovk/LightEmittingDiodeType_Type.h>
#include <merivant/ovk/LightSourceID_Type.h>
#include <merivant/ovk/LightSourceIlluminationPowerReportingPosition_Type.h>
#include <merivant/ovk/LightSourceIlluminationPowerReportingStatistic_Type.h>
#include <merivant/ovk/LightSourceSettings.h>
#include <merivant/ovk/LightSource_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/MicrolensArray.h>
#include <merivant/ovk/OpticalMaterialName_Type.h>
#include <merivant/ovk/TubeLens.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/WavelengthRangeType_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::value;
using ovktest::values;

namespace {

// JSON fragment with the three ManufacturerSpec attributes, with no surrounding braces or commas,
// so the caller adds "{" before it and starts the rest with a comma.
const char* const kManufacturer = R"("Manufacturer":"Zeiss","Model":"M","CatalogNumber":"1")";

}  // namespace

// Each iteration checks the message before fill(step) runs, so expected[k] is the error seen once
// steps 0 to k-1 are done; at step 2, for instance, the manufacturer and ID are set and
// Magnification is the first gap.
TEST(Lenses, ExactXmlOfALensKind) {
    TubeLens lens;
    // The bases' checks come first, each naming the class that declares the attribute.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required", "Attribut ID in Lens is required",
                                    "Attribut Magnification in Lens is required", "Attribut Composite in Lens is required",
                                    "Attribut Shape in Lens is required"};
    // Case 0 sets all three manufacturer attributes together because only the Manufacturer message
    // is pinned; setting Model and CatalogNumber too lets the next validated write reach the Lens
    // checks.
    auto fill = [&](int step) {
        switch (step) {
            case 0: lens.setManufacturer("Zeiss", true); lens.setModel("T", true); lens.setCatalogNumber("42", true); break;
            case 1: lens.setID(value<LensID_Type>("Lens:1"), true); break;
            case 2: lens.setMagnification(1.25f, true); break;
            case 3: lens.setComposite(false, true); break;
            case 4: lens.setShape(value<LensShapeType_Type>("Biconvex"), true); break;
        }
    };
    // Five passes cover the five required groups, so after the loop toXmlString(true) succeeds.
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { lens.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // Diameter is set after WorkingDistance but written before it in attrs, so attribute order
    // comes from the serializer, not from the order of the setter calls.
    lens.setWorkingDistance(2.5f, true);
    lens.setDiameter(10, true);
    // An immediately invoked lambda builds the shared AnnotationRef inline, with its own ID set so
    // the reference carries one.
    lens.setAnnotationRef([] {
        auto r = std::make_shared<AnnotationRef>();
        r->setID(value<AnnotationID_Type>("Annotation:1"), true);
        return r;
    }(), true);
    // Both expected strings share these attributes and differ only in the defaulted unit
    // attributes, which isolates the effect of the validate flag.
    const std::string attrs = "Manufacturer=\"Zeiss\" Model=\"T\" CatalogNumber=\"42\" ID=\"Lens:1\" Magnification=\"1.25\" "
                              "Composite=\"false\" Shape=\"Biconvex\" Diameter=\"10\" WorkingDistance=\"2.5\"";
    // Four units default to "mm" when validating; the diameter, curvature and density units do not.
    EXPECT_EQ(lens.toXmlString(true), kDecl + "<TubeLens " + attrs +
                                          " WorkingDistanceUnit=\"mm\" ImageDistanceUnits=\"mm\" FrontFocalLengthUnit=\"mm\" "
                                          "BackFocalLengthUnit=\"mm\">\n  <AnnotationRef ID=\"Annotation:1\" />\n</TubeLens>\n");
    // Without validation no unit defaults are added; only values that were set are written.
    EXPECT_EQ(lens.toXmlString(false), kDecl + "<TubeLens " + attrs + ">\n  <AnnotationRef ID=\"Annotation:1\" />\n</TubeLens>\n");
    // The validated write above emitted ImageDistanceUnits="mm", yet the field is still unset, so
    // defaults go into the output without being stored in the object.
    EXPECT_FALSE(lens.hasImageDistanceUnits());
    const Lens_Type& asLens = lens;  // through the base: the base's element
    // The six characters after the declaration are enough to tell "<Lens " apart from "<TubeLens".
    EXPECT_EQ(asLens.toXmlString(false).substr(kDecl.size(), 6), "<Lens ");
}

TEST(Lenses, ReadingThroughTheChain) {
    TubeLens lens;
    // Magnification="10x" and Composite="1" are read leniently, as the next checks show: the
    // number stops at the first non-digit, and "1" counts as true.
    lens.fromXmlString("<TubeLens Manufacturer=\"Z\" Model=\"M\" CatalogNumber=\"1\" ID=\"Lens:2\" Magnification=\"10x\" "
                       "Composite=\"1\" Shape=\"Other\" ImageDistanceUnits=\"cm\"><AnnotationRef ID=\"Annotation:3\"/></TubeLens>",
                       true);
    EXPECT_EQ(lens.getManufacturer(), "Z");
    EXPECT_EQ(lens.getMagnification(), 10.f);
    EXPECT_TRUE(lens.getComposite());
    EXPECT_EQ(lens.getImageDistanceUnits()->get(), "cm");
    EXPECT_EQ(lens.getAnnotationRef()->getID()->get(), "Annotation:3");
    // A wrong root name is a parse failure, a MerivantOVKException rather than a validation
    // exception, and the message names both the expected and the found element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { lens.fromXmlString("<Lens/>", true); }),
              "Failed to parse XML in TubeLens: root element should be TubeLens but is Lens");
    Lens_Type base;
    // With validation off, the base reads a root element named Objective without complaint.
    base.fromXmlString("<Objective ID=\"Lens:4\" Magnification=\"1\" Composite=\"true\" Shape=\"Other\"/>", false);
    EXPECT_EQ(base.getID()->get(), "Lens:4");
    // Boolean text outside the accepted forms fails even without validation, so this check does
    // not depend on the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { base.fromXmlString("<Lens Composite=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    // With validation on, the manufacturer and ID checks pass here, so the first missing Lens
    // attribute is reported.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { base.fromXmlString("<Lens Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" ID=\"L:1\"/>", true); }),
              "Attribut Magnification in Lens is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  base.fromXmlString("<Lens Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" ID=\"L:1\" Magnification=\"1\" "
                                     "Composite=\"0\" Shape=\"Round\"/>", true);
              }),
              "Invalid LensShapeType_Type value: Round");
    EXPECT_FALSE(base.hasShape());  // reset before the failing read
}

TEST(Lenses, JsonThroughTheChain) {
    TubeLens lens;
    // Magnification given as JSON true reads as 1.0, and "Annotation":"x/5" produces an
    // AnnotationRef with ID "Annotation:5" that the later "AnnotationRef":null does not clear.
    lens.fromJsonString(std::string("{") + kManufacturer +
                            R"(,"ID":"Lens:9","Magnification":true,"Shape":"Biconcave","ImageDistanceUnits":"mm",
                            "SpecsFile":"tube.pdf","MapAnnotation":[{}],"Annotation":"x/5","AnnotationRef":null})",
                        true);
    EXPECT_EQ(lens.getModel(), "M");
    EXPECT_EQ(lens.getMagnification(), 1.f);
    EXPECT_EQ(lens.getShape()->get(), "Biconcave");
    EXPECT_EQ(lens.getAnnotationRef()->getID()->get(), "Annotation:5");
    // A SpecsFile given as a plain string still yields a BinaryFile object, with an empty file
    // name.
    EXPECT_EQ(lens.getSpecsFile()->getBinaryFile()->getFileName(), "");
    EXPECT_EQ(lens.getMapAnnotation_List().size(), 1u);
    lens.fromJsonString("null", true);  // nothing, not even the inherited lists
    EXPECT_EQ(lens.getMapAnnotation_List().size(), 1u);
    lens.fromJsonString("{}", true);  // the bases empty their lists
    EXPECT_TRUE(lens.getMapAnnotation_List().empty());
    // The ID survives the "{}" read, so absent scalar keys leave values alone while lists are
    // emptied.
    EXPECT_EQ(lens.getID()->get(), "Lens:9");
    // JSON reading keeps the library's typed conversion, so the number 1 is not accepted as a
    // boolean, unlike the XML text "1".
    EXPECT_THROW(lens.fromJsonString(R"({"Composite":1})", false), nlohmann::json::type_error);
    // The "stof" message shows the number passes through std::stof, which throws out_of_range
    // above float's maximum of about 3.4e38; 1e39 is past it.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { lens.fromJsonString(R"({"Magnification":1e39})", false); }), "stof");
    // Only the prefix is compared, because the JSON parser's own error text follows it; rfind at
    // position 0 returns 0 only for a prefix match.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { lens.fromJsonString("{", false); }).rfind("Failed to parse JSON in TubeLens: ", 0),
              0u);
}

TEST(Lenses, SettingsAndMicrolensArray) {
    LensSettings s;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in LensSettings is required");
    s.setID(value<LensID_Type>("Lens:1"), true);
    // Only ID was set, so validation moves on to the next required attribute and reports Function.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Function in LensSettings is required");
    s.setFunction("relay", true);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<LensSettings ID=\"Lens:1\" Function=\"relay\" />\n");

    MicrolensArray m;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut ID in MicrolensArray is required");
    // This read is validated and succeeds; the expected output below shows which of the two
    // material attributes is stored and written back.
    m.fromXmlString("<MicrolensArray ID=\"ElectroOpticalDevice:1\" Reflectance=\"0.5\" SubstrateMaterial=\"Pyrex\" "
                    "SustrateMaterial=\"Calcite\" LensletPitch=\"3\"><WavelengthRange PeakWavelength=\"500\"/></MicrolensArray>",
                    true);
    EXPECT_EQ(m.getSustrateMaterial()->get(), "Calcite");
    EXPECT_EQ(m.getWavelengthRange_List().size(), 1u);
    // No unit is written by default.
    EXPECT_EQ(m.toXmlString(true), kDecl +
                                       "<MicrolensArray ID=\"ElectroOpticalDevice:1\" LensletPitch=\"3\" Reflectance=\"0.5\" "
                                       "SustrateMaterial=\"Calcite\">\n"
                                       "  <WavelengthRange PeakWavelength=\"500\" PeakWavelengthUnit=\"nm\" CutOnUnit=\"nm\" CutOffUnit=\"nm\" />\n"
                                       "</MicrolensArray>\n");
    // A validated read that fails replaces the earlier content; Reflectance is the first required
    // attribute missing after ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString("<MicrolensArray ID=\"E:1\"/>", true); }),
              "Attribut Reflectance in MicrolensArray is required");
    // Sub-elements are listed with the class's own WavelengthRange first, then the inherited
    // AnnotationRef.
    EXPECT_EQ(typeNames(m.getSubElements()), (std::vector<std::string>{"WavelengthRange", "AnnotationRef"}));
}

TEST(LightSources, ExactXmlOfALightSourceKind) {
    Arc arc;
    arc.setManufacturer("Osram", true);
    arc.setModel("HBO", true);
    arc.setCatalogNumber("103", true);
    // The ID check names LightSource, the class declaring it, while the Type check names Arc, so
    // each message points to its declaring level.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { arc.toXmlString(true); }), "Attribut ID in LightSource is required");
    arc.setID(value<LightSourceID_Type>("LightSource:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { arc.toXmlString(true); }), "Attribut Type in Arc is required");
    arc.setType(value<ArcType_Type>("HgXe"), true);
    auto range = std::make_shared<IlluminationWavelengthRange>();
    range->setPeakWavelength(546, true);
    range->setIlluminationPower(2.5f, true);
    arc.addToIlluminationWavelengthRange_List(range, true);
    arc.addToIlluminationWavelengthRange_List(nullptr, true);  // skipped
    // Only one range element appears, confirming the null add was dropped; IlluminationPowerUnit
    // defaults to mW alongside the three nm units.
    EXPECT_EQ(arc.toXmlString(true), kDecl +
                                         "<Arc Manufacturer=\"Osram\" Model=\"HBO\" CatalogNumber=\"103\" ID=\"LightSource:1\" Type=\"HgXe\">\n"
                                         "  <IlluminationWavelengthRange PeakWavelength=\"546\" PeakWavelengthUnit=\"nm\" CutOnUnit=\"nm\" "
                                         "CutOffUnit=\"nm\" IlluminationPower=\"2.5\" IlluminationPowerUnit=\"mW\" />\n"
                                         "</Arc>\n");
    // An empty range fails first at the WavelengthRangeType level, before its own
    // IlluminationPower check.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { IlluminationWavelengthRange().toXmlString(true); }),
              "Attribut PeakWavelength in WavelengthRangeType is required");
    IlluminationWavelengthRange only;
    only.setPeakWavelength(1, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { only.toXmlString(true); }),
              "Attribut IlluminationPower in IlluminationWavelengthRangeType is required");
    // A validated read of an otherwise complete Filament stops at its own required Type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { Filament().fromXmlString(
                                                                   "<Filament Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" ID=\"LightSource:2\"/>",
                                                                   true); }),
              "Attribut Type in Filament is required");
}

TEST(LightSources, OwnIdentifierPatternInXmlOnly) {
    LightSource_Type ls;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The LightSource ID pattern is enforced on validated XML reads, but the JSON
                  // read below accepts the same "Laser:1" with validation on.
                  ls.fromXmlString("<LightSource Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" ID=\"Laser:1\"/>", true);
              }),
              "Invalid value Laser:1 with pattern " + LightSourceID_Type::getPattern());
    ls.fromJsonString(R"({"ID":"Laser:1"})", true);
    EXPECT_EQ(ls.getID()->get(), "Laser:1");
}

TEST(LightSources, SettingsModulesAndGenericSources) {
    LightSourceSettings s;
    s.setID(value<LightSourceID_Type>("LightSource:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut IlluminationPowerSettings in LightSourceSettings is required");
    // 1234567 is written with six significant digits, as 1.23457e+06, the default stream
    // formatting for floating point.
    s.setIlluminationPowerSettings(1234567, true);
    s.setUsedAcoustoOpticalDevice(true, true);
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       "<LightSourceSettings ID=\"LightSource:1\" IlluminationPowerSettings=\"1.23457e+06\" "
                                       "lluminationPowerSettingsUnit=\"mW\" UsedAcoustoOpticalDevice=\"true\" />\n");
    // "12.5 mW" reads as 12.5, with the trailing text ignored as with Magnification earlier.
    s.fromXmlString("<LightSourceSettings ID=\"LightSource:2\" IlluminationPowerSettings=\"12.5 mW\" "
                    "IlluminationPowerSettingsUnit=\"W\" Attenuation=\"0.5\"/>",
                    true);
    EXPECT_EQ(s.getIlluminationPowerSettings(), 12.5f);
    EXPECT_FALSE(s.haslluminationPowerSettingsUnit());  // the spelling with an I is another attribute
    // A getter on an unset optional throws a MerivantOVKException instead of returning a default.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getlluminationPowerSettingsUnit(); }),
              "lluminationPowerSettingsUnit has no value");

    LEDModule led;
    led.setPeakWavelength(470, true);
    led.setIlluminationPower(3, true);
    led.setProjectionAngle(30, true);
    EXPECT_EQ(led.toXmlString(true), kDecl +
                                         "<LEDModule PeakWavelength=\"470\" PeakWavelengthUnit=\"nm\" CutOnUnit=\"nm\" CutOffUnit=\"nm\" "
                                         "IlluminationPower=\"3\" IlluminationPowerUnit=\"mW\" ProjectionAngle=\"30\" />\n");
    LightEmittingDiode diode;
    diode.fromJsonString(R"({"Type":"Mounted","LEDModule":[{"PeakWavelength":470,"IlluminationPower":1}]})", true);
    EXPECT_EQ(diode.getLEDModule_List().size(), 1u);
    EXPECT_THROW(diode.fromJsonString(R"({"Type":"mounted"})", true), MerivantOVKValidationException);
    EXPECT_EQ(diode.getType()->get(), "Mounted");

    GenericExcitationSource g;
    // Read without validation, so the range without IlluminationPower is accepted; the Map holds
    // one M entry.
    g.fromXmlString("<GenericExcitationSource><Map><M K=\"a\">1</M></Map><IlluminationWavelengthRange PeakWavelength=\"1\"/>"
                    "</GenericExcitationSource>",
                    false);
    EXPECT_EQ(g.getMap()->getM_List().size(), 1u);
    EXPECT_EQ(g.getIlluminationWavelengthRange_List().size(), 1u);
    g.fromXmlString("<GenericExcitationSource/>", false);
    EXPECT_TRUE(g.hasMap());  // a single child is kept when absent
    EXPECT_TRUE(g.getIlluminationWavelengthRange_List().empty());
}

TEST(LensesAndLightSources, TypeQueries) {
    // The eight lens kinds are pinned in this exact order.
    EXPECT_EQ(typeNames(Lens_Type().getChildren()),
              (std::vector<std::string>{"CondenserLens", "TubeLens", "BeamExpanderLens", "GenericLens", "RelayLens",
                                        "BeamCollimatorLens", "MagnificationChanger", "CouplingLens"}));
    // TubeLens reports the same sub-elements as its base, so it adds none of its own.
    const std::vector<std::string> lensSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};
    EXPECT_EQ(typeNames(Lens_Type().getSubElements()), lensSub);
    EXPECT_EQ(typeNames(TubeLens().getSubElements()), lensSub);
    EXPECT_TRUE(TubeLens().getChildren().empty());
    // fromBase gives null when the object is only a Lens_Type, but Lens_Type::fromBase accepts a
    // TubeLens.
    EXPECT_EQ(TubeLens::fromBase(std::make_shared<Lens_Type>()), nullptr);
    EXPECT_NE(Lens_Type::fromBase(std::make_shared<TubeLens>()), nullptr);
    // The kinds of later subsystems join as they are built.
    std::vector<std::string> lights = typeNames(LightSource_Type().getChildren());
    // Light-source kinds are checked by membership only, so their order and any further kinds do
    // not affect this test.
    for (const char* kind : {"GenericExcitationSource", "Filament", "LightEmittingDiode", "Arc"})
        EXPECT_NE(std::find(lights.begin(), lights.end(), kind), lights.end()) << kind;
    EXPECT_EQ(typeNames(Arc().getSubElements()),
              (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef",
                                        "IlluminationWavelengthRange"}));
    // Only the last entry is checked, so GenericExcitationSource's Map_Type follows the inherited
    // sub-elements.
    EXPECT_EQ(typeNames(GenericExcitationSource().getSubElements()).back(), "Map_Type");
    // These two checks pin a three-level chain: WavelengthRangeType, then
    // IlluminationWavelengthRangeType, then LEDModule.
    EXPECT_EQ(typeNames(IlluminationWavelengthRangeType_Type().getChildren()), (std::vector<std::string>{"LEDModule"}));
    EXPECT_TRUE(IlluminationWavelengthRange().getSubElements().empty());
    EXPECT_EQ(typeNames(LEDModule().getSubElements()), (std::vector<std::string>{"WavelengthProfileFile"}));
    EXPECT_EQ(typeNames(WavelengthRangeType_Type().getChildren()),
              (std::vector<std::string>{"IlluminationWavelengthRangeType_Type"}));
    // The hardware base lists its kinds in a fixed order; the lens and light-source bases stand
    // fifth and sixth of the thirty.
    const std::vector<std::string> hardware = typeNames(ManufacturerSpec_Type().getChildren());
    auto at = [&](const std::string& name) { return std::find(hardware.begin(), hardware.end(), name); };
    ASSERT_NE(at("LightSource_Type"), hardware.end());
    // Adjacency is compared by iterator, so Lens_Type must come directly after LightSource_Type.
    EXPECT_EQ(at("LightSource_Type") + 1, at("Lens_Type"));
    // A single occurrence ensures the adjacency above is not produced by a duplicate entry.
    EXPECT_EQ(std::count(hardware.begin(), hardware.end(), "Lens_Type"), 1);
}

TEST(LensesAndLightSources, ValueSetsInByteOrder) {
    // Values are sorted by bytes: "Hg" precedes "HgXe" as its prefix, and "Microscope" precedes
    // "Objective" since M is below O.
    EXPECT_EQ(values<LensConstruction_Type>(), (std::vector<std::string>{"Composite", "Other", "Simple"}));
    EXPECT_EQ(values<LensletShape_Type>(), (std::vector<std::string>{"Circular", "Hexagonal", "Octagonal", "Other", "Square"}));
    EXPECT_EQ(values<LightSourceIlluminationPowerReportingPosition_Type>(),
              (std::vector<std::string>{"Back of the Microscope Stand", "Back of the Objective", "Other", "Source", "Specimen"}));
    EXPECT_EQ(values<ArcType_Type>(), (std::vector<std::string>{"Hg", "HgXe", "Other", "Xe"}));
    EXPECT_EQ(values<FilamentType_Type>(), (std::vector<std::string>{"Halogen", "Other", "Standard"}));
    EXPECT_EQ(values<LightEmittingDiodeType_Type>(), (std::vector<std::string>{"Collimated", "Mounted", "Other", "Unmounted"}));
    const auto materials = values<OpticalMaterialName_Type>();
    // All 38 entries are present; the indexed strings are pinned exactly as stored.
    ASSERT_EQ(materials.size(), 38u);
    EXPECT_EQ(materials[8], "Calcium Fluoride (CaF2");
    EXPECT_EQ(materials[15], "Extra Ligh Flint (LLF)");
    EXPECT_EQ(materials[34], "Zerodur (Lithium Aluminum Ailicon Oxide)");
    // Uppercase letters sort before lowercase in byte order, so the one entry starting with "a"
    // comes last.
    EXPECT_EQ(materials.back(), "alpha-Barium Borate");
    EXPECT_EQ(values<LensGeometry_Type>().size(), 10u);
    EXPECT_EQ(values<LensShapeType_Type>().size(), 9u);
    // Assigning a string runs the same validation as set, and the rejected text appears in the
    // message.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { ArcType_Type() = "XeHg"; }), "Invalid ArcType_Type value: XeHg");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { LightEmittingDiodeType_Type().set("", true); }),
              "Invalid LightEmittingDiodeType_Type value: ");
    // Only the exact stored text is accepted, so adding a character to the entry at index 8 makes
    // it a different, invalid value.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { OpticalMaterialName_Type().set("Calcium Fluoride (CaF2)", true); }),
              "Invalid OpticalMaterialName_Type value: Calcium Fluoride (CaF2)");
}

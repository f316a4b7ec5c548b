// The hardware and settings bases, vendor information, spectral ranges and profile files, and
// the profile-file short form of JSON.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FileAnnotation.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/ReflectanceProfileID_Type.h>
#include <merivant/ovk/ReflectanceRange.h>
#include <merivant/ovk/ReflectanceRangeType_Type.h>
#include <merivant/ovk/ReflectionWavelengthRangeSettings.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/TransmissionWavelengthRangeSettings.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/TransmittanceRange.h>
#include <merivant/ovk/TransmittanceRangeType_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/VendorBinData.h>
#include <merivant/ovk/WavelengthProfileFile.h>
#include <merivant/ovk/WavelengthRange.h>
#include <merivant/ovk/WavelengthRangeSettingsType_Type.h>
#include <merivant/ovk/WavelengthRangeType_Type.h>

#include <nlohmann/json.hpp>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::typeError;

namespace {

}  // namespace

TEST(ManufacturerSpec, RequiredAttributesInOrder) {
    ManufacturerSpec_Type m;
    // With the flag false no required check runs, so a default object is written as a self-closing
    // element with no attributes.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<ManufacturerSpec />\n");
    // With validation, required attributes are checked one at a time in the order Manufacturer,
    // Model, CatalogNumber, and only the first missing one is reported, so each setter below moves
    // the message on to the next name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    m.setManufacturer("Zeiss", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut Model in ManufacturerSpec is required");
    m.setModel("", true);  // an empty text is present
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut CatalogNumber in ManufacturerSpec is required");
    m.setCatalogNumber("42", true);
    // Attributes are written in the order Manufacturer, Model, CatalogNumber, and the empty Model
    // is kept as an empty attribute rather than dropped.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<ManufacturerSpec Manufacturer=\"Zeiss\" Model=\"\" CatalogNumber=\"42\" />\n");
    // Getters of optional values that were never set throw MerivantOVKException with "<name> has
    // no value" instead of returning a default, so callers must ask the matching has-query first.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getLotNumber(); }), "LotNumber has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getSpecsFile(); }), "SpecsFile has no value");
    // Manufacturer has no enumeration: its allowed-values set is empty, and any text was accepted
    // by the validated setter above.
    EXPECT_TRUE(ManufacturerSpec_Type::getManufacturerAllowedValues().empty());
}

TEST(ManufacturerSpec, ChildrenInTheirOrderAndSpecsFileUnderItsName) {
    ManufacturerSpec_Type m;
    auto map = std::make_shared<MapAnnotation>();
    auto vendor = std::make_shared<AdditionalVendorInformation>();
    auto lsid = std::make_shared<LSID_Type>();
    lsid->set("Vendor:1", true);
    vendor->setID(lsid, true);
    vendor->setVendorName("v", true);
    // Vendor information is added before the map annotations, yet the XML below puts it last, so
    // output order comes from the element kind and not from insertion order.
    m.addToAdditionalVendorInformation_List(vendor, true);
    m.addToMapAnnotation_List(map, true);
    m.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // A file annotation of a derived class is written as a plain file annotation named SpecsFile.
    auto profile = std::make_shared<TransmittanceProfileFile>();
    profile->setNamespace("ns", true);
    // The validated setter accepts the profile even though its own ID is unset; the written XML
    // shows only the Namespace that was given.
    m.setSpecsFile(profile, true);
    EXPECT_EQ(m.toXmlString(false), kDecl +
                                        "<ManufacturerSpec>\n"
                                        "  <MapAnnotation />\n"
                                        "  <MapAnnotation />\n"
                                        "  <SpecsFile Namespace=\"ns\" />\n"
                                        "  <AdditionalVendorInformation ID=\"Vendor:1\" VendorName=\"v\" />\n"
                                        "</ManufacturerSpec>\n");
    // getSubElements uses another order than the written XML (MapAnnotation,
    // AdditionalVendorInformation, then SpecsFile under its type name FileAnnotation_Type), so the
    // two orders must not be assumed to match.
    EXPECT_EQ(typeNames(m.getSubElements()),
              (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type"}));
}

TEST(HardwareBases, TheirDirectKindsInOrder) {
    // getChildren returns the names of the derived kinds in a fixed, non-alphabetical order: 30
    // for the hardware base here and 15 for the settings base below, so adding a kind changes
    // these lists.
    EXPECT_EQ(typeNames(ManufacturerSpec_Type().getChildren()),
              (std::vector<std::string>{
                  "SamplePositioning_Type", "StageInsert", "LightSourceCoupling_Type", "Objective", "LightSource_Type",
                  "Lens_Type", "TIRFHardwareModule", "FocusStabilizationDevice", "MountingMedium", "SampleHolder",
                  "EnvironmentalControlDevice", "IntensityCalibrationTool", "Detector_Type", "OpticalAssembly_Type",
                  "MicroscopeStand_Type", "LightSensor", "MirroringDevice_Type", "PolarizationOptics", "MicroscopeTable",
                  "OpticsHolder_Type", "OpticalCalibrationStandard_Type", "Prism", "ImmersionLiquid",
                  "ElectroOpticalDevice_Type", "Filter_Type", "Fluorophore", "CoverGlass", "AcoustoOpticalDevice_Type",
                  "OpticalAperture_Type", "ColoredBeads"}));
    EXPECT_EQ(typeNames(Settings_Type().getChildren()),
              (std::vector<std::string>{"OpticalApertureSettings_Type", "LensSettings", "ShutterSettings",
                                        "AcoustoOpticalDeviceSettings_Type", "LightSourceSettings", "ConfocalScannerSettings",
                                        "MicroscopeTableSettings", "PrismSettings", "SamplePositioningSettings",
                                        "DetectorSettings_Type", "MirroringDeviceSettings", "ObjectiveSettings",
                                        "ElectroOpticalDeviceSettings_Type", "TIRFSettings", "MicroscopeStandSettings"}));
}

TEST(ManufacturerSpec, ReadsXmlOfAnyDerivedElement) {
    // Before reading, the object holds a SpecsFile, one map annotation and a LotNumber, so the
    // test can show what a read resets and what it keeps.
    ManufacturerSpec_Type m;
    m.setSpecsFile(std::make_shared<FileAnnotation_Type>(), true);
    m.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    m.setLotNumber("old", true);
    // The base type does not check the root name, so an Objective element is read. The unknown
    // attribute Other and the unknown child Other are skipped without error.
    m.fromXmlString("<Objective Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" Other=\"x\">"
                    "<AdditionalVendorInformation ID=\"V:1\" VendorName=\"n\"/><Other/></Objective>",
                    true);
    EXPECT_EQ(m.getManufacturer(), "a");
    EXPECT_FALSE(m.hasLotNumber());  // attributes are reset
    // Lists are cleared and refilled from the XML, which has no map annotation, so the earlier
    // entry is gone.
    EXPECT_TRUE(m.getMapAnnotation_List().empty());
    EXPECT_TRUE(m.hasSpecsFile());  // a single child is kept when absent
    EXPECT_EQ(m.getAdditionalVendorInformation_List().size(), 1u);
    // The required check comes before the reset: the old value stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString("<X Manufacturer=\"z\"/>", true); }),
              "Attribut Model in ManufacturerSpec is required");
    // Manufacturer was already taken from the new XML when the Model check threw, so after a
    // failed validated read the object mixes values from two reads.
    EXPECT_EQ(m.getManufacturer(), "z");
    EXPECT_EQ(m.getModel(), "b");
    // Without validation a root named X is accepted, and the SpecsFile child is read into a file
    // annotation that carries its ID.
    m.fromXmlString("<X><SpecsFile ID=\"Annotation:5\" Namespace=\"s\"/></X>", false);
    EXPECT_EQ(m.getSpecsFile()->getID()->get(), "Annotation:5");
    // Malformed XML throws the general MerivantOVKException, not the validation subtype, with the
    // parser's message after the class name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<X", false); }),
              "Failed to parse XML in ManufacturerSpec: Error parsing start element tag");
}

// The identifier of a path's annotation, from the two standard string hashes of the path.
TEST(ProfileFileShortForm, AnnotationFromAPath) {
    // Each path is paired with a fixed expected identifier, and the empty path also gets one, so
    // any change to how the identifier is computed breaks every case.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Annotation:1e462a6e-9390-453e-994c-3cf3c8c07f70"},
        {"na", "Annotation:a13f4a54-d91d-4894-bce5-51d8f735c352"},
        {"spec.pdf", "Annotation:8d20989f-39ea-42df-bf29-6d197442b573"},
        {"/data/profiles/filter_488.csv", "Annotation:27e8f70e-d6f6-495a-b5ad-e28c37172ec9"},
        {"a/b/c", "Annotation:bddf8021-23fd-4e85-a2c7-da227a3ae27b"},
    };
    for (const auto& [path, id] : cases) {
        // Failures are tagged with the path, and each case uses a fresh object so nothing carries
        // over from an earlier path.
        SCOPED_TRACE(path);
        ManufacturerSpec_Type m;
        // Here SpecsFile is a JSON string rather than an object, and reading it builds a whole
        // file annotation around that path.
        m.fromJsonString(std::string("{\"SpecsFile\":\"") + path + "\"}", false);
        auto f = m.getSpecsFile();
        EXPECT_EQ(f->getID()->get(), id);
        // Every other field that the short form creates holds a fixed default: empty Namespace and
        // FileName, Size 0, a SHA1 of forty '0' characters, and no Compression or Annotator.
        EXPECT_EQ(f->getNamespace(), "");
        auto file = f->getBinaryFile();
        EXPECT_EQ(file->getFileName(), "");
        EXPECT_EQ(file->getSize()->get(), 0);
        // asExternal gives null when the choice holds another kind, so ASSERT_NE stops the case
        // before the pointer is dereferenced.
        auto external = file->getbinaryfile_choice()->asExternal();
        ASSERT_NE(external, nullptr);
        EXPECT_EQ(external->gethref(), path);
        EXPECT_EQ(external->getSHA1()->get(), std::string(40, '0'));
        EXPECT_FALSE(external->hasCompression());
        EXPECT_FALSE(f->hasAnnotator());
    }
    // Complete enough to be written with validation.
    ManufacturerSpec_Type m;
    m.fromJsonString(R"({"Manufacturer":"M","Model":"X","CatalogNumber":"1","SpecsFile":"spec.pdf"})", true);
    // Validated output writes Compression="none" although hasCompression was false above, so the
    // default appears only when writing with validation.
    EXPECT_EQ(m.toXmlString(true), kDecl +
                                       "<ManufacturerSpec Manufacturer=\"M\" Model=\"X\" CatalogNumber=\"1\">\n"
                                       "  <SpecsFile ID=\"Annotation:8d20989f-39ea-42df-bf29-6d197442b573\" Namespace=\"\">\n"
                                       "    <BinaryFile FileName=\"\" Size=\"0\">\n"
                                       "      <External href=\"spec.pdf\" SHA1=\"0000000000000000000000000000000000000000\" "
                                       "Compression=\"none\" />\n"
                                       "    </BinaryFile>\n"
                                       "  </SpecsFile>\n"
                                       "</ManufacturerSpec>\n");
}

TEST(ProfileFileShortForm, OnlyATextIsAPath) {
    ManufacturerSpec_Type m;
    m.fromJsonString(R"({"SpecsFile":"kept.pdf"})", false);
    // Only a JSON string takes the short form. An array, a number, and even an object shaped like
    // a file annotation all throw nlohmann's type error, checked by prefix because the message
    // ends with the actual JSON type.
    for (const char* json : {R"({"SpecsFile":["a","b"]})", R"({"SpecsFile":{"ID":"Annotation:1"}})", R"({"SpecsFile":5})"}) {
        EXPECT_NE(typeError([&] { m.fromJsonString(json, false); }).find("type must be string, but is "),
                  std::string::npos)
            << json;
    }
    // A null SpecsFile is skipped, so the annotation read earlier keeps its href.
    m.fromJsonString(R"({"SpecsFile":null})", false);
    EXPECT_EQ(m.getSpecsFile()->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref(), "kept.pdf");
}

TEST(ManufacturerSpec, JsonReading) {
    ManufacturerSpec_Type m;
    m.setModel("kept", true);
    // JSON reading merges: keys that are absent leave attributes alone, so Model stays "kept". An
    // object is accepted where a list is expected, and its member value becomes the single vendor
    // entry.
    m.fromJsonString(R"({"Manufacturer":"a","MapAnnotation":[{"ID":"Annotation:1"},{}],
                        "AdditionalVendorInformation":{"x":{"VendorName":"v"}}})",
                     true);  // no required check in JSON
    EXPECT_EQ(m.getManufacturer(), "a");
    EXPECT_EQ(m.getModel(), "kept");
    EXPECT_EQ(m.getMapAnnotation_List().size(), 2u);
    EXPECT_EQ(m.getAdditionalVendorInformation_List()[0]->getVendorName(), "v");
    // A type error in an attribute leaves the lists as they were.
    EXPECT_NE(typeError([&] { m.fromJsonString(R"({"CatalogNumber":7,"MapAnnotation":[]})", false); })
                  .find("type must be string, but is number"),
              std::string::npos);
    EXPECT_EQ(m.getMapAnnotation_List().size(), 2u);
    // A JSON value that is not an object (null, an array or a number) empties both lists and
    // leaves the attributes alone, as the final check on Manufacturer shows.
    for (const char* json : {"null", "[]", "3"}) {
        // One entry is added each round, so the empty list proves the reset instead of reflecting
        // an earlier round.
        m.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
        m.fromJsonString(json, false);  // empties both lists and nothing else
        EXPECT_TRUE(m.getMapAnnotation_List().empty()) << json;
        EXPECT_TRUE(m.getAdditionalVendorInformation_List().empty()) << json;
    }
    EXPECT_EQ(m.getManufacturer(), "a");
}

TEST(SettingsType, ListsAndTypeQueries) {
    Settings_Type s;
    // Settings_Type has no required attributes, so even validated output is an empty element.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<Settings />\n");
    s.addToAdditionalVendorInformation_List(std::make_shared<AdditionalVendorInformation>(), true);
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    EXPECT_EQ(s.toXmlString(false), kDecl + "<Settings>\n  <MapAnnotation />\n  <AdditionalVendorInformation />\n</Settings>\n");
    // Like the hardware base, the settings base reads any root name, and children are matched by
    // name whatever their order in the XML.
    s.fromXmlString("<LensSettings><AdditionalVendorInformation/><MapAnnotation/><MapAnnotation/></LensSettings>", false);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 2u);
    s.fromJsonString("null", false);
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    EXPECT_TRUE(s.getAdditionalVendorInformation_List().empty());
    EXPECT_EQ(typeNames(s.getSubElements()), (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation"}));
    // fromBase converts a base pointer and returns null on a type mismatch; a Settings_Type
    // converts to Reference_Type.
    EXPECT_NE(Reference_Type::fromBase(std::make_shared<Settings_Type>()), nullptr);
}

TEST(VendorInformation, XmlAndShortForm) {
    AdditionalVendorInformation v;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.toXmlString(true); }),
              "Attribut ID in AdditionalVendorInformation is required");
    // "#text" becomes the text content of VendorBinData, and BigEndian and Length are read from a
    // JSON boolean and number.
    v.fromJsonString(R"({"ID":"Vendor:1","VendorName":"acme","Annotation":["x/1","na"],
                        "AnnotationRef":[{"ID":"Annotation:9"}],"VendorBinData":[{"#text":"QUJD","BigEndian":true,"Length":3}]})",
                     true);
    ASSERT_EQ(v.getAnnotationRef_List().size(), 2u);
    EXPECT_EQ(v.getAnnotationRef_List()[0]->getID()->get(), "Annotation:1");
    EXPECT_EQ(v.getAnnotationRef_List()[1]->getID()->get(), "Annotation:9");
    // Validated output writes VendorBinData before the AnnotationRef entries and fills in
    // Compression="none".
    EXPECT_EQ(v.toXmlString(true), kDecl +
                                       "<AdditionalVendorInformation ID=\"Vendor:1\" VendorName=\"acme\">\n"
                                       "  <VendorBinData Compression=\"none\" BigEndian=\"true\" Length=\"3\">QUJD</VendorBinData>\n"
                                       "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                       "  <AnnotationRef ID=\"Annotation:9\" />\n"
                                       "</AdditionalVendorInformation>\n");
    // Concrete element classes check the root name even without validation and throw the general
    // exception when it differs.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromXmlString("<Vendor ID=\"a:b\"/>", false); }),
              "Failed to parse XML in AdditionalVendorInformation: root element should be AdditionalVendorInformation "
              "but is Vendor");
    // The root matches this time, so ID is read and only the missing VendorName fails.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.fromXmlString("<AdditionalVendorInformation ID=\"a:b\"/>", true); }),
              "Attribut VendorName in AdditionalVendorInformation is required");
    EXPECT_EQ(v.getID()->get(), "a:b");  // read before the failing check
    // Sub-elements are listed as AnnotationRef then VendorBinData, the reverse of the written
    // order.
    EXPECT_EQ(typeNames(v.getSubElements()), (std::vector<std::string>{"AnnotationRef", "VendorBinData"}));
}

TEST(VendorBinData, TextAndCompression) {
    VendorBinData d;
    // Because the element carries text, an empty one is written as an open and close pair rather
    // than self-closing.
    EXPECT_EQ(d.toXmlString(false), kDecl + "<VendorBinData></VendorBinData>\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
              "Attribut BigEndian in VendorBinData is required");
    // BigEndian="1" is read as true and written back as "true".
    d.fromXmlString("<VendorBinData Compression=\"zlib\" BigEndian=\"1\" Length=\"4\">AAAA</VendorBinData>", true);
    EXPECT_EQ(d.get(), "AAAA");
    EXPECT_TRUE(d.getBigEndian());
    EXPECT_EQ(d.toXmlString(true), kDecl + "<VendorBinData Compression=\"zlib\" BigEndian=\"true\" Length=\"4\">AAAA</VendorBinData>\n");
    // Compression is checked on every read, whatever the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromXmlString("<VendorBinData Compression=\"ZLIB\"/>", false); }),
              "Invalid VendorBinData value: ZLIB");
    EXPECT_EQ(d.get(), "");  // the text is read first, on every read
    // JSON reading checks Compression too, even with the flag false.
    EXPECT_THROW(d.fromJsonString(R"({"Compression":"gzip"})", false), MerivantOVKValidationException);
    // The setter with false stores a value outside the allowed set; only the validated call
    // throws.
    d.setCompression("gzip", false);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.setCompression("gzip", true); }), "Invalid VendorBinData value: gzip");
    // The allowed values come back sorted, and matching is case-sensitive, since ZLIB was rejected
    // above.
    EXPECT_EQ(std::vector<std::string>(VendorBinData::getCompressionAllowedValues().begin(),
                                       VendorBinData::getCompressionAllowedValues().end()),
              (std::vector<std::string>{"bzip2", "none", "zlib"}));
    // Assigning a string replaces the element's text.
    d = "QUJD";
    EXPECT_EQ(d.get(), "QUJD");
    EXPECT_NE(base64Binary_Type::fromBase(std::make_shared<VendorBinData>()), nullptr);
}

TEST(Ranges, DefaultsAndRequiredMessagesNameTheType) {
    // Builds a validated positive float for the setters that take a PositiveFloat_Type pointer.
    auto f = [](float v) {
        auto p = std::make_shared<PositiveFloat_Type>();
        p->set(v, true);
        return p;
    };
    TransmittanceRange t;
    // Required messages name the type, TransmittanceRangeType, not the element name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }),
              "Attribut Wavelength in TransmittanceRangeType is required");
    t.setWavelength(f(520), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }),
              "Attribut FWHMBandwidth in TransmittanceRangeType is required");
    t.setFWHMBandwidth(f(12.5f), true);
    // Validated output adds WavelengthUnit="nm" although it was never set; the unvalidated output
    // just below omits it.
    EXPECT_EQ(t.toXmlString(true), kDecl + "<TransmittanceRange Wavelength=\"520\" FWHMBandwidth=\"12.5\" WavelengthUnit=\"nm\" />\n");
    EXPECT_EQ(t.toXmlString(false), kDecl + "<TransmittanceRange Wavelength=\"520\" FWHMBandwidth=\"12.5\" />\n");
    EXPECT_FALSE(t.hasWavelengthUnit());
    ReflectanceRange r;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString("<ReflectanceRange/>", true); }),
              "Attribut Wavelength in ReflectanceRangeType is required");
    // The root name is checked before the required attributes, so a wrong root fails with a parse
    // message even though Wavelength is also missing.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<TransmittanceRange/>", true); }),
              "Failed to parse XML in ReflectanceRange: root element should be ReflectanceRange but is TransmittanceRange");
    ReflectanceRangeType_Type rt;
    // The _Type class does not check the root name, so it reads a TransmittanceRange element and
    // keeps its Reflectance.
    rt.fromXmlString("<TransmittanceRange Wavelength=\"1\" FWHMBandwidth=\"2\" Reflectance=\"0.5\"/>", true);
    EXPECT_EQ(rt.getReflectance()->get(), 0.5f);

    WavelengthRange w;
    // Unlike the range setters above, setPeakWavelength takes a plain float.
    w.setPeakWavelength(488, true);
    // With validation all three unit attributes are written with their default "nm".
    EXPECT_EQ(w.toXmlString(true),
              kDecl + "<WavelengthRange PeakWavelength=\"488\" PeakWavelengthUnit=\"nm\" CutOnUnit=\"nm\" CutOffUnit=\"nm\" />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { WavelengthRange().toXmlString(true); }),
              "Attribut PeakWavelength in WavelengthRangeType is required");
    TransmissionWavelengthRangeSettings s;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut CutOn in WavelengthRangeSettingsType is required");
    s.setCutOn(f(400), true);
    s.setCutOff(f(500), true);
    auto pf = std::make_shared<PercentFraction_Type>();
    pf->set(0.9f, true);
    s.setTransmittance(pf, true);
    // The attribute order is CutOn, CutOff, the default WavelengthUnit, then Transmittance.
    EXPECT_EQ(s.toXmlString(true),
              kDecl + "<TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"500\" WavelengthUnit=\"nm\" Transmittance=\"0.9\" />\n");
    ReflectionWavelengthRangeSettings rs;
    // A Reflectance of 2 is read without validation, while the same input throws with it.
    rs.fromXmlString("<ReflectionWavelengthRangeSettings CutOn=\"1\" CutOff=\"2\" Reflectance=\"2\"/>", false);
    EXPECT_THROW(rs.fromXmlString("<ReflectionWavelengthRangeSettings CutOn=\"1\" CutOff=\"2\" Reflectance=\"2\"/>", true),
                 MerivantOVKValidationException);
    EXPECT_EQ(typeNames(WavelengthRangeSettingsType_Type().getChildren()),
              (std::vector<std::string>{"ReflectionWavelengthRangeSettings", "TransmissionWavelengthRangeSettings"}));
}

TEST(Ranges, WavelengthRangeListsAndJson) {
    WavelengthRangeType_Type t;
    // "488nm" is read as 488 even with validation, and the unknown Other child between the two
    // files is skipped.
    t.fromXmlString("<X PeakWavelength=\"488nm\"><WavelengthProfileFile ID=\"Annotation:1\" Namespace=\"n\"/>"
                    "<Other/><WavelengthProfileFile ID=\"Annotation:2\" Namespace=\"n\"/></X>",
                    true);
    EXPECT_EQ(t.getPeakWavelength(), 488.f);
    EXPECT_EQ(t.getWavelengthProfileFile_List().size(), 2u);
    // The list is emptied after the attributes: a failing attribute leaves it.
    EXPECT_THROW(t.fromJsonString(R"({"PeakWavelength":"x","WavelengthProfileFile":[]})", false), nlohmann::json::type_error);
    EXPECT_EQ(t.getWavelengthProfileFile_List().size(), 2u);
    // PeakWavelength accepts a JSON boolean, true becoming 1, and the list is replaced by the
    // single new entry.
    t.fromJsonString(R"({"PeakWavelength":true,"CutOn":5,"WavelengthProfileFile":[{"ID":"Annotation:3"}]})", false);
    EXPECT_EQ(t.getPeakWavelength(), 1.f);
    EXPECT_EQ(t.getCutOn()->get(), 5.f);
    EXPECT_EQ(t.getWavelengthProfileFile_List()[0]->getID()->get(), "Annotation:3");
    // The element stops on null; its type empties the list whatever the value.
    WavelengthRange w;
    w.addToWavelengthProfileFile_List(std::make_shared<WavelengthProfileFile>(), true);
    w.fromJsonString("null", false);
    // The element form returns on null before touching the list, while "[]" reaches the type's
    // reading, which empties it.
    EXPECT_EQ(w.getWavelengthProfileFile_List().size(), 1u);
    w.fromJsonString("[]", false);
    EXPECT_TRUE(w.getWavelengthProfileFile_List().empty());
    // The element reports no sub-elements, while the type itself reports WavelengthProfileFile.
    EXPECT_TRUE(w.getSubElements().empty());
    EXPECT_EQ(typeNames(t.getSubElements()), (std::vector<std::string>{"WavelengthProfileFile"}));
}

TEST(ProfileFiles, FileAnnotationsUnderTheirOwnNames) {
    TransmittanceProfileFile t;
    // The required message names Annotation, the type that declares ID, not the profile class.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }), "Attribut ID in Annotation is required");
    auto id = std::make_shared<AnnotationID_Type>();
    id->set("Annotation:1", true);
    t.setID(id, true);
    t.setNamespace("ns", true);
    // Unlike a SpecsFile, a profile file is written under its own element name.
    EXPECT_EQ(t.toXmlString(true), kDecl + "<TransmittanceProfileFile ID=\"Annotation:1\" Namespace=\"ns\" />\n");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlString("<FileAnnotation ID=\"Annotation:2\" Namespace=\"n\"/>", true); }),
              "Failed to parse XML in TransmittanceProfileFile: root element should be TransmittanceProfileFile but is "
              "FileAnnotation");
    ReflectanceProfileFile r;
    // The BinaryFile key holds an object that is read into the nested binary file.
    r.fromJsonString(R"({"ID":"Annotation:4","Namespace":"x","BinaryFile":{"FileName":"f"}})", true);
    EXPECT_EQ(r.getBinaryFile()->getFileName(), "f");
    EXPECT_TRUE(r.getSubElements().empty());
    // Converting down from a plain FileAnnotation fails with null, while a WavelengthProfileFile
    // converts up to FileAnnotation_Type.
    EXPECT_EQ(TransmittanceProfileFile::fromBase(std::make_shared<FileAnnotation>()), nullptr);
    EXPECT_NE(FileAnnotation_Type::fromBase(std::make_shared<WavelengthProfileFile>()), nullptr);
    ReflectanceProfileID_Type any;
    // Text without a colon is stored even with validation, and the type name drops the _Type
    // suffix.
    any.set("no colon at all", true);
    EXPECT_EQ(any.get(), "no colon at all");
    EXPECT_EQ(any.getTypeName(), "ReflectanceProfileID");
}

// The instrument: its 25 device lists written by type name and read back by element name,
// its JSON form, and the import of MicroMetaApp hardware descriptions.
#include "TestSupport.h"

#include <merivant/ovk/AcoustoOpticalDeviceID_Type.h>
#include <merivant/ovk/AcoustoOpticalDevice_Type.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Arc.h>
#include <merivant/ovk/CCD.h>
#include <merivant/ovk/Camera_Type.h>
#include <merivant/ovk/ConfocalScannerID_Type.h>
#include <merivant/ovk/ConfocalScanner_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DetectorID_Type.h>
#include <merivant/ovk/Detector_Type.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/ElectroOpticalDeviceID_Type.h>
#include <merivant/ovk/ElectroOpticalDevice_Type.h>
#include <merivant/ovk/EnvironmentalControlDevice.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/Filter_Type.h>
#include <merivant/ovk/FocusStabilizationDevice.h>
#include <merivant/ovk/FocusStabilizationID_Type.h>
#include <merivant/ovk/Instrument.h>
#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/IntensityCalibrationTool.h>
#include <merivant/ovk/InvertedMicroscopeStand.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/Laser.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/Lens_Type.h>
#include <merivant/ovk/LightSourceCouplingID_Type.h>
#include <merivant/ovk/LightSourceCoupling_Type.h>
#include <merivant/ovk/LightSourceID_Type.h>
#include <merivant/ovk/LightSource_Type.h>
#include <merivant/ovk/MicrolensArray.h>
#include <merivant/ovk/MicroscopeStand_Type.h>
#include <merivant/ovk/MicroscopeTable.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/MirroringDevice_Type.h>
#include <merivant/ovk/Objective.h>
#include <merivant/ovk/ObjectiveID_Type.h>
#include <merivant/ovk/OpticalAperture_Type.h>
#include <merivant/ovk/OpticalAssembly_Type.h>
#include <merivant/ovk/OpticsHolder_Type.h>
#include <merivant/ovk/PolarizationOptics.h>
#include <merivant/ovk/PolarizationOpticsID_Type.h>
#include <merivant/ovk/Prism.h>
#include <merivant/ovk/PrismID_Type.h>
#include <merivant/ovk/SamplePositioningID_Type.h>
#include <merivant/ovk/SamplePositioning_Type.h>
#include <merivant/ovk/Software_Type.h>
#include <merivant/ovk/StageInsert.h>
#include <merivant/ovk/StageInsertID_Type.h>
#include <merivant/ovk/TIRFHardwareModule.h>
#include <merivant/ovk/UprightMicroscopeStand.h>
#include <merivant/ovk/Z_Drive.h>

#include <map>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::value;
using Names = std::vector<std::string>;

namespace {

// "<type name> <identifier>" of each item of a list.
template <class T>
Names items(const std::vector<std::shared_ptr<T>>& list) {
    // Each entry is the item's type name and its identifier text, or "-" when it has none, so a
    // Laser without an ID gives "Laser -". getTypeName is called on every element, so the list
    // must hold no null pointers.
    Names out;
    for (const auto& o : list) out.push_back(o->getTypeName() + " " + (o->hasID() ? o->getID()->get() : "-"));
    return out;
}

// Every filled list of an instrument, by name.
std::map<std::string, Names> lists(const Instrument& i) {
    // Keys match the names in the tests' expected maps. std::map orders them alphabetically, so
    // comparisons do not depend on the order written here.
    std::map<std::string, Names> out = {
        {"MicroscopeStandGroup", items(i.getMicroscopeStandGroup_List())},
        {"MicroscopeTable", items(i.getMicroscopeTable_List())},
        {"SoftwareGroup", items(i.getSoftwareGroup_List())},
        {"EnvironmentalControlDevice", items(i.getEnvironmentalControlDevice_List())},
        {"LightSourceGroup", items(i.getLightSourceGroup_List())},
        {"LightSourceCouplingGroup", items(i.getLightSourceCouplingGroup_List())},
        {"Objective", items(i.getObjective_List())},
        {"OpticalAssemblyGroup", items(i.getOpticalAssemblyGroup_List())},
        {"OpticalApertureGroup", items(i.getOpticalApertureGroup_List())},
        {"StageInsert", items(i.getStageInsert_List())},
        {"SamplePositioningGroup", items(i.getSamplePositioningGroup_List())},
        {"FocusStabilizationDevice", items(i.getFocusStabilizationDevice_List())},
        {"OpticsHolderGroup", items(i.getOpticsHolderGroup_List())},
        {"FilterGroup", items(i.getFilterGroup_List())},
        {"MirroringDeviceGroup", items(i.getMirroringDeviceGroup_List())},
        {"LensGroup", items(i.getLensGroup_List())},
        {"Prism", items(i.getPrism_List())},
        {"PolarizationOptics", items(i.getPolarizationOptics_List())},
        {"DetectorGroup", items(i.getDetectorGroup_List())},
        {"TIRFHardwareModule", items(i.getTIRFHardwareModule_List())},
        {"ConfocalScannerGroup", items(i.getConfocalScannerGroup_List())},
        {"AcoustoOpticalDeviceGroup", items(i.getAcoustoOpticalDeviceGroup_List())},
        {"ElectroOpticalDeviceGroup", items(i.getElectroOpticalDeviceGroup_List())},
        {"MicrolensArray", items(i.getMicrolensArray_List())},
        {"IntensityCalibrationTool", items(i.getIntensityCalibrationTool_List())},
    };
    // Empty lists are dropped so an expected map names only the lists that hold items. erase
    // returns the next iterator, which keeps the loop valid while it removes entries.
    for (auto it = out.begin(); it != out.end();) it = it->second.empty() ? out.erase(it) : std::next(it);
    return out;
}

// Writes the JSON text to mma.json in the temp directory, imports that file and returns the path.
// Every call reuses the same path, overwriting the previous file.
std::string import(Instrument& i, const std::string& json, bool validate, const ovktest::TempDir& dir) {
    const std::string path = dir.file("mma.json");
    ovktest::writeText(path, json);
    i.fromMicroMetaAppJsonFile(path, validate);
    return path;
}

}  // namespace

TEST(Instrument, ListsFollowTheTableAndItemsTheirList) {
    Instrument in;
    // Without validation, an empty instrument writes a bare self-closing root.
    EXPECT_EQ(in.toXmlString(false), kDecl + "<Instrument />\n");
    // Validation reports the missing ID first; the missing Name is only reported once ID is set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { in.toXmlString(true); }), "Attribut ID in Instrument is required");
    in.setID(value<InstrumentID_Type>("Instrument:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { in.toXmlString(true); }), "Attribut Name in Instrument is required");
    in.setName(value<Denomination_Type>("Scope"), true);
    auto ref = std::make_shared<AnnotationRef>();
    ref->setID(value<AnnotationID_Type>("Annotation:1"), true);
    in.setAnnotationRef(ref, true);
    auto laser = std::make_shared<Laser>();
    // Items are added out of element order. The written text shows that output follows a fixed
    // group order: stand, light sources, objective, sample positioning, and the AnnotationRef
    // last.
    in.addToObjective_List(std::make_shared<Objective>(), true);
    in.addToLightSourceGroup_List(laser, true);
    in.addToMicroscopeStandGroup_List(std::make_shared<UprightMicroscopeStand>(), true);
    in.addToLightSourceGroup_List(std::make_shared<Arc>(), true);
    in.addToLightSourceGroup_List(std::make_shared<LightSource_Type>(), true);  // the base: left out
    // The same Laser pointer added twice is written twice.
    in.addToLightSourceGroup_List(laser, true);
    in.addToDetectorGroup_List(std::make_shared<Camera_Type>(), true);         // an intermediate base: left out
    // A null detector raises no error here and writes nothing, as does the Camera_Type before it.
    in.addToDetectorGroup_List(nullptr, true);
    in.addToSamplePositioningGroup_List(std::make_shared<Z_Drive>(), true);
    const std::string text = in.toXmlString(false);
    // Z_Drive is written as the element Z-Drive. The base LightSource_Type, the Camera_Type and
    // the null entry are all absent, so no detector element appears.
    EXPECT_EQ(text, kDecl +
                        "<Instrument ID=\"Instrument:1\" Name=\"Scope\">\n  <UprightMicroscopeStand />\n  <Laser />\n  <Arc />\n"
                        "  <Laser />\n  <Objective />\n  <Z-Drive />\n  <AnnotationRef ID=\"Annotation:1\" />\n</Instrument>\n");

    // Read back grouped by the table's order; "Z_Drive" is not an element name.
    Instrument back;
    // Set before reading so the test can show that XML without an AnnotationRef leaves the
    // existing reference in place.
    back.setAnnotationRef(ref, true);
    // Read without validation: the Z_Drive element is not recognised and is skipped, while Z-Drive
    // builds a Z_Drive.
    back.fromXmlString("<Instrument ID=\"Instrument:2\" Name=\"n\"><Arc/><Laser ID=\"LightSource:9\"/><Z_Drive/>"
                       "<Z-Drive/><Laser/></Instrument>",
                       false);
    // Within a group, items are collected per type in the table's order, not the document's. Both
    // Lasers come before the Arc even though the Arc is first in the text.
    EXPECT_EQ(lists(back), (std::map<std::string, Names>{{"LightSourceGroup", {"Laser LightSource:9", "Laser -", "Arc -"}},
                                                         {"SamplePositioningGroup", {"Z_Drive -"}}}));
    EXPECT_EQ(back.getAnnotationRef(), ref);  // kept when absent
    // Reading again replaces the lists rather than appending, so the group holds just the three
    // light sources of text.
    back.fromXmlString(text, false);
    EXPECT_EQ(lists(back)["LightSourceGroup"], (Names{"Laser -", "Laser -", "Arc -"}));
    EXPECT_EQ(back.getAnnotationRef()->getID()->get(), "Annotation:1");
    // With validation, the read sets ID from the new text and then throws on the missing Name
    // before the lists are replaced. The two checks that follow show both effects.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<Instrument ID=\"Instrument:3\"/>", true); }),
              "Attribut Name in Instrument is required");
    EXPECT_EQ(back.getID()->get(), "Instrument:3");
    EXPECT_EQ(back.getLightSourceGroup_List().size(), 3u);  // not reached
    // A root element of another name raises a plain MerivantOVKException, not a validation one,
    // and the message names both the expected and the found element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<Image/>", false); }),
              "Failed to parse XML in Instrument: root element should be Instrument but is Image");
}

TEST(Instrument, JsonItemsOfAGroupAreItsBase) {
    Instrument in;
    // This Prism is gone after the JSON read, which shows that fromJsonString empties the lists
    // first.
    in.addToPrism_List(std::make_shared<Prism>(), true);
    // JSON items of a group are built as the group's base type, LightSource_Type. An object-valued
    // list is read in key order, so "a" precedes "b". The Annotation text "x/7" becomes the
    // reference Annotation:7.
    in.fromJsonString(R"({"ID":"Instrument:1","Name":"n","LightSourceGroup":[{"ID":"LightSource:1"},{}],
                         "Objective":{"b":{},"a":{"ID":"Objective:a"}},"Annotation":"x/7"})",
                      true);
    EXPECT_EQ(lists(in), (std::map<std::string, Names>{{"LightSourceGroup", {"LightSource_Type LightSource:1", "LightSource_Type -"}},
                                                       {"Objective", {"Objective Objective:a", "Objective -"}}}));
    EXPECT_EQ(in.getAnnotationRef()->getID()->get(), "Annotation:7");
    // Items of a base class are not written.
    in.setName(value<Denomination_Type>("n"), true);
    // Both LightSource_Type items are missing from the output because base types are not written.
    // The Objective items and the reference are written.
    EXPECT_EQ(in.toXmlString(false), kDecl +
                                         "<Instrument ID=\"Instrument:1\" Name=\"n\">\n  <Objective ID=\"Objective:a\" />\n"
                                         "  <Objective />\n  <AnnotationRef ID=\"Annotation:7\" />\n</Instrument>\n");
    // Any JSON value, here an array, clears every list, while Name keeps its value.
    in.fromJsonString("[1]", true);  // the lists are emptied whatever the value
    EXPECT_TRUE(lists(in).empty());
    EXPECT_EQ(in.getName()->get(), "n");
    // A non-text Annotation makes the JSON library throw its own type_error rather than an OVK
    // exception.
    EXPECT_THROW(in.fromJsonString(R"({"Annotation":3})", true), nlohmann::json::type_error);
}

TEST(Instrument, TypeQueries) {
    Instrument in;
    // typeNames turns the sub-element prototypes into type names: 26 entries, with AnnotationRef
    // at index 10 among the device groups.
    const Names subs = typeNames(in.getSubElements());
    ASSERT_EQ(subs.size(), 26u);
    EXPECT_EQ(subs[0], "SamplePositioning_Type");
    EXPECT_EQ(subs[10], "AnnotationRef");
    EXPECT_EQ(subs[25], "OpticalAperture_Type");
    EXPECT_TRUE(in.getChildren().empty());
    // The OVK type enum is compared by its integer value.
    EXPECT_EQ(static_cast<int>(in.getOVKType()), 4119333);
}

TEST(MicroMetaApp, EveryKindBuildsItsClassInItsList) {
    // kind, type name built, list, identifier prefix: the table of kinds in its order.
    struct Row {
        // Fields: the component kind without its .json suffix, the class name built, the list it
        // lands in, and the prefix put before its identifier.
        const char *kind, *type, *list, *prefix;
    };
    // Several kinds share one class, such as the Fluorescence and Transmitted Filament, and the
    // Z-Drive kind builds Z_Drive. The optics holders take the Lens: prefix rather than one of
    // their own.
    const Row rows[] = {
        {"AcquisitionSoftware", "AcquisitionSoftware", "SoftwareGroup", "Software:"},
        {"SoftwareModule", "SoftwareModule", "SoftwareGroup", "Software:"},
        {"MicroscopeTable", "MicroscopeTable", "MicroscopeTable", "MicroscopeTable:"},
        {"EnvironmentalControlDevice", "EnvironmentalControlDevice", "EnvironmentalControlDevice", "EnvironmentalControlDevice:"},
        {"FocusStabilizationDevice", "FocusStabilizationDevice", "FocusStabilizationDevice", "FocusStabilization:"},
        {"Fluorescence_LightSource_Arc", "Arc", "LightSourceGroup", "LightSource:"},
        {"Fluorescence_LightSource_Filament", "Filament", "LightSourceGroup", "LightSource:"},
        {"Fluorescence_LightSource_GenericExcitationSource", "GenericExcitationSource", "LightSourceGroup", "LightSource:"},
        {"Fluorescence_LightSource_Laser", "Laser", "LightSourceGroup", "LightSource:"},
        {"Fluorescence_LightSource_LightEmittingDiode", "LightEmittingDiode", "LightSourceGroup", "LightSource:"},
        {"Fluorescence_LightSource_MultiLaserEngine", "MultiLaserEngine", "LightSourceGroup", "LightSource:"},
        {"Transmitted_LightSource_Filament", "Filament", "LightSourceGroup", "LightSource:"},
        {"Transmitted_LightSource_GenericExcitationSource", "GenericExcitationSource", "LightSourceGroup", "LightSource:"},
        {"Transmitted_LightSource_LightEmittingDiode", "LightEmittingDiode", "LightSourceGroup", "LightSource:"},
        {"AnalogVideo", "AnalogVideo", "DetectorGroup", "Detector:"},
        {"CCD", "CCD", "DetectorGroup", "Detector:"},
        {"CMOS", "CMOS", "DetectorGroup", "Detector:"},
        {"GenericDetector", "GenericDetector", "DetectorGroup", "Detector:"},
        {"HybridPhotoDetector", "HybridPhotoDetector", "DetectorGroup", "Detector:"},
        {"IntensifiedCamera", "IntensifiedCamera", "DetectorGroup", "Detector:"},
        {"PhotoDiode", "PhotoDiode", "DetectorGroup", "Detector:"},
        {"PhotoMultiplierTube", "PhotoMultiplierTube", "DetectorGroup", "Detector:"},
        {"StageInsert", "StageInsert", "StageInsert", "StageInsert:"},
        {"Objective", "Objective", "Objective", "Objective:"},
        {"FreeBeam", "FreeBeam", "LightSourceCouplingGroup", "LightSourceCoupling:"},
        {"LightGuide", "LightGuide", "LightSourceCouplingGroup", "LightSourceCoupling:"},
        {"Condenser", "Condenser", "OpticalAssemblyGroup", "OpticalAssembly:"},
        {"BeamExpander", "BeamExpander", "OpticalAssemblyGroup", "OpticalAssembly:"},
        {"MicroscopeTube", "MicroscopeTube", "OpticalAssemblyGroup", "OpticalAssembly:"},
        {"BeamCollimator", "BeamCollimator", "OpticalAssemblyGroup", "OpticalAssembly:"},
        {"IrisDiaphragm", "IrisDiaphragm", "OpticalApertureGroup", "OpticalAperture:"},
        {"HoffmanPlate", "HoffmanPlate", "OpticalApertureGroup", "OpticalAperture:"},
        {"DarkFieldStop", "DarkFieldStop", "OpticalApertureGroup", "OpticalAperture:"},
        {"Shutter", "Shutter", "OpticalApertureGroup", "OpticalAperture:"},
        {"VarelRing", "VarelRing", "OpticalApertureGroup", "OpticalAperture:"},
        {"PhaseRing", "PhaseRing", "OpticalApertureGroup", "OpticalAperture:"},
        {"MechanicalStage", "MechanicalStage", "SamplePositioningGroup", "SamplePositioning:"},
        {"PiezoElectricStage", "PiezoElectricStage", "SamplePositioningGroup", "SamplePositioning:"},
        {"TurretObjectiveFocusing", "TurretObjectiveFocusing", "SamplePositioningGroup", "SamplePositioning:"},
        {"IndividualObjectiveFocusing", "IndividualObjectiveFocusing", "SamplePositioningGroup", "SamplePositioning:"},
        {"Z-Drive", "Z_Drive", "SamplePositioningGroup", "SamplePositioning:"},
        {"ExcitationFilterWheel", "ExcitationFilterWheel", "OpticsHolderGroup", "Lens:"},
        {"EmissionFilterSlider", "EmissionFilterSlider", "OpticsHolderGroup", "Lens:"},
        {"FilterCube", "FilterCube", "OpticsHolderGroup", "Lens:"},
        {"FilterCubeTurret", "FilterCubeTurret", "OpticsHolderGroup", "Lens:"},
        {"EmissionFilterWheel", "EmissionFilterWheel", "OpticsHolderGroup", "Lens:"},
        {"ExcitationFilterSlider", "ExcitationFilterSlider", "OpticsHolderGroup", "Lens:"},
        {"DichroicFilterSlider", "DichroicFilterSlider", "OpticsHolderGroup", "Lens:"},
        {"OpticsTurret", "OpticsTurret", "OpticsHolderGroup", "Lens:"},
        {"DichroicFilterWheel", "DichroicFilterWheel", "OpticsHolderGroup", "Lens:"},
        {"ExcitationFilter", "ExcitationFilter", "FilterGroup", "Filter:"},
        {"NeutralDensityFilter", "NeutralDensityFilter", "FilterGroup", "Filter:"},
        {"EmissionFilter", "EmissionFilter", "FilterGroup", "Filter:"},
        {"GenericFilter", "GenericFilter", "FilterGroup", "Filter:"},
        {"StandardDichroic", "StandardDichroic", "MirroringDeviceGroup", "Mirror:"},
        {"BeamSplitter", "BeamSplitter", "MirroringDeviceGroup", "Mirror:"},
        {"ReflectingMirror", "ReflectingMirror", "MirroringDeviceGroup", "Mirror:"},
        {"GenericDichroic", "GenericDichroic", "MirroringDeviceGroup", "Mirror:"},
        {"CouplingLens", "CouplingLens", "LensGroup", "Lens:"},
        {"GenericLens", "GenericLens", "LensGroup", "Lens:"},
        {"MagnificationChanger", "MagnificationChanger", "LensGroup", "Lens:"},
        {"CondenserLens", "CondenserLens", "LensGroup", "Lens:"},
        {"RelayLens", "RelayLens", "LensGroup", "Lens:"},
        {"BeamCollimatorLens", "BeamCollimatorLens", "LensGroup", "Lens:"},
        {"TubeLens", "TubeLens", "LensGroup", "Lens:"},
        {"BeamExpanderLens", "BeamExpanderLens", "LensGroup", "Lens:"},
        {"Prism", "Prism", "Prism", "Prism:"},
        {"PolarizationOptics", "PolarizationOptics", "PolarizationOptics", "PolarizationOptics:"},
        {"IntensityCalibrationTool", "IntensityCalibrationTool", "IntensityCalibrationTool", "IntensityCalibrationTool:"},
    };
    // The root's m1 and the stand's s1 are expected back with prefixes, as Instrument:m1 and
    // MicroscopeStand:s1.
    nlohmann::json doc = {{"ID", "m1"}, {"Name", "Scope"},
                          {"MicroscopeStand", {{"Schema_ID", "InvertedMicroscopeStand.json"}, {"ID", "s1"}}}};
    std::map<std::string, Names> expected = {{"MicroscopeStandGroup", {"InvertedMicroscopeStand MicroscopeStand:s1"}}};
    // Each row gets the next identifier c0, c1 and so on. The first row therefore expects
    // "AcquisitionSoftware Software:c0" in SoftwareGroup, and the expected lists grow in row
    // order.
    int n = 0;
    for (const Row& r : rows) {
        const std::string id = "c" + std::to_string(n++);
        // Kinds are given as file names: the kind plus .json.
        doc["components"].push_back({{"Schema_ID", std::string(r.kind) + ".json"}, {"ID", id}});
        expected[r.list].push_back(std::string(r.type) + " " + r.prefix + id);
    }
    // Kinds the table does not know are passed over.
    for (const char* other : {"ccd.json", "Laser.json", "Fluorescence_LightSource_Laser.v2.json", ".json", "Z_Drive.json",
                              "UprightMicroscopeStand.json", "Transmitted_LightSource_Laser.json"})
        doc["components"].push_back({{"Schema_ID", other}, {"ID", "x"}});
    // A component without Schema_ID, and one that is not an object, are both skipped without
    // error.
    doc["components"].push_back({{"ID", "no kind"}});
    doc["components"].push_back("not an object");

    ovktest::TempDir dir;
    Instrument in;
    import(in, doc.dump(), true, dir);
    // The root identifier gains the Instrument: prefix.
    EXPECT_EQ(in.getID()->get(), "Instrument:m1");
    EXPECT_EQ(in.getName()->get(), "Scope");
    EXPECT_EQ(lists(in), expected);
    // Every imported device is one its list writes; a second import does not add to the first.
    Instrument back;
    // Round-tripping through XML keeps all 70 items, the 69 rows plus the stand. So every class
    // the import builds is one its list writes, not a base type.
    back.fromXmlString(in.toXmlString(false), false);
    size_t count = 0;
    for (const auto& [list, names] : lists(back)) count += names.size();
    EXPECT_EQ(count, 70u);
    import(in, doc.dump(), true, dir);
    // A second import of the same document replaces the lists rather than appending, so they match
    // expected again.
    EXPECT_EQ(lists(in), expected);
}

TEST(MicroMetaApp, IdentifiersAndOrder) {
    ovktest::TempDir dir;
    Instrument in;
    // Items keep the document's order within a list; the file's own "ID" gives way to the prefixed one.
    import(in, R"({"components":[{"Schema_ID":"Fluorescence_LightSource_Laser.json","ID":"L1","Tuneable":true},
                                 {"Schema_ID":"Fluorescence_LightSource_Arc.json","ID":"A1"},
                                 {"Schema_ID":"Fluorescence_LightSource_Laser","ID":"L2"},
                                 {"Schema_ID":"Prism","ID":"a:b"},{"Schema_ID":"Prism","ID":"a:b"}]})",
           false, dir);
    // Within a group, order follows the document (Laser, Arc, Laser), unlike XML reading. A
    // Schema_ID without .json is accepted, and duplicate identifiers are both kept.
    EXPECT_EQ(lists(in), (std::map<std::string, Names>{
                             {"LightSourceGroup", {"Laser LightSource:L1", "Arc LightSource:A1", "Laser LightSource:L2"}},
                             {"Prism", {"Prism Prism:a:b", "Prism Prism:a:b"}}}));
    // Fields beyond the identifier are read too: Tuneable true reaches the Laser.
    EXPECT_TRUE(std::static_pointer_cast<Laser>(in.getLightSourceGroup_List()[0])->getTuneable());
    // This document has no root ID, so none is set.
    EXPECT_FALSE(in.hasID());
    // "components" as an object: its values in key order.
    import(in, R"({"components":{"b":{"Schema_ID":"CCD","ID":"b"},"a":{"Schema_ID":"CCD","ID":"a"}},"MicroscopeStand":"text"})",
           false, dir);
    // Components given as an object are taken in key order, a before b. A MicroscopeStand that is
    // text rather than an object is ignored.
    EXPECT_EQ(lists(in), (std::map<std::string, Names>{{"DetectorGroup", {"CCD Detector:a", "CCD Detector:b"}}}));

    // The root's identifier is checked with the flag only; the devices' always, own pattern first.
    import(in, R"({"ID":"m 1"})", false, dir);
    // Without validation, a root identifier containing a space is kept and prefixed, giving
    // Instrument:m 1.
    EXPECT_EQ(in.getID()->get(), "Instrument:m 1");
    // With validation, the same root ID throws before any component is read.
    EXPECT_THROW(import(in, R"({"ID":"m 1","components":[{"Schema_ID":"CCD","ID":"c"}]})", true, dir),
                 MerivantOVKValidationException);
    // The lists were cleared before that throw, so the CCD from the previous import is gone and
    // the new one was never added.
    EXPECT_TRUE(lists(in).empty());
    // An empty device ID yields Objective:, which fails even with validation off. The message
    // names the Objective pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  import(in, R"({"components":[{"Schema_ID":"Prism","ID":"p"},{"Schema_ID":"Objective","ID":""}]})", false, dir);
              }),
              "Invalid value Objective: with pattern (urn:lsid:([\\w\\-\\.]+\\.[\\w\\-\\.]+)+:Objective:\\S+)|(Objective:\\S+)");
    // The Prism read before the failing component stays, so items built before an error are kept.
    EXPECT_EQ(lists(in), (std::map<std::string, Names>{{"Prism", {"Prism Prism:p"}}}));
    // An identifier containing a space is reported with the LSID_Type message and its general
    // pattern instead.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { import(in, R"({"components":[{"Schema_ID":"Prism","ID":"p 1"}]})", false, dir); }),
              "Invalid LSID_Type value Prism:p 1 with pattern (urn:lsid:([\\w\\-\\.]+\\.[\\w\\-\\.]+)+:\\S+:\\S+)|(\\S+:\\S+)");
}

TEST(MicroMetaApp, Failures) {
    ovktest::TempDir dir;
    Instrument in;
    // The Prism shows whether a failed import touched the lists.
    in.addToPrism_List(std::make_shared<Prism>(), true);
    // A missing file fails with "Failed to open" followed by the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { in.fromMicroMetaAppJsonFile(dir.file("missing.json"), false); }),
              "Failed to open " + dir.file("missing.json"));
    // Empty text fails to parse. rfind at position 0 checks only the message prefix, because the
    // library's parse detail follows it.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { import(in, "", false, dir); }).rfind("Failed to parse JSON in Instrument: ", 0), 0u);
    // A parse failure leaves the lists as they were, so they are cleared only once the text has
    // parsed.
    EXPECT_EQ(in.getPrism_List().size(), 1u);  // unchanged
    import(in, "[]", false, dir);
    // A parsed empty array clears everything.
    EXPECT_TRUE(lists(in).empty());

    // A component whose kind is null, or a known kind without a text "ID", is the JSON library's
    // type error; what came before stays.
    EXPECT_TRUE(typeError([&] {
                    import(in, R"({"components":[{"Schema_ID":"Prism","ID":"p"},{"Schema_ID":null}]})", false, dir);
                }).find("type must be string, but is null") != std::string::npos);
    // The Prism from the first component survives the type error raised by the null kind.
    EXPECT_EQ(in.getPrism_List().size(), 1u);
    // A known kind with no ID, or with a numeric ID, fails when the ID is read as a string.
    EXPECT_TRUE(typeError([&] { import(in, R"({"components":[{"Schema_ID":"Prism"}]})", false, dir); })
                    .find("type must be string, but is null") != std::string::npos);
    EXPECT_TRUE(typeError([&] { import(in, R"({"components":[{"Schema_ID":"Prism","ID":7}]})", false, dir); })
                    .find("type must be string, but is number") != std::string::npos);
    // A stand of a known kind without "ID" stops the import after the instrument's identifier.
    EXPECT_THROW(import(in, R"({"ID":"m","MicroscopeStand":{"Schema_ID":"UprightMicroscopeStand"},
                                "components":[{"Schema_ID":"Prism","ID":"p"}]})",
                        false, dir),
                 nlohmann::json::type_error);
    // The root ID is set before the stand is read. The stand's missing ID then throws, so the
    // Prism component is never added and the cleared lists stay empty.
    EXPECT_EQ(in.getID()->get(), "Instrument:m");
    EXPECT_TRUE(lists(in).empty());
    // A stand whose kind is null, unknown or missing adds nothing.
    import(in, R"({"MicroscopeStand":{"Schema_ID":null,"ID":"s"}})", false, dir);
    import(in, R"({"MicroscopeStand":{"Schema_ID":"Stand","ID":"s"}})", false, dir);
    import(in, R"({"MicroscopeStand":{"ID":"s"}})", false, dir);
    // Unlike a component, a stand with a null kind throws nothing. Null, unknown and absent kinds
    // all leave the stand group empty.
    EXPECT_TRUE(lists(in).empty());
    import(in, R"({"MicroscopeStand":{"Schema_ID":"UprightMicroscopeStand","ID":"s1"}})", false, dir);
    // A known stand kind builds its class in MicroscopeStandGroup with the MicroscopeStand:
    // prefix.
    EXPECT_EQ(lists(in), (std::map<std::string, Names>{{"MicroscopeStandGroup", {"UprightMicroscopeStand MicroscopeStand:s1"}}}));
}

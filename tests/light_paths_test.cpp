// Light paths (the light path type, its map, the light path of a channel and of a TIRF
// setting) and TIRF settings: member operations, exact XML with and without validation, the
// order of the messages, XML and JSON reading with the reference short forms and the group
// lists, null and non-object JSON values, type queries, files, and TIRF settings nested in
// their own light paths up to the nesting limit.
#include "TestSupport.h"

#include <merivant/ovk/AcoustoOpticalBeamSplitterSettings.h>
#include <merivant/ovk/AcoustoOpticalDeflectorSettings.h>
#include <merivant/ovk/AcoustoOpticalDeviceSettings_Type.h>
#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/ApertureRef.h>
#include <merivant/ovk/CameraSettings.h>
#include <merivant/ovk/ConfocalScannerSettings.h>
#include <merivant/ovk/DeformableMirrorSettings.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/DetectorSettings_Type.h>
#include <merivant/ovk/DiffractionGratingSettings.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/ElectroOpticalDeviceSettings_Type.h>
#include <merivant/ovk/EmissionFilterRef.h>
#include <merivant/ovk/ExcitationFilterRef.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/FilterSet.h>
#include <merivant/ovk/GenericDetectorSettings.h>
#include <merivant/ovk/GenericFilterRef.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LensSettings.h>
#include <merivant/ovk/LightPath.h>
#include <merivant/ovk/LightPath_Type.h>
#include <merivant/ovk/LightSourceCouplingID_Type.h>
#include <merivant/ovk/LightSourceCouplingRef.h>
#include <merivant/ovk/LightSourceSettings.h>
#include <merivant/ovk/LiquidCrystalTuneableFilterSettings.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MaskingPlateSettings.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/MirroringDeviceSettings.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalApertureSettings_Type.h>
#include <merivant/ovk/OpticalAssemblyID_Type.h>
#include <merivant/ovk/OpticalAssemblyRef.h>
#include <merivant/ovk/PinholeSettings.h>
#include <merivant/ovk/PockelCellSettings.h>
#include <merivant/ovk/PointDetectorSettings.h>
#include <merivant/ovk/PolarizationOpticsID_Type.h>
#include <merivant/ovk/PolarizationOpticsRef_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/PrismSettings.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/ShutterSettings.h>
#include <merivant/ovk/StandardDichroicRef.h>
#include <merivant/ovk/TIRFHardwareModuleID_Type.h>
#include <merivant/ovk/TIRFHardwareModuleRef.h>
#include <merivant/ovk/TIRFLightPath.h>
#include <merivant/ovk/TIRFSettings.h>

#include <algorithm>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::value;

namespace {

using Strings = std::vector<std::string>;
using Map = LightPath_Type::InlineLightPathMap;
using Position = Map::InlineOpticalComponentPosition;

// Substring test, used where only part of a message is fixed: for example, parser texts that carry
// a position, or value-type messages whose full wording is left open.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

template <class R>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    r->fromJsonString(nlohmann::json{{"ID", id}}.dump(), false);
    return r;
}

template <class T>
Strings ids(const std::vector<std::shared_ptr<T>>& items) {
    Strings out;
    for (const auto& i : items) out.push_back(i->hasID() ? i->getID()->get() : "-");
    return out;
}

template <class T>
std::shared_ptr<T> readXml(const std::string& xml) {
    auto o = std::make_shared<T>();
    o->fromXmlString(xml, false);
    return o;
}

// A light path map with the given identifier, set with validation on. Tests use the identifier to
// tell one map object from another after a read.
std::shared_ptr<Map> map(const std::string& id) {
    auto m = std::make_shared<Map>();
    m->setID(value<LSID_Type>(id), true);
    return m;
}

// The sizes of the 21 lists of a light path, in declaration order.
std::vector<size_t> listSizes(const LightPath_Type& p) {
    // Index positions the tests below rely on: 2 ExcitationFilterRef, 9 ApertureRef, 11 the
    // optical aperture group, 12 polarization optics references, 13 prism, 14 shutter, 15 the
    // detector group, 17 the acousto-optical group, 18 the electro-optical group, 19 TIRF
    // settings. The map is not a list, so it is checked on its own.
    return {p.getLightSourceSettings_List().size(),
            p.getLightSourceCouplingRef_List().size(),
            p.getExcitationFilterRef_List().size(),
            p.getStandardDichroicRef_List().size(),
            p.getEmissionFilterRef_List().size(),
            p.getFilterSet_List().size(),
            p.getGenericFilterRef_List().size(),
            p.getLensSettings_List().size(),
            p.getMirroringDeviceSettings_List().size(),
            p.getApertureRef_List().size(),
            p.getOpticalAssemblyRef_List().size(),
            p.getOpticalApertureSettingsGroup_List().size(),
            p.getPolarizationOpticsRef_List().size(),
            p.getPrismSettings_List().size(),
            p.getShutterSettings_List().size(),
            p.getDetectorSettingsGroup_List().size(),
            p.getConfocalScannerSettings_List().size(),
            p.getAcoustoOpticalDeviceSettingsGroup_List().size(),
            p.getElectroOpticalDeviceSettingsGroup_List().size(),
            p.getTIRFSettings_List().size(),
            p.getAnnotationRef_List().size()};
}

// Twenty-one zeros, matching the 21 entries of listSizes; it is the expected result for a path
// whose lists are all empty.
const std::vector<size_t> kNoItems(21, 0);

// Default items in every list, the lists filled from the last to the first; each group holds
// its kinds out of reading order and, but for one, an object of its base class, which is never
// written. A polarization optics reference, which has no XML form, is there too.
void fillEveryList(LightPath_Type& p) {
    // Every add passes false, so items lacking their required identifiers are accepted. The filled
    // path can therefore only be written unvalidated.
    p.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), false);
    // The map is the only single child set here; its identifier lets read tests prove whether the
    // same map survives.
    p.setLightPathMap(map("LightPathMap:1"), false);
    p.addToTIRFSettings_List(std::make_shared<TIRFSettings>(), false);
    p.addToElectroOpticalDeviceSettingsGroup_List(std::make_shared<PockelCellSettings>(), false);
    // The electro-optical base object sits between two subclasses; everyListChildren has no line
    // for it, so the writer must skip it in place.
    p.addToElectroOpticalDeviceSettingsGroup_List(std::make_shared<ElectroOpticalDeviceSettings_Type>(), false);
    p.addToElectroOpticalDeviceSettingsGroup_List(std::make_shared<LiquidCrystalTuneableFilterSettings>(), false);
    p.addToElectroOpticalDeviceSettingsGroup_List(std::make_shared<DeformableMirrorSettings>(), false);
    // Here the base object comes first in its group and is likewise absent from the written text.
    p.addToAcoustoOpticalDeviceSettingsGroup_List(std::make_shared<AcoustoOpticalDeviceSettings_Type>(), false);
    p.addToAcoustoOpticalDeviceSettingsGroup_List(std::make_shared<AcoustoOpticalBeamSplitterSettings>(), false);
    p.addToAcoustoOpticalDeviceSettingsGroup_List(std::make_shared<AcoustoOpticalDeflectorSettings>(), false);
    p.addToConfocalScannerSettings_List(std::make_shared<ConfocalScannerSettings>(), false);
    p.addToDetectorSettingsGroup_List(std::make_shared<CameraSettings>(), false);
    // The detector base, second in its group, is dropped on writing; the other three kinds are
    // written in the order added.
    p.addToDetectorSettingsGroup_List(std::make_shared<DetectorSettings_Type>(), false);
    p.addToDetectorSettingsGroup_List(std::make_shared<PointDetectorSettings>(), false);
    p.addToDetectorSettingsGroup_List(std::make_shared<GenericDetectorSettings>(), false);
    p.addToShutterSettings_List(std::make_shared<ShutterSettings>(), false);
    p.addToPrismSettings_List(std::make_shared<PrismSettings>(), false);
    // Built with an identifier through JSON; everyListChildren has no line for it, and
    // ReadsBackWhatItWrote shows the list empty after an XML read.
    p.addToPolarizationOpticsRef_List(ref<PolarizationOpticsRef_Type>("PolarizationOptics:1"), false);
    p.addToOpticalApertureSettingsGroup_List(std::make_shared<MaskingPlateSettings>(), false);
    // The optical aperture base object, second of four in its group, is not written.
    p.addToOpticalApertureSettingsGroup_List(std::make_shared<OpticalApertureSettings_Type>(), false);
    p.addToOpticalApertureSettingsGroup_List(std::make_shared<DiffractionGratingSettings>(), false);
    p.addToOpticalApertureSettingsGroup_List(std::make_shared<PinholeSettings>(), false);
    p.addToOpticalAssemblyRef_List(std::make_shared<OpticalAssemblyRef>(), false);
    p.addToApertureRef_List(std::make_shared<ApertureRef>(), false);
    p.addToMirroringDeviceSettings_List(std::make_shared<MirroringDeviceSettings>(), false);
    p.addToLensSettings_List(std::make_shared<LensSettings>(), false);
    p.addToGenericFilterRef_List(std::make_shared<GenericFilterRef>(), false);
    p.addToFilterSet_List(std::make_shared<FilterSet>(), false);
    p.addToEmissionFilterRef_List(std::make_shared<EmissionFilterRef>(), false);
    p.addToStandardDichroicRef_List(std::make_shared<StandardDichroicRef>(), false);
    p.addToExcitationFilterRef_List(std::make_shared<ExcitationFilterRef>(), false);
    p.addToLightSourceCouplingRef_List(std::make_shared<LightSourceCouplingRef>(), false);
    p.addToLightSourceSettings_List(std::make_shared<LightSourceSettings>(), false);
    // Name and ID are set last, yet the written root puts ID before Name, so attribute order comes
    // from the writer, not from the order of the setters.
    p.setName(value<Denomination_Type>("Excitation"), false);
    p.setID(value<LSID_Type>("LightPath:1"), false);
}

// The children of such a light path as written: in member order, each group in list order;
// read back, each group is ordered by class.
std::string everyListChildren(bool readBack) {
    // Each group string lists only the subclasses. The read-back form is the exact reverse of the
    // written form: for example, MaskingPlate, DiffractionGrating, Pinhole come back as Pinhole,
    // DiffractionGrating, MaskingPlate.
    const std::string apertures =
        readBack ? "  <PinholeSettings />\n  <DiffractionGratingSettings />\n  <MaskingPlateSettings />\n"
                 : "  <MaskingPlateSettings />\n  <DiffractionGratingSettings />\n  <PinholeSettings />\n";
    const std::string detectors =
        readBack ? "  <GenericDetectorSettings />\n  <PointDetectorSettings />\n  <CameraSettings />\n"
                 : "  <CameraSettings />\n  <PointDetectorSettings />\n  <GenericDetectorSettings />\n";
    const std::string acousto =
        readBack ? "  <AcoustoOpticalDeflectorSettings />\n  <AcoustoOpticalBeamSplitterSettings />\n"
                 : "  <AcoustoOpticalBeamSplitterSettings />\n  <AcoustoOpticalDeflectorSettings />\n";
    const std::string electro =
        readBack ? "  <DeformableMirrorSettings />\n  <LiquidCrystalTuneableFilterSettings />\n  <PockelCellSettings />\n"
                 : "  <PockelCellSettings />\n  <LiquidCrystalTuneableFilterSettings />\n  <DeformableMirrorSettings />\n";
    // The single-kind lists in member order. The map is written between TIRFSettings and
    // AnnotationRef, and there is no PolarizationOpticsRef line at all.
    return "  <LightSourceSettings />\n  <LightSourceCouplingRef />\n  <ExcitationFilterRef />\n"
           "  <StandardDichroicRef />\n  <EmissionFilterRef />\n  <FilterSet />\n  <GenericFilterRef />\n"
           "  <LensSettings />\n  <MirroringDeviceSettings />\n  <ApertureRef />\n  <OpticalAssemblyRef />\n" +
           apertures + "  <PrismSettings />\n  <ShutterSettings />\n" + detectors + "  <ConfocalScannerSettings />\n" + acousto +
           electro +
           "  <TIRFSettings />\n  <LightPathMap ID=\"LightPathMap:1\" />\n  <AnnotationRef />\n";
}

std::string everyListXml(const std::string& root, bool readBack) {
    // Wraps the children in the given root with ID before Name. The root parameter lets one text
    // serve both LightPath and TIRFLightPath, which write the same attributes and children.
    return kDecl + "<" + root + " ID=\"LightPath:1\" Name=\"Excitation\">\n" + everyListChildren(readBack) + "</" +
           root + ">\n";
}

// A light path with an item in a few lists, a map and a TIRF setting with its own path; every
// required attribute is set.
void fillValid(LightPath_Type& p) {
    // The nested settings get an identifier and a TIRF light path with its own identifier, because
    // validated writing checks both, as the step list in LightPathXml.WriterMessagesInOrder shows.
    auto tirf = std::make_shared<TIRFSettings>();
    tirf->setID(value<LSID_Type>("TIRFSettings:1"), true);
    auto inner = std::make_shared<TIRFLightPath>();
    inner->setID(value<LSID_Type>("LightPath:2"), true);
    tirf->setTIRFLightPath(inner, true);
    p.addToAnnotationRef_List(ref<AnnotationRef>("Annotation:1"), true);
    // The map has no identifier; it is not required, so validated writing still succeeds.
    p.setLightPathMap(std::make_shared<Map>(), true);
    p.addToTIRFSettings_List(tirf, true);
    p.addToApertureRef_List(ref<ApertureRef>("OpticalAperture:3"), true);
    // Added after the aperture reference, yet kValidChildren writes it first, because output
    // follows member order.
    p.addToExcitationFilterRef_List(ref<ExcitationFilterRef>("Filter:F1"), true);
    p.setID(value<LSID_Type>("LightPath:1"), true);
}

// Expected children for fillValid: member order rather than insertion order. The nested TIRF light
// path is indented one level deeper, and the map without an identifier is written self-closing.
const std::string kValidChildren =
    "  <ExcitationFilterRef ID=\"Filter:F1\" />\n"
    "  <ApertureRef ID=\"OpticalAperture:3\" />\n"
    "  <TIRFSettings ID=\"TIRFSettings:1\">\n"
    "    <TIRFLightPath ID=\"LightPath:2\" />\n"
    "  </TIRFSettings>\n"
    "  <LightPathMap />\n"
    "  <AnnotationRef ID=\"Annotation:1\" />\n";

}  // namespace

// ---------------------------------------------------------------------------------------
// The light path type: members and operations

TEST(LightPathType, NewObjectHasNothing) {
    LightPath_Type p;
    // A new object has no single members; each getter throws a MerivantOVKException of the form
    // "<member> has no value" rather than returning an empty pointer.
    EXPECT_FALSE(p.hasID());
    EXPECT_FALSE(p.hasName());
    EXPECT_FALSE(p.hasLightPathMap());
    EXPECT_EQ(listSizes(p), kNoItems);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getID(); }), "ID has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getName(); }), "Name has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getLightPathMap(); }), "LightPathMap has no value");
}

TEST(LightPathType, SingleMembersHoldTheObjectsGiven) {
    LightPath_Type p;
    p.setID(value<LSID_Type>("LightPath:1"), true);
    p.setID(nullptr, true);  // an empty pointer counts as absent
    EXPECT_FALSE(p.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getID(); }), "ID has no value");

    auto name = value<Denomination_Type>("Excitation");
    // The setter keeps the shared pointer itself, so the change through getName below is seen
    // through the caller's pointer.
    p.setName(name, true);
    p.getName()->set("Emission", true);  // the held object, not a copy
    EXPECT_EQ(name->get(), "Emission");
    // Reset drops only the path's hold on the object.
    p.resetName();
    EXPECT_FALSE(p.hasName());
    EXPECT_EQ(name->get(), "Emission");  // lives on with its other holder

    auto m = map("LightPathMap:1");
    // Set unvalidated. It is written without validation too, because the path has no ID and a
    // validated write would refuse it.
    p.setLightPathMap(m, false);
    EXPECT_EQ(p.getLightPathMap(), m);
    EXPECT_EQ(p.toXmlString(false), kDecl + "<LightPath>\n  <LightPathMap ID=\"LightPathMap:1\" />\n</LightPath>\n");
}

TEST(LightPathType, ListsShareTheirItems) {
    LightPath_Type p;
    auto lens = std::make_shared<LensSettings>();
    // Getters return the list by value: the pushed copy grows, the member does not.
    p.setLensSettings_List({lens}, true);
    auto copy = p.getLensSettings_List();
    copy.push_back(std::make_shared<LensSettings>());  // a copy of the list ...
    EXPECT_EQ(p.getLensSettings_List().size(), 1u);
    EXPECT_EQ(p.getLensSettings_List()[0], lens);  // ... of the same items

    auto aperture = ref<ApertureRef>("OpticalAperture:1");
    // The same pointer added twice is kept twice; adding does no duplicate check.
    p.addToApertureRef_List(aperture, true);
    p.addToApertureRef_List(aperture, true);
    ASSERT_EQ(p.getApertureRef_List().size(), 2u);
    EXPECT_EQ(p.getApertureRef_List()[1], p.getApertureRef_List()[0]);

    // A group list takes any of its kinds and its base class, in the order added.
    p.addToDetectorSettingsGroup_List(std::make_shared<CameraSettings>(), true);
    p.addToDetectorSettingsGroup_List(std::make_shared<PointDetectorSettings>(), true);
    p.addToDetectorSettingsGroup_List(std::make_shared<DetectorSettings_Type>(), true);
    EXPECT_EQ(typeNames(p.getDetectorSettingsGroup_List()),
              (Strings{"CameraSettings", "PointDetectorSettings", "DetectorSettings_Type"}));

    // Clearing an empty list is allowed and does nothing.
    p.clearTIRFSettings_List();  // already empty
    auto tirf = std::make_shared<TIRFSettings>();
    tirf->setID(value<LSID_Type>("TIRFSettings:1"), true);
    p.addToTIRFSettings_List(tirf, true);
    p.clearTIRFSettings_List();
    EXPECT_TRUE(p.getTIRFSettings_List().empty());
    EXPECT_EQ(tirf->getID()->get(), "TIRFSettings:1");  // its other holder keeps it
}

TEST(LightPathType, TypeQueries) {
    LightPath_Type p;
    // The type name and the XML name differ: LightPath_Type writes the root element LightPath.
    EXPECT_EQ(p.getTypeName(), "LightPath_Type");
    EXPECT_EQ(p.getXMLName(), "LightPath");
    EXPECT_EQ(p.getOVKType(), EOVKType::LIGHT_PATH_TYPE);
    EXPECT_EQ(static_cast<int>(EOVKType::LIGHT_PATH_TYPE), 0x499DF7);
    EXPECT_TRUE(p.getChildren().empty());  // LightPath and TIRFLightPath are not listed

    // One prototype per member kind, 22 in all: the 21 lists, each group under its base class,
    // plus the map under its nested type name. The order is fixed by the class, not by member
    // order.
    const Strings order = {"LightPath_Type::InlineLightPathMap", "LensSettings", "StandardDichroicRef",
                           "ShutterSettings", "EmissionFilterRef", "TIRFSettings", "OpticalAssemblyRef",
                           "ApertureRef", "FilterSet", "PrismSettings", "AnnotationRef",
                           "OpticalApertureSettings_Type", "ConfocalScannerSettings", "LightSourceCouplingRef",
                           "MirroringDeviceSettings", "PolarizationOpticsRef_Type",
                           "AcoustoOpticalDeviceSettings_Type", "LightSourceSettings", "DetectorSettings_Type",
                           "GenericFilterRef", "ElectroOpticalDeviceSettings_Type", "ExcitationFilterRef"};
    const auto first = p.getSubElements();
    const auto second = p.getSubElements();
    EXPECT_EQ(typeNames(first), order);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], second[i]);  // new objects every call

    auto tirfPath = std::make_shared<TIRFLightPath>();
    // fromBase returns the same pointer when the object is a LightPath_Type or a subclass such as
    // TIRFLightPath; any other class, or a null pointer, gives null.
    EXPECT_EQ(LightPath_Type::fromBase(tirfPath), tirfPath);
    EXPECT_EQ(LightPath_Type::fromBase(std::make_shared<LightSourceSettings>()), nullptr);
    EXPECT_EQ(LightPath_Type::fromBase(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------
// The light path map

TEST(LightPathMap, TypeQueriesAndOperations) {
    Map m;
    // The map's type name is nested in its owner's, while its XML element is plain LightPathMap.
    EXPECT_EQ(m.getTypeName(), "LightPath_Type::InlineLightPathMap");
    EXPECT_EQ(m.getXMLName(), "LightPathMap");
    EXPECT_EQ(m.getOVKType(), EOVKType::LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP);
    EXPECT_EQ(static_cast<int>(EOVKType::LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP), 0xE35D5A);
    EXPECT_TRUE(m.getChildren().empty());
    EXPECT_FALSE(m.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getID(); }), "ID has no value");
    m.setID(nullptr, true);
    EXPECT_FALSE(m.hasID());
    // Upcast first, so that fromBase receives a base pointer and must give back the same pointer.
    auto base = std::static_pointer_cast<OVKBaseClass>(std::make_shared<Map>());
    EXPECT_EQ(Map::fromBase(base), base);
    EXPECT_EQ(Map::fromBase(std::make_shared<LightPath_Type>()), nullptr);
}

TEST(LightPathMap, WritesAndReadsItsIdentifier) {
    Map m;
    // The identifier is never required.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<LightPathMap />\n");
    m.setID(value<LSID_Type>("LightPathMap:1"), true);
    EXPECT_EQ(m.toXmlString(true), kDecl + "<LightPathMap ID=\"LightPathMap:1\" />\n");

    // Unknown attributes and unknown children are ignored on read.
    m.fromXmlString("<LightPathMap ID=\"LightPathMap:2\" Other=\"x\"><Unknown /></LightPathMap>", true);
    EXPECT_EQ(m.getID()->get(), "LightPathMap:2");
    m.fromXmlString("<LightPathMap />", true);  // the attribute is reset before it is read
    EXPECT_FALSE(m.hasID());

    m.setID(value<LSID_Type>("LightPathMap:1"), true);
    // A wrong root fails whether or not validation is on. The message names the map as
    // LightPath_Type::LightPathMap, which is not its type name.
    for (bool validate : {false, true}) {
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<LightPath ID=\"LightPath:1\" />", validate); }),
                  "Failed to parse XML in LightPath_Type::LightPathMap: root element should be LightPathMap but is LightPath");
    }
    // Unparsable text keeps only a fixed prefix; the rest of the message comes from the parser.
    EXPECT_TRUE(hasText(messageOf<MerivantOVKException>([&] { m.fromXmlString("<LightPathMap", false); }),
                        "Failed to parse XML in LightPath_Type::LightPathMap: "));
    // The failed reads above left the earlier identifier, so root and parse failures happen before
    // any reset.
    EXPECT_EQ(m.getID()->get(), "LightPathMap:1");
    // The pattern check fails only when validation is on; the identifier was cleared before that
    // check.
    EXPECT_TRUE(hasText(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString("<LightPathMap ID=\"bad\" />", true); }),
                        "Invalid LSID_Type value bad"));
    EXPECT_FALSE(m.hasID());  // reset before the value failed
}

TEST(LightPathMap, ReadsJson) {
    Map m;
    // Unknown JSON keys are ignored.
    m.fromJsonString(R"({"ID":"LightPathMap:1","Unknown":3})", true);
    EXPECT_EQ(m.getID()->get(), "LightPathMap:1");
    // An empty object, a null identifier, and values that are not objects all leave the identifier
    // as it was. Map reading never resets its single member.
    for (const char* json : {"{}", R"({"ID":null})", "null", "[]", "7"}) {
        m.fromJsonString(json, true);
        EXPECT_EQ(m.getID()->get(), "LightPathMap:1") << json;
    }
    // A wrongly typed value raises nlohmann's type error, not a library exception.
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"ID":5})", true); }), "type must be string, but is number"));
    // rfind with start 0 equals 0 only when the message begins with the prefix; the rest is the
    // parser's own text.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in LightPath_Type::LightPathMap: ", 0),
              0u);
    EXPECT_TRUE(hasText(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(R"({"ID":"bad"})", true); }),
                        "Invalid LSID_Type value bad"));
    // With validation off the pattern is not checked, and "bad" is stored as read.
    m.fromJsonString(R"({"ID":"bad"})", false);
    EXPECT_EQ(m.getID()->get(), "bad");
}

namespace {

// A position with both of its required attributes, each set with validation on.
std::shared_ptr<Position> position(const std::string& id, int order) {
    auto p = std::make_shared<Position>();
    p->setID(value<LSID_Type>(id), true);
    p->setOrder(ovktest::number<PositiveInt_Type>(order), true);
    return p;
}

// Collects each position's order, giving -1 where Order is absent. The sentinel cannot clash,
// since even an unvalidated read of Order 0 yields 0.
std::vector<int> orders(const Map& m) {
    std::vector<int> out;
    for (const auto& p : m.getOpticalComponentPosition_List()) out.push_back(p->hasOrder() ? p->getOrder()->get() : -1);
    return out;
}

}  // namespace

TEST(LightPathMapPositions, TypeQueriesAndOperations) {
    Position p;
    EXPECT_EQ(p.getTypeName(), "LightPath_Type::InlineLightPathMap::InlineOpticalComponentPosition");
    EXPECT_EQ(p.getXMLName(), "OpticalComponentPosition");
    EXPECT_EQ(p.getOVKType(), EOVKType::LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP_INLINE_OPTICAL_COMPONENT_POSITION);
    EXPECT_EQ(static_cast<int>(EOVKType::LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP_INLINE_OPTICAL_COMPONENT_POSITION), 0x1E4D14);
    EXPECT_TRUE(p.getChildren().empty());
    EXPECT_TRUE(p.getSubElements().empty());
    EXPECT_EQ(typeNames(Map().getSubElements()), Strings{"LightPath_Type::InlineLightPathMap::InlineOpticalComponentPosition"});
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.getOrder(); }), "Order has no value");
    // createElementFromType builds a new object of the class its enumerator names; here it yields
    // a position.
    EXPECT_EQ(OVKUtils::createElementFromType(EOVKType::LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP_INLINE_OPTICAL_COMPONENT_POSITION)->getTypeName(),
              p.getTypeName());

    // One position in two maps: both write it, a change through one is seen through the other.
    auto shared = position("Lens:1", 1);
    Map a, b;
    a.addToOpticalComponentPosition_List(shared, true);
    b.setOpticalComponentPosition_List({shared}, true);
    a.getOpticalComponentPosition_List()[0]->setOrder(ovktest::number<PositiveInt_Type>(4), true);
    EXPECT_EQ(b.toXmlString(true), kDecl + "<LightPathMap>\n  <OpticalComponentPosition ID=\"Lens:1\" Order=\"4\" />\n</LightPathMap>\n");
    // Clearing a empties only a's list. With no ID and no positions, the map is written
    // self-closing.
    a.clearOpticalComponentPosition_List();
    EXPECT_EQ(a.toXmlString(true), kDecl + "<LightPathMap />\n");
}

TEST(LightPathMapPositions, WriterMessagesInOrder) {
    auto p = std::make_shared<Position>();
    Map m;
    m.setID(value<LSID_Type>("LightPathMap:1"), true);
    m.addToOpticalComponentPosition_List(position("Filter:F1", 2), true);
    m.addToOpticalComponentPosition_List(p, true);
    // Validated writing reports the first missing attribute it meets. The first position is
    // complete, so the message comes from the second, and ID is checked before Order.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut ID in InlineOpticalComponentPosition is required");
    p->setID(value<LSID_Type>("Lens:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut Order in InlineOpticalComponentPosition is required");
    // Unvalidated writing silently leaves out the missing Order, writing just the attributes
    // present.
    EXPECT_EQ(m.toXmlString(false), kDecl +
                                        "<LightPathMap ID=\"LightPathMap:1\">\n"
                                        "  <OpticalComponentPosition ID=\"Filter:F1\" Order=\"2\" />\n"
                                        "  <OpticalComponentPosition ID=\"Lens:1\" />\n"
                                        "</LightPathMap>\n");
    // An empty position writes a self-closing element.
    EXPECT_EQ(Position().toXmlString(false), kDecl + "<OpticalComponentPosition />\n");
}

TEST(LightPathMapPositions, ReadsXml) {
    // Equal, descending and gapped orders are kept in document order.
    const std::string text = kDecl +
                             "<LightPathMap>\n"
                             "  <OpticalComponentPosition ID=\"Lens:1\" Order=\"5\" />\n"
                             "  <OpticalComponentPosition ID=\"Lens:2\" Order=\"5\" />\n"
                             "  <OpticalComponentPosition ID=\"Filter:F1\" Order=\"2\" />\n"
                             "  <OpticalComponentPosition ID=\"Mirror:1\" Order=\"9\" />\n"
                             "</LightPathMap>\n";
    Map m;
    m.fromXmlString(text, true);
    EXPECT_EQ(orders(m), (std::vector<int>{5, 5, 2, 9}));
    // The written text equals the input exactly, so the document's declaration and two-space
    // indentation match the writer's.
    EXPECT_EQ(m.toXmlString(true), text);
    // An unknown child is skipped; a position with no attributes is kept when validation is off.
    m.fromXmlString("<LightPathMap><Other /><OpticalComponentPosition /></LightPathMap>", false);
    EXPECT_EQ(orders(m), std::vector<int>{-1});
    // Reading a map with no positions empties the list, since the list is reset before reading.
    m.fromXmlString("<LightPathMap />", false);
    EXPECT_TRUE(m.getOpticalComponentPosition_List().empty());

    // A failing position is not added; those before it stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString("<LightPathMap><OpticalComponentPosition ID=\"Lens:1\" Order=\"1\" />"
                                  "<OpticalComponentPosition ID=\"Lens:2\" /></LightPathMap>",
                                  true);
              }),
              "Attribut Order in InlineOpticalComponentPosition is required");
    // Only the first position remains: the list was reset at the start and the failing second one
    // was never added.
    EXPECT_EQ(orders(m), std::vector<int>{1});

    Position p;
    // Order is set to 3 so the test can see whether the failed read touches it.
    p.setOrder(ovktest::number<PositiveInt_Type>(3), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<OpticalComponentPosition ID=\"Lens:1\" />", true); }),
              "Attribut Order in InlineOpticalComponentPosition is required");
    EXPECT_EQ(p.getID()->get(), "Lens:1");  // read and stored before the failure
    // Order still holds 3, so the missing-attribute check throws before Order is reset.
    EXPECT_EQ(p.getOrder()->get(), 3);
    // The ID check also fires when Order is present.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<OpticalComponentPosition Order=\"1\" />", true); }),
              "Attribut ID in InlineOpticalComponentPosition is required");
    // Without validation a missing Order is not an error and clears the old value.
    p.fromXmlString("<OpticalComponentPosition ID=\"Lens:1\" />", false);
    EXPECT_FALSE(p.hasOrder());
    // Order 0 fails PositiveInt_Type validation; without validation, 0 is stored as read.
    EXPECT_THROW(p.fromXmlString("<OpticalComponentPosition ID=\"Lens:1\" Order=\"0\" />", true), MerivantOVKValidationException);
    p.fromXmlString("<OpticalComponentPosition ID=\"Lens:1\" Order=\"0\" />", false);
    EXPECT_EQ(p.getOrder()->get(), 0);
    for (bool validate : {false, true}) {
        // Non-numeric Order text raises std::invalid_argument whether or not validation is on;
        // this standard exception is not wrapped in the library's own.
        EXPECT_THROW(p.fromXmlString("<OpticalComponentPosition ID=\"Lens:1\" Order=\"x\" />", validate), std::invalid_argument);
        // A wrong root is refused under either flag; the message names the position as
        // OpticalComponentPosition inside the map's nested name.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("<LightPathMap />", validate); }),
                  "Failed to parse XML in LightPath_Type::InlineLightPathMap::OpticalComponentPosition: "
                  "root element should be OpticalComponentPosition but is LightPathMap");
    }
}

TEST(LightPathMapPositions, ReadsJson) {
    Map m;
    // Elements that are not objects still add a position, with nothing read into it. Order 1.9 is
    // read as 1, so a fractional number is cut to its integer part.
    m.fromJsonString(R"({"ID":"LightPathMap:1","OpticalComponentPosition":[{"ID":"Lens:1","Order":3},7,null,{"Order":1.9}]})", true);
    EXPECT_EQ(orders(m), (std::vector<int>{3, -1, -1, 1}));  // elements that are not objects read nothing
    EXPECT_EQ(m.getOpticalComponentPosition_List()[0]->getID()->get(), "Lens:1");
    // Before each read one position is added; an empty object, a null list and a null document
    // each empty the list but keep the map's identifier.
    for (const char* json : {"{}", R"({"OpticalComponentPosition":null})", "null"}) {
        m.addToOpticalComponentPosition_List(position("Lens:1", 1), true);
        m.fromJsonString(json, true);
        EXPECT_TRUE(m.getOpticalComponentPosition_List().empty()) << json;
        EXPECT_EQ(m.getID()->get(), "LightPathMap:1") << json;
    }
    Position p;
    p.fromJsonString(R"({"ID":"Lens:1","Order":2})", true);
    p.fromJsonString(R"({"ID":null})", true);
    p.fromJsonString("[1]", true);
    EXPECT_EQ(p.getID()->get(), "Lens:1");
    EXPECT_EQ(p.getOrder()->get(), 2);
    // A string order raises nlohmann's type error rather than being converted.
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"Order":"2"})", true); }), "type must be number, but is string"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString("{", true); })
                  .rfind("Failed to parse JSON in LightPath_Type::InlineLightPathMap::OpticalComponentPosition: ", 0),
              0u);
    // Through the light path.
    LightPath lp;
    // The light path hands its LightPathMap object to the map's reader, which reads the positions
    // in turn.
    lp.fromJsonString(R"({"LightPathMap":{"OpticalComponentPosition":[{"ID":"Lens:1","Order":1}]}})", true);
    EXPECT_EQ(orders(*lp.getLightPathMap()), std::vector<int>{1});
}

// ---------------------------------------------------------------------------------------
// Light path XML

TEST(LightPathXml, EmptyPath) {
    LightPath_Type p;
    // Without validation the empty path writes a self-closing root. With validation the missing ID
    // is reported under the name LightPath.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<LightPath />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut ID in LightPath is required");
}

TEST(LightPathXml, WritesEveryListInMemberOrder) {
    // A LightPath_Type writes the root LightPath, as the expected text shows.
    LightPath_Type p;
    fillEveryList(p);
    // The group bases and the polarization optics reference are left out without a message.
    EXPECT_EQ(p.toXmlString(false), everyListXml("LightPath", false));
}

TEST(LightPathXml, ValidatedTextEqualsUnvalidated) {
    LightPath_Type p;
    fillValid(p);
    // Name is added so that both attributes appear. The two texts are equal because the writer
    // adds no default values under either flag.
    p.setName(value<Denomination_Type>("Excitation"), true);
    const std::string expected = kDecl + "<LightPath ID=\"LightPath:1\" Name=\"Excitation\">\n" + kValidChildren + "</LightPath>\n";
    EXPECT_EQ(p.toXmlString(true), expected);
    EXPECT_EQ(p.toXmlString(false), expected);
}

TEST(LightPathXml, WriterMessagesInOrder) {
    LightPath_Type p;
    fillValid(p);
    // Four defects are made: a prism and a shutter without identifiers, and identifiers removed
    // from the nested TIRF light path, the TIRF settings and the path.
    auto tirf = p.getTIRFSettings_List()[0];
    p.addToPrismSettings_List(std::make_shared<PrismSettings>(), true);
    p.addToShutterSettings_List(std::make_shared<ShutterSettings>(), true);
    tirf->getTIRFLightPath()->resetID();
    tirf->resetID();
    p.resetID();
    // Each failure in turn: the path's own identifier, then its members in writing order,
    // each in its own class's words; the TIRF light path's in the light path type's.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"Attribut ID in LightPath is required", [&] { p.setID(value<LSID_Type>("LightPath:1"), true); }},
        {"Attribut ID in PrismSettings is required", [&] { p.clearPrismSettings_List(); }},
        {"Attribut ID in ShutterSettings is required", [&] { p.clearShutterSettings_List(); }},
        {"Attribut ID in TIRFSettings is required", [&] { tirf->setID(value<LSID_Type>("TIRFSettings:1"), true); }},
        {"Attribut ID in LightPath is required", [&] { tirf->getTIRFLightPath()->setID(value<LSID_Type>("LightPath:2"), true); }},
    };
    // Each round expects the current first failure, then runs the lambda that supplies the missing
    // value or drops the bad item, so the next round meets the next failure. The order checked is:
    // own ID, prism, shutter, TIRF settings, nested path.
    for (const auto& [message, fix] : steps) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), message);
        fix();
    }
    // With every defect handled, the validated text equals fillValid's text without a Name.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<LightPath ID=\"LightPath:1\">\n" + kValidChildren + "</LightPath>\n");
}

TEST(LightPathXml, ReadsBackWhatItWrote) {
    LightPath_Type written;
    fillEveryList(written);
    LightPath_Type p;
    // Read without validation, because the filled path has items without their identifiers.
    p.fromXmlString(written.toXmlString(false), false);
    EXPECT_EQ(p.getID()->get(), "LightPath:1");
    EXPECT_EQ(p.getName()->get(), "Excitation");
    EXPECT_EQ(p.getLightPathMap()->getID()->get(), "LightPathMap:1");
    // Groups ordered by class; group bases and polarization optics references are gone.
    EXPECT_EQ(typeNames(p.getOpticalApertureSettingsGroup_List()),
              (Strings{"PinholeSettings", "DiffractionGratingSettings", "MaskingPlateSettings"}));
    EXPECT_EQ(typeNames(p.getDetectorSettingsGroup_List()),
              (Strings{"GenericDetectorSettings", "PointDetectorSettings", "CameraSettings"}));
    EXPECT_EQ(typeNames(p.getAcoustoOpticalDeviceSettingsGroup_List()),
              (Strings{"AcoustoOpticalDeflectorSettings", "AcoustoOpticalBeamSplitterSettings"}));
    EXPECT_EQ(typeNames(p.getElectroOpticalDeviceSettingsGroup_List()),
              (Strings{"DeformableMirrorSettings", "LiquidCrystalTuneableFilterSettings", "PockelCellSettings"}));
    // One item per list, except the groups: aperture 3, detector 3, electro-optical 3,
    // acousto-optical 2. The four base objects and the polarization reference are lost, so index
    // 12 is 0.
    std::vector<size_t> sizes(21, 1);
    sizes[11] = sizes[15] = sizes[18] = 3;
    sizes[17] = 2;
    sizes[12] = 0;
    EXPECT_EQ(listSizes(p), sizes);
    // Writing the read path gives the read-back form of everyListXml: same children, each group
    // reversed.
    EXPECT_EQ(p.toXmlString(false), everyListXml("LightPath", true));

    LightPath_Type valid;
    fillValid(valid);
    LightPath_Type q;
    // A validated round trip reproduces the validated text. The nested light path is read into a
    // TIRFLightPath object, not a plain path.
    q.fromXmlString(valid.toXmlString(true), true);
    EXPECT_EQ(q.toXmlString(true), valid.toXmlString(true));
    EXPECT_EQ(q.getTIRFSettings_List()[0]->getTIRFLightPath()->getTypeName(), "TIRFLightPath");
}

TEST(LightPathXml, ReadsAnyRootAndGathersEachList) {
    LightPath_Type p;
    // A reference set beforehand, to show that an XML read empties this list too.
    p.addToPolarizationOpticsRef_List(ref<PolarizationOpticsRef_Type>("PolarizationOptics:1"), false);
    // The base reader takes the root TIRFLightPath. Unknown attributes, text and elements are
    // skipped, and the ApertureRef inside Group is not read.
    p.fromXmlString("<TIRFLightPath ID=\"LightPath:1\" Unknown=\"u\">text"
                    "<ApertureRef ID=\"OpticalAperture:1\" /><LensSettings /><Unknown />"
                    "<CameraSettings /><ApertureRef ID=\"OpticalAperture:2\" /><GenericDetectorSettings />"
                    "<PolarizationOpticsRef ID=\"PolarizationOptics:2\" />"
                    "<LightPathMap ID=\"LightPathMap:1\" /><LightPathMap ID=\"LightPathMap:2\" />"
                    "<Group><ApertureRef ID=\"OpticalAperture:3\" /></Group></TIRFLightPath>",
                    false);
    EXPECT_EQ(p.getID()->get(), "LightPath:1");
    EXPECT_EQ(ids(p.getApertureRef_List()), (Strings{"OpticalAperture:1", "OpticalAperture:2"}));  // direct children only
    EXPECT_EQ(p.getLensSettings_List().size(), 1u);
    // GenericDetectorSettings comes first though CameraSettings appears first in the text, so
    // group items are gathered kind by kind.
    EXPECT_EQ(typeNames(p.getDetectorSettingsGroup_List()), (Strings{"GenericDetectorSettings", "CameraSettings"}));
    EXPECT_TRUE(p.getPolarizationOpticsRef_List().empty());  // emptied, and read from JSON only
    // Of two LightPathMap children only the first is read.
    EXPECT_EQ(p.getLightPathMap()->getID()->get(), "LightPathMap:1");  // the first map
}

TEST(LightPathXml, ReadResetsAttributesAndListsButKeepsAnAbsentMap) {
    LightPath_Type p;
    fillEveryList(p);
    // The map pointer is kept, to show that a read without a map keeps the very same object.
    auto m = p.getLightPathMap();
    // Attributes and lists are reset before reading; the absent map is not.
    p.fromXmlString("<LightPath />", false);
    EXPECT_FALSE(p.hasID());
    EXPECT_FALSE(p.hasName());
    EXPECT_EQ(listSizes(p), kNoItems);
    EXPECT_EQ(p.getLightPathMap(), m);
}

TEST(LightPathXml, ReaderFailures) {
    LightPath_Type p;
    fillEveryList(p);
    // List sizes before the failing reads, compared after each one.
    const auto before = listSizes(p);
    // Nothing changes when the identifier is missing, or the text does not parse.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<LightPath Name=\"n\" />", true); }),
              "Attribut ID in LightPath is required");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("", true); }),
              "Failed to parse XML in LightPath: No document element found");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("<LightPath ID=\"LightPath:1\">", true); })
                  .rfind("Failed to parse XML in LightPath: ", 0),
              0u);
    // ID and lists are untouched: the missing-ID check and the parse failures come before any
    // reset.
    EXPECT_EQ(p.getID()->get(), "LightPath:1");
    EXPECT_EQ(listSizes(p), before);

    // An empty identifier is present, then refused by its value type after the reset.
    EXPECT_TRUE(hasText(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<LightPath ID=\"\" Name=\"n\" />", true); }),
                        "Invalid LSID_Type value "));
    // ID is absent while Name keeps its old value, so the identifier is reset and checked before
    // Name is reached.
    EXPECT_FALSE(p.hasID());
    EXPECT_EQ(p.getName()->get(), "Excitation");
    EXPECT_EQ(listSizes(p), before);

    // An item its class refuses: the lists before it are read, its own holds the items before
    // it, the later lists and the map are as they were.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  p.fromXmlString("<LightPath ID=\"LightPath:2\"><ApertureRef ID=\"OpticalAperture:1\" />"
                                  "<PrismSettings ID=\"Prism:1\" /><PrismSettings /><ShutterSettings />"
                                  "<LightPathMap ID=\"LightPathMap:2\" /></LightPath>",
                                  true);
              }),
              "Attribut ID in PrismSettings is required");
    // The new identifier was read, and Name was reset because the text has none.
    EXPECT_EQ(p.getID()->get(), "LightPath:2");
    EXPECT_FALSE(p.hasName());
    std::vector<size_t> after(21, 0);
    after[9] = 1;   // ApertureRef
    after[13] = 1;  // PrismSettings: the one before the failure
    // From index 14 on, shutter through annotations, the lists keep their earlier sizes; reading
    // stopped at the prism.
    std::copy(before.begin() + 14, before.end(), after.begin() + 14);
    EXPECT_EQ(listSizes(p), after);
    // The map child comes after the failure in reading order, so the old map remains.
    EXPECT_EQ(p.getLightPathMap()->getID()->get(), "LightPathMap:1");
}

TEST(LightPathXml, Files) {
    ovktest::TempDir dir;
    LightPath p;
    fillValid(p);
    const std::string path = dir.file("path.xml");
    // The file holds exactly the text toXmlString writes.
    p.toXmlFile(path, true);
    EXPECT_EQ(ovktest::readText(path), p.toXmlString(true));
    LightPath q;
    q.fromXmlFile(path, true);
    EXPECT_EQ(q.toXmlString(true), p.toXmlString(true));

    // The JSON reader ignores the file name's .xml ending. The short form "Iris/3" becomes the
    // reference OpticalAperture:3.
    ovktest::writeText(path, R"({"ID":"LightPath:9","Aperture":"Iris/3"})");
    q.fromJsonFile(path, true);
    EXPECT_EQ(q.getID()->get(), "LightPath:9");
    EXPECT_EQ(ids(q.getApertureRef_List()), Strings{"OpticalAperture:3"});

    // The path sits in a directory that does not exist, so opening fails for both reading and
    // writing.
    const std::string missing = dir.file("none/path.xml");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { q.fromXmlFile(missing, true); }), "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { q.fromJsonFile(missing, true); }), "Failed to open " + missing);
    // The qualified call reaches LightPath_Type's file reader, which reports the same message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { q.LightPath_Type::fromXmlFile(missing, true); }), "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.toXmlFile(missing, true); }), "Failed to open " + missing);
    // The base writer, called through the qualification, writes a file equal to the base's own
    // string.
    p.LightPath_Type::toXmlFile(dir.file("type.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("type.xml")), p.LightPath_Type::toXmlString(true));
}

// ---------------------------------------------------------------------------------------
// Light path JSON

TEST(LightPathJson, ReadsEveryKeyInOrder) {
    LightPath_Type p;
    // Every list key takes an array of objects; group lists use keys ending in Group, and the
    // unknown key is ignored.
    p.fromJsonString(R"({
        "ID": "LightPath:1", "Name": "Excitation",
        "LightSourceSettings": [{"ID": "LightSource:1"}],
        "LightSourceCouplingRef": [{"ID": "LightSourceCoupling:1"}],
        "ExcitationFilterRef": [{"ID": "Filter:1"}],
        "StandardDichroicRef": [{"ID": "Mirror:1"}],
        "EmissionFilterRef": [{"ID": "Filter:2"}],
        "FilterSet": [{"ID": "FilterSet:1"}],
        "GenericFilterRef": [{"ID": "Filter:3"}],
        "LensSettings": [{"ID": "Lens:1"}],
        "MirroringDeviceSettings": [{"ID": "Mirror:2"}],
        "ApertureRef": [{"ID": "OpticalAperture:1"}],
        "OpticalAssemblyRef": [{"ID": "OpticalAssembly:1"}],
        "OpticalApertureSettingsGroup": [{"ID": "OpticalAperture:2"}, {"ID": "OpticalAperture:3"}],
        "PolarizationOpticsRef": [{"ID": "PolarizationOptics:1"}],
        "PrismSettings": [{"ID": "Prism:1"}],
        "ShutterSettings": [{"ID": "OpticalAperture:4"}],
        "DetectorSettingsGroup": [{"ID": "Detector:1"}],
        "ConfocalScannerSettings": [{"ID": "ConfocalScanner:1"}],
        "AcoustoOpticalDeviceSettingsGroup": [{"ID": "AcoustoOpticalDevice:1"}],
        "ElectroOpticalDeviceSettingsGroup": [{"ID": "ElectroOpticalDevice:1"}],
        "TIRFSettings": [{"ID": "TIRFSettings:1", "TIRFLightPath": {"ID": "LightPath:2"}}],
        "LightPathMap": {"ID": "LightPathMap:1"},
        "AnnotationRef": [{"ID": "Annotation:1"}],
        "Unknown": [1, 2]
    })",
                     true);
    EXPECT_EQ(p.getID()->get(), "LightPath:1");
    EXPECT_EQ(p.getName()->get(), "Excitation");
    // One item in each list, two in the optical aperture group at index 11.
    std::vector<size_t> sizes(21, 1);
    sizes[11] = 2;
    EXPECT_EQ(listSizes(p), sizes);
    EXPECT_EQ(ids(p.getExcitationFilterRef_List()), Strings{"Filter:1"});
    EXPECT_EQ(ids(p.getPolarizationOpticsRef_List()), Strings{"PolarizationOptics:1"});
    EXPECT_EQ(p.getLightPathMap()->getID()->get(), "LightPathMap:1");
    EXPECT_EQ(p.getTIRFSettings_List()[0]->getTIRFLightPath()->getID()->get(), "LightPath:2");
    // Group items and polarization optics references are objects of the base classes, which
    // no XML list writes.
    EXPECT_EQ(typeNames(p.getOpticalApertureSettingsGroup_List()),
              (Strings{"OpticalApertureSettings_Type", "OpticalApertureSettings_Type"}));
    EXPECT_EQ(typeNames(p.getDetectorSettingsGroup_List()), Strings{"DetectorSettings_Type"});
    EXPECT_EQ(typeNames(p.getAcoustoOpticalDeviceSettingsGroup_List()), Strings{"AcoustoOpticalDeviceSettings_Type"});
    EXPECT_EQ(typeNames(p.getElectroOpticalDeviceSettingsGroup_List()), Strings{"ElectroOpticalDeviceSettings_Type"});
    EXPECT_EQ(typeNames(p.getPolarizationOpticsRef_List()), Strings{"PolarizationOpticsRef_Type"});
    // None of those base objects appear in the written XML, while ordinary references are still
    // written.
    const std::string xml = p.toXmlString(false);
    for (const char* left : {"OpticalApertureSettings", "DetectorSettings", "AcoustoOptical", "ElectroOptical", "Polarization"})
        EXPECT_FALSE(hasText(xml, left)) << left;
    EXPECT_TRUE(hasText(xml, "<ExcitationFilterRef ID=\"Filter:1\" />"));
}

TEST(LightPathJson, ShortForms) {
    // One short-form key: its JSON key, the prefix its identifiers get, and the accessor of the
    // list it fills.
    struct Row {
        const char* key;
        std::string prefix;
        std::function<Strings(const LightPath_Type&)> ids;
    };
    const std::vector<Row> rows = {
        {"LightSourceCoupling", "LightSourceCoupling:", [](const LightPath_Type& p) { return ids(p.getLightSourceCouplingRef_List()); }},
        {"ExcitationFilter", "Filter:", [](const LightPath_Type& p) { return ids(p.getExcitationFilterRef_List()); }},
        {"StandardDichroic", "Mirror:", [](const LightPath_Type& p) { return ids(p.getStandardDichroicRef_List()); }},
        {"EmissionFilter", "Filter:", [](const LightPath_Type& p) { return ids(p.getEmissionFilterRef_List()); }},
        {"GenericFilter", "Filter:", [](const LightPath_Type& p) { return ids(p.getGenericFilterRef_List()); }},
        {"Aperture", "OpticalAperture:", [](const LightPath_Type& p) { return ids(p.getApertureRef_List()); }},
        {"OpticalAssembly", "OpticalAssembly:", [](const LightPath_Type& p) { return ids(p.getOpticalAssemblyRef_List()); }},
        {"Annotation", "Annotation:", [](const LightPath_Type& p) { return ids(p.getAnnotationRef_List()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const std::string key = row.key;
        const std::string P = row.prefix;
        LightPath_Type p;
        // The ordinary key's items follow the short form's, whatever the order of the keys.
        p.fromJsonString(nlohmann::json{{key + "Ref", {{{"ID", P + "9"}}}}, {key, {"na", "Iris/3", "a/b/c", "NA", "F1"}}}.dump(),
                         false);
        EXPECT_EQ(row.ids(p), (Strings{P + "3", P + "b/c", P + "NA", P + "F1", P + "9"}));
        p.fromJsonString(nlohmann::json{{key, "Iris/4"}}.dump(), false);  // one text, one reference
        EXPECT_EQ(row.ids(p), Strings{P + "4"});
        // nlohmann's default object keeps keys sorted, so "a" is read before "b"; "x/2" gives 2.
        p.fromJsonString(nlohmann::json{{key, {{"b", "x/2"}, {"a", "1"}}}}.dump(), false);  // values in key order
        EXPECT_EQ(row.ids(p), (Strings{P + "1", P + "2"}));
        // Only "na" was given, so the list is left empty.
        p.fromJsonString(nlohmann::json{{key, "na"}}.dump(), false);
        EXPECT_TRUE(row.ids(p).empty());
        // A number among the texts raises nlohmann's type error.
        EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(nlohmann::json{{key, {3}}}.dump(), false); }),
                            "type must be string, but is number"));
    }
}

TEST(LightPathJson, NullAndNonObjectValues) {
    // A null key keeps its member; "{}" and every value that is not an object empty the lists
    // of the light path type and keep its single members.
    for (const char* json : {"{}", R"({"ID":null,"Name":null,"LightPathMap":null,"LensSettings":null,"Aperture":null})",
                             "[]", "\"text\"", "3", "null"}) {
        SCOPED_TRACE(json);
        LightPath_Type p;
        fillEveryList(p);
        // The flag is on, yet no validation error arises, since no key carries a value to check.
        p.fromJsonString(json, true);
        EXPECT_EQ(p.getID()->get(), "LightPath:1");
        EXPECT_EQ(p.getName()->get(), "Excitation");
        EXPECT_EQ(p.getLightPathMap()->getID()->get(), "LightPathMap:1");
        // Even the null "LensSettings" and "Aperture" keys leave their lists empty, because the
        // lists are reset before keys are read.
        EXPECT_EQ(listSizes(p), kNoItems);
    }
}

TEST(LightPathJson, Failures) {
    LightPath_Type p;
    fillEveryList(p);
    const auto before = listSizes(p);
    // A parse failure happens before any reset, so the lists keep their sizes.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString("{\"ID\":", true); }).rfind("Failed to parse JSON in LightPath: ", 0),
              0u);
    EXPECT_EQ(listSizes(p), before);

    // A short-form element that is not a text: the rows before it are complete, the failing
    // list keeps what it read, the later lists keep their earlier content.
    EXPECT_TRUE(hasText(typeError([&] {
                            // Name is read, the first two lists are reset, and the short form adds
                            // F1 before failing on 3; LensSettings is never reached.
                            p.fromJsonString(R"({"Name":"Emission","ExcitationFilter":["F1",3,"F2"],"LensSettings":[{}]})", true);
                        }),
                        "type must be string, but is number"));
    EXPECT_EQ(p.getName()->get(), "Emission");
    EXPECT_EQ(ids(p.getExcitationFilterRef_List()), Strings{"Filter:F1"});
    // Indices 0 and 1 are emptied, index 2 holds the one reference read, and from index 3 on the
    // sizes are unchanged.
    std::vector<size_t> after = before;
    after[0] = after[1] = 0;
    after[2] = 1;
    EXPECT_EQ(listSizes(p), after);

    // The flag reaches the members' readers: the identifier's pattern check.
    EXPECT_TRUE(hasText(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"ID":"bad"})", true); }),
                        "Invalid LSID_Type value bad"));
    // A failed validated JSON read keeps the old identifier, whereas the XML reader clears it
    // before the check.
    EXPECT_EQ(p.getID()->get(), "LightPath:1");
    p.fromJsonString(R"({"ID":"bad"})", false);
    EXPECT_EQ(p.getID()->get(), "bad");
}

// ---------------------------------------------------------------------------------------
// LightPath and TIRFLightPath

TEST(LightPathElements, TypeQueries) {
    LightPath lp;
    TIRFLightPath tp;
    EXPECT_EQ(lp.getTypeName(), "LightPath");
    EXPECT_EQ(lp.getXMLName(), "LightPath");
    EXPECT_EQ(lp.getOVKType(), EOVKType::LIGHT_PATH);
    EXPECT_EQ(static_cast<int>(EOVKType::LIGHT_PATH), 0x2ECE80);
    EXPECT_EQ(tp.getTypeName(), "TIRFLightPath");
    EXPECT_EQ(tp.getXMLName(), "TIRFLightPath");
    EXPECT_EQ(tp.getOVKType(), EOVKType::TIRF_LIGHT_PATH);
    EXPECT_EQ(static_cast<int>(EOVKType::TIRF_LIGHT_PATH), 0x011EA6);
    // Both subclasses report no children and no sub-elements of their own.
    for (const OVKBaseClass* o : {static_cast<const OVKBaseClass*>(&lp), static_cast<const OVKBaseClass*>(&tp)}) {
        EXPECT_TRUE(o->getChildren().empty());
        EXPECT_TRUE(o->getSubElements().empty());  // not the light path type's
    }
    auto l = std::make_shared<LightPath>();
    auto t = std::make_shared<TIRFLightPath>();
    EXPECT_EQ(LightPath::fromBase(l), l);
    EXPECT_EQ(TIRFLightPath::fromBase(t), t);
    // fromBase matches the exact class here: LightPath and TIRFLightPath refuse each other and
    // their common base.
    EXPECT_EQ(LightPath::fromBase(t), nullptr);
    EXPECT_EQ(TIRFLightPath::fromBase(l), nullptr);
    EXPECT_EQ(LightPath::fromBase(std::make_shared<LightPath_Type>()), nullptr);
    EXPECT_EQ(TIRFLightPath::fromBase(nullptr), nullptr);

    // Each enumerator gives a non-null object of the class named beside it.
    const std::vector<std::pair<EOVKType, std::string>> made = {
        {EOVKType::LIGHT_PATH_TYPE, "LightPath_Type"},
        {EOVKType::LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP, "LightPath_Type::InlineLightPathMap"},
        {EOVKType::LIGHT_PATH, "LightPath"},
        {EOVKType::TIRF_LIGHT_PATH, "TIRFLightPath"},
        {EOVKType::TIRF_SETTINGS, "TIRFSettings"}};
    for (const auto& [type, name] : made) {
        auto o = OVKUtils::createElementFromType(type);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->getTypeName(), name);
    }
}

TEST(LightPathElements, WriteUnderTheirOwnNames) {
    for (bool tirf : {false, true}) {
        const std::string root = tirf ? "TIRFLightPath" : "LightPath";
        SCOPED_TRACE(root);
        std::shared_ptr<LightPath_Type> p;
        // Both kinds are held through a LightPath_Type pointer; the lambda casts to the concrete
        // class to reach that class's own writer.
        if (tirf) p = std::make_shared<TIRFLightPath>();
        else p = std::make_shared<LightPath>();
        auto write = [&](bool validate) {
            return tirf ? static_cast<TIRFLightPath&>(*p).toXmlString(validate) : static_cast<LightPath&>(*p).toXmlString(validate);
        };
        EXPECT_EQ(write(false), kDecl + "<" + root + " />\n");
        // Both subclasses report a missing identifier under the name LightPath.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { write(true); }), "Attribut ID in LightPath is required");
        fillEveryList(*p);
        EXPECT_EQ(write(false), everyListXml(root, false));
        // Through the base pointer even a TIRFLightPath writes the root LightPath, so the cast is
        // what selects the element's own name.
        EXPECT_EQ(p->toXmlString(false), everyListXml("LightPath", false));  // the base's writer, through the base
    }
}

TEST(LightPathElements, ReadTheirOwnRootsOnly) {
    TIRFLightPath tp;
    LightPath lp;
    for (bool validate : {false, true}) {
        // Each subclass reader accepts only its own root, with or without validation.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { tp.fromXmlString("<LightPath ID=\"LightPath:1\" />", validate); }),
                  "Failed to parse XML in TIRFLightPath: root element should be TIRFLightPath but is LightPath");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { lp.fromXmlString("<TIRFLightPath ID=\"LightPath:1\" />", validate); }),
                  "Failed to parse XML in LightPath: root element should be LightPath but is TIRFLightPath");
    }
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { tp.fromXmlString("", false); }),
              "Failed to parse XML in TIRFLightPath: No document element found");
    // A missing identifier fails validation, and the ID stays absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { tp.fromXmlString("<TIRFLightPath />", true); }),
              "Attribut ID in LightPath is required");
    EXPECT_FALSE(tp.hasID());

    fillEveryList(tp);
    TIRFLightPath back;
    // The TIRF path reads back its own text; the groups come back reversed, as in the read-back
    // form.
    back.fromXmlString(tp.toXmlString(false), false);
    EXPECT_EQ(back.getTypeName(), "TIRFLightPath");
    EXPECT_EQ(back.toXmlString(false), everyListXml("TIRFLightPath", true));
    // The base's reader takes either root.
    back.LightPath_Type::fromXmlString(lp.toXmlString(false), false);
    // Reading an empty LightPath root resets every list of the TIRF path.
    EXPECT_EQ(listSizes(back), kNoItems);
}

TEST(LightPathElements, JsonNullChangesNothing) {
    for (bool tirf : {false, true}) {
        SCOPED_TRACE(tirf ? "TIRFLightPath" : "LightPath");
        std::shared_ptr<LightPath_Type> p;
        if (tirf) p = std::make_shared<TIRFLightPath>();
        else p = std::make_shared<LightPath>();
        auto read = [&](const std::string& json) {
            if (tirf) static_cast<TIRFLightPath&>(*p).fromJsonString(json, true);
            else static_cast<LightPath&>(*p).fromJsonString(json, true);
        };
        fillEveryList(*p);
        const auto full = listSizes(*p);
        // The subclasses' readers leave everything on "null", unlike the base reader, which
        // empties the lists.
        read("null");
        EXPECT_EQ(listSizes(*p), full);
        const std::string name = tirf ? "TIRFLightPath" : "LightPath";
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { read("{"); }).rfind("Failed to parse JSON in " + name + ": ", 0), 0u);
        EXPECT_EQ(listSizes(*p), full);
        // Name is replaced and the short form "Notes/1" gives Annotation:1; the absent ID keeps
        // its value.
        read(R"({"Name":"Emission","Annotation":"Notes/1"})");
        EXPECT_EQ(p->getID()->get(), "LightPath:1");
        EXPECT_EQ(p->getName()->get(), "Emission");
        EXPECT_EQ(ids(p->getAnnotationRef_List()), Strings{"Annotation:1"});
        // An array empties the lists but keeps the map.
        read("[]");
        EXPECT_EQ(listSizes(*p), kNoItems);
        EXPECT_EQ(p->getLightPathMap()->getID()->get(), "LightPathMap:1");
    }
}

// ---------------------------------------------------------------------------------------
// TIRF settings

namespace {

std::shared_ptr<TIRFSettings> fullTirf() {
    auto s = std::make_shared<TIRFSettings>();
    // The nested path has an identifier, a name and an annotation reference, so the expected text
    // shows that nested children are written too.
    auto inner = std::make_shared<TIRFLightPath>();
    inner->setID(value<LSID_Type>("LightPath:2"), true);
    inner->setName(value<Denomination_Type>("Through the prism"), true);
    inner->addToAnnotationRef_List(ref<AnnotationRef>("Annotation:1"), true);
    // The vendor information and the map annotation are filled through JSON with validation on.
    auto vendor = std::make_shared<AdditionalVendorInformation>();
    vendor->fromJsonString(R"({"ID":"Vendor:1","VendorName":"Acme"})", true);
    auto annotation = std::make_shared<MapAnnotation>();
    annotation->fromJsonString(R"({"ID":"Annotation:m","Namespace":"n"})", true);
    // Set from the last member to the first.
    s->setDescription(std::make_shared<Description>(), true);
    s->setTIRFLightPath(inner, true);
    s->addToTIRFHardwareModuleRef_List(ref<TIRFHardwareModuleRef>("TIRFHardwareModule:1"), true);
    s->addToTIRFHardwareModuleRef_List(ref<TIRFHardwareModuleRef>("TIRFHardwareModule:2"), true);
    // 62.5 is exact in float, so it is written as "62.5".
    s->setTIRFAngle(62.5f, true);
    s->setHILO(false, true);
    s->setID(value<LSID_Type>("TIRFSettings:1"), true);
    s->addToAdditionalVendorInformation_List(vendor, true);
    s->addToMapAnnotation_List(annotation, true);
    return s;
}

// Attributes come in the order ID, HILO, TIRFAngle. The inherited lists come first, then the
// module references, the light path and the description, whatever order the setters ran in.
const std::string kFullTirf = kDecl +
                              "<TIRFSettings ID=\"TIRFSettings:1\" HILO=\"false\" TIRFAngle=\"62.5\">\n"
                              "  <MapAnnotation ID=\"Annotation:m\" Namespace=\"n\" />\n"
                              "  <AdditionalVendorInformation ID=\"Vendor:1\" VendorName=\"Acme\" />\n"
                              "  <TIRFHardwareModuleRef ID=\"TIRFHardwareModule:1\" />\n"
                              "  <TIRFHardwareModuleRef ID=\"TIRFHardwareModule:2\" />\n"
                              "  <TIRFLightPath ID=\"LightPath:2\" Name=\"Through the prism\">\n"
                              "    <AnnotationRef ID=\"Annotation:1\" />\n"
                              "  </TIRFLightPath>\n"
                              "  <Description />\n"
                              "</TIRFSettings>\n";

}  // namespace

TEST(TIRFSettings, OperationsAndTypeQueries) {
    TIRFSettings s;
    const std::vector<std::pair<std::string, std::function<void()>>> getters = {
        {"ID", [&] { s.getID(); }},
        {"HILO", [&] { s.getHILO(); }},
        {"TIRFAngle", [&] { s.getTIRFAngle(); }},
        {"TIRFLightPath", [&] { s.getTIRFLightPath(); }},
        {"Description", [&] { s.getDescription(); }}};
    // Each absent single member throws "<member> has no value".
    for (const auto& [name, get] : getters) EXPECT_EQ(messageOf<MerivantOVKException>(get), name + " has no value");
    EXPECT_TRUE(s.getTIRFHardwareModuleRef_List().empty());
    // A null light path counts as absent.
    s.setTIRFLightPath(nullptr, true);
    EXPECT_FALSE(s.hasTIRFLightPath());
    // HILO is set and reset, so it is absent again.
    s.setHILO(true, false);
    s.resetHILO();
    EXPECT_FALSE(s.hasHILO());

    EXPECT_EQ(s.getTypeName(), "TIRFSettings");
    EXPECT_EQ(s.getXMLName(), "TIRFSettings");
    EXPECT_EQ(s.getOVKType(), EOVKType::TIRF_SETTINGS);
    EXPECT_EQ(static_cast<int>(EOVKType::TIRF_SETTINGS), 0xCA9884);
    EXPECT_TRUE(s.getChildren().empty());
    // The sub-elements are those of Settings_Type followed by this class's three own kinds, in
    // this order.
    Strings subs = typeNames(Settings_Type().getSubElements());
    subs.insert(subs.end(), {"TIRFHardwareModuleRef", "Description", "TIRFLightPath"});
    EXPECT_EQ(typeNames(s.getSubElements()), subs);
    // A settings kind of its own.
    const Strings settings = typeNames(Settings_Type().getChildren());
    // TIRFSettings is one of the Settings_Type children and is listed after the electro-optical
    // base.
    const auto at = std::find(settings.begin(), settings.end(), "TIRFSettings");
    ASSERT_NE(at, settings.end());
    EXPECT_LT(std::find(settings.begin(), settings.end(), "ElectroOpticalDeviceSettings_Type"), at);
    auto base = std::static_pointer_cast<OVKBaseClass>(std::make_shared<TIRFSettings>());
    EXPECT_EQ(TIRFSettings::fromBase(base), base);
    EXPECT_EQ(TIRFSettings::fromBase(std::make_shared<TIRFLightPath>()), nullptr);
}

TEST(TIRFSettings, WritesExactXml) {
    TIRFSettings empty;
    EXPECT_EQ(empty.toXmlString(false), kDecl + "<TIRFSettings />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { empty.toXmlString(true); }),
              "Attribut ID in TIRFSettings is required");
    auto s = fullTirf();
    EXPECT_EQ(s->toXmlString(true), kFullTirf);  // no defaults added
    EXPECT_EQ(s->toXmlString(false), kFullTirf);
    s->setTIRFAngle(1.0f / 3.0f, true);
    s->setHILO(true, true);
    // One third is written with six significant digits, and HILO true as "true".
    EXPECT_TRUE(hasText(s->toXmlString(true), "HILO=\"true\" TIRFAngle=\"0.333333\""));
}

TEST(TIRFSettings, WriterMessagesInOrder) {
    auto s = fullTirf();
    // The second module and the vendor entry are kept so their identifiers can be removed and set
    // again.
    auto vendor = s->getAdditionalVendorInformation_List()[0];
    auto module = s->getTIRFHardwareModuleRef_List()[1];
    vendor->resetID();
    s->resetID();
    module->resetID();
    s->getTIRFLightPath()->resetID();
    // The inherited vendor list is checked before the settings' own ID, then the module
    // references, then the nested path, whose message uses LightPath.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"Attribut ID in AdditionalVendorInformation is required", [&] { vendor->setID(value<LSID_Type>("Vendor:1"), true); }},
        {"Attribut ID in TIRFSettings is required", [&] { s->setID(value<LSID_Type>("TIRFSettings:1"), true); }},
        {"Attribut ID in TIRFHardwareModuleRef is required",
         [&] { module->fromJsonString(R"({"ID":"TIRFHardwareModule:2"})", true); }},
        {"Attribut ID in LightPath is required", [&] { s->getTIRFLightPath()->setID(value<LSID_Type>("LightPath:2"), true); }},
    };
    // Same loop as for the light path: expect the first failure, supply the value, go on.
    for (const auto& [message, fix] : steps) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s->toXmlString(true); }), message);
        fix();
    }
    EXPECT_EQ(s->toXmlString(true), kFullTirf);
}

TEST(TIRFSettings, ReadsXml) {
    TIRFSettings s;
    // Reading the exact text and writing it again reproduces it unchanged.
    s.fromXmlString(kFullTirf, true);
    EXPECT_EQ(s.toXmlString(true), kFullTirf);
    EXPECT_EQ(s.getTIRFLightPath()->getTypeName(), "TIRFLightPath");

    struct Case {
        const char* hilo;
        bool value;
    };
    // HILO accepts 1, 0, true and false.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"true", true}, Case{"false", false}}) {
        s.fromXmlString(std::string("<TIRFSettings ID=\"TIRFSettings:1\" HILO=\"") + c.hilo + "\" />", true);
        EXPECT_EQ(s.getHILO(), c.value) << c.hilo;
    }
    // Upper-case TRUE is refused whether or not validation is on.
    for (bool validate : {false, true})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<TIRFSettings ID=\"TIRFSettings:1\" HILO=\"TRUE\" />", validate); }),
                  "TRUE is not a correct boolen value");
    // Without validation a leading space and trailing letters are accepted around the number.
    s.fromXmlString("<TIRFSettings TIRFAngle=\" 12.5deg\" />", false);
    EXPECT_FLOAT_EQ(s.getTIRFAngle(), 12.5f);
    EXPECT_FALSE(s.hasID());  // reset before it is read
    // Text with no digits raises std::invalid_argument, and a value beyond float range raises
    // std::out_of_range; neither is wrapped.
    EXPECT_THROW(s.fromXmlString("<TIRFSettings TIRFAngle=\"deg\" />", false), std::invalid_argument);
    EXPECT_THROW(s.fromXmlString("<TIRFSettings TIRFAngle=\"1e40\" />", false), std::out_of_range);

    // A TIRFLightPath root is refused by the settings reader.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<TIRFLightPath ID=\"LightPath:1\" />", false); }),
              "Failed to parse XML in TIRFSettings: root element should be TIRFSettings but is TIRFLightPath");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<TIRFSettings>", false); }).rfind("Failed to parse XML in TIRFSettings: ", 0),
              0u);
}

TEST(TIRFSettings, ReadKeepsAbsentChildrenAndTakesTheFirst) {
    auto s = fullTirf();
    // The nested path and the description are kept, to compare by identity after a read without
    // them.
    auto path = s->getTIRFLightPath();
    auto description = s->getDescription();
    // Lists and attributes are reset; the absent single children remain the same objects.
    s->fromXmlString("<TIRFSettings ID=\"TIRFSettings:2\" />", true);
    EXPECT_TRUE(s->getTIRFHardwareModuleRef_List().empty());
    EXPECT_TRUE(s->getMapAnnotation_List().empty());
    EXPECT_FALSE(s->hasHILO());
    EXPECT_FALSE(s->hasTIRFAngle());
    EXPECT_EQ(s->getTIRFLightPath(), path);
    EXPECT_EQ(s->getDescription(), description);

    // Only the first TIRFLightPath is read, and the description child replaces the old object even
    // though its text is ignored.
    s->fromXmlString("<TIRFSettings ID=\"TIRFSettings:2\"><TIRFLightPath ID=\"LightPath:3\" />"
                     "<TIRFLightPath ID=\"LightPath:4\" /><Description>ignored</Description></TIRFSettings>",
                     true);
    EXPECT_EQ(s->getTIRFLightPath()->getID()->get(), "LightPath:3");
    EXPECT_NE(s->getDescription(), description);
    // The TIRF light path checks its own root: a LightPath child is not one.
    s->fromXmlString("<TIRFSettings ID=\"TIRFSettings:2\"><LightPath ID=\"LightPath:5\" /></TIRFSettings>", true);
    EXPECT_EQ(s->getTIRFLightPath()->getID()->get(), "LightPath:3");
}

TEST(TIRFSettings, MissingIdFailsAfterTheInheritedLists) {
    auto s = fullTirf();
    // The inherited part is read first: two map annotations, and the vendor list emptied. Only
    // then does the missing ID fail.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s->fromXmlString("<TIRFSettings HILO=\"true\"><MapAnnotation ID=\"Annotation:x\" Namespace=\"n\" />"
                                   "<MapAnnotation ID=\"Annotation:y\" Namespace=\"n\" /></TIRFSettings>",
                                   true);
              }),
              "Attribut ID in TIRFSettings is required");
    EXPECT_EQ(s->getMapAnnotation_List().size(), 2u);
    EXPECT_TRUE(s->getAdditionalVendorInformation_List().empty());
    // The settings' own members keep their values: old ID, HILO false although the text says true,
    // two modules, and the light path.
    EXPECT_EQ(s->getID()->get(), "TIRFSettings:1");
    EXPECT_FALSE(s->getHILO());
    EXPECT_EQ(s->getTIRFHardwareModuleRef_List().size(), 2u);
    EXPECT_TRUE(s->hasTIRFLightPath());
}

TEST(TIRFSettings, ReadsJson) {
    TIRFSettings s;
    // Key order in JSON does not matter. The short form "1" has no slash and becomes Annotation:1,
    // and the description text is ignored.
    s.fromJsonString(R"({
        "MapAnnotation": [{"ID": "Annotation:m", "Namespace": "n"}],
        "AdditionalVendorInformation": [{"ID": "Vendor:1", "VendorName": "Acme"}],
        "ID": "TIRFSettings:1", "HILO": false, "TIRFAngle": 62.5,
        "TIRFHardwareModuleRef": [{"ID": "TIRFHardwareModule:1"}, {"ID": "TIRFHardwareModule:2"}],
        "TIRFLightPath": {"ID": "LightPath:2", "Name": "Through the prism", "Annotation": ["1"]},
        "Description": {"Text": "ignored"}
    })",
                     true);
    EXPECT_EQ(s.toXmlString(true), kFullTirf);

    // The short forms come first, then the ordinary references; "na" is skipped.
    s.fromJsonString(R"({"TIRFHardwareModuleRef":[{"ID":"TIRFHardwareModule:3"},{"ID":"TIRFHardwareModule:4"}],
                         "TIRFHardwareModule":["na","Modules/M1","M2"]})",
                     true);
    EXPECT_EQ(ids(s.getTIRFHardwareModuleRef_List()),
              (Strings{"TIRFHardwareModule:M1", "TIRFHardwareModule:M2", "TIRFHardwareModule:3", "TIRFHardwareModule:4"}));
    s.fromJsonString(R"({"TIRFHardwareModule":"Modules/M5"})", true);
    EXPECT_EQ(ids(s.getTIRFHardwareModuleRef_List()), Strings{"TIRFHardwareModule:M5"});
    EXPECT_EQ(s.getID()->get(), "TIRFSettings:1");  // single members are not reset
    EXPECT_EQ(s.getMapAnnotation_List().size(), 0u);  // the base's lists are

    // A boolean is accepted where a number is expected, and true reads as 1.
    s.fromJsonString(R"({"TIRFAngle":true})", true);
    EXPECT_FLOAT_EQ(s.getTIRFAngle(), 1.0f);
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"HILO":"true"})", true); }), "type must be boolean, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"TIRFAngle":"1"})", true); }), "type must be number, but is string"));
    // A number among the short-form texts raises nlohmann's type error.
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"TIRFHardwareModule":[1]})", true); }), "type must be string, but is number"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{", true); }).rfind("Failed to parse JSON in TIRFSettings: ", 0), 0u);
}

TEST(TIRFSettings, JsonNullAndNonObjectValues) {
    // A null reads nothing, not even the base's keys, and empties the own list.
    auto s = fullTirf();
    s->fromJsonString("null", true);
    EXPECT_TRUE(s->getTIRFHardwareModuleRef_List().empty());
    EXPECT_EQ(s->getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(s->getID()->get(), "TIRFSettings:1");
    EXPECT_TRUE(s->hasTIRFLightPath());
    // Any other value goes to the base too, which empties its lists.
    s = fullTirf();
    s->fromJsonString("[1]", true);
    EXPECT_TRUE(s->getTIRFHardwareModuleRef_List().empty());
    EXPECT_TRUE(s->getMapAnnotation_List().empty());
    EXPECT_TRUE(s->getAdditionalVendorInformation_List().empty());
    EXPECT_FALSE(s->getHILO());
    // The list is emptied only after the attributes were read.
    s = fullTirf();
    // ID is read before HILO, and the failure on HILO comes before the module list is reset.
    EXPECT_TRUE(hasText(typeError([&] { s->fromJsonString(R"({"ID":"TIRFSettings:9","HILO":1})", true); }),
                        "type must be boolean, but is number"));
    EXPECT_EQ(s->getID()->get(), "TIRFSettings:9");
    EXPECT_EQ(s->getTIRFHardwareModuleRef_List().size(), 2u);
    // Null keys keep their members.
    s->fromJsonString(R"({"ID":null,"HILO":null,"TIRFAngle":null,"TIRFLightPath":null,"Description":null})", true);
    EXPECT_EQ(s->getID()->get(), "TIRFSettings:9");
    EXPECT_FLOAT_EQ(s->getTIRFAngle(), 62.5f);
    EXPECT_TRUE(s->hasTIRFLightPath());
    EXPECT_TRUE(s->hasDescription());
}

// ---------------------------------------------------------------------------------------
// TIRF settings within their own light paths

namespace {

// A light path holding TIRF settings whose light path holds TIRF settings ..., `levels` deep.
std::string nestedXml(int levels) {
    // Each level numbers its own identifiers. For 1 level: the path LightPath:0 holds
    // TIRFSettings:1, which holds TIRFLightPath LightPath:1, all then closed in reverse.
    std::string xml = "<LightPath ID=\"LightPath:0\">";
    for (int i = 1; i <= levels; ++i)
        xml += "<TIRFSettings ID=\"TIRFSettings:" + std::to_string(i) + "\"><TIRFLightPath ID=\"LightPath:" + std::to_string(i) + "\">";
    for (int i = 0; i < levels; ++i) xml += "</TIRFLightPath></TIRFSettings>";
    return xml + "</LightPath>";
}

std::string nestedJson(int levels) {
    // Every level reuses TIRFSettings:1 and LightPath:1. For 1 level:
    // {"ID":"LightPath:0","TIRFSettings":[{"ID":"TIRFSettings:1","TIRFLightPath":{"ID":"LightPath:1"}}]}.
    std::string json = R"({"ID":"LightPath:0")";
    for (int i = 1; i <= levels; ++i) json += R"(,"TIRFSettings":[{"ID":"TIRFSettings:1","TIRFLightPath":{"ID":"LightPath:1")";
    for (int i = 0; i < levels; ++i) json += "}}]";
    return json + "}";
}

int depthOf(const LightPath_Type& p) {
    // Counts levels by following the first TIRF setting's light path until a path has none. A
    // setting without a path would make getTIRFLightPath throw.
    int levels = 0;
    const LightPath_Type* at = &p;
    while (!at->getTIRFSettings_List().empty()) {
        at = at->getTIRFSettings_List()[0]->getTIRFLightPath().get();
        ++levels;
    }
    return levels;
}

}  // namespace

TEST(TIRFNesting, NestedSettingsRoundTrip) {
    LightPath p;
    p.fromXmlString(nestedXml(10), true);
    EXPECT_EQ(depthOf(p), 10);
    // Ten levels pass validation and survive a write and read unchanged; the deepest settings are
    // written with their own number.
    const std::string written = p.toXmlString(true);
    LightPath q;
    q.fromXmlString(written, true);
    EXPECT_EQ(q.toXmlString(true), written);
    EXPECT_TRUE(hasText(written, "<TIRFSettings ID=\"TIRFSettings:10\">\n"));

    LightPath j;
    // The JSON form reaches the same depth.
    j.fromJsonString(nestedJson(10), true);
    EXPECT_EQ(depthOf(j), 10);
}

TEST(TIRFNesting, DeepInputAndCyclesRaiseInsteadOfCrashing) {
    LightPath p;
    p.fromXmlString(nestedXml(3), true);
    const auto isDepthFailure = [](const std::string& message) { return hasText(message, "nesting deeper than 100 levels"); };
    // 5000 levels are refused with the depth message by both the XML and the JSON reader.
    EXPECT_TRUE(isDepthFailure(messageOf<MerivantOVKException>([&] { p.fromXmlString(nestedXml(5000), true); })));
    EXPECT_TRUE(isDepthFailure(messageOf<MerivantOVKException>([&] { p.fromJsonString(nestedJson(5000), true); })));

    // Built in memory: too deep to write, and a path that holds itself again.
    auto top = std::make_shared<LightPath>();
    top->setID(value<LSID_Type>("LightPath:0"), true);
    std::shared_ptr<LightPath_Type> at = top;
    // A chain of 200 levels built directly in memory, each inner path becoming the next holder.
    for (int i = 0; i < 200; ++i) {
        auto s = std::make_shared<TIRFSettings>();
        s->setID(value<LSID_Type>("TIRFSettings:1"), true);
        auto inner = std::make_shared<TIRFLightPath>();
        inner->setID(value<LSID_Type>("LightPath:1"), true);
        s->setTIRFLightPath(inner, true);
        at->addToTIRFSettings_List(s, true);
        at = inner;
    }
    // Writing refuses the chain at the depth limit even without validation.
    EXPECT_TRUE(isDepthFailure(messageOf<MerivantOVKException>([&] { top->toXmlString(false); })));

    auto s = std::make_shared<TIRFSettings>();
    auto inner = std::make_shared<TIRFLightPath>();
    // The settings hold their path, and the path holds the settings again, so writing would never
    // end.
    s->setTIRFLightPath(inner, false);
    inner->addToTIRFSettings_List(s, false);
    // The cycle also ends with the depth message, not with endless recursion.
    EXPECT_TRUE(isDepthFailure(messageOf<MerivantOVKException>([&] { s->toXmlString(false); })));
    inner->clearTIRFSettings_List();  // breaks the cycle, so both are freed
}

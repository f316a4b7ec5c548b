// Identifier types: the own kind patterns checked before the generic one, the paths that skip
// them (assignment, calls through LSID_Type, JSON), files, JSON forms and the children of
// LSID_Type.
#include "TestSupport.h"

#include <merivant/ovk/AcoustoOpticalDeviceID_Type.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/ChannelID_Type.h>
#include <merivant/ovk/ConfocalScannerID_Type.h>
#include <merivant/ovk/DatasetID_Type.h>
#include <merivant/ovk/DetectorDarkMapID_Type.h>
#include <merivant/ovk/DetectorID_Type.h>
#include <merivant/ovk/DetectorReadMapID_Type.h>
#include <merivant/ovk/DichroicID_Type.h>
#include <merivant/ovk/ElectroOpticalDeviceID_Type.h>
#include <merivant/ovk/EnvironmentalControlDeviceID_Type.h>
#include <merivant/ovk/ExperimentID_Type.h>
#include <merivant/ovk/ExperimenterGroupID_Type.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/FilterSetID_Type.h>
#include <merivant/ovk/FocusStabilizationID_Type.h>
#include <merivant/ovk/FolderID_Type.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/LaserID_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LightSensorID_Type.h>
#include <merivant/ovk/LightSourceCouplingID_Type.h>
#include <merivant/ovk/LightSourceID_Type.h>
#include <merivant/ovk/MagnificationChangerID_Type.h>
#include <merivant/ovk/MicrobeamManipulationID_Type.h>
#include <merivant/ovk/MicroscopeID_Type.h>
#include <merivant/ovk/MicroscopeTableID_Type.h>
#include <merivant/ovk/MicroscopeTubeID_Type.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/ModuleID_Type.h>
#include <merivant/ovk/ObjectiveID_Type.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalAssemblyID_Type.h>
#include <merivant/ovk/OpticalCalibrationReportID_Type.h>
#include <merivant/ovk/OpticsHolderID_Type.h>
#include <merivant/ovk/PixelsID_Type.h>
#include <merivant/ovk/PlaneID_Type.h>
#include <merivant/ovk/PlateAcquisitionID_Type.h>
#include <merivant/ovk/PlateID_Type.h>
#include <merivant/ovk/PolarizationOpticsID_Type.h>
#include <merivant/ovk/PrismID_Type.h>
#include <merivant/ovk/ProjectID_Type.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ReagentID_Type.h>
#include <merivant/ovk/SamplePositioningID_Type.h>
#include <merivant/ovk/ScreenID_Type.h>
#include <merivant/ovk/ShapeID_Type.h>
#include <merivant/ovk/SoftwareID_Type.h>
#include <merivant/ovk/StageInsertID_Type.h>
#include <merivant/ovk/TIRFHardwareModuleID_Type.h>
#include <merivant/ovk/TIRFSettingsID_Type.h>
#include <merivant/ovk/TransmittanceProfileID_Type.h>
#include <merivant/ovk/WellID_Type.h>
#include <merivant/ovk/WellSampleID_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/TheAdditionalDimensionID_Type.h>

#include <nlohmann/json.hpp>
#include <ovk_classes.h>

#include <chrono>
#include <regex>
#include <cstring>
#include <random>
#include <set>
#include <type_traits>

using namespace Merivant::OVK;
using ovktest::messageOf;

// Identifier objects are shared, never copied or moved: every class derived from LSID_Type and
// the additional dimension's identifier delete all four operations.
namespace {
// True only when the class rejects all four of copy construction, move construction, copy
// assignment and move assignment; a single remaining operation makes it false.
template <class C>
constexpr bool offersNoCopyOrMove = !std::is_copy_constructible_v<C> && !std::is_move_constructible_v<C> &&
                                    !std::is_copy_assignable_v<C> && !std::is_move_assignable_v<C>;
// LSID_Type itself is left out because it keeps its assignment, which the last assertion in this
// block relies on; only strict subclasses must be non-copyable.
template <class C>
constexpr bool isIdentifier = std::is_base_of_v<LSID_Type, C> && !std::is_same_v<C, LSID_Type>;

// Expands once per class in the list: for a class that is not an identifier the left operand is
// already true, so the check only bites on LSID_Type subclasses. The second macro argument is
// ignored here.
#define OVK_NO_COPY(C, E) static_assert(!isIdentifier<C> || offersNoCopyOrMove<C>, #C " offers a copy or move");
// The count below must stay 56, the same number the table, the children test and the size
// assertions expect; adding an identifier class means updating all of them together.
OVK_FOR_EACH_CLASS(OVK_NO_COPY)
#undef OVK_NO_COPY
#define OVK_COUNT(C, E) +(isIdentifier<C> ? 1 : 0)
static_assert(0 OVK_FOR_EACH_CLASS(OVK_COUNT) == 56, "the identifier classes derived from LSID_Type");
#undef OVK_COUNT
// Checked on its own because it is not derived from LSID_Type: LSID_Type::fromBase returns null
// for it in the children test, so the loop above skips it.
static_assert(offersNoCopyOrMove<TheAdditionalDimensionID_Type>);
// Still assignable from a text and through the base, as before.
static_assert(std::is_assignable_v<InstrumentID_Type&, const std::string&>);
// Assignment through the base stays available, so a derived object can still be overwritten
// through an LSID_Type reference even though its own copy and move operations are deleted.
static_assert(std::is_assignable_v<LSID_Type&, const InstrumentID_Type&>);
}  // namespace

namespace {

// The pattern every identifier class falls back on: either "urn:lsid:", an authority with at least
// one dot, then two colon-separated non-blank fields, or just two non-blank fields joined by a
// colon. "Any:1" matches the short form; "abc" has no colon and matches neither form.
const std::string kGeneric = R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:\S+:\S+)|(\S+:\S+))";

// The operations of one identifier class, reached through the class itself.
struct IdOps {
    // Returns the new object through the base pointer, so every row can be driven by the same loop
    // code.
    std::shared_ptr<LSID_Type> (*make)();
    // The bool is the check flag: true validates against the patterns and throws on failure, false
    // stores the text unchecked.
    void (*set)(LSID_Type&, const std::string&, bool);
    void (*fromXml)(LSID_Type&, const std::string&, bool);
    void (*fromJson)(LSID_Type&, const std::string&, bool);
    void (*fromXmlFile)(LSID_Type&, const std::string&, bool);
    // Points at the class's own static getPattern, so it returns the own pattern where one exists
    // and the generic one otherwise.
    const std::string& (*pattern)();
};

// One table of calls per identifier class. Each call casts to T first so the class's own overloads
// run; calling the same names through LSID_Type checks only the generic pattern, as the test on
// those paths shows. The object passed in must have been made by the same entry's make.
template <class T>
const IdOps idOps = {
    [] { return std::shared_ptr<LSID_Type>(std::make_shared<T>()); },
    [](LSID_Type& o, const std::string& v, bool f) { static_cast<T&>(o).set(v, f); },
    [](LSID_Type& o, const std::string& v, bool f) { static_cast<T&>(o).fromXmlString(v, f); },
    [](LSID_Type& o, const std::string& v, bool f) { static_cast<T&>(o).fromJsonString(v, f); },
    [](LSID_Type& o, const std::string& v, bool f) { static_cast<T&>(o).fromXmlFile(v, f); },
    &T::getPattern,
};

// One row per identifier class. accepted passes the class's check; rejected fails it, and for
// classes with an own pattern it is chosen to still pass the generic one (for example "Image:1"),
// so the test can tell which check threw. message is the exact exception text expected for
// rejected.
struct IdRow {
    const char* cls;
    EOVKType type;
    std::string ownPattern;  // empty: the class checks the generic pattern alone
    std::string accepted;
    std::string rejected;
    std::string message;
    const IdOps* ops;
};

// 56 rows, 28 with an own pattern. Two rows differ from the rest: LightSensorID_Type's own pattern
// is the Image pattern, so it takes "Image:1" and refuses "LightSensor:1", and ROIID_Type's own
// pattern has no kind word at all, accepting any non-blank text and refusing "a b".
const IdRow kIdentifiers[] = {
    {"AcoustoOpticalDeviceID_Type", EOVKType::ACOUSTO_OPTICAL_DEVICE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<AcoustoOpticalDeviceID_Type>},
    {"AnnotationID_Type", EOVKType::ANNOTATION_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Annotation:\S+)|(Annotation:\S+))", "Annotation:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Annotation:\S+)|(Annotation:\S+))", &idOps<AnnotationID_Type>},
    {"ChannelID_Type", EOVKType::CHANNEL_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Channel:\S+)|(Channel:\S+))", "Channel:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Channel:\S+)|(Channel:\S+))", &idOps<ChannelID_Type>},
    {"ConfocalScannerID_Type", EOVKType::CONFOCAL_SCANNER_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<ConfocalScannerID_Type>},
    {"DatasetID_Type", EOVKType::DATASET_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Dataset:\S+)|(Dataset:\S+))", "Dataset:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Dataset:\S+)|(Dataset:\S+))", &idOps<DatasetID_Type>},
    {"DetectorDarkMapID_Type", EOVKType::DETECTOR_DARK_MAP_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<DetectorDarkMapID_Type>},
    {"DetectorID_Type", EOVKType::DETECTOR_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Detector:\S+)|(Detector:\S+))", "Detector:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Detector:\S+)|(Detector:\S+))", &idOps<DetectorID_Type>},
    {"DetectorReadMapID_Type", EOVKType::DETECTOR_READ_MAP_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<DetectorReadMapID_Type>},
    {"DichroicID_Type", EOVKType::DICHROIC_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Dichroic:\S+)|(Dichroic:\S+))", "Dichroic:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Dichroic:\S+)|(Dichroic:\S+))", &idOps<DichroicID_Type>},
    {"ElectroOpticalDeviceID_Type", EOVKType::ELECTRO_OPTICAL_DEVICE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<ElectroOpticalDeviceID_Type>},
    {"EnvironmentalControlDeviceID_Type", EOVKType::ENVIRONMENTAL_CONTROL_DEVICE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<EnvironmentalControlDeviceID_Type>},
    {"ExperimentID_Type", EOVKType::EXPERIMENT_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Experiment:\S+)|(Experiment:\S+))", "Experiment:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Experiment:\S+)|(Experiment:\S+))", &idOps<ExperimentID_Type>},
    {"ExperimenterGroupID_Type", EOVKType::EXPERIMENTER_GROUP_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:ExperimenterGroup:\S+)|(ExperimenterGroup:\S+))", "ExperimenterGroup:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:ExperimenterGroup:\S+)|(ExperimenterGroup:\S+))", &idOps<ExperimenterGroupID_Type>},
    {"ExperimenterID_Type", EOVKType::EXPERIMENTER_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Experimenter:\S+)|(Experimenter:\S+))", "Experimenter:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Experimenter:\S+)|(Experimenter:\S+))", &idOps<ExperimenterID_Type>},
    {"FilterID_Type", EOVKType::FILTER_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Filter:\S+)|(Filter:\S+))", "Filter:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Filter:\S+)|(Filter:\S+))", &idOps<FilterID_Type>},
    {"FilterSetID_Type", EOVKType::FILTER_SET_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:FilterSet:\S+)|(FilterSet:\S+))", "FilterSet:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:FilterSet:\S+)|(FilterSet:\S+))", &idOps<FilterSetID_Type>},
    {"FocusStabilizationID_Type", EOVKType::FOCUS_STABILIZATION_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<FocusStabilizationID_Type>},
    {"FolderID_Type", EOVKType::FOLDER_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Folder:\S+)|(Folder:\S+))", "Folder:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Folder:\S+)|(Folder:\S+))", &idOps<FolderID_Type>},
    {"ImageID_Type", EOVKType::IMAGE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Image:\S+)|(Image:\S+))", "Image:1", "Instrument:1", R"(Invalid value Instrument:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Image:\S+)|(Image:\S+))", &idOps<ImageID_Type>},
    {"InstrumentID_Type", EOVKType::INSTRUMENT_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Instrument:\S+)|(Instrument:\S+))", "Instrument:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Instrument:\S+)|(Instrument:\S+))", &idOps<InstrumentID_Type>},
    {"LaserID_Type", EOVKType::LASER_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<LaserID_Type>},
    {"LensID_Type", EOVKType::LENS_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<LensID_Type>},
    {"LightSensorID_Type", EOVKType::LIGHT_SENSOR_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Image:\S+)|(Image:\S+))", "Image:1", "LightSensor:1", R"(Invalid value LightSensor:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Image:\S+)|(Image:\S+))", &idOps<LightSensorID_Type>},
    {"LightSourceCouplingID_Type", EOVKType::LIGHT_SOURCE_COUPLING_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<LightSourceCouplingID_Type>},
    {"LightSourceID_Type", EOVKType::LIGHT_SOURCE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:LightSource:\S+)|(LightSource:\S+))", "LightSource:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:LightSource:\S+)|(LightSource:\S+))", &idOps<LightSourceID_Type>},
    {"MagnificationChangerID_Type", EOVKType::MAGNIFICATION_CHANGER_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<MagnificationChangerID_Type>},
    {"MicrobeamManipulationID_Type", EOVKType::MICROBEAM_MANIPULATION_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:MicrobeamManipulation:\S+)|(MicrobeamManipulation:\S+))", "MicrobeamManipulation:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:MicrobeamManipulation:\S+)|(MicrobeamManipulation:\S+))", &idOps<MicrobeamManipulationID_Type>},
    {"MicroscopeID_Type", EOVKType::MICROSCOPE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<MicroscopeID_Type>},
    {"MicroscopeTableID_Type", EOVKType::MICROSCOPE_TABLE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<MicroscopeTableID_Type>},
    {"MicroscopeTubeID_Type", EOVKType::MICROSCOPE_TUBE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<MicroscopeTubeID_Type>},
    {"MirrorID_Type", EOVKType::MIRROR_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<MirrorID_Type>},
    {"ModuleID_Type", EOVKType::MODULE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Module:\S+)|(Module:\S+))", "Module:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Module:\S+)|(Module:\S+))", &idOps<ModuleID_Type>},
    {"ObjectiveID_Type", EOVKType::OBJECTIVE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Objective:\S+)|(Objective:\S+))", "Objective:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Objective:\S+)|(Objective:\S+))", &idOps<ObjectiveID_Type>},
    {"OpticalApertureID_Type", EOVKType::OPTICAL_APERTURE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<OpticalApertureID_Type>},
    {"OpticalAssemblyID_Type", EOVKType::OPTICAL_ASSEMBLY_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<OpticalAssemblyID_Type>},
    {"OpticalCalibrationReportID_Type", EOVKType::OPTICAL_CALIBRATION_REPORT_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<OpticalCalibrationReportID_Type>},
    {"OpticsHolderID_Type", EOVKType::OPTICS_HOLDER_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<OpticsHolderID_Type>},
    {"PixelsID_Type", EOVKType::PIXELS_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Pixels:\S+)|(Pixels:\S+))", "Pixels:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Pixels:\S+)|(Pixels:\S+))", &idOps<PixelsID_Type>},
    {"PlaneID_Type", EOVKType::PLANE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<PlaneID_Type>},
    {"PlateAcquisitionID_Type", EOVKType::PLATE_ACQUISITION_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:PlateAcquisition:\S+)|(PlateAcquisition:\S+))", "PlateAcquisition:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:PlateAcquisition:\S+)|(PlateAcquisition:\S+))", &idOps<PlateAcquisitionID_Type>},
    {"PlateID_Type", EOVKType::PLATE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Plate:\S+)|(Plate:\S+))", "Plate:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Plate:\S+)|(Plate:\S+))", &idOps<PlateID_Type>},
    {"PolarizationOpticsID_Type", EOVKType::POLARIZATION_OPTICS_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<PolarizationOpticsID_Type>},
    {"PrismID_Type", EOVKType::PRISM_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<PrismID_Type>},
    {"ProjectID_Type", EOVKType::PROJECT_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Project:\S+)|(Project:\S+))", "Project:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Project:\S+)|(Project:\S+))", &idOps<ProjectID_Type>},
    {"ROIID_Type", EOVKType::ROIID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:\S+)|(\S+))", "ROI:1", "a b", R"(Invalid value a b with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:\S+)|(\S+))", &idOps<ROIID_Type>},
    {"ReagentID_Type", EOVKType::REAGENT_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Reagent:\S+)|(Reagent:\S+))", "Reagent:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Reagent:\S+)|(Reagent:\S+))", &idOps<ReagentID_Type>},
    {"SamplePositioningID_Type", EOVKType::SAMPLE_POSITIONING_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<SamplePositioningID_Type>},
    {"ScreenID_Type", EOVKType::SCREEN_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Screen:\S+)|(Screen:\S+))", "Screen:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Screen:\S+)|(Screen:\S+))", &idOps<ScreenID_Type>},
    {"ShapeID_Type", EOVKType::SHAPE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Shape:\S+)|(Shape:\S+))", "Shape:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Shape:\S+)|(Shape:\S+))", &idOps<ShapeID_Type>},
    {"SoftwareID_Type", EOVKType::SOFTWARE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<SoftwareID_Type>},
    {"StageInsertID_Type", EOVKType::STAGE_INSERT_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<StageInsertID_Type>},
    {"TIRFHardwareModuleID_Type", EOVKType::TIRF_HARDWARE_MODULE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<TIRFHardwareModuleID_Type>},
    {"TIRFSettingsID_Type", EOVKType::TIRF_SETTINGS_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<TIRFSettingsID_Type>},
    {"TransmittanceProfileID_Type", EOVKType::TRANSMITTANCE_PROFILE_ID_TYPE, "", "Any:1", "abc", "Invalid LSID_Type value abc with pattern " + kGeneric, &idOps<TransmittanceProfileID_Type>},
    {"WellID_Type", EOVKType::WELL_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Well:\S+)|(Well:\S+))", "Well:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:Well:\S+)|(Well:\S+))", &idOps<WellID_Type>},
    {"WellSampleID_Type", EOVKType::WELL_SAMPLE_ID_TYPE, R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:WellSample:\S+)|(WellSample:\S+))", "WellSample:1", "Image:1", R"(Invalid value Image:1 with pattern (urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:WellSample:\S+)|(WellSample:\S+))", &idOps<WellSampleID_Type>},};

// Drops the last five characters, the "_Type" suffix: "ImageID_Type" (12 characters) gives
// "ImageID". The name must be at least five characters long.
std::string typeNameOf(const char* cls) { return std::string(cls, std::strlen(cls) - 5); }

}  // namespace

// For each row, checks the pattern, names, enum value, leaf shape, acceptance, rejection messages,
// the unchecked path, and which message wins when both patterns fail.
TEST(Identifiers, OwnPatternThenGeneric) {
    // Guards against the table and the class list drifting apart; the loop below would otherwise
    // silently cover fewer classes.
    ASSERT_EQ(std::size(kIdentifiers), 56u);
    int own = 0;
    for (const IdRow& r : kIdentifiers) {
        SCOPED_TRACE(r.cls);
        own += !r.ownPattern.empty();
        auto id = r.ops->make();
        // A class without an own pattern must report the generic one, not an empty string.
        EXPECT_EQ(r.ops->pattern(), r.ownPattern.empty() ? kGeneric : r.ownPattern);
        // The XML name is expected to be identical to the type name: the class name without
        // "_Type".
        EXPECT_EQ(id->getTypeName(), typeNameOf(r.cls));
        EXPECT_EQ(id->getXMLName(), typeNameOf(r.cls));
        EXPECT_EQ(id->getOVKType(), r.type);
        // Identifiers are leaves: no children and no sub-elements.
        EXPECT_TRUE(id->getChildren().empty());
        EXPECT_TRUE(id->getSubElements().empty());
        r.ops->set(*id, r.accepted, true);
        EXPECT_EQ(id->get(), r.accepted);
        // The URN form with the same kind word, for example "urn:lsid:example.org:Instrument:1x",
        // must pass both checks; the trailing "x" shows the last field is free text.
        r.ops->set(*id, "urn:lsid:example.org:" + r.accepted + "x", true);
        // The exact text matters: own-pattern rows must say "Invalid value …" with the own
        // pattern, and generic rows "Invalid LSID_Type value …" with the generic one.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->set(*id, r.rejected, true); }), r.message);
        // XML parsing of a bare string goes through the same checks and throws the same message as
        // set.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->fromXml(*id, r.rejected, true); }), r.message);
        // Both failed calls above must leave the URN value from before in place, so validation
        // runs before anything is stored.
        EXPECT_EQ(id->get(), "urn:lsid:example.org:" + r.accepted + "x");
        // With the flag false nothing is checked, so even a rejected text is stored.
        r.ops->set(*id, r.rejected, false);  // unchecked without the flag
        // The XML form of an identifier is the bare stored text, with no element wrapper.
        EXPECT_EQ(id->toXmlString(true), r.rejected);
        // A text failing both patterns gets the own message only.
        const std::string both = "two words";
        // "two words" fails every pattern in the table, ROI's included. Only one message comes
        // back, and for own-pattern rows it names the own pattern, so the own check runs first and
        // throws before the generic check is tried.
        const std::string ownMessage = r.ownPattern.empty() ? "Invalid LSID_Type value two words with pattern " + kGeneric
                                                            : "Invalid value two words with pattern " + r.ownPattern;
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->set(*id, both, true); }), ownMessage);
    }
    // Must equal the number of rows with a non-empty ownPattern in the table.
    EXPECT_EQ(own, 28);
}

// Shows the patterns must match the whole text and the kind word must match exactly and with its
// case.
TEST(Identifiers, KindWordsMatchExactly) {
    InstrumentID_Type id;
    // "Instrument::" passes because the last field may itself be ":"; the underscore in "a-b.c_d"
    // is accepted as a word character in the authority.
    for (const char* ok : {"Instrument:0", "Instrument::", "urn:lsid:a.b:Instrument:0", "urn:lsid:a-b.c_d:Instrument:x:y"})
        EXPECT_NO_THROW(id.set(ok, true)) << ok;
    // Each case breaks one rule: wrong case, empty last field, extra or leading letters around the
    // kind word, an authority with no dot ("ab"), an empty field after a URN, and a blank inside
    // the text.
    for (const char* bad : {"instrument:0", "Instrument:", "Instruments:0", "XInstrument:0", "urn:lsid:ab:Instrument:0",
                            "urn:lsid:a.b:Instrument:", "Instrument :0"})
        EXPECT_THROW(id.set(bad, true), MerivantOVKValidationException) << bad;
    // The LightSensor class checks the Image kind word, as its row in the table also records.
    LightSensorID_Type sensor;
    EXPECT_NO_THROW(sensor.set("Image:3", true));
    EXPECT_THROW(sensor.set("LightSensor:3", true), MerivantOVKValidationException);
    ROIID_Type roi;
    // "roi-1" passes ROI's own pattern, since it has no blanks, but fails the generic one, since
    // it has no colon. The generic message therefore shows that both checks run, in order.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { roi.set("roi-1", true); }),
              "Invalid LSID_Type value roi-1 with pattern " + kGeneric);
    // The empty text already fails the own pattern, which needs at least one character, so the own
    // message comes back; the empty value leaves two blanks between "value" and "with".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { roi.set("", true); }),
              "Invalid value  with pattern " + ROIID_Type::getPattern());
    // ROI identifiers need no "ROI" kind word: any text passing both checks is accepted, here a
    // shape-like one.
    roi.set("Shape:1", true);
    EXPECT_EQ(roi.get(), "Shape:1");
}

// Assignment, calls through LSID_Type and JSON check the generic pattern only.
TEST(Identifiers, PathsThatCheckTheGenericPatternOnly) {
    // Each path here takes texts that InstrumentID_Type's own pattern would refuse, so they show
    // which checks run on that path.
    InstrumentID_Type id;
    // Assignment from a text validates, but only against the generic pattern: "Lens:1" is accepted
    // into an instrument identifier.
    id = "Lens:1";
    EXPECT_EQ(id.get(), "Lens:1");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { id = "abc"; }),
              "Invalid LSID_Type value abc with pattern " + kGeneric);
    // Through a base reference, set and fromXmlString resolve to the LSID_Type versions, so only
    // the generic pattern is checked.
    LSID_Type& base = id;
    base.set("Objective:2", true);
    EXPECT_EQ(id.get(), "Objective:2");
    base.fromXmlString("Filter:3", true);
    EXPECT_EQ(id.get(), "Filter:3");
    EXPECT_EQ(LSID_Type::getPattern(), kGeneric);
    // JSON parsing checks only the generic pattern, and unwraps the JSON string before checking.
    id.fromJsonString("\"Laser:4\"", true);
    EXPECT_EQ(id.get(), "Laser:4");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { id.fromJsonString("\"abc\"", true); }),
              "Invalid LSID_Type value abc with pattern " + kGeneric);
    // The LightSensor class mismatch is visible here: JSON accepts "LightSensor:1" while XML
    // parsing of the same text throws, and the failed XML call keeps the stored value.
    LightSensorID_Type sensor;
    sensor.fromJsonString("\"LightSensor:1\"", true);
    EXPECT_EQ(sensor.get(), "LightSensor:1");
    EXPECT_THROW(sensor.fromXmlString("LightSensor:1", true), MerivantOVKValidationException);
    EXPECT_EQ(sensor.get(), "LightSensor:1");
}

// Covers every class: an unchecked JSON string, JSON null, invalid JSON and JSON values of the
// wrong kind, all from the same starting value.
TEST(Identifiers, JsonFormsAndTypeErrors) {
    for (const IdRow& r : kIdentifiers) {
        SCOPED_TRACE(r.cls);
        auto id = r.ops->make();
        r.ops->fromJson(*id, "\"Any:5\"", false);
        EXPECT_EQ(id->get(), "Any:5");
        // JSON null is not an error and leaves the current value unchanged.
        r.ops->fromJson(*id, "null", true);
        EXPECT_EQ(id->get(), "Any:5");
        // The unquoted text is not valid JSON, so it fails as a parse error wrapped in
        // MerivantOVKException. That message names the full class name with its "_Type" suffix,
        // unlike getTypeName.
        std::string msg = messageOf<MerivantOVKException>([&] { r.ops->fromJson(*id, "Any:5", true); });
        // rfind with position 0 returns 0 only if the message starts with the prefix.
        EXPECT_EQ(msg.rfind(std::string("Failed to parse JSON in ") + r.cls + ": ", 0), 0u) << msg;
        // A number, a boolean, an array and an object each reach the identifier as a non-string
        // value.
        for (const char* wrong : {"5", "true", "[\"Any:1\"]", "{\"ID\":\"Any:1\"}"}) {
            // These are not wrapped: the library's type_error escapes as it is. If nothing throws
            // the row is marked failed, and any other exception type fails the whole test.
            try {
                r.ops->fromJson(*id, wrong, true);
                ADD_FAILURE() << wrong;
            } catch (const nlohmann::json::type_error& e) {
                // 302 is the JSON library's id for reading a value as the wrong type.
                EXPECT_EQ(e.id, 302);
            }
        }
        // None of the failing calls above may have changed the value.
        EXPECT_EQ(id->get(), "Any:5");
    }
}

// Covers writing and reading identifiers as files in both forms, and the error for paths that
// cannot be opened.
TEST(Identifiers, Files) {
    ovktest::TempDir dir;
    InstrumentID_Type id;
    id.set("Instrument:7", true);
    id.toXmlFile(dir.file("id"), true);
    // The file holds exactly the stored text, with no line end added.
    EXPECT_EQ(ovktest::readText(dir.file("id")), "Instrument:7");  // the bare text, no line end
    ovktest::writeText(dir.file("nl"), "Instrument:8\n");
    // Reading does not trim, so the newline from the file becomes part of the value.
    id.fromXmlFile(dir.file("nl"), false);
    EXPECT_EQ(id.get(), "Instrument:8\n");
    // Checked, the same file fails because a newline is not allowed by the non-blank fields; the
    // message then contains the newline as it is.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { id.fromXmlFile(dir.file("nl"), true); }),
              "Invalid value Instrument:8\n with pattern " + InstrumentID_Type::getPattern());
    // A class with no own pattern rejects the same text with the generic message.
    LensID_Type lens;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { lens.fromXmlFile(dir.file("nl"), true); }),
              "Invalid LSID_Type value Instrument:8\n with pattern " + kGeneric);
    // The JSON reader ignores the blank space around the string, and like JSON text it checks only
    // the generic pattern, so an instrument identifier takes "Lens:9".
    ovktest::writeText(dir.file("json"), "\"Lens:9\"\n");
    id.fromJsonFile(dir.file("json"), true);
    EXPECT_EQ(id.get(), "Lens:9");
    // Both a missing file and a directory fail to open for both readers, with the same message.
    for (const std::string& bad : {dir.file("none"), dir.path()}) {
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { id.fromXmlFile(bad, true); }), "Failed to open " + bad);
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { id.fromJsonFile(bad, true); }), "Failed to open " + bad);
    }
    // Writing to a directory fails the same way.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { id.toXmlFile(dir.path(), true); }), "Failed to open " + dir.path());
    // None of the failed file calls changed the value.
    EXPECT_EQ(id.get(), "Lens:9");
}

TEST(Identifiers, ChildrenOfLsidAndDownCasts) {
    // The exact order getChildren must return; it is not alphabetical, so a change in how the
    // children are listed shows up here.
    const std::vector<std::string> order = {
        "ChannelID",
        "DetectorID",
        "TIRFSettingsID",
        "MicroscopeTubeID",
        "AcoustoOpticalDeviceID",
        "ElectroOpticalDeviceID",
        "SamplePositioningID",
        "DichroicID",
        "ExperimentID",
        "LightSensorID",
        "PixelsID",
        "DetectorDarkMapID",
        "MicrobeamManipulationID",
        "MicroscopeID",
        "LaserID",
        "TIRFHardwareModuleID",
        "AnnotationID",
        "SoftwareID",
        "WellID",
        "ReagentID",
        "WellSampleID",
        "PlateID",
        "ExperimenterID",
        "PrismID",
        "ImageID",
        "PlateAcquisitionID",
        "ROIID",
        "MicroscopeTableID",
        "OpticalApertureID",
        "ConfocalScannerID",
        "ObjectiveID",
        "PolarizationOpticsID",
        "ModuleID",
        "OpticalAssemblyID",
        "DatasetID",
        "FilterID",
        "FocusStabilizationID",
        "TransmittanceProfileID",
        "ExperimenterGroupID",
        "PlaneID",
        "FolderID",
        "ShapeID",
        "OpticsHolderID",
        "DetectorReadMapID",
        "OpticalCalibrationReportID",
        "MirrorID",
        "StageInsertID",
        "InstrumentID",
        "ProjectID",
        "EnvironmentalControlDeviceID",
        "MagnificationChangerID",
        "LensID",
        "ScreenID",
        "FilterSetID",
        "LightSourceCouplingID",
        "LightSourceID"    };
    LSID_Type lsid;
    // Two calls are compared to show that each call builds new objects rather than handing out
    // shared ones.
    auto a = lsid.getChildren(), b = lsid.getChildren();
    ASSERT_EQ(a.size(), 56u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->getTypeName(), order[i]);
        EXPECT_NE(a[i].get(), b[i].get());
        // A count of 1 means the returned vector is the only owner of each child.
        EXPECT_EQ(a[i].use_count(), 1);
        // Every child downcasts to LSID_Type, so all 56 derive from it.
        EXPECT_NE(LSID_Type::fromBase(a[i]), nullptr);
    }
    // fromBase on a derived class returns null both for a sibling class and for a plain LSID_Type,
    // so it checks the exact class rather than the shared base.
    std::shared_ptr<OVKBaseClass> lens = std::make_shared<LensID_Type>();
    EXPECT_NE(LensID_Type::fromBase(lens), nullptr);
    EXPECT_EQ(InstrumentID_Type::fromBase(lens), nullptr);
    EXPECT_EQ(InstrumentID_Type::fromBase(std::make_shared<LSID_Type>()), nullptr);
    // The additional dimension's identifier does not derive from LSID_Type.
    EXPECT_EQ(LSID_Type::fromBase(std::make_shared<TheAdditionalDimensionID_Type>()), nullptr);
    for (const IdRow& r : kIdentifiers) {
        // The factory builds each identifier from its enum value; a new object has an empty value.
        auto made = OVKUtils::createElementFromType(r.type);
        ASSERT_NE(made, nullptr) << r.cls;
        EXPECT_EQ(made->getTypeName(), typeNameOf(r.cls));
        EXPECT_EQ(LSID_Type::fromBase(made)->get(), "");
    }
}

// Checks that the own-pattern check agrees with std::regex on random texts and stays fast on texts
// built to be slow for a backtracking matcher.
TEST(Identifiers, PatternsAnswerAsStdRegexInLinearTime) {
    std::set<std::string> patterns = {kGeneric};
    for (const IdRow& r : kIdentifiers)
        if (!r.ownPattern.empty()) patterns.insert(r.ownPattern);
    // 27 distinct own patterns plus the generic one: the Image pattern appears twice, for
    // ImageID_Type and LightSensorID_Type.
    EXPECT_EQ(patterns.size(), 28u);  // the image pattern serves two classes
    // Pieces that sit near the edges of the patterns: the URN prefix, authority characters, kind
    // words, several blank characters that \S refuses, and a two-byte non-ASCII sequence.
    const std::vector<std::string> pieces = {"urn:lsid:", "a", ".", "-", "_", ":", "Image", "Instrument", "ROI", " ", "\t",
                                             "\v", "\n", "\xC3\xA4", "Z9"};
    // A fixed seed makes each run test the same texts, so a failure can be reproduced.
    std::mt19937 rng(99);
    for (const IdRow& r : kIdentifiers) {
        if (r.ownPattern.empty()) continue;
        SCOPED_TRACE(r.cls);
        const std::regex re(r.ownPattern);
        auto id = r.ops->make();
        for (int i = 0; i < 600; ++i) {
            std::string text;
            // Zero to six random pieces, so the empty text is also produced.
            for (int n = rng() % 7; n > 0; --n) text += pieces[rng() % pieces.size()];
            // One text in three starts with the accepted value minus its last two characters:
            // "Instrument:1" gives "Instrument", so the random tail decides whether a valid
            // kind-word text results.
            if (rng() % 3 == 0) text = r.accepted.substr(0, r.accepted.size() - 2) + text;
            bool ownOk = true;
            try {
                r.ops->set(*id, text, true);
            } catch (const MerivantOVKValidationException& e) {
                // Only the own message counts as an own failure. A generic failure, starting
                // "Invalid LSID_Type value", means the own pattern was passed.
                ownOk = std::string(e.what()).rfind("Invalid value ", 0) != 0;
            }
            // ASSERT stops at the first disagreement, showing the text between brackets so blanks
            // are visible.
            ASSERT_EQ(ownOk, std::regex_match(text, re)) << "[" << text << "]";
        }
        // Texts that take a backtracking engine seconds or its whole stack.
        std::string dots = "urn:lsid:";
        // 22 "a." pairs give the nested repetition in the authority group many ways to split the
        // text before the blank forces a failure.
        for (int k = 0; k < 22; ++k) dots += "a.";
        std::string longDots = "urn:lsid:";
        // 100000 characters of authority, long enough to exhaust the stack of a recursive matcher.
        for (int k = 0; k < 50000; ++k) longDots += "a.";
        auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(r.ops->set(*id, dots + "a:b c", true), MerivantOVKValidationException);
        EXPECT_THROW(r.ops->set(*id, longDots + " ", true), MerivantOVKValidationException);
        // A very long last field must still pass, for example "Instrument:1" followed by 100000
        // 'b's.
        EXPECT_NO_THROW(r.ops->set(*id, r.accepted + std::string(100000, 'b'), true));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The limit covers only the three calls above for one class.
        EXPECT_LT(ms, 200.0);
    }
}

// This identifier has no pattern: every text, the empty one included, is stored by set and by
// assignment.
TEST(AdditionalDimensionIdentifier, AcceptsEveryText) {
    TheAdditionalDimensionID_Type id;
    for (const char* t : {"", "a b", "<x/>", "\xC3\xA4\n", "no colon"}) {
        id.set(t, true);
        EXPECT_EQ(id.get(), t);
        id = t;
    }
    EXPECT_EQ(id.getTypeName(), "TheAdditionalDimensionID");
    // An empty pattern and an empty list of allowed values, in contrast to the LSID_Type classes.
    EXPECT_TRUE(TheAdditionalDimensionID_Type::getPattern().empty());
    EXPECT_TRUE(TheAdditionalDimensionID_Type::getAllowedValues().empty());
    id.fromJsonString("\"dim 1\"", true);
    EXPECT_EQ(id.get(), "dim 1");
    // Invalid JSON is reported with the class name including its "_Type" suffix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { id.fromJsonString("x", true); })
                  .rfind("Failed to parse JSON in TheAdditionalDimensionID_Type: ", 0),
              0u);
    // A JSON number escapes as the library's type_error, as it does for the LSID_Type classes.
    EXPECT_THROW(id.fromJsonString("1", true), nlohmann::json::type_error);
}

// Reference elements: one table over every reference class of the document, image and software
// references, their XML with and without the validate flag, their readers and the down-casts.
#include "TestSupport.h"

#include <merivant/ovk/AcoustoOpticalDeviceID_Type.h>
#include <merivant/ovk/AcoustoOpticalDeviceRef.h>
#include <merivant/ovk/AcquisitionSoftwareRef.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/ApertureRef.h>
#include <merivant/ovk/ApertureRef_Type.h>
#include <merivant/ovk/ChannelID_Type.h>
#include <merivant/ovk/ChannelRef.h>
#include <merivant/ovk/DatasetID_Type.h>
#include <merivant/ovk/DatasetRef.h>
#include <merivant/ovk/DetectorCalibrationImageRef.h>
#include <merivant/ovk/EmissionFilterRef.h>
#include <merivant/ovk/ExcitationFilterRef.h>
#include <merivant/ovk/ExperimentID_Type.h>
#include <merivant/ovk/ExperimentRef.h>
#include <merivant/ovk/ExperimenterGroupID_Type.h>
#include <merivant/ovk/ExperimenterGroupRef.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/ExperimenterRef.h>
#include <merivant/ovk/FilterCubeRef.h>
#include <merivant/ovk/FilterCubeRef_Type.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/FilterRef.h>
#include <merivant/ovk/FilterRef_Type.h>
#include <merivant/ovk/FilterSetID_Type.h>
#include <merivant/ovk/FilterSetRef_Type.h>
#include <merivant/ovk/FlatFieldImageRef.h>
#include <merivant/ovk/FocusStabilizationDeviceRef.h>
#include <merivant/ovk/FocusStabilizationID_Type.h>
#include <merivant/ovk/FolderID_Type.h>
#include <merivant/ovk/FolderRef.h>
#include <merivant/ovk/GenericFilterRef.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/ImageRef.h>
#include <merivant/ovk/ImageRef_Type.h>
#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/InstrumentRef.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LaserID_Type.h>
#include <merivant/ovk/LaserRef.h>
#include <merivant/ovk/LaserRef_Type.h>
#include <merivant/ovk/Leader.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef.h>
#include <merivant/ovk/LensRef_Type.h>
#include <merivant/ovk/LightSensorID_Type.h>
#include <merivant/ovk/LightSensorRef.h>
#include <merivant/ovk/LightSourceCouplingID_Type.h>
#include <merivant/ovk/LightSourceCouplingRef.h>
#include <merivant/ovk/MicrobeamManipulationID_Type.h>
#include <merivant/ovk/MicrobeamManipulationRef.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/MirroringDeviceRef.h>
#include <merivant/ovk/MirroringDeviceRef_Type.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalAssemblyID_Type.h>
#include <merivant/ovk/OpticalAssemblyRef.h>
#include <merivant/ovk/OpticalAssemblyRef_Type.h>
#include <merivant/ovk/OpticalCalibrationImageRef.h>
#include <merivant/ovk/OpticsHolderID_Type.h>
#include <merivant/ovk/OpticsHolderRef_Type.h>
#include <merivant/ovk/PolarizationOpticsID_Type.h>
#include <merivant/ovk/PolarizationOpticsRef.h>
#include <merivant/ovk/PolarizationOpticsRef_Type.h>
#include <merivant/ovk/PrismID_Type.h>
#include <merivant/ovk/PrismRef.h>
#include <merivant/ovk/PrismRef_Type.h>
#include <merivant/ovk/ProjectID_Type.h>
#include <merivant/ovk/ProjectRef.h>
#include <merivant/ovk/Pump.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROIRef.h>
#include <merivant/ovk/ReagentID_Type.h>
#include <merivant/ovk/ReagentRef.h>
#include <merivant/ovk/Reference_Type.h>
#include <merivant/ovk/SamplePositioningID_Type.h>
#include <merivant/ovk/SamplePositioningRef.h>
#include <merivant/ovk/SampleRef.h>
#include <merivant/ovk/SoftwareID_Type.h>
#include <merivant/ovk/SoftwareModuleRef.h>
#include <merivant/ovk/SoftwareRef_Type.h>
#include <merivant/ovk/StageInsertID_Type.h>
#include <merivant/ovk/StageInsertRef.h>
#include <merivant/ovk/StandardDichroicRef.h>
#include <merivant/ovk/TIRFHardwareModuleID_Type.h>
#include <merivant/ovk/TIRFHardwareModuleRef.h>
#include <merivant/ovk/TIRFSettingsID_Type.h>
#include <merivant/ovk/TIRFSettingsRef.h>
#include <merivant/ovk/TheAdditionalDimensionID_Type.h>
#include <merivant/ovk/TheAdditionalDimensionRef.h>
#include <merivant/ovk/TransmittanceProfileID_Type.h>
#include <merivant/ovk/TransmittanceProfileRef.h>
#include <merivant/ovk/WellSampleID_Type.h>
#include <merivant/ovk/WellSampleRef.h>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;

namespace {

// Lets one loop drive every reference class through the common OVKBaseClass. Each entry casts the
// base back to its own concrete class without a check, so an entry may only be used on an object
// its own make created.
struct RefOps {
    // Creates a new object of the row's concrete class and returns it as a shared pointer to the
    // base.
    std::shared_ptr<OVKBaseClass> (*make)();
    // Builds a new identifier from the text and stores it with the flag clear. This lets a row
    // store any text, including ones its pattern would refuse.
    void (*setID)(OVKBaseClass&, const std::string&);
    // Any test that needs to see absence compares against this sentinel string. An identifier
    // whose text were literally "<absent>" could not be told apart from a missing one.
    std::string (*id)(const OVKBaseClass&);  // "<absent>" without identifier
    // Passes the validate flag through unchanged, so the same entry serves both the checked and
    // the unchecked write.
    std::string (*toXml)(const OVKBaseClass&, bool);
    // The validate flag decides whether the read checks that the identifier is present and matches
    // its pattern.
    void (*fromXml)(OVKBaseClass&, const std::string&, bool);
    // Reads a JSON text into the object, passing the flag through like the XML reader does.
    void (*fromJson)(OVKBaseClass&, const std::string&, bool);
};

// The references whose identifier has a name of its own.
#define RENAMED_OPS(R, I, A)                                                                 \
    RefOps {                                                                                 \
        [] { return std::shared_ptr<OVKBaseClass>(std::make_shared<R>()); },                 \
        [](OVKBaseClass& o, const std::string& text) {                                       \
            auto id = std::make_shared<I>();                                                 \
            id->set(text, false);                                                            \
            static_cast<R&>(o).set##A(id, false);                                            \
        },                                                                                   \
        [](const OVKBaseClass& o) {                                                          \
            const R& r = static_cast<const R&>(o);                                           \
            return r.has##A() ? r.get##A()->get() : std::string("<absent>");                 \
        },                                                                                   \
        [](const OVKBaseClass& o, bool v) { return static_cast<const R&>(o).toXmlString(v); }, \
        [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<R&>(o).fromXmlString(t, v); }, \
        [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<R&>(o).fromJsonString(t, v); }, \
    }

// One constant RefOps for each pairing of a reference class R and its identifier type I, for
// classes whose accessors are setID, getID and hasID. Taking &refOps<R, I> in the table is what
// instantiates it. Classes with a renamed identifier go through RENAMED_OPS instead.
template <class R, class I>
const RefOps refOps = {
    [] { return std::shared_ptr<OVKBaseClass>(std::make_shared<R>()); },
    [](OVKBaseClass& o, const std::string& text) {
        // A fresh identifier on each call, so objects set from the same row never share one.
        auto id = std::make_shared<I>();
        // The flag is clear, so no pattern check happens here. The escaped text set in ExactXml
        // would otherwise be refused.
        id->set(text, false);
        // Also unchecked, so a row can store a bad identifier and the tests can then see what
        // writing and reading do with it.
        static_cast<R&>(o).setID(id, false);
    },
    [](const OVKBaseClass& o) {
        // Safe only because make for the same R created the object.
        const R& r = static_cast<const R&>(o);
        // hasID is checked first because getID on an absent identifier throws "ID has no value",
        // as WritersAndReadersAreNotVirtual expects.
        return r.hasID() ? r.getID()->get() : std::string("<absent>");
    },
    [](const OVKBaseClass& o, bool v) { return static_cast<const R&>(o).toXmlString(v); },
    [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<R&>(o).fromXmlString(t, v); },
    [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<R&>(o).fromJsonString(t, v); },
};

// A is pasted onto set, get and has. Here that gives setStageInsertID, getStageInsertID and
// hasStageInsertID.
const RefOps stageInsertOps = RENAMED_OPS(StageInsertRef, StageInsertID_Type, StageInsertID);
// The same expansion with LightSensorID as the accessor name.
const RefOps lightSensorOps = RENAMED_OPS(LightSensorRef, LightSensorID_Type, LightSensorID);

// One row per reference class. It holds what that class is expected to write, require and refuse,
// and the operations that reach it.
struct RefRow {
    // The name getTypeName must give. It is also the label SCOPED_TRACE shows when a row fails.
    const char* cls;
    // The element name written and expected as root. For the _Type classes it differs from cls:
    // for example ImageRef_Type writes ImageRef.
    const char* xml;
    std::string attr;  // the identifier attribute and JSON key
    // The element named in the "Attribut ID in ... is required" message. For a leaf this is its
    // base's name; for example FlatFieldImageRef and Pump report ImageRef and LaserRef.
    const char* requiredIn;  // null: the identifier is optional
    // An identifier the read and write tests expect to pass with the flag set. After each
    // successful read it is compared with what id gives back.
    std::string id;
    const char* badId;  // null: every identifier passes
    // The whole message expected when badId is read from XML with the flag set. It is empty when
    // badId is null.
    std::string badMessage;
    // Points either at an instantiation of refOps or at one of the renamed entries.
    const RefOps* ops;
};

// Every test below loops over all rows, so a new reference class is covered by adding one row
// here. Rows with requiredIn null are expected to write a bare element even with the flag set.
const RefRow kReferences[] = {
    {"AnnotationRef", "AnnotationRef", "ID", "AnnotationRef", "Annotation:1", "Other:1", "Invalid value Other:1 with pattern " + AnnotationID_Type::getPattern(), &refOps<AnnotationRef, AnnotationID_Type>},
    {"ChannelRef", "ChannelRef", "ID", "ChannelRef", "Channel:1", "Other:1", "Invalid value Other:1 with pattern " + ChannelID_Type::getPattern(), &refOps<ChannelRef, ChannelID_Type>},
    {"DatasetRef", "DatasetRef", "ID", "DatasetRef", "Dataset:1", "Other:1", "Invalid value Other:1 with pattern " + DatasetID_Type::getPattern(), &refOps<DatasetRef, DatasetID_Type>},
    {"ExperimentRef", "ExperimentRef", "ID", "ExperimentRef", "Experiment:1", "Other:1", "Invalid value Other:1 with pattern " + ExperimentID_Type::getPattern(), &refOps<ExperimentRef, ExperimentID_Type>},
    {"ExperimenterGroupRef", "ExperimenterGroupRef", "ID", "ExperimenterGroupRef", "ExperimenterGroup:1", "Other:1", "Invalid value Other:1 with pattern " + ExperimenterGroupID_Type::getPattern(), &refOps<ExperimenterGroupRef, ExperimenterGroupID_Type>},
    {"ExperimenterRef", "ExperimenterRef", "ID", "ExperimenterRef", "Experimenter:1", "Other:1", "Invalid value Other:1 with pattern " + ExperimenterID_Type::getPattern(), &refOps<ExperimenterRef, ExperimenterID_Type>},
    {"FolderRef", "FolderRef", "ID", "FolderRef", "Folder:1", "Other:1", "Invalid value Other:1 with pattern " + FolderID_Type::getPattern(), &refOps<FolderRef, FolderID_Type>},
    {"InstrumentRef", "InstrumentRef", "ID", "InstrumentRef", "Instrument:1", "Other:1", "Invalid value Other:1 with pattern " + InstrumentID_Type::getPattern(), &refOps<InstrumentRef, InstrumentID_Type>},
    {"Leader", "Leader", "ID", "Leader", "Experimenter:2", "Other:1", "Invalid value Other:1 with pattern " + ExperimenterID_Type::getPattern(), &refOps<Leader, ExperimenterID_Type>},
    {"MicrobeamManipulationRef", "MicrobeamManipulationRef", "ID", "MicrobeamManipulationRef", "MicrobeamManipulation:1", "Other:1", "Invalid value Other:1 with pattern " + MicrobeamManipulationID_Type::getPattern(), &refOps<MicrobeamManipulationRef, MicrobeamManipulationID_Type>},
    {"ProjectRef", "ProjectRef", "ID", "ProjectRef", "Project:1", "Other:1", "Invalid value Other:1 with pattern " + ProjectID_Type::getPattern(), &refOps<ProjectRef, ProjectID_Type>},
    {"ROIRef", "ROIRef", "ID", "ROIRef", "ROI:1", "a b", "Invalid value a b with pattern " + ROIID_Type::getPattern(), &refOps<ROIRef, ROIID_Type>},
    {"ReagentRef", "ReagentRef", "ID", "ReagentRef", "Reagent:1", "Other:1", "Invalid value Other:1 with pattern " + ReagentID_Type::getPattern(), &refOps<ReagentRef, ReagentID_Type>},
    {"SampleRef", "SampleRef", "ID", "SampleRef", "Sample:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SampleRef, SoftwareID_Type>},
    {"WellSampleRef", "WellSampleRef", "ID", "WellSampleRef", "WellSample:1", "Other:1", "Invalid value Other:1 with pattern " + WellSampleID_Type::getPattern(), &refOps<WellSampleRef, WellSampleID_Type>},
    {"TheAdditionalDimensionRef", "TheAdditionalDimensionRef", "ID", nullptr, "any text", nullptr, "", &refOps<TheAdditionalDimensionRef, TheAdditionalDimensionID_Type>},
    {"TransmittanceProfileRef", "TransmittanceProfileRef", "ID", nullptr, "Profile:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<TransmittanceProfileRef, TransmittanceProfileID_Type>},
    {"ImageRef_Type", "ImageRef", "ID", "ImageRef", "Image:1", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<ImageRef_Type, ImageID_Type>},
    {"ImageRef", "ImageRef", "ID", "ImageRef", "Image:2", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<ImageRef, ImageID_Type>},
    {"FlatFieldImageRef", "FlatFieldImageRef", "ID", "ImageRef", "Image:3", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<FlatFieldImageRef, ImageID_Type>},
    {"DetectorCalibrationImageRef", "DetectorCalibrationImageRef", "ID", "ImageRef", "Image:4", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<DetectorCalibrationImageRef, ImageID_Type>},
    {"OpticalCalibrationImageRef", "OpticalCalibrationImageRef", "ID", "ImageRef", "Image:5", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<OpticalCalibrationImageRef, ImageID_Type>},
    {"SoftwareRef_Type", "SoftwareRef", "ID", "SoftwareRef", "Software:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SoftwareRef_Type, SoftwareID_Type>},
    {"SoftwareModuleRef", "SoftwareModuleRef", "ID", "SoftwareRef", "Software:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SoftwareModuleRef, SoftwareID_Type>},
    {"AcquisitionSoftwareRef", "AcquisitionSoftwareRef", "ID", "SoftwareRef", "Software:3", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<AcquisitionSoftwareRef, SoftwareID_Type>},
    {"AcoustoOpticalDeviceRef", "AcoustoOpticalDeviceRef", "ID", "AcoustoOpticalDeviceRef", "AcoustoOpticalDevice:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<AcoustoOpticalDeviceRef, AcoustoOpticalDeviceID_Type>},
    {"FilterRef_Type", "FilterRef", "ID", "FilterRef", "Filter:1", "Laser:1", "Invalid value Laser:1 with pattern " + FilterID_Type::getPattern(), &refOps<FilterRef_Type, FilterID_Type>},
    {"FilterRef", "FilterRef", "ID", "FilterRef", "Filter:2", "Laser:1", "Invalid value Laser:1 with pattern " + FilterID_Type::getPattern(), &refOps<FilterRef, FilterID_Type>},
    {"EmissionFilterRef", "EmissionFilterRef", "ID", "FilterRef", "Filter:3", "Laser:1", "Invalid value Laser:1 with pattern " + FilterID_Type::getPattern(), &refOps<EmissionFilterRef, FilterID_Type>},
    {"ExcitationFilterRef", "ExcitationFilterRef", "ID", "FilterRef", "Filter:4", "Laser:1", "Invalid value Laser:1 with pattern " + FilterID_Type::getPattern(), &refOps<ExcitationFilterRef, FilterID_Type>},
    {"GenericFilterRef", "GenericFilterRef", "ID", "FilterRef", "Filter:5", "Laser:1", "Invalid value Laser:1 with pattern " + FilterID_Type::getPattern(), &refOps<GenericFilterRef, FilterID_Type>},
    {"ApertureRef_Type", "ApertureRef", "ID", "ApertureRef", "OpticalAperture:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<ApertureRef_Type, OpticalApertureID_Type>},
    {"ApertureRef", "ApertureRef", "ID", "ApertureRef", "OpticalAperture:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<ApertureRef, OpticalApertureID_Type>},
    {"LaserRef_Type", "LaserRef", "ID", "LaserRef", "Laser:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<LaserRef_Type, LaserID_Type>},
    {"LaserRef", "LaserRef", "ID", "LaserRef", "Laser:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<LaserRef, LaserID_Type>},
    {"Pump", "Pump", "ID", "LaserRef", "Laser:3", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<Pump, LaserID_Type>},
    {"MirroringDeviceRef_Type", "MirroringDeviceRef", "ID", nullptr, "Mirror:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<MirroringDeviceRef_Type, MirrorID_Type>},
    {"MirroringDeviceRef", "MirroringDeviceRef", "ID", nullptr, "Mirror:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<MirroringDeviceRef, MirrorID_Type>},
    {"StandardDichroicRef", "StandardDichroicRef", "ID", nullptr, "Mirror:3", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<StandardDichroicRef, MirrorID_Type>},
    {"FilterCubeRef", "FilterCubeRef", "ID", nullptr, "FilterCube:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<FilterCubeRef, LSID_Type>},
    {"LightSourceCouplingRef", "LightSourceCouplingRef", "ID", nullptr, "LightSourceCoupling:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<LightSourceCouplingRef, LightSourceCouplingID_Type>},
    {"FilterSetRef_Type", "FilterSetRef", "ID", "FilterSetRef", "FilterSet:1", "Filter:1", "Invalid value Filter:1 with pattern " + FilterSetID_Type::getPattern(), &refOps<FilterSetRef_Type, FilterSetID_Type>},
    {"LensRef_Type", "LensRef", "ID", nullptr, "Lens:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<LensRef_Type, LensID_Type>},
    {"LensRef", "LensRef", "ID", nullptr, "Lens:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<LensRef, LensID_Type>},
    {"OpticalAssemblyRef", "OpticalAssemblyRef", "ID", nullptr, "OpticalAssembly:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<OpticalAssemblyRef, OpticalAssemblyID_Type>},
    {"PolarizationOpticsRef_Type", "PolarizationOpticsRef", "ID", nullptr, "PolarizationOptics:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<PolarizationOpticsRef_Type, PolarizationOpticsID_Type>},
    {"PolarizationOpticsRef", "PolarizationOpticsRef", "ID", nullptr, "PolarizationOptics:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<PolarizationOpticsRef, PolarizationOpticsID_Type>},
    {"PrismRef_Type", "PrismRef", "ID", "PrismRef", "Prism:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<PrismRef_Type, PrismID_Type>},
    {"PrismRef", "PrismRef", "ID", "PrismRef", "Prism:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<PrismRef, PrismID_Type>},
    {"OpticsHolderRef_Type", "OpticsHolderRef", "ID", "OpticsHolderRef", "OpticsHolder:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<OpticsHolderRef_Type, OpticsHolderID_Type>},
    {"FocusStabilizationDeviceRef", "FocusStabilizationDeviceRef", "ID", nullptr, "FocusStabilization:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<FocusStabilizationDeviceRef, FocusStabilizationID_Type>},
    {"SamplePositioningRef", "SamplePositioningRef", "ID", nullptr, "SamplePositioning:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SamplePositioningRef, SamplePositioningID_Type>},
    {"StageInsertRef", "StageInsertRef", "StageInsertID", nullptr, "StageInsert:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &stageInsertOps},
    {"LightSensorRef", "LightSensorRef", "LightSensorID", nullptr, "Image:1", "LightSensor:1", "Invalid value LightSensor:1 with pattern " + LightSensorID_Type::getPattern(), &lightSensorOps},
    {"TIRFHardwareModuleRef", "TIRFHardwareModuleRef", "ID", "TIRFHardwareModuleRef", "TIRFHardwareModule:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<TIRFHardwareModuleRef, TIRFHardwareModuleID_Type>},
    {"TIRFSettingsRef", "TIRFSettingsRef", "ID", nullptr, "TIRFSettings:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<TIRFSettingsRef, TIRFSettingsID_Type>},};

// Element classes (no "_Type" in the name) refuse a root with another name, while the named _Type
// classes read any root. For example, "FlatFieldImageRef" gives true and "ImageRef_Type" gives
// false. ReadXml branches on this.
bool checksRoot(const RefRow& r) { return std::string(r.cls).find("_Type") == std::string::npos; }

}  // namespace

// Per row, this checks the names and the absence of children, then the exact text written bare,
// after a valid identifier is set, and after an unchecked text with markup characters is set.
TEST(References, ExactXml) {
    for (const RefRow& r : kReferences) {
        SCOPED_TRACE(r.cls);
        // A fresh object per row, so no identifier from an earlier row can leak into this one.
        auto ref = r.ops->make();
        // The element name must match the table's xml column, not the class name.
        EXPECT_EQ(ref->getXMLName(), r.xml);
        EXPECT_EQ(ref->getTypeName(), r.cls);
        // A reference holds only its identifier attribute, so both kinds of child list must be
        // empty.
        EXPECT_TRUE(ref->getChildren().empty());
        EXPECT_TRUE(ref->getSubElements().empty());
        // A non-null result shows that every row's class can be reached as a Reference_Type.
        EXPECT_NE(Reference_Type::fromBase(ref), nullptr);
        // The exact form expected: the declaration, then a self-closing element with a space
        // before "/>" and a final line end.
        const std::string bare = kDecl + "<" + r.xml + " />\n";
        // With the flag clear nothing is required, so a missing identifier still writes the bare
        // element.
        EXPECT_EQ(r.ops->toXml(*ref, false), bare);
        // Only rows that require an identifier must throw when writing with the flag set. Rows
        // where it is optional write the same bare text.
        if (r.requiredIn)
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->toXml(*ref, true); }),
                      std::string("Attribut ID in ") + r.requiredIn + " is required");
        else
            EXPECT_EQ(r.ops->toXml(*ref, true), bare);
        // Once a valid identifier is set, both flags must give the same text, with the attribute
        // named by attr.
        r.ops->setID(*ref, r.id);
        const std::string withId = kDecl + "<" + r.xml + " " + r.attr + "=\"" + r.id + "\" />\n";
        EXPECT_EQ(r.ops->toXml(*ref, true), withId);
        EXPECT_EQ(r.ops->toXml(*ref, false), withId);
        r.ops->setID(*ref, "a&b<c>\"d'");  // written unchecked, escaped
        // Expected escaping: & becomes &amp;, < becomes &lt; and " becomes &quot;, while > and '
        // are written as they are.
        EXPECT_EQ(r.ops->toXml(*ref, true), kDecl + "<" + r.xml + " " + r.attr + "=\"a&amp;b&lt;c>&quot;d'\" />\n");
    }
}

// Per row, this reads a valid element, a foreign root, an element without identifier under each
// flag, a bad identifier under each flag, and an empty text. It checks the stored identifier after
// each.
TEST(References, ReadXml) {
    for (const RefRow& r : kReferences) {
        SCOPED_TRACE(r.cls);
        auto ref = r.ops->make();
        // The unknown attribute "other" and the child element are expected to be ignored, even
        // with the flag set.
        r.ops->fromXml(*ref, "<" + std::string(r.xml) + " " + r.attr + "=\"" + r.id + "\" other=\"x\"><child/></" + r.xml + ">",
                       true);
        EXPECT_EQ(r.ops->id(*ref), r.id);
        // A root with another name: refused by the element classes, read by the named types.
        if (checksRoot(r)) {
            // The refused root raises the parse failure message. The check that follows expects
            // the earlier identifier to survive, so the root test comes before anything is reset.
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.ops->fromXml(*ref, "<Laser ID=\"x:1\"/>", true); }),
                      std::string("Failed to parse XML in ") + r.xml + ": root element should be " + r.xml +
                          " but is Laser");
            EXPECT_EQ(r.ops->id(*ref), r.id);
        } else {
            // A "x" is appended to the identifier so the following check proves this read really
            // replaced the stored value.
            r.ops->fromXml(*ref, "<Laser " + r.attr + "=\"" + r.id + "x\"/>", true);
            EXPECT_EQ(r.ops->id(*ref), r.id + "x");
        }
        const std::string noId = "<" + std::string(r.xml) + "/>";
        // Only rows that require an identifier throw here. The expected identifier afterwards is
        // r.id or r.id plus "x", depending on the branch above.
        if (r.requiredIn) {
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->fromXml(*ref, noId, true); }),
                      std::string("Attribut ID in ") + r.requiredIn + " is required");
            EXPECT_NE(r.ops->id(*ref), "<absent>");  // the identifier stays
        }
        // With the flag clear, a missing identifier is accepted and leaves the object without one.
        r.ops->fromXml(*ref, noId, false);
        EXPECT_EQ(r.ops->id(*ref), "<absent>");
        // Rows with null badId accept every text, so there is nothing to refuse for them.
        if (r.badId) {
            const std::string bad = "<" + std::string(r.xml) + " " + r.attr + "=\"" + r.badId + "\"/>";
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->fromXml(*ref, bad, true); }), r.badMessage);
            EXPECT_EQ(r.ops->id(*ref), "<absent>");  // reset before the failing read
            // With the flag clear, the same bad text is stored exactly as written.
            r.ops->fromXml(*ref, bad, false);
            EXPECT_EQ(r.ops->id(*ref), r.badId);
        }
        // An empty text has no element at all. The message keeps the element name in its prefix
        // and ends with the parser's own words.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.ops->fromXml(*ref, "", true); }),
                  std::string("Failed to parse XML in ") + r.xml + ": No document element found");
    }
}

// Per row, this reads a valid JSON object, then texts that must leave the identifier alone, then a
// generic but class-foreign identifier, then failing texts. The identifier must survive each
// failure.
TEST(References, ReadJson) {
    for (const RefRow& r : kReferences) {
        SCOPED_TRACE(r.cls);
        auto ref = r.ops->make();
        // For a renamed row, a conflicting "ID" key is added. The read must still take the value
        // under attr.
        const std::string ignored = r.attr == "ID" ? "" : ",\"ID\":\"x:1\"";  // a renamed identifier ignores "ID"
        // The unknown key "other" is ignored even with the flag set.
        r.ops->fromJson(*ref, "{\"" + r.attr + "\":\"" + r.id + "\"" + ignored + ",\"other\":1}", true);
        EXPECT_EQ(r.ops->id(*ref), r.id);
        // None of these texts holds a string under the identifier key. They cover null, an empty
        // object, a null value, an array, a bare string and a lower-case key. Each read must leave
        // r.id in place.
        for (const char* keeps : {"null", "{}", "{\"ID\":null}", "[1]", "\"text\"", "{\"id\":\"x:1\"}"}) {
            r.ops->fromJson(*ref, keeps, true);
            EXPECT_EQ(r.ops->id(*ref), r.id) << keeps;
        }
        // "Other:9" passes even for rows whose XML read refuses "Other:1".
        r.ops->fromJson(*ref, "{\"" + r.attr + "\":\"Other:9\"}", true);  // JSON checks the generic pattern only
        EXPECT_EQ(r.ops->id(*ref), "Other:9");
        if (r.badId) {
            // "no colon" fails the generic check and throws. Unlike the failing XML read, the test
            // expects the stored "Other:9" to stay.
            EXPECT_THROW(r.ops->fromJson(*ref, "{\"" + r.attr + "\":\"no colon\"}", true), MerivantOVKValidationException);
            EXPECT_EQ(r.ops->id(*ref), "Other:9");
        }
        // A number where a string belongs throws the JSON library's own type_error, uncaught and
        // unwrapped, even with the flag clear.
        EXPECT_THROW(r.ops->fromJson(*ref, "{\"" + r.attr + "\":5}", false), nlohmann::json::type_error);
        // Only the prefix is fixed, since the rest is the parser's message. rfind with position 0
        // returning 0 means the message starts with that prefix.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.ops->fromJson(*ref, "{", false); })
                      .rfind(std::string("Failed to parse JSON in ") + r.xml + ": ", 0),
                  0u);
        // After the type error and the parse failure, the identifier read before them is still in
        // place.
        EXPECT_EQ(r.ops->id(*ref), "Other:9");
    }
}

// Calls through a base type use the base's writer and reader. So the element name and the root
// check depend on the static type used, not on the object.
TEST(References, WritersAndReadersAreNotVirtual) {
    auto flat = std::make_shared<FlatFieldImageRef>();
    auto id = std::make_shared<ImageID_Type>();
    id->set("Image:1", true);
    flat->setID(id, true);
    std::shared_ptr<ImageRef_Type> asBase = flat;
    // Through ImageRef_Type, the FlatFieldImageRef writes ImageRef, not its own element name.
    EXPECT_EQ(asBase->toXmlString(true), kDecl + "<ImageRef ID=\"Image:1\" />\n");
    // The base reader accepts the foreign root "Other" and stores the identifier into the same
    // object.
    asBase->fromXmlString("<Other ID=\"Image:2\"/>", true);
    EXPECT_EQ(flat->getID()->get(), "Image:2");
    // The same read through the leaf's own type refuses the root.
    EXPECT_THROW(flat->fromXmlString("<Other ID=\"Image:2\"/>", true), MerivantOVKException);
    // A leaf refuses even its base's element name; the message names both.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { SoftwareModuleRef().fromXmlString("<SoftwareRef ID=\"a:b\"/>", true); }),
              "Failed to parse XML in SoftwareModuleRef: root element should be SoftwareModuleRef but is SoftwareRef");
    // fromBase is a checked down-cast. It returns null for a plain ImageRef_Type, while the
    // up-direction below succeeds.
    EXPECT_EQ(ImageRef::fromBase(std::make_shared<ImageRef_Type>()), nullptr);
    EXPECT_NE(ImageRef_Type::fromBase(std::make_shared<ImageRef>()), nullptr);
    // Reading an absent identifier throws instead of returning null.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { InstrumentRef().getID(); }), "ID has no value");
    InstrumentRef ref;
    // Setting a null identifier clears it, even with the flag set.
    ref.setID(nullptr, true);
    EXPECT_FALSE(ref.hasID());
}

TEST(References, FamiliesAndRenamedIdentifiers) {
    // The filter-cube and optical-assembly types hold nothing and list their one leaf.
    auto checkType = [](const auto& base) {
        const std::string xml = base.getXMLName();
        // With the flag set no identifier is demanded, so the bare element is written.
        EXPECT_EQ(base.toXmlString(true), kDecl + "<" + xml + " />\n");
        // Two calls are compared to show that each call builds new child objects rather than
        // returning stored ones.
        auto kids = base.getChildren(), again = base.getChildren();
        ASSERT_EQ(kids.size(), 1u);
        // The single child is the leaf class, whose type name equals the family's XML name.
        EXPECT_EQ(kids[0]->getTypeName(), xml);
        EXPECT_NE(kids[0].get(), again[0].get());
    };
    checkType(FilterCubeRef_Type());
    checkType(OpticalAssemblyRef_Type());
    // Through Reference_Type, the base writes its own element.
    const Reference_Type& asReference = FilterCubeRef_Type();
    EXPECT_EQ(asReference.toXmlString(true), kDecl + "<Reference />\n");
    auto cube = std::make_shared<FilterCubeRef>();
    // FilterCubeRef takes a plain LSID_Type, so "Lens:1" is accepted as its identifier.
    auto lsid = std::make_shared<LSID_Type>();
    lsid->set("Lens:1", true);
    cube->setID(lsid, true);
    std::shared_ptr<FilterCubeRef_Type> cubeBase = cube;
    EXPECT_EQ(cubeBase->toXmlString(true), kDecl + "<FilterCubeRef />\n");  // the type writes no identifier
    // The family type reads nothing into the object, so the identifier set before, "Lens:1",
    // remains.
    cubeBase->fromXmlString("<FilterCubeRef ID=\"Other:2\"/>", true);
    EXPECT_EQ(cube->getID()->get(), "Lens:1");
    // A leaf through its base type: the base's element name, its required message.
    Pump pump;
    // Viewed as LaserRef_Type, the Pump with no identifier must throw with the LaserRef message;
    // viewed as itself it throws the same.
    const LaserRef_Type& asLaser = pump;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { asLaser.toXmlString(true); }),
              "Attribut ID in LaserRef is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { pump.toXmlString(true); }),
              "Attribut ID in LaserRef is required");
    auto laserId = std::make_shared<LaserID_Type>();
    laserId->set("Laser:7", true);
    pump.setID(laserId, true);
    // With the identifier set, the same object writes LaserRef through its base and Pump through
    // itself, each with the same attribute.
    EXPECT_EQ(asLaser.toXmlString(true), kDecl + "<LaserRef ID=\"Laser:7\" />\n");
    EXPECT_EQ(pump.toXmlString(true), kDecl + "<Pump ID=\"Laser:7\" />\n");
    // Renamed identifiers ignore "ID".
    StageInsertRef insert;
    // This class reads only StageInsertID, so an "ID" attribute leaves it without an identifier,
    // even with the flag set.
    insert.fromXmlString("<StageInsertRef ID=\"StageInsert:1\"/>", true);
    EXPECT_FALSE(insert.hasStageInsertID());
    // The absence message names the renamed accessor.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { insert.getStageInsertID(); }), "StageInsertID has no value");
    LightSensorRef sensor;
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { sensor.getLightSensorID(); }), "LightSensorID has no value");
    sensor.fromJsonString("{\"LightSensorID\":\"LightSensor:1\"}", true);  // own pattern in XML only
    EXPECT_EQ(sensor.getLightSensorID()->get(), "LightSensor:1");
    // With the flag set, XML applies LightSensorID_Type's own pattern and refuses this text. The
    // check that follows shows the failed read also cleared the identifier JSON had stored.
    EXPECT_THROW(sensor.fromXmlString("<LightSensorRef LightSensorID=\"LightSensor:1\"/>", true),
                 MerivantOVKValidationException);
    EXPECT_FALSE(sensor.hasLightSensorID());
    // A base type reads any root.
    FilterSetRef_Type set;
    // A named base type reads a root of an unrelated class and still takes its ID.
    set.fromXmlString("<AcoustoOpticalDeviceRef ID=\"FilterSet:7\"/>", true);
    EXPECT_EQ(set.getID()->get(), "FilterSet:7");
    // Any root is read, but the required check still applies and names the type's own element.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { OpticsHolderRef_Type().fromXmlString("<StageInsertRef/>", true); }),
              "Attribut ID in OpticsHolderRef is required");
}

// typeNames maps the children to their type names. Comparing vectors checks the order too, so a
// change in the order getChildren produces fails this test even if the set of names is the same.
TEST(References, ChildrenOfReferenceType) {
    // The named reference types and element classes, and the settings base; neither the
    // annotation reference nor the element classes of the intermediates.
    EXPECT_EQ(typeNames(Reference_Type().getChildren()),
              (std::vector<std::string>{
                  "TIRFSettingsRef", "MirroringDeviceRef_Type", "ExperimenterRef", "LightSensorRef", "ApertureRef_Type",
                  "ProjectRef", "SamplePositioningRef", "PrismRef_Type", "ExperimenterGroupRef", "TransmittanceProfileRef",
                  "FilterRef_Type", "ImageRef_Type", "TheAdditionalDimensionRef", "FilterCubeRef_Type",
                  "OpticalAssemblyRef_Type", "LaserRef_Type", "ExperimentRef", "SoftwareRef_Type", "FolderRef",
                  "InstrumentRef", "LightSourceCouplingRef", "StageInsertRef", "DatasetRef", "SampleRef", "ROIRef",
                  "OpticsHolderRef_Type", "WellSampleRef", "MicrobeamManipulationRef", "FilterSetRef_Type",
                  "AcoustoOpticalDeviceRef", "Settings_Type", "PolarizationOpticsRef_Type", "LensRef_Type", "ChannelRef",
                  "TIRFHardwareModuleRef", "ReagentRef", "Leader", "FocusStabilizationDeviceRef"}));
}

// This writes an identifier to a file and reads it back, then checks that a refused write keeps
// the old file, then reads a JSON file into the same object.
TEST(References, Files) {
    ovktest::TempDir dir;
    InstrumentRef ref;
    auto id = std::make_shared<InstrumentID_Type>();
    id->set("Instrument:4", true);
    ref.setID(id, true);
    // With the flag set, the file must hold exactly what toXmlString gives.
    ref.toXmlFile(dir.file("ref.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("ref.xml")), kDecl + "<InstrumentRef ID=\"Instrument:4\" />\n");
    InstrumentRef back;
    // A new object reads the file with the flag set and gets the written identifier back.
    back.fromXmlFile(dir.file("ref.xml"), true);
    EXPECT_EQ(back.getID()->get(), "Instrument:4");
    // A failing write leaves an existing file as it was.
    InstrumentRef empty;
    // "empty" has no identifier, so the checked write throws. The check that follows expects the
    // file still to hold Instrument:4.
    EXPECT_THROW(empty.toXmlFile(dir.file("ref.xml"), true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(dir.file("ref.xml")), kDecl + "<InstrumentRef ID=\"Instrument:4\" />\n");
    // The JSON file is written by hand, with no declaration or other keys.
    ovktest::writeText(dir.file("ref.json"), "{\"ID\":\"Instrument:5\"}");
    // Reading into the object that already holds Instrument:4 replaces it with the file's value.
    back.fromJsonFile(dir.file("ref.json"), true);
    EXPECT_EQ(back.getID()->get(), "Instrument:5");
}

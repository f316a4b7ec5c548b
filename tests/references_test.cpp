// Reference elements: one table over every reference class of the document, image and software
// references, their XML with and without the validate flag, their readers and the down-casts.
#include "TestSupport.h"

#include <merivant/ovk/AcquisitionSoftwareRef.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/ChannelID_Type.h>
#include <merivant/ovk/ChannelRef.h>
#include <merivant/ovk/DatasetID_Type.h>
#include <merivant/ovk/DatasetRef.h>
#include <merivant/ovk/DetectorCalibrationImageRef.h>
#include <merivant/ovk/ExperimentID_Type.h>
#include <merivant/ovk/ExperimentRef.h>
#include <merivant/ovk/ExperimenterGroupID_Type.h>
#include <merivant/ovk/ExperimenterGroupRef.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/ExperimenterRef.h>
#include <merivant/ovk/FlatFieldImageRef.h>
#include <merivant/ovk/FolderID_Type.h>
#include <merivant/ovk/FolderRef.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/ImageRef.h>
#include <merivant/ovk/ImageRef_Type.h>
#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/InstrumentRef.h>
#include <merivant/ovk/Leader.h>
#include <merivant/ovk/MicrobeamManipulationID_Type.h>
#include <merivant/ovk/MicrobeamManipulationRef.h>
#include <merivant/ovk/OpticalCalibrationImageRef.h>
#include <merivant/ovk/ProjectID_Type.h>
#include <merivant/ovk/ProjectRef.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROIRef.h>
#include <merivant/ovk/ReagentID_Type.h>
#include <merivant/ovk/ReagentRef.h>
#include <merivant/ovk/SampleRef.h>
#include <merivant/ovk/SoftwareID_Type.h>
#include <merivant/ovk/SoftwareModuleRef.h>
#include <merivant/ovk/SoftwareRef_Type.h>
#include <merivant/ovk/TheAdditionalDimensionID_Type.h>
#include <merivant/ovk/TheAdditionalDimensionRef.h>
#include <merivant/ovk/TransmittanceProfileID_Type.h>
#include <merivant/ovk/TransmittanceProfileRef.h>
#include <merivant/ovk/WellSampleID_Type.h>
#include <merivant/ovk/WellSampleRef.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/Reference_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;

namespace {

struct RefOps {
    std::shared_ptr<OVKBaseClass> (*make)();
    void (*setID)(OVKBaseClass&, const std::string&);
    std::string (*id)(const OVKBaseClass&);  // "<absent>" without identifier
    std::string (*toXml)(const OVKBaseClass&, bool);
    void (*fromXml)(OVKBaseClass&, const std::string&, bool);
    void (*fromJson)(OVKBaseClass&, const std::string&, bool);
};

template <class R, class I>
const RefOps refOps = {
    [] { return std::shared_ptr<OVKBaseClass>(std::make_shared<R>()); },
    [](OVKBaseClass& o, const std::string& text) {
        auto id = std::make_shared<I>();
        id->set(text, false);
        static_cast<R&>(o).setID(id, false);
    },
    [](const OVKBaseClass& o) {
        const R& r = static_cast<const R&>(o);
        return r.hasID() ? r.getID()->get() : std::string("<absent>");
    },
    [](const OVKBaseClass& o, bool v) { return static_cast<const R&>(o).toXmlString(v); },
    [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<R&>(o).fromXmlString(t, v); },
    [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<R&>(o).fromJsonString(t, v); },
};

struct RefRow {
    const char* cls;
    const char* xml;
    const char* requiredIn;  // null: the identifier is optional
    std::string id;
    const char* badId;  // null: every identifier passes
    std::string badMessage;
    const RefOps* ops;
};

const RefRow kReferences[] = {
    {"AnnotationRef", "AnnotationRef", "AnnotationRef", "Annotation:1", "Other:1", "Invalid value Other:1 with pattern " + AnnotationID_Type::getPattern(), &refOps<AnnotationRef, AnnotationID_Type>},
    {"ChannelRef", "ChannelRef", "ChannelRef", "Channel:1", "Other:1", "Invalid value Other:1 with pattern " + ChannelID_Type::getPattern(), &refOps<ChannelRef, ChannelID_Type>},
    {"DatasetRef", "DatasetRef", "DatasetRef", "Dataset:1", "Other:1", "Invalid value Other:1 with pattern " + DatasetID_Type::getPattern(), &refOps<DatasetRef, DatasetID_Type>},
    {"ExperimentRef", "ExperimentRef", "ExperimentRef", "Experiment:1", "Other:1", "Invalid value Other:1 with pattern " + ExperimentID_Type::getPattern(), &refOps<ExperimentRef, ExperimentID_Type>},
    {"ExperimenterGroupRef", "ExperimenterGroupRef", "ExperimenterGroupRef", "ExperimenterGroup:1", "Other:1", "Invalid value Other:1 with pattern " + ExperimenterGroupID_Type::getPattern(), &refOps<ExperimenterGroupRef, ExperimenterGroupID_Type>},
    {"ExperimenterRef", "ExperimenterRef", "ExperimenterRef", "Experimenter:1", "Other:1", "Invalid value Other:1 with pattern " + ExperimenterID_Type::getPattern(), &refOps<ExperimenterRef, ExperimenterID_Type>},
    {"FolderRef", "FolderRef", "FolderRef", "Folder:1", "Other:1", "Invalid value Other:1 with pattern " + FolderID_Type::getPattern(), &refOps<FolderRef, FolderID_Type>},
    {"InstrumentRef", "InstrumentRef", "InstrumentRef", "Instrument:1", "Other:1", "Invalid value Other:1 with pattern " + InstrumentID_Type::getPattern(), &refOps<InstrumentRef, InstrumentID_Type>},
    {"Leader", "Leader", "Leader", "Experimenter:2", "Other:1", "Invalid value Other:1 with pattern " + ExperimenterID_Type::getPattern(), &refOps<Leader, ExperimenterID_Type>},
    {"MicrobeamManipulationRef", "MicrobeamManipulationRef", "MicrobeamManipulationRef", "MicrobeamManipulation:1", "Other:1", "Invalid value Other:1 with pattern " + MicrobeamManipulationID_Type::getPattern(), &refOps<MicrobeamManipulationRef, MicrobeamManipulationID_Type>},
    {"ProjectRef", "ProjectRef", "ProjectRef", "Project:1", "Other:1", "Invalid value Other:1 with pattern " + ProjectID_Type::getPattern(), &refOps<ProjectRef, ProjectID_Type>},
    {"ROIRef", "ROIRef", "ROIRef", "ROI:1", "a b", "Invalid value a b with pattern " + ROIID_Type::getPattern(), &refOps<ROIRef, ROIID_Type>},
    {"ReagentRef", "ReagentRef", "ReagentRef", "Reagent:1", "Other:1", "Invalid value Other:1 with pattern " + ReagentID_Type::getPattern(), &refOps<ReagentRef, ReagentID_Type>},
    {"SampleRef", "SampleRef", "SampleRef", "Sample:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SampleRef, SoftwareID_Type>},
    {"WellSampleRef", "WellSampleRef", "WellSampleRef", "WellSample:1", "Other:1", "Invalid value Other:1 with pattern " + WellSampleID_Type::getPattern(), &refOps<WellSampleRef, WellSampleID_Type>},
    {"TheAdditionalDimensionRef", "TheAdditionalDimensionRef", nullptr, "any text", nullptr, "", &refOps<TheAdditionalDimensionRef, TheAdditionalDimensionID_Type>},
    {"TransmittanceProfileRef", "TransmittanceProfileRef", nullptr, "Profile:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<TransmittanceProfileRef, TransmittanceProfileID_Type>},
    {"ImageRef_Type", "ImageRef", "ImageRef", "Image:1", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<ImageRef_Type, ImageID_Type>},
    {"ImageRef", "ImageRef", "ImageRef", "Image:2", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<ImageRef, ImageID_Type>},
    {"FlatFieldImageRef", "FlatFieldImageRef", "ImageRef", "Image:3", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<FlatFieldImageRef, ImageID_Type>},
    {"DetectorCalibrationImageRef", "DetectorCalibrationImageRef", "ImageRef", "Image:4", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<DetectorCalibrationImageRef, ImageID_Type>},
    {"OpticalCalibrationImageRef", "OpticalCalibrationImageRef", "ImageRef", "Image:5", "Other:1", "Invalid value Other:1 with pattern " + ImageID_Type::getPattern(), &refOps<OpticalCalibrationImageRef, ImageID_Type>},
    {"SoftwareRef_Type", "SoftwareRef", "SoftwareRef", "Software:1", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SoftwareRef_Type, SoftwareID_Type>},
    {"SoftwareModuleRef", "SoftwareModuleRef", "SoftwareRef", "Software:2", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<SoftwareModuleRef, SoftwareID_Type>},
    {"AcquisitionSoftwareRef", "AcquisitionSoftwareRef", "SoftwareRef", "Software:3", "abc", "Invalid LSID_Type value abc with pattern " + LSID_Type::getPattern(), &refOps<AcquisitionSoftwareRef, SoftwareID_Type>},};

bool checksRoot(const RefRow& r) { return std::string(r.cls).find("_Type") == std::string::npos; }

}  // namespace

TEST(References, ExactXml) {
    for (const RefRow& r : kReferences) {
        SCOPED_TRACE(r.cls);
        auto ref = r.ops->make();
        EXPECT_EQ(ref->getXMLName(), r.xml);
        EXPECT_EQ(ref->getTypeName(), r.cls);
        EXPECT_TRUE(ref->getChildren().empty());
        EXPECT_TRUE(ref->getSubElements().empty());
        EXPECT_NE(Reference_Type::fromBase(ref), nullptr);
        const std::string bare = kDecl + "<" + r.xml + " />\n";
        EXPECT_EQ(r.ops->toXml(*ref, false), bare);
        if (r.requiredIn)
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->toXml(*ref, true); }),
                      std::string("Attribut ID in ") + r.requiredIn + " is required");
        else
            EXPECT_EQ(r.ops->toXml(*ref, true), bare);
        r.ops->setID(*ref, r.id);
        const std::string withId = kDecl + "<" + r.xml + " ID=\"" + r.id + "\" />\n";
        EXPECT_EQ(r.ops->toXml(*ref, true), withId);
        EXPECT_EQ(r.ops->toXml(*ref, false), withId);
        r.ops->setID(*ref, "a&b<c>\"d'");  // written unchecked, escaped
        EXPECT_EQ(r.ops->toXml(*ref, true), kDecl + "<" + r.xml + " ID=\"a&amp;b&lt;c>&quot;d'\" />\n");
    }
}

TEST(References, ReadXml) {
    for (const RefRow& r : kReferences) {
        SCOPED_TRACE(r.cls);
        auto ref = r.ops->make();
        r.ops->fromXml(*ref, "<" + std::string(r.xml) + " ID=\"" + r.id + "\" other=\"x\"><child/></" + r.xml + ">", true);
        EXPECT_EQ(r.ops->id(*ref), r.id);
        // A root with another name: refused by the element classes, read by the named types.
        if (checksRoot(r)) {
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.ops->fromXml(*ref, "<Laser ID=\"x:1\"/>", true); }),
                      std::string("Failed to parse XML in ") + r.xml + ": root element should be " + r.xml +
                          " but is Laser");
            EXPECT_EQ(r.ops->id(*ref), r.id);
        } else {
            r.ops->fromXml(*ref, "<Laser ID=\"" + r.id + "x\"/>", true);
            EXPECT_EQ(r.ops->id(*ref), r.id + "x");
        }
        const std::string noId = "<" + std::string(r.xml) + "/>";
        if (r.requiredIn) {
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->fromXml(*ref, noId, true); }),
                      std::string("Attribut ID in ") + r.requiredIn + " is required");
            EXPECT_NE(r.ops->id(*ref), "<absent>");  // the identifier stays
        }
        r.ops->fromXml(*ref, noId, false);
        EXPECT_EQ(r.ops->id(*ref), "<absent>");
        if (r.badId) {
            const std::string bad = "<" + std::string(r.xml) + " ID=\"" + r.badId + "\"/>";
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.ops->fromXml(*ref, bad, true); }), r.badMessage);
            EXPECT_EQ(r.ops->id(*ref), "<absent>");  // reset before the failing read
            r.ops->fromXml(*ref, bad, false);
            EXPECT_EQ(r.ops->id(*ref), r.badId);
        }
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.ops->fromXml(*ref, "", true); }),
                  std::string("Failed to parse XML in ") + r.xml + ": No document element found");
    }
}

TEST(References, ReadJson) {
    for (const RefRow& r : kReferences) {
        SCOPED_TRACE(r.cls);
        auto ref = r.ops->make();
        r.ops->fromJson(*ref, "{\"ID\":\"" + r.id + "\",\"other\":1}", true);
        EXPECT_EQ(r.ops->id(*ref), r.id);
        for (const char* keeps : {"null", "{}", "{\"ID\":null}", "[1]", "\"text\"", "{\"id\":\"x:1\"}"}) {
            r.ops->fromJson(*ref, keeps, true);
            EXPECT_EQ(r.ops->id(*ref), r.id) << keeps;
        }
        r.ops->fromJson(*ref, "{\"ID\":\"Other:9\"}", true);  // JSON checks the generic pattern only
        EXPECT_EQ(r.ops->id(*ref), "Other:9");
        if (r.badId) {
            EXPECT_THROW(r.ops->fromJson(*ref, "{\"ID\":\"no colon\"}", true), MerivantOVKValidationException);
            EXPECT_EQ(r.ops->id(*ref), "Other:9");
        }
        EXPECT_THROW(r.ops->fromJson(*ref, "{\"ID\":5}", false), nlohmann::json::type_error);
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.ops->fromJson(*ref, "{", false); })
                      .rfind(std::string("Failed to parse JSON in ") + r.xml + ": ", 0),
                  0u);
        EXPECT_EQ(r.ops->id(*ref), "Other:9");
    }
}

TEST(References, WritersAndReadersAreNotVirtual) {
    auto flat = std::make_shared<FlatFieldImageRef>();
    auto id = std::make_shared<ImageID_Type>();
    id->set("Image:1", true);
    flat->setID(id, true);
    std::shared_ptr<ImageRef_Type> asBase = flat;
    EXPECT_EQ(asBase->toXmlString(true), kDecl + "<ImageRef ID=\"Image:1\" />\n");
    asBase->fromXmlString("<Other ID=\"Image:2\"/>", true);
    EXPECT_EQ(flat->getID()->get(), "Image:2");
    EXPECT_THROW(flat->fromXmlString("<Other ID=\"Image:2\"/>", true), MerivantOVKException);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { SoftwareModuleRef().fromXmlString("<SoftwareRef ID=\"a:b\"/>", true); }),
              "Failed to parse XML in SoftwareModuleRef: root element should be SoftwareModuleRef but is SoftwareRef");
    EXPECT_EQ(ImageRef::fromBase(std::make_shared<ImageRef_Type>()), nullptr);
    EXPECT_NE(ImageRef_Type::fromBase(std::make_shared<ImageRef>()), nullptr);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { InstrumentRef().getID(); }), "ID has no value");
    InstrumentRef ref;
    ref.setID(nullptr, true);
    EXPECT_FALSE(ref.hasID());
}

TEST(References, ChildrenOfReferenceType) {
    std::vector<std::string> names;
    for (const auto& c : Reference_Type().getChildren()) names.push_back(c->getTypeName());
    // The classes built so far, in the order of the full list.
    const std::vector<std::string> expected = {
        "ExperimenterRef", "ProjectRef", "ExperimenterGroupRef", "TransmittanceProfileRef", "ImageRef_Type",
        "TheAdditionalDimensionRef", "ExperimentRef", "SoftwareRef_Type", "FolderRef", "InstrumentRef",
        "DatasetRef", "SampleRef", "ROIRef", "WellSampleRef", "MicrobeamManipulationRef", "ChannelRef",
        "ReagentRef", "Leader"};
    std::vector<std::string> built;
    for (const std::string& n : names)
        if (std::find(expected.begin(), expected.end(), n) != expected.end()) built.push_back(n);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(std::count(names.begin(), names.end(), "AnnotationRef"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ImageRef"), 0);
}

TEST(References, Files) {
    ovktest::TempDir dir;
    InstrumentRef ref;
    auto id = std::make_shared<InstrumentID_Type>();
    id->set("Instrument:4", true);
    ref.setID(id, true);
    ref.toXmlFile(dir.file("ref.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("ref.xml")), kDecl + "<InstrumentRef ID=\"Instrument:4\" />\n");
    InstrumentRef back;
    back.fromXmlFile(dir.file("ref.xml"), true);
    EXPECT_EQ(back.getID()->get(), "Instrument:4");
    // A failing write leaves an existing file as it was.
    InstrumentRef empty;
    EXPECT_THROW(empty.toXmlFile(dir.file("ref.xml"), true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(dir.file("ref.xml")), kDecl + "<InstrumentRef ID=\"Instrument:4\" />\n");
    ovktest::writeText(dir.file("ref.json"), "{\"ID\":\"Instrument:5\"}");
    back.fromJsonFile(dir.file("ref.json"), true);
    EXPECT_EQ(back.getID()->get(), "Instrument:5");
}

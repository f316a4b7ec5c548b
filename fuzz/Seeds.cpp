/*
 * Builds the fuzz targets' starting corpus as a fixed, ordered list of named seeds. XML texts for
 * the document and for single classes first go through written<T>, so each seed holds what the
 * library itself writes rather than the compact text given here. JSON texts, value texts and
 * MicroMetaApp descriptions have no such pass and are used as they stand. Most texts become two
 * seeds, one with every flag off and one with the read and write flags on. The second is marked
 * validated, because those flags may refuse it. Class names are turned into indexes through
 * classIndex, and an unknown name stops the whole list with an exception.
 */
#include "Seeds.h"

#include "Harness.h"

#include <ovk_classes.h>

#include <stdexcept>

namespace ovkfuzz {

namespace {

// A whole document: projects, a plate and a screen, an instrument, an image with its pixels,
// channels, light path, planes and storage, structured annotations and a region of interest.
const char* const kDocument = R"(<OME UUID="urn:uuid:6f1c2a3e-8b1d-4c5e-9f00-123456789abc" Creator="seeds">
<Rights><RightsHolder>The imaging facility</RightsHolder><RightsHeld>CC-BY 4.0</RightsHeld></Rights>
<Project ID="Project:1" Name="mitosis"><Description>time lapse</Description><ExperimenterRef ID="Experimenter:1"/>
 <DatasetRef ID="Dataset:1"/><AnnotationRef ID="Annotation:1"/></Project>
<Dataset ID="Dataset:1" Name="day 1"><ImageRef ID="Image:1"/></Dataset>
<Folder ID="Folder:1" Name="f"><Description>d</Description><ImageRef ID="Image:1"/><ROIRef ID="ROI:1"/></Folder>
<Experiment ID="Experiment:1" Purpose="Histology" LabellingMethod="antibody"><ExperimenterRef ID="Experimenter:1"/></Experiment>
<Plate ID="Plate:1" Name="p96" Rows="8" Columns="12" RowNamingConvention="letter" ColumnNamingConvention="number"
 WellOriginX="1.5" WellOriginXUnit="mm" WellOriginY="2" FieldIndex="0"><Description>96 wells</Description>
 <Well ID="Well:1" Column="0" Row="0" Type="control" Color="-1"><WellSample ID="WellSample:1" Index="0" PositionX="10.25"
  PositionXUnit="µm"><ImageRef ID="Image:1"/></WellSample><ReagentRef ID="Reagent:1"/></Well>
 <PlateAcquisition ID="PlateAcquisition:1" MaximumFieldCount="4" StartTime="2024-01-01T10:00:00"><Description>run 1</Description>
  <WellSampleRef ID="WellSample:1"/></PlateAcquisition></Plate>
<Screen ID="Screen:1" Name="kinases"><Description>siRNA</Description><Reagent ID="Reagent:1" Name="r"><Description>pool</Description>
 </Reagent><PlateRef ID="Plate:1"/></Screen>
<Experimenter ID="Experimenter:1" FirstName="Ada" LastName="Lovelace" Email="ada@example.org"/>
<ExperimenterGroup ID="ExperimenterGroup:1" Name="lab"><ExperimenterRef ID="Experimenter:1"/><Leader ID="Experimenter:1"/></ExperimenterGroup>
<Instrument ID="Instrument:1" Name="Scope">
 <UprightMicroscopeStand Manufacturer="m" Model="u" CatalogNumber="1" ID="MicroscopeStand:1" Type="Compound"/>
 <Arc Manufacturer="m" Model="a" CatalogNumber="2" ID="LightSource:1" Type="Hg"><IlluminationWavelengthRange PeakWavelength="365"/></Arc>
 <Laser Manufacturer="m" Model="l" CatalogNumber="3" ID="LightSource:2" Tuneable="false" ModulationMechanism="Direct" Pulse="true"
  IsPumped="false" IsPump="false" RepetitionRate="80" RepetitionRateUnit="MHz"/>
 <Objective Manufacturer="m" Model="o" CatalogNumber="4" ID="Objective:1" Magnification="63" LensNA="1.4" Correction="Apo"
  ImmersionType="Mineral Oil" InfinityCorrected="true" ContrastModulation="None" DIC="false" WorkingDistance="0.19"
  WorkingDistanceUnit="mm" CorrectionCollar="false" ObjectiveViewField="25" ImageDistance="200"/>
 <CCD Manufacturer="m" Model="c" CatalogNumber="5" ID="Detector:1" MaxBitDepth="16bit" QuantumEfficiency="0.8"
  ElectronicConversionFactor="1" ReadOutNoise="3" DetectorNoiseModel="Poisson" DarkCurrentRate="0.01" PixelWidth="6.5"
  PixelHeight="6.5" Illumination="Back" PixelWellCapacity="30000" MaximumFrameRate="100" MaximumReadoutRate="200"/>
 <Z-Drive Manufacturer="m" Model="z" CatalogNumber="6" ID="SamplePositioning:1"/>
 <AnnotationRef ID="Annotation:1"/></Instrument>
<Image ID="Image:1" Name="cells" AcquisitionDate="2024-01-01T10:00:00"><InstrumentRef ID="Instrument:1"/>
 <ExperimenterRef ID="Experimenter:1"/><ROIRef ID="ROI:1"/>
 <Pixels ID="Pixels:1" DimensionOrder="XYZCT" SizeX="512" SizeY="512" SizeZ="3" SizeC="2" SizeT="1" PhysicalSizeX="0.1"
  PhysicalSizeXUnit="µm" PhysicalSizeY="0.1" PixelType="uint16" SignificantBits="12" BigEndian="false">
  <Channel ID="Channel:0:0" Name="DAPI" IlluminationType="4DPlus" ContrastMethod="Fluorescence" Color="-16776961">
   <LightPath ID="LightPath:1" Name="path"><TIRFSettings ID="TIRF:1" TIRFAngle="63.5" HILO="true">
    <TIRFLightPath ID="LightPath:2"><TIRFSettings ID="TIRF:2"/></TIRFLightPath></TIRFSettings>
    <LightPathMap><OpticalComponentPosition ID="Objective:1" Order="1"/></LightPathMap></LightPath></Channel>
  <Channel ID="Channel:0:1" Name="GFP" IlluminationType="4DPlus" ContrastMethod="PhaseContrast"/>
  <Plane ID="Plane:1" TheZ="0" TheT="0" TheC="0" Timestamp="0.5" TimestampUnit="s" ExposureTime="1e-3" PositionX="-3.25"/>
  <Plane ID="Plane:2" TheZ="1" TheT="0" TheC="1" Timestamp="1.5"/>
  <TiffData IFD="0" PlaneCount="6"><UUID FileName="cells.ome.tif">urn:uuid:6f1c2a3e-8b1d-4c5e-9f00-123456789abd</UUID></TiffData>
 </Pixels><AnnotationRef ID="Annotation:3"/></Image>
<StructuredAnnotations>
 <CommentAnnotation ID="Annotation:1" Namespace="n"><Description>note</Description><Value>focus drifted &amp; came back</Value></CommentAnnotation>
 <XMLAnnotation ID="Annotation:2" Namespace="n"><Value><a b="c">text<d/><![CDATA[raw <data>]]></a></Value></XMLAnnotation>
 <MapAnnotation ID="Annotation:3" Namespace="n"><Value><M K="Medium">oil</M><M K="Temperature">37 °C</M></Value></MapAnnotation>
 <BooleanAnnotation ID="Annotation:4" Namespace="n"><Value>1</Value></BooleanAnnotation>
 <DoubleAnnotation ID="Annotation:5" Namespace="n"><Value>2.5</Value></DoubleAnnotation>
 <FileAnnotation ID="Annotation:6" Namespace="n"><BinaryFile FileName="a.bin" Size="3"><BinData BigEndian="false" Length="3">QUJD</BinData>
 </BinaryFile></FileAnnotation></StructuredAnnotations>
<ROI ID="ROI:1" Name="nucleus"><Union><Rectangle ID="Shape:1" X="10" Y="20" Width="64" Height="48" TheZ="0"/>
 <Ellipse ID="Shape:2" X="5" Y="5" RadiusX="2" RadiusY="3" StrokeWidth="1.5" StrokeWidthUnit="pixel"/>
 <Polygon ID="Shape:3" Points="0,0 10,0 10,10"/><Label ID="Shape:4" X="1" Y="1" Text="cell A"/></Union>
 <Description>mask</Description></ROI>
</OME>)";

// The text the library writes for an object read from `text`.
template <class T>
std::string written(const std::string& text) {
    // A fresh default object for each call, so nothing left from an earlier text can leak into the
    // written result.
    T o;
    // Read with the flag false, as the lax seeds pass it, so the compact text needs no value that
    // validation would demand.
    o.fromXmlString(text, false);
    // The text written here is what the seed carries, which puts each seed in the form the
    // library's own round trip produces.
    return o.toXmlString(false);
}

// A class name paired with a text used raw, for the value types and the JSON seeds.
struct ClassText {
    const char* cls;
    const char* text;
};

// Single classes: a few of each kind, the deepest nesting and the kept content among them.
struct ClassXml {
    // An unqualified name, which classIndex accepts; it also becomes the seed's file name.
    const char* cls;
    std::string (*written)(const std::string&);
    const char* text;
};

using namespace Merivant::OVK;

// Each entry gives two seeds, for example "Arc.xml" with the lax flags and "Arc-validated.xml"
// with the strict ones, both over the same written text.
const ClassXml kClassXml[] = {
    {"Map_Type", &written<Map_Type>, R"(<Map><M K="a">1</M><M>2</M><M K="empty"/></Map>)"},
    {"XMLAnnotation", &written<XMLAnnotation>, R"(<XMLAnnotation ID="Annotation:3" Namespace="n"><Value>lead<a b="c">t<d/></a><![CDATA[x]]>tail</Value></XMLAnnotation>)"},
    {"Arc", &written<Arc>, R"(<Arc Manufacturer="a" Model="b" CatalogNumber="c" ID="LightSource:1" Type="Hg"><SpecsFile ID="Annotation:1" Namespace=""/>
               <IlluminationWavelengthRange PeakWavelength="1" IlluminationPower="2"/></Arc>)"},
    {"TIRFSettings", &written<TIRFSettings>, R"(<TIRFSettings ID="TIRF:1" TIRFAngle="1.5"><TIRFHardwareModuleRef ID="TIRFHardwareModule:1"/><TIRFLightPath ID="L:1">
               <TIRFSettings ID="TIRF:2"><TIRFLightPath ID="L:2"/></TIRFSettings></TIRFLightPath><Description/></TIRFSettings>)"},
    {"StructuredAnnotations", &written<StructuredAnnotations>, R"(<StructuredAnnotations><TagAnnotation ID="Annotation:1" Namespace="n"><Value>t</Value></TagAnnotation>
               <LongAnnotation ID="Annotation:2" Namespace="n"><Value>-7</Value></LongAnnotation>
               <TimestampAnnotation ID="Annotation:3" Namespace="n"><Value>2024-01-01</Value></TimestampAnnotation></StructuredAnnotations>)"},
    {"ROI", &written<ROI>, R"(<ROI ID="ROI:2"><Union><Line ID="Shape:1" X1="0" Y1="0" X2="1" Y2="1"/><Point ID="Shape:2" X="3" Y="4"/>
               <Polyline ID="Shape:3" Points="1,1 2,2"/><Mask ID="Shape:4" X="0" Y="0" Width="2" Height="2"/></Union></ROI>)"},
    {"Instrument", &written<Instrument>, R"(<Instrument ID="Instrument:2" Name="n"><InvertedMicroscopeStand ID="MicroscopeStand:2" Type="Custom made"/>
               <Filament ID="LightSource:3"/><LightEmittingDiode ID="LightSource:4"/><FilterCube ID="Lens:1"/><GenericFilter ID="Filter:1"/>
               <StandardDichroic ID="Mirror:1"/><TubeLens ID="Lens:2"/><PhotoMultiplierTube ID="Detector:2"/><SpinningDisk ID="ConfocalScanner:1"/>
               <MechanicalStage ID="SamplePositioning:2"/><Pinhole ID="Lens:3"/><Prism ID="Prism:1"/></Instrument>)"},
    {"Well", &written<Well>, R"(<Well ID="Well:2" Column="1" Row="2" Color="255"><WellSample ID="WellSample:2" Index="1" PositionY="0.5"/></Well>)"},
    {"Plane", &written<Plane>, R"(<Plane ID="Plane:3" TheZ="0" TheT="1" TheC="0" Timestamp="2"><HashSHA1>0123456789abcdef0123456789abcdef01234567</HashSHA1></Plane>)"},
    {"Channel", &written<Channel>, R"(<Channel ID="Channel:1:0" Name="c" IlluminationType="4DPlus" ContrastMethod="Darkfield"><LightPath ID="LightPath:3">
               <ExcitationFilterRef ID="Filter:1"/><LensSettings ID="Lens:1"/></LightPath></Channel>)"},
};

// Bare values of value types rather than elements, given to the class case unchanged and named
// ".txt".
const ClassText kValues[] = {
    {"PositiveFloat_Type", "1.5"},
    {"UnitsLength_Type", "nm"},
    {"LightSourceID_Type", "LightSource:7"},
    {"NonNegativeLong_Type", "123456789012"},
};

// JSON forms given unchanged: written<T> produces XML, so it cannot normalise them.
const ClassText kClassJson[] = {
    {"Map_Type", R"({"M":[{"K":"a","#text":"1"},{"#text":"2"}]})"},
    {"Arc", R"({"Manufacturer":"a","Model":"b","CatalogNumber":"c","ID":"LightSource:1","Type":"Hg","SpecsFile":"specs/arc.pdf",
               "IlluminationWavelengthRange":[{"PeakWavelength":365.5}],"Annotation":"1"})"},
    {"LightPath", R"({"ID":"LightPath:1","ExcitationFilter":["Filter:1"],"TIRFSettings":[{"ID":"TIRF:1","TIRFAngle":2,
               "TIRFLightPath":{"ID":"LightPath:2"}}],"LightPathMap":{"OpticalComponentPosition":[{"ID":"Objective:1","Order":1}]}})"},
    {"Rights", R"({"RightsHolder":"facility","RightsHeld":{"licence":"CC-BY"}})"},
    {"Plate", R"({"ID":"Plate:1","Rows":8,"Columns":12,"Description":"plate","Well":[{"ID":"Well:1","Column":0,"Row":0,"Reagent":"r/1"}]})"},
};

// A document with only a few top-level fields, used only with the JSON reader and both validate
// flags.
const char* const kDocumentJson = R"({"UUID":"urn:uuid:6f1c2a3e-8b1d-4c5e-9f00-123456789abc","Creator":"seeds",
  "Rights":{"RightsHolder":"facility","RightsHeld":"CC-BY"}})";

// The second description gives its components as an object keyed out of order rather than as an
// array, and one of its components has a Schema_ID that no other component in these seeds uses.
const char* const kMicroMetaApp[] = {
    R"({"ID":"m1","Name":"Scope","MicroscopeStand":{"Schema_ID":"InvertedMicroscopeStand.json","ID":"s1","Manufacturer":"m"},
        "components":[{"Schema_ID":"Fluorescence_LightSource_Laser.json","ID":"l1","Tuneable":true},
                      {"Schema_ID":"Fluorescence_LightSource_Arc.json","ID":"a1","Type":"Xe"},
                      {"Schema_ID":"CCD.json","ID":"c1","PixelWidth":6.5},{"Schema_ID":"Objective.json","ID":"o1","Magnification":40},
                      {"Schema_ID":"Z-Drive.json","ID":"z1"},{"Schema_ID":"FilterCube.json","ID":"f1"},
                      {"Schema_ID":"TubeLens.json","ID":"t1"},{"Schema_ID":"Prism.json","ID":"p1"}]})",
    R"({"ID":"m2","MicroscopeStand":{"Schema_ID":"UprightMicroscopeStand.json","ID":"s2"},
        "components":{"b":{"Schema_ID":"CCD.json","ID":"b"},"a":{"Schema_ID":"Transmitted_LightSource_Filament.json","ID":"a"},
                      "c":{"Schema_ID":"Unknown.json","ID":"c"}}})",
};

// Turns a seed's class name into the index classInput encodes. An unknown name, such as a
// misspelled "Arcc", yields classCount(), so this throws invalid_argument with the message "no
// class Arcc" instead of producing a seed for some other class.
size_t indexOf(const std::string& cls) {
    const size_t i = classIndex(cls);
    if (i == classCount()) throw std::invalid_argument("no class " + cls);
    return i;
}

}  // namespace

// Adds 4 document seeds, 20 from kClassXml (10 classes × 2), 4 value seeds, 10 JSON class seeds (5
// × 2) and 4 MicroMetaApp seeds, which makes 42. Nothing here varies between runs, so the same
// names and bytes come out each time.
std::vector<Seed> seeds() {
    // Field order is json, read flag, write flag, so xmlStrict is the XML reader with both
    // validate flags set.
    const Flags xmlLax{false, false, false}, xmlStrict{false, true, true}, jsonLax{true, false, false},
        jsonStrict{true, true, true};
    std::vector<Seed> out;
    // Written once and reused by both document seeds, so the lax and validated inputs differ only
    // in their flags.
    const std::string document = written<OME>(kDocument);
    // Marked not validated because the lax flags cannot refuse it through validation.
    out.push_back({"fuzz_document", "document.xml", documentInput(xmlLax, document), false});
    out.push_back({"fuzz_document", "document-validated.xml", documentInput(xmlStrict, document), true});
    // A minimal document whose only content is BinaryOnly, as written by the library; only the
    // validated form is seeded.
    out.push_back({"fuzz_document", "binary-only.xml",
                   documentInput(xmlStrict, written<OME>(R"(<OME><BinaryOnly MetadataFile="a.companion.ome"
                                              UUID="urn:uuid:6f1c2a3e-8b1d-4c5e-9f00-123456789abc"/></OME>)")),
                   true});
    // Given unchanged with the JSON reader and both flags, so it is marked validated.
    out.push_back({"fuzz_document", "document.json", documentInput(jsonStrict, kDocumentJson), true});
    for (const ClassXml& c : kClassXml) {
        // Written through the entry's own class once, then shared by both of its seeds.
        const std::string text = c.written(c.text);
        // indexOf runs here, so a bad name in kClassXml throws before the seed is added.
        out.push_back({"fuzz_class", std::string(c.cls) + ".xml", classInput(indexOf(c.cls), xmlLax, text), false});
        out.push_back({"fuzz_class", std::string(c.cls) + "-validated.xml", classInput(indexOf(c.cls), xmlStrict, text), true});
    }
    // Value seeds are produced only with the strict XML flags, since their checks happen only
    // under validation.
    for (const ClassText& c : kValues)
        out.push_back({"fuzz_class", std::string(c.cls) + ".txt", classInput(indexOf(c.cls), xmlStrict, c.text), true});
    // JSON seeds come in both lax and strict forms, like the XML classes, but with the JSON bit
    // set.
    for (const ClassText& c : kClassJson) {
        out.push_back({"fuzz_class", std::string(c.cls) + ".json", classInput(indexOf(c.cls), jsonLax, c.text), false});
        out.push_back({"fuzz_class", std::string(c.cls) + "-validated.json", classInput(indexOf(c.cls), jsonStrict, c.text), true});
    }
    // Counts from 1, so the names are "micrometaapp-1.json", "micrometaapp-1-validated.json",
    // "micrometaapp-2.json" and so on.
    int n = 0;
    for (const char* mma : kMicroMetaApp) {
        const std::string name = "micrometaapp-" + std::to_string(++n);
        // The JSON field is set; the read and write validate flags are both off, as in the other
        // lax seeds.
        out.push_back({"fuzz_micrometaapp", name + ".json", microMetaAppInput(Flags{true, false, false}, mma), false});
        // All three flags set; marked validated because the import or the write may refuse the
        // description.
        out.push_back({"fuzz_micrometaapp", name + "-validated.json", microMetaAppInput(Flags{true, true, true}, mma), true});
    }
    return out;
}

}  // namespace ovkfuzz

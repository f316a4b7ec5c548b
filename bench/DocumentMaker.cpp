/*
 * Builds a whole OME object tree whose size comes from a DocumentScale, calling the setters with
 * their check flag set. makeDocument fills the document content with images, then ROIs, then map
 * annotations, then one plate. Each image carries its pixels, channels and planes, and refers to a
 * ROI and an annotation through ID strings that the id helpers build in the same form as those
 * targets' own IDs. Stage positions and wells share one twelve-column grid, so image i sits in
 * column i % 12 and row i / 12. All values come from indexes and fixed constants, so the same
 * scale yields the same tree.
 */
#include "DocumentMaker.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Channel.h>
#include <merivant/ovk/ChannelContrastMethod_Type.h>
#include <merivant/ovk/ChannelID_Type.h>
#include <merivant/ovk/Color_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Ellipse.h>
#include <merivant/ovk/Image.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/ImageRef.h>
#include <merivant/ovk/ImagingMethodList_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/MetadataOnly.h>
#include <merivant/ovk/NamingConvention_Type.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/OME.h>
#include <merivant/ovk/OME_Choice.h>
#include <merivant/ovk/PixelType_Type.h>
#include <merivant/ovk/Pixels.h>
#include <merivant/ovk/PixelsDimensionOrder_Type.h>
#include <merivant/ovk/PixelsID_Type.h>
#include <merivant/ovk/Pixels_Choice.h>
#include <merivant/ovk/Plane.h>
#include <merivant/ovk/PlaneID_Type.h>
#include <merivant/ovk/Plate.h>
#include <merivant/ovk/PlateID_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/ROI.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROIRef.h>
#include <merivant/ovk/ROI_Choice.h>
#include <merivant/ovk/Rectangle.h>
#include <merivant/ovk/ShapeID_Type.h>
#include <merivant/ovk/StructuredAnnotations.h>
#include <merivant/ovk/StructuredAnnotations_Choice.h>
#include <merivant/ovk/UniversallyUniqueIdentifier_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/Well.h>
#include <merivant/ovk/WellID_Type.h>
#include <merivant/ovk/WellSample.h>
#include <merivant/ovk/WellSampleID_Type.h>

#include <string>

using namespace Merivant::OVK;

namespace ovkbench {

namespace {

// A value object holding `v`, set with the check.
template <class V, class A>
std::shared_ptr<V> value(const A& v) {
    // The wrapper is default-constructed and then given its value, so any type used here needs a
    // default constructor and a set taking an A.
    auto o = std::make_shared<V>();
    o->set(v, true);
    return o;
}

// IDs are the kind and its indexes joined by colons: id("Channel", 3, 2) gives "Channel:3:2".
// References elsewhere in the file rebuild these same strings, so the two forms must stay in step.
std::string id(const char* kind, int i) { return std::string(kind) + ":" + std::to_string(i); }
std::string id(const char* kind, int i, int j) { return id(kind, i) + ":" + std::to_string(j); }

// Names and colours are picked by c % 4, so a fifth channel (c = 4) reuses the first name and
// colour.
const char* const kChannelNames[] = {"DAPI", "GFP", "mCherry", "Cy5"};
const int kColors[] = {65535, 16711935, -16776961, -16711681};  // RGBA: blue, green, red, magenta
// Shared by the plate layout and the plane stage positions, which both place image i at column i %
// 12 and row i / 12.
constexpr int kWellColumns = 12;

// The channel ID holds both the image and channel index, so it stays distinct across the whole
// document.
std::shared_ptr<Channel> makeChannel(int image, int c) {
    auto channel = std::make_shared<Channel>();
    channel->setID(value<ChannelID_Type>(id("Channel", image, c)), true);
    channel->setName(value<Denomination_Type>(std::string(kChannelNames[c % 4])), true);
    channel->setIlluminationType(value<ImagingMethodList_Type>(std::string("Wide-field_Fluorescence")), true);
    channel->setContrastMethod(value<ChannelContrastMethod_Type>(std::string("Fluorescence")), true);
    channel->setColor(value<Color_Type>(kColors[c % 4]), true);
    channel->setSamplesPerPixel(value<PositiveInt_Type>(1), true);
    return channel;
}

// Plane p of an image whose planes run through the channels, then the focal planes, then time.
std::shared_ptr<Plane> makePlane(const DocumentScale& s, int image, int p) {
    // Channels vary fastest, then focal planes, then time points, matching the "XYCZT" order set
    // in makePixels. With 4 channels and 20 focal planes, p = 87 gives c = 3, z = 21 % 20 = 1 and
    // t = 87 / 80 = 1.
    const int c = p % s.channels, z = p / s.channels % s.focalPlanes, t = p / (s.channels * s.focalPlanes);
    auto plane = std::make_shared<Plane>();
    plane->setID(value<PlaneID_Type>(id("Plane", image, p)), true);
    plane->setTheZ(value<NonNegativeInt_Type>(z), true);
    plane->setTheT(value<NonNegativeInt_Type>(t), true);
    plane->setTheC(value<NonNegativeInt_Type>(c), true);
    // Time points are 2.5 s apart, as the TimeIncrement in makePixels says, and each channel adds
    // 0.125 s: t = 1, c = 3 gives 2.875 s.
    plane->setTimestamp(2.5f * t + 0.125f * c, true);
    plane->setTimestampUnit(value<UnitsTime_Type>(std::string("s")), true);
    // Exposure grows by 10 ms per channel: channel 3 gets 50 ms.
    plane->setExposureTime(20.0f + 10.0f * c, true);
    plane->setExposureTimeUnit(value<UnitsTime_Type>(std::string("ms")), true);
    // Image 13 lies in column 1 and row 1 of the well grid, so its planes sit at X = 1250 µm and Y
    // = 750 µm.
    plane->setPositionX(1000.0f + 250.0f * (image % kWellColumns), true);
    plane->setPositionXUnit(value<UnitsLength_Type>(std::string("µm")), true);
    plane->setPositionY(500.0f + 250.0f * (image / kWellColumns), true);
    plane->setPositionYUnit(value<UnitsLength_Type>(std::string("µm")), true);
    // Focal planes are 0.5 µm apart, the same as PhysicalSizeZ in makePixels.
    plane->setPositionZ(0.5f * z, true);
    plane->setPositionZUnit(value<UnitsLength_Type>(std::string("µm")), true);
    return plane;
}

std::shared_ptr<Pixels> makePixels(const DocumentScale& s, int image) {
    auto pixels = std::make_shared<Pixels>();
    pixels->setID(value<PixelsID_Type>(id("Pixels", image)), true);
    // This order must agree with the plane numbering in makePlane, where C varies fastest, then Z,
    // then T.
    pixels->setDimensionOrder(value<PixelsDimensionOrder_Type>(std::string("XYCZT")), true);
    pixels->setSizeX(value<PositiveInt_Type>(512), true);
    pixels->setSizeY(value<PositiveInt_Type>(512), true);
    pixels->setSizeZ(value<PositiveInt_Type>(s.focalPlanes), true);
    pixels->setSizeC(value<PositiveInt_Type>(s.channels), true);
    pixels->setSizeT(value<PositiveInt_Type>(s.timePoints), true);
    pixels->setPhysicalSizeX(value<PositiveFloat_Type>(0.1625f), true);
    pixels->setPhysicalSizeXUnit(value<UnitsLength_Type>(std::string("µm")), true);
    pixels->setPhysicalSizeY(value<PositiveFloat_Type>(0.1625f), true);
    pixels->setPhysicalSizeYUnit(value<UnitsLength_Type>(std::string("µm")), true);
    pixels->setPhysicalSizeZ(value<PositiveFloat_Type>(0.5f), true);
    pixels->setPhysicalSizeZUnit(value<UnitsLength_Type>(std::string("µm")), true);
    pixels->setTimeIncrement(value<PositiveFloat_Type>(2.5f), true);
    pixels->setTimeIncrementUnit(value<UnitsTime_Type>(std::string("s")), true);
    pixels->setPixelType(value<PixelType_Type>(std::string("uint16")), true);
    pixels->setSignificantBits(value<PositiveInt_Type>(12), true);
    pixels->setBigEndian(false, true);
    for (int c = 0; c < s.channels; ++c) pixels->addToChannel_List(makeChannel(image, c), true);
    // One plane per channel, focal plane and time point: the defaults give 4 × 20 × 10 = 800
    // planes.
    const int planes = s.channels * s.focalPlanes * s.timePoints;
    for (int p = 0; p < planes; ++p) pixels->addToPlane_List(makePlane(s, image, p), true);
    // The pixels hold no binary data; a MetadataOnly element is set as their storage choice
    // instead.
    auto storage = std::make_shared<Pixels_Choice>();
    storage->addMetadataOnly({std::make_shared<MetadataOnly>()});
    pixels->setpixels_choice(storage, true);
    return pixels;
}

std::shared_ptr<Image> makeImage(const DocumentScale& s, int i) {
    auto image = std::make_shared<Image>();
    image->setID(value<ImageID_Type>(id("Image", i)), true);
    image->setName(value<Denomination_Type>("Well " + std::to_string(i) + " field 1"), true);
    image->setAcquisitionDate("2024-03-18T09:30:00", true);
    image->setPixels(makePixels(s, i), true);
    // The reference is added only when ROIs exist, which also keeps i % s.rois from dividing by
    // zero. With 3 ROIs, image 4 refers to "ROI:1".
    if (s.rois > 0) {
        auto roi = std::make_shared<ROIRef>();
        roi->setID(value<ROIID_Type>(id("ROI", i % s.rois)), true);
        image->addToROIRef_List(roi, true);
    }
    // The same guard applies here; with as many annotations as images, image i refers to
    // "Annotation:i".
    if (s.mapAnnotations > 0) {
        auto annotation = std::make_shared<AnnotationRef>();
        annotation->setID(value<AnnotationID_Type>(id("Annotation", i % s.mapAnnotations)), true);
        image->addToAnnotationRef_List(annotation, true);
    }
    return image;
}

// A region outlined by a rectangle and an ellipse inside it.
std::shared_ptr<ROI> makeRoi(int r) {
    auto rectangle = std::make_shared<Rectangle>();
    rectangle->setID(value<ShapeID_Type>(id("Shape", r, 0)), true);
    // Positions cycle through 30 columns and 40 rows of 16 × 12 steps: r = 45 gives x = 240 and y
    // = 60. TheZ stays below 20, the default number of focal planes.
    rectangle->setX(16.0f * (r % 30), true);
    rectangle->setY(12.0f * (r % 40), true);
    rectangle->setWidth(64, true);
    rectangle->setHeight(48, true);
    // Uses the same colour value as the third entry of kColors.
    rectangle->setStrokeColor(value<Color_Type>(-16776961), true);
    rectangle->setTheZ(value<NonNegativeInt_Type>(r % 20), true);
    auto ellipse = std::make_shared<Ellipse>();
    ellipse->setID(value<ShapeID_Type>(id("Shape", r, 1)), true);
    // The ellipse is centred on the 64 × 48 rectangle (offset by half its width and height). Its
    // radii of 20.5 and 15.25 are smaller than 32 and 24, so it fits inside.
    ellipse->setX(16.0f * (r % 30) + 32, true);
    ellipse->setY(12.0f * (r % 40) + 24, true);
    ellipse->setRadiusX(20.5f, true);
    ellipse->setRadiusY(15.25f, true);
    ellipse->setTheZ(value<NonNegativeInt_Type>(r % 20), true);
    // Both shapes go into one union, the rectangle as "Shape:r:0" and the ellipse as "Shape:r:1".
    // The union is wrapped in an ROI_Choice before the ROI takes it.
    auto shapes = std::make_shared<ROI_Choice::InlineUnion>();
    shapes->addToShapeGroup_List(rectangle, true);
    shapes->addToShapeGroup_List(ellipse, true);
    auto choice = std::make_shared<ROI_Choice>();
    choice->setUnion(shapes, true);
    auto roi = std::make_shared<ROI>();
    roi->setID(value<ROIID_Type>(id("ROI", r)), true);
    roi->setName("cell " + std::to_string(r), true);
    roi->setroi_choice(choice, true);
    return roi;
}

std::shared_ptr<MapAnnotation> makeMapAnnotation(const DocumentScale& s, int a) {
    auto map = std::make_shared<Map_Type>();
    // Keys repeat from one annotation to the next, while values carry both indexes: annotation 7,
    // entry 2 holds "key 2" = "value 7.2".
    for (int e = 0; e < s.mapEntries; ++e) {
        auto m = std::make_shared<Map_Type::InlineM>();
        m->setK("key " + std::to_string(e), true);
        m->set("value " + std::to_string(a) + "." + std::to_string(e), true);
        map->addToM_List(m, true);
    }
    auto annotation = std::make_shared<MapAnnotation>();
    annotation->setID(value<AnnotationID_Type>(id("Annotation", a)), true);
    annotation->setNamespace("openmicroscopy.org/omero/client/mapAnnotation", true);
    annotation->setValue(map, true);
    return annotation;
}

// Twelve columns of wells, numbered from 1, rows labelled by letters; well i images image i.
std::shared_ptr<Plate> makePlate(const DocumentScale& s) {
    auto plate = std::make_shared<Plate>();
    plate->setID(value<PlateID_Type>(id("Plate", 0)), true);
    plate->setName("Plate 1", true);
    plate->setColumnNamingConvention(value<NamingConvention_Type>(std::string("number")), true);
    plate->setRowNamingConvention(value<NamingConvention_Type>(std::string("letter")), true);
    plate->setColumns(value<PositiveInt_Type>(kWellColumns), true);
    // Rounds up, so a partly filled last row still counts: 100 images give (100 + 11) / 12 = 9
    // rows, and 96 give 8.
    plate->setRows(value<PositiveInt_Type>((s.images + kWellColumns - 1) / kWellColumns), true);
    // Each well holds one sample, which refers to image i through the same "Image:i" string that
    // makeImage uses as the image ID.
    for (int i = 0; i < s.images; ++i) {
        auto ref = std::make_shared<ImageRef>();
        ref->setID(value<ImageID_Type>(id("Image", i)), true);
        auto sample = std::make_shared<WellSample>();
        sample->setID(value<WellSampleID_Type>(id("WellSample", i)), true);
        sample->setIndex(value<NonNegativeInt_Type>(i), true);
        sample->setImageRef(ref, true);
        auto well = std::make_shared<Well>();
        well->setID(value<WellID_Type>(id("Well", i)), true);
        well->setColumn(value<NonNegativeInt_Type>(i % kWellColumns), true);
        well->setRow(value<NonNegativeInt_Type>(i / kWellColumns), true);
        well->addToWellSample_List(sample, true);
        plate->addToWell_List(well, true);
    }
    return plate;
}

}  // namespace

// ROI and annotation IDs built here match the ROIRef and AnnotationRef strings that makeImage
// creates, provided both use the same scale.
std::shared_ptr<OME> makeDocument(const DocumentScale& scale) {
    auto content = std::make_shared<OME_Choice::InlineOME_Choice_1>();
    for (int i = 0; i < scale.images; ++i) content->addToImage_List(makeImage(scale, i), true);
    for (int r = 0; r < scale.rois; ++r) content->addToROI_List(makeRoi(r), true);
    auto annotations = std::make_shared<StructuredAnnotations_Choice>();
    // The annotations are collected in a StructuredAnnotations_Choice, which is then wrapped in
    // StructuredAnnotations before the content takes it.
    for (int a = 0; a < scale.mapAnnotations; ++a) annotations->addMapAnnotation(makeMapAnnotation(scale, a));
    auto structured = std::make_shared<StructuredAnnotations>();
    structured->setstructuredannotations_choice(annotations, true);
    content->setStructuredAnnotations(structured, true);
    content->addToPlate_List(makePlate(scale), true);
    auto choice = std::make_shared<OME_Choice>();
    choice->setOME_Choice_1(content, true);
    auto document = std::make_shared<OME>();
    // The UUID is a fixed string, so it does not change from one build to the next.
    document->setUUID(value<UniversallyUniqueIdentifier_Type>(std::string("urn:uuid:6c5b7a2e-3f1d-4e8a-9b0c-1d2e3f4a5b6c")), true);
    document->setCreator("ovk_document_bench", true);
    document->setome_choice(choice, true);
    return document;
}

}  // namespace ovkbench

// A whole OME document built through the public API: images with their pixels, channels and
// planes, regions of interest, map annotations and a plate with a well per image. Used by the
// document benchmark at full scale and by the tests at a small one.
#pragma once

#include <memory>

namespace Merivant {
namespace OVK {
class OME;
}  // namespace OVK
}  // namespace Merivant

namespace ovkbench {

// The sizes of the document. Each image has channels x focalPlanes x timePoints planes; the
// defaults (800 planes an image) give a text of about 20 MB.
struct DocumentScale {
    int images = 100;
    int channels = 4;
    int focalPlanes = 20;
    int timePoints = 10;
    int rois = 100;
    int mapAnnotations = 100;
    int mapEntries = 8;
};

// A document that writes with the validate flag set: every required attribute is present.
// Image i refers to ROI i and to annotation i (modulo their numbers), well i holds a sample
// of image i.
std::shared_ptr<Merivant::OVK::OME> makeDocument(const DocumentScale& scale = DocumentScale());

}  // namespace ovkbench

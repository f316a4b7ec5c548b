// Builds a key-value map and a reference, writes them as XML with validation, reads the map
// back from that text and prints what it holds; then does the same with a whole document
// holding a region of interest.
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/MerivantOVKException.h>
#include <merivant/ovk/OME.h>
#include <merivant/ovk/OME_Choice.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/ROI.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROI_Choice.h>
#include <merivant/ovk/Rectangle.h>
#include <merivant/ovk/ShapeID_Type.h>

#include <iostream>
#include <memory>

using namespace Merivant::OVK;

int main() {
    try {
        auto map = std::make_shared<Map_Type>();
        // Each row is a key and its value. The key goes in through setK, and the value is assigned
        // to the entry object itself.
        const char* entries[][2] = {{"Objective", "Plan-Apochromat 63x/1.40 Oil"}, {"Medium", "oil"}, {"Temperature", "37 °C"}};
        for (auto& kv : entries) {
            auto m = std::make_shared<Map_Type::InlineM>();
            m->setK(kv[0], true);
            *m = kv[1];
            map->addToM_List(m, true);
        }
        AnnotationRef reference;
        // The identifier is its own object: the string is assigned to it first, then it is set on
        // the reference.
        auto id = std::make_shared<AnnotationID_Type>();
        *id = "Annotation:1";
        reference.setID(id, true);

        // The same validated text is printed and then read back below, so the loop shows what
        // survived a round trip.
        std::string xml = map->toXmlString(true);
        std::cout << OVKUtils::getVersion() << "\n\n" << xml << reference.toXmlString(true) << "\n";

        Map_Type readBack;
        readBack.fromXmlString(xml, true);
        // Entries without a key print "(no key)"; getK is called only when hasK reports a key.
        for (const auto& m : readBack.getM_List())
            std::cout << (m->hasK() ? m->getK() : std::string("(no key)")) << " = " << *m << "\n";
        AnnotationRef referenceBack;
        // Writes the reference and reads it back in one step; getID then returns the identifier
        // object, which prints its string.
        referenceBack.fromXmlString(reference.toXmlString(true), true);
        std::cout << "reference to " << *referenceBack.getID() << "\n\n";

        // A document: its content holds one region of interest, outlined by a rectangle.
        auto rectangle = std::make_shared<Rectangle>();
        auto shapeId = std::make_shared<ShapeID_Type>();
        *shapeId = "Shape:1";
        rectangle->setID(shapeId, true);
        rectangle->setX(10, true);
        rectangle->setY(20, true);
        rectangle->setWidth(64, true);
        rectangle->setHeight(48, true);
        auto shapes = std::make_shared<ROI_Choice::InlineUnion>();
        shapes->addToShapeGroup_List(rectangle, true);
        auto roiChoice = std::make_shared<ROI_Choice>();
        roiChoice->setUnion(shapes, true);
        auto roi = std::make_shared<ROI>();
        auto roiId = std::make_shared<ROIID_Type>();
        *roiId = "ROI:1";
        roi->setID(roiId, true);
        roi->setName("nucleus", true);
        roi->setroi_choice(roiChoice, true);
        // The tree is assembled from the inside out: the ROI goes into the content, the content
        // into an OME_Choice, and that choice into the document.
        auto content = std::make_shared<OME_Choice::InlineOME_Choice_1>();
        content->addToROI_List(roi, true);
        auto choice = std::make_shared<OME_Choice>();
        choice->setOME_Choice_1(content, true);
        OME document;
        document.setome_choice(choice, true);

        const std::string documentXml = document.toXmlString(true);
        std::cout << documentXml;
        OME documentBack;
        documentBack.fromXmlString(documentXml, true);
        // Walks the same choices back down to the ROI list; here this prints "nucleus: 1
        // shape(s)".
        for (const auto& r : documentBack.getome_choice()->asOME_Choice_1()->getROI_List())
            std::cout << r->getName() << ": " << r->getroi_choice()->asUnion()->getShapeGroup_List().size() << " shape(s)\n";
        return 0;
    } catch (const MerivantOVKException& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}

// Builds a key-value map and a reference, writes them as XML with validation, reads the map
// back from that text and prints what it holds.
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/MerivantOVKException.h>
#include <merivant/ovk/OVKUtils.h>

#include <iostream>
#include <memory>

using namespace Merivant::OVK;

int main() {
    try {
        auto map = std::make_shared<Map_Type>();
        const char* entries[][2] = {{"Objective", "Plan-Apochromat 63x/1.40 Oil"}, {"Medium", "oil"}, {"Temperature", "37 °C"}};
        for (auto& kv : entries) {
            auto m = std::make_shared<Map_Type::InlineM>();
            m->setK(kv[0], true);
            *m = kv[1];
            map->addToM_List(m, true);
        }
        AnnotationRef reference;
        auto id = std::make_shared<AnnotationID_Type>();
        *id = "Annotation:1";
        reference.setID(id, true);

        std::string xml = map->toXmlString(true);
        std::cout << OVKUtils::getVersion() << "\n\n" << xml << reference.toXmlString(true) << "\n";

        Map_Type readBack;
        readBack.fromXmlString(xml, true);
        for (const auto& m : readBack.getM_List())
            std::cout << (m->hasK() ? m->getK() : std::string("(no key)")) << " = " << *m << "\n";
        AnnotationRef referenceBack;
        referenceBack.fromXmlString(reference.toXmlString(true), true);
        std::cout << "reference to " << *referenceBack.getID() << "\n";
        return 0;
    } catch (const MerivantOVKException& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}

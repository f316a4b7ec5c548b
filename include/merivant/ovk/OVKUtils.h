#pragma once

#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/Export.h>

#include <memory>
#include <string>

namespace Merivant {
namespace OVK {

class OVKBaseClass;

// The type registry: enumerators to names and values and back, the element factory and the
// version text. Stateless.
class MERIVANT_OVK_API OVKUtils {
public:
    static std::string OVKTypeToString(EOVKType type);
    static EOVKType stringToOVKType(const std::string& name);
    static int OVKTypeToValue(EOVKType type);
    static EOVKType valueToOVKType(int value);
    // A new default object of the class of the enumerator; empty for UNKNOWN and for any
    // integer that is no enumerator.
    static std::shared_ptr<OVKBaseClass> createElementFromType(EOVKType type);
    static std::string getVersion();
};

}  // namespace OVK
}  // namespace Merivant

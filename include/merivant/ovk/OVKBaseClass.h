#pragma once

#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/Export.h>

#include <memory>
#include <string>
#include <vector>

namespace Merivant {
namespace OVK {

namespace detail {
struct Access;      // the library's reading and writing code reaches members through it
struct XmlContent;  // element content kept whole
}

// Common base of every class of the model.
class MERIVANT_OVK_API OVKBaseClass {
public:
    virtual ~OVKBaseClass();

    // One new default object of each class that extends this class directly.
    virtual std::vector<std::shared_ptr<OVKBaseClass>> getChildren() const = 0;
    // One new default object of each element class that this class may contain, its base's first.
    virtual std::vector<std::shared_ptr<OVKBaseClass>> getSubElements() const = 0;
    // The class name, qualified for a nested class; for a value type its name without "_Type".
    virtual std::string getTypeName() const = 0;
    // The XML element name.
    virtual std::string getXMLName() const = 0;
    virtual EOVKType getOVKType() const = 0;
};

}  // namespace OVK
}  // namespace Merivant

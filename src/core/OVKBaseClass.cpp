#include <merivant/ovk/OVKBaseClass.h>

namespace Merivant {
namespace OVK {

OVKBaseClass::~OVKBaseClass() = default;

}  // namespace OVK
}  // namespace Merivant

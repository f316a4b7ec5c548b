// Hex40_Type's own check after the pattern: a SHA-1 in hexadecimal is 40 bytes long; its
// characters are not checked.
#include "core/runtime/Runtime.h"

namespace Merivant {
namespace OVK {
namespace detail {
namespace hooks {

void hex40Length(const std::string& value) {
    if (value.size() != 40)
        throw MerivantOVKValidationException("Invalid Hex40_Type value: expected 20 bytes long, got " +
                                             std::to_string(value.size() / 2));
}

}  // namespace hooks
}  // namespace detail
}  // namespace OVK
}  // namespace Merivant

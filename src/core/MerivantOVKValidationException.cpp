/*
 * Only passes the message on to MerivantOVKException, so a handler for the base class catches it
 * with the same what().
 */
#include <merivant/ovk/MerivantOVKValidationException.h>

namespace Merivant {
namespace OVK {

MerivantOVKValidationException::MerivantOVKValidationException(const std::string& message)
    : MerivantOVKException(message) {}

MerivantOVKValidationException::~MerivantOVKValidationException() = default;

}  // namespace OVK
}  // namespace Merivant

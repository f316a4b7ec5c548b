/*
 * Keeps its own copy of the message and returns it from what(), so the pointer stays valid while
 * the exception lives.
 */
#include <merivant/ovk/MerivantOVKException.h>

namespace Merivant {
namespace OVK {

MerivantOVKException::MerivantOVKException(const std::string& message) : m_message(message) {}

MerivantOVKException::~MerivantOVKException() = default;

const char* MerivantOVKException::what() const noexcept { return m_message.c_str(); }

}  // namespace OVK
}  // namespace Merivant

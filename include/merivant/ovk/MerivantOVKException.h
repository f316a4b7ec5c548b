#pragma once

#include <merivant/ovk/Export.h>

#include <exception>
#include <string>

namespace Merivant {
namespace OVK {

// The library's exception: every failure of the library is reported by it or by
// MerivantOVKValidationException, which derives from it.
class MERIVANT_OVK_API MerivantOVKException : public std::exception {
public:
    explicit MerivantOVKException(const std::string& message);
    ~MerivantOVKException() override;
    const char* what() const noexcept override;

private:
    std::string m_message;
};

}  // namespace OVK
}  // namespace Merivant

#pragma once

#include <merivant/ovk/MerivantOVKException.h>

namespace Merivant {
namespace OVK {

// Raised for every failed value check and every missing required attribute.
class MERIVANT_OVK_API MerivantOVKValidationException : public MerivantOVKException {
public:
    explicit MerivantOVKValidationException(const std::string& message);
    ~MerivantOVKValidationException() override;
};

}  // namespace OVK
}  // namespace Merivant

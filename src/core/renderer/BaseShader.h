#pragma once
// A GPU effect as the engine above the device layer sees it.

#include "core/system/RefCounter.h"

namespace Tessarine::Core {

class BaseShader : public RefCounter {
public:
    BaseShader() = default;
    ~BaseShader() override = default;
};

} // namespace Tessarine::Core

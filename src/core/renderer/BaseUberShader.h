#pragma once
// The render pipeline's shader of compiled permutations, as the device
// layer sees it.

#include "core/system/RefCounter.h"

namespace Tessarine::Core {

class Stream;

class BaseUberShader : public RefCounter {
public:
    BaseUberShader() = default;
    ~BaseUberShader() override = default;

    virtual void ReservedHook() = 0;
    virtual void WriteCompiledPermutations(Stream& stream) = 0;
};

} // namespace Tessarine::Core

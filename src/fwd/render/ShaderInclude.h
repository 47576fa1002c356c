#pragma once
// Serves the engine's shader headers to the effect preprocessor from the
// effect sources embedded in the program (names compare without regard to
// case; no folder is searched, no file opened). "GeneratedProceduralShaderCode.h"
// is the generated shading code of the permutation being compiled (empty
// without one). One handler is made per compile.

#include "platform/gpu/effects/EffectTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ShaderInclude final : public Platform::Gpu::EffectInclude {
public:
    static constexpr const char* kGeneratedCodeName = "GeneratedProceduralShaderCode.h";

    int32_t Open(Platform::Gpu::IncludeType type, const char* fileName, const void* parentData, const void** data,
                 uint32_t* bytes) override;
    int32_t Close(const void* data) override;

    // Not owned; null when the permutation has none.
    void SetGeneratedCode(const char* text) { m_generatedCode = text; }

private:
    const char* m_generatedCode = nullptr;
};

} // namespace Tessarine::Fwd

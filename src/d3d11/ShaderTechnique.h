#pragma once
// One technique of a shader's effect, with each pass and the vertex-input
// signature that input layouts for that pass are made against. Everything
// it points to belongs to the effect.

#include "core/system/DynamicArray.h"
#include "platform/gpu/effects/EffectTypes.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Platform::Gpu {
class EffectPass;
class EffectTechnique;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class Shader;

class ShaderTechnique {
public:
    struct PassRecord {
        Platform::Gpu::EffectPass* m_pass = nullptr;
        const uint8_t* m_inputSignature = nullptr; // null for a pass without a vertex shader
        uint32_t m_inputSignatureSize = 0;
    };

    explicit ShaderTechnique(Shader* shader);
    virtual ~ShaderTechnique();

    ShaderTechnique(const ShaderTechnique&) = delete;
    ShaderTechnique& operator=(const ShaderTechnique&) = delete;

    // Reads the technique's description and records its passes in order.
    // A second call is refused with a record.
    bool Create(Platform::Gpu::EffectTechnique* technique);

    Shader* GetShader() const { return m_shader; }
    Platform::Gpu::EffectTechnique* GetTechnique() const { return m_technique; }
    const Platform::Gpu::EffectTechniqueDesc& GetDesc() const { return m_desc; }
    const DynamicArray<PassRecord>& GetPasses() const { return m_passes; }

private:
    Shader* m_shader;
    Platform::Gpu::EffectTechnique* m_technique = nullptr;
    Platform::Gpu::EffectTechniqueDesc m_desc;
    DynamicArray<PassRecord> m_passes;
};

} // namespace Tessarine::D3D11

#pragma once
// The engine's handle on one variable of a shader's effect: a global
// variable or a constant buffer. Each setter asks the effect variable for
// the interface of its kind and writes through it, so a setter of another
// kind does nothing (and returns 0). Values reach the GPU when the next pass
// is applied. Setters return the effect's result code of the one call they
// make; callers do not rely on it.

#include "platform/gpu/effects/EffectTypes.h"

#include <cstdint>

namespace Tessarine::Core {
struct Colour;
struct Matrix44;
struct Quaternion;
struct Vector4;
} // namespace Tessarine::Core

namespace Tessarine::Platform::Gpu {
class BlendState;
class DepthStencilState;
class EffectVariable;
class RasterizerState;
class SamplerState;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class ConstantBuffer;
class RawBuffer;
class RenderTarget;
class Shader;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;

class ShaderParam {
public:
    // A record of one 32-bit word followed by 16 floats.
    struct FloatTable16 {
        uint32_t m_word;
        float m_values[16];
    };

    ShaderParam() = default;
    ShaderParam(const ShaderParam&) = delete;
    ShaderParam& operator=(const ShaderParam&) = delete;

    // Binds the parameter to a shader and one of its effect's variables and
    // reads the variable's description.
    bool Create(Shader* shader, Platform::Gpu::EffectVariable* variable);

    Shader* GetShader() const { return m_shader; }
    Platform::Gpu::EffectVariable* GetVariable() const { return m_variable; }
    const Platform::Gpu::EffectVariableDesc& GetDesc() const { return m_desc; }
    const char* GetName() const { return m_desc.Name; }
    const char* GetSemantic() const { return m_desc.Semantic; } // null without one

    int32_t SetBool(bool value);
    int32_t SetFloat(float value);
    int32_t SetInt(int32_t value);
    int32_t SetUInt(uint32_t value);
    int32_t SetIntArray(const int32_t* values, uint32_t count);
    int32_t SetFloatTable16(const FloatTable16* table);
    int32_t SetInt3(int32_t x, int32_t y, int32_t z);
    int32_t SetUInt2(uint32_t x, uint32_t y);
    int32_t SetUInt3(uint32_t x, uint32_t y, uint32_t z);
    // The variable always receives 1 in its third and fourth components;
    // z and w are ignored.
    int32_t SetUInt2WithOnes(uint32_t x, uint32_t y, uint32_t z = 1, uint32_t w = 1);
    int32_t SetFloat2(const float* values);
    int32_t SetFloat3(const float* values);
    int32_t SetFloat4(const float* values);
    int32_t SetFloat4(const Core::Vector4& value);
    int32_t SetFloat4(const Core::Quaternion& value);
    int32_t SetColour(const Core::Colour& colour);
    int32_t SetFloat4Array(const float* values, uint32_t count);
    int32_t SetMatrix(const Core::Matrix44& matrix);
    int32_t SetMatrix(const Core::Matrix44* matrix);
    int32_t SetMatrixArray(const Core::Matrix44* matrices, uint32_t count);
    int32_t SetRawValue(const void* data, uint32_t size);

    int32_t SetShaderResourceView(Platform::Gpu::ShaderResourceView* view);
    int32_t SetUnorderedAccessView(Platform::Gpu::UnorderedAccessView* view);
    int32_t SetTexture(Texture* texture);
    int32_t SetTextureArray(TextureArray* textureArray);
    int32_t SetVolumeTexture(VolumeTexture* texture);
    int32_t SetStructuredBuffer(StructuredBuffer* buffer);
    int32_t SetRawBuffer(RawBuffer* buffer);
    int32_t SetConstantBuffer(ConstantBuffer* buffer);
    int32_t SetRenderTarget(RenderTarget* target);

    int32_t SetSampler(Platform::Gpu::SamplerState* state);
    int32_t SetRasterizerState(Platform::Gpu::RasterizerState* state);
    int32_t SetBlendState(Platform::Gpu::BlendState* state);
    int32_t SetDepthStencilState(Platform::Gpu::DepthStencilState* state);

    // Only the shader check.
    bool CheckShader() const { return m_shader || ReportNoShader(); }

private:
    static bool ReportNoShader();
    bool SetPlain(const void* values, Platform::Gpu::ShaderVariableClass cls, Platform::Gpu::ShaderVariableType type);
    int32_t SetInts(int32_t x, int32_t y, int32_t z, int32_t w);
    int32_t SetFloats(float x, float y, float z, float w);

    Shader* m_shader = nullptr;
    Platform::Gpu::EffectVariable* m_variable = nullptr;
    Platform::Gpu::EffectVariableDesc m_desc;
};

} // namespace Tessarine::D3D11

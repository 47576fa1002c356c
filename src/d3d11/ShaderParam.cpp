/*
 * Hands engine values, matrices, resources and state objects to one effect variable, which must
 * first be bound, with its shader, by Create. The small numeric setters try a fast path that
 * writes the words directly and fall back to a typed interface of the variable; arrays, resources
 * and states go to the typed interface at once. A setter whose parameter is unbound or of another
 * kind writes nothing and returns 0, and a fast write returns 0 as well, so 0 does not prove that
 * a value arrived. Other results come unchanged from the variable.
 */
#include "d3d11/ShaderParam.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector4.h"
#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/effects/EffectVariable.h"

namespace Tessarine::D3D11 {

using Platform::Gpu::EffectVariable;

namespace {

using AsKind = EffectVariable* (EffectVariable::*)();

// Reinterprets the word instead of clamping it, so large unsigned values keep their bit pattern:
// 0xFFFFFFFF becomes -1, and the shader reads the same 32 bits back as unsigned.
int32_t Bits(uint32_t value)
{
    return int32_t(value);
}

} // namespace

// Returns false on a null shader or variable before any member is touched, so a failed call leaves
// an earlier binding as it was. Calling it on a bound parameter is logged but still replaces the
// binding.
bool ShaderParam::Create(Shader* shader, EffectVariable* variable)
{
    if (m_variable) TESS_LOG(2, "ShaderParam", "m_variable == 0") << "ShaderParam already created";
    if (!shader) {
        TESS_LOG(2, "ShaderParam", "false") << "ShaderParam.Create: invalid shader";
        return false;
    }
    if (!variable) {
        TESS_LOG(2, "ShaderParam", "variable != 0") << "ShaderParam.Create: invalid handle";
        return false;
    }
    m_shader = shader;
    m_variable = variable;
    // Reset first, so that a field GetDesc does not fill holds its default and not a value of a
    // previously bound variable.
    m_desc = Platform::Gpu::EffectVariableDesc();
    variable->GetDesc(&m_desc);
    return true;
}

// The result is always false, so a check can log the problem and fail with one return.
bool ShaderParam::ReportNoShader()
{
    TESS_LOG(2, "ShaderParam", "m_shader != 0") << "ShaderParam.Set: invalid shader";
    return false;
}

// The variable's interface of one kind, or null when the parameter is not
// bound or the variable is of another kind.
static inline EffectVariable* Interface(const ShaderParam& param, AsKind as)
{
    if (!param.CheckShader() || !param.GetVariable()) return nullptr;
    // The caller's pointer to member picks the conversion, which lets one helper serve the scalar,
    // vector, matrix, resource and state setters.
    EffectVariable* typed = (param.GetVariable()->*as)();
    // A conversion can fail in two ways, with a null pointer or with an object that reports itself
    // invalid; both become null here, so callers test only the pointer.
    return typed && typed->IsValid() ? typed : nullptr;
}

int32_t ShaderParam::SetBool(bool value)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsScalar);
    return v ? v->SetBool(value) : 0;
}

// A scalar or vector written through the variable's fast path when it
// takes the words as they are; else through the general setters.
inline bool ShaderParam::SetPlain(const void* values, Platform::Gpu::ShaderVariableClass cls,
                                  Platform::Gpu::ShaderVariableType type)
{
    // The pointers are tested here without a log entry; an unbound parameter simply yields false,
    // and the caller's fallback then goes through CheckShader.
    return m_shader && m_variable && m_variable->SetPlainValue(values, cls, type);
}

int32_t ShaderParam::SetFloat(float value)
{
    if (SetPlain(&value, Platform::Gpu::SVC_SCALAR, Platform::Gpu::SVT_FLOAT)) return 0;
    EffectVariable* v = Interface(*this, &EffectVariable::AsScalar);
    return v ? v->SetFloat(value) : 0;
}

int32_t ShaderParam::SetInt(int32_t value)
{
    if (SetPlain(&value, Platform::Gpu::SVC_SCALAR, Platform::Gpu::SVT_INT)) return 0;
    EffectVariable* v = Interface(*this, &EffectVariable::AsScalar);
    return v ? v->SetInt(value) : 0;
}

int32_t ShaderParam::SetUInt(uint32_t value)
{
    // The unsigned word is offered under the signed integer type, as its 32 bits are the same; the
    // fallback below does the same through Bits.
    if (SetPlain(&value, Platform::Gpu::SVC_SCALAR, Platform::Gpu::SVT_INT)) return 0;
    EffectVariable* v = Interface(*this, &EffectVariable::AsScalar);
    return v ? v->SetInt(Bits(value)) : 0;
}

// Writes count integers from element 0. The pointer is passed on unchecked, so it must cover count
// values.
int32_t ShaderParam::SetIntArray(const int32_t* values, uint32_t count)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsScalar);
    return v ? v->SetIntArray(values, 0, count) : 0;
}

int32_t ShaderParam::SetFloatTable16(const FloatTable16* table)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsScalar);
    // A null table writes nothing and returns 0; otherwise exactly 16 floats go to elements 0 to
    // 15.
    return v && table ? v->SetFloatArray(table->m_values, 0, 16) : 0;
}

// The shorter integer setters end here too, with the components they lack filled in, so a write
// carries four words: SetInt3(1, 2, 3) sends 1, 2, 3, 0.
int32_t ShaderParam::SetInts(int32_t x, int32_t y, int32_t z, int32_t w)
{
    const int32_t values[4] = {x, y, z, w};
    if (SetPlain(values, Platform::Gpu::SVC_VECTOR, Platform::Gpu::SVT_INT)) return 0;
    EffectVariable* v = Interface(*this, &EffectVariable::AsVector);
    return v ? v->SetIntVector(values) : 0;
}

int32_t ShaderParam::SetFloats(float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    if (SetPlain(values, Platform::Gpu::SVC_VECTOR, Platform::Gpu::SVT_FLOAT)) return 0;
    EffectVariable* v = Interface(*this, &EffectVariable::AsVector);
    return v ? v->SetFloatVector(values) : 0;
}

int32_t ShaderParam::SetInt3(int32_t x, int32_t y, int32_t z)
{
    return SetInts(x, y, z, 0);
}

int32_t ShaderParam::SetUInt2(uint32_t x, uint32_t y)
{
    return SetInts(Bits(x), Bits(y), 0, 0);
}

int32_t ShaderParam::SetUInt3(uint32_t x, uint32_t y, uint32_t z)
{
    return SetInts(Bits(x), Bits(y), Bits(z), 0);
}

int32_t ShaderParam::SetUInt2WithOnes(uint32_t x, uint32_t y, uint32_t, uint32_t)
{
    // The last two arguments are ignored and z and w are set to 1: (8, 4, 7, 9) sends 8, 4, 1, 1.
    return SetInts(Bits(x), Bits(y), 1, 1);
}

int32_t ShaderParam::SetFloat2(const float* values)
{
    // Reads just two floats, so the caller's array may be that short; z and w are overwritten with
    // 0.
    return SetFloats(values[0], values[1], 0.0f, 0.0f);
}

int32_t ShaderParam::SetFloat3(const float* values)
{
    return SetFloats(values[0], values[1], values[2], 0.0f);
}

int32_t ShaderParam::SetFloat4(const float* values)
{
    return SetFloats(values[0], values[1], values[2], values[3]);
}

int32_t ShaderParam::SetFloat4(const Core::Vector4& value)
{
    return SetFloats(value.x, value.y, value.z, value.w);
}

int32_t ShaderParam::SetFloat4(const Core::Quaternion& value)
{
    return SetFloats(value.x, value.y, value.z, value.w);
}

int32_t ShaderParam::SetColour(const Core::Colour& colour)
{
    return SetFloats(colour.r, colour.g, colour.b, colour.a);
}

// Here count is in vectors, not floats: a count of 3 needs 12 floats behind the pointer.
int32_t ShaderParam::SetFloat4Array(const float* values, uint32_t count)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsVector);
    return v ? v->SetFloatVectorArray(values, 0, count) : 0;
}

int32_t ShaderParam::SetMatrix(const Core::Matrix44& matrix)
{
    return SetMatrix(&matrix);
}

int32_t ShaderParam::SetMatrix(const Core::Matrix44* matrix)
{
    // The matrix is tested before Data() is called on it; a null matrix falls through and ends as
    // 0 without a write.
    if (matrix && m_shader && m_variable && m_variable->SetPlainMatrix(matrix->Data())) return 0;
    EffectVariable* v = Interface(*this, &EffectVariable::AsMatrix);
    return v && matrix ? v->SetMatrix(matrix->Data()) : 0;
}

int32_t ShaderParam::SetMatrixArray(const Core::Matrix44* matrices, uint32_t count)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsMatrix);
    // The array is passed as one flat run of floats starting at the first matrix, so any padding
    // would shift the matrices after it. With a count of 3, 48 consecutive floats are read.
    static_assert(sizeof(Core::Matrix44) == 16 * sizeof(float), "matrices are passed as 16 floats each");
    return v && matrices ? v->SetMatrixArray(matrices->Data(), 0, count) : 0;
}

// Needs a bound variable but no particular kind, so neither the type nor the layout of the data is
// checked here; the caller must match the variable's own layout.
int32_t ShaderParam::SetRawValue(const void* data, uint32_t size)
{
    if (!CheckShader() || !m_variable) return 0;
    return m_variable->SetRawValue(data, 0, size);
}

// A null view is passed on rather than skipped, and the texture and buffer setters below rely on
// this to set a parameter to no resource.
int32_t ShaderParam::SetShaderResourceView(Platform::Gpu::ShaderResourceView* view)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsShaderResource);
    return v ? v->SetResource(view) : 0;
}

int32_t ShaderParam::SetUnorderedAccessView(Platform::Gpu::UnorderedAccessView* view)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsUnorderedAccessView);
    return v ? v->SetUnorderedAccessView(view) : 0;
}

int32_t ShaderParam::SetTexture(Texture* texture)
{
    return SetShaderResourceView(texture ? texture->GetShaderResourceView() : nullptr);
}

int32_t ShaderParam::SetTextureArray(TextureArray* textureArray)
{
    return SetShaderResourceView(textureArray ? textureArray->GetShaderResourceView() : nullptr);
}

int32_t ShaderParam::SetVolumeTexture(VolumeTexture* texture)
{
    return SetShaderResourceView(texture ? texture->GetShaderResourceView() : nullptr);
}

int32_t ShaderParam::SetStructuredBuffer(StructuredBuffer* buffer)
{
    // A buffer without a view is only warned about; the call goes on and sets null, just as for a
    // null buffer.
    if (buffer && !buffer->GetShaderResourceView())
        TESS_LOG(1, "ShaderParam", "") << "Warning: structured buffer has no shader resource view.";
    return SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

int32_t ShaderParam::SetRawBuffer(RawBuffer* buffer)
{
    if (buffer && !buffer->GetShaderResourceView())
        TESS_LOG(1, "ShaderParam", "") << "Warning: raw buffer has no shader resource view.";
    return SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

int32_t ShaderParam::SetConstantBuffer(ConstantBuffer* buffer)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsConstantBuffer);
    return v ? v->SetConstantBuffer(buffer ? buffer->GetBuffer() : nullptr) : 0;
}

int32_t ShaderParam::SetRenderTarget(RenderTarget* target)
{
    // Logged on each call, before the parameter is checked, so it also appears when nothing is
    // set.
    TESS_LOG(1, "ShaderParam", "") << "Setting a render target parameter - are you sure you want to do this?";
    EffectVariable* v = Interface(*this, &EffectVariable::AsRenderTargetView);
    return v ? v->SetRenderTarget(target ? target->GetView() : nullptr) : 0;
}

int32_t ShaderParam::SetSampler(Platform::Gpu::SamplerState* state)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsSampler);
    // The index is fixed at 0 here and in the state setters below, so further elements of an array
    // variable cannot be reached through them.
    return v ? v->SetSampler(0, state) : 0;
}

int32_t ShaderParam::SetRasterizerState(Platform::Gpu::RasterizerState* state)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsRasterizer);
    return v ? v->SetRasterizerState(0, state) : 0;
}

int32_t ShaderParam::SetBlendState(Platform::Gpu::BlendState* state)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsBlend);
    return v ? v->SetBlendState(0, state) : 0;
}

int32_t ShaderParam::SetDepthStencilState(Platform::Gpu::DepthStencilState* state)
{
    EffectVariable* v = Interface(*this, &EffectVariable::AsDepthStencil);
    return v ? v->SetDepthStencilState(0, state) : 0;
}

} // namespace Tessarine::D3D11

#pragma once
// One variable of an effect: a numeric value or structure in a constant
// buffer, a string, a resource, a state object, a shader, or a constant
// buffer itself. As in the effects framework, the kind-specific interfaces
// (AsScalar, AsVector, ...) hand out the variable itself when it is of that
// kind and an invalid variable otherwise; every setter of another kind does
// nothing and returns E_FAIL. Values reach the GPU when a pass is applied; a
// constant buffer whose bytes no setter changed since then is not uploaded
// again.

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/gpu/effects/EffectTypes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Buffer;
class Effect;
class GpuObject;
class ShaderResourceView;
class UnorderedAccessView;
class RenderTargetView;
class DepthStencilView;
class SamplerState;
class BlendState;
class DepthStencilState;
class RasterizerState;

class EffectType {
public:
    bool IsValid() const { return m_valid; }
    HRESULT GetDesc(EffectTypeDesc* desc) const;

    bool m_valid = false;
    EffectTypeInfo m_info;
};

class EffectVariable {
public:
    EffectVariable(const EffectVariable&) = delete;
    EffectVariable& operator=(const EffectVariable&) = delete;

    bool IsValid() const { return m_kind != Kind::Invalid; }
    HRESULT GetDesc(EffectVariableDesc* desc) const;
    EffectType* GetType() { return &m_type; }
    EffectVariable* GetAnnotationByIndex(uint32_t index);
    EffectVariable* GetAnnotationByName(const char* name);
    EffectVariable* GetParentConstantBuffer();

    // Kind-specific views of the variable.
    EffectVariable* AsScalar() { return As(IsNumeric(SVC_SCALAR)); }
    EffectVariable* AsVector() { return As(IsNumeric(SVC_VECTOR)); }
    EffectVariable* AsMatrix() { return As(IsMatrixVariable()); }
    EffectVariable* AsString() { return As(m_kind == Kind::String); }
    EffectVariable* AsShaderResource() { return As(m_kind == Kind::ShaderResource); }
    EffectVariable* AsUnorderedAccessView() { return As(m_kind == Kind::UnorderedAccess); }
    EffectVariable* AsRenderTargetView() { return As(m_kind == Kind::RenderTargetView); }
    EffectVariable* AsDepthStencilView() { return As(m_kind == Kind::DepthStencilView); }
    EffectVariable* AsConstantBuffer() { return As(m_kind == Kind::ConstantBuffer); }
    EffectVariable* AsShader() { return As(m_kind == Kind::Shader); }
    EffectVariable* AsBlend() { return As(m_kind == Kind::Blend); }
    EffectVariable* AsDepthStencil() { return As(m_kind == Kind::DepthStencil); }
    EffectVariable* AsRasterizer() { return As(m_kind == Kind::Rasterizer); }
    EffectVariable* AsSampler() { return As(m_kind == Kind::Sampler); }

    // The per-draw fast path: a whole non-array scalar or vector of the
    // class `cls` whose stored type takes the caller's words unchanged
    // (float as float, int or uint as int or uint; `values` holds one word
    // per scalar, four per vector), or a whole non-array float 4x4. The
    // bytes stored and the upload marking are the general setters'; false
    // (nothing done) for any other variable, which the general setters
    // then handle.
    bool SetPlainValue(const void* values, ShaderVariableClass cls, ShaderVariableType from)
    {
        if (m_plainClass != uint8_t(cls) || (cls != SVC_SCALAR && cls != SVC_VECTOR) || from == SVT_BOOL ||
            m_plainFloat != (from == SVT_FLOAT))
            return false;
        // A scalar is one word (the caller passes one).
        bool changed;
        switch (cls == SVC_SCALAR ? 1 : m_plainWords) {
        case 1: changed = WriteFixed<4>(m_plainAt, values); break;
        case 2: changed = WriteFixed<8>(m_plainAt, values); break;
        case 3: changed = WriteFixed<12>(m_plainAt, values); break;
        default: changed = WriteFixed<16>(m_plainAt, values); break;
        }
        // Bytes that hold the value already leave the buffer as it was uploaded.
        if (changed) *m_plainDirty = true;
        return true;
    }
    bool SetPlainMatrix(const float* values)
    {
        if (m_plainClass != uint8_t(SVC_MATRIX_ROWS) && m_plainClass != uint8_t(SVC_MATRIX_COLUMNS)) return false;
        if (WriteMatrixBlock(m_plainAt, values, m_plainClass == uint8_t(SVC_MATRIX_ROWS))) *m_plainDirty = true;
        return true;
    }

    // Any numeric or structure variable, and constant buffers: bytes at a
    // byte offset of the variable.
    HRESULT SetRawValue(const void* data, uint32_t offset, uint32_t byteCount);
    HRESULT GetRawValue(void* data, uint32_t offset, uint32_t byteCount) const;

    // Scalars (and arrays of them). Values convert to the variable's type.
    HRESULT SetFloat(float value);
    HRESULT GetFloat(float* value) const;
    HRESULT SetInt(int32_t value);
    HRESULT GetInt(int32_t* value) const;
    HRESULT SetBool(bool value);
    HRESULT GetBool(bool* value) const;
    HRESULT SetFloatArray(const float* values, uint32_t offset, uint32_t count);
    HRESULT GetFloatArray(float* values, uint32_t offset, uint32_t count) const;
    HRESULT SetIntArray(const int32_t* values, uint32_t offset, uint32_t count);
    HRESULT SetBoolArray(const bool* values, uint32_t offset, uint32_t count);

    // Vectors: four components given, as many as the vector has written.
    HRESULT SetFloatVector(const float* values);
    HRESULT GetFloatVector(float* values) const;
    HRESULT SetIntVector(const int32_t* values);
    HRESULT GetIntVector(int32_t* values) const;
    HRESULT SetBoolVector(const bool* values);
    // Arrays of vectors: four components per element.
    HRESULT SetFloatVectorArray(const float* values, uint32_t offset, uint32_t count);
    HRESULT SetIntVectorArray(const int32_t* values, uint32_t offset, uint32_t count);

    // Matrices: 16 floats per element, row by row (m[row * 4 + column]);
    // the variable's rows and columns are taken from the top left, and
    // stored by rows or by columns as the variable is declared.
    HRESULT SetMatrix(const float* values);
    HRESULT GetMatrix(float* values) const;
    HRESULT SetMatrixArray(const float* values, uint32_t offset, uint32_t count);
    HRESULT SetMatrixTranspose(const float* values);
    HRESULT SetMatrixTransposeArray(const float* values, uint32_t offset, uint32_t count);

    HRESULT GetString(const char** value) const;

    // Resources; null unbinds. Getters add a reference.
    HRESULT SetResource(ShaderResourceView* view);
    HRESULT SetResourceArray(ShaderResourceView* const* views, uint32_t offset, uint32_t count);
    HRESULT GetResource(ShaderResourceView** view) const;
    HRESULT SetUnorderedAccessView(UnorderedAccessView* view);
    HRESULT GetUnorderedAccessView(UnorderedAccessView** view) const;
    HRESULT SetRenderTarget(RenderTargetView* view);
    HRESULT GetRenderTarget(RenderTargetView** view) const;
    HRESULT SetDepthStencil(DepthStencilView* view);

    // Constant buffers: bind the caller's buffer in place of the effect's
    // own, until UndoSetConstantBuffer.
    HRESULT SetConstantBuffer(Buffer* buffer);
    HRESULT GetConstantBuffer(Buffer** buffer) const;
    HRESULT UndoSetConstantBuffer();

    // State objects; null restores the state of the effect's block.
    HRESULT SetSampler(uint32_t index, SamplerState* state);
    HRESULT GetSampler(uint32_t index, SamplerState** state) const;
    HRESULT SetBlendState(uint32_t index, BlendState* state);
    HRESULT GetBlendState(uint32_t index, BlendState** state) const;
    HRESULT SetDepthStencilState(uint32_t index, DepthStencilState* state);
    HRESULT GetDepthStencilState(uint32_t index, DepthStencilState** state) const;
    HRESULT SetRasterizerState(uint32_t index, RasterizerState* state);
    HRESULT GetRasterizerState(uint32_t index, RasterizerState** state) const;

    // ---- layer internals
    enum class Kind {
        Invalid, Numeric, Struct, String, ShaderResource, UnorderedAccess, Sampler, Blend, DepthStencil,
        Rasterizer, RenderTargetView, DepthStencilView, Shader, ConstantBuffer,
    };

    EffectVariable() = default; // the invalid variable
    // A variable of the effect (`info` from its model); `buffer` is the
    // constant buffer index for Kind::ConstantBuffer.
    EffectVariable(Effect* effect, const EffectVariableInfo& info, int32_t buffer);
    // An annotation: its value is its own.
    explicit EffectVariable(const EffectAnnotationInfo& annotation);
    ~EffectVariable();

    static EffectVariable* Invalid();

    // The value for a pass: element 0 of an object variable (null when unset).
    GpuObject* Object(uint32_t element = 0) const
    {
        return element < m_objects.size() ? m_objects[element] : nullptr;
    }
    // The object made from the effect's state block (the default when set to null).
    void SetBlockState(GpuObject* state);

    Effect* m_effect = nullptr;
    Kind m_kind = Kind::Invalid;
    EffectType m_type;
    std::string m_name;
    std::string m_semantic;
    int32_t m_buffer = -1;
    uint32_t m_offset = 0;
    int32_t m_bindPoint = -1;
    std::string m_text;
    std::vector<uint8_t> m_ownValue; // annotations
    std::vector<std::unique_ptr<EffectVariable>> m_annotations;
    std::vector<GpuObject*> m_objects; // one reference each
    GpuObject* m_blockState = nullptr;  // one reference

private:
    EffectVariable* As(bool fits) { return fits ? this : Invalid(); }
    bool IsNumeric(ShaderVariableClass cls) const { return m_kind == Kind::Numeric && m_type.m_info.cls == cls; }
    bool IsMatrixVariable() const
    {
        return m_kind == Kind::Numeric &&
               (m_type.m_info.cls == SVC_MATRIX_ROWS || m_type.m_info.cls == SVC_MATRIX_COLUMNS);
    }
    // Finds whether the fast path takes the variable (once, when it is made).
    void FindPlainLayout();

    static constexpr uint8_t kNotPlain = 0xFF;
    uint8_t m_plainClass = kNotPlain; // the class the fast path writes, else kNotPlain
    uint8_t m_plainWords = 0;          // 32-bit words it writes
    bool m_plainFloat = false;         // stored as floats (else int or uint)
    uint8_t* m_plainAt = nullptr;      // where the fast path writes
    bool* m_plainDirty = nullptr;      // its buffer's upload mark

    // Compares and copies a block of a size the compiler knows; true when
    // the bytes changed.
    template <size_t N>
    static bool WriteFixed(uint8_t* at, const void* block)
    {
        if (std::memcmp(at, block, N) == 0) return false;
        std::memcpy(at, block, N);
        return true;
    }
    // Writes a float 4x4 into the 64 bytes of its four registers, as it is
    // when `asIs`, else transposed; true when the bytes changed.
    static bool WriteMatrixBlock(uint8_t* at, const float* m, bool asIs)
    {
        if (asIs) return WriteFixed<64>(at, m);
        float block[16];
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t c = 0; c < 4; ++c) block[c * 4 + r] = m[r * 4 + c];
        return WriteFixed<64>(at, block);
    }

    uint8_t* Bytes(uint32_t& size);
    const uint8_t* Bytes(uint32_t& size) const;
    void Touch();
    // Writes component (row, column) of element `element` from a 32-bit value
    // of the given type, converting it to the variable's type; true when the
    // stored bytes changed (a setter that changes nothing leaves its constant
    // buffer clean, so it is not uploaded again).
    // bytes and size: what Bytes() answered, found once per call of the setters.
    bool WriteComponent(uint8_t* bytes, uint32_t size, uint32_t element, uint32_t row, uint32_t column,
                        uint32_t bits, ShaderVariableType from);
    uint32_t ReadComponent(uint32_t element, uint32_t row, uint32_t column, ShaderVariableType as) const;
    HRESULT SetScalars(const void* values, ShaderVariableType from, size_t stride, uint32_t offset, uint32_t count);
    HRESULT SetVectors(const void* values, ShaderVariableType from, uint32_t offset, uint32_t count);
    HRESULT SetMatrices(const float* values, uint32_t offset, uint32_t count, bool transpose);
    // An object set to the one it holds changes nothing (inline: the
    // per-draw calls mostly do so); null stands for the block's state.
    HRESULT SetObject(Kind kind, uint32_t index, GpuObject* object)
    {
        if (m_kind == kind && index < m_objects.size() && m_objects[index] == (object ? object : m_blockState))
            return S_OK;
        return SetObjectChanged(kind, index, object);
    }
    HRESULT SetObjectChanged(Kind kind, uint32_t index, GpuObject* object);
    HRESULT GetObject(Kind kind, uint32_t index, GpuObject** object) const;
};

using EffectScalarVariable = EffectVariable;
using EffectVectorVariable = EffectVariable;
using EffectMatrixVariable = EffectVariable;
using EffectStringVariable = EffectVariable;
using EffectShaderResourceVariable = EffectVariable;
using EffectUnorderedAccessViewVariable = EffectVariable;
using EffectRenderTargetViewVariable = EffectVariable;
using EffectDepthStencilViewVariable = EffectVariable;
using EffectConstantBuffer = EffectVariable;
using EffectShaderVariable = EffectVariable;
using EffectBlendVariable = EffectVariable;
using EffectDepthStencilVariable = EffectVariable;
using EffectRasterizerVariable = EffectVariable;
using EffectSamplerVariable = EffectVariable;

} // namespace Tessarine::Platform::Gpu

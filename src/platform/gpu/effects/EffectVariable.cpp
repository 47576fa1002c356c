/*
 * Holds the values and objects that effect variables carry, and checks, converts and stores what
 * the setters are given. Numeric data lives in the effect's constant buffer copies, or in the
 * variable itself for annotations, and numeric access finds it through Bytes. A write that really
 * changes bytes marks the whole buffer dirty through Touch, so that unchanged values cost no
 * upload. Views, samplers and states sit in reference-counted slots instead, and a changed slot is
 * reported to the effect through ObjectsChanged. The effect's buffers have to exist before its
 * variables, because construction looks into them.
 */
#include "platform/gpu/effects/EffectVariable.h"

#include "platform/gpu/Resource.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/View.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectLayout.h"

#include <cmath>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// Kinds without a case of their own end up as ConstantBuffer, so a kind added to the model needs
// its own line here or its variables are handled as whole buffers.
EffectVariable::Kind KindOf(EffectVariableKind kind)
{
    using K = EffectVariable::Kind;
    switch (kind) {
    case EffectVariableKind::Numeric: return K::Numeric;
    case EffectVariableKind::Struct: return K::Struct;
    case EffectVariableKind::String: return K::String;
    case EffectVariableKind::ShaderResource: return K::ShaderResource;
    case EffectVariableKind::UnorderedAccess: return K::UnorderedAccess;
    case EffectVariableKind::Sampler: return K::Sampler;
    case EffectVariableKind::Blend: return K::Blend;
    case EffectVariableKind::DepthStencil: return K::DepthStencil;
    case EffectVariableKind::Rasterizer: return K::Rasterizer;
    case EffectVariableKind::RenderTargetView: return K::RenderTargetView;
    case EffectVariableKind::DepthStencilView: return K::DepthStencilView;
    case EffectVariableKind::Shader: return K::Shader;
    default: return K::ConstantBuffer;
    }
}

// Reinterprets the bits without changing them. Copying through memcpy avoids the undefined
// behaviour of reading a uint32_t through a float pointer.
float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Casting NaN or an out-of-range float to
// an integer is undefined in C++, hence NaN becomes 0 and large values stop at the ends of the int
// range.
int32_t FloatToInt(float f)
{
    if (std::isnan(f)) return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this comparison catches exactly the
    // values that no longer fit an int32_t.
    if (f >= 2147483647.0f) return 2147483647;
    if (f <= -2147483648.0f) return -2147483647 - 1;
    return int32_t(f);
}

// A 32-bit value of type `from` as a value of type `to`.
inline uint32_t Convert(uint32_t bits, ShaderVariableType from, ShaderVariableType to)
{
    // Bool is left out of the shortcut because a bool target is always stored as 0 or 1, even when
    // the source is a bool holding other nonzero bits.
    if (from == to && to != SVT_BOOL) return bits;
    bool fromFloat = from == SVT_FLOAT, toFloat = to == SVT_FLOAT;
    // A float source is compared as a float, not by its bits: -0.0f has the sign bit set but still
    // counts as false.
    if (to == SVT_BOOL) return (fromFloat ? AsFloat(bits) != 0.0f : bits != 0) ? 1u : 0u;
    if (from == SVT_BOOL) bits = bits ? 1u : 0u;
    // Both sides are integers here, as equal float types returned above. Int and uint share the
    // same bits, so -1 becomes 0xFFFFFFFF.
    if (fromFloat == toFloat) return bits;
    // The source type picks the reading of the bits: 0xFFFFFFFF becomes about 4294967296.0f from a
    // uint but -1.0f from an int.
    if (toFloat) return FloatBits(from == SVT_UINT ? float(bits) : float(int32_t(bits)));
    return uint32_t(FloatToInt(AsFloat(bits)));
}

} // namespace

// TypeName points into this type's own string and is good only while the type lives. Object types
// have no bytes in a constant buffer and report zero for all three sizes.
HRESULT EffectType::GetDesc(EffectTypeDesc* desc) const
{
    if (!desc || !m_valid) return E_FAIL;
    desc->TypeName = m_info.name.c_str();
    desc->Class = m_info.cls;
    desc->Type = m_info.type;
    desc->Elements = m_info.elements;
    desc->Members = uint32_t(m_info.members.size());
    desc->Rows = m_info.rows;
    desc->Columns = m_info.columns;
    bool numeric = m_info.cls != SVC_OBJECT;
    uint32_t elements = m_info.elements ? m_info.elements : 1;
    desc->UnpackedSize = numeric ? m_info.size : 0;
    desc->Stride = numeric ? m_info.stride : 0;
    // Counts components only, without register padding: a float3[4] has a packed size of 4 * 1 * 3
    // * 4 = 48 bytes, whatever its stride is.
    desc->PackedSize = numeric && m_info.cls != SVC_STRUCT ? 4 * m_info.rows * m_info.columns * elements
                                                           : desc->UnpackedSize;
    return S_OK;
}

// One shared object, created on the first call, that stands for "no such variable". Callers can go
// on calling methods on it without a null check, and they must not delete it.
EffectVariable* EffectVariable::Invalid()
{
    static EffectVariable invalid;
    return &invalid;
}

// A constant buffer variable takes its own index from the buffer argument, while other variables
// take the index of the buffer they live in from info. FindPlainLayout runs last because it reads
// the type, kind, buffer and offset set before it.
EffectVariable::EffectVariable(Effect* effect, const EffectVariableInfo& info, int32_t buffer)
    : m_effect(effect), m_kind(KindOf(info.kind)), m_name(info.name), m_semantic(info.semantic),
      m_buffer(info.kind == EffectVariableKind::ConstantBuffer ? buffer : info.buffer), m_offset(info.offset),
      m_bindPoint(info.bindPoint), m_text(info.text)
{
    m_type.m_valid = true;
    m_type.m_info = info.type;
    for (const EffectAnnotationInfo& a : info.annotations) m_annotations.emplace_back(new EffectVariable(a));
    bool object = m_kind != Kind::Numeric && m_kind != Kind::Struct && m_kind != Kind::String &&
                  m_kind != Kind::ConstantBuffer && m_kind != Kind::Shader;
    // Each array element gets a slot and a non-array gets one, all empty at first. Kinds without
    // slots keep m_objects empty, so the index checks of the object methods turn every index down.
    if (object) m_objects.assign(info.type.elements ? info.type.elements : 1, nullptr);
    FindPlainLayout();
}

// An annotation belongs to no effect: m_effect stays null, and that is how the other methods tell
// it from a variable and know to use m_ownValue.
EffectVariable::EffectVariable(const EffectAnnotationInfo& a)
    : m_kind(a.type.type == SVT_STRING ? Kind::String : Kind::Numeric), m_name(a.name), m_text(a.text),
      m_ownValue(a.value)
{
    m_type.m_valid = true;
    m_type.m_info = a.type;
    // Annotation values are tightly packed: read them as one long vector.
    if (m_kind == Kind::Numeric) {
        // Changes this variable's copy of the type, so GetDesc on the type reports the flattened
        // shape. A float2x3 becomes a vector of 2 * 3 = 6 columns and 24 bytes. The columns have
        // to be multiplied before rows is set to 1.
        EffectTypeInfo& t = m_type.m_info;
        if (IsMatrix(t)) {
            t.cls = SVC_VECTOR;
            t.columns *= t.rows;
            t.rows = 1;
        }
        t.elements = 0;
        t.size = t.stride = 4 * t.rows * t.columns;
        // Makes the storage match the size just computed: a shorter value is filled up with zero
        // bytes and a longer one is cut, so every component can be read.
        m_ownValue.resize(t.size);
    }
}

// Each filled slot and the block state own a reference of their own, even when they point to the
// same object, so each is released separately.
EffectVariable::~EffectVariable()
{
    for (GpuObject* o : m_objects)
        if (o) o->Release();
    if (m_blockState) m_blockState->Release();
}

// The name and semantic pointers refer to this variable's strings, so they must not outlive it. A
// negative m_bindPoint means that no explicit one was given; it is reported as 0 with the flag
// clear, which tells it from a real bind point 0.
HRESULT EffectVariable::GetDesc(EffectVariableDesc* desc) const
{
    if (!desc || !IsValid()) return E_FAIL;
    desc->Name = m_name.c_str();
    desc->Semantic = m_semantic.empty() ? nullptr : m_semantic.c_str();
    desc->Flags = (m_effect ? 0u : uint32_t(EFFECT_VARIABLE_ANNOTATION)) |
                  (m_bindPoint >= 0 ? uint32_t(EFFECT_VARIABLE_EXPLICIT_BIND_POINT) : 0u);
    desc->Annotations = uint32_t(m_annotations.size());
    desc->BufferOffset = m_kind == Kind::Numeric || m_kind == Kind::Struct ? m_offset : 0;
    desc->ExplicitBindPoint = m_bindPoint >= 0 ? uint32_t(m_bindPoint) : 0;
    return S_OK;
}

// Gives null past the end, unlike GetParentConstantBuffer, which gives the shared invalid
// variable; callers have to test the result.
EffectVariable* EffectVariable::GetAnnotationByIndex(uint32_t index)
{
    return index < m_annotations.size() ? m_annotations[index].get() : nullptr;
}

EffectVariable* EffectVariable::GetAnnotationByName(const char* name)
{
    for (const auto& a : m_annotations)
        if (name && a->m_name == name) return a.get();
    return nullptr;
}

EffectVariable* EffectVariable::GetParentConstantBuffer()
{
    if (!m_effect || m_buffer < 0 || m_kind == Kind::ConstantBuffer) return Invalid();
    return m_effect->GetConstantBufferByIndex(uint32_t(m_buffer));
}

// ---------------------------------------------------------------- values

uint8_t* EffectVariable::Bytes(uint32_t& size)
{
    // The size returned is the limit every reader and writer checks against. It is the variable's
    // own size, except for a constant buffer variable, which spans the whole buffer. Variables
    // outside any buffer get null and 0.
    if (!m_effect) {
        size = uint32_t(m_ownValue.size());
        return m_ownValue.data();
    }
    if (m_buffer < 0 || size_t(m_buffer) >= m_effect->m_buffers.size()) {
        size = 0;
        return nullptr;
    }
    std::vector<uint8_t>& data = m_effect->m_buffers[size_t(m_buffer)].data;
    if (m_kind == Kind::ConstantBuffer) {
        size = uint32_t(data.size());
        return data.data();
    }
    // The model's checks keep the variable inside its buffer.
    size = m_type.m_info.size;
    return data.data() + m_offset;
}

const uint8_t* EffectVariable::Bytes(uint32_t& size) const
{
    // Shares the lookup with the writable version. The cast stays harmless as long as const
    // methods only read through the pointer they get back.
    return const_cast<EffectVariable*>(this)->Bytes(size);
}

// Marks the whole buffer, not a range. Callers do this only after bytes really changed;
// annotations have no buffer and are passed over.
void EffectVariable::Touch()
{
    if (m_effect && m_buffer >= 0 && size_t(m_buffer) < m_effect->m_buffers.size())
        m_effect->m_buffers[size_t(m_buffer)].dirty = true;
}

// Caches where a simple value lives and how it is laid out, so it can be reached without going
// through Bytes. Only single values inside an effect buffer qualify; arrays, structs and
// annotations do not.
void EffectVariable::FindPlainLayout()
{
    // Set first so that each early return below leaves the variable marked as not plain.
    m_plainClass = kNotPlain;
    const EffectTypeInfo& t = m_type.m_info;
    if (!m_effect || m_kind != Kind::Numeric || t.elements || m_buffer < 0 ||
        size_t(m_buffer) >= m_effect->m_buffers.size())
        return;
    const bool matrix = IsMatrix(t) && t.type == SVT_FLOAT && t.rows == 4 && t.columns == 4;
    // Bool is missing on purpose: its values have to be turned into 0 or 1 by Convert, so a
    // straight copy of words would not do.
    const bool words = (t.cls == SVC_SCALAR || t.cls == SVC_VECTOR) && t.columns >= 1 && t.columns <= 4 &&
                       (t.type == SVT_FLOAT || t.type == SVT_INT || t.type == SVT_UINT);
    // A float3 takes 4 * 3 = 12 bytes and is noted as 3 words, a float4x4 takes 64 bytes and 16
    // words. At offset 16 the float3 needs a buffer of at least 28 bytes to pass the next check.
    const uint32_t size = matrix ? 64 : 4 * t.columns;
    if ((!matrix && !words) || size_t(m_offset) + size > m_effect->m_buffers[size_t(m_buffer)].data.size()) return;
    // The effect's buffers are all made before its variables and keep their
    // size: the place and the upload mark stay where they are.
    Effect::BufferState& buffer = m_effect->m_buffers[size_t(m_buffer)];
    m_plainAt = buffer.data.data() + m_offset;
    m_plainDirty = &buffer.dirty;
    m_plainClass = uint8_t(t.cls);
    m_plainFloat = t.type == SVT_FLOAT;
    m_plainWords = uint8_t(size / 4);
}

// Copies bytes as they are, without type conversion. The offset counts from the start of the
// variable, or of the buffer for a constant buffer variable, so a write cannot spill into a
// neighbour.
HRESULT EffectVariable::SetRawValue(const void* data, uint32_t offset, uint32_t byteCount)
{
    if (m_kind != Kind::Numeric && m_kind != Kind::Struct && m_kind != Kind::ConstantBuffer) return E_FAIL;
    uint32_t size = 0;
    uint8_t* bytes = Bytes(size);
    // Comparing against size - offset, after offset is known to be no larger than size, avoids an
    // overflowing sum. With size 16 and offset 12, a count of 8 fails because only 4 bytes remain.
    // Null data is accepted when the count is 0.
    if (!bytes || (!data && byteCount) || offset > size || byteCount > size - offset) return E_INVALIDARG;
    // Bytes that hold the value already leave the buffer as it was uploaded.
    if (byteCount && std::memcmp(bytes + offset, data, byteCount) != 0) {
        std::memcpy(bytes + offset, data, byteCount);
        Touch();
    }
    return S_OK;
}

HRESULT EffectVariable::GetRawValue(void* data, uint32_t offset, uint32_t byteCount) const
{
    if (m_kind != Kind::Numeric && m_kind != Kind::Struct && m_kind != Kind::ConstantBuffer) return E_FAIL;
    uint32_t size = 0;
    const uint8_t* bytes = Bytes(size);
    if (!bytes || (!data && byteCount) || offset > size || byteCount > size - offset) return E_INVALIDARG;
    if (byteCount) std::memcpy(data, bytes + offset, byteCount);
    return S_OK;
}

// Returns true only when the stored bits changed, so callers can gather the results and call Touch
// once. A component that does not fit is skipped and also gives false. The comparison is on bits:
// rewriting the same NaN is no change, while 0.0f over -0.0f is one.
inline bool EffectVariable::WriteComponent(uint8_t* bytes, uint32_t size, uint32_t element, uint32_t row,
                                           uint32_t column, uint32_t bits, ShaderVariableType from)
{
    const EffectTypeInfo& t = m_type.m_info;
    size_t at = size_t(element) * t.stride + ComponentOffset(t, row, column);
    if (!bytes || at + 4 > size) return false;
    uint32_t value = Convert(bits, from, t.type), held;
    std::memcpy(&held, bytes + at, 4);
    if (held == value) return false;
    std::memcpy(bytes + at, &value, 4);
    return true;
}

// Converts from the stored type to the requested one, so an int variable holding 3 reads as 3.0f.
// A component outside the storage reads as 0.
uint32_t EffectVariable::ReadComponent(uint32_t element, uint32_t row, uint32_t column, ShaderVariableType as) const
{
    const EffectTypeInfo& t = m_type.m_info;
    uint32_t size = 0;
    const uint8_t* bytes = Bytes(size);
    size_t at = size_t(element) * t.stride + ComponentOffset(t, row, column);
    if (!bytes || at + 4 > size) return 0;
    uint32_t value;
    std::memcpy(&value, bytes + at, 4);
    return Convert(value, t.type, as);
}

// Common path of the scalar setters. The stride is the distance between source values, which is
// sizeof(bool) for bools and 4 for the rest.
HRESULT EffectVariable::SetScalars(const void* values, ShaderVariableType from, size_t stride, uint32_t offset,
                                   uint32_t count)
{
    if (!IsNumeric(SVC_SCALAR)) return E_FAIL;
    uint32_t elements = m_type.m_info.elements ? m_type.m_info.elements : 1;
    // The offset must name an existing element even when count is 0. With 8 elements and offset 6,
    // a count of 3 fails as only 2 remain, and nothing has been written by then.
    if (!values || offset >= elements || count > elements - offset) return E_INVALIDARG;
    const auto* p = static_cast<const uint8_t*>(values);
    uint32_t size = 0;
    uint8_t* bytes = Bytes(size);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        // A bool is usually one byte, so copying 4 bytes from it would take in its neighbours and
        // read past the end of the array.
        if (from == SVT_BOOL) bits = *reinterpret_cast<const bool*>(p + i * stride) ? 1u : 0u;
        else std::memcpy(&bits, p + i * stride, 4);
        changed |= WriteComponent(bytes, size, offset + i, 0, 0, bits, from);
    }
    if (changed) Touch();
    return S_OK;
}

// The single setters write element 0 and may be used across numeric types: SetInt(3) on a float
// variable stores the bits of 3.0f.
HRESULT EffectVariable::SetFloat(float value) { return SetScalars(&value, SVT_FLOAT, 4, 0, 1); }
HRESULT EffectVariable::SetInt(int32_t value) { return SetScalars(&value, SVT_INT, 4, 0, 1); }
HRESULT EffectVariable::SetBool(bool value) { return SetScalars(&value, SVT_BOOL, sizeof(bool), 0, 1); }
HRESULT EffectVariable::SetFloatArray(const float* values, uint32_t offset, uint32_t count)
{
    return SetScalars(values, SVT_FLOAT, 4, offset, count);
}
HRESULT EffectVariable::SetIntArray(const int32_t* values, uint32_t offset, uint32_t count)
{
    return SetScalars(values, SVT_INT, 4, offset, count);
}
HRESULT EffectVariable::SetBoolArray(const bool* values, uint32_t offset, uint32_t count)
{
    return SetScalars(values, SVT_BOOL, sizeof(bool), offset, count);
}

HRESULT EffectVariable::GetFloat(float* value) const { return GetFloatArray(value, 0, 1); }

HRESULT EffectVariable::GetFloatArray(float* values, uint32_t offset, uint32_t count) const
{
    if (!IsNumeric(SVC_SCALAR)) return E_FAIL;
    uint32_t elements = m_type.m_info.elements ? m_type.m_info.elements : 1;
    if (!values || offset >= elements || count > elements - offset) return E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i) values[i] = AsFloat(ReadComponent(offset + i, 0, 0, SVT_FLOAT));
    return S_OK;
}

HRESULT EffectVariable::GetInt(int32_t* value) const
{
    if (!IsNumeric(SVC_SCALAR)) return E_FAIL;
    if (!value) return E_INVALIDARG;
    *value = int32_t(ReadComponent(0, 0, 0, SVT_INT));
    return S_OK;
}

HRESULT EffectVariable::GetBool(bool* value) const
{
    if (!IsNumeric(SVC_SCALAR)) return E_FAIL;
    if (!value) return E_INVALIDARG;
    *value = ReadComponent(0, 0, 0, SVT_BOOL) != 0;
    return S_OK;
}

// Source vectors are always four components apart, whatever the variable's width: for a float3
// array, element 0 comes from values[0..2] and element 1 from values[4..6]. Each array element in
// the buffer starts one stride after the last.
HRESULT EffectVariable::SetVectors(const void* values, ShaderVariableType from, uint32_t offset, uint32_t count)
{
    if (!IsNumeric(SVC_VECTOR)) return E_FAIL;
    uint32_t elements = m_type.m_info.elements ? m_type.m_info.elements : 1;
    if (!values || offset >= elements || count > elements - offset) return E_INVALIDARG;
    size_t componentSize = from == SVT_BOOL ? sizeof(bool) : 4;
    const auto* p = static_cast<const uint8_t*>(values);
    uint32_t size = 0;
    uint8_t* bytes = Bytes(size);
    bool changed = false;
    const EffectTypeInfo& t = m_type.m_info;
    // Floats into floats: an element's components lie side by side, so each
    // is compared and copied as one block.
    if (from == SVT_FLOAT && t.type == SVT_FLOAT && t.columns <= 4 && bytes &&
        size_t(offset + count - 1) * t.stride + 4 * t.columns <= size) {
        for (uint32_t e = 0; e < count; ++e) {
            const uint8_t* src = p + size_t(e) * 16;
            uint8_t* at = bytes + size_t(offset + e) * t.stride;
            if (std::memcmp(at, src, 4 * t.columns) != 0) {
                std::memcpy(at, src, 4 * t.columns);
                changed = true;
            }
        }
        if (changed) Touch();
        return S_OK;
    }
    // Taken when a type conversion is needed or when there are more than four columns, as with a
    // flattened matrix annotation. A single such value is read as one run of columns.
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t c = 0; c < m_type.m_info.columns; ++c) {
            const uint8_t* src = p + (size_t(e) * 4 + c) * componentSize;
            uint32_t bits = 0;
            if (from == SVT_BOOL) bits = *reinterpret_cast<const bool*>(src) ? 1u : 0u;
            else std::memcpy(&bits, src, 4);
            changed |= WriteComponent(bytes, size, offset + e, 0, c, bits, from);
        }
    if (changed) Touch();
    return S_OK;
}

HRESULT EffectVariable::SetFloatVector(const float* values) { return SetVectors(values, SVT_FLOAT, 0, 1); }
HRESULT EffectVariable::SetIntVector(const int32_t* values) { return SetVectors(values, SVT_INT, 0, 1); }
HRESULT EffectVariable::SetBoolVector(const bool* values) { return SetVectors(values, SVT_BOOL, 0, 1); }
HRESULT EffectVariable::SetFloatVectorArray(const float* values, uint32_t offset, uint32_t count)
{
    return SetVectors(values, SVT_FLOAT, offset, count);
}
HRESULT EffectVariable::SetIntVectorArray(const int32_t* values, uint32_t offset, uint32_t count)
{
    return SetVectors(values, SVT_INT, offset, count);
}

// Writes as many values as the variable has columns, so the caller's array needs room for them;
// that is 16 for an annotation declared as a 4x4 matrix. Arrays give their first element.
HRESULT EffectVariable::GetFloatVector(float* values) const
{
    if (!IsNumeric(SVC_VECTOR)) return E_FAIL;
    if (!values) return E_INVALIDARG;
    for (uint32_t c = 0; c < m_type.m_info.columns; ++c) values[c] = AsFloat(ReadComponent(0, 0, c, SVT_FLOAT));
    return S_OK;
}

HRESULT EffectVariable::GetIntVector(int32_t* values) const
{
    if (!IsNumeric(SVC_VECTOR)) return E_FAIL;
    if (!values) return E_INVALIDARG;
    for (uint32_t c = 0; c < m_type.m_info.columns; ++c) values[c] = int32_t(ReadComponent(0, 0, c, SVT_INT));
    return S_OK;
}

// Every source matrix takes 16 floats in rows of four, even when the variable is smaller; a 3x3
// simply leaves the fourth row and column unread.
HRESULT EffectVariable::SetMatrices(const float* values, uint32_t offset, uint32_t count, bool transpose)
{
    if (!IsMatrixVariable()) return E_FAIL;
    const EffectTypeInfo& t = m_type.m_info;
    uint32_t elements = t.elements ? t.elements : 1;
    if (!values || offset >= elements || count > elements - offset) return E_INVALIDARG;
    uint32_t size = 0;
    uint8_t* bytes = Bytes(size);
    bool changed = false;
    // A float 4x4 fills its four registers whole: each element is written
    // as one block of 64 bytes laid out as the packing asks, compared and
    // copied at once (the same bytes as component by component below).
    if (t.type == SVT_FLOAT && t.rows == 4 && t.columns == 4 && bytes &&
        size_t(offset + count - 1) * t.stride + 64 <= size) {
        // The source can be copied straight when its order is the one in the registers: row
        // packing without transposing, or column packing with it, since the two swaps cancel out.
        // In the other two cases rows and columns trade places.
        const bool rowsInRegisters = t.cls == SVC_MATRIX_ROWS;
        for (uint32_t e = 0; e < count; ++e)
            changed |= WriteMatrixBlock(bytes + size_t(offset + e) * t.stride, values + size_t(e) * 16,
                                        rowsInRegisters != transpose);
        if (changed) Touch();
        return S_OK;
    }
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t r = 0; r < t.rows; ++r)
            for (uint32_t c = 0; c < t.columns; ++c) {
                // For row 1, column 2 this reads values[6], or values[9] when transposing.
                // WriteComponent then places it by the variable's own packing.
                float v = values[size_t(e) * 16 + (transpose ? c * 4 + r : r * 4 + c)];
                changed |= WriteComponent(bytes, size, offset + e, r, c, FloatBits(v), SVT_FLOAT);
            }
    if (changed) Touch();
    return S_OK;
}

HRESULT EffectVariable::SetMatrix(const float* values) { return SetMatrices(values, 0, 1, false); }
HRESULT EffectVariable::SetMatrixArray(const float* values, uint32_t offset, uint32_t count)
{
    return SetMatrices(values, offset, count, false);
}
HRESULT EffectVariable::SetMatrixTranspose(const float* values) { return SetMatrices(values, 0, 1, true); }
HRESULT EffectVariable::SetMatrixTransposeArray(const float* values, uint32_t offset, uint32_t count)
{
    return SetMatrices(values, offset, count, true);
}

// Gives the first element in rows of four, whichever way the variable is packed.
HRESULT EffectVariable::GetMatrix(float* values) const
{
    if (!IsMatrixVariable()) return E_FAIL;
    if (!values) return E_INVALIDARG;
    const EffectTypeInfo& t = m_type.m_info;
    // Positions outside a smaller matrix stay 0, including the last diagonal entry: a 3x3 comes
    // back with values[15] equal to 0, not 1.
    for (uint32_t i = 0; i < 16; ++i) values[i] = 0.0f;
    for (uint32_t r = 0; r < t.rows; ++r)
        for (uint32_t c = 0; c < t.columns; ++c) values[r * 4 + c] = AsFloat(ReadComponent(0, r, c, SVT_FLOAT));
    return S_OK;
}

// The text stays owned by the variable; callers must neither free it nor keep it longer than the
// variable.
HRESULT EffectVariable::GetString(const char** value) const
{
    if (m_kind != Kind::String) return E_FAIL;
    if (!value) return E_INVALIDARG;
    *value = m_text.c_str();
    return S_OK;
}

// ---------------------------------------------------------------- objects

HRESULT EffectVariable::SetObjectChanged(Kind kind, uint32_t index, GpuObject* object)
{
    if (m_kind != kind) return E_FAIL;
    if (index >= m_objects.size()) return E_INVALIDARG;
    // A state set to null goes back to the effect's own block.
    if (!object) object = m_blockState;
    // Setting the same object again must not reach ObjectsChanged, because a pass may skip binding
    // everything again only while the effect's objects are as they were.
    if (m_objects[index] == object) return S_OK;
    if (m_effect) m_effect->ObjectsChanged();
    // The slot takes its own reference, so the caller may release its own afterwards. It is kept
    // until the slot is set again or the variable is destroyed.
    if (object) object->AddRef();
    if (m_objects[index]) m_objects[index]->Release();
    m_objects[index] = object;
    return S_OK;
}

// A non-null result carries a reference that the caller has to release. An empty slot is no error
// and gives S_OK with null.
HRESULT EffectVariable::GetObject(Kind kind, uint32_t index, GpuObject** object) const
{
    if (m_kind != kind) return E_FAIL;
    if (!object || index >= m_objects.size()) return E_INVALIDARG;
    *object = m_objects[index];
    if (*object) (*object)->AddRef();
    return S_OK;
}

// Sets the state the variable falls back to. Taking the new reference before dropping the old one
// keeps the object alive when the same state is passed again.
void EffectVariable::SetBlockState(GpuObject* state)
{
    if (state) state->AddRef();
    if (m_blockState) m_blockState->Release();
    m_blockState = state;
    // Null resolves to m_blockState in SetObjectChanged, so the new state has to be stored before
    // this loop. Every element is put back to it, including those that were given another state.
    for (uint32_t i = 0; i < m_objects.size(); ++i) SetObject(m_kind, i, nullptr);
}

template <class T>
static HRESULT GetTyped(HRESULT hr, GpuObject* object, T** out)
{
    if (out) *out = static_cast<T*>(object);
    return hr;
}

HRESULT EffectVariable::SetResource(ShaderResourceView* view) { return SetObject(Kind::ShaderResource, 0, view); }

HRESULT EffectVariable::SetResourceArray(ShaderResourceView* const* views, uint32_t offset, uint32_t count)
{
    // Kind and range are checked for the whole call first, so a bad count changes no slot and the
    // single calls cannot fail on either. Null entries are allowed.
    if (m_kind != Kind::ShaderResource) return E_FAIL;
    if (!views || offset >= m_objects.size() || count > m_objects.size() - offset) return E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i) SetObject(Kind::ShaderResource, offset + i, views[i]);
    return S_OK;
}

HRESULT EffectVariable::GetResource(ShaderResourceView** view) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::ShaderResource, 0, &o), o, view);
}

HRESULT EffectVariable::SetUnorderedAccessView(UnorderedAccessView* view)
{
    return SetObject(Kind::UnorderedAccess, 0, view);
}

HRESULT EffectVariable::GetUnorderedAccessView(UnorderedAccessView** view) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::UnorderedAccess, 0, &o), o, view);
}

HRESULT EffectVariable::SetRenderTarget(RenderTargetView* view) { return SetObject(Kind::RenderTargetView, 0, view); }

HRESULT EffectVariable::GetRenderTarget(RenderTargetView** view) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::RenderTargetView, 0, &o), o, view);
}

HRESULT EffectVariable::SetDepthStencil(DepthStencilView* view) { return SetObject(Kind::DepthStencilView, 0, view); }

// Puts a caller's buffer in place of the effect's own, which is kept beside it; null removes the
// replacement.
HRESULT EffectVariable::SetConstantBuffer(Buffer* buffer)
{
    if (m_kind != Kind::ConstantBuffer || !m_effect) return E_FAIL;
    Effect::BufferState& state = m_effect->m_buffers[size_t(m_buffer)];
    if (state.bound != buffer) m_effect->ObjectsChanged();
    // The reference is taken first because the same buffer may be set again: if the effect held
    // the last reference, releasing first would destroy it.
    if (buffer) buffer->AddRef();
    if (state.bound) state.bound->Release();
    state.bound = buffer;
    return S_OK;
}

HRESULT EffectVariable::GetConstantBuffer(Buffer** buffer) const
{
    if (m_kind != Kind::ConstantBuffer || !m_effect) return E_FAIL;
    if (!buffer) return E_INVALIDARG;
    // The replacement wins over the effect's own buffer. The caller gets a reference to release,
    // or S_OK with null if neither exists.
    const Effect::BufferState& state = m_effect->m_buffers[size_t(m_buffer)];
    *buffer = state.bound ? state.bound : state.own;
    if (*buffer) (*buffer)->AddRef();
    return S_OK;
}

// Drops the reference to the replacement, after which GetConstantBuffer gives the effect's own
// buffer again.
HRESULT EffectVariable::UndoSetConstantBuffer() { return SetConstantBuffer(nullptr); }

// For these state setters, index is the array element, 0 for a variable that is not an array.
HRESULT EffectVariable::SetSampler(uint32_t index, SamplerState* state) { return SetObject(Kind::Sampler, index, state); }
HRESULT EffectVariable::SetBlendState(uint32_t index, BlendState* state) { return SetObject(Kind::Blend, index, state); }
HRESULT EffectVariable::SetDepthStencilState(uint32_t index, DepthStencilState* state)
{
    return SetObject(Kind::DepthStencil, index, state);
}
HRESULT EffectVariable::SetRasterizerState(uint32_t index, RasterizerState* state)
{
    return SetObject(Kind::Rasterizer, index, state);
}

HRESULT EffectVariable::GetSampler(uint32_t index, SamplerState** state) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::Sampler, index, &o), o, state);
}
HRESULT EffectVariable::GetBlendState(uint32_t index, BlendState** state) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::Blend, index, &o), o, state);
}
HRESULT EffectVariable::GetDepthStencilState(uint32_t index, DepthStencilState** state) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::DepthStencil, index, &o), o, state);
}
HRESULT EffectVariable::GetRasterizerState(uint32_t index, RasterizerState** state) const
{
    GpuObject* o = nullptr;
    return GetTyped(GetObject(Kind::Rasterizer, index, &o), o, state);
}

} // namespace Tessarine::Platform::Gpu

/*
 * Turns a compiled effect blob into live device objects and hands them out by index, name or
 * semantic. CreateEffectFromMemory parses the blob into a model, and Initialise walks that model
 * in a fixed order: constant buffers, variables with their state objects, buffer variables,
 * shaders, then techniques. The first object that cannot be made ends the walk, and the destructor
 * clears up what exists by then. Look-ups return borrowed pointers, and constant data stays on the
 * CPU until a pass asks for its buffer.
 */
#include "platform/gpu/effects/Effect.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/effects/EffectTechnique.h"

#include <strings.h>

namespace Tessarine::Platform::Gpu {

HRESULT CreateEffectFromMemory(const void* data, size_t size, uint32_t flags, Device* device, Effect** out)
{
    (void)flags;
    // Cleared before the other checks, so a refused call leaves null behind and not an old
    // pointer.
    if (out) *out = nullptr;
    if (!device || !out) return E_INVALIDARG;
    EffectModel model;
    if (!EffectModel::Parse(data, size, model)) return E_INVALIDARG;
    auto* effect = new Effect(device, std::move(model));
    if (!effect->Initialise()) {
        // The destructor may meet a half-built effect here: shaders not reached yet are null
        // entries, and later lists are still empty.
        effect->Release();
        return E_FAIL;
    }
    *out = effect;
    return S_OK;
}

Effect::Effect(Device* device, EffectModel model)
    : DeviceChild(device), m_model(std::move(model)), m_objectSerial(Context::NextBindingSerial())
{
}

void Effect::ObjectsChanged() { m_objectSerial = Context::NextBindingSerial(); }

Effect::~Effect()
{
    // Techniques and variables go first, while the shaders and buffers they
    // refer to are still alive.
    m_techniques.clear();
    m_variables.clear();
    m_bufferVariables.clear();
    for (Shader* s : m_shaders)
        if (s) s->Release();
    for (BufferState& b : m_buffers) {
        SafeRelease(b.own);
        SafeRelease(b.bound);
    }
}

bool Effect::Initialise()
{
    for (const EffectBufferInfo& info : m_model.buffers) {
        BufferState state;
        state.info = info;
        state.data = info.initial;
        BufferDesc desc;
        desc.ByteWidth = info.size;
        desc.BindFlags = BIND_CONSTANT_BUFFER;
        // A buffer of size zero gets no device object; its own pointer stays null, and
        // ConstantBufferForPass returns that null unless a caller's buffer is bound.
        if (info.size && FAILED(m_device->CreateBuffer(&desc, nullptr, &state.own))) {
            GpuLog(2, "effect: constant buffer %s of %u bytes cannot be made", info.name.c_str(), info.size);
            m_buffers.push_back(std::move(state));
            return false;
        }
        m_buffers.push_back(std::move(state));
    }
    for (size_t i = 0; i < m_model.variables.size(); ++i) {
        const EffectVariableInfo& info = m_model.variables[i];
        auto* v = m_variables.emplace_back(new EffectVariable(this, info, -1)).get();
        // A sampler gets an object even without a state block, made from whatever info.sampler
        // holds; other kinds without a block start with no state object.
        if (!info.hasState && info.kind != EffectVariableKind::Sampler) continue;
        // The state block's object is the variable's value until it is set.
        GpuObject* state = nullptr;
        HRESULT hr = S_OK;
        // No implicit `this` in the generic lambdas here: GCC's sanitizer
        // build reads it as null inside them.
        Device* device = m_device;
        // The third argument is a typed null whose only use is to give the create call an
        // out-pointer of the right type; the result leaves through state as a GpuObject.
        auto make = [device, &hr, &state](auto create, const auto& desc, auto* typed) {
            hr = (device->*create)(&desc, &typed);
            state = typed;
        };
        switch (info.kind) {
        case EffectVariableKind::Blend: make(&Device::CreateBlendState, info.blend, (BlendState*)nullptr); break;
        case EffectVariableKind::DepthStencil:
            make(&Device::CreateDepthStencilState, info.depthStencil, (DepthStencilState*)nullptr);
            break;
        case EffectVariableKind::Rasterizer:
            make(&Device::CreateRasterizerState, info.rasterizer, (RasterizerState*)nullptr);
            break;
        case EffectVariableKind::Sampler: make(&Device::CreateSamplerState, info.sampler, (SamplerState*)nullptr); break;
        default: break;
        }
        if (FAILED(hr)) {
            GpuLog(2, "effect: the state block of %s cannot be made", info.name.c_str());
            return false;
        }
        v->SetBlockState(state);
        // Drops the reference that creation gave, so the variable has to hold its own for the
        // object to outlive this step.
        if (state) state->Release();
    }
    for (size_t i = 0; i < m_model.buffers.size(); ++i) {
        EffectVariableInfo info;
        info.name = m_model.buffers[i].name;
        info.kind = EffectVariableKind::ConstantBuffer;
        info.bindPoint = m_model.buffers[i].bindPoint;
        info.type.name = "cbuffer";
        info.type.cls = SVC_OBJECT;
        info.type.type = SVT_CBUFFER;
        // The index ties the variable to its buffer: m_buffers and m_bufferVariables are both
        // filled in the order of m_model.buffers.
        m_bufferVariables.emplace_back(new EffectVariable(this, info, int32_t(i)));
    }
    // Sized with nulls first, so that entry i belongs to model shader i and a failure halfway
    // leaves a list the destructor can walk.
    m_shaders.assign(m_model.shaders.size(), nullptr);
    for (size_t i = 0; i < m_model.shaders.size(); ++i) {
        const EffectShaderInfo& s = m_model.shaders[i];
        const void* blob = s.blob.data();
        size_t size = s.blob.size();
        HRESULT hr = E_FAIL;
        Device* device = m_device;
        Shader*& made = m_shaders[i];
        auto make = [device, blob, size, &hr, &made](auto create, auto* typed) {
            hr = (device->*create)(blob, size, &typed);
            made = typed;
        };
        switch (s.stage) {
        case STAGE_VERTEX: make(&Device::CreateVertexShader, (VertexShader*)nullptr); break;
        case STAGE_HULL: make(&Device::CreateHullShader, (HullShader*)nullptr); break;
        case STAGE_DOMAIN: make(&Device::CreateDomainShader, (DomainShader*)nullptr); break;
        case STAGE_GEOMETRY: make(&Device::CreateGeometryShader, (GeometryShader*)nullptr); break;
        case STAGE_PIXEL: make(&Device::CreatePixelShader, (PixelShader*)nullptr); break;
        default: make(&Device::CreateComputeShader, (ComputeShader*)nullptr); break;
        }
        if (FAILED(hr)) {
            GpuLog(2, "effect: shader %zu cannot be made on this device", i);
            return false;
        }
    }
    for (const EffectTechniqueInfo& t : m_model.techniques) m_techniques.emplace_back(new EffectTechnique(this, t));
    return true;
}

HRESULT Effect::GetDesc(EffectDesc* desc) const
{
    if (!desc) return E_INVALIDARG;
    *desc = EffectDesc();
    desc->ConstantBuffers = uint32_t(m_bufferVariables.size());
    desc->GlobalVariables = uint32_t(m_variables.size());
    desc->Techniques = uint32_t(m_techniques.size());
    return S_OK;
}

EffectVariable* Effect::GetVariableByIndex(uint32_t index)
{
    return index < m_variables.size() ? m_variables[index].get() : nullptr;
}

EffectVariable* Effect::GetVariableByName(const char* name)
{
    if (!name) return nullptr;
    for (const auto& v : m_variables)
        if (v->m_name == name) return v.get();
    return nullptr;
}

EffectVariable* Effect::GetVariableBySemantic(const char* semantic)
{
    if (!semantic) return nullptr;
    // A variable without a semantic does not match even an empty search text. Digits are compared
    // as text, so "color0" finds "COLOR0" but "COLOR" does not.
    for (const auto& v : m_variables)
        if (!v->m_semantic.empty() && strcasecmp(v->m_semantic.c_str(), semantic) == 0) return v.get();
    return nullptr;
}

EffectConstantBuffer* Effect::GetConstantBufferByIndex(uint32_t index)
{
    return index < m_bufferVariables.size() ? m_bufferVariables[index].get() : nullptr;
}

EffectConstantBuffer* Effect::GetConstantBufferByName(const char* name)
{
    if (!name) return nullptr;
    for (const auto& v : m_bufferVariables)
        if (v->m_name == name) return v.get();
    return nullptr;
}

EffectTechnique* Effect::GetTechniqueByIndex(uint32_t index)
{
    return index < m_techniques.size() ? m_techniques[index].get() : nullptr;
}

EffectTechnique* Effect::GetTechniqueByName(const char* name)
{
    if (!name) return nullptr;
    for (const auto& t : m_techniques)
        if (t->m_name == name) return t.get();
    return nullptr;
}

// Gives the buffer a pass should bind, borrowed, with pending constant data uploaded first. A
// caller's buffer wins and skips the upload; the dirty mark then stays, so the effect's own buffer
// catches up the next time it is used. Without a context the own buffer is returned as it is,
// still marked dirty.
Buffer* Effect::ConstantBufferForPass(uint32_t index)
{
    if (index >= m_buffers.size()) return nullptr;
    BufferState& b = m_buffers[index];
    if (b.bound) return b.bound;
    if (b.dirty && b.own && m_device->m_context) {
        m_device->m_context->UpdateSubresource(b.own, 0, nullptr, b.data.data(), 0, 0);
        b.dirty = false;
    }
    return b.own;
}

} // namespace Tessarine::Platform::Gpu

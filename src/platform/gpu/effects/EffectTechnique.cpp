/*
 * Applies the passes of an effect to a context, and gives access to techniques, their passes and
 * their annotations. A technique owns its passes, and both own variables built from their
 * annotations; shaders, state objects and resources stay with the Effect and are looked up by
 * index when a pass is applied. Apply compares the context and two serial numbers with those of
 * its last full run: if they match, it only refreshes constant buffers, otherwise ApplyAll binds
 * everything. The effect must therefore still exist whenever a pass is applied.
 */
#include "platform/gpu/effects/EffectTechnique.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/View.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectVariable.h"

#include <algorithm>

namespace Tessarine::Platform::Gpu {

namespace {

// Builds one variable per annotation in the order of the list, so the indices of the getters match
// the positions in the model.
std::vector<std::unique_ptr<EffectVariable>> MakeAnnotations(const std::vector<EffectAnnotationInfo>& list)
{
    std::vector<std::unique_ptr<EffectVariable>> out;
    for (const EffectAnnotationInfo& a : list) out.emplace_back(new EffectVariable(a));
    return out;
}

// The first match wins; a null name or no match gives null.
EffectVariable* AnnotationByName(const std::vector<std::unique_ptr<EffectVariable>>& list, const char* name)
{
    for (const auto& a : list)
        if (name && a->m_name == name) return a.get();
    return nullptr;
}

// Fetches the object held by the effect variable at `index`, or null when the index is negative or
// past the end. The cast is unchecked: the caller must ask for the type that the variable really
// holds.
template <class T>
T* StateOf(Effect* effect, int32_t index)
{
    if (index < 0 || size_t(index) >= effect->m_variables.size()) return nullptr;
    return static_cast<T*>(effect->m_variables[size_t(index)]->Object());
}

} // namespace

// ---------------------------------------------------------------- passes

EffectPass::EffectPass(Effect* effect, EffectPassInfo info)
    : m_effect(effect), m_info(std::move(info)), m_annotations(MakeAnnotations(m_info.annotations))
{
}

// Destroying the annotation pointers needs the complete EffectVariable type, which is included
// here.
EffectPass::~EffectPass()
{
}

// The name and signature pointers lead into this pass's own data and are valid only while the pass
// lives. A pass without a signature reports null and size 0.
HRESULT EffectPass::GetDesc(EffectPassDesc* desc) const
{
    if (!desc) return E_INVALIDARG;
    *desc = EffectPassDesc();
    desc->Name = m_info.name.c_str();
    desc->Annotations = uint32_t(m_annotations.size());
    desc->pIAInputSignature = m_info.signature.empty() ? nullptr : m_info.signature.data();
    desc->IAInputSignatureSize = m_info.signature.size();
    desc->StencilRef = m_info.stencilRef;
    desc->SampleMask = m_info.sampleMask;
    for (int i = 0; i < 4; ++i) desc->BlendFactor[i] = m_info.blendFactor[i];
    return S_OK;
}

EffectVariable* EffectPass::GetAnnotationByIndex(uint32_t index)
{
    return index < m_annotations.size() ? m_annotations[index].get() : nullptr;
}

EffectVariable* EffectPass::GetAnnotationByName(const char* name) { return AnnotationByName(m_annotations, name); }

namespace {
// One switch shared by all passes. When it is off, every Apply with a context goes through
// ApplyAll.
bool g_skipRepeatedApplies = true;
}

// Apply goes on recording its serials while skipping is off, so turning it on again can take
// effect at the very next Apply.
void EffectPass::SetRepeatedAppliesSkipped(bool skipped) { g_skipRepeatedApplies = skipped; }

// The short path needs the same context, the same binding serial and the same object serial as
// after the last full run. If the binding serial was 5 then and is 7 now, something else has been
// bound since, and the whole pass is applied again.
HRESULT EffectPass::Apply(uint32_t flags, Context* context)
{
    (void)flags;
    if (!context) return E_INVALIDARG;
    // Everything this pass binds is still bound: only changed values go up.
    if (g_skipRepeatedApplies && m_appliedContext == context && m_appliedBindings == context->BindingSerial() &&
        m_appliedObjects == m_effect->m_objectSerial) {
        // Called for its effect on the buffer; the result is not needed because the buffer is
        // still bound.
        for (uint32_t buffer : m_constantBuffers) m_effect->ConstantBufferForPass(buffer);
        return S_OK;
    }
    bool outputs = false;
    const HRESULT hr = ApplyAll(context, outputs);
    // The first full run has filled m_constantBuffers; later runs leave the list as it is.
    m_constantBuffersKnown = true;
    // A pass with unordered access in its drawing stages binds the render
    // targets with it: it is always applied whole.
    m_appliedContext = outputs ? nullptr : context;
    // Read after ApplyAll, so that changes made by the pass's own bindings are already counted.
    // Read earlier, the serial would not match on the next Apply.
    m_appliedBindings = context->BindingSerial();
    m_appliedObjects = m_effect->m_objectSerial;
    return hr;
}

// Binds shaders, then their resources stage by stage, then the state objects. `outputs` is set
// when a drawing stage has unordered access views, which tells Apply not to take the short path
// next time.
HRESULT EffectPass::ApplyAll(Context* context, bool& outputs)
{
    Effect* effect = m_effect;
    bool graphics = false, compute = m_info.shaders[STAGE_COMPUTE] != EffectPassInfo::kUnset;
    // Relies on the drawing stages being numbered below STAGE_COMPUTE. One named drawing stage is
    // enough to touch all of them: a pass with only vertex and pixel shaders also sets hull,
    // domain and geometry to null, but leaves compute alone. A compute-only pass leaves the
    // drawing stages alone.
    for (uint32_t s = 0; s < STAGE_COMPUTE; ++s) graphics |= m_info.shaders[s] != EffectPassInfo::kUnset;
    for (uint32_t s = 0; s < STAGE_COUNT; ++s) {
        ShaderStage stage = ShaderStage(s);
        bool touched = stage == STAGE_COMPUTE ? compute : graphics;
        if (!touched) continue;
        // A pass that draws sets every drawing stage: the ones it leaves out are off.
        int32_t index = m_info.shaders[s];
        Shader* shader = index >= 0 ? effect->m_shaders[size_t(index)] : nullptr;
        switch (stage) {
        case STAGE_VERTEX: context->VSSetShader(static_cast<VertexShader*>(shader)); break;
        case STAGE_HULL: context->HSSetShader(static_cast<HullShader*>(shader)); break;
        case STAGE_DOMAIN: context->DSSetShader(static_cast<DomainShader*>(shader)); break;
        case STAGE_GEOMETRY: context->GSSetShader(static_cast<GeometryShader*>(shader)); break;
        case STAGE_PIXEL: context->PSSetShader(static_cast<PixelShader*>(shader)); break;
        default: context->CSSetShader(static_cast<ComputeShader*>(shader)); break;
        }
        // A stage that has been switched off has no binding list to walk.
        if (!shader) continue;
        const EffectShaderInfo& info = effect->m_model.shaders[size_t(index)];
        const std::vector<ShaderBinding>& bindings = shader->m_bindings;
        UnorderedAccessView* pixelUavs[kUnorderedAccessSlots] = {};
        uint32_t pixelUavEnd = 0;
        // The two lists run in parallel: source `b` names the effect variables that feed binding
        // `b` of the shader.
        for (size_t b = 0; b < bindings.size() && b < info.sources.size(); ++b) {
            const ShaderBinding& binding = bindings[b];
            const EffectBindingSource& source = info.sources[b];
            switch (binding.kind) {
            case ShaderBindingKind::ConstantBufferFlat:
            case ShaderBindingKind::ConstantBufferBlock: {
                Buffer* buffer = effect->ConstantBufferForPass(source.variable);
                context->SetConstantBuffers(stage, binding.slot, 1, &buffer);
                // Collected only in the first full run, and once per variable: a buffer used by
                // both the vertex and the pixel shader is refreshed once in the short path.
                if (!m_constantBuffersKnown &&
                    std::find(m_constantBuffers.begin(), m_constantBuffers.end(), source.variable) ==
                        m_constantBuffers.end())
                    m_constantBuffers.push_back(source.variable);
                break;
            }
            case ShaderBindingKind::Texture:
            case ShaderBindingKind::StorageBuffer:
            case ShaderBindingKind::TexelBuffer: {
                auto* view = static_cast<ShaderResourceView*>(effect->m_variables[source.variable]->Object());
                context->SetShaderResources(stage, binding.slot, 1, &view);
                // A texture binding can carry its sampler along. Without one, or with a sampler
                // slot out of range, the samplers of the stage are not touched.
                if (source.sampler != EffectBindingSource::kNone && binding.samplerSlot < kSamplerSlots) {
                    auto* sampler = static_cast<SamplerState*>(effect->m_variables[source.sampler]->Object());
                    context->SetSamplers(stage, binding.samplerSlot, 1, &sampler);
                }
                break;
            }
            case ShaderBindingKind::RWStorageBuffer:
            case ShaderBindingKind::Image: {
                auto* view = static_cast<UnorderedAccessView*>(effect->m_variables[source.variable]->Object());
                if (stage == STAGE_COMPUTE) {
                    // An initial count with all bits set is the Direct3D 11 convention for leaving
                    // a view's counter at its present value.
                    const uint32_t keep = 0xFFFFFFFFu;
                    context->CSSetUnorderedAccessViews(binding.slot, 1, &view, &keep);
                } else if (binding.slot < kUnorderedAccessSlots) {
                    // Only gathered here, since drawing stages bind their views together with the
                    // render targets, in one call after the loop. pixelUavEnd is one past the
                    // highest slot: views in slots 1 and 3 give 4, with null in 0 and 2.
                    pixelUavs[binding.slot] = view;
                    pixelUavEnd = std::max(pixelUavEnd, binding.slot + 1);
                }
                break;
            }
            case ShaderBindingKind::UavCounter:
                break; // the counter travels with its view
            }
        }
        if (pixelUavEnd) {
            outputs = true;
            // Unordered access in drawing stages goes with the render targets bound now.
            RenderTargetView* targets[kRenderTargetSlots] = {};
            DepthStencilView* depth = nullptr;
            context->OMGetRenderTargets(kRenderTargetSlots, targets, &depth);
            uint32_t count = 0;
            // The count reaches to the last bound target, gaps included: targets in slots 0 and 2
            // give 3.
            for (uint32_t i = 0; i < kRenderTargetSlots; ++i)
                if (targets[i]) count = i + 1;
            std::vector<uint32_t> keep(pixelUavEnd, 0xFFFFFFFFu);
            context->OMSetRenderTargetsAndUnorderedAccessViews(count, targets, depth, 0, pixelUavEnd, pixelUavs,
                                                               keep.data());
            // Gives back the references that OMGetRenderTargets handed out; it must come after the
            // call that binds the targets again.
            for (RenderTargetView* t : targets) SafeRelease(t);
            SafeRelease(depth);
        }
    }
    // Unlike drawing stages, a state object that the pass does not name stays as it was bound
    // before. The blend factor and sample mask go up only together with a blend state, and the
    // stencil reference only with a depth-stencil state.
    if (m_info.blend != EffectPassInfo::kUnset)
        context->OMSetBlendState(StateOf<BlendState>(effect, m_info.blend), m_info.blendFactor, m_info.sampleMask);
    if (m_info.depthStencil != EffectPassInfo::kUnset)
        context->OMSetDepthStencilState(StateOf<DepthStencilState>(effect, m_info.depthStencil), m_info.stencilRef);
    if (m_info.rasterizer != EffectPassInfo::kUnset)
        context->RSSetState(StateOf<RasterizerState>(effect, m_info.rasterizer));
    return S_OK;
}

// ---------------------------------------------------------------- techniques

EffectTechnique::EffectTechnique(Effect* effect, EffectTechniqueInfo info)
    : m_effect(effect), m_name(std::move(info.name)), m_annotations(MakeAnnotations(info.annotations))
{
    // `info` was taken by value, so each pass description can be moved out of it. The order is
    // kept, and GetPassByIndex relies on it.
    for (EffectPassInfo& p : info.passes) m_passes.emplace_back(new EffectPass(effect, std::move(p)));
}

EffectTechnique::~EffectTechnique()
{
}

// The name pointer leads into the technique and is valid only while the technique lives.
HRESULT EffectTechnique::GetDesc(EffectTechniqueDesc* desc) const
{
    if (!desc) return E_INVALIDARG;
    desc->Name = m_name.c_str();
    desc->Passes = uint32_t(m_passes.size());
    desc->Annotations = uint32_t(m_annotations.size());
    return S_OK;
}

EffectVariable* EffectTechnique::GetAnnotationByIndex(uint32_t index)
{
    return index < m_annotations.size() ? m_annotations[index].get() : nullptr;
}

EffectVariable* EffectTechnique::GetAnnotationByName(const char* name)
{
    return AnnotationByName(m_annotations, name);
}

// An index past the end gives null; the technique keeps ownership of the pass it returns.
EffectPass* EffectTechnique::GetPassByIndex(uint32_t index)
{
    return index < m_passes.size() ? m_passes[index].get() : nullptr;
}

EffectPass* EffectTechnique::GetPassByName(const char* name)
{
    // Checked first because comparing a std::string with a null pointer is undefined.
    if (!name) return nullptr;
    // Unlike the state field names, pass names are compared with regard to case; the first match
    // wins.
    for (const auto& p : m_passes)
        if (p->m_info.name == name) return p.get();
    return nullptr;
}

} // namespace Tessarine::Platform::Gpu

/*
 * Supplies the default answers of a particle affector and the helpers with which a concrete one
 * feeds and runs its effect. For the particle pass the caller selects a technique and sets its own
 * parameters, mask and modulator, then calls DispatchAffector, which sizes the dispatch, binds the
 * buffer set and emitter mask, runs the passes and clears the compute outputs. Trails and plain
 * slot ranges have simpler dispatches, while the 2D and 3D velocity fields are drawn through the
 * render target stack. The falloff flag, time scale and owner emitter are node state read during
 * binding, so they must be settled before it.
 */
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particles/ParticleGPUJobs.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUModulatorNode.h"
#include "fwd/particles/ParticleMaskTexture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/WhiteTexture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/editor/EditorObjectRenderer.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

using ObjectCompute::BindUInt;

// Direct3D 11 does not let a buffer be a compute output and a shader input at once, so outputs
// left bound would keep later passes from reading the particle buffers. Slots 0 to 7 are cleared;
// an effect that writes through a higher slot has to clear it itself.
void UnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

// Copies the values but holds the context by reference, so the context must outlive this object.
ParticleGPUAffectorNode::SavedTime::SavedTime(RenderContext& context)
    : m_context(context), m_world(context.m_world), m_time(context.m_time), m_deltaTime(context.m_deltaTime)
{
}

ParticleGPUAffectorNode::SavedTime::~SavedTime()
{
    m_context.m_world = m_world;
    m_context.m_time = m_time;
    m_context.m_deltaTime = m_deltaTime;
    // Has to follow the restored world matrix, or the products would still belong to the temporary
    // one.
    m_context.UpdateWorldProducts();
}

ParticleGPUAffectorNode::ParticleGPUAffectorNode()
{
    m_proceduralFalloff.AddAcceptedType(kProceduralRootPrime);
    m_affectedEmitters.AddAcceptedType(ParticleGPUKind::kEmitter);
}

ParticleGPUAffectorNode::~ParticleGPUAffectorNode()
{
    // Gives back the reference BindMaskTexture takes the first time it falls back to white.
    ReleaseWhiteTexture(m_defaultMaskTexture);
}

int32_t ParticleGPUAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedEmitters);
    out.PushBack(&m_proceduralFalloff);
    // The 2 must match the number of inputs pushed here; an override adds its own count in the
    // same way.
    return 2 + Scenegraph::Node::GetNodeInputs(out);
}

void ParticleGPUAffectorNode::ApplyAffectorPostPass(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::ApplyCollision(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::ApplyToEmittedParticles(RenderContext*, ParticleGPUBufferSet*) {}

int32_t ParticleGPUAffectorNode::GetAffectorOrder()
{
    return kDefaultOrder;
}

// With this default an affector is left out of stages 0, 2 and 3, so overriding ApplyCollision or
// ApplyToEmittedParticles takes effect only together with an override of this method.
bool ParticleGPUAffectorNode::RunsInStage(int32_t stage)
{
    return stage == 1;
}

bool ParticleGPUAffectorNode::NeedsPostPass()
{
    return false;
}

void ParticleGPUAffectorNode::BeginAffectorPass(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::EndAffectorPass(RenderContext*, ParticleGPUBufferSet*) {}

bool ParticleGPUAffectorNode::IsAffectorActive(RenderContext*)
{
    return true;
}

// Goes with ApplyAffectorWithUpdate: an affector that answers true here must override that method
// too, since the default runs nothing.
bool ParticleGPUAffectorNode::CanApplyWithUpdate()
{
    return false;
}

bool ParticleGPUAffectorNode::ApplyAffectorWithUpdate(RenderContext*, ParticleGPUBufferSet*,
                                                      const ParticleUpdateBinding&)
{
    return false;
}

void ParticleGPUAffectorNode::ApplyToTrails(RenderContext*, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*) {}

void ParticleGPUAffectorNode::ApplyToField2D(RenderContext*, D3D11::RenderTarget*) {}

void ParticleGPUAffectorNode::ApplyToField3D(RenderContext*, D3D11::VolumeTexture*) {}

uint64_t ParticleGPUAffectorNode::GetEmitterMask() const
{
    return EmitterMaskOf(m_affectedEmitters, m_ownerEmitter);
}

// Each emitter contributes one bit, so an emitter that is both linked and the owner counts once.
// Linked emitters 0 and 5 with owner 2 give binary 100101, which is 37.
uint64_t ParticleGPUAffectorNode::EmitterMaskOf(const Scenegraph::NodeInput& affected,
                                                const ParticleGPUEmitterNode* owner)
{
    uint64_t mask = 0;
    auto add = [&mask](const ParticleGPUEmitterNode* emitter) {
        const uint32_t index = emitter->GetMaterialIndex();
        // Shifting a 64-bit value by 64 or more is undefined in C++, hence the test before the
        // shift.
        if (index < 64) mask |= uint64_t(1) << index;
    };
    for (uint32_t i = 0; i < affected.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = affected.GetNode(i);
        // The kind test makes the cast below valid; the flag bit drops linked emitters that were
        // not evaluated. The owner is added further down without that flag test.
        if (node && node->IsKindOf(ParticleGPUKind::kEmitter) && (node->m_flags & 1u))
            add(static_cast<ParticleGPUEmitterNode*>(node));
    }
    if (owner) add(owner);
    return mask ? mask : ~uint64_t(0);
}

// For 5,000,000 slots, 64 to a group, 78,125 groups are needed, which is too many for one row, so
// the result is 39,063 groups in 2 rows. That covers 64 slots more than exist, so kernels have to
// compare their index with the capacity.
void ParticleGPUAffectorNode::GetDispatchSize(uint32_t capacity, uint32_t& groups, uint32_t& rows)
{
    const ParticleDispatchSize size = FoldParticleDispatch(capacity);
    groups = size.x;
    rows = size.y;
}

void ParticleGPUAffectorNode::BindParticleBuffers(ParticleGPUBufferSet* buffers, BaseShader* effect)
{
    if (!buffers || !effect) return;
    const uint64_t mask = GetEmitterMask();
    // The low word goes out under two names, for effects that declare a single mask and for those
    // that declare a pair. Emitter 40 appears as bit 8 of the high word.
    BindUInt(effect, "AFFECTOREMITTERMASK", uint32_t(mask));
    BindUInt(effect, "AFFECTOREMITTERMASK0", uint32_t(mask));
    BindUInt(effect, "AFFECTOREMITTERMASK1", uint32_t(mask >> 32));
    using ObjectCompute::Bind;
    Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "PREVIOUSPOSITIONLIFEBUFFER", buffers->m_previousPositionLife);
    Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "PROPERTYBUFFER", buffers->m_property);
    Bind(effect, "MOTIONBUFFER", buffers->m_motion);
    Bind(effect, "COLOURBUFFER", buffers->m_colour);
    Bind(effect, "EMISSIONPOSITIONBUFFER", buffers->m_emissionPosition);
    Bind(effect, "WEIGHTBUFFER", m_falloffWeightsValid ? buffers->m_weight : nullptr);
    // Tells the kernel whether the weights may be read; it needs both a valid flag and an existing
    // buffer, as the binding above can be null in either case.
    BindUInt(effect, "AFFECTORWEIGHTSVALID", m_falloffWeightsValid && buffers->m_weight ? 1u : 0u);
    Bind(effect, "RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
    effect->SetFloat("TIMEDELTA", buffers->m_stepDelta * m_timeDeltaScale);
    BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(buffers->m_materialBuffer.Get());
    // The same buffers as above under their writable names. An effect should declare one of the
    // two names for a buffer within a pass, since a resource cannot be read and written through
    // separate views at once.
    Bind(effect, "RWPOSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "RWVELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "RWPROPERTYBUFFER", buffers->m_property);
    Bind(effect, "RWCOLOURBUFFER", buffers->m_colour);
    Bind(effect, "RWRESPAWNLISTBUFFER", buffers->m_respawnList);
    Bind(effect, "RWWEIGHTBUFFER", buffers->m_weight);
    Bind(effect, "RWPARTICLENORMALBUFFER", buffers->m_particleNormal);
}

void ParticleGPUAffectorNode::DispatchAffector(ParticleGPUBufferSet* buffers, RenderContext* context,
                                               BaseShader* effect)
{
    if (!buffers || !context || !effect) return;
    uint32_t groups = 0, rows = 0;
    GetDispatchSize(buffers->m_particleCount, groups, rows);
    // Procedural falloff weights come from a procedural distance-field tree;
    // this build has no generator for one, so a link leaves them invalid
    // and the affector acts without falloff.
    m_falloffWeightsValid = false;
    // Reads m_falloffWeightsValid, so the flag has to be set before this call.
    BindParticleBuffers(buffers, effect);
    // The row length, which a kernel needs to turn a group's column and row back into a slot index
    // when the dispatch is folded.
    BindUInt(effect, "DISPATCHGROUPCOUNT", groups);
    GpuMarker section("AffectorKernel");
    if (groups > 0) effect->DispatchAllPasses(*context, groups, rows, 1);
    UnbindComputeViews();
}

void ParticleGPUAffectorNode::DispatchOverSlots(RenderContext* context, BaseShader* effect, uint32_t count)
{
    if (!context || !effect) return;
    // Rounds up without adding 63 first, which could overflow for a huge count: 130 slots give 2
    // full groups plus 1. With a single row, count must stay within 65,535 groups, or 4,194,240
    // slots.
    const uint32_t groups = count / kGroupSize + (count % kGroupSize ? 1 : 0);
    if (groups > 0) effect->DispatchAllPasses(*context, groups, 1, 1);
    UnbindComputeViews();
}

void ParticleGPUAffectorNode::BindMaskTexture(BaseShader* effect, Scenegraph::NodeInput& mask)
{
    if (!effect) return;
    Core::Matrix44 transform;
    D3D11::Texture* texture = nullptr;
    ResolveParticleMask(mask.GetNumLinks() > 0 ? mask.GetNode(0) : nullptr, texture, transform);
    if (!texture) {
        // Taken on first need and kept for the node's life, so later calls reuse the one
        // reference. Without a device the texture stays null.
        if (!m_defaultMaskTexture && D3D11::RenderDevice::GetInstance())
            m_defaultMaskTexture = TakeWhiteTexture();
        texture = m_defaultMaskTexture;
    }
    effect->SetTexture("MASKTEXTURE", texture);
    // The null test matters: with no device both pointers are null and would otherwise compare
    // equal, reporting a white mask that is not bound.
    BindUInt(effect, "MASKTEXTUREISWHITE", texture && texture == m_defaultMaskTexture ? 1u : 0u);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MASKTEXTURETRANSFORM")) p->SetMatrix(transform);
}

void ParticleGPUAffectorNode::BindModulator(Scenegraph::NodeInput& modulator, RenderContext* context,
                                           BaseShader* effect, const char* recordName, const char* textureName,
                                           const char* enabledName)
{
    Scenegraph::BaseNode* node = modulator.GetNumLinks() > 0 ? modulator.GetNode(0) : nullptr;
    bool enabled = false;
    if (node && node->IsKindOf(ParticleGPUModulatorNode::kTypeId))
        enabled = static_cast<ParticleGPUModulatorNode*>(node)->BindToEffect(context, effect, recordName, textureName);
    // Written in either case, so an enabled state from an earlier binding of the same effect does
    // not linger.
    BindUInt(effect, enabledName, enabled ? 1u : 0u);
}

void ParticleGPUAffectorNode::DrawAffectorGizmo(Scenegraph::RenderContext* context, float inner, float outer)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {0.8f, 0.8f, 1.0f, 0.7f};
    Scenegraph::DrawFalloffGizmo(m_editorRenderer.Get(), context, colour, m_worldMatrix, inner, outer);
}

void ParticleGPUAffectorNode::DispatchTrails(RenderContext* context, BaseShader* effect,
                                             D3D11::StructuredBuffer* trailPositions, D3D11::StructuredBuffer* trails)
{
    if (!context || !effect || !trailPositions) return;
    // The trail buffer sets the count when there is one; otherwise the position buffer does.
    const uint32_t count = trails ? trails->GetElementCount() : trailPositions->GetElementCount();
    BindUInt(effect, "MAXNUMPARTICLES", count);
    ObjectCompute::Bind(effect, "RWTRAILBUFFER", trails);
    ObjectCompute::Bind(effect, "RWTRAILPOSITIONBUFFER", trailPositions);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateTrailAffectorVelocities");
    // The technique has to be selected before the dispatch, which runs the passes of the current
    // one.
    if (!technique || !effect->SetTechnique(technique) || count == 0) return;
    const uint32_t groups = count / kGroupSize + (count % kGroupSize ? 1 : 0);
    effect->DispatchAllPasses(*context, groups, 1, 1);
    UnbindComputeViews();
}

void ParticleGPUAffectorNode::DrawField2D(RenderContext* context, BaseShader* effect, D3D11::RenderTarget* velocity)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The technique is checked before the target is pushed, so no exit lies between a successful
    // push and its pop.
    if (!context || !effect || !velocity || !device || !effect->GetTechnique("GenerateField2DVelocities")) return;
    if (!device->PushRenderTargets(&velocity, 1, nullptr, false)) return;
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    effect->DrawFullScreen("GenerateField2DVelocities");
    device->PopRenderTargets();
}

void ParticleGPUAffectorNode::DrawField3D(RenderContext* context, BaseShader* effect, D3D11::VolumeTexture* velocity)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!context || !effect || !velocity || !device || !gpu || !velocity->GetRenderTargetView()) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateField3DVelocities");
    if (!technique) return;
    const auto& desc = velocity->GetDesc();
    // The lower bound of 1 avoids a division by zero; a 128 x 64 x 32 volume gives 1/128, 1/64 and
    // 1/32.
    const float inverse[3] = {1.0f / float(std::max(desc.Width, 1u)), 1.0f / float(std::max(desc.Height, 1u)),
                              1.0f / float(std::max(desc.Depth, 1u))};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    // Wraps the volume's existing view so that the render target stack can take it; the wrapper
    // has to live until the pop.
    Core::Ref<D3D11::RenderTarget> slices(new D3D11::RenderTarget());
    if (!slices->Create(velocity->GetRenderTargetView(), desc)) return;
    D3D11::RenderTarget* target = slices.Get();
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    // Covers one whole slice, with depth 0 to 1; the minimum depth comes from the zero
    // initialisation.
    Platform::Gpu::Viewport viewport{};
    viewport.Width = float(desc.Width);
    viewport.Height = float(desc.Height);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    if (effect->SetTechnique(technique)) {
        const uint32_t passes = effect->Begin();
        for (uint32_t p = 0; p < passes; ++p) {
            // Leaves only the pass loop, so End and the pop below still run.
            if (!effect->BeginPass(p)) break;
            gpu->IASetInputLayout(nullptr);
            gpu->IASetPrimitiveTopology(Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            // No vertex buffer is used: three generated vertices form a triangle, with one
            // instance per slice, so a depth of 32 draws 32 triangles and the instance number
            // tells the slices apart.
            gpu->DrawInstanced(3, desc.Depth, 0, 0);
            effect->EndPass();
        }
        effect->End();
    }
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd

/*
 * Splats the sprites of a GPU particle system into the colour and velocity targets of a 2D or 3D
 * field. Render looks up the system for the frame, and the emits use what it found. Both emits go
 * through BeginRenderer, which feeds the privately owned point renderer, then replace the
 * context's matrices for the draw and finish in EndRenderer. An emit without a target or particle
 * buffers stops early and does not count as an emission.
 */
#include "fwd/particles/FieldParticleEmitterNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
// Nothing reads the value; the variable exists so that its initialiser makes the call when the
// program's statics are set up.
[[maybe_unused]] const bool g_fieldParticleEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldParticleEmitterNode", kFieldParticleEmitterParameters);
} // namespace

FieldParticleEmitterNode::FieldParticleEmitterNode() : m_renderer(std::make_unique<ParticleGPUSortedPointRenderNode>())
{
    Scenegraph::NameParameters(*this, kFieldParticleEmitterParameters);
    // The two accepted kinds match the two branches of FindParticleSystem. A further kind would
    // need its own branch there, or it would leave the system null.
    m_particleNode.AddAcceptedType(ParticleGPUNode::kTypeId);
    m_particleNode.AddAcceptedType(ParticleGPUEmitterNode::kTypeId);
    m_spriteTransformNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    // The renderer lives outside the scene graph and its time range.
    m_renderer->SetEndTime(2000000000);
}

FieldParticleEmitterNode::~FieldParticleEmitterNode() = default;

int32_t FieldParticleEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    out.PushBack(&m_spriteTransformNode);
    return 2 + Node::GetNodeInputs(out);
}

ParticleGPUNode* FieldParticleEmitterNode::FindParticleSystem()
{
    // Both are cleared first, so a removed link leaves no stale system, and a change from an
    // emitter link to a system link lifts the restriction to one emitter.
    m_system = nullptr;
    m_renderer->SetParentEmitter(nullptr);
    Scenegraph::BaseNode* link = m_particleNode.GetNumLinks() ? m_particleNode.GetNode(0) : nullptr;
    if (link && link->IsKindOf(ParticleGPUNode::kTypeId)) {
        m_system = static_cast<ParticleGPUNode*>(link);
    } else if (link && link->IsKindOf(ParticleGPUEmitterNode::kTypeId)) {
        auto* emitter = static_cast<ParticleGPUEmitterNode*>(link);
        m_system = emitter->GetSystem();
        m_renderer->SetParentEmitter(emitter);
    }
    return m_system;
}

void FieldParticleEmitterNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    FindParticleSystem();
    FieldEmitterNode::Render(context, manager);
}

void FieldParticleEmitterNode::View2D(const Core::Matrix44& emitterWorld, Core::Matrix44& view,
                                      Core::Matrix44& projection)
{
    // Pushes the emitter's plane to view depth 10, well inside the projection's range. The 2 x 2
    // window reaches 1 to each side, so a particle at local (0.5, 1, 0) has view position (0.5, 1,
    // 10) and lies on the upper edge.
    Core::Matrix44 back;
    back.SetTranslation(0.0f, 0.0f, 10.0f);
    view = Core::MatrixInverse(nullptr, emitterWorld) * back;
    projection.SetOrthographic(2.0f, 2.0f, -100.0f, 100.0f);
}

Core::Matrix44 FieldParticleEmitterNode::SpriteTransform() const
{
    const Scenegraph::BaseNode* linked = m_spriteTransformNode.GetNumLinks() ? m_spriteTransformNode.GetNode(0) : nullptr;
    return linked ? linked->m_worldMatrix : Core::Matrix44();
}

ParticleGPUBufferSet* FieldParticleEmitterNode::BeginRenderer(RenderContext* context)
{
    // The count is raised in EndRenderer, so a single emission is not used up by a call that finds
    // no particle buffers yet.
    if (m_emitOnce && m_emissionCount > 0) return nullptr;
    ParticleGPUBufferSet* data = m_system ? m_system->GetBufferSet() : nullptr;
    if (!data || !data->HasParticleBuffers()) return nullptr;
    ParticleGPUSortedPointRenderNode& renderer = *m_renderer;
    // No scene walk reaches this renderer, so its world matrix, envelopes, buffers and frame steps
    // are all driven by hand here. EndRenderer runs the closing steps and must follow each
    // successful call.
    renderer.m_worldMatrix = m_worldMatrix;
    renderer.EvaluateEnvelopes(context, context->m_time, false);
    renderer.SetParticleBuffers(context, data);
    renderer.SetParticleBuffersLate(context, data);
    RenderManager* manager = context->GetRenderManager();
    renderer.ExecutePreRender(context, manager);
    renderer.ExecutePostLighting(context, manager);
    return data;
}

void FieldParticleEmitterNode::EndRenderer(RenderContext* context)
{
    m_renderer->OnParticlePostRender(context);
    m_renderer->ExecutePostRender(context, context->GetRenderManager());
    ++m_emissionCount;
}

void FieldParticleEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target,
                                      D3D11::RenderTarget** second)
{
    GpuMarker section("FieldParticleEmit2D");
    // BeginRenderer is tested last because it alone has effects: once it succeeds, the function
    // must go on to EndRenderer.
    if (!context || !target || !*target || !BeginRenderer(context)) return;
    const ParticleRender::SavedMatrices saved(*context);
    View2D(m_worldMatrix, context->m_view, context->m_projection);
    context->UpdateViewMatrices();
    // Set on every emit, since the 2D and 3D paths share one renderer and Emit3D switches sorting
    // off.
    m_renderer->m_sortParticles = 1;
    D3D11::RenderTarget* colours[] = {*target};
    // Without a second target the array still has its one entry, a null, and velocity output is
    // turned off in the call below.
    D3D11::RenderTarget* velocities[] = {second ? *second : nullptr};
    m_renderer->RenderPointsToTargets(context, colours, 1, velocities, 1, m_outputVelocities && velocities[0],
                                      m_intensityScale.GetValue(), m_velocityAmount.GetValue(), SpriteTransform());
    EndRenderer(context);
}

void FieldParticleEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** target,
                                      D3D11::VolumeTexture** second)
{
    GpuMarker section("FieldParticleEmit3D");
    if (!context || !target || !*target || !BeginRenderer(context)) return;
    const ParticleRender::SavedMatrices saved(*context);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // No push in depth as in View2D: the box's local coordinates go straight to the projection,
    // which flips only y. Local (0.2, 0.5, -1) becomes (0.2, -0.5, -1).
    context->m_view = Core::MatrixInverse(nullptr, m_worldMatrix);
    // A volume's first rows hold -y (unlike a 2D target's, which hold +y).
    context->m_projection.SetScale(1.0f, -1.0f, 1.0f);
    context->UpdateViewMatrices();
    m_renderer->m_sortParticles = 0;
    m_renderer->RenderPointsToVolume(context, *target, second ? *second : nullptr, m_outputVelocities != 0,
                                     m_intensityScale.GetValue(), m_velocityAmount.GetValue(), SpriteTransform());
    EndRenderer(context);
}

} // namespace Tessarine::Fwd

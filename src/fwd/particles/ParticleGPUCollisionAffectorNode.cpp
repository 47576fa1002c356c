/*
 * Collides particles with scene triangles in one compute pass and hands the hits on to an event
 * node. ApplyCollision checks that there is something to do, has the collision database generated,
 * binds the particle, event and triangle data, and dispatches over the particle slots.
 * BindCollisionEvent prepares the list that the pass fills with hits, and the event consumes that
 * list only after the dispatch. The order generate, bind, run, unbind, emit has to be kept.
 */
#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUCollisionAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUCollisionAffectorNode", kParticleGPUCollisionAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_rayCollisionEffect = nullptr;
} // namespace

// The helper is tied to the file-level pointer, so nodes of this class go through the same shared
// effect unless m_activeShader replaces it.
ParticleGPUCollisionAffectorNode::ParticleGPUCollisionAffectorNode() : m_effect(g_rayCollisionEffect, kEffectName)
{
    m_collisionEventNodes.AddAcceptedType(ParticleGPUEventNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUCollisionAffectorNodeParameters);
}

ParticleGPUCollisionAffectorNode::~ParticleGPUCollisionAffectorNode() = default;

int32_t ParticleGPUCollisionAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNode);
    out.PushBack(&m_collisionEventNodes);
    // The returned count must match the number of inputs pushed: two here plus whatever the base
    // reports.
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUCollisionAffectorNode::ReleaseFrameResources()
{
    m_database.Release();
    ParticleGPUAffectorNode::ReleaseFrameResources();
}

ParticleGPUEventNode* ParticleGPUCollisionAffectorNode::CollisionEventOf(Scenegraph::NodeInput& events, float time)
{
    // Only link 0 is looked at. If that node is disabled or out of range, the result is null even
    // when a later link would qualify.
    Scenegraph::BaseNode* node = events.GetNumLinks() > 0 ? events.GetNode(0) : nullptr;
    if (!node || !node->IsKindOf(ParticleGPUEventNode::kTypeId) || !node->m_enabled || !node->IsInRangeAt(time))
        return nullptr;
    return static_cast<ParticleGPUEventNode*>(node);
}

ParticleGPUEventNode* ParticleGPUCollisionAffectorNode::BindCollisionEvent(Scenegraph::NodeInput& events,
                                                                           RenderContext& context,
                                                                           ParticleGPUBufferSet& buffers,
                                                                           BaseShader* effect,
                                                                           D3D11::StructuredBuffer*& emitList)
{
    namespace OC = ObjectCompute;
    // These values hold when no event applies: the shader is told kNoEvent, and emitter index 0
    // goes with it.
    int32_t kind = ParticleGPUEventNode::kNoEvent;
    ParticleGPUEmitterNode* target = nullptr;
    ParticleGPUEventNode* event = CollisionEventOf(events, context.m_absoluteTime);
    if (event) {
        kind = event->GetEventKind();
        target = event->GetTargetEmitter();
    }
    // The output is cleared first, so the caller can take a non-null list as proof that an event
    // exists and has hits to emit.
    emitList = nullptr;
    if (kind == ParticleGPUEventNode::kEmitNew || kind == ParticleGPUEventNode::kEmitNewAndKill)
        emitList = event->BeginEmitList(&buffers);
    // An emission kind without a list can raise nothing but the kill.
    OC::BindUInt(effect, "COLLISIONEVENTTYPE", uint32_t(kind));
    OC::BindUInt(effect, "COLLISIONEVENTEMITTER", target ? target->GetMaterialIndex() : 0u);
    // Null is bound on purpose when there is no list, so that a buffer left on the shared effect
    // by another node's pass is not written to.
    OC::Bind(effect, "RWCOLLISIONEMITINDEXBUFFER", emitList);
    // Deterministic systems note the asks; the event ranks them.
    OC::Bind(effect, "RWPARTICLEASKBUFFER", emitList ? event->GetAskList() : nullptr);
    OC::Bind(effect, "RESPAWNLISTBUFFER", buffers.m_respawnList);
    OC::Bind(effect, "RWRESPAWNOFFSETBUFFER", buffers.m_respawnOffsets);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RESPAWNCOUNTBUFFER"))
        p->SetRawBuffer(buffers.m_respawnList ? buffers.GetRespawnCountBuffer() : nullptr);
    return event;
}

void ParticleGPUCollisionAffectorNode::ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    namespace OC = ObjectCompute;
    // The previous positions are required as well as the current ones, since a collision is looked
    // for along the motion between the two.
    if (!context || !buffers || !buffers->HasParticleBuffers() || !buffers->m_previousPositionLife) return;
    bool live = false;
    // One life coefficient of at least 0.001 is enough to run: {0, 0, 0, 1} passes, while {0, 0,
    // 0, 0.0005} skips the pass. Negative values count as off.
    for (float c : m_lifeEffectCoeffs) live = live || c >= 0.001f;
    BaseShader* effect = GetEffect();
    if (!live || !effect || !effect->GetTechnique("ApplyCollisions")) return;
    // This comes after the cheap checks, so a faded-out affector or a missing technique costs no
    // database work. It also runs before the context's world matrix is changed below.
    m_database.Generate(context, m_objectNode, m_dynamic != 0);
    if (!m_database.GetTriangleBuffer()) return;

    const SavedTime saved(*context);
    context->m_world = m_worldMatrix;
    context->UpdateWorldProducts();
    GpuMarker section("ApplyCollisions");
    BindParticleBuffers(buffers, effect);

    D3D11::StructuredBuffer* emitList = nullptr;
    ParticleGPUEventNode* event = BindCollisionEvent(m_collisionEventNodes, *context, *buffers, effect, emitList);
    m_database.BindToEffect(effect);
    OC::BindUInt(effect, "FLIPNORMALS", m_flipNormals != 0 ? 1u : 0u);
    OC::BindUInt(effect, "DOUBLESIDEDNORMALS", m_doubleSided != 0 ? 1u : 0u);
    OC::BindFloat(effect, "COLLISIONVELOCITYSCALE", m_collisionVelocityScale.GetValue());
    OC::BindFloat(effect, "POINTCOLLISIONRADIUS", m_pointCollisionRadius.GetValue());
    OC::Run(effect, "ApplyCollisions", buffers->m_particleCount, context);
    // Direct3D 11 does not allow a buffer to be bound for writing and reading at once, so both
    // lists are detached before EmitFromList uses what the pass wrote.
    OC::Bind(effect, "RWCOLLISIONEMITINDEXBUFFER", nullptr);
    OC::Bind(effect, "RWPARTICLEASKBUFFER", nullptr);
    // A non-null list implies a non-null event, because only an event's kind can lead to
    // BeginEmitList.
    if (emitList) event->EmitFromList(context, buffers, emitList);
}

} // namespace Tessarine::Fwd

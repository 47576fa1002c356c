/*
 * Runs a compute effect over a vertex buffer, with the node's own particle buffers as input.
 * Render drives the particle system once the embedded emitter is attached, while
 * ApplyToVertexBuffer is called from outside with the vertices to bend. Both set the emitter up
 * again themselves, so neither relies on the other having run first. The particle capacity follows
 * the vertex count, which ties one node to one mesh size at a time.
 */
#include "fwd/ParticleMeshDeformerNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/ObjectComputePass.h"
#include "fwd/ParticleDeformerSupport.h"
#include "fwd/ParticleGPUBufferSet.h"
#include "fwd/ParticleGPUMeshDeformerEmitterNode.h"
#include "fwd/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
namespace OC = ObjectCompute;
namespace PD = ParticleDeformer;
} // namespace

ParticleMeshDeformerNode::ParticleMeshDeformerNode()
    : m_mapping("Mapping"), m_weightImage("Weight Image"),
      m_emitter(std::make_unique<ParticleGPUMeshDeformerEmitterNode>())
{
}

ParticleMeshDeformerNode::~ParticleMeshDeformerNode()
{
    // The emitter is detached here because the destructor body runs before the members are
    // destroyed: the node must not keep a child that m_emitter is about to delete.
    PD::DetachEmitter(*this, *m_emitter);
    // Only a node that acquired the shared effect gives it back, which keeps the acquire and
    // release calls paired.
    if (m_classShader) ReleaseObjectEffect(ObjectEffect::kParticleMeshDeformer);
}

int32_t ParticleMeshDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_mapping);
    out.PushBack(&m_weightImage);
    return 2 + ParticleGPUNode::GetNodeInputs(out);
}

int32_t ParticleMeshDeformerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // Unlike the inputs above, the inherited entries come first here and the two deformer amounts
    // last.
    const int32_t base = ParticleGPUNode::GetEnvelopes(out);
    out.PushBack(&m_deformerAmount);
    out.PushBack(&m_deformerVelocityAmount);
    return base + 2;
}

void ParticleMeshDeformerNode::Initialise(Scenegraph::BaseNode* parent)
{
    // Attached before the base initialisation, so that the emitter is already a child when the
    // base class initialises and collects nodes.
    PD::AttachEmitter(*this, *m_emitter);
    ParticleGPUNode::Initialise(parent);
}

void ParticleMeshDeformerNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (!m_enabled) return;
    PD::AttachEmitter(*this, *m_emitter);
    m_emitter->SetActiveShader(m_emitterShader);
    ParticleGPUNode::Render(context, manager);
}

bool ParticleMeshDeformerNode::HasParticleData() const
{
    const ParticleGPUBufferSet* buffers = GetBufferSet();
    return buffers && buffers->HasParticleBuffers();
}

int32_t ParticleMeshDeformerNode::ApplyToVertexBuffer(RenderContext* context, const ObjectLayer* layer,
                                                      D3D11::StructuredBuffer* vertices,
                                                      D3D11::StructuredBuffer* normals, int32_t level)
{
    // Acquired on first use and held until the destructor, even when an active shader takes its
    // place below.
    if (!m_classShader) m_classShader = AcquireObjectEffect(ObjectEffect::kParticleMeshDeformer);
    BaseShader* effect = m_activeShader ? m_activeShader : m_classShader;
    if (!effect || !vertices || !context) return 0;

    PD::AttachEmitter(*this, *m_emitter);
    m_emitter->SetActiveShader(m_emitterShader);
    m_emitter->m_worldMatrix = m_worldMatrix;
    // Runs before the capacity check, so a call that ends there has still given the emitter its
    // shader, matrix and connections.
    m_emitter->PrepareConnections(context, vertices, layer, level, m_weightMapIndex);

    const uint32_t count = vertices->GetElementCount();
    if (!PD::EnsureCapacity(*this, count)) return 0;
    if (!OC::HasTechnique(effect, "ApplyDisplacement")) return 0;

    PD::BindMapping(effect, m_mapping, m_weightImage, context);
    ParticleGPUBufferSet* buffers = GetBufferSet();
    // Without a buffer set, null is bound in place of the particle buffers, so none from an
    // earlier run stay on the effect.
    OC::Bind(effect, "POSITIONLIFEBUFFER", buffers ? buffers->m_positionLife : nullptr);
    OC::Bind(effect, "MOTIONBUFFER", buffers ? buffers->m_motion : nullptr);
    OC::Bind(effect, "NORMALBUFFER", normals);
    OC::Bind(effect, "RWVERTEXBUFFER", vertices);
    OC::BindUInt(effect, "POINTCOUNT", count);
    OC::BindFloat(effect, "DEFORMERAMOUNT", m_deformerAmount.GetValue());
    OC::BindFloat(effect, "DEFORMERVELOCITY", m_deformerVelocityAmount.GetValue());
    OC::Bind(effect, "WEIGHTMAPCOUNTOFFSETBUFFER", context->m_objectDeformContext.m_weightMapOffsetBuffer);
    OC::Bind(effect, "WEIGHTMAPINDEXVALUEBUFFER", context->m_objectDeformContext.m_weightMapEntryBuffer);
    effect->SetInt("WEIGHTMAPINDEX", m_weightMapIndex);
    PD::BindWorld(effect, context, m_worldMatrix);
    // The standard bindings would put the material's mapping over this one.
    OC::Run(effect, "ApplyDisplacement", count);
    // Direct3D 11 does not allow a buffer to be bound for writing and reading at once, so the
    // vertices are let go before they are drawn from.
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    return 0;
}

} // namespace Tessarine::Fwd

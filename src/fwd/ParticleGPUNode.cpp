/*
 * Forms the scene graph side of a GPU particle system: it publishes the system's envelopes and
 * gives access to the buffers the particles live in. The buffers belong to the pre-render job, so
 * the node reaches them through that job and has none to offer while the job does not exist.
 * Initialisation runs the base class first and collects nodes afterwards. Derived nodes extend the
 * envelope list by calling this version and adding to the count it returns.
 */
#include "fwd/ParticleGPUNode.h"

#include "d3d11/BitmapText.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/ParticleGPUJobs.h"
#include "fwd/RenderContext.h"

namespace Tessarine::Fwd {

BaseShader* ParticleGPUNode::m_defaultUpdateShader = nullptr;
int32_t ParticleGPUNode::m_defaultUpdateShaderReferences = 0;
D3D11::BitmapText* ParticleGPUNode::m_overlayText = nullptr;
int32_t ParticleGPUNode::m_overlayTextReferences = 0;

ParticleGPUNode::ParticleGPUNode() = default;

ParticleGPUNode::~ParticleGPUNode() = default;

void ParticleGPUNode::Initialise(Scenegraph::BaseNode* parent)
{
    Node::Initialise(parent);
    CollectNodes();
}

void ParticleGPUNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                     Scenegraph::BaseRenderManager* manager)
{
    Node::RenderChildren(parent, context, manager);
}

void ParticleGPUNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager*) {}

int32_t ParticleGPUNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // The base class's envelopes go in first, and their number is kept for the returned total. A
    // derived class that appends its own after this call leaves these positions unchanged.
    const int32_t base = Node::GetEnvelopes(out);
    // The entries are addresses of members, so the list must not be used once the node is gone.
    // The order here is the order in the list.
    Scenegraph::Envelope* own[] = {&m_prerollTime,      &m_emissionUpdateActive,  &m_physicsVelocityDampening,
                                   &m_fixedUpdateRate,   &m_shadingSmoothing,      &m_motionSmoothing,
                                   &m_terminalVelocity,  &m_masterSizeScale,       &m_masterAlphaScale,
                                   &m_masterBrightnessScale, &m_masterUpdateEnabled};
    for (Scenegraph::Envelope* envelope : own) out.PushBack(envelope);
    // The array supplies the count, so an envelope added above is counted too: eleven entries on a
    // base of 5 return 16.
    return base + int32_t(std::size(own));
}

void ParticleGPUNode::SetParticleCount(uint32_t) {}

void ParticleGPUNode::ResetSimulation() {}

void ParticleGPUNode::ReleaseSimulationBuffers() {}

void ParticleGPUNode::ResetIfTimeJumped(double) {}

bool ParticleGPUNode::CaptureCacheFrame(ParticleCacheRecorder*)
{
    return m_preRender != nullptr;
}

void ParticleGPUNode::CollectNodes() {}

void ParticleGPUNode::CollectNodes(Scenegraph::BaseNode*, Scenegraph::BaseNode*, Scenegraph::BaseNode*,
                                   Scenegraph::BaseNode*)
{
}

void ParticleGPUNode::ReleaseCollectedFrameResources() {}

void ParticleGPUNode::RunEmitters(RenderContext*, Scenegraph::BaseRenderManager*, ParticleGPUBufferSet*) {}

void ParticleGPUNode::RunAffectorPass(RenderContext*, Scenegraph::BaseRenderManager*, ParticleGPUBufferSet*, int32_t) {}

void ParticleGPUNode::RunShadingNodes(RenderContext*, Scenegraph::BaseRenderManager*, ParticleGPUBufferSet*, int32_t) {}

void ParticleGPUNode::RunDisplacementNodes(RenderContext*, Scenegraph::BaseRenderManager*, ParticleGPUBufferSet*) {}

void ParticleGPUNode::RenderNodesPreRender(RenderContext*, Scenegraph::BaseRenderManager*, ParticleGPUBufferSet*) {}

void ParticleGPUNode::RenderNodesPostRender(RenderContext*, Scenegraph::BaseRenderManager*) {}

void ParticleGPUNode::ReadBackEmitterCounts(ParticleGPUBufferSet*) {}

void ParticleGPUNode::DrawMetrics(RenderContext*) {}

// The result points into the pre-render job, so it lasts no longer than that job and the caller
// must not delete it. Callers have to test for null, as the mesh deformer does before it binds the
// particle buffers.
ParticleGPUBufferSet* ParticleGPUNode::GetBufferSet() const
{
    return m_preRender ? &m_preRender->GetBufferSet() : nullptr;
}

} // namespace Tessarine::Fwd

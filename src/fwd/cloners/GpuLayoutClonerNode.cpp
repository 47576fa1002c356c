#include "fwd/cloners/GpuLayoutClonerNode.h"

#include "core/system/LogMessage.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

GpuLayoutClonerNode::GpuLayoutClonerNode(BaseShader*& sharedEffect, const char* effectName)
    : m_classEffect(sharedEffect, effectName)
{
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
}

void GpuLayoutClonerNode::EndClonerFrame()
{
    m_helpers.EndFrame();
    m_jobs.Rewind();
}

bool GpuLayoutClonerNode::BeginRendering(RenderContext* context, RenderManager* manager,
                                         CloneSetRendering::Invocation& invocation)
{
    if (!context || !manager) return false;
    if (!m_effect) m_effect = m_classEffect.Acquire();
    if (!m_effect) return false;
    invocation = CloneSetRendering::BeginInvocation(context, m_jobs, m_helpers, m_worldMatrix);
    // The clean-up rewinds the pool: queued for every rendering that took a
    // job, or a node with nothing to draw would grow its pool frame after
    // frame.
    m_jobs.QueueCleanup(manager);
    return true;
}

uint32_t GpuLayoutClonerNode::BeginGeneration(RenderContext* context, const ClonerRenderJob& job,
                                              std::vector<Scenegraph::BaseNode*>& children, const char* source,
                                              const char* missing)
{
    m_worldMatrix = job.m_world;
    context->m_world = job.m_world;
    context->UpdateWorldMatrices();
    const uint32_t n = Scenegraph::ClonerNode::CollectCloneableChildren(*this, children);
    if (n == 0) TESS_LOG(Core::LogLevel::Error, source, "numCloneableChildren") << missing;
    return n;
}

} // namespace Tessarine::Fwd

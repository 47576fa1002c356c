/*
 * Gives the cloners built on this base a common start for a rendering and for each generation.
 * BeginRendering settles the effect and begins an invocation on the job pool and helpers,
 * BeginGeneration then takes its world from one job and gathers the children to clone, and
 * EndClonerFrame readies helpers and pool for the next frame.
 */
#include "fwd/cloners/GpuLayoutClonerNode.h"

#include "core/system/LogMessage.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

template <class Base>
GpuLayoutCloner<Base>::GpuLayoutCloner(BaseShader*& sharedEffect, const char* effectName)
    : m_classEffect(sharedEffect, effectName)
{
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
}

template <class Base> void GpuLayoutCloner<Base>::EndClonerFrame()
{
    m_helpers.EndFrame();
    m_jobs.Rewind();
}

template <class Base>
bool GpuLayoutCloner<Base>::BeginRendering(RenderContext* context, RenderManager* manager,
                                           CloneSetRendering::Invocation& invocation)
{
    if (!context || !manager) return false;
    if (!m_effect) m_effect = m_classEffect.Acquire();
    if (!m_effect) return false;
    // The checks above come before a job is taken, so a failed start leaves nothing to clean up.
    invocation = CloneSetRendering::BeginInvocation(context, m_jobs, m_helpers, this->m_worldMatrix);
    // The clean-up rewinds the pool: queued for every rendering that took a
    // job, or a node with nothing to draw would grow its pool frame after
    // frame.
    m_jobs.QueueCleanup(manager);
    return true;
}

template <class Base>
uint32_t GpuLayoutCloner<Base>::BeginGeneration(RenderContext* context, const ClonerRenderJob& job,
                                                std::vector<Scenegraph::BaseNode*>& children, const char* source,
                                                const char* missing)
{
    // Neither world is put back here; a caller that needs the earlier ones keeps them itself.
    this->m_worldMatrix = job.m_world;
    context->m_world = job.m_world;
    context->UpdateWorldMatrices();
    const uint32_t n = Scenegraph::ClonerNode::CollectCloneableChildren(*this, children);
    if (n == 0) TESS_LOG(Core::LogLevel::Error, source, "numCloneableChildren") << missing;
    return n;
}

// The member bodies live in this source file, so a cloner on another scene-graph base needs its
// own line here to link.
template class GpuLayoutCloner<Scenegraph::Node>;
template class GpuLayoutCloner<MeshingBaseRootNode>;

} // namespace Tessarine::Fwd

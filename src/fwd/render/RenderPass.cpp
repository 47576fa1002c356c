/*
 * Keeps a pass's two job queues: the adds drop null jobs before they reach the list helper, and
 * both Reset and the destructor release the queues the same way, so a pass can be reused or
 * destroyed with jobs still queued.
 */
#include "fwd/render/RenderPass.h"

#include "fwd/render/RenderJob.h"

namespace Tessarine::Fwd {

RenderPass::~RenderPass()
{
    ReleaseRenderJobs(m_preJobs);
    ReleaseRenderJobs(m_postJobs);
}

void RenderPass::AddPreRenderJob(RenderJob* job)
{
    if (job) AppendRenderJob(m_preJobs, job);
}

void RenderPass::AddPostRenderJob(RenderJob* job)
{
    if (job) AppendRenderJob(m_postJobs, job);
}

void RenderPass::Reset(int32_t passType)
{
    ReleaseRenderJobs(m_preJobs);
    ReleaseRenderJobs(m_postJobs);
    m_targetLayer = nullptr;
    m_camera = nullptr;
    m_passType = passType;
    m_clearFlags = 0;
    for (float& c : m_clearColour) c = 0.0f;
    m_clearDepth = 1.0f;
    m_clearStencil = 0;
    m_allLayers = 0;
}

} // namespace Tessarine::Fwd

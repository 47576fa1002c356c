/*
 * Holds the per-frame work that volume roots have in common: deciding whether jobs are queued,
 * handing the settings to a technique and picking the shader to draw with. QueueJobs keeps the
 * context's time in m_storedTime and SetSharedParameters writes it back later, so a technique sees
 * the time of the queueing call. BiasedPriority turns a sort key bias into a job priority that
 * stays in range.
 */
#include "fwd/meshing/MeshingVolumeRootBase.h"

#include "core/system/LogMessage.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingVolumeRootBaseListed =
        Scenegraph::ListParameterTable("MeshingVolumeRootBase", kMeshingVolumeRootBaseParameters);

} // namespace

namespace {

constexpr int32_t kVolumeRootGBufferPass = -5;
constexpr int32_t kVolumeRootColourPass = 1;

} // namespace

MeshingVolumeRootBase::MeshingVolumeRootBase()
{
    Scenegraph::NameParameters(*this, kMeshingVolumeRootBaseParameters);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
}

// The result counts the inputs pushed here and by the base class, so it has to change together
// with the PushBack calls.
int32_t MeshingVolumeRootBase::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    return 1 + MeshingBaseRootNode::GetNodeInputs(out);
}

BaseShader* MeshingVolumeRootBase::GetDrawingShader() const
{
    return m_documentShader ? m_documentShader.Get() : m_classShader.Get();
}

int32_t MeshingVolumeRootBase::BiasedPriority(int32_t bias, int32_t offset)
{
    // Summed in 64 bits so that a large bias cannot wrap: 2147483647 with an offset of 1 stays
    // 2147483647, and -10 with an offset of 4 gives 0.
    const int64_t sum = int64_t(bias) + offset;
    return sum > 0 ? int32_t(std::min<int64_t>(sum, INT32_MAX)) : 0;
}

void MeshingVolumeRootBase::SetSharedParameters(RenderContext* context, BaseShader* shader)
{
    // Stands before the shader check, so the time is restored even when there is no shader to
    // fill.
    if (context) context->m_time = m_storedTime;
    if (!shader) return;
    MeshingVolumeShading values;
    // A grid count of 0 reaches the shader as 1.
    values.grid[0] = std::max(m_gridWidth, 1u);
    values.grid[1] = std::max(m_gridHeight, 1u);
    values.grid[2] = std::max(m_gridDepth, 1u);
    values.previousFrameFeedback = m_previousFrameFeedback.GetValue();
    values.shadowAbsorb = m_shadowAbsorb.GetValue();
    values.aoDistance = m_ambientOcclusionDistance.GetValue();
    values.aoAmount = m_ambientOcclusionAmount.GetValue();
    values.lightingBrightness = m_lightingBrightness.GetValue();
    values.distanceAlphaScale = m_distanceAlphaScale.GetValue();
    values.visible = m_visible.GetValue();
    values.hemisphereColour0 = m_hemisphereColour0;
    values.hemisphereColour1 = m_hemisphereColour1;
    values.voxelColour = m_voxelColour;
    values.boundingBox = m_boundingBox.GetNode(0);
    MeshingPass::SetVolumeShading(shader, values);
}

bool MeshingVolumeRootBase::QueueJobs(RenderContext* context, RenderManager* manager, RenderJob* pre, RenderJob* render,
                                      RenderJob* post, const char* source, int32_t line, RenderJob* shadow)
{
    if (!m_enabled || !context || !manager) return false;
    m_storedTime = context->m_time;
    if (!pre) {
        Core::LogMessage(2, source, line, "m_preRender");
        return false;
    }
    // The compile step comes first and so runs even while the pre job is still in a list; a usage
    // count above 0 then stops the jobs from being queued twice.
    if (!PrepareGeneratedShader(false, true) || pre->GetUsageCount() > 0) return false;
    // The colour pass may be missing: then the render and post jobs are left out, while the pre
    // job is still queued and the result is true.
    RenderPass* colour = manager->GetRenderPass(kVolumeRootColourPass);
    if (RenderPass* gbuffer = manager->GetRenderPass(kVolumeRootGBufferPass)) {
        gbuffer->AddPreRenderJob(pre);
        if (shadow) gbuffer->AddPostRenderJob(shadow);
        if (colour) {
            colour->AddPostRenderJob(render);
            colour->AddPostRenderJob(post);
        }
    } else {
        manager->AddPreRenderOperation(pre);
        if (colour) {
            colour->AddPreRenderJob(render);
            colour->AddPostRenderJob(post);
        }
    }
    return true;
}

} // namespace Tessarine::Fwd

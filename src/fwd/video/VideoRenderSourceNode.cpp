/*
 * Starts a video chain from an image the frame has rendered. UpdateSource queues the node's job on
 * the pass its source type asks for, and ProcessImage copies the linked node's image into a
 * borrowed target of the same size and format, which becomes the chain's image. Without a linked
 * image or a target to borrow, outColour is left as it was.
 */
#include "fwd/video/VideoRenderSourceNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

VideoRenderSourceNode::VideoRenderSourceNode() : m_job(new VideoRenderSourceProcessingJob(this, kJobPriority))
{
    m_renderLayer.AddAcceptedType(RenderLayerNode::kTypeId);
    m_renderLayer.AddAcceptedType(RenderToTextureNode::kTypeId);
}

// Gives up the reference to the job, which was built with a pointer to this node.
VideoRenderSourceNode::~VideoRenderSourceNode() { ReleaseVideoSourceJob(m_job); }

int32_t VideoRenderSourceNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_renderLayer);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoRenderSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    // Done before the manager is checked, so the chain's root is set even when no job can be
    // queued.
    SetRootSource(this);
    if (!manager) return;
    RenderPass* pass = nullptr;
    if (m_sourceType == kSolidGeometry) {
        pass = manager->GetRenderPass(-5);
        if (!pass) pass = manager->GetRenderPass(0);
    } else {
        pass = manager->GetRenderPass(1);
    }
    QueueVideoSourceJob(pass, m_job);
}

D3D11::RenderTarget* VideoRenderSourceNode::GetRenderedTarget() const
{
    // Only the first link is read, although the input accepts many.
    Scenegraph::BaseNode* node = m_renderLayer.GetNumLinks() > 0 ? m_renderLayer.GetNode(0) : nullptr;
    if (!node) return nullptr;
    if (node->IsKindOf(RenderToTextureNode::kTypeId)) return static_cast<RenderToTextureNode*>(node)->GetOutputTarget();
    if (node->IsKindOf(RenderLayerNode::kTypeId)) {
        const RenderLayer& layer = static_cast<RenderLayerNode*>(node)->m_layer;
        // The composed image is preferred; a layer without a composition buffer gives its colour
        // target.
        return layer.GetCompositionBuffer() ? layer.GetCompositionBuffer() : layer.GetColourTarget();
    }
    return nullptr;
}

void VideoRenderSourceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    D3D11::RenderTarget* rendered = GetRenderedTarget();
    if (!rendered || !rendered->GetTexture()) return;
    D3D11::RenderTarget* target = BorrowVideoTarget(rendered->GetWidth(), rendered->GetHeight(), rendered->GetFormat());
    if (!target) return;
    GetVisionUtils().CopyTarget(target, rendered->GetTexture(), context, false, false);
    outColour = target;
}

} // namespace Tessarine::Fwd

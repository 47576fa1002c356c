// The video family's answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "d3d11/RenderTarget.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoRefineMaskSegmentationNode.h"

namespace Tessarine::Fwd::FamilyHooks {

bool VideoSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    return RequestVideoOutput(node) && VideoImage(node, yielded);
}

bool IsOrderedVideoNode(const Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) &&
           !static_cast<const VideoProcessingBaseNode*>(node)->m_forwarding;
}

Scenegraph::BaseNode* ResolveVideoSource(Scenegraph::BaseNode* node)
{
    return VideoProcessingBaseNode::ResolveSource(node);
}

bool RunsVideoPostProcessChildren(const Scenegraph::BaseNode* node)
{
    return node->IsKindOf(VideoProcessingBaseNode::kTypeId) ||
           node->IsKindOf(VideoProcessingBaseNode::kGeneratorPrime);
}

bool VideoImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return false;
    yielded = static_cast<VideoProcessingBaseNode*>(node)->GetOutputTexture();
    return true;
}

bool RequestVideoOutput(Scenegraph::BaseNode* node)
{
    if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return false;
    static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
    return true;
}

bool RequestVideoMipMaps(Scenegraph::BaseNode* node)
{
    if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return false;
    auto* video = static_cast<VideoProcessingBaseNode*>(node);
    if (video->HasKeptOutput()) video->BuildMipMappedOutput();
    return true;
}

bool VideoSecondaryOutput(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return false;
    auto* video = static_cast<VideoProcessingBaseNode*>(node);
    yielded = video->GetOutputTexture() ? video->GetSecondaryOutputTexture() : nullptr;
    return true;
}

bool VideoMotionTarget(Scenegraph::BaseNode* node, const D3D11::RenderTarget*& motion)
{
    if (node->IsKindOf(VideoOpticalFlowNode::kTypeId))
        motion = static_cast<VideoOpticalFlowNode*>(node)->GetFlowField();
    else if (node->IsKindOf(VideoRefineMaskSegmentationNode::kTypeId))
        motion = static_cast<VideoRefineMaskSegmentationNode*>(node)->GetRefinedVelocity();
    else
        return false;
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks

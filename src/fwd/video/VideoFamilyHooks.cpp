// The video family's answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/video/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd::FamilyHooks {

bool VideoSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return false;
    auto* video = static_cast<VideoProcessingBaseNode*>(node);
    video->m_outputRequested = 1;
    yielded = video->GetOutputTexture();
    return true;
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

} // namespace Tessarine::Fwd::FamilyHooks

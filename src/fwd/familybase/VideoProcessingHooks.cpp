// The core's answers about its video-processing base (familybase/FamilyHooks.h):
// they read only the base, so they are defined beside it, where a program of
// the core alone links them too.
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd::FamilyHooks {

// Answers scene-level questions about a node by testing that it is a VideoProcessingBaseNode
// before casting it and reading or marking its state. In the functions that return false for
// another kind, true speaks of the kind alone, so the yielded texture can still be null. A texture
// slot first sets the node's output request and then reads the texture, since a node keeps a copy
// only at a Process that follows the request.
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
    // Without a kept output there is nothing to build mips from; the node still counts as handled
    // and the answer stays true.
    if (video->HasKeptOutput()) video->BuildMipMappedOutput();
    return true;
}

bool VideoSecondaryOutput(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return false;
    auto* video = static_cast<VideoProcessingBaseNode*>(node);
    // Keeps to the rule that a second output is yielded only beside a first one.
    yielded = video->GetOutputTexture() ? video->GetSecondaryOutputTexture() : nullptr;
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks

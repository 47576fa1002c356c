/*
 * Follows forwarding video-processing nodes to the source they stand for; a loop ends after 1024
 * steps, and null comes back as null.
 */
#include "fwd/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

Scenegraph::BaseNode* VideoProcessingBaseNode::ResolveSource(Scenegraph::BaseNode* node)
{
    for (int32_t step = 0; node && step < kMaxForwarding && node->IsKindOf(kTypeId); ++step) {
        auto* video = static_cast<VideoProcessingBaseNode*>(node);
        if (!video->m_forwarding || !video->m_forwardedSource) break;
        node = video->m_forwardedSource;
    }
    return node;
}

} // namespace Tessarine::Fwd

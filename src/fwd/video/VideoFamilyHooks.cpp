// The video family's answers to the render core (familybase/FamilyHooks.h);
// those about the video-processing base, a class of the core, are the core's
// (familybase/VideoProcessingHooks.cpp).
#include "fwd/familybase/FamilyHooks.h"
#include "d3d11/RenderTarget.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/video/VideoRefineMaskSegmentationNode.h"

namespace Tessarine::Fwd::FamilyHooks {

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

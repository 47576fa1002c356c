/*
 * Limits the stereo depth counts, passes them on with the selected shader's effect, marks the node
 * for processing, and instantiates the factories of both stereo types.
 */
#include "fwdfx/video/FwdVideoStereoNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdVideoDepthFromStereoNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoDepthFromStereoNode& node = ApplyTarget(target);
    node.SetStereoEffect(ShaderResource::GetShaderOf(m_shaderResource));
    // The kept members are clamped too, so they agree with the node after an apply. The lower
    // bound is 1: an entered 0 becomes 1.
    m_numDisparityLevels = std::clamp(m_numDisparityLevels, 1, D::kMaxDisparityLevels);
    m_numBlurIterations = std::clamp(m_numBlurIterations, 1, D::kMaxBlurIterations);
    node.m_numDisparityLevels = m_numDisparityLevels;
    node.m_numBlurIterations = m_numBlurIterations;
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoDepthFromStereoNode>();
template FXBase::Node* CreateNodeOf<FwdVideoStereoRectificationNode>();

} // namespace Tessarine::FwdFX

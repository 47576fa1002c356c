#include "fwdfx/video/FwdVideoColourFilterNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdVideoSwizzleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSwizzleNode& node = ApplyTarget(target);
    const int32_t sources[4] = {m_redSource, m_greenSource, m_blueSource, m_alphaSource};
    std::copy(sources, sources + 4, node.m_sources);
    node.m_needsProcessing = 1;
}

void FwdVideoRangeRemapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRangeRemapNode& node = ApplyTarget(target);
    node.m_clamp = m_clamp != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

void FwdVideoColourKeyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoColourKeyNode& node = ApplyTarget(target);
    std::copy(m_colourToKey, m_colourToKey + 4, node.m_keyColour);
    std::copy(m_replaceColour, m_replaceColour + 4, node.m_replacementColour);
    node.m_needsProcessing = 1;
}

void FwdVideoKeyColourMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKeyColourMaskNode& node = ApplyTarget(target);
    std::copy(m_keyColour, m_keyColour + 4, node.m_keyColour);
    node.m_needsProcessing = 1;
}

void FwdVideoRecolourNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRecolourNode& node = ApplyTarget(target);
    node.m_paletteTexture = PostEffectImageTexture(m_colourImage);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoLuminanceNode>();
template FXBase::Node* CreateNodeOf<FwdVideoBitCrushNode>();
template FXBase::Node* CreateNodeOf<FwdVideoSwizzleNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRangeRemapNode>();
template FXBase::Node* CreateNodeOf<FwdVideoThresholdNode>();
template FXBase::Node* CreateNodeOf<FwdVideoColourKeyNode>();
template FXBase::Node* CreateNodeOf<FwdVideoKeyColourMaskNode>();
template FXBase::Node* CreateNodeOf<FwdVideoHistogramNormaliseNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRecolourNode>();

} // namespace Tessarine::FwdFX

#include "fwdfx/cloners/FwdImageMoEffectorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdImageMoEffectorNode::FwdImageMoEffectorNode() : FwdBaseMoEffectorNode("Image Effector", false)
{
    BindSceneNode(&m_node);
    static const char* const kDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddUniformScaleProperty();
    AddApplyToProperties();
    AddApplyModeProperties();
    AddFloatProperty("Attributes", "Colour Blend Amount", "1", &m_colourBlendAmount);
    AddGroupAlias("Effector Transform", "Attributes");
}

FwdImageMoEffectorNode::~FwdImageMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdImageMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ImageMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetAppliedChannels();
    ApplyEffectorTransform(node);
    BindEnvelope("Attributes", "Colour Blend Amount", 0, &node.m_colourBlendAmount);
}

bool FwdImageMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX

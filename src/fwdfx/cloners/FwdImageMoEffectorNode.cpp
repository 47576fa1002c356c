/*
 * Builds the image effector's properties and copies their values to a run-time effector. The
 * constructor binds the embedded node, then adds the shared transform, apply-to and apply-mode
 * properties and last the colour blend row. ApplyProperties runs the base step, then sets the
 * channels and the transform.
 */
#include "fwdfx/cloners/FwdImageMoEffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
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
    using Row = FXBase::PropertyRow<Fwd::ImageMoEffectorNode>;
    // Built once and shared by the instances: a row holds a member pointer, and the object to use
    // it on, m_node, is passed in below.
    static const Row kRows[] = {
            Row::Of("Attributes", Fwd::kImageMoEffectorNodeParameters, &Fwd::ImageMoEffectorNode::m_colourBlendAmount),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddGroupAlias("Effector Transform", "Attributes");
}

FwdImageMoEffectorNode::~FwdImageMoEffectorNode()
{
    // The destructor body runs before m_node is destroyed, so the binding is dropped while the
    // node still exists.
    BindSceneNode(nullptr);
}

void FwdImageMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ImageMoEffectorNode>(target, m_node);
    // Write through this reference rather than m_node, since the target need not be the embedded
    // node.
    node.m_activeChannels = GetAppliedChannels();
    ApplyEffectorTransform(node);
}

bool FwdImageMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX

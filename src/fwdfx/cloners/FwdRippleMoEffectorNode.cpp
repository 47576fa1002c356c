/*
 * Sets up the ripple effector and applies its values. The constructor binds the embedded node,
 * adds the wave rows and then the shared transform, apply-to and apply-mode properties.
 * ApplyProperties lets the base write its values first, then sets the active channels and the
 * effector transform on the target. Property requests go to the apply-to channels before the base.
 */
#include "fwdfx/cloners/FwdRippleMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRippleMoAttributes = "Attributes";
// The effector transform starts at nothing.
const char* const kRippleEffectorDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};

// The number is what reaches m_direction, so it must keep its meaning for the run-time effector;
// the label is only shown.
constexpr PropertyChoice kDirections[] = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};

using RippleRow = FXBase::PropertyRow<Fwd::RippleMoEffectorNode>;

} // namespace

FwdRippleMoEffectorNode::FwdRippleMoEffectorNode() : FwdBaseMoEffectorNode("Ripple Effector", false)
{
    BindSceneNode(&m_node);
    using N = Fwd::RippleMoEffectorNode;
    // One static table serves the instances, as it holds member pointers; AddPropertyRows ties
    // them to this instance's m_node.
    static const RippleRow kRows[] = {
            RippleRow::Of(kRippleMoAttributes, Fwd::kRippleMoEffectorNodeParameters, &N::m_animationRate),
            RippleRow::Of(kRippleMoAttributes, Fwd::kRippleMoEffectorNodeParameters, &N::m_rippleSpeed),
            RippleRow::Of(kRippleMoAttributes, Fwd::kRippleMoEffectorNodeParameters, &N::m_ripplePeakSharpness),
            RippleRow::Of(kRippleMoAttributes, Fwd::kRippleMoEffectorNodeParameters, &N::m_rippleScale),
            RippleRow::Of(kRippleMoAttributes, Fwd::kRippleMoEffectorNodeParameters, &N::m_rippleRepeatRate),
            RippleRow{kRippleMoAttributes, "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
            RippleRow{kRippleMoAttributes, "Update Time Mode", "0"}
                    .Copies(&N::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
    AddEffectorTransformValues(kRippleEffectorDefaults);
    AddApplyToProperties();
    AddApplyModeProperties();
    // Comes last, when both groups it names already have their properties.
    AddGroupAlias("Effector Transform", kRippleMoAttributes);
}

FwdRippleMoEffectorNode::~FwdRippleMoEffectorNode()
{
    // Drops the binding while m_node is still alive; it is destroyed only after this body.
    BindSceneNode(nullptr);
}

void FwdRippleMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node =
            FXBase::ApplyTargetOf<Fwd::RippleMoEffectorNode>(target, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
    // Read from the switches added by AddApplyToProperties, so turning one off takes its channel
    // out at the next apply.
    node.m_activeChannels = GetAppliedChannels();
    ApplyEffectorTransform(node);
}

bool FwdRippleMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base is asked only if the channel switches leave the request unanswered.
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX

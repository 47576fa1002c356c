#include "fwdfx/cloners/FwdSineMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSineMoAttributes = "Attributes";
constexpr const char* kSineMoEffectorGroup = "Effector Transform";
// Bound by hand: the run-time node keeps the three in one array.
constexpr const char* kAxisScales[3] = {"Sine Axis Scale X", "Sine Axis Scale Y", "Sine Axis Scale Z"};

constexpr PropertyChoice kSineMoDirections[] = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};

using SineRow = FXBase::PropertyRow<Scenegraph::SineMoEffectorNode>;

} // namespace

FwdSineMoEffectorNode::FwdSineMoEffectorNode() : FwdBaseMoEffectorNode("Sine Effector", false)
{
    BindSceneNode(&m_node);
    using N = Scenegraph::SineMoEffectorNode;
    static const SineRow kRows[] = {
            SineRow::Of(kSineMoAttributes, Scenegraph::kSineMoEffectorNodeParameters, &N::m_animationRate).Default("1"),
            SineRow{kSineMoAttributes, kAxisScales[0], "1"}.Kind(FXBase::kRowFloat),
            SineRow{kSineMoAttributes, kAxisScales[1], "0"}.Kind(FXBase::kRowFloat),
            SineRow{kSineMoAttributes, kAxisScales[2], "0"}.Kind(FXBase::kRowFloat),
            SineRow{kSineMoAttributes, "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kSineMoDirections),
            SineRow{kSineMoAttributes, "Update Time Mode", "0"}
                    .Copies(&N::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    static const char* const kDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddApplyToProperties();
    AddApplyModeProperties();
    AddGroupAlias(kSineMoEffectorGroup, kSineMoAttributes);
}

FwdSineMoEffectorNode::~FwdSineMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdSineMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::SineMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetAppliedChannels();
    ApplyEffectorTransform(node);
    for (int a = 0; a < 3; ++a) BindEnvelope(kSineMoAttributes, kAxisScales[a], 0, &node.m_axisScale[a]);
}

bool FwdSineMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

void FwdQuantiseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    node.m_applyModePosition = node.m_applyModeRotation = node.m_applyModeScale =
        Scenegraph::BaseMoEffectorNode::kApplyReplace;
}

} // namespace Tessarine::FwdFX

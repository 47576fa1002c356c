/*
 * Holds the sine effector's rows and the apply steps of the sine and quantise effectors. Both
 * start with ApplyEffector, which writes the shared values and returns the node to finish. The
 * sine step then binds the axis scales, and the quantise step forces the apply modes.
 */
#include "fwdfx/cloners/FwdSineMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSineMoAttributes = "Attributes";
// Bound by hand: the run-time node keeps the three in one array.
constexpr const char* kAxisScales[3] = {"Sine Axis Scale X", "Sine Axis Scale Y", "Sine Axis Scale Z"};

constexpr PropertyChoice kSineMoDirections[] = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};

using SineRow = FwdSineMoEffectorNode::Row;

} // namespace

// The axis scale rows state their kind and name no member, so they reach the run-time node only
// through BindEnvelope below. Their defaults 1, 0, 0 let just the first coordinate count towards
// the phase.
const SineRow FwdSineMoEffectorNode::kRows[] = {
        Row::Of(kSineMoAttributes, Scenegraph::kSineMoEffectorNodeParameters, &N::m_animationRate),
        Row{kSineMoAttributes, kAxisScales[0], "1"}.Kind(FXBase::kRowFloat),
        Row{kSineMoAttributes, kAxisScales[1], "0"}.Kind(FXBase::kRowFloat),
        Row{kSineMoAttributes, kAxisScales[2], "0"}.Kind(FXBase::kRowFloat),
        Row{kSineMoAttributes, "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kSineMoDirections),
        Row{kSineMoAttributes, "Update Time Mode", "0"}.Copies(&N::m_updateTimeMode).NumberedChoices(kUpdateTimeModes),
};

FwdSineMoEffectorNode::FwdSineMoEffectorNode() = default;

void FwdSineMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    // Name and array element share the index: a = 2 ties "Sine Axis Scale Z" to m_axisScale[2].
    // The element's address is handed over, not a value.
    for (int a = 0; a < 3; ++a) BindEnvelope(kSineMoAttributes, kAxisScales[a], 0, &node.m_axisScale[a]);
}

void FwdQuantiseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    // Must follow ApplyEffector, so that replace overrides whatever modes the shared step left;
    // the type's shape turns the mode properties off.
    node.m_applyModePosition = node.m_applyModeRotation = node.m_applyModeScale =
        Scenegraph::BaseMoEffectorNode::kApplyReplace;
}

} // namespace Tessarine::FwdFX

/*
 * Shows the tracked device's pose in the "Transform" properties and keeps users from editing them.
 * Update lets the base class run first, then writes the six channel values as text while the
 * run-time node reports an applied pose.
 */
#include "fwdfx/input/FwdVRTouchControllerNode.h"

#include "core/system/StringUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "scenegraph/TransformChannelNames.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";

} // namespace

bool FwdVRTouchControllerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // A request may come without a property, so the group is null then and the base class answers.
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (request.m_code == FXBase::PropertyRequest::REQUEST_READ_ONLY && group && group->GetName() == kTransform) {
        request.m_readOnly = true;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

void FwdVRTouchControllerNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Without an applied pose the properties keep what they last held.
    if (!m_node.m_poseApplied) return;
    // Position X-Z, then heading, pitch and bank.
    for (int32_t channel = Scenegraph::Node::kPositionX; channel <= Scenegraph::Node::kRotationBank; ++channel) {
        FXBase::Property* property = FindProperty(kTransform, Scenegraph::TransformChannelNames::kByChannel[channel]);
        Scenegraph::Envelope* envelope = m_node.GetTransformEnvelope(channel);
        // Text with six decimals is written, so 1.5 becomes "1.500000"; a channel lacking its
        // property or envelope is skipped.
        if (property && envelope) property->FromString(Core::FormatString("%f", double(envelope->GetValue())));
    }
}

} // namespace Tessarine::FwdFX

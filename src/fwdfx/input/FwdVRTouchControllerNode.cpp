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

const char* const kVRTouchControllerAttributes = "Attributes";
const char* const kTransform = "Transform";

constexpr PropertyChoice kControllers[] = {
        {0, "Left Touch Controller"}, {1, "Right Touch Controller"}, {10, "Oculus Remote"}, {2, "Vive Tracker 1"},
        {3, "Vive Tracker 2"},        {4, "Vive Tracker 3"},         {5, "Vive Tracker 4"}, {6, "Vive Tracker 5"},
        {7, "Vive Tracker 6"},        {8, "Vive Tracker 7"},         {9, "Vive Tracker 8"}};

} // namespace

FwdVRTouchControllerNode::FwdVRTouchControllerNode() : FwdBaseNode("VR Controller")
{
    BindSceneNode(&m_node);
    using Row = FXBase::PropertyRow<Fwd::VRTouchControllerNode>;
    static const Row kRows[] = {
            Row{kVRTouchControllerAttributes, "Controller Id", "0"}
                    .Copies(&Fwd::VRTouchControllerNode::m_controllerId)
                    .NumberedChoices(kControllers),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("VR Controller");
}

FwdVRTouchControllerNode::~FwdVRTouchControllerNode() { BindSceneNode(nullptr); }

bool FwdVRTouchControllerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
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
    if (!m_node.m_poseApplied) return;
    // Position X-Z, then heading, pitch and bank.
    for (int32_t channel = Scenegraph::Node::kPositionX; channel <= Scenegraph::Node::kRotationBank; ++channel) {
        FXBase::Property* property = FindProperty(kTransform, Scenegraph::TransformChannelNames::kByChannel[channel]);
        Scenegraph::Envelope* envelope = m_node.GetTransformEnvelope(channel);
        if (property && envelope) property->FromString(Core::FormatString("%f", double(envelope->GetValue())));
    }
}

} // namespace Tessarine::FwdFX

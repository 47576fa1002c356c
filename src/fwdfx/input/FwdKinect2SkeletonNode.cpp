#include "fwdfx/input/FwdKinect2SkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Kinect2Body.h"
#include "core/system/Kinect2Manager.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kSetInitialPose = "Set Initial Pose";
using Request = FXBase::PropertyRequest;

bool InAttributes(const FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && group->GetName() == kAttributes;
}

} // namespace

FwdKinect2SkeletonNode::FwdKinect2SkeletonNode() : FwdBaseNode("Kinect2 Mocap Skeleton")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Use Active Skeleton", "1", &m_useActiveSkeleton);
    AddIntProperty(kAttributes, "Avatar Index", "0", &m_avatarIndex);
    AddIntProperty(kAttributes, "Rotate Bind Pose Joints By Facing Direction", "0", &m_rotateBindPose);
    AddFloatProperty(kAttributes, "Input Skeleton Scale", "1", &m_inputSkeletonScale);
    AddFloatProperty(kAttributes, "Smoothing", "0.5", &m_smoothing);
    AddIntProperty(kAttributes, "Derive Rotations (Don't use Kinect SDK Rotations)", "1", &m_deriveRotations);
    SetName("Kinect2 Mocap Skeleton");
}

FwdKinect2SkeletonNode::~FwdKinect2SkeletonNode() { BindSceneNode(nullptr); }

void FwdKinect2SkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node =
        dynamic_cast<Scenegraph::Kinect2SkeletonNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_avatarIndex = m_avatarIndex;
    node->m_useActiveSkeleton = m_useActiveSkeleton;
    node->m_rotateBindPose = m_rotateBindPose;
    node->m_deriveRotations = m_deriveRotations;
    BindEnvelope(kAttributes, "Input Skeleton Scale", 0, &node->m_inputSkeletonScale);
    BindEnvelope(kAttributes, "Smoothing", 0, &node->m_smoothing);
}

bool FwdKinect2SkeletonNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Use Active Skeleton", Request::WIDGET_CHECKBOX, {}, {}},
        {"Rotate Bind Pose Joints By Facing Direction", Request::WIDGET_CHECKBOX, {}, {}},
        {"Derive Rotations (Don't use Kinect SDK Rotations)", Request::WIDGET_CHECKBOX, {}, {}},
    };
    const FXBase::Property* property = request.m_property;
    if (InAttributes(property) && request.m_code == Request::REQUEST_VISIBLE &&
        property->GetName() == "Avatar Index") {
        request.m_visible = m_useActiveSkeleton == 0;
        return true;
    }
    if (InAttributes(property) && AnswerFromTable(request, answers)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

void FwdKinect2SkeletonNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kSetInitialPose;
    actions.push_back(action);
}

void FwdKinect2SkeletonNode::RunAction(const std::string& name, void*)
{
    if (name == kSetInitialPose) m_node.m_initialPoseCaptured = 0;
}

bool FwdKinect2SkeletonNode::IsSourceAvailable()
{
    const Core::Kinect2Manager* manager = Core::Kinect2Manager::m_instance;
    if (!Core::BaseRenderDevice::m_instance || !manager || manager->GetDeviceCount() == 0) return false;
    const Core::Kinect2Body* body = m_node.GetBody();
    return body && body->m_valid;
}

} // namespace Tessarine::FwdFX

/*
 * Connects the Kinect skeleton's properties, its one action and its availability test to the
 * embedded run-time node. The choice between the active skeleton and a fixed avatar is kept on the
 * document side, since it both goes to the run-time node and decides whether "Avatar Index" is
 * shown.
 */
#include "fwdfx/input/FwdKinect2SkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Kinect2Body.h"
#include "core/system/Kinect2Manager.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kAvatarIndex = "Avatar Index";
const char* const kSetInitialPose = "Set Initial Pose";
using Request = FXBase::PropertyRequest;

// A property without a parent group counts as outside, so callers may pass null.
bool InAttributes(const FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && group->GetName() == kAttributes;
}

} // namespace

void FwdKinect2SkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // "Use Active Skeleton" is a kept value that no row copies, hence this extra step after the
    // base has applied the rows.
    FXBase::ApplyTargetOf<N>(target, m_node).m_useActiveSkeleton = m_useActiveSkeleton;
}

bool FwdKinect2SkeletonNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (InAttributes(property) && request.m_code == Request::REQUEST_VISIBLE && property->GetName() == kAvatarIndex) {
        // With the default of 1 the index is hidden; at 0 it appears. Returning true ends the
        // request without asking the base.
        request.m_visible = m_useActiveSkeleton == 0;
        return true;
    }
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
    // Only clears the flag; the pose itself is captured later by the run-time node.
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

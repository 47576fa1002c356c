// The node-type classes of this folder's family: the input and output
// device node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/input/FwdVRLookatTriggerNode.h"
#include "fwdfx/input/FwdVRTouchControllerNode.h"
#include "fwdfx/input/FwdMotiveRigidBodyNode.h"
#include "fwdfx/input/FwdOSCOutputNode.h"
#include "fwdfx/input/FwdKinect2SkeletonNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterInputTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdVRTouchControllerNode", &CreateNodeOf<FwdVRTouchControllerNode>},
        {"FwdVRLookatTriggerNode", &CreateNodeOf<FwdVRLookatTriggerNode>},
        {"FwdMotiveRigidBodyNode", &CreateNodeOf<FwdMotiveRigidBodyNode>},
        {"FwdOSCOutputNode", &CreateNodeOf<FwdOSCOutputNode>},
        {"FwdKinect2SkeletonNode", &CreateNodeOf<FwdKinect2SkeletonNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

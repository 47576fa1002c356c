// The node-type classes of this folder's family: the input and output
// device node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/input/FwdVRLookatTriggerNode.h"
#include "fwdfx/input/FwdVRTouchControllerNode.h"
#include "fwdfx/input/FwdMotiveRigidBodyNode.h"
#include "fwdfx/input/FwdOSCOutputNode.h"
#include "fwdfx/input/FwdKinect2SkeletonNode.h"
#include "fwdfx/input/FwdMocapNodes.h"

namespace Tessarine::FwdFX {

// Gives the registry one entry per node type, pairing the class name with the function that
// creates it. A new type needs its header included above, because CreateNodeOf is instantiated
// with the class, and a row in the table.
BuiltClassList RegisterInputTypes()
{
    // Static, so the entries are built once and stay valid after the function returns, whatever
    // the list keeps of them.
    static const BuiltClass kClasses[] = {
        {"FwdVRTouchControllerNode", &CreateNodeOf<FwdVRTouchControllerNode>},
        {"FwdVRLookatTriggerNode", &CreateNodeOf<FwdVRLookatTriggerNode>},
        {"FwdMotiveRigidBodyNode", &CreateNodeOf<FwdMotiveRigidBodyNode>},
        {"FwdOSCOutputNode", &CreateNodeOf<FwdOSCOutputNode>},
        {"FwdKinect2SkeletonNode", &CreateNodeOf<FwdKinect2SkeletonNode>},
        {"FwdPerceptionNeuronSkeletonNode", &CreateNodeOf<FwdPerceptionNeuronSkeletonNode>},
        {"FwdEnlivenSkeletonNode", &CreateNodeOf<FwdEnlivenSkeletonNode>},
        {"FwdMocapStreamNode", &CreateNodeOf<FwdMocapStreamNode>},
        {"FwdHotZoneNode", &CreateNodeOf<FwdHotZoneNode>},
        {"FwdMocapSensorNode", &CreateNodeOf<FwdMocapSensorNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

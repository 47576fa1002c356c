// The node-type classes of this folder's family: the rig node types (bones, IK, splines, vertex followers, time).
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/rigs/FwdBone.h"
#include "fwdfx/rigs/FwdClipBoxNode.h"
#include "fwdfx/rigs/FwdIKChainNode.h"
#include "fwdfx/rigs/FwdParentToVertexNode.h"
#include "fwdfx/rigs/FwdSplineNode.h"
#include "fwdfx/rigs/FwdTimeStretchNode.h"
#include "fwdfx/rigs/FwdTransformFromVertexNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterRigTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdParentToVertexNode", &CreateNodeOf<FwdParentToVertexNode>},
        {"FwdBone", &CreateNodeOf<FwdBone>},
        {"FwdIKChainNode", &CreateNodeOf<FwdIKChainNode>},
        {"FwdTimeStretchNode", &CreateNodeOf<FwdTimeStretchNode>},
        DeclaredClass<FwdClipBoxNode>(),
        {"FwdTransformFromVertexNode", &CreateNodeOf<FwdTransformFromVertexNode>},
        DeclaredClass<FwdSplineNode>(),
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the cloner and effector node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/cloners/FwdCloner.h"
#include "fwdfx/cloners/FwdPlainMoEffectorNode.h"
#include "fwdfx/cloners/FwdRandomCloner.h"
#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"
#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"
#include "fwdfx/cloners/FwdCloneToMesh.h"
#include "fwdfx/cloners/FwdCloneToParticles.h"
#include "fwdfx/cloners/FwdCloneToSpline.h"
#include "fwdfx/cloners/FwdCloneToTransformArray.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterClonerTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdPlainMoEffectorNode", &CreateNodeOf<FwdPlainMoEffectorNode>},
        {"FwdRandomiseMoEffectorNode", &CreateNodeOf<FwdRandomiseMoEffectorNode>},
        {"FwdTargetMoEffectorNode", &CreateNodeOf<FwdTargetMoEffectorNode>},
        {"FwdCloner", &CreateNodeOf<FwdCloner>},
        {"FwdRandomCloner", &CreateNodeOf<FwdRandomCloner>},
        {"FwdCloneToMesh", &CreateNodeOf<FwdCloneToMesh>},
        {"FwdCloneToParticles", &CreateNodeOf<FwdCloneToParticles>},
        {"FwdCloneToSpline", &CreateNodeOf<FwdCloneToSpline>},
        {"FwdCloneToTransformArray", &CreateNodeOf<FwdCloneToTransformArray>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the cloner and effector node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/cloners/FwdCloneToImage.h"
#include "fwdfx/cloners/FwdCloneToProcedurals.h"
#include "fwdfx/cloners/FwdCloneToVoxels.h"
#include "fwdfx/cloners/FwdCloner.h"
#include "fwdfx/cloners/FwdPlainMoEffectorNode.h"
#include "fwdfx/cloners/FwdRandomCloner.h"
#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"
#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"
#include "fwdfx/cloners/FwdFFTMoEffectorNode.h"
#include "fwdfx/cloners/FwdImageMoEffectorNode.h"
#include "fwdfx/cloners/FwdSineMoEffectorNode.h"
#include "fwdfx/cloners/FwdTurbulenceMoEffectorNode.h"
#include "fwdfx/cloners/FwdColourRampMoEffectorNode.h"
#include "fwdfx/cloners/FwdKillBoxMoEffectorNode.h"
#include "fwdfx/cloners/FwdRigidBodyMoEffectorNode.h"
#include "fwdfx/cloners/FwdRippleMoEffectorNode.h"
#include "fwdfx/cloners/FwdCloneToMesh.h"
#include "fwdfx/cloners/FwdCloneToParticles.h"
#include "fwdfx/cloners/FwdCloneToSpline.h"
#include "fwdfx/cloners/FwdCloneToTransformArray.h"

namespace Tessarine::FwdFX {

// The table below is the hand-kept list of this family's types: a new cloner or effector needs its
// header included above and a row here. Rows come in two forms: some spell out the class name
// beside a pointer to its creating function, the others give just the type and leave the whole
// entry to DeclaredClass. FwdQuantiseMoEffectorNode has no header of its own name among the
// includes, so its declaration arrives through one of the others.
BuiltClassList RegisterClonerTypes()
{
    // A function-local static is initialised once and lives until the program ends, so a list that
    // points into it stays valid after the return.
    static const BuiltClass kClasses[] = {
        {"FwdPlainMoEffectorNode", &CreateNodeOf<FwdPlainMoEffectorNode>},
        {"FwdRandomiseMoEffectorNode", &CreateNodeOf<FwdRandomiseMoEffectorNode>},
        {"FwdTargetMoEffectorNode", &CreateNodeOf<FwdTargetMoEffectorNode>},
        {"FwdCloner", &CreateNodeOf<FwdCloner>},
        {"FwdSineMoEffectorNode", &CreateNodeOf<FwdSineMoEffectorNode>},
        {"FwdQuantiseMoEffectorNode", &CreateNodeOf<FwdQuantiseMoEffectorNode>},
        DeclaredClass<FwdImageMoEffectorNode>(),
        {"FwdFFTMoEffectorNode", &CreateNodeOf<FwdFFTMoEffectorNode>},
        {"FwdTurbulenceMoEffectorNode", &CreateNodeOf<FwdTurbulenceMoEffectorNode>},
        {"FwdColourRampMoEffectorNode", &CreateNodeOf<FwdColourRampMoEffectorNode>},
        DeclaredClass<FwdKillBoxMoEffectorNode>(),
        {"FwdRigidBodyMoEffectorNode", &CreateNodeOf<FwdRigidBodyMoEffectorNode>},
        DeclaredClass<FwdRippleMoEffectorNode>(),
        {"FwdCloneToImage", &CreateNodeOf<FwdCloneToImage>},
        DeclaredClass<FwdCloneToVoxels>(),
        DeclaredClass<FwdCloneToProcedurals>(),
        DeclaredClass<FwdRandomCloner>(),
        {"FwdCloneToMesh", &CreateNodeOf<FwdCloneToMesh>},
        DeclaredClass<FwdCloneToParticles>(),
        {"FwdCloneToSpline", &CreateNodeOf<FwdCloneToSpline>},
        DeclaredClass<FwdCloneToTransformArray>(),
    };
    // The array is passed by name with no count beside it, so adding or removing a row needs no
    // other change here.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: fields, their emitters,
// affectors and renderers.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/fields/FwdFieldFieldEmitterNode.h"
#include "fwdfx/fields/FwdFieldImageAffectorNode.h"
#include "fwdfx/fields/FwdFieldLevelSetRootNode.h"
#include "fwdfx/fields/FwdFieldImageEmitterNode.h"
#include "fwdfx/fields/FwdFieldImageStepAffectorNodes.h"
#include "fwdfx/fields/FwdFieldMeshCollisionAffectorNode.h"
#include "fwdfx/fields/FwdFieldMeshEmitterNode.h"
#include "fwdfx/fields/FwdFieldPrimitiveCollisionAffectorNode.h"
#include "fwdfx/fields/FwdFieldPrimitiveEmitterNode.h"
#include "fwdfx/fields/FwdFieldRenderNode.h"
#include "fwdfx/fields/FwdFieldRootNode.h"
#include "fwdfx/fields/FwdFieldVelocityAffectorNode.h"
#include "fwdfx/fields/FwdFlowFieldNode.h"
#include "fwdfx/fields/FwdFluidAffectorNode.h"
#include "fwdfx/fields/FwdFluid2DNode.h"
#include "fwdfx/fields/FwdFieldUpsampleNode.h"
#include "fwdfx/fields/FwdRigidBodyNodes.h"
#include "fwdfx/fields/FwdFieldSineDeformerNode.h"
#include "fwdfx/fields/FwdFieldPositionBasedDeformerNode.h"
#include "fwdfx/fields/FwdFieldRenderAsShadingNode.h"
#include "fwdfx/fields/FwdFieldShadowNode.h"
#include "fwdfx/fields/FwdFieldLightingNode.h"
#include "fwdfx/fields/FwdFieldMeshingEmitterNode.h"
#include "fwdfx/fields/FwdFieldKinectMeshEmitterNode.h"
#include "fwdfx/fields/FwdFieldParticleAffectorNodes.h"
#include "fwdfx/fields/FwdFieldParticleEmitterNode.h"

namespace Tessarine::FwdFX {

// Builds the family's table of class names and creator functions and returns it as a list. A class
// without a row here is not in that list, so a new type needs its header included above and one
// row below. Taking the address of CreateNodeOf for a class instantiates that template here, which
// is why the full class definitions are included rather than forward declarations.
BuiltClassList RegisterFieldTypes()
{
    // Two row forms are mixed. The image emitter and the image affector, classes of their own,
    // spell out a name and a creator; the field emitter, the Kinect mesh emitter and the two image
    // step affectors are aliases of DeclaredNodeType and go through DeclaredClass. In a
    // spelled-out row the string repeats the class name by hand and the compiler does not compare
    // the two, so a rename has to change both. The array is static, so it is built on the first
    // call and outlives the function.
    static const BuiltClass kClasses[] = {
            {"FwdFieldRootNode", &CreateNodeOf<FwdFieldRootNode>},
            DeclaredClass<FwdFieldPrimitiveEmitterNode>(),
            {"FwdFieldRenderNode", &CreateNodeOf<FwdFieldRenderNode>},
            {"FwdFluidAffectorNode", &CreateNodeOf<FwdFluidAffectorNode>},
            DeclaredClass<FwdFieldReactionDiffusionAffectorNode>(),
            DeclaredClass<FwdFieldDerivativeFeedbackAffectorNode>(),
            {"FwdFieldMeshEmitterNode", &CreateNodeOf<FwdFieldMeshEmitterNode>},
            {"FwdFieldImageEmitterNode", &CreateNodeOf<FwdFieldImageEmitterNode>},
            {"FwdFieldVelocityAffectorNode", &CreateNodeOf<FwdFieldVelocityAffectorNode>},
            {"FwdFlowFieldNode", &CreateNodeOf<FwdFlowFieldNode>},
            {"FwdFieldImageAffectorNode", &CreateNodeOf<FwdFieldImageAffectorNode>},
            DeclaredClass<FwdFieldPrimitiveCollisionAffectorNode>(),
            DeclaredClass<FwdFieldMeshCollisionAffectorNode>(),
            DeclaredClass<FwdFieldFieldEmitterNode>(),
            {"FwdFieldLevelSetRootNode", &CreateNodeOf<FwdFieldLevelSetRootNode>},
            {"FwdFluid2DNode", &CreateNodeOf<FwdFluid2DNode>},
            DeclaredClass<FwdFieldUpsampleNode>(),
            {"FwdRigidBodySolverNode", &CreateNodeOf<FwdRigidBodySolverNode>},
            {"FwdRigidBodyForceAffectorNode", &CreateNodeOf<FwdRigidBodyForceAffectorNode>},
            {"FwdRigidBodyNode", &CreateNodeOf<FwdRigidBodyNode>},
            DeclaredClass<FwdFieldSineDeformerNode>(),
            {"FwdFieldPositionBasedDeformerNode", &CreateNodeOf<FwdFieldPositionBasedDeformerNode>},
            DeclaredClass<FwdFieldRenderAsShadingNode>(),
            {"FwdFieldShadowNode", &CreateNodeOf<FwdFieldShadowNode>},
            DeclaredClass<FwdFieldLightingNode>(),
            {"FwdFieldMeshingEmitterNode", &CreateNodeOf<FwdFieldMeshingEmitterNode>},
            DeclaredClass<FwdFieldKinectMeshEmitterNode>(),
            DeclaredClass<FwdFieldVortexAffectorNode>(),
            {"FwdFieldTurbulenceAffectorNode", &CreateNodeOf<FwdFieldTurbulenceAffectorNode>},
            {"FwdFieldPrimitiveAffectorNode", &CreateNodeOf<FwdFieldPrimitiveAffectorNode>},
            DeclaredClass<FwdFieldFieldAffectorNode>(),
            DeclaredClass<FwdFieldCurlNoiseAffectorNode>(),
            DeclaredClass<FwdFieldPointAffectorNode>(),
            {"FwdFieldParticleEmitterNode", &CreateNodeOf<FwdFieldParticleEmitterNode>},
    };
    // The whole array is handed over without a separate count, so rows can be added or removed
    // above without changing this line.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the particle node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/particles/FwdParticleBoneDeformerNode.h"
#include "fwdfx/particles/FwdParticleBoundingBoxNode.h"
#include "fwdfx/particles/FwdParticleGPUBlobRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUKillBoxAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUDisplacementNodes.h"
#include "fwdfx/particles/FwdParticleGPULineConnectionRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshWrapRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUDotMatrixRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUEventNode.h"
#include "fwdfx/particles/FwdParticleGPUFieldEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUFieldAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUGradient2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPULineRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUNode.h"
#include "fwdfx/particles/FwdParticleGPUParticleCacheEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUProceduralEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPURenderToSurfacesNode.h"
#include "fwdfx/particles/FwdParticleGPUScaleAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUShape2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUSDFEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUShockwaveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUSortedPointRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUSplineEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUStochasticRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUTrailEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUScreenEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUTrailRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUVelocityAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUVideoFeatureEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUVolumeRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUVortexAffectorNode.h"
#include "fwdfx/particles/FwdParticleMeshDeformerNode.h"
#include "fwdfx/particles/FwdRealflowParticleNode.h"
#include "fwdfx/particles/FwdSubdivisionParticleDeformerNode.h"
// Force, cloth, explode, spring, point, spline and image affectors.
#include "fwdfx/particles/FwdParticleGPUClothAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUExplodeAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUFLIPAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUForceAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUImageAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUPointAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUSplineAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUSpringAffectorNode.h"
// SPH and flock affectors.
#include "fwdfx/particles/FwdParticleGPUFlockAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUSPHAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPURayCollisionAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshAttractorNode.h"
#include "fwdfx/particles/FwdParticleGPUSDFAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUObjectCollisionAffectorNode.h"
// Particle shading.
#include "fwdfx/particles/FwdParticleGPUShadingNodes.h"

namespace Tessarine::FwdFX {

// Gives the registry the particle node types as a list of class entries. No node is created here:
// an entry written out in braces pairs a class name with the address of its CreateNodeOf function,
// which is called later when a node of that class is wanted. A new type in this family needs its
// header included above and an entry in the table, because taking the address of CreateNodeOf for
// a class requires that class to be declared.
BuiltClassList RegisterParticleTypes()
{
    // The array is static so that its entries outlive the call and the returned list can refer to
    // them; a local array would be gone on return. Entries come in two forms. A class of its own,
    // such as FwdRealflowParticleNode, spells out its name and create function. A type that is an
    // alias of DeclaredNodeType, such as FwdParticleGPUVortexAffectorNode, goes through
    // DeclaredClass, which takes only the type. In the written-out form the compiler doesn't
    // compare the string with the template argument, so both must be changed together when a class
    // is renamed or an entry is copied.
    static const BuiltClass kClasses[] = {
            {"FwdRealflowParticleNode", &CreateNodeOf<FwdRealflowParticleNode>},
            {"FwdParticleGPUNode", &CreateNodeOf<FwdParticleGPUNode>},
            {"FwdParticleGPUPrimitiveEmitterNode", &CreateNodeOf<FwdParticleGPUPrimitiveEmitterNode>},
            {"FwdSubdivisionParticleDeformerNode", &CreateNodeOf<FwdSubdivisionParticleDeformerNode>},
            {"FwdParticleMeshDeformerNode", &CreateNodeOf<FwdParticleMeshDeformerNode>},
            {"FwdParticleBoneDeformerNode", &CreateNodeOf<FwdParticleBoneDeformerNode>},
            DeclaredClass<FwdParticleGPUVelocityAffectorNode>(),
            DeclaredClass<FwdParticleGPUCurlNoiseAffectorNode>(),
            {"FwdParticleGPUSortedPointRenderNode", &CreateNodeOf<FwdParticleGPUSortedPointRenderNode>},
            {"FwdParticleGPULineConnectionRenderNode", &CreateNodeOf<FwdParticleGPULineConnectionRenderNode>},
            {"FwdParticleGPUTrailRenderNode", &CreateNodeOf<FwdParticleGPUTrailRenderNode>},
            {"FwdParticleGPUMeshWrapRenderNode", &CreateNodeOf<FwdParticleGPUMeshWrapRenderNode>},
            {"FwdParticleGPUDotMatrixRenderNode", &CreateNodeOf<FwdParticleGPUDotMatrixRenderNode>},
            {"FwdParticleGPUBlobRenderNode", &CreateNodeOf<FwdParticleGPUBlobRenderNode>},
            {"FwdParticleGPURenderToSurfacesNode", &CreateNodeOf<FwdParticleGPURenderToSurfacesNode>},
            {"FwdParticleGPUShape2DRenderNode", &CreateNodeOf<FwdParticleGPUShape2DRenderNode>},
            {"FwdParticleGPUGradient2DRenderNode", &CreateNodeOf<FwdParticleGPUGradient2DRenderNode>},
            {"FwdParticleGPULineRenderNode", &CreateNodeOf<FwdParticleGPULineRenderNode>},
            {"FwdParticleGPUMeshRenderNode", &CreateNodeOf<FwdParticleGPUMeshRenderNode>},
            {"FwdParticleGPUVolumeRenderNode", &CreateNodeOf<FwdParticleGPUVolumeRenderNode>},
            {"FwdParticleGPUStochasticRenderNode", &CreateNodeOf<FwdParticleGPUStochasticRenderNode>},
            DeclaredClass<FwdParticleGPUEventNode>(),
            DeclaredClass<FwdParticleBoundingBoxNode>(),
            {"FwdParticleGPUParticleCacheEmitterNode", &CreateNodeOf<FwdParticleGPUParticleCacheEmitterNode>},
            {"FwdParticleGPUMeshEmitterNode", &CreateNodeOf<FwdParticleGPUMeshEmitterNode>},
            {"FwdParticleGPUTrailEmitterNode", &CreateNodeOf<FwdParticleGPUTrailEmitterNode>},
            {"FwdParticleGPUImageEmitterNode", &CreateNodeOf<FwdParticleGPUImageEmitterNode>},
            DeclaredClass<FwdParticleGPUSplineEmitterNode>(),
            {"FwdParticleGPUSDFEmitterNode", &CreateNodeOf<FwdParticleGPUSDFEmitterNode>},
            DeclaredClass<FwdParticleGPUFieldEmitterNode>(),
            {"FwdParticleGPUVideoFeatureEmitterNode", &CreateNodeOf<FwdParticleGPUVideoFeatureEmitterNode>},
            {"FwdParticleGPUScreenEmitterNode", &CreateNodeOf<FwdParticleGPUScreenEmitterNode>},
            {"FwdParticleGPUProceduralEmitterNode", &CreateNodeOf<FwdParticleGPUProceduralEmitterNode>},
            DeclaredClass<FwdParticleGPUVortexAffectorNode>(),
            DeclaredClass<FwdParticleGPUFieldAffectorNode>(),
            {"FwdParticleGPUPrimitiveAffectorNode", &CreateNodeOf<FwdParticleGPUPrimitiveAffectorNode>},
            DeclaredClass<FwdParticleGPUTurbulenceAffectorNode>(),
            {"FwdParticleGPUKillBoxAffectorNode", &CreateNodeOf<FwdParticleGPUKillBoxAffectorNode>},
            DeclaredClass<FwdParticleGPUShockwaveAffectorNode>(),
            DeclaredClass<FwdParticleGPUScaleAffectorNode>(),
            // Force, cloth, explode, spring, point, spline and image affectors.
            DeclaredClass<FwdParticleGPUForceAffectorNode>(),
            DeclaredClass<FwdParticleGPUClothAffectorNode>(),
            DeclaredClass<FwdParticleGPUExplodeAffectorNode>(),
            DeclaredClass<FwdParticleGPUSpringAffectorNode>(),
            DeclaredClass<FwdParticleGPUPointAffectorNode>(),
            DeclaredClass<FwdParticleGPUSplineAffectorNode>(),
            {"FwdParticleGPUImageAffectorNode", &CreateNodeOf<FwdParticleGPUImageAffectorNode>},
            // ---- modulator and displacement node types
            {"FwdParticleGPUModulatorNode", &CreateNodeOf<FwdParticleGPUModulatorNode>},
            {"FwdParticleGPUImageDisplacementNode", &CreateNodeOf<FwdParticleGPUImageDisplacementNode>},
            DeclaredClass<FwdParticleGPUMappingDisplacementNode>(),
            // ---- end of modulator and displacement node types
            // SPH and flock affectors.
            {"FwdParticleGPUSPHAffectorNode", &CreateNodeOf<FwdParticleGPUSPHAffectorNode>},
            {"FwdParticleGPUFlockAffectorNode", &CreateNodeOf<FwdParticleGPUFlockAffectorNode>},
            // FLIP fluid affector.
            {"FwdParticleGPUFLIPAffectorNode", &CreateNodeOf<FwdParticleGPUFLIPAffectorNode>},
            // Collision affectors.
            DeclaredClass<FwdParticleGPURayCollisionAffectorNode>(),
            DeclaredClass<FwdParticleGPUMeshAttractorNode>(),
            {"FwdParticleGPUSDFAffectorNode", &CreateNodeOf<FwdParticleGPUSDFAffectorNode>},
            DeclaredClass<FwdParticleGPUObjectCollisionAffectorNode>(),
            // Particle shading.
            {"FwdParticleGPULifeColourAffectorNode", &CreateNodeOf<FwdParticleGPULifeColourAffectorNode>},
            {"FwdParticleGPUKeyedColourShadingNode", &CreateNodeOf<FwdParticleGPUKeyedColourShadingNode>},
            {"FwdParticleGPUDistanceShadingNode", &CreateNodeOf<FwdParticleGPUDistanceShadingNode>},
            DeclaredClass<FwdParticleGPULightingShadingNode>(),
            {"FwdParticleGPUImageShadingNode", &CreateNodeOf<FwdParticleGPUImageShadingNode>},
            {"FwdParticleGPUNoiseShadingNode", &CreateNodeOf<FwdParticleGPUNoiseShadingNode>},
            {"FwdParticleGPUAttributeShadingNode", &CreateNodeOf<FwdParticleGPUAttributeShadingNode>},
            DeclaredClass<FwdParticleGPUDensityShadingNode>(),
            DeclaredClass<FwdParticleGPUVolumeShadowNode>(),
            DeclaredClass<FwdParticleGPUVoxelConeShadingNode>(),
    };
    // The array has no written bound, so its length follows from the entries above and adding or
    // removing one needs no count to be updated. Repeated calls hand over the same static table
    // rather than building another.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

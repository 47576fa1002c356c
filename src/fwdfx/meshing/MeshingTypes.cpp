// The node-type classes of this folder's family: the modelling nodes of a
// procedural meshing tree (shapes, operators, noise, particles, fluid and
// the two that compute volumes of their own), the plain procedural root and
// the baked-animation player.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/meshing/FwdBakedSurfaceNetNode.h"
#include "fwdfx/meshing/FwdMarchingCubesMeshingNode.h"
#include "fwdfx/meshing/FwdMeshingDomainNodes.h"
#include "fwdfx/meshing/FwdMeshingGeneratorNodes.h"
#include "fwdfx/meshing/FwdMeshingHeightmapGeneratorNode.h"
#include "fwdfx/meshing/FwdMeshingLightPropagationNode.h"
#include "fwdfx/meshing/FwdMeshingMeshGeneratorNode.h"
#include "fwdfx/meshing/FwdMeshingNoiseNodes.h"
#include "fwdfx/meshing/FwdMeshingParticleNodes.h"
#include "fwdfx/meshing/FwdMeshingProceduralShadingNode.h"
#include "fwdfx/meshing/FwdMeshingRaymarcherNode.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/FwdMeshingSimulationNodes.h"
#include "fwdfx/meshing/FwdMeshingVolumeNode.h"
#include "fwdfx/meshing/FwdMeshingVolumetricGeneratorNode.h"
#include "fwdfx/meshing/FwdMeshingVolumetricTracerNode.h"
#include "fwdfx/meshing/FwdVoxelCurlNoiseAffectorNode.h"
#include "fwdfx/meshing/FwdVoxelRendererNode.h"

namespace Tessarine::FwdFX {

// Hands back one list that pairs class names with the functions creating their nodes, for the
// whole meshing family. Nothing is constructed here: an entry such as FwdMeshingRootNode only
// takes the address of CreateNodeOf<FwdMeshingRootNode>, and a node exists once somebody calls
// through that pointer. The templates are instantiated with the node classes in this function,
// which is why the header of every listed type has to be included above. A new type therefore
// needs its header and an entry here to be in the list.
BuiltClassList RegisterMeshingTypes()
{
    // Two forms of entry stand side by side. The written-out form pairs a string with a template
    // argument by hand, and the compiler does not notice when the two disagree, so renaming a
    // class means changing both. DeclaredClass gets nothing but the type, so the name has to come
    // from the type itself. Nothing in this function looks for a name listed twice.
    static const BuiltClass kClasses[] = {
        {"FwdMeshingObjectNode", &CreateNodeOf<FwdMeshingObjectNode>},
        {"FwdMeshingPrimitiveNode", &CreateNodeOf<FwdMeshingPrimitiveNode>},
        {"FwdMeshingFractalNode", &CreateNodeOf<FwdMeshingFractalNode>},
        {"FwdMeshingHeightmapNode", &CreateNodeOf<FwdMeshingHeightmapNode>},
        DeclaredClass<FwdMeshingDummyNode>(),
        {"FwdMeshingDisplacementNode", &CreateNodeOf<FwdMeshingDisplacementNode>},
        {"FwdMeshingParticleNode", &CreateNodeOf<FwdMeshingParticleNode>},
        DeclaredClass<FwdMeshingRepeatNode>(),
        DeclaredClass<FwdMeshingClonerNode>(),
        {"FwdMeshingVoronoiNode", &CreateNodeOf<FwdMeshingVoronoiNode>},
        DeclaredClass<FwdMeshingParticleSphereNode>(),
        {"FwdMeshingFluidNode", &CreateNodeOf<FwdMeshingFluidNode>},
        {"FwdMeshingFbmNode", &CreateNodeOf<FwdMeshingFbmNode>},
        {"FwdMeshingEditableNode", &CreateNodeOf<FwdMeshingEditableNode>},
        {"FwdMeshingTextureMapNode", &CreateNodeOf<FwdMeshingTextureMapNode>},
        {"FwdMeshingPyroclasticNode", &CreateNodeOf<FwdMeshingPyroclasticNode>},
        DeclaredClass<FwdMeshingMirrorNode>(),
        DeclaredClass<FwdMeshingSphericalInversionNode>(),
        {"FwdMeshingFieldNode", &CreateNodeOf<FwdMeshingFieldNode>},
        {"FwdMeshingRootNode", &CreateNodeOf<FwdMeshingRootNode>},
        {"FwdMeshingReactionDiffusionNode", &CreateNodeOf<FwdMeshingReactionDiffusionNode>},
        {"FwdMeshingMeltNode", &CreateNodeOf<FwdMeshingMeltNode>},
        {"FwdMeshingCellsNode", &CreateNodeOf<FwdMeshingCellsNode>},
        {"FwdBakedSurfaceNetNode", &CreateNodeOf<FwdBakedSurfaceNetNode>},
        {"FwdMarchingCubesMeshingNode", &CreateNodeOf<FwdMarchingCubesMeshingNode>},
        {"FwdMeshingProceduralShadingNode", &CreateNodeOf<FwdMeshingProceduralShadingNode>},
        {"FwdMeshingMeshGeneratorNode", &CreateNodeOf<FwdMeshingMeshGeneratorNode>},
        {"FwdMeshingHeightmapGeneratorNode", &CreateNodeOf<FwdMeshingHeightmapGeneratorNode>},
        {"FwdMeshingRaymarcherNode", &CreateNodeOf<FwdMeshingRaymarcherNode>},
        DeclaredClass<FwdMeshingVolumeNode>(),
        {"FwdMeshingVolumetricGeneratorNode", &CreateNodeOf<FwdMeshingVolumetricGeneratorNode>},
        DeclaredClass<FwdMeshingVoxelNode>(),
        {"FwdMeshingVolumetricTracerNode", &CreateNodeOf<FwdMeshingVolumetricTracerNode>},
        {"FwdMeshingLightPropagationNode", &CreateNodeOf<FwdMeshingLightPropagationNode>},
        DeclaredClass<FwdVoxelRendererNode>(),
        DeclaredClass<FwdVoxelShadowRendererNode>(),
        {"FwdVoxelCurlNoiseAffectorNode", &CreateNodeOf<FwdVoxelCurlNoiseAffectorNode>},
    };
    // The table is static, so its entries outlive this call whatever the list keeps of them. No
    // count is written down, so entries can be added without adjusting a number.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

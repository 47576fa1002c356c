// The node-type classes of this folder's family: the light node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/lights/FwdGameplayRendererNode.h"
#include "fwdfx/lights/FwdLightNodes.h"
#include "fwdfx/lights/FwdLightingTestNode.h"
#include "fwdfx/lights/FwdMeshLightNodes.h"
#include "fwdfx/lights/FwdSkyLightNode.h"
#include "fwdfx/lights/FwdTiledVolumetricLightingNode.h"
// Sky box, baked lightmaps and planar reflection.
#include "fwdfx/lights/FwdApplyBakedLightmap.h"
#include "fwdfx/lights/FwdPlanarReflectionNode.h"
#include "fwdfx/lights/FwdSkyboxNode.h"
// Light baking into files.
#include "fwdfx/lights/FwdLightingBakerNode.h"
// Game-level light baker.
#include "fwdfx/lights/FwdGameplayLightingNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterLightTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdLight", &CreateNodeOf<FwdLight>},
        {"FwdAmbientLight", &CreateNodeOf<FwdAmbientLight>},
        {"FwdAreaLight", &CreateNodeOf<FwdAreaLight>},
        {"FwdDirectionalLight", &CreateNodeOf<FwdDirectionalLight>},
        {"FwdTiledVolumetricLightingNode", &CreateNodeOf<FwdTiledVolumetricLightingNode>},
        {"FwdSkyLightNode", &CreateNodeOf<FwdSkyLightNode>},
        {"FwdMeshAreaLight", &CreateNodeOf<FwdMeshAreaLight>},
        {"FwdMeshPointLight", &CreateNodeOf<FwdMeshPointLight>},
        // Gameplay overlay and lighting test.
        {"FwdGameplayRendererNode", &CreateNodeOf<FwdGameplayRendererNode>},
        {"FwdLightingTestNode", &CreateNodeOf<FwdLightingTestNode>},
        // Sky box, baked lightmaps and planar reflection.
        {"FwdApplyBakedLightmap", &CreateNodeOf<FwdApplyBakedLightmap>},
        {"FwdPlanarReflectionNode", &CreateNodeOf<FwdPlanarReflectionNode>},
        {"FwdSkyboxNode", &CreateNodeOf<FwdSkyboxNode>},
        // Light baking into files.
        {"FwdLightingBakerNode", &CreateNodeOf<FwdLightingBakerNode>},
        // Game-level light baker.
        {"FwdGameplayLightingNode", &CreateNodeOf<FwdGameplayLightingNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the light node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/lights/FwdGameplayRendererNode.h"
#include "fwdfx/lights/FwdLightNodes.h"
#include "fwdfx/lights/FwdLightingTestNode.h"
#include "fwdfx/lights/FwdMeshLightNodes.h"
#include "fwdfx/lights/FwdSkyLightNode.h"
#include "fwdfx/lights/FwdTiledVolumetricLightingNode.h"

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
        // gameplay overlay and probes
        {"FwdGameplayRendererNode", &CreateNodeOf<FwdGameplayRendererNode>},
        {"FwdLightingTestNode", &CreateNodeOf<FwdLightingTestNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

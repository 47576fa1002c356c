// The node-type classes of this folder's family: the material, ramp and
// shading node types.
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/shading/FwdColourRamp.h"
#include "fwdfx/shading/FwdColourTextureRamp.h"
#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/FwdGradientShadingNode.h"
#include "fwdfx/shading/FwdGridShadingNode.h"
#include "fwdfx/shading/FwdMaterialNode.h"
#include "fwdfx/shading/FwdMultiMaterialSelectNode.h"
#include "fwdfx/shading/FwdNoiseShadingNode.h"
#include "fwdfx/shading/FwdNullShadingNode.h"
#include "fwdfx/shading/FwdProceduralShadingNode.h"
#include "fwdfx/shading/FwdTextureShadingNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterShadingTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdMaterialNode", &CreateNodeOf<FwdMaterialNode>},
        {"FwdGlobalMaterialNode", &CreateNodeOf<FwdGlobalMaterialNode>},
        {"FwdMultiMaterialSelectNode", &CreateNodeOf<FwdMultiMaterialSelectNode>},
        {"FwdColourRamp", &CreateNodeOf<FwdColourRamp>},
        {"FwdColourTextureRamp", &CreateNodeOf<FwdColourTextureRamp>},
        DeclaredClass<FwdGridShadingNode>(),
        DeclaredClass<FwdGradientShadingNode>(),
        DeclaredClass<FwdNoiseShadingNode>(),
        DeclaredClass<FwdFractalNoiseShadingNode>(),
        {"FwdTextureShadingNode", &CreateNodeOf<FwdTextureShadingNode>},
        DeclaredClass<FwdNullShadingNode>(),
        DeclaredClass<FwdProceduralShadingNode>(),
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

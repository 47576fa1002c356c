// The node-type classes of this folder's family: the ray-tracing node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/raytrace/FwdGlossyReflectionRaytraceNode.h"
#include "fwdfx/raytrace/FwdTriangleOctreeNode.h"
#include "fwdfx/raytrace/FwdLineRenderNode.h"
#include "fwdfx/raytrace/FwdOctreeScreenRaytracers.h"
#include "fwdfx/raytrace/FwdPhotonVisualiserNode.h"
#include "fwdfx/raytrace/FwdLightmapBakerNode.h"
#include "fwdfx/raytrace/FwdViewportPathTracerNode.h"
#include "fwdfx/raytrace/FwdVoxelConeRaytraceNode.h"
#include "fwdfx/raytrace/FwdPointCacheNode.h"
#include "fwdfx/raytrace/FwdBakeLightingNode.h"
#include "fwdfx/raytrace/FwdVoxelGlobalIlluminationNode.h"
#include "fwdfx/raytrace/FwdPointBasedGINode.h"

namespace Tessarine::FwdFX {

// Returns the table that ties each ray-tracing class name to the function that creates it. A class
// joins this list only through a row here, and its header must be included above because
// CreateNodeOf is instantiated on the type.
BuiltClassList RegisterRaytraceTypes()
{
    // Static storage keeps the table alive after the function returns, so a list that points into
    // it stays valid. In the written-out rows the name is a plain string that the compiler does
    // not check against the template argument, so a rename must change both. The two DeclaredClass
    // rows take only the type.
    static const BuiltClass kClasses[] = {
            {"FwdTriangleOctreeNode", &CreateNodeOf<FwdTriangleOctreeNode>},
            DeclaredClass<FwdCSGRaytracer>(),
            DeclaredClass<FwdTransparencyRaytracer>(),
            {"FwdPhotonVisualiserNode", &CreateNodeOf<FwdPhotonVisualiserNode>},
            {"FwdLineRenderNode", &CreateNodeOf<FwdLineRenderNode>},
            {"FwdViewportPathTracerNode", &CreateNodeOf<FwdViewportPathTracerNode>},
            {"FwdLightmapBakerNode", &CreateNodeOf<FwdLightmapBakerNode>},
            {"FwdGlossyReflectionRaytraceNode", &CreateNodeOf<FwdGlossyReflectionRaytraceNode>},
            {"FwdVoxelConeRaytraceNode", &CreateNodeOf<FwdVoxelConeRaytraceNode>},
            {"FwdPointCacheNode", &CreateNodeOf<FwdPointCacheNode>},
            {"FwdBakeLightingNode", &CreateNodeOf<FwdBakeLightingNode>},
            {"FwdVoxelGlobalIlluminationNode", &CreateNodeOf<FwdVoxelGlobalIlluminationNode>},
            {"FwdPointBasedGINode", &CreateNodeOf<FwdPointBasedGINode>},
    };
    // ListOf receives the array itself, so adding a row needs no separate count to be updated
    // here.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

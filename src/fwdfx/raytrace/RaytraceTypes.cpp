// The node-type classes of this folder's family: the ray-tracing node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/raytrace/FwdGlossyReflectionRaytraceNode.h"
#include "fwdfx/raytrace/FwdTriangleOctreeNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterRaytraceTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdTriangleOctreeNode", &CreateNodeOf<FwdTriangleOctreeNode>},
        {"FwdGlossyReflectionRaytraceNode", &CreateNodeOf<FwdGlossyReflectionRaytraceNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

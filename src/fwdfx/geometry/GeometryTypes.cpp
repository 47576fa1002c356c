// The node-type classes of this folder's family: the shape, text and box node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"
#include "fwdfx/geometry/FwdBoundingBoxNode.h"
#include "fwdfx/geometry/FwdMappingNode.h"
#include "fwdfx/geometry/FwdPointArrayNode.h"
#include "fwdfx/geometry/FwdPrimitiveNodes.h"
#include "fwdfx/geometry/FwdTextNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterGeometryTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdPrimitive2DNode", &CreateNodeOf<FwdPrimitive2DNode>},
        {"FwdPrimitive3DNode", &CreateNodeOf<FwdPrimitive3DNode>},
        {"FwdBoundingBoxNode", &CreateNodeOf<FwdBoundingBoxNode>},
        {"FwdTextNode", &CreateNodeOf<FwdTextNode>},
        {"FwdMappingNode", &CreateNodeOf<FwdMappingNode>},
        {"FwdBlockGridGeometryNode", &CreateNodeOf<FwdBlockGridGeometryNode>},
        {"FwdPointArrayNode", &CreateNodeOf<FwdPointArrayNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the shape, text and box node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/geometry/FwdBackgroundWave.h"
#include "fwdfx/geometry/FwdBoundingBoxNode.h"
#include "fwdfx/geometry/FwdDesktopWindowGrabberNode.h"
#include "fwdfx/geometry/FwdGeometryExporterNode.h"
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
        {"FwdGeometryExporterNode", &CreateNodeOf<FwdGeometryExporterNode>},
        {"FwdBackgroundWave", &CreateNodeOf<FwdBackgroundWave>},
        {"FwdDesktopWindowGrabberNode", &CreateNodeOf<FwdDesktopWindowGrabberNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the shape, text and box node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"
#include "fwdfx/geometry/FwdBoundingBoxNode.h"
#include "fwdfx/geometry/FwdCombineGeometryNode.h"
#include "fwdfx/geometry/FwdEbayGraphSourceNode.h"
#include "fwdfx/geometry/FwdFacialTrackingGeometryNode.h"
#include "fwdfx/geometry/FwdGraphGeometryNode.h"
#include "fwdfx/geometry/FwdJSONGraphSourceNode.h"
#include "fwdfx/geometry/FwdLineGeometryNode.h"
#include "fwdfx/geometry/FwdLinesFromImageGeometryNode.h"
#include "fwdfx/geometry/FwdLumarcaGeometryNode.h"
#include "fwdfx/geometry/FwdMappingNode.h"
#include "fwdfx/geometry/FwdPointArrayNode.h"
#include "fwdfx/geometry/FwdRayTestVisualiser.h"
#include "fwdfx/geometry/FwdBackgroundWave.h"
#include "fwdfx/geometry/FwdDesktopWindowGrabberNode.h"
#include "fwdfx/geometry/FwdGeometryExporterNode.h"
#include "fwdfx/geometry/FwdPrimitiveNodes.h"
#include "fwdfx/geometry/FwdTextNode.h"
#include "fwdfx/geometry/FwdShatterPrimitive3DNode.h"
#include "fwdfx/geometry/FwdDisplacementGeometryNode.h"
#include "fwdfx/geometry/FwdBoxifyGeometryNode.h"
#include "fwdfx/geometry/FwdKinectMeshNodes.h"
#include "fwdfx/geometry/FwdExtrudedSplineGeometryNode.h"
#include "fwdfx/geometry/FwdNodeTrailNode.h"
#include "fwdfx/geometry/FwdVoxelGeometryNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterGeometryTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdPrimitive2DNode", &CreateNodeOf<FwdPrimitive2DNode>},
        {"FwdPrimitive3DNode", &CreateNodeOf<FwdPrimitive3DNode>},
        DeclaredClass<FwdBoundingBoxNode>(),
        {"FwdTextNode", &CreateNodeOf<FwdTextNode>},
        {"FwdLineGeometryNode", &CreateNodeOf<FwdLineGeometryNode>},
        {"FwdLinesFromImageGeometryNode", &CreateNodeOf<FwdLinesFromImageGeometryNode>},
        {"FwdEbayGraphSourceNode", &CreateNodeOf<FwdEbayGraphSourceNode>},
        {"FwdJSONGraphSourceNode", &CreateNodeOf<FwdJSONGraphSourceNode>},
        {"FwdFacialTrackingGeometryNode", &CreateNodeOf<FwdFacialTrackingGeometryNode>},
        {"FwdGraphGeometryNode", &CreateNodeOf<FwdGraphGeometryNode>},
        DeclaredClass<FwdMappingNode>(),
        {"FwdBlockGridGeometryNode", &CreateNodeOf<FwdBlockGridGeometryNode>},
        DeclaredClass<FwdPointArrayNode>(),
        {"FwdGeometryExporterNode", &CreateNodeOf<FwdGeometryExporterNode>},
        {"FwdBackgroundWave", &CreateNodeOf<FwdBackgroundWave>},
        {"FwdDesktopWindowGrabberNode", &CreateNodeOf<FwdDesktopWindowGrabberNode>},
        {"FwdLumarcaGeometryNode", &CreateNodeOf<FwdLumarcaGeometryNode>},
        {"FwdRayTestVisualiser", &CreateNodeOf<FwdRayTestVisualiser>},
        {"FwdCombineGeometryNode", &CreateNodeOf<FwdCombineGeometryNode>},
        {"FwdShatterPrimitive3DNode", &CreateNodeOf<FwdShatterPrimitive3DNode>},
        {"FwdDisplacementGeometryNode", &CreateNodeOf<FwdDisplacementGeometryNode>},
        {"FwdBoxifyGeometryNode", &CreateNodeOf<FwdBoxifyGeometryNode>},
        {"FwdKinectMeshNode", &CreateNodeOf<FwdKinectMeshNode>},
        DeclaredClass<FwdKinectMeshSmoothModifierNode>(),
        DeclaredClass<FwdKinectMeshCollapseModifierNode>(),
        {"FwdKinectMeshExtrudeModifierNode", &CreateNodeOf<FwdKinectMeshExtrudeModifierNode>},
        DeclaredClass<FwdKinectMeshCloneModifierNode>(),
        DeclaredClass<FwdKinectMeshProjectImageModifierNode>(),
        {"FwdKinectSkeletonNode", &CreateNodeOf<FwdKinectSkeletonNode>},
        {"FwdExtrudedSplineGeometryNode", &CreateNodeOf<FwdExtrudedSplineGeometryNode>},
        {"FwdNodeTrailNode", &CreateNodeOf<FwdNodeTrailNode>},
        {"FwdVoxelGeometryNode", &CreateNodeOf<FwdVoxelGeometryNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

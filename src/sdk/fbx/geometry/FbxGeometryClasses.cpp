// The geometry model's classes and their rows: each class's creation routine is filled into its registration
// record from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxProceduralGeometry.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/scene/FbxLine.h"

namespace Tessarine::fbx {

void FbxInstallGeometryClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxBlendShape>(rows, FbxClassRow::BlendShape);
    FbxInstallClassAllocator<FbxBlendShapeChannel>(rows, FbxClassRow::BlendShapeChannel);
    FbxInstallClassAllocator<FbxCluster>(rows, FbxClassRow::Cluster);
    FbxInstallClassAllocator<FbxDeformer>(rows, FbxClassRow::Deformer);
    FbxInstallClassAllocator<FbxGeometry>(rows, FbxClassRow::Geometry);
    FbxInstallClassAllocator<FbxGeometryBase>(rows, FbxClassRow::GeometryBase);
    FbxInstallClassAllocator<FbxGeometryWeightedMap>(rows, FbxClassRow::GeometryWeightedMap);
    FbxInstallClassAllocator<FbxLayerContainer>(rows, FbxClassRow::LayerContainer);
    FbxInstallClassAllocator<FbxMesh>(rows, FbxClassRow::Mesh);
    FbxInstallClassAllocator<FbxOpticalReference>(rows, FbxClassRow::OpticalReference);
    FbxInstallClassAllocator<FbxShape>(rows, FbxClassRow::Shape);
    FbxInstallClassAllocator<FbxSkin>(rows, FbxClassRow::Skin);
    FbxInstallClassAllocator<FbxSubDeformer>(rows, FbxClassRow::SubDeformer);
    FbxInstallClassAllocator<FbxVertexCacheDeformer>(rows, FbxClassRow::VertexCacheDeformer);
    // NURBS, patches, subdivision, procedural and trimmed surfaces, and the line they tessellate to.
    FbxInstallClassAllocator<FbxBoundary>(rows, FbxClassRow::Boundary);
    FbxInstallClassAllocator<FbxLine>(rows, FbxClassRow::Line);
    FbxInstallClassAllocator<FbxNurbs>(rows, FbxClassRow::Nurbs);
    FbxInstallClassAllocator<FbxNurbsCurve>(rows, FbxClassRow::NurbsCurve);
    FbxInstallClassAllocator<FbxNurbsSurface>(rows, FbxClassRow::NurbsSurface);
    FbxInstallClassAllocator<FbxPatch>(rows, FbxClassRow::Patch);
    FbxInstallClassAllocator<FbxProceduralGeometry>(rows, FbxClassRow::ProceduralGeometry);
    FbxInstallClassAllocator<FbxSubDiv>(rows, FbxClassRow::SubDiv);
    FbxInstallClassAllocator<FbxTrimNurbsSurface>(rows, FbxClassRow::TrimNurbsSurface);
}

} // namespace Tessarine::fbx

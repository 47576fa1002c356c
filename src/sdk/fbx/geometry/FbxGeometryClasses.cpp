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
}

} // namespace Tessarine::fbx

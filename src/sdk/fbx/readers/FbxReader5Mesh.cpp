// FBX 5 mesh geometry. Files of the 5.8 layout keep their layer elements, links and shapes in the FBX 6 scheme;
// legacy files keep points and polygons with nested "Link" and "Shape" records inside the model block.
//
// Every size comes from the values a field holds, never from a count written elsewhere, and an index outside the
// array it addresses is skipped with status code 3.
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderMeshValues.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <climits>

namespace Tessarine::fbx {

namespace {

constexpr const char* kReader5LinkOption = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr const char* kReader5ShapeOption = "Import|AdvOptGrp|FileFormat|Fbx|Shape";

// "Vertices" and "PolygonVertexIndex" of a legacy mesh; polygon vertices outside the points are left out (code 3).
void Reader5PointsAndPolygons(FbxFieldFile& file, FbxErrorState& status, FbxMesh& mesh)
{
    UseNamedField<double>(file, "Vertices", [&](const double* values, size_t count) {
        const int32_t n = static_cast<int32_t>(count / 3);
        mesh.InitControlPoints(n);
        FbxVec4d* points = mesh.GetControlPoints();
        if (points == nullptr || mesh.GetControlPointsCount() != n) return;
        for (int32_t i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i) * 3;
            points[i] = FbxVec4d(values[k], values[k + 1], values[k + 2], 0.0);
        }
    });
    bool outside = false;
    UseNamedField<int32_t>(file, "PolygonVertexIndex", [&](const int32_t* values, size_t count) {
        const int32_t limit = mesh.GetControlPointsCount();
        bool open = false;
        for (size_t i = 0; i < count; ++i) {
            const int32_t v = values[i];
            const bool closes = v < 0;
            const int32_t point = closes ? (v == INT32_MIN ? INT32_MAX - 1 : -v - 1) : v;
            if (!open) {
                mesh.BeginPolygon(-1, -1, -1, true);
                open = true;
            }
            if (point < limit) mesh.AddPolygon(point, -1);
            else outside = true;
            if (closes) {
                mesh.EndPolygon();
                open = false;
            }
        }
        if (open) mesh.EndPolygon();
    });
    if (outside) status.SetError(FbxErrorState::InvalidParameter, "Index out of range in %s", "PolygonVertexIndex");
}

} // namespace

bool FbxFileReader5::ReadMesh(FbxMesh& mesh)
{
    FbxFieldFile& file = *mContext.container;
    FbxErrorState& status = *mContext.status;
    if (!file.IsLegacyLayout()) {
        ReadMeshContent6(mContext, mesh);
        return status.GetCode() != FbxErrorState::InvalidFile;
    }
    file.FieldReadIntField("GeometryVersion", 0);
    Reader5PointsAndPolygons(file, status, mesh);
    if (status.GetCode() == FbxErrorState::InvalidFile) return false;

    if (mContext.BoolOption(kReader5LinkOption, true)) {
        FbxSkin* skin = nullptr;
        while (file.FieldReadBegin("Link")) {
            FbxCluster* cluster = FbxCluster::Create(mContext.manager, "");
            if (cluster != nullptr && ReadLink(file, *cluster, &mesh, true, &status)) {
                if (skin == nullptr) {
                    skin = FbxSkin::Create(mContext.manager, "");
                    if (skin != nullptr) mesh.AttachDeformer(skin);
                }
                if (skin != nullptr) skin->AddCluster(cluster);
            } else if (cluster != nullptr) {
                cluster->Destroy();
            }
            file.FieldReadEnd();
        }
    }
    if (status.GetCode() == FbxErrorState::InvalidFile) return false;

    if (mContext.BoolOption(kReader5ShapeOption, true)) {
        FbxBlendShape* blendShape = FbxBlendShape::Create(mContext.manager, "");
        if (blendShape == nullptr) return false;
        mesh.AttachDeformer(blendShape);
        while (file.FieldReadBegin("Shape")) {
            FbxShape* shape = FbxShape::Create(mContext.manager, "");
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(mContext.manager, "");
            if (shape == nullptr || channel == nullptr) {
                file.FieldReadEnd();
                return false;
            }
            // Deltas are added at their "Indexes"; an index outside the mesh's points is skipped with code 3.
            if (ReadEmbeddedShape6(file, *shape, mesh, true, &status)) {
                blendShape->AddBlendShapeChannel(channel);
                if (!channel->AddTargetShape(shape, 100.0)) {
                    shape->Destroy();
                    channel->Destroy();
                }
            } else {
                shape->Destroy();
                channel->Destroy();
            }
            file.FieldReadEnd();
        }
    }
    return status.GetCode() != FbxErrorState::InvalidFile;
}

} // namespace Tessarine::fbx

// Builds a NURBS or a patch from bytes (orders, counts, forms, steps, knots and control points as a file may give
// them, with a skin and a target shape whose indices may lie far outside the grid) and runs the surface
// conversions on it: tessellation, patch and NURBS conversions, transposed copies and a weighted map to the
// tessellated mesh.
//
// Byte 0: bit 0 patch, else NURBS. Then U and V: order or patch type, count (0..7), form or closed flag, step (a
// step byte 0xFF stands for 2^24 + 1, a grid always refused). Then knots and points from the bytes that follow
// (zeros once they run out).
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "fbx_fuzz_input.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarine::fbx;

namespace {

// The input with the surface fuzzer's own readings: coordinates and tessellation steps.
class SurfaceTessInput : public FbxFuzzBytes {
public:
    using FbxFuzzBytes::FbxFuzzBytes;
    double Value() { return static_cast<int8_t>(Byte()) / 8.0; }
    int32_t Step()
    {
        const uint8_t b = Byte();
        return b == 0xFF ? (1 << 24) + 1 : b % 6;
    }
};

// A skin of two clusters and a blend shape with one target over the geometry's points.
void SurfaceTessDeformers(FbxManager* manager, FbxGeometry& geometry, SurfaceTessInput& in)
{
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    for (int32_t c = 0; c < 2; ++c) {
        FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
        cluster->SetLinkMode(in.Byte() % 3);
        for (int32_t k = 0; k < 3; ++k) cluster->AddControlPointIndex(in.Index(), in.Value());
        skin->AddCluster(cluster);
    }
    geometry.AttachDeformer(skin);
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "morph");
    blendShape->AddBlendShapeChannel(FbxBlendShapeChannel::Create(manager, "channel"));
    geometry.AttachDeformer(blendShape);
    FbxShape* shape = FbxShape::Create(manager, "shape");
    const int32_t points = in.Byte() % 8;
    shape->InitControlPoints(points);
    for (int32_t i = 0; i < points; ++i) shape->SetControlPointAt(FbxVec4d(in.Value(), in.Value(), in.Value(), 1), i);
    if ((in.Byte() & 1) != 0)
        for (int32_t i = 0; i < points; ++i) shape->AddControlPointIndex(in.Index());
    geometry.AddShape(0, 0, shape);
}

void SurfaceTessPoints(FbxGeometryBase& geometry, SurfaceTessInput& in)
{
    for (int32_t i = 0; i < geometry.GetControlPointsCount(); ++i)
        geometry.SetControlPointAt(FbxVec4d(in.Value(), in.Value(), in.Value(), in.Value()), i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxManager* manager = FbxFuzzManager();
    if (manager == nullptr) return 0;
    SurfaceTessInput in(data, size);
    FbxMeshConversion conversion(manager);
    const bool isPatch = (in.Byte() & 1) != 0;
    FbxGeometry* surface = nullptr;
    FbxMesh* mesh = nullptr;
    if (isPatch) {
        FbxPatch* patch = FbxPatch::Create(manager, "patch");
        const int32_t uType = in.Byte() % 6, uCount = in.Byte() % 8;
        const bool uClosed = (in.Byte() & 1) != 0;
        const int32_t uStep = in.Step();
        const int32_t vType = in.Byte() % 6, vCount = in.Byte() % 8;
        const bool vClosed = (in.Byte() & 1) != 0;
        const int32_t vStep = in.Step();
        patch->InitControlPoints(uCount, static_cast<FbxPatch::EType>(uType), vCount,
                                 static_cast<FbxPatch::EType>(vType));
        patch->SetClosed(uClosed, vClosed);
        patch->SetStep(uStep, vStep);
        SurfaceTessPoints(*patch, in);
        SurfaceTessDeformers(manager, *patch, in);
        mesh = conversion.ConvertPatchToMesh(patch);
        if (FbxNurbs* nurbs = conversion.ConvertPatchToNurbs(patch)) nurbs->Destroy();
        surface = patch;
    } else {
        FbxNurbs* nurbs = FbxNurbs::Create(manager, "nurbs");
        const int32_t uOrder = in.Byte() % 6, uCount = in.Byte() % 8, uForm = in.Byte() % 3;
        const int32_t uStep = in.Step();
        const int32_t vOrder = in.Byte() % 6, vCount = in.Byte() % 8, vForm = in.Byte() % 3;
        const int32_t vStep = in.Step();
        nurbs->SetOrder(uOrder, vOrder);
        nurbs->InitControlPoints(uCount, static_cast<FbxNurbs::EType>(uForm), vCount,
                                 static_cast<FbxNurbs::EType>(vForm));
        nurbs->SetStep(uStep, vStep);
        for (int32_t k = 0; k < nurbs->UKnotCount(); ++k) nurbs->UKnotArray()[k] = in.Value();
        for (int32_t k = 0; k < nurbs->VKnotCount(); ++k) nurbs->VKnotArray()[k] = in.Value();
        SurfaceTessPoints(*nurbs, in);
        SurfaceTessDeformers(manager, *nurbs, in);
        mesh = conversion.ConvertNurbsToMesh(nurbs);
        if (FbxNurbsSurface* converted = conversion.ConvertNurbsToNurbsSurface(nurbs)) {
            if (FbxNurbs* back = conversion.ConvertNurbsSurfaceToNurbs(converted)) back->Destroy();
            converted->Destroy();
        }
        surface = nurbs;
    }
    if (mesh != nullptr) {
        FbxWeightedMapping mapping(surface->GetControlPointsCount(), mesh->GetControlPointsCount());
        conversion.ComputeGeometryWeightedMap(surface, mesh, &mapping, (in.Byte() & 1) != 0);
        mesh->Destroy();
    }
    surface->Destroy();
    return 0;
}

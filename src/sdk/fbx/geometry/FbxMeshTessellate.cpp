// NURBS and patch tessellation of FbxMeshConversion: a surface sampled on a regular grid becomes a triangle mesh
// with normals and a UV set, and its skin and blend shapes are rebuilt on the mesh through the samples' control-point
// influences. The same machinery adds a tessellated mesh next to a surface on its node.

#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxSurfaceEvaluator.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

namespace {

// FbxSurfaceEvaluator's Create functions hand back raw pointers; this deleter lets
// TessEvaluatorPtr free them with plain delete on every exit path.
struct TessEvaluatorDelete {
    void operator()(FbxSurfaceEvaluator* evaluator) const { delete evaluator; }
};
using TessEvaluatorPtr = std::unique_ptr<FbxSurfaceEvaluator, TessEvaluatorDelete>;

// A surface's sampler with the arrays it reads, which live as long as it does.
struct TessSampler {
    TessEvaluatorPtr evaluator;
    // One w per control point, filled only for a NURBS. The evaluator is given the raw data
    // pointer, so the vector must not be resized once TessConfigureNurbs has handed it over. The
    // same holds for the workspace.
    std::vector<double> weights;
    std::vector<double> workspace;
    // Size of the control-point grid the evaluator reads, not of the sampled grid, which comes
    // from the evaluator's own GetUCount and GetVCount. TessellateBlendShapes needs it to swap in
    // other points of the same layout.
    int32_t uCount = 0;
    int32_t vCount = 0;
};

// A step times the level, or -1 when the product does not fit 32 bits.
int32_t TessScaledStep(int32_t step, int32_t level)
{
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow. A step of 4 at
    // level 3 gives 12; 2000000000 at level 2 gives 4000000000, which is above the 32-bit limit
    // and so becomes -1.
    const int64_t scaled = static_cast<int64_t>(step) * level;
    return scaled > std::numeric_limits<int32_t>::max() || scaled < std::numeric_limits<int32_t>::min()
                   ? -1
                   : static_cast<int32_t>(scaled);
}

// The settings both surface kinds share: closed flags, steps times the level, the grid of control points (read as
// empty when the geometry holds fewer points than the grid). False when a scaled step does not fit 32 bits.
bool TessConfigureGrid(TessSampler& out, FbxSurfaceEvaluator* evaluator, const FbxGeometryBase& geometry, bool uClosed,
                       bool vClosed, int32_t uStep, int32_t vStep, int32_t uCount, int32_t vCount, int32_t level)
{
    // Ownership is taken before any check, so the early return below still frees the evaluator
    // through the sampler. A null evaluator is caught by the same test.
    out.evaluator.reset(evaluator);
    uStep = TessScaledStep(uStep, level);
    vStep = TessScaledStep(vStep, level);
    // The test for a negative value catches the -1 overflow marker and also any scaled step that
    // is negative in its own right. A zero step passes on to the evaluator.
    if (!out.evaluator || uStep < 0 || vStep < 0) return false;
    FbxSurfaceEvaluator& e = *out.evaluator;
    e.SetUClosed(uClosed);
    e.SetVClosed(vClosed);
    e.SetUStep(uStep);
    e.SetVStep(vStep);
    // The product is compared in 64 bits so that large counts cannot wrap and pass. A 4 by 5 grid
    // needs at least 20 control points: with 18 both counts become 0, while with 25 the grid is
    // kept and the last 5 points lie outside it.
    const bool fits =
            uCount >= 0 && vCount >= 0
            && static_cast<int64_t>(uCount) * vCount <= static_cast<int64_t>(geometry.GetControlPointsCount());
    out.uCount = fits ? uCount : 0;
    out.vCount = fits ? vCount : 0;
    e.SetControlPoints(geometry.GetControlPoints(), out.uCount, out.vCount);
    return true;
}

// The sampler of a NURBS as its conversion configures it, with its knots and weights.
bool TessConfigureNurbs(FbxNurbs& nurbs, int32_t level, TessSampler& out)
{
    if (!TessConfigureGrid(out, FbxSurfaceEvaluator::CreateNurbs(nurbs.GetUOrder(), nurbs.GetVOrder()), nurbs,
                           nurbs.GetNurbsUType() != FbxNurbs::eOpen, nurbs.GetNurbsVType() != FbxNurbs::eOpen,
                           nurbs.GetUStep(), nurbs.GetVStep(), nurbs.GetUCount(), nurbs.GetVCount(), level))
        return false;
    FbxSurfaceEvaluator& e = *out.evaluator;
    const int32_t count = nurbs.GetControlPointsCount();
    const FbxVec4d* points = nurbs.GetControlPoints();
    // The evaluator takes the weights as a separate array, so the w of each control point is
    // gathered here. Blend shape sampling later replaces only the control points, so target shapes
    // are evaluated with this same weight array.
    out.weights.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out.weights[static_cast<size_t>(i)] = points[i].w;
    // The workspace holds three doubles per control point and starts at zero: 20 control points
    // give 60 values.
    out.workspace.assign(static_cast<size_t>(count) * 3, 0.0);
    e.SetDoubleArray(FbxSurfaceEvaluator::eUKnots, nurbs.UKnotArray(), nurbs.UKnotCount());
    e.SetDoubleArray(FbxSurfaceEvaluator::eVKnots, nurbs.VKnotArray(), nurbs.VKnotCount());
    e.SetDoubleArray(FbxSurfaceEvaluator::eWeights, out.weights.data(), count);
    e.SetDoubleArray(FbxSurfaceEvaluator::eWorkspace, out.workspace.data(), static_cast<int32_t>(out.workspace.size()));
    return true;
}

// A patch has no knots, weights or workspace to pass, so the shared grid settings are its whole
// setup. Its U and V types go in when the evaluator is created.
bool TessConfigurePatch(FbxPatch& patch, int32_t level, TessSampler& out)
{
    return TessConfigureGrid(out, FbxSurfaceEvaluator::CreatePatch(patch.GetPatchUType(), patch.GetPatchVType()), patch,
                             patch.GetUClosed(), patch.GetVClosed(), patch.GetUStep(), patch.GetVStep(),
                             patch.GetUCount(), patch.GetVCount(), level);
}

// Picks the setup by the kind of surface. Any geometry that is neither a NURBS nor a patch gives
// false and leaves the sampler without an evaluator.
bool TessConfigure(FbxGeometry& surface, int32_t level, TessSampler& out)
{
    if (FbxNurbs* nurbs = AsNurbs(&surface)) return TessConfigureNurbs(*nurbs, level, out);
    if (FbxPatch* patch = AsPatch(&surface)) return TessConfigurePatch(*patch, level, out);
    return false;
}

// Samples into the geometry: nu x nv control points and a by-control-point normal element in layer 0.
void TessWriteSamples(FbxGeometryBase& target, FbxSurfaceEvaluator& evaluator, int32_t nu, int32_t nv)
{
    // The points are allocated before the evaluator writes, because EvaluateSurface fills the
    // target's own array in place. Mesh and target shapes both go through here with the same nu
    // and nv, so sample n of a shape belongs to point n of the mesh.
    target.InitControlPoints(nu * nv);
    target.ResetNormalElement(0);
    if (nu * nv > 0) evaluator.EvaluateSurface(target.GetControlPoints());
    FbxLayerChannelArray* normals = nullptr;
    // The evaluator writes one normal per sample straight into the locked array, so the array must
    // hold exactly nu * nv entries first. If it does not, or the lock yields no data, the normals
    // are left as the reset made them.
    if (nu * nv > 0 && target.NormalDirectArray(&normals) && normals->GetCount() == nu * nv) {
        void* data = normals->LockData(kFbxLockReadWrite, kFbxDouble4Type);
        if (data != nullptr) {
            evaluator.EvaluateNormals(static_cast<FbxVec4d*>(data));
            normals->UnlockData(&data, kFbxDouble4Type);
        }
    }
    FbxMeshConversion::SetControlPointWeightsToOne(&target);
    FbxMeshConversion::SetNormalWeightsToOne(&target);
}

// The full control points of a target shape of `base`: the base's points with the shape's in place; a shape with an
// index list replaces only the listed points (indices outside the base are skipped).
std::vector<FbxVec4d> TessShapePoints(const FbxGeometryBase& base, const FbxShape& shape)
{
    const int32_t baseCount = base.GetControlPointsCount();
    const FbxVec4d* basePoints = base.GetControlPoints();
    std::vector<FbxVec4d> points(basePoints, basePoints + baseCount);
    const int32_t count = shape.GetControlPointsCount();
    const FbxVec4d* shapePoints = shape.GetControlPoints();
    const int32_t indexCount = shape.GetControlPointIndicesCount();
    // Without an index list, shape point i stands for base point i, and a shorter shape leaves the
    // remaining base points as they are. With the list {2, 9} on a base of 4 points, shape point 0
    // replaces base point 2 and the second entry is skipped.
    if (indexCount == 0) {
        for (int32_t i = 0; i < count && i < baseCount; ++i) points[static_cast<size_t>(i)] = shapePoints[i];
        return points;
    }
    const int32_t* indices = shape.GetControlPointIndices();
    for (int32_t i = 0; i < indexCount && i < count; ++i) {
        if (indices[i] >= 0 && indices[i] < baseCount) points[static_cast<size_t>(indices[i])] = shapePoints[i];
    }
    return points;
}

// The destination's blend shape i and its channel j, named like the source's and created when missing.
FbxBlendShapeChannel* TessChannelLike(FbxManager* manager, FbxGeometry& destination, int32_t i, FbxBlendShape& source,
                                      int32_t j)
{
    auto* blendShape = FbxDeformCast<FbxBlendShape>(destination.GetDeformer(i, FbxDeformer::eBlendShape));
    if (blendShape == nullptr) {
        blendShape = FbxBlendShape::Create(manager, source.GetName());
        if (blendShape == nullptr || destination.AttachDeformer(blendShape) < 0) return nullptr;
    }
    FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(j);
    if (channel == nullptr) {
        const FbxBlendShapeChannel* model = source.GetBlendShapeChannel(j);
        channel = FbxBlendShapeChannel::Create(manager, model != nullptr ? model->GetName() : "");
        if (channel == nullptr || !blendShape->AddBlendShapeChannel(channel)) return nullptr;
    }
    return channel;
}

// Full weights can be fewer than the target shapes. With two weights and three shapes, the third
// shape gets 100.
double TessFullWeight(const FbxBlendShapeChannel& channel, int32_t k)
{
    return k < channel.GetFullWeightsCount() ? channel.GetTargetShapeFullWeights()[k] : 100.0;
}

// Visits every target shape of the source with its blend shape, channel and full weight, making the destination's
// blend shape and channel first; shared with the transfer through a weighted map.
template <typename F>
void TessForEachTarget(FbxManager* manager, FbxGeometry& source, FbxGeometry& destination, F&& visit)
{
    const int32_t blendShapes = source.GetDeformerCount(FbxDeformer::eBlendShape);
    for (int32_t i = 0; i < blendShapes; ++i) {
        auto* blendShape = FbxDeformCast<FbxBlendShape>(source.GetDeformer(i, FbxDeformer::eBlendShape));
        if (blendShape == nullptr) continue;
        for (int32_t j = 0; j < blendShape->GetBlendShapeChannelCount(); ++j) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(j);
            if (channel == nullptr) continue;
            for (int32_t k = 0; k < channel->TargetShapeCount(); ++k) {
                FbxShape* shape = channel->GetTargetShape(k);
                // The destination channel is made only once a real target shape is found, so a
                // source channel without shapes creates nothing. When blend shape or channel
                // cannot be made, the shape is skipped and the walk goes on.
                if (shape == nullptr || TessChannelLike(manager, destination, i, *blendShape, j) == nullptr) continue;
                visit(i, j, *shape, TessFullWeight(*channel, k));
            }
        }
    }
}

// A clone of the shape for another geometry; null unless the clone is an FbxShape (a foreign clone is destroyed).
FbxShape* TessCloneShape(const FbxShape& shape)
{
    FbxObject* clone = shape.Clone(0);
    auto* copy = FbxDeformCast<FbxShape>(clone);
    if (copy == nullptr && clone != nullptr) clone->Destroy();
    // The index list names control points of the source surface. It is dropped because the callers
    // fill the clone with one point for each destination point, the layout TessShapePoints reads
    // when the index count is 0.
    if (copy != nullptr) copy->SetControlPointIndicesCount(0);
    return copy;
}

} // namespace

// ---- conversions ----

FbxMesh* FbxMeshConversion::NewMeshLike(FbxGeometry* surface)
{
    if (surface == nullptr || mManager == nullptr) return nullptr;
    FbxMesh* mesh = FbxMesh::Create(mManager, "");
    if (mesh == nullptr) return nullptr;
    // The copied layers are only a starting point: TessWriteSamples resets the normals in layer 0,
    // and BuildGridPolygons appends its own UVs to a copied diffuse element if there is one.
    mesh->CopyLayers(*surface);
    mesh->CopyPivot(*surface);
    return mesh;
}

namespace {

// Steps 1 to 6 of a conversion: the mesh with its samples and the mapping from the surface's control points to
// them. Null, nothing left behind, when the sampler cannot be set up or refuses the grid.
FbxMesh* TessSampleSurface(FbxMeshConversion& conversion, FbxGeometry& surface, int32_t level, TessSampler& sampler,
                           std::unique_ptr<FbxWeightedMapping>& mapping)
{
    // Everything that can refuse the surface is checked before the mesh exists, so these failures
    // leave no object to destroy.
    if (!TessConfigure(surface, level, sampler) || sampler.evaluator->IsRefused()) return nullptr;
    FbxMesh* mesh = conversion.NewMeshLike(&surface);
    if (mesh == nullptr) return nullptr;
    FbxSurfaceEvaluator& evaluator = *sampler.evaluator;
    const int32_t nu = evaluator.GetUCount();
    const int32_t nv = evaluator.GetVCount();
    TessWriteSamples(*mesh, evaluator, nu, nv);
    // The mapping runs from the surface's control points as sources to the mesh's points as
    // destinations. Skin and shape transfer both rely on this direction, so the counts must not be
    // swapped.
    mapping = std::make_unique<FbxWeightedMapping>(surface.GetControlPointsCount(), mesh->GetControlPointsCount());
    evaluator.EvaluateWeightedMapping(*mapping);
    return mesh;
}

// The whole conversion of a NURBS or a patch: samples, blend shapes, skin, grid polygons.
FbxMesh* TessConvert(FbxMeshConversion& conversion, FbxGeometry* surface)
{
    if (surface == nullptr) return nullptr;
    TessSampler sampler;
    std::unique_ptr<FbxWeightedMapping> mapping;
    // Level 1 leaves the surface's own U and V steps unscaled.
    FbxMesh* mesh = TessSampleSurface(conversion, *surface, 1, sampler, mapping);
    if (mesh == nullptr) return nullptr;
    FbxSurfaceEvaluator& evaluator = *sampler.evaluator;
    const int32_t nu = evaluator.GetUCount();
    const int32_t nv = evaluator.GetVCount();
    // Shapes are resampled with the evaluator itself and so follow the surface exactly as the mesh
    // does, while skin weights have no surface to sample and go through the mapping. The evaluator
    // is still needed afterwards for the closed flags of the grid.
    conversion.TessellateBlendShapes(surface, mesh, &evaluator, sampler.uCount, sampler.vCount);
    conversion.TransferSkin(surface, mesh, mapping.get());
    conversion.BuildGridPolygons(mesh, &evaluator, nu, nv, false);
    return mesh;
}

} // namespace

// Both public conversions share TessConvert, which tells the two kinds apart in TessConfigure. A
// null surface gives a null mesh.
FbxMesh* FbxMeshConversion::ConvertNurbsToMesh(FbxNurbs* nurbs) { return TessConvert(*this, nurbs); }

FbxMesh* FbxMeshConversion::ConvertPatchToMesh(FbxPatch* patch) { return TessConvert(*this, patch); }

bool FbxMeshConversion::AddTessellatedMesh(FbxNode* node, int32_t level)
{
    if (node == nullptr || level <= 0) return false;
    auto* surface = AsGeometry(node->GetNodeAttribute());
    if (surface == nullptr || (AsNurbs(surface) == nullptr && AsPatch(surface) == nullptr)) return false;
    TessSampler sampler;
    std::unique_ptr<FbxWeightedMapping> mapping;
    FbxMesh* mesh = TessSampleSurface(*this, *surface, level, sampler, mapping);
    if (mesh == nullptr) return false;
    BuildGridPolygons(mesh, sampler.evaluator.get(), sampler.evaluator->GetUCount(), sampler.evaluator->GetVCount(),
                      false);
    // Unlike the direct conversion, this path moves the blend shapes through the weighted map
    // instead of resampling them. The result can be false with the mesh already on the node, when
    // a link or the transfer fails after the attribute was added, so the check below asks the node
    // and not the result.
    const bool connected = ConnectAlternateGeometry(node, surface, mesh, mapping.get(), true);
    // A mesh that never reached the node would be left to the manager alone.
    if (node->GetAttributeIndex(mesh) < 0) mesh->Destroy();
    return connected;
}

// ---- grid polygons and weights ----

void FbxMeshConversion::BuildGridPolygons(FbxMesh* mesh, FbxSurfaceEvaluator* evaluator, int32_t nu, int32_t nv,
                                          bool reversed)
{
    if (mesh == nullptr || evaluator == nullptr || nu <= 0 || nv <= 0) return;
    // Point indices in the polygons run up to nu * nv - 1, so a mesh with fewer control points
    // gets no polygons at all.
    if (static_cast<int64_t>(nu) * nv > mesh->GetControlPointsCount()) return;
    FbxGeometryLayer* layer = mesh->GetLayerOfType(0, kFbxLayerTextureDiffuse, true);
    FbxUVChannel* uvs = layer != nullptr ? layer->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    if (uvs == nullptr) {
        if (mesh->GetLayerCount() == 0 && mesh->CreateLayer() < 0) return;
        layer = mesh->GetLayer(0);
        uvs = FbxUVChannel::Create(mesh, "");
        if (uvs == nullptr) return;
        layer->StoreUVElement(uvs, kFbxLayerTextureDiffuse);
    }
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // Polygon building records UV indices in layer 0's diffuse element only; another layer's is written here.
    FbxLayerChannelArray* extraIndices = layer != mesh->GetLayer(0) ? uvs->GetIndexArray() : nullptr;
    FbxLayerChannelArray* direct = uvs->GetDirectArray();

    const bool cu = evaluator->GetUClosed();
    const bool cv = evaluator->GetVClosed();
    // A closed direction has one more cell than an open one, because the last column joins the
    // first. With nu = 4, an open grid divides by 3 and its last column has u = 3/3 = 1; a closed
    // one divides by 4 and its joining cell runs from 3/4 to 4/4.
    const double du = cu ? nu : nu - 1;
    const double dv = cv ? nv : nv - 1;
    auto cell = [&](int32_t i, int32_t j) {
        // Each cell appends four UV values of its own, shared by its two triangles but not with
        // neighbouring cells. Starting from the current count keeps UVs already in the element
        // valid.
        const int32_t base = direct->GetCount();
        // These corners are the A, B, C and D of the triangle orders below.
        const int32_t corner[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
        int32_t point[4];
        for (int32_t k = 0; k < 4; ++k) {
            FbxVec2d uv(du > 0 ? corner[k][0] / du : 0.0, dv > 0 ? corner[k][1] / dv : 0.0);
            direct->Add(&uv, kFbxDouble2Type);
            // Only the point index wraps, not the UV. In a U-closed grid with nu = 4, the corner
            // (4, 1) uses point 1 * 4 + 0 = 4, the first of row 1, yet has u = 1, so the texture
            // does not run backwards across the seam.
            point[k] = (corner[k][1] % nv) * nu + corner[k][0] % nu;
        }
        // A, C, B and B, C, D; reversed A, B, C and B, D, C.
        static const int32_t kForward[2][3] = {{0, 2, 1}, {1, 2, 3}};
        static const int32_t kReversed[2][3] = {{0, 1, 2}, {1, 3, 2}};
        const auto& order = reversed ? kReversed : kForward;
        for (const auto& triangle : order) {
            mesh->BeginPolygon(-1, -1, -1, true);
            for (const int32_t k : triangle) {
                mesh->AddPolygon(point[k], base + k);
                if (extraIndices != nullptr) AddIntValue(extraIndices, base + k);
            }
            mesh->EndPolygon();
        }
    };
    // An open grid of 4 by 3 samples gives 3 * 2 = 6 cells and 12 triangles. Closed in U, each row
    // gains the cell from the last column back to the first, giving 8 cells and 16 triangles.
    auto row = [&](int32_t j) {
        for (int32_t i = 0; i + 1 < nu; ++i) cell(i, j);
        if (cu) cell(nu - 1, j);
    };
    for (int32_t j = 0; j + 1 < nv; ++j) row(j);
    if (cv) row(nv - 1);
}

void FbxMeshConversion::SetControlPointWeightsToOne(FbxGeometryBase* geometry)
{
    if (geometry == nullptr) return;
    FbxVec4d* points = geometry->GetControlPoints();
    for (int32_t i = 0; points != nullptr && i < geometry->GetControlPointsCount(); ++i) points[i].w = 1.0;
}

void FbxMeshConversion::SetNormalWeightsToOne(FbxGeometryBase* geometry)
{
    if (geometry == nullptr) return;
    FbxGeometryLayer* layer = geometry->GetLayerOfType(0, kFbxLayerNormal);
    FbxVec4dChannel* normals = layer != nullptr ? layer->GetNormals() : nullptr;
    FbxLayerChannelArray* direct = normals != nullptr ? normals->GetDirectArray() : nullptr;
    if (direct == nullptr) return;
    const int32_t count = direct->GetCount();
    if (count <= 0) return;
    // Every exit above happens before the lock is taken, and a failed lock returns without one to
    // release, so lock and unlock stay paired.
    void* data = direct->LockData(kFbxLockReadWrite, kFbxDouble4Type);
    if (data == nullptr) return;
    auto* values = static_cast<FbxVec4d*>(data);
    for (int32_t i = 0; i < count; ++i) values[i].w = 1.0;
    direct->UnlockData(&data, kFbxDouble4Type);
}

// ---- deformers ----

void FbxMeshConversion::TessellateBlendShapes(FbxGeometry* source, FbxMesh* mesh, FbxSurfaceEvaluator* evaluator,
                                              int32_t uCount, int32_t vCount)
{
    if (source == nullptr || mesh == nullptr || evaluator == nullptr) return;
    const int32_t nu = evaluator->GetUCount();
    const int32_t nv = evaluator->GetVCount();
    TessForEachTarget(mManager, *source, *mesh, [&](int32_t i, int32_t j, FbxShape& shape, double fullWeight) {
        const std::vector<FbxVec4d> points = TessShapePoints(*source, shape);
        FbxShape* clone = TessCloneShape(shape);
        if (clone == nullptr) return;
        // The evaluator now points into a vector that dies when this visit ends. The vector has as
        // many points as the source, so the grid size accepted for the source fits it too.
        evaluator->SetControlPoints(points.data(), uCount, vCount);
        TessWriteSamples(*clone, *evaluator, nu, nv);
        if (!mesh->AddShape(i, j, clone, fullWeight)) clone->Destroy();
    });
    // Puts the source's own points back, since the evaluator would otherwise keep a pointer to the
    // freed points of the last shape.
    evaluator->SetControlPoints(source->GetControlPoints(), uCount, vCount);
}

void FbxMeshConversion::TransferSkin(FbxGeometry* source, FbxGeometry* destination, FbxWeightedMapping* mapping)
{
    if (source == nullptr || destination == nullptr) return;
    // Only the first skin of the source is carried over.
    auto* skin = FbxDeformCast<FbxSkin>(source->GetDeformer(0, FbxDeformer::eSkin));
    FbxDynArray<FbxCluster*> clusters;
    if (skin != nullptr) {
        for (int32_t i = 0; i < skin->GetClusterCount(); ++i)
            if (FbxCluster* cluster = skin->GetCluster(i)) clusters.Add(cluster);
    }
    // The destination's skins go even when the source has none, so both end up without a skin. The
    // loop reads index 0 each time because destroying a skin shortens the list, and a null entry
    // ends it rather than looping forever.
    while (destination->GetDeformerCount(FbxDeformer::eSkin) > 0) {
        FbxDeformer* old = destination->GetDeformer(0, FbxDeformer::eSkin);
        if (old == nullptr) break;
        old->Destroy();
    }
    if (skin == nullptr || mapping == nullptr) return;

    FbxDynArray<FbxCluster*> remapped;
    RemapClusters(clusters, source->GetControlPointsCount(), remapped, destination->GetControlPointsCount(), mapping);
    FbxObject* cloned = skin->Clone(0);
    auto* copy = FbxDeformCast<FbxSkin>(cloned);
    if (copy == nullptr) {
        if (cloned != nullptr) cloned->Destroy();
        // Until they are added to a skin, the remapped clusters belong to this function alone, so
        // a failed clone must destroy them here.
        for (FbxCluster* cluster : remapped) cluster->Destroy();
        return;
    }
    // The clone came with copies of the source's clusters: they make way for the remapped ones.
    while (copy->GetClusterCount() > 0) {
        FbxCluster* cluster = copy->GetCluster(0);
        // A cluster that cannot be removed would keep the count above zero, so the loop stops
        // there. Removal comes before Destroy so that the skin no longer lists the cluster.
        if (cluster == nullptr || copy->RemoveCluster(cluster) == nullptr) break;
        cluster->Destroy();
    }
    for (FbxCluster* cluster : remapped) copy->AddCluster(cluster);
    destination->AttachDeformer(copy);
}

void FbxMeshConversion::RemapClusters(const FbxDynArray<FbxCluster*>& clusters, int32_t sourceCount,
                                      FbxDynArray<FbxCluster*>& out, int32_t destinationCount,
                                      FbxWeightedMapping* mapping)
{
    if (mapping == nullptr || clusters.GetCount() == 0 || mManager == nullptr) return;
    // The first cluster's link mode decides for all of them.
    const int32_t linkMode = clusters[0] != nullptr ? clusters[0]->GetLinkMode() : FbxCluster::eNormalize;
    // This changes the caller's mapping in place. TransferDeformersThroughMap passes the same
    // mapping on to the blend shapes, which then see the normalized weights.
    mapping->Normalize(FbxWeightedMapping::eDestination, true);

    const int32_t clusterCount = clusters.GetCount();
    // Clusters are the sources and control points the destinations, so normalizing by destination
    // below works on one control point across all its clusters, not on one cluster.
    FbxWeightedMapping influence(clusterCount, sourceCount);
    for (int32_t i = 0; i < clusterCount; ++i) {
        const FbxCluster* cluster = clusters[i];
        if (cluster == nullptr) continue;
        const int32_t* indices = cluster->GetControlPointIndices();
        const double* weights = cluster->GetControlPointWeights();
        for (int32_t k = 0; k < cluster->GetControlPointIndicesCount(); ++k) {
            // Indices come from files: one outside the source's control points is skipped.
            if (indices[k] < 0 || indices[k] >= sourceCount) continue;
            influence.Add(i, indices[k], weights[k]);
        }
    }
    if (linkMode == FbxCluster::eNormalize) influence.Normalize(FbxWeightedMapping::eDestination, true);

    std::vector<double> sums(static_cast<size_t>(destinationCount > 0 ? destinationCount : 0));
    for (int32_t i = 0; i < clusterCount; ++i) {
        FbxCluster* old = clusters[i];
        FbxCluster* cluster = FbxCluster::Create(mManager, "");
        if (cluster == nullptr) continue;
        if (old != nullptr) {
            if (const FbxNode* link = old->GetLink()) cluster->SetLink(link);
            cluster->SetAssociateModel(old->SrcModelReferenceNode());
            cluster->SetUserData(old->GetUserDataID().GetChars(), old->GetUserData().GetChars());
            FbxAffineMatrix matrix;
            cluster->StoreMeshBindMatrix(old->GetTransformMatrix(matrix));
            cluster->StoreLinkBindMatrix(old->GetTransformLinkMatrix(matrix));
            cluster->StoreAssociateModelMatrix(old->GetTransformAssociateModelMatrix(matrix));
        }
        // Weights in normalize mode have already been normalized per control point above, so the
        // new cluster is marked as totalling one. Other modes are kept as they are.
        cluster->SetLinkMode(linkMode == FbxCluster::eNormalize ? FbxCluster::eTotalOne : linkMode);
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int32_t k = 0; k < influence.GetRelationCount(FbxWeightedMapping::eSource, i); ++k) {
            const FbxWeightedMapping::Element* p = influence.GetRelation(FbxWeightedMapping::eSource, i, k);
            for (int32_t r = 0; r < mapping->GetRelationCount(FbxWeightedMapping::eSource, p->mIndex); ++r) {
                const FbxWeightedMapping::Element* t = mapping->GetRelation(FbxWeightedMapping::eSource, p->mIndex, r);
                if (t->mIndex < 0 || t->mIndex >= destinationCount) continue;
                // Each influence is chained through the control point to the sample. Weight 0.5 on
                // a point that reaches sample 7 with 0.4 adds 0.2, and weight 1.0 on another
                // reaching it with 0.6 adds 0.6, for a total of 0.8. Absolute values keep opposite
                // signs from cancelling.
                sums[static_cast<size_t>(t->mIndex)] += std::fabs(p->mWeight * t->mWeight);
            }
        }
        // Only samples that received some influence are listed. A cluster that reaches none is
        // still passed on, empty, with its link and bind matrices.
        for (int32_t t = 0; t < destinationCount; ++t)
            if (sums[static_cast<size_t>(t)] != 0.0) cluster->AddControlPointIndex(t, sums[static_cast<size_t>(t)]);
        out.Add(cluster);
    }
}

void FbxMeshConversion::TransferShapesThroughMapping(FbxGeometry* source, FbxGeometry* destination,
                                                     FbxWeightedMapping* mapping)
{
    if (source == nullptr || destination == nullptr || mapping == nullptr) return;
    const int32_t count = destination->GetControlPointsCount();
    TessForEachTarget(mManager, *source, *destination, [&](int32_t i, int32_t j, FbxShape& shape, double fullWeight) {
        const std::vector<FbxVec4d> points = TessShapePoints(*source, shape);
        FbxShape* clone = TessCloneShape(shape);
        if (clone == nullptr) return;
        clone->InitControlPoints(count);
        clone->ResetNormalElement(0);
        FbxVec4d* out = clone->GetControlPoints();
        for (int32_t t = 0; out != nullptr && t < count; ++t) {
            // Each destination point is the weighted sum of the full shape points that influence
            // it, with weights used as the mapping holds them. Weights 0.25 and 0.75 on x values 4
            // and 8 give 1 + 6 = 7. A point without relations stays at the origin.
            FbxVec4d sum(0.0, 0.0, 0.0, 1.0);
            for (int32_t r = 0; r < mapping->GetRelationCount(FbxWeightedMapping::eDestination, t); ++r) {
                const FbxWeightedMapping::Element* e = mapping->GetRelation(FbxWeightedMapping::eDestination, t, r);
                if (e->mIndex < 0 || static_cast<size_t>(e->mIndex) >= points.size()) continue;
                const FbxVec4d& p = points[static_cast<size_t>(e->mIndex)];
                sum.x += e->mWeight * p.x;
                sum.y += e->mWeight * p.y;
                sum.z += e->mWeight * p.z;
            }
            out[t] = sum;
        }
        SetControlPointWeightsToOne(clone);
        SetNormalWeightsToOne(clone);
        if (!destination->AddShape(i, j, clone, fullWeight)) clone->Destroy();
    });
}

// ---- alternate geometry on a node ----

bool FbxMeshConversion::ConnectAlternateGeometry(FbxNode* node, FbxGeometry* source, FbxGeometry* newGeometry,
                                                 const FbxWeightedMapping* mapping, bool transfer)
{
    if (node == nullptr || source == nullptr || newGeometry == nullptr || mManager == nullptr) return false;
    // The source must already be an attribute of the node and the new geometry must not be, so the
    // same geometry cannot be added twice.
    if (node->GetAttributeIndex(source) < 0 || node->GetAttributeIndex(newGeometry) >= 0) return false;
    if (!node->AddNodeAttribute(newGeometry)) return false;
    // Without a mapping, attaching the geometry is the whole job: no map is made and no deformers
    // move, even when transfer is set.
    if (mapping == nullptr) return true;
    FbxGeometryWeightedMap* map = FbxGeometryWeightedMap::Create(mManager, "");
    if (map == nullptr) return false;
    map->SetValues(mapping);
    // The links run from source to map to new geometry. They must exist before the transfer, which
    // finds the map through the new geometry and checks that it leads back to this source. Both
    // links are tried even if the first fails.
    const bool fromSource = map->RootProperty().ConnectSrcObject(source);
    const bool toNew = newGeometry->RootProperty().ConnectSrcObject(map);
    bool result = fromSource && toNew;
    if (transfer) result = result && TransferDeformersThroughMap(node, source, newGeometry);
    return result;
}

bool FbxMeshConversion::TransferDeformersThroughMap(FbxNode* node, FbxGeometry* source, FbxGeometry* newGeometry)
{
    if (node == nullptr || source == nullptr || newGeometry == nullptr) return false;
    if (node->GetAttributeIndex(source) < 0 || node->GetAttributeIndex(newGeometry) < 0) return false;
    FbxGeometryWeightedMap* map = newGeometry->GetSourceGeometryWeightedMap();
    // The map must come from this very source and hold values; one that belongs to another
    // geometry would pair the wrong control points.
    if (map == nullptr || map->GetSourceGeometry() != source || map->GetValues() == nullptr) return false;
    // The skin goes first, as remapping its clusters normalizes the shared mapping that the shapes
    // then use. Animation is copied last, after the shape transfer has made the destination's
    // channels.
    TransferSkin(source, newGeometry, map->GetValues());
    TransferShapesThroughMapping(source, newGeometry, map->GetValues());
    CopyShapeAnimation(FbxDeformCast<FbxScene>(node->GetScene()), source, newGeometry);
    return true;
}

} // namespace Tessarine::fbx

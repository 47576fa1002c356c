// Surface type conversions of FbxMeshConversion: patches into NURBS or NURBS surfaces, NURBS into NURBS surfaces
// and back, transposed copies that exchange U and V, and the replacement of a node's geometry by the result.

#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <vector>

namespace Tessarine::fbx {

namespace {

// NURBS form and order of a patch direction; false for the types that are not converted.
bool ConvertPatchDirection(int32_t type, bool closed, int32_t& order, int32_t& form)
{
    // Order is degree plus one, so the two cubic types get 4 and the linear type 2. A Bezier
    // direction comes out open even when the patch is closed. On false, order and form stay
    // unwritten and must not be read.
    switch (type) {
    case FbxPatch::eBezier:
        order = 4;
        form = FbxNurbs::eOpen;
        return true;
    case FbxPatch::eBSpline:
        order = 4;
        form = closed ? FbxNurbs::ePeriodic : FbxNurbs::eOpen;
        return true;
    case FbxPatch::eLinear:
        order = 2;
        form = closed ? FbxNurbs::eClosed : FbxNurbs::eOpen;
        return true;
    default:
        return false;
    }
}

// Whether the knot vector of a direction can be laid out for the patch type: a Bezier direction needs at least
// eight knots (four control points), a linear one four.
bool ConvertKnotsFit(int32_t type, int32_t knotCount)
{
    // These minimums match the ones in DefaultKnotVectors, which writes nothing into a shorter
    // vector. A direction that passes here is therefore sure to get its knots filled in.
    if (type == FbxPatch::eBezier) return knotCount >= 8;
    if (type == FbxPatch::eLinear) return knotCount >= 4;
    return knotCount >= 1;
}

// Surface forms other than periodic (0) and closed (1) become open (2).
int32_t ConvertForm(int32_t form) { return form == 0 || form == 1 ? form : 2; }

// The control-point index of grid point d (d = v * nU + u) in the transposed grid; d itself outside the grid.
int32_t ConvertTransposedIndex(int32_t d, int32_t nU, int32_t nV)
{
    // The product is formed in 64 bits, because two large counts could overflow an int32_t.
    // Indices outside the grid come back unchanged, so a stray index stays what it was.
    if (d < 0 || nU <= 0 || nV <= 0 || static_cast<int64_t>(d) >= static_cast<int64_t>(nU) * nV) return d;
    // With nU = 3 and nV = 2, index 4 is u = 1, v = 1; the transposed grid is 2 wide, so the point
    // moves to 1 * 2 + 1 = 3.
    return (d % nU) * nV + d / nU;
}

// As many knots as both vectors hold.
void ConvertCopyKnots(double* to, int32_t toCount, const double* from, int32_t fromCount)
{
    // Taking the smaller count keeps both arrays within bounds; if the target is longer, its
    // remaining knots keep the values they had.
    if (to != nullptr && from != nullptr) std::copy(from, from + std::min(toCount, fromCount), to);
}

// Exchanges U and V of `copy`, which holds the same grid as `source` (T is FbxNurbs or FbxNurbsSurface): orders,
// counts, forms, steps and knots swap sides and the control points are transposed. False when the new grid cannot
// be sized (the copy is then left as it was).
template <typename T>
bool ConvertTransposeGrid(T& copy, const T& source)
{
    const int32_t nU = source.GetUCount();
    const int32_t nV = source.GetVCount();
    // The transposing loop below reads nU * nV source points with no further check, so a source
    // holding fewer is turned down before the copy is touched.
    if (static_cast<int64_t>(nU) * nV > source.GetControlPointsCount()) return false;
    // The orders go in before the grid is sized, as in the other two builders here, since a knot
    // count depends on the order as well as on point count and form.
    copy.SetOrder(source.GetVOrder(), source.GetUOrder());
    if (!copy.InitControlPoints(nV, source.GetNurbsVType(), nU, source.GetNurbsUType())) return false;
    copy.SetStep(source.GetVStep(), source.GetUStep());
    // The U side of the copy now has the V layout of the source, so each vector is filled from the
    // opposite direction.
    ConvertCopyKnots(copy.UKnotArray(), copy.UKnotCount(), source.VKnotArray(), source.VKnotCount());
    ConvertCopyKnots(copy.VKnotArray(), copy.VKnotCount(), source.UKnotArray(), source.UKnotCount());
    const FbxVec4d* from = source.GetControlPoints();
    FbxVec4d* to = copy.GetControlPoints();
    // The new grid has nU rows of nV points. With nU = 3 and nV = 2, v = 1 and u = 1 give to[3] =
    // from[4], the same move ConvertTransposedIndex makes for index 4. Reading from the separate
    // source object means no point is overwritten before it is used.
    for (int32_t v = 0; to != nullptr && v < nU; ++v)
        for (int32_t u = 0; u < nV; ++u) to[v * nV + u] = from[u * nU + v];
    return true;
}

// FbxNurbs also swaps its multiplicities.
void ConvertTransposeMultiplicities(FbxNurbs& copy, const FbxNurbs& source)
{
    // Has to run after ConvertTransposeGrid: by then the U count of the copy is the V count of the
    // source, which is how many entries are taken from the V vector. Called earlier, the lengths
    // would belong to the wrong direction.
    const int32_t* fromU = source.GetUMultiplicityVector();
    const int32_t* fromV = source.GetVMultiplicityVector();
    if (copy.GetUMultiplicityVector() != nullptr && fromV != nullptr)
        std::copy(fromV, fromV + copy.GetUCount(), copy.GetUMultiplicityVector());
    if (copy.GetVMultiplicityVector() != nullptr && fromU != nullptr)
        std::copy(fromU, fromU + copy.GetVCount(), copy.GetVMultiplicityVector());
}

// The first skin's cluster indices follow the transposition.
void ConvertRemapClusterIndices(FbxGeometry& geometry, int32_t nU, int32_t nV)
{
    // Only the skin at index 0 is handled. nU and nV are the counts before the exchange, because
    // the cluster indices still refer to the old grid.
    auto* skin = FbxDeformCast<FbxSkin>(geometry.GetDeformer(0, FbxDeformer::eSkin));
    if (skin == nullptr) return;
    for (int32_t i = 0; i < skin->GetClusterCount(); ++i) {
        FbxCluster* cluster = skin->GetCluster(i);
        // A null cluster leaves indices null, and the loop condition tests that first, so the
        // cluster is not dereferenced.
        int32_t* indices = cluster != nullptr ? cluster->GetControlPointIndices() : nullptr;
        for (int32_t k = 0; indices != nullptr && k < cluster->GetControlPointIndicesCount(); ++k)
            indices[k] = ConvertTransposedIndex(indices[k], nU, nV);
    }
}

// Also takes the counts from before the exchange. Each shape is handled on its own, so sparse
// shapes and full-grid shapes can be mixed in one geometry.
void ConvertTransposeShapes(FbxGeometry& geometry, int32_t nU, int32_t nV)
{
    for (int32_t s = 0; s < geometry.GetShapeCount(); ++s)
        FbxMeshConversion::TransposeShapeControlPoints(geometry.GetShapeAtGlobalIndex(s), nU, nV);
}

// Orders, counts with forms, control points, knots, steps and the two flags of one NURBS grid kind into the
// other; then deformers, layers and pivot. False when the grid cannot be sized.
template <typename To, typename From>
bool ConvertCopyGrid(To& to, const From& from)
{
    // Unlike ConvertTransposeGrid this keeps U as U and V as V. Callers that need the directions
    // exchanged pass in a source that is already transposed.
    to.SetOrder(from.GetUOrder(), from.GetVOrder());
    // Each class has its own EType, so the form crosses over as a number, and ConvertForm first
    // folds whatever is neither 0 nor 1 into 2.
    if (!to.InitControlPoints(from.GetUCount(), static_cast<typename To::EType>(ConvertForm(from.GetNurbsUType())),
                              from.GetVCount(), static_cast<typename To::EType>(ConvertForm(from.GetNurbsVType()))))
        return false;
    // Sizing may leave the two grids with different point totals; the smaller one bounds the copy.
    const int32_t points = std::min(to.GetControlPointsCount(), from.GetControlPointsCount());
    if (points > 0) std::copy(from.GetControlPoints(), from.GetControlPoints() + points, to.GetControlPoints());
    ConvertCopyKnots(to.UKnotArray(), to.UKnotCount(), from.UKnotArray(), from.UKnotCount());
    ConvertCopyKnots(to.VKnotArray(), to.VKnotCount(), from.VKnotArray(), from.VKnotCount());
    to.SetStep(from.GetUStep(), from.GetVStep());
    to.SetApplyFlipUV(from.GetApplyFlipUV());
    to.SetApplyFlipLinks(from.GetApplyFlipLinks());
    to.CopyDeformers(from);
    to.CopyLayers(from);
    to.CopyPivot(from);
    return true;
}

// Builds a NURBS kind from a patch; null for unconvertible types or directions too short for their knots.
template <typename T>
T* ConvertBuildFromPatch(FbxManager* manager, FbxPatch* patch)
{
    // All tests that depend on the patch alone come before Create, so once the object exists only
    // a failed InitControlPoints has to destroy it again.
    if (patch == nullptr || manager == nullptr) return nullptr;
    // Left uninitialised on purpose of the calls below: both must succeed before any of the four
    // is read, and the || stops at the first that fails.
    int32_t uOrder, uForm, vOrder, vForm;
    if (!ConvertPatchDirection(patch->GetPatchUType(), patch->GetUClosed(), uOrder, uForm)
        || !ConvertPatchDirection(patch->GetPatchVType(), patch->GetVClosed(), vOrder, vForm))
        return nullptr;
    const int32_t uCount = patch->GetUCount();
    const int32_t vCount = patch->GetVCount();
    const int32_t uKnots = FbxNurbsKnotCount(uCount, uOrder, FbxNurbsCurveFormOf(uForm));
    const int32_t vKnots = FbxNurbsKnotCount(vCount, vOrder, FbxNurbsCurveFormOf(vForm));
    if (!ConvertKnotsFit(patch->GetPatchUType(), uKnots) || !ConvertKnotsFit(patch->GetPatchVType(), vKnots))
        return nullptr;
    T* result = T::Create(manager, "");
    if (result == nullptr) return nullptr;
    result->SetOrder(uOrder, vOrder);
    if (!result->InitControlPoints(uCount, static_cast<typename T::EType>(uForm), vCount,
                                   static_cast<typename T::EType>(vForm))) {
        result->Destroy();
        return nullptr;
    }
    result->CopyDeformers(*patch);
    result->CopyLayers(*patch);
    result->CopyPivot(*patch);
    result->SetStep(patch->GetUStep(), patch->GetVStep());
    // The patch supplies no knots of its own here; they are generated from its type, after
    // InitControlPoints has given the vectors their length.
    FbxMeshConversion::DefaultKnotVectors(result->UKnotArray(), result->UKnotCount(), patch->GetPatchUType());
    FbxMeshConversion::DefaultKnotVectors(result->VKnotArray(), result->VKnotCount(), patch->GetPatchVType());
    const int32_t points = std::min(result->GetControlPointsCount(), patch->GetControlPointsCount());
    FbxVec4d* to = result->GetControlPoints();
    for (int32_t i = 0; i < points; ++i) to[i] = patch->GetControlPoints()[i];
    // Has to follow the loop above, which assigns whole points including w and would otherwise
    // overwrite the weights.
    FbxMeshConversion::SetControlPointWeightsToOne(result);
    return result;
}

} // namespace

// Fills a vector the caller has already allocated. A null or empty vector, an unlisted type, or a
// count below the type's minimum leaves the memory as it was, without any signal, which is why
// ConvertBuildFromPatch checks the counts beforehand.
void FbxMeshConversion::DefaultKnotVectors(double* knots, int32_t count, int32_t patchType)
{
    if (knots == nullptr || count <= 0) return;
    switch (patchType) {
    case FbxPatch::eBezier:
        if (count < 8) return;
        // Four equal knots at either end clamp the curve to its end points, with steps of one
        // between. Eight knots give 0 0 0 0 1 1 1 1, ten give 0 0 0 0 1 2 3 3 3 3.
        for (int32_t k = 0; k < count; ++k) knots[k] = k < 4 ? 0.0 : k >= count - 4 ? count - 7 : k - 3;
        return;
    case FbxPatch::eBSpline:
        // Evenly spaced with no repeated ends: five knots give 0 1 2 3 4.
        for (int32_t k = 0; k < count; ++k) knots[k] = k;
        return;
    case FbxPatch::eLinear:
        if (count < 4) return;
        // The same clamping with two equal knots per end, as order 2 needs: four knots give 0 0 1
        // 1, six give 0 0 1 2 3 3.
        for (int32_t k = 0; k < count; ++k) knots[k] = k < 2 ? 0.0 : k >= count - 2 ? count - 3 : k - 1;
        return;
    default:
        return;
    }
}

FbxNurbs* FbxMeshConversion::BuildNurbsFromPatch(FbxPatch* patch)
{
    return ConvertBuildFromPatch<FbxNurbs>(mManager, patch);
}

FbxNurbsSurface* FbxMeshConversion::BuildNurbsSurfaceFromPatch(FbxPatch* patch)
{
    return ConvertBuildFromPatch<FbxNurbsSurface>(mManager, patch);
}

FbxNurbs* FbxMeshConversion::ConvertPatchToNurbs(FbxPatch* patch)
{
    FbxNurbs* nurbs = BuildNurbsFromPatch(patch);
    // The shapes arrive through CopyDeformers with whatever weights they had, and a rational
    // surface divides by weights, so those at or below zero are replaced. BuildNurbsFromPatch
    // alone skips this step.
    if (nurbs != nullptr) FixShapeWeights(nurbs);
    return nurbs;
}

FbxNurbsSurface* FbxMeshConversion::ConvertPatchToNurbsSurface(FbxPatch* patch)
{
    FbxNurbsSurface* surface = BuildNurbsSurfaceFromPatch(patch);
    if (surface != nullptr) FixShapeWeights(surface);
    return surface;
}

// The flags are independent: exchange transposes the grid, remap moves the skin's cluster indices,
// and either one makes the shapes follow. With both off the result is a plain copy.
FbxNurbs* FbxMeshConversion::CopyNurbsTransposed(FbxNurbs* nurbs, bool exchange, bool remap)
{
    if (nurbs == nullptr || mManager == nullptr) return nullptr;
    FbxNurbs* copy = FbxNurbs::Create(mManager, "");
    if (copy == nullptr) return nullptr;
    copy->Copy(*nurbs);
    // Read from the source, because the counts of the copy are swapped once the exchange is done
    // while the helpers below expect the old ones.
    const int32_t nU = nurbs->GetUCount();
    const int32_t nV = nurbs->GetVCount();
    if (exchange) {
        if (!ConvertTransposeGrid(*copy, *nurbs)) {
            copy->Destroy();
            return nullptr;
        }
        ConvertTransposeMultiplicities(*copy, *nurbs);
    }
    if (remap) ConvertRemapClusterIndices(*copy, nU, nV);
    if (exchange || remap) ConvertTransposeShapes(*copy, nU, nV);
    return copy;
}

// Works like CopyNurbsTransposed, but keeps the source's name, adjusts the curves lying on the
// surface and attaches the copy to a node.
FbxNurbsSurface* FbxMeshConversion::CopyNurbsSurfaceTransposed(FbxNurbsSurface* surface, bool exchange, bool remap)
{
    if (surface == nullptr || mManager == nullptr) return nullptr;
    FbxNurbsSurface* copy = FbxNurbsSurface::Create(mManager, surface->GetName());
    if (copy == nullptr) return nullptr;
    copy->Copy(*surface);
    const int32_t nU = surface->GetUCount();
    const int32_t nV = surface->GetVCount();
    if (exchange && !ConvertTransposeGrid(*copy, *surface)) {
        copy->Destroy();
        return nullptr;
    }
    if (remap) ConvertRemapClusterIndices(*copy, nU, nV);
    if (exchange || remap) {
        ConvertTransposeShapes(*copy, nU, nV);
        // Curves on the surface are drawn in its U and V parameters, so once these trade places
        // each curve has to trade x and y to stay on the same spot. Nodes that carry no NURBS
        // curve are passed over.
        for (int32_t i = 0; i < copy->GetCurveOnSurfaceCount(); ++i) {
            FbxNode* node = copy->GetCurveOnSurface(i);
            auto* curve = node != nullptr ? FbxDeformCast<FbxNurbsCurve>(node->GetNodeAttribute()) : nullptr;
            if (curve != nullptr) SwapCurveOnSurfaceXY(curve);
        }
    }
    // The copy joins the source's first node as a further attribute. ConvertNurbsSurfaceToNurbs,
    // which needs it only for a moment, destroys it afterwards.
    if (FbxNode* node = surface->GetNode(0)) node->AddNodeAttribute(copy);
    return copy;
}

FbxNurbsSurface* FbxMeshConversion::ConvertNurbsToNurbsSurface(FbxNurbs* nurbs)
{
    if (nurbs == nullptr || mManager == nullptr) return nullptr;
    // The two kinds are converted with U and V exchanged, so the data goes through a temporary
    // transposed copy, and the caller's NURBS keeps its own grid.
    FbxNurbs* transposed = CopyNurbsTransposed(nurbs, true, true);
    if (transposed == nullptr) return nullptr;
    FbxNurbsSurface* surface = FbxNurbsSurface::Create(mManager, nurbs->GetName());
    if (surface != nullptr) CopyNurbsToNurbsSurface(surface, transposed);
    // The temporary is destroyed whether or not the surface could be created; by this point its
    // contents have been copied over.
    transposed->Destroy();
    return surface;
}

FbxNurbs* FbxMeshConversion::ConvertNurbsSurfaceToNurbs(FbxNurbsSurface* surface)
{
    if (surface == nullptr || mManager == nullptr) return nullptr;
    FbxNurbs* nurbs = FbxNurbs::Create(mManager, surface->GetName());
    if (nurbs == nullptr) return nullptr;
    // The flag decides the route: with it set the grid is taken over as it lies, otherwise it is
    // transposed first, the counterpart of the exchange in ConvertNurbsToNurbsSurface.
    if (surface->GetApplyFlipUV()) {
        CopyNurbsSurfaceToNurbs(nurbs, surface);
    } else {
        FbxNurbsSurface* transposed = CopyNurbsSurfaceTransposed(surface, true, true);
        if (transposed == nullptr) {
            // The still empty result was created first, so it has to be destroyed here too when
            // the transposition fails.
            nurbs->Destroy();
            return nullptr;
        }
        CopyNurbsSurfaceToNurbs(nurbs, transposed);
        transposed->Destroy();
    }
    SetControlPointWeightsToOne(nurbs);
    return nurbs;
}

void FbxMeshConversion::CopyNurbsSurfaceToNurbs(FbxNurbs* nurbs, const FbxNurbsSurface* surface)
{
    if (nurbs != nullptr && surface != nullptr) ConvertCopyGrid(*nurbs, *surface);
}

void FbxMeshConversion::CopyNurbsToNurbsSurface(FbxNurbsSurface* surface, const FbxNurbs* nurbs)
{
    if (nurbs != nullptr && surface != nullptr) ConvertCopyGrid(*surface, *nurbs);
}

// ---- in place on a node ----

namespace {

// Shared path of the four in-place conversions: Source is the attribute type the node must carry,
// and convert returns the new geometry or null. Every failure up to that point returns before the
// node's attribute is replaced.
template <typename Source, typename Convert>
bool ConvertInPlace(FbxMeshConversion& conversion, FbxNode* node, Convert&& convert)
{
    if (node == nullptr) return false;
    auto* source = FbxDeformCast<Source>(node->GetNodeAttribute());
    if (source == nullptr) return false;
    FbxGeometry* result = convert(source);
    if (result == nullptr) return false;
    return conversion.ReplaceGeometryInPlace(node, result);
}

} // namespace

bool FbxMeshConversion::ConvertPatchToNurbsInPlace(FbxNode* node)
{
    return ConvertInPlace<FbxPatch>(*this, node, [this](FbxPatch* p) { return ConvertPatchToNurbs(p); });
}

bool FbxMeshConversion::ConvertPatchToNurbsSurfaceInPlace(FbxNode* node)
{
    return ConvertInPlace<FbxPatch>(*this, node, [this](FbxPatch* p) { return ConvertPatchToNurbsSurface(p); });
}

bool FbxMeshConversion::ConvertNurbsToNurbsSurfaceInPlace(FbxNode* node)
{
    return ConvertInPlace<FbxNurbs>(*this, node, [this](FbxNurbs* n) { return ConvertNurbsToNurbsSurface(n); });
}

bool FbxMeshConversion::ConvertNurbsSurfaceToNurbsInPlace(FbxNode* node)
{
    return ConvertInPlace<FbxNurbsSurface>(*this, node,
                                           [this](FbxNurbsSurface* s) { return ConvertNurbsSurfaceToNurbs(s); });
}

bool FbxMeshConversion::ReplaceGeometryInPlace(FbxNode* node, FbxGeometry* geometry)
{
    if (node == nullptr || geometry == nullptr) return false;
    auto* old = AsGeometry(node->GetNodeAttribute());
    if (old == nullptr) return false;
    // The shape animation has to be carried over first, since ReplaceNodeAttribute destroys the
    // old geometry it is read from.
    CopyShapeAnimation(FbxDeformCast<FbxScene>(old->GetScene()), old, geometry);
    ReplaceNodeAttribute(node, geometry);
    return true;
}

void FbxMeshConversion::ReplaceNodeAttribute(FbxNode* node, FbxNodeAttribute* attribute)
{
    if (node == nullptr) return;
    FbxNodeAttribute* old = node->GetNodeAttribute();
    // Without the second test, replacing an attribute by itself would end in destroying the one
    // still in use. A node that has no attribute gets none from this call.
    if (old == nullptr || old == attribute) return;
    if (old->GetNodeCount() < 2) {
        node->SetNodeAttribute(attribute);
    } else {
        // An attribute can be shared by several nodes, and all of them switch. The holders are
        // collected beforehand, so that the replacing loop does not depend on the old attribute's
        // node list while assignments may be changing it.
        std::vector<FbxNode*> nodes;
        for (int32_t i = 0; i < old->GetNodeCount(); ++i)
            if (FbxNode* holder = old->GetNode(i)) nodes.push_back(holder);
        for (FbxNode* holder : nodes) holder->SetNodeAttribute(attribute);
    }
    // Comes last, when the nodes that held the old attribute already point to the new one.
    old->Destroy();
}

// ---- helpers ----

void FbxMeshConversion::FixShapeWeights(FbxGeometry* geometry)
{
    if (geometry == nullptr) return;
    for (int32_t s = 0; s < geometry->GetShapeCount(); ++s) {
        FbxShape* shape = geometry->GetShapeAtGlobalIndex(s);
        if (shape == nullptr) continue;
        FbxVec4d* points = shape->GetControlPoints();
        // Positive weights are left alone: 0.5 stays 0.5, while 0 and -1 both become 1.
        for (int32_t i = 0; points != nullptr && i < shape->GetControlPointsCount(); ++i)
            if (points[i].w <= 0.0) points[i].w = 1.0;
        for (int32_t n = 0; n < shape->NormalElementCount(); ++n) {
            FbxVec4dChannel* normals = shape->NthNormalElement(n);
            FbxLayerChannelArray* direct = normals != nullptr ? normals->GetDirectArray() : nullptr;
            const int32_t count = direct != nullptr ? direct->GetCount() : 0;
            // Empty arrays are skipped before locking, so each lock that yields data is paired
            // with the unlock at the end of the loop body.
            if (count <= 0) continue;
            void* data = direct->LockData(kFbxLockReadWrite, kFbxDouble4Type);
            if (data == nullptr) continue;
            auto* values = static_cast<FbxVec4d*>(data);
            for (int32_t i = 0; i < count; ++i)
                if (values[i].w <= 0.0) values[i].w = 1.0;
            direct->UnlockData(&data, kFbxDouble4Type);
        }
    }
}

void FbxMeshConversion::TransposeShapeControlPoints(FbxShape* shape, int32_t uCount, int32_t vCount)
{
    // uCount and vCount describe the grid before the exchange, also when the geometry owning the
    // shape has been transposed already.
    if (shape == nullptr || uCount <= 0 || vCount <= 0) return;
    // A shape listing the points it moves keeps its points and has its indices follow the grid.
    if (shape->GetControlPointIndicesCount() > 0) {
        int32_t* indices = shape->GetControlPointIndices();
        for (int32_t k = 0; k < shape->GetControlPointIndicesCount(); ++k)
            indices[k] = ConvertTransposedIndex(indices[k], uCount, vCount);
        return;
    }
    // A shape without indices must cover the grid exactly; with any other size its points cannot
    // be assigned to rows and columns, and it stays as it is.
    if (static_cast<int64_t>(uCount) * vCount != shape->GetControlPointsCount()) return;
    const FbxVec4d* points = shape->GetControlPoints();
    // Source and target are the same array, so the old points are copied out first; swapping in
    // place would overwrite points that are still to be read.
    std::vector<FbxVec4d> source(points, points + shape->GetControlPointsCount());
    FbxVec4d* to = shape->GetControlPoints();
    // For a grid of 3 by 2, v = 0 and u = 1 write to[1] from source[3].
    for (int32_t v = 0; v < uCount; ++v)
        for (int32_t u = 0; u < vCount; ++u) to[v * vCount + u] = source[static_cast<size_t>(u * uCount + v)];
}

bool FbxMeshConversion::SwapCurveOnSurfaceXY(FbxNurbsCurve* curve)
{
    // Only two-dimensional curves qualify, since their x and y are the surface parameters; in a
    // curve of another dimension the same swap would move it in space.
    if (curve == nullptr || curve->GetDimension() != FbxNurbsCurve::e2D) return false;
    FbxVec4d* points = curve->GetControlPoints();
    for (int32_t i = 0; points != nullptr && i < curve->GetControlPointsCount(); ++i)
        std::swap(points[i].x, points[i].y);
    return false;
}

} // namespace Tessarine::fbx

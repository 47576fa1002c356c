/*
 * Deforms a buffer of points in steps: Prepare binds a geometry, CopyControlPoints fills the
 * buffer, ApplyBlendShapes adds displacements and ApplySkin places the result. Blend shapes have
 * to come before the skins, because their displacements are measured in the control points' own
 * space while ApplySkin leaves the points in world space. No step writes the geometry's control
 * points, so one binding can serve many times, each starting from a fresh copy. Node and geometry
 * are borrowed pointers that must outlive their use here.
 */
#include "sdk/fbx/animation/FbxGeometryDeformation.h"

#include <vector>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

// The displacement of a target shape from the base points, per base control point.
std::vector<FbxVec4d> ShapeDelta(const FbxShape& shape, const FbxVec4d* base, int32_t count)
{
    // Starts at zero so that base points which a sparse shape does not name stay put.
    // Displacements are assigned, not added, so when two shape points name the same base point the
    // later one counts. With indices {4, 7}, shape point 1 gives delta[7] = points[1] - base[7].
    std::vector<FbxVec4d> delta(static_cast<size_t>(count), FbxVec4d(0.0, 0.0, 0.0, 0.0));
    const FbxVec4d* points = shape.GetControlPoints();
    const int32_t shapeCount = shape.GetControlPointsCount();
    const int32_t* indices = shape.GetControlPointIndices();
    const int32_t indexCount = shape.GetControlPointIndicesCount();
    for (int32_t i = 0; i < shapeCount; ++i) {
        // A sparse shape names the base point of each of its points.
        const int32_t target = indices ? (i < indexCount ? indices[i] : -1) : i;
        // Drops shape points without an index (-1 above) or with one outside the base, which keeps
        // the accesses to base and delta in range.
        if (target < 0 || target >= count) continue;
        for (int a = 0; a < 3; ++a) delta[static_cast<size_t>(target)][a] = points[i][a] - base[target][a];
    }
    return delta;
}

} // namespace

bool FbxGeometryDeformation::Prepare(FbxNode* node, FbxGeometry* geometry)
{
    // Releasing first means that a refused geometry leaves the object unbound instead of still
    // holding the former one.
    Release();
    if (!geometry || geometry->GetControlPointsCount() <= 0) return false;
    mNode = node;
    mGeometry = geometry;
    return true;
}

int32_t FbxGeometryDeformation::GetPointCount() const { return mGeometry ? mGeometry->GetControlPointsCount() : 0; }

bool FbxGeometryDeformation::CopyControlPoints(FbxVec4d* points) const
{
    if (!mGeometry || !points) return false;
    const FbxVec4d* source = static_cast<const FbxGeometryBase*>(mGeometry)->GetControlPoints();
    for (int32_t i = 0; i < GetPointCount(); ++i) points[i] = source[i];
    return true;
}

double FbxGeometryDeformation::ChannelWeight(const FbxBlendShapeChannel& channel, FbxTickTime time)
{
    auto* curveNode = static_cast<FbxAnimCurveNode*>(channel.DeformPercent.GetCurveNode(false));
    if (curveNode && curveNode->GetChannelsCount() > 0) {
        // One slot per channel of the node, since Evaluate gets a pointer without a size; the
        // weight is the first value.
        std::vector<double> values(curveNode->GetChannelsCount(), 0.0);
        curveNode->Evaluate(values.data(), time);
        return values[0];
    }
    return channel.DeformPercent.GetDouble();
}

void FbxGeometryDeformation::ApplyChannel(const FbxBlendShapeChannel& channel, FbxVec4d* points, FbxTickTime time) const
{
    const int32_t targets = channel.TargetShapeCount();
    const double* fullWeights = channel.GetTargetShapeFullWeights();
    if (targets <= 0 || !fullWeights || channel.GetFullWeightsCount() < targets) return;
    const double weight = ChannelWeight(channel, time);
    if (weight == 0.0) return;
    const int32_t count = GetPointCount();
    // Displacements are measured from the undeformed points, not from the buffer, so the channels
    // add up independently of each other.
    const FbxVec4d* base = static_cast<const FbxGeometryBase*>(mGeometry)->GetControlPoints();
    // The pair of targets (or the base and the first target) around the weight; beyond the last full weight the
    // last target's displacement is scaled on.
    int32_t upper = 0;
    while (upper < targets - 1 && weight > fullWeights[upper]) ++upper;
    const double lowWeight = upper == 0 ? 0.0 : fullWeights[upper - 1];
    const double highWeight = fullWeights[upper];
    // Equal neighbouring full weights would make the divisor below zero; the channel then adds
    // nothing.
    if (highWeight == lowWeight) return;
    const FbxShape* high = channel.GetTargetShape(upper);
    const FbxShape* low = upper == 0 ? nullptr : channel.GetTargetShape(upper - 1);
    if (!high) return;
    const std::vector<FbxVec4d> highDelta = ShapeDelta(*high, base, count);
    const std::vector<FbxVec4d> lowDelta =
            low ? ShapeDelta(*low, base, count)
                : std::vector<FbxVec4d>(static_cast<size_t>(count), FbxVec4d(0.0, 0.0, 0.0, 0.0));
    // With full weights 50 and 100, a weight of 75 selects targets 0 and 1 and gives s = 0.5,
    // halfway between their displacements; 120 gives 1.4, past the second along the same line. Up
    // to the first full weight the base is the lower end, so 25 gives half of target 0, and a
    // negative weight moves the points the opposite way.
    const double s = (weight - lowWeight) / (highWeight - lowWeight);
    for (int32_t i = 0; i < count; ++i)
        for (int a = 0; a < 3; ++a) {
            const size_t k = static_cast<size_t>(i);
            points[i][a] += lowDelta[k][a] + (highDelta[k][a] - lowDelta[k][a]) * s;
        }
}

bool FbxGeometryDeformation::ApplyBlendShapes(FbxVec4d* points, FbxTickTime time) const
{
    if (!mGeometry || !points) return false;
    const int32_t deformers = mGeometry->GetDeformerCount(FbxDeformer::eBlendShape);
    for (int32_t d = 0; d < deformers; ++d) {
        auto* blendShape = static_cast<FbxBlendShape*>(mGeometry->GetDeformer(d, FbxDeformer::eBlendShape));
        if (!blendShape) continue;
        for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c)
            if (const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c))
                ApplyChannel(*channel, points, time);
    }
    // Also true for a geometry without blend shapes; the buffer is then unchanged.
    return true;
}

bool FbxGeometryDeformation::ApplySkin(FbxVec4d* points, FbxTickTime time) const
{
    if (!mGeometry || !points) return false;
    const int32_t count = GetPointCount();
    // Linear blend skinning into world space: each cluster carries a point from the mesh's bind space to its link's
    // place at the time (link global x link bind^-1 x mesh bind), weighted; the weights of a point are normalised
    // unless the cluster adds to the rest ("Total1" keeps the rest of the point at the node's own place).
    std::vector<FbxVec4d> sum(static_cast<size_t>(count), FbxVec4d(0.0, 0.0, 0.0, 0.0));
    // Sums and weights are gathered apart from the buffer, because each cluster must read the
    // point as it came in and the buffer must stay untouched until a bound point is known.
    std::vector<double> weights(static_cast<size_t>(count), 0.0);
    bool normalise = true;
    bool any = false;
    const int32_t skins = mGeometry->GetDeformerCount(FbxGeometry::eSkin);
    for (int32_t s = 0; s < skins; ++s) {
        FbxDeformer* deformer = mGeometry->GetDeformer(s, FbxGeometry::eSkin);
        if (deformer == nullptr || !deformer->Is(FbxSkin::StaticClassId())) continue;
        auto* skin = static_cast<FbxSkin*>(deformer);
        for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
            FbxCluster* cluster = skin->GetCluster(c);
            FbxNode* link = cluster != nullptr ? cluster->GetLink() : nullptr;
            if (link == nullptr) continue;
            if (cluster->GetLinkMode() == FbxCluster::eTotalOne) normalise = false;
            FbxAffineMatrix meshBind;
            FbxAffineMatrix linkBind;
            cluster->GetTransformMatrix(meshBind);
            cluster->GetTransformLinkMatrix(linkBind);
            // Applied from right to left. When the link stands at its bind place, the first two
            // factors cancel and the point lands where the mesh bind matrix puts it.
            const FbxAffineMatrix m =
                    link->EvaluateGlobalTransform(time).Multiply(linkBind.Inverse()).Multiply(meshBind);
            const int32_t* indices = cluster->GetControlPointIndices();
            const double* w = cluster->GetControlPointWeights();
            const int32_t n = cluster->GetControlPointIndicesCount();
            for (int32_t k = 0; indices != nullptr && w != nullptr && k < n; ++k) {
                const int32_t i = indices[k];
                if (i < 0 || i >= count || w[k] == 0.0) continue;
                sum[static_cast<size_t>(i)] += m.TransformPoint(points[i]) * w[k];
                weights[static_cast<size_t>(i)] += w[k];
                any = true;
            }
        }
    }
    if (!any) return false;
    FbxAffineMatrix world;
    if (mNode != nullptr) {
        const FbxAffineMatrix geometric(mNode->GetGeometricTranslation(0), mNode->GetGeometricRotation(0),
                                        mNode->GetGeometricScaling(0));
        world = mNode->EvaluateGlobalTransform(time).Multiply(geometric);
    }
    for (int32_t i = 0; i < count; ++i) {
        const double weight = weights[static_cast<size_t>(i)];
        const double w = points[i].w;
        if (weight <= 0.0) {
            // Not bound: the point stays with its node.
            points[i] = world.TransformPoint(points[i]);
        } else if (normalise || weight >= 1.0) {
            // For weights 0.5 and 0.25 the normalising case divides the sum by 0.75, while the
            // case below keeps the sum and adds a quarter of the point's place under its node. A
            // total above 1, such as 1.5, is divided in both modes, so the point is not scaled up
            // by it.
            points[i] = sum[static_cast<size_t>(i)] / weight;
        } else {
            points[i] = sum[static_cast<size_t>(i)] + world.TransformPoint(points[i]) * (1.0 - weight);
        }
        // Puts back the fourth component saved above, since the weighted sums are not meant to
        // change it.
        points[i].w = w;
    }
    return true;
}

void FbxGeometryDeformation::Release()
{
    mNode = nullptr;
    mGeometry = nullptr;
}

} // namespace Tessarine::fbx

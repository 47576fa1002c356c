// What a node computes rather than stores: its transforms at a time (forwarded to the animation evaluator, which
// keeps the results), the world box and ray hits of its meshes, and the time span its animation covers.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxGeometryDeformation.h"
#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

constexpr int32_t kMeshAttributeType = 4;

// What the entry points answer without an evaluator: reset on every use, never to be written by callers.
FbxNodeEvalEntry& NodeEvalNoEvaluatorRecord()
{
    static thread_local FbxNodeEvalEntry record;
    record = FbxNodeEvalEntry();
    return record;
}

FbxVec4d Vec3Of(const FbxDouble3Property& property, double w)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    property.Get(xyz);
    return FbxVec4d(xyz[0], xyz[1], xyz[2], w);
}

void WidenBox(FbxVec4d& min, FbxVec4d& max, const FbxVec4d& p)
{
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], p[i]);
        max[i] = std::max(max[i], p[i]);
    }
}

// The box of the eight corners of [a, b] through m (a box turned by a rotation is not the box of two corners).
void TransformBox(const FbxAffineMatrix& m, FbxVec4d& a, FbxVec4d& b)
{
    FbxVec4d min(DBL_MAX, DBL_MAX, DBL_MAX, a.w);
    FbxVec4d max(-DBL_MAX, -DBL_MAX, -DBL_MAX, b.w);
    for (int corner = 0; corner < 8; ++corner) {
        const FbxVec4d p((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z, 1.0);
        WidenBox(min, max, m.TransformPoint(p));
    }
    a = min;
    b = max;
}

// The mesh the box and the picks use: a mesh-typed attribute of class FbxMesh whose content is not loaded yet or
// that has control points.
FbxMesh* UsableMesh(FbxNodeAttribute* attribute)
{
    if (attribute == nullptr || attribute->GetAttributeType() != kMeshAttributeType) return nullptr;
    if (!attribute->Is(FbxMesh::StaticClassId())) return nullptr;
    auto* mesh = static_cast<FbxMesh*>(attribute);
    if (mesh->IsContentLoaded() && mesh->GetControlPointsCount() <= 0) return nullptr;
    return mesh;
}

bool IsInfinite(FbxTickTime time) { return time.Get() == FbxTickTime::kInfinite; }

// Deforms the points (shapes, then skin) at the time; whether the skin was applied (the points are then in world
// space).
bool DeformPoints(FbxVec4d* points, FbxNode* node, FbxMesh* mesh, FbxTickTime time, bool shapes, bool skin)
{
    FbxGeometryDeformation deformation;
    if (!deformation.Prepare(node, mesh)) return false;
    if (shapes) deformation.ApplyBlendShapes(points, time);
    const bool skinned = skin && deformation.ApplySkin(points, time);
    deformation.Release();
    return skinned;
}

void WidenOverCurveNodes(const FbxObject* object, FbxTickTimeSpan& span, FbxAnimLayer* layer, bool& widened)
{
    const FbxClassHandle curveNodeClass = FbxAnimCurveNode::StaticClassId();
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        const int32_t count = property.GetSrcObjectCount();
        for (int32_t i = 0; i < count; ++i) {
            FbxObject* source = property.GetSrcObject(i);
            if (source == nullptr || !source->Is(curveNodeClass) || !layer->IsMember(source)) continue;
            if (static_cast<FbxAnimCurveNode*>(source)->WidenByKeyRange(span)) widened = true;
        }
    }
}

} // namespace

// ---- evaluation entry points ------------------------------------------------------------------

FbxAnimEvaluator* FbxNode::GetAnimationEvaluator() const
{
    // Which evaluator serves the node changes only with connections (scene membership, the scene's evaluator, the
    // default evaluator made or destroyed), each of which moves the kernel's change count.
    const uint64_t generation = FbxKernelGeneration::Current();
    if (mEvaluatorGeneration == generation) return mEvaluatorFound;
    FbxAnimEvaluator* found = FindAnimationEvaluator(this);
    // Creating the default evaluator moves the count: keep the answer only when nothing moved meanwhile.
    if (FbxKernelGeneration::Current() == generation) {
        mEvaluatorGeneration = generation;
        mEvaluatorFound = found;
    }
    return found;
}

FbxAnimEvaluator* FbxNode::FindAnimationEvaluator(const FbxNode* node)
{
    FbxObject* scene = node->GetScene();
    if (scene != nullptr && scene->Is(FbxScene::StaticClassId())) {
        FbxObject* evaluator = static_cast<FbxScene*>(scene)->GetAnimationEvaluator();
        if (evaluator != nullptr && evaluator->Is(FbxAnimEvaluator::StaticClassId())) {
            return static_cast<FbxAnimEvaluator*>(evaluator);
        }
    }
    FbxManager* manager = node->GetManager();
    FbxObject* fallback = manager != nullptr ? manager->GetDefaultEvaluator() : nullptr;
    if (fallback == nullptr || !fallback->Is(FbxAnimEvaluator::StaticClassId())) return nullptr;
    return static_cast<FbxAnimEvaluator*>(fallback);
}

FbxAffineMatrix& FbxNode::EvaluateGlobalTransform(FbxTickTime time, int32_t pivotSet, bool applyTarget, bool force)
{
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    if (evaluator == nullptr) return NodeEvalNoEvaluatorRecord().globalTransform;
    return evaluator->GetNodeGlobalTransform(this, time, static_cast<FbxAnimEvaluator::EPivotSet>(pivotSet),
                                             applyTarget, force);
}

FbxAffineMatrix& FbxNode::EvaluateLocalTransform(FbxTickTime time, int32_t pivotSet, bool applyTarget, bool force)
{
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    if (evaluator == nullptr) return NodeEvalNoEvaluatorRecord().localTransform;
    return evaluator->GetNodeLocalTransform(this, time, static_cast<FbxAnimEvaluator::EPivotSet>(pivotSet), applyTarget,
                                            force);
}

FbxVec4d& FbxNode::EvaluateLocalTranslation(FbxTickTime time, int32_t pivotSet, bool applyTarget, bool force)
{
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    if (evaluator == nullptr) return NodeEvalNoEvaluatorRecord().localTranslation;
    return evaluator->GetNodeLocalTranslation(this, time, static_cast<FbxAnimEvaluator::EPivotSet>(pivotSet),
                                              applyTarget, force);
}

FbxVec4d& FbxNode::EvaluateLocalRotation(FbxTickTime time, int32_t pivotSet, bool applyTarget, bool force)
{
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    if (evaluator == nullptr) return NodeEvalNoEvaluatorRecord().localRotation;
    return evaluator->GetNodeLocalRotation(this, time, static_cast<FbxAnimEvaluator::EPivotSet>(pivotSet), applyTarget,
                                           force);
}

FbxVec4d& FbxNode::EvaluateLocalScaling(FbxTickTime time, int32_t pivotSet, bool applyTarget, bool force)
{
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    if (evaluator == nullptr) return NodeEvalNoEvaluatorRecord().localScaling;
    return evaluator->GetNodeLocalScaling(this, time, static_cast<FbxAnimEvaluator::EPivotSet>(pivotSet), applyTarget,
                                          force);
}

bool FbxNode::PropertyNotify(int32_t type, const FbxObjectProperty& property)
{
    // Reads notify too: only a written value costs the walk. A node's global transform is built on its parent's,
    // so the cached results below the node go stale with its own. (The evaluator's watcher marks the node's own
    // result stale: a node without children, such as one being constructed, has nothing more to visit.)
    if (type == 1 && GetChildCount() > 0) {
        if (FbxAnimEvaluator* evaluator = GetAnimationEvaluator()) {
            if (evaluator->HasNodeRecords()) {
                std::vector<FbxNode*> pending{this};
                while (!pending.empty()) {
                    FbxNode* node = pending.back();
                    pending.pop_back();
                    evaluator->InvalidateNode(node);
                    const int32_t children = node->GetChildCount();
                    for (int32_t i = 0; i < children; ++i) {
                        if (FbxNode* child = node->GetChild(i)) pending.push_back(child);
                    }
                }
            }
        }
    }
    return FbxObject::PropertyNotify(type, property);
}

// ---- boxes and picks --------------------------------------------------------------------------

FbxAffineMatrix FbxNode::ComputeWorldGeometryMatrix(FbxTickTime time)
{
    const FbxAffineMatrix geometric(GetGeometricTranslation(0), GetGeometricRotation(0), GetGeometricScaling(0));
    return EvaluateGlobalTransform(time).Multiply(geometric);
}

bool FbxNode::EvaluateGlobalBoundingBox(FbxVec4d& min, FbxVec4d& max, FbxVec4d& centre, FbxTickTime time)
{
    centre = FbxVec4d(0.0, 0.0, 0.0, 0.0);
    min = FbxVec4d(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    max = FbxVec4d(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    bool found = false;
    bool haveWorld = false;
    FbxAffineMatrix world;
    const int32_t count = AttributeCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxMesh* mesh = UsableMesh(GetNodeAttributeByIndex(i));
        if (mesh == nullptr) continue;
        mesh->ComputeBBox();
        FbxVec4d a = Vec3Of(mesh->BBoxMin, 0.0);
        FbxVec4d b = Vec3Of(mesh->BBoxMax, 0.0);
        if (!haveWorld) {
            world = ComputeWorldGeometryMatrix(time);
            haveWorld = true;
        }
        if (!IsInfinite(time)) {
            FbxVec4d dmin;
            FbxVec4d dmax;
            const int32_t code = ComputeDeformedBoundingBox(dmin, dmax, time, this, mesh);
            if (code != 0) {
                a = dmin;
                b = dmax;
                // Skinned points are in world space already: no matrix for them, nor for the meshes after.
                if ((code & 1) != 0) world.SetIdentity();
            }
        }
        TransformBox(world, a, b);
        WidenBox(min, max, a);
        WidenBox(min, max, b);
        found = true;
    }
    if (found) centre = (min + max) * 0.5;
    return found;
}

int32_t FbxNode::ComputeDeformedBoundingBox(FbxVec4d& min, FbxVec4d& max, FbxTickTime time, FbxNode* node,
                                            FbxMesh* mesh)
{
    if (mesh == nullptr) return 0;
    const int32_t pointCount = mesh->GetControlPointsCount();
    if (pointCount <= 0) return 0;
    const bool skin = mesh->GetDeformerCount(FbxGeometry::eSkin) > 0;
    const bool shapes = mesh->GetShapeCount() > 0;
    int32_t code = (skin ? 1 : 0) | (shapes ? 2 : 0);
    min = FbxVec4d(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    max = FbxVec4d(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    if (code == 0) return 0;
    std::vector<FbxVec4d> points(mesh->GetControlPoints(), mesh->GetControlPoints() + pointCount);
    const bool skinned = DeformPoints(points.data(), node, mesh, time, shapes, skin);
    // A skin that could not be applied leaves the points in the mesh's space, undeformed by it: bit 0 says the
    // points are in world space, so it goes, and without shapes nothing was deformed.
    if (!skinned) code &= ~1;
    if (code == 0) return 0;
    for (const FbxVec4d& p : points) WidenBox(min, max, p);
    for (int i = 0; i < 3; ++i) {
        if (max[i] == -DBL_MAX) max[i] = 0.0;
        if (min[i] == DBL_MAX) min[i] = 0.0;
    }
    return code;
}

void FbxNode::TransformControlPointsToWorld(FbxVec4d* points, int32_t count, FbxNode* node, FbxMesh* mesh,
                                            FbxTickTime time)
{
    if (node == nullptr || mesh == nullptr || points == nullptr || count <= 0) return;
    if (mesh->GetControlPointsCount() <= 0) return;
    const bool skin = mesh->GetDeformerCount(FbxGeometry::eSkin) > 0;
    const bool shapes = mesh->GetShapeCount() > 0;
    const bool cache = mesh->GetDeformerCount(FbxGeometry::eVertexCache) > 0;
    bool skinned = false;
    // Vertex caches are not read: such a mesh is placed at its own points.
    if ((skin || shapes) && !cache && !IsInfinite(time) && count == mesh->GetControlPointsCount()) {
        skinned = DeformPoints(points, node, mesh, time, shapes, skin);
    }
    if (skinned) return;
    // Points not moved into world space by a skin are placed by the node's matrix.
    const FbxAffineMatrix world = node->ComputeWorldGeometryMatrix(time);
    for (int32_t i = 0; i < count; ++i) points[i] = world.TransformPoint(points[i]);
}

bool FbxNode::IntersectRayTriangle(double& t, const FbxVec4d& origin, const FbxVec4d& direction, const FbxVec4d& a,
                                   const FbxVec4d& b, const FbxVec4d& c, bool cullBackFaces)
{
    constexpr double kEpsilon = 1e-6;
    const FbxVec4d e = b - a;
    const FbxVec4d f = c - a;
    const FbxVec4d h = direction.CrossProduct(f);
    const double det = e.DotProduct(h);
    if (cullBackFaces ? det < kEpsilon : std::fabs(det) <= kEpsilon) return false;
    const double inv = 1.0 / det;
    const FbxVec4d s = origin - a;
    const double u = s.DotProduct(h) * inv;
    if (u < 0.0 || u > 1.0) return false;
    const FbxVec4d q = s.CrossProduct(e);
    const double w = direction.DotProduct(q) * inv;
    if (w < 0.0 || u + w > 1.0) return false;
    const double distance = f.DotProduct(q) * inv;
    if (!(distance > kEpsilon)) return false;
    t = distance;
    return true;
}

bool FbxNode::IntersectRay(FbxVec4d& point, const FbxVec4d& origin, const FbxVec4d& direction, bool cullBackFaces,
                           FbxTickTime time)
{
    double best = DBL_MAX;
    bool hit = false;
    const int32_t count = AttributeCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxMesh* mesh = UsableMesh(GetNodeAttributeByIndex(i));
        if (mesh == nullptr || !mesh->IsTriangleMesh()) continue;
        const int32_t pointCount = mesh->GetControlPointsCount();
        if (pointCount <= 0) continue;
        std::vector<FbxVec4d> points(mesh->GetControlPoints(), mesh->GetControlPoints() + pointCount);
        TransformControlPointsToWorld(points.data(), pointCount, this, mesh, time);
        const int32_t polygons = mesh->GetPolygonCount();
        for (int32_t p = 0; p < polygons; ++p) {
            int32_t corner[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                corner[k] = mesh->GetPolygonVertex(p, k);
                if (corner[k] < 0 || corner[k] >= pointCount) valid = false;
            }
            if (!valid) continue;
            double t = 0.0;
            if (IntersectRayTriangle(t, origin, direction, points[corner[0]], points[corner[1]], points[corner[2]],
                                     cullBackFaces)
                && t < best) {
                best = t;
                hit = true;
            }
        }
    }
    if (hit) {
        point = origin + direction * best;
        point.w = 1.0;
    }
    return hit;
}

bool FbxScene::ComputeBoundingBox(FbxVec4d& min, FbxVec4d& max, FbxVec4d& centre, bool flaggedOnly, FbxTickTime time)
{
    min = FbxVec4d(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    max = FbxVec4d(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    centre = FbxVec4d(0.0, 0.0, 0.0, 0.0);
    bool found = false;
    const int32_t count = GetNodeCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxNode* node = FbxNode::Cast(GetNode(i));
        if (node == nullptr) continue;
        bool shown = false;
        node->Show.Get(shown);
        if (!shown || (flaggedOnly && !node->GetUserFlag())) continue;
        FbxVec4d nodeMin;
        FbxVec4d nodeMax;
        FbxVec4d nodeCentre;
        if (!node->EvaluateGlobalBoundingBox(nodeMin, nodeMax, nodeCentre, time)) continue;
        WidenBox(min, max, nodeMin);
        WidenBox(min, max, nodeMax);
        found = true;
    }
    if (found) centre = (min + max) * 0.5;
    return found;
}

bool FbxScene::MeasureShownNodes(FbxVec4d& min, FbxVec4d& max, FbxVec4d& centre, bool flaggedOnly, FbxTickTime time)
{
    bool candidate = false;
    for (int32_t i = 0; i < GetNodeCount() && !candidate; ++i) {
        const FbxNode* node = FbxNode::Cast(GetNode(i));
        bool shown = false;
        if (node != nullptr) node->Show.Get(shown);
        candidate = shown && (!flaggedOnly || node->GetUserFlag());
    }
    return candidate && ComputeBoundingBox(min, max, centre, flaggedOnly, time);
}

// ---- animation span ---------------------------------------------------------------------------

bool FbxNode::GetAnimationInterval(FbxTickTimeSpan& span, FbxAnimStack* stack, int32_t layerIndex)
{
    span.Set(FbxTickTime(FbxTickTime::kInfinite), FbxTickTime(FbxTickTime::kMinusInfinite));
    if (stack == nullptr) {
        FbxObject* scene = GetScene();
        if (scene == nullptr || !scene->Is(FbxScene::StaticClassId())) return false;
        FbxObject* first = static_cast<FbxScene*>(scene)->GetAnimStack(0);
        if (first == nullptr || !first->Is(FbxAnimStack::StaticClassId())) return false;
        stack = static_cast<FbxAnimStack*>(first);
    }
    FbxAnimLayer* layer = stack->GetLayer(layerIndex);
    if (layer == nullptr) return false;
    return WidenIntervalByAnimation(span, layer);
}

bool FbxNode::WidenIntervalByAnimation(FbxTickTimeSpan& span, FbxAnimLayer* layer)
{
    if (layer == nullptr) return false;
    bool widened = false;
    // The subtree without recursion: a deep hierarchy must not run the stack out.
    std::vector<FbxNode*> pending{this};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        WidenOverCurveNodes(node, span, layer, widened);
        if (const FbxNodeAttribute* attribute = node->GetNodeAttribute()) {
            WidenOverCurveNodes(attribute, span, layer, widened);
        }
        const int32_t children = node->GetChildCount();
        for (int32_t i = children - 1; i >= 0; --i) {
            if (FbxNode* child = node->GetChild(i)) pending.push_back(child);
        }
    }
    return widened;
}

} // namespace Tessarine::fbx

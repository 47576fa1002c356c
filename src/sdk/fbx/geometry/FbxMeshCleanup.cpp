// Tidying scenes and meshes: a scene far from the origin moves under a compensating root node, bad polygons leave
// every mesh of a scene, and a mesh can give each polygon vertex a control point of its own.

#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

// Edits a scene or a mesh in place through three separate entry points that share no state. The
// two that return bool make their checks before altering existing data, so a false result leaves
// the scene or mesh as it was. The per-vertex expansion has the strictest order: it gathers and
// checks the blend shapes, rewrites points, shapes and skin clusters, and replaces the polygon
// vertex indices last, because the steps before that read the old ones.
bool FbxMeshConversion::RecenterScene(FbxScene* scene, double thresholdDistance)
{
    if (scene == nullptr) return false;
    FbxNode* root = scene->GetRootNode();
    if (root == nullptr || root->GetChildCount() == 0) return false;
    FbxVec4d min;
    FbxVec4d max;
    FbxVec4d centre;
    if (!scene->ComputeBoundingBox(min, max, centre, false)) return false;
    const double distance = std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z);
    // The comparison is strict: a centre at (3, 4, 0) lies 5 away, so a threshold of 5 still
    // recentres and 5.1 does not.
    if (thresholdDistance > distance) return false;

    FbxNode* recenter = FbxNode::CreateIn(scene, "Re-center Root Node");
    if (recenter == nullptr) return false;
    // The node carries the negated centre, so a centre of (100, 0, 0) gives a translation of
    // (-100, 0, 0). The children's own transforms are not edited here.
    const double translation[3] = {-centre.x, -centre.y, -centre.z};
    recenter->LclTranslation.Set(translation);
    // The children are listed before any of them moves, because RemoveChild changes the list that
    // GetChild indexes.
    std::vector<FbxNode*> children;
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
        if (FbxNode* child = root->GetChild(i)) children.push_back(child);
    for (FbxNode* child : children) {
        root->RemoveChild(child);
        recenter->AddChild(child);
    }
    root->AddChild(recenter);
    return true;
}

void FbxMeshConversion::RemoveBadPolygonsFromMeshes(FbxScene* scene, FbxDynArray<FbxNode*>* nodes)
{
    // Cleared before the scene is checked, so a caller's list holds no stale nodes even when there
    // is nothing to walk.
    if (nodes != nullptr) nodes->Free();
    if (scene == nullptr || scene->GetRootNode() == nullptr) return;
    // Depth first, a node before its children, children in order.
    std::vector<FbxNode*> pending{scene->GetRootNode()};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        // Pushed in reverse because the stack pops from the back: for children A and B, B goes in
        // first, so A and its whole subtree are handled before B.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i)
            if (FbxNode* child = node->GetChild(i)) pending.push_back(child);
        FbxMesh* mesh = node->GetMesh();
        // A mesh that lost no polygon is left alone and its node is not reported, even if it was
        // empty to begin with.
        if (mesh == nullptr || mesh->RemoveBadPolygons() == 0) continue;
        bool unusable = mesh->GetPolygonCount() == 0;
        for (int32_t p = 0; p < mesh->GetPolygonCount() && !unusable; ++p) unusable = mesh->PolygonSize(p) < 3;
        // The mesh goes when no polygon is left or one still has fewer than three vertices. The
        // node itself stays in the scene and is still reported below.
        if (unusable) mesh->Destroy();
        if (nodes != nullptr) nodes->Add(node);
    }
}

namespace {

// The first normal element of a geometry's layers; null when none has one.
FbxVec4dChannel* FirstNormals(FbxGeometryBase* geometry)
{
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i)
        if (FbxGeometryLayer* layer = geometry->GetLayer(i); layer && layer->GetNormals()) return layer->GetNormals();
    return nullptr;
}

// Returns -1 rather than 0 when there is no element or no direct array, so missing normals cannot
// pass for a match on a mesh with zero polygon vertices.
int32_t DirectValues(const FbxLayerChannel* element)
{
    const FbxLayerChannelArray* direct = element ? element->GetDirectArray() : nullptr;
    return direct ? direct->GetCount() : -1;
}

// Control point i becomes a copy of the old point of polygon vertex i (the zero point for a vertex outside them).
void ExpandPoints(FbxGeometryBase* geometry, const int32_t* polygonVertices, int32_t vertices)
{
    const int32_t count = geometry->GetControlPointsCount();
    // The old points are copied out first because InitControlPoints resets the array they are read
    // from.
    std::vector<FbxVec4d> old(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) old[static_cast<size_t>(i)] = geometry->GetControlPointAt(i);
    geometry->InitControlPoints(vertices);
    for (int32_t i = 0; i < vertices; ++i) {
        // With polygon vertices {0, 2, 2} the new points are old point 0, then old point 2 twice.
        const int32_t from = polygonVertices[i];
        if (from >= 0 && from < count) geometry->SetControlPointAt(old[static_cast<size_t>(from)], i);
    }
}

} // namespace

// Works only when the mesh and every target shape hold one direct normal per polygon vertex. Two
// triangles sharing an edge, with indices {0, 1, 2, 2, 1, 3}, go from 4 control points to 6.
bool FbxMeshConversion::ExpandControlPointsPerPolygonVertex(FbxMesh* mesh)
{
    if (mesh == nullptr) return false;
    const int32_t points = mesh->GetControlPointsCount();
    const int32_t vertices = mesh->GetPolygonVertexCount();
    int32_t* polygonVertices = mesh->GetPolygonVertices();
    if (vertices > 0 && polygonVertices == nullptr) return false;
    FbxVec4dChannel* normals = FirstNormals(mesh);
    if (normals == nullptr || DirectValues(normals) != vertices) return false;

    // All shapes are checked before the first write, so a mismatch in the last channel still
    // returns false with nothing half converted. Their point count must equal the mesh's because
    // the same index array expands both.
    std::vector<FbxShape*> shapes;
    for (int32_t b = 0; b < mesh->GetDeformerCount(FbxGeometry::eBlendShape); ++b) {
        auto* blendShape = static_cast<FbxBlendShape*>(mesh->GetDeformer(b, FbxGeometry::eBlendShape));
        for (int32_t c = 0; blendShape != nullptr && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            for (int32_t t = 0; channel != nullptr && t < channel->TargetShapeCount(); ++t) {
                FbxShape* shape = channel->GetTargetShape(t);
                if (shape == nullptr) continue;
                if (shape->GetControlPointsCount() != points || DirectValues(FirstNormals(shape)) != vertices)
                    return false;
                shapes.push_back(shape);
            }
        }
    }

    // Which polygon vertices use each old control point (vertices outside the points are nobody's).
    std::vector<std::vector<int32_t>> users(static_cast<size_t>(points));
    // For {0, 1, 2, 2, 1, 3}, point 1 is used by polygon vertices 1 and 4, and point 2 by 2 and 3.
    for (int32_t i = 0; i < vertices; ++i)
        if (polygonVertices[i] >= 0 && polygonVertices[i] < points)
            users[static_cast<size_t>(polygonVertices[i])].push_back(i);

    // No normal moves: the values already follow polygon vertex order, and control point i is
    // about to become polygon vertex i, so only the mode changes.
    normals->SetMappingMode(FbxLayerChannel::eByVertice);
    ExpandPoints(mesh, polygonVertices, vertices);
    for (FbxShape* shape : shapes) {
        FirstNormals(shape)->SetMappingMode(FbxLayerChannel::eByVertice);
        ExpandPoints(shape, polygonVertices, vertices);
        // A shape's list of affected points follows them onto their polygon vertices; indices from a file that
        // lie outside the old points are dropped.
        const int32_t count = shape->GetControlPointIndicesCount();
        const int32_t* indices = shape->GetControlPointIndices();
        std::vector<int32_t> expanded;
        for (int32_t i = 0; indices != nullptr && i < count; ++i)
            if (indices[i] >= 0 && indices[i] < points)
                for (int32_t user : users[static_cast<size_t>(indices[i])]) expanded.push_back(user);
        if (count > 0) {
            // Emptied only after the expanded list is complete, since indices refers to the
            // shape's own list. In the example above, a shape that listed point 1 now lists 1 and
            // 4.
            shape->SetControlPointIndicesCount(0);
            for (int32_t index : expanded) shape->AddControlPointIndex(index);
        }
    }

    if (FbxDeformer* deformer = mesh->GetDeformer(0, FbxGeometry::eSkin)) {
        if (deformer->Is(FbxSkin::StaticClassId())) {
            auto* skin = static_cast<FbxSkin*>(deformer);
            FbxDynArray<FbxCluster*> clusters;
            // Takes index 0 each time because removal shortens the list. A null entry ends the
            // loop, as it could not be removed and would come up forever.
            while (skin->GetClusterCount() > 0) {
                FbxCluster* cluster = skin->GetCluster(0);
                if (cluster == nullptr) break;
                skin->RemoveCluster(cluster);
                clusters.Add(cluster);
            }
            // Each old point maps to every polygon vertex that uses it at a full 1.0, not a share
            // of it, because each new point is a whole copy and not a blend.
            FbxWeightedMapping mapping(points, vertices);
            for (int32_t i = 0; i < vertices; ++i)
                if (polygonVertices[i] >= 0 && polygonVertices[i] < points) mapping.Add(polygonVertices[i], i, 1.0);
            FbxDynArray<FbxCluster*> remapped;
            RemapClusters(clusters, points, remapped, vertices, &mapping);
            for (int32_t i = 0; i < remapped.GetCount(); ++i)
                if (remapped[i] != nullptr) skin->AddCluster(remapped[i]);
            // The old clusters are the input of the remapping, so they are destroyed only once
            // their replacements are on the skin.
            for (int32_t i = 0; i < clusters.GetCount(); ++i)
                if (clusters[i] != nullptr) clusters[i]->Destroy();
        }
    }

    // From here each polygon vertex owns the control point of the same number: {0, 1, 2, 2, 1, 3}
    // becomes {0, 1, 2, 3, 4, 5}.
    for (int32_t i = 0; i < vertices; ++i) polygonVertices[i] = i;
    return true;
}

} // namespace Tessarine::fbx

/*
 * Reduces a scene to one axis-aligned box, so that two readers' results can be compared without
 * matching their nodes or vertices. OurBox puts the bridge's mesh corners through their nodes'
 * global matrices, while AssimpBox does the same over the tree that AssimpScene holds, by way of
 * WalkAssimpScene. BoxText and ParseBox carry a box through text, Scaled brings one to another
 * unit, and BoxesAgree gives the verdict. An AssimpScene must outlive each use of its scene
 * pointer, since its destructor releases the import.
 */
#pragma once
// The bridge tests' peer pieces shared by the assimp peer tests (of
// assimp-testmodels and of the COLLADA conformance suite): world-space boxes,
// ours from the bridge's nodes and theirs from libassimp's node tree.

#include "BridgeFixtures.h"

#include <assimp/cimport.h>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace FBXBridgeTest {

// ---- boxes ----

struct Box {
    // While this is true, lo and hi hold no bounds and their zeros mean nothing.
    bool empty = true;
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};

    void Add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            // The first point replaces the initial zeros; taking min and max with them would pull
            // the origin into each box.
            lo[k] = empty ? p[k] : std::min(lo[k], p[k]);
            hi[k] = empty ? p[k] : std::max(hi[k], p[k]);
        }
        empty = false;
    }
    double Extent() const
    {
        double e = 0;
        for (int k = 0; k < 3 && !empty; ++k) e = std::max(e, hi[k] - lo[k]);
        return e;
    }
};

inline std::string BoxText(const Box& box)
{
    if (box.empty) return "empty";
    char text[256];
    // Adding 0.0 turns a negative zero into plain zero, so equal boxes don't differ in text as
    // "-0" and "0".
    std::snprintf(text, sizeof text, "%.6g %.6g %.6g %.6g %.6g %.6g", box.lo[0] + 0.0, box.lo[1] + 0.0, box.lo[2] + 0.0,
                  box.hi[0] + 0.0, box.hi[1] + 0.0, box.hi[2] + 0.0);
    return text;
}

inline bool ParseBox(const std::string& text, Box& box)
{
    box = Box();
    if (text == "empty") return true;
    std::istringstream in(text);
    for (int k = 0; k < 3; ++k) in >> box.lo[k];
    for (int k = 0; k < 3; ++k) in >> box.hi[k];
    // Set before the stream is checked: after a false return the box is marked filled but may hold
    // only part of the numbers.
    box.empty = false;
    return bool(in);
}

inline Box Scaled(Box box, double scale)
{
    // The scale must not be negative, or lo and hi would change places.
    for (int k = 0; k < 3; ++k) {
        box.lo[k] *= scale;
        box.hi[k] *= scale;
    }
    return box;
}

inline bool BoxesAgree(const Box& a, const Box& b)
{
    if (a.empty || b.empty) return a.empty == b.empty;
    // A thousandth of the larger box's longest side, plus a floor for boxes of no size: with
    // extents 2 and 1.5 each bound may differ by 0.002001.
    const double tolerance = 1e-3 * std::max(a.Extent(), b.Extent()) + 1e-6;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a.lo[k] - b.lo[k]) > tolerance || std::fabs(a.hi[k] - b.hi[k]) > tolerance) return false;
    return true;
}

inline Box OurBox(const Bridge::FBXFile& file, int64_t frame)
{
    Box box;
    const auto globals = NodeGlobals(file, frame);
    for (const auto& node : file.GetNodes()) {
        const Bridge::MeshRecord* mesh = node->GetMeshRecord();
        if (node->Kind() != Bridge::kNodeMesh || !mesh) continue;
        const double* g = globals.at(node.get()).m;
        for (int32_t index : mesh->cornerIndices) {
            const float* p = &mesh->points[size_t(index) * 3];
            // Row-vector layout: the translation sits in g[12] to g[14], so the sums run down the
            // columns, unlike assimp's matrices below.
            box.Add(p[0] * g[0] + p[1] * g[4] + p[2] * g[8] + g[12], p[0] * g[1] + p[1] * g[5] + p[2] * g[9] + g[13],
                    p[0] * g[2] + p[1] * g[6] + p[2] * g[10] + g[14]);
        }
    }
    return box;
}

// Without the stand-in mesh that assimp makes of the node tree when a file
// has no mesh.
struct AssimpScene {
    const aiScene* scene = nullptr;
    explicit AssimpScene(const std::string& path, unsigned flags)
    {
        aiPropertyStore* store = aiCreatePropertyStore();
        aiSetImportPropertyInteger(store, AI_CONFIG_IMPORT_NO_SKELETON_MESHES, 1);
        // Null when the import fails, so callers check scene before walking it.
        scene = aiImportFileExWithProperties(path.c_str(), flags, nullptr, store);
        aiReleasePropertyStore(store);
    }
    ~AssimpScene()
    {
        if (scene) aiReleaseImport(scene);
    }
    // A copy would release the same import twice.
    AssimpScene(const AssimpScene&) = delete;
    AssimpScene& operator=(const AssimpScene&) = delete;
};

// Column-vector matrices: parent * child.
template <typename Visit>
inline void WalkAssimp(const aiNode* node, const aiMatrix4x4& parent, const std::map<const aiNode*, aiMatrix4x4>& posed,
                       const Visit& visit)
{
    const auto found = posed.find(node);
    // A posed entry replaces the node's local transform, not its global one, so the parent's
    // matrix still applies.
    const aiMatrix4x4 global = parent * (found == posed.end() ? node->mTransformation : found->second);
    visit(node, global);
    for (unsigned i = 0; i < node->mNumChildren; ++i) WalkAssimp(node->mChildren[i], global, posed, visit);
}

// Starts at the root's children when the format's root transform is a
// conversion only (see the header).
template <typename Visit>
inline void WalkAssimpScene(const aiScene* scene, bool skipRootTransform,
                            const std::map<const aiNode*, aiMatrix4x4>& posed, const Visit& visit)
{
    const aiNode* root = scene->mRootNode;
    if (!root) return;
    const auto found = posed.find(root);
    const aiMatrix4x4 rootMatrix =
            skipRootTransform ? aiMatrix4x4() : (found == posed.end() ? root->mTransformation : found->second);
    visit(root, rootMatrix);
    for (unsigned i = 0; i < root->mNumChildren; ++i) WalkAssimp(root->mChildren[i], rootMatrix, posed, visit);
}

inline Box AssimpBox(const aiScene* scene, bool skipRootTransform, const std::map<const aiNode*, aiMatrix4x4>& posed)
{
    Box box;
    WalkAssimpScene(scene, skipRootTransform, posed, [&](const aiNode* node, const aiMatrix4x4& global) {
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
            for (unsigned f = 0; f < mesh->mNumFaces; ++f)
                for (unsigned c = 0; c < mesh->mFaces[f].mNumIndices; ++c) {
                    // Going through the faces leaves out vertices that no face uses, as OurBox
                    // does by way of cornerIndices.
                    const aiVector3D p = global * mesh->mVertices[mesh->mFaces[f].mIndices[c]];
                    box.Add(p.x, p.y, p.z);
                }
        }
    });
    return box;
}

} // namespace FBXBridgeTest

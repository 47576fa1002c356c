#pragma once
// A mesh of an imported scene as plain data: points, polygons as sizes and
// corner indices, per-corner normals, texture-coordinate and colour sets,
// skin clusters, the material of every polygon and point-level frames, with
// the settings in which the scene libraries' meshes differ.
//
// BasicMesh is open in the cluster and material types, so that a bridge's
// own records (which link their clusters to its own nodes) can be the plain
// mesh itself; Mesh is the plain form.

#include "core/math/Matrix44.h"
#include "importscene/SceneMaterial.h"
#include "platform/os/MemoryPages.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessarine::ImportedScene
{

// The mesh's long arrays. A loader sizes one and then writes every element
// itself: sizing leaves the elements as the memory holds them (a value
// given to resize or assign is still written).
template <class T>
using MeshArray = std::vector<T, Platform::Os::DefaultInitAllocator<T>>;

struct UVSet
{
    std::string name;
    MeshArray<float> uvs; // u, 1 - v per corner; (0, 0) where the set maps nothing
};

struct SkinCluster
{
    // inverse (link at bind time) x (mesh at bind time).
    Core::Matrix44 bindMatrix;
    // The bone the weights belong to: its name and what identifies it.
    std::string name;
    const void* source = nullptr;
    int32_t influenceCount = 0;
    std::vector<int32_t> indices; // points
    std::vector<float> weights;
};

// Point positions of one frame of a point-level animation.
struct PointFrame
{
    std::vector<float> points; // x, y, z per point
    float time = 0.0f;         // seconds
};

// Where the two scene libraries' meshes are built differently.
struct MeshSettings
{
    // Under Flip Z the normals are mirrored and every polygon's corners are
    // listed backwards, so that mirrored points keep their facing.
    bool mirrorUnderFlipZ = true;
    // The layer takes the texture-coordinate sets' names.
    bool nameUVSets = true;
    // Every point gets a weight list when the mesh has clusters (else only
    // a point some weight names).
    bool weightListOnEveryPoint = true;
    // Only positive weights count (else every weight but zero).
    bool positiveWeightsOnly = true;
    // The built points name their bones' weight maps after the bones.
    bool resolveBoneNames = false;
};

template <class Cluster, class MaterialType>
struct BasicMesh
{
    std::string name;
    int32_t pointCount = 0;
    int32_t polygonCount = 0;
    int32_t cornerCount = 0;
    MeshArray<int32_t> polygonSizes;
    MeshArray<int32_t> cornerIndices;   // every one below pointCount
    MeshArray<float> points;            // x, y, z per point
    MeshArray<float> normals;           // x, y, z per corner
    // The normals are each corner's own, made from its polygon (the file
    // gave none): the build smooths them before its corners weld, as it
    // does for a mesh without normals.
    bool cornerOwnNormals = false;
    std::vector<UVSet> uvSets;          // at most four are built
    std::vector<std::vector<uint32_t>> colourSets; // 0xAARRGGBB per corner
    std::vector<Cluster> clusters;
    std::vector<MaterialType*> polygonMaterials; // per polygon; empty without materials
    // Polygons of the file left out because a corner named no point.
    int32_t droppedPolygons = 0;
    std::vector<PointFrame> pointFrames;
    MeshSettings settings;
};

using Mesh = BasicMesh<SkinCluster, const Material>;

// Calls visit(array) for each array of the mesh's points, polygons,
// per-corner data, skin weights and point frames.
template <class MeshType, class Visit>
void ForEachGeometryArray(MeshType& mesh, Visit&& visit)
{
    visit(mesh.polygonSizes);
    visit(mesh.cornerIndices);
    visit(mesh.points);
    visit(mesh.normals);
    for (UVSet& set : mesh.uvSets) visit(set.uvs);
    for (auto& colours : mesh.colourSets) visit(colours);
    visit(mesh.colourSets);
    for (auto& cluster : mesh.clusters) {
        visit(cluster.indices);
        visit(cluster.weights);
    }
    visit(mesh.polygonMaterials);
    for (PointFrame& frame : mesh.pointFrames) visit(frame.points);
    visit(mesh.pointFrames);
}

// Gives back the memory of the mesh's points, polygons, per-corner data,
// skin weights and point frames once an object layer is built from it; the
// name, counts, settings and the clusters' bones stay.
template <class MeshType>
void ReleaseGeometry(MeshType& mesh)
{
    ForEachGeometryArray(mesh, [](auto& vector) { std::remove_reference_t<decltype(vector)>().swap(vector); });
}

} // namespace Tessarine::ImportedScene

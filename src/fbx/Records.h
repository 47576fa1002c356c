#pragma once
// What the bridge copies out of the library's scene for every mesh and every
// surface material the nodes use: flat arrays of points, polygons and
// per-corner values, skin clusters, and per-material colour channels with
// their textures. The importer reads only these once the scene is gone.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx
{
class FbxMesh;
class FbxNode;
class FbxSurfaceMaterial;
} // namespace Tessarine::fbx

namespace Tessarine::TessarineFBX
{

class FBXBaseNode;
class FBXFile;

enum MaterialChannelIndex : int32_t {
    kChannelEmissive = 0,
    kChannelAmbient,
    kChannelDiffuse,
    kChannelSpecular,
    kChannelShininess,
    kChannelTransparency,
    kChannelBump, // the normal map when the material has one
    kMaterialChannelCount
};

struct ChannelRecord
{
    // Red, green, blue (times the factor when that is not 1), alpha 1.
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::string texture;      // file name, empty without a texture
    std::string uvSet;        // the texture-coordinate set the texture uses
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
};

struct MaterialRecord
{
    // Compared during the load only; never dereferenced afterwards.
    const fbx::FbxSurfaceMaterial* sdkMaterial = nullptr;
    std::string name;
    ChannelRecord channels[kMaterialChannelCount];

    // Name and the seven channels of the material.
    bool Read(const fbx::FbxSurfaceMaterial* material);
    // One channel: the colour property (times the factor property when one
    // is named and present) and the texture connected to the colour.
    static void ReadChannel(const fbx::FbxSurfaceMaterial* material, const char* colourProperty,
                            const char* factorProperty, ChannelRecord& channel);
};

struct UVSet
{
    std::string name;
    std::vector<float> uvs; // u, 1 - v per corner; (0, 0) where the set maps nothing
};

struct SkinCluster
{
    // inverse (link at bind time) x (mesh at bind time).
    Core::Matrix44 bindMatrix;
    FBXBaseNode* link = nullptr;
    int32_t influenceCount = 0;
    std::vector<int32_t> indices; // control points, all below the mesh's point count
    std::vector<float> weights;
};

struct MeshRecord
{
    // Compared during the load only; never dereferenced afterwards.
    const fbx::FbxMesh* sdkMesh = nullptr;
    std::string name;
    int32_t pointCount = 0;
    int32_t polygonCount = 0;
    int32_t cornerCount = 0;
    std::vector<int32_t> polygonSizes;
    std::vector<int32_t> cornerIndices; // every one below pointCount
    std::vector<float> points;          // x, y, z per control point
    std::vector<float> normals;         // x, y, z per corner
    std::vector<UVSet> uvSets;
    std::vector<std::vector<uint32_t>> colourSets; // 0xAARRGGBB per corner
    std::vector<SkinCluster> clusters;
    std::vector<MaterialRecord*> polygonMaterials; // per polygon; empty without materials
    // Polygons of the file left out because a corner named no control point.
    int32_t droppedPolygons = 0;

    // Fills the record from the mesh of the node; false when the mesh
    // cannot be read.
    bool Read(FBXFile& reader, fbx::FbxNode* node, fbx::FbxMesh* mesh);
};

// Whether the node's geometric offset (its geometric translation, rotation
// and scaling) moves its mesh; a mesh record read through such a node holds
// the points where the offset puts them.
bool HasGeometricOffset(const fbx::FbxNode* node);

// From the second record on, a name that an earlier record carries becomes
// the first of name_0, name_1 ... that no earlier record carries.
void MakeMaterialNamesUnique(std::vector<std::unique_ptr<MaterialRecord>>& materials);

} // namespace Tessarine::TessarineFBX

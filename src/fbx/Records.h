#pragma once
// What the bridge copies out of the library's scene for every mesh and every
// surface material the nodes use: flat arrays of points, polygons and
// per-corner values, skin clusters, and per-material colour channels with
// their textures. The importer reads only these once the scene is gone.

#include "core/math/Matrix44.h"
#include "importscene/SceneMesh.h"

#include <array>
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

// The records are the imported scene's plain meshes and materials, filled
// in place; the bridge adds what identifies the library's objects while it
// loads.
using ImportedScene::MaterialChannelIndex;
using ImportedScene::kChannelEmissive;
using ImportedScene::kChannelAmbient;
using ImportedScene::kChannelDiffuse;
using ImportedScene::kChannelSpecular;
using ImportedScene::kChannelShininess;
using ImportedScene::kChannelTransparency;
using ImportedScene::kChannelBump;
using ImportedScene::kMaterialChannelCount;
using ChannelRecord = ImportedScene::ColourChannel;
using UVSet = ImportedScene::UVSet;

struct MaterialRecord : ImportedScene::Material
{
    // Compared during the load only; never dereferenced afterwards.
    const fbx::FbxSurfaceMaterial* sdkMaterial = nullptr;

    // Name and the seven channels of the material. With
    // `textureStandsForColour` (an FBX file: a texture connected to a
    // colour property stands for it) a channel with a texture says so.
    bool Read(const fbx::FbxSurfaceMaterial* material, bool textureStandsForColour = false);
    // One channel: the colour property (times the factor property when one
    // is named and present; the factor kept) and the texture connected to
    // the colour.
    static void ReadChannel(const fbx::FbxSurfaceMaterial* material, const char* colourProperty,
                            const char* factorProperty, ChannelRecord& channel, bool textureStandsForColour = false);
};

// A cluster's bone is the bridge node it links (the plain name and source
// stay empty).
struct SkinCluster : ImportedScene::SkinCluster
{
    FBXBaseNode* link = nullptr;
};

struct MeshRecord : ImportedScene::BasicMesh<SkinCluster, MaterialRecord>
{
    // Compared during the load only; never dereferenced afterwards.
    const fbx::FbxMesh* sdkMesh = nullptr;

    // Fills the record from the mesh of the node; false when the mesh
    // cannot be read. With `lastRead` (no record of the mesh is read after
    // this one) the mesh's arrays in the library are given back as the
    // record takes what it needs of them, and the mesh is left empty: the
    // peak of a load is its largest mesh beside the records, not the whole
    // scene beside them. The mesh's deformers keep theirs.
    bool Read(FBXFile& reader, fbx::FbxNode* node, fbx::FbxMesh* mesh, bool lastRead = false);

    // The points, polygons, corner normals and UVs of a large mesh are made
    // in up to four parts of at least 65,536 items beside each other. While
    // not 0 this replaces the smallest part (tests split a small mesh as a
    // large one is split; a run of the player takes it from
    // TESS_TEST_RECORD_PART).
    static void SetNormalPartOverride(size_t polygons);
};

// The bits of a geometric offset's matrix, row by row: equal bits, equal
// points.
using GeometricOffsetBits = std::array<uint64_t, 16>;
// Whether the node's geometric offset (its geometric translation, rotation
// and scaling) moves its mesh, with the offset's bits (all zero without
// one); a mesh record read through such a node holds the points where the
// offset puts them.
bool ReadGeometricOffsetBits(const fbx::FbxNode* node, GeometricOffsetBits& bits);

// From the second record on, a name that an earlier record carries becomes
// the first of name_0, name_1 ... that no earlier record carries.
void MakeMaterialNamesUnique(std::vector<std::unique_ptr<MaterialRecord>>& materials);

} // namespace Tessarine::TessarineFBX

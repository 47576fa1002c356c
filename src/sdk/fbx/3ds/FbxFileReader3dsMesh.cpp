// The 3DS reader's materials and meshes: one Phong material with up to two file textures per material record, and
// one mesh per mesh record with its points split by smoothing group, triangles, UVs, per-polygon material and
// texture indices and per-point normals.
#include "sdk/fbx/3ds/FbxFileReader3ds.h"

#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Tessarine::fbx {

namespace {

// The layer arrays take their values through untyped pointers, so these codes tell them what is
// pointed at. In this code kIntCode goes with int32_t, kVec2Code with FbxVec2d and kVec4Code with
// FbxVec4d, and a pointer must be passed with the code of its own type.
constexpr int32_t kIntCode = 10;
constexpr int32_t kVec2Code = 13;
constexpr int32_t kVec4Code = 15;

// The layer of that index, made (with the ones before it) when missing.
FbxGeometryLayer* MeshLayer(FbxMesh& mesh, int32_t index)
{
    // CreateLayer adds a layer at the end, so the loop runs until the index exists: asking for
    // layer 1 of a mesh without layers makes two. A negative result ends the loop with null, which
    // the callers have to test.
    while (mesh.GetLayerCount() <= index) {
        if (mesh.CreateLayer() < 0) return nullptr;
    }
    return mesh.GetLayer(index);
}

// The layer's material, diffuse-texture and diffuse-UV elements, made when missing, with their modes.
void MakePolygonElements(FbxGeometryLayer& layer, int32_t textureBlendMode)
{
    FbxLayerChannel* material = layer.GetMaterials();
    if (material == nullptr) material = layer.CreateElementOfType(kFbxLayerMaterial, false);
    if (material != nullptr) {
        material->SetMappingMode(FbxLayerChannel::eByPolygon);
        material->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    }
    FbxTextureChannel* texture = layer.GetTextures(kFbxLayerTextureDiffuse);
    if (texture == nullptr)
        texture = static_cast<FbxTextureChannel*>(layer.CreateElementOfType(kFbxLayerTextureDiffuse, false));
    if (texture != nullptr) {
        texture->SetMappingMode(FbxLayerChannel::eByPolygon);
        texture->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        texture->SetBlendMode(textureBlendMode);
    }
    FbxLayerChannel* uvs = layer.GetUVs(kFbxLayerTextureDiffuse);
    if (uvs == nullptr) uvs = layer.CreateElementOfType(kFbxLayerTextureDiffuse, true);
    if (uvs != nullptr) {
        uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    }
}

void SetColor(FbxDouble3Property& property, const Ftk3dsColor& color)
{
    const double value[3] = {color.r, color.g, color.b};
    property.Set(value);
}

// The texture object's name: the bitmap's, or when the scene holds a texture of that name already, the bitmap's
// with the material index (and a suffix) after it.
std::string TextureName(FbxScene& scene, const std::string& bitmap, std::size_t material, const char* suffix)
{
    if (scene.GetTexture(bitmap.c_str()) == nullptr) return bitmap;
    return bitmap + "-" + std::to_string(material) + suffix;
}

// The 3x3 determinant of the matrix's axis rows.
double AxesDeterminant(const std::array<float, 12>& m)
{
    return double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7])
           - double(m[1]) * (double(m[3]) * m[8] - double(m[5]) * m[6])
           + double(m[2]) * (double(m[3]) * m[7] - double(m[4]) * m[6]);
}

} // namespace

// ---- materials ----

void FbxFileReader3ds::MapTranslation(const Ftk3dsTextureMap& map, double& u, double& v)
{
    const double su = map.uScale;
    const double sv = map.vScale;
    const double ou = map.uOffset;
    const double ov = map.vOffset;
    if (map.rotation == 0.0f) {
        // A zero scale tiles nothing: its centring term is left out rather than divided by zero.
        const double centreU = su != 0.0 ? 0.5 * (1.0 - 1.0 / su) : 0.0;
        const double centreV = sv != 0.0 ? 0.5 * (1.0 - 1.0 / sv) : 0.0;
        // With scale 2 and offset 0.25 the centring term is 0.5 * (1 - 1/2) = 0.25, so u = -2 *
        // (0.25 + 0.25) = -1. With scale 1 the centring term is 0 and the result is simply u = -ou
        // and v = ov.
        u = -su * (centreU + ou);
        v = -sv * (centreV - ov);
        return;
    }
    FbxAffineMatrix rotation;
    rotation.SetRotationEuler(FbxVec4d(0.0, 0.0, -double(map.rotation), 0.0));
    // The scaled offset is measured from the map's centre, turned by the negated angle, and moved
    // back by 0.5 afterwards. Without that move the map would turn around its corner. Scale 1, no
    // offset and 90 degrees turn (-0.5, -0.5) into (-0.5, 0.5), which gives u = 0 and v = 1.
    const FbxVec4d moved = rotation.TransformPoint(FbxVec4d(-(ou + 0.5) * su, -(0.5 - ov) * sv, 0.0, 1.0));
    u = moved[0] + 0.5;
    v = moved[1] + 0.5;
}

namespace {

// Carries one texture map's settings over to its texture object. materialUse is set for a
// material's first texture and not for its second, which keeps the material use it was made with.
void PlaceTexture(FbxFileTexture& texture, const Ftk3dsTextureMap& map, bool materialUse)
{
    texture.SetDefaultAlpha(map.percent);
    if (materialUse) texture.WriteMaterialUse(map.percent < 1.0f ? 0 : 1);
    texture.WriteBlendMode(0);
    double u = 0.0;
    double v = 0.0;
    FbxFileReader3ds::MapTranslation(map, u, v);
    texture.SetTranslation(u, v);
    // The angle is negated just as in MapTranslation. The two must keep the same sign, because the
    // translation above already makes up for the turn around the map's centre.
    if (map.rotation != 0.0f) texture.SetRotation(0.0, 0.0, -double(map.rotation));
    texture.SetScale(map.uScale, map.vScale);
    // The record has a single tiling value for both directions, so U and V get the same wrap mode.
    const int32_t wrap = map.tiling == 1 ? 0 : 1;
    texture.WriteWrapModes(wrap, wrap);
}

} // namespace

// Makes one Phong material per record and remembers its textures for the meshes. It has to run
// before ImportMesh, which finds the materials in the scene by name and the textures in
// mTexturesByName; a mesh read earlier would find neither and fall back to index 0. A material
// that cannot be made ends the read, while a texture that cannot be made leaves a warning and a
// null slot.
bool FbxFileReader3ds::ImportMaterials()
{
    const FbxText folder = FbxPathTools::GetFolderName(mFileName.GetChars());
    auto makeTexture = [&](const std::string& name, const std::string& bitmap) -> FbxFileTexture* {
        FbxFileTexture* texture = FbxFileTexture::CreateIn(mScene, name.c_str());
        if (texture == nullptr) {
            // Not a failure of the read: the material keeps no texture in that slot.
            PostInterchangeWarning(&GetManager(), ("Unable to load texture file: " + bitmap + " .\n").c_str());
            return nullptr;
        }
        // Beside the 3DS file; a file read from memory without a name leaves the bitmap's name as it is.
        const FbxText path = folder.IsEmpty() ? FbxText(bitmap.c_str()) : FbxPathTools::Join(folder.GetChars(), bitmap.c_str());
        texture->SetFileName(FbxPathTools::CleanFileName(path.GetChars()).GetChars());
        return texture;
    };
    // Sized up front so that mTextures runs parallel to mMaterials: entry k belongs to record k,
    // and a record without textures keeps an empty pair.
    mTextures.assign(mMaterials.size(), Fbx3dsTexturePair{});
    for (std::size_t k = 0; k < mMaterials.size(); ++k) {
        const Ftk3dsMaterial& record = *mMaterials[k];
        FbxSurfacePhong* material = FbxSurfacePhong::CreateIn(mScene, record.name.c_str());
        if (material == nullptr) {
            GetStatus().SetRefusal(
                    FbxErrorState::InsufficientMemory,
                    FbxErrorState::StandardMessage(FbxErrorState::InsufficientMemory),
                    {mToolkit->mShownName, "chunk 0xAFFF (MAT_ENTRY) of material \"" + record.name + "\""},
                    "it cannot be made");
            return false;
        }
        Fbx3dsTexturePair pair;
        // The second texture is considered just when the first one has a name. ImportMesh tests
        // the first name in the same way before it uses the pair.
        if (mTexture && !record.texture.name.empty()) {
            pair.first = makeTexture(TextureName(*mScene, record.texture.name, k, ""), record.texture.name);
            if (!record.texture2.name.empty())
                pair.second = makeTexture(TextureName(*mScene, record.texture2.name, k, ".2"), record.texture2.name);
        }
        mTextures[k] = pair;
        // Stored by name as well as by position, because the material groups of a mesh refer to
        // their materials by name.
        mTexturesByName.emplace(record.name, pair);

        SetColor(material->Ambient, record.ambient);
        material->AmbientFactor.Set(1.0);
        SetColor(material->Diffuse, record.diffuse);
        material->DiffuseFactor.Set(1.0);
        SetColor(material->Specular, record.specular);
        // A strength of 0.75 becomes a specular factor of 1; a strength of 1 gives about 1.33.
        material->SpecularFactor.Set(record.shininessStrength / 0.75);
        // Maps the shininess fraction to a Phong exponent on a power scale: 0 gives 2^0 = 1, 0.25
        // gives 2^5 = 32, and 0.5 gives 2^10 = 1024. The min keeps larger values at 1024.
        material->Shininess.Set(std::pow(2.0, 10.0 * std::min(1.0, 2.0 * record.shininess)));
        // Self-illumination is a plain strength in the record, so the glow takes the diffuse
        // colour. At zero both emissive properties keep the values the material was made with.
        if (record.selfIllumination != 0.0f) {
            SetColor(material->Emissive, record.diffuse);
            material->EmissiveFactor.Set(record.selfIllumination);
        }
        material->TransparencyFactor.Set(record.transparency);
        // White lets the transparency factor act equally on red, green and blue.
        const double white[3] = {1.0, 1.0, 1.0};
        material->TransparentColor.Set(white);
        if (pair.first != nullptr) PlaceTexture(*pair.first, record.texture, true);
        if (pair.second != nullptr) PlaceTexture(*pair.second, record.texture2, false);
    }
    return true;
}

// ---- meshes ----

bool FbxFileReader3ds::SplitBySmoothingGroups(const Ftk3dsMesh& record, std::vector<Fbx3dsSplitPoint>& table)
{
    const std::size_t points = record.vertices.size();
    table.assign(points, Fbx3dsSplitPoint{});
    for (std::size_t i = 0; i < points; ++i) table[i].controlPoint = int32_t(i);
    // Without smoothing data nothing is split. Source is still filled in, so that the entries
    // count as used.
    if (record.smoothing.empty()) {
        for (std::size_t i = 0; i < points; ++i) table[i].source = int32_t(i);
        return true;
    }
    // The last entry of each point's chain, where a new entry is linked.
    std::vector<int32_t> tail(points);
    for (std::size_t i = 0; i < points; ++i) tail[i] = int32_t(i);
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        const Face3ds& face = record.faces[f];
        const uint32_t mask = Ftk3dsMeshSmoothing(record, f);
        for (const uint16_t v : {face.a, face.b, face.c}) {
            // A face that names a point past the end stops the split, and ImportMesh turns the
            // false into a refused read.
            if (v >= points) return false;
            // A negative source marks a point no face has used yet. The first face to use it takes
            // over the point's own entry, so a new entry is added from the second distinct group
            // on.
            if (table[v].source < 0) {
                table[v].source = v;
                table[v].mask = mask;
                continue;
            }
            // The first entry of the point sharing a group with the face (or both without any) gathers its groups.
            bool merged = false;
            for (int32_t at = v; at >= 0; at = table[std::size_t(at)].next) {
                Fbx3dsSplitPoint& entry = table[std::size_t(at)];
                if ((entry.mask & mask) != 0 || (entry.mask == 0 && mask == 0)) {
                    entry.mask |= mask;
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                const int32_t added = int32_t(table.size());
                // push_back may move the table's storage, so the entries are reached by index
                // again afterwards and no reference is kept across it.
                table.push_back(Fbx3dsSplitPoint{added, v, mask, -1});
                table[std::size_t(tail[v])].next = added;
                tail[v] = added;
            }
        }
    }
    return true;
}

// Finds the control point for a file point and a face's smoothing mask, with the same match rule
// as SplitBySmoothingGroups. It needs the finished table: masks grow as faces are merged, so a
// face can land on an earlier entry of the chain than the one it added.
int32_t FbxFileReader3ds::ControlPointOf(const std::vector<Fbx3dsSplitPoint>& table, int32_t source, uint32_t mask)
{
    // Points that no face used, and indices outside the table, stand for themselves. This holds
    // because the entry of a file point has its own index as its control point.
    if (source < 0 || std::size_t(source) >= table.size() || table[std::size_t(source)].source != source)
        return source;
    for (int32_t at = source; at >= 0; at = table[std::size_t(at)].next) {
        const Fbx3dsSplitPoint& entry = table[std::size_t(at)];
        if ((entry.mask & mask) != 0 || (entry.mask == 0 && mask == 0)) return entry.controlPoint;
    }
    // No entry shares a group with the mask, so the point's own entry is used.
    return source;
}

// Fills the mesh in a fixed order: control points, layer elements, positions, material groups,
// polygons, and normals last, since those are computed from the finished polygons. On false the
// status holds the reason and the mesh may be partly filled.
bool FbxFileReader3ds::ImportMesh(const Ftk3dsMesh& record, FbxMesh* mesh, std::size_t meshIndex)
{
    if (mesh == nullptr) {
        GetStatus().SetRefusal(FbxErrorState::InsufficientMemory,
                               FbxErrorState::StandardMessage(FbxErrorState::InsufficientMemory),
                               {mToolkit->mShownName, "chunk 0x4100 (N_TRI_OBJECT) of object \"" + record.name + "\""},
                               "its mesh cannot be made");
        return false;
    }
    // The message names the object's triangle list and what is wrong in it.
    auto fail = [&](const std::string& why) {
        GetStatus().SetRefusal(FbxErrorState::IndexOutOfRange, ErrorText3ds(ERR_INVALID_DATA),
                               {mToolkit->mShownName, "chunk 0x4100 (N_TRI_OBJECT) of object \"" + record.name + "\""},
                               why);
        return false;
    };
    const std::size_t points = record.vertices.size();
    // Splitting needs both the option and smoothing data in the record. Otherwise the table maps
    // each file point to itself and the corners use the file's indices directly.
    const bool split = mSmoothgroup && !record.smoothing.empty();
    std::vector<Fbx3dsSplitPoint> table;
    if (split) {
        if (!SplitBySmoothingGroups(record, table)) return fail("its smoothing groups cannot be split");
    } else {
        table.resize(points);
        for (std::size_t i = 0; i < points; ++i) table[i] = Fbx3dsSplitPoint{int32_t(i), int32_t(i), 0, -1};
    }
    // The count includes the entries added by the split, so it must come from the table and not
    // from the file's points. It has to be set before the positions are written.
    mesh->InitControlPoints(int32_t(table.size()));

    FbxGeometryLayer* layer0 = MeshLayer(*mesh, 0);
    if (layer0 == nullptr) {
        GetStatus().SetRefusal(FbxErrorState::InsufficientMemory,
                               FbxErrorState::StandardMessage(FbxErrorState::InsufficientMemory),
                               {mToolkit->mShownName, "chunk 0x4100 (N_TRI_OBJECT) of object \"" + record.name + "\""},
                               "its layer cannot be made");
        return false;
    }
    MakePolygonElements(*layer0, 0);
    FbxLayerChannel* normals = layer0->GetNormals();
    if (normals == nullptr) normals = layer0->CreateElementOfType(kFbxLayerNormal, false);
    if (normals != nullptr) {
        // One normal per control point, stored directly: normal i belongs to control point i. The
        // array is emptied here because the last loop of this method appends to it.
        normals->SetMappingMode(FbxLayerChannel::eByVertice);
        normals->SetReferenceMode(FbxLayerChannel::eDirect);
        normals->GetDirectArray()->Clear();
    }

    // The points are given in the mesh's local frame: the inverse of its matrix brings them there. A matrix that
    // cannot be inverted stands for the identity.
    FbxAffineMatrix matrix;
    // The determinant shrinks with the cube of a uniform scale: a scale of 0.1 gives 0.001 and
    // passes, while 0.005 gives 0.000000125 and leaves the identity in place.
    if (std::fabs(AxesDeterminant(record.localMatrix)) >= 1e-6) {
        const auto& m = record.localMatrix;
        matrix.AssignRow(0, FbxVec4d(m[0], m[1], m[2], 0.0));
        matrix.AssignRow(1, FbxVec4d(m[3], m[4], m[5], 0.0));
        matrix.AssignRow(2, FbxVec4d(m[6], m[7], m[8], 0.0));
        matrix.AssignRow(3, FbxVec4d(m[9], m[10], m[11], 1.0));
    }
    FbxAffineMatrix inverse;
    if (!matrix.TryInverse(inverse)) inverse.SetIdentity();
    auto position = [&](std::size_t v) {
        const Vertex3ds& p = record.vertices[v];
        const FbxVec4d local = inverse.TransformPoint(FbxVec4d(p.x, p.y, p.z, 1.0));
        // Turns the file's Z-up axes into Y-up: local (1, 2, 3) is passed on as 1, 3 and -2. This
        // is a rotation and not a mirroring, so the corner order of the triangles still faces the
        // same way.
        return FbxVec4d(Length(local[0]), Length(local[2]), Length(-local[1]), 1.0);
    };
    // Every control point starts at its file point, so that points no face uses still stand where they were.
    for (const Fbx3dsSplitPoint& entry : table) {
        // A point no face used has a negative source after a split; its control point equals its
        // file index, which serves instead. An added entry takes the position of the point it was
        // split from.
        const std::size_t source = entry.source >= 0 ? std::size_t(entry.source) : std::size_t(entry.controlPoint);
        if (source < points) mesh->SetControlPointAt(position(source), entry.controlPoint);
    }

    // Material groups: the material, first and second texture indices of every face they list.
    struct FaceIndices {
        int32_t material = 0;
        int32_t texture1 = 0;
        int32_t texture2 = 0;
        int32_t layer1Texture = 0;
    };
    // Stays empty when the mesh has no material groups. The polygon loop tests for that before it
    // reads an entry, and such faces use index 0.
    std::vector<FaceIndices> perFace(record.materialGroups.empty() ? 0 : record.faces.size());
    std::vector<FbxSurfacePhong*>& used = mMeshMaterials[meshIndex];
    bool wantLayer1 = false;
    for (const Ftk3dsMaterialGroup& group : record.materialGroups) {
        int32_t materialIndex = 0;
        FbxObject* found = mScene->GetMaterial(group.name.c_str());
        // A group whose material is missing from the scene or is not a Phong one, or a read
        // without materials, gets index 0.
        if (found != nullptr && found->Is(FbxSurfacePhong::StaticClassId()) && mMaterial) {
            auto* phong = static_cast<FbxSurfacePhong*>(found);
            // The position in this list is the material index the polygons store, so a material is
            // added once and the order must not change afterwards. Groups A, B, A get 0, 1, 0.
            auto at = std::find(used.begin(), used.end(), phong);
            if (at == used.end()) at = used.insert(used.end(), phong);
            materialIndex = int32_t(at - used.begin());
        }
        FaceIndices indices;
        indices.material = materialIndex;
        if (!record.texVertices.empty() && mTexture && !mMaterials.empty()) {
            const Ftk3dsMaterial* material = mMaterials[0].get();
            for (const auto& candidate : mMaterials) {
                if (candidate->name == group.name) {
                    material = candidate.get();
                    break;
                }
            }
            const auto pair = mTexturesByName.find(group.name);
            if (!material->texture.name.empty() && pair != mTexturesByName.end()) {
                if (pair->second.first != nullptr)
                    indices.texture1 = mesh->AddTextureToLayer(pair->second.first, 0, kFbxLayerTextureDiffuse);
                // With two textures the second one goes on layer 0 next to the first, and the
                // first is also added to layer 1. The polygon loop then picks the second for layer
                // 0 and the first for layer 1.
                if (pair->second.second != nullptr) {
                    indices.texture2 = mesh->AddTextureToLayer(pair->second.second, 0, kFbxLayerTextureDiffuse);
                    if (pair->second.first != nullptr)
                        indices.layer1Texture = mesh->AddTextureToLayer(pair->second.first, 1, kFbxLayerTextureDiffuse);
                    wantLayer1 = true;
                }
                // A negative index, such as from a texture that could not be added, becomes 0.
                indices.texture1 = std::max(indices.texture1, 0);
                indices.texture2 = std::max(indices.texture2, 0);
                indices.layer1Texture = std::max(indices.layer1Texture, 0);
            }
        }
        // Face indices past the faces name nothing and are skipped.
        for (const uint16_t face : group.faces) {
            // A face listed by more than one group takes its indices from the last of them.
            if (face < perFace.size()) perFace[face] = indices;
        }
    }
    FbxGeometryLayer* layer1 = nullptr;
    if (wantLayer1) {
        layer1 = MeshLayer(*mesh, 1);
        if (layer1 != nullptr) MakePolygonElements(*layer1, 1);
        layer0 = mesh->GetLayer(0);
    }

    FbxLayerChannelArray* uvDirect = layer0->GetUVs(kFbxLayerTextureDiffuse) != nullptr
                                             ? layer0->GetUVs(kFbxLayerTextureDiffuse)->GetDirectArray()
                                             : nullptr;
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        const Face3ds& face = record.faces[f];
        // Checked before position reads the vertices. Without a split this is the first test of
        // the face's indices; with one, SplitBySmoothingGroups has already refused such a face.
        if (face.a >= points || face.b >= points || face.c >= points)
            return fail("face " + std::to_string(f) + " names a point past its " + std::to_string(points));
        int32_t material = (mMaterial && !perFace.empty()) ? std::max(perFace[f].material, 0) : 0;
        int32_t texture = (mTexture && !perFace.empty()) ? perFace[f].texture1 : 0;
        int32_t layer1Texture = 0;
        // Index 0 also means no second texture, hence the test for 1 or more. If the first texture
        // is missing and the second sits at index 0, texture1 is 0 as well, so layer 0 still names
        // the right one.
        if (mTexture && !perFace.empty() && perFace[f].texture2 >= 1) {
            texture = perFace[f].texture2;
            layer1Texture = perFace[f].layer1Texture;
        }
        mesh->BeginPolygon(material, texture, -1, true);
        if (layer1 != nullptr) {
            // Layer 1 gets its entries by hand, one per polygon in both arrays, so that they keep
            // step with the polygon count.
            if (FbxLayerChannel* element = layer1->GetMaterials()) element->GetIndexArray()->Add(&material, kIntCode);
            if (FbxLayerChannel* element = layer1->GetTextures(kFbxLayerTextureDiffuse))
                element->GetIndexArray()->Add(&layer1Texture, kIntCode);
        }
        const uint32_t mask = split ? Ftk3dsMeshSmoothing(record, f) : 0;
        for (const uint16_t v : {face.a, face.b, face.c}) {
            // Points past the texture vertices the file holds read (0, 0).
            if (uvDirect != nullptr) {
                // The UV array is indexed by file point and has to reach index v before SetAt can
                // write there. If the first corner is point 5, six zero entries are added and the
                // last of them is overwritten. Points that come later fill in the others.
                while (uvDirect->GetCount() <= int32_t(v)) {
                    const FbxVec2d zero(0.0, 0.0);
                    uvDirect->Add(&zero, kVec2Code);
                }
                const TexCoord3ds uv = Ftk3dsMeshTexVertex(record, v);
                const FbxVec2d value(uv.u, uv.v);
                uvDirect->SetAt(int32_t(v), &value, kVec2Code);
            }
            const int32_t controlPoint = split ? ControlPointOf(table, v, mask) : int32_t(v);
            mesh->SetControlPointAt(position(v), controlPoint);
            // The corner gets two indices: the possibly split control point, and the file point as
            // its UV index. Splitting a point therefore does not duplicate its UV.
            mesh->AddPolygon(controlPoint, v);
        }
        mesh->EndPolygon();
    }
    // Both layers use the same UVs. They are copied after the last polygon, when the direct and
    // index arrays of layer 0 are complete.
    if (layer1 != nullptr) {
        FbxUVChannel* from = layer0->GetUVs(kFbxLayerTextureDiffuse);
        FbxUVChannel* to = layer1->GetUVs(kFbxLayerTextureDiffuse);
        if (from != nullptr && to != nullptr) {
            to->GetDirectArray()->CopyValuesFrom(*from->GetDirectArray());
            to->GetIndexArray()->CopyValuesFrom(*from->GetIndexArray());
        }
    }

    // Normals: each triangle's (unnormalised) normal added to its three points, then normalised. A point whose
    // sum is zero (only zero-area triangles touch it) keeps the zero normal rather than a division by zero.
    const int32_t count = mesh->GetControlPointsCount();
    // One sum per control point and not per file point: faces in separate smoothing groups add to
    // different sums, which keeps the edge between them hard.
    std::vector<FbxVec4d> sums(std::size_t(count), FbxVec4d(0.0, 0.0, 0.0, 0.0));
    for (int32_t polygon = 0; polygon < mesh->GetPolygonCount(); ++polygon) {
        const int32_t c0 = mesh->GetPolygonVertex(polygon, 0);
        const int32_t c1 = mesh->GetPolygonVertex(polygon, 1);
        const int32_t c2 = mesh->GetPolygonVertex(polygon, 2);
        if (c0 < 0 || c1 < 0 || c2 < 0 || c0 >= count || c1 >= count || c2 >= count)
            return fail("triangle " + std::to_string(polygon) + " names a point past its " + std::to_string(count));
        const FbxVec4d p0 = mesh->GetControlPointAt(c0);
        const FbxVec4d p1 = mesh->GetControlPointAt(c1);
        const FbxVec4d p2 = mesh->GetControlPointAt(c2);
        const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const double b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
        // The cross product of (p2 - p1) and (p0 - p1). For the corners (0,0,0), (1,0,0), (0,1,0)
        // it is (0, 0, 1), so counter-clockwise triangles face the viewer. Its length is twice the
        // triangle's area, which gives large triangles more weight in the sum.
        const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        for (const int32_t c : {c0, c1, c2}) {
            FbxVec4d& sum = sums[std::size_t(c)];
            sum = FbxVec4d(sum[0] + n[0], sum[1] + n[1], sum[2] + n[2], 0.0);
        }
    }
    if (normals != nullptr) {
        FbxLayerChannelArray* direct = normals->GetDirectArray();
        // A normal is added for zero sums too. Leaving one out would shift the normals of the
        // control points after it.
        for (const FbxVec4d& sum : sums) {
            const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            const FbxVec4d normal = length > 0.0 ? FbxVec4d(sum[0] / length, sum[1] / length, sum[2] / length, 1.0)
                                                 : FbxVec4d(0.0, 0.0, 0.0, 1.0);
            direct->Add(&normal, kVec4Code);
        }
    }
    return true;
}

} // namespace Tessarine::fbx

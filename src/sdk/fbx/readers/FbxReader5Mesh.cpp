// FBX 5 mesh geometry. Files of the 5.8 layout keep their layer elements, links and shapes in the FBX 6 scheme;
// legacy files keep points and polygons with nested "Link" and "Shape" records inside the model block.
//
// Every size comes from the values a field holds, never from a count written elsewhere, and an index outside the
// array it addresses is skipped with status code 3.
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderMeshValues.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <climits>
#include <cstring>

namespace Tessarine::fbx {

namespace {

constexpr const char* kReader5LinkOption = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr const char* kReader5ShapeOption = "Import|AdvOptGrp|FileFormat|Fbx|Shape";
constexpr const char* kReader5MaterialOption = "Import|AdvOptGrp|FileFormat|Fbx|Material";
constexpr const char* kReader5TextureOption = "Import|AdvOptGrp|FileFormat|Fbx|Texture";
constexpr int32_t kReader5IntCode = 10;
constexpr int32_t kReader5Vec4Code = 15;

FbxGeometryLayer* Reader5Layer0(FbxMesh& mesh)
{
    if (mesh.GetLayer(0) == nullptr) mesh.CreateLayer();
    return mesh.GetLayer(0);
}

// The layer-0 element of the type, created when missing.
FbxLayerChannel* Reader5Element(FbxMesh& mesh, int32_t type)
{
    FbxGeometryLayer* layer = Reader5Layer0(mesh);
    if (layer == nullptr) return nullptr;
    FbxLayerChannel* element = layer->ElementOfType(type);
    return element != nullptr ? element : layer->CreateElementOfType(type);
}

// One "LayerTextureInfo" block into the layer: the layer's diffuse textures (picked from the model's texture list
// by "TextureId") and, with a "UVMode", its UVs. False when a mode does not fit the geometry or an id or UV index
// lies outside what it refers to; what could be read is kept (an index outside becomes 0).
bool Reader5LayerTextureInfo(FbxFieldFile& file, FbxGeometry& geometry, int32_t layerIndex,
                             const std::vector<FbxFileTexture*>& textures)
{
    FbxGeometryLayer* layer = geometry.GetLayer(layerIndex);
    if (layer == nullptr) return false;
    auto* mesh = geometry.Is(FbxMesh::StaticClassId()) ? static_cast<FbxMesh*>(&geometry) : nullptr;
    bool result = true;

    auto* element = static_cast<FbxTextureChannel*>(layer->ElementOfType(kFbxLayerTextureDiffuse));
    if (element == nullptr)
        element = static_cast<FbxTextureChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse));
    if (element == nullptr) return false;
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    FbxLayerChannel::MappingInformationType mapping = FbxLayerChannel::eNoMappingInformation;
    const int32_t textureMode = file.FieldReadIntField("TextureMode", 0);
    if (textureMode == 2) mapping = FbxLayerChannel::eAllSame;
    else if (textureMode == 6 && mesh != nullptr) mapping = FbxLayerChannel::eByPolygon;
    else if (textureMode != 0) result = false;
    element->SetMappingMode(mapping);
    element->SetBlendMode(file.FieldReadIntField("TextureBlendMode", 2));

    FbxLayerChannelArray* textureIndices = element->GetIndexArray();
    const auto textureCount = static_cast<int32_t>(textures.size());
    auto addTexture = [&](int32_t id) {
        int32_t position = 0;
        if (id >= 0 && id < textureCount)
            position = geometry.AddTextureToLayer(textures[static_cast<size_t>(id)], layerIndex, kFbxLayerTextureDiffuse);
        else
            result = false;
        if (position < 0) position = 0;
        textureIndices->Add(&position, kReader5IntCode);
    };
    const int32_t polygons = mesh != nullptr ? mesh->GetPolygonCount() : 0;
    if (mapping == FbxLayerChannel::eByPolygon && polygons > 0) {
        (void)file.FieldReadIntField("TextureIdCount", 0);
        std::vector<int32_t> ids;
        ReadNamedField(file, "TextureId", ids, ReadFieldInts);
        if (static_cast<int32_t>(ids.size()) < polygons) result = false;
        for (int32_t p = 0; p < polygons && p < static_cast<int32_t>(ids.size()); ++p) addTexture(ids[static_cast<size_t>(p)]);
    } else {
        const int32_t id = file.FieldReadIntField("TextureId", 0);
        if (id >= 0 && id < textureCount) addTexture(id);
    }

    const int32_t uvMode = file.FieldReadIntField("UVMode", 0);
    if (uvMode == 0) return result;
    auto* uvs = static_cast<FbxUVChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, true));
    if (uvs == nullptr) return false;
    FbxLayerChannel::MappingInformationType uvMapping = FbxLayerChannel::eNoMappingInformation;
    FbxLayerChannel::ReferenceInformationType uvReference = FbxLayerChannel::eDirect;
    if (uvMode == 3 || uvMode == 4) uvMapping = FbxLayerChannel::eByVertice;
    else if ((uvMode == 7 || uvMode == 8) && mesh != nullptr) uvMapping = FbxLayerChannel::eByPolygonVertex;
    else result = false;
    if (uvMode == 4 || uvMode == 8) uvReference = FbxLayerChannel::eIndexToDirect;
    uvs->SetMappingMode(uvMapping);
    uvs->SetReferenceMode(uvReference);
    if (uvMapping == FbxLayerChannel::eNoMappingInformation) return result;

    int32_t uvCount = 0;
    const int32_t declared = file.FieldReadIntField("UVCount", 0);
    std::vector<double> values;
    if (declared > 0 && ReadNamedField(file, "UV", values, ReadFieldDoubles)) {
        FbxLayerChannelArray* direct = uvs->GetDirectArray();
        for (; uvCount < declared && static_cast<size_t>(uvCount) * 2 + 1 < values.size(); ++uvCount) {
            const FbxVec2d uv(values[static_cast<size_t>(uvCount) * 2], values[static_cast<size_t>(uvCount) * 2 + 1]);
            direct->Add(&uv, 0);
        }
        if (uvCount < declared) result = false;
    }
    if (uvReference != FbxLayerChannel::eIndexToDirect) return result;
    const int32_t expected = uvMapping == FbxLayerChannel::eByVertice ? geometry.GetControlPointsCount()
                                                                           : mesh->GetPolygonVertexCount();
    if (expected == 0) return result;
    (void)file.FieldReadIntField("UVIdCount", 0);
    std::vector<int32_t> ids;
    ReadNamedField(file, "UVId", ids, ReadFieldInts);
    if (static_cast<int32_t>(ids.size()) < expected) result = false;
    FbxLayerChannelArray* uvIndices = uvs->GetIndexArray();
    for (int32_t i = 0; i < expected && i < static_cast<int32_t>(ids.size()); ++i) {
        int32_t index = ids[static_cast<size_t>(i)];
        if (index < 0 || index >= uvCount) {
            index = 0;
            result = false;
        }
        uvIndices->Add(&index, kReader5IntCode);
    }
    return result;
}

// The "GeometryLayer" records of a model block: each one with a "LayerTextureInfo" becomes a new layer of the
// geometry. Without any, the model's textures are the diffuse textures of a mesh's layer 0. True when every
// texture info was read whole.
bool Reader5GeometryLayers(FbxFieldFile& file, FbxGeometry& geometry, const std::vector<FbxFileTexture*>& textures)
{
    if (file.FieldInstanceCount("GeometryLayer") == 0) {
        if (geometry.Is(FbxMesh::StaticClassId()))
            for (FbxFileTexture* texture : textures) geometry.AddTextureToLayer(texture, 0, kFbxLayerTextureDiffuse);
        return true;
    }
    // A mesh's own fields tell its layer 0 (the writer starts these records at layer 1): it is made first when
    // nothing before made it, so that a record never lands on it.
    if (geometry.Is(FbxMesh::StaticClassId()) && geometry.GetLayerCount() == 0) geometry.CreateLayer();
    bool result = true;
    while (file.FieldReadBegin("GeometryLayer")) {
        if (file.FieldReadBlockBegin()) {
            if (file.FieldReadBegin("LayerTextureInfo")) {
                if (file.FieldReadBlockBegin()) {
                    const int32_t layerIndex = geometry.CreateLayer();
                    result = (layerIndex >= 0 && Reader5LayerTextureInfo(file, geometry, layerIndex, textures)) && result;
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return result;
}

// Legacy "Normals": by control point when they match the points (or there are none), else by polygon vertex.
void Reader5Normals(FbxFieldFile& file, FbxMesh& mesh)
{
    std::vector<double> values;
    if (!ReadNamedField(file, "Normals", values, ReadFieldDoubles)) return;
    FbxLayerChannel* element = Reader5Element(mesh, kFbxLayerNormal);
    if (element == nullptr) return;
    int32_t n = static_cast<int32_t>(values.size() / 3);
    const int32_t points = mesh.GetControlPointsCount();
    const bool byPoint = n == points || n == 0;
    element->SetMappingMode(byPoint ? FbxLayerChannel::eByVertice : FbxLayerChannel::eByPolygonVertex);
    element->SetReferenceMode(FbxLayerChannel::eDirect);
    element->GetIndexArray()->Clear();
    FbxLayerChannelArray* direct = element->GetDirectArray();
    direct->Clear();
    if (n == 0) n = points;
    direct->Resize(n);
    for (size_t i = 0; i < values.size() / 3; ++i) {
        const FbxVec4d normal(values[i * 3], values[i * 3 + 1], values[i * 3 + 2], 0.0);
        direct->SetAt(static_cast<int32_t>(i), &normal, kReader5Vec4Code);
    }
}

// Legacy "PolygonGroup": one group per polygon, only when the count matches the polygons.
void Reader5PolygonGroups(FbxFieldFile& file, FbxMesh& mesh)
{
    std::vector<int32_t> groups;
    ReadNamedField(file, "PolygonGroup", groups, ReadFieldInts);
    if (groups.empty() || static_cast<int32_t>(groups.size()) != mesh.GetPolygonCount()) return;
    FbxLayerChannel* element = Reader5Element(mesh, kFbxLayerPolygonGroup);
    if (element == nullptr) return;
    element->SetMappingMode(FbxLayerChannel::eByPolygon);
    element->SetReferenceMode(FbxLayerChannel::eIndex);
    FbxLayerChannelArray* indices = element->GetIndexArray();
    indices->Clear();
    for (const int32_t group : groups) indices->Add(&group, kReader5IntCode);
}

// "Vertices" and "PolygonVertexIndex" of a legacy mesh; polygon vertices outside the points are left out (code 3).
void Reader5PointsAndPolygons(FbxFieldFile& file, FbxErrorState& status, FbxMesh& mesh)
{
    UseNamedField<double>(file, "Vertices", [&](const double* values, size_t count) {
        const int32_t n = static_cast<int32_t>(count / 3);
        mesh.InitControlPoints(n);
        FbxVec4d* points = mesh.GetControlPoints();
        if (points == nullptr || mesh.GetControlPointsCount() != n) return;
        for (int32_t i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i) * 3;
            points[i] = FbxVec4d(values[k], values[k + 1], values[k + 2], 0.0);
        }
    });
    bool outside = false;
    UseNamedField<int32_t>(file, "PolygonVertexIndex", [&](const int32_t* values, size_t count) {
        const int32_t limit = mesh.GetControlPointsCount();
        bool open = false;
        for (size_t i = 0; i < count; ++i) {
            const int32_t v = values[i];
            const bool closes = v < 0;
            const int32_t point = closes ? (v == INT32_MIN ? INT32_MAX - 1 : -v - 1) : v;
            if (!open) {
                mesh.BeginPolygon(-1, -1, -1, true);
                open = true;
            }
            if (point < limit) mesh.AddPolygon(point, -1);
            else outside = true;
            if (closes) {
                mesh.EndPolygon();
                open = false;
            }
        }
        if (open) mesh.EndPolygon();
    });
    if (outside) status.SetError(FbxErrorState::InvalidParameter, "Index out of range in %s", "PolygonVertexIndex");
}

// Legacy "VertexColorInfo" block (entered): RGBA colours and their indices, kept only when their counts match the
// mapping; otherwise both arrays are emptied. The element stays in layer 0 either way.
void Reader5VertexColors(FbxFieldFile& file, FbxErrorState& status, FbxMesh& mesh)
{
    FbxLayerChannel* element = Reader5Element(mesh, kFbxLayerVertexColor);
    if (element == nullptr) return;
    file.FieldReadIntField("Version", 0);
    const FbxText mapping = file.FieldReadTextField("MappingInformationType", "");
    std::vector<double> colors;
    ReadNamedField(file, "Colors", colors, ReadFieldDoubles);
    std::vector<int32_t> indices;
    ReadNamedField(file, "ColorIndex", indices, ReadFieldInts);
    FbxLayerChannelArray* direct = element->GetDirectArray();
    FbxLayerChannelArray* indexArray = element->GetIndexArray();
    direct->Clear();
    indexArray->Clear();
    const size_t count = colors.size() / 4;
    const bool byPoint = mapping == "ByVertice";
    const bool byPolygonVertex = mapping == "ByPolygonVertex";
    const size_t expected = byPoint ? static_cast<size_t>(mesh.GetControlPointsCount())
                                    : static_cast<size_t>(mesh.GetPolygonVertexCount());
    const size_t checked = indices.empty() ? count : indices.size();
    if (count == 0 || !(byPoint || byPolygonVertex) || checked != expected) return;
    element->SetMappingMode(byPoint ? FbxLayerChannel::eByVertice : FbxLayerChannel::eByPolygonVertex);
    element->SetReferenceMode(indices.empty() ? FbxLayerChannel::eDirect : FbxLayerChannel::eIndexToDirect);
    for (size_t i = 0; i < count; ++i) {
        const FbxVec4d color(colors[i * 4], colors[i * 4 + 1], colors[i * 4 + 2], colors[i * 4 + 3]);
        direct->Add(&color, 0);
    }
    // An index outside the colours points at the first one (code 3), so the indices stay one per vertex.
    bool outside = false;
    for (const int32_t index : indices) {
        const bool inside = index >= 0 && static_cast<size_t>(index) < count;
        outside = outside || !inside;
        const int32_t kept = inside ? index : 0;
        indexArray->Add(&kept, kReader5IntCode);
    }
    if (outside) status.SetError(FbxErrorState::InvalidParameter, "Index out of range in %s", "ColorIndex");
}

// Legacy UVs of the diffuse channel, from the "GeometryUVInfo" block (or the model block without one): the mapping,
// the coordinates ("TextureUV", older "TexturePUV") and, by polygon vertex, their indices ("TextureVertexIndex",
// older "TextureUVVerticeIndex"). Only the values present are read; indices outside the coordinates are skipped
// with code 3.
void Reader5UVs(FbxFieldFile& file, FbxErrorState& status, FbxMesh& mesh)
{
    FbxGeometryLayer* layer = Reader5Layer0(mesh);
    if (layer == nullptr) return;
    FbxLayerChannel* element = layer->GetUVs(kFbxLayerTextureDiffuse);
    if (element == nullptr) element = layer->CreateElementOfType(kFbxLayerTextureDiffuse, true);
    if (element == nullptr) return;
    const FbxText mapping = file.FieldReadTextField("MappingInformationType", "");
    if (mapping == "ByVertice") {
        element->SetMappingMode(FbxLayerChannel::eByVertice);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
    } else if (mapping == "ByPolygon") {
        element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    } else {
        element->SetMappingMode(FbxLayerChannel::eAllSame);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
    }
    const bool byPolygonVertex = element->GetMappingMode() == FbxLayerChannel::eByPolygonVertex;
    std::vector<double> values;
    if (!ReadNamedField(file, "TextureUV", values, ReadFieldDoubles))
        ReadNamedField(file, "TexturePUV", values, ReadFieldDoubles);
    const size_t present = values.size() / 2;
    size_t n = byPolygonVertex ? present : static_cast<size_t>(mesh.GetControlPointsCount());
    if (n > present) n = present;
    FbxLayerChannelArray* direct = element->GetDirectArray();
    direct->Clear();
    for (size_t i = 0; i < n; ++i) {
        const FbxVec2d uv(values[i * 2], values[i * 2 + 1]);
        direct->Add(&uv, 0);
    }
    if (!byPolygonVertex) return;
    std::vector<int32_t> indices;
    if (!ReadNamedField(file, "TextureVertexIndex", indices, ReadFieldInts))
        ReadNamedField(file, "TextureUVVerticeIndex", indices, ReadFieldInts);
    FbxLayerChannelArray* indexArray = element->GetIndexArray();
    indexArray->Clear();
    if (indices.empty()) {
        for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) indexArray->Add(&i, kReader5IntCode);
        return;
    }
    bool outside = false;
    for (const int32_t index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= n) {
            outside = true;
            continue;
        }
        indexArray->Add(&index, kReader5IntCode);
    }
    if (outside) status.SetError(FbxErrorState::InvalidParameter, "Index out of range in %s", "TextureVertexIndex");
}

} // namespace

int32_t MappingModeFromText5(const char* text)
{
    if (text == nullptr) return 0;
    static constexpr const char* kNames[] = {"ByVertice", "ByPolygonVertex", "ByPolygon"};
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(text, kNames[i]) == 0) return i + 1;
    return std::strcmp(text, "AllSame") == 0 ? 5 : 0;
}

int32_t BlendModeFromText5(const char* text)
{
    if (text == nullptr) return 0;
    static constexpr const char* kNames[] = {"Add", "Modulate", "Modulate2", "Over"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(text, kNames[i]) == 0) return i + 1;
    return std::strcmp(text, "MaxBlend") == 0 ? 31 : 0;
}

bool FbxFileReader5::ReadMesh(FbxMesh& mesh)
{
    FbxFieldFile& file = *mContext.container;
    FbxErrorState& status = *mContext.status;
    if (!file.IsLegacyLayout()) {
        // The 5.8 layout keeps its layers in the FBX 6 scheme. FBX 5 knows fewer texts: "ByEdge" gives no mapping
        // and a blend text outside its table gives 0, so what only the FBX 6 tables give is brought back here.
        ReadMeshContent6(mContext, mesh);
        for (int32_t l = 0; l < mesh.GetLayerCount(); ++l) {
            FbxGeometryLayer* layer = mesh.GetLayer(l);
            if (layer == nullptr) continue;
            for (int32_t type = kFbxLayerNormal; type <= kFbxLayerTextureDiffuse; ++type) {
                for (bool uv : {false, true}) {
                    if (uv && type != kFbxLayerTextureDiffuse) continue;
                    FbxLayerChannel* element = layer->ElementOfType(type, uv);
                    if (element != nullptr && element->GetMappingMode() == FbxLayerChannel::eByEdge)
                        element->SetMappingMode(FbxLayerChannel::eNoMappingInformation);
                }
            }
            if (FbxTextureChannel* textures = layer->GetTextures(kFbxLayerTextureDiffuse)) {
                const int32_t blend = textures->GetBlendMode();
                if (blend != 1 && blend != 2 && blend != 3 && blend != 4 && blend != 31) textures->SetBlendMode(0);
            }
        }
        return status.GetCode() != FbxErrorState::InvalidFile;
    }
    file.FieldReadIntField("GeometryVersion", 0);
    Reader5PointsAndPolygons(file, status, mesh);
    if (status.GetCode() == FbxErrorState::InvalidFile) return false;

    Reader5Normals(file, mesh);
    Reader5PolygonGroups(file, mesh);
    if (file.FieldReadBegin("VertexColorInfo")) {
        if (file.FieldReadBlockBegin()) {
            Reader5VertexColors(file, status, mesh);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    if (status.GetCode() == FbxErrorState::InvalidFile) return false;

    if (mContext.BoolOption(kReader5MaterialOption, true)) {
        while (file.FieldReadBegin("Material")) {
            FbxSurfacePhong* material = FbxSurfacePhong::Create(mContext.manager, "");
            if (material != nullptr) {
                FbxObjectRecord record;
                record.type = "Material";
                record.version = 5;
                // The record reader takes the name from the field and enters the block itself.
                const bool read = ReadMaterial5(mContext, *material, record);
                if (read) {
                    mesh.AddMaterialToLayer(material, 0, nullptr, true);
                    KeepInScene(material);
                } else {
                    material->Destroy();
                }
            }
            file.FieldReadEnd();
        }
    }
    if (mContext.BoolOption(kReader5TextureOption, true)) {
        while (file.FieldReadBegin("Texture")) {
            FbxFileTexture* texture = FbxFileTexture::Create(mContext.manager, "");
            if (texture != nullptr) {
                FbxObjectRecord record;
                record.type = "Texture";
                record.version = 5;
                // The record reader takes the name from the field and enters the block itself.
                const bool read = ReadTexture5(mContext, *texture, record);
                if (read) {
                    mTextures.push_back(texture);
                    KeepInScene(texture);
                } else {
                    texture->Destroy();
                }
            }
            file.FieldReadEnd();
        }
    }

    if (mContext.BoolOption(kReader5LinkOption, true)) {
        FbxSkin* skin = nullptr;
        while (file.FieldReadBegin("Link")) {
            FbxCluster* cluster = FbxCluster::Create(mContext.manager, "");
            if (cluster != nullptr && ReadLink(file, *cluster, &mesh, true, &status)) {
                if (skin == nullptr) {
                    skin = FbxSkin::Create(mContext.manager, "");
                    if (skin != nullptr) mesh.AttachDeformer(skin);
                }
                if (skin != nullptr) skin->AddCluster(cluster);
            } else if (cluster != nullptr) {
                cluster->Destroy();
            }
            file.FieldReadEnd();
        }
    }
    if (status.GetCode() == FbxErrorState::InvalidFile) return false;

    if (mContext.BoolOption(kReader5ShapeOption, true)) {
        FbxBlendShape* blendShape = FbxBlendShape::Create(mContext.manager, "");
        if (blendShape == nullptr) return false;
        mesh.AttachDeformer(blendShape);
        while (file.FieldReadBegin("Shape")) {
            FbxShape* shape = FbxShape::Create(mContext.manager, "");
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(mContext.manager, "");
            if (shape == nullptr || channel == nullptr) {
                file.FieldReadEnd();
                return false;
            }
            // Deltas are added at their "Indexes"; an index outside the mesh's points is skipped with code 3.
            if (ReadEmbeddedShape6(file, *shape, mesh, true, &status)) {
                blendShape->AddBlendShapeChannel(channel);
                if (!channel->AddTargetShape(shape, 100.0)) {
                    shape->Destroy();
                    channel->Destroy();
                }
            } else {
                shape->Destroy();
                channel->Destroy();
            }
            file.FieldReadEnd();
        }
    }
    if (status.GetCode() == FbxErrorState::InvalidFile) return false;

    // Each "GeometryLayer" record adds a textured layer; without any, the model's textures go to layer 0. A bad
    // record keeps what it could give (its ids and UV indices outside become 0).
    (void)Reader5GeometryLayers(file, mesh, mTextures);

    // "MaterialAssignation": the mapping of the material indices that follow.
    const FbxText assignation = file.FieldReadTextField("MaterialAssignation", "");
    int32_t mapping = FbxLayerChannel::eNoMappingInformation;
    int32_t slots = 0;
    if (assignation == "ByVertice") mapping = FbxLayerChannel::eByVertice, slots = mesh.GetControlPointsCount();
    else if (assignation == "ByPolygon") mapping = FbxLayerChannel::eByPolygon, slots = mesh.GetPolygonCount();
    else if (assignation == "AllSame") mapping = FbxLayerChannel::eAllSame, slots = 1;
    if (mapping != FbxLayerChannel::eNoMappingInformation) {
        if (FbxLayerChannel* element = Reader5Element(mesh, kFbxLayerMaterial)) {
            element->SetMappingMode(static_cast<FbxLayerChannel::MappingInformationType>(mapping));
            element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            element->GetIndexArray()->Clear();
            element->GetIndexArray()->Resize(slots);
        }
    }

    // "TextureMode": with textures, the layer-0 diffuse textures are indexed per polygon ("ByPolygon") or one for
    // the whole model (any other text). Without the field the "TextureId" count tells.
    const bool textureMode = file.FieldReadBegin("TextureMode");
    FbxText textureModeText;
    if (textureMode) {
        const char* text = file.FieldReadText();
        textureModeText = text != nullptr ? text : "";
        file.FieldReadEnd();
    }
    if (textureMode && !mTextures.empty()) {
        if (FbxLayerChannel* element = Reader5Element(mesh, kFbxLayerTextureDiffuse)) {
            const bool byPolygon = textureModeText == "ByPolygon";
            element->SetMappingMode(byPolygon ? FbxLayerChannel::eByPolygon : FbxLayerChannel::eAllSame);
            element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            element->GetIndexArray()->Clear();
            element->GetIndexArray()->Resize(byPolygon ? mesh.GetPolygonCount() : 1);
        }
    }

    // "Materials": the polygons' material indices, kept while the element indexes into its materials.
    std::vector<int32_t> values;
    if (ReadNamedField(file, "Materials", values, ReadFieldInts)) {
        FbxLayerChannel* element = Reader5Element(mesh, kFbxLayerMaterial);
        if (element != nullptr && element->GetReferenceMode() != FbxLayerChannel::eDirect) {
            FbxLayerChannelArray* indices = element->GetIndexArray();
            indices->Clear();
            // An index outside the materials read points at the first one (code 3), one index per slot kept.
            const int32_t materials = element->GetDirectArray()->GetCount();
            bool outside = false;
            for (const int32_t index : values) {
                const bool inside = index >= 0 && index < materials;
                outside = outside || !inside;
                const int32_t kept = inside ? index : 0;
                indices->Add(&kept, kReader5IntCode);
            }
            if (outside && materials > 0)
                status.SetError(FbxErrorState::InvalidParameter, "Index out of range in %s", "Materials");
            if (!values.empty() && element->GetMappingMode() == FbxLayerChannel::eNoMappingInformation)
                element->SetMappingMode(values.size() == 1 ? FbxLayerChannel::eAllSame : FbxLayerChannel::eByPolygon);
        }
    }

    // "TextureId": positions in the model's texture list, one per polygon. An id outside the list is skipped with
    // code 3; the textures named become the layer's diffuse textures.
    if (ReadNamedField(file, "TextureId", values, ReadFieldInts) && !mTextures.empty()) {
        FbxGeometryLayer* layer = Reader5Layer0(mesh);
        if (FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(kFbxLayerTextureDiffuse) : nullptr)
            element->GetIndexArray()->Clear();
        bool outside = false;
        std::vector<int32_t> positions(mTextures.size(), -1);
        for (const int32_t id : values) {
            if (id < 0 || static_cast<size_t>(id) >= mTextures.size()) {
                outside = true;
                continue;
            }
            int32_t& position = positions[static_cast<size_t>(id)];
            if (position < 0)
                position = mesh.AddTextureToLayer(mTextures[static_cast<size_t>(id)], 0, kFbxLayerTextureDiffuse);
            FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
            if (element == nullptr || position < 0) continue;
            if (!textureMode)
                element->SetMappingMode(values.size() == 1 ? FbxLayerChannel::eAllSame : FbxLayerChannel::eByPolygon);
            element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            element->GetIndexArray()->Add(&position, kReader5IntCode);
        }
        if (outside) status.SetError(FbxErrorState::InvalidParameter, "Index out of range in %s", "TextureId");
    }

    if (!mTextures.empty()) {
        if (file.FieldReadBegin("GeometryUVInfo")) {
            if (file.FieldReadBlockBegin()) {
                Reader5UVs(file, status, mesh);
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        } else {
            Reader5UVs(file, status, mesh);
        }
    }
    return status.GetCode() != FbxErrorState::InvalidFile;
}

} // namespace Tessarine::fbx

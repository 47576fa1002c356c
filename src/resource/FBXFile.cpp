#include "resource/FBXFile.h"

#include "core/renderer/BaseTexture.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fbx/FBXFile.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LoadDiagnostics.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SubMaterial.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/StoredTransform.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "FBXFile";
using namespace TessarineFBX;

// The run-time object node, which this library meets only through the
// loader handler.
constexpr uint32_t kObjectNodeTypeId = kLwsObjectNodeTypeId;
constexpr float kByteToUnit = 0.003921569f;

ObjectImportProperties* RequireProperties(BaseObjectLoaderHandler* handler)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    if (!properties) TESS_LOG(2, kSource, "importProperties") << "Error: import properties must be supplied.";
    return properties;
}

// The object's material for a polygon's material record: the last whose
// first sub-material carries the record's name, falling back to the first
// (also for polygons without a record).
Material* FindRecordMaterial(const Object* object, const MaterialRecord* record)
{
    if (!object || object->m_materials.empty()) return nullptr;
    if (!record) return object->m_materials[0];
    Material* found = nullptr;
    for (Material* material : object->m_materials)
        if (!material->m_subMaterials.empty() && material->m_subMaterials[0]->m_name == record->name) found = material;
    return found ? found : object->m_materials[0];
}

// The matrix with its translation (elements 12 to 14) times the scale.
Core::Matrix44 ScaledTranslation(const Core::Matrix44& m, float scale)
{
    Core::Matrix44 out = m;
    for (int k = 0; k < 3; ++k) out.m[3][k] *= scale;
    return out;
}

// The engine's cameras look along their node's +Z with +Y up and its lights
// shine along +Z; a file's camera looks along its node's +X with +Y up and
// its light shines along -Y. The turn that lays the engine's axes onto the
// file's for the node kind (identity for the other kinds).
Core::Matrix44 AxisTurn(int32_t kind)
{
    Core::Matrix44 turn;
    if (kind == kNodeCamera)
        turn.SetRows(0, 0, -1, 0,
                     0, 1, 0, 0,
                     1, 0, 0, 0,
                     0, 0, 0, 1);
    else if (kind == kNodeLight)
        turn.SetRows(1, 0, 0, 0,
                     0, 0, 1, 0,
                     0, -1, 0, 0,
                     0, 0, 0, 1);
    return turn;
}

} // namespace

FBXFile::FBXFile() = default;

FBXFile::~FBXFile()
{
    for (Scenegraph::Node* node : m_nodes) delete node;
    m_nodes.clear();
    if (m_objectRegistered && m_handler && m_object) m_handler->ReleaseLoadedObject(m_object);
    if (m_object) m_object->Release();
    if (m_handler) m_handler->Release();
}

bool FBXFile::Open(const std::string& path, Core::Stream& stream, bool triangulate)
{
    m_reader = std::make_unique<TessarineFBX::FBXFile>();
    m_path = path;
    if (!m_reader->Load(path, stream, triangulate)) return false;
    CopyTakes();
    return true;
}

bool FBXFile::OpenFromMemory(const std::string& path, const void* data, int64_t size, bool triangulate)
{
    m_reader = std::make_unique<TessarineFBX::FBXFile>();
    m_path = path;
    if (!m_reader->LoadFromMemory(path, data, size, triangulate)) return false;
    CopyTakes();
    return true;
}

void FBXFile::CopyTakes()
{
    m_endTime = m_reader->GetEndTime();
    m_frameRate = m_reader->GetFrameRate();
    m_takeNames = m_reader->GetTakeNames();
}

int32_t FBXFile::GetNumMeshes() const
{
    return m_reader ? int32_t(m_reader->GetMeshes().size()) : 0;
}

int32_t FBXFile::GetNumMaterials() const
{
    return m_reader ? int32_t(m_reader->GetMaterials().size()) : 0;
}

const MeshRecord* FBXFile::GetMesh(int32_t index) const
{
    if (index < 0 || index >= GetNumMeshes()) return nullptr;
    return m_reader->GetMeshes()[size_t(index)].get();
}

const MaterialRecord* FBXFile::GetMaterial(int32_t index) const
{
    if (index < 0 || index >= GetNumMaterials()) return nullptr;
    return m_reader->GetMaterials()[size_t(index)].get();
}

int32_t FBXFile::FindMeshIndex(const MeshRecord* mesh) const
{
    if (!mesh) return -1;
    // Every mesh node asks: one table, made at the first question (the
    // records do not change after Open).
    if (m_meshIndex.size() != size_t(GetNumMeshes())) {
        m_meshIndex.clear();
        for (int32_t i = 0; i < GetNumMeshes(); ++i) m_meshIndex[GetMesh(i)] = i; // the last match counts
    }
    const auto found = m_meshIndex.find(mesh);
    return found == m_meshIndex.end() ? -1 : found->second;
}

void FBXFile::GetTextureFiles(std::vector<std::string>& files) const
{
    if (m_object) m_object->GetTextureFiles(files);
}

// ---- the object ----------------------------------------------------------

void FBXFile::BuildPoints(std::vector<LoadPoint>& points, const MeshRecord& mesh, float scale, bool flipZ)
{
    const uint32_t numPoints =
        uint32_t(std::clamp<int64_t>(std::min<int64_t>(mesh.pointCount, int64_t(mesh.points.size() / 3)), 0, INT32_MAX));
    ObjectLoadTemporaryBuffers::ResizeFresh(points, numPoints);
    for (uint32_t p = 0; p < numPoints; ++p) {
        const float* v = &mesh.points[size_t(p) * 3];
        points[p].Reset(v[0] * scale, v[1] * scale, flipZ ? -(v[2] * scale) : v[2] * scale);
    }

    m_boneRecords.clear();
    for (const SkinCluster& cluster : mesh.clusters) {
        BoneRecord& bone = m_boneRecords.emplace_back();
        if (cluster.link) bone.m_name = cluster.link->GetName();
        bone.m_sourceMap = cluster.link;
        bone.m_bindMatrix = ScaledTranslation(cluster.bindMatrix, scale);
    }
    if (mesh.clusters.empty()) return;

    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch) return;
    for (LoadPoint& point : points) point.m_weights = scratch->AllocateWeightList();
    bool full = false;
    uint32_t outside = 0;
    for (size_t b = 0; b < mesh.clusters.size(); ++b) {
        const SkinCluster& cluster = mesh.clusters[b];
        const size_t count = std::min(cluster.indices.size(), cluster.weights.size());
        for (size_t e = 0; e < count; ++e) {
            const int32_t i = cluster.indices[e];
            const float w = cluster.weights[e];
            if (!(w > 0.0f)) continue;
            if (i < 0 || uint32_t(i) >= numPoints) {
                ++outside;
                continue;
            }
            WeightList* weights = points[size_t(i)].m_weights;
            if (!weights) continue;
            if (weights->m_count < WeightList::kMaxEntries)
                weights->m_entries[weights->m_count++] = {&m_boneRecords[b], w, 0};
            else
                full = true;
        }
    }
    if (full) TESS_LOG(1, kSource, "") << "Warning: max bones per vertex limit hit";
    if (outside > 0) TESS_LOG(1, kSource, "") << "skipped " << outside << " skin weights of points the mesh lacks";
}

void FBXFile::BuildPolygons(ObjectLayer* layer, PolygonList& list, const MeshRecord& mesh, int32_t layerIndex,
                            LoadPoint* points, bool unweld, bool flipUVs, bool flipZ)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !layer) return;
    const int64_t numPoints = std::min<int64_t>(mesh.pointCount, int64_t(mesh.points.size() / 3));
    const int64_t numCorners = int64_t(mesh.cornerIndices.size());
    const int32_t numPolygons = int32_t(std::min<size_t>(size_t(std::max(mesh.polygonCount, 0)), mesh.polygonSizes.size()));
    const bool hasNormals = int64_t(mesh.normals.size()) >= numCorners * 3;

    // Coordinate sets: at most four, each the layer's channel of that
    // number; one shorter than the corners is left out.
    const size_t numSets = std::min<size_t>(mesh.uvSets.size(), 4);
    const UVSet* sets[4] = {nullptr, nullptr, nullptr, nullptr};
    for (size_t k = 0; k < numSets; ++k) {
        layer->m_uvSetNames[k] = mesh.uvSets[k].name.empty() ? "Unnamed UVs" : mesh.uvSets[k].name;
        if (int64_t(mesh.uvSets[k].uvs.size()) >= numCorners * 2) sets[k] = &mesh.uvSets[k];
    }
    const std::vector<uint32_t>* colours =
        !mesh.colourSets.empty() && int64_t(mesh.colourSets[0].size()) >= numCorners ? &mesh.colourSets[0] : nullptr;

    const uint32_t numAllocated = list.m_numPolygons;
    uint32_t written = 0;
    uint32_t cornerOffset = 0;
    uint32_t skipped = 0;
    bool overflow = false;
    const MaterialRecord* lastRecord = nullptr;
    bool looked = false;
    Material* material = nullptr;
    int64_t r = 0; // the polygon's first corner

    for (int32_t p = 0; p < numPolygons; r += std::max(mesh.polygonSizes[size_t(p)], 0), ++p) {
        const int32_t n = mesh.polygonSizes[size_t(p)];
        if (n <= 0 || r + n > numCorners) {
            ++skipped;
            continue;
        }
        const int32_t* indices = mesh.cornerIndices.data() + r;
        bool inRange = true;
        for (int32_t j = 0; j < n; ++j) inRange = inRange && indices[j] >= 0 && indices[j] < numPoints;
        if (!inRange) {
            ++skipped;
            continue;
        }

        const MaterialRecord* record =
            size_t(p) < mesh.polygonMaterials.size() ? mesh.polygonMaterials[size_t(p)] : nullptr;
        if (!looked) {
            // The first polygon's material picks the channels its diffuse
            // and ambient textures read.
            if (record)
                for (size_t k = 0; k < numSets; ++k) {
                    const std::string& name = mesh.uvSets[k].name;
                    if (!record->channels[kChannelDiffuse].uvSet.empty() && record->channels[kChannelDiffuse].uvSet == name)
                        layer->m_diffuseUvChannel = uint32_t(k);
                    if (!record->channels[kChannelAmbient].uvSet.empty() && record->channels[kChannelAmbient].uvSet == name)
                        layer->m_ambientUvChannel = uint32_t(k);
                }
        }
        if (!looked || record != lastRecord) {
            material = FindRecordMaterial(layer->m_object, record);
            if (material && !material->m_subMaterials.empty()) layer->AddSubMaterial(material->m_subMaterials[0]);
            lastRecord = record;
            looked = true;
        }

        float faceNormal[3] = {0, 0, 0};
        if (n > 2)
            ObjectLoadHelpers::FaceNormal(points[indices[0]].m_position, points[indices[1]].m_position,
                                          points[indices[2]].m_position, flipZ, faceNormal);

        for (int32_t j = 0; j < n; ++j) {
            const int64_t c = r + j;
            LoadPoint& point = points[indices[j]];
            PointCorner* corner = scratch->AddCorner(point);
            corner->m_polygonNumber = p;
            if (hasNormals) {
                for (int k = 0; k < 3; ++k) corner->m_normal[k] = mesh.normals[size_t(c) * 3 + size_t(k)];
                ObjectLoadHelpers::MirrorNormal(corner->m_normal, flipZ);
            } else {
                for (int k = 0; k < 3; ++k) corner->m_normal[k] = faceNormal[k];
            }
            for (float& component : point.m_cornerColour) component = 1.0f;
            if (colours) {
                const uint32_t packed = (*colours)[size_t(c)];
                point.m_cornerColour[0] = float((packed >> 16) & 0xff) * kByteToUnit;
                point.m_cornerColour[1] = float((packed >> 8) & 0xff) * kByteToUnit;
                point.m_cornerColour[2] = float(packed & 0xff) * kByteToUnit;
                point.m_cornerColour[3] = float((packed >> 24) & 0xff) * kByteToUnit;
            }
            for (size_t k = 0; k < numSets; ++k) {
                if (!sets[k]) continue;
                const float u = sets[k]->uvs[size_t(c) * 2];
                const float v = sets[k]->uvs[size_t(c) * 2 + 1];
                point.m_cornerUv[k][0] = u;
                point.m_cornerUv[k][1] = flipUVs ? 1.0f - v : v;
            }
        }
        if (n < 3) continue;

        for (int32_t k = 2; k < n; ++k)
            ComputeTriangleTangents(&points[indices[0]], &points[indices[k - 1]], &points[indices[k]]);
        for (int32_t j = 0; j < n; ++j) {
            PointCorner* latest = points[indices[j]].m_corners;
            ObjectLoadHelpers::Normalise(latest->m_tangent);
            ObjectLoadHelpers::Normalise(latest->m_bitangent);
        }

        LoadPolygon* polygon = nullptr;
        if (!ObjectLoadHelpers::BeginListPolygon(list, written, cornerOffset, uint32_t(n), polygon)) {
            overflow = true;
            continue;
        }
        polygon->m_material = material;
        polygon->m_materialSlot = 0;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t index = indices[ObjectLoadHelpers::MirroredCorner(uint32_t(j), uint32_t(n), flipZ)];
            VertexInstance* instance =
                ObjectLoadHelpers::AddCornerInstance(points[index], layerIndex, 1, 0, unweld, int32_t(written));
            polygon->m_pointIndices[j] = index;
            polygon->m_vertexIds[j] = instance->m_poolIndex;
        }
        cornerOffset += uint32_t(n);
        ++written;
    }
    const int64_t dropped = int64_t(skipped) + std::max(mesh.droppedPolygons, 0);
    if (dropped > 0) TESS_LOG(1, kSource, "") << "skipped " << dropped << " polygons with corners outside the points";
    if (overflow || written > numAllocated)
        Check(false, kSource, "polyList.m_numPolygons >= numPolys", "error: polygon overflow");
    list.m_numPolygons = written;
}

void FBXFile::FillMaterial(SubMaterial& subMaterial, const MaterialRecord& material, BaseObjectLoaderHandler* handler)
{
    subMaterial.m_name = material.name;
    MaterialShadingState& state = subMaterial.m_currentState;
    const ChannelRecord& diffuse = material.channels[kChannelDiffuse];
    std::copy(diffuse.colour, diffuse.colour + 4, state.m_colour);
    if (!handler) return;
    auto load = [&](MaterialShadingState::TextureSlot slot, const ChannelRecord& channel, bool normalMap) {
        if (channel.texture.empty()) return false;
        // A texture that cannot be found keeps the slot's default (the
        // handler records the load error).
        Core::BaseTexture* texture = handler->LoadObjectTexture(channel.texture, normalMap, m_path);
        if (!texture) return false;
        if (state.m_textures[slot].m_texture) state.m_textures[slot].m_texture->Release();
        state.m_textures[slot].m_texture = texture;
        state.m_textures[slot].m_input = nullptr;
        return true;
    };
    if (load(MaterialShadingState::kColourTexture, diffuse, false)) {
        std::copy(diffuse.scale, diffuse.scale + 2, state.m_uvScale);
        std::copy(diffuse.offset, diffuse.offset + 2, state.m_uvOffset);
    }
    const ChannelRecord& ambient = material.channels[kChannelAmbient];
    if (load(MaterialShadingState::kDiffuseTexture, ambient, false)) {
        std::copy(ambient.scale, ambient.scale + 2, state.m_diffuseUvScale);
        std::copy(ambient.offset, ambient.offset + 2, state.m_diffuseUvOffset);
    }
    load(MaterialShadingState::kSpecularMap, material.channels[kChannelSpecular], false);
    if (load(MaterialShadingState::kNormalMap, material.channels[kChannelBump], true)) state.m_normalMapMode = 1;
}

// ---- the scene -------------------------------------------------------------

bool FBXFile::ImportScene(BaseObjectLoaderHandler* handler)
{
    if (!RequireProperties(handler)) return false;
    if (m_object) return false; // once per file
    Object* object = handler->CreateObject();
    TESS_GUARD_FALSE(object, Error, kSource, "object", "unable to create the scene's object");
    m_object = object;
    handler->AddRef();
    m_handler = handler;
    if (GetNumMeshes() > 0) object->BuildFromFBX(*this, handler);
    object->m_name = m_path;
    handler->AddLoadedObject(object, m_path);
    m_objectRegistered = true;
    if (m_reader) BuildNodes(m_reader->GetRoot(), &m_rootNode, handler);
    return true;
}

Scenegraph::Node* FBXFile::MakeNode(const FBXBaseNode& child, BaseObjectLoaderHandler* handler)
{
    // Lights, cameras and bones are the scene graph's own kinds, made here
    // (the handler's copies of them are of the same classes); only object
    // nodes come from the handler.
    switch (child.Kind()) {
    case kNodeMesh: {
        Scenegraph::Node* node = handler->CreateSceneNode(kObjectNodeTypeId);
        if (!node) return nullptr;
        const int32_t layerIndex = FindMeshIndex(child.GetMeshRecord()) + 1;
        if (layerIndex == 0) TESS_LOG(1, kSource, "") << "Object layer not found";
        handler->SetSceneNodeObject(node, m_object, layerIndex);
        handler->SetSceneNodeStoredBindMatrices(node, true);
        handler->SetSceneNodeSkeletonRoot(node, &m_rootNode);
        return node;
    }
    case kNodeLight:
        return new Scenegraph::LightNode();
    case kNodeCamera:
        return new Scenegraph::CameraNode();
    case kNodeBone: {
        auto* bone = new Scenegraph::Bone();
        // The skin weights name their bones by the bridge node's name.
        bone->m_weightMapOnly = 1;
        bone->SetWeightMapName(child.GetName().c_str());
        return bone;
    }
    default:
        return new Scenegraph::Node();
    }
}

void FBXFile::CopyMotion(const FBXBaseNode& child, Scenegraph::Node& node, float scale, int32_t parentKind)
{
    const float rate = float(m_frameRate);
    // A camera's or light's frames are taken times its turn, so that it looks
    // or shines where the file points it, and its children's times their
    // parent's turn undone, so that they stay where the file puts them.
    const Core::Matrix44 turn = AxisTurn(child.Kind());
    Core::Matrix44 back;
    back.SetTranspose(AxisTurn(parentKind));
    const auto place = [&](const Core::Matrix44& frame) { return turn * ScaledTranslation(frame, scale) * back; };
    const Core::Matrix44 rest = place(child.m_restTransform);
    // A file without any take (a static model) still places its nodes, and
    // so does a take that baked no frame of this node (the bake's limit):
    // each such take keeps the node's rest transform as one frame.
    const int32_t takes = std::max<int32_t>(int32_t(m_takeNames.size()), 1);
    for (int32_t k = 0; k < takes; ++k) {
        const TakeTrack* track = child.FindTakeTrack(k);
        Scenegraph::StoredTransform* stored = node.GetStoredTransform(k);
        if (!track || track->frames.empty()) {
            stored->SetFrames(&rest, 1, rate);
            stored->m_current = rest;
            continue;
        }
        std::vector<Core::Matrix44> frames;
        frames.reserve(track->frames.size());
        for (const Core::Matrix44& frame : track->frames) frames.push_back(place(frame));
        stored->SetFrames(frames.data(), int32_t(frames.size()), rate);
        stored->m_current = frames.front();
    }
    node.m_useStoredTransforms = 1;
}

void FBXFile::BuildNodes(const FBXBaseNode& bridgeNode, Scenegraph::Node* parent, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler);
    if (!properties || !parent) return;
    const float s = properties->m_sceneScale;

    // Depth first in the file's order, as a recursive walk would go, with
    // the pending levels on a stack of our own.
    struct Level {
        const FBXBaseNode* bridge;
        Scenegraph::Node* parent;
        size_t next;
    };
    std::vector<Level> stack{{&bridgeNode, parent, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        const std::vector<FBXBaseNode*>& children = level.bridge->GetChildren();
        if (level.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        const FBXBaseNode* child = children[level.next++];
        if (!child) continue;
        Scenegraph::Node* up = level.parent;
        Scenegraph::Node* n = MakeNode(*child, handler);
        if (!n) {
            TESS_LOG(2, kSource, "newNode") << "";
            continue;
        }
        n->SetName(child->GetName().c_str());
        n->m_uniquePath = child->GetName();
        CopyMotion(*child, *n, s, level.bridge->Kind());
        m_nodes.push_back(n);
        if (!up->HasChild(n)) up->AddChild(n);
        stack.push_back({child, n, 0}); // may move the vector: level is not used after this
    }
}

} // namespace Tessarine::TessarineResource

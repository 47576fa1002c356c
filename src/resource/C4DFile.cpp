#include "resource/C4DFile.h"

#include "c4d/C4DFile.h"
#include "c4d/UniqueNames.h"
#include "core/math/KeyframeKey.h"
#include "core/math/Keyframe.h"
#include "core/math/Matrix44.h"
#include "core/renderer/BaseTexture.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LoadDiagnostics.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/PointLevelAnimation.h"
#include "resource/SubMaterial.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/SplineNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "C4DFile";
using namespace TessarineC4D;
using C4DMesh = TessarineC4D::Mesh;

// Run-time kinds this library meets only through the loader handler: the
// object node and the plain and randomise effectors (below their base).
constexpr uint32_t kObjectNodeTypeId = kLwsObjectNodeTypeId;
constexpr uint32_t kEffectorBaseTypeId = Scenegraph::Node::kTypeId * 1753;
constexpr uint32_t kPlainEffectorTypeId = kEffectorBaseTypeId * 1759;
constexpr uint32_t kRandomiseEffectorTypeId = kEffectorBaseTypeId * 1777;
// The fracture node whose object pieces its effectors move.
constexpr uint32_t kFractureTypeId = Scenegraph::Node::kTypeId * 1783;
// The cloner node.
constexpr uint32_t kClonerTypeId = Scenegraph::Node::kTypeId * 1447;
// The run-time cloner's mode word for a grid array.
constexpr int32_t kClonerGridMode = 1;

// The cloner node's settings from a bridge cloner; positions and sizes in
// scene units (times the Scene Scale s).
SceneClonerValues ClonerValues(const ClonerNode& source, float s)
{
    SceneClonerValues values;
    values.m_mode = source.m_mode;
    values.m_gridType = source.m_value1203;
    values.m_spawnMode = 1;
    values.m_numClones = float(source.m_value1270) + 0.5f;
    const float counts[3] = {source.m_vector1200.x, source.m_vector1200.y, source.m_vector1200.z};
    const float sizes[3] = {source.m_vector1201.x, source.m_vector1201.y, source.m_vector1201.z};
    for (int32_t i = 0; i < 3; ++i) {
        values.m_gridCount[i] = counts[i];
        values.m_gridSize[i] = sizes[i] * s;
    }
    return values;
}

// Whether a cloner of these settings makes no clone: a grid with an axis
// below one clone, or a count below one in the other modes.
bool MakesNoClones(const SceneClonerValues& values)
{
    if (values.m_mode == kClonerGridMode)
        return values.m_gridCount[0] < 0.5f || values.m_gridCount[1] < 0.5f || values.m_gridCount[2] < 0.5f;
    return values.m_numClones < 1.0f;
}

ObjectImportProperties* RequireProperties(BaseObjectLoaderHandler* handler)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    if (!properties) TESS_LOG(2, kSource, "importProperties") << "Error: import properties must be supplied.";
    return properties;
}

void SetEnvelopeValue(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

// Longitude and latitude of a direction for the spherical projection.
void SphericalAngles(float x, float y, float z, float& lon, float& lat)
{
    const float halfPi = 1.5707964f;
    auto bySign = [&](float v) { return v > 0.0f ? halfPi : v < 0.0f ? -halfPi : 0.0f; };
    if (x != 0.0f && z == 0.0f) {
        lon = x > 0.0f ? -halfPi : halfPi;
    } else if (z != 0.0f) {
        lon = z < 0.0f ? 3.1415927f - std::atan(x / z) : -std::atan(x / z);
    } else {
        lon = 0.0f;
        lat = bySign(y);
        return;
    }
    const float root = std::sqrt(x * x + z * z);
    lat = root != 0.0f ? std::atan(y / root) : bySign(y);
}

// The object's material for a texture tag's material record: no record
// means the first material; else the last whose first sub-material carries
// the record's name, falling back to the first.
Material* FindTagMaterial(const Object* object, const MaterialRecord* record)
{
    if (!object || object->m_materials.empty()) return nullptr;
    if (!record) return object->m_materials[0];
    Material* found = nullptr;
    for (Material* material : object->m_materials)
        if (!material->m_subMaterials.empty() && material->m_subMaterials[0]->m_name == record->name) found = material;
    return found ? found : object->m_materials[0];
}

// The tag's projection: the inverse of diag(size) x R(y, x, z) with the
// position (times the scene scale) as translation.
Core::Matrix44 ProjectionMatrix(const TextureRecord& tag, float scale)
{
    Core::Matrix44 rotation;
    rotation.SetRotationXYZ(tag.vector1013.y, tag.vector1013.x, tag.vector1013.z);
    const float size[3] = {tag.vector1012.x, tag.vector1012.y, tag.vector1012.z};
    Core::Matrix44 m = rotation;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] *= size[i];
    m.m[3][0] = tag.offset1011.x * scale;
    m.m[3][1] = tag.offset1011.y * scale;
    m.m[3][2] = tag.offset1011.z * scale;
    m.m[3][3] = 1.0f;
    Core::Matrix44 inverse;
    inverse.SetInverse(m, false, nullptr);
    return inverse;
}

void Transform(const Core::Matrix44& m, const float p[3], float out[3])
{
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
}

bool IsObjectNodeKind(int32_t kind)
{
    return kind == kNodePolygonObject || kind == kNodePrimitiveObject || kind == kNodeFracture;
}
} // namespace

C4DFile::C4DFile() : m_uniqueNames(std::make_unique<UniqueNameSet>()) {}

C4DFile::~C4DFile()
{
    for (Scenegraph::Node* node : m_nodes) delete node;
    m_nodes.clear();
    if (m_objectRegistered && m_handler && m_object) m_handler->ReleaseLoadedObject(m_object);
    if (m_object) m_object->Release();
    if (m_handler) m_handler->Release();
}

bool C4DFile::Open(const std::string& path, Core::Stream& stream)
{
    const uint64_t size = stream.GetSize();
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(size, uint64_t(INT64_MAX))));
    if (!bytes.empty() && stream.Read(bytes.data(), bytes.size()) != bytes.size()) {
        TESS_LOG(2, kSource, "read") << "unable to read " << path;
        return false;
    }
    return OpenFromMemory(path, bytes.data(), int64_t(bytes.size()));
}

bool C4DFile::OpenFromMemory(const std::string& path, const void* data, int64_t size)
{
    m_document = std::make_unique<TessarineC4D::C4DFile>();
    const bool ok = m_document->LoadFromMemory(data, size);
    m_path = path;
    return ok;
}

int32_t C4DFile::GetNumPolygonObjects() const
{
    return m_document ? int32_t(m_document->GetMeshes().size()) : 0;
}

int32_t C4DFile::GetNumMaterials() const
{
    return m_document ? int32_t(m_document->GetMaterials().size()) : 0;
}

const C4DMesh* C4DFile::GetPolygonObject(int32_t index) const
{
    if (index < 0 || index >= GetNumPolygonObjects()) return nullptr;
    return m_document->GetMeshes()[size_t(index)].get();
}

const MaterialRecord* C4DFile::GetMaterial(int32_t index) const
{
    if (index < 0 || index >= GetNumMaterials()) return nullptr;
    return m_document->GetMaterials()[size_t(index)].get();
}

int32_t C4DFile::FindPolygonObjectIndex(const C4DMesh* mesh) const
{
    int32_t found = -1;
    if (mesh)
        for (int32_t i = 0; i < GetNumPolygonObjects(); ++i)
            if (GetPolygonObject(i) == mesh) found = i;
    return found;
}

void C4DFile::GetTextureFiles(std::vector<std::string>& files) const
{
    if (m_object) m_object->GetTextureFiles(files);
}

// ---- the object ----------------------------------------------------------

void C4DFile::BuildPolygons(ObjectLayer* layer, PolygonList& list, const C4DMesh& mesh, int32_t layerIndex,
                            LoadPoint* points, bool unweld, bool flipUVs, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler);
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!properties || !scratch || !layer) return;
    const float scale = properties->m_sceneScale;
    const int32_t numPoints = mesh.GetPointCount();
    const int32_t numPolygons = mesh.GetPolygonCount();
    const int32_t numCorners = mesh.GetCornerCount();
    const bool hasUVs = mesh.HasUVWs() && int32_t(mesh.m_cornerUVWs.size()) >= numCorners;
    const bool hasNormals = mesh.HasNormals() && int32_t(mesh.m_cornerNormals.size()) >= numCorners;

    const uint32_t numAllocated = list.m_numPolygons;
    uint32_t written = 0;
    uint32_t cornerOffset = 0;
    uint32_t skipped = 0;
    bool overflow = false;
    const MaterialRecord* lastRecord = nullptr;
    bool looked = false;
    Material* material = nullptr;
    int32_t r = 0; // the polygon's first corner
    // The projection of the last texture tag met (polygons mostly share one).
    const TextureRecord* projectionTag = nullptr;
    Core::Matrix44 projection;

    for (int32_t p = 0; p < numPolygons; r += std::max(mesh.m_cornersPerPolygon[size_t(p)], 0), ++p) {
        const int32_t n = mesh.m_cornersPerPolygon[size_t(p)];
        if (n <= 0 || r + n > numCorners) {
            ++skipped;
            continue;
        }
        const int32_t* indices = mesh.m_cornerIndices.data() + r;
        bool inRange = true;
        for (int32_t j = 0; j < n; ++j) inRange = inRange && indices[j] >= 0 && indices[j] < numPoints;
        if (!inRange) {
            ++skipped;
            continue;
        }

        const TextureRecord* tag = size_t(p) < mesh.m_polygonTextureRecords.size() && mesh.m_polygonTextureRecords[size_t(p)]
                                           ? mesh.m_polygonTextureRecords[size_t(p)]
                                       : !mesh.m_textureRecords.empty() ? mesh.m_textureRecords[0]
                                                                        : nullptr;
        const MaterialRecord* record = tag ? tag->material : nullptr;
        if (!looked || record != lastRecord) {
            material = FindTagMaterial(layer->m_object, record);
            if (material && !material->m_subMaterials.empty()) layer->AddSubMaterial(material->m_subMaterials[0]);
            lastRecord = record;
            looked = true;
        }

        float faceNormal[3] = {0, 0, 0};
        if (n > 2)
            ObjectLoadHelpers::FaceNormal(points[indices[0]].m_position, points[indices[1]].m_position,
                                          points[indices[2]].m_position, false, faceNormal);
        if (tag && tag != projectionTag) {
            projection = ProjectionMatrix(*tag, scale);
            projectionTag = tag;
        }

        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = indices[j];
            float u = 0.0f, v = 0.0f;
            if (hasUVs) {
                u = mesh.m_cornerUVWs[size_t(r + j)].x;
                v = mesh.m_cornerUVWs[size_t(r + j)].y;
            }
            if (tag) {
                const Float3& stored = mesh.m_points[size_t(i)];
                const float x[3] = {stored.x, stored.y, stored.z};
                float X[3];
                Transform(projection, x, X);
                switch (tag->mapping) {
                case 0: {
                    float lon = 0.0f, lat = 0.0f;
                    SphericalAngles(-X[0], X[1], X[2], lon, lat);
                    u = 1.0f - lon / 6.2831855f;
                    v = 0.5f - lat / 3.1415927f;
                    break;
                }
                case 1:
                    u = std::atan2(-X[0], X[2]) / 6.2831855f;
                    v = X[1] + 0.5f;
                    break;
                case 2:
                    u = x[0];
                    v = x[2];
                    break;
                case 3:
                    if (std::fabs(faceNormal[0]) > std::fabs(faceNormal[1]) &&
                        std::fabs(faceNormal[0]) > std::fabs(faceNormal[2])) {
                        u = X[2];
                        v = X[1];
                    } else if (std::fabs(faceNormal[1]) > std::fabs(faceNormal[0]) &&
                               std::fabs(faceNormal[1]) > std::fabs(faceNormal[2])) {
                        u = X[2];
                        v = X[0];
                    } else {
                        u = X[0];
                        v = X[1];
                    }
                    break;
                case 4:
                    u = x[0];
                    v = x[1];
                    break;
                default:
                    break;
                }
            }
            if (flipUVs) v = 1.0f - v;
            LoadPoint& point = points[i];
            PointCorner* corner = scratch->AddCorner(point);
            corner->m_polygonNumber = p;
            if (hasNormals) {
                const Float3& normal = mesh.m_cornerNormals[size_t(r + j)];
                corner->m_normal[0] = normal.x;
                corner->m_normal[1] = normal.y;
                corner->m_normal[2] = normal.z;
            } else {
                for (int k = 0; k < 3; ++k) corner->m_normal[k] = faceNormal[k];
            }
            for (float& component : point.m_cornerColour) component = 1.0f;
            point.m_cornerUv[0][0] = u;
            point.m_cornerUv[0][1] = v;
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
            VertexInstance* instance = ObjectLoadHelpers::AddCornerInstance(points[indices[j]], layerIndex, 1, 0,
                                                                            unweld, int32_t(written));
            polygon->m_pointIndices[j] = indices[j];
            polygon->m_vertexIds[j] = instance->m_poolIndex;
        }
        cornerOffset += uint32_t(n);
        ++written;
    }
    if (skipped > 0) TESS_LOG(1, kSource, "") << "skipped " << skipped << " polygons with corners outside the points";
    if (overflow || written > numAllocated)
        Check(false, kSource, "polyList.m_numPolygons >= numPolys", "error: polygon overflow");
    list.m_numPolygons = written;
}

void C4DFile::BuildPointAnimation(ObjectLayer* layer, const C4DMesh& mesh, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler);
    if (!properties || !layer || mesh.m_plaFrames.empty()) return;
    PointLevelAnimation* animation = handler->CreatePointLevelAnimation();
    if (!animation) return;
    const float scale = properties->m_sceneScale;
    const int32_t numPoints = mesh.GetPointCount();
    const int32_t numFrames = int32_t(mesh.m_plaFrames.size());
    animation->m_positions.assign(size_t(numFrames) * size_t(numPoints) * 3, 0.0f);
    animation->m_frameTimes.resize(size_t(numFrames));
    for (int32_t f = 0; f < numFrames; ++f) {
        const PlaFrame& frame = mesh.m_plaFrames[size_t(f)];
        float* out = animation->m_positions.data() + size_t(f) * size_t(numPoints) * 3;
        const int32_t count = std::min<int32_t>(numPoints, int32_t(frame.points.size()));
        for (int32_t i = 0; i < count; ++i) {
            out[i * 3] = frame.points[size_t(i)].x * scale;
            out[i * 3 + 1] = frame.points[size_t(i)].y * scale;
            out[i * 3 + 2] = frame.points[size_t(i)].z * scale;
        }
        animation->m_frameTimes[size_t(f)] = frame.time;
    }
    animation->m_numPoints = numPoints;
    animation->m_numFrames = numFrames;
    layer->m_pointAnimation.reset(animation);
}

void C4DFile::FillMaterial(MaterialShadingState& state, const MaterialRecord& material,
                           BaseObjectLoaderHandler* handler)
{
    const MaterialChannel& colour = material.channels[0];
    state.m_colour[0] = colour.colour.x;
    state.m_colour[1] = colour.colour.y;
    state.m_colour[2] = colour.colour.z;
    state.m_colour[3] = 1.0f;
    if (!handler) return;
    auto load = [&](MaterialShadingState::TextureSlot slot, const std::string& name, bool normalMap) {
        if (name.empty()) return;
        // A texture that cannot be found keeps the slot's default (the
        // handler records the load error).
        Core::BaseTexture* texture = handler->LoadObjectTexture(name, normalMap, m_path);
        if (!texture) return;
        if (state.m_textures[slot].m_texture) state.m_textures[slot].m_texture->Release();
        state.m_textures[slot].m_texture = texture;
        state.m_textures[slot].m_input = nullptr;
    };
    load(MaterialShadingState::kColourTexture, colour.textureName, false);
    load(MaterialShadingState::kNormalMap, material.channels[kMaterialChannelCount - 1].textureName, true);
}

// ---- the scene -------------------------------------------------------------

bool C4DFile::ImportScene(BaseObjectLoaderHandler* handler)
{
    if (!RequireProperties(handler)) return false;
    if (m_object) return false; // once per file
    Object* object = handler->CreateObject();
    TESS_GUARD_FALSE(object, Error, kSource, "object", "unable to create the scene's object");
    m_object = object;
    handler->AddRef();
    m_handler = handler;
    if (GetNumPolygonObjects() > 0) object->BuildFromCinema4D(*this, handler);
    object->m_name = m_path;
    handler->AddLoadedObject(object, m_path);
    m_objectRegistered = true;
    if (m_document) {
        BuildNodes(m_document->GetRoot(), &m_rootNode, handler);
        LinkEffectors(m_document->GetRoot(), handler);
    }
    return true;
}

std::string C4DFile::MakeUniqueName(const std::string& name)
{
    return m_uniqueNames->MakeUnique(name);
}

void C4DFile::CopyTrack(Scenegraph::Envelope& envelope, const AnimTrack& track, float factor)
{
    SetEnvelopeValue(envelope, track.value * factor);
    if (track.keys.empty()) return;
    if (!envelope.GetTrack()) envelope.CreateKeyframes();
    Core::Keyframe* keyframes = envelope.GetTrack();
    if (!keyframes) return;
    for (const AnimKey& key : track.keys) {
        Core::KeyframeKey* added = keyframes->CreateKey();
        added->SetTime(key.time); // scene nodes' envelopes run on scene seconds
        added->m_values[0] = key.value * factor;
        added->m_interpolation = key.interpolation == 3 ? Core::kKeyframeStepped : Core::kKeyframeLinear;
        keyframes->AddKey(added, false);
    }
    keyframes->SortKeys();
    m_endTime = std::max(m_endTime, track.keys.back().time);
}

std::vector<Scenegraph::SplineKnot> C4DFile::BuildSplineKnots(const SplineNode& spline, float scale)
{
    const int32_t k = int32_t(spline.m_points.size());
    std::vector<Scenegraph::SplineKnot> knots;
    knots.resize(size_t(k));
    if (k == 0) return knots;
    const bool closed = spline.m_flag1002 != 0;
    const float f = spline.m_splineType == 0 ? 0.0f
                    : spline.m_splineType == 3 || spline.m_splineType == 4 ? 4.0f
                                                                            : 3.333333f;
    for (int32_t i = 0; i < k; ++i) {
        Scenegraph::SplineKnot& knot = knots[size_t(i)];
        const Float3& p = spline.m_points[size_t(i)];
        knot.position = Core::Vector3(p.x * scale, p.y * scale, p.z * scale);
        knot.scale = Core::Vector3(1.0f, 1.0f, 1.0f);
        knot.tcb = Core::Vector3(0.0f, 0.0f, 0.0f);
        knot.up = Core::Vector3(0.0f, 1.0f, 0.0f);
        knot.tangent = Core::Vector3(f, 0.0f, 0.0f);
        knot.nextTangent = Core::Vector3(f, 0.0f, 0.0f);
        knot.startTime = float(i);
        knot.endTime = float(i + 1);
    }
    for (int32_t i = 0; i < k; ++i) {
        const int32_t next = i + 1 < k ? i + 1 : closed ? 0 : i;
        knots[size_t(i)].nextPosition = knots[size_t(next)].position;
    }
    // Tangents come in pairs per point; a spline may carry more or fewer
    // than it has points.
    const int32_t t = std::min<int32_t>(
        k, int32_t(std::min(spline.m_leftTangents.size(), spline.m_rightTangents.size())));
    for (int32_t i = 0; i < t; ++i) {
        const Float3& right = spline.m_rightTangents[size_t(i)];
        const Float3& left = spline.m_leftTangents[size_t(i + 1 < t ? i + 1 : 0)];
        knots[size_t(i)].tangent = Core::Vector3(right.x * scale * f, right.y * scale * f, right.z * scale * f);
        knots[size_t(i)].nextTangent = Core::Vector3(left.x * scale * -f, left.y * scale * -f, left.z * scale * -f);
    }
    return knots;
}

void C4DFile::BuildNodes(const BaseNode& bridgeNode, Scenegraph::Node* parent, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler);
    if (!properties || !parent) return;
    const float s = properties->m_sceneScale;
    for (BaseNode* child : bridgeNode.GetChildren()) {
        if (!child) continue;
        const int32_t kind = child->Kind();
        Scenegraph::Node* n = nullptr;
        Scenegraph::Node* left = nullptr;
        Scenegraph::Node* right = nullptr;

        const C4DMesh* layerMesh = nullptr;
        bool objectNode = IsObjectNodeKind(kind);
        if (kind == kNodePolygonObject) layerMesh = static_cast<const PolygonObjectNode*>(child)->m_mesh;
        if (kind == kNodePrimitiveObject) layerMesh = static_cast<const PrimitiveObjectNode*>(child)->m_mesh;
        if (kind == kNodeFracture) layerMesh = static_cast<const FractureNode*>(child)->m_mergedMesh;
        if (kind == kNodeInstance && m_document) {
            const BaseNode* target =
                m_document->FindByLinkName(static_cast<const InstanceNode*>(child)->m_referencedId);
            if (target && target->Kind() == kNodePolygonObject) {
                layerMesh = static_cast<const PolygonObjectNode*>(target)->m_mesh;
                objectNode = true;
            }
        }

        // A fracture that names effectors keeps its objects as pieces for
        // them to move; without effectors it is one object of its merged
        // pieces.
        bool pieces = false;
        if (kind == kNodeFracture && !static_cast<const FractureNode*>(child)->m_objectIds.empty()) {
            n = handler->CreateSceneNode(kFractureTypeId);
            pieces = n != nullptr;
        }
        if (pieces) {
            objectNode = false;
        } else if (objectNode) {
            n = handler->CreateSceneNode(kObjectNodeTypeId);
            if (n) {
                int32_t layerIndex = FindPolygonObjectIndex(layerMesh) + 1;
                if (layerIndex == 0) TESS_LOG(1, kSource, "") << "Object layer not found";
                handler->SetSceneNodeObject(n, m_object, layerIndex);
            }
        } else if (kind == kNodeCamera) {
            n = handler->CreateSceneNode(Scenegraph::CameraNode::kTypeId);
        } else if (kind == kNodeLight) {
            n = handler->CreateSceneNode(Scenegraph::LightNode::kTypeId);
            if (auto* light = dynamic_cast<Scenegraph::LightNode*>(n)) {
                const auto* source = static_cast<const LightNode*>(child);
                light->m_lightKind = source->m_lightKind;
                SetEnvelopeValue(light->m_brightness, source->m_intensity);
                SetEnvelopeValue(light->m_colourR, source->m_colour.x);
                SetEnvelopeValue(light->m_colourG, source->m_colour.y);
                SetEnvelopeValue(light->m_colourB, source->m_colour.z);
            }
        } else if (kind == kNodeSymmetry) {
            n = new Scenegraph::Node();
            left = new Scenegraph::Node();
            right = new Scenegraph::Node();
            const int32_t mirror = static_cast<const SymmetryNode*>(child)->m_mirrorPlane;
            const int32_t axis = mirror == 1 ? Scenegraph::Node::kScaleX
                                 : mirror == 2 ? Scenegraph::Node::kScaleY
                                               : Scenegraph::Node::kScaleZ;
            SetEnvelopeValue(right->m_transformEnvelopes[axis], -1.0f);
        } else if (kind == kNodePlainEffector || kind == kNodeRandomiseEffector) {
            n = handler->CreateSceneNode(kind == kNodePlainEffector ? kPlainEffectorTypeId : kRandomiseEffectorTypeId);
        } else if (kind == kNodeSpline) {
            n = handler->CreateSceneNode(Scenegraph::SplineNode::kTypeId);
            if (auto* spline = dynamic_cast<Scenegraph::SplineNode*>(n)) {
                const auto* source = static_cast<const SplineNode*>(child);
                spline->m_looping = source->m_flag1002 != 0;
                const std::vector<Scenegraph::SplineKnot> knots = BuildSplineKnots(*source, s);
                spline->SetKnots(knots.data(), int32_t(knots.size()));
            }
        } else if (kind == kNodeCloner) {
            n = handler->CreateSceneNode(kClonerTypeId);
            if (n) {
                const SceneClonerValues values = ClonerValues(*static_cast<const ClonerNode*>(child), s);
                if (MakesNoClones(values))
                    TESS_LOG(1, kSource, "") << "cloner \"" << child->GetObjectName() << "\" makes no clones";
                handler->SetSceneClonerValues(n, values);
            }
        } else {
            n = new Scenegraph::Node();
        }
        if (!n) {
            TESS_LOG(2, kSource, "newNode") << "";
            continue;
        }

        n->m_referenceName = child->GetLinkName();
        n->m_uniquePath = MakeUniqueName(parent->m_uniquePath + "_" + child->GetObjectName());
        n->SetName(child->GetObjectName().c_str());
        for (int32_t i = 0; i < kTransformTrackCount; ++i)
            CopyTrack(n->m_transformEnvelopes[i], child->GetTrack(i), i < kTrackRotationH ? s : 1.0f);

        if (handler->IsSceneEffectorNode(n)) {
            const auto* source = static_cast<const BaseEffectorNode*>(child);
            SceneEffectorValues values;
            const Float3* vectors[3] = {&source->m_position, &source->m_rotation, &source->m_scale};
            float* targets[3] = {values.m_position, values.m_rotation, values.m_scale};
            for (int32_t v = 0; v < 3; ++v) {
                const float factor = v == 0 ? s : 1.0f;
                targets[v][0] = vectors[v]->x * factor;
                targets[v][1] = vectors[v]->y * factor;
                targets[v][2] = vectors[v]->z * factor;
            }
            values.m_space = source->m_value1070;
            values.m_falloffMode = source->m_effectorMode;
            values.m_linearFalloffAxis = source->m_value5126;
            values.m_falloff = source->m_value5102 * s;
            values.m_falloffSize[0] = source->m_vector5103.x * s;
            values.m_falloffSize[1] = source->m_vector5103.y * s;
            values.m_falloffSize[2] = source->m_vector5103.z * s;
            values.m_activeChannels = (source->m_flag1060 ? 1 : 0) | (source->m_flag1062 ? 2 : 0) |
                                      (source->m_flag1061 ? 4 : 0);
            handler->SetSceneEffectorValues(n, values);
        }

        m_nodes.push_back(n);
        if (!parent->HasChild(n)) parent->AddChild(n);
        if (left && right) {
            left->m_uniquePath = child->GetLinkName() + "_left";
            right->m_uniquePath = child->GetLinkName() + "_right";
            m_uniqueNames->Add(left->m_uniquePath);
            m_uniqueNames->Add(right->m_uniquePath);
            n->AddChild(left);
            n->AddChild(right);
            m_nodes.push_back(left);
            m_nodes.push_back(right);
        }

        if (kind == kNodeFracture && !pieces) continue;
        Scenegraph::Node* below = left && !child->GetChildren().empty() ? left : n;
        BuildNodes(*child, below, handler);
        if (left && right)
            for (uint32_t c = 0; c < left->GetNumChildren(); ++c)
                if (Scenegraph::BaseNode* shared = left->GetChild(c); shared && !right->HasChild(shared))
                    right->AddChild(shared);
    }
}

void C4DFile::LinkEffectors(const BaseNode& bridgeNode, BaseObjectLoaderHandler* handler)
{
    for (BaseNode* child : bridgeNode.GetChildren()) {
        if (!child) continue;
        if (child->Kind() == kNodeCloner)
            LinkNamedEffectors(child->GetLinkName(), static_cast<const ClonerNode*>(child)->m_objectIds, handler);
        if (child->Kind() == kNodeFracture)
            LinkNamedEffectors(child->GetLinkName(), static_cast<const FractureNode*>(child)->m_objectIds, handler);
        LinkEffectors(*child, handler);
    }
}

void C4DFile::LinkNamedEffectors(const std::string& linkName, const std::vector<std::string>& effectorNames,
                                 BaseObjectLoaderHandler* handler)
{
    if (!handler || linkName.empty()) return;
    // Every node made for the link name takes every effector node of each
    // name listed (several nodes may carry one name).
    for (Scenegraph::Node* node : m_nodes) {
        if (!node || node->m_referenceName != linkName) continue;
        Core::NodeInput* effectors = node->FindNodeInput("Effectors");
        if (!effectors) continue;
        effectors->ClearLinks();
        for (const std::string& name : effectorNames) {
            if (name.empty()) continue;
            for (Scenegraph::Node* effector : m_nodes)
                if (effector && effector->m_referenceName == name && handler->IsSceneEffectorNode(effector))
                    effectors->AddLink(effector);
        }
    }
}

} // namespace Tessarine::TessarineResource

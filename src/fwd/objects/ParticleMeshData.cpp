/*
 * Turns a list of object nodes and layers into shared GPU buffers for particles, and refreshes
 * their transforms on request. CollectEmitterObjects fills the list, the cache's Acquire finds or
 * builds a record for it, and Build lays bones and points end to end, so that an object's first
 * and count fields address its ranges. UpdateTransforms needs the caller's objects in the order
 * the record was built with. Records hold bare pointers to nodes and layers, so RemoveLayer has to
 * run before a layer they name goes away.
 */
#include "fwd/objects/ParticleMeshData.h"

#include "core/math/BoundingBox.h"
#include "core/renderer/ExrWriter.h"
#include "core/system/LogMessage.h"
#include "core/system/NodeInput.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "scenegraph/editor/LWSSceneRootNode.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;
namespace SS = ShaderShared;

constexpr const char* kSource = "ParticleGPUMeshData";

// The buffers are created with the header's plain numbers but written through these structs, so a
// struct that changes size must stop the build here.
static_assert(sizeof(SS::ParticleMeshTransformBuffer) == kParticleMeshTransformBufferSize);
static_assert(sizeof(SS::ParticleMeshMaterialBuffer) == kParticleMeshMaterialBufferSize);

// Records are held by pointer, so what Acquire returned stays valid while the vector grows.
std::vector<std::unique_ptr<ParticleGPUMeshData>>& Cache()
{
    static std::vector<std::unique_ptr<ParticleGPUMeshData>> cache;
    return cache;
}

void PutTransposed(const Core::Matrix44& m, SS::float4x4& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
}

// The fertilizer times lie four to a row.
void SetFertilizerTime(SS::ParticleMeshTransformBuffer& buffer, uint32_t object, float time)
{
    SS::float4& row = buffer.m_objectFertilizerTimeRows[object / 4];
    const uint32_t k = object % 4;
    (k == 0 ? row.x : k == 1 ? row.y : k == 2 ? row.z : row.w) = time;
}

bool HasPoints(const ObjectLayer* layer)
{
    return layer && !layer->m_pointSkin.empty();
}

bool HasPolygons(const ObjectLayer* layer)
{
    return layer && layer->m_polygonData && !layer->m_polygonData->m_polygons.empty();
}

// Object nodes of a scene root's subtree, depth first, that have polygons.
void CollectFromSceneRoot(Scenegraph::BaseNode* node, ParticleGPUEmitterObject* entries, uint32_t capacity,
                          uint32_t& count)
{
    for (uint32_t i = 0; i < node->GetNumChildren() && count < capacity; ++i) {
        Scenegraph::BaseNode* child = node->GetChild(i);
        if (!child) continue;
        if (child->IsKindOf(ObjectNode::kTypeId)) {
            auto* object = static_cast<ObjectNode*>(child);
            ObjectLayer* layer = object->GetCurrentLayer();
            if (HasPoints(layer) && HasPolygons(layer)) entries[count++] = {object, layer};
        }
        // The search goes on below object nodes too, whether or not they were taken. The shared
        // count makes the capacity hold for the whole tree.
        CollectFromSceneRoot(child, entries, capacity, count);
    }
}

// A well-mixed 32-bit hash (for the fixed surface samples).
uint32_t SampleHash(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

// [0, 1) from 24 bits of a hash.
float SampleUnit(uint32_t v)
{
    // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216 and nothing
    // rounds up to 1.
    return float(SampleHash(v) >> 8) * (1.0f / 16777216.0f);
}

} // namespace

// ---- transform pair

bool ParticleGPUMeshTransformPair::Create()
{
    // A buffer that already exists is kept. After a failure the pair may hold one buffer, which
    // Release still has to free.
    for (D3D11::ConstantBuffer** slot : {&m_previous, &m_current}) {
        if (*slot) continue;
        auto* buffer = new D3D11::ConstantBuffer();
        if (!buffer->Create(kParticleMeshTransformBufferSize)) {
            buffer->Release();
            return false;
        }
        *slot = buffer;
    }
    return true;
}

void ParticleGPUMeshTransformPair::Release()
{
    for (D3D11::ConstantBuffer** slot : {&m_previous, &m_current})
        if (*slot) (*slot)->Release(), *slot = nullptr;
}

// ---- collecting

uint32_t CollectEmitterObjects(ParticleGPUEmitterObject* entries, uint32_t capacity, const Core::NodeInput& input)
{
    uint32_t count = 0;
    if (!entries) return 0;
    for (uint32_t i = 0; i < input.GetNumLinks() && count < capacity; ++i) {
        auto* node = static_cast<Scenegraph::BaseNode*>(input.GetLink(i).m_node);
        if (!node) continue;
        if (node->IsKindOf(ObjectNode::kTypeId)) {
            auto* object = static_cast<ObjectNode*>(node);
            ObjectLayer* layer = object->GetCurrentLayer();
            // A directly linked object needs points but no polygons, unlike those under a scene
            // root. A rejected object takes no entry.
            if (object->GetObject() && HasPoints(layer)) entries[count++] = {object, layer};
        } else if (node->IsKindOf(Scenegraph::LWSSceneRootNode::kTypeId)) {
            CollectFromSceneRoot(node, entries, capacity, count);
        }
    }
    return count;
}

// ---- the record

ParticleGPUMeshData::ParticleGPUMeshData(const ParticleGPUEmitterObject* objects, uint32_t count, int32_t mode,
                                         uint32_t sampleCount)
    : m_mode(mode), m_sampleCount(sampleCount)
{
    for (uint32_t i = 0; i < count && objects; ++i) {
        EmitterObject entry;
        entry.m_node = objects[i].m_node;
        entry.m_layer = objects[i].m_layer;
        entry.m_listIndex = i;
        m_emitterObjects.push_back(entry);
    }
    m_randomise = 1;
    Build();
}

ParticleGPUMeshData::~ParticleGPUMeshData()
{
    if (m_vertexBuffer) m_vertexBuffer->Release();
    if (m_triangleBuffer) m_triangleBuffer->Release();
    if (m_materialBuffer) m_materialBuffer->Release();
}

// The shift takes the values 0 to 7 and 16 to 23, since 23 lacks the bit for 8. The name "ab"
// gives 97 ^ (98 << 1) = 97 ^ 196 = 165, and a ninth character is again not shifted. An empty name
// gives 0. Build stores these hashes and UpdateTransforms compares against them.
int32_t ParticleGPUMeshData::HashName(const std::string& name)
{
    uint32_t h = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const int32_t c = static_cast<signed char>(name[i]);
        h ^= uint32_t(c) << (uint32_t(i) & 23u);
    }
    return int32_t(h);
}

bool ParticleGPUMeshData::Matches(const ParticleGPUEmitterObject* objects, uint32_t count, int32_t mode,
                                  uint32_t sampleCount) const
{
    if (m_mode != mode || m_dirty != 0 || m_options[0] != 0 || m_options[1] != 0 || m_sampleCount != sampleCount ||
        m_randomise != 1 || m_emitterObjects.size() != count)
        return false;
    // The order counts: the same objects listed in another order get a record of their own,
    // because vertex records and bone ranges are laid out by position.
    for (uint32_t i = 0; i < count; ++i)
        if (m_emitterObjects[i].m_node != objects[i].m_node || m_emitterObjects[i].m_layer != objects[i].m_layer)
            return false;
    return true;
}

bool ParticleGPUMeshData::NamesLayer(const ObjectLayer* layer) const
{
    return std::any_of(m_emitterObjects.begin(), m_emitterObjects.end(),
                       [&](const EmitterObject& e) { return e.m_layer == layer; });
}

void ParticleGPUMeshData::Build()
{
    m_dirty = 0;
    m_boneEntries.clear();
    RenderContext context;
    // Objects past the 256th get no bones or vertices: their ranges stay at zero, which also makes
    // SampleTriangles find no valid corner in them.
    const size_t walked = std::min<size_t>(m_emitterObjects.size(), kMaxObjects);
    auto prepare = [&](ObjectNode* node) {
        if (!node) return;
        node->Initialise(nullptr);
        node->EvaluateEnvelopes(&context, 0.0f, false);
    };
    for (size_t i = 0; i < walked; ++i) prepare(m_emitterObjects[i].m_node);
    std::vector<SS::ParticleMeshVertex> records;
    for (size_t i = 0; i < walked; ++i) {
        EmitterObject& e = m_emitterObjects[i];
        prepare(e.m_node);
        e.m_firstBone = uint32_t(m_boneEntries.size());
        // The first entry of each object has no name and matches no bone, so its skin slot gets
        // the object's own matrix. An object with two weight maps and one named bone thus has four
        // entries.
        m_boneEntries.push_back(BoneEntry());
        // UpdateTransforms finds weight map entries by map name, as their hash is 0. The bone
        // entries that follow have no map name and are found by hash.
        if (e.m_layer && e.m_layer->m_weightMaps)
            for (const std::string& name : e.m_layer->m_weightMaps->m_names) m_boneEntries.push_back({name, name, 0});
        if (e.m_node)
            for (const Scenegraph::Bone* bone : e.m_node->GetBones())
                if (bone && !bone->GetName().empty()) m_boneEntries.push_back({bone->GetName(), "", HashName(bone->GetName())});
        e.m_boneCount = uint32_t(m_boneEntries.size()) - e.m_firstBone;
        // With 100 points in the first object, the second starts at 100. SampleTriangles adds this
        // offset to a layer's own point numbers, and GenerateVertexPositions hands it to the
        // effect.
        e.m_firstVertex = uint32_t(records.size());
        const uint32_t points = e.m_layer ? uint32_t(e.m_layer->m_pointSkin.size()) : 0;
        for (uint32_t k = 0; k < points; ++k) {
            const TessarineResource::PointSkinRecord& p = e.m_layer->m_pointSkin[k];
            SS::ParticleMeshVertex v{};
            v.m_position = {p.m_position[0], p.m_position[1], p.m_position[2]};
            v.m_colour = p.m_colour;
            v.m_fertilizerValue = p.m_growTime;
            v.m_objectIndex = uint32_t(i);
            v.m_originalVertexIndex = k;
            records.push_back(v);
        }
        e.m_vertexCount = points;
    }
    if (!m_vertexBuffer && !records.empty()) {
        m_vertexBuffer = new D3D11::StructuredBuffer();
        if (!m_vertexBuffer->Create(uint32_t(records.size()), sizeof(SS::ParticleMeshVertex), false, false,
                                    records.data())) {
            m_vertexBuffer->Release();
            m_vertexBuffer = nullptr;
        }
    }
    // Has to follow the loop above, because the sampling reads the vertex ranges set there. A
    // sample count of 0 leaves the buffer out.
    if (!m_triangleBuffer && m_sampleCount > 0 && !records.empty()) {
        const std::vector<SS::ParticleMeshTriangle> triangles = SampleTriangles(m_emitterObjects, m_sampleCount);
        if (!triangles.empty()) {
            m_triangleBuffer = new D3D11::StructuredBuffer();
            if (!m_triangleBuffer->Create(uint32_t(triangles.size()), sizeof(SS::ParticleMeshTriangle), false, false,
                                          triangles.data())) {
                m_triangleBuffer->Release();
                m_triangleBuffer = nullptr;
            }
        }
    }
    if (!m_materialBuffer) {
        m_materialBuffer = new D3D11::ConstantBuffer();
        if (!m_materialBuffer->Create(kParticleMeshMaterialBufferSize)) {
            m_materialBuffer->Release();
            m_materialBuffer = nullptr;
        }
    }
    UpdateMaterials();
}

std::vector<SS::ParticleMeshTriangle> ParticleGPUMeshData::SampleTriangles(const std::vector<EmitterObject>& objects,
                                                                          uint32_t sampleCount)
{
    // Every polygon as a fan of triangles, with the running sum of areas.
    std::vector<SS::ParticleMeshTriangle> triangles;
    // Entry t is the area of triangles 0 to t together. The sums never fall, as the binary search
    // below requires.
    std::vector<double> sums;
    double total = 0.0;
    for (const EmitterObject& e : objects) {
        const ObjectLayer* layer = e.m_layer;
        if (!HasPoints(layer) || !HasPolygons(layer)) continue;
        const TessarineResource::LayerPolygonData& data = *layer->m_polygonData;
        const uint32_t points = std::min<uint32_t>(e.m_vertexCount, uint32_t(layer->m_pointSkin.size()));
        // Turns a polygon corner into a point of the layer. It fails when the corner lies past the
        // index list, is negative or names a point without a vertex record. A bad corner drops the
        // triangles that use it, and a bad first corner the whole polygon.
        auto corner = [&](uint32_t c, uint32_t& point) {
            if (c >= data.m_pointIndices.size()) return false;
            const int32_t p = data.m_pointIndices[c];
            if (p < 0 || uint32_t(p) >= points) return false;
            point = uint32_t(p);
            return true;
        };
        for (const auto& polygon : data.m_polygons) {
            uint32_t a = 0;
            if (polygon.m_numCorners < 3 || !corner(polygon.m_firstCorner, a)) continue;
            // A polygon of five corners gives the triangles 0-1-2, 0-2-3 and 0-3-4.
            for (int32_t k = 1; k + 1 < polygon.m_numCorners; ++k) {
                uint32_t b = 0, c = 0;
                if (!corner(polygon.m_firstCorner + uint32_t(k), b) || !corner(polygon.m_firstCorner + uint32_t(k) + 1, c))
                    continue;
                const float* pa = layer->m_pointSkin[a].m_position;
                const float* pb = layer->m_pointSkin[b].m_position;
                const float* pc = layer->m_pointSkin[c].m_position;
                const double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
                const double v[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
                const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const double area = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // The negated test drops a NaN area too, which would otherwise spoil the total and
                // every later sum.
                if (!(area > 0.0)) continue;
                total += area;
                sums.push_back(total);
                triangles.push_back({{e.m_firstVertex + a, e.m_firstVertex + b, e.m_firstVertex + c}, 0});
            }
        }
    }
    std::vector<SS::ParticleMeshTriangle> samples;
    if (triangles.empty()) return samples;
    samples.resize(sampleCount);
    for (uint32_t k = 0; k < sampleCount; ++k) {
        // Each sample has three hash inputs of its own: 3k for the triangle, 3k + 1 and 3k + 2 for
        // the point. With areas 1 and 3 the sums are 1 and 4; a pick of 0.5 falls to triangle 0
        // and one of 2.5 to triangle 1, which is chosen about three times as often.
        const double pick = double(SampleUnit(3 * k)) * total;
        const size_t t = std::min<size_t>(size_t(std::upper_bound(sums.begin(), sums.end(), pick) - sums.begin()),
                                          triangles.size() - 1);
        float u = SampleUnit(3 * k + 1), v = SampleUnit(3 * k + 2);
        // The square's far half folded onto the triangle.
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        samples[k] = triangles[t];
        samples[k].m_barycentric = uint32_t(Core::FloatToHalf(u)) | (uint32_t(Core::FloatToHalf(v)) << 16);
    }
    return samples;
}

void ParticleGPUMeshData::UpdateMaterials()
{
    if (!m_materialBuffer) return;
    auto* buffer = static_cast<SS::ParticleMeshMaterialBuffer*>(m_materialBuffer->Lock());
    if (!buffer) return;
    for (SS::ParticleMeshMaterial& m : buffer->m_materials) {
        m = SS::ParticleMeshMaterial{};
        m.m_colour = {1, 1, 1, 1};
        m.m_diffuse = 1;
        m.m_emissiveness = 1;
        m.m_glossiness = 0;
        m.m_colourFunctionWeight = 1;
        m.m_textureAmount = 0;
        m.m_textureIndex = 0xFFFFFFFFu;
    }
    m_materialBuffer->Unlock();
}

void ParticleGPUMeshData::UpdateTransforms(ParticleGPUMeshTransformPair& pair, RenderContext* context,
                                           const Core::Matrix44& matrix, const ParticleGPUEmitterObject* objects,
                                           uint32_t count)
{
    // The bone ranges are looked up by position, so a list of another length cannot be used.
    // Returning before the swap leaves the pair as it was.
    if (m_emitterObjects.size() != count) {
        TESS_LOG(2, kSource, "m_emitterObjects.size() == numObjects") << "";
        return;
    }
    // The buffer written last time becomes the previous one. A second call in one frame would
    // therefore lose the earlier frame's transforms.
    std::swap(pair.m_previous, pair.m_current);
    if (!pair.m_current) return;
    auto* buffer = static_cast<SS::ParticleMeshTransformBuffer*>(pair.m_current->Lock());
    if (!buffer) return;
    // Objects 32 apart share a mask bit: 1 and 33 both use bit 1, which then tells that at least
    // one of them is active. The skin index runs on across objects.
    uint32_t mask = 0, skins = 0;
    const float time = context ? context->m_time : 0.0f;
    for (uint32_t i = 0; i < count && i < kMaxObjects; ++i) {
        ObjectNode* node = objects ? objects[i].m_node : nullptr;
        if (!node) {
            // Nothing to place: the object keeps no transform this frame.
            TESS_LOG(2, kSource, "obj") << "";
            continue;
        }
        if (node->GetCurrentLayer() != m_emitterObjects[i].m_layer) TESS_LOG(2, kSource, "obj->GetObjectLayer() == layer") << "";
        const Core::Matrix44 m1 = node->m_worldMatrix * matrix;
        if (const ObjectLayer* layer = m_emitterObjects[i].m_layer) {
            const Core::BoundingBox local(Core::Vector3(layer->m_boundsMin[0], layer->m_boundsMin[1], layer->m_boundsMin[2]),
                                          Core::Vector3(layer->m_boundsMax[0], layer->m_boundsMax[1], layer->m_boundsMax[2]));
            Core::BoundingBox world;
            Core::BoundingBox::Transformed(world, local, m1);
            for (int k = 0; k < 3; ++k) {
                const float lo = k == 0 ? world.min.x : k == 1 ? world.min.y : world.min.z;
                const float hi = k == 0 ? world.max.x : k == 1 ? world.max.y : world.max.z;
                m_worldMin[k] = i == 0 ? lo : std::min(m_worldMin[k], lo);
                m_worldMax[k] = i == 0 ? hi : std::max(m_worldMax[k], hi);
            }
        }
        // A negative time keeps the object from setting its mask bit: here when it is more than
        // 0.99 dissolved, next when it is out of range at the context's time. A time of exactly 0
        // still sets the bit.
        float fertilizer = node->m_objectDissolve.GetValue() > 0.99f ? -100.0f : node->m_fertilizerTime.GetValue();
        if (!node->IsInRangeAt(time)) fertilizer = -100.0f;
        else if (fertilizer >= 0.0f) mask |= 1u << (i % 32);
        // The transform buffer holds the first 128 objects.
        if (i < kMaxObjectTransforms) {
            SetFertilizerTime(*buffer, i, fertilizer);
            PutTransposed(m1, buffer->m_objectTransforms[i]);
        }
        const EmitterObject& e = m_emitterObjects[i];
        for (uint32_t b = 0; b < e.m_boneCount && skins < kMaxSkinBones; ++b) {
            const BoneEntry& entry = m_boneEntries[e.m_firstBone + b];
            const Scenegraph::Bone* match = nullptr;
            for (const Scenegraph::Bone* bone : node->GetBones()) {
                if (!bone) continue;
                // A bone that names a weight map matches on that name, one without on the hash of
                // its own name. The first bone that fits wins.
                const bool matches = bone->m_weightMapName.empty()
                                         ? entry.m_nameHash != 0 && entry.m_nameHash == HashName(bone->GetName())
                                         : bone->m_weightMapName == entry.m_mapName &&
                                               (entry.m_nameHash == 0 || entry.m_nameHash == HashName(bone->GetName()));
                if (matches) {
                    match = bone;
                    break;
                }
            }
            // A bone's matrix takes a point from the rest pose into bone space, then to the bone's
            // present place, then through `matrix`. Without a matching bone the slot gets the
            // object's matrix, so its points move rigidly with the object.
            PutTransposed(match ? match->m_inverseRestTransform * match->m_worldMatrix * matrix : m1,
                          buffer->m_skinTransforms[skins++]);
        }
    }
    pair.m_current->Unlock();
    pair.m_activeMask = mask;
}

bool ParticleGPUMeshData::GenerateVertexPositions(D3D11::StructuredBuffer*& positions, D3D11::StructuredBuffer*& normals,
                                                  RenderContext* context, BaseShader* effect)
{
    if (!m_vertexBuffer || !effect || !context || m_vertexBuffer->GetElementCount() == 0 ||
        !OC::HasTechnique(effect, "GenerateVertexPositions"))
        return false;
    OC::GiveBack(positions);
    OC::GiveBack(normals);
    const uint32_t records = m_vertexBuffer->GetElementCount();
    positions = OC::Borrow(records, 16);
    normals = OC::Borrow(records, 16);
    if (!positions || !normals) {
        OC::GiveBack(positions);
        OC::GiveBack(normals);
        positions = normals = nullptr;
        return false;
    }
    // Objects skipped in the loop below write nothing; clearing gives their records a known value
    // instead of whatever the borrowed buffers held.
    positions->ClearUnorderedAccessView(0);
    normals->ClearUnorderedAccessView(0);
    OC::Bind(effect, "MESHVERTEXBUFFER", m_vertexBuffer);
    // The loop changes the world matrix and both times for each object; they are put back at the
    // end so that later passes see the caller's values.
    const Core::Matrix44 savedWorld = context->m_world;
    const float savedTime = context->m_time, savedAbsolute = context->m_absoluteTime;
    ObjectGeometryState& g = context->m_objectDeformContext;
    for (const EmitterObject& e : m_emitterObjects) {
        if (!e.m_node || !e.m_layer || e.m_vertexCount == 0) continue;
        // Empties the state, so that the null tests below tell whether this object's own
        // deformation made a buffer, not an earlier object's.
        g.Reset();
        e.m_layer->CreateGPUResources();
        context->m_time = context->m_absoluteTime = e.m_node->m_lastRenderTime;
        e.m_node->DeformObject(context, context->GetRenderManager(), false, false);
        // The effect reads the deformed points and their point normals from
        // the context; the layer's own stand in where the pipeline made none.
        if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = e.m_layer->m_positions.Get();
        if (!g.m_vertexNormalBuffer) g.m_vertexNormalBuffer = e.m_layer->m_pointNormals.Get();
        context->m_world = e.m_node->m_worldMatrix;
        context->UpdateWorldMatrices();
        OC::Bind(effect, "RWVERTEXBUFFER", positions);
        OC::Bind(effect, "RWNORMALBUFFER", normals);
        OC::BindUInt(effect, "LAYERVERTEX0", e.m_firstVertex);
        OC::BindUInt(effect, "LAYERVERTEXCOUNT", e.m_vertexCount);
        OC::Run(effect, "GenerateVertexPositions", e.m_vertexCount, context);
        g.Reset();
    }
    // D3D11 does not allow a buffer to be bound for writing and reading at once, so the outputs
    // are unbound before the caller binds them as input.
    for (const char* semantic : {"DEFORMEDVERTEXBUFFER", "DEFORMEDVERTEXNORMALBUFFER", "RWVERTEXBUFFER", "RWNORMALBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    context->m_world = savedWorld;
    context->m_time = savedTime;
    context->m_absoluteTime = savedAbsolute;
    context->UpdateWorldMatrices();
    return true;
}

// ---- the cache

ParticleGPUMeshData* ParticleGPUMeshDataCache::Acquire(const ParticleGPUEmitterObject* objects, uint32_t count,
                                                       int32_t mode, uint32_t sampleCount)
{
    if (count == 0 || !objects) return nullptr;
    auto& cache = Cache();
    // The scan skips slots emptied by RemoveLayer. The cache owns the result, so callers must not
    // delete it or use it once RemoveLayer or Clear has destroyed it.
    for (const auto& record : cache)
        if (record && record->Matches(objects, count, mode, sampleCount)) return record.get();
    cache.push_back(std::make_unique<ParticleGPUMeshData>(objects, count, mode, sampleCount));
    return cache.back().get();
}

// Resetting instead of erasing keeps the slot numbers of the other records. Without this call a
// new layer at the same address could match an old record, because Matches compares pointers.
void ParticleGPUMeshDataCache::RemoveLayer(const ObjectLayer* layer)
{
    for (auto& record : Cache())
        if (record && record->NamesLayer(layer)) record.reset();
}

void ParticleGPUMeshDataCache::Clear()
{
    Cache().clear();
    Cache().shrink_to_fit();
}

uint32_t ParticleGPUMeshDataCache::GetSlotCount()
{
    return uint32_t(Cache().size());
}

ParticleGPUMeshData* ParticleGPUMeshDataCache::GetSlot(uint32_t slot)
{
    return slot < Cache().size() ? Cache()[slot].get() : nullptr;
}

} // namespace Tessarine::Fwd

#pragma once
// Particle mesh data: a set of object nodes turned into GPU records that
// particle passes read. One 48-byte vertex record per mesh vertex
// ("MESHVERTEXBUFFER"), a per-frame constant buffer of object and bone
// transforms, a constant buffer of 256 mesh materials, and on demand the
// world positions and normals of every vertex, produced with each object's
// deformers applied. Records are built once per distinct object set and
// kept in one process-wide cache, so that particle nodes following the same
// meshes share one build; a record goes when a layer it names is destroyed.
// Render thread only.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class NodeInput;
}
namespace Tessarine::D3D11 {
class ConstantBuffer;
class StructuredBuffer;
}

namespace Tessarine::Fwd {

namespace ShaderShared {
struct ParticleMeshTriangle;
}

class BaseShader;
class ObjectLayer;
class ObjectNode;
class RenderContext;

// Sizes of the shared records (see ShaderSharedStructures.h).
constexpr uint32_t kParticleMeshTransformBufferSize = 25088;
constexpr uint32_t kParticleMeshMaterialBufferSize = 12288;

// The caller's pair of transform buffers: the update swaps them, so that
// the previous frame's transforms stay readable.
struct ParticleGPUMeshTransformPair {
    D3D11::ConstantBuffer* m_previous = nullptr;
    D3D11::ConstantBuffer* m_current = nullptr;
    uint32_t m_activeMask = 0; // bit (object mod 32) per object present with a time >= 0

    // Creates each missing buffer; false when one cannot be made.
    bool Create();
    void Release();
};

// An object a particle node follows, and the layer it follows it by.
struct ParticleGPUEmitterObject {
    ObjectNode* m_node = nullptr;
    ObjectLayer* m_layer = nullptr;
};

// The objects of a node input, in link order (object nodes directly, object
// nodes with polygons inside a scene root), into at most `capacity` entries;
// the number written.
uint32_t CollectEmitterObjects(ParticleGPUEmitterObject* entries, uint32_t capacity, const Core::NodeInput& input);

class ParticleGPUMeshData {
public:
    static constexpr uint32_t kMaxObjects = 256;
    static constexpr uint32_t kMaxSkinBones = 256;
    static constexpr uint32_t kMaxObjectTransforms = 128;
    static constexpr uint32_t kMaxMaterials = 256;

    struct EmitterObject {
        ObjectNode* m_node = nullptr;   // not owned
        ObjectLayer* m_layer = nullptr; // not owned
        uint32_t m_listIndex = 0;
        uint32_t m_firstBone = 0, m_boneCount = 0;
        uint32_t m_firstVertex = 0, m_vertexCount = 0;
    };
    struct BoneEntry {
        std::string m_name, m_mapName;
        int32_t m_nameHash = 0; // 0: no name
    };

    ParticleGPUMeshData(const ParticleGPUEmitterObject* objects, uint32_t count, int32_t mode, uint32_t sampleCount);
    ~ParticleGPUMeshData();
    ParticleGPUMeshData(const ParticleGPUMeshData&) = delete;
    ParticleGPUMeshData& operator=(const ParticleGPUMeshData&) = delete;

    // Each character, sign-extended, XORed in shifted left by (its
    // position AND 23).
    static int32_t HashName(const std::string& name);

    // Whether the record serves a request for these objects.
    bool Matches(const ParticleGPUEmitterObject* objects, uint32_t count, int32_t mode, uint32_t sampleCount) const;
    bool NamesLayer(const ObjectLayer* layer) const;

    // The frame's object and bone transforms into the pair's buffers (after
    // swapping them), each object's world matrix times `matrix`; the world
    // bounds follow. The objects must be those the record was made for.
    void UpdateTransforms(ParticleGPUMeshTransformPair& pair, RenderContext* context, const Core::Matrix44& matrix,
                          const ParticleGPUEmitterObject* objects, uint32_t count);
    // The 256 default materials into the material buffer.
    void UpdateMaterials();
    // Runs the effect's "GenerateVertexPositions" over every object with its
    // deformers applied at the object's last render time, leaving borrowed
    // buffers of world positions and normals (16 bytes a vertex record) in
    // the two slots (buffers already there go back first); the caller gives
    // them back. False, changing nothing, without vertex records, effect or
    // technique.
    bool GenerateVertexPositions(D3D11::StructuredBuffer*& positions, D3D11::StructuredBuffer*& normals,
                                 RenderContext* context, BaseShader* effect);

    const std::vector<EmitterObject>& GetObjects() const { return m_emitterObjects; }
    const std::vector<BoneEntry>& GetBoneEntries() const { return m_boneEntries; }
    D3D11::StructuredBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    // One triangle record per sample (sample count entries): three vertex
    // records and a point of the triangle, spread over the objects'
    // polygons by area; null when the objects have no triangles.
    D3D11::StructuredBuffer* GetTriangleBuffer() const { return m_triangleBuffer; }
    D3D11::ConstantBuffer* GetMaterialBuffer() const { return m_materialBuffer; }
    uint32_t GetSampleCount() const { return m_sampleCount; }
    const float* GetWorldMin() const { return m_worldMin; }
    const float* GetWorldMax() const { return m_worldMax; }

    // The surface samples of the objects' polygons: sample k picks a
    // triangle with a chance in proportion to its area (in each object's
    // own space) and a point spread evenly over it, from a fixed hash of k,
    // so that every build of the same objects gives the same records.
    static std::vector<ShaderShared::ParticleMeshTriangle> SampleTriangles(const std::vector<EmitterObject>& objects,
                                                                          uint32_t sampleCount);

private:
    void Build();

    std::vector<EmitterObject> m_emitterObjects;
    int32_t m_mode = 0;
    int32_t m_options[2] = {0, 0};
    uint32_t m_sampleCount = 0;
    uint8_t m_dirty = 0;
    uint8_t m_randomise = 1;
    D3D11::StructuredBuffer* m_vertexBuffer = nullptr;
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr;
    D3D11::ConstantBuffer* m_materialBuffer = nullptr;
    float m_worldMin[3] = {0, 0, 0};
    float m_worldMax[3] = {0, 0, 0};
    std::vector<BoneEntry> m_boneEntries;
};

// The process-wide cache of mesh data records.
class ParticleGPUMeshDataCache {
public:
    // The first cached record that serves the request, else a new one
    // appended; null for no objects.
    static ParticleGPUMeshData* Acquire(const ParticleGPUEmitterObject* objects, uint32_t count, int32_t mode,
                                        uint32_t sampleCount);
    // Destroys every record naming the layer; its slot stays, empty.
    static void RemoveLayer(const ObjectLayer* layer);
    // Destroys every record and empties the cache (program exit).
    static void Clear();
    static uint32_t GetSlotCount();
    // The record of a slot (null once removed).
    static ParticleGPUMeshData* GetSlot(uint32_t slot);
};

} // namespace Tessarine::Fwd

#pragma once
// One layer of an object: its render meshes, morph targets, the CPU-side
// polygon and skin data that deformers read, and an optional point-level
// animation. The render pipeline's subclass draws it.

#include "platform/os/MemoryPages.h"
#include "resource/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BaseMorph;
class BaseObjectLoaderHandler;
class BoundingVolumeHierarchy;
struct DeferredMeshes;
struct CurveList;
class Material;
class Object;
class PointLevelAnimation;
class SubMaterial;

// The CPU-side polygons of a layer. Per-corner arrays are indexed from each
// polygon's first corner. A corner's values (normal, tangent with its
// handedness, UV sets) are held once per value, not once per corner: the
// corner's value index names its row in the value arrays. An empty value
// index is the identity (one row per corner, as a reader that writes its
// corners' values one by one makes them).
struct LayerPolygonData {
    // Made as {corners, sub-material, first corner}; the two counts lie
    // side by side, so that a large layer's record a polygon takes 16
    // bytes, not 24. Trivial, so that the entries may be sized without
    // zeroing: Polygon() and Polygon{} are zeros, a Polygon made without a
    // value holds whatever its memory held.
    struct Polygon {
        Polygon() = default;
        Polygon(int32_t numCorners, SubMaterial* subMaterial, uint32_t firstCorner)
            : m_numCorners(numCorners), m_firstCorner(firstCorner), m_subMaterial(subMaterial)
        {
        }
        int32_t m_numCorners;
        uint32_t m_firstCorner;
        SubMaterial* m_subMaterial; // not owned
    };
    static_assert(sizeof(Polygon) == 16);
    static_assert(std::is_trivially_default_constructible_v<Polygon>);
    // Sized without zeroing: whoever sizes the entries writes every one.
    Platform::Os::UnzeroedVector<Polygon> m_polygons;
    // The two corner arrays are sized without zeroing (the list's pools
    // become them): whoever sizes one writes every corner.
    Platform::Os::UnzeroedVector<int32_t> m_pointIndices;
    Platform::Os::UnzeroedVector<uint32_t> m_valueIndices; // per corner, empty for the identity
    std::vector<float> m_uv0;             // 2 per value
    std::vector<float> m_uv[3];           // channels 1 to 3, empty when unused
    std::vector<float> m_normals;         // 3 per value
    std::vector<float> m_tangents;        // 4 per value (with handedness)

    uint32_t GetNumCorners() const { return uint32_t(m_pointIndices.size()); }
    // The row of a corner's values.
    uint32_t ValueOf(size_t corner) const
    {
        return m_valueIndices.empty() ? uint32_t(corner) : corner < m_valueIndices.size() ? m_valueIndices[corner] : ~0u;
    }
    // A corner's values; null where the layer holds none for it.
    const float* CornerNormal(size_t corner) const { return Row(m_normals, 3, corner); }
    const float* CornerTangent(size_t corner) const { return Row(m_tangents, 4, corner); }
    // UV set 0 to 3.
    const float* CornerUv(uint32_t set, size_t corner) const
    {
        return set < 4 ? Row(set == 0 ? m_uv0 : m_uv[set - 1], 2, corner) : nullptr;
    }
    // The value arrays of UV set 0 to 3.
    std::vector<float>& UvSet(uint32_t set) { return set == 0 ? m_uv0 : m_uv[set - 1]; }
    const std::vector<float>& UvSet(uint32_t set) const { return set == 0 ? m_uv0 : m_uv[set - 1]; }

private:
    const float* Row(const std::vector<float>& values, size_t width, size_t corner) const
    {
        const size_t row = ValueOf(corner);
        return width * row + width <= values.size() ? values.data() + width * row : nullptr;
    }
};

// One per point, 72 bytes as stored in ".dob" files.
struct PointSkinRecord {
    float m_position[3];
    float m_normal[3];
    uint32_t m_colour;
    float m_growTime;
    float m_hairSpawn;
    float m_x;
    float m_extraMap;
    uint32_t m_word;
    float m_weights[4];
    int16_t m_bones[4];

    // Zero position and normal, white, no grow time, "X" 1, the whole weight
    // on bone 0.
    void SetDefaults();
};
static_assert(sizeof(PointSkinRecord) == 72, "point skin records are stored as 72 bytes");

struct WeightMapTable {
    std::vector<int32_t> m_pointEntries; // per point: count, first entry
    std::vector<int32_t> m_entries;      // per entry: map index, weight (its float bits)
    std::vector<std::string> m_names;
    int32_t m_numEntries = 0;
    int32_t m_numPoints = 0;
    int32_t m_numMaps = 0;
};

class ObjectLayer {
public:
    explicit ObjectLayer(Object* object);
    virtual ~ObjectLayer();
    ObjectLayer(const ObjectLayer&) = delete;
    ObjectLayer& operator=(const ObjectLayer&) = delete;

    virtual void Draw(void* renderContext, void* arg1, void* arg2) = 0;
    // Bounds, materials, the meshes' GPU side, the point animation's upload.
    virtual void Finish();
    virtual void AddMesh(Mesh* mesh) { m_meshes.emplace_back(mesh); }
    // Whether a mesh of so many points and triangle corners (and UV sets)
    // may be built into this layer, asked from the counts a reader knows
    // before any of the layer's records is made: a layer with GPU data
    // checks the memory its buffers would take against its budget and, when
    // they would not fit, says so in a record and is never built.
    virtual bool AcceptsMesh(uint64_t points, uint64_t triangleCorners, uint32_t uvSets)
    {
        (void)points, (void)triangleCorners, (void)uvSets;
        return true;
    }

    // Appends with a reference unless it is listed already.
    void AddSubMaterial(SubMaterial* subMaterial);
    void ComputeBounds();
    void CollectMaterials();
    void CollectBoneReferences();
    void SetPolygonData(std::unique_ptr<LayerPolygonData> data) { m_polygonData = std::move(data); }

    bool Write(Core::Stream& stream) const;
    bool Read(Core::Stream& stream, BaseObjectLoaderHandler* handler);

    // A scene layer's render meshes may wait for their first reader: their
    // blocks hold their counts, not their indices, corners or streams.
    // Every reader of a block's arrays or streams (a draw or dispatch of the
    // meshes, a ".dob" write) calls this first; the blocks are then as the
    // load would have made them. Main thread only.
    void MakeDeferredMeshes() const;
    bool HasDeferredMeshes() const { return m_deferredMeshes != nullptr; }

    Object* m_object; // not owned
    int32_t m_numPoints = 0;
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    int32_t m_layerId = 0;
    std::string m_name;
    std::vector<std::unique_ptr<Mesh>> m_meshes;
    std::vector<Material*> m_materials;       // not owned
    std::vector<SubMaterial*> m_subMaterials; // one reference each
    std::vector<std::unique_ptr<BaseMorph>> m_morphs;
    std::vector<std::unique_ptr<CurveList>> m_curves;
    std::string m_uvSetNames[4];
    uint32_t m_diffuseUvChannel = 0;
    uint32_t m_ambientUvChannel = 0;
    uint32_t m_thirdWord = 0;
    std::vector<PointSkinRecord> m_pointSkin;
    std::unique_ptr<LayerPolygonData> m_polygonData;
    std::unique_ptr<WeightMapTable> m_weightMaps;
    std::vector<MeshBoneReference> m_boneReferences;
    float m_pivot[3] = {0, 0, 0};
    std::unique_ptr<BoundingVolumeHierarchy> m_bvh;
    std::unique_ptr<PointLevelAnimation> m_pointAnimation;
    // What the waiting render meshes are made of (see MakeDeferredMeshes).
    mutable std::unique_ptr<DeferredMeshes> m_deferredMeshes;
};

} // namespace Tessarine::TessarineResource

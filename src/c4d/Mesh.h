#pragma once
// The bridge's copy of one polygon object: points, triangles and quadrangles,
// per-corner normals and texture coordinates, named per-point maps,
// point-level animation frames and the texture records of its polygons.

#include "c4d/Records.h"
#include "core/system/DynamicArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::c4dfile
{
class BaseObject;
struct GeVector;
} // namespace Tessarine::c4dfile

namespace Tessarine::TessarineC4D
{

constexpr uint32_t kUnusedPoint = 0xFFFFFFFFu;

struct PointMap
{
    std::string name;
    std::vector<float> values; // one per (compacted) point
    // A joint's skin weights (named after the joint), not a vertex map.
    bool jointWeights = false;
};

struct PlaFrame
{
    std::vector<Float3> points;
    int32_t pointCount = 0;
    float time = 0.0f; // seconds
    int32_t reserved[2] = {0, 0};
};

struct MeshPart
{
    const class Mesh* mesh = nullptr;
    float worldMatrix[16] = {};
};

class Mesh
{
public:
    Mesh() = default;
    ~Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Fills the mesh from a polygon object; false leaves it unusable. The
    // inherited record is used when the object has no texture tag of its
    // own (the caller keeps it). Polygons with a corner outside the points
    // are dropped and counted in the log.
    bool Convert(c4dfile::BaseObject* object, const TextureRecord* inherited);
    // Renumbers points in order of first use and drops the unused ones,
    // keeping the old-to-new table in m_pointRemap.
    void CompactPoints();
    // An axis-aligned box of twelve triangles.
    void BuildBox(float hx, float hy, float hz, const TextureRecord* inherited);
    // All parts moved into world space, one mesh.
    void Merge(const MeshPart* parts, int32_t partCount);
    // Appends a per-point map whose values are numbered like the source
    // object's points, moved to the compacted numbering (unused points are
    // left out). jointWeights marks a joint's skin weights.
    void AddRemappedPointMap(const std::string& name, const float* sourceValues, int32_t sourceCount,
                             bool jointWeights = false);

    int32_t GetPolygonCount() const { return int32_t(m_cornersPerPolygon.size()); }
    int32_t GetCornerCount() const { return int32_t(m_cornerIndices.size()); }
    int32_t GetPointCount() const { return int32_t(m_points.size()); }
    bool HasNormals() const { return !m_cornerNormals.empty(); }
    bool HasUVWs() const { return !m_cornerUVWs.empty(); }
    // Polygons Convert dropped for corners outside the points.
    int32_t GetDroppedPolygonCount() const { return m_droppedPolygons; }

    int32_t m_typeId = 0;
    float m_worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string m_name;
    std::string m_uniqueId;
    int32_t m_uniqueIdKind = 0;
    std::vector<int32_t> m_cornersPerPolygon; // 3 or 4 each
    std::vector<int32_t> m_cornerIndices;
    // One per polygon; empty when the mesh has no texture assignment.
    std::vector<const TextureRecord*> m_polygonTextureRecords;
    std::vector<Float3> m_points;
    // One per source point: its new index or kUnusedPoint.
    std::vector<uint32_t> m_pointRemap;
    std::vector<Float3> m_cornerNormals; // empty: none
    std::vector<Float3> m_cornerUVWs;    // empty: none; v already flipped
    std::vector<PointMap> m_pointMaps;
    std::vector<PlaFrame> m_plaFrames;
    // In texture-tag order; the inherited record when the object has none.
    std::vector<const TextureRecord*> m_textureRecords;

private:
    // Fills m_pointRemap (and renumbers the corners) for oldCount source
    // points; answers how many points are kept.
    uint32_t BuildPointRemap(int32_t oldCount);
    // CompactPoints straight from the source object's points: the kept
    // points are written once, in their new order.
    void CompactPointsFrom(const c4dfile::GeVector* source, int32_t sourceCount);

    // The records Convert made for the object's texture tags.
    std::vector<std::unique_ptr<TextureRecord>> m_ownedTextureRecords;
    int32_t m_droppedPolygons = 0;
};

} // namespace Tessarine::TessarineC4D

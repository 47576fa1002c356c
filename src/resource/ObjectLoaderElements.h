#pragma once
// The intermediate records every polygon reader fills before the render
// meshes of a layer are built: points, per-polygon corners, distinct vertex
// instances and the polygon list. Points, corners and instances are plain
// records handed out by the load scratch buffers; they hold no resources.

#include "core/math/Matrix44.h"
#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessarine::TessarineResource {

class Material;
struct LoadPoint;

// A named map or bone a weight entry refers to (the bone record of a layer
// build). The source map pointer is null for records that stand for bones
// rather than for weight maps of the source.
struct BoneRecord {
    std::string m_name;
    const void* m_sourceMap = nullptr;
    uint32_t m_words[3] = {0, 0, 0};
    Core::Matrix44 m_bindMatrix;
};

struct WeightEntry {
    const BoneRecord* m_map = nullptr;
    float m_weight = 0.0f;
    uint32_t m_word = 0;
};

// Room for 20 weights of one point.
struct WeightList {
    static constexpr int32_t kMaxEntries = 20;
    int32_t m_count = 0;
    WeightEntry m_entries[kMaxEntries];
};

// A node of a point's vertex-map list (LightWave maps).
struct VertexMapNode {
    const void* m_map;
    uint32_t m_valueIndex;
    VertexMapNode* m_next;
};

// A node of a point's neighbour list.
struct PointNeighbour {
    LoadPoint* m_point;
    PointNeighbour* m_next;
};

// Millions of corners and instances are made for a large model, so both
// records are laid out without padding holes. A corner keeps only what
// smoothing reads of it later (44 bytes: three a triangle of a large mesh
// are the build's largest store); its texture coordinates and colour are
// read only while its polygon is converted, and live in the scratch
// buffers' values of the polygon's corners (CornerValues) until the next
// polygon begins. The point's older corners are reached through the
// scratch buffers (ObjectLoadTemporaryBuffers::GetNextCorner).
struct PointCorner {
    float m_normal[3];
    float m_tangent[3];
    float m_bitangent[3];
    int32_t m_smoothingGroup; // 1 unless the source gives its polygons groups
    uint32_t m_next;          // the point's next older corner: its pool index plus one, 0 for none
};

// The corner of a walk that smooths its instances as it welds them (the
// scene mesh build's walk in ranges): a PointCorner without its tangent
// frame, which the three corners of a triangle share and which is kept
// once a triangle (WalkFrame), and without its smoothing group (always 1
// there). 20 bytes a corner and 24 a triangle in place of 44 a corner.
struct WalkCorner {
    float m_normal[3];
    uint32_t m_next;  // the point's next older corner: its pool index plus one, 0 for none
    uint32_t m_frame; // its triangle's frame: the index of a WalkFrame
};

// A triangle's normalised tangent and bitangent.
struct WalkFrame {
    float m_tangent[3];
    float m_bitangent[3];
};

struct VertexInstance {
    float m_normal[3];
    float m_colour[4];
    float m_uv[4][2];
    int32_t m_smoothingGroup;
    int32_t m_groupNumber;
    uint32_t m_poolIndex; // its index in the scratch buffers' instance pool
    int32_t m_polygonNumber;
    float m_tangent[3];
    float m_handedness;
    int32_t m_materialSlot;
    VertexInstance* m_next;
    LoadPoint* m_point;

    // Same group, normal, colour, smoothing group and material slot, and
    // every UV pair within 1e-4.
    static bool Equals(const VertexInstance& a, const VertexInstance& b);
};

// What every build reads of a point (88 bytes, no holes: one a point of a
// large mesh, held through its whole build); what only one source's build
// reads is kept beside the points (LightWavePoint).
struct LoadPoint {
    float m_position[3];
    uint32_t m_words[3];
    float m_normal[3];
    uint32_t m_cornerIndex;        // the pool index of m_corners plus one, 0 for none
    PointCorner* m_corners;        // most recent first
    VertexInstance* m_instances;   // most recent first
    float m_growTime;
    uint32_t m_word;
    int32_t m_extraBone;           // 0 none, -1 after a positive "bounce" tag
    float m_hairSpawn;
    float m_x;
    float m_extraMap;
    WeightList* m_weights;

    // Zero-filled with the values of a fresh point: grow time -1, "X"
    // value 1.
    void Reset(float x, float y, float z);
};

// The texture coordinates and colour of a corner, as its polygon's
// converter takes them from the source: the vertex instance the corner asks
// for is made of them.
struct CornerValues {
    float m_uv[4][2];
    float m_colour[4];
};

// What only the LightWave build reads of a point, kept beside the points
// rather than in them, so that a large mesh's points carry no room for what
// its source cannot have: the point's vertex-map lists by kind, its source
// point, its neighbours (the grow times walk them) and its "grow" value.
struct LightWavePoint {
    VertexMapNode* m_maps[7] = {};
    const void* m_source = nullptr;
    PointNeighbour* m_neighbours = nullptr;
    float m_growValue = -1.0f; // -1 without a "grow" map
};

// The points of a layer's build. Sized without zeroing: whoever sizes it
// resets every point (LoadPoint::Reset) before anything reads it.
using LoadPoints = std::vector<LoadPoint, Platform::Os::DefaultInitAllocator<LoadPoint>>;

struct AdjacencyRecord;
struct PendingPolygonCorners;
class PointPartBlocks;

// A polygon of the list. Trivial, so that a list whose maker writes every
// record may be sized without zeroing (PolygonList::RecordFill): a record
// made as LoadPolygon() or LoadPolygon{} is all zeros, one made without a
// value holds whatever its memory held. It holds only what every build of
// meshes reads (32 bytes, no holes: one a polygon of a large mesh); the
// neighbours that edge quads read are the list's (PolygonList::AdjacencyOf).
struct LoadPolygon {
    int32_t* m_pointIndices;
    uint32_t* m_vertexIds; // the pool indices of the corners' vertex instances
    uint32_t m_numVertices;
    int32_t m_materialSlot;
    Material* m_material;

    // The fan (0, i, i + 1) of the vertex ids; returns the indices written.
    uint32_t Triangulate(uint32_t* out) const;
    // The same fan when the polygon is convex; a concave polygon (seen along
    // its normal) has its ears clipped instead, so that its triangles cover
    // it and nothing else. Always 3 (m_numVertices - 2) indices, each
    // triangle wound like the polygon.
    uint32_t Triangulate(const LoadPoint* points, uint32_t* out) const;
    uint32_t GetNumTriangles() const;
    // normalise((P1 - P0) x (Plast - P0)); a zero result stays as it is.
    void ComputeNormal(const LoadPoint* points, float out[3]) const;
};

static_assert(std::is_trivially_default_constructible_v<LoadPolygon>);
static_assert(sizeof(LoadPolygon) == 32, "a polygon record of 32 bytes");

// The list's records: sized without zeroing, each written by its maker.
using LoadPolygons = Platform::Os::UnzeroedVector<LoadPolygon>;

// A neighbour of a corner's edge.
struct AdjacencyRecord {
    LoadPolygon* m_polygon;
    int32_t m_edgeIndex;
    AdjacencyRecord* m_next;
};

class PolygonList {
public:
    // With recordsLater the polygon records (32 bytes each) are not made
    // yet, only counted: MakeRecords makes them when the builder needs them
    // (a builder whose walk reads the pools alone makes them once the walk
    // is done, so that they are never sized and given back unread); the
    // pools are then sized without zeroing, and the builder writes their
    // every slot (ZeroPoolsFrom past the slots it fills). Records and pools
    // made here otherwise are zeros.
    PolygonList(uint32_t numPolygons, uint32_t numCorners, bool recordsLater = false);
    ~PolygonList();
    PolygonList(const PolygonList&) = delete;
    PolygonList& operator=(const PolygonList&) = delete;

    // Gives every corner the other polygons that share its edge. The
    // per-point tables are sized by the largest point index in use.
    void BuildAdjacency(uint32_t vertexCount);
    // Once BuildAdjacency has run, the polygon's corners' neighbours (the
    // head of each corner's list) and edge numbers, a corner each; null for
    // a polygon it did not reach, or before it runs.
    AdjacencyRecord* const* AdjacencyOf(uint32_t polygon) const;
    const int32_t* EdgeIndicesOf(uint32_t polygon) const;

    // Room left for polygons and corners.
    uint32_t GetPolygonCapacity() const { return std::max(uint32_t(m_polygons.size()), m_recordsLater); }
    // How MakeRecords makes the records: zeros, or as their memory holds
    // them, for a maker that writes every record (a whole LoadPolygon, each
    // up to the list's size) before anything reads the list.
    enum class RecordFill { Zeroed, WrittenByMaker };
    // The records counted by the constructor, made (nothing when made).
    void MakeRecords(RecordFill fill = RecordFill::Zeroed);
    uint32_t GetCornerCapacity() const { return uint32_t(m_pointIndexPool.size()); }
    // The pools' slots from `slot` on zeroed, in ranges, when the pools were
    // sized without zeroing (nothing otherwise); from then on they are as
    // any list's pools.
    void ZeroPoolsFrom(uint32_t slot);

    LoadPolygons m_polygons;
    Platform::Os::UnzeroedVector<int32_t> m_pointIndexPool;
    Platform::Os::UnzeroedVector<uint32_t> m_vertexIdPool;
    uint32_t m_numPolygons;
    // The walk that filled the list smoothed its points' vertex instances
    // and released their corners already.
    bool m_instancesSmoothed = false;
    // The walk that filled the list wrote every vertex instance's point (an
    // element of the points it was given, which the layer's streams are
    // made from): the streams need not walk the points' lists to write it.
    bool m_instancePointsWritten = false;
    // The source has no UV set past the first: every vertex instance's
    // further sets are zeros, so none of them is kept without a look.
    bool m_furtherUvSetsAbsent = false;
    // The source has no vertex colours: every vertex instance's colour is
    // opaque white.
    bool m_instancesWhite = false;
    // The layer's polygon data whose per-corner arrays a build left for
    // later (ObjectLoadHelpers::MakePendingPolygonCorners).
    std::unique_ptr<PendingPolygonCorners> m_pendingCorners;
    // The ranges of points each block of the polygons names, kept by a walk
    // that made them in the polygons' order (none once they are reordered).
    std::unique_ptr<PointPartBlocks> m_pointParts;

    std::vector<AdjacencyRecord> m_adjacencyRecords;
    std::vector<AdjacencyRecord*> m_adjacencyHeads;
    uint32_t m_numEdges = 0;
    std::vector<int32_t> m_edgeIndices;
    // Each polygon's first corner in m_adjacencyHeads and m_edgeIndices.
    std::vector<uint32_t> m_adjacencyFirst;

private:
    uint32_t m_recordsLater = 0;
    bool m_poolsUnwritten = false;
};

} // namespace Tessarine::TessarineResource

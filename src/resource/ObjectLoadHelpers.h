#pragma once
// The steps that turn the loader records of any polygon reader into the
// render meshes of one layer: tangent frames and smoothing, point normals,
// material runs split into geometry chunks of at most 32 bones with
// fan-triangulated indices and optional edge quads, the vertex streams, the
// CPU-side skin records and weight maps, and the edge and subdivision tables.

#include "platform/os/MemoryPages.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ObjectLoaderElements.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class ObjFile;
class SVGLoader;
class ObjectLayer;
struct CurveList;
struct LayerPolygonData;
struct LwoLayer;
struct LwoObject;
struct LwoPolygonChunk;
class SubMaterial;

// The layer's polygon data while its per-corner arrays are pending.
struct PendingPolygonCorners {
    std::unique_ptr<LayerPolygonData> m_data; // the per-polygon entries
    std::vector<uint32_t> m_offsets;          // the polygons' places in the pools, empty when in order
    uint32_t m_numPolygons = 0;
    bool m_fromPools = false;
    bool m_channelUsed[3] = {false, false, false};
    // Until the arrays are made, a large list's entries may wait in a
    // byte a polygon: its corner count, and the sub-material of each run of
    // polygons (its first polygon); m_data then holds no entry of the list.
    std::vector<uint8_t> m_cornerCounts;
    std::vector<std::pair<uint32_t, SubMaterial*>> m_subMaterialRuns;
    bool m_entriesPending = false;
};

// What a scene layer's render meshes are made of when they are made on
// their first reader's ask (ObjectLayer::MakeDeferredMeshes) rather than
// with the layer: the mesh blocks are made with their counts, and what the
// layer keeps anyway (its polygon data's corners, its points' skin records)
// gives their indices and the points' streams; each vertex instance's own
// values wait here, packed as its streams hold them (28 bytes an instance,
// against about 60 of streams a vertex and 12 of indices and corners a
// triangle made at once).
struct DeferredMeshes {
    struct Vertex {
        uint32_t m_normal;  // packed as the normal stream
        uint32_t m_colour;  // packed as the colour stream
        uint32_t m_tangent; // packed with its handedness
        int32_t m_polygon;
        int32_t m_point;    // -1: an instance without its point (zeros)
        float m_uv[2];
    };
    // A block and the layer polygons its run holds (those of three corners
    // or more among them).
    struct Block {
        const MeshGeometry* m_geometry = nullptr;
        uint32_t m_firstPolygon = 0;
        uint32_t m_numPolygons = 0;
    };
    std::vector<Block> m_blocks;
    // By instance id.
    Platform::Os::UnzeroedVector<Vertex> m_vertices;
    std::vector<float> m_uv1; // 2 an instance, when the second UV set is drawn apart
    // The instance of every value row, where the rows are not the
    // instances' ids (~0u: a row of zeros); empty when they are.
    std::vector<uint32_t> m_rowIds;
    bool m_separateUv1 = false;
    bool m_ready = false;    // the instances' values are whole
    bool m_finished = false; // the layer's Finish ran: the blocks' geometries are made again
    uint32_t m_numPoints = 0;
    BaseObjectLoaderHandler::MeshBufferMakers m_makers;
};

// For a step whose parts of a range of points (ObjectLoadHelpers::
// ForEachRangePart's parts of [0, count)) each walk one list in its order
// for the items of their own points: the parts whose points each block of
// the list's items names, so that a part passes by the blocks that name
// none of its points and meets its own items in the same order. The
// blocks' parts are added side by side (Add); a point past the range counts
// as the last part's. With one part every block is every part's, and
// nothing is kept.
class PointPartBlocks {
public:
    PointPartBlocks() = default;
    PointPartBlocks(size_t count, size_t minimum, size_t numItems, size_t blockItems);
    size_t Parts() const { return m_parts; }
    // The range of points and the items the blocks were made for.
    size_t Count() const { return m_count; }
    size_t Items() const { return m_items; }
    size_t BlockItems() const { return m_blockItems; }
    size_t NumBlocks() const { return (m_items + m_blockItems - 1) / m_blockItems; }
    // The bit of the part that holds `point`.
    uint8_t BitOf(size_t point) const
    {
        return uint8_t(1u << ((point >= m_bounds[0]) + (point >= m_bounds[1]) + (point >= m_bounds[2])));
    }
    void Add(size_t block, uint8_t bits)
    {
        if (m_parts > 1 && bits) std::atomic_ref<uint8_t>(m_masks[block]).fetch_or(bits, std::memory_order_relaxed);
    }
    // Read once every Add is done.
    bool Names(size_t block, size_t part) const { return m_parts == 1 || (m_masks[block] >> part & 1u); }
    // Whether these are the blocks of a walk of `numItems` items by the
    // parts of [0, count) for this minimum.
    bool Fit(size_t count, size_t minimum, size_t numItems) const;

private:
    size_t m_parts = 1;
    size_t m_count = 0;
    size_t m_items = 0;
    size_t m_blockItems = 1;
    size_t m_bounds[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    std::vector<uint8_t> m_masks;
};

namespace ObjectLoadHelpers {

constexpr uint32_t kMaxBonesPerMesh = 32;
constexpr uint32_t kMaxBoneNames = 256;
constexpr uint32_t kMaxWeightMaps = 1024;

struct BoneEntry {
    std::string m_name;
    uint32_t m_words[4] = {0, 0, 0, 0};
    Core::Matrix44 m_bindMatrix;
};

// The names of the bones a layer's weights refer to; starts with one empty
// entry.
struct BoneNameTable {
    std::vector<std::string> m_names{std::string()};
    bool m_allowAdditions = true;
};

int ComparePolygonMaterial(const LoadPolygon& a, const LoadPolygon& b);
// Orders the written polygons by material so that equal ones are adjacent.
void SortPolygonsByMaterial(PolygonList& list);

// Runs work(first, last) over the ranges of [0, count) that split it into
// up to four parts of at least `minimum` items each, and no more parts than
// the processors the process may use (its affinity), the first on the
// calling thread and the others beside it; returns when every part is done.
// The parts must touch disjoint data.
void ForEachRange(size_t count, size_t minimum, const std::function<void(size_t, size_t)>& work);
// How many parts ForEachRange cuts [0, count) into for this minimum: part k
// is [count * k / parts, count * (k + 1) / parts).
size_t RangeParts(size_t count, size_t minimum);
// The same ranges with their part's number, work(part, first, last): for
// steps that keep a result a part (a vector of RangeParts entries) and then
// read the results of the parts before their own.
void ForEachRangePart(size_t count, size_t minimum, const std::function<void(size_t, size_t, size_t)>& work);
// The same ranges in two passes, for a step whose parts write one after
// another: countOf(first, last) gives what a part makes, sized(total) is
// told the sum of every part's count, then work(first, last, start) writes
// a part's from start, the sum of the counts of the parts before it.
template <typename Count, typename CountOf, typename Sized, typename Work>
void ForEachRangeAfterCounts(size_t count, size_t minimum, const CountOf& countOf, const Sized& sized, const Work& work)
{
    std::vector<Count> starts(RangeParts(count, minimum) + 1, Count(0));
    ForEachRangePart(count, minimum, [&](size_t part, size_t first, size_t last) {
        starts[part + 1] = countOf(first, last);
    });
    for (size_t part = 1; part < starts.size(); ++part) starts[part] += starts[part - 1];
    sized(starts.back());
    ForEachRangePart(count, minimum, [&](size_t part, size_t first, size_t last) { work(first, last, starts[part]); });
}
template <typename Count, typename CountOf, typename Work>
void ForEachRangeAfterCounts(size_t count, size_t minimum, const CountOf& countOf, const Work& work)
{
    ForEachRangeAfterCounts<Count>(count, minimum, countOf, [](Count) {}, work);
}
// Copies `bytes` from `from` to `to` (which must not overlap), in parts of
// 4 MiB or more side by side (ForEachRange).
void CopyInRanges(void* to, const void* from, size_t bytes);
// Replaces every caller's minimum part size while it is not 0 (tests split
// a small model's loops as a large model's are split, into up to four parts
// whatever the processors).
void SetRangeMinimumOverride(size_t minimum);
size_t GetRangeMinimumOverride();
// Whether any of the points carries weights (ranges of points apart).
bool AnyPointWeights(const LoadPoint* points, uint32_t numPoints);

void SmoothVertexInstances(LoadPoint* points, uint32_t numPoints);
// The frame smoothing gives one vertex instance of `point` whose own normal
// is `normal` (the corner's that made it) and whose smoothing group is
// `group`: its tangent and handedness and, with the angle test, its
// smoothed normal (`smoothed`). It reads the point's corners only, so a
// walk may take each instance's frame before the instances are made and
// give the corners back first.
void SmoothedFrame(const LoadPoint& point, const float normal[3], int32_t group, bool angleTest, float tangent[3],
                   float& handedness, float smoothed[3]);
// SmoothedFrame's steps, for a walk that visits a point's corners itself
// (in the order of the point's list, most recent first): the sums start at
// zero, each corner that joins the frame adds its normal, tangent and
// bitangent, and the frame is made from the sums.
struct FrameSums {
    float m_normal[3];
    float m_tangent[3];
    float m_bitangent[3];
};
// Whether a corner takes part in the frame of an instance of this normal
// and smoothing group: of the group and, with the angle test, within 80
// degrees of the normal.
// (The angle test alone: whether a corner's normal lies within 80 degrees.)
inline bool WithinFrameAngle(const float normal[3], const float cornerNormal[3])
{
    static const float cosLimit = std::cos(1.3962633609771729f);
    return normal[0] * cornerNormal[0] + normal[1] * cornerNormal[1] + normal[2] * cornerNormal[2] > cosLimit;
}
inline bool JoinsFrame(const float normal[3], const PointCorner& corner, int32_t group, bool angleTest)
{
    if (corner.m_smoothingGroup != group) return false;
    return !angleTest || WithinFrameAngle(normal, corner.m_normal);
}
inline void AddToFrame(FrameSums& sums, const float normal[3], const float tangent[3], const float bitangent[3])
{
    for (int k = 0; k < 3; ++k) {
        sums.m_normal[k] += normal[k];
        sums.m_tangent[k] += tangent[k];
        sums.m_bitangent[k] += bitangent[k];
    }
}
inline void AddToFrame(FrameSums& sums, const PointCorner& corner)
{
    AddToFrame(sums, corner.m_normal, corner.m_tangent, corner.m_bitangent);
}
void FinishFrame(const float normal[3], const FrameSums& sums, float tangent[3], float& handedness, float smoothed[3]);
void BuildTangentFramesByGroup(LoadPoint* points, uint32_t numPoints);
// Smooths the instances of the listed points only.
void SmoothVertexInstances(LoadPoint* points, const std::vector<int32_t>& touched);
void ComputePointNormals(uint32_t numPoints, LoadPoint* points, const PolygonList& list);
// The extent of the corners' points (position and grow time) as one walk
// over the polygons in their order folds it from a mesh's starting bounds:
// of equal values (0 and -0) the earliest corner's is kept, NaN is passed by.
struct CornerBounds {
    float m_min[4];
    float m_max[4];
    bool m_made = false; // folded over every polygon of the list

    // A new mesh's bounds before its first corner.
    static CornerBounds MeshStart()
    {
        return CornerBounds{{100000.0f, 100000.0f, 100000.0f, FLT_MAX}, {-100000.0f, -100000.0f, -100000.0f, -FLT_MAX}};
    }
};
// The two halves of ComputePointNormals, for builds of several lists whose
// point normals gather every list's polygons.
// With `bounds`, the same walk folds the extent of every polygon's corners
// into it (each corner in the part that holds its point, the parts' results
// joined by their earliest corners).
void AddPolygonNormals(uint32_t numPoints, LoadPoint* points, const PolygonList& list,
                       CornerBounds* bounds = nullptr);
void NormalisePointNormals(uint32_t numPoints, LoadPoint* points);

void CollectBones(const WeightList* weights, std::vector<BoneEntry>& bones);
uint32_t CountNewBones(const std::vector<BoneEntry>& list, const std::vector<BoneEntry>& reference);
void AppendNewBones(std::vector<BoneEntry>& reference, const std::vector<BoneEntry>& list);
int32_t FindBone(const std::vector<BoneEntry>& bones, const std::string& name);

// What BuildMeshes leaves of the list's polygon records. A caller that
// reads none of them afterwards has them dropped as soon as the layer's
// per-polygon entries are made, before its per-corner arrays (filled from
// the list's pools, which stay); the list then holds no polygon. With
// DroppedCornerArraysLater the per-corner arrays (read from the pools and
// the vertex instances alone) are left pending on the list until the caller
// asks for them (MakePendingPolygonCorners), so that a caller can give its
// points back first: a large layer's points and those arrays, its two
// largest CPU stores, are then never held side by side. The layer gets its
// polygon data whole, when its arrays are made.
enum class ListRecords { Kept, Dropped, DroppedCornerArraysLater };

// The pending per-corner arrays of the list, made and the layer's polygon
// data set; nothing when none is pending. The list's pools are read for the
// last time: the pages of those already read go back to the system as the
// arrays are written (the caller frees the pools next; they read as zeros).
void MakePendingPolygonCorners(ObjectLayer* layer, PolygonList& list);

void BuildMeshes(LoadPoint* points, uint32_t numPoints, PolygonList& list, uint32_t materialCount, ObjectLayer* layer,
                 BaseObjectLoaderHandler* handler, uint32_t levelNumber, uint8_t key, bool withEdgeQuads,
                 uint32_t& triangleCounter, ListRecords records = ListRecords::Kept,
                 const CornerBounds* bounds = nullptr);
// Called with the list just before the layer's per-corner polygon arrays
// are sized (tests see what the list still holds then); empty to stop.
void SetCornerArraysWatcher(std::function<void(const PolygonList&)> watcher);

// The shared last steps of the polygon converters: the list's polygon at
// the index with its corner arrays at the corner offset (false when the
// list has no room), and the vertex instance of a point's most recent
// corner, an equal one of the point reused unless noWeld.
bool BeginListPolygon(PolygonList& list, uint32_t index, uint32_t cornerOffset, uint32_t numCorners,
                      LoadPolygon*& polygon);
VertexInstance* AddCornerInstance(LoadPoint& point, int32_t groupNumber, int32_t smoothingGroup, int32_t materialSlot,
                                  bool noWeld, int32_t polygonNumber);

// Scales a vector to unit length; a zero vector stays zero.
inline void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

// Normalise of up to four vectors at once, each the same bits as its own
// call (the same sums, square roots and divisions, side by side): two
// triangles' frames pay one square root and three divisions together.
template <int Count>
inline void NormaliseEach(float* const (&vectors)[Count])
{
    static_assert(Count >= 1 && Count <= 4);
#if defined(__SSE2__)
    // Lanes past the count hold a unit vector, so that no lane divides by
    // zero. The lanes are set from registers: a vector loaded from scalars
    // just stored would wait on the stores.
    const auto lanes = [&](int c) {
        const auto lane = [&](int k) { return k < Count ? vectors[k][c] : (c == 0 ? 1.0f : 0.0f); };
        return _mm_setr_ps(lane(0), lane(1), lane(2), lane(3));
    };
    const __m128 vx = lanes(0), vy = lanes(1), vz = lanes(2);
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz)));
    // A lane of length zero keeps its vector; its division is never used.
    const __m128 zero = _mm_cmpeq_ps(length, _mm_setzero_ps());
    const __m128 safe = _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(1.0f)), _mm_andnot_ps(zero, length));
    const auto scaled = [&](__m128 v) {
        return _mm_or_ps(_mm_and_ps(zero, v), _mm_andnot_ps(zero, _mm_div_ps(v, safe)));
    };
    alignas(16) float out[3][4];
    _mm_store_ps(out[0], scaled(vx));
    _mm_store_ps(out[1], scaled(vy));
    _mm_store_ps(out[2], scaled(vz));
    for (int k = 0; k < Count; ++k)
        for (int c = 0; c < 3; ++c) vectors[k][c] = out[c][k];
#else
    for (float* v : vectors) Normalise(v);
#endif
}

// A normal as a file stores it, made unit length where it is not (an
// exporter that bakes a scale into its normals): the shading takes unit
// normals. Normals within a ten-thousandth of unit length are left as they
// are, bit for bit; a zero normal stays zero.
inline void UnitFileNormal(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f && std::fabs(length - 1.0f) > 1e-4f)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

// The unit normal of the triangle a, b, c (each edge normalised first; zero
// for a degenerate one). The points are the layer's, so with Flip Z Axis they
// are mirrored already: flipZ then gives the normal of the mirrored polygon,
// whose corners are walked backwards (MirroredCorner).
void FaceNormal(const float a[3], const float b[3], const float c[3], bool flipZ, float out[3]);

// Flip Z Axis on a polygon of a source written with the other handedness:
// its normals are mirrored as its points are, and its corners are listed
// backwards so that the mirrored polygon still faces outwards.
inline void MirrorNormal(float normal[3], bool flipZ)
{
    if (flipZ) normal[2] = -normal[2];
}
inline uint32_t MirroredCorner(uint32_t corner, uint32_t numCorners, bool flipZ)
{
    return flipZ ? numCorners - 1 - corner : corner;
}

// Appends the faces of one OBJ group to the list.
void ConvertOBJGroup(ObjectLayer* layer, PolygonList& list, const ObjFile& file, uint32_t groupIndex,
                     LoadPoint* points, uint32_t numPoints, bool noWeld, bool flipV, bool flipZ);

// Appends the polygons of one polygon chunk of a LightWave layer; maps
// holds each point's per-point map values (one entry a point).
void ConvertLightWavePolygons(ObjectLayer* layer, PolygonList& list, const LwoObject& object, const LwoLayer& lwLayer,
                              const LwoPolygonChunk& chunk, LoadPoint* points, LightWavePoint* maps,
                              int32_t groupNumber, bool noWeld);
// Appends one flat coloured triangle per triangle of the drawing's fills
// and strokes; the points are the drawing's vertices. flip faces the
// normals towards -z.
void ConvertSVGTriangles(ObjectLayer* layer, PolygonList& list, const SVGLoader& loader, LoadPoint* points,
                         uint32_t numPoints, bool noWeld, bool flip);
// Curves of the chunk's polygons of four or more corners; false (and the
// list left empty) when there are none.
bool BuildCurves(CurveList& curves, const LwoLayer& lwLayer, const LwoPolygonChunk& chunk);

// A layer whose meshes wait (ObjectLayer::m_deferredMeshes) has its vertex
// instances' values kept instead of its streams made.
// With normalisePoints the points' normals are made unit length first
// (NormalisePointNormals), in the streams' own walk over the points.
// With the list that made the instances, the streams take what it says of
// them: a list whose walk wrote the instances' points and made no further
// UV sets spares the walk over every point's list of instances.
void BuildVertexStreams(uint32_t numPoints, ObjectLayer* layer, LoadPoint* points, BaseObjectLoaderHandler* handler,
                        int32_t& maxWeights, bool normalisePoints = false, const PolygonList* madeBy = nullptr);
// The waiting meshes' blocks made whole, byte for byte as the load would
// have made them: indices, corners and polygon sizes, the streams, the index
// buffer. False (the blocks left empty) when what they are made of is gone.
bool MakeDeferredMeshes(const ObjectLayer& layer, DeferredMeshes& deferred);
void GetVertexTextureSize(uint32_t& width, uint32_t& height, uint32_t vertexCount);
void ResolveBoneNames(uint32_t numPoints, const LoadPoint* points, BoneNameTable& table);
// With returnReadPages, for points freed as soon as their records are made,
// the pages of points whose records are written go back to the system as
// the build passes them (they read as zeros afterwards), so that a large
// layer does not hold its points and their records together. Only points
// without weights are given back: the weight maps read those of a layer
// with weights after their records are made.
// With everyColour, the colour of every vertex instance of the points: the
// instances are not read for their points' colours.
void BuildPointSkinData(ObjectLayer* layer, uint32_t numPoints, const LoadPoint* points,
                        BaseObjectLoaderHandler* handler, bool returnReadPages = false,
                        const float* everyColour = nullptr);
void BuildWeightMaps(ObjectLayer* layer, uint32_t numPoints, const LoadPoint* points);

// Packs a unit vector component-wise as (c x 0.5 + 0.5) x 255: x in bits
// 16-23, y in 8-15, z in 0-7, w in 24-31.
uint32_t PackVector(float x, float y, float z, float w);

struct EdgeRecord {
    int32_t m_lower;
    int32_t m_higher;
    int32_t m_firstPolygon;
    int32_t m_secondPolygon; // -1 when one polygon uses the edge
};

struct EdgeTable {
    std::vector<int32_t> m_vertexEdgeCounts;
    std::vector<int32_t> m_vertexEdgeOffsets;
    std::vector<EdgeRecord> m_edges;
    uint32_t m_numEdges = 0;
    std::vector<int32_t> m_cornerEdges;
    uint32_t m_numCorners = 0;

    // The index of the edge between two vertices, -1 when absent.
    int32_t Find(int32_t a, int32_t b) const;
};

struct SubdivisionFaces {
    std::vector<int32_t> m_indices;
    std::vector<int32_t> m_faceSizes;
    uint32_t m_numFaces = 0;
    uint32_t m_numFaceVertices = 0;
    uint32_t m_furtherCount = 0;
    std::vector<int32_t> m_parentPolygons;
    std::vector<uint32_t> m_parentCorners; // four bytes, lowest first, 0xFF none
};

// Polygons are given as their vertex indices, polygon by polygon, and their
// sizes. Vertex indices at or above the vertex count are left out.
void BuildEdgeTable(EdgeTable& table, const int32_t* indices, const int32_t* sizes, uint32_t numPolygons,
                    uint32_t numVertices);
void BuildSubdivisionFaces(SubdivisionFaces& faces, const int32_t* indices, const int32_t* sizes,
                           uint32_t numPolygons, uint32_t numVertices, const EdgeTable& table);
// Four old-vertex indices per new vertex; returns V + P + E.
uint32_t BuildSubdivisionStencils(std::vector<int32_t>& stencils, const int32_t* indices, const int32_t* sizes,
                                  uint32_t numPolygons, uint32_t numVertices, const EdgeTable& table);

} // namespace ObjectLoadHelpers
} // namespace Tessarine::TessarineResource

#pragma once
// The CPU shatter generator: builds a polygon mesh (a sphere, a box or an
// object layer's mesh), cuts every polygon by seeded pseudo-random planes,
// groups the polygons into pieces by the side of each plane they lie on
// (optionally gathering pieces into clusters around random surface points)
// and emits, per piece, its outer surface, an inset copy facing inwards and
// walls along the piece's border. A plain record: created cleared, filled,
// read out and released within one build.
//
// The geometry nodes know the same class as `ShatterMesh` and use the second
// set of names (CreateSphere, CreateBox, CreateFromObjectLayer,
// BuildGeometry); those forward to the first.

#include "core/system/DynamicArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::TessarineResource {
class ObjectLayer;
} // namespace Tessarine::TessarineResource

namespace Tessarine::Fwd {

class BaseGeometry;

class VoronoiShatterPrimitiveGenerator {
public:
    // Mask bits that separate pieces; later planes still cut.
    static constexpr uint32_t kMaskBits = 256;

    struct Float2 {
        float x, y;
    };
    struct Float3 {
        float x, y, z;
    };
    struct Plane {
        float nx, ny, nz, d;
    };
    struct PolygonRecord {
        uint32_t m_firstCorner;
        uint32_t m_firstSide;
        uint32_t m_numCorners;
        uint32_t m_mask[8];
        uint32_t m_piece;
    };
    struct EdgeRecord {
        int32_t m_v0, m_v1;
        int32_t m_splitVertex;
        int32_t m_firstHalf;
        int32_t m_poly0, m_poly1;
    };
    struct EdgeLink {
        int32_t m_edge;
        int32_t m_next;
    };
    struct PieceRecord {
        uint32_t m_firstPolygon;
        uint32_t m_numPolygons;
        uint32_t m_cluster;
        float m_centroid[3];
    };

    // What CreateGeometry uploads, kept on the CPU: four output vertices per
    // (piece, used vertex) pair, two triangle lists and the centroid table.
    struct Output {
        std::vector<Float3> m_positions;
        std::vector<Float3> m_normals;
        std::vector<Float2> m_uvs;
        // Per vertex: centroid-table entry (low 16 bits, high 16 bits), 0, 0.
        std::vector<uint16_t> m_chunkRecords;
        std::vector<uint32_t> m_outerIndices;
        std::vector<uint32_t> m_innerIndices;
        std::vector<float> m_centroidTable; // four floats an entry
    };

    VoronoiShatterPrimitiveGenerator();
    ~VoronoiShatterPrimitiveGenerator();
    VoronoiShatterPrimitiveGenerator(const VoronoiShatterPrimitiveGenerator&) = delete;
    VoronoiShatterPrimitiveGenerator& operator=(const VoronoiShatterPrimitiveGenerator&) = delete;

    void Clear();
    void BuildSphere(uint32_t cutCount, uint32_t seed);
    void BuildBox(uint32_t cutCount, uint32_t seed);
    // Nothing without a polygon list. Polygons naming a point the layer does
    // not have are skipped.
    void BuildFromMesh(const TessarineResource::ObjectLayer& layer, uint32_t cutCount, uint32_t seed);
    // Method 1 gathers pieces around `clusterCount` vertices; any other keeps
    // every piece as its own cluster.
    void GroupPieces(int32_t method, uint32_t clusterCount, uint32_t seed);
    // The CPU side of CreateGeometry.
    void BuildOutput(float thickness, Output& output);
    // Creates the two geometries and seven buffers (new references handed to
    // the caller); false, with every slot null, when there is no piece or the
    // device refuses a resource.
    bool CreateGeometry(BaseGeometry** outerGeometry, BaseGeometry** innerGeometry,
                        D3D11::StructuredBuffer** outerIndices, D3D11::StructuredBuffer** innerIndices,
                        D3D11::StructuredBuffer** positions, D3D11::StructuredBuffer** normals,
                        D3D11::StructuredBuffer** uvs, D3D11::StructuredBuffer** centroidTable,
                        D3D11::StructuredBuffer** chunkRecords, float thickness);
    void Release();

    // ---- the names the geometry nodes use
    void CreateSphere(uint32_t cutCount, uint32_t seed) { BuildSphere(cutCount, seed); }
    void CreateBox(uint32_t cutCount, uint32_t seed) { BuildBox(cutCount, seed); }
    void CreateFromObjectLayer(const TessarineResource::ObjectLayer& layer, uint32_t cutCount, uint32_t seed)
    {
        BuildFromMesh(layer, cutCount, seed);
    }
    bool BuildGeometry(BaseGeometry** shellGeometry, BaseGeometry** cutGeometry,
                       D3D11::StructuredBuffer** shellIndices, D3D11::StructuredBuffer** cutIndices,
                       D3D11::StructuredBuffer** positions, D3D11::StructuredBuffer** normals,
                       D3D11::StructuredBuffer** uvs, D3D11::StructuredBuffer** chunkIndices,
                       D3D11::StructuredBuffer** chunks, float thickness)
    {
        return CreateGeometry(shellGeometry, cutGeometry, shellIndices, cutIndices, positions, normals, uvs,
                              chunks, chunkIndices, thickness);
    }

    // ---- steps, public for the tests
    // The seeded integer hash all randomness comes from, its unit value in
    // [0, 1) and its signed value in [-1, 1).
    static uint32_t Hash(uint32_t key);
    static float Unit(uint32_t key);
    static float Signed(uint32_t key) { return 2.0f * Unit(key) - 1.0f; }
    // The per-vertex chunk record of a centroid-table entry: the low 16 bits
    // first, the high 16 bits second, so entries past 65,535 do not wrap.
    static void PackCentroidEntry(uint32_t entry, uint16_t record[4]);
    void GenerateCutPlanes(uint32_t count, uint32_t seed);
    void ApplyCuts();
    int32_t AddEdge(int32_t a, int32_t b);
    int32_t FindOrAddEdge(int32_t a, int32_t b);
    static int ComparePolygonMasks(const void* a, const void* b);

    std::unique_ptr<Plane[]> m_planes;
    uint32_t m_planeCount = 0;
    DynamicArray<Float3> m_vertices;
    DynamicArray<Float2> m_uvs;
    DynamicArray<int32_t> m_vertexFirstLink;
    DynamicArray<uint32_t> m_polygonVertices;
    DynamicArray<uint32_t> m_polygonEdges;
    DynamicArray<PolygonRecord> m_polygons;
    DynamicArray<EdgeRecord> m_edges;
    DynamicArray<EdgeLink> m_edgeLinks;
    DynamicArray<PieceRecord> m_pieces;
    DynamicArray<Float3> m_clusterCentres;

private:
    int32_t AddVertex(const Float3& position, const Float2& uv);
    // Appends a polygon over the given corners (sides resolved to edges).
    void AddPolygon(const int32_t* corners, uint32_t count, const uint32_t mask[8]);
    void ComputeAdjacency();
};

// The geometry nodes' name for the same generator.
using ShatterMesh = VoronoiShatterPrimitiveGenerator;

} // namespace Tessarine::Fwd

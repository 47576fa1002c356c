#pragma once
// The CPU half of the procedural shapes of Primitive3DNode: each builder
// fills one PrimitiveMesh with the distinct points (position, normal, UV),
// the triangle corners (a remap to the point, their own normal, tangent and
// UV), the polygons that keep quads as quads, and the half-extents of the
// bounds. The node uploads the arrays as they are; the element layouts are
// the GPU buffers' (positions and normals four floats with w 0, UVs two,
// tangents x, y, z and a handedness of +1 or -1).
//
// Also here: the tangent frame of a triangle list and the adjacency tables
// built from the polygons (the winged-edge records, the edges around each
// point and the triangles around each point).

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd::PrimitiveMesh {

struct Mesh {
    std::vector<float> m_points;         // 4 per point
    std::vector<float> m_pointNormals;   // 4 per point
    std::vector<float> m_pointUVs;       // 2 per point
    std::vector<float> m_cornerNormals;  // 4 per corner
    std::vector<float> m_cornerTangents; // 4 per corner
    std::vector<float> m_cornerUVs;      // 2 per corner
    std::vector<uint32_t> m_cornerRemap; // the point of each corner
    std::vector<uint32_t> m_polygonList; // offset, corner count per polygon
    std::vector<uint32_t> m_polygonIndices;
    uint32_t m_primitiveCount = 0; // triangles, or segments of a thin line
    uint32_t m_polygonCount = 0;
    float m_halfExtents[3] = {0, 0, 0};
    bool m_lineList = false; // corners pair up as line segments

    uint32_t GetPointCount() const { return uint32_t(m_points.size() / 4); }
    uint32_t GetCornerCount() const { return uint32_t(m_cornerRemap.size()); }
};

// Axis: 0 X, 1 Y, 2 Z; callers pass 0..2 (the cylinder logs and clamps
// anything else).
void BuildSphere(Mesh& out, float radius, uint32_t segments, uint32_t rings);
void BuildBox(Mesh& out, float sizeX, float sizeY, float sizeZ);
void BuildPlane(Mesh& out, uint32_t columns, uint32_t rows, int32_t axis, float sizeFirst, float sizeSecond);
void BuildCylinder(Mesh& out, float bottomRadius, uint32_t segments, uint32_t segmentsAlong, float topRadius,
                   int32_t axis, float halfHeight);
void BuildLine(Mesh& out, uint32_t segments, bool ribbon, int32_t axis, float thickness);
void BuildLineArray(Mesh& out, uint32_t segments, uint32_t lines, bool ribbon, int32_t axis, float thickness,
                    bool radial);
void BuildCurvedPlane(Mesh& out, float arcAngle, uint32_t segments);
void BuildCircle(Mesh& out, float radius, uint32_t segments, int32_t axis);
void BuildRing(Mesh& out, float innerRadius, uint32_t segments, int32_t axis, float outerRadius);

// Corner tangents (4 floats per corner) of the triangles from the points
// (4 floats each) the remap names, the corner UVs and corner normals.
void ComputeTriangleTangents(float* tangents, const float* cornerUVs, const float* cornerNormals,
                             const float* points, const uint32_t* remap, uint32_t triangleCount);

// One edge of the polygons: its two points (smaller first) and, for each of
// the (at most two) polygons that have it, the corner that follows the edge
// in that polygon's winding; bit 31 marks a polygon that runs the edge from
// the larger to the smaller point; kNoPolygon when only one has it.
struct EdgeRecord {
    uint32_t m_lo, m_hi, m_first, m_second;
};
constexpr uint32_t kNoPolygon = 0xFFFFFFFFu;
constexpr uint32_t kReversedEdge = 0x80000000u;

// Records ordered by their smaller point, then by first meeting.
std::vector<EdgeRecord> BuildEdgeTable(const uint32_t* polygonIndices, const uint32_t* polygonList,
                                       uint32_t polygonCount, uint32_t pointCount);

// Per point (offset, count) into a flat list.
struct PointLists {
    std::vector<uint32_t> m_list;  // 2 per point
    std::vector<uint32_t> m_items;
};
// The other point of each edge at each point, in edge order.
PointLists BuildPointNeighbours(const std::vector<EdgeRecord>& edges, uint32_t pointCount);
// The triangle of each corner at each point, in corner order.
PointLists BuildPointTriangles(const std::vector<uint32_t>& cornerRemap, uint32_t pointCount);

} // namespace Tessarine::Fwd::PrimitiveMesh

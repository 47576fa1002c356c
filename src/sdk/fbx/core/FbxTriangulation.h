#pragma once

// Polygon triangulation with holes: a constrained Delaunay triangulation
// built on the half-edge mesh.
//
// The points are inserted one by one into a large enclosing triangle with
// Delaunay edge swaps; the loops' edges are then forced into the mesh, the
// triangles outside the loops (and inside holes) are removed and the rest
// are written out as triples of 32-bit point indices.
//
// Points are 2D, (x, y) pairs of doubles one after the other. Loops are an
// index list plus a list of loop sizes; a loop is closed when its first
// index equals its last (the size counts the repeated index). With the
// orientation flag set the triangles come out counter-clockwise and an outer
// loop must run counter-clockwise (holes clockwise); with it clear, the
// other way round.
//
// Input that cannot be triangulated safely is refused (false, empty output):
// a negative count, null data with a non-zero count, a non-finite
// coordinate, coordinates beyond 1e60 in size, loop sizes that do not add up
// to the index count, and loop indices outside the points. Points at the same
// position are merged (the output names the lowest index of the group).

#include "sdk/fbx/core/FbxHalfEdgeMesh.h"
#include "sdk/fbx/core/FbxTypedArray.h"

#include <cstdint>

namespace Tessarine::fbx {

struct FbxTriangulationPoints {
    const double* data; // 2 (or 3 for the 3D form) doubles a point
    int32_t count;
};

struct FbxTriangulationIndices {
    const int32_t* data;
    int32_t count;
};

class FbxPolygonTriangulator {
public:
    FbxPolygonTriangulator();
    ~FbxPolygonTriangulator();
    FbxPolygonTriangulator(const FbxPolygonTriangulator&) = delete;
    FbxPolygonTriangulator& operator=(const FbxPolygonTriangulator&) = delete;

    // Triangulates; `output` becomes an array of 32-bit indices, three a
    // triangle. The points are inserted in the order firstIndex .. n - 1, then
    // the multiples of 5 below firstIndex, then the other indices below it.
    // True when at least one triangle was written, and for degenerate input
    // (fewer than 3 distinct points, or all on one line), which gives none.
    bool Triangulate(const FbxTriangulationPoints& points, int32_t firstIndex, const FbxTriangulationIndices& indices,
                     const FbxTriangulationIndices& loopSizes, bool orientation, FbxTypedArray& output);

    int32_t GetSwapCount() const { return m_swapCount; }
    int32_t GetTestCount() const { return m_testCount; }
    // The mesh of the last run (null before the first); its vertices carry
    // their point index as z (the enclosing triangle's corners n .. n + 2).
    const FbxHalfEdgeMesh* GetMesh() const { return m_mesh.Get(); }

private:
    struct Work;
    bool Run(Work& work, FbxTypedArray& output);
    bool Insert(Work& work, int32_t index);
    FbxHalfEdgeFace* Locate(Work& work, double x, double y);
    bool Legalise(Work& work);
    bool RecoverEdge(Work& work, FbxHalfEdgeVertex* u, FbxHalfEdgeVertex* v);
    bool Retriangulate(Work& work, FbxHalfEdge* base);
    void MarkOuterFaces(Work& work);
    void WriteOutput(FbxTypedArray& output);

    int32_t m_pointCount = 0;
    bool m_orientation = false;
    FbxHalfEdgeMeshHandle m_mesh;
    FbxTypedArray m_vertexTable; // mesh vertex of each point index, n + 3 entries
    FbxTypedArray m_edgeWork;    // half-edges waiting for the swap test
    int32_t m_swapCount = 0;
    int32_t m_testCount = 0;
};

// Triangulates 3D points (three doubles a point): the outer (first) loop's
// Newell normal gives the plane, all points are projected into it, and the
// orientation is that of the projected outer loop. False for a zero normal or
// refused input.
bool TriangulatePolygon3D(const FbxTriangulationPoints& points, const FbxTriangulationIndices& indices,
                          const FbxTriangulationIndices& loopSizes, FbxTypedArray& output);

// Triangles of one simple polygon of n >= 3 2D points (in polygon order,
// either winding) by clipping ears: 3(n - 2) polygon-local indices into out,
// each triangle wound like the polygon. The polygon may touch itself: points
// at one position (a slit walked both ways, as between a ring's two circles)
// do not block one another's ears. When no ear is left (a self-crossing or
// degenerate rest), the most convex corner is cut off, so the count always
// holds. False (nothing written) for n < 3 or null data.
bool TriangulateEarClipping(const FbxTriangulationPoints& points, int32_t* out);

// Fan triangles (i0, i(j-1), ij) for j = 2 .. k; false for fewer than 3
// indices.
bool TriangulateFan(const FbxTriangulationIndices& polygon, FbxTypedArray& output);

} // namespace Tessarine::fbx

#pragma once
// Turns a planar region bounded by closed contours (shape and glyph outlines,
// masks) into triangles over 2D vertices, through the platform's GLU
// tessellator. Every stored triangle is counter-clockwise with y up; the
// vertices are the input points in order, then the points added where
// edges cross. The non-zero winding rule decides what is inside, or the
// odd rule when m_evenOddFill is set.

#include "core/math/Vector2.h"
#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Core {

class RegionTessellator {
public:
    RegionTessellator() = default;
    ~RegionTessellator();
    RegionTessellator(const RegionTessellator&) = delete;
    RegionTessellator& operator=(const RegionTessellator&) = delete;

    struct Triangle {
        int32_t indices[3];
    };

    struct Contour {
        const Vector2* points;
        uint32_t count;
    };

    // Replaces the triangles and vertices with the triangulation of the region.
    void Tessellate(const Contour* contours, uint32_t contourCount);
    void TessellateContour(const Vector2* points, uint32_t count);
    // Adds the triangulation of the region to the triangles and vertices
    // held already (the new indices follow the old ones); z goes to the
    // tessellator with every point. One tessellator serves every call.
    void AppendRegion(const Contour* contours, uint32_t contourCount, double z = 0.0);

    // The tessellator's callbacks; the polygon data is the RegionTessellator.
    static void BeginCallback(unsigned type, void* polygonData);
    static void VertexCallback(void* vertexData, void* polygonData);
    static void CombineCallback(double coords[3], void* vertexData[4], float weight[4],
                                void** outData, void* polygonData);
    static void EndCallback(void* polygonData);

    DynamicArray<Triangle> m_triangles;
    DynamicArray<Vector2> m_vertices;
    DynamicArray<int32_t> m_tessellatedIndices;
    int32_t m_primitiveType = 0;
    double m_tolerance = 0.0; // handed to the tessellator
    bool m_evenOddFill = false; // the odd winding rule instead of non-zero

protected:
    // Drops triples with a repeated index and orients the rest
    // counter-clockwise (y up); coincident points with distinct indices stay.
    void AddTriangle(int32_t a, int32_t b, int32_t c);

private:
    void EndPrimitive();
    void* m_tessellator = nullptr; // created on first use
};

} // namespace Tessarine::Core

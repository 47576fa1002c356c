#pragma once
// Flat coloured triangles of an SVG drawing, for the object model: the fill
// of every visible shape triangulated with the non-zero rule, its stroke as
// a ribbon reaching one stroke width to each side of the outline (no joins
// or caps). Positions stay in the drawing's pixels with y down; every
// triangle has a non-negative signed area in those coordinates.

#include "core/system/DynamicArray.h"
#include "core/system/RegionTessellator.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarine::TessarineResource {

class SvgDrawing;

using SVGTriangle = Core::RegionTessellator::Triangle;

// One fill or one stroke, in drawing order.
struct SVGShapeRange {
    int32_t m_firstTriangle;
    int32_t m_triangleCount;
    int32_t m_firstVertex;
    int32_t m_vertexCount;
    float m_colour[3];
    float m_alpha; // the paint's opacity times the shape's
};

// Inherits the triangle, vertex and tessellated-index arrays and the
// tessellator's callbacks.
class SVGLoader : public Core::RegionTessellator {
public:
    // Flattening: a cubic is split until flat within this tolerance, at
    // most this deep; a point closer than the distance tolerance to the
    // previous one merges into it.
    static constexpr float kTessellationTolerance = 0.25f;
    static constexpr int32_t kMaxSubdivisionLevel = 10;
    static constexpr float kDistanceTolerance = 0.01f;
    // Strokes no wider than this are not drawn.
    static constexpr float kMinStrokeWidth = 0.01f;

    // False only when the file does not open; a file that yields no
    // drawing loads empty.
    bool Load(const std::string& path);
    // The same on text in memory (no file involved).
    void LoadFromMemory(const char* text, size_t size);

    std::string m_fileName;
    DynamicArray<SVGShapeRange> m_shapeRanges;

private:
    void TessellateDrawing(const SvgDrawing& drawing);
};

} // namespace Tessarine::TessarineResource

#pragma once
// An SVG drawing parsed into flat shapes: every path of a shape is a start
// point followed by three points per cubic segment (lines, arcs and
// quadratic curves are turned into cubics), already transformed and scaled
// to the view box, in pixels at 96 dots per inch with y pointing down.
// Paints are packed colour words: red in bits 0-7, green 8-15, blue 16-23
// and the fill or stroke opacity in 24-31. A gradient paint carries the
// colour of its first stop.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

struct SvgPath {
    std::vector<float> m_points; // x, y pairs: start, then 3 per cubic segment
    bool m_closed = false;

    uint32_t GetNumPoints() const { return uint32_t(m_points.size() / 2); }
};

struct SvgPaint {
    enum Kind : uint8_t { kNone, kColour, kLinearGradient, kRadialGradient };
    Kind m_kind = kNone;
    uint32_t m_colour = 0;
};

struct SvgShape {
    std::string m_id;
    SvgPaint m_fill;
    SvgPaint m_stroke;
    float m_opacity = 1.0f;
    float m_strokeWidth = 1.0f;
    bool m_visible = true;
    bool m_evenOddFill = false;
    std::vector<SvgPath> m_paths;
};

class SvgDrawing {
public:
    // Parses the text (need not end with a zero). False when it is not an
    // SVG document; a document without shapes parses.
    bool Parse(const char* text, size_t size);

    float m_width = 0.0f;  // the drawing's size after scaling to the view box
    float m_height = 0.0f;
    std::vector<SvgShape> m_shapes;
};

} // namespace Tessarine::TessarineResource

/*
 * Turns SVG text into flat coloured triangles. The text is parsed into a drawing, the cubics of
 * each path are flattened into points, and then fills go through the inherited tessellator while
 * strokes are built directly as quads. Both append to the same vertex and triangle arrays, so a
 * range notes the array counts before its geometry is added and takes the differences afterwards.
 * Within a shape the fill comes before the stroke.
 */
#include "resource/SVGLoader.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "resource/SvgDrawing.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace Tessarine::TessarineResource {

namespace {

const char* const kSource = "SVGLoader";

// A flattened path: a new point closer than the distance tolerance to the
// previous one merges into it.
class PointList {
public:
    void Clear() { m_points.clear(); }
    void Add(float x, float y)
    {
        if (!m_points.empty()) {
            const Core::Vector2& last = m_points.back();
            const float dx = x - last.x, dy = y - last.y;
            const float tolerance = SVGLoader::kDistanceTolerance;
            // The distance is taken from the last point kept, so many tiny steps still add up:
            // with steps of 0.004 along x, the third one (0.012) is kept.
            if (dx * dx + dy * dy < tolerance * tolerance) return;
        }
        m_points.emplace_back(x, y);
    }
    // Splits the cubic in halves until it is flat enough, adding the end
    // point of every flat piece.
    void AddCubic(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int32_t level)
    {
        // Bounds the recursion: points are added at levels 0 to 10, so one cubic adds at most
        // 1024. A cubic whose ends coincide needs this bound, because the right side of the
        // flatness test is then 0 and the test cannot pass.
        if (level > SVGLoader::kMaxSubdivisionLevel) return;
        const float dx = x4 - x1, dy = y4 - y1;
        const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
        const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
        // d2 and d3 are the control points' distances from the chord times the chord's length;
        // comparing squares avoids a root. For a chord of 10 along x with both control points 0.2
        // off it, d2 = d3 = 2 and 16 < 0.25 * 100, so the piece is flat.
        if ((d2 + d3) * (d2 + d3) < SVGLoader::kTessellationTolerance * (dx * dx + dy * dy)) {
            Add(x4, y4);
            return;
        }
        const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
        const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
        const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
        const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
        const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
        const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
        // (x1234, y1234) lies on the curve and joins the halves. The first half must go first,
        // since the points are added in path order.
        AddCubic(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1);
        AddCubic(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1);
    }
    // The path's start and each of its cubic segments.
    void Flatten(const SvgPath& path)
    {
        const float* p = path.m_points.data();
        Add(p[0], p[1]);
        // Neighbouring segments share a point, hence the step of 3: 7 points give segments at 0
        // and 3. The path must have at least one point, because its start is read unconditionally.
        for (uint32_t i = 0; i + 3 < path.GetNumPoints(); i += 3) {
            const float* s = p + size_t(i) * 2;
            AddCubic(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 0);
        }
    }

    std::vector<Core::Vector2> m_points;
};

// Call this before adding the geometry, as it records where the arrays end now. The colour's
// lowest byte goes to m_colour[0] and its highest is the alpha: an alpha byte of 128 with opacity
// 0.5 gives about 0.25.
SVGShapeRange BeginRange(const SVGLoader& loader, uint32_t colour, float opacity)
{
    SVGShapeRange range;
    range.m_firstTriangle = loader.m_triangles.GetCount();
    range.m_triangleCount = 0;
    range.m_firstVertex = loader.m_vertices.GetCount();
    range.m_vertexCount = 0;
    range.m_colour[0] = float(colour & 0xff) / 255.0f;
    range.m_colour[1] = float((colour >> 8) & 0xff) / 255.0f;
    range.m_colour[2] = float((colour >> 16) & 0xff) / 255.0f;
    range.m_alpha = float((colour >> 24) & 0xff) / 255.0f * opacity;
    return range;
}

} // namespace

bool SVGLoader::Load(const std::string& path)
{
    m_fileName = path;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    // One byte more than the file, for the terminating zero.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size + 1]);
    if (!text) {
        TESS_LOG(2, kSource, "text") << "Error: SVG file too large: " << path;
        file.Close();
        return true;
    }
    const uint64_t read = file.Read(text.get(), size);
    // Terminated after the bytes actually read, which may be fewer than the file's size.
    text[read] = '\0';
    file.Close();
    LoadFromMemory(text.get(), size_t(read));
    return true;
}

void SVGLoader::LoadFromMemory(const char* text, size_t size)
{
    m_primitiveType = 0;
    m_triangles.SetCount(0);
    m_vertices.SetCount(0);
    m_tessellatedIndices.SetCount(0);
    m_tolerance = 0.0001;
    SvgDrawing drawing;
    if (!drawing.Parse(text, size)) return;
    TessellateDrawing(drawing);
}

void SVGLoader::TessellateDrawing(const SvgDrawing& drawing)
{
    PointList list;
    std::vector<std::vector<Core::Vector2>> contours;
    std::vector<Contour> contourViews;
    int32_t shapeIndex = -1;
    for (const SvgShape& shape : drawing.m_shapes) {
        ++shapeIndex; // hidden shapes count too
        if (!shape.m_visible) continue;

        if (shape.m_fill.m_kind != SvgPaint::kNone) {
            SVGShapeRange range = BeginRange(*this, shape.m_fill.m_colour, shape.m_opacity);
            contours.clear();
            for (const SvgPath& path : shape.m_paths) {
                list.Clear();
                list.Flatten(path);
                list.Add(path.m_points[0], path.m_points[1]); // merges when the path returns to its start
                contours.push_back(list.m_points);
            }
            // The views borrow the points' storage, so contours must not change until AppendRegion
            // returns. All paths of the shape go in together, because the winding rule needs them
            // all to tell a hole from a filled part.
            contourViews.clear();
            for (const std::vector<Core::Vector2>& contour : contours)
                contourViews.push_back(Contour{contour.data(), uint32_t(contour.size())});
            AppendRegion(contourViews.data(), uint32_t(contourViews.size()), double(shapeIndex) * 0.01);
            range.m_triangleCount = m_triangles.GetCount() - range.m_firstTriangle;
            range.m_vertexCount = m_vertices.GetCount() - range.m_firstVertex;
            m_shapeRanges.PushBack(range);
        }

        if (shape.m_stroke.m_kind != SvgPaint::kNone && shape.m_strokeWidth > kMinStrokeWidth) {
            SVGShapeRange range = BeginRange(*this, shape.m_stroke.m_colour, shape.m_opacity);
            const float w = shape.m_strokeWidth;
            for (const SvgPath& path : shape.m_paths) {
                list.Clear();
                list.Flatten(path);
                std::vector<Core::Vector2>& points = list.m_points;
                if (points.size() < 2) continue;
                bool closed = path.m_closed;
                const float gx = points.back().x - points.front().x, gy = points.back().y - points.front().y;
                const float tolerance = kDistanceTolerance;
                // A path that ends where it starts loses the repeated point, which would otherwise
                // make a segment of no length. A square stored as 5 points becomes 4 points and 4
                // segments.
                if (gx * gx + gy * gy < tolerance * tolerance) {
                    points.pop_back();
                    closed = true;
                }
                const int32_t n = int32_t(points.size());
                if (n <= 2) continue;
                const int32_t segments = closed ? n : n - 1;
                // Taken anew for each path, since the shape's paths share one range but are not
                // joined to each other.
                const int32_t base = m_vertices.GetCount();
                for (int32_t s = 0; s < segments; ++s) {
                    const Core::Vector2 p = points[size_t(s)];
                    const Core::Vector2 q = points[size_t((s + 1) % n)];
                    const Core::Vector2 d = Core::Vector2(q.x - p.x, q.y - p.y).Normalised();
                    // The segment's direction turned by a quarter. For a segment along +x with w =
                    // 2, the pair lies at y + 2 and y - 2.
                    const float ox = -d.y * w, oy = d.x * w;
                    m_vertices.PushBack(Core::Vector2(p.x + ox, p.y + oy));
                    m_vertices.PushBack(Core::Vector2(p.x - ox, p.y - oy));
                    // No segment starts at the last point of an open path, so its pair is added
                    // here with the last segment's direction. Open or closed, a path thus has 2 *
                    // n vertices.
                    if (!closed && s == segments - 1) {
                        m_vertices.PushBack(Core::Vector2(q.x + ox, q.y + oy));
                        m_vertices.PushBack(Core::Vector2(q.x - ox, q.y - oy));
                    }
                }
                for (int32_t s = 0; s < segments; ++s) {
                    const int32_t a0 = base + 2 * s, b0 = a0 + 1;
                    // The quad ends on the next point's pair, which is offset by the next
                    // segment's direction, so neighbouring quads share an edge. In a closed path
                    // of 4 points, segment 3 wraps round to pair 0.
                    const int32_t a1 = base + 2 * ((s + 1) % n), b1 = a1 + 1;
                    AddTriangle(a0, b0, a1);
                    AddTriangle(a1, b0, b1);
                }
            }
            range.m_triangleCount = m_triangles.GetCount() - range.m_firstTriangle;
            range.m_vertexCount = m_vertices.GetCount() - range.m_firstVertex;
            // Recorded even when no path gave any triangles; its counts are then 0.
            m_shapeRanges.PushBack(range);
        }
    }
}

} // namespace Tessarine::TessarineResource

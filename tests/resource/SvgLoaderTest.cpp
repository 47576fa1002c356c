// SVG drawings turned into flat coloured triangles: the parser's geometry
// and paints, the loader's fills, strokes and ranges, the object built from
// them, and the coverage of the triangles against librsvg's rendering.

#include "RecordingHandler.h"

#include "resource/SVGLoader.h"
#include "resource/SvgDrawing.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::SVGLoader;
using Tessarine::TessarineResource::SVGShapeRange;
using Tessarine::TessarineResource::SvgDrawing;
using Tessarine::TessarineResource::SvgPaint;

std::string Svg(const std::string& body, const std::string& root = "width=\"100\" height=\"100\"")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

struct Drawing : SVGLoader {
    explicit Drawing(const std::string& text) { LoadFromMemory(text.data(), text.size()); }
    const SVGShapeRange& Range(int32_t i) const { return m_shapeRanges[i]; }
    float SignedArea(int32_t t) const
    {
        const auto& p = m_vertices[m_triangles[t].indices[0]];
        const auto& q = m_vertices[m_triangles[t].indices[1]];
        const auto& r = m_vertices[m_triangles[t].indices[2]];
        return (r.y - p.y) * (q.x - p.x) - (r.x - p.x) * (q.y - p.y);
    }
    // Triangles of the range that cover something (the tessellator may
    // also return one over a contour's repeated start point).
    int32_t CoveringTriangles(const SVGShapeRange& range) const
    {
        int32_t count = 0;
        for (int32_t t = range.m_firstTriangle; t < range.m_firstTriangle + range.m_triangleCount; ++t)
            count += SignedArea(t) > 0.0f;
        return count;
    }
    double Area(const SVGShapeRange& range) const
    {
        double area = 0.0;
        for (int32_t t = range.m_firstTriangle; t < range.m_firstTriangle + range.m_triangleCount; ++t)
            area += SignedArea(t) * 0.5;
        return area;
    }
};

TEST(SvgLoaderTest, FillsStrokesAndRangesOfSimpleShapes)
{
    struct Case {
        const char* name;
        std::string body;
        int32_t ranges;
        int32_t vertices, triangles; // of the first range; triangles that cover something
    };
    const Case cases[] = {
        // The rectangle's start point comes first and last: the closing
        // point the loader adds merges into it.
        {"filled rectangle", "<rect x='10' y='10' width='20' height='30' fill='red'/>", 1, 5, 2},
        {"hidden shape", "<rect width='5' height='5' display='none'/>", 0, 0, 0},
        {"hidden group", "<g style='display:none'><rect width='5' height='5'/></g>", 0, 0, 0},
        {"stroke only", "<rect x='10' y='10' width='20' height='20' fill='none' stroke='blue' stroke-width='2'/>", 1,
         8, 8},
        {"hairline stroke", "<rect width='20' height='20' fill='none' stroke='blue' stroke-width='0.01'/>", 0, 0, 0},
        {"open polyline", "<polyline points='0,0 10,0 10,10' fill='none' stroke='black'/>", 1, 6, 4},
        {"line", "<line x1='0' y1='0' x2='10' y2='10' fill='none' stroke='black'/>", 1, 0, 0},
        {"fill and stroke", "<rect width='20' height='20' stroke='black'/>", 2, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d(Svg(c.body));
        ASSERT_EQ(d.m_shapeRanges.GetCount(), c.ranges);
        if (c.ranges == 0) {
            EXPECT_EQ(d.m_triangles.GetCount(), 0);
            continue;
        }
        EXPECT_EQ(d.Range(0).m_vertexCount, c.vertices);
        EXPECT_EQ(d.CoveringTriangles(d.Range(0)), c.triangles);
        for (int32_t t = 0; t < d.m_triangles.GetCount(); ++t) EXPECT_GE(d.SignedArea(t), 0.0f);
        // Ranges follow one another without gaps.
        int32_t triangles = 0, vertices = 0;
        for (int32_t r = 0; r < d.m_shapeRanges.GetCount(); ++r) {
            EXPECT_EQ(d.Range(r).m_firstTriangle, triangles);
            EXPECT_EQ(d.Range(r).m_firstVertex, vertices);
            triangles += d.Range(r).m_triangleCount;
            vertices += d.Range(r).m_vertexCount;
        }
        EXPECT_EQ(triangles, d.m_triangles.GetCount());
        EXPECT_EQ(vertices, d.m_vertices.GetCount());
    }

    Drawing red(Svg("<rect x='10' y='10' width='20' height='30' fill='red'/>"));
    EXPECT_EQ(red.Range(0).m_colour[0], 1.0f);
    EXPECT_EQ(red.Range(0).m_colour[1], 0.0f);
    EXPECT_EQ(red.Range(0).m_colour[2], 0.0f);
    EXPECT_EQ(red.Range(0).m_alpha, 1.0f);
    EXPECT_NEAR(red.Area(red.Range(0)), 600.0, 1e-3);
}

TEST(SvgLoaderTest, StrokeRibbonReachesAStrokeWidthToEachSide)
{
    Drawing d(Svg("<path d='M10 10 H30 V30 H10 Z' fill='none' stroke='black' stroke-width='2'/>"));
    ASSERT_EQ(d.m_shapeRanges.GetCount(), 1);
    ASSERT_EQ(d.m_vertices.GetCount(), 8);
    ASSERT_EQ(d.m_triangles.GetCount(), 8);
    // The first pair straddles the top edge at its start: (10, 10 +- 2).
    EXPECT_NEAR(d.m_vertices[0].x, 10.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(d.m_vertices[0].y - 10.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(d.m_vertices[0].y + d.m_vertices[1].y, 20.0f, 1e-5f);
    // The last segment joins back to the first pair.
    bool joinsFirst = false;
    for (int32_t t = 6; t < 8; ++t)
        for (int32_t index : d.m_triangles[t].indices) joinsFirst = joinsFirst || index < 2;
    EXPECT_TRUE(joinsFirst);

    // Along a straight run the ribbon is twice the stroke width wide.
    Drawing straight(Svg("<polyline points='0,50 10,50 30,50' fill='none' stroke='black' stroke-width='3'/>"));
    ASSERT_EQ(straight.m_shapeRanges.GetCount(), 1);
    EXPECT_NEAR(straight.Area(straight.Range(0)), 30.0 * 6.0, 1e-3);
}

TEST(SvgLoaderTest, NonZeroRuleFillsOverlapsAndSameWindingHoles)
{
    // Two nested squares wound the same way: the non-zero rule fills the
    // inner one, whatever the drawing's fill rule says.
    const std::string nested = "M0 0 H40 V40 H0 Z M10 10 H30 V30 H10 Z";
    for (const char* rule : {"nonzero", "evenodd"}) {
        SCOPED_TRACE(rule);
        Drawing d(Svg("<path fill-rule='" + std::string(rule) + "' d='" + nested + "'/>"));
        ASSERT_EQ(d.m_shapeRanges.GetCount(), 1);
        EXPECT_NEAR(d.Area(d.Range(0)), 1600.0, 1e-2);
    }
    // Wound the other way the inner square is a hole.
    Drawing hole(Svg("<path d='M0 0 H40 V40 H0 Z M10 10 V30 H30 V10 Z'/>"));
    EXPECT_NEAR(hole.Area(hole.Range(0)), 1600.0 - 400.0, 1e-2);
    for (int32_t t = 0; t < hole.m_triangles.GetCount(); ++t) EXPECT_GE(hole.SignedArea(t), 0.0f);
}

TEST(SvgLoaderTest, ParserGeometryPaintsAndViewBox)
{
    struct Case {
        const char* name;
        std::string text;
        double area; // of the first fill, in output pixels
        uint32_t colour;
    };
    const double circle = M_PI * 100.0;
    const Case cases[] = {
        {"circle", Svg("<circle cx='50' cy='50' r='10' fill='#00f'/>"), circle, 0xffff0000},
        {"ellipse", Svg("<ellipse cx='50' cy='50' rx='20' ry='5' fill='rgb(0, 128, 0)'/>"), M_PI * 100.0,
         0xff008000},
        {"arc path", Svg("<path d='M40 50 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0z' fill='lime'/>"), circle,
         0xff00ff00},
        {"rounded rect", Svg("<rect width='20' height='20' rx='5' fill='#123456'/>"), 400.0 - (4 - M_PI) * 25.0,
         0xff563412},
        {"quadratic and smooth", Svg("<path d='M0 0 Q10 10 20 0 T40 0 L40 20 L0 20 Z'/>"), 800.0, 0xff000000},
        {"scaled group", Svg("<g transform='translate(10 10) scale(2)'><rect width='10' height='5'/></g>"), 200.0,
         0xff000000},
        {"rotated", Svg("<rect width='10' height='10' transform='rotate(45 5 5)'/>"), 100.0, 0xff000000},
        {"view box", Svg("<rect width='10' height='10'/>", "width='200' height='100' viewBox='0 0 50 50'"), 400.0,
         0xff000000},
        {"units", Svg("<rect width='1in' height='1pt'/>"), 96.0 * 96.0 / 72.0, 0xff000000},
        {"fill opacity", Svg("<rect width='10' height='10' fill='red' fill-opacity='0.5'/>"), 100.0, 0x7f0000ff},
        {"gradient's first stop",
         Svg("<defs><linearGradient id='g'><stop offset='0' stop-color='#ff8000'/><stop offset='1' "
             "stop-color='blue'/></linearGradient><linearGradient id='h' xlink:href='#g'/></defs>"
             "<rect width='10' height='10' fill='url(#h)'/>"),
         100.0, 0xff0080ff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgDrawing drawing;
        ASSERT_TRUE(drawing.Parse(c.text.data(), c.text.size()));
        ASSERT_FALSE(drawing.m_shapes.empty());
        EXPECT_EQ(drawing.m_shapes[0].m_fill.m_colour, c.colour);
        Drawing d(c.text);
        ASSERT_GE(d.m_shapeRanges.GetCount(), 1);
        // Curves are flattened to within half a pixel.
        EXPECT_NEAR(d.Area(d.Range(0)), c.area, c.area * 0.03);
    }

    // The view box centres the drawing with its aspect kept, and scales the
    // stroke width with it.
    SvgDrawing drawing;
    const std::string text =
        Svg("<rect x='0' y='0' width='50' height='50' stroke='black' stroke-width='2'/>",
            "width='200' height='100' viewBox='0 0 50 50'");
    ASSERT_TRUE(drawing.Parse(text.data(), text.size()));
    EXPECT_FLOAT_EQ(drawing.m_shapes[0].m_paths[0].m_points[0], 50.0f);
    EXPECT_FLOAT_EQ(drawing.m_shapes[0].m_strokeWidth, 4.0f);
    // Opacity multiplies through groups; the paint keeps its own.
    const std::string faded = Svg("<g opacity='0.5'><rect width='5' height='5' opacity='0.5' fill='red'/></g>");
    Drawing d(faded);
    EXPECT_NEAR(d.Range(0).m_alpha, 0.25f, 1e-6f);
}

TEST(SvgLoaderTest, BadInputLoadsEmptyOrKeepsWhatWasDrawn)
{
    const std::string texts[] = {
        "",
        "not xml",
        "<html><rect width='4' height='4'/></html>",
        Svg("<path d='M 10 10 L 20 20 L'/>"),                    // broken at the end
        Svg("<path d='L 10 10 20 20'/>"),                        // no move first
        Svg("<path d='M 1e39 0 L 5 5 L 0 5 Z'/>"),               // overflowing number
        Svg("<rect width='-4' height='4'/><circle r='-1'/>"),    // negative sizes
        Svg("<path d='M0 0 A 0 0 0 0 0 10 10 L 0 10 z'/>"),      // zero radii: a line
        Svg("<rect width='4' height='4' fill='url(#missing)'/>"), // paint naming nothing
        Svg("<rect width='4' height='4' transform='scale(nan)'/>"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Drawing d(text);
        for (int32_t t = 0; t < d.m_triangles.GetCount(); ++t)
            for (int32_t index : d.m_triangles[t].indices) {
                EXPECT_GE(index, 0);
                EXPECT_LT(index, d.m_vertices.GetCount());
            }
    }
    SVGLoader missing;
    EXPECT_FALSE(missing.Load("/no/such/drawing.svg"));
}

TEST(SvgLoaderTest, ObjectFromDrawingStacksRangesInDepth)
{
    TempFolder folder;
    folder.Write("drawing.svg", Svg("<rect x='0' y='0' width='100' height='100' fill='red'/>"
                                    "<rect x='0' y='0' width='50' height='50' fill='lime' stroke='blue'/>"
                                    "<rect x='50' y='50' width='50' height='50' fill='blue'/>"));
    RecordingHandler* handler = new RecordingHandler();
    handler->m_properties.m_sceneScale = 2.0f;
    Object* object = handler->LoadObject(folder.Engine("drawing.svg"));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->m_layers.size(), 1u);
    ASSERT_EQ(object->m_subMaterials.size(), 1u);
    EXPECT_EQ(object->m_subMaterials[0]->m_name, "Default");
    const ObjectLayer& layer = *object->m_layers[0];
    // Ranges: red fill, lime fill, blue stroke, blue fill: depths 0, -1, -2
    // and -3 thousandths, times the scene scale. The drawing's centre maps
    // to the origin, 100 pixels to the unit, y up.
    std::set<float> depths;
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int32_t p = 0; p < layer.m_numPoints; ++p) {
        const float* position = layer.m_pointSkin[size_t(p)].m_position;
        depths.insert(std::round(position[2] * 1e4f) / 1e4f);
        minX = std::min(minX, position[0]);
        maxX = std::max(maxX, position[0]);
        maxY = std::max(maxY, position[1]);
    }
    EXPECT_EQ(depths, (std::set<float>{0.0f, -0.002f, -0.004f, -0.006f}));
    EXPECT_GT(maxY, 0.0f);
    // 101 pixels: the lime square's stroke reaches 1 pixel left of the drawing.
    EXPECT_NEAR(maxX - minX, 101 * 0.01f * 2.0f, 1e-3f);
    object->Release();

    // A drawing without shapes is refused as an object.
    folder.Write("empty.svg", Svg(""));
    EXPECT_EQ(handler->LoadObject(folder.Engine("empty.svg")), nullptr);
    handler->Release();
}

// --- against librsvg ---

bool HaveRsvg() { return std::system("rsvg-convert --version > /dev/null 2>&1") == 0; }

// The drawing's alpha as librsvg renders it, one byte per pixel.
std::vector<uint8_t> RenderWithRsvg(const TempFolder& folder, const std::string& name, int size)
{
    const std::string svg = folder.Disk(name);
    const std::string png = svg + ".png", raw = svg + ".alpha";
    const std::string command = "rsvg-convert -w " + std::to_string(size) + " -h " + std::to_string(size) + " -o '" +
                                png + "' '" + svg + "' && convert '" + png + "' -alpha extract -depth 8 gray:'" + raw +
                                "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool Inside(const Drawing& d, float x, float y)
{
    for (int32_t t = 0; t < d.m_triangles.GetCount(); ++t) {
        const auto& a = d.m_vertices[d.m_triangles[t].indices[0]];
        const auto& b = d.m_vertices[d.m_triangles[t].indices[1]];
        const auto& c = d.m_vertices[d.m_triangles[t].indices[2]];
        const float e0 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const float e1 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const float e2 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        if (e0 >= 0 && e1 >= 0 && e2 >= 0) return true;
    }
    return false;
}

TEST(SvgLoaderPeerTest, FillsCoverWhatLibrsvgPaints)
{
    if (!HaveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed";
    const int size = 128;
    const char* const bodies[] = {
        "<circle cx='64' cy='64' r='50'/>",
        "<rect x='10' y='20' width='100' height='70' rx='20'/>",
        "<path d='M10 100 C 20 10, 60 10, 70 60 S 120 110, 118 20 L 118 118 Z'/>",
        "<path d='M20 64 Q 64 0 108 64 T 108 118 H 20 Z'/>",
        "<path d='M30 30 A 40 25 30 1 1 100 90 Z'/>",
        "<g transform='rotate(30 64 64) skewX(10)'><rect x='30' y='30' width='60' height='40'/></g>",
        "<polygon points='64,5 80,50 125,50 88,78 102,122 64,95 26,122 40,78 3,50 48,50'/>",
    };
    int index = 0;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        TempFolder folder;
        const std::string name = "d" + std::to_string(index++) + ".svg";
        const std::string text =
            Svg(body, "width='128' height='128' viewBox='0 0 128 128'");
        folder.Write(name, text);
        const std::vector<uint8_t> alpha = RenderWithRsvg(folder, name, size);
        ASSERT_EQ(alpha.size(), size_t(size * size));
        Drawing d(text);
        int mismatched = 0, covered = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool theirs = alpha[size_t(y * size + x)] >= 128;
                const bool ours = Inside(d, x + 0.5f, y + 0.5f);
                covered += theirs;
                mismatched += theirs != ours;
            }
        // Only pixels along the outline may differ.
        EXPECT_GT(covered, 500);
        EXPECT_LT(mismatched, covered / 50 + 40);
    }
}

} // namespace

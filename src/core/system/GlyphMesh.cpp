// The filled shape of a glyph and its extrusion mesh: the contours go
// through the region tessellator, the edges used by one triangle only make
// the outline, and the outline gives each vertex its outward direction for
// the bevel.
#include "core/system/Font.h"

#include "core/system/RegionTessellator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Tessarine::Core {

namespace {

// An edge as the vertex with the smaller index keeps it.
struct GlyphEdge {
    uint32_t other;
    uint32_t uses;
    bool reversed; // the first triangle runs it from the larger vertex
    Vector2 direction;
};

float Sign(float value) { return std::fabs(value) > 0.1f ? (value > 0.0f ? 1.0f : -1.0f) : 0.0f; }

} // namespace

bool TessellateGlyph(Glyph& glyph, float normalZ, const GlyphContour* contours, int32_t contourCount,
                     int32_t outlineFlags)
{
    RegionTessellator tessellator;
    tessellator.m_evenOddFill = (outlineFlags & 2) != 0;
    const int32_t count = std::max(contourCount, 0);
    std::vector<RegionTessellator::Contour> regions;
    regions.reserve(size_t(count));
    for (int32_t c = 0; c < count; ++c)
        regions.push_back({contours[c].pointList.GetItems(), uint32_t(contours[c].pointList.GetCount())});
    tessellator.Tessellate(regions.data(), uint32_t(regions.size()));

    // Outline vertices and the box.
    const int32_t n = tessellator.m_vertices.GetCount();
    glyph.m_vertices.SetCount(0);
    glyph.m_minX = glyph.m_minY = FLT_MAX;
    glyph.m_maxX = glyph.m_maxY = -FLT_MAX;
    for (const Vector2& v : tessellator.m_vertices) {
        glyph.m_vertices.PushBack(v);
        glyph.m_minX = std::min(glyph.m_minX, v.x);
        glyph.m_minY = std::min(glyph.m_minY, v.y);
        glyph.m_maxX = std::max(glyph.m_maxX, v.x);
        glyph.m_maxY = std::max(glyph.m_maxY, v.y);
    }
    // Counter-clockwise as seen from the side the normal points to.
    glyph.m_triangles.SetCount(0);
    for (const RegionTessellator::Triangle& t : tessellator.m_triangles) {
        const bool flip = normalZ < 0.0f;
        glyph.m_triangles.PushBack(uint32_t(t.indices[flip ? 2 : 0]));
        glyph.m_triangles.PushBack(uint32_t(t.indices[1]));
        glyph.m_triangles.PushBack(uint32_t(t.indices[flip ? 0 : 2]));
    }
    const int32_t triangleCount = glyph.GetNumTriangles();

    // Edges, each kept at its smaller vertex, newest first.
    std::vector<std::vector<GlyphEdge>> edges(static_cast<size_t>(n));
    for (int32_t t = 0; t < triangleCount; ++t)
        for (int32_t k = 0; k < 3; ++k) {
            const uint32_t a = glyph.m_triangles[3 * t + k], b = glyph.m_triangles[3 * t + (k + 1) % 3];
            if (a == b)
                continue;
            const uint32_t key = std::min(a, b), other = std::max(a, b);
            std::vector<GlyphEdge>& list = edges[key];
            auto found = std::find_if(list.begin(), list.end(), [&](const GlyphEdge& e) { return e.other == other; });
            if (found != list.end()) {
                ++found->uses;
                continue;
            }
            const Vector2& va = glyph.m_vertices[int32_t(a)];
            const Vector2& vb = glyph.m_vertices[int32_t(b)];
            list.insert(list.begin(), GlyphEdge{other, 1, b < a, Vector2(vb.x - va.x, vb.y - va.y)});
        }

    // Outline normals: the right-hand side of each outline edge as the
    // triangle runs it, which points away from the filled shape.
    glyph.m_outlineNormals.SetCount(0);
    for (int32_t v = 0; v < n; ++v)
        glyph.m_outlineNormals.PushBack(Vector2(0.0f, 0.0f));
    glyph.m_boundaryEdges.SetCount(0);
    std::vector<uint32_t> oriented; // per outline edge: from, to as the triangle runs it
    for (int32_t key = 0; key < n; ++key)
        for (const GlyphEdge& e : edges[size_t(key)]) {
            if (e.uses != 1)
                continue;
            glyph.m_boundaryEdges.PushBack(uint32_t(key));
            glyph.m_boundaryEdges.PushBack(e.other);
            oriented.push_back(e.reversed ? e.other : uint32_t(key));
            oriented.push_back(e.reversed ? uint32_t(key) : e.other);
            const float length = std::sqrt(e.direction.x * e.direction.x + e.direction.y * e.direction.y);
            if (length == 0.0f)
                continue;
            const Vector2 side(e.direction.y / length, -e.direction.x / length);
            for (uint32_t end : {uint32_t(key), e.other}) {
                glyph.m_outlineNormals[int32_t(end)].x += side.x;
                glyph.m_outlineNormals[int32_t(end)].y += side.y;
            }
        }
    for (Vector2& normal : glyph.m_outlineNormals) {
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
        if (length != 0.0f)
            normal = Vector2(normal.x / length, normal.y / length);
    }

    // The three vertex sets: the outline at z 0, the back at z 1 and the
    // front at z 0 that the bevel moves inwards and forwards.
    glyph.m_meshPositions.SetCount(0);
    glyph.m_meshBevelDirections.SetCount(0);
    for (int32_t set = 0; set < 3; ++set)
        for (int32_t v = 0; v < n; ++v) {
            const Vector2& p = glyph.m_vertices[v];
            const Vector2& normal = glyph.m_outlineNormals[v];
            const float position[3] = {p.x, p.y, set == 1 ? 1.0f : 0.0f};
            const float bevel[3] = {set == 2 ? -Sign(normal.x) : 0.0f, set == 2 ? -Sign(normal.y) : 0.0f,
                                    set == 2 ? -0.01f : 0.0f};
            for (int32_t c = 0; c < 3; ++c) {
                glyph.m_meshPositions.PushBack(position[c]);
                glyph.m_meshBevelDirections.PushBack(bevel[c] == 0.0f ? 0.0f : bevel[c]); // no -0
            }
        }

    const uint32_t un = uint32_t(n);
    glyph.m_meshTriangles.SetCount(0);
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        glyph.m_meshTriangles.PushBack(a);
        glyph.m_meshTriangles.PushBack(b);
        glyph.m_meshTriangles.PushBack(c);
    };
    for (int32_t t = 0; t < triangleCount; ++t)
        add(glyph.m_triangles[3 * t] + 2 * un, glyph.m_triangles[3 * t + 1] + 2 * un,
            glyph.m_triangles[3 * t + 2] + 2 * un);
    for (int32_t t = 0; t < triangleCount; ++t)
        add(glyph.m_triangles[3 * t + 2] + un, glyph.m_triangles[3 * t + 1] + un, glyph.m_triangles[3 * t] + un);
    for (size_t e = 0; e + 1 < oriented.size(); e += 2) {
        const uint32_t g = oriented[e], i = oriented[e + 1];
        add(g + un, i, g);           // side wall, set 0 to set 1
        add(i + un, i, g + un);
        add(g, i, g + 2 * un);       // bevel ring, set 0 to set 2
        add(g + 2 * un, i, i + 2 * un);
    }
    return true;
}

} // namespace Tessarine::Core

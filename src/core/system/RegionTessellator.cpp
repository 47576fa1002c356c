/*
 * Turns polygon contours into triangles of one winding with the GLU tessellator. AppendRegion
 * stores each contour point in m_vertices and feeds its index to GLU, whose callbacks collect the
 * indices of one primitive in m_tessellatedIndices. When a primitive ends, EndPrimitive splits it
 * into triangles, which AddTriangle orients and adds to m_triangles. Triangles refer to m_vertices
 * by index, so the two lists belong together: Tessellate clears both first, while AppendRegion
 * adds to what is there.
 */
#include "core/system/RegionTessellator.h"

#include "core/system/LogMessage.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>

namespace Tessarine::Core {

namespace {

const char* const LogSource = "System\\RegionTessellator";

// GLU carries an opaque pointer for each vertex. An index packed into it stays valid while
// m_vertices grows, and index 0 may become a null pointer because the value is only converted
// back, not dereferenced.
inline void* IndexToData(int32_t index) { return reinterpret_cast<void*>(intptr_t(index)); }
inline int32_t DataToIndex(void* data) { return int32_t(reinterpret_cast<intptr_t>(data)); }

using TessCallback = void(GLAPIENTRY*)();

} // namespace

void RegionTessellator::BeginCallback(unsigned type, void* polygonData)
{
    static_cast<RegionTessellator*>(polygonData)->m_primitiveType = int32_t(type);
}

void RegionTessellator::VertexCallback(void* vertexData, void* polygonData)
{
    static_cast<RegionTessellator*>(polygonData)->m_tessellatedIndices.PushBack(DataToIndex(vertexData));
}

// GLU asks for a vertex here where edges cross or points coincide. It joins the end of m_vertices,
// so triangles can refer to points that were in no contour; z and the blend weights are dropped.
void RegionTessellator::CombineCallback(double coords[3], void*[4], float[4],
                                        void** outData, void* polygonData)
{
    auto* caller = static_cast<RegionTessellator*>(polygonData);
    const int32_t index = caller->m_vertices.GetCount();
    caller->m_vertices.PushBack(Vector2(float(coords[0]), float(coords[1])));
    *outData = IndexToData(index);
}

void RegionTessellator::EndCallback(void* polygonData)
{
    static_cast<RegionTessellator*>(polygonData)->EndPrimitive();
}

void RegionTessellator::EndPrimitive()
{
    const int32_t* i = m_tessellatedIndices.GetItems();
    const int32_t c = m_tessellatedIndices.GetCount();
    switch (m_primitiveType) {
    case GL_TRIANGLES:
        if (c % 3 != 0) TESS_LOG(2, LogSource, "(caller->m_tessellatedIndices.size() % 3) == 0");
        for (int32_t k = 0; k + 2 < c; k += 3)
            AddTriangle(i[k], i[k + 1], i[k + 2]);
        break;
    case GL_TRIANGLE_STRIP:
        // The strip 0, 1, 2, 3 gives (0, 2, 1) and (1, 2, 3); the final winding is settled in
        // AddTriangle.
        for (int32_t k = 0; k + 2 < c; ++k) {
            if (k % 2 == 0)
                AddTriangle(i[k], i[k + 2], i[k + 1]);
            else
                AddTriangle(i[k], i[k + 1], i[k + 2]);
        }
        break;
    case GL_TRIANGLE_FAN:
        for (int32_t k = 2; k < c; ++k)
            AddTriangle(i[0], i[k - 1], i[k]);
        break;
    default:
        TESS_LOG(2, LogSource, "0");
        break;
    }
    m_tessellatedIndices.SetCount(0);
}

void RegionTessellator::AddTriangle(int32_t a, int32_t b, int32_t c)
{
    if (a == b || b == c || a == c) return;
    const Vector2& va = m_vertices[a];
    const Vector2& vb = m_vertices[b];
    const Vector2& vc = m_vertices[c];
    // Twice the signed area. For a (0, 0), b (0, 1) and c (1, 0) it is 0 * 0 - 1 * 1 = -1, so a
    // and c change places and the order becomes counter-clockwise with y up.
    const float cross = (vb.x - va.x) * (vc.y - va.y) - (vc.x - va.x) * (vb.y - va.y);
    if (cross < 0.0f) {
        const int32_t swapped = a;
        a = c;
        c = swapped;
    }
    m_triangles.PushBack(Triangle{{a, b, c}});
}

RegionTessellator::~RegionTessellator()
{
    if (m_tessellator) gluDeleteTess(static_cast<GLUtesselator*>(m_tessellator));
}

void RegionTessellator::Tessellate(const Contour* contours, uint32_t contourCount)
{
    m_primitiveType = 0;
    m_triangles.SetCount(0);
    m_vertices.SetCount(0);
    m_tessellatedIndices.SetCount(0);
    AppendRegion(contours, contourCount, 0.0);
}

void RegionTessellator::AppendRegion(const Contour* contours, uint32_t contourCount, double z)
{
    // The sweep is undefined on coordinates that are not finite: such a
    // region is refused whole.
    for (uint32_t c = 0; c < contourCount; ++c) {
        for (uint32_t k = 0; k < contours[c].count; ++k) {
            const Vector2& p = contours[c].points[k];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                TESS_LOG(2, LogSource, "false") << "Refused a contour point that is not finite.";
                return;
            }
        }
    }

    if (!m_tessellator) {
        GLUtesselator* created = gluNewTess();
        if (!created) {
            TESS_LOG(2, LogSource, "tess != 0") << "Unable to create the tessellator.";
            return;
        }
        gluTessCallback(created, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&BeginCallback));
        gluTessCallback(created, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&VertexCallback));
        gluTessCallback(created, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&CombineCallback));
        gluTessCallback(created, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&EndCallback));
        gluTessProperty(created, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        // A fixed normal keeps GLU from deriving one from the points, so winding is judged in the
        // x-y plane.
        gluTessNormal(created, 0.0, 0.0, 1.0);
        m_tessellator = created;
    }
    GLUtesselator* tess = static_cast<GLUtesselator*>(m_tessellator);
    // The tessellator is kept from call to call, so both settings are applied afresh each time.
    // For two nested contours of the same direction, the odd rule leaves the inner one as a hole
    // and the nonzero rule fills it.
    gluTessProperty(tess, GLU_TESS_TOLERANCE, m_tolerance);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, m_evenOddFill ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);

    gluTessBeginPolygon(tess, this);
    for (uint32_t c = 0; c < contourCount; ++c) {
        gluTessBeginContour(tess);
        for (uint32_t k = 0; k < contours[c].count; ++k) {
            const Vector2& p = contours[c].points[k];
            const int32_t index = m_vertices.GetCount();
            m_vertices.PushBack(p);
            // The tessellator copies the coordinates: one buffer serves every vertex.
            GLdouble coords[3] = {p.x, p.y, z};
            gluTessVertex(tess, coords, IndexToData(index));
        }
        gluTessEndContour(tess);
    }
    // The callbacks have run by the time this returns, so the region's triangles are complete
    // here.
    gluTessEndPolygon(tess);
}

void RegionTessellator::TessellateContour(const Vector2* points, uint32_t count)
{
    const Contour contour{points, count};
    Tessellate(&contour, 1);
}

} // namespace Tessarine::Core

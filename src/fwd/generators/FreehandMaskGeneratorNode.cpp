/*
 * Keeps mask outlines as ranges into one shared point array, turns them into a filled mesh and
 * draws them as closed line loops. Adding or clearing contours changes just the stored outlines;
 * RebuildFill must run afterwards for the fill to follow.
 */
#include "fwd/generators/FreehandMaskGeneratorNode.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

FreehandMaskGeneratorNode::FreehandMaskGeneratorNode() = default;

FreehandMaskGeneratorNode::~FreehandMaskGeneratorNode() = default;

void FreehandMaskGeneratorNode::ClearContours()
{
    // Both arrays are emptied together, since contours index into the points.
    m_contours.SetCount(0);
    m_points.SetCount(0);
}

void FreehandMaskGeneratorNode::AddContour(const Core::Vector2* points, uint32_t count)
{
    if (!points || count < 2) return;
    // The start is read before the points are appended: after a first contour of 4 points, one of
    // 3 is stored as {4, 3}.
    const Contour contour{uint32_t(m_points.GetCount()), count};
    for (uint32_t i = 0; i < count; ++i) m_points.PushBack(points[i]);
    m_contours.PushBack(contour);
}

void FreehandMaskGeneratorNode::RebuildFill()
{
    ReleaseFill();
    m_tessellator.m_triangles.SetCount(0);
    m_tessellator.m_vertices.SetCount(0);
    const uint32_t used = std::min(uint32_t(m_contours.GetCount()), kMaxContours);
    // The old fill is already released, so no contours means no fill.
    if (used == 0) return;
    std::vector<Core::RegionTessellator::Contour> contours(used);
    for (uint32_t i = 0; i < used; ++i)
        contours[i] = {m_points.GetItems() + m_contours[i].m_first, m_contours[i].m_count};
    m_tessellator.Tessellate(contours.data(), used);
    UploadFill(false);
}

void FreehandMaskGeneratorNode::DrawOverlay(RenderContext* context)
{
    m_overlayDraws = 0;
    if (!BeginLines(context, 1.0f, 1.0f, 0.0f, 0.0f)) return;
    for (int32_t c = 0; c < m_contours.GetCount(); ++c) {
        const Contour& contour = m_contours[c];
        // Two-point contours are stored but get no overlay.
        if (contour.m_count <= 2) continue;
        m_overlayScratch.SetCount(0);
        const Core::Vector2* p = m_points.GetItems() + contour.m_first;
        for (uint32_t k = 0; k < contour.m_count; ++k) {
            m_overlayScratch.PushBack(p[k]);
            // The modulo closes the loop: 3 points give the segments 0-1, 1-2 and 2-0.
            m_overlayScratch.PushBack(p[(k + 1) % contour.m_count]);
        }
        DrawLineSegments(context, m_overlayScratch.GetItems(), uint32_t(m_overlayScratch.GetCount()));
    }
}

} // namespace Tessarine::Fwd

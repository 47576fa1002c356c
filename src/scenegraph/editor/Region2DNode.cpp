/*
 * Keeps a polygon's points in step with their envelopes and draws it over the viewport. AddPoint
 * writes a point and its envelope defaults together, and UpdatePoints later overwrites the points
 * from the envelopes. DrawInViewport makes that update itself before drawing; other readers have
 * to call UpdatePoints first.
 */
#include "scenegraph/editor/Region2DNode.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/LogMessage.h"

namespace Tessarine::Scenegraph {

uint32_t Region2DNode::GetTypeId() const { return kTypeId; }

int32_t Region2DNode::GetEnvelopes(EnvelopeList& out)
{
    // Only the pairs in use are listed, so the result changes after AddPoint and an earlier list
    // lacks the new point.
    for (int32_t i = 0; i < 2 * m_pointCount; ++i)
        out.PushBack(&m_pointEnvelopes[i]);
    return 2 * m_pointCount;
}

void Region2DNode::AddPoint(float x, float y)
{
    if (m_pointCount >= kMaxPoints)
        return;
    m_points[m_pointCount][0] = x;
    m_points[m_pointCount][1] = y;
    // The envelopes lie interleaved: point 3 has x at index 6 and y at index 7. GetEnvelopes and
    // UpdatePoints rely on the same layout.
    m_pointEnvelopes[2 * m_pointCount].SetDefault(x);
    m_pointEnvelopes[2 * m_pointCount + 1].SetDefault(y);
    ++m_pointCount;
}

void Region2DNode::UpdatePoints()
{
    for (int32_t i = 0; i < m_pointCount; ++i) {
        m_points[i][0] = m_pointEnvelopes[2 * i].GetValue();
        m_points[i][1] = m_pointEnvelopes[2 * i + 1].GetValue();
    }
}

float Region2DNode::ViewportAspect(uint32_t width, uint32_t height)
{
    // Tested before the division; m_aspect then still holds the value of the last viewport that
    // had a height.
    if (height == 0) {
        if (!m_emptyViewportLogged)
            TESS_LOG(1, "Region2DNode", "height != 0") << "empty viewport: the last aspect ratio is kept";
        m_emptyViewportLogged = true;
        return m_aspect;
    }
    m_aspect = float(width) / float(height);
    return m_aspect;
}

void Region2DNode::DrawInViewport(RenderContext*)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    Core::BaseDrawContext* draw = device ? device->GetDrawContext() : nullptr;
    if (!draw)
        return;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    device->GetViewportRect(x, y, width, height);
    const float aspect = ViewportAspect(width, height);
    UpdatePoints();
    device->SetViewportRect(x, y, width, height);
    draw->m_view.SetIdentity();
    draw->m_projection.SetIdentity();

    if (m_pointCount >= 2) {
        Core::Vector2 lines[2 * kMaxPoints];
        Core::Vector2 polygon[kMaxPoints];
        for (int32_t i = 0; i < m_pointCount; ++i) {
            // The modulo closes the outline: three points give the segments 0-1, 1-2 and 2-0. Each
            // segment takes two entries of lines, hence the array of twice kMaxPoints.
            const int32_t next = (i + 1) % m_pointCount;
            polygon[i] = Core::Vector2(m_points[i][0], m_points[i][1]);
            lines[2 * i] = polygon[i];
            lines[2 * i + 1] = Core::Vector2(m_points[next][0], m_points[next][1]);
        }
        draw->DrawLines(lines, uint32_t(m_pointCount), Core::Colour(1.0f, 0.8f, 0.3f, 0.8f));
        draw->DrawPolygon(polygon, uint32_t(m_pointCount), Core::Colour(1.0f, 0.8f, 0.3f, 0.4f));
    }
    // Scaling the height by the aspect makes handles square on screen. At 1920 x 1080 a half of
    // 0.01 is 9.6 pixels across, and 0.01 x 1.778 x 540 is also 9.6 pixels down.
    auto handle = [&](int32_t i, float half, const Core::Colour& colour) {
        const float px = m_points[i][0], py = m_points[i][1];
        draw->DrawRect(Core::Vector2(px - half, py - half * aspect), Core::Vector2(px + half, py + half * aspect),
                       colour);
    };
    for (int32_t i = 0; i < m_pointCount; ++i)
        handle(i, 0.01f, Core::Colour(1.0f, 0.8f, 0.6f, 0.4f));
    // The default of -1 selects nothing, and an index past the points in use is ignored rather
    // than read.
    if (m_selectedPoint >= 0 && m_selectedPoint < m_pointCount)
        handle(m_selectedPoint, 0.02f, Core::Colour(1.0f, 0.8f, 0.6f, 0.6f));
}

} // namespace Tessarine::Scenegraph

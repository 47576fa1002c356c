/*
 * Turns the curve points into a filled outline and draws the editor's view of them. Changing the
 * list of points marks the outline dirty; the next PrepareFill samples every segment through
 * Evaluate, tessellates the closed contour and uploads the triangles for the mask base to draw.
 * The overlay calls Evaluate itself instead of reading the stored outline, so it shows the current
 * envelope values even when the fill has not been rebuilt.
 */
#include "fwd/generators/CurveMaskGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseGeometry* g_handleDisc = nullptr;

} // namespace

CurveMaskPoint::CurveMaskPoint() : m_x("X"), m_y("Y"), m_tx("Tx"), m_ty("Ty") {}

void CurveMaskPoint::SetNames(const std::string& x, const std::string& y, const std::string& tx, const std::string& ty)
{
    // The strings are stored in the point before their character pointers are handed on, so those
    // pointers do not depend on the lifetime of the caller's arguments.
    m_names[0] = x;
    m_names[1] = y;
    m_names[2] = tx;
    m_names[3] = ty;
    m_x.SetName(m_names[0].c_str());
    m_y.SetName(m_names[1].c_str());
    m_tx.SetName(m_names[2].c_str());
    m_ty.SetName(m_names[3].c_str());
}

CurveMaskGeneratorNode::CurveMaskGeneratorNode() = default;

CurveMaskGeneratorNode::~CurveMaskGeneratorNode()
{
    ReleaseShared(m_handleDisc, g_handleDisc);
}

int32_t CurveMaskGeneratorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // The result counts the base's envelopes as well: three points add 12 to whatever the base
    // reports.
    int32_t count = BaseGeneratorNode::GetEnvelopes(out);
    for (const auto& point : m_points) {
        out.PushBack(&point->m_x);
        out.PushBack(&point->m_y);
        out.PushBack(&point->m_tx);
        out.PushBack(&point->m_ty);
        count += 4;
    }
    return count;
}

void CurveMaskGeneratorNode::ClearPoints()
{
    m_points.clear();
    m_dirty = true;
}

CurveMaskPoint* CurveMaskGeneratorNode::AddPoint()
{
    m_points.push_back(std::make_unique<CurveMaskPoint>());
    m_dirty = true;
    return m_points.back().get();
}

// Cubic Hermite blend of two neighbouring points, where l moves the position from a to b and h0
// and h1 weigh the tangents. At t = 0.5 the weights are l = 0.5, h0 = 0.125 and h1 = -0.125; at t
// = 0 and t = 1 the tangent weights vanish and the curve meets the points exactly. The modulo
// joins the last point to the first and keeps any segment number in range.
void CurveMaskGeneratorNode::Evaluate(uint32_t segment, float t, float& x, float& y) const
{
    const size_t n = m_points.size();
    if (n == 0) {
        x = y = 0.0f;
        return;
    }
    const CurveMaskPoint& a = *m_points[segment % n];
    const CurveMaskPoint& b = *m_points[(segment + 1) % n];
    const float t2 = t * t, t3 = t2 * t;
    const float l = 3.0f * t2 - 2.0f * t3;
    const float h0 = t3 - 2.0f * t2 + t, h1 = t3 - t2;
    x = (1.0f - l) * a.m_x.GetValue() + l * b.m_x.GetValue() + h0 * a.m_tx.GetValue() + h1 * b.m_tx.GetValue();
    y = (1.0f - l) * a.m_y.GetValue() + l * b.m_y.GetValue() + h0 * a.m_ty.GetValue() + h1 * b.m_ty.GetValue();
}

void CurveMaskGeneratorNode::RebuildOutline()
{
    m_dirty = false;
    m_tessellator.m_triangles.SetCount(0);
    m_tessellator.m_vertices.SetCount(0);
    if (m_points.size() < 2) {
        // The buffers stay allocated, but with zero counts the previous shape is no longer drawn.
        if (m_fillGeometry) m_fillGeometry->m_primitiveCount = m_fillGeometry->m_vertexCount = 0;
        return;
    }
    m_outline.clear();
    for (uint32_t s = 0; s < m_points.size(); ++s)
        for (uint32_t j = 0; j < kSamplesPerSegment; ++j) {
            float x, y;
            // Dividing by 20 makes the last of the 21 samples land on t = 1, so each joint between
            // segments appears twice in the outline. Four points give 84 outline vertices.
            Evaluate(s, float(j) / float(kSamplesPerSegment - 1), x, y);
            m_outline.emplace_back(x, y);
        }
    m_tessellator.TessellateContour(m_outline.data(), uint32_t(m_outline.size()));
    // An animated curve comes through here on each 2D emit, hence the reuse of the buffers.
    UploadFill(true);
}

bool CurveMaskGeneratorNode::PrepareFill(bool forVolume)
{
    // A volume emit does not follow the animation by itself; unless the points are dirty it uses
    // the outline that was sampled last.
    if (m_dirty || (m_animated && !forVolume)) RebuildOutline();
    return BaseMaskGeneratorNode::PrepareFill(forVolume);
}

void CurveMaskGeneratorNode::DrawOverlay(RenderContext* context)
{
    m_overlayDraws = 0;
    if (!BeginLines(context, 1.0f, 1.0f, 0.0f, 0.0f)) return;
    if (m_points.size() >= 2) {
        m_overlayLines.clear();
        // 21 positions bound 20 lines, so each segment adds 40 vertices, and four points add 160.
        const uint32_t steps = kSamplesPerSegment - 1;
        for (uint32_t s = 0; s < m_points.size(); ++s)
            for (uint32_t j = 0; j < steps; ++j) {
                float x0, y0, x1, y1;
                Evaluate(s, float(j) / float(steps), x0, y0);
                Evaluate(s, float(j + 1) / float(steps), x1, y1);
                m_overlayLines.emplace_back(x0, y0);
                m_overlayLines.emplace_back(x1, y1);
            }
        DrawLineSegments(context, m_overlayLines.data(), uint32_t(m_overlayLines.size()));
    }
    if (!m_handleDisc && D3D11::RenderDevice::GetInstance())
        m_handleDisc = TakeShared(g_handleDisc, [] { return CreateDiscGeometry(10, 1.0f); });
    if (!m_handleDisc) return;
    const float aspect =
        context->m_frameHeight > 0 ? float(context->m_frameWidth) / float(context->m_frameHeight) : 1.0f;
    const float size = 0.005f;
    for (const auto& point : m_points) {
        // The vertical scale is multiplied by the aspect ratio so that the disc looks round: at
        // 1920 x 1080 it is 0.005 wide and about 0.0089 high. Position and scale are parameters of
        // the technique, so they are set again for each point.
        if (!BeginLines(context, size, size * aspect, point->m_x.GetValue(), point->m_y.GetValue())) return;
        m_handleDisc->Render(context, m_currentShader);
    }
}

} // namespace Tessarine::Fwd

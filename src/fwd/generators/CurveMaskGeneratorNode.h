#pragma once
// The curve mask generator: fills the inside of a closed curve through its
// points. Each point has a position and a tangent (X, Y, Tx, Ty: envelopes,
// so the curve can be keyframed); segment i is the cubic Hermite curve from
// point i to point i + 1 (the last back to the first), sampled at 21
// parameters, and the outline is tessellated under the non-zero rule and
// drawn by the mask base. The outline is re-sampled after the points change
// and, while some point is keyframed, on every 2D emit. Fewer than two
// points, or an outline without area, draw nothing.

#include "fwd/generators/BaseMaskGeneratorNode.h"
#include "scenegraph/Envelope.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

struct CurveMaskPoint {
    CurveMaskPoint();
    CurveMaskPoint(const CurveMaskPoint&) = delete;
    CurveMaskPoint& operator=(const CurveMaskPoint&) = delete;
    // Names the envelopes (the names of the point's four properties).
    void SetNames(const std::string& x, const std::string& y, const std::string& tx, const std::string& ty);

    std::string m_names[4];
    Scenegraph::Envelope m_x, m_y, m_tx, m_ty;
};

class CurveMaskGeneratorNode : public BaseMaskGeneratorNode {
public:
    // Curve positions per segment, both ends included.
    static constexpr uint32_t kSamplesPerSegment = 21;

    CurveMaskGeneratorNode();
    ~CurveMaskGeneratorNode() override;

    // The base's, then four per curve point: the points are made as the
    // document's are read, so no table has them.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    void ClearPoints();
    CurveMaskPoint* AddPoint();
    uint32_t GetNumPoints() const { return uint32_t(m_points.size()); }
    CurveMaskPoint* GetPoint(uint32_t index) const { return index < m_points.size() ? m_points[index].get() : nullptr; }
    // Samples the curve, tessellates it and fills the fill geometry.
    void RebuildOutline();
    // The position on segment `segment` at parameter t (0..1).
    void Evaluate(uint32_t segment, float t, float& x, float& y) const;
    // The curve as lines and a small disc on every point.
    void DrawOverlay(RenderContext* context);

    const std::vector<Core::Vector2>& GetOutline() const { return m_outline; }
    bool IsDirty() const { return m_dirty; }

    bool m_animated = false; // some point property has keyframes

protected:
    bool PrepareFill(bool forVolume) override;

private:
    std::vector<std::unique_ptr<CurveMaskPoint>> m_points;
    std::vector<Core::Vector2> m_outline;
    std::vector<Core::Vector2> m_overlayLines;
    BaseGeometry* m_handleDisc = nullptr; // one reference on the shared disc
    bool m_dirty = false;
};

} // namespace Tessarine::Fwd

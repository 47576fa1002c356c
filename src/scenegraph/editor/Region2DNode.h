#pragma once
// A closed 2D polygon of up to 32 animatable points in normalised screen
// coordinates (-1 to 1): a region of interest that video-analysis nodes read
// (UpdatePoints, then m_points and m_pointCount) and that the editor draws
// as an overlay.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class Region2DNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1733;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);
    static constexpr int32_t kMaxPoints = 32;

    Region2DNode() = default;
    ~Region2DNode() override = default;

    uint32_t GetTypeId() const override;
    // The outline, the filled polygon and a handle per point, over the
    // render device's draw context in normalised device coordinates.
    void DrawInViewport(RenderContext* context) override;
    // x then y of each point in use; none of BaseNode's. The count follows
    // the points in use, so no table lists them.
    int32_t GetEnvelopes(EnvelopeList& out) override;

    // Ignored once the region holds 32 points; otherwise the point and its
    // envelopes' defaults.
    void AddPoint(float x, float y);
    // The points from their envelopes' current values.
    void UpdatePoints();

    float m_points[kMaxPoints][2] = {};
    Envelope m_pointEnvelopes[kMaxPoints * 2]; // x, y per point
    int32_t m_selectedPoint = -1;
    int32_t m_pointCount = 0;

private:
    // The viewport's width over height; with an empty height the last good
    // one (1 at first), logged once.
    float ViewportAspect(uint32_t width, uint32_t height);

    float m_aspect = 1.0f;
    bool m_emptyViewportLogged = false;
};

} // namespace Tessarine::Scenegraph

#pragma once
// Renders its children once per point of a point list, each time translated
// to the point, up to "Max Element Count" times. The render side fills the
// points from its "Point Sources" in UpdatePoints.

#include "core/system/DynamicArray.h"
#include "scenegraph/Node.h"

namespace Tessarine::Scenegraph {

// Nine floats per point, the first three its position.
struct PointRecord {
    float values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

class PointArrayNode : public Node {
public:
    static constexpr uint32_t kPrime = 2129;
    static constexpr uint32_t kTypeId = Node::kTypeId * kPrime;

    PointArrayNode();
    ~PointArrayNode() override = default;

    uint32_t GetTypeId() const override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;
    virtual void UpdatePoints(RenderContext* context);

    NodeInput m_pointSources;
    Envelope m_maxElementCount;
    DynamicArray<PointRecord> m_points;
};

} // namespace Tessarine::Scenegraph

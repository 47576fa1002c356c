#pragma once
// Renders its children once per point of a point list, each time translated
// to the point, up to "Max Element Count" times. The render side fills the
// points from its "Point Sources" in UpdatePoints.

#include "core/system/DynamicArray.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

// Nine floats per point, the first three its position.
struct PointRecord {
    float values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

class PointArrayNode : public WithParameters<PointArrayNode, Node> {
public:
    static constexpr uint32_t kPrime = 2129;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

    PointArrayNode();
    ~PointArrayNode() override = default;

    uint32_t GetTypeId() const override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    virtual void UpdatePoints(RenderContext* context);

    NodeInput m_pointSources;
    Envelope m_maxElementCount;
    DynamicArray<PointRecord> m_points;
};

using PointArrayNodeParameter = Parameter<PointArrayNode>;
inline constexpr PointArrayNodeParameter kPointArrayNodeParameters[] = {
        PointArrayNodeParameter{&PointArrayNode::m_maxElementCount, "Max Element Count", "10"},
};
constexpr const auto& ParametersOf(const PointArrayNode*) { return kPointArrayNodeParameters; }

} // namespace Tessarine::Scenegraph

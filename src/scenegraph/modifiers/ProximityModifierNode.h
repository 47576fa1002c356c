#pragma once
// Near or far: 1 within "Inner Distance" of the target, 0 beyond "Outer
// Distance" (inverted on request), the node placed at its own position
// under its parent.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class ProximityModifierNode : public WithParameters<ProximityModifierNode, BaseModifierNode> {
public:
    ProximityModifierNode();
    ~ProximityModifierNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void Step(const RenderContext* context);
    float ComputeProximity() const;

    NodeInput m_targetNode;
    Envelope m_positionX;
    Envelope m_positionY;
    Envelope m_positionZ;
    Envelope m_innerDistance;
    Envelope m_outerDistance;
    Envelope m_scale;
    int32_t m_invert = 0;
    float m_targetPosition[3] = {0, 0, 0};
};

using ProximityModifierNodeParameter = Parameter<ProximityModifierNode>;
inline constexpr ProximityModifierNodeParameter kProximityModifierNodeParameters[] = {
        ProximityModifierNodeParameter{&ProximityModifierNode::m_positionX, "Position X", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_positionY, "Position Y", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_positionZ, "Position Z", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_innerDistance, "Inner Distance", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_outerDistance, "Outer Distance", "1"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_scale, "Scale", "1"},
};
constexpr const auto& ParametersOf(const ProximityModifierNode*) { return kProximityModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

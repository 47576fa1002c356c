#pragma once
// The smoothed speed of a tracked node (or of a tracked modifier's value),
// handed on as the speed or as the distance covered.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class SpeedTrackingModifierNode : public WithParameters<SpeedTrackingModifierNode, BaseModifierNode> {
public:
    SpeedTrackingModifierNode();
    ~SpeedTrackingModifierNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();
    void Step(RenderContext* context);

    NodeInput m_trackedNode;
    Envelope m_scale;
    Envelope m_smoothing;
    Envelope m_decay;
    Envelope m_maxSpeed;
    float m_last[3] = {0, 0, 0}; // last position, or the last value in [0]
    float m_speed = 0.0f;
    float m_distance = 0.0f;
    int32_t m_outputMode = 0; // 0 distance, else speed
};

using SpeedTrackingModifierNodeParameter = Parameter<SpeedTrackingModifierNode>;
inline constexpr SpeedTrackingModifierNodeParameter kSpeedTrackingModifierNodeParameters[] = {
        SpeedTrackingModifierNodeParameter{&SpeedTrackingModifierNode::m_scale, "Scale", "1"},
        SpeedTrackingModifierNodeParameter{&SpeedTrackingModifierNode::m_smoothing, "Smoothing", "0.3"},
        SpeedTrackingModifierNodeParameter{&SpeedTrackingModifierNode::m_decay, "Decay", "1"},
        SpeedTrackingModifierNodeParameter{&SpeedTrackingModifierNode::m_maxSpeed, "Max Speed", "1"},
};
constexpr const auto& ParametersOf(const SpeedTrackingModifierNode*) { return kSpeedTrackingModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

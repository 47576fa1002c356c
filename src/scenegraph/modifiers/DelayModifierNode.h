#pragma once
// A delay line: records "Value" at most 60 times a second and hands on the
// value it had "Delay Time" seconds ago (at most 10 s), scaled.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

#include <vector>

namespace Tessarine::Scenegraph {

class DelayModifierNode : public WithParameters<DelayModifierNode, BaseModifierNode, BaseNode> {
public:
    struct Sample {
        float value;
        double time;
    };
    static constexpr float kMaxDelay = 10.0f;

    DelayModifierNode();
    ~DelayModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();
    // One frame of frameDelta seconds: record, prune and read the output.
    void Step(float frameDelta);

    Envelope m_valueEnvelope;
    Envelope m_delayTime;
    Envelope m_scale;
    float m_output = 0.0f;
    std::vector<Sample> m_samples;
    float m_timeSinceSample = 0.0f;
    double m_runningTime = 0.0;
    int32_t m_framesSincePrune = 0;
};

using DelayModifierNodeParameter = Parameter<DelayModifierNode>;
inline constexpr DelayModifierNodeParameter kDelayModifierNodeParameters[] = {
        DelayModifierNodeParameter{&DelayModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<DelayModifierNode>(&DelayModifierNode::m_blendAmount),
        DelayModifierNodeParameter{&DelayModifierNode::m_delayTime, "Delay Time", "1"},
        DelayModifierNodeParameter{&DelayModifierNode::m_scale, "Scale", "1"},
};
constexpr const auto& ParametersOf(const DelayModifierNode*) { return kDelayModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

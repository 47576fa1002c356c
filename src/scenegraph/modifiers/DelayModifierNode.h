#pragma once
// A delay line: records "Value" at most 60 times a second and hands on the
// value it had "Delay Time" seconds ago (at most 10 s), scaled.

#include "scenegraph/modifiers/BaseModifierNode.h"

#include <vector>

namespace Tessarine::Scenegraph {

class DelayModifierNode : public BaseModifierNode {
public:
    struct Sample {
        float value;
        double time;
    };
    static constexpr float kMaxDelay = 10.0f;

    DelayModifierNode();
    ~DelayModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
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

} // namespace Tessarine::Scenegraph

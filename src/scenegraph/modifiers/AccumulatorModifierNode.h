#pragma once
// Sums "Value" (or its changes) over the frames, optionally clamped to or
// wrapped at "Max Value", and hands on the scaled sum.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class AccumulatorModifierNode : public BaseModifierNode {
public:
    enum Mode : int32_t { kSumValue = 0, kSumDelta = 1 };
    enum Wrap : int32_t { kWrapNone = 0, kWrapClamp = 1, kWrapModulo = 2 };

    AccumulatorModifierNode();
    ~AccumulatorModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState() { m_sum = 0.0; }
    // One frame of frameDelta seconds.
    void Step(float frameDelta);

    Envelope m_valueEnvelope;
    Envelope m_changeThreshold;
    Envelope m_attack;
    Envelope m_scale;
    Envelope m_maxValue;
    Envelope m_reset;
    int32_t m_signedIncrements = 1;
    int32_t m_mode = kSumValue;
    int32_t m_wrapMode = kWrapNone;
    float m_previousInput = 0.0f;
    double m_sum = 0.0;
    float m_previousReset = 0.0f;
};

} // namespace Tessarine::Scenegraph

/*
 * Step reads the envelopes and settings below and moves m_sum on; the two previous-value fields
 * carry what it needs from one frame to the next.
 */
#pragma once
// Sums "Value" (or its changes) over the frames, optionally clamped to or
// wrapped at "Max Value", and hands on the scaled sum.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class AccumulatorModifierNode : public WithParameters<AccumulatorModifierNode, BaseModifierNode, BaseNode> {
public:
    // kSumValue adds the value weighted by attack and frame time; kSumDelta adds its change since
    // the last step, whatever the frame time.
    enum Mode : int32_t { kSumValue = 0, kSumDelta = 1 };
    // Clamping limits the sum from above only, so negative sums pass.
    enum Wrap : int32_t { kWrapNone = 0, kWrapClamp = 1, kWrapModulo = 2 };

    AccumulatorModifierNode();
    ~AccumulatorModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The previous input stays, so the next change is still measured from the last value seen.
    void ResetState() { m_sum = 0.0; }
    // One frame of frameDelta seconds.
    void Step(float frameDelta);

    Envelope m_valueEnvelope;
    // Compared by magnitude, and of effect in kSumDelta only.
    Envelope m_changeThreshold;
    // A rate per second; its product with the frame time is limited to 0 to 1. kSumDelta ignores
    // it.
    Envelope m_attack;
    Envelope m_scale;
    // Has no effect under kWrapNone.
    Envelope m_maxValue;
    Envelope m_reset;
    // When zero, negative increments count as zero.
    int32_t m_signedIncrements = 1;
    int32_t m_mode = kSumValue;
    int32_t m_wrapMode = kWrapNone;
    // Starts at zero, so in kSumDelta a value that begins at 3 adds 3 on the first step, if that
    // passes the threshold.
    float m_previousInput = 0.0f;
    // Double, so that small increments are not lost beside a large sum.
    double m_sum = 0.0;
    float m_previousReset = 0.0f;
};

using AccumulatorModifierNodeParameter = Parameter<AccumulatorModifierNode>;
inline constexpr AccumulatorModifierNodeParameter kAccumulatorModifierNodeParameters[] = {
        AccumulatorModifierNodeParameter{&AccumulatorModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<AccumulatorModifierNode>(&AccumulatorModifierNode::m_blendAmount),
        AccumulatorModifierNodeParameter{&AccumulatorModifierNode::m_changeThreshold, "Change Threshold", "0"},
        AccumulatorModifierNodeParameter{&AccumulatorModifierNode::m_attack, "Attack", "1"},
        AccumulatorModifierNodeParameter{&AccumulatorModifierNode::m_scale, "Scale", "1"},
        AccumulatorModifierNodeParameter{&AccumulatorModifierNode::m_maxValue, "Max Value", "1"},
        AccumulatorModifierNodeParameter{&AccumulatorModifierNode::m_reset, "Reset", "0"},
};
constexpr const auto& ParametersOf(const AccumulatorModifierNode*) { return kAccumulatorModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

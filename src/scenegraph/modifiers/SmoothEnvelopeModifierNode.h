/*
 * Declares a stateful modifier: its output depends on earlier frames as well as on the current
 * envelope values. Update and ProcessFrame need a context, since both read the frame delta from
 * it.
 */
#pragma once
// Follows "Value" with separate rates for rising and falling magnitudes,
// optionally integrating the follower over the frames.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class SmoothEnvelopeModifierNode : public WithParameters<SmoothEnvelopeModifierNode, BaseModifierNode> {
public:
    // Seconds; Step cuts longer deltas to this, so one long frame cannot make the follower jump.
    // The integral uses the uncut delta.
    static constexpr float kMaxFrameDelta = 0.1f;

    SmoothEnvelopeModifierNode();
    ~SmoothEnvelopeModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();
    void Step(float frameDelta);

    Envelope m_valueEnvelope;
    Envelope m_scale;
    // Attack and decay are rates per second: the follower covers about rate times delta of the
    // remaining distance in a step.
    Envelope m_attack;
    Envelope m_decay;
    float m_follower = 0.0f;
    // Kept in double so that small per-frame additions are not lost once the sum grows large.
    double m_integral = 0.0;
    // Nonzero outputs the scaled follower; zero outputs its integral over time.
    int32_t m_direct = 1;
};

using SmoothEnvelopeModifierNodeParameter = Parameter<SmoothEnvelopeModifierNode>;
inline constexpr SmoothEnvelopeModifierNodeParameter kSmoothEnvelopeModifierNodeParameters[] = {
        SmoothEnvelopeModifierNodeParameter{&SmoothEnvelopeModifierNode::m_valueEnvelope, "Value", "0"},
        SmoothEnvelopeModifierNodeParameter{&SmoothEnvelopeModifierNode::m_scale, "Scale", "1"},
        SmoothEnvelopeModifierNodeParameter{&SmoothEnvelopeModifierNode::m_attack, "Attack", "0.5"},
        SmoothEnvelopeModifierNodeParameter{&SmoothEnvelopeModifierNode::m_decay, "Decay", "0.5"},
};
constexpr const auto& ParametersOf(const SmoothEnvelopeModifierNode*) { return kSmoothEnvelopeModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

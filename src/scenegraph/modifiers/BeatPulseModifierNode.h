#pragma once
// A pulse repeated at a tempo: a raised-cosine rise over "Attack" and fall
// over "Decay" (fractions of a beat cycle), sharpened by a power.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

#include <vector>

namespace Tessarine::Scenegraph {

class BeatPulseModifierNode : public WithParameters<BeatPulseModifierNode, BaseModifierNode> {
public:
    BeatPulseModifierNode();
    ~BeatPulseModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();
    // The pulse at t seconds with the envelopes' current values.
    float ComputePulse(float t) const;
    // Curve preview: steps samples from `from` to `to` (scene hundredths).
    void SampleCurve(std::vector<float>& out, float from, float to, int32_t steps, float leadIn) const;

    Envelope m_attack;
    Envelope m_decay;
    Envelope m_scale;
    Envelope m_pulseSharpness;
    Envelope m_bpm;
    Envelope m_numBeats;
    Envelope m_timeOffset;
    Envelope m_numBeatsOffset;
    Envelope m_resetTimer;
    int32_t m_inputTime = 0; // 1: the context's second time value
    int32_t m_timeMode = 1;  // 1 follows a time, else the node's own timer
    double m_timer = 0.0;
    float m_previousResetTimer = 0.0f;

private:
    void Step(const RenderContext* context);
};

using BeatPulseModifierNodeParameter = Parameter<BeatPulseModifierNode>;
inline constexpr BeatPulseModifierNodeParameter kBeatPulseModifierNodeParameters[] = {
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_attack, "Attack", "0.1"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_decay, "Decay", "1"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_scale, "Scale", "1"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_pulseSharpness, "Pulse Sharpness", "1"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_bpm, "BPM", "130"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_numBeats, "Num Beats", "4"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_timeOffset, "Time Offset", "0"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_numBeatsOffset, "Num Beats Offset", "0"},
        BeatPulseModifierNodeParameter{&BeatPulseModifierNode::m_resetTimer, "Reset Timer", "0"},
};
constexpr const auto& ParametersOf(const BeatPulseModifierNode*) { return kBeatPulseModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

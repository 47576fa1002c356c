/*
 * Declares a modifier whose state is a running sum and the last reset value; the time mode decides
 * whether the sum builds up frame by frame or is derived from the context's time.
 */
#pragma once
// An integrated speed: sums "Speed" over the frames, or follows "Speed" x
// time when locked to the timecode.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class ContinuousModifierNode : public WithParameters<ContinuousModifierNode, BaseModifierNode> {
public:
    enum TimeMode : int32_t { kUseDeltas = 0, kLockedToTimecode = 1 };

    ContinuousModifierNode();
    ~ContinuousModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Also forgets the last reset value, so a "Reset Timer" still above 0.5 fires again at the
    // next step.
    void ResetState();

    Envelope m_speed;
    Envelope m_scale;
    Envelope m_resetTimer;
    // Held in double because small frame increments would be lost to rounding in a float once the
    // total grows large. It is unscaled.
    double m_sum = 0.0;
    // Any value other than kUseDeltas takes the timecode branch.
    int32_t m_timeMode = kUseDeltas;
    float m_previousResetTimer = 0.0f;

private:
    void Step(const RenderContext* context);
};

using ContinuousModifierNodeParameter = Parameter<ContinuousModifierNode>;
inline constexpr ContinuousModifierNodeParameter kContinuousModifierNodeParameters[] = {
        ContinuousModifierNodeParameter{&ContinuousModifierNode::m_speed, "Speed", "0"},
        ContinuousModifierNodeParameter{&ContinuousModifierNode::m_scale, "Scale", "1"},
        ContinuousModifierNodeParameter{&ContinuousModifierNode::m_resetTimer, "Reset Timer", "0"},
};
constexpr const auto& ParametersOf(const ContinuousModifierNode*) { return kContinuousModifierNodeParameters; }

} // namespace Tessarine::Scenegraph

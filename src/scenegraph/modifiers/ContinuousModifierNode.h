#pragma once
// An integrated speed: sums "Speed" over the frames, or follows "Speed" x
// time when locked to the timecode.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class ContinuousModifierNode : public BaseModifierNode {
public:
    enum TimeMode : int32_t { kUseDeltas = 0, kLockedToTimecode = 1 };

    ContinuousModifierNode();
    ~ContinuousModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();

    Envelope m_speed;
    Envelope m_scale;
    Envelope m_resetTimer;
    double m_sum = 0.0;
    int32_t m_timeMode = kUseDeltas;
    float m_previousResetTimer = 0.0f;

private:
    void Step(const RenderContext* context);
};

} // namespace Tessarine::Scenegraph

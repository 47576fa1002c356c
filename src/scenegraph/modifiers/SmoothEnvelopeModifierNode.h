#pragma once
// Follows "Value" with separate rates for rising and falling magnitudes,
// optionally integrating the follower over the frames.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class SmoothEnvelopeModifierNode : public BaseModifierNode {
public:
    static constexpr float kMaxFrameDelta = 0.1f;

    SmoothEnvelopeModifierNode();
    ~SmoothEnvelopeModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();
    void Step(float frameDelta);

    Envelope m_valueEnvelope;
    Envelope m_scale;
    Envelope m_attack;
    Envelope m_decay;
    float m_follower = 0.0f;
    double m_integral = 0.0;
    int32_t m_direct = 1;
};

} // namespace Tessarine::Scenegraph

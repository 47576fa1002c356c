#pragma once
// "Streaks": star-filter streaks on the bright parts of a layer. A
// half-size copy of the image, less the threshold, is smeared along each
// direction by twelve one-dimensional 15-tap blurs (each a little brighter
// than a normalised blur, so the streak both lengthens and intensifies),
// the directions are summed and the sum, times the intensity, is blended
// with the input. Every instance shares the effect "StreaksPostProcessShader".

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class StreaksPostProcessNode : public Scenegraph::WithParameters<StreaksPostProcessNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "StreaksPostProcessShader.fx";
    // One-dimensional blurs per direction.
    static constexpr int32_t kPassesPerDirection = 12;

    StreaksPostProcessNode();
    ~StreaksPostProcessNode() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The number of directions drawn: the whole part of "Num Streak
    // Angles", at least 1.
    int32_t GetDirectionCount() const;
    // The tap step of direction k in texture units of a half-size target of
    // halfWidth x halfHeight pixels.
    void GetDirection(int32_t k, int32_t halfWidth, int32_t halfHeight, float out[2]) const;
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_streakLength, m_intensity, m_threshold, m_numStreakAngles, m_angleOffset, m_angleStep;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using StreaksPostProcessNodeParameter = Scenegraph::Parameter<StreaksPostProcessNode>;
inline constexpr StreaksPostProcessNodeParameter kStreaksPostProcessNodeParameters[] = {
        StreaksPostProcessNodeParameter{&StreaksPostProcessNode::m_streakLength, "Streak Length"}.Feeds("STREAKLENGTH"),
        StreaksPostProcessNodeParameter{&StreaksPostProcessNode::m_intensity, "Intensity"}.Feeds("STREAKBRIGHTNESS"),
        StreaksPostProcessNodeParameter{&StreaksPostProcessNode::m_threshold, "Threshold"}.Feeds("THRESHOLD"),
        {&StreaksPostProcessNode::m_numStreakAngles, "Num Streak Angles"},
        {&StreaksPostProcessNode::m_angleOffset, "Angle Offset"},
        {&StreaksPostProcessNode::m_angleStep, "Angle Step"},
};
constexpr const auto& ParametersOf(const StreaksPostProcessNode*) { return kStreaksPostProcessNodeParameters; }

} // namespace Tessarine::Fwd

#pragma once
// "Streaks": star-filter streaks on the bright parts of a layer. A
// half-size copy of the image, less the threshold, is smeared along each
// direction by twelve one-dimensional 15-tap blurs (each a little brighter
// than a normalised blur, so the streak both lengthens and intensifies),
// the directions are summed and the sum, times the intensity, is blended
// with the input. Every instance shares the effect "StreaksPostProcessShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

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
        StreaksPostProcessNodeParameter{&StreaksPostProcessNode::m_streakLength, "Streak Length", "1.0"}.Feeds(
                "STREAKLENGTH"),
        StreaksPostProcessNodeParameter{&StreaksPostProcessNode::m_intensity, "Intensity", "1.0"}.Feeds(
                "STREAKBRIGHTNESS"),
        StreaksPostProcessNodeParameter{&StreaksPostProcessNode::m_threshold, "Threshold"}.Feeds("THRESHOLD"),
        {&StreaksPostProcessNode::m_numStreakAngles, "Num Streak Angles", "1.0"},
        {&StreaksPostProcessNode::m_angleOffset, "Angle Offset", "45"},
        {&StreaksPostProcessNode::m_angleStep, "Angle Step", "90"},
};
constexpr const auto& ParametersOf(const StreaksPostProcessNode*) { return kStreaksPostProcessNodeParameters; }

// Has no active switch: the streaks always draw.
struct StreaksPostProcessNodeType : Scenegraph::NodeTypeDeclaration<StreaksPostProcessNode> {
    using N = StreaksPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"50BCB75C-CB47-44BF-8AA2-1ECA6360DE36",
                                                            "Streaks",
                                                            "Streaks Node",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdStreaksPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kStreaksPostProcessNodeParameters, &N::m_streakLength),
            Row::Of("Attributes", kStreaksPostProcessNodeParameters, &N::m_intensity),
            Row::Of("Attributes", kStreaksPostProcessNodeParameters, &N::m_numStreakAngles),
            Row::Of("Attributes", kStreaksPostProcessNodeParameters, &N::m_angleOffset),
            Row::Of("Attributes", kStreaksPostProcessNodeParameters, &N::m_angleStep),
            Row::Of("Attributes", kStreaksPostProcessNodeParameters, &N::m_threshold),
    };
};

} // namespace Tessarine::Fwd

#pragma once
// The noise generator: random cell noise, like sparkle or television snow.
// The target is divided into cells (one pixel each at scale 1); each cell is
// lit or dark at random and a lit cell gets a random brightness. In the
// points and lines modes the pattern is drawn anew "Animation Rate" times a
// second (lines: every row is one cell); in the time-filtered mode every
// cell flashes with its own period and phase, fading in over "Attack" and
// out over "Decay". The pattern follows the generation time whatever the
// base's time mode; "Amount" or "Animation Rate" of 0 (or less) gives no
// flashes in the time-filtered mode. The 2D emit reads the cell grid from
// the target in the slot and draws nothing without one.

#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd {

class NoiseGeneratorNode : public Scenegraph::WithParameters<NoiseGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "NoiseGeneratorShader.fx";
    // Attack and decay are raised to this when not above it.
    static constexpr float kMinFade = 0.00001f;

    // The pattern number at a time: rate x time truncated (0 for negative
    // or undefined products, the largest number for huge ones).
    static uint32_t FrameIndex(double rate, double time);

    NoiseGeneratorNode();
    ~NoiseGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    Scenegraph::Envelope m_amount, m_noiseScale, m_intensity, m_animationRate, m_attack, m_decay;
    uint32_t m_rgbNoise = 0;
    // 0 points, 1 lines, 2 time-filtered points.
    int32_t m_mode = 0;

private:
    BaseShader* GetClassEffect();
    void SetParameters();

    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using NoiseParameter = Scenegraph::Parameter<NoiseGeneratorNode>;
inline constexpr NoiseParameter kNoiseParameters[] = {
        NoiseParameter{&NoiseGeneratorNode::m_amount, "Amount", "0.2"}.Feeds("NOISEAMOUNT"),
        NoiseParameter{&NoiseGeneratorNode::m_noiseScale, "Noise Scale", "1"}.Feeds("NOISESCALE"),
        NoiseParameter{&NoiseGeneratorNode::m_intensity, "Intensity", "1"}.Feeds("NOISEINTENSITY"),
        NoiseParameter{&NoiseGeneratorNode::m_animationRate, "Animation Rate", "1000"}.Feeds("ANIMATIONRATE"),
        NoiseParameter{&NoiseGeneratorNode::m_attack, "Attack", "0.1"}.Feeds("ATTACK").AtLeast(
                NoiseGeneratorNode::kMinFade),
        NoiseParameter{&NoiseGeneratorNode::m_decay, "Decay", "0.8"}.Feeds("DECAY").AtLeast(
                NoiseGeneratorNode::kMinFade),
        Scenegraph::Inherited<NoiseGeneratorNode>(&NoiseGeneratorNode::m_blendAmount, "NOISEBLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const NoiseGeneratorNode*) { return kNoiseParameters; }

} // namespace Tessarine::Fwd

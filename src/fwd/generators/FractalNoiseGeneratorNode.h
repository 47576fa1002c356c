#pragma once
// The fractal noise generator: a sum of octaves of improved gradient noise.
// Into a 2D target the noise is three-dimensional with time as the third
// coordinate; into a volume it is four-dimensional with time as the fourth.
// The node's own transform (relative to its parent) moves, turns and
// stretches the pattern. Values below "Threshold" become 0; the rest keep
// their value. Target, blending, colour ramp, previews and time keeping are
// the generator base's (time mode 1 runs on from the last reset; time mode 0
// follows the timeline, so scrubbing back reproduces earlier frames).

#include "fwd/generators/BaseGeneratorNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <memory>

namespace Tessarine::Fwd {

class NoiseTextures;

class FractalNoiseGeneratorNode : public Scenegraph::WithParameters<FractalNoiseGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "FieldNoiseEmitterShader.fx";
    static constexpr int32_t kMinOctaves = 1;
    static constexpr int32_t kMaxOctaves = 16;

    FractalNoiseGeneratorNode();
    ~FractalNoiseGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    // The pattern's time: "Animation Speed" x the running time in time mode
    // 1, else x the context's current time.
    float PatternTime(const RenderContext* context) const;

    Scenegraph::Envelope m_amount, m_noiseScale, m_threshold, m_lacunarity, m_gain, m_animationSpeed;
    // Clamped to 1..16 whenever the pattern is drawn, and kept clamped.
    int32_t m_numOctaves = 4;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    BaseShader* m_effect = nullptr;                 // one reference on the class effect
    std::unique_ptr<NoiseTextures> m_noiseTextures; // made with the effect, on a device
};

using FractalNoiseParameter = Scenegraph::Parameter<FractalNoiseGeneratorNode>;
inline constexpr FractalNoiseParameter kFractalNoiseParameters[] = {
        FractalNoiseParameter{&FractalNoiseGeneratorNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        FractalNoiseParameter{&FractalNoiseGeneratorNode::m_noiseScale, "Noise Scale", "1"}.Feeds("NOISESCALE"),
        FractalNoiseParameter{&FractalNoiseGeneratorNode::m_threshold, "Threshold"}.Feeds("NOISETHRESHOLD"),
        FractalNoiseParameter{&FractalNoiseGeneratorNode::m_lacunarity, "Lacunarity", "2"}.Feeds("LACUNARITY"),
        FractalNoiseParameter{&FractalNoiseGeneratorNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        FractalNoiseParameter{&FractalNoiseGeneratorNode::m_animationSpeed, "Animation Speed", "0.1"}.Feeds(
                "ANIMATIONSPEED"),
};
constexpr const auto& ParametersOf(const FractalNoiseGeneratorNode*) { return kFractalNoiseParameters; }

struct FractalNoiseGeneratorNodeType : Scenegraph::NodeTypeDeclaration<FractalNoiseGeneratorNode> {
    using N = FractalNoiseGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"27330175-4CC3-445A-AD7F-C7DFB59C251D",
                                                            "Fractal Noise",
                                                            "Fractal Noise Generator Node",
                                                            "Generators",
                                                            0x99AA33,
                                                            "FwdFractalNoiseGeneratorNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFractalNoiseParameters, &N::m_amount),
            Row::Of("Attributes", kFractalNoiseParameters, &N::m_threshold).Named("Noise Threshold"),
            Row::Of("Attributes", kFractalNoiseParameters, &N::m_noiseScale),
            Row::Of("Attributes", kFractalNoiseParameters, &N::m_lacunarity),
            Row::Of("Attributes", kFractalNoiseParameters, &N::m_gain),
            Row::Of("Attributes", kFractalNoiseParameters, &N::m_animationSpeed),
            Row{"Attributes", "Num Octaves", "4"}.Copies(&N::m_numOctaves),
    };
};

} // namespace Tessarine::Fwd

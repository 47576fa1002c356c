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

#include <memory>

namespace Tessarine::Fwd {

class NoiseTextures;

class FractalNoiseGeneratorNode : public BaseGeneratorNode {
public:
    static constexpr const char* kEffectName = "FieldNoiseEmitterShader.fx";
    static constexpr int32_t kMinOctaves = 1;
    static constexpr int32_t kMaxOctaves = 16;

    FractalNoiseGeneratorNode();
    ~FractalNoiseGeneratorNode() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    // The pattern's time: "Animation Speed" x the running time in time mode
    // 1, else x the context's current time.
    float PatternTime(const RenderContext* context) const;

    Scenegraph::Envelope m_amount{"Amount", 0.0f};
    Scenegraph::Envelope m_noiseScale{"Noise Scale", 0.0f};
    Scenegraph::Envelope m_threshold{"Threshold", 0.0f};
    Scenegraph::Envelope m_lacunarity{"Lacunarity", 0.0f};
    Scenegraph::Envelope m_gain{"Gain", 0.0f};
    Scenegraph::Envelope m_animationSpeed{"Animation Speed", 0.0f};
    // Clamped to 1..16 whenever the pattern is drawn, and kept clamped.
    int32_t m_numOctaves = 4;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    BaseShader* m_effect = nullptr;               // one reference on the class effect
    std::unique_ptr<NoiseTextures> m_noiseTextures; // made with the effect, on a device
};

} // namespace Tessarine::Fwd

#pragma once
// The sound spectrum generator ("FFT Texture"): every frame it samples the
// 16 spectrum bands of the playing sound's analysis in 4 ms steps, runs
// each band through the level follower, uploads the 16 outputs into a
// one-row band texture and advances the level history (LevelHistory), which
// its emits draw: the newest time at the left edge, the lowest band at the
// top. The generator base supplies the target, blending, ramp and previews.

#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/generators/LevelFollowerEnvelopes.h"
#include "fwd/generators/LevelHistory.h"

#include <vector>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::Fwd {

class FFTTextureGeneratorNode : public Scenegraph::WithParameters<FFTTextureGeneratorNode, BaseGeneratorNode>,
                                public LevelFollowerEnvelopes {
public:
    static constexpr const char* kEffectName = "FFTTextureGeneratorShader.fx";
    static constexpr int32_t kBands = 16;

    FFTTextureGeneratorNode();
    ~FFTTextureGeneratorNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ResetTime() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    // The frame's band steps, band texture upload and history update.
    void UpdateBands(RenderContext* context);
    // The smoothed spectrum at a time (hundredths) of a sound whose start is
    // start (hundredths): zeros without a buffer or before the start.
    void SampleBands(const Core::AudioAnalysisBuffer* buffer, int32_t start, float out[kBands], double time) const;
    // One follower step with the envelopes' current values.
    void StepBands(float dt, FFTBandState& state, const float raw[kBands]) const;
    // The summed output over samples + preRoll times from start - preRoll
    // steps to end (hundredths), into values (the first preRoll left out),
    // with a follower state of its own; peak is that state's peak.
    void ComputePreviewCurve(float& peak, std::vector<float>& values, double start, double end, int32_t samples,
                             int32_t preRoll) const;
    void SetBandWeights(const float* values, int32_t count);
    LevelFollowerSettings GetFollowerSettings() const;

    const FFTBandState& GetBandState() const { return m_bands; }
    D3D11::Texture* GetBandTexture() const { return m_bandTexture; }
    const LevelHistory& GetHistory() const { return m_history; }

    // Set by the document half every frame.
    const Core::AudioAnalysisBuffer* m_soundBuffer = nullptr;
    int32_t m_soundStart = 0; // hundredths

    Scenegraph::NodeInput m_sound{"Sound", 1};
    Scenegraph::Envelope m_offset, m_changeThreshold, m_timeOffset, m_falloffRange;
    // 0 both channels, 1 the first, anything else the second.
    int32_t m_channel = 0;
    // Kept for the document; the band sampling always wraps.
    int32_t m_looping = 1;
    float m_bandWeights[kBands] = {1.0f};

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);
    // The buffer and start to read: the linked audio node's when there is one.
    const Core::AudioAnalysisBuffer* GetSoundSource(int32_t& start) const;

    BaseShader* m_effect = nullptr; // one reference on the class effect
    D3D11::Texture* m_bandTexture = nullptr;
    FFTBandState m_bands;
    LevelHistory m_history;
};

using FFTTextureParameter = Scenegraph::Parameter<FFTTextureGeneratorNode>;
inline constexpr FFTTextureParameter kFFTTextureParameters[] = {
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_scale),
        {&FFTTextureGeneratorNode::m_offset, "Offset"},
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_attack),
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_decay),
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_smoothness),
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_minValue),
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_maxValue),
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_maxClamp),
        {&FFTTextureGeneratorNode::m_changeThreshold, "Change Threshold"},
        Scenegraph::Listed<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_spikiness),
        {&FFTTextureGeneratorNode::m_timeOffset, "Time Offset", "0.0"},
        FFTTextureParameter{&FFTTextureGeneratorNode::m_falloffRange, "Falloff Range", "0.3"}
                .Feeds("FALLOFFRANGE")
                .Shaped(&FalloffFraction),
        Scenegraph::Inherited<FFTTextureGeneratorNode>(&FFTTextureGeneratorNode::m_blendAmount, "BLENDAMOUNT")
                .Range(0, 1),
};
constexpr const auto& ParametersOf(const FFTTextureGeneratorNode*) { return kFFTTextureParameters; }

} // namespace Tessarine::Fwd

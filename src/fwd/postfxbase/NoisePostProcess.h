#pragma once
// "Noise": sparse animated noise over the layer's image. The image is cut
// into cells (or whole rows of cells, "Lines"), each of which shows a
// random grey in some animation steps: a new pattern per step, a quadratic
// cross-fade between steps, plain white dots, or time-filtered flashes
// that rise over "Attack" and fall over "Decay", once per cell period.
// Every instance shares the effect "NoisePostProcessShader".
//
// The flash period divides by "Animation Rate" and by "Amount": with
// either at 0 the time-filtered mode passes the image through unchanged.

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class NoisePostProcess : public Scenegraph::WithParameters<NoisePostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "NoisePostProcessShader.fx";
    static constexpr int32_t kModePoints = 0;
    static constexpr int32_t kModeLines = 1;
    static constexpr int32_t kModeTimeFiltered = 2;
    // Attack and decay are sent as at least this.
    static constexpr float kMinimumRamp = 1e-5f;

    NoisePostProcess();
    ~NoisePostProcess() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The technique the settings select.
    const char* SelectTechnique() const;
    // The pattern's animation step after the noise time advanced.
    uint32_t GetSequenceIndex() const;
    double GetNoiseTime() const { return m_noiseTime; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_amount, m_scale, m_intensity, m_animationRate, m_attack, m_decay;
    int32_t m_whiteDots = 0;
    int32_t m_mode = kModePoints;
    int32_t m_crossFade = 0;

private:
    BaseShader* AcquireOwnEffect();

    double m_noiseTime = 0.0;
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using NoisePostProcessParameter = Scenegraph::Parameter<NoisePostProcess>;
inline constexpr NoisePostProcessParameter kNoisePostProcessParameters[] = {
        NoisePostProcessParameter{&NoisePostProcess::m_amount, "Amount", "0.2"}.Feeds("NOISEAMOUNT"),
        NoisePostProcessParameter{&NoisePostProcess::m_scale, "Scale", "1"}.Feeds("NOISESCALE"),
        NoisePostProcessParameter{&NoisePostProcess::m_intensity, "Intensity", "1"}.Feeds("NOISEINTENSITY"),
        NoisePostProcessParameter{&NoisePostProcess::m_animationRate, "Animation Rate", "1000"}.Feeds("ANIMATIONRATE"),
        NoisePostProcessParameter{&NoisePostProcess::m_attack, "Attack", "0.1"}.Feeds("ATTACK").AtLeast(
                NoisePostProcess::kMinimumRamp),
        NoisePostProcessParameter{&NoisePostProcess::m_decay, "Decay", "0.8"}.Feeds("DECAY").AtLeast(
                NoisePostProcess::kMinimumRamp),
};
constexpr const auto& ParametersOf(const NoisePostProcess*) { return kNoisePostProcessParameters; }

} // namespace Tessarine::Fwd

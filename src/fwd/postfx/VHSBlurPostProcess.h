#pragma once
// "VHS Blur": the colour smear of analogue tape. Red, green and blue are
// blurred apart, each with a seven-tap kernel three times wider across than
// down whose size "Chromatic Blur Scale" and the channel's "Chromatic Bias"
// change, and put back together with a colour gain from "Chromatic
// Intensity Scale". The blur wraps round the image's edges. Every instance
// shares the effect "VHSBlurShader".

#include "fwd/postfx/BasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class VHSBlurPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "VHSBlurShader.fx";

    VHSBlurPostProcess();
    ~VHSBlurPostProcess() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The blur size of channel 0 (red), 1 or 2, in pixels of vertical step.
    float ChannelBlurSize(int32_t channel) const;
    // CHROMATICINTENSITYSCALE: (c + 1, 1, 0.5 c + 1).
    void GetChromaticGain(float out[3]) const;

    Scenegraph::Envelope m_blurScale{"Blur Scale"};
    Scenegraph::Envelope m_chromaticBlurScale{"Chromatic Blur Scale"};
    Scenegraph::Envelope m_chromaticIntensityScale{"Chromatic Intensity Scale"};
    Scenegraph::Envelope m_noiseAmount{"Noise Amount"};
    Scenegraph::Envelope m_chromaticBiasR{"Chromatic Bias R"};
    Scenegraph::Envelope m_chromaticBiasG{"Chromatic Bias G"};
    Scenegraph::Envelope m_chromaticBiasB{"Chromatic Bias B"};
    int32_t m_blurIterations = 2;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd

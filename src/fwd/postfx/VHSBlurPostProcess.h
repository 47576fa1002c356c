#pragma once
// "VHS Blur": the colour smear of analogue tape. Red, green and blue are
// blurred apart, each with a seven-tap kernel three times wider across than
// down whose size "Chromatic Blur Scale" and the channel's "Chromatic Bias"
// change, and put back together with a colour gain from "Chromatic
// Intensity Scale". The blur wraps round the image's edges. Every instance
// shares the effect "VHSBlurShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class VHSBlurPostProcess : public Scenegraph::WithParameters<VHSBlurPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "VHSBlurShader.fx";

    VHSBlurPostProcess();
    ~VHSBlurPostProcess() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The blur size of channel 0 (red), 1 or 2, in pixels of vertical step.
    float ChannelBlurSize(int32_t channel) const;
    // CHROMATICINTENSITYSCALE: (c + 1, 1, 0.5 c + 1).
    void GetChromaticGain(float out[3]) const;

    Scenegraph::Envelope m_blurScale, m_chromaticBlurScale, m_chromaticIntensityScale, m_noiseAmount, m_chromaticBiasR,
            m_chromaticBiasG, m_chromaticBiasB;
    int32_t m_blurIterations = 2;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using VHSBlurPostProcessParameter = Scenegraph::Parameter<VHSBlurPostProcess>;
inline constexpr VHSBlurPostProcessParameter kVHSBlurPostProcessParameters[] = {
        VHSBlurPostProcessParameter{&VHSBlurPostProcess::m_blurScale, "Blur Scale", "1"}.Feeds("BLURSCALE"),
        {&VHSBlurPostProcess::m_chromaticBlurScale, "Chromatic Blur Scale", "0.4"},
        {&VHSBlurPostProcess::m_chromaticIntensityScale, "Chromatic Intensity Scale", "0.4"},
        VHSBlurPostProcessParameter{&VHSBlurPostProcess::m_noiseAmount, "Noise Amount", "0.1"}.Feeds("NOISEAMOUNT"),
        {&VHSBlurPostProcess::m_chromaticBiasR, "Chromatic Bias R", "1.0"},
        {&VHSBlurPostProcess::m_chromaticBiasG, "Chromatic Bias G", "0.0"},
        {&VHSBlurPostProcess::m_chromaticBiasB, "Chromatic Bias B", "0.5"},
};
constexpr const auto& ParametersOf(const VHSBlurPostProcess*) { return kVHSBlurPostProcessParameters; }

// Seven envelopes in table order.
struct VHSBlurPostProcessType : Scenegraph::NodeTypeDeclaration<VHSBlurPostProcess> {
    using N = VHSBlurPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2EFAD670-DB6E-4F80-B5BD-A3ACE4EC904B",
                                                            "VHS Blur",
                                                            "VHS Blur",
                                                            "Post-FX::Blur",
                                                            0x808080,
                                                            "FwdVHSBlurPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_blurScale),
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_chromaticBlurScale),
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_chromaticIntensityScale),
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_noiseAmount),
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_chromaticBiasR),
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_chromaticBiasG),
            Row::Of("Attributes", kVHSBlurPostProcessParameters, &N::m_chromaticBiasB),
    };
};

} // namespace Tessarine::Fwd

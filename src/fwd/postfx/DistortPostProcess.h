#pragma once
// "Distortion": image rows shifted sideways together by a sine wave
// perturbed with a random table, plus blocky pixel noise, a gated tearing
// wave, a frame that rolls every 2.5 s and random whole-frame jumps. The
// row shift is worked out per row of a 512-row strip mesh; a "Mask Image"
// weakens every displacement per pixel. Every instance shares the effect
// "DistortShader" and two random tables.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class DistortPostProcess : public Scenegraph::WithParameters<DistortPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "DistortShader.fx";
    static constexpr const char* kTechnique = "ApplyDistort";
    // The second table's index offset.
    static constexpr uint32_t kSecondTableOffset = 13;
    // "Pixel Noise X/Y" are sent divided by this.
    static constexpr float kPixelNoiseDivisor = 1024.0f;

    DistortPostProcess();
    ~DistortPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_distortYScale, m_sineScale, m_noiseScale, m_amount, m_speed, m_pixelNoiseX, m_pixelNoiseY,
            m_pixelNoiseScaleX, m_pixelNoiseScaleY, m_blockiness, m_frameTimeDifference, m_distortion,
            m_frameGlitchAmount, m_timeGlitchAmount;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr;       // one reference on the shared effect
    D3D11::Texture* m_randomTable = nullptr; // one reference on each shared table
    D3D11::Texture* m_randomTable2 = nullptr;
    BaseGeometry* m_strip = nullptr; // owned, made on first use
};

using DistortPostProcessParameter = Scenegraph::Parameter<DistortPostProcess>;
inline constexpr DistortPostProcessParameter kDistortPostProcessParameters[] = {
        DistortPostProcessParameter{&DistortPostProcess::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        DistortPostProcessParameter{&DistortPostProcess::m_distortYScale, "Disort Y Scale", "100"}.Feeds(
                "DISTORTYSCALE"),
        DistortPostProcessParameter{&DistortPostProcess::m_sineScale, "Sine Scale", "0.05"}.Feeds("SINESCALE"),
        DistortPostProcessParameter{&DistortPostProcess::m_noiseScale, "Noise Scale", "2"}.Feeds("NOISESCALE"),
        DistortPostProcessParameter{&DistortPostProcess::m_speed, "Speed", "1"}.Feeds("SPEED"),
        {&DistortPostProcess::m_pixelNoiseX, "Pixel Noise X", "0.1"},
        {&DistortPostProcess::m_pixelNoiseY, "Pixel Noise Y", "0.1"},
        {&DistortPostProcess::m_pixelNoiseScaleX, "Pixel Noise Scale X", "1"},
        {&DistortPostProcess::m_pixelNoiseScaleY, "Pixel Noise Scale Y", "1"},
        DistortPostProcessParameter{&DistortPostProcess::m_blockiness, "Blockiness"}.Feeds("BLOCKINESS"),
        {&DistortPostProcess::m_frameTimeDifference, "Frame Time Difference", "0.5"}, // kept, not drawn with
        DistortPostProcessParameter{&DistortPostProcess::m_distortion, "Distortion", "1"}.Feeds("DISTORTIONAMOUNT"),
        DistortPostProcessParameter{&DistortPostProcess::m_frameGlitchAmount, "Frame Glitch Amount", "1"}.Feeds(
                "FRAMEGLITCHAMOUNT"),
        {&DistortPostProcess::m_timeGlitchAmount, "Time Glitch Amount", "1"}, // kept, not drawn with
};
constexpr const auto& ParametersOf(const DistortPostProcess*) { return kDistortPostProcessParameters; }

struct DistortPostProcessType : Scenegraph::NodeTypeDeclaration<DistortPostProcess> {
    using N = DistortPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"5955509D-B17D-4655-AE7E-9BC8AB46185C",
                                                            "Distortion",
                                                            "Distortion",
                                                            "Post-FX::Distortion",
                                                            0x808080,
                                                            "FwdDistortion"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_amount),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_pixelNoiseX),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_pixelNoiseY),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_pixelNoiseScaleX),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_pixelNoiseScaleY),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_distortYScale),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_sineScale),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_noiseScale),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_speed),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_blockiness),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_frameTimeDifference),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_distortion).Named("Distortion Amount"),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_frameGlitchAmount),
            Row::Of("Attributes", kDistortPostProcessParameters, &N::m_timeGlitchAmount),
    };
};

} // namespace Tessarine::Fwd

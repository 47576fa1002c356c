#pragma once
// "RGB Distortion": image rows shifted sideways by a sine wave perturbed
// with a random table, the red, green and blue channels each by their own
// amount, like an unstable analogue picture. The shift is worked out per
// row of a 512-row strip mesh; a "Mask Image" weakens it per pixel. Every
// instance shares the effect "RGBDistortShader" and one random table.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class RGBDistortPostProcess : public Scenegraph::WithParameters<RGBDistortPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "RGBDistortShader.fx";
    static constexpr const char* kTechnique = "ApplyRGBDistort";

    RGBDistortPostProcess();
    ~RGBDistortPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }
    D3D11::Texture* GetRandomTable() const { return m_randomTable; }

    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_redDistortion, m_greenDistortion, m_blueDistortion, m_distortYScale, m_sineScale,
            m_noiseScale, m_amount, m_speed;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr;       // one reference on the shared effect
    D3D11::Texture* m_randomTable = nullptr; // one reference on the shared table
    BaseGeometry* m_strip = nullptr;         // owned, made on first use
};

using RGBDistortPostProcessParameter = Scenegraph::Parameter<RGBDistortPostProcess>;
inline constexpr RGBDistortPostProcessParameter kRGBDistortPostProcessParameters[] = {
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        {&RGBDistortPostProcess::m_redDistortion, "Red Distortion", "1.1"},
        {&RGBDistortPostProcess::m_greenDistortion, "Green Distortion", "1"},
        {&RGBDistortPostProcess::m_blueDistortion, "Blue Distortion", "1"},
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_distortYScale, "Disort Y Scale", "100"}.Feeds(
                "DISTORTYSCALE"),
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_sineScale, "Sine Scale", "0.05"}.Feeds("SINESCALE"),
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_noiseScale, "Noise Scale", "2"}.Feeds("NOISESCALE"),
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_speed, "Speed", "1"}.Feeds("SPEED"),
};
constexpr const auto& ParametersOf(const RGBDistortPostProcess*) { return kRGBDistortPostProcessParameters; }

struct RGBDistortPostProcessType : Scenegraph::NodeTypeDeclaration<RGBDistortPostProcess> {
    using N = RGBDistortPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"41FE7316-7FA2-411A-884E-2F5B9F503F0A",
                                                            "RGB Distortion",
                                                            "RGB Distortion",
                                                            "Post-FX::Distortion",
                                                            0x808080,
                                                            "FwdRGBDistortion"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_amount),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_redDistortion),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_greenDistortion),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_blueDistortion),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_distortYScale),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_sineScale),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_noiseScale),
            Row::Of("Attributes", kRGBDistortPostProcessParameters, &N::m_speed),
    };
};

} // namespace Tessarine::Fwd

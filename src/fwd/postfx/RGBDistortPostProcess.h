#pragma once
// "RGB Distortion": image rows shifted sideways by a sine wave perturbed
// with a random table, the red, green and blue channels each by their own
// amount, like an unstable analogue picture. The shift is worked out per
// row of a 512-row strip mesh; a "Mask Image" weakens it per pixel. Every
// instance shares the effect "RGBDistortShader" and one random table.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"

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
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_amount, "Amount"}.Feeds("AMOUNT"),
        {&RGBDistortPostProcess::m_redDistortion, "Red Distortion"},
        {&RGBDistortPostProcess::m_greenDistortion, "Green Distortion"},
        {&RGBDistortPostProcess::m_blueDistortion, "Blue Distortion"},
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_distortYScale, "Disort Y Scale"}.Feeds(
                "DISTORTYSCALE"),
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_sineScale, "Sine Scale"}.Feeds("SINESCALE"),
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_noiseScale, "Noise Scale"}.Feeds("NOISESCALE"),
        RGBDistortPostProcessParameter{&RGBDistortPostProcess::m_speed, "Speed"}.Feeds("SPEED"),
};
constexpr const auto& ParametersOf(const RGBDistortPostProcess*) { return kRGBDistortPostProcessParameters; }

} // namespace Tessarine::Fwd

#pragma once
// "RGB Distortion": image rows shifted sideways by a sine wave perturbed
// with a random table, the red, green and blue channels each by their own
// amount, like an unstable analogue picture. The shift is worked out per
// row of a 512-row strip mesh; a "Mask Image" weakens it per pixel. Every
// instance shares the effect "RGBDistortShader" and one random table.

#include "fwd/images/ImageNodeInput.h"
#include "fwd/postfx/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class RGBDistortPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "RGBDistortShader.fx";
    static constexpr const char* kTechnique = "ApplyRGBDistort";

    RGBDistortPostProcess();
    ~RGBDistortPostProcess() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }
    D3D11::Texture* GetRandomTable() const { return m_randomTable; }

    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_redDistortion{"Red Distortion"};
    Scenegraph::Envelope m_greenDistortion{"Green Distortion"};
    Scenegraph::Envelope m_blueDistortion{"Blue Distortion"};
    Scenegraph::Envelope m_distortYScale{"Disort Y Scale"};
    Scenegraph::Envelope m_sineScale{"Sine Scale"};
    Scenegraph::Envelope m_noiseScale{"Noise Scale"};
    Scenegraph::Envelope m_amount{"Amount"};
    Scenegraph::Envelope m_speed{"Speed"};

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr;       // one reference on the shared effect
    D3D11::Texture* m_randomTable = nullptr; // one reference on the shared table
    BaseGeometry* m_strip = nullptr;         // owned, made on first use
};

} // namespace Tessarine::Fwd

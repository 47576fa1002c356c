#pragma once
// "Distortion": image rows shifted sideways together by a sine wave
// perturbed with a random table, plus blocky pixel noise, a gated tearing
// wave, a frame that rolls every 2.5 s and random whole-frame jumps. The
// row shift is worked out per row of a 512-row strip mesh; a "Mask Image"
// weakens every displacement per pixel. Every instance shares the effect
// "DistortShader" and two random tables.

#include "fwd/images/ImageNodeInput.h"
#include "fwd/postfx/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class DistortPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "DistortShader.fx";
    static constexpr const char* kTechnique = "ApplyDistort";
    // The second table's index offset.
    static constexpr uint32_t kSecondTableOffset = 13;
    // "Pixel Noise X/Y" are sent divided by this.
    static constexpr float kPixelNoiseDivisor = 1024.0f;

    DistortPostProcess();
    ~DistortPostProcess() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_distortYScale{"Disort Y Scale"};
    Scenegraph::Envelope m_sineScale{"Sine Scale"};
    Scenegraph::Envelope m_noiseScale{"Noise Scale"};
    Scenegraph::Envelope m_amount{"Amount"};
    Scenegraph::Envelope m_speed{"Speed"};
    Scenegraph::Envelope m_pixelNoiseX{"Pixel Noise X"};
    Scenegraph::Envelope m_pixelNoiseY{"Pixel Noise Y"};
    Scenegraph::Envelope m_pixelNoiseScaleX{"Pixel Noise Scale X"};
    Scenegraph::Envelope m_pixelNoiseScaleY{"Pixel Noise Scale Y"};
    Scenegraph::Envelope m_blockiness{"Blockiness"};
    Scenegraph::Envelope m_frameTimeDifference{"Frame Time Difference"}; // kept, not drawn with
    Scenegraph::Envelope m_distortion{"Distortion"};
    Scenegraph::Envelope m_frameGlitchAmount{"Frame Glitch Amount"};
    Scenegraph::Envelope m_timeGlitchAmount{"Time Glitch Amount"}; // kept, not drawn with

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr;       // one reference on the shared effect
    D3D11::Texture* m_randomTable = nullptr; // one reference on each shared table
    D3D11::Texture* m_randomTable2 = nullptr;
    BaseGeometry* m_strip = nullptr; // owned, made on first use
};

} // namespace Tessarine::Fwd

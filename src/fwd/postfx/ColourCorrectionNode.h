#pragma once
// "Colour Correction": per-channel three-point curves (shadows, midtones,
// highlights) and scales, input and output levels with a gamma exponent,
// then one colour matrix that carries brightness, contrast, saturation and
// hue. Every instance shares the effect "ColourCorrectShader".
//
// "In White" equal to "In Black" would divide by zero in the levels: the
// effect then makes a step at "In Black" (at or below it 0, above it 1).

#include "core/math/Matrix44.h"
#include "fwd/postfx/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class ColourCorrectionNode : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "ColourCorrectShader.fx";
    static constexpr const char* kTechnique = "ColourCorrect";
    // Luminance weights of the saturation matrix.
    static constexpr float kLumaRed = 0.3086f, kLumaGreen = 0.6094f, kLumaBlue = 0.0820f;

    ColourCorrectionNode();
    ~ColourCorrectionNode() override;

    Scenegraph::BaseNode* CreateClone() override;
    // Registers only while the node is enabled and active.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The colour matrix (row vectors): brightness, then contrast about
    // half grey, then saturation, then the hue turn about the grey axis.
    static Core::Matrix44 BuildColourMatrix(float brightness, float contrast, float saturation, float hue);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_inBlack{"In Black", 0.0f};
    Scenegraph::Envelope m_inWhite{"In White", 1.0f};
    Scenegraph::Envelope m_outBlack{"Out Black", 0.0f};
    Scenegraph::Envelope m_outWhite{"Out White", 1.0f};
    Scenegraph::Envelope m_gamma{"Gamma", 1.0f};
    Scenegraph::Envelope m_redAll{"Red All", 1.0f};
    Scenegraph::Envelope m_redLow{"Red Low", 0.0f};
    Scenegraph::Envelope m_redMid{"Red Mid", 0.5f};
    Scenegraph::Envelope m_redHi{"Red Hi", 1.0f};
    Scenegraph::Envelope m_greenAll{"Green All", 1.0f};
    Scenegraph::Envelope m_greenLow{"Green Low", 0.0f};
    Scenegraph::Envelope m_greenMid{"Green Mid", 0.5f};
    Scenegraph::Envelope m_greenHi{"Green Hi", 1.0f};
    Scenegraph::Envelope m_blueAll{"Blue All", 1.0f};
    Scenegraph::Envelope m_blueLow{"Blue Low", 0.0f};
    Scenegraph::Envelope m_blueMid{"Blue Mid", 0.5f};
    Scenegraph::Envelope m_blueHi{"Blue Hi", 1.0f};
    Scenegraph::Envelope m_saturation{"Saturation", 1.0f};
    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_contrast{"Contrast", 1.0f};
    Scenegraph::Envelope m_hue{"Hue", 0.0f};

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd

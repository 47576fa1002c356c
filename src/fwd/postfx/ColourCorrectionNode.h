#pragma once
// "Colour Correction": per-channel three-point curves (shadows, midtones,
// highlights) and scales, input and output levels with a gamma exponent,
// then one colour matrix that carries brightness, contrast, saturation and
// hue. Every instance shares the effect "ColourCorrectShader".
//
// "In White" equal to "In Black" would divide by zero in the levels: the
// effect then makes a step at "In Black" (at or below it 0, above it 1).

#include "core/math/Matrix44.h"
#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class ColourCorrectionNode : public Scenegraph::WithParameters<ColourCorrectionNode, BasePostProcessNode> {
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
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The colour matrix (row vectors): brightness, then contrast about
    // half grey, then saturation, then the hue turn about the grey axis.
    static Core::Matrix44 BuildColourMatrix(float brightness, float contrast, float saturation, float hue);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_inBlack, m_inWhite, m_outBlack, m_outWhite, m_gamma, m_redAll, m_redLow, m_redMid, m_redHi,
            m_greenAll, m_greenLow, m_greenMid, m_greenHi, m_blueAll, m_blueLow, m_blueMid, m_blueHi, m_saturation,
            m_brightness, m_contrast, m_hue;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using ColourCorrectionNodeParameter = Scenegraph::Parameter<ColourCorrectionNode>;
inline constexpr ColourCorrectionNodeParameter kColourCorrectionNodeParameters[] = {
        ColourCorrectionNodeParameter{&ColourCorrectionNode::m_inBlack, "In Black"}.Feeds("INBLACK"),
        ColourCorrectionNodeParameter{&ColourCorrectionNode::m_inWhite, "In White", "1"}.Feeds("INWHITE"),
        ColourCorrectionNodeParameter{&ColourCorrectionNode::m_outBlack, "Out Black"}.Feeds("OUTBLACK"),
        ColourCorrectionNodeParameter{&ColourCorrectionNode::m_outWhite, "Out White", "1"}.Feeds("OUTWHITE"),
        ColourCorrectionNodeParameter{&ColourCorrectionNode::m_gamma, "Gamma", "1"}.Feeds("GAMMA"),
        {&ColourCorrectionNode::m_redAll, "Red All", "1"},
        {&ColourCorrectionNode::m_redLow, "Red Low"},
        {&ColourCorrectionNode::m_redMid, "Red Mid", "0.5"},
        {&ColourCorrectionNode::m_redHi, "Red Hi", "1"},
        {&ColourCorrectionNode::m_greenAll, "Green All", "1"},
        {&ColourCorrectionNode::m_greenLow, "Green Low"},
        {&ColourCorrectionNode::m_greenMid, "Green Mid", "0.5"},
        {&ColourCorrectionNode::m_greenHi, "Green Hi", "1"},
        {&ColourCorrectionNode::m_blueAll, "Blue All", "1"},
        {&ColourCorrectionNode::m_blueLow, "Blue Low"},
        {&ColourCorrectionNode::m_blueMid, "Blue Mid", "0.5"},
        {&ColourCorrectionNode::m_blueHi, "Blue Hi", "1"},
        {&ColourCorrectionNode::m_saturation, "Saturation", "1"},
        {&ColourCorrectionNode::m_brightness, "Brightness", "1"},
        {&ColourCorrectionNode::m_contrast, "Contrast", "1"},
        {&ColourCorrectionNode::m_hue, "Hue"},
};
constexpr const auto& ParametersOf(const ColourCorrectionNode*) { return kColourCorrectionNodeParameters; }

} // namespace Tessarine::Fwd

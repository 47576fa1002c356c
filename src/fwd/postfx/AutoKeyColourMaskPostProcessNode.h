#pragma once
// "Auto Key Colour Mask": a colour key that measures its key colours from
// the image. The key source (the layer's image, or the image linked to
// "Key Colour Source Image") is weighted by a vignette (the border weighs
// most, or the inverse of a linked "Vignette Mask Image") and reduced by
// alpha-weighted 2 x 2 averaging to a small image; five samples of it are
// the key colours, and each pixel's smallest distance to them becomes the
// mask (in RGB, or per channel in hue, saturation and value). "Show
// Colours" draws the measured colours instead. Every instance shares the
// effect "AutoColourKeyShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/postfx/BaseImagePostProcessNode.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class AutoKeyColourMaskPostProcessNode
    : public Scenegraph::WithParameters<AutoKeyColourMaskPostProcessNode, BaseImagePostProcessNode> {
public:
    static constexpr const char* kEffectName = "AutoColourKeyShader.fx";

    AutoKeyColourMaskPostProcessNode();
    ~AutoKeyColourMaskPostProcessNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The first level of the reduction: the smallest power of two at least
    // half the source's extent.
    static uint32_t FirstLevelSize(uint32_t sourceSize);
    // The image of the links of the kinds an image input of this node takes
    // (video-processing and render-to-texture nodes); the last that yields
    // one wins; null without.
    static D3D11::Texture* LinkedImage(const ImageNodeInput& input, const RenderContext* context);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ImageNodeInput m_vignetteMaskImage{"Vignette Mask Image", 1};
    ImageNodeInput m_keyColourSourceImage{"Key Colour Source Image", 1};
    int32_t m_outputMask = 0;
    int32_t m_invertMask = 0;
    // 1: key in hue, saturation and value.
    int32_t m_hsvMode = 0;
    int32_t m_showColours = 0;
    // "Blend Mode" of the document, kept; the mask passes do not read it.
    int32_t m_blendMode = 0;
    Scenegraph::Envelope m_colourDifference, m_hardness, m_hueDifference, m_saturationDifference, m_luminanceDifference,
            m_vignetteWidth;

private:
    BaseShader* AcquireOwnEffect();
    // Draws the technique into the target with the shared quad (whose
    // corners carry the texture coordinates); false without the technique.
    bool DrawPass(BaseShader* effect, const char* technique, D3D11::RenderTarget* target, RenderContext* context);

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using AutoKeyColourMaskPostProcessNodeParameter = Scenegraph::Parameter<AutoKeyColourMaskPostProcessNode>;
inline constexpr AutoKeyColourMaskPostProcessNodeParameter kAutoKeyColourMaskPostProcessNodeParameters[] = {
        AutoKeyColourMaskPostProcessNodeParameter{&AutoKeyColourMaskPostProcessNode::m_colourDifference,
                                                  "Colour Difference"}
                .Feeds("COLOURDIFFERENCE"),
        AutoKeyColourMaskPostProcessNodeParameter{&AutoKeyColourMaskPostProcessNode::m_hardness, "Hardness"}.Feeds(
                "HARDNESS"),
        {&AutoKeyColourMaskPostProcessNode::m_hueDifference, "Hue Difference"},
        {&AutoKeyColourMaskPostProcessNode::m_saturationDifference, "Saturation Difference"},
        {&AutoKeyColourMaskPostProcessNode::m_luminanceDifference, "Luminance Difference"},
        AutoKeyColourMaskPostProcessNodeParameter{&AutoKeyColourMaskPostProcessNode::m_vignetteWidth, "Vignette Width"}
                .Feeds("VIGNETTEWIDTH"),
};
constexpr const auto& ParametersOf(const AutoKeyColourMaskPostProcessNode*)
{
    return kAutoKeyColourMaskPostProcessNodeParameters;
}

} // namespace Tessarine::Fwd

#pragma once
// The two colour keys with a set key colour. "Replace Colour"
// (ColourKeyPostProcessNode) replaces the pixels near the key colour by a
// second colour, in RGB or in hue, saturation and value; "Key Colour Mask"
// (KeyColourMaskPostProcessNode) turns the distance to the key colour into
// an alpha mask, optionally refined along its edges. Both are one call into
// the node's vision operations; the result replaces the layer's image.

#include "fwd/postfx/BaseImagePostProcessNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ColourKeyPostProcessNode : public Scenegraph::WithParameters<ColourKeyPostProcessNode, BaseImagePostProcessNode> {
public:
    ColourKeyPostProcessNode();
    ~ColourKeyPostProcessNode() override;

    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    float m_keyColour[4] = {0, 0, 0, 0};
    float m_replaceColour[4] = {0, 0, 0, 0};
    Scenegraph::Envelope m_falloff, m_threshold, m_hueDifference, m_saturationDifference, m_luminanceDifference;
    int32_t m_outputMask = 0;
    int32_t m_hsv = 0;
};

class KeyColourMaskPostProcessNode
    : public Scenegraph::WithParameters<KeyColourMaskPostProcessNode, BaseImagePostProcessNode> {
public:
    KeyColourMaskPostProcessNode();
    ~KeyColourMaskPostProcessNode() override;

    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    int32_t m_outputMask = 0;
    int32_t m_invert = 0;
    int32_t m_hsv = 0;
    int32_t m_fixEdges = 0;
    Scenegraph::Envelope m_colourDifference, m_hardness, m_hueDifference, m_saturationDifference, m_luminanceDifference;
    float m_keyColour[4] = {0, 0, 0, 0};
};

inline constexpr Scenegraph::Parameter<ColourKeyPostProcessNode> kColourKeyPostProcessNodeParameters[] = {
        {&ColourKeyPostProcessNode::m_falloff, "Falloff"},
        {&ColourKeyPostProcessNode::m_threshold, "Threshold"},
        {&ColourKeyPostProcessNode::m_hueDifference, "Hue Difference"},
        {&ColourKeyPostProcessNode::m_saturationDifference, "Saturation Difference"},
        {&ColourKeyPostProcessNode::m_luminanceDifference, "Luminance Difference"},
};
constexpr const auto& ParametersOf(const ColourKeyPostProcessNode*) { return kColourKeyPostProcessNodeParameters; }

inline constexpr Scenegraph::Parameter<KeyColourMaskPostProcessNode> kKeyColourMaskPostProcessNodeParameters[] = {
        {&KeyColourMaskPostProcessNode::m_colourDifference, "Colour Difference"},
        {&KeyColourMaskPostProcessNode::m_hardness, "Hardness"},
        {&KeyColourMaskPostProcessNode::m_hueDifference, "Hue Difference"},
        {&KeyColourMaskPostProcessNode::m_saturationDifference, "Saturation Difference"},
        {&KeyColourMaskPostProcessNode::m_luminanceDifference, "Luminance Difference"},
};
constexpr const auto& ParametersOf(const KeyColourMaskPostProcessNode*)
{
    return kKeyColourMaskPostProcessNodeParameters;
}

} // namespace Tessarine::Fwd

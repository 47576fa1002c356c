/*
 * Both nodes read their envelopes, hand the layer's texture to one of two vision operations,
 * chosen by m_hsv, and put the returned target in the layer's place through ReplaceWith. Without a
 * buffer or context, or while the effect is inactive, the layer stays as it was.
 */
#include "fwd/postfx/ColourKeyPostProcessNodes.h"

#include "d3d11/RenderTarget.h"

namespace Tessarine::Fwd {

namespace {
// The tables are listed from left to right, and the second only if the first call returns true.
[[maybe_unused]] const bool g_colourKeyPostProcessNodesParametersListed =
        Scenegraph::ListParameterTable("ColourKeyPostProcessNode", kColourKeyPostProcessNodeParameters)
        && Scenegraph::ListParameterTable("KeyColourMaskPostProcessNode", kKeyColourMaskPostProcessNodeParameters);
} // namespace

ColourKeyPostProcessNode::ColourKeyPostProcessNode()
{
    Scenegraph::NameParameters(*this, kColourKeyPostProcessNodeParameters);
}
ColourKeyPostProcessNode::~ColourKeyPostProcessNode() = default;

void ColourKeyPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    D3D11::Texture* input = colourBuffer->GetTexture();
    // Read before the branch because both operations take the blend as an argument; no blend
    // variables are bound here.
    const float blend = m_blendAmount.GetValue();
    D3D11::RenderTarget* result = nullptr;
    // The HSV key compares with three separate differences and leaves "Threshold" unused; the RGB
    // key uses "Threshold" and ignores the differences. Falloff, both colours and the mask flag
    // serve either way.
    if (m_hsv) {
        const float differences[3] = {m_hueDifference.GetValue(), m_saturationDifference.GetValue(),
                                      m_luminanceDifference.GetValue()};
        result = m_vision.ColourKeyHSV(input, context, m_falloff.GetValue(), differences, m_keyColour, m_replaceColour,
                                     m_outputMask != 0, blend);
    } else {
        result = m_vision.ColourKey(input, context, m_falloff.GetValue(), m_threshold.GetValue(), m_keyColour,
                                  m_replaceColour, m_outputMask != 0, blend);
    }
    ReplaceWith(colourBuffer, result);
}

KeyColourMaskPostProcessNode::KeyColourMaskPostProcessNode()
{
    Scenegraph::NameParameters(*this, kKeyColourMaskPostProcessNodeParameters);
}
KeyColourMaskPostProcessNode::~KeyColourMaskPostProcessNode() = default;

void KeyColourMaskPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    D3D11::Texture* input = colourBuffer->GetTexture();
    // Flags are stored as integers but passed on as exactly 0 or 1, so a stored 2 arrives as 1.
    const int32_t invert = m_invert ? 1 : 0;
    D3D11::RenderTarget* result = nullptr;
    // "Blend Amount" takes no part in the mask.
    if (m_hsv) {
        const float differences[3] = {m_hueDifference.GetValue(), m_saturationDifference.GetValue(),
                                      m_luminanceDifference.GetValue()};
        // The order of the differences is hue, saturation, luminance. The first argument is the
        // hue difference here, where the RGB call below passes "Colour Difference" instead.
        result = m_vision.ApplyColourKeyMaskHSV(m_hueDifference.GetValue(), input, m_keyColour, differences,
                                              m_hardness.GetValue(), m_outputMask ? 1 : 0, invert, m_fixEdges != 0, context);
    } else {
        result = m_vision.ApplyColourKeyMask(m_colourDifference.GetValue(), input, m_keyColour, m_hardness.GetValue(),
                                           m_outputMask ? 1 : 0, invert, m_fixEdges != 0, context);
    }
    ReplaceWith(colourBuffer, result);
}

} // namespace Tessarine::Fwd

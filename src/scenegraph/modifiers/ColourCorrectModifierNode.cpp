/*
 * Rebuilds the colour matrix each time the node is evaluated: the base class runs first, then
 * ComputeMatrix reads the envelopes and multiplies the steps together.
 */
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"

#include "core/math/Quaternion.h"
#include "core/math/QuaternionFunctions.h"

#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_colourCorrectModifierNodeListed =
        ListParameterTable("ColourCorrectModifierNode", kColourCorrectModifierNodeParameters);

} // namespace

ColourCorrectModifierNode::ColourCorrectModifierNode() { NameParameters(*this, kColourCorrectModifierNodeParameters); }

uint32_t ColourCorrectModifierNode::GetTypeId() const { return kTypeId; }

void ColourCorrectModifierNode::Evaluate(BaseNode* parent, RenderContext* context)
{
    BaseNode::Evaluate(parent, context);
    ComputeMatrix();
}

void ColourCorrectModifierNode::ComputeMatrix()
{
    // A negative amount counts as 0, but there is no upper limit, so amounts above 1 exaggerate
    // the correction.
    const float a = m_amount.GetValue() > 0.0f ? m_amount.GetValue() : 0.0f;
    const float c = 1.0f - a;
    // Amount 0.5 with brightness 3 gives 0.5 x 3 + 0.5 = 2.
    const float b = a * m_brightness.GetValue() + c;
    const float k = a * m_contrast.GetValue() + c;
    const float s = a * m_saturation.GetValue() + c;
    const float h = a * m_hue.GetValue();

    Core::Matrix44 brightness, toCentre, contrast, fromCentre, saturation, hue;
    brightness.SetScale(b, b, b);
    toCentre.SetTranslation(-0.5f, -0.5f, -0.5f);
    contrast.SetScale(k, k, k);
    fromCentre.SetTranslation(0.5f, 0.5f, 0.5f);
    // The weights add up to 1, so each output channel keeps grey unchanged; at s = 0 all three
    // channels receive the same weighted sum.
    const float r = 0.3086f * (1.0f - s), g = 0.6094f * (1.0f - s), bl = 0.082f * (1.0f - s);
    saturation.SetRows(r + s, r, r, 0,
                       g, g + s, g, 0,
                       bl, bl, bl + s, 0,
                       0, 0, 0, 1);
    // The grey diagonal at unit length; turning about it leaves greys alone.
    const float axis = 1.0f / std::sqrt(3.0f);
    hue.SetRotationQuaternion(Core::QuaternionFromAxisAngle(h, Core::Vector3(axis, axis, axis)));
    // With row vectors the leftmost factor acts first. The translations make 0.5 the fixed point
    // of contrast: at k = 2, 0.75 becomes 1.
    m_colourMatrix = brightness * toCentre * contrast * fromCentre * saturation * hue;
}

} // namespace Tessarine::Scenegraph

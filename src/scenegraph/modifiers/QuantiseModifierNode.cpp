/*
 * Evaluates the modifier's own envelopes, snaps the resulting value with the stateless Quantise,
 * and stores the result before BaseModifierNode deals with the target envelope. Nothing carries
 * over from one call to the next, so equal inputs give equal results.
 */
#include "scenegraph/modifiers/QuantiseModifierNode.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_quantiseModifierNodeListed =
        ListParameterTable("QuantiseModifierNode", kQuantiseModifierNodeParameters);

} // namespace

QuantiseModifierNode::QuantiseModifierNode()
{
    NameParameters(*this, kQuantiseModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

float QuantiseModifierNode::Quantise(float value, float scale, int32_t rounding)
{
    // A scale of zero or less returns the value as it came, which also keeps the division below
    // from dividing by zero.
    if (scale <= 0.0f)
        return value;
    float q = value / scale;
    switch (rounding) {
    case kNearest: {
        const float whole = std::trunc(q);
        const float f = q - whole;
        // Halves go upwards on both sides of zero: with a scale of 1, 2.5 gives 3, while -2.5 has
        // f = -0.5 and gives -2.
        q = f >= 0.5f ? whole + 1.0f : f < -0.5f ? whole - 1.0f : whole;
        break;
    }
    case kDown:
        q = std::floor(q);
        break;
    case kUp:
        q = std::ceil(q);
        break;
    default:
        break;
    }
    return q * scale;
}

void QuantiseModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                           float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(Quantise(m_valueEnvelope.GetValue(), m_quantiseScale.GetValue(), m_rounding));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

/*
 * Computes one reshaped, scaled value per call and passes it on through the base modifier; no
 * state carries over from one call to the next.
 */
#include "scenegraph/modifiers/EnvelopeModifierNode.h"

#include <initializer_list>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_envelopeModifierNodeListed =
        ListParameterTable("EnvelopeModifierNode", kEnvelopeModifierNodeParameters);

} // namespace

EnvelopeModifierNode::EnvelopeModifierNode()
{
    NameParameters(*this, kEnvelopeModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

float EnvelopeModifierNode::Reshape(int32_t operation, float v, float t)
{
    switch (operation) {
    case kInvert:
        return 1.0f - v;
    case kAboveThreshold:
        // A value equal to the threshold counts as above, so exactly one of the two threshold
        // modes gives 1 for ordinary numbers.
        return v >= t ? 1.0f : 0.0f;
    case kBelowThreshold:
        return v < t ? 1.0f : 0.0f;
    case kAbsolute:
        return std::fabs(v);
    case kModulo:
        // The result keeps the sign of v: -0.3 modulo 1 stays -0.3. Thresholds at or near zero, or
        // negative, pass v through instead of dividing.
        return t > 1e-9f ? std::fmod(v, t) : v;
    case kPositiveModulo:
        // Adding t lifts a negative remainder and the second fmod wraps a positive one back: -0.3
        // with t = 1 gives 0.7.
        return t > 1e-9f ? std::fmod(std::fmod(v, t) + t, t) : v;
    default:
        return v;
    }
}

void EnvelopeModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                           float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_scale.GetValue() * Reshape(m_incomingOperation, m_valueEnvelope.GetValue(), m_threshold.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

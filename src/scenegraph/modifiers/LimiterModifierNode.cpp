/*
 * Clamps one envelope's value between two others and passes the result to the base class through
 * StoreValue.
 */
#include "scenegraph/modifiers/LimiterModifierNode.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_limiterModifierNodeListed =
        ListParameterTable("LimiterModifierNode", kLimiterModifierNodeParameters);

} // namespace

LimiterModifierNode::LimiterModifierNode()
{
    NameParameters(*this, kLimiterModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

float LimiterModifierNode::Limit(float value, float lower, float upper)
{
    // The lower limit is tested first and ends the call: with limits 2 and 1, a value of 1.5 gives
    // 2, while 3 passes this test and gives 1. NaN fails both comparisons and is returned
    // unchanged.
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

void LimiterModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                          float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(Limit(m_valueEnvelope.GetValue(), m_lowerLimit.GetValue(), m_upperLimit.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

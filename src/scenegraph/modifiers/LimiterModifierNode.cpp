#include "scenegraph/modifiers/LimiterModifierNode.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

LimiterModifierNode::LimiterModifierNode()
    : m_valueEnvelope("Value", 0.0f), m_lowerLimit("Lower Limit", 0.0f), m_upperLimit("Upper Limit", 1.0f)
{
    m_valueEnvelope.SetFlagWord(1);
}

int32_t LimiterModifierNode::GetEnvelopes(EnvelopeList& out)
{
    for (Envelope* e : {&m_valueEnvelope, &m_blendAmount, &m_lowerLimit, &m_upperLimit})
        out.PushBack(e);
    return 4;
}

float LimiterModifierNode::Limit(float value, float lower, float upper)
{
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

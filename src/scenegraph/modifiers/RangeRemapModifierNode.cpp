#include "scenegraph/modifiers/RangeRemapModifierNode.h"

#include <initializer_list>
#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

RangeRemapModifierNode::RangeRemapModifierNode()
    : m_valueEnvelope("Value", 0.0f)
    , m_inLower("In Lower", 0.0f)
    , m_inUpper("In Upper", 1.0f)
    , m_outLower("Out Lower", 0.0f)
    , m_outUpper("Out Upper", 1.0f)
{
    m_valueEnvelope.SetFlagWord(1);
}

int32_t RangeRemapModifierNode::GetEnvelopes(EnvelopeList& out)
{
    for (Envelope* e : {&m_valueEnvelope, &m_blendAmount, &m_inLower, &m_inUpper, &m_outLower, &m_outUpper})
        out.PushBack(e);
    return 6;
}

float RangeRemapModifierNode::Remap(float value) const
{
    const float r = m_inUpper.GetValue() - m_inLower.GetValue();
    const float t = std::fabs(r) > 0.00001f ? std::clamp((value - m_inLower.GetValue()) / r, 0.0f, 1.0f) : 0.0f;
    return m_outLower.GetValue() + t * (m_outUpper.GetValue() - m_outLower.GetValue());
}

void RangeRemapModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                             float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(Remap(m_valueEnvelope.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

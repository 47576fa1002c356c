/*
 * Evaluates the value and the four range ends, remaps the value linearly, and stores the result
 * before BaseModifierNode handles the target envelope.
 */
#include "scenegraph/modifiers/RangeRemapModifierNode.h"

#include <initializer_list>
#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rangeRemapModifierNodeListed =
        ListParameterTable("RangeRemapModifierNode", kRangeRemapModifierNodeParameters);

} // namespace

RangeRemapModifierNode::RangeRemapModifierNode()
{
    NameParameters(*this, kRangeRemapModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

float RangeRemapModifierNode::Remap(float value) const
{
    const float r = m_inUpper.GetValue() - m_inLower.GetValue();
    // An input range of almost no width has no usable slope, so t stays 0 and the result is "Out
    // Lower". The signed division lets a reversed range work: from 1 to 0, a value of 0.25 gives t
    // = -0.75 / -1 = 0.75.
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

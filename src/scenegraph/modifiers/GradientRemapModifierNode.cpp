#include "scenegraph/modifiers/GradientRemapModifierNode.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

GradientRemapModifierNode::GradientRemapModifierNode() : m_valueEnvelope("Value", 0.0f)
{
    m_valueEnvelope.SetFlagWord(1);
}

int32_t GradientRemapModifierNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_valueEnvelope);
    out.PushBack(&m_blendAmount);
    return 2;
}

float GradientRemapModifierNode::Remap(float value) const { return m_gradient.Evaluate(std::clamp(value, 0.0f, 1.0f)); }

void GradientRemapModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                                float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(Remap(m_valueEnvelope.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

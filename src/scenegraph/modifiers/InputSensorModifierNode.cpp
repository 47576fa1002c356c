#include "scenegraph/modifiers/InputSensorModifierNode.h"

namespace Tessarine::Scenegraph {

InputSensorModifierNode::InputSensorModifierNode() : m_scale("Scale", 1.0f) {}

int32_t InputSensorModifierNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_blendAmount);
    out.PushBack(&m_scale);
    return 2;
}

float InputSensorModifierNode::GetReading() const
{
    return m_channel >= 0 && m_channel < kNumReadings ? m_readings[m_channel] : 0.0f;
}

void InputSensorModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                              float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(GetReading() * m_scale.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

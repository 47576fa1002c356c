#include "scenegraph/modifiers/MIDIModifierNode.h"

#include "core/system/MIDIHandler.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

MIDIModifierNode::MIDIModifierNode()
    : m_scale("Scale", 1.0f), m_offset("Offset", 0.0f), m_recordedValue("Recorded Value", 0.0f)
{
}

int32_t MIDIModifierNode::GetEnvelopes(EnvelopeList& out)
{
    for (Envelope* e : {&m_blendAmount, &m_scale, &m_offset, &m_recordedValue})
        out.PushBack(e);
    return 4;
}

float MIDIModifierNode::ReadValue()
{
    if (m_useRecorded)
        return m_recordedValue.GetValue();
    const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
    if (!handler)
        return 0.0f;
    if (m_device > kMaxDevice)
        m_device = 0;
    return handler->GetControllerValue(m_device, m_channel, m_controller);
}

void MIDIModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                       bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    m_receivedValue = ReadValue();
    StoreValue(m_receivedValue * m_scale.GetValue() + m_offset.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

/*
 * Takes a controller value from the shared MIDI handler, or a recorded one, and stores it scaled
 * and offset. ReadValue picks the source; ApplyToEnvelope keeps its raw result in m_receivedValue.
 */
#include "scenegraph/modifiers/MIDIModifierNode.h"

#include "core/system/MIDIHandler.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_mIDIModifierNodeListed =
        ListParameterTable("MIDIModifierNode", kMIDIModifierNodeParameters);

} // namespace

MIDIModifierNode::MIDIModifierNode() { NameParameters(*this, kMIDIModifierNodeParameters); }

float MIDIModifierNode::ReadValue()
{
    // Tested before the handler is fetched, so recorded values work without one.
    if (m_useRecorded)
        return m_recordedValue.GetValue();
    const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
    if (!handler)
        return 0.0f;
    // The correction is written back to the member: 257 becomes 0 for later calls too, while 256
    // is kept.
    if (m_device > kMaxDevice)
        m_device = 0;
    return handler->GetControllerValue(m_device, m_channel, m_controller);
}

void MIDIModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                       bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    m_receivedValue = ReadValue();
    // A reading of 0.5 with scale 2 and offset -1 gives 0.
    StoreValue(m_receivedValue * m_scale.GetValue() + m_offset.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

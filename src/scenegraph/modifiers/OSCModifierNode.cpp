/*
 * Fetches one argument of the newest message at an OSC address and stores it scaled and offset.
 * SetAddress registers the address with the shared handler; each ApplyToEnvelope then polls
 * through RefreshReceivedValue, which keeps the last good reading in m_receivedValue.
 */
#include "scenegraph/modifiers/OSCModifierNode.h"

#include "core/system/OscHandler.h"

#include <cstring>
#include <vector>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_oSCModifierNodeListed = ListParameterTable("OSCModifierNode", kOSCModifierNodeParameters);

} // namespace

OSCModifierNode::OSCModifierNode() { NameParameters(*this, kOSCModifierNodeParameters); }

void OSCModifierNode::SetAddress(const char* address)
{
    m_address = address ? address : "";
    // An address set before the handler exists is kept but not registered, and it reads as 0 until
    // it is registered.
    if (!m_address.empty() && Core::OscHandler::m_instance)
        Core::OscHandler::m_instance->RegisterAddress(m_address.c_str());
}

void OSCModifierNode::RefreshReceivedValue()
{
    const Core::OscHandler* handler = Core::OscHandler::m_instance;
    if (!handler || m_address.empty() || !handler->IsAddressRegistered(m_address.c_str())) {
        m_receivedValue = 0.0f;
        return;
    }
    std::vector<Core::OscHandler::Argument> arguments;
    // An argument index outside the message also keeps the previous value.
    if (!handler->GetLatestArguments(m_address.c_str(), arguments) || m_argumentIndex < 0 ||
        size_t(m_argumentIndex) >= arguments.size())
        return;
    const Core::OscHandler::Argument& argument = arguments[size_t(m_argumentIndex)];
    if (argument.m_type == Core::OscHandler::kInt32) {
        // The factor is 1/127: 127 gives about 1 and 64 about 0.504.
        m_receivedValue = float(int32_t(argument.m_value)) * 0.007874016f;
    } else if (argument.m_type == Core::OscHandler::kFloat) {
        // The argument holds the float's bit pattern, so the bytes are copied; a cast would
        // convert the number instead. Other argument types change nothing.
        std::memcpy(&m_receivedValue, &argument.m_value, sizeof(float));
    }
}

void OSCModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                      bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    RefreshReceivedValue();
    StoreValue(m_receivedValue * m_scale.GetValue() + m_offset.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph

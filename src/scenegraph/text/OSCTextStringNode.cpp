/*
 * Pulls from the OSC handler on each GetText call rather than being notified, so a returned
 * pointer may go stale at the next call.
 */
#include "scenegraph/text/OSCTextStringNode.h"

#include "core/system/OscHandler.h"

namespace Tessarine::Scenegraph {

const char16_t* OSCTextStringNode::GetText()
{
    RefreshText();
    return m_text.c_str();
}

void OSCTextStringNode::SetAddress(const char* address)
{
    m_address = address ? address : "";
    // With no handler yet, the address is kept but not registered, and RefreshText does not
    // register it later.
    if (!m_address.empty() && Core::OscHandler::m_instance)
        Core::OscHandler::m_instance->RegisterAddress(m_address.c_str());
}

void OSCTextStringNode::RefreshText()
{
    const Core::OscHandler* handler = Core::OscHandler::m_instance;
    if (!handler || m_address.empty() || !handler->IsAddressRegistered(m_address.c_str()))
        return;
    std::string latest;
    if (handler->GetLatestString(m_address.c_str(), latest))
        WidenBytes(latest, m_text);
}

} // namespace Tessarine::Scenegraph

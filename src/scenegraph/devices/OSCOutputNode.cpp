/*
 * Reads the animated value and hands it to the shared OSC handler under the node's address. Update
 * and ProcessFrame both end in Send, which holds the checks on switch, handler and address.
 */
#include "scenegraph/devices/OSCOutputNode.h"

#include "core/system/OscHandler.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_oSCOutputNodeListed = ListParameterTable("OSCOutputNode", kOSCOutputNodeParameters);

} // namespace

OSCOutputNode::OSCOutputNode()
{
    NameParameters(*this, kOSCOutputNodeParameters);
    m_value.Input().SetFlag(1);
}

void OSCOutputNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);
    if (m_active)
        Send();
}

void OSCOutputNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    if (!IsInRangeAt(context->m_absoluteTime) || !m_active) {
        ReleaseFrameResources();
        if (!m_active)
            return;
    }
    Send();
}

void OSCOutputNode::SetAddress(const std::string& address)
{
    m_address = address;
    // The address is stored in either case, but registered only if the handler already exists at
    // this moment.
    if (!m_address.empty() && Core::OscHandler::m_instance)
        Core::OscHandler::m_instance->RegisterAddress(m_address.c_str());
}

void OSCOutputNode::Send()
{
    Core::OscHandler* handler = Core::OscHandler::m_instance;
    // Written as a negated comparison so that a NaN switch value also blocks sending.
    if (!(m_sendActive.GetValue() > 0.5f) || !handler || m_address.empty())
        return;
    // Read once, so that the recorded value is exactly the one sent.
    const float value = m_value.GetValue();
    handler->SendFloat(m_address.c_str(), value);
    m_lastSentValue = value;
}

} // namespace Tessarine::Scenegraph

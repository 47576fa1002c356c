#include "core/system/OscHandlerReceivePacketListener.h"

#include "core/system/LogMessage.h"
#include "core/system/OscHandler.h"

#include <osc/OscException.h>

#include <cstring>
#include <exception>
#include <vector>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\OscHandler";

// Dropped datagrams logged one by one before the log only samples them.
constexpr int32_t kDropsLoggedInFull = 8;

} // namespace

OscHandlerReceivePacketListener::OscHandlerReceivePacketListener(OscHandler* handler) : m_handler(handler)
{
    m_address.reserve(4096);
}

OscHandlerReceivePacketListener::~OscHandlerReceivePacketListener() = default;

void OscHandlerReceivePacketListener::DropPacket(const char* reason)
{
    const int32_t dropped = m_packetsDropped + 1;
    if (dropped <= kDropsLoggedInFull || dropped % 1000 == 0)
        TESS_LOG(LogLevel::Warning, kSource, "ProcessPacket")
            << "dropped an OSC datagram (" << dropped << " so far): " << reason;
    ++m_packetsDropped;
}

void OscHandlerReceivePacketListener::ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint)
{
    if (!data || size <= 0)
        return;
    // oscpack reports malformed datagrams by throwing: caught here, per
    // datagram, so the receive loop goes on.
    try {
        osc::ReceivedPacket packet(data, size);
        if (packet.IsBundle())
            WalkBundle(osc::ReceivedBundle(packet), remoteEndpoint, 1);
        else
            ProcessMessage(osc::ReceivedMessage(packet), remoteEndpoint);
    } catch (const osc::Exception& error) {
        DropPacket(error.what());
    } catch (const std::exception& error) {
        DropPacket(error.what());
    }
    // Counted once handled: whoever sees the total sees the packet's messages.
    m_bytesReceived += size;
}

void OscHandlerReceivePacketListener::ProcessBundle(const osc::ReceivedBundle& bundle,
                                                    const IpEndpointName& remoteEndpoint)
{
    WalkBundle(bundle, remoteEndpoint, 1);
}

void OscHandlerReceivePacketListener::WalkBundle(const osc::ReceivedBundle& bundle,
                                                 const IpEndpointName& remoteEndpoint, int32_t depth)
{
    if (depth > kMaxBundleDepth)
        throw osc::MalformedBundleException("bundles nested too deep");
    for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element) {
        if (element->IsBundle())
            WalkBundle(osc::ReceivedBundle(*element), remoteEndpoint, depth + 1);
        else
            ProcessMessage(osc::ReceivedMessage(*element), remoteEndpoint);
    }
}

void OscHandlerReceivePacketListener::ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName&)
{
    m_address.assign(message.AddressPattern());

    float first = 0.0f;
    if (message.ArgumentCount() > 0) {
        const osc::ReceivedMessageArgument argument = *message.ArgumentsBegin();
        if (argument.IsInt32())
            first = float(argument.AsInt32Unchecked());
        else if (argument.IsFloat())
            first = argument.AsFloatUnchecked();
    }
    m_handler->RecordRecent(m_address.c_str(), first);
    if (!m_handler->IsRegistered(m_address.c_str()))
        return;

    thread_local std::vector<OscHandler::Value> values;
    values.clear();
    std::string text;
    bool textSeen = false;
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        if (argument->IsInt32() || argument->IsFloat()) {
            if (int32_t(values.size()) >= OscHandler::kMaxValuesPerMessage)
                continue;
            if (argument->IsInt32())
                values.push_back(OscHandler::Int(argument->AsInt32Unchecked()));
            else
                values.push_back(OscHandler::Float(argument->AsFloatUnchecked()));
        } else if (argument->IsString()) {
            text = argument->AsStringUnchecked();
            textSeen = true;
        }
    }
    if (!values.empty())
        m_handler->ReceiveMessage(m_address.c_str(), values.data(), int32_t(values.size()));
    else if (textSeen)
        m_handler->ReceiveString(m_address.c_str(), text.c_str());
    else {
        // No arguments, or none of the kinds kept: one entry of a single 0.
        const OscHandler::Value zero = OscHandler::Int(0);
        m_handler->ReceiveMessage(m_address.c_str(), &zero, 1);
    }
}

} // namespace Tessarine::Core

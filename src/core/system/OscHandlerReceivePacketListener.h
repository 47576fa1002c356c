#pragma once
// The OSC handler's packet listener, on the listener thread: decodes each
// datagram (bundles walked in order, nested at most kMaxBundleDepth deep)
// and hands every message to the handler. A datagram that is not valid OSC
// is dropped with a log record (the first few of them, then one in a
// thousand) and the listener goes on with the next.

#include <osc/OscPacketListener.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

class OscHandler;

class OscHandlerReceivePacketListener : public osc::OscPacketListener {
public:
    static constexpr int32_t kMaxBundleDepth = 8;

    explicit OscHandlerReceivePacketListener(OscHandler* handler);
    ~OscHandlerReceivePacketListener() override;

    void ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint) override;

    int32_t GetBytesReceived() const { return m_bytesReceived.load(); }
    int32_t GetPacketsDropped() const { return m_packetsDropped.load(); }

protected:
    void ProcessBundle(const osc::ReceivedBundle& bundle, const IpEndpointName& remoteEndpoint) override;
    void ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& remoteEndpoint) override;

private:
    void WalkBundle(const osc::ReceivedBundle& bundle, const IpEndpointName& remoteEndpoint, int32_t depth);
    void DropPacket(const char* reason);

    std::atomic<int32_t> m_bytesReceived{0};
    std::atomic<int32_t> m_packetsDropped{0};
    OscHandler* m_handler;
    std::string m_address;
};

} // namespace Tessarine::Core

#pragma once
// The OSC handler's packet listener, on the listener thread: decodes each
// datagram (bundles walked in order, nested at most kMaxBundleDepth deep)
// and hands every message to the handler. Every size in a datagram (element
// sizes, strings, blobs, type tags) is checked against the bytes left before
// oscpack sees it: its bundle walk trusts element sizes and would loop for
// ever on some. A datagram that is not valid OSC is dropped with a warning and
// the listener goes on with the next. Malformed datagrams are one kind of
// fault whoever sends them: the first few are warned of, then one warning
// a second counts the ones kept quiet.

#include "core/system/LogRateLimit.h"

#include <osc/OscPacketListener.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

class OscHandler;

class OscHandlerReceivePacketListener : public osc::OscPacketListener {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int32_t kMaxBundleDepth = 8;
    explicit OscHandlerReceivePacketListener(OscHandler* handler);
    ~OscHandlerReceivePacketListener() override;

    void ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint) override;
    // The same at a given time (the warnings' bound counts by it).
    void ProcessPacketAt(const char* data, int size, const IpEndpointName& remoteEndpoint, Clock::time_point now);

    // Why the datagram is not well-formed OSC, or nullptr when it is: every
    // bundle element, string, blob and argument lies within its bytes, and
    // bundles nest at most kMaxBundleDepth deep.
    static const char* FindMalformation(const char* data, int32_t size);

    // Tells the drops kept quiet once a second has passed since the last
    // warning (the main thread, once a frame).
    void ReportQuietDrops(Clock::time_point now);

    int32_t GetBytesReceived() const { return m_bytesReceived.load(); }
    int32_t GetPacketsDropped() const { return m_packetsDropped.load(); }
    int32_t GetDropWarnings() const { return m_dropWarnings.load(); }

protected:
    void ProcessBundle(const osc::ReceivedBundle& bundle, const IpEndpointName& remoteEndpoint) override;
    void ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& remoteEndpoint) override;

private:
    void WalkBundle(const osc::ReceivedBundle& bundle, const IpEndpointName& remoteEndpoint, int32_t depth);
    void DropPacket(const char* reason, const IpEndpointName& remoteEndpoint, Clock::time_point now);

    std::atomic<int32_t> m_bytesReceived{0};
    std::atomic<int32_t> m_packetsDropped{0};
    std::atomic<int32_t> m_dropWarnings{0};
    OscHandler* m_handler;
    std::string m_address;
    LogRateLimit m_dropLimit;
};

} // namespace Tessarine::Core

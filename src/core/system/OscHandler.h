#pragma once
// The process-wide OSC gateway over UDP. A listener thread receives
// datagrams on one port (every local address) and keeps, for each address
// some node registered, the messages and the text of the current frame;
// once per frame the main thread swaps the buffers (SwapBuffers) and reads
// the last completed frame. Messages are pooled: one flat pool of values
// per buffer, each channel a list of {offset, count} entries into it. A
// text persists from frame to frame until another arrives. The sender
// sends single-value messages to one remote endpoint, from the caller's
// thread. Packets are decoded and encoded with oscpack.
//
// Reads and swaps do nothing until the listener has started (or a host
// marks the handler active with SetActive to feed it through
// ReceiveMessage/ReceiveString itself).

#include "core/system/LogRateLimit.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace osc {
class OutboundPacketStream;
}
class UdpSocket;

namespace Tessarine::Core {

class OscHandlerReceivePacketListener;

class OscHandler {
public:
    // One argument of a message: 32 bits of value and their type.
    struct Argument {
        uint32_t m_value;
        uint32_t m_type;
    };
    using Value = Argument;
    static constexpr uint32_t kInt32 = 0;
    static constexpr uint32_t kFloat = 1;

    static constexpr int32_t kDefaultPort = 3333;
    static constexpr int32_t kSendBufferSize = 16384;
    // Numeric arguments kept of one message.
    static constexpr int32_t kMaxValuesPerMessage = 8192;
    // Values kept per frame; later messages of the frame are dropped.
    static constexpr int32_t kMaxValuesPerFrame = 1 << 20;
    static constexpr int32_t kRecentSlots = 8;
    // Sent floats remembered for TakeOutgoing.
    static constexpr size_t kMaxOutgoing = 256;

    static Argument Int(int32_t value) { return Argument{uint32_t(value), kInt32}; }
    static Argument Float(float value);

    struct RecentAddress {
        std::string m_address;
        float m_value = 0.0f;
        int32_t m_age = 0;
    };

    // Stores itself as the process's handler (one at a time).
    OscHandler();
    // Stops (the listener thread joined, the sockets closed).
    ~OscHandler();
    OscHandler(const OscHandler&) = delete;
    OscHandler& operator=(const OscHandler&) = delete;

    static OscHandler* m_instance;

    // Main thread. Listens on the port (any local address), replacing a
    // listener already running; false with a log record when the port
    // cannot be bound.
    bool StartListener(int32_t port);
    // Main thread. Sends to host:port (an IPv4 name or address); false with
    // a log record when it cannot be resolved or connected, and later sends
    // then go nowhere.
    bool StartSender(const char* host, int32_t port);
    // Main thread. Inactive; the listener thread ended and joined; the
    // sockets gone.
    void Stop();
    int32_t GetListenPort() const { return m_listenPort; }

    // Reads and swaps do nothing while inactive.
    void SetActive(bool active);
    bool IsActive() const;

    // Adds the address with empty buffers unless it is registered already.
    void RegisterAddress(const char* address);
    bool IsRegistered(const char* address) const;
    bool IsAddressRegistered(const char* address) const { return IsRegistered(address); }

    // Main thread, once per frame: the buffer written so far becomes the
    // read buffer.
    void SwapBuffers();

    // The read buffer's next message at the address (in arrival order):
    // its values, valid until the next SwapBuffers, and their number.
    bool ReadNext(const char* address, const Value*& values, int32_t& count);
    // The read buffer's last message at the address; count may be null.
    bool GetLastValue(const char* address, const Value*& values, int32_t* count);
    // The text at the address (the latest that arrived up to the read
    // buffer's frame; empty when none).
    bool GetText(const char* address, std::string& text) const;
    // As GetLastValue, copied out.
    bool GetLatestArguments(const char* address, std::vector<Argument>& out) const;
    // As GetText, but false until some text arrived at the address.
    bool GetLatestString(const char* address, std::string& out) const;

    // Receiving side (the listener thread, or a host feeding the handler):
    // a message's values as one entry of the write buffer; a text. Dropped
    // for unregistered addresses.
    void ReceiveMessage(const char* address, const Argument* arguments, int32_t count);
    void ReceiveString(const char* address, const char* text);

    // The eight most recently seen addresses, with the first argument of
    // their last message, when tracking is on (off by default).
    void SetTrackRecent(bool track);
    void RecordRecent(const char* address, float value);
    void GetRecentAddresses(std::vector<RecentAddress>& out) const;

    // Each sends one message with the one argument to the sender's
    // endpoint; false for a null or empty address, a message too large for
    // the send buffer, or no sender.
    bool SendString(const char* address, const char* value);
    bool SendInt(const char* address, int32_t value);
    bool SendFloat(const char* address, float value);

    // The floats sent (or attempted without a sender) since the last call,
    // the latest kMaxOutgoing of them, in order.
    struct OutgoingFloat {
        std::string m_address;
        float m_value;
    };
    void TakeOutgoing(std::vector<OutgoingFloat>& out);

    // The listener's total of bytes received, 0 without a listener.
    int32_t GetBytesReceived() const;
    // Datagrams the listener dropped as malformed.
    int32_t GetPacketsDropped() const;

private:
    struct Entry {
        int32_t m_offset;
        int32_t m_count;
    };
    struct Channel {
        std::vector<Entry> m_lists[2];
        std::string m_text[2];
        bool m_hasText[2] = {false, false};
        int32_t m_readCursor = 0;
    };
    enum class ArgumentKind { String, Int, Float };

    Channel* Find(const char* address);
    const Channel* Find(const char* address) const;
    void StopListener();
    bool Send(const char* address, ArgumentKind kind, const char* text, int32_t integer, float real);

    mutable std::mutex m_lock; // pools, channels, write index, recent table, active
    std::map<std::string, Channel> m_channels;
    std::vector<Value> m_pools[2];
    int32_t m_writeIndex = 0;
    bool m_active = false;
    bool m_trackRecent = false;
    RecentAddress m_recent[kRecentSlots];
    int32_t m_valuesDropped = 0;

    int32_t m_listenPort = kDefaultPort;
    std::unique_ptr<OscHandlerReceivePacketListener> m_listener;
    LogRateLimit m_valuesDroppedLimit; // the frames that dropped values, told within a bound
    // The listening socket (-1 for none), read by the listener thread until
    // it is asked to stop.
    int m_receiveSocket = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopListening{false};

    std::mutex m_sendLock; // the stream, the send socket and the sent record
    std::unique_ptr<char[]> m_sendBuffer;
    std::unique_ptr<osc::OutboundPacketStream> m_outStream;
    std::unique_ptr<UdpSocket> m_sendSocket;
    std::deque<OutgoingFloat> m_outgoing;
};

} // namespace Tessarine::Core

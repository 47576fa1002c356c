#pragma once
// The Art-Net DMX receiver. At most one exists at a time, named by
// m_instance (null while Art-Net is off); envelopes read its current DMX
// buffer on the main thread without a lock while its enabled flag is set.
// Universe u, channel c (0-based) lies at byte u * 512 + c.
//
// Start opens one Art-Net node on UDP (port 6454 by default) on a worker
// thread, ArtnetThread. The node listens on 32 port addresses: eight
// groups of four ports, port j of group i answering universe
// (universe offset + 4 i + j) taken as a byte (Net 0, Sub-Net and Universe
// in that byte). An ArtDmx for one of them is copied into the incoming
// buffer at universe * 512; a packet whose length is 0, over 512, odd or
// past the end of the datagram, or whose universe lies past the buffer, is
// dropped and counted. An ArtPoll is answered by one ArtPollReply per
// group (BindIndex 1 to 8) sent back to the poller.
//
// Update, once per frame on the main thread, copies the incoming buffer
// into the current one, marks each changed byte in the activity buffer
// (50, falling by one per later update with data, or every 0.2 s without)
// and calls the update callbacks.

#include "core/system/HighResolutionTimer.h"
#include "core/system/LogRateLimit.h"
#include "core/system/Thread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class ArtnetManager;
class SocketServer;
class TimeSource;

class ArtnetThread : public Thread {
public:
    static constexpr int kNodeCount = 8;
    static constexpr int kPortsPerNode = 4;
    // An ArtPoll of 14 bytes draws kNodeCount replies of 239 bytes to the
    // address it names, which nothing checks: at most this many polls are
    // answered in a second, so that the node cannot be used to flood a
    // forged sender. Controllers poll every few seconds.
    static constexpr int kPollsAnsweredPerSecond = 4;

    explicit ArtnetThread(ArtnetManager* manager);
    ~ArtnetThread() override;

    // Opens the node's socket on the address (dotted IPv4; empty: every
    // interface) and port. False, with a warning, when it cannot.
    bool CreateNodes(const std::string& address, int port);
    void Run() override;

    // Handles one datagram from the sender (address and port in network
    // order): an ArtDmx is copied into the manager's incoming buffer, an
    // ArtPoll answered; anything else is ignored. Called by Run.
    void OnPacket(const uint8_t* data, int size, uint32_t senderAddress, uint16_t senderPort);
    // Copies length bytes to the manager's incoming buffer at the byte offset.
    void WriteDMX(const uint8_t* data, int length, int offset);

    void SetUniverseOffset(int32_t offset) { m_universeOffset = offset; }
    int32_t GetUniverseOffset() const { return m_universeOffset; }
    // The universe of group i, port j (a byte).
    uint8_t GetUniverse(int node, int port) const { return uint8_t(m_universeOffset + kPortsPerNode * node + port); }
    // The bound UDP port (a free one when 0 was asked for); 0 without a socket.
    int GetLocalPort() const;

    // The ArtPollReply of group i (239 bytes) as it would be sent to a
    // poller reaching us on the given local address (network order).
    std::vector<uint8_t> BuildPollReply(int node, uint32_t localAddress) const;

    // Whether a poll arriving at the time is answered (counted when it is):
    // kPollsAnsweredPerSecond in the second that began with the first of
    // them. Receive thread.
    bool TakePollTurn(std::chrono::steady_clock::time_point now);
    uint64_t GetPollsUnanswered() const { return m_pollsUnanswered.load(); }

private:
    void HandleDmx(const uint8_t* data, int size);
    void HandlePoll(uint32_t senderAddress, uint16_t senderPort);

    ArtnetManager* m_manager;
    std::unique_ptr<SocketServer> m_socket;
    std::string m_bindAddress;
    int32_t m_universeOffset = 0;
    uint32_t m_pollReplies = 0;
    std::chrono::steady_clock::time_point m_pollSecondStart{};
    int m_pollsThisSecond = 0;
    std::atomic<uint64_t> m_pollsUnanswered{0};
    // The records of dropped ArtDmx packets and of unanswered polls.
    LogRateLimit m_dropLimit;
    LogRateLimit m_unansweredLimit;
};

class ArtnetManager {
public:
    static constexpr uint32_t kNumUniverses = 64;
    static constexpr uint32_t kChannelsPerUniverse = 512;
    static constexpr uint32_t kDmxBufferSize = kNumUniverses * kChannelsPerUniverse; // 32,768
    static constexpr int kDefaultPort = 6454;
    static constexpr uint8_t kActivityStart = 50;

    using UpdateCallback = void (*)();

    // Zeroed buffers, enabled, dirty; becomes the process's receiver. A null
    // source reads the system clock.
    explicit ArtnetManager(TimeSource* timeSource = nullptr);
    // Stops the thread and clears the process's receiver when it is this one.
    ~ArtnetManager();

    ArtnetManager(const ArtnetManager&) = delete;
    ArtnetManager& operator=(const ArtnetManager&) = delete;

    static ArtnetManager* GetInstance() { return m_instance; }

    // The node's bind address, port and universe offset, read by Start.
    void SetAddress(const std::string& address) { m_address = address; }
    const std::string& GetAddress() const { return m_address; }
    void SetPort(int port) { m_port = port; }
    void SetUniverseOffset(int32_t offset) { m_universeOffset = offset; }

    // Opens the node and starts receiving. False (with a warning) when a
    // thread already exists ("Already created Artnet.") or the node cannot
    // be opened or started.
    bool Start();
    // Stops and deletes the thread; true.
    bool Stop();
    // Once per frame, on the thread that reads the buffers.
    void Update();

    // Copies length bytes to the incoming buffer at the byte offset; nothing
    // when they do not fit or no thread exists. Marks new data either way.
    void WriteDMX(const uint8_t* data, int length, int offset);

    // The current buffer (kDmxBufferSize bytes; never null).
    uint8_t* GetDmxValues() { return m_current.get(); }
    const uint8_t* GetDmxValues() const { return m_current.get(); }
    uint8_t* GetDMXBuffer() { return m_current.get(); }
    const uint8_t* GetActivityBuffer() const { return m_activity.get(); }

    void AddUpdateCallback(UpdateCallback callback);
    void RemoveUpdateCallback(UpdateCallback callback);

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // Seconds between the latest update and the latest update that found
    // new data (the statistics overlay's figure).
    double GetSecondsSinceLastReceived() const { return m_lastUpdateTime - m_lastReceivedTime; }
    // The bound UDP port; 0 before Start.
    int GetLocalPort() const;
    ArtnetThread* GetThread() { return m_thread.get(); }

    // Counters kept by the receive thread.
    uint64_t GetDmxPacketCount() const { return m_dmxPackets.load(); }
    uint64_t GetDroppedPacketCount() const { return m_droppedPackets.load(); }
    uint64_t GetPollCount() const { return m_polls.load(); }

    static ArtnetManager* m_instance;

private:
    friend class ArtnetThread;

    void CopyIncoming(const uint8_t* data, uint32_t length, uint32_t offset);

    std::unique_ptr<ArtnetThread> m_thread;
    std::string m_address;
    int m_port = kDefaultPort;
    int32_t m_universeOffset = 0;
    std::unique_ptr<uint8_t[]> m_incoming;
    std::unique_ptr<uint8_t[]> m_current;
    std::unique_ptr<uint8_t[]> m_activity;
    bool m_dirty = true;
    std::vector<UpdateCallback> m_updateCallbacks;
    HighResolutionTimer m_timer;
    double m_lastReceivedTime = 0.0;
    double m_lastUpdateTime = 0.0;
    double m_currentTime = 0.0;
    bool m_enabled = true;
    std::atomic<uint64_t> m_dmxPackets{0};
    std::atomic<uint64_t> m_droppedPackets{0};
    std::atomic<uint64_t> m_polls{0};
};

} // namespace Tessarine::Core

#pragma once
// The live Enliven skeleton stream: one connection per (address, port)
// asked for, each a UDP receive thread and a double-buffered 59-bone sample
// of one skeleton. The receive thread drains its socket without decoding
// what arrives, so the samples keep what SetBoneSample wrote (zero unless
// set). The manager (one per render device) publishes every connection once
// per frame and drops those whose socket could not be opened.

#include "core/system/Socket.h"
#include "core/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

class EnlivenThread;

class EnlivenConnection {
public:
    static constexpr int32_t kNumBones = 59;
    static constexpr int32_t kFloatsPerSample = 6;

    EnlivenConnection() = default;
    ~EnlivenConnection();
    EnlivenConnection(const EnlivenConnection&) = delete;
    EnlivenConnection& operator=(const EnlivenConnection&) = delete;

    void SetBoneSample(int32_t bone, const float position[3], const float rotation[3]);
    // The front-half sample (zeros for a bone out of range).
    const float* GetSample(int32_t bone) const;
    void Publish();
    // True when there is no thread or its socket failed.
    bool HasFailed() const;
    void Stop();

    EnlivenThread* m_thread = nullptr;
    float m_samples[kNumBones][2][kFloatsPerSample] = {};
    int32_t m_frontIndex = 0;
    std::string m_address;
    int32_t m_port = 0;
};

class EnlivenThread : public Thread {
public:
    static constexpr int kReceiveBufferSize = 16384;

    EnlivenThread(EnlivenConnection* connection, const std::string& address, int32_t port);
    ~EnlivenThread() override;

    void Run() override;

    SocketClient m_socket;
    EnlivenConnection* m_connection;
    std::string m_address;
    int32_t m_port;
    bool m_connected = false;
    std::atomic<bool> m_failed{false};
    // Datagrams drained so far (not decoded).
    std::atomic<int64_t> m_packetsDrained{0};
};

class EnlivenManager {
public:
    EnlivenManager();
    ~EnlivenManager();
    EnlivenManager(const EnlivenManager&) = delete;
    EnlivenManager& operator=(const EnlivenManager&) = delete;

    static EnlivenManager* m_instance;

    // True at once when a connection for this address and port exists;
    // otherwise a new connection and thread (existing ones are kept).
    bool Connect(const std::string& address, int32_t port);
    // The first live connection (thread running, not failed) for the pair.
    EnlivenConnection* FindConnection(const std::string& address, int32_t port) const;
    // Per frame: drops failed connections (keeping the others' order), then
    // publishes the rest.
    void Update();

    size_t GetConnectionCount() const { return m_connections.size(); }
    EnlivenConnection* GetConnection(size_t i) const { return i < m_connections.size() ? m_connections[i] : nullptr; }

private:
    std::vector<EnlivenConnection*> m_connections;
};

} // namespace Tessarine::Core

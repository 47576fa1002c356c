#pragma once
// Our NatNet client: the connection to a motion-capture server over UDP.
//
// A command socket (bound to the local address, any port) sends the connect
// record and requests to the server's command port and receives the
// answers. Frames of data arrive on a data socket: with a multicast
// connection it is bound to the data port and joined to the multicast group
// on the local interface; with a unicast one it is bound to the local
// address and the data port (any port for 0) and keeps itself known to the
// server by sending a keep-alive to its command port once a second, so the
// server streams to it. A receiving thread reads both sockets, answers the
// waiting request and hands each decoded frame to the frame callback (on
// that thread).
//
// The sockets are the engine's UDP sockets (SocketServer bound to an address
// and port); each is shared by the receiving thread and the senders under
// the client's socket lock, since a send names its peer on the socket.
//
// Server discovery broadcasts the connect record to a command port and
// reports every server that answers, once per address, to its callback (on
// its own thread) until it is stopped or destroyed.

#include "core/system/NatNetPackets.h"
#include "core/system/Socket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessarine::Core::NatNet {

// The client's error numbers (0 is success).
enum ErrorCode : int32_t {
    kErrorOk = 0,
    kErrorInternal = 1,
    kErrorExternal = 2,
    kErrorNetwork = 3,
    kErrorOther = 4,
    kErrorInvalidArgument = 5,
    kErrorInvalidOperation = 6,
};

enum ConnectionType : int32_t { kConnectionMulticast = 0, kConnectionUnicast = 1 };

struct ConnectParams {
    ConnectionType m_connectionType = kConnectionMulticast;
    uint16_t m_serverCommandPort = 0; // 0: the default command port
    uint16_t m_serverDataPort = 0;    // 0: the default data port
    std::string m_serverAddress;
    std::string m_localAddress;       // empty: any interface
    std::string m_multicastAddress;   // empty: the default group
};

// What the server said of itself when it answered the connect record.
struct ServerDescription {
    bool m_hostPresent = false;
    std::string m_hostAddress;
    ServerInfo m_info;
};

struct DiscoveredServer {
    std::string m_serverAddress;
    std::string m_localAddress;
    uint16_t m_serverCommandPort = 0;
    ServerInfo m_info;
};

// The client's own log lines: level 2 information, 3 warning, 4 error.
using LogFunction = void (*)(int32_t level, const char* text);
void SetLogFunction(LogFunction function);

using FrameCallback = void (*)(const FrameOfData& frame, void* context);
using DiscoveryCallback = void (*)(const DiscoveredServer& server, void* context);

class Client {
public:
    Client();
    ~Client(); // disconnects

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Opens the sockets and waits for the server's answer to the connect
    // record (a few tries); any earlier connection is closed first.
    int32_t Connect(const ConnectParams& params);
    int32_t Disconnect();
    // Called on the receiving thread; null stops the calls.
    int32_t SetFrameReceivedCallback(FrameCallback callback, void* context);
    int32_t GetServerDescription(ServerDescription& description) const;
    // Sends the request text and waits for the server's response; the
    // answer's bytes into `answer`. An unrecognised request is an error.
    int32_t SendMessageAndWait(const std::string& request, std::vector<uint8_t>& answer);
    int32_t GetDataDescriptionList(DataDescriptions& descriptions);

    // How long one try waits for an answer, and how many tries are made.
    void SetRequestTimeout(int32_t milliseconds, int32_t tries);
    // From any thread: the request being waited for, and any made until the
    // next Connect, fail at once (no more tries).
    void CancelRequests();
    // Frames decoded and refused since the connection was made.
    uint64_t GetFramesReceived() const { return m_framesReceived; }
    uint64_t GetPacketsRefused() const { return m_packetsRefused; }

    bool IsConnected() const { return m_connected; }

private:
    void ReceiveLoop();
    void HandleDatagram(const uint8_t* data, size_t size, bool fromCommandSocket);
    int32_t Exchange(const std::vector<uint8_t>& packet, uint16_t answerId, std::vector<uint8_t>& answer);
    bool Send(SocketServer& socket, const std::vector<uint8_t>& packet, uint32_t address, uint16_t port);
    void CloseSockets();

    SocketServer m_commandSocket;
    SocketServer m_dataSocket;
    std::mutex m_socketMutex; // both sockets' peer address and handle
    int m_wakePipe[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_connected{false};
    ConnectParams m_params;
    uint32_t m_serverAddress = 0; // network byte order
    uint16_t m_serverCommandPort = 0;

    mutable std::mutex m_mutex; // the fields below
    std::condition_variable m_answered;
    std::mutex m_requestMutex; // one request at a time
    uint16_t m_awaitedId = 0xFFFF;
    // The server answers requests in the order they came, but says not which
    // one an answer is for: requests are numbered as sent and answers as
    // they arrive. A request takes only answers numbered from its first try
    // on, so a late answer to an earlier request that gave up is dropped
    // (and a request lost on the way costs the next one a try).
    uint64_t m_requestsSent = 0;
    uint64_t m_answersReceived = 0;
    uint64_t m_firstTry = 0;
    bool m_cancelled = false;
    bool m_haveAnswer = false;
    uint16_t m_answerId = 0;
    std::vector<uint8_t> m_answer;
    ServerDescription m_description;
    FrameCallback m_frameCallback = nullptr;
    void* m_frameContext = nullptr;

    int32_t m_timeoutMs = 500;
    int32_t m_tries = 3;
    std::atomic<uint64_t> m_framesReceived{0};
    std::atomic<uint64_t> m_packetsRefused{0};
};

class ServerDiscovery {
public:
    ServerDiscovery() = default;
    ~ServerDiscovery(); // stops

    ServerDiscovery(const ServerDiscovery&) = delete;
    ServerDiscovery& operator=(const ServerDiscovery&) = delete;

    // Broadcasts to the address (empty: 255.255.255.255) and command port
    // (0: the default) every half second.
    int32_t Start(DiscoveryCallback callback, void* context, const std::string& broadcastAddress = "",
                  uint16_t commandPort = 0);
    void Stop();

private:
    void Loop();

    SocketServer m_socket;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    DiscoveryCallback m_callback = nullptr;
    void* m_context = nullptr;
    uint32_t m_broadcastAddress = 0;
    uint16_t m_commandPort = 0;
    std::vector<std::string> m_seen;
};

// Our client's version, as the servers are told.
void GetVersion(uint8_t version[4]);

} // namespace Tessarine::Core::NatNet

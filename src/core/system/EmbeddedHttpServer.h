#pragma once
// A small self-contained HTTP/1.1 server: one listening TCP socket, one
// thread per accepted connection, one request per connection (answered with
// "Connection: close"). The owner supplies the callback that turns a parsed
// request into a response; the server sends it and closes.
//
// Bounded everywhere: at most a set number of connections at a time, and
// of those at most a smaller number from one client address (more are
// answered 503 and closed), a deadline for the whole request to arrive,
// bodies up to a limit (413 beyond, never allocated), and the parser's own
// limits (HttpRequest). It listens on loopback unless another address is set.
//
// Life: Listen (binds; port 0 picks a free one, GetPort tells it), then
// AcceptUntilStopped on the serving thread; Stop from any other thread ends
// the accept loop and waits until every connection thread has finished.
// Diagnostics go to the log ("System\EmbeddedHttpServer").

#include "core/system/HttpRequest.h"
#include "core/system/HttpResponse.h"
#include "core/system/LogRateLimit.h"
#include "core/system/Socket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tessarine::Core {

class HttpConnection;

class EmbeddedHttpServer {
public:
    static constexpr int32_t kDefaultMaxConnections = 32;
    static constexpr int32_t kDefaultMaxConnectionsPerClient = 8;
    static constexpr uint32_t kDefaultReceiveTimeoutMs = 10000;
    static constexpr size_t kReceiveChunkBytes = 16384;
    static constexpr const char* kServerName = "Embeddable Web Server/1.0.0";
    static constexpr const char* kLoopback = "127.0.0.1";

    // Called on a connection's thread; null means the callback answered the
    // request itself (nothing is sent).
    using ResponseCallback = std::unique_ptr<HttpResponse> (*)(EmbeddedHttpServer& server, const HttpRequest& request);
    // Runs the body on a new thread; false when no thread could be made.
    using ThreadStarter = std::function<bool(std::function<void()> body)>;

    EmbeddedHttpServer();
    // Stops a server that is still accepting.
    ~EmbeddedHttpServer();

    EmbeddedHttpServer(const EmbeddedHttpServer&) = delete;
    EmbeddedHttpServer& operator=(const EmbeddedHttpServer&) = delete;

    // Prepares the state; a second call warns and does nothing.
    void Initialise();
    bool IsInitialised() const { return m_initialised; }

    // Binds the listener on the bind address and port; false (logged) when
    // the socket cannot be made or bound.
    bool Listen(int port);
    // The accept loop on the bound listener: 0 after a normal stop, 1 when
    // nothing is listening.
    int AcceptUntilStopped();
    // Listen and the loop in one call.
    int AcceptOnPort(int port);
    // Ends the loop (from another thread) and waits until it and every
    // connection thread have finished. Warns when never initialised.
    void Stop();

    // The port the listener is bound to; 0 before Listen.
    int GetPort() const { return m_port; }
    // Dotted IPv4 address ("0.0.0.0" or "" for every interface); loopback by default.
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    const std::string& GetBindAddress() const { return m_bindAddress; }

    void SetCallback(ResponseCallback callback) { m_callback = callback; }
    void SetTag(void* tag) { m_tag = tag; }
    void* GetTag() const { return m_tag; }

    void SetMaxConnections(int32_t count) { m_maxConnections = count > 0 ? count : 1; }
    int32_t GetMaxConnections() const { return m_maxConnections; }
    // Connections one client address may hold at a time.
    void SetMaxConnectionsPerClient(int32_t count) { m_maxConnectionsPerClient = count > 0 ? count : 1; }
    int32_t GetMaxConnectionsPerClient() const { return m_maxConnectionsPerClient; }
    // The time a connection has for its whole request.
    void SetReceiveTimeout(uint32_t milliseconds) { m_receiveTimeoutMs = milliseconds; }
    uint32_t GetReceiveTimeout() const { return m_receiveTimeoutMs; }
    void SetMaxBodyBytes(uint64_t bytes) { m_maxBodyBytes = bytes; }
    uint64_t GetMaxBodyBytes() const { return m_maxBodyBytes; }
    // Replaces how connection threads are made (the default: 1 MiB stacks).
    void SetThreadStarter(ThreadStarter starter) { m_threadStarter = std::move(starter); }

    int32_t GetActiveConnections() const;
    bool ShouldRun() const { return m_shouldRun.load(std::memory_order_acquire); }

private:
    friend class HttpConnection;

    // Hands a new connection to a thread of its own, or refuses it.
    void StartConnection(std::unique_ptr<Socket> socket);
    void ConnectionEnded(uint32_t client);
    void CloseWakePipe();

    bool m_initialised = false;
    std::mutex m_listenerLock;
    SocketServer m_listener;
    std::string m_bindAddress = kLoopback;
    int m_port = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_shouldRun{false};
    void* m_tag = nullptr;
    ResponseCallback m_callback = nullptr;
    ThreadStarter m_threadStarter;

    std::mutex m_stopLock;
    std::condition_variable m_stopCondition;
    bool m_looping = false;

    mutable std::mutex m_connectionsLock;
    std::condition_variable m_connectionsCondition;
    int32_t m_activeConnections = 0;
    std::map<uint32_t, int32_t> m_clientConnections; // open connections by client address
    LogRateLimit m_refusals;                         // the records of refused connections, bounded

    int32_t m_maxConnections = kDefaultMaxConnections;
    int32_t m_maxConnectionsPerClient = kDefaultMaxConnectionsPerClient;
    uint32_t m_receiveTimeoutMs = kDefaultReceiveTimeoutMs;
    uint64_t m_maxBodyBytes = HttpRequest::kDefaultMaxBodyBytes;
};

} // namespace Tessarine::Core

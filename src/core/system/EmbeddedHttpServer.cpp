/*
 * Serves HTTP requests, one per connection and each on its own thread. The thread calling
 * AcceptOnPort listens and loops in AcceptUntilStopped; StartConnection counts each accepted
 * socket in, or refuses it with 503, and starts an HttpConnection that receives, lets the callback
 * answer, sends and closes. Stop clears the run flag, wakes the loop and waits while it closes the
 * listener and sees every connection counted out, so that none uses the server afterwards.
 * Listener, connection counts and loop state each have their own lock.
 */
#include "core/system/EmbeddedHttpServer.h"

#include "core/system/LogMessage.h"
#include "platform/os/NativeThread.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tessarine::Core {

namespace {

constexpr const char* kEmbeddedHttpServerSource = "System\\EmbeddedHttpServer";
// The accept loop and connections look at the stop flag at least this often.
constexpr int kPollSliceMs = 100;
// After an error answer, what the peer still sends is read and dropped for
// at most this long, so that closing does not reset the connection before
// the peer has read the answer.
constexpr int kLingerMs = 500;
constexpr size_t kLingerBytes = 256 * 1024;

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, so less than one left counts as none; the cap keeps the value
// within int for poll.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(std::min<long long>(left, 1 << 30)) : 0;
}

bool StartNativeThread(std::function<void()> body)
{
    // The object detaches the running thread when it goes.
    Platform::NativeThread thread;
    return thread.Start(std::move(body));
}

} // namespace

// ---------------------------------------------------------------------------
// One accepted connection, run on its own thread.

class HttpConnection {
public:
    // The server must outlive the connection's work: limits, callback and run flag are read
    // through the reference. The request gets the body limit here, before any byte is parsed.
    HttpConnection(EmbeddedHttpServer& server, std::unique_ptr<Socket> socket)
        : m_server(server), m_socket(std::move(socket)), m_request(server.GetMaxBodyBytes())
    {
    }

    void Run();

private:
    // Waits until the handle is ready for the events, within the deadline and
    // while the server runs.
    bool WaitFor(short events, Clock::time_point deadline);
    // Everything, or false (logged by the caller).
    bool SendAll(const char* data, size_t length);
    void Receive();
    void LogWarnings();
    void Respond();
    bool SendResponse(const HttpResponse& response);
    bool SendHeader(const HttpResponse& response, uint64_t bodyLength, const char* contentType);
    bool SendFile(const HttpResponse& response);
    void Linger();

    EmbeddedHttpServer& m_server;
    std::unique_ptr<Socket> m_socket;
    std::string m_host = "Unknown";
    std::string m_port = "Unknown";
    // One buffer serves receiving, sending files and lingering in turn, so the last received chunk
    // is there to be logged only as long as the later steps have not run.
    std::vector<char> m_buffer = std::vector<char>(EmbeddedHttpServer::kReceiveChunkBytes);
    size_t m_lastChunk = 0;
    uint64_t m_bytesReceived = 0;
    uint64_t m_bytesSent = 0;
    bool m_peerClosed = false;
    HttpRequest m_request;
};

bool HttpConnection::WaitFor(short events, Clock::time_point deadline)
{
    // Waiting goes in slices of kPollSliceMs, so a connection with 10 seconds to spare still
    // notices a stop within about 100 ms.
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left <= 0 || !m_server.ShouldRun()) return false;
        pollfd fd{m_socket->GetHandle(), events, 0};
        const int ready = poll(&fd, 1, std::min(left, kPollSliceMs));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool HttpConnection::SendAll(const char* data, size_t length)
{
    // One deadline covers the whole block, set by the receive timeout. SendFile calls once for
    // each chunk, so a long file gets fresh time with every chunk while a stalled peer still runs
    // out.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_server.GetReceiveTimeout());
    while (length > 0) {
        // MSG_NOSIGNAL turns writing to a closed connection into an EPIPE error; without it
        // SIGPIPE would by default end the process.
        const ssize_t n = send(m_socket->GetHandle(), data, length, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            length -= size_t(n);
            m_bytesSent += uint64_t(n);
            continue;
        }
        // A full send buffer or an interruption is no failure: wait for room, then send the rest.
        // Each partial send has already moved data and length on.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && WaitFor(POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

void HttpConnection::Receive()
{
    // The deadline covers the whole request and is not renewed by arriving bytes, so a peer that
    // sends one byte at a time cannot stretch this phase past the timeout.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_server.GetReceiveTimeout());
    while (!m_request.IsComplete()) {
        if (!WaitFor(POLLIN, deadline)) {
            if (m_server.ShouldRun())
                TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                        << "Request from " << m_host << ":" << m_port << " timed out after "
                        << m_server.GetReceiveTimeout() << " ms";
            return;
        }
        const ssize_t n = recv(m_socket->GetHandle(), m_buffer.data(), m_buffer.size(), 0);
        // Zero bytes means an orderly close by the peer. What was parsed so far stays incomplete,
        // and Run sends no answer.
        if (n == 0) {
            m_peerClosed = true;
            return;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return;
        }
        m_lastChunk = size_t(n);
        m_bytesReceived += uint64_t(n);
        m_request.Parse(m_buffer.data(), size_t(n));
    }
}

// Called whether or not the request is complete. Apart from a body announced as too large, which
// Respond answers without the callback, these are warnings only, and a complete request is still
// handled in its shortened form.
void HttpConnection::LogWarnings()
{
    const std::string from = m_host + ":" + m_port;
    auto warn = [](const std::string& text) { TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false") << text; };
    if (m_request.m_headerPoolExhausted)
        warn("Warning: Request from " + from +
             " exhausted the header string pool so some information will be lost. You can try increasing "
             "REQUEST_HEADERS_MAX_MEMORY which is currently " +
             std::to_string(HttpRequest::kHeaderPoolBytes) + " bytes");
    if (m_request.m_tooManyHeaders)
        warn("Warning: Request from " + from +
             " had too many headers and we dropped some. You can try increasing REQUEST_MAX_HEADERS which is "
             "currently " +
             std::to_string(HttpRequest::kMaxHeaders));
    if (m_request.m_methodTruncated)
        warn("Warning: Request from " + from + " method was truncated to " + m_request.m_method);
    if (m_request.m_pathTruncated) warn("Warning: Request from " + from + " path was truncated to " + m_request.m_rawPath);
    if (m_request.m_versionTruncated)
        warn("Warning: Request from " + from + " version was truncated to " + m_request.m_version);
    if (m_request.m_bodyTruncated)
        warn("Warning: Request from " + from + " body was truncated to " + std::to_string(m_request.m_body.size()) +
             " bytes");
    if (m_request.m_bodyTooLarge)
        warn("Warning: Request from " + from + " announced a body of " +
             std::to_string(m_request.m_expectedBodyLength) + " bytes; at most " +
             std::to_string(m_server.GetMaxBodyBytes()) + " are accepted");
}

// Connection: close goes out with each of these headers because a connection carries one request.
// m_extraHeaders is put in verbatim just before the blank line, so each of its lines must end with
// its own CR LF.
bool HttpConnection::SendHeader(const HttpResponse& response, uint64_t bodyLength, const char* contentType)
{
    char length[32];
    std::snprintf(length, sizeof(length), "%llu", static_cast<unsigned long long>(bodyLength));
    const std::string header = "HTTP/1.1 " + std::to_string(response.m_code) + " " + response.m_statusText +
                               "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + length +
                               "\r\nServer: " + EmbeddedHttpServer::kServerName + "\r\nConnection: close\r\n" +
                               response.m_extraHeaders + "\r\n";
    if (SendAll(header.data(), header.size())) return true;
    TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
            << "Failed to respond to " << m_host << ":" << m_port
            << " because we could not send the HTTP response *header*. errno = " << errno;
    return false;
}

bool HttpConnection::SendResponse(const HttpResponse& response)
{
    if (!SendHeader(response, response.m_body.size(), response.m_contentType.c_str())) return false;
    if (SendAll(response.m_body.data(), response.m_body.size())) return true;
    TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
            << "Failed to respond to " << m_host << ":" << m_port
            << " because we could not send the HTTP response *body*. errno = " << errno;
    return false;
}

bool HttpConnection::SendFile(const HttpResponse& response)
{
    FILE* file = std::fopen(response.m_fileToSend.c_str(), "rb");
    if (!file) return SendResponse(*HttpResponse::NotFound(m_request.m_decodedPath.c_str()));
    // The checks that can still turn into a 500 come before the header: once status and length are
    // out, no error answer can follow. This closes the file, so callers must return at once.
    auto fail = [&](const char* detail) {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Instead of satisfying the request for '" << m_request.m_decodedPath
                << "' we encountered an error and will return 500 Internal Error";
        std::fclose(file);
        return SendResponse(*HttpResponse::InternalError(detail));
    };
    std::string contentType = response.m_contentType;
    if (contentType.empty()) {
        // Without a given type, the file name and up to 100 first bytes decide it. The position is
        // put back to the start further down, so these bytes are sent as well.
        unsigned char first[100];
        const size_t count = std::fread(first, 1, sizeof(first), file);
        if (std::ferror(file)) return fail("fread for MIME type detection failed");
        contentType = HttpResponse::DetectMimeType(response.m_fileToSend, first, count);
    }
    if (std::fseek(file, 0, SEEK_END) != 0) return fail("fseek to end of file failed");
    const long size = std::ftell(file);
    if (size < 0) return fail("ftell to determine file length failed");
    if (std::fseek(file, 0, SEEK_SET) != 0) return fail("fseek to beginning of file to start sending failed");
    if (!SendHeader(response, uint64_t(size), contentType.c_str())) {
        std::fclose(file);
        return false;
    }
    uint64_t left = uint64_t(size);
    while (left > 0) {
        // At most the announced length is sent, even if the file has grown since. If it has
        // shrunk, fread gives 0, the loop ends and the peer sees a body shorter than its
        // Content-Length.
        const size_t n = std::fread(m_buffer.data(), 1, std::min<uint64_t>(left, m_buffer.size()), file);
        if (n == 0 || !SendAll(m_buffer.data(), n)) break;
        left -= n;
    }
    std::fclose(file);
    return left == 0;
}

void HttpConnection::Respond()
{
    std::unique_ptr<HttpResponse> response;
    // A body over the limit is refused here, so the callback never sees it.
    if (m_request.m_bodyTooLarge) response = HttpResponse::PayloadTooLarge();
    else if (EmbeddedHttpServer::ResponseCallback callback = m_server.m_callback) response = callback(m_server, m_request);
    // A null response sends nothing. Otherwise a body wins over a file when both are set.
    if (!response) {
        TESS_LOG(LogLevel::Info, kEmbeddedHttpServerSource, "false")
                << m_host << ":" << m_port
                << ": You have returned a NULL response - I'm assuming you took over the request handling yourself.";
    } else if (!response->m_body.empty()) {
        SendResponse(*response);
    } else if (!response->m_fileToSend.empty()) {
        SendFile(*response);
    } else {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Error: the request for '" << m_request.m_decodedPath
                << "' failed because there was neither a response body nor a filenameToSend";
    }
}

void HttpConnection::Linger()
{
    // Only the sending side is closed first: the peer sees the end of the answer while its
    // remaining bytes are still read.
    shutdown(m_socket->GetHandle(), SHUT_WR);
    if (m_peerClosed) return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kLingerMs);
    size_t dropped = 0;
    while (dropped < kLingerBytes && WaitFor(POLLIN, deadline)) {
        const ssize_t n = recv(m_socket->GetHandle(), m_buffer.data(), m_buffer.size(), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
        if (n > 0) dropped += size_t(n);
    }
}

void HttpConnection::Run()
{
    // Room for either address family. The numeric flags avoid a name lookup, which could hold up
    // the request; on failure both names stay "Unknown".
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(peer);
    char host[128] = "Unknown";
    char port[32] = "Unknown";
    if (getpeername(m_socket->GetHandle(), reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
        getnameinfo(reinterpret_cast<sockaddr*>(&peer), peerLength, host, sizeof(host), port, sizeof(port),
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        m_host = host;
        m_port = port;
    }
    Receive();
    LogWarnings();
    if (m_request.IsComplete()) {
        Respond();
        // Bytes beyond the request (or an unread body) are still coming.
        if (m_request.m_bodyTooLarge || m_request.m_bodyTruncated) Linger();
    } else if (m_server.ShouldRun()) {
        const size_t shown = std::min<size_t>(m_lastChunk, 1024);
        TESS_LOG(LogLevel::Info, kEmbeddedHttpServerSource, "false")
                << "No request found from " << m_host << ":" << m_port
                << "? Closing connection. Here's the last bytes we received in the request (length " << m_lastChunk
                << "). The total bytes received on this connection: " << m_bytesReceived << " :\n"
                << std::string(m_buffer.data(), shown);
    }
    // The socket closes with the connection, once it is counted out.
}

// ---------------------------------------------------------------------------

EmbeddedHttpServer::EmbeddedHttpServer() : m_threadStarter(StartNativeThread) {}

EmbeddedHttpServer::~EmbeddedHttpServer()
{
    // Stop must come before the pipe is closed, since the accept loop polls its read end until it
    // leaves.
    if (m_initialised) Stop();
    CloseWakePipe();
}

void EmbeddedHttpServer::CloseWakePipe()
{
    if (m_wakeRead >= 0) close(m_wakeRead);
    if (m_wakeWrite >= 0) close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
}

void EmbeddedHttpServer::Initialise()
{
    if (m_initialised) {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Warning: The server " << static_cast<const void*>(this)
                << " was already initialized. Not re-initializing...";
        return;
    }
    int fds[2];
    // Non-blocking, so that a write in Stop cannot hang on a full pipe; close-on-exec, so that
    // programs started by this process do not inherit it.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    } else {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false") << "no wake-up pipe: Stop ends the loop within "
                                                      << kPollSliceMs << " ms";
    }
    {
        std::lock_guard<std::mutex> lock(m_connectionsLock);
        m_activeConnections = 0;
    }
    m_shouldRun.store(true, std::memory_order_release);
    m_initialised = true;
}

bool EmbeddedHttpServer::Listen(int port)
{
    std::lock_guard<std::mutex> lock(m_listenerLock);
    m_listener.SetBindAddress(m_bindAddress == "0.0.0.0" ? std::string() : m_bindAddress);
    if (!m_listener.Listen(port, SOMAXCONN, nullptr, Socket::kModeNonBlocking, false)) {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Could not bind to " << (m_bindAddress.empty() ? "0.0.0.0" : m_bindAddress) << ":" << port
                << " errno = " << errno;
        return false;
    }
    // Read back from the listener because binding to port 0 lets the system choose the port.
    m_port = m_listener.GetLocalPort();
    TESS_LOG(LogLevel::Info, kEmbeddedHttpServerSource, "")
            << "Listening for connections on " << (m_bindAddress.empty() ? "0.0.0.0" : m_bindAddress) << ":"
            << m_port;
    return true;
}

// Blocks the calling thread until Stop. Gives 1 when listening failed and 0 once the loop has
// ended.
int EmbeddedHttpServer::AcceptOnPort(int port)
{
    if (!m_initialised) Initialise();
    if (!Listen(port)) return 1;
    return AcceptUntilStopped();
}

int EmbeddedHttpServer::AcceptUntilStopped()
{
    {
        // The run flag is checked and m_looping set under the lock Stop holds while clearing the
        // flag. Either Stop finds the loop running and waits for it, or the loop finds the flag
        // cleared and never starts.
        std::lock_guard<std::mutex> lock(m_stopLock);
        if (!m_initialised || !ShouldRun()) return 0;
        m_looping = true;
    }
    int listenerHandle;
    {
        std::lock_guard<std::mutex> lock(m_listenerLock);
        // The handle is copied so that poll runs without the lock. It stays open meanwhile, as
        // Stop closes the listener only after the loop has ended.
        listenerHandle = m_listener.GetHandle();
    }
    int result = listenerHandle == Socket::kNoHandle ? 1 : 0;
    while (result == 0 && ShouldRun()) {
        pollfd fds[2] = {{listenerHandle, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        const int ready = poll(fds, m_wakeRead >= 0 ? 2 : 1, kPollSliceMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                    << "exiting because accept failed (probably interrupted) errno = " << errno;
            break;
        }
        if (ready == 0 || !(fds[0].revents & POLLIN) || !ShouldRun()) continue;
        Socket* accepted;
        {
            std::lock_guard<std::mutex> lock(m_listenerLock);
            accepted = m_listener.Accept();
        }
        if (accepted) StartConnection(std::unique_ptr<Socket>(accepted));
    }
    {
        // The order matters: closing the listener stops new clients, then the connections still
        // running are waited for because their threads use this server, and only then is Stop let
        // go.
        std::lock_guard<std::mutex> lock(m_listenerLock);
        m_listener.Close();
    }
    {
        std::unique_lock<std::mutex> lock(m_connectionsLock);
        m_connectionsCondition.wait(lock, [this] { return m_activeConnections == 0; });
    }
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_looping = false;
        // Notified under the lock, so that Stop cannot return, and the server be destroyed, while
        // the condition is still in use here.
        m_stopCondition.notify_all();
    }
    return result;
}

void EmbeddedHttpServer::StartConnection(std::unique_ptr<Socket> socket)
{
    // Connections are counted by IPv4 address, without the port; peers whose address cannot be
    // read share the key 0.
    sockaddr_in peer{};
    socklen_t peerLength = sizeof(peer);
    const uint32_t client =
        getpeername(socket->GetHandle(), reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 ? peer.sin_addr.s_addr : 0;
    {
        std::lock_guard<std::mutex> lock(m_connectionsLock);
        const auto held = m_clientConnections.find(client);
        // With a limit of 4 per client, a fifth connection from one address is refused even when
        // the server has room.
        const bool clientFull = held != m_clientConnections.end() && held->second >= m_maxConnectionsPerClient;
        if (m_activeConnections >= m_maxConnections || clientFull) {
            uint64_t quiet = 0;
            if (m_refusals.Admit(quiet))
                TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                        << "refusing a connection: "
                        << (clientFull ? "its client holds " + std::to_string(held->second) + ", the limit per client"
                                       : std::to_string(m_activeConnections) + " are open, the limit")
                        << LogRateLimit::QuietText(quiet);
            const std::unique_ptr<HttpResponse> busy = HttpResponse::ServiceUnavailable();
            // One best-effort send that never waits: this runs on the accept loop with the
            // connections lock held, so waiting for a slow peer would hold up everyone.
            const std::string text = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + busy->m_contentType +
                                     "\r\nContent-Length: " + std::to_string(busy->m_body.size()) +
                                     "\r\nServer: " + kServerName + "\r\nConnection: close\r\n\r\n" + busy->m_body;
            (void)send(socket->GetHandle(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            return;
        }
        // Counted in before the thread starts, so that ConnectionEnded always has something to
        // take back and the loop's end cannot miss this connection.
        ++m_activeConnections;
        ++m_clientConnections[client];
    }
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
    const bool started = m_threadStarter && m_threadStarter([this, connection, client]() mutable {
        connection->Run();
        // Counted out before the socket closes with the connection: a peer
        // that sees it closed and connects again finds its place free.
        ConnectionEnded(client);
        connection.reset();
    });
    if (!started) {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Whoa! Failed to create a thread for routine " << static_cast<const void*>(this);
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Error while creating thread after accepting new connection! Continuing...";
        // Counted out first, then the connection (and its socket) goes with
        // the last reference: whoever sees it closed sees the count lowered.
        ConnectionEnded(client);
        connection.reset();
    }
}

void EmbeddedHttpServer::ConnectionEnded(uint32_t client)
{
    std::lock_guard<std::mutex> lock(m_connectionsLock);
    --m_activeConnections;
    const auto held = m_clientConnections.find(client);
    // The entry goes with the client's last connection, so the map holds only clients that are
    // connected now.
    if (held != m_clientConnections.end() && --held->second <= 0) m_clientConnections.erase(held);
    m_connectionsCondition.notify_all();
}

int32_t EmbeddedHttpServer::GetActiveConnections() const
{
    std::lock_guard<std::mutex> lock(m_connectionsLock);
    return m_activeConnections;
}

// Returns once a running loop and its connections have ended. It must not be called from the
// response callback: the loop waits for that connection, and the connection would be waiting here.
void EmbeddedHttpServer::Stop()
{
    if (!m_initialised) {
        TESS_LOG(LogLevel::Warning, kEmbeddedHttpServerSource, "false")
                << "Warning: Server " << static_cast<const void*>(this)
                << " was never initialized and you tried to stop it. Ignoring...";
        return;
    }
    std::unique_lock<std::mutex> lock(m_stopLock);
    // The flag is cleared before the byte is written, so a loop woken by it finds the flag down.
    // The loop never reads the byte: the pipe just stays readable, and that is enough.
    m_shouldRun.store(false, std::memory_order_release);
    if (m_wakeWrite >= 0) {
        const char wake = 1;
        (void)!write(m_wakeWrite, &wake, 1);
    }
    m_stopCondition.wait(lock, [this] { return !m_looping; });
    lock.unlock();
    std::lock_guard<std::mutex> listenerLock(m_listenerLock);
    m_listener.Close();
}

} // namespace Tessarine::Core

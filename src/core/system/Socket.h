#pragma once
// The engine's thin wrapper over IPv4 TCP and UDP sockets (POSIX).
//
// A Socket without a handle does nothing: every operation returns 0, false
// or an empty text. Copies share the handle; the last copy destroyed closes
// it. Receiving is non-blocking (mode 1) or waits at most one second (any
// other mode); sending gives up after a bounded number of failures, and
// never raises SIGPIPE on a peer that closed its end (the send reports the
// connection loss instead).
//
// Failures are a false, 0, -1 or null result and a log record ("System\Socket");
// nothing throws, so device and comms threads survive a refused socket.
//
// Errors are errno values. Code written against WinSock error numbers maps
// them with ErrnoFromWinSockError; the connection-loss set is the WinSock
// one (network down or reset, connection aborted or reset, not connected,
// shut down, host unreachable) plus EPIPE, POSIX's word for a send to a
// closed connection.
//
// A socket object is used by one thread at a time. The count of live
// Socket objects (of every class) is process-wide and thread-safe.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

// errno for a WinSock error number (10035 -> EWOULDBLOCK...); 0 when unknown.
int ErrnoFromWinSockError(int winsockError);
// The WinSock twin of an errno value; 0 when it has none.
int WinSockErrorFromErrno(int error);
// True for the errors that mean the connection is gone.
bool IsConnectionLossError(int error);

// Raises the live-socket count without making a socket; StopSockets lowers it
// again (never below 0).
void StartSockets();
void StopSockets();

class Socket {
public:
    static constexpr int kNoHandle = -1;
    static constexpr int kModeNonBlocking = 1;
    // A line longer than this ends ReceiveLine early (logged).
    static constexpr size_t kMaxLineLength = 64 * 1024;
    // ReceiveAvailable returns at most this much per call; the rest waits.
    static constexpr size_t kMaxAvailableLength = 1024 * 1024;
    static constexpr int kMaxSendFailures = 10;

    // No handle, mode 1.
    Socket();
    // Adopts an open handle (an accepted connection): mode 1, zero peer address.
    explicit Socket(int handle);
    // Shares the handle.
    Socket(const Socket& other);
    Socket& operator=(const Socket& other);
    virtual ~Socket();

    // The number of Socket objects alive in the process (plus StartSockets
    // references).
    static int GetLiveCount();

    // Reads at most size bytes into buffer and stores the sender as the peer
    // address. Mode 1 reads only what waits (0 when nothing does); other modes
    // wait up to one second. -1 on a connection loss (and when the waiting
    // count cannot be read), 0 on other errors.
    int ReceiveFrom(void* buffer, int size);
    // Sends to the peer address (ignored by connected TCP sockets). The bytes
    // sent, 0 when a send moved nothing, -1 on a connection loss or after ten
    // would-blocks.
    int SendTo(const void* data, int length);
    // One byte at a time up to and including a newline, or what came before
    // the peer closed; empty on an error. At most kMaxLineLength bytes.
    std::string ReceiveLine();
    // Everything that waits, read in blocks of 1024; at most kMaxAvailableLength.
    std::string ReceiveAvailable();
    // text + "\n" in one send; the result is not reported.
    void SendLine(std::string text);
    void Send(const std::string& text);
    // Closes the handle; the object keeps the value (operations then fail).
    void Close();

    int GetHandle() const { return m_handle; }
    bool HasHandle() const { return m_handle != kNoHandle; }
    int GetMode() const { return m_mode; }
    const sockaddr_in& GetPeerAddress() const { return m_peerAddress; }
    void SetPeerAddress(const sockaddr_in& address) { m_peerAddress = address; }
    // The local port the handle is bound to (host order); 0 without one.
    int GetLocalPort() const;

protected:
    // Replaces the handle: releases the old one as the destructor does and
    // starts a new shared count for the new one.
    void ResetHandle(int handle);
    bool IsStream() const { return m_stream; }
    void SetStream(bool stream) { m_stream = stream; }

    int m_handle = kNoHandle;
    std::atomic<int32_t>* m_sharedCount;
    int32_t m_mode = kModeNonBlocking;
    sockaddr_in m_peerAddress{};

private:
    void ReleaseHandle();

    bool m_stream = false;
};

class SocketServer : public Socket {
public:
    SocketServer() = default;

    // Binds to the bind address (loopback unless set) and port; mode 1 makes
    // the handle non-blocking. TCP then listens with the backlog. The window
    // (a notification target elsewhere) is not used here. Port 0 picks a free
    // port (GetLocalPort). False, with a record, when the socket cannot be
    // made or bound.
    bool Listen(int port, int backlog, void* window, int mode, bool udp);
    // A new accepted connection the caller owns, or null when none waits.
    Socket* Accept();

    // Dotted IPv4 address to bind to; "" or "0.0.0.0" means every interface.
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    const std::string& GetBindAddress() const { return m_bindAddress; }
    int GetPort() const { return m_port; }

private:
    int32_t m_port = 0;
    std::string m_bindAddress = "127.0.0.1";
};

class SocketClient : public Socket {
public:
    SocketClient() = default;

    // TCP: a blocking connect to host:port. UDP: the peer becomes host:port
    // ("broadcast": 0.0.0.0:port, nothing resolved) and the socket is bound to
    // the machine's first IPv4 address with a free port. Mode becomes 1.
    // False, with the error text on the debugger output, on failure; the
    // object can try again.
    bool Connect(const std::string& host, int port, bool udp);

    const std::string& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }

private:
    std::string m_host;
    int32_t m_port = 0;
};

// A read set of up to 64 sockets.
class SocketSet {
public:
    static constexpr int kMaxHandles = 64;

    // Waits until first (or second, when given) can be read: 1 microsecond
    // when poll is 1, else without limit. False, with a record, when the wait
    // fails ("Error in select"); then nothing is set.
    bool Select(Socket* first, Socket* second, int poll);
    bool IsSet(const Socket* socket) const;

private:
    int m_handles[kMaxHandles] = {};
    bool m_ready[kMaxHandles] = {};
    int m_count = 0;
};

} // namespace Tessarine::Core

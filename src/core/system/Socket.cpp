/*
 * Wraps POSIX sockets in objects that can be copied. Copies share one descriptor through a counter
 * on the heap, and the last holder closes it; a separate process-wide count follows the objects
 * themselves. Listen and Connect install a new descriptor through ResetHandle, and Accept hands
 * each connection out as a new Socket. The send and receive methods reduce errno values to short
 * results, and SocketSet tells which of up to two sockets can be read.
 */
#include "core/system/Socket.h"

#include "core/system/LogMessage.h"
#include "platform/os/DebugOutput.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace Tessarine::Core {

namespace {

constexpr const char* kSocketSource = "System\\Socket";

// Counts living Socket objects, copies included, plus StartSockets calls not yet matched by
// StopSockets; it does not count open descriptors.
std::mutex g_liveCountLock;
int g_liveCount = 0;

void RaiseLiveCount()
{
    std::lock_guard<std::mutex> lock(g_liveCountLock);
    ++g_liveCount;
}

void LowerLiveCount()
{
    std::lock_guard<std::mutex> lock(g_liveCountLock);
    if (g_liveCount > 0) --g_liveCount;
}

struct ErrorTwin {
    int winsock;
    int posix;
};

// WinSock's numbers and their errno twins.
constexpr ErrorTwin kErrorTwins[] = {
        {10004, EINTR},        {10009, EBADF},        {10013, EACCES},          {10014, EFAULT},
        {10022, EINVAL},       {10024, EMFILE},       {10035, EWOULDBLOCK},     {10036, EINPROGRESS},
        {10037, EALREADY},     {10038, ENOTSOCK},     {10039, EDESTADDRREQ},    {10040, EMSGSIZE},
        {10041, EPROTOTYPE},   {10042, ENOPROTOOPT},  {10043, EPROTONOSUPPORT}, {10045, EOPNOTSUPP},
        {10047, EAFNOSUPPORT}, {10048, EADDRINUSE},   {10049, EADDRNOTAVAIL},   {10050, ENETDOWN},
        {10051, ENETUNREACH},  {10052, ENETRESET},    {10053, ECONNABORTED},    {10054, ECONNRESET},
        {10055, ENOBUFS},      {10056, EISCONN},      {10057, ENOTCONN},        {10058, ESHUTDOWN},
        {10060, ETIMEDOUT},    {10061, ECONNREFUSED}, {10064, EHOSTDOWN},       {10065, EHOSTUNREACH},
};

void WriteErrorText(int error)
{
    std::string text = std::strerror(error);
    text += '\n';
    Platform::OutputDebugString(text.c_str());
}

bool IsWouldBlock(int error) { return error == EWOULDBLOCK || error == EAGAIN; }

bool SetNonBlocking(int handle)
{
    int on = 1;
    return ioctl(handle, FIONBIO, &on) == 0;
}

// The first IPv4 address a name resolves to.
bool ResolveIPv4(const std::string& host, in_addr& address)
{
    addrinfo hints{};
    // Limits the answer to IPv4, which makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
    address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

} // namespace

int ErrnoFromWinSockError(int winsockError)
{
    for (const ErrorTwin& twin : kErrorTwins)
        if (twin.winsock == winsockError) return twin.posix;
    return 0;
}

int WinSockErrorFromErrno(int error)
{
    // The table lists only EWOULDBLOCK, so EAGAIN is folded into it and both give 10035.
    if (error == EAGAIN) error = EWOULDBLOCK;
    for (const ErrorTwin& twin : kErrorTwins)
        if (twin.posix == error) return twin.winsock;
    return 0;
}

// Picks the errors that ReceiveFrom and SendTo report as -1. EPIPE belongs here because sends use
// MSG_NOSIGNAL and so see a broken connection as an error code.
bool IsConnectionLossError(int error)
{
    switch (error) {
    case ENETDOWN:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ENOTCONN:
    case ESHUTDOWN:
    case EHOSTUNREACH:
    case EPIPE:
        return true;
    default:
        return false;
    }
}

void StartSockets() { RaiseLiveCount(); }

void StopSockets() { LowerLiveCount(); }

// ---------------------------------------------------------------------------
// Socket

Socket::Socket() : m_sharedCount(new std::atomic<int32_t>(1)) { RaiseLiveCount(); }

// Takes over the descriptor: the last holder closes it. The kernel is asked for the type because
// m_stream decides whether SendTo uses send or sendto.
Socket::Socket(int handle) : m_handle(handle), m_sharedCount(new std::atomic<int32_t>(1))
{
    RaiseLiveCount();
    if (handle >= 0) {
        int type = 0;
        socklen_t length = sizeof(type);
        m_stream = getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
    }
}

Socket::Socket(const Socket& other)
    : m_handle(other.m_handle)
    , m_sharedCount(other.m_sharedCount)
    , m_mode(other.m_mode)
    , m_peerAddress(other.m_peerAddress)
    , m_stream(other.m_stream)
{
    m_sharedCount->fetch_add(1);
    RaiseLiveCount();
}

Socket& Socket::operator=(const Socket& other)
{
    // A shared counter means the same descriptor, so nothing is released, and mode and peer
    // address stay as they are. Past this test the counters differ, so ReleaseHandle cannot close
    // what other holds.
    if (this == &other || m_sharedCount == other.m_sharedCount) return *this;
    ReleaseHandle();
    m_handle = other.m_handle;
    m_sharedCount = other.m_sharedCount;
    m_sharedCount->fetch_add(1);
    m_mode = other.m_mode;
    m_peerAddress = other.m_peerAddress;
    m_stream = other.m_stream;
    return *this;
}

Socket::~Socket()
{
    ReleaseHandle();
    LowerLiveCount();
}

// Leaves m_sharedCount null, so the caller must set a new counter at once or be the destructor; a
// second call would dereference null.
void Socket::ReleaseHandle()
{
    if (m_sharedCount->fetch_sub(1) == 1) {
        if (m_handle != kNoHandle) close(m_handle);
        delete m_sharedCount;
    }
    m_sharedCount = nullptr;
    m_handle = kNoHandle;
}

// Only this object moves to the new descriptor, which it then owns; copies keep the old one.
// Passing kNoHandle empties the object but still gives it a valid counter.
void Socket::ResetHandle(int handle)
{
    ReleaseHandle();
    m_sharedCount = new std::atomic<int32_t>(1);
    m_handle = handle;
}

int Socket::GetLiveCount()
{
    std::lock_guard<std::mutex> lock(g_liveCountLock);
    return g_liveCount;
}

int Socket::GetLocalPort() const
{
    if (m_handle == kNoHandle) return 0;
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
}

// Returns the bytes read, -1 when the connection is lost or FIONREAD fails, and 0 otherwise: no
// data, a timeout, an orderly close or another error.
int Socket::ReceiveFrom(void* buffer, int size)
{
    if (m_handle == kNoHandle || !buffer || size <= 0) return 0;
    int wanted = size;
    int flags = 0;
    if (m_mode == kModeNonBlocking) {
        // Set on each call, since Connect stores the non-blocking mode without switching the
        // descriptor.
        SetNonBlocking(m_handle);
        int waiting = 0;
        if (ioctl(m_handle, FIONREAD, &waiting) != 0) return -1;
        if (waiting < wanted) wanted = waiting;
        if (wanted <= 0) {
            if (m_stream) return 0;
            // Nothing waits, or a zero-length datagram does (take it so it
            // does not block the queue), or one came since FIONREAD looked:
            // read with the whole buffer so that one is returned, not lost.
            wanted = size;
            flags = MSG_DONTWAIT;
        }
    } else {
        timeval timeout{};
        // Bounds a blocking read to one second; the timeout arrives as EAGAIN, which is no
        // connection loss, and gives 0.
        timeout.tv_sec = 1;
        setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    const ssize_t n = recvfrom(m_handle, buffer, size_t(wanted), flags, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return IsConnectionLossError(errno) ? -1 : 0;
    // Remembers the sender, so that SendTo on a datagram socket answers the last one heard. from
    // starts zeroed, so a call that fills in no address leaves the peer as it was.
    if (length >= sizeof(sockaddr_in) && from.sin_family == AF_INET) m_peerAddress = from;
    return int(n);
}

// Repeats until all is sent, retrying at once without waiting. Would-block results add up over the
// whole call and end it with -1 at kMaxSendFailures; other errors count only in a row, and at that
// limit the bytes sent so far are returned.
int Socket::SendTo(const void* data, int length)
{
    if (m_handle == kNoHandle || !data) return 0;
    const char* rest = static_cast<const char*>(data);
    int sent = 0;
    int wouldBlocks = 0;
    int otherErrors = 0;
    while (length > 0 && otherErrors < kMaxSendFailures && wouldBlocks < kMaxSendFailures) {
        ssize_t n;
        if (m_stream) n = send(m_handle, rest, size_t(length), MSG_NOSIGNAL);
        else
            n = sendto(m_handle, rest, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&m_peerAddress),
                       sizeof(m_peerAddress));
        if (n > 0) otherErrors = 0;
        else if (n == 0) return 0;
        else {
            const int error = errno;
            if (IsWouldBlock(error)) {
                if (++wouldBlocks == kMaxSendFailures) return -1;
            } else if (IsConnectionLossError(error)) {
                return -1;
            } else {
                ++otherErrors;
            }
            // Without this the -1 of a failed call would step rest backwards and raise length.
            n = 0;
        }
        rest += n;
        length -= int(n);
        sent += int(n);
    }
    return sent;
}

// Reads byte by byte so that nothing after the line end is taken from the socket. The '\n' stays
// in the result, so a non-empty text without it was cut short by the close or by the length limit;
// an error gives an empty text.
std::string Socket::ReceiveLine()
{
    std::string line;
    if (m_handle == kNoHandle) return line;
    while (line.size() < kMaxLineLength) {
        char c;
        const ssize_t n = recv(m_handle, &c, 1, 0);
        if (n == 0) return line;
        if (n < 0) return std::string();
        line += c;
        if (c == '\n') return line;
    }
    TESS_LOG(LogLevel::Warning, kSocketSource, "line.size() < kMaxLineLength")
            << "line longer than " << kMaxLineLength << " bytes, returned in parts";
    return line;
}

std::string Socket::ReceiveAvailable()
{
    std::string text;
    if (m_handle == kNoHandle) return text;
    char block[1024];
    for (;;) {
        int waiting = 0;
        if (ioctl(m_handle, FIONREAD, &waiting) != 0 || waiting <= 0) break;
        if (text.size() >= kMaxAvailableLength) {
            TESS_LOG(LogLevel::Warning, kSocketSource, "text.size() < kMaxAvailableLength")
                    << "more than " << kMaxAvailableLength << " bytes waiting; the rest is read next time";
            break;
        }
        // Asking for no more than is waiting keeps recv from blocking; 3000 waiting bytes, with
        // room under the limit, go in as 1024, 1024 and 952.
        size_t wanted = std::min(size_t(waiting), sizeof(block));
        wanted = std::min(wanted, kMaxAvailableLength - text.size());
        const ssize_t n = recv(m_handle, block, wanted, 0);
        if (n <= 0) break;
        text.append(block, size_t(n));
    }
    return text;
}

void Socket::SendLine(std::string text)
{
    if (m_handle == kNoHandle) return;
    text += '\n';
    (void)send(m_handle, text.data(), text.size(), MSG_NOSIGNAL);
}

void Socket::Send(const std::string& text)
{
    if (m_handle == kNoHandle) return;
    (void)send(m_handle, text.data(), text.size(), MSG_NOSIGNAL);
}

void Socket::Close()
{
    // The handle value stays in the object (and its copies), so the number
    // must not be handed out again while they live: the socket is closed by
    // putting /dev/null in its place, where every socket call fails; the last
    // copy's destructor releases the number.
    if (m_handle == kNoHandle) return;
    const int placeholder = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (placeholder >= 0) {
        // Swaps the target of the existing number in one step, so every copy sees the closed
        // socket and no other thread can be given the number in between.
        dup2(placeholder, m_handle);
        close(placeholder);
    } else {
        shutdown(m_handle, SHUT_RDWR);
    }
}

// ---------------------------------------------------------------------------
// SocketServer

bool SocketServer::Listen(int port, int backlog, void* /*window*/, int mode, bool udp)
{
    m_port = port;
    m_mode = mode;
    const int handle = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        TESS_LOG(LogLevel::Warning, kSocketSource, "handle != INVALID_SOCKET") << std::strerror(errno);
        Platform::OutputDebugString("INVALID_SOCKET\n");
        return false;
    }
    // From here on the object owns the descriptor, so the failure paths close it through
    // ResetHandle(kNoHandle).
    ResetHandle(handle);
    SetStream(!udp);
    // A fixed port may be taken again at once after a restart. An ephemeral
    // one (port 0) must not be: with address reuse the kernel may hand out
    // a UDP port another socket already holds, and the two then share (and
    // lose) each other's datagrams.
    if (port != 0) {
        int on = 1;
        setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    }
    if (mode == kModeNonBlocking) SetNonBlocking(handle);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!m_bindAddress.empty() && inet_pton(AF_INET, m_bindAddress.c_str(), &address.sin_addr) != 1) {
        TESS_LOG(LogLevel::Warning, kSocketSource, "inet_pton(bindAddress)") << "not an IPv4 address: " << m_bindAddress;
        ResetHandle(kNoHandle);
        Platform::OutputDebugString("INVALID_SOCKET\n");
        return false;
    }
    if (bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        TESS_LOG(LogLevel::Warning, kSocketSource, "bind") << std::strerror(errno);
        ResetHandle(kNoHandle);
        Platform::OutputDebugString("INVALID_SOCKET\n");
        return false;
    }
    socklen_t length = sizeof(m_peerAddress);
    // Holds the bound local address, with the port the kernel chose when port is 0, until
    // ReceiveFrom stores a sender.
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&m_peerAddress), &length) != 0) m_peerAddress = address;
    if (!udp) (void)listen(handle, backlog);
    return true;
}

// The caller owns the returned Socket. Null covers both a failure and, on a non-blocking listener,
// no connection waiting; a blocking listener waits here.
Socket* SocketServer::Accept()
{
    if (m_handle == kNoHandle) return nullptr;
    const int handle = accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
    if (handle < 0) return nullptr;
    // A connection accepted from a non-blocking listener is non-blocking too.
    if (m_mode == kModeNonBlocking) SetNonBlocking(handle);
    return new Socket(handle);
}

// ---------------------------------------------------------------------------
// SocketClient

bool SocketClient::Connect(const std::string& host, int port, bool udp)
{
    const int handle = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        TESS_LOG(LogLevel::Warning, kSocketSource, "handle != INVALID_SOCKET") << "INVALID_SOCKET: " << std::strerror(errno);
        return false;
    }
    // Replaces the old descriptor before anything is resolved, so a Connect that fails later does
    // not leave an earlier connection in place.
    ResetHandle(handle);
    SetStream(!udp);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(uint16_t(port));
    if (host != "broadcast" && !ResolveIPv4(host, peer.sin_addr)) {
        WriteErrorText(EHOSTUNREACH);
        return false;
    }
    m_peerAddress = peer;
    // Only the mode is recorded: the descriptor still blocks, so connect below finishes or fails
    // before returning.
    m_mode = kModeNonBlocking;

    if (udp) {
        // The local end takes an ephemeral port: no address reuse (see Listen).
        char name[256] = {};
        // The zero port lets the kernel choose. The socket is bound but not connected; SendTo
        // passes m_peerAddress with every datagram.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (gethostname(name, sizeof(name) - 1) != 0 || !ResolveIPv4(name, local.sin_addr)) {
            WriteErrorText(EADDRNOTAVAIL);
            return false;
        }
        if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
            WriteErrorText(errno);
            return false;
        }
    } else if (connect(handle, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) != 0) {
        WriteErrorText(errno);
        return false;
    }
    m_host = host;
    m_port = port;
    return true;
}

// ---------------------------------------------------------------------------
// SocketSet

bool SocketSet::Select(Socket* first, Socket* second, int poll)
{
    m_count = 0;
    pollfd fds[2] = {};
    if (first && first->HasHandle()) m_handles[m_count++] = first->GetHandle();
    // Two copies of one socket take a single slot; IsSet looks up by handle, so it answers for
    // both.
    if (second && second->HasHandle() && m_count < kMaxHandles && (m_count == 0 || m_handles[0] != second->GetHandle()))
        m_handles[m_count++] = second->GetHandle();
    for (int i = 0; i < m_count; ++i) {
        fds[i].fd = m_handles[i];
        fds[i].events = POLLIN;
        m_ready[i] = false;
    }
    // poll waits in milliseconds: one microsecond rounds to an immediate look.
    const int result = ::poll(fds, nfds_t(m_count), poll == 1 ? 0 : -1);
    if (result < 0) {
        // With no entries, IsSet answers false for every socket until the next Select.
        m_count = 0;
        TESS_LOG(LogLevel::Warning, kSocketSource, "select") << "Error in select: " << std::strerror(errno);
        return false;
    }
    // Hang-up and error count as ready, so the caller goes on to read and learns of them there.
    for (int i = 0; i < m_count; ++i) m_ready[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return true;
}

bool SocketSet::IsSet(const Socket* socket) const
{
    if (!socket || !socket->HasHandle()) return false;
    for (int i = 0; i < m_count; ++i)
        if (m_handles[i] == socket->GetHandle()) return m_ready[i];
    return false;
}

} // namespace Tessarine::Core

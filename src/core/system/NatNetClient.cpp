/*
 * Talks to a motion-capture server over UDP and finds such servers by broadcast. Connect opens the
 * sockets, starts ReceiveLoop and then runs the connect record through Exchange, which sends and
 * waits on a condition variable; HandleDatagram, on the receiving thread, stores the answer and
 * wakes it. Frames go from HandleDatagram straight to the callback. m_mutex guards the answer
 * state and callback, m_socketMutex the sends and receives, and m_requestMutex admits one request
 * at a time. ServerDiscovery runs a socket and thread of its own, apart from any Client.
 */
#include "core/system/NatNetClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace Tessarine::Core::NatNet {

namespace {

std::atomic<LogFunction> g_logFunction{nullptr};

void Log(int32_t level, const std::string& text)
{
    // Loaded once, so a SetLogFunction(nullptr) on another thread cannot slip in between the test
    // and the call. The text is valid only during the call.
    if (LogFunction function = g_logFunction.load()) function(level, text.c_str());
}

// An IPv4 address from dotted text or a host name; false when neither.
bool ResolveAddress(const std::string& text, uint32_t& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) == 1) {
        address = parsed.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

std::string AddressText(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

// A UDP socket bound to the address (network order) and port, not blocking.
bool OpenUdpSocket(SocketServer& socket, uint32_t address, uint16_t port)
{
    socket.SetBindAddress(AddressText(address));
    if (!socket.Listen(port, 0, nullptr, Socket::kModeNonBlocking, true)) return false;
    // Frames of many bodies come in bursts: a larger receive buffer.
    const int size = 1 << 20;
    // The result is ignored: the kernel may cap the size, and the socket still works with a
    // smaller buffer.
    setsockopt(socket.GetHandle(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    return true;
}

// The peer is state on the socket, so setting it and sending must not be split by another thread.
// Client::Send holds m_socketMutex for this, while discovery uses its socket from one thread.
bool SendPacket(Socket& socket, const std::vector<uint8_t>& packet, uint32_t address, uint16_t port)
{
    socket.SetPeerAddress(MakeAddress(address, port));
    return socket.SendTo(packet.data(), int(packet.size())) == int(packet.size());
}

void ClosePipe(int& handle)
{
    if (handle >= 0) ::close(handle);
    // Marks the handle closed, so a second CloseSockets cannot close a descriptor number the
    // system has since reused.
    handle = -1;
}

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

void SetLogFunction(LogFunction function)
{
    g_logFunction = function;
}

void GetVersion(uint8_t version[4])
{
    version[0] = 3;
    version[1] = 1;
    version[2] = 0;
    version[3] = 0;
}

// --- client -------------------------------------------------------------------

Client::Client() = default;

Client::~Client()
{
    Disconnect();
}

void Client::SetRequestTimeout(int32_t milliseconds, int32_t tries)
{
    // Values of 0 or less become 1, so a request gets at least one try. By default the longest
    // wait is about 500 ms * 3 = 1.5 s.
    m_timeoutMs = milliseconds > 0 ? milliseconds : 1;
    m_tries = tries > 0 ? tries : 1;
}

void Client::CancelRequests()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    // The flag stays set until Connect clears it. Exchange leaves its wait, finds the flag at the
    // top of its loop and returns kErrorNetwork.
    m_cancelled = true;
    m_answered.notify_all();
}

int32_t Client::SetFrameReceivedCallback(FrameCallback callback, void* context)
{
    // HandleDatagram holds this mutex while the callback runs, so after this returns the old
    // callback is neither running nor called again. For the same reason the callback must not call
    // this, GetServerDescription or a request method, which would lock the mutex twice.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_frameCallback = callback;
    m_frameContext = context;
    return kErrorOk;
}

void Client::CloseSockets()
{
    std::lock_guard<std::mutex> hold(m_socketMutex);
    m_commandSocket.Close();
    m_dataSocket.Close();
    ClosePipe(m_wakePipe[0]);
    ClosePipe(m_wakePipe[1]);
}

bool Client::Send(SocketServer& socket, const std::vector<uint8_t>& packet, uint32_t address, uint16_t port)
{
    std::lock_guard<std::mutex> hold(m_socketMutex);
    return SendPacket(socket, packet, address, port);
}

int32_t Client::Connect(const ConnectParams& params)
{
    // The old thread must be gone first, since it reads m_params and the server address without a
    // lock.
    Disconnect();
    m_params = params;
    if (params.m_serverAddress.empty() || !ResolveAddress(params.m_serverAddress, m_serverAddress)) {
        Log(4, "unknown server address \"" + params.m_serverAddress + "\"");
        return kErrorInvalidArgument;
    }
    uint32_t local = htonl(INADDR_ANY);
    if (!params.m_localAddress.empty() && !ResolveAddress(params.m_localAddress, local)) {
        Log(4, "unknown local address \"" + params.m_localAddress + "\"");
        return kErrorInvalidArgument;
    }
    m_serverCommandPort = params.m_serverCommandPort ? params.m_serverCommandPort : kDefaultCommandPort;
    // Only the multicast branch uses this default. The unicast branch binds m_serverDataPort as
    // given, so 0 lets the kernel choose a port.
    const uint16_t dataPort = params.m_serverDataPort ? params.m_serverDataPort : kDefaultDataPort;

    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0 || !OpenUdpSocket(m_commandSocket, local, 0)) {
        Log(4, ErrnoText("unable to open the command socket"));
        CloseSockets();
        return kErrorNetwork;
    }
    if (params.m_connectionType == kConnectionMulticast) {
        uint32_t group = 0;
        const std::string groupText = params.m_multicastAddress.empty() ? kDefaultMulticastAddress : params.m_multicastAddress;
        if (!ResolveAddress(groupText, group)) {
            Log(4, "unknown multicast address \"" + groupText + "\"");
            CloseSockets();
            return kErrorInvalidArgument;
        }
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = group;
        membership.imr_interface.s_addr = local;
        // Bound to any address, because on Linux a socket bound to the interface's own address
        // would not receive datagrams sent to the group. The membership picks the interface
        // instead.
        if (!OpenUdpSocket(m_dataSocket, htonl(INADDR_ANY), dataPort) ||
            setsockopt(m_dataSocket.GetHandle(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)) != 0) {
            Log(4, ErrnoText("unable to join the multicast group " + groupText));
            CloseSockets();
            return kErrorNetwork;
        }
    } else if (!OpenUdpSocket(m_dataSocket, local, params.m_serverDataPort)) {
        Log(4, ErrnoText("unable to open the data socket"));
        CloseSockets();
        return kErrorNetwork;
    }

    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_description = ServerDescription();
        m_requestsSent = m_answersReceived = m_firstTry = 0;
        m_cancelled = false;
    }
    m_framesReceived = 0;
    m_packetsRefused = 0;
    m_running = true;
    // Has to run before the Exchange below, since this thread is what receives the answer.
    m_thread = std::thread(&Client::ReceiveLoop, this);

    std::vector<uint8_t> answer;
    const int32_t result = Exchange(EncodeConnect("Tessarine"), kServerInfo, answer);
    ServerInfo info;
    Packet packet{kServerInfo, answer.data(), answer.size()};
    if (result != kErrorOk || !DecodeServerInfo(packet, info)) {
        Log(3, "no answer from the server at " + params.m_serverAddress + ":" + std::to_string(m_serverCommandPort));
        // m_connected is still false here, so this stops the thread and closes the sockets without
        // sending kDisconnect.
        Disconnect();
        return result != kErrorOk ? result : kErrorNetwork;
    }
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_description.m_hostPresent = true;
        m_description.m_hostAddress = AddressText(m_serverAddress);
        m_description.m_info = info;
    }
    // A unicast server streams to whoever keeps itself known from its data socket.
    if (params.m_connectionType == kConnectionUnicast)
        Send(m_dataSocket, EncodeEmpty(kKeepAlive), m_serverAddress, m_serverCommandPort);
    m_connected = true;
    Log(2, "connected to " + info.m_appName + " at " + params.m_serverAddress);
    return kErrorOk;
}

int32_t Client::Disconnect()
{
    if (m_connected) Send(m_commandSocket, EncodeEmpty(kDisconnect), m_serverAddress, m_serverCommandPort);
    m_connected = false;
    if (m_thread.joinable()) {
        // Order matters: the flag first, then the byte that ends poll at once instead of after up
        // to 250 ms. The handles are closed only after the join, as poll uses them without a lock.
        // The frame callback must not get here, for its thread would be joining itself.
        m_running = false;
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &wake, 1);
        m_thread.join();
    }
    CloseSockets();
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_description = ServerDescription();
    }
    return kErrorOk;
}

int32_t Client::GetServerDescription(ServerDescription& description) const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_description.m_hostPresent) return kErrorInvalidOperation;
    description = m_description;
    return kErrorOk;
}

int32_t Client::Exchange(const std::vector<uint8_t>& packet, uint16_t answerId, std::vector<uint8_t>& answer)
{
    if (!m_commandSocket.HasHandle()) return kErrorInvalidOperation;
    // Held across every try: there is one awaited id and one answer slot, which a second request
    // would overwrite.
    std::lock_guard<std::mutex> one(m_requestMutex);
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_firstTry = m_requestsSent + 1;
        m_haveAnswer = false;
    }
    for (int32_t attempt = 0; attempt < m_tries; ++attempt) {
        std::unique_lock<std::mutex> hold(m_mutex);
        if (m_cancelled) break;
        m_awaitedId = answerId;
        ++m_requestsSent;
        // Released while sending so that HandleDatagram can store an answer at once. One that
        // arrives before the relock is not missed, because wait_for tests m_haveAnswer before it
        // sleeps.
        hold.unlock();
        if (!Send(m_commandSocket, packet, m_serverAddress, m_serverCommandPort)) {
            Log(4, ErrnoText("unable to send to the server"));
            hold.lock();
            m_awaitedId = 0xFFFF;
            return kErrorNetwork;
        }
        hold.lock();
        if (m_answered.wait_for(hold, std::chrono::milliseconds(m_timeoutMs),
                                [this] { return m_haveAnswer || m_cancelled; }) &&
            m_haveAnswer) {
            m_awaitedId = 0xFFFF;
            if (m_answerId == kUnrecognizedRequest) return kErrorOther;
            answer.swap(m_answer);
            return kErrorOk;
        }
    }
    std::lock_guard<std::mutex> hold(m_mutex);
    m_awaitedId = 0xFFFF;
    return kErrorNetwork;
}

int32_t Client::SendMessageAndWait(const std::string& request, std::vector<uint8_t>& answer)
{
    answer.clear();
    if (!m_connected) return kErrorInvalidOperation;
    return Exchange(EncodeRequest(request), kResponse, answer);
}

int32_t Client::GetDataDescriptionList(DataDescriptions& descriptions)
{
    descriptions = DataDescriptions();
    if (!m_connected) return kErrorInvalidOperation;
    std::vector<uint8_t> answer;
    const int32_t result = Exchange(EncodeEmpty(kRequestModelDef), kModelDef, answer);
    if (result != kErrorOk) return result;
    if (!DecodeDataDescriptions(Packet{kModelDef, answer.data(), answer.size()}, descriptions)) {
        ++m_packetsRefused;
        Log(3, "malformed data descriptions refused");
        return kErrorOther;
    }
    return kErrorOk;
}

void Client::HandleDatagram(const uint8_t* data, size_t size, bool fromCommandSocket)
{
    Packet packet;
    if (!SplitPacket(data, size, packet)) {
        ++m_packetsRefused;
        return;
    }
    if (packet.m_id == kFrameOfData) {
        FrameOfData frame;
        if (!DecodeFrameOfData(packet, frame)) {
            ++m_packetsRefused;
            return;
        }
        ++m_framesReceived;
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_frameCallback) m_frameCallback(frame, m_frameContext);
        return;
    }
    if (!fromCommandSocket) return;
    if (packet.m_id == kMessageString) {
        std::string text(reinterpret_cast<const char*>(packet.m_payload), strnlen(reinterpret_cast<const char*>(packet.m_payload), packet.m_size));
        Log(2, "server: " + text);
        return;
    }
    std::lock_guard<std::mutex> hold(m_mutex);
    const uint64_t number = ++m_answersReceived;
    // kUnrecognizedRequest ends the wait for another answer, but not the connect handshake, which
    // goes on with its tries. 0xFFFF means that nobody is waiting.
    const bool awaited = packet.m_id == m_awaitedId ||
                         (packet.m_id == kUnrecognizedRequest && m_awaitedId != 0xFFFF && m_awaitedId != kServerInfo);
    // Suppose tries 1 to 3 all timed out and the next request starts at m_firstTry 4: late answers
    // arriving as numbers 1 to 3 are dropped and number 4 is taken. Once m_haveAnswer is set,
    // repeats caused by retries are dropped too, until the next Exchange.
    if (!awaited || m_haveAnswer || number < m_firstTry) return;
    m_answerId = packet.m_id;
    m_answer.assign(packet.m_payload, packet.m_payload + packet.m_size);
    m_haveAnswer = true;
    m_answered.notify_all();
}

void Client::ReceiveLoop()
{
    std::vector<uint8_t> buffer(65536);
    auto lastKeepAlive = std::chrono::steady_clock::now();
    while (m_running) {
        pollfd fds[3] = {{m_commandSocket.GetHandle(), POLLIN, 0}, {m_dataSocket.GetHandle(), POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // The timeout also paces the keep-alive test: on a quiet link one goes out at most about
        // 1.25 s after the last.
        const int ready = ::poll(fds, 3, 250);
        if (!m_running) break;
        if (ready > 0) {
            SocketServer* sockets[2] = {&m_commandSocket, &m_dataSocket};
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                int got = 0;
                {
                    // Held for the receive alone, so that senders need not wait for decoding or
                    // the callback. One datagram is read per socket and pass; poll reports the
                    // rest again.
                    std::lock_guard<std::mutex> hold(m_socketMutex);
                    got = sockets[i]->ReceiveFrom(buffer.data(), int(buffer.size()));
                }
                if (got > 0) HandleDatagram(buffer.data(), size_t(got), i == 0);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_connected && m_params.m_connectionType == kConnectionUnicast && now - lastKeepAlive >= std::chrono::seconds(1)) {
            Send(m_dataSocket, EncodeEmpty(kKeepAlive), m_serverAddress, m_serverCommandPort);
            lastKeepAlive = now;
        }
    }
}

// --- discovery ------------------------------------------------------------------

ServerDiscovery::~ServerDiscovery()
{
    Stop();
}

int32_t ServerDiscovery::Start(DiscoveryCallback callback, void* context, const std::string& broadcastAddress,
                               uint16_t commandPort)
{
    // Loop reads the fields below without a lock, so the old thread ends before they change.
    // Clearing m_seen lets a new search report the same servers again.
    Stop();
    m_callback = callback;
    m_context = context;
    m_seen.clear();
    m_commandPort = commandPort ? commandPort : kDefaultCommandPort;
    m_broadcastAddress = htonl(INADDR_BROADCAST);
    if (!broadcastAddress.empty() && !ResolveAddress(broadcastAddress, m_broadcastAddress)) return kErrorInvalidArgument;
    if (!OpenUdpSocket(m_socket, htonl(INADDR_ANY), 0)) return kErrorNetwork;
    const int yes = 1;
    // Linux refuses a send to a broadcast address without this option.
    setsockopt(m_socket.GetHandle(), SOL_SOCKET, SO_BROADCAST, &yes, sizeof(yes));
    m_running = true;
    m_thread = std::thread(&ServerDiscovery::Loop, this);
    return kErrorOk;
}

void ServerDiscovery::Stop()
{
    m_running = false;
    // With no wake pipe, the 50 ms poll timeout bounds the wait, apart from a callback in
    // progress. The discovery callback must not call Stop or Start, since it runs on the thread
    // being joined.
    if (m_thread.joinable()) m_thread.join();
    m_socket.Close();
}

void ServerDiscovery::Loop()
{
    const std::vector<uint8_t> ping = EncodeConnect("Tessarine");
    std::vector<uint8_t> buffer(65536);
    // Set a second back, past the 500 ms interval, so the first pass sends a ping at once.
    auto lastPing = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (m_running) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPing >= std::chrono::milliseconds(500)) {
            SendPacket(m_socket, ping, m_broadcastAddress, m_commandPort);
            lastPing = now;
        }
        pollfd fd{m_socket.GetHandle(), POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0 || !(fd.revents & POLLIN)) continue;
        const int got = m_socket.ReceiveFrom(buffer.data(), int(buffer.size()));
        // Read before the next ping, which sets the socket's peer to the broadcast address again.
        const sockaddr_in from = m_socket.GetPeerAddress();
        Packet packet;
        ServerInfo info;
        if (got <= 0 || !SplitPacket(buffer.data(), size_t(got), packet) || packet.m_id != kServerInfo ||
            !DecodeServerInfo(packet, info))
            continue;
        DiscoveredServer server;
        server.m_serverAddress = AddressText(from.sin_addr.s_addr);
        server.m_serverCommandPort = ntohs(from.sin_port);
        // The local address that reaches the server: the one the kernel picks.
        sockaddr_in local{};
        socklen_t localSize = sizeof(local);
        // Connecting a UDP socket sends nothing but makes the kernel pick a route and source
        // address, which getsockname then reads. If a step fails, m_localAddress stays empty and
        // the server is still reported.
        const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (probe >= 0) {
            const sockaddr_in to = MakeAddress(from.sin_addr.s_addr, server.m_serverCommandPort);
            if (::connect(probe, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0 &&
                ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &localSize) == 0)
                server.m_localAddress = AddressText(local.sin_addr.s_addr);
            ::close(probe);
        }
        server.m_info = info;
        // The port is part of the key, so two servers on one machine are both reported, while
        // repeated answers to the pings are not.
        const std::string key = server.m_serverAddress + ":" + std::to_string(server.m_serverCommandPort);
        bool seen = false;
        for (const std::string& s : m_seen) seen = seen || s == key;
        if (seen) continue;
        m_seen.push_back(key);
        if (m_callback) m_callback(server, m_context);
    }
}

} // namespace Tessarine::Core::NatNet

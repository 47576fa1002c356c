/*
 * Receives DMX data over UDP on a worker thread and hands it to the main thread once a frame. Run
 * takes datagrams from the socket and OnPacket sorts them by op code: DMX data passes through
 * HandleDmx and WriteDMX into CopyIncoming, while a poll is answered on the spot. Update later
 * moves the incoming bytes into the current buffer and runs the callbacks. The thread object's
 * lock guards the incoming buffer and the dirty flag, which both sides touch; the packet counters
 * are atomics. Start creates that thread object, so without it there is neither a lock nor new
 * data.
 */
#include "core/system/ArtnetManager.h"

#include "core/system/LogMessage.h"
#include "core/system/Socket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessarine::Core {

namespace {

constexpr const char* kSource = "System\\ArtnetManager";

// The Art-Net packet layout.
constexpr uint8_t kPacketId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr uint16_t kOpPoll = 0x2000;
constexpr uint16_t kOpPollReply = 0x2100;
constexpr uint16_t kOpDmx = 0x5000;
constexpr int kHeaderSize = 10;    // id and little-endian op code
constexpr int kDmxHeaderSize = 18; // ... version, sequence, physical, port address, length
constexpr int kPollReplySize = 239;
constexpr uint16_t kArtnetPort = 0x1936; // 6454
constexpr int kMaxDatagram = 2048;

constexpr const char* kShortName = "OrvaneArtnet";
constexpr const char* kLongName = "Orvane Artnet Receiver";

// The local address a datagram to the given peer leaves from.
uint32_t LocalAddressTowards(uint32_t peerAddress, uint16_t peerPort)
{
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return 0;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = peerPort;
    peer.sin_addr.s_addr = peerAddress;
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    uint32_t address = 0;
    // Connecting a datagram socket sends nothing: the kernel just picks a route and with it a
    // source address, which getsockname reads back. If either call fails the result stays 0.
    if (connect(probe, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0
        && getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        address = local.sin_addr.s_addr;
    close(probe);
    return address;
}

} // namespace

// ---------------------------------------------------------------------------
// ArtnetThread

ArtnetThread::ArtnetThread(ArtnetManager* manager) : m_manager(manager) {}

// The worker runs this class's Run and uses its members, so it has to be joined before they are
// destroyed.
ArtnetThread::~ArtnetThread()
{
    if (IsStarted()) {
        RequestStop();
        Join();
    }
}

// Must succeed before the thread starts, because Run ends at once without a socket. The socket
// becomes a member after Listen has succeeded, so a failed bind leaves m_socket as it was.
bool ArtnetThread::CreateNodes(const std::string& address, int port)
{
    m_bindAddress = address;
    auto socket = std::make_unique<SocketServer>();
    socket->SetBindAddress(address);
    if (!socket->Listen(port, 0, nullptr, Socket::kModeNonBlocking, true)) {
        TESS_LOG(LogLevel::Warning, kSource, "false") << "Failed to init Artnet: cannot bind UDP "
                                                      << (address.empty() ? "0.0.0.0" : address.c_str()) << ":" << port;
        return false;
    }
    m_socket = std::move(socket);
    return true;
}

int ArtnetThread::GetLocalPort() const { return m_socket ? m_socket->GetLocalPort() : 0; }

void ArtnetThread::Run()
{
    uint8_t buffer[kMaxDatagram];
    while (m_socket && !IsStopRequested()) {
        pollfd fd{};
        fd.fd = m_socket->GetHandle();
        fd.events = POLLIN;
        // A short wait keeps Stop prompt.
        if (::poll(&fd, 1, 100) <= 0) continue;
        // One wake-up drains up to 256 datagrams. The socket is non-blocking, so an empty queue
        // ends the loop instead of holding the thread past a stop request.
        for (int i = 0; i < 256 && !IsStopRequested(); ++i) {
            const int n = m_socket->ReceiveFrom(buffer, sizeof(buffer));
            if (n <= 0) break;
            const sockaddr_in& sender = m_socket->GetPeerAddress();
            OnPacket(buffer, n, sender.sin_addr.s_addr, sender.sin_port);
        }
    }
}

void ArtnetThread::OnPacket(const uint8_t* data, int size, uint32_t senderAddress, uint16_t senderPort)
{
    // The size test comes first: the comparison and the op code below read the first 10 bytes.
    if (!data || size < kHeaderSize || std::memcmp(data, kPacketId, sizeof(kPacketId)) != 0) return;
    // Low byte first: 0x00 then 0x50 gives 0x5000, an ArtDmx.
    const uint16_t op = uint16_t(data[8] | (data[9] << 8));
    if (op == kOpDmx) HandleDmx(data, size);
    else if (op == kOpPoll) HandlePoll(senderAddress, senderPort);
}

void ArtnetThread::HandleDmx(const uint8_t* data, int size)
{
    if (!m_manager) return;
    // A flood of bad packets must not flood the log: the records are bounded.
    auto drop = [this](const char* why, int value) {
        // Raised even when the limiter holds the record back, so the next one logged shows the
        // full total.
        const uint64_t count = ++m_manager->m_droppedPackets;
        uint64_t quiet = 0;
        if (m_dropLimit.Admit(quiet))
            TESS_LOG(LogLevel::Info, kSource, "false")
                    << "ArtDmx dropped (" << count << " so far): " << why << " " << value;
    };
    // Bytes 14 to 17 are read below, so the whole 18-byte header must be present.
    if (size < kDmxHeaderSize) return drop("short packet of", size);
    // Port address: Net (7 bits) above Sub-Net and Universe.
    const uint32_t portAddress = uint32_t(data[14]) | (uint32_t(data[15] & 0x7F) << 8);
    // High byte first, unlike the port address: 0x02 then 0x00 is 512, a full universe.
    const int length = (data[16] << 8) | data[17];
    if (length <= 0 || length > int(ArtnetManager::kChannelsPerUniverse) || (length & 1) != 0)
        return drop("bad length", length);
    // A length of 512 needs a datagram of 530 bytes. Without this test the copy could take bytes
    // that an earlier packet left in the receive buffer.
    if (kDmxHeaderSize + length > size) return drop("length past the datagram", length);

    // With a universe offset of 10, group 2 port 3 answers 10 + 8 + 3 = 21. GetUniverse yields a
    // byte, so a port address of 256 or more matches nothing.
    bool ours = false;
    for (int node = 0; node < kNodeCount && !ours; ++node)
        for (int port = 0; port < kPortsPerNode && !ours; ++port) ours = portAddress == GetUniverse(node, port);
    // A universe that no group answers counts neither as received nor as dropped.
    if (!ours) return;
    // The offset can place a group as high as universe 255, but the buffer holds 64. A full
    // universe 63 ends exactly at byte 32,768 and passes; universe 64 is dropped.
    if (portAddress * ArtnetManager::kChannelsPerUniverse + uint32_t(length) > ArtnetManager::kDmxBufferSize)
        return drop("universe past the buffer", int(portAddress));

    // Counted once its data is in: whoever sees the count sees the data.
    WriteDMX(data + kDmxHeaderSize, length, int(portAddress * ArtnetManager::kChannelsPerUniverse));
    ++m_manager->m_dmxPackets;
}

void ArtnetThread::WriteDMX(const uint8_t* data, int length, int offset)
{
    if (!m_manager || length <= 0 || !data || offset < 0) return;
    // The same lock that Update holds while it copies, so a frame does not see half a packet.
    Lock();
    m_manager->CopyIncoming(data, uint32_t(length), uint32_t(offset));
    Unlock();
}

std::vector<uint8_t> ArtnetThread::BuildPollReply(int node, uint32_t localAddress) const
{
    // The zero fill supplies the fields not set below and pads the text fields.
    std::vector<uint8_t> reply(kPollReplySize, 0);
    uint8_t* r = reply.data();
    std::memcpy(r, kPacketId, sizeof(kPacketId));
    r[8] = uint8_t(kOpPollReply & 0xFF);
    r[9] = uint8_t(kOpPollReply >> 8);
    std::memcpy(r + 10, &localAddress, 4); // already in network order
    r[14] = uint8_t(kArtnetPort & 0xFF);   // the port is little-endian here
    r[15] = uint8_t(kArtnetPort >> 8);
    r[16] = 0; // firmware version
    r[17] = 1;
    const uint8_t first = GetUniverse(node, 0);
    r[18] = 0;                   // Net
    // The universe byte is split in two. With offset 0, group 5 starts at universe 20, or 0x14:
    // Sub-Net 1 here, and 4, 5, 6 and 7 in SwOut.
    r[19] = uint8_t(first >> 4); // Sub-Net
    r[20] = 0x00;                // OEM: unknown
    r[21] = 0xFF;
    r[23] = 0xD0; // indicators normal, addresses set from the network or the panel
    std::snprintf(reinterpret_cast<char*>(r + 26), 18, "%s", kShortName);
    std::snprintf(reinterpret_cast<char*>(r + 44), 64, "%s", kLongName);
    std::snprintf(reinterpret_cast<char*>(r + 108), 64, "#0001 [%04u] Power On Tests successful",
                  unsigned(m_pollReplies % 10000));
    r[173] = kPortsPerNode;
    for (int port = 0; port < kPortsPerNode; ++port) {
        r[174 + port] = 0x80;                                    // can output DMX512
        r[190 + port] = uint8_t(GetUniverse(node, port) & 0x0F); // SwOut
    }
    r[200] = 0x00;                          // a plain node
    std::memcpy(r + 207, &localAddress, 4); // bind address
    r[211] = uint8_t(node + 1);             // bind index
    r[212] = 0x08;                          // supports 15-bit port addresses
    return reply;
}

bool ArtnetThread::TakePollTurn(std::chrono::steady_clock::time_point now)
{
    // The count is zero just before the very first poll, when the start time is not yet a real
    // one. Afterwards a window opens with the first poll at least a second after the last opening:
    // polls at 0.0, 0.1, 0.2 and 0.3 s are answered, one at 0.4 s is refused and one at 1.0 s
    // opens the next window.
    if (m_pollsThisSecond == 0 || now - m_pollSecondStart >= std::chrono::seconds(1)) {
        m_pollSecondStart = now;
        m_pollsThisSecond = 0;
    }
    if (m_pollsThisSecond >= kPollsAnsweredPerSecond) {
        const uint64_t count = ++m_pollsUnanswered;
        uint64_t quiet = 0;
        if (m_unansweredLimit.Admit(now, quiet))
            TESS_LOG(LogLevel::Info, kSource, "false")
                    << "ArtPoll not answered (" << count << " so far): more than " << kPollsAnsweredPerSecond
                    << " in a second";
        return false;
    }
    ++m_pollsThisSecond;
    return true;
}

void ArtnetThread::HandlePoll(uint32_t senderAddress, uint16_t senderPort)
{
    if (!m_socket) return;
    // Counted before the turn is taken, so the total includes polls left unanswered.
    if (m_manager) ++m_manager->m_polls;
    if (!TakePollTurn(std::chrono::steady_clock::now())) return;
    uint32_t local = 0;
    if (m_bindAddress.empty() || inet_pton(AF_INET, m_bindAddress.c_str(), &local) != 1 || local == 0)
        local = LocalAddressTowards(senderAddress, senderPort);
    // Replies go to the poller's own port: controllers send from 6454 and
    // listen there.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = senderAddress;
    to.sin_port = senderPort;
    m_socket->SetPeerAddress(to);
    for (int node = 0; node < kNodeCount; ++node) {
        const std::vector<uint8_t> packet = BuildPollReply(node, local);
        m_socket->SendTo(packet.data(), int(packet.size()));
    }
    // Raised after the loop, so all replies to one poll carry the same number in their report
    // text.
    ++m_pollReplies;
}

// ---------------------------------------------------------------------------
// ArtnetManager

ArtnetManager* ArtnetManager::m_instance = nullptr;

// The dirty flag starts true, so the first Update with a thread runs the callbacks even if no
// packet has arrived.
ArtnetManager::ArtnetManager(TimeSource* timeSource)
    : m_incoming(new uint8_t[kDmxBufferSize]())
    , m_current(new uint8_t[kDmxBufferSize]())
    , m_activity(new uint8_t[kDmxBufferSize]())
    , m_timer(false, timeSource)
{
    m_instance = this;
}

ArtnetManager::~ArtnetManager()
{
    m_updateCallbacks.clear();
    // Members are destroyed in reverse order, which would free m_incoming before m_thread. The
    // worker writes into that buffer, so it is joined here first.
    Stop();
    // A manager made later may have taken the pointer over; it is then left alone.
    if (m_instance == this) m_instance = nullptr;
}

// When opening or starting fails the thread object stays, so another attempt needs a Stop first.
bool ArtnetManager::Start()
{
    TESS_GUARD_FALSE(!m_thread, Warning, kSource, "false", "Already created Artnet.");
    m_thread = std::make_unique<ArtnetThread>(this);
    // The offset and the socket are in place before the worker starts, since it reads both without
    // the lock.
    m_thread->SetUniverseOffset(m_universeOffset);
    if (!m_thread->CreateNodes(m_address, m_port)) return false;
    if (!m_thread->Start()) {
        TESS_LOG(LogLevel::Warning, kSource, "false") << "Failed to start Artnet: no receive thread";
        return false;
    }
    m_timer.Start();
    TESS_LOG(LogLevel::Info, kSource, "true") << "Art-Net receiving on UDP port " << GetLocalPort()
                                              << ", universes from " << int(m_thread->GetUniverse(0, 0));
    return true;
}

// The worker sees the request after one 100 ms wait at the latest, or between two datagrams.
// Without a thread this does nothing.
bool ArtnetManager::Stop()
{
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->Join();
        m_thread.reset();
    }
    return true;
}

int ArtnetManager::GetLocalPort() const { return m_thread ? m_thread->GetLocalPort() : 0; }

// The caller holds the thread's lock. The end is computed in 64 bits, so a large offset cannot
// wrap round and pass the test.
void ArtnetManager::CopyIncoming(const uint8_t* data, uint32_t length, uint32_t offset)
{
    if (uint64_t(offset) + length <= kDmxBufferSize) std::memcpy(m_incoming.get() + offset, data, length);
    m_dirty = true;
}

void ArtnetManager::WriteDMX(const uint8_t* data, int length, int offset)
{
    // Without a thread there is no lock to take, and nothing is marked as new.
    if (!m_thread || !data || length < 0 || offset < 0) return;
    m_thread->Lock();
    CopyIncoming(data, uint32_t(length), uint32_t(offset));
    m_thread->Unlock();
}

// Takes one of two paths. New data is copied, compared and announced under the lock; otherwise,
// once more than 0.2 s have passed since the last pass, activity fades and the callbacks run
// without it.
void ArtnetManager::Update()
{
    m_timer.Sample();
    m_currentTime = m_timer.GetTotalSeconds();
    if (m_thread) {
        m_thread->Lock();
        if (m_dirty) {
            uint8_t* incoming = m_incoming.get();
            uint8_t* current = m_current.get();
            uint8_t* activity = m_activity.get();
            for (uint32_t k = 0; k < kDmxBufferSize; ++k) {
                // Compared before the copy below overwrites the old value. A channel that changes
                // once is set to 50 and reaches 0 after 50 further passes, about 10 s at the 0.2 s
                // pace.
                if (incoming[k] != current[k]) activity[k] = kActivityStart;
                else if (activity[k] > 0) --activity[k];
                current[k] = incoming[k];
            }
            // Equal to m_lastUpdateTime after this pass, so the time since data reads 0; fading
            // passes then advance the other alone.
            m_lastReceivedTime = m_currentTime;
            m_dirty = false;
            const std::vector<UpdateCallback> callbacks = m_updateCallbacks; // a callback may remove itself
            // The lock is held here, so a callback must not call Stop: that would wait for a
            // worker which may itself be waiting for this lock.
            for (UpdateCallback callback : callbacks) callback();
            m_lastUpdateTime = m_currentTime;
            m_thread->Unlock();
            return;
        }
        m_thread->Unlock();
    }
    // Also reached without a thread, so activity left by a stopped receiver still fades.
    if (m_currentTime - m_lastUpdateTime > 0.2) {
        uint8_t* activity = m_activity.get();
        for (uint32_t k = 0; k < kDmxBufferSize; ++k)
            if (activity[k] > 0) --activity[k];
        const std::vector<UpdateCallback> callbacks = m_updateCallbacks;
        for (UpdateCallback callback : callbacks) callback();
        m_lastUpdateTime = m_currentTime;
    }
}

void ArtnetManager::AddUpdateCallback(UpdateCallback callback)
{
    // Refusing duplicates means a callback runs once per pass and a single removal is enough.
    if (callback && std::find(m_updateCallbacks.begin(), m_updateCallbacks.end(), callback) == m_updateCallbacks.end())
        m_updateCallbacks.push_back(callback);
}

// Update walks a copy of the list, so a callback removed by another during a pass may still run in
// that pass.
void ArtnetManager::RemoveUpdateCallback(UpdateCallback callback)
{
    auto it = std::find(m_updateCallbacks.begin(), m_updateCallbacks.end(), callback);
    if (it != m_updateCallbacks.end()) m_updateCallbacks.erase(it);
}

} // namespace Tessarine::Core

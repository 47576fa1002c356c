/*
 * Moves OSC messages between UDP sockets and the frame loop. StartListener opens the socket and
 * runs a receive thread, whose packet listener calls back into ReceiveMessage and ReceiveString;
 * these fill the buffer chosen by m_writeIndex, while readers use the other one. Two mutexes split
 * the state: m_lock covers what the receive thread and the readers share, m_sendLock the outgoing
 * stream, socket and record. An address has to be registered before its messages arrive, or they
 * are not kept. Sending works without a listener and encodes into one reused buffer.
 */
#include "core/system/OscHandler.h"

#include "core/system/LogMessage.h"
#include "core/system/OscHandlerReceivePacketListener.h"

#include <ip/IpEndpointName.h>
#include <ip/NetworkingUtils.h>
#include <ip/UdpSocket.h>
#include <osc/OscException.h>
#include <osc/OscOutboundPacketStream.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <vector>

namespace Tessarine::Core {

namespace {

const char* const kOscHandlerSource = "System\\OscHandler";

// An address as a log record shows it: at most 80 characters.

} // namespace

OscHandler* OscHandler::m_instance = nullptr;

OscHandler::Argument OscHandler::Float(float value)
{
    // Keeps the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000 with
    // the type kFloat. memcpy avoids the undefined behaviour of reading a float through an integer
    // pointer.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return Argument{bits, kFloat};
}

// The stream writes into m_sendBuffer, so the class has to declare the buffer first: members are
// constructed in that order and destroyed in reverse, which keeps the memory alive as long as the
// stream.
OscHandler::OscHandler()
    : m_sendBuffer(std::make_unique<char[]>(kSendBufferSize)),
      m_outStream(std::make_unique<osc::OutboundPacketStream>(m_sendBuffer.get(), kSendBufferSize))
{
    if (m_instance)
        TESS_LOG(2, kOscHandlerSource, "m_instance == 0") << "a second OSC handler replaces the first";
    m_instance = this;
}

OscHandler::~OscHandler()
{
    Stop();
    // Once a second handler has taken over, m_instance points to that one, and destroying the
    // older must leave it in place.
    if (m_instance == this)
        m_instance = nullptr;
}

// Harmless without a running thread, so StartListener and Stop call it unconditionally. Must not
// be called with m_lock held: the thread takes that lock to deliver a message, and the join would
// then wait for ever.
void OscHandler::StopListener()
{
    m_stopListening = true;
    // Joined before the close and the reset, because the thread uses the descriptor and the
    // listener until it ends.
    if (m_thread.joinable())
        m_thread.join();
    if (m_receiveSocket >= 0)
        ::close(m_receiveSocket);
    m_receiveSocket = -1;
    m_listener.reset();
}

bool OscHandler::StartListener(int32_t port)
{
    // The old listener goes before the port is checked, so a bad port or a failed bind leaves the
    // handler inactive and without a listener.
    StopListener();
    SetActive(false);
    m_listenPort = port;
    TESS_LOG(LogLevel::Info, kOscHandlerSource, "StartListener") << "Starting OSC Listener on port " << port;
    TESS_GUARD_FALSE(port > 0 && port < 65536, Warning, kOscHandlerSource, "port", "no OSC listener: bad port " << port);
    // Our own receive loop: a datagram may be as long as UDP allows (65,507
    // bytes of payload), and a bundle of many messages often is longer than
    // the few kilobytes a fixed receive buffer would keep.
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(uint16_t(port));
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Logged before the close below, which could overwrite errno.
        TESS_LOG(LogLevel::Warning, kOscHandlerSource, "UdpListeningReceiveSocket")
            << "no OSC listener on port " << port << ": unable to bind udp socket (" << std::strerror(errno) << ")";
        if (socket >= 0)
            ::close(socket);
        return false;
    }
    m_receiveSocket = socket;
    m_listener = std::make_unique<OscHandlerReceivePacketListener>(this);
    // StopListener has left the flag true, so it is cleared here, after the old thread was joined
    // and before the new one starts; otherwise the new loop would end at once.
    m_stopListening = false;
    OscHandlerReceivePacketListener* listener = m_listener.get();
    m_thread = std::thread([this, socket, listener] {
        std::vector<char> datagram(65536);
        pollfd waiting{socket, POLLIN, 0};
        while (!m_stopListening.load()) {
            // Wakes at least every 20 ms to see whether to stop.
            if (::poll(&waiting, 1, 20) <= 0 || !(waiting.revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = ::recvfrom(socket, datagram.data(), datagram.size(), 0,
                                            reinterpret_cast<sockaddr*>(&from), &fromSize);
            // Covers a receive error as well as an empty datagram.
            if (size <= 0)
                continue;
            // IpEndpointName takes the address and port in host byte order, while recvfrom fills
            // them in network order.
            listener->ProcessPacket(datagram.data(), int(size),
                                    IpEndpointName(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)));
        }
    });
    SetActive(true);
    return true;
}

bool OscHandler::StartSender(const char* host, int32_t port)
{
    std::lock_guard<std::mutex> guard(m_sendLock);
    // Dropped first, so a failed start leaves no sender rather than the previous one.
    m_sendSocket.reset();
    const std::string name = host ? host : "";
    TESS_LOG(LogLevel::Info, kOscHandlerSource, "StartSender")
        << "Starting OSC Sender on address " << name << ", port " << port;
    TESS_GUARD_FALSE(!name.empty() && port > 0 && port < 65536, Warning, kOscHandlerSource, "host, port",
                     "no OSC sender: bad address " << name << ", port " << port);
    const unsigned long address = GetHostByName(name.c_str());
    TESS_GUARD_FALSE(address != 0 || name == "0.0.0.0", Warning, kOscHandlerSource, "GetHostByName",
                     "no OSC sender: unable to resolve " << name);
    try {
        auto socket = std::make_unique<UdpSocket>();
        socket->Connect(IpEndpointName(address, port));
        // Stored after Connect has succeeded, so m_sendSocket is either null or connected.
        m_sendSocket = std::move(socket);
    } catch (const std::exception& error) {
        TESS_LOG(LogLevel::Warning, kOscHandlerSource, "Connect")
            << "no OSC sender to " << name << ", port " << port << ": " << error.what();
        return false;
    }
    return true;
}

void OscHandler::Stop()
{
    // Readers are turned off first and get false while the thread is still winding down.
    SetActive(false);
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_sendSocket.reset();
    }
    StopListener();
}

void OscHandler::SetActive(bool active)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_active = active;
}

bool OscHandler::IsActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_active;
}

// Callers hold m_lock; the mutex is not recursive, so this helper must not take it. The pointer
// survives later registrations, since map nodes do not move and channels are not erased.
OscHandler::Channel* OscHandler::Find(const char* address)
{
    if (!address)
        return nullptr;
    const auto it = m_channels.find(address);
    return it == m_channels.end() ? nullptr : &it->second;
}

const OscHandler::Channel* OscHandler::Find(const char* address) const
{
    return const_cast<OscHandler*>(this)->Find(address);
}

void OscHandler::RegisterAddress(const char* address)
{
    if (!address || !*address)
        return;
    // Under the lock: the listener thread looks addresses up meanwhile.
    std::lock_guard<std::mutex> guard(m_lock);
    // try_emplace leaves an existing channel as it is, so registering twice loses no messages.
    m_channels.try_emplace(address);
}

bool OscHandler::IsRegistered(const char* address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(address) != nullptr;
}

void OscHandler::SwapBuffers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_active)
        return;
    // With m_writeIndex 0 the readers were on buffer 1: w becomes 1, buffer 1 is emptied for
    // writing and buffer 0 becomes readable. The clearing ends the life of pointers that ReadNext
    // and GetLastValue gave out for buffer 1.
    const int32_t w = 1 - m_writeIndex;
    m_writeIndex = w;
    m_pools[w].clear();
    for (auto& [address, channel] : m_channels) {
        channel.m_lists[w].clear();
        channel.m_readCursor = 0;
        // 1 - w is the frame just completed. Copying its text into the new write buffer carries it
        // on: "a" received in frame 1 is still readable after frame 2 unless "b" replaced it
        // there.
        channel.m_text[w] = channel.m_text[1 - w];
        channel.m_hasText[w] = channel.m_hasText[1 - w];
    }
    uint64_t quiet = 0;
    if (m_valuesDropped > 0 && m_valuesDroppedLimit.Admit(quiet))
        TESS_LOG(LogLevel::Warning, kOscHandlerSource, "kMaxValuesPerFrame")
            << "dropped " << m_valuesDropped << " OSC values of one frame" << LogRateLimit::QuietText(quiet);
    // Reset even when the record was held back, so the number logged belongs to one frame.
    m_valuesDropped = 0;
    if (m_listener)
        m_listener->ReportQuietDrops(OscHandlerReceivePacketListener::Clock::now());
}

// Hands out one entry per call and moves the channel's cursor: with three entries, three calls
// return true and the fourth false, until SwapBuffers rewinds. The cursor belongs to the channel,
// not the caller, so two readers of one address split its messages between them.
bool OscHandler::ReadNext(const char* address, const Value*& values, int32_t& count)
{
    values = nullptr;
    count = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel)
        return false;
    const int32_t r = 1 - m_writeIndex;
    const std::vector<Entry>& list = channel->m_lists[r];
    if (channel->m_readCursor < 0 || size_t(channel->m_readCursor) >= list.size())
        return false;
    const Entry& entry = list[size_t(channel->m_readCursor)];
    if (entry.m_offset < 0 || entry.m_count < 0 || size_t(entry.m_offset) + size_t(entry.m_count) > m_pools[r].size())
        return false;
    values = m_pools[r].data() + entry.m_offset;
    count = entry.m_count;
    ++channel->m_readCursor;
    return true;
}

// Leaves the cursor alone, so it can be mixed with ReadNext. Values do not persist as text does:
// false when the completed frame brought no message.
bool OscHandler::GetLastValue(const char* address, const Value*& values, int32_t* count)
{
    values = nullptr;
    if (count)
        *count = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel)
        return false;
    const int32_t r = 1 - m_writeIndex;
    if (channel->m_lists[r].empty())
        return false;
    const Entry& entry = channel->m_lists[r].back();
    if (size_t(entry.m_offset) + size_t(entry.m_count) > m_pools[r].size())
        return false;
    values = m_pools[r].data() + entry.m_offset;
    if (count)
        *count = entry.m_count;
    return true;
}

// True for a registered address even when no text has arrived; GetLatestString tells the two cases
// apart through m_hasText.
bool OscHandler::GetText(const char* address, std::string& text) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel)
        return false;
    text = channel->m_text[1 - m_writeIndex];
    return true;
}

bool OscHandler::GetLatestArguments(const char* address, std::vector<Argument>& out) const
{
    const Value* values = nullptr;
    int32_t count = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel)
        return false;
    const int32_t r = 1 - m_writeIndex;
    if (channel->m_lists[r].empty())
        return false;
    const Entry& entry = channel->m_lists[r].back();
    if (size_t(entry.m_offset) + size_t(entry.m_count) > m_pools[r].size())
        return false;
    values = m_pools[r].data() + entry.m_offset;
    count = entry.m_count;
    // Copied under the lock, so the result stays valid after later swaps; on the false returns
    // above, out is unchanged.
    out.assign(values, values + count);
    return true;
}

bool OscHandler::GetLatestString(const char* address, std::string& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel || !channel->m_hasText[1 - m_writeIndex])
        return false;
    out = channel->m_text[1 - m_writeIndex];
    return true;
}

void OscHandler::ReceiveMessage(const char* address, const Argument* arguments, int32_t count)
{
    if (!arguments || count < 0)
        count = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(address);
    if (!channel)
        return;
    std::vector<Value>& pool = m_pools[m_writeIndex];
    // A message is kept or dropped whole. With 1,048,570 values in the pool, one of 10 would
    // exceed 1,048,576 and adds 10 to m_valuesDropped, while a later one of 6 still fits.
    if (pool.size() + size_t(count) > size_t(kMaxValuesPerFrame)) {
        m_valuesDropped += count;
        return;
    }
    // An offset rather than a pointer, because the insert may reallocate the pool.
    const int32_t offset = int32_t(pool.size());
    pool.insert(pool.end(), arguments, arguments + count);
    channel->m_lists[m_writeIndex].push_back(Entry{offset, count});
}

void OscHandler::ReceiveString(const char* address, const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(address);
    if (!channel)
        return;
    // Overwrites, so the last text of a frame wins.
    channel->m_text[m_writeIndex] = text;
    channel->m_hasText[m_writeIndex] = true;
}

void OscHandler::SetTrackRecent(bool track)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_trackRecent = track;
}

void OscHandler::RecordRecent(const char* address, float value)
{
    if (!address || !*address)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_trackRecent)
        return;
    RecentAddress* match = nullptr;
    for (RecentAddress& slot : m_recent) {
        // Ages count recorded messages, not time; empty slots age too.
        ++slot.m_age;
        if (!match && slot.m_address == address)
            match = &slot;
    }
    // A new address takes the slot with the highest age. The strict comparison leaves ties to the
    // lower index, so an empty table fills from slot 0, and a ninth address replaces the one seen
    // longest ago.
    if (!match) {
        match = &m_recent[0];
        for (RecentAddress& slot : m_recent)
            if (slot.m_age > match->m_age)
                match = &slot;
        match->m_address = address;
    }
    match->m_value = value;
    match->m_age = 0;
}

// Appends to out in slot order, not by recency; the entry with age 0 is the latest.
void OscHandler::GetRecentAddresses(std::vector<RecentAddress>& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const RecentAddress& slot : m_recent)
        if (!slot.m_address.empty())
            out.push_back(slot);
}

bool OscHandler::Send(const char* address, ArgumentKind kind, const char* text, int32_t integer, float real)
{
    if (!address || !*address)
        return false;
    std::lock_guard<std::mutex> guard(m_sendLock);
    // Recorded before encoding, so TakeOutgoing also reports floats that failed to go out. When
    // 256 are held, the oldest makes room.
    if (kind == ArgumentKind::Float) {
        if (m_outgoing.size() >= kMaxOutgoing)
            m_outgoing.pop_front();
        m_outgoing.push_back(OutgoingFloat{address, real});
    }
    try {
        // Discards the previous message, as the stream holds one at a time.
        m_outStream->Clear();
        *m_outStream << osc::BeginMessage(address);
        switch (kind) {
        case ArgumentKind::String: *m_outStream << (text ? text : ""); break;
        case ArgumentKind::Int: *m_outStream << osc::int32(integer); break;
        case ArgumentKind::Float: *m_outStream << real; break;
        }
        *m_outStream << osc::EndMessage;
    } catch (const osc::Exception& error) {
        TESS_LOG(LogLevel::Warning, kOscHandlerSource, "OutboundPacketStream")
            << "OSC message to " << QuotePeerText(address ? address : "", 77) << " not sent: " << error.what();
        m_outStream->Clear();
        return false;
    }
    // Tested after encoding, so a message that does not fit is logged even without a sender.
    if (!m_sendSocket)
        return false;
    try {
        // Still under m_sendLock, since Data points into the shared buffer.
        m_sendSocket->Send(m_outStream->Data(), m_outStream->Size());
    } catch (const std::exception& error) {
        TESS_LOG(LogLevel::Info, kOscHandlerSource, "Send") << "OSC message to " << QuotePeerText(address ? address : "", 77) << " not sent: " << error.what();
        return false;
    }
    return true;
}

bool OscHandler::SendString(const char* address, const char* value)
{
    return Send(address, ArgumentKind::String, value, 0, 0.0f);
}

bool OscHandler::SendInt(const char* address, int32_t value)
{
    return Send(address, ArgumentKind::Int, nullptr, value, 0.0f);
}

bool OscHandler::SendFloat(const char* address, float value)
{
    return Send(address, ArgumentKind::Float, nullptr, 0, value);
}

void OscHandler::TakeOutgoing(std::vector<OutgoingFloat>& out)
{
    // Copying and clearing under one lock means a float sent meanwhile falls into this batch or
    // the next.
    std::lock_guard<std::mutex> guard(m_sendLock);
    out.assign(m_outgoing.begin(), m_outgoing.end());
    m_outgoing.clear();
}

int32_t OscHandler::GetBytesReceived() const
{
    // The total lives in the listener object, so it restarts from 0 with a new StartListener.
    return m_listener ? m_listener->GetBytesReceived() : 0;
}

int32_t OscHandler::GetPacketsDropped() const
{
    return m_listener ? m_listener->GetPacketsDropped() : 0;
}

} // namespace Tessarine::Core

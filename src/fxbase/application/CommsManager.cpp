#include "fxbase/application/CommsManager.h"

#include "core/renderer/ProfilerCapture.h"
#include "core/system/LogMessage.h"
#include "core/system/Socket.h"
#include "fxbase/application/CommsConnection.h"
#include "fxbase/application/CommsThread.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Resource.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace Tessarine::FXBase {

namespace {

constexpr const char* kCommsManagerSource = "Application\\CommsManager";
constexpr int32_t kBacklog = 16;

// The one manager of the process.
CommsManager g_commsManager;

} // namespace

CommsManager* CommsManager::s_instance = nullptr;

CommsManager::CommsManager()
{
    s_instance = this;
}

CommsManager::~CommsManager()
{
    Shutdown();
    if (s_instance == this) s_instance = nullptr;
}

bool CommsManager::Lock()
{
    return m_thread ? m_thread->Lock() : true;
}

void CommsManager::Unlock()
{
    if (m_thread) m_thread->Unlock();
}

template <typename Send> void CommsManager::ForEachConnection(Send send)
{
    Lock();
    for (auto& connection : m_connections)
        if (connection->m_socket) send(*connection);
    Unlock();
}

// --- life ----------------------------------------------------------------------

bool CommsManager::Start(void* window, int port, const std::string& projectName)
{
    if (m_thread && m_server) return true;
    if (port != 0) m_basePort = port;
    m_projectName = projectName;
    m_logLimits.Reset();
    TESS_LOG(0, kCommsManagerSource, "") << "Comms Manager: Starting Comms Server.";
    if (!m_thread) {
        m_thread = std::make_unique<CommsThread>(this, window);
        m_thread->Start();
    }
    return true;
}

void CommsManager::Shutdown()
{
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->Join();
        m_thread.reset();
        // What was kept quiet is told before the server goes.
        ReportQuietRecords(Core::LogRateLimit::Clock::now() + std::chrono::hours(1));
    }
    m_connections.clear();
    m_server.reset();
}

bool CommsManager::OpenServer(void* window)
{
    // Counted here, before any peer can send a file, rather than on the
    // main thread.
    const ReceiveTally tally = TallyReceiveFolder(CommsConnection::GetReceiveFolder());
    Lock();
    m_receiveTally = tally;
    m_receiveTallied = true;
    Unlock();
    FindFreePort();
    m_server = std::make_unique<Core::SocketServer>();
    m_server->SetBindAddress(m_bindAddress);
    if (!m_server->Listen(m_anyPort ? 0 : m_basePort, kBacklog, window, Core::Socket::kModeNonBlocking, false)) {
        m_server.reset();
        return false;
    }
    if (m_anyPort) m_basePort = m_server->GetLocalPort();
    TESS_LOG(0, kCommsManagerSource, "") << "Comms Manager: Using port: " << m_basePort;
    return true;
}

void CommsManager::FindFreePort()
{
    if (m_anyPort) return; // the system picks one when listening
    TESS_LOG(0, kCommsManagerSource, "") << "Comms Manager: Generating network comms port by scan.";
    const std::string host = m_bindAddress.empty() || m_bindAddress == "0.0.0.0" ? "127.0.0.1" : m_bindAddress;
    int32_t chosen = 0;
    for (int32_t i = 0; i < kPortScanCount; ++i) {
        const int32_t port = m_basePort + i;
        TESS_LOG(0, kCommsManagerSource, "") << "Comms Manager: Testing port: " << port << "..";
        Core::SocketClient probe;
        if (probe.Connect(host, port, false)) {
            TESS_LOG(0, kCommsManagerSource, "") << "Comms Manager: Port " << port << " is in use.";
            continue;
        }
        chosen = port;
        break;
    }
    if (chosen != 0) m_basePort = chosen;
}

int32_t CommsManager::GetListeningPort()
{
    Lock();
    const int32_t port = m_server ? m_server->GetLocalPort() : 0;
    Unlock();
    return port;
}

int32_t CommsManager::GetNumConnections()
{
    Lock();
    const int32_t count = int32_t(m_connections.size());
    Unlock();
    return count;
}

// --- the receive folder ------------------------------------------------------------

uint64_t CommsManager::ReceiveCharge(uint64_t size)
{
    const uint64_t blocks = size / kReceiveBlock + (size % kReceiveBlock != 0);
    return std::max<uint64_t>(blocks, 1) * kReceiveBlock;
}

CommsManager::ReceiveTally CommsManager::TallyReceiveFolder(const std::string& folder)
{
    ReceiveTally tally;
    std::error_code error;
    using Iterator = std::filesystem::recursive_directory_iterator;
    for (Iterator it(folder, error); !error && it != Iterator(); it.increment(error)) {
        std::error_code statusError;
        const bool file = it->is_regular_file(statusError);
        const uint64_t size = file ? it->file_size(statusError) : 0;
        tally.m_files += file;
        tally.m_charged += ReceiveCharge(statusError ? 0 : size);
    }
    return tally;
}

bool CommsManager::TakeReceiveRoom(uint64_t charge, uint64_t replaced, uint64_t& held)
{
    if (!m_receiveTallied) {
        m_receiveTally = TallyReceiveFolder(CommsConnection::GetReceiveFolder());
        m_receiveTallied = true;
    }
    held = m_receiveTally.m_charged - std::min(m_receiveTally.m_charged, replaced);
    if (held + charge > m_receiveBudget) {
        m_recountWanted = true;
        return false;
    }
    m_receiveTally.m_charged = held + charge;
    m_receiveTally.m_files += replaced == 0;
    ++m_receiveWrites;
    return true;
}

void CommsManager::GiveBackReceiveRoom(uint64_t charge, uint64_t replaced)
{
    m_receiveTally.m_charged = m_receiveTally.m_charged - std::min(m_receiveTally.m_charged, charge) + replaced;
    m_receiveTally.m_files -= replaced == 0 && m_receiveTally.m_files > 0;
}

CommsManager::ReceiveTally CommsManager::GetReceiveTally()
{
    Lock();
    const ReceiveTally tally = m_receiveTally;
    Unlock();
    return tally;
}

void CommsManager::RecountReceiveFolder()
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_recountWanted || now - m_lastRecount < std::chrono::seconds(1)) return;
    m_lastRecount = now;
    Lock();
    const uint64_t writes = m_receiveWrites;
    Unlock();
    const ReceiveTally tally = TallyReceiveFolder(CommsConnection::GetReceiveFolder());
    Lock();
    // A file written meanwhile may or may not be in the count: it is taken
    // again later.
    if (writes == m_receiveWrites) {
        m_receiveTally = tally;
        m_receiveTallied = true;
        m_recountWanted = false;
    }
    Unlock();
}

// --- comms thread --------------------------------------------------------------

void CommsManager::SetPeerTimeLimit(uint32_t milliseconds)
{
    Lock();
    m_peerTimeLimitMs = milliseconds != 0 ? milliseconds : kDefaultPeerTimeLimitMs;
    Unlock();
}

bool CommsManager::YieldSlot(bool& leaving)
{
    // Only peers that came to the server yield: connections this engine
    // opened itself are its own to keep.
    leaving = false;
    const auto now = CommsConnection::Clock::now();
    const auto limit = std::chrono::milliseconds(m_peerTimeLimitMs);
    auto quietest = m_connections.end();
    auto longest = m_connections.end();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        CommsConnection& held = **it;
        if (!held.m_accepted) continue;
        if (held.IsLeaving()) {
            leaving = true; // one peer leaves for a newcomer at a time
            return false;
        }
        if (held.GetSilence(now) >= limit &&
            (quietest == m_connections.end() || held.GetSilence(now) > (*quietest)->GetSilence(now)))
            quietest = it;
        if (!held.IsEditor() && held.GetHeldFor(now) >= limit &&
            (longest == m_connections.end() || held.GetHeldFor(now) > (*longest)->GetHeldFor(now)))
            longest = it;
    }
    const auto milliseconds = [](auto duration) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    };
    if (quietest != m_connections.end()) {
        TESS_LOG(1, kCommsManagerSource, "") << "Comms Manager: a peer silent for " << milliseconds((*quietest)->GetSilence(now))
                                 << " ms gives its slot to a new connection.";
        RemoveConnection(quietest->get(), true);
        return true;
    }
    if (longest == m_connections.end()) return false;
    TESS_LOG(1, kCommsManagerSource, "") << "Comms Manager: all " << kMaxConnections
                             << " slots are taken and a new connection waits: the peer held longest ("
                             << milliseconds((*longest)->GetHeldFor(now))
                             << " ms, not an editor) is asked to leave after its current message.";
    (*longest)->AskToLeave(now);
    leaving = true;
    return false;
}

void CommsManager::Accept()
{
    if (!m_server) return;
    if (int32_t(m_connections.size()) >= kMaxConnections) {
        // A newcomer waits in the listen queue until a slot is made or it
        // is refused.
        Core::SocketSet waiting;
        if (!waiting.Select(m_server.get(), nullptr, 1) || !waiting.IsSet(m_server.get())) return;
        bool leaving = false;
        if (!YieldSlot(leaving)) {
            if (leaving) return;
            std::unique_ptr<Core::Socket> refused(m_server->Accept());
            uint64_t quiet = 0;
            if (refused && m_logLimits.Of("connections refused").Admit(quiet))
                TESS_LOG(1, kCommsManagerSource, "") << "Comms Manager: refusing a connection: " << kMaxConnections
                                         << " peers are connected already." << Core::LogRateLimit::QuietText(quiet);
            return; // the socket closes here
        }
    }
    std::unique_ptr<Core::Socket> socket(m_server->Accept());
    if (!socket) return;
    auto connection =
            std::make_unique<CommsConnection>(socket.release(), m_projectName, CommsConnection::kDefaultBufferSize);
    connection->m_port = m_basePort;
    connection->m_accepted = true;
    connection->SendProjectName();
    m_connections.push_back(std::move(connection));
}

void CommsManager::Remember(const CommsConnection& connection)
{
    for (const LostPeer& peer : m_lostPeers)
        if (peer.m_port == connection.m_port && peer.m_name == connection.m_name) return;
    m_lostPeers.push_back({connection.m_name, connection.m_port});
}

bool CommsManager::ThreadTick()
{
    if (!m_thread) return false;
    RecountReceiveFolder();
    Lock();
    Accept();
    bool received = false;
    for (auto& connection : m_connections) {
        // A leaving peer is read up to the end of its current message.
        if (!connection->m_socket || (connection->IsLeaving() && !connection->IsInMessage())) continue;
        // A peer whose buffer is full waits in its socket until the main
        // thread has handled more of what it sent.
        if (!connection->HasRoomToReceive()) {
            connection->WaitForRoom(CommsConnection::Clock::now());
            continue;
        }
        if (connection->Receive() && connection->m_scratchLength > 0) received = true;
    }
    for (auto& connection : m_connections)
        if (connection->m_socket && connection->m_scratchLength > 0) connection->MoveScratch();
    const auto now = CommsConnection::Clock::now();
    const auto limit = std::chrono::milliseconds(m_peerTimeLimitMs);
    for (size_t i = 0; i < m_connections.size();) {
        CommsConnection& connection = *m_connections[i];
        const bool overdue = connection.m_socket && connection.IsMessageOverdue(now, limit);
        uint64_t quiet = 0;
        if (overdue && m_logLimits.Of("peers dropped in the middle of a message").Admit(quiet))
            TESS_LOG(1, kCommsManagerSource, "") << "Comms Manager: dropping a peer that did not complete a message within "
                                     << m_peerTimeLimitMs << " ms." << Core::LogRateLimit::QuietText(quiet);
        if (connection.m_socket && connection.HasLeft(now, limit)) connection.Leave();
        if (connection.m_socket && !connection.m_closed && !overdue &&
            connection.m_idlePolls <= CommsConnection::kMaxIdlePolls) {
            ++i;
            continue;
        }
        Remember(connection);
        m_connections.erase(m_connections.begin() + std::ptrdiff_t(i));
    }
    Unlock();
    return received;
}

// --- main thread ---------------------------------------------------------------

bool CommsManager::PollConnections()
{
    if (!m_thread) return false;
    Lock();
    m_transportPending = false;
    m_selection.clear();
    const auto deadline = CommsConnection::Clock::now() + kPollSlice;
    for (auto& connection : m_connections) {
        connection->ProcessPending(deadline);
        if (!connection->m_selection.empty()) m_selection = connection->m_selection;
        if (connection->m_transportPending) {
            m_transportTime = connection->m_transportTime;
            m_transportFlagA = connection->m_transportFlagA;
            m_transportFlagB = connection->m_transportFlagB;
            m_transportPending = true;
            connection->m_transportPending = false;
        }
    }
    ReportQuietRecords(Core::LogRateLimit::Clock::now());
    Unlock();
    return true;
}

void CommsManager::ReportQuietRecords(Core::LogRateLimit::Clock::time_point now)
{
    for (auto& [kind, limit] : m_logLimits.All()) {
        uint64_t quiet = 0;
        if (limit.TakeQuiet(now, quiet))
            TESS_LOG(1, kCommsManagerSource, "") << "Comms Manager: " << quiet << " more " << kind
                                     << " since the last record.";
    }
}

bool CommsManager::WantsProfiling()
{
    Lock();
    const bool wanted = std::any_of(m_connections.begin(), m_connections.end(),
                                    [](const auto& connection) { return connection->m_profilingRequested; });
    Unlock();
    return wanted;
}

void CommsManager::SetProfilerCapture(const Core::ProfilerCapture& capture)
{
    Lock();
    for (auto& connection : m_connections) {
        connection->m_outgoingCapture.Clear();
        connection->m_outgoingCapture.CopyFrom(capture);
    }
    Unlock();
}

void CommsManager::SendHeartbeats()
{
    m_heartbeatTimer.Sample();
    const double now = m_heartbeatTimer.GetTotalSeconds();
    if (now - m_lastHeartbeat <= 1.0) return;
    ForEachConnection([](CommsConnection& c) { c.SendHeartbeat(); });
    m_lastHeartbeat = now;
}

void CommsManager::BroadcastPropertyValue(Property* property)
{
    ForEachConnection([&](CommsConnection& c) { c.SendPropertyValue(property); });
}

void CommsManager::BroadcastNodeProperties(Node* node)
{
    if (!node) return;
    ForEachConnection([&](CommsConnection& c) {
        if (!c.SendNodePropertyValues(node)) return;
        c.SendNodeState(node);
    });
}

void CommsManager::BroadcastNodeAdded(Node* node)
{
    if (!node || !node->GetLayer()) return;
    ForEachConnection([&](CommsConnection& c) {
        if (c.SendAddNode(node) && c.SendNodeState(node)) c.SendNodePropertyValues(node);
    });
}

void CommsManager::BroadcastNodeRemoved(Node* node)
{
    ForEachConnection([&](CommsConnection& c) { c.SendRemoveNode(node); });
}

void CommsManager::BroadcastNodeState(Node* node)
{
    ForEachConnection([&](CommsConnection& c) { c.SendNodeState(node); });
}

void CommsManager::BroadcastNodeVisibility(Node* node)
{
    ForEachConnection([&](CommsConnection& c) { c.SendNodeVisibility(node); });
}

void CommsManager::BroadcastNodeLinks(Node* node)
{
    ForEachConnection([&](CommsConnection& c) { c.SendNodeLinks(node); });
}

void CommsManager::BroadcastLayerAdded(Layer* layer)
{
    ForEachConnection([&](CommsConnection& c) { c.SendAddLayer(layer); });
}

void CommsManager::BroadcastLayerState(Layer* layer)
{
    ForEachConnection([&](CommsConnection& c) { c.SendLayerState(layer); });
}

void CommsManager::BroadcastRequestDocumentTimes()
{
    ForEachConnection([](CommsConnection& c) { c.SendRequestDocumentTimes(); });
}

void CommsManager::BroadcastRequestProjectName()
{
    ForEachConnection([](CommsConnection& c) { c.SendRequestProjectName(); });
}

void CommsManager::BroadcastResource(Resource* resource)
{
    ForEachConnection([&](CommsConnection& c) { c.SendResource(resource); });
}

void CommsManager::BroadcastResourceRemoved(Resource* resource)
{
    if (!resource) return;
    ForEachConnection([&](CommsConnection& c) { c.SendRemoveResource(resource->GetId()); });
}

void CommsManager::BroadcastSelection(const std::string& selection)
{
    ForEachConnection([&](CommsConnection& c) { c.SendSelection(selection); });
}

void CommsManager::BroadcastTransport(double time, bool flagA)
{
    ForEachConnection([&](CommsConnection& c) { c.SendTransport(time, flagA, m_transportFlagB); });
}

void CommsManager::BroadcastProfiling(bool on)
{
    ForEachConnection([&](CommsConnection& c) { c.SendProfiling(on); });
}

void CommsManager::SetDocumentTimes(const void* document, float time, float frameDuration)
{
    for (DocumentClock& clock : m_documentClocks) {
        if (clock.m_document != document) continue;
        clock.m_time = time;
        clock.m_frameDuration = frameDuration;
        return;
    }
    m_documentClocks.push_back({document, time, frameDuration});
}

void CommsManager::GetDocumentTimes(const void* document, float& time, float& frameDuration) const
{
    time = frameDuration = 0.0f;
    for (const DocumentClock& clock : m_documentClocks) {
        if (clock.m_document != document) continue;
        time = clock.m_time;
        frameDuration = clock.m_frameDuration;
    }
}

// --- outgoing connections --------------------------------------------------------

bool CommsManager::ConnectTo(const std::string& host, int port, unsigned bufferSize)
{
    auto client = std::make_unique<Core::SocketClient>();
    if (!client->Connect(host, port, false)) return false;
    return AdoptConnection(client.release(), host, port, bufferSize);
}

bool CommsManager::AdoptConnection(Core::Socket* socket, const std::string& name, int port, unsigned bufferSize)
{
    if (!socket) return false;
    auto connection = std::make_unique<CommsConnection>(
            socket, m_projectName, bufferSize != 0 ? bufferSize : CommsConnection::kDefaultBufferSize);
    connection->m_name = name;
    connection->m_port = port;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection->SendRequestProjectName();
    Lock();
    m_connections.push_back(std::move(connection));
    Unlock();
    return true;
}

void CommsManager::RemoveConnection(CommsConnection* connection, bool remember)
{
    if (!connection) return;
    connection->CloseSocket();
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [&](const auto& held) { return held.get() == connection; });
    if (found == m_connections.end()) {
        delete connection;
        return;
    }
    if (remember) Remember(*connection);
    m_connections.erase(found);
}

void CommsManager::PumpNow()
{
    Lock();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (auto& connection : m_connections)
            if (connection->m_socket && connection->Receive() && connection->m_scratchLength > 0)
                connection->MoveScratch();
        for (size_t i = 0; i < m_connections.size();) {
            if (m_connections[i]->m_socket && !m_connections[i]->m_closed) {
                ++i;
                continue;
            }
            RemoveConnection(m_connections[i].get(), true);
        }
        for (auto& connection : m_connections) connection->ProcessPending();
    }
    Unlock();
}

} // namespace Tessarine::FXBase

#pragma once
// The remote-control server: a TCP server through which an editor keeps a
// running engine in step with the document it edits. One manager per
// process (`GetInstance`, null-safe for every caller); it opens nothing
// until `Start`. A comms thread accepts peers and gathers their bytes every
// 10 ms; the main thread polls once per frame, which reassembles and
// applies what arrived, and broadcasts its own changes.
//
// The server listens on loopback unless an address is set; at most
// kMaxConnections peers are kept. Peers are bounded in time as the web
// servers bound their clients, so that silent, trickling or merely busy
// ones cannot hold every slot: a peer that began a message and has not
// completed it within the peer time limit (10 s unless set) is dropped.
// When every slot is taken and a newcomer waits, a slot is made for it:
// - the accepted peer silent the longest, once silent for the limit, is
//   dropped at once;
// - else the accepted peer held the longest that is not an editor (see
//   CommsConnection::IsEditor) and has had its share (held for the limit)
//   is asked to leave: it is sent Goodbye and dropped once its current
//   message has arrived and been handled (within the limit), and the
//   newcomer waits in the listen queue until then;
// - else (every peer an editor or within its share) the newcomer is closed
//   at once.
// Files peers send are kept within a disk budget (256 MiB unless set): the
// manager keeps the receive folder's total as files come (counted when the
// server starts, off the main thread), each file charged its size in whole
// 4 KiB blocks (an empty one a block) and each folder a block; when a file
// is refused past the budget the folder is counted again on the comms
// thread (at most once a second), so that files removed by hand make room.
// A poll hands each peer's messages to the document for a slice of the
// frame (at least one message each); what is left waits for the next frame
// and the comms thread reads no more from a peer whose buffer is full.
// Records peers can repeat at will are bounded per kind (LogRateLimit).
// Every access to the connections runs under the comms thread's lock.

#include "core/system/HighResolutionTimer.h"
#include "core/system/LogRateLimit.h"

#include <atomic>
#include <chrono>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class ProfilerCapture;
class Socket;
class SocketServer;
} // namespace Tessarine::Core

namespace Tessarine::FXBase {

class CommsConnection;
class CommsThread;
class Layer;
class Node;
class Property;
class Resource;

class CommsManager {
public:
    static constexpr int32_t kDefaultPort = 3776;
    static constexpr int32_t kPortScanCount = 64;
    static constexpr int32_t kMaxConnections = 8;
    static constexpr uint32_t kDefaultPeerTimeLimitMs = 10000;
    // What the files peers send may take in the receive folder, counting
    // those held there already.
    static constexpr uint64_t kDefaultReceiveBudget = 256ull * 1024 * 1024;
    // What a received file or folder takes at the least, and the unit its
    // size is rounded up to.
    static constexpr uint64_t kReceiveBlock = 4096;
    // The part of a frame a poll spends on the peers' messages.
    static constexpr std::chrono::milliseconds kPollSlice{4};

    // The records a peer can provoke at will, one bound per kind of fault,
    // named as the count of the quiet ones tells it ("received files
    // refused past the budget"). Used under the lock.
    class LogLimits {
    public:
        Core::LogRateLimit& Of(const std::string& kind) { return m_kinds.try_emplace(kind).first->second; }
        std::map<std::string, Core::LogRateLimit>& All() { return m_kinds; }
        void Reset() { m_kinds.clear(); }

    private:
        std::map<std::string, Core::LogRateLimit> m_kinds;
    };

    // What the receive folder holds as the budget counts it.
    struct ReceiveTally {
        uint64_t m_files = 0;
        uint64_t m_charged = 0;
    };

    struct LostPeer {
        std::string m_name;
        int32_t m_port = 0;
    };

    CommsManager();
    ~CommsManager();

    CommsManager(const CommsManager&) = delete;
    CommsManager& operator=(const CommsManager&) = delete;

    // The process's manager (null only during static destruction).
    static CommsManager* GetInstance() { return s_instance; }

    // Starts the comms thread, which opens the server. Port 0 keeps the
    // current base port unless "any" is set, in which case the system picks
    // a free one. True.
    bool Start(void* window, int port, const std::string& projectName);
    // The dotted address to listen on ("127.0.0.1" unless set before Start).
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    // Lets the system choose the port (no scan).
    void SetAnyPort(bool any) { m_anyPort = any; }
    // How long a peer may take over one message, and how long it must have
    // been silent before a newcomer may take its slot (0 keeps the default).
    void SetPeerTimeLimit(uint32_t milliseconds);
    uint32_t GetPeerTimeLimit() const { return m_peerTimeLimitMs; }
    // The disk budget of the receive folder in bytes (0 keeps the default).
    void SetReceiveBudget(uint64_t bytes) { m_receiveBudget = bytes != 0 ? bytes : kDefaultReceiveBudget; }
    uint64_t GetReceiveBudget() const { return m_receiveBudget; }
    // The bytes a file of the size is charged (whole blocks, at least one).
    static uint64_t ReceiveCharge(uint64_t size);
    // Counts what the folder holds, folders included (files and folders
    // whose status cannot be read count a block).
    static ReceiveTally TallyReceiveFolder(const std::string& folder);
    // Main thread, under the lock (a handled message): takes room for a
    // file of the charge that replaces one of the replaced charge; false
    // (and the folder to be counted again) when it does not fit. Counts the
    // folder first when nothing counted it yet.
    bool TakeReceiveRoom(uint64_t charge, uint64_t replaced, uint64_t& held);
    // Gives back what a file that could not be written took.
    void GiveBackReceiveRoom(uint64_t charge, uint64_t replaced);
    ReceiveTally GetReceiveTally();
    LogLimits& GetLogLimits() { return m_logLimits; }
    void Shutdown();
    bool IsStarted() const { return m_thread != nullptr; }

    // --- comms thread -----------------------------------------------------
    bool OpenServer(void* window);
    void FindFreePort();
    // Accept, receive, drop and move once; true when a byte arrived.
    bool ThreadTick();

    // --- main thread ------------------------------------------------------
    bool PollConnections();
    bool WantsProfiling();
    void SetProfilerCapture(const Core::ProfilerCapture& capture);
    void SendHeartbeats();

    void BroadcastPropertyValue(Property* property);
    void BroadcastNodeProperties(Node* node);
    void BroadcastNodeAdded(Node* node);
    void BroadcastNodeRemoved(Node* node);
    void BroadcastNodeState(Node* node);
    void BroadcastNodeVisibility(Node* node);
    void BroadcastNodeLinks(Node* node);
    void BroadcastLayerAdded(Layer* layer);
    void BroadcastLayerState(Layer* layer);
    void BroadcastRequestDocumentTimes();
    void BroadcastRequestProjectName();
    void BroadcastResource(Resource* resource);
    void BroadcastResourceRemoved(Resource* resource);
    void BroadcastSelection(const std::string& selection);
    void BroadcastTransport(double time, bool flagA);
    void BroadcastProfiling(bool on);

    bool ConnectTo(const std::string& host, int port, unsigned bufferSize);
    bool AdoptConnection(Core::Socket* socket, const std::string& name, int port, unsigned bufferSize);
    void PumpNow();
    void RemoveConnection(CommsConnection* connection, bool remember);

    // The document player's clock and frame length of a document, sent in
    // reply to a request for document times.
    void SetDocumentTimes(const void* document, float time, float frameDuration);
    void GetDocumentTimes(const void* document, float& time, float& frameDuration) const;

    int32_t GetBasePort() const { return m_basePort; }
    // The port the server listens on; 0 while it does not.
    int32_t GetListeningPort();
    int32_t GetNumConnections();
    const std::vector<LostPeer>& GetLostPeers() const { return m_lostPeers; }
    const std::string& GetSelection() const { return m_selection; }
    bool GetTransportPending() const { return m_transportPending; }
    int32_t GetTransportTime() const { return m_transportTime; }

private:
    bool Lock();
    void Unlock();
    void Remember(const CommsConnection& connection);
    // Runs the sender on every connection under the lock.
    template <typename Send> void ForEachConnection(Send send);
    void Accept();
    // Makes room for a newcomer when every slot is taken: true when a slot
    // is free now; false when the newcomer waits for a peer asked to leave
    // (leaving set) or is refused (leaving clear).
    bool YieldSlot(bool& leaving);
    // Main thread: tells each kind's records kept quiet once a second has
    // passed since its last record (at the time given).
    void ReportQuietRecords(Core::LogRateLimit::Clock::time_point now);
    // Comms thread, outside the lock: counts the receive folder again when
    // a refusal asked for it and a second passed since the last count.
    void RecountReceiveFolder();

    static CommsManager* s_instance;

    std::unique_ptr<Core::SocketServer> m_server;
    int32_t m_basePort = kDefaultPort;
    std::string m_bindAddress = "127.0.0.1";
    bool m_anyPort = false;
    uint32_t m_peerTimeLimitMs = kDefaultPeerTimeLimitMs;
    uint64_t m_receiveBudget = kDefaultReceiveBudget;
    ReceiveTally m_receiveTally;
    bool m_receiveTallied = false;
    // Files written since the comms thread began a count (which is then
    // stale) and whether a count is wanted.
    uint64_t m_receiveWrites = 0;
    std::atomic<bool> m_recountWanted{false};
    std::chrono::steady_clock::time_point m_lastRecount{};
    LogLimits m_logLimits;
    std::vector<std::unique_ptr<CommsConnection>> m_connections;
    std::vector<LostPeer> m_lostPeers;
    std::string m_projectName;
    std::string m_selection;
    int32_t m_transportTime = 0;
    bool m_transportFlagA = false;
    bool m_transportFlagB = false;
    bool m_transportPending = false;
    std::unique_ptr<CommsThread> m_thread;
    Core::HighResolutionTimer m_heartbeatTimer{true};
    double m_lastHeartbeat = 0.0;
    struct DocumentClock {
        const void* m_document = nullptr;
        float m_time = 0.0f;
        float m_frameDuration = 0.0f;
    };
    std::vector<DocumentClock> m_documentClocks;
};

} // namespace Tessarine::FXBase

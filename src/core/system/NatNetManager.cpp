/*
 * Runs the motion-capture session from start to end. Init creates the client, Connect finds and
 * queries a server and builds the rigid-body and marker-set lists, and Shutdown takes everything
 * down. After that, data flows through OnFrame, which matches each frame against those lists and
 * fills the incoming fields, and Update, which publishes them. m_lock guards the lists, the client
 * pointer's release and the server description, and it is let go before calls into the client that
 * may wait, because the callbacks need it too. Init must come before Connect, which refuses to run
 * without a client.
 */
#include "core/system/NatNetManager.h"

#include "core/system/LogMessage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\NatNetManager";

// The manager's lock held for a scope.
class LockScope {
public:
    // Enter and Leave are paired by scope, so the early returns in OnFrame and
    // ReadDataDescriptions still release the lock. Copying is deleted because a second holder
    // would call Leave twice for one Enter.
    explicit LockScope(CriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
    ~LockScope() { m_lock.Leave(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    CriticalSection& m_lock;
};

NatNetManager s_processManager;

} // namespace

// The address of a static object is a constant, so this pointer is set before any dynamic
// initialisation runs.
NatNetManager* NatNetManager::m_instance = &s_processManager;

NatNetManager::~NatNetManager()
{
    Shutdown();
}

// A second call returns 0 and keeps the existing client. After Shutdown it builds a new one.
int32_t NatNetManager::Init()
{
    if (m_initialised) return 0;
    uint8_t version[4];
    NatNet::GetVersion(version);
    char text[64];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d\n", version[0], version[1], version[2], version[3]);
    m_versionText = text;
    // Set before the client is created, so that messages from its construction also reach
    // LogCallback.
    NatNet::SetLogFunction(&LogCallback);
    m_client = std::make_unique<NatNet::Client>();
    // SetRequestTimeout may have been called while there was no client; the values it stored are
    // applied here.
    m_client->SetRequestTimeout(m_requestTimeoutMs, m_requestTries);
    m_initialised = true;
    return 0;
}

// Ends waits first, then stops the threads' work, and only then frees the objects. Settings such
// as the discovery address and the timeouts survive, so Init and Connect can follow again.
void NatNetManager::Shutdown()
{
    if (!m_initialised) {
        // Clears a cancel left by CancelWaits even when there is nothing to take down; otherwise
        // the next discovery wait would end at once.
        m_cancel = false;
        return;
    }
    m_cancel = true;
    // The lock is not held for these calls. OnServerDiscovered and OnFrame take it, so joining a
    // thread that waits for it here would never finish.
    if (m_discovery) m_discovery->Stop();
    // A request waiting for a server that does not answer gives up now.
    m_client->CancelRequests();
    // Disconnecting joins the receiving thread: no frame arrives after it.
    m_client->Disconnect();
    m_connected = false;
    // Freed under the lock because OnFrame tests m_client and m_serverDescription under it.
    LockScope hold(m_lock);
    m_client.reset();
    m_serverDescription.reset();
    m_discovery.reset();
    m_initialised = false;
    m_cancel = false;
}

void NatNetManager::SetDiscovery(const std::string& broadcastAddress, uint16_t commandPort, int32_t waitMs)
{
    m_discoveryAddress = broadcastAddress;
    m_discoveryPort = commandPort;
    m_discoveryWaitMs = waitMs;
}

// Stores the values for the next Init and also passes them to a client that already exists.
void NatNetManager::SetRequestTimeout(int32_t milliseconds, int32_t tries)
{
    m_requestTimeoutMs = milliseconds;
    m_requestTries = tries;
    if (m_client) m_client->SetRequestTimeout(milliseconds, tries);
}

void NatNetManager::CancelWaits()
{
    m_cancel = true;
    if (m_client) m_client->CancelRequests();
}

bool NatNetManager::WaitForDiscovery()
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the wait right when the system time is changed. The loop polls every 20
    // ms, so a cancel is noticed after about one such step instead of after the full wait, 5000 ms
    // by default.
    const auto end = Clock::now() + std::chrono::milliseconds(m_discoveryWaitMs);
    while (Clock::now() < end && !m_cancel) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !m_cancel;
}

// Works in steps: clear old data, find a server if none is named, connect, fetch the server
// description, ask two rates, read the data descriptions. m_connected turns true only after the
// last one, and a failure after the client has connected disconnects it again.
bool NatNetManager::Connect(const std::string& serverAddress, const std::string& localAddress, int32_t dataPort)
{
    if (!m_client || m_connected) return false;
    {
        // Emptied before connecting, so poses from an earlier session are not shown beside the new
        // server's data.
        LockScope hold(m_lock);
        m_currentLabelledMarkers.clear();
        m_incomingLabelledMarkers.clear();
        m_rigidBodies.clear();
        m_markerSets.clear();
    }
    // Registered before the client connects, so the first frame already finds its receiver.
    m_client->SetFrameReceivedCallback(&OnFrame, this);

    NatNet::ConnectParams params;
    params.m_connectionType = m_connectionType;
    params.m_serverCommandPort = m_serverCommandPort;
    params.m_serverDataPort = uint16_t(dataPort);
    params.m_serverAddress = serverAddress;
    params.m_localAddress = localAddress;

    if (serverAddress.empty()) {
        {
            LockScope hold(m_lock);
            m_discoveredServers.clear();
        }
        m_discovery = std::make_unique<NatNet::ServerDiscovery>();
        m_discovery->Start(&OnServerDiscovered, this, m_discoveryAddress, m_discoveryPort);
        // The result is not needed: a cancelled wait still uses the servers found up to then.
        WaitForDiscovery();
        m_discovery->Stop();
        LockScope hold(m_lock);
        // The first server to answer wins, and its own settings replace the caller's, including
        // dataPort. With none found, the parameters go on with an empty address.
        if (!m_discoveredServers.empty()) {
            const NatNet::DiscoveredServer& server = m_discoveredServers.front();
            params.m_connectionType = server.m_info.m_multicast ? NatNet::kConnectionMulticast : NatNet::kConnectionUnicast;
            params.m_serverCommandPort = server.m_serverCommandPort;
            params.m_serverDataPort = server.m_info.m_dataPort;
            params.m_serverAddress = server.m_serverAddress;
            params.m_localAddress = server.m_localAddress;
            char group[32];
            const uint8_t* a = server.m_info.m_multicastAddress;
            std::snprintf(group, sizeof(group), "%hhu.%hhu.%hhu.%hhu", a[0], a[1], a[2], a[3]);
            params.m_multicastAddress = group;
        }
    }

    const int32_t result = m_client->Connect(params);
    if (result != 0) {
        TESS_LOG(LogLevel::Warning, kSource, "") << "NatNet: Unable to connect to NatNet server. Error code " << result;
        return false;
    }

    {
        LockScope hold(m_lock);
        // From here on OnFrame accepts frames, since it drops them while this pointer is null. The
        // object is kept across reconnects and only its contents are reset.
        if (!m_serverDescription) m_serverDescription = std::make_unique<NatNet::ServerDescription>();
        *m_serverDescription = NatNet::ServerDescription();
    }
    NatNet::ServerDescription description;
    if (m_client->GetServerDescription(description) != 0 || !description.m_hostPresent) {
        TESS_LOG(LogLevel::Warning, kSource, "") << "NatNet: Unable to connect to NatNet server. Host not present.";
        m_client->Disconnect();
        return false;
    }
    {
        LockScope hold(m_lock);
        *m_serverDescription = description;
    }
    TESS_LOG(LogLevel::Info, kSource, "") << "NatNet connected.";

    // Both answers are one 32-bit value; a shorter answer is no answer.
    std::vector<uint8_t> answer;
    // Neither rate is essential: on failure the old value stays, a warning is logged and
    // connecting goes on. The copy takes the bytes as they are, so on a little-endian machine 00
    // 00 F0 42 reads as 120.0.
    if (m_client->SendMessageAndWait("FrameRate", answer) == 0 && answer.size() >= 4) {
        std::memcpy(&m_mocapFrameRate, answer.data(), 4);
        TESS_LOG(LogLevel::Info, kSource, "") << "NatNet: mocap frame rate: " << m_mocapFrameRate;
    } else {
        TESS_LOG(LogLevel::Warning, kSource, "") << "NatNet: Error getting mocap framerate.";
    }
    if (m_client->SendMessageAndWait("AnalogSamplesPerMocapFrame", answer) == 0 && answer.size() >= 4) {
        std::memcpy(&m_analogSamplesPerMocapFrame, answer.data(), 4);
        TESS_LOG(LogLevel::Info, kSource, "") << "NatNet: analog samples per frame: " << m_analogSamplesPerMocapFrame;
    } else {
        TESS_LOG(LogLevel::Warning, kSource, "") << "NatNet: Error getting analog framerate.";
    }

    if (!ReadDataDescriptions()) {
        m_client->Disconnect();
        return false;
    }
    // Taken from params and not from the arguments, so a discovered server's address and port are
    // recorded.
    m_serverAddress = params.m_serverAddress;
    m_dataPort = params.m_serverDataPort;
    m_connected = true;
    return true;
}

// Keeps the client and the lists: Connect can be called again without Init, and the last poses
// stay readable until it clears them.
void NatNetManager::Disconnect()
{
    if (m_client) m_client->Disconnect();
    m_connected = false;
}

bool NatNetManager::ReadDataDescriptions()
{
    NatNet::DataDescriptions descriptions;
    const int32_t result = m_client->GetDataDescriptionList(descriptions);
    // Taken after the request has returned, so OnFrame and Update are not held up while the server
    // answers.
    LockScope hold(m_lock);
    m_markerSets.clear();
    m_rigidBodies.clear();
    if (result != 0) {
        TESS_LOG(LogLevel::Warning, kSource, "") << "NatNet: unable to get data descriptions.";
        return false;
    }
    // Walks the server's order across both lists. Skeleton entries match neither branch and are
    // passed over.
    for (const NatNet::DataDescriptions::Entry& entry : descriptions.m_order) {
        if (entry.m_kind == NatNet::kMarkerSetDescription) {
            const NatNet::MarkerSetDescription& set = descriptions.m_markerSets[entry.m_index];
            MarkerSetRecord record;
            record.m_name = set.m_name;
            // Names come only from the description and positions only from frames, so a marker's
            // place in this list is what links the two.
            for (const std::string& name : set.m_markerNames) record.m_markers.push_back(MarkerRecord{name, {0, 0, 0}, {0, 0, 0}});
            m_markerSets.push_back(std::move(record));
        } else if (entry.m_kind == NatNet::kRigidBodyDescription) {
            const NatNet::RigidBodyDescription& body = descriptions.m_rigidBodies[entry.m_index];
            // Poses start as zeros, the quaternion included, and stay so until the first tracked
            // frame for this body.
            RigidBodyRecord record;
            record.m_name = body.m_name;
            record.m_id = body.m_id;
            record.m_parentId = body.m_parentId;
            for (int i = 0; i < 3; ++i) record.m_offset[i] = body.m_offset[i];
            for (size_t j = 0; j < body.m_markers.size(); ++j) {
                RigidBodyMarker marker;
                marker.m_index = int32_t(j);
                marker.m_requiredLabel = body.m_markers[j].m_requiredLabel;
                for (int i = 0; i < 3; ++i) marker.m_position[i] = body.m_markers[j].m_position[i];
                record.m_markers.push_back(marker);
            }
            m_rigidBodies.push_back(std::move(record));
        }
    }
    return true;
}

// Runs on the receiving thread. It writes incoming fields only, so what the main thread reads does
// not change in the middle of a drawn frame.
void NatNetManager::OnFrame(const NatNet::FrameOfData& frame, void* context)
{
    auto* self = static_cast<NatNetManager*>(context);
    if (!self) return;
    LockScope hold(self->m_lock);
    if (!self->m_client || !self->m_serverDescription) return;
    for (const NatNet::FrameRigidBody& body : frame.m_rigidBodies) {
        if ((body.m_params & 1) == 0) continue; // not tracked: the last pose stays
        // The search does not stop at the first match: records that share an ID all get the pose.
        for (RigidBodyRecord& record : self->m_rigidBodies) {
            if (record.m_id != body.m_id) continue;
            for (int i = 0; i < 3; ++i) record.m_incomingPosition[i] = body.m_position[i];
            for (int i = 0; i < 4; ++i) record.m_incomingOrientation[i] = body.m_orientation[i];
        }
    }
    for (const NatNet::FrameMarkerSet& set : frame.m_markerSets) {
        const size_t frameMarkers = set.m_positions.size() / 3;
        for (MarkerSetRecord& record : self->m_markerSets) {
            if (record.m_name != set.m_name) continue;
            // Bounded by both sides: with 4 described markers and 3 in the frame, the fourth keeps
            // its last position.
            for (size_t j = 0; j < record.m_markers.size() && j < frameMarkers; ++j)
                for (int i = 0; i < 3; ++i) record.m_markers[j].m_incomingPosition[i] = set.m_positions[j * 3 + size_t(i)];
        }
    }
    // Rebuilt for each frame, unlike the bodies: a labelled marker missing from this frame
    // disappears.
    self->m_incomingLabelledMarkers.clear();
    for (const NatNet::FrameLabelledMarker& marker : frame.m_labelledMarkers) {
        LabelledMarkerRecord record;
        NatNet::DecodeId(marker.m_id, record.m_modelId, record.m_markerId);
        for (int i = 0; i < 3; ++i) record.m_position[i] = marker.m_position[i];
        record.m_size = marker.m_size;
        record.m_params = marker.m_params;
        record.m_residual = marker.m_residual;
        self->m_incomingLabelledMarkers.push_back(record);
    }
    ++self->m_frameCount;
}

void NatNetManager::OnServerDiscovered(const NatNet::DiscoveredServer& server, void* context)
{
    auto* self = static_cast<NatNetManager*>(context);
    if (!self) return;
    LockScope hold(self->m_lock);
    self->m_discoveredServers.push_back(server);
}

// If several frames arrived since the last call, only the newest values are seen; if none did, the
// same values are copied again.
void NatNetManager::Update()
{
    LockScope hold(m_lock);
    for (RigidBodyRecord& record : m_rigidBodies) {
        for (int i = 0; i < 3; ++i) record.m_currentPosition[i] = record.m_incomingPosition[i];
        for (int i = 0; i < 4; ++i) record.m_currentOrientation[i] = record.m_incomingOrientation[i];
    }
    for (MarkerSetRecord& set : m_markerSets)
        for (MarkerRecord& marker : set.m_markers)
            for (int i = 0; i < 3; ++i) marker.m_currentPosition[i] = marker.m_incomingPosition[i];
    m_currentLabelledMarkers = m_incomingLabelledMarkers;
}

void NatNetManager::LogCallback(int32_t level, const char* text)
{
    if (level < 2) return;
    // Levels 0 and 1 were dropped above; 5 and higher print the question marks.
    const char* tag = level == 2 ? "  [INFO]" : level == 3 ? "  [WARN]" : level == 4 ? " [ERROR]" : " [?????]";
    std::printf("\n[NatNetLib]%s: %s\n", tag, text ? text : "");
    std::fflush(stdout);
}

} // namespace Tessarine::Core

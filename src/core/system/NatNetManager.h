#pragma once
// The motion-capture client as the engine sees it: one manager (a static
// object, named by m_instance) that connects to a NatNet server through our
// own client, receives frames on the client's thread and keeps the latest
// rigid-body poses, marker-set marker positions and labelled markers for the
// main thread.
//
// The receiving thread writes only the incoming fields and the incoming
// labelled-marker list, under the lock; Update (main thread, once a frame,
// called by the render device while the manager is initialised) copies them
// into the current fields under the same lock. Connect rebuilds the lists
// under the lock too, since the player runs it on a worker thread while
// frames are drawn; readers on the main thread (the run-time node, the node
// type's choice lists) hold the lock while they look.

#include "core/system/CriticalSection.h"
#include "core/system/NatNetClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class NatNetManager {
public:
    struct MarkerRecord {
        std::string m_name;
        float m_currentPosition[3] = {0, 0, 0};
        float m_incomingPosition[3] = {0, 0, 0};
    };
    struct MarkerSetRecord {
        std::string m_name;
        std::vector<MarkerRecord> m_markers;
    };
    struct RigidBodyMarker {
        int32_t m_index = 0;
        int32_t m_requiredLabel = 0;
        float m_position[3] = {0, 0, 0};
    };
    struct RigidBodyRecord {
        std::string m_name;
        int32_t m_id = 0;
        int32_t m_parentId = 0;
        float m_offset[3] = {0, 0, 0};
        float m_currentPosition[3] = {0, 0, 0};
        float m_currentOrientation[4] = {0, 0, 0, 0};
        float m_incomingPosition[3] = {0, 0, 0};
        float m_incomingOrientation[4] = {0, 0, 0, 0};
        std::vector<RigidBodyMarker> m_markers;
    };
    struct LabelledMarkerRecord {
        int32_t m_markerId = 0;
        int32_t m_modelId = 0;
        float m_position[3] = {0, 0, 0};
        float m_size = 0;
        int16_t m_params = 0;
        float m_residual = 0;
    };

    NatNetManager() = default;
    ~NatNetManager(); // Shutdown

    NatNetManager(const NatNetManager&) = delete;
    NatNetManager& operator=(const NatNetManager&) = delete;

    // 0 when done or already done: the version text, the client's log
    // function, the client. (Our client is part of the program: the missing
    // library's failure cannot happen.)
    int32_t Init();
    void Shutdown();
    // Refused (false) without a client or while connected. An empty server
    // address looks for servers first (waiting the discovery time).
    bool Connect(const std::string& serverAddress, const std::string& localAddress, int32_t dataPort);
    void Disconnect();
    // Main thread: the incoming values become the current ones.
    void Update();

    bool IsInitialised() const { return m_initialised; }
    bool IsConnected() const { return m_connected; }

    // Settings that the Part's calls leave to the client library's
    // defaults, open for the player and the tests: the server's command
    // port (0: the default), the connection kind used with a named server,
    // where discovery broadcasts and how long it waits, the requests'
    // timeout.
    void SetServerCommandPort(uint16_t port) { m_serverCommandPort = port; }
    void SetConnectionType(NatNet::ConnectionType type) { m_connectionType = type; }
    void SetDiscovery(const std::string& broadcastAddress, uint16_t commandPort, int32_t waitMs);
    void SetRequestTimeout(int32_t milliseconds, int32_t tries);
    // Ends a discovery wait early, or makes the next one end at once
    // (Connect then takes what was found so far), until Shutdown; for a
    // program that quits while a worker connects.
    void CancelWaits();

    // The lock the lists are read under on the main thread.
    CriticalSection& GetLock() { return m_lock; }

    // The client's callbacks (public for the tests, which feed frames
    // without a network).
    static void OnFrame(const NatNet::FrameOfData& frame, void* context);
    static void OnServerDiscovered(const NatNet::DiscoveredServer& server, void* context);
    static void LogCallback(int32_t level, const char* text);

    // The process's manager (a static object); tests may point it elsewhere.
    static NatNetManager* m_instance;

    std::string m_versionText;
    std::string m_serverAddress;
    int32_t m_dataPort = 0;
    std::atomic<int32_t> m_frameCount{0};
    float m_mocapFrameRate = 0;
    int32_t m_analogSamplesPerMocapFrame = 0;

    std::vector<MarkerSetRecord> m_markerSets;
    std::vector<RigidBodyRecord> m_rigidBodies;
    std::vector<LabelledMarkerRecord> m_currentLabelledMarkers;
    std::vector<LabelledMarkerRecord> m_incomingLabelledMarkers;
    std::vector<NatNet::DiscoveredServer> m_discoveredServers;

private:
    bool ReadDataDescriptions();
    bool WaitForDiscovery();

    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_connected{false};
    std::unique_ptr<NatNet::Client> m_client;
    std::unique_ptr<NatNet::ServerDescription> m_serverDescription;
    std::unique_ptr<NatNet::ServerDiscovery> m_discovery;
    CriticalSection m_lock;

    uint16_t m_serverCommandPort = 0;
    NatNet::ConnectionType m_connectionType = NatNet::kConnectionMulticast;
    std::string m_discoveryAddress;
    uint16_t m_discoveryPort = 0;
    int32_t m_discoveryWaitMs = 5000;
    int32_t m_requestTimeoutMs = 500;
    int32_t m_requestTries = 3;
    std::atomic<bool> m_cancel{false};
};

} // namespace Tessarine::Core

#pragma once
// The NatNet wire format as our client speaks it: pure functions from a
// datagram's bytes to records and back, with no sockets and no state.
//
// Every datagram is a 4-byte header (message ID, payload size; both 16-bit
// little-endian) followed by the payload. The payload layouts are those of
// NatNet 3.x servers:
//   server info    sender (name[256], application version[4], NatNet
//                  version[4]), clock frequency (64-bit), data port (16-bit),
//                  multicast flag (8-bit), multicast group (4 bytes);
//   response       the answer's bytes (a 32-bit number or a text);
//   descriptions   count, then per description its kind (32-bit) and body:
//                  marker set (name, count, names), rigid body (name, ID,
//                  parent ID, offset, count, positions, required labels),
//                  skeleton (name, ID, count, rigid-body bodies);
//   frame of data  frame number, marker sets (name, count, positions),
//                  unlabelled markers, rigid bodies (ID, position,
//                  quaternion, mean error, parameters), skeletons (ID, count,
//                  rigid bodies), labelled markers (composite ID, position,
//                  size, parameters, residual), force plates and devices
//                  (ID, channels of frames of floats), then timecode,
//                  sub-timecode, time stamp, three host stamps, parameters.
// Texts are zero-terminated. Every count and every text is checked against
// what is left of the payload before anything is taken or allocated: a
// payload that lies about either is refused whole (false), never read past
// its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core::NatNet {

enum MessageId : uint16_t {
    kConnect = 0,
    kServerInfo = 1,
    kRequest = 2,
    kResponse = 3,
    kRequestModelDef = 4,
    kModelDef = 5,
    kRequestFrameOfData = 6,
    kFrameOfData = 7,
    kMessageString = 8,
    kDisconnect = 9,
    kKeepAlive = 10,
    kUnrecognizedRequest = 100,
};

constexpr size_t kHeaderSize = 4;
constexpr size_t kMaxNameLength = 256; // the sender record's name field
constexpr size_t kMaxPacketSize = 65503; // the largest UDP payload over IPv4 (less the header)
constexpr uint16_t kDefaultCommandPort = 1510;
constexpr uint16_t kDefaultDataPort = 1511;
constexpr const char* kDefaultMulticastAddress = "239.255.42.99";

// One datagram split into its message ID and payload (pointing into the
// datagram). False when the datagram is shorter than its header or than the
// payload size the header claims; bytes past the payload are ignored.
struct Packet {
    uint16_t m_id = 0;
    const uint8_t* m_payload = nullptr;
    size_t m_size = 0;
};
bool SplitPacket(const void* data, size_t size, Packet& packet);

struct ServerInfo {
    std::string m_appName;
    uint8_t m_appVersion[4] = {0, 0, 0, 0};
    uint8_t m_natNetVersion[4] = {0, 0, 0, 0};
    uint64_t m_clockFrequency = 0;
    uint16_t m_dataPort = 0;
    bool m_multicast = false;
    uint8_t m_multicastAddress[4] = {0, 0, 0, 0};
};
// The sender record alone (an older server's answer) is accepted; the
// fields after it then keep their defaults.
bool DecodeServerInfo(const Packet& packet, ServerInfo& info);

struct MarkerSetDescription {
    std::string m_name;
    std::vector<std::string> m_markerNames;
};

struct RigidBodyDescription {
    std::string m_name;
    int32_t m_id = 0;
    int32_t m_parentId = 0;
    float m_offset[3] = {0, 0, 0};
    struct Marker {
        float m_position[3] = {0, 0, 0};
        int32_t m_requiredLabel = 0;
    };
    std::vector<Marker> m_markers;
};

struct SkeletonDescription {
    std::string m_name;
    int32_t m_id = 0;
    std::vector<RigidBodyDescription> m_rigidBodies;
};

enum DescriptionKind : int32_t { kMarkerSetDescription = 0, kRigidBodyDescription = 1, kSkeletonDescription = 2 };

// The descriptions in the server's order (the kind says which list holds
// each: m_order[i] is {kind, index into that kind's list}).
struct DataDescriptions {
    std::vector<MarkerSetDescription> m_markerSets;
    std::vector<RigidBodyDescription> m_rigidBodies;
    std::vector<SkeletonDescription> m_skeletons;
    struct Entry {
        int32_t m_kind = 0;
        size_t m_index = 0;
    };
    std::vector<Entry> m_order;
};
// A description of a kind this layout cannot step over (force plates,
// devices, cameras) ends the list: what came before it is kept and the
// result is still true.
bool DecodeDataDescriptions(const Packet& packet, DataDescriptions& descriptions);

struct FrameMarkerSet {
    std::string m_name;
    std::vector<float> m_positions; // x, y, z per marker
};

struct FrameRigidBody {
    int32_t m_id = 0;
    float m_position[3] = {0, 0, 0};
    float m_orientation[4] = {0, 0, 0, 1}; // x, y, z, w
    float m_meanError = 0;
    int16_t m_params = 0; // bit 0: tracking valid
};

struct FrameLabelledMarker {
    int32_t m_id = 0; // composite: model ID in the high half, marker ID in the low
    float m_position[3] = {0, 0, 0};
    float m_size = 0;
    int16_t m_params = 0;
    float m_residual = 0;
};

struct FrameOfData {
    int32_t m_frameNumber = 0;
    std::vector<FrameMarkerSet> m_markerSets;
    std::vector<FrameRigidBody> m_rigidBodies;
    std::vector<FrameLabelledMarker> m_labelledMarkers;
    uint32_t m_timecode = 0;
    uint32_t m_timecodeSub = 0;
    double m_timestamp = 0;
    uint64_t m_cameraMidExposure = 0;
    uint64_t m_dataReceived = 0;
    uint64_t m_transmitTimestamp = 0;
    int16_t m_params = 0;
};
bool DecodeFrameOfData(const Packet& packet, FrameOfData& frame);

// The composite labelled-marker ID split into its halves.
void DecodeId(int32_t compositeId, int32_t& modelId, int32_t& markerId);

// Datagrams the client sends: the connect record (our name and the NatNet
// version we speak), a request text, and the messages without a payload.
std::vector<uint8_t> EncodeConnect(const char* clientName);
std::vector<uint8_t> EncodeRequest(const std::string& text);
std::vector<uint8_t> EncodeEmpty(uint16_t id);

} // namespace Tessarine::Core::NatNet

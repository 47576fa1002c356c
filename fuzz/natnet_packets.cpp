// Fuzz target: one datagram of the motion-capture protocol, split into its
// header and payload and decoded as each message the client reads (server
// info, data descriptions, frame of data), whatever its ID says.

#include "MemoryInput.h"

#include "core/system/NatNetPackets.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    using namespace Tessarine::Core::NatNet;
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::vector<uint8_t> datagram(data, data + size);
    Packet packet;
    if (!SplitPacket(datagram.data(), datagram.size(), packet)) return 0;
    ServerInfo info;
    DecodeServerInfo(packet, info);
    DataDescriptions descriptions;
    if (DecodeDataDescriptions(packet, descriptions))
        for (const DataDescriptions::Entry& entry : descriptions.m_order) {
            const size_t count = entry.m_kind == kMarkerSetDescription     ? descriptions.m_markerSets.size()
                                 : entry.m_kind == kRigidBodyDescription ? descriptions.m_rigidBodies.size()
                                                                         : descriptions.m_skeletons.size();
            if (entry.m_index >= count) __builtin_trap();
        }
    FrameOfData frame;
    if (DecodeFrameOfData(packet, frame))
        for (const FrameLabelledMarker& marker : frame.m_labelledMarkers) {
            int32_t model = 0, id = 0;
            DecodeId(marker.m_id, model, id);
        }
    return 0;
}

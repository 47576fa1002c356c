/*
 * Turns received datagrams into records and builds the ones to send. SplitPacket checks the header
 * and yields the payload, which one of the Decode functions then reads front to back through a
 * bounded reader. Fields must be read in exactly the wire order, since each one's position depends
 * on the sizes of those before it. Single values are read unchecked and the reader's state is
 * asked afterwards, while counts and texts are checked at once because they steer loops and
 * allocations. When a decoder returns false, its output may be partly filled and must not be used.
 */
#include "core/system/NatNetPackets.h"

#include "platform/os/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Core::NatNet {

namespace {

using Platform::ByteReader;

// A zero-terminated text that ends inside the payload.
bool ReadText(ByteReader& reader, std::string& text)
{
    const uint8_t* start = reader.Here();
    const size_t remaining = reader.Remaining();
    // The search stops at the payload's end, and is not made at all when nothing is left. For the
    // bytes "Abc" and a zero the length is 3 and 4 bytes are consumed.
    const void* end = remaining ? std::memchr(start, 0, remaining) : nullptr;
    if (!end) {
        reader.Fail();
        return false;
    }
    const size_t length = size_t(static_cast<const uint8_t*>(end) - start);
    text.assign(reinterpret_cast<const char*>(start), length);
    reader.Skip(length + 1);
    return true;
}

// A count of records each at least `minimumSize` bytes long: refused when
// negative or when that many could not fit in what is left.
bool ReadCount(ByteReader& reader, size_t minimumSize, size_t& count)
{
    const int32_t value = reader.I32();
    // Dividing avoids the overflow that multiplying a large count could cause. With 1200 bytes
    // left and 12 per record, 100 passes and 101 is refused. This also means that callers may
    // multiply the accepted count by that same size and stay within the payload.
    if (!reader.Ok() || value < 0 || size_t(value) > reader.Remaining() / minimumSize) {
        reader.Fail();
        return false;
    }
    count = size_t(value);
    return true;
}

// Does not report a short payload; callers find out through the reader's Ok or their next checked
// read.
void ReadFloats(ByteReader& reader, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) out[i] = reader.F32();
}

// 38 bytes, the sum of what ReadFrameRigidBody takes. Skeleton bodies are skipped by this size, so
// the two must change together.
constexpr size_t kRigidBodyFrameSize = 4 + 12 + 16 + 4 + 2;
// 26 bytes, matching the fields read per labelled marker in DecodeFrameOfData.
constexpr size_t kLabelledMarkerSize = 4 + 12 + 4 + 2 + 4;

bool ReadRigidBodyBody(ByteReader& reader, RigidBodyDescription& body)
{
    if (!ReadText(reader, body.m_name)) return false;
    body.m_id = reader.I32();
    body.m_parentId = reader.I32();
    ReadFloats(reader, body.m_offset, 3);
    size_t markers = 0;
    // Each marker takes 12 bytes of position and 4 of label, but they are not interleaved: two
    // markers are 24 bytes of positions followed by 8 bytes of labels, hence the two loops.
    if (!ReadCount(reader, 12 + 4, markers)) return false;
    body.m_markers.resize(markers);
    for (auto& marker : body.m_markers) ReadFloats(reader, marker.m_position, 3);
    for (auto& marker : body.m_markers) marker.m_requiredLabel = reader.I32();
    return reader.Ok();
}

bool ReadFrameRigidBody(ByteReader& reader, FrameRigidBody& body)
{
    body.m_id = reader.I32();
    ReadFloats(reader, body.m_position, 3);
    ReadFloats(reader, body.m_orientation, 4);
    body.m_meanError = reader.F32();
    body.m_params = int16_t(reader.U16());
    return reader.Ok();
}

// Force plates and devices: ID, channel count, per channel a frame count
// and that many floats.
bool SkipAnalogRecords(ByteReader& reader)
{
    // The smallest record is an ID and a channel count, 8 bytes. One record with 2 channels of 3
    // frames takes 4 + 8 + 2 * (4 + 12) = 44 bytes, the leading count included.
    size_t records = 0;
    if (!ReadCount(reader, 8, records)) return false;
    for (size_t r = 0; r < records; ++r) {
        // The ID is read only to move past it.
        reader.I32();
        size_t channels = 0;
        if (!ReadCount(reader, 4, channels)) return false;
        for (size_t c = 0; c < channels; ++c) {
            size_t frames = 0;
            if (!ReadCount(reader, 4, frames) || !reader.Skip(frames * 4)) return false;
        }
    }
    return reader.Ok();
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first whatever the machine's own order: 0x0102 goes out as 02 01.
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

std::vector<uint8_t> WithHeader(uint16_t id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + payload.size());
    Put16(out, id);
    // The size field holds 16 bits, so a payload must not exceed 65535 bytes. The encoders below
    // stay under that.
    Put16(out, uint16_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace

bool SplitPacket(const void* data, size_t size, Packet& packet)
{
    ByteReader reader(data, size);
    packet.m_id = reader.U16();
    const uint16_t payloadSize = reader.U16();
    const uint8_t* payload = reader.Take(payloadSize);
    // On failure the payload pointer and size are left alone, but m_id has already been
    // overwritten.
    if (!reader.Ok()) return false;
    packet.m_payload = payload;
    packet.m_size = payloadSize;
    return true;
}

bool DecodeServerInfo(const Packet& packet, ServerInfo& info)
{
    ByteReader reader(packet.m_payload, packet.m_size);
    const uint8_t* name = reader.Take(kMaxNameLength);
    const uint8_t* versions = reader.Take(8);
    // The sender record is 256 + 8 = 264 bytes. A shorter payload leaves info untouched.
    if (!reader.Ok()) return false;
    info = ServerInfo();
    // The name may fill its field without a terminator, so the length search is limited to the
    // field.
    info.m_appName.assign(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), kMaxNameLength));
    std::memcpy(info.m_appVersion, versions, 4);
    std::memcpy(info.m_natNetVersion, versions + 4, 4);
    // Exactly 264 bytes is the short form. Once anything follows, all 15 further bytes are
    // required: 279 is accepted, 270 is not.
    if (reader.Remaining() == 0) return true;
    info.m_clockFrequency = reader.U64();
    info.m_dataPort = reader.U16();
    info.m_multicast = reader.U8() != 0;
    const uint8_t* group = reader.Take(4);
    if (!reader.Ok()) return false;
    std::memcpy(info.m_multicastAddress, group, 4);
    return true;
}

bool DecodeDataDescriptions(const Packet& packet, DataDescriptions& descriptions)
{
    descriptions = DataDescriptions();
    ByteReader reader(packet.m_payload, packet.m_size);
    size_t count = 0;
    // The smallest description: its kind and an empty name.
    if (!ReadCount(reader, 4 + 1, count)) return false;
    for (size_t i = 0; i < count; ++i) {
        const int32_t kind = reader.I32();
        if (!reader.Ok()) return false;
        if (kind == kMarkerSetDescription) {
            MarkerSetDescription set;
            size_t markers = 0;
            // One byte is the least a marker name can take, its terminator alone.
            if (!ReadText(reader, set.m_name) || !ReadCount(reader, 1, markers)) return false;
            set.m_markerNames.resize(markers);
            for (std::string& name : set.m_markerNames)
                if (!ReadText(reader, name)) return false;
            // The list's size before the push is the index the new entry will get, so this line
            // has to come before the push_back.
            descriptions.m_order.push_back({kind, descriptions.m_markerSets.size()});
            descriptions.m_markerSets.push_back(std::move(set));
        } else if (kind == kRigidBodyDescription) {
            RigidBodyDescription body;
            if (!ReadRigidBodyBody(reader, body)) return false;
            descriptions.m_order.push_back({kind, descriptions.m_rigidBodies.size()});
            descriptions.m_rigidBodies.push_back(std::move(body));
        } else if (kind == kSkeletonDescription) {
            SkeletonDescription skeleton;
            size_t bodies = 0;
            if (!ReadText(reader, skeleton.m_name)) return false;
            // Not checked here: ReadCount just below fails if this read ran past the end.
            skeleton.m_id = reader.I32();
            // A rigid-body body is at least an empty name, two IDs, an offset and a count.
            if (!ReadCount(reader, 1 + 8 + 12 + 4, bodies)) return false;
            skeleton.m_rigidBodies.resize(bodies);
            for (RigidBodyDescription& body : skeleton.m_rigidBodies)
                if (!ReadRigidBodyBody(reader, body)) return false;
            descriptions.m_order.push_back({kind, descriptions.m_skeletons.size()});
            descriptions.m_skeletons.push_back(std::move(skeleton));
        } else {
            break; // no size to step over it by
        }
    }
    return reader.Ok();
}

bool DecodeFrameOfData(const Packet& packet, FrameOfData& frame)
{
    frame = FrameOfData();
    ByteReader reader(packet.m_payload, packet.m_size);
    frame.m_frameNumber = reader.I32();

    // Reused for each section in turn; it always holds the count of the section being read.
    size_t count = 0;
    if (!ReadCount(reader, 1 + 4, count)) return false;
    frame.m_markerSets.resize(count);
    for (FrameMarkerSet& set : frame.m_markerSets) {
        size_t markers = 0;
        if (!ReadText(reader, set.m_name) || !ReadCount(reader, 12, markers)) return false;
        // Three floats per marker. The count was checked against 12 bytes each, so the size
        // requested here is backed by bytes in the payload.
        set.m_positions.resize(markers * 3);
        ReadFloats(reader, set.m_positions.data(), set.m_positions.size());
    }

    // Not kept, but they must be stepped over exactly for the following sections to line up.
    if (!ReadCount(reader, 12, count) || !reader.Skip(count * 12)) return false; // unlabelled markers

    if (!ReadCount(reader, kRigidBodyFrameSize, count)) return false;
    frame.m_rigidBodies.resize(count);
    for (FrameRigidBody& body : frame.m_rigidBodies)
        if (!ReadFrameRigidBody(reader, body)) return false;

    if (!ReadCount(reader, 8, count)) return false; // skeletons: ID, count, bodies
    for (size_t s = 0; s < count; ++s) {
        reader.I32();
        size_t bodies = 0;
        // Bodies inside skeletons are skipped too, so only the top-level rigid bodies reach the
        // frame.
        if (!ReadCount(reader, kRigidBodyFrameSize, bodies) || !reader.Skip(bodies * kRigidBodyFrameSize)) return false;
    }

    if (!ReadCount(reader, kLabelledMarkerSize, count)) return false;
    frame.m_labelledMarkers.resize(count);
    for (FrameLabelledMarker& marker : frame.m_labelledMarkers) {
        marker.m_id = reader.I32();
        ReadFloats(reader, marker.m_position, 3);
        marker.m_size = reader.F32();
        marker.m_params = int16_t(reader.U16());
        marker.m_residual = reader.F32();
    }

    // Both sections have the same layout, so the one function is called twice, once for each.
    if (!SkipAnalogRecords(reader) || !SkipAnalogRecords(reader)) return false; // force plates, devices

    frame.m_timecode = reader.U32();
    frame.m_timecodeSub = reader.U32();
    // The time stamp is a double sent as 64 raw bits. Copying the bits keeps its value, where a
    // cast would convert the integer: 0x3FF0000000000000 becomes 1.0.
    const uint64_t stampBits = reader.U64();
    std::memcpy(&frame.m_timestamp, &stampBits, 8);
    frame.m_cameraMidExposure = reader.U64();
    frame.m_dataReceived = reader.U64();
    frame.m_transmitTimestamp = reader.U64();
    frame.m_params = int16_t(reader.U16());
    // One check covers the whole tail, so a payload that stops before the last field is refused.
    // Bytes after it are ignored.
    return reader.Ok();
}

void DecodeId(int32_t compositeId, int32_t& modelId, int32_t& markerId)
{
    // Unsigned, so that the shift brings in zeros and not the sign: 0x00020005 gives model 2 and
    // marker 5, and 0x80000001 gives 32768 and 1.
    const uint32_t bits = uint32_t(compositeId);
    modelId = int32_t(bits >> 16);
    markerId = int32_t(bits & 0xFFFF);
}

std::vector<uint8_t> EncodeConnect(const char* clientName)
{
    // The same 264-byte sender record that DecodeServerInfo reads. Zero filling supplies the
    // name's padding and the application version, which is left at 0.0.0.0.
    std::vector<uint8_t> payload(kMaxNameLength + 8, 0);
    // At most 255 characters are copied, so the field keeps a terminator. A null name sends an
    // empty one.
    if (clientName) std::memcpy(payload.data(), clientName, strnlen(clientName, kMaxNameLength - 1));
    const uint8_t natNetVersion[4] = {3, 1, 0, 0};
    std::memcpy(payload.data() + kMaxNameLength + 4, natNetVersion, 4);
    return WithHeader(kConnect, payload);
}

std::vector<uint8_t> EncodeRequest(const std::string& text)
{
    // Longer texts are cut to leave room for the terminator within the largest payload.
    // "FrameRate" gives 10 payload bytes and a 14-byte datagram.
    const size_t length = std::min(text.size(), kMaxPacketSize - 1);
    std::vector<uint8_t> payload(text.begin(), text.begin() + std::ptrdiff_t(length));
    payload.push_back(0);
    return WithHeader(kRequest, payload);
}

std::vector<uint8_t> EncodeEmpty(uint16_t id)
{
    // The header alone, with size 0: ID 10 is sent as 0A 00 00 00.
    return WithHeader(id, {});
}

} // namespace Tessarine::Core::NatNet

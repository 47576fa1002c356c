// The motion-capture protocol's decoders against packets written by the
// Python test server (tests/tools/natnet_server.py --write-fixtures), and
// against the same packets made to lie about their counts, texts and sizes.

#include "core/system/NatNetPackets.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Tessarine::Core::NatNet;

// Returns the raw bytes of a fixture. A file that cannot be opened gives an empty vector rather
// than an error, which is why callers check for emptiness where a missing fixture could pass
// unnoticed.
std::vector<uint8_t> NatNetFixture(const std::string& name)
{
    // Binary mode keeps bytes that look like line ends from being translated on some platforms.
    std::ifstream in(TessTest::TestDataDir() + "/core/natnet/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The packet carries a bare pointer to its payload, so the caller must keep the bytes alive for as
// long as it uses the packet.
Packet SplitFixture(const std::vector<uint8_t>& bytes)
{
    Packet packet;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After
    // a failure the caller gets whatever the packet holds.
    EXPECT_TRUE(SplitPacket(bytes.data(), bytes.size(), packet));
    return packet;
}

TEST(NatNetPackets, ServerInfoCarriesVersionsPortAndGroup)
{
    const std::vector<uint8_t> bytes = NatNetFixture("server-info.bin");
    ASSERT_FALSE(bytes.empty());
    const Packet packet = SplitFixture(bytes);
    EXPECT_EQ(packet.m_id, kServerInfo);
    ServerInfo info;
    ASSERT_TRUE(DecodeServerInfo(packet, info));
    EXPECT_EQ(info.m_appName, "Motive");
    EXPECT_EQ(info.m_natNetVersion[0], 3);
    EXPECT_EQ(info.m_natNetVersion[1], 1);
    EXPECT_EQ(info.m_clockFrequency, 10000000u);
    EXPECT_EQ(info.m_dataPort, 1511);
    EXPECT_TRUE(info.m_multicast);
    EXPECT_EQ(info.m_multicastAddress[0], 239);
    EXPECT_EQ(info.m_multicastAddress[3], 99);

    // The sender record alone (an older server) is enough; less is not.
    Packet shortPacket = packet;
    // Only the stated size shrinks; the memory behind the payload stays whole. The results below
    // therefore depend on the decoder honouring m_size.
    shortPacket.m_size = kMaxNameLength + 8;
    EXPECT_TRUE(DecodeServerInfo(shortPacket, info));
    // The same info held port 1511 from the first decode, so the short form has to reset the later
    // fields instead of leaving old values.
    EXPECT_EQ(info.m_dataPort, 0);
    shortPacket.m_size = kMaxNameLength + 7;
    EXPECT_FALSE(DecodeServerInfo(shortPacket, info));
    // Fields after the sender record cut short.
    shortPacket.m_size = packet.m_size - 1;
    // The later fields are all or nothing: a packet one byte short of the full layout is refused,
    // not treated as the short form.
    EXPECT_FALSE(DecodeServerInfo(shortPacket, info));
}

TEST(NatNetPackets, DescriptionsKeepTheServersOrder)
{
    const std::vector<uint8_t> bytes = NatNetFixture("descriptions.bin");
    DataDescriptions d;
    ASSERT_TRUE(DecodeDataDescriptions(SplitFixture(bytes), d));
    // m_order has one entry per top-level description across the separate lists: one marker set,
    // three rigid bodies and one skeleton.
    ASSERT_EQ(d.m_order.size(), 5u);
    const int32_t kinds[] = {kMarkerSetDescription, kRigidBodyDescription, kRigidBodyDescription,
                             kRigidBodyDescription, kSkeletonDescription};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(d.m_order[i].m_kind, kinds[i]) << i;
    ASSERT_EQ(d.m_markerSets.size(), 1u);
    EXPECT_EQ(d.m_markerSets[0].m_name, "Wand");
    EXPECT_EQ(d.m_markerSets[0].m_markerNames, (std::vector<std::string>{"Wand_1", "Wand_2", "Wand_3"}));
    ASSERT_EQ(d.m_rigidBodies.size(), 3u);
    const RigidBodyDescription& box = d.m_rigidBodies[0];
    EXPECT_EQ(box.m_name, "Box");
    EXPECT_EQ(box.m_id, 7);
    EXPECT_EQ(box.m_parentId, -1);
    ASSERT_EQ(box.m_markers.size(), 2u);
    EXPECT_FLOAT_EQ(box.m_markers[1].m_position[1], 0.1f);
    EXPECT_EQ(box.m_markers[1].m_requiredLabel, 2);
    EXPECT_EQ(d.m_rigidBodies[2].m_id, 8);
    ASSERT_EQ(d.m_skeletons.size(), 1u);
    // A skeleton's bodies live inside the skeleton and are not counted among the three top-level
    // ones.
    ASSERT_EQ(d.m_skeletons[0].m_rigidBodies.size(), 1u);
    EXPECT_EQ(d.m_skeletons[0].m_rigidBodies[0].m_name, "Hip");
    EXPECT_FLOAT_EQ(d.m_skeletons[0].m_rigidBodies[0].m_offset[1], 1.0f);
}

TEST(NatNetPackets, DescriptionOfAKindWithoutALayoutEndsTheList)
{
    // A marker set, then a force plate (kind 3), which this layout cannot step over.
    const uint8_t payload[] = {2, 0, 0, 0, 0, 0, 0, 0, 'S', 0, 1, 0, 0, 0, 'm', 0, 3, 0, 0, 0, 0xAA, 0xBB};
    DataDescriptions d;
    ASSERT_TRUE(DecodeDataDescriptions(Packet{kModelDef, payload, sizeof(payload)}, d));
    ASSERT_EQ(d.m_markerSets.size(), 1u);
    EXPECT_EQ(d.m_markerSets[0].m_markerNames, std::vector<std::string>{"m"});
    // The packet announced two descriptions. The unknown one is dropped together with whatever
    // would follow it, but decoding still succeeds with what was read before.
    EXPECT_EQ(d.m_order.size(), 1u);
}

TEST(NatNetPackets, FrameCarriesSetsBodiesAndLabelledMarkers)
{
    FrameOfData frame;
    ASSERT_TRUE(DecodeFrameOfData(SplitFixture(NatNetFixture("frame.bin")), frame));
    EXPECT_EQ(frame.m_frameNumber, 1);
    ASSERT_EQ(frame.m_markerSets.size(), 2u);
    EXPECT_EQ(frame.m_markerSets[0].m_name, "Wand");
    // Two markers, three coordinates each, stored flat.
    EXPECT_EQ(frame.m_markerSets[0].m_positions, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(frame.m_markerSets[1].m_name, "all");
    ASSERT_EQ(frame.m_rigidBodies.size(), 3u); // skeleton bodies are not among them
    EXPECT_EQ(frame.m_rigidBodies[0].m_id, 7);
    EXPECT_FLOAT_EQ(frame.m_rigidBodies[0].m_position[0], 1.5f);
    EXPECT_FLOAT_EQ(frame.m_rigidBodies[0].m_position[2], -2.0f);
    EXPECT_FLOAT_EQ(frame.m_rigidBodies[0].m_orientation[3], 1.0f);
    EXPECT_EQ(frame.m_rigidBodies[0].m_params & 1, 1);
    EXPECT_EQ(frame.m_rigidBodies[2].m_params & 1, 0);
    ASSERT_EQ(frame.m_labelledMarkers.size(), 2u);
    // The id packs body 7 into the upper 16 bits and marker 1 into the lower 16, giving 458753.
    EXPECT_EQ(frame.m_labelledMarkers[0].m_id, (7 << 16) | 1);
    EXPECT_FLOAT_EQ(frame.m_labelledMarkers[1].m_position[2], -3.0f);
    EXPECT_FLOAT_EQ(frame.m_labelledMarkers[1].m_size, 0.03f);
    EXPECT_FLOAT_EQ(frame.m_labelledMarkers[1].m_residual, 0.002f);
    EXPECT_DOUBLE_EQ(frame.m_timestamp, 1.0 / 120.0);
    EXPECT_EQ(frame.m_transmitTimestamp, 3u);
}

// Packets whose counts or texts claim more than the packet holds: refused
// whole, not read past their end (the sanitizer build checks the reads).
TEST(NatNetPackets, CountsAndNamesAreCheckedAgainstThePacketsSize)
{
    // m_splits tells which layer must refuse the packet. A false header size already fails in
    // SplitPacket; the other files have a correct header and must fail in the decoder.
    const struct {
        const char* m_file;
        bool m_splits;
    } kCases[] = {
        {"frame-marker-count-lies.bin", true},       {"frame-negative-count.bin", true},
        {"frame-name-unterminated.bin", true},       {"frame-labelled-count-lies.bin", true},
        {"frame-header-lies.bin", false},            {"descriptions-negative-count.bin", true},
        {"descriptions-marker-count-lies.bin", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.m_file);
        const std::vector<uint8_t> bytes = NatNetFixture(c.m_file);
        ASSERT_FALSE(bytes.empty());
        Packet packet;
        ASSERT_EQ(SplitPacket(bytes.data(), bytes.size(), packet), c.m_splits);
        // Nothing was split off, so there is no packet to decode.
        if (!c.m_splits) continue;
        FrameOfData frame;
        DataDescriptions descriptions;
        // The packet's id picks the decoder, and the other output stays empty.
        EXPECT_FALSE(packet.m_id == kFrameOfData ? DecodeFrameOfData(packet, frame)
                                                 : DecodeDataDescriptions(packet, descriptions));
        // A decoder may have filled part of its output before refusing. The real first set has 6
        // floats, so more than that would mean the false count was believed.
        EXPECT_TRUE(frame.m_markerSets.empty() || frame.m_markerSets[0].m_positions.size() <= 6);
    }
}

// Every packet cut short anywhere is refused: the decoders own copy of
// exactly that many bytes, so a read past it is caught.
TEST(NatNetPackets, EveryTruncationIsRefused)
{
    for (const char* file : {"frame.bin", "descriptions.bin"}) {
        const std::vector<uint8_t> bytes = NatNetFixture(file);
        const Packet whole = SplitFixture(bytes);
        // The full size is left out because it decodes. Size 0 is included, where the vector's
        // data pointer may be null.
        for (size_t size = 0; size < whole.m_size; ++size) {
            const std::vector<uint8_t> cut(whole.m_payload, whole.m_payload + size);
            const Packet packet{whole.m_id, cut.data(), cut.size()};
            FrameOfData frame;
            DataDescriptions descriptions;
            const bool decoded = whole.m_id == kFrameOfData ? DecodeFrameOfData(packet, frame)
                                                            : DecodeDataDescriptions(packet, descriptions);
            // Success at any shorter length would mean that some field is optional or goes
            // unchecked.
            EXPECT_FALSE(decoded) << file << " cut to " << size;
        }
        // The datagram cut short of the size its header gives.
        Packet packet;
        EXPECT_FALSE(SplitPacket(bytes.data(), bytes.size() - 1, packet)) << file;
        // Three bytes are too few even for the header, so the size field must not be read before
        // the length is checked.
        EXPECT_FALSE(SplitPacket(bytes.data(), 3, packet)) << file;
    }
}

TEST(NatNetPackets, CompositeIdSplitsIntoModelAndMarker)
{
    // The upper half is the model and the lower half the marker. The last two ids are negative as
    // int32_t, so a plain signed shift would give a negative model instead of 0x8000.
    const struct {
        int32_t m_composite, m_model, m_marker;
    } kCases[] = {
        {(7 << 16) | 1, 7, 1},
        {42, 0, 42},
        {int32_t(0xFFFF0001u), 0xFFFF, 1},
        {int32_t(0x8000FFFFu), 0x8000, 0xFFFF},
    };
    for (const auto& c : kCases) {
        // Starting at -1 exposes an output left untouched, which matters for id 42, whose model is
        // 0.
        int32_t model = -1, marker = -1;
        DecodeId(c.m_composite, model, marker);
        EXPECT_EQ(model, c.m_model) << c.m_composite;
        EXPECT_EQ(marker, c.m_marker) << c.m_composite;
    }
}

TEST(NatNetPackets, ClientMessagesSplitBackIntoTheirParts)
{
    Packet packet;
    const std::vector<uint8_t> request = EncodeRequest("FrameRate");
    ASSERT_TRUE(SplitPacket(request.data(), request.size(), packet));
    EXPECT_EQ(packet.m_id, kRequest);
    // Nine letters and the terminating zero. The zero is part of the payload, and the string
    // comparison below relies on it.
    ASSERT_EQ(packet.m_size, 10u);
    EXPECT_STREQ(reinterpret_cast<const char*>(packet.m_payload), "FrameRate");

    // A name longer than the record's field is cut and stays terminated.
    const std::vector<uint8_t> connect = EncodeConnect(std::string(400, 'n').c_str());
    ASSERT_TRUE(SplitPacket(connect.data(), connect.size(), packet));
    EXPECT_EQ(packet.m_id, kConnect);
    ServerInfo sender;
    // A connect message starts with the same sender record as the server's reply, so the same
    // decoder reads it back.
    ASSERT_TRUE(DecodeServerInfo(packet, sender));
    // The last byte of the field is kept for the terminator, so one character fewer than
    // kMaxNameLength survives.
    EXPECT_EQ(sender.m_appName, std::string(kMaxNameLength - 1, 'n'));
    EXPECT_EQ(sender.m_natNetVersion[0], 3);

    const std::vector<uint8_t> keepAlive = EncodeEmpty(kKeepAlive);
    ASSERT_TRUE(SplitPacket(keepAlive.data(), keepAlive.size(), packet));
    EXPECT_EQ(packet.m_id, kKeepAlive);
    // A header with no payload is a complete packet, not a truncated one.
    EXPECT_EQ(packet.m_size, 0u);
}

} // namespace

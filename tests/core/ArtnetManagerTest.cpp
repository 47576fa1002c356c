// The Art-Net receiver fed over loopback by a controller written from the
// Art-Net layout (tests/tools/artnet_sender.py): ArtDmx into the buffers,
// malformed packets dropped, ArtPoll answered, activity and callbacks.
#include "core/system/ArtnetManager.h"
#include "core/system/Envelope.h"
#include "core/system/TimeSource.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::Core;

namespace {

const std::string kArtnetSender = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/artnet_sender.py ";

class ArtnetClock : public TimeSource {
public:
    int64_t GetCounter() override { return m_counter; }
    int64_t GetFrequency() override { return 1000; }
    void AdvanceSeconds(double seconds) { m_counter += int64_t(seconds * 1000.0 + 0.5); }
    int64_t m_counter = 0;
};

std::string ArtnetHex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof(pair), "%02x", b);
        text += pair;
    }
    return text;
}

// Waits until the receiver has counted the packets (accepted and dropped).
bool ArtnetWaitForPackets(const ArtnetManager& artnet, uint64_t accepted, uint64_t dropped)
{
    // A bound for a loaded machine, not a measure: the sender is a Python
    // process started on first use, and under the whole suite's load one
    // once sent nothing within 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (artnet.GetDmxPacketCount() >= accepted && artnet.GetDroppedPacketCount() >= dropped) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A receiver on a free loopback port.
class ArtnetReceiverTest : public ::testing::Test {
protected:
    void StartReceiver(int32_t universeOffset, TimeSource* clock = nullptr)
    {
        m_artnet = std::make_unique<ArtnetManager>(clock);
        m_artnet->SetAddress("127.0.0.1");
        m_artnet->SetPort(0);
        m_artnet->SetUniverseOffset(universeOffset);
        ASSERT_TRUE(m_artnet->Start());
        m_port = std::to_string(m_artnet->GetLocalPort());
    }
    void TearDown() override
    {
        if (m_session) ::pclose(m_session);
    }
    // The sender, fed line by line (one process for the whole test).
    FILE* Session()
    {
        if (!m_session) m_session = ::popen((kArtnetSender + "session " + m_port + " >/dev/null").c_str(), "w");
        return m_session;
    }
    // One ArtDmx (bytes in hex; a length figure of its own when given).
    void SendDmx(int universe, const std::string& hex, int lengthField = -1)
    {
        FILE* session = Session();
        ASSERT_NE(session, nullptr);
        std::fprintf(session, "dmx %d %s", universe, hex.empty() ? "-" : hex.c_str());
        if (lengthField >= 0) std::fprintf(session, " %d", lengthField);
        std::fputs("\n", session);
        std::fflush(session);
    }
    void SendRaw(const std::string& hex)
    {
        FILE* session = Session();
        ASSERT_NE(session, nullptr);
        std::fprintf(session, "raw %s\n", hex.c_str());
        std::fflush(session);
    }

    std::unique_ptr<ArtnetManager> m_artnet;
    std::string m_port;
    FILE* m_session = nullptr;
};

} // namespace

TEST_F(ArtnetReceiverTest, SixteenBitChannelAndFullLastUniverse)
{
    StartReceiver(32);
    // Universe 32 (the first port), channels 1 and 2: 0x12 0x34.
    SendDmx(32, "1234");
    ASSERT_TRUE(ArtnetWaitForPackets(*m_artnet, 1, 0));
    m_artnet->Update();
    Envelope envelope(0.0f);
    ASSERT_TRUE(envelope.SetDmxChannel(int32_t(0x80000000u | (32u * 512u))));
    envelope.SetDmxRange(0.0f, 65535.0f);
    envelope.Evaluate(0.0f);
    EXPECT_NEAR(envelope.GetValue(), 4660.0f, 0.01f);

    // Universe 63, the last in the buffer, in full.
    std::vector<uint8_t> full(512);
    for (size_t i = 0; i < full.size(); ++i) full[i] = uint8_t(i * 7 + 1);
    SendDmx(63, ArtnetHex(full));
    ASSERT_TRUE(ArtnetWaitForPackets(*m_artnet, 2, 0));
    m_artnet->Update();
    EXPECT_EQ(std::memcmp(m_artnet->GetDmxValues() + 32256, full.data(), 512), 0);

    // A longer packet at that address is dropped and changes nothing.
    SendDmx(63, std::string(514 * 2, '0'));
    ASSERT_TRUE(ArtnetWaitForPackets(*m_artnet, 2, 1));
    m_artnet->Update();
    EXPECT_EQ(std::memcmp(m_artnet->GetDmxValues() + 32256, full.data(), 512), 0);
    EXPECT_EQ(m_artnet->GetDmxPacketCount(), 2u);
}

TEST_F(ArtnetReceiverTest, MalformedPacketsAreDropped)
{
    // Universes 40 to 71: 64 and above lie past the buffer.
    StartReceiver(40);
    TessTest::LogCapture log;
    const struct {
        const char* what;
        int universe;
        std::string hex;
        int lengthField;
        bool counted; // an ArtDmx for one of our universes
    } cases[] = {
            {"odd length", 40, "ffffff", -1, true},
            {"zero length", 40, "", -1, true},
            {"length over 512", 40, std::string(514 * 2, 'f'), -1, true},
            {"length past the datagram", 40, std::string(100 * 2, 'f'), 512, true},
            {"length field above the bytes", 40, "ffff", 4, true},
            {"universe past the buffer", 64, "ffff", -1, true},
            {"not one of our universes", 20, "ffff", -1, false},
            {"Net set", 40 + 256, "ffff", -1, false},
    };
    uint64_t dropped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SendDmx(c.universe, c.hex, c.lengthField);
        dropped += c.counted;
    }
    // Not an ArtDmx at all: a short packet, a foreign id, a header cut short.
    for (const char* raw : {"417274", "4172742d4e657400", "4172742d4e6f7400005000000000280000020000ffff",
                            "4172742d4e65740000500e00000028"}) {
        SendRaw(raw);
    }
    dropped += 1; // the cut header is an ArtDmx
    // Then a good packet still arrives: the receiver lives on.
    SendDmx(40, "0102");
    ASSERT_TRUE(ArtnetWaitForPackets(*m_artnet, 1, dropped));
    m_artnet->Update();
    EXPECT_EQ(m_artnet->GetDroppedPacketCount(), dropped);
    EXPECT_EQ(m_artnet->GetDmxPacketCount(), 1u);
    std::vector<uint8_t> expected(ArtnetManager::kDmxBufferSize, 0);
    expected[40 * 512] = 1;
    expected[40 * 512 + 1] = 2;
    EXPECT_EQ(std::memcmp(m_artnet->GetDmxValues(), expected.data(), expected.size()), 0);
    EXPECT_TRUE(log.Contains("ArtDmx dropped"));
}

TEST_F(ArtnetReceiverTest, PollIsAnsweredByEveryNode)
{
    StartReceiver(30);
    // Eight replies are expected; the time-out only bounds a loaded machine
    // (under the whole suite's load half a second once missed some).
    std::istringstream replies(TessTest::Capture(kArtnetSender + "poll " + m_port + " --count 8 --timeout 20"));
    std::vector<std::vector<uint8_t>> packets;
    for (std::string line; std::getline(replies, line);) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            bytes.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
        packets.push_back(bytes);
    }
    ASSERT_EQ(packets.size(), 8u);
    std::vector<int> universes;
    for (size_t n = 0; n < packets.size(); ++n) {
        const std::vector<uint8_t>& p = packets[n];
        ASSERT_EQ(p.size(), 239u);
        EXPECT_EQ(std::memcmp(p.data(), "Art-Net\0", 8), 0);
        EXPECT_EQ(p[8] | p[9] << 8, 0x2100);
        EXPECT_EQ(p[10], 127); // the address the poll reached
        EXPECT_EQ(p[14] | p[15] << 8, 6454);
        EXPECT_STREQ(reinterpret_cast<const char*>(&p[26]), "OrvaneArtnet");
        EXPECT_STREQ(reinterpret_cast<const char*>(&p[44]), "Orvane Artnet Receiver");
        EXPECT_EQ(p[173], 4);
        EXPECT_EQ(p[211], n + 1); // bind index
        for (int port = 0; port < 4; ++port) {
            EXPECT_EQ(p[174 + port], 0x80); // DMX output
            universes.push_back(p[19] << 4 | p[190 + port]);
        }
    }
    // Port addresses 30 to 61; a group that crosses a Sub-Net reports the
    // Sub-Net of its first port, so compare the Universe nibbles.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(universes[size_t(i)] & 0x0F, (30 + i) & 0x0F) << i;
    EXPECT_EQ(m_artnet->GetPollCount(), 1u);
}

// Polls are answered at most four in a second, counted from the first of
// them; the rest are counted and left unanswered.
TEST(ArtnetPollTurnTest, AtMostFourPollsAreAnsweredInASecond)
{
    ArtnetManager manager;
    ArtnetThread node(&manager);
    using std::chrono::milliseconds;
    const std::chrono::steady_clock::time_point start{};
    struct Poll {
        int at;
        bool answered;
    };
    const Poll polls[] = {{0, true},    {1, true},    {2, true},    {3, true},    {4, false},   {999, false},
                          {1000, true}, {1001, true}, {1500, true}, {1999, true}, {1999, false}, {5000, true}};
    uint64_t unanswered = 0;
    for (const Poll& poll : polls) {
        EXPECT_EQ(node.TakePollTurn(start + milliseconds(poll.at)), poll.answered) << poll.at;
        unanswered += !poll.answered;
        EXPECT_EQ(node.GetPollsUnanswered(), unanswered) << poll.at;
    }
}

TEST_F(ArtnetReceiverTest, ActivityFallsWithUpdatesAndWithTime)
{
    ArtnetClock clock;
    StartReceiver(0, &clock);
    // A change, then 50 packets of the same data, one update each.
    for (int k = 0; k <= 50; ++k) {
        SendDmx(0, "ff00");
        ASSERT_TRUE(ArtnetWaitForPackets(*m_artnet, uint64_t(k + 1), 0)) << k;
        clock.AdvanceSeconds(0.01);
        m_artnet->Update();
        EXPECT_EQ(m_artnet->GetActivityBuffer()[0], 50 - k) << k;
        EXPECT_EQ(m_artnet->GetActivityBuffer()[1], 0);
    }
    // Another change, then no data: one step every 0.2 s and more.
    SendDmx(0, "0000");
    ASSERT_TRUE(ArtnetWaitForPackets(*m_artnet, 52, 0));
    m_artnet->Update();
    EXPECT_EQ(m_artnet->GetActivityBuffer()[0], 50);
    clock.AdvanceSeconds(0.1);
    m_artnet->Update(); // too soon
    EXPECT_EQ(m_artnet->GetActivityBuffer()[0], 50);
    for (int k = 1; k <= 50; ++k) {
        clock.AdvanceSeconds(0.25);
        m_artnet->Update();
    }
    EXPECT_EQ(m_artnet->GetActivityBuffer()[0], 0);
    // The overlay's figure: from the last update with data to the latest.
    EXPECT_NEAR(m_artnet->GetSecondsSinceLastReceived(), 0.1 + 50 * 0.25, 1e-9);
}

namespace {
std::vector<int> g_artnetCalls;
void ArtnetCallbackA() { g_artnetCalls.push_back(1); }
void ArtnetCallbackB() { g_artnetCalls.push_back(2); }
void ArtnetCallbackC() { g_artnetCalls.push_back(3); }
} // namespace

TEST(ArtnetManager, CallbacksWriteDmxAndStartingTwice)
{
    ArtnetClock clock;
    TessTest::LogCapture log;
    ArtnetManager artnet(&clock);
    EXPECT_EQ(ArtnetManager::GetInstance(), &artnet);
    const uint8_t bytes[4] = {9, 8, 7, 6};
    artnet.WriteDMX(bytes, 4, 0); // no thread: nothing
    artnet.SetAddress("127.0.0.1");
    artnet.SetPort(0);
    ASSERT_TRUE(artnet.Start());
    EXPECT_FALSE(artnet.Start());
    EXPECT_TRUE(log.Contains("Already created Artnet."));

    artnet.AddUpdateCallback(&ArtnetCallbackA);
    artnet.AddUpdateCallback(&ArtnetCallbackB);
    artnet.AddUpdateCallback(&ArtnetCallbackA); // already there
    artnet.AddUpdateCallback(&ArtnetCallbackC);
    artnet.RemoveUpdateCallback(&ArtnetCallbackB);

    g_artnetCalls.clear();
    artnet.Update(); // dirty since construction
    EXPECT_EQ(g_artnetCalls, (std::vector<int>{1, 3}));
    EXPECT_EQ(artnet.GetDmxValues()[0], 0);

    artnet.WriteDMX(bytes, 4, 32764); // the last four bytes
    artnet.WriteDMX(bytes, 4, 32765); // past the end: nothing, but new data
    g_artnetCalls.clear();
    artnet.Update();
    EXPECT_EQ(g_artnetCalls.size(), 2u);
    EXPECT_EQ(std::memcmp(artnet.GetDmxValues() + 32764, bytes, 4), 0);
    g_artnetCalls.clear();
    artnet.Update(); // nothing new, too soon: no callbacks
    EXPECT_TRUE(g_artnetCalls.empty());

    EXPECT_TRUE(artnet.Stop());
    EXPECT_EQ(artnet.GetLocalPort(), 0);
}

TEST(ArtnetManager, ABadBindAddressFailsToStart)
{
    TessTest::LogCapture log;
    ArtnetManager artnet;
    artnet.SetAddress("not an address");
    EXPECT_FALSE(artnet.Start());
    EXPECT_TRUE(log.Contains("Failed to init Artnet"));
    EXPECT_FALSE(artnet.Start());
    EXPECT_TRUE(log.Contains("Already created Artnet."));
}

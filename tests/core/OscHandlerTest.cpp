#include "core/system/OscHandler.h"
#include "core/system/OscHandlerReceivePacketListener.h"
#include "support/LogCapture.h"
#include "support/OscPeers.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <ip/IpEndpointName.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using Tessarine::Core::OscHandler;

namespace {

// An OSC text: the characters, a 0 and zeros up to a multiple of four.
std::string OscPadded(const std::string& text)
{
    std::string out = text;
    out.push_back('\0');
    while (out.size() % 4) out.push_back('\0');
    return out;
}

std::string BigEndian(uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return std::string(bytes, 4);
}

std::string OscBundle(const std::vector<std::string>& elements)
{
    std::string out = OscPadded("#bundle") + std::string(7, '\0') + '\1';
    for (const std::string& element : elements) out += BigEndian(uint32_t(element.size())) + element;
    return out;
}

float FloatOfValue(const OscHandler::Value& value)
{
    float f;
    std::memcpy(&f, &value.m_value, sizeof(f));
    return f;
}

// A handler listening on a free port, fed by liblo's oscsend and by raw datagrams.
class OscHandlerPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TessTest::ShellStatus("command -v oscsend") != 0) GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
        // The port the system named free may be taken by another test process before the listener binds it:
        // another free port is tried then.
        bool listening = false;
        for (int attempt = 0; attempt < 10 && !listening; ++attempt) {
            m_port = TessTest::FreeUdpPort();
            listening = m_port != 0 && m_handler.StartListener(m_port);
        }
        ASSERT_TRUE(listening);
    }

    // The datagram liblo builds for the arguments ("/a if 1 0.5").
    static std::string Encoded(const std::string& arguments)
    {
        return TessTest::ShellOutput("oscsend - " + arguments);
    }
    // Waits (up to 5 s) until the listener has taken in the bytes.
    bool WaitForBytes(int32_t total)
    {
        for (int i = 0; i < 500 && m_handler.GetBytesReceived() < total; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_handler.GetBytesReceived() >= total;
    }
    // Sends with oscsend and waits until the listener has it.
    void Oscsend(const std::string& arguments)
    {
        const int32_t expected = m_handler.GetBytesReceived() + int32_t(Encoded(arguments).size());
        ASSERT_EQ(TessTest::ShellStatus("oscsend 127.0.0.1 " + std::to_string(m_port) + " " + arguments), 0)
            << arguments;
        ASSERT_TRUE(WaitForBytes(expected)) << arguments;
    }
    void SendRaw(const std::string& bytes)
    {
        const int32_t expected = m_handler.GetBytesReceived() + int32_t(bytes.size());
        TessTest::SendUdpDatagram(m_port, bytes);
        ASSERT_TRUE(WaitForBytes(expected));
    }

    OscHandler m_handler;
    int m_port = 0;
};

TEST_F(OscHandlerPeerTest, MessagesArriveAsEntriesOfTheFollowingFrame)
{
    for (const char* address : {"/a", "/n", "/two"}) m_handler.RegisterAddress(address);
    const OscHandler::Value* values = nullptr;
    int32_t count = -1;

    Oscsend("/a if 1 0.5");
    // Nothing before the first swap: the read buffer is empty.
    EXPECT_FALSE(m_handler.ReadNext("/a", values, count));
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(count, 0);
    m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.ReadNext("/a", values, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(values[0].m_value, 1u);
    EXPECT_EQ(values[0].m_type, OscHandler::kInt32);
    EXPECT_EQ(values[1].m_type, OscHandler::kFloat);
    EXPECT_EQ(FloatOfValue(values[1]), 0.5f);
    EXPECT_FALSE(m_handler.ReadNext("/a", values, count));

    // No arguments: one entry of a single int 0. Two messages: both in
    // order, the last one last.
    Oscsend("/n");
    Oscsend("/two i 1");
    Oscsend("/two f 2.5");
    m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.ReadNext("/n", values, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0].m_value, 0u);
    EXPECT_EQ(values[0].m_type, OscHandler::kInt32);
    ASSERT_TRUE(m_handler.ReadNext("/two", values, count));
    EXPECT_EQ(values[0].m_value, 1u);
    ASSERT_TRUE(m_handler.ReadNext("/two", values, count));
    EXPECT_EQ(FloatOfValue(values[0]), 2.5f);
    EXPECT_FALSE(m_handler.ReadNext("/two", values, count));
    ASSERT_TRUE(m_handler.GetLastValue("/two", values, nullptr));
    EXPECT_EQ(FloatOfValue(values[0]), 2.5f);
    EXPECT_FALSE(m_handler.GetLastValue("/a", values, &count)); // nothing this frame

    // Kinds other than int32, float32 and text are skipped: an int64 and a
    // true before a float leave the float alone; only skipped kinds give
    // the single 0.
    Oscsend("/a hTf 5 0.25");
    Oscsend("/a T");
    m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.ReadNext("/a", values, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(FloatOfValue(values[0]), 0.25f);
    ASSERT_TRUE(m_handler.ReadNext("/a", values, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0].m_value, 0u);

    // Unregistered addresses reach nothing.
    Oscsend("/nobody f 1");
    m_handler.SwapBuffers();
    EXPECT_FALSE(m_handler.ReadNext("/nobody", values, count));
    std::string text;
    EXPECT_FALSE(m_handler.GetText("/nobody", text));
}

TEST_F(OscHandlerPeerTest, TextPersistsAcrossFramesUntilTheNextArrives)
{
    m_handler.RegisterAddress("/title");
    const OscHandler::Value* values = nullptr;
    int32_t count = 0;
    std::string text = "unset";
    Oscsend("/title s hello");
    m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.GetText("/title", text));
    EXPECT_EQ(text, "hello");
    EXPECT_FALSE(m_handler.ReadNext("/title", values, count)); // a text adds no entry
    for (int frame = 0; frame < 3; ++frame) m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.GetLatestString("/title", text));
    EXPECT_EQ(text, "hello");

    // A text beside numbers: the numbers are the message, the text is not kept.
    Oscsend("/title sf other 3");
    Oscsend("/title s ''");
    m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.GetText("/title", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(m_handler.ReadNext("/title", values, count));
    EXPECT_EQ(count, 1);
    m_handler.SwapBuffers();
    ASSERT_TRUE(m_handler.GetLatestString("/title", text));
    EXPECT_EQ(text, "");
}

TEST_F(OscHandlerPeerTest, MalformedDatagramsAreDroppedAndTheListenerGoesOn)
{
    m_handler.RegisterAddress("/a");
    const std::string valid = Encoded("/a if 1 0.5");
    ASSERT_EQ(valid.size(), 16u);
    std::string unknownType = valid;
    unknownType[6] = 'Z';
    std::string unterminated = Encoded("/a s abcd"); // "abcd" then four zeros
    unterminated.resize(unterminated.size() - 4);
    std::string deep = Encoded("/a i 7");
    for (int level = 0; level < 9; ++level) deep = OscBundle({deep});
    std::string pastTheEnd = OscBundle({valid});
    pastTheEnd.replace(16, 4, BigEndian(64)); // the element claims 64 bytes
    std::string negative = OscBundle({valid});
    negative.replace(16, 4, BigEndian(0xFFFFFFF0u));
    // -4 once made oscpack's bundle walk step by 0 bytes for ever.
    std::string minusFour = OscBundle({valid, valid});
    minusFour.replace(36, 4, BigEndian(0xFFFFFFFCu));
    std::string nestedMinusFour = OscBundle({OscBundle({valid, valid})});
    nestedMinusFour.replace(56, 4, BigEndian(0xFFFFFFFCu));
    const std::string blobHead = OscPadded("/a") + OscPadded(",b");

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut inside the address", valid.substr(0, 3)},
        {"cut inside the type tags", valid.substr(0, 6)},
        {"cut inside the int", valid.substr(0, 10)},
        {"cut inside the float", valid.substr(0, 14)},
        {"a size not a multiple of four", valid + "x"},
        {"an unknown type tag", unknownType},
        {"a string without its end", unterminated},
        {"an element past the bundle's end", pastTheEnd},
        {"a negative element size", negative},
        {"an element size of -4", minusFour},
        {"an element size of -4 in a nested bundle", nestedMinusFour},
        {"an element size of 0", OscBundle({""})},
        {"a blob past the end", blobHead + BigEndian(8) + "abcd"},
        {"a blob of negative size", blobHead + BigEndian(0xFFFFFFFDu) + "abcd"},
        {"a '#' without the bundle header", OscPadded("#bund") + OscPadded(",i") + BigEndian(3)},
        // oscpack looks for a text's end at the last byte of each word: here
        // it took the address to end after ",if" and read a blob 4 GB long.
        {"an address padded with a non-zero byte", std::string("\x0f\xc0\0e,if\0,bbbb\0\0\0\xf7\0\0\0\0\0\0\0", 24)},
        {"type tags padded with a non-zero byte", OscPadded("/a") + ",i\0x" + BigEndian(1)},
        {"bundles nested nine deep", deep},
        {"a bundle header only", std::string("#bundle\0", 8)},
    };
    int32_t dropped = 0;
    for (const Case& c : cases) {
        SendRaw(c.bytes);
        EXPECT_EQ(m_handler.GetPacketsDropped(), ++dropped) << c.what;
    }
    m_handler.SwapBuffers();
    const OscHandler::Value* values = nullptr;
    int32_t count = 0;
    EXPECT_FALSE(m_handler.ReadNext("/a", values, count));

    // The listener is still there; bundles nested within the bound are
    // walked in order.
    SendRaw(OscBundle({Encoded("/a i 1"), OscBundle({Encoded("/a i 2"), OscBundle({Encoded("/a i 3")})})}));
    Oscsend("/a i 4");
    m_handler.SwapBuffers();
    for (uint32_t expected = 1; expected <= 4; ++expected) {
        ASSERT_TRUE(m_handler.ReadNext("/a", values, count)) << expected;
        EXPECT_EQ(values[0].m_value, expected);
    }
    EXPECT_EQ(m_handler.GetPacketsDropped(), dropped);
}

// Malformed datagrams are one kind of fault whoever sends them: the first
// few are warned of, then one warning a second counts the drops kept
// quiet, however many source ports take turns. Well-formed blobs, strings
// and arrays pass.
TEST(OscHandlerListenerTest, MalformedDatagramsWarnWithinOneBoundWhateverTheirSenders)
{
    OscHandler handler;
    handler.SetActive(true);
    handler.RegisterAddress("/a");
    Tessarine::Core::OscHandlerReceivePacketListener listener(&handler);
    std::string bad = OscBundle({OscPadded("/a") + OscPadded(",i") + BigEndian(1)});
    bad.replace(16, 4, BigEndian(0xFFFFFFFCu));
    using Clock = Tessarine::Core::OscHandlerReceivePacketListener::Clock;
    const Clock::time_point start{};
    using std::chrono::milliseconds;
    const int32_t said = int32_t(Tessarine::Core::LogRateLimit::kSaidFirst);

    TessTest::LogCapture log;
    // 64 senders in turn, 100 datagrams each within the first second.
    for (int32_t i = 0; i < 6400; ++i)
        listener.ProcessPacketAt(bad.data(), int(bad.size()), IpEndpointName(0x7F000001, 5000 + i % 64),
                                 start + milliseconds(i / 8));
    EXPECT_EQ(listener.GetDropWarnings(), said);
    EXPECT_TRUE(log.Contains("dropped a malformed OSC datagram from 127.0.0.1:5000: bundle element size out of range"));
    // The next second's first drop says how many were kept quiet.
    listener.ProcessPacketAt(bad.data(), int(bad.size()), IpEndpointName(0x7F000001, 6000), start + milliseconds(1900));
    EXPECT_EQ(listener.GetDropWarnings(), said + 1);
    EXPECT_TRUE(log.Contains("(and " + std::to_string(6400 - said) + " more since the last record)"));
    listener.ProcessPacketAt(bad.data(), int(bad.size()), IpEndpointName(0x7F000001, 6001), start + milliseconds(2000));
    EXPECT_EQ(listener.GetDropWarnings(), said + 1);
    EXPECT_EQ(listener.GetPacketsDropped(), 6402);

    const std::string good = OscPadded("/a") + OscPadded(",bs[i]TNh") + BigEndian(5) + std::string("abcde\0\0\0", 8) +
                             OscPadded("text") + BigEndian(9) + std::string(8, '\0');
    EXPECT_EQ(Tessarine::Core::OscHandlerReceivePacketListener::FindMalformation(good.data(), int32_t(good.size())),
              nullptr);
    listener.ProcessPacketAt(good.data(), int(good.size()), IpEndpointName(0x7F000001, 5000), start);
    EXPECT_EQ(listener.GetPacketsDropped(), 6402);
    handler.SwapBuffers();
    const OscHandler::Value* values = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(handler.ReadNext("/a", values, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0].m_value, 9u);
}

TEST_F(OscHandlerPeerTest, LongDatagramsArriveWholeAndAMessageKeepsItsFirst8192Numbers)
{
    m_handler.RegisterAddress("/big");
    m_handler.RegisterAddress("/title");
    const int total = 8200;
    std::string message = OscPadded("/big") + OscPadded("," + std::string(total, 'i'));
    for (int i = 0; i < total; ++i) message += BigEndian(uint32_t(i));
    // 32 KB in one datagram: it arrives whole and gives one entry of 8192
    // numbers.
    SendRaw(message);
    EXPECT_EQ(m_handler.GetPacketsDropped(), 0);
    EXPECT_EQ(m_handler.GetBytesReceived(), int32_t(message.size()));
    m_handler.SwapBuffers();
    const OscHandler::Value* values = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(m_handler.ReadNext("/big", values, count));
    ASSERT_EQ(count, 8192);
    EXPECT_EQ(values[8191].m_value, 8191u);

    // liblo's own 10 KB message: its whole text.
    const std::string text(10000, 'x');
    Oscsend("/title s " + text);
    m_handler.SwapBuffers();
    std::string received;
    ASSERT_TRUE(m_handler.GetText("/title", received));
    EXPECT_EQ(received, text);
    EXPECT_EQ(m_handler.GetPacketsDropped(), 0);
}

TEST_F(OscHandlerPeerTest, RecentAddressesAgeAndTheOldestMakesRoom)
{
    m_handler.SetTrackRecent(true);
    for (int i = 0; i < 9; ++i) SendRaw(Encoded("/r" + std::to_string(i) + " i " + std::to_string(i)));
    SendRaw(Encoded("/r5 f 0.5"));
    std::vector<OscHandler::RecentAddress> recent;
    m_handler.GetRecentAddresses(recent);
    ASSERT_EQ(recent.size(), 8u);
    // /r8 took /r0's slot (the oldest); /r5 was seen last.
    EXPECT_EQ(recent[0].m_address, "/r8");
    EXPECT_EQ(recent[0].m_age, 1);
    EXPECT_EQ(recent[5].m_address, "/r5");
    EXPECT_EQ(recent[5].m_value, 0.5f);
    EXPECT_EQ(recent[5].m_age, 0);
    EXPECT_EQ(recent[1].m_age, 8);
}

TEST_F(OscHandlerPeerTest, ListenerRestartsStopsAndRefusesABusyPort)
{
    // Started and stopped again at once, many times: every thread is
    // joined, none hangs on a lost break.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(m_handler.StartListener(m_port));
    m_handler.RegisterAddress("/a");
    Oscsend("/a i 1");

    const int other = TessTest::FreeUdpPort();
    ASSERT_TRUE(m_handler.StartListener(other));
    m_port = other;
    EXPECT_EQ(m_handler.GetBytesReceived(), 0);
    Oscsend("/a i 2");
    m_handler.SwapBuffers();
    const OscHandler::Value* values = nullptr;
    int32_t count = 0;
    for (uint32_t expected = 1; expected <= 2; ++expected) {
        ASSERT_TRUE(m_handler.ReadNext("/a", values, count));
        EXPECT_EQ(values[0].m_value, expected);
    }

    m_handler.Stop();
    EXPECT_FALSE(m_handler.IsActive());
    EXPECT_EQ(m_handler.GetBytesReceived(), 0);
    EXPECT_FALSE(m_handler.ReadNext("/a", values, count));

    // A second handler cannot take a port the first listens on.
    ASSERT_TRUE(m_handler.StartListener(other));
    TessTest::LogCapture log;
    {
        OscHandler second;
        EXPECT_FALSE(second.StartListener(other));
        EXPECT_TRUE(log.Contains("no OSC listener on port"));
        EXPECT_FALSE(second.IsActive());
    }
    EXPECT_FALSE(m_handler.StartListener(0));
}

TEST(OscHandlerSenderPeerTest, OscdumpSeesWhatIsSent)
{
    if (TessTest::ShellStatus("command -v oscdump") != 0) GTEST_SKIP() << "oscdump (liblo-tools) is not installed";
    TessTest::TempFolder folder;
    const std::string dumpPath = folder.Disk("dump.txt");
    TessTest::OscdumpProcess dump(dumpPath);
    ASSERT_TRUE(dump.IsRunning());
    OscHandler handler;
    ASSERT_TRUE(handler.StartSender("127.0.0.1", dump.Port()));
    ASSERT_TRUE(dump.WaitUntilListening());
    EXPECT_TRUE(handler.SendFloat("/tess/value", 0.25f));
    EXPECT_TRUE(handler.SendInt("/tess/count", -7));
    EXPECT_TRUE(handler.SendString("/tess/name", "box"));
    ASSERT_TRUE(dump.WaitFor("/tess/name")) << dump.Lines();
    const std::string dumped = dump.Lines();
    EXPECT_NE(dumped.find("/tess/value f 0.250000"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("/tess/count i -7"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("/tess/name s \"box\""), std::string::npos) << dumped;

    // An address too long for the send buffer, and no sender: nothing goes.
    EXPECT_FALSE(handler.SendFloat(("/" + std::string(OscHandler::kSendBufferSize, 'x')).c_str(), 1.0f));
    EXPECT_FALSE(handler.SendFloat("", 1.0f));
    handler.Stop();
    EXPECT_FALSE(handler.SendFloat("/tess/value", 1.0f));
    EXPECT_FALSE(handler.StartSender("", dump.Port()));
    EXPECT_FALSE(handler.StartSender("127.0.0.1", 70000));
}

} // namespace

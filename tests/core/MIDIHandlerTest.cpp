#include "core/system/MIDIHandler.h"
#include "core/system/MIDIOutputDevice.h"
#include "support/JackServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using Tessarine::Core::MIDIHandler;
using Tessarine::Core::MIDIListener;
using Tessarine::Core::MIDIOutputDevice;
using Tessarine::Core::MIDISystem;

namespace {

// Records every message the handler announces.
class RecordingMIDIListener : public MIDIListener {
public:
    void OnMIDIMessage(int32_t device, int32_t channel, int32_t data1, int32_t data2) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back({device, channel, data1, data2});
        ++m_count;
    }
    // Waits (up to 5 s) until at least count messages arrived.
    bool WaitFor(int count)
    {
        for (int i = 0; i < 500 && m_count.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_count.load() >= count;
    }
    // Waits (up to 5 s) until the given message arrived; a repeat of an
    // earlier message landing late cannot stand in for it.
    bool WaitForMessage(const std::array<int32_t, 4>& message)
    {
        for (int i = 0; i < 500; ++i) {
            if (IndexOf(message) >= 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return IndexOf(message) >= 0;
    }
    int IndexOf(const std::array<int32_t, 4>& message)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t i = 0; i < m_messages.size(); ++i)
            if (m_messages[i] == message) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::array<int32_t, 4>> Messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }

    // A connection made by the handler's Init takes effect in one of the
    // server's next cycles, and a message sent before that is lost. Sends
    // the message every 50 ms until it is heard; answers how many arrived.
    int SendUntilHeard(MIDIOutputDevice& device, uint32_t message)
    {
        const int before = m_count.load();
        for (int i = 0; i < 100 && m_count.load() == before; ++i) {
            if (!device.SendShortMessage(message)) return before;
            for (int j = 0; j < 5 && m_count.load() == before; ++j)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A repeat already on its way lands now rather than in the next step.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return m_count.load();
    }

    std::atomic<int> m_count{0};

private:
    std::mutex m_lock;
    std::vector<std::array<int32_t, 4>> m_messages;
};

class MIDIHandlerSerialPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (TessTest::JackServer::FindJackd().empty()) return;
        s_server = new TessTest::JackServer("midi");
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        if (!s_server) GTEST_SKIP() << "jackd (jackd2) is not installed";
        ASSERT_TRUE(s_server->IsReady()) << "jackd -d dummy did not start";
        // Two keyboards, each a program with one port of its own; their
        // ports are named "<client>:out".
        ASSERT_TRUE(m_upper.OpenVirtual(MIDISystem::Jack, "B-Port", "out"));
        ASSERT_TRUE(m_lower.OpenVirtual(MIDISystem::Jack, "a-port", "out"));
    }

    static TessTest::JackServer* s_server;
    MIDIOutputDevice m_upper;
    MIDIOutputDevice m_lower;
};

TessTest::JackServer* MIDIHandlerSerialPeerTest::s_server = nullptr;

uint32_t ShortMessage(uint32_t status, uint32_t data1, uint32_t data2)
{
    return status | data1 << 8 | data2 << 16;
}

TEST_F(MIDIHandlerSerialPeerTest, PortsSortedByNameAndMessagesReachTheTablesOneFrameLater)
{
    MIDIHandler handler;
    RecordingMIDIListener listener;
    handler.AddListener(&listener);
    ASSERT_EQ(handler.Init(), 2);
    // Without regard to case: a-port before B-Port.
    EXPECT_EQ(handler.GetDeviceName(0), "a-port:out");
    EXPECT_EQ(handler.GetDeviceName(1), "B-Port:out");

    // Channel 2, controller 7 at 127 from device 1 (repeats of it change
    // nothing; later counts are taken from what arrived by then).
    const int first = listener.SendUntilHeard(m_upper, ShortMessage(0xB2, 7, 127));
    ASSERT_GE(first, 1);
    EXPECT_EQ(listener.Messages()[0], (std::array<int32_t, 4>{1, 2, 7, 127}));
    EXPECT_EQ(handler.GetControllerValue(1, 2, 7), 0.0f);
    handler.Update(); // the frame it arrived in
    EXPECT_EQ(handler.GetControllerValue(1, 2, 7), 0.0f);
    handler.Update(); // the next frame
    EXPECT_EQ(handler.GetControllerValue(1, 2, 7), 1.0f);
    EXPECT_EQ(handler.GetControllerValue(0, 2, 7), 0.0f);

    // Note on 60 at 64 on channel 0 of device 0: a flash that falls 0.05 a frame.
    // (Each step waits for its own message: a late repeat of the controller
    // above must not pass for it. The first message of this port is sent
    // until heard: the port may not be subscribed yet.)
    ASSERT_GT(listener.SendUntilHeard(m_lower, ShortMessage(0x90, 60, 64)), first);
    ASSERT_TRUE(listener.WaitForMessage({0, 0, 60, 64}));
    handler.Update();
    handler.Update();
    EXPECT_FLOAT_EQ(handler.GetNoteValue(0, 0, 60), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(handler.GetControllerValue(0, 0, 60), 64.0f / 127.0f);
    handler.Update();
    EXPECT_FLOAT_EQ(handler.GetNoteValue(0, 0, 60), 64.0f / 127.0f - 0.05f);

    // Note off with velocity 32: the note is 0, its controller slot 32/127.
    ASSERT_TRUE(m_lower.SendShortMessage(ShortMessage(0x80, 60, 32)));
    ASSERT_TRUE(listener.WaitForMessage({0, 0, 60, 32}));
    handler.Update();
    handler.Update();
    EXPECT_EQ(handler.GetNoteValue(0, 0, 60), 0.0f);
    EXPECT_FLOAT_EQ(handler.GetControllerValue(0, 0, 60), 32.0f / 127.0f);

    // Data bytes above 127 are announced as received but touch no table;
    // a clock (0xF8) has no channel and reaches neither the tables nor the
    // listeners: the controller sent after it is the next thing heard.
    handler.SetControllerValue(0, 8, 0, 0.5f);
    ASSERT_TRUE(m_lower.SendShortMessage(ShortMessage(0x90, 61, 200)));
    ASSERT_TRUE(m_lower.SendShortMessage(ShortMessage(0xB0, 200, 5)));
    ASSERT_TRUE(m_lower.SendShortMessage(ShortMessage(0xF8, 0, 0)));
    ASSERT_TRUE(m_lower.SendShortMessage(ShortMessage(0xB3, 9, 3)));
    ASSERT_TRUE(listener.WaitForMessage({0, 3, 9, 3}));
    handler.Update();
    handler.Update();
    EXPECT_EQ(handler.GetNoteValue(0, 0, 61), 0.0f);
    EXPECT_EQ(handler.GetControllerValue(0, 0, 61), 0.0f);
    EXPECT_EQ(handler.GetControllerValue(0, 1, 200 - 128), 0.0f); // where index 200 of channel 0 would land
    EXPECT_EQ(handler.GetControllerValue(0, 8, 0), 0.5f);
    // Device 0's messages, in the order sent.
    std::vector<std::array<int32_t, 4>> lower;
    for (const auto& message : listener.Messages())
        if (message[0] == 0) lower.push_back(message);
    const std::vector<std::array<int32_t, 4>> sent = {
        {0, 0, 60, 64}, {0, 0, 60, 32}, {0, 0, 61, 200}, {0, 0, 200, 5}, {0, 3, 9, 3}};
    EXPECT_EQ(lower, sent);
    handler.RemoveListener(&listener);
}

TEST_F(MIDIHandlerSerialPeerTest, DestroyedHandlerClosesItsPortsAndHearsNothingMore)
{
    RecordingMIDIListener listener;
    int heard = 0;
    {
        MIDIHandler handler;
        handler.AddListener(&listener);
        ASSERT_EQ(handler.Init(), 2);
        ASSERT_GE(listener.SendUntilHeard(m_lower, ShortMessage(0xB0, 1, 2)), 1);
    }
    // Counted once the handler is gone: a repeat still on its way is in.
    heard = listener.m_count.load();
    EXPECT_EQ(MIDIHandler::m_instance, nullptr);
    // A message after the handler went reaches nothing (and frees nothing twice).
    ASSERT_TRUE(m_lower.SendShortMessage(ShortMessage(0xB0, 1, 3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(listener.m_count.load(), heard);

    // A second handler opens the same ports again.
    MIDIHandler again;
    EXPECT_EQ(again.Init(), 2);
}

TEST(MIDIHandlerTest, WithoutAnyMIDISystemOneWarningAndNoDevices)
{
    TessTest::ScopedEnv noServer("JACK_DEFAULT_SERVER", ("tess-no-server-" + std::to_string(::getpid())).c_str());
    TessTest::LogCapture log;
    MIDIHandler handler;
    EXPECT_EQ(handler.Init(), 0);
    EXPECT_EQ(handler.GetNumDevices(), 0);
    EXPECT_EQ(log.Count(Tessarine::Core::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no MIDI system"));
    handler.Update();
    EXPECT_EQ(handler.GetControllerValue(0, 0, 0), 0.0f);
    EXPECT_EQ(handler.GetNoteValue(0, 0, 0), 0.0f);
}

TEST(MIDIHandlerTest, NoteValuesSetByAHostStayInTheirCellAndDecayEachFrame)
{
    MIDIHandler handler;
    ASSERT_EQ(handler.AddDevice(), 0);
    ASSERT_EQ(handler.AddDevice(), 1);
    handler.SetNoteValue(1, 15, 127, 0.75f);
    handler.SetNoteValue(0, 3, 60, 2.0f); // kept at 1
    handler.SetNoteValue(0, 3, 61, -1.0f);
    handler.SetNoteValue(0, 3, 62, std::nanf(""));
    // Outside the tables: nothing is written anywhere.
    for (const auto& [device, channel, note] :
         {std::array<int32_t, 3>{2, 0, 0}, {-1, 0, 0}, {0, 16, 0}, {0, -1, 0}, {0, 0, 128}, {0, 0, -1}})
        handler.SetNoteValue(device, channel, note, 1.0f);
    const struct {
        int32_t device, channel, note;
        float value;
    } cells[] = {{1, 15, 127, 0.75f}, {0, 15, 127, 0.0f}, {1, 14, 127, 0.0f}, {0, 3, 60, 1.0f},
                 {0, 3, 61, 0.0f},    {0, 3, 62, 0.0f},   {0, 0, 0, 0.0f},    {0, 0, 127, 0.0f},
                 {0, 16, 0, 0.0f},    {2, 0, 0, 0.0f}};
    for (const auto& c : cells)
        EXPECT_EQ(handler.GetNoteValue(c.device, c.channel, c.note), c.value)
            << c.device << "/" << c.channel << "/" << c.note;
    // Notes, not controllers.
    EXPECT_EQ(handler.GetControllerValue(1, 15, 127), 0.0f);
    handler.Update();
    EXPECT_FLOAT_EQ(handler.GetNoteValue(1, 15, 127), 0.75f - MIDIHandler::kNoteDecay);
}

TEST(MIDIHandlerTest, ListenersAreCalledOnceEachInOrder)
{
    MIDIHandler handler;
    RecordingMIDIListener first, second;
    handler.AddListener(&first);
    handler.AddListener(&second);
    handler.AddListener(&first); // already there
    handler.NotifyListeners(3, 1, 2, 3);
    EXPECT_EQ(first.m_count.load(), 1);
    EXPECT_EQ(second.m_count.load(), 1);
    handler.RemoveListener(&first);
    handler.NotifyListeners(3, 1, 2, 4);
    EXPECT_EQ(first.m_count.load(), 1);
    EXPECT_EQ(second.Messages().back(), (std::array<int32_t, 4>{3, 1, 2, 4}));
}

TEST(MIDIOutputDeviceTest, ShortMessagesCarryTheirStatusesDataBytes)
{
    struct Case {
        uint32_t status;
        int32_t length;
    };
    const Case cases[] = {
        {0x90, 2}, {0x8F, 2}, {0xB3, 2}, {0xE0, 2}, {0xC5, 1}, {0xD0, 1}, {0xF1, 1},
        {0xF2, 2}, {0xF3, 1}, {0xF6, 0}, {0xF8, 0}, {0xFF, 0}, {0xF0, -1}, {0xF7, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MIDIOutputDevice::GetDataLength(c.status), c.length) << std::hex << c.status;
    MIDIOutputDevice closed;
    EXPECT_FALSE(closed.SendShortMessage(0x7F4090));
}

} // namespace

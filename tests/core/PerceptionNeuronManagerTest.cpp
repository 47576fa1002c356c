// The Perception Neuron stream through an in-process client of the four
// library calls: frames delivered on the client's own thread reach the back
// half, publishing flips the halves, avatars outside 0-7 and short frames
// are ignored, and a recording of avatar 0 reads back as a mocap stream.
// Without a client, Connect reports the missing library and fails.
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/system/MocapStreamRecording.h"
#include "core/system/NotAvailableNotice.h"
#include "core/system/PerceptionNeuronManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace PerceptionNeuronManagerTests {

using namespace Tessarine::Core;
using TessTest::LogCapture;

// The client: connects to anything but "refuse", remembers the callback and
// calls it from a thread of its own when a test sends a frame.
struct FakeNeuronServer {
    static inline void* context = nullptr;
    static inline PerceptionNeuronClient::FrameCallback callback = nullptr;
    static inline std::atomic<int> connects{0};
    static inline std::atomic<int> closes{0};
    static inline std::string lastAddress;
    static inline int token = 0;

    static void* Connect(const char* address, int32_t)
    {
        ++connects;
        lastAddress = address;
        return std::strcmp(address, "refuse") == 0 ? nullptr : &token;
    }
    static void RegisterFrame(void* c, PerceptionNeuronClient::FrameCallback cb)
    {
        context = c;
        callback = cb;
    }
    static void RegisterCalculation(void*, PerceptionNeuronClient::CalculationCallback) {}
    static void Close(void*)
    {
        ++closes;
        callback = nullptr;
        context = nullptr;
    }

    // One frame: floatsPerBone values per bone, value = base + bone.
    static void Send(int32_t avatar, int32_t floatsPerBone, float base, int32_t dataCount = -1, int32_t frame = 1)
    {
        uint8_t header[PerceptionNeuronClient::kHeaderSize] = {};
        const uint16_t count = uint16_t(dataCount < 0 ? 59 * floatsPerBone : dataCount);
        std::memcpy(header + 6, &count, 2);
        header[8] = floatsPerBone == 6 ? 1 : 0;
        std::memcpy(header + 10, &avatar, 4);
        std::memcpy(header + 46, &frame, 4);
        std::vector<float> data(size_t(59 * floatsPerBone));
        for (int32_t b = 0; b < 59; ++b)
            for (int32_t k = 0; k < floatsPerBone; ++k) data[size_t(b * floatsPerBone + k)] = base + float(b) + 0.1f * float(k);
        std::thread library([&] {
            if (callback) callback(context, &token, header, data.data());
        });
        library.join();
    }
};

const PerceptionNeuronClient kClient = {&FakeNeuronServer::Connect, &FakeNeuronServer::RegisterFrame,
                                        &FakeNeuronServer::RegisterCalculation, &FakeNeuronServer::Close};

class NeuronFixture : public ::testing::Test {
protected:
    void SetUp() override { PerceptionNeuronManager::AttachClient(&kClient); }
    void TearDown() override { PerceptionNeuronManager::AttachClient(nullptr); }

    // Connects and waits until the thread has registered its callback.
    PerceptionNeuronConnection* Connected(PerceptionNeuronManager& manager, const char* address = "127.0.0.1")
    {
        EXPECT_TRUE(manager.Connect(address, 7009));
        for (int i = 0; i < 500 && !FakeNeuronServer::callback; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_NE(FakeNeuronServer::callback, nullptr);
        return manager.FindConnection(address, 7009);
    }
};

TEST(PerceptionNeuronManagerTest, WithoutTheLibraryConnectFailsWithAWarning)
{
    ForgetNotAvailableNotices();
    LogCapture log;
    PerceptionNeuronManager manager;
    EXPECT_EQ(PerceptionNeuronManager::m_instance, &manager);
    EXPECT_FALSE(manager.Connect("127.0.0.1", 7009));
    EXPECT_TRUE(log.Contains(NotAvailableText(NotAvailable::PerceptionNeuron)));
    EXPECT_EQ(manager.FindConnection("127.0.0.1", 7009), nullptr);
    // The skeletons retry every few seconds: the retries fail too, without
    // saying it again.
    log.Clear();
    EXPECT_FALSE(manager.Connect("127.0.0.1", 7009));
    EXPECT_TRUE(log.Records().empty()) << log.Output();
    // A recording without a connection records nothing and succeeds.
    EXPECT_TRUE(manager.StartRecording("/nonexistent/folder/x.pnmocap"));
    EXPECT_TRUE(manager.StopRecording());
}

TEST_F(NeuronFixture, FramesFromTheClientThreadFillTheBackHalfUntilPublished)
{
    PerceptionNeuronManager manager;
    PerceptionNeuronConnection* connection = Connected(manager);
    ASSERT_NE(connection, nullptr);

    FakeNeuronServer::Send(2, 6, 100.0f);
    EXPECT_EQ(connection->GetSample(2, 5)[0], 0.0f) << "readers see the front half";
    manager.Update();
    const float* s = connection->GetSample(2, 5);
    EXPECT_FLOAT_EQ(s[0], 105.0f);
    EXPECT_FLOAT_EQ(s[3], 105.3f);
    EXPECT_FLOAT_EQ(s[5], 105.5f);
    // Another update copies the same data into the other half.
    manager.Update();
    EXPECT_FLOAT_EQ(connection->GetSample(2, 5)[0], 105.0f);

    // Avatars 8 and -1 are ignored, as are frames short of 59 bones.
    FakeNeuronServer::Send(8, 6, 500.0f);
    FakeNeuronServer::Send(-1, 6, 500.0f);
    FakeNeuronServer::Send(2, 6, 500.0f, 58 * 6);
    manager.Update();
    EXPECT_FLOAT_EQ(connection->GetSample(2, 5)[0], 105.0f);
    EXPECT_EQ(connection->m_thread->m_shortFrames.load(), 1);
    EXPECT_EQ(connection->GetSample(8, 5)[0], 0.0f);

    // The same address and port keep the connection; another replaces it.
    EXPECT_TRUE(manager.Connect("127.0.0.1", 7009));
    EXPECT_EQ(manager.FindConnection("127.0.0.1", 7009), connection);
    EXPECT_EQ(manager.FindConnection("127.0.0.1", 7010), nullptr);
}

TEST_F(NeuronFixture, RotationOnlyFramesGiveZeroPositions)
{
    PerceptionNeuronManager manager;
    PerceptionNeuronConnection* connection = Connected(manager);
    ASSERT_NE(connection, nullptr);
    FakeNeuronServer::Send(0, 3, 10.0f);
    manager.Update();
    const float* s = connection->GetSample(0, 4);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(s[2], 0.0f);
    EXPECT_FLOAT_EQ(s[3], 14.0f);
    EXPECT_FLOAT_EQ(s[5], 14.2f);
}

TEST_F(NeuronFixture, RefusedAndOverlongAddressesLeaveNoConnection)
{
    LogCapture log;
    PerceptionNeuronManager manager;
    ASSERT_TRUE(manager.Connect("refuse", 7009)); // the thread finds out
    for (int i = 0; i < 500 && !manager.GetConnection()->HasFailed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    manager.Update();
    EXPECT_EQ(manager.GetConnection(), nullptr);

    const int connects = FakeNeuronServer::connects;
    EXPECT_FALSE(manager.Connect(std::string(256, 'a'), 7009));
    EXPECT_EQ(manager.GetConnection(), nullptr);
    EXPECT_EQ(FakeNeuronServer::connects, connects);
    EXPECT_TRUE(manager.Connect(std::string(255, 'b'), 7009));
}

TEST_F(NeuronFixture, ARecordingOfAvatarZeroReadsBackAsAMocapStream)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("take.pnmocap");
    {
        PerceptionNeuronManager manager;
        PerceptionNeuronConnection* connection = Connected(manager);
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(manager.StartRecording(path));
        FakeNeuronServer::Send(0, 6, 1.0f);
        FakeNeuronServer::Send(3, 6, 50.0f); // not avatar 0: not recorded
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FakeNeuronServer::Send(0, 6, 2.0f);
        FakeNeuronServer::Send(0, 3, 3.0f); // the format was decided by the first frame
        EXPECT_TRUE(manager.StopRecording());
    }
    EXPECT_GE(FakeNeuronServer::closes, 1);
    MocapStreamRecording recording;
    ASSERT_TRUE(recording.Load(path));
    ASSERT_EQ(recording.GetNumFrames(), 2); // the 3-float frame is short of 59 x 6
    float sample[6];
    recording.GetBoneSample(0, 7, sample);
    EXPECT_FLOAT_EQ(sample[0], 8.0f);
    recording.GetBoneSample(1, 7, sample);
    EXPECT_FLOAT_EQ(sample[4], 9.4f);
    EXPECT_EQ(recording.GetFrameTime(0), 0.0);
    EXPECT_GT(recording.GetFrameTime(1), 0.004);
}

} // namespace PerceptionNeuronManagerTests

// The RealSense 2 manager over a camera library the test supplies: profile
// choice, the frames a worker moves into slots, what UpdateTextures writes,
// library errors, and recordings (header, index, frame data, no-colour
// frames, the index limit); without a library Init answers 1114.
#include "core/system/NotAvailableNotice.h"
#include "core/system/Realsense2Instance.h"
#include "core/system/Realsense2Library.h"
#include "core/system/Realsense2Manager.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <lzf.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using namespace Tessarine::Core;
using TessTest::LogCapture;

class FakeSensor : public Realsense2Sensor {
public:
    FakeSensor(bool depth, std::vector<Realsense2Profile> profiles) : m_depth(depth), m_profiles(std::move(profiles)) {}
    std::string GetName() const override { return m_depth ? "Stereo Module" : ""; }
    bool IsDepthSensor() const override { return m_depth; }
    std::vector<Realsense2Profile> GetProfiles() const override { return m_profiles; }
    void Open(const Realsense2Profile& profile) override
    {
        if (m_throwOnOpen) throw RealsenseError("rs2_open(sensor:0x1, profile:0x2)");
        m_opened = profile;
    }
    void Start(FrameCallback callback) override { m_callback = std::move(callback); }
    void Stop() override { m_callback = nullptr; }
    void Close() override {}
    void Deliver(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels, double time)
    {
        Realsense2Frame frame;
        frame.m_width = width;
        frame.m_height = height;
        frame.m_data = pixels.data();
        frame.m_size = pixels.size();
        frame.m_timestamp = time;
        if (m_callback) m_callback(frame);
    }

    bool m_depth;
    bool m_throwOnOpen = false;
    std::vector<Realsense2Profile> m_profiles;
    Realsense2Profile m_opened;
    FrameCallback m_callback;
};

Realsense2Profile Profile(int32_t format, uint32_t width, uint32_t height, uint32_t rate)
{
    Realsense2Profile p;
    p.m_streamName = format == Realsense2Profile::kFormatZ16 ? "Depth" : "Color";
    p.m_formatName = format == Realsense2Profile::kFormatZ16 ? "Z16" : "BGRA8";
    p.m_format = format;
    p.m_width = width;
    p.m_height = height;
    p.m_rate = rate;
    return p;
}

class FakeCamera : public Realsense2Device {
public:
    FakeCamera(uint32_t width, uint32_t height, bool colour, std::string serial = "831612070")
        : m_serial(std::move(serial))
        , m_depthSensor(true, {Profile(2, 640, 480, 30), Profile(Realsense2Profile::kFormatZ16, width, height, 30)})
        , m_colourSensor(false, {Profile(Realsense2Profile::kFormatBGRA8, width, height, 30)})
        , m_colour(colour)
    {
    }
    std::string GetSerial() const override { return m_serial; }
    uint32_t GetSensorCount() const override { return m_colour ? 2 : 1; }
    Realsense2Sensor* GetSensor(uint32_t index) override
    {
        return index == 0 ? static_cast<Realsense2Sensor*>(&m_depthSensor) : &m_colourSensor;
    }

    std::string m_serial;
    FakeSensor m_depthSensor;
    FakeSensor m_colourSensor;
    bool m_colour;
};

class FakeLibrary : public Realsense2Library {
public:
    uint32_t GetDeviceCount() override { return uint32_t(m_cameras.size()); }
    Realsense2Device* GetDevice(uint32_t index) override { return index < m_cameras.size() ? m_cameras[index] : nullptr; }
    std::vector<Realsense2Device*> m_cameras;
};

std::vector<uint8_t> DepthImage(uint32_t width, uint32_t height, uint16_t seed)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 2);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        const uint16_t v = uint16_t(seed + i * 7);
        std::memcpy(&bytes[i * 2], &v, 2);
    }
    return bytes;
}

// Waits (a bounded time) for the worker to take the depth frames.
bool WaitForFrames(const Realsense2Instance& camera, uint32_t count)
{
    for (int i = 0; i < 2000 && camera.GetDepthFrameCount() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return camera.GetDepthFrameCount() >= count;
}

std::vector<uint8_t> RecordingBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t RecordingWord(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST(Realsense2ManagerTest, WithoutALibraryInitIsNotAvailable)
{
    ForgetNotAvailableNotices();
    LogCapture log;
    Realsense2Manager manager;
    EXPECT_EQ(Realsense2Manager::m_instance, &manager);
    EXPECT_EQ(manager.Init(0, 0), Realsense2Manager::kNotAvailable);
    EXPECT_EQ(manager.Init(0, 0), Realsense2Manager::kNotAvailable);
    ASSERT_EQ(log.Records().size(), 1u) << log.Output();
    EXPECT_EQ(log.Records()[0].message, NotAvailableText(NotAvailable::Realsense));
    EXPECT_EQ(log.Records()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Output().find("Failed to load"), std::string::npos) << log.Output();
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_EQ(manager.GetInstance(0), nullptr);
    EXPECT_FALSE(manager.StartRecording("never"));
}

TEST(Realsense2ManagerTest, ProfileChoice)
{
    const int32_t z16 = Realsense2Profile::kFormatZ16;
    const struct {
        const char* name;
        std::vector<Realsense2Profile> profiles;
        int32_t expected;
    } cases[] = {
        {"none of the format", {Profile(2, 640, 480, 30)}, -1},
        {"the first alone", {Profile(z16, 640, 480, 30), Profile(2, 1280, 720, 90)}, 0},
        {"a later one at least as large everywhere", {Profile(z16, 640, 480, 30), Profile(z16, 1280, 720, 30)}, 1},
        {"a faster but smaller one is not taken", {Profile(z16, 640, 480, 30), Profile(z16, 320, 240, 90)}, 0},
        {"the last of equals", {Profile(z16, 640, 480, 30), Profile(z16, 640, 480, 30)}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Realsense2Instance::ChooseProfile(c.profiles, z16), c.expected) << c.name;
}

TEST(Realsense2ManagerTest, FramesReachTheSlotsAndTheTextures)
{
    LogCapture log;
    FakeCamera camera(4, 3, true);
    FakeLibrary library;
    library.m_cameras = {&camera};
    Realsense2Manager manager;
    ASSERT_EQ(manager.Init(0, 0, &library), 0);
    ASSERT_EQ(manager.GetInstanceCount(), 1u);
    Realsense2Instance* instance = manager.GetCamera(0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetName(), "831612070");
    EXPECT_EQ(camera.m_depthSensor.m_opened.m_width, 4u);
    EXPECT_TRUE(instance->HasColour());
    EXPECT_FALSE(instance->HasFrame());
    EXPECT_TRUE(log.Contains("Intialising Realsense device: 831612070 - index 0"));
    EXPECT_TRUE(log.Contains("Unknown Sensor"));
    EXPECT_TRUE(log.Contains("   (Video Stream: Z16 4x3@ 30Hz)"));

    const std::vector<uint8_t> colour(4 * 3 * 4, 0x42);
    camera.m_colourSensor.Deliver(4, 3, colour, 10.0);
    const std::vector<uint8_t> depth = DepthImage(4, 3, 100);
    camera.m_depthSensor.Deliver(4, 3, depth, 12.0);
    ASSERT_TRUE(WaitForFrames(*instance, 1));
    for (int i = 0; i < 200 && instance->GetColourFrameCount() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(instance->GetDepthRecord(0).m_timestamp, 12);
    EXPECT_EQ(instance->GetLatestTimestamp(), 12);

    std::vector<uint8_t> depthOut(4 * 3 * 2), colourOut(4 * 3 * 4);
    Realsense2TextureData target;
    target.m_depth = depthOut.data();
    target.m_depthPitch = 8;
    target.m_colour = colourOut.data();
    target.m_colourPitch = 16;
    instance->UpdateTextures(target);
    EXPECT_EQ(depthOut, depth);
    EXPECT_EQ(colourOut, colour);

    // A frame larger than the slots were made for: only what fits is kept,
    // at the size the slots hold.
    camera.m_depthSensor.Deliver(64, 64, DepthImage(64, 64, 7), 20.0);
    ASSERT_TRUE(WaitForFrames(*instance, 2));
    EXPECT_EQ(instance->GetDepthWidth(), 4u);
    EXPECT_EQ(instance->GetDepthHeight(), 3u);
    // A frame that says more than it holds copies what it holds.
    std::vector<uint8_t> shortFrame = DepthImage(4, 3, 9);
    shortFrame.resize(10);
    camera.m_depthSensor.Deliver(4, 3, shortFrame, 21.0);
    ASSERT_TRUE(WaitForFrames(*instance, 3));

    manager.RemoveInstance("831612070");
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
}

TEST(Realsense2ManagerTest, LibraryErrorsAreLoggedAndTheCameraDropped)
{
    LogCapture log;
    FakeCamera broken(4, 3, false, "broken"), good(4, 3, false, "good");
    broken.m_depthSensor.m_throwOnOpen = true;
    FakeSensor noDepth(false, {});
    FakeLibrary library;
    library.m_cameras = {&broken, &good};
    Realsense2Manager manager;
    EXPECT_EQ(manager.Init(0, 0, &library), 0);
    ASSERT_EQ(manager.GetInstanceCount(), 1u);
    EXPECT_EQ(manager.GetInstance(0)->GetName(), "good");
    EXPECT_TRUE(log.Contains("rs2_open(sensor:0x1, profile:0x2)"));
}

class Realsense2RecordingTest : public ::testing::Test {
protected:
    TessTest::TempFolder dir;
};

TEST_F(Realsense2RecordingTest, ThreeFramesMakeAFileOfThreeIndexedFrames)
{
    FakeCamera camera(8, 6, true);
    FakeLibrary library;
    library.m_cameras = {&camera};
    Realsense2Manager manager;
    ASSERT_EQ(manager.Init(0, 0, &library), 0);
    Realsense2Instance* instance = manager.GetCamera(0);
    const std::string path = dir.Disk("take");
    ASSERT_TRUE(manager.StartRecording(path));
    EXPECT_TRUE(manager.IsRecording());
    std::vector<std::vector<uint8_t>> depths;
    camera.m_colourSensor.Deliver(8, 6, std::vector<uint8_t>(8 * 6 * 4, 0x99), 1.0);
    for (int f = 0; f < 3; ++f) {
        depths.push_back(DepthImage(8, 6, uint16_t(1000 * f)));
        camera.m_depthSensor.Deliver(8, 6, depths.back(), 10.0 * f);
        ASSERT_TRUE(WaitForFrames(*instance, uint32_t(f + 1)));
        // The camera counts a frame before it hands it to the recording:
        // wait until the recording has written it.
        RealsenseRecorder& recorder = manager.GetRecorder();
        for (int i = 0; i < 2000 && recorder.GetFrameCount() < uint32_t(f + 1); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(recorder.GetFrameCount(), uint32_t(f + 1));
    }
    manager.StopRecording();
    EXPECT_FALSE(manager.IsRecording());

    const std::vector<uint8_t> file = RecordingBytes(path + ".Realsense2");
    EXPECT_TRUE(std::ifstream(path + ".kskel").good());
    ASSERT_GT(file.size(), 4800024u);
    EXPECT_EQ(RecordingWord(file, 0), 1u);
    EXPECT_EQ(RecordingWord(file, 4), 8u); // colour is stored at the depth size
    EXPECT_EQ(RecordingWord(file, 8), 6u);
    EXPECT_EQ(RecordingWord(file, 12), 8u);
    EXPECT_EQ(RecordingWord(file, 16), 6u);
    ASSERT_EQ(RecordingWord(file, 20), 3u);
    uint64_t expectedOffset = 4800024;
    for (uint32_t f = 0; f < 3; ++f) {
        const size_t at = 24 + size_t(f) * 24;
        uint64_t offset = 0;
        std::memcpy(&offset, &file[at], 8);
        EXPECT_EQ(offset, expectedOffset) << f;
        EXPECT_EQ(RecordingWord(file, at + 8), 3u);
        const uint32_t colourSize = RecordingWord(file, at + 12), depthSize = RecordingWord(file, at + 16);
        EXPECT_GT(colourSize, 0u);
        ASSERT_GT(depthSize, 0u);
        EXPECT_EQ(RecordingWord(file, at + 20), 0u);
        std::vector<uint8_t> decoded(8 * 6 * 2);
        ASSERT_EQ(lzf_decompress(&file[offset + colourSize], depthSize, decoded.data(), unsigned(decoded.size())),
                  decoded.size());
        EXPECT_EQ(decoded, depths[f]) << f;
        expectedOffset = offset + colourSize + depthSize;
    }
    EXPECT_EQ(file.size(), expectedOffset);
    for (size_t at = 24 + 3 * 24; at < 4800024; ++at) ASSERT_EQ(file[at], 0) << at;
}

TEST_F(Realsense2RecordingTest, FramesWithoutColourAndTheIndexLimit)
{
    RealsenseRecorder recorder("System\\Realsense2Manager");
    const std::string path = dir.Disk("limit");
    ASSERT_TRUE(recorder.Start(path, ".Realsense2", 2, 1));
    const uint16_t depth[2] = {5, 6};
    const uint8_t colour[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; // 4 x 1: cropped
    recorder.Queue(nullptr, 0, 0, depth, 2, 1);
    recorder.Queue(colour, 4, 1, depth, 2, 1);
    LogCapture log(true);
    for (uint32_t f = 2; f < RealsenseRecorder::kMaxFrames + 2; ++f) recorder.Queue(nullptr, 0, 0, depth, 2, 1);
    recorder.Stop();
    EXPECT_TRUE(log.Contains("recording stopped at 200000 frames"));
    const std::vector<uint8_t> file = RecordingBytes(path + ".Realsense2");
    ASSERT_GE(file.size(), 4800024u);
    EXPECT_EQ(RecordingWord(file, 20), RealsenseRecorder::kMaxFrames);
    EXPECT_EQ(RecordingWord(file, 24 + 12), 0u); // no colour
    EXPECT_GT(RecordingWord(file, 24 + 16), 0u);
    const uint32_t colourSize = RecordingWord(file, 48 + 12);
    ASSERT_GT(colourSize, 0u);
    uint64_t offset = 0;
    std::memcpy(&offset, &file[48], 8);
    std::vector<uint8_t> decoded(2 * 4);
    ASSERT_EQ(lzf_decompress(&file[offset], colourSize, decoded.data(), 8), 8u);
    EXPECT_EQ(decoded, std::vector<uint8_t>(colour, colour + 8));
    // The last index entry is filled; frame data starts after the index.
    std::memcpy(&offset, &file[24 + size_t(RealsenseRecorder::kMaxFrames - 1) * 24], 8);
    EXPECT_GE(offset, 4800024u);
}

TEST(Realsense2ManagerTest, NarrowDepthIsShiftedForFloatTargets)
{
    class Narrow : public Realsense2BaseInstance {
    public:
        Narrow(uint32_t width)
        {
            m_depthWidth = width;
            m_depthHeight = 1;
        }
    };
    const struct {
        uint32_t width;
        float expected;
    } cases[] = {{320, float(800 >> 3) / 65535.0f}, {321, 800.0f / 65535.0f}};
    for (const auto& c : cases) {
        Narrow camera(c.width);
        std::vector<uint16_t> depth(c.width, 800);
        std::vector<float> out(c.width, -1.0f);
        Realsense2TextureData target;
        target.m_depth = out.data();
        target.m_depthPitch = c.width * 4;
        target.m_depthFormat = Realsense2TextureData::DepthFormat::Float32;
        camera.WriteImages(target, depth.data(), nullptr);
        EXPECT_FLOAT_EQ(out[c.width - 1], c.expected) << c.width;
    }
}

} // namespace

// The RealSense 1 manager over a camera library the test supplies: the
// stream modes it enables, the four-slot ring (a repeated timestamp writes
// nothing, the fifth frame reuses slot 0), RGB colour made RGBA, library
// errors, and a recording of the first camera.
#include "core/system/RealsenseInstance.h"
#include "core/system/RealsenseLibrary.h"
#include "core/system/RealsenseManager.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Tessarine::Core;
using TessTest::LogCapture;

// Stands in for one camera. The tests change its timestamp and depth through Set while the
// manager's instance reads them, and the list of enabled streams shows what the manager asked for.
class FakeRealsense : public RealsenseDevice {
public:
    void EnableStream(Stream stream, int32_t width, int32_t height, Format format, int32_t rate) override
    {
        // Throws before recording anything, so a failing device keeps an empty list. The text is
        // what the error test looks for in the log.
        if (m_throw) throw RealsenseError("rs_enable_stream(device:0x1, stream:0)");
        m_enabled.push_back({stream, width, height, format, rate});
    }
    bool IsStreamEnabled(Stream stream) const override
    {
        // A stream counts as enabled only once EnableStream has recorded it. This is how a camera
        // opened without colour ends up reporting none.
        for (const auto& e : m_enabled)
            if (e.stream == stream) return true;
        return false;
    }
    int32_t GetStreamWidth(Stream) const override { return 2; }
    int32_t GetStreamHeight(Stream) const override { return 2; }
    void Start() override {}
    void Stop() override {}
    // A frame is on offer at every poll, so only a changed timestamp marks one as new.
    bool PollForFrames() override { return true; }
    double GetFrameTimestamp(Stream) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timestamp;
    }
    const void* GetFrameData(Stream stream) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return stream == kDepth ? static_cast<const void*>(m_depth.data()) : m_colour.data();
    }
    void Set(double timestamp, uint16_t depthValue)
    {
        // Both values change under one lock: a reader that has seen the new timestamp finds the
        // depth already filled.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timestamp = timestamp;
        for (auto& d : m_depth) d = depthValue;
    }

    struct Enabled {
        Stream stream;
        int32_t width, height;
        Format format;
        int32_t rate;
    };
    // Kept in call order; the tests index it to check depth, colour and infrared in turn.
    std::vector<Enabled> m_enabled;
    bool m_throw = false;
    mutable std::mutex m_mutex;
    double m_timestamp = 0;
    // Four values for the 2 by 2 image. The size never changes, so the pointer GetFrameData hands
    // out stays valid as long as the device.
    std::vector<uint16_t> m_depth = std::vector<uint16_t>(4, 0);
    // Four RGB pixels of three bytes, without alpha; pixel i is 10+i, 20+i, 30+i.
    std::vector<uint8_t> m_colour = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
};

class FakeRealsenseLibrary : public RealsenseLibrary {
public:
    int32_t GetDeviceCount() override { return int32_t(m_devices.size()); }
    RealsenseDevice* GetDevice(int32_t index) override
    {
        return index >= 0 && size_t(index) < m_devices.size() ? m_devices[size_t(index)] : nullptr;
    }
    // Not owned. Each test declares its devices and library before the manager, so the manager is
    // destroyed first.
    std::vector<RealsenseDevice*> m_devices;
};

// Gives up after 2000 sleeps of at least a millisecond. The count is read once more after the
// loop, so a frame arriving during the last sleep still counts.
bool WaitForCount(const RealsenseInstance& camera, uint32_t count)
{
    for (int i = 0; i < 2000 && camera.GetFrameCount() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return camera.GetFrameCount() >= count;
}

TEST(RealsenseManagerTest, StreamsRingAndColour)
{
    LogCapture log;
    FakeRealsense device;
    FakeRealsenseLibrary library;
    library.m_devices = {&device};
    RealsenseManager manager;
    EXPECT_EQ(manager.Init(0, 0), RealsenseManager::kNotAvailable);
    // The first argument asks for colour: 1 gives three streams here, 0 gives two in the next
    // test.
    ASSERT_EQ(manager.Init(1, 0, &library), 0);
    ASSERT_EQ(manager.GetInstanceCount(), 1u);
    EXPECT_EQ(manager.GetInstance(1), nullptr);
    RealsenseInstance& camera = *manager.GetInstance(0);
    EXPECT_EQ(camera.GetName(), "Sensor 0");
    ASSERT_EQ(device.m_enabled.size(), 3u); // depth, colour, infrared
    EXPECT_EQ(device.m_enabled[0].format, RealsenseDevice::kFormatZ16);
    EXPECT_EQ(device.m_enabled[1].format, RealsenseDevice::kFormatRGB8);
    EXPECT_EQ(device.m_enabled[2].format, RealsenseDevice::kFormatY8);
    EXPECT_EQ(device.m_enabled[0].rate, 60);

    // Frames 1..5, each waited for; the timestamp 0 of the start is new too.
    ASSERT_TRUE(WaitForCount(camera, 1));
    // The frame with timestamp 0 makes the count f + 1. Waiting each time keeps Set from replacing
    // a frame before it is taken: the last has timestamp 50, depth 500 and count 6.
    for (uint32_t f = 1; f <= 5; ++f) {
        device.Set(10.0 * f, uint16_t(100 * f));
        ASSERT_TRUE(WaitForCount(camera, f + 1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the same timestamp: nothing new
    EXPECT_EQ(camera.GetFrameCount(), 6u);
    // Numbers start at 0: timestamps 0 to 30 fill slots 0 to 3, 40 is number 4 and lands in slot 4
    // % 4 = 0, 50 goes to slot 1.
    EXPECT_EQ(camera.GetRecord(0).m_frameNumber, 4); // the fifth frame reused slot 0
    EXPECT_EQ(camera.GetRecord(0).m_timestamp, 40);

    EXPECT_TRUE(camera.HasNewFrame());
    std::vector<uint16_t> depth(4);
    std::vector<uint8_t> colour(16);
    Realsense2TextureData target;
    target.m_depth = depth.data();
    // Rows without padding: two 2-byte depth values make 4, two RGBA pixels make 8.
    target.m_depthPitch = 4;
    target.m_colour = colour.data();
    target.m_colourPitch = 8;
    camera.UpdateTextures(target);
    EXPECT_EQ(depth, std::vector<uint16_t>(4, 500));
    EXPECT_EQ(colour, (std::vector<uint8_t>{10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32, 255, 13, 23, 33, 255}));
    EXPECT_FALSE(camera.HasNewFrame());
    target.m_depth = nullptr;
    camera.UpdateDepthTexture(target);
    EXPECT_TRUE(log.Contains("Invalid texture data supplied to RealsenseManager::UpdateTextures"));
}

TEST(RealsenseManagerTest, WithoutColourAndWithErrors)
{
    LogCapture log;
    FakeRealsense plain, broken;
    broken.m_throw = true;
    FakeRealsenseLibrary library;
    // One device throws, one works, one is null. Init still succeeds with a single instance, which
    // is named after its library index 1, not its place 0 in the manager.
    library.m_devices = {&broken, &plain, nullptr};
    RealsenseManager manager;
    ASSERT_EQ(manager.Init(0, 0, &library), 0);
    ASSERT_EQ(manager.GetInstanceCount(), 1u);
    EXPECT_EQ(manager.GetInstance(0)->GetName(), "Sensor 1");
    EXPECT_FALSE(manager.GetInstance(0)->HasColour());
    ASSERT_EQ(plain.m_enabled.size(), 2u); // depth and infrared only
    EXPECT_TRUE(log.Contains("rs_enable_stream(device:0x1, stream:0)"));
    EXPECT_TRUE(log.Contains("Error: unable to find Realsense device."));
}

TEST(RealsenseManagerTest, RecordsTheFirstCamera)
{
    TessTest::TempFolder dir;
    FakeRealsense device;
    FakeRealsenseLibrary library;
    library.m_devices = {&device};
    RealsenseManager manager;
    ASSERT_EQ(manager.Init(0, 0, &library), 0);
    RealsenseInstance& camera = *manager.GetInstance(0);
    // Takes the starting frame before recording begins, so the waits below are for the two frames
    // set afterwards.
    ASSERT_TRUE(WaitForCount(camera, 1));
    ASSERT_TRUE(manager.StartRecording(dir.Disk("take")));
    for (uint32_t f = 1; f <= 2; ++f) {
        device.Set(10.0 * f, uint16_t(f));
        ASSERT_TRUE(WaitForCount(camera, f + 1));
    }
    manager.StopRecording();
    const std::string file = dir.Read("take.Realsense");
    // Ends the test on a short file, so the 24-byte header copy cannot read past its end.
    ASSERT_GT(file.size(), 4800024u);
    uint32_t header[6];
    std::memcpy(header, file.data(), 24);
    EXPECT_EQ(header[0], 1u);
    EXPECT_EQ(header[3], 2u);
    EXPECT_EQ(header[5], 2u);
    EXPECT_TRUE(dir.Exists("take.kskel"));
}

} // namespace

// A RealSense recording played in a document: the RealSense 2 manager
// records three depth frames of a camera this test supplies (no camera
// library exists here), and the recording plays through "Kinect Source"
// with "Output Depth" into the video output. The source starts at the
// recording's frame 2, whose depth (left half near, right half far) shows as
// grey levels of sample / 32767.
#include "PlayerTestSupport.h"

#include "core/system/Realsense2Instance.h"
#include "core/system/Realsense2Library.h"
#include "core/system/Realsense2Manager.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr uint32_t kWidth = 32, kHeight = 18;

// A camera of one depth sensor with one 16-bit profile; its frames are
// delivered by the test.
class DepthOnlySensor : public Core::Realsense2Sensor {
public:
    std::string GetName() const override { return "Stereo Module"; }
    bool IsDepthSensor() const override { return true; }
    std::vector<Core::Realsense2Profile> GetProfiles() const override
    {
        Core::Realsense2Profile profile;
        profile.m_streamName = "Depth";
        profile.m_format = Core::Realsense2Profile::kFormatZ16;
        profile.m_formatName = "Z16";
        profile.m_width = kWidth;
        profile.m_height = kHeight;
        profile.m_rate = 30;
        return {profile};
    }
    void Open(const Core::Realsense2Profile&) override {}
    void Start(FrameCallback callback) override { m_callback = std::move(callback); }
    void Stop() override { m_callback = nullptr; }
    void Close() override {}

    void Deliver(const std::vector<uint16_t>& depth, double time)
    {
        Core::Realsense2Frame frame;
        frame.m_width = kWidth;
        frame.m_height = kHeight;
        frame.m_data = depth.data();
        frame.m_size = depth.size() * 2;
        frame.m_timestamp = time;
        if (m_callback) m_callback(frame);
    }

    FrameCallback m_callback;
};

class DepthOnlyCamera : public Core::Realsense2Device, public Core::Realsense2Library {
public:
    std::string GetSerial() const override { return "912345678"; }
    uint32_t GetSensorCount() const override { return 1; }
    Core::Realsense2Sensor* GetSensor(uint32_t index) override { return index == 0 ? &m_sensor : nullptr; }
    uint32_t GetDeviceCount() override { return 1; }
    Core::Realsense2Device* GetDevice(uint32_t index) override { return index == 0 ? this : nullptr; }

    DepthOnlySensor m_sensor;
};

// Frame f: the left half near, the right half far, both nearer by f x 1000.
uint16_t Sample(uint32_t f, uint32_t x) { return uint16_t((x < kWidth / 2 ? 9000 : 25000) - 1000 * f); }

// Records three frames into "<path>.Realsense2"; false when the recording
// could not be made.
bool RecordThreeFrames(const std::string& path)
{
    DepthOnlyCamera camera;
    Core::Realsense2Manager manager;
    if (manager.Init(0, 0, &camera) != 0 || !manager.StartRecording(path)) return false;
    for (uint32_t f = 0; f < 3; ++f) {
        std::vector<uint16_t> depth(kWidth * kHeight);
        for (uint32_t i = 0; i < depth.size(); ++i) depth[i] = Sample(f, i % kWidth);
        camera.m_sensor.Deliver(depth, 33.0 * f);
        // The worker takes each frame before the next one comes: the
        // recording has written it (the worker counts a frame before it
        // hands it to the recording, so its own count is not enough).
        for (int wait = 0; wait < 2000 && manager.GetRecorder().GetFrameCount() < f + 1; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (manager.GetRecorder().GetFrameCount() < f + 1) return false;
    }
    manager.StopRecording();
    return true;
}

TEST(PlayerRealsenseRecordingPeerGpuTest, ARecordingPlaysItsDepthThroughTheKinectSource)
{
    NoDisplay noDisplay;
    TempFolder folder;
    ASSERT_TRUE(RecordThreeFrames(folder.Disk("take")));
    const std::string take = folder.Read("take.Realsense2");
    uint32_t frames = 0;
    ASSERT_GT(take.size(), 24u);
    std::memcpy(&frames, take.data() + 20, 4);
    ASSERT_EQ(frames, 3u);

    std::string output;
    const std::string png = PlayFilesToFrame(
            folder, "realsense",
            {{"Tessarine.script", ReadPlayerData("input/realsense-recording.script")}, {"data/take.Realsense2", take}},
            3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    // Frame 2's samples as grey: 7000 and 23000 of 32767.
    const int near = int(7000.0 / 32767.0 * 255.0 + 0.5), far = int(23000.0 / 32767.0 * 255.0 + 0.5);
    ExpectRgbNear(PixelRgb(png, 12, 18), {near, near, near}, 3, "near half");
    ExpectRgbNear(PixelRgb(png, 52, 18), {far, far, far}, 3, "far half");
}

} // namespace

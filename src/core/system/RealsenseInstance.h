#pragma once
// One RealSense 1 camera of the manager: depth (and colour when wanted) at
// 640 x 480, 60 frames a second, captured on a thread of its own into a
// ring of four slots; UpdateTextures copies the newest slot. While the
// manager records, each captured frame also goes to its recording queue.

#include "core/system/DepthCameraManagers.h"
#include "core/system/RealsenseLibrary.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Tessarine::Core {

class RealsenseManager;

class RealsenseInstance {
public:
    static constexpr uint32_t kSlots = 4;

    struct SlotRecord {
        int32_t m_timestamp = 0;
        int32_t m_reserved = 0;
        int32_t m_frameNumber = 0;
    };

    explicit RealsenseInstance(RealsenseManager* manager = nullptr);
    ~RealsenseInstance();

    // Enables the streams, sizes the slots and starts the device and the
    // capture thread: 0, or -1 without a device or when a library call
    // fails (logged).
    int32_t Initialise(bool colourWanted, int32_t index, RealsenseLibrary* library);
    void Stop();
    // Initialised, and the frame counter moved past the last read + 1.
    bool HasNewFrame() const;
    // Copies the newest slot (see Realsense2BaseInstance::WriteImages; colour
    // only with a colour target and colour captured). Nothing before the
    // first frame; a missing depth target is logged.
    void UpdateTextures(const Realsense2TextureData& data);
    // Depth only.
    void UpdateDepthTexture(const Realsense2TextureData& data);

    // One turn of the capture thread: true when a new depth frame was taken.
    bool CaptureFrame();

    // Set on the camera whose frames the manager records.
    void SetFeedsRecording(bool feeds) { m_feedsRecording = feeds; }

    const std::string& GetName() const { return m_name; }
    uint32_t GetFrameCount() const { return m_counter.load(); }
    uint32_t GetDepthWidth() const { return m_depthWidth; }
    uint32_t GetDepthHeight() const { return m_depthHeight; }
    bool HasColour() const { return m_colourPresent; }
    const SlotRecord& GetRecord(uint32_t slot) const { return m_records[slot % kSlots]; }

private:
    void Capture();
    void Write(const Realsense2TextureData& data, bool withColour);

    RealsenseManager* m_manager;
    RealsenseDevice* m_device = nullptr;
    std::string m_name;
    std::vector<uint8_t> m_colour[kSlots];
    std::vector<uint8_t> m_depth[kSlots];
    SlotRecord m_records[kSlots];
    uint32_t m_colourWidth = 0;
    uint32_t m_colourHeight = 0;
    uint32_t m_depthWidth = 0;
    uint32_t m_depthHeight = 0;
    bool m_colourPresent = false;
    bool m_depthEnabled = false;
    bool m_started = false;
    std::atomic<uint32_t> m_counter{0};
    int32_t m_lastRead = -1;
    int32_t m_lastTimestamp = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_feedsRecording{false};
    std::thread m_thread;
    std::mutex m_mutex; // the slots, between the capture and UpdateTextures
};

} // namespace Tessarine::Core

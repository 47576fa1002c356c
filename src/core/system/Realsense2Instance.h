#pragma once
// One RealSense 2 camera of the manager: it opens the camera's best 16-bit
// depth profile (and, with a colour sensor, its best BGRA profile), queues
// each delivered frame (only the newest waits), and a worker moves frames
// into two slots per stream. UpdateTextures copies the slot last written.
// While the manager records, the worker of the first camera hands each
// depth frame (with the newest colour) to the manager's recording queue.

#include "core/system/DepthCameraManagers.h"
#include "core/system/Realsense2Library.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Tessarine::Core {

class Realsense2Manager;

class Realsense2Instance : public Realsense2BaseInstance {
public:
    static constexpr uint32_t kSlots = 2;

    struct SlotRecord {
        int32_t m_timestamp = 0; // milliseconds
        int32_t m_reserved = 0;
        int32_t m_frameNumber = 0;
    };

    explicit Realsense2Instance(Realsense2Manager* manager = nullptr);
    ~Realsense2Instance() override;

    // Opens the sensors and starts the worker and the sensors: 0, or -1
    // when the camera offers no 16-bit depth profile or a library call
    // fails (logged).
    int32_t Initialise(int32_t mode, int32_t index, Realsense2Device* device);
    // Stops the sensors and the worker, closes the sensors, frees the slots.
    void Stop();

    bool HasFrame() override { return m_depthCounter.load() > 0; }
    // Nothing before the first depth frame; else the last written slots.
    void UpdateTextures(const Realsense2TextureData& data) override;

    // One turn of the worker: the queued depth frame, then the queued
    // colour frame; true when a depth frame was taken.
    bool ProcessFrames();

    // Set on the camera whose frames the manager records.
    void SetFeedsRecording(bool feeds) { m_feedsRecording = feeds; }

    uint32_t GetDepthFrameCount() const { return m_depthCounter.load(); }
    uint32_t GetColourFrameCount() const { return m_colourCounter.load(); }
    const SlotRecord& GetDepthRecord(uint32_t slot) const { return m_depthRecords[slot % kSlots]; }
    int32_t GetLatestTimestamp() const { return m_latestTimestamp; }

    // The choice among profiles of the format: the first, replaced by a
    // later one whose rate, width and height are all at least as large.
    // -1 when none has the format.
    static int32_t ChooseProfile(const std::vector<Realsense2Profile>& profiles, int32_t format);

private:
    struct FrameQueue {
        std::mutex m_mutex;
        bool m_full = false;
        Realsense2Frame m_frame;
        std::vector<uint8_t> m_pixels;
        void Put(const Realsense2Frame& frame);
        // Moves the waiting frame out; false when none waits.
        bool Take(Realsense2Frame& frame, std::vector<uint8_t>& pixels);
    };

    bool TakeFrame(FrameQueue& queue, std::vector<uint8_t>* slots, uint32_t bytesPerPixel,
                   std::atomic<uint32_t>& counter, uint32_t& width, uint32_t& height, SlotRecord* records);
    void Work();
    void CloseSensors();

    Realsense2Manager* m_manager;
    Realsense2Device* m_device = nullptr;
    Realsense2Sensor* m_depthSensor = nullptr;
    Realsense2Sensor* m_colourSensor = nullptr;
    bool m_depthStarted = false;
    bool m_colourStarted = false;
    FrameQueue m_depthQueue;
    FrameQueue m_colourQueue;
    std::vector<uint8_t> m_colourSlots[kSlots];
    std::vector<uint8_t> m_depthSlots[kSlots];
    SlotRecord m_depthRecords[kSlots];
    SlotRecord m_colourRecords[kSlots];
    std::atomic<uint32_t> m_depthCounter{0};
    std::atomic<uint32_t> m_colourCounter{0};
    int32_t m_latestTimestamp = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_feedsRecording{false};
    std::thread m_worker;
    // Guards the slots and the sizes between the worker and UpdateTextures.
    std::mutex m_slotMutex;
    // Received frames and pixels are moved here before they go into a slot.
    Realsense2Frame m_received;
    std::vector<uint8_t> m_receivedPixels;
};

} // namespace Tessarine::Core

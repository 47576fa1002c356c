/*
 * Captures depth and, if wanted, colour from one camera on a thread of its own and copies the
 * newest images out on request. CaptureFrame fills the slots in turn and then raises m_counter;
 * Write derives the last filled slot from that counter. m_mutex keeps a slot from being
 * overwritten while Write reads it. Initialise sizes the slots before the device and the thread
 * start, and Stop ends the thread before the device.
 */
#include "core/system/RealsenseInstance.h"

#include "core/system/LogMessage.h"
#include "core/system/RealsenseManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Tessarine::Core {

namespace {
const char* const kRealsenseInstanceSource = "System\\RealsenseManager";
} // namespace

RealsenseInstance::RealsenseInstance(RealsenseManager* manager) : m_manager(manager) {}

RealsenseInstance::~RealsenseInstance() { Stop(); }

int32_t RealsenseInstance::Initialise(bool colourWanted, int32_t index, RealsenseLibrary* library)
{
    m_device = library ? library->GetDevice(index) : nullptr;
    TESS_GUARD_RETURN(m_device, -1, Warning, kRealsenseInstanceSource, "", "Error: unable to find Realsense device.");
    try {
        m_device->EnableStream(RealsenseDevice::kDepth, 640, 480, RealsenseDevice::kFormatZ16, 60);
        if (colourWanted) m_device->EnableStream(RealsenseDevice::kColour, 640, 480, RealsenseDevice::kFormatRGB8, 60);
        m_device->EnableStream(RealsenseDevice::kInfrared, 640, 480, RealsenseDevice::kFormatY8, 60);
        m_depthEnabled = m_device->IsStreamEnabled(RealsenseDevice::kDepth);
        if (m_depthEnabled) {
            // Sizes are read back from the device, not taken from the request. A negative answer
            // becomes 0; converted straight to unsigned, -1 would be 4,294,967,295.
            m_depthWidth = uint32_t(std::max(m_device->GetStreamWidth(RealsenseDevice::kDepth), 0));
            m_depthHeight = uint32_t(std::max(m_device->GetStreamHeight(RealsenseDevice::kDepth), 0));
        }
        if (colourWanted && m_device->IsStreamEnabled(RealsenseDevice::kColour)) {
            m_colourWidth = uint32_t(std::max(m_device->GetStreamWidth(RealsenseDevice::kColour), 0));
            m_colourHeight = uint32_t(std::max(m_device->GetStreamHeight(RealsenseDevice::kColour), 0));
            m_colourPresent = true;
        }
        m_name = "Sensor " + std::to_string(index);
        // Both images get room for the larger width and height. With both at 640 x 480, a colour
        // slot has 1,228,800 bytes and a depth slot 614,400.
        const size_t w = std::max(m_depthWidth, m_colourWidth), h = std::max(m_depthHeight, m_colourHeight);
        for (uint32_t k = 0; k < kSlots; ++k) {
            if (m_colourPresent) m_colour[k].assign(w * h * 4, 0xFF);
            m_depth[k].assign(w * h * 2, 0);
        }
        m_device->Start();
        // Set only after Start returns, so the Stop in the catch block makes no stop call on a
        // device that failed to start.
        m_started = true;
    } catch (const std::exception& error) {
        TESS_LOG(LogLevel::Warning, kRealsenseInstanceSource, "") << "Realsense error: " << error.what();
        Stop();
        return -1;
    }
    // Cleared before the thread is made, or Capture would leave its loop at once after an earlier
    // Stop.
    m_stop = false;
    m_thread = std::thread(&RealsenseInstance::Capture, this);
    return 0;
}

// Can be called again, as the destructor may do: by then no thread is joinable and m_started is
// false. The device is let go of, not deleted.
void RealsenseInstance::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_started) {
        try {
            m_device->Stop();
        } catch (const std::exception& error) {
            TESS_LOG(LogLevel::Warning, kRealsenseInstanceSource, "") << "Realsense error: " << error.what();
        }
    }
    m_started = false;
    m_device = nullptr;
}

bool RealsenseInstance::HasNewFrame() const
{
    // m_lastRead is the number of the frame last copied out, counted from 0. After five frames are
    // captured and the newest is read it is 4, and 5 equals 4 + 1; a sixth makes the answer true.
    return m_started && int32_t(m_counter.load()) != m_lastRead + 1;
}

void RealsenseInstance::Capture()
{
    while (!m_stop.load())
        if (!CaptureFrame()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool RealsenseInstance::CaptureFrame()
{
    if (!m_device) return false;
    try {
        m_device->PollForFrames();
        if (!m_depthEnabled) return false;
        const int32_t timestamp = int32_t(m_device->GetFrameTimestamp(RealsenseDevice::kDepth));
        // An unchanged timestamp means this depth frame was already taken. m_lastTimestamp is set
        // only once the data proves non-null, so a frame without data is tried again.
        if (timestamp == m_lastTimestamp) return false;
        const auto* depth = static_cast<const uint8_t*>(m_device->GetFrameData(RealsenseDevice::kDepth));
        const auto* colour = m_colourPresent
                                 ? static_cast<const uint8_t*>(m_device->GetFrameData(RealsenseDevice::kColour))
                                 : nullptr;
        if (!depth) return false;
        m_lastTimestamp = timestamp;
        const uint32_t n = m_counter.load();
        // The mask works as a remainder only while kSlots is a power of two.
        const uint32_t slot = n & (kSlots - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::memcpy(m_depth[slot].data(), depth, size_t(m_depthWidth) * m_depthHeight * 2);
            if (colour) {
                // RGB to RGBA, opaque.
                uint8_t* out = m_colour[slot].data();
                for (size_t p = 0; p < size_t(m_colourWidth) * m_colourHeight; ++p) {
                    out[p * 4 + 0] = colour[p * 3 + 0];
                    out[p * 4 + 1] = colour[p * 3 + 1];
                    out[p * 4 + 2] = colour[p * 3 + 2];
                    out[p * 4 + 3] = 255;
                }
            }
            m_records[slot] = SlotRecord{timestamp, 0, int32_t(n)};
        }
        if (m_manager && m_feedsRecording.load())
            m_manager->QueueRecordingFrame(colour ? m_colour[slot].data() : nullptr, m_colourWidth, m_colourHeight,
                                           reinterpret_cast<const uint16_t*>(m_depth[slot].data()), m_depthWidth,
                                           m_depthHeight);
        // Raised only once the slot is complete: frame 0 fills slot 0, the counter becomes 1, and
        // Write then reads slot 0.
        m_counter = n + 1;
        return true;
    } catch (const std::exception& error) {
        // An exception leaving the thread would end the process; answering false makes Capture
        // sleep and try again.
        TESS_LOG(LogLevel::Warning, kRealsenseInstanceSource, "") << "Realsense error: " << error.what();
        return false;
    }
}

void RealsenseInstance::Write(const Realsense2TextureData& data, bool withColour)
{
    // The row copy is the RealSense 2 camera's; this camera stands in as one.
    class View : public Realsense2BaseInstance {
    public:
        View(const RealsenseInstance& camera)
        {
            m_depthWidth = camera.m_depthWidth;
            m_depthHeight = camera.m_depthHeight;
            m_colourWidth = camera.m_colourWidth;
            m_colourHeight = camera.m_colourHeight;
            m_hasColour = camera.m_colourPresent;
        }
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t n = m_counter.load();
    if (n == 0) return;
    TESS_GUARD_VOID(data.m_depth, Warning, kRealsenseInstanceSource, "",
                    "Invalid texture data supplied to RealsenseManager::UpdateTextures");
    const uint32_t slot = (n - 1) & (kSlots - 1);
    const View view(*this);
    Realsense2TextureData target = data;
    if (!withColour) target.m_colour = nullptr;
    view.WriteImages(target, reinterpret_cast<const uint16_t*>(m_depth[slot].data()),
                     m_colourPresent ? m_colour[slot].data() : nullptr);
    m_lastRead = int32_t(n - 1);
}

void RealsenseInstance::UpdateTextures(const Realsense2TextureData& data) { Write(data, true); }

// Also moves m_lastRead on, so after a depth-only copy HasNewFrame reports nothing new until the
// next frame.
void RealsenseInstance::UpdateDepthTexture(const Realsense2TextureData& data) { Write(data, false); }

} // namespace Tessarine::Core

/*
 * Carries depth and colour frames from sensor callbacks to textures and to the recorder. The
 * callbacks put each frame into a one-place queue; a worker thread takes it out and copies it into
 * one of two slots per stream, picked by the parity of that stream's counter. UpdateTextures and
 * the recording path read the slot written last, at (counter - 1) & 1, and m_slotMutex covers the
 * slots, their sizes and their records. Initialise starts the worker before the sensors, and Stop
 * halts the sensors before joining it.
 */
#include "core/system/Realsense2Instance.h"

#include "core/system/LogMessage.h"
#include "core/system/Realsense2Manager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Tessarine::Core {

namespace {
const char* const kRealsense2InstanceSource = "System\\Realsense2Manager";
} // namespace

// Copies the pixels so that the queue holds no pointer into the sensor's buffer. There is room for
// one frame: a new one replaces a frame not yet taken, so a slow worker skips frames instead of
// falling behind. Null data gives an empty pixel array.
void Realsense2Instance::FrameQueue::Put(const Realsense2Frame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = frame;
    const auto* bytes = static_cast<const uint8_t*>(frame.m_data);
    m_pixels.assign(bytes, bytes + (bytes ? frame.m_size : 0));
    m_frame.m_data = nullptr;
    m_frame.m_size = m_pixels.size();
    m_full = true;
}

bool Realsense2Instance::FrameQueue::Take(Realsense2Frame& frame, std::vector<uint8_t>& pixels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_full) return false;
    frame = m_frame;
    // Swapping hands the caller's old buffer back to the queue, where the next Put can reuse its
    // memory.
    pixels.swap(m_pixels);
    frame.m_data = pixels.data();
    frame.m_size = pixels.size();
    m_full = false;
    return true;
}

Realsense2Instance::Realsense2Instance(Realsense2Manager* manager) : m_manager(manager)
{
    // These sizes hold until Initialise picks profiles. The colour size also counts when the slots
    // are sized for a device without a usable colour stream.
    m_colourWidth = 640;
    m_colourHeight = 480;
    m_depthWidth = 512;
    m_depthHeight = 424;
}

Realsense2Instance::~Realsense2Instance() { Stop(); }

// Returns an index, or -1 if no profile has the format. A later profile wins only if it is no
// worse in rate, width and height together: after 640x480 at 30, 1280x720 at 15 is passed over but
// 848x480 at 30 is taken. Equal profiles go to the later one.
int32_t Realsense2Instance::ChooseProfile(const std::vector<Realsense2Profile>& profiles, int32_t format)
{
    int32_t chosen = -1;
    for (size_t i = 0; i < profiles.size(); ++i) {
        const Realsense2Profile& p = profiles[i];
        if (p.m_format != format) continue;
        if (chosen < 0) {
            chosen = int32_t(i);
            continue;
        }
        const Realsense2Profile& c = profiles[size_t(chosen)];
        if (p.m_rate >= c.m_rate && p.m_width >= c.m_width && p.m_height >= c.m_height) chosen = int32_t(i);
    }
    return chosen;
}

// Returns 0 once streaming has started and -1 otherwise. A depth sensor with a Z16 profile is
// required; colour is optional and is dropped if it offers no BGRA8 profile. An exception from the
// device ends in Stop, which undoes whatever had been opened or started.
int32_t Realsense2Instance::Initialise(int32_t /*mode*/, int32_t index, Realsense2Device* device)
{
    if (!device) return -1;
    m_device = device;
    try {
        const std::string serial = device->GetSerial();
        TESS_LOG(LogLevel::Info, kRealsense2InstanceSource, "") << "Intialising Realsense device: " << serial << " - index " << index;
        TESS_LOG(LogLevel::Info, kRealsense2InstanceSource, "") << "Realsense sensors found:";
        for (uint32_t s = 0; s < device->GetSensorCount(); ++s) {
            Realsense2Sensor* sensor = device->GetSensor(s);
            if (!sensor) continue;
            const std::string name = sensor->GetName();
            const bool depth = sensor->IsDepthSensor();
            TESS_LOG(LogLevel::Info, kRealsense2InstanceSource, "")
                << (name.empty() ? std::string("Unknown Sensor") : name) << (depth ? " (depth sensor)" : "");
            // The first sensor of each kind is used; later ones are merely logged.
            if (depth && !m_depthSensor)
                m_depthSensor = sensor;
            else if (!depth && !m_colourSensor)
                m_colourSensor = sensor;
        }
        if (!m_depthSensor) return -1;

        const std::vector<Realsense2Profile> depthProfiles = m_depthSensor->GetProfiles();
        TESS_LOG(LogLevel::Info, kRealsense2InstanceSource, "")
            << "Realsense sensor consists of " << uint32_t(depthProfiles.size()) << " streams: ";
        for (const Realsense2Profile& p : depthProfiles) {
            TESS_LOG(LogLevel::Info, kRealsense2InstanceSource, "") << "  - " << p.m_streamName << " #" << p.m_streamIndex;
            if (p.m_video)
                TESS_LOG(LogLevel::Info, kRealsense2InstanceSource, "") << "   (Video Stream: " << p.m_formatName << " " << p.m_width
                                                      << "x" << p.m_height << "@ " << p.m_rate << "Hz)";
        }
        const int32_t depthChoice = ChooseProfile(depthProfiles, Realsense2Profile::kFormatZ16);
        if (depthChoice < 0) {
            m_depthSensor = nullptr;
            m_colourSensor = nullptr;
            return -1;
        }
        if (m_colourSensor) {
            const std::vector<Realsense2Profile> colourProfiles = m_colourSensor->GetProfiles();
            const int32_t colourChoice = ChooseProfile(colourProfiles, Realsense2Profile::kFormatBGRA8);
            if (colourChoice >= 0) {
                const Realsense2Profile& p = colourProfiles[size_t(colourChoice)];
                m_colourSensor->Open(p);
                m_colourWidth = p.m_width;
                m_colourHeight = p.m_height;
                m_hasColour = true;
            } else {
                m_colourSensor = nullptr;
            }
        }
        const Realsense2Profile& depthProfile = depthProfiles[size_t(depthChoice)];
        m_depthSensor->Open(depthProfile);
        m_name = serial;
        m_depthWidth = depthProfile.m_width;
        m_depthHeight = depthProfile.m_height;

        // Each slot takes the larger width and height of the two streams, at twice the bytes per
        // pixel that ProcessFrames copies. For depth 848x480 and colour 640x480, a depth slot has
        // 848 * 480 * 4 = 1,628,160 bytes and a frame fills 814,080.
        const size_t w = std::max(m_depthWidth, m_colourWidth), h = std::max(m_depthHeight, m_colourHeight);
        for (uint32_t k = 0; k < kSlots; ++k) {
            if (m_hasColour) m_colourSlots[k].assign(w * h * 8, 0xFF);
            m_depthSlots[k].assign(w * h * 4, 0);
        }
        // Has to be cleared before the thread starts, or Work would leave its loop at once after
        // an earlier Stop.
        m_stop = false;
        m_worker = std::thread(&Realsense2Instance::Work, this);
        m_depthSensor->Start([this](const Realsense2Frame& frame) { m_depthQueue.Put(frame); });
        // Set only after Start has returned, so CloseSensors does not stop a sensor that never
        // started.
        m_depthStarted = true;
        if (m_hasColour) {
            m_colourSensor->Start([this](const Realsense2Frame& frame) { m_colourQueue.Put(frame); });
            m_colourStarted = true;
        }
    } catch (const std::exception& error) {
        TESS_LOG(LogLevel::Warning, kRealsense2InstanceSource, "") << "Realsense error: " << error.what();
        Stop();
        return -1;
    }
    return 0;
}

// Sensors stop first so that they feed no more frames, then the worker is joined, then the sensors
// are closed. The two try blocks are separate so that an error while stopping still lets the
// worker be joined; destroying a joinable std::thread would end the process. A repeated call finds
// null sensors and no thread to join.
void Realsense2Instance::CloseSensors()
{
    try {
        if (m_colourStarted) m_colourSensor->Stop();
        if (m_depthStarted) m_depthSensor->Stop();
    } catch (const std::exception& error) {
        TESS_LOG(LogLevel::Warning, kRealsense2InstanceSource, "") << "Realsense error: " << error.what();
    }
    m_colourStarted = m_depthStarted = false;
    m_stop = true;
    if (m_worker.joinable()) m_worker.join();
    try {
        if (m_colourSensor) m_colourSensor->Close();
        if (m_depthSensor) m_depthSensor->Close();
    } catch (const std::exception& error) {
        TESS_LOG(LogLevel::Warning, kRealsense2InstanceSource, "") << "Realsense error: " << error.what();
    }
    m_colourSensor = m_depthSensor = nullptr;
}

void Realsense2Instance::Stop()
{
    CloseSensors();
    // Locked only after CloseSensors: the worker takes this mutex too, so holding it during the
    // join could deadlock.
    std::lock_guard<std::mutex> lock(m_slotMutex);
    for (uint32_t k = 0; k < kSlots; ++k) {
        m_colourSlots[k] = {};
        m_depthSlots[k] = {};
    }
    // A zero counter makes UpdateTextures return early instead of reading the emptied slots.
    m_depthCounter = 0;
    m_colourCounter = 0;
}

// Sleeps only when no depth frame was waiting; a colour frame alone does not count as work.
void Realsense2Instance::Work()
{
    while (!m_stop.load())
        if (!ProcessFrames()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// With the counter at 3, the frame goes to slot 1 and the counter becomes 4, so readers find it at
// (4 - 1) & 1 = 1. A frame that is not video is taken off the queue and dropped.
bool Realsense2Instance::TakeFrame(FrameQueue& queue, std::vector<uint8_t>* slots, uint32_t bytesPerPixel,
                                   std::atomic<uint32_t>& counter, uint32_t& width, uint32_t& height,
                                   SlotRecord* records)
{
    if (!queue.Take(m_received, m_receivedPixels) || !m_received.m_video) return false;
    std::lock_guard<std::mutex> lock(m_slotMutex);
    const uint32_t n = counter.load();
    std::vector<uint8_t>& slot = slots[n & 1];
    if (slot.empty()) return false;
    const uint64_t frameBytes = uint64_t(m_received.m_width) * m_received.m_height * bytesPerPixel;
    // A frame of a size the slots were not made for keeps the size they
    // hold, and only the rows and columns that fit are copied.
    if (frameBytes <= slot.size()) {
        width = m_received.m_width;
        height = m_received.m_height;
    }
    const uint64_t sourceRow = uint64_t(m_received.m_width) * bytesPerPixel;
    // In a depth slot of 1,628,160 bytes, a 1280x720 frame (1,843,200 bytes) does not fit. If the
    // size held is 848x480, 848 * 2 = 1696 bytes are copied from each 2560-byte source row, for
    // 480 rows.
    const size_t row = size_t(std::min(m_received.m_width, width)) * bytesPerPixel;
    for (uint32_t y = 0; y < std::min(m_received.m_height, height); ++y) {
        if (sourceRow * y + row > m_received.m_size) break; // the frame holds fewer bytes than it says
        std::memcpy(slot.data() + size_t(y) * width * bytesPerPixel, m_receivedPixels.data() + sourceRow * y, row);
    }
    records[n & 1] = SlotRecord{int32_t(m_received.m_timestamp), 0, int32_t(n)};
    counter = n + 1;
    return true;
}

bool Realsense2Instance::ProcessFrames()
{
    const bool depth = TakeFrame(m_depthQueue, m_depthSlots, 2, m_depthCounter, m_depthWidth, m_depthHeight,
                                 m_depthRecords);
    if (depth) m_latestTimestamp = m_depthRecords[(m_depthCounter.load() - 1) & 1].m_timestamp;
    if (m_hasColour)
        TakeFrame(m_colourQueue, m_colourSlots, 4, m_colourCounter, m_colourWidth, m_colourHeight, m_colourRecords);
    // Depth sets the pace of the recording: each new depth frame is queued with the latest colour
    // image, which may be older, or with null before any colour has arrived. The lock is held
    // through the call because the pointers lead straight into the slots.
    if (depth && m_manager && m_feedsRecording.load()) {
        std::lock_guard<std::mutex> lock(m_slotMutex);
        const uint32_t colourCount = m_colourCounter.load();
        const uint8_t* colour = m_hasColour && colourCount > 0 ? m_colourSlots[(colourCount - 1) & 1].data() : nullptr;
        m_manager->QueueRecordingFrame(colour, m_colourWidth, m_colourHeight,
                                       reinterpret_cast<const uint16_t*>(m_depthSlots[(m_depthCounter - 1) & 1].data()),
                                       m_depthWidth, m_depthHeight);
    }
    return depth;
}

void Realsense2Instance::UpdateTextures(const Realsense2TextureData& data)
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    const uint32_t depthCount = m_depthCounter.load();
    if (depthCount == 0) return;
    const uint32_t colourCount = m_colourCounter.load();
    const std::vector<uint8_t>& depth = m_depthSlots[(depthCount - 1) & 1];
    // Before the first colour frame this is slot 0, still filled with 0xFF; without a colour
    // stream it is empty and null is passed on.
    const std::vector<uint8_t>& colour = m_colourSlots[colourCount > 0 ? (colourCount - 1) & 1 : 0];
    WriteImages(data, reinterpret_cast<const uint16_t*>(depth.data()), colour.empty() ? nullptr : colour.data());
}

} // namespace Tessarine::Core

/*
 * Keeps track of which KinectManager is the process's instance and copies RealSense 2 images into
 * mapped textures. A manager makes itself the instance when constructed and gives the place back
 * when destroyed, starting with the static object below. UpdateTextures passes the camera's newest
 * images to WriteImages, which copies them row by row because source and target rows may differ in
 * length.
 */
#include "core/system/DepthCameraManagers.h"

#include "core/system/LogMessage.h"
#include "core/system/NotAvailableNotice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tessarine::Core {

KinectManager* KinectManager::m_instance = nullptr;

namespace {
// Made before the program's entry, destroyed at its exit.
KinectManager s_processKinectManager;
} // namespace

KinectManager::KinectManager() : m_replaced(m_instance) { m_instance = this; }

KinectManager::~KinectManager()
{
    // Managers must be destroyed in the reverse order of construction, so that m_replaced still
    // points to a living one.
    if (m_instance == this) m_instance = m_replaced;
}

const KinectSkeletonFrame* KinectDevice::GetLatestSkeletonFrame() const
{
    // Adding 3 and masking steps back one slot in the ring of four: index 2 reads slot 1 and index
    // 0 reads slot 3.
    const SkeletonFrame& entry = m_skeletonFrames[(m_skeletonRingIndex + 3) & 3];
    return entry.m_valid && entry.m_age < kStaleFrames ? &entry.m_frame : nullptr;
}

int32_t KinectManager::Init(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    if (m_initialised) return 0;
    const int32_t values[5] = {a, b, c, d, e};
    std::copy(values, values + 5, m_initValues);
    SayNotAvailableOnce(NotAvailable::Kinect);
    return kNotAvailable;
}

int32_t KinectManager::GetJointParent(int32_t joint)
{
    // Each parent has a lower index than its child, so one ascending pass meets parents first.
    // Joint 5 leads through 4, 2 and 1 to the root 0.
    static constexpr int32_t kParents[kNumJoints] = {-1, 0, 1, 2, 2, 4, 5, 6, 2, 8, 9, 10, 0, 12, 13, 14, 0, 16, 17, 18};
    return joint >= 0 && joint < kNumJoints ? kParents[joint] : -1;
}

void KinectManager::SortDevices()
{
    // Exchange sort: the list holds a handful of sensors at most.
    for (size_t i = 0; i < m_deviceList.size(); ++i)
        for (size_t j = i + 1; j < m_deviceList.size(); ++j) {
            KinectDevice* a = m_deviceList[i];
            KinectDevice* b = m_deviceList[j];
            if (a && b && b->m_deviceId < a->m_deviceId) std::swap(m_deviceList[i], m_deviceList[j]);
        }
}

void Realsense2BaseInstance::UpdateTextures(const Realsense2TextureData& data)
{
    WriteImages(data, m_newestDepth, m_newestColour);
}

void Realsense2BaseInstance::WriteImages(const Realsense2TextureData& data, const uint16_t* depth,
                                         const uint8_t* colour) const
{
    if (!data.m_depth) {
        TESS_LOG(LogLevel::Warning, "Realsense2Manager", "")
            << "Invalid texture data supplied to Realsense2Manager::UpdateTextures";
        return;
    }
    if (data.m_colour && colour && m_hasColour) {
        const uint32_t rowBytes = m_colourWidth * 4;
        if (data.m_colourPitch >= rowBytes)
            for (uint32_t y = 0; y < m_colourHeight; ++y)
                std::memcpy(static_cast<uint8_t*>(data.m_colour) + size_t(y) * data.m_colourPitch,
                            colour + size_t(y) * rowBytes, rowBytes);
    }
    if (!depth) return;
    const bool asFloat = data.m_depthFormat == Realsense2TextureData::DepthFormat::Float32;
    const uint32_t bytesPerValue = asFloat ? 4 : 2;
    // 640 values need a pitch of at least 1280 bytes as 16-bit and 2560 as float; with a smaller
    // one the rows would overlap.
    if (data.m_depthPitch < m_depthWidth * bytesPerValue) return;
    // A 320-wide stream carries its depth in the upper 13 bits.
    const int shift = m_depthWidth == 320 ? 3 : 0;
    for (uint32_t y = 0; y < m_depthHeight; ++y) {
        const uint16_t* source = depth + size_t(y) * m_depthWidth;
        uint8_t* row = static_cast<uint8_t*>(data.m_depth) + size_t(y) * data.m_depthPitch;
        if (!asFloat) {
            std::memcpy(row, source, size_t(m_depthWidth) * 2);
            continue;
        }
        for (uint32_t x = 0; x < m_depthWidth; ++x) {
            // At 320 wide, 8000 becomes 1000 and is written as about 0.01526; the 16-bit path
            // above copies values unshifted.
            const float value = float(source[x] >> shift) * (1.0f / 65535.0f);
            std::memcpy(row + size_t(x) * 4, &value, 4);
        }
    }
}

} // namespace Tessarine::Core

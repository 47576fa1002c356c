/*
 * Keeps the tracked cameras and moves their records from receipt to rendering. PushCameraData
 * shifts the received record back one place and stores the new one; LatchFrame later copies it
 * into the render pair. AcquireImageBuffer hands out the pool indices a record carries, and
 * PushCameraData releases them when that record drops out of the received pair. Nothing here takes
 * a lock, so callers must keep these calls from overlapping.
 */
#include "core/system/NCAMManager.h"

#include "core/system/LogMessage.h"

#include <algorithm>
#include <cstddef>

namespace Tessarine::Core {

namespace {

constexpr const char* kNCAMManagerSource = "System\\NCAMManager";

// The layout the tracking records keep.
static_assert(offsetof(NCAMManager::CameraData, m_lensPose) == 24);
// Five 4-byte integers end at 20 and pad to 24 for the doubles; then 24 + 12 * 8 = 120, 120 + 16 *
// 8 = 248 and 248 + 8 * 8 = 312. Three more integers end at 324, rounded up to 328.
static_assert(offsetof(NCAMManager::CameraData, m_cameraMatrix) == 120);
static_assert(offsetof(NCAMManager::CameraData, m_lens) == 248);
static_assert(offsetof(NCAMManager::CameraData, m_imageBuffers) == 312);
static_assert(sizeof(NCAMManager::CameraData) == 328);

} // namespace

NCAMManager* NCAMManager::m_instance = nullptr;

NCAMManager::CameraData::CameraData()
{
    std::fill(std::begin(m_values), std::end(m_values), 0);
    // With rows of four, every fifth element is on the diagonal: 0, 5 and 10 here, and 15 as well
    // in the 4 x 4 matrix.
    for (int i = 0; i < 12; ++i) m_lensPose[i] = (i % 5 == 0) ? 1.0 : 0.0;
    for (int i = 0; i < 16; ++i) m_cameraMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
    std::fill(std::begin(m_lens), std::end(m_lens), 0.0);
    // Index 0 names a real buffer, so an empty slot has to be negative.
    std::fill(std::begin(m_imageBuffers), std::end(m_imageBuffers), -1);
}

NCAMManager::BaseNCAMInstance::~BaseNCAMInstance() = default;

bool NCAMManager::BaseNCAMInstance::IsValid() { return true; }

NCAMManager::NCAMManager() { m_instance = this; }

NCAMManager::~NCAMManager()
{
    m_instances.clear();
    // A manager built later may have taken over the pointer, and then it must stay.
    if (m_instance == this)
        m_instance = nullptr;
}

NCAMManager::BaseNCAMInstance* NCAMManager::GetInstance(int32_t index) const
{
    if (index < 0 || index >= GetInstanceCount())
        return nullptr;
    return m_instances[size_t(index)].get();
}

bool NCAMManager::PushCameraData(int32_t instance, const CameraData& data)
{
    BaseNCAMInstance* target = GetInstance(instance);
    TESS_GUARD_FALSE(target, Warning, kNCAMManagerSource, "instance", "No tracked camera " << instance << ".");
    // After pushes A and B, pushing C frees A's buffers, then B becomes the previous record.
    // Freeing comes first, as the copy below overwrites A's indices.
    for (int32_t buffer : target->m_previousReceived.m_imageBuffers)
        if (buffer >= 0) ReleaseImageBuffer(instance, buffer);
    target->m_previousReceived = target->m_received;
    target->m_received = data;
    return true;
}

void NCAMManager::LatchFrame()
{
    for (const std::unique_ptr<BaseNCAMInstance>& instance : m_instances) {
        if (!instance) continue;
        // Must run before the next line overwrites the render copy. Two latches with no push
        // between them leave both render records equal.
        instance->m_previousRenderCopy = instance->m_renderCopy;
        instance->m_renderCopy = instance->m_received;
    }
}

int32_t NCAMManager::AcquireImageBuffer(int32_t instance, int32_t width, int32_t height, int32_t bytesPerPixel,
                                        int32_t format)
{
    BaseNCAMInstance* target = GetInstance(instance);
    TESS_GUARD_RETURN(target, -1, Warning, kNCAMManagerSource, "instance", "No tracked camera " << instance << ".");
    TESS_GUARD_RETURN(width > 0 && height > 0 && bytesPerPixel > 0, -1, Warning, kNCAMManagerSource, "size",
                      "Refused an image buffer of " << width << " x " << height << " x " << bytesPerPixel << " bytes.");
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel);
    TESS_GUARD_RETURN(bytes <= kMaxImageBufferBytes, -1, Warning, kNCAMManagerSource, "size",
                      "Refused an image buffer of " << bytes << " bytes.");
    std::vector<std::unique_ptr<ImageBuffer>>& pool = target->m_imageBuffers;
    for (size_t i = 0; i < pool.size(); ++i) {
        ImageBuffer& b = *pool[i];
        if (!b.m_used && b.m_width == width && b.m_height == height && b.m_bytesPerPixel == bytesPerPixel &&
            b.m_format == format) {
            // Old pixels are not cleared, so the caller must write the whole image.
            b.m_used = true;
            return int32_t(i);
        }
    }
    auto buffer = std::make_unique<ImageBuffer>();
    buffer->m_pixels.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    TESS_GUARD_RETURN(buffer->m_pixels, -1, Warning, kNCAMManagerSource, "pixels",
                      "No memory for an image buffer of " << bytes << " bytes.");
    buffer->m_width = width;
    buffer->m_height = height;
    buffer->m_bytesPerPixel = bytesPerPixel;
    buffer->m_format = format;
    buffer->m_used = true;
    // Added only once complete, so a failed allocation leaves the pool as it was.
    pool.push_back(std::move(buffer));
    return int32_t(pool.size() - 1);
}

void NCAMManager::ReleaseImageBuffer(int32_t instance, int32_t index)
{
    BaseNCAMInstance* target = GetInstance(instance);
    if (!target || index < 0 || size_t(index) >= target->m_imageBuffers.size()) return;
    ImageBuffer& buffer = *target->m_imageBuffers[size_t(index)];
    if (!buffer.m_used) TESS_LOG(LogLevel::Error, kNCAMManagerSource, "m_imageBuffers[idx]->m_used");
    buffer.m_used = false;
}

} // namespace Tessarine::Core

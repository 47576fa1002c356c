/*
 * Moves the frames of one Kinect 2 sensor from the device object into the GPU textures that the
 * getters hand out. Each update looks up the manager again, refreshes the active flag and goes on
 * only if the device has a new frame. The textures are made on the first such frame, because their
 * sizes come from the device. The frame is written into mapped staging textures, which are
 * unmapped and then copied to the shader-visible ones before the rings step on.
 */
#include "d3d11/Kinect2Handler.h"

#include "core/system/DepthCameraManagers.h"
#include "core/system/NotAvailableNotice.h"

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kKinect2HandlerSource = "Kinect2Handler";
} // namespace

Kinect2Handler::Kinect2Handler() : SingleDeviceHandler(kKinect2HandlerSource) {}

void Kinect2Handler::Initialise()
{
    const Core::Kinect2Manager* manager = Core::Kinect2Manager::m_instance;
    if (!manager || manager->GetDeviceCount() == 0) Core::SayNotAvailableOnce(Core::NotAvailable::Kinect2);
}

Texture* Kinect2Handler::GetDepthTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_depth.GetTexture() : nullptr;
}

Texture* Kinect2Handler::GetColourTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_colour.GetTexture() : nullptr;
}

Texture* Kinect2Handler::GetMappingTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_mapping.GetTexture() : nullptr;
}

bool Kinect2Handler::IsActive(uint32_t index) const { return index < kMaxDevices && m_active; }

uint32_t Kinect2Handler::GetRingIndex(uint32_t index) const { return index < kMaxDevices ? m_depth.GetRingIndex() : 0; }

void Kinect2Handler::UpdateAll()
{
    Core::Kinect2Manager* manager = Core::Kinect2Manager::m_instance;
    if (!manager) return;
    for (uint32_t i = 0; i < manager->GetDeviceCount() && i < kMaxDevices; ++i) Update(i);
}

void Kinect2Handler::Update(uint32_t index)
{
    Core::Kinect2Manager* manager = Core::Kinect2Manager::m_instance;
    if (!manager || index >= kMaxDevices) return;
    // Cleared first, so a device that has gone reads as inactive after the next update.
    m_active = false;
    Core::Kinect2Device* device = index < manager->GetDeviceCount() ? manager->GetDevice(index) : nullptr;
    if (!device) return;
    // Active means that the device exists; it stays true on updates that bring no new frame.
    m_active = true;
    if (!device->HasNewFrame()) return;

    const bool colour = device->IsColourEnabled();
    const uint32_t depthWidth = device->GetDepthWidth(), depthHeight = device->GetDepthHeight();
    const uint32_t colourWidth = device->GetColourWidth(), colourHeight = device->GetColourHeight();
    // Depth is the one texture the update cannot do without: if it cannot be created, nothing is
    // copied.
    if (!m_depth.Exists() && !m_depth.Create(depthWidth, depthHeight, Platform::Gpu::FORMAT_R16_UINT, kRingSize))
        return;
    if (!m_mapping.Exists()) {
        if (colour)
            m_mapping.Create(depthWidth, depthHeight, Platform::Gpu::FORMAT_R32G32_FLOAT, kRingSize);
        else
            m_mapping.CreateConstant(depthWidth, depthHeight, Platform::Gpu::FORMAT_R32G32_FLOAT, 8, 0x00);
    }
    if (!m_colour.Exists() && colourWidth && colourHeight) {
        if (colour)
            m_colour.Create(colourWidth, colourHeight, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, kRingSize);
        else
            m_colour.CreateConstant(colourWidth, colourHeight, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 4, 0xFF);
    }

    Core::Kinect2FrameTargets targets;
    // Only a failed depth map drops the frame. Colour and mapping may fail on their own, and their
    // flags record which of them to unmap and copy below.
    if (!m_depth.Map(&targets.m_depth.m_data, &targets.m_depth.m_rowPitch)) return;
    // Constant textures (colour off) have no staging ring and map nothing.
    const bool colourMapped = colour && m_colour.Map(&targets.m_colour.m_data, &targets.m_colour.m_rowPitch);
    const bool mappingMapped = colour && m_mapping.Map(&targets.m_mapping.m_data, &targets.m_mapping.m_rowPitch);
    device->CopyFrame(targets);
    // Direct3D 11 cannot copy from a resource that is still mapped, so the unmaps come before the
    // copies.
    m_depth.Unmap();
    if (colourMapped) m_colour.Unmap();
    if (mappingMapped) m_mapping.Unmap();
    if (colourMapped) m_colour.CopyToTexture();
    if (mappingMapped) m_mapping.CopyToTexture();
    m_depth.CopyToTexture();
    // Stepping on after the copy makes the next frame write to another staging texture than the
    // one the GPU may still be reading.
    m_depth.Advance();
    m_colour.Advance();
    m_mapping.Advance();
}

} // namespace Tessarine::D3D11

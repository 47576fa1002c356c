/*
 * Copies the frames of depth cameras into GPU textures, one slot per camera index. UpdateAll calls
 * Update for the connected cameras within the limit. Update makes the textures when the first
 * frame is there, lets the camera write into mapped staging memory and then copies that into the
 * textures the getters hand out.
 */
#include "d3d11/Realsense2Handler.h"

#include "core/system/DepthCameraManagers.h"
#include "core/system/NotAvailableNotice.h"

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kRealsense2HandlerSource = "Realsense2Handler";
} // namespace

Realsense2Handler::Realsense2Handler() : SingleDeviceHandler(kRealsense2HandlerSource) {}

void Realsense2Handler::Initialise()
{
    const Core::Realsense2Manager* manager = Core::Realsense2Manager::m_instance;
    if (!manager || manager->GetInstanceCount() == 0) Core::SayNotAvailableOnce(Core::NotAvailable::Realsense);
}

Texture* Realsense2Handler::GetDepthTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_devices[index].m_depth.GetTexture() : nullptr;
}

Texture* Realsense2Handler::GetColourTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_devices[index].m_colour.GetTexture() : nullptr;
}

bool Realsense2Handler::IsActive(uint32_t index) const { return index < kMaxDevices && m_devices[index].m_active; }

uint32_t Realsense2Handler::GetRingIndex(uint32_t index) const
{
    return index < kMaxDevices ? m_devices[index].m_depth.GetRingIndex() : 0;
}

void Realsense2Handler::UpdateAll()
{
    Core::Realsense2Manager* manager = Core::Realsense2Manager::m_instance;
    if (!manager) return;
    for (uint32_t i = 0; i < manager->GetInstanceCount() && i < kMaxDevices; ++i) Update(i);
}

void Realsense2Handler::Update(uint32_t index)
{
    Core::Realsense2Manager* manager = Core::Realsense2Manager::m_instance;
    if (!manager || index >= kMaxDevices) return;
    DeviceTextures& textures = m_devices[index];
    // Cleared first, so that the return for a missing camera leaves the slot inactive. A camera
    // that is present but has no frame yet counts as active, and its textures stay as they were.
    textures.m_active = false;
    Core::Realsense2BaseInstance* camera = index < manager->GetInstanceCount() ? manager->GetInstance(index) : nullptr;
    if (!camera) return;
    textures.m_active = true;
    if (!camera->HasFrame()) return;

    const bool colour = camera->HasColour();
    // The textures take the sizes of the first frame and are kept from then on. Without a depth
    // texture nothing of the frame is taken.
    if (!textures.m_depth.Exists() && !textures.m_depth.Create(camera->GetDepthWidth(), camera->GetDepthHeight(),
                                                               Platform::Gpu::FORMAT_R16_UINT, kRingSize))
        return;
    if (!textures.m_colour.Exists() && camera->GetColourWidth() && camera->GetColourHeight()) {
        if (colour)
            textures.m_colour.Create(camera->GetColourWidth(), camera->GetColourHeight(),
                                     Platform::Gpu::FORMAT_R8G8B8A8_UNORM, kRingSize);
        else
            textures.m_colour.CreateConstant(camera->GetColourWidth(), camera->GetColourHeight(),
                                             Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 4, 0xFF);
    }

    // The depth texture is R16_UINT: the camera writes its 16-bit values as
    // they are, whatever room the row pitch leaves.
    Core::Realsense2TextureData data;
    data.m_depthFormat = Core::Realsense2TextureData::DepthFormat::UInt16;
    if (!textures.m_depth.Map(&data.m_depth, &data.m_depthPitch)) return;
    // Colour can fail to map without harm to depth: the camera still updates, and the colour
    // texture is unmapped and copied only when it was mapped.
    const bool colourMapped = colour && textures.m_colour.Map(&data.m_colour, &data.m_colourPitch);
    camera->UpdateTextures(data);
    // Unmap comes before CopyToTexture, since Direct3D 11 does not copy from a resource that is
    // still mapped.
    textures.m_depth.Unmap();
    if (colourMapped) {
        textures.m_colour.Unmap();
        textures.m_colour.CopyToTexture();
    }
    textures.m_depth.CopyToTexture();
    textures.m_depth.Advance();
    textures.m_colour.Advance();
}

} // namespace Tessarine::D3D11

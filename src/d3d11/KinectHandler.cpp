/*
 * Copies colour and depth frames from up to eight Kinect sensors into textures kept per device. An
 * update first settles the device's active flag, then handles colour and depth separately, since
 * either can arrive without the other. Colour goes straight into a lockable texture, while depth
 * passes through a staging ring. Both are created when their first frame arrives, with sizes taken
 * from the manager.
 */
#include "d3d11/KinectHandler.h"

#include "core/system/DepthCameraManagers.h"
#include "core/system/NotAvailableNotice.h"
#include "d3d11/Texture.h"

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kKinectHandlerSource = "KinectHandler";
} // namespace

KinectHandler::KinectHandler() : SingleDeviceHandler(kKinectHandlerSource) {}

KinectHandler::~KinectHandler()
{
    // The colour textures are raw pointers this class owns, so they are released by hand; a device
    // that never sent colour still has null here.
    for (DeviceTextures& device : m_devices)
        if (device.m_colour) device.m_colour->Release();
}

void KinectHandler::Initialise()
{
    const Core::KinectManager* manager = Core::KinectManager::m_instance;
    if (!manager || manager->GetDeviceCount() == 0) Core::SayNotAvailableOnce(Core::NotAvailable::Kinect);
}

Texture* KinectHandler::GetDepthTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_devices[index].m_depth.GetTexture() : nullptr;
}

Texture* KinectHandler::GetColourTexture(uint32_t index) const
{
    return index < kMaxDevices ? m_devices[index].m_colour : nullptr;
}

bool KinectHandler::IsActive(uint32_t index) const { return index < kMaxDevices && m_devices[index].m_active; }

uint32_t KinectHandler::GetRingIndex(uint32_t index) const
{
    return index < kMaxDevices ? m_devices[index].m_depth.GetRingIndex() : 0;
}

void KinectHandler::UpdateAll()
{
    Core::KinectManager* manager = Core::KinectManager::m_instance;
    if (!manager) return;
    for (uint32_t i = 0; i < manager->GetDeviceCount() && i < kMaxDevices; ++i) Update(i);
}

void KinectHandler::Update(uint32_t index)
{
    Core::KinectManager* manager = Core::KinectManager::m_instance;
    if (!manager || index >= kMaxDevices) return;
    DeviceTextures& textures = m_devices[index];
    textures.m_active = false;
    Core::KinectDevice* device = index < manager->GetDeviceCount() ? manager->GetDevice(index) : nullptr;
    if (!device) return;
    textures.m_active = true;

    if (device->HasNewColour()) {
        bool created = false;
        if (!textures.m_colour) {
            textures.m_colour = new Texture();
            created = textures.m_colour->Create(manager->GetColourWidth(), manager->GetColourHeight(), 1,
                                                Platform::Gpu::FORMAT_R8G8B8A8_UNORM, true, nullptr, 0,
                                                Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN);
            // Going back to null keeps a half-made texture from the getter and lets the next
            // colour frame try again.
            if (!created) {
                textures.m_colour->Release();
                textures.m_colour = nullptr;
            }
        }
        Core::MappedImage colour;
        // A texture just created has no image yet, so it is filled even when the device reports
        // unchanged colour.
        if (textures.m_colour && (created || device->IsColourChanged()) &&
            textures.m_colour->Lock(0, &colour.m_data, &colour.m_rowPitch)) {
            device->CopyColour(colour);
            textures.m_colour->Unlock(0);
        }
    }
    // Colour is done by now, so an update without new depth can stop here.
    if (!device->HasNewDepth()) return;

    StagedTexture& depth = textures.m_depth;
    if (!depth.Exists() && !depth.Create(manager->GetDepthWidth(), manager->GetDepthHeight(),
                                         Platform::Gpu::FORMAT_R16_UINT, kRingSize))
        return;
    Core::MappedImage target;
    // If the map fails the ring does not advance, and the next depth frame tries the same staging
    // texture.
    if (!depth.Map(&target.m_data, &target.m_rowPitch)) return;
    device->CopyDepth(target);
    depth.Unmap();
    depth.CopyToTexture();
    depth.Advance();
}

} // namespace Tessarine::D3D11

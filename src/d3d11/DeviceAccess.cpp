/*
 * Looks the render device up afresh on every call and passes the request on, so nothing here
 * caches a pointer that could outlive the device.
 */
#include "d3d11/DeviceAccess.h"

#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

Gpu::Device* GetGpuDevice()
{
    RenderDevice* device = RenderDevice::GetInstance();
    return device ? device->GetDevice() : nullptr;
}

Gpu::Context* GetGpuContext()
{
    RenderDevice* device = RenderDevice::GetInstance();
    return device ? device->GetContext() : nullptr;
}

void AddDeviceListener(Core::RenderDeviceListener* listener)
{
    if (RenderDevice* device = RenderDevice::GetInstance()) device->AddListener(listener);
}

void RemoveDeviceListener(Core::RenderDeviceListener* listener)
{
    if (RenderDevice* device = RenderDevice::GetInstance()) device->RemoveListener(listener);
}

void* MapBuffer(Gpu::Buffer* buffer, Gpu::Map type, uint32_t flags)
{
    Gpu::Context* context = GetGpuContext();
    Gpu::MappedSubresource mapped;
    // The tests run left to right, so Map is reached only with a context and a buffer, and pData
    // is read only after it succeeded. A non-null result must be paired with UnmapBuffer before
    // the GPU uses the buffer.
    if (!context || !buffer || Gpu::FAILED(context->Map(buffer, 0, type, flags, &mapped))) return nullptr;
    return mapped.pData;
}

void UnmapBuffer(Gpu::Buffer* buffer)
{
    if (Gpu::Context* context = GetGpuContext()) context->Unmap(buffer, 0);
}

} // namespace Tessarine::D3D11

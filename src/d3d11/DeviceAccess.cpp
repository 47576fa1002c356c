#include "d3d11/DeviceAccess.h"

#include "core/renderer/BaseRenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

Gpu::Device* GetGpuDevice()
{
    return nullptr; // TODO: the render device
}

Gpu::Context* GetGpuContext()
{
    return nullptr; // TODO: the render device
}

void AddDeviceListener(Core::RenderDeviceListener* listener)
{
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance) device->AddListener(listener);
}

void RemoveDeviceListener(Core::RenderDeviceListener* listener)
{
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance) device->RemoveListener(listener);
}

void* MapBuffer(Gpu::Buffer* buffer, Gpu::Map type, uint32_t flags)
{
    Gpu::Context* context = GetGpuContext();
    Gpu::MappedSubresource mapped;
    if (!context || !buffer || Gpu::FAILED(context->Map(buffer, 0, type, flags, &mapped))) return nullptr;
    return mapped.pData;
}

void UnmapBuffer(Gpu::Buffer* buffer)
{
    if (Gpu::Context* context = GetGpuContext()) context->Unmap(buffer, 0);
}

} // namespace Tessarine::D3D11

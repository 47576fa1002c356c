#pragma once
// How the Direct3D 11 resources reach the render device: its GPU device and
// immediate context, its listener list, and the buffer mapping they share.
// Main thread only.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Core {
class RenderDeviceListener;
}

namespace Tessarine::Platform::Gpu {
class Buffer;
class Context;
class Device;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

// Null while the render device or its GPU device does not exist.
Platform::Gpu::Device* GetGpuDevice();
Platform::Gpu::Context* GetGpuContext();
// Nothing while there is no render device.
void AddDeviceListener(Core::RenderDeviceListener* listener);
void RemoveDeviceListener(Core::RenderDeviceListener* listener);

// Maps subresource 0 of a buffer on the immediate context; null when there
// is no context or the map fails.
void* MapBuffer(Platform::Gpu::Buffer* buffer, Platform::Gpu::Map type, uint32_t flags);
void UnmapBuffer(Platform::Gpu::Buffer* buffer);
// WRITE_DISCARD for a dynamic buffer, WRITE for any other.
inline Platform::Gpu::Map WriteMapType(const Platform::Gpu::BufferDesc& desc)
{
    return desc.Usage == Platform::Gpu::USAGE_DYNAMIC ? Platform::Gpu::MAP_WRITE_DISCARD : Platform::Gpu::MAP_WRITE;
}

} // namespace Tessarine::D3D11

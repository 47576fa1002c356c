#pragma once
// A CPU-written block of shader constants, rewritten whole through
// Lock/Unlock (WRITE_DISCARD). Sizes are rounded up to a multiple of 16.
// Created in a second step after construction; follows the render device as
// a listener from construction to destruction. Callers bind it themselves.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Buffer;
}

namespace Tessarine::D3D11 {

class ConstantBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    ConstantBuffer();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Refuses a second call; without a device, false without a record.
    bool Create(uint32_t size);
    void* Lock();
    void Unlock();

    Platform::Gpu::Buffer* GetBuffer() const { return m_buffer; }
    const Platform::Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetSize() const { return m_size; }

protected:
    ~ConstantBuffer() override;

private:
    Platform::Gpu::Buffer* m_buffer = nullptr;
    Platform::Gpu::BufferDesc m_desc{};
    uint32_t m_size = 0;
};

} // namespace Tessarine::D3D11

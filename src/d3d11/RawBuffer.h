#pragma once
// A byte-address buffer read and written as 32-bit words through raw
// (R32_TYPELESS) views. Sizes are rounded up to a multiple of 4. Created in a
// second step after construction; follows the render device as a listener
// from construction to destruction.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Buffer;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class StructuredBuffer;

class RawBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    RawBuffer();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Refuses a second call; without a device, false without a record.
    bool Create(uint32_t size, bool unorderedAccess, bool dynamic);
    // Clears the whole buffer to 0.
    void ClearUnorderedAccessView();
    void* Lock();
    void Unlock();
    // A readable copy of the contents in the staging twin; end it with
    // GetDebugBuffer()->Unlock().
    void* LockDebugBuffer();

    Platform::Gpu::Buffer* GetBuffer() const { return m_buffer; }
    Platform::Gpu::UnorderedAccessView* GetUnorderedAccessView() const { return m_unorderedAccessView; }
    Platform::Gpu::ShaderResourceView* GetShaderResourceView() const { return m_shaderResourceView; }
    const Platform::Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetSize() const { return m_size; }
    StructuredBuffer* GetDebugBuffer() const { return m_debugBuffer; }

    // The size rounded up to a multiple of 4; 0 when that does not fit in
    // 32 bits.
    static uint32_t RoundSize(uint32_t size);

protected:
    ~RawBuffer() override;

private:
    Platform::Gpu::Buffer* m_buffer = nullptr;
    Platform::Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Platform::Gpu::ShaderResourceView* m_shaderResourceView = nullptr;
    Platform::Gpu::BufferDesc m_desc{};
    uint32_t m_size = 0;
    StructuredBuffer* m_debugBuffer = nullptr;
};

} // namespace Tessarine::D3D11

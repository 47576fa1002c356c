/*
 * Wraps one dynamic constant buffer that the CPU rewrites. Create succeeds once per object; after
 * that each update is a Lock, a write through the returned pointer and an Unlock.
 */
#include "d3d11/ConstantBuffer.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kConstantBufferSource = "ConstantBuffer";
}

ConstantBuffer::ConstantBuffer() { AddDeviceListener(this); }

ConstantBuffer::~ConstantBuffer()
{
    RemoveDeviceListener(this);
    Gpu::SafeRelease(m_buffer);
}

bool ConstantBuffer::Create(uint32_t size)
{
    if (m_buffer) {
        TESS_LOG(2, kConstantBufferSource, "false") << "ConstantBuffer.Create: already created";
        return false;
    }
    Gpu::Device* device = GetGpuDevice();
    if (!device) return false;
    // Only a warning: the size is rounded up below and creation goes on.
    if (size % 16 != 0) TESS_LOG(1, kConstantBufferSource, "") << "Warning : constant buffer size not 16 byte aligned";
    // Rounds up to a multiple of 16, so 20 becomes 32. The sum is 64 bits wide because a size just
    // under 4 GB would otherwise wrap to a small one; such a size becomes 0 below and is refused
    // together with an empty request.
    uint64_t rounded = (uint64_t(size) + 15) & ~uint64_t(15);
    Gpu::BufferDesc desc;
    desc.ByteWidth = rounded > UINT32_MAX ? 0 : uint32_t(rounded);
    desc.Usage = Gpu::USAGE_DYNAMIC;
    desc.BindFlags = Gpu::BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_WRITE;
    if (desc.ByteWidth == 0 || Gpu::FAILED(device->CreateBuffer(&desc, nullptr, &m_buffer))) {
        m_buffer = nullptr;
        TESS_LOG(2, kConstantBufferSource, "false") << "ConstantBuffer.Create: unable to create ConstantBuffer";
        return false;
    }
    m_buffer->GetDesc(&m_desc);
    // Holds the rounded size the buffer really has, not the one asked for.
    m_size = m_desc.ByteWidth;
    return true;
}

void* ConstantBuffer::Lock()
{
    if (!m_buffer) {
        TESS_LOG(2, kConstantBufferSource, "m_buffer != 0") << "ConstantBuffer.Lock: invalid ConstantBuffer";
        return nullptr;
    }
    // Discarding leaves the earlier contents undefined, so the caller has to write everything the
    // shader reads, not just the values that changed.
    void* data = MapBuffer(m_buffer, Gpu::MAP_WRITE_DISCARD, 0);
    if (!data) TESS_LOG(2, kConstantBufferSource, "false") << "ConstantBuffer.Lock: unable to lock ConstantBuffer";
    return data;
}

void ConstantBuffer::Unlock()
{
    if (!m_buffer) {
        TESS_LOG(2, kConstantBufferSource, "m_buffer != 0") << "ConstantBuffer.Unlock: invalid ConstantBuffer";
        return;
    }
    UnmapBuffer(m_buffer);
}

} // namespace Tessarine::D3D11

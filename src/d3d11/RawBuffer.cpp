/*
 * Makes a GPU buffer of 32-bit words with raw views and gives the CPU ways to write and read it.
 * Create has to succeed before Lock, which maps the buffer until Unlock gives it back.
 * LockDebugBuffer makes a staging twin on first use, copies the contents into it and maps that for
 * reading, so the buffer itself is left unmapped.
 */
#include "d3d11/RawBuffer.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kRawBufferSource = "RawBuffer";
}

RawBuffer::RawBuffer() { AddDeviceListener(this); }

RawBuffer::~RawBuffer()
{
    // The listener is withdrawn before the views and the buffer go, so no device callback can
    // reach a half-released object.
    RemoveDeviceListener(this);
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_shaderResourceView);
    Gpu::SafeRelease(m_buffer);
    if (m_debugBuffer) m_debugBuffer->Release();
    m_debugBuffer = nullptr;
}

uint32_t RawBuffer::RoundSize(uint32_t size)
{
    // The sum is taken in 64 bits because it can pass 32: 5 gives 8, while 0xFFFFFFFD gives
    // 0x100000000 and so 0, a size that Create refuses.
    uint64_t rounded = (uint64_t(size) + 3) & ~uint64_t(3);
    return rounded > UINT32_MAX ? 0 : uint32_t(rounded);
}

bool RawBuffer::Create(uint32_t size, bool unorderedAccess, bool dynamic)
{
    if (m_buffer || m_unorderedAccessView || m_shaderResourceView) {
        TESS_LOG(2, kRawBufferSource, "false") << "RawBuffer.Create: already created";
        return false;
    }
    Gpu::Device* device = GetGpuDevice();
    if (!device) return false;
    // An uneven size is rounded up with a log line instead of being refused. The views count whole
    // words, so 10 bytes become 12 bytes and 3 elements.
    if (size % 4 != 0) {
        TESS_LOG(1, kRawBufferSource, "") << "RawBuffer.Create: Size not multiple of 4.";
        size = RoundSize(size);
    }
    Gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | (unorderedAccess ? uint32_t(Gpu::BIND_UNORDERED_ACCESS) : 0u);
    desc.CPUAccessFlags = dynamic ? uint32_t(Gpu::CPU_ACCESS_WRITE) : 0u;
    // Direct3D 11 makes raw views only on a buffer created with this flag.
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    if (size == 0 || Gpu::FAILED(device->CreateBuffer(&desc, nullptr, &m_buffer))) {
        m_buffer = nullptr;
        TESS_LOG(2, kRawBufferSource, "false") << "RawBuffer.Create: unable to create RawBuffer";
        return false;
    }
    // A view that cannot be made stays null; the buffer is usable without it.
    if (unorderedAccess) {
        Gpu::UnorderedAccessViewDesc uavDesc;
        uavDesc.Format = Gpu::FORMAT_R32_TYPELESS;
        uavDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
        uavDesc.FirstElement = 0;
        uavDesc.NumElements = size / 4;
        uavDesc.Flags = Gpu::BUFFER_UAV_FLAG_RAW;
        if (Gpu::FAILED(device->CreateUnorderedAccessView(m_buffer, &uavDesc, &m_unorderedAccessView)))
            m_unorderedAccessView = nullptr;
    }
    Gpu::ShaderResourceViewDesc srvDesc;
    srvDesc.Format = Gpu::FORMAT_R32_TYPELESS;
    srvDesc.ViewDimension = Gpu::SRV_DIMENSION_BUFFEREX;
    srvDesc.FirstElement = 0;
    srvDesc.NumElements = size / 4;
    srvDesc.BufferExFlags = Gpu::BUFFEREX_SRV_FLAG_RAW;
    if (Gpu::FAILED(device->CreateShaderResourceView(m_buffer, &srvDesc, &m_shaderResourceView)))
        m_shaderResourceView = nullptr;
    // Read back from the buffer, because Lock later picks its map type from this description.
    m_buffer->GetDesc(&m_desc);
    m_size = size;
    return true;
}

void RawBuffer::ClearUnorderedAccessView()
{
    Gpu::Context* context = GetGpuContext();
    if (!m_unorderedAccessView || !context) return;
    const uint32_t zeros[4] = {0, 0, 0, 0};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, zeros);
}

void* RawBuffer::Lock()
{
    if (!m_buffer) {
        TESS_LOG(2, kRawBufferSource, "m_buffer != 0") << "RawBuffer.Lock: invalid RawBuffer";
        return nullptr;
    }
    void* data = MapBuffer(m_buffer, WriteMapType(m_desc), 0);
    if (!data) TESS_LOG(2, kRawBufferSource, "false") << "RawBuffer.Lock: unable to lock RawBuffer";
    return data;
}

void RawBuffer::Unlock()
{
    if (!m_buffer) {
        TESS_LOG(2, kRawBufferSource, "m_buffer != 0") << "RawBuffer.Unlock: invalid RawBuffer";
        return;
    }
    UnmapBuffer(m_buffer);
}

void* RawBuffer::LockDebugBuffer()
{
    TESS_LOG(1, kRawBufferSource, "") << "RawBuffer: LockDebugBuffer";
    if (!m_debugBuffer) {
        auto* twin = new StructuredBuffer();
        // The twin has the same number of bytes, m_size / 4 elements of 4, as CopyResource needs.
        // It is stored only after it was made, so a failed call can be repeated.
        if (!twin->CreateStaging(m_size / 4, 4)) {
            twin->Release();
            return nullptr;
        }
        m_debugBuffer = twin;
    }
    if (Gpu::Context* context = GetGpuContext()) context->CopyResource(m_debugBuffer->GetBuffer(), m_buffer);
    return m_debugBuffer->LockRead(true);
}

} // namespace Tessarine::D3D11

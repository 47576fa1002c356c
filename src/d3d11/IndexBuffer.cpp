/*
 * Holds one GPU index buffer, which comes from Create at once, from CreateDeferred out of the CPU
 * copy, or from ShareStorage as a further reference to another owner's buffer. The first to
 * succeed settles it: afterwards Create and ShareStorage refuse, while CreateDeferred just reports
 * true. The description read back from the buffer then drives the later calls, giving Lock its map
 * type and UploadData and GetSize their byte count.
 */
#include "d3d11/IndexBuffer.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <cstring>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kSource = "IndexBuffer";
}

IndexBuffer::IndexBuffer() { AddDeviceListener(this); }

IndexBuffer::~IndexBuffer()
{
    RemoveDeviceListener(this);
    // A view refers to its buffer, so both views go first; otherwise they could still count as
    // references in the check below.
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_shaderResourceView);
    if (m_indexBuffer) {
        // The context may still hold it from the last draw.
        if (Platform::Gpu::Context* context = GetGpuContext()) context->UnbindInput(m_indexBuffer, nullptr);
        uint32_t numRefs = m_indexBuffer->Release();
        m_indexBuffer = nullptr;
        // Shared storage normally outlives this object through its owner's reference, so a
        // remaining count means a leak only for a buffer made here.
        if (numRefs != 0 && !m_sharedStorage) TESS_LOG(2, kSource, "numRefs == 0") << "IndexBuffer.Destructor: MemLeak";
    }
}

bool IndexBuffer::CreateDeferred()
{
    if (m_indexBuffer) return true;
    // The CPU copy must hold at least m_deferredBytes bytes, as the device reads that many. On
    // failure the size is kept, so GetSize still answers it and a later call can try again.
    if (m_deferredBytes == 0 || !GetData() || !Create(m_deferredBytes, false, GetData(), false)) return false;
    m_deferredBytes = 0;
    return true;
}

bool IndexBuffer::ShareStorage(Gpu::Buffer* buffer)
{
    if (m_indexBuffer || !buffer) return false;
    // This reference is the one the destructor releases. No views are made for shared storage, so
    // both view getters stay null.
    buffer->AddRef();
    m_indexBuffer = buffer;
    m_indexBuffer->GetDesc(&m_desc);
    m_indexFormat = Gpu::FORMAT_R32_UINT;
    m_deferredBytes = 0;
    m_sharedStorage = true;
    return true;
}

bool IndexBuffer::Create(uint32_t size, bool dynamic, const void* initialData, bool unorderedAccess)
{
    if (m_indexBuffer) {
        TESS_LOG(2, kSource, "false") << "IndexBuffer.Create: already created";
        return false;
    }
    Gpu::Device* device = GetGpuDevice();
    if (!device) return false;

    Gpu::BufferDesc desc;
    desc.ByteWidth = size;
    // This branch ignores the dynamic flag, since a dynamic D3D11 resource cannot have unordered
    // access.
    if (unorderedAccess) {
        // Raw views count in 32-bit words: 12 bytes make 3 elements, while 10 bytes would leave
        // half a word that no element covers.
        if (size % 4 != 0) {
            TESS_LOG(2, kSource, "0") << "Error: can't create index buffers with UAVs that are not 4 byte aligned";
            return false;
        }
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_INDEX_BUFFER | Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS;
        // Without this flag the device refuses the raw views made below.
        desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    } else {
        // Dynamic wins over initial data. A static buffer with data becomes immutable, so its
        // contents are fixed from here on and Lock cannot change them.
        desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : initialData ? Gpu::USAGE_IMMUTABLE : Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_INDEX_BUFFER;
        desc.CPUAccessFlags = (dynamic || !initialData) ? uint32_t(Gpu::CPU_ACCESS_WRITE) : 0u;
    }
    Gpu::SubresourceData data;
    data.pSysMem = initialData;
    // Without data the whole pointer must be null; a SubresourceData whose pSysMem is null is not
    // a valid way to say so.
    if (Gpu::FAILED(device->CreateBuffer(&desc, initialData ? &data : nullptr, &m_indexBuffer))) {
        m_indexBuffer = nullptr;
        TESS_LOG(2, kSource, "false") << "IndexBuffer.Create: unable to create index buffer";
        return false;
    }
    m_indexBuffer->GetDesc(&m_desc);
    m_indexFormat = Gpu::FORMAT_R32_UINT;
    if (!unorderedAccess) return true;

    Gpu::UnorderedAccessViewDesc uavDesc;
    // D3D11 accepts raw views only with this typeless format; the same holds for the shader
    // resource view, which also needs the BUFFEREX dimension to carry its raw flag.
    uavDesc.Format = Gpu::FORMAT_R32_TYPELESS;
    uavDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
    uavDesc.FirstElement = 0;
    uavDesc.NumElements = size / 4;
    uavDesc.Flags = Gpu::BUFFER_UAV_FLAG_RAW;
    if (Gpu::FAILED(device->CreateUnorderedAccessView(m_indexBuffer, &uavDesc, &m_unorderedAccessView))) {
        m_unorderedAccessView = nullptr;
        TESS_LOG(2, kSource, "false") << "IndexBuffer.Create: unable to create IndexBuffer UAV";
        return false;
    }
    Gpu::ShaderResourceViewDesc srvDesc;
    srvDesc.Format = Gpu::FORMAT_R32_TYPELESS;
    srvDesc.ViewDimension = Gpu::SRV_DIMENSION_BUFFEREX;
    srvDesc.FirstElement = 0;
    srvDesc.NumElements = size / 4;
    srvDesc.BufferExFlags = Gpu::BUFFEREX_SRV_FLAG_RAW;
    if (Gpu::FAILED(device->CreateShaderResourceView(m_indexBuffer, &srvDesc, &m_shaderResourceView))) {
        m_shaderResourceView = nullptr;
        TESS_LOG(2, kSource, "false") << "IndexBuffer.Create: unable to create IndexBuffer SRV";
        return false;
    }
    return true;
}

void* IndexBuffer::Lock()
{
    if (!m_indexBuffer) {
        TESS_LOG(2, kSource, "m_indexBuffer != 0") << "IndexBuffer.Lock: invalid index buffer";
        return nullptr;
    }
    // Null means that nothing was mapped, so Unlock may follow only a non-null result, as
    // UploadData does it.
    void* data = MapBuffer(m_indexBuffer, WriteMapType(m_desc), 0);
    if (!data) TESS_LOG(2, kSource, "false") << "IndexBuffer.Lock: unable to lock index buffer";
    return data;
}

void IndexBuffer::Unlock()
{
    if (!m_indexBuffer) {
        TESS_LOG(2, kSource, "m_indexBuffer != 0") << "IndexBuffer.Unlock: invalid index buffer";
        return;
    }
    UnmapBuffer(m_indexBuffer);
}

bool IndexBuffer::UploadData()
{
    if (!m_indexBuffer) {
        TESS_LOG(2, kSource, "false") << "IndexBuffer.UploadData: invalid index buffer";
        return false;
    }
    if (!m_data) {
        TESS_LOG(2, kSource, "false") << "no data to set";
        return false;
    }
    // Only dynamic buffers map; for the others Lock has written the record.
    void* target = Lock();
    if (!target) return false;
    // Copies the full size of the GPU buffer, not of the CPU copy, so m_data must hold at least
    // ByteWidth bytes.
    std::memcpy(target, m_data, m_desc.ByteWidth);
    Unlock();
    return true;
}

bool IndexBuffer::Bind()
{
    if (!m_indexBuffer) {
        TESS_LOG(2, kSource, "false") << "IndexBuffer.Bind: invalid index buffer";
        return false;
    }
    if (m_indexFormat != Gpu::FORMAT_R16_UINT && m_indexFormat != Gpu::FORMAT_R32_UINT) {
        TESS_LOG(2, kSource, "false") << "IndexBuffer.Bind: invalid index buffer format";
        return false;
    }
    // A missing context gives false without a record, unlike the two refusals above.
    Gpu::Context* context = GetGpuContext();
    if (!context) return false;
    context->IASetIndexBuffer(m_indexBuffer, m_indexFormat, 0);
    return true;
}

} // namespace Tessarine::D3D11

#include "d3d11/VertexBuffer.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

#include <cstring>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kVertexBufferSource = "VertexBuffer";
}

VertexBuffer::VertexBuffer() { AddDeviceListener(this); }

VertexBuffer::~VertexBuffer()
{
    RemoveDeviceListener(this);
    if (m_vertexBuffer) {
        // The context may still hold it from the last draw.
        if (Platform::Gpu::Context* context = GetGpuContext()) context->UnbindInput(m_vertexBuffer, nullptr);
        uint32_t numRefs = m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
        if (numRefs != 0) TESS_LOG(2, kVertexBufferSource, "numRefs == 0") << "VertexBuffer.Destructor: MemLeak";
    }
}

bool VertexBuffer::Create(uint32_t size, bool dynamic, const void* initialData)
{
    if (m_vertexBuffer) {
        TESS_LOG(2, kVertexBufferSource, "false") << "VertexBuffer.Create: already created";
        return false;
    }
    Gpu::Device* device = GetGpuDevice();
    if (!device) return false;

    Gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = (dynamic || !initialData) ? uint32_t(Gpu::CPU_ACCESS_WRITE) : 0u;
    Gpu::SubresourceData data;
    data.pSysMem = initialData;
    if (Gpu::FAILED(device->CreateBuffer(&desc, initialData ? &data : nullptr, &m_vertexBuffer))) {
        m_vertexBuffer = nullptr;
        TESS_LOG(2, kVertexBufferSource, "false") << "VertexBuffer.Create: unable to create vertexBuffer";
        return false;
    }
    m_vertexBuffer->GetDesc(&m_desc);
    return true;
}

bool VertexBuffer::CreateDeferred()
{
    if (m_vertexBuffer) return true;
    if (m_deferredBytes == 0 || !GetData() || !Create(m_deferredBytes, false, GetData())) return false;
    m_deferredBytes = 0;
    return true;
}

void* VertexBuffer::Lock()
{
    if (!m_vertexBuffer) {
        TESS_LOG(2, kVertexBufferSource, "m_vertexBuffer != 0") << "VertexBuffer.Lock: invalid vertexBuffer";
        return nullptr;
    }
    void* data = MapBuffer(m_vertexBuffer, WriteMapType(m_desc), 0);
    if (!data) TESS_LOG(2, kVertexBufferSource, "false") << "VertexBuffer.Lock: unable to lock vertexBuffer";
    return data;
}

void VertexBuffer::Unlock()
{
    if (!m_vertexBuffer) {
        TESS_LOG(2, kVertexBufferSource, "m_vertexBuffer != 0") << "VertexBuffer.Unlock: invalid vertexBuffer";
        return;
    }
    UnmapBuffer(m_vertexBuffer);
}

bool VertexBuffer::UploadData()
{
    if (!m_vertexBuffer) {
        TESS_LOG(2, kVertexBufferSource, "false") << "VertexBuffer.UploadData: invalid vertexBuffer";
        return false;
    }
    if (!m_data) {
        TESS_LOG(2, kVertexBufferSource, "false") << "no data to set";
        return false;
    }
    if (m_desc.Usage == Gpu::USAGE_DYNAMIC) {
        void* target = Lock();
        if (!target) return false; // Lock has written the record
        std::memcpy(target, m_data, m_desc.ByteWidth);
        Unlock();
        return true;
    }
    Gpu::Context* context = GetGpuContext();
    if (!context) return false;
    context->UpdateSubresource(m_vertexBuffer, 0, nullptr, m_data, m_desc.ByteWidth, m_desc.ByteWidth);
    return true;
}

} // namespace Tessarine::D3D11

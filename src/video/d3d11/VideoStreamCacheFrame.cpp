/*
 * Owns the staging and GPU resources of one cache frame and carries decoded data from the first to
 * the second. Create comes first, then Map exposes the staging memory for writing, and Upload ends
 * the mapping and issues the copies. The mapped pointers double as state: non-null means a lock is
 * outstanding, and Map, Upload and the destructor all go by that.
 */
#include "video/d3d11/VideoStreamCacheFrame.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

VideoStreamCacheFrame::VideoStreamCacheFrame() = default;

VideoStreamCacheFrame::~VideoStreamCacheFrame()
{
    // Locks still outstanding are ended while the staging objects exist, before the references are
    // dropped.
    if (m_mappedTexture) m_stagingTexture->Unlock(0);
    if (m_mappedBlocks) m_stagingBlockBuffer->Unlock();
    for (Texture* texture : {m_outputTexture, m_stagingTexture, m_gpuTexture})
        if (texture) texture->Release();
    for (StructuredBuffer* buffer : {m_blockBuffer, m_stagingBlockBuffer})
        if (buffer) buffer->Release();
}

bool VideoStreamCacheFrame::Create(uint32_t width, uint32_t height, Gpu::Format format, uint32_t outputWidth,
                                   uint32_t outputHeight, uint32_t blockCount, uint32_t blockSize)
{
    // The GPU texture marks a frame as made. Objects created before a failing step stay in their
    // members, and the destructor releases them.
    if (m_gpuTexture) return false;
    if (outputWidth && outputHeight) {
        m_outputTexture = new Texture();
        if (!m_outputTexture->Create(outputWidth, outputHeight, 1, format, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, true,
                                     Gpu::FORMAT_UNKNOWN))
            return false;
    }
    m_stagingTexture = new Texture();
    if (!m_stagingTexture->CreateStaging(width, height, format)) return false;
    m_gpuTexture = new Texture();
    if (!m_gpuTexture->Create(width, height, 1, format, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN))
        return false;
    // Frames of a grey sequence read grey, not red.
    Gpu::ReadOneChannelAsGrey(m_gpuTexture->GetTexture());
    if (blockCount && blockSize) {
        m_blockBuffer = new StructuredBuffer();
        if (!m_blockBuffer->Create(blockCount, blockSize, false, false, nullptr)) return false;
        m_stagingBlockBuffer = new StructuredBuffer();
        if (!m_stagingBlockBuffer->CreateStaging(blockCount, blockSize)) return false;
    }
    return true;
}

bool VideoStreamCacheFrame::Map()
{
    // Each resource is locked on its own, so after a partial failure the one that succeeded stays
    // mapped and another call tries only the missing one.
    bool mapped = true;
    if (!m_mappedTexture && m_stagingTexture) {
        void* data = nullptr;
        if (m_stagingTexture->Lock(0, &data, &m_rowPitch))
            m_mappedTexture = static_cast<uint8_t*>(data);
        else
            mapped = false;
    }
    if (!m_mappedBlocks && m_stagingBlockBuffer) {
        m_mappedBlocks = static_cast<uint8_t*>(m_stagingBlockBuffer->Lock());
        mapped = mapped && m_mappedBlocks;
    }
    return mapped;
}

bool VideoStreamCacheFrame::Upload()
{
    Gpu::Context* context = RenderDevice::GetGpuContext();
    if (m_mappedTexture) {
        // Direct3D 11 does not copy a resource that is still mapped, so the unlock precedes the
        // copy. Without a context the mapping ends all the same, nothing is copied and the result
        // is false.
        m_stagingTexture->Unlock(0);
        m_mappedTexture = nullptr;
        m_rowPitch = 0;
        if (context) context->CopyResource(m_gpuTexture->GetTexture(), m_stagingTexture->GetTexture());
    }
    if (m_mappedBlocks) {
        m_stagingBlockBuffer->Unlock();
        m_mappedBlocks = nullptr;
        if (context) context->CopyResource(m_blockBuffer->GetBuffer(), m_stagingBlockBuffer->GetBuffer());
    }
    return context != nullptr;
}

} // namespace Tessarine::D3D11

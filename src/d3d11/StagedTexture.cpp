/*
 * Creates a texture with its staging ring and copies between them. A producer's turn runs Map,
 * write, Unmap, CopyToTexture, Advance; the first three steps and the default copy find their
 * staging texture through m_ringIndex, so Advance comes last. A ring size of 0, as Release and
 * CreateConstant leave it, makes Map return false and Unmap and CopyToTexture do nothing.
 */
#include "d3d11/StagedTexture.h"

#include "d3d11/DeviceAccess.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <vector>

namespace Tessarine::D3D11 {

void StagedTexture::Release()
{
    for (Texture*& staging : m_staging) {
        if (staging) staging->Release();
        staging = nullptr;
    }
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    m_ringSize = 0;
    m_ringIndex = 0;
}

bool StagedTexture::Create(uint32_t width, uint32_t height, Platform::Gpu::Format format, uint32_t ringSize)
{
    Release();
    if (ringSize == 0 || ringSize > kMaxRing) return false;
    m_texture = new Texture();
    bool created = m_texture->Create(width, height, 1, format, false, nullptr, 0, Platform::Gpu::FORMAT_UNKNOWN,
                                     false, Platform::Gpu::FORMAT_UNKNOWN);
    // Stops at the first texture that fails; Release then frees those already made, as it skips
    // null slots.
    for (uint32_t i = 0; i < ringSize && created; ++i) {
        m_staging[i] = new Texture();
        created = m_staging[i]->CreateStaging(width, height, format);
    }
    m_ringSize = ringSize;
    if (!created) Release();
    return created;
}

bool StagedTexture::CreateConstant(uint32_t width, uint32_t height, Platform::Gpu::Format format,
                                   uint32_t bytesPerPixel, uint8_t fillByte)
{
    Release();
    // Rows are packed without padding: 4 x 2 pixels of 4 bytes give 32 bytes, 16 a row. The cast
    // makes the product size_t from its first factor on.
    const std::vector<uint8_t> bytes(size_t(width) * height * bytesPerPixel, fillByte);
    m_texture = new Texture();
    const bool created = m_texture->Create(width, height, 1, format, false, bytes.data(), width * bytesPerPixel,
                                           Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN);
    if (!created) Release();
    return created;
}

bool StagedTexture::Map(void** data, uint32_t* rowPitch)
{
    Texture* staging = m_ringSize ? m_staging[m_ringIndex] : nullptr;
    return staging && staging->Lock(0, data, rowPitch);
}

void StagedTexture::Unmap()
{
    if (Texture* staging = m_ringSize ? m_staging[m_ringIndex] : nullptr) staging->Unlock(0);
}

void StagedTexture::CopyToTexture(uint32_t ringIndex)
{
    Texture* staging = ringIndex < m_ringSize ? m_staging[ringIndex] : nullptr;
    Platform::Gpu::Context* context = GetGpuContext();
    if (staging && context && m_texture && m_texture->GetTexture() && staging->GetTexture())
        context->CopyResource(m_texture->GetTexture(), staging->GetTexture());
}

} // namespace Tessarine::D3D11

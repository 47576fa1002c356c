/*
 * Keeps two textures so that one can be shown while the next frame is written to the other.
 * WriteFrame locks the back texture, copies or converts the rows, unlocks it and flips the pair. A
 * failure before the flip leaves the front texture as it was.
 */
#include "video/d3d11/MovieTexturePair.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"

#include <cstring>

namespace Tessarine::D3D11 {

MovieTexturePair::~MovieTexturePair()
{
    Release();
}

void MovieTexturePair::Release()
{
    for (Texture*& texture : m_textures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    m_front = 0;
}

bool MovieTexturePair::Create(uint32_t width, uint32_t height, Platform::Gpu::Format format)
{
    // Any earlier pair is released first, so Create may be called again for another size or
    // format.
    Release();
    for (Texture*& texture : m_textures) {
        texture = new Texture();
        if (!texture->Create(width, height, 1, format, true, nullptr, 0, Platform::Gpu::FORMAT_UNKNOWN, false,
                             Platform::Gpu::FORMAT_UNKNOWN)) {
            TESS_LOG(2, "Avi", "false") << "unable to create movietexture";
            // Also drops the first texture when the second one fails, so the pair is never left
            // half made.
            Release();
            return false;
        }
        // Frames of a grey sequence read grey, not red.
        Platform::Gpu::ReadOneChannelAsGrey(texture->GetTexture());
    }
    return true;
}

bool MovieTexturePair::WriteFrame(const uint8_t* source, int64_t sourcePitch, uint32_t rowBytes, uint32_t rowCount,
                                  RowConverter convert)
{
    Texture* target = GetBack();
    if (!target || !source) return false;
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!target->Lock(0, &data, &pitch)) return false;
    // A source row longer than the texture's pitch would run into the next row, and past the end
    // on the last one.
    if (rowBytes > pitch) {
        target->Unlock(0);
        return false;
    }
    auto* out = static_cast<uint8_t*>(data);
    for (uint32_t y = 0; y < rowCount; ++y) {
        // The signed 64-bit offset lets a negative pitch walk upwards through a bottom-up source.
        // Destination rows advance by the texture's own pitch, which may exceed rowBytes.
        const uint8_t* row = source + int64_t(y) * sourcePitch;
        if (convert)
            convert(out + size_t(y) * pitch, row, rowBytes);
        else
            std::memcpy(out + size_t(y) * pitch, row, rowBytes);
    }
    target->Unlock(0);
    Flip();
    return true;
}

} // namespace Tessarine::D3D11

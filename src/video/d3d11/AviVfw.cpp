/*
 * Shows AVI frames by taking the reader's bottom-up bitmap and writing it top-down into the back
 * texture of a pair. SetFrame needs an open movie and the textures from CreateTextures.
 */
#include "video/d3d11/AviVfw.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "video/d3d11/MovieFrameIndex.h"

namespace Tessarine::D3D11 {

AviVfw::AviVfw() = default;

AviVfw::~AviVfw() = default;

bool AviVfw::CreateTextures()
{
    return m_textures.Create(uint32_t(m_width), uint32_t(m_height), Platform::Gpu::FORMAT_B8G8R8A8_UNORM);
}

bool AviVfw::SetFrame(float frame, float, float, bool loop)
{
    if (!IsOpen() || !m_textures.IsCreated()) {
        TESS_LOG(2, "Avi", "false") << "invalid movieResource";
        return false;
    }
    const int32_t index = RoundedFrameIndex(frame, m_frameCount, loop);
    if (index == m_currentFrame) return true;
    const uint8_t* pixels = GetFramePixels(index);
    if (!pixels) {
        TESS_LOG(2, "Avi", "false") << "unable to get movieFrame";
        return false;
    }
    // The bitmap's first stored row is the picture's bottom row.
    const int64_t rowBytes = int64_t(m_width) * 4;
    // Starting at the last stored row with a negative pitch flips the picture: at 2 x 3 pixels a
    // row has 8 bytes, and the rows are read from offsets 16, 8 and 0.
    if (!m_textures.WriteFrame(pixels + (m_height - 1) * rowBytes, -rowBytes, uint32_t(rowBytes), uint32_t(m_height)))
        return false;
    m_currentFrame = index;
    return true;
}

Core::BaseTexture* AviVfw::GetTexture()
{
    return m_textures.GetFront();
}

Core::BaseTexture* AviVfw::GetBackTexture()
{
    return m_textures.GetBack();
}

} // namespace Tessarine::D3D11

/*
 * Plays numbered image files as a movie: the file list decodes a frame's pixels and the texture
 * pair receives them. Open copies size, count and rate from the list into the movie's fields,
 * which SetFrame then relies on. DecodeFrame bypasses the textures and the current frame and fills
 * the caller's memory instead.
 */
#include "video/d3d11/ImageSequence.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "video/d3d11/MovieFrameIndex.h"

namespace Tessarine::D3D11 {

ImageSequence::ImageSequence() = default;

ImageSequence::~ImageSequence() = default;

bool ImageSequence::Open(const char* path, int32_t, bool diskOnly)
{
    if (!path || !m_files.Open(path, diskOnly)) return false;
    m_width = m_files.GetWidth();
    m_height = m_files.GetHeight();
    m_frameCount = m_files.GetFrameCount();
    m_frameRate = m_files.GetFrameRate();
    // The textures take the format the list reports, so the row size in SetFrame must come from
    // the same list's bytes per pixel.
    return m_textures.Create(uint32_t(m_width), uint32_t(m_height), Platform::Gpu::Format(m_files.GetFormat()));
}

void ImageSequence::SetFrameRate(float rate)
{
    // The rate is held twice, in the list and in the movie's own field; both are set here so that
    // they agree.
    m_files.SetFrameRate(rate);
    m_frameRate = rate;
}

bool ImageSequence::SetFrame(float frame, float, float, bool loop)
{
    if (!m_textures.IsCreated()) {
        TESS_LOG(2, "Avi", "false") << "invalid movieResource";
        return false;
    }
    const int32_t index = TruncatedFrameIndex(frame, m_frameCount, loop);
    const uint8_t* pixels = m_files.DecodeFramePixels(index);
    if (!pixels) {
        TESS_LOG(2, "Avi", "false") << "unable to get movieFrame";
        return false;
    }
    const uint32_t rowBytes = uint32_t(m_width) * m_files.GetBytesPerPixel();
    if (!m_textures.WriteFrame(pixels, rowBytes, rowBytes, uint32_t(m_height))) return false;
    // Reached only after the texture write succeeded, so a failed frame leaves the previous index
    // in place.
    m_currentFrame = index;
    return true;
}

bool ImageSequence::DecodeFrame(int32_t frame, uint8_t* destination, uint32_t rowPitch)
{
    return m_files.DecodeFrame(frame, destination, rowPitch);
}

Core::BaseTexture* ImageSequence::GetTexture()
{
    return m_textures.GetFront();
}

Core::BaseTexture* ImageSequence::GetBackTexture()
{
    return m_textures.GetBack();
}

} // namespace Tessarine::D3D11

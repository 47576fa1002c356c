/*
 * Plays a movie by seeking: Open reads its size, length and rate and makes the texture pair, and
 * SetFrame seeks, converts a newly drawn image into the back texture and flips the pair. The
 * textures serve as the sign of an opened movie, so SetFrame refuses to run before them. The
 * new-image flag is cleared only after a successful write.
 */
#include "video/d3d11/Quicktime.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::D3D11 {

namespace {

// Alpha, red, green, blue bytes to red, green, blue, alpha: the pixel read
// as a little-endian word, rotated right by 8 bits.
void ArgbToRgba(uint8_t* destination, const uint8_t* source, uint32_t rowBytes)
{
    for (uint32_t i = 0; i + 4 <= rowBytes; i += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, source + i, 4);
        // Bytes 11 22 33 44 load as 0x44332211, rotate to 0x11443322 and are stored as 22 33 44
        // 11.
        pixel = pixel >> 8 | pixel << 24;
        std::memcpy(destination + i, &pixel, 4);
    }
}

} // namespace

Quicktime::Quicktime() = default;

Quicktime::~Quicktime() = default;

bool Quicktime::Open(const char* path, int32_t, bool diskOnly)
{
    if (!path) return false;
    const bool inMemory = Core::g_currentZipFile != nullptr && !diskOnly;
    if (!m_movie.Open(path, inMemory, diskOnly)) return false;
    m_width = m_movie.GetWidth();
    m_height = m_movie.GetHeight();
    m_frameCount = m_movie.GetFrameCount();
    m_frameRate = float(m_movie.GetStaticFrameRate());
    m_currentFrame = 0;
    return m_textures.Create(uint32_t(m_width), uint32_t(m_height), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

bool Quicktime::SetFrame(float frame, float playbackRate, float, bool)
{
    if (!m_textures.IsCreated()) {
        TESS_LOG(2, "Avi", "false") << "invalid movieResource";
        return false;
    }
    const double staticRate = m_movie.GetStaticFrameRate();
    if (staticRate > 0.0) {
        const float rate = float(playbackRate / staticRate);
        // A playback rate of 60 on a 30 fps movie asks for 2.0; differences up to 0.0001 are
        // rounding and leave the rate alone.
        if (std::fabs(rate - m_movie.GetPlayRate()) > 0.0001f) m_movie.SetPlayRate(rate);
    }
    // From the first frame on the movie is moved only by seeking.
    m_movie.Pause(true);
    // NaN and infinity become frame 0, and the clamp below keeps the conversion to an integer
    // defined for huge values.
    const double position = std::isfinite(frame) ? std::trunc(double(frame)) : 0.0;
    if (!m_movie.SeekToFrame(int64_t(std::clamp(position, -2147483648.0, 2147483647.0)))) {
        TESS_LOG(2, "Avi", "false") << "unable to get movieFrame";
        return false;
    }
    if (m_movie.HasNewImage()) {
        uint8_t* image = m_movie.GetImageData();
        const uint32_t rowBytes = uint32_t(m_width) * 4;
        if (!image || !m_textures.WriteFrame(image, rowBytes, rowBytes, uint32_t(m_height), ArgbToRgba)) return false;
        m_movie.ClearNewImage();
    }
    // A hair of slack: a time made from frame n gives frame n back.
    const double seconds = double(m_movie.GetMovieTime()) / double(m_movie.GetTimeScale());
    // With a time scale of 600 at 30 fps, frame 7 lies at 140, and 140 / 600 * 30 may come out
    // just under 7.
    m_currentFrame = int32_t(std::trunc(seconds * staticRate + 1e-6));
    return true;
}

uint8_t* Quicktime::GetFramePixels(int32_t)
{
    return m_movie.GetImageData();
}

Core::BaseTexture* Quicktime::GetTexture()
{
    return m_textures.GetFront();
}

Core::BaseTexture* Quicktime::GetBackTexture()
{
    return m_textures.GetBack();
}

} // namespace Tessarine::D3D11

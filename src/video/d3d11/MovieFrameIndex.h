#pragma once
// How the movie textures turn a caller's frame position into a frame index.

#include "core/renderer/Video.h"
#include "core/system/FileStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tessarine::D3D11 {

// AVI movies: rounded to the nearest frame; with loop taken modulo the count,
// without it held at the last frame; negative results become 0.
inline int32_t RoundedFrameIndex(float frame, int32_t frameCount, bool loop)
{
    if (frameCount <= 0 || !std::isfinite(frame)) return 0;
    const double position = std::clamp(double(frame) + 0.5, -2147483648.0, 2147483647.0);
    int32_t index = int32_t(position);
    index = loop ? index % frameCount : std::min(index, frameCount - 1);
    return std::max(index, 0);
}

// The other movie kinds: truncated, 0 and below become 0; with loop taken
// modulo the count, without it held at the last frame.
inline int32_t TruncatedFrameIndex(float frame, int32_t frameCount, bool loop)
{
    if (frameCount <= 0 || !std::isfinite(frame)) return 0;
    int32_t index = int32_t(std::clamp(double(frame), 0.0, 2147483647.0));
    return loop ? index % frameCount : std::min(index, frameCount - 1);
}

// Opens a DXV or QDV movie's reader (from the project archive into memory
// unless diskOnly, else streamed from disk) and fills the movie's fields.
template <class Reader>
bool OpenCompressedMovie(Reader& reader, const char* path, bool diskOnly, Core::Video& movie)
{
    if (!path) return false;
    const bool inMemory = Core::g_currentZipFile != nullptr && !diskOnly;
    if (!(inMemory ? reader.OpenInMemory(path) : reader.OpenStreaming(path, diskOnly))) return false;
    movie.m_width = int32_t(reader.GetWidth());
    movie.m_height = int32_t(reader.GetHeight());
    movie.m_frameCount = int32_t(reader.GetFrameCount());
    movie.m_frameRate = float(reader.GetFrameRate());
    movie.m_currentFrame = 0;
    return true;
}

} // namespace Tessarine::D3D11

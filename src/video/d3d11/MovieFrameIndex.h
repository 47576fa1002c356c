#pragma once
// How the movie textures turn a caller's frame position into a frame index.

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

} // namespace Tessarine::D3D11

#pragma once
// A 32-bit RGB video media type of the given size (negative height: top
// down), as capture devices offer it.

#include "core/video/CaptureMediaType.h"

#include <cstdint>

namespace TessTest {

inline Tessarine::TessarineVideo::MediaTypeRecord Rgb32(int32_t width, int32_t height)
{
    using namespace Tessarine::TessarineVideo;
    MediaTypeRecord type;
    type.major = MediaMajor::Video;
    type.subtype = MediaSubtype::Rgb32;
    type.format = MediaFormat::VideoInfo;
    type.formatBlockSize = kVideoInfoSize;
    type.header.width = width;
    type.header.height = height;
    type.header.bitCount = 32;
    type.fixedSizeSamples = true;
    type.sampleSize = uint32_t(width) * uint32_t(height < 0 ? -height : height) * 4;
    return type;
}

} // namespace TessTest

#pragma once
// Test helpers of the texture-file layer: known pictures, the GPU layer's log
// lines captured, files through ImageMagick.

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/image/Image.h"
#include "support/TempFolder.h"
#include "support/gpu/GpuLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TessTest {

namespace Gpu = Tessarine::Platform::Gpu;

// A picture whose every texel differs: RGBA8, row 0 first. Opaque unless
// alpha is asked for.
inline std::vector<uint8_t> Pattern(uint32_t width, uint32_t height, bool alpha)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / (width - 1));
            p[1] = uint8_t(y * 255 / (height - 1));
            p[2] = uint8_t((x * 7 + y * 13) * 5);
            p[3] = alpha ? uint8_t(255 - (x + y) * 8) : 255;
        }
    }
    return rgba;
}

// Solid 4x4 blocks of distinct colours: survives block compression and JPEG
// nearly unchanged.
inline std::vector<uint8_t> BlockPattern(uint32_t width, uint32_t height, bool alpha)
{
    static const uint8_t kColors[][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255},
        {0, 0, 0, 255}, {255, 255, 0, 64}, {0, 255, 255, 255}, {255, 0, 255, 192},
    };
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* c = kColors[(x / 4 + y / 4 * 3) % 8];
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            std::memcpy(p, c, 4);
            if (!alpha) p[3] = 255;
        }
    }
    return rgba;
}

// An RGBA8 image record of the picture.
inline Gpu::Image ImageOf(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    Gpu::Image image;
    EXPECT_TRUE(image.Allocate2D("test", Gpu::FORMAT_R8G8B8A8_UNORM, width, height));
    std::memcpy(image.Data(0), rgba.data(), rgba.size());
    return image;
}

// Largest difference of any channel; size mismatch counts as 256.
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline bool Run(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// ImageMagick's reading of a file as RGBA8 texels.
inline std::vector<uint8_t> MagickRgba(const TempFolder& folder, const std::string& file)
{
    std::string raw = folder.Disk(file + ".rgba");
    if (!Run("convert '" + folder.Disk(file) + "[0]' -depth 8 rgba:'" + raw + "'")) return {};
    return ReadFile(raw);
}

} // namespace TessTest

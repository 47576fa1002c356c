#pragma once
// Radiance RGBE (".hdr") pictures: the text header (magic, FORMAT line,
// resolution line with the row and column order), scanlines in the newer
// run-length form or the flat form with repeats, and the conversion of each
// RGBE pixel to three floats. The texture is half floats (R16G16B16A16) when
// every channel stays below 65,504, else 32-bit floats, alpha 1.
//
// Pictures shaped like a cube cross (3 x 4 or 4 x 3 square faces) are
// recognised but not loaded: LoadRadianceHdr answers false for them.
// Malformed files (packets past a row end, repeats before the first pixel,
// header lines longer than 1,023 characters, sizes beyond 16,384, data
// shorter than the picture needs) are refused without a message; the caller
// reports the texture as not loaded.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::D3D11 {

class Texture;

// Truncating float to half conversion: infinities keep their sign, NaN
// becomes sign | 0x7C01, overflow becomes infinity, small magnitudes become
// denormal halves or a signed zero.
uint16_t FloatToHalf(float value);

// A decoded picture: width * height pixels of red, green, blue floats, rows
// top first.
struct RadianceImage {
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<float> m_pixels;
};

struct HdrChannelStats {
    float m_minimum[3] = {100000.0f, 100000.0f, 100000.0f};
    float m_maximum[3] = {-100000.0f, -100000.0f, -100000.0f};
    double m_sum[3] = {0.0, 0.0, 0.0};
    uint64_t m_count = 0;
    double m_mean[3] = {0.0, 0.0, 0.0};

    // Gathers the rectangle (x, y, width, height) of the picture.
    void Gather(const RadianceImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    float GetLargestMaximum() const;
};

// 2 a vertical cross, 1 a horizontal cross, 0 a plain picture.
int DetectCubeCross(uint32_t width, uint32_t height);

// Decodes a whole file; false for anything malformed.
bool DecodeRadianceHdr(Core::Stream& stream, RadianceImage& image);
// Decodes and creates the texture.
bool LoadRadianceHdr(Texture* texture, Core::Stream& stream);

} // namespace Tessarine::D3D11

/*
 * Decodes a Radiance picture and uploads it as a floating-point texture. LoadRadianceHdr runs the
 * whole path: DecodeRadianceHdr checks the header, unpacks scanlines in file order, places them as
 * top-down, left-to-right rows of RGBE bytes and converts these to three floats per pixel; the
 * channel maxima then choose between half and full floats for the upload. The stream is read
 * forward, apart from a single-byte step back after a lone CR, so the readers depend on being
 * called in order. Malformed or truncated input ends in false.
 */
#include "d3d11/RadianceHdr.h"

#include "core/system/Stream.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Tessarine::D3D11 {

namespace {

const size_t kLineBytes = 1024;
const uint32_t kMaxSize = 16384;
// The largest finite half; a picture whose maximum reaches it is uploaded as 32-bit floats.
const float kLargestHalf = 65504.0f;

// One header line without its end; false when the first byte cannot be read
// or the line does not fit in 1,023 characters.
bool ReadHdrHeaderLine(Core::Stream& stream, char (&line)[kLineBytes])
{
    size_t length = 0;
    for (;;) {
        uint8_t byte = 0;
        if (stream.Read(&byte, 1) != 1) {
            // The end of the stream closes a line that has begun; the next call then returns
            // false, which stops the search loops in ReadHeader.
            if (length == 0) return false;
            break;
        }
        if (byte == '\r') {
            // CR LF is one line end: the LF must not be taken for picture data.
            uint8_t next = 0;
            if (stream.Read(&next, 1) == 1 && next != '\n') stream.Seek(-1, Core::Stream::SeekCurrent);
            break;
        }
        if (byte == '\n' || byte == 0) break;
        if (length + 1 >= kLineBytes) return false;
        line[length++] = char(byte);
    }
    line[length] = 0;
    return true;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

struct Layout {
    uint32_t width = 0, height = 0;
    bool bottomUp = false;   // '+Y': the first scanline is the bottom row
    bool rightToLeft = false; // '-X'
};

bool ReadHeader(Core::Stream& stream, Layout& layout)
{
    char magic[2];
    if (stream.Read(magic, 2) != 2 || magic[0] != '#' || magic[1] != '?') return false;
    char line[kLineBytes];
    if (!ReadHdrHeaderLine(stream, line)) return false;
    if (!StartsWith(line, "RADIANCE") && !StartsWith(line, "RGBE")) return false;
    do {
        if (!ReadHdrHeaderLine(stream, line)) return false;
    } while (!StartsWith(line, "FORMAT"));
    if (!StartsWith(line, "FORMAT=32-bit_rle_rgbe")) return false;
    do {
        if (!ReadHdrHeaderLine(stream, line)) return false;
    } while (!StartsWith(line, "-Y") && !StartsWith(line, "+Y"));
    // In "-Y 512 +X 768" the height, 512, is read after the Y and the width, 768, after the X; the
    // sign before X gives the direction. Text that is no number reads as 0 and is refused below.
    const char* x = std::strchr(line, 'X');
    if (!x || x == line) return false;
    layout.bottomUp = line[0] == '+';
    layout.rightToLeft = x[-1] == '-';
    const long height = std::atol(SkipBlanks(line + 2));
    const long width = std::atol(SkipBlanks(x + 1));
    if (width <= 0 || height <= 0 || width > long(kMaxSize) || height > long(kMaxSize)) return false;
    layout.width = uint32_t(width);
    layout.height = uint32_t(height);
    // Every scanline takes at least 4 bytes per 256 pixels (the longest
    // repeat); a shorter file cannot hold the picture it announces.
    const uint64_t least = uint64_t(layout.height) * 4 * ((layout.width + 255) / 256);
    // A 1000 x 10 picture needs at least 10 * 4 * 4 = 160 bytes. The minimum with Tell keeps the
    // unsigned difference from wrapping.
    const uint64_t left = stream.GetSize() - std::min(stream.GetSize(), stream.Tell());
    return least <= left;
}

// The run-length form: four channels one after the other, each as packets.
bool ReadRunLengthScanline(Core::Stream& stream, uint8_t* scanline, uint32_t width)
{
    // Values are written four bytes apart, so the file's separate channels end up interleaved as
    // RGBE. A packet may not cross the end of its channel.
    for (uint32_t channel = 0; channel < 4; ++channel) {
        uint32_t x = 0;
        while (x < width) {
            uint8_t count = 0;
            if (stream.Read(&count, 1) != 1) return false;
            // A count above 128 repeats one value: 131 writes it 3 times. Counts from 1 to 128
            // announce that many literal bytes, which is why values holds 128; a zero count writes
            // nothing and the next byte is read as a count.
            if (count > 128) {
                const uint32_t run = count - 128u;
                if (x + run > width) return false;
                uint8_t value = 0;
                if (stream.Read(&value, 1) != 1) return false;
                for (uint32_t i = 0; i < run; ++i) scanline[(x + i) * 4 + channel] = value;
                x += run;
            } else if (count > 0) {
                if (x + count > width) return false;
                uint8_t values[128];
                if (stream.Read(values, count) != count) return false;
                for (uint32_t i = 0; i < count; ++i) scanline[(x + i) * 4 + channel] = values[i];
                x += count;
            }
        }
    }
    return true;
}

// The flat form: pixels of four bytes, 1, 1, 1, k repeating the previous
// pixel k times; the first four bytes are already read.
bool ReadFlatScanline(Core::Stream& stream, uint8_t* scanline, uint32_t width, const uint8_t first[4],
                      bool& havePrevious, uint8_t previous[4])
{
    uint8_t pixel[4];
    std::memcpy(pixel, first, 4);
    uint32_t x = 0;
    for (;;) {
        if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
            // previous and havePrevious belong to the caller and live across scanlines, so a
            // repeat may open a scanline and copy the last pixel of the one before; a repeat ahead
            // of the first pixel is refused.
            if (!havePrevious || x + pixel[3] > width) return false;
            for (uint32_t i = 0; i < pixel[3]; ++i) std::memcpy(scanline + (x + i) * 4, previous, 4);
            x += pixel[3];
        } else {
            std::memcpy(scanline + x * 4, pixel, 4);
            std::memcpy(previous, pixel, 4);
            havePrevious = true;
            ++x;
        }
        if (x >= width) return true;
        if (stream.Read(pixel, 4) != 4) return false;
    }
}

void ConvertPixel(const uint8_t rgbe[4], float* out)
{
    if (rgbe[3] == 0) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // The shared exponent is biased by 128, and 8 more turns the 0 to 255 mantissa into a
    // fraction. With rgbe = 128, 128, 128, 129 each channel is 128.5 * 2^-7 = 1.00390625.
    const int exponent = int(rgbe[3]) - 136;
    for (int c = 0; c < 3; ++c) out[c] = std::ldexp(float(rgbe[c]) + 0.5f, exponent);
}

} // namespace

// Rebuilds the value as 1 sign, 5 exponent and 10 mantissa bits, cutting surplus mantissa bits
// instead of rounding. 1.0 gives 0x3C00; magnitudes from 65536 up become infinity and those below
// 2^-24 a signed zero.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t biased = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (biased == 0xFF) return uint16_t(sign | (mantissa ? 0x7C01u : 0x7C00u));
    if (biased == 0) return sign; // zero and float denormals
    const int exponent = int(biased) - 127;
    if (exponent > 15) return uint16_t(sign | 0x7C00u);
    if (exponent >= -14) return uint16_t(sign | uint32_t(exponent + 15) << 10 | mantissa >> 13);
    // Half denormals count in steps of 2^-24, so the implicit leading bit is made explicit and
    // shifted down: 2^-15 has exponent -15, a shift of 14, and gives 0x200, or 512 steps.
    if (exponent >= -23) return uint16_t(sign | ((mantissa | 0x800000u) >> uint32_t(-1 - exponent)));
    if (exponent == -24) return uint16_t(sign | 1u);
    return sign;
}

// Adds to the totals already held, so several calls can cover several rectangles, and works the
// mean out again from all of them. Parts of a rectangle outside the picture are ignored; with no
// pixels at all the mean is 0.
void HdrChannelStats::Gather(const RadianceImage& image, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height)
{
    for (uint32_t y = y0; y < y0 + height && y < image.m_height; ++y)
        for (uint32_t x = x0; x < x0 + width && x < image.m_width; ++x) {
            const float* pixel = &image.m_pixels[(size_t(y) * image.m_width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                m_minimum[c] = std::min(m_minimum[c], pixel[c]);
                m_maximum[c] = std::max(m_maximum[c], pixel[c]);
                m_sum[c] += pixel[c];
            }
            ++m_count;
        }
    for (int c = 0; c < 3; ++c) m_mean[c] = m_count ? m_sum[c] / double(m_count) : 0.0;
}

float HdrChannelStats::GetLargestMaximum() const { return std::max({m_maximum[0], m_maximum[1], m_maximum[2]}); }

// Recognises a cube cross by size alone: 2 for a tall one such as 768 x 1024, 1 for a wide one
// such as 1024 x 768, 0 otherwise. The long side must be a power of two and the short side three
// quarters of it.
int DetectCubeCross(uint32_t width, uint32_t height)
{
    auto powerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
    auto twoBits = [](uint32_t v) { return __builtin_popcount(v) == 2; };
    if (width < height && height >= 4 && powerOfTwo(height) && twoBits(width) && height % 4 == 0 &&
        uint64_t(width) * 4 == uint64_t(height) * 3)
        return 2;
    if (height < width && width >= 4 && powerOfTwo(width) && twoBits(height) && width % 4 == 0 &&
        uint64_t(height) * 4 == uint64_t(width) * 3)
        return 1;
    return 0;
}

bool DecodeRadianceHdr(Core::Stream& stream, RadianceImage& image)
{
    Layout layout;
    if (!ReadHeader(stream, layout)) return false;
    const uint32_t width = layout.width, height = layout.height;
    std::vector<uint8_t> rgbe;
    std::vector<uint8_t> scanline;
    try {
        rgbe.resize(size_t(width) * height * 4);
        scanline.resize(size_t(width) * 4);
        image.m_pixels.assign(size_t(width) * height * 3, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool havePrevious = false;
    uint8_t previous[4] = {0, 0, 0, 0};
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t start[4];
        if (stream.Read(start, 4) != 4) return false;
        // These four bytes are either the run-length marker, which is used up here, or the first
        // flat pixel, which is handed on to ReadFlatScanline.
        const bool runLength = start[0] == 2 && start[1] == 2 && start[2] < 128;
        if (runLength ? !ReadRunLengthScanline(stream, scanline.data(), width)
                      : !ReadFlatScanline(stream, scanline.data(), width, start, havePrevious, previous))
            return false;
        const uint32_t row = layout.bottomUp ? height - 1 - y : y;
        uint8_t* out = &rgbe[size_t(row) * width * 4];
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t column = layout.rightToLeft ? width - 1 - x : x;
            std::memcpy(out + size_t(column) * 4, &scanline[size_t(x) * 4], 4);
        }
    }
    for (size_t i = 0; i < size_t(width) * height; ++i) ConvertPixel(&rgbe[i * 4], &image.m_pixels[i * 3]);
    // The size is set only on success; a failed decode may have resized m_pixels already, so the
    // image is not to be used after false.
    image.m_width = width;
    image.m_height = height;
    return true;
}

bool LoadRadianceHdr(Texture* texture, Core::Stream& stream)
{
    RadianceImage image;
    if (!DecodeRadianceHdr(stream, image)) return false;
    // A cube cross would need a cube texture made of its six faces; the
    // picture is not loaded as it stands.
    if (DetectCubeCross(image.m_width, image.m_height) != 0) return false;
    HdrChannelStats stats;
    stats.Gather(image, 0, 0, image.m_width, image.m_height);
    // Decoded channels are never negative, so the maximum alone decides.
    const bool half = stats.GetLargestMaximum() < kLargestHalf;
    const size_t pixelCount = size_t(image.m_width) * image.m_height;
    std::vector<uint8_t> upload;
    try {
        upload.resize(pixelCount * (half ? 8 : 16));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < pixelCount; ++i) {
        const float rgba[4] = {image.m_pixels[i * 3], image.m_pixels[i * 3 + 1], image.m_pixels[i * 3 + 2], 1.0f};
        if (half) {
            uint16_t halves[4];
            for (int c = 0; c < 4; ++c) halves[c] = FloatToHalf(rgba[c]);
            std::memcpy(&upload[i * 8], halves, 8);
        } else {
            std::memcpy(&upload[i * 16], rgba, 16);
        }
    }
    if (!texture) return false;
    const auto format = half ? Platform::Gpu::FORMAT_R16G16B16A16_FLOAT : Platform::Gpu::FORMAT_R32G32B32A32_FLOAT;
    return texture->Create(image.m_width, image.m_height, 1, format, false, upload.data(),
                           image.m_width * (half ? 8u : 16u), Platform::Gpu::FORMAT_UNKNOWN, false,
                           Platform::Gpu::FORMAT_UNKNOWN);
}

} // namespace Tessarine::D3D11

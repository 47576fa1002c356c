// Resampling one pixel store into another of any size and layout.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/DrawPort.h"

#include <algorithm>

namespace Tessarine::c4dfile {

namespace {

// Holds one pixel or a running sum of samples. Eight samples of at most 65535 add up to 524280,
// well within 32 bits.
struct ScaleRgb {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// A float channel on the 0..255 scale, truncated and held to 16 bits (a
// negative value reads as 0 rather than wrapping to a bright one).
int32_t FloatChannel(float v)
{
    // The negated test also sends NaN to 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 65535.0f) return 65535;
    return int32_t(v);
}

ScaleRgb FetchSourcePixel(DrawPort& source, bool floatSource, int32_t x, int32_t y)
{
    // Float stores are read as floats so that values above 255 survive until the intensity is
    // applied: 510 at half intensity still gives 255.
    if (floatSource) {
        const PixelFloat p = source.ReadPixelFloat(x, y);
        return {FloatChannel(p.red), FloatChannel(p.green), FloatChannel(p.blue)};
    }
    // The preset zeros make the pixel black should the read leave the buffer alone.
    uint8_t rgb[3] = {0, 0, 0};
    source.ReadRun(x, y, 1, rgb, 0, PixelModes::RGB, 0, 0);
    return {rgb[0], rgb[1], rgb[2]};
}

void AddPixel(ScaleRgb& sum, const ScaleRgb& p)
{
    sum.red += p.red;
    sum.green += p.green;
    sum.blue += p.blue;
}

int32_t ApplyIntensity(int32_t v, int32_t intensity)
{
    // An intensity of 256 means unchanged: 200 at 128 gives 100, and 200 at 512 gives 400, held to
    // 255. The product is 64 bits wide so a large intensity cannot overflow it.
    const int64_t scaled = (int64_t(v) * intensity) >> 8;
    return int32_t(std::clamp<int64_t>(scaled, 0, 255));
}

} // namespace

void DrawPort::ScaleInto(DrawPort* target, int32_t intensity, int32_t sample, int32_t stretch, int32_t)
{
    if (!target || !pixels || !target->pixels || width < 1 || height < 1 || target->width < 1 || target->height < 1)
        return;
    const PixelMode sourceMode = OwnerMode();
    const bool floatSource = sourceMode == PixelModes::GreyFloat || sourceMode == PixelModes::RGBFloat;
    const double sw = width, sh = height, tw = target->width, th = target->height;

    // Positions are fixed point with 14 fractional bits.
    int64_t stepX, stepY;
    int32_t offX, offY, level;
    bool bands;
    if (stretch) {
        const double rx = sw / tw, ry = sh / th;
        // The whole part of the larger reduction ratio chooses the sampling: 0 when enlarging on
        // both axes, 1 below a factor of two, 2 and more above.
        level = int32_t(rx > ry ? rx : ry);
        // A ratio of 1.5 becomes 24576, since 16384 stands for one source pixel.
        stepX = int64_t(rx * 16384);
        stepY = int64_t(ry * 16384);
        offX = int32_t((tw - sw / rx) * 0.5);
        offY = int32_t((th - sh / ry) * 0.5);
        bands = false;
    } else {
        // The larger ratio fits the whole source inside the target with its proportions kept. For
        // 200x100 into 100x100 it is 2, so the image is 50 rows high and offY is 25.
        const double r = sw / tw > sh / th ? sw / tw : sh / th;
        offX = int32_t((tw - sw / r) * 0.5);
        offY = int32_t((th - sh / r) * 0.5);
        stepX = stepY = int64_t(r * 16384);
        level = int32_t(r);
        bands = true;
    }
    level = std::min(level, 2);
    const bool box = sample != 0 && level > 0;

    // Starting below zero makes target row offY fall on source row 0.
    int64_t ay = -(stepY * offY);
    for (int32_t y = 0; y < target->height; ++y, ay += stepY) {
        // The shift rounds downwards, so a position just before the source gives -1 and is
        // rejected below instead of counting as row 0.
        const int64_t sy = ay >> 14;
        int64_t ax = -(stepX * offX);
        for (int32_t x = 0; x < target->width; ++x, ax += stepX) {
            const int64_t sx = ax >> 14;
            ScaleRgb value;
            const bool inBand =
                    bands && (x < offX || x >= target->width - offX || y < offY || y >= target->height - offY);
            // Target pixels outside the image keep the zero value and are written as black.
            if (!inBand && sx >= 0 && sy >= 0 && sx < width && sy < height) {
                const int32_t px = int32_t(sx), py = int32_t(sy);
                value = FetchSourcePixel(*this, floatSource, px, py);
                if (box) {
                    // Neighbours past the right or bottom edge repeat the edge pixel.
                    const int32_t x1 = std::min(px + 1, width - 1), y1 = std::min(py + 1, height - 1);
                    AddPixel(value, FetchSourcePixel(*this, floatSource, x1, py));
                    AddPixel(value, FetchSourcePixel(*this, floatSource, px, y1));
                    AddPixel(value, FetchSourcePixel(*this, floatSource, x1, y1));
                    int32_t shift = 2;
                    if (level == 2) {
                        // Four more samples from the 3x3 block bring the total to eight, leaving
                        // out the far corner, so the average stays a plain shift by 3.
                        const int32_t x2 = std::min(px + 2, width - 1), y2 = std::min(py + 2, height - 1);
                        AddPixel(value, FetchSourcePixel(*this, floatSource, x2, py));
                        AddPixel(value, FetchSourcePixel(*this, floatSource, x2, y1));
                        AddPixel(value, FetchSourcePixel(*this, floatSource, px, y2));
                        AddPixel(value, FetchSourcePixel(*this, floatSource, x1, y2));
                        shift = 3;
                    }
                    value.red >>= shift;
                    value.green >>= shift;
                    value.blue >>= shift;
                }
            }
            // Red doubles as the grey argument, the only one the grey layouts store.
            const int32_t red = ApplyIntensity(value.red, intensity);
            target->WritePixel(x, y, red, ApplyIntensity(value.green, intensity), ApplyIntensity(value.blue, intensity),
                               red);
        }
    }
}

} // namespace Tessarine::c4dfile

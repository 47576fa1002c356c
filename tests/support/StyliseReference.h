#pragma once
// CPU models of the stylising image effects, pixel for pixel: ordered and
// error-diffusion dithering (the same five-pass block order and integer
// arithmetic as the GPU), pixellation, VHS scanlines, the unsharp mask
// (blur clamped at the edges) and the procedural dot matrix. Images are
// RGBA floats, row by row from the top.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

struct StyliseImage {
    int width = 0, height = 0;
    std::vector<std::array<float, 4>> texels;

    StyliseImage() = default;
    StyliseImage(int w, int h) : width(w), height(h), texels(size_t(w) * size_t(h), {0, 0, 0, 0}) {}
    std::array<float, 4>& At(int x, int y) { return texels[size_t(y) * size_t(width) + size_t(x)]; }
    const std::array<float, 4>& At(int x, int y) const { return texels[size_t(y) * size_t(width) + size_t(x)]; }
    // Clamped to the edges.
    const std::array<float, 4>& Clamped(int x, int y) const
    {
        return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
    // Bilinear with clamped addressing at normalised (u, v).
    std::array<float, 4> Bilinear(float u, float v) const
    {
        const float fx = u * float(width) - 0.5f, fy = v * float(height) - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float ax = fx - float(x0), ay = fy - float(y0);
        std::array<float, 4> out{};
        for (int c = 0; c < 4; ++c) {
            const float top = Clamped(x0, y0)[c] * (1 - ax) + Clamped(x0 + 1, y0)[c] * ax;
            const float bottom = Clamped(x0, y0 + 1)[c] * (1 - ax) + Clamped(x0 + 1, y0 + 1)[c] * ax;
            out[c] = top * (1 - ay) + bottom * ay;
        }
        return out;
    }
};

inline const int kStyliseBayer4[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};

// The ordered-dither threshold offset of a pixel.
inline float StyliseBayerOffset(int x, int y) { return float(kStyliseBayer4[(y & 3) * 4 + (x & 3)]) / 17.0f - 0.5f; }

// Round to nearest, halves to even.
inline float StyliseRoundEven(float x) { return std::nearbyint(x); }

// Ordered dither of one channel value to `steps` levels per unit.
inline float StyliseOrderedDither(float c, int x, int y, float steps)
{
    return StyliseRoundEven(c * steps + StyliseBayerOffset(x, y)) / steps;
}

// Every channel rounded to 8 bits, as an 8-bit target stores it.
inline void StyliseQuantise8(std::array<float, 4>& c)
{
    for (float& v : c) v = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

// Whether the ordered dither of c lies within eps of a rounding tie (the
// GPU may round either way there).
inline bool StyliseNearDitherTie(float c, int x, int y, float steps, float eps = 1e-4f)
{
    const float v = c * steps + StyliseBayerOffset(x, y);
    return std::fabs(v - std::floor(v) - 0.5f) < eps;
}

// The black-and-white error diffusion of grey input levels (integer part
// of luminance x 255, as the GPU computes it), in the GPU's block order:
// 4 x 4 blocks, dispatches at offsets (0,0), (1,0), (0,1), (1,1), (0,0);
// neighbours outside the image receive nothing. Returns 0 or 255 a pixel.
inline std::vector<int> StyliseAtkinsonBlackWhite(const std::vector<int>& levels, int w, int h)
{
    std::vector<int> error(size_t(w) * size_t(h), 0), result(size_t(w) * size_t(h), 0);
    static const int kNeighbours[6][2] = {{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}};
    for (int pass = 0; pass < 5; ++pass) {
        const int ox = pass & 1, oy = (pass >> 1) & 1;
        for (int by = oy * 4; by < h; by += 8)
            for (int bx = ox * 4; bx < w; bx += 8)
                for (int y = by; y < by + 4 && y < h; ++y)
                    for (int x = bx; x < bx + 4 && x < w; ++x) {
                        const size_t i = size_t(y) * size_t(w) + size_t(x);
                        const int v = levels[i] + error[i];
                        error[i] = 0;
                        const int out = v > 128 ? 255 : 0;
                        const int e = v - out;
                        const int share = (e >> 3) + ((e & 7) > 3 ? 1 : 0);
                        result[i] = out;
                        if (share == 0) continue;
                        for (const auto& n : kNeighbours) {
                            const int nx = x + n[0], ny = y + n[1];
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            error[size_t(ny) * size_t(w) + size_t(nx)] += share;
                        }
                    }
    }
    return result;
}

// The quantised colour of the pixellation cell holding (u, v): the colour
// at the cell's centre (bilinear), limited to 1, quantised by mode (0 none,
// 1 step, 2 step with the 8 x 8 dither table).
inline std::array<float, 4> StylisePixellateCell(const StyliseImage& in, float u, float v, float resolution, int mode,
                                                 float steps, const uint8_t* ditherTable)
{
    const float gx = float(in.width) / float(in.height) * resolution, gy = resolution;
    const float cx = std::floor(u * gx), cy = std::floor(v * gy);
    std::array<float, 4> c = in.Bilinear((cx + 0.5f) / gx, (cy + 0.5f) / gy);
    for (float& value : c) value = std::min(value, 1.0f);
    const float b = ditherTable[(int(cy) & 7) * 8 + (int(cx) & 7)];
    for (int k = 0; k < 3; ++k) {
        if (mode == 1) c[k] = std::floor(c[k] * steps) / steps;
        else if (mode == 2) c[k] = std::floor(c[k] * steps + b / 64.0f) / steps;
    }
    return c;
}

// Pixellation: every pixel its cell's colour; with the CRT mask each
// channel is twice that channel of a slightly shifted cell times the
// coverage of its phosphor dot (400 mask rows down the image), and the
// alpha is the input's.
inline StyliseImage StylisePixellate(const StyliseImage& in, float resolution, int mode, float steps,
                                     const uint8_t* ditherTable, bool crt = false)
{
    StyliseImage out(in.width, in.height);
    const float aspect = float(in.width) / float(in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float u = (float(x) + 0.5f) / float(in.width), v = (float(y) + 0.5f) / float(in.height);
            std::array<float, 4> c = StylisePixellateCell(in, u, v, resolution, mode, steps, ditherTable);
            if (crt) {
                const float mx = u * aspect * 400.0f, my = v * 400.0f, e = 400.0f / float(in.height);
                const float offsets[3] = {0.0f, 0.6f, 1.2f}, shifts[3] = {0.0f, 0.3f, 0.6f};
                for (int i = 0; i < 3; ++i) {
                    const float value = StylisePixellateCell(in, u + shifts[i] / (aspect * 400.0f), v, resolution, mode,
                                                             steps, ditherTable)[size_t(i)];
                    const float fx = mx + offsets[i] - std::floor(mx + offsets[i]), fy = my - std::floor(my);
                    const float d = std::sqrt((1.6f * fx - 0.5f) * (1.6f * fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f));
                    const float k = 1.0f - std::clamp((d + 1.697056f * e - 0.5f) / (1.697056f * e), 0.0f, 1.0f);
                    c[size_t(i)] = 2.0f * k * value;
                }
                c[3] = in.At(x, y)[3];
            }
            out.At(x, y) = c;
        }
    return out;
}

// The scanline factor of a pixel: m x (intensity + 1).
inline float StyliseScanlineGain(int x, int y, float amount, float scaleX, float scaleY, float intensity)
{
    const float sx = std::min(scaleX * 0.5f, 1.0f), sy = std::min(scaleY * 0.5f, 1.0f);
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    const float fx = sx * px - std::floor(sx * px) - 0.5f, fy = sy * py - std::floor(sy * py) - 0.5f;
    const float k = amount * intensity * std::sqrt(fx * fx + fy * fy);
    return std::max(1.0f - k * k * k * k, 0.0f) * (intensity + 1.0f);
}

// The 7-tap blur of the unsharp mask at whole-pixel steps, clamped at the
// edges, iterated; then in + amount (in - blur), alpha 1, clamped below 0.
inline StyliseImage StyliseSharpen(const StyliseImage& in, float amount, int step, int iterations,
                                   bool eightBitTargets = false)
{
    static const float kWeights[7] = {1, 2, 4, 8, 4, 2, 1};
    StyliseImage blurred = in;
    for (int it = 0; it < iterations; ++it)
        for (int axis = 0; axis < 2; ++axis) {
            StyliseImage next(in.width, in.height);
            for (int y = 0; y < in.height; ++y)
                for (int x = 0; x < in.width; ++x)
                    for (int i = -3; i <= 3; ++i) {
                        const auto& t = axis == 0 ? blurred.Clamped(x + i * step, y) : blurred.Clamped(x, y + i * step);
                        for (int c = 0; c < 4; ++c) next.At(x, y)[c] += kWeights[i + 3] / 22.0f * t[c];
                    }
            if (eightBitTargets)
                for (auto& texel : next.texels) StyliseQuantise8(texel);
            blurred = next;
        }
    StyliseImage out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            for (int c = 0; c < 3; ++c)
                out.At(x, y)[c] = std::max(in.At(x, y)[c] + amount * (in.At(x, y)[c] - blurred.At(x, y)[c]), 0.0f);
            out.At(x, y)[3] = 1.0f;
        }
    return out;
}

// The procedural dot of the dot matrix at a pixel: coverage k and the
// tinted colour (mode bit 0 tint, bit 1 scale).
inline std::array<float, 4> StyliseDotMatrixProcedural(const StyliseImage& in, int x, int y, float resolution,
                                                       int mode)
{
    const float gx = resolution * float(in.width) / float(in.height), gy = resolution;
    const float qx = (float(x) + 0.5f) / float(in.width) * gx, qy = (float(y) + 0.5f) / float(in.height) * gy;
    const float cx = std::floor(qx), cy = std::floor(qy);
    const float lx = qx - cx - 0.5f, ly = qy - cy - 0.5f;
    const std::array<float, 4> c = in.Bilinear((cx + 0.5f) / gx, (cy + 0.5f) / gy);
    const float kx = (mode & 2) ? 1.0f : 0.0f, ky = (mode & 1) ? 1.0f : 0.0f;
    const float b = (c[0] + c[1] + c[2]) * 0.333333f;
    const float s = std::clamp(b * kx + (1 - kx), 0.00001f, 1.0f);
    const float d = std::sqrt(lx * lx + ly * ly) / s;
    const float e = std::max(gx / (s * float(in.width)), gy / (s * float(in.height)));
    const float k = 1.0f - std::clamp((d + 1.414214f * e - 0.45f) / (1.414214f * e), 0.0f, 1.0f);
    std::array<float, 4> out{};
    for (int i = 0; i < 3; ++i) out[i] = (1 + ky * (c[i] - 1)) * k;
    out[3] = 1 + ky * (c[3] - 1);
    return out;
}

} // namespace TessTest

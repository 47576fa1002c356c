#pragma once
// CPU references of the image post effects, over the vision references'
// float images: the Sobel edges of every kernel radius, the edge
// detector's tinted blend, the render device's blend states 0 to 10 and
// the two-step composite that ends the vision-operation members.
#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "support/VisionReferenceEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TessTest::ImagePostReference {

// Blocky shapes: flat regions with straight, diagonal and round edges.
inline VisionImage Shapes(int width, int height)
{
    return MakeVisionImage(width, height, [&](int x, int y) {
        VisionTexel t{0.1f, 0.2f, 0.3f, 1.0f};
        if (x >= width / 4 && x < width / 2 && y >= height / 4 && y < 3 * height / 4) t = {0.9f, 0.5f, 0.1f, 1.0f};
        if (x + y > width + height / 3) t = {0.2f, 0.8f, 0.6f, 1.0f};
        const int dx = x - 3 * width / 4, dy = y - height / 3;
        if (dx * dx + dy * dy < width * width / 36) t = {1.0f, 1.0f, 0.9f, 1.0f};
        return t;
    });
}

// A repeatable pattern of 8-bit values (alpha too).
inline VisionImage BytePattern(int width, int height, uint32_t seed)
{
    uint32_t state = seed;
    return MakeVisionImage(width, height, [&](int, int) {
        VisionTexel t;
        for (float& c : t) {
            state = state * 1664525u + 1013904223u;
            c = float(state >> 24) / 255.0f;
        }
        return t;
    });
}

// The largest per-channel Sobel magnitude over the (2r+1)-square,
// neighbours clamped; x to the right, y upwards.
inline float SobelMagnitude(const VisionImage& in, int x, int y, int r)
{
    float gx[3] = {0, 0, 0}, gy[3] = {0, 0, 0};
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const float wx = dx == 0 ? 0.0f : float(dx > 0 ? 1 : -1) * float(std::abs(dx) + r - std::abs(dy));
            const float wy = dy == 0 ? 0.0f : -float(dy > 0 ? 1 : -1) * float(std::abs(dy) + r - std::abs(dx));
            const VisionTexel t = VisionLoadClamped(in, x + dx, y + dy);
            for (int c = 0; c < 3; ++c) {
                gx[c] += wx * t[size_t(c)];
                gy[c] += wy * t[size_t(c)];
            }
        }
    float e = 0.0f;
    for (int c = 0; c < 3; ++c) e = std::max(e, std::sqrt(gx[c] * gx[c] + gy[c] * gy[c]));
    return e;
}

// One channel blended by an effect's blend mode 0 to 9.
inline float BlendModeChannel(float i, float r, float b, int mode)
{
    switch (mode) {
    case 0: return b * r;
    case 1:
    case 9: return i + b * (r - i);
    case 2: return i + b * r;
    case 3: return i - b * r;
    case 4: return i + b * (r * i - i);
    case 5: return i + b * (std::max(i, r) - i);
    case 6: return i + b * (std::min(i, r) - i);
    case 7: return i - b * r * (1.0f - i);
    case 8: return i + b * r * i;
    default: return r;
    }
}

// The edge detector's output: edge x tint blended with the input, the
// colour weights times the edge in colour blend mode 1.
inline VisionTexel EdgeBlend(const VisionTexel& input, float edge, const VisionTexel& tint,
                             const VisionTexel& weights, int colourMode, int alphaMode)
{
    VisionTexel out;
    for (int c = 0; c < 4; ++c) {
        float w = weights[size_t(c)];
        if (c < 3 && colourMode == 1) w *= edge;
        const float v =
                BlendModeChannel(input[size_t(c)], edge * tint[size_t(c)], w, c == 3 ? alphaMode : colourMode);
        out[size_t(c)] = std::max(v, 0.0f);
    }
    return out;
}

// The render device's blend state 0 to 10 of source s over destination d
// on a float target (nothing saturates).
inline VisionTexel BlendState(const VisionTexel& s, const VisionTexel& d, int state)
{
    const float sa = s[3], da = d[3];
    VisionTexel o;
    for (int c = 0; c < 3; ++c) {
        const float sc = s[size_t(c)], dc = d[size_t(c)];
        switch (state) {
        case 1:
        case 10: o[size_t(c)] = sc * sa + dc * (1 - sa); break;
        case 2: o[size_t(c)] = sc * sa + dc; break;
        case 3: o[size_t(c)] = dc - sc * sa; break;
        case 4: o[size_t(c)] = dc * sc; break;
        case 5: o[size_t(c)] = std::max(sc, dc); break;
        case 6: o[size_t(c)] = std::min(sc, dc); break;
        case 7: o[size_t(c)] = sc * (1 - dc) + dc; break;
        case 8: o[size_t(c)] = sc * dc + dc; break;
        case 9: o[size_t(c)] = sc + dc * (1 - sa); break;
        default: o[size_t(c)] = sc;
        }
    }
    switch (state) {
    case 0: o[3] = sa; break;
    case 1: o[3] = sa * sa + da; break;
    case 3: o[3] = da - sa; break;
    case 4: o[3] = da * sa; break;
    case 10: o[3] = da; break;
    default: o[3] = sa + da;
    }
    return o;
}

// The two-step composite: the result (alpha 1) over the input under the
// colour blend mode's state, then that over the untouched input with the
// amount as alpha.
inline VisionImage Composite(const VisionImage& input, const VisionImage& result, int colourMode, float amount)
{
    VisionImage out(input.width, input.height);
    for (size_t i = 0; i < input.texels.size(); ++i) {
        const VisionTexel& in = input.texels[i];
        const VisionTexel& r = result.texels[i];
        const VisionTexel blended = BlendState({r[0], r[1], r[2], 1.0f}, in, std::min(colourMode, 10));
        out.texels[i] = BlendState({blended[0], blended[1], blended[2], amount}, in, 10);
    }
    return out;
}

// A float through a half float and back.
inline float ThroughHalf(float value) { return Tessarine::Core::HalfToFloat(Tessarine::Core::FloatToHalf(value)); }

} // namespace TessTest::ImagePostReference

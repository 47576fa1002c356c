/*
 * Computes on the CPU the values a procedural shading pattern should have at a point. Integer
 * hashes feed ValueNoise, the octave sums add ValueNoise at rising frequencies, and FractalNoise
 * picks one sum and shapes it with FractalRamp. Grid, Gradient and Noise are separate patterns.
 * The functions keep no state, and the order of float operations matters, because regrouping them
 * can change the last bits of a result.
 */
#pragma once
// The CPU twins of the shading nodes' shader helpers ("ShaderRandom.h" and
// "ProceduralShaderHelpers.h"): the same integer hashes, value noise,
// fractal sums and pattern functions in 32-bit floats, for comparing what
// the GPU draws. Screen-space rates are passed in, as the GPU takes them
// within a 2 x 2 pixel quad.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace TessTest::ProceduralReference {

using Float3 = std::array<float, 3>;

// Lower bound for divisors that could otherwise reach zero.
constexpr float kEpsilon = 1e-5f;

inline uint32_t HashUInt(uint32_t v)
{
    // Relies on unsigned wrap-around. The top four bits of the state choose the next shift, from 4
    // to 19.
    const uint32_t state = v * 747796405u + 2891336453u;
    const uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

inline uint32_t HashUInt3(int32_t x, int32_t y, int32_t z)
{
    // Hashing is nested from z to x, so swapping two coordinates gives a different value. Negative
    // cells wrap to large unsigned numbers.
    return HashUInt(uint32_t(x) ^ HashUInt(uint32_t(y) ^ HashUInt(uint32_t(z))));
}

// The range includes 1: hashes close to 2^32 round up to it when converted to float.
inline float RandomFloat(uint32_t v) { return float(HashUInt(v)) * float(1.0 / 4294967296.0); }
inline float RandomFloat3(int32_t x, int32_t y, int32_t z)
{
    return float(HashUInt3(x, y, z)) * float(1.0 / 4294967296.0);
}
// Hashes the bit pattern, not the number, so 0.0 and -0.0 give different results.
inline float HashNoise(float v) { return RandomFloat(std::bit_cast<uint32_t>(v)); }

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Frac(float v) { return v - std::floor(v); }

inline float ValueNoise(const Float3& p)
{
    int32_t i[3];
    float u[3];
    for (int c = 0; c < 3; ++c) {
        // floor, unlike a cast, keeps the fraction in 0 to 1 for negative input: -0.25 lies in
        // cell -1 with fraction 0.75, which the smoothing curve turns into 0.84375.
        const float fl = std::floor(p[c]);
        i[c] = int32_t(fl);
        const float f = p[c] - fl;
        u[c] = f * f * (3.0f - 2.0f * f);
    }
    auto n = [&](int dx, int dy, int dz) { return RandomFloat3(i[0] + dx, i[1] + dy, i[2] + dz); };
    const float v = Lerp(Lerp(Lerp(n(0, 0, 0), n(1, 0, 0), u[0]), Lerp(n(0, 1, 0), n(1, 1, 0), u[0]), u[1]),
                         Lerp(Lerp(n(0, 0, 1), n(1, 0, 1), u[0]), Lerp(n(0, 1, 1), n(1, 1, 1), u[0]), u[1]), u[2]);
    return v * 2.0f - 1.0f;
}

inline Float3 Scaled(Float3 p, float s) { return {p[0] * s, p[1] * s, p[2] * s}; }

inline float Fbm(Float3 p, int octaves)
{
    float sum = 0.0f, amplitude = 0.5f;
    // Amplitudes run 0.5, 0.25, 0.125, so three octaves stay within -0.875 to 0.875, and zero
    // octaves give 0.
    for (int i = 0; i < octaves; ++i, p = Scaled(p, 2.0f), amplitude *= 0.5f) sum += amplitude * ValueNoise(p);
    return sum;
}

inline float Turbulence(Float3 p, int octaves)
{
    float sum = 0.0f, amplitude = 0.5f;
    for (int i = 0; i < octaves; ++i, p = Scaled(p, 2.0f), amplitude *= 0.5f)
        sum += amplitude * std::fabs(ValueNoise(p));
    return sum;
}

inline float RidgedMf(Float3 p, int octaves, float lacunarity, float gain, float offset)
{
    float sum = 0.0f, amplitude = 0.5f, weight = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        float n = offset - std::fabs(ValueNoise(p));
        // Squares n and scales it by the previous octave's weight. With offset 1 and noise 0.5,
        // the first octave has n = 0.5, which becomes 0.25; it adds 0.125, and the next weight is
        // 0.5.
        n *= n * weight;
        weight = Saturate(n * 2.0f);
        sum += n * amplitude;
        p = Scaled(p, lacunarity);
        amplitude *= gain;
    }
    return sum;
}

// One axis of a grid before the axes are combined; rate is the summed
// screen-space change of the whole per-axis vector.
inline float GridAxis(float pos, float width)
{
    // Maps each unit cell to -1 to 1. With width 0.1, pos 0.25 gives 0.9 - 0.5 = 0.4, while a
    // whole number gives -0.1, which Grid clamps to 0.
    pos = Frac(pos + 1000.0f) * 2.0f - 1.0f;
    return (1.0f - width) - Saturate(std::fabs(pos));
}

// A grid from its per-axis values a (one to three), rate as above.
template <size_t N>
float Grid(const std::array<float, N>& a, float rate, float width, float contrast, float hardness)
{
    const float g = std::max(rate, kEpsilon);
    float m = 1.0f;
    // The smallest axis wins, so a line on one axis shows whatever the others hold.
    for (float v : a) m = std::min(m, Saturate(v * (hardness * 0.1f) / (std::max(width, kEpsilon) * g)));
    return m * contrast + (1.0f - contrast);
}

inline float Gradient(float pos, float minPos, float maxPos, float power)
{
    float range = maxPos - minPos;
    // Only a near-zero range is replaced. A reversed one still works: from 1 to 0, pos 0.25 gives
    // 0.75 before the power.
    if (std::fabs(range) < kEpsilon) range = kEpsilon;
    return std::pow(Saturate((pos - minPos) / range), power);
}

inline float Noise(Float3 pos, float amount, float intensity, float noiseScale)
{
    // Snaps to cells 1 / noiseScale wide, so noiseScale must not be zero. At scale 2, 0.6 becomes
    // 0.5.
    for (float& c : pos) c = std::nearbyint(c * noiseScale) / noiseScale;
    const float cellIntensity = HashNoise(pos[0] * 11.7f + pos[1] * 27.0f + pos[2] * 47.0f);
    const float cellValue = HashNoise(pos[0] * 1.2f + pos[1] * 123.0f + pos[2] + 17.4f);
    return (cellValue < amount ? 1.0f : 0.0f) * (cellIntensity * 0.9f + 0.1f) * intensity;
}

inline float FractalRamp(float v, float threshold, float powerRamp)
{
    v = std::fabs(v);
    // With threshold 0.2, 0.6 becomes 0.4 / 0.8 = 0.5.
    v = std::max(v - threshold, 0.0f) / std::max(1.0f - threshold, kEpsilon);
    return std::pow(v, powerRamp);
}

// Noise types 0 Brownian motion, 1 turbulence, 2 ridged, 3 marble.
inline float FractalNoise(int type, const Float3& pos, float threshold, float powerRamp, float noiseScale,
                          float offset, int octaves)
{
    const Float3 p = Scaled(pos, noiseScale);
    switch (type) {
    case 1: return FractalRamp(Turbulence(p, octaves) * 0.5f, threshold, powerRamp);
    case 2: return FractalRamp(RidgedMf(p, octaves, 2.0f, 0.5f, offset), threshold, powerRamp);
    case 3: {
        const float f = Fbm(p, octaves);
        const Float3 q = Scaled(pos, 10.0f);
        // The stripes use the position times 10, whatever noiseScale is; offset sets how strongly
        // the noise bends them.
        return FractalRamp(std::sin(q[0] + q[1] + q[2] + f * offset), threshold, powerRamp);
    }
    default: return FractalRamp(Fbm(p, octaves), threshold, powerRamp);
    }
}

} // namespace TessTest::ProceduralReference

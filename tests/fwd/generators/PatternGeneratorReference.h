#pragma once
// CPU twins of the pattern generators' effects (fractal noise, cell noise,
// gradient, grid), in 32-bit floats with the effects' order of operations,
// for comparing what the GPU draws. The improved noise reads the engine's
// own noise tables (NoiseTextures' permutation and the texels of its
// gradient textures), so it checks the lookups as well as the maths.

#include "core/math/Matrix44.h"
#include "fwd/familybase/NoiseTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::PatternReference {

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

inline float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Fract(float v) { return v - std::floor(v); }
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// A point (x, y, z, 1) as a row vector times the matrix.
inline Float3 Transform(const Tessarine::Core::Matrix44& m, const Float3& p)
{
    Float3 out{};
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return out;
}

// ---- improved noise from the engine's tables

class ImprovedNoise {
public:
    ImprovedNoise()
    {
        using Tessarine::Fwd::NoiseTextures;
        std::vector<uint8_t> g3(NoiseTextures::kSize2D * 4), g4(NoiseTextures::kGradients4D * 4);
        NoiseTextures::PermutedGradientTexels(g3.data());
        NoiseTextures::Gradient4DTexels(g4.data());
        for (size_t i = 0; i < NoiseTextures::kSize2D; ++i)
            for (int c = 0; c < 3; ++c) m_permutedGradients[i][c] = Decode(g3[i * 4 + c]);
        for (size_t i = 0; i < NoiseTextures::kGradients4D; ++i)
            for (int c = 0; c < 4; ++c) m_gradients4[i][c] = Decode(g4[i * 4 + c]);
    }

    static int P(int i) { return Tessarine::Fwd::NoiseTextures::Permutation(uint32_t(i)); }

    // Perlin's improved noise in 3D: gradient of corner hash h = G3[P[h] mod 16].
    float Noise3(float x, float y, float z) const
    {
        const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
        const int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
        x -= fx, y -= fy, z -= fz;
        const float u = Fade(x), v = Fade(y), w = Fade(z);
        const int A = P(X) + Y, AA = P(A) + Z, AB = P(A + 1) + Z;
        const int B = P(X + 1) + Y, BA = P(B) + Z, BB = P(B + 1) + Z;
        auto g = [&](int hash, float dx, float dy, float dz) {
            const Float3& d = m_permutedGradients[size_t(hash & 255)];
            return d[0] * dx + d[1] * dy + d[2] * dz;
        };
        return Lerp(Lerp(Lerp(g(AA, x, y, z), g(BA, x - 1, y, z), u), Lerp(g(AB, x, y - 1, z), g(BB, x - 1, y - 1, z), u), v),
                    Lerp(Lerp(g(AA + 1, x, y, z - 1), g(BA + 1, x - 1, y, z - 1), u),
                         Lerp(g(AB + 1, x, y - 1, z - 1), g(BB + 1, x - 1, y - 1, z - 1), u), v),
                    w);
    }

    // The same in 4D: corner (i, j, k, l) hashes P[P[P[P[X + i] + Y + j] + Z + k] + W + l]
    // and takes the direction of that hash mod 32.
    float Noise4(const Float4& p) const
    {
        std::array<int, 4> c{};
        Float4 f{}, u{};
        for (int a = 0; a < 4; ++a) {
            const float cell = std::floor(p[a]);
            c[a] = int(cell) & 255;
            f[a] = p[a] - cell;
            u[a] = Fade(f[a]);
        }
        float alongZ[2];
        for (int l = 0; l < 2; ++l) {
            float alongY[2];
            for (int k = 0; k < 2; ++k) {
                float alongX[2];
                for (int j = 0; j < 2; ++j) {
                    float corner[2];
                    for (int i = 0; i < 2; ++i) {
                        const int hx = P(c[0] + i) + c[1], hy = P(hx + j) + c[2], hz = P(hy + k) + c[3];
                        const Float4& g = m_gradients4[size_t(P(hz + l) & 31)];
                        corner[i] = g[0] * (f[0] - float(i)) + g[1] * (f[1] - float(j)) + g[2] * (f[2] - float(k)) +
                                    g[3] * (f[3] - float(l));
                    }
                    alongX[j] = Lerp(corner[0], corner[1], u[0]);
                }
                alongY[k] = Lerp(alongX[0], alongX[1], u[1]);
            }
            alongZ[l] = Lerp(alongY[0], alongY[1], u[2]);
        }
        return Lerp(alongZ[0], alongZ[1], u[3]);
    }

private:
    static float Decode(uint8_t byte) { return std::round(float(byte) / 127.5f - 1.0f); }

    std::array<Float3, 256> m_permutedGradients{};
    std::array<Float4, 32> m_gradients4{};
};

// ---- the fractal noise generator

struct FractalSettings {
    float amount = 1, scale = 1, threshold = 0, lacunarity = 2, gain = 0.5f;
    int octaves = 4; // as drawn (already clamped)
    float time = 0;  // the pattern time (speed x time)
};

// v before the output rule at texture coordinate (u, v) (v up) of a 2D target.
inline float FractalValue2D(const ImprovedNoise& noise, const FractalSettings& s, const Float3& aspect,
                            const Tessarine::Core::Matrix44& world, float u, float v)
{
    const Float3 q{u * aspect[0] * s.scale, v * aspect[1] * s.scale, (s.time + 0.5f) * s.scale};
    const Float3 p = Transform(world, q);
    float sum = 0, frequency = 1, amplitude = 0.5f;
    for (int i = 0; i < s.octaves; ++i) {
        sum += amplitude * noise.Noise3(p[0] * frequency, p[1] * frequency, p[2] * frequency);
        frequency *= s.lacunarity;
        amplitude *= s.gain;
    }
    const float value = sum + 0.5f;
    return value < s.threshold ? 0.0f : value;
}

inline float FractalValue3D(const ImprovedNoise& noise, const FractalSettings& s, const Float3& aspect,
                            const Tessarine::Core::Matrix44& world, const Float3& uvw)
{
    const Float3 q{uvw[0] * aspect[0] * s.scale, uvw[1] * aspect[1] * s.scale, uvw[2] * aspect[2] * s.scale};
    const Float3 p = Transform(world, q);
    const float w = (s.time + 0.5f) * s.scale;
    float sum = 0, frequency = 1, amplitude = 0.5f;
    for (int i = 0; i < s.octaves; ++i) {
        sum += amplitude * noise.Noise4({p[0] * frequency, p[1] * frequency, p[2] * frequency, w * frequency});
        frequency *= s.lacunarity;
        amplitude *= s.gain;
    }
    const float value = sum + 0.5f;
    return value < s.threshold ? 0.0f : value;
}

// ---- the cell noise generator

inline uint32_t CellHash(uint32_t n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}
inline float CellHashFraction(uint32_t n) { return float(CellHash(n)) / 2147483648.0f; }

struct CellNoiseSettings {
    float amount = 0.2f, scale = 1, intensity = 1, rate = 1000, attack = 0.1f, decay = 0.8f;
    bool lines = false;
    float sequenceIndex = 0; // the pattern number
    float time = 0;          // the generation time
};

inline float Sparkle(const CellNoiseSettings& s, const Float3& p)
{
    const float a = Fract(std::sin(p[0] * 11.7f + p[1] * 27.0f + p[2] * 131.0f + s.sequenceIndex) * 43758.5469f);
    const float b = Fract(std::sin(p[0] * 1.2f + p[1] * 123.0f + p[2] * 171.0f + s.sequenceIndex + 17.4f) * 43758.5469f);
    return (b < s.amount ? 1.0f : 0.0f) * (0.1f + 0.9f * a) * s.intensity;
}

// The cell of texture coordinate t along an axis of n cells.
inline int CellOf(float t, float scale, float n) { return int(std::trunc(t * scale * n)); }

// Points or lines at cell (col, row) of a W x H target.
inline float CellNoise2D(const CellNoiseSettings& s, int col, int row, uint32_t W, uint32_t H)
{
    if (s.lines) col = 0;
    const uint32_t c = uint32_t(col), r = uint32_t(row);
    const Float3 p{float(col) / float(W) + CellHashFraction(c * W + r),
                   float(row) / float(H) + CellHashFraction(3u * r * W + 9u * c + 13u),
                   CellHashFraction(r + 47u * c + 17u)};
    return Sparkle(s, p);
}

inline float CellNoise3D(const CellNoiseSettings& s, int col, int row, int slice, uint32_t W, uint32_t H, uint32_t D)
{
    if (s.lines) col = 0;
    const uint32_t c = uint32_t(col), r = uint32_t(row), z = uint32_t(slice);
    const Float3 p{float(col) / float(W) + CellHashFraction(c * W + r),
                   float(row) / float(H) + CellHashFraction(3u * r * W + 11u * z * W + 9u * c + 13u),
                   float(slice) / float(D) + CellHashFraction(r + 11u * z * W + 47u * c + 17u)};
    return Sparkle(s, p);
}

// A time-filtered cell of hashes h1 and h2; no flashes without a positive
// amount and rate.
inline float Flash(const CellNoiseSettings& s, uint32_t h1, uint32_t h2)
{
    if (!(s.amount > 0) || !(s.rate > 0)) return 0;
    const float attack = std::max(s.attack, 0.00001f), decay = std::max(s.decay, 0.00001f);
    const float rate = s.rate * 0.01f;
    const float period = (float(h1) / 2147483648.0f + 0.5f) / rate / s.amount;
    const float t = s.time - float(h2) * 10.0f / 4294967296.0f;
    const float k = std::floor(t / period);
    const float since = t - k * period, until = (k + 1.0f) * period - t;
    const float envelope = std::max(1.0f - Saturate(until / (attack / rate)), 1.0f - Saturate(since / (decay / rate)));
    return envelope * (t > 0 ? 1.0f : 0.0f) * s.intensity;
}

inline float TimeFiltered2D(const CellNoiseSettings& s, int col, int row, uint32_t W, uint32_t H)
{
    const uint32_t c = uint32_t(col), r = uint32_t(row);
    return Flash(s, CellHash(r * W + c), CellHash(97u * r + 7u * c * W * H + 16u));
}

inline float TimeFiltered3D(const CellNoiseSettings& s, int col, int row, int slice, uint32_t W, uint32_t H)
{
    const uint32_t c = uint32_t(col), r = uint32_t(row), z = uint32_t(slice);
    return Flash(s, CellHash(z * W * H + r * W + c), CellHash(97u * r + 7u * c * W * H + 17u * z * W + 16u));
}

// ---- the gradient and grid generators (node-space point p)

struct GradientSettings {
    int mode = 0;
    bool invert = false;
    float inner = 0, outer = 1, power = 1; // as the effect receives them
};

inline float GradientValue(const GradientSettings& s, const Float3& p)
{
    float d;
    if (s.mode == 0) d = std::fabs(p[1]);
    else if (s.mode == 2) d = Saturate(p[1]);
    else if (s.mode == 3) d = std::atan2(p[1], p[0]) / (2.0f * 3.14159265f) + 0.5f;
    else d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const float g = std::pow(Saturate((d - s.inner) / (s.outer - s.inner)), s.power);
    return s.invert ? g : 1.0f - g;
}

struct GridSettings {
    float lineWidth = 0.1f, contrast = 1, hardness = 1;
    int dimension = 3;
};

inline float GridInterior(const GridSettings& s, float coordinate)
{
    if (!(s.lineWidth > 0)) return 1.0f;
    const float f = 2.0f * Fract(coordinate) - 1.0f;
    return Saturate(((1.0f - s.lineWidth) - std::fabs(f)) * s.hardness / s.lineWidth);
}

// 2D: only x and y count; 3D: z from dimension 3 on.
inline float GridValue(const GridSettings& s, const Float3& p, bool volume)
{
    const float sx = GridInterior(s, p[0]), sy = GridInterior(s, p[1]), sz = GridInterior(s, p[2]);
    const int dimension = volume ? s.dimension : std::min(s.dimension, 2);
    const float m = dimension < 2 ? sx : dimension == 2 || !volume ? std::min(sx, sy) : std::min({sx, sy, sz});
    return 1.0f - s.contrast * (1.0f - m);
}

// ---- the output rules

enum class Rule { Colour, Alpha, Multiply, Ramp };

// What the effect writes for value v with colour c and amount a (the ramp
// rule takes the ramp's texel at v).
inline Float4 Output(Rule rule, float v, const Float4& c, float a, const Float4& ramp = {})
{
    switch (rule) {
    case Rule::Ramp: return {ramp[0], ramp[1], ramp[2], ramp[3] * a};
    case Rule::Multiply: return {1 + a * (c[0] * v - 1), 1 + a * (c[1] * v - 1), 1 + a * (c[2] * v - 1), 1 + a * (c[3] * v - 1)};
    case Rule::Alpha: return {c[0], c[1], c[2], c[3] * v * a};
    case Rule::Colour: break;
    }
    return {c[0] * v * a, c[1] * v * a, c[2] * v * a, c[3]};
}

} // namespace TessTest::PatternReference

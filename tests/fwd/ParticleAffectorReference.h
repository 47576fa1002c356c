#pragma once
// CPU evaluations of the velocity and curl noise affector kernels, written
// from their descriptions, for the GPU tests to compare against. Row
// vectors: a point p maps to p x M.

#include "core/math/Matrix44.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace TessTest::AffectorReference {

using V3 = std::array<float, 3>;
using V4 = std::array<float, 4>;

inline uint32_t Hash(uint32_t n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}
inline float Signed(uint32_t h) { return float(h) * (1.0f / 1073741824.0f) - 1.0f; }
inline float Unit(uint32_t h) { return float(h) * (1.0f / 2147483648.0f); }

inline V3 Point(const V3& p, const Tessarine::Core::Matrix44& m)
{
    V3 r;
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return r;
}
inline V3 Turn(const V3& v, const Tessarine::Core::Matrix44& m)
{
    V3 r;
    for (int c = 0; c < 3; ++c) r[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
    return r;
}
inline float Length(const V3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline V3 Scaled(const V3& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }
inline V3 Normalised(const V3& v)
{
    const float l = Length(v);
    return l > 0.0f ? Scaled(v, 1.0f / l) : V3{0, 0, 0};
}
inline float Saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }

inline float LifeFactor(const V4& coeffs, float remaining, float lifespan)
{
    const float f = Saturate(lifespan != 0.0f ? remaining / lifespan : 0.0f), s = 1.0f - f;
    return coeffs[0] * f * f * f + coeffs[1] * 3 * s * f * f + coeffs[2] * 3 * f * s * s + coeffs[3] * s * s * s;
}

struct Velocity {
    Tessarine::Core::Matrix44 world; // affector to particle space
    float inner = 0, outer = 1;      // as the kernel receives them
    float spreadRadians = 0, scale = 1, randomness = 0, timeDelta = 1;
    int mode = 0, shape = 0;
    V4 life = {1, 1, 1, 1};

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        const V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        float d = Length(q);
        if (shape == 1) d = std::sqrt(q[1] * q[1] + q[2] * q[2]);
        else if (shape == 2) d = std::fabs(q[2]);
        const float falloff = Saturate(1.0f - (d - inner) / (outer - inner));
        const float s = LifeFactor(life, remaining, lifespan) * falloff;
        if (!(s > 0.0f)) return {0, 0, 0};
        V3 direction{0, 0, 0};
        if (mode == 1 || mode == 2) {
            if (Length(q) <= 0.0001f) return {0, 0, 0};
            direction = Normalised(Turn(Scaled(Normalised(q), mode == 1 ? 1.0f : -1.0f), world));
        } else {
            const float p = Signed(Hash(index * 13u + 1337u)) * spreadRadians;
            const float t = Signed(Hash(index * 7u + 19u)) * spreadRadians;
            direction = Normalised(
                Turn({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)}, world));
        }
        const float amount = s * scale * timeDelta * (1.0f + randomness * (Unit(Hash(index)) - 1.0f));
        return Scaled(direction, amount);
    }
};

// The curl noise kernel over a flow table of 256 rows x 4 float4 texels.
struct Curl {
    const float* flow = nullptr;
    Tessarine::Core::Matrix44 world; // the affector's local matrix
    Tessarine::Core::Matrix44 turn;  // the velocity transform
    float radius = 1, noiseScale = 1, amount = 1, timeDelta = 1, randomness = 0;
    V4 life = {1, 1, 1, 1};

    float Potential(const V3& c, int column) const
    {
        float p[3], f[3], u[3];
        uint32_t base = 0;
        for (int a = 0; a < 3; ++a) {
            // The cell wraps every 1024; the fraction is the point's own.
            p[a] = c[a] * noiseScale;
            const float whole = std::floor(p[a]);
            f[a] = p[a] - whole;
            const float cell = whole - 1024.0f * std::floor(whole / 1024.0f);
            u[a] = f[a] * f[a] * f[a] * (f[a] * (f[a] * 6.0f - 15.0f) + 10.0f);
            base += uint32_t(cell);
        }
        float n[2][2][2];
        for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const float* g = flow + (((base + dx + dy + dz) & 255u) * 4 + column) * 4;
                    n[dz][dy][dx] = (f[0] - dx) * g[0] + (f[1] - dy) * g[1] + (f[2] - dz) * g[2];
                }
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        return lerp(lerp(lerp(n[0][0][0], n[0][0][1], u[0]), lerp(n[0][1][0], n[0][1][1], u[0]), u[1]),
                    lerp(lerp(n[1][0][0], n[1][0][1], u[0]), lerp(n[1][1][0], n[1][1][1], u[0]), u[1]), u[2]);
    }

    V3 CurlAt(const V3& q) const
    {
        const V3 c = {q[0] * 0.5f + 0.5f, q[1] * 0.5f + 0.5f, q[2] * 0.5f + 0.5f};
        auto d = [&](int axis, int column) {
            V3 a = c, b = c;
            a[axis] += 0.0001f;
            b[axis] -= 0.0001f;
            return (Potential(a, column) - Potential(b, column)) * 5000.0f;
        };
        return {d(1, 2) - d(2, 1), d(2, 0) - d(0, 2), d(0, 1) - d(1, 0)};
    }

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const float s = Saturate(1.0f - Length(q) / radius) * LifeFactor(life, remaining, lifespan);
        const float age = 1.0f - Saturate(lifespan != 0.0f ? remaining / lifespan : 0.0f);
        if (!(s > 0.0f) || remaining <= 0.001f || lifespan <= 0.001f || age <= 0.0001f || age >= 0.999f)
            return {0, 0, 0};
        const uint32_t seeds[3] = {index, index * 13u + 1337u, index * 19u + 11983u};
        for (int a = 0; a < 3; ++a) q[a] += randomness * Unit(Hash(seeds[a]));
        return Turn(Scaled(CurlAt(q), s * amount * timeDelta), turn);
    }
};

// ---- particle modulators and displacement nodes

// A modulator's texture coordinate for a source (x, y, z, w) through the
// inverse of its node's world matrix (row vectors): planar XY, planar XZ
// (and any unknown mapping) or spherical, whose divisors are 6.28 and 3.14.
inline std::array<float, 2> ModulatorCoordinate(const V4& source, const Tessarine::Core::Matrix44& inverse,
                                                uint32_t mapping)
{
    float q[3];
    for (int c = 0; c < 3; ++c)
        q[c] = source[0] * inverse.m[0][c] + source[1] * inverse.m[1][c] + source[2] * inverse.m[2][c] +
               source[3] * inverse.m[3][c];
    const float a = q[0], b = q[1], c = q[2];
    if (mapping == 0) return {a * 0.5f + 0.5f, b * 0.5f + 0.5f};
    if (mapping == 2)
        return {-std::atan2(a, c) * 0.159235671f, std::atan2(b, std::sqrt(a * a + c * c)) * 0.318471342f};
    return {a * 0.5f + 0.5f, c * 0.5f + 0.5f};
}

// The quantity a modulator maps: position, velocity, the fraction of life
// elapsed, or the seconds since birth (any other source).
inline V4 ModulatorSource(uint32_t type, const V3& position, const V3& velocity, float remaining, float lifespan)
{
    if (type == 0) return {position[0], position[1], position[2], 1};
    if (type == 1) return {velocity[0], velocity[1], velocity[2], 1};
    if (type == 2) return {1.0f - Saturate(lifespan > 0.0f ? remaining / lifespan : 0.0f), 0, 0, 1};
    return {lifespan - remaining, 0, 0, 1};
}

inline float ModulatorFactor(float blend, float image) { return 1.0f + blend * (image - 1.0f); }

// Image displacement: the offset a colour gives in each colour mode (bump
// XY takes the luminance slopes one texel apart), then its blend into the
// offset already there.
inline V3 ImageDisplacementOffset(int mode, const V4& image, float slopeX, float slopeY)
{
    switch (mode) {
    case 0: return {0, 0, 0.3333f * (image[0] + image[1] + image[2])};
    case 1: return {image[0], image[1], image[2]};
    case 2: return {0, 0, image[3]};
    case 3: return {image[0] * 2 - 1, image[1] * 2 - 1, image[2] * 2 - 1};
    case 4: return {slopeX, slopeY, 0};
    default: return {0, 0, 0};
    }
}

inline V3 BlendDisplacement(int mode, const V3& e, const V3& d, float imageAlpha, float amount)
{
    V3 r = e;
    for (int c = 0; c < 3; ++c) {
        switch (mode) {
        case 0: r[c] = e[c] * d[c]; break;
        case 1: r[c] = e[c] + d[c] * amount; break;
        case 2: r[c] = e[c] - d[c] * amount; break;
        case 3: r[c] = e[c] + (d[c] - e[c]) * amount; break;
        case 4: r[c] = e[c] + (d[c] - e[c]) * Saturate(imageAlpha) * amount; break;
        default: break;
        }
    }
    return r;
}

// Displace to shape: x and y scaled read as longitude and latitude on the
// unit sphere the world matrix places; the offset moves towards it.
inline V3 MappingDisplacement(const V3& position, const V3& e, float scaleX, float scaleY, float blend,
                              const Tessarine::Core::Matrix44& world)
{
    const float theta = position[0] * scaleX, phi = position[1] * scaleY;
    const V3 p = Point({std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)}, world);
    V3 r;
    for (int c = 0; c < 3; ++c) r[c] = e[c] + (p[c] - position[c] - e[c]) * blend;
    return r;
}

// ---- end of particle modulators and displacement nodes

} // namespace TessTest::AffectorReference

#pragma once
// CPU forms of what the signal effectors' kernels compute (sine, quantise,
// image, FFT, turbulence): the direction mapping, rounding half to even,
// the image projections, the lookup texture's bilinear wrapped read, the
// lattice value noise and four-dimensional simplex noise, written from the
// definitions independently of the effect source.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace CloneSignalReference {

using V3 = std::array<float, 3>;
using V4 = std::array<float, 4>;

inline float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Length(const V3& a) { return std::sqrt(Dot(a, a)); }

// Phase position: 0 the point, 1 (angle about z, distance from z, z),
// 2 (angle about z, distance, angle from z).
inline V3 PhasePosition(const V3& q, int32_t direction)
{
    if (direction == 1) {
        const float r = std::sqrt(q[0] * q[0] + q[1] * q[1]);
        const float dx = r > 0.001f ? q[0] / r : 0.0f, dy = r > 0.001f ? q[1] / r : 1.0f;
        return {std::atan2(dy, dx), r, q[2]};
    }
    if (direction == 2) {
        const float r = Length(q);
        const V3 e = r > 0.0001f ? V3{q[0] / r, q[1] / r, q[2] / r} : V3{0, 1, 0};
        return {std::atan2(e[1], e[0]), r, std::acos(e[2])};
    }
    return q;
}

inline V3 DirectionTranslation(const V3& q, const V3& t, int32_t direction)
{
    if (direction == 1) {
        const float r = std::sqrt(q[0] * q[0] + q[1] * q[1]);
        const float dx = r > 0.0001f ? q[0] / r : 0.0f, dy = r > 0.0001f ? q[1] / r : 0.0f;
        return {t[0] * dx + t[1] * dy, t[0] * dy + t[1] * dx, t[2]};
    }
    if (direction == 2) {
        const float r = Length(q);
        if (!(r > 0.0001f)) return {0, 0, 0};
        return {t[0] * q[0] / r, t[0] * q[1] / r, t[0] * q[2] / r};
    }
    return t;
}

// The nearest integer, halves to the even neighbour.
inline float RoundHalfEven(float x) { return std::nearbyint(x); }

// Image coordinates of mapped point m (after the mapping transform) by
// mapping type, before the UV scale and offset.
inline std::array<float, 2> ImageUV(const V4& m, uint32_t type)
{
    if (type == 2) {
        const float ax = std::fabs(m[0]), ay = std::fabs(m[1]), az = std::fabs(m[2]);
        if (ax > ay && ax > az) return {m[2] * 0.5f + 0.5f, m[1] * 0.5f + 0.5f};
        if (ay > ax && ay > az) return {m[0] * 0.5f + 0.5f, m[2] * 0.5f + 0.5f};
        return {m[0] * 0.5f + 0.5f, m[1] * 0.5f + 0.5f};
    }
    if (type == 3) {
        const float l = Length({m[0], m[1], m[2]});
        return {std::atan2(m[0] / l, m[2] / l) * 0.1591549430918953f + 0.5f,
                0.5f - std::asin(m[1] / l) * 0.31830988618379f};
    }
    if (type == 5) {
        const float w = std::fabs(m[3]) >= 0.0001f ? m[3] : (m[3] < 0.0f ? -0.0001f : 0.0001f);
        return {m[0] / w * 0.5f + 0.5f, m[1] / w * 0.5f + 0.5f};
    }
    return {m[0] * 0.5f + 0.5f, m[1] * 0.5f + 0.5f};
}

// Bilinear read of a width x height one-channel table (rows top first) at
// (u, v), wrapped in both directions, as a texture sampler reads it.
inline float WrappedBilinear(const float* table, int32_t width, int32_t height, float u, float v)
{
    const float x = u * float(width) - 0.5f, y = v * float(height) - 0.5f;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    const auto wrap = [](int64_t i, int32_t n) { return int32_t(((i % n) + n) % n); };
    const auto at = [&](int64_t i, int64_t j) { return table[wrap(j, height) * width + wrap(i, width)]; };
    const int64_t i = int64_t(x0), j = int64_t(y0);
    const float top = at(i, j) * (1 - fx) + at(i + 1, j) * fx;
    const float bottom = at(i, j + 1) * (1 - fx) + at(i + 1, j + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Lattice value noise: the classic integer hash of i.x + 57 i.y + 113 i.z
// (wrapping 32-bit arithmetic) at the corners, blended by u^2 (3 - 2u).
inline float LatticeCorner(int32_t n)
{
    uint32_t m = uint32_t(n);
    m = (m << 13) ^ m;
    const uint32_t h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return 1.0f - float(h) / 1073741824.0f;
}

inline float LatticeNoise(const V3& p)
{
    const float fl[3] = {std::floor(p[0]), std::floor(p[1]), std::floor(p[2])};
    const int32_t c = int32_t(uint32_t(int32_t(fl[0])) + 57u * uint32_t(int32_t(fl[1])) + 113u * uint32_t(int32_t(fl[2])));
    float w[3];
    for (int a = 0; a < 3; ++a) {
        const float f = p[a] - fl[a];
        w[a] = f * f * (3 - 2 * f);
    }
    const auto corner = [c](uint32_t d) { return LatticeCorner(int32_t(uint32_t(c) + d)); };
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp(corner(0), corner(1), w[0]), x10 = lerp(corner(57), corner(58), w[0]);
    const float x01 = lerp(corner(113), corner(114), w[0]), x11 = lerp(corner(170), corner(171), w[0]);
    return lerp(lerp(x00, x10, w[1]), lerp(x01, x11, w[1]), w[2]);
}

// |n(p)| + |0.5 n(2p)| + |0.25 n(4p)| + |0.125 n(8p)|.
inline float LatticeTurbulence(V3 p)
{
    float sum = 0.0f, amplitude = 1.0f;
    for (int i = 0; i < 4; ++i) {
        sum += std::fabs(LatticeNoise(p)) * amplitude;
        for (float& x : p) x *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

// Four-dimensional simplex noise (the permutation-polynomial form without
// lookup tables), times 49.
inline float Simplex4(const V4& v)
{
    const auto mod289 = [](float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; };
    const auto permute = [&](float x) { return mod289((x * 34.0f + 1.0f) * x); };
    const auto fract = [](float x) { return x - std::floor(x); };
    const auto dot4 = [](const V4& a, const V4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; };
    const float Cx = 0.138196601125011f, Cy = 0.276393202250021f, Cz = 0.414589803375032f, Cw = -0.447213595499958f;
    const float F4 = 0.309016994374947451f;
    const float s = (v[0] + v[1] + v[2] + v[3]) * F4;
    V4 i, x0;
    for (int a = 0; a < 4; ++a) i[a] = std::floor(v[a] + s);
    const float t = (i[0] + i[1] + i[2] + i[3]) * Cx;
    for (int a = 0; a < 4; ++a) x0[a] = v[a] - i[a] + t;
    const auto step = [](float edge, float x) { return x >= edge ? 1.0f : 0.0f; };
    V4 i0;
    const float isX[3] = {step(x0[1], x0[0]), step(x0[2], x0[0]), step(x0[3], x0[0])};
    const float isYZ[3] = {step(x0[2], x0[1]), step(x0[3], x0[1]), step(x0[3], x0[2])};
    i0[0] = isX[0] + isX[1] + isX[2];
    i0[1] = 1 - isX[0] + isYZ[0] + isYZ[1];
    i0[2] = 1 - isX[1] + 1 - isYZ[0] + isYZ[2];
    i0[3] = 1 - isX[2] + 1 - isYZ[1] + 1 - isYZ[2];
    V4 i1, i2, i3, x1, x2, x3, x4;
    for (int a = 0; a < 4; ++a) {
        i3[a] = std::clamp(i0[a], 0.0f, 1.0f);
        i2[a] = std::clamp(i0[a] - 1, 0.0f, 1.0f);
        i1[a] = std::clamp(i0[a] - 2, 0.0f, 1.0f);
        x1[a] = x0[a] - i1[a] + Cx;
        x2[a] = x0[a] - i2[a] + Cy;
        x3[a] = x0[a] - i3[a] + Cz;
        x4[a] = x0[a] + Cw;
        i[a] = mod289(i[a]);
    }
    const float j0 = permute(permute(permute(permute(i[3]) + i[2]) + i[1]) + i[0]);
    float j1[4];
    const V4* offsets[3] = {&i1, &i2, &i3};
    for (int k = 0; k < 4; ++k) {
        const auto o = [&](int a) { return k < 3 ? (*offsets[k])[a] : 1.0f; };
        j1[k] = permute(permute(permute(permute(i[3] + o(3)) + i[2] + o(2)) + i[1] + o(1)) + i[0] + o(0));
    }
    const V4 ip = {1.0f / 294.0f, 1.0f / 49.0f, 1.0f / 7.0f, 0.0f};
    const auto grad = [&](float j) {
        V4 p;
        for (int a = 0; a < 3; ++a) p[a] = std::floor(fract(j * ip[a]) * 7.0f) * ip[2] - 1.0f;
        p[3] = 1.5f - (std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]));
        const float sw = p[3] < 0 ? 1.0f : 0.0f;
        for (int a = 0; a < 3; ++a) p[a] += ((p[a] < 0 ? 1.0f : 0.0f) * 2.0f - 1.0f) * sw;
        const float norm = 1.79284291400159f - 0.85373472095314f * dot4(p, p);
        for (float& x : p) x *= norm;
        return p;
    };
    const V4 g[5] = {grad(j0), grad(j1[0]), grad(j1[1]), grad(j1[2]), grad(j1[3])};
    const V4* xs[5] = {&x0, &x1, &x2, &x3, &x4};
    float sum = 0.0f;
    for (int k = 0; k < 5; ++k) {
        float m = std::max(0.6f - dot4(*xs[k], *xs[k]), 0.0f);
        m *= m;
        sum += m * m * dot4(g[k], *xs[k]);
    }
    return 49.0f * sum;
}

// The turbulence effector's fractal: octaves from amplitude 0.5.
inline float TurbulenceFractal(const V4& p, int32_t octaves, float lacunarity, float gain)
{
    float sum = 0.0f, frequency = 1.0f, amplitude = 0.5f;
    for (int32_t i = 0; i < std::clamp(octaves, 1, 8); ++i) {
        sum += Simplex4({p[0] * frequency, p[1] * frequency, p[2] * frequency, p[3] * frequency}) * amplitude;
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

} // namespace CloneSignalReference

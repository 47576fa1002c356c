#pragma once
// CPU references of what the field emitters draw: the primitive emitter's
// shapes (distance and falloff) in 2D and 3D, its colour-ramp coordinate,
// and the eleven blend states an emitter draws with.
#include <algorithm>
#include <array>
#include <cmath>

namespace TessTest::FieldReference {

using Float4 = std::array<float, 4>;
using Float3 = std::array<float, 3>;

inline float Saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

struct Shape {
    float distance;
    float falloff;
};

struct PrimitiveParameters {
    int shape = 0;
    float radiusOuter = 0.5f;
    float radiusInner = 0.2f;
    float hardness = 20.0f; // already x 20
    float angle = 5.0f;
    float fanBladeWidth = 0.5f;
};

inline float BoxDistance(const float* q, int n)
{
    float outside = 0.0f, largest = q[0];
    for (int i = 0; i < n; ++i) {
        outside += std::max(q[i], 0.0f) * std::max(q[i], 0.0f);
        largest = std::max(largest, q[i]);
    }
    return std::sqrt(outside) + std::min(largest, 0.0f);
}

inline float Blade(const Float3& p, const PrimitiveParameters& s)
{
    const float v = (std::atan2(p[1], p[0]) + 3.142f) * s.angle;
    return v - std::floor(v) < s.fanBladeWidth ? 1.0f : 0.0f;
}

// The shape at p in the emitter's space; twoD: the 2D forms (with the
// sphere, torus and plane drawn as circle, ring and box).
inline Shape Primitive(const Float3& p, const PrimitiveParameters& s, bool twoD)
{
    const float r = std::hypot(p[0], p[1]);
    const float H = s.hardness, R0 = s.radiusOuter, R1 = s.radiusInner;
    int shape = s.shape;
    if (twoD) shape = shape == 1 ? 0 : shape == 3 ? 2 : shape == 5 ? 4 : shape;
    const float ring = std::max(r - R0, R1 - r);
    float d = 0.0f;
    switch (shape) {
    case 0: d = twoD ? r - R0 : std::max(r - R0, std::fabs(p[2]) - 0.1f); return {d, Saturate(1 - d * H)};
    case 1: d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - R0; return {d, Saturate(1 - d * H)};
    case 2: d = twoD ? ring : std::max(ring, std::fabs(p[2]) - 0.1f); return {d, Saturate(1 - d * H)};
    case 3: d = std::hypot(r - R0, p[2]) - R1; return {d, Saturate(-d * H)};
    case 4: {
        const float q[3] = {std::fabs(p[0]) - R0, std::fabs(p[1]) - R0, std::fabs(p[2]) - R0};
        d = BoxDistance(q, twoD ? 2 : 3);
        return {d, Saturate(-d * H)};
    }
    case 5: d = std::fabs(p[1]) - R0; return {d, Saturate(-d * H)};
    case 6: d = twoD ? std::fabs(p[1]) - R0 : r - R0; return {d, Saturate(-d * H)};
    case 7:
        d = twoD ? ring : std::max(ring, std::fabs(p[2]) - 0.1f);
        return {d, Saturate(1 - d * H) * Blade(p, s)};
    case 8: return {p[1], 1.0f};
    default: return {1.0e6f, 0.0f};
    }
}

// The blend state of a blend mode (above 10: 10) applied to the emitter's
// output src over the field's texel dst.
inline Float4 Blend(int mode, const Float4& src, const Float4& dst)
{
    if (mode < 0 || mode > 10) mode = 10;
    Float4 out{};
    const float sa = src[3], da = dst[3];
    for (int c = 0; c < 3; ++c) {
        const float s = src[size_t(c)], d = dst[size_t(c)];
        float v = 0;
        switch (mode) {
        case 0: v = s; break;
        case 1: case 10: v = s * sa + d * (1 - sa); break;
        case 2: v = s * sa + d; break;
        case 3: v = d - s * sa; break;
        case 4: v = d * s; break;
        case 5: v = std::max(s, d); break;
        case 6: v = std::min(s, d); break;
        case 7: v = s * (1 - d) + d; break;
        case 8: v = s * d + d; break;
        case 9: v = s + d * (1 - sa); break;
        }
        out[size_t(c)] = v;
    }
    switch (mode) {
    case 0: out[3] = sa; break;
    case 1: out[3] = sa * sa + da; break;
    case 3: out[3] = da - sa; break;
    case 4: out[3] = da * sa; break;
    case 10: out[3] = da; break;
    default: out[3] = sa + da; break;
    }
    return out;
}

} // namespace TessTest::FieldReference

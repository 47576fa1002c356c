#pragma once
// CPU references of the field affector passes: the velocity affector, the
// image affector's output before blending and the render manager's blend
// states on the velocity channels, and the collision rule with the
// primitive shapes' signed distances. Points and matrices in the engine's
// row-vector convention (p maps to p x M, translation in the fourth row).
// Cells: u = (i + 0.5) / W, v = (j + 0.5) / H (row j from the top), w = k / D;
// P = (2u - 1, 1 - 2v, 0) in 2D (the top row at +1) and (2u - 1, 2v - 1,
// 2w - 1) in 3D (row 0 at -1), where the emitters draw the same cells. A 2D
// velocity target holds grid steps with y along the rows: GridVelocity2D.

#include "support/FieldEmitterReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace TessTest::FieldAffectorReference {

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<std::array<float, 4>, 4>;

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Scale(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline float Saturate(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

inline Vec3 TransformPoint(const Vec3& p, const Mat4& m)
{
    Vec3 r;
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
    return r;
}

inline Vec3 TransformDirection(const Vec3& p, const Mat4& m)
{
    Vec3 r;
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c];
    return r;
}

inline Vec3 Normalised(const Vec3& d)
{
    const float m = Length(d);
    return m > 0.0f ? Scale(d, 1.0f / m) : Vec3{0, 0, 0};
}

// Affine inverse (rotation, scale and translation).
inline Mat4 AffineInverse(const Mat4& m)
{
    const float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
                h = m[2][1], k = m[2][2];
    const float det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    Mat4 r{};
    r[0] = {(e * k - f * h) / det, (c * h - b * k) / det, (b * f - c * e) / det, 0};
    r[1] = {(f * g - d * k) / det, (a * k - c * g) / det, (c * d - a * f) / det, 0};
    r[2] = {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det, 0};
    const Vec3 t{m[3][0], m[3][1], m[3][2]};
    const Vec3 it = TransformDirection(t, r);
    r[3] = {-it[0], -it[1], -it[2], 1};
    return r;
}

// Cell centres and points.
inline Vec3 CellPoint2D(int i, int j, int w, int h)
{
    return {2.0f * (float(i) + 0.5f) / float(w) - 1.0f, 1.0f - 2.0f * (float(j) + 0.5f) / float(h), 0.0f};
}
// A field-space velocity in a 2D target's grid frame, and back.
inline Vec3 GridVelocity2D(const Vec3& v) { return {v[0], -v[1], v[2]}; }
inline Vec3 CellPoint3D(int i, int j, int k, int w, int h, int d)
{
    return {2.0f * (float(i) + 0.5f) / float(w) - 1.0f, 2.0f * (float(j) + 0.5f) / float(h) - 1.0f,
            2.0f * float(k) / float(d) - 1.0f};
}

// The affectors' 31-bit hash with 32-bit wrap-around.
inline uint32_t Hash(uint32_t x)
{
    x = x ^ (x << 13);
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// ---- velocity affector

struct VelocitySettings {
    Mat4 world;       // affector space to field space
    float inner = 0;  // after the clamps (>= 0)
    float outer = 1;  // after the clamps (>= inner + 0.001)
    float spread = 0; // radians
    float scale = 1;
    float randomness = 0;
    float timeDelta = 1;
    int mode = 0;  // 0 directional, 1 repel, 2 attract
    int shape = 0; // 0 point, 1 line, 2 plane
};

inline uint32_t VelocitySeed2D(int i, int j) { return uint32_t(j) * 2048u + uint32_t(i) + 1024u; }
inline uint32_t VelocitySeed3D(const Vec3& p)
{
    return uint32_t(int32_t((std::atan2(p[1], p[0]) * 0.159235671f + 0.5f) * 1000.0f));
}

inline Vec3 VelocityAt(const VelocitySettings& s, const Vec3& p, uint32_t seed)
{
    const Vec3 q = TransformPoint(p, AffineInverse(s.world));
    float d = Length(q);
    if (s.shape == 1) d = std::sqrt(q[1] * q[1] + q[2] * q[2]);
    else if (s.shape == 2) d = std::fabs(q[2]);
    const float f = Saturate(1.0f - (d - s.inner) / (s.outer - s.inner));
    if (!(f > 0.0f)) return {0, 0, 0};
    Vec3 direction;
    if (s.mode == 1 || s.mode == 2) {
        const float l = Length(q);
        if (l <= 0.0001f) return {0, 0, 0};
        const Vec3 n = Scale(q, (s.mode == 1 ? 1.0f : -1.0f) / l);
        direction = Normalised(TransformDirection(n, s.world));
    } else {
        const float a = (float(Hash(13u * seed + 1337u)) / 1073741824.0f - 1.0f) * s.spread;
        const float b = (float(Hash(7u * seed + 19u)) / 1073741824.0f - 1.0f) * s.spread;
        direction = Normalised(TransformDirection(
            {std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b)}, s.world));
    }
    const float random = float(Hash(seed)) / 2147483648.0f - 1.0f;
    return Scale(direction, f * s.scale * s.timeDelta * (1.0f + s.randomness * random));
}

// ---- image affector: what a velocity texel becomes

// The pass's output for the image texel c and velocity g (red and green,
// or the luminance gradient), before blending.
inline std::array<float, 4> ImageOutput(int mode, float amount, const std::array<float, 4>& c, float gx, float gy)
{
    if (mode == 4) return {1.0f + amount * (gx - 1.0f), 1.0f + amount * (gy - 1.0f), c[2], c[3]};
    if (mode == 1) return {gx, gy, c[2], amount};
    return {amount * gx, amount * gy, c[2], c[3]};
}

// The render manager's blend state (mode, above 9 the last) on one velocity
// channel: src the output channel, a the output alpha, dst the target.
inline float BlendVelocity(int mode, float src, float a, float dst)
{
    switch (mode < 0 || mode > 9 ? 10 : mode) {
    case 0: return src;
    case 1: return src * a + dst * (1.0f - a);
    case 2: return src * a + dst;
    case 3: return dst - src * a;
    case 4: return dst * src;
    case 5: return std::max(src, dst); // the min and max operations ignore the factors
    case 6: return std::min(src, dst);
    case 7: return src * (1.0f - dst) + dst;
    case 8: return src * dst + dst;
    case 9: return src + dst * (1.0f - a);
    default: return src * a + dst * (1.0f - a);
    }
}

// ---- collision

using Distance = std::function<float(const Vec3&)>;

// The primitive shapes' signed distance at shape-space point q, from the
// primitive emitter's distances: the sphere, torus and box are the
// emitter's; the circle and ring are its 3D forms (the slab |q.z| <= 0.1 in
// both passes; the 2D circle keeps the slab outside the sign); the plane is
// the emitter's plane turned to face z.
inline float PrimitiveDistance(int shape, bool twoD, bool invert, float r0, float r1, const Vec3& q)
{
    FieldReference::PrimitiveParameters p;
    p.radiusOuter = r0;
    p.radiusInner = r1;
    const float s = invert ? -1.0f : 1.0f;
    auto emitted = [&](int emitterShape, const Vec3& at, bool flat) {
        p.shape = emitterShape;
        return FieldReference::Primitive(at, p, flat).distance;
    };
    switch (shape) {
    case 0: {
        const float r = std::sqrt(q[0] * q[0] + q[1] * q[1]);
        return twoD ? std::max(s * (r - r0), std::fabs(q[2]) - 0.1f) : s * emitted(0, q, false);
    }
    case 1:
    case 2:
    case 3: return s * emitted(shape, q, false);
    case 4: return s * emitted(4, q, twoD);
    case 5: return s * emitted(5, {q[0], q[2], q[1]}, false);
    default: return 0.0f;
    }
}

// The collision rule at point p of a grid with inverse size g (2D: g[2] = 1
// and the gradient has no z), given the distance and the shell depth c.
inline Vec3 Collide(const Distance& distance, const Vec3& p, const Vec3& g, bool twoD, float c, float collisionVelocity,
                    const Vec3& velocity)
{
    const float d = distance(p);
    if (d > 0.0f) return velocity;
    if (d < -c) return twoD ? Vec3{0, 0, velocity[2]} : Vec3{0, 0, 0};
    Vec3 gradient{};
    for (int axis = 0; axis < (twoD ? 2 : 3); ++axis) {
        Vec3 offset{0, 0, 0};
        offset[axis] = 1.5f * g[axis];
        gradient[axis] = distance(Add(p, offset)) - distance(Sub(p, offset));
    }
    const float m = Length(gradient);
    const Vec3 n = m > 1e-20f ? Scale(gradient, 1.0f / m) : Vec3{0, 0, 0};
    Vec3 v = velocity;
    if (twoD) v[2] = 0.0f;
    const float s = Dot(n, v);
    if (!(s < 0.0f)) return velocity;
    Vec3 out = Scale(Sub(v, Scale(n, 2.0f * s)), collisionVelocity);
    if (twoD) out[2] = velocity[2];
    return out;
}

} // namespace TessTest::FieldAffectorReference

#pragma once
// CPU references of the object deformation passes: the same formulas the
// compute passes run, written plainly, for the tests and the benchmark.
// Positions are float4 (x, y, z, w); matrices are given as rows applied to
// (x, y, z, 1) the way the effect reads its buffers.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::DeformReference {

using F4 = std::array<float, 4>;
using F3 = std::array<float, 3>;

inline F3 Sub(const F3& a, const F3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline F3 Add(const F3& a, const F3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline F3 Scale(const F3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float Dot(const F3& a, const F3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline F3 Cross(const F3& a, const F3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float Length(const F3& a) { return std::sqrt(Dot(a, a)); }
inline F3 Normalize(const F3& a) { const float l = Length(a); return l > 0 ? Scale(a, 1.0f / l) : a; }
inline F3 Xyz(const F4& a) { return {a[0], a[1], a[2]}; }
inline F3 Rows(const float* rows, const F3& v) // three rows of four
{
    F3 out{};
    for (int r = 0; r < 3; ++r) out[r] = rows[4 * r] * v[0] + rows[4 * r + 1] * v[1] + rows[4 * r + 2] * v[2] + rows[4 * r + 3];
    return out;
}

// Skinning: bone indices as two words of 16-bit halves, weights as bytes;
// joints as four rows each (row 3's last element 0 skips the joint).
inline std::vector<F4> Skin(const std::vector<F4>& rest, const std::vector<uint32_t>& boneIndices,
                            const std::vector<uint32_t>& boneWeights, const std::vector<float>& joints)
{
    const uint32_t jointCount = uint32_t(joints.size() / 16);
    std::vector<F4> out(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const F3 v = Xyz(rest[i]);
        F4 f = {v[0] * 1e-6f, v[1] * 1e-6f, v[2] * 1e-6f, 1e-6f};
        F4 k = {0, 0, 0, 0};
        bool any = false;
        for (uint32_t n = 0; n < 4; ++n) {
            const uint32_t word = boneIndices[2 * i + n / 2];
            const uint32_t joint = (word >> ((n & 1) * 16)) & 0xFFFF;
            const float weight = float((boneWeights[i] >> (n * 8)) & 0xFF) / 255.0f;
            any = any || weight > 0;
            if (joint >= jointCount) continue;
            const float e = weight * joints[16 * joint + 15];
            const F3 p = Rows(&joints[16 * joint], v);
            for (int c = 0; c < 3; ++c) k[c] += p[c] * e;
            k[3] += e;
        }
        if (jointCount > 0 && (k[3] <= 0 || !any)) {
            const F3 p = Rows(&joints[0], v);
            for (int c = 0; c < 3; ++c) k[c] += p[c] * 1e-6f;
            k[3] += 1e-6f;
        }
        for (int c = 0; c < 3; ++c) out[i][c] = (f[c] + k[c]) / (f[3] + k[3]);
        out[i][3] = rest[i][3];
    }
    return out;
}

// Smoothing by the neighbour lists (first, count per point).
inline std::vector<F4> Smooth(const std::vector<F4>& p, const std::vector<uint32_t>& list,
                              const std::vector<uint32_t>& indices, const std::vector<float>& weights, float s)
{
    std::vector<F4> out(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        F4 sum = {4 * p[i][0], 4 * p[i][1], 4 * p[i][2], 4 * p[i][3]};
        for (uint32_t n = 0; n < list[2 * i + 1]; ++n)
            for (int c = 0; c < 4; ++c) sum[c] += p[indices[list[2 * i] + n]][c];
        const float w = i < weights.size() ? weights[i] : 0.0f, w4 = w * w * w * w;
        for (int c = 0; c < 4; ++c) {
            const float a = sum[c] / (4.0f + float(list[2 * i + 1]));
            const float r = a + w4 * (p[i][c] - a);
            out[i][c] = p[i][c] + s * (r - p[i][c]);
        }
    }
    return out;
}

// The corner-pair normal sum of a point; with a facing normal, pairs
// leaning further than the threshold are left out.
inline F3 NormalSum(const std::vector<F4>& p, const std::vector<uint32_t>& list, const std::vector<uint32_t>& pairs,
                    uint32_t point, const F3* facing, float threshold)
{
    F3 sum{0, 0, 0};
    const F3 q = Xyz(p[point]);
    for (uint32_t n = 0; n < list[2 * point + 1]; ++n) {
        const uint32_t k = list[2 * point] + n;
        const F3 u = Sub(Xyz(p[pairs[2 * k]]), q), v = Sub(Xyz(p[pairs[2 * k + 1]]), q);
        const F3 c = Cross(u, v);
        const float m = std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]);
        if (m <= 1e-8f) continue;
        const F3 n1 = Normalize(Cross(Normalize(u), Normalize(v)));
        if (facing && Dot(n1, *facing) < threshold) continue;
        sum = Add(sum, Scale(n1, m));
    }
    return sum;
}

inline F4 FinishNormal(const F3& sum)
{
    if (Length(sum) <= 1e-8f) return {0, 1, 0, 0};
    const F3 n = Normalize(sum);
    return {n[0], n[1], n[2], 0};
}

inline std::vector<F4> Normals(const std::vector<F4>& p, const std::vector<uint32_t>& list,
                               const std::vector<uint32_t>& pairs)
{
    std::vector<F4> out(p.size());
    for (uint32_t i = 0; i < p.size(); ++i) out[i] = FinishNormal(NormalSum(p, list, pairs, i, nullptr, 0));
    return out;
}

inline F3 FaceNormal(const F3& p0, const F3& p1, const F3& p2)
{
    return Normalize(Cross(Normalize(Sub(p1, p0)), Normalize(Sub(p2, p0))));
}

inline std::vector<F4> IndexedNormals(const std::vector<F4>& p, const std::vector<uint32_t>& list,
                                      const std::vector<uint32_t>& pairs, const std::vector<uint32_t>& triangles,
                                      float angleDegrees)
{
    const float threshold = std::fmin(std::cos(angleDegrees * 3.14159265f / 180.0f), 0.999f);
    std::vector<F4> out(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const size_t b = i - i % 3;
        const F3 f = FaceNormal(Xyz(p[triangles[b]]), Xyz(p[triangles[b + 1]]), Xyz(p[triangles[b + 2]]));
        out[i] = FinishNormal(NormalSum(p, list, pairs, triangles[i], &f, threshold));
    }
    return out;
}

// uvs: two floats per triangle corner; normals: per corner.
inline std::vector<F4> IndexedTangents(const std::vector<F4>& p, const std::vector<uint32_t>& triangles,
                                       const std::vector<float>& uvs, const std::vector<F4>& normals)
{
    std::vector<F4> out(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const size_t b = i - i % 3;
        const F3 p0 = Xyz(p[triangles[b]]);
        const F3 e1 = Sub(Xyz(p[triangles[b + 1]]), p0), e2 = Sub(Xyz(p[triangles[b + 2]]), p0);
        const float s1 = uvs[2 * (b + 1)] - uvs[2 * b], t1 = uvs[2 * (b + 1) + 1] - uvs[2 * b + 1];
        const float s2 = uvs[2 * (b + 2)] - uvs[2 * b], t2 = uvs[2 * (b + 2) + 1] - uvs[2 * b + 1];
        const float d = s1 * t2 - s2 * t1;
        const float r = std::fabs(d) > 1e-5f ? 1.0f / d : 1.0f;
        const F3 T = Scale(Sub(Scale(e1, t2), Scale(e2, t1)), r);
        const F3 B = Scale(Sub(Scale(e2, s1), Scale(e1, s2)), r);
        const F3 n = Xyz(normals[i]);
        const F3 t = Normalize(Sub(T, Scale(n, Dot(n, T))));
        out[i] = {t[0], t[1], t[2], Dot(Cross(T, n), B) < 0 ? -1.0f : 1.0f};
    }
    return out;
}


// ---- what every deformer kernel shares

// A point times a matrix of four rows (row vectors: (x, y, z, 1) x M).
using M4 = std::array<float, 16>;
inline M4 Identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
inline F3 MulPoint(const F3& v, const M4& m)
{
    F3 out{};
    for (int c = 0; c < 3; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + m[12 + c];
    return out;
}
inline M4 Translation4(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// The falloff as the effects get it (the range already kept at least
// 0.001 beyond the inner range, the power at least 0.001).
struct Falloff {
    M4 transform = Identity4();
    bool enabled = true;
    float inner = 0.0f;
    float range = 20.0f;
    float power = 1.0f;
    bool invert = false;
    float blend = 1.0f;
};

// The curve at q without the blend amount.
inline float FalloffCurve(const Falloff& f, const F3& q)
{
    if (!f.enabled) return 1.0f;
    const float d = Length(MulPoint(q, f.transform));
    const float t = std::fmax(d - f.inner, 0.0f) / (f.range - f.inner);
    float a = std::fmin(std::fmax(1.0f - t, 0.0f), 1.0f);
    a = a > 0.0f ? std::exp2(f.power * std::log2(a)) : 0.0f;
    return f.invert ? 1.0f - a : a;
}
inline float FalloffFactor(const Falloff& f, const F3& q) { return FalloffCurve(f, q) * f.blend; }

// A vertex's weight-map factor: 1 - its weight in map `selected` - 1 (the
// last entry wins), 1 for selected 0. countOffset: (count, first) per
// vertex; entries: (map, weight bits) pairs.
inline float WeightFactor(const std::vector<int32_t>& countOffset, const std::vector<int32_t>& entries, int selected,
                          uint32_t vertex)
{
    if (selected <= 0 || 2 * vertex + 1 >= countOffset.size()) return 1.0f;
    const int32_t count = countOffset[2 * vertex], first = countOffset[2 * vertex + 1];
    float w = 0.0f;
    for (int32_t e = first; count > 0 && first >= 0 && e < first + count && size_t(2 * e + 1) < entries.size(); ++e)
        if (entries[size_t(2 * e)] == selected - 1) {
            const int32_t bits = entries[size_t(2 * e + 1)];
            float value;
            static_assert(sizeof(value) == sizeof(bits));
            __builtin_memcpy(&value, &bits, sizeof(value));
            w = value;
        }
    return std::fmin(std::fmax(1.0f - w, 0.0f), 1.0f);
}

// The point hash of the random terms, and its [0, 1) value.
inline uint32_t PointHash(uint32_t h)
{
    h = (h << 13) ^ h;
    return h * (h * h * 15731u + 789221u) + 1376312589u;
}
inline float PointHashUnit(uint32_t seed) { return float(PointHash(seed) & 0x7FFFFFFFu) * (1.0f / 2147483648.0f); }

// A 4 x 4 grid of points in the xz plane over (-1.5, 0, -1.5)..(1.5, 0, 1.5),
// normals +y: the fixture of the deformer kernels.
inline std::vector<F4> GridPoints()
{
    std::vector<F4> p;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) p.push_back({float(x) - 1.5f, 0.0f, float(z) - 1.5f, 1.0f});
    return p;
}

// The ripple sum at distance d and time tau: a main wave and three echoes.
// period: speed x repeat rate as the kernels divide by it.
inline float RippleWave(float t, float d, float f, float e, float speed, float scale, float period)
{
    const float front = 1.0f - std::fabs(std::sin(3.141f * (t * speed - d) / period));
    const float shaped = front > 0.0f ? std::exp2(e * std::log2(front)) : 0.0f;
    return std::cos((t * speed * speed + d) * scale * f) * shaped;
}
inline float RippleSum(float d, float tau, float speed, float scale, float period, float peak)
{
    return RippleWave(std::fmax(tau, 0.0f), d, 24.92f, peak, speed, scale, period) +
           RippleWave(std::fmax(tau - 0.25f, 0.0f), d, 12.46f, 0.9f * peak, speed, scale, period) +
           RippleWave(std::fmax(tau - 0.5f, 0.0f), d, 6.23f, 0.8f * peak, speed, scale, period) +
           RippleWave(std::fmax(tau - 0.75f, 0.0f), d, 3.115f, 0.6f * peak, speed, scale, period);
}

// Entry i of the distortion deformer's random table with offset k, in
// 32-bit float arithmetic.
inline float DistortionTableEntry(uint32_t i, uint32_t k)
{
    uint32_t a = ((i + k) ^ 0xBC602Fu) * 0x9E3779B9u;
    a = a ^ (a >> 26) ^ (a << 6);
    a = a * 0x9E3779B9u;
    a = a + ((a >> 12) ^ (a << 5));
    return float(a) * 2.0f * (1.0f / 4294967296.0f) - 1.0f;
}

} // namespace TessTest::DeformReference

/*
 * Recomputes shader noise on the CPU, so that a test can compare values point by point. The
 * lattice noises share one scheme: floor the point to an integer cell, look up or hash the cells
 * around it, then blend the contributions or keep the nearest. The fractal functions sum one of
 * these noises over octaves and leave the sum unnormalised. The basic hashes and the value noise
 * come from ProceduralReference, so a change there moves the results here. TextureNoise holds the
 * one piece of state, texels filled at construction; the free functions depend on their arguments
 * alone.
 */
#pragma once
// CPU twins of the functions the generated meshing code calls from the
// shared shader headers (texture fractal noise, simplex fractal noise in 3D
// and 4D, jittered cellular noise, the integer hash, the hash-noise fractal,
// random directions, quaternion rotation, B-spline sampling), written in
// 32-bit floats the way the headers compute them, plus the pyroclastic cell
// volume and the Voronoi point generator. The texture noise reads the shared
// 8 x 8 x 8 noise volume's texels.

#include "../ProceduralShadingReference.h"

#include "fwd/familybase/NoiseTextures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::MeshingReference {

using ProceduralReference::Float3;
using ProceduralReference::HashUInt;
using ProceduralReference::Lerp;
using ProceduralReference::RandomFloat;
using ProceduralReference::ValueNoise;
using Float4 = std::array<float, 4>;

inline float Dot3(const Float3& a, const Float3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Dot4(const Float4& a, const Float4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// ---- texture noise over the shared volume
class TextureNoise {
public:
    // The buffer must have its full size before the body fills it through a raw pointer. Texel
    // reads up to index 511 * 4, four floats per texel.
    TextureNoise() : m_texels(Tessarine::Fwd::NoiseTextures::kVolumeSize * 64 * 4)
    {
        Tessarine::Fwd::NoiseTextures::Noise3DTexels(m_texels.data());
    }
    // Masking with 7 repeats the volume every 8 texels and also works for negative coordinates: -1
    // & 7 is 7, where % would give -1. The factor 4 steps over whole texels, so the first channel
    // is read.
    float Texel(int x, int y, int z) const
    {
        const int k = (x & 7) + 8 * (y & 7) + 64 * (z & 7);
        return m_texels[size_t(k) * 4];
    }
    // The first of FastNoise's four answers.
    float Noise(const Float3& p) const
    {
        int c[3];
        float u[3];
        for (int i = 0; i < 3; ++i) {
            const float cell = std::floor(p[i]);
            c[i] = int(cell);
            const float f = p[i] - cell;
            // The quintic fade has zero first and second derivatives at 0 and 1, so neighbouring
            // cells join without visible creases. The fraction is taken from the floor, which
            // keeps it in 0..1 for negative points too.
            u[i] = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
        }
        auto t = [&](int dx, int dy, int dz) { return Texel(c[0] + dx, c[1] + dy, c[2] + dz); };
        const float x00 = Lerp(t(0, 0, 0), t(1, 0, 0), u[0]), x10 = Lerp(t(0, 1, 0), t(1, 1, 0), u[0]);
        const float x01 = Lerp(t(0, 0, 1), t(1, 0, 1), u[0]), x11 = Lerp(t(0, 1, 1), t(1, 1, 1), u[0]);
        return Lerp(Lerp(x00, x10, u[1]), Lerp(x01, x11, u[1]), u[2]) * 2.0f - 1.0f;
    }
    // The point is a by-value copy that is scaled in place from octave to octave. With the default
    // gain, four octaves have amplitudes summing to 1.875, so the result can leave -1..1. Zero
    // octaves give 0.
    float Fbm(Float3 p, int octaves, float lacunarity = 2.0f, float gain = 0.5f) const
    {
        float sum = 0.0f, amplitude = 1.0f;
        for (int i = 0; i < octaves; ++i) {
            sum += amplitude * Noise(p);
            for (float& v : p) v *= lacunarity;
            amplitude *= gain;
        }
        return sum;
    }

private:
    std::vector<float> m_texels;
};

// ---- simplex noise
inline uint32_t SimplexHash3(int x, int y, int z)
{
    // The casts to unsigned make negative cells wrap modulo 2^32 instead of overflowing a signed
    // product, which would be undefined.
    return HashUInt(uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(z) * 0xcb1ab31fu);
}
inline uint32_t SimplexHash4(const std::array<int, 4>& c)
{
    return HashUInt(uint32_t(c[0]) * 0x8da6b343u ^ uint32_t(c[1]) * 0xd8163841u ^ uint32_t(c[2]) * 0xcb1ab31fu
                    ^ uint32_t(c[3]) * 0x165667b1u);
}
inline Float3 SimplexGradient3(uint32_t h)
{
    // Picks one of the twelve cube edge directions: k's range chooses the axis left at zero, its
    // two low bits the signs. For h = 6, a is 1 and b is -1, giving {1, 0, -1}.
    const uint32_t k = h % 12u;
    const float a = (k & 1u) ? -1.0f : 1.0f, b = (k & 2u) ? -1.0f : 1.0f;
    if (k < 4u) return {a, b, 0};
    if (k < 8u) return {a, 0, b};
    return {0, a, b};
}
inline Float4 SimplexGradient4(uint32_t h)
{
    // The top two bits of k choose the zero component and the low three the signs, 32 directions
    // in all. For h = 45, k is 13 and zero is 1, giving {-1, 0, 1, -1}.
    const uint32_t k = h % 32u, zero = k >> 3;
    const float a = (k & 1u) ? -1.0f : 1.0f, b = (k & 2u) ? -1.0f : 1.0f, c = (k & 4u) ? -1.0f : 1.0f;
    if (zero == 0u) return {0, a, b, c};
    if (zero == 1u) return {a, 0, b, c};
    if (zero == 2u) return {a, b, 0, c};
    return {a, b, c, 0};
}

inline float SimplexNoise3D(const Float3& p)
{
    const float F3 = 1.0f / 3.0f, G3 = 1.0f / 6.0f;
    // Adding s skews space so that the simplices become slices of unit cubes and floor finds the
    // cube. Subtracting t below undoes the skew for the cell's origin, leaving x0 as the offset
    // from it.
    const float s = (p[0] + p[1] + p[2]) * F3;
    int cell[3];
    float cellF[3];
    for (int i = 0; i < 3; ++i) {
        cellF[i] = std::floor(p[i] + s);
        cell[i] = int(cellF[i]);
    }
    const float t = (cellF[0] + cellF[1] + cellF[2]) * G3;
    const Float3 x0 = {p[0] - (cellF[0] - t), p[1] - (cellF[1] - t), p[2] - (cellF[2] - t)};
    std::array<int, 3> s1, s2;
    // Sorting the offsets selects one of the cube's six tetrahedra: s1 steps along the largest
    // component, s2 along the two largest. For x0 = (0.1, 0.3, 0.2), s1 is {0, 1, 0} and s2 is {0,
    // 1, 1}.
    if (x0[0] >= x0[1]) {
        if (x0[1] >= x0[2]) s1 = {1, 0, 0}, s2 = {1, 1, 0};
        else if (x0[0] >= x0[2]) s1 = {1, 0, 0}, s2 = {1, 0, 1};
        else s1 = {0, 0, 1}, s2 = {1, 0, 1};
    } else {
        if (x0[1] < x0[2]) s1 = {0, 0, 1}, s2 = {0, 1, 1};
        else if (x0[0] < x0[2]) s1 = {0, 1, 0}, s2 = {0, 1, 1};
        else s1 = {0, 1, 0}, s2 = {1, 1, 0};
    }
    const std::array<int, 3> steps[4] = {{0, 0, 0}, s1, s2, {1, 1, 1}};
    float n = 0.0f;
    for (int i = 0; i < 4; ++i) {
        Float3 x;
        for (int c = 0; c < 3; ++c) x[c] = x0[c] - float(steps[i][c]) + float(i) * G3;
        const float w = 0.6f - Dot3(x, x);
        // A corner too far away adds nothing. The test is needed because the fourth power would
        // turn a negative w into a positive weight.
        if (w > 0.0f) {
            const float w2 = w * w;
            n += w2 * w2
                 * Dot3(SimplexGradient3(
                                SimplexHash3(cell[0] + steps[i][0], cell[1] + steps[i][1], cell[2] + steps[i][2])),
                        x);
        }
    }
    return 32.0f * n;
}

inline float SimplexNoise4D(const Float4& p)
{
    const float F4 = 0.30901699437f, G4 = 0.13819660113f;
    const float s = (p[0] + p[1] + p[2] + p[3]) * F4;
    Float4 cellF;
    std::array<int, 4> cell;
    for (int i = 0; i < 4; ++i) {
        cellF[i] = std::floor(p[i] + s);
        cell[i] = int(cellF[i]);
    }
    const float t = (cellF[0] + cellF[1] + cellF[2] + cellF[3]) * G4;
    Float4 x0;
    for (int i = 0; i < 4; ++i) x0[i] = p[i] - (cellF[i] - t);
    int rank[4];
    // Each pair is compared once with > and once with >=, so exactly one side scores even on a tie
    // and the ranks stay a permutation of 0..3. Four equal offsets give ranks 0, 1, 2, 3. Corner i
    // therefore steps on exactly i axes.
    rank[0] = (x0[0] > x0[1]) + (x0[0] > x0[2]) + (x0[0] > x0[3]);
    rank[1] = (x0[1] >= x0[0]) + (x0[1] > x0[2]) + (x0[1] > x0[3]);
    rank[2] = (x0[2] >= x0[0]) + (x0[2] >= x0[1]) + (x0[2] > x0[3]);
    rank[3] = (x0[3] >= x0[0]) + (x0[3] >= x0[1]) + (x0[3] >= x0[2]);
    float n = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // Corner i steps on the components of rank at least 4 - i.
        std::array<int, 4> step{};
        Float4 x;
        for (int c = 0; c < 4; ++c) {
            step[c] = i == 0 ? 0 : (i == 4 ? 1 : int(rank[c] >= 4 - i));
            x[c] = x0[c] - float(step[c]) + float(i) * G4;
        }
        float w = 0.6f - Dot4(x, x);
        if (w > 0.0f) {
            w *= w;
            std::array<int, 4> corner;
            for (int c = 0; c < 4; ++c) corner[c] = cell[c] + step[c];
            n += w * w * Dot4(SimplexGradient4(SimplexHash4(corner)), x);
        }
    }
    return 27.0f * n;
}

inline float FbmSnoise3(const Float3& p, int octaves, float lacunarity = 2.0f, float gain = 0.5f)
{
    // The frequency multiplies the original point in each octave, unlike TextureNoise::Fbm, which
    // rescales the point itself. The two can round differently for a lacunarity that is not a
    // power of two.
    float sum = 0.0f, amplitude = 1.0f, frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * SimplexNoise3D({p[0] * frequency, p[1] * frequency, p[2] * frequency});
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

inline float FbmSnoise4(const Float4& p, int octaves, float lacunarity = 2.0f, float gain = 0.5f)
{
    float sum = 0.0f, amplitude = 1.0f, frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * SimplexNoise4D({p[0] * frequency, p[1] * frequency, p[2] * frequency, p[3] * frequency});
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// ---- cellular noise
inline float WorleyUnit(uint32_t v) { return float(HashUInt(v) >> 8) * (1.0f / 16777216.0f); }
inline Float3 WorleyFeature3(int x, int y, int z)
{
    // One hash covers the cell, and two xor constants derive the other coordinates from it.
    // WorleyUnit keeps 24 bits, which a float holds exactly, so its values lie in [0, 1).
    const uint32_t h = HashUInt(uint32_t(x) * 0x9e3779b1u ^ HashUInt(uint32_t(y) ^ HashUInt(uint32_t(z))));
    return {float(x) + WorleyUnit(h), float(y) + WorleyUnit(h ^ 0x5bd1e995u), float(z) + WorleyUnit(h ^ 0x27d4eb2du)};
}

inline std::array<float, 2> Worley3D(const Float3& p, float jitter, bool manhattan)
{
    const float j = std::clamp(jitter, 0.0f, 1.0f);
    const int cx = int(std::floor(p[0])), cy = int(std::floor(p[1])), cz = int(std::floor(p[2]));
    float f1 = 1e9f, f2 = 1e9f;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                const int c[3] = {cx + x, cy + y, cz + z};
                const Float3 feature = WorleyFeature3(c[0], c[1], c[2]);
                Float3 d;
                for (int i = 0; i < 3; ++i) {
                    const float centre = float(c[i]) + 0.5f;
                    // Jitter slides the feature between the cell centre (0) and its hashed place
                    // (1). In cell 2, a feature at 2.9 with jitter 0.5 lands at 2.7.
                    d[i] = centre + (feature[i] - centre) * j - p[i];
                }
                const float dist =
                        manhattan ? std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) : std::sqrt(Dot3(d, d));
                // The old nearest must move to f2 before f1 is overwritten. The comma keeps both
                // assignments in one statement, so the else still binds.
                if (dist < f1) f2 = f1, f1 = dist;
                else if (dist < f2) f2 = dist;
            }
    return {f1, f2};
}

// ---- hashes
inline int32_t IRand(int32_t n)
{
    // Unsigned arithmetic makes the overflowing products wrap. The final mask clears the sign bit,
    // so the result is never negative; n = 0 gives 1376312589.
    uint32_t u = uint32_t(n);
    u = (u << 13) ^ u;
    return int32_t((u * (u * u * 15731u + 789221u) + 1376312589u) & 0x7fffffffu);
}

inline float FbmHashNoise(Float3 p, int octaves, float lacunarity = 2.0f, float gain = 0.5f)
{
    float sum = 0.0f, amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(p);
        for (float& v : p) v *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

inline Float3 GenerateRandomisedDirection(uint32_t seed)
{
    // Seed s uses the hash inputs 2s + 1 and 2s + 2, so neighbouring seeds share none. A uniform z
    // with a uniform angle covers the sphere evenly, and the clamp below keeps rounding from
    // putting a negative number under the root.
    const float z = RandomFloat(seed * 2u + 1u) * 2.0f - 1.0f;
    const float angle = RandomFloat(seed * 2u + 2u) * 6.28318530718f;
    const float r = std::sqrt(std::clamp(1.0f - z * z, 0.0f, 1.0f));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

// v + w t + q x t with t = 2 q x v.
inline Float3 RotatePointByQuaternion(const Float3& v, const Float4& q)
{
    auto cross = [](const Float3& a, const Float3& b) {
        return Float3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    // The quaternion is stored x, y, z, w and must have unit length, or the point is distorted.
    // For q = (0, 0, 0.7071, 0.7071), the point (1, 0, 0) turns to (0, 1, 0).
    const Float3 qv = {q[0], q[1], q[2]};
    Float3 t = cross(qv, v);
    for (float& c : t) c *= 2.0f;
    const Float3 u = cross(qv, t);
    return {v[0] + q[3] * t[0] + u[0], v[1] + q[3] * t[1] + u[1], v[2] + q[3] * t[2] + u[2]};
}

// The cubic B-spline filtered value of a repeating w x h image of RGBA
// floats (rows top first) at uv, summed over its sixteen texels.
inline Float4 SampleBicubic2D(const std::vector<Float4>& texels, int w, int h, float u, float v)
{
    // The four weights sum to 1 for every f. At f = 0 they are 1/6, 4/6, 1/6 and 0, so the filter
    // smooths even exactly on a texel centre.
    auto weights = [](float f) {
        const float f2 = f * f, f3 = f2 * f;
        return std::array<float, 4>{(1.0f - 3.0f * f + 3.0f * f2 - f3) / 6.0f, (4.0f - 6.0f * f2 + 3.0f * f3) / 6.0f,
                                    (1.0f + 3.0f * f + 3.0f * f2 - 3.0f * f3) / 6.0f, f3 / 6.0f};
    };
    // The half texel shift puts whole numbers on texel centres. With w = 4 and u = 0.5, tx is 1.5,
    // so columns 0 to 3 are summed.
    const float tx = u * float(w) - 0.5f, ty = v * float(h) - 0.5f;
    const float bx = std::floor(tx), by = std::floor(ty);
    const auto wx = weights(tx - bx), wy = weights(ty - by);
    Float4 sum{};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int x = ((int(bx) - 1 + i) % w + w) % w, y = ((int(by) - 1 + j) % h + h) % h;
            for (int c = 0; c < 4; ++c) sum[c] += wx[i] * wy[j] * texels[size_t(y * w + x)][c];
        }
    return sum;
}

// ---- the pyroclastic cell volume: texel (x, y, z) of a side^3 volume
inline int PyroclasticCellCount(float blobSize)
{
    // A size of 0.125 gives 4 cells per side, sizes above 0.5 give 1, and sizes of 1/32 or less
    // give 16. The lower bound on the size avoids dividing by zero.
    return int(std::clamp(std::floor(0.5f / std::max(blobSize, 1e-4f)), 1.0f, 16.0f));
}

inline float PyroclasticCell(int x, int y, int z, int side, float blobSize, float time, float rate)
{
    const int n = PyroclasticCellCount(blobSize);
    const float invN = 1.0f / float(n);
    const Float3 p = {(float(x) + 0.5f) / float(side), (float(y) + 0.5f) / float(side),
                      (float(z) + 0.5f) / float(side)};
    int cell[3];
    for (int i = 0; i < 3; ++i) cell[i] = int(std::floor(p[i] * float(n)));
    float strongest = 0.0f;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int c[3] = {cell[0] + dx, cell[1] + dy, cell[2] + dz};
                int wrapped[3];
                // The hash takes the wrapped cell while the centre below uses the unwrapped one,
                // which makes the volume tile. With n = 4, cell -1 borrows the blob of cell 3 but
                // places it just outside the left edge.
                for (int i = 0; i < 3; ++i) wrapped[i] = ((c[i] % n) + n) % n;
                const uint32_t h = ProceduralReference::HashUInt3(wrapped[0], wrapped[1], wrapped[2]);
                const float phase = time * rate;
                float d2 = 0.0f;
                const float radius = (0.6f + 0.4f * RandomFloat(h)) * invN;
                for (int i = 0; i < 3; ++i) {
                    // Each axis hashes its own starting phase, so the blob wanders around its cell
                    // centre by at most 0.35 of a cell as time advances.
                    const float swing = std::sin(6.28318530718f * RandomFloat(h ^ uint32_t(i + 1)) + phase);
                    const float centre = (float(c[i]) + 0.5f + 0.35f * swing) * invN;
                    const float d = (p[size_t(i)] - centre) / radius;
                    d2 += d * d;
                }
                const float k = std::clamp(1.0f - d2, 0.0f, 1.0f);
                // Taking the maximum instead of a sum keeps the strength within 0..1 where blobs
                // overlap. The negated result therefore runs from -1 at a blob's centre to 0
                // outside.
                strongest = std::max(strongest, k * k);
            }
    return -strongest;
}

} // namespace TessTest::MeshingReference

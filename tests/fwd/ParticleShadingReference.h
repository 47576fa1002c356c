/*
 * Each shading member is a struct whose public fields a test fills in, or a free function taking
 * the same settings as arguments. Most take the incoming colour s and return the shaded one,
 * unclamped and unrounded. Distance, Lighting, Noise and Attribute first derive a colour and a
 * weight from the particle's place or motion, then pass them to the shared Blend. Density and
 * VoxelCone depend on the other particles too, so Build must fill their grids before Shade or
 * Light reads them. VoxelCone stops at the light sum and leaves combining it with s to the caller.
 */
#pragma once
// CPU evaluations of the particle shading kernels, written from their
// descriptions, for the GPU tests to compare against: what each member
// makes of one particle's shading colour. Row vectors: a point p maps to
// p x M. Shading colours travel as half floats; ToHalf rounds a value the
// way the GPU stores it.

#include "ParticleAffectorReference.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::ShadingReference {

using AffectorReference::V3;
using AffectorReference::V4;
using AffectorReference::Saturate;

// None of the evaluations below round their result, so a caller comparing with a stored colour
// applies this round trip itself.
inline float ToHalf(float x) { return Tessarine::Core::HalfToFloat(Tessarine::Core::FloatToHalf(x)); }
inline V4 ToHalf(const V4& c) { return {ToHalf(c[0]), ToHalf(c[1]), ToHalf(c[2]), ToHalf(c[3])}; }

// 0 at birth, 1 at death.
inline float Age(float remaining, float lifespan)
{
    // A lifespan of zero or less counts as fully aged, which also avoids the division. With 5 s
    // remaining of 20 the age is 0.75; a negative remaining gives 1.
    return lifespan > 0.0f ? 1.0f - Saturate(remaining / lifespan) : 1.0f;
}

// A table of entries for 0 to 1 read linearly at a in [0, 1] (the kernels
// sample texel centres: entry i stands for i / (n - 1)).
inline V4 SampleEntries(const std::vector<V4>& table, float a)
{
    // The table must hold at least one entry, since n - 1 is the upper bound of the clamps below.
    const int n = int(table.size());
    const float x = Saturate(a) * float(n - 1);
    const float f0 = std::floor(x);
    const float f = x - f0;
    // At a = 1, f0 is already n - 1, so the second index is clamped back onto the last entry. With
    // 256 entries and a = 0.5, x is 127.5 and entries 127 and 128 count half each.
    const int i0 = std::clamp(int(f0), 0, n - 1), i1 = std::clamp(int(f0) + 1, 0, n - 1);
    V4 r;
    for (int c = 0; c < 4; ++c) r[c] = table[size_t(i0)][c] * (1.0f - f) + table[size_t(i1)][c] * f;
    return r;
}

// ---- life colour

struct LifeColour {
    // One colour per key age in Entry; sharpness sets how fast a key fades away from its age and
    // scales sets its peak.
    V4 keys[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float sharpness[4] = {8, 8, 8, 8};
    float scales[4] = {1, 1, 1, 1};
    float weight = 1.0f;

    V4 Entry(uint32_t i) const
    {
        static const float ages[4] = {0.0f, 0.3f, 0.6f, 0.9f};
        // Dividing by 255 puts entry 255 at age 1, matching the n - 1 spacing that SampleEntries
        // assumes for the 256 entries of Table.
        const float t = float(i) / 255.0f;
        V4 e = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            // The key weights are not normalised, so overlapping keys add up. With the defaults,
            // age 0 gives 1 + 0.091 + 0.008 + 0.001, about 1.1 rather than 1.
            const float w = scales[k] * std::exp(-sharpness[k] * std::fabs(t - ages[k]));
            for (int c = 0; c < 4; ++c) e[c] += keys[k][c] * w;
        }
        return e;
    }
    std::vector<V4> Table() const
    {
        std::vector<V4> table;
        for (uint32_t i = 0; i < 256; ++i) table.push_back(Entry(i));
        return table;
    }
    V4 Shade(const V4& s, float remaining, float lifespan) const
    {
        // The table is rebuilt on each call, so changed keys take effect at once. Going through
        // it, instead of evaluating the exponentials at the exact age, keeps the interpolation
        // error of a baked table.
        const V4 t = SampleEntries(Table(), Age(remaining, lifespan));
        V4 r = s;
        // Only the colour moves towards the table; the table's alpha is computed but not used.
        for (int c = 0; c < 3; ++c) r[c] = s[c] + (t[c] - s[c]) * weight;
        return r;
    }
};

} // namespace TessTest::ShadingReference

namespace TessTest::ShadingReference {

// ---- keyed colour: table is the node's baked table (1024 entries over
// maxKeyTime seconds)

inline V4 KeyedColour(const std::vector<V4>& table, float maxKeyTime, int mode, int blend, const V4& s,
                      float remaining, float lifespan)
{
    // Mode 0 looks up by seconds lived, the others by age from 0 to 1. Both are divided by
    // maxKeyTime, so with maxKeyTime 2 an age of 1 reads the middle of the table.
    const float k = mode == 0 ? lifespan - remaining : Age(remaining, lifespan);
    // The floor of 0.001 avoids a division by zero; times past maxKeyTime are clamped by
    // SampleEntries to the last entry.
    const V4 key = SampleEntries(table, k / std::max(maxKeyTime, 0.001f));
    V4 r = s;
    // Alpha is combined as well, unlike in Blend, and there is no weight. An unlisted blend value
    // returns s unchanged.
    for (int c = 0; c < 4; ++c) {
        if (blend == 0) r[c] = s[c] * key[c];
        else if (blend == 1) r[c] = s[c] + key[c];
        else if (blend == 2) r[c] = s[c] - key[c];
    }
    return r;
}

} // namespace TessTest::ShadingReference

namespace TessTest::ShadingReference {

// The spatial members' blend of colour c with weight w into s: 0 multiply
// towards c, 1 add, 2 subtract, 3 blend; 4 sets alpha to alpha4; others
// leave s.
inline V4 Blend(const V4& s, const V3& c, float w, int mode, float alpha4)
{
    V4 r = s;
    for (int i = 0; i < 3; ++i) {
        // Weight 0 leaves s and weight 1 gives s times c. For s = 0.8, c = 0.5 and w = 0.5 the
        // result is 0.8 x 0.75 = 0.6.
        if (mode == 0) r[i] = s[i] * (1.0f + w * (c[i] - 1.0f));
        else if (mode == 1) r[i] = s[i] + w * c[i];
        else if (mode == 2) r[i] = s[i] - w * c[i];
        else if (mode == 3) r[i] = s[i] + (c[i] - s[i]) * w;
    }
    // Here w is not applied, so the caller must work any weighting into alpha4 beforehand.
    if (mode == 4) r[3] = alpha4;
    return r;
}

// ---- distance shading

struct Distance {
    Tessarine::Core::Matrix44 positionTransform; // world to the reference frame
    V4 colour = {1, 0, 0, 1};
    // mode picks the distance measure in Falloff, while blend is the mode number handed to Blend.
    int mode = 0, blend = 0;
    bool invert = false;
    float amount = 1, radius = 1, inner = 0, power = 2;

    // Rises from 0 at inner to 1 at radius, the reverse of RadialFalloff, unless invert is set.
    // With inner 0, radius 1 and power 2, a distance of 0.5 gives 0.25, or 0.75 inverted.
    float Falloff(const V3& drawn) const
    {
        const V3 q = AffectorReference::Point(drawn, positionTransform);
        // Mode 1 measures from the frame's y axis, mode 2 from its z = 0 plane, and other modes
        // from its origin.
        const float d = mode == 1 ? std::sqrt(q[0] * q[0] + q[2] * q[2])
                                  : (mode == 2 ? std::fabs(q[2]) : AffectorReference::Length(q));
        // The small floor turns radius <= inner into a near step at inner instead of a division by
        // zero or a negative range.
        float f = Saturate(std::max(d - inner, 0.0f) / std::max(radius - inner, 0.00001f));
        f = std::pow(f, power);
        return invert ? 1.0f - f : f;
    }
    V4 Shade(const V4& s, const V3& drawn) const
    {
        const float f = Falloff(drawn);
        // The alpha for blend 4 uses the bare falloff, so amount has no influence on it.
        return Blend(s, {colour[0], colour[1], colour[2]}, f * amount, blend, s[3] * f);
    }
};

} // namespace TessTest::ShadingReference

#include "fwd/shaders/common/ShaderSharedStructures.h"

namespace TessTest::ShadingReference {

// ---- lighting shading, from the frame's light record. The record's
// matrices are stored transposed (column by column); the shadow maps hold
// one value (m1, with m2 reading 0).

struct Lighting {
    // Borrowed, not owned; it must be set before Light or Shade, which dereference it without a
    // check.
    const Tessarine::Fwd::ShaderShared::ForwardLightingConstantBufferStruct* record = nullptr;
    float useNormal = 0, amount = 1;
    int blend = 0;
    float shadowMoment = 0; // m1 of every shadow map slice

    // Flag bit 2 selects an inverse square law windowed to reach 0 at outer; otherwise a smooth
    // step falls from 1 at inner to 0 at outer. Power applies to both. With inner 0, outer 10,
    // power 2 and d = 5, the smooth step gives 0.5 and the result is 0.25.
    static float Attenuation(float d, float inner, float outer, float power, uint32_t flags)
    {
        float a;
        if (flags & 2u) {
            const float r = d / std::max(outer, 1e-6f), w = std::max(1.0f - r * r * r * r, 0.0f);
            a = w * w / (d * d + 1.0f);
        } else {
            // When outer is not beyond inner there is no ramp to divide by, so the light cuts off
            // sharply just past inner.
            const float t = outer > inner ? Saturate((d - inner) / (outer - inner)) : (d <= inner ? 0.0f : 1.0f);
            a = 1.0f - std::min(t * t * (3.0f - 2.0f * t), 1.0f);
        }
        return std::pow(std::max(a, 0.0f), power);
    }
    // Blends between ignoring the normal (useNormal 0 gives 1) and full facing (useNormal 1 gives
    // x).
    float Facing(float x) const { return 1.0f + useNormal * (x - 1.0f); }
    static float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static V3 Of(const Tessarine::Fwd::ShaderShared::float3& v) { return {v.x, v.y, v.z}; }
    // p x M for a record matrix stored transposed.
    template <class M>
    static V4 Transform(const V3& p, const M& m)
    {
        // M must be 16 tightly packed floats. Because of the transposed storage, each group of
        // four holds one column of the matrix, and its last float is the translation, added as if
        // p had w = 1.
        const float* t = reinterpret_cast<const float*>(&m);
        V4 r;
        for (int c = 0; c < 4; ++c) r[c] = p[0] * t[c * 4] + p[1] * t[c * 4 + 1] + p[2] * t[c * 4 + 2] + t[c * 4 + 3];
        return r;
    }
    float Shadow(const Tessarine::Fwd::ShaderShared::SpotLight& light, const V3& p) const
    {
        // This index marks a light without a shadow map, which is therefore never darkened.
        if (light.m_shadowMapIndex == 0xFFFFFFFFu) return 1.0f;
        const V4 h = Transform(p, light.m_shadowMapTransform);
        // The w of the transformed point, divided by the far plane, is remapped from 0..1 to -1..1
        // before the exponential warp. The warp equals exp(10 z), as 14.4269505 is 10 / ln 2.
        const float z = h[3] / std::max(light.m_shadowMapFarPlane, 1e-6f) * 2.0f - 1.0f;
        const float e = std::exp2(z * 14.4269505f);
        if (shadowMoment >= e) return 1.0f;
        // With m2 reading 0 the variance m2 - m1 squared is never positive, so the floor of (0.001
        // e) squared decides.
        const float variance = std::max(0.001f * e * 0.001f * e, -shadowMoment * shadowMoment);
        const float q = variance / (variance + (e - shadowMoment) * (e - shadowMoment));
        // Cuts off the lowest tenth and stretches the rest back to 0..1. With shadowMoment 0, q is
        // about 0.000001, so the light is fully blocked.
        return Saturate((q - 0.1f) * 1.11111116f);
    }
    V3 Light(const V3& p, const V3& n) const
    {
        const auto& r = *record;
        V3 sum = {r.m_ambientColour.x, r.m_ambientColour.y, r.m_ambientColour.z};
        auto add = [&sum](const Tessarine::Fwd::ShaderShared::float4& c, float k) {
            sum[0] += c.x * k;
            sum[1] += c.y * k;
            sum[2] += c.z * k;
        };
        // The counts come from the record, so they are capped before they index its light arrays.
        for (uint32_t i = 0; i < std::min(r.m_numDirectionalLights, 4u); ++i) {
            const auto& l = r.m_directionalLights[i];
            // The direction runs from the light towards the scene, hence the minus sign.
            add(l.m_colour, Facing(Saturate(-Dot(n, Of(l.m_direction)))));
        }
        for (uint32_t i = 0; i < std::min(r.m_numPointLights, 16u); ++i) {
            const auto& l = r.m_pointLights[i];
            const V3 v = {l.m_position.x - p[0], l.m_position.y - p[1], l.m_position.z - p[2]};
            const float d = AffectorReference::Length(v);
            // A particle sitting on the light has no direction to it; the zero vector makes the
            // dot product 0, so Facing gives 1 - useNormal instead of NaN.
            const V3 to = d > 1e-6f ? AffectorReference::Scaled(v, 1.0f / d) : V3{0, 0, 0};
            add(l.m_colour, Facing(Saturate(Dot(n, to))) *
                                    Attenuation(d, l.m_attenuationInner, l.m_attenuationOuter, l.m_falloffPower,
                                                l.m_flags));
        }
        for (uint32_t i = 0; i < std::min(r.m_numSpotLights, 16u); ++i) {
            const auto& l = r.m_spotLights[i];
            const V3 v = {l.m_position.x - p[0], l.m_position.y - p[1], l.m_position.z - p[2]};
            const float d = AffectorReference::Length(v);
            const V3 to = d > 1e-6f ? AffectorReference::Scaled(v, 1.0f / d) : V3{0, 0, 0};
            const float c = Saturate(-Dot(to, Of(l.m_direction)));
            // Both spot limits are compared with the cosine c, so range is normally negative. With
            // inner 0.9 and outer 0.7, c = 0.8 gives s = 0.5 and a cone of 0.5, while c = 0.95
            // clamps to s = 0 and full light.
            const float range = l.m_spotAngleOuter - l.m_spotAngleInner;
            const float s = std::fabs(range) > 1e-6f ? Saturate((c - l.m_spotAngleInner) / range)
                                                     : (c >= l.m_spotAngleInner ? 0.0f : 1.0f);
            const float cone = std::max(1.0f - s * s * (3.0f - 2.0f * s), 0.0f);
            add(l.m_colour, Facing(Saturate(Dot(n, to))) *
                                    Attenuation(d, l.m_attenuationInner, l.m_attenuationOuter, l.m_falloffPower,
                                                l.m_flags) *
                                    cone * Shadow(l, p));
        }
        return sum;
    }
    V4 Shade(const V4& s, const V3& p, const V3& n) const
    {
        // Blend's mode 4 would write alpha, so it is mapped to the unused 5 and s comes back
        // unchanged.
        return Blend(s, Light(p, n), amount, blend == 4 ? 5 : blend, s[3]);
    }
};

} // namespace TessTest::ShadingReference

namespace TessTest::ShadingReference {

// ---- image shading: the image colour under the particle (wrap modes
// resolved by the caller; clipped particles are not shaded)

inline V4 ImageShade(const V4& s, const V4& image, int mode, float amount)
{
    V4 r = s;
    for (int c = 0; c < 3; ++c) {
        if (mode == 0) r[c] = s[c] + (s[c] * image[c] - s[c]) * amount;
        else if (mode == 1) r[c] = s[c] + image[c] * amount;
        else if (mode == 2) r[c] = s[c] - image[c] * amount;
        else if (mode == 3) r[c] = s[c] + (image[c] - s[c]) * amount;
        else if (mode == 4) r[c] = s[c] + (image[c] - s[c]) * Saturate(image[3] * amount);
    }
    return r;
}

} // namespace TessTest::ShadingReference

#include "generators/PatternGeneratorReference.h"

namespace TessTest::ShadingReference {

inline float RadialFalloff(float d, float inner, float radius, float power)
{
    // Stays at 1 up to inner and drops to 0 at radius. With inner 10, radius 100 and power 2, a
    // distance of 55 gives 0.5 squared, 0.25.
    const float t = std::min(std::max(d - inner, 0.0f) / std::max(radius - inner, 0.00001f), 1.0f);
    return std::pow(std::max(1.0f - t, 0.0f), power);
}

// ---- noise shading

struct Noise {
    Tessarine::Core::Matrix44 positionTransform;
    V4 colour = {1, 1, 1, 1};
    int blend = 0, octaves = 1, channel = 0;
    float amount = 1, radius = 100, inner = 10, power = 2;
    float scale = 1, rate = 1, lacunarity = 2, gain = 0.5f, intensity = 1, time = 0;
    PatternReference::ImprovedNoise noise;

    float Value(const V3& drawn, float remaining, uint32_t index) const
    {
        const V3 q = AffectorReference::Point(drawn, positionTransform);
        V3 v = q;
        // Channels 1 and 2 drive the noise by remaining life instead of position, with the same
        // value on all three axes.
        if (channel == 1) v = {remaining, remaining, remaining};
        else if (channel == 2) {
            // The hash is scaled so that 2147483648 becomes 10, shifting particles of equal life
            // to different parts of the noise, repeatably for each index.
            const float r = remaining + float(AffectorReference::Hash(index)) * (10.0f / 2147483648.0f);
            v = {r, r, r};
        }
        const PatternReference::Float4 x = {v[0] * scale, v[1] * scale, v[2] * scale, rate * time};
        // Amplitude starts at one half: with gain 0.5, three octaves weigh 0.5, 0.25 and 0.125. An
        // octave count below 1 still gives one octave.
        float sum = 0, frequency = 1, amplitude = 0.5f;
        for (int o = 0; o < std::clamp(octaves, 1, 16); ++o) {
            // The time coordinate is multiplied by frequency too, so with lacunarity above 1 finer
            // octaves also change faster.
            sum += amplitude * noise.Noise4({x[0] * frequency, x[1] * frequency, x[2] * frequency, x[3] * frequency});
            frequency *= lacunarity;
            amplitude *= gain;
        }
        return Saturate(sum * intensity);
    }
    V4 Shade(const V4& s, const V3& drawn, float remaining, uint32_t index) const
    {
        const V3 q = AffectorReference::Point(drawn, positionTransform);
        const float f = RadialFalloff(AffectorReference::Length(q), inner, radius, power);
        const float n = Value(drawn, remaining, index);
        // Here the noise scales the weight, not the colour. Going through Blend would pull s
        // towards n x colour, which darkens it where the noise is low.
        if (blend == 3) {
            V4 r = s;
            for (int c = 0; c < 3; ++c) r[c] = s[c] + (colour[c] - s[c]) * n * f * amount;
            return r;
        }
        return Blend(s, {n * colour[0], n * colour[1], n * colour[2]}, f * amount, blend,
                     s[3] * (1.0f + f * amount * (n - 1.0f)));
    }
};

// ---- attribute shading

struct Attribute {
    Tessarine::Core::Matrix44 worldInverse;
    V3 facing = {1, 0, 0};
    V4 target = {1, 1, 1, 1};
    // Optional and borrowed; when set it must hold at least one texel.
    const std::vector<V4>* ramp = nullptr; // its texels, read linearly between texel centres
    int blend = 0, channel = 0;
    bool absolute = false;
    float amount = 1, radius = 100, inner = 10, power = 2, scale = 1, bias = 0;

    float Value(const V4& motion, float remaining, float lifespan) const
    {
        const V3 m = {motion[0], motion[1], motion[2]};
        const float speed = AffectorReference::Length(m);
        float v = 0;
        switch (channel) {
        case 0: v = m[0]; break;
        case 1: v = m[1]; break;
        case 2: v = m[2]; break;
        case 3: v = m[0] * facing[0] + m[1] * facing[1] + m[2] * facing[2]; break;
        case 4: {
            // A particle at rest has no direction, so +z stands in and the channel yields
            // facing[2].
            const V3 d = speed < 0.00001f ? V3{0, 0, 1} : AffectorReference::Scaled(m, 1.0f / speed);
            v = d[0] * facing[0] + d[1] * facing[1] + d[2] * facing[2];
            break;
        }
        case 5: v = speed; break;
        case 6: v = remaining; break;
        case 7: v = lifespan - remaining; break;
        case 8: v = lifespan != 0.0f ? remaining / lifespan : 0.0f; break;
        default: break;
        }
        // The sign is dropped before scale and bias, so a negative bias can still cut low values
        // to 0. A speed of 3 with scale 0.25 and bias 0.1 gives 0.85.
        if (absolute) v = std::fabs(v);
        return Saturate(v * scale + bias);
    }
    V4 Shade(const V4& s, const V3& drawn, const V4& motion, float remaining, float lifespan) const
    {
        const float v = Value(motion, remaining, lifespan);
        const V3 q = AffectorReference::Point(drawn, worldInverse);
        const float f = RadialFalloff(AffectorReference::Length(q), inner, radius, power);
        V3 c = {target[0], target[1], target[2]};
        float w = v * f;
        if (ramp) {
            const int n = int(ramp->size());
            // Texel centres lie at (i + 0.5) / n, unlike the end-to-end spacing of SampleEntries.
            // With 4 texels, v = 0.5 gives x = 1.5, half each of texels 1 and 2; v = 0 gives -0.5,
            // and both indices clamp to texel 0.
            const float x = v * float(n) - 0.5f, x0 = std::floor(x), t = x - x0;
            const int i0 = std::clamp(int(x0), 0, n - 1), i1 = std::clamp(int(x0) + 1, 0, n - 1);
            for (int k = 0; k < 3; ++k) c[k] = (*ramp)[size_t(i0)][k] * (1.0f - t) + (*ramp)[size_t(i1)][k] * t;
            // The value has already chosen the ramp colour, so it must not scale the weight a
            // second time.
            w = f;
        }
        // The alpha for blend 4 follows the value and amount but not the falloff: v = 0 with
        // amount 0.5 halves it at any distance.
        return Blend(s, c, w * amount, blend, s[3] * (1.0f + amount * (v - 1.0f)));
    }
};

} // namespace TessTest::ShadingReference

namespace TessTest::ShadingReference {

// ---- density shading: live particles counted into an n-cubed grid over
// the box [-1, 1]^3 of the grid frame, blurred along x, y and z.

struct Density {
    Tessarine::Core::Matrix44 gridInverse;
    int n = 128;
    float scale = 1;
    std::vector<float> grid;

    bool Cell(const V3& p, int cell[3]) const
    {
        const V3 q = AffectorReference::Point(p, gridInverse);
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            // The 0.45 shifts the cells by almost half a cell: with n = 128, q = 0 gives 64.45,
            // cell 64. Points slightly below -1 still land in cell 0, while those close to 1 fall
            // outside.
            const float g = (q[a] * 0.5f + 0.5f) * float(n) + 0.45f;
            cell[a] = int(std::floor(g));
            inside = inside && g >= 0.0f && cell[a] < n;
        }
        // The indices are written even for a point outside, so they may be used only when this
        // returns true.
        return inside;
    }
    size_t Index(int x, int y, int z) const { return (size_t(z) * size_t(n) + size_t(y)) * size_t(n) + size_t(x); }
    void Build(const std::vector<V3>& live)
    {
        // The weights sum to 1, so the blur spreads the counts without changing their total,
        // except for what passes the border.
        static const float w[5] = {0.06f, 0.165f, 0.55f, 0.165f, 0.06f};
        grid.assign(size_t(n) * n * n, 0.0f);
        for (const V3& p : live) {
            int c[3];
            if (Cell(p, c)) grid[Index(c[0], c[1], c[2])] += 1.0f;
        }
        std::vector<float> out(grid.size());
        // Each axis pass reads the finished result of the one before, which needs the separate
        // output buffer. A lone particle away from the border leaves 0.55 cubed, about 0.166, in
        // its own cell.
        for (int axis = 0; axis < 3; ++axis) {
            for (int z = 0; z < n; ++z)
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x) {
                        float sum = 0;
                        for (int k = 0; k < 5; ++k) {
                            int c[3] = {x, y, z};
                            c[axis] += k - 2;
                            if (c[axis] >= 0 && c[axis] < n) sum += w[k] * grid[Index(c[0], c[1], c[2])];
                        }
                        out[Index(x, y, z)] = sum;
                    }
            grid.swap(out);
        }
    }
    V4 Shade(const V4& s, const V3& p) const
    {
        int c[3];
        // Outside the grid the density is 0, so the colour turns black while alpha is kept.
        // Changing n after Build makes these indices disagree with the stored grid.
        const float d = Cell(p, c) ? grid[Index(c[0], c[1], c[2])] * scale : 0.0f;
        return {s[0] * d, s[1] * d, s[2] * d, s[3]};
    }
};

} // namespace TessTest::ShadingReference

namespace TessTest::ShadingReference {

// ---- voxel cone shading: the opacity chain of an n-cubed grid over the
// box [-1, 1]^3 of the grid frame, and the cone march to point lights.

struct VoxelCone {
    struct PointLight {
        V3 position;
        V3 colour;
        float inner, outer;
    };
    Tessarine::Core::Matrix44 gridInverse;
    int n = 32;
    float densityScale = 1;
    std::vector<float> levels[5];
    std::vector<PointLight> lights;

    int Size(int level) const { return std::max(n >> level, 1); }
    static size_t At(int s, int x, int y, int z) { return (size_t(z) * size_t(s) + size_t(y)) * size_t(s) + size_t(x); }
    static float Weight(int x, int y, int z)
    {
        // The index counts the axes that are off centre: the cell itself, a face, an edge or a
        // corner neighbour. Offsets must therefore stay within -1 to 1.
        static const float w[4] = {1.0f, 0.55f, 0.36360389f, 0.220577136f};
        return w[std::abs(x) + std::abs(y) + std::abs(z)];
    }
    V3 Grid(const V3& p) const
    {
        const V3 q = AffectorReference::Point(p, gridInverse);
        return {q[0] * 0.5f + 0.5f, q[1] * 0.5f + 0.5f, q[2] * 0.5f + 0.5f};
    }
    // Particles: position and shaded alpha.
    void Build(const std::vector<std::pair<V3, float>>& particles)
    {
        std::vector<float> splat(size_t(n) * n * n, 0.0f);
        for (const auto& [p, alpha] : particles) {
            const V3 q = AffectorReference::Point(p, gridInverse);
            if (!(alpha > 0.0f)) continue;
            bool inside = true;
            int c[3];
            for (int a = 0; a < 3; ++a) {
                inside = inside && q[a] >= -1.0f && q[a] < 1.0f;
                // Rounding can lift a q just below 1 to exactly n, so the index is held at n - 1.
                c[a] = std::min(int(std::floor((q[a] * 0.5f + 0.5f) * float(n))), n - 1);
            }
            if (inside) splat[At(n, c[0], c[1], c[2])] += alpha;
        }
        // Levels go from fine to coarse because each reads the finished one before it. Level 0
        // filters the splat at full size; later ones halve the size, so cell 3 gathers source
        // cells 5 to 7 on each axis.
        for (int l = 0; l < 5; ++l) {
            const int s = Size(l), source = l == 0 ? n : Size(l - 1);
            const std::vector<float>& from = l == 0 ? splat : levels[l - 1];
            levels[l].assign(size_t(s) * s * s, 0.0f);
            for (int z = 0; z < s; ++z)
                for (int y = 0; y < s; ++y)
                    for (int x = 0; x < s; ++x) {
                        float sum = 0;
                        for (int k = -1; k <= 1; ++k)
                            for (int j = -1; j <= 1; ++j)
                                for (int i = -1; i <= 1; ++i) {
                                    const int m = l == 0 ? 1 : 2;
                                    const int cx = x * m + i, cy = y * m + j, cz = z * m + k;
                                    // Missing neighbours add nothing while the divisor stays the
                                    // same, so cells at the border come out thinner.
                                    if (cx < 0 || cy < 0 || cz < 0 || cx >= source || cy >= source || cz >= source)
                                        continue;
                                    const float v = from[At(source, cx, cy, cz)];
                                    // Summed alpha becomes opacity once, at level 0, and saturates
                                    // above about 3.33.
                                    sum += Weight(i, j, k) * (l == 0 ? Saturate(v * 0.3f) : v);
                                }
                        // This is one over the sum of the 27 weights, about 10.428, so a uniform
                        // interior keeps its value.
                        levels[l][At(s, x, y, z)] = sum * 0.0958969221f;
                    }
        }
    }
    float Sample(int level, const V3& g) const
    {
        const int s = Size(level);
        int i0[3], i1[3];
        float f[3];
        for (int a = 0; a < 3; ++a) {
            // Cell centres lie at (i + 0.5) / s. With s = 32, g = 0.5 gives x = 15.5, an even mix
            // of cells 15 and 16; points outside the box read its edge cells.
            const float x = Saturate(g[a]) * float(s) - 0.5f, x0 = std::floor(x);
            f[a] = x - x0;
            i0[a] = std::clamp(int(x0), 0, s - 1);
            i1[a] = std::clamp(int(x0) + 1, 0, s - 1);
        }
        float sum = 0;
        for (int k = 0; k < 8; ++k) {
            // The three bits of k choose the lower or upper cell on x, y and z, covering the 8
            // corners.
            const int o[3] = {k & 1, (k >> 1) & 1, (k >> 2) & 1};
            float w = 1;
            for (int a = 0; a < 3; ++a) w *= o[a] ? f[a] : 1.0f - f[a];
            sum += w * levels[level][At(s, o[0] ? i1[0] : i0[0], o[1] ? i1[1] : i0[1], o[2] ? i1[2] : i0[2])];
        }
        return sum;
    }
    float March(const V3& g, const V3& l) const
    {
        const V3 v = {l[0] - g[0], l[1] - g[1], l[2] - g[2]};
        const float distance = AffectorReference::Length(v);
        if (!(distance > 1e-6f)) return 0.0f;
        const V3 d = AffectorReference::Scaled(v, 1.0f / distance);
        float sum = 0, t = 0.00234375f;
        for (int s = 0; s < 22; ++s) {
            // The step grows with t, and the level follows the step, widening the cone. Up to t of
            // about 0.026 the step is 1/256 and level 0 is read; at t = 0.2 the step is 0.03 and
            // level 3 is read.
            const float step = std::max(0.15f * t, 1.0f / 256.0f), level = std::log2(256.0f * step);
            const int nearest = std::clamp(int(std::floor(level + 0.5f)), 0, 4);
            const float a = Sample(nearest, {g[0] + t * d[0], g[1] + t * d[1], g[2] + t * d[2]});
            t += step * (1.0f + level * step);
            // t has already advanced, so a sample counts only if the next position is still short
            // of the light. Opacity behind the light is thus left out.
            if (t < distance) sum += a;
        }
        return sum;
    }
    V3 Light(const V3& p) const
    {
        V3 sum = {0, 0, 0};
        const V3 g = Grid(p);
        for (const PointLight& light : lights) {
            const V3 v = {light.position[0] - p[0], light.position[1] - p[1], light.position[2] - p[2]};
            const float d = AffectorReference::Length(v);
            // The falloff uses distances in the space of p, whereas March works in the 0..1 grid
            // space, so both ends go through Grid first.
            const float t = light.outer > light.inner ? Saturate((d - light.inner) / (light.outer - light.inner))
                                                      : (d <= light.inner ? 0.0f : 1.0f);
            const float a = 1.0f - t * t * (3.0f - 2.0f * t);
            if (!(a > 0.0f)) continue;
            // The opacity sum dims the light exponentially: a sum of 0.7 with densityScale 1 lets
            // about half through.
            const float k = std::exp(-March(g, Grid(light.position)) * densityScale) * a;
            for (int c = 0; c < 3; ++c) sum[c] += light.colour[c] * k;
        }
        return sum;
    }
};

} // namespace TessTest::ShadingReference

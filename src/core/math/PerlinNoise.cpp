/*
 * Computes gradient noise by hashing the lattice corners around a point to stored gradients,
 * taking dot products with the offsets to those corners and blending the results. Init must run
 * first to fill the permutation and the four gradient tables, which the noise methods then only
 * read. Lattice turns each coordinate into two table indices, two offsets and a blend weight. The
 * Fractal methods call the noise method of the same dimension once per octave, under the alpha,
 * beta and octave settings.
 */
#include "core/math/PerlinNoise.h"

#include "core/math/NoiseHelpers.h"
#include "core/math/Random.h"
#include "core/math/Truncate.h"


namespace Tessarine::Core {

namespace {

constexpr int Mask = PerlinNoise::TableSize - 1;

// ((draw mod 512) - 256) / 256
float DrawComponent()
{
    // A draw of 300 gives 44 / 256 = 0.171875; remainders 0 and 511 give the extremes -1 and 255 /
    // 256.
    return float((RandomInt() % 512) - 256) / 256.0f;
}

// Multiplies by 1 / length; a zero vector stays zero.
float InverseLength(float lengthSquared)
{
    return lengthSquared > 0.0f ? 1.0f / Sqrt(lengthSquared) : 0.0f;
}

// A coordinate's lattice cell and offsets: t = c + 4096 truncated towards
// zero (held at the int range's ends beyond it).
struct Lattice {
    int b0, b1;
    float r0, r1, s;

    explicit Lattice(float c)
    {
        // The shift makes coordinates from -4096 up non-negative, so truncation acts as floor
        // there. As 4096 is a multiple of 256, it does not change the masked cell: c = -1.25 gives
        // t = 4094.75, b0 = 254, b1 = 255, r0 = 0.75 and r1 = -0.25.
        const float t = c + 4096.0f;
        const int32_t whole = TruncateToInt(t);
        b0 = whole & Mask;
        // The mask wraps cell 255 round to 0, so the lattice repeats every 256 units.
        b1 = (b0 + 1) & Mask;
        r0 = t - float(whole);
        r1 = r0 - 1.0f;
        // The weight has zero slope at r0 = 0 and r0 = 1, so neighbouring cells join without a
        // crease. For r0 = 0.75 it is 0.5625 * 1.5 = 0.84375.
        s = r0 * r0 * (3.0f - 2.0f * r0);
    }
};

inline float Dot2(const Vector2& g, float x, float y) { return g.x * x + g.y * y; }
inline float Dot3(const Vector3& g, float x, float y, float z) { return g.x * x + g.y * y + g.z * z; }
inline float Dot4(const Vector4& g, float x, float y, float z, float w)
{
    return g.x * x + g.y * y + g.z * z + g.w * w;
}

} // namespace

// With these defaults each octave has twice the frequency and half the amplitude of the one
// before, and the eight amplitudes add up to 1.9921875.
PerlinNoise::PerlinNoise() : m_alpha(2.0f), m_beta(2.0f), m_octaves(8) {}

PerlinNoise g_perlinNoise;

void PerlinNoise::SetOctaves(unsigned octaves)
{
    // A count outside the range leaves the earlier setting in place, so the fractal loops run at
    // least once.
    if (octaves >= 1 && octaves <= 32) m_octaves = int32_t(octaves);
}

void PerlinNoise::Init(int seed)
{
    // The tables depend on the exact order of the draws after this seeding: ten for each entry,
    // then one for each shuffle step. Adding, dropping or reordering a draw changes the noise for
    // every seed.
    SeedRandom(uint32_t(seed));
    for (int i = 0; i < TableSize; ++i) {
        m_p[i] = i;
        m_g1[i] = DrawComponent();

        Vector2& g2 = m_g2[i];
        g2.x = DrawComponent();
        g2.y = DrawComponent();
        const float s2 = InverseLength(g2.x * g2.x + g2.y * g2.y);
        g2 = Vector2(g2.x * s2, g2.y * s2);

        Vector3& g3 = m_g3[i];
        g3.x = DrawComponent();
        g3.y = DrawComponent();
        g3.z = DrawComponent();
        g3 *= InverseLength(g3.LengthSquared());

        Vector4& g4 = m_g4[i];
        g4.x = DrawComponent();
        g4.y = DrawComponent();
        g4.z = DrawComponent();
        g4.w = DrawComponent();
        const float s4 = InverseLength(g4.x * g4.x + g4.y * g4.y + g4.z * g4.z + g4.w * g4.w);
        g4 = Vector4(g4.x * s4, g4.y * s4, g4.z * s4, g4.w * s4);
    }
    for (int i = TableSize - 1; i > 0; --i) {
        // j is taken from the whole table, not just from 0 to i, and that range is part of what a
        // seed produces.
        const int j = RandomInt() % TableSize;
        const int32_t k = m_p[i];
        m_p[i] = m_p[j];
        m_p[j] = k;
    }
    // Repeats the tables past their end so that the sum of a permutation value and a cell index,
    // at most 255 + 255 = 510, needs no second mask. It has to follow the shuffle, or the copy
    // would hold the old order. The last two passes read entries 256 and 257, which the first two
    // passes have already written.
    for (int i = 0; i < TableSize + 2; ++i) {
        m_p[TableSize + i] = m_p[i];
        m_g1[TableSize + i] = m_g1[i];
        m_g2[TableSize + i] = m_g2[i];
        m_g3[TableSize + i] = m_g3[i];
        m_g4[TableSize + i] = m_g4[i];
    }
}

float PerlinNoise::Noise1(float x) const
{
    const Lattice lx(x);
    // At a whole x both r0 and the weight are 0, so the result is 0 whatever the gradients are.
    const float u = lx.r0 * m_g1[m_p[lx.b0]];
    const float v = lx.r1 * m_g1[m_p[lx.b1]];
    return Lerp(lx.s, u, v);
}

float PerlinNoise::Noise2(float x, float y) const
{
    const Lattice lx(x), ly(y);
    const int i = m_p[lx.b0];
    const int j = m_p[lx.b1];
    // The x hash plus the y cell goes through the table again, giving each corner its own gradient
    // index. The first digit of the name is the step in x, the second the step in y.
    const int b00 = m_p[i + ly.b0];
    const int b10 = m_p[j + ly.b0];
    const int b01 = m_p[i + ly.b1];
    const int b11 = m_p[j + ly.b1];
    const float a = Lerp(lx.s, Dot2(m_g2[b00], lx.r0, ly.r0), Dot2(m_g2[b10], lx.r1, ly.r0));
    const float b = Lerp(lx.s, Dot2(m_g2[b01], lx.r0, ly.r1), Dot2(m_g2[b11], lx.r1, ly.r1));
    return Lerp(ly.s, a, b);
}

float PerlinNoise::Noise3(float x, float y, float z) const
{
    const Lattice lx(x), ly(y), lz(z);
    const int i = m_p[lx.b0];
    const int j = m_p[lx.b1];
    const int b00 = m_p[i + ly.b0];
    const int b10 = m_p[j + ly.b0];
    const int b01 = m_p[i + ly.b1];
    const int b11 = m_p[j + ly.b1];
    // The z cell is added straight to the corner's hash without another permutation lookup; the
    // sum still fits the extended gradient tables.
    float a = Lerp(lx.s, Dot3(m_g3[b00 + lz.b0], lx.r0, ly.r0, lz.r0),
                   Dot3(m_g3[b10 + lz.b0], lx.r1, ly.r0, lz.r0));
    float b = Lerp(lx.s, Dot3(m_g3[b01 + lz.b0], lx.r0, ly.r1, lz.r0),
                   Dot3(m_g3[b11 + lz.b0], lx.r1, ly.r1, lz.r0));
    const float c = Lerp(ly.s, a, b);
    // a and b are reused for the far z face, so c must already hold the near face's blend.
    a = Lerp(lx.s, Dot3(m_g3[b00 + lz.b1], lx.r0, ly.r0, lz.r1),
             Dot3(m_g3[b10 + lz.b1], lx.r1, ly.r0, lz.r1));
    b = Lerp(lx.s, Dot3(m_g3[b01 + lz.b1], lx.r0, ly.r1, lz.r1),
             Dot3(m_g3[b11 + lz.b1], lx.r1, ly.r1, lz.r1));
    const float d = Lerp(ly.s, a, b);
    return Lerp(lz.s, c, d);
}

float PerlinNoise::Noise4(float x, float y, float z, float w) const
{
    const Lattice lx(x), ly(y), lz(z), lw(w);
    const int i = m_p[lx.b0];
    const int j = m_p[lx.b1];
    const int b00 = m_p[i + ly.b0];
    const int b10 = m_p[j + ly.b0];
    const int b01 = m_p[i + ly.b1];
    const int b11 = m_p[j + ly.b1];
    // The x, y, z blend of the eight corners at one w offset.
    auto level = [&](float rw) {
        float a = Lerp(lx.s, Dot4(m_g4[b00 + lz.b0], lx.r0, ly.r0, lz.r0, rw),
                       Dot4(m_g4[b10 + lz.b0], lx.r1, ly.r0, lz.r0, rw));
        float b = Lerp(lx.s, Dot4(m_g4[b01 + lz.b0], lx.r0, ly.r1, lz.r0, rw),
                       Dot4(m_g4[b11 + lz.b0], lx.r1, ly.r1, lz.r0, rw));
        const float c = Lerp(ly.s, a, b);
        a = Lerp(lx.s, Dot4(m_g4[b00 + lz.b1], lx.r0, ly.r0, lz.r1, rw),
                 Dot4(m_g4[b10 + lz.b1], lx.r1, ly.r0, lz.r1, rw));
        b = Lerp(lx.s, Dot4(m_g4[b01 + lz.b1], lx.r0, ly.r1, lz.r1, rw),
                 Dot4(m_g4[b11 + lz.b1], lx.r1, ly.r1, lz.r1, rw));
        const float d = Lerp(ly.s, a, b);
        return Lerp(lz.s, c, d);
    };
    // Both calls use the same eight gradients and differ only in the w offset passed to the dot
    // products.
    return Lerp(lw.s, level(lw.r0), level(lw.r1));
}

float PerlinNoise::Fractal1(float x) const
{
    float sum = 0.0f, scale = 1.0f;
    for (int i = 0; i < m_octaves; ++i) {
        // The division comes before the scale update, so the first octave counts in full. With the
        // defaults, x = 0.3 adds Noise1(0.3), Noise1(0.6) / 2, Noise1(1.2) / 4 and so on. Alpha
        // must not be zero when there is more than one octave, because scale is the divisor.
        sum += Noise1(x) / scale;
        scale *= m_alpha;
        x *= m_beta;
    }
    return sum;
}

float PerlinNoise::Fractal2(float x, float y) const
{
    float sum = 0.0f, scale = 1.0f;
    for (int i = 0; i < m_octaves; ++i) {
        sum += Noise2(x, y) / scale;
        scale *= m_alpha;
        // Both coordinates grow by the same factor, so each octave keeps the pattern's
        // proportions.
        x *= m_beta;
        y *= m_beta;
    }
    return sum;
}

float PerlinNoise::Fractal3(float x, float y, float z) const
{
    float sum = 0.0f, scale = 1.0f;
    for (int i = 0; i < m_octaves; ++i) {
        sum += Noise3(x, y, z) / scale;
        scale *= m_alpha;
        x *= m_beta;
        y *= m_beta;
        z *= m_beta;
    }
    return sum;
}

float PerlinNoise::Fractal4(float x, float y, float z, float w) const
{
    float sum = 0.0f, scale = 1.0f;
    for (int i = 0; i < m_octaves; ++i) {
        sum += Noise4(x, y, z, w) / scale;
        scale *= m_alpha;
        x *= m_beta;
        y *= m_beta;
        z *= m_beta;
        w *= m_beta;
    }
    return sum;
}

} // namespace Tessarine::Core

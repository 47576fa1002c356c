// "Curl Noise Warp" and "Turbulence Warp" against OpenCV's remap through
// displacement maps computed here from the same gradients: the curl of the
// flow-noise table (turned to the speed-scaled time, masked, the node
// moved), and the fractal noise of the shared permutation and gradient
// textures at half resolution, faded at the border. The turbulence's
// volume form against a CPU 4D simplex noise, and its "Active" rule there.
#include "ImageWarpTestSupport.h"

#include "core/math/CurlNoiseVectorTable.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/postfx/CurlNoiseImageWarpNode.h"
#include "fwd/postfx/TurbulenceImageWarpNode.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;

namespace {

constexpr int kNoiseWarpSize = 48;

// Quintic fade with 0 -> 0, 0.5 -> 0.5 and 1 -> 1. Its slope is 0 at both ends, so the noise has
// no kinks at cell borders, which matters because the curl is built from its derivatives.
float NoiseWarpFade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Channel k of the curl warp's noise at x (lattice cells of 1 / scale).
float CurlWarpNoise(const std::vector<float>& flow, const float x[3], float scale, int k)
{
    float f[3], w[3];
    int base = 1;
    for (int a = 0; a < 3; ++a) {
        const float s = x[a] * scale, i = std::floor(s);
        f[a] = s - i;
        w[a] = NoiseWarpFade(f[a]);
        // The row depends only on the sum of the cell coordinates, so cells with equal sums share
        // their gradients.
        base += int(i);
    }
    float corner[8];
    for (int c = 0; c < 8; ++c) {
        const int bits[3] = {c & 1, (c >> 1) & 1, (c >> 2) & 1};
        // The mask wraps the row into the 256 of the table and also works for negative cells: -1 &
        // 255 is 255.
        const int row = (base + bits[0] + bits[1] + bits[2]) & 255;
        // Each row holds four texels of four floats, and k picks the texel. That is the layout of
        // the 256 * 16 floats which the test fills.
        const float* g = &flow[size_t((row * 4 + k) * 4)];
        // Gradient dotted with the offset from this corner. At a lattice point the offset is 0 and
        // so is the noise.
        corner[c] = g[0] * (f[0] - bits[0]) + g[1] * (f[1] - bits[1]) + g[2] * (f[2] - bits[2]);
    }
    auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    return lerp(lerp(lerp(corner[0], corner[1], w[0]), lerp(corner[2], corner[3], w[0]), w[1]),
                lerp(lerp(corner[4], corner[5], w[0]), lerp(corner[6], corner[7], w[0]), w[1]), w[2]);
}

// The curl warp's displacement at uv (in the node's space P, mask m).
std::array<float, 2> CurlWarpDisplacement(const std::vector<float>& flow, const float P[3], float scale, float amount)
{
    // Step of the central differences, taken in the node's space before the noise scale is
    // applied.
    const float e = 0.0001f;
    auto n = [&](int axis, float sign, int k) {
        // Works on a copy, so each sample is shifted along one axis only.
        float x[3] = {P[0], P[1], P[2]};
        x[axis] += sign * e;
        return CurlWarpNoise(flow, x, scale, k);
    };
    // The x and y parts of the curl of a three-channel field: dN2/dy - dN1/dz, then dN0/dz -
    // dN2/dx. An image needs no z part.
    const float cx = (n(1, 1, 2) - n(1, -1, 2)) - (n(2, 1, 1) - n(2, -1, 1));
    const float cy = (n(2, 1, 0) - n(2, -1, 0)) - (n(0, 1, 2) - n(0, -1, 2));
    // 5000 is 1 / (2 * 0.0001), the division by the distance between the two samples that was left
    // out above.
    return {cx * 5000 * amount, cy * 5000 * amount};
}

class NoiseWarpGpuPeerTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        ImageWarpGpuFixture::SetUp();
        m_source = WR::SmoothPicture(kNoiseWarpSize, kNoiseWarpSize);
    }
    // Runs the node and the peer's remap on the same picture and compares them. The moves flag is
    // the counter-check: without it, a pass that returned its input would still pass wherever the
    // map shifts little.
    void ExpectRemap(Fwd::BasePostProcessNode& node, const WR::UvMap& map, WR::Address address, const char* name,
                     bool moves)
    {
        bool replaced = false;
        const std::vector<PostTexel> ours = RunFloat(node, m_source.texels, kNoiseWarpSize, kNoiseWarpSize, &replaced);
        EXPECT_TRUE(replaced) << name;
        std::string message;
        const WR::Image theirs = WR::RemapByPeer(m_source, map, address, m_folder.Disk(), &message);
        // An empty image means that the peer gave no result. Stopping here reports its message
        // instead of a meaningless difference.
        ASSERT_FALSE(theirs.texels.empty()) << message;
        EXPECT_LE(WR::MaxDifference(ours, theirs.texels), 2.0f / 255.0f) << name;
        if (moves) EXPECT_GT(WR::MaxDifference(ours, m_source.texels), 0.02f) << name;
        else EXPECT_LE(WR::MaxDifference(ours, m_source.texels), 1.0f / 255.0f) << name;
    }

    WR::Image m_source;
    TempFolder m_folder;
};

TEST_F(NoiseWarpGpuPeerTest, CurlNoiseMatchesRemapThroughTheCurlOfItsTable)
{
    WarpImageSource mask;
    // A ramp from 0 at the left edge that is full from x = 32 on (32 * 8 = 256, capped at 255), so
    // the mask weakens the warp in the left two thirds only.
    FillMask(mask, kNoiseWarpSize, kNoiseWarpSize, [](int x, int) { return std::min(255, x * 8); });
    const struct {
        const char* name;
        float amount, speed, time;
        bool masked, moved;
    } cases[] = {
            {"no displacement", 0.0f, 1.0f, 2.0f, false, false}, {"plain", 1.5f, 1.0f, 2.0f, false, false},
            {"twice the speed", 1.5f, 2.0f, 1.0f, false, false}, {"masked", 1.5f, 1.0f, 2.0f, true, false},
            {"node moved", 1.5f, 1.0f, 2.0f, false, true},
    };
    for (const auto& c : cases) {
        Fwd::CurlNoiseImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_displacementAmount.SetValue(c.amount);
        node.m_simulationSpeed.SetValue(c.speed);
        node.m_noiseScale.SetValue(0.6f);
        node.m_falloffRange.SetValue(0.0f); // no falloff in this warp: the range changes nothing
        if (c.masked) node.m_maskImage.AddLink(&mask);
        if (c.moved) node.m_worldMatrix.SetTranslation(0.3f, -0.2f, 0.1f);
        m_context->m_time = c.time;

        // Built from the node's own seed and speed variation, since any other table would hold
        // other gradients.
        Tessarine::Core::CurlNoiseVectorTable table;
        table.Init(Fwd::CurlNoiseImageWarpNode::kVectorSeed, Fwd::CurlNoiseImageWarpNode::kSpeedVariation);
        // The table's time is context time * speed * 0.15. "plain" (2 * 1) and "twice the speed"
        // (1 * 2) therefore both reach 0.3 and use the same flow.
        table.Animate(c.time * c.speed * 0.15f);
        std::vector<float> flow(256 * 16);
        table.FillFlowTexels(flow.data());
        // The node's translation, negated: moving the node by +0.3 in x is the same as sampling
        // the noise 0.3 further left.
        const float shift[3] = {c.moved ? -0.3f : 0.0f, c.moved ? 0.2f : 0.0f, c.moved ? -0.1f : 0.0f};
        auto map = [&](float u, float v) {
            // The image lies at z = 0.5 in the noise space, with u and v used directly as x and y.
            const float P[3] = {u + shift[0], v + shift[1], 0.5f + shift[2]};
            const std::array<float, 2> d = CurlWarpDisplacement(flow, P, 0.6f * 7.142857f, c.amount / 128.0f);
            // Repeats the mask's formula at the texel that contains u: u = 10.5 / 48 is texel 10,
            // so 80 / 255 or about 0.31.
            const float m = c.masked ? std::min(255, int(u * kNoiseWarpSize) * 8) / 255.0f : 1.0f;
            return std::array<float, 2>{u + d[0] * m, v + d[1] * m};
        };
        ExpectRemap(node, map, WR::Address::Wrap, c.name, c.amount > 0);
        EXPECT_FLOAT_EQ(m_context->m_time, c.time) << "the pass puts the context's time back";
    }
}

// The improved noise of the shared lookup textures, and its four octaves.
struct TurbulenceNoiseTables {
    // The two sizes must match what the fill calls write: 256 x 256 texels and 256 texels, of four
    // bytes each.
    TurbulenceNoiseTables() : rows(256 * 256 * 4), gradients(256 * 4)
    {
        Fwd::NoiseTextures::Permutation2DTexels(rows.data());
        Fwd::NoiseTextures::PermutedGradientTexels(gradients.data());
    }
    float Gradient(int hash, int axis) const
    {
        // Turns a byte back into a gradient component of -1, 0 or 1. Rounding is needed because 0
        // has no exact byte: 128 / 127.5 - 1 is about 0.004.
        return std::round(float(gradients[size_t((hash & 255) * 4 + axis)]) / 127.5f - 1.0f);
    }
    float Noise(float x, float y, float z) const
    {
        const float cell[3] = {std::floor(x), std::floor(y), std::floor(z)};
        const float f[3] = {x - cell[0], y - cell[1], z - cell[2]};
        // Cells repeat every 256 in each axis, and negative ones wrap the same way, so the table
        // index stays in range.
        const int c[3] = {int(cell[0]) & 255, int(cell[1]) & 255, int(cell[2]) & 255};
        // One texel already holds the hashes of all four (x, y) corners of the cell, which saves
        // the usual chain of permutation lookups.
        const uint8_t* r = &rows[size_t((c[1] * 256 + c[0]) * 4)];
        // Corner hashes (x, y) -> AA, AB, BA, BB rows, plus the z cell.
        const int corner[2][2] = {{r[0] + c[2], r[1] + c[2]}, {r[2] + c[2], r[3] + c[2]}};
        float n[2][2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) {
                    // The next z layer is the next entry of the gradient table. Gradient masks the
                    // hash again, so a sum beyond 255 wraps.
                    const int h = corner[i][j] + k;
                    n[i][j][k] =
                            Gradient(h, 0) * (f[0] - i) + Gradient(h, 1) * (f[1] - j) + Gradient(h, 2) * (f[2] - k);
                }
        const float u = NoiseWarpFade(f[0]), v = NoiseWarpFade(f[1]), w = NoiseWarpFade(f[2]);
        auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
        return lerp(lerp(lerp(n[0][0][0], n[1][0][0], u), lerp(n[0][1][0], n[1][1][0], u), v),
                    lerp(lerp(n[0][0][1], n[1][0][1], u), lerp(n[0][1][1], n[1][1][1], u), v), w);
    }
    float Fbm(float x, float y, float z, float lacunarity, float gain) const
    {
        float sum = 0, frequency = 1, amplitude = 0.5f;
        for (int octave = 0; octave < 4; ++octave) {
            // With gain 0.6 the octaves weigh 0.5, 0.3, 0.18 and 0.108. With lacunarity 2.1 their
            // frequencies are 1, 2.1, 4.41 and 9.261.
            sum += amplitude * Noise(x * frequency, y * frequency, z * frequency);
            frequency *= lacunarity;
            amplitude *= gain;
        }
        return sum;
    }

    std::vector<uint8_t> rows, gradients;
};

TEST_F(NoiseWarpGpuPeerTest, TurbulenceMatchesRemapThroughCpuFractalNoise)
{
    const TurbulenceNoiseTables tables;
    WarpImageSource mask;
    // Full at the top row and falling by 6 per row down to 0 from y = 43 on, so the direction
    // differs from the horizontal ramp of the curl test.
    FillMask(mask, kNoiseWarpSize, kNoiseWarpSize, [](int, int y) { return 255 - std::min(255, y * 6); });
    const struct {
        const char* name;
        float amount, edgeFade, time;
        bool masked;
    } cases[] = {
            {"no displacement", 0.0f, 0.05f, 0.0f, false},
            {"edge fade", 0.3f, 0.2f, 0.4f, false},
            {"no edge fade", 0.3f, 0.0f, 1.3f, false},
            {"masked", 0.3f, 0.05f, 0.4f, true},
    };
    // The noise is computed at 24 x 24 and then sampled at full size. Evaluating it at each
    // full-size pixel would give slightly different displacements.
    constexpr int kHalf = kNoiseWarpSize / 2;
    for (const auto& c : cases) {
        Fwd::TurbulenceImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_displacementAmount.SetValue(c.amount);
        node.m_edgeFadeDistance.SetValue(c.edgeFade);
        node.m_noiseScale.SetValue(3.0f);
        node.m_lacunarity.SetValue(2.1f);
        node.m_gain.SetValue(0.6f);
        node.SetAnimationTime(c.time);
        if (c.masked) node.m_maskImage.AddLink(&mask);
        // The half-size noise image, as the effect draws it.
        WR::Image noise = WR::MakeImage(kHalf, kHalf, [&](int x, int y) {
            // Texel centres, so the noise is evaluated at the positions the half-size image is
            // sampled by.
            const float u = (x + 0.5f) / kHalf, v = (y + 0.5f) / kHalf;
            // Time is the third noise coordinate, so animating moves a slice through the 3D noise.
            const float X[3] = {u * 3.0f, v * 3.0f, c.time};
            // The y displacement reads the same noise at a shifted position. Without the shift
            // both components would be equal and everything would move along one diagonal.
            return WR::Texel{tables.Fbm(X[0], X[1], X[2], 2.1f, 0.6f),
                             tables.Fbm(X[0] + 1.2f, X[1] + 1.2f, X[2] + 0.3f, 2.1f, 0.6f), 0, 1};
        });
        auto map = [&](float u, float v) {
            // Distance to the nearest border divided by the fade distance: 0.05 from the edge with
            // a fade of 0.2 leaves a quarter of the warp. A fade distance of 0 must skip the
            // division and means full strength everywhere.
            const float e = c.edgeFade > 0 ? std::clamp(std::min({u, v, 1 - u, 1 - v}) / c.edgeFade, 0.0f, 1.0f) : 1;
            const float m = c.masked ? (255 - std::min(255, int(v * kNoiseWarpSize) * 6)) / 255.0f : 1.0f;
            const WR::Texel n = WR::Sample(noise, u, v, WR::Address::Wrap);
            // The target is clamped to the picture, so a displacement past the border stops there
            // instead of coming back in on the opposite side.
            return std::array<float, 2>{std::clamp(u + e * m * n[0] * c.amount, 0.0f, 1.0f),
                                        std::clamp(v + e * m * n[1] * c.amount, 0.0f, 1.0f)};
        };
        ExpectRemap(node, map, WR::Address::Wrap, c.name, c.amount > 0);
    }
}

TEST_F(NoiseWarpGpuPeerTest, TurbulenceMixesByBlendAmountAloneWhateverTheMode)
{
    // The reference run. Its result is taken as the full warp, from which the expected mixes below
    // are built.
    Fwd::TurbulenceImageWarpNode warped;
    WarpEnvelopeDefaults(warped);
    warped.m_displacementAmount.SetValue(0.4f);
    warped.m_noiseScale.SetValue(3.0f);
    const std::vector<PostTexel> full = RunFloat(warped, m_source.texels, kNoiseWarpSize, kNoiseWarpSize);
    for (const int mode : {1, 2, 7}) {
        // Amount 0 must return the source, and 0.5 the midpoint between source and warp, under
        // every one of the modes.
        for (const float amount : {0.0f, 0.5f}) {
            Fwd::TurbulenceImageWarpNode node;
            WarpEnvelopeDefaults(node);
            node.m_displacementAmount.SetValue(0.4f);
            node.m_noiseScale.SetValue(3.0f);
            node.m_blendAmount.SetValue(amount);
            node.m_blendModeColour = mode;
            const std::vector<PostTexel> ours = RunFloat(node, m_source.texels, kNoiseWarpSize, kNoiseWarpSize);
            std::vector<PostTexel> expected(ours.size());
            // All four channels, alpha included, are mixed linearly: a source of 0.2 and a warp of
            // 0.6 at amount 0.5 give 0.4.
            for (size_t i = 0; i < ours.size(); ++i)
                for (size_t k = 0; k < 4; ++k)
                    expected[i][k] = m_source.texels[i][k] + amount * (full[i][k] - m_source.texels[i][k]);
            EXPECT_LE(WR::MaxDifference(ours, expected), 1.0f / 255.0f) << "mode " << mode << ", amount " << amount;
        }
    }
}

TEST_F(NoiseWarpGpuPeerTest, TurbulenceWarpsImagesOfOneRowOrColumn)
{
    // Half of one is still one texel of noise, and the aspect stays finite.
    for (const auto& [width, height] : {std::pair{8, 1}, std::pair{1, 8}, std::pair{1, 1}}) {
        Fwd::TurbulenceImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_displacementAmount.SetValue(0.3f);
        // In a picture of one colour every lookup finds the same value, so the output must equal
        // the input whatever the displacement. No reference map is needed.
        const std::vector<PostTexel> in(size_t(width * height), PostTexel{0.25f, 0.5f, 0.75f, 1.0f});
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, in, uint32_t(width), uint32_t(height), &replaced);
        EXPECT_TRUE(replaced) << width << " x " << height;
        EXPECT_LE(WR::MaxDifference(out, in), 1.0f / 255.0f) << width << " x " << height;
    }
}

// 4D simplex noise as the volume pass evaluates it, without the final 49,
// in single precision as the effect works (its lattice hashes round as
// the effect's do).
float NoiseWarpSimplex4(const float v[4])
{
    // The usual 4D skew constants, (sqrt(5) - 1) / 4 and (5 - sqrt(5)) / 20. They map the simplex
    // grid to whole-number cells and back.
    const float F4 = 0.309016994374947451f, G4 = 0.138196601125011f;
    // Keeps the hash inputs small. The largest argument of permute is 288 + 288 + 1 = 577, and
    // (577 * 34 + 1) * 577 is about 11.3 million, still below 2^24, up to which floats hold every
    // integer.
    auto mod289 = [](float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; };
    auto permute = [&](float x) { return mod289((x * 34.0f + 1.0f) * x); };
    float skew = 0;
    for (int a = 0; a < 4; ++a) skew += v[a] * F4;
    float i[4], x0[4], unskew = 0;
    for (int a = 0; a < 4; ++a) i[a] = std::floor(v[a] + skew);
    for (int a = 0; a < 4; ++a) unskew += i[a] * G4;
    for (int a = 0; a < 4; ++a) x0[a] = v[a] - i[a] + unskew;
    // Rank of each component: how many others it is at least (ties to the earlier).
    int rank[4] = {0, 0, 0, 0};
    // Each of the six pairs gives one point, so the ranks are a permutation of 0 to 3. x0 = (0.4,
    // 0.1, 0.3, 0.2) gets the ranks 3, 0, 2, 1.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) (x0[a] >= x0[b] ? rank[a] : rank[b])++;
    float offsets[5][4];
    for (int a = 0; a < 4; ++a) {
        offsets[0][a] = 0;
        // The walk through the simplex steps along the largest component first. Ranks 3, 0, 2, 1
        // give the corners (1,0,0,0), (1,0,1,0) and (1,0,1,1) between the origin and (1,1,1,1).
        offsets[1][a] = rank[a] >= 3; // i1
        offsets[2][a] = rank[a] >= 2; // i2
        offsets[3][a] = rank[a] >= 1; // i3
        offsets[4][a] = 1;
    }
    float ii[4];
    for (int a = 0; a < 4; ++a) ii[a] = mod289(i[a]);
    float sum = 0;
    for (int k = 0; k < 5; ++k) {
        float x[4], length2 = 0;
        for (int a = 0; a < 4; ++a) {
            // Each corner shifts the offset back by one more unskew constant. For the last corner,
            // -1 + 4 * G4 is the -0.4472 written out here.
            x[a] = k < 4 ? x0[a] - offsets[k][a] + float(k) * G4 : x0[a] - 0.447213595499958f;
            length2 += x[a] * x[a];
        }
        // Hashes the corner one axis at a time, from w inward to x. The order has to stay, since
        // another nesting gives other gradients.
        const float j =
                permute(permute(permute(permute(ii[3] + offsets[k][3]) + ii[2] + offsets[k][2]) + ii[1] + offsets[k][1])
                        + ii[0] + offsets[k][0]);
        float p[4];
        const float ip[3] = {1.0f / 294.0f, 1.0f / 49.0f, 1.0f / 7.0f};
        float absSum = 0;
        for (int a = 0; a < 3; ++a) {
            const float t = j * ip[a];
            // Splits the hash into three digits of base 7 or so, each mapped to a step of 1/7
            // starting at -1.
            p[a] = std::floor((t - std::floor(t)) * 7.0f) * ip[2] - 1.0f;
            absSum += std::fabs(p[a]);
        }
        p[3] = 1.5f - absSum;
        // The fourth component is what 1.5 leaves after the other three. When it is negative the
        // point is folded back by moving the others by 1 towards the opposite sign.
        if (p[3] < 0)
            for (int a = 0; a < 3; ++a) p[a] += p[a] < 0 ? 1.0f : -1.0f;
        float dot = 0, norm2 = 0;
        for (int a = 0; a < 4; ++a) norm2 += p[a] * p[a];
        const float scale = 1.79284291400159f - 0.85373472095314f * norm2;
        for (int a = 0; a < 4; ++a) dot += p[a] * scale * x[a];
        // A corner contributes only within a squared distance of 0.6, and the fourth power lets it
        // fade out smoothly.
        const float m = std::max(0.6f - length2, 0.0f);
        sum += m * m * m * m * dot;
    }
    return sum;
}

class NoiseWarpVolumeGpuTest : public ImageWarpGpuFixture {};

TEST_F(NoiseWarpVolumeGpuTest, TurbulenceWarpsVolumesByFourDimensionalNoiseOnlyWhileActive)
{
    constexpr int kSide = 16;
    const WR::Volume volume = SmoothVolume(kSide);
    for (const float active : {1.0f, 0.05f}) {
        Fwd::TurbulenceImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_active.SetValue(active);
        node.m_displacementAmount.SetValue(0.2f);
        node.m_noiseScale.SetValue(1.5f);
        node.m_falloffRange.SetValue(1.2f);
        node.m_maxDisplacement.SetValue(0.15f);
        node.SetAnimationTime(0.7f);
        // The expected positions below add this translation to the point, whereas the curl
        // reference subtracts it.
        node.m_worldMatrix.SetTranslation(0.1f, 0.0f, -0.2f);
        const std::vector<WR::Texel> ours = RunVolume(node, volume);
        // An activity of 0.05 is below the 0.1 used here, so no warped volume may come back and
        // there is nothing to compare.
        if (active < 0.1f) {
            EXPECT_TRUE(ours.empty()) << "an inactive turbulence leaves the volume";
            continue;
        }
        const std::vector<WR::Texel> expected = ResampleVolume(volume, [](float u, float v, float w) {
            // Deformer space: the node's shift; falloff: its own transform too.
            const float P[3] = {2 * u - 1 + 0.1f, 2 * v - 1, 2 * w - 1 - 0.2f};
            const float r = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
            const float f = WR::Falloff(r, 1.2f);
            const float x4[4] = {P[0] * 1.5f, P[1] * 1.5f, P[2] * 1.5f, 0.7f};
            // One offset into the 4D noise per axis, time included, so that the three displacement
            // components do not move together.
            const float offsets[3][4] = {{0, 0, 0, 0}, {0.3f, 0.7f, 0.5f, 0.2f}, {0.7f, 0.3f, 0.8f, 0.6f}};
            std::array<float, 3> d{};
            for (int a = 0; a < 3; ++a) {
                const float x[4] = {x4[0] + offsets[a][0], x4[1] + offsets[a][1], x4[2] + offsets[a][2],
                                    x4[3] + offsets[a][3]};
                // 24.5 is half of the factor 49 that the noise function leaves out. The clamp to
                // the maximum displacement comes last, after falloff and amount, so it limits the
                // final shift of each axis separately.
                d[size_t(a)] = std::clamp(24.5f * NoiseWarpSimplex4(x) * f * 0.2f, -0.15f, 0.15f);
            }
            return d;
        });
        EXPECT_LE(WR::MaxDifference(ours, expected), 1e-3f);
        // The displaced volume must also differ clearly from its input, or the close match above
        // could come from two volumes that never moved.
        EXPECT_GT(WR::MaxDifference(ours, volume.texels), 0.01f);
    }
}

} // namespace

// "RGB Distortion" and "Distortion": the random tables against their
// definition, and the row shifts, pixel noise, tearing wave and frame roll
// against a CPU reference of the same strip mesh. The test image holds its
// own texture coordinate (red = u, green = v), so the output shows where
// every pixel read from.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/DistortPostProcess.h"
#include "fwd/postfxbase/DistortionRandomTable.h"
#include "fwd/postfx/RGBDistortPostProcess.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace TessTest;

namespace {

using Fwd::DistortPostProcess;
using Fwd::RGBDistortPostProcess;

// A power of two, so the texel centres (x + 0.5) / 64 are exact in a float.
constexpr int kDsSize = 64;

// Floor keeps the result at 0 or above for negative input too: -0.25 gives 0.75, as the shader's
// frac does.
float DsFrac(float x) { return x - std::floor(x); }

// The first (or second) random table sampled at x: linear with wrapping or
// clamping, or the nearest entry with wrapping.
enum class DsFilter { LinearWrap, LinearClamp, PointWrap };
float DsTable(float x, DsFilter filter, uint32_t offset = 0)
{
    // Signed on purpose: the index can be -1, and mixing it with an unsigned size would turn it
    // into a huge number.
    const int n = int(Fwd::kDistortionTableSize);
    // The remainder of a negative index is negative in C++, hence the second addition and
    // remainder: -1 becomes n - 1, the last entry.
    auto entry = [&](int i) {
        if (filter == DsFilter::LinearClamp) i = std::clamp(i, 0, n - 1);
        else i = ((i % n) + n) % n;
        return Fwd::DistortionRandomEntry(uint32_t(i), offset);
    };
    if (filter == DsFilter::PointWrap) return entry(int(std::floor(x * float(n))));
    // Entry i has its centre at (i + 0.5) / n, hence the half. At x = 0 the read falls midway
    // between entries -1 and 0: wrapping mixes the last entry with the first, clamping gives entry
    // 0 alone.
    const float t = x * float(n) - 0.5f;
    const float i0 = std::floor(t);
    return entry(int(i0)) + (t - i0) * (entry(int(i0) + 1) - entry(int(i0)));
}

// The coordinate image: red u, green v of each texel's centre.
std::vector<PostTexel> DsCoordinates()
{
    // Blue and alpha are constant, so a displaced read changes only red and green.
    std::vector<PostTexel> image(kDsSize * kDsSize);
    for (int y = 0; y < kDsSize; ++y)
        for (int x = 0; x < kDsSize; ++x)
            image[size_t(y * kDsSize + x)] = {(x + 0.5f) / kDsSize, (y + 0.5f) / kDsSize, 0.25f, 1};
    return image;
}

// What a bilinear, clamped read of the coordinate image returns for c.
float DsRead(float c) { return std::clamp(c, 0.5f / kDsSize, 1 - 0.5f / kDsSize); }

// The rasteriser reads the strip's attributes 1/256 pixel below the pixel
// centre (the device's tie-break offset of the viewport): a pixel centre
// lies on strip vertex j = 8 y + 4, and what it gets is 1/32 of the way to
// vertex j + 1.
constexpr float kDsRowOffset = 1.0f / (256.0f * kDsSize);
// Evaluates the shift only at the two strip vertices around the row and interpolates, as the
// rasteriser does between vertices; evaluating the sine at the pixel itself would differ wherever
// the curve bends.
template <class Shift>
float DsStripShift(int y, Shift shiftAtRow)
{
    // The strip has 8 vertices per pixel row, 512 over the image: row 0 has its centre at vertex
    // 4, and 4/512 = 0.5/64. One vertex step is 1/8 pixel, so 1/256 pixel is 1/32 of a step.
    const int j = 8 * y + 4;
    const float here = shiftAtRow(float(j) / 512.0f), next = shiftAtRow(float(j + 1) / 512.0f);
    return here + (next - here) / 32.0f;
}

TEST(DistortionRandomTable, EntriesFollowTheHashAndSpanMinusOneToOne)
{
    float lo = 1, hi = -1;
    double sum = 0;
    for (uint32_t i = 0; i < Fwd::kDistortionTableSize; ++i) {
        const float v = Fwd::DistortionRandomEntry(i, 0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        // The second table is the same sequence read 13 entries further on. It runs past the end
        // of the first table instead of wrapping to its start.
        EXPECT_EQ(Fwd::DistortionRandomEntry(i, 13), Fwd::DistortionRandomEntry(i + 13, 0));
    }
    // The range includes -1 but not 1. The next two checks make sure the entries come close to
    // both ends, and the mean that they are balanced around 0.
    EXPECT_GE(lo, -1.0f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_NEAR(sum / Fwd::kDistortionTableSize, 0.0, 0.06);
    // Entry 0 by hand: x = 0x00BC602F * 0x9E3779B9 (mod 2^32), then the shifts.
    const uint32_t x = 0x00BC602Fu * 0x9E3779B9u, y = x ^ (x << 6) ^ (x >> 26), z = y * 0x9E3779B9u;
    // Unsigned overflow wraps by the language's rules, which the hash relies on. The division is
    // done in double because v can use all 32 bits, more than a float holds; that makes an exact
    // comparison possible.
    const uint32_t v = z + ((z >> 12) ^ (z << 5));
    EXPECT_EQ(Fwd::DistortionRandomEntry(0, 0), float(double(v) / 4294967296.0) * 2.0f - 1.0f);
}

class DistortionGpuTest : public PostEffectGpuFixture {};

TEST_F(DistortionGpuTest, TheSharedTableTextureHoldsTheEntries)
{
    RGBDistortPostProcess node;
    ASSERT_NE(node.GetRandomTable(), nullptr);
    // Made while the first node is still alive: both must hand out the same texture, not equal
    // copies.
    RGBDistortPostProcess other;
    EXPECT_EQ(other.GetRandomTable(), node.GetRandomTable());
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), node.GetRandomTable()->GetTexture());
    ASSERT_EQ(bytes.size(), Fwd::kDistortionTableSize * 4);
    for (uint32_t i = 0; i < Fwd::kDistortionTableSize; ++i) {
        float v;
        std::memcpy(&v, &bytes[i * 4], 4);
        // Compared without tolerance: the entries are stored as floats and must arrive unchanged.
        // The first difference ends the test, so it reports one index instead of the whole table.
        ASSERT_EQ(v, Fwd::DistortionRandomEntry(i, 0)) << i;
    }
}

// The three colour amounts act per channel; the other values are common to the channels.
struct DsRgbSettings {
    float red, green, blue, yScale, sineScale, noiseScale, amount, speed, time;
};

TEST_F(DistortionGpuTest, RgbRowShiftsPerChannelMatchTheCpuStrip)
{
    // Every channel holds u, so each shows its own shift.
    std::vector<PostTexel> image = DsCoordinates();
    // The green coordinate is given up here because this effect is checked for horizontal shifts
    // only.
    for (PostTexel& t : image) t = {t[0], t[0], t[0], 1};
    const DsRgbSettings cases[] = {
            {1.1f, 1, 1, 100, 0.05f, 2, 1, 1, 0.4f}, // the defaults: red slightly apart
            {1, 1, 1, 10, 0.05f, 2, 1, 0, 3.0f},     // equal amounts: one shift; speed 0 stands still
            {2, 0.5f, 1.5f, 7, 0.08f, 1, 0.7f, 1.5f, 1.3f},
            {1.1f, 1, 1, 100, 0.05f, 2, 0, 1, 0.4f}, // amount 0: no shift
    };
    for (const DsRgbSettings& s : cases) {
        RGBDistortPostProcess node;
        node.m_redDistortion.SetValue(s.red);
        node.m_greenDistortion.SetValue(s.green);
        node.m_blueDistortion.SetValue(s.blue);
        node.m_distortYScale.SetValue(s.yScale);
        node.m_sineScale.SetValue(s.sineScale);
        node.m_noiseScale.SetValue(s.noiseScale);
        node.m_amount.SetValue(s.amount);
        node.m_speed.SetValue(s.speed);
        m_context->m_time = s.time;
        const std::vector<PostTexel> out = RunFloat(node, image, kDsSize, kDsSize);
        ASSERT_EQ(out.size(), image.size());
        // Speed and time enter only as this product, so speed 0 gives the same picture at time 3
        // as at time 0.
        const float t0 = s.speed * s.time;
        const float amounts[3] = {s.red, s.green, s.blue};
        int wrong = 0;
        float worst = 0;
        for (int y = 0; y < kDsSize; ++y) {
            for (int c = 0; c < 3; ++c) {
                const float d = amounts[c];
                const float shift = DsStripShift(y, [&](float row) {
                    // The channel's amount scales both the phase and the height of the sine. With
                    // the defaults, red at row 0.5 gets sin(50.4 * 1.1) * 1.1 * 0.05, about -0.049
                    // or three pixels to the left, before the noise.
                    const float sine = std::sin((row * s.yScale + t0) * d) * d * s.sineScale;
                    // The sine itself, moved on by time, is the position in the table, so rows
                    // with equal shifts get equal noise. Time may pass 1, hence the wrapping.
                    const float n = DsTable(sine + t0, DsFilter::LinearWrap);
                    return sine * (1 + n * d * s.noiseScale) * s.amount;
                });
                for (int x = 0; x < kDsSize; ++x) {
                    // One shift holds for the whole row; DsRead accounts for reads that leave the
                    // image at either side.
                    const float expected = DsRead((x + 0.5f) / kDsSize + shift);
                    const float diff = std::abs(out[size_t(y * kDsSize + x)][size_t(c)] - expected);
                    worst = std::max(worst, diff);
                    wrong += diff > 1e-3f;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "red " << s.red << " amount " << s.amount << ": worst " << worst;
        // With amount 0 the tolerance is not enough: the image must come back with equal values.
        if (s.amount == 0) {
            EXPECT_EQ(out, image);
        }
    }
}

// One value of pixelNoise and of pixelScale is used for both the X and the Y parameter of the
// node.
struct DsSettings {
    const char* name;
    float amount, sineScale, noiseScale, yScale, speed, pixelNoise, pixelScale, blockiness, distortion, glitch, time;
};

// Where the distortion reads the pixel (x, y) from.
std::array<float, 2> DsDistortReference(int x, int y, const DsSettings& s)
{
    // Only v carries the rasteriser's offset. It is part of the expected position, so even an
    // undisturbed pixel reads slightly below its centre.
    const float u = (x + 0.5f) / kDsSize, v = (y + 0.5f) / kDsSize + kDsRowOffset;
    const float t0 = s.speed * s.time;
    // The row shift of the RGB effect with a channel amount of 1. It already contains the overall
    // amount, which matters for the last line of this function.
    const float udx = u + DsStripShift(y, [&](float row) {
                          const float sine = std::sin(row * s.yScale + t0) * s.sineScale;
                          const float n = DsTable(sine + t0, DsFilter::LinearWrap);
                          return sine * (1 + n * s.noiseScale) * s.amount;
                      });
    const float udy = v;
    const float t = t0, g = s.glitch;

    // A slow stretch of the table position along the image: 0 until the sine passes 0.3, at most
    // 0.7 * 0.08 = 0.056.
    const float a = std::max(std::abs(std::sin(0.1f * t)) - 0.3f, 0.0f) * 0.08f;
    const float b = (std::abs(std::sin(0.4f * s.time * s.speed)) + 0.2f) * udy;
    const float x1 = udy * a + t, x2 = 0.5f * b + t;
    // Blockiness blends from the smooth read of the table to the nearest entry, turning a gliding
    // wave into steps.
    const float j1 = DsTable(x1, DsFilter::LinearClamp)
                     + s.blockiness * (DsTable(x1, DsFilter::PointWrap) - DsTable(x1, DsFilter::LinearClamp));
    const float j2 = (DsTable(x2, DsFilter::LinearClamp)
                      + s.blockiness * (DsTable(x2, DsFilter::PointWrap) - DsTable(x2, DsFilter::LinearClamp)))
                     * 0.4f;
    // The second wave joins only in the later half of each cycle of 2t, with a factor below 0.5.
    const float j = j1 + j2 * std::max(DsFrac(2 * t) - 0.5f, 0.0f);
    // The gate opens late in each unit of time, and earlier for a stronger distortion. At
    // distortion 1 the threshold is 0.05, so at t = 4.9 it is 2 * (0.9 - 0.05) = 1.7; at
    // distortion 0 the threshold is 0.55.
    const float gate = 2 * std::clamp(DsFrac(t) - (1.1f - s.distortion) * 0.5f, 0.0f, 1.0f);
    const float wave = std::abs(std::sin(t)) * j * gate;

    // The strength counts in 1/1024 of the image: 40 allows up to 0.039, or 2.5 pixels here.
    const float noise = s.pixelNoise / 1024.0f;
    // Truncation gives neighbouring pixels the same cell and so the same noise: at a scale of
    // 0.25, pixels 0 to 3 fall in cell 0 and pixel 4 starts cell 1.
    const float cx = std::trunc((x + 0.5f) * s.pixelScale) / kDsSize,
                cy = std::trunc((y + 0.5f) * s.pixelScale) / kDsSize;
    const float p1 = DsTable(cx * 0.8f + cy * 0.3f + t, DsFilter::LinearWrap);
    // Another mix of the cell coordinates, half a period further and in the second table, so the
    // vertical noise does not repeat the horizontal one.
    const float p2 = DsTable(cx * 0.2f + cy * 0.7f + t + 0.5f, DsFilter::LinearWrap, 13);
    // Table values up to 0.5 add nothing, so just the upper quarter of the range moves a pixel,
    // and towards larger coordinates. The wave acts on x alone.
    float qx = udx + 2 * std::max(p1 - 0.5f, 0.0f) * noise + wave * s.distortion;
    float qy = udy + 2 * std::max(p2 - 0.5f, 0.0f) * noise;

    // The roll follows plain time, without the speed. It runs in the last tenth of each cycle: at
    // time 2.4 the fraction is 0.96 and the ramp 0.6.
    const float ramp = std::max(DsFrac(0.4f * s.time) - 0.9f, 0.0f) * 10;
    const float k = DsTable(udx * a + t, DsFilter::LinearWrap);
    // The bracket equals 0.7 + 0.3k, between 0.4 and 1, so a roll under way moves each pixel
    // downwards in v and the noise only varies by how much.
    const float rolled = qy + ramp * (k + 0.7f * (1 - k)) * g;
    const float tg = (g + 1) * t, h = 1 - 0.2f * (1 - g), e = (1.5f - g) * 0.5f;
    // A jump replaces the coordinate by a value that depends on time alone, so the whole frame
    // reads one column, or one row in the next line. At g = 1 it happens when the fraction exceeds
    // 0.95 + 0.25 / 20 = 0.9625.
    const float jx = e < 20 * (DsFrac(0.19f * tg) - 0.95f * h) ? DsFrac(3 * tg) : qx;
    const float jy = e < 20 * (DsFrac(0.13f * tg) - 0.95f * h) ? DsFrac(2.9f * tg) : rolled;
    // Roll and jumps fade in with the glitch amount and have full weight from 0.1 on.
    const float w = std::clamp(10 * g, 0.0f, 1.0f);
    qx += w * (jx - qx);
    qy += w * (jy - qy);
    // Amount 1 gives (qx, qy). At 0 the row shift inside udx is gone too, which leaves (u, v). At
    // 0.5 the row shift was halved in udx and the other displacements are halved here.
    return {u + (udx + s.amount * (qx - udx) - u), v + (udy + s.amount * (qy - udy) - v)};
}

TEST_F(DistortionGpuTest, RowShiftPixelNoiseTearingAndRollMatchTheCpuStrip)
{
    const std::vector<PostTexel> image = DsCoordinates();
    // The times are chosen so that the effect under test is active: 4.9 lies where the wave's gate
    // is open, 2.4 where the roll's ramp is.
    const DsSettings cases[] = {
            {"row shift alone", 1, 0.05f, 2, 10, 1, 0, 1, 0, 0, 0, 0.7f},
            {"pixel noise in blocks", 1, 0.05f, 2, 10, 1, 40, 0.25f, 0, 0, 0, 0.3f},
            {"tearing wave, gliding", 1, 0.02f, 1, 5, 1, 0, 1, 0, 1, 0, 4.9f},
            {"tearing wave, blocky", 1, 0.02f, 1, 5, 1, 0, 1, 1, 1, 0, 4.9f},
            {"frame roll", 1, 0.05f, 2, 10, 0.5f, 0, 1, 0, 0, 1, 2.4f},
            {"half amount", 0.5f, 0.05f, 2, 10, 1, 40, 0.5f, 0, 1, 1, 2.4f},
    };
    for (const DsSettings& s : cases) {
        DistortPostProcess node;
        node.m_amount.SetValue(s.amount);
        node.m_sineScale.SetValue(s.sineScale);
        node.m_noiseScale.SetValue(s.noiseScale);
        node.m_distortYScale.SetValue(s.yScale);
        node.m_speed.SetValue(s.speed);
        node.m_pixelNoiseX.SetValue(s.pixelNoise);
        node.m_pixelNoiseY.SetValue(s.pixelNoise);
        node.m_pixelNoiseScaleX.SetValue(s.pixelScale);
        node.m_pixelNoiseScaleY.SetValue(s.pixelScale);
        node.m_blockiness.SetValue(s.blockiness);
        node.m_distortion.SetValue(s.distortion);
        node.m_frameGlitchAmount.SetValue(s.glitch);
        m_context->m_time = s.time;
        const std::vector<PostTexel> out = RunFloat(node, image, kDsSize, kDsSize);
        ASSERT_EQ(out.size(), image.size());
        int wrong = 0, moved = 0;
        float worst = 0;
        for (int y = 0; y < kDsSize; ++y)
            for (int x = 0; x < kDsSize; ++x) {
                const std::array<float, 2> f = DsDistortReference(x, y, s);
                const PostTexel& o = out[size_t(y * kDsSize + x)];
                const float d = std::max(std::abs(o[0] - DsRead(f[0])), std::abs(o[1] - DsRead(f[1])));
                worst = std::max(worst, d);
                wrong += d > 2e-3f;
                // Counts pixels that really read from elsewhere; without it a case would pass if
                // node and reference both did nothing.
                moved += std::abs(o[0] - (x + 0.5f) / kDsSize) + std::abs(o[1] - (y + 0.5f) / kDsSize) > 1e-3f;
            }
        // Steps (frac, point sampling) may tip the other way for a pixel or two.
        EXPECT_LE(wrong, kDsSize * kDsSize / 100) << s.name << ": worst " << worst;
        EXPECT_GT(moved, kDsSize) << s.name << ": the case displaces something";
    }
    // Amount 0 removes every displacement, noise, wave, roll and jumps included.
    DistortPostProcess still;
    // With these at 1 and the time inside the roll's ramp, it is the amount of 0 that has to keep
    // the image still.
    for (Tessarine::Scenegraph::Envelope* e :
         {&still.m_sineScale, &still.m_noiseScale, &still.m_distortYScale, &still.m_speed, &still.m_pixelNoiseX,
          &still.m_pixelNoiseY, &still.m_pixelNoiseScaleX, &still.m_pixelNoiseScaleY, &still.m_distortion,
          &still.m_frameGlitchAmount})
        e->SetValue(1);
    still.m_amount.SetValue(0);
    m_context->m_time = 2.4f;
    const std::vector<PostTexel> out = RunFloat(still, image, kDsSize, kDsSize);
    ASSERT_EQ(out.size(), image.size());
    float worst = 0;
    for (size_t i = 0; i < out.size(); ++i)
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(out[i][c] - image[i][c]));
    // Up to the rasteriser's 1/256-pixel offset of the read.
    EXPECT_LT(worst, 2 * kDsRowOffset);
}

// A linked image of one colour, as a video node's output.
class DsMaskSource final : public Fwd::VideoProcessingBaseNode {
public:
    // Hands out a plain pointer; the Ref below keeps the texture alive as long as this node
    // exists.
    D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
};

TEST_F(DistortionGpuTest, AMaskImageWeighsTheShift)
{
    std::vector<PostTexel> image = DsCoordinates();
    for (PostTexel& t : image) t = {t[0], t[0], t[0], 1};
    struct Case {
        const char* name;
        uint8_t mask[4];
        // This effect sums the squares of red and green, so white doubles the shift and blue has
        // no say. Without a linked image the weight is 1, unlike a black one, which gives 0.
        float rgbWeight;     // 1 + r^2 + g^2 - 1
        // Pure red has a mean of 1/3, squared 1/9; red and green together give 2/3, squared 4/9.
        float distortWeight; // the mean of r, g, b, squared
        bool linked = true;
    } cases[] = {
            {"no mask", {0, 0, 0, 255}, 1, 1, false},
            {"red keeps the shift", {255, 0, 0, 255}, 1, 1.0f / 9},
            {"red and green double it", {255, 255, 0, 255}, 2, 4.0f / 9},
            {"white", {255, 255, 255, 255}, 2, 1},
            {"black removes it", {0, 0, 0, 255}, 0, 0},
    };
    for (const Case& c : cases) {
        // Declared before the two effects, so it is destroyed after them and their links do not
        // outlive it.
        DsMaskSource source;
        source.SetEndTime(100000);
        source.m_texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
        // A single texel makes the mask constant over the image, and 255 reads as exactly 1, so
        // the expected weights hold for each pixel.
        ASSERT_TRUE(source.m_texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, c.mask, 4, Gpu::FORMAT_UNKNOWN,
                                             false, Gpu::FORMAT_UNKNOWN));
        RGBDistortPostProcess rgb;
        DistortPostProcess distort;
        if (c.linked) {
            rgb.m_maskImage.AddLink(&source);
            distort.m_maskImage.AddLink(&source);
        }
        // Equal colour amounts of 1, no noise and no speed reduce the shift to sin(row * 10) *
        // 0.05, the same formula that remains for the other effect.
        for (RGBDistortPostProcess* n : {&rgb}) {
            n->m_redDistortion.SetValue(1);
            n->m_greenDistortion.SetValue(1);
            n->m_blueDistortion.SetValue(1);
            n->m_distortYScale.SetValue(10);
            n->m_sineScale.SetValue(0.05f);
            n->m_noiseScale.SetValue(0);
            n->m_speed.SetValue(0);
            n->m_amount.SetValue(1);
        }
        distort.m_distortYScale.SetValue(10);
        distort.m_sineScale.SetValue(0.05f);
        distort.m_amount.SetValue(1);
        // Switches off what would add to the row shift, so the mask's weight is the only thing
        // that differs between the cases.
        for (Tessarine::Scenegraph::Envelope* e :
             {&distort.m_noiseScale, &distort.m_speed, &distort.m_pixelNoiseX, &distort.m_pixelNoiseY,
              &distort.m_pixelNoiseScaleX, &distort.m_pixelNoiseScaleY, &distort.m_distortion,
              &distort.m_frameGlitchAmount})
            e->SetValue(0);
        m_context->m_time = 0;
        const std::vector<PostTexel> rgbOut = RunFloat(rgb, image, kDsSize, kDsSize);
        const std::vector<PostTexel> distortOut = RunFloat(distort, image, kDsSize, kDsSize);
        ASSERT_EQ(rgbOut.size(), image.size());
        ASSERT_EQ(distortOut.size(), image.size());
        float worst = 0;
        for (int y = 0; y < kDsSize; ++y) {
            const float shift = DsStripShift(y, [](float row) { return std::sin(row * 10) * 0.05f; });
            for (int x = 0; x < kDsSize; ++x) {
                const float u = (x + 0.5f) / kDsSize;
                const size_t i = size_t(y * kDsSize + x);
                // Red is enough here, since the image holds u in each colour channel. The mask
                // scales the shift, not the coordinate, so it is applied before the clamped read.
                worst = std::max(worst, std::abs(rgbOut[i][0] - DsRead(u + shift * c.rgbWeight)));
                worst = std::max(worst, std::abs(distortOut[i][0] - DsRead(u + shift * c.distortWeight)));
            }
        }
        EXPECT_LT(worst, 2e-3f) << c.name;
    }
}

} // namespace

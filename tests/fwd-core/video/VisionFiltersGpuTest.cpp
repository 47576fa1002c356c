// The vision filters (pyramid levels, blurs, morphology, the median,
// temporal filters and the per-pixel tone operations) run on the headless
// device over small float images and compared with their CPU references;
// 8-bit results within 1/255.
#include "FwdTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/VisionReferenceFilters.h"
#include "support/LogCapture.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Filter = std::function<D3D11::RenderTarget*(Fwd::VisionProcessingUtils&, D3D11::Texture*, Fwd::RenderContext*)>;
using Reference = std::function<VisionImage(const VisionImage&)>;

// A fixed pattern of values in [0, 1], alpha included.
VisionImage VisionFilterPattern(int w, int h, uint32_t seed = 7)
{
    // The seed fixes the whole sequence, so a pattern is the same on every run, and other seeds
    // give images that cannot be mistaken for each other.
    uint32_t state = seed;
    auto next = [&state] {
        // Unsigned arithmetic wraps modulo 2^32 by definition. The lowest bits of such a generator
        // repeat after few steps, so the next line takes bits 8 to 15, which gives one of 256
        // values from 0 to 1.
        state = state * 1664525u + 1013904223u;
        return float((state >> 8) & 0xFF) / 255.0f;
    };
    // Braces evaluate their elements from left to right, so the four channels take successive
    // values in a fixed order; function arguments would not guarantee that.
    return MakeVisionImage(w, h, [&](int, int) { return VisionTexel{next(), next(), next(), next()}; });
}

// Tests upload an image, run a filter on it and pass the result to Take, which copies the texels
// to the CPU and gives the target back. The number of lent cache entries is noted before each test
// and compared at its end.
class VisionFiltersGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Taken after the base class's SetUp, because the cache belongs to the device, and before
        // any filter runs, so it is the baseline for ExpectAllReturned.
        m_lent = CountLent(Cache());
    }
    void TearDown() override
    {
        // The textures are released before the base class tears down.
        m_textures.clear();
        FwdGpuFixture::TearDown();
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // The image as an R32G32B32A32_FLOAT (or R8G8B8A8_UNORM) texture kept
    // until the test ends.
    D3D11::Texture* Upload(const VisionImage& image, bool bytes = false)
    {
        Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        std::vector<uint8_t> data;
        for (const VisionTexel& t : image.texels)
            for (float c : t) {
                if (bytes) {
                    data.push_back(uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f));
                } else {
                    uint8_t raw[4];
                    // The float's bytes are copied unchanged, so the texture holds exactly the
                    // values that the CPU reference works on.
                    std::memcpy(raw, &c, 4);
                    data.insert(data.end(), raw, raw + 4);
                }
            }
        const Gpu::Format format = bytes ? Gpu::FORMAT_R8G8B8A8_UNORM : Gpu::FORMAT_R32G32B32A32_FLOAT;
        // The row pitch is the width times the texel size: four floats are 16 bytes, so a row of 7
        // texels takes 112.
        EXPECT_TRUE(texture->Create(uint32_t(image.width), uint32_t(image.height), 1, format, false, data.data(),
                                    uint32_t(image.width) * (bytes ? 4 : 16), Gpu::FORMAT_UNKNOWN, false,
                                    Gpu::FORMAT_UNKNOWN));
        // The stored reference keeps the texture alive after this function returns, which is what
        // makes the plain pointer usable by the caller.
        m_textures.push_back(texture);
        return texture;
    }

    // The target's texels (float or 8-bit formats), and the target back to the cache.
    VisionImage Take(D3D11::RenderTarget* target, bool giveBack = true)
    {
        VisionImage image;
        // A null target yields a default image instead of being dereferenced, so the comparison
        // that follows has no texels of a result to work on.
        if (!target) return image;
        image = VisionImage(int(target->GetWidth()), int(target->GetHeight()));
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        const bool floats = target->GetFormat() == Gpu::FORMAT_R32G32B32A32_FLOAT;
        for (size_t i = 0; i < image.texels.size(); ++i)
            for (int c = 0; c < 4; ++c) {
                // Float channels are four bytes each: texel 2, channel 1 is float 9 and starts at
                // byte 36. Other formats are read as one byte per channel and scaled to [0, 1], so
                // a target must have four channels of one of these two kinds.
                if (floats) std::memcpy(&image.texels[i][c], &bytes[(i * 4 + c) * 4], 4);
                else image.texels[i][c] = float(bytes[i * 4 + c]) / 255.0f;
            }
        // The texels are already copied to the CPU here, so the target is no longer needed once it
        // is back in the cache.
        if (giveBack) Cache().UnlockRenderTarget(target);
        return image;
    }

    // Called at the end of each test, after the results are given back. It also catches a target
    // that a filter borrowed from the cache for an inner pass and kept.
    void ExpectAllReturned() { EXPECT_EQ(CountLent(Cache()), m_lent); }

    Fwd::VisionProcessingUtils m_utils;
    std::vector<Tessarine::Core::Ref<D3D11::Texture>> m_textures;
    int m_lent = 0;
};

constexpr float kFloatTolerance = 2e-5f;
// One step of an 8-bit channel, about 0.0039, with a small margin so that a difference of exactly
// one step is not rejected by float rounding.
constexpr float kByteTolerance = 1.0f / 255.0f + 1e-5f;

// Each row pairs a filter call with the CPU function that must give the same image for the same
// parameters. The table is built first and run afterwards, so the lambdas must hold whatever they
// need from the loops that created them.
TEST_F(VisionFiltersGpuTest, SingleImageFiltersMatchTheirReferences)
{
    using U = Fwd::VisionProcessingUtils;
    using T = D3D11::Texture;
    using C = Fwd::RenderContext;
    const float normalScale[3] = {1.0f, -0.5f, 0.8f};
    struct Case {
        std::string name;
        Filter run;
        Reference reference;
        // Rows that leave this out get the float tolerance; the HSV and normal map rows pass the
        // byte tolerance instead.
        float tolerance = kFloatTolerance;
    };
    std::vector<Case> cases;
    // The mode is captured by value because the lambdas run after the loop has ended.
    for (int mode = 0; mode < 5; ++mode)
        cases.push_back({"PyrDownsample mode " + std::to_string(mode),
                         [mode](U& u, T* i, C* c) { return u.PyrDownsample(i, c, mode); },
                         [mode](const VisionImage& in) { return RefPyrDownsample(in, mode); }});
    cases.push_back({"PyrUpsample", [](U& u, T* i, C* c) { return u.PyrUpsample(i, c); }, RefPyrUpsample});
    cases.push_back({"Smooth", [](U& u, T* i, C* c) { return u.Smooth(i, c, nullptr); }, RefSmooth});
    cases.push_back({"DirectBlur", [](U& u, T* i, C* c) { return u.DirectBlur(i, c); }, RefDirectBlur});
    // Five kernels, two blends and two operations make 20 rows. Erode and Dilate share one
    // reference, whose third argument is true for dilation.
    for (int kernel = 0; kernel < 5; ++kernel)
        for (float blend : {1.0f, 0.5f}) {
            const std::string suffix = " kernel " + std::to_string(kernel) + " blend " + std::to_string(blend);
            cases.push_back({"Erode" + suffix, [=](U& u, T* i, C* c) { return u.Erode(i, c, nullptr, blend, kernel); },
                             [=](const VisionImage& in) { return RefMorphology(in, kernel, false, blend); }});
            cases.push_back({"Dilate" + suffix,
                             [=](U& u, T* i, C* c) { return u.Dilate(i, c, nullptr, blend, kernel); },
                             [=](const VisionImage& in) { return RefMorphology(in, kernel, true, blend); }});
        }
    cases.push_back({"MedianFilter3x3", [](U& u, T* i, C* c) { return u.MedianFilter3x3(0.75f, i, c); },
                     [](const VisionImage& in) { return RefMedian3x3(in, 0.75f); }});
    // Levels below 1 use one level.
    const std::pair<float, float> levelsUsed[] = {{4.0f, 4.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}};
    // C++17 does not let a lambda capture a structured binding by name, so each value is copied
    // into a capture of its own. For 0.5 the filter is given 0.5 while the reference works with 1.
    for (const auto& [levels, used] : levelsUsed)
        cases.push_back({"BitCrush levels " + std::to_string(levels),
                         [levels = levels](U& u, T* i, C* c) { return u.BitCrush(levels, i, c, 0.8f); },
                         [used = used](const VisionImage& in) { return RefBitCrush(in, used, 0.8f); }});
    cases.push_back({"Greyscale", [](U& u, T* i, C* c) { return u.Greyscale(3.0f, i, c, 0.2f); },
                     [](const VisionImage& in) { return RefGreyscale(in, 3.0f, 0.2f); }});
    // All three modes run with and without the mask, six rows in all, with the same thresholds on
    // both sides.
    for (int mode = 0; mode < 3; ++mode)
        for (bool mask : {false, true})
            cases.push_back(
                    {"ThresholdProcess mode " + std::to_string(mode) + (mask ? " mask" : ""),
                     [=](U& u, T* i, C* c) { return u.ThresholdProcess(i, c, 0.5f, 0.3f, 2.0f, mode, mask, 0.9f); },
                     [=](const VisionImage& in) { return RefThreshold(in, 0.5f, 0.3f, 2.0f, mode, mask, 0.9f); }});
    cases.push_back({"ConvertRGBToHSV", [](U& u, T* i, C* c) { return u.ConvertRGBToHSV(i, c); },
                     [](const VisionImage& in) {
                         return MakeVisionImage(in.width, in.height,
                                                [&](int x, int y) { return RefRGBToHSV(in.at(x, y)); });
                     },
                     kByteTolerance});
    // This row captures by reference, which works because normalScale lives in the same function
    // as the loop that runs the table.
    cases.push_back({"GenerateNormalMap",
                     [&](U& u, T* i, C* c) { return u.GenerateNormalMap(i, c, 0.7f, normalScale); },
                     [&](const VisionImage& in) { return RefNormalMap(in, 0.7f, normalScale); }, kByteTolerance});

    // The sides are odd and unequal, so swapped axes show up and the halving filter has to deal
    // with a leftover row and column.
    const VisionImage input = VisionFilterPattern(7, 5);
    D3D11::Texture* texture = Upload(input);
    // All rows read the same uploaded texture, and the expected image is computed from the CPU
    // copy.
    for (const Case& c : cases) {
        D3D11::RenderTarget* result = c.run(m_utils, texture, m_context.get());
        // The assertion comes before Take and names the row, since the loop would otherwise not
        // tell which filter failed.
        ASSERT_NE(result, nullptr) << c.name;
        ExpectVisionImagesNear(Take(result), c.reference(input), c.tolerance, c.name);
    }
    ExpectAllReturned();
}

TEST_F(VisionFiltersGpuTest, SmallExamplesKeepTheirDocumentedResults)
{
    // A 5 x 3 image halves to 2 x 1.
    D3D11::RenderTarget* half = m_utils.PyrDownsample(Upload(VisionFilterPattern(5, 3)), m_context.get(), 0);
    // Halving rounds down: 5 / 2 = 2 and 3 / 2 = 1. The pixels are not read here, so the target is
    // unlocked by hand instead of by Take.
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 2u);
    EXPECT_EQ(half->GetHeight(), 1u);
    Cache().UnlockRenderTarget(half);

    // Erosion of white with one black pixel darkens exactly its 3 x 3 neighbourhood.
    VisionImage white = VisionFilled(6, 6, {1, 1, 1, 1});
    // The black pixel sits on the left edge, so its neighbourhood inside the image is x 0 to 1 and
    // y 1 to 3. Its alpha stays 1 like the rest.
    white.at(0, 2) = {0, 0, 0, 1};
    D3D11::Texture* whiteTexture = Upload(white);
    const VisionImage eroded = Take(m_utils.Erode(whiteTexture, m_context.get(), nullptr, 1.0f, 0));
    // Only the inner 4 x 4 pixels are checked. Of these (1, 1), (1, 2) and (1, 3) must be black
    // and the other thirteen white.
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x) {
            const bool near = x <= 1 && y >= 1 && y <= 3;
            EXPECT_FLOAT_EQ(eroded.at(x, y)[0], near ? 0.0f : 1.0f) << x << ", " << y;
        }
    // Blend 0 gives the input back.
    ExpectVisionImagesNear(Take(m_utils.Erode(whiteTexture, m_context.get(), nullptr, 0.0f, 0)), white, 0.0f,
                           "blend 0");

    // The median removes a lone bright pixel.
    VisionImage dark = VisionFilled(5, 5, {0, 0, 0, 1});
    // The window around the centre then holds eight zeros and a single one; sorted, the fifth of
    // the nine values is 0.
    dark.at(2, 2) = {1, 1, 1, 1};
    EXPECT_FLOAT_EQ(Take(m_utils.MedianFilter3x3(1.0f, Upload(dark), m_context.get())).at(2, 2)[0], 0.0f);

    // HSV of orange, and of grey (hue 0, no division by zero).
    VisionImage colours(2, 1);
    // For orange the largest channel is 1 and the smallest 0, so the hue is (0.5 - 0) / 1 / 6 =
    // 1/12 with saturation and value 1. Grey has no spread between its channels, so hue and
    // saturation are 0 and the value is 0.4.
    colours.at(0, 0) = {1, 0.5f, 0, 1};
    colours.at(1, 0) = {0.4f, 0.4f, 0.4f, 1};
    const VisionImage hsv = Take(m_utils.ConvertRGBToHSV(Upload(colours), m_context.get()));
    ExpectVisionImagesNear(
            hsv,
            MakeVisionImage(2, 1,
                            [](int x, int) {
                                return x == 0 ? VisionTexel{1.0f / 12.0f, 1, 1, 1} : VisionTexel{0, 0, 0.4f, 1};
                            }),
            kByteTolerance, "HSV");

    // Unknown modes and kernels draw nothing but still lend a target of the right size.
    for (D3D11::RenderTarget* t : {m_utils.PyrDownsample(whiteTexture, m_context.get(), 7),
                                   m_utils.Erode(whiteTexture, m_context.get(), nullptr, 1.0f, 9)}) {
        ASSERT_NE(t, nullptr);
        // The source is 6 x 6, so the downsampled target is 3 wide and the eroded one 6; a limit
        // of 3 covers both. The contents are not compared.
        EXPECT_GE(t->GetWidth(), 3u);
        Cache().UnlockRenderTarget(t);
    }
    // Without an input there must be no result, and the count of lent entries below shows that
    // nothing stayed borrowed on this early way out.
    EXPECT_EQ(m_utils.Smooth(nullptr, m_context.get(), nullptr), nullptr);
    ExpectAllReturned();
}

// Runs all four modes over one to four history images, 16 combinations, and then checks one mean
// by hand.
TEST_F(VisionFiltersGpuTest, TemporalFiltersCombineTheImageWithItsHistory)
{
    const VisionImage input = VisionFilterPattern(6, 4, 1);
    std::vector<VisionImage> history;
    D3D11::Texture* historyTextures[Fwd::VisionProcessingUtils::kHistoryImages] = {};
    for (int i = 0; i < Fwd::VisionProcessingUtils::kHistoryImages; ++i) {
        // Each history image has its own seed, so using the wrong one or taking them in too small
        // a number changes the result.
        history.push_back(VisionFilterPattern(6, 4, 11 + uint32_t(i)));
        historyTextures[i] = Upload(history.back());
    }
    D3D11::Texture* texture = Upload(input);
    static const char* const kModes[] = {"min", "max", "mean", "median"};
    // The mode is also the index into kModes, so the names have to stay in the order of the
    // filter's mode numbers.
    for (int mode = 0; mode < 4; ++mode)
        for (int k = 1; k <= 4; ++k) {
            const std::string what = std::string(kModes[mode]) + " of " + std::to_string(k);
            D3D11::RenderTarget* result = m_utils.TemporalFilter(texture, historyTextures, k, mode, m_context.get());
            ExpectVisionImagesNear(Take(result), RefTemporal(input, history, k, mode), kFloatTolerance, what);
        }
    // The mean of four images with K = 3 is their sum over 4.
    VisionImage ones = VisionFilled(2, 2, {1, 1, 1, 1});
    D3D11::Texture* onesTexture = Upload(ones);
    // Only the second entry is black. With K = 3 the mean is (1 + 1 + 0 + 1) / 4 = 0.75; if the
    // fourth entry were counted as well it would be 4 / 5 = 0.8.
    D3D11::Texture* zeros[4] = {onesTexture, Upload(VisionImage(2, 2)), onesTexture, onesTexture};
    EXPECT_FLOAT_EQ(Take(m_utils.TemporalFilter(onesTexture, zeros, 3, 2, m_context.get())).at(1, 1)[0], 0.75f);
    ExpectAllReturned();
}

TEST_F(VisionFiltersGpuTest, FiltersOfTwoImagesMatchTheirReferences)
{
    // Different seeds make the two images differ, so a filter that mixed up the current and the
    // previous one would not match.
    const VisionImage input = VisionFilterPattern(6, 5, 3), previous = VisionFilterPattern(6, 5, 4);
    D3D11::Texture* in = Upload(input);
    D3D11::Texture* before = Upload(previous);
    for (bool positive : {false, true})
        ExpectVisionImagesNear(Take(m_utils.FrameDifference(in, before, m_context.get(), 1.5f, positive)),
                               RefFrameDifference(input, previous, 1.5f, positive), kFloatTolerance,
                               positive ? "positive difference" : "difference");
    ExpectVisionImagesNear(Take(m_utils.DifferenceWeightAlpha(2.0f, in, before, m_context.get())),
                           RefDifferenceWeightAlpha(input, previous, 2.0f), kFloatTolerance, "difference weight");

    // Recolour with a 4-entry palette: texel centres of a linear, wrapping ramp.
    VisionImage palette(4, 1);
    // Red climbs from 0 to 1 while green falls from 1 to 0, so a position between two entries
    // shows up in both channels; blue stays constant.
    for (int i = 0; i < 4; ++i) palette.at(i, 0) = {float(i) / 3.0f, 1.0f - float(i) / 3.0f, 0.5f, 1};
    const VisionImage recoloured = Take(m_utils.Recolour(in, Upload(palette), m_context.get(), 1.0f, 0.0f, 1.0f));
    const VisionImage expected = MakeVisionImage(6, 5, [&](int x, int y) {
        const VisionTexel c = input.at(x, y);
        // u = l (1 - 1/N) + 0.5/N: texel position l x (N - 1), between two entries.
        const float at = 0.33333f * (c[0] + c[1] + c[2]) * 3.0f;
        // A channel sum of 1.5 gives a position just under 1.5, so entries 1 and 2 are mixed about
        // half and half and red is about 0.5. The limits keep both indices within the four entries
        // when the position reaches the end of the ramp.
        const int i0 = std::min(int(at), 3), i1 = std::min(i0 + 1, 3);
        VisionTexel p = Lerp(palette.at(i0, 0), palette.at(i1, 0), at - float(i0));
        // The colour comes from the palette but the alpha from the input image.
        p[3] = c[3];
        return p;
    });
    // The palette is read through a filtering sampler, so the tolerance is wider than for filters
    // that load texels directly.
    ExpectVisionImagesNear(recoloured, expected, 0.01f, "recolour");

    // Without flow (signed pixels, zero for a still scene) Retime gives the
    // previous frame unmoved, and MotionBlur the image times its thirty
    // faded taps.
    D3D11::Texture* still = Upload(VisionFilled(6, 5, {0, 0, 0, 0}));
    // Sampled operations: the rasteriser's texture coordinates and the
    // sampler's fixed-point weights blend in a little of the neighbours.
    constexpr float kSampled = 0.01f;
    ExpectVisionImagesNear(Take(m_utils.Retime(in, before, still, 1.0f, m_context.get())), previous, kSampled,
                           "retime");
    float weight = 1.0f, taps = 1.0f;
    // The weight is multiplied before it is added, so the sum is 1 + 0.99 + 0.99^2 and so on up to
    // 0.99^30, about 26.77. Times the factor used below this is almost exactly 1, so a still image
    // should come out nearly unchanged.
    for (int k = 1; k <= 30; ++k) taps += (weight *= 0.99f);
    D3D11::Texture* none = Upload(VisionImage(6, 5));
    const VisionImage blurred = Take(m_utils.MotionBlur(in, before, none, 1.0f, m_context.get()));
    ExpectVisionImagesNear(blurred,
                           MakeVisionImage(6, 5,
                                           [&](int x, int y) {
                                               VisionTexel t = input.at(x, y);
                                               // All four channels are scaled, alpha included.
                                               for (float& c : t) c *= taps * 0.03735572f;
                                               return t;
                                           }),
                           kSampled, "motion blur");
    ExpectAllReturned();
}

TEST_F(VisionFiltersGpuTest, SlowVelocitiesTakeTheirNeighboursDirection)
{
    // One fast pixel moving right among still ones: its neighbours within
    // two pixels move right too, at the window's blended speed.
    VisionImage velocities(7, 7);
    // The fast pixel is in the middle of a 7 x 7 image, so its 5 x 5 window spans 1 to 5 on both
    // axes and leaves a border of one pixel that must not change.
    velocities.at(3, 3) = {4, 0, 0, 0};
    const VisionImage dilated = Take(m_utils.DilateVelocities(Upload(velocities), m_context.get()));
    // The window's mean speed is 4 / 25 = 0.16 and its largest 4, so the blend is 0.6 x 0.16 + 0.4
    // x 4 = 1.696.
    const float speed = 0.6f * 4.0f / 25.0f + 0.4f * 4.0f;
    EXPECT_NEAR(dilated.at(3, 3)[0], 4.0f, 1e-5f);
    // (1, 1) is two pixels away on both axes, the far corner of the reach, and (5, 4) lies on its
    // right edge. (0, 0) is three away and stays still.
    EXPECT_NEAR(dilated.at(1, 1)[0], speed, 1e-5f);
    EXPECT_NEAR(dilated.at(5, 4)[0], speed, 1e-5f);
    EXPECT_NEAR(dilated.at(1, 1)[1], 0.0f, 1e-5f);
    EXPECT_NEAR(dilated.at(0, 0)[0], 0.0f, 1e-5f);
    ExpectAllReturned();
}

// These filters return nothing, so the result has to be found in the very target that was passed
// in. Each case fills a target with the same input, filters it and compares it.
TEST_F(VisionFiltersGpuTest, InPlaceFiltersDrawBackIntoTheirTarget)
{
    const VisionImage input = VisionFilterPattern(8, 6, 5);
    struct Case {
        const char* name;
        std::function<void(Fwd::VisionProcessingUtils&, D3D11::RenderTarget*, Fwd::RenderContext*)> run;
        // Worked out on the CPU while the table is built. The inner call runs first: closing
        // dilates and then erodes, opening does the reverse.
        VisionImage expected;
    } cases[] = {
            {"smooth", [](auto& u, auto* t, auto* c) { u.SmoothInPlace(t, c); }, RefSmooth(input)},
            {"close", [](auto& u, auto* t, auto* c) { u.MorphologicalClose(t, c); },
             RefMorphology(RefMorphology(input, 0, true, 1), 0, false, 1)},
            {"open", [](auto& u, auto* t, auto* c) { u.MorphologicalOpen(t, c); },
             RefMorphology(RefMorphology(input, 0, false, 1), 0, true, 1)},
    };
    D3D11::Texture* source = Upload(input);
    // Created after the upload, so it covers only the copying and filtering of the cases; its text
    // is printed if the count below is not zero.
    LogCapture log;
    for (const Case& c : cases) {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(8, 6, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(target, nullptr);
        // A borrowed target's contents are not relied on: the copy fills it with the input, so no
        // case starts from the result of the one before.
        m_utils.CopyTarget(target, source, m_context.get(), false, false);
        c.run(m_utils, target, m_context.get());
        ExpectVisionImagesNear(Take(target), c.expected, kFloatTolerance, c.name);
    }
    EXPECT_EQ(log.Count(2), 0u) << log.Output();
    ExpectAllReturned();
}

// Packs an image of coordinates and unpacks it again in each mode; what comes back has to match
// the original rather than a stored packed form.
TEST_F(VisionFiltersGpuTest, UVAnimationPacksAndUnpacksItsCoordinates)
{
    // Coordinates that change linearly over two blocks each way, v falling
    // (the corners beyond the image read 0 on both sides, so there the
    // residuals are large).
    const VisionImage uvs = MakeVisionImage(16, 16, [](int x, int y) {
        // Over 16 x 16 pixels u runs from 0.1 to 0.73 and v from 0.35 to 0.815, so both stay
        // inside [0, 1]. Each also changes slightly along the other axis, so swapped axes would
        // show.
        return VisionTexel{0.1f + 0.04f * float(x) + 0.002f * float(y), 0.8f - 0.03f * float(y) + 0.001f * float(x), 0,
                           1};
    });
    D3D11::Texture* input = Upload(uvs);
    struct Case {
        int mode;
        // Mode 0 may be off by 0.002, while mode 1 is held to about 0.0006.
        float tolerance;
    } cases[] = {{0, 2e-3f}, {1, 2.5f / 4095.0f}};
    for (const Case& c : cases) {
        D3D11::RenderTarget* packed = m_utils.CompressUVAnimation(input, m_context.get(), 0.0f, c.mode, false);
        ASSERT_NE(packed, nullptr);
        // The same mode has to be given for packing and unpacking. The packed target must stay
        // lent until this call has read from it.
        D3D11::RenderTarget* unpacked = m_utils.DecompressUVAnimation(packed->GetTexture(), m_context.get(), c.mode);
        // Given back before the next assertion, so that a failure there does not leave the packed
        // target lent.
        Cache().UnlockRenderTarget(packed);
        ASSERT_NE(unpacked, nullptr);
        // The format also decides how Take reads the texels, so a different one would be decoded
        // as bytes.
        EXPECT_EQ(unpacked->GetFormat(), Gpu::FORMAT_R32G32B32A32_FLOAT);
        const VisionImage decoded = Take(unpacked);
        const VisionImage expected = MakeVisionImage(16, 16, [&](int x, int y) {
            return VisionTexel{uvs.at(x, y)[0], uvs.at(x, y)[1], 0, 1};
        });
        ExpectVisionImagesNear(decoded, expected, c.tolerance, "mode " + std::to_string(c.mode));
    }
    ExpectAllReturned();
}

} // namespace

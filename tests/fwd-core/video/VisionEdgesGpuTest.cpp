// The edge, fill, histogram and distance-field operations of the vision
// set against their CPU references (tests/support/VisionReferenceEdges.h),
// on small images run through the shared effect on the headless device.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/VisionReferenceEdges.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace EdgesRef = TessTest::VisionEdges;

namespace {

// Deterministic pseudo-random RGBA8 bytes.
std::vector<uint8_t> EdgesNoise(int width, int height, uint32_t seed, bool grey = false)
{
    // Widening width to size_t first keeps the whole product out of int arithmetic; the buffer is
    // tightly packed, four bytes per texel and no row padding.
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            // The seed doubles as the generator's state and wraps modulo 2^32, which is well
            // defined for unsigned values. The byte is taken from the top because the low bits of
            // such a generator repeat after short periods. Each channel draws its own byte, so
            // alpha is noise too; a test that needs solid texels must overwrite it.
            seed = seed * 1664525u + 1013904223u;
            bytes[i + c] = uint8_t(seed >> 24);
        }
        // Green and blue copy red while alpha keeps its own noise. The state has still advanced
        // four times for the texel, so red and alpha equal those of the coloured image from the
        // same seed.
        if (grey) bytes[i + 1] = bytes[i + 2] = bytes[i];
    }
    return bytes;
}

// Shared fixture: a test makes its textures through Input, wraps each operation's result in Keep,
// and compares what Read or ReadHalf brings back with a reference computed on the CPU. Textures
// and borrowed targets stay alive until TearDown, so one operation's result can feed the next.
class VisionEdgesGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        // The targets go back while the device and its cache still exist, since Cache() reaches
        // them through m_device. The base TearDown therefore has to come last.
        for (D3D11::RenderTarget* target : m_borrowed) Cache().UnlockRenderTarget(target);
        m_borrowed.clear();
        m_textures.clear();
        m_utils.reset();
        FwdGpuFixture::TearDown();
    }
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A texture of RGBA8 bytes kept for the test.
    D3D11::Texture* Input(int width, int height, const std::vector<uint8_t>& bytes)
    {
        // The vector holds the reference that keeps the texture alive, and the caller gets a plain
        // pointer. Later calls may move the vector's elements, but the pointer leads to the
        // texture itself and stays good until m_textures is cleared.
        m_textures.push_back(MakeTexture(uint32_t(width), uint32_t(height), bytes));
        return m_textures.back();
    }
    // The operation's target, given back at the end of the test.
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* target)
    {
        // A null result is passed on for the test to assert on but is not recorded, so TearDown
        // has nothing null to unlock and m_borrowed.size() equals the number of targets the test
        // really holds. Passing the same target twice would unlock it twice.
        if (target) m_borrowed.push_back(target);
        return target;
    }
    // Every texel of an RGBA8 target, as 0..1 floats.
    EdgesRef::Image Read(D3D11::RenderTarget* target)
    {
        const std::vector<Rgba> pixels = ReadPixels(target);
        std::vector<uint8_t> bytes = Bytes(pixels);
        return EdgesRef::FromBytes(int(target->GetWidth()), int(target->GetHeight()), bytes);
    }
    std::vector<std::array<float, 4>> ReadHalf(D3D11::RenderTarget* target, size_t channels)
    {
        // Unlike Read, this goes through half floats, so negative values and values above 1
        // survive. That matters for signed gradients and distances.
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()),
                               channels);
    }
    // Texels differing from the reference by more than the tolerance (8-bit steps).
    static int Mismatches(const EdgesRef::Image& actual, const EdgesRef::Image& expected,
                          float tolerance = 1.0f / 255.0f, std::string* first = nullptr)
    {
        // Counts texels, not channels: the break leaves a texel at its first bad channel. The loop
        // runs over the expected image, so the actual one must hold at least as many texels.
        int wrong = 0;
        for (size_t i = 0; i < expected.texels.size(); ++i)
            for (size_t c = 0; c < 4; ++c) {
                // The reference may leave 0..1, but an 8-bit normalised target cannot, so the
                // expected value is clamped before comparing: a reference of 3.0 matches a stored
                // 1.0.
                const float e = EdgesRef::Saturate(expected.texels[i][c]);
                // The extra 1e-4 absorbs float rounding when the two differ by exactly the
                // tolerance. With one step, 1/255 = 0.00392, the limit becomes 0.00402, still far
                // below two steps at 0.00784.
                if (std::fabs(actual.texels[i][c] - e) > tolerance + 1e-4f) {
                    if (!wrong && first)
                        *first = "texel " + std::to_string(i) + " channel " + std::to_string(c) + ": "
                                 + std::to_string(actual.texels[i][c]) + " vs " + std::to_string(e);
                    ++wrong;
                    break;
                }
            }
        return wrong;
    }

    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    std::vector<Ref<D3D11::Texture>> m_textures;
    // Plain pointers on loan from the cache, one entry for each successful Keep; several tests
    // compare this count with the cache's own to find targets an operation kept for itself.
    std::vector<D3D11::RenderTarget*> m_borrowed;
};

TEST_F(VisionEdgesGpuTest, EdgeDetectorsMatchTheirReferences)
{
    constexpr int kW = 16, kH = 12;
    const std::vector<uint8_t> bytes = EdgesNoise(kW, kH, 7);
    D3D11::Texture* input = Input(kW, kH, bytes);
    const EdgesRef::Image image = EdgesRef::FromBytes(kW, kH, bytes);
    struct Case {
        const char* name;
        int mode; // 0 simple, 1 Sobel
        // Only the rows with mode 0 pass k on; the Sobel rows set it to 0 and the call leaves it
        // out.
        int k;
        float threshold, scale, blend;
    } cases[] = {
            {"simple, neighbours", 0, 1, 0.0f, 1.0f, 1.0f},
            {"simple, two apart, thresholded and scaled", 0, 2, 0.1f, 3.0f, 1.0f},
            {"simple, half blended over the image", 0, 1, 0.05f, 2.0f, 0.5f},
            {"Sobel", 1, 0, 0.0f, 0.25f, 1.0f},
            {"Sobel, thresholded and blended", 1, 0, 0.5f, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        D3D11::RenderTarget* out =
                Keep(c.mode == 0 ? m_utils->EdgeDetect(input, m_context.get(), c.k, c.threshold, c.scale, c.blend)
                                 : m_utils->EdgeDetectSobel(input, m_context.get(), c.threshold, c.scale, c.blend));
        ASSERT_NE(out, nullptr) << c.name;
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM) << c.name;
        const EdgesRef::Image expected = c.mode == 0 ? EdgesRef::EdgeDetect(image, c.k, c.threshold, c.scale, c.blend)
                                                     : EdgesRef::EdgeDetectSobel(image, c.threshold, c.scale, c.blend);
        std::string first;
        // The message is streamed after the comparison has been evaluated, so first is already
        // filled in when a failure prints it.
        EXPECT_EQ(Mismatches(Read(out), expected, 1.0f / 255.0f, &first), 0) << c.name << ": " << first;
    }

    // A uniform image has no edges at threshold 0.
    const std::vector<uint8_t> flat(size_t(kW) * kH * 4, 150);
    D3D11::RenderTarget* none = Keep(m_utils->EdgeDetect(Input(kW, kH, flat), m_context.get(), 1, 0.0f, 10.0f, 1.0f));
    ASSERT_NE(none, nullptr);
    // Zero is expected in all four channels, alpha included, although the input's alpha is 150.
    EXPECT_EQ(Mismatches(Read(none), VisionFilled(kW, kH, {0, 0, 0, 0})), 0);
}

TEST_F(VisionEdgesGpuTest, SobelGradientAndItsSuppressionMatchTheReferences)
{
    constexpr int kW = 16, kH = 16;
    const std::vector<uint8_t> bytes = EdgesNoise(kW, kH, 3);
    D3D11::Texture* input = Input(kW, kH, bytes);
    const EdgesRef::Image image = EdgesRef::FromBytes(kW, kH, bytes);

    // The signed gradient of the strongest channel, with a threshold that
    // zeroes the weak components.
    D3D11::RenderTarget* gradient = Keep(m_utils->EdgeDetectSobelXY(input, m_context.get(), 0.6f, 0.5f));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetFormat(), Gpu::FORMAT_R16G16_FLOAT);
    const EdgesRef::Image expected = EdgesRef::EdgeDetectSobelXY(image, 0.6f, 0.5f);
    const auto texels = ReadHalf(gradient, 2);
    ASSERT_EQ(texels.size(), expected.texels.size());
    // 8-bit inputs make exact ties between channels (of opposite signs) and
    // magnitudes exactly at the threshold; the GPU's rounding may decide
    // those either way, so they are not compared.
    auto undecided = [&](size_t i, int axis) {
        float gx[3], gy[3];
        // Fills the x and y gradients of the three colour channels at this texel; i runs row by
        // row, so with 16 columns texel 35 is x = 3, y = 2.
        EdgesRef::Sobel(image, int(i % kW), int(i / kW), gx, gy);
        const float* g = axis == 0 ? gx : gy;
        const float strongest = std::fabs(EdgesRef::Strongest(g));
        int near = 0;
        // The strongest channel matches itself, so a count of 1 means no tie. Gradients of 1.2,
        // -1.2 and 0.3 give 2, and the component is skipped because either sign could win.
        for (int c = 0; c < 3; ++c) near += std::fabs(std::fabs(g[c]) - strongest) < 1e-4f;
        // The 0.6 repeats the threshold passed to EdgeDetectSobelXY above and has to change with
        // it. It is compared with the gradient before scaling.
        return near > 1 || std::fabs(strongest - 0.6f) < 1e-4f;
    };
    int wrong = 0, zeroed = 0, compared = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        for (int c = 0; c < 2; ++c) {
            if (undecided(i, c)) continue;
            ++compared;
            // Half floats between 1 and 2 lie 1/1024 apart, about 0.001, so this allows roughly
            // three of their steps there.
            const bool off = std::fabs(texels[i][size_t(c)] - expected.texels[i][size_t(c)]) > 0.003f;
            EXPECT_FALSE(off) << "texel " << i << "." << c << ": " << texels[i][size_t(c)] << " vs "
                              << expected.texels[i][size_t(c)];
            wrong += off;
        }
        // Counted on the reference's x component, once per texel and whether or not the component
        // was skipped above.
        zeroed += expected.texels[i][0] == 0.0f;
    }
    EXPECT_EQ(wrong, 0);
    // There are 16 x 16 x 2 = 512 components. The lower bound keeps the skip rule from quietly
    // emptying the test if the noise or the limits change.
    EXPECT_GT(compared, 400);
    EXPECT_GT(zeroed, 0) << "the threshold should zero some components";

    // Suppression of the read-back gradient (as the GPU holds it) over the image.
    EdgesRef::Image held(kW, kH);
    // The reference gets the gradient as read back, not the one computed on the CPU. Suppression
    // compares neighbouring magnitudes, so a difference in rounding alone could make it keep
    // another texel.
    for (size_t i = 0; i < texels.size(); ++i) held.texels[i] = {texels[i][0], texels[i][1], 0, 1};
    D3D11::RenderTarget* thin =
            Keep(m_utils->NonMaximalSupressEdges(gradient->GetTexture(), input, m_context.get(), 0.0f, 1.0f, 0.8f));
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(thin->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    std::string first;
    EXPECT_EQ(Mismatches(Read(thin), EdgesRef::NonMaximalSupressEdges(held, image, 0.8f), 1.0f / 255.0f, &first), 0)
            << first;
}

TEST_F(VisionEdgesGpuTest, CannyOfAStepKeepsOneColumnOfEdges)
{
    // A vertical step: black left of column 8, white from it on.
    constexpr int kW = 16, kH = 8;
    // Everything starts at 255 so that alpha stays opaque; the loop below blackens only the three
    // colour channels.
    std::vector<uint8_t> bytes(size_t(kW) * kH * 4, 255);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) bytes[(size_t(y) * kW + x) * 4 + c] = 0;
    D3D11::Texture* input = Input(kW, kH, bytes);
    // Column 7 reads columns 6 and 8, column 8 reads 7 and 9. Each pair differs by 1, and the
    // Sobel weights 1 + 2 + 1 make that 4. Columns 6 and 9 see equal neighbours and give 0.
    D3D11::RenderTarget* gradient = Keep(m_utils->EdgeDetectSobelXY(input, m_context.get(), 0.0f, 1.0f));
    ASSERT_NE(gradient, nullptr);
    D3D11::RenderTarget* thin =
            Keep(m_utils->NonMaximalSupressEdges(gradient->GetTexture(), input, m_context.get(), 0.0f, 1.0f, 1.0f));
    ASSERT_NE(thin, nullptr);
    // The check below includes the outermost rows and columns. It holds only if reads past the
    // border repeat the nearest texel; a black border would turn the white column 15 into an edge.
    const EdgesRef::Image edges = Read(thin);
    // Columns 7 and 8 both see the full step (4): the first of the pair
    // survives (greater or equal ahead, strictly greater behind), capped at 1.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_FLOAT_EQ(edges.at(x, y)[0], x == 7 ? 1.0f : 0.0f) << x << "," << y;
}

TEST_F(VisionEdgesGpuTest, FloodFillGrowsTheSeedsIntoTheHolesAndZeroIterationsReturnTheSeed)
{
    // Solid noise with transparent holes; a horizontal edge line at row 5.
    constexpr int kW = 12, kH = 10;
    std::vector<uint8_t> bytes = EdgesNoise(kW, kH, 11);
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    // Texel indices in rows of 12: 14 and 15 are columns 2 and 3 of row 1, 40 is column 4 of row
    // 3, and 90 to 92 are columns 6 to 8 of row 7. No hole lies in row 5, the edge line. Only
    // alpha is cleared, so the noise colour remains under the holes.
    for (int p : {14, 15, 26, 27, 40, 77, 78, 90, 91, 92}) bytes[size_t(p) * 4 + 3] = 0;
    std::vector<uint8_t> edgeBytes(size_t(kW) * kH * 4, 0);
    for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 4; ++c) edgeBytes[(size_t(5) * kW + x) * 4 + c] = 255;
    D3D11::Texture* input = Input(kW, kH, bytes);
    D3D11::Texture* edges = Input(kW, kH, edgeBytes);
    const EdgesRef::Image image = EdgesRef::FromBytes(kW, kH, bytes),
                          edgeImage = EdgesRef::FromBytes(kW, kH, edgeBytes);

    for (int iterations : {0, 1, 3}) {
        D3D11::RenderTarget* out = Keep(m_utils->FloodFill(input, edges, iterations, m_context.get(), 0.5f));
        ASSERT_NE(out, nullptr) << iterations;
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        std::string first;
        EXPECT_EQ(Mismatches(Read(out), EdgesRef::FloodFill(image, edgeImage, iterations, 0.5f), 1.0f / 255.0f, &first),
                  0)
                << iterations << " iterations: " << first;
    }
    // Three iterations fill every hole off the edge line.
    const EdgesRef::Image filled = EdgesRef::FloodFill(image, edgeImage, 3, 0.5f);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_EQ(filled.at(x, y)[3], y == 5 ? 0.0f : 1.0f) << x << "," << y;
    // Three results are held, one per iteration count, so any intermediate target must have gone
    // back to the cache before FloodFill returned.
    EXPECT_EQ(CountLent(Cache()), int(m_borrowed.size()));
}

TEST_F(VisionEdgesGpuTest, RaycastFillMarksARingsInteriorAndLeavesTheOpenBackground)
{
    // A ring of edges (radius 6 around the centre) in a 64 x 64 image.
    constexpr int kS = 64;
    std::vector<uint8_t> edgeBytes(size_t(kS) * kS * 4, 0);
    for (int y = 0; y < kS; ++y)
        for (int x = 0; x < kS; ++x) {
            // Distances run from texel centres, hence the half. The image centre at 32 falls
            // between texels 31 and 32, which keeps the ring symmetric.
            const float r = std::hypot(float(x) + 0.5f - 32.0f, float(y) + 0.5f - 32.0f);
            // Marks radii between 5 and 7, a closed band about two texels thick. Texel (32, 26)
            // lies 5.52 from the centre and belongs to it; the inside samples lie at most 2.55
            // away and the outside ones more than 17.
            if (std::fabs(r - 6.0f) < 1.0f)
                for (int c = 0; c < 4; ++c) edgeBytes[(size_t(y) * kS + x) * 4 + c] = 255;
        }
    D3D11::Texture* edges = Input(kS, kS, edgeBytes);
    D3D11::Texture* input = Input(kS, kS, std::vector<uint8_t>(size_t(kS) * kS * 4, 90));
    // Inside every ray meets the ring; in the open only the rays that leave
    // the image within 32 steps or aim at the ring hit (about 0.6 of them).
    D3D11::RenderTarget* out = Keep(m_utils->RaycastFill(input, edges, m_context.get(), 0.1f, 0.9f, 0.5f));
    ASSERT_NE(out, nullptr);
    const EdgesRef::Image fill = Read(out);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 32}, {30, 33}, {34, 31}})
        EXPECT_EQ(fill.at(x, y)[0], 1.0f) << "inside " << x << "," << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 14}, {14, 32}, {48, 40}})
        EXPECT_EQ(fill.at(x, y)[0], 0.0f) << "outside " << x << "," << y;
    EXPECT_EQ(fill.at(32, 26)[0], 1.0f) << "the ring itself counts as enclosed";
    // Alpha is 1 even where the fill is 0, and the input's alpha is 90/255, so it is not carried
    // over from the input.
    EXPECT_EQ(fill.at(32, 14)[3], 1.0f);
}

TEST_F(VisionEdgesGpuTest, RaycastLightingShadowsTheFarSideOfARaisedBlock)
{
    // A white block (height 1 x scale) on black: lit from the left, low.
    constexpr int kS = 32;
    std::vector<uint8_t> bytes(size_t(kS) * kS * 4, 0);
    for (int y = 0; y < kS; ++y)
        for (int x = 0; x < kS; ++x) {
            uint8_t* p = &bytes[(size_t(y) * kS + x) * 4];
            p[3] = 255;
            // The block covers columns 12 to 15 and rows 12 to 19. The samples below at row 16 lie
            // level with it on either side, and the one at row 4 is well above it.
            if (x >= 12 && x < 16 && y >= 12 && y < 20) p[0] = p[1] = p[2] = 255;
        }
    D3D11::Texture* input = Input(kS, kS, bytes);
    // A white light keeps the unshadowed result at exactly 1 in each channel, which is what the
    // equality checks below rely on.
    const float light[3] = {-4.0f, 0.5f, 0.6f}, colour[4] = {1, 1, 1, 1}, absorb[3] = {1, 1, 1};
    D3D11::RenderTarget* out =
            Keep(m_utils->RaycastLighting(input, m_context.get(), 0.1f, 0.5f, 0.5f, light, colour, absorb));
    ASSERT_NE(out, nullptr);
    const EdgesRef::Image lit = Read(out);
    // Left of the block the rays run free; right of it they pass through it.
    EXPECT_EQ(lit.at(8, 16)[0], 1.0f);
    // Only an upper bound is asserted for the shadow, while the lit texels are compared exactly.
    EXPECT_LT(lit.at(20, 16)[0], 0.5f);
    EXPECT_EQ(lit.at(20, 4)[0], 1.0f) << "rows clear of the block stay lit";
    EXPECT_EQ(lit.at(20, 16)[3], 1.0f);

    // A flat image casts no shadow anywhere.
    D3D11::RenderTarget* flat =
            Keep(m_utils->RaycastLighting(Input(kS, kS, std::vector<uint8_t>(size_t(kS) * kS * 4, 255)),
                                          m_context.get(), 0.1f, 0.5f, 0.5f, light, colour, absorb));
    ASSERT_NE(flat, nullptr);
    // The input is 255 throughout, as high as the block was, so what counts for a shadow is a rise
    // above the surroundings and not the height itself.
    EXPECT_EQ(Mismatches(Read(flat), VisionFilled(kS, kS, {1, 1, 1, 1})), 0);
}

TEST_F(VisionEdgesGpuTest, HistogramNormalisationMatchesItsReferenceAndSpreadsTheRange)
{
    constexpr int kW = 32, kH = 32;
    // Grey levels crowded between 100 and 140.
    std::vector<uint8_t> bytes = EdgesNoise(kW, kH, 5, true);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // The remainder runs from 0 to 40, so the levels run from 100 to 140 inclusive. Alpha
        // keeps its noise.
        const uint8_t v = uint8_t(100 + bytes[i] % 41);
        bytes[i] = bytes[i + 1] = bytes[i + 2] = v;
    }
    D3D11::Texture* input = Input(kW, kH, bytes);
    const EdgesRef::Image image = EdgesRef::FromBytes(kW, kH, bytes);
    struct Case {
        int low, high;
        // The cases below take the full range, a range inside the occupied levels that leaves some
        // on both sides, a half blend, and bounds outside 0..255 on both ends.
        float blend;
    } cases[] = {{0, 255, 1.0f}, {110, 130, 1.0f}, {0, 255, 0.5f}, {-4, 300, 1.0f}};
    for (const Case& c : cases) {
        D3D11::RenderTarget* out =
                Keep(m_utils->NormaliseLuminanceHistogram(c.low, c.high, input, m_context.get(), c.blend));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        std::string first;
        EXPECT_EQ(Mismatches(Read(out), EdgesRef::NormaliseLuminanceHistogram(image, c.low, c.high, c.blend),
                             1.0f / 255.0f, &first),
                  0)
                << c.low << ".." << c.high << " blend " << c.blend << ": " << first;
    }
    // From the darkest level's bin to 255: the darkest level goes to 0, the
    // brightest to 1 (within a step).
    const EdgesRef::Image spread =
            Read(Keep(m_utils->NormaliseLuminanceHistogram(100, 255, input, m_context.get(), 1.0f)));
    // Starting from the opposite ends lets the first texel replace both values. Red alone is
    // enough because the image is grey.
    float low = 1, high = 0;
    for (const auto& t : spread.texels) low = std::min(low, t[0]), high = std::max(high, t[0]);
    EXPECT_EQ(low, 0.0f);
    EXPECT_GE(high, 254.0f / 255.0f);
    // The buffers went back to the cache.
    EXPECT_EQ(CountLent(Cache()), int(m_borrowed.size()));
}

TEST_F(VisionEdgesGpuTest, SignedDistanceFieldMatchesItsReferenceAndIsFlatFarFromTheBoundary)
{
    // A 6 x 4 red rectangle in a 32 x 24 image (non-square: texture units
    // differ along x and y).
    constexpr int kW = 32, kH = 24;
    std::vector<uint8_t> bytes(size_t(kW) * kH * 4, 0);
    // Only red is set; green, blue and alpha stay 0 even inside the rectangle, so the shape has to
    // be found from red alone.
    for (int y = 10; y < 14; ++y)
        for (int x = 6; x < 12; ++x) bytes[(size_t(y) * kW + x) * 4] = 255;
    const EdgesRef::Image image = EdgesRef::FromBytes(kW, kH, bytes);
    D3D11::Texture* input = Input(kW, kH, bytes);
    // Both entry points have to give the same field, so they share one reference and one set of
    // checks.
    for (int combined = 0; combined < 2; ++combined) {
        D3D11::RenderTarget* field = Keep(combined ? m_utils->CombineSignedDistanceFieldLevels(input, m_context.get())
                                                   : m_utils->GenerateSignedDistanceField(input, m_context.get()));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetFormat(), Gpu::FORMAT_R16_FLOAT);
        const std::vector<float> expected = EdgesRef::SignedDistanceField(image);
        const auto texels = ReadHalf(field, 1);
        ASSERT_EQ(texels.size(), expected.size());
        int wrong = 0;
        // The tolerance is absolute up to 1 and relative above it, because half floats grow
        // coarser with size. At sqrt(200) = 14.14 it allows 0.028, where neighbouring half floats
        // lie 1/128 = 0.0078 apart.
        for (size_t i = 0; i < texels.size(); ++i)
            wrong += std::fabs(texels[i][0] - expected[i]) > 0.002f * std::max(1.0f, std::fabs(expected[i]));
        EXPECT_EQ(wrong, 0);
        // Inside negative, outside positive, sqrt(200) beyond 7 pixels.
        EXPECT_LT(texels[size_t(11) * kW + 8][0], 0.0f);
        // The nearest inside texel to column 13 is column 11, two pixels away along x, so the
        // field holds 2/32 = 0.0625 in texture units.
        EXPECT_NEAR(texels[size_t(11) * kW + 13][0], 2.0f / kW, 1e-3f);
        // Texel (28, 22) is 17 columns and 9 rows from the rectangle's nearest corner texel (11,
        // 13), beyond the reach on both axes.
        EXPECT_NEAR(texels[size_t(22) * kW + 28][0], std::sqrt(200.0f), 0.02f);
    }
}

TEST_F(VisionEdgesGpuTest, ColourSegmentationUpsamplesLabelsAlongColourRegions)
{
    // Colours: left half dark, right half light (16 x 8); labels 8 x 4.
    constexpr int kW = 16, kH = 8;
    // The right half and all alpha stay at 255, while the left half's colours become 20. The jump
    // at column 8 is 235/255 = 0.92, and within each half the colours do not differ at all.
    std::vector<uint8_t> colourBytes(size_t(kW) * kH * 4, 255);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x)
            for (int c = 0; c < 3; ++c) colourBytes[(size_t(y) * kW + x) * 4 + c] = 20;
    // Noise gives neighbouring labels different values, so sampling the wrong label or blending
    // across the colour boundary shows up in the comparison.
    const std::vector<uint8_t> labelBytes = EdgesNoise(kW / 2, kH / 2, 9);
    D3D11::Texture* colour = Input(kW, kH, colourBytes);
    D3D11::Texture* labels = Input(kW / 2, kH / 2, labelBytes);
    // Zero iterations give no target at all, unlike FloodFill, which still returns its seed.
    EXPECT_EQ(m_utils->EvaluateColourSegmentation(0.1f, colour, labels, 0, m_context.get()), nullptr);

    D3D11::RenderTarget* once = Keep(m_utils->EvaluateColourSegmentation(0.1f, colour, labels, 1, m_context.get()));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->GetWidth(), uint32_t(kW));
    EXPECT_EQ(once->GetHeight(), uint32_t(kH));
    const EdgesRef::Image colourImage = EdgesRef::FromBytes(kW, kH, colourBytes);
    // The 2 is the size ratio between the colours and the labels, 16 to 8. The second iteration
    // below passes 1, because its labels are the first result at full size.
    const EdgesRef::Image expected =
            EdgesRef::EvaluateColourSegmentation(colourImage, EdgesRef::FromBytes(kW / 2, kH / 2, labelBytes), 2, 0.1f);
    std::string first;
    EXPECT_EQ(Mismatches(Read(once), expected, 1.0f / 255.0f, &first), 0) << first;

    // The second iteration smooths the first result at its own size.
    D3D11::RenderTarget* twice = Keep(m_utils->EvaluateColourSegmentation(0.1f, colour, labels, 2, m_context.get()));
    ASSERT_NE(twice, nullptr);
    // The reference starts from the separate one-iteration result as read back in 8 bits, and the
    // comparison allows two steps instead of one.
    EXPECT_EQ(Mismatches(Read(twice), EdgesRef::EvaluateColourSegmentation(colourImage, Read(once), 1, 0.1f),
                         2.0f / 255.0f, &first),
              0)
            << first;
    // Two targets are held, once and twice. The intermediate result inside the two-iteration call
    // must have been returned by then.
    EXPECT_EQ(CountLent(Cache()), int(m_borrowed.size()));
}

TEST_F(VisionEdgesGpuTest, OperationsWithoutAnInputReturnNothing)
{
    // v3 serves as both the light and the absorption in RaycastLighting, and v4 as its colour; the
    // values do not matter, since the missing input ends the call.
    const float v3[3] = {0, 0, 1}, v4[4] = {1, 1, 1, 1};
    EXPECT_EQ(m_utils->EdgeDetect(nullptr, m_context.get(), 1, 0, 1, 1), nullptr);
    EXPECT_EQ(m_utils->EdgeDetectSobelXY(nullptr, m_context.get(), 0, 1), nullptr);
    EXPECT_EQ(m_utils->FloodFill(nullptr, nullptr, 3, m_context.get(), 0.5f), nullptr);
    EXPECT_EQ(m_utils->RaycastLighting(nullptr, m_context.get(), 0, 0, 0, v3, v4, v3), nullptr);
    EXPECT_EQ(m_utils->NormaliseLuminanceHistogram(0, 255, nullptr, m_context.get(), 1), nullptr);
    EXPECT_EQ(m_utils->GenerateSignedDistanceField(nullptr, m_context.get()), nullptr);
    // None of these calls goes through Keep, so a target locked before the input was checked would
    // show here and would not be unlocked by TearDown.
    EXPECT_EQ(CountLent(Cache()), 0);
}

} // namespace

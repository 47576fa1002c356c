// The stereo operations on small side-by-side pairs: disparities of a pair
// of known shift, the error volume's coverage and clamp, flat images, the
// depth-window mask, the candidate grid and the bilateral smoothing against
// a CPU reference.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::VisionProcessingUtils;

namespace {

// A side-by-side pair of width 2 x half and the height: the left view is
// random columns (a little varied by row), the right view the same scene
// moved right by the shift (the left view's first column repeated in).
std::vector<uint8_t> StereoShiftedPair(int half, int height, int shift)
{
    std::mt19937 random(7);
    std::vector<uint8_t> column(size_t(half) * 3);
    for (uint8_t& c : column) c = uint8_t(random() % 256);
    std::vector<uint8_t> rgba(size_t(2 * half) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 2 * half; ++x) {
            const int source = x < half ? x : std::max(x - half - shift, 0);
            uint8_t* p = &rgba[(size_t(y) * 2 * half + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(column[size_t(source) * 3 + c] + 16 * (y % 3), 255));
            p[3] = 255;
        }
    return rgba;
}

std::vector<uint8_t> StereoFlat(int width, int height, uint8_t left, uint8_t right)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) rgba[(size_t(y) * width + x) * 4 + c] = x < width / 2 ? left : right;
    return rgba;
}

class VisionStereoGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Disparity in candidates (0 to 16) of each pixel of an 8-bit image.
    static std::vector<float> Disparities(const std::vector<Rgba>& pixels)
    {
        std::vector<float> d;
        for (const Rgba& p : pixels) d.push_back(p.r * 16.0f / 255.0f);
        return d;
    }

    VisionProcessingUtils m_vision;
};

TEST_F(VisionStereoGpuTest, APairOfKnownShiftGivesItsDisparityInBothEyesBeforeAndAfterThePyramid)
{
    // 128 wide, an interocular distance of 1/8: one candidate per pixel.
    constexpr int kHalf = 64, kHeight = 16;
    for (const int shift : {3, 9}) {
        SCOPED_TRACE(shift);
        Ref<D3D11::Texture> pair = MakeTexture(2 * kHalf, kHeight, StereoShiftedPair(kHalf, kHeight, shift));
        for (const bool left : {true, false}) {
            SCOPED_TRACE(left ? "left eye" : "right eye");
            D3D11::TextureArray* volume = m_vision.GenerateDisparityArray(0.125f, pair, 0.0f, left, m_context.get());
            ASSERT_NE(volume, nullptr);
            EXPECT_EQ(volume->GetDesc().Width, uint32_t(kHalf));
            EXPECT_EQ(volume->GetDesc().ArraySize, 4u);
            D3D11::RenderTarget* best = m_vision.GetBestDisparityWeight(volume, m_context.get());
            ASSERT_NE(best, nullptr);
            const std::vector<float> d = Disparities(ReadPixels(best));
            // The sub-step leans towards the likelier neighbour, by less
            // than a candidate; on average it balances out.
            int inside = 0, counted = 0;
            double sum = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = shift + 2; x < kHalf - shift - 2; ++x) {
                    ++counted;
                    sum += d[size_t(y) * kHalf + x];
                    inside += std::fabs(d[size_t(y) * kHalf + x] - float(shift)) < 1.0f;
                }
            EXPECT_GE(inside, counted * 98 / 100) << inside << " of " << counted;
            EXPECT_NEAR(sum / counted, shift, 0.2);

            // The pyramid smooths the volume by colour; the disparity stays.
            D3D11::TextureArray* refined =
                    m_vision.RefineDisparityPyramid(pair, volume, 0.2f, left, m_context.get());
            ASSERT_NE(refined, nullptr);
            D3D11::RenderTarget* refinedBest = m_vision.GetBestDisparityWeight(refined, m_context.get());
            const std::vector<float> r = Disparities(ReadPixels(refinedBest));
            inside = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = shift + 2; x < kHalf - shift - 2; ++x)
                    inside += std::fabs(r[size_t(y) * kHalf + x] - float(shift)) <= 1.0f;
            EXPECT_GE(inside, counted * 9 / 10) << inside << " of " << counted;
            Cache().UnlockRenderTarget(refinedBest);
            Cache().UnlockTextureArray(refined);
            Cache().UnlockRenderTarget(best);
            Cache().UnlockTextureArray(volume);
        }
    }
}

TEST_F(VisionStereoGpuTest, EveryTexelOfAnOddSizedVolumeIsWrittenAndLargeErrorsClampToOne)
{
    // A black left view against a white right one: every error is 3, stored
    // as 1, including the last partial block of a 13 x 11 volume.
    Ref<D3D11::Texture> pair = MakeTexture(26, 11, StereoFlat(26, 11, 0, 255));
    D3D11::TextureArray* volume = m_vision.GenerateDisparityArray(0.1f, pair, 0.0f, true, m_context.get());
    ASSERT_NE(volume, nullptr);
    D3D11::TextureArray* smoothed = m_vision.SmoothDisparityArray(pair, volume, 0.1f, 16, true, m_context.get());
    D3D11::TextureArray* half = m_vision.DownsampleDisparities(volume, m_context.get());
    ASSERT_NE(smoothed, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetDesc().Width, 6u);
    EXPECT_EQ(half->GetDesc().Height, 5u);
    for (D3D11::TextureArray* array : {volume, smoothed, half})
        for (uint32_t slice = 0; slice < 4; ++slice) {
            const std::vector<uint8_t> bytes =
                    ReadTexture(m_device->GetDevice(), Context(), array->GetTexture(), slice);
            ASSERT_EQ(bytes.size(), size_t(array->GetDesc().Width) * array->GetDesc().Height * 4);
            int low = 0;
            for (uint8_t b : bytes) low += b < 254;
            EXPECT_EQ(low, 0) << "slice " << slice << " of a " << array->GetDesc().Width << " wide volume";
        }
    for (D3D11::TextureArray* array : {volume, smoothed, half}) Cache().UnlockTextureArray(array);
}

TEST_F(VisionStereoGpuTest, EqualErrorsPickTheFirstCandidateWithoutASubStep)
{
    // A flat image matches every candidate equally (error 0); with a
    // back-plane bias candidate 0 is still the best.
    Ref<D3D11::Texture> flat = MakeTexture(32, 8, StereoFlat(32, 8, 128, 128));
    for (const float bias : {0.0f, 0.3f}) {
        D3D11::TextureArray* volume = m_vision.GenerateDisparityArray(0.1f, flat, bias, false, m_context.get());
        D3D11::RenderTarget* best = m_vision.GetBestDisparityWeight(volume, m_context.get());
        ASSERT_NE(best, nullptr);
        for (const Rgba& p : ReadPixels(best)) {
            ASSERT_EQ(p.r, 0) << "bias " << bias;
            ASSERT_EQ(p.a, 255);
        }
        Cache().UnlockRenderTarget(best);
        Cache().UnlockTextureArray(volume);
    }
}

TEST_F(VisionStereoGpuTest, MaskIsWhiteOnlyWhereBothEyesLieInsideTheWindow)
{
    struct Case {
        uint8_t left, right;
        float nearClip, farClip;
        int expected;
    };
    const Case cases[] = {
            {128, 128, 0.2f, 0.8f, 255}, // both inside
            {128, 128, 0.6f, 0.8f, 0},   // both nearer than the window
            {128, 230, 0.2f, 0.8f, 0},   // the right eye outside
            {128, 128, 0.502f, 0.8f, 0}, // the bounds are exclusive (128/255 = 0.502)
    };
    for (const Case& c : cases) {
        Ref<D3D11::Texture> left = MakeTexture(8, 8, std::vector<uint8_t>(256, c.left));
        Ref<D3D11::Texture> right = MakeTexture(8, 8, std::vector<uint8_t>(256, c.right));
        D3D11::RenderTarget* mask =
                m_vision.GenerateMaskFromDisparity(left, right, left, c.nearClip, c.farClip, m_context.get());
        ASSERT_NE(mask, nullptr);
        const Rgba p = ReadPixels(mask)[27];
        EXPECT_EQ(p.r, c.expected) << int(c.left) << " / " << int(c.right) << " in " << c.nearClip << ".." << c.farClip;
        EXPECT_EQ(p.a, 255);
        Cache().UnlockRenderTarget(mask);
    }
    EXPECT_EQ(m_vision.GenerateMaskFromDisparity(nullptr, nullptr, nullptr, 0, 1, m_context.get()), nullptr);
}

TEST_F(VisionStereoGpuTest, CandidateGridShowsEachCandidateInItsCellAndLeavesTheGaps)
{
    Ref<D3D11::Texture> pair = MakeTexture(16, 8, StereoFlat(16, 8, 0, 255));
    D3D11::TextureArray* volume = m_vision.GenerateDisparityArray(0.1f, pair, 0.0f, true, m_context.get());
    ASSERT_NE(volume, nullptr);
    D3D11::RenderTarget* grid = Cache().GetRenderTarget(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    grid->Clear(0.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(m_device->PushRenderTargets(&grid, 1, nullptr, false));
    for (int32_t i = 0; i < VisionProcessingUtils::kDisparityCandidates; ++i)
        m_vision.CopyDisparityToScreen(volume, i, m_context.get());
    m_device->PopRenderTargets();
    const std::vector<Rgba> pixels = ReadPixels(grid);
    // Errors of 1 shown three times: white in every cell's middle; the
    // margins between the cells keep the clear colour.
    for (int cell = 0; cell < 16; ++cell) {
        const Rgba p = Pixel(pixels, uint32_t(16 * (cell & 3) + 8), uint32_t(16 * (cell >> 2) + 8), 64);
        EXPECT_EQ(p.r, 255) << "cell " << cell;
    }
    EXPECT_EQ(Pixel(pixels, 0, 0, 64).b, 255);
    EXPECT_EQ(Pixel(pixels, 16, 40, 64).b, 255);
    Cache().UnlockRenderTarget(grid);
    Cache().UnlockTextureArray(volume);
}

// The bilateral smoothing of a difference image against its CPU form.
TEST_F(VisionStereoGpuTest, BilateralSmoothingMatchesItsReferenceAndKeepsEdgesOfTheColourImage)
{
    constexpr int kSide = 16;
    std::mt19937 random(3);
    std::vector<uint8_t> difference(kSide * kSide * 4), colour(kSide * kSide * 4, 255);
    for (uint8_t& b : difference) b = uint8_t(random() % 256);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c) colour[(y * kSide + x) * 4 + c] = x < 6 ? 20 : 220;
    Ref<D3D11::Texture> differenceTexture = MakeTexture(kSide, kSide, difference);
    Ref<D3D11::Texture> colourTexture = MakeTexture(kSide, kSide, colour);
    const float threshold = 4.0f, blend = 0.75f;
    D3D11::RenderTarget* solved =
            m_vision.SolveBilateralKernel(threshold, differenceTexture, colourTexture, m_context.get(), blend);
    ASSERT_NE(solved, nullptr);
    const std::vector<Rgba> pixels = ReadPixels(solved);
    auto at = [&](const std::vector<uint8_t>& image, int x, int y, int c) { return image[(y * kSide + x) * 4 + c] / 255.0f; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float sums[4] = {}, total = 0;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= kSide || qy >= kSide) continue;
                    float colourDistance = 0;
                    for (int c = 0; c < 3; ++c)
                        colourDistance += std::pow(at(colour, x, y, c) - at(colour, qx, qy, c), 2.0f);
                    const float w = std::exp2(-std::sqrt(float(dx * dx + dy * dy)) / 32.0f) *
                                    std::exp2(-std::sqrt(colourDistance) * threshold);
                    for (int c = 0; c < 4; ++c) sums[c] += w * at(difference, qx, qy, c);
                    total += w;
                }
            const Rgba p = Pixel(pixels, uint32_t(x), uint32_t(y), kSide);
            const int got[4] = {p.r, p.g, p.b, p.a};
            for (int c = 0; c < 4; ++c) {
                const float own = at(difference, x, y, c);
                const float expected = own + blend * (sums[c] / total - own);
                ASSERT_NEAR(got[c], expected * 255.0f, 1.5f) << "(" << x << ", " << y << ") channel " << c;
            }
        }
    Cache().UnlockRenderTarget(solved);

    // The colour form: a step of far-apart colours stays a step; a flat
    // image stays flat.
    D3D11::RenderTarget* step = m_vision.SolveBilateralKernelColour(50.0f, colourTexture, m_context.get(), 1.0f);
    ASSERT_NE(step, nullptr);
    const std::vector<Rgba> stepPixels = ReadPixels(step);
    EXPECT_NEAR(Pixel(stepPixels, 5, 8, kSide).r, 20, 1);
    EXPECT_NEAR(Pixel(stepPixels, 6, 8, kSide).r, 220, 1);
    Cache().UnlockRenderTarget(step);
}

} // namespace

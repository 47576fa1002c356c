// The colour-key post effects: "Replace Colour" and "Key Colour Mask"
// against the CPU references of the key operations they call (with the
// node's own argument order: Falloff as the key's scale, Threshold as its
// offset; Blend Amount only in the replace), and "Auto Key Colour Mask"
// against a CPU model of its reduction (vignette weights, alpha-weighted
// halvings, five key samples) in RGB and HSV, inverted, as a mask and with
// the measured colours shown.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/AutoKeyColourMaskPostProcessNode.h"
#include "fwd/postfx/ColourKeyPostProcessNodes.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "support/VisionReferenceKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace KeyRef = TessTest::VisionKeys;

namespace {

// With 16 the automatic key starts at a level of 8 and halves to 4 and then 2, the size its test
// asserts before taking the key samples.
constexpr uint32_t kKeySide = 16;

// Colours around a key: the key itself, near misses, far colours; alpha varies.
std::vector<PostTexel> KeyNodeImage()
{
    // The ramps pass close to the key (0.3, 0.45, 0.25) used below: u = v = 0.5 would give (0.3,
    // 0.45, 0.275). Alpha runs from 0.5 to 1, so an effect that loses the source alpha is noticed.
    std::vector<PostTexel> texels;
    for (uint32_t y = 0; y < kKeySide; ++y)
        for (uint32_t x = 0; x < kKeySide; ++x) {
            const float u = float(x) / float(kKeySide - 1), v = float(y) / float(kKeySide - 1);
            texels.push_back({0.1f + 0.8f * u * u, 0.7f - 0.5f * v, 0.2f + 0.3f * u * v, 0.5f + 0.5f * u});
        }
    return texels;
}

// Prints the first four wrong channels but counts them all, so a broken shader does not flood the
// log. A size mismatch returns from this helper only; the calling test carries on with its next
// case.
void ExpectKeyTexelsNear(const std::vector<PostTexel>& got, const std::vector<PostTexel>& expected, float tolerance,
                         const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    int wrong = 0;
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            if (std::fabs(got[i][c] - expected[i][c]) > tolerance && wrong++ < 4)
                ADD_FAILURE() << what << ": texel " << i << " channel " << c << " is " << got[i][c] << ", expected "
                              << expected[i][c];
    EXPECT_EQ(wrong, 0) << what;
}

class ColourKeyPostProcessGpuTest : public PostEffectGpuFixture {};

TEST_F(ColourKeyPostProcessGpuTest, ReplaceColourAndKeyColourMaskMatchTheKeyReferencesWithTheirArguments)
{
    const std::vector<PostTexel> image = KeyNodeImage();
    // The replacement's alpha of 0.25 lies outside the image's range of 0.5 to 1, so a replaced
    // alpha can be told from a kept one.
    const KeyRef::Colour key = {0.3f, 0.45f, 0.25f, 1.0f}, replacement = {1.0f, 0.0f, 0.5f, 0.25f};
    struct ReplaceCase {
        const char* name;
        bool hsv, mask;
        float falloff, threshold, blend;
        // Used by the HSV cases in place of the threshold, which the HSV reference does not take;
        // the RGB reference in turn ignores these three.
        std::array<float, 3> differences;
    } replaceCases[] = {
            {"rgb", false, false, 4.0f, 0.1f, 1.0f, {}},
            {"rgb mask half blend", false, true, 2.0f, 0.3f, 0.5f, {}},
            {"hsv", true, false, 6.0f, 0.0f, 1.0f, {0.05f, 0.1f, 0.2f}},
            {"hsv mask", true, true, 3.0f, 0.0f, 0.8f, {0.1f, 0.0f, 0.05f}},
    };
    for (const ReplaceCase& c : replaceCases) {
        Fwd::ColourKeyPostProcessNode node;
        std::copy(key.begin(), key.end(), node.m_keyColour);
        std::copy(replacement.begin(), replacement.end(), node.m_replaceColour);
        node.m_falloff.SetValue(c.falloff);
        node.m_threshold.SetValue(c.threshold);
        node.m_hueDifference.SetValue(c.differences[0]);
        node.m_saturationDifference.SetValue(c.differences[1]);
        node.m_luminanceDifference.SetValue(c.differences[2]);
        node.m_blendAmount.SetValue(c.blend);
        // The node receives both the threshold and the three differences whatever the mode, and
        // this flag decides which of them count.
        node.m_hsv = c.hsv;
        node.m_outputMask = c.mask;
        std::vector<PostTexel> expected;
        for (const PostTexel& p : image)
            expected.push_back(c.hsv ? KeyRef::ColourKeyHSV(p, c.falloff, c.differences, key, replacement, c.mask,
                                                            c.blend)
                                     : KeyRef::ColourKey(p, c.falloff, c.threshold, key, replacement, c.mask, c.blend));
        ExpectKeyTexelsNear(RunFloat(node, image, kKeySide, kKeySide), expected, 1e-4f, c.name);
    }

    struct MaskCase {
        const char* name;
        bool hsv, mask, invert;
        float difference, hardness;
    } maskCases[] = {
            {"rgb", false, false, false, 0.1f, 5.0f},
            {"rgb inverted mask", false, true, true, 0.0f, 3.0f},
            {"hardness 0", false, false, false, 0.0f, 0.0f},
            {"hsv", true, false, true, 0.05f, 4.0f},
    };
    for (const MaskCase& c : maskCases) {
        Fwd::KeyColourMaskPostProcessNode node;
        std::copy(key.begin(), key.end(), node.m_keyColour);
        node.m_colourDifference.SetValue(c.difference);
        node.m_hardness.SetValue(c.hardness);
        // These three values must stay equal to the ones in the HSV expectation below. The RGB
        // cases set them as well, although their reference takes no such arguments.
        node.m_hueDifference.SetValue(0.05f);
        node.m_saturationDifference.SetValue(0.1f);
        node.m_luminanceDifference.SetValue(0.2f);
        node.m_blendAmount.SetValue(0.3f); // not part of the mask
        node.m_hsv = c.hsv;
        node.m_outputMask = c.mask;
        node.m_invert = c.invert;
        std::vector<PostTexel> expected;
        for (const PostTexel& p : image) {
            // The RGB mask has a complete reference function; the HSV mask is put together here
            // from the distance alone.
            if (!c.hsv) {
                expected.push_back(KeyRef::ColourKeyMask(p, c.difference, key, c.hardness, c.mask, c.invert));
                continue;
            }
            const float k = KeyRef::Saturate(c.hardness * KeyRef::HSVDistance(p, KeyRef::HSV(key), {0.05f, 0.1f, 0.2f}));
            // Without inversion the key colour gets 1 and distant colours 0. A distance of 0.1
            // with hardness 4 gives k = 0.4, so m is 0.6, or 0.4 when inverted. The automatic key
            // further down has the opposite sense.
            const float m = c.invert ? k : 1.0f - k;
            // As a mask the value fills alpha too; otherwise the colour stays and m replaces the
            // source alpha.
            expected.push_back(c.mask ? PostTexel{m, m, m, m} : PostTexel{p[0], p[1], p[2], m});
        }
        ExpectKeyTexelsNear(RunFloat(node, image, kKeySide, kKeySide), expected, 1e-4f, std::string("mask ") + c.name);
    }

    // Inactive: the buffer stays.
    Fwd::ColourKeyPostProcessNode inactive;
    inactive.m_active.SetValue(0.05f);
    // Starts as true so that the check passes only if RunFloat reports that nothing was replaced.
    bool replaced = true;
    RunFloat(inactive, image, kKeySide, kKeySide, &replaced);
    EXPECT_FALSE(replaced);
}

// ---- the automatic key on the CPU

using AutoKeyLevel = std::vector<PostTexel>;

// Rows are stored one after the other. There is no bounds check, so callers clamp their
// coordinates first.
PostTexel AutoKeyAt(const AutoKeyLevel& level, uint32_t width, uint32_t x, uint32_t y) { return level[y * width + x]; }

// Bilinear sample at uv with clamped edges.
PostTexel AutoKeySample(const AutoKeyLevel& level, uint32_t width, uint32_t height, float u, float v)
{
    // Texel centres lie at half positions, hence the -0.5. For a width of 2, u = 0.25 gives 0,
    // exactly the first texel, and u = 0.5 gives 0.5, an even mix of both.
    const float fx = std::clamp(u * float(width) - 0.5f, 0.0f, float(width - 1));
    const float fy = std::clamp(v * float(height) - 0.5f, 0.0f, float(height - 1));
    const uint32_t x0 = uint32_t(fx), y0 = uint32_t(fy);
    // On the last column x0 + 1 would leave the level, so it is held at the edge; the weight ax is
    // 0 there.
    const uint32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float ax = fx - float(x0), ay = fy - float(y0);
    PostTexel out{};
    for (size_t c = 0; c < 4; ++c) {
        const float top = AutoKeyAt(level, width, x0, y0)[c] * (1 - ax) + AutoKeyAt(level, width, x1, y0)[c] * ax;
        const float bottom = AutoKeyAt(level, width, x0, y1)[c] * (1 - ax) + AutoKeyAt(level, width, x1, y1)[c] * ax;
        out[c] = top * (1 - ay) + bottom * ay;
    }
    return out;
}

// The final level of the reduction of a square source of side `side`.
AutoKeyLevel AutoKeyReduce(const std::vector<PostTexel>& source, uint32_t side, float vignetteWidth, uint32_t& levelSide)
{
    // For a side of 16 this is 8. A sample at (x + 0.5) / 8 then falls at source position 2x +
    // 0.5, so a first-level texel is the mean of a 2x2 block.
    uint32_t size = Fwd::AutoKeyColourMaskPostProcessNode::FirstLevelSize(side);
    AutoKeyLevel level;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            PostTexel c = AutoKeySample(source, side, side, u, v);
            // The horizontal offset counts double: the left and right edges are at distance 1 from
            // the centre, the top and bottom edges at 0.5. Texels at the sides therefore weigh
            // more than those above and below.
            const float d = std::hypot(2.0f * u - 1.0f, v - 0.5f);
            const float inside = 1.0f - KeyRef::Saturate(d - vignetteWidth);
            // The source alpha is dropped and the weight takes its place. With width 0.3, the
            // texel at u = 0.0625, v = 0.4375 has d of about 0.877 and gets about 0.82, while
            // those near the centre get the floor of 0.0001. The floor keeps the later division
            // away from zero, and with a width of 1.5 it makes all weights equal, so the reduction
            // becomes a plain mean.
            c[3] = std::max(1.0f - inside * inside, 0.0001f);
            level.push_back(c);
        }
    // Halves until the side is 2 or less. The level must have a power-of-two side, because an odd
    // one would lose its last row and column.
    while (size >= 3) {
        const uint32_t half = size / 2;
        AutoKeyLevel next;
        for (uint32_t y = 0; y < half; ++y)
            for (uint32_t x = 0; x < half; ++x) {
                PostTexel weighted{}, plain{};
                float weight = 0.0f;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        const PostTexel c = AutoKeyAt(level, size, 2 * x + dx, 2 * y + dy);
                        for (size_t k = 0; k < 4; ++k) {
                            // Alpha is weighted by itself as well, so the heavy texels still
                            // dominate in the next halving: weights of 0.8, 0.8, 0.0001 and 0.0001
                            // give close to 0.8, not 0.4.
                            weighted[k] += c[k] * c[3];
                            plain[k] += c[k];
                        }
                        weight += c[3];
                    }
                // The plain sum stands in only when the four weights add up to 0, which the floor
                // of the first level rules out here.
                for (size_t k = 0; k < 4; ++k) weighted[k] = weight > 0.0f ? weighted[k] / weight : plain[k];
                next.push_back(weighted);
            }
        level = next;
        size = half;
    }
    levelSide = size;
    return level;
}

class AutoKeyColourMaskGpuTest : public PostEffectGpuFixture {};

TEST_F(AutoKeyColourMaskGpuTest, TheMaskFollowsTheMeasuredKeyColoursInRgbAndHsv)
{
    // A green border around a reddish square: the border dominates the key.
    std::vector<PostTexel> image;
    for (uint32_t y = 0; y < kKeySide; ++y)
        for (uint32_t x = 0; x < kKeySide; ++x) {
            // The square covers columns and rows 5 to 10, centred in the image, where the vignette
            // weights are lowest.
            const bool inner = x >= 5 && x < 11 && y >= 5 && y < 11;
            // Adds 0 to 0.12 to one channel, so the measured keys are averages that match few
            // texels exactly and the mask gets values between 0 and 1.
            const float ripple = 0.03f * float((x + 2 * y) % 5);
            image.push_back(inner ? PostTexel{0.8f, 0.2f + ripple, 0.1f, 1} : PostTexel{0.1f + ripple, 0.7f, 0.2f, 1});
        }
    struct Case {
        const char* name;
        int32_t hsv, invert, outputMask;
        float difference, hardness, vignette;
    } cases[] = {
            {"rgb", 0, 0, 0, 0.05f, 5.0f, 0.3f},
            {"rgb inverted mask", 0, 1, 1, 0.0f, 2.0f, 0.3f},
            {"hsv", 1, 0, 0, 0.0f, 4.0f, 0.3f},
            {"hardness 0 inverted", 0, 1, 0, 0.0f, 0.0f, 0.3f},
            {"vignette beyond the image", 0, 0, 1, 0.0f, 3.0f, 1.5f},
    };
    for (const Case& c : cases) {
        Fwd::AutoKeyColourMaskPostProcessNode node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        node.m_hsvMode = c.hsv;
        node.m_invertMask = c.invert;
        node.m_outputMask = c.outputMask;
        node.m_colourDifference.SetValue(c.difference);
        node.m_hardness.SetValue(c.hardness);
        node.m_vignetteWidth.SetValue(c.vignette);
        // The HSV expectation below repeats these three numbers; change both together.
        node.m_hueDifference.SetValue(0.02f);
        node.m_saturationDifference.SetValue(0.05f);
        node.m_luminanceDifference.SetValue(0.1f);
        node.m_blendModeColour = 0;

        uint32_t levelSide = 0;
        const AutoKeyLevel level = AutoKeyReduce(image, kKeySide, c.vignette, levelSide);
        // The five sample positions below rely on a 2x2 level: four of them hit the texel centres
        // exactly, and the fifth, in the middle, is the mean of the four.
        ASSERT_EQ(levelSide, 2u);
        std::vector<PostTexel> keys;
        for (const auto& uv : {std::array<float, 2>{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f},
                               {0.5f, 0.5f}})
            keys.push_back(AutoKeySample(level, levelSide, levelSide, uv[0], uv[1]));
        std::vector<PostTexel> expected;
        for (const PostTexel& p : image) {
            // Larger than any distance between these colours, so the first key always replaces it.
            // The nearest of the five keys decides the mask.
            float d = 1e30f;
            for (const PostTexel& k : keys) {
                if (c.hsv) {
                    const std::array<float, 3> kh = KeyRef::HSV(k);
                    d = std::min(d, KeyRef::HSVDistance(p, kh, {0.02f, 0.05f, 0.1f}));
                } else {
                    d = std::min(d, KeyRef::Distance(p, k));
                }
            }
            // In RGB the difference is a dead zone taken off before the hardness: with 0.05 and 5,
            // a distance of 0.15 gives (0.15 - 0.05) * 5 = 0.5, and anything up to 0.05 stays 0.
            // HSV has its own three differences and skips this subtraction.
            float m = c.hsv ? KeyRef::Saturate(d * c.hardness)
                            : KeyRef::Saturate(KeyRef::Saturate(d - c.difference) * c.hardness);
            if (c.invert) m = 1.0f - m;
            // The mask output is opaque here, unlike that of the key colour mask node, which puts
            // the mask into alpha as well.
            expected.push_back(c.outputMask ? PostTexel{m, m, m, 1} : PostTexel{p[0], p[1], p[2], m});
        }
        // The key levels are half floats, the HSV level 8-bit.
        ExpectKeyTexelsNear(RunFloat(node, image, kKeySide, kKeySide), expected, c.hsv ? 0.06f : 0.02f, c.name);
    }
}

TEST_F(AutoKeyColourMaskGpuTest, AUniformImageKeysItselfOutAndShowColoursDrawsTheKeyLevel)
{
    // Averages of one colour are that colour whatever their weights, so the five keys equal the
    // image and the distance is 0 throughout.
    const std::vector<PostTexel> flat(kKeySide * kKeySide, PostTexel{0.4f, 0.6f, 0.2f, 1.0f});
    Fwd::AutoKeyColourMaskPostProcessNode node;
    node.m_hardness.SetValue(5.0f);
    node.m_blendModeColour = 0;
    for (const PostTexel& t : RunFloat(node, flat, kKeySide, kKeySide)) ASSERT_NEAR(t[3], 0.0f, 0.01f);
    // The same node is rendered again with one field changed, so the setting has to take effect
    // between two runs.
    node.m_invertMask = 1;
    for (const PostTexel& t : RunFloat(node, flat, kKeySide, kKeySide)) ASSERT_NEAR(t[3], 1.0f, 0.01f);

    // Show Colours: the small level stretched over the image, opaque. A
    // flat source leaves a flat level; a left/right split keeps its halves.
    node.m_showColours = 1;
    std::vector<PostTexel> split;
    // The split at column 8 falls between 2x2 blocks on the way down to the 2x2 level, so red and
    // blue never mix before the level is drawn.
    for (uint32_t y = 0; y < kKeySide; ++y)
        for (uint32_t x = 0; x < kKeySide; ++x) split.push_back(x < kKeySide / 2 ? PostTexel{1, 0, 0, 1} : PostTexel{0, 0, 1, 1});
    const std::vector<PostTexel> shown = RunFloat(node, split, kKeySide, kKeySide);
    ASSERT_EQ(shown.size(), split.size());
    // The first texel lies in the left half and the last of the first row in the right half. Alpha
    // is 1 although the inverted mask is still switched on.
    EXPECT_NEAR(shown[0][0], 1.0f, 0.01f);
    EXPECT_NEAR(shown[kKeySide - 1][2], 1.0f, 0.01f);
    EXPECT_NEAR(shown[0][3], 1.0f, 1e-4f);

    // The levels: the smallest power of two at least half the side.
    struct Size {
        // The half is a whole-number division: 5 gives 2 and so level 2, 6 gives 3 and so level 4,
        // and a side of 1 still gets a level of 1.
        uint32_t side, level;
    } sizes[] = {{1, 1}, {4, 2}, {5, 2}, {6, 4}, {16, 8}, {1920, 1024}, {1080, 1024}};
    for (const Size& s : sizes) EXPECT_EQ(Fwd::AutoKeyColourMaskPostProcessNode::FirstLevelSize(s.side), s.level) << s.side;
}

// A video node whose output is a given texture.
class AutoKeyImageNode final : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_image; }
    // Borrowed, never released here: the test that sets it must keep the texture alive while the
    // node is linked.
    D3D11::Texture* m_image = nullptr;
};

TEST_F(AutoKeyColourMaskGpuTest, ALinkedKeySourceGivesTheKeyAndOtherKindsOfLinkAreIgnored)
{
    // Green on the left, red on the right; the linked source is all green.
    std::vector<PostTexel> image;
    for (uint32_t y = 0; y < kKeySide; ++y)
        for (uint32_t x = 0; x < kKeySide; ++x)
            image.push_back(x < kKeySide / 2 ? PostTexel{0, 1, 0, 1} : PostTexel{1, 0, 0, 1});
    // The linked source is 4x4 while the image is 16x16, so the key level has to be sized and
    // sampled independently of the image.
    D3D11::RenderTarget* green = Cache().GetRenderTarget(4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(green, nullptr);
    green->Clear(0, 1, 0, 1);
    AutoKeyImageNode source;
    source.m_image = green->GetTexture();
    Fwd::InvertPostProcess otherKind;

    Fwd::AutoKeyColourMaskPostProcessNode node;
    node.m_hardness.SetValue(5.0f);
    node.m_outputMask = 1;
    node.m_blendModeColour = 0;
    // Renders anew on each call, so a change of links between two calls is picked up. It reads red
    // from row 8, where the mask output holds the same value in its three colour channels.
    auto maskAt = [&](uint32_t x) { return RunFloat(node, image, kKeySide, kKeySide)[kKeySide * 8 + x][0]; };
    // From the image itself the keys hold both colours: both sides key out.
    EXPECT_NEAR(maskAt(kKeySide - 1), 0.0f, 0.01f);
    // The expected value is the same as without a link: the node must fall back on its own image,
    // where red is one of the keys.
    node.m_keyColourSourceImage.AddLink(&otherKind);
    EXPECT_NEAR(maskAt(kKeySide - 1), 0.0f, 0.01f) << "a post effect is no image source";
    // Removes the first link so that the image source is the only one when the next two masks are
    // rendered.
    node.m_keyColourSourceImage.ClearLinks();
    node.m_keyColourSourceImage.AddLink(&source);
    EXPECT_NEAR(maskAt(0), 0.0f, 0.01f) << "green is the key";
    EXPECT_NEAR(maskAt(kKeySide - 1), 1.0f, 0.01f) << "red is far from it";
    // The link goes before the render target is handed back to the cache, so the node no longer
    // refers to a source whose texture may be reused.
    node.m_keyColourSourceImage.ClearLinks();
    Cache().UnlockRenderTarget(green);
}

} // namespace

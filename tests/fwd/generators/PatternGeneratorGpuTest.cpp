// The pattern generators (fractal noise, cell noise, gradient, grid) on the
// headless device against their CPU twins: each draws into a small half-float
// target (or an 8 x 8 x 4 volume, slice by slice) under a table of settings
// and output rules, and every texel is compared with the reference.
// Tolerances: the targets hold half floats (about 1e-3 relative), and the
// GPU's pow, atan2 and noise polynomial differ from libm in the last bits, so
// values are compared within 4e-3. The cell noise hashes through sin at
// arguments in the hundreds, where llvmpipe's sin and libm's differ in the
// last bits and fract(sin(x) x 43758) amplifies that into a different cell,
// so its points are compared as statistics and structure, while its
// time-filtered mode (integer hashes only) is compared texel by texel.
#include "FwdTestSupport.h"
#include "support/LogCapture.h"
#include "PatternGeneratorReference.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/FractalNoiseGeneratorNode.h"
#include "fwd/generators/GradientGeneratorNode.h"
#include "fwd/generators/GridGeneratorNode.h"
#include "fwd/generators/NoiseGeneratorNode.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/shading/ColourRampNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;
namespace Ref3 = TessTest::PatternReference;

namespace {

using PatternTexel = Ref3::Float4;
using Tessarine::Core::Matrix44;

// ExpectTexels multiplies this by the larger of 1 and the expected channel, so it is absolute up
// to 1 and relative above: an expected 0.5 accepts 0.496 to 0.504, an expected 2 accepts 1.992 to
// 2.008.
constexpr float kPatternTolerance = 4e-3f;
// A hundredth of a pixel, above the rasterizer's 1/256.
constexpr float kPatternGridJitter = 0.01f;

// Texture coordinates of a point px, py in pixels (row 0 at the top): v
// grows downwards for the gradient and grid, upwards for the noises.
float PatternU(float px, uint32_t w) { return px / float(w); }
float PatternVDown(float py, uint32_t h) { return py / float(h); }
float PatternVUp(float py, uint32_t h) { return 1.0f - py / float(h); }

// A turn about z, a stretch and a shift: the node's own transform.
Matrix44 PatternTransform(float angle, float scale, float dx, float dy)
{
    // The shift sits in row 3, the layout for row vectors multiplied from the left. With angle 0,
    // scale 2 and dx 0.3 the point (1, 0) goes to (2.3, dy).
    Matrix44 m;
    m.SetIdentity();
    m.m[0][0] = std::cos(angle) * scale;
    m.m[0][1] = std::sin(angle) * scale;
    m.m[1][0] = -std::sin(angle) * scale;
    m.m[1][1] = std::cos(angle) * scale;
    // The depth axis is stretched along with the other two, so a volume pattern keeps its
    // proportions and the matrix can be inverted for any scale but 0.
    m.m[2][2] = scale;
    m.m[3][0] = dx;
    m.m[3][1] = dy;
    return m;
}

// What a blend mode leaves of the effect's output over the target's fill:
// 0 replaces, 1 blends by alpha (over transparent black), 4 multiplies (over white).
PatternTexel PatternBlend(int mode, const PatternTexel& src)
{
    // Blending by alpha over transparent black leaves source times source alpha, in the alpha
    // channel too, hence its square: alpha 0.5 and red 1 end as red 0.5 and alpha 0.25. This holds
    // for the fill that PatternFill picks, so the two functions must change together.
    if (mode == 1) return {src[0] * src[3], src[1] * src[3], src[2] * src[3], src[3] * src[3]};
    return src;
}

PatternTexel PatternFill(int mode)
{
    // White is neutral for a multiply, so the effect's output arrives in the target unchanged and
    // PatternBlend can return it as it is. Over black each product would be 0 and the comparison
    // would say nothing about the pattern.
    return mode == 4 ? PatternTexel{1, 1, 1, 1} : PatternTexel{0, 0, 0, 0};
}

Ref3::Rule PatternRule(int mode)
{
    // Multiply is picked first; the other modes ask the node class itself whether they use alpha,
    // so the reference follows the node's own sorting of modes. The tests here use modes 0, 1 and
    // 4.
    return mode == 4 ? Ref3::Rule::Multiply : Tessarine::Fwd::BaseGeneratorNode::BlendModeUsesAlpha(mode) ? Ref3::Rule::Alpha
                                                                                                         : Ref3::Rule::Colour;
}

// Draw2D and Draw3D return texels as one flat list in the order ExpectTexels reads it, (z * h + y)
// * w + x. When a target cannot be created they return an empty list, which the size check in
// ExpectTexels turns into a failure.
class PatternGeneratorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // The tests use the frame's time step to place a fresh generator in time: one emit with a
        // step of 3.5 brings its running time to 3.5. Starting from 0 keeps tests that do not care
        // about time at the beginning.
        m_context->m_deltaTime = 0.0f;
    }

    // Emits the generator into a fresh w x h half-float target filled for
    // its blend mode; the texels row by row from the top.
    std::vector<PatternTexel> Draw2D(Fwd::BaseGeneratorNode& generator, uint32_t w, uint32_t h)
    {
        // The target is borrowed from the device's cache, not owned, and has to be given back with
        // UnlockRenderTarget below.
        D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
        D3D11::RenderTarget* target = cache.GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        if (!target) return {};
        // The fill depends on the generator's blend mode, so PatternSetColour has to run before
        // this function. The clear is needed in any case, because a target out of a cache can
        // still hold an earlier image.
        const PatternTexel fill = PatternFill(generator.m_blendMode);
        target->Clear(fill[0], fill[1], fill[2], fill[3]);
        // Emit2D takes the address of a target pointer, so a local one is passed. The texels are
        // read through it, while the unlock below names the target that was borrowed.
        D3D11::RenderTarget* slot = target;
        generator.Emit2D(m_context.get(), &slot);
        std::vector<PatternTexel> texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), slot->GetTexture()->GetTexture()));
        // The unlock waits until the texels are copied into the list; after it the cache is free
        // to hand the target to another user.
        cache.UnlockRenderTarget(target);
        return texels;
    }

    // Emits into a w x h x d half-float volume; slice by slice, rows from the top.
    std::vector<PatternTexel> Draw3D(Fwd::BaseGeneratorNode& generator, uint32_t w, uint32_t h, uint32_t d)
    {
        // The reference owns the volume until the function returns, after the readback. Unlike
        // Draw2D nothing is cleared first, so the volume tests draw with blend mode 0, which
        // replaces what the volume held.
        Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        if (!volume->CreateWithRenderTargets(w, h, d, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT))
            return {};
        D3D11::VolumeTexture* slot = volume.Get();
        generator.Emit3D(m_context.get(), &slot);
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0));
    }

    // Compares every texel with expected(px, py, z), px and py the texel's
    // centre in pixels (x + 0.5, y + 0.5, row 0 at the top); at most
    // `allowed` texels may be off by more than the tolerance. The rasterizer
    // places the quad's corners to 1/256 pixel, which moves the interpolated
    // coordinates by that much; patterns that magnify it (the grid's hard
    // edges) pass a jitter in pixels, and a texel then only has to lie within
    // the range the reference takes over that neighbourhood.
    static void ExpectTexels(const std::vector<PatternTexel>& actual, uint32_t w, uint32_t h, uint32_t d,
                             const std::function<PatternTexel(float, float, int)>& expected, const std::string& what,
                             size_t allowed = 0, float tolerance = kPatternTolerance, float jitter = 0.0f)
    {
        // The loops below index by w, h and d, so a list of another size must not get past this
        // line. The assertion leaves this function alone; the calling test goes on with its next
        // case.
        ASSERT_EQ(actual.size(), size_t(w) * h * d) << what;
        size_t off = 0;
        std::string first;
        for (uint32_t z = 0; z < d; ++z)
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const PatternTexel& a = actual[(size_t(z) * h + y) * w + x];
                    // The reference gets the texel's centre in x and y but the plain slice number
                    // in z; the callers turn that into a depth coordinate of their own.
                    const PatternTexel e = expected(float(x) + 0.5f, float(y) + 0.5f, int(z));
                    PatternTexel low = e, high = e;
                    // With a jitter of 0.01 the texel in column 3 is also evaluated at x = 3.49
                    // and 3.51, and likewise in y, nine points in all. The range starts at the
                    // centre's value, so without a jitter low and high are both that value.
                    if (jitter > 0.0f)
                        for (float dy : {-jitter, 0.0f, jitter})
                            for (float dx : {-jitter, 0.0f, jitter}) {
                                const PatternTexel n = expected(float(x) + 0.5f + dx, float(y) + 0.5f + dy, int(z));
                                // The range is kept per channel. Where a hard edge from 0 to 1
                                // crosses the neighbourhood it becomes 0 to 1 and any value
                                // between passes; away from edges it stays narrow and the
                                // tolerance decides.
                                for (int c = 0; c < 4; ++c) low[c] = std::min(low[c], n[c]), high[c] = std::max(high[c], n[c]);
                            }
                    bool near = true;
                    for (int c = 0; c < 4; ++c) {
                        const float margin = tolerance * std::max(1.0f, std::fabs(e[c]));
                        // Comparisons with NaN are false, so a NaN texel fails here and is counted
                        // as off, whatever the tolerance or jitter.
                        near = near && a[c] >= low[c] - margin && a[c] <= high[c] + margin;
                    }
                    if (near) continue;
                    // Just the first differing texel is written out, with its position and both
                    // values, while the count runs on, so a failing pattern gives one message and
                    // not one for each texel.
                    if (off++ == 0)
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) +
                                ") is " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                                std::to_string(a[2]) + " " + std::to_string(a[3]) + ", expected " +
                                std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) +
                                " " + std::to_string(e[3]);
                }
        EXPECT_LE(off, allowed) << what << ": " << off << " texels differ, first " << first;
    }
};

// The three colour channels differ from one another, so a generator that swaps two of them or uses
// one for all does not match the reference. Alpha is 1.
const PatternTexel kPatternColour{1.0f, 0.5f, 0.25f, 1.0f};

// Call this before Draw2D, which reads m_blendMode to choose the fill. It touches the settings
// shared by the generators and leaves the pattern's own values alone.
void PatternSetColour(Fwd::BaseGeneratorNode& g, int mode, float blendAmount)
{
    g.m_blendMode = mode;
    std::memcpy(g.m_baseColour, kPatternColour.data(), sizeof(float) * 4);
    g.m_blendAmount.SetValue(blendAmount);
}

TEST(PatternSizeParameters, TheAspectKeepsCellsSquare)
{
    // The longest side counts as 1 and the others as their share of it: 512 x 256 gives 1 and 0.5,
    // and in a volume of 8 x 8 x 4 the depth gives 0.5. The image variant has no depth and expects
    // 1 on the third axis.
    const struct {
        uint32_t w, h, d;
        Ref3::Float3 aspect2D, aspect3D;
    } cases[] = {
        {512, 256, 1, {1, 0.5f, 1}, {1, 0.5f, 1.0f / 512}},
        {64, 32, 1, {1, 0.5f, 1}, {1, 0.5f, 1.0f / 64}},
        {16, 64, 1, {0.25f, 1, 1}, {0.25f, 1, 1.0f / 64}},
        {16, 16, 16, {1, 1, 1}, {1, 1, 1}},
        {8, 8, 4, {1, 1, 1}, {1, 1, 0.5f}},
    };
    for (const auto& c : cases) {
        const auto a2 = Fwd::PatternAspect2D(c.w, c.h);
        const auto a3 = Fwd::PatternAspect3D(c.w, c.h, c.d);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(a2[i], c.aspect2D[i]) << c.w << " x " << c.h << " axis " << i;
            EXPECT_FLOAT_EQ(a3[i], c.aspect3D[i]) << c.w << " x " << c.h << " x " << c.d << " axis " << i;
        }
    }
}

// ---- gradient

TEST(GradientRanges, TheRangesNeverMeetAndTheirDifferenceNeverVanishes)
{
    // The first three numbers go in and the last three are expected. The inner range is settled
    // first and the outer one is then measured against it: inner 0.5 with outer 0.2 gives 0.5 and
    // 0.501, a gap of 0.001.
    const struct {
        const char* what;
        float inner, outer, power;
        float effInner, effOuter, effPower;
    } cases[] = {
        {"as given", 0.25f, 0.75f, 2, 0.25f, 0.75f, 2},
        {"outer = inner is a hard edge", 0.5f, 0.5f, 1, 0.5f, 0.501f, 1},
        {"outer below inner", 0.5f, 0.2f, 1, 0.5f, 0.501f, 1},
        {"a negative inner range counts as 0", -0.5f, 0.6f, 1, 0, 0.6f, 1},
        // Both negative, outer below inner: raised from the clamped inner
        // range, not left at 0 beside an inner range of 0.
        {"negative inner, outer below it", -0.5f, -1.0f, 1, 0, 0.001f, 1},
        {"negative inner, outer between it and 0", -0.5f, -0.2f, 1, 0, 0.001f, 1},
        {"power 0 is raised", 0, 1, 0, 0, 1, 0.000001f},
        {"negative power is raised", 0, 1, -3, 0, 1, 0.000001f},
    };
    for (const auto& c : cases) {
        const auto r = Fwd::GradientGeneratorNode::EffectiveRanges(c.inner, c.outer, c.power);
        EXPECT_FLOAT_EQ(r.m_inner, c.effInner) << c.what;
        EXPECT_FLOAT_EQ(r.m_outer, c.effOuter) << c.what;
        EXPECT_FLOAT_EQ(r.m_power, c.effPower) << c.what;
        // The difference is taken in float, as a check that the small gap added to the outer range
        // is not lost to rounding.
        EXPECT_GT(r.m_outer - r.m_inner, 0.0f) << c.what;
    }
}

TEST_F(PatternGeneratorGpuTest, TheGradientFollowsItsModeRangesAndTheNodesTransform)
{
    const struct {
        const char* what;
        uint32_t w, h;
        int mode;
        bool invert;
        float inner, outer, power;
        Matrix44 world;
        int blend;
        float amount;
    } cases[] = {
        {"linear", 16, 16, 0, false, 0.0f, 1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"linear, inverted, power 2, alpha", 16, 16, 0, true, 0.2f, 0.9f, 2.0f, PatternTransform(0, 1, 0, 0), 1, 0.75f},
        {"radial turned and shifted", 32, 16, 1, false, 0.1f, 0.8f, 1.0f, PatternTransform(0.4f, 1, 0.3f, -0.2f), 0, 1.0f},
        // No texel centre lies within 0.02 of the edge at 0.5.
        {"outer = inner is a hard edge", 16, 16, 1, false, 0.5f, 0.5f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"mode 7 draws radially", 16, 16, 7, false, 0.0f, 1.0f, 0.5f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"linear clamped", 16, 32, 2, false, 0.0f, 0.5f, 1.0f, PatternTransform(0, 2, 0, 0), 0, 0.5f},
        {"angular", 16, 16, 3, false, 0.0f, 1.0f, 1.0f, PatternTransform(0.3f, 1, 0, 0), 0, 1.0f},
        // 2:1: q.y runs from -1 at the top to 0 at the bottom.
        {"2:1 target", 64, 32, 0, false, 0.0f, 1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"power 0 leaves only the inner range", 16, 16, 1, false, 0.5f, 1.0f, 0.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"negative inner, outer below it", 16, 16, 1, false, -0.5f, -1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
    };
    for (const auto& c : cases) {
        // A new node for each case, so a range or matrix set by one row cannot leak into the next.
        Fwd::GradientGeneratorNode gradient;
        gradient.m_gradientMode = c.mode;
        gradient.m_invert = c.invert ? 1 : 0;
        gradient.m_innerRange.SetValue(c.inner);
        gradient.m_outerRange.SetValue(c.outer);
        gradient.m_falloffPower.SetValue(c.power);
        gradient.m_worldMatrix = c.world;
        PatternSetColour(gradient, c.blend, c.amount);
        const std::vector<PatternTexel> texels = Draw2D(gradient, c.w, c.h);

        // The reference gets the ranges after the node's own correction, which the test above pins
        // down by itself. This test is then about the drawing: equal ranges of 0.5 reach the
        // reference as 0.5 and 0.501.
        const auto r = Fwd::GradientGeneratorNode::EffectiveRanges(c.inner, c.outer, c.power);
        const Ref3::GradientSettings s{c.mode, c.invert, r.m_inner, r.m_outer, r.m_power};
        // A texel's position is taken back into the pattern's space, so the inverse is needed:
        // with a world scale of 2 the position 1 reads the pattern at 0.5, and the gradient
        // appears twice as large.
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, c.world);
        const auto aspect = Fwd::PatternAspect2D(c.w, c.h);
        size_t finite = 0;
        ExpectTexels(texels, c.w, c.h, 1, [&](float x, float y, int) {
            // Positions run from -1 at the left and top edges: in a 16 x 16 target the first
            // centre is 2 * 0.03125 - 1 = -0.9375. The aspect is applied before the 1 is
            // subtracted, so a target that is not square stays anchored at its top left corner.
            const Ref3::Float3 q{2 * PatternU(x, c.w) * aspect[0] - 1, 2 * PatternVDown(y, c.h) * aspect[1] - 1, 0};
            const float value = Ref3::GradientValue(s, Ref3::Transform(inverse, q));
            return PatternBlend(c.blend, Ref3::Output(PatternRule(c.blend), value, kPatternColour, c.amount));
        }, c.what);
        // Finite values are counted apart from the comparison, so a division by zero in the
        // drawing is reported as what it is. The rows with equal ranges and with power 0 are the
        // ones that come closest to it.
        for (const PatternTexel& t : texels) finite += std::isfinite(t[0]) && std::isfinite(t[3]) ? 1 : 0;
        EXPECT_EQ(finite, texels.size()) << c.what;
    }
}

TEST_F(PatternGeneratorGpuTest, TheGradientFillsAVolumeSliceBySlice)
{
    Fwd::GradientGeneratorNode gradient;
    gradient.m_gradientMode = 1;
    gradient.m_innerRange.SetValue(0.2f);
    gradient.m_outerRange.SetValue(1.2f);
    gradient.m_falloffPower.SetValue(1.0f);
    // Into a volume the transform is parent inverse x world.
    gradient.m_worldMatrix = PatternTransform(0.3f, 1.0f, 0.1f, 0.0f);
    // The parent has a shift and the world matrix a turn, and the two do not commute, so a product
    // formed in the wrong order, or one that leaves the parent out, moves the pattern away from
    // the reference.
    gradient.m_parentMatrix = PatternTransform(0.0f, 1.0f, 0.0f, 0.2f);
    PatternSetColour(gradient, 0, 1.0f);
    const std::vector<PatternTexel> texels = Draw3D(gradient, 8, 8, 4);
    // Two inversions with different purposes: the inner one takes the node out of its parent's
    // space, the outer one takes texel positions back into the pattern, as in the image test.
    const Matrix44 inverse = Tessarine::Core::MatrixInverse(
        nullptr, Tessarine::Core::MatrixInverse(nullptr, gradient.m_parentMatrix) * gradient.m_worldMatrix);
    const Ref3::GradientSettings s{1, false, 0.2f, 1.2f, 1.0f};
    const auto aspect = Fwd::PatternAspect3D(8, 8, 4);
    ExpectTexels(texels, 8, 8, 4, [&](float x, float y, int z) {
        // Depth is sampled at the slice's front, z / 4, with no half step as x and y have. With
        // the depth aspect of 0.5 the four slices lie at -1, -0.75, -0.5 and -0.25.
        const Ref3::Float3 q{2 * PatternU(x, 8) * aspect[0] - 1, 2 * PatternVDown(y, 8) * aspect[1] - 1,
                             2 * (float(z) / 4.0f) * aspect[2] - 1};
        return Ref3::Output(Ref3::Rule::Colour, Ref3::GradientValue(s, Ref3::Transform(inverse, q)), kPatternColour, 1.0f);
    }, "radial volume");
}

// ---- grid

TEST_F(PatternGeneratorGpuTest, TheGridDrawsLinesOfItsWidthHardnessAndContrast)
{
    const struct {
        const char* what;
        uint32_t w, h;
        int dimension;
        float width, contrast, hardness;
        Matrix44 world;
        int blend;
        float amount;
    } cases[] = {
        {"2D lines", 32, 32, 2, 0.1f, 1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"1D: vertical stripes only", 32, 16, 1, 0.2f, 1.0f, 2.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"dimension 0 is 1D", 32, 16, 0, 0.2f, 1.0f, 2.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"3 counts as 2 in an image", 32, 32, 3, 0.3f, 0.5f, 4.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"contrast 1 in blend: lines transparent", 32, 32, 2, 0.3f, 1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 1, 1.0f},
        {"contrast 0: no grid", 32, 32, 2, 0.3f, 0.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 0.5f},
        {"turned, scaled and shifted", 64, 32, 2, 0.25f, 0.8f, 1.5f, PatternTransform(0.5f, 0.6f, 0.37f, 0.11f), 0, 1.0f},
        {"line width 0: no lines, nothing undefined", 32, 32, 2, 0.0f, 1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        {"negative line width: no lines", 32, 32, 2, -0.2f, 1.0f, 1.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
        // 0 x 1 / 0 everywhere without the guard.
        {"line width 0 and hardness 0", 32, 32, 2, 0.0f, 1.0f, 0.0f, PatternTransform(0, 1, 0, 0), 0, 1.0f},
    };
    for (const auto& c : cases) {
        Fwd::GridGeneratorNode grid;
        grid.m_gridDimension = c.dimension;
        grid.m_lineWidth.SetValue(c.width);
        grid.m_contrast.SetValue(c.contrast);
        grid.m_hardness.SetValue(c.hardness);
        grid.m_worldMatrix = c.world;
        PatternSetColour(grid, c.blend, c.amount);
        const std::vector<PatternTexel> texels = Draw2D(grid, c.w, c.h);
        // The settings go in as the table gives them, including line width 0, a negative width and
        // dimension 0. How the reference treats these is therefore part of what is compared with
        // the node.
        const Ref3::GridSettings s{c.width, c.contrast, c.hardness, c.dimension};
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, c.world);
        const auto aspect = Fwd::PatternAspect2D(c.w, c.h);
        // No texel may be off, but hard line edges need the jitter: on a 32-texel target one texel
        // is 20 / 32 = 0.625 pattern units, so 0.01 pixel widens the sampled position by 0.00625
        // units to either side.
        ExpectTexels(texels, c.w, c.h, 1, [&](float x, float y, int) {
            // The long side spans 20 pattern units, from -1 to 19. On the 64 x 32 target the
            // aspect halves the short side to 10 units, so a texel measures 0.3125 units both ways
            // and the cells stay square.
            const Ref3::Float3 q{20 * PatternU(x, c.w) * aspect[0] - 1, 20 * PatternVDown(y, c.h) * aspect[1] - 1, 0};
            // The last argument is false for an image and true for a volume; it is what makes
            // dimension 3 count as 2 here and not in the volume test.
            const float value = Ref3::GridValue(s, Ref3::Transform(inverse, q), false);
            return PatternBlend(c.blend, Ref3::Output(PatternRule(c.blend), value, kPatternColour, c.amount));
        }, c.what, 0, kPatternTolerance, kPatternGridJitter);
    }
}

TEST_F(PatternGeneratorGpuTest, TheGridFillsAVolumeWithLinesAcrossEveryAxis)
{
    // Dimension 5 lies past the three axes of a volume and is handed unchanged to both the node
    // and the reference, so the two have to agree on such a value too.
    for (int dimension : {1, 2, 3, 5}) {
        Fwd::GridGeneratorNode grid;
        grid.m_gridDimension = dimension;
        grid.m_lineWidth.SetValue(0.3f);
        grid.m_contrast.SetValue(1.0f);
        grid.m_hardness.SetValue(2.0f);
        // At scale 1 the eight columns would be 2.5 units apart and fall on just two places within
        // a unit, 0.25 and 0.75. Divided by 0.45 the step is about 5.556 units, so the columns
        // land on eight different places and more of the line's profile is compared.
        grid.m_worldMatrix = PatternTransform(0, 0.45f, 0.1f, 0.05f);
        PatternSetColour(grid, 0, 1.0f);
        const std::vector<PatternTexel> texels = Draw3D(grid, 8, 8, 4);
        const Ref3::GridSettings s{0.3f, 1.0f, 2.0f, dimension};
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, grid.m_worldMatrix);
        const auto aspect = Fwd::PatternAspect3D(8, 8, 4);
        ExpectTexels(texels, 8, 8, 4, [&](float x, float y, int z) {
            // All three axes step by 2.5 units per texel: 20 / 8 across and down, and 20 / 4 times
            // the aspect of 0.5 in depth. The depth coordinate is again that of the slice's front.
            const Ref3::Float3 q{20 * PatternU(x, 8) * aspect[0] - 1, 20 * PatternVDown(y, 8) * aspect[1] - 1,
                                 20 * (float(z) / 4.0f) * aspect[2] - 1};
            return Ref3::Output(Ref3::Rule::Colour, Ref3::GridValue(s, Ref3::Transform(inverse, q), true), kPatternColour, 1.0f);
        }, "dimension " + std::to_string(dimension), 0, kPatternTolerance, kPatternGridJitter);
    }
}

} // namespace

namespace {

// ---- fractal noise

TEST_F(PatternGeneratorGpuTest, FractalNoiseIsTheOctaveSumOfImprovedNoise)
{
    const Ref3::ImprovedNoise noise;
    const struct {
        const char* what;
        uint32_t w, h;
        int octaves, drawn; // as set, as drawn and kept
        float scale, threshold, lacunarity, gain, amount;
        int timeMode;
        float speed, running, now; // running time after the emit, context time
        Matrix44 world;
        int blend;
    } cases[] = {
        {"four octaves", 16, 16, 4, 4, 4.0f, 0.0f, 2.0f, 0.5f, 1.0f, 0, 0.1f, 0.0f, 0.0f, PatternTransform(0, 1, 0, 0), 0},
        {"threshold 0.6 keeps the rest unscaled, alpha", 32, 32, 4, 4, 3.0f, 0.6f, 2.0f, 0.5f, 0.8f, 0, 0.1f, 0, 0,
         PatternTransform(0, 1, 0, 0), 1},
        {"octaves 0 draws one", 16, 16, 0, 1, 5.0f, 0.0f, 2.0f, 0.5f, 1.0f, 0, 0.1f, 0, 0, PatternTransform(0, 1, 0, 0), 0},
        {"octaves 40 draws sixteen", 16, 16, 40, 16, 2.0f, 0.0f, 1.9f, 0.6f, 1.0f, 0, 0.1f, 0, 0,
         PatternTransform(0, 1, 0, 0), 0},
        {"a 2:1 target keeps square cells", 64, 32, 3, 3, 6.0f, 0.0f, 2.0f, 0.5f, 1.0f, 0, 0.1f, 0, 0,
         PatternTransform(0, 1, 0, 0), 0},
        {"multiply", 16, 16, 4, 4, 4.0f, 0.0f, 2.0f, 0.5f, 0.7f, 0, 0.1f, 0, 0, PatternTransform(0, 1, 0, 0), 4},
        {"multiply with amount 0 is white", 16, 16, 4, 4, 4.0f, 0.0f, 2.0f, 0.5f, 0.0f, 0, 0.1f, 0, 0,
         PatternTransform(0, 1, 0, 0), 4},
        {"timeline time, turned and shifted", 32, 16, 4, 4, 3.0f, 0.0f, 2.0f, 0.5f, 1.0f, 0, 0.5f, 0.0f, 2.25f,
         PatternTransform(0.7f, 1.3f, 0.4f, -1.1f), 0},
        {"running time", 16, 16, 2, 2, 3.0f, 0.0f, 2.0f, 0.5f, 1.0f, 1, 0.5f, 3.5f, 100.0f, PatternTransform(0, 1, 0, 0), 0},
    };
    for (const auto& c : cases) {
        Fwd::FractalNoiseGeneratorNode fractal;
        fractal.m_numOctaves = c.octaves;
        fractal.m_noiseScale.SetValue(c.scale);
        fractal.m_threshold.SetValue(c.threshold);
        fractal.m_lacunarity.SetValue(c.lacunarity);
        fractal.m_gain.SetValue(c.gain);
        fractal.m_amount.SetValue(c.amount);
        fractal.m_animationSpeed.SetValue(c.speed);
        fractal.m_timeMode = c.timeMode;
        fractal.m_worldMatrix = c.world;
        PatternSetColour(fractal, c.blend, 1.0f);
        // The node is new, so its own clock stands at 0 and this single emit moves it to
        // c.running. Drawing the node twice in a case would advance it past the time the reference
        // uses.
        m_context->m_time = c.now;
        m_context->m_deltaTime = c.running;
        const std::vector<PatternTexel> texels = Draw2D(fractal, c.w, c.h);
        // The emit writes the limited octave count back into the node: 0 becomes 1 and 40 becomes
        // 16. The reference below is given the count as drawn.
        EXPECT_EQ(fractal.m_numOctaves, c.drawn) << c.what;

        Ref3::FractalSettings s;
        s.amount = c.amount, s.scale = c.scale, s.threshold = c.threshold, s.lacunarity = c.lacunarity;
        s.gain = c.gain, s.octaves = c.drawn;
        // Time mode 1 uses the node's own clock: speed 0.5 and 3.5 s give 1.75, although the
        // timeline stands at 100. Time mode 0 uses the timeline: 2.25 s at speed 0.5 give 1.125.
        s.time = c.timeMode == 1 ? float(double(c.speed) * double(c.running)) : c.now * c.speed;
        const auto aspect = Fwd::PatternAspect2D(c.w, c.h);
        size_t zeroed = 0;
        ExpectTexels(texels, c.w, c.h, 1, [&](float x, float y, int) {
            // The noise reference takes the node's matrix itself, where the gradient and grid
            // tests pass an inverse, and v grows upwards. Carrying either convention over from
            // those tests would compare a different part of the noise.
            const float v = Ref3::FractalValue2D(noise, s, {aspect[0], aspect[1], 1}, c.world, PatternU(x, c.w), PatternVUp(y, c.h));
            return PatternBlend(c.blend, Ref3::Output(PatternRule(c.blend), v, kPatternColour, c.amount));
        }, c.what, 0, kPatternTolerance, kPatternGridJitter);
        // The threshold case must show both sides of the threshold.
        if (c.threshold > 0) {
            // The row with a threshold blends by alpha, so an alpha of exactly 0 marks a texel
            // that was cut off. If all or none were cut, the comparison above would have tested
            // one side alone.
            for (const PatternTexel& t : texels) zeroed += t[3] == 0.0f ? 1 : 0;
            EXPECT_GT(zeroed, 0u) << c.what;
            EXPECT_LT(zeroed, texels.size()) << c.what;
        }
    }
}

TEST_F(PatternGeneratorGpuTest, FractalNoiseFillsAVolumeWithFourDimensionalNoise)
{
    const Ref3::ImprovedNoise noise;
    Fwd::FractalNoiseGeneratorNode fractal;
    fractal.m_numOctaves = 3;
    fractal.m_noiseScale.SetValue(5.0f);
    fractal.m_lacunarity.SetValue(2.0f);
    fractal.m_gain.SetValue(0.5f);
    fractal.m_amount.SetValue(1.0f);
    fractal.m_animationSpeed.SetValue(0.25f);
    fractal.m_timeMode = 1;
    fractal.m_worldMatrix = PatternTransform(0.3f, 1.0f, 0.2f, 0.1f);
    PatternSetColour(fractal, 0, 1.0f);
    m_context->m_deltaTime = 1.5f;
    const std::vector<PatternTexel> texels = Draw3D(fractal, 8, 8, 4);
    // The fields not set here keep the reference's defaults, which have to equal the lacunarity 2,
    // gain 0.5 and amount 1 given to the node. The time is speed 0.25 times the 1.5 s step, 0.375.
    Ref3::FractalSettings s;
    s.scale = 5.0f, s.octaves = 3, s.time = 0.25f * 1.5f;
    const auto aspect = Fwd::PatternAspect3D(8, 8, 4);
    ExpectTexels(texels, 8, 8, 4, [&](float x, float y, int z) {
        const float v = Ref3::FractalValue3D(noise, s, aspect, fractal.m_worldMatrix,
                                             {PatternU(x, 8), PatternVUp(y, 8), float(z) / 4.0f});
        return Ref3::Output(Ref3::Rule::Colour, v, kPatternColour, 1.0f);
    }, "4D noise", 0, kPatternTolerance, kPatternGridJitter);
    // The slices differ: each samples its own depth.
    EXPECT_NE(texels[0][0], texels[64][0]);
}

TEST_F(PatternGeneratorGpuTest, FractalNoiseFollowsTheTimelineOrRunsOnAndStandsStillAtSpeedZero)
{
    auto make = [](Fwd::FractalNoiseGeneratorNode& fractal, int mode, float speed) {
        fractal.m_noiseScale.SetValue(4.0f);
        fractal.m_lacunarity.SetValue(2.0f);
        fractal.m_gain.SetValue(0.5f);
        fractal.m_amount.SetValue(1.0f);
        fractal.m_animationSpeed.SetValue(speed);
        fractal.m_timeMode = mode;
        PatternSetColour(fractal, 0, 1.0f);
    };
    // Both clocks are set for one emit: now is the timeline's time, step is added to the node's
    // own. Since that one adds up over calls on the same node, the order of the calls below
    // matters.
    auto at = [&](Fwd::FractalNoiseGeneratorNode& fractal, float now, float step) {
        m_context->m_time = now;
        m_context->m_deltaTime = step;
        return Draw2D(fractal, 16, 16);
    };
    // Speed 0 stands still in both modes; with a speed the pattern moves.
    for (int mode : {0, 1}) {
        Fwd::FractalNoiseGeneratorNode fractal;
        make(fractal, mode, 0.0f);
        // The timeline jumps from 0.5 to 7 and the node's clock runs on by 3 s, yet the images
        // must be equal to the last bit, with no tolerance. The speed set afterwards on the same
        // node shows that the pattern could have moved.
        const std::vector<PatternTexel> first = at(fractal, 0.5f, 0.5f);
        EXPECT_EQ(at(fractal, 7.0f, 3.0f), first) << "time mode " << mode;
        fractal.m_animationSpeed.SetValue(0.5f);
        EXPECT_NE(at(fractal, 9.0f, 3.0f), first) << "time mode " << mode;
    }
    // Time mode 0: scrubbing back to a time reproduces its frame, however
    // long the generator ran meanwhile.
    {
        Fwd::FractalNoiseGeneratorNode fractal;
        make(fractal, 0, 0.5f);
        // By the third draw the node's own clock has reached 0.12 s against 0.04 s at the first.
        // An image that depended on it would differ from the first one at the same timeline time.
        const std::vector<PatternTexel> atTwo = at(fractal, 2.0f, 0.04f);
        EXPECT_NE(at(fractal, 5.0f, 0.04f), atTwo);
        EXPECT_EQ(at(fractal, 2.0f, 0.04f), atTwo);
    }
    // Time mode 1: the pattern runs on with the generator's own time, not
    // the timeline's, and starts again from a reset.
    {
        Fwd::FractalNoiseGeneratorNode fractal;
        make(fractal, 1, 0.5f);
        // The timeline is held at 2 while the node's clock goes from 0.04 to 0.08 s, so a
        // difference can come from that clock alone. After the reset the clock is back at 0.04 s
        // and the first image returns, even with the timeline at 30.
        const std::vector<PatternTexel> first = at(fractal, 2.0f, 0.04f);
        EXPECT_NE(at(fractal, 2.0f, 0.04f), first);
        fractal.ResetTime();
        EXPECT_EQ(at(fractal, 30.0f, 0.04f), first);
    }
}

// ---- cell noise

TEST(NoiseFrameIndex, IsTheTruncatedProductAndNeverUndefined)
{
    // Converting a double outside the range of a 32-bit unsigned integer is undefined in C++, so
    // such products have to be caught first: negative ones and NaN give 0, and 1e12 x 1e3 gives
    // the largest index. Within the range the fraction is cut off, 10.9 to 10.
    const struct {
        double rate, time;
        uint32_t index;
    } cases[] = {
        {1000, 0.0105, 10}, {1000, 0.0109, 10}, {1000, 0.011, 11}, {0, 5, 0}, {-3, 2, 0},
        {std::nan(""), 1, 0}, {1e12, 1e3, 0xFFFFFFFFu}, {INFINITY, 1, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fwd::NoiseGeneratorNode::FrameIndex(c.rate, c.time), c.index) << c.rate << " x " << c.time;
}

// The time, sequenceIndex and lines of the settings are not copied, since the node works with its
// own clock and mode. The caller has to set m_deltaTime and the mode to match, or node and
// reference show different moments.
void PatternSetNoise(Fwd::NoiseGeneratorNode& n, const Ref3::CellNoiseSettings& s, int mode)
{
    n.m_mode = mode;
    n.m_amount.SetValue(s.amount);
    n.m_noiseScale.SetValue(s.scale);
    n.m_intensity.SetValue(s.intensity);
    n.m_animationRate.SetValue(s.rate);
    n.m_attack.SetValue(s.attack);
    n.m_decay.SetValue(s.decay);
}

TEST_F(PatternGeneratorGpuTest, TimeFilteredNoiseFlashesEachCellOnItsOwnPeriod)
{
    const struct {
        const char* what;
        uint32_t w, h;
        float amount, scale, rate, attack, decay, time;
        int blend;
    } cases[] = {
        {"defaults", 32, 16, 0.2f, 1.0f, 1000.0f, 0.1f, 0.8f, 3.7f, 0},
        {"attack 0 starts at full brightness", 32, 16, 0.5f, 1.0f, 500.0f, 0.0f, 2.0f, 6.2f, 0},
        {"two-pixel cells, alpha", 32, 32, 0.3f, 0.5f, 200.0f, 1.0f, 3.0f, 9.1f, 1},
        {"before the phase offsets", 16, 16, 0.2f, 1.0f, 1000.0f, 0.1f, 0.8f, 0.4f, 0},
    };
    for (const auto& c : cases) {
        Fwd::NoiseGeneratorNode generator;
        Ref3::CellNoiseSettings s;
        s.amount = c.amount, s.scale = c.scale, s.rate = c.rate, s.attack = c.attack, s.decay = c.decay;
        s.intensity = 0.9f, s.time = c.time;
        PatternSetNoise(generator, s, 2);
        PatternSetColour(generator, c.blend, 0.75f);
        // The new node's clock starts at 0, so this one step puts it at the time the reference was
        // given in s.time.
        m_context->m_deltaTime = c.time;
        const std::vector<PatternTexel> texels = Draw2D(generator, c.w, c.h);
        // An all-dark image would agree with the reference over most cells without testing a
        // flash, so at least one texel has to be lit.
        size_t lit = 0;
        for (const PatternTexel& t : texels) lit += t[0] > 0.0f ? 1 : 0;
        EXPECT_GT(lit, 0u) << c.what;
        // The flash boundaries divide on the GPU with its own rounding: a
        // texel in a hundred may fall on the other side of one.
        ExpectTexels(texels, c.w, c.h, 1, [&](float x, float y, int) {
            // The reference works on whole cell numbers, not on positions: each texel centre is
            // first turned into its column and row, and texels sharing a cell get the same value.
            // Rows follow v upwards, as in the fractal noise.
            const int col = Ref3::CellOf(PatternU(x, c.w), c.scale, float(c.w));
            const int row = Ref3::CellOf(PatternVUp(y, c.h), c.scale, float(c.h));
            const float v = Ref3::TimeFiltered2D(s, col, row, c.w, c.h);
            return PatternBlend(c.blend, Ref3::Output(PatternRule(c.blend), v, kPatternColour, 0.75f));
        }, c.what, texels.size() / 100);
    }
}

TEST_F(PatternGeneratorGpuTest, TimeFilteredNoiseWithoutAmountOrRateGivesNoFlashes)
{
    const struct {
        const char* what;
        float amount, rate;
    } cases[] = {{"amount 0", 0.0f, 1000.0f}, {"rate 0", 0.2f, 0.0f}, {"both 0", 0.0f, 0.0f}, {"negative amount", -0.5f, 1000.0f}};
    for (const auto& c : cases) {
        Ref3::CellNoiseSettings s;
        s.amount = c.amount, s.rate = c.rate, s.decay = 5.0f, s.time = 0.45f;
        // The undivided formula would light the cells whose phase has just
        // passed (amount 0) or every cell past its phase (rate 0).
        Fwd::NoiseGeneratorNode generator;
        PatternSetNoise(generator, s, 2);
        PatternSetColour(generator, 0, 1.0f);
        m_context->m_deltaTime = s.time;
        const std::vector<PatternTexel> texels = Draw2D(generator, 32, 32);
        // Darkness is checked as exactly 0, without a tolerance. The finite check comes first, so
        // a division by a zero amount or rate is named as such and not as a wrong brightness.
        for (size_t i = 0; i < texels.size(); ++i) {
            ASSERT_TRUE(std::isfinite(texels[i][0])) << c.what << " texel " << i;
            ASSERT_EQ(texels[i][0], 0.0f) << c.what << " texel " << i;
        }
    }
}

TEST_F(PatternGeneratorGpuTest, TimeFilteredNoiseFillsAVolume)
{
    Fwd::NoiseGeneratorNode generator;
    Ref3::CellNoiseSettings s;
    s.amount = 0.5f, s.rate = 300.0f, s.attack = 0.5f, s.decay = 2.0f, s.time = 7.3f;
    PatternSetNoise(generator, s, 2);
    PatternSetColour(generator, 0, 1.0f);
    m_context->m_deltaTime = s.time;
    const std::vector<PatternTexel> texels = Draw3D(generator, 8, 8, 4);
    // The allowance 256 / 100 is an integer division, so two of the 256 texels may fall on the
    // other side of a flash boundary.
    ExpectTexels(texels, 8, 8, 4, [&](float x, float y, int z) {
        const int col = Ref3::CellOf(PatternU(x, 8), 1.0f, 8.0f);
        const int row = Ref3::CellOf(PatternVUp(y, 8), 1.0f, 8.0f);
        const int slice = Ref3::CellOf(float(z) / 4.0f, 1.0f, 4.0f);
        return Ref3::Output(Ref3::Rule::Colour, Ref3::TimeFiltered3D(s, col, row, slice, 8, 8), kPatternColour, 1.0f);
    }, "time-filtered volume", 256 / 100);
}

} // namespace

namespace {

TEST_F(PatternGeneratorGpuTest, PointNoiseLightsItsShareOfCellsWithinTheBrightnessRange)
{
    const struct {
        const char* what;
        uint32_t w, h;
        int mode;
        float amount, scale;
        float generation; // the generation time (the pattern number is 1000 x it)
    } cases[] = {
        {"points", 64, 32, 0, 0.2f, 1.0f, 0.0105f},
        {"most points lit", 64, 32, 0, 1.0f, 1.0f, 0.0105f},
        {"no points", 64, 32, 0, 0.0f, 1.0f, 0.0105f},
        {"two-pixel cells", 64, 32, 0, 0.5f, 0.5f, 0.5f},
        {"lines", 32, 64, 1, 0.5f, 1.0f, 2.0f},
    };
    for (const auto& c : cases) {
        Fwd::NoiseGeneratorNode generator;
        Ref3::CellNoiseSettings s;
        s.amount = c.amount, s.scale = c.scale, s.intensity = 0.8f, s.lines = c.mode == 1;
        // The context holds its time step as a float, so the reference forms the product from the
        // float widened to double, to be cut off on the same side as the node's. A time of 0.0105
        // gives pattern 10 and 0.5 gives 500. The 1000 has to equal the rate in s, left at its
        // default.
        s.sequenceIndex = float(Fwd::NoiseGeneratorNode::FrameIndex(1000.0, double(float(c.generation))));
        PatternSetNoise(generator, s, c.mode);
        PatternSetColour(generator, 0, 1.0f);
        m_context->m_deltaTime = c.generation;
        const std::vector<PatternTexel> texels = Draw2D(generator, c.w, c.h);
        ASSERT_EQ(texels.size(), size_t(c.w) * c.h) << c.what;
        size_t lit = 0, differ = 0;
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const float value = texels[y * c.w + x][0];
                // Dark, or lit between 0.1 and 1 of the intensity.
                if (value > 0.0f) {
                    ++lit;
                    EXPECT_GE(value, 0.1f * 0.8f - 2e-3f) << c.what << " at " << x << ", " << y;
                    EXPECT_LE(value, 0.8f + 2e-3f) << c.what << " at " << x << ", " << y;
                }
                // Every texel of a cell alike: two-pixel cells pair up, a
                // line's row is one cell.
                const uint32_t step = uint32_t(1.0f / c.scale);
                // At scale 0.5 the step is 2, so x = 5 is compared with x = 4. Rows are grouped
                // from the top although cells are numbered from the bottom; the two agree because
                // the heights in the table are multiples of the step.
                const uint32_t cellX = c.mode == 1 ? 0 : x - x % step, cellY = y - y % step;
                EXPECT_EQ(value, texels[cellY * c.w + cellX][0]) << c.what << " at " << x << ", " << y;
                const int col = Ref3::CellOf(PatternU(float(x) + 0.5f, c.w), c.scale, float(c.w));
                const int row = Ref3::CellOf(PatternVUp(float(y) + 0.5f, c.h), c.scale, float(c.h));
                const float expected = Ref3::CellNoise2D(s, col, row, c.w, c.h);
                // A difference is counted here and not reported, because the sine in the hash may
                // put a cell on another value on the GPU. The limit below is on the number of such
                // texels.
                differ += std::fabs(expected - value) > 2e-3f ? 1 : 0;
            }
        // The lit share is the amount within four standard deviations of
        // the cell count's binomial spread.
        const float cells = c.mode == 1 ? float(c.h) * c.scale : float(c.w * c.h) * c.scale * c.scale;
        // Amount 0.2 over 64 x 32 cells allows 0.035 to either side. The line pattern has just 64
        // cells, one per row, and allows 0.25. For amounts 0 and 1 the spread vanishes and the
        // small constant leaves room for rounding alone.
        const float spread = 4.0f * std::sqrt(c.amount * (1.0f - c.amount) / cells) + 1e-6f;
        const float share = float(lit) / float(texels.size());
        EXPECT_NEAR(share, c.amount, spread) << c.what;
        // Measured: 18 to 28 % of the texels differ from libm's sin (none
        // when nothing is lit); a wrong hash or jitter makes nearly all differ.
        EXPECT_LE(differ, texels.size() * 35 / 100) << c.what;
    }

    // A volume: cells of one texel in every slice, the same statistics.
    Fwd::NoiseGeneratorNode generator;
    Ref3::CellNoiseSettings s;
    s.amount = 0.5f, s.intensity = 1.0f, s.sequenceIndex = 7.0f;
    PatternSetNoise(generator, s, 0);
    PatternSetColour(generator, 0, 1.0f);
    // At rate 1000 a time of 0.0075 s is the product 7.5, cut off to pattern 7, the number given
    // to the reference as sequenceIndex. The two values must be changed together.
    m_context->m_deltaTime = 0.0075f;
    const std::vector<PatternTexel> texels = Draw3D(generator, 8, 8, 4);
    ASSERT_EQ(texels.size(), 256u);
    size_t lit = 0, differ = 0;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const float value = texels[size_t((z * 8 + y) * 8 + x)][0];
                lit += value > 0.0f ? 1 : 0;
                // At scale 1 a cell is one texel, so x and z serve directly as column and slice.
                // The row has to go through the upward v, because y counts from the top.
                const int row = Ref3::CellOf(PatternVUp(float(y) + 0.5f, 8), 1.0f, 8.0f);
                differ += std::fabs(Ref3::CellNoise3D(s, x, row, z, 8, 8, 4) - value) > 2e-3f ? 1 : 0;
            }
    // Four standard deviations for 256 cells at an even chance are 4 * 0.03125 = 0.125, so a lit
    // share between 0.375 and 0.625 passes.
    EXPECT_NEAR(float(lit) / 256.0f, 0.5f, 4.0f * std::sqrt(0.25f / 256.0f));
    EXPECT_LE(differ, 256u * 35 / 100);
    // The slices are not copies of one another.
    EXPECT_NE(std::vector<PatternTexel>(texels.begin(), texels.begin() + 64),
              std::vector<PatternTexel>(texels.begin() + 64, texels.begin() + 128));
}

TEST_F(PatternGeneratorGpuTest, PointNoiseChangesOnlyWithThePatternNumber)
{
    Fwd::NoiseGeneratorNode generator;
    Ref3::CellNoiseSettings s;
    s.amount = 0.5f;
    PatternSetNoise(generator, s, 0);
    PatternSetColour(generator, 0, 1.0f);
    // Rate 1000: 0.0105 s and 0.0109 s are pattern 10, 0.0115 s pattern 11.
    m_context->m_deltaTime = 0.0105f;
    const std::vector<PatternTexel> first = Draw2D(generator, 16, 16);
    // The step is added to the clock of the same node: 0.0105 + 0.0004 = 0.0109 s is still pattern
    // 10, so the image repeats exactly. The next step of 0.0006 reaches 0.0115 s and pattern 11.
    m_context->m_deltaTime = 0.0004f;
    EXPECT_EQ(Draw2D(generator, 16, 16), first);
    m_context->m_deltaTime = 0.0006f;
    EXPECT_NE(Draw2D(generator, 16, 16), first);
    // The base's time mode does not stop it.
    generator.m_timeMode = 1;
    // The clock moves on to 0.0125 s, pattern 12, which must differ from the first image at
    // pattern 10.
    m_context->m_deltaTime = 0.001f;
    EXPECT_NE(Draw2D(generator, 16, 16), first);
}

} // namespace

namespace {

// The ramp texel at v as the effects sample it: linear between the 512
// texel centres, clamped at the ends.
PatternTexel PatternRampAt(const Fwd::ColourRampNode& ramp, float v)
{
    // Half a texel is taken off because texel centres lie at half steps: v = 0.5 gives 255.5,
    // midway between texels 255 and 256. The ends would give -0.5 and 511.5 and are clamped to 0
    // and 511.
    const float x = std::clamp(v * float(Fwd::ColourRampTexture::kRampWidth) - 0.5f, 0.0f,
                               float(Fwd::ColourRampTexture::kRampWidth - 1));
    // At the right end i is 511 and the neighbour is held at 511 as well, so the last texel is
    // mixed with itself and nothing past the ramp is read.
    const uint32_t i = uint32_t(x), j = std::min(i + 1, Fwd::ColourRampTexture::kRampWidth - 1);
    uint8_t a[4], b[4];
    ramp.RampTexel(i, a);
    ramp.RampTexel(j, b);
    PatternTexel out{};
    // The mix is made on the byte values and scaled to 0..1 afterwards, so the rounding of the
    // ramp to 8 bits is part of the expected colour.
    for (int c = 0; c < 4; ++c) out[c] = Ref3::Lerp(float(a[c]), float(b[c]), x - float(i)) / 255.0f;
    return out;
}

TEST_F(PatternGeneratorGpuTest, ALinkedColourRampColoursEveryGeneratorByItsValue)
{
    Fwd::ColourRampNode ramp;
    ramp.m_numColours = 3;
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.8f}, {0, 0, 1, 0.5f}};
    for (int i = 0; i < 3; ++i) std::copy(colours[i], colours[i] + 4, ramp.m_colours[i]);
    const Ref3::ImprovedNoise noise;
    // One amount serves both as the fractal noise's own amount and as the blend amount of all four
    // generators, so a single reference expression fits each of them.
    const float amount = 0.6f;

    Fwd::GradientGeneratorNode gradient;
    gradient.m_gradientMode = 1;
    gradient.m_outerRange.SetValue(1.0f);
    gradient.m_falloffPower.SetValue(1.0f);
    Fwd::GridGeneratorNode grid;
    grid.m_gridDimension = 2;
    grid.m_lineWidth.SetValue(0.3f);
    grid.m_contrast.SetValue(0.9f);
    grid.m_hardness.SetValue(0.5f);
    Fwd::FractalNoiseGeneratorNode fractal;
    fractal.m_noiseScale.SetValue(4.0f);
    fractal.m_lacunarity.SetValue(2.0f);
    fractal.m_gain.SetValue(0.5f);
    fractal.m_amount.SetValue(amount);
    Fwd::NoiseGeneratorNode flashes;
    Ref3::CellNoiseSettings cells;
    cells.amount = 0.5f, cells.rate = 300.0f, cells.attack = 0.5f, cells.decay = 2.0f, cells.time = 7.3f;
    PatternSetNoise(flashes, cells, 2);

    // These repeat the values set on the nodes above and must follow any change there. The
    // gradient's inner range is not set on the node, so its default has to be the 0 given here.
    const Ref3::GradientSettings gradientSettings{1, false, 0, 1, 1};
    const Ref3::GridSettings gridSettings{0.3f, 0.9f, 0.5f, 2};
    Ref3::FractalSettings fractalSettings;
    fractalSettings.scale = 4.0f;
    Matrix44 identity;
    identity.SetIdentity();
    const struct {
        const char* what;
        Fwd::BaseGeneratorNode* generator;
        // Gives the bare pattern value before colouring. The lambdas leave out the aspect and the
        // inverse matrix, which is right for a square target and nodes whose transform was never
        // changed.
        std::function<float(float, float)> value; // at texel centre px, py of 16 x 16
    } cases[] = {
        {"gradient", &gradient, [&](float x, float y) {
             return Ref3::GradientValue(gradientSettings, {2 * PatternU(x, 16) - 1, 2 * PatternVDown(y, 16) - 1, 0});
         }},
        {"grid", &grid, [&](float x, float y) {
             return Ref3::GridValue(gridSettings, {20 * PatternU(x, 16) - 1, 20 * PatternVDown(y, 16) - 1, 0}, false);
         }},
        {"fractal noise", &fractal, [&](float x, float y) {
             return Ref3::FractalValue2D(noise, fractalSettings, {1, 1, 1}, identity, PatternU(x, 16), PatternVUp(y, 16));
         }},
        {"time-filtered noise", &flashes, [&](float x, float y) {
             return Ref3::TimeFiltered2D(cells, Ref3::CellOf(PatternU(x, 16), 1, 16), Ref3::CellOf(PatternVUp(y, 16), 1, 16), 16, 16);
         }},
    };
    for (const auto& c : cases) {
        // The generators take turns with the one ramp: the link is added for the draw and removed
        // after the comparison, so none of them holds a link to the ramp when the test ends.
        c.generator->m_colourRamp.AddLink(&ramp);
        PatternSetColour(*c.generator, 0, amount);
        m_context->m_deltaTime = cells.time;
        const std::vector<PatternTexel> texels = Draw2D(*c.generator, 16, 16);
        // The ramp supplies the colour, so value and base colour are passed as 0 and empty. The
        // tolerance is twice the usual, about two steps of an 8-bit ramp, whose step is 1 / 255 =
        // 0.0039.
        ExpectTexels(texels, 16, 16, 1, [&](float x, float y, int) {
            return Ref3::Output(Ref3::Rule::Ramp, 0, {}, amount, PatternRampAt(ramp, c.value(x, y)));
        }, c.what, 0, 8e-3f, kPatternGridJitter);
        c.generator->m_colourRamp.RemoveLink(&ramp);
    }
}

} // namespace

namespace {

TEST_F(PatternGeneratorGpuTest, UndefinedSettingsAndMissingTargetsDrawNothingHarmful)
{
    const float nan = std::nanf("");
    Fwd::GradientGeneratorNode gradient;
    Fwd::GridGeneratorNode grid;
    Fwd::FractalNoiseGeneratorNode fractal;
    Fwd::NoiseGeneratorNode noise;
    for (Fwd::BaseGeneratorNode* g : std::initializer_list<Fwd::BaseGeneratorNode*>{&gradient, &grid, &fractal, &noise}) {
        Tessarine::Scenegraph::EnvelopeList envelopes;
        const int32_t count = g->GetEnvelopes(envelopes);
        // The first eleven envelopes belong to the base generator and keep their values; those
        // after them are the pattern's own and become NaN. PatternSetColour then gives the blend
        // settings defined values.
        for (int32_t i = 11; i < count; ++i) envelopes[uint32_t(i)]->SetValue(nan);
        PatternSetColour(*g, 0, 1.0f);
    }
    // The smallest 32-bit integer, written as a difference because 2147483648 does not fit an int.
    // It tests the lower limit of the octave count, which the check after the loop expects to be
    // 1.
    fractal.m_numOctaves = -2147483647 - 1;
    noise.m_mode = 2;
    // A step of NaN added to a running clock would stay there for all later emits, so this reaches
    // the time as well as the settings.
    m_context->m_deltaTime = nan;
    for (Fwd::BaseGeneratorNode* g : std::initializer_list<Fwd::BaseGeneratorNode*>{&gradient, &grid, &fractal, &noise}) {
        // The number of texels is checked, not their values: the point is that each emit returns
        // and its target can be read back.
        EXPECT_EQ(Draw2D(*g, 16, 16).size(), 256u);
        EXPECT_EQ(Draw3D(*g, 8, 8, 4).size(), 256u);
        // An array holding a null volume and no array at all are different cases, and both have to
        // be turned away before the volume's size is asked for. Returning from the calls is the
        // test.
        D3D11::VolumeTexture* none = nullptr;
        g->Emit3D(m_context.get(), &none);
        g->Emit3D(m_context.get(), nullptr);
    }
    EXPECT_EQ(fractal.m_numOctaves, 1);
    // Undefined ranges and power become the narrowest defined ones: the
    // gradient stays finite everywhere.
    for (const PatternTexel& t : Draw2D(gradient, 16, 16))
        for (float c : t) ASSERT_TRUE(std::isfinite(c));

    // The cell noise reads its cells from the target: without one it draws
    // nothing and says so.
    LogCapture log;
    // The log is captured from here on, after the volume calls above. The two warnings expected
    // are one for no target array and one for an array whose entry is null.
    noise.Emit2D(m_context.get(), nullptr);
    D3D11::RenderTarget* empty = nullptr;
    noise.Emit2D(m_context.get(), &empty);
    EXPECT_EQ(log.Count(Tessarine::Core::LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("without a target"));
}

} // namespace

// The field shadow post affector on small grids against a CPU walk along
// the light: the 2D accumulation (last row to first, scatter-weighted) and
// its blend modes; the 3D accumulation along each of the six directions of
// a non-cubic grid with the colour, density and density-temperature
// outputs; the scatter and tint extremes; and the accumulation kept for
// the solid-object pass.
#include "FluidTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldShadowNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

// Checks the field shadow node by repeating its sums on the CPU and comparing cell by cell with
// what the GPU leaves behind. Each test fills a grid, uploads it, hands the node a pointer to the
// target or volume, which may point elsewhere afterwards, and reads back the result. The helpers
// up to the fixture are the reference: a clamped density feeds a running sum along the light, and
// the sum becomes an attenuation. References have to start from the half-float values the GPU
// holds, so grids are rounded before the expected numbers are worked out.
float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The density seen by the march: alpha of colour fields, the first channel
// of density fields.
float ShadowTestDensity(const Grid& g, int x, int y, int z, bool colour)
{
    return Saturate(colour ? g.At(x, y, z)[3] : g.At(x, y, z)[0]);
}

// The 3D accumulation: each line along the direction's axis, walked in its order.
Grid ShadowTestAccumulation3D(const Grid& g, int direction, float scatter, bool colour)
{
    // The direction packs axis and sense: half of it is the axis and an odd value walks from the
    // far end. Direction 3 is axis 1 reversed, so y runs from h - 1 down to 0.
    Grid acc(g.w, g.h, g.d);
    const int axis = direction / 2;
    const bool reverse = direction % 2 != 0;
    const int length = axis == 0 ? g.w : (axis == 1 ? g.h : g.d);
    // The extents of the two axes across the light. They have to match the way a and b are mapped
    // to x, y and z below, or a non-cubic grid would be indexed out of range.
    const int pa = axis == 0 ? g.h : g.w, pb = axis == 2 ? g.h : g.d;
    for (int b = 0; b < pb; ++b)
        for (int a = 0; a < pa; ++a) {
            float sum = 0.0f;
            for (int k = 0; k < length; ++k) {
                const int i = reverse ? length - 1 - k : k;
                const int x = axis == 0 ? i : a, y = axis == 1 ? i : (axis == 0 ? a : b), z = axis == 2 ? i : b;
                // Stored before the cell's own density is added, so a cell is shadowed only by
                // those ahead of it and the first on each line stays at 0.
                acc.At(x, y, z)[0] = sum;
                const float d = ShadowTestDensity(g, x, y, z, colour);
                // Denser cells let less of the earlier sum through, unless scatter is 1, which
                // gives a plain sum. With scatter 0.98 and two cells of density 0.5 the sum goes
                // 0.5, then 0.5 x 0.99 + 0.5 = 0.995.
                sum = sum * Saturate(1.0f - d * (1.0f - scatter)) + d;
            }
        }
    return acc;
}

// The blend-mode table (c colour, s attenuation, ba blend amount).
float ShadowTestBlend(int mode, float c, float s, float ba)
{
    // Mode 0 keeps the attenuation itself, so neither the colour nor the blend amount matters. In
    // mode 4 a colour of 0.6 with s 0.5 and ba 0.5 gives 0.6 + 0.5 x (0.3 - 0.6) = 0.45.
    float r = s;
    if (mode == 1) r = c + ba * (s - c);
    else if (mode == 2) r = c + ba * s;
    else if (mode == 3) r = c - ba * (1.0f - s);
    else if (mode == 4) r = c + ba * (c * s - c);
    // Mode 3 can go below zero: c 0.2, s 0.5 and ba 1 give -0.3, which ends as 0.
    return std::max(r, 0.0f);
}

// A soft ball of density in the middle of the grid.
Grid ShadowTestBlob(int w, int h, int d, int channels)
{
    Grid g(w, h, d);
    g.ForEach([&](int x, int y, int z) {
        // Distances are fractions of each side, so on a non-cubic grid the ball stretches with the
        // box. Density falls to 0 at a third of a side from the middle, which leaves the border
        // cells empty.
        const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f, dz = (z + 0.5f) / d - 0.5f;
        const float density = std::max(0.0f, 1.0f - 3.0f * std::sqrt(dx * dx + dy * dy + dz * dz));
        if (channels == 4) g.At(x, y, z) = {0.2f + 0.1f * x, 0.8f, 0.5f, density};
        else g.At(x, y, z) = {density, channels == 2 ? 0.3f : 0.0f, 0.0f, 0.0f};
    });
    return g;
}

// Owns one node per test, made once the base fixture is up and destroyed before that fixture goes
// down.
class FieldShadowGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_node = std::make_unique<Tessarine::Fwd::FieldShadowNode>();
    }
    void TearDown() override
    {
        m_node.reset();
        FluidGpuFixture::TearDown();
    }

    // A half-float volume of the grid's first `channels` channels (any of
    // the field formats), and the grid as the GPU holds it.
    D3D11::VolumeTexture* HalfVolume(Grid& grid, int channels, Gpu::Format format)
    {
        // The caller owns the volume and returns it to the pool. A failed borrow gives null after
        // a non-fatal EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        D3D11::VolumeTexture* volume = Fwd::FluidPass::BorrowVolume(grid.w, grid.h, grid.d, format);
        EXPECT_NE(volume, nullptr);
        if (!volume) return nullptr;
        std::vector<uint16_t> halves;
        for (auto& cell : grid.cells)
            for (int c = 0; c < channels; ++c) {
                halves.push_back(Tessarine::Core::FloatToHalf(cell[c]));
                // The caller's grid is overwritten with the rounded value, so a reference computed
                // from it later carries the same rounding as the GPU data.
                cell[c] = Tessarine::Core::HalfToFloat(halves.back());
            }
        // Two bytes per half: a 6 x 6 x 5 grid with two channels has rows of 24 bytes and slices
        // of 144.
        const uint32_t row = uint32_t(grid.w * channels * 2);
        Context()->UpdateSubresource(volume->GetTexture(), 0, nullptr, halves.data(), row, row * grid.h);
        return volume;
    }

    std::unique_ptr<Tessarine::Fwd::FieldShadowNode> m_node;
};

TEST_F(FieldShadowGpuTest, A2DFieldIsShadowedFromTheLastRowUpwards)
{
    Grid colour(6, 5, 1);
    // Alpha runs from -0.1 at (0, 0) to 1.25 at (5, 4), so both ends of the density clamp are
    // exercised while the output must still carry the unclamped alpha.
    colour.ForEach([&](int x, int y, int) { colour.At(x, y) = {0.3f + 0.1f * x, 0.6f, 0.2f, 0.15f * (x + y) - 0.1f}; });
    struct Case {
        const char* name;
        int mode;
        float scatterAmount, density, blend;
    };
    for (const Case& c : {Case{"replace", 0, 0.2f, 1.0f, 1.0f}, Case{"multiply, half blend", 4, 0.2f, 0.8f, 0.5f},
                          Case{"subtractive", 3, 3.0f, 1.0f, 1.0f},
                          Case{"scatter 10: only the previous cell counts", 1, 10.0f, 2.0f, 0.75f}}) {
        SCOPED_TRACE(c.name);
        m_node->m_blendMode = c.mode;
        m_node->m_scatterAmount.SetValue(c.scatterAmount);
        m_node->m_shadowDensity.SetValue(c.density);
        m_node->m_blendAmount.SetValue(c.blend);
        // Taken from the node itself, so this test covers how the factor is applied, not how it is
        // derived from the amount.
        const float scatter = Tessarine::Fwd::FieldShadowNode::ScatterFactor(c.scatterAmount);
        const Grid rounded = Rounded(colour, Gpu::FORMAT_R16G16B16A16_FLOAT);
        D3D11::RenderTarget* target = Target(colour, Gpu::FORMAT_R16G16B16A16_FLOAT);
        m_node->Apply2D(m_context.get(), &target, nullptr, 0);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetFormat(), Gpu::FORMAT_R16G16B16A16_FLOAT);
        Grid got = Read(target);
        float worst = 0;
        for (int x = 0; x < colour.w; ++x) {
            float acc = 0.0f;
            for (int y = colour.h - 1; y >= 0; --y) {
                // Linear and clamped in 2D, unlike the exponential of the 3D tests. The last row
                // meets acc = 0 and is fully lit.
                const float s = Saturate(1.0f - acc);
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::fabs(got.At(x, y)[k] - ShadowTestBlend(c.mode, rounded.At(x, y)[k], s,
                                                                                         c.blend)));
                worst = std::max(worst, std::fabs(got.At(x, y)[3] - rounded.At(x, y)[3]));
                // Here the shadow density scales each contribution as it is added; in 3D it scales
                // the finished sum. With alpha 0.5, density 0.8 and a factor of 0.98, the next row
                // gets acc 0.4 and s 0.6, the one after 0.792 and 0.208.
                acc = acc * scatter + Saturate(rounded.At(x, y)[3]) * c.density;
            }
        }
        EXPECT_LT(worst, 0.01f);
        // The 2D field leaves nothing for the solid-object pass.
        EXPECT_EQ(m_node->m_shadowAccumVolume, nullptr);
        // Apply2D may have changed the pointer, so the target returned is the one it left here.
        Fwd::FluidPass::ReturnTarget(target);
    }
}

TEST_F(FieldShadowGpuTest, A3DColourFieldIsShadowedAlongEachDirection)
{
    const Grid colour = Rounded(ShadowTestBlob(7, 5, 6, 4), Gpu::FORMAT_R16G16B16A16_FLOAT);
    m_node->m_shadowDensity.SetValue(1.5f);
    m_node->m_tintColour[0] = 0.25f; // TINTCOLOUR.x = 0.75
    for (int direction = 0; direction < 6; ++direction) {
        SCOPED_TRACE(testing::Message() << "direction " << direction);
        m_node->m_lightDirection = direction;
        D3D11::VolumeTexture* volume = Volume(colour, Gpu::FORMAT_R16G16B16A16_FLOAT);
        m_node->Apply3D(m_context.get(), &volume, nullptr, 0);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT);
        // The scatter amount is not set in this test, so 0.98 has to match the factor of the
        // node's default amount.
        const Grid want = ShadowTestAccumulation3D(colour, direction, 0.98f, true);
        ASSERT_NE(m_node->m_shadowAccumVolume, nullptr);
        const Grid acc = Read(m_node->m_shadowAccumVolume);
        EXPECT_LT(MaxDifference(acc, want, 1), 0.01f);
        Grid got = Read(volume);
        float worst = 0;
        got.ForEach([&](int x, int y, int z) {
            // The source colour does not enter, and all three channels are held to the tint's
            // first component. An accumulation of 0.8 gives 2^-0.9, about 0.54.
            const float s = std::exp2(-want.At(x, y, z)[0] * 1.5f * 0.75f);
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::fabs(got.At(x, y, z)[k] - s));
            worst = std::max(worst, std::fabs(got.At(x, y, z)[3] - colour.At(x, y, z)[3]));
        });
        EXPECT_LT(worst, 0.01f);
        // The first cell along the light is never shadowed.
        const int first = direction % 2 == 0 ? 0 : (direction / 2 == 0 ? 6 : (direction / 2 == 1 ? 4 : 5));
        const int x = direction / 2 == 0 ? first : 3, y = direction / 2 == 1 ? first : 2, z = direction / 2 == 2 ? first : 3;
        EXPECT_EQ(acc.At(x, y, z)[0], 0.0f);
        // Only the field volume goes back to the pool; the accumulation stays with the node.
        Fwd::FluidPass::ReturnVolume(volume);
    }
}

TEST_F(FieldShadowGpuTest, DensityFieldsBecomeLitColourVolumes)
{
    struct Case {
        const char* name;
        Gpu::Format format;
        int channels;
        float density, scatterAmount;
        float tint[3];
    };
    for (const Case& c : {Case{"density", Gpu::FORMAT_R16_FLOAT, 1, 1.0f, 0.2f, {0.5f, 0.25f, 0.0f}},
                          Case{"density and temperature", Gpu::FORMAT_R16G16_FLOAT, 2, 2.0f, 0.2f, {0.0f, 0.0f, 0.0f}},
                          Case{"scatter 10", Gpu::FORMAT_R16_FLOAT, 1, 1.0f, 12.0f, {0.0f, 0.0f, 0.0f}},
                          Case{"no shadow density: full light", Gpu::FORMAT_R16_FLOAT, 1, 0.0f, 0.2f, {0, 0, 0}},
                          Case{"white tint: no attenuation", Gpu::FORMAT_R16_FLOAT, 1, 1.0f, 0.2f, {1, 1, 1}}}) {
        SCOPED_TRACE(c.name);
        Grid field = ShadowTestBlob(6, 6, 5, c.channels);
        m_node->m_lightDirection = 3;
        m_node->m_shadowDensity.SetValue(c.density);
        m_node->m_scatterAmount.SetValue(c.scatterAmount);
        for (int k = 0; k < 3; ++k) m_node->m_tintColour[k] = c.tint[k];
        m_node->m_temperatureFadePower.SetValue(2.0f);
        m_node->m_temperatureIntensity.SetValue(3.0f);
        const float glowColour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        std::copy(glowColour, glowColour + 4, m_node->m_temperatureColour);
        // Has to come before the reference accumulation below, since it rounds the field in place.
        D3D11::VolumeTexture* volume = HalfVolume(field, c.channels, c.format);
        m_node->Apply3D(m_context.get(), &volume, nullptr, 0);
        ASSERT_NE(volume, nullptr);
        // One- and two-channel inputs come back with four channels, so the volume returned at the
        // end is not of the format that was uploaded.
        EXPECT_EQ(volume->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT);
        const float scatter = Tessarine::Fwd::FieldShadowNode::ScatterFactor(c.scatterAmount);
        const Grid acc = ShadowTestAccumulation3D(field, 3, scatter, false);
        Grid got = Read(volume);
        float worst = 0;
        got.ForEach([&](int x, int y, int z) {
            const float density = field.At(x, y, z)[0];
            for (int k = 0; k < 3; ++k) {
                // Unlike the colour field, each channel has its own tint. With accumulation and
                // density 1, tints of 0.5, 0.25 and 0 give about 0.71, 0.59 and 0.5; a tint of 1
                // or a density of 0 gives 1.
                float want = std::exp2(-acc.At(x, y, z)[0] * c.density * (1.0f - c.tint[k]));
                // Two-channel fields halve the light and add a glow. The glow is the first channel
                // squared, times 3 and the glow colour; the constant 0.3 in the second channel
                // does not enter.
                if (c.channels == 2)
                    want = 0.5f * want + std::pow(std::max(density, 0.0f), 2.0f) * 3.0f * glowColour[k];
                // Relative above 1 and absolute below, because the glow can lift the expected
                // value towards 3.5.
                worst = std::max(worst, std::fabs(got.At(x, y, z)[k] - want) / std::max(1.0f, want));
            }
            worst = std::max(worst, std::fabs(got.At(x, y, z)[3] - std::max(density, 0.0f)));
        });
        EXPECT_LT(worst, 0.01f);
        Fwd::FluidPass::ReturnVolume(volume);
    }
}

TEST_F(FieldShadowGpuTest, TheAccumulationIsKeptUntilTheNextRenderAndUnsupportedFormatsAreLeftAlone)
{
    const Grid colour = ShadowTestBlob(4, 4, 4, 4);
    D3D11::VolumeTexture* volume = Volume(colour, Gpu::FORMAT_R16G16B16A16_FLOAT);
    m_node->Apply3D(m_context.get(), &volume, nullptr, 0);
    ASSERT_NE(m_node->m_shadowAccumVolume, nullptr);
    EXPECT_EQ(m_node->m_shadowAccumVolume->GetDesc().Format, Gpu::FORMAT_R16_FLOAT);
    // Render drops the accumulation kept by the last Apply3D, so a reader has to use it before the
    // node's next Render.
    m_node->Render(m_context.get(), m_manager);
    EXPECT_EQ(m_node->m_shadowAccumVolume, nullptr);
    Fwd::FluidPass::ReturnVolume(volume);

    // A 32-bit float volume is not a field format the node shades.
    D3D11::VolumeTexture* other = Volume(colour, Gpu::FORMAT_R32G32B32A32_FLOAT);
    D3D11::VolumeTexture* before = other;
    m_node->Apply3D(m_context.get(), &other, nullptr, 0);
    // The same pointer means the volume was not swapped, and it is still the test's to return.
    EXPECT_EQ(other, before);
    EXPECT_EQ(m_node->m_shadowAccumVolume, nullptr);
    Fwd::FluidPass::ReturnVolume(other);

    // With "Apply To Solid Objects" the lighting job is registered.
    m_node->m_applyToSolidObjects = 1;
    m_node->Render(m_context.get(), m_manager);
    bool registered = false;
    // Looks through every job, so the test does not depend on how many others are queued or in
    // what order.
    for (int32_t i = 0; i < m_manager->GetLightingJobCount(); ++i)
        registered |= m_manager->GetLightingJob(i) == m_node->GetApplyJob();
    EXPECT_TRUE(registered);
}

} // namespace

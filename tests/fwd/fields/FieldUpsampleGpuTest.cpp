// The field upsample post affector on small grids: the 2D output doubled by
// filtering (against a CPU bilinear enlargement), the offset map it keeps
// (zero, then carried by the velocity and decayed by 1 %), the 3D output
// doubled into grey (turbulence 0: the trilinear density; turbulence on:
// eroded only where there is density), chained doubling, and outputs too
// large to double left as they are.
#include "FluidTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldUpsampleNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

// Bilinear (or trilinear) read of channel c at texel-space coordinate p,
// clamped to the edge, as a filtering clamp sampler reads it.
float UpsampleTestFiltered(const Grid& g, float px, float py, float pz, int c)
{
    auto axis = [](float p, int n, int& i0, int& i1, float& f) {
        const float q = std::clamp(p, 0.0f, float(n - 1));
        i0 = std::min(int(std::floor(q)), n - 1);
        i1 = std::min(i0 + 1, n - 1);
        f = q - float(i0);
    };
    int x0, x1, y0, y1, z0, z1;
    float fx, fy, fz;
    axis(px, g.w, x0, x1, fx);
    axis(py, g.h, y0, y1, fy);
    axis(pz, g.d, z0, z1, fz);
    auto plane = [&](int z) {
        const float a = g.At(x0, y0, z)[c] * (1 - fx) + g.At(x1, y0, z)[c] * fx;
        const float b = g.At(x0, y1, z)[c] * (1 - fx) + g.At(x1, y1, z)[c] * fx;
        return a * (1 - fy) + b * fy;
    };
    return plane(z0) * (1 - fz) + plane(z1) * fz;
}

class FieldUpsampleGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_node = std::make_unique<Tessarine::Fwd::FieldUpsampleNode>();
    }
    void TearDown() override
    {
        m_node.reset();
        FluidGpuFixture::TearDown();
    }
    // The offsets of a two-channel half-float map, (x, y) per cell.
    std::vector<float> ReadOffsets(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture(), 0);
        std::vector<float> out(bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) {
            uint16_t half;
            std::memcpy(&half, &bytes[2 * i], 2);
            out[i] = Tessarine::Core::HalfToFloat(half);
        }
        return out;
    }

    std::unique_ptr<Tessarine::Fwd::FieldUpsampleNode> m_node;
};

TEST_F(FieldUpsampleGpuTest, A2DOutputDoublesByFilteringAndKeepsItsOffsets)
{
    Grid colour(8, 6, 1);
    colour.ForEach([&](int x, int y, int) {
        colour.At(x, y) = {0.1f * x, 0.05f * y, x == 3 && y == 2 ? -1.0f : 0.5f, 1.0f};
    });
    Grid velocity(8, 6, 1);
    velocity.ForEach([&](int x, int y, int) { velocity.At(x, y) = {0.3f, -0.6f, 0, 0}; });
    D3D11::RenderTarget* out = Target(colour);
    D3D11::RenderTarget* vel = Target(velocity);
    m_node->Apply2D(m_context.get(), &out, &vel, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetWidth(), 16u);
    ASSERT_EQ(out->GetHeight(), 12u);
    EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R32G32B32A32_FLOAT);
    Grid got = Read(out);
    float worst = 0;
    got.ForEach([&](int x, int y, int) {
        for (int c = 0; c < 4; ++c) {
            const float want = std::max(UpsampleTestFiltered(colour, x * 0.5f - 0.25f, y * 0.5f - 0.25f, 0, c), 0.0f);
            worst = std::max(worst, std::fabs(got.At(x, y)[c] - want));
        }
    });
    EXPECT_LT(worst, 0.01f);

    // First update: offsets 0. Second: (0 + v dt) x 0.99, z 0, w 1.
    ASSERT_NE(m_node->m_offsetTarget2D, nullptr);
    EXPECT_EQ(m_node->m_offsetTarget2D->GetFormat(), Gpu::FORMAT_R16G16_FLOAT);
    const std::vector<float> initial = ReadOffsets(m_node->m_offsetTarget2D);
    ASSERT_EQ(initial.size(), 8u * 6u * 2u);
    EXPECT_EQ(*std::max_element(initial.begin(), initial.end()), 0.0f);
    D3D11::RenderTarget* again = Target(colour);
    m_node->Apply2D(m_context.get(), &again, &vel, 0);
    const std::vector<float> offsets = ReadOffsets(m_node->m_offsetTarget2D);
    const float dt = m_context->m_deltaTime;
    ASSERT_EQ(offsets.size(), 8u * 6u * 2u);
    EXPECT_NEAR(offsets[2 * (1 * 8 + 5)], 0.3f * dt * 0.99f, 1e-4f);
    EXPECT_NEAR(offsets[2 * (1 * 8 + 5) + 1], -0.6f * dt * 0.99f, 1e-4f);

    // A second upsample on the output enlarges it again.
    Tessarine::Fwd::FieldUpsampleNode second;
    second.Apply2D(m_context.get(), &again, &vel, 0);
    EXPECT_EQ(again->GetWidth(), 32u);
    EXPECT_EQ(again->GetHeight(), 24u);
    ASSERT_NE(second.m_offsetTarget2D, nullptr);
    EXPECT_EQ(second.m_offsetTarget2D->GetWidth(), 16u);

    // Switching to 3D gives the 2D offsets back; leaving the frame too.
    m_node->ReleaseFrameResources();
    EXPECT_EQ(m_node->m_offsetTarget2D, nullptr);
    Fwd::FluidPass::ReturnTarget(out);
    Fwd::FluidPass::ReturnTarget(again);
    Fwd::FluidPass::ReturnTarget(vel);
}

TEST_F(FieldUpsampleGpuTest, A3DOutputDoublesIntoGreyErodedOnlyWhereThereIsDensity)
{
    Grid density(4, 4, 4);
    density.ForEach([&](int x, int y, int z) {
        const float v = x == 0 ? 0.0f : 0.2f * x + 0.05f * y + 0.1f * z;
        density.At(x, y, z) = {v, 9.0f, 9.0f, 9.0f};
    });
    Grid velocity(4, 4, 4);
    struct Case {
        const char* name;
        float turbulence;
    };
    for (const Case& c : {Case{"no turbulence: plain doubled density", 0.0f}, Case{"turbulence erodes", 1.0f}}) {
        SCOPED_TRACE(c.name);
        m_node->m_turbulenceAmount.SetValue(c.turbulence);
        m_node->ReleaseFrameResources();
        D3D11::VolumeTexture* out = Volume(density, Gpu::FORMAT_R16G16B16A16_FLOAT);
        D3D11::VolumeTexture* vel = Volume(velocity);
        m_node->Apply3D(m_context.get(), &out, &vel, 0);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->GetDesc().Width, 8u);
        ASSERT_EQ(out->GetDesc().Depth, 8u);
        EXPECT_EQ(out->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT);
        ASSERT_NE(m_node->m_offsetVolume, nullptr);
        Grid got = Read(out);
        float worst = 0, eroded = 0;
        got.ForEach([&](int x, int y, int z) {
            const float plain =
                    UpsampleTestFiltered(density, x * 0.5f - 0.25f, y * 0.5f - 0.25f, z * 0.5f - 0.25f, 0);
            const float* cell = got.At(x, y, z).data();
            // One value in all four channels.
            for (int k = 1; k < 4; ++k) worst = std::max(worst, std::fabs(cell[k] - cell[0]));
            if (c.turbulence == 0.0f) {
                worst = std::max(worst, std::fabs(cell[0] - plain));
            } else {
                eroded = std::max(eroded, std::fabs(cell[0] - plain));
            }
            // Cells with no density stay empty whatever the noise.
            if (x == 0) {
                EXPECT_EQ(cell[0], 0.0f);
            }
            // The erosion is at most 0.5 x the turbulence amount.
            EXPECT_LE(std::fabs(cell[0] - plain), 0.5f * c.turbulence + 0.01f);
        });
        EXPECT_LT(worst, 0.01f);
        if (c.turbulence > 0.0f) {
            EXPECT_GT(eroded, 0.02f);
        }
        Fwd::FluidPass::ReturnVolume(out);
        Fwd::FluidPass::ReturnVolume(vel);
    }
}

TEST_F(FieldUpsampleGpuTest, OutputsBeyondTheFieldLimitsAreLeftAsTheyAre)
{
    struct Case {
        uint32_t w, h, d;
        bool fits;
    };
    for (const Case& c : {Case{256, 256, 256, true}, Case{257, 8, 8, false}, Case{512, 512, 512, false},
                          Case{8, 8, 300, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.d);
        EXPECT_EQ(Tessarine::Fwd::FieldUpsampleNode::FitsDoubled3D(c.w, c.h, c.d), c.fits);
    }
    EXPECT_TRUE(Tessarine::Fwd::FieldUpsampleNode::FitsDoubled2D(4096, 4096));
    EXPECT_FALSE(Tessarine::Fwd::FieldUpsampleNode::FitsDoubled2D(4097, 2));
    EXPECT_FALSE(Tessarine::Fwd::FieldUpsampleNode::FitsDoubled2D(2, 0xFFFFFFFFu));

    // A 4100 x 4 output: kept, not doubled, no offsets made.
    D3D11::RenderTarget* wide = Fwd::FluidPass::BorrowTarget(4100, 4, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(wide, nullptr);
    D3D11::RenderTarget* before = wide;
    m_node->Apply2D(m_context.get(), &wide, nullptr, 0);
    EXPECT_EQ(wide, before);
    EXPECT_EQ(wide->GetWidth(), 4100u);
    EXPECT_EQ(m_node->m_offsetTarget2D, nullptr);
    Fwd::FluidPass::ReturnTarget(wide);

    // No output at all: nothing happens.
    D3D11::RenderTarget* none = nullptr;
    m_node->Apply2D(m_context.get(), &none, nullptr, 0);
    EXPECT_EQ(none, nullptr);
}

} // namespace

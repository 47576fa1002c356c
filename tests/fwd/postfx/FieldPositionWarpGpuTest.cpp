// "Field Position-Based Warp" on small grids against CPU references: the
// position grid starting at rest, carried by a field's velocity and
// relaxed by the dampening, the image displaced by the grid's offsets, the
// skips (no velocity texture, simulation speed 0), the restarts (start of
// the timeline, grid size, switching to volumes) and the volume path.
#include "ImageWarpTestSupport.h"
#include "fields/FluidTestSupport.h"

#include "fwd/fields/FieldNode.h"
#include "fwd/postfx/FieldPositionImageWarpNode.h"

#include <cmath>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

constexpr int kPositionSize = 16;

// Cell (x, y) at rest holds its own texture coordinate.
Grid FieldPositionRest(int w, int h)
{
    Grid g(w, h, 1);
    g.ForEach([&](int x, int y, int) { g.At(x, y) = {(x + 0.5f) / w, (y + 0.5f) / h, 0, 0}; });
    return g;
}

class FieldPositionWarpGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        // Made once the device exists: the field's constructor takes its
        // shared quad only from a device.
        m_field = std::make_unique<Fwd::FieldNode>();
        m_context->m_time = 1.0f;
        m_context->m_deltaTime = 0.1f;
        m_node = std::make_unique<Fwd::FieldPositionImageWarpNode>();
        WarpEnvelopeDefaults(*m_node);
        m_node->m_displacementScale.SetValue(1.0f);
        m_colour = Grid(kPositionSize, kPositionSize, 1);
        m_colour.ForEach([&](int x, int y, int) {
            m_colour.At(x, y) = {x / 15.0f, y / 15.0f, 0.5f + 0.5f * std::sin(0.4f * x + 0.3f * y), 1.0f};
        });
        m_field->m_endTime = 100000;
    }
    void TearDown() override
    {
        if (m_field) {
            m_field->m_outputTarget2D = nullptr;
            m_field->m_velocityTarget2D = nullptr;
            m_field->m_outputVolume = nullptr;
            m_field->m_velocityVolume = nullptr;
        }
        for (auto* t : m_targets) Fwd::FluidPass::ReturnTarget(t);
        for (auto* v : m_volumes) Fwd::FluidPass::ReturnVolume(v);
        m_node.reset();
        m_field.reset();
        FluidGpuFixture::TearDown();
    }
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* t)
    {
        m_targets.push_back(t);
        return t;
    }
    // The field's colour and a constant velocity.
    void LinkField(float vx, float vy, bool withVelocity = true)
    {
        Grid velocity(8, 8, 1);
        velocity.ForEach([&](int x, int y, int) { velocity.At(x, y) = {vx, vy, 0, 0}; });
        m_field->m_outputTarget2D = Keep(Target(m_colour));
        m_field->m_velocityTarget2D = withVelocity ? Keep(Target(velocity, Gpu::FORMAT_R32G32_FLOAT)) : nullptr;
        if (m_node->m_sourceField.GetNumLinks() == 0) m_node->m_sourceField.AddLink(m_field.get());
    }
    // A two-channel half-float grid.
    Grid ReadGrid(D3D11::RenderTarget* target)
    {
        if (!target) return {};
        Grid g(int(target->GetWidth()), int(target->GetHeight()), 1);
        const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture(), 0), 2);
        for (size_t i = 0; i < g.cells.size() && i < texels.size(); ++i) g.cells[i] = {texels[i][0], texels[i][1], 0, 0};
        return g;
    }
    Grid Run()
    {
        D3D11::RenderTarget* buffer = Target(m_colour);
        m_node->ProcessColourBuffer(buffer, m_context.get());
        const Grid out = Read(buffer);
        Fwd::FluidPass::ReturnTarget(buffer);
        return out;
    }
    // The image sampled at uv + offset for every pixel.
    Grid Displaced(float ox, float oy) const
    {
        Grid g(kPositionSize, kPositionSize, 1);
        g.ForEach([&](int x, int y, int) {
            g.At(x, y) = m_colour.Sample((x + 0.5f) / kPositionSize + ox, (y + 0.5f) / kPositionSize + oy);
        });
        return g;
    }

    std::unique_ptr<Fwd::FieldPositionImageWarpNode> m_node;
    std::unique_ptr<Fwd::FieldNode> m_field;
    Grid m_colour;
    std::vector<D3D11::RenderTarget*> m_targets;
    std::vector<D3D11::VolumeTexture*> m_volumes;
};

TEST_F(FieldPositionWarpGpuTest, VelocitiesCarryTheGridAndDampeningRelaxesIt)
{
    // Without a field the grid rests and the image is unchanged.
    EXPECT_LT(MaxDifference(Run(), m_colour), 1e-6f);
    ASSERT_NE(m_node->GetPositionGrid2D(), nullptr);
    EXPECT_LT(MaxDifference(ReadGrid(m_node->GetPositionGrid2D()), FieldPositionRest(16, 16), 2), 1e-3f);

    // A constant velocity moves each position back by V dt (the
    // backward step is exact for it); the edges clamp.
    LinkField(0.2f, -0.1f);
    struct Case {
        float dampening, scale;
        float ox, oy; // the offset after one frame
    } cases[] = {{0.0f, 1.0f, -0.02f, 0.01f}, {0.0f, 2.0f, -0.02f, 0.01f}, {1.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, -0.01f, 0.005f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dampening << " " << c.scale);
        m_node->ReleaseFrameResources();
        m_node->m_velocityDampening.SetValue(c.dampening);
        m_node->m_displacementScale.SetValue(c.scale);
        const Grid out = Run();
        const Grid grid = ReadGrid(m_node->GetPositionGrid2D());
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x) {
                ASSERT_NEAR(grid.At(x, y)[0], (x + 0.5f) / 16 + c.ox, 1e-3f) << x << ", " << y;
                ASSERT_NEAR(grid.At(x, y)[1], (y + 0.5f) / 16 + c.oy, 1e-3f) << x << ", " << y;
            }
        const Grid expected = Displaced(c.ox * c.scale, c.oy * c.scale);
        EXPECT_LT(MaxDifference(out, expected, 4, [](int x, int y, int) { return x < 2 || y < 2 || x > 13 || y > 13; }),
                  2e-3f);
    }
}

TEST_F(FieldPositionWarpGpuTest, SkipsFreezeTheGridAndRestartsReturnItToRest)
{
    LinkField(0.3f, 0.0f);
    Run();
    const Grid moved = ReadGrid(m_node->GetPositionGrid2D());
    EXPECT_NEAR(moved.At(8, 8)[0], 8.5f / 16 - 0.03f, 1e-3f);

    // Simulation speed 0: no advection, no damping; the offsets stay applied.
    m_node->m_simulationSpeed.SetValue(0.0f);
    m_node->m_velocityDampening.SetValue(1.0f);
    const Grid frozen = Run();
    EXPECT_LT(MaxDifference(ReadGrid(m_node->GetPositionGrid2D()), moved, 2), 1e-6f);
    EXPECT_GT(MaxDifference(frozen, m_colour), 0.01f);

    // A field without a velocity texture is skipped: only the damping runs.
    m_node->m_simulationSpeed.SetValue(1.0f);
    m_node->m_velocityDampening.SetValue(0.0f);
    LinkField(0.3f, 0.0f, false);
    Run();
    EXPECT_LT(MaxDifference(ReadGrid(m_node->GetPositionGrid2D()), moved, 2), 1e-6f);

    struct Restart {
        const char* what;
        float time;
        uint32_t width;
    } restarts[] = {{"start of the timeline", 0.02f, 0}, {"grid size", 1.0f, 12}};
    for (const Restart& r : restarts) {
        SCOPED_TRACE(r.what);
        LinkField(0.3f, 0.0f);
        m_context->m_time = 1.0f;
        m_node->m_gridWidth = 0;
        Run();
        m_field->m_velocityTarget2D = nullptr;
        m_context->m_time = r.time;
        m_node->m_gridWidth = r.width;
        Run();
        const int w = r.width ? int(r.width) : 16;
        EXPECT_LT(MaxDifference(ReadGrid(m_node->GetPositionGrid2D()), FieldPositionRest(w, 16), 2), 1e-3f);
    }
}

TEST_F(FieldPositionWarpGpuTest, VolumesRunTheirOwnGrid)
{
    constexpr int n = 16;
    Grid volume(n, n, n), velocity(n, n, n);
    volume.ForEach([&](int x, int y, int z) { volume.At(x, y, z) = {x / 15.0f, y / 15.0f, z / 15.0f, 1.0f}; });
    velocity.ForEach([&](int x, int y, int z) { velocity.At(x, y, z) = {0.1f, 0.0f, -0.2f, 0.0f}; });
    D3D11::VolumeTexture* fieldVolume = Volume(volume);
    D3D11::VolumeTexture* fieldVelocity = Volume(velocity, Gpu::FORMAT_R16G16B16A16_FLOAT);
    m_volumes = {fieldVolume, fieldVelocity};
    m_field->m_outputVolume = fieldVolume;
    m_field->m_velocityVolume = fieldVelocity;
    m_node->m_sourceField.AddLink(m_field.get());
    Run(); // a 2D grid first: the volume drops it
    ASSERT_NE(m_node->GetPositionGrid2D(), nullptr);

    // "Active" is not tested on volumes.
    m_node->m_active.SetValue(0.0f);
    D3D11::VolumeTexture* warped = Volume(volume);
    D3D11::VolumeTexture* input = warped;
    m_node->ApplyToVolume(m_context.get(), &warped, nullptr);
    m_volumes.push_back(warped);
    ASSERT_NE(warped, input);
    EXPECT_EQ(m_node->GetPositionGrid2D(), nullptr);
    ASSERT_NE(m_node->GetPositionGrid3D(), nullptr);
    const Grid out = Read(warped);
    Grid expected(n, n, n);
    expected.ForEach([&](int x, int y, int z) {
        expected.At(x, y, z) = volume.Sample((x + 0.5f) / n - 0.01f, (y + 0.5f) / n, (z + 0.5f) / n + 0.02f);
    });
    EXPECT_LT(MaxDifference(out, expected, 4,
                            [](int x, int y, int z) { return x < 2 || y < 2 || z < 2 || x > 13 || y > 13 || z > 13; }),
              2e-3f);
}

} // namespace

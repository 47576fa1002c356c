// The position-based deformer against CPU references: two frames of a
// position map carried along a varying field velocity (with the
// back-and-forth correction), pulled back by the dampening, and the image
// resampled through it with the displacement scale and blend; linked
// fields applied in link order; simulation speed 0 (no advection, the
// image still resampled); the restarts (start of the timeline, a size
// override, a switch from volumes); the volume path; and the size
// overrides kept within [0, 8192].
#include "FluidTestSupport.h"

#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldPositionBasedDeformerNode.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

using Tessarine::Fwd::FieldPositionBasedDeformerNode;

constexpr int kMapSize = 16;

// At rest each texel stores its own centre, so map minus texel centre is the displacement. For w =
// 16, x = 0 holds 0.03125 and x = 15 holds 0.96875. Width and height are separate because a width
// override gives an 8 x 16 map.
Grid PositionRestMap(int w, int h)
{
    Grid g(w, h, 1);
    g.ForEach([&](int x, int y, int) { g.At(x, y) = {(x + 0.5f) / w, (y + 0.5f) / h, 0, 0}; });
    return g;
}

class FieldPositionBasedDeformerGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_context->m_deltaTime = 0.1f;
        m_node = std::make_unique<FieldPositionBasedDeformerNode>();
        m_node->m_simulationSpeed.SetValue(1.0f);
        m_node->m_blendAmount.SetValue(1.0f);
        m_image = Grid(kMapSize, kMapSize, 1);
        // Red and green are ramps along x and y, so a shift in either direction changes the
        // colour; the sine in blue adds curvature and stays within 0..1.
        m_image.ForEach([&](int x, int y, int) {
            m_image.At(x, y) = {x / 15.0f, y / 15.0f, 0.5f + 0.5f * std::sin(0.5f * x + 0.3f * y), 1.0f};
        });
        for (auto* field : {&m_fieldA, &m_fieldB}) field->SetEndTime(100000);
    }
    void TearDown() override
    {
        // The fields are fixture members and outlive TearDown, so their pointers are cleared
        // before the targets and volumes they name are handed back.
        for (auto* field : {&m_fieldA, &m_fieldB}) {
            field->m_outputTarget2D = nullptr;
            field->m_velocityTarget2D = nullptr;
            field->m_outputVolume = nullptr;
            field->m_velocityVolume = nullptr;
        }
        for (auto* t : m_targets) Fwd::FluidPass::ReturnTarget(t);
        for (auto* v : m_volumes) Fwd::FluidPass::ReturnVolume(v);
        // The node still holds its position map, so it goes before the base fixture is torn down.
        m_node.reset();
        FluidGpuFixture::TearDown();
    }
    // The order of calls is the link order the deformer works through. The field holds plain
    // pointers; the targets belong to m_targets until TearDown.
    void Link2D(Fwd::FieldNode& field, const Grid& velocity)
    {
        field.m_outputTarget2D = Keep(Target(m_image));
        field.m_velocityTarget2D = Keep(Target(velocity, Gpu::FORMAT_R32G32_FLOAT));
        m_node->m_sourceField.AddLink(&field);
    }
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* t)
    {
        m_targets.push_back(t);
        return t;
    }
    // Each call uploads a fresh copy of m_image and deforms it in place, so the node's position
    // map is what carries over from frame to frame, not the image.
    Grid Run2D()
    {
        D3D11::RenderTarget* image = Target(m_image);
        m_node->Deform2D(m_context.get(), image);
        const Grid out = Read(image);
        Fwd::FluidPass::ReturnTarget(image);
        return out;
    }
    // The two-channel half-float map.
    Grid ReadMap()
    {
        // After a volume run the node has no 2D map, and the result is an empty grid.
        D3D11::RenderTarget* map = m_node->m_positionMap.m_positionTarget2D;
        if (!map) return {};
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), map->GetTexture()->GetTexture(), 0);
        Grid g(int(map->GetWidth()), int(map->GetHeight()), 1);
        // A texel is two 16-bit halves, so texel i starts at byte 4i: (1, 1) of a 16-wide map is
        // texel 17, at byte 68. The second condition stops before a texel that the read-back holds
        // incompletely.
        for (size_t i = 0; i < g.cells.size() && 4 * i + 3 < bytes.size(); ++i) {
            uint16_t half[2];
            std::memcpy(half, &bytes[4 * i], 4);
            g.cells[i] = {Tessarine::Core::HalfToFloat(half[0]), Tessarine::Core::HalfToFloat(half[1]), 0, 0};
        }
        return g;
    }
    // The image through the map's offsets: I(u) + blend (I(u + O s) - I(u)).
    Grid Resampled(const Grid& map, float scale, float blend) const
    {
        Grid g(kMapSize, kMapSize, 1);
        g.ForEach([&](int x, int y, int) {
            const float u = (x + 0.5f) / kMapSize, v = (y + 0.5f) / kMapSize;
            const FluidGrid::Cell here = m_image.At(x, y);
            // The offset is the map's value minus the texel's own centre. With u = 0.5, a map
            // value of 0.48 and scale 1.5, the image is read at 0.47.
            const FluidGrid::Cell there =
                    m_image.Sample(u + (map.At(x, y)[0] - u) * scale, v + (map.At(x, y)[1] - v) * scale);
            for (int c = 0; c < 4; ++c) g.At(x, y)[c] = here[c] + blend * (there[c] - here[c]);
        });
        return g;
    }

    std::unique_ptr<FieldPositionBasedDeformerNode> m_node;
    Fwd::FieldNode m_fieldA, m_fieldB;
    Grid m_image;
    std::vector<D3D11::RenderTarget*> m_targets;
    std::vector<D3D11::VolumeTexture*> m_volumes;
};

TEST_F(FieldPositionBasedDeformerGpuTest, TheMapFollowsAVaryingFlowAndTheImageFollowsTheMap)
{
    Grid velocity(8, 8, 1);
    // x velocity runs from -0.1 to 0.2 and y velocity from 0.2 to -0.2. In a uniform flow the
    // back-and-forth error would be zero and the correction would go untested.
    velocity.ForEach([&](int x, int y, int) { velocity.At(x, y) = {0.3f * x / 7.0f - 0.1f, 0.2f - 0.4f * y / 7.0f, 0, 0}; });
    Link2D(m_fieldA, velocity);
    m_node->m_velocityDampening.SetValue(0.25f);
    m_node->m_displacementScale.SetValue(1.5f);
    m_node->m_blendAmount.SetValue(0.5f);
    m_node->m_simulationSpeed.SetValue(2.0f);
    const float dt = 0.2f; // "Simulation Speed" x the frame step

    Grid map = PositionRestMap(kMapSize, kMapSize);
    // Frame 0 starts from the rest map, frame 1 from a map already moved, which shows that the
    // node keeps its map between calls.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Grid next(kMapSize, kMapSize, 1);
        next.ForEach([&](int x, int y, int) {
            const float u[2] = {(x + 0.5f) / kMapSize, (y + 0.5f) / kMapSize};
            const FluidGrid::Cell vu = velocity.Sample(u[0], u[1]);
            // Trace back to b, then forward again with the velocity found there; the miss u - f
            // corrects the lookup. With u = 0.5 and velocities 0.1 at u and 0.05 at b, b is 0.48,
            // f is 0.49, and the map is read at 0.48 + 0.01 = 0.49.
            const float b[2] = {u[0] - vu[0] * dt, u[1] - vu[1] * dt};
            const FluidGrid::Cell vb = velocity.Sample(b[0], b[1]);
            const float f[2] = {b[0] + vb[0] * dt, b[1] + vb[1] * dt};
            const FluidGrid::Cell p = map.Sample(b[0] + (u[0] - f[0]), b[1] + (u[1] - f[1]));
            // The dampening moves the value a quarter of the way back to rest: 0.50 at a texel
            // centred on 0.54 becomes 0.51.
            for (int c = 0; c < 2; ++c) next.At(x, y)[c] = p[c] + (u[c] - p[c]) * 0.25f;
        });
        // The reference continues from its own result, not from the map read back, so an error in
        // the first frame still shows in the second.
        map = next;
        const Grid out = Run2D();
        EXPECT_LT(MaxDifference(ReadMap(), map, 2), 2e-3f);
        EXPECT_LT(MaxDifference(out, Resampled(map, 1.5f, 0.5f)), 4e-3f);
    }
    // The image moved: the flow is not zero anywhere near the middle.
    EXPECT_GT(std::fabs(ReadMap().At(8, 8)[0] - 8.5f / kMapSize), 0.01f);
}

TEST_F(FieldPositionBasedDeformerGpuTest, LinksInOrderSpeedZeroAndRestarts)
{
    Grid right(4, 4, 1), down(4, 4, 1);
    right.ForEach([&](int x, int y, int) { right.At(x, y) = {0.2f, 0.0f, 0, 0}; });
    down.ForEach([&](int x, int y, int) { down.At(x, y) = {0.0f, 0.1f, 0, 0}; });
    Link2D(m_fieldA, right);
    Link2D(m_fieldB, down);
    m_node->m_displacementScale.SetValue(1.0f);

    // Both fields carry the map, one after the other: u - (V1 + V2) dt.
    Run2D();
    Grid map = ReadMap();
    // The two outer texels on each side are left out, since lookups there can meet the clamped
    // edge. The shift itself is small: 0.02 x 16 = 0.32 texel.
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            ASSERT_NEAR(map.At(x, y)[0], (x + 0.5f) / kMapSize - 0.02f, 1e-3f) << x << ", " << y;
            ASSERT_NEAR(map.At(x, y)[1], (y + 0.5f) / kMapSize - 0.01f, 1e-3f) << x << ", " << y;
        }

    // Simulation speed 0: the map stays where it is; the image is still
    // resampled through it.
    m_node->m_simulationSpeed.SetValue(0.0f);
    const Grid frozen = Run2D();
    EXPECT_LT(MaxDifference(ReadMap(), map, 2), 1e-6f);
    EXPECT_LT(MaxDifference(frozen, Resampled(map, 1.0f, 1.0f)), 4e-3f);

    struct Restart {
        const char* name;
        float time;
        int32_t width;
        bool fromVolume;
        // The width expected of the map after the restart; its height stays kMapSize in each case.
        int mapWidth;
    } restarts[] = {
            {"start of the timeline", 0.02f, 0, false, kMapSize},
            {"a width override", 1.0f, 8, false, 8},
            {"after a volume", 1.0f, 0, true, kMapSize},
    };
    for (const Restart& r : restarts) {
        SCOPED_TRACE(r.name);
        // Undo what the previous case changed and run one moving frame. The ASSERT below proves
        // the map has left its rest state, without which the later comparison with the rest map
        // would prove nothing.
        m_node->m_widthOverride = 0;
        m_node->m_simulationSpeed.SetValue(1.0f);
        m_context->m_time = 1.0f;
        Run2D();
        ASSERT_GT(MaxDifference(ReadMap(), PositionRestMap(kMapSize, kMapSize), 2), 0.005f);
        // With speed 0 nothing moves the map, so a restarted one reads back exactly at rest, while
        // one that was kept would still show the shift.
        m_node->m_simulationSpeed.SetValue(0.0f);
        if (r.fromVolume) {
            // The volume run replaces the 2D map with a 3D one, so the next 2D run has no earlier
            // map to continue from.
            Grid volume(4, 4, 4);
            D3D11::VolumeTexture* v = Volume(volume);
            m_node->Deform3D(m_context.get(), v);
            Fwd::FluidPass::ReturnVolume(v);
            EXPECT_EQ(m_node->m_positionMap.m_positionTarget2D, nullptr);
            EXPECT_NE(m_node->m_positionMap.m_positionVolume, nullptr);
        }
        m_context->m_time = r.time;
        m_node->m_widthOverride = r.width;
        const Grid out = Run2D();
        EXPECT_EQ(m_node->m_positionMap.m_positionVolume, nullptr);
        EXPECT_LT(MaxDifference(ReadMap(), PositionRestMap(r.mapWidth, kMapSize), 2), 1e-3f);
        // The image is compared where map and image share a texel grid. An 8-wide map has its
        // first centre at 0.0625, the image at 0.03125.
        if (r.width == 0) {
            EXPECT_LT(MaxDifference(out, m_image), 2e-3f);
        }
    }

    // Negative sizes become 0, which the restart cases above use as "no override": the map then
    // takes the image's size.
    const struct {
        int32_t in, out;
    } sizes[] = {{100000, 8192}, {8192, 8192}, {-5, 0}, {0, 0}, {640, 640}};
    for (const auto& s : sizes) EXPECT_EQ(FieldPositionBasedDeformerNode::ClampSizeOverride(s.in), s.out) << s.in;
}

TEST_F(FieldPositionBasedDeformerGpuTest, VolumesFollowTheFlowToo)
{
    Grid density(8, 8, 8), velocity(4, 4, 4);
    density.ForEach([&](int x, int y, int z) {
        density.At(x, y, z) = {0.5f + 0.5f * std::sin(0.7f * x + 0.4f * y + 0.9f * z), y / 7.0f, z / 7.0f, 1.0f};
    });
    velocity.ForEach([&](int x, int y, int z) { velocity.At(x, y, z) = {0.2f, -0.1f, 0.3f, 0.0f}; });
    m_volumes.push_back(Volume(density));
    m_volumes.push_back(Volume(velocity, Gpu::FORMAT_R16G16B16A16_FLOAT));
    m_fieldA.m_outputVolume = m_volumes[0];
    m_fieldA.m_velocityVolume = m_volumes[1];
    m_node->m_sourceField.AddLink(&m_fieldA);
    m_node->m_displacementScale.SetValue(2.0f);

    // A second copy is deformed in place, leaving the volume linked as the field's output
    // unchanged.
    D3D11::VolumeTexture* volume = Volume(density);
    m_node->Deform3D(m_context.get(), volume);
    const Grid out = Read(volume);
    Fwd::FluidPass::ReturnVolume(volume);
    ASSERT_EQ(out.cells.size(), density.cells.size());
    // Inside (away from the clamped edges) the map moved back by V dt, and
    // the volume is read at u - V dt x the scale.
    Grid want(8, 8, 8);
    // V dt is (0.02, -0.01, 0.03); doubled by the displacement scale and subtracted, it gives the
    // offsets -0.04, +0.02 and -0.06.
    want.ForEach([&](int x, int y, int z) {
        want.At(x, y, z) = density.Sample((x + 0.5f) / 8 - 0.04f, (y + 0.5f) / 8 + 0.02f, (z + 0.5f) / 8 - 0.06f);
    });
    // The outermost layer is skipped, leaving 6 x 6 x 6 texels. The largest shift, 0.06 x 8 = 0.48
    // texel, keeps their lookups within the neighbouring texels.
    EXPECT_LT(MaxDifference(out, want, 4,
                            [](int x, int y, int z) { return x < 1 || y < 1 || z < 1 || x > 6 || y > 6 || z > 6; }),
              4e-3f);
}

} // namespace

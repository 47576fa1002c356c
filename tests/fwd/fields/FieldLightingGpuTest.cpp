// The field lighting post affector on a 32^3 density ball against a CPU
// port of its passes: the density pyramid, the march towards each light
// through it (coarser levels further out), the distance falloff and the
// blend into the field. Also the cases without light, with the light
// linked twice, with no shadow density, and links that are not lights.
#include "FluidTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldLightingNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

// Passes a value through half precision, as storing it in a 16-bit volume would, so that the
// reference carries the same rounding.
float RoundHalf(float v) { return Tessarine::Core::HalfToFloat(Tessarine::Core::FloatToHalf(v)); }

// The density pyramid as the passes build it: level 0 the clamped alpha,
// then the mean of the 2 x 2 x 2 cells below (clamped at the edges).
std::vector<Grid> LightingTestPyramid(const Grid& colour, uint32_t levels)
{
    std::vector<Grid> pyramid;
    Grid top(colour.w, colour.h, colour.d);
    // Only alpha enters the pyramid, and negative alpha counts as no density.
    top.ForEach([&](int x, int y, int z) { top.At(x, y, z)[0] = RoundHalf(std::max(colour.At(x, y, z)[3], 0.0f)); });
    pyramid.push_back(top);
    for (uint32_t i = 1; i < levels; ++i) {
        // The reference is valid only until the push_back below, which may move the grids, so it
        // is taken anew for each level.
        const Grid& above = pyramid.back();
        // Each side halves on its own and stops at 1, so a flat volume keeps valid sizes on its
        // coarse levels.
        Grid level(std::max(colour.w >> i, 1), std::max(colour.h >> i, 1), std::max(colour.d >> i, 1));
        level.ForEach([&](int x, int y, int z) {
            float sum = 0.0f;
            // The three bits of k pick the child cell: k = 5 is the offset (1, 0, 1).
            for (int k = 0; k < 8; ++k)
                sum += above.Clamped(2 * x + (k & 1), 2 * y + ((k >> 1) & 1), 2 * z + ((k >> 2) & 1))[0];
            // Rounding at every level matters, because the next level is averaged from the rounded
            // values.
            level.At(x, y, z)[0] = RoundHalf(sum * 0.125f);
        });
        pyramid.push_back(level);
    }
    return pyramid;
}

// Trilinear filtering between two levels, clamped addressing.
float LightingTestSample(const std::vector<Grid>& pyramid, float u, float v, float w, float lod)
{
    // A level of 1.25 mixes three quarters of level 1 with one quarter of level 2. On the last
    // level a and b are the same, so nothing is read past the end.
    lod = std::clamp(lod, 0.0f, float(pyramid.size() - 1));
    const int a = int(std::floor(lod));
    const int b = std::min(a + 1, int(pyramid.size()) - 1);
    const float f = lod - float(a);
    const float sa = pyramid[a].Sample(u, v, w)[0], sb = pyramid[b].Sample(u, v, w)[0];
    return sa + (sb - sa) * f;
}

struct LightingTestLight {
    float position[3]; // field cube
    float range;       // cube units
    float colour[4];
};

// One light's contribution to a cell at texture coordinate p.
std::array<float, 3> LightingTestCell(const std::vector<Grid>& pyramid, const float p[3], const LightingTestLight& l,
                                      float shadowDensity)
{
    float delta[3], dist = 0.0f;
    for (int k = 0; k < 3; ++k) {
        // The light moves from the -1..1 cube to 0..1 texture space, where the march takes place:
        // (0, 0.9, 0) becomes (0.5, 0.95, 0.5).
        delta[k] = l.position[k] * 0.5f + 0.5f - p[k];
        dist += delta[k] * delta[k];
    }
    dist = std::sqrt(dist);
    // A cell right at the light has no direction; this fixed one avoids dividing by zero.
    float dir[3] = {0.0f, 0.0f, 1.0f};
    if (dist > 0.00001f)
        for (int k = 0; k < 3; ++k) dir[k] = delta[k] / dist;
    float att = 0.0f;
    // A range of 0 leaves the attenuation at 0. For the fixture's light and the centre of the
    // cube, dist is 0.45 and r is 0.225, which gives about 0.995 / 1.2025 = 0.83.
    if (l.range > 0.0f) {
        const float r = dist / l.range;
        const float fall = std::max(1.0f - r * r * r * r, 0.0f);
        att = fall * fall / (dist * dist + 1.0f);
    }
    if (att <= 0.0f) return {0.0f, 0.0f, 0.0f};
    float exitT = 1e30f;
    for (int k = 0; k < 3; ++k) {
        const float d = std::fabs(dir[k]) > 1e-8f ? dir[k] : 1e-8f;
        exitT = std::min(exitT, std::max((0.0f - p[k]) / d, (1.0f - p[k]) / d));
    }
    // The march ends at the light or at the cube's side, whichever comes first: 0.45 for the
    // centre cell.
    const float length = std::min(dist, std::max(exitT, 0.0f));
    const float g = 1.0f / float(pyramid[0].w);
    // Starting one cell out keeps a cell from shadowing itself at full weight.
    float t = g, acc = 0.0f;
    for (int k = 0; k < 4096 && t < length; ++k) {
        // Steps grow with distance between one cell and 1/16. For a width of 32 they stay at 1/32
        // until t passes 0.3125 and reach 1/16, level 1, at 0.625. The lower bound also keeps the
        // level from going negative.
        const float step = std::max(std::min(0.1f * t, 0.0625f), g);
        const float lod = std::log2(step / g);
        // Samples from coarser levels weigh more, since each stands for a longer stretch: level 1
        // counts double.
        acc += LightingTestSample(pyramid, p[0] + dir[0] * t, p[1] + dir[1] * t, p[2] + dir[2] * t, lod) * (lod + 1.0f);
        t += step * (lod * step + 1.0f);
    }
    // Each unit of acc x shadowDensity halves the light: acc = 1.5 with a shadow density of 2
    // leaves one eighth. With a density of 0 the attenuation alone remains.
    const float light = att * std::exp2(-acc * shadowDensity);
    return {light * l.colour[0], light * l.colour[1], light * l.colour[2]};
}

// The summed light of every cell (rgb), before blending.
Grid LightingTestAccumulation(const Grid& colour, const std::vector<LightingTestLight>& lights, float shadowDensity)
{
    // The number of levels comes from the node itself, so the reference march clamps at the same
    // coarsest level.
    const std::vector<Grid> pyramid =
            LightingTestPyramid(colour, Tessarine::Fwd::FieldLightingNode::DensityLevels(colour.w, colour.h, colour.d));
    Grid acc(colour.w, colour.h, colour.d);
    acc.ForEach([&](int x, int y, int z) {
        const float p[3] = {(x + 0.5f) / colour.w, (y + 0.5f) / colour.h, (z + 0.5f) / colour.d};
        // Lights add up; with an empty list every cell stays black.
        for (const LightingTestLight& l : lights) {
            const auto c = LightingTestCell(pyramid, p, l, shadowDensity);
            for (int k = 0; k < 3; ++k) acc.At(x, y, z)[k] += c[k];
        }
    });
    return acc;
}

Grid LightingTestBall(int n)
{
    Grid g(n, n, n);
    g.ForEach([&](int x, int y, int z) {
        const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f, dz = (z + 0.5f) / n - 0.5f;
        // The density is 0.25 up to a radius of 0.1875, then falls linearly to 0 at 0.25. The
        // colour is the same in and outside the ball, so differences in the lit result come from
        // the light.
        const float density = 0.25f * std::clamp(4.0f - 16.0f * std::sqrt(dx * dx + dy * dy + dz * dz), 0.0f, 1.0f);
        g.At(x, y, z) = {0.3f, 0.6f, 0.9f, density};
    });
    return g;
}

class FieldLightingGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_node = std::make_unique<Tessarine::Fwd::FieldLightingNode>();
        // The field cube is twice the size of world units: world (0, 1.8, 0)
        // is (0, 0.9, 0) in the cube, a range of 4 is 2 cube units.
        m_context->m_world.SetIdentity();
        m_context->m_world.SetScale(2.0f, 2.0f, 2.0f);
        // Has to follow the change of m_world: the light is carried into the cube through
        // m_worldInverse.
        m_context->UpdateWorldMatrices();
        Tessarine::Scenegraph::LightRecord record;
        // The record points at m_light; linking that node to the lighting node is what selects its
        // records.
        record.lightNode = &m_light;
        record.kind = 1;
        record.position = Tessarine::Core::Vector3(0.0f, 1.8f, 0.0f);
        record.range = 4.0f;
        const float colour[4] = {1.0f, 0.8f, 0.5f, 1.0f};
        std::copy(colour, colour + 4, record.colour);
        // The omni record has to stay first and the directional one second, as later tests copy
        // entry 0 and cut the list back to two.
        m_context->m_lights.PushBack(record);
        // A directional light of the same node lights nothing here.
        record.kind = 0;
        m_context->m_lights.PushBack(record);
    }
    void TearDown() override
    {
        m_node.reset();
        FluidGpuFixture::TearDown();
    }
    // Lights a copy of the grid and reads the result back. Apply3D swaps the caller's pointer for
    // a new volume, so the old pointer is just compared, and the new volume is the one handed
    // back.
    Grid Light(const Grid& colour)
    {
        D3D11::VolumeTexture* volume = Volume(colour, Gpu::FORMAT_R16G16B16A16_FLOAT);
        D3D11::VolumeTexture* before = volume;
        m_node->Apply3D(m_context.get(), &volume, nullptr, 0);
        EXPECT_NE(volume, before);
        Grid got = Read(volume);
        EXPECT_EQ(volume->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT);
        Fwd::FluidPass::ReturnVolume(volume);
        return got;
    }

    Tessarine::Scenegraph::LightNode m_light;
    std::unique_ptr<Tessarine::Fwd::FieldLightingNode> m_node;
    // SetUp's light as the reference needs it: 1.8 / 2 = 0.9 and 4 / 2 = 2. It has to change
    // together with the record and the world scale.
    const LightingTestLight m_cubeLight{{0.0f, 0.9f, 0.0f}, 2.0f, {1.0f, 0.8f, 0.5f, 1.0f}};
};

TEST_F(FieldLightingGpuTest, ABallIsLitFromTheLightsSideAndShadowsItself)
{
    // The longest side decides: 32 halves down to 1 over six levels, and 8 over four.
    EXPECT_EQ(Tessarine::Fwd::FieldLightingNode::DensityLevels(32, 32, 32), 6u);
    EXPECT_EQ(Tessarine::Fwd::FieldLightingNode::DensityLevels(8, 4, 2), 4u);
    // The volume stores half floats, so the reference starts from equally rounded values; the
    // exact alpha comparison below depends on it.
    const Grid ball = Rounded(LightingTestBall(32), Gpu::FORMAT_R16G16B16A16_FLOAT);
    m_node->m_lights.AddLink(&m_light);
    m_node->m_shadowDensity.SetValue(2.0f);
    Grid got = Light(ball);
    const Grid want = LightingTestAccumulation(ball, {m_cubeLight}, 2.0f);
    float worst = 0;
    got.ForEach([&](int x, int y, int z) {
        // The error is relative, but for dark cells it is divided by 0.05 instead, so near black a
        // difference of up to 0.0025 passes.
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::fabs(got.At(x, y, z)[k] - want.At(x, y, z)[k]) /
                                            std::max(0.05f, want.At(x, y, z)[k]));
        EXPECT_EQ(got.At(x, y, z)[3], ball.At(x, y, z)[3]);
    });
    EXPECT_LT(worst, 0.05f);
    // The side facing the light (+y) against the side behind the ball, at
    // equal distance from its centre.
    const float facing = got.At(16, 24, 16)[0], behind = got.At(16, 7, 16)[0];
    EXPECT_GT(facing, 3.0f * behind);
    // Half that density lets more light through behind the ball.
    m_node->m_shadowDensity.SetValue(1.0f);
    EXPECT_GT(Light(ball).At(16, 7, 16)[0], behind * 1.2f);
}

TEST_F(FieldLightingGpuTest, ThePyramidHoldsTheMeanDensityOfEachLevel)
{
    const Grid ball = Rounded(LightingTestBall(16), Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::VolumeTexture* colour = Volume(ball, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::VolumeTexture* pyramid = m_node->BuildDensityPyramid(m_context.get(), colour);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_EQ(pyramid->GetDesc().MipLevels, 5u);
    const std::vector<Grid> want = LightingTestPyramid(ball, 5);
    for (uint32_t level = 0; level < 5; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // Levels are 16, 8, 4, 2 and 1 cells wide, and each is read back on its own.
        const int n = 16 >> level;
        const Grid got = Unpack(ReadTexture(m_device->GetDevice(), Context(), pyramid->GetTexture(), level), n, n, n,
                                Gpu::FORMAT_R16_FLOAT);
        EXPECT_LT(MaxDifference(got, want[level], 1), 0.002f);
    }
    Fwd::FluidPass::ReturnVolume(pyramid);
    Fwd::FluidPass::ReturnVolume(colour);
}

TEST_F(FieldLightingGpuTest, LinksAndBlendModesDecideWhatReachesTheField)
{
    const Grid ball = Rounded(LightingTestBall(16), Gpu::FORMAT_R16G16B16A16_FLOAT);
    Tessarine::Scenegraph::Node notALight;
    struct Case {
        const char* name;
        int links;        // omni records of the linked light
        bool otherLink;   // a link to a node that is not a light
        int mode;
        float blend, shadowDensity;
    };
    for (const Case& c : {Case{"no light, replace: black", 0, true, 0, 1.0f, 1.0f},
                          Case{"no light, linear blend of 0: unchanged", 0, false, 1, 0.0f, 1.0f},
                          Case{"two records of the light light twice", 2, true, 0, 1.0f, 1.0f},
                          Case{"no shadow density: as if empty", 1, false, 2, 0.5f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        m_node->m_lights.ClearLinks();
        if (c.otherLink) m_node->m_lights.AddLink(&notALight);
        // The light is linked once even when two records are wanted; the doubling comes from the
        // records added below.
        if (c.links > 0) m_node->m_lights.AddLink(&m_light);
        // The omni and the directional record of the fixture, then more omni records.
        m_context->m_lights.SetCount(2);
        for (int i = 1; i < c.links; ++i) m_context->m_lights.PushBack(m_context->m_lights[0]);
        m_node->m_blendMode = c.mode;
        m_node->m_blendAmount.SetValue(c.blend);
        m_node->m_shadowDensity.SetValue(c.shadowDensity);
        // With a shadow density of 0 the field must look as though its alpha were 0 everywhere, so
        // that case takes its reference from this grid.
        Grid empty = ball;
        empty.ForEach([&](int x, int y, int z) { empty.At(x, y, z)[3] = 0.0f; });
        const std::vector<LightingTestLight> lights(size_t(c.links), m_cubeLight);
        // The reference uses a shadow density of 1, which suits the cases above; one with another
        // positive value would need it passed on here.
        const Grid acc = LightingTestAccumulation(c.shadowDensity > 0.0f ? ball : empty, lights, 1.0f);
        Grid got = Light(ball);
        float worst = 0;
        got.ForEach([&](int x, int y, int z) {
            for (int k = 0; k < 3; ++k) {
                const float col = ball.At(x, y, z)[k], a = acc.At(x, y, z)[k];
                // Mode 0 replaces the colour, 1 moves it towards the light by the blend amount, 2
                // adds the light times that amount. A colour of 0.3, light of 0.4 and blend of 0.5
                // give 0.4, 0.35 and 0.5.
                const float want = c.mode == 0 ? a : (c.mode == 1 ? col + c.blend * (a - col) : col + c.blend * a);
                worst = std::max(worst, std::fabs(got.At(x, y, z)[k] - want) / std::max(0.05f, want));
            }
            // Alpha must survive every mode; its absolute error goes into the same worst value.
            worst = std::max(worst, std::fabs(got.At(x, y, z)[3] - ball.At(x, y, z)[3]));
        });
        EXPECT_LT(worst, 0.05f);
    }
}

TEST_F(FieldLightingGpuTest, TheLightIsCarriedIntoTheFieldCube)
{
    const Tessarine::Scenegraph::LightRecord& light = m_context->m_lights[0];
    const Tessarine::Core::Vector3 p = Tessarine::Fwd::FieldLightingNode::LightPositionInCube(light, m_context->m_worldInverse);
    // A world scale of 2 halves both position and range on the way into the cube.
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.9f, 1e-5f);
    EXPECT_NEAR(Tessarine::Fwd::FieldLightingNode::LightRangeInCube(light, m_context->m_worldInverse), 2.0f, 1e-4f);

    // A 2D field is left as it is.
    Grid flat(4, 4, 1);
    D3D11::RenderTarget* target = Target(flat);
    D3D11::RenderTarget* before = target;
    m_node->m_lights.AddLink(&m_light);
    m_node->Apply2D(m_context.get(), &target, nullptr, 0);
    // The pointer staying the same shows that no new target was swapped in, unlike in the 3D path.
    EXPECT_EQ(target, before);
    Fwd::FluidPass::ReturnTarget(target);
}

} // namespace

// The ray-traced test nodes at run time, driven by a stand-in effect whose
// passes write what the node bound: the screen trace covers every pixel of
// odd viewports (whole 8 x 8 groups, bounded in the shader), the kept
// output buffer follows a resized viewport, the seed follows the engine's
// integer hash, bounce counts and the light radius are clamped, and the
// light cache, first hit and grid reach the trace. The reflection
// raytracer's hierarchy trace, seed and environment brightness; the SDF
// sizes a document may store; single-sheet scattering leaving the frame
// as it was.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/RaytraceTestNodes.h"
#include "fwd/raytrace/BoundingBoxHierarchy.h"
#include "fwd/raytrace/RayGrid.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/ShaderInclude.h"
#include "scenegraph/lights/LightNode.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Fwd::RaytracerNode;
using RtWord4 = std::array<uint32_t, 4>;

// The engine's per-frame seed step, written out from its definition.
uint32_t RtNextSeed(uint32_t seed)
{
    // The hash counts on unsigned arithmetic wrapping at 32 bits. With signed integers the
    // products would overflow, which is undefined, and the right shifts could pull in sign bits.
    const uint32_t x = (seed ^ 0xBC602Fu) * 0x9E3779B9u;
    const uint32_t y = x ^ (x >> 26) ^ (x << 6);
    const uint32_t z = y * 0x9E3779B9u;
    return z + ((z >> 12) ^ (z << 5));
}

// Check bits of the stand-in's trace record (third word, from bit 16).
constexpr uint32_t kRtAtlasDrawn = 1, kRtFrontLit = 2, kRtHit = 4, kRtSizeBound = 8, kRtTriangles = 16, kRtResolution = 32,
                   kRtCells = 64;

class RaytraceTestNodesGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because the frame begun below needs what it sets up. -5 is
        // among the numbers given, as two tests look that pass up. A failed compile is fatal, and
        // the test framework then skips the test body.
        PostEffectGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 0, 1}, background);
        const std::string source = ReadTestData("player/postfx3d/raytrace-standin.fx");
        Fwd::ShaderInclude include;
        m_effect = Tessarine::Core::Ref<Fwd::BaseShader>(new Fwd::BaseShader());
        ASSERT_TRUE(m_effect->CreateFromSource("raytrace-standin.fx", source.c_str(), source.size(), &include,
                                               nullptr, 0))
                << m_effect->GetErrors();
    }

    // One triangle over the lower left half of clip space.
    static std::unique_ptr<Fwd::RayGrid> HalfScreenGrid()
    {
        // The corners are (-1, -1), (1, -1) and (-1, 1). Here y grows upwards while output rows
        // run down, so the triangle covers the bottom left of the image.
        const float positions[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
        const uint32_t indices[3] = {0, 1, 2};
        auto grid = std::make_unique<Fwd::RayGrid>();
        EXPECT_TRUE(grid->Build(positions, 3, indices, 1));
        return grid;
    }

    // Supplies the three things a trace needs, with one effect in both shader roles. The node
    // takes over the grid, while the fixture keeps its reference to the effect for further nodes.
    void Prepare(RaytracerNode& node)
    {
        node.SetShader(m_effect.Get());
        node.SetGridEffect(m_effect.Get());
        node.SetRayGrid(HalfScreenGrid());
    }

    // The node applied over a target of the size; the output records.
    std::vector<RtWord4> Trace(RaytracerNode& node, uint32_t width, uint32_t height)
    {
        // The size reaches the node through the pushed target alone, so push and pop must enclose
        // the call. The records lie in the node's own buffer and can be read after the target has
        // gone back. An empty result means that there is no output buffer, which the test of
        // missing parts relies on.
        D3D11::RenderTarget* target =
                Cache().GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        EXPECT_NE(target, nullptr);
        if (!target) return {};
        m_device->PushRenderTargets(&target, 1, nullptr, false);
        node.ApplyPostProcess(m_context.get(), m_manager);
        m_device->PopRenderTargets();
        Cache().UnlockRenderTarget(target);
        return node.GetOutputBuffer() ? ReadStructuredBuffer<RtWord4>(node.GetOutputBuffer()) : std::vector<RtWord4>{};
    }

    Tessarine::Core::Ref<Fwd::BaseShader> m_effect;
};

TEST_F(RaytraceTestNodesGpuTest, TheTraceCoversEveryPixelOfOddViewports)
{
    struct Case {
        uint32_t width, height, groupsX, groupsY;
    } cases[] = {{37, 21, 5, 3}, {64, 36, 8, 5}, {8, 8, 1, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        uint32_t gx = 0, gy = 0;
        // Groups are rounded up: 37 x 21 needs 5 x 3 of them, which span 40 x 24 pixels. The
        // output must still have 777 records, not 960.
        RaytracerNode::TraceGroups(c.width, c.height, gx, gy);
        EXPECT_EQ(gx, c.groupsX);
        EXPECT_EQ(gy, c.groupsY);
        RaytracerNode node;
        Prepare(node);
        const std::vector<RtWord4> out = Trace(node, c.width, c.height);
        ASSERT_EQ(out.size(), size_t(c.width) * c.height);
        size_t missed = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const uint32_t x = uint32_t(i % c.width), y = uint32_t(i / c.width);
            // The first word packs x into the low 16 bits and y above them: record 38 of an image
            // 37 wide is pixel (1, 1) and must hold 65537. A skipped record, or one written from
            // beyond the end of a row, differs.
            missed += out[i][0] != (x | (y << 16));
        }
        EXPECT_EQ(missed, 0u);
    }
}

TEST_F(RaytraceTestNodesGpuTest, AResizedViewportBorrowsTheOutputAgain)
{
    RaytracerNode node;
    Prepare(node);
    int lentAfterFirst = -1;
    // Growing and then shrinking back catches a buffer that is merely large enough, since the
    // record count must match the viewport exactly.
    for (auto [w, h] : {std::pair{16u, 9u}, std::pair{40u, 23u}, std::pair{16u, 9u}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::vector<RtWord4> out = Trace(node, w, h);
        ASSERT_EQ(out.size(), size_t(w) * h);
        // The last pixel, bottom right, holds its own record.
        EXPECT_EQ(out.back()[0], (w - 1) | ((h - 1) << 16));
        // The output and the grid's cells stay lent; the old output went back.
        if (lentAfterFirst < 0) lentAfterFirst = CountLent(Cache());
        EXPECT_EQ(CountLent(Cache()), lentAfterFirst);
    }
}

TEST_F(RaytraceTestNodesGpuTest, SeedsBouncesLightAndBindingsReachTheTrace)
{
    Tessarine::Scenegraph::LightNode light;
    light.m_worldMatrix.SetIdentity();
    light.m_worldMatrix.m[3][0] = 1.5f;
    light.m_worldMatrix.m[3][1] = -2.0f;
    light.m_worldMatrix.m[3][2] = 4.0f;
    // This distance arrives as the light's radius, raised from 0 to 0.0001. The colour arrives
    // multiplied by the brightness of 2, so 1, 0.5 and 0.25 become 2, 1 and 0.5.
    light.m_innerAttenuationDistance.SetValue(0.0f);
    light.m_colourR.SetValue(1.0f);
    light.m_colourG.SetValue(0.5f);
    light.m_colourB.SetValue(0.25f);
    light.m_brightness.SetValue(2.0f);

    struct Case {
        const char* name;
        int32_t bounces;
        bool linkLight;
        uint32_t lastBounce;
        std::array<float, 8> light; // position, radius, colour
    } cases[] = {
        {"default light, 20 bounces act as 16", 20, false, 16, {0, 0, 0, 1, 1, 1, 1, 1}},
        {"linked light, radius 0 kept above 0, no bounces for -3", -3, true, 0,
         {1.5f, -2, 4, 0.0001f, 2, 1, 0.5f, 2}},
        {"three bounces", 3, false, 3, {0, 0, 0, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaytracerNode node;
        Prepare(node);
        node.SetBounceCount(c.bounces);
        if (c.linkLight) node.m_lights.AddLink(&light);
        uint32_t seed = 1;
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<RtWord4> out = Trace(node, 24, 16);
            ASSERT_EQ(out.size(), 24u * 16u);
            // The node starts from seed 1 and steps it before the trace, so even the first frame
            // uses a hashed value. The trace gets it modulo 151051, while the node keeps the full
            // number for the next step.
            seed = RtNextSeed(seed);
            EXPECT_EQ(out[0][1], seed % 151051u) << "frame " << frame;
            EXPECT_EQ(node.GetSeed(), seed);
        }
        const std::vector<RtWord4> out = Trace(node, 24, 16);
        // The third word has the last bounce in its low byte, the number of bounce passes in the
        // next and the check bits above. Counts are held between 0 and 16, so 20 reads 16 and -3
        // reads 0.
        EXPECT_EQ(out[0][2] & 0xFFu, c.lastBounce);
        EXPECT_EQ((out[0][2] >> 8) & 0xFFu, c.lastBounce) << "bounce passes";
        // The eight light values are spread over the fourth words of the first eight records, as
        // float bits in an integer buffer.
        for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(std::bit_cast<float>(out[i][3]), c.light[i]) << i;

        const uint32_t always = kRtAtlasDrawn | kRtFrontLit | kRtSizeBound | kRtTriangles | kRtResolution | kRtCells;
        // Bottom left lies under the triangle, top right does not.
        const uint32_t bottomLeft = out[15 * 24][2] >> 16, topRight = out[23][2] >> 16;
        EXPECT_EQ(bottomLeft & (always | kRtHit), always | kRtHit);
        // kRtHit is in the mask but not in the expected value, so this demands that the bit is
        // clear.
        EXPECT_EQ(topRight & (always | kRtHit), always);
    }
}

TEST_F(RaytraceTestNodesGpuTest, TheRaytracerNeedsItsEffectsAndGrid)
{
    struct Case {
        const char* name;
        bool shader, gridEffect, grid;
    } cases[] = {{"no shader", false, true, true}, {"no grid effect", true, false, true}, {"no grid", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaytracerNode node;
        node.SetShader(c.shader ? m_effect.Get() : nullptr);
        node.SetGridEffect(c.gridEffect ? m_effect.Get() : nullptr);
        if (c.grid) node.SetRayGrid(HalfScreenGrid());
        // With a part missing the node must stop before it has an output or steps the seed, which
        // therefore stays 1.
        EXPECT_TRUE(Trace(node, 8, 8).empty());
        EXPECT_EQ(node.GetSeed(), 1u);
    }
}

TEST_F(RaytraceTestNodesGpuTest, TheReflectionRaytracerTracesTheHierarchyIntoTheFirstLayer)
{
    const float positions[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    const uint32_t indices[3] = {0, 1, 2};
    D3D11::RenderTarget* environment = UploadFloat({{0, 0, 0, 0}}, 1, 1);
    struct Case {
        const char* name;
        int32_t structure;
        bool environment;
        bool traced;
        float envmap;
    } cases[] = {
        {"hierarchy, no environment image: brightness 0", 3, false, true, 0.0f},
        {"hierarchy with an environment image", 3, true, true, 0.5f},
        {"structure type out of range: nothing drawn", 7, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::ReflectionRaytracerNode node;
        node.SetShader(m_effect.Get());
        node.m_structureType = c.structure;
        // Set in each case, yet the trace must see 0 when there is no environment image to go with
        // it.
        node.m_envmapBrightness.SetValue(0.5f);
        node.m_environmentTexture = c.environment && environment ? environment->GetTexture() : nullptr;
        auto hierarchy = std::make_unique<Fwd::BoundingBoxHierarchy>();
        hierarchy->BuildHierarchy(positions, 3, indices, 1);
        ASSERT_TRUE(hierarchy->Upload());
        // Read before the move below, which leaves the local pointer empty.
        const float nodes = float(hierarchy->GetNodes().size());
        node.SetHierarchy(std::move(hierarchy), nullptr);

        const std::vector<PostTexel> before(4, {0.25f, 0.5f, 0.75f, 1.0f});
        D3D11::RenderTarget* colour = UploadFloat(before, 2, 2);
        ASSERT_NE(colour, nullptr);
        // The layer's own buffer is put back before the size assertion further down, since a fatal
        // failure leaves the test at once and the layer would keep a target already given back.
        D3D11::RenderTarget* const kept = m_layer->m_compositionBuffer;
        m_layer->m_compositionBuffer = colour;
        uint32_t seed = 1;
        for (int frame = 0; frame < 2; ++frame) {
            node.ApplyPostProcess(m_context.get(), m_manager);
            seed = RtNextSeed(seed);
        }
        EXPECT_FALSE(node.GetOctree().IsTraceable()) << "no octree for the hierarchy";
        const std::vector<PostTexel> out = ReadFloat(colour);
        m_layer->m_compositionBuffer = kept;
        Cache().UnlockRenderTarget(colour);
        ASSERT_EQ(out.size(), 4u);
        if (!c.traced) {
            EXPECT_EQ(out, before);
            continue;
        }
        // The seed travels as raw integer bits in the float red channel, so it is compared after a
        // bit cast and not as a number.
        EXPECT_EQ(std::bit_cast<uint32_t>(out[0][0]), seed % 151051u);
        EXPECT_FLOAT_EQ(out[0][1], c.envmap);
        EXPECT_FLOAT_EQ(out[0][2], nodes);
        EXPECT_FLOAT_EQ(out[0][3], 1.0f);
    }
    if (environment) Cache().UnlockRenderTarget(environment);
}

TEST_F(RaytraceTestNodesGpuTest, SingleSheetScatteringLeavesTheFrameAsItWas)
{
    Fwd::SingleSheetScatteringNode node;
    node.SetShader(m_effect.Get());
    const std::vector<PostTexel> before = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.9f, 0.8f, 0.7f, 0.5f}};
    D3D11::RenderTarget* colour = UploadFloat(before, 2, 1);
    ASSERT_NE(colour, nullptr);
    D3D11::RenderTarget* const kept = m_layer->m_compositionBuffer;
    m_layer->m_compositionBuffer = colour;
    // The effect is queued as a job in pass -5, and the test runs that job by hand while its own
    // buffer is in the layer.
    node.Render(m_context.get(), m_manager);
    Fwd::RenderPass* deferred = m_manager->GetRenderPass(-5);
    ASSERT_NE(deferred, nullptr);
    ASSERT_EQ(deferred->m_postJobs.GetCount(), 1);
    EXPECT_EQ(deferred->m_postJobs[0]->GetPriority(), 45000);
    deferred->m_postJobs[0]->Execute(m_context.get(), m_manager);
    // Pointer and texels are both compared, since an effect could keep the picture and still swap
    // in another buffer.
    EXPECT_EQ(m_layer->m_compositionBuffer, colour);
    EXPECT_EQ(ReadFloat(colour), before);
    EXPECT_FALSE(node.IsOctreeBuilt());
    m_layer->m_compositionBuffer = kept;
    Cache().UnlockRenderTarget(colour);
}

TEST_F(RaytraceTestNodesGpuTest, SdfSizesOutsideTheListBecome64AndNothingQueuesWithoutAnObject)
{
    // A size off the list falls back to 64 and not to the nearest entry: 512 gives 64, not 256.
    struct Case {
        int32_t stored, used;
    } cases[] = {{32, 32}, {64, 64}, {128, 128}, {256, 256}, {100000, 64}, {0, 64}, {-64, 64}, {48, 64}, {512, 64}};
    for (const Case& c : cases) EXPECT_EQ(Fwd::SDFAmbientOcclusionNode::FieldSide(c.stored, "SDF Width"), c.used) << c.stored;

    Fwd::SDFAmbientOcclusionNode node;
    // The sides are judged separately, so the height becomes 64 while 32 and 256 stay. Ray counts
    // below are clamped instead, to the range 0 to 256.
    node.SetFieldSize(32, 100000, 256);
    EXPECT_EQ(node.m_fieldWidth, 32);
    EXPECT_EQ(node.m_fieldHeight, 64);
    EXPECT_EQ(node.m_fieldDepth, 256);
    node.SetRayCount(1000);
    EXPECT_EQ(node.m_rayCount, 256);
    node.SetRayCount(-5);
    EXPECT_EQ(node.m_rayCount, 0);

    // A link that is not an object node gives no field and queues nothing.
    Tessarine::Scenegraph::LightNode notAnObject;
    node.m_objects.AddLink(&notAnObject);
    Tessarine::Core::Matrix44 matrix;
    EXPECT_EQ(node.GetObjectSDF(matrix), nullptr);
    // Rendering has to cope with the same lack of a field and leave pass -5 without a job.
    node.Render(m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetRenderPass(-5)->m_postJobs.GetCount(), 0);
}

} // namespace

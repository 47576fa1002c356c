// Glossy reflection raytracer: the strata of its passes, the sample
// directions, its inputs and envelopes, the built-in effect's techniques,
// the job leaving the lighting alone without a built octree, and a mirror
// facing the camera picking up the lit colour of an octree wall behind the
// camera, traced through the octree and marched through accelerator spans.

#include "FwdTestSupport.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/raytrace/GlossyReflectionRaytraceNode.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::GlossyReflectionRaytraceNode;

namespace {

// Checks the glossy reflection node in three tests. The first calls its static helpers and getters
// without a device; the second looks up the embedded effect's techniques and runs the job with no
// octree linked. The third builds an octree from a wall, then renders a mirror while
// GlossyTestJob, run by a render pass, hands the node the octree, a lit texture and optional
// boxes. Its frames are compared with one at brightness 0, so a difference comes from the
// reflection.
class GlossyReflectionRaytraceNodeGpuTest : public FwdGpuFixture {
protected:
    // Runs the node's passes in the G-buffer pass, where the node's job runs.
    class GlossyTestJob : public Tessarine::Fwd::RenderJob {
    public:
        int32_t GetPriority() override { return 25000; }
        void Execute(Tessarine::Fwd::RenderContext* context, Tessarine::Fwd::RenderManager* manager) override
        {
            // Without both pointers the job does nothing. The last argument turns acceleration on
            // exactly when boxes are given, so one job class serves the plain trace and the span
            // march.
            if (m_node && m_octree)
                m_node->Trace(context, manager, context->m_currentRenderLayer, *m_octree, m_lit, m_boxes,
                              m_boxes != nullptr);
        }
        // Borrowed pointers: the test body owns the objects, which must outlive the frame in which
        // the pass runs this job.
        GlossyReflectionRaytraceNode* m_node = nullptr;
        Tessarine::Fwd::TriangleOctree* m_octree = nullptr;
        D3D11::Texture* m_lit = nullptr;
        D3D11::ConstantBuffer* m_boxes = nullptr; // accelerated when set
    };
};

TEST(GlossyReflectionRaytraceNodeTest, PassesDrawTheirStrataAndStopAt128)
{
    struct Case {
        uint32_t samples, pass;
        float x, y, size;
    } cases[] = {
        {8, 0, 0.177f, 0.177f, 0.177f}, {8, 1, 0.530f, 0.177f, 0.177f}, {8, 2, 0.177f, 0.530f, 0.177f},
        {8, 7, 0.530f, 1.237f, 0.177f}, {4, 3, 0.75f, 0.75f, 0.25f},    {1, 0, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        float offset[2], size[2];
        // The expected values fit square cells 1/sqrt(samples) wide, filled row by row with
        // floor(sqrt(samples)) columns; size is half a cell. For 8 samples a cell is 0.354 wide
        // and there are 2 columns, so pass 7 is column 1, row 3: x = 1.5 * 0.354 = 0.530 and y =
        // 3.5 * 0.354 = 1.237. When the count is not a square, y can therefore exceed 1.
        GlossyReflectionRaytraceNode::SampleGridOffset(c.pass, c.samples, offset, size);
        EXPECT_NEAR(offset[0], c.x, 1e-3f) << c.samples << " samples, pass " << c.pass;
        EXPECT_NEAR(offset[1], c.y, 1e-3f) << c.samples << " samples, pass " << c.pass;
        EXPECT_NEAR(size[0], c.size, 1e-3f) << c.samples << " samples";
        EXPECT_EQ(size[0], size[1]);
    }
    GlossyReflectionRaytraceNode node;
    for (auto [samples, passes] : {std::pair{0u, 0u}, {8u, 8u}, {128u, 128u}, {200u, 128u}}) {
        node.m_numSamples = samples;
        // Zero samples must give zero passes, not a minimum of one, and 200 is cut to 128.
        EXPECT_EQ(node.GetPassCount(), passes) << samples << " samples";
    }

    float directions[256][4];
    GlossyReflectionRaytraceNode::MakeSampleDirections(directions);
    for (const auto& d : directions) {
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f, 1e-5f);
        // Strictly positive z keeps the directions in the hemisphere around +z, with none lying in
        // the surface plane.
        EXPECT_GT(d[2], 0.0f);
        EXPECT_EQ(d[3], 1.0f);
    }
    // Point 0 of the sequence is (0, 0): straight up.
    EXPECT_NEAR(directions[0][2], 1.0f, 1e-6f);

    Tessarine::Scenegraph::NodeInputList inputs;
    // A lower bound, so the node may list more inputs, but the first three are fixed by position.
    EXPECT_GE(node.GetNodeInputs(inputs), 3);
    EXPECT_STREQ(inputs[0]->GetName(), "Objects");
    EXPECT_STREQ(inputs[1]->GetName(), "Triangle Octree");
    EXPECT_STREQ(inputs[2]->GetName(), "Skybox");
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 2);
    EXPECT_STREQ(envelopes[0]->GetName(), "Brightness");
    EXPECT_STREQ(envelopes[1]->GetName(), "Envmap Brightness");
}

TEST_F(GlossyReflectionRaytraceNodeGpuTest, TheBuiltInEffectHasEveryPassAndAJobWithoutAnOctreeDoesNothing)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(
        Tessarine::Fwd::BaseShader::CreateFromEmbedded(GlossyReflectionRaytraceNode::kEffectName));
    ASSERT_TRUE(effect);
    for (const char* technique : {"TraceReflectionRay", "GenerateSpans", "TraceReflectionRayAccel"})
        EXPECT_NE(effect->GetTechnique(technique), nullptr) << technique;

    GlossyReflectionRaytraceNode node;
    ASSERT_NE(node.GetSampleDirectionTexture(), nullptr);
    EXPECT_EQ(node.AffectingObjectMask(m_manager), 0xFFFFFFFFu) << "no objects linked";
    node.SetEffect(effect.Get());
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, -5}, background);
    // Called directly inside a begun frame, the job has to return before its first dispatch;
    // RunFrame then completes the frame that BeginFrame opened.
    node.ExecuteJob(m_context.get(), m_manager);
    EXPECT_EQ(node.GetDispatchCount(), 0) << "no triangle octree linked";
    RunFrame();
}

TEST_F(GlossyReflectionRaytraceNodeGpuTest, AMirrorShowsTheLitColourOfTheWallItFaces)
{
    // The octree of a wall at z = -0.5 facing +z, over the box [-1, 1]^3.
    const float background[4] = {0, 0, 0, 1};
    Tessarine::Fwd::MaterialShadingState wallMaterial;
    wallMaterial.Reset();
    TestMesh wall;
    // The winding makes cross(v1 - v0, v2 - v0) point along +z, towards the mirror. The wall ends
    // at 0.9 while the mirror reaches 1, which leaves a strip whose reflected rays miss the wall.
    wall.geometry.m_positions = wall.Make({-0.9f, -0.9f, -0.5f, 1, 0.9f, -0.9f, -0.5f, 1, -0.9f, 0.9f, -0.5f, 1,
                                           0.9f, 0.9f, -0.5f, 1});
    wall.geometry.m_indices = wall.MakeIndices({0, 1, 2, 2, 1, 3});
    wall.geometry.m_vertexCount = 4;
    wall.geometry.m_indexCount = 6;
    Tessarine::Fwd::MeshRenderData wallData;
    wallData.m_geometry = &wall.geometry;
    wallData.m_material = &wallMaterial;
    BeginFrame({0}, background);
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &wallData), nullptr);
    m_manager->PrepareFrame(m_context.get());
    m_context->m_world.SetIdentity();
    Tessarine::Fwd::TriangleOctree octree;
    octree.Build(m_context.get(), m_manager, nullptr, nullptr, false, true);
    // The two triangles are the wall's quad. The check is fatal because the colour comparisons
    // below mean nothing with any other octree content.
    ASSERT_EQ(octree.GetCapturedTriangleCount(), 2u);
    ASSERT_NE(octree.GetCellPixelOffsetTexture(), nullptr);
    // Later frames add just the mirror, so the wall can reach the picture through the octree
    // alone.
    m_manager->ResetFrame();

    // The light cache's lit colour: one colour for every cell.
    std::vector<float> lit(4096 * 512 * 4);
    // One uniform colour makes the result independent of which cell a ray hits, and the three
    // different channel values let the test recognise it by green being the largest.
    for (size_t i = 0; i < lit.size(); i += 4) {
        lit[i] = 0.25f;
        lit[i + 1] = 1.0f;
        lit[i + 2] = 0.5f;
        lit[i + 3] = 1.0f;
    }
    Tessarine::Core::Ref<D3D11::Texture> litColour(new D3D11::Texture());
    ASSERT_TRUE(litColour->Create(4096, 512, 1, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, lit.data(),
                                  4096 * 16, Tessarine::Platform::Gpu::FORMAT_UNKNOWN, false,
                                  Tessarine::Platform::Gpu::FORMAT_UNKNOWN));

    // A metallic mirror at z = 0 filling the frame, white specular, no light.
    Tessarine::Fwd::MaterialShadingState mirrorMaterial;
    mirrorMaterial.Reset();
    mirrorMaterial.m_lit = 1;
    mirrorMaterial.m_reflections = 1;
    mirrorMaterial.m_metallicness = 1.0f;
    // Roughness 0 is meant to keep the rays on the mirror direction; a wide spread would blur the
    // line between pixels that see the wall and pixels that miss it.
    mirrorMaterial.m_roughness = 0.0f;
    for (int c = 0; c < 4; ++c) mirrorMaterial.m_colour[c] = mirrorMaterial.m_specularColour[c] = 1.0f;
    TestMesh mirror;
    mirror.geometry.m_positions = mirror.Make({-1, 1, 0, 1, 1, 1, 0, 1, -1, -1, 0, 1, 1, -1, 0, 1});
    mirror.geometry.m_normals = mirror.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
    mirror.geometry.m_indices = mirror.MakeIndices({0, 1, 2, 2, 1, 3});
    mirror.geometry.m_vertexCount = 4;
    mirror.geometry.m_indexCount = 6;
    Tessarine::Fwd::MeshRenderData mirrorData;
    mirrorData.m_geometry = &mirror.geometry;
    mirrorData.m_material = &mirrorMaterial;

    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(
        Tessarine::Fwd::BaseShader::CreateFromEmbedded(GlossyReflectionRaytraceNode::kEffectName));
    ASSERT_TRUE(effect);
    GlossyReflectionRaytraceNode node;
    node.SetEffect(effect.Get());
    node.m_numSamples = 4;
    std::vector<Tessarine::Core::Ref<GlossyTestJob>> jobs; // the passes hold them until the frame is reset
    // Renders one frame and returns its pixels. BeginFrame comes before the mirror and the job are
    // added, and the job has its pointers by the time RunFrame executes it. Leaving out boxes
    // selects the plain trace.
    auto frame = [&](float brightness, D3D11::ConstantBuffer* boxes = nullptr) {
        node.m_brightness.SetValue(brightness);
        jobs.emplace_back(new GlossyTestJob());
        GlossyTestJob* job = jobs.back().Get();
        job->m_node = &node;
        job->m_octree = &octree;
        job->m_lit = litColour.Get();
        job->m_boxes = boxes;
        BeginFrame({-5, 1}, background);
        // From this far away the view rays are almost parallel to z: at x = 0.9 they lean by about
        // 0.00001. They reflect back towards -z at nearly the same x and y, so the centre pixel
        // meets the wall at z = -0.5 and a pixel past |x| = 0.9 passes beside it.
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &mirrorData), nullptr);
        m_manager->GetRenderPass(-5)->AddPostRenderJob(job);
        RunFrame();
        return ReadPixels();
    };
    const auto dark = frame(0.0f), traced = frame(1.0f);
    // Equal to m_numSamples, one dispatch for each pass. The dark frame ran before this one, yet
    // no second set of four shows in the count.
    EXPECT_EQ(node.GetDispatchCount(), 4);
    // The middle of the mirror sees the wall; the reflection adds the wall's
    // green-dominant colour over the dark frame.
    const size_t centre = size_t(kSize / 2) * kSize + kSize / 2;
    // The margin of 60 is far above the tolerance of 3 that counts as unchanged below.
    EXPECT_GT(traced[centre].g, dark[centre].g + 60) << "green " << traced[centre].g << " over " << dark[centre].g;
    EXPECT_GT(traced[centre].g, traced[centre].r);
    EXPECT_GT(traced[centre].g, traced[centre].b);
    // Past the wall's edge (|x| > 0.9) the rays leave the octree: nothing added.
    const size_t edge = size_t(kSize / 2) * kSize + 1;
    EXPECT_NEAR(traced[edge].g, dark[edge].g, 3);

    // With accelerator boxes (grid space), rays are marched only inside
    // them: a box around the wall gives the reflection, a box the rays never
    // enter none.
    auto boxBuffer = [](float z0, float z1) {
        Tessarine::Fwd::TriangleOctreeNode::AcceleratorBoxes boxes;
        // Grid space maps the octree's box [-1, 1] to [0, 1], so 0.02 to 0.98 covers the wall's x
        // and y range of 0.05 to 0.95.
        const float lo[4] = {0.02f, 0.02f, z0, 1}, hi[4] = {0.98f, 0.98f, z1, 1};
        std::memcpy(boxes.m_boxes[0][0], lo, 16);
        std::memcpy(boxes.m_boxes[0][1], hi, 16);
        boxes.m_count = 1;
        Tessarine::Core::Ref<D3D11::ConstantBuffer> buffer(new D3D11::ConstantBuffer());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would
        // not compile in a lambda that returns the buffer.
        EXPECT_TRUE(buffer->Create(sizeof(boxes)));
        if (void* data = buffer->Lock()) {
            std::memcpy(data, &boxes, sizeof(boxes));
            buffer->Unlock();
        }
        return buffer;
    };
    // The wall's z of -0.5 is (-0.5 + 1) / 2 = 0.25 in the grid, inside 0.2 to 0.3. The mirror
    // lies at 0.5 and its rays run towards smaller z, so they do not reach 0.6 to 0.7.
    const auto aroundWall = boxBuffer(0.2f, 0.3f), behindMirror = boxBuffer(0.6f, 0.7f);
    const auto spanned = frame(1.0f, aroundWall.Get()), missed = frame(1.0f, behindMirror.Get());
    EXPECT_GT(spanned[centre].g, dark[centre].g + 60) << "green " << spanned[centre].g;
    EXPECT_GT(spanned[centre].g, spanned[centre].r);
    EXPECT_NEAR(missed[centre].g, dark[centre].g, 3);
    octree.ReleaseBuffers();
    // The passes still hold jobs that point at the local node, octree and buffers, so the frame is
    // reset before those go out of scope.
    m_manager->ResetFrame();
}

} // namespace

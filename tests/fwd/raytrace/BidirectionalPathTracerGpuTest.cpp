// The path tracer over a built octree of a floor and a wall, its rays made
// by hand on the floor: ambient occlusion against CPU Monte Carlo of the
// same quads, direct light against the analytic point-light irradiance
// (zero in the wall's shadow), and the accumulation over traces and its
// restart.
#include "FwdTestSupport.h"

#include "fwd/raytrace/BidirectionalPathTracer.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/lights/LightRecord.h"
#include "support/PathTraceReference.h"

#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

// One ray as the tracer reads it (64 bytes).
struct PathTracerTestRay {
    float position[3];
    uint32_t location;
    float direction[3];
    uint32_t triangle;
    float colour[4];
    uint32_t reproject[4];
};
static_assert(sizeof(PathTracerTestRay) == 64);

const double kPathTracerFloorX[] = {-0.7, -0.3, 0.1, 0.35, 0.7};

class BidirectionalPathTracerGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_rays.Reset();
        m_count.Reset();
        for (auto& mesh : m_meshes) mesh.reset();
        FwdGpuFixture::TearDown();
    }

    // The floor (y = -0.5) and a wall at x = 0.2 up to y = 0.3, as world
    // triangles inside the octree's box [-box, box]^3, and the same as
    // quads of the given albedo; with a lamp, also an emissive square of
    // side 0.4 at y = 0 over the floor left of the wall (radiance albedo x
    // 2, a mesh and material of its own). Each floor point gets `copies`
    // rays feeding its slot.
    void BuildScene(Fwd::TriangleOctree& octree, float box = 1.0f, bool lamp = false, int copies = 1,
                    float albedo = 1.0f)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        const float quads[3][3][3] = {{{-0.9f, -0.5f, -0.9f}, {1.8f, 0, 0}, {0, 0, 1.8f}},
                                      {{0.2f, -0.5f, -0.9f}, {0, 0.8f, 0}, {0, 0, 1.8f}},
                                      {{-0.6f, 0.0f, -0.2f}, {0.4f, 0, 0}, {0, 0, 0.4f}}};
        const size_t meshes = lamp ? 2 : 1;
        for (size_t m = 0; m < meshes; ++m) {
            std::vector<float> points;
            std::vector<uint32_t> corners;
            for (size_t i = m == 0 ? 0 : 2; i < (m == 0 ? 2u : 3u); ++i) {
                const auto& q = quads[i];
                auto point = [&](float s, float t) {
                    points.insert(points.end(), {q[0][0] + s * q[1][0] + t * q[2][0],
                                                 q[0][1] + s * q[1][1] + t * q[2][1],
                                                 q[0][2] + s * q[1][2] + t * q[2][2], 1.0f});
                };
                const uint32_t base = uint32_t(points.size() / 4);
                point(0, 0);
                point(1, 0);
                point(1, 1);
                point(0, 1);
                corners.insert(corners.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                PtQuad quad{{q[0][0], q[0][1], q[0][2]}, {q[1][0], q[1][1], q[1][2]}, {q[2][0], q[2][1], q[2][2]}};
                quad.emission = m == 1 ? 2.0 : 0.0;
                quad.albedo = {albedo, albedo, albedo};
                m_reference.m_quads.push_back(quad);
            }
            m_meshes[m] = std::make_unique<TestMesh>();
            TestMesh& mesh = *m_meshes[m];
            mesh.geometry.m_positions = mesh.Make(points);
            mesh.geometry.m_indices = mesh.MakeIndices(corners);
            mesh.geometry.m_vertexCount = uint32_t(points.size() / 4);
            mesh.geometry.m_indexCount = uint32_t(corners.size());
            m_data[m].m_geometry = &mesh.geometry;
            m_data[m].m_material = &m_material[m];
            for (int c = 0; c < 3; ++c) m_material[m].m_colour[c] = albedo;
            m_material[m].m_luminosity = m == 1 ? 2.0f : 0.0f;
            ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data[m]), nullptr);
        }
        m_manager->PrepareFrame(m_context.get());
        m_context->m_world.SetScale(box, box, box);
        octree.Build(m_context.get(), m_manager, nullptr, nullptr, false, true);
        ASSERT_TRUE(octree.IsTraceable());
        ASSERT_EQ(octree.GetCapturedTriangleCount(), lamp ? 6u : 4u);

        // One ray a floor point, facing up, each feeding its own slot.
        std::vector<PathTracerTestRay> rays;
        for (int copy = 0; copy < copies; ++copy)
        for (double x : kPathTracerFloorX) {
            PathTracerTestRay r{};
            const float world[3] = {float(x), -0.5f, 0.0f};
            for (int k = 0; k < 3; ++k) r.position[k] = (world[k] / box + 1.0f) * 0.5f;
            r.location = uint32_t(rays.size() % std::size(kPathTracerFloorX));
            r.direction[1] = 1.0f;
            r.triangle = 0xFFFFFFFFu;
            for (float& c : r.colour) c = 1.0f;
            rays.push_back(r);
        }
        m_rays.Reset(new D3D11::StructuredBuffer());
        ASSERT_TRUE(m_rays->Create(uint32_t(rays.size()), 64, false, true, rays.data()));
        const uint32_t count[4] = {uint32_t(rays.size()), 0, 0, 0};
        m_count.Reset(new D3D11::StructuredBuffer());
        ASSERT_TRUE(m_count->Create(4, 4, false, true, count));
    }

    // The mean colour of each ray after the traces so far.
    std::vector<double> Means(Fwd::BidirectionalPathTracer& tracer, std::vector<double>* weights = nullptr)
    {
        const std::vector<uint32_t> sums = ReadBack<uint32_t>(tracer.GetOutputBuffer());
        std::vector<double> means;
        for (size_t i = 0; i + 3 < sums.size(); i += 4) {
            means.push_back(sums[i + 3] ? double(sums[i]) / double(sums[i + 3]) : -1.0);
            if (weights) weights->push_back(sums[i + 3] / 256.0);
        }
        return means;
    }

    void Trace(Fwd::BidirectionalPathTracer& tracer, Fwd::TriangleOctree& octree)
    {
        tracer.Trace(m_context.get(), m_manager, &octree, nullptr, m_rays.Get(), m_count.Get(), nullptr, 1.0f);
    }

    std::unique_ptr<TestMesh> m_meshes[2];
    Fwd::MeshRenderData m_data[2];
    Fwd::MaterialShadingState m_material[2];
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_rays;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_count;
    PathTraceReference m_reference;
};

} // namespace

TEST_F(BidirectionalPathTracerGpuTest, AmbientOcclusionMatchesCpuMonteCarlo)
{
    Fwd::TriangleOctree octree;
    BuildScene(octree);
    Fwd::BidirectionalPathTracer tracer;
    tracer.m_mode = Fwd::BidirectionalPathTracer::kAmbientOcclusion;
    tracer.m_ambientOcclusionRays = 64;
    for (int i = 0; i < 8; ++i) Trace(tracer, octree);
    std::vector<double> weights;
    const std::vector<double> gpu = Means(tracer, &weights);
    ASSERT_EQ(gpu.size(), std::size(kPathTracerFloorX));

    // The share of cosine-weighted directions that leave the scene.
    m_reference.m_ambient = {1, 1, 1};
    m_reference.m_maxBounces = 1;
    uint64_t rng = 11;
    for (size_t i = 0; i < gpu.size(); ++i) {
        EXPECT_EQ(weights[i], 512.0) << i; // 8 traces of 64 rays
        double open = 0;
        const int samples = 20000;
        for (int s = 0; s < samples; ++s)
            open += m_reference.Path({kPathTracerFloorX[i], -0.5, 0}, {0, 1, 0}, {1, 1, 1}, rng).x;
        EXPECT_NEAR(gpu[i], open / samples, 0.05) << "floor x " << kPathTracerFloorX[i];
    }
    // Nearer the wall, less is open, on both sides of it.
    EXPECT_LT(gpu[2], gpu[1]);
    EXPECT_LT(gpu[1], gpu[0]);
    EXPECT_LT(gpu[3], gpu[4]);
    // A restart empties the accumulators.
    tracer.ReleaseOutput();
    EXPECT_EQ(tracer.GetOutputBuffer(), nullptr);
    EXPECT_EQ(tracer.GetIterationCounter(), 1u);
    Trace(tracer, octree);
    std::vector<double> restarted;
    Means(tracer, &restarted);
    EXPECT_EQ(restarted[0], 64.0);
    octree.ReleaseBuffers();
}

TEST_F(BidirectionalPathTracerGpuTest, DirectLightMatchesThePointLightIrradiance)
{
    Fwd::TriangleOctree octree;
    BuildScene(octree);
    // An omni light right of the wall: points left of it are in its shadow.
    Tessarine::Scenegraph::LightRecord light;
    light.kind = 1;
    light.transform.SetTranslation(0.6f, 0.2f, 0.0f);
    light.DeriveMatrices();
    for (int c = 0; c < 3; ++c) light.colour[c] = 0.5f;
    light.colour[3] = 1.0f;
    light.innerAttenuation = 20.0f;
    light.attenuation = 30.0f;
    m_context->m_lights.PushBack(light);
    // A spot light and a directional one are not lit by this mode.
    Tessarine::Scenegraph::LightRecord sun = light;
    sun.kind = 0;
    m_context->m_lights.PushBack(sun);

    Fwd::BidirectionalPathTracer tracer;
    tracer.m_mode = Fwd::BidirectionalPathTracer::kDirectLighting;
    Trace(tracer, octree);
    EXPECT_EQ(tracer.GetLastLightCount(), 1u);
    const std::vector<double> gpu = Means(tracer);
    m_reference.m_light = {{0.6, 0.2, 0}, {0.5, 0.5, 0.5}, 20.0, 30.0, true};
    uint64_t rng = 5;
    for (size_t i = 0; i < gpu.size(); ++i) {
        const double expected = m_reference.Direct({kPathTracerFloorX[i], -0.5, 0}, {0, 1, 0}, rng).x;
        EXPECT_NEAR(gpu[i], expected, 0.01) << "floor x " << kPathTracerFloorX[i];
    }
    EXPECT_EQ(gpu[0], 0.0);  // behind the wall
    EXPECT_GT(gpu[4], 0.3);  // 0.5 x cos 45 degrees
    octree.ReleaseBuffers();
}

TEST_F(BidirectionalPathTracerGpuTest, LightPathsJoinedWithEyePathsMatchTheCpuPathTracer)
{
    // The floor and wall (albedo 0.8) under an omni light, in an octree box
    // of half extent 8, whose coarse voxels (0.25 a side) take in the floor
    // beside the wall and the wall's foot: many paths there are found both
    // by the eye paths' light samples and by joins with the light paths'
    // vertices. Traced bidirectionally with light paths and without, the
    // floor points' means agree with each other and with a CPU path tracer
    // of four bounces; the light paths change the samples.
    Fwd::TriangleOctree octree;
    constexpr int kCopies = 64, kTraces = 2;
    BuildScene(octree, 8.0f, false, kCopies, 0.8f);
    Tessarine::Scenegraph::LightRecord light;
    light.kind = 1;
    light.transform.SetTranslation(-0.2f, 0.1f, 0.0f);
    light.DeriveMatrices();
    for (int c = 0; c < 3; ++c) light.colour[c] = 0.5f;
    light.colour[3] = 1.0f;
    light.innerAttenuation = 20.0f;
    light.attenuation = 30.0f;
    m_context->m_lights.PushBack(light);
    m_reference.m_light = {{-0.2, 0.1, 0}, {0.5, 0.5, 0.5}, 20.0, 30.0, true};
    m_reference.m_maxBounces = 4;
    std::vector<double> withPaths, eyeOnly;
    for (bool lightPaths : {true, false}) {
        Fwd::BidirectionalPathTracer tracer;
        tracer.m_lightPaths = lightPaths;
        for (int i = 0; i < kTraces; ++i) Trace(tracer, octree);
        // One light path per ray.
        EXPECT_EQ(tracer.GetLastLightRays(), lightPaths ? kCopies * std::size(kPathTracerFloorX) : 0u);
        (lightPaths ? withPaths : eyeOnly) = Means(tracer);
    }
    ASSERT_GE(withPaths.size(), std::size(kPathTracerFloorX));
    ASSERT_GE(eyeOnly.size(), std::size(kPathTracerFloorX));
    uint64_t rng = 17;
    bool differ = false;
    for (size_t i = 0; i < std::size(kPathTracerFloorX); ++i) {
        PtVec sum;
        const int samples = 20000;
        for (int s = 0; s < samples; ++s)
            sum = sum + m_reference.Path({kPathTracerFloorX[i], -0.5, 0}, {0, 1, 0}, {1, 1, 1}, rng);
        const double expected = sum.x / samples;
        EXPECT_NEAR(withPaths[i], expected, 0.1 * expected + 0.01) << "light paths, floor x " << kPathTracerFloorX[i];
        EXPECT_NEAR(eyeOnly[i], expected, 0.1 * expected + 0.01) << "eye paths, floor x " << kPathTracerFloorX[i];
        differ = differ || withPaths[i] != eyeOnly[i];
    }
    EXPECT_TRUE(differ);
    octree.ReleaseBuffers();
}

TEST_F(BidirectionalPathTracerGpuTest, EmissiveSquareLightsTheFloorAsTheCpuPathTracer)
{
    // The floor and wall (albedo 0.8) lit only by an emissive square over
    // the floor left of the wall, in the octree box of half extent 8:
    // eye paths alone, eye paths joined with light paths leaving the
    // square, and direct lighting alone each come within a tenth of a CPU
    // path tracer of the same quads (four bounces, or one for direct
    // light). The floor under the square is well lit; right of the wall
    // only the bounces reach.
    Fwd::TriangleOctree octree;
    constexpr int kCopies = 64;
    BuildScene(octree, 8.0f, true, kCopies, 0.8f);
    struct Case {
        const char* name;
        int32_t mode;
        bool lightPaths;
        int bounces;
        int traces;
    };
    const Case cases[] = {
        {"eye paths", Fwd::BidirectionalPathTracer::kBidirectional, false, 4, 2},
        {"light paths", Fwd::BidirectionalPathTracer::kBidirectional, true, 4, 2},
        {"direct light", Fwd::BidirectionalPathTracer::kDirectLighting, false, 1, 4},
    };
    for (const Case& c : cases) {
        Fwd::BidirectionalPathTracer tracer;
        tracer.m_mode = c.mode;
        tracer.m_lightPaths = c.lightPaths;
        for (int i = 0; i < c.traces; ++i) Trace(tracer, octree);
        EXPECT_EQ(tracer.GetLastLightRays(), c.lightPaths ? kCopies * std::size(kPathTracerFloorX) : 0u) << c.name;
        const std::vector<double> gpu = Means(tracer);
        ASSERT_GE(gpu.size(), std::size(kPathTracerFloorX)) << c.name;
        m_reference.m_maxBounces = c.bounces;
        uint64_t rng = 23;
        std::vector<double> expected;
        for (size_t i = 0; i < std::size(kPathTracerFloorX); ++i) {
            PtVec sum;
            const int samples = 20000;
            for (int s = 0; s < samples; ++s)
                sum = sum + m_reference.Path({kPathTracerFloorX[i], -0.5, 0}, {0, 1, 0}, {1, 1, 1}, rng);
            expected.push_back(sum.x / samples);
            EXPECT_NEAR(gpu[i], expected[i], 0.1 * expected[i] + 0.01)
                << c.name << ", floor x " << kPathTracerFloorX[i];
        }
        EXPECT_GT(expected[1], 0.1) << c.name; // under the square
    }
    octree.ReleaseBuffers();
}

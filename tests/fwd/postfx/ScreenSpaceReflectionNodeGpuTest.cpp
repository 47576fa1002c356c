// Screen-space reflections: the node's inputs, envelopes and step, the
// built-in effect's passes, and a mirror tilted under a red wall, seen by
// the fixture's orthographic camera: every mirror pixel against a CPU march
// of the same ray through the same depths (the wall's colour where it hits,
// faded towards the top edge; the environment where the ray leaves the
// frame), "Minimum View Angle" 1 taking the environment everywhere, a step
// below 1 acting as 1, and a mirror material without reflections or an
// object outside "Affected Objects" left alone.

#include "FwdTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/postfx/ScreenSpaceReflectionNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::ScreenSpaceReflectionNode;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// The mirror: the plane through (0, 0, 3) whose normal is (0, sin a, -cos a)
// for a = 75 degrees, between y = -0.5 and 0. The wall: z = 4 above y = 0.
constexpr float kSsrTilt = 75.0f * 3.14159265f / 180.0f;
constexpr float kSsrWallZ = 4.0f;
// Blue is 0 here and 1 in the environment; ExpectMarch relies on that difference to tell a wall
// hit from a miss.
constexpr float kSsrWall[3] = {1.0f, 0.25f, 0.0f};
constexpr float kSsrEnvironment[3] = {0.25f, 0.5f, 1.0f};

// Solves the plane equation for z. The tangent of 75 degrees is about 3.73, so the mirror runs
// from z = 3 at y = 0 towards the camera, to about 1.13 at y = -0.5.
float SsrMirrorZ(float y)
{
    return 3.0f + y * std::tan(kSsrTilt);
}

// An integer hash that relies on unsigned wraparound. The mask keeps 31 bits, so dividing by 2^30
// and subtracting 1, as the march does, gives a value from -1 to 1.
uint32_t SsrHash(uint32_t x)
{
    x = (x << 13) ^ x;
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The frame's device depth at a pixel (the projection keeps z / 10).
float SsrDepthAt(int px, int py, int size)
{
    // Outside the frame counts as the far plane, the same as background, so a ray cannot hit
    // anything there.
    if (px < 0 || py < 0 || px >= size || py >= size) return 1.0f;
    // Rows count downwards while y points up, so the top row is near y = 1. The mirror's and the
    // wall's y ranges do not overlap, so y alone picks the surface.
    const float y = 1.0f - (py + 0.5f) / size * 2.0f;
    if (y > 0.0f) return kSsrWallZ * 0.1f;
    if (y > -0.5f) return SsrMirrorZ(y) * 0.1f;
    return 1.0f;
}

// The reflection a mirror pixel gets: the march of the effect, on the CPU.
void SsrExpectedReflection(int px, int py, int size, float step, float minZ, bool environment, float out[3])
{
    // For 75 degrees r comes to about (0, 0.5, 0.866): the ray climbs the frame and moves away
    // from the camera, towards the wall.
    const float s = std::sin(kSsrTilt), c = std::cos(kSsrTilt);
    // r = reflect((0, 0, 1), n) for n = (0, s, -c).
    const float r[3] = {0.0f, 2.0f * s * c, 1.0f - 2.0f * c * c};
    const float* env = environment ? kSsrEnvironment : nullptr;
    auto miss = [&] {
        for (int k = 0; k < 3; ++k) out[k] = env ? env[k] : 0.0f;
    };
    // With minZ = 1 this holds for any unit vector, so each pixel takes the miss colour before a
    // ray is set up.
    if (r[2] <= minZ) return miss();
    const float y = 1.0f - (py + 0.5f) / size * 2.0f;
    const float z = SsrMirrorZ(y);
    // The march runs in picture coordinates plus device depth, all three from 0 to 1 inside the
    // frame.
    const float start[3] = {(px + 0.5f) / size, (py + 0.5f) / size, z * 0.1f};
    // The same direction in those units: half for x and y, because the frame is two units wide, a
    // minus sign because picture rows grow downwards, and a tenth for z.
    const float delta[3] = {r[0] * 0.5f, -r[1] * 0.5f, r[2] * 0.1f};
    const float length = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1]);
    // Varies the step length per pixel between 0.95 and 1.05. The seed is the pixel's index in the
    // frame, so the result is repeatable.
    const float jitter = 1.0f + 0.05f * (float(SsrHash(uint32_t(py * size + px))) / 1073741824.0f - 1.0f);
    float d[3];
    // Scales the ray so that one step covers the given number of pixels on screen. With size 64
    // and step 3 and before the jitter, that is 3 / 64 = 0.047 of the picture, while the depth
    // grows by about 0.016.
    for (int k = 0; k < 3; ++k) d[k] = delta[k] * (step / size / length) * jitter;
    // Counts the steps until the ray leaves the unit cube through its nearest face. Axes without
    // movement, such as x here, are skipped, since they would divide by zero.
    float toLeave = 1e30f;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(d[k]) > 1e-12f) toLeave = std::min(toLeave, ((d[k] > 0 ? 1.0f : 0.0f) - start[k]) / d[k]);
    // Whole steps inside the cube, capped at one frame length (21 steps for size 64 and step 3)
    // and at 500. The lower clamp turns a start outside the cube into no steps at all.
    const int steps = int(std::clamp(std::min(std::floor(toLeave), std::floor(size / step)), 0.0f, 500.0f));
    float previous[3] = {start[0], start[1], start[2]};
    // Starts at 1 because step 0 is the mirror pixel itself, which would meet its own depth.
    for (int i = 1; i <= steps; ++i) {
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = start[k] + d[k] * float(i);
        const int ax = int(std::floor(p[0] * size)), ay = int(std::floor(p[1] * size));
        const float depth = SsrDepthAt(ax, ay, size);
        // View depth: ten times the device depth.
        const float behind = 10.0f * (p[2] - depth);
        // How far behind a surface the ray may be and still count as touching it: four steps'
        // worth of view depth plus one percent of the ray's own depth. It grows with the step so
        // that coarse marches do not slip through.
        const float thickness = 4.0f * std::fabs(10.0f * (p[2] - previous[2])) + 0.01f * std::fabs(10.0f * p[2]);
        // A hit needs the ray behind the stored depth, and either the surface was crossed during
        // this step or the ray is still within the thickness. A ray further behind passes on
        // underneath.
        if (depth < p[2] && (depth > std::min(previous[2], p[2] - 0.0001f) || behind < thickness)) {
            // The fraction of the step at which the ray reaches the surface depth. It refines the
            // position used for the edge fade; the colour still comes from the pixel at the end of
            // the step.
            const float along = std::clamp((depth - previous[2]) / d[2], 0.0f, 1.0f);
            const float uv[2] = {previous[0] + along * d[0], previous[1] + along * d[1]};
            // 0 for a ray straight away from the camera and 1 at the minimum angle. With minZ = 0
            // it is 1 - 0.866 = 0.134 for all mirror pixels, so no reflection is brighter than
            // 0.866 of the wall.
            const float fadeAngle = 1.0f - (r[2] - minZ) / (1.0f - minZ);
            float fadeEdge = 0.0f;
            for (float t : uv) {
                // The distance from the middle of the frame on each axis, squared: 0 at the centre
                // and 1 at the border. The larger of the two axes counts.
                const float e = std::clamp(2.0f * std::fabs(t - 0.5f), 0.0f, 1.0f);
                fadeEdge = std::max(fadeEdge, e * e);
            }
            const float keep = 1.0f - std::max(std::clamp(fadeAngle, 0.0f, 1.0f), fadeEdge);
            // A hit below the middle of the frame found the mirror itself, whose own colour is
            // black.
            const bool wall = 1.0f - (ay + 0.5f) / size * 2.0f > 0.0f;
            for (int k = 0; k < 3; ++k) out[k] = (wall ? kSsrWall[k] : 0.0f) * keep;
            return;
        }
        for (int k = 0; k < 3; ++k) previous[k] = p[k];
    }
    miss();
}

// Holds the scene and plays it through a reflection node. The render data point at the materials
// and meshes of the fixture, so a test can change a material between two frames.
class ScreenSpaceReflectionNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_mirrorMaterial = Material(1, 0, 0, 0, 1);
        m_wallMaterial = Material(0, kSsrWall[0], kSsrWall[1], kSsrWall[2], 0);
        const float s = std::sin(kSsrTilt), c = std::cos(kSsrTilt);
        m_mirror.geometry.m_positions =
            m_mirror.Make({-1, 0, SsrMirrorZ(0), 1, 1, 0, SsrMirrorZ(0), 1, -1, -0.5f, SsrMirrorZ(-0.5f), 1, 1, -0.5f, SsrMirrorZ(-0.5f), 1});
        // One normal for all four corners, pointing up and slightly back at the camera, which
        // keeps the reflected direction the same across the mirror.
        m_mirror.geometry.m_normals = m_mirror.Make({0, s, -c, 0, 0, s, -c, 0, 0, s, -c, 0, 0, s, -c, 0});
        m_wall.geometry.m_positions = m_wall.Make({-1, 1, kSsrWallZ, 1, 1, 1, kSsrWallZ, 1, -1, 0, kSsrWallZ, 1, 1, 0, kSsrWallZ, 1});
        m_wall.geometry.m_normals = m_wall.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
        for (TestMesh* mesh : {&m_mirror, &m_wall}) {
            // Corners 0 and 1 are the upper pair, 2 and 3 the lower pair, so the two triangles
            // share the diagonal from 1 to 2.
            mesh->geometry.m_indices = mesh->MakeIndices({0, 1, 2, 2, 1, 3});
            mesh->geometry.m_vertexCount = 4;
            mesh->geometry.m_indexCount = 6;
        }
        m_mirrorData.m_geometry = &m_mirror.geometry;
        m_mirrorData.m_material = &m_mirrorMaterial;
        m_wallData.m_geometry = &m_wall.geometry;
        m_wallData.m_material = &m_wallMaterial;
    }

    // A black polished metal with reflections, or an unlit coloured wall.
    static Tessarine::Fwd::MaterialShadingState Material(int32_t reflections, float r, float g, float b, int32_t lit)
    {
        Tessarine::Fwd::MaterialShadingState m;
        m.Reset();
        m.m_lit = lit;
        m.m_reflections = reflections;
        m.m_metallicness = 1.0f;
        m.m_roughness = 0.0f;
        m.m_specularity = 0.4f;
        m.m_colour[0] = r;
        m.m_colour[1] = g;
        m.m_colour[2] = b;
        m.m_colour[3] = 1.0f;
        for (float& s : m.m_specularColour) s = 1.0f;
        return m;
    }

    std::vector<Rgba> Play(ScreenSpaceReflectionNode& node, Tessarine::Fwd::EnvironmentMapNode* environment = nullptr)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        // From so far back the directions to all scene points are practically (0, 0, 1), which is
        // the view direction the CPU march assumes.
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_mirrorData), nullptr);
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_wallData), nullptr);
        if (environment) environment->Render(m_context.get(), m_manager);
        node.Render(m_context.get(), m_manager);
        RunFrame();
        return ReadPixels();
    }

    // Every mirror pixel against the CPU march; the rows of the hits, the
    // misses and the edge fade must each be seen.
    void ExpectMarch(const std::vector<Rgba>& pixels, float step, float minZ, bool environment)
    {
        int hits = 0, misses = 0, faded = 0;
        // These rows lie on the mirror and a few columns stand in for all. By the geometry, rays
        // from above about y = -0.37 reach the wall, while those from further down leave through
        // the top of the frame first.
        for (int py = 33; py < 47; ++py)
            for (int px = 0; px < int(kSize); px += 7) {
                float expected[3];
                SsrExpectedReflection(px, py, int(kSize), step, minZ, environment, expected);
                const Rgba p = Pixel(pixels, uint32_t(px), uint32_t(py));
                const int got[3] = {p.r, p.g, p.b};
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], std::min(255.0f, expected[k] * 255.0f), 2.0f)
                        << "pixel " << px << ", " << py << " channel " << k;
                // Red without blue can come from the wall alone: the environment has full blue and
                // a miss without a map is black.
                const bool wall = expected[0] > 0.0f && expected[2] == 0.0f;
                hits += wall;
                // The wall's red is 1 and the angle alone leaves 0.866 of it, so a value under 0.8
                // shows the edge fade at work.
                faded += wall && expected[0] < 0.8f;
                misses += !wall;
            }
        // At minimum angle 1 there are no hits to look for.
        if (minZ < 1.0f) {
            EXPECT_GT(hits, 0);
            EXPECT_GT(faded, 0);
        }
        EXPECT_GT(misses, 0);
    }

    Tessarine::Fwd::MaterialShadingState m_mirrorMaterial, m_wallMaterial;
    TestMesh m_mirror, m_wall;
    Tessarine::Fwd::MeshRenderData m_mirrorData, m_wallData;
};

TEST(ScreenSpaceReflectionNodeTest, InputsEnvelopesAndStep)
{
    ScreenSpaceReflectionNode node;
    Tessarine::Scenegraph::NodeInputList inputs;
    // At least two, because the fixed positions of the first two are what matters; the envelope
    // count below is exact.
    EXPECT_GE(node.GetNodeInputs(inputs), 2);
    EXPECT_STREQ(inputs[0]->GetName(), "Environment Map");
    EXPECT_STREQ(inputs[1]->GetName(), "Affected Objects");
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 5);
    const char* names[5] = {"Active", "Blend Amount", "Minimum View Angle", "Step Size", "Envmap Brightness"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(envelopes[i]->GetName(), names[i]);
    // Values from 1 up pass unchanged; fractions, zero and negative values all come back as 1.
    for (auto [value, step] : {std::pair{3.0f, 3.0f}, {1.0f, 1.0f}, {0.25f, 1.0f}, {0.0f, 1.0f}, {-2.0f, 1.0f}}) {
        node.m_stepSize.SetValue(value);
        EXPECT_EQ(node.GetStepSize(), step) << value;
    }
    EXPECT_EQ(node.GetEnvironmentCube(), nullptr);
}

TEST_F(ScreenSpaceReflectionNodeGpuTest, TheBuiltInEffectHasEveryPass)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(
        Tessarine::Fwd::BaseShader::CreateFromEmbedded(ScreenSpaceReflectionNode::kEffectName));
    ASSERT_TRUE(effect);
    for (const char* technique :
         {"DownsampleColourDepth", "AnalyseTiles", "TraceScreenSpaceReflection", "ApplyScreenSpaceReflection"})
        EXPECT_NE(effect->GetTechnique(technique), nullptr) << technique;
}

TEST_F(ScreenSpaceReflectionNodeGpuTest, TheMirrorShowsTheWallAsTheCpuMarchFindsIt)
{
    // One node serves the whole test and keeps its settings from step to step, so the order of the
    // parts matters.
    ScreenSpaceReflectionNode node;
    node.m_stepSize.SetValue(3.0f);
    node.m_envmapBrightness.SetValue(1.0f);
    // With no map linked, a ray that misses must add black.
    ExpectMarch(Play(node), 3.0f, 0.0f, false);

    // Misses take the linked environment map.
    const std::vector<float> texels = [] {
        std::vector<float> t;
        // All 8 x 4 texels have the same colour, so the expected value of a miss does not depend
        // on its direction.
        for (int i = 0; i < 32; ++i) t.insert(t.end(), {kSsrEnvironment[0], kSsrEnvironment[1], kSsrEnvironment[2], 1.0f});
        return t;
    }();
    Tessarine::Core::Ref<D3D11::Texture> image(new D3D11::Texture());
    ASSERT_TRUE(image->Create(8, 4, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(), 8 * 16,
                              Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    Tessarine::Fwd::EnvironmentMapNode environment;
    environment.SetSourceTexture(image.Get());
    environment.m_sampleQuality.SetValue(0.01f);
    node.m_environmentMap.AddLink(&environment);
    Play(node, &environment); // the cube is made in this frame's job, before the reflections
    ExpectMarch(Play(node, &environment), 3.0f, 0.0f, true);

    // A step below 1 is a step of 1.
    node.m_stepSize.SetValue(1.0f);
    const auto one = Play(node, &environment);
    ExpectMarch(one, 1.0f, 0.0f, true);
    node.m_stepSize.SetValue(0.25f);
    const auto quarter = Play(node, &environment);
    ASSERT_EQ(quarter.size(), one.size());
    // A tolerance of 0: the limited step must take the very same path, jitter included.
    for (size_t i = 0; i < one.size(); ++i)
        ASSERT_TRUE(NearBy(quarter[i], one[i], 0)) << "pixel " << i << ": " << quarter[i] << " against " << one[i];

    // "Minimum View Angle" 1: no ray is marched, every pixel takes the map.
    node.m_minimumViewAngle.SetValue(1.0f);
    ExpectMarch(Play(node, &environment), 1.0f, 1.0f, true);
}

TEST_F(ScreenSpaceReflectionNodeGpuTest, OnlyReflectiveMaterialOfTheAffectedObjectsReceives)
{
    ScreenSpaceReflectionNode node;
    node.m_stepSize.SetValue(3.0f);
    const auto reflected = Play(node);
    const Rgba hit = Pixel(reflected, 32, 34);
    // Stops the test here if there is no reflection, because the two darkness checks below would
    // then pass without proving anything.
    ASSERT_GT(hit.r, 40) << "the wall is reflected";

    m_mirrorMaterial.m_reflections = 0;
    EXPECT_LE(Pixel(Play(node), 32, 34).r, 1) << "no reflections on the material";
    // Put back so that the next check depends on the object list alone.
    m_mirrorMaterial.m_reflections = 1;

    Tessarine::Fwd::ObjectNode elsewhere;
    // While the list was empty the mirror received reflections. One linked object turns the list
    // into a filter, and the mirror does not belong to that object.
    node.m_affectedObjects.AddLink(&elsewhere);
    EXPECT_LE(Pixel(Play(node), 32, 34).r, 1) << "the mirror is not an affected object";
}

} // namespace

// The photon visualiser's emission and trace stages, run by the node over a
// one-cell test octree holding a mirror floor: two omni lights each emit
// ten photons in one execution. A photon sent downwards hits the floor
// (one segment, recorded by its first path), bounces and leaves the grid
// (one exit segment per path); one sent upwards leaves at once (one
// segment). The expected count comes from the same hash of the photon's
// seed on the CPU. Every path counted is traced: the second light's photons
// are there too, not only the first NUMPATHSPERRAY x n paths.
#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/raytrace/PhotonVisualiserNode.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
using Tessarine::Core::Ref;

namespace {

// The shaders' integer hash, a value in [-1, 1).
float PhotonTraceHash(uint32_t n)
{
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return float(n & 0x7FFFFFFFu) * (1.0f / 1073741824.0f) - 1.0f;
}

struct PhotonTraceLine {
    float start[3];
    float end[3];
    float startColour[4];
    float endColour[4];
};

struct PhotonTraceTriangle {
    float v[3][3];
    float uv[6];
    uint32_t material, objectTriangle, colour[3], normal[3], objectIndex;
};
static_assert(sizeof(PhotonTraceTriangle) == 96);

class PhotonTraceGpuTest : public FwdGpuFixture {};

TEST_F(PhotonTraceGpuTest, EveryEmittedPhotonOfEveryLightIsTracedOffTheFloor)
{
    Fwd::ShaderInclude include;
    Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/photon-trace.fx");
    ASSERT_TRUE(effect->CreateFromSource("PhotonTraceTest.fx", source.c_str(), source.size(), &include, nullptr, 0))
            << effect->GetErrors();

    // The floor y = 0.2 across the grid, facing up.
    constexpr float kFloor = 0.2f;
    // 2 x 20 x 4 = 160 paths: more than four paths for the last light's
    // twenty photons, rounded up to whole groups of 64, would cover.
    constexpr uint32_t kPaths = 4, kPerLamp = 20;
    std::vector<PhotonTraceTriangle> floor(2);
    const float corners[4][3] = {{0, kFloor, 0}, {0, kFloor, 1}, {1, kFloor, 1}, {1, kFloor, 0}};
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) floor[t].v[i][j] = corners[order[t][i]][j];
    TestMesh buffers;
    auto* triangles = new D3D11::StructuredBuffer();
    ASSERT_TRUE(triangles->Create(2, 96, false, false, floor.data()));
    buffers.buffers.emplace_back(triangles);

    namespace OC = Fwd::ObjectCompute;
    OC::Bind(effect.Get(), "TESTTRIANGLES", triangles);
    OC::BindUInt(effect.Get(), "TESTTRIANGLECOUNT", 2);

    Tessarine::Scenegraph::LightNode lampA, lampB;
    const float lampX[2] = {0.3f, 0.7f};
    Tessarine::Scenegraph::LightNode* lamps[2] = {&lampA, &lampB};
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    m_context->m_time = 1.0f;
    m_context->m_deltaTime = 0.1f;
    for (int k = 0; k < 2; ++k) {
        Tessarine::Scenegraph::LightRecord record;
        record.kind = 1;
        record.position = Tessarine::Core::Vector3(lampX[k], 0.5f, 0.5f);
        record.colour[0] = record.colour[1] = record.colour[2] = record.colour[3] = 1.0f;
        record.lightNode = lamps[k];
        m_context->m_lights.PushBack(record);
    }

    Fwd::PhotonVisualiserNode node;
    node.SetShader(effect.Get());
    node.m_lightNodes.AddLink(&lampA);
    node.m_lightNodes.AddLink(&lampB);
    node.m_maxPhotons = 64;
    node.m_maxNumBounces = 2;
    node.m_numPathsPerRay = kPaths;
    node.m_emissionActive.SetDefault(1.0f);
    node.m_emissionRate.SetDefault(200.0f); // twenty photons a light in the 0.1 s step
    node.m_roughnessScale.SetDefault(0.0f); // a mirror: both paths of a photon agree
    node.m_growRate.SetDefault(1000.0f);
    node.m_fadeStartTime.SetDefault(10.0f);
    node.m_fadeDuration.SetDefault(1.0f);
    for (Tessarine::Scenegraph::Envelope* e : {&node.m_emissionActive, &node.m_emissionRate, &node.m_roughnessScale,
                                               &node.m_growRate, &node.m_fadeStartTime, &node.m_fadeDuration})
        e->Evaluate(0.0f);

    Fwd::TriangleOctree octree;
    node.SimulatePhotons(m_context.get(), octree, m_manager);
    // The grid is the world; the test octree is one cell.
    const Tessarine::Core::Matrix44 identity;
    for (const char* name : {"WORLDTOGRIDTRANSFORM", "GRIDTOWORLDTRANSFORM"})
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(name)) p->SetMatrix(identity);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VOXELRESOLUTION")) p->SetUInt3(1, 1, 1);
    OC::BindUInt(effect.Get(), "BRICKSIZE", 1);
    // The first execution borrowed and cleared the buffers with the
    // matrices unset; start again from a released node with them set.
    node.ReleaseFrameResources();
    node.SimulatePhotons(m_context.get(), octree, m_manager);

    // The CPU's photons: seeds 0..19 from the first lamp, 20..39 from the
    // second, each sent along normalise(H(s + 17), H(s + 191), H(s + 1337));
    // one that meets the floor inside the grid makes its first segment and
    // an exit segment for each of its paths.
    struct Expected {
        bool hits;
        float at[3];
    };
    std::vector<Expected> photons;
    int expected = 0;
    for (uint32_t s = 0; s < 2 * kPerLamp; ++s) {
        const float d[3] = {PhotonTraceHash(s + 17), PhotonTraceHash(s + 191), PhotonTraceHash(s + 1337)};
        const float origin[3] = {lampX[s / kPerLamp], 0.5f, 0.5f};
        Expected e{false, {0, 0, 0}};
        if (d[1] < 0.0f) {
            const float t = (kFloor - origin[1]) / d[1];
            for (int c = 0; c < 3; ++c) e.at[c] = origin[c] + d[c] * t;
            e.hits = e.at[0] >= 0.0f && e.at[0] <= 1.0f && e.at[2] >= 0.0f && e.at[2] <= 1.0f;
        }
        expected += e.hits ? int(kPaths) + 1 : 1;
        if (e.hits) photons.push_back(e);
    }
    ASSERT_NE(node.GetLightCountBuffer(), nullptr);
    const std::vector<uint32_t> count = ReadStructuredBuffer<uint32_t>(node.GetLightCountBuffer());
    EXPECT_EQ(int(count[0]), expected);

    // Segment k's line starts where it starts; its light sits where it ends.
    ASSERT_NE(node.GetLineBuffer(), nullptr);
    ASSERT_NE(node.GetLightBuffer(), nullptr);
    const std::vector<PhotonTraceLine> lines = ReadStructuredBuffer<PhotonTraceLine>(node.GetLineBuffer());
    const std::vector<float> lights = ReadStructuredBuffer<float>(node.GetLightBuffer());
    int fromLamp[2] = {0, 0};
    size_t matched = 0;
    for (int i = 0; i < expected && i < int(lines.size()); ++i) {
        const PhotonTraceLine& l = lines[i];
        for (int k = 0; k < 2; ++k)
            fromLamp[k] += std::fabs(l.start[0] - lampX[k]) < 1e-4f && std::fabs(l.start[1] - 0.5f) < 1e-4f;
        const float* end = &lights[size_t(i) * 12 + 4];
        if (std::fabs(l.start[1] - 0.5f) > 1e-4f) continue;
        for (const Expected& e : photons)
            if (std::fabs(end[0] - e.at[0]) < 1e-3f && std::fabs(end[1] - e.at[1]) < 1e-3f &&
                std::fabs(end[2] - e.at[2]) < 1e-3f) {
                ++matched;
                // First hits dim from white to 0.9 at the floor.
                EXPECT_NEAR(l.startColour[0], 1.0f, 1e-5f);
                EXPECT_NEAR(l.endColour[0], 0.9f, 1e-5f);
            }
    }
    // Each photon's first segment starts at its lamp: twenty from each.
    EXPECT_EQ(fromLamp[0], int(kPerLamp));
    EXPECT_EQ(fromLamp[1], int(kPerLamp));
    EXPECT_EQ(matched, photons.size());
}

} // namespace

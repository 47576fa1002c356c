// The CSG raytracer's cut rules on the GPU, over a one-cell octree that
// lists every triangle: a solid box and a cut box (object index 35, whose
// bit is 35 mod 32 = 3) that reaches into the solid one's front. Rays along
// +z in grid space; the expected surface of each is worked out by hand from
// the rules: a ray through both boxes stops on the cut's inner (back) wall,
// one through the cut alone passes through, one that misses the cut sees
// the solid box's front, and without the cut bit the cut box is solid.
#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
using Tessarine::Core::Ref;

namespace {

constexpr uint32_t kCSGNoHit = 0xFFFFFFFFu;

struct CSGTestTriangle {
    float v[3][3];
    float uv[6];
    uint32_t material, objectTriangle, colour[3], normal[3], objectIndex;
};
static_assert(sizeof(CSGTestTriangle) == 96);

struct CSGTestRayRecord {
    float origin[4];
    float direction[4];
};

// The twelve triangles of a box, every one wound so that
// cross(v1 - v0, v2 - v0) points out; face f = axis x 2 + (1 for the
// positive side), triangles 2f and 2f + 1.
void CSGAddBox(std::vector<CSGTestTriangle>& out, const std::array<float, 3>& lo, const std::array<float, 3>& hi,
               uint32_t objectIndex)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            std::array<std::array<float, 3>, 4> c{};
            for (int k = 0; k < 4; ++k) {
                c[k][axis] = side ? hi[axis] : lo[axis];
                c[k][u] = (k == 1 || k == 2) ? hi[u] : lo[u];
                c[k][w] = (k >= 2) ? hi[w] : lo[w];
            }
            const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : tris) {
                CSGTestTriangle tri{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) tri.v[i][j] = c[t[i]][j];
                float e1[3], e2[3];
                for (int j = 0; j < 3; ++j) {
                    e1[j] = tri.v[1][j] - tri.v[0][j];
                    e2[j] = tri.v[2][j] - tri.v[0][j];
                }
                const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
                if ((n[axis] > 0) != (side == 1))
                    for (int j = 0; j < 3; ++j) std::swap(tri.v[1][j], tri.v[2][j]);
                tri.colour[0] = tri.colour[1] = tri.colour[2] = 0xFFFFFFFFu;
                tri.objectIndex = objectIndex;
                out.push_back(tri);
            }
        }
}

class CSGTraceGpuTest : public FwdGpuFixture {};

TEST_F(CSGTraceGpuTest, RaysStopOnTheInnerWallOfTheCutAndPassThroughItElsewhere)
{
    Fwd::ShaderInclude include;
    Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/csg-trace.fx");
    ASSERT_TRUE(effect->CreateFromSource("CSGTraceTest.fx", source.c_str(), source.size(), &include, nullptr, 0))
            << effect->GetErrors();

    std::vector<CSGTestTriangle> triangles;
    CSGAddBox(triangles, {0.3f, 0.3f, 0.3f}, {0.7f, 0.7f, 0.7f}, 0);    // solid: triangles 0..11
    CSGAddBox(triangles, {0.2f, 0.4f, 0.1f}, {0.5f, 0.6f, 0.45f}, 35); // cut: triangles 12..23
    // The box and face a triangle belongs to.
    auto faceOf = [](uint32_t index) { return index == kCSGNoHit ? -1 : int(index / 2); };
    constexpr int kSolidFront = 4, kCutFront = 6 + 4, kCutBack = 6 + 5;

    struct Case {
        float x, y;
        uint32_t mask;
        int face;
        float distance;
        const char* what;
    };
    const Case cases[] = {
            {0.6f, 0.5f, 1u << 3, kSolidFront, 0.3f, "beside the cut: the solid front"},
            {0.4f, 0.5f, 1u << 3, kCutBack, 0.45f, "through both: the cut's inner wall"},
            {0.25f, 0.5f, 1u << 3, -1, 0.0f, "through the cut alone: nothing"},
            {0.4f, 0.35f, 1u << 3, kSolidFront, 0.3f, "below the cut: the solid front"},
            {0.4f, 0.5f, 0u, kCutFront, 0.1f, "no cut objects: the box is solid"},
            {0.4f, 0.5f, 1u << 4, kCutFront, 0.1f, "another object's bit: still solid"},
    };
    std::vector<CSGTestRayRecord> rays;
    for (const Case& c : cases) rays.push_back({{c.x, c.y, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}});

    TestMesh buffers;
    auto* triangleBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(triangleBuffer->Create(uint32_t(triangles.size()), 96, false, false, triangles.data()));
    buffers.buffers.emplace_back(triangleBuffer);

    namespace OC = Fwd::ObjectCompute;
    OC::Bind(effect.Get(), "TESTTRIANGLES", triangleBuffer);
    OC::BindUInt(effect.Get(), "TESTTRIANGLECOUNT", uint32_t(triangles.size()));
    OC::BindUInt(effect.Get(), "TESTRAYCOUNT", 1);
    OC::BindUInt(effect.Get(), "BRICKSIZE", 1);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VOXELRESOLUTION")) p->SetUInt3(1, 1, 1);
    // One ray per dispatch, each with its own mask.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Ref<D3D11::StructuredBuffer> ray(new D3D11::StructuredBuffer());
        ASSERT_TRUE(ray->Create(1, sizeof(CSGTestRayRecord), false, false, &rays[i]));
        Ref<D3D11::StructuredBuffer> hits(new D3D11::StructuredBuffer());
        ASSERT_TRUE(hits->Create(1, 8, false, true, nullptr));
        OC::Bind(effect.Get(), "TESTRAYS", ray.Get());
        OC::Bind(effect.Get(), "RWTESTHITS", hits.Get());
        OC::BindUInt(effect.Get(), "CUTOBJECTIDMASK", c.mask);
        ASSERT_TRUE(OC::Run(effect.Get(), "TraceCSGRays", 1));
        const std::vector<float> out = ReadStructuredBuffer<float>(hits.Get());
        ASSERT_EQ(out.size(), 2u);
        uint32_t hit = 0;
        std::memcpy(&hit, &out[0], 4);
        EXPECT_EQ(faceOf(hit), c.face) << c.what;
        if (c.face >= 0) {
            EXPECT_NEAR(out[1], c.distance, 2e-4f) << c.what;
        }
    }
}

} // namespace

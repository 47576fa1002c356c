// Bounding-box hierarchy on the GPU: the uploaded buffers hold the records
// the CPU build made, the material buffer the layer's first surfaces, and a
// test effect walking the node and triangle buffers without a stack finds
// the closest triangle of 4,096 random rays exactly as testing every
// triangle does.

#include "FwdTestSupport.h"

#include "d3d11/ConstantBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/raytrace/BoundingBoxHierarchy.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "support/RayTriangleReference.h"

#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::BoundingBoxHierarchy;
namespace RayRef = TessTest::RayReference;

namespace {

class BoundingBoxHierarchyGpuTest : public FwdGpuFixture {};

TEST_F(BoundingBoxHierarchyGpuTest, TheBuffersHoldTheRecordsAndRandomRaysHitWhatTestingEveryTriangleHits)
{
    // The soup is built from plain arrays with no layer, so nothing here passes a surface. Each of
    // its 3,000 triangles has three corners of its own, which is where the 9,000 vertices expected
    // below come from.
    const RayRef::Mesh soup = RayRef::TriangleSoup(3000, 0.1f, 11);
    BoundingBoxHierarchy h;
    h.BuildHierarchy(soup.positions.data(), uint32_t(soup.positions.size() / 3), soup.indices.data(), soup.Triangles());
    ASSERT_TRUE(h.Upload());

    // The same record makers give the expected bytes, so this compares the upload and not the
    // build. The sizes 40 and 80 are written out because they are the strides a shader reading
    // these buffers has to agree with.
    const auto nodes = h.MakeNodeRecords(), leaves = h.MakeLeafRecords();
    const auto triangles = h.MakeTriangleRecords();
    struct Expected {
        const char* name;
        D3D11::StructuredBuffer* buffer;
        const void* data;
        size_t count, size;
    } expected[] = {
        {"nodes", h.GetNodeBuffer(), nodes.data(), nodes.size(), 40},
        {"leaves", h.GetLeafBuffer(), leaves.data(), leaves.size(), 40},
        {"triangles", h.GetTriangleBuffer(), triangles.data(), triangles.size(), 80},
    };
    for (const Expected& e : expected) {
        ASSERT_NE(e.buffer, nullptr) << e.name;
        EXPECT_EQ(e.buffer->GetElementSize(), e.size) << e.name;
        // The byte count is asserted before the comparison, so memcmp stays inside both arrays.
        const std::vector<uint8_t> bytes = ReadBack<uint8_t>(e.buffer);
        ASSERT_EQ(bytes.size(), e.count * e.size) << e.name;
        EXPECT_EQ(std::memcmp(bytes.data(), e.data, bytes.size()), 0) << e.name;
    }
    ASSERT_NE(h.GetVertexBuffer(), nullptr);
    EXPECT_EQ(h.GetVertexBuffer()->GetElementCount(), 9000u);
    ASSERT_NE(h.GetMaterialBuffer(), nullptr);
    // 4,608 bytes hold 32 records of 144 bytes, and the size is the same although this mesh
    // brought no surfaces.
    EXPECT_EQ(h.GetMaterialBuffer()->GetSize(), 4608u);

    Tessarine::Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(new Tessarine::Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/raytrace/hierarchy-rays.fx");
    ASSERT_TRUE(effect->CreateFromSource("HierarchyRays.fx", source.c_str(), source.size(), &include, nullptr, 0))
        << effect->GetErrors();

    const std::vector<RayRef::Ray> rays = RayRef::RandomRays(4096, 12);
    std::vector<float> packed;
    // Eight floats a ray, 32 bytes: the origin with w = 1, then the direction with w = 0. This
    // order and the element size given to Make below must change together.
    for (const RayRef::Ray& ray : rays)
        packed.insert(packed.end(), {ray.origin[0], ray.origin[1], ray.origin[2], 1.0f, ray.direction[0],
                                     ray.direction[1], ray.direction[2], 0.0f});
    namespace Compute = Tessarine::Fwd::ObjectCompute;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> rayBuffer(Compute::Make(4096, 32, packed.data()));
    Tessarine::Core::Ref<D3D11::StructuredBuffer> answers(Compute::Make(4096, 16, nullptr, true));
    ASSERT_TRUE(rayBuffer && answers);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    Compute::Bind(effect.Get(), "BVHNODEBUFFER", h.GetNodeBuffer());
    Compute::Bind(effect.Get(), "BVHTRIANGLEBUFFER", h.GetTriangleBuffer());
    Compute::Bind(effect.Get(), "RAYBUFFER", rayBuffer.Get());
    Compute::Bind(effect.Get(), "RWANSWERBUFFER", answers.Get());
    ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("TraceHierarchyRays")));
    // 4096 / 64 gives 64 groups, so a group has to answer 64 rays for every ray to get its answer.
    effect->DispatchAllPasses(*m_context, 4096 / 64, 1, 1);
    const std::vector<float> got = ReadBack<float>(answers.Get());
    ASSERT_EQ(got.size(), 4096u * 4);

    size_t hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const RayRef::Hit want = RayRef::ClosestHit(soup, rays[i]);
        // The first float of an answer carries the bits of an integer slot, so it is copied as
        // bits; converting the float's value would give a wrong number.
        int32_t slot;
        std::memcpy(&slot, &got[i * 4], 4);
        // The triangle buffer is in leaf order, while the reference counts triangles as the mesh
        // lists them, so a valid slot goes through the triangle order first. A negative slot stays
        // as it is and matches a miss; a slot past the end also stays, and can never equal a real
        // triangle.
        const int32_t triangle = slot >= 0 && uint32_t(slot) < h.GetNumTriangles() ? int32_t(h.GetTriangleOrder()[size_t(slot)]) : slot;
        ASSERT_EQ(triangle, want.triangle) << "ray " << i << " slot " << slot << " at " << got[i * 4 + 1] << ", want " << want.distance;
        if (want.triangle < 0) continue;
        ++hits;
        EXPECT_NEAR(got[i * 4 + 1], want.distance, 1e-4f) << "ray " << i;
    }
    // Rays that miss on both sides agree too, so this keeps the test from passing with hardly any
    // hits.
    EXPECT_GT(hits, 1000u);
    RunFrame();
}

} // namespace

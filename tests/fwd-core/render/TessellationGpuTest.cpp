// Tessellated drawing: a geometry drawn as 3-control-point patches through
// hull and domain stages; the domain shader counts the vertices the
// tessellator made, and the patches cover their triangles.
#include "GeometryTestSupport.h"

#include "d3d11/ShaderParam.h"

using namespace TessTest;

namespace {

class TessellationGpuTest : public FwdGpuFixture {};

TEST_F(TessellationGpuTest, PatchVerticesAreCountedBack)
{
    Ref<Fwd::BaseShader> shader = LoadTestEffect("fwd/tessellation-count.fx");
    ASSERT_TRUE(shader->SetTechnique(shader->GetTechnique("Patches")));
    Ref<D3D11::StructuredBuffer> count(new D3D11::StructuredBuffer());
    ASSERT_TRUE(count->Create(1, 4, false, true, nullptr));
    shader->GetVariableByName("Count")->SetUnorderedAccessView(count->GetUnorderedAccessView());
    // Two patches over four control points; the first control point's x, y
    // are the pixel corner of the patch's triangle.
    Ref<Fwd::BaseGeometry> patches = MakeGeometry({2, 2, 0, 0, 0, 0, 0, 0, 0, 34, 34, 0}, {0, 1, 2, 3, 1, 2},
                                                  Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, 2);
    // Integer partitioning of a triangle: the edges' points, then the inner
    // rings (factor 3: one ring of 3; factor 4: a ring of 6 and the centre).
    struct Case {
        float factor;
        uint32_t verticesPerPatch;
    } cases[] = {{1, 3}, {3, 12}, {4, 19}};
    for (const Case& c : cases) {
        m_target->Clear(0, 0, 0, 0);
        const uint32_t zero[4] = {};
        Context()->ClearUnorderedAccessViewUint(count->GetUnorderedAccessView(), zero);
        shader->GetVariableByName("TessFactor")->SetFloat(c.factor);
        EXPECT_TRUE(patches->Render(m_context.get(), shader));
        const std::vector<uint8_t> bytes = ReadBuffer(count->GetBuffer());
        uint32_t vertices = 0;
        std::memcpy(&vertices, bytes.data(), 4);
        EXPECT_EQ(vertices, 2 * c.verticesPerPatch) << "factor " << c.factor;
        // Each patch covers the pixel centres inside its right triangle of
        // legs 24 (24 × 23 / 2), whatever the factor: no gaps, no overlaps.
        EXPECT_EQ(CountNear(ReadPixels(), Rgba{255, 255, 255, 255}, 0, 0, kSize, kSize), 2u * 24u * 23u / 2u)
            << "factor " << c.factor;
    }
}

} // namespace

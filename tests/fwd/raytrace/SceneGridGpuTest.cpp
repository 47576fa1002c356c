// Scene grid on the GPU: the frame's triangles captured into the grid's own
// triangle buffer (in grid space) and sorted into cells as the CPU
// reference sorts the captured triangles.

#include "FwdTestSupport.h"

#include "fwd/raytrace/SceneGrid.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "support/HistopyramidReference.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace TessTest;
using Tessarine::Fwd::SceneGrid;

namespace {

class SceneGridGpuTest : public FwdGpuFixture {};

TEST_F(SceneGridGpuTest, CapturedTrianglesFillTheGridsBufferAndItsCells)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(Tessarine::Fwd::BaseShader::CreateFromEmbedded("RayGridShader.fx"));
    ASSERT_TRUE(effect);
    // 200 small triangles inside the box (-1, -1, -1)..(1, 1, 1).
    std::mt19937 random(9);
    std::uniform_real_distribution<float> place(-0.8f, 0.8f), edge(-0.1f, 0.1f);
    std::vector<float> points;
    std::vector<uint32_t> corners;
    for (uint32_t t = 0; t < 200; ++t) {
        const float a[3] = {place(random), place(random), place(random)};
        for (int j = 0; j < 3; ++j) {
            corners.push_back(uint32_t(points.size() / 4));
            for (int c = 0; c < 3; ++c) points.push_back(j == 0 ? a[c] : a[c] + edge(random));
            points.push_back(1.0f);
        }
    }
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    TestMesh mesh;
    mesh.geometry.m_positions = mesh.Make(points);
    mesh.geometry.m_indices = mesh.MakeIndices(corners);
    mesh.geometry.m_vertexCount = mesh.geometry.m_indexCount = uint32_t(corners.size());
    Tessarine::Fwd::MaterialShadingState material;
    Tessarine::Fwd::MeshRenderData data;
    data.m_geometry = &mesh.geometry;
    data.m_material = &material;
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &data), nullptr);
    m_manager->PrepareFrame(m_context.get());
    m_context->m_world.SetIdentity();

    SceneGrid grid;
    grid.SetEffect(effect.Get());
    grid.AddEntry(nullptr, 64, 64, 0, 1, 200);
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    grid.GatherObjects(m_manager, nullptr, box); // clears: nothing linked
    EXPECT_EQ(grid.GetTriangleCount(), 0u);
    grid.AddEntry(nullptr, 64, 64, 0, 1, 200);
    grid.PackAtlas();
    grid.BuildTriangles(m_context.get(), m_manager, 16);
    ASSERT_EQ(grid.GetCapturedTriangleCount(), 200u);
    ASSERT_NE(grid.GetTriangleBuffer(), nullptr);
    EXPECT_FLOAT_EQ(grid.GetGridTransform().m[0][0], 1.0f / 2.1f);

    // The grid's records: grid-space corners of the world triangles.
    const std::vector<float> words = ReadBack<float>(grid.GetTriangleBuffer());
    ASSERT_GE(words.size(), 200u * 20);
    std::vector<float> captured;
    for (uint32_t t = 0; t < 200; ++t) {
        const float* r = &words[t * 20];
        for (int j = 0; j < 3; ++j)
            for (int c = 0; c < 3; ++c) captured.push_back(r[c] + (j == 1 ? r[3 + c] : j == 2 ? r[6 + c] : 0.0f));
    }
    // Each world triangle is found, in grid space, among the captured ones.
    size_t found = 0;
    for (uint32_t t = 0; t < 200; ++t) {
        const float gx = (points[t * 12] + 1.05f) / 2.1f, gy = (points[t * 12 + 1] + 1.05f) / 2.1f;
        for (uint32_t k = 0; k < 200; ++k)
            if (std::fabs(captured[k * 9] - gx) < 1e-4f && std::fabs(captured[k * 9 + 1] - gy) < 1e-4f) {
                ++found;
                break;
            }
    }
    EXPECT_EQ(found, 200u);

    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    const Histopyramid::Grid want = Histopyramid::Build(captured, lo, hi, 0.0f, 16);
    const std::vector<uint32_t> pyramid = ReadBack<uint32_t>(grid.GetCells().m_pyramid),
                                occupancy = ReadBack<uint32_t>(grid.GetCells().m_occupancy);
    ASSERT_GE(pyramid.size(), want.pyramid.size());
    // Corners near a cell boundary may round either way on the GPU: the
    // totals agree within a few, most cells exactly.
    size_t same = 0;
    for (uint32_t c = 0; c < 16 * 16 * 16; ++c) same += occupancy[c] == want.cellTriangles[c].size();
    EXPECT_GE(same, 4096u - 8u);
    const uint32_t top = uint32_t(want.pyramid.size() - 1);
    EXPECT_NEAR(double(pyramid[top]), double(want.pyramid[top]), 8.0);
    m_manager->ResetFrame();
}

} // namespace

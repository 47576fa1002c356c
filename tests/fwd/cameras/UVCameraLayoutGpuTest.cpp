// Objects seen through a UV camera are drawn at their texture coordinates:
// u across the target from the left, v down from the top, each mirrored by
// the camera's flips, wherever the object stands in the world (a lens
// frustum does not cull it). A triangle covering the top-left corner of
// texture space lands in the corner that the flips choose.
#include "FwdTestSupport.h"

#include "fwd/cameras/UVCameraNode.h"
#include "fwd/render/MeshRenderElement.h"

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

class UVCameraLayoutGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_camera = std::make_unique<Fwd::UVCameraNode>();
        // Far off to the side of any lens, facing the other way.
        m_triangle.geometry.m_positions =
            m_triangle.Make({50, 20, -30, 1, 52, 20, -30, 1, 50, 22, -30, 1});
        m_triangle.geometry.m_uvs = m_triangle.Make({0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0});
        m_triangle.geometry.m_indices = m_triangle.MakeIndices({0, 1, 2});
        m_triangle.geometry.m_vertexCount = 3;
        m_triangle.geometry.m_indexCount = 3;
        m_data.m_geometry = &m_triangle.geometry;
        m_data.m_material = &m_material;
        const float bounds[6] = {50, 20, -30, 52, 22, -30};
        std::copy(bounds, bounds + 6, m_data.m_bounds);
    }
    void TearDown() override
    {
        m_triangle.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    std::vector<Rgba> Draw(int32_t flipX, int32_t flipY)
    {
        auto* uv = static_cast<Fwd::UVCameraNode*>(m_camera.get());
        uv->m_flipX = flipX;
        uv->m_flipY = flipY;
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }

    TestMesh m_triangle;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
};

TEST_F(UVCameraLayoutGpuTest, FlipsChooseTheCorner)
{
    // Pixel centres 8 texels in from each corner of the 64 x 64 target.
    const int near = 8, far = int(kSize) - 9;
    struct Case {
        int32_t flipX, flipY;
        int coveredX, coveredY;
    } cases[] = {{0, 0, near, near}, {1, 0, far, near}, {0, 1, near, far}, {1, 1, far, far}};
    for (const Case& c : cases) {
        const std::vector<Rgba> pixels = Draw(c.flipX, c.flipY);
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (int y : {near, far})
            for (int x : {near, far}) {
                const bool covered = x == c.coveredX && y == c.coveredY;
                const Rgba& p = pixels[size_t(y) * kSize + size_t(x)];
                EXPECT_EQ(p.r > 128, covered) << "flip " << c.flipX << c.flipY << " at " << x << "," << y << ": "
                                              << p.r << "," << p.g << "," << p.b;
            }
        // The triangle's long edge runs along the diagonal of its quarter.
        const int inX = c.flipX ? int(kSize) - 1 - 2 : 2, inY = c.flipY ? int(kSize) - 1 - 28 : 28;
        EXPECT_GT(pixels[size_t(inY) * kSize + size_t(inX)].r, 128) << "flip " << c.flipX << c.flipY;
    }
}

} // namespace

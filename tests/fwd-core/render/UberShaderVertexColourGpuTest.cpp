// Vertex colours drawn by the default uber shader: a square whose left
// points are red and right points green, its colours handed over as packed
// words (red in the lowest byte) or as float4 records, shows red on the
// left and green on the right, times the material's colour. Without
// colours, or with a buffer of neither layout, it shows the material's
// colour alone. Every way a draw can name its points (unindexed, through
// structured indices, through an index buffer, through a corner list)
// reads each vertex's own point.

#include "FwdTestSupport.h"

#include "d3d11/IndexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/EffectRenderElement.h"

#include <algorithm>

using namespace TessTest;

namespace {

class UberShaderVertexColourGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_square.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // The square over the middle of the view, drawn with those colours.
    std::vector<Rgba> DrawSquare(D3D11::StructuredBuffer* colours, const float material[4])
    {
        Fwd::BaseGeometry& g = m_square.geometry;
        g.m_positions = m_square.Make({-0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, -0.5f, -0.5f, 1, 1, 0.5f, -0.5f, 1, 1});
        g.m_indices = m_square.MakeIndices({0, 1, 2, 2, 1, 3});
        g.m_vertexCount = 4;
        g.m_indexCount = 6;
        g.m_colours = colours;
        return Draw(g, material);
    }

    std::vector<Rgba> Draw(Fwd::BaseGeometry& g, const float material[4])
    {
        const float background[4] = {0, 0, 0.25f, 1};
        BeginFrame({0, 1}, background);
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_context->m_materialState = Fwd::MaterialShadingState();
        std::copy(material, material + 4, m_context->m_materialState.m_colour);
        EXPECT_NE(m_manager->AddUberShaderRenderElement(m_context.get(), &g, m_manager->GetDefaultUberShader()),
                  nullptr);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }

    D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, false, data));
        m_square.buffers.emplace_back(buffer);
        return buffer;
    }

    TestMesh m_square;
};

TEST_F(UberShaderVertexColourGpuTest, EitherLayoutOfVertexColoursMultipliesTheMaterialColour)
{
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u;
    const uint32_t words[4] = {red, green, red, green};
    const float records[16] = {1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    const float pairs[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1}, half[4] = {0.5f, 1, 1, 1};
    const struct {
        const char* what;
        D3D11::StructuredBuffer* colours;
        const float* material;
        Rgba left, right;
    } cases[] = {
        {"packed words", MakeBuffer(4, 4, words), white, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"float4 records", MakeBuffer(4, 16, records), white, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"times the material", MakeBuffer(4, 4, words), half, {128, 0, 0, 255}, {0, 255, 0, 255}},
        {"no colours", nullptr, half, {128, 255, 255, 255}, {128, 255, 255, 255}},
        {"two floats a point: not colours", MakeBuffer(4, 8, pairs), white, {255, 255, 255, 255},
         {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        const std::vector<Rgba> pixels = DrawSquare(c.colours, c.material);
        // Columns 17 and 46 of 64 lie a twentieth of the square in from its
        // edges, where the colours are within 5% of their points'.
        EXPECT_PRED3(NearBy, Pixel(pixels, 17, 32), c.left, 20) << c.what << " " << Pixel(pixels, 17, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 46, 32), c.right, 20) << c.what << " " << Pixel(pixels, 46, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 64, 255}), 2) << c.what;
    }
}

// The square's points: 0 upper left and 2 lower left red, 1 upper right
// and 3 lower right green; its triangles 0 1 2 (the upper left half) and
// 2 1 3. A vertex that read another vertex's point, or a corner list that
// went unread, would move a triangle or swap its colours.
TEST_F(UberShaderVertexColourGpuTest, EveryRouteToAPointReadsThatPointsColour)
{
    const float white[4] = {1, 1, 1, 1};
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u;
    const std::vector<float> points = {-0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, -0.5f, -0.5f, 1, 1, 0.5f, -0.5f, 1, 1};
    const uint32_t colours[4] = {red, green, red, green};
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3};
    const Rgba redPixel{255, 0, 0, 255}, greenPixel{0, 255, 0, 255}, background{0, 0, 64, 255};
    enum Route { kUnindexed, kStructuredIndices, kIndexBuffer, kCornerList, kSecondCornerOnly };
    const struct {
        const char* what;
        Route route;
        Rgba left, right;
    } cases[] = {
        {"unindexed, a point per vertex", kUnindexed, redPixel, greenPixel},
        {"through structured indices", kStructuredIndices, redPixel, greenPixel},
        {"through an index buffer", kIndexBuffer, redPixel, greenPixel},
        {"through a corner list, the second triangle first", kCornerList, redPixel, greenPixel},
        {"through a corner list naming the second triangle only", kSecondCornerOnly, background, greenPixel},
    };
    for (const auto& c : cases) {
        TestMesh mesh;
        Fwd::BaseGeometry& g = mesh.geometry;
        Tessarine::Core::Ref<D3D11::IndexBuffer> indexBuffer;
        if (c.route == kUnindexed) {
            std::vector<float> corners;
            std::vector<uint32_t> cornerColours;
            for (const uint32_t i : indices) {
                corners.insert(corners.end(), points.begin() + 4 * i, points.begin() + 4 * i + 4);
                cornerColours.push_back(colours[i]);
            }
            g.m_positions = mesh.Make(corners);
            g.m_colours = mesh.MakeIndices(cornerColours);
            g.m_vertexCount = 6;
        } else {
            g.m_positions = mesh.Make(points);
            g.m_colours = mesh.MakeIndices({colours, colours + 4});
            g.m_vertexCount = 4;
            g.m_indices = mesh.MakeIndices(indices);
            g.m_indexCount = 6;
        }
        if (c.route == kIndexBuffer) {
            indexBuffer = Tessarine::Core::Ref<D3D11::IndexBuffer>(new D3D11::IndexBuffer());
            ASSERT_TRUE(indexBuffer->Create(uint32_t(indices.size() * 4), false, indices.data(), false));
            g.SetIndexBuffer(indexBuffer.Get());
        }
        if (c.route == kCornerList || c.route == kSecondCornerOnly) {
            const std::vector<uint32_t> list =
                c.route == kCornerList ? std::vector<uint32_t>{3, 4, 5, 0, 1, 2} : std::vector<uint32_t>{3, 4, 5};
            g.m_cornerList = mesh.MakeIndices(list);
            g.m_cornerPoints = mesh.MakeIndices(indices);
            g.m_cornerCount = uint32_t(list.size());
        }
        const std::vector<Rgba> pixels = Draw(g, white);
        EXPECT_PRED3(NearBy, Pixel(pixels, 17, 32), c.left, 20) << c.what << " " << Pixel(pixels, 17, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 46, 32), c.right, 20) << c.what << " " << Pixel(pixels, 46, 32);
        g.SetIndexBuffer(nullptr);
    }
}

} // namespace

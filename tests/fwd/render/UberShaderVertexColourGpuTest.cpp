// Vertex colours drawn by the default uber shader: a square whose left
// points are red and right points green, its colours handed over as packed
// words (red in the lowest byte) or as float4 records, shows red on the
// left and green on the right, times the material's colour. Without
// colours, or with a buffer of neither layout, it shows the material's
// colour alone.

#include "FwdTestSupport.h"

#include "fwd/geometry/BaseGeometry.h"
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

} // namespace

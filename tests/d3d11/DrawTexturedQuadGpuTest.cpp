// Textured quads: the quad covers the viewport upright, the fit rules'
// scales and offsets shrink and move it, rectangles grow upward with the
// source's v flipped to match, and the untextured and alpha techniques blend
// as they should. Pixels are read back from a 64 × 64 target; two frames are
// also checked whole against golden images.
#include "DrawTestSupport.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "core/math/Vector4.h"
#include "d3d11/DrawTexturedQuad.h"

using namespace TessTest;
using Tessarine::Core::Colour;
using Tessarine::Core::Vector2;
using Tessarine::Core::Vector4;

namespace {

const Rgba kQuadRed{255, 0, 0, 255}, kQuadGreen{0, 255, 0, 255}, kQuadBlue{0, 0, 255, 255}, kQuadWhite{255, 255, 255, 255};
const Rgba kQuadNothing{0, 0, 0, 0};

class DrawTexturedQuadGpuTest : public DrawGpuFixture {
protected:
    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_quad.Reset(new D3D11::DrawTexturedQuad());
        ASSERT_TRUE(m_quad->Create());
        ASSERT_NE(m_quad->GetShader(), nullptr);
        ASSERT_EQ(m_quad->GetShader()->GetTechniqueCount(), 9u) << m_quad->GetShader()->GetErrors();
        // 2 × 2 texels: red, green over blue, white (row 0 at the top).
        m_texture = MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
        ASSERT_NE(m_texture, nullptr);
    }
    void TearDown() override
    {
        Context()->ClearState(); // the effect's input layouts go with the quad
        m_texture.Reset();
        m_quad.Reset();
        DrawGpuFixture::TearDown();
    }
    Ref<D3D11::DrawTexturedQuad> m_quad;
    Ref<D3D11::Texture> m_texture;
};

TEST_F(DrawTexturedQuadGpuTest, UnitQuadCoversTheViewportUpright)
{
    m_quad->DrawQuad(m_texture, Vector2(1, 1), Vector2(0, 0), false, Colour(0, 0, 0, 1));
    const auto pixels = ReadPixels();
    ExpectQuadrants(pixels, kQuadRed, kQuadGreen, kQuadBlue, kQuadWhite);
    EXPECT_EQ(CountNear(pixels, kQuadNothing, 0, 0, kSize, kSize), 0u) << "every pixel is covered";
}

TEST_F(DrawTexturedQuadGpuTest, FitScalesAndOffsetsPlaceTheQuad)
{
    struct Case {
        Vector2 scale, offset;
        uint32_t x0, y0, x1, y1; // the covered pixels
    };
    const Case cases[] = {
        {{1, 0.5f}, {0, 0}, 0, 16, 64, 48},     // keep aspect of a wide frame: bars above and below
        {{0.5f, 1}, {0, 0}, 16, 0, 48, 64},     // a tall frame: bars left and right
        {{0.5f, 0.5f}, {0, 0}, 16, 16, 48, 48}, // source pixels of a frame half the size
        {{1, 1}, {0.5f, 0}, 0, 0, 48, 64},      // offset moves the quad left by a quarter of the target
        {{1, 1}, {0, -0.5f}, 0, 0, 64, 48},     // a negative y offset moves it up
    };
    for (const Case& c : cases) {
        m_target->Clear(0, 0, 0, 0);
        m_quad->DrawQuad(m_texture, c.scale, c.offset, false, Colour(0, 0, 0, 1));
        const auto pixels = ReadPixels();
        const size_t covered = size_t(c.x1 - c.x0) * (c.y1 - c.y0);
        EXPECT_EQ(CountNear(pixels, kQuadNothing, c.x0, c.y0, c.x1, c.y1), 0u)
            << "scale " << c.scale.x << ", " << c.scale.y << " offset " << c.offset.x << ", " << c.offset.y;
        EXPECT_EQ(CountNear(pixels, kQuadNothing, 0, 0, kSize, kSize), size_t(kSize) * kSize - covered)
            << "scale " << c.scale.x << ", " << c.scale.y << " offset " << c.offset.x << ", " << c.offset.y;
    }
    // The wide case keeps the picture upright inside its band.
    m_target->Clear(0, 0, 0, 0);
    m_quad->DrawQuad(m_texture, Vector2(1, 0.5f), Vector2(0, 0), false, Colour(0, 0, 0, 1));
    const auto pixels = ReadPixels();
    EXPECT_PRED2(Near, Pixel(pixels, 16, 20), kQuadRed);
    EXPECT_PRED2(Near, Pixel(pixels, 48, 44), kQuadWhite);
}

TEST_F(DrawTexturedQuadGpuTest, PointAndLinearSampling)
{
    // Black and white side by side: point sampling keeps a hard edge in the
    // middle, linear sampling blends across it.
    Ref<D3D11::Texture> edge = MakeTexture(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    ASSERT_NE(edge, nullptr);
    m_quad->DrawQuad(edge, Vector2(1, 1), Vector2(0, 0), false, Colour(0, 0, 0, 1));
    auto pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 31, 10).r, 0);
    EXPECT_EQ(Pixel(pixels, 32, 10).r, 255);
    m_quad->DrawQuad(edge, Vector2(1, 1), Vector2(0, 0), true, Colour(0, 0, 0, 1));
    pixels = ReadPixels();
    EXPECT_NEAR(Pixel(pixels, 31, 10).r, 124, 4);
    EXPECT_NEAR(Pixel(pixels, 32, 10).r, 131, 4);
    EXPECT_EQ(Pixel(pixels, 0, 10).r, 0);
    EXPECT_EQ(Pixel(pixels, 63, 10).r, 255);
    EXPECT_TRUE(MatchesGolden("golden/textured-quad-linear", Bytes(pixels), kSize, kSize));
}

TEST_F(DrawTexturedQuadGpuTest, SourceAndDestinationRectangles)
{
    // A full copy is upright.
    m_quad->DrawSourceRect(m_texture, Vector4(0, 0, 1, 1), Vector4(0, 0, 1, 1), 0);
    ExpectQuadrants(ReadPixels(), kQuadRed, kQuadGreen, kQuadBlue, kQuadWhite);

    // Destination coordinates grow upward: (0, 0)-(0.5, 0.5) is the bottom
    // left quarter, where the whole picture lands upright.
    m_target->Clear(0, 0, 0, 0);
    m_quad->DrawSourceRect(m_texture, Vector4(0, 0, 1, 1), Vector4(0, 0, 0.5f, 0.5f), 0);
    auto pixels = ReadPixels();
    EXPECT_PRED2(Near, Pixel(pixels, 8, 40), kQuadRed);
    EXPECT_PRED2(Near, Pixel(pixels, 24, 56), kQuadWhite);
    EXPECT_EQ(CountNear(pixels, kQuadNothing, 0, 0, kSize, kSize), size_t(kSize) * kSize * 3 / 4);

    // Source coordinates are flipped the same way: (0, 0)-(0.5, 0.5) is the
    // bottom-left texel.
    m_target->Clear(0, 0, 0, 0);
    m_quad->DrawSourceRect(m_texture, Vector4(0, 0, 0.5f, 0.5f), Vector4(0, 0, 1, 1), 0);
    EXPECT_EQ(CountNear(ReadPixels(), kQuadBlue, 0, 0, kSize, kSize), size_t(kSize) * kSize);
}

TEST_F(DrawTexturedQuadGpuTest, ClearAlphaKeepsColourAndSetsAlphaToOne)
{
    m_target->Clear(0.2f, 0.4f, 0.6f, 0.0f);
    m_quad->ClearAlpha(Vector2(0.5f, 1), Vector2(0, 0), Colour(1, 0, 0, 1));
    const auto pixels = ReadPixels();
    EXPECT_EQ(CountNear(pixels, {51, 102, 153, 255}, 16, 0, 48, kSize, 1), size_t(32) * kSize);
    EXPECT_PRED2(Near, Pixel(pixels, 4, 4), (Rgba{51, 102, 153, 0})) << "outside the quad nothing changes";
}

TEST_F(DrawTexturedQuadGpuTest, UntexturedQuadAndRectBlendByAlpha)
{
    m_target->Clear(0, 0, 1, 1);
    m_quad->DrawUntexturedQuad(Vector2(1, 1), Vector2(0, 0), Colour(1, 0, 0, 0.5f));
    EXPECT_PRED2(Near, Pixel(ReadPixels(), 5, 5), (Rgba{128, 0, 128, 255}));

    m_target->Clear(0, 0, 0, 1);
    m_quad->DrawUntexturedRect(Vector4(0.5f, 0.5f, 1, 1), Colour(0, 1, 0, 1));
    const auto pixels = ReadPixels();
    ExpectQuadrants(pixels, {0, 0, 0, 255}, kQuadGreen, {0, 0, 0, 255}, {0, 0, 0, 255});
}

TEST_F(DrawTexturedQuadGpuTest, TransformedQuadIsTintedAndBlended)
{
    m_target->Clear(0, 0, 0, 1);
    Tessarine::Core::Matrix44 transform;
    transform.SetScale(0.5f, 0.5f, 1);
    transform.m[3][0] = 0.5f; // right half, then a quarter of the width further
    m_quad->DrawQuadTransformed(m_texture, transform, Colour(1, 1, 1, 0.5f), 0, Colour(0, 0, 0, 1));
    const auto pixels = ReadPixels();
    // The quad spans x 32..64 and y 16..48, its texels at half strength.
    EXPECT_PRED2(Near, Pixel(pixels, 40, 20), (Rgba{128, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(pixels, 56, 44), (Rgba{128, 128, 128, 255}));
    EXPECT_PRED2(Near, Pixel(pixels, 20, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(pixels, 40, 8), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(MatchesGolden("golden/textured-quad-transformed", Bytes(pixels), kSize, kSize));
}

TEST_F(DrawTexturedQuadGpuTest, SecondCreateIsRefused)
{
    LogCapture log;
    D3D11::Shader* before = m_quad->GetShader();
    EXPECT_FALSE(m_quad->Create());
    EXPECT_TRUE(HasRecord(log, 1, "", "DrawTexturedQuad already created."));
    EXPECT_EQ(m_quad->GetShader(), before);
}

TEST_F(DrawTexturedQuadGpuTest, WithoutCreateNothingIsDrawn)
{
    Ref<D3D11::DrawTexturedQuad> empty(new D3D11::DrawTexturedQuad());
    empty->DrawQuad(m_texture, Vector2(1, 1), Vector2(0, 0), false, Colour(0, 0, 0, 1));
    empty->DrawUntexturedRect(Vector4(0, 0, 1, 1), Colour(1, 1, 1, 1));
    EXPECT_EQ(CountNear(ReadPixels(), kQuadNothing, 0, 0, kSize, kSize), size_t(kSize) * kSize);
}

} // namespace

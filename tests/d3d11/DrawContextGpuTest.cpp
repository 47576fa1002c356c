// The draw context's primitives in a pixel-projected 64 × 64 target: filled,
// gradient and textured rectangles with every blend mode, line lists in
// batches, thick lines, polygons past the largest buffer, textures made from
// pixels, and SDF text through the font cache.
#include "DrawTestSupport.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "d3d11/DrawContext.h"

#include <cmath>

using namespace TessTest;
using D3D11::DrawContext;
using Tessarine::Core::Colour;
using Tessarine::Core::Vector2;
using Tessarine::Core::Vector3;
using Tessarine::Core::Vector4;

namespace {

const Rgba kBlack{0, 0, 0, 0};
const Colour kRed(1, 0, 0, 1);

class DrawContextGpuTest : public DrawGpuFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the device and target that the draw context
        // works with.
        DrawGpuFixture::SetUp();
        m_draw = new DrawContext();
        // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs, possibly
        // with m_draw still null.
        ASSERT_TRUE(m_draw->Create());
        ASSERT_NE(m_draw->GetShader(), nullptr);
        ASSERT_EQ(m_draw->GetShader()->GetTechniqueCount(), 6u) << m_draw->GetShader()->GetErrors();
        // One unit is one pixel with y pointing down, so pixel (x, y) has its centre at (x + 0.5,
        // y + 0.5). The coordinates and counts in the tests rest on this.
        m_draw->SetPixelProjection(0, 0, float(kSize), float(kSize));
        m_draw->SetScissorRect(0, 0, kSize, kSize);
    }
    void TearDown() override
    {
        Context()->ClearState(); // the effect's input layouts go with the context
        if (m_draw) m_draw->Release();
        DrawGpuFixture::TearDown();
    }
    // Pixels with any colour in [x0, x1) × [y0, y1).
    size_t Painted(const std::vector<Rgba>& pixels, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                   int threshold = 0)
    {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                const Rgba p = Pixel(pixels, x, y);
                // One channel above the threshold is enough, alpha included, so opaque black
                // counts as painted. A threshold above 0 leaves out faint edge pixels.
                n += p.r > threshold || p.g > threshold || p.b > threshold || p.a > threshold;
            }
        return n;
    }
    size_t PaintedAll(const std::vector<Rgba>& pixels, int threshold = 0)
    {
        return Painted(pixels, 0, 0, kSize, kSize, threshold);
    }

    DrawContext* m_draw = nullptr;
};

TEST_F(DrawContextGpuTest, RectanglesFillExactlyTheirPixels)
{
    m_draw->DrawRect(Vector2(8, 8), Vector2(24, 20), kRed);
    auto pixels = ReadPixels();
    // The right and bottom edges are exclusive: columns 8 to 23 and rows 8 to 19. The count inside
    // the box and the equal count over the whole target together show that no pixel lies outside
    // it.
    EXPECT_EQ(CountNear(pixels, {255, 0, 0, 255}, 8, 8, 24, 20, 0), 16u * 12);
    EXPECT_EQ(PaintedAll(pixels), 16u * 12);

    // Corners may come in any order; the depth variant draws the same.
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawRectAtDepth(Vector3(40, 60, 0.5f), Vector2(32, 50), Colour(0, 1, 0, 1));
    pixels = ReadPixels();
    EXPECT_EQ(CountNear(pixels, {0, 255, 0, 255}, 32, 50, 40, 60, 0), 8u * 10);
    EXPECT_EQ(PaintedAll(pixels), 8u * 10);

    // Half-transparent colour over black: colour scaled, alpha added.
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawRect(Vector2(0, 0), Vector2(64, 64), Colour(0, 0, 1, 0.5f));
    // Blue is 255 × 0.5, about 128. Alpha is added unscaled; multiplied by itself it would come
    // out near 64.
    EXPECT_PRED2(Near, Pixel(ReadPixels(), 30, 30), (Rgba{0, 0, 128, 128}));
}

TEST_F(DrawContextGpuTest, GradientRectangles)
{
    // Equal colours look like a plain rectangle.
    m_draw->DrawGradientRect(Vector2(8, 8), Vector2(24, 20), kRed, kRed);
    auto pixels = ReadPixels();
    EXPECT_EQ(CountNear(pixels, {255, 0, 0, 255}, 8, 8, 24, 20, 0), 16u * 12);
    EXPECT_EQ(PaintedAll(pixels), 16u * 12);

    // Top colour on A's edge, bottom colour on B's, blended between.
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawGradientRect(Vector2(0, 0), Vector2(64, 64), Colour(1, 0, 0, 1), Colour(0, 0, 1, 1));
    pixels = ReadPixels();
    // Colours are taken at pixel centres, so the first row is already 0.5 / 64 of the way down:
    // red 255 × 0.992 = 253 and blue 2. The last row mirrors it.
    EXPECT_PRED2(Near, Pixel(pixels, 32, 0), (Rgba{253, 0, 2, 255}));
    EXPECT_PRED2(Near, Pixel(pixels, 32, 63), (Rgba{2, 0, 253, 255}));
    // Row 32 has its centre at 32.5 / 64, just past the middle, so red is slightly below half and
    // blue slightly above.
    EXPECT_NEAR(Pixel(pixels, 32, 32).r, 126, 3);
    EXPECT_NEAR(Pixel(pixels, 32, 32).b, 129, 3);
}

TEST_F(DrawContextGpuTest, LineListsInBatchesOf128)
{
    // A horizontal line through the middle of row 10.
    const Vector2 line[2] = {Vector2(4, 10.5f), Vector2(60, 10.5f)};
    m_draw->DrawLines(line, 1, kRed);
    auto pixels = ReadPixels();
    // The line spans 56 pixels; the lower bound leaves room for how its ends are rasterised. Rows
    // 9 and 11 are not judged, for the same reason.
    EXPECT_GE(Painted(pixels, 4, 10, 60, 11), 50u);
    EXPECT_EQ(Painted(pixels, 0, 0, kSize, 9) + Painted(pixels, 0, 12, kSize, kSize), 0u);

    // 129 lines: one batch of 128 (medium ring) and one of 1 (small ring).
    std::vector<Vector2> many;
    for (uint32_t i = 0; i < 129; ++i) {
        const float y = 0.5f + float(i % 64);
        many.push_back(Vector2(0, y));
        many.push_back(Vector2(64, y));
    }
    // Read here rather than assumed, since earlier draws have already moved the rings. The
    // expected values wrap at 64 small and 16 medium buffers.
    const uint32_t small = m_draw->GetCursor(DrawContext::kSmallRing);
    const uint32_t medium = m_draw->GetCursor(DrawContext::kMediumRing);
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawLines(many.data(), 129, Colour(0, 1, 0, 1));
    EXPECT_EQ(m_draw->GetCursor(DrawContext::kSmallRing), (small + 1) % 64);
    EXPECT_EQ(m_draw->GetCursor(DrawContext::kMediumRing), (medium + 1) % 16);
    EXPECT_GT(PaintedAll(ReadPixels()), 64u * 60) << "every row has its line";

    // No lines: nothing drawn, no buffer taken.
    m_draw->DrawLines(many.data(), 0, kRed);
    // The same values as after the 129 lines: an empty list must return before it takes a buffer.
    EXPECT_EQ(m_draw->GetCursor(DrawContext::kSmallRing), (small + 1) % 64);
    EXPECT_EQ(m_draw->GetCursor(DrawContext::kMediumRing), (medium + 1) % 16);

    // 3D lines through the same matrices (z within the clip range).
    m_target->Clear(0, 0, 0, 0);
    // x = 10.5 runs through the centres of column 10, and the 60 rows from 2 to 61 are crossed.
    const Vector3 line3[2] = {Vector3(10.5f, 2, 0.5f), Vector3(10.5f, 62, 0.5f)};
    m_draw->DrawLines3D(line3, 1, kRed);
    pixels = ReadPixels();
    EXPECT_GE(Painted(pixels, 10, 2, 11, 62), 55u);
    EXPECT_EQ(Painted(pixels, 12, 0, kSize, kSize), 0u);
}

TEST_F(DrawContextGpuTest, ThickLinesFollowTheirPath)
{
    // An L: right along y = 16, then down along x = 48; half width 4.
    const Vector4 path[2] = {Vector4(8, 16, 48, 16), Vector4(48, 16, 48, 56)};
    m_draw->DrawThickLines(path, 2, kRed, 4);
    const auto pixels = ReadPixels();
    // Half width 4 makes the leg cover rows 12 to 19. The box checked stays one pixel inside that
    // and clear of the ends, so each pixel in it must be fully red.
    EXPECT_EQ(CountNear(pixels, {255, 0, 0, 255}, 10, 13, 40, 19, 0), 30u * 6) << "the first leg";
    EXPECT_EQ(CountNear(pixels, {255, 0, 0, 255}, 45, 26, 51, 54, 0), 6u * 28) << "the second leg";
    EXPECT_EQ(Painted(pixels, 0, 24, 40, kSize), 0u) << "nothing below the first leg";
    EXPECT_EQ(Painted(pixels, 0, 0, kSize, 10), 0u) << "nothing above it";
    // The corner square has 64 pixels; asking for more than 40 proves a joint without fixing its
    // shape.
    EXPECT_GT(Painted(pixels, 44, 12, 52, 20), 40u) << "the corner is joined";

    m_target->Clear(0, 0, 0, 0);
    const uint32_t large = m_draw->GetCursor(DrawContext::kLargeRing);
    m_draw->DrawThickLines(path, 0, kRed, 4);
    EXPECT_EQ(PaintedAll(ReadPixels()), 0u);
    // A path without segments must not use up a buffer of the large ring.
    EXPECT_EQ(m_draw->GetCursor(DrawContext::kLargeRing), large);
}

TEST_F(DrawContextGpuTest, PolygonsAsFansInBatches)
{
    // Two points span no triangle, so nothing may be drawn.
    const Vector2 two[2] = {Vector2(0, 0), Vector2(64, 64)};
    m_draw->DrawPolygon(two, 2, kRed);
    EXPECT_EQ(PaintedAll(ReadPixels()), 0u);

    // One triangle: the lower-left half of a square.
    const Vector2 triangle[3] = {Vector2(0, 0), Vector2(0, 64), Vector2(64, 64)};
    m_draw->DrawPolygon(triangle, 3, kRed);
    auto pixels = ReadPixels();
    // Row y paints columns 0 to y: 2,016 pixels lie strictly below the diagonal and 64 on it,
    // 2,080 in all.
    EXPECT_EQ(Painted(pixels, 0, 0, kSize, kSize), size_t(64 * 64 / 2 + 32));
    EXPECT_PRED2(Near, Pixel(pixels, 5, 60), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PaintedAll(pixels) - Painted(pixels, 0, 0, kSize, kSize), 0u);
    EXPECT_EQ(Pixel(pixels, 60, 5).a, 0);

    // A disc of 1,000 points: 998 triangles, more than one buffer holds.
    std::vector<Vector2> circle;
    for (int i = 0; i < 1000; ++i) {
        // The points go once round a circle of radius 24 about the target's centre; the last is
        // not a repeat of the first, as the fan needs no closing point.
        const float a = float(i) * 2.0f * float(M_PI) / 1000.0f;
        circle.push_back(Vector2(32 + 24 * std::cos(a), 32 + 24 * std::sin(a)));
    }
    const uint32_t large = m_draw->GetCursor(DrawContext::kLargeRing);
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawPolygon(circle.data(), uint32_t(circle.size()), Colour(0, 0, 1, 1));
    // The cursor moves once per batch, modulo the 16 buffers of the large ring.
    EXPECT_EQ(m_draw->GetCursor(DrawContext::kLargeRing), (large + 2) % 16) << "two batches";
    pixels = ReadPixels();
    size_t inside = 0, outside = 0, inDisc = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Distance of the pixel's centre from the disc's centre. Pixels between 23 and 25 are
            // not judged, because the edge at radius 24 runs through them.
            const float r = std::hypot(float(x) + 0.5f - 32, float(y) + 0.5f - 32);
            const bool blue = Near(Pixel(pixels, x, y), {0, 0, 255, 255});
            // The comma keeps both counts under the one if: inDisc is how many pixels should be
            // blue, inside how many are. A missing triangle would leave a wedge and make them
            // differ.
            if (r < 23) inDisc++, inside += blue;
            if (r > 25) outside += Pixel(pixels, x, y).a != 0;
        }
    EXPECT_EQ(inside, inDisc) << "the whole disc, including the triangles of the second batch";
    EXPECT_EQ(outside, 0u);
}

TEST_F(DrawContextGpuTest, TexturesFromPixelsAndTheirLookUps)
{
    const uint8_t rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // The arguments are the id, the name, the pixels, the width and height, and the bits per
    // pixel. The rows hold red and green, then blue and white.
    auto* fromRgb = static_cast<D3D11::Texture*>(m_draw->CreateTexture(7, "checker", rgb, 2, 2, 24));
    ASSERT_NE(fromRgb, nullptr);
    EXPECT_EQ(fromRgb->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(fromRgb->GetName(), "checker");
    const uint8_t rgba[4] = {10, 20, 30, 40};
    // A second texture may reuse a name as long as its id differs; both are kept, and only the
    // look-up by name has to choose.
    Tessarine::Core::BaseTexture* fromRgba = m_draw->CreateTexture(8, "checker", rgba, 1, 1, 32);
    ASSERT_NE(fromRgba, nullptr);
    // 16 bits per pixel and missing pixels are both refused with null. Neither attempt leaves an
    // entry, so the count stays at 2 and id 9 is not found.
    EXPECT_EQ(m_draw->CreateTexture(9, "grey", rgba, 2, 2, 16), nullptr);
    EXPECT_EQ(m_draw->CreateTexture(9, "empty", nullptr, 2, 2, 32), nullptr);
    EXPECT_EQ(m_draw->GetTextureCount(), 2);

    EXPECT_EQ(m_draw->FindTexture("checker"), fromRgb) << "the first of that name";
    // Names must match in full and in case.
    EXPECT_EQ(m_draw->FindTexture("check"), nullptr);
    EXPECT_EQ(m_draw->FindTexture("Checker"), nullptr);
    EXPECT_EQ(m_draw->FindTextureById(8), fromRgba);
    EXPECT_EQ(m_draw->FindTextureById(9), nullptr);

    // The 24-bit pixels gained an opaque alpha; drawn opaque, texel for texel.
    m_draw->DrawTexture(fromRgb, Vector2(0, 0), Vector2(64, 64), Vector2(0, 0), Vector2(2, 2), Colour(1, 1, 1, 1),
                        -1);
    // The source rectangle of 2 × 2 texels is stretched over 64 × 64 pixels, so each texel fills
    // one quadrant.
    ExpectQuadrants(ReadPixels(), {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255});
}

TEST_F(DrawContextGpuTest, TextureBlendModes)
{
    // One texel of red at half alpha.
    const uint8_t texel[4] = {255, 0, 0, 128};
    Tessarine::Core::BaseTexture* texture = m_draw->CreateTexture(1, "half red", texel, 1, 1, 32);
    ASSERT_NE(texture, nullptr);
    struct Case {
        const char* name;
        int32_t mode;
        Colour tint;
        Rgba expected; // over (0, 0.5, 0, 0.5)
    };
    // With a source alpha of about 0.5, blending halves the background's green from 128 to 64,
    // while the additive mode leaves it at 128. The three blended modes end at alpha 0.5 + 0.5 ×
    // 0.5 = 0.75, or 192, in the additive mode too. "Alpha only" drops the texel's red and takes
    // the tint's blue.
    const Case cases[] = {
        {"opaque", -1, Colour(1, 1, 1, 1), {255, 0, 0, 128}},
        {"alpha blending", 0, Colour(1, 1, 1, 1), {128, 64, 0, 192}},
        {"additive", 1, Colour(1, 1, 1, 1), {128, 128, 0, 192}},
        {"alpha only, tinted", 2, Colour(0, 0, 1, 1), {0, 64, 128, 192}},
    };
    for (const Case& c : cases) {
        // Cleared in every pass, so that each mode blends over the same background and not over
        // the previous result.
        m_target->Clear(0, 0.5f, 0, 0.5f);
        m_draw->DrawTexture(texture, Vector2(0, 0), Vector2(64, 64), Vector2(0, 0), Vector2(1, 1), c.tint, c.mode);
        const Rgba got = Pixel(ReadPixels(), 32, 32);
        EXPECT_PRED2(Near, got, c.expected) << c.name << ": " << got;
    }

    // Modes without a blend state are refused and draw nothing.
    LogCapture log;
    m_target->Clear(0, 0, 0, 0);
    // Modes 3 and -2 lie just outside the accepted range of -1 to 2.
    m_draw->DrawTexture(texture, Vector2(0, 0), Vector2(64, 64), Vector2(0, 0), Vector2(1, 1), kRed, 3);
    m_draw->DrawTexture(texture, Vector2(0, 0), Vector2(64, 64), Vector2(0, 0), Vector2(1, 1), kRed, -2);
    EXPECT_EQ(PaintedAll(ReadPixels()), 0u);
    // Counted before the next call, so that the two records belong to the two DrawTexture calls
    // above.
    EXPECT_EQ(log.Count(1), 2u);
    EXPECT_FALSE(m_draw->DrawTexturedRect(Vector2(0, 0), Vector2(64, 64), static_cast<D3D11::Texture*>(texture), 4));
    // The mode is valid here, so it is the null texture alone that stops the draw.
    m_draw->DrawTexture(nullptr, Vector2(0, 0), Vector2(64, 64), Vector2(0, 0), Vector2(1, 1), kRed, 0);
    EXPECT_EQ(PaintedAll(ReadPixels()), 0u);
}

TEST_F(DrawContextGpuTest, SourceRectanglesMasksAndWholeTextures)
{
    const uint8_t quads[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Tessarine::Core::BaseTexture* texture = m_draw->CreateTexture(1, "quads", quads, 2, 2, 32);
    // Both mask texels are black and differ only in alpha, so a mask that worked through its
    // colour would hide the right half too.
    const uint8_t masks[2 * 1 * 4] = {0, 0, 0, 0, 0, 0, 0, 255};
    Tessarine::Core::BaseTexture* mask = m_draw->CreateTexture(2, "mask", masks, 2, 1, 32);
    ASSERT_TRUE(texture && mask);

    // Source corners in texels: the top-right texel, sampled linearly, so
    // that the quarter of the target past its centre is that texel alone.
    m_draw->DrawTexture(texture, Vector2(0, 0), Vector2(64, 64), Vector2(1, 0), Vector2(2, 1), Colour(1, 1, 1, 1), 0);
    auto pixels = ReadPixels();
    // The texel's centre falls on pixel 32 both ways. The box begins one pixel to the right of it
    // and ends one above it, where no neighbouring texel mixes in.
    EXPECT_EQ(CountNear(pixels, {0, 255, 0, 255}, 33, 0, kSize, 31), size_t(31) * 31);
    EXPECT_EQ(CountNear(pixels, {0, 0, 255, 255}, 0, 0, kSize, kSize, 60), 0u) << "nothing of the lower texels";

    // The mask's alpha: nothing on its left half, all on its right half.
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawTextureMasked(texture, mask, Vector2(0, 0), Vector2(64, 64), Vector2(0, 0), Vector2(2, 2),
                              Colour(1, 1, 1, 1), 0);
    pixels = ReadPixels();
    // Stretched over the target, the mask's texel centres lie at x = 16 and x = 48, and linear
    // sampling ramps the alpha between them. The checks therefore keep to the left of 16 and the
    // right of 48.
    EXPECT_EQ(Painted(pixels, 0, 0, 16, kSize), 0u);
    EXPECT_PRED2(Near, Pixel(pixels, 60, 4), (Rgba{0, 255, 0, 255}));

    // A null mask draws as DrawTexture; DrawTexturedRect spans the texture.
    m_target->Clear(0, 0, 0, 0);
    // The two calls fill the left and right halves, so one read compares them: pixels (4, 4) and
    // (36, 4) are the same spot in each copy.
    m_draw->DrawTextureMasked(texture, nullptr, Vector2(0, 0), Vector2(32, 64), Vector2(0, 0), Vector2(2, 2),
                              Colour(1, 1, 1, 1), 0);
    ASSERT_TRUE(m_draw->DrawTexturedRect(Vector2(32, 0), Vector2(64, 64), static_cast<D3D11::Texture*>(texture), 0));
    pixels = ReadPixels();
    EXPECT_PRED2(Near, Pixel(pixels, 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(pixels, 36, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(pixels, 60, 60), (Rgba{255, 255, 255, 255}));
}

TEST_F(DrawContextGpuTest, TextThroughTheFontCache)
{
    EXPECT_EQ(m_draw->GetTextWidth("DejaVu Sans", 20, ""), 0);
    EXPECT_EQ(m_draw->GetTextWidth("DejaVu Sans", 0, "Wide"), 0);
    const int32_t one = m_draw->GetTextWidth("DejaVu Sans", 20, "Wide");
    EXPECT_GT(one, 20);
    // Width grows in proportion to the size; the tolerance of 1 allows for rounding to whole
    // pixels.
    EXPECT_NEAR(m_draw->GetTextWidth("DejaVu Sans", 40, "Wide"), 2 * one, 1);
    EXPECT_EQ(m_draw->GetTextWidth("DejaVu Sans", 20, "Wide\nW"), one) << "the widest line";
    EXPECT_EQ(m_draw->GetFontCount(), 1) << "one font for every size";

    m_draw->DrawText("DejaVu Sans", 16, "Hi", Vector2(8, 8), 1.0f, Colour(1, 1, 0, 1), 0);
    // Drawing at size 16 reuses the font that was measured at 20 and 40.
    EXPECT_EQ(m_draw->GetFontCount(), 1);
    auto pixels = ReadPixels();
    // The threshold of 64 keeps the faint rim of the glyphs out of the ink count.
    const size_t upright = PaintedAll(pixels, 64);
    EXPECT_GT(upright, 40u);
    // The position is the top-left corner of the text. The box is 16 pixels high and has a little
    // room at the sides; an equal count means that no ink lies outside it.
    EXPECT_EQ(upright, Painted(pixels, 7, 8, 8 + 16 + 2, 8 + 16, 64)) << "inside the text's box";
    EXPECT_GT(CountNear(pixels, {255, 255, 0, 255}, 0, 0, kSize, kSize), 20u) << "solid on the ink";

    // Turned half round about its position: the same ink, not filled boxes.
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawText("DejaVu Sans", 16, "Hi", Vector2(48, 48), 1.0f, Colour(1, 1, 0, 1), 180);
    pixels = ReadPixels();
    const size_t turned = PaintedAll(pixels, 64);
    // Turned glyphs meet the pixel grid differently, so the counts agree only roughly. Filled
    // glyph boxes would give far more than 20 % extra.
    EXPECT_NEAR(double(turned), double(upright), double(upright) * 0.2);
    // Half a turn about (48, 48) puts the text to the left of and above its position: columns 30
    // to 48 and rows 32 to 47.
    EXPECT_EQ(turned, Painted(pixels, 48 - 16 - 2, 48 - 16, 49, 48, 64));

    m_draw->DrawText("Another Face", 16, "x", Vector2(0, 0), 1.0f, kRed, 0);
    // A new face adds a font, where a new size did not.
    EXPECT_EQ(m_draw->GetFontCount(), 2);
    m_target->Clear(0, 0, 0, 0);
    m_draw->DrawText("DejaVu Sans", 0, "Hi", Vector2(8, 8), 1.0f, kRed, 0);
    EXPECT_EQ(PaintedAll(ReadPixels()), 0u);
}

TEST_F(DrawContextGpuTest, TheDeviceHandsOutItsOwnDrawContext)
{
    // This is a different object from m_draw and belongs to the device, so the test does not
    // release it. SetUp's projection went to m_draw, so this one needs its own.
    auto* own = dynamic_cast<DrawContext*>(m_device->GetDrawContext());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->GetShader(), nullptr);
    EXPECT_EQ(own->GetShader()->GetTechniqueCount(), 6u);
    own->SetPixelProjection(0, 0, float(kSize), float(kSize));
    own->DrawRect(Vector2(0, 0), Vector2(32, 64), kRed);
    const auto pixels = ReadPixels();
    EXPECT_EQ(CountNear(pixels, {255, 0, 0, 255}, 0, 0, 32, kSize, 0), size_t(32) * kSize);
    EXPECT_EQ(Painted(pixels, 32, 0, kSize, kSize), 0u);
}

TEST_F(DrawContextGpuTest, WithoutCreateNothingIsDrawn)
{
    // SetUp has already given the same target a working draw context, so an empty result comes
    // down to the Create call left out here. The calls must return quietly without shader or
    // buffers.
    Ref<DrawContext> empty(new DrawContext());
    empty->SetPixelProjection(0, 0, float(kSize), float(kSize));
    empty->DrawRect(Vector2(0, 0), Vector2(64, 64), kRed);
    const Vector2 triangle[3] = {Vector2(0, 0), Vector2(0, 64), Vector2(64, 64)};
    empty->DrawPolygon(triangle, 3, kRed);
    EXPECT_EQ(PaintedAll(ReadPixels()), 0u);
}

} // namespace

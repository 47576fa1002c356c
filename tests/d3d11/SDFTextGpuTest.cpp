// SDF text: the distance field of a cell, the atlas metrics and the layout
// of a real font (DejaVu standing in for missing faces), and text drawn
// into a target, where its coverage stays inside the box the layout gives.
#include "DrawTestSupport.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/SDFText.h"

#include <cmath>

using namespace TessTest;
using D3D11::SDFText;
using Tessarine::Core::Colour;
using Tessarine::Core::Vector2;

namespace {

TEST(SDFTextTest, CellSizes)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{64, 64}, {18, 32}, {32, 32}, {100, 64}, {1, 1}, {0, 1}, {3, 4}};
    for (const auto& [height, cell] : cases) EXPECT_EQ(SDFText::CellSize(height), cell) << height;
}

TEST(SDFTextTest, DistancesGrowAwayFromTheInk)
{
    const uint32_t cell = 12;
    std::vector<bool> ink(cell * cell, false);
    ink[6 * cell + 6] = true;
    const std::vector<float> d = SDFText::DistanceField(ink, cell);
    auto at = [&](uint32_t x, uint32_t y) { return d[y * cell + x]; };
    EXPECT_EQ(at(6, 6), 0.0f);
    EXPECT_FLOAT_EQ(at(7, 6), 1.0f / 12);
    EXPECT_FLOAT_EQ(at(6, 5), 1.0f / 12);
    EXPECT_FLOAT_EQ(at(5, 5), std::sqrt(2.0f) / 12);
    EXPECT_FLOAT_EQ(at(8, 6), 2.0f / 12);
    EXPECT_FLOAT_EQ(at(8, 8), 2 * std::sqrt(2.0f) / 12);
    // Nowhere closer than the straight-line steps allow.
    for (uint32_t y = 0; y < cell; ++y)
        for (uint32_t x = 0; x < cell; ++x) {
            const float steps = float(std::max(std::abs(int(x) - 6), std::abs(int(y) - 6)));
            EXPECT_GE(at(x, y) + 1e-6f, steps / 12) << x << ", " << y;
        }
    // Without ink everything stays far.
    const std::vector<float> empty = SDFText::DistanceField(std::vector<bool>(cell * cell, false), cell);
    EXPECT_EQ(*std::min_element(empty.begin(), empty.end()), 1000.0f);
}

class SDFTextGpuTest : public DrawGpuFixture {
protected:
    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_text = new SDFText();
        ASSERT_TRUE(m_text->Create("DejaVu Sans", 64));
    }
    void TearDown() override
    {
        Context()->ClearState(); // the effect's input layouts go with the text
        if (m_text) m_text->Release();
        DrawGpuFixture::TearDown();
    }
    SDFText* m_text = nullptr;
};

TEST_F(SDFTextGpuTest, AtlasMetricsAndLayout)
{
    ASSERT_NE(m_text->GetAtlas(), nullptr);
    EXPECT_EQ(m_text->GetAtlas()->GetWidth(), 64u * 256);
    EXPECT_EQ(m_text->GetAtlas()->GetHeight(), 64u);
    EXPECT_EQ(m_text->GetAtlas()->GetFormat(), Gpu::FORMAT_R16_FLOAT);
    // Letters have ink; the space and control characters have none.
    for (uint8_t code : {uint8_t('A'), uint8_t('H'), uint8_t('x'), uint8_t(0xC9)}) // 0xC9: É in Windows-1252
        EXPECT_LT(m_text->GetLow(code), m_text->GetHigh(code)) << int(code);
    for (uint8_t code : {uint8_t(' '), uint8_t(0), uint8_t(10)}) {
        EXPECT_EQ(m_text->GetLow(code), 1.0f) << int(code);
        EXPECT_EQ(m_text->GetHigh(code), 0.0f) << int(code);
    }
    const float a = std::max(m_text->GetHigh('A') - m_text->GetLow('A'), 0.05f) + 0.1f;
    EXPECT_EQ(m_text->MeasureWidth(""), 0.0f);
    EXPECT_FLOAT_EQ(m_text->MeasureWidth("   "), 1.5f);
    EXPECT_FLOAT_EQ(m_text->MeasureWidth("A"), a);
    EXPECT_FLOAT_EQ(m_text->MeasureWidth("A A"), 2 * a + 0.5f);
    EXPECT_FLOAT_EQ(m_text->MeasureWidth("A\nAA"), 2 * a) << "the widest line";
    EXPECT_FLOAT_EQ(m_text->MeasureWidth("AA\nA"), 2 * a);

    // A face the system does not have: DejaVu Sans stands in.
    auto* missing = new SDFText();
    EXPECT_TRUE(missing->Create("No Such Face At All", 64));
    EXPECT_EQ(missing->GetFaceName(), "No Such Face At All");
    EXPECT_FLOAT_EQ(missing->MeasureWidth("Hello"), m_text->MeasureWidth("Hello"));
    missing->Release();
}

TEST_F(SDFTextGpuTest, TextCoverageStaysInItsBox)
{
    // "H" 32 pixels high at (8, 16): ink from the pen to its inked width.
    const float height = 32;
    const Vector2 origin(8, 16);
    ASSERT_TRUE(m_text->DrawTransformed(height, "H", origin, Colour(1, 1, 1, 1), PixelProjection()));
    const auto pixels = ReadPixels();
    const float inkWidth = (m_text->GetHigh('H') - m_text->GetLow('H')) * height;
    const uint32_t x0 = uint32_t(origin.x) - 1, x1 = uint32_t(std::ceil(origin.x + inkWidth)) + 2;
    const uint32_t y0 = uint32_t(origin.y), y1 = uint32_t(origin.y + height);
    size_t inside = 0, outside = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool painted = Pixel(pixels, x, y).a > 8;
            const bool inBox = x >= x0 && x < x1 && y >= y0 && y < y1;
            (inBox ? inside : outside) += painted;
        }
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(inside, size_t(inkWidth * height * 0.15));
    // The left stem is solid from top to bottom of the capital; between the
    // stems above the bar nothing is drawn.
    const uint32_t stemX = uint32_t(origin.x + 1);
    size_t stem = 0;
    for (uint32_t y = y0; y < y1; ++y) stem += Pixel(pixels, stemX, y).a > 200;
    EXPECT_GT(stem, size_t(height * 0.5));
    const uint32_t midX = uint32_t(origin.x + inkWidth / 2);
    const Rgba between = Pixel(pixels, midX, y0 + uint32_t(height * 0.3));
    EXPECT_LT(between.a, 8) << between;
    EXPECT_PRED2(NearRgba, Pixel(pixels, stemX, y0 + uint32_t(height * 0.5)), (Rgba{255, 255, 255, 255}))
        << "white, and opaque on the ink";
}

TEST_F(SDFTextGpuTest, LinesAndBatches)
{
    EXPECT_FALSE(m_text->DrawTransformed(8, "", Vector2(0, 0), Colour(1, 1, 1, 1), PixelProjection()));
    EXPECT_FALSE(m_text->DrawTransformed(8, nullptr, Vector2(0, 0), Colour(1, 1, 1, 1), PixelProjection()));
    // Spaces draw nothing.
    EXPECT_TRUE(m_text->DrawTransformed(16, "    ", Vector2(0, 0), Colour(1, 1, 1, 1), PixelProjection()));
    EXPECT_EQ(CountNear(ReadPixels(), {0, 0, 0, 0}, 0, 0, kSize, kSize, 0), size_t(kSize) * kSize);

    // Two lines: the second starts again at the left, one height lower.
    ASSERT_TRUE(m_text->DrawTransformed(16, "I\nI", Vector2(20, 8), Colour(1, 0, 0, 1), PixelProjection()));
    auto pixels = ReadPixels();
    auto painted = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += Pixel(pixels, x, y).a > 128;
        return n;
    };
    EXPECT_GT(painted(18, 8, 26, 24), 10u);
    EXPECT_GT(painted(18, 24, 26, 40), 10u);
    EXPECT_EQ(painted(26, 0, kSize, kSize), 0u);

    // Longer than the character buffer: drawn in batches, the last of 904.
    std::string many(5000, 'I');
    m_target->Clear(0, 0, 0, 0);
    ASSERT_TRUE(m_text->DrawTransformed(0.01f, many.c_str(), Vector2(0, 0), Colour(1, 1, 1, 1), PixelProjection()));
    EXPECT_EQ(m_text->GetLastCharacterCount(), 5000u - SDFText::kMaxCharacters);
    // Batches draw the same as one draw would: two lines of 3000 characters,
    // the second starting in the first batch and ending in the second.
    std::string lines = std::string(3000, 'I') + "\n" + std::string(3000, 'I');
    ASSERT_TRUE(m_text->DrawTransformed(0.01f, lines.c_str(), Vector2(0, 0), Colour(1, 1, 1, 1), PixelProjection()));
    EXPECT_EQ(m_text->GetLastCharacterCount(), 6000u - SDFText::kMaxCharacters);
}

} // namespace

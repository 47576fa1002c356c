// Font faces of the text atlases: the family look-up with DejaVu standing
// in, Windows-1252 bytes, cell heights and rendered glyphs.
#include "d3d11/FontFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using Tessarine::D3D11::FontFace;

namespace {

// Drops the directory, so the expectations hold wherever the fonts are installed.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(FontFaceTest, FamiliesAreFoundAndDejaVuStandsInForMissingOnes)
{
    struct Case {
        const char* family;
        bool bold;
        const char* file;
    };
    const Case cases[] = {
        {"Segoe UI", false, "DejaVuSans.ttf"},          // not on this system
        {"No Such Family 123", true, "DejaVuSans-Bold.ttf"},
        {"", false, "DejaVuSans.ttf"},
        {"dejavu sans mono", false, "DejaVuSansMono.ttf"}, // any letter case
        {"DejaVu Serif", true, "DejaVuSerif-Bold.ttf"},
    };
    for (const Case& c : cases) {
        const std::string path = FontFace::FindFontFile(c.family, c.bold, false);
        EXPECT_EQ(FileName(path), c.file) << c.family;
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

TEST(FontFaceTest, BytesAreWindows1252)
{
    const std::pair<uint8_t, uint32_t> cases[] = {
        {'A', 'A'}, {0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0}, {0x85, 0x2026},
        {0x9F, 0x0178}, {0xA0, 0xA0}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    // The table covers the edges of 0x80 to 0x9F, where Windows-1252 departs from Latin-1: 0x80 is
    // the euro sign, U+20AC. The undefined byte 0x81 gives 0, just as byte 0x00 does.
    for (const auto& [byte, codePoint] : cases) EXPECT_EQ(FontFace::CodePointOfByte(byte), codePoint) << int(byte);
}

TEST(FontFaceTest, CellHeightIsAscentPlusDescent)
{
    FontFace face;
    ASSERT_TRUE(face.Open("Segoe UI", 18));
    EXPECT_EQ(face.GetCellHeight(), 18u);
    EXPECT_EQ(face.GetAscent() + face.GetDescent(), 18);
    EXPECT_GT(face.GetAscent(), face.GetDescent());

    FontFace::Glyph glyph;
    ASSERT_TRUE(face.RenderGlyph('H', glyph));
    EXPECT_GT(glyph.width, 4u);
    EXPECT_LE(glyph.top, face.GetAscent());
    // The top is compared with the ascent, both counted upwards from the baseline; a capital H
    // must reach at least half of it.
    EXPECT_GE(glyph.top, face.GetAscent() / 2);
    // One coverage byte per pixel, with no padding between rows.
    EXPECT_EQ(glyph.coverage.size(), size_t(glyph.width) * glyph.height);
    EXPECT_EQ(*std::max_element(glyph.coverage.begin(), glyph.coverage.end()), 255);
    EXPECT_GE(glyph.advance, int32_t(glyph.width));

    // Twice the cell, twice the glyph.
    ASSERT_TRUE(face.SetCellHeight(36));
    FontFace::Glyph large;
    ASSERT_TRUE(face.RenderGlyph('H', large));
    // Sizes are whole pixels, so rounding may move the doubled value by one.
    EXPECT_NEAR(double(large.height), 2.0 * glyph.height, 1.0);
    EXPECT_NEAR(double(large.advance), 2.0 * glyph.advance, 1.0);

    // A space has an advance and no pixels; an undefined byte has no glyph.
    FontFace::Glyph space;
    ASSERT_TRUE(face.RenderGlyph(' ', space));
    EXPECT_GT(space.advance, 0);
    // The byte maps to code point 0, which is refused. The glyph passed in is the one used for the
    // space, and its coverage must still be empty afterwards.
    EXPECT_FALSE(face.RenderGlyph(FontFace::CodePointOfByte(0x81), space));
    EXPECT_TRUE(space.coverage.empty());
}

} // namespace

#pragma once
// A font of the system for the text drawers' atlases: the family is looked
// up through fontconfig (DejaVu Sans stands in for a family the system does
// not have), opened with FreeType at a cell height, and glyphs come out as
// 8-bit coverage bitmaps with their placement.
//
//   FontFace face;
//   if (face.Open("Segoe UI", 18)) {
//       FontFace::Glyph glyph;
//       face.RenderGlyph(FontFace::CodePointOfByte('A'), glyph);
//   }
//
// The cell height is the font's ascent plus descent in pixels, as a Windows
// font made with a positive height: a line of text is that many pixels high
// and the baseline lies GetAscent() pixels below its top. Engine text is
// 8-bit; CodePointOfByte maps a byte to Unicode as Windows-1252 does.
// Not shared between threads.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {

class FontFace {
public:
    // One rendered glyph. The bitmap's top-left pixel lies `left` pixels
    // right of the pen and `top` pixels above the baseline.
    struct Glyph {
        int32_t left = 0;
        int32_t top = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        int32_t advance = 0; // pixels to the next pen position
        std::vector<uint8_t> coverage; // width x height, rows top first
    };

    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The font file of the family (weight bold or regular, slant italic or
    // upright); DejaVu Sans when fontconfig knows no such family. Empty
    // when no font file can be found at all.
    static std::string FindFontFile(const std::string& family, bool bold, bool italic);
    // Windows-1252: bytes 0x80..0x9F carry their own characters, the rest
    // are Latin-1.
    static uint32_t CodePointOfByte(uint8_t byte);

    // Opens the family's font at the cell height (at least 1). False, with a
    // record, when no font could be opened.
    bool Open(const std::string& family, uint32_t cellHeight, bool bold = false, bool italic = false);
    // Changes the cell height of an open font.
    bool SetCellHeight(uint32_t cellHeight);
    // False for a character the font has no glyph for (the glyph is left
    // empty) or when the font is not open.
    bool RenderGlyph(uint32_t codePoint, Glyph& glyph);
    // Whether the font has a glyph for the character.
    bool HasGlyph(uint32_t codePoint) const;

    bool IsOpen() const { return m_face != nullptr; }
    const std::string& GetFilePath() const { return m_filePath; }
    const std::string& GetFamilyName() const { return m_familyName; }
    uint32_t GetCellHeight() const { return m_cellHeight; }
    int32_t GetAscent() const { return m_ascent; }   // pixels above the baseline
    int32_t GetDescent() const { return m_descent; } // pixels below the baseline

private:
    void Close();

    void* m_library = nullptr; // FT_Library
    void* m_face = nullptr;    // FT_Face
    std::string m_filePath;
    std::string m_familyName;
    uint32_t m_cellHeight = 0;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
};

} // namespace Tessarine::D3D11

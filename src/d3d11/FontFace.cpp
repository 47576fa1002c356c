/*
 * Finds a font file through fontconfig, opens it with FreeType at a requested line height and
 * turns characters into coverage bitmaps. Open runs FindFontFile, starts FreeType, loads the face
 * and hands over to SetCellHeight, undoing its work through Close when a step fails. RenderGlyph
 * draws at the size SetCellHeight last set, so a face must be open first. The object owns the
 * library and face handles, kept as void pointers and cast back by two small helpers.
 */
#include "d3d11/FontFace.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Tessarine::D3D11 {

namespace {

const char* const kFontFaceSource = "FontFace";
const char* const kStandIn = "DejaVu Sans";
const char* const kStandInFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

FT_Library Library(void* library) { return static_cast<FT_Library>(library); }
FT_Face Face(void* face) { return static_cast<FT_Face>(face); }

// Whether fontconfig's match carries the family asked for (under any of
// its names); generic names (sans-serif, monospace...) take any match.
bool MatchIsFamily(FcPattern* match, const std::string& family)
{
    static const char* const kGeneric[] = {"sans-serif", "sans", "serif", "monospace", "mono", "system-ui"};
    for (const char* generic : kGeneric)
        if (Core::CompareNoCase(family, generic) == 0) return true;
    FcChar8* name = nullptr;
    // A font can list several family names, so the index climbs until fontconfig has no further
    // value to give.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (Core::CompareNoCase(family, reinterpret_cast<const char*>(name)) == 0) return true;
    return false;
}

// The file fontconfig matches for the family, or empty when the match is
// another family.
std::string MatchFile(const std::string& family, bool bold, bool italic)
{
    if (!FcInit()) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: they apply the configured aliases and fill
    // in the unset properties that matching relies on.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    // fontconfig answers with its nearest font even when the family is missing, so the match
    // counts only once MatchIsFamily accepts it. The path belongs to the match and is copied into
    // the string before the pattern is destroyed.
    if (match && MatchIsFamily(match, family) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

FontFace::FontFace() = default;

FontFace::~FontFace() { Close(); }

void FontFace::Close()
{
    // The face goes before the library, because FT_Done_FreeType also frees the faces still
    // attached to it. Clearing both pointers lets Close run repeatedly, as it does from Open and
    // the destructor.
    if (m_face) FT_Done_Face(Face(m_face));
    if (m_library) FT_Done_FreeType(Library(m_library));
    m_face = nullptr;
    m_library = nullptr;
}

std::string FontFace::FindFontFile(const std::string& family, bool bold, bool italic)
{
    std::string file = family.empty() ? std::string() : MatchFile(family, bold, italic);
    if (file.empty()) file = MatchFile(kStandIn, bold, italic);
    if (file.empty() && std::filesystem::exists(kStandInFile)) file = kStandInFile;
    return file;
}

uint32_t FontFace::CodePointOfByte(uint8_t byte)
{
    // 0 marks the five bytes Windows-1252 leaves undefined.
    static const uint16_t k80[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // Byte 0x80 gives 0x20AC, byte 0x81 gives 0, which HasGlyph rejects, and byte 0xE9 falls
    // through unchanged.
    if (byte >= 0x80 && byte <= 0x9F) return k80[byte - 0x80];
    return byte;
}

bool FontFace::Open(const std::string& family, uint32_t cellHeight, bool bold, bool italic)
{
    Close();
    m_familyName = family;
    m_filePath = FindFontFile(family, bold, italic);
    FT_Library library = nullptr;
    if (m_filePath.empty() || FT_Init_FreeType(&library) != 0) {
        TESS_LOG(1, kFontFaceSource, "") << "No font found for " << family;
        return false;
    }
    // Stored at once, so that Close can free the library if the face fails to load.
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, m_filePath.c_str(), 0, &face) != 0 || !face) {
        TESS_LOG(1, kFontFaceSource, "") << "Unable to open font file " << m_filePath;
        Close();
        return false;
    }
    m_face = face;
    if (!SetCellHeight(cellHeight)) {
        Close();
        return false;
    }
    return true;
}

bool FontFace::SetCellHeight(uint32_t cellHeight)
{
    FT_Face face = Face(m_face);
    if (!face) return false;
    cellHeight = std::max(cellHeight, 1u);
    // Scalable fonts: the em that makes ascent plus descent the cell height.
    // Bitmap fonts: the nearest size they offer.
    const double ascender = face->ascender, descender = -double(face->descender);
    // The sum is a divisor below, so a face whose metrics add up to zero or less takes the other
    // branch.
    const bool scalable = FT_IS_SCALABLE(face) && ascender + descender > 0.0;
    // The size is in 1/64 pixel, since at 72 dpi a point is a pixel. With 2048 units per em,
    // ascender 1900 and descender -500, a cell height of 18 gives 18 × 64 × 2048 / 2400 = 983, an
    // em of about 15.4 pixels.
    const FT_Error error =
        scalable ? FT_Set_Char_Size(face, 0,
                                    FT_F26Dot6(std::lround(cellHeight * 64.0 * face->units_per_EM /
                                                           (ascender + descender))),
                                    72, 72)
                 : FT_Set_Pixel_Sizes(face, 0, cellHeight);
    if (error != 0) {
        TESS_LOG(1, kFontFaceSource, "") << "Unable to size font " << m_filePath << " to " << cellHeight << " pixels";
        return false;
    }
    m_cellHeight = cellHeight;
    const double ascentShare =
        scalable ? ascender / (ascender + descender)
                 : double(face->size->metrics.ascender) /
                       std::max<double>(1.0, double(face->size->metrics.ascender - face->size->metrics.descender));
    m_ascent = int32_t(std::lround(cellHeight * ascentShare));
    // Taken as the remainder, so both parts add up to the cell height exactly: 18 × 1900 / 2400 =
    // 14.25 rounds to 14 and leaves 4.
    m_descent = int32_t(cellHeight) - m_ascent;
    return true;
}

bool FontFace::HasGlyph(uint32_t codePoint) const
{
    return m_face && codePoint != 0 && FT_Get_Char_Index(Face(m_face), codePoint) != 0;
}

bool FontFace::RenderGlyph(uint32_t codePoint, Glyph& glyph)
{
    glyph = Glyph();
    if (!HasGlyph(codePoint)) return false;
    FT_Face face = Face(m_face);
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel, so 600 (9.375) becomes
    // 9 and 608 (9.5) becomes 10.
    glyph.advance = int32_t((slot->advance.x + 32) >> 6);
    glyph.width = bitmap.width;
    glyph.height = bitmap.rows;
    glyph.coverage.assign(size_t(bitmap.width) * bitmap.rows, 0);
    for (uint32_t y = 0; y < bitmap.rows; ++y) {
        // Rows lie pitch bytes apart, which can differ from the width and is signed, hence the
        // signed offset.
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        uint8_t* out = glyph.coverage.data() + size_t(y) * bitmap.width;
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            // One bit per pixel, leftmost pixel in the highest bit: x = 10 reads byte 1 shifted
            // right by 5. Grey levels are stretched to 0..255, and other pixel modes leave the
            // coverage at 0.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[x] = uint8_t(bitmap.num_grays > 1 ? row[x] * 255 / (bitmap.num_grays - 1) : row[x]);
        }
    }
    return true;
}

} // namespace Tessarine::D3D11

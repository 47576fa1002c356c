/*
 * Turns prepared text into a mesh in four steps that run in order. BuildTextFontData packs the
 * glyphs of a face into shared tables with one range per glyph slot, LayoutText places letters and
 * hands each its output offsets, GenerateTextMesh copies the glyph data to those offsets, and
 * GenerateTextNormals reads the finished mesh and adds normals. The glyph slot ties the steps
 * together: layout and generation must see the same font tables, because the array sizes come from
 * the layout and the contents from the ranges. Layout works in units 64 times finer than the glyph
 * units the mesh is scaled from.
 */
#include "fwd/geometry/TextGeometry.h"

#include "core/system/Font.h"
#include "core/system/StringUtils.h"
#include "scenegraph/text/TextNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

// BuildTextFontData requests these characters before it reads the face's slots. The space is not
// among them, as LayoutText moves the pen for a space without using a glyph.
const char16_t kTextCharacterList[127] = {
    u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'p', u'q', u'r',
    u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J',
    u'K', u'L', u'M', u'N', u'O', u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'0', u'1',
    u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', 0x5F,  0x2D,  0x3D,  0x2B,  0x3F,  0x7C,  0x40,  0x7E,
    0x23,  0x3B,  0x3A,  0x5B,  0x5D,  0x7B,  0x7D,  0x28,  0x29,  0x3C,  0x3E,  0x21,  0xA3,  0x24,  0x25,
    0x5E,  0x26,  0x2A,  0x2C,  0x2E,  0x2F,  0xC0,  0xC1,  0xC5,  0xC4,  0xC2,  0xD6,  0xDC,  0xE4,  0xE0,
    0xE1,  0xE2,  0xE3,  0xE8,  0xE9,  0xEA,  0xEB,  0xEC,  0xEE,  0xEF,  0xF2,  0xF3,  0xF4,  0xF6,  0xF8,
    0xF9,  0xFA,  0xFB,  0xFC,  0xFF,  0xDF,  0x22,  0x27,  0xA4,  0x5C,  0x20AC, 0xAE,
};

// Appends the edges of one indexed triangle list to out and returns how many were added, so the
// caller can store first edge and count. Edge ends stay in the numbering of the given indices; the
// caller shifts them later.
uint32_t BuildWingedEdges(const uint32_t* indices, uint32_t triangleCount, uint32_t vertexCount,
                          std::vector<WingedEdge>& out)
{
    std::vector<uint32_t> triangles(size_t(triangleCount) * 2);
    // The edge table takes polygons as pairs of first corner and corner count, so triangle 2
    // becomes (6, 3).
    for (uint32_t t = 0; t < triangleCount; ++t) triangles[2 * t] = 3 * t, triangles[2 * t + 1] = 3;
    const std::vector<WingedEdge> edges = PrimitiveMesh::BuildEdgeTable(indices, triangles.data(), triangleCount,
                                                                        vertexCount);
    out.insert(out.end(), edges.begin(), edges.end());
    return uint32_t(edges.size());
}

// A slot beyond the table yields an all-zero range, so a glyph the face gained after the tables
// were built is laid out with no vertices or triangles instead of reading past the end.
FontGlyphRange TextFontData::GetRange(uint32_t slot) const
{
    return slot < m_ranges.size() ? m_ranges[slot] : FontGlyphRange{0, 0, 0, 0, 0, 0};
}

// Rebuilds out from nothing. It returns false, with empty tables, when no glyph of the face has
// both vertices and triangles to offer in total.
bool BuildTextFontData(Core::FontFace& face, TextFontData& out)
{
    out = TextFontData();
    for (const char16_t c : kTextCharacterList) face.GetGlyph(c, true);

    // The totals only decide whether there is anything to pack; the second loop reads each glyph's
    // counts again.
    uint64_t vertices = 0, triangles = 0;
    for (int32_t slot = 0; slot < face.GetGlyphCount(); ++slot) {
        const Core::Glyph* glyph = face.GetGlyphAt(slot);
        vertices += uint64_t(glyph->GetNumMeshVertices());
        triangles += uint64_t(glyph->GetNumMeshTriangles());
    }
    if (vertices == 0 || triangles == 0) return false;

    for (int32_t slot = 0; slot < face.GetGlyphCount(); ++slot) {
        const Core::Glyph& glyph = *face.GetGlyphAt(slot);
        // These are taken before the glyph's data is appended, so they are its start in each
        // table. Positions and indices hold three values per entry, hence the division.
        const uint32_t firstVertex = uint32_t(out.m_positions.size() / 3);
        const uint32_t firstTriangle = uint32_t(out.m_indices.size() / 3);
        const uint32_t firstEdge = uint32_t(out.m_wingedEdges.size());
        const uint32_t vertexCount = uint32_t(glyph.GetNumMeshVertices());
        const uint32_t triangleCount = uint32_t(glyph.GetNumMeshTriangles());
        // The front triangles come first in a glyph's list, which GenerateTextMesh relies on when
        // it sorts triangles by number alone.
        const uint32_t front = uint32_t(glyph.GetNumTriangles());
        // The range packs both triangle counts in 16 bits each: a glyph
        // beyond that is left out of the tables rather than wrapped.
        if (triangleCount > 0xFFFFu) {
            // An empty range is still pushed, because ranges are looked up by slot: skipping the
            // entry would shift every later glyph onto the wrong range.
            out.m_ranges.push_back({firstVertex, 0, firstTriangle, 0, firstEdge, 0});
            continue;
        }
        out.m_positions.insert(out.m_positions.end(), glyph.m_meshPositions.begin(), glyph.m_meshPositions.end());
        out.m_bevelDirections.insert(out.m_bevelDirections.end(), glyph.m_meshBevelDirections.begin(),
                                     glyph.m_meshBevelDirections.end());
        const std::vector<uint32_t> local(glyph.m_meshTriangles.begin(), glyph.m_meshTriangles.end());
        // Indices stay local to the glyph, starting at 0, so the same data can be placed at any
        // output vertex for each letter that uses it.
        out.m_indices.insert(out.m_indices.end(), local.begin(), local.end());

        // Each vertex's triangles, the lists placed after all earlier glyphs'.
        PrimitiveMesh::PointLists lists = PrimitiveMesh::BuildPointTriangles(local, vertexCount);
        // With one list item per triangle corner, this base equals 3 * firstTriangle.
        // GenerateTextMesh subtracts that product to get back to glyph-local offsets, so the two
        // tables must grow in step.
        const uint32_t listBase = uint32_t(out.m_vertexTriangles.size());
        // The lists are pairs of offset and count, so only every second value is moved. The
        // triangle numbers in m_items stay glyph-local.
        for (size_t i = 0; i < lists.m_list.size(); i += 2) lists.m_list[i] += listBase;
        out.m_vertexTriangleLists.insert(out.m_vertexTriangleLists.end(), lists.m_list.begin(), lists.m_list.end());
        out.m_vertexTriangles.insert(out.m_vertexTriangles.end(), lists.m_items.begin(), lists.m_items.end());

        const uint32_t edges = BuildWingedEdges(local.data(), triangleCount, vertexCount, out.m_wingedEdges);
        // The fourth value carries front triangles in the high half and all triangles in the low
        // half: 10 front of 50 in total is stored as 10 * 65536 + 50 = 655410.
        out.m_ranges.push_back({firstVertex, vertexCount, firstTriangle, (front << 16) | triangleCount, firstEdge,
                                edges});
    }
    return true;
}

// Places the letters line by line and records those currently shown, with running offsets into the
// mesh arrays. It returns false when the text has no geometry or when write-on hides everything;
// the word and letter counts are filled in either way.
bool LayoutText(Scenegraph::TextNode& node, Core::FontFace& face, const TextFontData& font, TextLayout& out,
                const TextRestMeasure& measureRest)
{
    out = TextLayout();
    const std::u16string& text = node.m_preparedText;
    std::vector<std::u16string> lines;
    Core::WideTokenizer(text, u"\n").GetAllTokens(lines);

    // Count pass: words, letters and whether anything has geometry.
    uint64_t vertexTotal = 0, triangleTotal = 0;
    for (const std::u16string& line : lines) {
        size_t i = 0;
        while (i < line.size() && line[i] == u' ') ++i;
        for (; i < line.size(); ++i) {
            const char16_t c = line[i];
            if (c == 0) continue;
            if (c == u' ') ++out.m_wordCount;
            if (face.GetGlyph(c, false)) {
                const FontGlyphRange range = font.GetRange(uint32_t(face.GetGlyphSlot(c)));
                vertexTotal += range.m_vertexCount;
                triangleTotal += range.GetTriangles();
            }
            ++out.m_letterCount;
        }
        ++out.m_wordCount;
    }
    if (vertexTotal == 0 || triangleTotal == 0) return false;

    const float fontScale = node.m_fontScale;
    const float lineHeight = (float(node.m_pointSize) * 64.0f + 100.0f) * fontScale;
    float writeOn = node.m_writeOnTime.GetValue();
    // With function 1 the write-off position trails write-on by an offset. It is worked out before
    // the scaling below, so in modes 3 and 4 the offset is a fraction of the text as well.
    float writeOff = node.m_writeOffFunction == 1 ? writeOn - node.m_writeOffOnOffset.GetValue()
                                                  : node.m_writeOffTime.GetValue();
    // Modes 3 and 4 take fractions of the whole text: 0.5 with 10 words becomes 5, which shows
    // words 0 to 4. Modes 1 and 2 use the values directly as word or letter positions.
    if (node.m_writeOnOffMode == 3) writeOn *= float(out.m_wordCount), writeOff *= float(out.m_wordCount);
    if (node.m_writeOnOffMode == 4) writeOn *= float(out.m_letterCount), writeOff *= float(out.m_letterCount);
    const float spaceDuration = node.m_writeOnSpaceDuration.GetValue();
    // Converts box coordinates to layout units, the inverse of the sizeScale / 64 applied to the
    // mesh. At a sizeScale of 0.5 the factor is 128, so a box edge at 2 lies at 256 here. The
    // lower limit avoids a division by zero.
    const float s = 64.0f / std::max(node.m_sizeScale, 1e-7f);
    const float x0 = node.m_boxX0.GetValue() * s, y0 = node.m_boxY0.GetValue() * s;
    const float x1 = node.m_boxX1.GetValue() * s, y1 = node.m_boxY1.GetValue() * s;
    const bool fit = node.m_fitToBox != 0;
    // In a box the first baseline sits one line step below the top edge y1; without a box it is at
    // 0. Later lines move downwards.
    float penY = fit ? y1 - node.m_lineSpacing * lineHeight : 0.0f;
    float wordIndex = 0.0f, letterIndex = 0.0f;
    int32_t lettersInWord = 0;
    bool boxFull = false;

    // Tests the running word or letter position against a half-open window: the write-off position
    // is still shown, the write-on position is not yet. Any mode outside 1 to 4 shows every
    // letter.
    auto shown = [&]() {
        switch (node.m_writeOnOffMode) {
        case 1:
        case 3: return writeOff <= wordIndex && wordIndex < writeOn;
        case 2:
        case 4: return writeOff <= letterIndex && letterIndex < writeOn;
        default: return true;
        }
    };

    Scenegraph::TextLineMeasure measure(node, &face);
    for (const std::u16string& line : lines) {
        if (boxFull) break;
        measure.SetLine(line);
        size_t consumed = 0;
        while (consumed < line.size() && !boxFull) {
            // The piece from here: the rest of the line, or up to its break.
            std::u16string_view piece = std::u16string_view(line).substr(consumed);
            int32_t breakIndex = 0;
            const float maxWidth = fit ? x1 - x0 : FLT_MAX;
            int32_t* const wrap = fit ? &breakIndex : nullptr;
            float width = measureRest ? measureRest(line, consumed, maxWidth, wrap)
                                      : measure.MeasureRest(consumed, maxWidth, wrap);
            // A piece without any glyph measures nothing.
            if (!(width > -FLT_MAX * 0.5f)) width = 0.0f;
            if (fit) {
                // At least one character is taken per piece. A break index of 0 would otherwise
                // leave consumed unchanged and the loop would never end.
                const size_t k = size_t(std::max(breakIndex, 1));
                piece = piece.substr(0, k);
                consumed += k;
            } else {
                consumed = line.size();
            }
            float penX = 0.0f;
            // Case 1 aligns to the right, case 2 centres and the rest align to the left. In a box
            // from 0 to 1000, a piece 400 wide starts at 600, 300 or 0. Without a box the pen is
            // placed relative to 0.
            switch (node.m_justification) {
            case 1: penX = fit ? x1 - width : -width; break;
            case 2: penX = fit ? (x0 + x1) * 0.5f - width * 0.5f : -width * 0.5f; break;
            default: penX = fit ? x0 : 0.0f; break;
            }

            // Leading spaces are skipped, so a piece that was wrapped before a space still starts
            // flush with its edge.
            size_t v = 0;
            while (v < piece.size() && piece[v] == u' ') ++v;
            // Holds the distance from the right edge of the last glyph's outline to the end of its
            // advance, plus kerning. It is kept apart from penX so that letter spacing scales only
            // the gap and not the glyph.
            float carry = 0.0f;
            int32_t previousRsb = 0;
            for (; v < piece.size(); ++v) {
                const char16_t u = piece[v];
                if (u == 0 || u == u'\n' || u == u'\r') continue;
                if (v > 0) {
                    if (node.m_kerningMode == 0)
                        carry += node.m_kerning * face.GetKerning(piece[v - 1], u).x;
                    else if (node.m_kerningMode == 1)
                        carry += node.m_kerning * face.GetOpticalKerning(piece[v - 1], u).x;
                }
                if (u == u' ') {
                    // Only a space that follows letters ends a word, so a run of spaces moves the
                    // word position once, while each of them widens the gap.
                    if (lettersInWord > 0) wordIndex += 1.0f;
                    lettersInWord = 0;
                    carry = 0.0f;
                    penX += node.m_wordSpacing * 512.0f;
                    // A run of spaces takes its write-on time once, at its first space, however
                    // long it is.
                    if (v == 0 || piece[v - 1] != u' ') letterIndex += spaceDuration;
                    continue;
                }
                ++lettersInWord;
                const Core::Glyph* g = face.GetGlyph(u, false);
                // A character without an outline moves neither the pen nor the letter position,
                // yet it has already counted as part of the word.
                if (!g || g->GetNumVertices() == 0) continue;
                const float glyphWidth = g->m_maxX - g->m_minX;
                // The gap to the previous glyph is scaled, then added to the pen. If the last
                // glyph left a carry of 10 and this one starts at 4, a scale of 2 makes the gap 28
                // instead of 14.
                const float x = (g->m_minX + carry) * node.m_letterSpacingScale + penX;
                // Only the record depends on being shown. Pen, bounds and letter position advance
                // for hidden letters too, so visible text does not shift while it is written on.
                if (shown()) {
                    const uint32_t slot = uint32_t(face.GetGlyphSlot(u));
                    const FontGlyphRange range = font.GetRange(slot);
                    const uint32_t front = range.GetFrontTriangles(), total = range.GetTriangles();
                    // The totals are stored before this glyph is added to them, which makes them
                    // its start in each output array. The glyph's vertices already include m_minX,
                    // so it is subtracted from x to give the glyph's origin.
                    out.m_characters.push_back({slot, x - g->m_minX, penY, out.m_vertexCount, out.m_triangleCount,
                                                letterIndex, wordIndex, out.m_frontTriangleCount,
                                                out.m_extrudedTriangleCount, out.m_edgeCount});
                    out.m_vertexCount += range.m_vertexCount;
                    out.m_triangleCount += total;
                    out.m_frontTriangleCount += front;
                    out.m_extrudedTriangleCount += total - front;
                    out.m_edgeCount += range.m_edgeCount;
                }
                out.m_min[0] = std::min(out.m_min[0], x);
                out.m_min[1] = std::min(out.m_min[1], g->m_minY + penY);
                out.m_max[0] = std::max(out.m_max[0], x + glyphWidth);
                out.m_max[1] = std::max(out.m_max[1], g->m_maxY + penY);
                penX = x + glyphWidth + node.m_letterGap * 512.0f;
                const int32_t d = previousRsb - g->m_lsbDelta;
                // A rounding difference of 32 or more takes 64 layout units off the carry, one
                // below -32 adds 64: a previous value of 20 and a current one of -15 give 35,
                // hence -64.
                const int32_t m = d >= 32 ? -64 : (d < -32 ? 64 : 0);
                previousRsb = g->m_rsbDelta;
                carry = float(g->m_advanceX + m) - g->m_maxX;
                letterIndex += 1.0f;
            }
            penY -= node.m_lineSpacing * lineHeight;
            // The end of a piece closes the open word, so a word split by wrapping counts as two
            // for write-on.
            if (lettersInWord > 0) wordIndex += 1.0f;
            lettersInWord = 0;
            // Layout stops once the next baseline would reach the bottom. With y1 = 2000, y0 = 0
            // and a step of 868, lines go to 1132 and 264; the next would be at -604. The first
            // line is placed without this test.
            if (fit && penY <= y0) boxFull = true;
        }
    }
    out.m_measuredCharacters = measure.GetStepCount();
    return out.m_vertexCount > 0 && out.m_triangleCount > 0;
}

// Expands the layout into full mesh arrays. The arrays are sized once from the layout's totals and
// each letter writes only inside the offsets recorded for it, so the font tables must be the ones
// the layout was made with.
void GenerateTextMesh(const TextFontData& font, const TextLayout& layout, float sizeScale, float extrudeAmount,
                      float bevelAmount, TextMesh& out)
{
    out = TextMesh();
    const uint32_t V = layout.m_vertexCount, T = layout.m_triangleCount;
    out.m_positions.assign(size_t(V) * 4, 0.0f);
    out.m_uvs.assign(size_t(V) * 2, 0.0f);
    out.m_vertexTriangleLists.assign(size_t(V) * 2, 0);
    out.m_vertexTriangles.assign(size_t(T) * 3, 0);
    out.m_cornerRemap.assign(size_t(T) * 3, 0);
    out.m_cornerUVs.assign(size_t(T) * 6, 0.0f);
    out.m_polygons.assign(size_t(T) * 2, 0);
    out.m_frontCorners.assign(size_t(layout.m_frontTriangleCount) * 3, 0);
    out.m_extrudedCorners.assign(size_t(layout.m_extrudedTriangleCount) * 3, 0);
    out.m_wingedEdges.assign(layout.m_edgeCount, WingedEdge{0, 0, 0, 0});
    out.m_lineIndices.assign(size_t(layout.m_edgeCount) * 2, 0);

    for (const TextCharacter& c : layout.m_characters) {
        const FontGlyphRange range = font.GetRange(c.m_glyphSlot);
        // The vertices: placed, bevelled and scaled, with their triangle lists.
        for (uint32_t i = 0; i < range.m_vertexCount; ++i) {
            const size_t f = size_t(range.m_firstVertex + i);
            const float* p = &font.m_positions[3 * f];
            const float* b = &font.m_bevelDirections[3 * f];
            // The bevel is added after the division by 64, so its amount is in glyph units and
            // still grows with sizeScale. Depth is not divided: z is scaled by extrudeAmount
            // alone.
            const float x = (p[0] + c.m_x) / 64.0f + b[0] * bevelAmount;
            const float y = (p[1] + c.m_y) / 64.0f + b[1] * bevelAmount;
            const float z = p[2] + b[2] * bevelAmount;
            const size_t o = size_t(c.m_firstVertex + i);
            out.m_positions[4 * o] = x * sizeScale;
            out.m_positions[4 * o + 1] = y * sizeScale;
            out.m_positions[4 * o + 2] = z * extrudeAmount;
            // Texture coordinates are the final x and y, so they run on across the text instead of
            // restarting at each letter.
            out.m_uvs[2 * o] = x * sizeScale;
            out.m_uvs[2 * o + 1] = y * sizeScale;
            // Takes the offset back to the glyph's own lists before moving it to the letter's.
            // With the glyph's first triangle at 10, an entry of 36 becomes 6; for a letter
            // starting at triangle 100 it is written as 306.
            const uint32_t listOffset = font.m_vertexTriangleLists[2 * f] - 3 * range.m_firstTriangle;
            const uint32_t listCount = font.m_vertexTriangleLists[2 * f + 1];
            out.m_vertexTriangleLists[2 * o] = listOffset + 3 * c.m_firstTriangle;
            out.m_vertexTriangleLists[2 * o + 1] = listCount;
            for (uint32_t k = 0; k < listCount; ++k)
                out.m_vertexTriangles[listOffset + 3 * c.m_firstTriangle + k] =
                    font.m_vertexTriangles[font.m_vertexTriangleLists[2 * f] + k] + c.m_firstTriangle;
        }
        // The triangles, their winding reversed, sorted into front and extruded.
        const uint32_t front = range.GetFrontTriangles();
        for (uint32_t t = 0; t < range.GetTriangles(); ++t) {
            const uint32_t outT = c.m_firstTriangle + t;
            const uint32_t* tri = &font.m_indices[3 * size_t(range.m_firstTriangle + t)];
            const uint32_t corners[3] = {tri[2] + c.m_firstVertex, tri[1] + c.m_firstVertex, tri[0] + c.m_firstVertex};
            for (uint32_t k = 0; k < 3; ++k) {
                // Each triangle has three corners of its own, and this table leads from a corner
                // to its shared vertex. That lets texture coordinates and normals differ between
                // faces that meet at a vertex.
                out.m_cornerRemap[3 * size_t(outT) + k] = corners[k];
                out.m_cornerUVs[6 * size_t(outT) + 2 * k] = out.m_uvs[2 * size_t(corners[k])];
                out.m_cornerUVs[6 * size_t(outT) + 2 * k + 1] = out.m_uvs[2 * size_t(corners[k]) + 1];
            }
            out.m_polygons[2 * size_t(outT)] = 3 * outT;
            out.m_polygons[2 * size_t(outT) + 1] = 3;
            // The front and extruded lists hold corner numbers, not vertex numbers, so they must
            // be used with the per-corner data or go through m_cornerRemap.
            uint32_t* target = t < front ? &out.m_frontCorners[3 * size_t(c.m_firstFrontTriangle + t)]
                                         : &out.m_extrudedCorners[3 * size_t(c.m_firstExtrudedTriangle + t - front)];
            target[0] = 3 * outT, target[1] = 3 * outT + 1, target[2] = 3 * outT + 2;
        }
        // The edges in output vertex numbers; "no second triangle" stays so.
        for (uint32_t e = 0; e < range.m_edgeCount; ++e) {
            const WingedEdge& in = font.m_wingedEdges[range.m_firstEdge + e];
            auto shift = [&](uint32_t word) {
                return word == PrimitiveMesh::kNoPolygon ? word : word + c.m_firstVertex;
            };
            const uint32_t o = c.m_firstEdge + e;
            out.m_wingedEdges[o] = {in.m_lo + c.m_firstVertex, in.m_hi + c.m_firstVertex, shift(in.m_first),
                                    shift(in.m_second)};
            // The line list uses vertex numbers, unlike the triangle lists above, so it indexes
            // m_positions directly.
            out.m_lineIndices[2 * size_t(o)] = in.m_lo + c.m_firstVertex;
            out.m_lineIndices[2 * size_t(o) + 1] = in.m_hi + c.m_firstVertex;
        }
    }

    const float k = sizeScale / 64.0f;
    // A layout that placed no glyph has its minimum above its maximum; x and y then keep their
    // defaults instead of taking those limits. The box comes from the layout and so includes
    // letters hidden by write-on.
    if (layout.m_min[0] <= layout.m_max[0]) {
        out.m_boundsMin[0] = layout.m_min[0] * k, out.m_boundsMin[1] = layout.m_min[1] * k;
        out.m_boundsMax[0] = layout.m_max[0] * k, out.m_boundsMax[1] = layout.m_max[1] * k;
    }
    out.m_boundsMin[2] = 0.0f;
    out.m_boundsMax[2] = extrudeAmount;
}

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 SubVec3(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 CrossVec3(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

} // namespace

// Fills one smooth normal per vertex and one angle-limited normal per corner. It needs the
// positions, corner table and triangle lists that GenerateTextMesh writes, and smoothingAngle is
// in degrees.
void GenerateTextNormals(TextMesh& mesh, float smoothingAngle)
{
    // The largest weight one triangle adds to a vertex, as on the GPU.
    constexpr float kMaxNormalWeight = 65536.0f;
    const uint32_t V = mesh.GetVertexCount(), T = mesh.GetTriangleCount();
    auto point = [&](uint32_t v) { return Vec3{mesh.m_positions[4 * v], mesh.m_positions[4 * v + 1], mesh.m_positions[4 * v + 2]}; };
    auto corners = [&](uint32_t t, Vec3 p[3]) {
        for (uint32_t k = 0; k < 3; ++k) p[k] = point(mesh.m_cornerRemap[3 * t + k]);
    };

    // Vertex normals: unit face normals, quantised to 8 bits a component and
    // weighted by the face's area in thousandths (plus one), as integers.
    std::vector<uint64_t> sums(size_t(V) * 4, 0);
    for (uint32_t t = 0; t < T; ++t) {
        Vec3 p[3];
        corners(t, p);
        const Vec3 a = SubVec3(p[1], p[2]), b = SubVec3(p[0], p[2]);
        // Triangles with a zero-length side or no area have no direction and would divide by zero
        // below, so they add nothing. The negated tests also catch NaN.
        if (!(Length(a) > 0.0f) || !(Length(b) > 0.0f)) continue;
        const Vec3 face = CrossVec3(SubVec3(p[1], p[0]), SubVec3(p[2], p[0]));
        const float length = Length(face);
        if (!(length > 0.0f)) continue;
        const Vec3 n = {face.x / length, face.y / length, face.z / length};
        // The cross product's length is twice the triangle's area. Two sides of 0.5 at a right
        // angle give 0.25, so a weight of 251; the added one keeps very small triangles from
        // counting as zero.
        const uint64_t w = uint64_t(std::min(1000.0f * Length(CrossVec3(a, b)), kMaxNormalWeight)) + 1;
        // Maps -1..1 to 0..255 so that negative components fit unsigned sums. A component of 1
        // becomes 255, while 0 becomes 127 and decodes to about -0.004, so small deviations from
        // an exact axis are normal.
        const uint64_t q[3] = {uint64_t((n.x * 0.5f + 0.5f) * 255.0f), uint64_t((n.y * 0.5f + 0.5f) * 255.0f),
                               uint64_t((n.z * 0.5f + 0.5f) * 255.0f)};
        for (uint32_t k = 0; k < 3; ++k) {
            uint64_t* s = &sums[4 * size_t(mesh.m_cornerRemap[3 * t + k])];
            s[0] += q[0] * w, s[1] += q[1] * w, s[2] += q[2] * w, s[3] += w;
        }
    }
    mesh.m_vertexNormals.assign(size_t(V) * 4, 0.0f);
    for (uint32_t v = 0; v < V; ++v) {
        const uint64_t* s = &sums[4 * size_t(v)];
        // A vertex touched by no usable triangle keeps a zero normal, which also avoids dividing
        // by a zero weight.
        if (s[3] == 0) continue;
        Vec3 n = {float(double(s[0]) / double(s[3])) * (2.0f / 255.0f) - 1.0f,
                  float(double(s[1]) / double(s[3])) * (2.0f / 255.0f) - 1.0f,
                  float(double(s[2]) / double(s[3])) * (2.0f / 255.0f) - 1.0f};
        const float length = Length(n);
        if (length > 0.0f) n = {n.x / length, n.y / length, n.z / length};
        mesh.m_vertexNormals[4 * v] = n.x, mesh.m_vertexNormals[4 * v + 1] = n.y, mesh.m_vertexNormals[4 * v + 2] = n.z;
    }

    // Corner normals: the faces around the corner's vertex that turn from
    // the corner's own face by less than the smoothing angle.
    const float angle = smoothingAngle * 3.14159265f / 180.0f;
    // The cosine is capped so that an angle of 0 still accepts a face against itself and its
    // coplanar neighbours despite rounding; 0.999 is about 2.6 degrees. An angle of 60 gives a
    // threshold of 0.5.
    const float threshold = std::min(std::cos(angle), 0.999f);
    std::vector<Vec3> faces(T), units(T);
    std::vector<float> weights(T);
    for (uint32_t t = 0; t < T; ++t) {
        Vec3 p[3];
        corners(t, p);
        faces[t] = CrossVec3(SubVec3(p[1], p[0]), SubVec3(p[2], p[0]));
        // The weight is the sum of the absolute components, not the length: a face vector of (3,
        // 4, 0) weighs 7, though its length is 5. The two agree only for faces along an axis.
        weights[t] = std::fabs(faces[t].x) + std::fabs(faces[t].y) + std::fabs(faces[t].z);
        const float length = Length(faces[t]);
        // A triangle without area gets a zero direction; its weight is zero too, so the corner
        // loop leaves it out of every sum.
        units[t] = length > 0.0f ? Vec3{faces[t].x / length, faces[t].y / length, faces[t].z / length} : Vec3{0, 0, 0};
    }
    mesh.m_cornerNormals.assign(size_t(T) * 12, 0.0f);
    for (uint32_t corner = 0; corner < 3 * T; ++corner) {
        const uint32_t own = corner / 3, vertex = mesh.m_cornerRemap[corner];
        Vec3 sum{0, 0, 0};
        // Only triangles that share this vertex number are considered, so faces that meet at
        // separate vertices in the same place are not smoothed together.
        const uint32_t first = mesh.m_vertexTriangleLists[2 * vertex], count = mesh.m_vertexTriangleLists[2 * vertex + 1];
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t other = mesh.m_vertexTriangles[first + k];
            if (other >= T || !(weights[other] > 1e-8f)) continue;
            const Vec3& u = units[other];
            if (u.x * units[own].x + u.y * units[own].y + u.z * units[own].z < threshold) continue;
            sum = {sum.x + u.x * weights[other], sum.y + u.y * weights[other], sum.z + u.z * weights[other]};
        }
        const float length = Length(sum);
        // When nothing passed the tests, or the faces cancel out, the corner gets the up
        // direction, so the normal has unit length even then.
        const Vec3 n = length > 1e-8f ? Vec3{sum.x / length, sum.y / length, sum.z / length} : Vec3{0, 1, 0};
        mesh.m_cornerNormals[4 * size_t(corner)] = n.x;
        mesh.m_cornerNormals[4 * size_t(corner) + 1] = n.y;
        mesh.m_cornerNormals[4 * size_t(corner) + 2] = n.z;
    }
}

} // namespace Tessarine::Fwd

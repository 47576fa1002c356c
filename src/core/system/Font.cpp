/*
 * Turns font bytes in memory into sized FreeType faces, tessellated glyphs and kerning values.
 * Font owns the bytes and one stream over them, and GetFace creates a FontFace that reads through
 * that stream for as long as it lives, so faces must go before the stream and the bytes. Load
 * sizes the face, loads the preload list, shifts those glyphs to a common origin and then prepares
 * the kerning tables. Other characters are loaded on demand, and optical kerning is measured by
 * casting level rays at the outlines, one pair at a time.
 */
#include "core/system/Font.h"

#include "core/system/ContourPolyline.h"
#include "core/system/FreeTypeHandler.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/OwnedPointers.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Core {

// The FreeType face with the open arguments and the stream record it reads
// the font through; the stream record carries the engine stream.
struct FaceRecord {
    FT_Face m_face = nullptr;
    FT_Open_Args m_arguments{};
    // m_arguments points at this member and FreeType keeps using it after the open, so a
    // FaceRecord must stay at one address; Load allocates it on the heap for that reason.
    FT_StreamRec m_stream{};

    ~FaceRecord()
    {
        // Closing the face here, in the destructor's body, happens while m_stream still exists.
        // The pointer is null when the open failed.
        if (m_face)
            FT_Done_Face(m_face);
    }
};

namespace {

const char* const kFontSource = "System\\Font";

// FreeType's read callback. A count of 0 is a bare seek request, for which 0 means success;
// nothing needs doing then, because each real read seeks to its own absolute offset. That also
// lets several faces share one stream without disturbing each other's position.
unsigned long FontStreamRead(FT_Stream record, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (!buffer || count == 0)
        return 0;
    Stream* stream = static_cast<Stream*>(record->descriptor.pointer);
    stream->Seek(int64_t(offset), Stream::SeekSet);
    return static_cast<unsigned long>(stream->Read(buffer, count));
}

// The characters every face loads up front.
const char16_t kPreload[] = {
    u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'p', u'q',
    u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', 0xE5, 0xE4, 0xF6,
    u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O', u'P', u'Q',
    u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', 0xC5, 0xC4, 0xD6,
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9',
    0x21, 0x22, 0x23, 0xA4, 0x25, 0x26, 0x2F, 0x28, 0x29, 0x5C, 0x2C, 0x2E, 0x2D, 0x2A, 0x3F, 0x40, 0x24,
    0xA3, 0x80, 0x5B, 0x5D, 0x27, 0x3C, 0x3E, 0x20, 0x3B, 0x7C, 0x3A, 0x3B, 0x2B, 0x3D, 0xFF,
};
static_assert(sizeof(kPreload) / sizeof(kPreload[0]) == 100, "the preload list has 100 entries");

// The outline's points first .. last (26.6 units) flattened as one contour.
void FlattenOutlineContour(const FT_Outline& outline, int32_t first, int32_t last, ContourPolyline& polyline)
{
    std::vector<int32_t> points;
    points.reserve(size_t(last - first + 1) * 2);
    for (int32_t i = first; i <= last; ++i) {
        points.push_back(int32_t(outline.points[i].x));
        points.push_back(int32_t(outline.points[i].y));
    }
    // The flat list is read as x, y pairs, and the tags start at the same point as the
    // coordinates. For points 4 to 9 that is 12 integers, tags from index 4 and a count of 6.
    polyline.FlattenContour(reinterpret_cast<const int32_t(*)[2]>(points.data()),
                            outline.tags + first, last - first + 1);
}

// The z component of the 3D cross product: zero for parallel vectors, positive when b lies
// counter-clockwise from a.
float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

} // namespace

void Glyph::Shift(float dx, float dy)
{
    for (Vector2& v : m_vertices) {
        v.x += dx;
        v.y += dy;
    }
    // Positions are x, y, z triples and z stays as it is. Normals and bevel directions are
    // directions, so a move leaves them alone.
    for (int32_t i = 0; i + 2 < m_meshPositions.GetCount(); i += 3) {
        m_meshPositions[i] += dx;
        m_meshPositions[i + 1] += dy;
    }
    // A glyph without vertices keeps its inverted box, which the profile code relies on to
    // recognise it as empty.
    if (m_vertices.GetCount() > 0) {
        m_minX += dx;
        m_minY += dy;
        m_maxX += dx;
        m_maxY += dy;
    }
}

// Solves origin + s * ray = p + u * edge for each boundary edge, where s and u between 0 and 1
// mean that the two segments meet. The result is a distance only if direction has unit length.
float RayDistanceToOutline(const Glyph& glyph, const Vector2& origin, const Vector2& direction)
{
    const int32_t edges = glyph.GetNumBoundaryEdges();
    if (edges == 0)
        return 1000000.0f;
    const Vector2 ray(direction.x * 10000.0f, direction.y * 10000.0f);
    // In units of the 10,000-long ray, so a miss returns 100 * 10000 = 1,000,000, while a hit at s
    // = 0.0025 returns 25.
    float best = 100.0f;
    for (int32_t e = 0; e < edges; ++e) {
        const Vector2& p = glyph.m_vertices[int32_t(glyph.m_boundaryEdges[2 * e])];
        const Vector2& q = glyph.m_vertices[int32_t(glyph.m_boundaryEdges[2 * e + 1])];
        const Vector2 edge(q.x - p.x, q.y - p.y);
        const float denominator = Cross(ray, edge);
        // A parallel edge has no single crossing and would divide by zero. Both ends of an edge
        // count as hits, so its neighbours still catch a ray through a shared vertex.
        if (denominator == 0.0f)
            continue;
        const Vector2 offset(p.x - origin.x, p.y - origin.y);
        const float s = Cross(offset, edge) / denominator;
        const float u = Cross(offset, ray) / denominator;
        if (s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f && s < best)
            best = s;
    }
    return best * 10000.0f;
}

namespace {

// A glyph's right profile: its distances from one unit right of its box,
// sampled at up to 64 heights.
bool MeasureRightProfile(const Glyph& a, std::vector<float>& heights, std::vector<float>& distances)
{
    heights.clear();
    distances.clear();
    // Also rejects the inverted box of a glyph without an outline.
    if (!(a.m_maxY > a.m_minY))
        return false;
    // The step never falls below one unit: a height of 640 is sampled every 10 units, a height of
    // 20 every single unit.
    const float step = std::max((a.m_maxY - a.m_minY) / 64.0f, 1.0f);
    for (float y = a.m_minY; y < a.m_maxY; y += step) {
        heights.push_back(y);
        distances.push_back(RayDistanceToOutline(a, Vector2(a.m_maxX + 1.0f, y), Vector2(-1.0f, 0.0f)));
    }
    return true;
}

// Adds a's distance to b's at each height and keeps the smallest sum. Each ray starts one unit
// outside its box, so the sum is 2 more than the true gap. A miss on either side puts that height
// at 1,000,000 or more, and it wins only if no height meets both outlines.
float GapAgainst(const std::vector<float>& heights, const std::vector<float>& distances, const Glyph& b)
{
    float gap = FLT_MAX;
    for (size_t i = 0; i < heights.size(); ++i) {
        const float y = heights[i];
        // A level ray outside b's heights meets none of its edges.
        const float dB = y < b.m_minY || y > b.m_maxY
                             ? 1000000.0f
                             : RayDistanceToOutline(b, Vector2(b.m_minX - 1.0f, y), Vector2(1.0f, 0.0f));
        gap = std::min(gap, distances[i] + dB);
    }
    return gap;
}

} // namespace

float OpticalGap(const Glyph& a, const Glyph& b)
{
    std::vector<float> heights, distances;
    return MeasureRightProfile(a, heights, distances) ? GapAgainst(heights, distances, b) : FLT_MAX;
}

FontFace::FontFace() : m_codeUnitSlots(new int32_t[kNumCodeUnits])
{
    // -1 marks a code unit without a glyph. The table covers the whole range of char16_t, so
    // indexing it needs no bounds check.
    std::fill(m_codeUnitSlots.get(), m_codeUnitSlots.get() + kNumCodeUnits, -1);
}

FontFace::~FontFace()
{
    Core::DeleteOwned(m_glyphs);
    delete m_faceRecord;
}

bool FontFace::Load(Stream* stream, int32_t pointSize, int32_t styleKey, float scale)
{
    // The keys first, so that a face that fails is found again.
    m_pointSize = pointSize;
    m_styleKey = styleKey;
    m_scale = scale;
    if (!stream) {
        TESS_LOG(2, kFontSource, "") << "invalid memstream";
        return false;
    }

    auto* record = new FaceRecord;
    record->m_stream.base = nullptr;
    record->m_stream.size = static_cast<unsigned long>(stream->GetSize());
    record->m_stream.pos = 0;
    record->m_stream.descriptor.pointer = stream;
    record->m_stream.read = FontStreamRead;
    record->m_arguments.flags = FT_OPEN_STREAM;
    record->m_arguments.stream = &record->m_stream;
    if (OpenFreeTypeFace(&record->m_arguments, 0, &record->m_face) != 0) {
        TESS_LOG(2, kFontSource, "") << "unable to load font" << (m_sourceName.empty() ? "" : ": ") << m_sourceName;
        // Keeps the destructor from closing a face that was never opened.
        record->m_face = nullptr;
        delete record;
        return false;
    }

    FT_Face face = record->m_face;
    bool sized = false;
    if (FT_IS_SCALABLE(face)) {
        // A character height of point size x scale points in 26.6; sizes
        // that are not positive and finite are refused.
        const double height = double(pointSize) * 64.0 * double(scale);
        if (height >= 1.0 && height < 1.0e9)
            sized = FT_Set_Char_Size(face, 0, FT_F26Dot6(height), 0, 0) == 0;
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap font has only fixed sizes, and here the point size serves as an index into
        // them: 12 in a font with 4 sizes picks the last, index 3.
        const int32_t strike = std::clamp(pointSize, 0, face->num_fixed_sizes - 1);
        sized = FT_Set_Pixel_Sizes(face, FT_UInt(face->available_sizes[strike].width),
                                   FT_UInt(face->available_sizes[strike].height)) == 0;
    }
    if (!sized) {
        TESS_LOG(2, kFontSource, "") << "unable to set font size " << pointSize << " x " << scale
                                 << (m_sourceName.empty() ? "" : ": ") << m_sourceName;
        delete record;
        return false;
    }
    // Set only once the size is accepted, so IsLoaded implies a usable size, and before the
    // preload loop, because LoadGlyph and BuildKerning read the face through it.
    m_faceRecord = record;

    // The corners gather the extent of the unshifted glyphs. The shift has to wait until the whole
    // list is loaded, since any glyph may still lower the minimum.
    m_minCorner = Vector2(FLT_MAX, FLT_MAX);
    m_maxCorner = Vector2(-FLT_MAX, -FLT_MAX);
    for (const char16_t c : kPreload)
        LoadGlyph(c);
    // A font without outlines among them leaves the corner unset: no shift.
    if (m_minCorner.x <= m_maxCorner.x)
        for (Glyph* glyph : m_glyphs)
            ShiftGlyph(*glyph);
    BuildKerning();
    BuildOpticalKerning();
    return true;
}

bool FontFace::LoadGlyph(char16_t codeUnit)
{
    // Also makes repeated codes in the preload list harmless: the second 0x3B finds its slot
    // filled.
    if (m_codeUnitSlots[codeUnit] >= 0)
        return true;
    if (!m_faceRecord)
        return false;
    FT_Face face = m_faceRecord->m_face;
    // An unmapped character yields index 0, the font's missing-glyph shape, so it still gets a
    // Glyph. Characters sharing an index each get their own Glyph but share kerning entries, which
    // are keyed by index.
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, FT_ULong(codeUnit));
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP) != 0)
        return false;

    auto* glyph = new Glyph;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Outline& outline = slot->outline;
        const std::unique_ptr<GlyphContour[]> contours(new GlyphContour[size_t(std::max<int32_t>(outline.n_contours, 1))]);
        int32_t count = 0, first = 0;
        ContourPolyline polyline;
        for (int32_t k = 0; k < outline.n_contours; ++k) {
            // FreeType stores the index of each contour's last point. An end that runs backwards
            // or past the points stops the loop, and the contours gathered so far are kept.
            const int32_t last = outline.contours[k];
            if (last < first || last >= outline.n_points)
                break;
            FlattenOutlineContour(outline, first, last, polyline);
            for (const Vector2& p : polyline.m_points)
                contours[count].pointList.PushBack(p);
            ++count;
            first = last + 1;
        }
        TessellateGlyph(*glyph, 1.0f, contours.get(), count, int32_t(outline.flags));
    }
    // The slot belongs to the face and is overwritten by the next FT_Load_Glyph, so its values are
    // copied now.
    glyph->m_glyphIndex = glyphIndex;
    glyph->m_advanceX = int32_t(slot->advance.x);
    glyph->m_advanceY = int32_t(slot->advance.y);
    glyph->m_lsbDelta = int32_t(slot->lsb_delta);
    glyph->m_rsbDelta = int32_t(slot->rsb_delta);
    if (glyph->GetNumVertices() > 0) {
        m_minCorner.x = std::min(m_minCorner.x, glyph->m_minX);
        m_minCorner.y = std::min(m_minCorner.y, glyph->m_minY);
        m_maxCorner.x = std::max(m_maxCorner.x, glyph->m_maxX);
        m_maxCorner.y = std::max(m_maxCorner.y, glyph->m_maxY);
    }
    // Taken before the push, so it equals the new glyph's index. A failed load leaves -1 behind
    // and is tried again at the next request.
    m_codeUnitSlots[codeUnit] = m_glyphs.GetCount();
    m_glyphs.PushBack(glyph);
    return true;
}

bool FontFace::EnsureGlyph(char16_t codeUnit)
{
    if (m_codeUnitSlots[codeUnit] >= 0)
        return true;
    if (!LoadGlyph(codeUnit))
        return false;
    // Load moves the preloaded glyphs together; a later one is moved alone, right after loading,
    // so no glyph is shifted twice.
    if (m_minCorner.x <= m_maxCorner.x)
        ShiftGlyph(*m_glyphs[m_codeUnitSlots[codeUnit]]);
    return true;
}

const Glyph* FontFace::GetGlyph(char16_t codeUnit, bool load)
{
    if (load && !EnsureGlyph(codeUnit))
        return nullptr;
    // Without load, a missing glyph's slot of -1 becomes null here. The pointer survives later
    // loads, since the list holds pointers to separately allocated glyphs.
    return GetGlyphAt(m_codeUnitSlots[codeUnit]);
}

const Glyph* FontFace::GetGlyphAt(int32_t slot) const
{
    return slot >= 0 && slot < m_glyphs.GetCount() ? m_glyphs[slot] : nullptr;
}

FontFace::KerningValue FontFace::Lookup(const KerningMap& map, char16_t left, char16_t right)
{
    if (!EnsureGlyph(left) || !EnsureGlyph(right))
        return KerningValue{};
    // Uses find rather than the index operator, so asking for an absent pair adds no entry.
    const auto outer = map.find(GetGlyphAt(m_codeUnitSlots[left])->m_glyphIndex);
    if (outer == map.end())
        return KerningValue{};
    const auto inner = outer->second.find(GetGlyphAt(m_codeUnitSlots[right])->m_glyphIndex);
    return inner == outer->second.end() ? KerningValue{} : inner->second;
}

FontFace::KerningValue FontFace::GetKerning(char16_t left, char16_t right)
{
    return Lookup(m_kerningMap, left, right);
}

FontFace::KerningValue FontFace::GetOpticalKerning(char16_t left, char16_t right)
{
    // Measuring may add the entry that the lookup then reads, so it has to come first.
    if (EnsureGlyph(left) && EnsureGlyph(right))
        MeasureOpticalKerning(GetGlyphAt(m_codeUnitSlots[left])->m_glyphIndex,
                              GetGlyphAt(m_codeUnitSlots[right])->m_glyphIndex);
    return Lookup(m_opticalKerningMap, left, right);
}

void FontFace::BuildKerning()
{
    m_kerningMap.clear();
    FT_Face face = m_faceRecord->m_face;
    if (!FT_HAS_KERNING(face))
        return;
    for (const Glyph* a : m_glyphs)
        for (const Glyph* b : m_glyphs) {
            FT_Vector v;
            // Unscaled kerning is in font units, not in the 26.6 units of the outlines. Zero pairs
            // are left out because a missing entry already reads as (0, 0).
            if (FT_Get_Kerning(face, a->m_glyphIndex, b->m_glyphIndex, FT_KERNING_UNSCALED, &v) == 0 &&
                (v.x != 0 || v.y != 0))
                m_kerningMap[a->m_glyphIndex][b->m_glyphIndex] = KerningValue{float(v.x), float(v.y)};
        }
}

void FontFace::BuildOpticalKerning()
{
    // Every pair of the preloaded glyphs has its entry, measured when first
    // asked for: a text uses a few of the ten thousand pairs, and measuring
    // them all was a good part of a face's load. Glyphs loaded later have
    // none.
    m_opticalKerningMap.clear();
    m_opticalSlots.clear();
    m_opticalPairs.clear();
    // Runs parallel to m_glyphs, so one slot number indexes both.
    m_opticalProfiles.assign(size_t(m_glyphs.GetCount()), OpticalProfile());
    for (int32_t slot = 0; slot < m_glyphs.GetCount(); ++slot)
        m_opticalSlots[m_glyphs[slot]->m_glyphIndex] = slot;
}

void FontFace::MeasureOpticalKerning(uint32_t left, uint32_t right)
{
    const auto a = m_opticalSlots.find(left), b = m_opticalSlots.find(right);
    // The pair is recorded only when both glyphs are known, with left in the high 32 bits so that
    // (5, 7) and (7, 5) differ. A pair that yields no entry is recorded too and is not measured
    // again.
    if (a == m_opticalSlots.end() || b == m_opticalSlots.end() ||
        !m_opticalPairs.insert(uint64_t(left) << 32 | right).second)
        return;
    OpticalProfile& profile = m_opticalProfiles[size_t(a->second)];
    // The right profile depends on the left glyph alone, so it is measured once and reused for
    // every partner.
    if (!profile.measured) {
        profile.usable = MeasureRightProfile(*m_glyphs[a->second], profile.heights, profile.distances);
        profile.measured = true;
    }
    if (!profile.usable)
        return;
    const float gap = GapAgainst(profile.heights, profile.distances, *m_glyphs[b->second]);
    // Takes off the two one-unit margins and closes half of what remains: a gap of 12 gives -5. At
    // 1,000,000 or more the outlines never face each other, and the pair gets no entry.
    if (gap < 1000000.0f)
        m_opticalKerningMap[left][right] = KerningValue{(gap - 2.0f) * -0.5f, 0.0f};
}

Font::Font() { AcquireFreeType(); }

Font::~Font()
{
    // Faces go first: closing them needs the FreeType library, and they read through m_stream,
    // which lies over m_data.
    DeleteFaces();
    ReleaseFreeType();
    delete m_stream;
    delete[] m_data;
}

void Font::DeleteFaces()
{
    Core::DeleteOwned(m_faces);
    m_faces.SetCount(0);
}

void Font::SetData(uint8_t* bytes, uint32_t size)
{
    // Handing in the block already held changes nothing, not even the size; going on would free
    // the very bytes being kept.
    if (bytes == m_data)
        return;
    // Invalidates every FontFace pointer that GetFace has returned, and the glyphs reached through
    // them.
    DeleteFaces();
    delete m_stream;
    m_stream = nullptr;
    delete[] m_data;
    m_data = bytes;
    m_size = bytes ? size : 0;
}

FontFace* Font::GetFace(int32_t pointSize, int32_t styleKey, float scale)
{
    // Scales closer than 0.001 share a face, so 1.0 and 1.0005 get the same one.
    for (FontFace* face : m_faces)
        if (face->GetPointSize() == pointSize && face->GetStyleKey() == styleKey &&
            std::fabs(face->GetScale() - scale) < 0.001f)
            return face;
    // Made at the first request and shared by all faces. Without data it stays null, and Load then
    // fails with a log record.
    if (!m_stream && m_data) {
        m_stream = new MemStream;
        m_stream->Open(m_data, m_size, false);
    }
    auto* face = new FontFace;
    face->SetSourceName(m_name);
    // The result is not needed: Load stores the keys even when it fails, so the next request finds
    // this face instead of trying and logging again.
    face->Load(m_stream, pointSize, styleKey, scale);
    m_faces.PushBack(face);
    return face;
}

} // namespace Tessarine::Core

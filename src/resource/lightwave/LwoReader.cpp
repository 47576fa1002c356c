// The LWO2 chunk reader and the values derived after reading.

#include "resource/lightwave/LwoCursor.h"
#include "resource/lightwave/LwoObject.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::TessarineResource {

namespace {

// Set by LoadLwo2 for the length of the chunk loop and shared with the surface code through
// GetLwoCursor, so loads must not overlap or nest.
LwoCursor g_cursor;
LwoFileAccess g_fileAccess = nullptr;

constexpr uint32_t kLAYR = MakeLwoId('L', 'A', 'Y', 'R');
constexpr uint32_t kPNTS = MakeLwoId('P', 'N', 'T', 'S');
constexpr uint32_t kBBOX = MakeLwoId('B', 'B', 'O', 'X');
constexpr uint32_t kPOLS = MakeLwoId('P', 'O', 'L', 'S');
constexpr uint32_t kPTAG = MakeLwoId('P', 'T', 'A', 'G');
constexpr uint32_t kTAGS = MakeLwoId('T', 'A', 'G', 'S');
constexpr uint32_t kVMAP = MakeLwoId('V', 'M', 'A', 'P');
constexpr uint32_t kVMAD = MakeLwoId('V', 'M', 'A', 'D');
constexpr uint32_t kENVL = MakeLwoId('E', 'N', 'V', 'L');
constexpr uint32_t kCLIP = MakeLwoId('C', 'L', 'I', 'P');
constexpr uint32_t kSURF = MakeLwoId('S', 'U', 'R', 'F');

// A zero vector stays zero instead of becoming NaN, which is how degenerate polygons keep a zero
// normal.
void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

// The first LAYR chunk fills the layer LoadLwo2 made in advance; each later one appends a new
// layer, which then receives the points, polygons and maps that follow it.
void ReadLayer(LwoObject& object, bool first, uint64_t end)
{
    LwoCursor& c = g_cursor;
    if (!first) object.m_layers.push_back(std::make_unique<LwoLayer>());
    LwoLayer& layer = *object.m_layers.back();
    layer.m_number = int32_t(c.U2());
    layer.m_flags = c.U2();
    for (float& value : layer.m_pivot) value = c.F4();
    layer.m_name = c.S0();
    // The parent is optional at the end of the chunk. Going through int16_t turns a stored 0xFFFF
    // into -1, the same value as a missing parent.
    layer.m_parent = c.m_position + 2 <= end ? int32_t(int16_t(c.U2())) : -1;
}

// Appends to the points already read and remembers where the new ones start, because the polygon
// chunks that follow count from there. A point takes 12 bytes; a remainder is ignored, so 30 bytes
// give 2 points.
void ReadPoints(LwoLayer& layer, uint64_t size)
{
    LwoCursor& c = g_cursor;
    const uint64_t count = std::min(size, c.Left()) / 12;
    layer.m_pointOffset = uint32_t(layer.m_points.size());
    layer.m_points.resize(layer.m_points.size() + count);
    for (uint64_t i = 0; i < count; ++i) {
        LwoPoint& point = layer.m_points[layer.m_pointOffset + i];
        for (float& value : point.m_position) value = c.F4();
    }
}

// A polygon naming a point the layer does not have keeps its place (tags
// and maps refer to polygons by position) but loses its vertices.
void ReadPolygons(LwoLayer& layer, uint64_t end)
{
    LwoCursor& c = g_cursor;
    LwoPolygonList& list = layer.m_polygons;
    const uint32_t type = c.ID4();
    const uint64_t numPoints = layer.m_points.size();
    // The counts are filled in at the end, once it is known how many polygons and vertices this
    // chunk really added.
    LwoPolygonChunk chunk = {uint32_t(list.m_polygons.size()), type, 0, 0, uint32_t(list.m_vertices.size())};
    std::vector<uint32_t> indices;
    while (c.m_position + 2 <= end) {
        const uint32_t word = c.U2();
        // The low ten bits are the vertex count and the top six the flags: 0x0403 means 3 vertices
        // with flag bit 0x0400.
        const uint32_t count = word & 0x3FF;
        indices.clear();
        bool valid = true;
        for (uint32_t i = 0; i < count && c.m_position < end; ++i) {
            // Widened to 64 bits so that adding the offset cannot wrap round and pass the range
            // check. With 100 points before the latest PNTS, a stored 5 means point 105.
            const uint64_t index = uint64_t(c.VX()) + layer.m_pointOffset;
            valid = valid && index < numPoints;
            indices.push_back(uint32_t(index));
        }
        if (indices.size() != count) break; // cut off by the chunk's end
        LwoPolygon polygon;
        polygon.m_flags = word & 0xFC00;
        polygon.m_type = type;
        polygon.m_firstVertex = uint32_t(list.m_vertices.size());
        // From here on a polygon with a nonzero vertex count has only valid point indices; the
        // derived steps index the points without checking again.
        if (valid) {
            polygon.m_vertexCount = count;
            for (uint32_t index : indices) list.m_vertices.push_back(LwoPolygonVertex{index, {0, 0, 0}, {}});
        }
        list.m_polygons.push_back(polygon);
    }
    chunk.m_polygonCount = uint32_t(list.m_polygons.size()) - chunk.m_firstPolygon;
    chunk.m_vertexCount = uint32_t(list.m_vertices.size()) - chunk.m_firstVertex;
    // A chunk without polygons leaves the offsets alone, so later tags and per-polygon maps still
    // refer to the last chunk that had some.
    if (chunk.m_polygonCount == 0) return;
    list.m_offset = chunk.m_firstPolygon;
    list.m_vertexOffset = chunk.m_firstVertex;
    list.m_type = type;
    list.m_chunks.push_back(chunk);
}

// Assigns surface, part or smoothing-group numbers to polygons of the most recent POLS chunk: with
// an offset of 10, a stored polygon 3 is polygon 13 of the layer. Other tag types are read and
// ignored.
void ReadPolygonTags(LwoObject& object, LwoLayer& layer, uint64_t end)
{
    LwoCursor& c = g_cursor;
    const uint32_t type = c.ID4();
    std::vector<LwoPolygon>& polygons = layer.m_polygons.m_polygons;
    while (c.m_position + 4 <= end) {
        const uint64_t polygon = uint64_t(c.VX()) + layer.m_polygons.m_offset;
        const uint32_t tag = c.U2() + object.m_tags.m_offset;
        if (c.m_position > end) break; // a pair cut off by the chunk's end
        // Both numbers of the pair are already read, so skipping an unknown polygon leaves the
        // cursor at the next pair.
        if (polygon >= polygons.size()) continue;
        if (type == MakeLwoId('S', 'U', 'R', 'F')) polygons[polygon].m_tag = tag;
        else if (type == MakeLwoId('P', 'A', 'R', 'T')) polygons[polygon].m_partTag = int32_t(tag);
        else if (type == MakeLwoId('S', 'M', 'G', 'P')) polygons[polygon].m_smoothingGroup = int32_t(tag);
    }
}

// The offset is taken before the new strings are added, so tag numbers in later PTAG chunks count
// from this chunk: after a first chunk of two tags, the second chunk's tag 0 is stored as 2.
void ReadTags(LwoObject& object, uint64_t end)
{
    LwoCursor& c = g_cursor;
    object.m_tags.m_offset = uint32_t(object.m_tags.m_strings.size());
    while (c.m_position < end) object.m_tags.m_strings.push_back(c.S0());
}

// Entries naming a point or polygon the layer does not have are left out.
void ReadVertexMap(LwoLayer& layer, bool perPolygon, uint64_t end)
{
    LwoCursor& c = g_cursor;
    auto map = std::make_unique<LwoVertexMap>();
    map->m_type = c.ID4();
    map->m_dimension = c.U2();
    map->m_name = c.S0();
    map->m_perPolygon = perPolygon;
    const uint64_t numPoints = layer.m_points.size();
    const uint64_t numPolygons = layer.m_polygons.m_polygons.size();
    while (c.m_position + 2 <= end) {
        const uint32_t point = c.VX();
        const uint64_t polygon = perPolygon ? uint64_t(c.VX()) + layer.m_polygons.m_offset : 0;
        // Checked before the values are read, so an entry whose floats would run past the chunk is
        // dropped whole.
        if (c.m_position + uint64_t(map->m_dimension) * 4 > end) break;
        const bool valid = point < numPoints && (!perPolygon || polygon < numPolygons);
        // The floats of a rejected entry are still read, otherwise the next entry would start in
        // the middle of them. Points and values grow together, which GetValue relies on: with
        // dimension 2, entry 3 starts at float 6.
        for (uint32_t k = 0; k < map->m_dimension; ++k) {
            const float value = c.F4();
            if (valid) map->m_values.push_back(value);
        }
        if (!valid) continue;
        map->m_points.push_back(point);
        if (perPolygon) map->m_polygons.push_back(uint32_t(polygon));
    }
    layer.m_vertexMaps.push_back(std::move(map));
}

// Reads a name and flags and copies all bytes up to the end position unparsed. The end must lie
// within the loaded data, since the copy goes straight to the buffer; the callers here pass a
// sub-chunk end cut to that of its parent.
LwoPlugin ReadPlugin(uint64_t end, bool ordinal)
{
    LwoCursor& c = g_cursor;
    LwoPlugin plugin;
    if (ordinal) plugin.m_ordinal = c.S0();
    plugin.m_name = c.S0();
    plugin.m_flags = c.U2();
    if (c.m_position < end) plugin.m_data.assign(c.m_data + c.m_position, c.m_data + end);
    c.Seek(end);
    return plugin;
}

// Reads an envelope's sub-chunks, each a 4-byte id and a 2-byte size. Unknown ones are skipped,
// and a size reaching past the envelope is cut to its end.
void ReadEnvelope(LwoObject& object, uint64_t end)
{
    LwoCursor& c = g_cursor;
    auto envelope = std::make_unique<LwoEnvelope>();
    envelope->m_index = c.VX();
    // The key read last, held as an index because inserting can move the keys in memory; SIZE_MAX
    // means none yet.
    size_t lastKey = SIZE_MAX;
    while (c.m_position + 6 <= end) {
        const uint32_t id = c.ID4();
        const uint64_t size = c.U2();
        const uint64_t start = c.m_position;
        const uint64_t subEnd = std::min(start + size, end);
        switch (id) {
        case MakeLwoId('T', 'Y', 'P', 'E'):
            envelope->m_type = c.U2();
            break;
        case MakeLwoId('P', 'R', 'E', ' '):
            envelope->m_pre = c.U2();
            break;
        case MakeLwoId('P', 'O', 'S', 'T'):
            envelope->m_post = c.U2();
            break;
        case MakeLwoId('N', 'A', 'M', 'E'):
            envelope->m_name = c.S0();
            break;
        case MakeLwoId('K', 'E', 'Y', ' '): {
            LwoKey key;
            key.m_time = c.F4();
            key.m_value = c.F4();
            // Searching for the first later time puts a key behind those of equal time. After keys
            // at times 0 and 2, one at time 1 goes to index 1, and the next SPAN applies to it
            // rather than to the last key in the list.
            auto at = std::upper_bound(envelope->m_keys.begin(), envelope->m_keys.end(), key,
                                       [](const LwoKey& a, const LwoKey& b) { return a.m_time < b.m_time; });
            const auto inserted = envelope->m_keys.insert(at, key);
            lastKey = size_t(inserted - envelope->m_keys.begin());
            break;
        }
        case MakeLwoId('S', 'P', 'A', 'N'): {
            if (lastKey == SIZE_MAX) break;
            LwoKey& key = envelope->m_keys[lastKey];
            const uint32_t shape = c.ID4();
            float parameters[4] = {0, 0, 0, 0};
            // Takes as many whole floats as the sub-chunk holds, up to four; the rest stay zero.
            // With 12 bytes left after the shape id, three are read.
            const uint64_t count = std::min<uint64_t>(subEnd > c.m_position ? (subEnd - c.m_position) / 4 : 0, 4);
            for (uint64_t i = 0; i < count; ++i) parameters[i] = c.F4();
            if (shape == MakeLwoId('T', 'C', 'B', ' ')) {
                // Shape 0 is also the default, so a key without a SPAN looks like a TCB key with
                // zero tension, continuity and bias.
                key.m_shape = 0;
                key.m_tension = parameters[0];
                key.m_continuity = parameters[1];
                key.m_bias = parameters[2];
            } else if (shape == MakeLwoId('H', 'E', 'R', 'M') || shape == MakeLwoId('B', 'E', 'Z', '2')
                       || shape == MakeLwoId('B', 'E', 'Z', 'I')) {
                key.m_shape = shape == MakeLwoId('H', 'E', 'R', 'M')   ? 1
                              : shape == MakeLwoId('B', 'E', 'Z', '2') ? 2
                                                                       : 5;
                std::copy(parameters, parameters + 4, key.m_parameters);
            } else if (shape == MakeLwoId('L', 'I', 'N', 'E')) {
                key.m_shape = 3;
            } else if (shape == MakeLwoId('S', 'T', 'E', 'P')) {
                key.m_shape = 4;
            } else {
                // An unknown shape keeps its four-letter id, which cannot be confused with the
                // small codes 0 to 5 as long as it is made of letters.
                key.m_shape = shape;
            }
            break;
        }
        case MakeLwoId('C', 'H', 'A', 'N'):
            envelope->m_modifiers.push_back(ReadPlugin(subEnd, false));
            break;
        default:
            break;
        }
        // Puts the cursor at the next sub-chunk whatever the case above consumed, be it too little
        // or too much.
        c.Seek(subEnd);
    }
    object.m_envelopes.push_back(std::move(envelope));
}

} // namespace

LwoCursor& GetLwoCursor() { return g_cursor; }

void SetLwoFileAccess(LwoFileAccess access) { g_fileAccess = access; }
LwoFileAccess GetLwoFileAccess() { return g_fileAccess; }

const LwoClip* LwoObject::FindClip(int64_t index) const
{
    // Among clips with equal indices the first in file order wins. Comparing as 64-bit signed
    // values keeps -1 from matching a clip numbered 0xFFFFFFFF.
    for (const auto& clip : m_clips)
        if (int64_t(clip->m_index) == index) return clip.get();
    return nullptr;
}

int32_t GetVertexMapKind(const LwoVertexMap& map)
{
    switch (map.m_type) {
    case MakeLwoId('W', 'G', 'H', 'T'):
        return 0;
    case MakeLwoId('R', 'G', 'B', ' '):
    case MakeLwoId('R', 'G', 'B', 'A'):
        return 1;
    case MakeLwoId('T', 'X', 'U', 'V'):
        return 2;
    case MakeLwoId('M', 'O', 'R', 'F'):
        return 3;
    case MakeLwoId('M', 'N', 'V', 'W'):
        return 4;
    case MakeLwoId('N', 'O', 'R', 'M'):
        return 5;
    default:
        return 6;
    }
}

// Shared with embedded clips of surface node data, which have no index of
// their own.
void ReadClipBody(LwoClip& clip, uint64_t end)
{
    LwoCursor& c = g_cursor;
    bool first = true;
    while (c.m_position + 6 <= end) {
        const uint32_t id = c.ID4();
        const uint64_t size = c.U2();
        const uint64_t subEnd = std::min(c.m_position + size, end);
        // The first sub-chunk decides the clip's type, even one the switch does not know; later
        // ones only add settings.
        if (first) {
            clip.m_type = id;
            first = false;
        }
        switch (id) {
        case MakeLwoId('S', 'T', 'I', 'L'):
            clip.m_name = c.S0();
            break;
        case MakeLwoId('I', 'S', 'E', 'Q'):
            clip.m_digits = c.U1();
            clip.m_flags = c.U1();
            clip.m_offset = c.U2();
            clip.m_reserved = c.U2();
            clip.m_start = c.U2();
            clip.m_name = c.S0();
            clip.m_secondName = c.S0();
            break;
        case MakeLwoId('A', 'N', 'I', 'M'):
            clip.m_name = c.S0();
            clip.m_secondName = c.S0();
            break;
        case MakeLwoId('X', 'R', 'E', 'F'):
            // XREF and STCC store their numbers in fields that ISEQ also uses, so m_start,
            // m_offset and m_reserved can only be read together with the clip's type.
            clip.m_start = c.U4();
            clip.m_name = c.S0();
            break;
        case MakeLwoId('S', 'T', 'C', 'C'):
            clip.m_offset = c.U2();
            clip.m_reserved = c.U2();
            clip.m_name = c.S0();
            break;
        case MakeLwoId('T', 'I', 'M', 'E'):
            clip.m_startTime = c.F4();
            clip.m_duration = c.F4();
            clip.m_frameRate = c.F4();
            break;
        case MakeLwoId('C', 'O', 'N', 'T'):
            clip.m_contrast = c.F4();
            clip.m_contrastEnvelope = c.VX();
            break;
        case MakeLwoId('B', 'R', 'I', 'T'):
            clip.m_brightness = c.F4();
            clip.m_brightnessEnvelope = c.VX();
            break;
        case MakeLwoId('S', 'A', 'T', 'R'):
            clip.m_saturation = c.F4();
            clip.m_saturationEnvelope = c.VX();
            break;
        case MakeLwoId('H', 'U', 'E', ' '):
            clip.m_hue = c.F4();
            clip.m_hueEnvelope = c.VX();
            break;
        case MakeLwoId('G', 'A', 'M', 'M'):
            clip.m_gamma = c.F4();
            clip.m_gammaEnvelope = c.VX();
            break;
        case MakeLwoId('N', 'E', 'G', 'A'):
            clip.m_negative = c.U2();
            break;
        case MakeLwoId('I', 'F', 'L', 'T'):
            clip.m_imageFilters.push_back(ReadPlugin(subEnd, false));
            break;
        case MakeLwoId('P', 'F', 'L', 'T'):
            clip.m_pixelFilters.push_back(ReadPlugin(subEnd, false));
            break;
        default:
            break;
        }
        c.Seek(subEnd);
    }
}

namespace {

// Bounds read from a BBOX chunk are kept; six zeros count as none given. They are then worked out
// from the points, minimum in the first three values and maximum in the last three.
void ComputeBounds(LwoLayer& layer)
{
    if (layer.m_points.empty()) return;
    for (float value : layer.m_bounds)
        if (value != 0.0f) return;
    for (int k = 0; k < 3; ++k) {
        layer.m_bounds[k] = 1e20f;
        layer.m_bounds[k + 3] = -1e20f;
    }
    for (const LwoPoint& point : layer.m_points)
        for (int k = 0; k < 3; ++k) {
            layer.m_bounds[k] = std::min(layer.m_bounds[k], point.m_position[k]);
            layer.m_bounds[k + 3] = std::max(layer.m_bounds[k + 3], point.m_position[k]);
        }
}

// The normal is the cross product of the edges from the first vertex to the second and to the
// last; other vertices have no say. Points (0,0,0), (1,0,0) and (0,1,0) give (0,0,1). Polygons
// with fewer than three vertices keep a zero normal.
void ComputePolygonNormals(LwoLayer& layer)
{
    LwoPolygonList& list = layer.m_polygons;
    for (LwoPolygon& polygon : list.m_polygons) {
        if (polygon.m_vertexCount <= 2) continue;
        const LwoPolygonVertex* v = &list.m_vertices[polygon.m_firstVertex];
        const float* p0 = layer.m_points[v[0].m_point].m_position;
        const float* p1 = layer.m_points[v[1].m_point].m_position;
        const float* pn = layer.m_points[v[polygon.m_vertexCount - 1].m_point].m_position;
        const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float b[3] = {pn[0] - p0[0], pn[1] - p0[1], pn[2] - p0[2]};
        polygon.m_normal[0] = a[1] * b[2] - a[2] * b[1];
        polygon.m_normal[1] = a[2] * b[0] - a[0] * b[2];
        polygon.m_normal[2] = a[0] * b[1] - a[1] * b[0];
        Normalise(polygon.m_normal);
    }
}

// Gives every point the list of polygons using it, in ascending order, which ComputeVertexNormals
// needs to find neighbours. The first pass counts the uses so that each list is allocated once. A
// polygon naming a point twice appears twice in its list.
void LinkPointsToPolygons(LwoLayer& layer)
{
    const LwoPolygonList& list = layer.m_polygons;
    std::vector<uint32_t> counts(layer.m_points.size(), 0);
    for (const LwoPolygon& polygon : list.m_polygons)
        for (uint32_t i = 0; i < polygon.m_vertexCount; ++i)
            ++counts[list.m_vertices[polygon.m_firstVertex + i].m_point];
    for (size_t p = 0; p < counts.size(); ++p) layer.m_points[p].m_polygons.reserve(counts[p]);
    for (uint32_t k = 0; k < list.m_polygons.size(); ++k) {
        const LwoPolygon& polygon = list.m_polygons[k];
        for (uint32_t i = 0; i < polygon.m_vertexCount; ++i)
            layer.m_points[list.m_vertices[polygon.m_firstVertex + i].m_point].m_polygons.push_back(k);
    }
}

// Polygons whose tag names no tag of the file, and the polygons of a file
// without tags, take one default surface.
void ResolveSurfaces(LwoObject& object, LwoSurface*& fallback)
{
    // Matches tags to surfaces by their names as read, so it must run before LoadLwo2 adds the
    // file prefix. When several surfaces share a name, the last one is used.
    const std::vector<std::string>& tags = object.m_tags.m_strings;
    std::vector<LwoSurface*> table(tags.size(), nullptr);
    for (size_t t = 0; t < tags.size(); ++t)
        for (const auto& surface : object.m_surfaces)
            if (surface->m_name == tags[t]) table[t] = surface.get();
    for (auto& layer : object.m_layers)
        for (LwoPolygon& polygon : layer->m_polygons.m_polygons) {
            // A polygon that no SURF tag reached still has tag 0, so in a file with tags it takes
            // the surface of the first one.
            if (polygon.m_tag < tags.size()) {
                if (!table[polygon.m_tag]) {
                    std::unique_ptr<LwoSurface> surface = CreateDefaultSurface();
                    surface->m_name = tags[polygon.m_tag];
                    // Stored in the table so that further polygons with this tag share the
                    // surface. The pointer stays valid while the list grows, because the list
                    // moves only the unique_ptr, not the surface.
                    table[polygon.m_tag] = surface.get();
                    object.m_surfaces.push_back(std::move(surface));
                }
                polygon.m_surface = table[polygon.m_tag];
                continue;
            }
            // Made on first need and held by the caller's variable, so polygons of all layers
            // share it.
            if (!fallback) {
                std::unique_ptr<LwoSurface> surface = CreateDefaultSurface();
                surface->m_name = "Default";
                fallback = surface.get();
                object.m_surfaces.push_back(std::move(surface));
            }
            polygon.m_surface = fallback;
        }
}

// Gives each polygon corner its own normal: the polygon's, plus those of neighbours at the same
// point in the same smoothing group and within the surface's smoothing angle. It needs the polygon
// normals, the point lists and the surfaces to be ready.
void ComputeVertexNormals(LwoLayer& layer)
{
    LwoPolygonList& list = layer.m_polygons;
    for (const LwoPolygon& polygon : list.m_polygons) {
        const float angle = polygon.m_surface ? polygon.m_surface->m_smoothingAngle : 0.0f;
        for (uint32_t i = 0; i < polygon.m_vertexCount; ++i) {
            LwoPolygonVertex& vertex = list.m_vertices[polygon.m_firstVertex + i];
            std::copy(polygon.m_normal, polygon.m_normal + 3, vertex.m_normal);
            // No smoothing: the corner keeps the flat polygon normal.
            if (angle <= 0.0f) continue;
            for (uint32_t other : layer.m_points[vertex.m_point].m_polygons) {
                const LwoPolygon& neighbour = list.m_polygons[other];
                if (&neighbour == &polygon || neighbour.m_smoothingGroup != polygon.m_smoothingGroup) continue;
                const float dot = polygon.m_normal[0] * neighbour.m_normal[0]
                                  + polygon.m_normal[1] * neighbour.m_normal[1]
                                  + polygon.m_normal[2] * neighbour.m_normal[2];
                // The angle is in radians and measured against the polygon's own normal, not the
                // growing sum, so the order of neighbours does not decide which are included.
                // Normals (0,0,1) and (0,1,0) are 1.571 apart: a limit of 1.0 leaves them
                // separate, 1.6 blends them to about (0, 0.707, 0.707). Rounding can push the dot
                // product just outside -1 to 1, where acos gives NaN, hence the clamp.
                if (std::acos(std::clamp(dot, -1.0f, 1.0f)) > angle) continue;
                for (int k = 0; k < 3; ++k) vertex.m_normal[k] += neighbour.m_normal[k];
            }
            Normalise(vertex.m_normal);
        }
    }
}

// Attaches each map entry to what it describes: a plain map's to the point, a per-polygon map's to
// that polygon's corner at the point. ReadVertexMap has already dropped entries with indices out
// of range, so none are checked here.
void LinkVertexMaps(LwoLayer& layer)
{
    LwoPolygonList& list = layer.m_polygons;
    for (const auto& map : layer.m_vertexMaps) {
        for (uint32_t e = 0; e < map->GetCount(); ++e) {
            const uint32_t point = map->m_points[e];
            if (!map->m_perPolygon) {
                layer.m_points[point].m_maps.push_back({map.get(), e});
                continue;
            }
            const LwoPolygon& polygon = list.m_polygons[map->m_polygons[e]];
            for (uint32_t i = 0; i < polygon.m_vertexCount; ++i) {
                LwoPolygonVertex& vertex = list.m_vertices[polygon.m_firstVertex + i];
                // Only the first corner using the point gets the entry. If the polygon has no such
                // corner, for instance because its vertices were dropped on reading, the entry
                // stays unlinked.
                if (vertex.m_point != point) continue;
                vertex.m_maps.push_back({map.get(), e});
                break;
            }
        }
    }
}

// The directory is cut off first, so a dot in a folder name is not taken for an extension:
// "a.b/ship" gives "ship", and "models/ship.v2.lwo" gives "ship.v2".
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

} // namespace

// Works in two phases: a loop over the chunks fills the raw object, then the derived values are
// computed from it alone. Damaged content does not make the load fail; what was read up to that
// point is kept.
bool LoadLwo2(const std::string& path, std::unique_ptr<LwoObject>& result)
{
    result.reset();
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!g_fileAccess || !g_fileAccess(path.c_str(), kLwoLoadFile, &data, &size)) return false;

    g_cursor = LwoCursor{data, 0, size};
    LwoCursor& c = g_cursor;
    auto object = std::make_unique<LwoObject>();
    object->m_name = path;
    // A layer exists from the start, so points and polygons ahead of any LAYR chunk, or in a file
    // without one, have a place to go.
    object->m_layers.push_back(std::make_unique<LwoLayer>());
    bool sawLayer = false;

    // Passes over the FORM id, its size and the form type. In a shorter file the cursor stops at
    // the end, the loop does not run, and the result is one empty layer.
    c.Seek(12);
    while (c.Left() >= 8) {
        const uint32_t id = c.ID4();
        const uint64_t chunkSize = c.U4();
        const uint64_t start = c.m_position;
        // A chunk claiming more than is left ends the reading. This also ensures that the end
        // position handed to the readers lies within the buffer.
        if (chunkSize > c.Left()) break;
        const uint64_t end = start + chunkSize;
        // Looked up anew for each chunk, since a LAYR chunk may have added a layer.
        LwoLayer& layer = *object->m_layers.back();
        switch (id) {
        case kLAYR:
            ReadLayer(*object, !sawLayer, end);
            sawLayer = true;
            break;
        case kPNTS:
            ReadPoints(layer, chunkSize);
            break;
        case kBBOX:
            if (chunkSize >= 24)
                for (float& value : layer.m_bounds) value = c.F4();
            break;
        case kPOLS:
            ReadPolygons(layer, end);
            break;
        case kPTAG:
            ReadPolygonTags(*object, layer, end);
            break;
        case kTAGS:
            ReadTags(*object, end);
            break;
        case kVMAP:
            ReadVertexMap(layer, false, end);
            break;
        case kVMAD:
            ReadVertexMap(layer, true, end);
            break;
        case kENVL:
            ReadEnvelope(*object, end);
            break;
        case kCLIP: {
            auto clip = std::make_unique<LwoClip>();
            // The index is read here because ReadClipBody expects the cursor behind it.
            clip->m_index = c.U4();
            ReadClipBody(*clip, end);
            object->m_clips.push_back(std::move(clip));
            break;
        }
        case kSURF:
            if (std::unique_ptr<LwoSurface> surface = ReadSurface(*object, start, chunkSize))
                object->m_surfaces.push_back(std::move(surface));
            break;
        default:
            break;
        }
        // Every chunk starts where the size of the previous one says, however much its reader
        // consumed, so unknown chunks are skipped as well.
        c.Seek(end);
    }
    // The steps below work on the object only, and the buffer is about to be given back, so the
    // shared cursor must not go on pointing into it.
    g_cursor = LwoCursor();

    LwoSurface* fallback = nullptr;
    for (auto& layer : object->m_layers) {
        ComputeBounds(*layer);
        ComputePolygonNormals(*layer);
        LinkPointsToPolygons(*layer);
    }
    // Stands between the two loops because it needs every layer's polygons, and the vertex normals
    // need the smoothing angles of the surfaces it assigns.
    ResolveSurfaces(*object, fallback);
    for (auto& layer : object->m_layers) {
        ComputeVertexNormals(*layer);
        LinkVertexMaps(*layer);
    }
    const std::string prefix = BaseName(path);
    // Surface "Hull" of "ships/fighter.lwo" becomes "fighter.Hull"; the default surfaces made
    // above get the prefix too.
    for (auto& surface : object->m_surfaces) surface->m_name = prefix + "." + surface->m_name;

    // The object keeps its data in its own strings and vectors, so the file buffer can go back
    // before the object is handed over.
    g_fileAccess(path.c_str(), kLwoReleaseFile, &data, &size);
    result = std::move(object);
    return true;
}

} // namespace Tessarine::TessarineResource

/*
 * Turns a polygon object into flat arrays and can also build a box or join several meshes into
 * one. Convert first filters the polygons, then renumbers the points by first use, and only then
 * reads animation frames, normals, UVs, weights and textures, because those steps depend on the
 * new numbering. Two tables link source to result: a local one from source polygon to first
 * corner, and m_pointRemap from source point to new point. Texture records are passed around as
 * plain pointers; a mesh owns just those it read from its own object's tags, so it must outlive
 * whatever borrows them.
 */
#include "c4d/Mesh.h"

#include "c4d/BridgeSupport.h"
#include "c4d/MeshSources.h"

#include "core/system/LogMessage.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementQueries.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include <algorithm>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

namespace
{

constexpr int32_t kTagTexture = 5616;

bool CornerInRange(int32_t index, int32_t pointCount) { return index >= 0 && index < pointCount; }

// A triangle when c equals d.
int32_t CornersOf(const CPolygon& polygon) { return polygon.c == polygon.d ? 3 : 4; }

// Writes a per-polygon corner array (normals or UVWs) of the kept polygons.
// The first tag of a kind builds the array in one pass (kept polygons own
// consecutive corners, in source order; polygons beyond the tag's count get
// zeros); a later tag of the same kind overwrites the polygons it covers.
template <typename CornerReader>
void FillCorners(std::vector<Float3>& corners, int32_t cornerCount, const std::vector<int32_t>& cornerStart,
                 const CPolygon* polygons, int32_t tagPolygons, CornerReader read)
{
    // The walk is limited to polygons that both the tag and the object have, and a negative tag
    // count becomes zero.
    const int32_t walk = std::max<int32_t>(std::min<int32_t>(tagPolygons, int32_t(cornerStart.size())), 0);
    GeVector values[4];
    // Appending works here because kept polygons are visited in the same order in which Convert
    // gave out their corners, so the array's end matches cornerStart at each step.
    if (corners.empty()) {
        corners.reserve(size_t(cornerCount));
        for (size_t i = 0; i < cornerStart.size(); ++i) {
            if (cornerStart[i] < 0) continue;
            const int32_t n = CornersOf(polygons[i]);
            if (int32_t(i) < walk) {
                read(int32_t(i), values);
                for (int32_t j = 0; j < n; ++j) corners.push_back(ToFloat3(values[j]));
            } else {
                // Zeros hold the place of corners the tag doesn't cover; without them the array
                // would be shorter than m_cornerIndices and no longer match it corner by corner.
                corners.insert(corners.end(), size_t(n), Float3{});
            }
        }
        return;
    }
    for (int32_t i = 0; i < walk; ++i) {
        // The array already has its full length, so values are written at the polygon's own corner
        // position and uncovered polygons keep what the earlier tag gave them.
        const int32_t start = cornerStart[size_t(i)];
        if (start < 0) continue;
        read(i, values);
        const int32_t n = CornersOf(polygons[i]);
        for (int32_t j = 0; j < n; ++j) corners[size_t(start + j)] = ToFloat3(values[j]);
    }
}

} // namespace

bool Mesh::Convert(BaseObject* object, const TextureRecord* inherited)
{
    if (object == nullptr) return false;
    // The namespace is spelled out because the member functions of the same names would otherwise
    // hide the library's.
    const int32_t sourcePoints = c4dfile::GetPointCount(object);
    const GeVector* points = GetPoints(object);
    const int32_t sourcePolygons = c4dfile::GetPolygonCount(object);
    const CPolygon* polygons = GetPolygons(object);
    // An object without points and polygons is a success: the mesh stays empty, and its name, id
    // and matrix keep their defaults.
    if (sourcePoints <= 0 && sourcePolygons <= 0) return true;
    if (points == nullptr || sourcePoints < 0 || sourcePolygons < 0) return false;
    // A missing polygon array is accepted only when the count is zero, as for an object made of
    // points alone.
    if (polygons == nullptr && sourcePolygons > 0) return false;

    m_typeId = object->GetType();
    m_name = ToStdString(object->GetName());
    GetUniqueIdString(object, m_uniqueId, m_uniqueIdKind);
    StoreMatrix(object->GetGlobalMatrix(), m_worldMatrix);

    // Polygons: a triangle when c equals d. A polygon with a corner outside
    // the points is dropped; per-corner data and selections follow the
    // source polygon numbers through cornerStart (-1: dropped).
    std::vector<int32_t> cornerStart(size_t(sourcePolygons), -1);
    m_cornersPerPolygon.reserve(size_t(sourcePolygons));
    m_cornerIndices.reserve(size_t(sourcePolygons) * 4);
    for (int32_t i = 0; i < sourcePolygons; ++i) {
        const CPolygon& p = polygons[i];
        const int32_t corners[4] = {p.a, p.b, p.c, p.d};
        const int32_t n = CornersOf(p);
        bool valid = true;
        // A triangle has just its first three corners tested and stored; d repeats c and would add
        // a duplicate.
        for (int32_t j = 0; j < n; ++j) valid = valid && CornerInRange(corners[j], sourcePoints);
        if (!valid) {
            ++m_droppedPolygons;
            continue;
        }
        // Records where the polygon's corners begin before they are appended. With a quadrangle, a
        // dropped polygon and a triangle, cornerStart becomes 0, -1, 4.
        cornerStart[size_t(i)] = int32_t(m_cornerIndices.size());
        m_cornersPerPolygon.push_back(n);
        m_cornerIndices.insert(m_cornerIndices.end(), corners, corners + n);
    }
    if (m_droppedPolygons > 0)
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
            << "C4D Importer: dropped " << m_droppedPolygons << " polygons with corners outside the "
            << sourcePoints << " points of \"" << m_name << "\".";

    // Must follow the polygon loop, since the new point numbers come from the kept corners, and
    // rewrites m_cornerIndices to them. The later per-point steps need the resulting m_pointRemap.
    CompactPointsFrom(points, sourcePoints);

    ReadPlaFrames(*this, object, sourcePoints);

    // Tests the kept polygons, not the source count: if all were dropped, corner data is skipped
    // while per-point maps are still read.
    const bool hasPolygons = !m_cornersPerPolygon.empty();
    const int32_t cornerCount = GetCornerCount();
    for (BaseList2D* member = object->GetFirstTag(); member != nullptr; member = member->GetNext()) {
        auto* tag = dynamic_cast<BaseTag*>(member);
        if (tag == nullptr) continue;
        const int32_t type = tag->GetType();
        if (type == kTagNormal && hasPolygons) {
            auto* normals = dynamic_cast<NormalTag*>(tag);
            if (normals == nullptr || normals->GetNormals() == nullptr) continue;
            const int16_t* data = normals->GetNormals();
            FillCorners(m_cornerNormals, cornerCount, cornerStart, polygons, normals->GetCount(),
                        [data](int32_t polygon, GeVector values[4]) { GetNormals(data, polygon, values); });
        } else if (type == kTagUVW && hasPolygons) {
            auto* uvws = dynamic_cast<UVWTag*>(tag);
            if (uvws == nullptr || uvws->GetCorners() == nullptr) continue;
            FillCorners(m_cornerUVWs, cornerCount, cornerStart, polygons, uvws->GetCount(),
                        [uvws](int32_t polygon, GeVector values[4]) {
                            for (int32_t j = 0; j < 4; ++j) {
                                values[j] = uvws->GetCorner(polygon, j);
                                // Turns the vertical texture direction around, so 0.25 becomes
                                // 0.75. It is done once here, and users of m_cornerUVWs must not
                                // flip again.
                                values[j].y = 1.0 - values[j].y;
                            }
                        });
        } else if (type == kTagVertexMap) {
            auto* map = dynamic_cast<VertexMapTag*>(tag);
            // AddRemappedPointMap reads one weight for each source point, so a map of another
            // length is skipped rather than read past its end.
            if (map == nullptr || map->GetWeights() == nullptr || map->GetCount() != sourcePoints) continue;
            AddRemappedPointMap("VertexMap", map->GetWeights(), sourcePoints);
        } else if (type == kTagWeight) {
            ReadWeightMaps(*this, tag, sourcePoints);
        }
    }

    const int32_t polygonCount = GetPolygonCount();
    // The new polygon numbers are needed only when a tag is restricted to a
    // selection.
    m_polygonTextureRecords.assign(size_t(polygonCount), nullptr);
    std::vector<int32_t> newPolygonIndex;
    bool hasTextureTag = false;
    // A second pass over the tags is enough for textures, since a restriction is looked up by name
    // among all tags and the selection may come before or after its texture tag.
    for (BaseList2D* member = object->GetFirstTag(); member != nullptr; member = member->GetNext()) {
        auto* tag = dynamic_cast<BaseTag*>(member);
        if (tag == nullptr || tag->GetType() != kTagTexture) continue;
        hasTextureTag = true;
        auto record = std::make_unique<TextureRecord>();
        record->Read(tag);
        // The plain pointer is taken before the move and stays valid, because moving a unique_ptr,
        // or growing the vector of them, leaves the record itself where it is.
        const TextureRecord* added = record.get();
        m_ownedTextureRecords.push_back(std::move(record));
        m_textureRecords.push_back(added);
        // A record without material or restriction is kept in the list but assigns no polygons
        // here; it can still reach them as the default at the end.
        if (added->material == nullptr || added->restriction.empty() || !hasPolygons) continue;
        if (newPolygonIndex.empty()) {
            // Built on first need and reused for later texture tags. If polygon 1 of four was
            // dropped, the table reads 0, -1, 1, 2.
            newPolygonIndex.assign(size_t(sourcePolygons), -1);
            int32_t kept = 0;
            for (int32_t i = 0; i < sourcePolygons; ++i)
                if (cornerStart[size_t(i)] >= 0) newPolygonIndex[size_t(i)] = kept++;
        }
        for (BaseList2D* other = object->GetFirstTag(); other != nullptr; other = other->GetNext()) {
            auto* selection = dynamic_cast<SelectionTag*>(other);
            if (selection == nullptr || selection->GetType() != kTagPolygonSelection ||
                ToStdString(selection->GetName()) != added->restriction)
                continue;
            const BaseSelect& select = selection->GetSelection();
            const SelectRange* ranges = select.GetRanges();
            for (int32_t r = 0; ranges != nullptr && r < select.GetSegmentCount(); ++r) {
                // Ranges include both ends and are cut to the source polygons: with five polygons,
                // a range from 3 to 9 visits 3 and 4.
                const int32_t first = std::max<int32_t>(ranges[r].first, 0);
                const int32_t last = std::min<int32_t>(ranges[r].last, sourcePolygons - 1);
                for (int32_t i = first; i <= last; ++i) {
                    const int32_t target = newPolygonIndex[size_t(i)];
                    // Where selections overlap, the later texture tag replaces the earlier one's
                    // record.
                    if (target >= 0) m_polygonTextureRecords[size_t(target)] = added;
                }
            }
        }
    }
    // The inherited record is borrowed, so it goes into the list of pointers but not among the
    // owned records.
    if (!hasTextureTag && inherited != nullptr) m_textureRecords.push_back(inherited);
    // Polygons that no selection claimed take the first record, which is the first texture tag's
    // or the inherited one. With no record at all, the entries stay null.
    if (!m_textureRecords.empty())
        for (auto& record : m_polygonTextureRecords)
            if (record == nullptr) record = m_textureRecords.front();
    return true;
}

void Mesh::AddRemappedPointMap(const std::string& name, const float* sourceValues, int32_t sourceCount,
                               bool jointWeights)
{
    PointMap map;
    map.name = name;
    map.jointWeights = jointWeights;
    // Every kept point gets a value; those the source doesn't cover stay at zero.
    map.values.assign(m_points.size(), 0.0f);
    for (int32_t j = 0; j < sourceCount; ++j) {
        // A source number beyond the table is used as it is. An unused point maps to kUnusedPoint,
        // the largest 32-bit value, so the size test below also leaves it out.
        const uint32_t target = j < int32_t(m_pointRemap.size()) ? m_pointRemap[size_t(j)] : uint32_t(j);
        if (target < map.values.size()) map.values[target] = sourceValues[j];
    }
    m_pointMaps.push_back(std::move(map));
}

uint32_t Mesh::BuildPointRemap(int32_t oldCount)
{
    // Without corners there is no first use to go by, so every point is kept under its own number;
    // otherwise a mesh of points alone would lose them all.
    if (m_cornerIndices.empty()) {
        m_pointRemap.resize(size_t(oldCount));
        for (int32_t i = 0; i < oldCount; ++i) m_pointRemap[size_t(i)] = uint32_t(i);
        return uint32_t(oldCount);
    }
    m_pointRemap.assign(size_t(oldCount), kUnusedPoint);
    uint32_t next = 0;
    for (int32_t& corner : m_cornerIndices) {
        if (corner < 0 || corner >= oldCount) continue;
        uint32_t& entry = m_pointRemap[size_t(corner)];
        // A point gets the next free number when a corner first meets it. Corners 7, 2, 9 followed
        // by 2, 9, 4 become 0, 1, 2 and 1, 2, 3, and four points are kept.
        if (entry == kUnusedPoint) entry = next++;
        corner = int32_t(entry);
    }
    return next;
}

void Mesh::CompactPoints()
{
    const int32_t oldCount = GetPointCount();
    const bool identity = m_cornerIndices.empty();
    const uint32_t kept = BuildPointRemap(oldCount);
    // The numbers didn't change, so the points can stay where they are; the table has still been
    // filled.
    if (identity) return;
    std::vector<Float3> compacted(kept);
    for (int32_t i = 0; i < oldCount; ++i)
        if (m_pointRemap[size_t(i)] != kUnusedPoint) compacted[m_pointRemap[size_t(i)]] = m_points[size_t(i)];
    m_points = std::move(compacted);
}

void Mesh::CompactPointsFrom(const GeVector* source, int32_t sourceCount)
{
    // The table must be complete before m_points is sized, because the number of kept points is
    // known only then.
    const uint32_t kept = BuildPointRemap(sourceCount);
    m_points.resize(kept);
    for (int32_t i = 0; i < sourceCount; ++i) {
        const uint32_t target = m_pointRemap[size_t(i)];
        if (target != kUnusedPoint) m_points[target] = ToFloat3(source[i]);
    }
}

void Mesh::BuildBox(float hx, float hy, float hz, const TextureRecord* inherited)
{
    // The bits of a point's number give its corner: 1 stands for -hz, 2 for +hx and 4 for +hy.
    // Point 6 is 4 + 2, so it lies at hx, hy, hz.
    m_points = {{-hx, -hy, hz}, {-hx, -hy, -hz}, {hx, -hy, hz}, {hx, -hy, -hz},
                {-hx, hy, hz},  {-hx, hy, -hz},  {hx, hy, hz},  {hx, hy, -hz}};
    // Two triangles a side, in the order -y, +y, -x, +x, +z, -z. Each is wound so that its normal
    // by the right-hand rule points outwards; swapping two corners would turn a triangle inside
    // out.
    static const int32_t kCorners[36] = {0, 1, 2, 2, 1, 3, 6, 5, 4, 7, 5, 6, 4, 1, 0, 5, 1, 4,
                                         2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 5, 3, 1, 7, 3, 5};
    m_cornerIndices.assign(kCorners, kCorners + 36);
    m_cornersPerPolygon.assign(12, 3);
    if (inherited != nullptr) m_textureRecords.push_back(inherited);
}

void Mesh::Merge(const MeshPart* parts, int32_t partCount)
{
    // The first pass only counts, so that the arrays are reserved once, and finds out whether UVs
    // are needed. Parts with a null mesh are skipped in both passes.
    bool anyUVW = false;
    size_t points = 0, polygons = 0, corners = 0;
    for (int32_t i = 0; i < partCount; ++i) {
        const Mesh* part = parts[i].mesh;
        if (part == nullptr) continue;
        points += part->m_points.size();
        polygons += part->m_cornersPerPolygon.size();
        corners += part->m_cornerIndices.size();
        anyUVW = anyUVW || part->HasUVWs();
    }
    m_points.reserve(points);
    m_cornersPerPolygon.reserve(polygons);
    m_cornerIndices.reserve(corners);
    m_polygonTextureRecords.reserve(polygons);
    if (anyUVW) m_cornerUVWs.reserve(corners);
    for (int32_t i = 0; i < partCount; ++i) {
        const Mesh* part = parts[i].mesh;
        if (part == nullptr) continue;
        const float* m = parts[i].worldMatrix;
        // Taken before this part's points are appended, so it is the number of points already
        // present. If earlier parts brought 8 points, this part's corner 3 becomes 11.
        const int32_t base = GetPointCount();
        for (int32_t index : part->m_cornerIndices) m_cornerIndices.push_back(index + base);
        if (anyUVW) {
            // As soon as one part has UVs, the others are padded with zeros, which keeps one UV
            // for each corner of the merged mesh.
            if (part->HasUVWs())
                m_cornerUVWs.insert(m_cornerUVWs.end(), part->m_cornerUVWs.begin(), part->m_cornerUVWs.end());
            else
                m_cornerUVWs.resize(m_cornerUVWs.size() + part->m_cornerIndices.size(), Float3{});
        }
        m_cornersPerPolygon.insert(m_cornersPerPolygon.end(), part->m_cornersPerPolygon.begin(),
                                   part->m_cornersPerPolygon.end());
        // A part may have no per-polygon records, as after BuildBox; null entries fill its share
        // so that later parts' records still line up with their polygons.
        if (part->m_polygonTextureRecords.size() == part->m_cornersPerPolygon.size())
            m_polygonTextureRecords.insert(m_polygonTextureRecords.end(), part->m_polygonTextureRecords.begin(),
                                           part->m_polygonTextureRecords.end());
        else
            m_polygonTextureRecords.resize(m_polygonTextureRecords.size() + part->m_cornersPerPolygon.size(), nullptr);
        // The matrix holds its translation in elements 12 to 14. With an identity matrix except
        // for 10 in element 12, a point at x = 1 moves to x = 11.
        for (const Float3& p : part->m_points)
            m_points.push_back(Float3{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                                      p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                                      p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]});
        // Only the pointers are copied, so parts that own their records must live as long as the
        // merged mesh uses them. Records shared by several parts appear repeatedly.
        m_textureRecords.insert(m_textureRecords.end(), part->m_textureRecords.begin(), part->m_textureRecords.end());
    }
}

} // namespace Tessarine::TessarineC4D

/*
 * Breaks the surface of a box, a sphere or a mesh layer into shell pieces by cutting its polygons
 * with hashed planes, then gives the pieces thickness and puts them in GPU buffers. A Build
 * function fills the vertex, edge and polygon arrays and cuts them, recording in a bit mask per
 * polygon which side of the planes it lies on. GroupPieces turns equal masks into pieces, and
 * CreateGeometry, through BuildOutput, adds inner surfaces and walls. The calls must come in that
 * order, with Clear before another build. Records refer to one another by array index, because the
 * arrays grow while they are being walked.
 */
#include "fwd/geometry/VoronoiShatterPrimitiveGenerator.h"

#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

const char* const kSource = "VoronoiShatterPrimitiveGenerator";
// Marks a vertex the current piece does not use. Group numbers count up from 0, so the largest
// 32-bit value stays apart from them.
constexpr uint32_t kUnused = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979f;

using Float3 = VoronoiShatterPrimitiveGenerator::Float3;

Float3 Sub(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Float3 Cross(const Float3& a, const Float3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector stays zero.
Float3 Normalised(const Float3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Float3{v.x / length, v.y / length, v.z / length} : v;
}
void AddTo(Float3& target, const Float3& v)
{
    target.x += v.x;
    target.y += v.y;
    target.z += v.z;
}

} // namespace

VoronoiShatterPrimitiveGenerator::VoronoiShatterPrimitiveGenerator() = default;
VoronoiShatterPrimitiveGenerator::~VoronoiShatterPrimitiveGenerator() = default;

// Mixes the key with multiplications and shifts that wrap at 32 bits, and keeps no state. A key
// therefore gives the same value on every call, which is what makes a shatter repeatable from its
// seed.
uint32_t VoronoiShatterPrimitiveGenerator::Hash(uint32_t key)
{
    uint32_t h = (key ^ 0x00BC602Fu) * 0x9E3779B9u;
    h ^= (h << 6) | (h >> 26);
    h *= 0x9E3779B9u;
    h += (h >> 12) ^ (h << 5);
    return h;
}

// Scales the hash by 2^-32. The range is 0 to 1 with 1 included: a float keeps 24 significant
// bits, so a hash of 0xFFFFFFFF rounds up to 2^32 and gives exactly 1.
float VoronoiShatterPrimitiveGenerator::Unit(uint32_t key)
{
    return float(Hash(key)) * (1.0f / 4294967296.0f);
}

// Splits a row number of the centroid table over two 16-bit values, low half first, so tables
// longer than 65,536 rows can be addressed. Entry 70000 becomes 4464 and 1, since 1 * 65536 + 4464
// = 70000.
void VoronoiShatterPrimitiveGenerator::PackCentroidEntry(uint32_t entry, uint16_t record[4])
{
    record[0] = uint16_t(entry & 0xFFFFu);
    record[1] = uint16_t(entry >> 16);
    record[2] = 0;
    record[3] = 0;
}

// Empties the whole model. It has to run before another shape is built: the Build functions reset
// the vertex arrays themselves but append to the polygon, edge and link arrays, whose old entries
// would then index the new vertices.
void VoronoiShatterPrimitiveGenerator::Clear()
{
    m_planes.reset();
    m_planeCount = 0;
    m_vertices.SetCount(0);
    m_uvs.SetCount(0);
    m_vertexFirstLink.SetCount(0);
    m_polygonVertices.SetCount(0);
    m_polygonEdges.SetCount(0);
    m_polygons.SetCount(0);
    m_edges.SetCount(0);
    m_edgeLinks.SetCount(0);
    m_pieces.SetCount(0);
    m_clusterCentres.SetCount(0);
}

void VoronoiShatterPrimitiveGenerator::Release()
{
    // Freeing means dropping the blocks, not only the counts.
    m_planes.reset();
    m_planeCount = 0;
    auto drop = [](auto& array) { array.Reserve(0); };
    drop(m_vertices);
    drop(m_uvs);
    drop(m_vertexFirstLink);
    drop(m_polygonVertices);
    drop(m_polygonEdges);
    drop(m_polygons);
    drop(m_edges);
    drop(m_edgeLinks);
    drop(m_pieces);
    drop(m_clusterCentres);
}

// Keeps the three per-vertex arrays the same length, so one index serves them all. A first link of
// -1 is an empty edge list.
int32_t VoronoiShatterPrimitiveGenerator::AddVertex(const Float3& position, const Float2& uv)
{
    m_vertices.PushBack(position);
    m_uvs.PushBack(uv);
    m_vertexFirstLink.PushBack(-1);
    return m_vertices.GetCount() - 1;
}

// Adds the edge without looking for an existing one and puts it at the head of a's list. It is not
// listed under b, so a must be the end that FindOrAddEdge searches from, the one with the smaller
// index.
int32_t VoronoiShatterPrimitiveGenerator::AddEdge(int32_t a, int32_t b)
{
    m_edges.PushBack(EdgeRecord{a, b, -1, -1, 0, 0});
    const int32_t edge = m_edges.GetCount() - 1;
    m_edgeLinks.PushBack(EdgeLink{edge, m_vertexFirstLink[a]});
    m_vertexFirstLink[a] = m_edgeLinks.GetCount() - 1;
    return edge;
}

// Two polygons that share a side walk it in opposite directions. Ordering the ends first makes
// both reach the same record: sides 7-3 and 3-7 both search vertex 3's list for an edge ending at
// 7. ComputeAdjacency depends on this sharing.
int32_t VoronoiShatterPrimitiveGenerator::FindOrAddEdge(int32_t a, int32_t b)
{
    if (b < a) std::swap(a, b);
    for (int32_t link = m_vertexFirstLink[a]; link >= 0; link = m_edgeLinks[link].m_next) {
        const int32_t edge = m_edgeLinks[link].m_edge;
        if (m_edges[edge].m_v1 == b) return edge;
    }
    return AddEdge(a, b);
}

// Appends the corners and sides as one contiguous run in their arrays. Side k joins corner k to
// corner k + 1, and the modulo closes the loop from the last corner to the first; ApplyCuts and
// BuildOutput rely on that pairing. The corners must not point into m_polygonVertices, which grows
// here.
void VoronoiShatterPrimitiveGenerator::AddPolygon(const int32_t* corners, uint32_t count, const uint32_t mask[8])
{
    PolygonRecord polygon{};
    polygon.m_firstCorner = uint32_t(m_polygonVertices.GetCount());
    polygon.m_firstSide = uint32_t(m_polygonEdges.GetCount());
    polygon.m_numCorners = count;
    std::memcpy(polygon.m_mask, mask, sizeof(polygon.m_mask));
    for (uint32_t k = 0; k < count; ++k) m_polygonVertices.PushBack(uint32_t(corners[k]));
    for (uint32_t k = 0; k < count; ++k)
        m_polygonEdges.PushBack(uint32_t(FindOrAddEdge(corners[k], corners[(k + 1) % count])));
    m_polygons.PushBack(polygon);
}

// Lays 21 x 21 vertices and 20 x 20 quads on each side of the cube from -1 to 1, then cuts them.
// The faces share no vertices, so normals do not blend across the cube's edges, and the sides
// along those edges have one polygon and receive walls in BuildOutput.
void VoronoiShatterPrimitiveGenerator::BuildBox(uint32_t cutCount, uint32_t seed)
{
    m_vertices.SetCount(0);
    m_uvs.SetCount(0);
    m_vertexFirstLink.SetCount(0);
    const uint32_t noMask[8] = {};
    for (int face = 0; face < 6; ++face) {
        const int32_t base = m_vertices.GetCount();
        for (int r = 0; r <= 20; ++r) {
            const float o = float(r) / 20.0f * 2.0f - 1.0f;
            for (int c = 0; c <= 20; ++c) {
                const float t = float(c) / 20.0f * 2.0f - 1.0f;
                // These signs and the two corner orders below belong together: they make the
                // normal of every face point outwards. On face 1, at z = 1, the odd order starts
                // (0,1), (0,0), (1,0) in grid steps, and the cross product BuildOutput takes
                // points to +z. Changing a sign without the order turns that face inside out.
                static const float kSide[6] = {-1, 1, 1, -1, -1, 1};
                Float3 p{};
                if (face < 2) p = {t, o, kSide[face]};
                else if (face < 4) p = {t, kSide[face], o};
                else p = {kSide[face], t, o};
                AddVertex(p, Float2{t * 0.5f + 0.5f, o * 0.5f + 0.5f});
            }
        }
        const bool odd = (face & 1) != 0;
        for (int j = 0; j < 20; ++j) {
            for (int k = 0; k < 20; ++k) {
                const int32_t u = base + 21 * j + k;
                const int32_t oddCorners[4] = {u + 21, u, u + 1, u + 22};
                const int32_t evenCorners[4] = {u + 21, u + 22, u + 1, u};
                AddPolygon(odd ? oddCorners : evenCorners, 4, noMask);
            }
        }
    }
    GenerateCutPlanes(cutCount, seed);
    ApplyCuts();
}

// Makes a unit sphere of 41 x 41 vertices, where vertex 41 * a + b is step a around the y axis and
// step b down from the top. The first and last columns coincide in space but are separate
// vertices, so the seam is an open border. Quads at the poles keep four corners although two of
// them coincide.
void VoronoiShatterPrimitiveGenerator::BuildSphere(uint32_t cutCount, uint32_t seed)
{
    m_vertices.SetCount(0);
    m_uvs.SetCount(0);
    m_vertexFirstLink.SetCount(0);
    float theta = 0.0f;
    for (int a = 0; a <= 40; ++a, theta += 2.0f * kPi / 40.0f) {
        float phi = 0.0f;
        for (int b = 0; b <= 40; ++b, phi += kPi / 40.0f) {
            const Float3 p{std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi)};
            AddVertex(p, Float2{theta / (2.0f * kPi) * 0.5f + 0.5f, phi / kPi * 0.5f + 0.5f});
        }
    }
    const uint32_t noMask[8] = {};
    for (int32_t a = 0; a < 40; ++a) {
        for (int32_t b = 0; b < 40; ++b) {
            const int32_t corners[4] = {41 * (a + 1) + b, 41 * (a + 1) + b + 1, 41 * a + b + 1, 41 * a + b};
            AddPolygon(corners, 4, noMask);
        }
    }
    GenerateCutPlanes(cutCount, seed);
    ApplyCuts();
}

// Layer points become vertices in the same order, so a point index is also a vertex index. Without
// polygon data it returns before touching the model, and whatever was built earlier stays.
void VoronoiShatterPrimitiveGenerator::BuildFromMesh(const TessarineResource::ObjectLayer& layer, uint32_t cutCount,
                                                     uint32_t seed)
{
    const TessarineResource::LayerPolygonData* data = layer.m_polygonData.get();
    if (!data) return;
    m_vertices.SetCount(0);
    m_uvs.SetCount(0);
    m_vertexFirstLink.SetCount(0);
    const int32_t pointCount = int32_t(layer.m_pointSkin.size());
    for (const auto& point : layer.m_pointSkin)
        AddVertex(Float3{point.m_position[0], point.m_position[1], point.m_position[2]}, Float2{0, 0});

    const uint32_t noMask[8] = {};
    const uint32_t cornerTotal = data->GetNumCorners();
    std::vector<int32_t> corners;
    for (const auto& polygon : data->m_polygons) {
        // A polygon whose corners or points lie outside the lists is refused.
        const uint64_t end = uint64_t(polygon.m_firstCorner) + uint64_t(std::max(polygon.m_numCorners, 0));
        if (polygon.m_numCorners <= 0 || end > cornerTotal) continue;
        corners.clear();
        for (uint32_t c = polygon.m_firstCorner; c < end; ++c) {
            const int32_t point = data->m_pointIndices[c];
            if (point < 0 || point >= pointCount) break;
            corners.push_back(point);
            // A vertex holds one uv. Where corners of several polygons give the same point
            // different ones, the last corner read wins.
            if (const float* uv = data->CornerUv(0, c)) m_uvs[point] = Float2{uv[0], uv[1]};
        }
        // The loop above stops at the first bad point, so a short list means the polygon is
        // refused as a whole.
        if (corners.size() != size_t(polygon.m_numCorners)) {
            TESS_LOG(2, kSource, "point < numPoints") << "polygon names a point the layer does not have";
            continue;
        }
        AddPolygon(corners.data(), uint32_t(corners.size()), noMask);
    }
    GenerateCutPlanes(cutCount, seed);
    ApplyCuts();
}

// Spends six consecutive hash keys on each plane, three for its direction and three for a point on
// it, so the same seed and count give the same planes. Seeds 6 apart share planes: plane 0 of seed
// 16 is plane 1 of seed 10.
void VoronoiShatterPrimitiveGenerator::GenerateCutPlanes(uint32_t count, uint32_t seed)
{
    m_planes.reset(count ? new Plane[count] : nullptr);
    m_planeCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t k = seed + 6 * i;
        Float3 normal{Signed(k), Signed(k + 1), Signed(k + 2)};
        const float length = std::sqrt(Dot(normal, normal));
        // A zero direction is left as it is. Its d is then 0 too, every distance to it is 0, and
        // the plane cuts and marks nothing.
        if (length != 0.0f) normal = {normal.x / length, normal.y / length, normal.z / length};
        const Float3 point{0.5f * Signed(k + 3) + 0.3f, 0.5f * Signed(k + 4), 0.5f * Signed(k + 5)};
        // With d = normal . point, the distance computed in ApplyCuts is 0 at the chosen point and
        // positive on the side the normal faces.
        m_planes[i] = Plane{normal.x, normal.y, normal.z, Dot(normal, point)};
    }
}

// Takes the planes one after another, each in two passes: first it splits the crossed edges, then
// it rebuilds the polygons on the halves. The edges must come first, so that two polygons sharing
// a side find the same split vertex and no crack opens between them.
void VoronoiShatterPrimitiveGenerator::ApplyCuts()
{
    std::vector<int32_t> first, second;
    for (uint32_t i = 0; i < m_planeCount; ++i) {
        const Plane plane = m_planes[i];
        auto distance = [&](const Float3& x) { return plane.nx * x.x + plane.ny * x.y + plane.nz * x.z - plane.d; };

        // The count is taken before the loop because splitting appends edges. The new halves end
        // on this plane and need no test against it.
        const int32_t edgeCount = m_edges.GetCount();
        for (int32_t e = 0; e < edgeCount; ++e) {
            // Split by an earlier plane: the halves have taken its place, and its split vertex
            // must not be overwritten.
            if (m_edges[e].m_splitVertex != -1) continue;
            // The ends are copied, not referenced, because AddVertex can move the vertex and uv
            // arrays.
            const Float3 a = m_vertices[m_edges[e].m_v0];
            const Float3 b = m_vertices[m_edges[e].m_v1];
            const float da = distance(a), db = distance(b);
            // Both comparisons are strict, so an edge that merely touches the plane stays whole
            // and no zero-length half arises. Opposite signs also keep the divisor below from
            // being 0. With da = -1 and db = 3, t is 1/4.
            if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
                const float t = -da / (db - da);
                const Float2 ua = m_uvs[m_edges[e].m_v0], ub = m_uvs[m_edges[e].m_v1];
                const int32_t split = AddVertex(Float3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                                       a.z + (b.z - a.z) * t},
                                                Float2{ua.x + (ub.x - ua.x) * t, ua.y + (ub.y - ua.y) * t});
                // AddEdge may grow the edge array: read the ends first.
                const int32_t v0 = m_edges[e].m_v0, v1 = m_edges[e].m_v1;
                m_edges[e].m_splitVertex = split;
                // The split vertex is the newest and has the highest index, so listing the halves
                // under v0 and v1 keeps the smaller-index-first rule and FindOrAddEdge finds them.
                // They get consecutive indices, so m_firstHalf + 1 is the half at v1.
                const int32_t half = AddEdge(v0, split);
                AddEdge(v1, split);
                m_edges[e].m_firstHalf = half;
            } else {
                m_edges[e].m_splitVertex = -1;
                m_edges[e].m_firstHalf = -1;
            }
        }

        // The mask is eight words of 32 bits; plane 37 sets bit 5 of word 1. Planes from kMaskBits
        // on still cut polygons but leave no mark, so the parts on their two sides stay in one
        // piece.
        const uint32_t word = i / 32, bit = 1u << (i % 32);
        const bool marks = i < kMaskBits;
        const int32_t polygonCount = m_polygons.GetCount();
        for (int32_t p = 0; p < polygonCount; ++p) {
            // This is a copy because AddPolygon below can move the polygon array. Polygons
            // appended during the pass lie past polygonCount and already carry their bit for this
            // plane.
            const PolygonRecord polygon = m_polygons[p];
            const uint32_t n = polygon.m_numCorners;
            const float s0 = n ? distance(m_vertices[m_polygonVertices[polygon.m_firstCorner]]) : 0.0f;
            uint32_t cutSides = 0;
            for (uint32_t k = 0; k < n; ++k)
                if (m_edges[m_polygonEdges[polygon.m_firstSide + k]].m_splitVertex != -1) ++cutSides;
            if (cutSides == 0) {
                if (marks && s0 > 0) m_polygons[p].m_mask[word] |= bit;
                continue;
            }
            // A plane that crosses one side and passes exactly through a
            // corner splits the polygon at that corner: walking it as a
            // single crossing would drop the part beyond the corner.
            int32_t pivot = -1;
            if (cutSides == 1) {
                uint32_t onPlane = 0;
                for (uint32_t k = 0; k < n; ++k) {
                    if (distance(m_vertices[int32_t(m_polygonVertices[polygon.m_firstCorner + k])]) != 0.0f) continue;
                    ++onPlane;
                    pivot = int32_t(k);
                }
                if (onPlane != 1) pivot = -1;
            }
            // Walks the outline once and deals the corners to two polygons, changing over at each
            // split vertex, which goes to both. For a quad cut on sides 1 and 3, first becomes c0,
            // c1, s1, s3 and second s1, c2, c3, s3, both in the original winding.
            first.clear();
            second.clear();
            bool firstOn = true, secondOn = false;
            for (uint32_t k = 0; k < n; ++k) {
                const int32_t corner = int32_t(m_polygonVertices[polygon.m_firstCorner + k]);
                if (int32_t(k) == pivot) {
                    first.push_back(corner);
                    second.push_back(corner);
                    firstOn = !firstOn;
                    secondOn = !secondOn;
                } else {
                    if (firstOn) first.push_back(corner);
                    if (secondOn) second.push_back(corner);
                }
                const int32_t split = m_edges[m_polygonEdges[polygon.m_firstSide + k]].m_splitVertex;
                if (split != -1) {
                    first.push_back(split);
                    second.push_back(split);
                    firstOn = !firstOn;
                    secondOn = !secondOn;
                }
            }
            uint32_t mask[8];
            std::memcpy(mask, polygon.m_mask, sizeof(mask));
            // The half on the positive side takes the bit. Corner 0 goes to first, so s0 > 0 marks
            // first here and s0 < 0 marks second below.
            if (marks && s0 > 0) mask[word] |= bit;
            AddPolygon(first.data(), uint32_t(first.size()), mask);
            // The second half replaces the cut polygon in place.
            std::memcpy(mask, polygon.m_mask, sizeof(mask));
            if (marks && s0 < 0) mask[word] |= bit;
            AddPolygon(second.data(), uint32_t(second.size()), mask);
            // Moving the last entry into slot p overwrites the uncut polygon without leaving a
            // hole. Its old corners and sides stay in their arrays, no longer named by a polygon.
            const int32_t last = m_polygons.GetCount() - 1;
            m_polygons[p] = m_polygons[last];
            m_polygons.SetCount(last);
        }
    }
}

int VoronoiShatterPrimitiveGenerator::ComparePolygonMasks(const void* a, const void* b)
{
    const auto* pa = static_cast<const PolygonRecord*>(a);
    const auto* pb = static_cast<const PolygonRecord*>(b);
    // Descending, the highest word deciding first.
    for (int w = 7; w >= 0; --w) {
        if (pa->m_mask[w] != pb->m_mask[w]) return pa->m_mask[w] > pb->m_mask[w] ? -1 : 1;
    }
    return 0;
}

// Sorts the polygons so that equal masks become neighbours, then makes one piece of each run.
// Equal masks mean the same side of every marking plane, so a piece can hold polygons that do not
// touch. Method 1 then gathers the pieces into clusters; any other value leaves each piece as its
// own cluster. With no vertices it returns early, which also protects the modulo below from a zero
// divisor.
void VoronoiShatterPrimitiveGenerator::GroupPieces(int32_t method, uint32_t clusterCount, uint32_t seed)
{
    if (m_vertices.GetCount() == 0) return;
    const int32_t polygonCount = m_polygons.GetCount();
    // This renumbers the polygons, so polygon indices stored in the edges are stale until
    // ComputeAdjacency runs again. The order inside a run of equal masks is unspecified.
    std::qsort(m_polygons.GetItems(), size_t(polygonCount), sizeof(PolygonRecord), ComparePolygonMasks);

    m_pieces.SetCount(0);
    m_clusterCentres.SetCount(0);
    for (int32_t p = 0; p < polygonCount; ++p) {
        PolygonRecord& polygon = m_polygons[p];
        const bool joins = m_pieces.GetCount() > 0 &&
                           std::memcmp(m_polygons[m_pieces[m_pieces.GetCount() - 1].m_firstPolygon].m_mask,
                                       polygon.m_mask, sizeof(polygon.m_mask)) == 0;
        if (!joins) m_pieces.PushBack(PieceRecord{uint32_t(p), 0, 0, {0, 0, 0}});
        PieceRecord& piece = m_pieces[m_pieces.GetCount() - 1];
        ++piece.m_numPolygons;
        polygon.m_piece = uint32_t(m_pieces.GetCount() - 1);
    }
    for (int32_t index = 0; index < m_pieces.GetCount(); ++index) {
        PieceRecord& piece = m_pieces[index];
        Float3 sum{0, 0, 0};
        for (uint32_t p = piece.m_firstPolygon; p < piece.m_firstPolygon + piece.m_numPolygons; ++p) {
            const PolygonRecord& polygon = m_polygons[int32_t(p)];
            Float3 mean{0, 0, 0};
            for (uint32_t k = 0; k < polygon.m_numCorners; ++k)
                AddTo(mean, m_vertices[int32_t(m_polygonVertices[polygon.m_firstCorner + k])]);
            const float scale = polygon.m_numCorners ? 1.0f / float(polygon.m_numCorners) : 0.0f;
            AddTo(sum, Float3{mean.x * scale, mean.y * scale, mean.z * scale});
        }
        // The centroid is the plain mean of the polygon means, not weighted by area. A piece is
        // created together with its first polygon, so the divisor is at least 1.
        const float scale = 1.0f / float(piece.m_numPolygons);
        piece.m_centroid[0] = sum.x * scale;
        piece.m_centroid[1] = sum.y * scale;
        piece.m_centroid[2] = sum.z * scale;
        piece.m_cluster = uint32_t(index);
        m_clusterCentres.PushBack(Float3{piece.m_centroid[0], piece.m_centroid[1], piece.m_centroid[2]});
    }
    if (method != 1) return;

    m_clusterCentres.SetCount(0);
    // Clustering is a single pass: hashed vertices serve as starting centres, pieces join the
    // nearest one, and the centres are then replaced by the mean of their pieces.
    std::vector<Float3> centres(clusterCount);
    for (uint32_t k = 0; k < clusterCount; ++k)
        centres[k] = m_vertices[int32_t(Hash(seed + k) % uint32_t(m_vertices.GetCount()))];
    std::vector<Float3> sums(clusterCount, Float3{0, 0, 0});
    std::vector<uint32_t> counts(clusterCount, 0);
    for (PieceRecord& piece : m_pieces) {
        const Float3 centroid{piece.m_centroid[0], piece.m_centroid[1], piece.m_centroid[2]};
        uint32_t best = 0;
        float bestDistance = 0;
        for (uint32_t k = 0; k < clusterCount; ++k) {
            const Float3 d = Sub(centroid, centres[k]);
            const float distance = Dot(d, d);
            // Squared distances are enough for comparing. Ties keep the lower index, so if two
            // centres start on the same vertex the later one stays empty.
            if (k == 0 || distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        piece.m_cluster = best;
        if (clusterCount) {
            AddTo(sums[best], centroid);
            ++counts[best];
        }
    }
    // An empty cluster still gets an entry, at the origin, because pieces refer to clusters by
    // position in this array.
    for (uint32_t k = 0; k < clusterCount; ++k) {
        const float scale = counts[k] ? 1.0f / float(counts[k]) : 0.0f;
        m_clusterCentres.PushBack(Float3{sums[k].x * scale, sums[k].y * scale, sums[k].z * scale});
    }
}

// Rebuilds both polygon links of the edges from scratch, since cutting and sorting change polygon
// indices. A second link left at -1 means an open border.
void VoronoiShatterPrimitiveGenerator::ComputeAdjacency()
{
    for (EdgeRecord& edge : m_edges) edge.m_poly0 = edge.m_poly1 = -1;
    for (int32_t p = 0; p < m_polygons.GetCount(); ++p) {
        const PolygonRecord& polygon = m_polygons[p];
        for (uint32_t k = 0; k < polygon.m_numCorners; ++k) {
            const int32_t ei = int32_t(m_polygonEdges[polygon.m_firstSide + k]);
            if (m_edges[ei].m_poly0 == -1) {
                m_edges[ei].m_poly0 = p;
                continue;
            }
            if (m_edges[ei].m_poly1 != -1) TESS_LOG(2, kSource, "m_edges[ei].m_poly1 == 0xffffffff");
            // A third polygon on the same edge replaces the second. BuildOutput then finds the
            // replaced one in neither link, logs it and gives it no wall on that side.
            m_edges[ei].m_poly1 = p;
        }
    }
}

// Writes each piece with vertices of its own, so the pieces can move apart. Each vertex a piece
// uses becomes a group of four: 4q on the outer surface, 4q + 1 on the inner one, 4q + 2 and 4q +
// 3 the outer and inner ends of the walls. GroupPieces must have run, as the pieces and the piece
// number of each polygon come from there.
void VoronoiShatterPrimitiveGenerator::BuildOutput(float thickness, Output& output)
{
    output = Output();
    ComputeAdjacency();

    const int32_t vertexCount = m_vertices.GetCount();
    const uint32_t clusterCount = uint32_t(m_clusterCentres.GetCount());
    // The table holds the cluster rows first, with -1 in the fourth value, then the piece rows,
    // whose fourth value is their cluster. With 3 clusters, piece 2 is row 5, the sum packed into
    // the chunk records below.
    for (const Float3& centre : m_clusterCentres)
        output.m_centroidTable.insert(output.m_centroidTable.end(), {centre.x, centre.y, centre.z, -1.0f});
    for (const PieceRecord& piece : m_pieces)
        output.m_centroidTable.insert(output.m_centroidTable.end(),
                                      {piece.m_centroid[0], piece.m_centroid[1], piece.m_centroid[2],
                                       float(piece.m_cluster)});

    // Indexed by model vertex and refilled for every piece. An entry is first kUnused, then 0 as a
    // mere mark, then the number of the vertex's group, which must be in place before the index
    // loops read it.
    std::vector<uint32_t> vertexUsedBuffer(size_t(vertexCount), kUnused);
    std::vector<Float3> accumulated(static_cast<size_t>(vertexCount));
    uint32_t groups = 0;
    for (int32_t pieceIndex = 0; pieceIndex < m_pieces.GetCount(); ++pieceIndex) {
        const PieceRecord& piece = m_pieces[pieceIndex];
        const uint32_t firstPolygon = piece.m_firstPolygon, endPolygon = firstPolygon + piece.m_numPolygons;
        std::fill(vertexUsedBuffer.begin(), vertexUsedBuffer.end(), kUnused);
        std::fill(accumulated.begin(), accumulated.end(), Float3{0, 0, 0});
        auto cornerVertex = [&](const PolygonRecord& polygon, uint32_t k) {
            return m_polygonVertices[polygon.m_firstCorner + k % polygon.m_numCorners];
        };
        for (uint32_t p = firstPolygon; p < endPolygon; ++p) {
            const PolygonRecord& polygon = m_polygons[int32_t(p)];
            Float3 normal{0, 0, 0};
            if (polygon.m_numCorners >= 3) {
                const Float3 p0 = m_vertices[int32_t(cornerVertex(polygon, 0))];
                const Float3 e1 = Normalised(Sub(m_vertices[int32_t(cornerVertex(polygon, 1))], p0));
                const Float3 e2 = Normalised(Sub(m_vertices[int32_t(cornerVertex(polygon, 2))], p0));
                // The edges are unit vectors, so the length of this normal is the sine of the
                // angle at corner 0; a polygon's area does not weigh in the sum.
                normal = Cross(e1, e2);
            }
            for (uint32_t k = 0; k < polygon.m_numCorners; ++k) {
                const uint32_t v = cornerVertex(polygon, k);
                vertexUsedBuffer[v] = 0;
                AddTo(accumulated[v], normal);
            }
        }

        const uint32_t j = uint32_t(pieceIndex) + 1;
        // One depth per piece, between half and all of the thickness, so neighbouring pieces
        // differ. It hashes the piece number, not the seed. With thickness 0.2 and a Unit of 0.5
        // it is 0.1 + 0.05 = 0.15.
        const float g = thickness * 0.5f + Unit(j) * thickness * 0.5f;
        uint16_t record[4];
        PackCentroidEntry(clusterCount + uint32_t(pieceIndex), record);
        for (int32_t v = 0; v < vertexCount; ++v) {
            if (vertexUsedBuffer[size_t(v)] == kUnused) continue;
            vertexUsedBuffer[size_t(v)] = groups++;
            const Float3 n = Normalised(accumulated[size_t(v)]);
            const Float3 p = m_vertices[v];
            // Shrinks the point 1% towards the origin and pushes it in against the normal. For p
            // and n both (1, 0, 0) and g = 0.15, x becomes 0.99 - 0.15 = 0.84.
            const Float3 inset{0.99f * p.x - g * n.x, 0.99f * p.y - g * n.y, 0.99f * p.z - g * n.z};
            const Float3 zero{0, 0, 0};
            const Float3 positions[4] = {p, inset, p, inset};
            // The zero normals are starting sums for the pass at the end, which fills them from
            // the inner triangles.
            const Float3 normals[4] = {n, zero, zero, zero};
            for (int c = 0; c < 4; ++c) {
                output.m_positions.push_back(positions[c]);
                output.m_normals.push_back(normals[c]);
                output.m_uvs.push_back(m_uvs[v]);
                output.m_chunkRecords.insert(output.m_chunkRecords.end(), record, record + 4);
            }
        }

        for (uint32_t p = firstPolygon; p < endPolygon; ++p) {
            const PolygonRecord& polygon = m_polygons[int32_t(p)];
            const uint32_t n = polygon.m_numCorners;
            // A fan around corner 0: a quad gives 0, 1, 2 and 0, 2, 3. This relies on convex
            // polygons. Fewer than three corners give no triangle.
            for (uint32_t k = 2; k < n; ++k) {
                const uint32_t idx0 = cornerVertex(polygon, 0), idx1 = cornerVertex(polygon, k - 1),
                               idx2 = cornerVertex(polygon, k);
                bool used = true;
                if (vertexUsedBuffer[idx0] == kUnused) {
                    TESS_LOG(2, kSource, "vertexUsedBuffer[idx0] != 0xffffffff");
                    used = false;
                }
                if (vertexUsedBuffer[idx1] == kUnused) {
                    TESS_LOG(2, kSource, "vertexUsedBuffer[idx1] != 0xffffffff");
                    used = false;
                }
                if (vertexUsedBuffer[idx2] == kUnused) {
                    TESS_LOG(2, kSource, "vertexUsedBuffer[idx2] != 0xffffffff");
                    used = false;
                }
                // A triangle naming no output vertex would index past the buffers.
                if (!used) continue;
                const uint32_t q0 = vertexUsedBuffer[idx0], q1 = vertexUsedBuffer[idx1], q2 = vertexUsedBuffer[idx2];
                output.m_outerIndices.insert(output.m_outerIndices.end(), {4 * q0, 4 * q1, 4 * q2});
                // The same triangle on the inset vertices, in reverse order so that it faces
                // inwards.
                output.m_innerIndices.insert(output.m_innerIndices.end(), {4 * q2 + 1, 4 * q1 + 1, 4 * q0 + 1});
            }
            for (uint32_t k = 0; k < n; ++k) {
                const EdgeRecord& edge = m_edges[int32_t(m_polygonEdges[polygon.m_firstSide + k])];
                int32_t other;
                if (edge.m_poly0 == int32_t(p)) other = edge.m_poly1;
                else if (edge.m_poly1 == int32_t(p)) other = edge.m_poly0;
                else {
                    TESS_LOG(2, kSource, "0");
                    continue;
                }
                // A side with its neighbour in the same piece is interior and gets no wall. Open
                // borders and sides towards another piece do, and there each of the two pieces
                // builds its own.
                if (other != -1 && m_polygons[other].m_piece == uint32_t(pieceIndex)) continue;
                const uint32_t a = vertexUsedBuffer[cornerVertex(polygon, k)];
                const uint32_t b = vertexUsedBuffer[cornerVertex(polygon, k + 1)];
                // Two triangles span the thickness along this side, wound to face away from the
                // polygon. They go into the inner list, so the inner geometry draws the walls as
                // well.
                output.m_innerIndices.insert(output.m_innerIndices.end(),
                                             {4 * b + 3, 4 * b + 2, 4 * a + 2, 4 * a + 3, 4 * b + 3, 4 * a + 2});
            }
        }
    }

    // Inner and wall vertices take the area-weighted normals of the inner
    // list; outer copies keep their per-piece normals.
    for (size_t t = 0; t + 2 < output.m_innerIndices.size(); t += 3) {
        const uint32_t* tri = &output.m_innerIndices[t];
        // The cross product is left unnormalised: its length is twice the triangle's area, which
        // provides the weighting. Walls and inner surface use separate copies, so the crease
        // between them stays sharp.
        const Float3 weighted = Cross(Sub(output.m_positions[tri[1]], output.m_positions[tri[0]]),
                                      Sub(output.m_positions[tri[2]], output.m_positions[tri[0]]));
        for (int c = 0; c < 3; ++c) AddTo(output.m_normals[tri[c]], weighted);
    }
    for (Float3& normal : output.m_normals) normal = Normalised(normal);
}

namespace {

// An empty list and a failed creation both give an empty reference, so CreateGeometry treats a
// shatter without triangles as a failure.
Platform::Ref<D3D11::StructuredBuffer> ShatterStructured(const void* data, size_t count, uint32_t elementSize)
{
    Platform::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
    if (count == 0 || !buffer->Create(uint32_t(count), elementSize, false, false, data)) return {};
    return buffer;
}

Platform::Ref<D3D11::VertexBuffer> ShatterVertices(const void* data, size_t bytes)
{
    Platform::Ref<D3D11::VertexBuffer> buffer(new D3D11::VertexBuffer());
    if (!buffer->Create(uint32_t(bytes), false, data)) return {};
    return buffer;
}

} // namespace

// Builds the output on the CPU, then makes seven structured buffers and two geometries from it.
// The results are set to null first and handed over at the very end, once everything exists, so
// the caller gets the full set or none of it. A model without output vertices returns false.
bool VoronoiShatterPrimitiveGenerator::CreateGeometry(
    BaseGeometry** outerGeometry, BaseGeometry** innerGeometry, D3D11::StructuredBuffer** outerIndices,
    D3D11::StructuredBuffer** innerIndices, D3D11::StructuredBuffer** positions, D3D11::StructuredBuffer** normals,
    D3D11::StructuredBuffer** uvs, D3D11::StructuredBuffer** centroidTable, D3D11::StructuredBuffer** chunkRecords,
    float thickness)
{
    D3D11::StructuredBuffer** buffers[7] = {outerIndices, innerIndices, positions, normals, uvs, centroidTable,
                                            chunkRecords};
    *outerGeometry = *innerGeometry = nullptr;
    for (auto** slot : buffers) *slot = nullptr;

    Output output;
    BuildOutput(thickness, output);
    const size_t vertexCount = output.m_positions.size();
    if (vertexCount == 0) return false;

    // The structured copies are widened to four floats per element, with w = 1 for positions and 0
    // for normals. The vertex streams below keep the packed 12-byte form.
    std::vector<float> positions4, normals4;
    positions4.reserve(vertexCount * 4);
    normals4.reserve(vertexCount * 4);
    for (size_t v = 0; v < vertexCount; ++v) {
        const Float3& p = output.m_positions[v];
        const Float3& n = output.m_normals[v];
        positions4.insert(positions4.end(), {p.x, p.y, p.z, 1.0f});
        normals4.insert(normals4.end(), {n.x, n.y, n.z, 0.0f});
    }
    Platform::Ref<D3D11::StructuredBuffer> made[7] = {
        ShatterStructured(output.m_outerIndices.data(), output.m_outerIndices.size(), 4),
        ShatterStructured(output.m_innerIndices.data(), output.m_innerIndices.size(), 4),
        ShatterStructured(positions4.data(), vertexCount, 16),
        ShatterStructured(normals4.data(), vertexCount, 16),
        ShatterStructured(output.m_uvs.data(), vertexCount, 8),
        ShatterStructured(output.m_centroidTable.data(), output.m_centroidTable.size() / 4, 16),
        ShatterStructured(output.m_chunkRecords.data(), vertexCount, 8)};
    for (auto& buffer : made)
        TESS_GUARD_FALSE(buffer, Error, kSource, "buffer", "could not create the shatter buffers");

    // Five streams shared by both geometries.
    const std::vector<uint32_t> white(vertexCount, 0xFFFFFFFFu);
    struct StreamSource {
        const char* semantic;
        uint32_t index;
        Platform::Gpu::Format format;
        uint32_t stride;
        const void* data;
    };
    // The chunk records go in as unsigned integers, not normalised values, so the two halves of
    // the table row reach the shader exactly.
    const StreamSource sources[5] = {
        {"POSITION", 0, Platform::Gpu::FORMAT_R32G32B32_FLOAT, 12, output.m_positions.data()},
        {"NORMAL", 0, Platform::Gpu::FORMAT_R32G32B32_FLOAT, 12, output.m_normals.data()},
        {"TEXCOORD", 0, Platform::Gpu::FORMAT_R32G32_FLOAT, 8, output.m_uvs.data()},
        {"COLOR", 0, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 4, white.data()},
        {"COLOR", 1, Platform::Gpu::FORMAT_R16G16B16A16_UINT, 8, output.m_chunkRecords.data()}};
    Platform::Ref<D3D11::VertexBuffer> streams[5];
    for (int s = 0; s < 5; ++s) {
        streams[s] = ShatterVertices(sources[s].data, vertexCount * sources[s].stride);
        TESS_GUARD_FALSE(streams[s], Error, kSource, "vertexBuffer", "could not create the shatter vertices");
    }

    // The geometries differ in their index buffer alone. Both index the same five streams, so both
    // carry the full vertex count even though each uses a part of it.
    auto makeGeometry = [&](const std::vector<uint32_t>& indices) -> Platform::Ref<BaseGeometry> {
        Platform::Ref<D3D11::IndexBuffer> indexBuffer(new D3D11::IndexBuffer());
        if (!indexBuffer->Create(uint32_t(indices.size() * 4), false, indices.data(), false)) return {};
        Platform::Ref<BaseGeometry> geometry(new BaseGeometry());
        for (int s = 0; s < 5; ++s) {
            VertexStreamDesc desc;
            desc.m_element.SemanticName = sources[s].semantic;
            desc.m_element.SemanticIndex = sources[s].index;
            desc.m_element.Format = sources[s].format;
            desc.m_stride = sources[s].stride;
            geometry->AddVertexStream(streams[s].Get(), desc);
        }
        geometry->SetIndexBuffer(indexBuffer.Get());
        geometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        geometry->m_vertexCount = uint32_t(vertexCount);
        geometry->m_primitiveCount = uint32_t(indices.size() / 3);
        return geometry;
    };
    Platform::Ref<BaseGeometry> outer = makeGeometry(output.m_outerIndices);
    Platform::Ref<BaseGeometry> inner = makeGeometry(output.m_innerIndices);
    TESS_GUARD_FALSE(outer && inner, Error, kSource, "geometry", "could not create the shatter geometries");

    *outerGeometry = outer.Detach();
    *innerGeometry = inner.Detach();
    for (int b = 0; b < 7; ++b) *buffers[b] = made[b].Detach();
    return true;
}

} // namespace Tessarine::Fwd

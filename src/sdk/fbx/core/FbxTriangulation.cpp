#include "sdk/fbx/core/FbxTriangulation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Beyond this size the in-circle determinant (fourth powers) could overflow.
constexpr double kCoordinateLimit = 1e60;
constexpr double kSqrt3 = 1.732050807568;

inline double Orient(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Side of p against the line through a and b, computed with the two ends
// ordered by x then y so that both directions of an edge give exactly
// opposite answers: positive on the left of a -> b.
inline double Side(const FbxGeomPoint3d& a, const FbxGeomPoint3d& b, double px, double py)
{
    if (a.x < b.x || (a.x == b.x && a.y < b.y)) return Orient(a.x, a.y, b.x, b.y, px, py);
    return -Orient(b.x, b.y, a.x, a.y, px, py);
}

// Positive when d lies inside the circle through a, b, c (counter-clockwise).
inline double InCircle(const FbxGeomPoint3d& a, const FbxGeomPoint3d& b, const FbxGeomPoint3d& c,
                       const FbxGeomPoint3d& d)
{
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
           + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

// The point index of a mesh vertex: the triangulation is 2D, so the index
// rides in the vertex's z coordinate (exact for every 32-bit value).
inline int32_t IndexOf(const FbxHalfEdgeVertex* v) { return int32_t(v->position.z); }

inline bool IsTriangle(const FbxHalfEdge* h) { return h && h->next->next->next == h; }

bool EdgeExists(const FbxHalfEdgeMesh& mesh, const FbxHalfEdgeVertex* u, const FbxHalfEdgeVertex* v)
{
    return mesh.AreJoined(u, v);
}

} // namespace

struct FbxPolygonTriangulator::Work {
    const double* xy = nullptr;
    int32_t n = 0;
    int32_t firstIndex = 0;
    double sign = 1.0; // +1: counter-clockwise faces
    const int32_t* indices = nullptr;
    const int32_t* loopSizes = nullptr;
    int32_t loopCount = 0;
    FbxHalfEdgeVertex* last = nullptr;
    std::vector<int32_t> representative; // lowest index at the same position
    std::vector<FbxHalfEdge*> crossed;
    std::vector<FbxHalfEdge*> pieces;
    int64_t swapBudget = 0;

    FbxHalfEdgeVertex** Table(FbxTypedArray& table) const { return table.Items<FbxHalfEdgeVertex*>(); }
};

FbxPolygonTriangulator::FbxPolygonTriangulator()
    : m_vertexTable(FbxTypedArrayPointerTraits()), m_edgeWork(FbxTypedArrayPointerTraits())
{
}

FbxPolygonTriangulator::~FbxPolygonTriangulator() = default;

bool FbxPolygonTriangulator::Triangulate(const FbxTriangulationPoints& points, int32_t firstIndex,
                                         const FbxTriangulationIndices& indices,
                                         const FbxTriangulationIndices& loopSizes, bool orientation,
                                         FbxTypedArray& output)
{
    output.Create(0, nullptr, FbxTypedArrayInt32Traits());
    m_swapCount = m_testCount = 0;
    m_pointCount = 0;
    m_orientation = orientation;
    m_mesh.Release();
    m_vertexTable.Clear();
    m_edgeWork.Clear();

    // Refuse what cannot be triangulated safely.
    const int32_t n = points.count;
    if (n < 0 || (n > 0 && !points.data) || indices.count < 0 || (indices.count > 0 && !indices.data)
        || loopSizes.count < 0 || (loopSizes.count > 0 && !loopSizes.data))
        return false;
    if (firstIndex < 0 || firstIndex > n) return false;
    for (int64_t i = 0; i < int64_t(n) * 2; ++i)
        if (!std::isfinite(points.data[i]) || std::fabs(points.data[i]) > kCoordinateLimit) return false;
    int64_t total = 0;
    for (int32_t i = 0; i < loopSizes.count; ++i) {
        if (loopSizes.data[i] < 0) return false;
        total += loopSizes.data[i];
    }
    if (total != indices.count) return false;
    for (int32_t i = 0; i < indices.count; ++i)
        if (indices.data[i] < 0 || indices.data[i] >= n) return false;
    m_pointCount = n;

    Work work;
    work.xy = points.data;
    work.n = n;
    work.firstIndex = firstIndex;
    work.sign = orientation ? 1.0 : -1.0;
    work.indices = indices.data;
    work.loopSizes = loopSizes.data;
    work.loopCount = loopSizes.count;

    // Distinct points, ordered by x then y; degenerate input gives nothing.
    const double* xy = points.data;
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [xy](int32_t a, int32_t b) {
        const double ax = xy[2 * a], bx = xy[2 * b];
        if (ax != bx) return ax < bx;
        const double ay = xy[2 * a + 1], by = xy[2 * b + 1];
        if (ay != by) return ay < by;
        return a < b;
    });
    work.representative.assign(size_t(n), 0);
    int32_t distinct = 0, second = -1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = order[size_t(k)];
        const int32_t prev = k > 0 ? order[size_t(k - 1)] : -1;
        if (prev >= 0 && xy[2 * i] == xy[2 * prev] && xy[2 * i + 1] == xy[2 * prev + 1]) {
            work.representative[size_t(i)] = work.representative[size_t(prev)];
        } else {
            work.representative[size_t(i)] = i;
            if (++distinct == 2) second = i;
        }
    }
    if (distinct < 3) return true;
    {
        const int32_t a = order[0];
        const double ax = xy[2 * a], ay = xy[2 * a + 1];
        const double length = std::hypot(xy[2 * second] - ax, xy[2 * second + 1] - ay);
        bool spread = false;
        for (int32_t i = 0; i < n && !spread; ++i)
            spread = std::fabs(Orient(ax, ay, xy[2 * second], xy[2 * second + 1], xy[2 * i], xy[2 * i + 1]))
                     > FbxGeomEpsilon * length;
        if (!spread) return true;
    }
    return Run(work, output);
}

bool FbxPolygonTriangulator::Run(Work& work, FbxTypedArray& output)
{
    const int32_t n = work.n;
    const double* xy = work.xy;
    FbxHalfEdgeMesh* mesh = m_mesh.Create();
    if (!m_vertexTable.Resize(n + 3, nullptr)) return false;
    FbxHalfEdgeVertex** table = work.Table(m_vertexTable);

    if (n == 3) {
        for (int32_t i = 0; i < 3; ++i) table[i] = mesh->AddVertex(FbxGeomPoint3d{xy[2 * i], xy[2 * i + 1], double(i)});
        mesh->AddTriangle(table[0], table[1], table[2]);
        WriteOutput(output);
        return output.GetCount() > 0;
    }

    // Enclosing triangle around the bounding box.
    double xmin = xy[0], xmax = xy[0], ymin = xy[1], ymax = xy[1];
    for (int32_t i = 1; i < n; ++i) {
        xmin = std::min(xmin, xy[2 * i]);
        xmax = std::max(xmax, xy[2 * i]);
        ymin = std::min(ymin, xy[2 * i + 1]);
        ymax = std::max(ymax, xy[2 * i + 1]);
    }
    const double cx = 0.5 * (xmin + xmax), cy = 0.5 * (ymin + ymax);
    const double r = std::hypot(xmax - cx, ymax - cy);
    const double f = 2.0 * r;
    const double lower[2][2] = {{cx + kSqrt3 * f, cy - f}, {cx - kSqrt3 * f, cy - f}};
    const int32_t right = m_orientation ? 1 : 0;
    table[n] = mesh->AddVertex(FbxGeomPoint3d{cx, cy + 2.0 * f, double(n)});
    table[n + 1] = mesh->AddVertex(FbxGeomPoint3d{lower[right][0], lower[right][1], double(n + 1)});
    table[n + 2] = mesh->AddVertex(FbxGeomPoint3d{lower[1 - right][0], lower[1 - right][1], double(n + 2)});
    mesh->AddTriangle(table[n], table[n + 1], table[n + 2]);

    // Flips of an incremental Delaunay triangulation are few in practice; the
    // budget only stops a run that floating-point trouble keeps flipping.
    work.swapBudget = int64_t(n) * int64_t(n) + 1000000;

    // Insertion: a, a + 1, ..., n - 1; the multiples of 5 below a; the rest.
    const int32_t first = work.firstIndex;
    for (int32_t i = first; i < n; ++i)
        if (!Insert(work, i)) return false;
    for (int32_t i = 0; i < first; i += 5)
        if (!Insert(work, i)) return false;
    for (int32_t i = 0; i < first; ++i)
        if (i % 5 != 0 && !Insert(work, i)) return false;
    for (int32_t i = 0; i < n; ++i) table[i] = table[work.representative[size_t(i)]];

    // Constraint recovery, loop by loop.
    const int32_t* loop = work.indices;
    for (int32_t l = 0; l < work.loopCount; ++l) {
        const int32_t size = work.loopSizes[l];
        bool failed = false;
        for (int32_t j = 0; j + 1 < size; ++j) {
            FbxHalfEdgeVertex* u = table[loop[j]];
            FbxHalfEdgeVertex* v = table[loop[j + 1]];
            if (u == v || EdgeExists(*mesh, u, v)) continue;
            if (!RecoverEdge(work, u, v)) failed = true;
        }
        if (failed && size != 2) return false;
        loop += size;
    }

    MarkOuterFaces(work);
    WriteOutput(output);
    return output.GetCount() > 0;
}

bool FbxPolygonTriangulator::Insert(Work& work, int32_t index)
{
    if (work.representative[size_t(index)] != index) return true;
    const double x = work.xy[2 * index], y = work.xy[2 * index + 1];
    FbxHalfEdgeMesh* mesh = m_mesh.Get();
    FbxHalfEdgeFace* face = work.last ? Locate(work, x, y) : mesh->GetFirstFace();
    if (!face) return false;
    FbxHalfEdgeVertex* v = mesh->InsertVertexInFace(face, FbxGeomPoint3d{x, y, double(index)});
    work.Table(m_vertexTable)[index] = v;
    work.last = v;
    m_edgeWork.Clear();
    FbxHalfEdgeVertexCirculator around(v);
    for (FbxHalfEdge* h = around.Get(); h; h = around.Next()) {
        FbxHalfEdge* opposite = h->next;
        m_edgeWork.PushBack(&opposite);
    }
    return Legalise(work);
}

FbxHalfEdgeFace* FbxPolygonTriangulator::Locate(Work& work, double x, double y)
{
    const FbxHalfEdgeMesh* mesh = m_mesh.Get();
    // Start in the face around the last inserted vertex whose corner points
    // towards the new point (any of its faces when none does).
    FbxHalfEdgeFace* face = work.last->outgoing ? work.last->outgoing->face : nullptr;
    {
        const FbxGeomPoint3d& v = work.last->position;
        FbxHalfEdgeVertexCirculator around(work.last);
        for (FbxHalfEdge* h = around.Get(); h; h = around.Next()) {
            if (!IsTriangle(h)) continue;
            if (work.sign * Side(v, h->next->origin->position, x, y) >= 0
                && work.sign * Side(h->prev->origin->position, v, x, y) >= 0) {
                face = h->face;
                break;
            }
        }
    }
    // The edge the walk came in through is known to have the point inside
    // (the side test is exactly antisymmetric), so the tests start after it.
    FbxHalfEdge* entry = nullptr;
    for (int32_t steps = 0; face && steps <= mesh->GetFaceCount(); ++steps) {
        FbxHalfEdge* h = entry ? entry->next : face->edge;
        FbxHalfEdge* exit = nullptr;
        int32_t zeros = 0;
        for (int32_t k = 0; k < 3; ++k, h = h->next) {
            if (h == entry) continue;
            const double side = work.sign * Side(h->origin->position, h->next->origin->position, x, y);
            if (side < 0) {
                exit = h;
                break;
            }
            if (side == 0) ++zeros;
        }
        if (!exit) {
            if (zeros == 3) break;
            return face;
        }
        entry = exit->twin;
        face = entry ? entry->face : nullptr;
    }
    // The walk stopped: test every face.
    for (FbxHalfEdgeFace* f = mesh->GetFirstFace(); f; f = f->listNext) {
        FbxHalfEdge* h = f->edge;
        if (!IsTriangle(h)) continue;
        int32_t zeros = 0;
        bool inside = true;
        for (int32_t k = 0; k < 3 && inside; ++k, h = h->next) {
            const double side = work.sign * Side(h->origin->position, h->next->origin->position, x, y);
            inside = side >= 0;
            zeros += side == 0;
        }
        if (inside && zeros < 3) return f;
    }
    return nullptr;
}

// Swap test of the edge A -> B between the triangles (A, B, C) and (B, A, D)
// (C on the left of A -> B): true when the angles at C and D add up to more
// than 180 degrees.
bool FbxPolygonTriangulator::Legalise(Work& work)
{
    FbxHalfEdgeMesh* mesh = m_mesh.Get();
    while (m_edgeWork.GetCount() > 0) {
        FbxHalfEdge* e = m_edgeWork.Items<FbxHalfEdge*>()[m_edgeWork.GetCount() - 1];
        m_edgeWork.PopBack();
        FbxHalfEdge* t = e->twin;
        if (!t || !IsTriangle(e) || !IsTriangle(t)) continue;
        const FbxGeomPoint3d& A = e->origin->position;
        const FbxGeomPoint3d& B = t->origin->position;
        const FbxGeomPoint3d& mine = e->prev->origin->position;
        const FbxGeomPoint3d& theirs = t->prev->origin->position;
        const FbxGeomPoint3d& C = work.sign > 0 ? mine : theirs;
        const FbxGeomPoint3d& D = work.sign > 0 ? theirs : mine;
        ++m_testCount;
        const double m = (B.x - C.x) * (A.x - C.x) + (B.y - C.y) * (A.y - C.y);
        const double o = (B.x - D.x) * (A.x - D.x) + (B.y - D.y) * (A.y - D.y);
        bool swap;
        if (m >= 0 && o >= 0) swap = false;
        else if (m < 0 && o < 0) swap = true;
        else
            swap = ((A.y - D.y) * (B.x - D.x) - (B.y - D.y) * (A.x - D.x)) * m
                           + ((B.y - C.y) * (A.x - C.x) - (A.y - C.y) * (B.x - C.x)) * o
                   < 0;
        if (!swap) continue;
        // After the flip the inserted vertex (the corner of e's face) faces
        // the two outer edges of the other triangle.
        FbxHalfEdge* outer[2] = {t->next, t->prev};
        if (!mesh->FlipEdge(e)) return false;
        ++m_swapCount;
        if (--work.swapBudget < 0) return false;
        for (FbxHalfEdge* h : outer)
            if (!m_edgeWork.PushBack(&h)) return false;
    }
    return true;
}

// Forces the edge u - v into the mesh; false when it could not.
bool FbxPolygonTriangulator::RecoverEdge(Work& work, FbxHalfEdgeVertex* u, FbxHalfEdgeVertex* v)
{
    FbxHalfEdgeMesh* mesh = m_mesh.Get();
    const FbxGeomPoint3d& U = u->position;
    const FbxGeomPoint3d& V = v->position;
    // The triangle at u whose wedge holds the direction of v.
    FbxHalfEdge* start = nullptr;
    {
        FbxHalfEdgeVertexCirculator around(u);
        for (FbxHalfEdge* h = around.Get(); h; h = around.Next()) {
            if (!IsTriangle(h)) return false;
            if (start) continue;
            const FbxGeomPoint3d& X = h->next->origin->position;
            const FbxGeomPoint3d& Y = h->prev->origin->position;
            if (work.sign * Side(U, X, V.x, V.y) > 0 && work.sign * Side(Y, U, V.x, V.y) > 0) start = h;
        }
    }
    if (!start) return false;

    // Walk from triangle to triangle collecting the edges that u - v crosses.
    work.crossed.clear();
    FbxHalfEdge* e = start->next;
    for (;;) {
        if (int64_t(work.crossed.size()) > mesh->GetHalfEdgeCount()) return false;
        work.crossed.push_back(e);
        FbxHalfEdge* t = e->twin;
        if (!t || !IsTriangle(t)) return false;
        FbxHalfEdgeVertex* w = t->prev->origin;
        if (w == v) break;
        const FbxGeomPoint3d& W = w->position;
        const FbxGeomPoint3d& X = e->origin->position;
        const double sideW = Orient(U.x, U.y, V.x, V.y, W.x, W.y);
        const double sideX = Orient(U.x, U.y, V.x, V.y, X.x, X.y);
        if (sideW == 0) return false; // a vertex on the segment
        // t runs Y -> X; t->next is X -> W, t->prev is W -> Y.
        e = (sideW > 0) == (sideX > 0) ? t->prev : t->next;
    }

    if (work.crossed.size() == 1) {
        if (!mesh->FlipEdge(work.crossed[0])) return false;
        ++m_swapCount;
        return EdgeExists(*mesh, u, v);
    }
    for (FbxHalfEdge* h : work.crossed)
        if (!mesh->MergeFaces(h)) return false;
    FbxHalfEdge* diagonal = mesh->SplitFace(start->face, u, v);
    if (!diagonal) return false;
    if (!Retriangulate(work, diagonal) || !Retriangulate(work, diagonal->twin)) return false;
    return EdgeExists(*mesh, u, v);
}

// Triangulates the polygon of `base`'s face from its base edge A -> B: the
// corner c is the other vertex whose circle with A and B holds no later
// vertex; the polygon is split along A - c and c - B and the parts are done
// the same way (an explicit stack of parts).
bool FbxPolygonTriangulator::Retriangulate(Work& work, FbxHalfEdge* base)
{
    FbxHalfEdgeMesh* mesh = m_mesh.Get();
    std::vector<FbxHalfEdge*>& pieces = work.pieces;
    pieces.clear();
    pieces.push_back(base);
    int64_t guard = int64_t(mesh->GetHalfEdgeCount()) + 16;
    while (!pieces.empty()) {
        if (--guard < 0) return false;
        FbxHalfEdge* e = pieces.back();
        pieces.pop_back();
        if (IsTriangle(e)) continue;
        const FbxGeomPoint3d& A = e->origin->position;
        const FbxGeomPoint3d& B = e->next->origin->position;
        FbxHalfEdge* candidate = e->next->next;
        for (FbxHalfEdge* h = candidate->next; h != e; h = h->next)
            if (work.sign * InCircle(A, B, candidate->origin->position, h->origin->position) >= 0) candidate = h;
        if (candidate != e->next->next) {
            FbxHalfEdge* side = mesh->SplitFaceAt(candidate, e->next); // c -> B with B .. c
            if (!side) return false;
            pieces.push_back(side);
        }
        if (candidate != e->prev) {
            FbxHalfEdge* side = mesh->SplitFaceAt(e, candidate); // A -> c with c .. A
            if (!side) return false;
            pieces.push_back(side);
        }
    }
    return true;
}

// Marks the faces outside every closed loop (left of a clockwise loop, right
// of a counter-clockwise one with the flag set) by turning around each loop
// vertex from the incoming loop edge to the outgoing one; deletes them.
void FbxPolygonTriangulator::MarkOuterFaces(Work& work)
{
    FbxHalfEdgeMesh* mesh = m_mesh.Get();
    FbxHalfEdgeVertex** table = work.Table(m_vertexTable);
    std::unordered_set<FbxHalfEdgeFace*> marked;
    std::vector<FbxHalfEdgeFace*> order;
    std::vector<FbxHalfEdgeVertex*> ring;
    const int32_t* loop = work.indices;
    for (int32_t l = 0; l < work.loopCount; loop += work.loopSizes[l], ++l) {
        const int32_t size = work.loopSizes[l];
        if (size < 2 || loop[0] != loop[size - 1]) continue;
        ring.clear();
        for (int32_t j = 0; j + 1 < size; ++j) {
            FbxHalfEdgeVertex* v = table[loop[j]];
            if (ring.empty() || ring.back() != v) ring.push_back(v);
        }
        while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
        {
            std::vector<FbxHalfEdgeVertex*> sorted(ring);
            std::sort(sorted.begin(), sorted.end());
            if (std::unique(sorted.begin(), sorted.end()) - sorted.begin() < 3) continue;
        }
        const size_t k = ring.size();
        for (size_t j = 0; j < k; ++j) {
            FbxHalfEdgeVertex* v = ring[j];
            FbxHalfEdge* h = mesh->FindHalfEdge(v, ring[(j + k - 1) % k]);
            FbxHalfEdge* stop = mesh->FindHalfEdge(v, ring[(j + 1) % k]);
            if (!h || !stop || h == stop) continue;
            for (int32_t guard = 0; h && h != stop && guard <= mesh->GetHalfEdgeCount(); ++guard) {
                if (marked.insert(h->face).second) order.push_back(h->face);
                h = h->prev->twin;
            }
        }
    }
    for (FbxHalfEdgeFace* f : order) mesh->DeleteFace(f);
}

void FbxPolygonTriangulator::WriteOutput(FbxTypedArray& output)
{
    const FbxHalfEdgeMesh* mesh = m_mesh.Get();
    output.Reserve(3 * mesh->GetFaceCount());
    const int32_t n = m_pointCount;
    for (const FbxHalfEdgeFace* f = mesh->GetFirstFace(); f; f = f->listNext) {
        const FbxHalfEdge* h = f->edge;
        if (!IsTriangle(h)) continue;
        const int32_t i0 = IndexOf(h->origin), i1 = IndexOf(h->next->origin), i2 = IndexOf(h->prev->origin);
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        output.PushBackRaw(uint32_t(i0));
        output.PushBackRaw(uint32_t(i1));
        output.PushBackRaw(uint32_t(i2));
    }
}

// ---------------------------------------------------------------- 3D and fan

bool TriangulatePolygon3D(const FbxTriangulationPoints& points, const FbxTriangulationIndices& indices,
                          const FbxTriangulationIndices& loopSizes, FbxTypedArray& output)
{
    output.Create(0, nullptr, FbxTypedArrayInt32Traits());
    const int32_t n = points.count;
    if (n < 0 || (n > 0 && !points.data) || indices.count < 0 || (indices.count > 0 && !indices.data)
        || loopSizes.count < 1 || !loopSizes.data)
        return false;
    for (int64_t i = 0; i < int64_t(n) * 3; ++i)
        if (!std::isfinite(points.data[i])) return false;
    const int32_t outer = loopSizes.data[0];
    if (outer < 0 || outer > indices.count) return false;
    for (int32_t i = 0; i < outer; ++i)
        if (indices.data[i] < 0 || indices.data[i] >= n) return false;
    int32_t corners = outer;
    if (corners > 1 && indices.data[0] == indices.data[corners - 1]) --corners;
    const double* p = points.data;
    double nx = 0, ny = 0, nz = 0;
    for (int32_t i = 0; i < corners; ++i) {
        const double* a = p + 3 * indices.data[i];
        const double* b = p + 3 * indices.data[(i + 1) % corners];
        nx += (a[2] + b[2]) * (a[1] - b[1]);
        ny += (a[2] - b[2]) * (a[0] + b[0]);
        nz += (a[1] + b[1]) * (a[0] - b[0]);
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > FbxGeomEpsilon)) return false;
    nx /= length;
    ny /= length;
    nz /= length;
    // u: perpendicular to the normal, from the axis it is least aligned with.
    double ux, uy, uz;
    if (std::fabs(nx) <= std::fabs(ny) && std::fabs(nx) <= std::fabs(nz)) {
        ux = 0, uy = nz, uz = -ny;
    } else if (std::fabs(ny) <= std::fabs(nz)) {
        ux = -nz, uy = 0, uz = nx;
    } else {
        ux = ny, uy = -nx, uz = 0;
    }
    const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    ux /= ul, uy /= ul, uz /= ul;
    const double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
    std::vector<double> flat(size_t(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
        const double* q = p + 3 * i;
        flat[size_t(2 * i)] = q[0] * ux + q[1] * uy + q[2] * uz;
        flat[size_t(2 * i + 1)] = q[0] * vx + q[1] * vy + q[2] * vz;
    }
    double area = 0;
    for (int32_t i = 0; i < corners; ++i) {
        const int32_t a = indices.data[i], b = indices.data[(i + 1) % corners];
        area += flat[size_t(2 * a)] * flat[size_t(2 * b + 1)] - flat[size_t(2 * b)] * flat[size_t(2 * a + 1)];
    }
    FbxPolygonTriangulator triangulator;
    return triangulator.Triangulate(FbxTriangulationPoints{flat.data(), n}, 0, indices, loopSizes, area * 0.5 > 0,
                                    output);
}

bool TriangulateEarClipping(const FbxTriangulationPoints& points, int32_t* out)
{
    const int32_t n = points.count;
    if (n < 3 || points.data == nullptr || out == nullptr) return false;
    const double* xy = points.data;
    double area = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = i + 1 < n ? i + 1 : 0;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    const double sign = area < 0.0 ? -1.0 : 1.0;
    // Twice the signed area of (a, b, c), positive for a turn the polygon's way.
    auto turn = [&](int32_t a, int32_t b, int32_t c) {
        return sign * Orient(xy[2 * a], xy[2 * a + 1], xy[2 * b], xy[2 * b + 1], xy[2 * c], xy[2 * c + 1]);
    };
    auto same = [&](int32_t a, int32_t b) { return xy[2 * a] == xy[2 * b] && xy[2 * a + 1] == xy[2 * b + 1]; };
    std::vector<int32_t> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        prev[size_t(i)] = i > 0 ? i - 1 : n - 1;
        next[size_t(i)] = i + 1 < n ? i + 1 : 0;
    }
    // An ear: a corner turning the polygon's way whose triangle holds no other corner (on its border counts),
    // corners at the triangle's own positions apart. Only corners that do not turn the polygon's way can lie in
    // it.
    auto isEar = [&](int32_t b) {
        const int32_t a = prev[size_t(b)], c = next[size_t(b)];
        if (turn(a, b, c) <= 0.0) return false;
        for (int32_t p = next[size_t(c)]; p != a; p = next[size_t(p)]) {
            if (same(p, a) || same(p, b) || same(p, c)) continue;
            if (turn(prev[size_t(p)], p, next[size_t(p)]) > 0.0) continue;
            if (turn(a, b, p) >= 0.0 && turn(b, c, p) >= 0.0 && turn(c, a, p) >= 0.0) return false;
        }
        return true;
    };
    int32_t written = 0;
    int32_t left = n;
    int32_t b = 0;
    int32_t tried = 0;
    auto cut = [&](int32_t corner) {
        const int32_t a = prev[size_t(corner)], c = next[size_t(corner)];
        out[written++] = a;
        out[written++] = corner;
        out[written++] = c;
        next[size_t(a)] = c;
        prev[size_t(c)] = a;
        --left;
        tried = 0;
        return c;
    };
    while (left > 3) {
        if (isEar(b)) {
            b = cut(b);
        } else if (++tried < left) {
            b = next[size_t(b)];
        } else {
            // No ear: cut off the corner of the largest turn.
            int32_t best = b;
            double most = -HUGE_VAL;
            int32_t p = b;
            for (int32_t k = 0; k < left; ++k, p = next[size_t(p)]) {
                const double t = turn(prev[size_t(p)], p, next[size_t(p)]);
                if (t > most) {
                    most = t;
                    best = p;
                }
            }
            b = cut(best);
        }
    }
    cut(b);
    return true;
}

bool TriangulateFan(const FbxTriangulationIndices& polygon, FbxTypedArray& output)
{
    output.Create(0, nullptr, FbxTypedArrayInt32Traits());
    if (polygon.count < 3 || !polygon.data) return false;
    if (!output.Reserve(int32_t(std::min<int64_t>(int64_t(polygon.count - 2) * 3, INT32_MAX)))) return false;
    for (int32_t j = 2; j < polygon.count; ++j) {
        const int32_t triangle[3] = {polygon.data[0], polygon.data[j - 1], polygon.data[j]};
        if (!output.AppendRange(triangle, 3)) return false;
    }
    return true;
}

} // namespace Tessarine::fbx

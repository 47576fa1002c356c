/*
 * Builds and edits polygon meshes out of linked half-edges, where a half-edge knows its origin
 * vertex, its face, its neighbours in the face loop, and a twin running the other way, null at a
 * boundary. Elements come from pools and are also chained in lists, which serve for copying and
 * for the scans that must reach more than one fan of a vertex. Most vertex queries use the
 * circulator instead, which starts at the vertex's outgoing half-edge, so an edit has to leave
 * that field on a live half-edge or null. Edits check their conditions first and report refusal by
 * null or false, then relink, move references off doomed elements, and free last. The handle at
 * the end owns one mesh and copies it deeply.
 */
#include "sdk/fbx/core/FbxHalfEdgeMesh.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <new>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

// ---------------------------------------------------------------- circulator

FbxHalfEdgeVertexCirculator::FbxHalfEdgeVertexCirculator(const FbxHalfEdgeVertex* vertex)
    : m_start(vertex ? vertex->outgoing : nullptr), m_current(m_start)
{
}

// Steps to another half-edge leaving the same vertex, or returns null when the fan is done. A
// closed fan is walked in one direction until it meets the start again. An open fan is walked to
// its boundary, then from the start the other way, so each outgoing half-edge comes up once
// wherever the walk began.
FbxHalfEdge* FbxHalfEdgeVertexCirculator::Next()
{
    if (!m_current) return nullptr;
    // A closed fan is at most as long as the mesh; a guard against loops in
    // a broken mesh (two fans joined at one vertex).
    if (++m_steps > (int64_t(1) << 31)) return m_current = nullptr;
    if (m_forward) {
        // The previous half-edge in the loop ends at this vertex, so its twin leaves it.
        FbxHalfEdge* next = m_current->prev->twin;
        if (next == m_start) return m_current = nullptr;
        if (next) return m_current = next;
        // A missing twin means a boundary was reached. The start itself has been delivered
        // already, so the walk resumes with the half-edge on its other side.
        m_forward = false;
        m_current = m_start->twin ? m_start->twin->next : nullptr;
        return m_current;
    }
    // No comparison with the start is needed here: this direction is used only in an open fan,
    // which ends at the other boundary with a null twin.
    m_current = m_current->twin ? m_current->twin->next : nullptr;
    return m_current;
}

// ---------------------------------------------------------------- elements

FbxHalfEdgeMesh::FbxHalfEdgeMesh()
    : m_vertexPool(sizeof(FbxHalfEdgeVertex)), m_halfEdgePool(sizeof(FbxHalfEdge)), m_facePool(sizeof(FbxHalfEdgeFace))
{
}

FbxHalfEdgeMesh::~FbxHalfEdgeMesh() = default;

void FbxHalfEdgeMesh::Clear()
{
    // Pointers to elements held by callers die here. Heads, tails and counts must be reset along
    // with the pools, or the next New call would write through a stale tail.
    m_vertexPool.Destroy();
    m_halfEdgePool.Destroy();
    m_facePool.Destroy();
    m_vertexHead = m_vertexTail = nullptr;
    m_faceHead = m_faceTail = nullptr;
    m_halfEdgeHead = m_halfEdgeTail = nullptr;
    m_vertexCount = m_faceCount = m_halfEdgeCount = 0;
}

FbxHalfEdgeVertex* FbxHalfEdgeMesh::NewVertex(const FbxGeomPoint3d& position)
{
    // The new element takes the old tail as its predecessor, and the conditional below picks the
    // field to fill: the old tail's listNext, or the head when the list is empty. The lists
    // therefore run in creation order.
    auto* v = new (m_vertexPool.Allocate()) FbxHalfEdgeVertex{position, nullptr, nullptr, m_vertexTail};
    (m_vertexTail ? m_vertexTail->listNext : m_vertexHead) = v;
    m_vertexTail = v;
    ++m_vertexCount;
    return v;
}

FbxHalfEdge* FbxHalfEdgeMesh::NewHalfEdge(FbxHalfEdgeVertex* origin, FbxHalfEdgeFace* face)
{
    // Only origin and face are set. The caller must link next and prev before anything walks the
    // loop, since the walks follow them without a null test in most places.
    auto* h = new (m_halfEdgePool.Allocate())
            FbxHalfEdge{origin, nullptr, nullptr, nullptr, face, nullptr, m_halfEdgeTail};
    (m_halfEdgeTail ? m_halfEdgeTail->listNext : m_halfEdgeHead) = h;
    m_halfEdgeTail = h;
    ++m_halfEdgeCount;
    return h;
}

FbxHalfEdgeFace* FbxHalfEdgeMesh::NewFace()
{
    auto* f = new (m_facePool.Allocate()) FbxHalfEdgeFace{nullptr, nullptr, m_faceTail};
    (m_faceTail ? m_faceTail->listNext : m_faceHead) = f;
    m_faceTail = f;
    ++m_faceCount;
    return f;
}

void FbxHalfEdgeMesh::FreeVertex(FbxHalfEdgeVertex* v)
{
    (v->listPrev ? v->listPrev->listNext : m_vertexHead) = v->listNext;
    (v->listNext ? v->listNext->listPrev : m_vertexTail) = v->listPrev;
    // The unlinking above reads v's own links, so it has to come before the slot is given back.
    // References to v from half-edges are the caller's concern.
    --m_vertexCount;
    m_vertexPool.Free(v);
}

void FbxHalfEdgeMesh::FreeHalfEdge(FbxHalfEdge* h)
{
    (h->listPrev ? h->listPrev->listNext : m_halfEdgeHead) = h->listNext;
    (h->listNext ? h->listNext->listPrev : m_halfEdgeTail) = h->listPrev;
    --m_halfEdgeCount;
    m_halfEdgePool.Free(h);
}

void FbxHalfEdgeMesh::FreeFace(FbxHalfEdgeFace* f)
{
    (f->listPrev ? f->listPrev->listNext : m_faceHead) = f->listNext;
    (f->listNext ? f->listNext->listPrev : m_faceTail) = f->listPrev;
    --m_faceCount;
    m_facePool.Free(f);
}

void FbxHalfEdgeMesh::MakeTwins(FbxHalfEdge* a, FbxHalfEdge* b)
{
    // Either side may be null, which turns the other into a boundary half-edge. Former partners of
    // a and b are not touched.
    if (a) a->twin = b;
    if (b) b->twin = a;
}

// ---------------------------------------------------------------- copy

void FbxHalfEdgeMesh::CopyFrom(const FbxHalfEdgeMesh& source, FbxHalfEdgeVertexMap* vertexMap,
                               FbxHalfEdgeMap* halfEdgeMap, FbxHalfEdgeFaceMap* faceMap)
{
    // Clear would wipe the source as well if a mesh were copied onto itself. The maps passed in
    // stay as they were in that case.
    if (&source == this) return;
    Clear();
    FbxHalfEdgeVertexMap vertices;
    FbxHalfEdgeMap halfEdges;
    FbxHalfEdgeFaceMap faces;
    vertices.reserve(size_t(source.m_vertexCount));
    halfEdges.reserve(size_t(source.m_halfEdgeCount));
    faces.reserve(size_t(source.m_faceCount));
    for (const FbxHalfEdgeVertex* v = source.m_vertexHead; v; v = v->listNext) vertices[v] = NewVertex(v->position);
    // The null entry lets absent twins, faces or outgoing links be translated by the same lookup
    // as real ones.
    vertices[nullptr] = nullptr;
    for (const FbxHalfEdgeFace* f = source.m_faceHead; f; f = f->listNext) faces[f] = NewFace();
    faces[nullptr] = nullptr;
    // Vertices and faces exist by now, so origin and face can be given at once. The links between
    // half-edges need a second pass, because next, prev and twin may point at elements later in
    // the list.
    for (const FbxHalfEdge* h = source.m_halfEdgeHead; h; h = h->listNext)
        halfEdges[h] = NewHalfEdge(vertices[h->origin], faces[h->face]);
    halfEdges[nullptr] = nullptr;
    for (const FbxHalfEdge* h = source.m_halfEdgeHead; h; h = h->listNext) {
        FbxHalfEdge* copy = halfEdges[h];
        copy->next = halfEdges[h->next];
        copy->prev = halfEdges[h->prev];
        copy->twin = halfEdges[h->twin];
    }
    for (const FbxHalfEdgeVertex* v = source.m_vertexHead; v; v = v->listNext)
        vertices[v]->outgoing = halfEdges[v->outgoing];
    for (const FbxHalfEdgeFace* f = source.m_faceHead; f; f = f->listNext) faces[f]->edge = halfEdges[f->edge];
    // The null entries served only the lookups above; callers get maps that hold real elements
    // alone.
    vertices.erase(nullptr);
    halfEdges.erase(nullptr);
    faces.erase(nullptr);
    if (vertexMap) *vertexMap = std::move(vertices);
    if (halfEdgeMap) *halfEdgeMap = std::move(halfEdges);
    if (faceMap) *faceMap = std::move(faces);
}

// ---------------------------------------------------------------- queries

int32_t FbxHalfEdgeMesh::FaceDegree(const FbxHalfEdgeFace* face) const
{
    // The count is capped so that a loop which never comes back to its start still ends: in a mesh
    // with 6 half-edges such a walk returns 7.
    if (!face || !face->edge) return 0;
    int32_t n = 0;
    const FbxHalfEdge* h = face->edge;
    do {
        ++n;
        h = h->next;
    } while (h && h != face->edge && n <= m_halfEdgeCount);
    return n;
}

// Returns the half-edge of the face that starts at the vertex. If the loop passes the vertex more
// than once, the first one counted from face->edge wins.
FbxHalfEdge* FbxHalfEdgeMesh::FindHalfEdgeInFace(const FbxHalfEdgeFace* face, const FbxHalfEdgeVertex* vertex) const
{
    if (!face || !face->edge) return nullptr;
    FbxHalfEdge* h = face->edge;
    int32_t n = 0;
    do {
        if (h->origin == vertex) return h;
        h = h->next;
    } while (h != face->edge && ++n <= m_halfEdgeCount);
    return nullptr;
}

FbxHalfEdge* FbxHalfEdgeMesh::FindHalfEdge(const FbxHalfEdgeVertex* from, const FbxHalfEdgeVertex* to) const
{
    // Only the fan that holds from->outgoing is searched. An edge in a second fan touching the
    // same vertex is not found.
    FbxHalfEdgeVertexCirculator around(from);
    for (FbxHalfEdge* h = around.Get(); h; h = around.Next())
        if (h->next->origin == to) return h;
    return nullptr;
}

bool FbxHalfEdgeMesh::AreJoined(const FbxHalfEdgeVertex* a, const FbxHalfEdgeVertex* b) const
{
    // Every half-edge b -> a is followed in its loop by an outgoing half-edge
    // of a, so one walk around a sees both directions.
    FbxHalfEdgeVertexCirculator around(a);
    for (FbxHalfEdge* h = around.Get(); h; h = around.Next())
        if (h->next->origin == b || h->prev->origin == b) return true;
    return false;
}

// Counts outgoing half-edges, not edges. A corner of a lone triangle gives 1 although two edges
// meet there; an interior vertex with four faces around it gives 4.
int32_t FbxHalfEdgeMesh::VertexDegree(const FbxHalfEdgeVertex* vertex) const
{
    int32_t n = 0;
    FbxHalfEdgeVertexCirculator around(vertex);
    for (FbxHalfEdge* h = around.Get(); h; h = around.Next()) ++n;
    return n;
}

bool FbxHalfEdgeMesh::IsBoundaryVertex(const FbxHalfEdgeVertex* vertex) const
{
    FbxHalfEdgeVertexCirculator around(vertex);
    // An open fan has exactly one outgoing half-edge without a twin, so testing the outgoing ones
    // is enough. A vertex with no half-edges yields false.
    for (FbxHalfEdge* h = around.Get(); h; h = around.Next())
        if (!h->twin) return true;
    return false;
}

FbxHalfEdge* FbxHalfEdgeMesh::FindSharedEdge(const FbxHalfEdgeFace* face, const FbxHalfEdgeFace* other) const
{
    if (!face || !face->edge) return nullptr;
    FbxHalfEdge* h = face->edge;
    int32_t n = 0;
    do {
        // The result lies on the side of the first face; its twin is the half-edge on the other.
        // When the faces share several edges, the first from face->edge is returned.
        if (h->twin && h->twin->face == other) return h;
        h = h->next;
    } while (h != face->edge && ++n <= m_halfEdgeCount);
    return nullptr;
}

bool FbxHalfEdgeMesh::EdgeHasEndpoint(const FbxHalfEdge* halfEdge, const FbxHalfEdgeVertex* vertex)
{
    return halfEdge && (halfEdge->origin == vertex || halfEdge->next->origin == vertex);
}

FbxHalfEdgeVertex* FbxHalfEdgeMesh::SharedVertex(const FbxHalfEdge* a, const FbxHalfEdge* b)
{
    // The two halves of one edge share both ends, so no single vertex could be named for them.
    if (!a || !b || a == b || a->twin == b) return nullptr;
    FbxHalfEdgeVertex* const ends[2] = {a->origin, a->next->origin};
    for (FbxHalfEdgeVertex* v : ends)
        if (b->origin == v || b->next->origin == v) return v;
    return nullptr;
}

FbxGeomPoint3d FbxHalfEdgeMesh::FaceCentroid(const FbxHalfEdgeFace* face) const
{
    // Faces that are null or have no edge give a zero point. Otherwise the degree fixes how many
    // corners are collected in loop order.
    const int32_t n = FaceDegree(face);
    if (n == 0) return FbxGeomPoint3d{};
    std::vector<FbxGeomPoint3d> corners;
    corners.reserve(size_t(n));
    const FbxHalfEdge* h = face->edge;
    for (int32_t i = 0; i < n; ++i, h = h->next) corners.push_back(h->origin->position);
    return FbxGeomCentroid(n, corners.data());
}

// ---------------------------------------------------------------- editing

FbxHalfEdgeVertex* FbxHalfEdgeMesh::AddVertex(const FbxGeomPoint3d& position) { return NewVertex(position); }

// Looks for the opposite half-edge by walking around the end of h for one in another face that
// leads back to h's origin. This relies on the end vertex having an outgoing half-edge, which
// AddPolygon provides beforehand. If none is found, h stays a boundary.
void FbxHalfEdgeMesh::TwinWithExisting(FbxHalfEdge* h)
{
    FbxHalfEdgeVertex* from = h->origin;
    FbxHalfEdgeVertexCirculator around(h->next->origin);
    for (FbxHalfEdge* e = around.Get(); e; e = around.Next()) {
        if (e != h && e->face != h->face && e->next->origin == from) {
            MakeTwins(h, e);
            return;
        }
    }
}

FbxHalfEdgeFace* FbxHalfEdgeMesh::AddPolygon(FbxHalfEdgeVertex* const* vertices, int32_t count)
{
    if (!vertices || count < 3) return nullptr;
    // All corners are checked before anything is allocated, so a refused call leaves the mesh
    // unchanged.
    for (int32_t i = 0; i < count; ++i)
        if (!vertices[i]) return nullptr;
    FbxHalfEdgeFace* face = NewFace();
    FbxHalfEdge* first = nullptr;
    FbxHalfEdge* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        FbxHalfEdge* h = NewHalfEdge(vertices[i], face);
        if (last) Link(last, h);
        else first = h;
        last = h;
    }
    Link(last, first);
    face->edge = first;
    FbxHalfEdge* h = first;
    do {
        // Corners that already belong to a face keep their outgoing half-edge, so the twin search
        // below starts in the existing fan. New corners need one now, or that search would see
        // nothing around them.
        if (!h->origin->outgoing) h->origin->outgoing = h;
        h = h->next;
    } while (h != first);
    do {
        TwinWithExisting(h);
        h = h->next;
    } while (h != first);
    return face;
}

FbxHalfEdgeFace* FbxHalfEdgeMesh::AddTriangle(FbxHalfEdgeVertex* p, FbxHalfEdgeVertex* q, FbxHalfEdgeVertex* r)
{
    FbxHalfEdgeVertex* const corners[3] = {p, q, r};
    return AddPolygon(corners, 3);
}

FbxHalfEdgeFace* FbxHalfEdgeMesh::AddQuad(FbxHalfEdgeVertex* p, FbxHalfEdgeVertex* q, FbxHalfEdgeVertex* r,
                                          FbxHalfEdgeVertex* s)
{
    FbxHalfEdgeVertex* const corners[4] = {p, q, r, s};
    return AddPolygon(corners, 4);
}

// Removes the face and its half-edges but keeps its vertices; a corner used by no other face ends
// with a null outgoing. Neighbouring faces become open along the shared edges.
void FbxHalfEdgeMesh::DeleteFace(FbxHalfEdgeFace* face)
{
    if (!face) return;
    FbxHalfEdge* first = face->edge;
    if (first) {
        FbxHalfEdge* h = first;
        // Give each corner another outgoing half-edge outside this face.
        do {
            FbxHalfEdgeVertex* v = h->origin;
            if (v->outgoing && v->outgoing->face == face) {
                FbxHalfEdge* other = nullptr;
                // The half-edges next to h around the vertex are reached through twins, so this
                // pass has to run before the twins are cut.
                if (h->prev->twin && h->prev->twin->face != face) other = h->prev->twin;
                else if (h->twin && h->twin->next && h->twin->face != face) other = h->twin->next;
                v->outgoing = other;
            }
            h = h->next;
        } while (h != first);
        do {
            // The neighbour must forget this half-edge before it is freed.
            if (h->twin) h->twin->twin = nullptr;
            h = h->next;
        } while (h != first);
        // A corner may have kept an outgoing half-edge that was only now
        // found to be of this face (a face touching itself): clear those.
        do {
            if (h->origin->outgoing && h->origin->outgoing->face == face) h->origin->outgoing = nullptr;
            h = h->next;
        } while (h != first);
        // The last element is noted before freeing starts, since the closing test must not read
        // the first half-edge through a link once it is gone.
        FbxHalfEdge* stop = first->prev;
        for (FbxHalfEdge* e = first;;) {
            FbxHalfEdge* next = e->next;
            const bool last = e == stop;
            FreeHalfEdge(e);
            if (last) break;
            e = next;
        }
    }
    FreeFace(face);
}

// Removes the edge between two different faces and lets h's face take over the other loop. Two
// triangles, for example, become one quad: 3 + 3 sides less the 2 freed halves. The face on the
// twin's side is freed, so pointers to it become invalid.
bool FbxHalfEdgeMesh::MergeFaces(FbxHalfEdge* h)
{
    if (!h || !h->twin) return false;
    FbxHalfEdge* t = h->twin;
    FbxHalfEdgeFace* keep = h->face;
    FbxHalfEdgeFace* gone = t->face;
    // An edge with the same face on both sides would not join two loops, and adjacent halves form
    // a dead end; neither is handled here.
    if (keep == gone || h->next == t || t->next == h) return false;
    FbxHalfEdge* e = t;
    do {
        e->face = keep;
        e = e->next;
    } while (e != t);
    if (keep->edge == h) keep->edge = h->next;
    // Both halves are about to be freed, so the end vertices move to the half-edges that follow
    // them around the joint: t->next leaves h's origin, and h->next leaves t's.
    if (h->origin->outgoing == h) h->origin->outgoing = t->next;
    if (t->origin->outgoing == t) t->origin->outgoing = h->next;
    FbxHalfEdge* hp = h->prev;
    FbxHalfEdge* hn = h->next;
    FbxHalfEdge* tp = t->prev;
    FbxHalfEdge* tn = t->next;
    Link(hp, tn);
    Link(tp, hn);
    FreeHalfEdge(h);
    FreeHalfEdge(t);
    FreeFace(gone);
    return true;
}

// Replaces the face by a fan of triangles p -> q -> new, one for each side. The first triangle
// reuses the given face, so that pointer stays valid: a quad gives 4 triangles with 3 new faces
// and 8 new half-edges.
FbxHalfEdgeVertex* FbxHalfEdgeMesh::InsertVertexInFace(FbxHalfEdgeFace* face, const FbxGeomPoint3d& position)
{
    if (!face || !face->edge) return nullptr;
    FbxHalfEdgeVertex* n = NewVertex(position);
    FbxHalfEdge* start = face->edge;
    FbxHalfEdge* e = start;
    FbxHalfEdge* firstIn = nullptr; // new -> p of the first triangle
    FbxHalfEdge* lastOut = nullptr; // q -> new of the previous triangle
    bool first = true;
    do {
        // Read first, because linking e to toNew overwrites e->next.
        FbxHalfEdge* following = e->next;
        FbxHalfEdgeFace* f = first ? face : NewFace();
        FbxHalfEdge* toNew = NewHalfEdge(following->origin, f); // q -> new
        FbxHalfEdge* fromNew = NewHalfEdge(n, f);               // new -> p
        Link(e, toNew);
        Link(toNew, fromNew);
        Link(fromNew, e);
        e->face = f;
        f->edge = e;
        if (first) firstIn = fromNew;
        else MakeTwins(fromNew, lastOut);
        lastOut = toNew;
        first = false;
        e = following;
    } while (e != start);
    MakeTwins(firstIn, lastOut);
    n->outgoing = firstIn;
    return n;
}

// Cuts the face by a new edge from the origin of ha to the origin of hb and returns the half on
// the old face. The old face keeps the loop from hb round to ha, the new one the loop from ha to
// hb. In a hexagon with ha at side 0 and hb at side 2, the new face has 3 sides and the old one 5.
FbxHalfEdge* FbxHalfEdgeMesh::SplitFaceAt(FbxHalfEdge* ha, FbxHalfEdge* hb)
{
    if (!ha || !hb || ha == hb || ha->face != hb->face || !ha->face) return nullptr;
    FbxHalfEdgeFace* face = ha->face;
    FbxHalfEdgeFace* other = NewFace();
    FbxHalfEdge* ab = NewHalfEdge(ha->origin, face);
    FbxHalfEdge* ba = NewHalfEdge(hb->origin, other);
    FbxHalfEdge* beforeA = ha->prev;
    FbxHalfEdge* beforeB = hb->prev;
    Link(beforeA, ab);
    Link(ab, hb);
    Link(beforeB, ba);
    Link(ba, ha);
    MakeTwins(ab, ba);
    // The former face->edge may now lie in the other loop, so it is set anew rather than kept.
    face->edge = ab;
    other->edge = ba;
    FbxHalfEdge* e = ba;
    do {
        e->face = other;
        e = e->next;
    } while (e != ba);
    return ab;
}

FbxHalfEdge* FbxHalfEdgeMesh::SplitFace(FbxHalfEdgeFace* face, FbxHalfEdgeVertex* a, FbxHalfEdgeVertex* b)
{
    if (a == b) return nullptr;
    FbxHalfEdge* ha = FindHalfEdgeInFace(face, a);
    FbxHalfEdge* hb = FindHalfEdgeInFace(face, b);
    if (!ha || !hb) return nullptr;
    return SplitFaceAt(ha, hb);
}

// Turns the diagonal of two triangles: the edge a - b becomes c - d. No element is created or
// freed, so pointers stay valid, but h and its twin get new origins.
bool FbxHalfEdgeMesh::FlipEdge(FbxHalfEdge* h)
{
    if (!h || !h->twin) return false;
    FbxHalfEdge* t = h->twin;
    FbxHalfEdgeFace* f = h->face;
    FbxHalfEdgeFace* g = t->face;
    if (f == g || h->next->next->next != h || t->next->next->next != t) return false;
    FbxHalfEdge* hn = h->next; // b -> c
    FbxHalfEdge* hp = h->prev; // c -> a
    FbxHalfEdge* tn = t->next; // a -> d
    FbxHalfEdge* tp = t->prev; // d -> b
    FbxHalfEdgeVertex* a = h->origin;
    FbxHalfEdgeVertex* b = t->origin;
    FbxHalfEdgeVertex* c = hp->origin;
    FbxHalfEdgeVertex* d = tp->origin;
    // If c and d are already joined, the flip would add a second edge between them.
    if (c == d || AreJoined(c, d)) return false;
    h->origin = c;
    t->origin = d;
    Link(h, tp);
    Link(tp, hn);
    Link(hn, h);
    Link(t, hp);
    Link(hp, tn);
    Link(tn, t);
    // These two outer half-edges change sides: afterwards f is c -> d -> b and g is d -> c -> a.
    tp->face = f;
    hp->face = g;
    f->edge = h;
    g->edge = t;
    // a and b may have pointed at h or t, which no longer leave them.
    a->outgoing = tn;
    b->outgoing = hn;
    c->outgoing = h;
    d->outgoing = t;
    return true;
}

// Puts a vertex on the edge a -> b. The half-edge h keeps its origin a and now ends at the new
// vertex, while the new half runs on to b. Each adjoining face gains one side.
FbxHalfEdgeVertex* FbxHalfEdgeMesh::SplitEdge(FbxHalfEdge* h, const FbxGeomPoint3d& position)
{
    if (!h) return nullptr;
    FbxHalfEdgeVertex* n = NewVertex(position);
    FbxHalfEdge* t = h->twin;
    FbxHalfEdge* h2 = NewHalfEdge(n, h->face); // n -> b
    // The old h->next has to be taken over before h is linked to h2.
    Link(h2, h->next);
    Link(h, h2);
    n->outgoing = h2;
    if (t) {
        FbxHalfEdge* t2 = NewHalfEdge(n, t->face); // n -> a
        Link(t2, t->next);
        Link(t, t2);
        // Both old halves now end at the new vertex, so the old pairing is crossed: a -> n goes
        // with n -> a, and n -> b with b -> n.
        MakeTwins(h, t2);
        MakeTwins(h2, t);
    }
    return n;
}

FbxHalfEdgeFace* FbxHalfEdgeMesh::SplitOffTriangle(FbxHalfEdgeFace* face, FbxHalfEdge* h,
                                                   const FbxGeomPoint3d& position)
{
    if (!face || !h || h->face != face) return nullptr;
    FbxHalfEdgeVertex* s = h->origin;
    FbxHalfEdgeVertex* t = h->next->origin;
    FbxHalfEdgeVertex* n = NewVertex(position);
    FbxHalfEdgeFace* triangle = NewFace();
    FbxHalfEdge* sn = NewHalfEdge(s, face);
    FbxHalfEdge* nt = NewHalfEdge(n, face);
    FbxHalfEdge* tn = NewHalfEdge(t, triangle);
    FbxHalfEdge* ns = NewHalfEdge(n, triangle);
    // The old face takes the detour s -> n -> t in place of h, and so gains one side. This happens
    // while h->prev and h->next still name the old loop; h is moved into the triangle afterwards.
    Link(h->prev, sn);
    Link(sn, nt);
    Link(nt, h->next);
    if (face->edge == h) face->edge = sn;
    h->face = triangle;
    Link(h, tn);
    Link(tn, ns);
    Link(ns, h);
    // InsertPolyline counts two steps from this edge to find the new vertex, so h has to remain
    // the triangle's edge.
    triangle->edge = h;
    MakeTwins(tn, nt);
    MakeTwins(ns, sn);
    n->outgoing = ns;
    return triangle;
}

FbxHalfEdgeFace* FbxHalfEdgeMesh::InsertPolyline(FbxHalfEdgeFace* face, FbxHalfEdgeVertex* a, FbxHalfEdgeVertex* b,
                                                 const FbxGeomPoint3d* points, int32_t pointCount)
{
    if (!face || a == b || pointCount < 0 || (pointCount > 0 && !points)) return nullptr;
    FbxHalfEdge* edge = nullptr;
    for (FbxHalfEdge* h = FindHalfEdgeInFace(face, a); h && !edge; h = nullptr)
        if (h->next->origin == b) edge = h;
    if (!edge) {
        FbxHalfEdge* hb = FindHalfEdgeInFace(face, b);
        if (hb && hb->next->origin == a) edge = hb;
    }
    FbxHalfEdge* chain = nullptr; // the half-edge of `face` that the next point splits
    FbxHalfEdgeFace* far = nullptr;
    int32_t i = 0;
    if (edge) {
        // With no points there is nothing to insert along an existing edge, so the neighbour
        // across it is the answer, or null at a boundary.
        if (pointCount == 0) return edge->twin ? edge->twin->face : nullptr;
        // The two ends are already adjacent here, and a plain split between them would leave a
        // face with only two sides. The first point therefore splits off a triangle instead.
        far = SplitOffTriangle(face, edge, points[0]);
        // The face now runs s -> n -> t; the further points go on n -> t.
        chain = FindHalfEdgeInFace(face, far->edge->next->next->origin);
        i = 1;
    } else {
        chain = SplitFace(face, a, b);
        if (!chain) return nullptr;
        far = chain->twin->face;
    }
    for (; i < pointCount; ++i) {
        // The chain keeps its origin and now ends at the new point; its successor runs on to the
        // old end and is the piece the next point splits. SplitEdge adds the same point to the
        // face on the other side.
        SplitEdge(chain, points[i]);
        chain = chain->next;
    }
    return far;
}

bool FbxHalfEdgeMesh::DeleteVertex(FbxHalfEdgeVertex* v)
{
    if (!v) return false;
    FbxHalfEdge* out[4] = {};
    int32_t degree = 0;
    FbxHalfEdgeVertexCirculator around(v);
    // The walk stops at four, so degree 4 means four or more, and the array cannot overflow.
    for (FbxHalfEdge* h = around.Get(); h && degree < 4; h = around.Next()) out[degree++] = h;
    if (degree == 1) {
        // A vertex with a single face can go only if that face is open on both sides of it. The
        // whole face is deleted then; its other corners stay.
        if (out[0]->twin || out[0]->prev->twin) return false;
        DeleteFace(out[0]->face);
        FreeVertex(v);
        return true;
    }
    if (degree != 3) return false;
    // A twin on each of the three means the fan is closed, and with three triangles around v the
    // hole left behind is itself a triangle.
    for (FbxHalfEdge* h : {out[0], out[1], out[2]})
        if (!h->twin || h->next->next->next != h) return false;
    // Outer edges x -> y of the three triangles v -> x -> y.
    FbxHalfEdge* outer[3] = {out[0]->next, out[1]->next, out[2]->next};
    FbxHalfEdgeFace* faces[3] = {out[0]->face, out[1]->face, out[2]->face};
    FbxHalfEdge* inner[6] = {out[0], out[1], out[2], out[0]->prev, out[1]->prev, out[2]->prev};
    // Around v forward (prev.twin) the outer edges run against the order of
    // the fan: order them so that each starts where the previous ends.
    FbxHalfEdge* loop[3] = {outer[0], nullptr, nullptr};
    for (int32_t k = 1; k < 3; ++k)
        for (FbxHalfEdge* o : outer)
            if (o->origin == loop[k - 1]->next->origin) loop[k] = o;
    // Nothing has been changed so far, so a fan whose outer edges do not close into a ring is
    // refused without harm.
    if (!loop[1] || !loop[2] || loop[2]->next->origin != loop[0]->origin) return false;
    FbxHalfEdgeFace* keep = faces[0];
    for (int32_t k = 0; k < 3; ++k) {
        Link(loop[k], loop[(k + 1) % 3]);
        loop[k]->face = keep;
        // The corners may have pointed at spokes that are freed below.
        loop[k]->origin->outgoing = loop[k];
    }
    keep->edge = loop[0];
    for (FbxHalfEdge* h : inner) FreeHalfEdge(h);
    FreeFace(faces[1]);
    FreeFace(faces[2]);
    FreeVertex(v);
    return true;
}

// Removes a vertex with two edges by joining them into one: u -> v -> w becomes u -> w. Only
// half-edges that leave v are freed, so the outgoing fields of u and w need no repair.
bool FbxHalfEdgeMesh::DissolveVertex(FbxHalfEdgeVertex* v)
{
    if (!v || !v->outgoing) return false;
    FbxHalfEdge* out[3] = {};
    int32_t degree = 0;
    FbxHalfEdgeVertexCirculator around(v);
    for (FbxHalfEdge* h = around.Get(); h && degree < 3; h = around.Next()) out[degree++] = h;
    // e1 = u -> v and e2 = v -> w on one face; their twins (when present) on
    // the other.
    FbxHalfEdge* e2 = nullptr;
    if (degree == 1 && !out[0]->twin && !out[0]->prev->twin) {
        e2 = out[0];
    } else if (degree == 2 && out[0]->twin && out[1]->twin && out[0]->prev->twin == out[1]) {
        e2 = out[0];
    } else {
        return false;
    }
    FbxHalfEdge* e1 = e2->prev;
    FbxHalfEdge* t1 = e1->twin; // v -> u
    FbxHalfEdge* t2 = e2->twin; // w -> v
    if (e1->origin == e2->next->origin) return false;
    // Each adjoining face loses one side, and a triangle would be left with two.
    if (FaceDegree(e2->face) <= 3 || (t1 && FaceDegree(t1->face) <= 3)) return false;
    if (e2->face->edge == e2) e2->face->edge = e1;
    Link(e1, e2->next);
    if (t1) {
        if (t1->face->edge == t1) t1->face->edge = t2;
        // t2 used to end at v. Followed by t1->next, which leaves u, it now runs w -> u and can be
        // the twin of e1.
        Link(t2, t1->next);
        MakeTwins(e1, t2);
        FreeHalfEdge(t1);
    }
    FreeHalfEdge(e2);
    FreeVertex(v);
    return true;
}

bool FbxHalfEdgeMesh::RemoveRedundantVertex(FbxHalfEdgeVertex* v)
{
    if (!v) return false;
    const int32_t degree = VertexDegree(v);
    // Two edges meet at the vertex in both accepted cases: an interior one has 2 outgoing
    // half-edges, one on the boundary has 1. Its position is not examined, so a bend in the
    // outline does not prevent removal.
    const bool boundary = IsBoundaryVertex(v);
    if (!((degree == 2 && !boundary) || (degree == 1 && boundary))) return false;
    return DissolveVertex(v);
}

// ---------------------------------------------------------------- cuts and zips

void FbxHalfEdgeMesh::Repoint(FbxHalfEdgeVertex* from, FbxHalfEdgeVertex* to)
{
    // Scans the whole mesh instead of one fan, so separate fans at the vertex are moved too, at a
    // cost that grows with the mesh. The outgoing fields are left to the caller.
    for (FbxHalfEdge* h = m_halfEdgeHead; h; h = h->listNext)
        if (h->origin == from) h->origin = to;
}

void FbxHalfEdgeMesh::FixOutgoing(FbxHalfEdgeVertex* vertex)
{
    // This reads through the pointer, so callers clear it first if it named a freed half-edge.
    if (vertex->outgoing && vertex->outgoing->origin == vertex) return;
    vertex->outgoing = nullptr;
    for (FbxHalfEdge* h = m_halfEdgeHead; h; h = h->listNext)
        if (h->origin == vertex) {
            vertex->outgoing = h;
            return;
        }
}

// Collapses a triangle by merging remove into keep along the side that joins them. That side
// vanishes, and the outer neighbours of the other two sides become twins. Remove and the face are
// freed.
bool FbxHalfEdgeMesh::CollapseFace(FbxHalfEdgeFace* face, FbxHalfEdgeVertex* keep, FbxHalfEdgeVertex* remove)
{
    if (!face || !keep || !remove || keep == remove || FaceDegree(face) != 3) return false;
    FbxHalfEdge* a = face->edge;
    for (int32_t k = 0; k < 3; ++k, a = a->next) {
        const FbxHalfEdgeVertex* from = a->origin;
        const FbxHalfEdgeVertex* to = a->next->origin;
        if ((from == keep && to == remove) || (from == remove && to == keep)) break;
    }
    // If no side matched, a is back at face->edge after three steps and fails this test.
    if (!((a->origin == keep || a->origin == remove) && (a->next->origin == keep || a->next->origin == remove)))
        return false;
    FbxHalfEdge* b = a->next; // end of a -> third corner
    FbxHalfEdge* c = a->prev; // third corner -> start of a
    FbxHalfEdgeVertex* third = c->origin;
    if (third == keep || third == remove) return false;
    FbxHalfEdge* ta = a->twin;
    FbxHalfEdge* tb = b->twin;
    FbxHalfEdge* tc = c->twin;
    // The neighbour across the collapsed side loses that side, so it needs at least four.
    if (ta && (ta->face == face || FaceDegree(ta->face) <= 3)) return false;
    if (ta) {
        if (ta->face->edge == ta) ta->face->edge = ta->next;
        Link(ta->prev, ta->next);
    }
    // FixOutgoing later reads this field, so it must not name a half-edge freed below.
    if (keep->outgoing == a || keep->outgoing == b || keep->outgoing == c || keep->outgoing == ta)
        keep->outgoing = nullptr;
    if (third->outgoing == c) third->outgoing = nullptr;
    Repoint(remove, keep);
    // Once the ends of a are one vertex, these two run in opposite directions along the same edge.
    // If one is missing, the other becomes a boundary.
    if (tb) tb->twin = tc;
    if (tc) tc->twin = tb;
    if (ta) FreeHalfEdge(ta);
    FreeHalfEdge(a);
    FreeHalfEdge(b);
    FreeHalfEdge(c);
    FreeFace(face);
    FreeVertex(remove);
    FixOutgoing(keep);
    FixOutgoing(third);
    return true;
}

// Glues two boundary edges into one, a running p -> q and b running s -> t. Opposite directions
// are needed, so s is merged into q and t into p; the positions of a's ends are kept. Pointers to
// s and t are invalid afterwards unless they were already the same vertices.
bool FbxHalfEdgeMesh::ZipEdges(FbxHalfEdge* a, FbxHalfEdge* b)
{
    if (!a || !b || a == b || a->twin || b->twin) return false;
    FbxHalfEdgeVertex* p = a->origin;
    FbxHalfEdgeVertex* q = a->next->origin;
    FbxHalfEdgeVertex* s = b->origin;
    FbxHalfEdgeVertex* t = b->next->origin;
    // Edges with a common start or a common end would have their own two ends welded together.
    if (s == p || t == q) return false;
    if (s != q) {
        Repoint(s, q);
        FreeVertex(s);
    }
    if (t != p) {
        Repoint(t, p);
        FreeVertex(t);
    }
    MakeTwins(a, b);
    FixOutgoing(p);
    FixOutgoing(q);
    return true;
}

// Gives each separate fan at the vertex a vertex of its own and returns how many were added: 0 for
// a single fan, 1 for two. All are placed at the same position.
int32_t FbxHalfEdgeMesh::UnzipVertex(FbxHalfEdgeVertex* vertex)
{
    if (!vertex) return 0;
    std::vector<FbxHalfEdge*> around;
    // The circulator would see just one fan, so the whole list is searched.
    for (FbxHalfEdge* h = m_halfEdgeHead; h; h = h->listNext)
        if (h->origin == vertex) around.push_back(h);
    if (around.size() < 2) return 0;
    // Group the outgoing half-edges into fans: g is linked to g.prev.twin and
    // to g.twin.next (both leave the vertex).
    std::vector<int32_t> group(around.size(), -1);
    auto find = [&around](const FbxHalfEdge* h) {
        for (size_t i = 0; i < around.size(); ++i)
            if (around[i] == h) return int32_t(i);
        return int32_t(-1);
    };
    int32_t groups = 0;
    size_t first = 0;
    for (size_t i = 0; i < around.size(); ++i)
        if (around[i] == vertex->outgoing) first = i;
    std::vector<size_t> stack;
    for (size_t n = 0; n < around.size(); ++n) {
        // Starts with the fan of the current outgoing half-edge, so that fan becomes group 0 and
        // keeps the vertex. With 5 half-edges and first = 3, the seeds run 3, 4, 0, 1, 2.
        const size_t seed = (first + n) % around.size();
        if (group[seed] >= 0) continue;
        group[seed] = groups;
        stack.assign(1, seed);
        while (!stack.empty()) {
            FbxHalfEdge* h = around[stack.back()];
            stack.pop_back();
            FbxHalfEdge* const links[2] = {h->prev->twin, h->twin ? h->twin->next : nullptr};
            for (FbxHalfEdge* link : links) {
                const int32_t j = link ? find(link) : -1;
                if (j >= 0 && group[size_t(j)] < 0) {
                    group[size_t(j)] = groups;
                    stack.push_back(size_t(j));
                }
            }
        }
        ++groups;
    }
    for (int32_t g = 1; g < groups; ++g) {
        FbxHalfEdgeVertex* copy = NewVertex(vertex->position);
        for (size_t i = 0; i < around.size(); ++i)
            if (group[i] == g) {
                around[i]->origin = copy;
                if (!copy->outgoing) copy->outgoing = around[i];
            }
    }
    vertex->outgoing = around[first];
    return groups - 1;
}

// Opens an edge into two boundary edges. An end splits only if its fan falls apart: a closed fan
// cut once is still one fan and keeps its vertex, while an end that was already on a boundary gets
// a copy for the far side.
bool FbxHalfEdgeMesh::CutEdge(FbxHalfEdge* h)
{
    if (!h || !h->twin) return false;
    FbxHalfEdge* t = h->twin;
    h->twin = nullptr;
    t->twin = nullptr;
    FbxHalfEdgeVertex* ends[2] = {h->origin, t->origin};
    for (FbxHalfEdgeVertex* v : ends) {
        // Keep the vertex on h's side.
        if (v->outgoing && v == h->origin) v->outgoing = h;
        // The successor of h leaves h's end, so the original vertex stays with h's face there too;
        // UnzipVertex keeps the fan of the outgoing half-edge.
        if (v->outgoing && v == t->origin) v->outgoing = h->next;
        UnzipVertex(v);
    }
    return true;
}

// ---------------------------------------------------------------- handle

FbxHalfEdgeMeshHandle::FbxHalfEdgeMeshHandle(const FbxHalfEdgeMeshHandle& other)
{
    // An empty handle is copied as an empty one. Otherwise the elements are duplicated, and
    // pointers into the other mesh do not refer to this copy.
    if (other.m_mesh) Create()->CopyFrom(*other.m_mesh, nullptr, nullptr, nullptr);
}

FbxHalfEdgeMesh* FbxHalfEdgeMeshHandle::Create()
{
    // A mesh already held is destroyed first, so pointers to it or its elements must not be used
    // after this call.
    Release();
    m_mesh = new (MemAllocate(sizeof(FbxHalfEdgeMesh))) FbxHalfEdgeMesh();
    return m_mesh;
}

void FbxHalfEdgeMeshHandle::Release()
{
    if (!m_mesh) return;
    // The mesh was built by placement new in memory from MemAllocate, so its destructor is called
    // by hand and the block goes back through MemRelease, not delete.
    m_mesh->~FbxHalfEdgeMesh();
    MemRelease(m_mesh);
    m_mesh = nullptr;
}

// Only the owning pointers change places, so element pointers stay valid and belong to the other
// handle afterwards.
void FbxHalfEdgeMeshHandle::Swap(FbxHalfEdgeMeshHandle& other) { std::swap(m_mesh, other.m_mesh); }

} // namespace Tessarine::fbx

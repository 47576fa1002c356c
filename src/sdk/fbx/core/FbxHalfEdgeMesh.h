#pragma once

// A half-edge (doubly connected edge list) polygon mesh: vertices, directed
// half-edges and faces, each kept in a creation-ordered list and allocated
// from its own fixed-size item pool, so that a mesh of many small elements
// costs a few 1 MiB blocks and is freed all at once.
//
// Every face loop is closed under next / prev and its half-edges point at the
// face; a face points at one half-edge of its loop (its anchor, where walks
// over its corners start); twins are symmetric and run between the same two
// vertices in opposite directions (null on a boundary); a vertex's outgoing
// half-edge, when set, starts at the vertex.
//
// Operations taking elements assume the elements belong to this mesh; the
// ones that can refuse answer false or null. Single-threaded.

#include "sdk/fbx/core/FbxGeomTypes.h"
#include "sdk/fbx/core/FbxItemPool.h"

#include <cstdint>
#include <unordered_map>

namespace Tessarine::fbx {

struct FbxHalfEdge;
struct FbxHalfEdgeFace;

struct FbxHalfEdgeVertex {
    FbxGeomPoint3d position;
    FbxHalfEdge* outgoing; // null for an isolated vertex
    FbxHalfEdgeVertex* listNext;
    FbxHalfEdgeVertex* listPrev;
};

struct FbxHalfEdge {
    FbxHalfEdgeVertex* origin;
    FbxHalfEdge* next;
    FbxHalfEdge* prev;
    FbxHalfEdge* twin; // null on a boundary
    FbxHalfEdgeFace* face;
    FbxHalfEdge* listNext;
    FbxHalfEdge* listPrev;
};

struct FbxHalfEdgeFace {
    FbxHalfEdge* edge; // anchor
    FbxHalfEdgeFace* listNext;
    FbxHalfEdgeFace* listPrev;
};

using FbxHalfEdgeVertexMap = std::unordered_map<const FbxHalfEdgeVertex*, FbxHalfEdgeVertex*>;
using FbxHalfEdgeMap = std::unordered_map<const FbxHalfEdge*, FbxHalfEdge*>;
using FbxHalfEdgeFaceMap = std::unordered_map<const FbxHalfEdgeFace*, FbxHalfEdgeFace*>;

// Visits every outgoing half-edge of a vertex: forward through prev.twin
// until the walk returns to the start; at a boundary it turns and continues
// backward from start.twin.next through twin.next until a boundary again.
class FbxHalfEdgeVertexCirculator {
public:
    explicit FbxHalfEdgeVertexCirculator(const FbxHalfEdgeVertex* vertex);
    // The current half-edge; null when the walk is over.
    FbxHalfEdge* Get() const { return m_current; }
    // Moves on; answers the new current half-edge (null at the end).
    FbxHalfEdge* Next();

private:
    FbxHalfEdge* m_start;
    FbxHalfEdge* m_current;
    bool m_forward = true;
    int64_t m_steps = 0;
};

class FbxHalfEdgeMesh {
public:
    FbxHalfEdgeMesh();
    ~FbxHalfEdgeMesh();

    FbxHalfEdgeMesh(const FbxHalfEdgeMesh&) = delete;
    FbxHalfEdgeMesh& operator=(const FbxHalfEdgeMesh&) = delete;

    // Empties this mesh and rebuilds it as a copy of `source`, filling the
    // maps (each may be null) from the source's elements to the new ones.
    void CopyFrom(const FbxHalfEdgeMesh& source, FbxHalfEdgeVertexMap* vertexMap, FbxHalfEdgeMap* halfEdgeMap,
                  FbxHalfEdgeFaceMap* faceMap);
    // Removes every element (the pools give their blocks back).
    void Clear();

    int32_t GetVertexCount() const { return m_vertexCount; }
    int32_t GetFaceCount() const { return m_faceCount; }
    int32_t GetHalfEdgeCount() const { return m_halfEdgeCount; }
    FbxHalfEdgeVertex* GetFirstVertex() const { return m_vertexHead; }
    FbxHalfEdgeFace* GetFirstFace() const { return m_faceHead; }
    FbxHalfEdge* GetFirstHalfEdge() const { return m_halfEdgeHead; }
    FbxHalfEdgeVertex* GetLastVertex() const { return m_vertexTail; }
    FbxHalfEdgeFace* GetLastFace() const { return m_faceTail; }
    FbxHalfEdge* GetLastHalfEdge() const { return m_halfEdgeTail; }

    int32_t FaceDegree(const FbxHalfEdgeFace* face) const;
    FbxHalfEdge* FindHalfEdgeInFace(const FbxHalfEdgeFace* face, const FbxHalfEdgeVertex* vertex) const;
    FbxHalfEdge* FindHalfEdge(const FbxHalfEdgeVertex* from, const FbxHalfEdgeVertex* to) const;
    // True when an edge runs between a and b in either direction; walks only
    // around a (give the vertex of smaller degree first).
    bool AreJoined(const FbxHalfEdgeVertex* a, const FbxHalfEdgeVertex* b) const;
    int32_t VertexDegree(const FbxHalfEdgeVertex* vertex) const;
    bool IsBoundaryVertex(const FbxHalfEdgeVertex* vertex) const;
    FbxHalfEdge* FindSharedEdge(const FbxHalfEdgeFace* face, const FbxHalfEdgeFace* other) const;
    static bool EdgeHasEndpoint(const FbxHalfEdge* halfEdge, const FbxHalfEdgeVertex* vertex);
    static FbxHalfEdgeVertex* SharedVertex(const FbxHalfEdge* a, const FbxHalfEdge* b);
    FbxGeomPoint3d FaceCentroid(const FbxHalfEdgeFace* face) const;

    // A new isolated vertex.
    FbxHalfEdgeVertex* AddVertex(const FbxGeomPoint3d& position);
    // New faces with the loop in the given order, anchored at the first
    // corner; corners without an outgoing half-edge get the new one; each new
    // half-edge is twinned with an existing one running the other way.
    FbxHalfEdgeFace* AddTriangle(FbxHalfEdgeVertex* p, FbxHalfEdgeVertex* q, FbxHalfEdgeVertex* r);
    FbxHalfEdgeFace* AddQuad(FbxHalfEdgeVertex* p, FbxHalfEdgeVertex* q, FbxHalfEdgeVertex* r, FbxHalfEdgeVertex* s);
    // Null for fewer than 3 corners or a null corner.
    FbxHalfEdgeFace* AddPolygon(FbxHalfEdgeVertex* const* vertices, int32_t count);
    // Removes the face and its half-edges; the neighbours lose their twins and
    // the corners keep another outgoing half-edge or none.
    void DeleteFace(FbxHalfEdgeFace* face);
    // The twin's face is absorbed into the half-edge's face; false on a
    // boundary (or when both sides are one face).
    bool MergeFaces(FbxHalfEdge* halfEdge);
    // A new vertex joined to every corner: the face becomes a fan of
    // triangles (the face itself the first one).
    FbxHalfEdgeVertex* InsertVertexInFace(FbxHalfEdgeFace* face, const FbxGeomPoint3d& position);
    // Null when a or b is not on the face's loop or a == b.
    FbxHalfEdge* SplitFace(FbxHalfEdgeFace* face, FbxHalfEdgeVertex* a, FbxHalfEdgeVertex* b);
    // Split between the origins of two distinct half-edges of one loop; null
    // when they are not on one loop.
    FbxHalfEdge* SplitFaceAt(FbxHalfEdge* from, FbxHalfEdge* to);
    // Turns the diagonal a -> b of triangles (a, b, c) and (b, a, d) into
    // c -> d; false when c and d are already joined or a side is no triangle.
    bool FlipEdge(FbxHalfEdge* halfEdge);
    // A new vertex inside the edge; both faces gain it.
    FbxHalfEdgeVertex* SplitEdge(FbxHalfEdge* halfEdge, const FbxGeomPoint3d& position);
    // The half-edge s -> t moves to a new triangle (s, t, n) with a new vertex
    // n; the face runs s -> n -> t instead.
    FbxHalfEdgeFace* SplitOffTriangle(FbxHalfEdgeFace* face, FbxHalfEdge* halfEdge, const FbxGeomPoint3d& position);
    // Joins a and b across the face through new vertices at the points;
    // answers the face on the far side of the chain.
    FbxHalfEdgeFace* InsertPolyline(FbxHalfEdgeFace* face, FbxHalfEdgeVertex* a, FbxHalfEdgeVertex* b,
                                    const FbxGeomPoint3d* points, int32_t pointCount);
    // A vertex of one outgoing half-edge takes its face with it; one of three
    // (inside a closed fan of triangles) leaves the triangle of its
    // neighbours. Any other vertex is refused.
    bool DeleteVertex(FbxHalfEdgeVertex* vertex);
    // Removes a vertex lying inside an edge (two edges on one or two faces),
    // merging the two edges; refused when a face would keep two edges.
    bool DissolveVertex(FbxHalfEdgeVertex* vertex);
    // The same for interior vertices of two outgoing half-edges and boundary
    // vertices of one.
    bool RemoveRedundantVertex(FbxHalfEdgeVertex* vertex);
    static void MakeTwins(FbxHalfEdge* a, FbxHalfEdge* b);
    // Removes the triangle `face` whose corners keep and remove are joined by
    // one of its edges: remove is merged into keep (its half-edges re-pointed),
    // the two edges left at the third corner become twins and the collapsed
    // edge's twin leaves its face. False when the face is not such a
    // triangle or the face across the collapsed edge is itself a triangle.
    bool CollapseFace(FbxHalfEdgeFace* face, FbxHalfEdgeVertex* keep, FbxHalfEdgeVertex* remove);
    // Makes two boundary half-edges running the opposite ways twins, merging
    // b's end vertices into a's when they differ. False for an edge that has a
    // twin, or when a vertex would be merged with the other end of its edge.
    bool ZipEdges(FbxHalfEdge* a, FbxHalfEdge* b);
    // Gives each fan of faces around the vertex (outgoing half-edges linked
    // through twins) but the first its own copy of the vertex; answers the
    // number of copies made.
    int32_t UnzipVertex(FbxHalfEdgeVertex* vertex);
    // Separates a half-edge from its twin; an end vertex whose fan falls
    // apart gets a copy for the part on the twin's side. False without a twin.
    bool CutEdge(FbxHalfEdge* halfEdge);

private:
    FbxHalfEdge* NewHalfEdge(FbxHalfEdgeVertex* origin, FbxHalfEdgeFace* face);
    FbxHalfEdgeFace* NewFace();
    FbxHalfEdgeVertex* NewVertex(const FbxGeomPoint3d& position);
    void FreeHalfEdge(FbxHalfEdge* halfEdge);
    void FreeFace(FbxHalfEdgeFace* face);
    void FreeVertex(FbxHalfEdgeVertex* vertex);
    void TwinWithExisting(FbxHalfEdge* halfEdge);
    void Repoint(FbxHalfEdgeVertex* from, FbxHalfEdgeVertex* to);
    void FixOutgoing(FbxHalfEdgeVertex* vertex);
    static void Link(FbxHalfEdge* a, FbxHalfEdge* b)
    {
        a->next = b;
        b->prev = a;
    }

    FbxFixedItemPool m_vertexPool;
    FbxFixedItemPool m_halfEdgePool;
    FbxFixedItemPool m_facePool;
    FbxHalfEdgeVertex* m_vertexHead = nullptr;
    FbxHalfEdgeVertex* m_vertexTail = nullptr;
    FbxHalfEdgeFace* m_faceHead = nullptr;
    FbxHalfEdgeFace* m_faceTail = nullptr;
    FbxHalfEdge* m_halfEdgeHead = nullptr;
    FbxHalfEdge* m_halfEdgeTail = nullptr;
    int32_t m_vertexCount = 0;
    int32_t m_faceCount = 0;
    int32_t m_halfEdgeCount = 0;
};

// Owns one mesh on the library's heap (or none).
class FbxHalfEdgeMeshHandle {
public:
    FbxHalfEdgeMeshHandle() = default;
    FbxHalfEdgeMeshHandle(const FbxHalfEdgeMeshHandle& other);
    ~FbxHalfEdgeMeshHandle() { Release(); }
    FbxHalfEdgeMeshHandle& operator=(const FbxHalfEdgeMeshHandle&) = delete;

    // Replaces the held mesh by a new empty one.
    FbxHalfEdgeMesh* Create();
    void Release();
    void Swap(FbxHalfEdgeMeshHandle& other);
    FbxHalfEdgeMesh* Get() const { return m_mesh; }
    FbxHalfEdgeMesh* operator->() const { return m_mesh; }

private:
    FbxHalfEdgeMesh* m_mesh = nullptr;
};

} // namespace Tessarine::fbx

/*
 * Exercises a fixed-size item pool and a half-edge mesh with GoogleTest. A mesh case builds a
 * small mesh through a handle or the two-triangle fixture, applies one or more edits, and passes
 * the result to a walker that checks the links between vertices, half-edges and faces. Counts,
 * degrees and corner lists then pin down the exact outcome, including which face or vertex object
 * survives an edit. Corner lists start at the face's anchor half-edge, so they check the anchor as
 * well as the order. The cases share no state, but inside a case later steps build on what earlier
 * ones left.
 */
#include "sdk/fbx/core/FbxHalfEdgeMesh.h"
#include "sdk/fbx/core/FbxItemPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Tessarine::fbx {
namespace {

// Checks every invariant of the mesh: closed loops pointing at their face,
// symmetric twins between the same vertices, outgoing half-edges starting at
// their vertex, list lengths equal to the counts.
void HalfEdgeExpectValid(const FbxHalfEdgeMesh& mesh)
{
    // The half-edges are counted before the faces are walked, because that count bounds the loop
    // walk below. A failed ASSERT here returns from this helper only, and the calling test carries
    // on.
    int32_t vertices = 0, faces = 0, halfEdges = 0, inLoops = 0;
    for (const FbxHalfEdgeVertex* v = mesh.GetFirstVertex(); v; v = v->listNext) {
        ++vertices;
        // An isolated vertex is valid and has a null outgoing half-edge, as after its last face is
        // deleted.
        if (v->outgoing) {
            EXPECT_EQ(v->outgoing->origin, v);
        }
    }
    for (const FbxHalfEdge* h = mesh.GetFirstHalfEdge(); h; h = h->listNext) {
        ++halfEdges;
        ASSERT_NE(h->next, nullptr);
        EXPECT_EQ(h->next->prev, h);
        EXPECT_EQ(h->next->face, h->face);
        // A null twin marks a boundary half-edge. With a twin, the two run in opposite directions:
        // for a -> b the twin starts at b and its successor starts at a.
        if (h->twin) {
            EXPECT_EQ(h->twin->twin, h);
            EXPECT_EQ(h->twin->origin, h->next->origin);
            EXPECT_EQ(h->twin->next->origin, h->origin);
        }
    }
    for (const FbxHalfEdgeFace* f = mesh.GetFirstFace(); f; f = f->listNext) {
        ++faces;
        ASSERT_NE(f->edge, nullptr);
        const FbxHalfEdge* h = f->edge;
        // inLoops runs on across the faces, so a next chain that fails to return to its anchor
        // stops once the total exceeds halfEdges instead of spinning forever. The final comparison
        // then catches half-edges that no face loop reaches.
        do {
            EXPECT_EQ(h->face, f);
            ++inLoops;
            h = h->next;
        } while (h != f->edge && inLoops <= halfEdges);
    }
    EXPECT_EQ(vertices, mesh.GetVertexCount());
    EXPECT_EQ(faces, mesh.GetFaceCount());
    EXPECT_EQ(halfEdges, mesh.GetHalfEdgeCount());
    EXPECT_EQ(inLoops, halfEdges);
}

// The corners of a face from its anchor.
std::vector<FbxHalfEdgeVertex*> HalfEdgeCorners(const FbxHalfEdgeFace* face)
{
    std::vector<FbxHalfEdgeVertex*> corners;
    // The walk has no bound, so the face needs a non-null anchor and a closed loop. The order of
    // the result depends on the anchor: a triangle anchored at r gives r, q, s, not q, s, r.
    const FbxHalfEdge* h = face->edge;
    do {
        corners.push_back(h->origin);
        h = h->next;
    } while (h != face->edge);
    return corners;
}

// P (0,0), Q (1,0), R (0,1), S (1,1): triangles P Q R and R Q S.
struct HalfEdgeTwoTriangles {
    FbxHalfEdgeMeshHandle handle;
    FbxHalfEdgeMesh* mesh;
    FbxHalfEdgeVertex *p, *q, *r, *s;
    FbxHalfEdgeFace *first, *second;
    // Members are initialised in declaration order, so handle must stay declared before mesh,
    // which is obtained from it.
    HalfEdgeTwoTriangles() : mesh(handle.Create())
    {
        p = mesh->AddVertex({0, 0, 0});
        q = mesh->AddVertex({1, 0, 0});
        r = mesh->AddVertex({0, 1, 0});
        s = mesh->AddVertex({1, 1, 0});
        // The two triangles run along the diagonal in opposite directions, q -> r in first and r
        // -> q in second, which is what lets the two half-edges become twins.
        first = mesh->AddTriangle(p, q, r);
        second = mesh->AddTriangle(r, q, s);
    }
};

TEST(FbxItemPool, ReusesFreedItemsAndRefusesForeignAddresses)
{
    FbxFixedItemPool pool(24, 4096);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    EXPECT_TRUE(pool.Free(a));
    // The slot freed just before is the one handed out again, so a and b are both live from here
    // on.
    EXPECT_EQ(pool.Allocate(), a);
    int local = 0;
    EXPECT_FALSE(pool.Free(&local));
    EXPECT_FALSE(pool.Free(static_cast<char*>(b) + 1));       // not on an item boundary
    EXPECT_FALSE(pool.Free(static_cast<char*>(b) + 24 * 10)); // never handed out
    EXPECT_FALSE(pool.Free(nullptr));
    // The four refused calls leave the count alone: a, handed out twice but freed once, and b.
    EXPECT_EQ(pool.GetLiveCount(), 2);
    // 4096 / 24 = 170 items a block: the 171st starts a second block.
    for (int i = 2; i < 171; ++i) pool.Allocate();
    // Two items were already live, so the loop makes 169 more calls and the last of them is the
    // 171st item.
    EXPECT_EQ(pool.GetBlockCount(), 2);
    // Destroy gives up the blocks but leaves the pool usable: the next Allocate has to start a new
    // block.
    pool.Destroy();
    EXPECT_EQ(pool.GetBlockCount(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(FbxHalfEdgeMesh, SharedEdgeIsTwinnedAndQueriesAnswer)
{
    HalfEdgeTwoTriangles m;
    HalfEdgeExpectValid(*m.mesh);
    FbxHalfEdge* qr = m.mesh->FindHalfEdge(m.q, m.r);
    FbxHalfEdge* rq = m.mesh->FindHalfEdge(m.r, m.q);
    ASSERT_NE(qr, nullptr);
    ASSERT_NE(rq, nullptr);
    EXPECT_EQ(qr->twin, rq);
    EXPECT_EQ(m.mesh->FindHalfEdge(m.p, m.s), nullptr);
    EXPECT_EQ(m.mesh->FaceDegree(m.first), 3);
    // The answer is the half-edge on the side of the first argument. Swapping the faces would ask
    // for r -> q.
    EXPECT_EQ(m.mesh->FindSharedEdge(m.first, m.second), qr);
    // The degree counts outgoing half-edges, not edges. Three edges meet at q, but only q -> r and
    // q -> s start there; p -> q ends there and has no twin to start at q.
    EXPECT_EQ(m.mesh->VertexDegree(m.q), 2);
    EXPECT_EQ(m.mesh->VertexDegree(m.p), 1);
    EXPECT_TRUE(m.mesh->IsBoundaryVertex(m.q));
    EXPECT_EQ(FbxHalfEdgeMesh::SharedVertex(qr, m.mesh->FindHalfEdge(m.p, m.q)), m.q);
    // Twins have both ends in common, so there is no single shared vertex and the result is null.
    EXPECT_EQ(FbxHalfEdgeMesh::SharedVertex(qr, rq), nullptr);
    EXPECT_EQ(HalfEdgeCorners(m.second), (std::vector<FbxHalfEdgeVertex*>{m.r, m.q, m.s}));
    const FbxGeomPoint3d centre = m.mesh->FaceCentroid(m.first);
    EXPECT_DOUBLE_EQ(centre.x, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(centre.y, 1.0 / 3.0);
}

TEST(FbxHalfEdgeMesh, FlipEdgeTurnsTheDiagonalOnce)
{
    HalfEdgeTwoTriangles m;
    ASSERT_TRUE(m.mesh->FlipEdge(m.mesh->FindHalfEdge(m.q, m.r)));
    HalfEdgeExpectValid(*m.mesh);
    // Both face objects survive the flip and end up anchored on the new diagonal, first at p -> s
    // and second at s -> p.
    EXPECT_EQ(HalfEdgeCorners(m.first), (std::vector<FbxHalfEdgeVertex*>{m.p, m.s, m.r}));
    EXPECT_EQ(HalfEdgeCorners(m.second), (std::vector<FbxHalfEdgeVertex*>{m.s, m.p, m.q}));
    EXPECT_EQ(m.mesh->GetFaceCount(), 2);
    EXPECT_EQ(m.mesh->GetHalfEdgeCount(), 6);
    EXPECT_EQ(m.mesh->FindHalfEdge(m.q, m.r), nullptr);

    // Opposite corners already joined through a third triangle: refused,
    // nothing changes.
    FbxHalfEdgeMeshHandle other;
    FbxHalfEdgeMesh* mesh = other.Create();
    FbxHalfEdgeVertex* a = mesh->AddVertex({0, 0, 0});
    FbxHalfEdgeVertex* b = mesh->AddVertex({1, 0, 0});
    FbxHalfEdgeVertex* c = mesh->AddVertex({0, 1, 0});
    FbxHalfEdgeVertex* d = mesh->AddVertex({-1, -1, 0});
    mesh->AddTriangle(a, b, c);
    mesh->AddTriangle(b, a, d);
    mesh->AddTriangle(c, d, a); // c - d already an edge
    FbxHalfEdge* ab = mesh->FindHalfEdge(a, b);
    // The corners opposite a - b are c and d. Flipping would join them a second time, beside the
    // edge c - d of the third triangle.
    EXPECT_FALSE(mesh->FlipEdge(ab));
    EXPECT_EQ(HalfEdgeCorners(ab->face), (std::vector<FbxHalfEdgeVertex*>{a, b, c}));
    HalfEdgeExpectValid(*mesh);
}

TEST(FbxHalfEdgeMesh, InsertVertexInQuadMakesAFan)
{
    FbxHalfEdgeMeshHandle handle;
    FbxHalfEdgeMesh* mesh = handle.Create();
    FbxHalfEdgeVertex* v[4];
    // The bits of i give (0,0), (1,0), (0,1), (1,1), which is row order. The quad below therefore
    // lists 0, 1, 3, 2 to go round the square without crossing itself.
    for (int i = 0; i < 4; ++i) v[i] = mesh->AddVertex({double(i & 1), double(i >> 1), 0});
    FbxHalfEdgeFace* quad = mesh->AddQuad(v[0], v[1], v[3], v[2]);
    FbxHalfEdgeVertex* centre = mesh->InsertVertexInFace(quad, {0.5, 0.5, 0});
    HalfEdgeExpectValid(*mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 5);
    EXPECT_EQ(mesh->GetFaceCount(), 4);
    // Four outer half-edges plus two for each of the four spokes make 12. With twins on both sides
    // of its spokes, the centre is not on the boundary.
    EXPECT_EQ(mesh->GetHalfEdgeCount(), 12);
    EXPECT_EQ(mesh->VertexDegree(centre), 4);
    EXPECT_FALSE(mesh->IsBoundaryVertex(centre));
    for (const FbxHalfEdgeFace* f = mesh->GetFirstFace(); f; f = f->listNext) EXPECT_EQ(mesh->FaceDegree(f), 3);
    // The reused face is the first triangle, anchored on its quad edge.
    EXPECT_EQ(HalfEdgeCorners(quad), (std::vector<FbxHalfEdgeVertex*>{v[0], v[1], centre}));
    // A vertex of degree three goes back to one triangle.
    FbxHalfEdgeMeshHandle tri;
    FbxHalfEdgeMesh* t = tri.Create();
    FbxHalfEdgeVertex* a = t->AddVertex({0, 0, 0});
    FbxHalfEdgeVertex* b = t->AddVertex({1, 0, 0});
    FbxHalfEdgeVertex* c = t->AddVertex({0, 1, 0});
    // The insertion turns one triangle into three with 9 half-edges. Deleting the inner vertex
    // must remove the six spoke half-edges and two of the faces.
    FbxHalfEdgeVertex* inner = t->InsertVertexInFace(t->AddTriangle(a, b, c), {0.2, 0.2, 0});
    ASSERT_TRUE(t->DeleteVertex(inner));
    HalfEdgeExpectValid(*t);
    EXPECT_EQ(t->GetFaceCount(), 1);
    EXPECT_EQ(t->GetVertexCount(), 3);
    EXPECT_EQ(t->GetHalfEdgeCount(), 3);
}

TEST(FbxHalfEdgeMesh, MergeDeleteAndSplitKeepTheMeshValid)
{
    {
        HalfEdgeTwoTriangles m;
        EXPECT_FALSE(m.mesh->MergeFaces(m.mesh->FindHalfEdge(m.p, m.q))); // boundary
        EXPECT_EQ(m.mesh->GetFaceCount(), 2);
        // The half-edge q -> r lies in first, and first is the face that lives on. Use m.first
        // after this, not m.second. Its degree is 3 + 3 - 2 = 4, since both halves of the shared
        // edge go.
        ASSERT_TRUE(m.mesh->MergeFaces(m.mesh->FindHalfEdge(m.q, m.r)));
        HalfEdgeExpectValid(*m.mesh);
        EXPECT_EQ(m.mesh->GetFaceCount(), 1);
        EXPECT_EQ(m.mesh->FaceDegree(m.first), 4);
        // Split it back along the other diagonal.
        FbxHalfEdge* ps = m.mesh->SplitFace(m.first, m.p, m.s);
        ASSERT_NE(ps, nullptr);
        HalfEdgeExpectValid(*m.mesh);
        EXPECT_EQ(ps->origin, m.p);
        EXPECT_EQ(ps->twin->origin, m.s);
        EXPECT_EQ(m.mesh->FaceDegree(ps->face), 3);
        EXPECT_EQ(m.mesh->FaceDegree(ps->twin->face), 3);
        // The same corner given twice spans no diagonal, so the split is refused with null.
        EXPECT_EQ(m.mesh->SplitFace(m.first, m.p, m.p), nullptr);
    }
    {
        FbxHalfEdgeMeshHandle handle;
        FbxHalfEdgeMesh* mesh = handle.Create();
        FbxHalfEdgeVertex* a = mesh->AddVertex({0, 0, 0});
        FbxHalfEdgeVertex* b = mesh->AddVertex({1, 0, 0});
        FbxHalfEdgeVertex* c = mesh->AddVertex({0, 1, 0});
        mesh->DeleteFace(mesh->AddTriangle(a, b, c));
        HalfEdgeExpectValid(*mesh);
        EXPECT_EQ(mesh->GetFaceCount(), 0);
        EXPECT_EQ(mesh->GetHalfEdgeCount(), 0);
        // Deleting a face takes its half-edges but keeps its vertices, so a, b and c can still be
        // read here.
        for (FbxHalfEdgeVertex* v : {a, b, c}) EXPECT_EQ(v->outgoing, nullptr);
    }
    {
        // Deleting one of two triangles leaves the other's shared edge a
        // boundary and moves the shared corners' outgoing half-edges.
        HalfEdgeTwoTriangles m;
        m.mesh->DeleteFace(m.first);
        HalfEdgeExpectValid(*m.mesh);
        EXPECT_EQ(m.mesh->FindHalfEdge(m.r, m.q)->twin, nullptr);
        EXPECT_EQ(m.p->outgoing, nullptr);
        EXPECT_EQ(m.q->outgoing->face, m.second);
        EXPECT_EQ(m.r->outgoing->face, m.second);
    }
}

TEST(FbxHalfEdgeMesh, EdgeSplitsAndDissolveRoundTrip)
{
    HalfEdgeTwoTriangles m;
    FbxHalfEdgeVertex* mid = m.mesh->SplitEdge(m.mesh->FindHalfEdge(m.q, m.r), {0.5, 0.5, 0});
    HalfEdgeExpectValid(*m.mesh);
    // The new vertex enters the loops on both sides of the edge, so each triangle becomes a
    // four-cornered face and the half-edges go from 6 to 8. Removing the vertex brings them back
    // to 6.
    EXPECT_EQ(m.mesh->FaceDegree(m.first), 4);
    EXPECT_EQ(m.mesh->FaceDegree(m.second), 4);
    EXPECT_EQ(m.mesh->VertexDegree(mid), 2);
    ASSERT_TRUE(m.mesh->RemoveRedundantVertex(mid));
    HalfEdgeExpectValid(*m.mesh);
    EXPECT_EQ(m.mesh->GetHalfEdgeCount(), 6);
    EXPECT_EQ(m.mesh->FindHalfEdge(m.q, m.r)->twin, m.mesh->FindHalfEdge(m.r, m.q));
    // A triangle's corner cannot be dissolved (a face would keep two edges).
    EXPECT_FALSE(m.mesh->DissolveVertex(m.p));

    // The new triangle takes over p -> q and is anchored there. In exchange first gains two edges
    // through the new point, so its degree goes 3 - 1 + 2 = 4.
    FbxHalfEdgeFace* triangle = m.mesh->SplitOffTriangle(m.first, m.mesh->FindHalfEdge(m.p, m.q), {0.4, 0.2, 0});
    ASSERT_NE(triangle, nullptr);
    HalfEdgeExpectValid(*m.mesh);
    EXPECT_EQ(m.mesh->FaceDegree(triangle), 3);
    EXPECT_EQ(m.mesh->FaceDegree(m.first), 4);
    EXPECT_EQ(triangle->edge->origin, m.p);

    FbxHalfEdgeMesh copy;
    FbxHalfEdgeVertexMap vertices;
    FbxHalfEdgeMap halfEdges;
    FbxHalfEdgeFaceMap faces;
    // The maps are filled with source pointers as keys and their counterparts in the copy as
    // values.
    copy.CopyFrom(*m.mesh, &vertices, &halfEdges, &faces);
    HalfEdgeExpectValid(copy);
    EXPECT_EQ(copy.GetHalfEdgeCount(), m.mesh->GetHalfEdgeCount());
    EXPECT_EQ(vertices.size(), size_t(m.mesh->GetVertexCount()));
    // Mapping the face and then reading its anchor must give the same half-edge as mapping the
    // anchor directly. This shows that the copy's links point at its own elements and not back
    // into the source.
    EXPECT_EQ(faces.at(triangle)->edge, halfEdges.at(triangle->edge));
    EXPECT_EQ(halfEdges.at(triangle->edge)->origin, vertices.at(m.p));
}

TEST(FbxHalfEdgeMesh, PolylineAcrossAFace)
{
    FbxHalfEdgeMeshHandle handle;
    FbxHalfEdgeMesh* mesh = handle.Create();
    FbxHalfEdgeVertex* v[4];
    // Here the corners are numbered round the square, (0,0), (1,0), (1,1), (0,1), so v[0] and v[2]
    // are opposite and the quad takes them in index order.
    for (int i = 0; i < 4; ++i) v[i] = mesh->AddVertex({double(i == 1 || i == 2), double(i >= 2), 0});
    FbxHalfEdgeFace* quad = mesh->AddQuad(v[0], v[1], v[2], v[3]);
    const FbxGeomPoint3d points[2] = {{0.4, 0.4, 0}, {0.6, 0.6, 0}};
    FbxHalfEdgeFace* far = mesh->InsertPolyline(quad, v[0], v[2], points, 2);
    ASSERT_NE(far, nullptr);
    HalfEdgeExpectValid(*mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 6);
    EXPECT_EQ(mesh->GetFaceCount(), 2);
    // The path v[0], two points, v[2] has three edges. Each side keeps two edges of the quad,
    // giving 2 + 3 = 5. The original face keeps one side and the returned face is the other.
    EXPECT_EQ(mesh->FaceDegree(quad), 5);
    EXPECT_EQ(mesh->FaceDegree(far), 5);
}

TEST(FbxHalfEdgeMesh, ZipCutUnzipAndCollapse)
{
    // Two separate triangles whose boundary edges p -> q and q2 -> p2 lie on
    // one another: zipped they share the edge and two vertices.
    FbxHalfEdgeMeshHandle handle;
    FbxHalfEdgeMesh* mesh = handle.Create();
    FbxHalfEdgeVertex* p = mesh->AddVertex({0, 0, 0});
    FbxHalfEdgeVertex* q = mesh->AddVertex({1, 0, 0});
    FbxHalfEdgeVertex* r = mesh->AddVertex({0, 1, 0});
    FbxHalfEdgeVertex* q2 = mesh->AddVertex({1, 0, 0});
    FbxHalfEdgeVertex* p2 = mesh->AddVertex({0, 0, 0});
    FbxHalfEdgeVertex* s = mesh->AddVertex({0.5, -1, 0});
    mesh->AddTriangle(p, q, r);
    mesh->AddTriangle(q2, p2, s);
    FbxHalfEdge* pq = mesh->FindHalfEdge(p, q);
    FbxHalfEdge* qp = mesh->FindHalfEdge(q2, p2);
    EXPECT_FALSE(mesh->ZipEdges(pq, pq));
    ASSERT_TRUE(mesh->ZipEdges(pq, qp));
    HalfEdgeExpectValid(*mesh);
    // The two coinciding pairs are merged, taking six vertices to four. The ends of the first
    // argument survive, so p and q remain good to use while q2 and p2 must not be used again.
    EXPECT_EQ(mesh->GetVertexCount(), 4);
    EXPECT_EQ(pq->twin, qp);
    EXPECT_EQ(qp->origin, q);
    EXPECT_EQ(mesh->VertexDegree(p), 2);
    EXPECT_FALSE(mesh->ZipEdges(pq, qp)); // already twins

    // Cutting the edge again separates the triangles: both ends get copies.
    ASSERT_TRUE(mesh->CutEdge(pq));
    HalfEdgeExpectValid(*mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 6);
    EXPECT_EQ(pq->twin, nullptr);
    EXPECT_EQ(pq->origin, p);
    EXPECT_NE(qp->origin, q);
    EXPECT_EQ(mesh->VertexDegree(p), 1);

    // A bow-tie vertex unzips into one vertex per fan.
    FbxHalfEdgeMeshHandle bow;
    FbxHalfEdgeMesh* b = bow.Create();
    FbxHalfEdgeVertex* centre = b->AddVertex({0, 0, 0});
    FbxHalfEdgeVertex* corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = b->AddVertex({i < 2 ? 1.0 : -1.0, i % 2 ? 1.0 : -1.0, 0});
    b->AddTriangle(centre, corners[0], corners[1]);
    b->AddTriangle(centre, corners[2], corners[3]);
    // The result is the number of vertices added. The two triangles meet only at the centre, so
    // two fans need one extra vertex, 5 + 1 = 6, and a second call finds nothing left to separate.
    EXPECT_EQ(b->UnzipVertex(centre), 1);
    HalfEdgeExpectValid(*b);
    EXPECT_EQ(b->GetVertexCount(), 6);
    EXPECT_EQ(b->UnzipVertex(centre), 0);

    // Collapsing the boundary edge p -> q of triangle p q r into p: the
    // neighbour r q s becomes r p s with a boundary where it was twinned.
    HalfEdgeTwoTriangles m;
    EXPECT_FALSE(m.mesh->CollapseFace(m.first, m.p, m.p));
    EXPECT_FALSE(m.mesh->CollapseFace(m.second, m.q, m.r)); // the face across is a triangle
    ASSERT_TRUE(m.mesh->CollapseFace(m.first, m.p, m.q));
    HalfEdgeExpectValid(*m.mesh);
    EXPECT_EQ(m.mesh->GetVertexCount(), 3);
    EXPECT_EQ(m.mesh->GetFaceCount(), 1);
    // The vertex q is gone and p takes its place in the surviving triangle, whose anchor still
    // starts at r.
    EXPECT_EQ(HalfEdgeCorners(m.second), (std::vector<FbxHalfEdgeVertex*>{m.r, m.p, m.s}));
    EXPECT_EQ(m.mesh->FindHalfEdge(m.r, m.p)->twin, nullptr);
}

TEST(FbxHalfEdgeMesh, ManyTrianglesFitTheirPoolBlocks)
{
    FbxHalfEdgeMeshHandle handle;
    FbxHalfEdgeMesh* mesh = handle.Create();
    std::vector<FbxHalfEdgeVertex*> row[2];
    const int width = 200;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x <= width; ++x) row[y].push_back(mesh->AddVertex({double(x), double(y), 0}));
    for (int x = 0; x < width; ++x) {
        // The square is cut along the diagonal from row[0][x + 1] to row[1][x]. The two triangles
        // run along it in opposite directions, and so do neighbouring squares along their common
        // upright edge.
        mesh->AddTriangle(row[0][size_t(x)], row[0][size_t(x + 1)], row[1][size_t(x)]);
        mesh->AddTriangle(row[1][size_t(x)], row[0][size_t(x + 1)], row[1][size_t(x + 1)]);
    }
    HalfEdgeExpectValid(*mesh);
    int twins = 0;
    for (const FbxHalfEdge* h = mesh->GetFirstHalfEdge(); h; h = h->listNext) twins += h->twin != nullptr;
    // The strip has 200 diagonals and 199 inner uprights, so 399 shared edges and 798 half-edges
    // with a twin. The other 402 of the 1200 are boundary.
    EXPECT_EQ(twins, 2 * (2 * width - 1));
    FbxHalfEdgeMeshHandle copy(handle);
    HalfEdgeExpectValid(*copy.Get());
    handle.Swap(copy);
    EXPECT_EQ(handle->GetFaceCount(), 2 * width);
    // Release empties the handle, and the repeated call at the end checks that releasing an empty
    // handle is accepted.
    handle.Release();
    EXPECT_EQ(handle.Get(), nullptr);
    handle.Release();
}

} // namespace
} // namespace Tessarine::fbx

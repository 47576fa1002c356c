// Bounding-box hierarchy on the CPU: fan triangulation and surfaces of a
// layer, when nodes split, the records' layout, the hierarchy's invariants
// (one leaf per triangle, nested boxes, a stackless walk entering every node
// once), a flat floor staying shallow, rays walked through the links against
// testing every triangle, and non-finite corners.

#include "fwd/raytrace/BoundingBoxHierarchy.h"

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "resource/ObjectLayer.h"
#include "resource/SubMaterial.h"
#include "support/LogCapture.h"
#include "support/RayTriangleReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Tessarine::Core::Matrix44;
using Tessarine::Fwd::BoundingBoxHierarchy;
using namespace TessTest::RayReference;

// A layer with just enough in it to be triangulated, filled straight into its point and polygon
// arrays. Draw does nothing, as the tests only read geometry.
struct HierarchyTestLayer : Tessarine::TessarineResource::ObjectLayer {
    HierarchyTestLayer() : ObjectLayer(nullptr) { SetPolygonData(std::make_unique<Tessarine::TessarineResource::LayerPolygonData>()); }
    void Draw(void*, void*, void*) override {}
    void AddPoint(float x, float y, float z)
    {
        Tessarine::TessarineResource::PointSkinRecord point;
        point.SetDefaults();
        point.m_position[0] = x;
        point.m_position[1] = y;
        point.m_position[2] = z;
        point.m_normal[2] = 1.0f;
        m_pointSkin.push_back(point);
    }
    // The polygon's record takes the current end of the shared index array as its start, so it
    // must be pushed before the corners are. After a pentagon the next polygon starts at 5. Each
    // corner adds one index and two UV floats, which keeps both arrays in step; u is half the
    // point's number, so a test can tell from a UV which point it came from.
    void AddPolygon(std::vector<int32_t> corners, Tessarine::TessarineResource::SubMaterial* surface)
    {
        auto& data = *m_polygonData;
        data.m_polygons.push_back({int32_t(corners.size()), surface, uint32_t(data.m_pointIndices.size())});
        for (int32_t c : corners) {
            data.m_pointIndices.push_back(c);
            data.m_uv0.push_back(float(c) * 0.5f);
            data.m_uv0.push_back(1.0f);
        }
    }
};

// The offset sits in the fourth row, for points multiplied as row vectors: (1, 0, 0) moved by (10,
// 0, 0) becomes (11, 0, 0).
Matrix44 HierarchyTranslation(float x, float y, float z)
{
    Matrix44 m;
    m.SetIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Checks the structure and answers the depth of the deepest leaf.
int CheckHierarchyInvariants(const BoundingBoxHierarchy& h)
{
    const auto& nodes = h.GetNodes();
    const uint32_t n = h.GetNumTriangles();
    // Counted by slot in the triangle order, not by source triangle; each slot must end at exactly
    // one.
    std::vector<int> owner(n, 0);
    // A node's depth is written when its parent is visited and read when the loop reaches the node
    // itself, so the depths hold only while parents come before their children in the array.
    std::vector<int> depth(nodes.size(), 0);
    int deepest = 0;
    const std::vector<BoundingBoxHierarchy::GpuTriangle> triangles = h.MakeTriangleRecords();
    // Triangles with a non-finite corner widen no box; a node of only such
    // triangles keeps a zero box wherever its parent is.
    auto finite = [&](uint32_t t) {
        for (int j = 0; j < 3; ++j)
            for (int a = 0; a < 3; ++a)
                if (!std::isfinite(h.GetTriangles().Corner(t, j)[a])) return false;
        return true;
    };
    // An empty node answers false, so its box is still checked against its parent's.
    auto onlyNonFinite = [&](const BoundingBoxHierarchy::Node& node) {
        for (int32_t k = 0; k < node.m_triangleCount; ++k)
            if (finite(h.GetTriangleOrder()[size_t(node.m_firstChildTriangleIndex + k)])) return false;
        return node.m_triangleCount > 0;
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = nodes[i];
        if (node.IsLeaf()) {
            deepest = std::max(deepest, depth[i]);
            for (int32_t k = 0; k < node.m_triangleCount; ++k) {
                const uint32_t at = uint32_t(node.m_firstChildTriangleIndex + k);
                EXPECT_LT(at, n);
                // EXPECT does not stop the test, so a slot out of range is skipped here before it
                // can index the arrays below.
                if (at >= n) continue;
                ++owner[at];
                // The leaf index in a triangle record is the leaf's place among all nodes, not its
                // place in the separate leaf buffer.
                EXPECT_EQ(triangles[at].m_leafIndex, int32_t(i));
                const uint32_t t = h.GetTriangleOrder()[at];
                // A triangle with a non-finite corner has already been counted for its slot and
                // leaf; only the box test is left out for it.
                if (!finite(t)) continue;
                for (int j = 0; j < 3; ++j)
                    for (int a = 0; a < 3; ++a) {
                        const float p = h.GetTriangles().Corner(t, j)[a];
                        EXPECT_GE(p, node.m_boundsMin[a]) << "triangle " << t << " outside leaf " << i;
                        EXPECT_LE(p, node.m_boundsMax[a]) << "triangle " << t << " outside leaf " << i;
                    }
            }
            continue;
        }
        EXPECT_GE(node.m_rightNodeIndex, 0) << "node " << i;
        for (int32_t child : {node.m_leftNodeIndex, node.m_rightNodeIndex}) {
            depth[size_t(child)] = depth[i] + 1;
            const auto& c = nodes[size_t(child)];
            // The comparison has no tolerance. A walk that misses the parent's box skips
            // everything below it, so a child reaching outside could lose hits.
            for (int a = 0; a < 3 && !onlyNonFinite(c); ++a) {
                EXPECT_GE(c.m_boundsMin[a], node.m_boundsMin[a]) << "node " << child << " in " << i;
                EXPECT_LE(c.m_boundsMax[a], node.m_boundsMax[a]) << "node " << child << " in " << i;
            }
        }
        const auto &l = nodes[size_t(node.m_leftNodeIndex)], &r = nodes[size_t(node.m_rightNodeIndex)];
        // The children cut the parent's run of slots in two without gap or overlap. With a parent
        // at slot 10 holding 7 triangles and a left child holding 3, the right child must start at
        // 13 and hold 4.
        EXPECT_EQ(l.m_firstChildTriangleIndex, node.m_firstChildTriangleIndex);
        EXPECT_EQ(r.m_firstChildTriangleIndex, node.m_firstChildTriangleIndex + l.m_triangleCount);
        EXPECT_EQ(l.m_triangleCount + r.m_triangleCount, node.m_triangleCount);
    }
    for (uint32_t k = 0; k < n; ++k) EXPECT_EQ(owner[k], 1) << "slot " << k;

    // Taking every hit link enters each node once, depth first; the leaf
    // buffer's links visit each leaf once in node order.
    const std::vector<BoundingBoxHierarchy::GpuNode> records = h.MakeNodeRecords();
    std::vector<int> entered(records.size(), 0);
    size_t steps = 0;
    // The bound on steps ends the walk if the links form a loop: it stops at one step more than
    // there are nodes, and the count below then fails instead of the test hanging.
    for (int32_t at = 0; at >= 0 && steps <= records.size(); at = records[size_t(at)].m_hitLink, ++steps) ++entered[size_t(at)];
    EXPECT_EQ(steps, records.size());
    for (size_t i = 0; i < entered.size(); ++i) EXPECT_EQ(entered[i], 1) << "node " << i;
    const std::vector<BoundingBoxHierarchy::GpuNode> leaves = h.MakeLeafRecords();
    uint32_t covered = 0;
    for (size_t i = 0; i < leaves.size(); ++i) {
        // In the leaf buffer a miss leads to the next leaf, and -1 after the last one ends the
        // walk.
        EXPECT_EQ(leaves[i].m_missLink, i + 1 < leaves.size() ? int32_t(i + 1) : -1);
        // The count shares its word with the leaf flag, which has to be masked off before adding.
        // The sum shows that the leaf buffer alone covers all the triangles.
        covered += leaves[i].m_countOrRight & ~BoundingBoxHierarchy::kLeafFlag;
    }
    EXPECT_EQ(covered, n);
    return deepest;
}

// The closest hit by the stackless walk over the node records.
Hit WalkHierarchy(const BoundingBoxHierarchy& h, const std::vector<BoundingBoxHierarchy::GpuNode>& nodes,
                  const Mesh& mesh, const Ray& ray, int& entered)
{
    Hit hit;
    // The best distance so far also caps each box's interval, so boxes that begin behind the
    // closest hit are skipped. A found hit thus makes the rest of the walk shorter.
    float best = 1e30f;
    entered = 0;
    for (int32_t at = 0; at >= 0;) {
        const auto& node = nodes[size_t(at)];
        ++entered;
        // Starting at 0 rejects boxes wholly behind the origin, since their far distance is
        // negative.
        float tNear = 0.0f, tFar = best;
        for (int a = 0; a < 3; ++a) {
            const float inverse = 1.0f / ray.direction[a];
            float t0 = (node.m_boundsMin[a] - ray.origin[a]) * inverse, t1 = (node.m_boundsMax[a] - ray.origin[a]) * inverse;
            // For a negative direction the ray meets the maximum plane first, so the two distances
            // are put in order.
            if (t0 > t1) std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1);
        }
        // Equality counts as inside, which flat boxes need. For a floor at y = 0 seen from y = 1
        // straight down, both y distances are 1, and the interval from 1 to 1 must still be
        // entered.
        const bool inside = tNear <= tFar;
        if (inside && (node.m_countOrRight & BoundingBoxHierarchy::kLeafFlag)) {
            const uint32_t count = node.m_countOrRight & ~BoundingBoxHierarchy::kLeafFlag;
            // The leaf's range is in slots; the triangle order turns each into the mesh's own
            // number, so the hit can be compared with the one from testing every triangle.
            for (uint32_t k = node.m_first; k < node.m_first + count; ++k) {
                const uint32_t t = h.GetTriangleOrder()[k];
                const float d = RayTriangle(ray.origin, ray.direction, mesh.Corner(t, 0), mesh.Corner(t, 1), mesh.Corner(t, 2));
                // A negative distance means no hit. The strict comparison keeps the first of
                // several equally near triangles, and here that follows leaf order, so coincident
                // triangles may give another number than the mesh order would.
                if (d >= 0.0f && d < best) {
                    best = d;
                    hit = {int32_t(t), d};
                }
            }
        }
        // A miss jumps past the whole subtree. The hit link leads on to the next node depth first,
        // and a leaf takes it after its triangles have been tested, whether or not one was struck.
        at = inside ? node.m_hitLink : node.m_missLink;
    }
    return hit;
}

TEST(BoundingBoxHierarchyTest, LayersTriangulateAsFansWithTheirSurfacesAndSplitOnlyPastTheLeafLimits)
{
    Tessarine::Core::Ref<Tessarine::TessarineResource::SubMaterial> red(new Tessarine::TessarineResource::SubMaterial()),
        blue(new Tessarine::TessarineResource::SubMaterial());
    {
        // A pentagon, a line and a point (no triangles), a triangle of another
        // surface, moved by (10, 0, 0).
        HierarchyTestLayer layer;
        // Points at 0 to 4 radians on the unit circle run counter-clockwise, which is why the
        // fan's normal is expected to point along +z.
        for (int i = 0; i < 5; ++i) layer.AddPoint(std::cos(float(i)), std::sin(float(i)), 0.0f);
        layer.AddPolygon({0, 1, 2, 3, 4}, red.Get());
        layer.AddPolygon({0, 1}, blue.Get());
        layer.AddPolygon({3}, blue.Get());
        layer.AddPolygon({4, 2, 0}, blue.Get());
        BoundingBoxHierarchy h;
        h.BuildHierarchy(&layer, HierarchyTranslation(10, 0, 0));
        // A polygon of n corners gives n - 2 triangles around its first corner: three from the
        // pentagon, none from the line and the point, one from the last polygon.
        ASSERT_EQ(h.GetNumTriangles(), 4u);
        EXPECT_EQ(h.GetTriangles().m_indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 4, 2, 0}));
        // Blue is used by three polygons but listed once; the triangles refer to surfaces by their
        // place in this list.
        ASSERT_EQ(h.GetTriangles().m_surfaces.size(), 2u);
        EXPECT_EQ(h.GetTriangles().m_surfaces[0], red.Get());
        EXPECT_EQ(h.GetTriangles().m_surfaces[1], blue.Get());
        // Point 0 lies at cos 0 = 1 and the layer is moved by 10.
        EXPECT_FLOAT_EQ(h.GetTriangles().m_positions[0], 11.0f);
        ASSERT_EQ(h.GetNodes().size(), 1u) << "four triangles never split";
        // The checks below index the records by source triangle. That works because everything
        // stayed in one leaf, with the triangles in their source order.
        const auto triangles = h.MakeTriangleRecords();
        EXPECT_EQ(triangles[3].m_surfaceIndex, 1u);
        EXPECT_FLOAT_EQ(triangles[1].m_uv[2][0], 1.5f); // corner 3 of the second fan triangle
        // The first edge runs from corner 0 to corner 1 of the triangle, here from point 0 to
        // point 2, and the move by 10 cancels out.
        EXPECT_FLOAT_EQ(triangles[1].m_e1[0], std::cos(2.0f) - std::cos(0.0f));
        EXPECT_NEAR(triangles[0].m_normal[2], 1.0f, 1e-6f);

        // The material buffer holds the surfaces' records in surface order.
        const float redColour[4] = {1, 0, 0, 1}, blueColour[4] = {0, 0, 1, 1};
        // The colours are set after the build, so the material records have to be made from the
        // surfaces' state at the time of the call and not from a copy taken while building.
        std::memcpy(red->m_currentState.m_colour, redColour, 16);
        std::memcpy(blue->m_currentState.m_colour, blueColour, 16);
        blue->m_currentState.m_roughness = 0.25f;
        const std::vector<uint8_t> bytes = h.GetTriangles().MakeMaterialRecords();
        // The size is fixed at 32 records of 144 bytes, however few surfaces there are.
        ASSERT_EQ(bytes.size(), 4608u);
        float first[4], second[4], roughness;
        std::memcpy(first, &bytes[64], 16);       // colour after the 64-byte transform
        std::memcpy(second, &bytes[144 + 64], 16);
        std::memcpy(&roughness, &bytes[144 + 100], 4);
        EXPECT_EQ(first[0], 1.0f);
        EXPECT_EQ(first[2], 0.0f);
        EXPECT_EQ(second[2], 1.0f);
        EXPECT_EQ(roughness, 0.25f);
        EXPECT_EQ(bytes[2 * 144 + 64], 0) << "no third surface";
    }

    // Up to four triangles stay one leaf at any size, up to sixteen only in a small box. Sixteen
    // of size 0.05 span 0.8 along x and stay whole, while five of size 1 span 5 and split;
    // seventeen split even when small.
    struct Case {
        const char* name;
        uint32_t triangles;
        float size; // of each triangle, placed side by side along x
        size_t nodes;
    } cases[] = {
        {"one triangle", 1, 1.0f, 1},
        {"four large triangles", 4, 1.0f, 1},
        {"five large triangles", 5, 1.0f, 3},
        {"sixteen small triangles in a small box", 16, 0.05f, 1},
        {"seventeen small triangles", 17, 0.05f, 3},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        for (uint32_t t = 0; t < c.triangles; ++t) {
            const float x = float(t) * c.size;
            // The corners are (x, 0, 0), (x + size, 0, 0) and (x, size, size), so the box of a row
            // grows only along x with the number of triangles.
            mesh.positions.insert(mesh.positions.end(), {x, 0, 0, x + c.size, 0, 0, x, c.size, c.size});
            mesh.indices.insert(mesh.indices.end(), {t * 3, t * 3 + 1, t * 3 + 2});
        }
        BoundingBoxHierarchy h;
        h.BuildHierarchy(mesh.positions.data(), uint32_t(mesh.positions.size() / 3), mesh.indices.data(), c.triangles);
        // Three nodes, a root and two children, are the least that a split gives. How much further
        // the children split is left open, so only the unsplit cases are exact.
        if (c.nodes == 1) EXPECT_EQ(h.GetNodes().size(), 1u) << c.name;
        else EXPECT_GE(h.GetNodes().size(), c.nodes) << c.name;
        CheckHierarchyInvariants(h);
        if (c.nodes == 1) {
            const auto nodes = h.MakeNodeRecords(), leaves = h.MakeLeafRecords();
            ASSERT_EQ(leaves.size(), 1u) << c.name;
            EXPECT_EQ(nodes[0].m_countOrRight, c.triangles | BoundingBoxHierarchy::kLeafFlag) << c.name;
            EXPECT_EQ(nodes[0].m_first, 0u) << c.name;
            // With a single leaf there is nowhere to go on a hit or a miss, so both links end the
            // walk in both buffers.
            for (const auto& r : {nodes[0], leaves[0]}) {
                EXPECT_EQ(r.m_hitLink, -1) << c.name;
                EXPECT_EQ(r.m_missLink, -1) << c.name;
            }
        }
    }
}

TEST(BoundingBoxHierarchyTest, AFlatFloorSplitsEvenlyAndRandomSoupsKeepEveryInvariant)
{
    // A floor has no volume: surface-area costs still halve it at each level.
    const Mesh floor = Floor(100, 50);
    BoundingBoxHierarchy flat;
    flat.BuildHierarchy(floor.positions.data(), uint32_t(floor.positions.size() / 3), floor.indices.data(), floor.Triangles());
    ASSERT_EQ(flat.GetNumTriangles(), 10000u);
    const int depth = CheckHierarchyInvariants(flat);
    // 2 x log2(10,000) is about 26.6, so the limit is 26 levels. Halving evenly down to 16
    // triangles needs about 10, while splitting off a few triangles at a time would go far beyond
    // the limit.
    EXPECT_LE(depth, int(2 * std::log2(10000.0))) << "depth of the floor";
    for (const auto& node : flat.GetNodes())
        if (node.IsLeaf()) {
            EXPECT_LE(node.m_triangleCount, 16);
        }

    for (uint32_t seed : {1u, 2u}) {
        // The second soup's triangles are eight times as large, so their boxes overlap more and
        // are harder to separate.
        const Mesh soup = TriangleSoup(3000, seed == 1 ? 0.05f : 0.4f, seed);
        BoundingBoxHierarchy h;
        h.BuildHierarchy(soup.positions.data(), uint32_t(soup.positions.size() / 3), soup.indices.data(), soup.Triangles());
        CheckHierarchyInvariants(h);
    }
}

TEST(BoundingBoxHierarchyTest, RaysWalkedThroughTheLinksFindTheClosestTriangle)
{
    const Mesh soup = TriangleSoup(2000, 0.1f, 7);
    BoundingBoxHierarchy h;
    h.BuildHierarchy(soup.positions.data(), uint32_t(soup.positions.size() / 3), soup.indices.data(), soup.Triangles());
    const auto nodes = h.MakeNodeRecords();
    size_t hits = 0, entered = 0;
    for (const Ray& ray : RandomRays(4096, 8)) {
        const Hit want = ClosestHit(soup, ray);
        int steps = 0;
        const Hit got = WalkHierarchy(h, nodes, soup, ray, steps);
        entered += size_t(steps);
        // The triangle must be the very same one, not just one at a similar distance; misses are
        // compared here too.
        ASSERT_EQ(got.triangle, want.triangle);
        if (want.triangle >= 0) {
            ++hits;
            EXPECT_NEAR(got.distance, want.distance, 1e-4f);
        }
    }
    EXPECT_GT(hits, 1000u);
    // The mean number of nodes a ray enters must be under a quarter of all. A walk that never
    // skipped a subtree would still find the right hits, and only this check would show it.
    EXPECT_LT(entered / 4096, nodes.size() / 4) << "the walk skips most of the hierarchy";
}

TEST(BoundingBoxHierarchyTest, DegenerateAndNonFiniteTrianglesAreKeptWithoutBreakingTheBuild)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh mesh = TriangleSoup(40, 0.1f, 3);
    // A zero-area triangle (three equal corners), a line, and one with a NaN corner.
    mesh.positions.insert(mesh.positions.end(), {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 1, 1, 1,
                                                 2, 2, 2, nan, 0, 0, 1, 0, 0, 0, 1, 0});
    // The soup's 40 triangles use vertices 0 to 119, so the nine new ones are 120 to 128 and form
    // triangles 40 (a point), 41 (a line) and 42 (with the NaN).
    for (uint32_t v = 120; v < 129; ++v) mesh.indices.push_back(v);
    // The capture has to be in place before the build, whose message is looked for below.
    TessTest::LogCapture log(true);
    BoundingBoxHierarchy h;
    h.BuildHierarchy(mesh.positions.data(), uint32_t(mesh.positions.size() / 3), mesh.indices.data(), mesh.Triangles());
    ASSERT_EQ(h.GetNumTriangles(), 43u);
    CheckHierarchyInvariants(h);
    const auto triangles = h.MakeTriangleRecords();
    for (uint32_t k = 0; k < 43; ++k) {
        const uint32_t t = h.GetTriangleOrder()[k];
        // Triangles 40 and 41 have no area and so no direction to normalise; their normals must be
        // zero and not the NaN that dividing by a zero length would give.
        if (t != 40 && t != 41) continue;
        for (float c : triangles[k].m_normal) EXPECT_EQ(c, 0.0f) << "triangle " << t;
    }
    bool logged = false;
    for (const auto& r : log.Records()) logged = logged || r.file == "BoundingBoxHierarchy";
    EXPECT_TRUE(logged);
    // The root holds the NaN triangle too, and its box must stay finite, or rays could not be
    // tested against it.
    for (const float v : h.GetNodes()[0].m_boundsMax) EXPECT_TRUE(std::isfinite(v));

    // Large nodes: hundreds of coincident triangles (no spread of centres to
    // split at) and non-finite ones among a soup; every triangle still lands
    // in one leaf and rays find what testing every triangle finds.
    Mesh crowd = TriangleSoup(700, 0.05f, 4);
    // Triangles numbered from here on belong to the crowd, which is how the ray loop tells them
    // from the soup.
    const uint32_t soupTriangles = crowd.Triangles();
    for (uint32_t k = 0; k < 500; ++k) {
        const uint32_t v = uint32_t(crowd.positions.size() / 3);
        // Every fifth triangle gets a NaN corner: 100 of the 500, leaving 400 that coincide
        // exactly.
        const float x = k % 5 == 0 ? nan : 0.3f;
        crowd.positions.insert(crowd.positions.end(), {x, 0.3f, 0.9f, 0.95f, 0.3f, 0.9f, 0.3f, 0.95f, 0.9f});
        crowd.indices.insert(crowd.indices.end(), {v, v + 1, v + 2});
    }
    BoundingBoxHierarchy large;
    large.BuildHierarchy(crowd.positions.data(), uint32_t(crowd.positions.size() / 3), crowd.indices.data(), crowd.Triangles());
    ASSERT_EQ(large.GetNumTriangles(), 1200u);
    CheckHierarchyInvariants(large);
    const auto largeNodes = large.MakeNodeRecords();
    size_t crowdHits = 0;
    for (const Ray& ray : RandomRays(512, 9)) {
        const Hit want = ClosestHit(crowd, ray);
        int steps = 0;
        const Hit got = WalkHierarchy(large, largeNodes, crowd, ray, steps);
        // The cast keeps the comparison signed. A miss is negative and goes to the else branch,
        // where the walk must miss as well.
        if (want.triangle >= int32_t(soupTriangles)) {
            // Coincident triangles: any of them.
            ++crowdHits;
            EXPECT_GE(got.triangle, int32_t(soupTriangles));
            EXPECT_NEAR(got.distance, want.distance, 1e-4f);
        } else {
            EXPECT_EQ(got.triangle, want.triangle);
        }
    }
    // Without at least one ray striking the crowd, the looser comparison for coincident triangles
    // would never have been tried.
    EXPECT_GT(crowdHits, 0u);

    // Indices past the vertices are refused, the rest is built.
    const uint32_t bad[] = {0, 1, 2, 0, 1, 999};
    // Only three vertices are passed, so the second triangle's index 999 is out of range. Building
    // again on the same object must also replace the 43 triangles from before, leaving just one.
    h.BuildHierarchy(mesh.positions.data(), 3, bad, 2);
    EXPECT_EQ(h.GetNumTriangles(), 1u);
}

} // namespace

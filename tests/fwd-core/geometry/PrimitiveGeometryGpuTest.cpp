// The primitive builders: counts, streams and topology of every builder,
// and positions, normals, texture coordinates, tangents, facing and bounds
// against the shapes' formulas; the per-vertex normal sum.
#include "GeometryTestSupport.h"

#include "fwd/familybase/PrimitiveGeometry.h"

#include <cmath>
#include <functional>
#include <set>

using namespace TessTest;

namespace {

struct V3 {
    float x, y, z;
};

// The stride counts floats, not bytes, and only the first three of each vertex are returned.
V3 At(const std::vector<float>& values, uint32_t i, uint32_t stride = 3)
{
    return {values[stride * i], values[stride * i + 1], values[stride * i + 2]};
}

// The facing of triangle t of an index list: (B − A) × (C − A).
V3 Facing(const std::vector<float>& p, const std::vector<uint32_t>& indices, uint32_t t)
{
    // The length of the cross product is twice the triangle's area, so a collapsed triangle yields
    // almost zero and its sign means nothing. The tests look at the direction only.
    const V3 a = At(p, indices[3 * t]), b = At(p, indices[3 * t + 1]), c = At(p, indices[3 * t + 2]);
    const V3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
    return {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
}

// Joins the semantics in stream order into one string, so a single comparison covers which streams
// exist, their indices and their order. The tests that read streams by number depend on that
// order.
std::string Semantics(const Fwd::BaseGeometry& g)
{
    std::string s;
    for (const auto& stream : g.m_streams)
        s += std::string(s.empty() ? "" : " ") + stream.m_element.SemanticName + std::to_string(stream.m_element.SemanticIndex);
    return s;
}

class PrimitiveGeometryGpuTest : public FwdGpuFixture {};

TEST_F(PrimitiveGeometryGpuTest, CountsStreamsAndTopologyOfEveryBuilder)
{
    const auto kTri = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, kLines = Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    // The expected counts follow from the subdivision. A 10 x 10 sphere has 11 x 11 = 121
    // vertices, because the seam is stored twice, and 2 x 100 triangles. A capped cylinder of 4
    // segments has 2 x 4 ring vertices plus 2 centres, and 8 side plus 8 cap triangles. A 3 x 2
    // line grid has 4 x 3 points and 3 x 3 + 2 x 4 = 17 segments.
    struct Case {
        const char* name;
        std::function<Fwd::BaseGeometry*()> build;
        uint32_t vertices, primitives;
        Gpu::PrimitiveTopology topology;
        const char* streams;
        // Three indices per triangle or two per line, so this is tied to the primitive count: 200
        // triangles make 600, 17 lines make 34. The cases also pin down dependent streams: asking
        // for tangents without normals yields none, and the separate box without normals has no
        // texture coordinates either.
        size_t indices; // 0: not indexed
    } cases[] = {
        {"full-screen triangle", [] { return Fwd::CreateFullScreenTriangleGeometry(); }, 3, 1, kTri, "POSITION0 TEXCOORD0", 0},
        {"quad", [] { return Fwd::CreateQuadGeometry(false, false, false); }, 4, 2, kTri, "POSITION0 TEXCOORD0 TEXCOORD4", 6},
        {"quad, everything", [] { return Fwd::CreateQuadGeometry(true, true, true); }, 4, 2, kTri,
         "POSITION0 TEXCOORD0 TEXCOORD4 NORMAL0 TANGENT0 COLOR0", 6},
        {"quad, tangents without normals", [] { return Fwd::CreateQuadGeometry(false, true, false); }, 4, 2, kTri,
         "POSITION0 TEXCOORD0 TEXCOORD4", 6},
        {"shared box", [] { return Fwd::CreateBoxGeometry(false, true, 1, true, 1, 1); }, 8, 12, kTri,
         "POSITION0 NORMAL0 COLOR0", 36},
        {"separate box", [] { return Fwd::CreateBoxGeometry(true, true, 1, true, 1, 1); }, 24, 12, kTri,
         "POSITION0 NORMAL0 TEXCOORD0 TEXCOORD4 TANGENT0 COLOR0", 36},
        {"separate box without normals", [] { return Fwd::CreateBoxGeometry(true, false, 1, true, 1, 1); }, 24, 12,
         kTri, "POSITION0 COLOR0", 36},
        {"plane 3 x 2", [] { return Fwd::CreatePlaneGeometry(3, 2, 1, Fwd::kPlaneXZ, 1); }, 12, 12, kTri,
         "POSITION0 NORMAL0 TEXCOORD0 TEXCOORD4 TANGENT0 COLOR0", 36},
        {"sphere 10 x 10", [] { return Fwd::CreateSphereGeometry(10, 10, 1); }, 121, 200, kTri,
         "POSITION0 TEXCOORD0 TEXCOORD4 COLOR0", 600},
        {"cylinder with caps", [] { return Fwd::CreateCylinderGeometry(4, true, 1, true, 0.1f, 2, 1); }, 10, 16, kTri,
         "POSITION0 NORMAL0 TEXCOORD0 TEXCOORD4 COLOR0", 48},
        {"cone without caps", [] { return Fwd::CreateCylinderGeometry(8, false, 1, false, 0, 1, 1); }, 16, 16, kTri,
         "POSITION0 TEXCOORD0 TEXCOORD4 COLOR0", 48},
        {"disc", [] { return Fwd::CreateDiscGeometry(6, 2); }, 7, 6, kTri, "POSITION0 NORMAL0 TEXCOORD0 TEXCOORD4 COLOR0",
         18},
        {"volume slices", [] { return Fwd::CreateVolumeSliceGeometry(5); }, 20, 10, kTri, "POSITION0 TEXCOORD0", 30},
        {"point", [] { return Fwd::CreatePointGeometry(); }, 1, 1, Gpu::PRIMITIVE_TOPOLOGY_POINTLIST, "TEXCOORD0", 0},
        {"box lines", [] { return Fwd::CreateBoxLinesGeometry(); }, 8, 12, kLines, "POSITION0", 24},
        {"circle lines", [] { return Fwd::CreateCircleLinesGeometry(64); }, 64, 64, kLines, "POSITION0", 128},
        {"cylinder lines", [] { return Fwd::CreateCylinderLinesGeometry(16); }, 32, 36, kLines, "POSITION0", 72},
        {"sphere lines", [] { return Fwd::CreateSphereLinesGeometry(50, 4); }, 200, 200, kLines, "POSITION0", 400},
        {"grid lines 3 x 2", [] { return Fwd::CreateGridLinesGeometry(3, 2, Fwd::kPlaneXZ); }, 12, 17, kLines,
         "POSITION0", 34},
        {"cone lines", [] { return Fwd::CreateConeLinesGeometry(); }, 18, 32, kLines, "POSITION0", 64},
        {"cone axis lines", [] { return Fwd::CreateConeAxisLinesGeometry(); }, 18, 32, kLines, "POSITION0", 64},
        {"pyramid lines", [] { return Fwd::CreatePyramidLinesGeometry(); }, 5, 8, kLines, "POSITION0", 16},
        {"camera lines", [] { return Fwd::CreateCameraGizmoLinesGeometry(); }, 9, 16, kLines, "POSITION0", 32},
    };
    for (const Case& c : cases) {
        // The builder hands over a new object and this reference takes it, so the count of 1
        // expected below means that the builder left no reference of its own behind.
        Ref<Fwd::BaseGeometry> g(c.build());
        EXPECT_EQ(g->m_vertexCount, c.vertices) << c.name;
        EXPECT_EQ(g->m_primitiveCount, c.primitives) << c.name;
        EXPECT_EQ(g->m_topology, c.topology) << c.name;
        EXPECT_EQ(Semantics(*g), c.streams) << c.name;
        EXPECT_EQ(IndexValues(*g).size(), c.indices) << c.name;
        EXPECT_EQ(g->GetRefCount(), 1) << c.name;
        // Every index names a vertex, and every stream holds one value per vertex.
        for (uint32_t index : IndexValues(*g)) ASSERT_LT(index, c.vertices) << c.name;
        for (const auto& stream : g->m_streams) {
            // The buffer must hold exactly one stride per vertex: a longer one fails as well as a
            // shorter one.
            EXPECT_EQ(stream.m_buffer->GetSize(), stream.m_stride * c.vertices) << c.name << " " << stream.m_element.SemanticName;
            // TEXCOORD0 and TEXCOORD4 are two streams over one shared buffer, so that buffer has
            // two holders. Geometry with TEXCOORD0 alone, such as the volume slices, has a single
            // holder, hence the search for TEXCOORD4.
            EXPECT_EQ(stream.m_buffer->GetRefCount(), stream.m_element.SemanticName == std::string("TEXCOORD") && Semantics(*g).find("TEXCOORD4") != std::string::npos ? 2 : 1) << c.name;
        }
        EXPECT_EQ(g->m_indexBuffer != nullptr, c.indices > 0) << c.name;
    }
}

TEST_F(PrimitiveGeometryGpuTest, SolidShapesFollowTheirFormulas)
{
    {
        // Quad: faces −z, its normal stream says so, tangents (1, 0.5, 0.5, 1).
        Ref<Fwd::BaseGeometry> quad(Fwd::CreateQuadGeometry(true, true, true));
        const std::vector<float> p = StreamValues<float>(*quad, 0);
        const std::vector<uint32_t> indices = IndexValues(*quad);
        for (uint32_t t = 0; t < 2; ++t) EXPECT_LT(Facing(p, indices, t).z, 0.0f);
        // The quad stores its normals as plain signed values, unlike the cylinder and the separate
        // box below, whose normals are mapped to 0..1.
        EXPECT_EQ(StreamValues<float>(*quad, 3), std::vector<float>({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}));
        EXPECT_EQ(StreamValues<float>(*quad, 4)[1], 0.5f);
        // The colour stream is one 32-bit word per vertex, here with every channel at its full
        // value.
        EXPECT_EQ(StreamValues<uint32_t>(*quad, 5), std::vector<uint32_t>(4, 0xFFFFFFFFu));
        // The vertices run up the v direction first: (0, 0), (0, 1), (1, 0), (1, 1).
        EXPECT_EQ(StreamValues<float>(*quad, 1), std::vector<float>({0, 0, 0, 1, 1, 0, 1, 1}));
    }
    {
        // Sphere: radius 1, bounds within ±1, outward facing, UV = (θ / 2π, φ / π).
        Ref<Fwd::BaseGeometry> sphere(Fwd::CreateSphereGeometry(10, 10, 1));
        const std::vector<float> p = StreamValues<float>(*sphere, 0), uv = StreamValues<float>(*sphere, 1);
        const std::vector<uint32_t> indices = IndexValues(*sphere);
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(sphere->m_boundsMin[j], -1.0f);
            EXPECT_LE(sphere->m_boundsMax[j], 1.0f);
        }
        // The pole at φ = 0 has y = cos 0 = 1, so the upper bound must actually be reached, not
        // merely respected.
        EXPECT_NEAR(sphere->m_boundsMax[1], 1.0f, 1e-6f);
        for (uint32_t v = 0; v < 121; ++v) {
            const V3 q = At(p, v);
            EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f) << v;
        }
        // Vertex (i = 2, j = 3): θ = 2 steps of 2π / 10, φ = 3 steps of π / 10.
        const uint32_t v = 3 + 11 * 2;
        EXPECT_NEAR(p[3 * v + 1], std::cos(3 * 3.14159265f / 10), 1e-5f);
        EXPECT_NEAR(uv[2 * v], 0.2f, 1e-6f);
        EXPECT_NEAR(uv[2 * v + 1], 0.3f, 1e-6f);
        for (uint32_t t = 0; t < 200; ++t) {
            const V3 f = Facing(p, indices, t);
            // At a pole all columns meet in one point, so one edge of some triangles has no
            // length. Their facing is rounding noise and could fail the sign test below.
            if (f.x * f.x + f.y * f.y + f.z * f.z < 1e-10f) continue; // the poles' slivers
            const V3 a = At(p, indices[3 * t]);
            // The sphere is convex and centred on the origin, so a triangle faces outward when its
            // facing has a positive dot product with one of its own corners. The boxes below are
            // tested in the same way.
            EXPECT_GT(f.x * a.x + f.y * a.y + f.z * a.z, 0.0f) << "triangle " << t;
        }
    }
    {
        // Cylinder along Z, 4 segments, caps, radii 1 and 0.1: the wide ring at z = −1.
        Ref<Fwd::BaseGeometry> cone(Fwd::CreateCylinderGeometry(4, true, 1, true, 0.1f, 2, 1));
        const std::vector<float> p = StreamValues<float>(*cone, 0), n = StreamValues<float>(*cone, 1);
        // The two rings are interleaved: even vertices belong to the lower ring and odd ones to
        // the upper. With 4 segments they fill vertices 0 to 7, and the cap centres follow from
        // vertex 8.
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(p[3 * (2 * i) + 2], -1.0f);
            EXPECT_EQ(p[3 * (2 * i + 1) + 2], 1.0f);
        }
        EXPECT_EQ(At(p, 8).z, -1.0f); // bottom centre
        EXPECT_NEAR(cone->m_boundsMin[0], -1.0f, 1e-6f);
        EXPECT_EQ(cone->m_boundsMax[2], 1.0f);
        // Normals: the position normalised, then encoded.
        const float s = 1.0f / std::sqrt(2.0f);
        // Vertex 0 lies at (1, 0, -1), so its length is √2 and its normal is (0.707, 0, -0.707).
        // Encoding by n x 0.5 + 0.5 turns that into about 0.854 for x and 0.146 for z.
        EXPECT_NEAR(n[0], s * 0.5f + 0.5f, 1e-6f);
        EXPECT_NEAR(n[2], -s * 0.5f + 0.5f, 1e-6f);
        // Along Y the sides face outward.
        Ref<Fwd::BaseGeometry> cylinder(Fwd::CreateCylinderGeometry(8, false, 1, false, 1, 1, 1));
        const std::vector<float> q = StreamValues<float>(*cylinder, 0);
        const std::vector<uint32_t> indices = IndexValues(*cylinder);
        for (uint32_t t = 0; t < 16; ++t) {
            const V3 f = Facing(q, indices, t), a = At(q, indices[3 * t]);
            // Only x and z are compared because the axis is Y: the height of the corner says
            // nothing about which way a side faces.
            EXPECT_GT(f.x * a.x + f.z * a.z, 0.0f) << "side " << t;
        }
    }
    {
        // Shared-corner box of (2, 1, 1): corners at x = ±2, diagonal normals.
        Ref<Fwd::BaseGeometry> box(Fwd::CreateBoxGeometry(false, true, 2, false, 1, 1));
        const std::vector<float> p = StreamValues<float>(*box, 0), n = StreamValues<float>(*box, 1);
        // The size along x is a half extent, so all eight corners lie at +2 or -2 and none in
        // between.
        for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(std::fabs(p[3 * v]), 2.0f);
        EXPECT_EQ(std::vector<float>(box->m_boundsMax, box->m_boundsMax + 3), std::vector<float>({2, 1, 1}));
        EXPECT_EQ(std::vector<float>(box->m_boundsMin, box->m_boundsMin + 3), std::vector<float>({-2, -1, -1}));
        // Corner c6 (1, 1, 1): every component of its normal the same and positive.
        EXPECT_NEAR(n[18], n[19], 0.05f);
        EXPECT_GT(n[18], 0.5f);
    }
    {
        // Separate-face unit box: outward faces, UV by dominant axis, tangents.
        Ref<Fwd::BaseGeometry> box(Fwd::CreateBoxGeometry(true, true, 1, true, 1, 1));
        const std::vector<float> p = StreamValues<float>(*box, 0), n = StreamValues<float>(*box, 1),
                                 uv = StreamValues<float>(*box, 2), tangent = StreamValues<float>(*box, 4);
        const std::vector<uint32_t> indices = IndexValues(*box);
        for (uint32_t t = 0; t < 12; ++t) {
            const V3 f = Facing(p, indices, t), a = At(p, indices[3 * t]);
            EXPECT_GT(f.x * a.x + f.y * a.y + f.z * a.z, 0.0f) << "triangle " << t;
        }
        for (uint32_t v = 0; v < 24; ++v) {
            const V3 q = At(p, v);
            // Undoes the 0..1 encoding, so 0.5 becomes 0 and the face axis becomes +1 or -1.
            const V3 normal{n[3 * v] * 2 - 1, n[3 * v + 1] * 2 - 1, n[3 * v + 2] * 2 - 1};
            // The default pair serves the z faces. The x faces take (z, y) and the y faces take
            // (z, -x). For corner (1, -1, 1) on the face x = 1 this gives u = 1 and w = -1, stored
            // as (1, 0). Corners lie at ±1, so the results are exactly 0 or 1 and can be compared
            // for equality.
            float u = q.x, w = q.y;
            if (std::fabs(normal.x) > 0.5f) u = q.z, w = q.y;
            else if (std::fabs(normal.y) > 0.5f) u = q.z, w = -q.x;
            EXPECT_EQ(uv[2 * v], u * 0.5f + 0.5f) << v;
            EXPECT_EQ(uv[2 * v + 1], w * 0.5f + 0.5f) << v;
            // Tangents: unit, perpendicular to the normal, handedness ±1.
            const V3 t{tangent[4 * v + 2] * 2 - 1, tangent[4 * v + 1] * 2 - 1, tangent[4 * v] * 2 - 1};
            EXPECT_NEAR(t.x * t.x + t.y * t.y + t.z * t.z, 1.0f, 1e-5f) << v;
            EXPECT_NEAR(t.x * normal.x + t.y * normal.y + t.z * normal.z, 0.0f, 1e-5f) << v;
            EXPECT_EQ(std::fabs(tangent[4 * v + 3]), 1.0f) << v;
        }
        // Face x = 1 (vertices 12..15): the tangent follows +z, where u grows.
        EXPECT_EQ(tangent[4 * 12], 1.0f);
    }
    {
        // Plane 2 x 1 in XY: positions, the second triangle's corners, bounds.
        Ref<Fwd::BaseGeometry> plane(Fwd::CreatePlaneGeometry(2, 1, 3, Fwd::kPlaneXY, 2));
        const std::vector<float> p = StreamValues<float>(*plane, 0), tangent = StreamValues<float>(*plane, 4);
        EXPECT_EQ(p, std::vector<float>({-3, -2, 0, 0, -2, 0, 3, -2, 0, -3, 2, 0, 0, 2, 0, 3, 2, 0}));
        // The vertices run along x first, three per row. The left cell has corners 0, 1, 3 and 4
        // and is split along the diagonal 0-4 into (4, 0, 3) and (1, 0, 4). The right cell repeats
        // this pattern one vertex further on.
        EXPECT_EQ(IndexValues(*plane), std::vector<uint32_t>({4, 0, 3, 1, 0, 4, 5, 1, 4, 2, 1, 5}));
        EXPECT_EQ(StreamValues<float>(*plane, 1)[2], 1.0f);
        // 0.5 decodes to 0 and 1 to +1, so the tangent points along +y. The swap of x and z does
        // not show here, as y is in the middle.
        EXPECT_EQ(std::vector<float>(tangent.begin(), tangent.begin() + 4), std::vector<float>({0.5f, 1, 0.5f, 1}));
        // All points have z = 0, yet the upper bound is 0.001: the bounds give the flat plane a
        // slight thickness and are not simply the extremes of its positions.
        EXPECT_EQ(std::vector<float>(plane->m_boundsMax, plane->m_boundsMax + 3), std::vector<float>({3, 2, 0.001f}));
    }
    {
        // Disc: centre first, rim (sin a, cos a) × r, facing −z.
        Ref<Fwd::BaseGeometry> disc(Fwd::CreateDiscGeometry(4, 2));
        const std::vector<float> p = StreamValues<float>(*disc, 0), uv = StreamValues<float>(*disc, 2);
        EXPECT_EQ(At(p, 0).x, 0.0f);
        // Vertex 1 is the first rim point with a = 0, giving (0, 2). Vertex 2 is a quarter turn on
        // at (2, 0), where u reaches 1, read below as the fifth float of the two-component stream.
        EXPECT_EQ(At(p, 1).y, 2.0f);
        EXPECT_NEAR(At(p, 2).x, 2.0f, 1e-6f);
        EXPECT_NEAR(uv[4], 1.0f, 1e-6f);
        for (uint32_t t = 0; t < 4; ++t) EXPECT_LT(Facing(p, IndexValues(*disc), t).z, 0.0f);
    }
    {
        // Volume slices: slice i at z = 2 i / n − 1, w = i / n, facing +z.
        Ref<Fwd::BaseGeometry> slices(Fwd::CreateVolumeSliceGeometry(4));
        const std::vector<float> p = StreamValues<float>(*slices, 0), uvw = StreamValues<float>(*slices, 1);
        EXPECT_EQ(slices->m_streams[1].m_element.Format, Gpu::FORMAT_R32G32B32_FLOAT);
        // With four vertices per slice, vertex 12 is the first of slice 3: z = 2 x 3 / 4 - 1 = 0.5
        // and w = 3 / 4. The last slice therefore stops short of z = 1.
        EXPECT_EQ(At(p, 12).z, 0.5f);
        EXPECT_EQ(uvw[3 * 12 + 2], 0.75f);
        // Each slice has two triangles, so triangle 5 is the second one of slice 2.
        EXPECT_GT(Facing(p, IndexValues(*slices), 5).z, 0.0f);
        // Full-screen triangle: covers clip space with UVs that reach 0..1 on it.
        Ref<Fwd::BaseGeometry> full(Fwd::CreateFullScreenTriangleGeometry());
        // The slanted edge runs along y = x - 6. At x = 1 it is down at -5, so the clip-space
        // corner farthest from the right angle, (1, -1), is still inside.
        EXPECT_EQ(StreamValues<float>(*full, 0), std::vector<float>({-3, 3, 0, -3, -9, 0, 9, 3, 0}));
        EXPECT_EQ(StreamValues<float>(*full, 1), std::vector<float>({-1, -1, -1, 3, 3, -1}));
        Ref<Fwd::BaseGeometry> point(Fwd::CreatePointGeometry());
        EXPECT_EQ(point->m_streams[0].m_element.Format, Gpu::FORMAT_R32_FLOAT);
    }
}

TEST_F(PrimitiveGeometryGpuTest, LineGizmosFollowTheirFormulas)
{
    // Cylinder lines: 36 segments for 16, uprights from 0, 4, 8, 12.
    Ref<Fwd::BaseGeometry> cylinder(Fwd::CreateCylinderLinesGeometry(16));
    const std::vector<uint32_t> pairs = IndexValues(*cylinder);
    // The uprights are the last four pairs, after the 32 segments of the two rings. Each joins
    // point i of the lower ring to point i + 16 of the upper one.
    EXPECT_EQ(std::vector<uint32_t>(pairs.end() - 8, pairs.end()), std::vector<uint32_t>({0, 16, 4, 20, 8, 24, 12, 28}));
    const std::vector<float> cp = StreamValues<float>(*cylinder, 0);
    EXPECT_EQ(At(cp, 0).y, -1.0f);
    EXPECT_EQ(At(cp, 0).z, 1.0f);
    EXPECT_EQ(At(cp, 16).y, 1.0f);

    // A 1 × 1 grid in XY is the outline of [−1, 1]² at z = 0: four segments.
    Ref<Fwd::BaseGeometry> grid(Fwd::CreateGridLinesGeometry(1, 1, Fwd::kPlaneXY));
    EXPECT_EQ(StreamValues<float>(*grid, 0), std::vector<float>({-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}));
    std::set<std::pair<uint32_t, uint32_t>> edges;
    const std::vector<uint32_t> gridPairs = IndexValues(*grid);
    // Sorting each pair makes the direction of a segment irrelevant, and the set does the same for
    // the order of the segments. Only the connections are compared.
    for (size_t i = 0; i < gridPairs.size(); i += 2) edges.insert(std::minmax(gridPairs[i], gridPairs[i + 1]));
    EXPECT_EQ(edges, (std::set<std::pair<uint32_t, uint32_t>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));

    // Sphere lines: circle i turned by i / c × π about Y, all on the unit sphere.
    Ref<Fwd::BaseGeometry> sphere(Fwd::CreateSphereLinesGeometry(64, 3));
    const std::vector<float> sp = StreamValues<float>(*sphere, 0);
    // Circle 1 of 3 is turned by 60°, so its first point is about (0.5, 0, -0.866). Each circle
    // has 64 points, so circle 1 starts at vertex 64.
    const V3 q = At(sp, 64); // circle 1, point 0: (cos θ, 0, −sin θ)
    EXPECT_NEAR(q.x, std::cos(3.14159265f / 3), 1e-6f);
    EXPECT_NEAR(q.z, -std::sin(3.14159265f / 3), 1e-6f);
    // Segment 127 is 64 + 63, the last of circle 1. Its end must return to vertex 64, the start of
    // its own circle, and neither run on to 128 nor fall back to 0.
    EXPECT_EQ(IndexValues(*sphere)[2 * 127 + 1], 64u); // the last segment of circle 1 closes it

    // Circle: (sin a, cos a, 0), closing back to 0.
    Ref<Fwd::BaseGeometry> circle(Fwd::CreateCircleLinesGeometry(4));
    EXPECT_EQ(At(StreamValues<float>(*circle, 0), 0).y, 1.0f);
    EXPECT_EQ(IndexValues(*circle).back(), 0u);

    // Cone lines: bounds of the points, rim at z = 1, sides to the apex.
    Ref<Fwd::BaseGeometry> cone(Fwd::CreateConeLinesGeometry());
    EXPECT_NEAR(cone->m_boundsMin[0], -1.0f, 1e-6f);
    EXPECT_NEAR(cone->m_boundsMin[1], -1.0f, 1e-6f);
    EXPECT_EQ(cone->m_boundsMin[2], 0.0f);
    EXPECT_EQ(cone->m_boundsMax[2], 1.0f);
    const std::vector<uint32_t> conePairs = IndexValues(*cone);
    // Vertex 2 is on the rim: the first pair is its side line to the apex at vertex 0, the second
    // its rim segment to vertex 3.
    EXPECT_EQ(std::vector<uint32_t>(conePairs.begin(), conePairs.begin() + 4), std::vector<uint32_t>({2, 0, 2, 3}));
    // The box lines' corners are the unit box's.
    EXPECT_EQ(At(StreamValues<float>(*Ref<Fwd::BaseGeometry>(Fwd::CreateBoxLinesGeometry()), 0), 7).z, -1.0f);
}

TEST_F(PrimitiveGeometryGpuTest, VertexNormalsWeighEveryTriangleAlike)
{
    // A large and a tiny triangle meeting at vertex 0 at a right angle.
    const float p[] = {0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 0.001f, 0, 0.001f, 0};
    const uint32_t indices[] = {0, 1, 2, 0, 3, 4, 0, 0, 0};
    float n[15];
    // Triangle 0 has the unit normal +z and triangle 1 has -x, so vertex 0 gets (-1, 0, 1) / √2.
    // Weighting by area would set 10^4 against 10^-6 and leave practically +z. A collapsed
    // triangle has no direction, and dividing by its zero length would spoil the sum of vertex 0
    // with NaN.
    Fwd::ComputeVertexNormals(p, n, indices, 5, 3); // the third is degenerate and adds nothing
    const float s = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(n[0], -s, 1e-6f);
    // Vertices 1 and 3 belong to one triangle each and keep its normal unchanged: +z for vertex 1
    // and -x for vertex 3. These results are plain signed values, not encoded to 0..1.
    EXPECT_NEAR(n[2], s, 1e-6f);
    EXPECT_EQ(n[5], 1.0f);
    EXPECT_EQ(n[9], -1.0f);
}

} // namespace

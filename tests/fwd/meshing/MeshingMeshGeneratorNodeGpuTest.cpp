// The mesh generator root: the document's grid resolutions as blocks and
// the smoothing passes (tables); the mesh of a sphere built in blocks on
// the GPU: closed (every edge used by exactly two triangles, in opposite
// directions), normals pointing out, and its area within 1 % of
// scikit-image's marching cubes over the same samples; an empty field
// gives no triangles; vertex and triangle writes stay within the
// capacities; smoothing, field normals and sealed boundaries keep the
// mesh closed; an object deformer child moves the vertices by its rule
// and the normals are made again from the moved mesh; the editor draws the
// grid box of the last generation.
#include "MeshingTestSupport.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/SineDeformerNode.h"
#include "fwd/meshing/MeshingMeshGeneratorNode.h"
#include "fwd/render/BoundingBoxDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace TessTest;

namespace {

using MeshGenerator = Fwd::MeshingMeshGeneratorNode;

// Only static functions are called, so this is a plain test without the GPU fixture.
TEST(MeshingMeshGeneratorSettings, ResolutionsBecomeBlocksAndSmoothingPasses)
{
    // The expected blocks are the voxels divided by 16, rounded down and held within 4 .. 64: 79
    // gives 4, 80 gives 5, 5000 would give 312 and is cut to 64, and -20 is raised to 4.
    const std::pair<int32_t, int32_t> blocks[] = {{0, 4},    {79, 4},    {80, 5},    {256, 16},
                                                  {512, 32}, {1024, 64}, {5000, 64}, {-20, 4}};
    for (const auto& [voxels, expected] : blocks) EXPECT_EQ(MeshGenerator::BlocksForResolution(voxels), expected) << voxels;
    // Only the whole part counts as passes: 0.5 gives none and 2.7 gives two. Both of those passes
    // have full weight, so the fraction 0.7 does not weaken either.
    EXPECT_EQ(MeshGenerator::SmoothingPasses(0.5f), 0);
    EXPECT_EQ(MeshGenerator::SmoothingPasses(2.7f), 2);
    EXPECT_FLOAT_EQ(MeshGenerator::SmoothingWeight(2.7f, 0), 1.0f);
    EXPECT_FLOAT_EQ(MeshGenerator::SmoothingWeight(2.7f, 1), 1.0f);
    // 64 blocks an axis is the largest grid the table above allows, and there both capacities
    // stand at their upper limits.
    EXPECT_EQ(MeshGenerator::VertexCapacity(64, 64, 64), MeshGenerator::kMaxVertices);
    EXPECT_EQ(MeshGenerator::TriangleCapacity(64, 64, 64), MeshGenerator::kMaxTriangles);
}

// A CPU copy of the generated buffers. Positions and normals run parallel by vertex index. The
// counts are the GPU's own counters, while the vectors are cut to what the buffers hold, so
// comparing the two shows a counter that ran past its buffer.
struct MgMesh {
    std::vector<std::array<float, 4>> positions, normals;
    std::vector<std::array<uint32_t, 3>> triangles;
    uint32_t vertexCount = 0, triangleCount = 0;
};

// Shared by the suites below. The test owns the root and the sphere; the root is handed a plain
// pointer to its child.
class MeshingMeshGeneratorGpuFixture : public FwdGpuFixture {
protected:
    // The base class comes first because the context written to next is its own.
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_node = std::make_unique<MeshGenerator>();
        m_node->SetEndTime(100000);
        // Four blocks of 16 cells make 64 cells a side, the grid that the comparison with the peer
        // samples again.
        m_node->m_gridWidth = m_node->m_gridHeight = m_node->m_gridDepth = 4;
        // The envelopes get their default values by hand, and a test then overrides only the ones
        // it is about.
        for (Scenegraph::Envelope* e : {&m_node->m_smoothingIterations, &m_node->m_errorTolerance,
                                        &m_node->m_visible, &m_node->m_normalSmoothing})
            e->SetValue(e->GetDefaultValue());
    }
    // The root goes before the sphere it refers to, and both go before the base class tears down
    // its part.
    void TearDown() override
    {
        m_node.reset();
        m_sphere.reset();
        FwdGpuFixture::TearDown();
    }
    // Assigning m_sphere destroys the sphere before it, so a caller that adds a second one must
    // first take the old one out of the root with RemoveChild.
    void AddSphere(float radius, float x)
    {
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        m_sphere->SetEndTime(100000);
        m_sphere->m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        m_sphere->m_csgMode = 1;
        Scenegraph::EnvelopeList envelopes;
        m_sphere->GetEnvelopes(envelopes);
        // The defaults have to be set before the radius, or this loop would overwrite the radius
        // with its default.
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        m_sphere->m_sphereRadius.SetValue(radius);
        // Row 3 of the matrix holds the translation.
        m_sphere->m_worldMatrix.m[3][0] = x;
        m_node->AddChild(m_sphere.get());
    }
    // Reads the whole buffer, which is as long as its capacity and not as the used part; the
    // caller cuts it with the counters. T must match the layout of one element.
    template <class T> std::vector<T> MgRead(D3D11::StructuredBuffer* buffer)
    {
        return TessTest::ReadBuffer<T>(m_device->GetDevice(), Context(), buffer->GetBuffer());
    }
    // Compiles the generated shader, runs the generation and reads the result back. The checks in
    // here are EXPECT, since a fatal gtest assertion can only stand in a function that returns
    // void.
    MgMesh Generate()
    {
        EXPECT_NE(m_node->PrepareGeneratedShader(false, true), nullptr);
        m_node->GenerateDistanceFieldMesh(m_context.get(), nullptr);
        MgMesh mesh;
        // A generation that leaves no buffers is reported as a mesh with zero counts.
        if (!m_node->GetPositions() || !m_node->GetIndices()) return mesh;
        mesh.vertexCount = MgRead<uint32_t>(m_node->GetVertexCount()).at(0);
        mesh.triangleCount = MgRead<uint32_t>(m_node->GetTriangleCount()).at(0);
        const auto positions = MgRead<std::array<float, 4>>(m_node->GetPositions());
        const auto normals = MgRead<std::array<float, 4>>(m_node->GetNormals());
        const auto indices = MgRead<uint32_t>(m_node->GetIndices());
        EXPECT_LE(mesh.vertexCount, positions.size());
        EXPECT_LE(size_t(mesh.triangleCount) * 3, indices.size());
        // The minimum keeps the end iterator inside the data even when a counter exceeds the
        // capacity, which the checks above have then already reported.
        mesh.positions.assign(positions.begin(), positions.begin() + std::min<size_t>(mesh.vertexCount, positions.size()));
        mesh.normals.assign(normals.begin(), normals.begin() + std::min<size_t>(mesh.vertexCount, normals.size()));
        // Stops at the last whole triangle in the index buffer, so a counter that is too large
        // cannot read past its end.
        for (uint32_t t = 0; t < mesh.triangleCount && size_t(t) * 3 + 2 < indices.size(); ++t)
            mesh.triangles.push_back(std::array<uint32_t, 3>{indices[t * 3], indices[t * 3 + 1], indices[t * 3 + 2]});
        return mesh;
    }

    std::unique_ptr<MeshGenerator> m_node;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
};

class MeshingMeshGeneratorGpuTest : public MeshingMeshGeneratorGpuFixture {};

// Grid-space area of the mesh.
double MgArea(const MgMesh& mesh)
{
    // Half the length of the cross product of two edges is a triangle's area. Indices are used
    // unchecked, so they must lie below the number of positions. For a sphere of radius 0.6 the
    // sum comes close to 4 pi x 0.36 = 4.52.
    double area = 0.0;
    for (const auto& t : mesh.triangles) {
        const auto& a = mesh.positions[t[0]];
        const auto& b = mesh.positions[t[1]];
        const auto& c = mesh.positions[t[2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double x[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += 0.5 * std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    }
    return area;
}

TEST_F(MeshingMeshGeneratorGpuTest, ASphereIsClosedOrientedAndLitOutwards)
{
    AddSphere(0.6f, 0.0f);
    const MgMesh mesh = Generate();
    ASSERT_GT(mesh.triangleCount, 1000u);
    // Equal sizes mean that the index buffer held every triangle the counter claims.
    ASSERT_EQ(mesh.triangles.size(), mesh.triangleCount);
    // Every directed edge once, and its reverse once: closed and oriented.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    int degenerate = 0;
    // Triangles with a repeated corner are counted apart and kept out of the edge map, where an
    // edge from a vertex to itself would confuse the matching.
    for (const auto& t : mesh.triangles) {
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            ++degenerate;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Has to hold before the positions and normals are indexed with these values.
            ASSERT_LT(t[k], mesh.vertexCount);
            // The remainder closes the triangle: the edges are 0 to 1, 1 to 2 and 2 to 0.
            ++directed[{t[k], t[(k + 1) % 3]}];
        }
    }
    EXPECT_EQ(degenerate, 0);
    // Triangles (0, 1, 2) and (2, 1, 3) share an edge that runs 1 to 2 in the first and 2 to 1 in
    // the second, so it matches. A hole leaves an edge without its reverse, and a neighbour wound
    // the other way gives the same directed edge twice.
    int unmatched = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1) ++unmatched;
    EXPECT_EQ(unmatched, 0) << "of " << directed.size() << " directed edges";
    // On the sphere, normals pointing out.
    int offSurface = 0, inward = 0;
    // The sphere sits at the origin, so the direction to a vertex is its ideal normal. The
    // tolerance of 0.01 is about a third of a cell (2 / 64 = 0.031), and a dot product of 0.9
    // allows roughly 26 degrees.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto& p = mesh.positions[i];
        const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (std::fabs(r - 0.6f) > 0.01f) ++offSurface;
        const auto& n = mesh.normals[i];
        if ((n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) / r < 0.9f) ++inward;
    }
    EXPECT_EQ(offSurface, 0);
    EXPECT_EQ(inward, 0);
}

TEST_F(MeshingMeshGeneratorGpuTest, NothingInTheGridAndWritesBeyondTheCapacities)
{
    {
        SCOPED_TRACE("a sphere outside the grid box");
        // It spans 4.7 to 5.3 on x, while the grid box ends at 1.
        AddSphere(0.3f, 5.0f);
        const MgMesh mesh = Generate();
        EXPECT_EQ(mesh.vertexCount, 0u);
        EXPECT_EQ(mesh.triangleCount, 0u);
    }
    {
        SCOPED_TRACE("capacities of 500 vertices and 700 triangles");
        // Must come before AddSphere, which destroys the old sphere.
        m_node->RemoveChild(m_sphere.get());
        AddSphere(0.6f, 0.0f);
        // The sphere test gets more than 1000 triangles from this same sphere, and a closed mesh
        // of that size has over 500 vertices, so both limits are reached. The counters must then
        // read exactly the limits, not the number of elements that were asked for.
        m_node->m_vertexLimit = 500;
        m_node->m_triangleLimit = 700;
        const MgMesh mesh = Generate();
        EXPECT_EQ(mesh.vertexCount, 500u);
        EXPECT_EQ(mesh.triangleCount, 700u);
        // No triangle that was kept may refer to a vertex that found no room.
        for (const auto& t : mesh.triangles)
            for (uint32_t v : t) ASSERT_LT(v, 500u);
    }
}

// The edge and orientation check of a closed mesh: the count of directed
// edges without exactly one reverse (0 for a closed, oriented surface).
int MgUnmatchedEdges(const MgMesh& mesh)
{
    // Triangles with a repeated corner are skipped without being reported. An empty mesh also
    // gives 0, so callers check the triangle count as well.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (const auto& t : mesh.triangles)
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            for (int k = 0; k < 3; ++k) ++directed[{t[k], t[(k + 1) % 3]}];
    int unmatched = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1) ++unmatched;
    return unmatched;
}

TEST_F(MeshingMeshGeneratorGpuTest, SmoothingFieldNormalsAndSealedBoundaries)
{
    // The smoothed sphere may shrink by up to 0.04 but hardly grow. The sealed one is cut by the
    // box faces, so its vertices lie partly on those faces and the lower bound on their radius is
    // dropped.
    struct Case {
        const char* name;
        float radius, smoothing;
        int32_t hq, fieldNormals, seal;
        float minRadius, maxRadius; // where the vertices may lie
    } cases[] = {
            {"two smoothing passes pull the sphere in", 0.6f, 2.0f, 0, 0, 0, 0.56f, 0.601f},
            {"HQ smoothing keeps it on the surface", 0.6f, 1.0f, 1, 0, 0, 0.59f, 0.61f},
            {"field normals", 0.6f, 0.0f, 0, 1, 0, 0.59f, 0.61f},
            {"a sphere larger than the box, sealed", 1.2f, 0.0f, 0, 0, 1, 0.0f, 1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the first case there is no sphere yet.
        if (m_sphere) m_node->RemoveChild(m_sphere.get());
        AddSphere(c.radius, 0.0f);
        // All four settings are written for each case, so nothing carries over from the case
        // before.
        m_node->m_smoothingIterations.SetValue(c.smoothing);
        m_node->m_hqSmoothing = c.hq;
        m_node->m_distanceFieldNormals = c.fieldNormals;
        m_node->m_sealBoundaries = c.seal;
        const MgMesh mesh = Generate();
        ASSERT_GT(mesh.triangleCount, 1000u);
        EXPECT_EQ(MgUnmatchedEdges(mesh), 0);
        int outside = 0, inward = 0;
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const auto& p = mesh.positions[i];
            const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (r < c.minRadius || r > c.maxRadius) ++outside;
            const auto& n = mesh.normals[i];
            // The caps of a sealed mesh face along the box axes and not away from the centre, so
            // the radial test does not apply to them.
            if (!c.seal && (n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) / r < 0.9f) ++inward;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inward, 0);
    }
}

TEST_F(MeshingMeshGeneratorGpuTest, TheEditorDrawsTheGridBoxOfTheLastGeneration)
{
    AddSphere(0.6f, 0.0f);
    Scenegraph::Node box;
    // Three different scales make a mixed-up axis visible: only y gives the 3 expected below.
    box.m_worldMatrix.SetScale(2.0f, 3.0f, 4.0f);
    m_node->m_boundingBox.AddLink(&box);
    Generate();
    EXPECT_FLOAT_EQ(m_node->GetLastGridToWorld().m[1][1], 3.0f);
    // Comes after Generate because the box drawn is the one stored by the last generation.
    m_node->DrawInViewport(m_context.get());
    ASSERT_NE(m_node->GetBoundsDrawer(), nullptr);
    EXPECT_GE(m_node->GetBoundsDrawer()->GetDrawCount(), 1u);
    // The box is a local that ends before the root does, so the link is taken away first.
    m_node->m_boundingBox.RemoveLink(&box);
}

// The area-weighted normal of each vertex over its triangles (at most 16,
// as the kernel lists them), from the mesh's own positions.
std::vector<std::array<float, 3>> MgFaceNormals(const MgMesh& mesh)
{
    // The cross product is left at its full length, twice the triangle's area, so that adding it
    // up weighs each triangle by its area.
    std::vector<std::array<float, 3>> sum(mesh.positions.size(), {0, 0, 0});
    std::vector<int> listed(mesh.positions.size(), 0);
    for (const auto& t : mesh.triangles) {
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        const auto& a = mesh.positions[t[0]];
        const auto& b = mesh.positions[t[1]];
        const auto& c = mesh.positions[t[2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float x[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // Triangles count in index order, and from the seventeenth on they add nothing to the
        // vertex.
        for (uint32_t i : t)
            if (listed[i]++ < 16)
                for (int k = 0; k < 3; ++k) sum[i][k] += x[k];
    }
    for (auto& n : sum) {
        // A vertex without any triangle keeps a zero normal instead of being divided by zero.
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n) v = l > 0 ? v / l : 0;
    }
    return sum;
}

TEST_F(MeshingMeshGeneratorGpuTest, ADeformerChildMovesTheVerticesAndTheNormalsFollow)
{
    // A sine deformer along its Y axis: y' = y + A sin(3 z + 2 x), at
    // animation time 0, in grid space (the node's world is the identity).
    constexpr float kAmount = 0.2f, kMajor = 3.0f, kMinor = 2.0f, kRadius = 0.6f;
    AddSphere(kRadius, 0.0f);
    Fwd::SineDeformerNode sine;
    sine.SetEndTime(100000);
    Scenegraph::EnvelopeList envelopes;
    sine.GetEnvelopes(envelopes);
    // As for the sphere, the defaults go in first so that the three values below survive.
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    sine.m_displacementDirectionMode = 2;
    sine.m_displacementAmount.SetValue(kAmount);
    sine.m_sineScaleMajorAxis.SetValue(kMajor);
    sine.m_sineScaleMinorAxis.SetValue(kMinor);
    m_node->AddChild(&sine);
    struct Case {
        const char* name;
        bool enabled;
    } cases[] = {{"the deformer moves the mesh", true}, {"a disabled deformer leaves it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sphere and the deformer stay the same in both cases; only this flag differs between
        // the two generations.
        sine.m_enabled = c.enabled ? 1 : 0;
        const MgMesh mesh = Generate();
        ASSERT_GT(mesh.triangleCount, 1000u);
        EXPECT_EQ(MgUnmatchedEdges(mesh), 0);
        const auto faceNormals = MgFaceNormals(mesh);
        int offSurface = 0, moved = 0, normalsOff = 0;
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const auto& p = mesh.positions[i];
            // The deformer changes y alone, so the final x and z still give the lift, and taking
            // it off must lead back to the sphere. The point (0, 0, 0.6) is lifted by 0.2 sin(1.8)
            // = 0.195; subtracting that gives y = 0 and radius 0.6 again.
            const float lift = c.enabled ? kAmount * std::sin(kMajor * p[2] + kMinor * p[0]) : 0.0f;
            const float y = p[1] - lift;
            if (std::fabs(std::sqrt(p[0] * p[0] + y * y + p[2] * p[2]) - kRadius) > 0.005f) ++offSurface;
            // Measures the radius without taking the lift off, to show that the vertices really
            // left the sphere.
            if (std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - kRadius) > 0.05f) ++moved;
            const auto& n = mesh.normals[i];
            const auto& f = faceNormals[i];
            // A dot product of 0.999 allows about 2.6 degrees, tight enough to tell the moved
            // mesh's normals from those of the sphere.
            if (n[0] * f[0] + n[1] * f[1] + n[2] * f[2] < 0.999f) ++normalsOff;
        }
        EXPECT_EQ(offSurface, 0);
        // (A vertex with more than 16 triangles may list another 16.)
        EXPECT_LE(normalsOff, int(mesh.positions.size() / 100)) << "the normals are the moved mesh's";
        if (c.enabled) {
            // Only a quarter is asked for, because vertices where the sine is near zero, or whose
            // lift runs along the surface, keep nearly the same radius.
            EXPECT_GT(moved, int(mesh.positions.size() / 4));
        } else {
            EXPECT_EQ(moved, 0);
        }
    }
    // The deformer is a local and the root outlives it, so it is taken out before it is destroyed.
    m_node->RemoveChild(&sine);
}

// The script takes the volume file, the three sample counts and the file for its result.
const std::string kMgPeer = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/marching_cubes_peer.py";

// The test that needs Python has a suite name of its own, so a filter can pick it or leave it out.
class MeshingMeshGeneratorPeerGpuTest : public MeshingMeshGeneratorGpuFixture {};

TEST_F(MeshingMeshGeneratorPeerGpuTest, SphereAreaAgreesWithScikitImage)
{
    AddSphere(0.6f, 0.0f);
    const MgMesh mesh = Generate();
    ASSERT_GT(mesh.triangleCount, 1000u);
    // The same samples: (s + 0.5) / n x 2 - 1 for s = 0 .. n on each axis.
    const int n = 64, samples = n + 1;
    // Raw 32-bit floats with x running fastest, then y, then z: 65 x 65 x 65 x 4 = 1098500 bytes.
    std::string volume(size_t(samples) * samples * samples * 4, '\0');
    size_t at = 0;
    for (int z = 0; z < samples; ++z)
        for (int y = 0; y < samples; ++y)
            for (int x = 0; x < samples; ++x) {
                // For n = 64 this runs from -0.984 at s = 0 to 1.016 at s = 64, half a cell
                // further along than the grid's corners.
                auto g = [n](int s) { return (float(s) + 0.5f) / float(n) * 2.0f - 1.0f; };
                // The distance to the sphere, negative inside, with the same radius as the
                // generated one.
                const float d = std::sqrt(g(x) * g(x) + g(y) * g(y) + g(z) * g(z)) - 0.6f;
                std::memcpy(&volume[at], &d, 4);
                at += 4;
            }
    TempFolder folder;
    folder.Write("sphere.f32", volume);
    std::ostringstream command;
    command << kMgPeer << ' ' << folder.Disk("sphere.f32") << ' ' << samples << ' ' << samples << ' ' << samples
            << ' ' << folder.Disk("peer.txt");
    // The result file is only worth reading when the script has ended with 0.
    ASSERT_EQ(RunCommand(command.str()), 0) << command.str();
    std::istringstream peer(folder.Read("peer.txt"));
    size_t peerVertices = 0, peerTriangles = 0;
    double peerArea = 0.0;
    peer >> peerVertices >> peerTriangles >> peerArea;
    // Fails when the file is missing any of the three numbers, before zeros could be compared.
    ASSERT_TRUE(peer);
    // The peer measures in samples, 2 / n grid units apart.
    const double area = MgArea(mesh) * (n / 2.0) * (n / 2.0);
    // Scaled by 32 x 32, the sphere's 4.52 becomes about 4630, so the 1 % leaves some 46 either
    // way.
    EXPECT_NEAR(area, peerArea, 0.01 * peerArea);
    // Similar counts show that the cells are cut up about as finely as the peer does it, which the
    // area alone would not tell.
    EXPECT_NEAR(double(mesh.triangleCount), double(peerTriangles), 0.01 * double(peerTriangles));
}

} // namespace

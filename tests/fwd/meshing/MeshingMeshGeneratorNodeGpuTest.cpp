// The mesh generator root: the document's grid resolutions as blocks and
// the smoothing passes (tables); the mesh of a sphere built in blocks on
// the GPU: closed (every edge used by exactly two triangles, in opposite
// directions), normals pointing out, and its area within 1 % of
// scikit-image's marching cubes over the same samples; an empty field
// gives no triangles; vertex and triangle writes stay within the
// capacities; smoothing, field normals and sealed boundaries keep the
// mesh closed.
#include "MeshingTestSupport.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/meshing/MeshingMeshGeneratorNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace TessTest;

namespace {

using MeshGenerator = Fwd::MeshingMeshGeneratorNode;

TEST(MeshingMeshGeneratorSettings, ResolutionsBecomeBlocksAndSmoothingPasses)
{
    const std::pair<int32_t, int32_t> blocks[] = {{0, 4},    {79, 4},    {80, 5},    {256, 16},
                                                  {512, 32}, {1024, 64}, {5000, 64}, {-20, 4}};
    for (const auto& [voxels, expected] : blocks) EXPECT_EQ(MeshGenerator::BlocksForResolution(voxels), expected) << voxels;
    EXPECT_EQ(MeshGenerator::SmoothingPasses(0.5f), 0);
    EXPECT_EQ(MeshGenerator::SmoothingPasses(2.7f), 2);
    EXPECT_FLOAT_EQ(MeshGenerator::SmoothingWeight(2.7f, 0), 1.0f);
    EXPECT_FLOAT_EQ(MeshGenerator::SmoothingWeight(2.7f, 1), 1.0f);
    EXPECT_EQ(MeshGenerator::VertexCapacity(64, 64, 64), MeshGenerator::kMaxVertices);
    EXPECT_EQ(MeshGenerator::TriangleCapacity(64, 64, 64), MeshGenerator::kMaxTriangles);
}

struct MgMesh {
    std::vector<std::array<float, 4>> positions, normals;
    std::vector<std::array<uint32_t, 3>> triangles;
    uint32_t vertexCount = 0, triangleCount = 0;
};

class MeshingMeshGeneratorGpuFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_node = std::make_unique<MeshGenerator>();
        m_node->SetEndTime(100000);
        m_node->m_gridWidth = m_node->m_gridHeight = m_node->m_gridDepth = 4;
        for (Scenegraph::Envelope* e : {&m_node->m_smoothingIterations, &m_node->m_errorTolerance,
                                        &m_node->m_visible, &m_node->m_normalSmoothing})
            e->SetValue(e->GetDefaultValue());
    }
    void TearDown() override
    {
        m_node.reset();
        m_sphere.reset();
        FwdGpuFixture::TearDown();
    }
    void AddSphere(float radius, float x)
    {
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        m_sphere->SetEndTime(100000);
        m_sphere->m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        m_sphere->m_csgMode = 1;
        Scenegraph::EnvelopeList envelopes;
        m_sphere->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        m_sphere->m_sphereRadius.SetValue(radius);
        m_sphere->m_worldMatrix.m[3][0] = x;
        m_node->AddChild(m_sphere.get());
    }
    template <class T> std::vector<T> MgRead(D3D11::StructuredBuffer* buffer)
    {
        return TessTest::ReadBuffer<T>(m_device->GetDevice(), Context(), buffer->GetBuffer());
    }
    MgMesh Generate()
    {
        EXPECT_NE(m_node->PrepareGeneratedShader(false, true), nullptr);
        m_node->GenerateDistanceFieldMesh(m_context.get(), nullptr);
        MgMesh mesh;
        if (!m_node->GetPositions() || !m_node->GetIndices()) return mesh;
        mesh.vertexCount = MgRead<uint32_t>(m_node->GetVertexCount()).at(0);
        mesh.triangleCount = MgRead<uint32_t>(m_node->GetTriangleCount()).at(0);
        const auto positions = MgRead<std::array<float, 4>>(m_node->GetPositions());
        const auto normals = MgRead<std::array<float, 4>>(m_node->GetNormals());
        const auto indices = MgRead<uint32_t>(m_node->GetIndices());
        EXPECT_LE(mesh.vertexCount, positions.size());
        EXPECT_LE(size_t(mesh.triangleCount) * 3, indices.size());
        mesh.positions.assign(positions.begin(), positions.begin() + std::min<size_t>(mesh.vertexCount, positions.size()));
        mesh.normals.assign(normals.begin(), normals.begin() + std::min<size_t>(mesh.vertexCount, normals.size()));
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
    ASSERT_EQ(mesh.triangles.size(), mesh.triangleCount);
    // Every directed edge once, and its reverse once: closed and oriented.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    int degenerate = 0;
    for (const auto& t : mesh.triangles) {
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            ++degenerate;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(t[k], mesh.vertexCount);
            ++directed[{t[k], t[(k + 1) % 3]}];
        }
    }
    EXPECT_EQ(degenerate, 0);
    int unmatched = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1) ++unmatched;
    EXPECT_EQ(unmatched, 0) << "of " << directed.size() << " directed edges";
    // On the sphere, normals pointing out.
    int offSurface = 0, inward = 0;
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
        AddSphere(0.3f, 5.0f);
        const MgMesh mesh = Generate();
        EXPECT_EQ(mesh.vertexCount, 0u);
        EXPECT_EQ(mesh.triangleCount, 0u);
    }
    {
        SCOPED_TRACE("capacities of 500 vertices and 700 triangles");
        m_node->RemoveChild(m_sphere.get());
        AddSphere(0.6f, 0.0f);
        m_node->m_vertexLimit = 500;
        m_node->m_triangleLimit = 700;
        const MgMesh mesh = Generate();
        EXPECT_EQ(mesh.vertexCount, 500u);
        EXPECT_EQ(mesh.triangleCount, 700u);
        for (const auto& t : mesh.triangles)
            for (uint32_t v : t) ASSERT_LT(v, 500u);
    }
}

// The edge and orientation check of a closed mesh: the count of directed
// edges without exactly one reverse (0 for a closed, oriented surface).
int MgUnmatchedEdges(const MgMesh& mesh)
{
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
        if (m_sphere) m_node->RemoveChild(m_sphere.get());
        AddSphere(c.radius, 0.0f);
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
            if (!c.seal && (n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) / r < 0.9f) ++inward;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inward, 0);
    }
}

constexpr const char* kMgPeer = "/usr/bin/python3 " TESS_SOURCE_DIR "/tests/tools/marching_cubes_peer.py";

class MeshingMeshGeneratorPeerGpuTest : public MeshingMeshGeneratorGpuFixture {};

TEST_F(MeshingMeshGeneratorPeerGpuTest, SphereAreaAgreesWithScikitImage)
{
    AddSphere(0.6f, 0.0f);
    const MgMesh mesh = Generate();
    ASSERT_GT(mesh.triangleCount, 1000u);
    // The same samples: (s + 0.5) / n x 2 - 1 for s = 0 .. n on each axis.
    const int n = 64, samples = n + 1;
    std::string volume(size_t(samples) * samples * samples * 4, '\0');
    size_t at = 0;
    for (int z = 0; z < samples; ++z)
        for (int y = 0; y < samples; ++y)
            for (int x = 0; x < samples; ++x) {
                auto g = [n](int s) { return (float(s) + 0.5f) / float(n) * 2.0f - 1.0f; };
                const float d = std::sqrt(g(x) * g(x) + g(y) * g(y) + g(z) * g(z)) - 0.6f;
                std::memcpy(&volume[at], &d, 4);
                at += 4;
            }
    TempFolder folder;
    folder.Write("sphere.f32", volume);
    std::ostringstream command;
    command << kMgPeer << ' ' << folder.Disk("sphere.f32") << ' ' << samples << ' ' << samples << ' ' << samples
            << ' ' << folder.Disk("peer.txt");
    ASSERT_EQ(RunCommand(command.str()), 0) << command.str();
    std::istringstream peer(folder.Read("peer.txt"));
    size_t peerVertices = 0, peerTriangles = 0;
    double peerArea = 0.0;
    peer >> peerVertices >> peerTriangles >> peerArea;
    ASSERT_TRUE(peer);
    // The peer measures in samples, 2 / n grid units apart.
    const double area = MgArea(mesh) * (n / 2.0) * (n / 2.0);
    EXPECT_NEAR(area, peerArea, 0.01 * peerArea);
    EXPECT_NEAR(double(mesh.triangleCount), double(peerTriangles), 0.01 * double(peerTriangles));
}

} // namespace

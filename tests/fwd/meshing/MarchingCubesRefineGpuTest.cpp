// Refinement on the GPU mesher against CPU references computed from the
// mesh it read back: connectivity, smoothing (with fractional and bounded
// iteration counts), edge collapse, subdivision, normals, morphing onto
// another distance field and capture; and the counts the loops and the
// indirect arguments take, as one table.

#include "MarchingCubesTestSupport.h"

#include <set>

using namespace TessTest;

namespace {

// Builds small meshes on the GPU, reads them back, applies one refinement step and compares the
// result with values worked out on the CPU from the first reading. The steps change the mesher's
// own buffers, so each test must read what it needs as a reference before it runs the step.
// Smoothing and collapse share the neighbour lists decoded here, and their CPU loops walk the
// lists in recorded order. The last tests check the counters and indirect arguments, including
// those at zero and at full capacity.
class MarchingCubesRefineGpuTest : public MarchingCubesGpuFixture {
protected:
    // The mesher's neighbour records as read back.
    std::vector<std::vector<uint32_t>> Neighbours(Fwd::MarchingCubesMesher& mesher, uint32_t vertices)
    {
        const auto words = Read<uint32_t>(mesher.GetConnectedVertices()->GetBuffer());
        std::vector<std::vector<uint32_t>> lists(vertices);
        for (uint32_t v = 0; v < vertices && v * 16 + 15 < words.size(); ++v)
            lists[v].assign(words.begin() + v * 16 + 1, words.begin() + v * 16 + 1 + std::min(words[v * 16], 15u));
        return lists;
    }
};

// Neighbours in the order the triangles were recorded at each vertex, as
// the connectivity kernel builds them.
std::vector<std::set<uint32_t>> RefineNeighbourSets(const McMesh& mesh)
{
    // Two triangles that share an edge both report its ends, and the set keeps one of each. It
    // also sorts them, so a comparison with these sets checks which neighbours a vertex has, not
    // their order.
    std::vector<std::set<uint32_t>> sets(mesh.vertexCount);
    for (const auto& t : mesh.triangles)
        for (int j = 0; j < 3; ++j) {
            sets[t[j]].insert(t[(j + 1) % 3]);
            sets[t[j]].insert(t[(j + 2) % 3]);
        }
    return sets;
}

TEST_F(MarchingCubesRefineGpuTest, ConnectivityAndSmoothingMatchTheCpu)
{
    const McVolume sphere = McSphere(16);
    auto volume = MakeVolume(sphere);
    // A tiny fraction adds no pass: 2.01 gives two full passes, while 2.03 gives a third of weight
    // 0.03. Below one, 0.5 is a single half-weight pass, and 80 is held to 50.
    const struct {
        float iterations;
        int32_t passes;
        float lastWeight;
    } cases[] = {{2.01f, 2, 1.0f}, {2.03f, 3, 0.03f}, {80.0f, 50, 1.0f}, {0.0f, 0, 0.0f}, {0.5f, 1, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iterations);
        EXPECT_EQ(Fwd::MarchingCubesMesher::SmoothingPassCount(c.iterations), c.passes);
        // With no passes the last index would be -1, so the weight is asked for only when there is
        // one.
        if (c.passes) {
            EXPECT_NEAR(Fwd::MarchingCubesMesher::SmoothingPassWeight(c.iterations, c.passes - 1), c.lastWeight, 1e-5f);
        }

        Fwd::MarchingCubesMesher mesher;
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh before = ReadMesh(mesher);
        ASSERT_GT(before.vertexCount, 0u);
        const auto neighbours = Neighbours(mesher, before.vertexCount);
        const auto sets = RefineNeighbourSets(before);
        // The lists are checked against the triangles before they feed the CPU smoothing; a wrong
        // list would otherwise make the reference wrong too.
        for (uint32_t v = 0; v < before.vertexCount; ++v)
            ASSERT_EQ(std::set<uint32_t>(neighbours[v].begin(), neighbours[v].end()), sets[v]) << v;

        mesher.m_smoothingIterations = c.iterations;
        mesher.SmoothVertices();
        const McMesh after = ReadMesh(mesher);
        std::vector<std::array<float, 4>> p = before.positions;
        for (int32_t pass = 0; pass < c.passes; ++pass) {
            const float weight = Fwd::MarchingCubesMesher::SmoothingPassWeight(c.iterations, pass);
            // Every vertex reads the positions of the previous pass from p and writes to a copy.
            // Updating p in place would make the result depend on the order of the vertices.
            auto next = p;
            for (uint32_t v = 0; v < before.vertexCount; ++v) {
                for (int k = 0; k < 3; ++k) {
                    // The vertex counts twice in its own mean: with six neighbours it keeps 2/8 of
                    // its position and each neighbour adds 1/8. Without neighbours the mean is the
                    // vertex itself, so it stays put and nothing is divided by zero.
                    float sum = 2.0f * p[v][k];
                    for (uint32_t u : neighbours[v]) sum += p[u][k];
                    const float mean = sum / float(2 + neighbours[v].size());
                    next[v][k] = p[v][k] + weight * (mean - p[v][k]);
                }
                next[v][3] = 1.0f;
            }
            p = next;
        }
        ASSERT_EQ(after.positions.size(), p.size());
        for (uint32_t v = 0; v < before.vertexCount; ++v)
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(after.positions[v][k], p[v][k], 2e-6f) << v;
    }
}

// The collapse weight of a position: value noise of the lattice hash.
float RefineCollapseWeight(const std::array<float, 4>& p, float scale)
{
    // The arithmetic is unsigned so that it wraps at 32 bits; the same products in signed integers
    // would overflow, which C++ leaves undefined. The mask keeps the result in 0 to 2^31 - 1.
    auto hash = [](int32_t m) {
        const uint32_t n = uint32_t(m), h = (n << 13) ^ n;
        return float((h * (h * h * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
    };
    float x[3], f[3], u[3];
    int32_t i[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = p[k] * scale;
        // Floor, unlike a plain cast, rounds negative coordinates down too, which keeps the
        // fraction f within 0 to 1.
        i[k] = int32_t(std::floor(x[k]));
        f[k] = x[k] - float(i[k]);
        // Smoothstep flattens the blend at the lattice points: a fraction of 0.25 becomes 0.0625 x
        // 2.5 = 0.15625.
        u[k] = f[k] * f[k] * (3.0f - 2.0f * f[k]);
    }
    // The steps along x, y and z are 1, 57 and 113, so the eight corners of a lattice cell are m0
    // plus 0, 1, 57, 58, 113, 114, 170 and 171.
    const int32_t m0 = i[0] + 57 * i[1] + 113 * i[2];
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float n = lerp(lerp(lerp(hash(m0), hash(m0 + 1), u[0]), lerp(hash(m0 + 57), hash(m0 + 58), u[0]), u[1]),
                         lerp(lerp(hash(m0 + 113), hash(m0 + 114), u[0]), lerp(hash(m0 + 170), hash(m0 + 171), u[0]),
                              u[1]),
                         u[2]);
    // The divisor is 2^30, so noise from there upwards gives a weight of 0, and such a vertex
    // never attracts another. Noise of 2^29 gives 0.5, squared to 0.25.
    const float w = std::clamp(1.0f - n / 1073741824.0f, 0.0f, 1.0f);
    return w * w;
}

// One collapse pass: each vertex lands on its heaviest acceptable
// neighbour. Near-ties of the weights may round the other way on the GPU:
// at most 1 % of the vertices may differ.
TEST_F(MarchingCubesRefineGpuTest, CollapseMovesVerticesOntoHeavierNeighbours)
{
    EXPECT_EQ(Fwd::MarchingCubesMesher::CollapsePassCount(45), 30);
    EXPECT_EQ(Fwd::MarchingCubesMesher::CollapsePassCount(-2), 0);
    auto volume = MakeVolume(McSphere(16));
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    const McMesh before = ReadMesh(mesher);
    const auto neighbours = Neighbours(mesher, before.vertexCount);
    const float directions[3] = {1.0f, 0.5f, 0.25f};
    // The length limit depends on an edge's direction: 0.12 along x, 0.06 along y and 0.03 along
    // z. Between axes the shares add up and are capped at 1, so a diagonal in the xy plane gets
    // 0.707 x 1.5, capped, and so the full 0.12.
    const float maxLength = 0.12f, scale = 40.0f;
    mesher.CollapseEdges(maxLength, 1, directions, scale);
    const McMesh after = ReadMesh(mesher);

    std::vector<std::array<float, 4>> weighted = before.positions;
    // The fourth component holds the weight from here on, and the final comparison covers it, so
    // the GPU's output must carry the weight even for vertices that stay.
    for (auto& p : weighted) p[3] = RefineCollapseWeight(p, scale);
    int differ = 0, moved = 0;
    for (uint32_t v = 0; v < before.vertexCount; ++v) {
        std::array<float, 4> best = weighted[v];
        for (uint32_t k : neighbours[v]) {
            const auto& q = weighted[k];
            // A candidate must beat the best accepted so far, starting with the vertex itself. A
            // rejected one leaves best unchanged, so a lighter neighbour can still win later.
            if (!(q[3] > 0.0f && q[3] > best[3])) continue;
            bool acceptable = true;
            // Moving onto q stretches the edges to all the vertex's other neighbours, so each of
            // them must lie within the limit of q. The neighbour that is q itself has length 0 and
            // is skipped, which also avoids dividing by it.
            for (uint32_t j : neighbours[v]) {
                const float d[3] = {weighted[j][0] - q[0], weighted[j][1] - q[1], weighted[j][2] - q[2]};
                const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                if (length <= 0.0f) continue;
                const float limit = maxLength * std::clamp(std::fabs(d[0] / length * directions[0])
                                                                   + std::fabs(d[1] / length * directions[1])
                                                                   + std::fabs(d[2] / length * directions[2]),
                                                           0.0f, 1.0f);
                acceptable = acceptable && length <= limit;
            }
            if (acceptable) best = q;
        }
        moved += best[0] != before.positions[v][0] || best[1] != before.positions[v][1];
        bool same = true;
        for (int k = 0; k < 4; ++k) same = same && std::fabs(after.positions[v][k] - best[k]) <= 1e-4f;
        differ += !same;
    }
    // Without a minimum of moved vertices, a pass that did nothing could agree with a reference
    // that did nothing.
    EXPECT_GT(moved, int(before.vertexCount) / 20);
    EXPECT_LE(differ, int(before.vertexCount) / 100);
}

// One subdivision of a closed mesh of V vertices, E edges and T triangles
// gives V + E vertices and 4T triangles; the first V keep their indices,
// the others are edge midpoints; the surface stays closed.
TEST_F(MarchingCubesRefineGpuTest, SubdivisionSplitsEveryTriangle)
{
    auto volume = MakeVolume(McSphere(16));
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    const McMesh before = ReadMesh(mesher);
    std::set<std::pair<uint32_t, uint32_t>> edges;
    for (const auto& t : before.triangles)
        for (int j = 0; j < 3; ++j) edges.insert(std::minmax(t[j], t[(j + 1) % 3]));
    mesher.m_subdivisionIterations = 1;
    mesher.Subdivide(m_context.get());
    const McMesh after = ReadMesh(mesher);
    EXPECT_EQ(mesher.GetTriangleCountScale(), 4u);
    ASSERT_EQ(after.vertexCount, before.vertexCount + edges.size());
    ASSERT_EQ(after.triangleCount, 4 * before.triangleCount);
    for (uint32_t v = 0; v < before.vertexCount; ++v) ASSERT_EQ(after.positions[v], before.positions[v]);
    // The lookup is by exact float value, so the GPU's midpoint must round to the same bits as
    // half the sum here.
    std::set<std::array<float, 3>> midpoints;
    for (const auto& [a, b] : edges) {
        std::array<float, 3> m;
        for (int k = 0; k < 3; ++k) m[k] = 0.5f * (before.positions[a][k] + before.positions[b][k]);
        midpoints.insert(m);
    }
    for (uint32_t v = before.vertexCount; v < after.vertexCount; ++v)
        EXPECT_TRUE(midpoints.count({after.positions[v][0], after.positions[v][1], after.positions[v][2]})) << v;
    // The keys use vertex indices, not positions: neighbouring triangles must share one midpoint
    // vertex, since two copies at the same place would not join them.
    std::vector<McTriangleKey> keys;
    for (const auto& t : after.triangles)
        keys.push_back(McRotated({McVertexKey{int32_t(t[0]), 0, 0, 0}, McVertexKey{int32_t(t[1]), 0, 0, 0},
                                  McVertexKey{int32_t(t[2]), 0, 0, 0}}));
    EXPECT_TRUE(McIsClosed(keys));
    const uint32_t v = after.vertexCount, t = after.triangleCount;
    EXPECT_EQ(Words(mesher.GetVertexDispatchArguments()), (std::vector<uint32_t>{(v + 63) / 64, 1, 1, 0}));
    EXPECT_EQ(Words(mesher.GetIndexDrawArguments())[0], 3 * t);

    // Asked for seven steps, the mesher takes four: a small sphere's
    // triangles multiply by 256. A large one stops at the list's capacity
    // (2n) and every index still names a vertex.
    EXPECT_EQ(Fwd::MarchingCubesMesher::SubdivisionStepCount(7), 4);
    // The capacity is 2 x 16^3 = 8192 triangles, and four steps multiply by 256, so only a mesh of
    // at most 32 triangles fits.
    const struct {
        float radius;
        bool fits;
    } cases[] = {{0.04f, true}, {0.3f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        auto small = MakeVolume(McSphere(16, c.radius));
        // Generating again starts the scale afresh: the mesher arrives here with 4 or 256 from
        // earlier work, and the expected value is still 256.
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), small.Get(), nullptr);
        const uint32_t first = ReadMesh(mesher).triangleCount;
        mesher.m_subdivisionIterations = 7;
        mesher.Subdivide(m_context.get());
        EXPECT_EQ(mesher.GetTriangleCountScale(), 256u);
        const McMesh deep = ReadMesh(mesher);
        EXPECT_EQ(deep.triangleCount, c.fits ? 256 * first : 2u * 16 * 16 * 16);
        EXPECT_EQ(Words(mesher.GetIndexDrawArguments())[0], 3 * deep.triangleCount);
        for (const auto& tri : deep.triangles)
            for (uint32_t i : tri) ASSERT_LT(i, deep.vertexCount);
    }
}

TEST_F(MarchingCubesRefineGpuTest, NormalsPointOutOfTheSphere)
{
    const McVolume sphere = McSphere(16);
    auto volume = MakeVolume(sphere);
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    mesher.GenerateNormals();
    const McMesh mesh = ReadMesh(mesher);
    const auto normals = Read<float>(mesher.GetVertexNormals()->GetBuffer());
    // The sphere's centre in sample units, 7.67, to match positions multiplied by 16.
    const float c = 0.5f * 15.0f + 0.17f;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        float d[3], length = 0.0f, dot = 0.0f, unit = 0.0f;
        for (int k = 0; k < 3; ++k) {
            d[k] = mesh.positions[v][k] * 16.0f - c;
            length += d[k] * d[k];
        }
        for (int k = 0; k < 3; ++k) {
            dot += normals[v * 4 + k] * d[k] / std::sqrt(length);
            unit += normals[v * 4 + k] * normals[v * 4 + k];
        }
        EXPECT_NEAR(unit, 1.0f, 1e-4f) << v;
        // Both vectors have unit length, so the dot product is the cosine of the angle between
        // them: 0.9 allows about 26 degrees, and an inward normal would be negative.
        EXPECT_GT(dot, 0.9f) << v;
        EXPECT_EQ(normals[v * 4 + 3], 0.0f);
    }
}

// Ten morph passes take a sphere's vertices about 89 % of the way onto a
// larger sphere's surface (distances in the volume's 0-1 units).
TEST_F(MarchingCubesRefineGpuTest, MorphMovesVerticesOntoTheTargetSurface)
{
    auto volume = MakeVolume(McSphere(32, 0.25f));
    // Distances here are in 0-1 units, with each sample taken at the centre of its cell, so they
    // can be compared directly with mesh positions.
    const McVolume target = McFill(32, [](float x, float y, float z) {
        const float u = (x + 0.5f) / 32.0f - 0.5f, v = (y + 0.5f) / 32.0f - 0.5f, w = (z + 0.5f) / 32.0f - 0.5f;
        return std::sqrt(u * u + v * v + w * w) - 0.32f;
    });
    auto sdf = MakeVolume(target);
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    Tessarine::Core::Matrix44 identity;
    identity.SetIdentity();
    mesher.MorphToSdf(sdf.Get(), identity, identity);
    const McMesh mesh = ReadMesh(mesher);
    ASSERT_GT(mesh.vertexCount, 0u);
    for (const auto& p : mesh.positions) {
        const float r = std::sqrt((p[0] - 0.5f) * (p[0] - 0.5f) + (p[1] - 0.5f) * (p[1] - 0.5f)
                                  + (p[2] - 0.5f) * (p[2] - 0.5f));
        // From about 0.25 towards 0.32: 0.32 - 0.07 x 0.8^10 = 0.3125.
        EXPECT_NEAR(r, 0.3125f, 0.006f);
    }
}

// Two meshes captured into one: counts add, the second's indices follow
// the first's vertices, and the draw covers both.
TEST_F(MarchingCubesRefineGpuTest, CaptureAppendsMeshes)
{
    auto sphere = MakeVolume(McSphere(16));
    auto torus = MakeVolume(McTorus(16));
    Fwd::MarchingCubesMesher a, b, capture;
    a.GenerateMarchingCubesGeometry(0.0f, m_context.get(), sphere.Get(), nullptr);
    a.GenerateNormals();
    b.GenerateMarchingCubesGeometry(0.0f, m_context.get(), torus.Get(), nullptr);
    b.GenerateNormals();
    const McMesh meshA = ReadMesh(a), meshB = ReadMesh(b);
    // The order matters: begin the capture, append the meshes, then write the draw arguments from
    // the final counts.
    capture.BeginCapture(16, 16, 16);
    a.CaptureVertices(&capture, m_context.get());
    b.CaptureVertices(&capture, m_context.get());
    capture.UpdateIndexDrawArguments(m_context.get());
    EXPECT_EQ(Read<uint32_t>(capture.GetVertexCountBuffer()->GetBuffer())[0], meshA.vertexCount + meshB.vertexCount);
    const uint32_t t = meshA.triangleCount + meshB.triangleCount;
    EXPECT_EQ(Read<uint32_t>(capture.GetTriangleCountBuffer()->GetBuffer())[0], t);
    EXPECT_EQ(Words(capture.GetIndexDrawArguments())[0], 3 * t);
    const auto indices = Read<uint32_t>(capture.GetIndexBuffer()->GetIndexBuffer());
    const auto positions = Read<float>(capture.GetVertexPositions()->GetBuffer());
    // If the first mesh has 300 vertices, index 7 of the second must be stored as 307.
    for (uint32_t i = 0; i < meshB.triangleCount; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(indices[(meshA.triangleCount + i) * 3 + j], meshB.triangles[i][j] + meshA.vertexCount);
    for (uint32_t v = 0; v < meshB.vertexCount; ++v)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(positions[(meshA.vertexCount + v) * 4 + k], meshB.positions[v][k]);
}

// Captures past the capture's 524,288 triangles stop there: the count and
// the draw stay at the capacity and every stored index names a vertex.
TEST_F(MarchingCubesRefineGpuTest, CaptureStopsAtItsCapacity)
{
    // A 3D checkerboard: neighbouring samples along any axis have opposite signs, so every grid
    // edge between them is crossed and a small volume gives many triangles.
    auto volume = MakeVolume(McFill(16, [](float x, float y, float z) { return (int(x + y + z) & 1) ? 1.0f : -1.0f; }));
    Fwd::MarchingCubesMesher source, capture;
    source.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    const McMesh mesh = ReadMesh(source);
    // This also keeps the division below away from zero and bounds the number of captures.
    ASSERT_GT(mesh.triangleCount, 1000u);
    // With 5000 triangles a mesh this is 104 + 2 captures: the 105th crosses the capacity and the
    // 106th starts with the list already full.
    const uint32_t captures = Fwd::MarchingCubesMesher::kCaptureTriangles / mesh.triangleCount + 2;
    capture.BeginCapture(16, 16, 16);
    for (uint32_t i = 0; i < captures; ++i) source.CaptureVertices(&capture, m_context.get());
    capture.UpdateIndexDrawArguments(m_context.get());
    const uint32_t vertices = Read<uint32_t>(capture.GetVertexCountBuffer()->GetBuffer())[0];
    // Vertices are still counted in full after the triangles have stopped.
    EXPECT_EQ(vertices, captures * mesh.vertexCount);
    EXPECT_EQ(Read<uint32_t>(capture.GetTriangleCountBuffer()->GetBuffer())[0], Fwd::MarchingCubesMesher::kCaptureTriangles);
    EXPECT_EQ(Words(capture.GetIndexDrawArguments())[0], 3 * Fwd::MarchingCubesMesher::kCaptureTriangles);
    const auto indices = Read<uint32_t>(capture.GetIndexBuffer()->GetIndexBuffer());
    ASSERT_EQ(indices.size(), size_t(Fwd::MarchingCubesMesher::kCaptureTriangles) * 3);
    for (uint32_t i : indices) ASSERT_LT(i, vertices);
}

// The dispatch arguments of a count: 64 threads a group, (0, 1, 1) for none.
TEST_F(MarchingCubesRefineGpuTest, DispatchArgumentsFollowTheVertexCount)
{
    // Isolated inside points away from the faces cross six edges each; one
    // on the face x = 0 crosses five (its -x edge leaves the grid).
    // A volume inside everywhere meets the outside only past its far faces,
    // where samples read 0: one crossing per point of each far face.
    const struct {
        // Worked through: 10 isolated points and the face point cross 10 x 6 + 5 = 65 edges, one
        // more than a single group of 64 holds, so two groups; 9 points give 59 and one group.
        int isolated;
        bool onFace;
        bool allInside;
        uint32_t vertices;
        uint32_t groups;
    } cases[] = {{0, false, false, 0, 0},
                 {10, true, false, 65, 2},
                 {9, true, false, 59, 1},
                 {0, true, false, 5, 1},
                 {0, false, true, 3 * 16 * 16, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertices);
        McVolume v = McFill(16, [&c](float, float, float) { return c.allInside ? -1.0f : 1.0f; });
        for (int i = 0; i < c.isolated; ++i) {
            // Points stand three samples apart, so no two share an edge and each keeps its six
            // crossings.
            const int x = 2 + (i % 4) * 3, y = 2 + (i / 4) * 3, z = 8;
            v.values[size_t(x) + 16 * (size_t(y) + 16 * size_t(z))] = -1.0f;
        }
        if (c.onFace) v.values[0 + 16 * (size_t(8) + 16 * size_t(3))] = -1.0f;
        auto volume = MakeVolume(v);
        Fwd::MarchingCubesMesher mesher;
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh mesh = ReadMesh(mesher);
        EXPECT_EQ(mesh.vertexCount, c.vertices);
        EXPECT_EQ(Words(mesher.GetVertexDispatchArguments()), (std::vector<uint32_t>{c.groups, 1, 1, 0}));
        if (c.vertices == 0) {
            EXPECT_EQ(mesh.triangleCount, 0u);
            EXPECT_EQ(Words(mesher.GetTriangleDispatchArguments()), (std::vector<uint32_t>{0, 1, 1, 0}));
        }
    }
}

} // namespace

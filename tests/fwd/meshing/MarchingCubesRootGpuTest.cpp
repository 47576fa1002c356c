// The marching-cubes root's pre job on the GPU, for what is not seen in a
// played frame: a shatter meshes each Voronoi cell on its own (pass j the
// cell of particle j, the pieces' outer surface the shape's, their walls
// twice the cut) and stops at 256 cells with a record; the bake records the
// surface-net masks of the field the step rendered; the scene-triangle
// capture of ray tracing receives the root's triangles and moves on past
// them; a still field keeps its mesh from frame to frame, and each thing
// the mesh is made from, changed, meshes it again.
#include "MarchingCubesTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/Envelope.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kMcRootRadius = 0.6f;

// A root of a given grid holding a sphere of radius 0.6 (and whatever the
// test adds), every node in range and its envelopes at their defaults.
struct McRootTree {
    Fwd::MarchingCubesMeshingNode root;
    Fwd::MeshingPrimitiveNode sphere;
    Fwd::MeshingVoronoiNode voronoi;

    explicit McRootTree(uint32_t grid)
    {
        root.m_gridWidth = root.m_gridHeight = root.m_gridDepth = grid;
        Prepare(root);
        Prepare(sphere);
        Prepare(voronoi);
        sphere.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        sphere.m_csgMode = Fwd::kCsgUnion;
        sphere.m_sphereRadius.SetValue(kMcRootRadius);
        voronoi.m_csgMode = Fwd::kCsgIntersection;
        root.AddChild(&sphere);
    }
    static void Prepare(Tessarine::Scenegraph::BaseNode& node)
    {
        node.SetEndTime(100000);
        Tessarine::Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    }
    // Compiles the tree when it changed and runs the pre job.
    bool RunPreJob(Fwd::RenderContext* context)
    {
        if (!root.PrepareGeneratedShader(false, false)) return false;
        root.RunPreJob(context, nullptr);
        return true;
    }
};

// A grid-unit position in the world (the root's world is the identity).
float McRootWorld(float gridUnits, uint32_t grid) { return 2.0f * gridUnits * (1.0f + 2.0f / float(grid)) - 2.0f / float(grid) - 1.0f; }

// Areas of the pieces' triangles: on the sphere away from the cut at x = 0,
// and facing along x at the cut (its walls).
struct McRootAreas {
    double outer = 0.0;
    double walls = 0.0;
};

class MarchingCubesRootGpuTest : public MarchingCubesGpuFixture {
protected:
    void SetUp() override
    {
        MarchingCubesGpuFixture::SetUp();
        m_context->m_time = 1.0f;
    }
    void TearDown() override
    {
        m_system.reset();
        MarchingCubesGpuFixture::TearDown();
    }

    // A particle system of live particles at the positions.
    void MakeParticles(const std::vector<std::array<float, 3>>& at)
    {
        m_system = std::make_unique<Fwd::ParticleGPUNode>();
        m_system->SetEndTime(100000);
        const uint32_t n = uint32_t(at.size());
        m_system->SetParticleCount(n);
        Fwd::ParticleGPUBufferSet* set = m_system->GetBufferSet();
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->Allocate(n));
        std::vector<float> positions;
        for (const auto& p : at) positions.insert(positions.end(), {p[0], p[1], p[2], 1.0f});
        Context()->UpdateSubresource(set->m_positionLife->GetBuffer(), 0, nullptr, positions.data(), 0, 0);
    }

    // The capture mesher's world-space vertices and triangles.
    void ReadCapture(Fwd::MarchingCubesMesher& capture, uint32_t grid, std::vector<std::array<float, 3>>& vertices,
                     std::vector<std::array<uint32_t, 3>>& triangles)
    {
        const uint32_t v = Read<uint32_t>(capture.GetVertexCountBuffer()->GetBuffer())[0];
        const uint32_t t = Read<uint32_t>(capture.GetTriangleCountBuffer()->GetBuffer())[0];
        const auto p = Read<float>(capture.GetVertexPositions()->GetBuffer());
        const auto indices = Read<uint32_t>(capture.GetIndexBuffer()->GetIndexBuffer());
        vertices.clear();
        triangles.clear();
        for (uint32_t i = 0; i < v; ++i)
            vertices.push_back({McRootWorld(p[i * 4], grid), McRootWorld(p[i * 4 + 1], grid),
                                McRootWorld(p[i * 4 + 2], grid)});
        for (uint32_t i = 0; i < t; ++i) triangles.push_back({indices[i * 3], indices[i * 3 + 1], indices[i * 3 + 2]});
    }

    static McRootAreas Areas(const std::vector<std::array<float, 3>>& v, const std::vector<std::array<uint32_t, 3>>& t)
    {
        McRootAreas areas;
        for (const auto& tri : t) {
            const auto &a = v[tri[0]], &b = v[tri[1]], &c = v[tri[2]];
            const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const double x = (a[0] + b[0] + c[0]) / 3.0;
            if (std::fabs(x) > 0.15) areas.outer += 0.5 * length;
            else if (std::fabs(x) < 0.1 && std::fabs(n[0]) > 0.8 * length) areas.walls += 0.5 * length;
        }
        return areas;
    }

    std::unique_ptr<Fwd::ParticleGPUNode> m_system;
};

TEST_F(MarchingCubesRootGpuTest, AShatterMeshesEachVoronoiCellOnItsOwn)
{
    constexpr uint32_t kGrid = 32;
    // The sphere alone, through the same capture path: one piece.
    McRootTree whole(kGrid);
    MakeParticles({{0.0f, 0.0f, 0.0f}});
    whole.voronoi.m_particleNodeInput.AddLink(m_system.get());
    whole.root.AddChild(&whole.voronoi);
    ASSERT_TRUE(whole.RunPreJob(m_context.get()));
    ASSERT_TRUE(whole.root.IsShattered());
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    ReadCapture(whole.root.GetCaptureMesher(), kGrid, vertices, triangles);
    const McRootAreas sphere = Areas(vertices, triangles);
    // The sphere's area outside the slab |x| < 0.15.
    const double outerArea = 4.0 * M_PI * kMcRootRadius * (kMcRootRadius - 0.15);
    ASSERT_NEAR(sphere.outer, outerArea, 0.05 * outerArea);
    EXPECT_LT(sphere.walls, 0.01 * outerArea);

    // Two particles on the x axis: the halves x < 0 (cell 0, meshed first)
    // and x > 0; their outer surface is the sphere's once, and the cut at
    // x = 0 is a wall of each half.
    McRootTree halves(kGrid);
    MakeParticles({{-0.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}});
    halves.voronoi.m_particleNodeInput.AddLink(m_system.get());
    halves.root.AddChild(&halves.voronoi);
    ASSERT_TRUE(halves.RunPreJob(m_context.get()));
    ASSERT_TRUE(halves.root.IsShattered());
    ReadCapture(halves.root.GetCaptureMesher(), kGrid, vertices, triangles);
    const McRootAreas cut = Areas(vertices, triangles);
    EXPECT_NEAR(cut.outer, sphere.outer, 0.02 * outerArea);
    const double disc = M_PI * kMcRootRadius * kMcRootRadius;
    // Two discs, a little smaller where the cut meets the rim.
    EXPECT_GT(cut.walls, 1.6 * disc);
    EXPECT_LT(cut.walls, 2.1 * disc);
    // Pass 0's vertices come first and all lie in x <= 0, pass 1's in x >= 0.
    const float cell = 2.2f / float(kGrid);
    size_t switches = 0;
    for (size_t i = 1; i < vertices.size(); ++i) switches += (vertices[i - 1][0] < 0.0f) != (vertices[i][0] < 0.0f);
    // (A pass's vertices come in no set order: its first or last may lie on
    // the cut itself, x = 0; the walk below holds the passes' order.)
    ASSERT_FALSE(vertices.empty());
    EXPECT_LE(vertices.front()[0], 0.0f);
    EXPECT_GE(vertices.back()[0], 0.0f);
    size_t wrongSide = 0;
    bool second = false;
    for (const auto& v : vertices) {
        second = second || v[0] > cell;
        wrongSide += second ? v[0] < -cell : v[0] > cell;
    }
    EXPECT_EQ(wrongSide, 0u) << switches;
    EXPECT_FALSE(halves.voronoi.m_keepSelectedCell) << "the selection ends with the shatter";

    // The shatter is kept on later frames; without the Voronoi child in
    // range the main mesh is made and drawn again.
    halves.voronoi.SetEndTime(50);
    ASSERT_TRUE(halves.RunPreJob(m_context.get()));
    EXPECT_FALSE(halves.root.IsShattered());
    const McMesh main = ReadMesh(halves.root.GetMainMesher());
    EXPECT_GT(main.triangleCount, 100u);
}

TEST_F(MarchingCubesRootGpuTest, AShatterStopsAt256CellsWithARecord)
{
    constexpr uint32_t kGrid = 16;
    std::vector<std::array<float, 3>> at;
    for (uint32_t i = 0; i < 300; ++i)
        at.push_back({-0.9f + 0.06f * float(i % 30), -0.9f + 0.18f * float(i / 30), 0.01f * float(i % 7)});
    MakeParticles(at);
    McRootTree tree(kGrid);
    tree.voronoi.m_particleNodeInput.AddLink(m_system.get());
    tree.root.AddChild(&tree.voronoi);
    LogCapture log;
    ASSERT_TRUE(tree.RunPreJob(m_context.get()));
    EXPECT_TRUE(tree.root.IsShattered());
    EXPECT_TRUE(log.Contains("shatter meshes the first 256 of 300 Voronoi cells")) << log.Output();
    // Pieces of the sphere were captured (a wall per neighbouring pair).
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    ReadCapture(tree.root.GetCaptureMesher(), kGrid, vertices, triangles);
    EXPECT_GT(triangles.size(), 100u);
}

TEST_F(MarchingCubesRootGpuTest, ABakeFrameHoldsTheMasksOfTheRenderedField)
{
    constexpr uint32_t kGrid = 32;
    McRootTree tree(kGrid);
    Fwd::SurfaceNetBakeRecorder recorder;
    // Nothing rendered yet: no field, no frame.
    tree.root.RecordBakeFrame(recorder);
    EXPECT_EQ(recorder.GetFramesRequested(), 0u);

    ASSERT_TRUE(tree.RunPreJob(m_context.get()));
    D3D11::VolumeTexture* field = tree.root.GetPreviousDistanceVolume();
    ASSERT_NE(field, nullptr);
    tree.root.RecordBakeFrame(recorder);
    ASSERT_EQ(recorder.GetFramesRequested(), 1u);
    recorder.ReadBackPending();
    ASSERT_EQ(recorder.GetFrameCount(), 1u);
    const std::vector<uint8_t>& masks = recorder.GetFrame(0);
    ASSERT_EQ(masks.size(), size_t(kGrid) * kGrid * kGrid);

    const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), field->GetTexture(), 0), 1);
    ASSERT_EQ(texels.size(), masks.size());
    McVolume volume;
    volume.w = volume.h = volume.d = int32_t(kGrid);
    for (const auto& t : texels) volume.values.push_back(t[0]);
    size_t surface = 0, mismatched = 0;
    for (int32_t z = 0; z < volume.d; ++z)
        for (int32_t y = 0; y < volume.h; ++y)
            for (int32_t x = 0; x < volume.w; ++x) {
                const uint32_t expected = McSurfaceNetConfiguration(volume, x, y, z);
                const uint8_t got = masks[size_t(x) + kGrid * (size_t(y) + kGrid * size_t(z))];
                surface += expected != 0 && expected != 255;
                mismatched += got != expected;
            }
    EXPECT_EQ(mismatched, 0u);
    EXPECT_GT(surface, 500u) << "the sphere crosses many cells";
}

TEST_F(MarchingCubesRootGpuTest, TheSceneTriangleCaptureReceivesTheRootsTriangles)
{
    constexpr uint32_t kGrid = 32;
    McRootTree tree(kGrid);
    ASSERT_TRUE(tree.RunPreJob(m_context.get()));
    const McMesh mesh = ReadMesh(tree.root.GetMainMesher());
    ASSERT_GT(mesh.triangleCount, 100u);

    constexpr uint32_t kOffset = 5;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> scene(new D3D11::StructuredBuffer());
    ASSERT_TRUE(scene->Create(kOffset + mesh.triangleCount + 10, 96, false, true, nullptr));
    scene->ClearUnorderedAccessView(0);
    // Ray tracing captures in its own space; here the world itself.
    m_context->m_view.SetIdentity();
    m_context->m_projection.SetIdentity();
    m_context->UpdateViewMatrices();
    m_context->m_sceneTriangles = scene.Get();
    m_context->m_sceneTriangleIndexOffset = kOffset;
    tree.root.DrawCurrentMesh(m_context.get(), -15);
    EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, kOffset + mesh.triangleCount) << "the next capture follows";
    m_context->m_sceneTriangles = nullptr;

    const auto words = Read<uint32_t>(scene->GetBuffer());
    size_t offSurface = 0;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        const uint32_t* r = &words[size_t(kOffset + t) * 24];
        for (int j = 0; j < 3; ++j) {
            float p[3];
            std::memcpy(p, &r[j * 3], 12);
            const float radius = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            offSurface += std::fabs(radius - kMcRootRadius) > 2.2f / float(kGrid);
        }
    }
    EXPECT_EQ(offSurface, 0u);
    // Records after the root's stay empty.
    for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(words[size_t(kOffset + mesh.triangleCount) * 24 + i], 0u);
}

// The mean distance of the mesh's vertices from the origin, in the world.
float McRootMeanRadius(const McMesh& mesh, uint32_t grid)
{
    double sum = 0.0;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const auto& p = mesh.positions[i];
        const float x = McRootWorld(p[0], grid), y = McRootWorld(p[1], grid), z = McRootWorld(p[2], grid);
        sum += std::sqrt(x * x + y * y + z * z);
    }
    return mesh.vertexCount ? float(sum / mesh.vertexCount) : 0.0f;
}

TEST_F(MarchingCubesRootGpuTest, AStillFieldKeepsItsMeshAndEachInputMovedMeshesItAgain)
{
    constexpr uint32_t kGrid = 32;
    McRootTree tree(kGrid);
    Fwd::MarchingCubesMeshingNode& root = tree.root;
    // One frame: the pre job, then the post job that frees the frame's own.
    const auto frame = [&] {
        EXPECT_TRUE(tree.RunPreJob(m_context.get()));
        root.RunPostJob(m_context.get());
        return root.GetMeshCount();
    };
    ASSERT_EQ(frame(), 1u);
    EXPECT_EQ(frame(), 1u) << "nothing changed";
    m_context->m_time = 2.0f;
    EXPECT_EQ(frame(), 1u) << "the field does not depend on time";
    EXPECT_NE(root.GetCurrentDistanceVolume(), nullptr) << "the kept mesh keeps its field for lighting";
    const McMesh kept = ReadMesh(root.GetMainMesher());
    EXPECT_NEAR(McRootMeanRadius(kept, kGrid), kMcRootRadius, 0.03f);

    // Each input changed meshes once, then the mesh is kept again.
    const struct {
        const char* what;
        std::function<void()> change;
    } inputs[] = {
            {"a property of a modelling node", [&] { tree.sphere.m_sphereRadius.SetValue(0.4f); }},
            {"a modelling node's transform", [&] { tree.sphere.m_worldMatrix.m[3][0] = 0.05f; }},
            {"the root's transform", [&] { root.m_worldMatrix.m[0][0] = 1.1f; }},
            {"the grid", [&] { root.m_gridWidth = 40; }},
            {"a mesher setting", [&] { root.m_smoothingIterations.SetValue(2.0f); }},
            {"the time leaving a node's range", [&] { m_context->m_time = 3.0f, tree.sphere.SetEndTime(250); }},
    };
    uint32_t meshed = 1;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        input.change();
        EXPECT_EQ(frame(), ++meshed);
        EXPECT_EQ(frame(), meshed);
    }
    tree.sphere.SetEndTime(100000);
    root.m_worldMatrix = Tessarine::Core::Matrix44();
    tree.sphere.m_worldMatrix = Tessarine::Core::Matrix44();
    root.m_gridWidth = kGrid;
    root.m_smoothingIterations.SetValue(0.0f);
    EXPECT_EQ(frame(), ++meshed);
    EXPECT_NEAR(McRootMeanRadius(ReadMesh(root.GetMainMesher()), kGrid), 0.4f, 0.03f) << "the new radius";

    // A blend towards the last field depends on every frame before.
    root.m_previousFrameFeedback.SetValue(0.5f);
    EXPECT_EQ(frame(), ++meshed);
    EXPECT_EQ(frame(), ++meshed);
}

} // namespace

// The GPU mesher's extraction at 128^3 (2,097,152 grid points) on a sphere
// and a torus together, waited for with an event query (llvmpipe runs the
// passes on the CPU's cores):
//   Floor          one compute pass reading each sample once and writing
//                  one word per cell: the cost of touching the grid, with
//                  a grid point at the plain pass's cost an element
//                  ("implied_floor_ms") beside it;
//   MarchingCubes  GenerateMarchingCubesGeometry with colours from a colour
//                  volume and the vertex connectivity. Aim: within 6 floors;
//   SurfaceNets    the same by surface nets (no relaxation);
//                  both with the GPU timer's sections, the floor of the
//                  same run ("floor_ms"), the mesh's counts and the cost
//                  they imply ("implied_ms", RunExtraction), and the
//                  extraction and the implied cost as floors; beside
//                  the median ("measured_ms"), every element of those
//                  passes at the plain pass's cost an element
//                  ("implied_floor_ms", "implied_floor_x" the measured
//                  over it);
//   Connectivity   the vertex connectivity alone (triangles per vertex and
//                  the neighbour lists) of the marching-cubes mesh.
// And the whole pre job of a "Marching Cubes Meshing" root at 128^3 over a
// five-node tree (a sphere smooth-united with a box repeated along x, a
// torus and a cylinder cut out of it), the field sampled by the generated
// effect and meshed by marching cubes, with "Optimise Field Generation" on
// (a quarter-resolution pass first, the full function only near the
// surface) and off:
//   PreJob/1, PreJob/0 (an input moved by a hair each frame, so that each
//   frame meshes);
// and the same root's pre and post jobs in frames where only the time moves
// (the mesh kept after the first):
//   StillFrame.
#include "ComputeBenchDevice.h"
#include "GiBenchScenes.h"
#include "GpuSections.h"
#include "core/system/Ref.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MarchingCubesMesher.h"
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kGrid = 128;

std::string ReadMarchingCubesBenchData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first word of a count buffer, read back.
template <class Buffer> double ReadCount(Buffer* buffer)
{
    if (!buffer) return 0;
    const void* data = buffer->LockDebugBuffer();
    const double count = data ? double(*static_cast<const uint32_t*>(data)) : 0.0;
    if (buffer->GetDebugBuffer()) buffer->GetDebugBuffer()->Unlock();
    return count;
}

class MarchingCubesBenchFrame : public TessBench::ComputeBenchDevice {
public:
    bool Create()
    {
        if (!ComputeBenchDevice::Create()) return false;
        std::vector<float> distance(size_t(kGrid) * kGrid * kGrid), colour(distance.size() / 8 * 4);
        const float c = 0.5f * float(kGrid - 1) + 0.17f;
        for (uint32_t z = 0; z < kGrid; ++z)
            for (uint32_t y = 0; y < kGrid; ++y)
                for (uint32_t x = 0; x < kGrid; ++x) {
                    const float dx = float(x) - c, dy = float(y) - c, dz = float(z) - c;
                    const float sphere = std::sqrt(dx * dx + dy * dy + dz * dz) - 0.2f * kGrid;
                    const float q = std::sqrt(dx * dx + dz * dz) - 0.33f * kGrid;
                    const float torus = std::sqrt(q * q + dy * dy) - 0.08f * kGrid;
                    distance[x + kGrid * (y + kGrid * z)] = std::min(sphere, torus);
                }
        for (size_t i = 0; i < colour.size(); ++i) colour[i] = float(i % 7) / 6.0f;
        m_distance = Core::Ref<D3D11::VolumeTexture>(new D3D11::VolumeTexture());
        m_colour = Core::Ref<D3D11::VolumeTexture>(new D3D11::VolumeTexture());
        m_cells = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        const std::string floor = ReadMarchingCubesBenchData("meshing/marching-cubes-floor.fx");
        Fwd::ShaderInclude include;
        m_floor = Core::Ref<Fwd::BaseShader>(new Fwd::BaseShader());
        m_ready = m_distance->Create(kGrid, kGrid, kGrid, 1, Gpu::FORMAT_R32_FLOAT, 0, distance.data(), kGrid * 4,
                                     Gpu::FORMAT_R32_FLOAT, false)
                  && m_colour->Create(kGrid / 2, kGrid / 2, kGrid / 2, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0,
                                      colour.data(), kGrid / 2 * 16, Gpu::FORMAT_R32G32B32A32_FLOAT, false)
                  && m_cells->Create(kGrid * kGrid * kGrid, 4, false, true, nullptr) && !floor.empty()
                  && m_floor->CreateFromSource("marching-cubes-floor.fx", floor.c_str(), floor.size(), &include,
                                               nullptr, 0);
        return m_ready;
    }
    // The floor pass once (not waited for).
    void Floor()
    {
        Fwd::BaseShader* shader = m_floor.Get();
        shader->GetVariableBySemantic("POTENTIALTEXTURE")->SetVolumeTexture(m_distance.Get());
        shader->GetVariableBySemantic("RWCELLBUFFER")->SetUnorderedAccessView(m_cells->GetUnorderedAccessView());
        shader->SetTechnique(shader->GetTechnique("Floor"));
        shader->DispatchAllPasses(*m_context, kGrid / 4, kGrid / 4, kGrid / 4);
        shader->GetVariableBySemantic("POTENTIALTEXTURE")->SetVolumeTexture(nullptr);
    }
    ~MarchingCubesBenchFrame()
    {
        m_floor.Reset();
        m_cells.Reset();
        m_colour.Reset();
        m_distance.Reset();
    }

    bool m_ready = false;
    Core::Ref<D3D11::VolumeTexture> m_distance;
    Core::Ref<D3D11::VolumeTexture> m_colour;
    Core::Ref<D3D11::StructuredBuffer> m_cells;
    Core::Ref<Fwd::BaseShader> m_floor;
};

void BM_MarchingCubesFloor(benchmark::State& state)
{
    MarchingCubesBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device or floor effect");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame.Floor();
        frame.Wait();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double ns = TessBench::PlainPassNanoseconds(*frame.m_context);
    if (!ms.empty() && ns > 0) {
        std::sort(ms.begin(), ms.end());
        const double implied = double(kGrid) * kGrid * kGrid * ns * 1e-6;
        state.counters["element_ns"] = ns;
        state.counters["measured_ms"] = ms[ms.size() / 2];
        state.counters["implied_floor_ms"] = implied;
        state.counters["implied_floor_x"] = ms[ms.size() / 2] / implied;
    }
}
BENCHMARK(BM_MarchingCubesFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunExtraction(benchmark::State& state, int32_t method)
{
    MarchingCubesBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device or floor effect");
        return;
    }
    Fwd::MarchingCubesMesher mesher;
    mesher.m_method = method;
    const auto extract = [&] {
        mesher.GenerateMarchingCubesGeometry(0.0f, frame.m_context.get(), frame.m_distance.Get(),
                                             frame.m_colour.Get());
    };
    extract();
    frame.Wait();
    const std::vector<double> ms = frame.ProfiledFrames(state, extract);
    const double floorMs = frame.MedianMs([&] { frame.Floor(); });
    const double ns = TessBench::PlainPassNanoseconds(*frame.m_context);
    const double vertices = ReadCount(mesher.GetVertexCountBuffer()), triangles = ReadCount(mesher.GetTriangleCountBuffer());
    if (!ms.empty() && floorMs > 0) {
        // Three passes over every grid point (the signs, the vertices, the
        // triangles), each at least the floor, and three passes over the
        // vertices (colours, triangle counts and neighbour lists) and one
        // over the triangles at the plain pass's cost an element.
        const double implied = 3 * floorMs + (3 * vertices + triangles) * ns * 1e-6;
        state.counters["floor_ms"] = floorMs;
        state.counters["element_ns"] = ns;
        state.counters["vertices"] = vertices;
        state.counters["triangles"] = triangles;
        state.counters["implied_ms"] = implied;
        state.counters["floors"] = ms[ms.size() / 2] / floorMs;
        state.counters["implied_floors"] = implied / floorMs;
        // The same passes with a grid point, vertex or triangle each at
        // the plain pass's cost an element.
        if (ns > 0) {
            const double points = double(kGrid) * kGrid * kGrid;
            const double impliedFloor = (3 * points + 3 * vertices + triangles) * ns * 1e-6;
            state.counters["measured_ms"] = ms[ms.size() / 2];
            state.counters["implied_floor_ms"] = impliedFloor;
            state.counters["implied_floor_x"] = ms[ms.size() / 2] / impliedFloor;
        }
    }
    mesher.ReleaseFrame();
}

void BM_MarchingCubesExtraction(benchmark::State& state) { RunExtraction(state, Fwd::MarchingCubesMesher::kMarchingCubes); }
BENCHMARK(BM_MarchingCubesExtraction)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarchingCubesSurfaceNets(benchmark::State& state) { RunExtraction(state, Fwd::MarchingCubesMesher::kSurfaceNets); }
BENCHMARK(BM_MarchingCubesSurfaceNets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarchingCubesConnectivity(benchmark::State& state)
{
    MarchingCubesBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device or floor effect");
        return;
    }
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, frame.m_context.get(), frame.m_distance.Get(), frame.m_colour.Get());
    for (auto _ : state) {
        mesher.BuildVertexConnections(mesher.GetTriangleList(), 0);
        frame.Wait();
    }
    mesher.ReleaseFrame();
}
BENCHMARK(BM_MarchingCubesConnectivity)->Unit(benchmark::kMillisecond)->UseRealTime();

// A root over five modelling nodes, every envelope at its default.
struct MarchingCubesBenchTree {
    Fwd::MarchingCubesMeshingNode root;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> nodes;

    static void Settle(Scenegraph::BaseNode& node)
    {
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        node.SetEndTime(1000000);
    }
    template <class T>
    T& Add(Scenegraph::BaseNode* parent)
    {
        nodes.push_back(std::make_unique<T>());
        T& node = static_cast<T&>(*nodes.back());
        Settle(node);
        (parent ? parent : &root)->AddChild(&node);
        return node;
    }
    Fwd::MeshingPrimitiveNode& Primitive(Scenegraph::BaseNode* parent, int32_t shape, int32_t csg)
    {
        auto& node = Add<Fwd::MeshingPrimitiveNode>(parent);
        node.m_primitiveType = shape;
        node.m_csgMode = csg;
        return node;
    }

    MarchingCubesBenchTree()
    {
        Settle(root);
        root.m_gridWidth = root.m_gridHeight = root.m_gridDepth = kGrid;
        Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgUnion).m_sphereRadius.SetValue(0.35f);
        auto& repeat = Add<Fwd::MeshingRepeatNode>(nullptr);
        repeat.m_csgMode = Fwd::kCsgSmoothUnion;
        repeat.m_spacingX.SetValue(0.6f);
        repeat.m_countX.SetValue(1.0f);
        repeat.m_limitCount = 1;
        auto& box = Primitive(&repeat, Fwd::MeshingPrimitiveNode::kBox, Fwd::kCsgUnion);
        for (Scenegraph::Envelope* size : {&box.m_boxSizeX, &box.m_boxSizeY, &box.m_boxSizeZ}) size->SetValue(0.15f);
        auto& torus = Primitive(nullptr, Fwd::MeshingPrimitiveNode::kTorus, Fwd::kCsgUnion);
        torus.m_torusInnerRadius.SetValue(0.08f);
        torus.m_torusOuterRadius.SetValue(0.55f);
        auto& cut = Primitive(nullptr, Fwd::MeshingPrimitiveNode::kCylinder, Fwd::kCsgSubtract);
        cut.m_cylinderRadius.SetValue(0.1f);
    }
};

void BM_MarchingCubesPreJob(benchmark::State& state)
{
    MarchingCubesBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device or floor effect");
        return;
    }
    MarchingCubesBenchTree tree;
    tree.root.m_optimiseFieldGeneration = int32_t(state.range(0));
    frame.m_context->m_time = 1.0f;
    if (!tree.root.PrepareGeneratedShader(false, false)) {
        state.SkipWithError("the generated effect did not compile");
        return;
    }
    // The sphere's radius moves by a hair every frame, so that the field is
    // sampled and meshed each time.
    auto* sphere = static_cast<Fwd::MeshingPrimitiveNode*>(tree.nodes.front().get());
    bool nudged = false;
    for (auto _ : state) {
        nudged = !nudged;
        sphere->m_sphereRadius.SetValue(nudged ? 0.35f : 0.3500001f);
        tree.root.RunPreJob(frame.m_context.get(), frame.m_manager);
        frame.Wait();
    }
    state.counters["meshed"] = double(tree.root.GetMeshCount());
    tree.root.ReleaseFrameResources();
}
BENCHMARK(BM_MarchingCubesPreJob)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pre job and post job of frames in which nothing moves but the time
// (the tree does not depend on it): after the first the mesh is kept.
void BM_MarchingCubesStillFrame(benchmark::State& state)
{
    MarchingCubesBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device or floor effect");
        return;
    }
    MarchingCubesBenchTree tree;
    frame.m_context->m_time = 1.0f;
    if (!tree.root.PrepareGeneratedShader(false, false)) {
        state.SkipWithError("the generated effect did not compile");
        return;
    }
    tree.root.RunPreJob(frame.m_context.get(), frame.m_manager);
    tree.root.RunPostJob(frame.m_context.get());
    frame.Wait();
    for (auto _ : state) {
        frame.m_context->m_time += 1.0f / 30.0f;
        tree.root.RunPreJob(frame.m_context.get(), frame.m_manager);
        tree.root.RunPostJob(frame.m_context.get());
        frame.Wait();
    }
    state.counters["meshed"] = double(tree.root.GetMeshCount());
    tree.root.ReleaseFrameResources();
}
BENCHMARK(BM_MarchingCubesStillFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

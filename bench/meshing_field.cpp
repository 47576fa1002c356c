// A procedural meshing tree's generated distance function evaluated on a
// 128^3 grid (2,097,152 points) in one compute pass, waited for with an
// event query (llvmpipe runs the pass on the CPU's cores):
//   Floor        the same pass over an empty tree (the function returns a
//                constant): the cost of the grid itself;
//   Tree16       a 16-node tree: 13 primitives of every shape under a group,
//                a repeat and a mirror. Aim: (Tree16 - Floor) / 13 at most
//                3 floors per primitive node.
// And the CPU side of a root's frame for 100 primitives in ten groups:
//   CpuFrame100  the structural test (NeedsRecompile) and the parameter pass
//                (SetNodeParameters). Aim: under 0.2 ms a frame; the counter
//                "allocations" is the heap allocations per frame of the
//                parameter pass (aim: 0).
#include "ComputeBenchDevice.h"
#include "core/system/Ref.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/meshing/MeshingRootNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwd/meshingbase/MeshingDummyNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<uint64_t> g_allocations{0};
// Set by this suite's main: the other suites of the program it is linked
// into allocate through the same functions and are not counted.
bool g_countAllocations = false;

} // namespace

// Every heap allocation of the program is counted while this suite runs (the
// replaceable global allocation functions; GCC does not see that new and
// delete are replaced together).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (g_countAllocations) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kGrid = 128;

std::string ReadBenchData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SettleEnvelopes(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    node.SetEndTime(1000000);
}

// The device and the grid template with the buffer it writes.
class MeshingBenchFrame : public TessBench::ComputeBenchDevice {
public:
    bool Create()
    {
        if (!ComputeBenchDevice::Create()) return false;
        m_context->m_time = 1.0f;
        const std::string source = ReadBenchData("meshing/distance-grid.fx");
        Fwd::ShaderInclude include;
        m_template = Core::Ref<Fwd::BaseShader>(new Fwd::BaseShader());
        m_out = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        m_ready = !source.empty()
                  && m_template->Preprocess("distance-grid", source.c_str(), source.size(), &include, nullptr)
                  && m_out->Create(kGrid * kGrid * kGrid, 4, false, true, nullptr);
        return m_ready;
    }
    ~MeshingBenchFrame()
    {
        m_template.Reset();
        m_out.Reset();
    }

    bool m_ready = false;
    Core::Ref<Fwd::BaseShader> m_template;
    Core::Ref<D3D11::StructuredBuffer> m_out;
};

// A root and its nodes.
struct MeshingBenchTree {
    Fwd::MeshingRootNode root;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> nodes;

    template <class T>
    T& Add(Scenegraph::BaseNode* parent)
    {
        nodes.push_back(std::make_unique<T>());
        T& node = static_cast<T&>(*nodes.back());
        SettleEnvelopes(node);
        (parent ? parent : &root)->AddChild(&node);
        return node;
    }
    Fwd::MeshingPrimitiveNode& Primitive(Scenegraph::BaseNode* parent, int32_t shape, int32_t index)
    {
        auto& node = Add<Fwd::MeshingPrimitiveNode>(parent);
        node.m_primitiveType = shape;
        node.m_csgMode = index % 3 == 2 ? Fwd::kCsgSmoothUnion : Fwd::kCsgUnion;
        node.m_affectColour = index % 2;
        node.m_worldMatrix.m[3][0] = float(index % 4) - 1.5f;
        node.m_worldMatrix.m[3][2] = float(index / 4) - 1.5f;
        return node;
    }
};

// The tree's pass over the grid, once per iteration.
void RunGrid(benchmark::State& state, MeshingBenchFrame& frame, MeshingBenchTree& tree)
{
    if (!frame.m_ready) {
        state.SkipWithError("no device or template");
        return;
    }
    Fwd::ProceduralShaderGenerator& generator = tree.root.GetGenerator();
    generator.CompileForChildren(frame.m_template.Get(), &tree.root, false, true);
    Fwd::BaseShader* shader = generator.GetShader();
    if (!shader || !shader->GetTechnique("Run")) {
        state.SkipWithError("the generated effect did not compile");
        return;
    }
    shader->GetVariableByName("Out")->SetUnorderedAccessView(frame.m_out->GetUnorderedAccessView());
    shader->SetTechnique(shader->GetTechnique("Run"));
    for (auto _ : state) {
        generator.SetNodeParameters(frame.m_context.get(), &tree.root, nullptr);
        shader->DispatchAllPasses(*frame.m_context, kGrid / 4, kGrid / 4, kGrid / 4);
        frame.Wait();
    }
    state.counters["points_per_second"] =
            benchmark::Counter(double(kGrid) * kGrid * kGrid, benchmark::Counter::kIsIterationInvariantRate);
}

// The frame is made first so that the tree's effect goes before the device.
void BM_MeshingFloor(benchmark::State& state)
{
    MeshingBenchFrame frame;
    frame.Create();
    MeshingBenchTree tree;
    RunGrid(state, frame, tree);
}
BENCHMARK(BM_MeshingFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeshingTree16(benchmark::State& state)
{
    MeshingBenchFrame frame;
    frame.Create();
    MeshingBenchTree tree;
    auto& group = tree.Add<Fwd::MeshingDummyNode>(nullptr);
    auto& repeat = tree.Add<Fwd::MeshingRepeatNode>(nullptr);
    repeat.m_csgMode = Fwd::kCsgUnion;
    repeat.m_spacingX.SetValue(4.0f);
    auto& mirror = tree.Add<Fwd::MeshingMirrorNode>(nullptr);
    mirror.m_csgMode = Fwd::kCsgUnion;
    mirror.m_mirrorMode = 6;
    Scenegraph::BaseNode* parents[3] = {&group, &repeat, &mirror};
    for (int i = 0; i < 13; ++i) tree.Primitive(parents[i % 3], i % 7, i);
    RunGrid(state, frame, tree);
}
BENCHMARK(BM_MeshingTree16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeshingCpuFrame100(benchmark::State& state)
{
    MeshingBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device or template");
        return;
    }
    MeshingBenchTree tree;
    for (int g = 0; g < 10; ++g) {
        auto& group = tree.Add<Fwd::MeshingDummyNode>(nullptr);
        group.m_csgMode = Fwd::kCsgUnion;
        for (int i = 0; i < 10; ++i) tree.Primitive(&group, (g + i) % 7, i);
    }
    Fwd::ProceduralShaderGenerator& generator = tree.root.GetGenerator();
    generator.CompileForChildren(frame.m_template.Get(), &tree.root, false, true);
    if (!generator.GetShader()) {
        state.SkipWithError("no generated effect");
        return;
    }
    generator.SetNodeParameters(frame.m_context.get(), &tree.root, nullptr); // finds the variables once
    uint64_t allocations = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.NeedsRecompile(frame.m_template.Get(), &tree.root));
        const uint64_t before = g_allocations.load();
        generator.SetNodeParameters(frame.m_context.get(), &tree.root, nullptr);
        allocations += g_allocations.load() - before;
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeshingCpuFrame100)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

int RunSuite(int argc, char** argv)
{
    g_countAllocations = true;
    return TessBench::RunSuiteBenchmarks(argc, argv);
}

} // namespace

TESS_BENCH_SUITE_MAIN(RunSuite);

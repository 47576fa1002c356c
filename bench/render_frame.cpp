// 1,000 small meshes through the renderer's whole frame at 640 x 360: one
// material, then 10 materials. Three figures per case:
//   Queue   the traversal side alone: queueing the elements and PrepareFrame
//           (sorting, batches, lights); no GL call.
//   NoDraw  the whole frame with every draw call left out (each mesh has no
//           vertices): the engine's own CPU cost per frame, with the GL state
//           it sets but without Mesa's draws.
//   Frame   the whole frame, with its draws on llvmpipe.
#include "SceneFrameBench.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "core/system/Ref.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/MeshRenderElement.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

// The grid laid out in Create() has 40 columns and 25 rows, which is exactly this many. A larger
// count would add rows at y = 0.9 and beyond.
constexpr int kMeshes = 1000;

struct Bench : TessBench::SceneFrameBench {
    D3D11::StructuredBuffer* positions = nullptr;
    D3D11::StructuredBuffer* normals = nullptr;
    // Declared before the references below, which bind to these objects: members are initialised
    // in order of declaration.
    Core::Ref<Fwd::BaseGeometry> geometryOwner{new Fwd::BaseGeometry()}, emptyOwner{new Fwd::BaseGeometry()};
    Fwd::BaseGeometry &geometry = *geometryOwner, &empty = *emptyOwner;
    // Queue() stores pointers to these elements in the mesh lists, so the vector must not be
    // resized once a frame is queued.
    std::vector<Fwd::MaterialShadingState> materials;
    std::vector<Fwd::MeshRenderData> meshes, emptyMeshes;
    std::vector<Core::Matrix44> worlds;

    bool Create()
    {
        if (!CreateSceneRenderer()) return false;
        // Four floats a vertex make the 16-byte element passed to Create(); three vertices take 48
        // bytes.
        const float triangle[] = {-0.02f, -0.02f, 1, 1, 0.02f, -0.02f, 1, 1, 0, 0.02f, 1, 1};
        const float normal[] = {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0};
        positions = new D3D11::StructuredBuffer();
        normals = new D3D11::StructuredBuffer();
        if (!positions->Create(3, 16, false, false, triangle) || !normals->Create(3, 16, false, false, normal))
            return false;
        // Both geometries share the two buffers, so an empty mesh still has its streams and lacks
        // only vertices and set bounds.
        geometry.m_positions = empty.m_positions = positions;
        geometry.m_normals = empty.m_normals = normals;
        geometry.m_vertexCount = 3;
        const float lo[3] = {-1, -1, 1}, hi[3] = {1, 1, 1};
        geometry.SetBounds(lo, hi);
        empty.m_vertexCount = 0;
        materials.resize(10);
        for (int i = 0; i < 10; ++i) {
            materials[size_t(i)].m_colour[0] = 0.1f * float(i);
            materials[size_t(i)].m_lit = 1;
        }
        meshes.resize(kMeshes);
        emptyMeshes.resize(kMeshes);
        for (int i = 0; i < kMeshes; ++i) {
            Core::Matrix44 world;
            // Mesh 41 is in column 1, row 1: x = -1.6 + 0.08 = -1.52 and y = -0.9 + 0.072 =
            // -0.828.
            world.m[3][0] = -1.6f + 3.2f * float(i % 40) / 40.0f;
            world.m[3][1] = -0.9f + 1.8f * float(i / 40) / 25.0f;
            worlds.push_back(world);
            meshes[size_t(i)].m_geometry = &geometry;
            emptyMeshes[size_t(i)].m_geometry = &empty;
        }
        return true;
    }

    ~Bench()
    {
        // The manager and the scene go first, then the buffers, and the device closes last. The
        // null checks cover a Create() that returned early.
        ReleaseManager();
        ReleaseScene();
        if (positions) positions->Release();
        if (normals) normals->Release();
        if (device) device->Close();
    }

    // Begins a frame, queues every mesh of the list and prepares it, but does not run it.
    // materialCount must be 1 to 10: zero would divide by zero and more would index past the
    // materials. With 10, mesh 13 takes material 3, so meshes queued one after another differ in
    // material.
    void Queue(std::vector<Fwd::MeshRenderData>& list, int materialCount)
    {
        BeginFrame(Core::Vector3(0, 0, 1));
        for (int i = 0; i < kMeshes; ++i) {
            list[size_t(i)].m_material = &materials[size_t(i % materialCount)];
            // The world matrix travels in the shared context, so it is set before its mesh is
            // added.
            context->m_world = worlds[size_t(i)];
            manager->AddMeshRenderElement(context.get(), &list[size_t(i)]);
        }
        manager->PrepareFrame(context.get());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Compile the permutations once, outside the measured frames.
        for (int materials : {1, 10}) {
            b.Queue(b.meshes, materials);
            b.Run();
            b.Finish();
            b.Queue(b.emptyMeshes, materials);
            b.Run();
        }
    });
}

void BM_Queue(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) b->Queue(b->meshes, int(state.range(0)));
    // The last frame was prepared but never run, so its elements are dropped here, outside the
    // timing.
    b->manager->ResetFrame();
}

void BM_NoDraw(benchmark::State& state)
{
    Bench* b = GetBench(state);
    // The same worlds and material order as BM_Frame, so the gap between the two figures comes
    // from the vertices.
    TessBench::TimeFrames(state, *b, [&] { b->Queue(b->emptyMeshes, int(state.range(0))); }, false);
}

void BM_Frame(benchmark::State& state)
{
    Bench* b = GetBench(state);
    TessBench::TimeFrames(state, *b, [&] { b->Queue(b->meshes, int(state.range(0))); });
}

BENCHMARK(BM_Queue)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoDraw)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
// Wall time, because llvmpipe rasterises on its own threads and the main thread's CPU time would
// leave that work out.
BENCHMARK(BM_Frame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);

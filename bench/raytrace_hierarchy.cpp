// Bounding-box hierarchy against Embree (Debian's libembree-dev) on the same
// random triangle soups in the unit cube:
//   HierarchyBuild/N  the CPU build of N triangles, one core;
//   EmbreeBuild/N     Embree's scene commit of the same triangles (its own
//                     threads; set TBB/OMP limits to compare on one core);
//   HierarchyRays     4,096 x 16 rays through the uploaded hierarchy by the
//                     walk effect on the GPU (llvmpipe: every core), waited
//                     for with an event query; primary = a camera's coherent
//                     rays, diffuse = random origins and directions;
//   EmbreeRays        the same rays with rtcIntersect1 on one thread.
#include "BenchDevice.h"
#include "RaytraceBenchScenes.h"
#include "d3d11/Query.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/raytrace/BoundingBoxHierarchy.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuTypes.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#ifdef TESS_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
using namespace TessBench;
namespace Gpu = Platform::Gpu;


void BM_HierarchyBuild(benchmark::State& state)
{
    const BenchSoup soup = MakeSoup(uint32_t(state.range(0)));
    for (auto _ : state) {
        // A new object each time, so that every iteration builds from nothing; its destruction is
        // timed as well.
        Fwd::BoundingBoxHierarchy h;
        // Positions are three floats a vertex, hence the division by 3 for the vertex count.
        h.BuildHierarchy(soup.positions.data(), uint32_t(soup.positions.size() / 3), soup.indices.data(),
                         uint32_t(state.range(0)));
        benchmark::DoNotOptimize(h.GetNodes().data());
    }
    // One item is one triangle, so the reported rate is triangles per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HierarchyRays(benchmark::State& state)
{
    // Declared outside the inner block so that the hierarchy, effect, buffers and query in it are
    // destroyed before the device, on the early return too.
    auto device = std::make_unique<D3D11::RenderDevice>();
    if (!TessBench::CreateBenchRenderDevice(*device)) {
        state.SkipWithError("no render device");
        return;
    }
    {
        const BenchSoup soup = MakeSoup(kRayTriangles);
        Fwd::BoundingBoxHierarchy h;
        h.BuildHierarchy(soup.positions.data(), uint32_t(soup.positions.size() / 3), soup.indices.data(), kRayTriangles);
        std::ifstream in(TessTest::TestDataDir() + "/fwd/raytrace/hierarchy-rays.fx", std::ios::binary);
        // The parentheses around the first iterator keep this from being parsed as a function
        // declaration. A file that can't be opened gives an empty string, which the test below
        // catches.
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Fwd::ShaderInclude include;
        Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        // Evaluated left to right: the effect is compiled only once the hierarchy is uploaded and
        // the source is known to hold text.
        if (!h.Upload() || source.empty() ||
            !effect->CreateFromSource("HierarchyRays.fx", source.c_str(), source.size(), &include, nullptr, 0)) {
            state.SkipWithError("no hierarchy or effect");
            return;
        }
        const std::vector<float> rays = MakeRays(state.range(0) != 0);
        Core::Ref<D3D11::StructuredBuffer> rayBuffer(new D3D11::StructuredBuffer()), answers(new D3D11::StructuredBuffer());
        // A ray is 32 bytes, eight floats: the origin in floats 0 to 2 and the direction in 4 to
        // 6, as BM_EmbreeRays reads them.
        rayBuffer->Create(kRays, 32, false, false, rays.data());
        answers->Create(kRays, 16, false, true, nullptr);
        // Everything is bound once before the loop, so an iteration holds only the passes and the
        // wait.
        effect->SetStructuredBuffer("BVHNODEBUFFER", h.GetNodeBuffer());
        effect->SetStructuredBuffer("BVHTRIANGLEBUFFER", h.GetTriangleBuffer());
        effect->SetStructuredBuffer("RAYBUFFER", rayBuffer.Get());
        effect->SetStructuredBuffer("RWANSWERBUFFER", answers.Get());
        effect->SetTechnique(effect->GetTechnique("TraceHierarchyRays"));
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        D3D11::Query done;
        done.Create(Gpu::QUERY_EVENT);
        for (auto _ : state) {
            const uint32_t passes = effect->Begin();
            // BeginPass is part of the loop condition: a pass that fails to begin ends the loop
            // without a dispatch or an EndPass.
            for (uint32_t p = 0; p < passes && effect->BeginPass(p); ++p) {
                // 65,536 rays make 1,024 groups, which assumes 64 threads a group in the effect.
                // The division drops a remainder, so kRays must stay a multiple of 64.
                gpu->Dispatch(kRays / 64, 1, 1);
                effect->EndPass();
            }
            effect->End();
            // The event completes only after the dispatches issued before it; without the wait on
            // its result the loop would time the submission, not the walk.
            done.End();
            if (!done.GetResult()) {
                state.SkipWithError("the walk did not run");
                // SkipWithError does not leave the loop by itself.
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}

#ifdef TESS_BENCH_EMBREE
// Owns an Embree device and a scene with one triangle geometry, ready for rays once the
// constructor returns. The soup is copied into buffers that Embree allocates, so it need not
// outlive the constructor.
struct EmbreeScene {
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene scene = nullptr;
    explicit EmbreeScene(const BenchSoup& soup)
    {
        scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const size_t vertices = soup.positions.size() / 3, triangles = soup.indices.size() / 3;
        // The spare vertex leaves room behind the last 12-byte position for Embree's 16-byte
        // loads; no triangle needs it.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              12, vertices + 1));
        std::copy(soup.positions.begin(), soup.positions.end(), v);
        auto* i = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                 12, triangles));
        std::copy(soup.indices.begin(), soup.indices.end(), i);
        // A geometry has to be committed after its buffers are filled and before the scene that
        // holds it is committed.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        // The attached scene keeps its own reference, so the geometry lives on until the scene is
        // released.
        rtcReleaseGeometry(geometry);
        // The acceleration structure is built here.
        rtcCommitScene(scene);
    }
    ~EmbreeScene()
    {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
};

void BM_EmbreeBuild(benchmark::State& state)
{
    const BenchSoup soup = MakeSoup(uint32_t(state.range(0)));
    for (auto _ : state) {
        // The timed body is the object's whole life: device creation, the buffer copies, the
        // commit and the release.
        EmbreeScene scene(soup);
        benchmark::DoNotOptimize(scene.scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EmbreeRays(benchmark::State& state)
{
    // Built once outside the loop, so only the ray queries are timed.
    const EmbreeScene scene(MakeSoup(kRayTriangles));
    const std::vector<float> rays = MakeRays(state.range(0) != 0);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (auto _ : state) {
        uint32_t hits = 0;
        for (uint32_t r = 0; r < kRays; ++r) {
            // Set up afresh for each ray, because rtcIntersect1 overwrites tfar and the hit fields
            // when it finds a triangle.
            RTCRayHit hit{};
            // Eight floats a ray: ray 2 starts at float 16, with its origin in 16 to 18 and its
            // direction in 20 to 22.
            const float* ray = &rays[size_t(r) * 8];
            hit.ray.org_x = ray[0], hit.ray.org_y = ray[1], hit.ray.org_z = ray[2];
            hit.ray.dir_x = ray[4], hit.ray.dir_y = ray[5], hit.ray.dir_z = ray[6];
            hit.ray.tnear = 0.0f;
            hit.ray.tfar = 1e30f;
            // All bits set, so that no geometry is masked out where Embree is built with ray
            // masks.
            hit.ray.mask = 0xFFFFFFFFu;
            // A miss leaves this value in place. Left at zero, it would read as a hit on geometry
            // 0.
            hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene.scene, &context, &hit);
            hits += hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
        // Keeps the hit count in use, so the compiler can't drop the loop's work.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}

BENCHMARK(BM_EmbreeBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbreeRays)->ArgName("primary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_HierarchyBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Wall time, since the walk runs outside the calling thread, whose CPU time would leave most of it
// out. Argument 1 selects primary rays and 0 diffuse ones.
BENCHMARK(BM_HierarchyRays)->ArgName("primary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The triangle octree on llvmpipe, on the soups and rays of
// bench_raytrace_hierarchy (whose Embree rows are the peer):
//   OctreeBuild/N  capture of N triangles drawn through the uber shader,
//                  voxelisation and compaction, waited for with an event
//                  query;
//   OctreeRays     65,536 primary or diffuse rays through the built octree
//                  (bench/shaders/OctreeRays.fx).
#include "BenchDevice.h"
#include "RaytraceBenchScenes.h"
#include "d3d11/Query.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "platform/gpu/Context.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
using namespace TessBench;
namespace Gpu = Platform::Gpu;
namespace OC = Fwd::ObjectCompute;

// A frame with one mesh element of the soup, moved from the unit cube into
// the octree's box [-1, 1]^3.
struct OctreeBenchFrame {
    // Declared first and so destroyed last, after the buffers, layer and context below.
    std::unique_ptr<D3D11::RenderDevice> device = std::make_unique<D3D11::RenderDevice>();
    // Stays null when no device could be made; the destructor tests it before giving the manager
    // back.
    Fwd::RenderManager* manager = nullptr;
    std::unique_ptr<Fwd::RenderContext> context;
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    Core::Ref<Fwd::BaseGeometry> geometry;
    // Positions at index 0, triangle indices at index 1; the geometry is pointed at both by these
    // places.
    std::vector<Core::Ref<D3D11::StructuredBuffer>> buffers;
    Fwd::MaterialShadingState material;
    // Holds the address of the material member, and the manager is handed the address of this one,
    // so the frame has to stay where it was constructed.
    Fwd::MeshRenderData data;
    // True only when the device, both buffers and the mesh element were all made; callers test it
    // before touching context or manager.
    bool ready = false;

    explicit OctreeBenchFrame(uint32_t triangles)
    {
        // Leaves manager and context null and ready false.
        if (!CreateBenchRenderDevice(*device)) return;
        manager = Fwd::RenderManager::Acquire();
        context = std::make_unique<Fwd::RenderContext>();
        camera = std::make_unique<Scenegraph::BaseCameraNode>();
        context->BeginFrame();
        context->m_frameWidth = context->m_frameHeight = 64;
        context->m_renderManager = manager;
        context->m_camera = camera.get();
        context->UpdateViewMatrices();
        manager->ResetFrame();
        layer = std::make_unique<Fwd::RenderLayer>();
        layer->m_ownDepthBuffer = true;
        manager->GetOrCreateRenderPass(0)->m_allLayers = 1;
        manager->AddRenderLayer(layer.get());
        context->m_currentRenderLayer = layer.get();

        const BenchSoup soup = MakeSoup(triangles);
        std::vector<float> points;
        points.reserve(soup.positions.size() / 3 * 4);
        // Each coordinate p becomes 2p - 1: 0 goes to -1, 0.25 to -0.5 and 1 to 1. The fourth
        // float, w = 1, makes a vertex 16 bytes, the stride of the buffer below.
        for (size_t v = 0; v < soup.positions.size() / 3; ++v)
            points.insert(points.end(), {soup.positions[v * 3] * 2 - 1, soup.positions[v * 3 + 1] * 2 - 1,
                                         soup.positions[v * 3 + 2] * 2 - 1, 1.0f});
        geometry.Reset(new Fwd::BaseGeometry());
        // The box that the unit cube maps to, not one measured from the points.
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        geometry->SetBounds(lo, hi);
        buffers.emplace_back(OC::Make(uint32_t(points.size() / 4), 16, points.data()));
        buffers.emplace_back(OC::Make(uint32_t(soup.indices.size()), 4, soup.indices.data()));
        geometry->m_positions = buffers[0].Get();
        geometry->m_indices = buffers[1].Get();
        // Both counts are the number of indices, three a triangle, not the number of positions:
        // 100,000 triangles give 300,000.
        geometry->m_vertexCount = geometry->m_indexCount = uint32_t(soup.indices.size());
        data.m_geometry = geometry.Get();
        data.m_material = &material;
        // The element is added only if both buffers exist, as the test stops at the first null.
        ready = buffers[0] && buffers[1] && manager->AddMeshRenderElement(context.get(), &data);
        // Follows AddMeshRenderElement, so the mesh is already among the frame's elements when
        // they are prepared.
        manager->PrepareFrame(context.get());
        context->m_world.SetIdentity();
    }
    ~OctreeBenchFrame()
    {
        // This body runs before any member is destroyed, so the manager resets its frame while the
        // mesh data, material and layer it was given still exist.
        if (manager) {
            manager->ResetFrame();
            manager->Release();
        }
    }
};

void BM_OctreeBuild(benchmark::State& state)
{
    {
        // The soup, its buffers and the mesh element are made once here, outside the measured
        // loop.
        OctreeBenchFrame frame(uint32_t(state.range(0)));
        if (!frame.ready) {
            state.SkipWithError("no render device");
            return;
        }
        // Declared after the frame and so destroyed before it, while the device still exists.
        Fwd::TriangleOctree octree;
        D3D11::Query done;
        done.Create(Gpu::QUERY_EVENT);
        for (auto _ : state) {
            // Drops the previous iteration's buffers, so that each build starts without them and
            // none profits from the one before.
            octree.ReleaseBuffers();
            octree.Build(frame.context.get(), frame.manager, nullptr, nullptr, false, true);
            done.End();
            // Two separate failures: the GPU work did not finish, or it finished but no triangle
            // was captured. The second would otherwise pass as a very fast build.
            if (!done.GetResult() || octree.GetCapturedTriangleCount() == 0) {
                state.SkipWithError("the build did not run");
                break;
            }
        }
        octree.ReleaseBuffers();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OctreeRays(benchmark::State& state)
{
    {
        OctreeBenchFrame frame(kRayTriangles);
        // A missing file leaves the source empty, which is reported together with a failed frame
        // or effect.
        std::ifstream in(TessTest::BenchShaderDir() + "/OctreeRays.fx", std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Fwd::ShaderInclude include;
        Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        if (!frame.ready || source.empty() ||
            !effect->CreateFromSource("OctreeRays.fx", source.c_str(), source.size(), &include, nullptr, 0)) {
            state.SkipWithError("no render device or effect");
            return;
        }
        Fwd::TriangleOctree octree;
        // Built once before the loop; the iterations only walk it.
        octree.Build(frame.context.get(), frame.manager, nullptr, nullptr, false, true);
        const std::vector<float> rays = MakeRays(state.range(0) != 0);
        // The same strides as in the hierarchy benchmark: 32 bytes for a ray, 16 for an answer.
        // The answers get no initial data.
        Core::Ref<D3D11::StructuredBuffer> rayBuffer(OC::Make(kRays, 32, rays.data()));
        Core::Ref<D3D11::StructuredBuffer> answers(OC::Make(kRays, 16, nullptr, true));
        // Comes after Build, so that the effect is given the buffers of the finished octree.
        octree.BindToShader(effect.Get());
        OC::Bind(effect.Get(), "RAYBUFFER", rayBuffer.Get());
        OC::Bind(effect.Get(), "RWANSWERBUFFER", answers.Get());
        D3D11::Query done;
        done.Create(Gpu::QUERY_EVENT);
        for (auto _ : state) {
            OC::Run(effect.Get(), "TraceOctreeRays", kRays, nullptr);
            // Placed behind the walk's commands, so its result arrives only when they are done and
            // the iteration covers the tracing itself.
            done.End();
            if (!done.GetResult()) {
                state.SkipWithError("the walk did not run");
                break;
            }
        }
        // Releases the octree's buffers while the frame and its device are still alive.
        octree.ReleaseBuffers();
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}

// Wall time, because llvmpipe does its work on threads of its own, which the calling thread's CPU
// time does not count.
BENCHMARK(BM_OctreeBuild)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OctreeRays)->ArgName("primary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

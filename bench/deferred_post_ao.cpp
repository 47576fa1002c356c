// The two ambient occlusions of the deferred pass over a 1920 x 1080 frame
// (a floor filling the view with two raised slabs, orthographic camera),
// each run alone inside the G-buffer pass of one frame while the tiles
// exist, beside the floor they are judged against:
//   Copy                 one full-screen RGBA16F pass reading one texture
//                        and writing another
//   ScreenSpaceAO        the half-resolution depth, the tile list and the
//                        36-sample occlusion of every slot
//   HDAO                 the twenty mirrored block pairs of every slot
// Each iteration waits for the GPU (a read-back of one texel).
#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/geometry/BaseGeometry.h"
#include "fwd/geometry/PrimitiveGeometry.h"
#include "fwd/postfx/HDAONode.h"
#include "fwd/postfx/PostEffectPasses.h"
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shading/MaterialShadingState.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1920, kHeight = 1080;

// Runs a step from inside the G-buffer pass, after the light accumulation.
class StepJob : public Fwd::RenderJob {
public:
    int32_t GetPriority() override { return 25000; }
    void Execute(Fwd::RenderContext* context, Fwd::RenderManager* manager) override
    {
        if (m_step) m_step(context, manager);
    }
    std::function<void(Fwd::RenderContext*, Fwd::RenderManager*)> m_step;
};

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> buffers;
    Core::Ref<Fwd::BaseGeometry> scene{new Fwd::BaseGeometry()};
    Core::Ref<Fwd::BaseGeometry> triangle;
    Fwd::MaterialShadingState material;
    Fwd::MeshRenderData mesh;
    Core::Ref<StepJob> job{new StepJob()};
    Core::Ref<Fwd::BaseShader> copy;
    Core::Ref<D3D11::Texture> staging;
    D3D11::RenderTarget* source = nullptr;
    D3D11::RenderTarget* destination = nullptr;
    std::unique_ptr<Fwd::ScreenSpaceAmbientOcclusionNode> ssao;
    std::unique_ptr<Fwd::HDAONode> hdao;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Scenegraph::BaseCameraNode>();
        camera->m_projection.m[2][2] = 0.1f;
        layer = std::make_unique<Fwd::RenderLayer>();
        std::vector<float> positions, normals;
        std::vector<uint32_t> indices;
        auto quad = [&](float x0, float x1, float y0, float y1, float z) {
            const uint32_t first = uint32_t(positions.size() / 4);
            for (float p : {x0, y1, z, 1.0f, x1, y1, z, 1.0f, x0, y0, z, 1.0f, x1, y0, z, 1.0f}) positions.push_back(p);
            for (int i = 0; i < 4; ++i)
                for (float n : {0.0f, 0.0f, -1.0f, 0.0f}) normals.push_back(n);
            for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(first + i);
        };
        quad(-1, 1, -1, 1, 5);
        quad(-0.6f, -0.05f, -0.5f, 0.5f, 4.8f);
        quad(0.05f, 0.6f, -0.5f, 0.5f, 4.8f);
        auto make = [&](const void* data, uint32_t count, uint32_t stride) {
            auto* b = new D3D11::StructuredBuffer();
            b->Create(count, stride, false, false, data);
            buffers.emplace_back(b);
            return b;
        };
        scene->m_positions = make(positions.data(), uint32_t(positions.size() / 4), 16);
        scene->m_normals = make(normals.data(), uint32_t(normals.size() / 4), 16);
        scene->m_indices = make(indices.data(), uint32_t(indices.size()), 4);
        scene->m_vertexCount = uint32_t(positions.size() / 4);
        scene->m_indexCount = uint32_t(indices.size());
        const float lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 10};
        scene->SetBounds(lo, hi);
        material.m_lit = 1;
        mesh.m_geometry = scene.Get();
        mesh.m_material = &material;
        const float bounds[6] = {-1, -1, 0, 1, 1, 10};
        std::copy(bounds, bounds + 6, mesh.m_bounds);

        ssao = std::make_unique<Fwd::ScreenSpaceAmbientOcclusionNode>();
        ssao->m_blurSize.SetValue(0.05f);
        ssao->m_zBias.SetValue(0.01f);
        ssao->m_maxRayDistance.SetValue(1.0f);
        hdao = std::make_unique<Fwd::HDAONode>();
        hdao->m_intensity.SetValue(1.0f);
        hdao->m_normalScale.SetValue(0.1f);
        hdao->m_rejectRadius.SetValue(1.0f);
        hdao->m_acceptRadius.SetValue(0.01f);
        hdao->m_acceptAngle.SetValue(10.0f);

        copy = Fwd::BaseShader::CreateFromEmbedded("InvertPostProcessShader.fx");
        triangle.Reset(Fwd::CreateFullScreenTriangleGeometry());
        D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
        source = cache->GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        destination = cache->GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        staging.Reset(new D3D11::Texture());
        return copy && triangle && source && destination && ssao->CurrentEffect() && hdao->CurrentEffect() &&
               staging->CreateStaging(1, 1, Gpu::FORMAT_R16G16B16A16_FLOAT);
    }

    ~Bench()
    {
        ReleaseManager();
        ssao.reset();
        hdao.reset();
        Fwd::PostEffectPasses::GiveBack(source);
        Fwd::PostEffectPasses::GiveBack(destination);
        copy.Reset();
        triangle.Reset();
        layer.reset();
        buffers.clear();
        scene.Reset();
        staging.Reset();
        if (device) device->Close();
    }

    // One deferred frame whose G-buffer pass runs the step at 25,000.
    void Frame(std::function<void(Fwd::RenderContext*, Fwd::RenderManager*)> step)
    {
        context->BeginFrame();
        context->m_frameWidth = kWidth;
        context->m_frameHeight = kHeight;
        context->m_renderManager = manager;
        context->m_camera = camera.get();
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->m_cameraPosition = Core::Vector3(0, 0, -5);
        context->UpdateViewMatrices();
        manager->ResetFrame();
        for (int32_t type : {-5, 1}) {
            Fwd::RenderPass* pass = manager->GetOrCreateRenderPass(type);
            pass->m_allLayers = 1;
            pass->m_clearFlags = type == -5 ? 7 : 0;
        }
        layer->m_ownDepthBuffer = true;
        layer->m_deferred = true;
        manager->AddRenderLayer(layer.get());
        context->m_currentRenderLayer = layer.get();
        manager->AddMeshRenderElement(context.get(), &mesh);
        job->m_step = std::move(step);
        manager->GetRenderPass(-5)->AddPostRenderJob(job.Get());
        manager->PrepareFrame(context.get());
        manager->RenderPreRenderOperations(context.get());
        manager->ExecuteRenderPasses(context.get());
        manager->RenderPostRenderOperations(context.get());
        manager->ResetFrame();
    }

    void Copy(Fwd::RenderContext* c)
    {
        Fwd::PostEffectPasses::SetTarget(copy.Get(), "INPUTBUFFER", source);
        Fwd::PostEffectPasses::DrawPass(copy.Get(), "ApplyInvert", triangle.Get(), c, &destination, 1);
        Fwd::PostEffectPasses::SetTarget(copy.Get(), "INPUTBUFFER", nullptr);
    }

    void Wait() { TessBench::WaitForGpu(*staging, *destination->GetTexture(), true); }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        b.Frame([&b](Fwd::RenderContext* c, Fwd::RenderManager* m) { // effects compiled outside the measure
            b.Copy(c);
            b.ssao->ApplyPostProcess(c, m);
            b.hdao->ApplyPostProcess(c, m);
            b.Wait();
        });
    });
}

// Times `work` inside a frame's G-buffer pass.
void RunInFrame(benchmark::State& state, const std::function<void(Bench&, Fwd::RenderContext*, Fwd::RenderManager*)>& work)
{
    Bench* b = GetBench(state);
    if (!b->manager) return;
    b->Frame([&](Fwd::RenderContext* c, Fwd::RenderManager* m) {
        for (auto _ : state) {
            work(*b, c, m);
            b->Wait();
        }
    });
}

void BM_Copy(benchmark::State& state)
{
    RunInFrame(state, [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager*) { b.Copy(c); });
}

void BM_ScreenSpaceAO(benchmark::State& state)
{
    RunInFrame(state, [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) {
        b.ssao->ApplyPostProcess(c, m);
        b.Copy(c); // the wait reads the copy's target: it runs after the occlusion
    });
}

void BM_HDAO(benchmark::State& state)
{
    RunInFrame(state, [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) {
        b.hdao->ApplyPostProcess(c, m);
        b.Copy(c);
    });
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScreenSpaceAO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HDAO)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

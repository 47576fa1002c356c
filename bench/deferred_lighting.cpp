// 64 omni lights over a 256 x 256 deferred frame (a lit plane filling the
// view, the lights spread over it with a reach of a fifth of the view):
//   NoLights     the deferred frame without lights: G-buffer pass, tile
//                classification, composition
//   Tiled/64     the same frame lit by the renderer's tiled evaluation
//   PerLight/64  the frame without lights plus one full-screen additive pass
//                per light reading the G-buffer
// Each iteration waits for the GPU (a read-back of the composed image).
#include "core/system/Ref.h"
#include "BenchRenderer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

// Width and height of the rendered frame and of the staging texture alike, so the read-back in
// Finish matches the composed image's size.
constexpr uint32_t kSize = 256;
// The placement in Create is an 8 x 8 grid, so 64 fills it exactly; a 65th light would get y =
// -0.875 + 0.25 * 8 = 1.125, outside the plane.
constexpr int kLights = 64;

// One light a pass, added onto the target (bench/shaders/PerLightDeferred.fx).
std::string ReadPerLightEffect()
{
    // A file that can't be opened yields an empty string, which Create treats as failure.
    std::ifstream in(TessTest::BenchShaderDir() + "/PerLightDeferred.fx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scene and the steps that all three benchmarks share. Frame renders the deferred frame into
// the layer, PerLightPasses adds light onto the result, and Finish waits for the GPU, so they are
// called in that order.
struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> buffers;
    Core::Ref<Fwd::BaseGeometry> plane{new Fwd::BaseGeometry()};
    Fwd::MaterialShadingState material;
    Fwd::MeshRenderData mesh;
    std::vector<Scenegraph::LightRecord> lights;
    Core::Ref<Fwd::BaseShader> perLight;
    Core::Ref<D3D11::Texture> staging;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Scenegraph::BaseCameraNode>();
        camera->m_projection.m[2][2] = 0.1f;
        layer = std::make_unique<Fwd::RenderLayer>();
        // The stride is in bytes and a float takes four: 16 floats at stride 16 give 16 * 4 / 16 =
        // 4 elements, one for each corner. The entry in buffers holds on to the buffer until the
        // destructor clears the list.
        auto make = [&](const std::vector<float>& v, uint32_t stride) {
            auto* b = new D3D11::StructuredBuffer();
            b->Create(uint32_t(v.size() * 4 / stride), stride, false, false, v.data());
            buffers.emplace_back(b);
            return b;
        };
        plane->m_positions = make({-1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1}, 16);
        plane->m_normals = make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0}, 16);
        // Two triangles that share the edge 1-2, both wound the same way.
        const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
        auto* ib = new D3D11::StructuredBuffer();
        ib->Create(6, 4, false, false, indices);
        buffers.emplace_back(ib);
        plane->m_indices = ib;
        plane->m_vertexCount = 4;
        plane->m_indexCount = 6;
        // The plane is flat at z = 1; the box reaches from 0 to 2 so that it has thickness.
        const float lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 2};
        plane->SetBounds(lo, hi);
        material.m_lit = 1;
        material.m_roughness = 0.6f;
        mesh.m_geometry = plane.Get();
        mesh.m_material = &material;
        for (int i = 0; i < kLights; ++i) {
            Scenegraph::LightRecord l;
            l.kind = 1;
            // Column is i % 8 and row i / 8: light 10 lands at x = -0.375, y = -0.625, and light
            // 63 at 0.875, 0.875. At z = 0.8 each light hangs 0.2 in front of the plane, so its
            // reach of 0.4 cuts a circle of radius sqrt(0.16 - 0.04), about 0.35, and neighbours
            // 0.25 apart overlap.
            l.position = Core::Vector3(-0.875f + 0.25f * float(i % 8), -0.875f + 0.25f * float(i / 8), 0.8f);
            l.innerAttenuation = 0.1f;
            l.attenuation = 0.4f;
            l.colour[0] = l.colour[1] = l.colour[2] = 1;
            l.colour[3] = 0.3f;
            lights.push_back(l);
        }
        Fwd::ShaderInclude include;
        perLight.Reset(new Fwd::BaseShader());
        const std::string source = ReadPerLightEffect();
        if (source.empty() || !perLight->CreateFromSource("PerLightDeferred.fx", source.c_str(), source.size(), &include,
                                                          nullptr, 0))
            return false;
        staging.Reset(new D3D11::Texture());
        return staging->CreateStaging(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    // The members are let go by hand because their own destructors would run only after this body,
    // when the device is already closed. The device is null if the renderer was never created.
    ~Bench()
    {
        perLight.Reset();
        ReleaseManager();
        layer.reset();
        buffers.clear();
        plane.Reset();
        staging.Reset();
        if (device) device->Close();
    }

    void Frame(bool withLights)
    {
        context->BeginFrame();
        context->m_frameWidth = context->m_frameHeight = kSize;
        context->m_renderManager = manager;
        context->m_camera = camera.get();
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->m_cameraPosition = Core::Vector3(0, 0, -5);
        context->UpdateViewMatrices();
        manager->ResetFrame();
        // Only pass -5 clears; pass 1 draws over what is already there.
        for (int32_t type : {-5, 1}) {
            Fwd::RenderPass* pass = manager->GetOrCreateRenderPass(type);
            pass->m_allLayers = 1;
            pass->m_clearFlags = type == -5 ? 7 : 0;
        }
        layer->m_ownDepthBuffer = true;
        layer->m_deferred = true;
        manager->AddRenderLayer(layer.get());
        context->m_currentRenderLayer = layer.get();
        // Without this list the same geometry goes through the same passes, so the lit and unlit
        // frames differ only in their lights.
        if (withLights)
            for (const Scenegraph::LightRecord& l : lights) context->m_lights.PushBack(l);
        manager->AddMeshRenderElement(context.get(), &mesh);
        manager->PrepareFrame(context.get());
        manager->RenderPreRenderOperations(context.get());
        manager->ExecuteRenderPasses(context.get());
        manager->RenderPostRenderOperations(context.get());
    }

    // Needs a finished Frame, since it reads that frame's G-buffer and draws onto its composition
    // buffer. It leaves before pushing a target if there is none, which keeps push and pop paired.
    void PerLightPasses()
    {
        D3D11::RenderTarget* target = layer->GetCompositionBuffer();
        if (!target) return;
        layer->BindGBufferTextures(context.get(), perLight);
        Fwd::BaseShader::BindStandardSemantics(*context, perLight->GetStandardParameters());
        D3D11::RenderDevice::GetInstance()->PushRenderTargets(&target, 1, nullptr, false);
        Fwd::DeferredLightEntry entry;
        Fwd::ShaderShared::DeferredLight record;
        D3D11::ShaderParam* light = perLight->GetVariableByName("Light");
        for (const Scenegraph::LightRecord& l : lights) {
            entry.m_light = l;
            // The renderer's own conversion fills the record, so both methods work from the same
            // light data.
            Fwd::DeferredRenderer::FillDeferredLight(record, entry, manager);
            // The record is copied as raw bytes, so the effect's Light variable must keep the
            // memory layout of DeferredLight.
            if (light) light->SetRawValue(&record, sizeof(record));
            perLight->DrawFullScreen("Light");
        }
        D3D11::RenderDevice::GetInstance()->PopRenderTargets();
    }

    void Finish()
    {
        D3D11::RenderTarget* composed = layer->GetCompositionBuffer();
        if (!composed) return;
        TessBench::WaitForGpu(*staging, *composed->GetTexture());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // The unlit and the lit frame each run once, as do the per-light passes, so that every
        // path the benchmarks take has been used before timing starts.
        for (bool lit : {false, true}) { // effects compiled outside the measured frames
            b.Frame(lit);
            b.PerLightPasses();
            b.Finish();
        }
    });
}

// The baseline: subtracting its time from either of the other two leaves the cost of the lighting.
void BM_NoLights(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) {
        b->Frame(false);
        b->Finish();
    }
    b->manager->ResetFrame();
}

void BM_Tiled(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) {
        b->Frame(true);
        b->Finish();
    }
    b->manager->ResetFrame();
}

void BM_PerLight(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) {
        // The frame is unlit here, otherwise the tiled evaluation would be timed along with the
        // passes.
        b->Frame(false);
        b->PerLightPasses();
        b->Finish();
    }
    b->manager->ResetFrame();
}

// Wall-clock time is what counts, because the CPU spends part of each iteration waiting for the
// GPU.
BENCHMARK(BM_NoLights)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument only puts the light count into the printed name; the functions don't read it, so a
// different count has to come from kLights.
BENCHMARK(BM_Tiled)->Arg(kLights)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PerLight)->Arg(kLights)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);

// The passes over a deferred layer's surfaces on llvmpipe at 1920 x 1080,
// each against the floor of one full-screen RGBA16F copy pass:
//   Floor       every texel of an RGBA16F target read once and written once
//               into another (bench/shaders/CopyPass.fx);
//   Grid        "Grid" rewriting the layer's RGBA16F G-buffer colour target
//               (positions rebuilt from depth, the grid transform, the
//               object mask);
//   Gradient3D  "Gradient 3D", radial, into the same target.
// Each iteration waits for the GPU (a one-texel read-back of the output).
#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfx/Gradient3DPostProcessNode.h"
#include "fwd/postfx/GridPostProcessNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/Resource.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

// Times full-screen passes that rewrite the colour target of one 1920 x 1080 deferred layer. The
// rows get their Bench through g_bench, so the layer, its targets and the post nodes are built by
// Create() and carried from row to row. Time() runs a pass once untimed, then times the pass
// together with a read-back of its result. A pass leaves its output in layer->m_colourTarget,
// which is both the next pass's input and the texture waited on.
constexpr uint32_t kWidth = 1920, kHeight = 1080;

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Fwd::RenderLayer> layer;
    std::unique_ptr<Fwd::GridPostProcessNode> grid;
    std::unique_ptr<Fwd::Gradient3DPostProcessNode> gradient;
    Core::Ref<Fwd::BaseShader> copy;
    Core::Ref<Fwd::BaseGeometry> triangle;
    Core::Ref<D3D11::Texture> staging;

    D3D11::RenderTargetCache& Cache() { return *device->GetRenderTargetCache(); }

    bool Create()
    {
        // The base must come up first, because the rest of Create uses its device, context and
        // manager.
        if (!CreateRenderer()) return false;
        context->m_frameWidth = int32_t(kWidth);
        context->m_frameHeight = int32_t(kHeight);
        context->m_cameraPosition = Core::Vector3(0, 0, -5);
        context->UpdateViewMatrices();
        layer = std::make_unique<Fwd::RenderLayer>();
        layer->m_deferred = true;
        layer->m_ownDepthBuffer = true;
        // The targets come from the device's cache and are held as raw pointers, so they have to
        // go back through ReleaseTargets or UnlockRenderTarget rather than delete.
        layer->m_colourTarget = Cache().GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        layer->m_normalTarget = Cache().GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        layer->m_depthStencil = Cache().GetDepthStencil(kWidth, kHeight, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        if (!layer->m_colourTarget || !layer->m_normalTarget || !layer->m_depthStencil) return false;
        layer->m_colourTarget->Clear(0.5f, 0.6f, 0.7f, 1.0f / 255.0f);
        // One depth over the whole target, so positions rebuilt from it vary only with the pixel's
        // place on screen.
        layer->m_depthStencil->Clear(0.5f);
        manager->m_deferredShading = true;
        // The manager gets a plain pointer while the unique_ptr keeps ownership, so the layer must
        // outlive the manager's use of it.
        manager->AddRenderLayer(layer.get());
        context->m_currentRenderLayer = layer.get();

        grid = std::make_unique<Fwd::GridPostProcessNode>();
        grid->m_lineWidth.SetValue(0.1f);
        grid->m_contrast.SetValue(0.5f);
        gradient = std::make_unique<Fwd::Gradient3DPostProcessNode>();
        gradient->m_mode = Fwd::Gradient3DPostProcessNode::kRadial;
        gradient->m_outerRange.SetValue(10.0f);
        gradient->m_falloffPower.SetValue(1.0f);
        gradient->m_blendAmount.SetValue(1.0f);

        std::ifstream in(TessTest::BenchShaderDir() + "/CopyPass.fx", std::ios::binary);
        // A missing file gives an empty string, which the source.empty() test below turns into a
        // failure. The extra parentheses keep this line from being parsed as a function
        // declaration.
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Fwd::ShaderInclude include;
        copy.Reset(new Fwd::BaseShader());
        if (source.empty() ||
            !copy->CreateFromSource("CopyPass.fx", source.c_str(), source.size(), &include, nullptr, 0))
            return false;
        triangle.Reset(Fwd::CreateFullScreenTriangleGeometry());
        staging.Reset(new D3D11::Texture());
        // The format matches the colour target's, since a texel copy does not convert between
        // formats.
        return triangle && staging->CreateStaging(1, 1, Gpu::FORMAT_R16G16B16A16_FLOAT);
    }

    // Order matters: the manager is released while the layer it points to still exists, the
    // layer's targets go back while the device is open, and the device closes last. Create can
    // stop before layer or device exists, hence the two tests.
    ~Bench()
    {
        grid.reset();
        gradient.reset();
        copy.Reset();
        triangle.Reset();
        ReleaseManager();
        if (layer) layer->ReleaseTargets();
        layer.reset();
        staging.Reset();
        if (device) device->Close();
    }

    // Draw calls can return before their pixels are written; reading back from the pass's own
    // output makes the timing cover the rendering as well as the submission.
    void Wait(D3D11::RenderTarget* target) { TessBench::WaitForGpu(*staging, *target->GetTexture(), true); }

    // The copy of the colour target into a new one, which takes its place.
    void CopyPass()
    {
        D3D11::RenderTarget* source = layer->m_colourTarget;
        // A pass cannot sample the texture it is writing, so the copy needs a second target while
        // the source stays locked.
        D3D11::RenderTarget* target = Cache().GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        if (!target || !device->PushRenderTargets(&target, 1, nullptr, false)) return;
        copy->SetTexture("COPYSOURCE", source->GetTexture());
        copy->SetTechnique(copy->GetTechnique("Copy"));
        triangle->Render(context.get(), copy.Get());
        device->PopRenderTargets();
        // Unbinds the source before it is unlocked, so the shader no longer refers to a texture
        // that the cache may hand out as a later target.
        copy->SetTexture("COPYSOURCE", nullptr);
        Cache().UnlockRenderTarget(source);
        // The layer now holds the new target, and the next call copies from it.
        layer->m_colourTarget = target;
    }
};

Bench* g_bench = nullptr;

template <class Work> void Time(benchmark::State& state, Work work)
{
    Bench* b = TessBench::GetShared(g_bench, state, [](Bench&) {});
    if (!b || !b->layer || !b->layer->m_colourTarget) return;
    // This untimed run and its wait keep first-use costs and work still queued out of the first
    // timed iteration.
    work(*b);
    b->Wait(b->layer->m_colourTarget);
    for (auto _ : state) {
        work(*b);
        // The pointer is read again after each pass because CopyPass replaces it; one saved before
        // the loop would name a target already given back.
        b->Wait(b->layer->m_colourTarget);
    }
}

void Floor(benchmark::State& state)
{
    Time(state, [](Bench& b) { b.CopyPass(); });
}

void Grid(benchmark::State& state)
{
    Time(state, [](Bench& b) { b.grid->ApplyPostProcess(b.context.get(), b.manager); });
}

void Gradient3D(benchmark::State& state)
{
    Time(state, [](Bench& b) { b.gradient->ApplyGradient(b.context.get(), b.manager); });
}

// Wall time is used because llvmpipe rasterises on worker threads, whose work the calling thread's
// CPU time would miss.
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Gradient3D)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv)
{
    return TessBench::RunBenchmarks(argc, argv, g_bench);
}

TESS_BENCH_SUITE_MAIN(RunSuite);

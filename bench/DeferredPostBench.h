#pragma once

// What the deferred-pass benchmarks share: a 1920 x 1080 deferred frame (a
// floor filling the view with two raised slabs, orthographic camera) whose
// G-buffer pass runs a step at 25,000, after the light accumulation, while
// the layer's tiles exist; and the floor the steps are judged against, one
// full-screen RGBA16F copy pass (bench/shaders/CopyPass.fx: every texel of
// one target read once and written once into another). Each timed
// iteration waits for the GPU (a one-texel read-back of the copy's target).

#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfx/HDAONode.h"
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace TessBench {

struct DeferredPostBench : BenchRenderer {
    static constexpr uint32_t kWidth = 1920, kHeight = 1080;
    using Step = std::function<void(Tessarine::Fwd::RenderContext*, Tessarine::Fwd::RenderManager*)>;

    // Runs a step from inside the G-buffer pass, after the light
    // accumulation.
    class StepJob : public Tessarine::Fwd::RenderJob {
    public:
        int32_t GetPriority() override { return 25000; }
        void Execute(Tessarine::Fwd::RenderContext* context, Tessarine::Fwd::RenderManager* manager) override
        {
            if (m_step) m_step(context, manager);
        }
        Step m_step;
    };

    std::unique_ptr<Tessarine::Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Tessarine::Fwd::RenderLayer> layer;
    std::vector<Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer>> buffers;
    Tessarine::Core::Ref<Tessarine::Fwd::BaseGeometry> scene{new Tessarine::Fwd::BaseGeometry()};
    Tessarine::Core::Ref<Tessarine::Fwd::BaseGeometry> triangle;
    Tessarine::Fwd::MaterialShadingState material;
    Tessarine::Fwd::MeshRenderData mesh;
    Tessarine::Core::Ref<StepJob> job{new StepJob()};
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> copy;
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> staging;
    Tessarine::D3D11::RenderTarget* source = nullptr;
    Tessarine::D3D11::RenderTarget* destination = nullptr;

    // The renderer, the scene (lit material) and the copy; false when any
    // is missing.
    bool CreateFrame()
    {
        namespace Gpu = Tessarine::Platform::Gpu;
        using Tessarine::D3D11::StructuredBuffer;
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Tessarine::Scenegraph::BaseCameraNode>();
        camera->m_projection.m[2][2] = 0.1f;
        layer = std::make_unique<Tessarine::Fwd::RenderLayer>();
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
            auto* b = new StructuredBuffer();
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

        std::ifstream in(TessTest::BenchShaderDir() + "/CopyPass.fx", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Tessarine::Fwd::ShaderInclude include;
        copy.Reset(new Tessarine::Fwd::BaseShader());
        if (text.empty() || !copy->CreateFromSource("CopyPass.fx", text.c_str(), text.size(), &include, nullptr, 0))
            return false;
        triangle.Reset(Tessarine::Fwd::CreateFullScreenTriangleGeometry());
        Tessarine::D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
        source = cache->GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        destination = cache->GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        staging.Reset(new Tessarine::D3D11::Texture());
        return triangle && source && destination && staging->CreateStaging(1, 1, Gpu::FORMAT_R16G16B16A16_FLOAT);
    }

    // Releases what the frame holds; the nodes that borrowed from the
    // renderer go first (the owner's destructor).
    void ReleaseFrame()
    {
        ReleaseManager();
        Tessarine::Fwd::PostEffectPasses::GiveBack(source);
        Tessarine::Fwd::PostEffectPasses::GiveBack(destination);
        source = destination = nullptr;
        copy.Reset();
        triangle.Reset();
        layer.reset();
        buffers.clear();
        scene.Reset();
        staging.Reset();
        if (device) device->Close();
    }

    // One deferred frame whose G-buffer pass runs the step at 25,000.
    void Frame(Step step)
    {
        context->BeginFrame();
        context->m_frameWidth = kWidth;
        context->m_frameHeight = kHeight;
        context->m_renderManager = manager;
        context->m_camera = camera.get();
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -5);
        context->UpdateViewMatrices();
        manager->ResetFrame();
        for (int32_t type : {-5, 1}) {
            Tessarine::Fwd::RenderPass* pass = manager->GetOrCreateRenderPass(type);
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

    // The floor: the source target copied into the destination.
    void Copy(Tessarine::Fwd::RenderContext* c)
    {
        copy->SetTexture("COPYSOURCE", source->GetTexture());
        Tessarine::Fwd::PostEffectPasses::DrawPass(copy.Get(), "Copy", triangle.Get(), c, &destination, 1);
        copy->SetTexture("COPYSOURCE", nullptr);
    }

    void Wait() { WaitForGpu(*staging, *destination->GetTexture(), true); }

    // Times `work` inside one frame's G-buffer pass; the copy follows it, so
    // that the wait (which reads the copy's target) comes after the work.
    // Returns the wall time of an iteration in milliseconds (0 without a
    // frame).
    double RunInFrame(benchmark::State& state, const Step& work, bool copyAfter = true)
    {
        if (!manager) return 0.0;
        double ms = 0.0;
        Frame([&](Tessarine::Fwd::RenderContext* c, Tessarine::Fwd::RenderManager* m) {
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                work(c, m);
                if (copyAfter) Copy(c);
                Wait();
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            ms = state.iterations() > 0 ? took.count() / double(state.iterations()) : 0.0;
        });
        return ms;
    }
};

// The two ambient occlusions, set for the frame's scale: hemisphere points
// within 0.05 of a slot, occluders counted within 1.
struct AmbientOcclusionNodes {
    std::unique_ptr<Tessarine::Fwd::ScreenSpaceAmbientOcclusionNode> ssao;
    std::unique_ptr<Tessarine::Fwd::HDAONode> hdao;

    bool Create()
    {
        ssao = std::make_unique<Tessarine::Fwd::ScreenSpaceAmbientOcclusionNode>();
        ssao->m_blurSize.SetValue(0.05f);
        ssao->m_zBias.SetValue(0.01f);
        ssao->m_maxRayDistance.SetValue(1.0f);
        hdao = std::make_unique<Tessarine::Fwd::HDAONode>();
        hdao->m_intensity.SetValue(1.0f);
        hdao->m_normalScale.SetValue(0.1f);
        hdao->m_rejectRadius.SetValue(1.0f);
        hdao->m_acceptRadius.SetValue(0.01f);
        hdao->m_acceptAngle.SetValue(10.0f);
        return ssao->CurrentEffect() && hdao->CurrentEffect();
    }
    // Before the frame's device goes.
    void Release()
    {
        ssao.reset();
        hdao.reset();
    }
};

} // namespace TessBench

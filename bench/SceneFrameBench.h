#pragma once

// What the whole-frame benchmarks share: a 640 x 360 frame seen by a plain
// camera, with one directional light and a layer of its own depth buffer in
// the colour and depth passes; the frame's operations and passes run, and
// the wait for the GPU through a one-texel read of the layer.

#include "BenchRenderer.h"
#include "core/math/Vector3.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace TessBench {

struct SceneFrameBench : BenchRenderer {
    static constexpr uint32_t kWidth = 640, kHeight = 360;

    std::unique_ptr<Tessarine::Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Tessarine::Fwd::RenderLayer> layer;
    Tessarine::D3D11::Texture* staging = nullptr;

    // The renderer, the camera and the layer; false when no device can be
    // made.
    bool CreateSceneRenderer()
    {
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Tessarine::Scenegraph::BaseCameraNode>();
        camera->m_projection.m[0][0] = float(kHeight) / float(kWidth);
        camera->m_projection.m[2][2] = 0.1f;
        layer = std::make_unique<Tessarine::Fwd::RenderLayer>();
        return true;
    }
    // The layer and the read-back go (after ReleaseManager, before the
    // device closes).
    void ReleaseScene()
    {
        layer.reset();
        if (staging) staging->Release();
        staging = nullptr;
    }

    // A fresh frame: the camera's matrices, a white light along
    // lightDirection and the layer in both passes.
    void BeginFrame(const Tessarine::Core::Vector3& lightDirection)
    {
        context->BeginFrame();
        context->m_frameWidth = kWidth;
        context->m_frameHeight = kHeight;
        context->m_renderManager = manager;
        context->m_camera = camera.get();
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->UpdateViewMatrices();
        Tessarine::Scenegraph::LightRecord light;
        light.direction = lightDirection;
        light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 1;
        context->m_lights.PushBack(light);
        manager->ResetFrame();
        for (int32_t type : {0, 1}) {
            Tessarine::Fwd::RenderPass* pass = manager->GetOrCreateRenderPass(type);
            pass->m_allLayers = 1;
            pass->m_clearFlags = type == 0 ? 1 : 0;
        }
        layer->m_ownDepthBuffer = true;
        manager->AddRenderLayer(layer.get());
    }

    void Run()
    {
        manager->RenderPreRenderOperations(context.get());
        manager->ExecuteRenderPasses(context.get());
        manager->RenderPostRenderOperations(context.get());
    }

    // Waits for the GPU so that a frame's time includes its draws.
    void Finish() { WaitForLayer(*layer, staging, kWidth, kHeight); }
};

// The body of a frame benchmark: each iteration queue() then the frame run
// (and waited for with finish); the manager's frame emptied afterwards.
template <class Queue>
void TimeFrames(benchmark::State& state, SceneFrameBench& b, Queue queue, bool finish = true)
{
    for (auto _ : state) {
        queue();
        b.Run();
        if (finish) b.Finish();
    }
    b.manager->ResetFrame();
}

} // namespace TessBench

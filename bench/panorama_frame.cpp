// One 360-degree frame against six single-view frames of the same scene:
// 600 small boxes on a sphere of radius 5 around the camera, deferred, one
// directional light, 512 x 512 per cube face.
//   Panorama   the panorama camera: the six faces rendered in one pass of
//              the multi-view record (a 2048 x 1024 grid of tiles), then
//              converted into an equirectangular 1024 x 512 image.
//   SixViews   six frames through a 90-degree camera, one per cube face,
//              each with its own traversal, preparation and passes.
// Argument 1 draws the boxes; 0 queues boxes of no vertices, so that the
// frames carry the engine's own work without the rasteriser's; 2 stops
// after the traversal side (queueing the elements against every view and
// PrepareFrame: sorting, batches, lights), with no GL call at all. The CPU
// column is the main thread's time (llvmpipe's rasteriser threads are not
// counted, but what the driver does on the calling thread, such as clearing
// targets, is). Aim: the engine's CPU time per frame of Panorama at most
// half of SixViews.
#include "core/system/Ref.h"
#include "BenchRenderer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/cameras/PanoramaCameraNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/cameras/CubeFaceView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr int kBoxes = 600;
constexpr uint32_t kFace = 512;
constexpr uint32_t kPanoramaWidth = 1024, kPanoramaHeight = 512;

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> faceCamera;
    std::unique_ptr<Fwd::PanoramaCameraNode> panorama;
    std::unique_ptr<Fwd::RenderLayer> layer;
    Scenegraph::Node owner;
    D3D11::StructuredBuffer* positions = nullptr;
    D3D11::StructuredBuffer* normals = nullptr;
    D3D11::StructuredBuffer* indices = nullptr;
    Core::Ref<Fwd::BaseGeometry> boxOwner{new Fwd::BaseGeometry()}, emptyOwner{new Fwd::BaseGeometry()};
    Fwd::BaseGeometry &box = *boxOwner, &empty = *emptyOwner;
    Fwd::MaterialShadingState material;
    std::vector<Fwd::MeshRenderData> boxes, emptyBoxes;
    std::vector<Core::Matrix44> worlds;
    D3D11::Texture* staging = nullptr;
    uint32_t stagingWidth = 0, stagingHeight = 0;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        faceCamera = std::make_unique<Scenegraph::BaseCameraNode>();
        faceCamera->m_projection.SetPerspectiveFovLH(1.5707964f, 1.0f, 0.1f, 100.0f);
        panorama = std::make_unique<Fwd::PanoramaCameraNode>();
        panorama->m_cubeFaceResolution = int32_t(kFace);
        layer = std::make_unique<Fwd::RenderLayer>();
        // A box of 0.2 around its centre: eight corners, twelve triangles.
        std::vector<float> corners, cornerNormals;
        for (int i = 0; i < 8; ++i) {
            const float c[3] = {(i & 1) ? 0.1f : -0.1f, (i & 2) ? 0.1f : -0.1f, (i & 4) ? 0.1f : -0.1f};
            corners.insert(corners.end(), {c[0], c[1], c[2], 1});
            cornerNormals.insert(cornerNormals.end(), {c[0] * 5.77f, c[1] * 5.77f, c[2] * 5.77f, 0});
        }
        const uint32_t triangles[] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                                      1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7};
        positions = new D3D11::StructuredBuffer();
        normals = new D3D11::StructuredBuffer();
        indices = new D3D11::StructuredBuffer();
        if (!positions->Create(8, 16, false, false, corners.data()) ||
            !normals->Create(8, 16, false, false, cornerNormals.data()) ||
            !indices->Create(36, 4, false, false, triangles))
            return false;
        box.m_positions = empty.m_positions = positions;
        box.m_normals = empty.m_normals = normals;
        box.m_indices = empty.m_indices = indices;
        box.m_vertexCount = 8;
        box.m_indexCount = 36;
        empty.m_vertexCount = 0;
        empty.m_indexCount = 0;
        const float lo[3] = {-0.1f, -0.1f, -0.1f}, hi[3] = {0.1f, 0.1f, 0.1f};
        box.SetBounds(lo, hi);
        empty.SetBounds(lo, hi);
        material.m_lit = 1;
        material.m_colour[0] = 0.8f;
        material.m_colour[1] = 0.6f;
        material.m_colour[2] = 0.3f;
        boxes.resize(kBoxes);
        emptyBoxes.resize(kBoxes);
        // Spread evenly over the sphere (a Fibonacci spiral).
        for (int i = 0; i < kBoxes; ++i) {
            const float y = 1.0f - 2.0f * (float(i) + 0.5f) / kBoxes, r = std::sqrt(1.0f - y * y);
            const float phi = 2.39996323f * float(i);
            Core::Matrix44 world;
            world.SetTranslation(5.0f * r * std::cos(phi), 5.0f * y, 5.0f * r * std::sin(phi));
            worlds.push_back(world);
            for (auto* list : {&boxes, &emptyBoxes}) (*list)[size_t(i)].m_material = &material;
            boxes[size_t(i)].m_geometry = &box;
            emptyBoxes[size_t(i)].m_geometry = &empty;
        }
        return true;
    }

    ~Bench()
    {
        ReleaseManager();
        layer.reset();
        panorama.reset();
        if (staging) staging->Release();
        for (D3D11::StructuredBuffer* b : {positions, normals, indices})
            if (b) b->Release();
        if (device) device->Close();
    }

    // One deferred frame of the boxes through the camera, which writes its
    // views (a panorama: the six faces) before the boxes are queued.
    void Frame(Scenegraph::BaseCameraNode* camera, uint32_t width, uint32_t height,
               std::vector<Fwd::MeshRenderData>& list, bool execute)
    {
        context->BeginFrame();
        context->m_frameWidth = width;
        context->m_frameHeight = height;
        context->m_renderManager = manager;
        context->m_camera = camera;
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->m_cameraPosition = Core::Vector3(0, 0, 0);
        context->UpdateViewMatrices();
        Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Core::Vector3(0.3f, -1.0f, 0.5f);
        light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 1;
        context->m_lights.PushBack(light);
        manager->ResetFrame();
        manager->m_deferredShading = true;
        for (int32_t type : {-5, 1}) {
            Fwd::RenderPass* pass = manager->GetOrCreateRenderPass(type);
            pass->m_allLayers = 1;
            pass->m_clearFlags = type == -5 ? 7 : 0;
        }
        layer->m_ownDepthBuffer = true;
        layer->m_deferred = true;
        layer->m_compositeKey = -1000000.0f;
        context->m_sourceViewState.Reset();
        camera->PrepareFrame(context.get());
        context->m_activeViewState = context->m_sourceViewState;
        layer->m_viewState = context->m_sourceViewState;
        manager->AddRenderLayer(layer.get());
        context->m_currentRenderLayer = layer.get();
        context->m_currentNode = &owner;
        for (int i = 0; i < kBoxes; ++i) {
            context->m_world = worlds[size_t(i)];
            context->UpdateWorldMatrices();
            manager->AddMeshRenderElement(context.get(), &list[size_t(i)]);
        }
        manager->PrepareFrame(context.get());
        if (!execute) return;
        manager->RenderPreRenderOperations(context.get());
        manager->ExecuteRenderPasses(context.get());
        manager->RenderPostRenderOperations(context.get());
        Finish();
    }

    // Waits for the GPU so that a frame's time includes all of its work.
    void Finish()
    {
        D3D11::RenderTarget* composed = layer->GetCompositionBuffer();
        if (!composed) return;
        const uint32_t w = composed->GetWidth(), h = composed->GetHeight();
        if (!staging || stagingWidth != w || stagingHeight != h) {
            if (staging) staging->Release();
            staging = new D3D11::Texture();
            staging->CreateStaging(w, h, Gpu::FORMAT_R8G8B8A8_UNORM);
            stagingWidth = w;
            stagingHeight = h;
        }
        TessBench::WaitForGpu(*staging, *composed->GetTexture());
    }

    void Panorama(std::vector<Fwd::MeshRenderData>& list, bool execute = true)
    {
        panorama->SetAspectRatio(float(kPanoramaWidth) / float(kPanoramaHeight));
        Frame(panorama.get(), kPanoramaWidth, kPanoramaHeight, list, execute);
    }
    void SixViews(std::vector<Fwd::MeshRenderData>& list, bool execute = true)
    {
        for (int32_t f = 0; f < 6; ++f) {
            faceCamera->m_view = Scenegraph::CubeFaceView(f);
            Frame(faceCamera.get(), kFace, kFace, list, execute);
        }
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Effects and permutations compiled once, outside the measured frames.
        for (auto* list : {&b.boxes, &b.emptyBoxes}) {
            b.Panorama(*list);
            b.SixViews(*list);
        }
    });
}

std::vector<Fwd::MeshRenderData>& ListOf(Bench* b, int64_t mode) { return mode == 1 ? b->boxes : b->emptyBoxes; }

void BM_Panorama(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) b->Panorama(ListOf(b, state.range(0)), state.range(0) != 2);
    b->manager->ResetFrame();
}

void BM_SixViews(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) b->SixViews(ListOf(b, state.range(0)), state.range(0) != 2);
    b->manager->ResetFrame();
}

BENCHMARK(BM_Panorama)->Arg(2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixViews)->Arg(2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

/*
 * Draws the scene around one probe into a borrowed six-slice cube, pre-integrates it into a second
 * cube and reduces that to the probe's coefficients. GameplayProbeCapture::Capture runs the steps
 * in order, and a step that fails stops the ones after it, so the coefficients are touched only by
 * the last. Both cubes come from the device's render target cache and stay with the object until
 * the next Capture, a Release or its destruction.
 */
#include "fwd/lights/GameplayProbeCapture.h"

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "core/system/Ref.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/TextureArray.h"
#include "fwd/lights/GameplayLightProbes.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/CubeFaceView.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr int32_t kFace = int32_t(GameplayLightProbeList::kCubeSize);

D3D11::TextureArray* BorrowCube()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // Four 32-bit floats per texel in six slices is the layout that PreIntegrateProbe and
    // ComputeProbeHarmonics work on.
    return cache ? cache->GetTextureArray(kFace, kFace, 6, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                          Gpu::FORMAT_R32G32B32A32_FLOAT, false, 1, false, 0, 0)
                 : nullptr;
}

void GiveBack(D3D11::TextureArray*& cube)
{
    // The pointer is cleared even when the device or its cache is gone, so a cube is not handed
    // back twice.
    if (cube)
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache()) cache->UnlockTextureArray(cube);
    cube = nullptr;
}

Core::Ref<BaseShader> g_probeEffect;

} // namespace

bool CaptureProbeCube(RenderContext* context, RenderManager* manager, const float position[3],
                      D3D11::TextureArray* cube)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // Checked before the context is changed or a depth buffer borrowed, so these early returns
    // have nothing to undo.
    if (!context || !manager || !cache || !cube || cube->GetSliceRenderTargetCount() < 6) return false;
    D3D11::DepthStencil* depth = cache->GetDepthStencil(kFace, kFace, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    if (!depth) return false;
    RenderContextMatrixScope matrices(context);
    context->m_camera = nullptr;
    context->m_activeViewState.Reset();
    Core::Matrix44 projection;
    // 1.57079633 radians is 90 degrees; with an aspect of 1 the six views meet at their edges and
    // cover every direction once.
    projection.SetPerspectiveFovLH(1.57079633f, 1.0f, 0.005f, 1000.0f);
    Core::Matrix44 toProbe;
    // Moves the probe to the origin: for a probe at (3, 2, 5), the world point (4, 2, 5) becomes
    // (1, 0, 0) before the face's turn is applied.
    toProbe.SetTranslation(-position[0], -position[1], -position[2]);
    const Core::Vector3 savedEye = context->m_cameraPosition;
    context->m_cameraPosition = Core::Vector3(position[0], position[1], position[2]);
    for (uint32_t f = 0; f < 6; ++f) {
        D3D11::RenderTarget* slice = cube->GetSliceRenderTarget(f);
        if (!slice) continue;
        slice->Clear(0, 0, 0, 0);
        // One depth buffer serves all six faces, so the depths of the previous face have to go
        // first.
        depth->Clear(1.0f);
        // The face's view: the cube-map face turned about the probe.
        context->m_view = toProbe * Scenegraph::CubeFaceView(int32_t(f));
        context->m_projection = projection;
        context->UpdateViewMatrices();
        // A slice that cannot be bound keeps its cleared zeros, and skipping here keeps each pop
        // paired with a successful push.
        if (!device->PushRenderTargets(&slice, 1, depth, false)) continue;
        Gpu::Viewport viewport{};
        viewport.Width = viewport.Height = float(kFace);
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
        for (int32_t pass = 0; pass <= 1; ++pass)
            if (manager->GatherPassElements(context, pass) > 0) manager->RenderBufferedDrawcalls(context, pass);
        device->PopRenderTargets();
    }
    context->m_cameraPosition = savedEye;
    cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    return true;
}

GameplayProbeCapture::~GameplayProbeCapture() { Release(); }

BaseShader* GameplayProbeCapture::GetProbeEffect()
{
    if (!g_probeEffect && D3D11::RenderDevice::GetInstance())
        g_probeEffect = BaseShader::CreateFromEmbedded("GameplayProbeShader.fx");
    return g_probeEffect.Get();
}

void GameplayProbeCapture::Release()
{
    GiveBack(m_cube);
    GiveBack(m_preIntegrated);
    m_capturedProbe = -1;
}

bool GameplayProbeCapture::Capture(RenderContext* context, RenderManager* manager, GameplayLightProbeList& probes,
                                   int32_t index, BaseShader* effect)
{
    if (index < 0 || size_t(index) >= probes.m_probes.size() || !context) return false;
    if (!effect) effect = GetProbeEffect();
    if (!effect) return false;
    // Comes after the index and effect checks, so a refused call leaves the last capture's cubes
    // in place for the previews.
    Release();
    m_capturedProbe = index;
    m_cube = BorrowCube();
    m_preIntegrated = BorrowCube();
    if (!m_cube || !m_preIntegrated) return false;
    if (!CaptureProbeCube(context, manager, probes.m_probes[size_t(index)].m_position, m_cube)) return false;
    if (!GameplayLightProbeList::PreIntegrateProbe(effect, m_cube, m_preIntegrated)) return false;
    return probes.ComputeProbeHarmonics(*context, effect, m_preIntegrated, index);
}

} // namespace Tessarine::Fwd

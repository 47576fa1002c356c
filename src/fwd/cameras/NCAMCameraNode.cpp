/*
 * Mixes a tracking system's live pictures into the rendered layer and draws the camera's symbol
 * and frustum in the editor. Render does no drawing itself: it queues a job on a pass, and that
 * job later calls back into CompositeTrackedVideo. ResolveRenderLayer is a separate step that
 * warps the finished layer into a borrowed target and swaps it in. Both drawing steps ask for
 * valid tracking data first and use the same effect, which is either the override or a built-in
 * one shared between cameras and loaded once a device exists.
 */
#include "fwd/cameras/NCAMCameraNode.h"

#include "core/system/NCAMManager.h"
#include "core/system/NotAvailableNotice.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/NCAMHandler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/cameras/CameraNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_ncamEffect = nullptr;

// The tracking handler when tracking instance 0 delivers data. Without a
// tracking system the camera says so (once a process).
D3D11::NCAMHandler* ReadyTracking()
{
    Core::NCAMManager* manager = Core::NCAMManager::GetManager();
    D3D11::NCAMHandler* handler = D3D11::NCAMHandler::GetInstance();
    if (!manager || !handler || manager->GetInstanceCount() <= 0) {
        Core::SayNotAvailableOnce(Core::NotAvailable::TrackingCamera);
        return nullptr;
    }
    // An instance that exists but is not valid gives null without the notice, since a tracking
    // system is present and only its data is lacking.
    Core::NCAMManager::BaseNCAMInstance* instance = manager->GetInstance(0);
    return instance && instance->IsValid() ? handler : nullptr;
}

// The context's layer, else the manager's first; null without layers.
RenderLayer* CurrentLayer(RenderContext* context, RenderManager* manager)
{
    // The manager's first layer has to exist even when the context names a layer of its own.
    if (!context || !manager || manager->GetRenderLayerCount() <= 0 || !manager->GetRenderLayer(0)) return nullptr;
    return context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
}

} // namespace

void NCAMPreRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_camera) m_camera->CompositeTrackedVideo(context, manager);
}

NCAMCameraNode::NCAMCameraNode()
{
    m_job = new NCAMPreRenderJob(this);
    AcquireEffect();
}

void NCAMCameraNode::AcquireEffect()
{
    // A camera made before the device takes it when it first draws.
    if (m_builtInEffect || m_effectAcquired || !D3D11::RenderDevice::GetInstance()) return;
    // Set before the load, so that a load that fails is not tried again on each draw.
    m_effectAcquired = true;
    m_builtInEffect = TakeShared(g_ncamEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
}

NCAMCameraNode::~NCAMCameraNode()
{
    if (m_job) {
        // If a pass still holds the job after the camera is gone, the cleared pointer makes
        // Execute do nothing instead of calling into a destroyed object.
        m_job->m_camera = nullptr;
        m_job->Release();
    }
    if (m_overrideEffect) m_overrideEffect->Release();
    ReleaseShared(m_builtInEffect, g_ncamEffect);
    if (m_editorRenderer) m_editorRenderer->Release();
}

void NCAMCameraNode::SetOverrideEffect(BaseShader* effect)
{
    if (effect == m_overrideEffect) return;
    // The new reference is taken before the old one is dropped; setting the same effect again has
    // already returned and changes no count.
    if (effect) effect->AddRef();
    if (m_overrideEffect) m_overrideEffect->Release();
    m_overrideEffect = effect;
}

BaseShader* NCAMCameraNode::GetEffect() const { return m_overrideEffect ? m_overrideEffect : m_builtInEffect; }

void NCAMCameraNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context) return;
    if (!m_editorRenderer) m_editorRenderer = new EditorObjectRenderer();
    // Looking through this camera, its own symbol and frustum are left out of the picture.
    if (!m_editorRenderer || context->m_camera == this) return;
    m_editorRenderer->DrawPart(context, m_worldMatrix, kSymbolPart, false, 1);

    float aspect = 1.0f;
    if (m_lockAspectRatio) {
        aspect = m_aspectRatio.GetValue();
    } else if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        const Platform::Gpu::Viewport& viewport = device->GetViewport();
        if (viewport.Width > 0.0f && viewport.Height > 0.0f) aspect = viewport.Width / viewport.Height;
    }
    // The negated comparison turns away NaN as well as zero and negative ratios.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return;
    float scale[3];
    CameraViewportDrawing::FrustumScale(m_currentFieldOfView, aspect, false, scale);
    // A scale that is not finite, or is huge, would make a useless outline. The symbol is drawn by
    // now, so an extreme field of view costs the outline alone.
    if (!std::isfinite(scale[0]) || !std::isfinite(scale[1]) || std::fabs(scale[1]) > 1.0e6f) return;
    Core::Matrix44 matrix;
    matrix.SetScale(scale[0], scale[1], scale[2]);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.7f};
    m_editorRenderer->DrawFrustumOutline(context, matrix * m_worldMatrix, colour);
}

void NCAMCameraNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager || context->m_camera != this || !m_job) return;
    RenderPass* pass = manager->GetRenderPass(kCompositePass);
    if (!pass) pass = manager->GetRenderPass(kFallbackPass);
    if (pass) pass->AddPostRenderJob(m_job);
}

void NCAMCameraNode::CompositeTrackedVideo(RenderContext* context, RenderManager* manager)
{
    D3D11::NCAMHandler* handler = ReadyTracking();
    // Tracking is looked up before the setting is tested, so the notice can appear even with the
    // colour data switched off.
    if (!context || !m_useColourData || !handler) return;
    AcquireEffect();
    BaseShader* effect = GetEffect();
    if (!effect) return;
    D3D11::Texture* colour = handler->GetTexture(D3D11::NCAMHandler::kColourSlot);
    D3D11::Texture* depth = handler->GetTexture(D3D11::NCAMHandler::kDepthSlot);
    effect->SetTexture("RENDEREDIMAGE", colour);
    effect->SetTexture("DEPTHIMAGE", depth);

    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Remembers whether a target was really pushed, so that the pop matches. Without a layer or
    // composition buffer the draw goes to whatever targets are already bound.
    bool pushed = false;
    if (RenderLayer* layer = CurrentLayer(context, manager); layer && device) {
        D3D11::RenderTarget* target = layer->GetCompositionBuffer();
        if (target) pushed = device->PushRenderTargets(&target, 1, layer->GetDepthStencil(context), false);
    }
    if (colour) {
        // Compositing by distance needs both the setting and a depth image; lacking either, the
        // plain colour technique is used.
        const char* technique = depth && m_useDepthData ? "CompositeColourWithDepth" : "CompositeColour";
        if (effect->GetTechnique(technique)) {
            BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
            effect->DrawFullScreen(technique);
        }
    }
    if (pushed) device->PopRenderTargets();
    // The effect outlives this call and may be shared with other cameras, so the handler's
    // textures are taken off it again.
    effect->SetTexture("RENDEREDIMAGE", nullptr);
    effect->SetTexture("DEPTHIMAGE", nullptr);
}

void NCAMCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext,
                                        Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    RenderLayer* layer = CurrentLayer(context, manager);
    D3D11::NCAMHandler* handler = ReadyTracking();
    D3D11::Texture* map = handler ? handler->GetTexture(D3D11::NCAMHandler::kDistortionSlot) : nullptr;
    if (!m_useDistortData || !layer || !map) return;
    AcquireEffect();
    BaseShader* effect = GetEffect();
    if (!effect) return;
    D3D11::RenderTarget* source = layer->GetCompositionBuffer();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // Up to this point nothing has been borrowed or changed, so an early return leaves the layer's
    // image as it was.
    if (!source || !cache) return;

    D3D11::RenderTarget* output =
        cache->GetRenderTarget(int32_t(source->GetWidth()), int32_t(source->GetHeight()), source->GetFormat(), 1);
    if (!output) return;
    // A lent target holds whatever it last showed: what the warp leaves
    // undrawn (no technique) is transparent black, never stale pixels.
    output->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    device->PushRenderTargets(&output, 1, nullptr, false);
    Platform::Gpu::Viewport viewport{};
    viewport.Width = float(output->GetWidth());
    viewport.Height = float(output->GetHeight());
    viewport.MaxDepth = 1.0f;
    // Set after the push, so that it applies to the borrowed target and covers all of it.
    device->GetRenderTargetStack().SetViewport(viewport);
    if (effect->GetTechnique("UndistortImage")) {
        effect->SetTexture("RENDEREDIMAGE", source->GetTexture());
        effect->SetTexture("DISTORTIMAGE", map);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISTORTIMAGEINVSIZE")) {
            // The size of one texel of the map in UV units: a 1000 x 500 map gives 0.001 and
            // 0.002.
            const float inverseSize[2] = {1.0f / float(map->GetWidth()), 1.0f / float(map->GetHeight())};
            p->SetRawValue(inverseSize, sizeof(inverseSize));
        }
        effect->DrawFullScreen("UndistortImage");
        effect->SetTexture("RENDEREDIMAGE", nullptr);
        effect->SetTexture("DISTORTIMAGE", nullptr);
    }
    device->PopRenderTargets();
    // The source goes back to the cache after its texture is unbound and the targets are popped,
    // because the cache may then lend it out again. The output stays locked, since it takes the
    // source's place as the layer's composition buffer.
    cache->UnlockRenderTarget(source);
    layer->m_compositionBuffer = output;
}

} // namespace Tessarine::Fwd

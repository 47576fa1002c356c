/*
 * Drives one frame of a scene from the caller's time and frame size to the composed image.
 * RenderScene resets the shared render manager, copies the settings into it, creates the passes,
 * runs the processing nodes, sets up the camera, updates the node tree and then lets it render its
 * hierarchy. DrawFrame follows with the manager's pre-render operations, passes and post-render
 * operations, and the composition job puts the layers on the target. The manager is given the
 * address of the scene's own layer, so it has to be reset before the scene goes away.
 */
#include "fwd/Scene.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <cfloat>

namespace Tessarine::Fwd {

void LayerCompositionJob::Execute(RenderContext*, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Without a device or quad drawer nothing is composed, and the target stays as it was.
    D3D11::DrawTexturedQuad* quad = device ? device->GetQuadDrawer() : nullptr;
    if (!quad) return;
    bool first = true;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetSortedRenderLayer(i);
        D3D11::RenderTarget* composed = layer ? layer->GetCompositionBuffer() : nullptr;
        if (!composed || !layer->m_enabled) continue;
        const Core::Colour border(0, 0, 0, 0);
        // Only the first layer actually drawn may replace the target, and only at full alpha. If
        // layer 0 is disabled, layer 1 counts as first; at alpha 0.5 it is blended over the
        // existing contents instead.
        if (first && m_firstReplaces && layer->m_alpha >= 1.0f) {
            quad->DrawQuad(composed->GetTexture(), Core::Vector2(1, 1), Core::Vector2(0, 0), false, border);
        } else {
            quad->DrawQuadTransformed(composed->GetTexture(), Core::Matrix44(), Core::Colour(1, 1, 1, layer->m_alpha),
                                      0, border);
        }
        first = false;
    }
}

Scene::Scene()
    : m_backdropEmissiveness("Backdrop Emissiveness", 0.0f), m_backdropGlow("Backdrop Glow", 0.0f),
      m_layerAlpha("Layer Alpha", 1.0f), m_composition(new LayerCompositionJob())
{
    m_renderManager = RenderManager::Acquire();
    m_renderLayer.m_ownerNode = &m_root;
}

Scene::~Scene()
{
    // The picking target is locked in the device's cache, so it is unlocked there, not deleted.
    // With no device left, only the pointer is dropped.
    if (m_pickingBuffer) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            device->GetRenderTargetCache()->UnlockRenderTarget(m_pickingBuffer);
        m_pickingBuffer = nullptr;
    }
    if (m_renderManager) {
        // Reset comes before Release because the manager may still refer to m_renderLayer, which
        // is destroyed with the scene.
        m_renderManager->ResetFrame();
        m_renderManager->Release();
    }
}

void Scene::UpdateResources(RenderContext* context) { m_root.UpdateResources(context, nullptr); }

void Scene::EndFrame()
{
    if (m_renderManager) m_renderManager->ResetFrame();
}

// Needs a valid m_renderManager, which RenderScene checks. The scene layer is registered partway
// through, after its m_deferred flag is set.
void Scene::CreatePasses(RenderContext* context)
{
    RenderManager& m = *m_renderManager;
    auto create = [&](int32_t type, uint32_t clearFlags) {
        RenderPass* pass = m.GetOrCreateRenderPass(type);
        if (!pass) return;
        pass->m_clearFlags = clearFlags;
        pass->m_allLayers = 1;
        if (type == -19 || type == -18 || type == -5 || type == 0) context->m_layerId = 0;
    };
    if (m_settings.m_deferredShading) {
        if (m_settings.m_depthPrePass) create(-19, 6);
        // The clear flags are shared out: with the pre-pass, 6 goes to pass -19 and 1 to pass -5;
        // without it, pass -5 takes 7, which is both combined.
        create(-5, m_settings.m_depthPrePass ? 1 : 7);
        m_renderLayer.m_deferred = true;
        SetUpSceneLayer(context);
        if (m_settings.m_picking) create(-25, 0);
        if (m_settings.m_alphaOIT) {
            create(-23, 0);
            m.m_alphaOITPresent = true;
        }
        create(1, 0);
    } else {
        create(0, m_clearBackground ? 1 : 0);
        // The pass is looked up again because the helper returns nothing and creation can fail.
        if (RenderPass* main = m.GetRenderPass(0))
            for (int i = 0; i < 4; ++i) main->m_clearColour[i] = m_backgroundColour[i];
        m_renderLayer.m_deferred = false;
        SetUpSceneLayer(context);
        if (m_settings.m_depthPrePass) create(-18, 0);
        if (m_settings.m_picking) create(-25, 0);
        create(1, 0);
    }
    m.m_pickingRequested = m_settings.m_picking != 0;
}

void Scene::SetUpSceneLayer(RenderContext* context)
{
    RenderLayer& layer = m_renderLayer;
    layer.m_ownDepthBuffer = true;
    layer.SetClearColour(m_backgroundColour[0], m_backgroundColour[1], m_backgroundColour[2], m_backgroundColour[3]);
    layer.m_multisample = 1;
    // This is the position from before SetupCamera; RenderScene writes it again once the camera
    // and the node tree are up to date.
    layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    layer.m_blendMode = m_renderOverMode;
    layer.m_alpha = m_layerAlpha.GetValue();
    layer.m_showAlpha = m_settings.m_layerOptionA || m_settings.m_renderMode == 6;
    layer.m_blendOntoTarget = !m_settings.m_layerOptionB;
    layer.m_compositeKey = -1000000.0f;
    m_renderManager->AddRenderLayer(&layer);
}

void Scene::RunProcessingNodes(RenderContext* context)
{
    for (Scenegraph::BaseNode* node : m_sceneNodes) {
        if (!node) continue;
        // A node may shift these times while it runs. They are restored after each node, so the
        // next one starts from the scene's time and not its neighbour's.
        const float time = context->m_time, previous = context->m_previousTime, owner = context->m_ownerTime;
        // The root is on the node path while the node runs, and each push needs the pop at the end
        // of the loop.
        context->PushNode(&m_root);
        node->Evaluate(nullptr, context);
        node->ProcessFrame(context, m_renderManager);
        context->m_time = time;
        context->m_previousTime = previous;
        context->m_ownerTime = owner;
        context->PopNode();
    }
}

void Scene::DrawFrame(RenderContext* context)
{
    // A forward frame that does not clear draws over the layers below it.
    m_composition->m_firstReplaces = m_clearBackground || m_settings.m_deferredShading;
    m_renderManager->AddPostRenderOperation(m_composition);
    m_renderManager->RenderPreRenderOperations(context);
    // The passes must run before the post-render operations, because the composition job reads the
    // buffers the layers were rendered into.
    m_renderManager->ExecuteRenderPasses(context);
    m_renderManager->RenderPostRenderOperations(context);
}

void Scene::RenderScene(RenderContext* context, bool drawEverything)
{
    if (!context || !m_renderManager) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // If either dimension is 0, both are taken from the device's viewport.
    if (device && (context->m_frameWidth == 0 || context->m_frameHeight == 0)) {
        context->m_frameWidth = uint32_t(device->GetViewport().Width);
        context->m_frameHeight = uint32_t(device->GetViewport().Height);
    }
    // The target picked up at the end of the previous frame stays locked until here, so its
    // contents can be read between two calls.
    if (m_pickingBuffer && device) {
        device->GetRenderTargetCache()->UnlockRenderTarget(m_pickingBuffer);
        m_pickingBuffer = nullptr;
    }
    // A 1920 x 1080 frame gives about 1.78, and a height of 0 gives 1 instead of a division by
    // zero. A fixed aspect overrides both.
    float aspect = context->m_frameHeight ? float(context->m_frameWidth) / float(context->m_frameHeight) : 1.0f;
    if (m_fixedAspect) aspect = m_aspectRatio;
    // Sub-frame accumulation belongs to the deferred renderer: one sub-frame here.
    context->m_motionBlurEnabled = 0;
    context->m_motionBlurSamples = 1;

    // The caller's size and times are kept in locals and written back after BeginFrame, so the
    // frame uses them whatever BeginFrame does to the context.
    const uint32_t width = context->m_frameWidth, height = context->m_frameHeight;
    const float time = context->m_time, previousTime = context->m_previousTime, delta = context->m_deltaTime;
    context->BeginFrame();
    context->m_frameWidth = width;
    context->m_frameHeight = height;
    context->m_time = time;
    context->m_previousTime = previousTime;
    context->m_deltaTime = delta;
    context->m_absoluteTime = time;
    context->ClearNodePath();
    context->m_ownerTime = FLT_MAX;
    m_root.UpdateTime(nullptr, context, m_renderManager);
    // Reads m_time from the context and not the local copy, so a time changed by the root's
    // UpdateTime counts for the rest of the frame.
    context->m_absoluteTime = context->m_ownerTime = context->m_time;

    RenderManager& m = *m_renderManager;
    // Must come before CreatePasses, which registers this frame's passes and layer with the
    // manager.
    m.ResetFrame();
    for (int i = 0; i < 4; ++i) context->m_backgroundColour[i] = m_backgroundColour[i];
    m.m_renderOutOfRange = drawEverything;
    m.m_deferredShading = m_settings.m_deferredShading;
    // The envelopes are evaluated before their values are read: two of them just below, the layer
    // alpha later in SetUpSceneLayer.
    m_backdropEmissiveness.Evaluate(context->m_time);
    m_backdropGlow.Evaluate(context->m_time);
    m_layerAlpha.Evaluate(context->m_time);
    context->m_backdropEmissiveness = m_backdropEmissiveness.GetValue();
    context->m_backdropGlow = m_backdropGlow.GetValue();
    context->m_renderManager = &m;
    m.GetDrawCallBatch(0).m_glowiness = m_backdropGlow.GetValue();
    // An emissiveness of 0 leaves the luminosity at 1, and 0.5 gives 1.5.
    m.GetDrawCallBatch(0).m_luminosity = 1.0f + m_backdropEmissiveness.GetValue();
    m.m_hdrColourTargets = m_settings.m_hdr;
    m.m_msaa = m_msaa;
    m.m_linearColour = m_settings.m_linearColour;
    m.m_postProcessingEnabled = m_settings.m_postProcessing;
    m.m_wireframe = m_settings.m_wireframe;
    m.m_forwardLighting = m_settings.m_forwardLighting;
    m.m_renderMode = m_settings.m_renderMode;
    m.m_gpuCloneCulling = m.m_processLinkedVideoNodes = !m_settings.m_halfResolution;
    context->m_resolutionScale = m_settings.m_halfResolution ? 0.5f : 1.0f;
    m_renderLayer.m_volumetricLighting = nullptr;

    CreatePasses(context);
    RunProcessingNodes(context);
    // Emptied after the processing nodes and before the tree update, so lights left by those nodes
    // or by the last frame do not reach this one.
    context->m_lights.SetCount(0);
    SetupCamera(aspect, context);
    context->UpdateViewMatrices();
    if (context->m_camera) context->m_camera->PrepareFrame(context);
    // The camera state is copied here so that the tree update sees this frame's camera, and once
    // more afterwards to carry over changes made during the update.
    RenderContext::CopyCameraData(context->m_activeViewState, context->m_sourceViewState);
    RenderContext::CopyCameraData(m_renderLayer.m_viewState, context->m_sourceViewState);
    context->ClearNodePath();
    m_root.Update(nullptr, context, &m);
    RenderContext::CopyCameraData(context->m_activeViewState, context->m_sourceViewState);
    RenderContext::CopyCameraData(m_renderLayer.m_viewState, context->m_sourceViewState);

    // Set again because processing nodes and the tree update have run since SetUpSceneLayer.
    for (int i = 0; i < 4; ++i) m_renderLayer.m_clearColour[i] = m_backgroundColour[i];
    context->ClearNodePath();
    context->m_currentRenderLayer = &m_renderLayer;
    m_renderLayer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y,
                                    context->m_cameraPosition.z);
    m_root.RenderHierarchy(nullptr, context, &m);

    m.PrepareFrame(context);
    DrawFrame(context);

    m_pickedResult = 0;
    // Layer 0 can hand over its picking target only after DrawFrame has run the passes. The scene
    // then has to unlock it, either in the next RenderScene or in the destructor.
    if (m_settings.m_picking && m.GetRenderLayerCount() > 0)
        m_pickingBuffer = m.GetRenderLayer(0)->TakePickingTarget();
}

} // namespace Tessarine::Fwd

/*
 * Drives a scene's frame from settings to composited pixels. RenderScene splits the frame into
 * sub-frames and samples, and RenderSample resets the manager, creates passes, walks the graph and
 * then draws by one of three routes, which all end in RunStages. RunStages queues the composition
 * job, which puts the layers into the target bound at that time. The manager and the context carry
 * the state between these steps, so their order matters: passes and camera come before the
 * hierarchy is collected, and PrepareFrame comes after it. Targets borrowed from the render target
 * cache must be unlocked again.
 */
#include "fwd/render/Scene.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/Texture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/BlendedLayerOwner.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

namespace Tessarine::Fwd {

// A lone opaque layer whose composition buffer is of the frame target's own
// kind and size and covers the whole of it becomes the frame target (as a
// deferred frame's copy to the output does): the copy would give the same
// pixels, and on a CPU rasterizer a full-screen copy is a good part of the
// frame. False when it cannot: the layers are then drawn.
bool LayerCompositionJob::AdoptLoneLayer(D3D11::RenderDevice* device, RenderManager* manager)
{
    // If the first layer must blend over the target, what lies below has to survive, so the target
    // can't be swapped.
    if (!m_firstReplaces) return false;
    RenderLayer* lone = nullptr;
    // Layers that are disabled or have no composition buffer don't count, as Execute skips them
    // too. A second drawable layer ends the attempt.
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetSortedRenderLayer(i);
        if (!layer || !layer->GetCompositionBuffer() || !layer->m_enabled) continue;
        if (lone) return false;
        lone = layer;
    }
    // An alpha below 1 needs a real blend with the target, which a swap can't give.
    if (!lone || lone->m_alpha < 1.0f) return false;
    const D3D11::RenderTargetStack::Entry* top = device->GetRenderTargetStack().GetTop();
    D3D11::RenderTarget* output = top && top->m_count > 0 ? top->m_renderTargets[0] : nullptr;
    D3D11::RenderTarget* own = lone->GetCompositionBuffer();
    // The buffer takes the target's place as it is, without conversion, scaling or resolve, so
    // format, size and a sample count of 1 must agree.
    if (!output || output->GetFormat() != Platform::Gpu::FORMAT_R8G8B8A8_UNORM ||
        own->GetFormat() != output->GetFormat() || own->GetSampleCount() != 1 || output->GetSampleCount() != 1 ||
        own->GetWidth() != output->GetWidth() || own->GetHeight() != output->GetHeight())
        return false;
    const Platform::Gpu::Viewport& viewport = top->m_viewport;
    // A viewport smaller than the target or shifted in it would confine the quad to a part of the
    // output, while a swap changes all of it.
    if (viewport.TopLeftX != 0.0f || viewport.TopLeftY != 0.0f || viewport.Width != float(output->GetWidth()) ||
        viewport.Height != float(output->GetHeight()))
        return false;
    // The swap can still be refused, and the layer then keeps its buffer and is drawn. Once it
    // succeeds the layer must drop its pointer, because the buffer now serves as the frame target.
    if (!D3D11::RenderDevice::ReplaceFrameRenderTarget(own)) return false;
    lone->m_compositionBuffer = nullptr;
    return true;
}

// The deferred renderer's flag is read and cleared in one step, so a copy that has already drawn
// the layers suppresses one run of this job and not the next. After that the cheap swap is tried
// before any quad is drawn.
void LayerCompositionJob::Execute(RenderContext*, RenderManager* manager)
{
    // A deferred frame's copy to the output has drawn the layers already.
    if (DeferredRenderer* deferred = manager->GetDeferredRenderer())
        if (std::exchange(deferred->m_layersCopiedToOutput, false)) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::DrawTexturedQuad* quad = device ? device->GetQuadDrawer() : nullptr;
    if (!quad) return;
    if (AdoptLoneLayer(device, manager)) return;
    DeferredRenderer* compositor = manager->GetDeferredRenderer();
    // Stays true across skipped layers, so it marks the first layer that is really drawn, not
    // index 0.
    bool first = true;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetSortedRenderLayer(i);
        D3D11::RenderTarget* composed = layer ? layer->GetCompositionBuffer() : nullptr;
        if (!composed || !layer->m_enabled) continue;
        const Core::Colour border(0, 0, 0, 0);
        // A render layer meets the frame by its own blend mode.
        const auto* owner = dynamic_cast<const BlendedLayerOwner*>(layer->m_ownerNode);
        // Without a deferred renderer there is nothing to run the blend mode with, so the layer
        // falls back to the plain alpha quad below.
        const bool byBlendMode = compositor && owner && owner->ComposesByBlendMode();
        // The first layer overwrites the target only at full alpha; at 0.5, for example, it goes
        // to the blending branches even when m_firstReplaces is set.
        if (first && m_firstReplaces && layer->m_alpha >= 1.0f) {
            quad->DrawQuad(composed->GetTexture(), Core::Vector2(1, 1), Core::Vector2(0, 0), false, border);
        } else if (!byBlendMode || !compositor->ComposeLayer(layer)) {
            // Reached for layers without a blend mode of their own, and also when ComposeLayer was
            // tried in the condition above and returned false, so a failed compose still shows the
            // layer.
            quad->DrawQuadTransformed(composed->GetTexture(), Core::Matrix44(), Core::Colour(1, 1, 1, layer->m_alpha),
                                      0, border);
        }
        first = false;
    }
}

Scene::Scene()
    : m_backdropEmissiveness("Backdrop Emissiveness", 0.0f), m_backdropGlow("Backdrop Glow", 0.0f),
      m_layerAlpha("Layer Alpha", 1.0f), m_composition(new LayerCompositionJob()),
      m_editorRenderer(new EditorObjectRenderer())
{
    // Paired with the Release in the destructor.
    m_renderManager = RenderManager::Acquire();
    // LayerCompositionJob casts this owner to BlendedLayerOwner to find out how the layer meets
    // the frame.
    m_renderLayer.m_ownerNode = &m_root;
}

Scene::~Scene()
{
    // The buffer is held locked in the cache from the last picked frame, so it has to be handed
    // back here.
    if (m_pickingBuffer) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            device->GetRenderTargetCache()->UnlockRenderTarget(m_pickingBuffer);
        m_pickingBuffer = nullptr;
    }
    if (m_renderManager) {
        // The manager is shared and was given the address of m_renderLayer and the composition
        // job. Members are destroyed after this body, so the frame must be reset first or the
        // manager would keep pointers into a dead scene.
        m_renderManager->ResetFrame();
        m_renderManager->Release();
    }
}

void* Scene::GetEditorRenderer() { return m_editorRenderer.Get(); }

int32_t Scene::Pick(void* position)
{
    // Cleared before the checks, so a pick that can't be done leaves 0 and not the result of an
    // earlier one.
    m_pickedResult = 0;
    DeferredRenderer* renderer = m_renderManager ? m_renderManager->GetDeferredRenderer() : nullptr;
    if (!m_settings.m_picking || !m_pickingBuffer || !renderer) return 0;
    // Maps the stored 0..1 position to -1..1: 0.5 gives 0 and 0.25 gives -0.5. A position passed
    // by the caller replaces both values and is taken as already in -1..1.
    float xy[2] = {m_pickPosition[0] * 2.0f - 1.0f, m_pickPosition[1] * 2.0f - 1.0f};
    if (position) std::copy_n(static_cast<const float*>(position), 2, xy);
    RenderContext temporary;
    m_pickedResult = int32_t(renderer->EvaluatePicking(&temporary, xy[0], xy[1], m_pickingBuffer));
    return m_pickedResult;
}

// Goes through Pick, so it also changes the stored picked result. The id is tested as a signed
// number: 0 and words with the top bit set both give null.
Scenegraph::BaseNode* Scene::PickNodeAt(const RenderContext* context, float x, float y)
{
    float xy[2] = {x, y};
    const int32_t id = Pick(xy);
    return context && id > 0 ? context->GetPickingNode(uint32_t(id)) : nullptr;
}

void Scene::AddEditorOverlay(RenderContext* context)
{
    EffectRenderElement* element = m_renderManager->AddEffectRenderElement(context, nullptr, nullptr);
    if (!element) return;
    // The callback captures nothing and gets the scene through this pointer, so the scene must
    // live until the element has been drawn or the manager reset.
    element->m_callbackUser = this;
    element->m_callback = [](void* user, EffectRenderElement*, RenderContext* drawContext, RenderManager*, int32_t,
                             BaseShader*) {
        auto* scene = static_cast<Scene*>(user);
        if (EditorObjectRenderer* renderer = scene->GetEditorObjectRenderer())
            renderer->DrawGrid(drawContext, scene->m_editorViewMode, 20.0f, 2, 1.0f);
        return false;
    };
}

void Scene::UpdateResources(RenderContext* context) { m_root.UpdateResources(context, nullptr); }

void Scene::EndFrame()
{
    if (m_renderManager) m_renderManager->ResetFrame();
}

// Runs once per sample, after ResetFrame. In both branches m_deferred is written before
// SetUpSceneLayer registers the layer with the manager.
void Scene::CreatePasses(RenderContext* context)
{
    RenderManager& m = *m_renderManager;
    // Gives a pass its clear request and opens it to all layers. For the four listed types it also
    // puts the context back to layer 0. If the manager returns no pass, nothing is changed.
    auto create = [&](int32_t type, uint32_t clearFlags) {
        RenderPass* pass = m.GetOrCreateRenderPass(type);
        if (!pass) return;
        pass->m_clearFlags = clearFlags;
        pass->m_allLayers = 1;
        if (type == -19 || type == -18 || type == -5 || type == 0) context->m_layerId = 0;
    };
    if (m_settings.m_deferredShading) {
        if (m_settings.m_depthPrePass) create(-19, 6);
        // With a pre-pass the clear is split, 6 in pass -19 and 1 in pass -5, so no bit is cleared
        // twice and the pre-pass result isn't wiped. Without one, pass -5 asks for all of 7.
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
        // Looked up again because create returns nothing and may have got no pass. The colour
        // takes effect only with the clear flag set just above.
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
    // Provisional, since this sample's camera isn't set up yet; RenderSample writes the position
    // again after the Update traversal.
    layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    layer.m_blendMode = m_renderOverMode;
    // Relies on RenderSample having evaluated the envelope for the current time before it calls
    // CreatePasses.
    layer.m_alpha = m_layerAlpha.GetValue();
    layer.m_showAlpha = m_settings.m_layerOptionA || m_settings.m_renderMode == 6;
    layer.m_blendOntoTarget = !m_settings.m_layerOptionB;
    layer.m_compositeKey = -1000000.0f;
    // The manager receives the address of a member, not a new layer, so the same object is
    // registered again for each sample after the reset.
    m_renderManager->AddRenderLayer(&layer);
}

// Runs the scene-level nodes in list order, which is why OrderProcessingNodes puts sources ahead
// of the nodes that read them.
void Scene::RunProcessingNodes(RenderContext* context)
{
    for (Scenegraph::BaseNode* node : m_sceneNodes) {
        if (!node) continue;
        // A node may change the context's times while it evaluates. They are saved and put back
        // around each node, so one node's time shift doesn't reach the next.
        const float time = context->m_time, previous = context->m_previousTime, owner = context->m_ownerTime;
        // The root is on the node path while the node runs. The push needs the matching pop at the
        // end of the loop body, or the path would grow with each node.
        context->PushNode(&m_root);
        node->m_rendered = 0;
        node->m_flags &= ~1u;
        node->Evaluate(nullptr, context);
        node->ProcessFrame(context, m_renderManager);
        context->m_time = time;
        context->m_previousTime = previous;
        context->m_ownerTime = owner;
        context->PopNode();
    }
}

void Scene::OrderProcessingNodes()
{
    using Scenegraph::BaseNode;
    for (BaseNode* node : m_sceneNodes) {
        if (!node) continue;
        node->ResetInstanceCounts(nullptr);
        node->Initialise(nullptr);
        node->NotifyChildren(nullptr);
    }
    // List A: everything that is not a video-processing node, or forwards;
    // list B: the video-processing nodes, to be ordered after their sources.
    std::vector<BaseNode*> listA, listB;
    // A null entry fails the cast and lands in list A, so it keeps its place among the others;
    // RunProcessingNodes skips it later.
    for (BaseNode* node : m_sceneNodes) {
        if (auto* video = dynamic_cast<const VideoProcessingBaseNode*>(node); video && !video->m_forwarding)
            listB.push_back(node);
        else
            listA.push_back(node);
    }
    Scenegraph::NodeList inputs;
    std::vector<BaseNode*> sources;
    // A move shifts the indices, so each pass moves at most one node and the scan then starts
    // again. The loop stops at the first pass without a move, and the limit on passes keeps nodes
    // that feed each other in a circle from hanging it.
    for (size_t pass = 0; pass < listB.size(); ++pass) {
        bool moved = false;
        for (size_t i = 0; i < listB.size() && !moved; ++i) {
            inputs.Clear();
            listB[i]->GetImageInputs(inputs);
            sources.clear();
            for (uint32_t k = 0; k < inputs.GetCount(); ++k) {
                // The source is looked up behind forwarding nodes, since those sit in list A and
                // would never match an entry of list B. Unresolved and repeated sources are
                // dropped.
                BaseNode* source = VideoProcessingBaseNode::ResolveSource(inputs[k]);
                if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
                    sources.push_back(source);
            }
            // Finds the furthest source standing behind node i; sources in front of it are already
            // in place. Example: in [C, A, B], where C reads A and B, last becomes 2 and the
            // rotation gives [A, B, C].
            size_t last = i;
            for (size_t j = i + 1; j < listB.size(); ++j)
                if (std::find(sources.begin(), sources.end(), listB[j]) != sources.end()) last = j;
            if (last != i) {
                // The nodes between shift one place forward.
                std::rotate(listB.begin() + ptrdiff_t(i), listB.begin() + ptrdiff_t(i) + 1,
                            listB.begin() + ptrdiff_t(last) + 1);
                moved = true;
            }
        }
        if (!moved) break;
    }
    // Both lists were filled from m_sceneNodes, so it can be emptied and refilled here: the other
    // nodes first in their old order, then the video-processing nodes.
    m_sceneNodes.SetCount(0);
    for (BaseNode* node : listA) m_sceneNodes.PushBack(node);
    for (BaseNode* node : listB) m_sceneNodes.PushBack(node);
    // The root gets the same three calls as the scene-level nodes, in the same order, but after
    // the list has been rebuilt.
    m_root.ResetInstanceCounts(nullptr);
    m_root.Initialise(nullptr);
    m_root.NotifyChildren(nullptr);
}

// Must run before the frame pushes a target of its own, because it copies whatever is on top of
// the stack. Each exit sets the layer's background target, to null if there is no copy, so an old
// background doesn't linger.
void Scene::UpdateRenderOverBackground(D3D11::RenderDevice* device)
{
    D3D11::RenderTarget* current = nullptr;
    if (device && m_renderOverMode == 7 && device->GetRenderTargetStack().GetCount() > 0)
        current = device->GetRenderTargetStack().GetRenderTarget(0);
    Platform::Gpu::Texture2D* source = current && current->GetTexture() ? current->GetTexture()->GetTexture() : nullptr;
    if (!source) {
        m_renderLayer.SetBackgroundTarget(nullptr);
        return;
    }
    // Size, format and sample count are taken from the source because a Direct3D 11 copy doesn't
    // scale or resolve.
    D3D11::RenderTarget* copy = device->GetRenderTargetCache()->GetRenderTarget(
        int32_t(current->GetWidth()), int32_t(current->GetHeight()), current->GetFormat(), current->GetSampleCount());
    Platform::Gpu::Texture2D* destination = copy && copy->GetTexture() ? copy->GetTexture()->GetTexture() : nullptr;
    if (!destination) {
        // The cache entry may exist without a usable texture, and it must still be unlocked before
        // giving up.
        if (copy) device->GetRenderTargetCache()->UnlockRenderTarget(copy);
        m_renderLayer.SetBackgroundTarget(nullptr);
        return;
    }
    Platform::Gpu::Context* gpu = device->GetContext();
    // A null box copies the whole subresource, the only form of region copy Direct3D 11 allows for
    // multisampled textures.
    if (current->GetSampleCount() > 1)
        gpu->CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
    else
        gpu->CopyResource(destination, source);
    // Not unlocked here, as the layer goes on using the copy while the frame is drawn.
    m_renderLayer.SetBackgroundTarget(copy);
}

// The shared last step of all three drawing routes. It draws into the target that is current when
// called, so callers push theirs beforehand.
void Scene::RunStages(RenderContext* context)
{
    GpuMarker marker("SceneRenderScene");
    // A forward frame that does not clear draws over the layers below it.
    m_composition->m_firstReplaces = m_clearBackground || m_settings.m_deferredShading;
    if (DeferredRenderer* deferred = m_renderManager->GetDeferredRenderer()) deferred->m_dithering = m_dither != 0;
    // Queued again on each run because RenderSample's reset drops the queued jobs. It has to be in
    // the list before the post-render operations run.
    m_renderManager->AddPostRenderOperation(m_composition);
    m_renderManager->RenderPreRenderOperations(context);
    m_renderManager->ExecuteRenderPasses(context);
    m_renderManager->RenderPostRenderOperations(context);
}

void Scene::DrawOffscreen(RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    D3D11::RenderTarget* output = m_offscreenOutput;
    // Colour and depth bound together must agree in size and sample count, so both come from the
    // output. A missing depth buffer is tolerated and the frame is drawn without one.
    D3D11::DepthStencil* depth =
        cache->GetDepthStencil(int32_t(output->GetWidth()), int32_t(output->GetHeight()),
                               Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, output->GetSampleCount());
    if (depth) depth->Clear(1.0f);
    output->Clear(m_backgroundColour[0], m_backgroundColour[1], m_backgroundColour[2], m_backgroundColour[3]);
    device->PushRenderTargets(&output, 1, depth, false);
    RunStages(context);
    // The pop brings the caller's target back, so the quad below lands there and no longer reads a
    // texture that is bound for output.
    device->PopRenderTargets();
    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    if (D3D11::DrawTexturedQuad* quad = device->GetQuadDrawer())
        quad->DrawQuad(output->GetTexture(), Core::Vector2(1, 1), Core::Vector2(0, 0), false,
                       Core::Colour(0, 0, 0, 0));
}

void Scene::DrawAccumulationSubFrame(RenderContext* context, float aspect, D3D11::RenderTarget* accumulation)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    const int32_t width = int32_t(context->m_frameWidth), height = int32_t(context->m_frameHeight);
    const float delta = context->m_deltaTime;
    D3D11::RenderTarget* colour = cache->GetRenderTarget(width, height, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::DepthStencil* depth = cache->GetDepthStencil(width, height, Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    // Both targets are needed. If one is missing the sub-frame is skipped and not counted, so the
    // final mean covers only what was added.
    if (colour && depth) {
        colour->Clear(0, 0, 0, 0);
        depth->Clear(1.0f);
        device->PushRenderTargets(&colour, 1, depth, false);
        const float jitter[2] = {context->m_projectionJitter[0], context->m_projectionJitter[1]};
        // The index is one more than the number accumulated so far, so the first sub-frame uses 1.
        // The viewport is read after the push.
        MotionBlurAccumulator::SubFrameJitter(uint32_t(context->m_accumulatedSubFrames + 1),
                                              device->GetViewport().Width, device->GetViewport().Height,
                                              context->m_projectionJitter);
        // RenderSample set up the camera without jitter. It is set up again here so that the
        // projection picks up this sub-frame's offset, before the stages draw with it.
        SetupCamera(aspect, context);
        // Frames without motion blur are not jittered.
        context->m_projectionJitter[0] = jitter[0];
        context->m_projectionJitter[1] = jitter[1];
        RunStages(context);
        device->PopRenderTargets();
        // The last argument is true for the first sub-frame, whose target still holds whatever its
        // earlier user left in it. The counter goes up only afterwards.
        m_accumulator.Accumulate(colour, accumulation, context->m_accumulatedSubFrames == 0);
        ++context->m_accumulatedSubFrames;
    }
    // Checked one by one, since one request can succeed while the other fails.
    if (colour) cache->UnlockRenderTarget(colour);
    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    context->m_deltaTime = delta;
}

// Settings are written to the manager right after the reset and before CreatePasses; the draw
// comes last. The same function serves plain, off-screen and motion-blurred frames.
void Scene::RenderSample(RenderContext* context, bool drawEverything, float aspect, D3D11::RenderTarget* accumulation)
{
    RenderManager& m = *m_renderManager;
    // The traversals may change these times. They are restored after PrepareFrame, so drawing and
    // the next sample start from the values RenderScene chose.
    const float time = context->m_time, previousTime = context->m_previousTime, delta = context->m_deltaTime;
    const float absoluteTime = context->m_absoluteTime, ownerTime = context->m_ownerTime;

    m.ResetFrame();
    for (int i = 0; i < 4; ++i) context->m_backgroundColour[i] = m_backgroundColour[i];
    m.m_renderOutOfRange = drawEverything;
    m.m_deferredShading = m_settings.m_deferredShading;
    m.m_captureFrame = m_captureLayers != 0;
    m_backdropEmissiveness.Evaluate(context->m_time);
    m_backdropGlow.Evaluate(context->m_time);
    m_layerAlpha.Evaluate(context->m_time);
    context->m_backdropEmissiveness = m_backdropEmissiveness.GetValue();
    context->m_backdropGlow = m_backdropGlow.GetValue();
    context->m_renderManager = &m;
    m.GetDrawCallBatch(0).m_glowiness = m_backdropGlow.GetValue();
    // An emissiveness of 0 leaves the luminosity at 1, and 0.5 raises it to 1.5.
    m.GetDrawCallBatch(0).m_luminosity = 1.0f + m_backdropEmissiveness.GetValue();
    m.m_hdrColourTargets = m_settings.m_hdr;
    m.m_msaa = m_msaa;
    m.m_linearColour = m_settings.m_linearColour;
    m.m_postProcessingEnabled = m_settings.m_postProcessing;
    m.m_wireframe = m_settings.m_wireframe;
    m.m_forwardLighting = m_settings.m_forwardLighting;
    m.m_renderMode = m_settings.m_renderMode;
    // One setting drives both switches: half resolution turns them off together.
    m.m_gpuCloneCulling = m.m_processLinkedVideoNodes = !m_settings.m_halfResolution;
    context->m_resolutionScale = m_settings.m_halfResolution ? 0.5f : 1.0f;
    m_renderLayer.m_volumetricLighting = nullptr;

    CreatePasses(context);
    RunProcessingNodes(context);
    // Empties the light list after the processing nodes have run, so lights from them or from an
    // earlier sample don't carry into the main traversal.
    context->m_lights.SetCount(0);
    SetupCamera(aspect, context);
    context->UpdateViewMatrices();
    if (context->m_camera) context->m_camera->PrepareFrame(context);
    // Gives the active view and the layer a camera before Update, whose nodes may read it. The
    // same two copies follow Update, because the traversal can change the source view.
    RenderContext::CopyCameraData(context->m_activeViewState, context->m_sourceViewState);
    RenderContext::CopyCameraData(m_renderLayer.m_viewState, context->m_sourceViewState);
    context->ClearNodePath();
    m_root.Update(nullptr, context, &m);
    RenderContext::CopyCameraData(context->m_activeViewState, context->m_sourceViewState);
    RenderContext::CopyCameraData(m_renderLayer.m_viewState, context->m_sourceViewState);

    for (int i = 0; i < 4; ++i) m_renderLayer.m_clearColour[i] = m_backgroundColour[i];
    context->ClearNodePath();
    // Must be set before RenderHierarchy, so that the traversal finds the scene's own layer as the
    // current one.
    context->m_currentRenderLayer = &m_renderLayer;
    m_renderLayer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y,
                                    context->m_cameraPosition.z);
    m_root.RenderHierarchy(nullptr, context, &m);
    if (m_editorOverlay) AddEditorOverlay(context);

    // Comes after the hierarchy and the editor overlay, so that the elements of both are in the
    // manager when it prepares the frame.
    m.PrepareFrame(context);
    context->m_time = time;
    context->m_previousTime = previousTime;
    context->m_deltaTime = delta;
    context->m_absoluteTime = absoluteTime;
    context->m_ownerTime = ownerTime;

    if (m_offscreenOutput)
        DrawOffscreen(context);
    else if (accumulation)
        DrawAccumulationSubFrame(context, aspect, accumulation);
    else
        RunStages(context);

    m_pickedResult = 0;
    if (m_settings.m_picking && m.GetRenderLayerCount() > 0) {
        // Taking the target moves it from the layer to the scene, which must unlock it later. A
        // sample that yields none leaves the buffer of an earlier sample in place.
        D3D11::RenderTarget* picking = m.GetRenderLayer(0)->TakePickingTarget();
        if (picking && m_pickingBuffer) // a later sample's buffer replaces an earlier one's
            D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->UnlockRenderTarget(m_pickingBuffer);
        if (picking) m_pickingBuffer = picking;
    }
}

void Scene::RenderScene(RenderContext* context, bool drawEverything)
{
    if (!context || !m_renderManager) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // A caller may leave the frame size at 0; the current viewport then supplies both dimensions.
    if (device && (context->m_frameWidth == 0 || context->m_frameHeight == 0)) {
        context->m_frameWidth = uint32_t(device->GetViewport().Width);
        context->m_frameHeight = uint32_t(device->GetViewport().Height);
    }
    // Ends the life of the last frame's picking buffer, so a pointer from GetPickingBuffer must
    // not be kept across this call.
    if (m_pickingBuffer && cache) {
        cache->UnlockRenderTarget(m_pickingBuffer);
        m_pickingBuffer = nullptr;
    }
    // A frame of 1600 by 800 gives 2; a height of 0 gives 1 instead of a division by zero.
    float aspect = context->m_frameHeight ? float(context->m_frameWidth) / float(context->m_frameHeight) : 1.0f;
    if (m_fixedAspect) aspect = m_aspectRatio;
    // Sub-frames are accumulated by the deferred path only.
    if (!m_settings.m_deferredShading) {
        // Written to the caller's context, so both values stay changed after the frame.
        context->m_motionBlurEnabled = 0;
        context->m_motionBlurSamples = 1;
    }
    UpdateRenderOverBackground(device);
    if (DeferredRenderer* renderer = m_renderManager->GetDeferredRenderer()) {
        // Set for each frame, null included, because the manager is shared and its renderer could
        // still hold the effects of another scene.
        renderer->SetLightingEffect(m_shader);
        renderer->SetShadowsEffect(m_shadowShader);
        renderer->SetRayTraceLightingEffect(m_raytraceShader);
    }
    GpuMarker marker("NodeHierarchyRender");

    const bool blur = context->m_motionBlurEnabled != 0;
    const int32_t subFrames = blur ? std::max(1, context->m_motionBlurSubFrames) : 1;
    const int32_t samples = blur ? std::max(1, context->m_motionBlurSamples) : 1;
    const uint32_t width = context->m_frameWidth, height = context->m_frameHeight;
    context->m_accumulatedSubFrames = 0;
    D3D11::RenderTarget* accumulation = nullptr;
    if (blur && cache && width && height)
        accumulation = cache->GetRenderTarget(int32_t(width), int32_t(height),
                                              Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);

    const float time = context->m_time, previousTime = context->m_previousTime, delta = context->m_deltaTime;
    // The second time (the global one that value modifiers may follow)
    // moves with the sub-frames as the first does.
    const float time2 = context->m_time2;
    // Without blur, or when time stands still, the shutter is 0. The step is then 0 too, and each
    // sub-frame falls on the frame's own time.
    const float shutter = blur && delta > 0.0f ? context->m_shutterLength : 0.0f;
    const float step = shutter / float(subFrames);
    // Places the last sub-frame exactly on the frame time. With time 10, a shutter of 2 and 4
    // sub-frames the step is 0.5, t0 is 8.5 and the times are 8.5, 9, 9.5 and 10.
    const float t0 = time - shutter + step, t1 = previousTime - shutter + step;
    // The first sub-frame covers the part of the frame before the shutter opens: delta 3 and
    // shutter 2 give 1. It is held at 0 when the shutter is longer than the frame.
    const float firstDelta = std::max(0.0f, delta - shutter);

    for (int32_t s = 0; s < subFrames; ++s) {
        context->BeginFrame();
        // Written again from the saved values, so the size holds whatever BeginFrame does to the
        // context.
        context->m_frameWidth = width;
        context->m_frameHeight = height;
        context->m_time = t0 + float(s) * step;
        // Shifted by the same offset as the first time: at 8.5 in a frame at 10, both run 1.5
        // early.
        context->m_time2 = time2 + (context->m_time - time);
        context->m_previousTime = t1 + float(s) * step;
        context->m_deltaTime = s == 0 ? firstDelta : step;
        context->m_absoluteTime = context->m_time;
        context->ClearNodePath();
        // A placeholder for the length of UpdateTime; the real value is written straight after it.
        context->m_ownerTime = FLT_MAX;
        m_root.UpdateTime(nullptr, context, m_renderManager);
        // The root may have changed the time.
        context->m_previousTime = context->m_time + (t1 - t0);
        context->m_absoluteTime = context->m_ownerTime = context->m_time;
        for (int32_t k = 0; k < samples; ++k) {
            // Further samples show the same moment, so only the first one advances anything that
            // moves by the time step.
            if (k > 0) context->m_deltaTime = 0.0f;
            RenderSample(context, drawEverything, aspect, accumulation);
        }
    }

    if (accumulation) {
        // Divides by the number really accumulated, not the number planned. Four sub-frames of two
        // samples count as 8, less any that were skipped for want of a target.
        m_accumulator.Resolve(accumulation, context->m_accumulatedSubFrames);
        cache->UnlockRenderTarget(accumulation);
    }
}

} // namespace Tessarine::Fwd

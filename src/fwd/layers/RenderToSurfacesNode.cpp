/*
 * Renders its children into a private layer and projects the result onto the surfaces of the
 * frame's first layer. RenderChildren either passes the children through or calls RenderIntoLayer,
 * which registers the layer and one of two jobs, lets SetUpViews choose the views, and queues the
 * children. After the layer is drawn, ProcessRenderedImage filters its image and projects it flat
 * or as a cube; ApplyGBuffersToLayer instead merges G-buffers ahead of lighting. These later steps
 * rely on the matrices, eye position and views stored in the members during RenderIntoLayer.
 */
#include "fwd/layers/RenderToSurfacesNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/layers/RenderToSurfaceGBuffersJob.h"
#include "fwd/layers/RenderToSurfacesRenderLayer.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/cameras/CubeFaceView.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <utility>

namespace Tessarine::Fwd {

namespace {
const char* const kSource = "RenderToSurfacesNode";
// Shared by the default and cube-face projection in SetUpViews and by the depth constants in
// ApplyGBuffersToLayer, so a change here reaches both.
constexpr float kNear = 0.1f, kFar = 1000.0f;
// One effect for the nodes of this type: Effect() takes it through TakeShared and the destructor
// gives it back through ReleaseShared.
BaseShader* g_effect = nullptr;

// Null without a render device, so callers test the result before use.
D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}
} // namespace

RenderToSurfacesNode::RenderToSurfacesNode()
    : m_targetSurfaces("Target Surfaces"), m_renderedNodes("Rendered Nodes"), m_affectingLights("Affecting Lights"),
      m_excludedLights("Excluded Lights"), m_layer(std::make_unique<RenderToSurfacesRenderLayer>()),
      m_camera(std::make_unique<Scenegraph::BaseCameraNode>()), m_job(new RenderToSurfacesJob(this)),
      m_gBufferJob(new RenderToSurfaceGBuffersJob(this))
{
    m_targetSurfaces.AddAcceptedType(kObjectNodeTypeId);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_layer->m_ownerNode = this;
    m_view.SetIdentity();
    m_projection.SetIdentity();
    m_viewProjection.SetIdentity();
}

RenderToSurfacesNode::~RenderToSurfacesNode()
{
    // The jobs point back at the node, and a render pass may still hold them. Clearing the
    // pointers first keeps a late run from reaching a destroyed node.
    m_job->m_node = nullptr;
    m_gBufferJob->m_node = nullptr;
    m_layer->ReleaseTargets();
    ReleaseShared(m_effect, g_effect);
}

RenderLayer& RenderToSurfacesNode::GetLayer() { return *m_layer; }

// Returns the four inputs pushed here plus the count of the base, so a new input has to change
// both the pushes and the number.
int32_t RenderToSurfacesNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_targetSurfaces);
    out.PushBack(&m_renderedNodes);
    out.PushBack(&m_affectingLights);
    out.PushBack(&m_excludedLights);
    return 4 + BaseNode::GetNodeInputs(out);
}

// Outside pass-through the camera children define the views of the projection, so they must not
// compete to become the frame's active camera. The search result is then left untouched.
void RenderToSurfacesNode::CollectActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t key)
{
    if (m_passThrough) BaseNode::CollectActiveCamera(time, best, key);
}

// Clamps on reading and leaves the stored setting alone, so a width of 0 renders at kMinSize.
uint32_t RenderToSurfacesNode::GetRenderWidth() const { return std::clamp(m_width, kMinSize, kMaxSize); }

uint32_t RenderToSurfacesNode::GetRenderHeight() const { return std::clamp(m_height, kMinSize, kMaxSize); }

// Logs once per node instead of once per frame. The projection and the G-buffer merge share the
// flag, so whichever message comes first silences the other.
void RenderToSurfacesNode::LogUnavailable(const char* message)
{
    if (!m_unavailableLogged) TESS_LOG(1, kSource, "") << message;
    m_unavailableLogged = true;
}

void RenderToSurfacesNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                          Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !baseContext) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    // Drops the targets of the previous frame before the modes part, so a node switched to
    // pass-through does not hold on to them.
    m_layer->ReleaseTargets();
    if (m_passThrough != 0) {
        // The children at their own transforms: the node's placement is
        // taken out while they render.
        const Core::Matrix44 saved = m_worldMatrix;
        m_worldMatrix.SetIdentity();
        context->m_world.SetIdentity();
        context->UpdateWorldMatrices();
        BaseNode::RenderChildren(parent, context, baseManager);
        m_worldMatrix = saved;
        return;
    }
    // Pass-through above works without a manager, but the layer path needs one to register the
    // layer and its job.
    if (!baseManager) return;
    RenderIntoLayer(context, static_cast<RenderManager*>(baseManager));
}

// Shrinks the size of one view until the whole grid of tiles fits into the largest texture. Width
// and height are limited separately, so the proportions can change; callers must use the values
// written back. A count of 0 is treated as a single tile.
void RenderToSurfacesNode::FitViewSize(int32_t views, uint32_t& width, uint32_t& height)
{
    // Views lie in rows of four tiles.
    const uint32_t columns = uint32_t(std::clamp(views, 1, 4));
    // Rounds up to whole rows: 4 views give (4 + 3) / 4 = 1 row, 5 views give 2, and 12 views give
    // 3.
    const uint32_t rows = uint32_t((std::max(views, 1) + 3) / 4);
    const uint32_t limit = D3D11::RenderDevice::kMaxSize;
    const uint32_t fittedWidth = std::min(width, limit / columns), fittedHeight = std::min(height, limit / rows);
    if ((fittedWidth != width || fittedHeight != height) && !m_reducedLogged) {
        TESS_LOG(1, kSource, "") << "views of " << width << " x " << height << " in a grid of " << columns << " x "
                                 << rows << " exceed the largest texture: rendered at " << fittedWidth << " x "
                                 << fittedHeight;
        m_reducedLogged = true;
    }
    width = fittedWidth;
    height = fittedHeight;
}

// Fills m_views and the single-view members that the layer, the context and the later projection
// read. A view count of 0 in m_views means one ordinary view described by m_view, m_projection and
// m_eyePosition. In 360 mode the camera children are not consulted.
void RenderToSurfacesNode::SetUpViews(RenderContext* context)
{
    using Scenegraph::BaseCameraNode;
    uint32_t w = GetRenderWidth(), h = GetRenderHeight();
    m_views.Reset();
    m_eyePosition[0] = m_eyePosition[1] = m_eyePosition[2] = 0.0f;
    m_view.SetIdentity();
    // Half pi is a field of view of 90 degrees. With a square aspect, six such views meet edge to
    // edge and cover every direction. It also serves as the projection when no camera child is
    // active.
    m_projection.SetPerspectiveFovLH(1.5707963705062866f, 1.0f, kNear, kFar);
    if (m_use360) {
        // Six square faces around the world origin, four to a row.
        uint32_t side = h;
        // The call limits the side by four columns and h by two rows, and the smaller result keeps
        // the faces square. If the limit were 8192, a height of 4096 would give a side of 2048 and
        // h of 4096, hence faces of 2048. The width setting plays no part.
        FitViewSize(6, side, h);
        h = std::min(side, h);
        m_views.m_viewWidth = m_views.m_viewHeight = h;
        m_views.m_viewCount = 6;
        for (int32_t f = 0; f < 6; ++f) {
            m_views.m_viewTransforms[f] = Scenegraph::CubeFaceView(f);
            m_views.m_projections[f] = m_projection;
            // This slot receives the previous projection in the camera branch. The cube's
            // projection is constant, so the current one serves, just as the current view serves
            // as the previous view.
            m_views.m_fourthTransforms[f] = m_projection;
            m_views.m_previousViewTransforms[f] = m_views.m_viewTransforms[f];
            m_views.m_viewProjections[f] = m_views.m_viewTransforms[f] * m_projection;
            m_views.m_inverseViewTransforms[f] = Core::MatrixInverse(nullptr, m_views.m_viewTransforms[f]);
            // Face 5 lies at column 1, row 1, so its tile starts at (h, h).
            // ApplyCubeToLayerSurfaces computes the same offsets when it cuts the image apart, and
            // the two must stay in step.
            m_views.m_viewports[f] = {float(f % 4) * float(h), float(f / 4) * float(h), float(h), float(h), 0, 1};
            const float origin[4] = {0, 0, 0, 1};
            std::copy(origin, origin + 4, m_views.m_eyePositions[f]);
            m_views.m_eyeIndices[f] = 0;
        }
        m_camera->m_view = m_view;
        m_camera->m_projection = m_projection;
        m_viewProjection = m_view * m_projection;
        return;
    }
    // The enabled camera children in their time range; views beyond the
    // twelfth are left out.
    BaseCameraNode* cameras[MultiViewState::kMaxViews] = {};
    int32_t count = 0;
    for (uint32_t i = 0; i < GetNumChildren() && count < MultiViewState::kMaxViews; ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->m_enabled || !child->IsInRangeAt(context->m_time) ||
            !child->IsKindOf(BaseCameraNode::kTypeId))
            continue;
        cameras[count++] = static_cast<BaseCameraNode*>(child);
    }
    // Has to come before the loop, whose aspect ratios and viewports use the fitted size.
    FitViewSize(count, w, h);
    m_views.m_viewWidth = w;
    m_views.m_viewHeight = h;
    for (int32_t i = 0; i < count; ++i) {
        BaseCameraNode* camera = cameras[i];
        // Uses the fitted size so that a reduced view matches the shape of its tile. This changes
        // the child camera itself, not a copy.
        camera->SetAspectRatio(float(w) / float(h));
        // The inverse of a view matrix places the camera in the world, so its row 3 is the eye
        // position.
        const Core::Matrix44 eye = Core::MatrixInverse(nullptr, camera->m_view);
        m_views.m_viewTransforms[i] = camera->m_view;
        m_views.m_projections[i] = camera->m_projection;
        m_views.m_fourthTransforms[i] = camera->m_previousProjection;
        m_views.m_previousViewTransforms[i] = camera->m_previousView;
        m_views.m_viewProjections[i] = camera->m_view * camera->m_projection;
        m_views.m_inverseViewTransforms[i].SetIdentity();
        // With tiles of 640 x 360, view 6 falls in column 2 of row 1 and starts at (1280, 360).
        m_views.m_viewports[i] = {float(i % 4) * float(w), float(i / 4) * float(h), float(w), float(h), 0, 1};
        const float position[4] = {eye.m[3][0], eye.m[3][1], eye.m[3][2], 1.0f};
        std::copy(position, position + 4, m_views.m_eyePositions[i]);
        m_views.m_eyeIndices[i] = 0;
    }
    if (count == 1) {
        // One camera: an ordinary view of its own.
        m_view = cameras[0]->m_view;
        m_projection = cameras[0]->m_projection;
        std::copy(m_views.m_eyePositions[0], m_views.m_eyePositions[0] + 3, m_eyePosition);
        m_views.m_viewCount = 0;
    } else {
        // No camera also ends up here: the count is 0 and the identity view and 90-degree
        // projection from the top remain in force.
        m_views.m_viewCount = count;
    }
    // The node's own camera mirrors the single view, because both the layer and the context are
    // pointed at it while the children render.
    m_camera->m_view = m_view;
    m_camera->m_projection = m_projection;
    m_viewProjection = m_view * m_projection;
}

// Queues the children for the private layer under the projecting camera, then returns the context
// and the node's transform to their former state. Drawing comes later, so whatever the jobs need
// afterwards has to be left in members.
void RenderToSurfacesNode::RenderIntoLayer(RenderContext* context, RenderManager* manager)
{
    const Core::Matrix44 world = m_worldMatrix;
    context->m_world = world;
    context->UpdateWorldMatrices();

    RenderLayer& layer = *m_layer;
    layer.m_ownDepthBuffer = true;
    layer.m_enabled = true;
    layer.m_halfResolution = false;
    // The image reaches the frame only through the projection.
    layer.m_alpha = 0.0f;
    layer.m_affectingLights.SetCount(0);
    layer.m_excludedLights.SetCount(0);
    layer.m_width = GetRenderWidth();
    layer.m_height = GetRenderHeight();
    layer.m_deferred = manager->m_deferredShading;
    layer.m_camera = nullptr;
    layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    layer.SetClearColour(m_backgroundColour[0], m_backgroundColour[1], m_backgroundColour[2], m_backgroundColour[3]);
    layer.m_compositeKey = -100.0f;
    layer.m_ownerNode = this;

    Scenegraph::CameraState saved;
    context->GetCameraState(saved);
    const MultiViewState savedViews = context->m_sourceViewState;
    // Kept for ProcessRenderedImage, which projects through the main view at a time when the
    // context may hold another camera.
    m_mainView = saved.view;
    m_mainProjection = saved.projection;
    m_mainEyePosition[0] = saved.cameraPosition.x;
    m_mainEyePosition[1] = saved.cameraPosition.y;
    m_mainEyePosition[2] = saved.cameraPosition.z;
    // Guards against adding the layer and its job twice while the layer is in use.
    if (layer.m_usageRefCount == 0) {
        manager->AddRenderLayer(&layer);
        // The merge needs the G-buffer pass. Without that pass, or with the mode off, the finished
        // image is projected after pass 1 instead. If neither pass exists, no job is queued.
        RenderPass* gBufferPass = m_gBufferMode ? manager->GetRenderPass(-5) : nullptr;
        if (gBufferPass)
            gBufferPass->AddPostRenderJob(m_gBufferJob);
        else if (RenderPass* pass = manager->GetRenderPass(1))
            pass->AddPostRenderJob(m_job);
    }

    // Must precede the lines below, which copy the members it fills into the layer and the
    // context. The main view was stored beforehand because the context is about to be switched.
    SetUpViews(context);
    layer.m_camera = m_camera.get();
    // Replaces the main camera position set above with the eye of the projecting view.
    layer.SetCameraPosition(m_eyePosition[0], m_eyePosition[1], m_eyePosition[2]);
    RenderContext::CopyCameraData(layer.m_viewState, m_views);
    context->m_camera = m_camera.get();
    context->m_view = m_view;
    context->m_projection = m_projection;
    context->m_sourceViewState = m_views;
    // Saved so that a node nested inside another layer hands the context back to that layer.
    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    context->m_currentRenderLayer = &layer;
    context->m_layerId = layer.m_layerId;
    context->UpdateViewMatrices();
    // The children render at their own transforms. The node's placement is held in the local copy
    // and put back once they are done.
    m_worldMatrix.SetIdentity();
    context->m_world.SetIdentity();
    context->UpdateWorldMatrices();

    BaseNode::RenderChildren(this, context, manager);
    // Empties and refills both light lists, using the same rules as a render layer node.
    RenderLayerNode::CollectLayerLights(layer, *this, m_affectingLights, m_excludedLights, context->m_time);

    m_worldMatrix = world;
    context->m_currentRenderLayer = previousLayer;
    context->m_layerId = previousLayer ? previousLayer->m_layerId : 0;
    context->SetCameraState(saved);
    context->m_sourceViewState = savedViews;
    // Runs last, so that the derived matrices are rebuilt from the restored camera and view state.
    context->UpdateViewMatrices();
}

// Works on a single-sample copy of the layer's image, lets the children alter it, and projects it
// onto layer 0. The layer must have been drawn before. Its targets are released and the current
// layer is restored even when nothing could be processed.
void RenderToSurfacesNode::ProcessRenderedImage(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderTarget* rendered = m_layer->GetCompositionBuffer();
    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    if (device && cache && rendered && rendered->GetTexture()) {
        Scenegraph::CameraState saved;
        context->GetCameraState(saved);
        // Saved separately because the view count is set to 0 for the projection further down.
        const MultiViewState savedViews = context->m_activeViewState;
        context->m_currentRenderLayer = m_layer.get();

        const uint32_t w = rendered->GetWidth(), h = rendered->GetHeight();
        D3D11::RenderTarget* image = cache->GetRenderTarget(int32_t(w), int32_t(h), rendered->GetFormat(), 1);
        if (image && image->GetTexture()) {
            Platform::Gpu::Texture2D* destination = image->GetTexture()->GetTexture();
            Platform::Gpu::Texture2D* source = rendered->GetTexture()->GetTexture();
            // CopyResource requires matching sample counts, so it serves for an image of one
            // sample. A multisampled image has to be resolved into the single-sample copy.
            if (rendered->GetSampleCount() < 2)
                device->GetContext()->CopyResource(destination, source);
            else
                device->GetContext()->ResolveSubresource(destination, 0, source, 0, rendered->GetFormat());
            // The image-processing children, in child order: post effects
            // and generators may replace the image; of a video chain only
            // what it changes in the image itself stays.
            for (uint32_t i = 0; i < GetNumChildren() && image; ++i) {
                // A child may leave the image null. That ends the loop, and both the projection
                // and the unlock at the end are then skipped.
                Scenegraph::BaseNode* child = GetChild(i);
                if (!child || !child->IsInRangeAt(context->m_time)) continue;
                if (auto* effect = dynamic_cast<BasePostProcessNode*>(child)) {
                    effect->ProcessColourBuffer(image, context);
                } else if (auto* generator = dynamic_cast<BaseGeneratorNode*>(child)) {
                    if (!generator->m_enabled) continue;
                    // The generator draws into the image as the bound target and also gets its
                    // address, so it can put another target in its place.
                    device->PushRenderTargets(&image, 1, nullptr, false);
                    generator->Emit2D(context, &image);
                    device->PopRenderTargets();
                } else if (child->m_enabled && child->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
                    D3D11::RenderTarget* colour = nullptr;
                    D3D11::RenderTarget* second = nullptr;
                    static_cast<VideoProcessingBaseNode*>(child)->Process(context, colour, second, image, nullptr);
                    // Each buffer goes back to the cache once: one that is the image itself is
                    // still needed, and one returned in both slots was already unlocked as colour.
                    if (colour && colour != image) cache->UnlockRenderTarget(colour);
                    if (second && second != image && second != colour) cache->UnlockRenderTarget(second);
                }
            }
            if (manager->GetRenderLayerCount() > 0) {
                // The projection looks through the frame's main view.
                context->m_view = m_mainView;
                context->m_projection = m_mainProjection;
                context->m_cameraPosition =
                    Core::Vector3(m_mainEyePosition[0], m_mainEyePosition[1], m_mainEyePosition[2]);
                // With a count of 0 the full-screen projection runs as one ordinary view, even if
                // the frame itself uses several.
                context->m_activeViewState.m_viewCount = 0;
                if (image) ApplyToLayerSurfaces(context, manager->GetRenderLayer(0), image);
            }
        }
        // The projection has read the image by now, so the cache may reuse it.
        if (image) cache->UnlockRenderTarget(image);
        context->SetCameraState(saved);
        context->m_activeViewState = savedViews;
        context->UpdateViewMatrices();
    }
    // Nothing reads the private layer after this point, so its buffers return before the rest of
    // the frame is drawn.
    m_layer->ReleaseTargets();
    context->m_currentRenderLayer = previousLayer;
}

// An override effect wins and keeps the embedded one from being loaded. Otherwise the shared
// effect is taken on first use and held until the destructor. The result can be null, which
// callers test.
BaseShader* RenderToSurfacesNode::Effect()
{
    if (!m_overrideEffect && !m_effect)
        m_effect = TakeShared(g_effect,
                              [] { return BaseShader::CreateFromEmbedded("RenderToSurfacesShader.fx").Detach(); });
    return m_overrideEffect ? m_overrideEffect : m_effect;
}

// Draws the layer's composition with the image projected onto it into a new buffer, then makes
// that buffer the layer's composition. A second buffer is needed because the shader reads the old
// composition while writing. The early returns leave the layer's composition as it was.
void RenderToSurfacesNode::ApplyToLayerSurfaces(RenderContext* context, RenderLayer* target, D3D11::RenderTarget* image)
{
    BaseShader* effect = Effect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderTarget* composite = target ? target->GetCompositionBuffer() : nullptr;
    if (!effect || !device || !cache || !composite || !image) return;
    // The surfaces come from the layer's G-buffer: depth and normals.
    if (!target->m_normalTarget || target->m_normalTarget->GetSampleCount() != 1 || !target->GetDepthStencil(context))
        return LogUnavailable("rendering onto surfaces needs a deferred frame of one sample: nothing is projected");
    // ProcessRenderedImage changed the view, projection and camera position directly, so the
    // derived matrices must be rebuilt before they are bound.
    context->UpdateViewMatrices();
    if (m_use360) return ApplyCubeToLayerSurfaces(context, target, image, effect);
    const char* technique = "ApplyToSurfaces";
    if (!effect->GetTechnique(technique)) return;
    GpuMarker marker("ApplyToLayerSurfaces");

    target->BindGBufferTextures(context, effect);
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    auto param = [&](const char* semantic) { return effect->GetVariableBySemantic(semantic); };
    if (D3D11::ShaderParam* p = param("COMPOSITEBUFFER")) p->SetTexture(composite->GetTexture());
    if (D3D11::ShaderParam* p = param("RTTTEXTURE")) p->SetTexture(image->GetTexture());
    // A count of 0 stands for one ordinary view, so the shader is told 1.
    const int32_t views = std::clamp(m_views.m_viewCount, 1, MultiViewState::kMaxViews);
    if (D3D11::ShaderParam* p = param("RTTNUMMULTIVIEWS")) p->SetUInt(uint32_t(views));
    float eyes[MultiViewState::kMaxViews][4];
    Core::Matrix44 transforms[MultiViewState::kMaxViews];
    // The single view comes from the members, not from m_views, whose entries are not filled when
    // there is no camera.
    if (m_views.m_viewCount <= 0) {
        transforms[0] = m_viewProjection;
        const float eye[4] = {m_eyePosition[0], m_eyePosition[1], m_eyePosition[2], 1.0f};
        std::copy(eye, eye + 4, eyes[0]);
    } else {
        for (int32_t i = 0; i < views; ++i) {
            transforms[i] = m_views.m_viewProjections[i];
            std::copy(m_views.m_eyePositions[i], m_views.m_eyePositions[i] + 4, eyes[i]);
        }
    }
    if (D3D11::ShaderParam* p = param("RTTVIEWPROJECTIONS")) p->SetMatrixArray(transforms, uint32_t(views));
    if (D3D11::ShaderParam* p = param("RTTEYEPOSITIONS")) p->SetFloat4Array(&eyes[0][0], uint32_t(views));

    D3D11::RenderTarget* result =
        cache->GetRenderTarget(int32_t(composite->GetWidth()), int32_t(composite->GetHeight()), composite->GetFormat(),
                               composite->GetSampleCount());
    if (!result) return;
    device->PushRenderTargets(&result, 1, nullptr, false);
    effect->DrawFullScreen(technique);
    device->PopRenderTargets();
    // Unbinds the inputs, because Direct3D 11 does not allow a texture to be read while it is
    // bound as a render target, and these buffers will be written again.
    for (const char* semantic : {"COMPOSITEBUFFER", "RTTTEXTURE", "DEPTHBUFFER", "NORMALBUFFER"})
        if (D3D11::ShaderParam* p = param(semantic)) p->SetTexture(nullptr);
    // The old composition returns to the cache and the layer takes over the lock on the new one.
    cache->UnlockRenderTarget(composite);
    target->m_compositionBuffer = result;
}

// Copies the six tiles of the image into the slices of a cube and projects that cube by direction
// from the common eye. ApplyToLayerSurfaces calls it after its own checks, so the device, cache
// and composition are not tested again here.
void RenderToSurfacesNode::ApplyCubeToLayerSurfaces(RenderContext* context, RenderLayer* target,
                                                    D3D11::RenderTarget* image, BaseShader* effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderTarget* composite = target->GetCompositionBuffer();
    GpuMarker marker("ApplyToLayerSurfaces360");
    auto param = [&](const char* semantic) { return effect->GetVariableBySemantic(semantic); };
    // The six faces share one eye at the world origin, so the entry of face 0 serves for all of
    // them.
    if (D3D11::ShaderParam* p = param("RTTTEYEPOSITION")) p->SetFloat3(m_views.m_eyePositions[0]);
    // The fitted face size from SetUpViews, which can be smaller than the requested height.
    const uint32_t face = m_views.m_viewWidth;
    D3D11::TextureArray* cube = cache->GetTextureArray(
        int32_t(face), int32_t(face), 6, image->GetFormat(), image->GetFormat(), true, 1, false, 0,
        Platform::Gpu::BIND_SHADER_RESOURCE | Platform::Gpu::BIND_RENDER_TARGET);
    if (!cube) return;
    // Each face takes its tile of the image; a face the copy does not reach
    // is transparent black, never what the cube held before.
    if (D3D11::ShaderParam* p = param("RTTCOLOURBUFFERMS")) p->SetTexture(image->GetTexture());
    const bool copy = effect->GetTechnique("CopyToCubeMap") != nullptr;
    for (uint32_t f = 0; f < 6; ++f) {
        D3D11::RenderTarget* slice = cube->GetSliceRenderTarget(f);
        if (!slice) continue;
        slice->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (!copy) continue;
        // These offsets repeat the tile layout of SetUpViews: with faces of 512, face 5 is read
        // from (512, 512).
        if (D3D11::ShaderParam* p = param("FACEOFFSETX")) p->SetInt(int32_t((f % 4) * face));
        if (D3D11::ShaderParam* p = param("FACEOFFSETY")) p->SetInt(int32_t((f / 4) * face));
        device->PushRenderTargets(&slice, 1, nullptr, false);
        // The viewport is set to the whole slice, so the full-screen draw fills exactly one face.
        device->SetViewportRect(0, 0, face, face);
        effect->DrawFullScreen("CopyToCubeMap");
        device->PopRenderTargets();
    }
    // The copy is finished, so the image is unbound before the caller returns it to the cache.
    if (D3D11::ShaderParam* p = param("RTTCOLOURBUFFERMS")) p->SetTexture(nullptr);

    if (effect->GetTechnique("ApplyCubeToSurfaces")) {
        target->BindGBufferTextures(context, effect);
        BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        if (D3D11::ShaderParam* p = param("COMPOSITEBUFFER")) p->SetTexture(composite->GetTexture());
        if (D3D11::ShaderParam* p = param("RTTCUBETEXTURE")) p->SetTextureArray(cube);
        D3D11::RenderTarget* result =
            cache->GetRenderTarget(int32_t(composite->GetWidth()), int32_t(composite->GetHeight()),
                                   composite->GetFormat(), composite->GetSampleCount());
        // Without a new buffer the layer keeps its composition, and the cleanup below still runs.
        if (result) {
            device->PushRenderTargets(&result, 1, nullptr, false);
            effect->DrawFullScreen("ApplyCubeToSurfaces");
            device->PopRenderTargets();
            cache->UnlockRenderTarget(composite);
            target->m_compositionBuffer = result;
        }
        for (const char* semantic : {"COMPOSITEBUFFER", "DEPTHBUFFER", "NORMALBUFFER"})
            if (D3D11::ShaderParam* p = param(semantic)) p->SetTexture(nullptr);
        if (D3D11::ShaderParam* p = param("RTTCUBETEXTURE")) p->SetTextureArray(nullptr);
    }
    // Follows the unbinding above, so the cube is no longer a shader input when the cache may hand
    // it out again.
    cache->UnlockTextureArray(cube);
}

// Combines the node's G-buffers with those of the target layer into new buffers and swaps them in
// together. If a buffer is missing or the targets cannot be bound, the target keeps its complete
// old set. It must run once both G-buffers are drawn and before the layer is lit.
void RenderToSurfacesNode::ApplyGBuffersToLayer(RenderContext* context, RenderLayer* target)
{
    BaseShader* effect = Effect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    RenderLayer& own = *m_layer;
    D3D11::DepthStencil* ownDepth = own.GetDepthStencil(context);
    if (!effect || !device || !cache || !context || !target || !ownDepth || !ownDepth->GetTexture() ||
        !own.m_colourTarget || !own.m_normalTarget || !own.m_specularTarget)
        return;
    D3D11::RenderTarget* normal = target->m_normalTarget;
    D3D11::DepthStencil* depth = target->m_depthStencil;
    if (!normal || !target->m_colourTarget || !target->m_specularTarget || !depth || !depth->GetTexture())
        return;
    // Both G-buffers are read texel by texel.
    if (normal->GetSampleCount() != 1 || own.m_normalTarget->GetSampleCount() != 1)
        return LogUnavailable("merging G-buffers needs frames of one sample: nothing is merged");
    // Without the technique the layer keeps its own buffers.
    if (!effect->GetTechnique("ApplyToGBuffers")) return;
    GpuMarker marker("ApplyGBuffersToLayer");
    target->BindGBufferTextures(context, effect);
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    auto param = [&](const char* semantic) { return effect->GetVariableBySemantic(semantic); };
    auto texture = [&](const char* semantic, D3D11::Texture* t) {
        if (D3D11::ShaderParam* p = param(semantic)) p->SetTexture(t);
    };
    // The RTT semantics carry the node's own buffers, while those bound above and the plain depth
    // semantic belong to the target layer.
    texture("RTTDEPTHBUFFERMS", ownDepth->GetTexture());
    texture("RTTNORMALBUFFERMS", own.m_normalTarget->GetTexture());
    texture("RTTCOLOURBUFFERMS", own.m_colourTarget->GetTexture());
    texture("RTTSPECULARBUFFERMS", own.m_specularTarget->GetTexture());
    texture("DEPTHBUFFER", depth->GetTexture());
    auto matrix = [&](const char* semantic, const Core::Matrix44& m) {
        if (D3D11::ShaderParam* p = param(semantic)) p->SetMatrix(m);
    };
    matrix("RTTVIEW", m_view);
    matrix("RTTPROJECTION", m_projection);
    matrix("RTTVIEWINVERSE", Core::MatrixInverse(nullptr, m_view));
    matrix("RTTTRANSFORM", m_viewProjection);
    matrix("RTTTRANSFORMINVERSE", Core::MatrixInverse(nullptr, m_viewProjection));
    if (D3D11::ShaderParam* p = param("RTTTEYEPOSITION")) p->SetFloat3(m_eyePosition);
    // Turns clip-space x and y, multiplied by view depth, back into view space. A 90-degree view
    // has a scale of 1 and gives 1; a vertical field of 60 degrees has about 1.732 and gives about
    // 0.577. The two diagonal entries must not be zero.
    const float inverseScale[2] = {1.0f / m_projection.m[0][0], 1.0f / m_projection.m[1][1]};
    if (D3D11::ShaderParam* p = param("RTTINVPROJSCALE")) p->SetFloat2(inverseScale);
    const float size[2] = {float(own.m_normalTarget->GetWidth()), float(own.m_normalTarget->GetHeight())};
    if (D3D11::ShaderParam* p = param("RTTTEXTURESIZE")) p->SetFloat2(size);
    // Depth in this projection is d = a + b / z, so z = b / (d - a). Here a is about 1.0001 and b
    // about -0.10001: z = 0.1 yields depth 0 and z = 1000 yields depth 1.
    const float backProject[2] = {kFar / (kFar - kNear), -kNear * kFar / (kFar - kNear)};
    if (D3D11::ShaderParam* p = param("RTTCAMERABACKPROJECT")) p->SetFloat2(backProject);

    // Size and sample count follow the target's normal buffer, since the results take the place of
    // the target's own buffers.
    const int32_t w = int32_t(normal->GetWidth()), h = int32_t(normal->GetHeight());
    const uint32_t samples = normal->GetSampleCount();
    D3D11::RenderTarget* outputs[4] = {
        cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, samples),
        cache->GetRenderTarget(w, h, target->m_colourTarget->GetFormat(), samples),
        cache->GetRenderTarget(w, h, normal->GetFormat(), samples),
        cache->GetRenderTarget(w, h, target->m_specularTarget->GetFormat(), samples),
    };
    // The merged depth goes into a new buffer: the layer's own is read.
    D3D11::DepthStencil* mergedDepth = cache->GetDepthStencil(w, h, depth->GetFormat(), depth->GetSampleCount());
    const bool complete = outputs[0] && outputs[1] && outputs[2] && outputs[3] && mergedDepth;
    // The draw runs only with the full set, so the layer cannot end up with a mixture of merged
    // and unmerged buffers.
    if (complete && device->PushRenderTargets(outputs, 4, mergedDepth, false)) {
        effect->DrawFullScreen("ApplyToGBuffers");
        device->PopRenderTargets();
        // The exchange nulls the local pointer as the layer takes the buffer over, which keeps the
        // cleanup loop from unlocking it. The slot is tested because the world position target was
        // not checked above and may be empty.
        auto replace = [&](D3D11::RenderTarget*& slot, D3D11::RenderTarget*& output) {
            if (slot) cache->UnlockRenderTarget(slot);
            slot = std::exchange(output, nullptr);
        };
        replace(target->m_worldPositionTarget, outputs[0]);
        replace(target->m_colourTarget, outputs[1]);
        replace(target->m_normalTarget, outputs[2]);
        replace(target->m_specularTarget, outputs[3]);
        // Needs no null test, as a missing depth buffer already led to a return near the top.
        cache->UnlockCacheEntry(cache->GetDepthStencilList(), target->m_depthStencil);
        target->m_depthStencil = std::exchange(mergedDepth, nullptr);
    }
    // After a successful merge the pointers are null and nothing happens here; otherwise this
    // returns whatever buffers were obtained.
    for (D3D11::RenderTarget* output : outputs)
        if (output) cache->UnlockRenderTarget(output);
    if (mergedDepth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), mergedDepth);
    // Clears the inputs of both G-buffers, so that none of them is still bound for reading when it
    // next becomes a target.
    for (const char* semantic : {"RTTDEPTHBUFFERMS", "RTTNORMALBUFFERMS", "RTTCOLOURBUFFERMS", "RTTSPECULARBUFFERMS",
                                 "DEPTHBUFFER", "COLOURBUFFER", "NORMALBUFFER", "SPECULARBUFFER"})
        texture(semantic, nullptr);
}

} // namespace Tessarine::Fwd

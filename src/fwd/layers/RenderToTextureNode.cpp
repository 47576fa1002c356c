/*
 * Renders a node's children into a layer of its own and keeps the result as a texture for other
 * nodes to read. RenderChildren comes first: it sets up the layer, lends the render context to the
 * node's camera, draws the children and puts the context back. A job on pass 1 then calls
 * ResolveOutput, which brings the composed image into the output target and lets generator and
 * video-processing children work on it. That target stays borrowed from the device's cache between
 * frames. In pass-through mode the children render into the surrounding scene and the layer is
 * left alone.
 */
#include "fwd/layers/RenderToTextureNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// The bool exists so that static initialisation calls ListParameterTable; nothing here reads its
// value.
[[maybe_unused]] const bool g_renderToTextureNodeParametersListed =
        Scenegraph::ListParameterTable("RenderToTextureNode", kRenderToTextureNodeParameters);

// Shared by the nodes through TakeShared and ReleaseShared, so the effect and the fallback texture
// are not created once per node.
BaseShader* g_shader = nullptr;
D3D11::Texture* g_fallbackTexture = nullptr;

D3D11::RenderTargetCache* RenderToTextureCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// One RGBA8 texel, hence the row pitch of 4 bytes. Returns null without a device or when creation
// fails, so callers must cope with having no fallback.
D3D11::Texture* MakeFallbackTexture()
{
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    const uint8_t transparent[4] = {0, 0, 0, 0};
    auto* texture = new D3D11::Texture();
    if (!texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, transparent, 4, Gpu::FORMAT_UNKNOWN, false,
                         Gpu::FORMAT_UNKNOWN)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void SetTexture(BaseShader* shader, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RTTTEXTURE")) p->SetTexture(texture);
}

} // namespace

// The node clears m_node when it is destroyed, so a job that outlives it does nothing.
void RenderToTextureJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->ResolveOutput(context, manager);
}

void RenderToTexturePreviewJob::Execute(RenderContext* context, RenderManager*)
{
    if (m_node) m_node->DrawPreview(context);
}

RenderToTextureNode::RenderToTextureNode()
    : m_affectingLights("Affecting Lights", Scenegraph::NodeInput::kMaxLinks)
    , m_excludedLights("Excluded Lights", Scenegraph::NodeInput::kMaxLinks)
    , m_job(new RenderToTextureJob(this))
    , m_previewJob(new RenderToTexturePreviewJob(this))
{
    Scenegraph::NameParameters(*this, kRenderToTextureNodeParameters);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // The layer starts disabled and is enabled by RenderIntoLayer, so a node that never renders
    // into it leaves it off.
    m_layer.m_ownDepthBuffer = true;
    m_layer.m_enabled = false;
    m_layer.m_halfResolution = false;
    m_layer.m_alpha = 0.0f;
    m_layer.m_ownerNode = this;
    TakeSharedResources();
}

// Safe to call repeatedly: each resource is fetched only while its pointer is still null, so a
// failed attempt is tried again at the next use.
void RenderToTextureNode::TakeSharedResources() const
{
    // A node made before the device takes them when it is first used.
    if (!D3D11::RenderDevice::GetInstance()) return;
    if (!m_shader)
        m_shader =
            TakeShared(g_shader, [] { return BaseShader::CreateFromEmbedded("RenderToTextureShader.fx").Detach(); });
    if (!m_fallbackTexture) m_fallbackTexture = TakeShared(g_fallbackTexture, MakeFallbackTexture);
}

RenderToTextureNode::~RenderToTextureNode()
{
    // The jobs are detached before anything is released, because their Execute would otherwise
    // call into a node that is being torn down.
    m_job->m_node = nullptr;
    m_previewJob->m_node = nullptr;
    ReleaseShared(m_shader, g_shader);
    ReleaseShared(m_fallbackTexture, g_fallbackTexture);
    ReturnOutputTarget();
    m_layer.ReleaseTargets();
}

int32_t RenderToTextureNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectingLights);
    out.PushBack(&m_excludedLights);
    // The 2 counts the inputs pushed just above and must change with them.
    return 2 + BaseNode::GetNodeInputs(out);
}

// Falls back to the one transparent texel until a first image has been resolved, and to null when
// that texel could not be made either.
D3D11::Texture* RenderToTextureNode::GetOutputTexture() const
{
    if (m_outputTarget && m_outputTarget->GetTexture()) return m_outputTarget->GetTexture();
    TakeSharedResources();
    return m_fallbackTexture;
}

D3D11::Texture* RenderToTextureNode::SlotImage() { return m_passThrough ? nullptr : GetOutputTexture(); }

// Hands out the node's placement with the image; the matrix is left untouched when there is no
// texture. Unlike SlotImage, it does not look at the pass-through setting.
D3D11::Texture* RenderToTextureNode::InputImage(const RenderContext*, Core::Matrix44* transform)
{
    D3D11::Texture* texture = GetOutputTexture();
    if (texture && transform) *transform = m_worldMatrix;
    return texture;
}

// Clearing the pointer after the unlock keeps the target from being handed back twice, and makes
// the next RenderChildren render again even with rendering switched off.
void RenderToTextureNode::ReturnOutputTarget()
{
    if (!m_outputTarget) return;
    if (D3D11::RenderTargetCache* cache = RenderToTextureCache()) cache->UnlockRenderTarget(m_outputTarget);
    m_outputTarget = nullptr;
}

void RenderToTextureNode::ReleaseFrameResources() { ReturnOutputTarget(); }

// Without pass-through, the cameras below serve the layer (see RenderIntoLayer), so BaseNode's
// collection is bypassed.
void RenderToTextureNode::CollectActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t key)
{
    if (m_passThrough)
        BaseNode::CollectActiveCamera(time, best, key);
    else
        OfferCamera(time, best, key);
}

void RenderToTextureNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                         Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !baseContext || !baseManager) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    TakeSharedResources();
    // The clamped sizes are written back to the settings, so the layer, the aspect ratio and the
    // preview all use the same values.
    m_textureWidth = std::clamp(m_textureWidth, kMinSize, kMaxSize);
    m_textureHeight = std::clamp(m_textureHeight, kMinSize, kMaxSize);

    if (m_passThrough) {
        // The node's own matrix is made identity only for the traversal, so its placement does not
        // move the children, and is put back because InputImage reports it.
        const Core::Matrix44 world = m_worldMatrix;
        m_worldMatrix.SetIdentity();
        context->m_world.SetIdentity();
        context->UpdateWorldProducts();
        BaseNode::RenderChildren(parent, context, manager);
        m_worldMatrix = world;
        return;
    }
    // With rendering switched off, the last image is kept and shown; a node that has no image yet
    // still renders, so that readers get more than the fallback.
    if (m_renderingEnabled.GetValue() > 0.5f || !m_outputTarget) RenderIntoLayer(context, manager);
    if (m_showTexture || m_showTextureAlpha) manager->AddPostRenderOperation(m_previewJob);
}

// Everything changed in the context for the layer (camera, matrices, view state, current layer and
// its id) is saved and restored here, since the nodes rendered afterwards share that context.
void RenderToTextureNode::RenderIntoLayer(RenderContext* context, RenderManager* manager)
{
    using Scenegraph::BaseCameraNode;
    const MultiViewState savedViews = context->m_sourceViewState;
    m_layer.ReleaseTargets();
    const Core::Matrix44 world = m_worldMatrix;
    context->m_world = world;
    context->UpdateWorldProducts();

    RenderLayer& layer = m_layer;
    layer.m_ownDepthBuffer = true;
    layer.m_enabled = true;
    layer.m_halfResolution = false;
    layer.m_alpha = 0.0f;
    // The lists are emptied each time because CollectLayerLights gathers the lights again after
    // the children have rendered.
    layer.m_affectingLights.SetCount(0);
    layer.m_excludedLights.SetCount(0);
    layer.m_width = m_textureWidth;
    layer.m_height = m_textureHeight;
    layer.m_lightingEnabled = m_deferredLighting;
    layer.m_deferred = m_deferredLighting != 0;
    layer.m_camera = nullptr;
    // The main view's eye position is the default and stays in force when no camera child is
    // active.
    layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    std::copy(m_backgroundColour, m_backgroundColour + 4, layer.m_clearColour);
    layer.m_compositeKey = -100.0f;
    layer.m_ownerNode = this;

    BaseCameraNode* const savedCamera = context->m_camera;
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    // The loop does not stop at the first match, so of several active camera children the last one
    // decides the view. With none, the layer is rendered with the view already in the context.
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->m_enabled || !child->IsInRangeAt(context->m_time) ||
            !child->IsKindOf(BaseCameraNode::kTypeId))
            continue;
        auto* camera = static_cast<BaseCameraNode*>(child);
        // For a 1920x1080 frame and a 1024x512 texture, the main aspect gives 1.78 and the
        // texture's own gives 2.0. A frame height of zero yields 1.
        const float aspect = m_useMainAspect
                                 ? (context->m_frameHeight ? float(context->m_frameWidth) / float(context->m_frameHeight)
                                                           : 1.0f)
                                 : float(m_textureWidth) / float(m_textureHeight);
        camera->SetAspectRatio(aspect);
        if (m_useMainEyePosition) {
            layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y,
                                    context->m_cameraPosition.z);
        } else {
            // The inverse of the view matrix places the camera in the world; with row vectors its
            // fourth row holds the position.
            const Core::Matrix44 eye = Core::MatrixInverse(nullptr, camera->m_view);
            layer.SetCameraPosition(eye.m[3][0], eye.m[3][1], eye.m[3][2]);
        }
        context->m_camera = camera;
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->UpdateViewMatrices();
        // A view count of 0 means one ordinary view, so a multi-view state of the main frame does
        // not carry over into the layer.
        context->m_sourceViewState.m_viewCount = 0;
        camera->PrepareFrame(context);
        layer.m_camera = camera;
    }
    // Must be copied before the saved view state is restored at the end, or the layer would get
    // the main frame's views.
    RenderContext::CopyCameraData(layer.m_viewState, context->m_sourceViewState);

    // Layer and resolve job are registered together, and only while the layer's use count is zero,
    // so that a repeated call does not queue them twice.
    if (layer.m_usageRefCount == 0) {
        manager->AddRenderLayer(&layer);
        if (RenderPass* pass = manager->GetRenderPass(1)) pass->AddPostRenderJob(m_job);
    }

    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    context->m_currentRenderLayer = &layer;
    context->m_layerId = layer.m_layerId;
    // From here the children are placed relative to the world origin, not to the node; the camera
    // above was still prepared with the node's matrix in the context.
    m_worldMatrix.SetIdentity();
    context->m_world.SetIdentity();
    context->UpdateWorldProducts();
    // Taken while the camera's matrices are in the context; ResolveOutput later stores it beside
    // the image.
    m_viewProjection = context->m_view * context->m_projection;
    BaseNode::RenderChildren(this, context, manager);

    RenderLayerNode::CollectLayerLights(layer, *this, m_affectingLights, m_excludedLights, context->m_time);

    m_worldMatrix = world;
    context->m_layerId = previousLayer ? previousLayer->m_layerId : 0;
    context->m_camera = savedCamera;
    context->m_currentRenderLayer = previousLayer;
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
    context->m_sourceViewState = savedViews;
}

// Accumulated sub-frames above 0 leave the output as it is, as does a missing composition buffer.
// The early return comes before the current layer is switched, so nothing needs restoring.
void RenderToTextureNode::ResolveOutput(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = RenderToTextureCache();
    D3D11::RenderTarget* composed = m_layer.GetCompositionBuffer();
    if (!device || !cache || !context || context->m_accumulatedSubFrames > 0 || !composed) return;
    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    context->m_currentRenderLayer = &m_layer;

    const uint32_t width = composed->GetWidth(), height = composed->GetHeight();
    const Gpu::Format format = composed->GetFormat();
    // The target is reused while size and format match. CopyResource and ResolveSubresource below
    // depend on that match.
    if (m_outputTarget && (m_outputTarget->GetWidth() != width || m_outputTarget->GetHeight() != height ||
                           m_outputTarget->GetFormat() != format))
        ReturnOutputTarget();
    if (!m_outputTarget) m_outputTarget = cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1);

    Gpu::Context* gpu = device->GetContext();
    // Without the effect the image is copied or resolved unconverted, even when the manager works
    // in linear colour.
    const bool linear = manager && manager->m_linearColour && m_shader;
    auto convertInto = [&](D3D11::Texture* source) {
        D3D11::RenderTarget* output = m_outputTarget;
        device->PushRenderTargets(&output, 1, nullptr, false);
        SetTexture(m_shader, source);
        m_shader->DrawFullScreen("CopyResolveLinearToGamma");
        // Unbinds the source so that it is not still a shader input when it is next used as a
        // render target.
        SetTexture(m_shader, nullptr);
        device->PopRenderTargets();
    };
    if (m_outputTarget && m_outputTarget->GetTexture() && composed->GetTexture()) {
        Gpu::Texture2D* destination = m_outputTarget->GetTexture()->GetTexture();
        Gpu::Texture2D* source = composed->GetTexture()->GetTexture();
        if (composed->GetSampleCount() <= 1) {
            if (linear)
                convertInto(composed->GetTexture());
            else
                gpu->CopyResource(destination, source);
        } else if (linear) {
            // The conversion reads a single-sample texture, so a multisampled image is first
            // resolved into a temporary target, which goes back to the cache at once.
            if (D3D11::RenderTarget* single = cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1)) {
                if (single->GetTexture())
                    gpu->ResolveSubresource(single->GetTexture()->GetTexture(), 0, source, 0, format);
                convertInto(single->GetTexture());
                cache->UnlockRenderTarget(single);
            }
        } else {
            gpu->ResolveSubresource(destination, 0, source, 0, format);
        }
    }
    // Kept apart from m_viewProjection, which RenderIntoLayer may overwrite in a sub-frame that is
    // not resolved; this one belongs to the image in the output target.
    m_outputViewProjection = m_viewProjection;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) ApplyChildEffects(GetChild(i), context);
    context->m_currentRenderLayer = previousLayer;
}

// Walks the children depth first, in child order, so later effects work on the result of earlier
// ones. A disabled node hides its whole subtree; generators and video chains end the descent.
void RenderToTextureNode::ApplyChildEffects(Scenegraph::BaseNode* node, RenderContext* context)
{
    if (!node || !node->m_enabled) return;
    // Post-processes among the children were applied to the layer in pass 1.
    if (node->IsKindOf(BasePostProcessNode::kTypeId)) return;
    if (BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node)) {
        // A generator among the children draws its pattern over the texture.
        if (m_outputTarget && node->IsInRangeAt(context->m_time)) generator->Emit2D(context, &m_outputTarget);
        return;
    }
    if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
        // A video chain among the children runs on the texture (its readers
        // take the chain's kept outputs); what it hands back is returned.
        if (!m_outputTarget || !node->IsInRangeAt(context->m_time)) return;
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        static_cast<VideoProcessingBaseNode*>(node)->Process(context, colour, second, m_outputTarget, nullptr);
        if (D3D11::RenderTargetCache* cache = RenderToTextureCache()) {
            // The output target must stay locked, and when both pointers name the same target it
            // may be unlocked only once.
            if (colour && colour != m_outputTarget) cache->UnlockRenderTarget(colour);
            if (second && second != m_outputTarget && second != colour) cache->UnlockRenderTarget(second);
        }
        return;
    }
    if (node->IsKindOf(kFieldPrime)) return;
    // Effects below a camera run only if that camera supplied the layer's view.
    if (node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId) && node != m_layer.m_camera) return;
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) ApplyChildEffects(node->GetChild(i), context);
}

// Fits the texture into the frame without distortion: the larger factor is 1 and the other
// shrinks. A 1920x1080 frame with a square texture gives a = 1.78, b = 0.5625 and the scale
// (0.5625, 1); a square frame with a 2:1 texture gives a = 0.5, b = 1 and (1, 0.5). Zero heights
// count as aspect 1.
void RenderToTextureNode::PreviewScale(float frameWidth, float frameHeight, float textureWidth, float textureHeight,
                                       float out[2])
{
    const float frameAspect = frameHeight > 0 ? frameWidth / frameHeight : 1.0f;
    const float textureAspect = textureHeight > 0 ? textureWidth / textureHeight : 1.0f;
    const float a = textureAspect > 0 ? frameAspect / textureAspect : 1.0f;
    const float b = 1.0f / std::max(a, 1.0f);
    out[0] = b;
    out[1] = b * a;
}

void RenderToTextureNode::DrawPreview(RenderContext* context)
{
    if (!m_shader || !m_outputTarget || !context) return;
    float scale[2];
    PreviewScale(float(context->m_frameWidth), float(context->m_frameHeight), float(m_textureWidth),
                 float(m_textureHeight), scale);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("RTTTEXTURESCALE")) p->SetFloat2(scale);
    SetTexture(m_shader, GetOutputTexture());
    // When both preview settings are on, the alpha view wins.
    m_shader->DrawFullScreen(m_showTextureAlpha ? "ColorNormalAlpha" : "ColorNormal");
    SetTexture(m_shader, nullptr);
}

} // namespace Tessarine::Fwd

/*
 * Shakes the projection a little each frame and resolves the layer image against a history target
 * that the node keeps. Update moves the matrices of the camera, the context and the views, so it
 * has to run before the scene is drawn with them. Render then queues the work by one of two
 * routes, depending on whether motion vectors are used. ApplyPostProcess picks the layer with its
 * depth and motion images and passes them to Resolve. Resolve draws two targets at once, the new
 * layer image and the next history, then stores the matrices it drew with, which the next Resolve
 * needs for reprojection.
 */
#include "fwd/postfx/TemporalAntialiasPostProcess.h"

#include "core/math/Random.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_temporalAntialiasPostProcessParametersListed =
        Scenegraph::ListParameterTable("TemporalAntialiasPostProcess", kTemporalAntialiasPostProcessParameters);

// One effect for all instances: each takes it through TakeShared and gives it back through
// ReleaseShared in its destructor.
BaseShader* g_temporalAntialiasEffect = nullptr;

// Measured on the same scale as the pattern, whose centred positions are -0.5 and 0.5, so an
// offset stays within 0.6 either way before it is scaled to the output.
constexpr float kTemporalJitterNoise = 0.1f;
constexpr float kTemporalMaxHistoryWeight = 0.999f;
// Pattern positions by frame index mod 4.
constexpr float kTemporalPattern[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};

// A semantic the effect does not declare is skipped, so a shader without the variable still draws.
void TemporalSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

TemporalAntialiasPostProcess::TemporalAntialiasPostProcess()
{
    Scenegraph::NameParameters(*this, kTemporalAntialiasPostProcessParameters);
    AcquireOwnEffect();
}

TemporalAntialiasPostProcess::~TemporalAntialiasPostProcess()
{
    ReleaseFrameResources();
    // m_shader may be the shared effect itself. It is cleared before the release so that it does
    // not outlive this node's hold on the effect; a shader set from elsewhere is left alone.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_temporalAntialiasEffect);
}

// Returns null while there is no GPU device. ApplyPostProcess and Resolve call it again whenever
// m_shader is null, so a node built before the device still gets its effect later.
BaseShader* TemporalAntialiasPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_temporalAntialiasEffect,
                                 [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

// Resolve tests m_history straight after calling this and takes null to mean "no history", so the
// pointer must be null on return.
void TemporalAntialiasPostProcess::ReleaseFrameResources() { PostEffectPasses::GiveBack(m_history); }

// Rows are the count divided by four, rounded up. Five views give 4 columns and 2 rows, four give
// 4 and 1, and a count of zero or less is treated as one view.
void TemporalAntialiasPostProcess::ViewGrid(int32_t viewCount, int32_t& columns, int32_t& rows)
{
    const int32_t n = std::max(viewCount, 1);
    columns = std::min(n, 4);
    rows = (n % 4 != 0 ? 1 : 0) + n / 4;
}

void TemporalAntialiasPostProcess::JitterOffset(uint32_t frameIndex, uint32_t& seed, int32_t viewCount, float width,
                                                float height, float out[2])
{
    int32_t columns = 1, rows = 1;
    ViewGrid(viewCount, columns, rows);
    // The positions are 0 or 1 and get centred below by subtracting 0.5. Frame 1 has {1, 0}, which
    // without noise gives 0.5 / 1920 across and -0.5 / 1080 down the second axis for one view at
    // 1920 x 1080.
    const float* pattern = kTemporalPattern[frameIndex % 4];
    const float r1 = Core::RandomRange(seed, -kTemporalJitterNoise, kTemporalJitterNoise);
    const float r2 = Core::RandomRange(seed, -kTemporalJitterNoise, kTemporalJitterNoise);
    // A view in a grid covers only 1 / columns of the width, so its clip range spans fewer pixels
    // and the offset grows by the same factor. The lower bound of 1 avoids a division by zero
    // before the output has a size.
    out[0] = (r1 + pattern[0] - 0.5f) * float(columns) / std::max(width, 1.0f);
    out[1] = (r2 + pattern[1] - 0.5f) * float(rows) / std::max(height, 1.0f);
}

float TemporalAntialiasPostProcess::HistoryWeight(float softness)
{
    const float k = std::clamp(softness, 0.0f, 1.0f);
    const float weight = 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
    return weight >= kTemporalMaxHistoryWeight ? kTemporalMaxHistoryWeight : weight;
}

void TemporalAntialiasPostProcess::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                          Scenegraph::BaseRenderManager* manager)
{
    BasePostProcessNode::Update(parent, sceneContext, manager);
    auto* context = static_cast<RenderContext*>(sceneContext);
    // Out of its time range the node leaves the camera alone: a frame drawn
    // without the antialiasing is not shaken.
    if (!m_enabled || !context || !context->m_camera || !IsActiveAt(context)) return;
    MultiViewState& views = context->m_sourceViewState;
    float jitter[2];
    JitterOffset(m_frameIndex, m_jitterSeed, views.m_viewCount, float(context->m_frameWidth),
                 float(context->m_frameHeight), jitter);
    context->m_projectionJitter[0] = jitter[0];
    context->m_projectionJitter[1] = jitter[1];
    // The passes draw through the camera's own matrices: the camera takes
    // the jitter as well as the context.
    Scenegraph::BaseCameraNode* camera = context->m_camera;
    // The bytes are compared exactly: equality means the projection is still the one left here
    // last time, so its jitter is taken off first. A rebuilt projection differs and becomes the
    // new base as it is. The stored camera pointer is only compared, never followed.
    if (camera == m_jitteredCamera &&
        std::memcmp(camera->m_projection.m, m_jitteredProjection.m, sizeof(m_jitteredProjection.m)) == 0)
        camera->m_projection = m_unjitteredProjection;
    // Must be saved before SetProjectionOffset changes the camera, just as the jittered copy below
    // must be taken after it.
    m_unjitteredProjection = camera->m_projection;
    camera->SetProjectionOffset(jitter[0], jitter[1], 0.0f);
    m_jitteredCamera = camera;
    m_jitteredProjection = camera->m_projection;
    Core::Matrix44 shift;
    shift.SetTranslation(jitter[0], jitter[1], 0.0f);
    // The shift is multiplied on after the projection, so it is scaled by w and divided out again:
    // every depth moves by the same distance on screen.
    context->m_projection = context->m_projection * shift;
    context->m_viewProjection = context->m_viewProjection * shift;
    // The previous frame's matrices take this frame's jitter too, every
    // view's as well as the context's, so that a screen velocity is the
    // scene's motion alone: the history holds the frames' mean, not the
    // last jittered one.
    context->m_previousProjection = context->m_previousProjection * shift;
    context->m_previousViewProjection = context->m_previousViewProjection * shift;
    // The reported view count may be larger than the arrays, hence the second bound.
    for (int32_t i = 0; i < views.m_viewCount && i < MultiViewState::kMaxViews; ++i) {
        views.m_projections[i] = views.m_projections[i] * shift;
        views.m_fourthTransforms[i] = views.m_fourthTransforms[i] * shift;
        views.m_viewProjections[i] = views.m_viewProjections[i] * shift;
    }
    // Resolve reads the active view state, so the jittered matrices have to be copied there as
    // well.
    RenderContext::CopyCameraData(context->m_activeViewState, views);
    // Advances only on frames that were jittered; the early return above leaves the pattern where
    // it was.
    ++m_frameIndex;
}

void TemporalAntialiasPostProcess::Render(Scenegraph::RenderContext* sceneContext,
                                          Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    // Both routes stop here when the pass is missing, although the motion vector route uses
    // nothing else from it.
    RenderPass* pass = manager->GetRenderPass(kPassType);
    if (!pass) return;
    if (m_useMotionVectors) {
        // The layers render velocity targets this frame.
        manager->m_secondColourTarget = true;
        // With motion vectors the node registers itself with the manager under the resolved key
        // instead of adding a job to the pass, and returns so that it is not queued twice.
        PostProcessRegistration* registration = manager->AddPostProcess(this);
        registration->m_layer = context->m_currentRenderLayer;
        registration->m_key = kKeyResolved;
        return;
    }
    PostProcessPostOperation* job = GetPostOperation();
    if (!job) return;
    job->m_priority = kJobPriority;
    job->m_renderLayer = context->m_currentRenderLayer;
    pass->AddPreRenderJob(job);
}

void TemporalAntialiasPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader || !context || !manager || m_active.GetValue() < kActiveThreshold) return;
    // The fallback below asks for layer 0, so at least one layer has to exist.
    if (manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !layer->m_compositionBuffer) return;
    layer->BindGBufferTextures(context, m_shader);
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    // Null also when the layer has no motion target, in which case Resolve falls back to the
    // technique without motion vectors.
    D3D11::RenderTarget* motion = m_useMotionVectors ? layer->m_motionTarget : nullptr;
    D3D11::RenderTarget* buffer = layer->m_compositionBuffer;
    // The result can be ignored: on failure Resolve leaves buffer as it was, and the assignment
    // below writes the same pointer back.
    Resolve(buffer, depth ? depth->GetTexture() : nullptr, motion ? motion->GetTexture() : nullptr, context);
    layer->m_compositionBuffer = buffer;
}

// On success the caller's old buffer goes back to the cache and colourBuffer names a target that
// the caller now holds. On failure both the buffer and the references to it stay as they were.
bool TemporalAntialiasPostProcess::Resolve(D3D11::RenderTarget*& colourBuffer, D3D11::Texture* depth,
                                           D3D11::Texture* motion, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !colourBuffer || !context || !cache) return false;
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    const uint32_t samples = colourBuffer->GetSampleCount();
    // A history of another size or sample count cannot be matched pixel for pixel. Dropping it
    // sets HASHISTORY to 0 below, so this frame starts afresh.
    if (m_history && (int32_t(m_history->GetWidth()) != w || int32_t(m_history->GetHeight()) != h ||
                      m_history->GetSampleCount() != samples))
        ReleaseFrameResources();

    // A multisampled layer runs the per-sample forms ("...MS"), which read
    // every image through its multisample view.
    const bool multisampled = samples > 1;
    // A layer with 4 samples and a motion image gives "TemporalAntialiasMotionVectorsMS". An
    // effect without the chosen technique ends the call before anything is bound.
    const std::string technique = std::string(motion ? "TemporalAntialiasMotionVectors" : "TemporalAntialias") +
                                  (multisampled ? "MS" : "");
    if (!effect->GetTechnique(technique.c_str())) return false;
    // Sets both forms of an input, one to the texture and the other to null, so a texture from an
    // earlier call with a different sample count does not stay bound.
    auto bind = [&](const char* semantic, const char* multisampleSemantic, D3D11::Texture* texture) {
        effect->SetTexture(semantic, multisampled ? nullptr : texture);
        effect->SetMultisampleTexture(multisampleSemantic, multisampled ? texture : nullptr);
    };
    bind("INPUTBUFFER", "INPUTBUFFERMS", colourBuffer->GetTexture());
    bind("HISTORYBUFFER", "HISTORYBUFFERMS", m_history ? m_history->GetTexture() : nullptr);
    effect->SetInt("HASHISTORY", m_history ? 1 : 0);
    bind("TAADEPTHBUFFER", "TAADEPTHBUFFERMS", depth);
    effect->SetInt("HASDEPTH", depth ? 1 : 0);
    bind("TAAMOTIONBUFFER", "TAAMOTIONBUFFERMS", motion);
    effect->SetFloat("TEMPORALAASOFTNESS", HistoryWeight(m_softness.GetValue()));

    // The order is fixed by what follows: the first target becomes the layer image and so copies
    // its format, the second becomes the history.
    D3D11::RenderTarget* targets[2] = {
            cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), samples),
            cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, samples)};
    if (!targets[0] || !targets[1]) {
        // One of the two may have been obtained, and it has to go back before giving up.
        for (D3D11::RenderTarget* t : targets)
            if (t) cache->UnlockRenderTarget(t);
        return false;
    }
    // The bound of 32 matches the m_previous arrays indexed in the loop.
    const int32_t viewCount = std::clamp(context->m_activeViewState.m_viewCount, 1, kMaxViews);
    int32_t columns = 1, rows = 1;
    ViewGrid(viewCount, columns, rows);
    PostEffectPasses::SetFloat2(effect, "MVSAMPLESCALE", 1.0f / float(columns), 1.0f / float(rows));
    const MultiViewState& views = context->m_activeViewState;
    const bool multiView = views.m_viewCount > 1;
    bool drawn = false;
    for (int32_t i = 0; i < viewCount; ++i) {
        effect->SetInt("MVINDEX", i);
        // Each view draws its own part of the layer, seen through its own camera.
        const float* viewport = nullptr;
        float part[4];
        // Views beyond what MultiViewState can hold use the context's single camera instead, here
        // and when the matrices are stored.
        if (multiView && i < MultiViewState::kMaxViews) {
            const MultiViewState::Viewport& v = views.m_viewports[i];
            part[0] = v.m_x;
            part[1] = v.m_y;
            part[2] = v.m_width;
            part[3] = v.m_height;
            // An empty rectangle leaves viewport null rather than passing on a part without area.
            if (v.m_width > 0.0f && v.m_height > 0.0f) viewport = part;
            TemporalSetMatrix(effect, "TAAVIEWPROJECTIONINVERSE",
                              Core::MatrixInverse(nullptr, views.m_viewTransforms[i] * views.m_projections[i]));
        } else {
            TemporalSetMatrix(effect, "TAAVIEWPROJECTIONINVERSE", context->m_viewProjectionInverse);
        }
        // Places the view in the grid in units of the whole image: view 5 of 6 has 4 columns and 2
        // rows and starts at (1/4, 1/2).
        PostEffectPasses::SetFloat2(effect, "MVSAMPLEOFFSET", float(i % 4) / float(columns), float(i / 4) / float(rows));
        // These are the node's own copies from its last draw of this view, not the context's
        // previous matrices, which Update shifts by the current jitter.
        TemporalSetMatrix(effect, "REPROJECTVIEWPROJECTION", m_previousView[i] * m_previousProjection[i]);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("REPROJECTPREVEYEPOSITION"))
            p->SetFloat3(m_previousEye[i]);
        const float eye[3] = {context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z};
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TAAEYEPOSITION")) p->SetFloat3(eye);
        // The draw stands to the left of || so that it runs for every view; the other way round,
        // the first success would skip the rest.
        drawn = PostEffectPasses::DrawPassInViewport(effect, technique.c_str(), GetFullScreenTriangle(), context,
                                                     targets, 2, viewport) ||
                drawn;
        // Stored after the draw, because the draw reads the previous frame's values from the same
        // slots.
        if (multiView && i < MultiViewState::kMaxViews) {
            m_previousView[i] = context->m_activeViewState.m_viewTransforms[i];
            m_previousProjection[i] = context->m_activeViewState.m_projections[i];
            for (int32_t c = 0; c < 3; ++c) m_previousEye[i][c] = context->m_activeViewState.m_eyePositions[i][c];
        } else {
            m_previousView[i] = context->m_view;
            m_previousProjection[i] = context->m_projection;
            for (int32_t c = 0; c < 3; ++c) m_previousEye[i][c] = eye[c];
        }
    }
    // The input and the old history are about to return to the cache and must not stay bound to
    // the shared effect.
    bind("INPUTBUFFER", "INPUTBUFFERMS", nullptr);
    bind("HISTORYBUFFER", "HISTORYBUFFERMS", nullptr);
    bind("TAADEPTHBUFFER", "TAADEPTHBUFFERMS", nullptr);
    bind("TAAMOTIONBUFFER", "TAAMOTIONBUFFERMS", nullptr);
    // Nothing was drawn in any view: both new targets go back, and the layer image and old history
    // remain in use.
    if (!drawn) {
        for (D3D11::RenderTarget* t : targets) cache->UnlockRenderTarget(t);
        return false;
    }
    cache->UnlockRenderTarget(colourBuffer);
    colourBuffer = targets[0];
    // The draws above read the old history, so it can be given back only now. The new one stays
    // locked until a later Resolve replaces it or ReleaseFrameResources is called.
    ReleaseFrameResources();
    m_history = targets[1];
    return true;
}

} // namespace Tessarine::Fwd

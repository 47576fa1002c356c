/*
 * Blurs a layer in two steps: a compute pass scatters moving pixels into four integer
 * accumulators, then a full-screen pass resolves them into a new target that replaces the layer's
 * composition buffer. ApplyPostProcess runs both, after Update and Render have asked for the
 * motion targets it depends on. The time and camera stored at its end decide the next
 * application's velocity scale and whether it scatters at all. Accumulators and targets are
 * borrowed from the render target cache and have to be unlocked again.
 */
#include "fwd/postfx/ObjectMotionBlur.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

[[maybe_unused]] const bool g_objectMotionBlurParametersListed =
        Scenegraph::ListParameterTable("ObjectMotionBlur", kObjectMotionBlurParameters);

// The effect shared by all instances; TakeShared and ReleaseShared both work on this slot.
BaseShader* g_motionBlurEffect = nullptr;

// Index i here, in kAccumulatorSources and in the accumulators array means the same channel, so
// the orders must agree.
constexpr const char* kAccumulatorTargets[ObjectMotionBlur::kAccumulators] = {"RWRTEXTURE", "RWGTEXTURE", "RWBTEXTURE",
                                                                             "RWATEXTURE"};
constexpr const char* kAccumulatorSources[ObjectMotionBlur::kAccumulators] = {"RTEXTURE", "GTEXTURE", "BTEXTURE",
                                                                             "ATEXTURE"};

// The layer's colour, depth and motion images as the effect reads them.
constexpr const char* kSingleSampleImages[3] = {"COMPOSITEBUFFERMS", "DEPTHBUFFERMS", "VELOCITYBUFFERMS"};
// Same order as the single-sample names: colour, depth, velocity. ApplyPostProcess indexes its
// images and multisampled arrays the same way.
constexpr const char* kMultisampleImages[3] = {"COMPOSITEBUFFERSAMPLES", "DEPTHBUFFERSAMPLES", "VELOCITYBUFFERSAMPLES"};

void BindMotionTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

// A null texture unbinds the view.
void BindMotionTarget(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

D3D11::RenderTargetCache* MotionCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

ObjectMotionBlur::ObjectMotionBlur()
{
    Scenegraph::DeclareParameters(*this, kObjectMotionBlurParameters);
    AcquireOwnEffect();
}

// m_shader may be the shared effect, so it is cleared before this instance's reference is dropped.
ObjectMotionBlur::~ObjectMotionBlur()
{
    GiveBackKeptAccumulators();
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_motionBlurEffect);
}

// Without a GPU device this stays null; ApplyPostProcess calls it again while no m_shader is set,
// so the effect can still be created later.
BaseShader* ObjectMotionBlur::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
            TakeShared(g_motionBlurEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void ObjectMotionBlur::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                              Scenegraph::BaseRenderManager* manager)
{
    BasePostProcessNode::Update(parent, context, manager);
    RequestVelocityTarget(manager);
}

void ObjectMotionBlur::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    BasePostProcessNode::Render(context, manager);
    RequestVelocityTarget(manager);
}

// With the lock on, the scale is divided by lockedFrameRate * dt, which makes the trail as long as
// it would be at the locked rate. Locked to 30 with a step of 1/60 s the product is 0.5 and the
// factor 2; with 1/15 s it is 0.5. The factor stays within 0.1 to 100. A step of 0 keeps it at 1,
// and a locked rate of 0 or below gives 0.1.
float ObjectMotionBlur::ComputeVelocityScale(float blurScale, bool lock, float lockedFrameRate, float now,
                                             float previous)
{
    float factor = 1.0f;
    if (lock) {
        const float dt = std::fabs(now - previous);
        if (dt > 0.0f) {
            const float product = lockedFrameRate * dt;
            factor = product > 0.0f ? std::clamp(1.0f / product, 0.1f, 100.0f) : 0.1f;
        }
    }
    return blurScale * factor;
}

// The parameter counts tenths of the longer side: for 1920x1080 a value of 1 gives 192 pixels, and
// 10 or more gives the full 1920.
float ObjectMotionBlur::ComputeMaxBlurLength(uint32_t width, uint32_t height) const
{
    if (!m_limitBlurLength) return kUnlimitedLength;
    return float(std::max(width, height)) * std::clamp(m_maxBlurLength.GetValue() * 0.1f, 0.0f, 1.0f);
}

// The slots are nulled even when there is no cache to return the textures to, so a second call
// does nothing.
void ObjectMotionBlur::GiveBackKeptAccumulators()
{
    D3D11::RenderTargetCache* cache = MotionCache();
    for (D3D11::Texture*& texture : m_keptAccumulators) {
        if (texture && cache) cache->UnlockCacheEntry(cache->GetTextureList(), texture);
        texture = nullptr;
    }
}

void ObjectMotionBlur::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    GiveBackKeptAccumulators();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = MotionCache();
    if (!context || !manager || !device || !cache || !GetFullScreenTriangle()) return;
    BaseShader* effect = m_shader ? m_shader : AcquireOwnEffect();
    if (!effect || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !layer->m_compositionBuffer || !layer->m_motionTarget) return;
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    if (!depth || !depth->GetTexture()) return;
    D3D11::RenderTarget* colour = layer->m_compositionBuffer;
    // Multisampled images are read through their multisample views: the
    // scatter from the first sample, the resolve sample by sample (the
    // colour may be resolved already while depth and motion are not).
    const uint32_t samples = colour->GetSampleCount();
    const bool multisampled[3] = {samples > 1, depth->GetSampleCount() > 1, layer->m_motionTarget->GetSampleCount() > 1};

    // False on the first application, after a camera change and without a camera. The scatter is
    // then skipped, because velocities across a cut describe no real movement.
    const bool sameCamera = context->m_camera != nullptr && context->m_camera == m_previousCamera;
    const float now = context->m_time;
    const float scale =
        ComputeVelocityScale(m_blurScale.GetValue(), m_lockFrameRate != 0, m_lockedFrameRate.GetValue(), now, m_previousTime);
    // A blur scale of 0 or below ends here, with the layer untouched.
    if (scale < kMinVelocityScale) return;

    GpuMarker section("ObjectMotionBlur");
    const uint32_t w = colour->GetWidth(), h = colour->GetHeight();
    effect->SetFloat("BLENDAMOUNT", sameCamera ? m_blendAmount.GetValue() : 0.0f);
    layer->BindGBufferTextures(context, effect);
    D3D11::Texture* const images[3] = {colour->GetTexture(), depth->GetTexture(), layer->m_motionTarget->GetTexture()};
    // Exactly one of each pair is bound and the other is nulled; the MOTIONMULTISAMPLED flags tell
    // the effect which one to read.
    for (int32_t i = 0; i < 3; ++i) {
        BindMotionTexture(effect, kSingleSampleImages[i], multisampled[i] ? nullptr : images[i]);
        effect->SetMultisampleTexture(kMultisampleImages[i], multisampled[i] ? images[i] : nullptr);
    }
    BindMotionTexture(effect, "COMPOSITEBUFFER", multisampled[0] ? nullptr : colour->GetTexture());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MOTIONMULTISAMPLED"))
        p->SetUInt3(multisampled[0], multisampled[1], multisampled[2]);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MOTIONSIZE"))
        p->SetUInt2(colour->GetWidth(), colour->GetHeight());
    // Steps shorter than one pixel are raised to 1.
    const float stepSize = std::max(m_lineStepSize.GetValue(), 1.0f);
    effect->SetFloat("VELOCITYSCALE", scale);
    effect->SetFloat("MAXBLURLENGTH", ComputeMaxBlurLength(w, h));
    effect->SetInt("MAXBLURSAMPLES", kMaxBlurSamples);
    effect->SetFloat("RAYSTEPSIZE", stepSize);
    // Stepped mode lowers the decay as steps grow longer: step size 1 gives 0.995^3, about 0.985,
    // and step size 4 gives 0.995^6, about 0.970.
    effect->SetFloat("DECAY", m_lineTraceMode ? std::pow(0.995f, std::trunc(stepSize) + 2.0f) : 0.995f);
    effect->SetInt("USEZTEST", m_depthTest);

    D3D11::Texture* accumulators[kAccumulators] = {};
    bool ready = true;
    for (int32_t i = 0; i < kAccumulators; ++i) {
        accumulators[i] = cache->GetTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
        if (!accumulators[i]) {
            ready = false;
            continue;
        }
        // Textures from the cache can hold old contents, and the scatter adds to what is there, so
        // each has to start at 0.
        accumulators[i]->ClearUnorderedAccessView(0);
        BindMotionTarget(effect, kAccumulatorTargets[i], accumulators[i]);
    }
    // When this is skipped the resolve still runs; with empty accumulators it yields each pixel's
    // own colour.
    if (ready && sameCamera) {
        GpuMarker scatter("MotionBlurScatter");
        const char* technique = nullptr;
        // Any other direction mode leaves the technique null and scatters nothing.
        if (m_directionMode == 0) technique = m_lineTraceMode == 0 ? "ScatterDDA" : "ScatterStepped";
        else if (m_directionMode == 1) technique = m_lineTraceMode == 0 ? "ScatterDDAFrontBack" : "ScatterSteppedFrontBack";
        D3D11::ShaderTechnique* selected = technique ? effect->GetTechnique(technique) : nullptr;
        if (selected) {
            effect->SetTechnique(selected);
            // Rounds up to whole groups of 8 so the right and bottom edges are covered: 1920x1080
            // takes 240x135 groups, a width of 1921 takes 241.
            effect->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
        }
    }
    // The resolve reads the accumulators as textures, and Direct3D 11 refuses that while they are
    // bound for writing. Hence both the effect's variables and the context's compute slots are
    // cleared first.
    for (const char* semantic : kAccumulatorTargets) BindMotionTarget(effect, semantic, nullptr);
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }

    D3D11::ShaderTechnique* resolve = ready ? effect->GetTechnique("RenderObjectMotionBlur") : nullptr;
    if (resolve) {
        for (int32_t i = 0; i < kAccumulators; ++i) BindMotionTexture(effect, kAccumulatorSources[i], accumulators[i]);
        // The output matches the layer's size, format and sample count, as it takes the place of
        // its buffer.
        D3D11::RenderTarget* output = cache->GetRenderTarget(int32_t(w), int32_t(h), colour->GetFormat(), samples);
        if (output && device->PushRenderTargets(&output, 1, nullptr, false)) {
            effect->SetTechnique(resolve);
            GetFullScreenTriangle()->Render(context, effect);
            device->PopRenderTargets();
            // The old buffer is unlocked only after the draw that reads it. If the target could
            // not be pushed, the layer keeps its buffer and the output goes back to the cache.
            cache->UnlockRenderTarget(colour);
            layer->m_compositionBuffer = output;
        } else if (output) {
            cache->UnlockRenderTarget(output);
        }
        for (const char* semantic : kAccumulatorSources) BindMotionTexture(effect, semantic, nullptr);
    }
    // The shared effect must not hold on to the layer's images, which later passes may bind as
    // targets.
    for (int32_t i = 0; i < 3; ++i) {
        BindMotionTexture(effect, kSingleSampleImages[i], nullptr);
        effect->SetMultisampleTexture(kMultisampleImages[i], nullptr);
    }
    BindMotionTexture(effect, "COMPOSITEBUFFER", nullptr);
    // Kept textures stay locked until GiveBackKeptAccumulators runs. It also ran at the start of
    // this call, so the slots are empty here and nothing is overwritten.
    for (int32_t i = 0; i < kAccumulators; ++i) {
        if (!accumulators[i]) continue;
        if (m_keepAccumulators) m_keptAccumulators[i] = accumulators[i];
        else cache->UnlockCacheEntry(cache->GetTextureList(), accumulators[i]);
    }
    // Stored last, since the scale and camera test above need the previous values.
    m_previousTime = now;
    m_previousCamera = context->m_camera;
}

} // namespace Tessarine::Fwd

/*
 * Keeps a trail of earlier frames in one history target and draws the layer's image with it. Each
 * frame replaces the history twice, first adding the current image to it and then blurring it, and
 * a last pass applies the result to the colour buffer. The history outlives the frame, so what one
 * frame leaves there is the input of the next. Restarting the scene, releasing the frame resources
 * or destroying the node gives it back to the cache.
 */
#include "fwd/postfx/FeedbackBlurPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/ColourRampNode.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_feedbackBlurPostProcessParametersListed =
        Scenegraph::ListParameterTable("FeedbackBlurPostProcess", kFeedbackBlurPostProcessParameters);

BaseShader* g_feedbackBlurEffect = nullptr;

} // namespace

FeedbackBlurPostProcess::FeedbackBlurPostProcess()
{
    Scenegraph::NameParameters(*this, kFeedbackBlurPostProcessParameters);
    AcquireOwnEffect();
}

FeedbackBlurPostProcess::~FeedbackBlurPostProcess()
{
    // The history goes back with the node, not only with the frame resources.
    ReleaseFrameResources();
    // ProcessColourBuffer may have stored the shared effect in m_shader, so that copy is dropped
    // before the reference goes.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_feedbackBlurEffect);
}

BaseShader* FeedbackBlurPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_feedbackBlurEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t FeedbackBlurPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    return 1;
}

void FeedbackBlurPostProcess::ReleaseFrameResources() { PostEffectPasses::GiveBack(m_history); }

void FeedbackBlurPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    if (!layer || !layer->m_compositionBuffer) return;
    // The call takes the pointer by reference and may exchange the target, so the layer must be
    // given whatever comes back.
    D3D11::RenderTarget* buffer = layer->m_compositionBuffer;
    ProcessColourBuffer(buffer, context);
    layer->m_compositionBuffer = buffer;
}

// The old history is an input of the pass that draws its successor, so a second target is needed
// and the old one is kept until the draw is done. If the technique, the target or the draw fails,
// the previous history stays in place.
void FeedbackBlurPostProcess::ReplaceHistory(BaseShader* effect, const char* technique, D3D11::RenderTarget* like,
                                             RenderContext* context)
{
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!cache || !effect->GetTechnique(technique)) return;
    D3D11::RenderTarget* next = cache->GetRenderTarget(int32_t(like->GetWidth()), int32_t(like->GetHeight()),
                                                       like->GetFormat(), like->GetSampleCount());
    if (!next) return;
    PostEffectPasses::SetTarget(effect, "PREVIOUSINPUTBUFFER", m_history);
    // Tells the shader whether there is a trail to read; it is 0 on the first pass after a
    // restart.
    effect->SetInt("HASPREVIOUSINPUT", m_history ? 1 : 0);
    if (!PostEffectPasses::DrawPass(effect, technique, GetFullScreenTriangle(), context, &next, 1)) {
        cache->UnlockRenderTarget(next);
        return;
    }
    PostEffectPasses::GiveBack(m_history);
    m_history = next;
}

void FeedbackBlurPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !colourBuffer || !context || !cache) return;
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kFeedbackBlurPostProcessParameters);
    effect->SetFloat("CURRENTTIME", context->m_time);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);

    ColourRampNode* ramp = nullptr;
    // Takes the first linked colour ramp that is active at the current time; the type check must
    // come before the cast.
    for (uint32_t i = 0; i < m_colourRamp.GetNumLinks() && !ramp; ++i) {
        Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
        if (node && node->IsInRangeAt(context->m_time) && node->IsKindOf(ColourRampNode::kTypeId))
            ramp = static_cast<ColourRampNode*>(node);
    }
    if (ramp) ramp->ColourRampTexture::Update();
    effect->SetTexture("COLOURRAMPTEXTURE", ramp ? ramp->GetRampTexture() : nullptr);
    effect->SetInt("USECOLOURRAMP", ramp ? 1 : 0);

    // At 60 frames a second, times 0 and 0.0167 both drop the history, and 0.0333 is the first to
    // keep it. The frame that drops it starts again from the current image alone.
    if (context->m_time < kRestartTime) ReleaseFrameResources();
    ReplaceHistory(effect, "AddCurrentFrame", colourBuffer, context);
    // Must follow the adding pass, because it reads the history that pass has just stored.
    ReplaceHistory(effect, "BlurFeedback", colourBuffer, context);

    // ReplaceHistory leaves the effect bound to the target it read, which has since gone back to
    // the cache, so the newest history has to be bound again.
    PostEffectPasses::SetTarget(effect, "PREVIOUSINPUTBUFFER", m_history);
    effect->SetInt("HASPREVIOUSINPUT", m_history ? 1 : 0);
    DrawIntoNewTarget(effect, "ApplyFeedbackBlur", colourBuffer, context);
    // The effect is shared and outlives this call, so it must not keep hold of targets that may be
    // reused.
    PostEffectPasses::SetTarget(effect, "PREVIOUSINPUTBUFFER", nullptr);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    effect->SetTexture("COLOURRAMPTEXTURE", nullptr);
}

} // namespace Tessarine::Fwd

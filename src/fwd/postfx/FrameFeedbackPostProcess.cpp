/*
 * Draws the effect in one ProcessColourBuffer call: shader values first, then, when an update is
 * due, a new ghost image and a new stored frame, then the output pass that reads both and replaces
 * the layer's buffer. Both images are drawn into a newly borrowed target and swapped in after a
 * successful draw, so a failed pass keeps the old one. The passes pass images on through effect
 * slots such as INPUTBUFFER, which each step must leave as the next one expects.
 */
#include "fwd/postfx/FrameFeedbackPostProcess.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_frameFeedbackPostProcessParametersListed =
        Scenegraph::ListParameterTable("FrameFeedbackPostProcess", kFrameFeedbackPostProcessParameters);

constexpr const char* kFrameFeedbackSource = "PostProcess\\FrameFeedbackPostProcess";
// Lower frame rates, zero and negative ones included, are raised to this, giving an interval of
// 100,000 seconds.
constexpr float kFrameFeedbackMinRate = 0.00001f;
constexpr float kFrameFeedbackStill = 0.00001f;
constexpr float kFrameFeedbackGhostMin = 0.0001f;

BaseShader* g_frameFeedbackEffect = nullptr;

} // namespace

FrameFeedbackPostProcess::FrameFeedbackPostProcess()
{
    Scenegraph::NameParameters(*this, kFrameFeedbackPostProcessParameters);
    // The envelopes that do not start at 0 hold their defaults before the first evaluation.
    for (Scenegraph::Envelope* e : {&m_feedbackScaleX, &m_feedbackScaleY, &m_feedbackBlend}) e->Evaluate(0.0f);
    AcquireOwnEffect();
}

FrameFeedbackPostProcess::~FrameFeedbackPostProcess()
{
    ReleaseFrameResources();
    // m_shader may hold another effect, so it is cleared only when it points to the one released
    // next.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_frameFeedbackEffect);
}

// Takes the shared effect at most once per instance, to match the single release in the
// destructor. Null while there is no GPU device; later calls try again.
BaseShader* FrameFeedbackPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_frameFeedbackEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

// Children get this node as their parent, whatever was passed in. ApplyChildren later runs the
// post-process children without evaluating them, so that has to happen here.
void FrameFeedbackPostProcess::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                                              Scenegraph::BaseRenderManager* manager)
{
    if (!context) return;
    context->PushNode(this);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!CheckChild(child)) continue;
        // Post-process children are this node's to apply: evaluated, never registered.
        if (child->IsKindOf(BasePostProcessNode::kTypeId)) child->EvaluateHierarchy(this, context);
        else child->RenderHierarchy(this, context, manager);
    }
    context->PopNode();
}

void FrameFeedbackPostProcess::ReleaseFrameResources()
{
    PostEffectPasses::GiveBack(m_ghostBuffer);
    PostEffectPasses::GiveBack(m_previousFrameBuffer);
}

void FrameFeedbackPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

// The negated test makes NaN give 0 too, and the upper limit comes before the cast because
// converting an out-of-range float is undefined. The 0.001 catches values just under a whole
// number: 2.9995 becomes 3.0005 and gives 3, while 2.5 gives 2.
int32_t FrameFeedbackPostProcess::GhostCount(float value)
{
    const float count = value + 0.001f;
    if (!(count > 0.0f)) return 0;
    if (count >= float(kMaxGhosts)) return kMaxGhosts;
    return int32_t(count);
}

bool FrameFeedbackPostProcess::IsUpdateDue(float t, float dt) const
{
    return std::fabs(t - m_lastPreviousFrameUpdate) > m_lastUpdateInterval || !m_previousFrameBuffer ||
           dt < kFrameFeedbackStill;
}

// Each child works on what the one before left. It may put another target in the buffer's place,
// so the caller's pointer has to follow by reference.
void FrameFeedbackPostProcess::ApplyChildren(D3D11::RenderTarget*& buffer, RenderContext* context)
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!CheckChild(child) || !child->IsKindOf(BasePostProcessNode::kTypeId) || !child->m_enabled ||
            !child->IsInRangeAt(context->m_time))
            continue;
        static_cast<BasePostProcessNode*>(child)->ProcessColourBuffer(buffer, context);
    }
}

// Works as a chain: BlurGhost draws each copy from the one before, the first from the input; the
// children process it, and AccumulateGhost draws it into the accumulation. UpdateGhost then makes
// the new ghost image from that, with the old one still bound as GHOSTBUFFER.
void FrameFeedbackPostProcess::UpdateGhosts(BaseShader* effect, D3D11::RenderTarget* input, RenderContext* context,
                                            float t)
{
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    const float numGhosts = m_numGhosts.GetValue();
    if (!(m_ghostAlpha.GetValue() > kFrameFeedbackGhostMin) || !(numGhosts > kFrameFeedbackGhostMin)) {
        PostEffectPasses::GiveBack(m_ghostBuffer);
        return;
    }
    if (!cache || !effect->GetTechnique("UpdateGhost") || !effect->GetTechnique("AccumulateGhost") ||
        !effect->GetTechnique("BlurGhost"))
        return;
    const int32_t n = GhostCount(numGhosts);
    if (n == kMaxGhosts && numGhosts + 0.001f > float(kMaxGhosts) && !m_ghostLimitLogged) {
        TESS_LOG(Core::LogLevel::Warning, kFrameFeedbackSource, "numGhosts <= 64")
                << "\"Num Ghosts\" " << numGhosts << " limited to " << kMaxGhosts << " copies";
        m_ghostLimitLogged = true;
    }
    const int32_t w = int32_t(input->GetWidth()), h = int32_t(input->GetHeight());
    PostEffectPasses::SetTarget(effect, "GHOSTBUFFER", m_ghostBuffer);
    // The weights sum to more than 1, for three copies 1 + 0.8 + 0.64 = 2.44, which a UNORM target
    // would cut off at 1.
    D3D11::RenderTarget* accumulation = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    if (!accumulation) return;
    accumulation->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    BaseGeometry* quad = GetQuadGeometry();
    float weight = 1.0f;
    D3D11::RenderTarget* copy = nullptr;
    for (int32_t k = 0; k < n; ++k) {
        D3D11::RenderTarget* next = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (!next) break;
        PostEffectPasses::SetTarget(effect, "INPUTBUFFER", k == 0 ? input : copy);
        PostEffectPasses::DrawPass(effect, "BlurGhost", quad, context, &next, 1);
        PostEffectPasses::GiveBack(copy);
        copy = next;
        ApplyChildren(copy, context);
        // Bound after ApplyChildren, which may have replaced the copy.
        PostEffectPasses::SetTarget(effect, "INPUTBUFFER", copy);
        // Inside the loop GHOSTALPHA carries the copy's weight; FeedParameters at the end puts the
        // envelope's value back for the output pass.
        effect->SetFloat("GHOSTALPHA", weight);
        PostEffectPasses::DrawPass(effect, "AccumulateGhost", quad, context, &accumulation, 1);
        weight *= kGhostWeightFalloff;
    }
    PostEffectPasses::GiveBack(copy);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", accumulation);
    D3D11::RenderTarget* ghost = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (ghost && PostEffectPasses::DrawPass(effect, "UpdateGhost", quad, context, &ghost, 1)) {
        PostEffectPasses::GiveBack(m_ghostBuffer);
        m_ghostBuffer = ghost;
        m_lastGhostUpdate = t;
    } else {
        PostEffectPasses::GiveBack(ghost);
    }
    PostEffectPasses::GiveBack(accumulation);
    // UpdatePreviousFrame draws from INPUTBUFFER without setting it, and the accumulation bound
    // until here has been given back.
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", input);
    FeedParameters(effect, *this, kFrameFeedbackPostProcessParameters);
}

// Expects the image in INPUTBUFFER. The pass reads the old stored frame, so the new one needs a
// target of its own. A mode outside 0 to 2 returns before it can index kTechniques.
void FrameFeedbackPostProcess::UpdatePreviousFrame(BaseShader* effect, D3D11::RenderTarget* input,
                                                   RenderContext* context, float t)
{
    static const char* const kTechniques[3] = {"UpdatePreviousFrame", "UpdatePreviousFrameAdditive",
                                               "UpdatePreviousFrameMax"};
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!cache || m_previousFrameMode < 0 || m_previousFrameMode > 2) return;
    const char* technique = kTechniques[m_previousFrameMode];
    if (!effect->GetTechnique(technique)) return;
    PostEffectPasses::SetTarget(effect, "PREVIOUSFRAMEBUFFER", m_previousFrameBuffer);
    effect->SetInt("HASPREVIOUSFRAME", m_previousFrameBuffer ? 1 : 0);
    effect->SetInt("REPROJECT", m_reproject);
    if (m_reproject) {
        // The camera may have changed since the products were last made.
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();
        // The first reprojected update has nothing stored: it starts from
        // the current camera, which reprojects every pixel onto itself.
        if (!m_hasStoredViewProjection) m_storedViewProjection = context->m_viewProjection;
        effect->SetFloat("REPROJECTIONDEPTH", m_reprojectionDepth);
        // This is the camera of the last update, so it must reach the effect before the current
        // one overwrites it below.
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("REPROJECTVIEWPROJECTION"))
            p->SetMatrix(m_storedViewProjection);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VIEWINVERSE")) p->SetMatrix(context->m_viewInverse);
        const float sx = context->m_projection.m[0][0], sy = context->m_projection.m[1][1];
        PostEffectPasses::SetFloat2(effect, "INVERSEPROJECTIONSCALE", sx != 0.0f ? 1.0f / sx : 0.0f,
                                    sy != 0.0f ? 1.0f / sy : 0.0f);
        m_storedViewProjection = context->m_viewProjection;
        m_hasStoredViewProjection = true;
    }
    D3D11::RenderTarget* next = cache->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()),
                                                       input->GetFormat(), input->GetSampleCount());
    if (next && PostEffectPasses::DrawPass(effect, technique, GetQuadGeometry(), context, &next, 1)) {
        PostEffectPasses::GiveBack(m_previousFrameBuffer);
        m_previousFrameBuffer = next;
        m_lastPreviousFrameUpdate = t;
    } else {
        PostEffectPasses::GiveBack(next);
    }
}

// On success colourBuffer is a new target and the old one is back in the cache, so a caller must
// not keep the earlier pointer. If the output pass fails, colourBuffer stays as it was.
void FrameFeedbackPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !colourBuffer || !context || !cache) return;
    const float t = context->m_time;
    const int32_t numGhosts = GhostCount(m_numGhosts.GetValue());

    PostEffectPasses::SetFloat2(effect, "GHOSTOFFSET", m_ghostXOffset.GetValue(), m_ghostYOffset.GetValue());
    FeedParameters(effect, *this, kFrameFeedbackPostProcessParameters);
    // The feedback amounts are chosen before the update below, so on the frame that first stores
    // an image they are still 0 in the output pass.
    effect->SetFloat("GHOSTFEEDBACK", m_ghostBuffer ? m_ghostFeedback.GetValue() : 0.0f);
    effect->SetInt("NUMGHOSTS", numGhosts);
    effect->SetFloat("PREVIOUSFRAMEFEEDBACK", m_previousFrameBuffer ? m_previousFrameFeedback.GetValue() : 0.0f);
    PostEffectPasses::SetFloat2(effect, "FEEDBACKSCALE", m_feedbackScaleX.GetValue(), m_feedbackScaleY.GetValue());
    PostEffectPasses::SetFloat2(effect, "FEEDBACKOFFSET", m_feedbackOffsetX.GetValue(), m_feedbackOffsetY.GetValue());
    effect->SetFloat("FEEDBACKBLEND", m_previousFrameBuffer ? m_feedbackBlend.GetValue() : 0.0f);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);

    const float interval = 1.0f / std::max(m_frameRate.GetValue(), kFrameFeedbackMinRate);
    if (IsUpdateDue(t, context->m_deltaTime)) {
        UpdateGhosts(effect, colourBuffer, context, t);
        UpdatePreviousFrame(effect, colourBuffer, context, t);
    }
    // Set after the check, so IsUpdateDue compares with the interval of the call before and a
    // changed frame rate acts one call later.
    m_lastUpdateInterval = interval;

    PostEffectPasses::SetTarget(effect, "GHOSTBUFFER", m_ghostBuffer);
    PostEffectPasses::SetTarget(effect, "PREVIOUSFRAMEBUFFER", m_previousFrameBuffer);
    effect->SetInt("HASGHOST", m_ghostBuffer ? 1 : 0);
    effect->SetInt("HASPREVIOUSFRAME", m_previousFrameBuffer ? 1 : 0);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    if (effect->GetTechnique("ApplyFrameFeedback")) {
        D3D11::RenderTarget* output =
                cache->GetRenderTarget(int32_t(colourBuffer->GetWidth()), int32_t(colourBuffer->GetHeight()),
                                       colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
        if (output) output->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (output &&
            PostEffectPasses::DrawPass(effect, "ApplyFrameFeedback", GetQuadGeometry(), context, &output, 1)) {
            cache->UnlockRenderTarget(colourBuffer);
            colourBuffer = output;
        } else {
            PostEffectPasses::GiveBack(output);
        }
    }
    // Unbound so that no target is still a shader input when the children draw or the cache lends
    // it out again.
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    PostEffectPasses::SetTarget(effect, "GHOSTBUFFER", nullptr);
    PostEffectPasses::SetTarget(effect, "PREVIOUSFRAMEBUFFER", nullptr);
    // Comes after the output pass, so the children's work shows from the next frame on. It runs
    // whether or not an update was due: a stored frame kept for several frames goes through them
    // each time.
    if (m_previousFrameBuffer) ApplyChildren(m_previousFrameBuffer, context);
}

} // namespace Tessarine::Fwd

/*
 * Draws a bloom over a colour buffer in three stages: a chain of shrinking levels whose first one
 * thresholds, a two-axis blur of the levels from the smallest up, and a last pass that lays the
 * largest level over the image. ApplyPostProcess only makes sure of an effect and leaves the rest
 * to the base class; the passes themselves run in ProcessColourBuffer. Levels and temporaries are
 * borrowed from the render target cache and handed back before it returns. On success the caller's
 * buffer pointer is exchanged for the new image. Instances share one effect, so its parameters are
 * set again on each run.
 */
#include "fwd/postfx/GlowPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "d3d11/DepthStencil.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <cmath>
#include <string>

namespace Tessarine::Fwd {

namespace {

// Initialised for the side effect of the call, at static initialisation; nothing reads the value.
[[maybe_unused]] const bool g_glowPostProcessParametersListed =
        Scenegraph::ListParameterTable("GlowPostProcess", kGlowPostProcessParameters);

BaseShader* g_glowEffect = nullptr;

// Widths at or below this keep the centre tap alone.
constexpr float kGlowMinWidth = 1e-6f;

void GlowSetFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    PostEffectPasses::SetFloat2(effect, semantic, x, y);
}

} // namespace

GlowPostProcess::GlowPostProcess()
{
    Scenegraph::NameParameters(*this, kGlowPostProcessParameters);
    // The envelopes that do not start at 0 hold their defaults before the first evaluation.
    m_blurShapingX.Evaluate(0.0f);
    m_blurShapingY.Evaluate(0.0f);
    // Without a GPU device this leaves the effect null; the two processing methods try again
    // later.
    AcquireOwnEffect();
}

GlowPostProcess::~GlowPostProcess()
{
    // m_shader may be a plain copy of m_ownEffect, so it is cleared before that reference is given
    // up and the base class is not left with a stale pointer.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_glowEffect);
}

// Takes at most one reference per instance, however often it is called, because a pointer already
// held is returned as it is. The result is null while there is no device.
BaseShader* GlowPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_glowEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t GlowPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_glowMaskImage);
    out.PushBack(&m_affectedObjects);
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

void GlowPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

// Works out a normalised Gaussian per channel, from the outermost tap to the centre. With width 1
// and no shift the distances 3, 2, 1, 0 give about 0.004, 0.054, 0.242 and 0.399, and twice the
// first three plus the last is 1.
void GlowPostProcess::ComputeBlurWeights(float width, const float chromaticShift[3], float out[kBlurTaps][4])
{
    for (int32_t c = 0; c < 4; ++c) {
        // Alpha takes the width unshifted. A shift may push sigma below zero, but only its square
        // is used: width 1 with shift -3 blurs like width 2.
        const double sigma = double(width) + (c < 3 ? double(chromaticShift[c]) : 0.0);
        const double variance = sigma * sigma;
        // Negating the comparison sends a NaN width here as well, so it can not spread into the
        // weights.
        if (!(variance > double(kGlowMinWidth) * kGlowMinWidth)) {
            // A Gaussian of no width: the pixel itself.
            for (int32_t i = 0; i < kBlurTaps; ++i) out[i][c] = i == kBlurTaps - 1 ? 1.0f : 0.0f;
            continue;
        }
        double g[kBlurTaps];
        for (int32_t i = 0; i < kBlurTaps; ++i) {
            const double d = double(kBlurTaps - 1 - i);
            g[i] = std::exp(-d * d / (2.0 * variance)) / std::sqrt(6.28318 * variance);
        }
        // The outer taps are sampled on both sides of the pixel and count twice, the centre once.
        const double sum = 2.0 * (g[0] + g[1] + g[2]) + g[3];
        for (int32_t i = 0; i < kBlurTaps; ++i) out[i][c] = float(g[i] / sum);
    }
}

// Halves by shifting, so odd sizes round down. An input of 64 x 20 with six levels gives 32 x 10
// and 16 x 5; the next, 8 x 2, is too low, and so are those after it, which makes the result 2.
int32_t GlowPostProcess::LevelSizes(int32_t width, int32_t height, int32_t levelCount, int32_t outWidth[kMaxLevels],
                                    int32_t outHeight[kMaxLevels])
{
    int32_t n = 0;
    for (int32_t j = 1; j <= levelCount && j <= kMaxLevels; ++j) {
        const int32_t w = width >> j, h = height >> j;
        if (w < kMinLevelSize || h < kMinLevelSize) continue;
        outWidth[n] = w;
        outHeight[n] = h;
        ++n;
    }
    return n;
}

// The buffer is an in-out argument: it is replaced only after the final pass has been drawn, and
// on each other path the caller keeps the one it passed in.
void GlowPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !m_enabled || !colourBuffer || !context || !cache) return;
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    RenderManager* manager = context->GetRenderManager();

    // With no manager the links can not be resolved to objects, so the glow is not restricted.
    const uint32_t mask = manager ? BuildAffectingObjectMask(m_affectedObjects, *manager) : kAllObjectsMask;
    BindBlendParameters(effect);
    effect->SetInt("AFFECTINGOBJECTMASK", int32_t(mask));
    FeedParameters(effect, *this, kGlowPostProcessParameters);
    effect->SetInt("LINEARSPACELIGHTING", manager && manager->m_linearColour ? 1 : 0);
    effect->SetInt("THRESHOLDMODE", m_thresholdMode);
    // A multisampled layer is read through the per-sample forms ("...MS").
    const bool multisampled = colourBuffer->GetSampleCount() > 1;
    const std::string suffix = multisampled ? "MS" : "";
    PostEffectPasses::SetTargetEitherSampling(effect, "ORIGINALCOLOURBUFFER", "ORIGINALCOLOURBUFFERMS", colourBuffer);

    const float shift[3] = {m_chromaticShiftRed.GetValue(), m_chromaticShiftGreen.GetValue(),
                            m_chromaticShiftBlue.GetValue()};
    float weights[kBlurTaps][4];
    ComputeBlurWeights(m_blurShapingX.GetValue(), shift, weights);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLURWEIGHTSX")) p->SetRawValue(weights, sizeof(weights));
    ComputeBlurWeights(m_blurShapingY.GetValue(), shift, weights);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLURWEIGHTSY")) p->SetRawValue(weights, sizeof(weights));

    // Chosen objects only: their pixels found through the first layer's
    // G-buffer (sampled as the layer is), weighted by their materials' glow.
    std::string firstLevel = "Downsample0" + suffix;
    RenderLayer* gbuffer = manager && manager->m_deferredShading && m_solidGeometryOnly &&
                                           manager->GetRenderLayerCount() > 0
                                   ? manager->GetRenderLayer(0)
                                   : nullptr;
    const std::string masked = "Downsample0Masked" + suffix;
    // The masked pass samples the G-buffer alongside the image, so both targets must exist and
    // agree with it on multisampling. If not, the plain threshold pass stays selected.
    if (gbuffer && gbuffer->m_colourTarget && gbuffer->m_normalTarget &&
        (gbuffer->m_colourTarget->GetSampleCount() > 1) == multisampled &&
        (gbuffer->m_normalTarget->GetSampleCount() > 1) == multisampled && effect->GetTechnique(masked.c_str())) {
        PostEffectPasses::SetTargetEitherSampling(effect, "COLOURBUFFER", "COLOURBUFFERMS", gbuffer->m_colourTarget);
        PostEffectPasses::SetTargetEitherSampling(effect, "NORMALBUFFER", "NORMALBUFFERMS", gbuffer->m_normalTarget);
        D3D11::DepthStencil* depth = gbuffer->GetDepthStencil(context);
        effect->SetTexture("DEPTHBUFFER", depth && !multisampled ? depth->GetTexture() : nullptr);
        effect->SetStructuredBuffer("MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
        firstLevel = masked;
    }

    // Down: the first level thresholds, the others halve.
    BaseGeometry* quad = GetQuadGeometry();
    D3D11::RenderTarget* levels[kMaxLevels] = {};
    int32_t n = 0;
    // A missing technique leaves n at 0, which skips the blur and the final pass and so returns
    // the image unchanged.
    if (effect->GetTechnique("Downsample") && effect->GetTechnique(firstLevel.c_str())) {
        int32_t lw[kMaxLevels], lh[kMaxLevels];
        const int32_t count = LevelSizes(w, h, m_levelCount, lw, lh);
        for (int32_t j = 0; j < count; ++j) {
            D3D11::RenderTarget* level = cache->GetRenderTarget(lw[j], lh[j], Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
            // Each level is made from the one before, so the chain ends here; the levels already
            // made are still used.
            if (!level) break;
            PostEffectPasses::SetTargetEitherSampling(effect, "INPUTBUFFER", "INPUTBUFFERMS",
                                                      n == 0 ? colourBuffer : levels[n - 1]);
            PostEffectPasses::DrawPass(effect, n == 0 ? firstLevel.c_str() : "Downsample", quad, context, &level, 1);
            levels[n++] = level;
        }
    }

    // Blur each level, smallest first, and add it into the next larger one.
    if (effect->GetTechnique("BlurX") && effect->GetTechnique("BlurY") && effect->GetTechnique("Upsample")) {
        // The order matters: a level must have received the smaller one before it is blurred
        // itself. With three levels, 2 is blurred and added into 1, then 1 into 0, and 0 is
        // blurred last.
        for (int32_t k = n - 1; k >= 0; --k) {
            D3D11::RenderTarget* level = levels[k];
            const int32_t wl = int32_t(level->GetWidth()), hl = int32_t(level->GetHeight());
            D3D11::RenderTarget* temporary = cache->GetRenderTarget(wl, hl, level->GetFormat(), 1);
            // This level then goes unblurred and is not added upwards, while the larger ones carry
            // on.
            if (!temporary) continue;
            const float scale = m_blurScale.GetValue();
            // One texel of this level times the scale: at 480 wide and scale 1 the horizontal step
            // is 1/480.
            GlowSetFloat2(effect, "BLURSTEPSIZE", scale / float(wl), scale / float(hl));
            PostEffectPasses::SetTarget(effect, "INPUTBUFFER", level);
            PostEffectPasses::DrawPass(effect, "BlurX", quad, context, &temporary, 1);
            PostEffectPasses::SetTarget(effect, "INPUTBUFFER", temporary);
            // The second axis writes back into the level, so the temporary is needed for this pair
            // of passes only.
            PostEffectPasses::DrawPass(effect, "BlurY", quad, context, &level, 1);
            PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
            cache->UnlockRenderTarget(temporary);
            if (k > 0) {
                PostEffectPasses::SetTarget(effect, "INPUTBUFFER", level);
                PostEffectPasses::DrawPass(effect, "Upsample", quad, context, &levels[k - 1], 1);
            }
        }
    }
    PostEffectPasses::SetTargetEitherSampling(effect, "INPUTBUFFER", "INPUTBUFFERMS", nullptr);

    // Lay the top level over the image.
    D3D11::Texture* maskImage = m_glowMaskImage.GetTextureAndTransform(context, nullptr);
    effect->SetTexture("GLOWMASKIMAGE", maskImage);
    const std::string technique = std::string(maskImage ? "ApplyGlowWithMask" : "ApplyGlow") + suffix;
    if (n > 0 && effect->GetTechnique(technique.c_str())) {
        PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", levels[0]);
        // The output takes the buffer's place, hence the same size, format and sample count.
        D3D11::RenderTarget* output =
                cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
        // The cache lock changes hands here: the old buffer is released and the caller now holds
        // the output. If the draw fails, the output goes back instead.
        if (output && PostEffectPasses::DrawPass(effect, technique.c_str(), GetFullScreenTriangle(), context, &output, 1)) {
            cache->UnlockRenderTarget(colourBuffer);
            colourBuffer = output;
        } else if (output) {
            cache->UnlockRenderTarget(output);
        }
        PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", nullptr);
    }
    effect->SetTexture("GLOWMASKIMAGE", nullptr);
    PostEffectPasses::SetTargetEitherSampling(effect, "ORIGINALCOLOURBUFFER", "ORIGINALCOLOURBUFFERMS", nullptr);
    PostEffectPasses::SetTargetEitherSampling(effect, "COLOURBUFFER", "COLOURBUFFERMS", nullptr);
    PostEffectPasses::SetTargetEitherSampling(effect, "NORMALBUFFER", "NORMALBUFFERMS", nullptr);
    effect->SetStructuredBuffer("MATERIALPARAMETERSBUFFER", nullptr);
    // Only the first n entries were borrowed, and their bindings are cleared by now.
    for (int32_t k = 0; k < n; ++k) cache->UnlockRenderTarget(levels[k]);
}

} // namespace Tessarine::Fwd

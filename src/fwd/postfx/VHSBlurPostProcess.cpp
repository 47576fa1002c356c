/*
 * Smears the colour channels of the layer image, each with its own blur size, then rebuilds the
 * image in one full-screen pass. ProcessColourBuffer feeds the effect, blurs red, green and blue
 * in turn through temporary single-channel targets from the cache, and hands the three results to
 * the "VHSEffect" technique. Each target taken from the cache is either unlocked again or becomes
 * the new colour buffer. The effect is shared between nodes and given back in the destructor.
 */
#include "fwd/postfx/VHSBlurPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_vHSBlurPostProcessParametersListed =
        Scenegraph::ListParameterTable("VHSBlurPostProcess", kVHSBlurPostProcessParameters);

BaseShader* g_vhsBlurEffect = nullptr;

const char* const kVHSBlurBuffers[3] = {"REDBLURBUFFER", "GREENBLURBUFFER", "BLURBLURBUFFER"};

} // namespace

VHSBlurPostProcess::VHSBlurPostProcess()
{
    Scenegraph::NameParameters(*this, kVHSBlurPostProcessParameters);
    AcquireOwnEffect();
}

VHSBlurPostProcess::~VHSBlurPostProcess()
{
    // m_shader may point at the same effect; clearing it first keeps it from outliving the
    // reference released below. A different shader is left alone.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_vhsBlurEffect);
}

BaseShader* VHSBlurPostProcess::AcquireOwnEffect()
{
    // Takes the reference at most once per node, and not before a GPU device exists; a call made
    // too early returns null and a later one tries again.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_vhsBlurEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void VHSBlurPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

float VHSBlurPostProcess::ChannelBlurSize(int32_t channel) const
{
    const Scenegraph::Envelope* biases[3] = {&m_chromaticBiasR, &m_chromaticBiasG, &m_chromaticBiasB};
    // With scale 1, chromatic scale 0.4 and biases 1, 0 and 0.5 the sizes are 1.4, 1 and 1.2. A
    // channel outside 0 to 2 gets bias 0.
    const float bias = channel >= 0 && channel < 3 ? biases[channel]->GetValue() : 0.0f;
    return m_blurScale.GetValue() * (1.0f + m_chromaticBlurScale.GetValue() * bias);
}

void VHSBlurPostProcess::GetChromaticGain(float out[3]) const
{
    // A scale of 0.4 gives the gains 1.4, 1 and 1.2; 0 leaves all three at 1.
    const float c = m_chromaticIntensityScale.GetValue();
    out[0] = c + 1.0f;
    out[1] = 1.0f;
    out[2] = 0.5f * c + 1.0f;
}

void VHSBlurPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !colourBuffer || !context || !cache) return;
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    FeedParameters(effect, *this, kVHSBlurPostProcessParameters);
    float gain[3];
    GetChromaticGain(gain);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CHROMATICINTENSITYSCALE")) p->SetFloat3(gain);
    effect->SetInt("LINEARSPACELIGHTING", 0);
    BindBlendParameters(effect);

    D3D11::RenderTarget* channels[3] = {};
    BaseGeometry* quad = GetQuadGeometry();
    if (effect->GetTechnique("BlurX0") && effect->GetTechnique("BlurX") && effect->GetTechnique("BlurY")) {
        for (int32_t k = 0; k < 3; ++k) {
            const float mask[3] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
            if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RGBMASK")) p->SetFloat3(mask);
            const float s = ChannelBlurSize(k);
            // Size 1.4 on a 1920 x 1080 image gives the steps 4.2 / 1920 across and 1.4 / 1080
            // down.
            PostEffectPasses::SetFloat2(effect, "BLURSTEPSIZE", 3.0f * s / float(w), s / float(h));
            D3D11::RenderTarget* source = colourBuffer;
            for (int32_t i = 0; i < m_blurIterations; ++i) {
                D3D11::RenderTarget* x = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R16_FLOAT, 1);
                if (!x) break;
                PostEffectPasses::SetTarget(effect, "INPUTBUFFER", source);
                PostEffectPasses::SetTarget(effect, "INPUTLUMBUFFER", source);
                PostEffectPasses::DrawPass(effect, i == 0 ? "BlurX0" : "BlurX", quad, context, &x, 1);
                if (source != colourBuffer) cache->UnlockRenderTarget(source);
                // An earlier y target has just gone back to the cache; resetting source keeps a
                // failed allocation below from leaving channels[k] on it.
                source = colourBuffer;
                D3D11::RenderTarget* y = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R16_FLOAT, 1);
                if (!y) {
                    cache->UnlockRenderTarget(x);
                    break;
                }
                PostEffectPasses::SetTarget(effect, "INPUTBUFFER", x);
                PostEffectPasses::DrawPass(effect, "BlurY", quad, context, &y, 1);
                cache->UnlockRenderTarget(x);
                source = y;
            }
            // Null when no iteration finished, so that the layer image is not unlocked as a blur
            // target below.
            channels[k] = source != colourBuffer ? source : nullptr;
        }
        PostEffectPasses::SetTarget(effect, "INPUTLUMBUFFER", nullptr);
    }

    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    for (int32_t k = 0; k < 3; ++k) PostEffectPasses::SetTarget(effect, kVHSBlurBuffers[k], channels[k]);
    if (effect->GetTechnique("VHSEffect")) {
        D3D11::RenderTarget* output =
                cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
        // Only a drawn output replaces the layer image, which then goes back to the cache; an
        // output that failed to draw is unlocked instead.
        if (output && PostEffectPasses::DrawPass(effect, "VHSEffect", GetFullScreenTriangle(), context, &output, 1)) {
            cache->UnlockRenderTarget(colourBuffer);
            colourBuffer = output;
        } else if (output) {
            cache->UnlockRenderTarget(output);
        }
    }
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    for (int32_t k = 0; k < 3; ++k) {
        // The binding is cleared before the unlock, as the cache may hand the target out again.
        PostEffectPasses::SetTarget(effect, kVHSBlurBuffers[k], nullptr);
        if (channels[k]) cache->UnlockRenderTarget(channels[k]);
    }
}

} // namespace Tessarine::Fwd

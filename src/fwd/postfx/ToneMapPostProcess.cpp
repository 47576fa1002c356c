/*
 * Measures a layer's luminance, adapts a stored value towards it and maps the colour with the
 * technique chosen by m_mode. ProcessColourBuffer runs the passes in a fixed order, since each
 * reads the one before: luminance, downsampling, adaption, tone. The chain targets are borrowed
 * for one call, while m_history stays borrowed between frames until ReleaseHistory. A null
 * m_history means that there is nothing to adapt from. If a chain target can't be had, no pass is
 * drawn and the layer stays as it was.
 */
#include "fwd/postfx/ToneMapPostProcess.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_toneMapPostProcessParametersListed =
        Scenegraph::ListParameterTable("ToneMapPostProcess", kToneMapPostProcessParameters);

BaseShader* g_toneMapEffect = nullptr;
namespace Gpu = Platform::Gpu;

const char* const kToneTechniques[ToneMapPostProcess::kModeCount] = {
        "ToneMapDirect",       "ToneMapLinearToGamma", "ToneMapReinhard",         "ToneMapFilmic",
        "ToneMapMaxWhite",     "ToneMapLinearCamera",  "ToneMapAutoLinearCamera", "ToneMapPreserveContrast"};
// Indexed by mode like kToneTechniques, so both tables must keep the order of the mode numbers.
// Modes 0, 1 and 5 have no entry and skip the downsample loop.
const char* const kDownsampleTechniques[ToneMapPostProcess::kModeCount] = {
        nullptr, nullptr, "DownsampleAverageLuminance", "DownsampleAverageLuminance", "DownsampleMaxLuminance",
        nullptr, "DownsampleAverageLuminance", "DownsampleContrastedAverageLuminance"};

} // namespace

ToneMapPostProcess::ToneMapPostProcess() : m_ownEffect(g_toneMapEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kToneMapPostProcessParameters);
    m_ownEffect.Acquire();
}

ToneMapPostProcess::~ToneMapPostProcess()
{
    ReleaseHistory();
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void ToneMapPostProcess::ReleaseHistory()
{
    PostEffectPasses::GiveBack(m_history);
}

const char* ToneMapPostProcess::ToneTechnique(int32_t mode)
{
    // A mode outside the table gives null, which ProcessColourBuffer takes as "draw no tone pass".
    return mode >= 0 && mode < kModeCount ? kToneTechniques[mode] : nullptr;
}

const char* ToneMapPostProcess::DownsampleTechnique(int32_t mode)
{
    return mode >= 0 && mode < kModeCount ? kDownsampleTechniques[mode] : nullptr;
}

uint32_t ToneMapPostProcess::LuminanceMipCount(uint32_t width, uint32_t height)
{
    // The shorter side sets the count: 1920 x 1080 gives 11 levels ending at 1 x 1, but 1024 x 256
    // gives 9, ending at 4 x 1. A height of 0 gives no levels, which later skips the passes.
    uint32_t n = 0, a = height, b = width;
    while (a != 0) {
        ++n;
        if (b <= 1) break;
        b /= 2;
        a /= 2;
    }
    return n;
}

float ToneMapPostProcess::CameraScaleFactor(float exposure, float fstop, float iso, float gamma)
{
    // Both minimums are applied here, so callers may pass raw envelope values, and the division by
    // f * f never meets zero. Exposure 0.01, f-stop 2.8, ISO 100 and gamma 2.2 give about 0.1836 *
    // 0.00829 = 0.00152.
    const double e = std::max(exposure, kMinimumExposure);
    const double f = std::max(fstop, kMinimumExposure);
    const double grey = std::pow(double(0.4627451f), double(gamma));
    return float(grey * (e / (f * f) * double(iso) * 0.65 / 10.0));
}

void ToneMapPostProcess::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!context || !manager) return;
    // The flag counts only while the manager has a deferred pass; otherwise the node registers for
    // the current layer like any other.
    if (m_solidGeometryOnly && manager->GetRenderPass(kDeferredPassType))
        Register(context, manager, kKeySolidGeometry,
                 manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr);
    else Register(context, manager, kKeyBeforeResolve, context->m_currentRenderLayer);
}

void ToneMapPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void ToneMapPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    if (!effect || !colourBuffer || !context || !IsEffectActive()) return;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    D3D11::Texture* input = colourBuffer->GetTexture();
    if (!cache || !input) return;
    // This must come before ADAPTIONRATE is set below, because dropping the history is what turns
    // the rate to 1.
    if (context->m_time < kHistoryRestartTime) ReleaseHistory();

    const bool multisampled = colourBuffer->GetSampleCount() > 1;
    RenderManager* manager = context->GetRenderManager();
    const float exposure = std::max(m_exposure.GetValue(), kMinimumExposure);
    // One of the two input slots holds the image and the other is null. The choice must agree with
    // the "MS" suffix of the techniques further down.
    effect->SetMultisampleTexture("INPUTBUFFERMS", multisampled ? input : nullptr);
    effect->SetTexture("INPUTBUFFER", multisampled ? nullptr : input);
    effect->SetFloat("ADAPTIONRATE", m_history ? std::clamp(m_adaptionRate.GetValue(), 0.0f, 1.0f) : 1.0f);
    // Uses the clamped exposure: 0.01 gives a scale of 1, and 0 gives 0.01 instead of 0.
    effect->SetFloat("EXPOSURESCALE", exposure * 100.0f);
    effect->SetFloat("SCALEFACTOR",
                     CameraScaleFactor(m_exposure.GetValue(), m_fstop.GetValue(), m_iso.GetValue(), m_gamma.GetValue()));
    FeedParameters(effect, *this, kToneMapPostProcessParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LINEARSPACELIGHTING"))
        p->SetUInt(manager && manager->m_linearColour ? 1u : 0u);

    GpuMarker marker("ToneMapping");
    // The luminance chain: one single-channel float image per level (a
    // level is never read while another level of the same image is drawn).
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    const uint32_t levels = LuminanceMipCount(width, height);
    std::vector<D3D11::RenderTarget*> chain;
    for (uint32_t level = 0; level < levels; ++level) {
        D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(std::max(width >> level, 1u)),
                                                             int32_t(std::max(height >> level, 1u)),
                                                             Gpu::FORMAT_R32_FLOAT, 1);
        // A failed borrow leaves the chain shorter than levels, so the size test below skips the
        // drawing, while the targets already borrowed are still unlocked at the end.
        if (!target) break;
        chain.push_back(target);
    }
    bool toned = false;
    if (chain.size() == levels && levels > 0) {
        const std::string suffix = multisampled ? "MS" : "";
        const std::string generate = "GenerateLuminance" + suffix;
        PostEffectPasses::DrawPass(effect, generate.c_str(), GetFullScreenTriangle(), context, &chain[0], 1);
        if (const char* downsample = DownsampleTechnique(m_mode)) {
            // From here the source is a single-sampled chain level in INPUTBUFFER, no longer the
            // layer's image.
            effect->SetMultisampleTexture("INPUTBUFFERMS", nullptr);
            for (uint32_t level = 1; level < levels; ++level) {
                effect->SetTexture("INPUTBUFFER", chain[level - 1]->GetTexture());
                PostEffectPasses::DrawPass(effect, downsample, GetFullScreenTriangle(), context, &chain[level], 1);
            }
        }
        // The loop left INPUTBUFFER on a chain level, so the layer's image is bound again for the
        // tone pass.
        effect->SetMultisampleTexture("INPUTBUFFERMS", multisampled ? input : nullptr);
        effect->SetTexture("INPUTBUFFER", multisampled ? nullptr : input);
        effect->SetTexture("DOWNSAMPLELUMINANCETEXTURE", chain.back()->GetTexture());
        effect->SetTexture("AVERAGELUMINANCEBUFFER", m_history ? m_history->GetTexture() : nullptr);
        // The adapted value goes into a fresh target because the pass reads the old history, and
        // Direct3D 11 can't sample a texture that is also the render target. The old one is given
        // back only after the draw. If no target is available, the old history stays in use.
        D3D11::RenderTarget* adapted =
                cache->GetRenderTarget(int32_t(kHistorySize), int32_t(kHistorySize), Gpu::FORMAT_R32_FLOAT, 1);
        if (adapted) {
            PostEffectPasses::DrawPass(effect, "AdaptAverageLuminance", GetFullScreenTriangle(), context, &adapted, 1);
            ReleaseHistory();
            m_history = adapted;
        }
        effect->SetTexture("DOWNSAMPLELUMINANCETEXTURE", nullptr);
        // Rebinds the history so that the tone pass reads this frame's value, not the one just
        // given back.
        effect->SetTexture("AVERAGELUMINANCEBUFFER", m_history ? m_history->GetTexture() : nullptr);
        if (const char* tone = ToneTechnique(m_mode)) {
            const std::string technique = std::string(tone) + suffix;
            // The technique is looked up first, so an effect without this variant leaves toned
            // false and the manager's pending conversion in place.
            toned = effect->GetTechnique(technique.c_str()) &&
                    DrawIntoNewTarget(effect, technique.c_str(), colourBuffer, context);
        }
    }
    // Unlocks the chain only; the adapted target isn't in it and stays borrowed as m_history.
    for (D3D11::RenderTarget* target : chain) cache->UnlockRenderTarget(target);
    effect->SetTexture("AVERAGELUMINANCEBUFFER", nullptr);
    effect->SetTexture("INPUTBUFFER", nullptr);
    effect->SetMultisampleTexture("INPUTBUFFERMS", nullptr);
    // Only a tone pass that ran has converted the layer.
    if (toned && manager) manager->m_linearToGammaPending = false;
}

} // namespace Tessarine::Fwd

/*
 * Builds light rays from the layer in three stages: a source pass picks out what should glow, a
 * chain of blur passes smears it, and an output pass combines it with the original image. The
 * stages pass their result along in targets borrowed from the render-target cache, each given back
 * once the next stage no longer needs it. The layer's own target is replaced only at the very end,
 * so a stage that cannot run leaves the image unchanged.
 */
#include "fwd/postfx/RadialBlurPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "d3d11/DepthStencil.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/BaseNode.h"

#include <string>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_radialBlurPostProcessParametersListed =
        Scenegraph::ListParameterTable("RadialBlurPostProcess", kRadialBlurParameters);

BaseShader* g_radialBlurEffect = nullptr;

} // namespace

RadialBlurPostProcess::RadialBlurPostProcess()
{
    Scenegraph::NameParameters(*this, kRadialBlurParameters);
    AcquireOwnEffect();
}

RadialBlurPostProcess::~RadialBlurPostProcess()
{
    // The slot is cleared first, because it may point at the shared effect whose reference is
    // given back next.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_radialBlurEffect);
}

BaseShader* RadialBlurPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_radialBlurEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t RadialBlurPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_glowMaskImage);
    out.PushBack(&m_affectedObjects);
    out.PushBack(&m_transformController);
    // The count must match the pushes above: three inputs of this class, then those of the base.
    return 3 + BasePostProcessNode::GetNodeInputs(out);
}

void RadialBlurPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

void RadialBlurPostProcess::GetBlurCentre(float out[2]) const
{
    out[0] = out[1] = 0.0f;
    const Scenegraph::BaseNode* node = m_transformController.GetNumLinks() > 0 ? m_transformController.GetNode(0) : nullptr;
    if (!node) return;
    // The fourth matrix row holds the translation. It is used without any camera projection, and y
    // changes sign: a node at (0.5, 0.25) gives (0.5, -0.25).
    out[0] = node->m_worldMatrix.m[3][0];
    out[1] = -node->m_worldMatrix.m[3][1];
}

void RadialBlurPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !m_enabled || !colourBuffer || !context || !cache) return;
    // Techniques are checked before any target is borrowed, so an effect that lacks one can be
    // left here with nothing to give back.
    if (!effect->GetTechnique("GenerateSource") || !effect->GetTechnique("RadialBlur") ||
        !effect->GetTechnique("OutputToScreen"))
        return;
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    RenderManager* manager = context->GetRenderManager();
    BindBlendParameters(effect);
    // Without a manager the mask admits all objects, which also rules out the masked source pass
    // below.
    const uint32_t mask = manager ? BuildAffectingObjectMask(m_affectedObjects, *manager) : kAllObjectsMask;
    effect->SetInt("AFFECTINGOBJECTMASK", int32_t(mask));
    FeedParameters(effect, *this, kRadialBlurParameters);
    float centre[2];
    GetBlurCentre(centre);
    PostEffectPasses::SetFloat2(effect, "BLURCENTREPOSITION", centre[0], centre[1]);

    // A multisampled layer is read through the per-sample forms ("...MS").
    const bool multisampled = colourBuffer->GetSampleCount() > 1;
    const std::string suffix = multisampled ? "MS" : "";
    const std::string output = "OutputToScreen" + suffix;
    std::string source = "GenerateSource" + suffix;
    if (!effect->GetTechnique(source.c_str()) || !effect->GetTechnique(output.c_str())) return;

    // Chosen objects only, in frames with a G-buffer: their pixels found by
    // the object index of the first layer's G-buffer (sampled as the layer is).
    RenderLayer* gbuffer = manager && manager->m_deferredShading && mask != kAllObjectsMask &&
                                           manager->GetRenderLayerCount() > 0
                                   ? manager->GetRenderLayer(0)
                                   : nullptr;
    const std::string masked = "GenerateSourceMasked" + suffix;
    // The G-buffer must be sampled like the layer because one suffix picks the technique for both.
    // If a condition fails, source keeps its unmasked technique.
    if (gbuffer && gbuffer->m_colourTarget && (gbuffer->m_colourTarget->GetSampleCount() > 1) == multisampled &&
        effect->GetTechnique(masked.c_str())) {
        PostEffectPasses::SetTargetEitherSampling(effect, "COLOURBUFFER", "COLOURBUFFERMS", gbuffer->m_colourTarget);
        source = masked;
    }

    BaseGeometry* triangle = GetFullScreenTriangle();
    // The working targets have one sample whatever the layer has, so the blur technique needs no
    // "MS" form; only the source and output passes read the layer itself.
    const Platform::Gpu::Format half4 = Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    D3D11::RenderTarget* previous = cache->GetRenderTarget(w, h, half4, 1);
    if (!previous) return;
    PostEffectPasses::SetTargetEitherSampling(effect, "INPUTBUFFER", "INPUTBUFFERMS", colourBuffer);
    PostEffectPasses::DrawPass(effect, source.c_str(), triangle, context, &previous, 1);
    effect->SetMultisampleTexture("INPUTBUFFERMS", nullptr);
    // BLURSTEP runs from 1 to 6. The next target is borrowed while previous is still locked, so a
    // pass cannot be handed the target it reads from, and the unlock afterwards keeps the chain at
    // two targets at most.
    for (int32_t n = 1; n <= kPassCount; ++n) {
        D3D11::RenderTarget* next = cache->GetRenderTarget(w, h, half4, 1);
        // With no further target the blur stops early, and the last finished pass still goes to
        // the output.
        if (!next) break;
        PostEffectPasses::SetTarget(effect, "INPUTBUFFER", previous);
        effect->SetFloat("BLURSTEP", float(n));
        PostEffectPasses::DrawPass(effect, "RadialBlur", triangle, context, &next, 1);
        cache->UnlockRenderTarget(previous);
        previous = next;
    }
    PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", previous);
    // The loop leaves INPUTBUFFER on a blur target, but the output pass needs the original image
    // there.
    PostEffectPasses::SetTargetEitherSampling(effect, "INPUTBUFFER", "INPUTBUFFERMS", colourBuffer);
    D3D11::RenderTarget* result = cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
    // The caller's pointer moves to the result only after a successful draw, and the old target is
    // then unlocked in its place. After a failed draw the result goes back to the cache instead.
    if (result && PostEffectPasses::DrawPass(effect, output.c_str(), triangle, context, &result, 1)) {
        cache->UnlockRenderTarget(colourBuffer);
        colourBuffer = result;
    } else if (result) {
        cache->UnlockRenderTarget(result);
    }
    // Bindings are cleared before previous is unlocked, so the effect does not hold on to a target
    // that may be lent out again.
    PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", nullptr);
    PostEffectPasses::SetTargetEitherSampling(effect, "INPUTBUFFER", "INPUTBUFFERMS", nullptr);
    PostEffectPasses::SetTargetEitherSampling(effect, "COLOURBUFFER", "COLOURBUFFERMS", nullptr);
    cache->UnlockRenderTarget(previous);
}

} // namespace Tessarine::Fwd

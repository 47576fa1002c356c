#include "fwd/postfx/RadialBlurPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/postfx/AffectingObjectMask.h"
#include "fwd/postfx/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "d3d11/DepthStencil.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/BaseNode.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_radialBlurEffect = nullptr;

} // namespace

RadialBlurPostProcess::RadialBlurPostProcess() { AcquireOwnEffect(); }

RadialBlurPostProcess::~RadialBlurPostProcess()
{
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

int32_t RadialBlurPostProcess::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = BasePostProcessNode::GetEnvelopes(out);
    out.PushBack(&m_intensity);
    out.PushBack(&m_blurScale);
    out.PushBack(&m_threshold);
    return count + 3;
}

int32_t RadialBlurPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_glowMaskImage);
    out.PushBack(&m_affectedObjects);
    out.PushBack(&m_transformController);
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
    out[0] = node->m_worldMatrix.m[3][0];
    out[1] = -node->m_worldMatrix.m[3][1];
}

void RadialBlurPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !m_enabled || !colourBuffer || !context || !cache) return;
    if (!effect->GetTechnique("GenerateSource") || !effect->GetTechnique("RadialBlur") ||
        !effect->GetTechnique("OutputToScreen"))
        return;
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    RenderManager* manager = context->GetRenderManager();
    BindBlendParameters(effect);
    const uint32_t mask = manager ? BuildAffectingObjectMask(m_affectedObjects, *manager) : kAllObjectsMask;
    effect->SetInt("AFFECTINGOBJECTMASK", int32_t(mask));
    effect->SetFloat("INTENSITY", m_intensity.GetValue());
    effect->SetFloat("BLURSCALE", m_blurScale.GetValue());
    effect->SetFloat("THRESHOLD", m_threshold.GetValue());
    float centre[2];
    GetBlurCentre(centre);
    PostEffectPasses::SetFloat2(effect, "BLURCENTREPOSITION", centre[0], centre[1]);

    // Chosen objects only, in frames with a G-buffer: their pixels found by
    // the object index of the first layer's (single-sampled) G-buffer.
    const char* source = "GenerateSource";
    RenderLayer* gbuffer = manager && manager->m_deferredShading && mask != kAllObjectsMask &&
                                           manager->GetRenderLayerCount() > 0
                                   ? manager->GetRenderLayer(0)
                                   : nullptr;
    if (gbuffer && gbuffer->m_colourTarget && gbuffer->m_colourTarget->GetSampleCount() == 1 &&
        effect->GetTechnique("GenerateSourceMasked")) {
        PostEffectPasses::SetTarget(effect, "COLOURBUFFER", gbuffer->m_colourTarget);
        PostEffectPasses::SetTarget(effect, "NORMALBUFFER", gbuffer->m_normalTarget);
        D3D11::DepthStencil* depth = gbuffer->GetDepthStencil(context);
        effect->SetTexture("DEPTHBUFFER", depth ? depth->GetTexture() : nullptr);
        source = "GenerateSourceMasked";
    }

    BaseGeometry* triangle = GetFullScreenTriangle();
    const Platform::Gpu::Format half4 = Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    D3D11::RenderTarget* previous = cache->GetRenderTarget(w, h, half4, 1);
    if (!previous) return;
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    PostEffectPasses::DrawPass(effect, source, triangle, context, &previous, 1);
    for (int32_t n = 1; n <= kPassCount; ++n) {
        D3D11::RenderTarget* next = cache->GetRenderTarget(w, h, half4, 1);
        if (!next) break;
        PostEffectPasses::SetTarget(effect, "INPUTBUFFER", previous);
        effect->SetFloat("BLURSTEP", float(n));
        PostEffectPasses::DrawPass(effect, "RadialBlur", triangle, context, &next, 1);
        cache->UnlockRenderTarget(previous);
        previous = next;
    }
    PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", previous);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    D3D11::RenderTarget* output = cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
    if (output && PostEffectPasses::DrawPass(effect, "OutputToScreen", triangle, context, &output, 1)) {
        cache->UnlockRenderTarget(colourBuffer);
        colourBuffer = output;
    } else if (output) {
        cache->UnlockRenderTarget(output);
    }
    PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", nullptr);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    PostEffectPasses::SetTarget(effect, "COLOURBUFFER", nullptr);
    cache->UnlockRenderTarget(previous);
}

} // namespace Tessarine::Fwd

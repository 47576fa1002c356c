/*
 * Evaluates a low-resolution colour field from the particles in a compute pass and later draws it
 * over the screen. ExecutePostLighting captures the active particle indices, borrows a texture
 * from the render-target cache and fills it; DrawPass then samples that texture. The two meet in
 * m_gradient and m_activeShader, so a draw needs an earlier successful evaluation. The index
 * capture is released after the frame's render, while the texture is kept longer.
 */
#include "fwd/particles/ParticleGPUGradient2DRenderNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUGradient2DRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUGradient2DRenderNode", kParticleGPUGradient2DRenderNodeParameters);

} // namespace

namespace {

BaseShader* g_gradient2DShader = nullptr;

} // namespace

ParticleGPUGradient2DRenderNode::ParticleGPUGradient2DRenderNode()
    : WithParameters(g_gradient2DShader, kEffectName)
{
    Scenegraph::NameParameters(*this, kParticleGPUGradient2DRenderNodeParameters);
    ResetEnvelopes({&m_falloffPower, &m_falloffScale, &m_visible, &m_alpha});
    SetJobs(new ParticleGPUGradient2DPreRender(this), new ParticleGPUGradient2DPostLightingRender(this),
            new ParticleGPUGradient2DPostRender(this));
}

// During destruction the virtual call resolves to this class's own version, which still finds its
// members alive.
ParticleGPUGradient2DRenderNode::~ParticleGPUGradient2DRenderNode() { ReleaseFrameResources(); }

void ParticleGPUGradient2DRenderNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                                     Scenegraph::BaseRenderManager* manager)
{
    // Goes straight to Scenegraph::Node, past any override in the nearer base classes.
    Scenegraph::Node::RenderChildren(parent, context, manager);
}

void ParticleGPUGradient2DRenderNode::ReleaseFrameResources()
{
    m_capture.Release();
    ParticleScreen::GiveBack(m_gradient);
}

void ParticleGPUGradient2DRenderNode::ExecutePostRender(RenderContext*, RenderManager*)
{
    // The field stays for the next frame's draw until the next evaluation.
    m_capture.Release();
}

float ParticleGPUGradient2DRenderNode::GetFalloffScale() const
{
    const float scale = m_falloffScale.GetValue() * 10.0f;
    // A setting of 1 gives 10; zero, negative values and anything up to 0.001 end at 0.01, so the
    // effect never gets a zero or negative scale.
    return scale > 0.01f ? scale : 0.01f;
}

void ParticleGPUGradient2DRenderNode::GetFieldSize(uint32_t viewportWidth, uint32_t viewportHeight, uint32_t& width,
                                                   uint32_t& height)
{
    // Rounds up so that a partly covered block still gets a texel: 1920 x 1080 gives 240 x 135,
    // and a width of 1921 gives 241.
    width = (viewportWidth + kFieldDivisor - 1) / kFieldDivisor;
    height = (viewportHeight + kFieldDivisor - 1) / kFieldDivisor;
    // A zero viewport side would give (0 + 7) / 8 = 0; one texel keeps the texture size valid and
    // the caller's 1 / width finite.
    if (width == 0) width = 1;
    if (height == 0) height = 1;
}

void ParticleGPUGradient2DRenderNode::SetShaderParameters(RenderContext* context)
{
    BaseShader* effect = m_activeShader;
    if (!effect) return;
    // The capture's alpha test keeps every visible particle.
    BindScreenParameters(context, effect, m_capture.GetIndexBuffer(), 1.0f, 1.0f);
    ObjectCompute::BindFloat(effect, "FALLOFFPOWER", m_falloffPower.GetValue());
    ObjectCompute::BindFloat(effect, "FALLOFFSCALE", GetFalloffScale());
    ObjectCompute::BindFloat(effect, "ALPHA", m_alpha.GetValue());
}

void ParticleGPUGradient2DRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!buffers || !context) return;
    // Stored in the member, not a local, because DrawPass draws with the same effect.
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // The old texture must go back before m_gradient is overwritten below, or the borrowed one
    // would be lost to the cache.
    m_capture.Release();
    ParticleScreen::GiveBack(m_gradient);
    BaseShader* effect = m_activeShader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !cache) return;
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();
    SetShaderParameters(context);
    m_capture.Capture(context, effect, buffers);
    // Set a second time because the first call ran before Capture; only now can the new index
    // buffer be bound for the evaluation.
    SetShaderParameters(context);

    uint32_t viewportWidth = 1, viewportHeight = 1, width = 1, height = 1;
    ParticleScreen::GetViewportSize(viewportWidth, viewportHeight);
    GetFieldSize(viewportWidth, viewportHeight, width, height);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("EvaluateLowResParticles");
    if (!technique) return;
    const Platform::Gpu::Format half4 = Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    m_gradient = cache->GetTexture(width, height, half4, half4, 1, true, half4);
    if (!m_gradient) return;
    // The size of one texel in texture coordinates, such as 1/240 by 1/135 for a 1920 x 1080
    // viewport.
    ParticleScreen::BindFloat2(effect, "INVTEXTURESIZE", 1.0f / float(width), 1.0f / float(height));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWLOWRESTEXTURE"))
        p->SetUnorderedAccessView(m_gradient->GetUnorderedAccessView());
    {
        GpuMarker marker("EvaluateParticleGradient");
        // One thread group per texel: a 240 x 135 field takes 32,400 groups.
        if (effect->SetTechnique(technique)) effect->DispatchAllPasses(*context, width, height, 1);
    }
    // Direct3D 11 does not allow a texture to be bound for writing and reading at once, so the
    // write view is cleared before DrawPass samples the field.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWLOWRESTEXTURE")) p->SetUnorderedAccessView(nullptr);
    ParticleScreen::UnbindComputeViews();
}

void ParticleGPUGradient2DRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    // A "Visible" value below 0.001 counts as hidden, and without a field there is nothing to
    // stretch.
    if (passType != kMainPass || m_visible.GetValue() < 0.001f || !m_gradient) return;
    BaseShader* effect = m_activeShader;
    if (!BeginMainPass(context, effect, m_blendMode) || !effect->GetTechnique("RenderToScreen")) return;
    // The effect can be shared with other nodes of this class, so this node's values are set again
    // before its draw.
    SetShaderParameters(context);
    BindBlendState(context, effect, m_blendMode);
    effect->SetTexture("PARTICLEGRADIENTTEXTURE", m_gradient);
    ParticleScreen::DrawFullScreen(context, effect, "RenderToScreen");
}

} // namespace Tessarine::Fwd

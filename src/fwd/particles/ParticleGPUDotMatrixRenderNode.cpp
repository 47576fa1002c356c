/*
 * Feeds one frame's particles through two draws that share the active effect, the index choice
 * made by GetDrawArguments and the pair of dot-grid targets. ExecutePostLighting must run before
 * the main DrawPass: it picks the effect, orders or captures the particles and fills the targets.
 * DrawPass then binds those results and draws the sprites, falling back to a plain draw over the
 * whole particle count when there are no indirect arguments. ExecutePostRender gives the frame's
 * borrowed capture and targets back, so nothing may rely on them after it.
 */
#include "fwd/particles/ParticleGPUDotMatrixRenderNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/WhiteTexture.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUDotMatrixRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUDotMatrixRenderNode", kParticleGPUDotMatrixRenderNodeParameters);

} // namespace

namespace {

BaseShader* g_dotMatrixShader = nullptr;

} // namespace

ParticleGPUDotMatrixRenderNode::ParticleGPUDotMatrixRenderNode()
    : WithParameters(g_dotMatrixShader, kEffectName)
{
    Scenegraph::NameParameters(*this, kParticleGPUDotMatrixRenderNodeParameters);
    // These are the same six envelopes as in the parameter table; a new one has to be added to
    // both lists.
    ResetEnvelopes(
            {&m_particleSize, &m_particleAlpha, &m_visible, &m_depthBias, &m_textureAnimationRate, &m_dotGridSize});
    SetJobs(new ParticleGPUDotMatrixPreRender(this), new ParticleGPUDotMatrixPostLightingRender(this),
            new ParticleGPUDotMatrixPostRender(this));
    m_defaultTexture = TakeWhiteTexture();
}

ParticleGPUDotMatrixRenderNode::~ParticleGPUDotMatrixRenderNode()
{
    // The call is virtual, but inside a destructor it runs this class's version, even for a
    // derived node.
    ReleaseFrameResources();
    ReleaseWhiteTexture(m_defaultTexture);
}

void ParticleGPUDotMatrixRenderNode::SetTexture(D3D11::Texture* texture)
{
    // Only the pointer is kept, so the caller must keep the texture alive while it is set here.
    m_texture = texture ? texture : m_defaultTexture;
}

void ParticleGPUDotMatrixRenderNode::PrepareRenderDefaults()
{
    // Covers a node on which SetTexture was never called, whose m_texture is still null.
    if (!m_texture) m_texture = m_defaultTexture;
}

void ParticleGPUDotMatrixRenderNode::AfterRender(RenderContext*, RenderManager*) { ++m_frameCounter; }

void ParticleGPUDotMatrixRenderNode::ReleaseTargets()
{
    ParticleScreen::GiveBack(m_dotColour);
    ParticleScreen::GiveBack(m_dotLuminance);
}

void ParticleGPUDotMatrixRenderNode::ReleaseFrameResources()
{
    m_capture.Release();
    ReleaseTargets();
}

void ParticleGPUDotMatrixRenderNode::ExecutePostRender(RenderContext*, RenderManager*) { ReleaseFrameResources(); }

D3D11::DrawIndirectArgumentBuffer*
ParticleGPUDotMatrixRenderNode::GetDrawArguments(D3D11::StructuredBuffer*& indices) const
{
    // Sorting wins only once the sorter has arguments; otherwise the capture is tried. A null
    // result means a plain draw over m_particleCount, and the caller must allow for it.
    if (m_sortParticles && m_sorter.GetDrawArguments()) {
        indices = m_sorter.GetCellIndexBuffer();
        return m_sorter.GetDrawArguments();
    }
    indices = m_capture.GetIndexBuffer();
    return indices ? m_capture.GetDrawArguments() : nullptr;
}

void ParticleGPUDotMatrixRenderNode::SetShaderParameters(RenderContext* context)
{
    BaseShader* effect = m_activeShader;
    if (!effect) return;
    using namespace ObjectCompute;
    // The sorter's buffer is passed whatever the mode. Both draws bind SORTINDEXBUFFER from
    // GetDrawArguments after this call, so that the buffer matching their arguments is set last;
    // keep that order.
    BindScreenParameters(context, effect, m_sorter.GetCellIndexBuffer(), m_particleAlpha.GetValue(),
                         m_particleSize.GetValue());
    effect->SetTexture("PARTICLETEXTURE", m_texture);
    ParticleScreen::BindDepthOfField(effect, context);
    BindFloat(effect, "DOTGRIDSIZE", m_dotGridSize.GetValue());
    BindFloat(effect, "ADDITIVEBLENDCOEFF", m_blendMode == kLinear ? 1.0f : 0.0f);
    m_animation.Bind(effect, m_texture != nullptr, m_textureAnimationRate.GetValue());
}

void ParticleGPUDotMatrixRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!buffers || !context) return;
    if (!m_activeShader) m_activeShader = GetOwnShader();
    BaseShader* effect = m_activeShader;
    // The context keeps this world matrix on return, and UpdateWorldMatrices must follow so that
    // the matrices derived from it agree.
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();
    // The sort needs no effect of this node. The capture runs through the effect itself, so the
    // parameters have to be set before it.
    if (m_sortParticles) {
        m_sorter.Sort(0.0f, context, buffers, 50.0f);
    } else if (effect) {
        SetShaderParameters(context);
        m_capture.Capture(context, effect, buffers);
    }

    // The dot grid: one point per particle into the two grids.
    ReleaseTargets();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // Leaving here costs only the grids: the sort or capture above is still there for DrawPass.
    if (!effect || !cache || !effect->GetTechnique("RenderDotGrid")) return;
    uint32_t width = 1, height = 1;
    ParticleScreen::GetViewportSize(width, height);
    m_dotLuminance = cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R32_FLOAT, 1);
    m_dotColour = cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // One grid without the other is of no use, so a half-successful borrow is returned at once.
    if (!m_dotLuminance || !m_dotColour) {
        ReleaseTargets();
        return;
    }
    // Cache targets hold whatever their last borrower drew.
    m_dotColour->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    m_dotLuminance->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    // Array order fixes the output slots: the effect writes colour to target 0 and luminance to
    // target 1.
    D3D11::RenderTarget* targets[2] = {m_dotColour, m_dotLuminance};
    // Paired with PopRenderTargets below; a return added between the two would leave the grids
    // bound as targets.
    device->PushRenderTargets(targets, 2, nullptr, false);
    SetShaderParameters(context);
    BindBlendState(context, effect, m_blendMode);
    D3D11::StructuredBuffer* indices = nullptr;
    D3D11::DrawIndirectArgumentBuffer* arguments = GetDrawArguments(indices);
    ObjectCompute::Bind(effect, "SORTINDEXBUFFER", indices);
    // One technique serves both cases here, so the shader is told by this flag whether to go
    // through the index buffer. DrawPass picks between two techniques instead.
    ObjectCompute::BindUInt(effect, "SORTENABLED", arguments ? 1u : 0u);
    {
        GpuMarker marker("RenderDotGrid");
        ParticleScreen::DrawPoints(context, effect, "RenderDotGrid", buffers->m_particleCount, arguments);
    }
    device->PopRenderTargets();
}

void ParticleGPUDotMatrixRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    // Handled before the visibility test, so "Visible" has no say in the shadow pass.
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    // A "Visible" of 0.0005 skips the sprites, but ExecutePostLighting does not look at it and
    // still builds the grids.
    if (passType != kMainPass || m_visible.GetValue() < 0.001f) return;
    BaseShader* effect = m_activeShader;
    // The rest relies on a true answer, since it uses effect and m_particleBuffers directly.
    if (!BeginMainPass(context, effect, m_blendMode)) return;
    SetShaderParameters(context);
    effect->SetTexture("DOTSIZEBUFFER", m_dotLuminance ? m_dotLuminance->GetTexture() : nullptr);
    effect->SetTexture("DOTCOLOURBUFFER", m_dotColour ? m_dotColour->GetTexture() : nullptr);
    D3D11::StructuredBuffer* indices = nullptr;
    D3D11::DrawIndirectArgumentBuffer* arguments = GetDrawArguments(indices);
    ObjectCompute::Bind(effect, "SORTINDEXBUFFER", indices);
    // A captured list counts as sorted too, because it is also drawn through an index buffer. With
    // sorting on but no arguments, "RenderPoints" is still chosen.
    const bool sorted = m_sortParticles || m_capture.GetIndexBuffer();
    GpuMarker marker("RenderPoints");
    ParticleScreen::DrawPoints(context, effect, sorted && arguments ? "RenderPointsSorted" : "RenderPoints",
                               m_particleBuffers->m_particleCount, arguments);
}

} // namespace Tessarine::Fwd

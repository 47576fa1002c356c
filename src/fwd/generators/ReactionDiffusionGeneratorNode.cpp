/*
 * Advances a two-channel simulation texture by one pass per 2D emit and draws the pattern from it.
 * Emit2D counts the palette time, lets BeginEmit decide whether to go on, calls Step to render the
 * next state from the last one, then feeds the parameters and draws with the state bound as
 * RDTEXTURE2D. The state target is borrowed from the render target cache and held from frame to
 * frame, which is what lets the simulation continue. Emit3D neither steps nor binds the state.
 */
#include "fwd/generators/ReactionDiffusionGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/generators/CellsGeneratorNode.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// The initialiser is called for its effect at start-up; the bool itself is not read here, hence
// maybe_unused.
[[maybe_unused]] const bool g_reactionDiffusionParametersListed =
        Scenegraph::ListParameterTable("ReactionDiffusionGeneratorNode", kReactionDiffusionParameters);

BaseShader* g_reactionDiffusionEffect = nullptr;

// Null when there is no device, so callers test the result before they use it.
D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

uint32_t ReactionDiffusionGeneratorNode::StateSide(int32_t side)
{
    // The cast turns -1 into 4294967295, which is clamped to 4096; 0 becomes 128 and 1920 stays as
    // it is.
    return std::clamp(uint32_t(side), kMinStateSide, kMaxStateSide);
}

ReactionDiffusionGeneratorNode::ReactionDiffusionGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kReactionDiffusionParameters);
}

ReactionDiffusionGeneratorNode::~ReactionDiffusionGeneratorNode()
{
    // Called from a destructor, this runs the class's own version, which goes on to the base's, so
    // both the output and the state go back to the cache.
    ReleaseFrameResources();
    // Cleared before the reference is given up, so that the base destructor does not find a
    // pointer to an effect that may be gone.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_reactionDiffusionEffect);
}

void ReactionDiffusionGeneratorNode::ResetTime()
{
    BaseGeneratorNode::ResetTime();
    m_paletteTime = 0.0;
}

void ReactionDiffusionGeneratorNode::ReleaseFrameResources()
{
    BaseGeneratorNode::ReleaseFrameResources();
    // Without a device there is no cache to return the target to; the pointer is dropped either
    // way, and the next Step seeds.
    if (m_stateTarget)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockRenderTarget(m_stateTarget);
    m_stateTarget = nullptr;
}

BaseShader* ReactionDiffusionGeneratorNode::GetClassEffect()
{
    // Created at the first need. Without a device m_effect stays null, so a later emit tries
    // again.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_reactionDiffusionEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

// The old state is still held while the new target is requested, so that the pass reads one
// texture and writes another. Needs m_currentShader, which BeginEmit has settled by then.
void ReactionDiffusionGeneratorNode::Step()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    if (!device || !cache || !m_currentShader) return;
    const uint32_t width = StateSide(m_width), height = StateSide(m_height);
    D3D11::RenderTarget* next =
        cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R16G16_FLOAT, 1);
    // With no target to be had the old state stays, so the simulation pauses for this emit instead
    // of starting over.
    if (!next) return;
    const float size[2] = {float(width), float(height)};
    if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("RDSIZEM1")) p->SetFloat2(size);
    m_currentShader->SetTexture("RDTEXTURE2D", m_stateTarget ? m_stateTarget->GetTexture() : nullptr);
    if (device->PushRenderTargets(&next, 1, nullptr, false)) {
        Platform::Gpu::Viewport viewport{};
        viewport.Width = float(width);
        viewport.Height = float(height);
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
        // Without a state there is nothing to update, so the first step, and the first after
        // ReleaseFrameResources, seeds.
        const char* technique = m_stateTarget ? "UpdateRD2D" : "SeedRD2D";
        if (m_currentShader->GetTechnique(technique)) m_currentShader->DrawFullScreen(technique);
        device->PopRenderTargets();
    }
    // The texture must not stay bound while its target goes back to the cache.
    m_currentShader->SetTexture("RDTEXTURE2D", nullptr);
    if (m_stateTarget) cache->UnlockRenderTarget(m_stateTarget);
    // The new target stays locked past the end of the frame: it is the input of the next step.
    m_stateTarget = next;
}

void ReactionDiffusionGeneratorNode::SetParameters()
{
    BaseShader* shader = m_currentShader;
    const float scale[3] = {m_numPointsX.GetValue(), m_numPointsY.GetValue(), m_numPointsZ.GetValue()};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("CELLSCALE")) p->SetFloat3(scale);
    FeedParameters(shader, *this, kReactionDiffusionParameters);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PLASMACOLOUR")) p->SetFloat4(m_baseColour);
    shader->SetFloat("PALETTEANIMATIONOFFSET", float(m_paletteTime));
}

void ReactionDiffusionGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateCells2D");
    // Counted ahead of BeginEmit, so the palette runs on through emits that are refused. A rate of
    // 0.5 and a delta of 0.02 add 0.01.
    if (context) m_paletteTime += double(m_paletteAnimationRate.GetValue()) * double(context->m_deltaTime);
    if (!BeginEmit(context, GetClassEffect(), "EmitCells2D")) return;
    Step();
    // The step drew with its own technique: select the emit's again.
    D3D11::ShaderTechnique* emit = m_currentShader->GetTechnique("EmitCells2D");
    if (!emit || !m_currentShader->SetTechnique(emit)) return;
    SetParameters();
    SetPatternAspect2D(m_currentShader, slot ? *slot : nullptr);
    m_currentShader->SetTexture("RDTEXTURE2D", m_stateTarget ? m_stateTarget->GetTexture() : nullptr);
    {
        WorldScope world(context, GetLocalToParent());
        DrawQuad2D(context, slot);
    }
    // Unbound so that the state is not still a shader input when it is returned to the cache or
    // drawn into again.
    m_currentShader->SetTexture("RDTEXTURE2D", nullptr);
}

void ReactionDiffusionGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateCells3D");
    if (context) m_paletteTime += double(m_paletteAnimationRate.GetValue()) * double(context->m_deltaTime);
    if (!BeginEmit(context, GetClassEffect(), "EmitCells3D")) return;
    SetParameters();
    SetPatternVolumeSize(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd

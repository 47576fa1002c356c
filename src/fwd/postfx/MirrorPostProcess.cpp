/*
 * Draws the image through one of three mirror or kaleidoscope techniques into a new target. Render
 * advances the kaleidoscope clock and then starts the base class's work; ApplyPostProcess passes
 * the layer on, and ProcessColourBuffer binds the settings and draws. The effect is shared between
 * instances through g_mirrorEffect, on which each instance takes and releases its own reference.
 */
#include "fwd/postfx/MirrorPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_mirrorEffect = nullptr;
[[maybe_unused]] const bool g_mirrorParametersListed =
        Scenegraph::ListParameterTable("MirrorPostProcess", kMirrorParameters);

} // namespace

MirrorPostProcess::MirrorPostProcess()
{
    Scenegraph::DeclareParameters(*this, kMirrorParameters);
    AcquireOwnEffect();
}

MirrorPostProcess::~MirrorPostProcess()
{
    // Cleared before the release below, after which the effect may no longer exist.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_mirrorEffect);
}

BaseShader* MirrorPostProcess::AcquireOwnEffect()
{
    // Without a device the result stays null and a later call tries again, which is why the
    // drawing methods ask whenever m_shader is null.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_mirrorEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void MirrorPostProcess::AdvanceClock(float time, float timeStep)
{
    // Mode 0 derives the clock from absolute time: at time 10, a speed change from 2 to 3 makes it
    // jump from 20 to 30. The other modes add up steps, so a new speed affects just the time still
    // to come.
    const float speed = m_kaleidoscopeSpeed.GetValue();
    if (m_timeMode == 0) m_kaleidoscopeTime = speed * time;
    else m_kaleidoscopeTime += speed * timeStep;
}

// Lasts in the accumulating modes; in mode 0 the next AdvanceClock overwrites the zero.
void MirrorPostProcess::ResetKaleidoscopeTime() { m_kaleidoscopeTime = 0.0f; }

void MirrorPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (!m_enabled || !context) return;
    // The clock moves before any IsEffectActive test, so it keeps running while an enabled node is
    // inactive.
    AdvanceClock(context->m_time, context->m_deltaTime);
    BasePostProcessNode::Render(context, manager);
}

void MirrorPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    ApplyToLayer(context, manager);
}

// An unknown mode gives null, on which ProcessColourBuffer leaves the image unchanged.
const char* MirrorPostProcess::TechniqueOf(int32_t mode)
{
    switch (mode) {
    case kModeMirror: return "ApplyMirror";
    case kModeSimpleKaleidoscope: return "ApplySimpleKalaidoscope";
    case kModeKaleidoscope: return "ApplyKalaidoscope";
    default: return nullptr;
    }
}

// The negated comparison also sends NaN to kMinMirrors. The test is on magnitude, so a large
// enough negative count keeps its sign, while a tiny one becomes the positive minimum.
float MirrorPostProcess::MirrorCountOf(float value)
{
    // No count (or one too close to none) would divide the circle by 0.
    if (!(std::fabs(value) >= kMinMirrors)) return kMinMirrors;
    return value;
}

void MirrorPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    const char* technique = TechniqueOf(m_mode);
    if (!effect || !technique) return;
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kMirrorParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MIRRORPOSITION")) {
        // Maps -1..1 to 0..1: -1 gives 0, 0 gives the centre 0.5 and 0.5 gives 0.75.
        const float position[2] = {m_positionX.GetValue() * 0.5f + 0.5f, m_positionY.GetValue() * 0.5f + 0.5f};
        p->SetFloat2(position);
    }
    // The offset is added here and not to the stored clock, where it would pile up frame after
    // frame.
    effect->SetFloat("KALAIDOSCOPETIME", m_kaleidoscopeTime + m_kaleidoscopeOffset.GetValue());
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, technique, colourBuffer, context, GetQuadGeometry());
    // The input may go back to the cache: it must not stay bound.
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd

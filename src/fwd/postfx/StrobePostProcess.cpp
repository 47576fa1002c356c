/*
 * Decides for each frame whether the strobe is in its flashing phase and, if so, draws the strobe
 * pass over the colour buffer. Render drops disabled nodes, ApplyPostProcess forwards to the layer
 * helper, and ProcessColourBuffer combines IsFlashFrame with the instance's frame counter.
 */
#include "fwd/postfx/StrobePostProcess.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_strobePostProcessParametersListed =
        Scenegraph::ListParameterTable("StrobePostProcess", kStrobePostProcessParameters);

BaseShader* g_strobeEffect = nullptr;

// Tests the whole part for oddness, truncating towards zero, so -1.5 counts as -1 and is odd.
// Non-finite and huge values return false before the integer conversion, which would be undefined
// for them.
bool StrobeOdd(double phase)
{
    if (!std::isfinite(phase)) return false;
    const double whole = std::trunc(phase);
    if (std::fabs(whole) > 9.0e15) return false;
    return (int64_t(whole) & 1) != 0;
}

} // namespace

StrobePostProcess::StrobePostProcess() : m_ownEffect(g_strobeEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kStrobePostProcessParameters);
    m_ownEffect.Acquire();
}

StrobePostProcess::~StrobePostProcess()
{
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void StrobePostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void StrobePostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

bool StrobePostProcess::IsFlashFrame(int32_t timeMode, float rate, uint32_t frame, float time)
{
    // At a rate of 4, time 0.6 gives phase 2 and no flash, while time 0.8 gives phase 3 and a
    // flash.
    if (timeMode == 1) return StrobeOdd(double(rate) * double(time));
    const double n = std::trunc(double(rate) + 0.002);
    if (!(n >= 1.0)) return false;
    if (n > 4294967295.0) return false; // the counter never reaches a second phase
    // With n = 2, frames 0 and 1 are plain, 2 and 3 flash, and 4 and 5 are plain again.
    return ((frame / uint32_t(n)) & 1u) != 0;
}

void StrobePostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    if (!effect) return;
    if (IsFlashFrame(m_timeMode, m_rate.GetValue(), m_frameCounter, context->m_time)) {
        effect->SetFloat("STROBEBLENDAMOUNT", m_blendAmount.GetValue());
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("STROBEBLENDMODE")) p->SetUInt(uint32_t(m_strobeMode));
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("STROBECOLOUR")) p->SetFloat4(m_strobeColour);
        effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
        DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
        effect->SetTexture("INPUTBUFFER", nullptr);
    }
    // Advancing after the test lets the first processed frame see count 0. Frames without a flash
    // count too, but those that returned early above do not.
    if (context->m_deltaTime != 0.0f) ++m_frameCounter;
}

} // namespace Tessarine::Fwd

/*
 * Runs a lens warp as a single 2D pass over a plane finely divided in rows, feeding the shader
 * straight from the parameter table. A disabled node is not registered at all; a registered one is
 * tested again for activity when its colour buffer comes up, and only then is the plane made, to
 * be kept until destruction.
 */
#include "fwd/postfx/ScreenWarpPostProcess.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_screenWarpPostProcessParametersListed =
        Scenegraph::ListParameterTable("ScreenWarpPostProcess", kScreenWarpPostProcessParameters);

BaseShader* g_screenWarpEffect = nullptr;

} // namespace

ScreenWarpPostProcess::ScreenWarpPostProcess() : WithParameters(g_screenWarpEffect, kEffectName, 0)
{
    Scenegraph::NameParameters(*this, kScreenWarpPostProcessParameters);
}

ScreenWarpPostProcess::~ScreenWarpPostProcess()
{
    if (m_grid) m_grid->Release();
}

void ScreenWarpPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) ImageWarpNode::Render(context, manager);
}

void ScreenWarpPostProcess::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    FeedParameters(effect, *this, kScreenWarpPostProcessParameters);
}

void ScreenWarpPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive()) return;
    // Made on the first active pass, so a node that never runs owns no grid; a null result is
    // tried again on the next pass.
    if (!m_grid) m_grid = CreatePlaneGeometry(1, kGridRows, 1.0f, kPlaneXY, 1.0f);
    RunPass2D(colourBuffer, context, kTechnique, m_grid, true);
}

} // namespace Tessarine::Fwd

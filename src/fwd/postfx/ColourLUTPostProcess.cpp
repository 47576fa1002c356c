/*
 * Draws the layer through the 3D or 1D table of a CubeLUTFile that this node only borrows.
 * ProcessColourBuffer picks the technique from the textures that have a usable view, derives the
 * colour space power from the frame's state, draws, and unbinds both tables and the input from the
 * shared effect.
 */
#include "fwd/postfx/ColourLUTPostProcess.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/CubeLUTFile.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_colourLutEffect = nullptr;

} // namespace

ColourLUTPostProcess::ColourLUTPostProcess() : m_ownEffect(g_colourLutEffect, kEffectName) { m_ownEffect.Acquire(); }

ColourLUTPostProcess::~ColourLUTPostProcess()
{
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void ColourLUTPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void ColourLUTPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

float ColourLUTPostProcess::ColourSpacePower(int32_t workingSpace, bool layerHoldsLinear)
{
    // For a gamma table, a linear 0.2176 is raised to 1/2.2 and looked up at about 0.5. For a
    // linear table, a gamma 0.5 is raised to 2.2 and looked up at about 0.2176.
    const bool linearTable = workingSpace == kLinearWorkingSpace;
    if (layerHoldsLinear) return linearTable ? 1.0f : 0.4545454f;
    return linearTable ? 2.2f : 1.0f;
}

void ColourLUTPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    if (!effect || !m_lutFile || !colourBuffer || !context || !IsEffectActive()) return;
    // A texture the device refused counts as none.
    D3D11::VolumeTexture* volume = m_lutFile->GetTexture3D();
    if (volume && !volume->GetShaderResourceView()) volume = nullptr;
    D3D11::Texture* table = m_lutFile->GetTexture1D();
    if (table && !table->GetShaderResourceView()) table = nullptr;
    // A 3D table wins when both exist. With neither, the call returns before anything is bound and
    // the layer is unchanged.
    const char* technique = volume ? "ApplyLut3D" : table ? "ApplyLut1D" : nullptr;
    if (!technique) return;
    RenderManager* manager = context->GetRenderManager();
    // Both conditions are needed: the conversion must still be pending and the frame must use
    // linear colour. Without a manager the layer counts as gamma.
    const bool layerHoldsLinear = manager && manager->m_linearToGammaPending && manager->m_linearColour != 0;
    BindBlendParameters(effect);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CUBELUT3DTEXTURE")) p->SetVolumeTexture(volume);
    effect->SetTexture("CUBELUT1DTEXTURE", table);
    effect->SetFloat("COLOURSPACEPOWER", ColourSpacePower(m_workingColourSpace, layerHoldsLinear));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LUTSIZE")) {
        // A 1D table gives its width for all three components, so 1024 entries send (1024, 1024,
        // 1024); a 3D table sends its own three dimensions.
        const float n = float(table ? table->GetWidth() : 0);
        const float size[3] = {volume ? float(volume->GetDesc().Width) : n, volume ? float(volume->GetDesc().Height) : n,
                               volume ? float(volume->GetDesc().Depth) : n};
        p->SetFloat3(size);
    }
    DrawIntoNewTarget(effect, technique, colourBuffer, context);
    // The effect is shared and lives on, while the input and the borrowed tables may not, so none
    // of them stays bound.
    effect->SetTexture("INPUTBUFFER", nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CUBELUT3DTEXTURE")) p->SetVolumeTexture(nullptr);
    effect->SetTexture("CUBELUT1DTEXTURE", nullptr);
}

} // namespace Tessarine::Fwd

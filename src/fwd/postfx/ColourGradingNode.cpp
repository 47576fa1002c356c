/*
 * Sends nine stored colours and three falloff envelopes to a shared effect and draws the layer's
 * image through it into a new target. The effect is held through a ClassEffectHolder and asked for
 * again at draw time if construction found no device.
 */
#include "fwd/postfx/ColourGradingNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/FeedParameters.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_colourGradingNodeParametersListed =
        Scenegraph::ListParameterTable("ColourGradingNode", kColourGradingNodeParameters);

BaseShader* g_colourGradingEffect = nullptr;

} // namespace

// The order must match GradingValue, because ProcessColourBuffer pairs both arrays by index: entry
// 3 sends m_grading[kShadowOffset] to SHADOWOFFSET.
const char* const ColourGradingNode::kGradingSemantics[kGradingValueCount] = {
        "GLOBALTINT",  "GLOBALOFFSET",  "SHADOWTINT",      "SHADOWOFFSET", "MIDTONETINT",
        "MIDTONEOFFSET", "HIGHLIGHTTINT", "HIGHLIGHTOFFSET", "MIDTONEPOINT"};

ColourGradingNode::ColourGradingNode() : m_ownEffect(g_colourGradingEffect, kEffectName)
{
    for (float(&value)[4] : m_grading) {
        // Colour components start at the neutral 0.5; the fourth starts at 0 and is sent along by
        // SetFloat4.
        value[0] = value[1] = value[2] = 0.5f;
        value[3] = 0.0f;
    }
    Scenegraph::DeclareParameters(*this, kColourGradingNodeParameters);
    m_ownEffect.Acquire();
}

ColourGradingNode::~ColourGradingNode()
{
    // The holder gives up its reference after this body, as a member, so Get() still returns the
    // effect here and the borrowed pointer can be compared and cleared in time.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

Scenegraph::BaseNode* ColourGradingNode::CreateClone() { return new ColourGradingNode(); }

void ColourGradingNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (IsEffectActive()) BasePostProcessNode::Render(context, manager);
}

void ColourGradingNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

void ColourGradingNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    if (!effect) return;
    BindBlendParameters(effect);
    for (int32_t i = 0; i < kGradingValueCount; ++i)
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(kGradingSemantics[i])) p->SetFloat4(m_grading[i]);
    FeedParameters(effect, *this, kColourGradingNodeParameters);
    effect->SetTexture("COLOURBUFFER", colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
    // Unbound after the draw, since the effect outlives this call and the input target may be
    // reused.
    effect->SetTexture("COLOURBUFFER", nullptr);
}

} // namespace Tessarine::Fwd

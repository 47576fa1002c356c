#include "fwd/postfx/TwirlImageWarpNode.h"

#include "fwd/render/BaseShader.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_twirlEffect = nullptr;

} // namespace

TwirlImageWarpNode::TwirlImageWarpNode() : ImageWarpNode(g_twirlEffect, kEffectName, kMaskInput) {}

TwirlImageWarpNode::~TwirlImageWarpNode() = default;

int32_t TwirlImageWarpNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = ImageWarpNode::GetEnvelopes(out);
    out.PushBack(&m_radialScale);
    out.PushBack(&m_angleOffset);
    return base + 2;
}

void TwirlImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    BindMask(effect);
    effect->SetFloat("RADIALSCALE", m_radialScale.GetValue());
    effect->SetFloat("ANGLEOFFSET", m_angleOffset.GetValue());
}

void TwirlImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = EffectInUse();
    if (!effect) return;
    BindAll(effect, context, false);
    DrawWarp2D(effect, kTechnique2D, colourBuffer, context);
}

} // namespace Tessarine::Fwd

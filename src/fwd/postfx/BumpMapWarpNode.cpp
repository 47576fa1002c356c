#include "fwd/postfx/BumpMapWarpNode.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/WhiteTexture.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_bumpMapWarpNodeParametersListed =
        Scenegraph::ListParameterTable("BumpMapWarpNode", kBumpMapWarpNodeParameters);

BaseShader* g_bumpWarpEffect = nullptr;

} // namespace

BumpMapWarpNode::BumpMapWarpNode() : WithParameters(g_bumpWarpEffect, kEffectName, kFalloffInput)
{
    Scenegraph::NameParameters(*this, kBumpMapWarpNodeParameters);
    // Evaluated once at time 0 so that the envelopes hold a value before the first frame.
    for (Scenegraph::Envelope* e :
         {&m_displacementAmount, &m_falloffRange, &m_displacementXAmount, &m_displacementYAmount})
        e->Evaluate(0.0f);
}

BumpMapWarpNode::~BumpMapWarpNode() { ReleaseTransparentTexture(m_emptyTexture); }

int32_t BumpMapWarpNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    return 1 + ImageWarpNode::GetNodeInputs(out);
}

void BumpMapWarpNode::BindWarpParameters(BaseShader* effect, RenderContext* context, bool)
{
    D3D11::Texture* normals = m_imageNode.GetTextureAndTransform(context, nullptr);
    // Taken once, on the first bind without a map, then kept until the destructor.
    if (!normals && !m_emptyTexture) m_emptyTexture = TakeTransparentTexture();
    effect->SetTexture("BUMPWARPIMAGE", normals ? normals : m_emptyTexture);
    FeedParameters(effect, *this, kBumpMapWarpNodeParameters);
    // Falloff Range names no shader variable in the table, so it travels by this call.
    BindFalloff(effect, m_falloffRange.GetValue(), false);
}

} // namespace Tessarine::Fwd

/*
 * Sets up the twirl warp node and runs its 2D pass: the mask and the two envelopes are bound to
 * the effect in use, then the layer image is warped.
 */
#include "fwd/postfx/TwirlImageWarpNode.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_twirlImageWarpNodeParametersListed =
        Scenegraph::ListParameterTable("TwirlImageWarpNode", kTwirlImageWarpNodeParameters);

BaseShader* g_twirlEffect = nullptr;

} // namespace

TwirlImageWarpNode::TwirlImageWarpNode() : WithParameters(g_twirlEffect, kEffectName, kMaskInput)
{
    Scenegraph::NameParameters(*this, kTwirlImageWarpNodeParameters);
}

TwirlImageWarpNode::~TwirlImageWarpNode() = default;

void TwirlImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    BindMask(effect);
    FeedParameters(effect, *this, kTwirlImageWarpNodeParameters);
}

void TwirlImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    // A missing image or context, or an inactive node, leaves the image as it is.
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = EffectInUse();
    if (!effect) return;
    // Binding precedes the draw, so that the pass reads this node's values from the effect.
    BindAll(effect, context, false);
    DrawWarp2D(effect, kTechnique2D, colourBuffer, context);
}

} // namespace Tessarine::Fwd

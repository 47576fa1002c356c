#pragma once
// "Twirl Image Warp": the image turned about its centre by an angle that
// grows with the distance from it ("Radial Scale" radians per unit of
// radius, plus "Angle Offset"); a mask image scales the whole polar angle
// per pixel. It uses neither a falloff nor the node's transform.

#include "fwd/postfx/ImageWarpNode.h"

namespace Tessarine::Fwd {

class TwirlImageWarpNode : public Scenegraph::WithParameters<TwirlImageWarpNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "TwirlPostEffectShader.fx";

    TwirlImageWarpNode();
    ~TwirlImageWarpNode() override;

    // The common 2D pass without touching the context's time and world.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    Scenegraph::Envelope m_radialScale, m_angleOffset;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
};

using TwirlImageWarpNodeParameter = Scenegraph::Parameter<TwirlImageWarpNode>;
inline constexpr TwirlImageWarpNodeParameter kTwirlImageWarpNodeParameters[] = {
        TwirlImageWarpNodeParameter{&TwirlImageWarpNode::m_radialScale, "Radial Scale", "1"}.Feeds("RADIALSCALE"),
        TwirlImageWarpNodeParameter{&TwirlImageWarpNode::m_angleOffset, "Angle Offset"}.Feeds("ANGLEOFFSET"),
};
constexpr const auto& ParametersOf(const TwirlImageWarpNode*) { return kTwirlImageWarpNodeParameters; }

} // namespace Tessarine::Fwd

#pragma once
// "Twirl Image Warp": the image turned about its centre by an angle that
// grows with the distance from it ("Radial Scale" radians per unit of
// radius, plus "Angle Offset"); a mask image scales the whole polar angle
// per pixel. It uses neither a falloff nor the node's transform.

#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

struct TwirlImageWarpNodeType : Scenegraph::NodeTypeDeclaration<TwirlImageWarpNode> {
    using N = TwirlImageWarpNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"DF7B9D48-5EC8-48FF-A78A-419A4B730BDC",
                                                            "Twirl Image Warp",
                                                            "Twirl Image Warp Post Process",
                                                            "WIP",
                                                            0x808080,
                                                            "FwdTwirlWarpNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kTwirlImageWarpNodeParameters, &N::m_radialScale),
            Row::Of("Attributes", kTwirlImageWarpNodeParameters, &N::m_angleOffset),
    };
};

} // namespace Tessarine::Fwd

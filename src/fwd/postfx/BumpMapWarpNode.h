#pragma once
// "Bump Map Warp": refracts the image through a normal map. The linked
// "Image Node" gives per pixel a normal (colour x 2 - 1) and a strength
// (alpha); every pixel is displaced along its normal, times "Displacement
// Amount", each axis by its own amount, shaped by the falloff around the
// "Falloff Node" (the node itself without a link) and placed by the node's
// transform. Without a normal map nothing moves. The volume form runs
// whatever "Active" holds. Every instance shares "BumpWarpShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BumpMapWarpNode : public Scenegraph::WithParameters<BumpMapWarpNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "BumpWarpShader.fx";

    BumpMapWarpNode();
    ~BumpMapWarpNode() override;

    // "Image Node", "Falloff Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    ImageNodeInput m_imageNode{"Image Node", 1};
    Scenegraph::Envelope m_displacementAmount, m_falloffRange, m_displacementXAmount, m_displacementYAmount;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;

private:
    // Bound instead of a missing normal map, which must read as zero (no
    // strength, no displacement); one reference, taken on first need.
    D3D11::Texture* m_emptyTexture = nullptr;
};

using BumpMapWarpNodeParameter = Scenegraph::Parameter<BumpMapWarpNode>;
inline constexpr BumpMapWarpNodeParameter kBumpMapWarpNodeParameters[] = {
        BumpMapWarpNodeParameter{&BumpMapWarpNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        {&BumpMapWarpNode::m_falloffRange, "Falloff Range", "1000"},
        // The two axis amounts keep their stored default text, suffix and all.
        BumpMapWarpNodeParameter{&BumpMapWarpNode::m_displacementXAmount, "Displacement X Amount", "1.0f"}.Feeds(
                "DISPLACEMENTXAMT"),
        BumpMapWarpNodeParameter{&BumpMapWarpNode::m_displacementYAmount, "Displacement Y Amount", "1.0f"}.Feeds(
                "DISPLACEMENTYAMT"),
};
constexpr const auto& ParametersOf(const BumpMapWarpNode*) { return kBumpMapWarpNodeParameters; }

struct BumpMapWarpNodeType : Scenegraph::NodeTypeDeclaration<BumpMapWarpNode> {
    using N = BumpMapWarpNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"BB15E664-E6BF-4747-BAD5-8C750B19C3CE",
                                                            "Bump Map Warp",
                                                            "Bump Map Warp Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdBumpMapImageWarpNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kBumpMapWarpNodeParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kBumpMapWarpNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kBumpMapWarpNodeParameters, &N::m_displacementXAmount),
            Row::Of("Attributes", kBumpMapWarpNodeParameters, &N::m_displacementYAmount),
    };
};

} // namespace Tessarine::Fwd

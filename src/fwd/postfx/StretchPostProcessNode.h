#pragma once
// "Stretch": smears one line of the image across a band before it. Along
// an axis turned by "Rotation", every pixel within "Amount" (texture
// units) before the stretch line at "Position" (-1 to 1 across the image)
// takes the colour of the line at its cross-axis coordinate; a linked
// "Image Node" shortens the band per cross-axis coordinate by its red (a
// white profile cancels it). No falloff, no transform; both the 2D and the
// volume form skip while "Active" is below 0.1. Every instance shares
// "StretchPostProcessShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class StretchPostProcessNode : public Scenegraph::WithParameters<StretchPostProcessNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "StretchPostProcessShader.fx";

    StretchPostProcessNode();
    ~StretchPostProcessNode() override;

    // "Image Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    ImageNodeInput m_imageNode{"Image Node", 1};
    Scenegraph::Envelope m_amount, m_position, m_rotation;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
};

using StretchPostProcessNodeParameter = Scenegraph::Parameter<StretchPostProcessNode>;
inline constexpr StretchPostProcessNodeParameter kStretchParameters[] = {
        StretchPostProcessNodeParameter{&StretchPostProcessNode::m_amount, "Amount", "0.05"}.Feeds("AMOUNT"),
        {&StretchPostProcessNode::m_position, "Position"},
        StretchPostProcessNodeParameter{&StretchPostProcessNode::m_rotation, "Rotation"}.Feeds("STRETCHROTATION"),
};
constexpr const auto& ParametersOf(const StretchPostProcessNode*) { return kStretchParameters; }

struct StretchPostProcessNodeType : Scenegraph::NodeTypeDeclaration<StretchPostProcessNode> {
    using N = StretchPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"96B4A3E6-2963-4C9A-A164-AA6281AED130",
                                                            "Stretch",
                                                            "Stretch Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdStretchPostProcessNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kStretchParameters, &N::m_amount),
            Row::Of("Attributes", kStretchParameters, &N::m_position),
            Row::Of("Attributes", kStretchParameters, &N::m_rotation),
    };
};

} // namespace Tessarine::Fwd

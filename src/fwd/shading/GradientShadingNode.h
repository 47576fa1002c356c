/*
 * Declares the gradient node and the tables that describe its settings. One parameter table ties
 * three envelopes to their names, the constructor names the envelopes from it, and the node type
 * builds its property rows from the same entries, so a name is changed in one place. The axis
 * stands apart: it is a plain integer that becomes part of the shader text, while the envelopes
 * reach the shader as variables.
 */
#pragma once
// A shading node whose value ramps from 0 at "Min Position" to 1 at "Max
// Position" along one axis of its transformed coordinate, on a power curve.

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Fwd {

class GradientShadingNode : public Scenegraph::WithParameters<GradientShadingNode, ShadingBaseNode> {
public:
    GradientShadingNode();
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    // Read while the text is being emitted, so a new axis shows after the code is generated again;
    // the envelopes below take effect at the next SetShaderParameters.
    int32_t m_axis = 0; // 0 x, 1 y, 2 z
    Scenegraph::Envelope m_minPosition;
    Scenegraph::Envelope m_maxPosition;
    Scenegraph::Envelope m_power;
    // The variables' names of the last generation.
    std::string m_transformName, m_minName, m_maxName, m_powerName, m_amountName;
};

inline constexpr Scenegraph::Parameter<GradientShadingNode> kGradientShadingNodeParameters[] = {
        {&GradientShadingNode::m_minPosition, "Min Position"},
        {&GradientShadingNode::m_maxPosition, "Max Position", "1"},
        {&GradientShadingNode::m_power, "Power", "1.0"},
};
// Chosen by overload on the pointer's type; the pointer itself is not read, so a null one will do.
constexpr const auto& ParametersOf(const GradientShadingNode*) { return kGradientShadingNodeParameters; }

struct GradientShadingNodeType : Scenegraph::NodeTypeDeclaration<GradientShadingNode> {
    using N = GradientShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"A97B7544-1DC4-4A6B-B979-E1A75C104E98",
                                                            "Gradient Shading Node",
                                                            "Gradient Shading Node",
                                                            "Shading Nodes",
                                                            0x808080,
                                                            "FwdGradientShadingNode"};
    static constexpr const char* kTypeName = "Gradient";
    static constexpr const char* kAttributes = "Gradient Attributes";
    static constexpr Scenegraph::PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
    // The axis has no entry in the parameter table, so its name and its default "0" (x) are
    // spelled out here.
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, kGradientShadingNodeParameters, &N::m_minPosition),
            Row::Of(kAttributes, kGradientShadingNodeParameters, &N::m_maxPosition),
            Row::Of(kAttributes, kGradientShadingNodeParameters, &N::m_power),
            Row{kAttributes, "Axis", "0"}.Copies(&N::m_axis).NumberedChoices(kAxes),
    };
};

} // namespace Tessarine::Fwd

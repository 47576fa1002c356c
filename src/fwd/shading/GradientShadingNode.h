#pragma once
// A shading node whose value ramps from 0 at "Min Position" to 1 at "Max
// Position" along one axis of its transformed coordinate, on a power curve.

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Fwd {

class GradientShadingNode : public Scenegraph::WithParameters<GradientShadingNode, ShadingBaseNode> {
public:
    GradientShadingNode();
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    int32_t m_axis = 0; // 0 x, 1 y, 2 z
    Scenegraph::Envelope m_minPosition;
    Scenegraph::Envelope m_maxPosition;
    Scenegraph::Envelope m_power;
    // The variables' names of the last generation.
    std::string m_transformName, m_minName, m_maxName, m_powerName, m_amountName;
};

inline constexpr Scenegraph::Parameter<GradientShadingNode> kGradientShadingNodeParameters[] = {
        {&GradientShadingNode::m_minPosition, "Min Position"},
        {&GradientShadingNode::m_maxPosition, "Max Position"},
        {&GradientShadingNode::m_power, "Power"},
};
constexpr const auto& ParametersOf(const GradientShadingNode*) { return kGradientShadingNodeParameters; }

} // namespace Tessarine::Fwd

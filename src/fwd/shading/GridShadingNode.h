#pragma once
// A shading node whose value is a lattice of lines: 1 in cell interiors and
// 1 - contrast on lines of "Line Width" (in cell units) along the integer
// coordinates of one, two or three axes of its transformed coordinate.

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Fwd {

class GridShadingNode : public Scenegraph::WithParameters<GridShadingNode, ShadingBaseNode> {
public:
    GridShadingNode();
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    int32_t m_dimension = 1; // 1, 2 or 3 lattice axes
    Scenegraph::Envelope m_lineWidth;
    Scenegraph::Envelope m_contrast;
    Scenegraph::Envelope m_hardness;
    // The variables' names of the last generation.
    std::string m_transformName, m_widthName, m_contrastName, m_hardnessName, m_amountName;
};

inline constexpr Scenegraph::Parameter<GridShadingNode> kGridShadingNodeParameters[] = {
        {&GridShadingNode::m_lineWidth, "Line Width", "0.1"},
        {&GridShadingNode::m_contrast, "Contrast", "0.5"},
        {&GridShadingNode::m_hardness, "Hardness", "1.0"},
};
constexpr const auto& ParametersOf(const GridShadingNode*) { return kGridShadingNodeParameters; }

struct GridShadingNodeType : Scenegraph::NodeTypeDeclaration<GridShadingNode> {
    using N = GridShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"6E0C1168-1C09-460B-A63C-0A811E0D5005",
                                                            "Grid Shading Node",
                                                            "Grid Shading Node",
                                                            "Shading Nodes",
                                                            0x808080,
                                                            "FwdGridShadingNode"};
    static constexpr const char* kTypeName = "Grid";
    static constexpr bool kPixelStageOnly = true;
    static constexpr const char* kAttributes = "Grid Attributes";
    static constexpr Scenegraph::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, kGridShadingNodeParameters, &N::m_lineWidth),
            Row::Of(kAttributes, kGridShadingNodeParameters, &N::m_contrast),
            Row::Of(kAttributes, kGridShadingNodeParameters, &N::m_hardness),
            Row{kAttributes, "Dimension", "1"}.Copies(&N::m_dimension).NumberedChoices(kDimensions),
    };
};

} // namespace Tessarine::Fwd

#pragma once
// The grid generator: a regular grid of lines across one, two or three axes
// of the node's own space (the image spans 20 cells along its longer side
// at unit scale), so that moving, turning or scaling the node moves, turns
// or scales the grid. "Line Width" is the share of each half cell the line
// covers, "Hardness" sharpens its edge and "Contrast" sets how dark it is.
// A line width of 0 (or less) draws no lines. It does not depend on time.

#include "fwd/generators/BaseGeneratorNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class GridGeneratorNode : public Scenegraph::WithParameters<GridGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "GridGeneratorShader.fx";

    GridGeneratorNode();
    ~GridGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    Scenegraph::Envelope m_lineWidth, m_contrast, m_hardness;
    // Axes with lines: below 2 x only, 2 x and y, 3 and above all three.
    int32_t m_gridDimension = 0;

private:
    BaseShader* GetClassEffect();
    void SetParameters();

    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using GridParameter = Scenegraph::Parameter<GridGeneratorNode>;
inline constexpr GridParameter kGridParameters[] = {
        GridParameter{&GridGeneratorNode::m_lineWidth, "Line Width", "0.1"}.Feeds("GRIDLINEWIDTH"),
        GridParameter{&GridGeneratorNode::m_contrast, "Contrast", "1"}.Feeds("CONTRAST"),
        GridParameter{&GridGeneratorNode::m_hardness, "Hardness", "1"}.Feeds("HARDNESS"),
        Scenegraph::Inherited<GridGeneratorNode>(&GridGeneratorNode::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};
constexpr const auto& ParametersOf(const GridGeneratorNode*) { return kGridParameters; }

namespace GridRows {
inline constexpr Scenegraph::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
}

struct GridGeneratorNodeType : Scenegraph::NodeTypeDeclaration<GridGeneratorNode> {
    using N = GridGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"6B272C8D-4325-4B82-907C-306DCDDA20DA",
                                                            "Grid",
                                                            "Grid Generator Node",
                                                            "Generators",
                                                            0x99AA33,
                                                            "FwdGridGeneratorNode"};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Dimension", "3"}.Copies(&N::m_gridDimension).NumberedChoices(GridRows::kDimensions),
            Row::Of("Attributes", kGridParameters, &N::m_lineWidth),
            Row::Of("Attributes", kGridParameters, &N::m_contrast),
            Row::Of("Attributes", kGridParameters, &N::m_hardness),
    };
};

} // namespace Tessarine::Fwd

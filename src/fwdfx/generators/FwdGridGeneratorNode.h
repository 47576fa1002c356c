#pragma once
// "Grid": the node type of the grid generator. "Line Width",
// "Contrast" and "Hardness" drive the generator's envelopes; "Dimension"
// (the number of axes with lines) is copied.

#include "fwd/generators/GridGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

namespace GridRows {
constexpr FXBase::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
}

class FwdGridGeneratorNode : public GeneratorTypeOf<FwdGridGeneratorNode, Fwd::GridGeneratorNode> {
public:
    using N = Fwd::GridGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "6B272C8D-4325-4B82-907C-306DCDDA20DA";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Dimension", "3"}.Copies(&N::m_gridDimension).NumberedChoices(GridRows::kDimensions),
            Row::Of("Attributes", Fwd::kGridParameters, &N::m_lineWidth).Default("0.1"),
            Row::Of("Attributes", Fwd::kGridParameters, &N::m_contrast).Default("1"),
            Row::Of("Attributes", Fwd::kGridParameters, &N::m_hardness).Default("1"),
    };
};

} // namespace Tessarine::FwdFX

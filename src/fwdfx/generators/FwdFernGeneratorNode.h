#pragma once
// "Fern": the node type of the fern generator. Adds the stem and frond
// values ("Length", "Length Randomness", "Line Width", "Child Length
// Scale", "Bend") to the generator base's properties; the ferns' control
// nodes are linked to its "Control Nodes" input.

#include "fwd/generators/FernGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdFernGeneratorNode : public GeneratorTypeOf<FwdFernGeneratorNode, Fwd::FernGeneratorNode> {
public:
    using N = Fwd::FernGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "B173F344-DADF-4742-9E4C-D31DA59E6561";
    static constexpr const char* kTypeName = "Fern";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFernParameters, &N::m_length).Default("1"),
            Row::Of("Attributes", Fwd::kFernParameters, &N::m_lengthRandomness).Default("0.5"),
            Row::Of("Attributes", Fwd::kFernParameters, &N::m_lineWidth).Default("0.5"),
            Row::Of("Attributes", Fwd::kFernParameters, &N::m_childLengthScale).Default("0.4"),
            Row::Of("Attributes", Fwd::kFernParameters, &N::m_bend).Default("0.5"),
    };
};

} // namespace Tessarine::FwdFX

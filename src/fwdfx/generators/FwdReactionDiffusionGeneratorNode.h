#pragma once
// "Reaction Diffusion": the node type of the reaction-diffusion generator.
// Adds the cells generator's values (point counts, "Hardness", "Palette
// Animation Rate") to the generator base's properties.

#include "fwd/generators/ReactionDiffusionGeneratorNode.h"
#include "fwdfx/generators/FwdCellsGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdReactionDiffusionGeneratorNode
    : public GeneratorTypeOf<FwdReactionDiffusionGeneratorNode, Fwd::ReactionDiffusionGeneratorNode> {
public:
    using N = Fwd::ReactionDiffusionGeneratorNode;
    static constexpr const char* kClassId = "D1B510D5-B87D-4509-806C-747DBFFACA2C";
    static constexpr const char* kTypeName = "Reaction Diffusion Generator";
    static constexpr auto& kRows = kCellPatternRows<N>;
};

} // namespace Tessarine::FwdFX

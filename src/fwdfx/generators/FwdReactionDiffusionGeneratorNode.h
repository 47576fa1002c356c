#pragma once
// "Reaction Diffusion": the node type of the reaction-diffusion generator.
// Adds the cells generator's values (point counts, "Hardness", "Palette
// Animation Rate") to the generator base's properties.

#include "fwd/generators/ReactionDiffusionGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdCellsGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdReactionDiffusionGeneratorNode = DeclaredNodeType<Fwd::ReactionDiffusionGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX

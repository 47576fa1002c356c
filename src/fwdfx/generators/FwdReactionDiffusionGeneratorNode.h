#pragma once
// "Reaction Diffusion": the node type of the reaction-diffusion generator.
// Adds the cells generator's values (point counts, "Hardness", "Palette
// Animation Rate") to the generator base's properties.

#include "fwd/generators/ReactionDiffusionGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdReactionDiffusionGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdReactionDiffusionGeneratorNode();
    ~FwdReactionDiffusionGeneratorNode() override;

    const char* GetTypeName() const override { return "Reaction Diffusion Generator"; }
    Fwd::ReactionDiffusionGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    Fwd::ReactionDiffusionGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX

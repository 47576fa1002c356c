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
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ReactionDiffusionGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    float m_numPoints[3] = {10.0f, 10.0f, 10.0f};
    float m_hardness = 1.0f;
    float m_paletteAnimationRate = 0.0f;
    Fwd::ReactionDiffusionGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX

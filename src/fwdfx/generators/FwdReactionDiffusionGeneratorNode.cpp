#include "fwdfx/generators/FwdReactionDiffusionGeneratorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdReactionDiffusionGeneratorNode::kClassId = "D1B510D5-B87D-4509-806C-747DBFFACA2C";

FwdReactionDiffusionGeneratorNode::FwdReactionDiffusionGeneratorNode()
    : FwdBaseGeneratorNode("Reaction Diffusion Generator")
{
    BindSceneNode(&m_node);
    SetName("Reaction Diffusion Generator");
    m_node.SetName("Reaction Diffusion Generator");
    AddFloatProperty("Attributes", "Num Points X", "10", &m_numPoints[0]);
    AddFloatProperty("Attributes", "Num Points Y", "10", &m_numPoints[1]);
    AddFloatProperty("Attributes", "Num Points Z", "10", &m_numPoints[2]);
    AddFloatProperty("Attributes", "Hardness", "1", &m_hardness);
    AddFloatProperty("Attributes", "Palette Animation Rate", "0", &m_paletteAnimationRate);
}

FwdReactionDiffusionGeneratorNode::~FwdReactionDiffusionGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdReactionDiffusionGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::ReactionDiffusionGeneratorNode& node =
        FXBase::ApplyTargetOf<Fwd::ReactionDiffusionGeneratorNode>(target, m_node);
    BindEnvelope("Attributes", "Num Points X", 0, &node.m_numPointsX);
    BindEnvelope("Attributes", "Num Points Y", 0, &node.m_numPointsY);
    BindEnvelope("Attributes", "Num Points Z", 0, &node.m_numPointsZ);
    BindEnvelope("Attributes", "Hardness", 0, &node.m_hardness);
    BindEnvelope("Attributes", "Palette Animation Rate", 0, &node.m_paletteAnimationRate);
}

} // namespace Tessarine::FwdFX

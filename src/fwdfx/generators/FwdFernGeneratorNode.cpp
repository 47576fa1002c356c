#include "fwdfx/generators/FwdFernGeneratorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdFernGeneratorNode::kClassId = "B173F344-DADF-4742-9E4C-D31DA59E6561";

FwdFernGeneratorNode::FwdFernGeneratorNode() : FwdBaseGeneratorNode("Fern")
{
    BindSceneNode(&m_node);
    SetName("Fern");
    m_node.SetName("Fern");
    AddFloatProperty("Attributes", "Length", "1", &m_length);
    AddFloatProperty("Attributes", "Length Randomness", "0.5", &m_lengthRandomness);
    AddFloatProperty("Attributes", "Line Width", "0.5", &m_lineWidth);
    AddFloatProperty("Attributes", "Child Length Scale", "0.4", &m_childLengthScale);
    AddFloatProperty("Attributes", "Bend", "0.5", &m_bend);
}

FwdFernGeneratorNode::~FwdFernGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdFernGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::FernGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::FernGeneratorNode>(target, m_node);
    BindEnvelope("Attributes", "Length", 0, &node.m_length);
    BindEnvelope("Attributes", "Length Randomness", 0, &node.m_lengthRandomness);
    BindEnvelope("Attributes", "Line Width", 0, &node.m_lineWidth);
    BindEnvelope("Attributes", "Child Length Scale", 0, &node.m_childLengthScale);
    BindEnvelope("Attributes", "Bend", 0, &node.m_bend);
}

} // namespace Tessarine::FwdFX

#include "fwdfx/generators/FwdGridGeneratorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdGridGeneratorNode::kClassId = "6B272C8D-4325-4B82-907C-306DCDDA20DA";

FwdGridGeneratorNode::FwdGridGeneratorNode() : FwdBaseGeneratorNode("Grid")
{
    AddIntProperty("Attributes", "Dimension", "3", &m_dimension);
    AddFloatProperty("Attributes", "Line Width", "0.1", &m_lineWidth);
    AddFloatProperty("Attributes", "Contrast", "1", &m_contrast);
    AddFloatProperty("Attributes", "Hardness", "1", &m_hardness);
    BindSceneNode(&m_node);
    SetName("Grid");
    m_node.SetName("Grid");
}

FwdGridGeneratorNode::~FwdGridGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdGridGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator = dynamic_cast<Fwd::GridGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (!generator) return;
    BindEnvelope("Attributes", "Line Width", 0, &generator->m_lineWidth);
    BindEnvelope("Attributes", "Contrast", 0, &generator->m_contrast);
    BindEnvelope("Attributes", "Hardness", 0, &generator->m_hardness);
    generator->m_gridDimension = m_dimension;
}

} // namespace Tessarine::FwdFX

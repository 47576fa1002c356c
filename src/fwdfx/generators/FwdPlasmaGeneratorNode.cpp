#include "fwdfx/generators/FwdPlasmaGeneratorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdPlasmaGeneratorNode::kClassId = "9103DDEE-D3FD-4A1F-A8D1-ACF5147C090C";

FwdPlasmaGeneratorNode::FwdPlasmaGeneratorNode() : FwdBaseGeneratorNode("Plasma")
{
    BindSceneNode(&m_node);
    SetName("Plasma");
    m_node.SetName("Plasma");
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
    AddFloatProperty("Attributes", "Param 0", "1", &m_param0);
    AddFloatProperty("Attributes", "Param 1", "1", &m_param1);
    AddFloatProperty("Attributes", "Param 2", "1", &m_param2);
    AddFloatProperty("Attributes", "Palette Animation Rate", "0", &m_paletteAnimationRate);
}

FwdPlasmaGeneratorNode::~FwdPlasmaGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdPlasmaGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::PlasmaGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::PlasmaGeneratorNode>(target, m_node);
    BindEnvelope("Attributes", "Param 0", 0, &node.m_param0);
    BindEnvelope("Attributes", "Param 1", 0, &node.m_param1);
    BindEnvelope("Attributes", "Param 2", 0, &node.m_param2);
    BindEnvelope("Attributes", "Palette Animation Rate", 0, &node.m_paletteAnimationRate);
    BindEnvelope("Rendering", "Blend Amount", 0, &node.m_blendAmount);
    node.m_mode = m_mode;
}

} // namespace Tessarine::FwdFX

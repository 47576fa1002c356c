#include "fwdfx/shading/FwdNoiseShadingNode.h"


namespace Tessarine::FwdFX {

const char* const FwdNoiseShadingNode::kClassId = "8FEC830D-D186-4945-BF2E-17BE0F0DA6DE";

FwdNoiseShadingNode::FwdNoiseShadingNode() : FwdShadingBaseNode("Noise", m_node, false)
{
    AddFloatProperty(kAttributes, "Amount", "1", &m_amount);
    AddFloatProperty(kAttributes, "Intensity", "1", &m_intensity);
    AddFloatProperty(kAttributes, "Scale", "1", &m_scale);
    SetName("Noise");
}

bool FwdNoiseShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return FwdShadingBaseNode::DescribeProperty(request);
}

void FwdNoiseShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    // A shading node of another kind has none of these settings.
    auto* typed = dynamic_cast<Fwd::NoiseShadingNode*>(&target);
    if (!typed) return;
    Fwd::NoiseShadingNode& node = *typed;
    BindEnvelope(kAttributes, "Amount", 0, &node.m_amount);
    BindEnvelope(kAttributes, "Intensity", 0, &node.m_intensity);
    BindEnvelope(kAttributes, "Scale", 0, &node.m_noiseScale);
}

} // namespace Tessarine::FwdFX

#include "fwdfx/deformers/FwdTurbulenceDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdTurbulenceDeformerNode::FwdTurbulenceDeformerNode() : FwdBaseObjectDeformerNode("Turbulence Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kAttributes, "Lacunarity", "2", &m_lacunarity);
    AddFloatProperty(kAttributes, "Gain", "0.5", &m_gain);
    AddFloatProperty(kAttributes, "Animation Rate", "1", &m_animationRate);
}

FwdTurbulenceDeformerNode::~FwdTurbulenceDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdTurbulenceDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::TurbulenceDeformerNode& node = FXBase::ApplyTargetOf<Fwd::TurbulenceDeformerNode>(target, m_node);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kAttributes, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kAttributes, "Lacunarity", 0, &node.m_lacunarity);
    BindEnvelope(kAttributes, "Gain", 0, &node.m_gain);
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

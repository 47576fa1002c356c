#include "fwdfx/deformers/FwdDistortionDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdDistortionDeformerNode::FwdDistortionDeformerNode() : FwdBaseObjectDeformerNode("Distortion Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kAttributes, "Sine Scale", "1", &m_sineScale);
    AddFloatProperty(kAttributes, "Distort Y Scale", "1", &m_distortYScale);
    AddFloatProperty(kAttributes, "Animation Rate", "1", &m_animationRate);
}

FwdDistortionDeformerNode::~FwdDistortionDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdDistortionDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DistortionDeformerNode& node = FXBase::ApplyTargetOf<Fwd::DistortionDeformerNode>(target, m_node);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kAttributes, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kAttributes, "Sine Scale", 0, &node.m_sineScale);
    BindEnvelope(kAttributes, "Distort Y Scale", 0, &node.m_distortYScale);
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

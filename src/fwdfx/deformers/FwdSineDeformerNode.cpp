#include "fwdfx/deformers/FwdSineDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdSineDeformerNode::FwdSineDeformerNode() : FwdBaseObjectDeformerNode("Sine Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Sine Scale Major Axis", "1", &m_sineScaleMajorAxis);
    AddFloatProperty(kAttributes, "Sine Scale Minor Axis", "1", &m_sineScaleMinorAxis);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kAttributes, "Noise Amount", "1", &m_noiseAmount);
    AddFloatProperty(kAttributes, "Max Displacement", "10", &m_maxDisplacement);
    AddFloatProperty(kAttributes, "Animation Rate", "0", &m_animationRate);
    AddIntProperty(kAttributes, "Displacement Direction", "2", &m_displacementDirection);
}

FwdSineDeformerNode::~FwdSineDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdSineDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::SineDeformerNode& node = FXBase::ApplyTargetOf<Fwd::SineDeformerNode>(target, m_node);
    BindEnvelope(kAttributes, "Sine Scale Major Axis", 0, &node.m_sineScaleMajorAxis);
    BindEnvelope(kAttributes, "Sine Scale Minor Axis", 0, &node.m_sineScaleMinorAxis);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kAttributes, "Noise Amount", 0, &node.m_noiseAmount);
    BindEnvelope(kAttributes, "Max Displacement", 0, &node.m_maxDisplacement);
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    node.m_displacementDirectionMode = m_displacementDirection;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

#include "fwdfx/deformers/FwdRippleDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdRippleDeformerNode::FwdRippleDeformerNode() : FwdBaseObjectDeformerNode("Ripple Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kAttributes, "Max Displacement", "10", &m_maxDisplacement);
    AddFloatProperty(kAttributes, "Ripple Speed", "1", &m_rippleSpeed);
    AddFloatProperty(kAttributes, "Ripple Peak Sharpness", "2", &m_ripplePeakSharpness);
    AddFloatProperty(kAttributes, "Ripple Scale", "1", &m_rippleScale);
    AddFloatProperty(kAttributes, "Ripple Repeat Rate", "5", &m_rippleRepeatRate);
    AddIntProperty(kAttributes, "Displacment Direction", "0", &m_displacementDirection);
}

FwdRippleDeformerNode::~FwdRippleDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdRippleDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::RippleDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::RippleDeformerNode>(target, m_node);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kAttributes, "Max Displacement", 0, &node.m_maxDisplacement);
    BindEnvelope(kAttributes, "Ripple Speed", 0, &node.m_rippleSpeed);
    BindEnvelope(kAttributes, "Ripple Peak Sharpness", 0, &node.m_ripplePeakSharpness);
    BindEnvelope(kAttributes, "Ripple Scale", 0, &node.m_rippleScale);
    BindEnvelope(kAttributes, "Ripple Repeat Rate", 0, &node.m_rippleRepeatRate);
    node.m_displacementDirectionMode = m_displacementDirection;
    // The document's "Shader" replaces the class's effect here as on every
    // other deformer.
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

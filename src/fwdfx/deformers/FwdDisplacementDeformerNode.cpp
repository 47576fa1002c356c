#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdDisplacementDeformerNode::FwdDisplacementDeformerNode() : FwdBaseObjectDeformerNode("Displacement Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kAttributes, "Noise Amount", "1", &m_noiseAmount);
    AddFloatProperty(kAttributes, "Fractal Noise Amount", "1", &m_fractalNoiseAmount);
    AddFloatProperty(kAttributes, "Fractal Noise Scale", "1", &m_fractalNoiseScale);
    AddFloatProperty(kAttributes, "Fractal Noise Threshold", "0", &m_fractalNoiseThreshold);
    AddFloatProperty(kAttributes, "Grid Amount", "0", &m_gridAmount);
    AddFloatProperty(kAttributes, "Texture Amount", "0", &m_textureAmount);
    AddFloatProperty(kAttributes, "Max Displacement", "10", &m_maxDisplacement);
    AddFloatProperty(kAttributes, "Animation Rate", "0", &m_animationRate);
    AddResourceProperty(kAttributes, "Image", "0", &m_image);
    AddIntProperty(kAttributes, "Displacment Direction", "0", &m_displacementDirection);
}

FwdDisplacementDeformerNode::~FwdDisplacementDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdDisplacementDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DisplacementDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::DisplacementDeformerNode>(target, m_node);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kAttributes, "Noise Amount", 0, &node.m_noiseAmount);
    BindEnvelope(kAttributes, "Fractal Noise Amount", 0, &node.m_fractalNoiseAmount);
    BindEnvelope(kAttributes, "Fractal Noise Scale", 0, &node.m_fractalNoiseScale);
    BindEnvelope(kAttributes, "Fractal Noise Threshold", 0, &node.m_fractalNoiseThreshold);
    BindEnvelope(kAttributes, "Grid Amount", 0, &node.m_gridAmount);
    BindEnvelope(kAttributes, "Texture Amount", 0, &node.m_textureAmount);
    BindEnvelope(kAttributes, "Max Displacement", 0, &node.m_maxDisplacement);
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    node.m_displacementDirectionMode = m_displacementDirection;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.SetImageTexture(ImageTextureOf(m_image));
}

} // namespace Tessarine::FwdFX

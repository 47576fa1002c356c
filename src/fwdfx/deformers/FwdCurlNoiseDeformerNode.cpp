#include "fwdfx/deformers/FwdCurlNoiseDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kCurlAttributes = "Attributes";

} // namespace

FwdCurlNoiseDeformerNode::FwdCurlNoiseDeformerNode() : FwdBaseObjectDeformerNode("Curl Noise Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Curl Noise Deformer");
    AddFloatProperty(kCurlAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    if (FXBase::Property* scale = AddFloatProperty(kCurlAttributes, "Noise Scale", "1", &m_noiseScale))
        scale->AddAlias("Noise Size");
    AddFloatProperty(kCurlAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    // The name is spelled so in documents.
    AddIntProperty(kCurlAttributes, "Displacment Direction", "0", &m_displacementDirection);
}

FwdCurlNoiseDeformerNode::~FwdCurlNoiseDeformerNode() { BindSceneNode(nullptr); }

void FwdCurlNoiseDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::CurlNoiseDeformerNode& node = FXBase::ApplyTargetOf<Fwd::CurlNoiseDeformerNode>(target, m_node);
    BindEnvelope(kCurlAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kCurlAttributes, "Noise Scale", 0, &node.m_noiseSize);
    BindEnvelope(kCurlAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    node.m_displacementDirection = m_displacementDirection;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

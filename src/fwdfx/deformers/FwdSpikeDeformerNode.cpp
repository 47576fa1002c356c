#include "fwdfx/deformers/FwdSpikeDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSpikeAttributes = "Attributes";

} // namespace

FwdSpikeDeformerNode::FwdSpikeDeformerNode() : FwdBaseObjectDeformerNode("Spike Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Spike Deformer");
    AddFloatProperty(kSpikeAttributes, "Num Spikes X", "10", &m_numSpikes[0]);
    AddFloatProperty(kSpikeAttributes, "Num Spikes Y", "10", &m_numSpikes[1]);
    AddFloatProperty(kSpikeAttributes, "Num Spikes Z", "10", &m_numSpikes[2]);
    AddFloatProperty(kSpikeAttributes, "Spikiness", "2", &m_spikiness);
    AddFloatProperty(kSpikeAttributes, "Animation Rate", "0.1", &m_animationRate);
    AddFloatProperty(kSpikeAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kSpikeAttributes, "Max Displacement", "10", &m_maxDisplacement);
    // The name is spelled so in documents.
    AddIntProperty(kSpikeAttributes, "Displacment Direction", "0", &m_displacementDirection);
}

FwdSpikeDeformerNode::~FwdSpikeDeformerNode() { BindSceneNode(nullptr); }

void FwdSpikeDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::SpikeDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::SpikeDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kSpikeAttributes, "Num Spikes X", 0, &node.m_numSpikesX);
    BindEnvelope(kSpikeAttributes, "Num Spikes Y", 0, &node.m_numSpikesY);
    BindEnvelope(kSpikeAttributes, "Num Spikes Z", 0, &node.m_numSpikesZ);
    BindEnvelope(kSpikeAttributes, "Spikiness", 0, &node.m_spikiness);
    BindEnvelope(kSpikeAttributes, "Animation Rate", 0, &node.m_animationRate);
    BindEnvelope(kSpikeAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kSpikeAttributes, "Max Displacement", 0, &node.m_maxDisplacement);
    node.m_displacementDirection = m_displacementDirection;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

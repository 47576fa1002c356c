#include "fwdfx/deformers/FwdSpikeDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSpikeAttributes = "Attributes";

using SpikeRow = FXBase::PropertyRow<Fwd::SpikeDeformerNode>;

} // namespace

FwdSpikeDeformerNode::FwdSpikeDeformerNode() : FwdBaseObjectDeformerNode("Spike Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Spike Deformer");
    using N = Fwd::SpikeDeformerNode;
    static const SpikeRow kRows[] = {
            SpikeRow{kSpikeAttributes, "Num Spikes X", "10"}.Drives(&N::m_numSpikesX),
            SpikeRow{kSpikeAttributes, "Num Spikes Y", "10"}.Drives(&N::m_numSpikesY),
            SpikeRow{kSpikeAttributes, "Num Spikes Z", "10"}.Drives(&N::m_numSpikesZ),
            SpikeRow{kSpikeAttributes, "Spikiness", "2"}.Drives(&N::m_spikiness),
            SpikeRow{kSpikeAttributes, "Animation Rate", "0.1"}.Drives(&N::m_animationRate),
            SpikeRow{kSpikeAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            SpikeRow{kSpikeAttributes, "Max Displacement", "10"}.Drives(&N::m_maxDisplacement),
            // The name is spelled so in documents.
            SpikeRow{kSpikeAttributes, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

FwdSpikeDeformerNode::~FwdSpikeDeformerNode() { BindSceneNode(nullptr); }

void FwdSpikeDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::SpikeDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::SpikeDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

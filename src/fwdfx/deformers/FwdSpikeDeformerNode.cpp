/*
 * Declares the spike deformer's rows, with three separate spike counts, and applies them to a
 * run-time node. Registration and apply both pass the base object deformer's type id.
 */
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
    // Runs after the base constructor, so this is the name the node ends up with whatever the base
    // set.
    SetName("Spike Deformer");
    using N = Fwd::SpikeDeformerNode;
    // Built once and shared, as it refers to fields by member pointer. The animation rate is given
    // its own default of 0.1 here.
    static const SpikeRow kRows[] = {
            SpikeRow::Of(kSpikeAttributes, Fwd::kSpikeDeformerParameters, &N::m_numSpikesX),
            SpikeRow::Of(kSpikeAttributes, Fwd::kSpikeDeformerParameters, &N::m_numSpikesY),
            SpikeRow::Of(kSpikeAttributes, Fwd::kSpikeDeformerParameters, &N::m_numSpikesZ),
            SpikeRow::Of(kSpikeAttributes, Fwd::kSpikeDeformerParameters, &N::m_spikiness),
            SpikeRow{kSpikeAttributes, "Animation Rate", "0.1"}.Drives(&N::m_animationRate),
            SpikeRow::Of(kSpikeAttributes, Fwd::kSpikeDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            SpikeRow::Of(kSpikeAttributes, Fwd::kSpikeDeformerParameters, &N::m_maxDisplacement),
            // The name is spelled so in documents.
            SpikeRow{kSpikeAttributes, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
    // The type id given here must stay the same as the one in ApplyProperties; otherwise the rows
    // and the shader could settle on different nodes for the same target.
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

// Unbinds while m_node still exists, since members are destroyed only after this body.
FwdSpikeDeformerNode::~FwdSpikeDeformerNode() { BindSceneNode(nullptr); }

void FwdSpikeDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    // The reference is either the given target or m_node, so the effect below lands on one node,
    // not both.
    Fwd::SpikeDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::SpikeDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX

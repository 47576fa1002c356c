#pragma once
// "3D Plasma Deformer": the node type of the plasma (spike) deformer. It
// embeds one run-time deformer and pushes the spike counts, spikiness,
// amounts, animation rate and displacement direction into it.

#include "fwd/deformers/SpikeDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdSpikeDeformerNode : public DeformerTypeOf<FwdSpikeDeformerNode, Fwd::SpikeDeformerNode> {
public:
    using N = Fwd::SpikeDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "D9E7C9D9-843C-4957-865F-C517389B7EF3";
    static constexpr const char* kTypeName = "Spike Deformer";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kSpikeDeformerParameters, &N::m_numSpikesX),
            Row::Of("Attributes", Fwd::kSpikeDeformerParameters, &N::m_numSpikesY),
            Row::Of("Attributes", Fwd::kSpikeDeformerParameters, &N::m_numSpikesZ),
            Row::Of("Attributes", Fwd::kSpikeDeformerParameters, &N::m_spikiness),
            Row{"Attributes", "Animation Rate", "0.1"}.Drives(&N::m_animationRate),
            Row::Of("Attributes", Fwd::kSpikeDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kSpikeDeformerParameters, &N::m_maxDisplacement),
            // The name is spelled so in documents.
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::FwdFX

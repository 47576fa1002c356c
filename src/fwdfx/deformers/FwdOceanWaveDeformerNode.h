#pragma once
// "Ocean Wave Deformer": the node type of the ocean wave deformer. It
// embeds one run-time deformer and pushes the displacement and choppy
// amounts, the animation rate and the displacement direction into it.

#include "fwd/deformers/OceanWaveDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdOceanWaveDeformerNode : public DeformerTypeOf<FwdOceanWaveDeformerNode, Fwd::OceanWaveDeformerNode> {
public:
    using N = Fwd::OceanWaveDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "CA26CDCA-F2E8-490A-8E67-BE41CA1FEE26";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kOceanWaveDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kOceanWaveDeformerParameters, &N::m_choppyDisplacementAmount).Default("0.05"),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
            Row{"Attributes", "Displacement Direction", "2"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::FwdFX

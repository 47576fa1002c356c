#pragma once
// "3D Plasma Deformer": the node type of the plasma (spike) deformer. It
// embeds one run-time deformer and pushes the spike counts, spikiness,
// amounts, animation rate and displacement direction into it.

#include "fwd/deformers/SpikeDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdSpikeDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdSpikeDeformerNode();
    ~FwdSpikeDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Spike Deformer"; }
    Fwd::SpikeDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::SpikeDeformerNode m_node;
};

} // namespace Tessarine::FwdFX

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
    float m_numSpikes[3] = {10.0f, 10.0f, 10.0f};
    float m_spikiness = 2.0f;
    float m_animationRate = 0.1f;
    float m_displacementAmount = 0.05f;
    float m_maxDisplacement = 10.0f;
    int32_t m_displacementDirection = 0;
    Fwd::SpikeDeformerNode m_node;
};

} // namespace Tessarine::FwdFX

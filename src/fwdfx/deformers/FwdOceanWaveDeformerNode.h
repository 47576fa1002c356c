#pragma once
// "Ocean Wave Deformer": the node type of the ocean wave deformer. It
// embeds one run-time deformer and pushes the displacement and choppy
// amounts, the animation rate and the displacement direction into it.

#include "fwd/deformers/OceanWaveDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdOceanWaveDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdOceanWaveDeformerNode();
    ~FwdOceanWaveDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Ocean Wave Deformer"; }
    Fwd::OceanWaveDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::OceanWaveDeformerNode m_node;
};

} // namespace Tessarine::FwdFX

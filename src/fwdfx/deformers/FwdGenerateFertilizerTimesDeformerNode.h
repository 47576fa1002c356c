#pragma once
// "Generate Fertilizer Times Deformer": writes per-vertex growth times (edge
// distance from seed vertices, or an image's brightness) into the object it
// hangs below, so that the object grows over them as its fertilizer values
// animate. Properties: "Use Amount" (the seed threshold), "Mode" (how seeds
// are chosen), "Seed" and "Visualise Times".

#include "fwd/deformers/FertilizerTimeGeneratorDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdGenerateFertilizerTimesDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdGenerateFertilizerTimesDeformerNode();
    ~FwdGenerateFertilizerTimesDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Generate Fertilizer Times"; }
    Fwd::FertilizerTimeGeneratorDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::FertilizerTimeGeneratorDeformerNode m_node;
};

} // namespace Tessarine::FwdFX

#pragma once
// "Curl Noise Deformer": the node type of the curl noise deformer. It
// embeds one run-time deformer and pushes the amount, noise scale,
// simulation speed and displacement direction into it. "Noise Scale" is
// still read from documents that call it "Noise Size".

#include "fwd/deformers/CurlNoiseDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdCurlNoiseDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdCurlNoiseDeformerNode();
    ~FwdCurlNoiseDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Curl Noise Deformer"; }
    Fwd::CurlNoiseDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::CurlNoiseDeformerNode m_node;
};

} // namespace Tessarine::FwdFX

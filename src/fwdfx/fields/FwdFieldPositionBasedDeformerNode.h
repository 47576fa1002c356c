#pragma once
// "Position-Based Deformer": the document side of the deformer that carries
// an image or a volume along the flow of linked fields. The five float
// properties drive its envelopes, "Width" and "Height" its size overrides
// (each kept within [0, 8192]) and "Shader" replaces its own effect.

#include "fwd/fields/FieldPositionBasedDeformerNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldPositionBasedDeformerNode : public FwdBaseNode {
public:
    FwdFieldPositionBasedDeformerNode();
    ~FwdFieldPositionBasedDeformerNode() override;

    const char* GetTypeName() const override { return "Field Position-Based Deformer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldPositionBasedDeformerNode& GetDeformer() { return m_node; }

private:
    Fwd::FieldPositionBasedDeformerNode m_node;
    int m_width = 0;
    int m_height = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX

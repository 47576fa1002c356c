#pragma once
// "Sine Deformer" (group "Fields::Deformers"): the document side of the
// field post affector that ripples a field's output with a sine wave. The
// wave's scales, amount, range and rate drive envelopes; the direction
// mode, the clock mode and the "Shader" effect are copied.

#include "fwd/fields/FieldSineDeformerNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldSineDeformerNode : public FwdBaseNode {
public:
    FwdFieldSineDeformerNode();
    ~FwdFieldSineDeformerNode() override;

    const char* GetTypeName() const override { return "Field Sine Deformer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldSineDeformerNode& GetSineDeformer() { return m_node; }

private:
    Fwd::FieldSineDeformerNode m_node;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX

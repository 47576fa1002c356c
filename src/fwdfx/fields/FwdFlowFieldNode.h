#pragma once
// "Flow Field Root": the document side of a flow field. Width, height and
// depth (depth 1 for a 2D flow field) and the line preview go into the
// embedded run-time node, which clamps the sizes at its update.

#include "fwd/fields/FlowFieldNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdFlowFieldNode : public FwdBaseNode {
public:
    FwdFlowFieldNode();
    ~FwdFlowFieldNode() override;

    const char* GetTypeName() const override { return "Flow Field"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FlowFieldNode& GetFlowField() { return m_node; }

private:
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_depth = 1;
    Fwd::FlowFieldNode m_node;
};

} // namespace Tessarine::FwdFX

#pragma once
// "Field Root": the node type of a simulation field. It owns one
// Fwd::FieldNode and pushes the grid size, the switches and the fade,
// damping, updraft and locked-rate envelopes into it; time events at the
// start, out-of-range and reset-state events clear the field.

#include "fwd/fields/FieldNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdFieldRootNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldRootNode();
    ~FwdFieldRootNode() override;

    const char* GetTypeName() const override { return "Field Root"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool AcceptsInputType(uint32_t runtimeTypeId) const override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::FieldNode& GetFieldNode() { return m_node; }

private:
    Fwd::FieldNode m_node;
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_depth = 1;
    int32_t m_lockUpdateRate = 0;
    int32_t m_densityFieldMode = 0;
};

} // namespace Tessarine::FwdFX

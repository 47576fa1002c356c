#pragma once
// "Field Level Set Root": the node type of a level-set field. It owns one
// Fwd::FieldLevelSetNode and pushes the grid size, the switches, the
// renormalise iterations, the up-res flag, the shaders and the dampening,
// locked-rate and floor envelopes into it; time events at the start,
// out-of-range and reset-state events clear the field.

#include "fwd/fields/FieldLevelSetNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldLevelSetRootNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldLevelSetRootNode();
    ~FwdFieldLevelSetRootNode() override;

    const char* GetTypeName() const override { return "Field Level Set Root"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool AcceptsInputType(uint32_t runtimeTypeId) const override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::FieldLevelSetNode& GetLevelSetNode() { return m_node; }

private:
    Fwd::FieldLevelSetNode m_node;
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_depth = 1;
    int32_t m_lockUpdateRate = 0;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_solverShader = nullptr;
};

} // namespace Tessarine::FwdFX

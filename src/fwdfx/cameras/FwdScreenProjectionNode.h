#pragma once
// "Screen Projection": the node type of the run-time screen projection. It
// owns one Fwd::ScreenProjectionNode (transformed like any node), copies
// "Output Enabled", "Show Geometry" and the "Shader" resource's effect, and
// binds "Border Size" and the output rectangle and rotation to the run-time
// envelopes of the same names.

#include "fwd/cameras/ScreenProjectionNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdScreenProjectionNode : public FwdBaseNode {
public:
    FwdScreenProjectionNode();
    ~FwdScreenProjectionNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Screen Projection"; }

    Fwd::ScreenProjectionNode& GetProjectionNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ScreenProjectionNode m_node;
};

} // namespace Tessarine::FwdFX

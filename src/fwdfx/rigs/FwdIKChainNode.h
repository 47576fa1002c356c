#pragma once
// "IK Chain": bends the bones from its "Chain Start" input down to its
// "Chain End" input so that the end reaches the "End Goal" node. All of
// it is the embedded run-time solver; the node type only keeps it in step.

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/rigs/IKChainNode.h"

namespace Tessarine::FwdFX {

class FwdIKChainNode : public FwdBaseModifier {
public:
    FwdIKChainNode();
    ~FwdIKChainNode() override;

    const char* GetTypeName() const override { return "IK Chain"; }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Scenegraph::IKChainNode& GetChainNode() { return m_node; }

private:
    Scenegraph::IKChainNode m_node;
};

} // namespace Tessarine::FwdFX

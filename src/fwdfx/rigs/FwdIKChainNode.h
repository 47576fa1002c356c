#pragma once
// "IK Chain": bends the bones from its "Chain Start" input down to its
// "Chain End" input so that the end reaches the "End Goal" node. All of
// it is the embedded run-time solver; the node type only keeps it in step.
// Declared by its catalogue row (NodeTypeOf).

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/rigs/IKChainNode.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdIKChainNode : public NodeTypeOf<FwdIKChainNode, FwdBaseModifier, Scenegraph::IKChainNode> {
public:
    static constexpr const char* kClassId = "96B9C7EC-42D4-42AA-BE33-57167986E796";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Scenegraph::IKChainNode& GetChainNode() { return m_node; }
};

} // namespace Tessarine::FwdFX

#pragma once
// Switches its subtree on and off: the children render only while
// "Execute Child Nodes" is above 0.5.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Scenegraph {

class ExecuteChildrenNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 2039;
    static constexpr uint32_t kTypeId = BaseNode::kTypeId * kPrime;

    ExecuteChildrenNode();
    ~ExecuteChildrenNode() override;

    uint32_t GetTypeId() const override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;

    Envelope m_executeChildNodes;
};

} // namespace Tessarine::Scenegraph

#include "scenegraph/logic/ExecuteChildrenNode.h"

namespace Tessarine::Scenegraph {

ExecuteChildrenNode::ExecuteChildrenNode() : m_executeChildNodes("Execute Child Nodes", 1.0f) {}

ExecuteChildrenNode::~ExecuteChildrenNode() = default;

uint32_t ExecuteChildrenNode::GetTypeId() const { return kTypeId; }

void ExecuteChildrenNode::RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (m_executeChildNodes.GetValue() > 0.5f || !m_enabled)
        BaseNode::RenderChildren(parent, context, manager);
}

int32_t ExecuteChildrenNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_executeChildNodes);
    return 1;
}

} // namespace Tessarine::Scenegraph

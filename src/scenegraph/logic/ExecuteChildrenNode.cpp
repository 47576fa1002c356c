/*
 * Lets an animated value decide whether the base class's child rendering runs.
 */
#include "scenegraph/logic/ExecuteChildrenNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_executeChildrenNodeListed =
        ListParameterTable("ExecuteChildrenNode", kExecuteChildrenNodeParameters);

} // namespace

ExecuteChildrenNode::ExecuteChildrenNode() { NameParameters(*this, kExecuteChildrenNodeParameters); }

ExecuteChildrenNode::~ExecuteChildrenNode() = default;

uint32_t ExecuteChildrenNode::GetTypeId() const { return kTypeId; }

void ExecuteChildrenNode::RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    // A value of exactly 0.5 counts as off. Clearing m_enabled bypasses the switch rather than the
    // children: they then render whatever the value is.
    if (m_executeChildNodes.GetValue() > 0.5f || !m_enabled)
        BaseNode::RenderChildren(parent, context, manager);
}

} // namespace Tessarine::Scenegraph

/*
 * Wraps the core link list so its links read back as scene-graph nodes.
 */
#include "scenegraph/NodeInput.h"

#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

NodeInput::NodeInput(const char* name, int32_t maxLinks) : Core::NodeInput(name, maxLinks) {}

// The cast is unchecked: a linked node must really be a BaseNode; null stays null.
BaseNode* NodeInput::GetNode(uint32_t i) const { return static_cast<BaseNode*>(GetLink(i).m_node); }

} // namespace Tessarine::Scenegraph

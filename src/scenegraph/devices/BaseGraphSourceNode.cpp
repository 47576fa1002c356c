/*
 * Supplies the defaults of a graph source: value zero, no label and both flags true, so a derived
 * source overrides what differs.
 */
#include "scenegraph/devices/BaseGraphSourceNode.h"

namespace Tessarine::Scenegraph {

uint32_t BaseGraphSourceNode::GetTypeId() const { return kTypeId; }

float BaseGraphSourceNode::GetValue() { return 0.0f; }

const char* BaseGraphSourceNode::GetLabel() { return nullptr; }

bool BaseGraphSourceNode::HasNewValue() { return true; }

bool BaseGraphSourceNode::IsAnimating() { return true; }

} // namespace Tessarine::Scenegraph

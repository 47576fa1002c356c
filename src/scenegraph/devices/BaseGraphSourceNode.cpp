#include "scenegraph/devices/BaseGraphSourceNode.h"

namespace Tessarine::Scenegraph {

uint32_t BaseGraphSourceNode::GetTypeId() const { return kTypeId; }

float BaseGraphSourceNode::GetValue() { return 0.0f; }

int32_t BaseGraphSourceNode::ReservedQuery() { return 0; }

bool BaseGraphSourceNode::ReservedFlag() { return true; }

} // namespace Tessarine::Scenegraph

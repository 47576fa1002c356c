/*
 * Gives the overlay layer its type id and lists its light input ahead of the base's, counting it
 * in the total.
 */
#include "scenegraph/lights/OverlayLayerNode.h"

namespace Tessarine::Scenegraph {

OverlayLayerNode::OverlayLayerNode() : m_affectingLights("Affecting Lights") {}

uint32_t OverlayLayerNode::GetTypeId() const { return kTypeId; }

int32_t OverlayLayerNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_affectingLights);
    return 1 + BaseNode::GetNodeInputs(out);
}

} // namespace Tessarine::Scenegraph

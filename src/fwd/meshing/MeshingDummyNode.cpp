/*
 * Adds the group's blend weight to Node's envelopes and to the returned count.
 */
#include "fwd/meshing/MeshingDummyNode.h"

namespace Tessarine::Fwd {

int32_t MeshingDummyNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    out.PushBack(&m_csgBlendWeight);
    return count + 1;
}

} // namespace Tessarine::Fwd

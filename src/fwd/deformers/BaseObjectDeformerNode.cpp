/*
 * Appends the four envelopes common to the deformers after the node's own and returns the total
 * count, so that a subclass can add its own to it.
 */
#include "fwd/deformers/BaseObjectDeformerNode.h"

namespace Tessarine::Fwd {

BaseObjectDeformerNode::BaseObjectDeformerNode() = default;

BaseObjectDeformerNode::~BaseObjectDeformerNode() = default;

int32_t BaseObjectDeformerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    out.PushBack(&m_blendAmount);
    out.PushBack(&m_falloffRange);
    out.PushBack(&m_falloffInnerRange);
    out.PushBack(&m_falloffCurvePower);
    return base + 4;
}

} // namespace Tessarine::Fwd

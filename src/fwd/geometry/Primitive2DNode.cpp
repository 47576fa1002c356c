#include "fwd/geometry/Primitive2DNode.h"

namespace Tessarine::Fwd {

namespace {

constexpr uint32_t kMaterialNodeTypeId = 1667;

} // namespace

Primitive2DNode::Primitive2DNode()
{
    m_materialInput.AddAcceptedType(kMaterialNodeTypeId);
}

Primitive2DNode::~Primitive2DNode() = default;

int32_t Primitive2DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materialInput);
    return 1 + Node::GetNodeInputs(out);
}

int32_t Primitive2DNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_visible, &m_softness, &m_innerRadius, &m_outerRadius}) out.PushBack(e);
    return base + 4;
}

} // namespace Tessarine::Fwd

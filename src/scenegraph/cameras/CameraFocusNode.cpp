#include "scenegraph/cameras/CameraFocusNode.h"

namespace Tessarine::Scenegraph {

CameraFocusNode::CameraFocusNode() : m_focusRange("Focus Range", 8.0f), m_dofAmount("DOF Amount", 1.0f) {}

CameraFocusNode::~CameraFocusNode() = default;

uint32_t CameraFocusNode::GetTypeId() const { return kTypeId; }

int32_t CameraFocusNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    out.PushBack(&m_focusRange);
    out.PushBack(&m_dofAmount);
    return count + 2;
}

} // namespace Tessarine::Scenegraph

#pragma once
// A transformable node that, as a direct child of a camera, moves the
// camera's focus to its own position: the camera takes the distance from its
// origin and this node's "Focus Range" and "DOF Amount".

#include "scenegraph/Node.h"

namespace Tessarine::Scenegraph {

class CameraFocusNode : public Node {
public:
    static constexpr uint32_t kPrime = 233;
    static constexpr uint32_t kTypeId = Node::kTypeId * kPrime;

    CameraFocusNode();
    ~CameraFocusNode() override;

    uint32_t GetTypeId() const override;
    // Node's envelopes, then "Focus Range" and "DOF Amount".
    int32_t GetEnvelopes(EnvelopeList& out) override;

    Envelope m_focusRange;
    Envelope m_dofAmount;
};

} // namespace Tessarine::Scenegraph

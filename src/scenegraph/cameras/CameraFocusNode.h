#pragma once
// A transformable node that, as a direct child of a camera, moves the
// camera's focus to its own position: the camera takes the distance from its
// origin and this node's "Focus Range" and "DOF Amount".

#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class CameraFocusNode : public WithParameters<CameraFocusNode, Node> {
public:
    static constexpr uint32_t kPrime = 233;
    static constexpr uint32_t kTypeId = Node::kTypeId * kPrime;

    CameraFocusNode();
    ~CameraFocusNode() override;

    uint32_t GetTypeId() const override;

    Envelope m_focusRange;
    Envelope m_dofAmount;
};

using CameraFocusNodeParameter = Parameter<CameraFocusNode>;
inline constexpr CameraFocusNodeParameter kCameraFocusNodeParameters[] = {
        CameraFocusNodeParameter{&CameraFocusNode::m_focusRange, "Focus Range", "8"},
        CameraFocusNodeParameter{&CameraFocusNode::m_dofAmount, "DOF Amount", "1"},
};
constexpr const auto& ParametersOf(const CameraFocusNode*) { return kCameraFocusNodeParameters; }

} // namespace Tessarine::Scenegraph

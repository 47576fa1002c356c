#pragma once
// A transformable node that, as a direct child of a camera, moves the
// camera's focus to its own position: the camera takes the distance from its
// origin and this node's "Focus Range" and "DOF Amount".

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class CameraFocusNode : public WithParameters<CameraFocusNode, Node> {
public:
    static constexpr uint32_t kPrime = 2347;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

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

struct CameraFocusNodeType : NodeTypeDeclaration<CameraFocusNode> {
    using N = CameraFocusNode;
    static constexpr NodeTypeIdentity kIdentity{"9862A93D-0576-4F99-91A2-7211AE9466FD",
                                                "Camera Focus Target",
                                                "Camera Focus Target",
                                                "Camera",
                                                0xFF9966,
                                                "FwdCameraFocusNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kCameraFocusNodeParameters, &N::m_focusRange),
            Row::Of("Attributes", kCameraFocusNodeParameters, &N::m_dofAmount),
    };
};

} // namespace Tessarine::Scenegraph

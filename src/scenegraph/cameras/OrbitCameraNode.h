#pragma once
// A lens camera that circles its own position: it sits "Distance" units
// behind the node's position along the node's forward axis and looks at
// that position. The node's scale is dropped.

#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class OrbitCameraNode : public WithParameters<OrbitCameraNode, CameraNode> {
public:
    OrbitCameraNode();
    ~OrbitCameraNode() override;

    void UpdateLocalTransform(BaseNode* parent) override;

    Envelope m_distance;
};

using OrbitCameraNodeParameter = Parameter<OrbitCameraNode>;
inline constexpr OrbitCameraNodeParameter kOrbitCameraNodeParameters[] = {
        OrbitCameraNodeParameter{&OrbitCameraNode::m_distance, "Distance", "10"},
};
constexpr const auto& ParametersOf(const OrbitCameraNode*) { return kOrbitCameraNodeParameters; }

} // namespace Tessarine::Scenegraph

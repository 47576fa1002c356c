#pragma once
// A lens camera that circles its own position: it sits "Distance" units
// behind the node's position along the node's forward axis and looks at
// that position. The node's scale is dropped.

#include "scenegraph/cameras/CameraNode.h"

namespace Tessarine::Scenegraph {

class OrbitCameraNode : public CameraNode {
public:
    OrbitCameraNode();
    ~OrbitCameraNode() override;

    // CameraNode's envelopes, then "Distance".
    int32_t GetEnvelopes(EnvelopeList& out) override;
    void UpdateLocalTransform(BaseNode* parent) override;

    Envelope m_distance;
};

} // namespace Tessarine::Scenegraph

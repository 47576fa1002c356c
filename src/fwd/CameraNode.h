#pragma once
// The engine's perspective camera at run time: the scene graph's lens
// camera as the "Camera" node type and the material preview embed it. The
// projection, clipping, orthographic mode, aspect lock, film offset,
// active-camera offer and depth-of-field values are the scene-graph
// camera's; this class is where the engine's editor drawing of the camera
// will attach.

#include "scenegraph/cameras/OrbitCameraNode.h"

namespace Tessarine::Fwd {

class CameraNode : public Scenegraph::CameraNode {
public:
    CameraNode();
    ~CameraNode() override;
};

// The orbit camera of the "Orbit Camera" node type.
class OrbitCameraNode : public Scenegraph::OrbitCameraNode {
public:
    OrbitCameraNode();
    ~OrbitCameraNode() override;
};

} // namespace Tessarine::Fwd

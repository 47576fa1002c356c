#pragma once
// The engine's perspective camera at run time: the scene graph's lens
// camera as the "Camera" node type and the material preview embed it. The
// projection, clipping, orthographic mode, aspect lock, film offset,
// active-camera offer and depth-of-field values are the scene-graph
// camera's; this class is where the engine's editor drawing of the camera
// will attach.

#include "scenegraph/cameras/CameraNode.h"

namespace Tessarine::Fwd {

class CameraNode : public Scenegraph::CameraNode {
public:
    CameraNode();
    ~CameraNode() override;
};

} // namespace Tessarine::Fwd

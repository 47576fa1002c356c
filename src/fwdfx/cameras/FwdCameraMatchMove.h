#pragma once
// The "Camera Match Move" node type: a camera whose view is solved from
// tracked video features and a marked plane region (its node inputs
// "Tracked Feature Source" and "Planar Region"). Its lens, clip, choice and
// depth-of-field properties, their checkbox and clip ranges are those of
// the perspective camera. Declared by its catalogue row (CameraTypeOf); a
// new node keeps the factory's name.

#include "fwd/cameras/CameraMatchMoveNode.h"
#include "fwdfx/cameras/CameraTypeOf.h"

namespace Tessarine::FwdFX {

class FwdCameraMatchMove : public CameraTypeOf<FwdCameraMatchMove, Fwd::CameraMatchMoveNode> {
public:
    static constexpr const char* kClassId = "9E18528B-770E-4267-B3D8-C8FDC6F253F7";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kNone;
    static constexpr CameraSet kCameraSet = CameraSet::kMatchMove;
};

} // namespace Tessarine::FwdFX

#pragma once
// The "Camera Match Move" node type: a camera whose view is solved from
// tracked video features and a marked plane region (its node inputs
// "Tracked Feature Source" and "Planar Region"). Its lens, clip, choice and
// depth-of-field properties, their checkbox and clip ranges are those of
// the perspective camera. Declared beside its run-time class; a new node
// keeps the factory's name.

#include "fwd/cameras/CameraMatchMoveNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cameras/CameraTypeOf.h"

namespace Tessarine::FwdFX {

using FwdCameraMatchMove = DeclaredNodeType<Fwd::CameraMatchMoveNodeType, MatchMoveCameraTypeOf>;

} // namespace Tessarine::FwdFX

/*
 * Picks one rotation about a single axis for the face and inverts it into a view matrix.
 */
#include "scenegraph/cameras/CubeFaceView.h"

#include "core/math/Matrix44.h"

namespace Tessarine::Scenegraph {

Core::Matrix44 CubeFaceView(int32_t face)
{
    const float halfPi = float(1.5707963267948966);
    const float pi = 3.1415927f;
    // Rotations about X, Y and Z.
    float a = 0.0f, b = 0.0f, c = 0.0f;
    switch (face) {
    case 0: b = halfPi; break;
    case 1: b = -halfPi; break;
    case 2: a = -halfPi; break;
    case 3: a = halfPi; break;
    case 5: b = pi; break;
    // Face 4 and unknown indices keep zero angles, the unrotated view.
    default: break;
    }
    Core::Matrix44 rotation;
    rotation.SetRotationXYZ(a, b, c);
    Core::Matrix44 view;
    // The rotation turns the camera towards the face; a view matrix must undo that turn.
    view.SetInverse(rotation, false, nullptr);
    return view;
}

} // namespace Tessarine::Scenegraph

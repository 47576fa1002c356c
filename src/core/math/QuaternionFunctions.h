#pragma once
// Quaternion helpers of the animation code: axis-angle construction, the
// exponential of a pure quaternion, scaling and spherical interpolation.
// Products of two quaternions use Quaternion::operator* (left operand first).

#include "core/math/Quaternion.h"

namespace Tessarine::Core {

struct Vector3;

// Rotation by angle (radians) about the axis, which need not be of unit
// length; a zero axis gives no vector part (cos(angle / 2) alone).
Quaternion QuaternionFromAxisAngle(float angle, const Vector3& axis);

// exp of the pure quaternion (x, y, z, 0). For a vector shorter than
// 1.1920929e-5 the vector part is kept as given.
Quaternion QuaternionExp(float x, float y, float z);

// Every component times k.
Quaternion QuaternionScale(const Quaternion& q, float k);

// Four-component dot product.
inline float QuaternionDot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Spherical interpolation from q0 (s = 0) to q1 (s = 1). It follows the arc
// between the two as given: no flip towards the shorter arc. Nearly equal
// quaternions blend linearly; opposite ones turn towards the perpendicular
// (-y, x, -w, z) of q0.
Quaternion QuaternionSlerp(const Quaternion& q0, const Quaternion& q1, float s);

} // namespace Tessarine::Core

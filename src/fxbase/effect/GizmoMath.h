#pragma once
// Rotation and screen helpers of the transform gizmo and the viewport
// camera navigation. Angles are radians; the rotations about X, Y and Z are
// what a node's pitch, heading and bank mean.

#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

namespace Tessarine::FXBase {

// The (X, Y, Z) angle increments of a turn by angle about the axis; zero
// for a zero axis and angle.
Core::Vector3 EulerFromAxisAngle(float x, float y, float z, float angle);
// The quaternion of the three angles (about Y, about Z, about X).
Core::Quaternion QuaternionFromEuler(float angleY, float angleZ, float angleX);
// Angle and unit axis of a unit quaternion. A turn by no angle (w = 1, no
// axis) answers angle 0 and the zero axis.
void AxisAngleFromQuaternion(const Core::Quaternion& q, float& angle, Core::Vector3& axis);
// Rows 0 to 2 are the axes, the rest identity.
Core::Matrix44 RotationFromAxes(const Core::Vector3& x, const Core::Vector3& y, const Core::Vector3& z);
// The factor that makes the longest of the three projected axes 70 pixels
// long (1 when they all have no length).
float GizmoScale(const Core::Vector2 ends[3], const Core::Vector2& origin);
// p := c + (p - c) x f.
void ScaleAboutPoint(Core::Vector2& p, const Core::Vector2& c, float f);

} // namespace Tessarine::FXBase

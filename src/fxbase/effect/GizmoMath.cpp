/*
 * Converts rotations between axis and angle, Euler angles, quaternions and matrices, and sizes the
 * gizmo on screen. The functions keep no state; most of their branches guard against a division by
 * zero or an undefined angle. GizmoScale gives a factor in the form ScaleAboutPoint takes.
 */
#include "fxbase/effect/GizmoMath.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXBase {

Core::Vector3 EulerFromAxisAngle(float x, float y, float z, float a)
{
    if (x == 0.0f && y == 0.0f && z == 0.0f && a == 0.0f)
        return Core::Vector3(0, 0, 0);
    const float s = std::sin(a), t = 1.0f - std::cos(a);
    // The sine of the Z angle, given a unit axis. For axis (0, 0, 1) and 30 degrees it is 0.5, and
    // the result is (0, 0, 30 degrees).
    const float v = x * y * t + z * s;
    constexpr float kHalfPi = 1.5707963267948966f;
    // Near a Z angle of 90 degrees the X and Y turns share one axis, so X is set to 0 and Y
    // carries both.
    if (v > 0.9998f)
        return Core::Vector3(0, 2.0f * std::atan2(x * std::sin(a / 2), std::cos(a / 2)), kHalfPi);
    if (v < -0.9998f)
        return Core::Vector3(0, -2.0f * std::atan2(x * std::sin(a / 2), std::cos(a / 2)), -kHalfPi);
    return Core::Vector3(std::atan2(x * s - y * z * t, 1.0f - (x * x + z * z) * t),
                         std::atan2(y * s - x * z * t, 1.0f - (y * y + z * z) * t), std::asin(v));
}

Core::Quaternion QuaternionFromEuler(float angleY, float angleZ, float angleX)
{
    const float c1 = std::cos(angleY), s1 = std::sin(angleY);
    const float c2 = std::cos(angleZ), s2 = std::sin(angleZ);
    const float c3 = std::cos(angleX), s3 = std::sin(angleX);
    // One plus the matrix trace; max keeps rounding from handing sqrt a negative. A 90 degree Y
    // turn gives w = 0.7071, f = 0.3536 and y = 2f = 0.7071.
    const float w = 0.5f * std::sqrt(std::max(0.0f, 1.0f + c1 * c2 + c1 * c3 - s1 * s2 * s3 + c2 * c3));
    if (w < 1e-6f) {
        // A half turn: the division above has nothing to divide by; the
        // same rotation from the half angles.
        const float hc1 = std::cos(angleY / 2), hs1 = std::sin(angleY / 2);
        const float hc2 = std::cos(angleZ / 2), hs2 = std::sin(angleZ / 2);
        const float hc3 = std::cos(angleX / 2), hs3 = std::sin(angleX / 2);
        return Core::Quaternion(hs1 * hs2 * hc3 + hc1 * hc2 * hs3, hs1 * hc2 * hc3 + hc1 * hs2 * hs3,
                                hc1 * hs2 * hc3 - hs1 * hc2 * hs3, hc1 * hc2 * hc3 - hs1 * hs2 * hs3);
    }
    const float f = 1.0f / (4.0f * w);
    return Core::Quaternion((c2 * s3 + c1 * s3 + s1 * s2 * c3) * f, (s1 * c2 + s1 * c3 + c1 * s2 * s3) * f,
                            (-s1 * s3 + c1 * s2 * c3 + s2) * f, w);
}

void AxisAngleFromQuaternion(const Core::Quaternion& q, float& angle, Core::Vector3& axis)
{
    // Rounding can leave w just outside 1, where acos gives NaN.
    const float w = std::clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(w);
    const float s = std::sqrt(1.0f - w * w);
    // Also taken for w = -1, so a full turn answers angle 0.
    if (!(s > 1e-7f)) {
        // No turn: no axis either (dividing by s would give NaN).
        angle = 0.0f;
        axis = Core::Vector3(0, 0, 0);
        return;
    }
    axis = Core::Vector3(q.x / s, q.y / s, q.z / s);
}

Core::Matrix44 RotationFromAxes(const Core::Vector3& x, const Core::Vector3& y, const Core::Vector3& z)
{
    Core::Matrix44 m;
    // The axes are copied as given; only perpendicular unit axes make this a rotation.
    m.SetRows(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1);
    return m;
}

float GizmoScale(const Core::Vector2 ends[3], const Core::Vector2& origin)
{
    float longest = 0.0f;
    for (int i = 0; i < 3; ++i)
        longest = std::max(longest, Core::Vector2(ends[i].x - origin.x, ends[i].y - origin.y).Length());
    // A longest axis of 140 pixels gives l = 2 and the factor 0.5.
    const float l = longest / 70.0f;
    return l > 0.0001f ? 1.0f / l : 1.0f;
}

void ScaleAboutPoint(Core::Vector2& p, const Core::Vector2& c, float f)
{
    p = Core::Vector2(c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f);
}

} // namespace Tessarine::FXBase

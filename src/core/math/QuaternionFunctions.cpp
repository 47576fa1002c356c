/*
 * Builds quaternions from an axis and angle or from an exponential, scales them and interpolates
 * between two of them. The functions share no state and return new values. None normalises its
 * quaternion arguments, so QuaternionSlerp relies on its callers for unit length.
 */
#include "core/math/QuaternionFunctions.h"

#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"

#include <cmath>

namespace Tessarine::Core {

namespace {
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kHalfPi = 1.57079632679489662f;
} // namespace

Quaternion QuaternionFromAxisAngle(float angle, const Vector3& axis)
{
    const float length = axis.Length();
    // Dividing by the length lets the axis have any non-zero length: (0, 0, 2) with an angle of pi
    // gives s = 0.5 and z = 1.
    const float s = length > 0.0f ? Sin(angle * 0.5f) / length : 0.0f;
    return Quaternion(axis.x * s, axis.y * s, axis.z * s, Cos(angle * 0.5f));
}

Quaternion QuaternionExp(float x, float y, float z)
{
    const float a = Sqrt(x * x + y * y + z * z);
    Quaternion q(x, y, z, Cos(a));
    // Below this limit Sin(a) / a equals 1 to float precision, so the vector part stays as it is
    // and a = 0 causes no division by zero.
    if (a > 1.1920929e-5f) {
        const float k = Sin(a) / a;
        q.x *= k;
        q.y *= k;
        q.z *= k;
    }
    return q;
}

Quaternion QuaternionScale(const Quaternion& q, float k)
{
    return Quaternion(q.x * k, q.y * k, q.z * k, q.w * k);
}

Quaternion QuaternionSlerp(const Quaternion& q0, const Quaternion& q1, float s)
{
    const float d = QuaternionDot(q0, q1);
    if (d + 1.0f > kEpsilon) {
        float k0;
        float k1;
        // Nearly equal inputs would divide by a sine close to zero, so they are blended linearly.
        // The two tests also keep acos away from dot products that rounding has pushed beyond -1
        // or 1.
        if (1.0f - d > kEpsilon) {
            const float theta = float(std::acos(double(d)));
            const float sinTheta = Sin(theta);
            k0 = Sin((1.0f - s) * theta) / sinTheta;
            k1 = Sin(s * theta) / sinTheta;
        } else {
            k0 = 1.0f - s;
            k1 = s;
        }
        return Quaternion(k0 * q0.x + k1 * q1.x, k0 * q0.y + k1 * q1.y, k0 * q0.z + k1 * q1.z,
                          k0 * q0.w + k1 * q1.w);
    }
    // Opposite quaternions: blend towards the perpendicular (-y, x, -w, z),
    // all four components alike, so that s = 0 gives q0 itself.
    const float k0 = Sin((1.0f - s) * kHalfPi);
    // The weights are the cosine and sine of one angle, so blending two perpendicular unit
    // quaternions keeps unit length.
    const float k1 = Sin(s * kHalfPi);
    return Quaternion(k0 * q0.x - k1 * q0.y, k1 * q0.x + k0 * q0.y, k0 * q0.z - k1 * q0.w,
                      k0 * q0.w + k1 * q0.z);
}

} // namespace Tessarine::Core

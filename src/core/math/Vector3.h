/*
 * A three-component float vector with arithmetic, length, normalising, component-wise minimum and
 * maximum, and free dot and cross products. The compound operators change the vector and return
 * it, so they chain, while the plain ones build a new vector and leave their operands alone.
 */
#pragma once

#include "core/math/MathUtils.h"

namespace Tessarine::Core {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }

    // Needs no square root, so it is the cheaper one for comparing lengths: (3, 4, 0) gives 25
    // here and 5 from Length.
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return Sqrt(LengthSquared()); }

    // Divides by the length in place; a zero vector is left unchanged.
    void Normalise()
    {
        // Taken once before any component changes, since a later call would already see the
        // divided x. (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
        const float len = Length();
        if (len != 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
    }

    // A copy divided by the length; a zero vector is returned unchanged.
    Vector3 Normalised() const
    {
        Vector3 v = *this;
        v.Normalise();
        return v;
    }

    // Per component: a when a < b, else b.
    static Vector3& Min(Vector3& out, const Vector3& a, const Vector3& b)
    {
        // Each component is read from a and b before the same one is written, so out may be a or b
        // itself. (1, 5, 2) and (3, 4, 2) give (1, 4, 2).
        out.x = a.x < b.x ? a.x : b.x;
        out.y = a.y < b.y ? a.y : b.y;
        out.z = a.z < b.z ? a.z : b.z;
        return out;
    }
    // Per component: a when a > b, else b.
    static Vector3& Max(Vector3& out, const Vector3& a, const Vector3& b)
    {
        out.x = a.x > b.x ? a.x : b.x;
        out.y = a.y > b.y ? a.y : b.y;
        out.z = a.z > b.z ? a.z : b.z;
        return out;
    }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Swapping the arguments flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1). Parallel
// vectors give zero.
inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace Tessarine::Core

#pragma once

namespace Tessarine::Core {

struct Matrix44;

// A rotation quaternion, scalar part last. Expected to be of unit length;
// nothing here normalises one.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // The quaternion of the matrix's upper-left 3x3 rotation.
    Quaternion& SetFromMatrix(const Matrix44& m);

    // Hamilton product with this as the left operand.
    Quaternion operator*(const Quaternion& b) const
    {
        return Quaternion(w * b.x + x * b.w + y * b.z - z * b.y,
                          w * b.y + y * b.w + z * b.x - x * b.z,
                          w * b.z + z * b.w + x * b.y - y * b.x,
                          w * b.w - x * b.x - y * b.y - z * b.z);
    }
};

} // namespace Tessarine::Core

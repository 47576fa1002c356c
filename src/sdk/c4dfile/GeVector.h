#pragma once

#include <cstdint>

namespace Tessarine::c4dfile {

struct GeVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    GeVector() = default;
    GeVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
};

// Exact on every component (a NaN component makes vectors unequal).
inline bool IsEqual(const GeVector& a, const GeVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct GeMatrix {
    GeVector off;
    GeVector axis1{1.0, 0.0, 0.0};
    GeVector axis2{0.0, 1.0, 0.0};
    GeVector axis3{0.0, 0.0, 1.0};

    // The identity.
    GeMatrix() = default;
    GeMatrix(const GeVector& o, const GeVector& a1, const GeVector& a2, const GeVector& a3)
        : off(o), axis1(a1), axis2(a2), axis3(a3)
    {
    }
    // All twelve numbers 0.
    static GeMatrix Zero() { return GeMatrix({}, {}, {}, {}); }
};

inline bool IsEqual(const GeMatrix& a, const GeMatrix& b)
{
    return IsEqual(a.off, b.off) && IsEqual(a.axis1, b.axis1) && IsEqual(a.axis2, b.axis2) && IsEqual(a.axis3, b.axis3);
}

// Reverses the byte order of each of `count` words in place; returns the
// position after the last word.
std::int32_t* SwapInt32Array(std::int32_t* words, std::int32_t count);

} // namespace Tessarine::c4dfile

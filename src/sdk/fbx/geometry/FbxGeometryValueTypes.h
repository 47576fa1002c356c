#pragma once
// The small value types of the geometry model beside the core's: texture coordinates (FbxVec2d) and clamped
// colours (FbxRgbaValue). Control points, normals and tangents are FbxVec4d (FbxVector.h); half floats, blobs,
// lengths with their unit and date-times, and the base-type utilities (ValueByteSize, NewValue, ValuesEqual ...),
// are those of FbxValueConvert.h; string lists are FbxStringList.h's. This header gathers them so geometry code
// has one include for its values.

#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

// Two doubles (u, v texture coordinates). Plain value.
struct FbxVec2d {
    double x = 0.0;
    double y = 0.0;

    FbxVec2d() = default;
    FbxVec2d(double vx, double vy) : x(vx), y(vy) {}

    void Set(double vx, double vy)
    {
        x = vx;
        y = vy;
    }
    double* GetData() { return &x; }
    const double* GetData() const { return &x; }

    // With a double: applied to both components.
    FbxVec2d operator+(double s) const { return {x + s, y + s}; }
    FbxVec2d operator-(double s) const { return {x - s, y - s}; }
    FbxVec2d operator*(double s) const { return {x * s, y * s}; }
    FbxVec2d operator/(double s) const { return {x / s, y / s}; }
    FbxVec2d& operator+=(double s) { return *this = *this + s; }
    FbxVec2d& operator-=(double s) { return *this = *this - s; }
    FbxVec2d& operator*=(double s) { return *this = *this * s; }
    FbxVec2d& operator/=(double s) { return *this = *this / s; }
    FbxVec2d operator-() const { return {-x, -y}; }
    // Component-wise.
    FbxVec2d operator+(const FbxVec2d& o) const { return {x + o.x, y + o.y}; }
    FbxVec2d operator-(const FbxVec2d& o) const { return {x - o.x, y - o.y}; }
    FbxVec2d operator*(const FbxVec2d& o) const { return {x * o.x, y * o.y}; }
    FbxVec2d operator/(const FbxVec2d& o) const { return {x / o.x, y / o.y}; }
    FbxVec2d& operator+=(const FbxVec2d& o) { return *this = *this + o; }
    FbxVec2d& operator-=(const FbxVec2d& o) { return *this = *this - o; }
    FbxVec2d& operator*=(const FbxVec2d& o) { return *this = *this * o; }
    FbxVec2d& operator/=(const FbxVec2d& o) { return *this = *this / o; }
    // Both components exactly equal (NaN equals nothing).
    bool operator==(const FbxVec2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const FbxVec2d& o) const { return !(*this == o); }

    double DotProduct(const FbxVec2d& o) const { return x * o.x + y * o.y; }
    double LengthSquared() const { return x * x + y * y; }
    double Length() const;
    double DistanceTo(const FbxVec2d& o) const { return (*this - o).Length(); }
    // Divides both components by the length, without a zero test: a zero vector becomes (NaN, NaN).
    void Normalize();
    // The first n components (0 to 2) are all +0.0 bit for bit (-0.0 is not zero).
    bool IsBitwiseZero(int n) const;
    // NaN and infinite components become 0.
    void ZeroNonFinite();
};

// Every double exactly equal.
inline bool FbxVec2dEquals(const FbxVec2d& a, const FbxVec2d& b) { return a == b; }

// A colour of four doubles. Every store through the constructors and setters clamps each component to [0, 1]
// (NaN stays NaN); the default is opaque white.
struct FbxRgbaValue {
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
    double alpha = 1.0;

    FbxRgbaValue() = default;
    FbxRgbaValue(double r, double g, double b, double a) { Set(r, g, b, a); }
    // A three-double colour with an alpha.
    FbxRgbaValue(const double (&rgb)[3], double a) { Set(rgb[0], rgb[1], rgb[2], a); }
    // A four-double value (x, y, z, w as red, green, blue, alpha).
    explicit FbxRgbaValue(const FbxVec4d& v) { Set(v.x, v.y, v.z, v.w); }

    void Set(double r, double g, double b, double a);
    // Red, green and blue from a three-double colour; alpha kept.
    void AssignColor(const double (&rgb)[3]) { Set(rgb[0], rgb[1], rgb[2], alpha); }
    // All four components within [0, 1]; NaN is invalid.
    bool IsValid() const;
    // Component i (0 red ... 3 alpha), no range check.
    double* operator[](int i) { return &red + i; }
    const double* operator[](int i) const { return &red + i; }
    // All four within 1e-6.
    bool operator==(const FbxRgbaValue& o) const;
    bool operator!=(const FbxRgbaValue& o) const { return !(*this == o); }

    // c < 0 gives 0, c > 1 gives 1, otherwise c (NaN stays NaN).
    static double Clamp(double c) { return c < 0.0 ? 0.0 : (c > 1.0 ? 1.0 : c); }
};

} // namespace Tessarine::fbx

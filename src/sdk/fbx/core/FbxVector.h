#pragma once
// Four-component double vector: the rows of the FBX matrices, translations,
// scalings and Euler angles, control points, normals and tangents. Plain value; the geometric operations (dot and
// cross products, length, normalisation) act on x, y and z only.

namespace Tessarine::fbx {

class FbxQuat;

struct FbxVec4d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    // (0, 0, 0, 0).
    FbxVec4d() = default;
    // (x, y, z, 1).
    FbxVec4d(double vx, double vy, double vz) : x(vx), y(vy), z(vz), w(1.0) {}
    FbxVec4d(double vx, double vy, double vz, double vw) : x(vx), y(vy), z(vz), w(vw) {}

    // (xyz[0], xyz[1], xyz[2], 1).
    explicit FbxVec4d(const double (&xyz)[3]) : x(xyz[0]), y(xyz[1]), z(xyz[2]), w(1.0) {}

    void Set(double vx, double vy, double vz, double vw);
    // x, y, z from three doubles; w = 1.
    void AssignXYZ(const double (&xyz)[3]);
    double* GetData() { return &x; }
    const double* GetData() const { return &x; }
    // Component i: 0 x, 1 y, 2 z, 3 w (no range check).
    double& operator[](int i);
    double operator[](int i) const;

    FbxVec4d operator+(const FbxVec4d& other) const;
    FbxVec4d operator-(const FbxVec4d& other) const;
    FbxVec4d& operator+=(const FbxVec4d& other);
    FbxVec4d& operator-=(const FbxVec4d& other);
    FbxVec4d operator*(double s) const;
    FbxVec4d operator/(double s) const;
    FbxVec4d Negated() const;
    FbxVec4d operator-() const { return Negated(); }
    // With a double: applied to all four components.
    FbxVec4d operator+(double s) const { return {x + s, y + s, z + s, w + s}; }
    FbxVec4d operator-(double s) const { return {x - s, y - s, z - s, w - s}; }
    FbxVec4d& operator+=(double s) { return *this = *this + s; }
    FbxVec4d& operator-=(double s) { return *this = *this - s; }
    FbxVec4d& operator*=(double s) { return *this = *this * s; }
    FbxVec4d& operator/=(double s) { return *this = *this / s; }
    // Component-wise over all four.
    FbxVec4d operator*(const FbxVec4d& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
    FbxVec4d operator/(const FbxVec4d& o) const { return {x / o.x, y / o.y, z / o.z, w / o.w}; }
    FbxVec4d& operator*=(const FbxVec4d& o) { return *this = *this * o; }
    FbxVec4d& operator/=(const FbxVec4d& o) { return *this = *this / o; }
    // All four exactly equal; x, y and z exactly equal.
    bool operator==(const FbxVec4d& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const FbxVec4d& o) const { return !(*this == o); }
    bool SameXYZ(const FbxVec4d& o) const { return x == o.x && y == o.y && z == o.z; }

    double DotProduct(const FbxVec4d& other) const;
    // Cross product of x, y, z; the result's w is 1.
    FbxVec4d CrossProduct(const FbxVec4d& other) const;
    double Length() const;
    double LengthSquared() const;
    // Length of the x, y, z difference.
    double DistanceTo(const FbxVec4d& other) const;
    // Divides x, y, z by their length, w untouched; a zero vector stays zero.
    void Normalize();
    // x, y and z each within 1e-6 of the other's; its negation.
    bool EqualsXYZ(const FbxVec4d& other) const;
    bool DiffersXYZ(const FbxVec4d& other) const { return !EqualsXYZ(other); }
    // With a tolerance above 0: 1 when |x - x'|, |y - y'| or |z - z'| exceeds it, else 0. With tolerance 0: a
    // three-way compare of the bytes of x, y, z in memory order (0 for identical bits).
    int CompareXYZ(const FbxVec4d& other, double tolerance) const;
    // The first n components (0 to 4) are all +0.0 bit for bit (-0.0 is not zero).
    bool IsBitwiseZero(int n) const;
    // NaN and infinite x, y, z become 0; w unchanged.
    void ZeroNonFinite();
    // The XYZ Euler angles (degrees) of the rotation q, as the rotation part of an identity matrix gives them.
    void AssignEulerOfQuaternion(const FbxQuat& q);
    // Into out.x, out.y, out.z: the Euler angles (degrees) of the rotation turning direction a->b into a->c;
    // (0, 0, 0) when the two directions agree within 0.001, (180, 0, 0) when they are opposite. out.w is left.
    static bool EulerBetweenDirections(const FbxVec4d& a, const FbxVec4d& b, const FbxVec4d& c, FbxVec4d& out);
};

// Every double exactly equal.
inline bool FbxVec4dEquals(const FbxVec4d& a, const FbxVec4d& b) { return a == b; }

} // namespace Tessarine::fbx

#pragma once
// Four-component double vector: the rows of the FBX matrices, translations,
// scalings and Euler angles. Plain value; the geometric operations (dot and
// cross products, length, normalisation) act on x, y and z only.

namespace Tessarine::fbx {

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

    void Set(double vx, double vy, double vz, double vw);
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

    double DotProduct(const FbxVec4d& other) const;
    // Cross product of x, y, z; the result's w is 1.
    FbxVec4d CrossProduct(const FbxVec4d& other) const;
    double Length() const;
    // Divides x, y, z by their length, w untouched; a zero vector stays zero.
    void Normalize();
};

} // namespace Tessarine::fbx

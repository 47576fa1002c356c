#include "sdk/fbx/core/FbxVector.h"

#include <cmath>

namespace Tessarine::fbx {

void FbxVec4d::Set(double vx, double vy, double vz, double vw)
{
    x = vx;
    y = vy;
    z = vz;
    w = vw;
}

double& FbxVec4d::operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

double FbxVec4d::operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

FbxVec4d FbxVec4d::operator+(const FbxVec4d& other) const
{
    return {x + other.x, y + other.y, z + other.z, w + other.w};
}

FbxVec4d FbxVec4d::operator-(const FbxVec4d& other) const
{
    return {x - other.x, y - other.y, z - other.z, w - other.w};
}

FbxVec4d& FbxVec4d::operator+=(const FbxVec4d& other)
{
    *this = *this + other;
    return *this;
}

FbxVec4d& FbxVec4d::operator-=(const FbxVec4d& other)
{
    *this = *this - other;
    return *this;
}

FbxVec4d FbxVec4d::operator*(double s) const { return {x * s, y * s, z * s, w * s}; }

FbxVec4d FbxVec4d::operator/(double s) const { return {x / s, y / s, z / s, w / s}; }

FbxVec4d FbxVec4d::Negated() const { return {-x, -y, -z, -w}; }

double FbxVec4d::DotProduct(const FbxVec4d& other) const { return x * other.x + y * other.y + z * other.z; }

FbxVec4d FbxVec4d::CrossProduct(const FbxVec4d& other) const
{
    return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x, 1.0};
}

double FbxVec4d::Length() const { return std::sqrt(x * x + y * y + z * z); }

void FbxVec4d::Normalize()
{
    const double length = Length();
    if (length == 0.0) {
        x = y = z = 0.0;
        return;
    }
    x /= length;
    y /= length;
    z /= length;
}

} // namespace Tessarine::fbx

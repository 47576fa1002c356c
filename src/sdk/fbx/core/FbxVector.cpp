#include "sdk/fbx/core/FbxVector.h"

#include "sdk/fbx/core/FbxGeomTypes.h"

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

// The geometric operations are the geometry kernel's, on x, y and z.
double FbxVec4d::DotProduct(const FbxVec4d& other) const { return FbxGeomDot(FbxGeomXyz(*this), FbxGeomXyz(other)); }

FbxVec4d FbxVec4d::CrossProduct(const FbxVec4d& other) const
{
    const FbxGeomVector3d cross = FbxGeomCross(FbxGeomXyz(*this), FbxGeomXyz(other));
    return {cross.x, cross.y, cross.z, 1.0};
}

double FbxVec4d::Length() const { return FbxGeomLength(FbxGeomXyz(*this)); }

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

#include "sdk/fbx/core/FbxVector.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxGeomTypes.h"
#include "sdk/fbx/core/FbxQuat.h"

#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

void FbxVec4d::Set(double vx, double vy, double vz, double vw)
{
    x = vx;
    y = vy;
    z = vz;
    w = vw;
}

void FbxVec4d::AssignXYZ(const double (&xyz)[3]) { Set(xyz[0], xyz[1], xyz[2], 1.0); }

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

double FbxVec4d::LengthSquared() const { return FbxGeomLengthSquared(FbxGeomXyz(*this)); }

double FbxVec4d::DistanceTo(const FbxVec4d& other) const
{
    return FbxGeomDistance(FbxGeomXyz(*this), FbxGeomXyz(other));
}

bool FbxVec4d::EqualsXYZ(const FbxVec4d& other) const
{
    return std::fabs(x - other.x) <= 1e-6 && std::fabs(y - other.y) <= 1e-6 && std::fabs(z - other.z) <= 1e-6;
}

int FbxVec4d::CompareXYZ(const FbxVec4d& other, double tolerance) const
{
    if (tolerance != 0.0) {
        return std::fabs(x - other.x) > tolerance || std::fabs(y - other.y) > tolerance
                               || std::fabs(z - other.z) > tolerance
                       ? 1
                       : 0;
    }
    return std::memcmp(&x, &other.x, 3 * sizeof(double));
}

bool FbxVec4d::IsBitwiseZero(int n) const
{
    static const double kZero = 0.0;
    for (int i = 0; i < n && i < 4; ++i)
        if (std::memcmp(GetData() + i, &kZero, sizeof kZero) != 0) return false;
    return true;
}

void FbxVec4d::ZeroNonFinite()
{
    if (!std::isfinite(x)) x = 0.0;
    if (!std::isfinite(y)) y = 0.0;
    if (!std::isfinite(z)) z = 0.0;
}

void FbxVec4d::AssignEulerOfQuaternion(const FbxQuat& q)
{
    FbxAffineMatrix rotation;
    rotation.SetRotationPartFromQuaternion(q);
    *this = rotation.GetRotationPartEuler();
}

bool FbxVec4d::EulerBetweenDirections(const FbxVec4d& a, const FbxVec4d& b, const FbxVec4d& c, FbxVec4d& out)
{
    FbxVec4d u(b.x - a.x, b.y - a.y, b.z - a.z, 0.0);
    FbxVec4d v(c.x - a.x, c.y - a.y, c.z - a.z, 0.0);
    u.Normalize();
    v.Normalize();
    if (u.CompareXYZ(v, 0.001) == 0) {
        out.x = out.y = out.z = 0.0;
    } else if (u.CompareXYZ(v.Negated(), 0.001) == 0) {
        out.x = 180.0;
        out.y = out.z = 0.0;
    } else {
        FbxQuat q;
        q.SetFromTwoVectors(u, v);
        FbxVec4d euler;
        euler.AssignEulerOfQuaternion(q);
        out.x = euler.x;
        out.y = euler.y;
        out.z = euler.z;
    }
    return true;
}

} // namespace Tessarine::fbx

/*
 * Does the arithmetic for rigid transforms held as dual quaternions. ConstructRigid folds half the
 * translation into the dual part and GetTranslation doubles it back out, while TransformPoint is
 * put together from TranslateLocal, CombinedConjugate and Product. GetTranslation and
 * TransformPoint give true positions only while the real part has length 1, so a value that has
 * drifted needs Normalize first.
 */
#include "sdk/fbx/core/FbxDualQuat.h"

#include <cmath>

namespace Tessarine::fbx {

namespace {

constexpr double kDualQuatEpsilon = 0x1p-52;

FbxQuat Conjugated(FbxQuat q)
{
    q.Conjugate();
    return q;
}

} // namespace

FbxDualQuat FbxDualQuat::ConstructRigid(const FbxQuat& rotation, const FbxVec4d& translation)
{
    const FbxQuat t(translation.x, translation.y, translation.z, 0.0);
    return {rotation, t.Product(rotation.Scale(0.5))};
}

void FbxDualQuat::Set(double rx, double ry, double rz, double rw, double dx, double dy, double dz, double dw)
{
    mReal.Set(rx, ry, rz, rw);
    mDual.Set(dx, dy, dz, dw);
}

FbxVec4d FbxDualQuat::GetTranslation() const
{
    // The 2.0 undoes the 0.5 of ConstructRigid. The result also carries the real part's squared
    // length: rotation (0, 0, 0, 2) built with translation (1, 0, 0) reads back as (4, 0, 0).
    const FbxQuat v = mDual.Product(Conjugated(mReal)).Scale(2.0);
    return {v.x, v.y, v.z, 1.0};
}

void FbxDualQuat::Normalize()
{
    const double length = mReal.Length();
    // The negated comparison also returns early for a NaN length.
    if (!(length > kDualQuatEpsilon)) return;
    mReal = mReal.DivideScalar(length);
    mDual = mDual.DivideScalar(length);
}

FbxDualQuat FbxDualQuat::Inverse()
{
    const double n = mReal.DotProduct(mReal);
    if (!(std::fabs(n) > kDualQuatEpsilon)) return *this;
    const double m = mDual.DotProduct(mReal);
    FbxQuat real = mReal;
    real.Inverse();
    // This is -(inverse(r) d inverse(r)) multiplied out; for a unit real part with m = 0 it is
    // just the conjugate of the dual part. m has to be taken before mDual is overwritten.
    mDual = Conjugated(mDual).DivideScalar(n).Subtract(real.Scale(2.0 * m / n));
    mReal = real;
    return *this;
}

FbxDualQuat FbxDualQuat::Conjugate() const { return {Conjugated(mReal), Conjugated(mDual)}; }

FbxDualQuat FbxDualQuat::DualConjugate() const { return {mReal, mDual.Negate()}; }

FbxDualQuat FbxDualQuat::CombinedConjugate() const { return {Conjugated(mReal), Conjugated(mDual).Negate()}; }

FbxDualQuat FbxDualQuat::Product(const FbxDualQuat& a, const FbxDualQuat& b)
{
    return {a.mReal.Product(b.mReal), a.mReal.Product(b.mDual).Add(a.mDual.Product(b.mReal))};
}

FbxDualQuat FbxDualQuat::PartwiseProduct(const FbxDualQuat& a, const FbxDualQuat& b)
{
    return {a.mReal.Product(b.mReal), a.mDual.Product(b.mDual)};
}

FbxDualQuat FbxDualQuat::PartwiseQuotient(const FbxDualQuat& a, const FbxDualQuat& b)
{
    return {a.mReal.Divide(b.mReal), a.mDual.Divide(b.mDual)};
}

FbxDualQuat FbxDualQuat::operator+(const FbxDualQuat& other) const
{
    return {mReal.Add(other.mReal), mDual.Add(other.mDual)};
}

FbxDualQuat FbxDualQuat::operator-(const FbxDualQuat& other) const
{
    return {mReal.Subtract(other.mReal), mDual.Subtract(other.mDual)};
}

FbxDualQuat FbxDualQuat::operator-() const { return {mReal.Negate(), mDual.Negate()}; }

FbxDualQuat FbxDualQuat::operator*(double s) const { return {mReal.Scale(s), mDual.Scale(s)}; }

FbxDualQuat FbxDualQuat::operator/(double s) const { return {mReal.DivideScalar(s), mDual.DivideScalar(s)}; }

FbxDualQuat FbxDualQuat::operator+(double s) const { return {mReal.AddScalar(s), mDual.AddScalar(s)}; }

FbxDualQuat FbxDualQuat::operator-(double s) const { return {mReal.SubtractScalar(s), mDual.SubtractScalar(s)}; }

FbxDualQuat FbxDualQuat::TranslateLocal(double x, double y, double z) const
{
    // The offset goes in whole, without the 0.5 of ConstructRigid, because TransformPoint's
    // product picks up the point from this factor alone.
    return {mReal, mDual.Add(mReal.Product(FbxQuat(x, y, z, 0.0)))};
}

FbxVec4d FbxDualQuat::TransformPoint(const FbxVec4d& p) const
{
    // Each factor brings half the translation. With no rotation and translation (2, 0, 0), point
    // (1, 0, 0) gives dual x = 2 here and 1 from the conjugate, so 3.
    const FbxDualQuat u = Product(TranslateLocal(p.x, p.y, p.z), CombinedConjugate());
    return {u.mDual.x, u.mDual.y, u.mDual.z, 1.0};
}

} // namespace Tessarine::fbx

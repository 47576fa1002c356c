#pragma once
// Dual quaternion: a rigid transform (rotation then translation) as a real
// part r and a dual part d = 0.5 t r, t being the translation as the pure
// quaternion (t.x, t.y, t.z, 0). Plain value over FbxQuat; nothing allocates
// or fails.

#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxDualQuat {
public:
    // Both parts (0, 0, 0, 1).
    FbxDualQuat() = default;
    FbxDualQuat(const FbxQuat& real, const FbxQuat& dual) : mReal(real), mDual(dual) {}
    FbxDualQuat(double rx, double ry, double rz, double rw, double dx, double dy, double dz, double dw)
        : mReal(rx, ry, rz, rw), mDual(dx, dy, dz, dw)
    {
    }

    // real = rotation, dual = (t.x, t.y, t.z, 0) x 0.5 rotation; t.w is ignored.
    static FbxDualQuat ConstructRigid(const FbxQuat& rotation, const FbxVec4d& translation);

    void Set(double rx, double ry, double rz, double rw, double dx, double dy, double dz, double dw);

    FbxQuat& GetReal() { return mReal; }
    const FbxQuat& GetReal() const { return mReal; }
    FbxQuat& GetDual() { return mDual; }
    const FbxQuat& GetDual() const { return mDual; }

    // The real part.
    FbxQuat GetRotation() const { return mReal; }
    // (x, y, z, 1) from the vector part of 2 x dual x conjugate(real).
    FbxVec4d GetTranslation() const;

    // In place: both parts divided by the real part's length when it exceeds
    // 2^-52; otherwise unchanged.
    void Normalize();
    // In place. Unchanged when the real part's squared length is at most
    // 2^-52. Answers the (new or unchanged) value.
    FbxDualQuat Inverse();

    // (conjugate(real), conjugate(dual)).
    FbxDualQuat Conjugate() const;
    // (real, -dual).
    FbxDualQuat DualConjugate() const;
    // (conjugate(real), -conjugate(dual)).
    FbxDualQuat CombinedConjugate() const;

    // (a.real b.real, a.real b.dual + a.dual b.real): a applied after b.
    static FbxDualQuat Product(const FbxDualQuat& a, const FbxDualQuat& b);
    // (a.real b.real, a.dual b.dual) and (a.real / b.real, a.dual / b.dual)
    // with q / p = q x inverse(p).
    static FbxDualQuat PartwiseProduct(const FbxDualQuat& a, const FbxDualQuat& b);
    static FbxDualQuat PartwiseQuotient(const FbxDualQuat& a, const FbxDualQuat& b);
    void PartwiseProductInPlace(const FbxDualQuat& other) { *this = PartwiseProduct(*this, other); }
    void PartwiseQuotientInPlace(const FbxDualQuat& other) { *this = PartwiseQuotient(*this, other); }

    FbxDualQuat operator*(const FbxDualQuat& other) const { return Product(*this, other); }
    FbxDualQuat& operator*=(const FbxDualQuat& other) { return *this = Product(*this, other); }

    // Part by part.
    FbxDualQuat operator+(const FbxDualQuat& other) const;
    FbxDualQuat operator-(const FbxDualQuat& other) const;
    FbxDualQuat& operator+=(const FbxDualQuat& other) { return *this = *this + other; }
    FbxDualQuat& operator-=(const FbxDualQuat& other) { return *this = *this - other; }
    FbxDualQuat operator-() const;

    // Every component of both parts times (divided by) s.
    FbxDualQuat operator*(double s) const;
    FbxDualQuat operator/(double s) const;
    FbxDualQuat& operator*=(double s) { return *this = *this * s; }
    FbxDualQuat& operator/=(double s) { return *this = *this / s; }
    // s added to (subtracted from) the w component of both parts.
    FbxDualQuat operator+(double s) const;
    FbxDualQuat operator-(double s) const;
    FbxDualQuat& operator+=(double s) { return *this = *this + s; }
    FbxDualQuat& operator-=(double s) { return *this = *this - s; }

    // (real, dual + real x (x, y, z, 0)).
    FbxDualQuat TranslateLocal(double x, double y, double z) const;
    // The point (x, y, z of p) rotated and then translated, as (x, y, z, 1).
    // No normalisation is applied first.
    FbxVec4d TransformPoint(const FbxVec4d& p) const;

    // Every component of both parts within 1e-6.
    bool operator==(const FbxDualQuat& other) const { return mReal == other.mReal && mDual == other.mDual; }
    bool operator!=(const FbxDualQuat& other) const { return !(*this == other); }

private:
    FbxQuat mReal;
    FbxQuat mDual;
};

} // namespace Tessarine::fbx

#pragma once
// Rotation quaternion: vector part x, y, z first, scalar w last; the default
// value (0, 0, 0, 1) is the identity rotation. Angles are in degrees. No
// operation allocates or reports an error.

#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxQuat {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    FbxQuat() = default;
    FbxQuat(double qx, double qy, double qz, double qw) : x(qx), y(qy), z(qz), w(qw) {}

    // The unit quaternion of a rotation by `degrees` about `axis` (x, y, z
    // used). The quaternion is normalised as a whole, so an axis of any
    // non-zero length gives a unit result.
    static FbxQuat ConstructAxisAngle(const FbxVec4d& axis, double degrees);
    // The normalised blend (x = sx cy cz, y = cx sy + sx sz, z = cx sz - sx sy,
    // w = cx cy cz of the half angles); exact for a rotation about one axis.
    static FbxQuat ConstructFromEuler(double xDegrees, double yDegrees, double zDegrees);

    void SetAxisAngle(const double (&axis)[3], double degrees);
    void Set(double qx, double qy, double qz, double qw);

    // Component i: 0 x, 1 y, 2 z, 3 w (no range check).
    double& operator[](int i);
    double operator[](int i) const;
    double GetAt(int i) const { return (*this)[i]; }
    void SetAt(int i, double value) { (*this)[i] = value; }
    double* GetBuffer() { return &x; }
    const double* GetBuffer() const { return &x; }

    // w + s, w - s; x, y, z unchanged.
    FbxQuat AddScalar(double s) const;
    FbxQuat SubtractScalar(double s) const;
    void AddScalarInPlace(double s);
    void SubtractScalarInPlace(double s);
    // All four components times s (or 1 / s).
    FbxQuat Scale(double s) const;
    FbxQuat DivideScalar(double s) const;
    void ScaleInPlace(double s);
    void DivideScalarInPlace(double s);
    FbxQuat Negate() const;

    FbxQuat Add(const FbxQuat& other) const;
    FbxQuat Subtract(const FbxQuat& other) const;
    void AddInPlace(const FbxQuat& other);
    void SubtractInPlace(const FbxQuat& other);
    // Hamilton product this x other (Product and Multiply are one operation).
    FbxQuat Product(const FbxQuat& other) const;
    FbxQuat Multiply(const FbxQuat& other) const { return Product(other); }
    void MultiplyInPlace(const FbxQuat& other);
    // this x inverse(other).
    FbxQuat Divide(const FbxQuat& other) const;
    void DivideInPlace(const FbxQuat& other);

    double DotProduct(const FbxQuat& other) const;
    double Length() const;
    // In place: every component divided by the length; a zero quaternion
    // stays zero.
    void Normalize();
    // The (unnormalised) rotation turning u into v: (u x v, u . v + |u| |v|), on x, y, z of both.
    void SetFromTwoVectors(const FbxVec4d& u, const FbxVec4d& v);
    // In place: x, y, z negated.
    void Conjugate();
    // In place: the conjugate divided by the squared length; a zero
    // quaternion stays zero.
    void Inverse();

    // Spherical interpolation from this (t = 0) to other (t = 1) along the
    // shorter arc.
    FbxQuat Slerp(const FbxQuat& other, double t) const;
    // (a x b, a . b + |a| |b|): the rotation taking a toward b, not normalised.
    void SetShortestArc(const FbxVec4d& a, const FbxVec4d& b);
    // (twist about x, swing about y, swing about z, 0) in degrees.
    void ToTwistSwingAngles(FbxVec4d& angles) const;

    // With a non-zero tolerance, 1 when a component differs by more than it,
    // else 0; with tolerance 0 a byte-wise three-way comparison (-1, 0, 1).
    int Differs(const FbxQuat& other, double tolerance) const;
    bool operator==(const FbxQuat& other) const { return Differs(other, 1e-6) == 0; }
    bool operator!=(const FbxQuat& other) const { return Differs(other, 1e-6) != 0; }
};

// GetBuffer and the byte-wise comparison read the four doubles as one array.
static_assert(sizeof(FbxQuat) == 4 * sizeof(double));

} // namespace Tessarine::fbx

#pragma once
// Affine transform of the FBX library: sixteen doubles, four rows of four.
// Points are row vectors multiplied on the left (p' = p . M); rows 0 to 2 are
// the images of the X, Y and Z axes (rotation rows scaled by the axis
// scalings), row 3 holds the translation and every operation that builds a
// matrix leaves the fourth column at (0, 0, 0, 1). Angles are Euler angles in
// degrees, XYZ order (about X first, then Y, then Z) unless an order 0 to 5
// is given.

#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxAffineMatrix {
public:
    // Identity.
    FbxAffineMatrix() { SetIdentity(); }
    // Translation, XYZ Euler rotation and scaling (x, y, z of each used).
    FbxAffineMatrix(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling);
    FbxAffineMatrix(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling);

    double ElementAt(int row, int column) const { return mData[row * 4 + column]; }
    FbxVec4d RowAt(int row) const;
    FbxVec4d ColumnAt(int column) const;
    void AssignRow(int row, const FbxVec4d& value);
    // x, y, z of the vector into row 3.
    void SetTranslationRow(const FbxVec4d& value);
    double* GetData() { return mData; }
    const double* GetDataConst() const { return mData; }
    void SetIdentity()
    {
        for (double& value : mData) value = 0.0;
        mData[0] = mData[5] = mData[10] = mData[15] = 1.0;
    }

    // (m30, m31, m32, 0).
    FbxVec4d GetTranslation() const;
    // The lengths of the three axis rows, all three negated when the axes are
    // left-handed.
    FbxVec4d GetScaling() const;
    FbxVec4d GetRotationEuler() const;
    FbxQuat GetQuaternion() const;
    void AssignTRS(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling);
    // Rows 0 to 2 = the rotation's rows times sx, sy, sz; row 3 = translation.
    void AssignTRSParts(const FbxVec4d& translation, const FbxAffineMatrix& rotation, const FbxVec4d& scaling);
    void SetTranslation(const FbxVec4d& translation);
    void SetRotationEuler(const FbxVec4d& euler);
    void SetRotationQuaternion(const FbxQuat& rotation);
    void SetScaling(const FbxVec4d& scaling);
    void SetTQS(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling);
    bool HasPositiveDeterminant() const;

    // The 3x3 part alone; the other elements are left as they are.
    void SetRotationPartFromEuler(const FbxVec4d& euler);
    FbxVec4d GetRotationPartEuler() const;
    // A zero quaternion writes the identity rotation.
    void SetRotationPartFromQuaternion(const FbxQuat& rotation);
    FbxQuat GetRotationPartQuaternion() const;
    // Order 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX (the axis turned about
    // first comes first); any other order is taken as 0. The angles are given
    // in the order of the turns: x is the angle about the order's first axis,
    // y about its second, z about its third (for XYZ the usual x, y, z).
    // Setting resets the whole matrix to the identity first.
    void SetRotationOrdered(const FbxVec4d& euler, int order);
    FbxVec4d GetRotationOrdered(int order) const;
    // 3x3 part := R . (3x3 part), R the XYZ rotation of the angles.
    void PreRotateEuler(const FbxVec4d& euler);
    void ScaleRows(const FbxVec4d& scaling);

    // this x other: a point goes through `other` first, then through this.
    FbxAffineMatrix Multiply(const FbxAffineMatrix& other) const;
    void MultiplyAssign(const FbxAffineMatrix& other);
    // x, y, z transformed as a point; w copied.
    FbxVec4d TransformPoint(const FbxVec4d& point) const;
    FbxVec4d RotateEuler(const FbxVec4d& euler) const;
    FbxQuat RotateQuaternion(const FbxQuat& rotation) const;
    FbxVec4d ScaleVector(const FbxVec4d& scaling) const;
    // The affine inverse; the identity when the 3x3 part is singular.
    FbxAffineMatrix Inverse() const;
    // Whether every element is a finite number.
    bool IsFinite() const;
    // The affine inverse into `inverse` when the matrix is finite, its 3x3 part regular and the inverse finite;
    // otherwise false, and `inverse` is the identity.
    bool TryInverse(FbxAffineMatrix& inverse) const;
    FbxAffineMatrix Transposed() const;
    FbxAffineMatrix Negated() const;
    // The 3x3 part scaled, fourth column (0, 0, 0, 1), translation zero.
    FbxAffineMatrix MultiplyScalar(double s) const;
    FbxAffineMatrix DivideScalar(double s) const;
    // The 3x3 part scaled in place, translation kept.
    void MultiplyScalarAssign(double s);
    void DivideScalarAssign(double s);
    // A pure rotation between this matrix's rotation (t = 0) and other's.
    FbxAffineMatrix SlerpRotation(const FbxAffineMatrix& other, double t) const;

    // With a non-zero tolerance, 1 when an element differs by more than it,
    // else 0; with tolerance 0 a byte-wise three-way comparison (-1, 0, 1).
    int Compare(const FbxAffineMatrix& other, double tolerance) const;
    bool operator==(const FbxAffineMatrix& other) const { return Compare(other, 1e-6) == 0; }
    bool operator!=(const FbxAffineMatrix& other) const { return Compare(other, 1e-6) != 0; }
    bool IsIdentity(double tolerance) const;

private:
    double& At(int row, int column) { return mData[row * 4 + column]; }
    double At(int row, int column) const { return mData[row * 4 + column]; }

    double mData[16];
};

// The module-wide threshold of the XYZ Euler extraction: when the length of
// the first row's (x, y) pair is not above it, the rotation is read as in
// gimbal lock, its whole turn about the first axis. Initially 2^-19.
void SetEulerGimbalThreshold(double threshold);
double GetEulerGimbalThreshold();

} // namespace Tessarine::fbx

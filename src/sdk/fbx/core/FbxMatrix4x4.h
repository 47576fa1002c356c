#pragma once
// General 4x4 matrix of the FBX library (bind-pose, cluster and camera
// matrices): the layout and conventions of FbxAffineMatrix (row vectors
// multiplied on the left, translation in row 3), with all sixteen elements
// meaningful.

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxMatrix4x4 {
public:
    // Identity.
    FbxMatrix4x4();
    explicit FbxMatrix4x4(const FbxAffineMatrix& affine);
    // Sixteen elements, row after row.
    FbxMatrix4x4(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
                 double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33);
    // The affine matrices of the same arguments.
    FbxMatrix4x4(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling);
    FbxMatrix4x4(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling);
    void SetTRS(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling);
    void SetTQS(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling);

    double ElementAt(int row, int column) const { return mData[row * 4 + column]; }
    void SetElement(int row, int column, double value) { mData[row * 4 + column] = value; }
    FbxVec4d RowAt(int row) const;
    void AssignRow(int row, const FbxVec4d& value);
    FbxVec4d ColumnAt(int column) const;
    void AssignColumn(int column, const FbxVec4d& value);
    double* GetData() { return mData; }
    const double* GetDataConst() const { return mData; }
    void AssignIdentity();

    FbxMatrix4x4 Negated() const;
    FbxMatrix4x4 operator+(const FbxMatrix4x4& other) const;
    FbxMatrix4x4 operator-(const FbxMatrix4x4& other) const;
    FbxMatrix4x4& operator+=(const FbxMatrix4x4& other);
    FbxMatrix4x4& operator-=(const FbxMatrix4x4& other);
    FbxMatrix4x4 MultiplyScalar(double s) const;
    void MultiplyScalarAssign(double s);
    // this x other over all four rows and columns: a point goes through
    // `other` first, then through this.
    FbxMatrix4x4 Multiply(const FbxMatrix4x4& other) const;
    void MultiplyAssign(const FbxMatrix4x4& other);
    FbxMatrix4x4 Transposed() const;
    // Determinant of the upper-left 3x3 part.
    double Determinant3x3() const;
    // Inverse by LU decomposition with partial pivoting; the identity when a
    // pivot is exactly 0.
    FbxMatrix4x4 Inverse() const;
    // The point (x, y, z, 1) transformed and divided by its homogeneous
    // coordinate, w = 1. A point sent to infinity (homogeneous coordinate 0)
    // keeps its undivided coordinates and w = 0.
    FbxVec4d TransformPointProjective(const FbxVec4d& point) const;

    // A view matrix at `eye` whose third axis is the direction; points come
    // out along (side, up, direction) relative to the eye.
    void SetLookDirection(const FbxVec4d& eye, const FbxVec4d& direction, const FbxVec4d& up);
    void SetLookDirectionReversed(const FbxVec4d& eye, const FbxVec4d& direction, const FbxVec4d& up);
    void SetLookAtTarget(const FbxVec4d& eye, const FbxVec4d& target, const FbxVec4d& up);
    void SetLookFromTarget(const FbxVec4d& eye, const FbxVec4d& target, const FbxVec4d& up);

    // Gram-Schmidt factorisation of rows 0 to 2 with shear: translation
    // (m30, m31, m32, 1); scaling and shear (x, y, z written); rotation rows
    // 0 to 2 (row 3 of `rotation` is left as given); sign -1 for a reflection
    // (the rotation then negated, its m33 kept at 1), else 1. An axis of zero
    // length gets scaling 0, a zero rotation row and zero shear.
    void DecomposeElements(FbxVec4d& translation, FbxAffineMatrix& rotation, FbxVec4d& scaling, FbxVec4d& shear,
                           double& sign) const;
    void GetElementsQuaternion(FbxVec4d& translation, FbxQuat& rotation, FbxVec4d& scaling, FbxVec4d& shear,
                               double& sign) const;
    void GetElementsEuler(FbxVec4d& translation, FbxVec4d& euler, FbxVec4d& scaling, FbxVec4d& shear,
                          double& sign) const;

    // With a non-zero tolerance, 1 when an element differs by more than it,
    // else 0; with tolerance 0 a byte-wise three-way comparison (-1, 0, 1).
    int Compare(const FbxMatrix4x4& other, double tolerance) const;
    int CompareAffine(const FbxAffineMatrix& other, double tolerance) const;
    bool operator==(const FbxMatrix4x4& other) const { return Compare(other, 1e-6) == 0; }
    bool operator!=(const FbxMatrix4x4& other) const { return Compare(other, 1e-6) != 0; }
    bool EqualsAffine(const FbxAffineMatrix& other) const { return CompareAffine(other, 1e-6) == 0; }
    bool DiffersFromAffine(const FbxAffineMatrix& other) const { return CompareAffine(other, 1e-6) != 0; }

private:
    double& At(int row, int column) { return mData[row * 4 + column]; }
    double At(int row, int column) const { return mData[row * 4 + column]; }

    double mData[16];
};

} // namespace Tessarine::fbx

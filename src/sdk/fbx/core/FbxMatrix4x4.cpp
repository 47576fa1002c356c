/*
 * Builds, combines, inverts and takes apart 4x4 matrices of doubles kept row after row, where
 * points are row vectors and translation sits in row 3. Translation, rotation and scaling are
 * composed through FbxAffineMatrix and then copied element by element, while the view matrices all
 * come down to one routine that writes the columns. Inversion factorises a copy of the elements
 * and then solves for one column of the result at a time. Decomposition orthogonalises the upper
 * three rows in order, each step relying on the unit rows made before it, and the quaternion and
 * Euler getters read their angles from its result.
 */
#include "sdk/fbx/core/FbxMatrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Tessarine::fbx {

namespace {

using Square = double[4][4];

// LU factorisation in place with partial pivoting (PA = LU, L with a unit
// diagonal below it, U on and above it); `order` records the row that each
// factor row came from. False when a pivot is exactly 0.
bool LuDecompose(Square& a, int (&order)[4])
{
    for (int i = 0; i < 4; ++i) order[i] = i;
    for (int k = 0; k < 4; ++k) {
        // Taking the largest remaining entry of the column as pivot keeps every multiplier below
        // it at magnitude 1 or less, which limits the growth of rounding errors.
        int pivot = k;
        for (int r = k + 1; r < 4; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
        // Only an exact 0 stops here; a tiny pivot such as 1e-300 is accepted, so a nearly
        // singular matrix still gets factors.
        if (a[pivot][k] == 0.0) return false;
        if (pivot != k) {
            // Whole rows are exchanged, including the multipliers already stored left of column k,
            // and the order entries move with them. Otherwise L would no longer match the
            // permutation that LuInverse applies.
            std::swap(a[pivot], a[k]);
            std::swap(order[pivot], order[k]);
        }
        for (int r = k + 1; r < 4; ++r) {
            // The multiplier goes into the place of the element it eliminates, so L and U share
            // one array.
            a[r][k] /= a[k][k];
            for (int c = k + 1; c < 4; ++c) a[r][c] -= a[r][k] * a[k][c];
        }
    }
    return true;
}

// Solves A x = e_j through the factors for each column j of the identity.
void LuInverse(const Square& a, const int (&order)[4], Square& inverse)
{
    for (int j = 0; j < 4; ++j) {
        double x[4];
        for (int i = 0; i < 4; ++i) {
            // The right-hand side is the identity column with its rows permuted like the factors:
            // with order {1, 0, 2, 3}, column 0 has its 1 at i = 1.
            double sum = order[i] == j ? 1.0 : 0.0;
            for (int k = 0; k < i; ++k) sum -= a[i][k] * x[k];
            x[i] = sum;
        }
        // Back substitution runs upwards because x[i] needs the finished values below it. The
        // division relies on non-zero pivots, so the factors must come from an LuDecompose that
        // returned true.
        for (int i = 3; i >= 0; --i) {
            double sum = x[i];
            for (int k = i + 1; k < 4; ++k) sum -= a[i][k] * x[k];
            x[i] = sum / a[i][i];
        }
        for (int i = 0; i < 4; ++i) inverse[i][j] = x[i];
    }
}

// A shear factor relative to an axis scaling; an axis of zero length has no
// shear.
double ShearOver(double amount, double scaling)
{
    if (scaling == 0.0) return 0.0;
    const double shear = amount / scaling;
    // A very small scaling can overflow the quotient; an infinite or NaN result counts as no
    // shear.
    return std::isfinite(shear) ? shear : 0.0;
}

// The tolerance is absolute and applies to each element separately.
int CompareElements(const double* a, const double* b, double tolerance)
{
    if (tolerance == 0.0) {
        // The bytes decide, not the numbers: 0.0 and -0.0 differ, NaNs with the same bits are
        // equal, and the sign of the result says nothing about which matrix has the larger values.
        const int order = std::memcmp(a, b, 16 * sizeof(double));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    // A NaN element counts as different.
    for (int e = 0; e < 16; ++e)
        if (!(std::fabs(a[e] - b[e]) <= tolerance)) return 1;
    return 0;
}

} // namespace

FbxMatrix4x4::FbxMatrix4x4() { AssignIdentity(); }

// Relies on the affine matrix holding sixteen doubles in the same row order.
FbxMatrix4x4::FbxMatrix4x4(const FbxAffineMatrix& affine) { std::memcpy(mData, affine.GetDataConst(), sizeof(mData)); }

FbxMatrix4x4::FbxMatrix4x4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                           double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                           double m32, double m33)
    : mData{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

FbxMatrix4x4::FbxMatrix4x4(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling)
{
    // The elements are uninitialised up to this point; the call assigns all sixteen.
    SetTRS(translation, euler, scaling);
}

FbxMatrix4x4::FbxMatrix4x4(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling)
{
    SetTQS(translation, rotation, scaling);
}

void FbxMatrix4x4::SetTRS(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling)
{
    *this = FbxMatrix4x4(FbxAffineMatrix(translation, euler, scaling));
}

void FbxMatrix4x4::SetTQS(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling)
{
    *this = FbxMatrix4x4(FbxAffineMatrix(translation, rotation, scaling));
}

FbxVec4d FbxMatrix4x4::RowAt(int row) const { return {At(row, 0), At(row, 1), At(row, 2), At(row, 3)}; }

void FbxMatrix4x4::AssignRow(int row, const FbxVec4d& value)
{
    for (int c = 0; c < 4; ++c) At(row, c) = value[c];
}

FbxVec4d FbxMatrix4x4::ColumnAt(int column) const
{
    return {At(0, column), At(1, column), At(2, column), At(3, column)};
}

void FbxMatrix4x4::AssignColumn(int column, const FbxVec4d& value)
{
    for (int r = 0; r < 4; ++r) At(r, column) = value[r];
}

void FbxMatrix4x4::AssignIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) At(r, c) = r == c ? 1.0 : 0.0;
}

// All sixteen elements change sign, m33 included, so the homogeneous coordinate does too and
// TransformPointProjective still gives the same point.
FbxMatrix4x4 FbxMatrix4x4::Negated() const { return MultiplyScalar(-1.0); }

FbxMatrix4x4 FbxMatrix4x4::operator+(const FbxMatrix4x4& other) const
{
    FbxMatrix4x4 result = *this;
    result += other;
    return result;
}

FbxMatrix4x4 FbxMatrix4x4::operator-(const FbxMatrix4x4& other) const
{
    FbxMatrix4x4 result = *this;
    result -= other;
    return result;
}

FbxMatrix4x4& FbxMatrix4x4::operator+=(const FbxMatrix4x4& other)
{
    for (int e = 0; e < 16; ++e) mData[e] += other.mData[e];
    return *this;
}

FbxMatrix4x4& FbxMatrix4x4::operator-=(const FbxMatrix4x4& other)
{
    for (int e = 0; e < 16; ++e) mData[e] -= other.mData[e];
    return *this;
}

FbxMatrix4x4 FbxMatrix4x4::MultiplyScalar(double s) const
{
    FbxMatrix4x4 result = *this;
    result.MultiplyScalarAssign(s);
    return result;
}

void FbxMatrix4x4::MultiplyScalarAssign(double s)
{
    for (double& element : mData) element *= s;
}

FbxMatrix4x4 FbxMatrix4x4::Multiply(const FbxMatrix4x4& other) const
{
    FbxMatrix4x4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            // The other matrix stands on the left of the row-by-column product. If it translates
            // by (1, 0, 0) and this one scales by 2, row 3 becomes (2, 0, 0, 1): the origin is
            // moved first, then scaled.
            for (int k = 0; k < 4; ++k) sum += other.At(r, k) * At(k, c);
            result.At(r, c) = sum;
        }
    return result;
}

// The product is completed in a separate matrix before the assignment, so passing the matrix
// itself squares it correctly.
void FbxMatrix4x4::MultiplyAssign(const FbxMatrix4x4& other) { *this = Multiply(other); }

FbxMatrix4x4 FbxMatrix4x4::Transposed() const
{
    FbxMatrix4x4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result.At(r, c) = At(c, r);
    return result;
}

double FbxMatrix4x4::Determinant3x3() const
{
    return At(0, 0) * (At(1, 1) * At(2, 2) - At(1, 2) * At(2, 1))
           - At(0, 1) * (At(1, 0) * At(2, 2) - At(1, 2) * At(2, 0))
           + At(0, 2) * (At(1, 0) * At(2, 1) - At(1, 1) * At(2, 0));
}

FbxMatrix4x4 FbxMatrix4x4::Inverse() const
{
    FbxMatrix4x4 result;
    Square factors;
    std::memcpy(factors, mData, sizeof(mData));
    int order[4];
    // The result is still the identity here, so an identity returned to the caller can also mean a
    // singular matrix.
    if (!LuDecompose(factors, order)) return result;
    Square inverse;
    LuInverse(factors, order, inverse);
    std::memcpy(result.mData, inverse, sizeof(result.mData));
    return result;
}

FbxVec4d FbxMatrix4x4::TransformPointProjective(const FbxVec4d& point) const
{
    FbxVec4d result;
    // The point's own w is ignored and taken as 1, which adds row 3 in full.
    for (int c = 0; c < 4; ++c) result[c] = point.x * At(0, c) + point.y * At(1, c) + point.z * At(2, c) + At(3, c);
    const double homogeneous = result.w;
    if (homogeneous == 0.0) return result;
    const double w = 1.0 / homogeneous;
    // For example (4, 6, 8) with homogeneous coordinate 2 becomes (2, 3, 4, 1).
    return {result.x * w, result.y * w, result.z * w, 1.0};
}

void FbxMatrix4x4::SetLookDirection(const FbxVec4d& eye, const FbxVec4d& direction, const FbxVec4d& up)
{
    FbxVec4d f = direction;
    f.Normalize();
    // The up vector needs neither unit length nor a right angle to the direction, but it must not
    // be parallel to it, as the cross product is then zero. Direction (0, 0, 1) with up (0, 1, 0)
    // gives the side (1, 0, 0).
    FbxVec4d s = up.CrossProduct(f);
    s.Normalize();
    // Already of unit length, since f and s are perpendicular unit vectors.
    const FbxVec4d u = f.CrossProduct(s);
    // The axes stand in columns so that a row vector is projected onto each of them; the last
    // entry moves the eye to the origin. An eye at (0, 0, -5) looking along +z gets 5 in row 3 of
    // the third column.
    AssignColumn(0, {s.x, s.y, s.z, -s.DotProduct(eye)});
    AssignColumn(1, {u.x, u.y, u.z, -u.DotProduct(eye)});
    AssignColumn(2, {f.x, f.y, f.z, -f.DotProduct(eye)});
    AssignColumn(3, {0.0, 0.0, 0.0, 1.0});
}

void FbxMatrix4x4::SetLookDirectionReversed(const FbxVec4d& eye, const FbxVec4d& direction, const FbxVec4d& up)
{
    SetLookDirection(eye, direction.Negated(), up);
}

void FbxMatrix4x4::SetLookAtTarget(const FbxVec4d& eye, const FbxVec4d& target, const FbxVec4d& up)
{
    SetLookDirection(eye, target - eye, up);
}

// The third axis points from the target to the eye, so the target comes out at a negative third
// coordinate: -5 for an eye 5 units away, where SetLookAtTarget gives +5.
void FbxMatrix4x4::SetLookFromTarget(const FbxVec4d& eye, const FbxVec4d& target, const FbxVec4d& up)
{
    SetLookDirection(eye, eye - target, up);
}

void FbxMatrix4x4::DecomposeElements(FbxVec4d& translation, FbxAffineMatrix& rotation, FbxVec4d& scaling,
                                     FbxVec4d& shear, double& sign) const
{
    translation.Set(At(3, 0), At(3, 1), At(3, 2), 1.0);
    FbxVec4d r0 = RowAt(0);
    FbxVec4d r1 = RowAt(1);
    FbxVec4d r2 = RowAt(2);

    scaling.x = r0.Length();
    r0.Normalize();

    // The part of row 1 along the unit row 0 is removed and kept as shear relative to the y
    // scaling. Rows (2, 0, 0) and (3, 4, 0) give a = 3, scaling 2 and 4, and shear.x = 3 / 4 =
    // 0.75.
    const double a = r0.DotProduct(r1);
    r1 -= r0 * a;
    scaling.y = r1.Length();
    r1.Normalize();
    shear.x = ShearOver(a, scaling.y);

    // Both projections are taken before row 2 changes, against rows that are already perpendicular
    // and normalised.
    const double b = r2.DotProduct(r0);
    const double c = r2.DotProduct(r1);
    r2 -= r0 * b + r1 * c;
    scaling.z = r2.Length();
    r2.Normalize();
    shear.y = ShearOver(b, scaling.z);
    shear.z = ShearOver(c, scaling.z);

    rotation.AssignRow(0, r0);
    rotation.AssignRow(1, r1);
    rotation.AssignRow(2, r2);

    // A reflection goes into the sign; a degenerate basis (a zero axis)
    // reflects nothing.
    const double d = FbxMatrix4x4(rotation).Determinant3x3();
    sign = 1.0;
    if (d < 0.0) {
        sign = -1.0;
        double* data = rotation.GetData();
        // Negating three rows turns the determinant of the 3x3 part positive. Rebuilding that part
        // from scaling, shear and rotation therefore needs the sign as an extra factor. The loop
        // covers element 15 as well, hence its reset to 1.
        for (int e = 0; e < 16; ++e) data[e] = -data[e];
        data[15] = 1.0;
    }
}

void FbxMatrix4x4::GetElementsQuaternion(FbxVec4d& translation, FbxQuat& rotation, FbxVec4d& scaling, FbxVec4d& shear,
                                         double& sign) const
{
    FbxAffineMatrix matrix;
    DecomposeElements(translation, matrix, scaling, shear, sign);
    // Read only after the decomposition has moved a reflection into the sign, because a quaternion
    // cannot express one.
    rotation = matrix.GetQuaternion();
}

void FbxMatrix4x4::GetElementsEuler(FbxVec4d& translation, FbxVec4d& euler, FbxVec4d& scaling, FbxVec4d& shear,
                                    double& sign) const
{
    FbxAffineMatrix matrix;
    DecomposeElements(translation, matrix, scaling, shear, sign);
    euler = matrix.GetRotationEuler();
}

int FbxMatrix4x4::Compare(const FbxMatrix4x4& other, double tolerance) const
{
    return CompareElements(mData, other.mData, tolerance);
}

int FbxMatrix4x4::CompareAffine(const FbxAffineMatrix& other, double tolerance) const
{
    return CompareElements(mData, other.GetDataConst(), tolerance);
}

} // namespace Tessarine::fbx

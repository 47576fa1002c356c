/*
 * Builds, takes apart, combines and inverts affine transforms held as sixteen doubles.
 * SetTranslation, SetRotationEuler and SetScaling split the matrix with the getters and rebuild it
 * through AssignTRS, while the methods on rows and on the rotation part write elements directly.
 * Splitting rests on one sign convention: GetScaling negates all three lengths for left-handed
 * axes, and GetRotationEuler divides by those signed lengths so that a proper rotation is left.
 * The adjustable gimbal threshold is the one piece of state shared between matrices.
 */
#include "sdk/fbx/core/FbxAffineMatrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

constexpr double kDegreeToRadian = 0.017453292519943295;
constexpr double kRadianToDegree = 57.29577951308232;
// Below this length of the first row's (x, y) pair the XYZ extraction is in
// gimbal lock and puts the whole turn about the first axis (module-wide,
// SetEulerGimbalThreshold replaces it).
std::atomic<double> g_eulerGimbalThreshold{0x1p-19};
constexpr double kOrderedGimbalThreshold = 0x1p-48;
// Compared with the absolute determinant, so overall size counts: scaling by 1e-5 on each axis
// (determinant 1e-15) can be inverted, while 1e-6 (1e-18) is treated as singular.
constexpr double kSingularDeterminant = 0x1p-52;

// Matrix axes in the order of the turns. odd marks a permutation that is not cyclic; the ordered
// conversions negate the angles for it, since their formulas are written for a cyclic,
// right-handed sequence.
struct OrderAxes {
    int i;
    int j;
    int k;
    bool odd;
};

constexpr OrderAxes kOrderAxes[6] = {
        {0, 1, 2, false}, {0, 2, 1, true}, {1, 2, 0, false}, {1, 0, 2, true}, {2, 0, 1, false}, {2, 1, 0, true},
};

const OrderAxes& AxesOfOrder(int order) { return kOrderAxes[(order < 0 || order > 5) ? 0 : order]; }

FbxVec4d Xyz(const FbxVec4d& v) { return {v.x, v.y, v.z, 0.0}; }

// Fills the unknown rows of a rotation whose known rows are unit vectors, so
// that the rows stay right-handed (row 2 = row 0 x row 1). A matrix with a
// zero-scale axis keeps its other axes' rotation this way.
void CompleteRotationRows(FbxVec4d (&rows)[3], bool (&known)[3])
{
    int count = int(known[0]) + int(known[1]) + int(known[2]);
    if (count == 3) return;
    if (count == 2) {
        // Taking the two known rows cyclically after k keeps the result right-handed: with row 1
        // missing, it is row 2 x row 0.
        const int k = !known[0] ? 0 : !known[1] ? 1 : 2;
        FbxVec4d missing = Xyz(rows[(k + 1) % 3].CrossProduct(rows[(k + 2) % 3]));
        if (missing.Length() > 0.0) {
            missing.Normalize();
            rows[k] = missing;
            return;
        }
        // Two parallel axes carry only one direction.
        known[(k + 2) % 3] = false;
        count = 1;
    }
    if (count == 1) {
        const int i = known[0] ? 0 : known[1] ? 1 : 2;
        const FbxVec4d& axis = rows[i];
        // The world axis least aligned with the known one, made perpendicular.
        int least = 0;
        for (int c = 1; c < 3; ++c)
            if (std::fabs(axis[c]) < std::fabs(axis[least])) least = c;
        FbxVec4d other;
        other[least] = 1.0;
        // The smallest component of a unit vector is at most about 0.577, so removing the
        // projection cannot leave zero. For axis (1, 0, 0) least becomes 1 and other stays (0, 1,
        // 0).
        other = Xyz(other - axis * axis.DotProduct(other));
        other.Normalize();
        rows[(i + 1) % 3] = other;
        rows[(i + 2) % 3] = Xyz(axis.CrossProduct(other));
        return;
    }
    rows[0] = {1.0, 0.0, 0.0, 0.0};
    rows[1] = {0.0, 1.0, 0.0, 0.0};
    rows[2] = {0.0, 0.0, 1.0, 0.0};
}

} // namespace

FbxAffineMatrix::FbxAffineMatrix(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling)
{
    AssignTRS(translation, euler, scaling);
}

FbxAffineMatrix::FbxAffineMatrix(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling)
{
    // Needed before the parts are written: none of the following steps touches the fourth column.
    SetIdentity();
    SetTranslationRow(translation);
    SetRotationPartFromQuaternion(rotation);
    ScaleRows(scaling);
}

FbxVec4d FbxAffineMatrix::RowAt(int row) const { return {At(row, 0), At(row, 1), At(row, 2), At(row, 3)}; }

FbxVec4d FbxAffineMatrix::ColumnAt(int column) const
{
    return {At(0, column), At(1, column), At(2, column), At(3, column)};
}

void FbxAffineMatrix::AssignRow(int row, const FbxVec4d& value)
{
    for (int c = 0; c < 4; ++c) At(row, c) = value[c];
}

void FbxAffineMatrix::SetTranslationRow(const FbxVec4d& value)
{
    for (int c = 0; c < 3; ++c) At(3, c) = value[c];
}

FbxVec4d FbxAffineMatrix::GetTranslation() const { return {At(3, 0), At(3, 1), At(3, 2), 0.0}; }

// The rows of a mirrored matrix do not tell which axis was flipped, so all three get the sign.
// Rows (-1, 0, 0), (0, 1, 0), (0, 0, 1) give (-1, -1, -1), and GetRotationEuler then reports a
// half turn about X that makes up for it.
FbxVec4d FbxAffineMatrix::GetScaling() const
{
    FbxVec4d scaling(RowAt(0).Length(), RowAt(1).Length(), RowAt(2).Length(), 0.0);
    if (!HasPositiveDeterminant()) scaling = Xyz(scaling.Negated());
    return scaling;
}

FbxVec4d FbxAffineMatrix::GetRotationEuler() const
{
    // Each axis row divided by its signed scaling. An axis of zero scale has
    // no direction of its own; it is rebuilt from the others so that the
    // angles stay finite and the matrix recomposes from them.
    const FbxVec4d scaling = GetScaling();
    FbxVec4d rows[3];
    bool known[3] = {false, false, false};
    for (int r = 0; r < 3; ++r) {
        if (scaling[r] == 0.0) continue;
        rows[r] = Xyz(RowAt(r) / scaling[r]);
        // A row with a NaN or infinite element stays unknown and is rebuilt like an axis of zero
        // scale.
        known[r] = std::isfinite(rows[r].x) && std::isfinite(rows[r].y) && std::isfinite(rows[r].z);
    }
    CompleteRotationRows(rows, known);
    FbxAffineMatrix rotation;
    for (int r = 0; r < 3; ++r) rotation.AssignRow(r, rows[r]);
    return rotation.GetRotationPartEuler();
}

// Goes by way of the Euler angles because GetRotationPartQuaternion needs unit rows; that route
// takes out scaling and mirroring first.
FbxQuat FbxAffineMatrix::GetQuaternion() const
{
    FbxAffineMatrix rotation;
    rotation.SetRotationPartFromEuler(GetRotationEuler());
    return rotation.GetRotationPartQuaternion();
}

void FbxAffineMatrix::AssignTRS(const FbxVec4d& translation, const FbxVec4d& euler, const FbxVec4d& scaling)
{
    FbxAffineMatrix rotation;
    rotation.SetRotationPartFromEuler(euler);
    AssignTRSParts(translation, rotation, scaling);
}

void FbxAffineMatrix::AssignTRSParts(const FbxVec4d& translation, const FbxAffineMatrix& rotation,
                                     const FbxVec4d& scaling)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) At(r, c) = rotation.At(r, c) * scaling[r];
        At(r, 3) = 0.0;
    }
    AssignRow(3, {translation.x, translation.y, translation.z, 1.0});
}

// Splits and recomposes the whole matrix, so the 3x3 part is rewritten as a rotation with scaled
// rows: axes that were not perpendicular come out perpendicular. SetTranslationRow changes row 3
// alone.
void FbxAffineMatrix::SetTranslation(const FbxVec4d& translation)
{
    AssignTRS(translation, GetRotationEuler(), GetScaling());
}

void FbxAffineMatrix::SetRotationEuler(const FbxVec4d& euler) { AssignTRS(GetTranslation(), euler, GetScaling()); }

void FbxAffineMatrix::SetRotationQuaternion(const FbxQuat& rotation)
{
    FbxAffineMatrix pure;
    pure.SetRotationPartFromQuaternion(rotation);
    SetRotationEuler(pure.GetRotationPartEuler());
}

void FbxAffineMatrix::SetScaling(const FbxVec4d& scaling) { AssignTRS(GetTranslation(), GetRotationEuler(), scaling); }

void FbxAffineMatrix::SetTQS(const FbxVec4d& translation, const FbxQuat& rotation, const FbxVec4d& scaling)
{
    SetRotationPartFromQuaternion(rotation);
    ScaleRows(scaling);
    // Must come last: it reads back the rotation and scaling just written, and its rebuild also
    // resets the fourth column.
    SetTranslation(translation);
}

bool FbxAffineMatrix::HasPositiveDeterminant() const
{
    // A zero determinant counts as positive, so a flattened matrix keeps unsigned lengths in
    // GetScaling.
    return Xyz(RowAt(0)).CrossProduct(RowAt(1)).DotProduct(RowAt(2)) >= 0.0;
}

void FbxAffineMatrix::SetRotationPartFromEuler(const FbxVec4d& euler)
{
    const double x = euler.x * kDegreeToRadian;
    const double y = euler.y * kDegreeToRadian;
    const double z = euler.z * kDegreeToRadian;
    const double cx = std::cos(x), sx = std::sin(x);
    const double cy = std::cos(y), sy = std::sin(y);
    const double cz = std::cos(z), sz = std::sin(z);
    At(0, 0) = cy * cz;
    At(0, 1) = cy * sz;
    At(0, 2) = -sy;
    At(1, 0) = sx * sy * cz - cx * sz;
    At(1, 1) = sx * sy * sz + cx * cz;
    At(1, 2) = sx * cy;
    At(2, 0) = cx * sy * cz + sx * sz;
    At(2, 1) = cx * sy * sz - sx * cz;
    At(2, 2) = cx * cy;
}

void SetEulerGimbalThreshold(double threshold)
{
    g_eulerGimbalThreshold.store(threshold, std::memory_order_relaxed);
}

double GetEulerGimbalThreshold()
{
    return g_eulerGimbalThreshold.load(std::memory_order_relaxed);
}

FbxVec4d FbxAffineMatrix::GetRotationPartEuler() const
{
    // For a rotation, q is the size of the cosine of the Y angle. As it nears 0, the X and Z turns
    // act about the same line and only their combination can be read, so z is set to 0: angles
    // (30, 90, 10) come back as (20, 90, 0).
    const double q = std::sqrt(At(0, 0) * At(0, 0) + At(0, 1) * At(0, 1));
    double x;
    double z;
    if (q > g_eulerGimbalThreshold.load(std::memory_order_relaxed)) {
        x = std::atan2(At(1, 2), At(2, 2));
        z = std::atan2(At(0, 1), At(0, 0));
    } else {
        x = std::atan2(-At(2, 1), At(1, 1));
        z = 0.0;
    }
    const double y = std::atan2(-At(0, 2), q);
    return {x * kRadianToDegree, y * kRadianToDegree, z * kRadianToDegree, 0.0};
}

void FbxAffineMatrix::SetRotationPartFromQuaternion(const FbxQuat& rotation)
{
    const double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    const double n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length lets the quaternion have a length other than 1: (0, 0, 2, 2)
    // gives n = 8, s = 0.25 and row 0 = (0, 1, 0), a quarter turn about Z.
    const double s = n == 0.0 ? 0.0 : 2.0 / n;
    At(0, 0) = 1.0 - s * (y * y + z * z);
    At(0, 1) = s * (x * y + w * z);
    At(0, 2) = s * (x * z - w * y);
    At(1, 0) = s * (x * y - w * z);
    At(1, 1) = 1.0 - s * (x * x + z * z);
    At(1, 2) = s * (y * z + w * x);
    At(2, 0) = s * (x * z + w * y);
    At(2, 1) = s * (y * z - w * x);
    At(2, 2) = 1.0 - s * (x * x + y * y);
}

FbxQuat FbxAffineMatrix::GetRotationPartQuaternion() const
{
    FbxQuat result;
    const double trace = At(0, 0) + At(1, 1) + At(2, 2);
    // A positive trace means w is large enough to divide by; the identity gives trace 3, r = 2 and
    // w = 1.
    if (trace > 0.0) {
        const double r = std::sqrt(trace + 1.0);
        const double f = 0.5 / r;
        result.Set((At(1, 2) - At(2, 1)) * f, (At(2, 0) - At(0, 2)) * f, (At(0, 1) - At(1, 0)) * f, r / 2.0);
        return result;
    }
    // Otherwise the largest diagonal element picks the component to solve first, which keeps r
    // well above 0. A half turn about X has the diagonal (1, -1, -1), so i = 0, r = 2, x = 1 and w
    // = 0.
    int i = 0;
    if (At(2, 2) > std::max(At(0, 0), At(1, 1))) i = 2;
    else if (At(0, 0) < At(1, 1)) i = 1;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double r = std::sqrt(At(i, i) - At(j, j) - At(k, k) + 1.0);
    const double f = 0.5 / r;
    result[i] = r / 2.0;
    result.w = (At(j, k) - At(k, j)) * f;
    result[j] = (At(i, j) + At(j, i)) * f;
    result[k] = (At(i, k) + At(k, i)) * f;
    return result;
}

void FbxAffineMatrix::SetRotationOrdered(const FbxVec4d& euler, int order)
{
    const OrderAxes& axes = AxesOfOrder(order);
    // Order 1 (XZY) has i = 0, j = 2, k = 1 and is odd: a first angle of 90 enters as -90, which
    // makes At(k, j), here At(1, 2), equal to 1, just as SetRotationPartFromEuler does for x = 90.
    const double sign = axes.odd ? -1.0 : 1.0;
    const double a = sign * euler.x * kDegreeToRadian;
    const double b = sign * euler.y * kDegreeToRadian;
    const double c = sign * euler.z * kDegreeToRadian;
    const double ci = std::cos(a), si = std::sin(a);
    const double cj = std::cos(b), sj = std::sin(b);
    const double ch = std::cos(c), sh = std::sin(c);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    const int i = axes.i, j = axes.j, k = axes.k;
    SetIdentity();
    At(i, i) = cj * ch;
    At(i, j) = cj * sh;
    At(i, k) = -sj;
    At(j, i) = sj * sc - cs;
    At(j, j) = sj * ss + cc;
    At(j, k) = cj * si;
    At(k, i) = sj * cc + ss;
    At(k, j) = sj * cs - sc;
    At(k, k) = cj * ci;
}

FbxVec4d FbxAffineMatrix::GetRotationOrdered(int order) const
{
    const OrderAxes& axes = AxesOfOrder(order);
    const int i = axes.i, j = axes.j, k = axes.k;
    const double q = std::sqrt(At(i, i) * At(i, i) + At(i, j) * At(i, j));
    double x;
    double z;
    if (q > kOrderedGimbalThreshold) {
        x = std::atan2(At(j, k), At(k, k));
        z = std::atan2(At(i, j), At(i, i));
    } else {
        x = std::atan2(-At(k, j), At(j, j));
        z = 0.0;
    }
    const double y = std::atan2(-At(i, k), q);
    // The extraction matches GetRotationPartEuler with the axes renamed; this sign undoes the
    // negation SetRotationOrdered applies for odd orders.
    const double sign = axes.odd ? -kRadianToDegree : kRadianToDegree;
    return {x * sign, y * sign, z * sign, 0.0};
}

void FbxAffineMatrix::PreRotateEuler(const FbxVec4d& euler)
{
    FbxAffineMatrix rotation;
    rotation.SetRotationPartFromEuler(euler);
    // The loops overwrite this matrix while they still need its old values, hence the copy.
    FbxAffineMatrix part = *this;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += rotation.At(r, k) * part.At(k, c);
            At(r, c) = sum;
        }
}

void FbxAffineMatrix::ScaleRows(const FbxVec4d& scaling)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) At(r, c) *= scaling[r];
}

// If this matrix moves by (1, 0, 0) and other scales by 2, the point (1, 0, 0) goes to (2, 0, 0)
// and then to (3, 0, 0). The fourth columns are not read. The result is built apart from both
// inputs, so a matrix may be multiplied by itself.
FbxAffineMatrix FbxAffineMatrix::Multiply(const FbxAffineMatrix& other) const
{
    const FbxAffineMatrix& a = *this;
    const FbxAffineMatrix& b = other;
    FbxAffineMatrix result;
    // Row by row, each sum in the order k = 0, 1, 2 (row 3 starts from a's translation).
    for (int r = 0; r < 4; ++r) {
        const double b0 = b.At(r, 0), b1 = b.At(r, 1), b2 = b.At(r, 2);
        for (int c = 0; c < 3; ++c) {
            double sum = r == 3 ? a.At(3, c) : 0.0;
            sum += b0 * a.At(0, c);
            sum += b1 * a.At(1, c);
            sum += b2 * a.At(2, c);
            result.At(r, c) = sum;
        }
    }
    return result;
}

void FbxAffineMatrix::MultiplyAssign(const FbxAffineMatrix& other) { *this = Multiply(other); }

FbxVec4d FbxAffineMatrix::TransformPoint(const FbxVec4d& point) const
{
    FbxVec4d result;
    for (int c = 0; c < 3; ++c) result[c] = point.x * At(0, c) + point.y * At(1, c) + point.z * At(2, c) + At(3, c);
    result.w = point.w;
    return result;
}

FbxVec4d FbxAffineMatrix::RotateEuler(const FbxVec4d& euler) const
{
    FbxAffineMatrix rotation;
    rotation.SetRotationPartFromEuler(euler);
    return Multiply(rotation).GetRotationEuler();
}

FbxQuat FbxAffineMatrix::RotateQuaternion(const FbxQuat& rotation) const
{
    return GetRotationPartQuaternion().Product(rotation);
}

// The signs follow GetScaling: on an identity matrix, (-2, 3, 4) comes back as (-2, -3, -4).
FbxVec4d FbxAffineMatrix::ScaleVector(const FbxVec4d& scaling) const
{
    FbxAffineMatrix scale;
    scale.ScaleRows(scaling);
    return Multiply(scale).GetScaling();
}

FbxAffineMatrix FbxAffineMatrix::Inverse() const
{
    FbxAffineMatrix result;
    const double c00 = At(1, 1) * At(2, 2) - At(1, 2) * At(2, 1);
    const double c01 = At(1, 2) * At(2, 0) - At(1, 0) * At(2, 2);
    const double c02 = At(1, 0) * At(2, 1) - At(1, 1) * At(2, 0);
    const double d = At(0, 0) * c00 + At(0, 1) * c01 + At(0, 2) * c02;
    // The negated test also catches a NaN determinant, for which the comparison is false.
    if (!(std::fabs(d) > kSingularDeterminant)) return result;
    const double inv = 1.0 / d;
    result.At(0, 0) = c00 * inv;
    result.At(1, 0) = c01 * inv;
    result.At(2, 0) = c02 * inv;
    result.At(0, 1) = (At(0, 2) * At(2, 1) - At(0, 1) * At(2, 2)) * inv;
    result.At(1, 1) = (At(0, 0) * At(2, 2) - At(0, 2) * At(2, 0)) * inv;
    result.At(2, 1) = (At(0, 1) * At(2, 0) - At(0, 0) * At(2, 1)) * inv;
    result.At(0, 2) = (At(0, 1) * At(1, 2) - At(0, 2) * At(1, 1)) * inv;
    result.At(1, 2) = (At(0, 2) * At(1, 0) - At(0, 0) * At(1, 2)) * inv;
    result.At(2, 2) = (At(0, 0) * At(1, 1) - At(0, 1) * At(1, 0)) * inv;
    // Row 3 is the negated translation carried through the inverted 3x3 part, so it has to wait
    // until that part is complete.
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) sum += At(3, k) * result.At(k, c);
        result.At(3, c) = -sum;
    }
    return result;
}

bool FbxAffineMatrix::IsFinite() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(At(r, c))) return false;
    return true;
}

bool FbxAffineMatrix::TryInverse(FbxAffineMatrix& inverse) const
{
    // Reset before this matrix is read, so `inverse` must be a different object.
    inverse.SetIdentity();
    if (!IsFinite()) return false;
    // Worked out here as well because Inverse answers the identity for a singular matrix, which
    // looks the same as the true inverse of an identity.
    const double d = At(0, 0) * (At(1, 1) * At(2, 2) - At(1, 2) * At(2, 1))
                     + At(0, 1) * (At(1, 2) * At(2, 0) - At(1, 0) * At(2, 2))
                     + At(0, 2) * (At(1, 0) * At(2, 1) - At(1, 1) * At(2, 0));
    if (!(std::fabs(d) > kSingularDeterminant)) return false;
    const FbxAffineMatrix result = Inverse();
    if (!result.IsFinite()) return false;
    inverse = result;
    return true;
}

// The fourth column takes part, so a translation ends up there and row 3 of an affine matrix
// becomes (0, 0, 0, 1).
FbxAffineMatrix FbxAffineMatrix::Transposed() const
{
    FbxAffineMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result.At(r, c) = At(c, r);
    return result;
}

FbxAffineMatrix FbxAffineMatrix::Negated() const
{
    FbxAffineMatrix result;
    for (int e = 0; e < 16; ++e) result.mData[e] = -mData[e];
    return result;
}

FbxAffineMatrix FbxAffineMatrix::MultiplyScalar(double s) const
{
    FbxAffineMatrix result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) result.At(r, c) = At(r, c) * s;
    return result;
}

FbxAffineMatrix FbxAffineMatrix::DivideScalar(double s) const
{
    FbxAffineMatrix result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) result.At(r, c) = At(r, c) / s;
    return result;
}

void FbxAffineMatrix::MultiplyScalarAssign(double s)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) At(r, c) *= s;
}

// Multiplies by the reciprocal, so the last bits can differ from DivideScalar, which divides each
// element.
void FbxAffineMatrix::DivideScalarAssign(double s) { MultiplyScalarAssign(1.0 / s); }

// GetQuaternion strips the scaling from both sides, and neither translation is carried over.
FbxAffineMatrix FbxAffineMatrix::SlerpRotation(const FbxAffineMatrix& other, double t) const
{
    FbxAffineMatrix result;
    result.SetRotationPartFromQuaternion(GetQuaternion().Slerp(other.GetQuaternion(), t));
    return result;
}

int FbxAffineMatrix::Compare(const FbxAffineMatrix& other, double tolerance) const
{
    // The bytes decide here: 0.0 and -0.0 differ, identical NaN patterns match, and the sign of
    // the result is not a numeric order.
    if (tolerance == 0.0) {
        const int order = std::memcmp(mData, other.mData, sizeof(mData));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    // A NaN element counts as different.
    for (int e = 0; e < 16; ++e)
        if (!(std::fabs(mData[e] - other.mData[e]) <= tolerance)) return 1;
    return 0;
}

bool FbxAffineMatrix::IsIdentity(double tolerance) const { return Compare(FbxAffineMatrix(), tolerance) == 0; }

} // namespace Tessarine::fbx

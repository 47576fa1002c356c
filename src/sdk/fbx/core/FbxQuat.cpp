/*
 * Implements quaternion arithmetic with the vector part in x, y, z and the scalar part in w;
 * angles enter and leave in degrees. The in-place operators build a complete result before
 * assigning it, so an operand may be the object itself. Rotations are built from an axis and
 * angle, from three angles or from two vectors, and ToTwistSwingAngles undoes the three-angle
 * form. Interpolation and the arc setters leave their results unnormalized, so a caller needing
 * unit length calls Normalize.
 */
#include "sdk/fbx/core/FbxQuat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Tessarine::fbx {

namespace {

constexpr double kHalfDegreeToRadian = 0.017453292519943295 * 0.5;
constexpr double kHalfEulerDegreeToRadian = 0.008726646259971648;
constexpr double kSlerpEpsilon = 1e-6;
constexpr double kDoubleEpsilon = 0x1p-52;
// The twist-swing decomposition's thresholds are single-precision 1e-6.
constexpr double kTwistEpsilon = static_cast<double>(1e-6f);
// Turns a half angle in radians into the full angle in degrees: pi/4 gives 90.
constexpr double kDoubledHalfRadianToDegree = 114.59155902616465;

int ByteCompare(const void* a, const void* b, std::size_t size)
{
    const int result = std::memcmp(a, b, size);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

} // namespace

FbxQuat FbxQuat::ConstructAxisAngle(const FbxVec4d& axis, double degrees)
{
    FbxQuat quat;
    const double axisXyz[3] = {axis.x, axis.y, axis.z};
    quat.SetAxisAngle(axisXyz, degrees);
    return quat;
}

// The axis must have unit length for the angle to hold, because Normalize rescales w as well. With
// axis (0, 0, 2) and 90 degrees the result is about (0, 0, 0.894, 0.447), a turn of about 127
// degrees.
void FbxQuat::SetAxisAngle(const double (&axis)[3], double degrees)
{
    const double half = degrees * kHalfDegreeToRadian;
    const double s = std::sin(half);
    Set(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half));
    Normalize();
}

FbxQuat FbxQuat::ConstructFromEuler(double xDegrees, double yDegrees, double zDegrees)
{
    const double hx = xDegrees * kHalfEulerDegreeToRadian;
    const double hy = yDegrees * kHalfEulerDegreeToRadian;
    const double hz = zDegrees * kHalfEulerDegreeToRadian;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    // This is the product of a swing (0, sy, sz, cy * cz) and a twist (sx, 0, 0, cx), so the turn
    // about x applies first. The swing's squared length is 1 + sy² * sz², hence the Normalize: for
    // y = z = 90 degrees it is 1.25.
    FbxQuat quat(sx * cy * cz, cx * sy + sx * sz, cx * sz - sx * sy, cx * cy * cz);
    quat.Normalize();
    return quat;
}

void FbxQuat::Set(double qx, double qy, double qz, double qw)
{
    x = qx;
    y = qy;
    z = qz;
    w = qw;
}

double& FbxQuat::operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

double FbxQuat::operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

FbxQuat FbxQuat::AddScalar(double s) const { return {x, y, z, w + s}; }

FbxQuat FbxQuat::SubtractScalar(double s) const { return {x, y, z, w - s}; }

void FbxQuat::AddScalarInPlace(double s) { w += s; }

void FbxQuat::SubtractScalarInPlace(double s) { w -= s; }

FbxQuat FbxQuat::Scale(double s) const { return {x * s, y * s, z * s, w * s}; }

FbxQuat FbxQuat::DivideScalar(double s) const { return Scale(1.0 / s); }

void FbxQuat::ScaleInPlace(double s) { *this = Scale(s); }

void FbxQuat::DivideScalarInPlace(double s) { *this = DivideScalar(s); }

FbxQuat FbxQuat::Negate() const { return {-x, -y, -z, -w}; }

FbxQuat FbxQuat::Add(const FbxQuat& other) const { return {x + other.x, y + other.y, z + other.z, w + other.w}; }

FbxQuat FbxQuat::Subtract(const FbxQuat& other) const { return {x - other.x, y - other.y, z - other.z, w - other.w}; }

void FbxQuat::AddInPlace(const FbxQuat& other) { *this = Add(other); }

void FbxQuat::SubtractInPlace(const FbxQuat& other) { *this = Subtract(other); }

// The Hamilton product, in which order matters: (1, 0, 0, 0) times (0, 1, 0, 0) is (0, 0, 1, 0),
// and swapping the operands negates it.
FbxQuat FbxQuat::Product(const FbxQuat& other) const
{
    const FbxQuat& a = *this;
    const FbxQuat& b = other;
    return {a.x * b.w + a.w * b.x + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void FbxQuat::MultiplyInPlace(const FbxQuat& other) { *this = Product(other); }

// Multiplies by the inverse on the right. A zero divisor has a zero inverse, so the quotient is
// zero.
FbxQuat FbxQuat::Divide(const FbxQuat& other) const
{
    FbxQuat inverse = other;
    inverse.Inverse();
    return Product(inverse);
}

void FbxQuat::DivideInPlace(const FbxQuat& other) { *this = Divide(other); }

double FbxQuat::DotProduct(const FbxQuat& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }

double FbxQuat::Length() const { return std::sqrt(DotProduct(*this)); }

void FbxQuat::Normalize()
{
    // A zero quaternion has no direction: it stays zero rather than
    // becoming four NaNs.
    const double length = Length();
    if (length == 0.0) return;
    Set(x / length, y / length, z / length, w / length);
}

void FbxQuat::Conjugate()
{
    x = -x;
    y = -y;
    z = -z;
}

void FbxQuat::Inverse()
{
    const double n = DotProduct(*this);
    if (n == 0.0) {
        Set(0.0, 0.0, 0.0, 0.0);
        return;
    }
    // Dividing by the squared length, not the length, makes the product with the original 1: (0,
    // 0, 0, 2) becomes (0, 0, 0, 0.5).
    if (n != 1.0) ScaleInPlace(1.0 / n);
    Conjugate();
}

FbxQuat FbxQuat::Slerp(const FbxQuat& other, double t) const
{
    const FbxQuat& a = *this;
    const FbxQuat& b = other;
    // For unit quaternions this is the cosine of the angle between them, which the thresholds
    // below rely on.
    double k = a.DotProduct(b);
    if (k + 1.0 > kSlerpEpsilon) {
        // A quaternion and its negation are the same rotation, so a negative cosine is made
        // positive and the target's weight negated. A cosine of -0.5 thus gives an arc of 60
        // degrees instead of 120, ending at the negated target.
        const bool flip = k < 0.0;
        if (flip) k = -k;
        double s0;
        double s1;
        if (1.0 - k > kSlerpEpsilon) {
            const double theta = std::acos(std::clamp(k, -1.0, 1.0));
            const double sinTheta = std::sin(theta);
            s0 = std::sin((1.0 - t) * theta) / sinTheta;
            s1 = std::sin(t * theta) / sinTheta;
        } else {
            // Nearly equal inputs would divide by a sine close to 0, so the weights are linear
            // here.
            s0 = 1.0 - t;
            s1 = t;
        }
        if (flip) s1 = -s1;
        return {a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1};
    }
    // Opposite quaternions: the identity and its negation name one rotation,
    // so the target is taken as it is; any other pair turns through the
    // perpendicular quaternion (-y, x, -w, z).
    if (std::fabs(a.w + b.w) < kDoubleEpsilon && std::fabs(a.w - 1.0) < kDoubleEpsilon
        && std::fabs(a.x) < kDoubleEpsilon && std::fabs(a.y) < kDoubleEpsilon && std::fabs(a.z) < kDoubleEpsilon)
        return b;
    // At t = 0 the weights are 1 and 0, giving the start; at 0.5 they are 0 and 1, giving the
    // perpendicular; at 1 they are -1 and 0, giving the negated start, which is the target.
    const double p0 = std::sin((0.5 - t) * std::numbers::pi);
    const double p1 = std::sin(t * std::numbers::pi);
    return {a.x * p0 - a.y * p1, a.y * p0 + a.x * p1, a.z * p0 - a.w * p1, a.w * p0 + a.z * p1};
}

void FbxQuat::SetShortestArc(const FbxVec4d& a, const FbxVec4d& b)
{
    const FbxVec4d cross = a.CrossProduct(b);
    // With an angle θ between the vectors, the vector part scales with sin θ and w with 1 + cos θ,
    // whose ratio is tan(θ/2). The x and y unit vectors give (0, 0, 1, 1), a quarter turn about z
    // before normalizing.
    Set(cross.x, cross.y, cross.z, a.DotProduct(b) + a.Length() * b.Length());
}

void FbxQuat::ToTwistSwingAngles(FbxVec4d& angles) const
{
    FbxQuat n = *this;
    n.Normalize();
    // The image of the x axis under the rotation.
    const double vx = 1.0 - 2.0 * (n.y * n.y + n.z * n.z);
    const double vy = 2.0 * (n.w * n.z + n.x * n.y);
    const double vz = 2.0 * (n.z * n.x - n.w * n.y);
    // The swing taking x onto that image, as a quaternion (0, -vz, vy, 1 + vx).
    FbxQuat u(0.0, -vz, vy, 1.0 + vx);
    u.Normalize();
    const double s = u.y * u.y * u.z * u.z;
    double k = 1.0;
    // Recovers the length that ConstructFromEuler divided out of the swing. For y = z = 90
    // degrees, s is 0.16 and k is sqrt(1.25), so u.y * k is again sin 45°. For tiny s, k tends to
    // 1 and the division is skipped.
    if (s > kTwistEpsilon) k = std::sqrt((1.0 - std::sqrt(std::max(0.0, 1.0 - 4.0 * s))) * (0.5 / s));
    double twist = std::numbers::pi / 2.0;
    // With w near 0 the quotient is unusable, and the twist stays at a half angle of pi/2,
    // reported as 180 degrees.
    if (std::fabs(n.w) > kTwistEpsilon) twist = std::atan(n.x / n.w);
    angles.Set(twist * kDoubledHalfRadianToDegree, std::asin(u.y * k) * kDoubledHalfRadianToDegree,
               std::asin(u.z * k) * kDoubledHalfRadianToDegree, 0.0);
}

int FbxQuat::Differs(const FbxQuat& other, double tolerance) const
{
    // Zero tolerance compares bytes, so 0.0 and -0.0 differ, and the sign of the result is byte
    // order, not numeric order.
    if (tolerance == 0.0) return ByteCompare(this, &other, sizeof(FbxQuat));
    // The negated test makes a NaN component count as different.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs((*this)[i] - other[i]) <= tolerance)) return 1;
    return 0;
}

void FbxQuat::SetFromTwoVectors(const FbxVec4d& u, const FbxVec4d& v)
{
    const FbxVec4d axis = u.CrossProduct(v);
    // Opposite vectors of equal length cancel in every component and leave the zero quaternion,
    // which Normalize keeps as zero.
    Set(axis.x, axis.y, axis.z, u.DotProduct(v) + u.Length() * v.Length());
}

} // namespace Tessarine::fbx

/*
 * Converts between Euler angles and matrices, picks the angle triple closest to an earlier one,
 * combines and inverts matrices, and steps a small random sequence. HPBToMatrix and MatrixToHPB
 * are counterparts: the second reads its angles from the very matrix elements the first fills, so
 * a sign or order changed in one must be changed in the other. GetOptimalAngle works on angles
 * alone and can follow a decomposition to keep successive results from jumping. The matrix
 * functions build on MatrixApplyAxes, which leaves out the offset. Only GeRandom carries state
 * from call to call.
 */
#include "sdk/c4dfile/Rotation.h"

#include <cmath>

namespace Tessarine::c4dfile
{

namespace
{

constexpr double kRotationPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kRotationPi;
// Below this |cos| of the middle angle the decomposition treats the matrix
// as gimbal locked.
constexpr double kGimbalCos = 0.005;

// Returns a zero vector unchanged, since dividing by its length would fill the matrix with NaN.
GeVector RotationNormalised(const GeVector& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0) return v;
    return GeVector(v.x / length, v.y / length, v.z / length);
}

double RotationDot(const GeVector& a, const GeVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

GeVector RotationCross(const GeVector& a, const GeVector& b)
{
    return GeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// acos clamped: 0 at and above 1, pi at and below -1.
double SafeAcos(double x)
{
    if (x >= 1.0) return 0.0;
    if (x <= -1.0) return kRotationPi;
    return std::acos(x);
}

// Heading, pitch and bank; heading and bank in [0, 2 pi).
GeVector DecomposeHPB(const GeVector& X, const GeVector& Z)
{
    // f is the length of the third axis projected on the xz plane, which equals the cosine of the
    // pitch. Near 0 the axis points straight up or down and heading and bank turn about the same
    // line, so heading is set to 0 and bank takes the whole turn.
    const double f = std::sqrt(Z.x * Z.x + Z.z * Z.z);
    if (f < 1e-5) {
        const double pitch = Z.y > 0.0 ? kRotationPi / 2.0 : -kRotationPi / 2.0;
        // acos covers only 0 to pi. The sign of X.z, read together with the pitch direction, tells
        // whether the bank lies in the other half turn.
        double bank = SafeAcos(X.x);
        if ((Z.y > 0.0 && X.z < 0.0) || (Z.y <= 0.0 && X.z > 0.0)) bank = kTwoPi - bank;
        return GeVector(0.0, pitch, bank);
    }
    const double k = Z.x / f;
    double heading = 0.0;
    // asin alone covers half a turn, so the sign of Z.z selects the half. For a heading of 3 pi /
    // 4 with no pitch, Z is (-0.707, 0, -0.707): k = -0.707, asin gives -pi / 4, and adding pi
    // restores 3 pi / 4. The limits on k absorb rounding beyond 1.
    if (Z.z > 0.0) {
        heading = k >= 1.0 ? -kRotationPi / 2.0 : (k <= -1.0 ? kRotationPi / 2.0 : -std::asin(k));
    } else {
        heading = (k >= 1.0 ? kRotationPi / 2.0 : (k <= -1.0 ? -kRotationPi / 2.0 : std::asin(k))) + kRotationPi;
    }
    if (heading < 0.0) heading += kTwoPi;
    const double pitch = std::atan(Z.y / f);
    // With the heading known, this product is the cosine of the bank. X.y is minus cos(pitch)
    // times sin(bank), so a positive X.y means a bank beyond pi.
    const double q = std::cos(heading) * X.x + std::sin(heading) * X.z;
    double bank = SafeAcos(q);
    if (X.y > 0.0) bank = kTwoPi - bank;
    return GeVector(heading, pitch, bank);
}

// Moves each component by whole turns into [-pi, pi) around the reference;
// `distance` gets the summed absolute moves.
GeVector NearestTurn(const GeVector& reference, const GeVector& v, double& distance)
{
    // Takes the fractional part of the turns, which also works for negative differences, then
    // folds the upper half down. From 0 to 3 pi / 2 is 0.75 turns, so delta becomes -pi / 2 and
    // the distance grows by pi / 2. A difference of exactly pi becomes -pi.
    auto move = [&](double previous, double candidate) {
        double turns = (candidate - previous) / kTwoPi;
        double delta = (turns - std::floor(turns)) * kTwoPi;
        if (delta >= kRotationPi) delta -= kTwoPi;
        distance += std::fabs(delta);
        return previous + delta;
    };
    distance = 0.0;
    const double x = move(reference.x, v.x);
    const double y = move(reference.y, v.y);
    const double z = move(reference.z, v.z);
    return GeVector(x, y, z);
}

} // namespace

// Rounding can leave a normalised component slightly above 1, where std::asin would return NaN.
double SafeAsin(double x)
{
    if (x >= 1.0) return kRotationPi / 2.0;
    if (x <= -1.0) return -kRotationPi / 2.0;
    return std::asin(x);
}

// Writes out the product of the three rotations for each order, with the offset left at zero. For
// order 6 and angles (pi / 2, 0, 0) the exchange gives x = 0 and y = pi / 2, so axis3 becomes (-1,
// 0, 0) up to rounding: a positive heading turns the z axis towards -x.
GeMatrix HPBToMatrix(const GeVector& angles, int32_t order)
{
    if (angles.x == 0.0 && angles.y == 0.0 && angles.z == 0.0) return GeMatrix();
    double x = angles.x;
    double y = angles.y;
    const double z = angles.z;
    // Heading-pitch-bank is order 3 with the first two angles exchanged.
    if (order == kRotationOrderHPB) {
        // Must happen before the sines and cosines are taken, as order 6 then shares the formulas
        // of order 3.
        x = angles.y;
        y = angles.x;
    }
    const double sx = std::sin(x), cx = std::cos(x);
    const double sy = std::sin(y), cy = std::cos(y);
    const double sz = std::sin(z), cz = std::cos(z);
    GeMatrix m;
    switch (order) {
    case 0:
        m.axis1 = GeVector(sx * sy * sz + cy * cz, sx * sy * cz - cy * sz, cx * sy);
        m.axis2 = GeVector(cx * sz, cx * cz, -sx);
        m.axis3 = GeVector(sx * cy * sz - sy * cz, sx * cy * cz + sy * sz, cx * cy);
        break;
    case 1:
        m.axis1 = GeVector(cy * cz, sx * sy - cx * cy * sz, sx * cy * sz + cx * sy);
        m.axis2 = GeVector(sz, cx * cz, -sx * cz);
        m.axis3 = GeVector(-sy * cz, cx * sy * sz + sx * cy, cx * cy - sx * sy * sz);
        break;
    case 2:
        m.axis1 = GeVector(cy * cz, sx * sy * cz - cx * sz, sx * sz + cx * sy * cz);
        m.axis2 = GeVector(cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz);
        m.axis3 = GeVector(-sy, sx * cy, cx * cy);
        break;
    case 4:
        m.axis1 = GeVector(cy * cz, -sz, sy * cz);
        m.axis2 = GeVector(cx * cy * sz + sx * sy, cx * cz, cx * sy * sz - sx * cy);
        m.axis3 = GeVector(sx * cy * sz - cx * sy, sx * cz, sx * sy * sz + cx * cy);
        break;
    case 5:
        m.axis1 = GeVector(cy * cz, -cy * sz, sy);
        m.axis2 = GeVector(sx * sy * cz + cx * sz, cx * cz - sx * sy * sz, -sx * cy);
        m.axis3 = GeVector(sx * sz - cx * sy * cz, cx * sy * sz + sx * cz, cx * cy);
        break;
    default: // 3, 6 (angles exchanged above) and unknown codes
        m.axis1 = GeVector(cy * cz - sx * sy * sz, -cx * sz, sy * cz + sx * cy * sz);
        m.axis2 = GeVector(sx * sy * cz + cy * sz, cx * cz, sy * sz - sx * cy * cz);
        m.axis3 = GeVector(-cx * sy, sx, cx * cy);
        break;
    }
    return m;
}

// In each order one matrix element is the plain sine of the middle angle, up to sign, and is read
// first. The other two angles come from pairs of elements that share the cosine of the middle
// angle as a factor, which atan2 cancels. Normalising the axes first removes scale, which would
// otherwise distort that sine.
GeVector MatrixToHPB(const GeMatrix& m, int32_t order)
{
    const GeVector X = RotationNormalised(m.axis1);
    const GeVector Y = RotationNormalised(m.axis2);
    const GeVector Z = RotationNormalised(m.axis3);
    double rx = 0.0, ry = 0.0, rz = 0.0;
    switch (order) {
    case 0:
        rx = SafeAsin(-Y.z);
        // Close to a quarter turn, within about 0.29 degrees, both atan2 arguments shrink towards
        // 0 and lose their meaning. Only the sum or difference of the outer angles is then
        // defined; one of them stays 0 and the other takes the combined turn. The sign test after
        // it separates the +pi / 2 case from -pi / 2. The other orders follow the same pattern.
        if (std::fabs(std::cos(rx)) > kGimbalCos) {
            ry = std::atan2(X.z, Z.z);
            rz = std::atan2(Y.x, Y.y);
        } else {
            ry = std::atan2(X.y, X.x);
            if (Y.z > 0.0) ry = kTwoPi - ry;
        }
        break;
    case 1:
        rz = SafeAsin(Y.x);
        if (std::fabs(std::cos(rz)) > kGimbalCos) {
            rx = std::atan2(-Y.z, Y.y);
            ry = std::atan2(-Z.x, X.x);
        } else {
            ry = std::atan2(X.z, -X.y);
            if (Y.x < 0.0) ry = kRotationPi - ry;
        }
        break;
    case 2:
        ry = SafeAsin(-Z.x);
        if (std::fabs(std::cos(ry)) > kGimbalCos) {
            rx = std::atan2(Z.y, Z.z);
            rz = std::atan2(Y.x, X.x);
        } else {
            rx = std::atan2(-X.y, Y.y);
            if (Z.x < 0.0) rx = -rx;
        }
        break;
    case 3:
        rx = SafeAsin(Z.y);
        if (std::fabs(std::cos(rx)) > kGimbalCos) {
            ry = std::atan2(-Z.x, Z.z);
            rz = std::atan2(-X.y, Y.y);
        } else {
            ry = std::atan2(Y.x, X.x);
            if (Z.y < 0.0) ry = -ry;
        }
        break;
    case 4:
        rz = SafeAsin(-X.y);
        if (std::fabs(std::cos(rz)) > kGimbalCos) {
            rx = std::atan2(Z.y, Y.y);
            ry = std::atan2(X.z, X.x);
        } else {
            rx = std::atan2(Z.x, Y.x);
            if (X.y > 0.0) rx += kRotationPi;
        }
        break;
    case 5:
        ry = SafeAsin(X.z);
        if (std::fabs(std::cos(ry)) > kGimbalCos) {
            rx = std::atan2(-Y.z, Z.z);
            rz = std::atan2(-X.y, X.x);
        } else {
            rx = std::atan2(Y.x, -Z.x);
            if (X.z < 0.0) rx -= kRotationPi;
        }
        break;
    // Order 6 and unknown codes end here. This path needs only the first and third axes and has
    // its own limit for the vertical case.
    default: return DecomposeHPB(X, Z);
    }
    return GeVector(rx, ry, rz);
}

// Every orientation has a second triple: the middle angle a becomes pi - a and the outer two gain
// pi. This flips the signs of the outer sines and cosines and of the middle cosine, so they cancel
// in the products. In degrees, for order 6 with reference (170, 100, 180) and angles (0, 80, 0),
// the given triple is 170 + 20 + 180 = 370 away, while (180, 100, 180) is only 10 away and wins.
GeVector GetOptimalAngle(const GeVector& reference, const GeVector& angles, int32_t order)
{
    GeVector alternative;
    switch (order) {
    // The cases group orders by their middle angle: x for 0 and 3, z for 1 and 4, y for the rest,
    // which for order 6 is the pitch.
    case 0:
    case 3: alternative = GeVector(kRotationPi - angles.x, angles.y + kRotationPi, angles.z + kRotationPi); break;
    case 1:
    case 4: alternative = GeVector(angles.x + kRotationPi, angles.y + kRotationPi, kRotationPi - angles.z); break;
    default: alternative = GeVector(angles.x + kRotationPi, kRotationPi - angles.y, angles.z + kRotationPi); break;
    }
    double givenDistance = 0.0;
    double alternativeDistance = 0.0;
    const GeVector given = NearestTurn(reference, angles, givenDistance);
    const GeVector other = NearestTurn(reference, alternative, alternativeDistance);
    return alternativeDistance < givenDistance ? other : given;
}

GeVector MatrixApplyAxes(const GeMatrix& m, const GeVector& v)
{
    return GeVector(m.axis1.x * v.x + m.axis2.x * v.y + m.axis3.x * v.z,
                    m.axis1.y * v.x + m.axis2.y * v.y + m.axis3.y * v.z,
                    m.axis1.z * v.x + m.axis2.z * v.y + m.axis3.z * v.z);
}

GeVector MatrixApplyPoint(const GeMatrix& m, const GeVector& p)
{
    const GeVector r = MatrixApplyAxes(m, p);
    return GeVector(m.off.x + r.x, m.off.y + r.y, m.off.z + r.z);
}

// The offset of b is a point and goes through the whole of a, while its axes are directions and
// must not pick up the offset of a. With a scaling by 2 at offset (10, 0, 0) and b at offset (1,
// 0, 0), the product has offset (12, 0, 0).
GeMatrix MatrixMultiply(const GeMatrix& a, const GeMatrix& b)
{
    return GeMatrix(MatrixApplyPoint(a, b.off), MatrixApplyAxes(a, b.axis1), MatrixApplyAxes(a, b.axis2),
                    MatrixApplyAxes(a, b.axis3));
}

// Divides the cross products of the axes by the determinant, so scaled and sheared matrices are
// inverted too, not just rotations.
GeMatrix MatrixInvert(const GeMatrix& m)
{
    const GeVector yz = RotationCross(m.axis2, m.axis3);
    const double d = RotationDot(m.axis1, yz);
    // Callers cannot tell this identity from a real result. MatrixScale with a zero component, for
    // instance, leads here.
    if (d == 0.0) return GeMatrix();
    const GeVector zx = RotationCross(m.axis3, m.axis1);
    const GeVector xy = RotationCross(m.axis1, m.axis2);
    // Rows of the inverse: (Y x Z)/d, (Z x X)/d, (X x Y)/d.
    GeMatrix inverse(GeVector(), GeVector(yz.x / d, zx.x / d, xy.x / d), GeVector(yz.y / d, zx.y / d, xy.y / d),
                     GeVector(yz.z / d, zx.z / d, xy.z / d));
    // The inverse offset is the old one sent through the inverted axes and negated, so the axes
    // must be finished first. Scaling by 2 at offset (10, 0, 0) inverts to axes of length 0.5 and
    // offset (-5, 0, 0).
    const GeVector o = MatrixApplyAxes(inverse, m.off);
    inverse.off = GeVector(-o.x, -o.y, -o.z);
    return inverse;
}

GeMatrix MatrixScale(const GeVector& scale)
{
    return GeMatrix(GeVector(), GeVector(scale.x, 0.0, 0.0), GeVector(0.0, scale.y, 0.0), GeVector(0.0, 0.0, scale.z));
}

bool IsNearlyOrthogonal(const GeMatrix& m)
{
    return RotationDot(m.axis1, m.axis2) < 0.01 && RotationDot(m.axis1, m.axis3) < 0.01 && RotationDot(m.axis2, m.axis3) < 0.01;
}

void GeRandom::Step()
{
    // Unsigned arithmetic lets the product wrap, where signed overflow would be undefined. The
    // mask keeps the new seed within 0..2^31 - 1. From the initial seed 100: 101 * 69069 =
    // 6975969.
    const uint32_t next = (static_cast<uint32_t>(m_seed) + 1u) * 69069u;
    m_seed = static_cast<int32_t>(next & 0x7FFFFFFFu);
}

double GeRandom::Get01()
{
    Step();
    // The divisor is 2^31 + 1, above the largest seed, so 1 is not reached. Seed 100 gives about
    // 0.00325 on the first call.
    return static_cast<double>(m_seed) / 2147483649.0;
}

// Advances the same seed as Get01, so mixing the two calls changes what either returns next. A
// seed of 0 after the step gives exactly -1.
double GeRandom::Get11()
{
    Step();
    return static_cast<double>(m_seed) / 2147483649.0 * 2.0 - 1.0;
}

} // namespace Tessarine::c4dfile

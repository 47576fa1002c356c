/*
 * Stateless arithmetic for the scene import: ticks, transform matrices, points, directions and
 * shininess. Matrices act on row vectors, so in a product the left factor applies first.
 * AlembicXformOpsMatrix relies on AlembicXformOpChannels to step through the packed values, and
 * AlembicTransformDirection expects the matrix that AlembicDirectionMatrix prepares.
 */
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"

#include <Imath/ImathMatrixAlgo.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Tessarine::fbx {

int64_t AlembicSecondsToTicks(double seconds)
{
    // Tested first because a NaN passes both limit checks below, and converting it to an integer
    // is undefined.
    if (std::isnan(seconds)) return 0;
    double ticks = seconds * kAlembicTicksPerSecond;
    // The small bias only repairs products that land just short of a whole tick: 99.998 becomes
    // 100, while 99.5 still truncates to 99.
    ticks += ticks < 0.0 ? -0.005 : 0.005;
    // 2^63 is exactly representable; anything at or past it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    // Both limits must be checked before the cast, which is undefined for values outside the
    // 64-bit range.
    if (ticks >= kLimit) return std::numeric_limits<int64_t>::max();
    if (ticks <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ticks);
}

int AlembicXformOpChannels(uint8_t op)
{
    // The type sits in the high four bits and the low four are ignored: 0x10 is type 1 and takes 3
    // channels.
    switch (op >> 4) {
    case 0:
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 16;
    case 4:
    case 5:
    case 6:
        return 1;
    default:
        return 0;
    }
}

namespace {

// Rotation by `degrees` about the axis (x, y, z), which must be of unit length or null.
Imath::M44d AxisRotation(double x, double y, double z, double degrees)
{
    const double theta = degrees * M_PI / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double C = 1.0 - c;
    // Laid out for row vectors: 90 degrees about Z makes row 0 equal (0, 1, 0), which turns the X
    // axis into Y.
    return Imath::M44d(x * x * C + c, x * y * C + z * s, x * z * C - y * s, 0.0, //
                       x * y * C - z * s, y * y * C + c, y * z * C + x * s, 0.0, //
                       x * z * C + y * s, y * z * C - x * s, z * z * C + c, 0.0, //
                       0.0, 0.0, 0.0, 1.0);
}

} // namespace

Imath::M44d AlembicXformOpsMatrix(const uint8_t* ops, size_t opCount, const double* vals, size_t valCount)
{
    Imath::M44d m; // identity
    size_t channel = 0;
    // Captures the cursor by reference, so index 0 is always the current operation's first
    // channel.
    auto value = [&](size_t i) { return (vals && channel + i < valCount) ? vals[channel + i] : 0.0; };
    for (size_t o = 0; ops && o < opCount; ++o) {
        const uint8_t op = ops[o];
        const int channels = AlembicXformOpChannels(op);
        // An unknown type consumes no values, so the next operation reads from the same position.
        if (channels == 0) continue;
        Imath::M44d step;
        switch (op >> 4) {
        case 0:
            step = Imath::M44d(value(0), 0, 0, 0, 0, value(1), 0, 0, 0, 0, value(2), 0, 0, 0, 0, 1);
            break;
        case 1:
            step[3][0] = value(0);
            step[3][1] = value(1);
            step[3][2] = value(2);
            break;
        case 2: {
            double x = value(0), y = value(1), z = value(2);
            const double length = std::sqrt(x * x + y * y + z * z);
            // Guards the division: a null, infinite or NaN length cannot give a unit axis.
            if (length > 0.0 && std::isfinite(length)) {
                x /= length;
                y /= length;
                z /= length;
            } else {
                x = y = z = 0.0;
            }
            step = AxisRotation(x, y, z, value(3));
            break;
        }
        case 3:
            // The 16 channels are stored row by row, so channels 12 to 14 hold the translation.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) step[r][c] = value(size_t(4 * r + c));
            break;
        case 4:
            step = AxisRotation(1, 0, 0, value(0));
            break;
        case 5:
            step = AxisRotation(0, 1, 0, value(0));
            break;
        case 6:
            step = AxisRotation(0, 0, 1, value(0));
            break;
        default:
            break;
        }
        // The newest operation goes in front and so acts on a point first. Translate by 5 followed
        // by scale by 2 takes x = 1 to 2 and then to 7.
        m = step * m;
        channel += size_t(channels);
    }
    return m;
}

AlembicDecomposedTransform AlembicDecomposeMatrix(const Imath::M44d& matrix)
{
    AlembicDecomposedTransform out;
    for (int i = 0; i < 3; ++i) out.translation[i] = matrix[3][i];
    Imath::V3d rotation(0.0);
    Imath::extractEulerXYZ(matrix, rotation);
    constexpr double kDegreesPerRadian = 57.29577951308232;
    out.rotation[0] = rotation.x * kDegreesPerRadian;
    out.rotation[1] = rotation.y * kDegreesPerRadian;
    out.rotation[2] = rotation.z * kDegreesPerRadian;
    Imath::V3d scale(1.0);
    // The false argument makes Imath report a degenerate scale by its return value instead of
    // throwing. The row lengths then stand in: rows (2,0,0), (0,0,0), (0,0,3) give 2, 0, 3.
    if (Imath::extractScaling(matrix, scale, false)) {
        for (int i = 0; i < 3; ++i) out.scale[i] = scale[i];
    } else {
        for (int i = 0; i < 3; ++i) out.scale[i] = Imath::V3d(matrix[i][0], matrix[i][1], matrix[i][2]).length();
    }
    // A degenerate matrix can yield angles that are not finite; these become 0 before they reach a
    // node.
    for (double& v : out.rotation)
        if (!std::isfinite(v)) v = 0.0;
    return out;
}

void AlembicTransformPoint(const Imath::M44d& m, const float in[3], float out[3])
{
    // The input is copied before any output is written, so in and out may be the same array.
    const double x = in[0], y = in[1], z = in[2];
    double w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    if (w == 0.0) w = 1.0;
    out[0] = float((x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]) / w);
    out[1] = float((x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]) / w);
    out[2] = float((x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]) / w);
}

Imath::M44d AlembicDirectionMatrix(const Imath::M44d& matrix)
{
    // The inverse transpose keeps normals perpendicular under uneven scale: scaling X by 2 halves
    // a normal's X part. Translation is left out, as directions have no position.
    Imath::M33d upper(matrix[0][0], matrix[0][1], matrix[0][2], matrix[1][0], matrix[1][1], matrix[1][2], matrix[2][0],
                      matrix[2][1], matrix[2][2]);
    const double det = upper.determinant();
    Imath::M33d normal = upper;
    if (det != 0.0 && std::isfinite(det)) {
        // gjInverse with exceptions off answers the identity for a singular matrix; the determinant ruled that out.
        normal = upper.gjInverse(false).transposed();
    }
    Imath::M44d out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = normal[r][c];
    return out;
}

void AlembicTransformDirection(const Imath::M44d& n, const float in[3], float out[3])
{
    const double x = in[0], y = in[1], z = in[2];
    double v[3] = {x * n[0][0] + y * n[1][0] + z * n[2][0], x * n[0][1] + y * n[1][1] + z * n[2][1],
                   x * n[0][2] + y * n[1][2] + z * n[2][2]};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A null or non-finite result skips the division and is passed on as computed.
    if (length > 0.0 && std::isfinite(length)) {
        for (double& c : v) c /= length;
    }
    for (int i = 0; i < 3; ++i) out[i] = float(v[i]);
}

float AlembicEccentricityToShininess(float eccentricity)
{
    // The power grows without bound towards 0, so small values get a fixed 300; at 0.05 the
    // formula gives about 275.
    if (eccentricity < 0.05f) return 300.0f;
    // From 0.5 upwards the result stays at about 2.15. A NaN fails both comparisons and is treated
    // as 0.5.
    const float clamped = eccentricity < 0.5f ? eccentricity : 0.5f;
    const float power = float(std::pow(double(clamped), -2.1059999465942383));
    return float(0.5 * double(power));
}

} // namespace Tessarine::fbx

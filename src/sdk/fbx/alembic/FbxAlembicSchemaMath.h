#pragma once
// The arithmetic of the Alembic scene import that needs no archive: tick conversion, the local matrix of a
// transform's operation list, the translation / rotation / scale read back from a matrix, points and directions
// through a bake matrix, the Phong exponent of a shader's eccentricity and the key times at which a transform is
// baked into curves.

#include <Imath/ImathMatrix.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

inline constexpr double kAlembicTicksPerSecond = 46186158000.0;

// Seconds to ticks: rounded by adding 0.005 (subtracting it below 0) and truncated. Values past the 64-bit range
// saturate; a NaN gives 0.
int64_t AlembicSecondsToTicks(double seconds);
inline double AlembicTicksToSeconds(int64_t ticks) { return double(ticks) / kAlembicTicksPerSecond; }

// The local matrix of a transform sample (row-vector convention, translation in row 3): every operation's matrix
// multiplied in front, M = Op x M, so the first operation is the outermost. Channels missing at the end of `vals`
// read as 0; operation types past 6 leave the matrix as it is. Rotation angles are in degrees.
Imath::M44d AlembicXformOpsMatrix(const uint8_t* ops, size_t opCount, const double* vals, size_t valCount);
// Channels an operation byte takes (0 for an unknown type).
int AlembicXformOpChannels(uint8_t op);

// What a node takes from a transform matrix: the translation (row 3), the rotation as X, Y and Z angles in degrees
// (XYZ order, the rows normalised first) and the scale (the row lengths; 0 where a row is null).
struct AlembicDecomposedTransform {
    double translation[3] = {0.0, 0.0, 0.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
};
AlembicDecomposedTransform AlembicDecomposeMatrix(const Imath::M44d& matrix);

// A point as the row vector (x, y, z, 1) times the matrix, divided by w (w of 0 leaves the product undivided).
void AlembicTransformPoint(const Imath::M44d& matrix, const float in[3], float out[3]);
// A direction through the inverse transpose of the matrix's upper 3 x 3, normalised (a null result stays null;
// a singular matrix uses the matrix itself).
void AlembicTransformDirection(const Imath::M44d& normalMatrix, const float in[3], float out[3]);
// The matrix directions go through: the inverse transpose of the upper 3 x 3 (the matrix itself when singular).
Imath::M44d AlembicDirectionMatrix(const Imath::M44d& matrix);

// The "ShininessExponent" of a shader's eccentricity: 300 below 0.05, else 0.5 x min(v, 0.5)^-2.106, computed in
// double and rounded to single precision before and after the halving.
float AlembicEccentricityToShininess(float eccentricity);

// How a property's samples are spread in time.
enum class AlembicSamplingKind : int32_t { kUniform = 0, kCyclic = 1, kAcyclic = 2 };

// The key times (ticks) at which a transform is baked over [start, end], given the samples whose values can differ
// from their neighbours', firstSample to lastSample (the samples before and after them repeat the values at the
// ends; a constant transform passes 0 and 0):
//  - uniform sampling with a step above 0: start, start + step, ... up to end, the step in ticks; keys more than one
//    step before the first of those samples or after the last are left out (they would only repeat a value), so
//    there are never more than two keys beyond those samples;
//  - cyclic and acyclic sampling: the times of those samples that fall inside [start, end];
//  - a uniform step of 0 or less, no samples (lastSample below firstSample or below 0), or start after end: no
//    keys.
// `sampleTime(i)` answers the time of sample i in seconds.
template <typename SampleTime>
std::vector<int64_t> AlembicBakeKeyTimes(AlembicSamplingKind kind, double stepSeconds, int64_t firstSample,
                                         int64_t lastSample, int64_t start, int64_t end, SampleTime sampleTime);

// ---- template body ----

template <typename SampleTime>
std::vector<int64_t> AlembicBakeKeyTimes(AlembicSamplingKind kind, double stepSeconds, int64_t firstSample,
                                         int64_t lastSample, int64_t start, int64_t end, SampleTime sampleTime)
{
    std::vector<int64_t> keys;
    if (firstSample < 0 || lastSample < firstSample || start > end) return keys;
    if (kind == AlembicSamplingKind::kUniform) {
        const int64_t step = AlembicSecondsToTicks(stepSeconds);
        if (!(stepSeconds > 0.0) || step <= 0) return keys;
        const int64_t first = AlembicSecondsToTicks(sampleTime(firstSample));
        const int64_t last = AlembicSecondsToTicks(sampleTime(lastSample));
        // Key k lies at start + k x step; keep k inside [first - step, last + step] and [start, end]. The span
        // and the keys' offsets from the start are counted unsigned: a range from the lowest tick to the highest
        // holds more steps than int64 does, and k x step alone may pass the range while start + k x step is inside.
        const uint64_t span = uint64_t(end) - uint64_t(start);
        const uint64_t lastK = std::min<uint64_t>(span / uint64_t(step), uint64_t(INT64_MAX));
        const long double s = (long double)step;
        long double lowK = ((long double)first - s - (long double)start) / s;
        long double highK = ((long double)last + s - (long double)start) / s;
        if (highK > (long double)lastK) highK = (long double)lastK;
        if (lowK < 0) lowK = 0;
        if (!(highK >= lowK)) return keys;
        const int64_t k0 = (int64_t)std::ceil(lowK);
        const int64_t k1 = std::min((int64_t)std::floor(highK), int64_t(lastK));
        if (k1 < k0 || uint64_t(k1 - k0) > uint64_t(lastSample - firstSample) + 3) return keys;
        keys.reserve(size_t(k1 - k0 + 1));
        for (int64_t k = k0; k <= k1; ++k) keys.push_back(int64_t(uint64_t(start) + uint64_t(k) * uint64_t(step)));
        return keys;
    }
    for (int64_t i = firstSample; i <= lastSample; ++i) {
        const int64_t t = AlembicSecondsToTicks(sampleTime(i));
        if (t < start || t > end) continue;
        if (!keys.empty() && t <= keys.back()) continue;
        keys.push_back(t);
    }
    return keys;
}

} // namespace Tessarine::fbx

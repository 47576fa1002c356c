#pragma once
// Scalar helpers of the engine's mathematics. Sin, Cos and Sqrt compute in
// double precision and round the result to float, so that every value type
// built on them gives the same bits wherever it is compiled.

#include <cmath>

namespace Tessarine::Core {

// Low is tested first: when low > high, a value below low yields low.
inline float Clamp(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

inline float Sin(float x) { return float(std::sin(double(x))); }
inline float Cos(float x) { return float(std::cos(double(x))); }
inline float Sqrt(float x) { return float(std::sqrt(double(x))); }

} // namespace Tessarine::Core

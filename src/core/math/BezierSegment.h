#pragma once
// The curve parameter of a 2D Bezier keyframe segment at a given time: the
// time handles make time itself a cubic of the parameter, which has to be
// solved before the value cubic can be read.

#include <cmath>

namespace Tessarine::Core {

// The cubic of a Bezier segment in power form: a s^3 + b s^2 + c s + x0.
struct BezierCubic {
    float a, b, c, x0;

    BezierCubic(float p0, float p1, float p2, float p3)
    {
        c = 3.0f * (p1 - p0);
        b = 3.0f * (p2 - p1) - c;
        a = p3 - p0 - c - b;
        x0 = p0;
    }
    float operator()(float s) const { return a * s * s * s + b * s * s + c * s + x0; }
    float Slope(float s) const { return (3.0f * a * s + 2.0f * b) * s + c; }
};

// Bisection for the curve parameter whose time is the given one. Stops at a
// match within 0.0001, when the interval no longer narrows in float
// precision, or after a fixed number of halvings. Works on any curve,
// rising or not.
inline float BezierFindParameterByBisection(const BezierCubic& curve, float time)
{
    float low = 0.0f;
    float high = 1.0f;
    float s = 0.5f;
    for (int i = 0; i < 64; ++i) {
        s = low + (high - low) * 0.5f;
        const float value = curve(s);
        if (std::fabs(time - value) <= 0.0001f)
            return s;
        if (s <= low || s >= high)
            return s;
        // Select rather than branch: the side taken is unpredictable.
        const bool below = time < value;
        high = below ? s : high;
        low = below ? low : s;
    }
    return s;
}

// The parameter at the given time of the segment from time t0 to t3 with
// time handles at t1 and t2. Where time never falls along the segment the
// root is unique: Newton steps from the straight-line guess, kept inside a
// shrinking bracket (a step leaving it halves the bracket instead), reach it
// in a few steps and closer than the bisection would. Other curves take the
// bisection, which picks among their several roots as it always did.
inline float BezierFindParameter(float t0, float t1, float t2, float t3, float time)
{
    const float span = t3 - t0;
    const BezierCubic local(0.0f, t1 - t0, t2 - t0, span);
    const float rise0 = local.c;
    const float rise1 = local.Slope(1.0f);
    bool rising = span > 0.0f && rise0 >= 0.0f && rise1 >= 0.0f;
    if (rising && local.a > 0.0f) {
        // The slope's minimum inside the segment must not dip below zero.
        const float vertex = -local.b / (3.0f * local.a);
        if (vertex > 0.0f && vertex < 1.0f)
            rising = local.c - local.b * local.b / (3.0f * local.a) >= 0.0f;
    }
    if (!rising || !std::isfinite(local.a + local.b + local.c))
        return BezierFindParameterByBisection(BezierCubic(t0, t1, t2, t3), time);

    const float target = time - t0;
    // Within rounding of the local cubic, or closer than the bisection.
    const float tolerance = std::fmax(2.0e-5f, span * 2.5e-7f);
    float low = 0.0f;
    float high = 1.0f;
    float s = target / span;
    s = s > 0.0f ? (s < 1.0f ? s : 1.0f) : 0.0f;
    for (int i = 0; i < 40; ++i) {
        const float f = local(s) - target;
        if (std::fabs(f) <= tolerance)
            return s;
        if (f > 0.0f)
            high = s;
        else
            low = s;
        float next = s - f / local.Slope(s);
        if (!(next > low && next < high))
            next = low + (high - low) * 0.5f;
        if (next == s)
            return s;
        s = next;
    }
    return s;
}

} // namespace Tessarine::Core

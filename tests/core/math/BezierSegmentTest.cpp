// The Bezier segment's time solve by Newton steps against the bisection it
// replaced, on random segments: rising curves, flat ends, handles past the
// segment's ends (time curves that turn back), long and short segments.

#include "core/math/BezierSegment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Tessarine::Core;

TEST(BezierSegmentTest, NewtonSolveAgreesWithBisection)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float starts[] = {0.0f, 100.0f, -2500.0f, 9000.0f};
    const float spans[] = {1.0f, 10.0f, 100.0f, 3000.0f};
    int rising = 0, turning = 0;
    for (int i = 0; i < 20000; ++i) {
        const float t0 = starts[i % 4];
        const float span = spans[(i / 4) % 4];
        const float t3 = t0 + span;
        // Every fifth segment may turn back; flat ends now and then.
        const bool wild = i % 5 == 0;
        float t1 = t0 + span * (wild ? unit(rng) * 2.0f - 0.5f : unit(rng));
        float t2 = t3 - span * (wild ? unit(rng) * 2.0f - 0.5f : unit(rng));
        if (i % 7 == 0)
            t1 = t0;
        if (i % 11 == 0)
            t2 = t3;
        const float time = t0 + span * (0.001f + 0.998f * unit(rng));
        const BezierCubic curve(t0, t1, t2, t3);
        const float fast = BezierFindParameter(t0, t1, t2, t3, time);
        const float plain = BezierFindParameterByBisection(curve, time);

        // The time curve's least slope (per unit parameter) along the segment.
        float least = INFINITY;
        for (int k = 0; k <= 64; ++k)
            least = std::min(least, curve.Slope(float(k) / 64.0f));
        if (least < -1.0e-3f * span) {
            // Several parameters may give the time: the bisection's choice stands.
            ++turning;
            EXPECT_EQ(fast, plain) << t0 << " " << t1 << " " << t2 << " " << t3 << " at " << time;
            continue;
        }
        if (least < 0.05f * span)
            continue; // all but flat: any parameter of the flat stretch will do
        ++rising;
        // The bisection stops within 0.0001 of the time, give or take the
        // rounding of the cubic's terms at these times; the Newton steps
        // closer still.
        const float magnitude = std::fabs(t0) + std::fabs(curve.a) + std::fabs(curve.b) + std::fabs(curve.c);
        const float reach = 2.0e-4f + 8.0f * (std::nextafter(magnitude, INFINITY) - magnitude);
        EXPECT_GE(fast, 0.0f);
        EXPECT_LE(fast, 1.0f);
        EXPECT_LE(std::fabs(curve(fast) - time), std::max(std::fabs(curve(plain) - time), reach))
            << t0 << " " << t1 << " " << t2 << " " << t3 << " at " << time;
        const float bound = reach / least;
        ASSERT_NEAR(fast, plain, bound) << t0 << " " << t1 << " " << t2 << " " << t3 << " at " << time;
        // Values read from the value cubic at either parameter.
        const BezierCubic values(0.25f, 1.5f, -0.75f, 0.5f);
        float steepest = 0.0f;
        for (int k = 0; k <= 64; ++k)
            steepest = std::max(steepest, std::fabs(values.Slope(float(k) / 64.0f)));
        EXPECT_NEAR(values(fast), values(plain), steepest * bound + 1.0e-6f);
    }
    EXPECT_GT(rising, 5000);
    EXPECT_GT(turning, 200);
}

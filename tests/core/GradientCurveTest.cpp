/*
 * Checks how a keyed curve is evaluated by writing its public key array and count directly and
 * comparing Evaluate with values worked out by hand. Between two keys the expected values follow
 * the smootherstep polynomial, and outside the used keys the nearest end value holds.
 */
#include "core/math/GradientCurve.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::Core;

namespace {

TEST(GradientCurveTest, ConstructionAndReset)
{
    GradientCurve curve;
    EXPECT_EQ(std::string(curve.m_label), "");
    EXPECT_EQ(curve.m_numKeys, 0u);
    EXPECT_EQ(curve.Evaluate(0.3f), 0.0f);

    curve.Reset(0.7f);
    EXPECT_EQ(curve.m_numKeys, 1u);
    for (const auto& k : curve.m_keys) EXPECT_EQ(k.position, 1.0f);
    for (float x : {-5.0f, 0.0f, 1.0f, 3.0f}) EXPECT_EQ(curve.Evaluate(x), 0.7f);
}

TEST(GradientCurveTest, SmootherstepBetweenKeys)
{
    GradientCurve curve;
    curve.m_keys[0] = {0.0f, 0.0f};
    curve.m_keys[1] = {1.0f, 10.0f};
    curve.m_keys[2] = {3.0f, -2.0f};
    // The third key is already in the array but outside the count, so x = 2 gives 10 until the
    // count becomes 3.
    curve.m_numKeys = 2;
    struct Case {
        float x, expected;
    } two[] = {{0.5f, 5.0f}, {0.25f, 1.03515625f}, {2.0f, 10.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}};
    // At x = 0.25 the weight 6t^5 - 15t^4 + 10t^3 is 0.103515625, hence 1.03515625 on the way from
    // 0 to 10.
    for (const Case& c : two) EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.expected) << c.x;

    curve.m_numKeys = 3;
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 4.0f); // halfway from 10 to −2
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), -2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(9.0f), -2.0f);
}

TEST(GradientCurveTest, CoincidentKeysAndOversizedCountStayBounded)
{
    GradientCurve curve;
    curve.m_keys[0] = {0.0f, 1.0f};
    curve.m_keys[1] = {0.5f, 2.0f};
    curve.m_keys[2] = {0.5f, 3.0f};
    curve.m_keys[3] = {1.0f, 4.0f};
    curve.m_numKeys = 4;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.0f); // both keys at 0.5 passed
    EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 3.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 1.5f);

    // A key count past the eight keys uses the eight.
    for (uint32_t i = 0; i < GradientCurve::kMaxKeys; ++i) curve.m_keys[i] = {float(i), float(i * i)};
    curve.m_numKeys = 1000;
    EXPECT_FLOAT_EQ(curve.Evaluate(100.0f), 49.0f);
    // Halfway between the last two keys, (6, 36) and (7, 49): 36 + 0.5 × 13 = 42.5.
    EXPECT_FLOAT_EQ(curve.Evaluate(6.5f), 42.5f);
}

} // namespace

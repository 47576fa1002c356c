// The joint smoothing filter: its first frames, jitter removal, exponential
// smoothing, parameter bounds and unit rotations, one table row per case.
#include "core/system/JointSmoothingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Tessarine::Core;

// Inputs and expected run in parallel, one entry per frame, so expected must be at least as long
// as inputs: the loop indexes both with the same f.
struct SmoothingCase {
    const char* name;
    float smoothing;
    float jitter;
    std::vector<float> inputs; // x of one joint per frame (y = z = 0)
    std::vector<float> expected;
};

TEST(JointSmoothingFilterTest, PositionsFollowTheTable)
{
    // With smoothing 0.9 the third frame keeps 0.9 of the old 0 and takes 0.1 of the new 1, giving
    // 0.1. In the last row a move of 0.05 is half the radius 0.1, so the jitter step yields 0.05 *
    // 0.5 = 0.025, and smoothing 0.5 then halves that to 0.0125.
    const SmoothingCase cases[] = {
        {"steady input passes unchanged", 0.5f, 0.05f, {2, 2, 2}, {2, 2, 2}},
        {"no smoothing follows a big move from the third frame", 0.0f, 0.05f, {0, 0, 1, 3}, {0, 0, 1, 3}},
        {"smoothing 0.9 moves a tenth of a 1 m step", 0.9f, 0.05f, {0, 0, 1}, {0, 0, 0.1f}},
        {"the second frame takes the mean of two", 0.0f, 0.05f, {0, 1}, {0, 0.5f}},
        {"a move of exactly the jitter radius is kept", 0.0f, 0.1f, {0, 0, 0.1f}, {0, 0, 0.1f}},
        {"half the jitter radius blends half-way", 0.0f, 0.1f, {0, 0, 0.05f}, {0, 0, 0.025f}},
        {"jitter, then smoothing", 0.5f, 0.1f, {0, 0, 0.05f}, {0, 0, 0.0125f}},
    };
    for (const SmoothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter per row keeps one row's frame count and history out of the next. Init comes
        // before SetParameters because it sets defaults of its own.
        JointSmoothingFilter filter;
        filter.Init(1);
        filter.SetParameters(c.smoothing, 0.0f, 0.0f, c.jitter, 0.0f);
        for (size_t f = 0; f < c.inputs.size(); ++f) {
            const float position[3] = {c.inputs[f], 0, 0};
            const float rotation[4] = {0, 0, 0, 1};
            filter.Update(position, rotation);
            EXPECT_NEAR(filter.GetOutput(0).m_position[0], c.expected[f], 1e-5f) << "frame " << f;
        }
    }
}

TEST(JointSmoothingFilterTest, ParametersAndResets)
{
    JointSmoothingFilter filter;
    EXPECT_EQ(filter.GetJointCount(), 0);
    EXPECT_EQ(filter.m_jitterRadius, 0.0f); // all zero until Init
    filter.Init(25);
    EXPECT_EQ(filter.GetJointCount(), 25);
    EXPECT_FLOAT_EQ(filter.m_smoothing, 0.9f);
    EXPECT_FLOAT_EQ(filter.m_jitterRadius, 0.05f);
    EXPECT_FLOAT_EQ(filter.m_maxDeviationRadius, 0.001f);

    // A jitter radius of zero is raised to the floor of 0.0001 instead of being stored.
    filter.SetParameters(0.5f, 0, 0, 0.0f, 0);
    EXPECT_FLOAT_EQ(filter.m_jitterRadius, 0.0001f);
    // A radius written into the member is raised at the next update.
    filter.m_jitterRadius = -1.0f;
    // The buffers are packed joint by joint, three floats per position and four per rotation with
    // w last, so the w of joint 24 is at index 24 * 4 + 3 = 99.
    std::vector<float> positions(25 * 3, 1.0f), rotations(25 * 4, 0.0f);
    for (int j = 0; j < 25; ++j) rotations[j * 4 + 3] = 1.0f;
    filter.Update(positions.data(), rotations.data());
    EXPECT_FLOAT_EQ(filter.m_jitterRadius, 0.0001f);
    // Joint 24 is the last one, so this also shows that Update walked the whole buffer.
    EXPECT_EQ(filter.GetState(24).m_frameCount, 1);
    EXPECT_FLOAT_EQ(filter.GetOutput(24).m_position[2], 1.0f);

    // Resetting puts every joint back to its first frame.
    filter.SetParameters(0.5f, 0, 0, 0.025f, 0);
    // SetParameters itself clears the history, so changing a parameter in mid-stream restarts the
    // filter.
    EXPECT_EQ(filter.GetState(24).m_frameCount, 0);
    EXPECT_FLOAT_EQ(filter.GetOutput(24).m_position[2], 0.0f);
    EXPECT_FLOAT_EQ(filter.GetOutput(24).m_rotation.w, 1.0f);
}

TEST(JointSmoothingFilterTest, RotationsStayUnitAndZeroOnesBecomeIdentity)
{
    JointSmoothingFilter filter;
    filter.Init(2);
    filter.SetParameters(0.6f, 0.3f, 0, 0.05f, 0);
    // The sine and cosine of 45 degrees, which makes (0, h, 0, h) a quarter turn about y.
    const float h = std::sqrt(0.5f);
    for (int f = 0; f < 6; ++f) {
        const float positions[6] = {float(f), 0, 0, 0, float(f), 0};
        // Joint 0 turns about y; joint 1 reports a zero quaternion.
        const float angle = 0.3f * float(f);
        // A quaternion holds half the angle, so joint 0 really turns by 0.6 radians a frame.
        const float rotations[8] = {0, std::sin(angle), 0, std::cos(angle), 0, 0, 0, 0};
        filter.Update(positions, rotations);
        if (f < 2) continue;
        for (int j = 0; j < 2; ++j) {
            const Quaternion& q = filter.GetOutput(j).m_rotation;
            const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            EXPECT_NEAR(length, 1.0f, 1e-5f) << "joint " << j << " frame " << f;
            // The trend feeds later frames, so a NaN from the zero quaternion would persist there.
            EXPECT_FALSE(std::isnan(filter.GetState(j).m_trend.m_rotation.w));
        }
    }
    EXPECT_FLOAT_EQ(filter.GetOutput(1).m_rotation.w, 1.0f);

    // The transform operations on their own.
    JointTransform a, b;
    a.m_position[0] = 3;
    a.m_rotation = Quaternion(0, h, 0, h);
    b.m_position[0] = 1;
    b.m_rotation = Quaternion(0, h, 0, h);
    const JointTransform d = JointTransform::Difference(a, b);
    EXPECT_FLOAT_EQ(d.m_position[0], 2.0f);
    EXPECT_NEAR(d.m_rotation.w, 1.0f, 1e-6f);
    // Here y is h * h + h * h = 1, a half turn.
    const JointTransform c = JointTransform::Compose(a, b);
    EXPECT_NEAR(c.m_rotation.y, 1.0f, 1e-6f); // two quarter turns
    const JointTransform s = JointTransform::Scaled(a, 0.5f);
    EXPECT_FLOAT_EQ(s.m_position[0], 1.5f);
    // Half of a quarter turn is 45 degrees, whose half angle is pi / 8.
    EXPECT_NEAR(s.m_rotation.y, std::sin(3.14159265f / 8), 1e-5f);
    b.m_rotation = Quaternion(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(JointTransform::Difference(a, b).m_rotation.y, h); // zero inverts to identity
}

} // namespace

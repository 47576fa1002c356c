// Quaternion interpolation and axis-angle construction against GLM.
// glm::quat is constructed (w, x, y, z); ours holds x, y, z, w.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/math/QuaternionFunctions.h"
#include "core/math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine::Core;

namespace {

glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

::testing::AssertionResult Near(const Quaternion& a, const glm::quat& b, float tol)
{
    const float d[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    for (float v : d)
        if (!(std::fabs(v) <= tol))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                 << ") vs glm (" << b.x << ", " << b.y << ", " << b.z << ", "
                                                 << b.w << ")";
    return ::testing::AssertionSuccess();
}

struct AxisAngle {
    float x, y, z, angle;
};

// Pairs of rotations: near, far, across axes, nearly equal, and pairs whose
// quaternions point into opposite half-spaces.
const AxisAngle kPairs[][2] = {
    {{0, 0, 1, 0.0f}, {0, 0, 1, 1.5707963f}},
    {{1, 0, 0, 0.3f}, {0, 1, 0, 2.0f}},
    {{1, 1, 0, 1.0f}, {0, 1, 1, -2.5f}},
    {{0.2f, -0.7f, 0.4f, 0.7f}, {0.9f, 0.1f, -0.3f, 0.70001f}},
    {{0, 0, 1, 0.1f}, {0, 0, 1, 0.1000005f}},
    {{0, 1, 0, 0.5f}, {0, 1, 0, 5.5f}},
    {{1, 2, 3, 3.0f}, {-3, 1, 2, 4.0f}},
    {{0, 0, 1, 0.0f}, {1, 0, 0, 6.0f}},
};
const float kParameters[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f};

} // namespace

TEST(QuaternionGlmPeerTest, AxisAngleMatchesAngleAxis)
{
    for (const auto& pair : kPairs)
        for (const AxisAngle& r : pair) {
            const Vector3 axis(r.x, r.y, r.z);
            const Quaternion ours = QuaternionFromAxisAngle(r.angle, axis);
            const glm::quat theirs = glm::angleAxis(r.angle, glm::normalize(glm::vec3(r.x, r.y, r.z)));
            EXPECT_TRUE(Near(ours, theirs, 1e-6f)) << r.angle;
        }
}

// Where the two quaternions lie in one half-space GLM's slerp takes the same
// arc as ours. Elsewhere GLM's slerp flips to the shorter arc and ours does
// not; there glm::mix, GLM's interpolation without the flip, is the peer.
TEST(QuaternionGlmPeerTest, SlerpMatchesGlm)
{
    int shorter = 0;
    int longer = 0;
    for (const auto& pair : kPairs) {
        const Quaternion q0 = QuaternionFromAxisAngle(pair[0].angle, Vector3(pair[0].x, pair[0].y, pair[0].z));
        const Quaternion q1 = QuaternionFromAxisAngle(pair[1].angle, Vector3(pair[1].x, pair[1].y, pair[1].z));
        const bool sameSide = QuaternionDot(q0, q1) >= 0.0f;
        (sameSide ? shorter : longer)++;
        for (float s : kParameters) {
            const Quaternion ours = QuaternionSlerp(q0, q1, s);
            const glm::quat theirs = sameSide ? glm::slerp(ToGlm(q0), ToGlm(q1), s)
                                              : glm::mix(ToGlm(q0), ToGlm(q1), s);
            EXPECT_TRUE(Near(ours, theirs, 2e-5f)) << "pair " << (&pair - kPairs) << " s " << s;
            EXPECT_NEAR(QuaternionDot(ours, ours), 1.0f, 1e-4f);
        }
    }
    EXPECT_GT(shorter, 0);
    EXPECT_GT(longer, 0);
}

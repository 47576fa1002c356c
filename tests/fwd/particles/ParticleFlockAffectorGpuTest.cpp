// The flock affector over particles whose buffers the tests fill
// directly: a particle turns towards its goal by at most the rotation
// limit per step (half the limited turn, the blend of the old heading and
// the turned one), and two particles that see each other inside the
// avoidance radius move apart.

#include "ParticleAffectorTestSupport.h"

#include "fwd/particles/ParticleGPUFlockAffectorNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TessTest;
namespace Cpu = TessTest::AffectorReference;

namespace {

using Cpu::V3;
using Cpu::V4;
using Tessarine::Fwd::ParticleGPUFlockAffectorNode;

constexpr float kFlockStep = 0.25f;
constexpr float kFlockPiF = 3.14159265f;

class ParticleFlockAffectorGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        StartFrame(kFlockStep);
        m_buffers.m_deterministic = 1;
    }

    void LoadFlock(const std::vector<V3>& positions, const std::vector<V3>& motions)
    {
        std::vector<AffectorTestParticle> particles;
        std::vector<float> motion;
        for (size_t i = 0; i < positions.size(); ++i) {
            particles.push_back({positions[i], 1.0f, 2.0f, 1});
            motion.insert(motion.end(), {motions[i][0], motions[i][1], motions[i][2], 0.0f});
        }
        Load(particles);
        m_buffers.m_motion = Buffer(motion.data(), uint32_t(positions.size()), 16);
    }

    // Steering by goals and avoidance only, speeds 0.5 to 1.
    static void FlockConfigure(ParticleGPUFlockAffectorNode& a)
    {
        a.m_cohesion.SetValue(0.0f);
        a.m_alignment.SetValue(0.0f);
        a.m_avoidance.SetValue(4.0f);
        a.m_avoidanceRadius.SetValue(0.5f);
        a.m_cohesionRadius.SetValue(0.5f);
        a.m_visibilityAngle.SetValue(180.0f);
        a.m_minSpeed.SetValue(0.5f);
        a.m_maxSpeed.SetValue(1.0f);
        a.m_slowdownDistance.SetValue(1.0f);
        a.SetGridResolution(32);
    }
};

TEST_F(ParticleFlockAffectorGpuTest, AParticleTurnsTowardsItsGoalByAtMostTheRotationLimit)
{
    // The particle at the origin heads along +z; the affector (whose
    // origin is the goal without goal links) sits 5 units along +x, and a
    // minimum goal seek of 1 steers there: a wanted turn of 90 degrees.
    struct Case {
        float limitDegreesPerSecond;
        float turnedDegrees; // half the limited turn
    };
    for (const Case c : {Case{40.0f, 5.0f}, Case{200.0f, 25.0f}, Case{1000.0f, 45.0f}}) {
        LoadFlock({{0.0f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}});
        ParticleGPUFlockAffectorNode affector;
        FlockConfigure(affector);
        affector.m_minGoalSeek.SetValue(1.0f);
        affector.m_rotationLimit.SetValue(c.limitDegreesPerSecond);
        affector.m_localMatrix = AffectorPlace(0.0f, 1.0f, 5.0f, 0.0f, 0.0f);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const V4 d = Displacements()[0];
        const float turned = std::atan2(d[0], d[2]) * 180.0f / kFlockPiF;
        EXPECT_NEAR(turned, c.turnedDegrees, 0.01f) << c.limitDegreesPerSecond;
        EXPECT_LE(turned, c.limitDegreesPerSecond * kFlockStep + 1e-3f) << c.limitDegreesPerSecond;
        EXPECT_NEAR(d[1], 0.0f, 1e-6f);
        // Speed: the goal is 5 away (no slowdown), the turn lowers the
        // target: 1 x (cos(turn) x 0.8 + 0.2); from 1 it moves 90 % there.
        const float target = std::cos(c.turnedDegrees * kFlockPiF / 180.0f) * 0.8f + 0.2f;
        const float speed = std::clamp(1.0f + 0.9f * (target - 1.0f), 0.5f, 1.0f);
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[2] * d[2]), speed * kFlockStep, 1e-4f) << c.limitDegreesPerSecond;
    }
}

TEST_F(ParticleFlockAffectorGpuTest, TwoParticlesKeepApart)
{
    // Standing 0.1 apart about the affector's origin, inside each other's
    // avoidance radius: each turns away from the other and moves off at
    // the minimum speed; without avoidance both head for the origin, the
    // affector's point without goals.
    struct Case {
        float avoidance;
        float sense; // -1: particle 0 goes left
    };
    for (const Case c : {Case{4.0f, -1.0f}, Case{0.0f, 1.0f}}) {
        LoadFlock({{-0.05f, 0.0f, 0.0f}, {0.05f, 0.0f, 0.0f}}, {{0, 0, 0}, {0, 0, 0}});
        ParticleGPUFlockAffectorNode affector;
        FlockConfigure(affector);
        affector.m_avoidance.SetValue(c.avoidance);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> d = Displacements();
        EXPECT_NEAR(d[0][0], c.sense * 0.5f * kFlockStep, 1e-5f) << c.avoidance;
        EXPECT_NEAR(d[1][0], -d[0][0], 1e-6f) << c.avoidance;
        for (int a = 1; a < 3; ++a) {
            EXPECT_NEAR(d[0][a], 0.0f, 1e-6f);
            EXPECT_NEAR(d[1][a], 0.0f, 1e-6f);
        }
    }
}

TEST_F(ParticleFlockAffectorGpuTest, GridResolutionIsRoundedToAListedValue)
{
    ParticleGPUFlockAffectorNode affector;
    EXPECT_EQ(affector.GetGridResolution(), 32);
    affector.SetGridResolution(100);
    EXPECT_EQ(affector.GetGridResolution(), 64);
    affector.SetGridResolution(5000);
    EXPECT_EQ(affector.GetGridResolution(), 256);
}

} // namespace

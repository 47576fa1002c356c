// The flock affector over particles whose buffers the tests fill
// directly: a particle turns towards its goal by at most the rotation
// limit per step (half the limited turn, the blend of the old heading and
// the turned one), and two particles that see each other inside the
// avoidance radius move apart. Goals on an object's surface: every slot's
// goal is the point of its sampled triangle (against the records read
// back), point goals give way to it, and a flock stepped on the CPU's
// integration reaches the surface; an obstacle sphere's distance volume
// gives each particle its signed distance and the way out.

#include "CageObjectSupport.h"
#include "ParticleAffectorTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particles/ParticleGPUFlockAffectorNode.h"
#include "fwd/objects/ParticleMeshData.h"
#include "resource/ObjectImportProperties.h"
#include "scenegraph/Node.h"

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

// Goal objects and obstacles: objects loaded through a handler.
class ParticleFlockObjectGpuTest : public ParticleFlockAffectorGpuTest {
protected:
    void SetUp() override
    {
        ParticleFlockAffectorGpuTest::SetUp();
        Tessarine::Fwd::ParticleGPUMeshDataCache::Clear();
        m_handler = new Handler();
        m_handler->SetImportProperties(&m_properties);
    }
    void TearDown() override
    {
        Tessarine::Fwd::ParticleGPUMeshDataCache::Clear();
        Tessarine::Fwd::ObjectSDFCache::Clear();
        m_handler->Release();
        ParticleFlockAffectorGpuTest::TearDown();
    }

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Handler* m_handler = nullptr;
};

// A 2 x 2 plane in z = 0 lifted to z = 3 and moved 1 along x: the goal of
// every slot is its triangle's point, brought into the affector's space
// (the affector sits 0.5 along y); a point goal linked beside the object
// weighs nothing against it (no Kinect link) and leaves every goal as it
// is. Then 64 particles heading nowhere, stepped as the system integrates
// (position + displacement, the displacement over the step as the next
// motion), reach their goals on the plane.
TEST_F(ParticleFlockObjectGpuTest, SurfaceGoalsAreTheSampledPointsAndTheFlockReachesThem)
{
    const Cage plane = Grid(2, 2);
    CageObject made(*m_handler, plane);
    Tessarine::Fwd::ObjectNode object;
    object.SetObject(m_handler, m_handler->AddObject(made.object, "plane"));
    // The mesh data's first build evaluates the node afresh: placed after.
    Tessarine::Fwd::ParticleGPUEmitterObject entry{&object, object.GetCurrentLayer()};
    Tessarine::Fwd::ParticleGPUMeshData* data = Tessarine::Fwd::ParticleGPUMeshDataCache::Acquire(&entry, 1, 0, 16384);
    ASSERT_NE(data, nullptr);
    object.m_worldMatrix = AffectorPlace(0.0f, 1.0f, 1.0f, 0.0f, 3.0f);
    Tessarine::Scenegraph::Node point;
    point.m_worldMatrix = AffectorPlace(0.0f, 1.0f, -4.0f, 0.0f, 0.0f);
    const Tessarine::Core::Matrix44 place = AffectorPlace(0.0f, 1.0f, 0.0f, 0.5f, 0.0f);

    std::vector<V3> start;
    for (uint32_t i = 0; i < 64; ++i)
        start.push_back({float(i % 4) - 1.5f, float((i / 4) % 4) - 1.5f, float(i / 16) * 0.5f - 1.0f});
    for (const bool withPoint : {false, true}) {
        SCOPED_TRACE(withPoint ? "with a point goal" : "surface only");
        LoadFlock(start, std::vector<V3>(start.size(), V3{0, 0, 0}));
        ParticleGPUFlockAffectorNode affector;
        FlockConfigure(affector);
        affector.m_avoidance.SetValue(0.0f);
        affector.m_goalSeeking.SetValue(5.0f);
        affector.m_rotationLimit.SetValue(2000.0f);
        affector.m_minSpeed.SetValue(0.02f);
        affector.m_maxSpeed.SetValue(2.0f);
        affector.m_slowdownDistance.SetValue(0.5f);
        affector.m_localMatrix = affector.m_worldMatrix = place;
        affector.m_flockGoalNodes.AddLink(&object);
        if (withPoint) affector.m_flockGoalNodes.AddLink(&point);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        ASSERT_NE(affector.GetGoalBuffer(), nullptr);
        const std::vector<V4> goals = ReadStructuredBuffer<V4>(affector.GetGoalBuffer());

        // The samples, read back from the record the affector used.
        EXPECT_EQ(Tessarine::Fwd::ParticleGPUMeshDataCache::Acquire(&entry, 1, 0, 16384), data);
        ASSERT_NE(data->GetTriangleBuffer(), nullptr);
        struct Sample {
            uint32_t v[3], uv;
        };
        const std::vector<Sample> samples = ReadStructuredBuffer<Sample>(data->GetTriangleBuffer());
        ASSERT_GE(samples.size(), goals.size());
        for (size_t i = 0; i < goals.size(); ++i) {
            const float u = AffectorHalfValue(samples[i].uv & 0xFFFFu), v = AffectorHalfValue(samples[i].uv >> 16);
            V3 corner[3];
            for (int k = 0; k < 3; ++k) {
                ASSERT_LT(samples[i].v[k], plane.points.size());
                const auto& q = plane.points[samples[i].v[k]];
                // Lifted by the object, then into the affector's space.
                corner[k] = {q[0] + 1.0f, q[1] - 0.5f, q[2] + 3.0f};
            }
            for (int a = 0; a < 3; ++a) {
                const float want = corner[0][a] + (corner[1][a] - corner[0][a]) * u + (corner[2][a] - corner[0][a]) * v;
                EXPECT_NEAR(goals[i][a], want, 1e-4f) << "slot " << i << " axis " << a;
            }
            EXPECT_NEAR(goals[i][2], 3.0f, 1e-5f) << "on the plane";
            EXPECT_TRUE(goals[i][0] >= 1.0f && goals[i][0] <= 3.0f && goals[i][1] >= -0.5f && goals[i][1] <= 1.5f)
                    << "slot " << i;
            EXPECT_EQ(goals[i][3], 1.0f) << "the mesh goal weight";
        }
        if (withPoint) continue;

        std::vector<V3> positions = start, motions(start.size(), V3{0, 0, 0});
        for (int step = 0; step < 40; ++step) {
            const std::vector<V4> d = Displacements();
            for (size_t i = 0; i < positions.size(); ++i)
                for (int a = 0; a < 3; ++a) {
                    positions[i][a] += d[i][a];
                    motions[i][a] = d[i][a] / kFlockStep;
                }
            LoadFlock(positions, motions);
            affector.ReleaseFrameResources();
            affector.ApplyAffector(m_context.get(), &m_buffers);
        }
        float worst = 0.0f;
        for (size_t i = 0; i < positions.size(); ++i) {
            const V3 goal{goals[i][0], goals[i][1] + 0.5f, goals[i][2]};
            worst = std::max(worst, std::hypot(positions[i][0] - goal[0], positions[i][1] - goal[1],
                                               positions[i][2] - goal[2]));
        }
        EXPECT_LT(worst, 0.1f) << "every particle at its goal on the plane";
    }
}

// A distance volume of a sphere (64 texels a side, the surface marked 20
// texels about the centre, the distances spread by the volume's own
// passes) placed as an object 3.2 units wide with its centre at (2, 0, 0):
// a sphere of radius 1. Each particle's obstacle record holds its signed
// distance from the sphere and the outward direction from it, within the
// volume's texels (0.05 units); dead slots, and every slot without an
// obstacle link, stay zero.
TEST_F(ParticleFlockObjectGpuTest, AnObstacleSpheresRecordGivesTheSignedDistanceAndTheWayOut)
{
    constexpr int kSide = 64;
    std::vector<uint32_t> marks(size_t(kSide) * kSide * kSide);
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f, dz = z + 0.5f - 32.0f;
                const bool shell = std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - 20.0f) < 0.5f;
                marks[size_t((z * kSide + y) * kSide + x)] = shell ? 0u : 0xFFFFFFF0u;
            }
    Ref<D3D11::VolumeTexture> surface(new D3D11::VolumeTexture());
    ASSERT_TRUE(surface->Create(kSide, kSide, kSide, 1, Gpu::FORMAT_R32_UINT, 0, marks.data(), kSide * 4,
                                Gpu::FORMAT_R32_UINT, false));
    Tessarine::Fwd::ObjectSDF sphere; // the volume spans the object's unit cube
    sphere.SetSize(kSide, kSide, kSide);
    sphere.DistancesFromMarks(m_context.get(), surface.Get());
    ASSERT_NE(sphere.GetDistanceVolume(), nullptr);
    Tessarine::Core::Matrix44 objectWorld = AffectorPlace(0.0f, 3.2f, 0.4f, -1.6f, -1.6f);

    constexpr float kTexel = 3.2f / 64.0f;
    struct Case {
        V3 position;
        float distance, tolerance;
        V3 out; // zero: any way out
    };
    const Case cases[] = {
        {{2.0f, 0.0f, 0.0f}, -1.0f, 2 * kTexel, {0, 0, 0}},
        {{2.5f, 0.0f, 0.0f}, -0.5f, 2 * kTexel, {1, 0, 0}},
        {{2.0f, -0.6f, 0.0f}, -0.4f, 2 * kTexel, {0, -1, 0}},
        {{2.0f, 0.0f, 1.1f}, 0.1f, 2 * kTexel, {0, 0, 1}},
        {{0.5f, 0.0f, 0.0f}, 0.5f, 2 * kTexel, {-1, 0, 0}},
        // The volume's distances step along its axes: off the axes they
        // come out up to sqrt(2) longer.
        {{2.0f + 0.7071f * 1.3f, 0.7071f * 1.3f, 0.0f}, 0.36f, 0.1f, {0.7071f, 0.7071f, 0}},
        {{6.0f, 0.0f, 0.0f}, 3.0f, 2 * kTexel, {1, 0, 0}}, // beyond the volume
    };
    std::vector<AffectorTestParticle> particles;
    for (const Case& c : cases) particles.push_back({c.position});
    particles.push_back({{3.0f, 0.0f, 0.0f}, 0.0f}); // dead
    Load(particles);

    ParticleGPUFlockAffectorNode affector;
    D3D11::StructuredBuffer* obstacles = affector.BuildObstacles(m_context.get(), &m_buffers);
    ASSERT_NE(obstacles, nullptr);
    for (const V4& r : ReadStructuredBuffer<V4>(obstacles))
        EXPECT_TRUE(r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) << "no obstacle linked";
    affector.MeasureObstacle(m_context.get(), &m_buffers, sphere, objectWorld, obstacles);
    const std::vector<V4> records = ReadStructuredBuffer<V4>(obstacles);
    Tessarine::Fwd::ObjectCompute::GiveBack(obstacles);
    ASSERT_EQ(records.size(), particles.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(records[i][3], c.distance, c.tolerance);
        if (c.out[0] == 0 && c.out[1] == 0 && c.out[2] == 0) continue;
        EXPECT_NEAR(std::hypot(records[i][0], records[i][1], records[i][2]), 1.0f, 1e-3f);
        EXPECT_GT(records[i][0] * c.out[0] + records[i][1] * c.out[1] + records[i][2] * c.out[2], 0.98f);
    }
    for (int a = 0; a < 4; ++a) EXPECT_EQ(records.back()[a], 0.0f) << "a dead slot";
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

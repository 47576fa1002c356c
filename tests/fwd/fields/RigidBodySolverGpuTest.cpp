// The rigid-body solver on the GPU against the CPU reference of its
// substep: one substep of one to three bodies and of hundreds over the
// grid and at the ground, a box falling onto the ground, the substep
// counts of a frame, two boxes meeting head-on, the test scene settling on
// the ground, the same bodies from an effect without the joined passes, and
// bad bodies (no spin, coincident
// centres, undefined positions, huge boxes, a count past the buffer) that
// must leave the others finite.
#include "FwdTestSupport.h"
#include "fields/RigidBodyReference.h"

#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace RB = RigidBodyReference;

namespace {

using Body = Fwd::ShaderShared::RigidBody;

Body MakeBody(RB::V3 x, RB::V3 v = {0, 0, 0}, RB::V3 w = {0, 0, 0}, RB::Q4 q = {0, 0, 0, 1},
              RB::V3 h = {0.5, 0.5, 0.5}, uint32_t id = 0)
{
    Body b{};
    RB::Put(b.m_position, x);
    RB::Put(b.m_velocity, v);
    RB::Put(b.m_angularVelocity, w);
    RB::Put(b.m_torque, {RB::kTorqueBias, RB::kTorqueBias, RB::kTorqueBias});
    b.m_rotQuat = {float(q[0]), float(q[1]), float(q[2]), float(q[3])};
    RB::Put(b.m_size, h);
    b.m_radius = float(RB::Length(h));
    b.m_id = id;
    return b;
}

// A unit quaternion of the angle about the (normalised) axis.
RB::Q4 Turn(RB::V3 axis, double angle)
{
    const RB::V3 a = RB::Mul(RB::Normalize(axis), std::sin(0.5 * angle));
    return {a[0], a[1], a[2], std::cos(0.5 * angle)};
}

bool Finite(const Body& b)
{
    const float* f = &b.m_position.x;
    for (int i = 0; i < 22; ++i)
        if (!std::isfinite(f[i])) return false;
    return true;
}

class RigidBodySolverGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_time = 1.0f;
        m_solver = std::make_unique<Fwd::RigidBodySolverShader>();
        ASSERT_NE(m_solver->Effect(), nullptr);
    }
    void TearDown() override
    {
        m_solver.reset();
        FwdGpuFixture::TearDown();
    }

    // The bodies as the solver's buffer, `count` of them live (all by
    // default).
    void Load(const std::vector<Body>& bodies, int64_t count = -1)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(
            Fwd::ObjectCompute::Make(uint32_t(bodies.size()), sizeof(Body), bodies.data(), true));
        ASSERT_TRUE(buffer);
        m_solver->SetBodies(buffer.Get(), count < 0 ? uint32_t(bodies.size()) : uint32_t(count));
        ASSERT_NE(m_solver->GetBodies(), nullptr);
    }
    void Frame(float dt)
    {
        m_context->m_deltaTime = dt;
        m_solver->Step(m_context.get(), nullptr, nullptr, nullptr);
        if (!std::isnan(dt)) {
            EXPECT_FLOAT_EQ(m_context->m_deltaTime, dt) << "the time delta is put back";
        }
    }
    std::vector<Body> Read() { return ReadBack<Body>(m_solver->GetBodies()); }

    static void ExpectNear(const Body& gpu, const RB::State& cpu, double tolerance, const std::string& what)
    {
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR((&gpu.m_position.x)[a], cpu.x[a], tolerance) << what << " position " << a;
            EXPECT_NEAR((&gpu.m_velocity.x)[a], cpu.v[a], tolerance * 10) << what << " velocity " << a;
            EXPECT_NEAR((&gpu.m_angularVelocity.x)[a], cpu.w[a], tolerance * 10) << what << " spin " << a;
        }
        for (int a = 0; a < 4; ++a) EXPECT_NEAR((&gpu.m_rotQuat.x)[a], cpu.q[a], tolerance) << what << " q " << a;
        EXPECT_EQ(gpu.m_flags, cpu.flags) << what;
    }

    static std::vector<RB::State> States(const std::vector<Body>& bodies)
    {
        std::vector<RB::State> s;
        for (const Body& b : bodies) s.push_back(RB::FromBody(b));
        return s;
    }

    std::unique_ptr<Fwd::RigidBodySolverShader> m_solver;
};

TEST_F(RigidBodySolverGpuTest, OneSubstepMatchesTheReference)
{
    struct Case {
        const char* name;
        std::vector<Body> bodies;
    };
    Body sunk = MakeBody({0.3, 0.45, -1}, {0.5, -2, 0}, {0, 1, 0}, Turn({1, 0, 1}, 0.4));
    sunk.m_flags = RIGID_BODY_FLAG_INITIAL_STATE;
    const Case cases[] = {
        {"falling in the air", {MakeBody({1, 4, 2}, {0.5, -1, 0})}},
        {"sunk into the ground, turned and spinning", {sunk}},
        {"resting between y = 0 and 0.01 has no response", {MakeBody({0, 0.505, 0})}},
        {"two boxes overlapping", {MakeBody({0, 3, 0}, {1, 0, 0}), MakeBody({0.9, 3.1, 0.05}, {-1, 0, 0}, {}, Turn({0, 1, 0}, 0.3))}},
        {"a pair and a spinning box alone",
         {MakeBody({-4, 2, 0}, {}, {2, 0, 1}, Turn({0, 0, 1}, 1.0)), MakeBody({3, 2, 3}), MakeBody({3.8, 2.2, 3})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.bodies);
        Frame(0.001f);
        std::vector<RB::State> expected = States(c.bodies);
        RB::Substep(expected, 1.0, 10.0, 1.0 / 240.0);
        const std::vector<Body> out = Read();
        ASSERT_EQ(out.size(), c.bodies.size());
        for (size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], expected[i], 2e-4, "body " + std::to_string(i));
    }
}

// Hundreds of bodies over many grid cells (past the wrap, and 64 apart so
// that two share wrapped cells), pairs in contact, and turned boxes whose
// lowest corner lies just below, at or just above the ground's reach: one
// substep against the reference, body by body. The grid's allocation and
// the ground test's shortcut for boxes clear of the ground must not change
// what the solver does.
TEST_F(RigidBodySolverGpuTest, ManyBodiesOverTheGridAndAtTheGroundMatchTheReference)
{
    std::vector<Body> bodies;
    for (int z = 0; z < 12; ++z)
        for (int x = 0; x < 12; ++x) {
            const double px = 3.0 * x - 20.0 + 0.1 * z, pz = 3.0 * z - 17.0 + 0.05 * x, py = 1.5 + 0.7 * ((x + z) % 4);
            bodies.push_back(MakeBody({px, py, pz}, {0.2, -0.5, 0.1}, {0, 0.5, 0}, Turn({x + 1.0, 2, z + 0.5}, 0.1 * x)));
            if ((x + z) % 5 == 0) // a partner overlapping it
                bodies.push_back(MakeBody({px + 0.9, py + 0.1, pz}, {-0.4, 0, 0}, {}, Turn({0, 1, 0}, 0.3)));
        }
    bodies.push_back(MakeBody({70.0, 8.0, 5.0}));  // shares the wrapped cells of the body below
    bodies.push_back(MakeBody({6.0, 8.0, 5.0}));
    // A box turned about z by 0.4: its lowest corner sits reach below its centre.
    const RB::Q4 tilt = Turn({0, 0, 1}, 0.4);
    const double reach = 0.5 * (std::cos(0.4) + std::sin(0.4));
    for (const double lowest : {-0.002, -1e-5, 0.0, 1e-5, 0.0099, 0.01, 0.0101, 0.0102, 0.02, 0.5})
        bodies.push_back(MakeBody({40.0 + 3.0 * double(bodies.size() % 10), lowest + reach, -30.0}, {0, -0.3, 0},
                                  {0, 0, 0.2}, tilt));
    Load(bodies);
    Frame(0.001f);
    std::vector<RB::State> expected = States(bodies);
    RB::Substep(expected, 1.0, 10.0, 1.0 / 240.0);
    const std::vector<Body> out = Read();
    ASSERT_EQ(out.size(), bodies.size());
    for (size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], expected[i], 2e-4, "body " + std::to_string(i));
}

// A document's own effect from before the grid's count and the step's
// beginning, and the solve and the time step, shared a pass: the separate
// passes give the bodies bit for bit what the joined ones give.
TEST_F(RigidBodySolverGpuTest, AnEffectWithoutTheJoinedPassesStepsTheSameBodies)
{
    const Tessarine::Fwd::EmbeddedEffect* embedded =
            Tessarine::Fwd::FindEmbeddedEffect(Fwd::RigidBodySolverShader::kEffectName);
    ASSERT_NE(embedded, nullptr);
    std::string source(embedded->m_data, embedded->m_size);
    for (const std::string joined : {"RIGID_BODY_COMPUTE(SolveAndTimeStepRigidBodies, SolveAndTimeStepRigidBodiesCS)",
                                     "RIGID_BODY_COMPUTE(CountGridAndBeginStep, CountGridAndBeginStepCS)"}) {
        const size_t at = source.find(joined);
        ASSERT_NE(at, std::string::npos) << joined;
        source.erase(at, joined.size());
    }
    Tessarine::Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> separate(new Fwd::BaseShader());
    ASSERT_TRUE(separate->CreateFromSource("RigidBodiesInTwoPasses.fx", source.c_str(), source.size(), &include,
                                           nullptr, 0));
    ASSERT_EQ(separate->GetTechnique("SolveAndTimeStepRigidBodies"), nullptr);
    ASSERT_EQ(separate->GetTechnique("CountGridAndBeginStep"), nullptr);

    const std::vector<Body> start = {MakeBody({0, 0.45, 0}, {0.3, -1, 0}, {0, 1, 0}, Turn({1, 0, 1}, 0.4)),
                                     MakeBody({0.9, 0.6, 0.1}, {-1, 0, 0}, {}, Turn({0, 1, 0}, 0.3)),
                                     MakeBody({0.4, 1.5, 0}, {}, {0.5, 0, 0}), MakeBody({5, 3, 5}, {1, 0, 0})};
    Load(start);
    for (int frame = 0; frame < 3; ++frame) Frame(1.0f / 60.0f);
    const std::vector<Body> joinedOut = Read();
    m_solver->SetEffect(separate.Get());
    Load(start);
    for (int frame = 0; frame < 3; ++frame) Frame(1.0f / 60.0f);
    const std::vector<Body> separateOut = Read();
    m_solver->SetEffect(nullptr);
    ASSERT_EQ(joinedOut.size(), separateOut.size());
    EXPECT_EQ(std::memcmp(joinedOut.data(), separateOut.data(), joinedOut.size() * sizeof(Body)), 0);
    EXPECT_NE(std::memcmp(joinedOut.data(), start.data(), start.size() * sizeof(Body)), 0) << "nothing moved";
}

TEST_F(RigidBodySolverGpuTest, SubstepsOfAFrame)
{
    struct Case {
        float dt;
        uint32_t substeps;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{-1.0f, 0}, Case{NAN, 0}, Case{0.001f, 1}, Case{1.0f / 60.0f, 4},
                          Case{0.1f, 24}, Case{0.5f, 24}}) {
        SCOPED_TRACE(c.dt);
        EXPECT_EQ(Fwd::RigidBodySolverShader::SubstepsFor(c.dt), c.substeps);
        const std::vector<Body> start = {MakeBody({0, 5, 0}, {1, 0, 0}, {0, 0, 3})};
        Load(start);
        Frame(c.dt);
        std::vector<RB::State> expected = States(start);
        for (uint32_t i = 0; i < c.substeps; ++i) RB::Substep(expected, 1.0, 10.0, 1.0 / 240.0);
        ExpectNear(Read()[0], expected[0], 5e-4, "after the frame");
    }
}

TEST_F(RigidBodySolverGpuTest, ABoxFallingOntoTheGroundFollowsTheReferenceAndRests)
{
    const std::vector<Body> start = {MakeBody({0, 3, 0}, {0, 0, 0}, {0, 0, 0}, Turn({1, 0, 0}, 0.3))};
    Load(start);
    std::vector<RB::State> expected = States(start);
    double worst = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Frame(1.0f / 60.0f);
        for (int i = 0; i < 4; ++i) RB::Substep(expected, 1.0, 10.0, 1.0 / 240.0);
        const Body b = Read()[0];
        worst = std::max(worst, RB::Length(RB::Sub(RB::Get(b.m_position), expected[0].x)));
    }
    EXPECT_LT(worst, 0.02) << "the GPU box strays from the reference";
    const Body b = Read()[0];
    EXPECT_NEAR(b.m_position.y, expected[0].x[1], 0.02);
    EXPECT_GT(b.m_position.y, 0.3f) << "sank through the ground";
    EXPECT_LT(b.m_position.y, 0.8f) << "did not come down";
}

TEST_F(RigidBodySolverGpuTest, TwoBoxesMeetingHeadOnKeepTheirMomentumAndSwapVelocities)
{
    m_solver->m_gravity = 0.0f;
    const float v = 3.0f;
    Load({MakeBody({-1.5, 5, 0}, {v, 0, 0}), MakeBody({1.5, 5, 0}, {-v, 0, 0})});
    float before = 0, after = 0;
    for (int frame = 0; frame < 60 && after == 0; ++frame) {
        const float last = Read()[0].m_velocity.x;
        Frame(1.0f / 60.0f);
        const std::vector<Body> b = Read();
        const float p = b[0].m_velocity.x + b[1].m_velocity.x;
        EXPECT_NEAR(p, 0.0f, 1e-3f * v) << "frame " << frame;
        if (b[0].m_velocity.x < 0 && last > 0) {
            before = last;
            after = b[0].m_velocity.x;
        }
    }
    ASSERT_NE(after, 0.0f) << "the boxes never met";
    EXPECT_NEAR(-after, before, 0.05f * before);
}

TEST_F(RigidBodySolverGpuTest, TheTestSceneComesDownToTheGroundWithinThreeSeconds)
{
    m_solver->InitRigidBodies(m_context.get());
    std::vector<Body> bodies = Read();
    ASSERT_EQ(bodies.size(), 27u);
    // The lattice with its hashed offsets.
    const auto hash = [](uint32_t m) {
        m = m ^ (m << 13);
        return double((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu) / 2147483648.0;
    };
    for (uint32_t i = 0; i < 27; ++i) {
        const double x = 2.0 * (i % 3) - 2 + hash(17 * i), y = 2.0 * (i / 3 % 3) + 5, z = 2.0 * (i / 9) - 14 + hash(23 * i + 3);
        EXPECT_NEAR(bodies[i].m_position.x, x, 1e-5) << i;
        EXPECT_NEAR(bodies[i].m_position.y, y, 1e-5) << i;
        EXPECT_NEAR(bodies[i].m_position.z, z, 1e-5) << i;
        EXPECT_EQ(bodies[i].m_id, i);
        EXPECT_FLOAT_EQ(bodies[i].m_radius, 0.866025388f);
    }
    for (int frame = 0; frame < 180; ++frame) Frame(1.0f / 60.0f);
    bodies = Read();
    // Contacts between bodies cancel the approach of each of the two, so
    // they part as fast as they met: the boxes lie on the ground, still
    // jostling, but none sinks into the ground or into another, and none
    // is left up in the air.
    for (uint32_t i = 0; i < 27; ++i) {
        ASSERT_TRUE(Finite(bodies[i])) << i;
        EXPECT_GT(bodies[i].m_position.y, 0.3f) << "body " << i << " sank into the ground";
        EXPECT_LT(bodies[i].m_position.y, 2.6f) << "body " << i << " is still up in the air";
        for (uint32_t j = 0; j < i; ++j)
            EXPECT_GT(RB::Length(RB::Sub(RB::Get(bodies[i].m_position), RB::Get(bodies[j].m_position))), 0.8)
                << "bodies " << i << " and " << j << " sank into each other";
    }
}

// Bodies that would divide by zero or index past a buffer: every finite
// body stays finite and the others do not take it along.
TEST_F(RigidBodySolverGpuTest, LightAndHeavyBoxesComeToRestOnTheGround)
{
    // The push out of the ground scales with the mass: a light box is not
    // thrown off (it once left at the speed limit), a heavy one does not sink.
    for (const float mass : {0.01f, 1.0f, 100.0f}) {
        SCOPED_TRACE(mass);
        m_solver->m_mass = mass;
        Load({MakeBody({0, 1.5f, 0}, {0, 0, 0}, {0, 0, 0}, Turn({1, 0, 0}, 0.3))});
        for (int frame = 0; frame < 120; ++frame) Frame(1.0f / 60.0f);
        const Body b = Read()[0];
        EXPECT_LT(RB::Length(RB::Get(b.m_velocity)), 0.5) << "still moving after two seconds";
        EXPECT_GT(b.m_position.y, 0.3f) << "sank through the ground";
        EXPECT_LT(b.m_position.y, 0.8f) << "did not come to rest on it";
    }
    m_solver->m_mass = 1.0f;
}

TEST_F(RigidBodySolverGpuTest, BadBodiesLeaveTheOthersFinite)
{
    struct Case {
        const char* name;
        std::vector<Body> bodies;
        int64_t count;
        float mass;
    };
    Body undefined = MakeBody({NAN, 2, 0});
    Body huge = MakeBody({0, 500, 0}, {}, {}, {0, 0, 0, 1}, {400, 400, 400});
    Body zeroQuat = MakeBody({5, 3, 5}, {}, {1, 0, 0});
    zeroQuat.m_rotQuat = {0, 0, 0, 0};
    const Case cases[] = {
        {"no spin at all", {MakeBody({0, 2, 0}, {}, {0, 0, 0})}, -1, 1.0f},
        {"coincident centres", {MakeBody({0, 2, 0}), MakeBody({0, 2, 0})}, -1, 1.0f},
        {"an undefined position", {undefined, MakeBody({0.5, 2, 0}), MakeBody({1.2, 2, 0})}, -1, 1.0f},
        {"a box wider than the grid", {huge, MakeBody({10, 2, 10})}, -1, 1.0f},
        {"a zero orientation", {zeroQuat}, -1, 1.0f},
        {"a half extent of zero still falls", {MakeBody({0, 2, 0}, {}, {}, {0, 0, 0, 1}, {0, 0, 0})}, -1, 1.0f},
        {"a count past the buffer", {MakeBody({0, 2, 0}), MakeBody({0.6, 2, 0})}, 1000000, 1.0f},
        {"no mass", {MakeBody({0, 2, 0}), MakeBody({0.6, 2, 0})}, -1, 0.0f},
        {"an undefined mass", {MakeBody({0, 2, 0})}, -1, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_solver->m_mass = c.mass;
        Load(c.bodies, c.count);
        for (int frame = 0; frame < 3; ++frame) Frame(1.0f / 60.0f);
        const std::vector<Body> out = Read();
        ASSERT_EQ(out.size(), c.bodies.size());
        for (size_t i = 0; i < out.size(); ++i) {
            if (!std::isfinite(c.bodies[i].m_position.x)) continue;
            EXPECT_TRUE(Finite(out[i])) << "body " << i;
            EXPECT_LT(out[i].m_position.y, c.bodies[i].m_position.y) << "body " << i << " falls";
        }
    }
    m_solver->m_mass = 1.0f;
}

} // namespace

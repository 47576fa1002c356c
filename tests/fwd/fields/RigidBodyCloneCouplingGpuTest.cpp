// Clones to rigid bodies and back on a buffer of clone records: bodies made
// at the clones' world positions (through parent and cloner transforms),
// from Euler angles or quaternions, the initial-state flag, a write-back
// that returns each clone's own position, quaternion and Euler angles (in
// the clones' convention), an update that keeps each clone's body by clone
// index, and the clone capacity the reindex buffer allows.
#include "FwdTestSupport.h"
#include "cloners/CloneEffectorTestSupport.h"
#include "fields/RigidBodyReference.h"

#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/familybase/ObjectComputePass.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
namespace RB = RigidBodyReference;
namespace CE = CloneEffectorTest;

namespace {

using Body = Fwd::ShaderShared::RigidBody;
using Clone = Fwd::ShaderShared::CloneInstance;

// The clones' Euler convention: z first, then x, then y.
RB::Q4 QuaternionOfAngles(const CE::V3& a)
{
    const auto q = [](int axis, double angle) {
        RB::Q4 r = {0, 0, 0, std::cos(0.5 * angle)};
        r[size_t(axis)] = std::sin(0.5 * angle);
        return r;
    };
    return RB::Multiply(q(1, a[1]), RB::Multiply(q(0, a[0]), q(2, a[2])));
}

std::vector<Clone> MakeClones()
{
    std::vector<Clone> clones;
    const CE::V3 angles[] = {{0, 0, 0}, {0.3f, -0.5f, 0.2f}, {-1.2f, 2.0f, 0.7f}, {0.1f, 3.0f, -2.5f}, {0.4f, 0.4f, 0.4f}};
    for (uint32_t i = 0; i < std::size(angles); ++i) {
        Clone c{};
        const Tessarine::Core::Matrix44 parent = i % 2 ? CE::TurnY(0.6f, 1, 2, 3) : CE::Translation(0, 0, 0);
        std::memcpy(c.m_parentTransform.m, parent.m, sizeof(parent.m));
        CE::Put(c.m_position, {float(3 * i), 1.5f, -float(i)});
        CE::Put(c.m_rotation, angles[i]);
        CE::Put(c.m_scale, {0.5f, 0.25f + 0.1f * float(i), 1.0f});
        c.m_index = i;
        clones.push_back(c);
    }
    // A clone that carries its orientation as a quaternion.
    clones[4].m_clonedObjectIndexAndFlags = CLONE_USE_QUATERNION_ROTATION | 3;
    clones[4].m_rotQuat = {0.0f, 0.6f, 0.0f, 0.8f};
    return clones;
}

class RigidBodyCloneCouplingGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_time = 1.0f;
        m_solver = std::make_unique<Fwd::RigidBodySolverShader>();
        ASSERT_NE(m_solver->Effect(), nullptr);
        m_cloner = CE::TurnY(-0.3f, 0, 10, 0);
    }
    void TearDown() override
    {
        m_solver.reset();
        m_buffers.clear();
        FwdGpuFixture::TearDown();
    }
    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t size, const void* data)
    {
        m_buffers.emplace_back(Fwd::ObjectCompute::Make(count, size, data, true));
        return m_buffers.back().Get();
    }
    // Bodies sorted by clone index (they are made in append order).
    std::vector<Body> Bodies()
    {
        const uint32_t live = ReadBack<uint32_t>(m_solver->GetBodyCount())[0];
        std::vector<Body> bodies = ReadBack<Body>(m_solver->GetBodies());
        bodies.resize(std::min<size_t>(live, bodies.size()));
        std::sort(bodies.begin(), bodies.end(), [](const Body& a, const Body& b) { return a.m_id < b.m_id; });
        return bodies;
    }
    CE::V3 WorldPosition(const Clone& c) const
    {
        return CE::Transform(CE::Transform(CE::Get(c.m_position), CE::FromShared(c.m_parentTransform)), m_cloner);
    }

    std::unique_ptr<Fwd::RigidBodySolverShader> m_solver;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
    Tessarine::Core::Matrix44 m_cloner;
};

TEST_F(RigidBodyCloneCouplingGpuTest, BodiesAreMadeFromTheClonesAndWrittenBack)
{
    const std::vector<Clone> clones = MakeClones();
    // One record past the count stays out.
    std::vector<Clone> records = clones;
    records.push_back(clones[0]);
    D3D11::StructuredBuffer* cloneBuffer = Buffer(uint32_t(records.size()), sizeof(Clone), records.data());
    const uint32_t count[4] = {uint32_t(clones.size()), 0, 0, 0};
    D3D11::StructuredBuffer* countBuffer = Buffer(4, 4, count);
    for (int32_t initialState : {0, 1}) {
        SCOPED_TRACE(initialState);
        m_solver->InitRigidBodiesFromClones(m_context.get(), cloneBuffer, countBuffer, m_cloner, initialState);
        ASSERT_EQ(m_solver->GetCapacity(), records.size());
        const std::vector<Body> bodies = Bodies();
        ASSERT_EQ(bodies.size(), clones.size());
        for (uint32_t i = 0; i < clones.size(); ++i) {
            const Body& b = bodies[i];
            EXPECT_EQ(b.m_id, i);
            const CE::V3 p = WorldPosition(clones[i]);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR((&b.m_position.x)[a], p[a], 1e-4) << i;
            const RB::Q4 q = i == 4 ? RB::Q4{0, 0.6, 0, 0.8} : QuaternionOfAngles(CE::Get(clones[i].m_rotation));
            for (int a = 0; a < 4; ++a) EXPECT_NEAR((&b.m_rotQuat.x)[a], q[a], 1e-5) << i;
            EXPECT_FLOAT_EQ(b.m_size.y, clones[i].m_scale.y);
            EXPECT_NEAR(b.m_radius, RB::Length(RB::Get(clones[i].m_scale)), 1e-6);
            EXPECT_EQ(b.m_flags, initialState ? uint32_t(RIGID_BODY_FLAG_INITIAL_STATE) : 0u);
            EXPECT_EQ(b.m_velocity.x, 0.0f);
        }
    }

    // Written back unmoved, every clone gets its own position and
    // orientation again, as a quaternion and as Euler angles of its own
    // convention; the record past the count stays as it was.
    m_solver->UpdateClonesFromRigidBodies(m_context.get(), cloneBuffer, countBuffer, m_cloner, 0.25f);
    const std::vector<Clone> out = ReadBack<Clone>(cloneBuffer);
    ASSERT_EQ(out.size(), records.size());
    for (uint32_t i = 0; i < clones.size(); ++i) {
        SCOPED_TRACE(i);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR((&out[i].m_position.x)[a], (&clones[i].m_position.x)[a], 2e-4) << "position " << a;
        EXPECT_TRUE(out[i].m_clonedObjectIndexAndFlags & CLONE_USE_QUATERNION_ROTATION);
        EXPECT_EQ(out[i].m_clonedObjectIndexAndFlags & 0xFFFF, clones[i].m_clonedObjectIndexAndFlags & 0xFFFF);
        const RB::Q4 q = i == 4 ? RB::Q4{0, 0.6, 0, 0.8} : QuaternionOfAngles(CE::Get(clones[i].m_rotation));
        // The angles written describe the same orientation.
        const RB::Q4 back = QuaternionOfAngles(CE::Get(out[i].m_rotation));
        const double dot = std::fabs(back[0] * q[0] + back[1] * q[1] + back[2] * q[2] + back[3] * q[3]);
        EXPECT_NEAR(dot, 1.0, 1e-4) << "Euler angles " << out[i].m_rotation.x << " " << out[i].m_rotation.y << " "
                                    << out[i].m_rotation.z;
        for (int a = 0; a < 4; ++a) EXPECT_NEAR((&out[i].m_rotQuat.x)[a], q[a], 1e-5);
        EXPECT_FLOAT_EQ(out[i].m_scale.z, clones[i].m_scale.z);
    }
    // Angles inside the convention's range come back as they were.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR((&out[1].m_rotation.x)[a], (&clones[1].m_rotation.x)[a], 1e-4);
    EXPECT_EQ(std::memcmp(&out.back(), &records.back(), sizeof(Clone)), 0);
}

TEST_F(RigidBodyCloneCouplingGpuTest, AnUpdateKeepsEachClonesBodyByIndex)
{
    std::vector<Clone> clones = MakeClones();
    D3D11::StructuredBuffer* cloneBuffer = Buffer(uint32_t(clones.size()), sizeof(Clone), clones.data());
    uint32_t count[4] = {3, 0, 0, 0};
    D3D11::StructuredBuffer* countBuffer = Buffer(4, 4, count);
    m_solver->InitRigidBodiesFromClones(m_context.get(), cloneBuffer, countBuffer, m_cloner, 0);
    // The bodies move and spin; body 1 still follows its clone.
    std::vector<Body> moved = ReadBack<Body>(m_solver->GetBodies());
    for (Body& b : moved) {
        b.m_position.y += 5.0f;
        b.m_velocity = {1.0f, 2.0f, float(b.m_id)};
        b.m_flags = b.m_id == 1 ? RIGID_BODY_FLAG_INITIAL_STATE : 0;
    }
    m_solver->SetBodies(Buffer(uint32_t(moved.size()), sizeof(Body), moved.data()), 3);
    // The clones move and two more appear.
    for (Clone& c : clones) c.m_position.x += 1.0f;
    cloneBuffer = Buffer(uint32_t(clones.size()), sizeof(Clone), clones.data());
    count[0] = 5;
    countBuffer = Buffer(4, 4, count);
    m_solver->UpdateRigidBodiesFromClones(m_context.get(), cloneBuffer, countBuffer, m_cloner);
    const std::vector<Body> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Body& b = bodies[i];
        EXPECT_EQ(b.m_id, i);
        const CE::V3 p = WorldPosition(clones[i]);
        if (i == 0 || i == 2) {
            // Kept: its motion and its own position.
            EXPECT_FLOAT_EQ(b.m_velocity.z, float(i));
            EXPECT_NEAR(b.m_position.y, p[1] + 5.0f, 1e-4);
            EXPECT_GT(std::fabs(b.m_position.x - p[0]) + std::fabs(b.m_position.z - p[2]), 0.5f);
        } else if (i == 1) {
            // Still following its clone: the clone's position, its motion kept.
            EXPECT_FLOAT_EQ(b.m_velocity.z, 1.0f);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR((&b.m_position.x)[a], p[a], 1e-4);
            EXPECT_EQ(b.m_flags, uint32_t(RIGID_BODY_FLAG_INITIAL_STATE));
        } else {
            // New clones: fresh bodies at rest.
            EXPECT_EQ(b.m_velocity.x, 0.0f);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR((&b.m_position.x)[a], p[a], 1e-4);
        }
    }
}

TEST_F(RigidBodyCloneCouplingGpuTest, TheBodyCapacityStopsAtTheReindexBuffer)
{
    for (const auto& [clones, bodies] : {std::pair{0u, 0u}, std::pair{16u, 16u}, std::pair{1048576u, 1048576u},
                                         std::pair{1048577u, 1048576u}, std::pair{4000000u, 1048576u}})
        EXPECT_EQ(Fwd::RigidBodySolverShader::BodyCapacityFor(clones), bodies) << clones;
}

} // namespace

// Rigid-body force affectors and colliders applied to bodies on the GPU:
// the falloffs and modes of the force, and the sphere, box and plane
// contacts of colliders (static and moving), each against the values the
// rules give.
#include "FwdTestSupport.h"
#include "fields/RigidBodyReference.h"

#include "fwd/fields/RigidBodyForceAffectorNode.h"
#include "fwd/fields/RigidBodyNode.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/familybase/ObjectComputePass.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace RB = RigidBodyReference;

namespace {

using Body = Fwd::ShaderShared::RigidBody;

// Builds an unturned body with half extents of 0.5. The fields not set here stay zero, so a force
// read back later comes from the pass alone.
Body At(RB::V3 x, RB::V3 v = {0, 0, 0})
{
    Body b{};
    RB::Put(b.m_position, x);
    RB::Put(b.m_velocity, v);
    b.m_rotQuat = {0, 0, 0, 1};
    RB::Put(b.m_size, {0.5, 0.5, 0.5});
    // The length of the half extents: sqrt(3 * 0.25) = 0.866.
    b.m_radius = 0.866f;
    // Set here so that the collider test can see a contact clear it.
    b.m_flags = RIGID_BODY_FLAG_INITIAL_STATE;
    return b;
}

// The translation sits in the last row, as for row vectors. The scale is the same on all three
// axes.
Tessarine::Core::Matrix44 Placed(float x, float y, float z, float scale = 1.0f)
{
    Tessarine::Core::Matrix44 m;
    m.SetScale(scale, scale, scale);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Gives each test its own solver. A test loads bodies, applies one affector or collider to the
// solver's buffer and reads the result back; no substep is run in between.
class RigidBodyAffectorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // The collider test divides its speeds by this same step to get the expected forces, so
        // the two values must change together.
        m_context->m_deltaTime = 1.0f / 240.0f;
        m_solver = std::make_unique<Fwd::RigidBodySolverShader>();
    }
    void TearDown() override
    {
        // The solver goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_solver.reset();
        FwdGpuFixture::TearDown();
    }
    // Replaces the solver's bodies, all of them live. A failed assertion here leaves this helper
    // only; the calling test runs on.
    void Load(const std::vector<Body>& bodies)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(
            Fwd::ObjectCompute::Make(uint32_t(bodies.size()), sizeof(Body), bodies.data(), true));
        m_solver->SetBodies(buffer.Get(), uint32_t(bodies.size()));
        ASSERT_NE(m_solver->GetBodies(), nullptr);
    }
    std::vector<Body> Read() { return ReadBack<Body>(m_solver->GetBodies()); }

    std::unique_ptr<Fwd::RigidBodySolverShader> m_solver;
};

TEST_F(RigidBodyAffectorGpuTest, ForcesFollowModeAndFalloff)
{
    using A = Fwd::RigidBodyForceAffectorNode;
    // The body position is relative to the affector, and the force is what a body of zero starting
    // force must hold afterwards.
    struct Case {
        const char* name;
        int32_t mode, falloff;
        float amount, inner, outer;
        RB::V3 body;
        RB::V3 force;
    };
    // The spherical falloff is 1 - (distance - inner) / (outer - inner), held between 0 and 1: at
    // distance 3 with radii 2 and 4 that is 0.5, and 4 * 0.5 = 2. In the last case the radii are
    // equal and a width of 0.001 stands in: 1 - 0.0005 / 0.001 = 0.5.
    const Case cases[] = {
        {"spherical, halfway between the radii", A::kRepel, A::kSpherical, 4, 2, 4, {3, 0, 0}, {2, 0, 0}},
        {"spherical, beyond the outer radius", A::kRepel, A::kSpherical, 4, 2, 4, {5, 0, 0}, {0, 0, 0}},
        {"spherical, inside the inner radius", A::kRepel, A::kSpherical, 4, 2, 4, {0, 1, 0}, {0, 4, 0}},
        {"infinite, far away", A::kRepel, A::kInfinite, 4, 2, 4, {0, 0, -50}, {0, 0, -4}},
        {"attract pulls as repel pushes", A::kAttract, A::kInfinite, 5, 0, 10, {0, 3, 0}, {0, -5, 0}},
        {"no radial force at the centre", A::kAttract, A::kInfinite, 5, 0, 10, {0.00005, 0, 0}, {0, 0, 0}},
        {"directional along the z axis", A::kDirectional, A::kInfinite, 3, 0, 10, {7, 7, 7}, {0, 0, 3}},
        {"equal radii divide by the least width", A::kRepel, A::kSpherical, 1, 2, 2, {2.0005, 0, 0}, {0.5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A affector;
        affector.m_forceMode = c.mode;
        affector.m_falloffMode = c.falloff;
        affector.m_amount.SetValue(c.amount);
        affector.m_innerRadius.SetValue(c.inner);
        affector.m_outerRadius.SetValue(c.outer);
        // Away from the origin, so a pass that ignored the affector's own position would give
        // wrong distances. The body is shifted by the same offset below.
        affector.m_worldMatrix = Placed(1, 2, 3);
        Load({At(RB::Add(c.body, {1, 2, 3}))});
        const Tessarine::Core::Matrix44 world = m_context->m_world;
        affector.ApplyForces(m_context.get(), m_solver.get(), m_solver->GetBodies());
        EXPECT_EQ(std::memcmp(&world, &m_context->m_world, sizeof(world)), 0) << "the context's world is put back";
        const Body b = Read()[0];
        for (int a = 0; a < 3; ++a) EXPECT_NEAR((&b.m_force.x)[a], c.force[a], 1e-3) << a;
    }
    // Nothing without a buffer.
    A affector;
    // There is no value to check; the call only has to return.
    affector.ApplyForces(m_context.get(), m_solver.get(), nullptr);
}

TEST_F(RigidBodyAffectorGpuTest, CollidersPushBodiesOutOfTheirShapes)
{
    using C = Fwd::RigidBodyNode;
    // A zero normal marks a case where the body must come back byte for byte as it was loaded.
    struct Case {
        const char* name;
        int32_t shape, mode;
        RB::V3 body, velocity;
        Tessarine::Core::Matrix44 world, previous;
        RB::V3 normal;  // the direction the body is pushed, none when zero
        double speedIn; // the velocity along the normal the force cancels
    };
    // The body reaches 0.5 from its centre, so at y = 1.3 its underside is at 0.8, inside the
    // sphere of radius 1, while at 2.5 it ends at 2.0 and is clear. The kinematic case moves 0.01
    // up within one step of 1/240, which is a speed of 2.4; the same motion in static mode must
    // count as none.
    const Case cases[] = {
        {"sphere from above", C::kSphere, C::kStatic, {0, 1.3, 0}, {0, -2, 0}, Placed(0, 0, 0), Placed(0, 0, 0), {0, 1, 0}, 2},
        {"sphere not reached", C::kSphere, C::kStatic, {0, 2.5, 0}, {0, -2, 0}, Placed(0, 0, 0), Placed(0, 0, 0), {0, 0, 0}, 0},
        {"box from its +x side", C::kBox, C::kStatic, {1.3, 0, 0}, {-1, 0, 0}, Placed(0, 0, 0), Placed(0, 0, 0), {1, 0, 0}, 1},
        {"plane of a collider at y = 1", C::kPlane, C::kStatic, {4, 1.2, -7}, {0, -3, 0}, Placed(0, 1, 0), Placed(0, 1, 0), {0, 1, 0}, 3},
        {"a moving static collider gives no motion", C::kSphere, C::kStatic, {0, 1.3, 0}, {0, 0, 0}, Placed(0, 0, 0), Placed(0, -0.01f, 0), {0, 1, 0}, 0},
        {"a kinematic collider gives its motion", C::kSphere, C::kKinematic, {0, 1.3, 0}, {0, 0, 0}, Placed(0, 0, 0), Placed(0, -0.01f, 0), {0, 1, 0}, 2.4},
        {"a shape without a pass", 7, C::kStatic, {0, 1.3, 0}, {0, -2, 0}, Placed(0, 0, 0), Placed(0, 0, 0), {0, 0, 0}, 0},
    };
    const double dt = 1.0 / 240.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C collider;
        for (Tessarine::Scenegraph::Envelope* e :
             {&collider.m_radius, &collider.m_mass, &collider.m_sizeX, &collider.m_sizeY, &collider.m_sizeZ})
            e->SetValue(1.0f);
        collider.m_shape = c.shape;
        collider.m_mode = c.mode;
        collider.m_worldMatrix = c.world;
        collider.m_previousWorldMatrix = c.previous;
        // Kept after loading, as both the displacement and the untouched check compare against it.
        const Body start = At(c.body, c.velocity);
        Load({start});
        collider.ApplyCollision(m_context.get(), m_solver.get(), m_solver->GetBodies());
        const Body b = Read()[0];
        const RB::V3 moved = RB::Sub(RB::Get(b.m_position), RB::Get(start.m_position));
        // An exact comparison works because these normals are written as plain zeros.
        if (RB::Length(c.normal) == 0) {
            EXPECT_EQ(std::memcmp(&b, &start, sizeof(Body)), 0) << "untouched";
            continue;
        }
        EXPECT_GT(RB::Dot(moved, c.normal), 0.05) << "pushed out";
        // Takes the part along the normal out of the displacement; what is left must vanish, so
        // the push has no sideways share.
        EXPECT_NEAR(RB::Length(RB::Sub(moved, RB::Mul(c.normal, RB::Dot(moved, c.normal)))), 0, 1e-4);
        // The force that stops the speed in one step: 2 / (1/240) = 480. The slack is two percent,
        // and the added 1e-3 keeps a tolerance for the case whose speed is zero.
        EXPECT_NEAR(RB::Dot(RB::Get(b.m_force), c.normal), c.speedIn / dt, 0.02 * c.speedIn / dt + 1e-3);
        EXPECT_EQ(b.m_flags, 0u) << "the contact clears the initial state";
        // A contact also damps the velocity, by the same factor as the ground response in the CPU
        // reference: -2 becomes -1.99.
        EXPECT_NEAR(b.m_velocity.y, 0.995f * start.m_velocity.y, 1e-5);
    }
}

// Checks the radius on the CPU alone. The first expectation relies on the node's default shape,
// since none is set before it.
TEST_F(RigidBodyAffectorGpuTest, CullRadiusFollowsShapeAndScale)
{
    Fwd::RigidBodyNode collider;
    for (Tessarine::Scenegraph::Envelope* e : {&collider.m_radius, &collider.m_sizeY, &collider.m_sizeZ}) e->SetValue(1.0f);
    collider.m_worldMatrix = Placed(0, 0, 0, 3);
    // 1 * 3 * sqrt(3) = 5.196, for a radius of 1 under a scale of 3.
    EXPECT_NEAR(collider.CullRadius(), 3.0f * std::sqrt(3.0f), 1e-4);
    collider.m_shape = Fwd::RigidBodyNode::kBox;
    collider.m_sizeX.SetValue(2);
    // The sizes 2, 1 and 1 have the length sqrt(4 + 1 + 1) = 2.449, which the same scale factor of
    // 5.196 takes to about 12.73.
    EXPECT_NEAR(collider.CullRadius(), std::sqrt(6.0f) * 3.0f * std::sqrt(3.0f), 1e-3);
    collider.m_shape = Fwd::RigidBodyNode::kPlane;
    // A plane gets this fixed value whatever the sizes and the scale, both still set from above.
    EXPECT_FLOAT_EQ(collider.CullRadius(), 0.001f);
    EXPECT_STREQ(collider.ShapeTechnique(), "ApplyPlane");
    // A shape number without a technique gives null, which is how a caller can tell that there is
    // no pass to run.
    collider.m_shape = 5;
    EXPECT_EQ(collider.ShapeTechnique(), nullptr);
}

} // namespace

// The object collision affector on the GPU, seen alone: its own triangle
// octree is captured from a real "Primitive 3D" plane drawn in the frame,
// in a uniform box given by a linked bounding-box node; particles whose
// previous and current positions the test writes fall onto the plane, rise
// through it from below, stop short of it or start within their radius of
// it, and are compared with the kernel's rule on the CPU
// (ObjectCollisionReference.h) at restitution 0 and 1. Hits that ask a
// "Particle Event" for new particles in a "Deterministic" system are
// listed in particle order.

#include "FwdTestSupport.h"
#include "ObjectCollisionReference.h"
#include "ParticleRespawnTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "fwd/shading/MaterialNode.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

namespace ObjectCollisionCpu = TessTest::CollisionReference;
using ObjectCollisionV3 = ObjectCollisionCpu::V3;

constexpr float kObjectCollisionStep = 0.1f;
constexpr float kObjectCollisionRadius = 0.02f;

struct ObjectCollisionTestParticle {
    ObjectCollisionV3 previous, current;
    float remaining = 1.0f, lifespan = 2.0f;
};

// Over the plane (x and z within 1.2 of the centre): falling through it,
// rising through it from below, stopping short of it, sliding along it
// within the radius, and a few just born (which the kernel passes by).
std::vector<ObjectCollisionTestParticle> ObjectCollisionParticles()
{
    std::vector<ObjectCollisionTestParticle> out;
    for (uint32_t i = 0; i < 64; ++i) {
        const float t = float(i);
        const float x = std::fmod(t * 0.37f, 2.4f) - 1.2f, z = std::fmod(t * 0.53f, 2.4f) - 1.2f;
        const float dx = std::fmod(t * 0.13f, 0.2f) - 0.1f;
        ObjectCollisionTestParticle p;
        switch (i % 5) {
        case 0: // through from above
            p.previous = {x, 0.05f + 0.01f * float(i % 7), z};
            p.current = {x + dx, -0.06f - 0.01f * float(i % 3), z};
            break;
        case 1: // through from below
            p.previous = {x, -0.08f, z};
            p.current = {x + dx, 0.09f, z};
            break;
        case 2: // short of it
            p.previous = {x, 0.3f, z};
            p.current = {x + dx, 0.1f, z};
            break;
        case 3: // sliding within the radius
            p.previous = {x, 0.006f, z};
            p.current = {x + dx, 0.004f, z + 0.05f};
            break;
        default: // just born, falling through
            p.previous = {x, 0.1f, z};
            p.current = {x, -0.1f, z};
            p.remaining = 1.995f;
            break;
        }
        out.push_back(p);
    }
    return out;
}

class ParticleObjectCollisionAffectorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_context->m_deltaTime = kObjectCollisionStep;
        m_buffers.m_stepDelta = kObjectCollisionStep;
        // Made once the device is.
        m_material = std::make_unique<Fwd::MaterialNode>();
        m_planeNode = std::make_unique<Fwd::Primitive3DNode>();
        m_collision = std::make_unique<Fwd::ParticleGPUObjectCollisionAffectorNode>();
        Fwd::Primitive3DNode& plane = *m_planeNode;
        Fwd::ParticleGPUObjectCollisionAffectorNode& affector = *m_collision;
        // A plane of 4 x 4 units facing up, 2 x 2 quads.
        SettleRespawnTestNode(plane);
        plane.m_primitiveType = Fwd::Primitive3DNode::kPlane;
        plane.m_axis = 1;
        plane.m_sizeX = plane.m_sizeY = 2.0f;
        plane.m_subdivisionsX = plane.m_subdivisionsY = 2;
        m_material->SetEndTime(100000);
        plane.m_materialInput.AddLink(m_material.get());
        m_material->Initialise(nullptr);
        m_material->ProcessFrame(m_context.get(), m_manager);
        plane.Update(nullptr, m_context.get(), m_manager);
        plane.m_worldMatrix.SetIdentity();
        plane.m_previousWorldMatrix = plane.m_worldMatrix;
        plane.Render(m_context.get(), m_manager);
        m_manager->PrepareFrame(m_context.get());
        // The octree's box: [-1.5, 1.5] on every axis.
        m_box.m_worldMatrix.SetIdentity();
        for (int a = 0; a < 3; ++a) m_box.m_worldMatrix.m[a][a] = 1.5f;
        affector.m_objectNodes.AddLink(&plane);
        affector.m_boundingBox.AddLink(&m_box);
        affector.m_particleCollisionRadius.SetValue(kObjectCollisionRadius);
    }
    void TearDown() override
    {
        m_collision->ReleaseFrameResources();
        m_collision.reset();
        m_buffers.m_respawnCount = nullptr;
        m_owned.clear();
        m_manager->ResetFrame();
        m_planeNode.reset();
        m_material.reset();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* ObjectCollisionBuffer(const void* data, uint32_t count, uint32_t size)
    {
        m_owned.emplace_back(Fwd::ObjectCompute::Make(count, size, data, true));
        return m_owned.back().Get();
    }

    void Load(const std::vector<ObjectCollisionTestParticle>& particles)
    {
        std::vector<float> previous, current, velocities;
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties;
        for (const ObjectCollisionTestParticle& p : particles) {
            const ObjectCollisionV3 v =
                    ObjectCollisionCpu::Mul(ObjectCollisionCpu::Sub(p.current, p.previous), 1.0f / kObjectCollisionStep);
            previous.insert(previous.end(), {p.previous[0], p.previous[1], p.previous[2], p.remaining});
            current.insert(current.end(), {p.current[0], p.current[1], p.current[2], p.remaining});
            velocities.insert(velocities.end(), {v[0], v[1], v[2], p.lifespan});
            properties.push_back({1, 0, 0, 0});
        }
        const uint32_t n = uint32_t(particles.size());
        m_buffers.m_previousPositionLife = ObjectCollisionBuffer(previous.data(), n, 16);
        m_buffers.m_positionLife = ObjectCollisionBuffer(current.data(), n, 16);
        m_buffers.m_velocityTime = ObjectCollisionBuffer(velocities.data(), n, 16);
        m_buffers.m_property = ObjectCollisionBuffer(properties.data(), n, 16);
        m_buffers.m_particleCount = n;
    }

    std::unique_ptr<Fwd::MaterialNode> m_material;
    std::unique_ptr<Fwd::Primitive3DNode> m_planeNode;
    Tessarine::Scenegraph::Node m_box;
    std::unique_ptr<Fwd::ParticleGPUObjectCollisionAffectorNode> m_collision;
    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

TEST_F(ParticleObjectCollisionAffectorGpuTest, ParticlesDroppedOnAPlaneMatchTheCpuRule)
{
    const std::vector<ObjectCollisionTestParticle> particles = ObjectCollisionParticles();
    const ObjectCollisionV3 zero{0, 0, 0};
    const std::vector<ObjectCollisionCpu::Triangle> plane = {
            {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, zero},
            {{-2, 0, -2}, {2, 0, 2}, {2, 0, -2}, zero},
    };
    for (float restitution : {0.0f, 1.0f}) {
        SCOPED_TRACE(restitution);
        Load(particles);
        m_collision->m_collisionVelocityScale.SetValue(restitution);
        m_collision->ApplyCollision(m_context.get(), &m_buffers);
        ASSERT_TRUE(m_collision->GetOwnOctree().IsTraceable());
        EXPECT_EQ(m_collision->GetOwnOctree().GetCapturedTriangleCount(), 8u) << "the plane's 2 x 2 quads";

        ObjectCollisionCpu::ObjectCollision rule;
        rule.restitution = restitution;
        rule.radius = kObjectCollisionRadius;
        rule.step = kObjectCollisionStep;
        const auto positions = ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_positionLife);
        const auto velocities = ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_velocityTime);
        uint32_t hits = 0;
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const ObjectCollisionTestParticle& p = particles[i];
            const ObjectCollisionV3 v = ObjectCollisionCpu::Mul(ObjectCollisionCpu::Sub(p.current, p.previous),
                                                                1.0f / kObjectCollisionStep);
            ObjectCollisionCpu::ObjectCollision::Result r{p.current, v, false};
            if (p.remaining / p.lifespan < 0.995f) r = rule.Step(plane, p.previous, p.current, v);
            hits += r.hit;
            EXPECT_EQ(r.hit, i % 5 < 2 || i % 5 == 3) << "particle " << i;
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(positions[i][a], r.position[a], 2e-4f) << "particle " << i << " axis " << a;
                EXPECT_NEAR(velocities[i][a], r.velocity[a], 1e-3f * std::max(1.0f, std::fabs(r.velocity[a])))
                        << "particle " << i << " axis " << a;
            }
            EXPECT_FLOAT_EQ(positions[i][3], p.remaining) << "life unchanged";
            if (r.hit && restitution == 0.0f) {
                EXPECT_NEAR(velocities[i][1], 0.0f, 1e-4f) << "particle " << i;
            }
        }
        EXPECT_GT(hits, 30u);
    }
}

// In a "Deterministic" system the hits that ask for a new particle (event
// kind 2) get the list's entries and the free slots from the top of the
// respawn list in particle order; the cut falls where the slots or the
// entries (one per four particles) run out.
TEST_F(ParticleObjectCollisionAffectorGpuTest, DeterministicHitsListNewParticlesInParticleOrder)
{
    const std::vector<ObjectCollisionTestParticle> particles = ObjectCollisionParticles();
    const uint32_t n = uint32_t(particles.size());
    const uint32_t entries = n / Fwd::ParticleGPUEventNode::kEmitListDivisor;
    std::vector<uint32_t> askers; // every hit asks: half-way through life, moving, of another emitter
    for (uint32_t i = 0; i < n; ++i)
        if (i % 5 < 2 || i % 5 == 3) askers.push_back(i);
    ASSERT_GT(askers.size(), size_t(entries));
    const struct {
        const char* name;
        uint32_t freeSlots;
    } cases[] = {{"free slots run out first", 10}, {"list entries run out first", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(particles);
        std::vector<uint32_t> free; // slot 0 first, so the last one served is never handed out
        for (uint32_t k = 0; k < c.freeSlots; ++k) free.push_back(2 * k);
        SetRespawnFreeSlots(m_buffers, n, free, m_owned);
        m_buffers.m_deterministic = 1;
        Fwd::ParticleGPUEventNode event;
        ListTargetEmitter target(5);
        SettleRespawnTestNode(event);
        event.m_eventKind = Fwd::ParticleGPUEventNode::kEmitNew;
        event.m_targetEmitter.AddLink(&target);
        m_collision->m_collisionEventNodes.AddLink(&event);
        m_collision->m_collisionVelocityScale.SetValue(1.0f);
        m_collision->ApplyCollision(m_context.get(), &m_buffers);
        m_collision->m_collisionEventNodes.RemoveLink(&event);
        event.m_targetEmitter.RemoveLink(&target);

        const uint32_t served = std::min({uint32_t(askers.size()), c.freeSlots, entries});
        EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_buffers.m_respawnOffsets)[0], served);
        ASSERT_EQ(target.m_entries.size(), size_t(entries));
        for (uint32_t k = 0; k < entries; ++k) {
            std::array<uint32_t, 2> expected{0xFFFFFFFFu, 0xFFFFFFFFu};
            const uint32_t slot = k < served ? free[c.freeSlots - 1 - k] : 0u;
            if (slot != 0) expected = {slot, askers[k]};
            EXPECT_EQ(target.m_entries[k], expected) << "entry " << k;
        }
    }
}

} // namespace

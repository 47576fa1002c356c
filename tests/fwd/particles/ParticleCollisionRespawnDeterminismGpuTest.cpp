// "Deterministic" respawning with collisions: a system of 256 particles
// whose emitter sprays them with random lives and directions into a closed
// box that a ray collision affector keeps them in, every hit raising a
// "Particle Event" (handing the particle to a second emitter, or asking
// that emitter for a new particle), run twice from a fresh start over the
// same frames, ends with the same particle buffers, bit for bit.

#include "FwdTestSupport.h"
#include "ParticleRespawnTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "scenegraph/BaseNode.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarine;

namespace {

constexpr uint32_t kCollisionRespawnParticles = 256;

// A closed box of half-size 0.5 about the origin, as an object instance.
class CollisionRespawnBoxNode : public Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    CollisionRespawnBoxNode()
    {
        m_startTime = 0;
        m_endTime = 1000000;
        const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
        std::vector<float> positions;
        for (const auto& p : c) positions.insert(positions.end(), {0.5f * p[0], 0.5f * p[1], 0.5f * p[2], 1.0f});
        std::vector<uint32_t> indices;
        for (const auto& f : faces)
            indices.insert(indices.end(), {uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[2]), uint32_t(f[0]),
                                           uint32_t(f[2]), uint32_t(f[3])});
        m_positions.Reset(Fwd::ObjectCompute::Make(8, 16, positions.data()));
        m_indices.Reset(Fwd::ObjectCompute::Make(uint32_t(indices.size()), 4, indices.data()));
        m_world.SetIdentity();
    }
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kPrimitive3DNode; }
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        record.m_vertexBuffer = m_positions;
        record.m_triangleIndexBuffer = m_indices;
        record.m_triangleCount = 12;
        record.m_vertexCount = 8;
        record.m_world = m_world;
        record.m_previousWorld = m_world;
        const float bounds[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        for (int a = 0; a < 6; ++a) record.m_bounds[a] = bounds[a];
        return true;
    }
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_indices;
    Core::Matrix44 m_world;
};

struct CollisionRespawnSnapshot {
    std::vector<uint8_t> m_bytes[4];
};

class ParticleCollisionRespawnDeterminismGpuTest : public TessTest::FwdGpuFixture {
protected:
    void SetUp() override
    {
        TessTest::FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }

    // A fresh system run over 60 frames of 1/32 s, hits raising the event
    // kind given; also counts the frames' particles of the second emitter.
    CollisionRespawnSnapshot Run(int32_t eventKind, uint32_t& fromEvents)
    {
        auto system = std::make_unique<Fwd::ParticleGPUNode>();
        Fwd::ParticleGPUPrimitiveEmitterNode spray, spawned;
        Fwd::ParticleGPUCollisionAffectorNode collision;
        Fwd::ParticleGPUEventNode event;
        CollisionRespawnBoxNode box;
        system->SetEndTime(1000000);
        system->m_worldMatrix.SetIdentity();
        for (Scenegraph::BaseNode* node : {static_cast<Scenegraph::BaseNode*>(system.get()),
                                           static_cast<Scenegraph::BaseNode*>(&spray),
                                           static_cast<Scenegraph::BaseNode*>(&spawned),
                                           static_cast<Scenegraph::BaseNode*>(&collision),
                                           static_cast<Scenegraph::BaseNode*>(&event)})
            TessTest::SettleRespawnTestNode(*node);
        spray.m_size.SetValue(0.1f);
        spray.m_randomness.SetValue(0.5f);
        spray.m_life.SetValue(0.5f);
        spray.m_lifeRandomness.SetValue(0.8f);
        spray.m_emissionRate.SetValue(300.0f);
        spray.m_emissionVelocity.SetValue(3.0f);
        spray.m_maxParticleCount.SetValue(200.0f);
        spawned.m_life.SetValue(0.3f);
        spawned.m_emissionRate.SetValue(0.0f);
        spawned.m_maxParticleCount.SetValue(56.0f);
        event.m_eventKind = eventKind;
        event.m_targetEmitter.AddLink(&spawned);
        collision.m_objectNode.AddLink(&box);
        collision.m_collisionEventNodes.AddLink(&event);
        collision.m_doubleSided = 1;
        collision.m_collisionVelocityScale.SetValue(0.8f);
        system->AddChild(&spray);
        system->AddChild(&spawned);
        system->AddChild(&collision);
        system->CollectNodes();
        system->SetParticleCount(kCollisionRespawnParticles);
        system->m_deterministic = 1;
        fromEvents = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const float time = float(frame) / 32.0f;
            m_context->m_time = m_context->m_absoluteTime = time;
            m_context->m_deltaTime = 1.0f / 32.0f;
            system->Render(m_context.get(), nullptr);
            system->GetPreRenderJob()->Execute(m_context.get(), m_manager);
            const auto properties =
                    TessTest::ReadStructuredBuffer<Fwd::ShaderShared::ParticlePropertiesElement>(
                            system->GetBufferSet()->m_property);
            const auto positions = TessTest::ReadStructuredBuffer<std::array<float, 4>>(
                    system->GetBufferSet()->m_positionLife);
            for (size_t p = 0; p < properties.size() && p < positions.size(); ++p)
                fromEvents += positions[p][3] > 0.0f &&
                              (properties[p].m_materialIndex & 255u) == (spawned.GetMaterialIndex() & 255u);
        }
        CollisionRespawnSnapshot snapshot;
        Fwd::ParticleGPUBufferSet& b = *system->GetBufferSet();
        D3D11::StructuredBuffer* buffers[] = {b.m_positionLife, b.m_velocityTime, b.m_property, b.m_colour};
        for (size_t i = 0; i < std::size(buffers); ++i)
            snapshot.m_bytes[i] = TessTest::ReadStructuredBuffer<uint8_t>(buffers[i]);
        collision.ReleaseFrameResources();
        system->ClearChildren();
        system->CollectNodes();
        system.reset();
        return snapshot;
    }
};

void ExpectSameCollisionRespawnRuns(const CollisionRespawnSnapshot& first, const CollisionRespawnSnapshot& second)
{
    const char* names[] = {"positions", "velocities", "properties", "colours"};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_FALSE(first.m_bytes[i].empty());
        EXPECT_TRUE(first.m_bytes[i] == second.m_bytes[i]);
    }
}

// Hits hand particles over to the second emitter (event kind 1) while the
// spray's emitter keeps respawning into the slots they free.
TEST_F(ParticleCollisionRespawnDeterminismGpuTest, TwoRunsWithCollisionEventsEndWithTheSameBuffers)
{
    uint32_t firstChanged = 0, secondChanged = 0;
    const CollisionRespawnSnapshot first = Run(1, firstChanged);
    const CollisionRespawnSnapshot second = Run(1, secondChanged);
    ExpectSameCollisionRespawnRuns(first, second);
    // The collisions did hand particles over, and the box held the spray.
    EXPECT_GT(firstChanged, 20u);
    EXPECT_EQ(firstChanged, secondChanged);
    std::vector<float> positions(first.m_bytes[0].size() / 4);
    std::memcpy(positions.data(), first.m_bytes[0].data(), first.m_bytes[0].size());
    std::vector<uint32_t> properties(first.m_bytes[2].size() / 4);
    std::memcpy(properties.data(), first.m_bytes[2].data(), first.m_bytes[2].size());
    uint32_t alive = 0, reborn = 0;
    for (size_t p = 0; p < positions.size() / 4; ++p) {
        reborn += properties[4 * p + 2] > 1 ? 1 : 0;
        if (!(positions[4 * p + 3] > 0.0f)) continue;
        ++alive;
        for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(positions[4 * p + a]), 0.5f) << "particle " << p;
    }
    EXPECT_GT(alive, 32u);
    EXPECT_GT(reborn, 32u);
}

// Hits asking the second emitter for new particles (event kind 2): the
// free slots and emit-list entries go to the particles that hit in particle
// order, not in the order threads reach a counter, so the new particles
// start in the same slots every run.
TEST_F(ParticleCollisionRespawnDeterminismGpuTest, TwoRunsWithCollisionSpawnedParticlesEndWithTheSameBuffers)
{
    uint32_t firstSpawned = 0, secondSpawned = 0;
    const CollisionRespawnSnapshot first = Run(2, firstSpawned);
    const CollisionRespawnSnapshot second = Run(2, secondSpawned);
    EXPECT_GT(firstSpawned, 20u);
    ExpectSameCollisionRespawnRuns(first, second);
}

} // namespace

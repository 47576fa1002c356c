// "Deterministic" respawning: a particle system of 256 particles whose
// emitters place births randomly (a primitive emitter with random offsets
// and lives, a mesh emitter on a small mesh in random order) and whose
// particles die and are born again many times, run twice from a fresh
// start over the same frames, ends with the same particle buffers, bit
// for bit.

#include "FwdTestSupport.h"
#include "ParticleRespawnTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "scenegraph/BaseNode.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarine;

namespace {

constexpr uint32_t kRespawnParticles = 256;

// A linked mesh: two triangles of a unit square.
class RespawnMeshNode : public Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    RespawnMeshNode()
    {
        m_startTime = 0;
        m_endTime = 1000000;
        const float positions[] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        m_positions.Reset(Fwd::ObjectCompute::Make(4, 16, positions));
        m_indices.Reset(Fwd::ObjectCompute::Make(6, 4, indices));
    }
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kPrimitive3DNode; }
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        record.m_vertexBuffer = m_positions;
        record.m_triangleIndexBuffer = m_indices;
        record.m_triangleCount = 2;
        record.m_vertexCount = 4;
        return true;
    }
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_indices;
};

// Every buffer of a system that a step writes, as bytes.
struct RespawnSnapshot {
    std::vector<uint8_t> m_bytes[4];
};

class ParticleDeterministicRespawnGpuTest : public TessTest::FwdGpuFixture {
protected:
    void SetUp() override
    {
        TessTest::FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }

    // A fresh system with both emitters run over 90 frames of 1/30 s.
    RespawnSnapshot Run()
    {
        auto system = std::make_unique<Fwd::ParticleGPUNode>();
        Fwd::ParticleGPUPrimitiveEmitterNode primitive;
        Fwd::ParticleGPUMeshEmitterNode mesh;
        RespawnMeshNode surface;
        system->SetEndTime(1000000);
        system->m_worldMatrix.SetIdentity();
        TessTest::SettleRespawnTestNode(*system);
        TessTest::SettleRespawnTestNode(primitive);
        TessTest::SettleRespawnTestNode(mesh);
        primitive.m_randomness.SetValue(0.5f);
        primitive.m_randomOffset.SetValue(0.3f);
        primitive.m_life.SetValue(0.4f);
        primitive.m_lifeRandomness.SetValue(0.8f);
        primitive.m_emissionRate.SetValue(200.0f);
        primitive.m_emissionVelocity.SetValue(1.0f);
        primitive.m_maxParticleCount.SetValue(160.0f);
        mesh.m_life.SetValue(0.3f);
        mesh.m_randomness.SetValue(0.2f);
        mesh.m_emissionRate.SetValue(150.0f);
        mesh.m_maxParticleCount.SetValue(96.0f);
        mesh.m_objectNodes.AddLink(&surface);
        system->AddChild(&primitive);
        system->AddChild(&mesh);
        system->CollectNodes();
        system->SetParticleCount(kRespawnParticles);
        system->m_deterministic = 1;
        for (int frame = 0; frame < 90; ++frame) {
            const float time = float(frame) / 32.0f;
            m_context->m_time = m_context->m_absoluteTime = time;
            m_context->m_deltaTime = 1.0f / 32.0f;
            system->Render(m_context.get(), nullptr);
            system->GetPreRenderJob()->Execute(m_context.get(), m_manager);
        }
        RespawnSnapshot snapshot;
        Fwd::ParticleGPUBufferSet& b = *system->GetBufferSet();
        D3D11::StructuredBuffer* buffers[] = {b.m_positionLife, b.m_velocityTime, b.m_property, b.m_colour};
        for (size_t i = 0; i < std::size(buffers); ++i) snapshot.m_bytes[i] = TessTest::ReadStructuredBuffer<uint8_t>(buffers[i]);
        system->ClearChildren();
        system->CollectNodes();
        system.reset();
        return snapshot;
    }
};

TEST_F(ParticleDeterministicRespawnGpuTest, TwoRunsEndWithTheSameBuffers)
{
    const RespawnSnapshot first = Run();
    const RespawnSnapshot second = Run();
    const char* names[] = {"positions", "velocities", "properties", "colours"};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_FALSE(first.m_bytes[i].empty());
        EXPECT_TRUE(first.m_bytes[i] == second.m_bytes[i]);
    }
    // The runs did respawn: some particles were born more than once.
    std::vector<uint32_t> properties(first.m_bytes[2].size() / 4);
    std::memcpy(properties.data(), first.m_bytes[2].data(), first.m_bytes[2].size());
    uint32_t reborn = 0, alive = 0;
    for (size_t p = 0; p < properties.size() / 4; ++p) reborn += properties[4 * p + 2] > 1 ? 1 : 0;
    std::vector<float> positions(first.m_bytes[0].size() / 4);
    std::memcpy(positions.data(), first.m_bytes[0].data(), first.m_bytes[0].size());
    for (size_t p = 0; p < positions.size() / 4; ++p) alive += positions[4 * p + 3] > 0.0f ? 1 : 0;
    EXPECT_GT(reborn, 64u);
    EXPECT_GT(alive, 32u);
}

} // namespace

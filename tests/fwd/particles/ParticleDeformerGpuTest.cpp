// The particle deformers on a device, with the particle buffers filled by
// the test: the mesh deformer pulls each vertex towards its particle by
// "Deformer Amount" (in the node's space) and stretches it along the
// particle's motion only when that leaves the surface; a first call, and
// the first after the vertex count changed, only sizes the particle
// system. The bone deformer moves vertices with their bones and turns them
// about the bones' rest positions (a CPU reference of the rotation), keeps
// vertices whose bone lies beyond the bone count where they are, and turns
// its rotations back when played from the start. The mesh deformer
// emitter measures its connections and weights, brings dead particles back
// on their vertices, and keeps pinned vertices' particles on the mesh;
// every buffer it borrows goes back to the cache.
#include "FwdTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBoneDeformerNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUMeshDeformerEmitterNode.h"
#include "fwd/particles/ParticleMeshDeformerNode.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

using namespace TessTest;
namespace OC = Tessarine::Fwd::ObjectCompute;
using Tessarine::Core::Matrix44;

namespace {

using Float4 = std::array<float, 4>;

class ParticleDeformerGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_bones.reset();
        m_mesh.reset();
        m_emitter.reset();
        for (auto* buffer : m_made) buffer->Release();
        m_made.clear();
        FwdGpuFixture::TearDown();
    }

    template <class T> D3D11::StructuredBuffer* Make(const std::vector<T>& data, uint32_t elementSize)
    {
        const uint32_t count = uint32_t(data.size() * sizeof(T) / elementSize);
        D3D11::StructuredBuffer* buffer = OC::Make(count, elementSize, data.data(), true);
        EXPECT_NE(buffer, nullptr);
        if (buffer) m_made.push_back(buffer);
        return buffer;
    }
    D3D11::StructuredBuffer* MakeFloat4s(const std::vector<Float4>& data) { return Make(data, 16); }

    template <class T> std::vector<T> Read(D3D11::StructuredBuffer* b)
    {
        std::vector<T> out(b ? b->GetElementCount() * b->GetElementSize() / sizeof(T) : 0);
        if (!b) return out;
        const void* data = b->LockDebugBuffer();
        if (data) std::memcpy(out.data(), data, out.size() * sizeof(T));
        if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return out;
    }

    // The system's buffers for `count` particles, position-life and motion
    // from the given lists (the rest zero).
    void FillParticles(Fwd::ParticleGPUNode& system, uint32_t count, const std::vector<Float4>& positions,
                       const std::vector<Float4>& motions = {})
    {
        Fwd::ParticleGPUBufferSet* buffers = system.GetBufferSet();
        ASSERT_NE(buffers, nullptr);
        ASSERT_TRUE(buffers->Allocate(count));
        auto fill = [&](D3D11::StructuredBuffer* target, std::vector<Float4> values) {
            ASSERT_NE(target, nullptr);
            values.resize(count, Float4{0, 0, 0, 0});
            OC::Copy(target, MakeFloat4s(values));
        };
        fill(buffers->m_positionLife, positions);
        fill(buffers->m_motion, motions);
    }

    void ExpectFloat4(const Float4& actual, const Float4& expected, const char* what, float tolerance = 1e-4f)
    {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " [" << k << "]";
    }

    std::unique_ptr<Fwd::ParticleMeshDeformerNode> m_mesh = std::make_unique<Fwd::ParticleMeshDeformerNode>();
    std::unique_ptr<Fwd::ParticleBoneDeformerNode> m_bones = std::make_unique<Fwd::ParticleBoneDeformerNode>();
    std::unique_ptr<Fwd::ParticleGPUMeshDeformerEmitterNode> m_emitter =
        std::make_unique<Fwd::ParticleGPUMeshDeformerEmitterNode>();
    std::vector<D3D11::StructuredBuffer*> m_made;
};

void SetEnvelope(Tessarine::Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefault(value);
    envelope.Evaluate(0.0f);
}

uint32_t Requested(Fwd::ParticleGPUNode& system)
{
    return system.GetPreRenderJob() ? system.GetPreRenderJob()->m_requestedCount : 0;
}

// v' = r + transpose(Rz(a.z) Ry(a.y) Rx(a.x)) (v - r), rotations for column vectors.
Float4 TurnAbout(const Float4& v, const Float4& r, const Float4& a)
{
    auto rx = [](float t) { return std::array<std::array<float, 3>, 3>{{{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}}}; };
    auto ry = [](float t) { return std::array<std::array<float, 3>, 3>{{{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}}}; };
    auto rz = [](float t) { return std::array<std::array<float, 3>, 3>{{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}}; };
    auto mul = [](const auto& x, const auto& y) {
        std::array<std::array<float, 3>, 3> m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) m[i][j] += x[i][k] * y[k][j];
        return m;
    };
    const auto m = mul(rz(a[2]), mul(ry(a[1]), rx(a[0])));
    Float4 out = v;
    for (int i = 0; i < 3; ++i) {
        out[i] = r[i];
        for (int k = 0; k < 3; ++k) out[i] += m[k][i] * (v[k] - r[k]);
    }
    return out;
}

TEST_F(ParticleDeformerGpuTest, TheMeshDeformerPullsVerticesTowardsTheirParticlesByItsAmount)
{
    // The node stands at x = 10: particles lie in the world, vertices in
    // the node's space.
    m_mesh->m_worldMatrix.SetTranslation(10, 0, 0);
    const std::vector<Float4> rest = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}};
    std::vector<Float4> particles;
    for (int i = 0; i < 5; ++i) particles.push_back({10.0f + float(i), 1.0f, 2.0f, 1.0f});

    // The first call only sizes the system: 5 vertices take 64 particles.
    D3D11::StructuredBuffer* vertices = MakeFloat4s(rest);
    SetEnvelope(m_mesh->m_deformerAmount, 1.0f);
    m_mesh->ApplyToVertexBuffer(m_context.get(), nullptr, vertices, nullptr, 0);
    EXPECT_EQ(Requested(*m_mesh), 64u);
    EXPECT_EQ(Read<Float4>(vertices), rest) << "sized only";
    FillParticles(*m_mesh, 64, particles);

    struct Case {
        float amount;
        float share; // of the way to the particle
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        vertices = MakeFloat4s(rest);
        SetEnvelope(m_mesh->m_deformerAmount, c.amount);
        m_mesh->ApplyToVertexBuffer(m_context.get(), nullptr, vertices, nullptr, 0);
        const std::vector<Float4> moved = Read<Float4>(vertices);
        ASSERT_EQ(moved.size(), rest.size());
        for (size_t i = 0; i < rest.size(); ++i)
            ExpectFloat4(moved[i], {float(i), c.share, 2.0f * c.share, 1.0f}, "vertex");
    }

    // 70 vertices need 128 particles: that call only sizes again.
    std::vector<Float4> more(70, Float4{5, 5, 5, 1});
    vertices = MakeFloat4s(more);
    SetEnvelope(m_mesh->m_deformerAmount, 1.0f);
    m_mesh->ApplyToVertexBuffer(m_context.get(), nullptr, vertices, nullptr, 0);
    EXPECT_EQ(Requested(*m_mesh), 128u);
    EXPECT_EQ(Read<Float4>(vertices), more) << "sized only";
}

TEST_F(ParticleDeformerGpuTest, TheMotionStretchesOnlyWhenItLeavesTheSurface)
{
    const Float4 vertex = {0, 0, 0, 1};
    struct Case {
        const char* name;
        Float4 motion;
        Float4 normal;
        Float4 expected;
    } cases[] = {
        {"out along the normal", {0, 0, 2, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}},       // 0.5 x 2 along z
        {"out at an angle", {3, 0, 4, 0}, {0, 0, 1, 0}, {0.6f * 2, 0, 0.8f * 2, 1}}, // d = 4
        {"against the normal", {0, 0, -2, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
        {"along the surface", {2, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
    };
    std::vector<Float4> motions, normals, rest;
    for (const Case& c : cases) {
        motions.push_back(c.motion);
        normals.push_back(c.normal);
        rest.push_back(vertex);
    }
    SetEnvelope(m_mesh->m_deformerVelocityAmount, 0.5f);
    m_mesh->ApplyToVertexBuffer(m_context.get(), nullptr, MakeFloat4s(rest), nullptr, 0);
    // Particles on their vertices: only the stretch moves them.
    FillParticles(*m_mesh, 64, rest, motions);
    D3D11::StructuredBuffer* vertices = MakeFloat4s(rest);
    m_mesh->ApplyToVertexBuffer(m_context.get(), nullptr, vertices, MakeFloat4s(normals), 0);
    const std::vector<Float4> moved = Read<Float4>(vertices);
    for (size_t i = 0; i < std::size(cases); ++i) ExpectFloat4(moved[i], cases[i].expected, cases[i].name);
}

class ParticleBoneDeformerGpuTest : public ParticleDeformerGpuTest {
protected:
    // Three bones at x = 0, 2, 4; particles moved from the rest positions by
    // (0, 1, 0), (0, 2, 0), (0, 3, 0), with motions that turn them.
    void SetUpBones()
    {
        m_rest = {{0, 0, 0, -1}, {2, 0, 0, -1}, {4, 0, 0, -1}};
        m_restBuffer = MakeFloat4s(m_rest);
        m_context->m_time = 1.0f;
        m_context->m_deltaTime = 0.5f;
        m_bones->ApplyBonesToVertexBuffer(m_context.get(), m_restBuffer, MakeFloat4s({{0, 0, 0, 1}}), nullptr, nullptr);
        ASSERT_EQ(Requested(*m_bones), 64u);
        FillParticles(*m_bones, 64, {{0, 1, 0, 1}, {2, 2, 0, 1}, {4, 3, 0, 1}},
                      {{0.2f, 0.4f, 0.6f, 0}, {0, 1.0f, 0, 0}, {0.3f, 0, 0, 0}});
    }
    // Two vertices a bone: the rest position plus (0.5, 0, 0) and (0, 0, 0.5).
    std::vector<Float4> Vertices() const
    {
        std::vector<Float4> v;
        for (const Float4& r : m_rest) {
            v.push_back({r[0] + 0.5f, r[1], r[2], 1});
            v.push_back({r[0], r[1], r[2] + 0.5f, 1});
        }
        return v;
    }
    // Bone of vertex i in the 8-byte form, with other bits above the low 16.
    D3D11::StructuredBuffer* BoneIndices(uint32_t count)
    {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < count; ++i) {
            words.push_back((i / 2) | 0x00070000u);
            words.push_back(0);
        }
        return Make(words, 8);
    }
    // Per bone after `steps` updates: (m.y, m.z, m.x) x dt x amount x steps.
    Float4 Angles(uint32_t bone, float amount, float steps) const
    {
        const Float4 m[3] = {{0.2f, 0.4f, 0.6f, 0}, {0, 1.0f, 0, 0}, {0.3f, 0, 0, 0}};
        const float k = 0.5f * amount * steps;
        return {m[bone][1] * k, m[bone][2] * k, m[bone][0] * k, 0};
    }
    void ExpectBones(D3D11::StructuredBuffer* vertices, float amount, float rotation, float steps, const char* what)
    {
        const std::vector<Float4> before = Vertices(), after = Read<Float4>(vertices);
        ASSERT_EQ(after.size(), before.size());
        for (uint32_t i = 0; i < after.size(); ++i) {
            const uint32_t b = i / 2;
            Float4 expected = TurnAbout(before[i], m_rest[b], Angles(b, rotation, steps));
            expected[1] += amount * float(b + 1);
            ExpectFloat4(after[i], expected, what, 2e-4f);
        }
    }

    std::vector<Float4> m_rest;
    D3D11::StructuredBuffer* m_restBuffer = nullptr;
};

TEST_F(ParticleBoneDeformerGpuTest, BonesMoveAndTurnTheirVertices)
{
    SetUpBones();
    struct Case {
        const char* name;
        float amount;
        float rotation;
    } cases[] = {{"translation only", 1.0f, 0.0f}, {"half the way", 0.5f, 0.0f}, {"rotation only", 0.0f, 1.0f},
                 {"both", 1.0f, 2.0f}};
    for (const Case& c : cases) {
        SetEnvelope(m_bones->m_deformerAmount, c.amount);
        SetEnvelope(m_bones->m_rotationVelocityAmount, c.rotation);
        // A fresh rotation each case: playing from the start turns them back.
        m_context->m_time = 0.0f;
        D3D11::StructuredBuffer* vertices = MakeFloat4s(Vertices());
        m_bones->ApplyBonesToVertexBuffer(m_context.get(), m_restBuffer, vertices, BoneIndices(6), nullptr);
        ExpectBones(vertices, c.amount, c.rotation, 1.0f, c.name);
    }
}

TEST_F(ParticleBoneDeformerGpuTest, RotationsAccumulateUntilPlayedFromTheStart)
{
    SetUpBones();
    SetEnvelope(m_bones->m_deformerAmount, 0.0f);
    SetEnvelope(m_bones->m_rotationVelocityAmount, 1.0f);
    const float times[] = {1.0f, 1.1f, 1.2f, 0.01f};
    const float steps[] = {1.0f, 2.0f, 3.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        m_context->m_time = times[k];
        D3D11::StructuredBuffer* vertices = MakeFloat4s(Vertices());
        m_bones->ApplyBonesToVertexBuffer(m_context.get(), m_restBuffer, vertices, BoneIndices(6), nullptr);
        ExpectBones(vertices, 0.0f, 1.0f, steps[k], "accumulated");
    }
    // One rotation a bone, whatever the vertex count.
    ASSERT_NE(m_bones->GetRotationBuffer(), nullptr);
    EXPECT_EQ(m_bones->GetRotationBuffer()->GetElementCount(), 3u);
}

TEST_F(ParticleBoneDeformerGpuTest, VerticesOfMissingBonesStayAndChunksSelectTheirBone)
{
    SetUpBones();
    SetEnvelope(m_bones->m_deformerAmount, 1.0f);
    const std::vector<Float4> rest(4, Float4{1, 1, 1, 1});
    // 8-byte form: the low 16 bits name the bone.
    const std::vector<uint32_t> boneWords = {0x00010005u, 0, 0x00050001u, 0, 3, 0, 0xFFFF0002u, 0};
    // 4-byte form: one chunk a vertex.
    const std::vector<uint32_t> chunks = {7, 1, 3, 2};
    const Float4 stays = {1, 1, 1, 1}, byBone1 = {1, 3, 1, 1}, byBone2 = {1, 4, 1, 1};
    struct Case {
        const char* name;
        D3D11::StructuredBuffer* indices;
        std::vector<Float4> expected;
    } cases[] = {{"bones", Make(boneWords, 8), {stays, byBone1, stays, byBone2}},
                 {"chunks", Make(chunks, 4), {stays, byBone1, stays, byBone2}}};
    for (const Case& c : cases) {
        D3D11::StructuredBuffer* vertices = MakeFloat4s(rest);
        m_bones->ApplyBonesToVertexBuffer(m_context.get(), m_restBuffer, vertices, c.indices, nullptr);
        const std::vector<Float4> moved = Read<Float4>(vertices);
        for (size_t i = 0; i < rest.size(); ++i) ExpectFloat4(moved[i], c.expected[i], c.name);
    }
    // More vertices than bones: every one beyond the indices stays.
    std::vector<Float4> many(150, Float4{1, 1, 1, 1});
    D3D11::StructuredBuffer* vertices = MakeFloat4s(many);
    m_bones->ApplyBonesToVertexBuffer(m_context.get(), m_restBuffer, vertices, Make(chunks, 4), nullptr);
    const std::vector<Float4> moved = Read<Float4>(vertices);
    for (size_t i = 4; i < many.size(); ++i) ExpectFloat4(moved[i], stays, "no index");
}

class MeshDeformerEmitterGpuTest : public ParticleDeformerGpuTest {
protected:
    // Four vertices on the x axis at 0, 1, 3 and 6, joined in a line; the
    // weights of map 0: 0.005 (pinned), 0.5, 2 (taken as 1), none.
    void SetUpLine()
    {
        m_vertices = MakeFloat4s({{0, 0, 0, 1}, {1, 0, 0, 1}, {3, 0, 0, 1}, {6, 0, 0, 1}});
        m_offsets = Make(std::vector<uint32_t>{0, 1, 1, 2, 3, 2, 5, 1}, 8);
        m_indices = Make(std::vector<uint32_t>{1, 0, 2, 1, 3, 2}, 4);
        auto bits = [](float f) {
            int32_t i;
            std::memcpy(&i, &f, 4);
            return i;
        };
        // (count, first) per vertex; (map, weight bits) per entry.
        m_context->m_objectDeformContext.m_weightMapOffsetBuffer = Make(std::vector<int32_t>{1, 0, 2, 1, 1, 3, 1, 4}, 8);
        m_context->m_objectDeformContext.m_weightMapEntryBuffer = Make(
            std::vector<int32_t>{0, bits(0.005f), 1, bits(0.9f), 0, bits(0.5f), 0, bits(2.0f), 1, bits(1.0f)}, 8);
        m_emitter->m_worldMatrix.SetScale(2, 2, 2);
        m_emitter->SetStartTime(0);
        m_emitter->SetEndTime(500);
        m_emitter->m_materialIndex = 3;
    }

    D3D11::StructuredBuffer* m_vertices = nullptr;
    D3D11::StructuredBuffer* m_offsets = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
};

TEST_F(MeshDeformerEmitterGpuTest, ConnectionsTakeTheirRestLengthsAndTheVertexWeights)
{
    SetUpLine();
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lent = CountLent(cache);
    struct Case {
        int32_t weightMap;
        std::array<float, 4> weights;
    } cases[] = {{1, {0.005f, 0.5f, 1.0f, 0.0f}}, {0, {1, 1, 1, 1}}, {2, {0.0f, 0.9f, 0.0f, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weightMap);
        m_emitter->PrepareConnectionTables(m_context.get(), m_vertices, m_offsets, m_indices, c.weightMap);
        // Lengths in the world: the emitter's scale of 2 doubles them.
        const float lengths[6] = {2, 2, 4, 4, 6, 6};
        const uint32_t source[6] = {0, 1, 1, 2, 2, 3};
        const auto measured = Read<std::array<float, 2>>(m_emitter->GetConnectionLengthBuffer());
        ASSERT_EQ(measured.size(), 6u);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(measured[k][0], lengths[k], 1e-5f) << k;
            EXPECT_NEAR(measured[k][1], c.weights[source[k]], 1e-6f) << k;
        }
        const auto weights = Read<float>(m_emitter->GetAffectorWeightBuffer());
        ASSERT_EQ(weights.size(), 4u);
        for (int v = 0; v < 4; ++v) EXPECT_NEAR(weights[v], c.weights[v], 1e-6f) << v;
    }
    // Without connection tables only the vertex copy is made.
    m_emitter->PrepareConnectionTables(m_context.get(), m_vertices, nullptr, nullptr, 1);
    EXPECT_EQ(Read<Float4>(m_emitter->GetMeshVertexBuffer()), Read<Float4>(m_vertices));
    EXPECT_EQ(m_emitter->GetConnectionLengthBuffer(), nullptr);
    EXPECT_EQ(m_emitter->GetAffectorWeightBuffer(), nullptr);
    // Every borrowed buffer goes back.
    m_emitter->ReleaseFrameResources();
    EXPECT_EQ(CountLent(cache), lent);
}

TEST_F(MeshDeformerEmitterGpuTest, DeadParticlesComeBackOnTheirVerticesAndPinnedOnesStayThere)
{
    SetUpLine();
    m_emitter->PrepareConnectionTables(m_context.get(), m_vertices, m_offsets, m_indices, 1);
    Fwd::ParticleGPUNode system;
    system.SetParticleCount(64);
    Fwd::ParticleGPUBufferSet& buffers = *system.GetBufferSet();
    ASSERT_TRUE(buffers.Allocate(64));
    // One particle of the line alive elsewhere: emission leaves it alone.
    std::vector<Float4> positions(64, Float4{0, 0, 0, 0});
    positions[2] = {9, 9, 9, 1};
    OC::Copy(buffers.m_positionLife, MakeFloat4s(positions));
    m_emitter->Emit(m_context.get(), &buffers);

    const auto emitted = Read<Float4>(buffers.m_positionLife);
    const auto properties = Read<std::array<uint32_t, 4>>(buffers.m_property);
    ExpectFloat4(emitted[0], {0, 0, 0, 5}, "vertex 0");
    ExpectFloat4(emitted[1], {2, 0, 0, 5}, "vertex 1");
    ExpectFloat4(emitted[2], {9, 9, 9, 1}, "alive");
    ExpectFloat4(emitted[3], {12, 0, 0, 5}, "vertex 3");
    ExpectFloat4(emitted[4], {0, 0, 0, 0}, "no vertex");
    // Weights below 0.01 (0.005, and none at all) hold their particle.
    const uint32_t hold = 0x200u;
    EXPECT_EQ(properties[0][0], 3u | hold);
    EXPECT_EQ(properties[1][0], 3u);
    EXPECT_EQ(properties[3][0], 3u | hold);
    EXPECT_EQ(properties[0][1], 0xFFFFFFFFu);
    EXPECT_EQ(properties[0][2], 1u) << "spawned once";

    // Forces moved every particle; the mesh moved by (1, 0, 0) in the world.
    std::vector<Float4> pushed = emitted;
    for (Float4& p : pushed) p[1] += 5.0f;
    OC::Copy(buffers.m_positionLife, MakeFloat4s(pushed));
    Matrix44 moved;
    moved.SetTranslation(1, 0, 0);
    m_emitter->m_worldMatrix = m_emitter->m_worldMatrix * moved;
    // Switched off, the pass does nothing.
    SetEnvelope(m_emitter->m_emitterActive, 0.0f);
    m_emitter->ApplyAffector(m_context.get(), &buffers);
    EXPECT_EQ(Read<Float4>(buffers.m_positionLife), pushed);
    SetEnvelope(m_emitter->m_emitterActive, 1.0f);
    m_emitter->ApplyAffector(m_context.get(), &buffers);
    const auto held = Read<Float4>(buffers.m_positionLife);
    ExpectFloat4(held[0], {1, 0, 0, 5}, "pinned, on the moved mesh");
    ExpectFloat4(held[1], pushed[1], "free");
    ExpectFloat4(held[3], {13, 0, 0, 5}, "pinned, on the moved mesh");
    EXPECT_TRUE(m_emitter->TakesAffectorPass(2));
    EXPECT_FALSE(m_emitter->TakesAffectorPass(1));
    // The connections leave the system with the emitter's buffers.
    EXPECT_EQ(buffers.m_constraints, m_emitter->GetConnectionIndexBuffer());
    m_emitter->ReleaseFrameResources();
    EXPECT_EQ(buffers.m_constraints, nullptr);
}

} // namespace

// The mesh emitter on the GPU, seen alone: the test makes the particle
// system's buffers and a small mesh of its own (a node linked to "Object
// Nodes" that hands over the mesh's buffers), lists every dead particle for
// the emitter as the system's update pass would, and compares what the
// emission passes write with the same placement worked out on the CPU.
// The node can also hand over what an object node gives for its layer:
// per-triangle materials, UVs and a colour texture, weight maps.

#include "FwdTestSupport.h"

#include "core/math/PrimeTable.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace TessTest;
using MeshEmitter = Tessarine::Fwd::ParticleGPUMeshEmitterNode;

namespace {

// Sizes every per-particle buffer of the fixture, the dead list and the spawn maximum, so one step
// can fill the whole system. The polygon test's expected slots also depend on it.
constexpr uint32_t kMeshEmitterParticles = 64;

// One element of m_positionLife: 16 bytes, the size SetUp gives the buffer. A life of 0 marks a
// dead particle, above 0 a live one.
struct MeshEmitterParticle {
    float x, y, z, life;
};
// One 16-byte element of m_property. For births on polygons lineIndex holds the index of the
// triangle, and bits 8 and 9 of materialIndex are the flags that the affector pass sets.
struct MeshEmitterProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};
// Two plain words, read in two ways. In the polygon table they are the first slot and the slot
// count of a triangle. In the colour and normal buffers they are four packed halves: x in the low
// half of first, y in the low half of second, z and w in the high halves.
struct MeshEmitterPair {
    uint32_t first, second;
};
struct MeshEmitterVertex {
    float x, y, z, w;
};

// Decodes a 16-bit half by hand, so that the expected values don't rest on the engine's own
// conversion. 0x3C00 has exponent 15 and mantissa 0, giving 1024 x 2^-10 = 1.
float MeshEmitterHalf(uint32_t h)
{
    // Callers pass 16 bits, either masked or shifted down; bits above 15 would be ignored here.
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 31, mantissa = h & 1023;
    // Exponent 0 means a subnormal, which has no implied leading bit, so the mantissa counts in
    // units of 2^-24. Otherwise the implied bit is added as 1024, and the 10 mantissa bits plus
    // the bias of 15 give the 25.
    float v = exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa | 1024), int(exponent) - 25);
    return sign ? -v : v;
}

// The emission passes' hash and its [0, 1) value.
uint32_t MeshEmitterHash(uint32_t n)
{
    // The arithmetic relies on unsigned wrap-around at 32 bits, as in the shader. An input of 0
    // leaves only the last constant, 1376312589.
    n = (n << 13) ^ n;
    return n * (n * n * 15731u + 789221u) + 1376312589u;
}
// Drops the top bit and scales the remaining 31 bits by 2^-31. For n = 0 that is 1376312589 /
// 2147483648, about 0.641.
float MeshEmitterRandom(uint32_t n) { return float(MeshEmitterHash(n) & 0x7FFFFFFFu) * (1.0f / 2147483648.0f); }

// A linked node that hands over the test's mesh.
class MeshEmitterSourceNode : public Tessarine::Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    // A wide time range, so the context time of 1 that the fixture sets lies well inside it.
    MeshEmitterSourceNode()
    {
        m_startTime = 0;
        m_endTime = 100000;
    }
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kPrimitive3DNode; }
    // Copies plain pointers into the record and leaves the fields it doesn't name as they were.
    // Without positions there is no mesh and it returns false before touching the record. Two
    // tests call it directly to get a record for BindInstance.
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        if (!m_positions) return false;
        record.m_vertexBuffer = m_positions;
        record.m_vertexNormalBuffer = m_normals;
        record.m_colourBuffer = m_colours;
        record.m_triangleIndexBuffer = m_indices;
        // Three indices make a triangle, so 12 indices give 4. A mesh without an index buffer
        // reports 0 triangles and can only serve births on vertices.
        record.m_triangleCount = m_indices ? m_indices->GetElementCount() / 3 : 0;
        record.m_vertexCount = m_positions->GetElementCount();
        record.m_vertexUVBuffer = m_uvs;
        record.m_colourTexture = m_colourTexture;
        record.m_triangleMaterialBuffer = m_triangleMaterials;
        record.m_materialColours = m_materialColours;
        record.m_weightMapOffsetBuffer = m_weightMapOffsets;
        record.m_weightMapEntryBuffer = m_weightMapEntries;
        record.m_weightMapCount = m_weightMapCount;
        record.m_triangleCountBuffer = m_liveTriangles;
        record.m_vertexCountBuffer = m_liveVertices;
        return true;
    }
    // None of these pointers holds a reference. Buffers made through the fixture's Make live in
    // its m_own, the colour texture in a local of the test. A pointer left null means that the
    // mesh has no such data.
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::Texture* m_colourTexture = nullptr;
    D3D11::StructuredBuffer* m_triangleMaterials = nullptr;
    // Four floats per material, one material after another: the colour of material 1 starts at
    // element 4.
    std::vector<float> m_materialColours;
    // One pair per vertex: how many entries it has and where its first one lies. Each entry pairs
    // a map number counted from 0 with the bits of a float weight.
    D3D11::StructuredBuffer* m_weightMapOffsets = nullptr;
    D3D11::StructuredBuffer* m_weightMapEntries = nullptr;
    uint32_t m_weightMapCount = 0;
    D3D11::StructuredBuffer* m_liveTriangles = nullptr; // counts the GPU wrote
    D3D11::StructuredBuffer* m_liveVertices = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
};

// Stands in for the particle system around one emitter. SetUp makes the buffers and an emitter
// linked to m_source; a test then calls SetMesh, changes settings and calls Step, and reads back
// what the passes wrote. SetMesh has to come before the first Step, since m_source has no
// positions until then.
class ParticleMeshEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the buffers below need its device, and m_context is used further
        // down.
        FwdGpuFixture::SetUp();
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        // Elements of 16 bytes hold four 32-bit words, those of 8 bytes four halves. The structs
        // that read them back must keep these sizes.
        s.m_positionLife = Make(kMeshEmitterParticles, 16);
        s.m_velocityTime = Make(kMeshEmitterParticles, 16);
        s.m_colour = Make(kMeshEmitterParticles, 8);
        s.m_property = Make(kMeshEmitterParticles, 16);
        s.m_emissionPosition = Make(kMeshEmitterParticles, 16);
        s.m_particleNormal = Make(kMeshEmitterParticles, 8);
        // Step overwrites this with 256 words and the offsets below with 4. UpdateSubresource
        // without a box reads as many bytes as the whole buffer has, so these sizes and the
        // vectors in Step must change together.
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_respawnOffsets = Make(4, 4);
        s.m_respawnList = Make(kMeshEmitterParticles, 4);
        s.m_affectorVelocity = Make(kMeshEmitterParticles, 16);
        // Four words, which Step fills. Unlike the structured buffers this one isn't entered in
        // m_own; the set's own reference holds it, so TearDown doesn't clear it by hand.
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = kMeshEmitterParticles;
        // The tests work out each birth from the particle's index alone, so a run has to give the
        // same births as the one before.
        s.m_deterministic = 1;
        s.m_stepDelta = 1.0f;
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;
        m_context->m_view.SetIdentity();

        m_emitter = std::make_unique<MeshEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        Tessarine::Scenegraph::EnvelopeList envelopes;
        m_emitter->GetEnvelopes(envelopes);
        // Evaluating an envelope puts its default in place as the value. It has to come before the
        // SetValue calls below, or it would undo them.
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        m_emitter->m_maxParticleCount.SetValue(float(kMeshEmitterParticles));
        // With a step of 1 this asks for 1000 births, far more than the 64 particles, so the rate
        // isn't what limits a step.
        m_emitter->m_emissionRate.SetValue(1000.0f);
        m_emitter->m_life.SetValue(100.0f);
        // No spread in life, so that each birth gets exactly the 100 set above and the tests can
        // compare for equality.
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
        // Births take slots or vertices in the order of their particle index; the vertex test
        // turns the permutation on itself.
        m_emitter->m_randomiseOrder = 0;
        m_emitter->m_pixelCullMode = 0;
        m_emitter->m_worldMatrix.SetIdentity();
        m_emitter->m_objectNodes.AddLink(&m_source);
    }
    // Takes things down in the order of their dependence: the emitter, which is linked to m_source
    // and worked on the set, then the set, then the buffers, and last the base with the device.
    void TearDown() override
    {
        // m_source is declared after the emitter and so would be destroyed before it; the explicit
        // reset lets the emitter go while its linked node still exists.
        m_emitter.reset();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        // The set has only plain pointers to these buffers, whose references are in m_own. They
        // are cleared before the set goes, and a buffer that SetUp adds through Make belongs in
        // this list too.
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_emitterParticleCounts, &s.m_respawnOffsets, &s.m_respawnList,
              &s.m_affectorVelocity})
            *member = nullptr;
        m_set.reset();
        m_own.clear();
        FwdGpuFixture::TearDown();
    }

    // Makes a structured buffer and keeps it in m_own until TearDown, so the returned pointer
    // stays good for the whole test. Calling it again for the same purpose adds a buffer and
    // leaves the earlier one alive.
    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size, const void* data = nullptr)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer can't do.
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        // Without initial data the contents of a new buffer are undefined, so it is cleared to 0
        // through its unordered access view.
        if (!data) buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }

    // Uploads the mesh and keeps a copy of positions and indices for the CPU side of the
    // comparison. Materials, UVs, texture and weight maps of m_source are left as they are.
    void SetMesh(const std::vector<MeshEmitterVertex>& positions, const std::vector<uint32_t>& indices,
                 const std::vector<uint32_t>& colours = {})
    {
        m_positions = positions;
        m_indices = indices;
        m_source.m_positions = Make(uint32_t(positions.size()), 16, positions.data());
        // Each vertex normal is +z, whatever way the triangles face. A birth with normal -y
        // therefore shows that the triangle's own plane was used.
        std::vector<MeshEmitterVertex> normals(positions.size(), MeshEmitterVertex{0, 0, 1, 0});
        m_source.m_normals = Make(uint32_t(normals.size()), 16, normals.data());
        // An empty list becomes a null pointer, which FillObjectInstance turns into a triangle
        // count of 0.
        m_source.m_indices = indices.empty() ? nullptr : Make(uint32_t(indices.size()), 4, indices.data());
        m_source.m_colours = colours.empty() ? nullptr : Make(uint32_t(colours.size()), 4, colours.data());
    }

    // One emission step over every particle, all dead.
    void Step()
    {
        // A life of 0 makes each particle dead, so whatever is alive after the step was born in
        // it. The temporary vector lasts until the call ends, and UpdateSubresource has copied the
        // data by then.
        Context()->UpdateSubresource(m_set->m_positionLife->GetBuffer(), 0, nullptr,
                                     std::vector<MeshEmitterParticle>(kMeshEmitterParticles, {0, 0, 0, 0}).data(), 0, 0);
        // The dead list names each particle once, in order, so entry i is particle i.
        std::vector<uint32_t> dead(kMeshEmitterParticles);
        for (uint32_t i = 0; i < kMeshEmitterParticles; ++i) dead[i] = i;
        Context()->UpdateSubresource(m_set->m_respawnList->GetBuffer(), 0, nullptr, dead.data(), 0, 0);
        Context()->UpdateSubresource(m_set->m_emitterParticleCounts->GetBuffer(), 0, nullptr,
                                     std::vector<uint32_t>(256, 0).data(), 0, 0);
        Context()->UpdateSubresource(m_set->m_respawnOffsets->GetBuffer(), 0, nullptr,
                                     std::vector<uint32_t>(4, 0).data(), 0, 0);
        // The first word is the length of the dead list just uploaded; the two must agree.
        const uint32_t words[4] = {kMeshEmitterParticles, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        // Reset first, then register, so that a test which steps several times registers its
        // emitter afresh each time.
        m_set->ResetMaterials();
        m_set->m_stepDelta = 1.0f;
        m_emitter->RegisterMaterial(m_set.get());
        // Replaces the emission counter with a new one, so that births of an earlier Step in the
        // same test don't carry over into this one.
        m_emitter->ReleaseEmissionCounter();
        m_emitter->EnsureEmissionCounter();
        m_emitter->Emit(m_context.get(), m_set.get());
    }

    // Reads the buffer back and counts lives above 0. As Step kills every particle first, this is
    // the number of births of the last step.
    uint32_t LiveCount()
    {
        uint32_t live = 0;
        for (const MeshEmitterParticle& p : ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife))
            live += p.life > 0.0f ? 1 : 0;
        return live;
    }

    // Reads the CPU copy that SetMesh kept, which stays at rest even when a test moves the
    // vertices in the GPU buffer.
    MeshEmitterVertex At(uint32_t v) const { return m_positions[v]; }

    // The size of T becomes the element stride, so T must match the shader's layout, and Direct3D
    // 11 wants a stride that is a multiple of 4.
    template <class T>
    D3D11::StructuredBuffer* MakeFrom(const std::vector<T>& data)
    {
        return Make(uint32_t(data.size()), sizeof(T), data.data());
    }

    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
    std::unique_ptr<MeshEmitter> m_emitter;
    MeshEmitterSourceNode m_source;
    std::vector<MeshEmitterVertex> m_positions;
    std::vector<uint32_t> m_indices;
};

// Two triangles of areas 0.5 (normal +z) and 3 (normal -y), a degenerate
// one and a tiny one.
const std::vector<MeshEmitterVertex> kMeshEmitterVertices = {
    {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}, {0, 0, 3, 1}, {0.01f, 0, 0, 1}, {0, 0.02f, 0, 1}};

// A triangle gets 1000 slots per unit of area: 0.5 gives 500 and 3 gives 3000. The degenerate one
// gets none. The last has area 0.0001, a tenth of a slot, yet gets 1, so small triangles can still
// emit. Each first slot is the sum of the counts before it: 0, 500, 3500, 3500.
TEST_F(ParticleMeshEmitterGpuTest, TrianglesGetSlotsByAreaAndOffsetsInOrder)
{
    SetMesh(kMeshEmitterVertices, {0, 1, 2, 0, 3, 4, 0, 0, 1, 0, 5, 6});
    Fwd::ObjectInstanceData instance;
    ASSERT_TRUE(m_source.FillObjectInstance(instance, *m_context, false, 0.0f));
    ASSERT_TRUE(m_emitter->BindInstance(m_context.get(), m_emitter->GetActiveShader(), instance, true));
    ASSERT_NE(m_emitter->GetPolygonOffsets(), nullptr);
    const auto table = ReadStructuredBuffer<MeshEmitterPair>(m_emitter->GetPolygonOffsets());
    const std::pair<uint32_t, uint32_t> expected[] = {{0, 500}, {500, 3000}, {3500, 0}, {3500, 1}};
    for (uint32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(table[t].first, expected[t].first) << "triangle " << t;
        EXPECT_EQ(table[t].second, expected[t].second) << "triangle " << t;
    }
}

// The offsets are a running sum, so an error at the edge of a block would shift the triangles
// behind it. The samples sit on both sides of 512 and of 131072 (256 x 512), plus the last
// triangle, whose offset 500 x 139999 = 69999500 still fits 32 bits.
TEST_F(ParticleMeshEmitterGpuTest, OffsetsCoverTrianglesPastTheFirstScanBlock)
{
    // 140,000 copies of the half-unit triangle: 500 slots each.
    constexpr uint32_t kTriangles = 140000;
    std::vector<uint32_t> indices(kTriangles * 3);
    for (uint32_t t = 0; t < kTriangles; ++t) {
        indices[3 * t] = 0;
        indices[3 * t + 1] = 1;
        indices[3 * t + 2] = 2;
    }
    SetMesh(kMeshEmitterVertices, indices);
    Fwd::ObjectInstanceData instance;
    ASSERT_TRUE(m_source.FillObjectInstance(instance, *m_context, false, 0.0f));
    ASSERT_TRUE(m_emitter->BindInstance(m_context.get(), m_emitter->GetActiveShader(), instance, true));
    const auto table = ReadStructuredBuffer<MeshEmitterPair>(m_emitter->GetPolygonOffsets());
    // The table may have more elements than there are triangles, so only the lower bound is
    // checked before indexing.
    ASSERT_GE(table.size(), size_t(kTriangles));
    for (uint32_t t : {0u, 511u, 512u, 131071u, 131072u, 139999u}) {
        EXPECT_EQ(table[t].first, 500u * t) << "triangle " << t;
        EXPECT_EQ(table[t].second, 500u) << "triangle " << t;
    }
}

// Repeats the shader's choice of slot, triangle and point for each particle and compares position,
// normal, colour and properties with it. Formulas and seeds here must change together with the
// emission passes.
TEST_F(ParticleMeshEmitterGpuTest, PolygonBirthsLieOnTheirTrianglesWithNormalAndColour)
{
    // Red, green, blue, white ... as packed RGBA.
    SetMesh(kMeshEmitterVertices, {0, 1, 2, 0, 3, 4},
            {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    // Moves each birth a quarter unit along its triangle's normal, so the position check also
    // covers the direction of that normal.
    m_emitter->m_emitDistanceFromSurface.SetValue(0.25f);
    Step();
    const auto particles = ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife);
    const auto properties = ReadStructuredBuffer<MeshEmitterProperties>(m_set->m_property);
    const auto normals = ReadStructuredBuffer<MeshEmitterPair>(m_set->m_particleNormal);
    const auto colours = ReadStructuredBuffer<MeshEmitterPair>(m_set->m_colour);
    // The slot each particle targets and the triangle holding it.
    const uint32_t total = 3500, polyUse = kMeshEmitterParticles + 1;
    uint32_t onSmall = 0;
    for (uint32_t p = 0; p < kMeshEmitterParticles; ++p) {
        SCOPED_TRACE(p);
        // Spreads the particles evenly over the slots: particle 9 lands at 9 / 64 x 3500 = 492,
        // still on the small triangle, and particle 10 at 546, on the large one.
        const float x = std::fmod(float(p % polyUse) / float(kMeshEmitterParticles), 1.0f) * float(total);
        const uint32_t triangle = uint32_t(x) % total < 500 ? 0 : 1;
        onSmall += triangle == 0 ? 1 : 0;
        // Two seeds that differ for each p, so that u and v aren't the same number.
        float u = MeshEmitterRandom(p), v = MeshEmitterRandom(3 * p + 17);
        // The pair is uniform over a square, half of which lies outside the triangle. Mirroring
        // that half keeps the spread even: (0.8, 0.6) becomes (0.2, 0.4).
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const MeshEmitterVertex a = At(m_indices[3 * triangle]), b = At(m_indices[3 * triangle + 1]),
                                c = At(m_indices[3 * triangle + 2]);
        // The planes' normals, from the cross product of the two edges at the first corner. For
        // the large triangle (2, 0, 0) x (0, 0, 3) = (0, -6, 0), hence -y.
        const float normal[2][3] = {{0, 0, 1}, {0, -1, 0}};
        const float* n = normal[triangle];
        const float expected[3] = {a.x + (b.x - a.x) * u + (c.x - a.x) * v + n[0] * 0.25f,
                                   a.y + (b.y - a.y) * u + (c.y - a.y) * v + n[1] * 0.25f,
                                   a.z + (b.z - a.z) * u + (c.z - a.z) * v + n[2] * 0.25f};
        EXPECT_NEAR(particles[p].x, expected[0], 1e-4f);
        EXPECT_NEAR(particles[p].y, expected[1], 1e-4f);
        EXPECT_NEAR(particles[p].z, expected[2], 1e-4f);
        EXPECT_FLOAT_EQ(particles[p].life, 100.0f);
        EXPECT_EQ(properties[p].lineIndex, triangle);
        // The property buffer started at 0 and this is the first step, so one birth leaves a count
        // of 1.
        EXPECT_EQ(properties[p].spawnCount, 1u);
        EXPECT_NEAR(MeshEmitterHalf(normals[p].first & 0xFFFF), n[0], 1e-3f);
        EXPECT_NEAR(MeshEmitterHalf(normals[p].second & 0xFFFF), n[1], 1e-3f);
        EXPECT_NEAR(MeshEmitterHalf(normals[p].first >> 16), n[2], 1e-3f);
        // The small triangle blends red, green and blue; the large one red and white.
        const float w = 1.0f - u - v;
        const float red = triangle == 0 ? w : w + u + v, green = triangle == 0 ? u : u + v,
                    blue = triangle == 0 ? v : u + v;
        // The tolerance is just above 1/255, one step of the 8-bit vertex colours.
        EXPECT_NEAR(MeshEmitterHalf(colours[p].first & 0xFFFF), red, 4e-3f);
        EXPECT_NEAR(MeshEmitterHalf(colours[p].second & 0xFFFF), green, 4e-3f);
        EXPECT_NEAR(MeshEmitterHalf(colours[p].first >> 16), blue, 4e-3f);
    }
    // One seventh of the slots belong to the small triangle.
    EXPECT_GT(onSmall, 4u);
    EXPECT_LT(onSmall, 16u);
}

// In order, particle p takes vertex p mod 7. Randomised, vertex k becomes k squared mod 7,
// subtracted from 7 in the upper half: 0 to 6 become 0, 1, 4, 2, 5, 3, 6. Each vertex still turns
// up once per round.
TEST_F(ParticleMeshEmitterGpuTest, VertexBirthsFollowTheOrderOrItsPrimePermutation)
{
    // No indices: births on vertices need positions only.
    SetMesh(kMeshEmitterVertices, {});
    m_emitter->m_spawnMode = MeshEmitter::kVertices;
    const uint32_t vertices = uint32_t(kMeshEmitterVertices.size());
    const uint32_t prime = Tessarine::Core::PrimeTable().FloorPrime(vertices);
    // The mesh has 7 vertices and 7 is itself prime, so the permutation covers the whole mesh and
    // no vertex is left over.
    ASSERT_EQ(prime, 7u);
    for (uint32_t randomise : {0u, 1u}) {
        SCOPED_TRACE(randomise);
        m_emitter->m_randomiseOrder = randomise;
        Step();
        const auto particles = ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife);
        for (uint32_t p = 0; p < kMeshEmitterParticles; ++p) {
            uint32_t k = p % vertices;
            if (randomise) {
                const uint32_t r = (k * k) % prime;
                // For k = 4, r is 16 mod 7 = 2 and the upper half gives 7 - 2 = 5. Without the
                // mirroring, 3 and 4 would both land on 2.
                k = (k > prime / 2 ? prime - r : r) % vertices;
            }
            EXPECT_NEAR(particles[p].x, At(k).x, 1e-6f) << p;
            EXPECT_NEAR(particles[p].y, At(k).y, 1e-6f) << p;
            EXPECT_NEAR(particles[p].z, At(k).z, 1e-6f) << p;
        }
    }
}

TEST_F(ParticleMeshEmitterGpuTest, SettingsThatStopEveryBirth)
{
    SetMesh(kMeshEmitterVertices, {0, 1, 2, 0, 3, 4});
    Step();
    // The starting point has to emit, or the zero counts below would prove nothing.
    ASSERT_EQ(LiveCount(), kMeshEmitterParticles) << "the unchanged emitter fills every slot";
    const struct {
        const char* name;
        std::function<void(MeshEmitter&)> set;
    } cases[] = {
        {"incidence coefficients all 0", [](MeshEmitter& e) { std::fill_n(e.m_incidenceCoeffs, 4, 0.0f); }},
        {"alpha below the cull threshold",
         [](MeshEmitter& e) {
             e.m_pixelCullMode = 1;
             // Above 1, the highest alpha a birth can have here, so the cull takes each one.
             e.m_alphaThreshold.SetValue(1.5f);
         }},
        {"max particle count 0", [](MeshEmitter& e) { e.m_maxParticleCount.SetValue(0.0f); }},
        {"emitter inactive", [](MeshEmitter& e) { e.m_emitterActive.SetValue(0.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshEmitter& e = *m_emitter;
        // Puts back a setting for each thing a case can change, so that a case is stopped by its
        // own change and not by the one before. A new case that touches another setting needs its
        // reset here.
        std::fill_n(e.m_incidenceCoeffs, 4, 1.0f);
        e.m_pixelCullMode = 0;
        e.m_alphaThreshold.SetValue(0.0f);
        e.m_maxParticleCount.SetValue(float(kMeshEmitterParticles));
        e.m_emitterActive.SetValue(1.0f);
        c.set(e);
        Step();
        EXPECT_EQ(LiveCount(), 0u);
    }
    // A cull mode of "Disabled" never culls, whatever the threshold.
    m_emitter->m_pixelCullMode = 0;
    m_emitter->m_alphaThreshold.SetValue(5.0f);
    m_emitter->m_emitterActive.SetValue(1.0f);
    m_emitter->m_maxParticleCount.SetValue(float(kMeshEmitterParticles));
    Step();
    EXPECT_EQ(LiveCount(), kMeshEmitterParticles);
}

// Gives birth on the mesh at rest, moves the mesh in place, runs the affector pass and checks that
// the particles are drawn after their points, in both spawn modes.
TEST_F(ParticleMeshEmitterGpuTest, BornParticlesFollowTheirPointsOnTheMovedMesh)
{
    SetMesh(kMeshEmitterVertices, {0, 1, 2, 0, 3, 4});
    // The vertex mode too: every particle on vertex p mod 7.
    for (uint32_t mode : {uint32_t(MeshEmitter::kPolygons), uint32_t(MeshEmitter::kVertices)}) {
        SCOPED_TRACE(mode);
        m_emitter->m_spawnMode = mode;
        m_emitter->m_emissionVelocity.SetValue(2.0f);
        m_emitter->m_parentTransformWeight.SetValue(1.0f);
        Step();
        // The affector velocity starts from 0 in each mode, so the 0.5 read below comes from this
        // pass alone.
        Context()->UpdateSubresource(m_set->m_affectorVelocity->GetBuffer(), 0, nullptr,
                                     std::vector<MeshEmitterVertex>(kMeshEmitterParticles, {0, 0, 0, 0}).data(), 0, 0);
        // The mesh moves 0.5 along x.
        std::vector<MeshEmitterVertex> moved = kMeshEmitterVertices;
        for (MeshEmitterVertex& v : moved) v.x += 0.5f;
        // Overwrites the existing buffer instead of calling SetMesh, so the emitter sees the same
        // mesh with moved points.
        Context()->UpdateSubresource(m_source.m_positions->GetBuffer(), 0, nullptr, moved.data(), 0, 0);
        m_emitter->ApplyAffector(m_context.get(), m_set.get());
        const auto velocities = ReadStructuredBuffer<MeshEmitterVertex>(m_set->m_velocityTime);
        const auto affector = ReadStructuredBuffer<MeshEmitterVertex>(m_set->m_affectorVelocity);
        const auto properties = ReadStructuredBuffer<MeshEmitterProperties>(m_set->m_property);
        for (uint32_t p = 0; p < kMeshEmitterParticles; ++p) {
            SCOPED_TRACE(p);
            // Emission velocity: towards the point x 2 x 0.5 x 30; drawn by min(0.5, 5 x the step).
            EXPECT_NEAR(velocities[p].x, 30.0f, 1e-3f);
            EXPECT_NEAR(velocities[p].y, 0.0f, 1e-3f);
            EXPECT_NEAR(affector[p].x, 0.5f, 1e-4f);
            EXPECT_NEAR(affector[p].z, 0.0f, 1e-4f);
            // Only bits 8 and 9 are looked at; the mask leaves the rest of the word out of the
            // check.
            EXPECT_EQ(properties[p].materialIndex & 0x300u, 0x300u) << "velocity set and held";
        }
        // Puts the mesh back, so that the next mode again gives birth at the rest points.
        Context()->UpdateSubresource(m_source.m_positions->GetBuffer(), 0, nullptr, kMeshEmitterVertices.data(), 0, 0);
    }
    // Neither weight nor velocity: the pass is skipped and the flags stay clear.
    m_emitter->m_spawnMode = MeshEmitter::kPolygons;
    m_emitter->m_emissionVelocity.SetValue(0.0f);
    m_emitter->m_parentTransformWeight.SetValue(0.0f);
    // Step doesn't clear the property buffer, and the loop above left both flags set on each
    // particle. Finding them clear shows that a birth writes this word anew.
    Step();
    m_emitter->ApplyAffector(m_context.get(), m_set.get());
    for (const MeshEmitterProperties& e : ReadStructuredBuffer<MeshEmitterProperties>(m_set->m_property))
        EXPECT_EQ(e.materialIndex & 0x300u, 0u);
}

// The limit is the smaller of maximum and particle count, with fractions cut off (10.7 gives 10)
// and negatives taken as 0. 1e12 doesn't fit 32 bits, and converting such a float to uint32_t is
// undefined in C++, so the bound must be applied before the conversion.
TEST(ParticleMeshEmitterTest, SpawnLimitIsTheMaximumWithinTheSystem)
{
    const struct {
        float maximum;
        uint32_t particles, limit;
    } cases[] = {{0.0f, 64, 0}, {-3.0f, 64, 0}, {10.7f, 64, 10}, {30000.0f, 64, 64}, {1e12f, 1000000, 1000000}};
    for (const auto& c : cases)
        EXPECT_EQ(MeshEmitter::SpawnLimit(c.maximum, c.particles), c.limit) << c.maximum << " of " << c.particles;
}

// ---- what the surface gives: materials, texture, weights, mask

MeshEmitterVertex MeshEmitterColour(const MeshEmitterPair& c)
{
    // Puts the packing order x, z in first and y, w in second back into x, y, z, w.
    return {MeshEmitterHalf(c.first & 0xFFFF), MeshEmitterHalf(c.second & 0xFFFF), MeshEmitterHalf(c.first >> 16),
            MeshEmitterHalf(c.second >> 16)};
}

// Two unit right triangles side by side, x in 0..1 and 2..3, each with
// vertices of its own.
const std::vector<MeshEmitterVertex> kMeshEmitterPair = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1},
                                                         {2, 0, 0, 1}, {3, 0, 0, 1}, {2, 1, 0, 1}};

// Triangle 0 of material 1, triangle 1 of material 0; the colour texture
// is four texels wide, grey on its left half and white on its right, and
// triangle 0 maps into the grey half, triangle 1 into the white half.
TEST_F(ParticleMeshEmitterGpuTest, BirthsTakeTheirTrianglesMaterialAndTheBakedTexture)
{
    SetMesh(kMeshEmitterPair, {0, 1, 2, 3, 4, 5});
    // The materials are crossed over on purpose: taking the triangle's index for the material's
    // would give the wrong colours.
    m_source.m_triangleMaterials = MakeFrom(std::vector<uint32_t>{1, 0});
    const float material0[4] = {0.25f, 0.5f, 1.0f, 1.0f}, material1[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    m_source.m_materialColours.assign(material0, material0 + 4);
    m_source.m_materialColours.insert(m_source.m_materialColours.end(), material1, material1 + 4);
    struct UV {
        float u, v;
    };
    // The grey and white texel centres next to the edge lie at u = 0.375 and 0.625. Staying at or
    // below 0.3 and at or above 0.7 keeps filtering from mixing the two greys.
    m_source.m_uvs =
        MakeFrom(std::vector<UV>{{0.2f, 0.5f}, {0.3f, 0.5f}, {0.25f, 0.4f}, {0.7f, 0.5f}, {0.8f, 0.5f}, {0.75f, 0.4f}});
    const uint32_t grey = 0xFF808080u, white = 0xFFFFFFFFu;
    const uint32_t texels[4] = {grey, grey, white, white};
    Tessarine::Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    // The 16 is the row pitch: four texels of 4 bytes.
    ASSERT_TRUE(picture->Create(4, 1, 1, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, texels, 16,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    // m_source holds no reference, so picture has to outlive the steps below.
    m_source.m_colourTexture = picture.Get();
    const float greyLevel = 128.0f / 255.0f;

    for (uint32_t bake = 0; bake < 2; ++bake) {
        SCOPED_TRACE(bake ? "baked" : "not baked");
        m_emitter->m_bakeTextureColours = bake;
        Step();
        const auto positions = ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife);
        const auto properties = ReadStructuredBuffer<MeshEmitterProperties>(m_set->m_property);
        const auto colours = ReadStructuredBuffer<MeshEmitterPair>(m_set->m_colour);
        uint32_t born[2] = {0, 0};
        for (uint32_t p = 0; p < kMeshEmitterParticles; ++p) {
            if (positions[p].life <= 0.0f) continue;
            const uint32_t t = properties[p].lineIndex;
            ASSERT_LT(t, 2u);
            ++born[t];
            // The triangles cover x from 0 to 1 and 2 to 3, so 1.5 tells them apart and
            // cross-checks the triangle index that was stored.
            EXPECT_EQ(positions[p].x < 1.5f, t == 0) << p;
            const float* material = t == 0 ? material1 : material0;
            // White multiplies by 1, so only baked births on triangle 0 differ: their green is 0.5
            // x 128 / 255, about 0.251.
            const float texture = bake && t == 0 ? greyLevel : 1.0f;
            const MeshEmitterVertex c = MeshEmitterColour(colours[p]);
            EXPECT_NEAR(c.x, material[0] * texture, 4e-3f) << p;
            EXPECT_NEAR(c.y, material[1] * texture, 4e-3f) << p;
            EXPECT_NEAR(c.z, material[2] * texture, 4e-3f) << p;
            EXPECT_NEAR(c.w, 1.0f, 4e-3f) << p;
        }
        // Each triangle needs at least one birth, or the loop would have left its colours
        // unchecked.
        EXPECT_GT(born[0], 0u);
        EXPECT_GT(born[1], 0u);
    }
}

// The second of two weight maps ("Distribution Weightmap Index" 2; the
// first weighs 1 everywhere, a decoy): triangle 0 weighs (1, 0, 0) at its
// corners, triangle 1 nothing. With the map triangle 1 gets no birth and
// births on triangle 0 crowd towards its weighted corner (mean barycentric
// 1/2 there, 1/3 when spread evenly); without a map, or with an index past
// the layer's maps, both triangles emit evenly.
TEST_F(ParticleMeshEmitterGpuTest, AWeightMapSharesBirthsOutByWeight)
{
    SetMesh(kMeshEmitterPair, {0, 1, 2, 3, 4, 5});
    struct Pair {
        int32_t a, b;
    };
    // The entry buffer holds integers, so the weight travels as its bit pattern. memcpy does this
    // without breaking the aliasing rules.
    auto bits = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, 4);
        return i;
    };
    const float weights[6] = {1, 0, 0, 0, 0, 0};
    std::vector<Pair> offsets, entries;
    for (uint32_t v = 0; v < 6; ++v) {
        // Taken before the vertex's entries are added, so the size is the index of its first one:
        // vertex 3 gets (2, 6).
        offsets.push_back({2, int32_t(entries.size())});
        // Entries number the maps from 0 while the emitter's setting counts from 1, so setting 2
        // picks the entries marked 1.
        entries.push_back({0, bits(1.0f)});
        entries.push_back({1, bits(weights[v])});
    }
    m_source.m_weightMapOffsets = MakeFrom(offsets);
    m_source.m_weightMapEntries = MakeFrom(entries);
    m_source.m_weightMapCount = 2;

    const struct {
        int32_t m_index;
        bool m_weighted;
    } cases[] = {{0, false}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_index);
        m_emitter->m_weightMapIndex = c.m_index;
        Step();
        uint32_t born[2] = {0, 0};
        double corner = 0.0;
        for (const MeshEmitterParticle& p : ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife)) {
            if (p.life <= 0.0f) continue;
            const bool first = p.x < 1.5f;
            ++born[first ? 0 : 1];
            // The barycentric weight of the corner at the origin in the unit right triangle: 1 at
            // that corner, 0 along the opposite edge.
            if (first) corner += 1.0 - p.x - p.y;
        }
        // Enough births for a steady mean, and a guard against dividing by 0 below.
        ASSERT_GT(born[0], 16u);
        const double mean = corner / born[0];
        if (c.m_weighted) {
            EXPECT_EQ(born[1], 0u) << "no weight, no birth";
            // With births in proportion to the weight, the mean is the average of its square over
            // its own average: (1/6) / (1/3) = 1/2. The bounds leave room for 64 samples and stay
            // clear of the even 1/3.
            EXPECT_GT(mean, 0.43);
            EXPECT_LT(mean, 0.6);
        } else {
            EXPECT_GT(born[1], 16u);
            EXPECT_NEAR(mean, 1.0 / 3.0, 0.08);
        }
    }
}

// A field over the square -1..1 whose grid is black on its left half and
// white on its right: births on a quad across it live only on the right,
// at full alpha; unlinked, the whole quad emits.
TEST_F(ParticleMeshEmitterGpuTest, AFieldMaskLetsBirthsHappenWhereItIsBright)
{
    // A quad of two equal triangles over the square of the field, so half of its births would fall
    // on each side.
    SetMesh({{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}}, {0, 1, 2, 0, 2, 3});
    Tessarine::Core::Ref<D3D11::RenderTarget> grid(new D3D11::RenderTarget());
    ASSERT_TRUE(grid->Create(4, 4, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, 1));
    std::vector<uint32_t> texels(16);
    // Columns 0 and 1 are black, 2 and 3 white. Black has full alpha too, so it is the brightness
    // that masks and not the alpha.
    for (uint32_t i = 0; i < 16; ++i) texels[i] = i % 4 < 2 ? 0xFF000000u : 0xFFFFFFFFu;
    Context()->UpdateSubresource(grid->GetTexture()->GetTexture(), 0, nullptr, texels.data(), 16, 0);
    Fwd::FieldNode field;
    field.m_worldMatrix.SetIdentity();
    field.m_outputTarget2D = grid.Get();

    for (int linked = 0; linked < 2; ++linked) {
        SCOPED_TRACE(linked);
        // The first round runs unlinked and shows that the left half does emit when nothing masks
        // it.
        if (linked) m_emitter->m_maskNodes.AddLink(&field);
        Step();
        const auto colours = ReadStructuredBuffer<MeshEmitterPair>(m_set->m_colour);
        const auto positions = ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife);
        uint32_t left = 0, right = 0;
        for (uint32_t p = 0; p < kMeshEmitterParticles; ++p) {
            if (positions[p].life <= 0.0f) continue;
            // The texel centres beside the edge lie at x = -0.25 and 0.25. Births between -0.3 and
            // 0.3 may fall in the filtered blend and aren't counted.
            if (positions[p].x < -0.3f) ++left;
            if (positions[p].x > 0.3f) {
                ++right;
                EXPECT_NEAR(MeshEmitterColour(colours[p]).w, 1.0f, 4e-3f) << p;
            }
        }
        EXPECT_GT(right, 12u);
        if (linked) EXPECT_EQ(left, 0u);
        else EXPECT_GT(left, 12u);
    }
    // The field is a local and goes before TearDown destroys the emitter, so it is unlinked here.
    m_emitter->m_maskNodes.RemoveLink(&field);
    field.m_outputTarget2D = nullptr; // the test's, not the cache's
}

// Geometry whose size the GPU wrote: a live count that is not 0 limits the
// births to the triangles (or vertices) it covers; 0 leaves the whole mesh.
TEST_F(ParticleMeshEmitterGpuTest, LiveCountsTheGeometryWroteLimitTheBirths)
{
    // Triangle 0 and vertices 0 to 2 end at x = 1, the rest start at x = 2. The rightmost birth
    // therefore tells whether the live count was kept.
    SetMesh(kMeshEmitterPair, {0, 1, 2, 3, 4, 5});
    const struct {
        uint32_t m_spawnMode;
        uint32_t m_liveTriangles, m_liveVertices;
        float m_maxX; // no birth right of it
        float m_minRightmost; // some birth right of it
    } cases[] = {
        {MeshEmitter::kPolygons, 0, 0, 3.0f, 1.5f},
        {MeshEmitter::kPolygons, 1, 0, 1.0f, 0.0f},
        {MeshEmitter::kVertices, 0, 0, 3.0f, 2.5f},
        {MeshEmitter::kVertices, 0, 3, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.m_spawnMode << " " << c.m_liveTriangles << " " << c.m_liveVertices);
        // The count is the first of four words. Both buffers are made anew for each case, so the
        // count of one case doesn't reach the next.
        m_source.m_liveTriangles = MakeFrom(std::vector<uint32_t>{c.m_liveTriangles, 0, 0, 0});
        m_source.m_liveVertices = MakeFrom(std::vector<uint32_t>{c.m_liveVertices, 0, 0, 0});
        m_emitter->m_spawnMode = c.m_spawnMode;
        Step();
        // Left of the whole mesh, so a step without births would fail the last check.
        float rightmost = -1.0f;
        uint32_t born = 0;
        for (const MeshEmitterParticle& p : ReadStructuredBuffer<MeshEmitterParticle>(m_set->m_positionLife)) {
            if (p.life <= 0.0f) continue;
            ++born;
            rightmost = std::max(rightmost, p.x);
        }
        EXPECT_GT(born, 16u);
        // The small allowance is for rounding when a point is interpolated on the triangle's edge.
        EXPECT_LE(rightmost, c.m_maxX + 1e-5f);
        EXPECT_GT(rightmost, c.m_minRightmost);
    }
}

} // namespace

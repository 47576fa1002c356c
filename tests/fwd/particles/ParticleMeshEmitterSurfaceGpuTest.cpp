// What the mesh emitter takes from the surface it emits from, on the GPU:
// the colour of each triangle's material, the colour texture baked in at
// the births' UVs, a weight map that shares the births out (over the
// triangles and inside each one), and a field linked as "Mask Node" that
// lets births happen only where it is bright. The test's node hands over a
// small mesh with the record's per-triangle materials, UVs, colour texture
// and weight-map buffers, as an object node does for its layer.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/objects/ObjectNodeInput.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "scenegraph/BaseNode.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kSurfaceParticles = 256;

struct SurfaceFloat4 {
    float x, y, z, w;
};
struct SurfaceProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};
struct SurfaceHalves {
    uint32_t rb, ga;
};

float SurfaceHalf(uint32_t h)
{
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float v = exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa | 1024), int(exponent) - 25);
    return sign ? -v : v;
}

SurfaceFloat4 SurfaceColour(const SurfaceHalves& c)
{
    return {SurfaceHalf(c.rb & 0xFFFF), SurfaceHalf(c.ga & 0xFFFF), SurfaceHalf(c.rb >> 16), SurfaceHalf(c.ga >> 16)};
}

// A linked node that hands over the test's mesh and its surface data.
class SurfaceSourceNode : public Tessarine::Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    SurfaceSourceNode()
    {
        m_startTime = 0;
        m_endTime = 100000;
    }
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kObjectNode; }
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        record = m_record;
        return record.m_vertexBuffer != nullptr;
    }
    Fwd::ObjectInstanceData m_record;
};

class ParticleMeshEmitterSurfaceGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        s.m_positionLife = Make(kSurfaceParticles, 16);
        s.m_velocityTime = Make(kSurfaceParticles, 16);
        s.m_colour = Make(kSurfaceParticles, 8);
        s.m_property = Make(kSurfaceParticles, 16);
        s.m_emissionPosition = Make(kSurfaceParticles, 16);
        s.m_particleNormal = Make(kSurfaceParticles, 8);
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_respawnOffsets = Make(4, 4);
        s.m_respawnList = Make(kSurfaceParticles, 4);
        s.m_affectorVelocity = Make(kSurfaceParticles, 16);
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = kSurfaceParticles;
        s.m_deterministic = 1;
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;
        m_context->m_view.SetIdentity();

        m_emitter = std::make_unique<Fwd::ParticleGPUMeshEmitterNode>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        Tessarine::Scenegraph::EnvelopeList envelopes;
        m_emitter->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        m_emitter->m_maxParticleCount.SetValue(float(kSurfaceParticles));
        m_emitter->m_emissionRate.SetValue(10000.0f);
        m_emitter->m_life.SetValue(100.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
        m_emitter->m_randomiseOrder = 0;
        m_emitter->m_pixelCullMode = 0;
        m_emitter->m_worldMatrix.SetIdentity();
        m_emitter->m_objectNodes.AddLink(&m_source);
    }
    void TearDown() override
    {
        m_emitter.reset();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_emitterParticleCounts, &s.m_respawnOffsets, &s.m_respawnList,
              &s.m_affectorVelocity})
            *member = nullptr;
        m_set.reset();
        m_own.clear();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size, const void* data = nullptr)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        if (!data) buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }
    template <class T>
    D3D11::StructuredBuffer* MakeFrom(const std::vector<T>& data)
    {
        return Make(uint32_t(data.size()), sizeof(T), data.data());
    }

    // Triangles of the xy plane (normal +z, facing the camera) from their
    // corners; every triangle has vertices of its own.
    void SetTriangles(const std::vector<SurfaceFloat4>& corners)
    {
        std::vector<uint32_t> indices(corners.size());
        for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
        Fwd::ObjectInstanceData& r = m_source.m_record;
        r.m_vertexBuffer = MakeFrom(corners);
        r.m_vertexNormalBuffer = MakeFrom(std::vector<SurfaceFloat4>(corners.size(), {0, 0, -1, 0}));
        r.m_triangleIndexBuffer = MakeFrom(indices);
        r.m_triangleCount = uint32_t(indices.size() / 3);
        r.m_vertexCount = uint32_t(corners.size());
    }

    // One emission step over every particle, all dead.
    void Step()
    {
        Context()->UpdateSubresource(m_set->m_positionLife->GetBuffer(), 0, nullptr,
                                     std::vector<SurfaceFloat4>(kSurfaceParticles, {0, 0, 0, 0}).data(), 0, 0);
        std::vector<uint32_t> dead(kSurfaceParticles);
        for (uint32_t i = 0; i < kSurfaceParticles; ++i) dead[i] = i;
        Context()->UpdateSubresource(m_set->m_respawnList->GetBuffer(), 0, nullptr, dead.data(), 0, 0);
        Context()->UpdateSubresource(m_set->m_emitterParticleCounts->GetBuffer(), 0, nullptr,
                                     std::vector<uint32_t>(256, 0).data(), 0, 0);
        Context()->UpdateSubresource(m_set->m_respawnOffsets->GetBuffer(), 0, nullptr,
                                     std::vector<uint32_t>(4, 0).data(), 0, 0);
        const uint32_t words[4] = {kSurfaceParticles, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        m_set->ResetMaterials();
        m_set->m_stepDelta = 1.0f;
        m_emitter->RegisterMaterial(m_set.get());
        m_emitter->ReleaseEmissionCounter();
        m_emitter->EnsureEmissionCounter();
        m_emitter->Emit(m_context.get(), m_set.get());
    }

    std::vector<SurfaceFloat4> Positions() { return ReadStructuredBuffer<SurfaceFloat4>(m_set->m_positionLife); }

    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
    std::unique_ptr<Fwd::ParticleGPUMeshEmitterNode> m_emitter;
    SurfaceSourceNode m_source;
};

// Two unit right triangles side by side: x in 0..1 and 2..3.
const std::vector<SurfaceFloat4> kSurfacePair = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1},
                                                 {2, 0, 0, 1}, {3, 0, 0, 1}, {2, 1, 0, 1}};

// Triangle 0 of material 1, triangle 1 of material 0; the colour texture
// is four texels wide, grey on its left half and white on its right, and
// triangle 0 maps into the grey half, triangle 1 into the white half.
TEST_F(ParticleMeshEmitterSurfaceGpuTest, BirthsTakeTheirTrianglesMaterialAndTheBakedTexture)
{
    SetTriangles(kSurfacePair);
    Fwd::ObjectInstanceData& r = m_source.m_record;
    r.m_triangleMaterialBuffer = MakeFrom(std::vector<uint32_t>{1, 0});
    const float material0[4] = {0.25f, 0.5f, 1.0f, 1.0f}, material1[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    r.m_materialColours.assign(material0, material0 + 4);
    r.m_materialColours.insert(r.m_materialColours.end(), material1, material1 + 4);
    struct UV {
        float u, v;
    };
    r.m_vertexUVBuffer =
        MakeFrom(std::vector<UV>{{0.2f, 0.5f}, {0.3f, 0.5f}, {0.25f, 0.4f}, {0.7f, 0.5f}, {0.8f, 0.5f}, {0.75f, 0.4f}});
    const uint32_t grey = 0xFF808080u, white = 0xFFFFFFFFu;
    const uint32_t texels[4] = {grey, grey, white, white};
    Tessarine::Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    ASSERT_TRUE(picture->Create(4, 1, 1, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, texels, 16,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    r.m_colourTexture = picture.Get();
    const float greyLevel = 128.0f / 255.0f;

    for (uint32_t bake = 0; bake < 2; ++bake) {
        SCOPED_TRACE(bake ? "baked" : "not baked");
        m_emitter->m_bakeTextureColours = bake;
        Step();
        const auto positions = Positions();
        const auto properties = ReadStructuredBuffer<SurfaceProperties>(m_set->m_property);
        const auto colours = ReadStructuredBuffer<SurfaceHalves>(m_set->m_colour);
        uint32_t born[2] = {0, 0};
        for (uint32_t p = 0; p < kSurfaceParticles; ++p) {
            if (positions[p].w <= 0.0f) continue;
            const uint32_t t = properties[p].lineIndex;
            ASSERT_LT(t, 2u);
            ++born[t];
            EXPECT_EQ(positions[p].x < 1.5f, t == 0) << p;
            const float* material = t == 0 ? material1 : material0;
            const float texture = bake && t == 0 ? greyLevel : 1.0f;
            const SurfaceFloat4 c = SurfaceColour(colours[p]);
            EXPECT_NEAR(c.x, material[0] * texture, 4e-3f) << p;
            EXPECT_NEAR(c.y, material[1] * texture, 4e-3f) << p;
            EXPECT_NEAR(c.z, material[2] * texture, 4e-3f) << p;
            EXPECT_NEAR(c.w, 1.0f, 4e-3f) << p;
        }
        EXPECT_GT(born[0], 0u);
        EXPECT_GT(born[1], 0u);
    }
}

// The second of two weight maps (index 2; the first is a decoy of weight
// 1 everywhere): triangle 0 weighs
// (1, 0, 0) at its corners, triangle 1 nothing. With the map, triangle 1
// gets no birth and births on triangle 0 crowd towards its weighted
// corner (mean barycentric 1/2 there, 1/3 when spread evenly); without a
// map, or with an index past the layer's maps, both triangles emit evenly.
TEST_F(ParticleMeshEmitterSurfaceGpuTest, AWeightMapSharesBirthsOutByWeight)
{
    SetTriangles(kSurfacePair);
    Fwd::ObjectInstanceData& r = m_source.m_record;
    struct Pair {
        int32_t a, b;
    };
    auto bits = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, 4);
        return i;
    };
    // Every vertex lists (map 0, 1.0) then (map 1, its weight).
    const float weights[6] = {1, 0, 0, 0, 0, 0};
    std::vector<Pair> offsets, entries;
    for (uint32_t v = 0; v < 6; ++v) {
        offsets.push_back({2, int32_t(entries.size())});
        entries.push_back({0, bits(1.0f)});
        entries.push_back({1, bits(weights[v])});
    }
    r.m_weightMapOffsetBuffer = MakeFrom(offsets);
    r.m_weightMapEntryBuffer = MakeFrom(entries);
    r.m_weightMapCount = 2;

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
        for (const SurfaceFloat4& p : Positions()) {
            if (p.w <= 0.0f) continue;
            const bool first = p.x < 1.5f;
            ++born[first ? 0 : 1];
            if (first) corner += 1.0 - p.x - p.y;
        }
        ASSERT_GT(born[0], 32u);
        const double mean = corner / born[0];
        if (c.m_weighted) {
            EXPECT_EQ(born[1], 0u) << "no weight, no birth";
            EXPECT_GT(mean, 0.43);
            EXPECT_LT(mean, 0.58);
        } else {
            EXPECT_GT(born[1], 32u);
            EXPECT_NEAR(mean, 1.0 / 3.0, 0.07);
        }
    }
}

// A field over the square -1..1 whose grid is black on its left half and
// white on its right: births on a quad across it live only on the right,
// at full alpha; unlinked, the whole quad emits.
TEST_F(ParticleMeshEmitterSurfaceGpuTest, AFieldMaskLetsBirthsHappenWhereItIsBright)
{
    SetTriangles({{-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}});
    Tessarine::Core::Ref<D3D11::RenderTarget> grid(new D3D11::RenderTarget());
    ASSERT_TRUE(grid->Create(4, 4, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, 1));
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = i % 4 < 2 ? 0xFF000000u : 0xFFFFFFFFu;
    Context()->UpdateSubresource(grid->GetTexture()->GetTexture(), 0, nullptr, texels.data(), 16, 0);
    Fwd::FieldNode field;
    field.m_worldMatrix.SetIdentity();
    field.m_outputTarget2D = grid.Get();

    for (int linked = 0; linked < 2; ++linked) {
        SCOPED_TRACE(linked);
        if (linked) m_emitter->m_maskNodes.AddLink(&field);
        Step();
        const auto colours = ReadStructuredBuffer<SurfaceHalves>(m_set->m_colour);
        const auto positions = Positions();
        uint32_t left = 0, right = 0;
        for (uint32_t p = 0; p < kSurfaceParticles; ++p) {
            if (positions[p].w <= 0.0f) continue;
            if (positions[p].x < -0.3f) ++left;
            if (positions[p].x > 0.3f) {
                ++right;
                EXPECT_NEAR(SurfaceColour(colours[p]).w, 1.0f, 4e-3f) << p;
            }
        }
        EXPECT_GT(right, 48u);
        if (linked) EXPECT_EQ(left, 0u);
        else EXPECT_GT(left, 48u);
    }
    m_emitter->m_maskNodes.RemoveLink(&field);
    field.m_outputTarget2D = nullptr; // the test's, not the cache's
}

} // namespace

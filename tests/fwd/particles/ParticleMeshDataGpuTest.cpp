// Particle mesh data: the cache shares one record per object set and drops
// every record naming a layer when the layer goes; the vertex records carry
// the layer's points; the per-frame update's presence mask and bounds; the
// world positions and normals of the vertices with the objects' deformers
// applied, from an effect that includes the shared kernel.

#include "CageObjectSupport.h"
#include "FwdTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "core/system/NodeInput.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objects/ParticleMeshData.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/deformers/TransformDeformerNode.h"
#include "resource/ObjectImportProperties.h"
#include "scenegraph/editor/LWSSceneRootNode.h"
#include "scenegraph/NodeInput.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
namespace DeformCpu = TessTest::DeformReference;
using Tessarine::Core::Matrix44;
using Tessarine::Fwd::ObjectNode;
using Tessarine::Fwd::ParticleGPUEmitterObject;
using Tessarine::Fwd::ParticleGPUMeshData;
using Cache = Tessarine::Fwd::ParticleGPUMeshDataCache;

namespace {

class ParticleMeshDataGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        Cache::Clear();
        m_handler = new Handler();
        m_handler->SetImportProperties(&m_properties);
    }
    void TearDown() override
    {
        Cache::Clear();
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    // A cage made into an object drawn by a node of its own.
    struct Shown {
        Shown(Handler& handler, const Cage& cage, const char* name) : made(std::make_unique<CageObject>(handler, cage))
        {
            node.SetObject(&handler, handler.AddObject(made->object, name));
        }
        std::unique_ptr<CageObject> made;
        ObjectNode node;
        ParticleGPUEmitterObject Entry() { return {&node, node.GetCurrentLayer()}; }
    };

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Handler* m_handler = nullptr;
};

TEST_F(ParticleMeshDataGpuTest, TheCacheSharesRecordsPerObjectSetAndDropsThoseOfADestroyedLayer)
{
    Shown a(*m_handler, Grid(1, 1), "a"), b(*m_handler, Grid(2, 1), "b");
    const ParticleGPUEmitterObject ab[2] = {a.Entry(), b.Entry()}, ba[2] = {b.Entry(), a.Entry()};
    ASSERT_NE(ab[0].m_layer, nullptr);
    EXPECT_EQ(Cache::Acquire(ab, 0, 0, 16384), nullptr);
    EXPECT_EQ(Cache::GetSlotCount(), 0u);

    ParticleGPUMeshData* both = Cache::Acquire(ab, 2, 0, 16384);
    ASSERT_NE(both, nullptr);
    struct Case {
        const char* name;
        const ParticleGPUEmitterObject* objects;
        uint32_t count, samples;
        bool same; // the first record serves it
    } cases[] = {
        {"the same objects", ab, 2, 16384, true},
        {"another sample count", ab, 2, 20000, false},
        {"another order", ba, 2, 16384, false},
        {"the first object alone", ab, 1, 16384, false},
    };
    std::vector<ParticleGPUMeshData*> made = {both};
    for (const Case& c : cases) {
        ParticleGPUMeshData* got = Cache::Acquire(c.objects, c.count, 0, c.samples);
        EXPECT_EQ(got == both, c.same) << c.name;
        if (!c.same) made.push_back(got);
    }
    ASSERT_EQ(Cache::GetSlotCount(), 4u);
    EXPECT_EQ(Cache::Acquire(ab, 2, 0, 20000), made[1]) << "a later record is found again";

    // Destroying b's object destroys its layer: every record naming it goes,
    // its slot stays empty; the record of a alone stays.
    b.node.SetObject(nullptr, nullptr);
    b.made.reset();
    ASSERT_EQ(Cache::GetSlotCount(), 4u);
    std::vector<ParticleGPUMeshData*> left;
    for (uint32_t i = 0; i < Cache::GetSlotCount(); ++i) left.push_back(Cache::GetSlot(i));
    EXPECT_EQ(left, (std::vector<ParticleGPUMeshData*>{nullptr, nullptr, nullptr, made[3]}));
}

TEST_F(ParticleMeshDataGpuTest, VertexRecordsCarryEveryPointOfEveryObjectInOrder)
{
    Shown a(*m_handler, Grid(1, 1), "a"), b(*m_handler, Grid(2, 1), "b");
    for (Shown* shown : {&a, &b}) {
        auto& points = shown->made->layer->m_pointSkin;
        for (size_t i = 0; i < points.size(); ++i) {
            points[i].m_colour = 0x10203000u + uint32_t(i) + (shown == &b ? 0x100u : 0u);
            points[i].m_growTime = 0.25f * float(i) - 0.5f;
        }
    }
    const ParticleGPUEmitterObject objects[2] = {a.Entry(), b.Entry()};
    ParticleGPUMeshData* data = Cache::Acquire(objects, 2, 0, 16384);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetObjects().size(), 2u);
    EXPECT_EQ(data->GetObjects()[1].m_firstVertex, 4u);
    EXPECT_EQ(data->GetObjects()[1].m_vertexCount, 6u);
    // One base bone entry per object (no weight maps, no bones).
    EXPECT_EQ(data->GetBoneEntries().size(), 2u);
    EXPECT_EQ(data->GetObjects()[1].m_firstBone, 1u);

    struct Record {
        float position[3];
        uint32_t colour;
        float uv[2];
        uint32_t indices, weights;
        float fertilizer;
        uint32_t object, material, vertex;
    };
    static_assert(sizeof(Record) == 48);
    const std::vector<Record> records = ReadBack<Record>(data->GetVertexBuffer());
    ASSERT_EQ(records.size(), 10u);
    for (size_t r = 0; r < records.size(); ++r) {
        const bool second = r >= 4;
        const size_t k = second ? r - 4 : r;
        const auto& point = (second ? b : a).made->layer->m_pointSkin[k];
        for (int c = 0; c < 3; ++c) EXPECT_EQ(records[r].position[c], point.m_position[c]) << "record " << r;
        EXPECT_EQ(records[r].colour, point.m_colour) << "record " << r;
        EXPECT_EQ(records[r].fertilizer, point.m_growTime) << "record " << r;
        EXPECT_EQ(records[r].object, second ? 1u : 0u) << "record " << r;
        EXPECT_EQ(records[r].vertex, uint32_t(k)) << "record " << r;
        EXPECT_EQ(records[r].uv[0], 0.0f);
        EXPECT_EQ(records[r].indices + records[r].weights + records[r].material, 0u);
    }
}

// Surface samples over a 1 x 1 and a 2 x 1 plane (areas 1 and 2): one
// record per sample, the triangle's three vertex records of one object's
// quad, a point inside the triangle, a third of the samples on the first
// object, spread evenly over its square; the same objects sample alike.
TEST_F(ParticleMeshDataGpuTest, SurfaceSamplesSpreadOverTheTrianglesByArea)
{
    Shown a(*m_handler, Grid(1, 1), "a"), b(*m_handler, Grid(2, 1), "b");
    const ParticleGPUEmitterObject objects[2] = {a.Entry(), b.Entry()};
    constexpr uint32_t kSamples = 16384;
    ParticleGPUMeshData* data = Cache::Acquire(objects, 2, 0, kSamples);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetTriangleBuffer(), nullptr);
    struct Sample {
        uint32_t v[3], uv;
    };
    const std::vector<Sample> samples = ReadBack<Sample>(data->GetTriangleBuffer());
    ASSERT_EQ(samples.size(), size_t(kSamples));
    uint32_t onFirst = 0;
    double meanX = 0, meanY = 0;
    for (const Sample& s : samples) {
        const bool first = s.v[0] < 4;
        for (uint32_t v : s.v) {
            ASSERT_LT(v, 10u);
            EXPECT_EQ(v < 4, first) << "one object's vertices";
        }
        const float u = Tessarine::Core::HalfToFloat(uint16_t(s.uv & 0xFFFF)),
                    w = Tessarine::Core::HalfToFloat(uint16_t(s.uv >> 16));
        ASSERT_TRUE(u >= 0 && w >= 0 && u + w <= 1.001f) << u << " " << w;
        if (!first) continue;
        ++onFirst;
        const auto& points = a.made->layer->m_pointSkin;
        const float* p0 = points[s.v[0]].m_position;
        const float* p1 = points[s.v[1]].m_position;
        const float* p2 = points[s.v[2]].m_position;
        meanX += p0[0] + (p1[0] - p0[0]) * u + (p2[0] - p0[0]) * w;
        meanY += p0[1] + (p1[1] - p0[1]) * u + (p2[1] - p0[1]) * w;
    }
    EXPECT_NEAR(double(onFirst) / kSamples, 1.0 / 3.0, 0.02);
    EXPECT_NEAR(meanX / onFirst, 0.5, 0.02);
    EXPECT_NEAR(meanY / onFirst, 0.5, 0.02);
    const std::vector<ParticleGPUMeshData::EmitterObject> again(data->GetObjects());
    const auto resampled = ParticleGPUMeshData::SampleTriangles(again, kSamples);
    ASSERT_EQ(resampled.size(), samples.size());
    EXPECT_EQ(std::memcmp(resampled.data(), samples.data(), samples.size() * sizeof(Sample)), 0);
    // No triangles, no records.
    EXPECT_TRUE(ParticleGPUMeshData::SampleTriangles({}, kSamples).empty());
}

TEST_F(ParticleMeshDataGpuTest, NamesHashByTheirCharactersShiftedByTheirPositionMaskedWith23)
{
    const std::string longName = std::string(24, 'a') + "b"; // 'b' at 24 shifts by 16
    uint32_t longHash = 0;
    for (size_t i = 0; i < 24; ++i) longHash ^= uint32_t('a') << (i & 23);
    longHash ^= uint32_t('b') << 16;
    const struct {
        std::string name;
        uint32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97u ^ (98u << 1)},
        {"\xE9", 0xFFFFFFE9u}, // sign-extended
        {longName, longHash},
    };
    for (const auto& c : cases) EXPECT_EQ(uint32_t(ParticleGPUMeshData::HashName(c.name)), c.hash) << c.name;
}

// The presence mask: bit (object mod 32) for every object in its time range
// with a fertilizer time of 0 or more; "Object Dissolve" above 0.99 or an
// object out of range leaves its bit clear. The world bounds take every
// object placed by its world matrix times the caller's matrix.
TEST_F(ParticleMeshDataGpuTest, TheUpdateMarksPresentObjectsAndBoundsThemAll)
{
    Shown present(*m_handler, Grid(1, 1), "present"), dissolved(*m_handler, Grid(1, 1), "dissolved"),
        late(*m_handler, Grid(1, 1), "late"), unborn(*m_handler, Grid(1, 1), "unborn");
    // Building a record initialises its nodes: the matrices are set after.
    auto place = [&] {
        present.node.m_worldMatrix.SetTranslation(10, 0, 0);
        dissolved.node.m_worldMatrix.SetTranslation(-3, 0, 0);
    };
    dissolved.node.m_objectDissolve.SetDefault(1.0f);
    late.node.SetStartTime(500); // starts at 5 s
    unborn.node.m_fertilizerTime.SetDefault(-1.0f);
    for (Shown* s : {&present, &dissolved, &late, &unborn}) s->node.SetEndTime(100000);

    auto list = [](std::initializer_list<Shown*> nodes, size_t repeat = 1) {
        std::vector<ParticleGPUEmitterObject> out;
        for (size_t r = 0; r < repeat; ++r)
            for (Shown* s : nodes) out.push_back(s->Entry());
        return out;
    };
    std::vector<ParticleGPUEmitterObject> thirtyThree = list({&dissolved}, 32);
    thirtyThree.push_back(present.Entry());
    const struct {
        const char* name;
        std::vector<ParticleGPUEmitterObject> objects;
        uint32_t mask;
    } cases[] = {
        {"present, dissolved", list({&present, &dissolved}), 0x1},
        {"dissolved, present", list({&dissolved, &present}), 0x2},
        {"out of range, negative time", list({&late, &unborn}), 0x0},
        {"the 33rd object takes bit 0", thirtyThree, 0x1},
    };
    Tessarine::Fwd::ParticleGPUMeshTransformPair pair;
    ASSERT_TRUE(pair.Create());
    m_context->m_time = 1.0f;
    Matrix44 lift;
    lift.SetTranslation(0, 0, 2);
    for (const auto& c : cases) {
        ParticleGPUMeshData* data = Cache::Acquire(c.objects.data(), uint32_t(c.objects.size()), 0, 16384);
        ASSERT_NE(data, nullptr) << c.name;
        place();
        pair.m_activeMask = 0xDEAD;
        Tessarine::D3D11::ConstantBuffer* before = pair.m_current;
        data->UpdateTransforms(pair, m_context.get(), lift, c.objects.data(), uint32_t(c.objects.size()));
        EXPECT_EQ(pair.m_activeMask, c.mask) << c.name;
        EXPECT_EQ(pair.m_previous, before) << c.name << ": the buffers swap";
    }
    // The bounds of the first case: x from -3 (dissolved) to 11 (present), z lifted.
    const std::vector<ParticleGPUEmitterObject> first = list({&present, &dissolved});
    ParticleGPUMeshData* data = Cache::Acquire(first.data(), 2, 0, 16384);
    EXPECT_EQ(data->GetWorldMin()[0], -3.0f);
    EXPECT_EQ(data->GetWorldMax()[0], 11.0f);
    EXPECT_EQ(data->GetWorldMin()[2], 2.0f);
    {
        LogCapture log(true);
        pair.m_activeMask = 7;
        data->UpdateTransforms(pair, m_context.get(), lift, first.data(), 1);
        EXPECT_EQ(pair.m_activeMask, 7u) << "a count that is not the record's changes nothing";
        ASSERT_FALSE(log.Records().empty());
        EXPECT_EQ(log.Records().back().condition, "m_emitterObjects.size() == numObjects");
    }
    pair.Release();
    EXPECT_EQ(pair.m_current, nullptr);
}

// The world positions and normals of the vertices of two objects: one
// placed by its world matrix, one with a plain deformer below it, which the
// pass honours; the borrowed buffers return to the cache with the frame.
TEST_F(ParticleMeshDataGpuTest, GeneratedPositionsAreTheDeformedPointsPlacedInTheWorld)
{
    Shown placed(*m_handler, Grid(1, 1), "placed"), deformed(*m_handler, Grid(2, 1), "deformed");
    Matrix44 turn, move;
    turn.SetRotationZ(0.5f);
    move.SetTranslation(1, 2, 3);
    Tessarine::Fwd::TransformDeformerNode deformer;
    deformed.node.AddChild(&deformer);
    deformer.SetEndTime(100000);
    // Defaults: building the record evaluates the envelopes.
    deformer.m_amount.SetDefault(0.5f);
    deformer.m_blendAmount.SetDefault(0.5f);
    deformer.m_effector[0].SetDefault(2.0f);
    for (size_t k = 6; k < 9; ++k) deformer.m_effector[k].SetDefault(3.0f);

    Tessarine::Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/particle-mesh-vertex-positions.fx");
    ASSERT_TRUE(effect->CreateFromSource("ParticleMeshTest.fx", source.c_str(), source.size(), &include, nullptr, 0))
        << effect->GetErrors();

    const ParticleGPUEmitterObject objects[2] = {placed.Entry(), deformed.Entry()};
    ParticleGPUMeshData* data = Cache::Acquire(objects, 2, 0, 16384);
    ASSERT_NE(data, nullptr);
    placed.node.m_worldMatrix = turn * move;
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(cache);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    D3D11::StructuredBuffer *positions = nullptr, *normals = nullptr;
    EXPECT_FALSE(data->GenerateVertexPositions(positions, normals, m_context.get(), nullptr));
    EXPECT_EQ(positions, nullptr);
    ASSERT_TRUE(data->GenerateVertexPositions(positions, normals, m_context.get(), effect.Get()));
    const std::vector<DeformCpu::F4> p = ReadBack<DeformCpu::F4>(positions), n = ReadBack<DeformCpu::F4>(normals);
    ASSERT_EQ(p.size(), 10u);
    ASSERT_EQ(n.size(), 10u);
    auto place = [](const Matrix44& m, const DeformCpu::F3& v, float w) {
        DeformCpu::F3 out{};
        for (int c = 0; c < 3; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + w * m.m[3][c];
        return out;
    };
    for (size_t r = 0; r < 10; ++r) {
        const bool second = r >= 4;
        const float* rest = (second ? deformed : placed).made->layer->m_pointSkin[second ? r - 4 : r].m_position;
        // The plain deformer takes p a quarter of the way to 3 p + (2, 0, 0).
        const DeformCpu::F3 local = second ? DeformCpu::F3{1.5f * rest[0] + 0.5f, 1.5f * rest[1], 1.5f * rest[2]}
                                     : DeformCpu::F3{rest[0], rest[1], rest[2]};
        const DeformCpu::F3 want = place(second ? deformed.node.m_worldMatrix : placed.node.m_worldMatrix, local, 1.0f);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[r][c], want[c], 1e-4f) << "record " << r;
        EXPECT_EQ(p[r][3], 1.0f);
        // A flat grid facing +z or -z: its normal turned, unit length, w 0.
        EXPECT_NEAR(DeformCpu::Length(DeformCpu::Xyz(n[r])), 1.0f, 1e-4f) << "record " << r;
        if (!second) {
            // The layer's own normal, turned by the world matrix.
            const float* normal = placed.made->layer->m_pointSkin[r].m_normal;
            const DeformCpu::F3 turned = DeformCpu::Normalize(place(placed.node.m_worldMatrix, {normal[0], normal[1], normal[2]}, 0.0f));
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(n[r][c], turned[c], 1e-4f) << "record " << r;
        }
        EXPECT_EQ(n[r][3], 0.0f);
    }
    Tessarine::Fwd::ObjectCompute::GiveBack(positions);
    Tessarine::Fwd::ObjectCompute::GiveBack(normals);
    RunFrame();
    m_manager->ResetFrame();
    EXPECT_EQ(CountLent(cache), lentBefore);
    deformed.node.RemoveChild(&deformer);
}

} // namespace

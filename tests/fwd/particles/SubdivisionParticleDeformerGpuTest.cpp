// The subdivision particle deformer on the GPU: the polygon every particle
// lands on, the per-polygon particle lists, and the points of a subdivided
// grid snapped onto particles, each against a CPU reference; and in an
// object node's pipeline, the level after which the deformer runs.

#include "FwdTestSupport.h"
#include "CageObjectSupport.h"
#include "ObjectDeformReference.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particles/SubdivisionParticleDeformerNode.h"
#include "resource/ObjectImportProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace TessTest;
namespace DeformCpu = TessTest::DeformReference;
namespace Compute = Tessarine::Fwd::ObjectCompute;
using Tessarine::Core::Matrix44;
using Tessarine::Fwd::ObjectLayer;
using Tessarine::Fwd::ObjectNode;
using Tessarine::Fwd::SubdivisionParticleDeformerNode;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// ---- CPU reference of the deformer

// Distance from x to the polygon's centroid when x is within `distance` of
// its plane and inside its outline, else -1.
float PolygonDistance(const Cage& cage, uint32_t polygon, const DeformCpu::F3& x, float distance)
{
    const auto& corners = cage.polygons[polygon];
    const DeformCpu::F3 &a = cage.points[corners[0]], &b = cage.points[corners[1]], &c = cage.points[corners[2]];
    const DeformCpu::F3 n = DeformCpu::Normalize(DeformCpu::Cross(DeformCpu::Normalize(DeformCpu::Sub(b, a)), DeformCpu::Normalize(DeformCpu::Sub(c, a))));
    const float h = DeformCpu::Dot(DeformCpu::Sub(x, a), n);
    if (!(h > -distance && h < distance)) return -1;
    const DeformCpu::F3 y = DeformCpu::Sub(x, DeformCpu::Scale(n, h));
    DeformCpu::F3 low = a, high = a, centre{0, 0, 0};
    for (uint32_t k : corners)
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], cage.points[k][i]);
            high[i] = std::max(high[i], cage.points[k][i]);
            centre[i] += cage.points[k][i];
        }
    for (int i = 0; i < 3; ++i)
        if (y[i] < low[i] - 0.01f * n[i] || y[i] > high[i] + 0.01f * n[i]) return -1;
    DeformCpu::F3 e = cage.points[corners.back()];
    for (uint32_t k : corners) {
        const DeformCpu::F3& f = cage.points[k];
        if (DeformCpu::Dot(DeformCpu::Normalize(DeformCpu::Cross(DeformCpu::Normalize(DeformCpu::Sub(f, e)), n)), DeformCpu::Sub(y, f)) > 0) return -1;
        e = f;
    }
    return DeformCpu::Length(DeformCpu::Sub(x, DeformCpu::Scale(centre, 1.0f / float(corners.size()))));
}

// 64 threads share the polygons round robin; each keeps its last qualifying
// polygon; the candidates are reduced pairwise, a strictly nearer one
// replacing.
uint32_t PolygonForParticle(const Cage& cage, const DeformCpu::F4& particle, float distance)
{
    if (particle[3] <= 0) return kNone;
    const DeformCpu::F3 x = DeformCpu::Xyz(particle);
    std::vector<float> best(64, 1000000.0f);
    std::vector<uint32_t> found(64, kNone);
    for (uint32_t j = 0; j < cage.polygons.size(); ++j) {
        const float d = PolygonDistance(cage, j, x, distance);
        if (d >= 0) best[j % 64] = d, found[j % 64] = j;
    }
    for (uint32_t stride = 1; stride < 64; stride *= 2)
        for (uint32_t t = 0; t + stride < 64; ++t)
            if ((t & stride) == 0 && best[t + stride] < best[t]) best[t] = best[t + stride], found[t] = found[t + stride];
    return found[0];
}

DeformCpu::F4 Particle(float x, float y, float z, float life = 1.0f)
{
    return {x, y, z, life};
}

class SubdivisionParticleDeformerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Handler();
        m_handler->SetImportProperties(&m_properties);
        m_effect = m_deformer.GetEffect();
        ASSERT_NE(m_effect, nullptr);
    }
    void TearDown() override
    {
        m_buffers.clear();
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size, bool writable = false)
    {
        D3D11::StructuredBuffer* b = Compute::Make(count, size, data, writable);
        EXPECT_NE(b, nullptr);
        m_buffers.emplace_back(b);
        return b;
    }
    D3D11::StructuredBuffer* Particles(const std::vector<DeformCpu::F4>& particles)
    {
        return Buffer(particles.data(), uint32_t(particles.size()), 16);
    }
    void Dispatch(const char* technique, uint32_t groups)
    {
        Compute::BindUInt(m_effect, "DISPATCHGROUPCOUNT", groups);
        ASSERT_TRUE(m_effect->SetTechnique(m_effect->GetTechnique(technique))) << technique;
        m_effect->DispatchAllPasses(*m_context, groups, 1, 1);
    }
    // Begins a frame so that the context can dispatch.
    void Begin()
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Handler* m_handler = nullptr;
    SubdivisionParticleDeformerNode m_deformer;
    Tessarine::Fwd::BaseShader* m_effect = nullptr;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
};

// Which polygon each particle lands on, through the effect's first pass,
// then the per-polygon counts, offsets and lists of the next three. The
// cage: filler squares far away so that polygon indices reach past 64, and
// overlapping polygons placed where one thread or two threads scan them.
TEST_F(SubdivisionParticleDeformerGpuTest, ParticlesLandOnTheirPolygonsAndEveryPolygonListsItsParticles)
{
    Cage cage;
    for (uint32_t j = 0; j < 140; ++j) cage.AddRectangle(100.0f + 2.0f * float(j), 0, 101.0f + 2.0f * float(j), 1);
    auto place = [&](uint32_t index, float x0, float y0, float x1, float y1) {
        Cage one;
        one.AddRectangle(x0, y0, x1, y1);
        for (size_t k = 0; k < 4; ++k) cage.points[cage.polygons[index][k]] = one.points[k];
    };
    place(3, 0, 0, 4, 2);         // big, centroid (2, 1)
    place(4, 0.8f, 0.8f, 1.2f, 1.2f); // small inside it, another thread: the nearer centroid wins
    place(10, 10.8f, 0.8f, 11.2f, 1.2f); // small, centroid (11, 1)
    place(74, 10, 0, 14, 2);      // big around it, the same thread: the later polygon wins
    // A triangle: inside its bounding box but beyond its slanted edge is outside.
    cage.polygons[20] = {cage.polygons[20][0], cage.polygons[20][1], cage.polygons[20][3]};
    cage.points[cage.polygons[20][0]] = {20, 0, 0};
    cage.points[cage.polygons[20][1]] = {22, 0, 0};
    cage.points[cage.polygons[20][2]] = {20, 2, 0};
    const float maxDistance = 0.5f;

    struct Case {
        const char* name;
        DeformCpu::F4 particle;
        uint32_t polygon;
    };
    const Case cases[] = {
        {"inside two polygons of two threads", Particle(1.05f, 1.0f, 0.1f), 4},
        {"inside the big polygon only", Particle(3.0f, 1.5f, -0.2f), 3},
        {"inside two polygons of one thread", Particle(11.05f, 1.0f, 0.0f), 74},
        {"beyond the plane distance", Particle(1.05f, 1.0f, 0.6f), kNone},
        {"dead", Particle(1.05f, 1.0f, 0.0f, 0.0f), kNone},
        {"dead long ago", Particle(3.0f, 1.5f, 0.0f, -2.0f), kNone},
        {"on the plane outside the outline", Particle(21.5f, 1.5f, 0.0f), kNone},
        {"inside the triangle", Particle(20.5f, 0.5f, 0.2f), 20},
        {"a filler square", Particle(100.5f + 2.0f * 130.0f, 0.5f, 0.0f), 130},
        {"off every polygon", Particle(-5.0f, 0.0f, 0.0f), kNone},
    };
    std::vector<DeformCpu::F4> particles;
    for (const Case& c : cases) particles.push_back(c.particle);
    // The particles again, so that some polygons list more than one.
    for (const Case& c : cases) particles.push_back(c.particle);
    const uint32_t n = uint32_t(particles.size()), polygons = uint32_t(cage.polygons.size());

    CageObject object(*m_handler, cage);
    ObjectLayer& layer = *object.layer;
    ASSERT_TRUE(layer.CreateGPUResources());
    Begin();
    m_context->m_world.SetIdentity();
    m_context->UpdateWorldMatrices();
    std::vector<uint32_t> none(n, kNone), zeros(size_t(polygons) * 2, 0), counter(4, 0), running(polygons, 0);
    D3D11::StructuredBuffer* particlePolygon = Buffer(none.data(), n, 4, true);
    D3D11::StructuredBuffer* counts = Buffer(zeros.data(), polygons, 8, true);
    D3D11::StructuredBuffer* counterBuffer = Buffer(counter.data(), 4, 4, true);
    D3D11::StructuredBuffer* runningBuffer = Buffer(running.data(), polygons, 4, true);
    D3D11::StructuredBuffer* lists = Buffer(none.data(), n, 4, true);
    Compute::Bind(m_effect, "POLYGONLISTBUFFER", layer.m_polygonList);
    Compute::Bind(m_effect, "POLYGONINDEXBUFFER", layer.m_polygonCorners);
    Compute::Bind(m_effect, "LAYERORIGVERTEXBUFFER", layer.m_positions);
    Compute::Bind(m_effect, "PARTICLEPOSITIONLIFEBUFFER", Particles(particles));
    Compute::BindUInt(m_effect, "POLYGONCOUNT", polygons);
    Compute::BindUInt(m_effect, "NUMPARTICLES", n);
    Compute::BindFloat(m_effect, "MAXPARTICLEPOLYGONDISTANCE", maxDistance);
    Compute::Bind(m_effect, "RWPARTICLEPOLYGONINDEXBUFFER", particlePolygon);
    Dispatch("GetPolygonForParticle", n);
    const std::vector<uint32_t> landed = ReadBack<uint32_t>(particlePolygon);
    ASSERT_EQ(landed.size(), n);
    for (uint32_t p = 0; p < n; ++p) {
        const Case& c = cases[p % std::size(cases)];
        EXPECT_EQ(landed[p], c.polygon) << c.name;
        EXPECT_EQ(PolygonForParticle(cage, c.particle, maxDistance), c.polygon) << "reference: " << c.name;
    }

    Compute::Bind(m_effect, "RWPARTICLEPOLYGONINDEXBUFFER", nullptr);
    Compute::Bind(m_effect, "PARTICLEPOLYGONINDEXBUFFER", particlePolygon);
    Compute::Bind(m_effect, "RWPOLYGONPARTICLECOUNTBUFFER", counts);
    Dispatch("CountPolygonParticles", (n + 63) / 64);
    Compute::Bind(m_effect, "RWPARTICLECOUNTBUFFER", counterBuffer);
    Dispatch("GenerateParticleOffsets", (polygons + 63) / 64);
    Compute::Bind(m_effect, "RWPOLYGONPARTICLECOUNTBUFFER", nullptr);
    Compute::Bind(m_effect, "POLYGONPARTICLECOUNTBUFFER", counts);
    Compute::Bind(m_effect, "RWPARTICLEPOLYCOUNTBUFFER", runningBuffer);
    Compute::Bind(m_effect, "RWPOLYGONPARTICLEINDEXBUFFER", lists);
    Dispatch("AddParticlesToPolygons", (n + 63) / 64);

    std::map<uint32_t, std::multiset<uint32_t>> expected;
    uint32_t total = 0;
    for (uint32_t p = 0; p < n; ++p)
        if (cases[p % std::size(cases)].polygon != kNone) expected[cases[p % std::size(cases)].polygon].insert(p), ++total;
    const std::vector<uint32_t> countWords = ReadBack<uint32_t>(counts);
    const std::vector<uint32_t> listed = ReadBack<uint32_t>(lists);
    ASSERT_EQ(ReadBack<uint32_t>(counterBuffer)[0], total);
    std::vector<bool> taken(n, false);
    for (uint32_t k = 0; k < polygons; ++k) {
        const uint32_t count = countWords[2 * k], offset = countWords[2 * k + 1];
        const std::multiset<uint32_t> want = expected.count(k) ? expected[k] : std::multiset<uint32_t>();
        ASSERT_EQ(count, want.size()) << "polygon " << k;
        std::multiset<uint32_t> got;
        for (uint32_t s = 0; s < count; ++s) {
            ASSERT_LT(offset + s, total) << "polygon " << k;
            EXPECT_FALSE(taken[offset + s]) << "lists overlap at slot " << offset + s;
            taken[offset + s] = true;
            got.insert(listed[offset + s]);
        }
        EXPECT_EQ(got, want) << "polygon " << k;
    }
    for (uint32_t s = total; s < n; ++s) EXPECT_EQ(listed[s], kNone) << "slot " << s;
}

// A 4 x 3 grid subdivided once, snapped onto particles spread over it by
// the deformer node (positioned away from the origin, so the particles are
// brought into its space). Every point of the level shared by more than two
// of its polygons goes to the nearest live particle of its cage polygons;
// border points, and everything without particles near, stay. Every buffer
// the application borrows is back in the cache afterwards.
TEST_F(SubdivisionParticleDeformerGpuTest, SubdividedPointsSnapToTheNearestParticleOfTheirCagePolygons)
{
    const Cage cage = Grid(4, 3);
    CageObject object(*m_handler, cage);
    ObjectLayer& layer = *object.layer;
    layer.BuildLevels(1);
    const ObjectLayer::Level* level = layer.GetLevel(1);
    ASSERT_NE(level, nullptr);
    // The level's points: a rest grid with half steps.
    std::vector<DeformCpu::F4> points(level->m_numPoints);
    ASSERT_EQ(points.size(), 20u + 12u + 31u);
    Begin();
    {
        // The level's positions from the subdivision pass itself.
        Tessarine::Fwd::BaseShader* subdivide = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kSubdivision);
        m_context->m_objectDeformContext.Reset();
        layer.SubdivideLevel(m_context.get(), subdivide);
        points = ReadBack<DeformCpu::F4>(m_context->m_objectDeformContext.m_objectPositionBuffer);
        Compute::GiveBack(m_context->m_objectDeformContext.m_objectPositionBuffer);
        for (auto* b : {m_context->m_objectDeformContext.m_uvBuffers[0], m_context->m_objectDeformContext.m_vertexUVBuffer,
                        m_context->m_objectDeformContext.m_colourBuffer})
            if (b && !layer.Owns(b)) Compute::GiveBack(b);
        m_context->m_objectDeformContext.Reset();
        Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kSubdivision);
    }
    ASSERT_EQ(points.size(), level->m_numPoints);

    Matrix44 place;
    place.SetTranslation(3, -2, 7);
    m_deformer.m_worldMatrix = place;
    m_deformer.m_maxParticlePolygonDistance.SetValue(0.3f);
    // Particles in the deformer's space, sent to the world by its matrix.
    auto spread = [](uint32_t count, float life) {
        std::vector<DeformCpu::F4> out;
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) & 0xFFFF) / 65536.0f;
        };
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(Particle(-0.2f + 4.4f * next(), -0.2f + 3.4f * next(), 0.8f * next() - 0.4f, i % 5 == 4 ? -life : life));
        return out;
    };
    struct Case {
        const char* name;
        std::vector<DeformCpu::F4> particles; // in the deformer's space
    };
    const Case cases[] = {
        {"particles over the grid, some dead", spread(300, 1.0f)},
        {"every particle dead", spread(40, 0.0f)},
        {"particles far from the plane", [] {
             std::vector<DeformCpu::F4> far;
             for (int i = 0; i < 30; ++i) far.push_back(Particle(0.1f * float(i), 1.5f, 2.0f));
             return far;
         }()},
    };
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const Cage* cagePtr = &cage;
    for (const Case& c : cases) {
        std::vector<DeformCpu::F4> world;
        for (const DeformCpu::F4& p : c.particles) world.push_back({p[0] + 3, p[1] - 2, p[2] + 7, p[3]});
        // Reference: the particles of every cage polygon, then per point the
        // nearest over its cage polygons (a point of the grid lies in the
        // closed cells around it).
        std::vector<std::vector<uint32_t>> lists(cagePtr->polygons.size());
        for (uint32_t p = 0; p < c.particles.size(); ++p) {
            const uint32_t k = PolygonForParticle(*cagePtr, c.particles[p], 0.3f);
            if (k != kNone) lists[k].push_back(p);
        }
        std::vector<DeformCpu::F4> expected = points;
        uint32_t moved = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const float x = points[i][0], y = points[i][1];
            const bool border = x == 0 || y == 0 || x == 4 || y == 3;
            if (border) continue;
            float best = 100000;
            int32_t nearest = -1;
            for (uint32_t k = 0; k < lists.size(); ++k) {
                const float cx = float(k % 4), cy = float(k / 4);
                if (x < cx || x > cx + 1 || y < cy || y > cy + 1) continue;
                for (uint32_t p : lists[k]) {
                    const float d = DeformCpu::Length(DeformCpu::Sub(DeformCpu::Xyz(c.particles[p]), DeformCpu::Xyz(points[i])));
                    if (d < best) best = d, nearest = int32_t(p);
                }
            }
            if (nearest < 0) continue;
            for (int k = 0; k < 3; ++k) expected[i][k] = c.particles[size_t(nearest)][k];
            ++moved;
        }
        if (std::string(c.name).find("some dead") != std::string::npos) {
            ASSERT_GT(moved, 20u) << "the fixture moves most inner points";
        }

        D3D11::StructuredBuffer* vertices = Buffer(points.data(), uint32_t(points.size()), 16, true);
        const int lentBefore = CountLent(cache);
        m_deformer.ApplyWithParticles(m_context.get(), vertices, nullptr, &layer, 0, Particles(world), uint32_t(world.size()));
        EXPECT_EQ(CountLent(cache), lentBefore) << c.name;
        const std::vector<DeformCpu::F4> got = ReadBack<DeformCpu::F4>(vertices);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(got[i][k], expected[i][k], 1e-4f) << c.name << ", point " << i;
    }
    // Level indices without a built level change nothing.
    D3D11::StructuredBuffer* vertices = Buffer(points.data(), uint32_t(points.size()), 16, true);
    for (int32_t missing : {-1, 1, 7})
        m_deformer.ApplyWithParticles(m_context.get(), vertices, nullptr, &layer, missing, Particles(spread(50, 1.0f)), 50);
    const std::vector<DeformCpu::F4> unchanged = ReadBack<DeformCpu::F4>(vertices);
    for (size_t i = 0; i < points.size(); ++i)
        for (int k = 0; k < 4; ++k) ASSERT_EQ(unchanged[i][k], points[i][k]) << "point " << i;
}

// The deformer's particles handed in directly, so that the object node's
// ordering is what is seen.
class FixedParticlesDeformer : public SubdivisionParticleDeformerNode {
public:
    void ApplyParticlePolygonDisplacement(Tessarine::Fwd::RenderContext* context, D3D11::StructuredBuffer* vertices,
                                          D3D11::StructuredBuffer* normals, ObjectLayer* layer, int32_t level) override
    {
        levels.push_back(level);
        ApplyWithParticles(context, vertices, normals, layer, level, particles, count);
    }
    D3D11::StructuredBuffer* particles = nullptr;
    uint32_t count = 0;
    std::vector<int32_t> levels;
};

// Under an object node subdividing a 2 x 2 grid twice without smoothing,
// one particle sits above the cell (1..2, 0..1). A deformer set for level 1
// snaps the centre after the first level, and the second level then
// averages the snapped centre into the point (0.75, 1) between it and
// (0.5, 1); set for level 2 (or any level beyond the last) it snaps after
// the second level, where (0.75, 1) lies outside the particle's cell and
// stays. Set before subdivision, for level 0, or for level 1 of a node that
// does not subdivide, it does nothing.
TEST_F(SubdivisionParticleDeformerGpuTest, TheObjectNodeRunsTheDeformerAfterTheLevelItNames)
{
    const Cage cage = Grid(2, 2);
    CageObject object(*m_handler, cage);
    FixedParticlesDeformer deformer;
    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(object.object, "grid"));
    node.AddChild(&deformer);
    deformer.SetEndTime(100000);
    deformer.m_maxParticlePolygonDistance.SetValue(1.0f);
    const std::vector<DeformCpu::F4> particle = {Particle(1.1f, 0.9f, 0.2f)};
    deformer.particles = Particles(particle);
    deformer.count = 1;
    auto frame = [&](int32_t order, int32_t level, uint32_t levels) {
        deformer.m_subdivisionOrder = order;
        deformer.m_subdivisionLevel = level;
        deformer.levels.clear();
        node.m_subdivisionLevels = levels;
        Begin();
        node.Render(m_context.get(), m_manager);
        std::vector<DeformCpu::F4> got = ReadBack<DeformCpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
        RunFrame();
        m_manager->ResetFrame();
        return got;
    };
    const std::vector<DeformCpu::F4> plain = frame(0, 1, 2);
    ASSERT_EQ(plain.size(), 81u); // 9 x 9 points at level 2
    auto at = [&](const std::vector<DeformCpu::F4>& points, float x, float y) -> DeformCpu::F3 {
        for (size_t i = 0; i < plain.size(); ++i)
            if (std::fabs(plain[i][0] - x) < 1e-5f && std::fabs(plain[i][1] - y) < 1e-5f) return DeformCpu::Xyz(points[i]);
        ADD_FAILURE() << "no point at " << x << ", " << y;
        return {};
    };
    const DeformCpu::F3 target = DeformCpu::Xyz(particle[0]);
    const DeformCpu::F3 centre{1, 1, 0}, side{0.75f, 1, 0};
    const DeformCpu::F3 averaged = DeformCpu::Scale(DeformCpu::Add(target, DeformCpu::F3{0.5f, 1, 0}), 0.5f);
    struct Case {
        const char* name;
        int32_t order, level;
        uint32_t levels;
        std::vector<int32_t> runs; // level indices the deformer ran at
        DeformCpu::F3 centre, side;
    } cases[] = {
        {"before subdivision", 0, 1, 2, {}, centre, side},
        {"after level 1", 1, 1, 2, {0}, target, averaged},
        {"after level 2", 1, 2, 2, {1}, target, side},
        {"beyond the last level", 1, 100, 2, {1}, target, side},
        {"level 0 runs nowhere", 1, 0, 2, {}, centre, side},
        {"a node without levels", 1, 1, 0, {}, centre, side},
    };
    for (const Case& c : cases) {
        const std::vector<DeformCpu::F4> got = frame(c.order, c.level, c.levels);
        EXPECT_EQ(deformer.levels, c.runs) << c.name;
        if (c.levels == 0) {
            ASSERT_EQ(got.size(), 9u) << c.name;
            continue;
        }
        ASSERT_EQ(got.size(), plain.size()) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(at(got, 1, 1)[k], c.centre[k], 1e-5f) << c.name;
            EXPECT_NEAR(at(got, 0.75f, 1)[k], c.side[k], 1e-5f) << c.name;
        }
        // Border points never move.
        for (size_t i = 0; i < plain.size(); ++i) {
            if (plain[i][0] != 0 && plain[i][1] != 0 && plain[i][0] != 2 && plain[i][1] != 2) continue;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(got[i][k], plain[i][k]) << c.name << ", point " << i;
        }
    }
    node.RemoveChild(&deformer);
}

} // namespace

// The object collision database, the ray collision affector and the mesh
// attractor on the GPU, seen alone: a small mesh of the test's own (a node linked to "Object
// Node" that hands over its buffers) is gathered into the database, whose
// bounds, cell lists and closest points are compared with CPU binning of
// the same triangles; particles whose previous and current positions the
// test writes are dropped on the mesh and compared with the kernel's rule
// on the CPU (ObjectCollisionReference.h); hits raise the linked event.
// The mesh attractor pulls particles around a box towards the box's
// nearest surface points; the object distance field affector draws them
// onto a sphere's surface and keeps them out of a box.

#include "FwdTestSupport.h"
#include "ParticleRespawnTestSupport.h"
#include "ObjectCollisionReference.h"
#include "ParticleAffectorTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ObjectCollisionDatabase.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/particles/ParticleGPUMeshAttractorNode.h"
#include "fwd/particles/ParticleGPUSDFAffectorNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "scenegraph/BaseNode.h"

#include <array>
#include <memory>
#include <cmath>
#include <set>
#include <vector>

using namespace TessTest;

namespace {

namespace CollisionCpu = TessTest::CollisionReference;
using CollisionV3 = CollisionCpu::V3;

// One step length drives the render context, the buffer set and the CPU reference: particle motion
// is velocity times it, triangle velocity is displacement divided by it. All have to agree for the
// comparisons to hold.
constexpr float kCollisionStep = 0.1f;
constexpr uint32_t kCollisionCount = 128;
constexpr uint32_t kCollisionEmitter = 1;
constexpr uint32_t kCollisionTarget = 5;

// A mesh handed over as an object instance: its corners in object space
// (with their faces' normals), placed by m_world (and m_previousWorld one
// step before).
class CollisionMeshNode : public Tessarine::Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    CollisionMeshNode()
    {
        m_startTime = 0;
        m_endTime = 100000;
        m_world.SetIdentity();
        m_previousWorld.SetIdentity();
    }
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kPrimitive3DNode; }
    // Refuses until SetTriangles has made the buffers. The index count divided by three gives the
    // triangles, four for the collision scene. The bounds are handed over in object space, with
    // m_world beside them rather than applied to them. The context, the flag and the float are
    // ignored.
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        if (!m_positions) return false;
        record.m_vertexBuffer = m_positions;
        record.m_vertexNormalBuffer = m_normals;
        record.m_triangleIndexBuffer = m_indices;
        record.m_vertexCount = m_positions->GetElementCount();
        record.m_triangleCount = m_indices->GetElementCount() / 3;
        record.m_world = m_world;
        record.m_previousWorld = m_previousWorld;
        for (int a = 0; a < 6; ++a) record.m_bounds[a] = m_bounds[a];
        return true;
    }
    // Builds the three buffers without sharing corners: a triangle gets three vertices of its own,
    // so each corner can carry its own face's normal, and the indices simply count up. The scene's
    // four triangles give 12 vertices and indices 0 to 11. Calling it again replaces the buffers.
    void SetTriangles(const std::vector<CollisionCpu::Triangle>& triangles)
    {
        std::vector<float> corners, normals;
        std::vector<uint32_t> indices;
        // Reversed bounds let the first corner set both ends. A degenerate triangle counts here
        // like the others, so the scene's far point stretches these bounds to 9, unlike the
        // database's.
        for (int a = 0; a < 3; ++a) {
            m_bounds[a] = 1e30f;
            m_bounds[3 + a] = -1e30f;
        }
        for (const CollisionCpu::Triangle& t : triangles)
            for (const CollisionV3& c : {t.v0, t.v1, t.v2}) {
                // Taken before the corner is appended, when size / 4 is still this corner's own
                // number; after the insert it would be one too high.
                indices.push_back(uint32_t(corners.size() / 4));
                corners.insert(corners.end(), {c[0], c[1], c[2], 1.0f});
                const CollisionV3 n = CollisionCpu::Normal(t);
                normals.insert(normals.end(), {n[0], n[1], n[2], 0.0f});
                for (int a = 0; a < 3; ++a) {
                    m_bounds[a] = std::min(m_bounds[a], c[a]);
                    m_bounds[3 + a] = std::max(m_bounds[3 + a], c[a]);
                }
            }
        m_positions.Reset(Fwd::ObjectCompute::Make(uint32_t(corners.size() / 4), 16, corners.data()));
        m_indices.Reset(Fwd::ObjectCompute::Make(uint32_t(indices.size()), 4, indices.data()));
        m_normals.Reset(Fwd::ObjectCompute::Make(uint32_t(normals.size() / 4), 16, normals.data()));
    }

    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_positions, m_normals, m_indices;
    Tessarine::Core::Matrix44 m_world, m_previousWorld;
    float m_bounds[6] = {0, 0, 0, 0, 0, 0};
};

// A floor of two triangles (y = 0, x and z in -2..2, facing up), a tilted
// triangle to one side, and a degenerate triangle far away.
std::vector<CollisionCpu::Triangle> CollisionScene()
{
    // The order is relied on: the degenerate triangle must stay last, as number 3, because the
    // database test looks for that number in the cell lists and the rebuild test drops it with
    // pop_back. Corner order gives the facing: the first floor triangle's edges (0, 0, 4) and (4,
    // 0, 4) have the cross product (0, 16, 0), upwards.
    const CollisionV3 zero{0, 0, 0};
    return {
            {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, zero},
            {{-2, 0, -2}, {2, 0, 2}, {2, 0, -2}, zero},
            {{2.5f, -0.5f, -1}, {2.5f, 1.5f, 0.3f}, {3.7f, 0.2f, 1.1f}, zero},
            {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, zero},
    };
}

// The triangles in world space with the velocity every triangle gets from
// the step between the two placements.
std::vector<CollisionCpu::Triangle> CollisionWorld(const std::vector<CollisionCpu::Triangle>& local,
                                                   const Tessarine::Core::Matrix44& world,
                                                   const Tessarine::Core::Matrix44& previous, bool moving)
{
    std::vector<CollisionCpu::Triangle> out;
    for (const CollisionCpu::Triangle& t : local) {
        // A triangle that does not move keeps the small velocity 0.0001 along x, the same
        // placeholder the database test reads from the GPU buffer.
        CollisionCpu::Triangle w{AffectorReference::Point(t.v0, world),
                                 AffectorReference::Point(t.v1, world),
                                 AffectorReference::Point(t.v2, world),
                                 {0.0001f, 0, 0}};
        if (moving) {
            const CollisionV3 c =
                    CollisionCpu::Mul(CollisionCpu::Add(CollisionCpu::Add(t.v0, t.v1), t.v2), 1.0f / 3.0f);
            // One velocity per triangle, taken at its centroid: a rise of 0.05 over the step of
            // 0.1 gives 0.5 units a second. Turning or scaling between the placements would be
            // reduced to the centroid's path.
            const CollisionV3 v = CollisionCpu::Mul(
                    CollisionCpu::Sub(AffectorReference::Point(c, world), AffectorReference::Point(c, previous)),
                    1.0f / kCollisionStep);
            if (CollisionCpu::Len(v) >= 0.0001f) w.velocity = v;
        }
        out.push_back(w);
    }
    return out;
}

// By default 1 of 2 units of life is left, a ratio of 0.5, well inside the 0.01 to 0.99 window in
// which the event test expects a hit to ask for a slot.
struct CollisionParticle {
    CollisionV3 previous, current, velocity;
    float remaining = 1.0f, lifespan = 2.0f;
    uint32_t emitter = kCollisionEmitter;
};

// Particles over the floor falling at several speeds (some fast enough for
// several sub-steps), some rising from below it, some sliding past the
// tilted triangle, a few of another emitter and a few far away.
std::vector<CollisionParticle> CollisionParticles()
{
    std::vector<CollisionParticle> out;
    for (uint32_t i = 0; i < kCollisionCount; ++i) {
        const float t = float(i);
        CollisionParticle p;
        // Keeps x and z within -1.7 to 1.7. The sideways drift of at most 0.05 in a step does not
        // carry a particle past the floor's edges at 2, so one that crosses y = 0 meets a
        // triangle.
        const float x = std::fmod(t * 0.37f, 3.4f) - 1.7f, z = std::fmod(t * 0.53f, 3.4f) - 1.7f;
        // The factor 1 + i % 4 spreads the speeds from 0.5 to below 16.5. Particle 7 falls at
        // about 16.02 and covers 1.6 units in the step, from y = 0.1 to about -1.5, straight
        // through the floor.
        const float speed = 0.5f + std::fmod(t * 0.71f, 1.0f) * float(1 + i % 4) * 4.0f;
        p.velocity = {std::fmod(t * 0.13f, 1.0f) - 0.5f, -speed, 0.2f};
        if (i % 8 == 3) p.velocity[1] = speed; // from below
        // Falling particles start 0.08 to 0.12 above the floor, outside the reference's collision
        // radius of 0.05. Rising ones start at -0.3 and get through only if fast enough: particle
        // 3 ends at about -0.04, particle 11 at about 1.05.
        const float start = p.velocity[1] < 0 ? 0.08f + 0.01f * float(i % 5) : -0.3f;
        p.previous = {x, start, z};
        p.current = CollisionCpu::Add(p.previous, CollisionCpu::Mul(p.velocity, kCollisionStep));
        // Travels 0.6 along x, from 2.0 to 2.6, past the triangle's lowest x of 2.5.
        if (i % 16 == 5) { // towards the tilted triangle
            p.previous = {2.0f, 0.5f, 0.0f};
            p.velocity = {6.0f, 0.1f * float(i % 3), 0.0f};
            p.current = CollisionCpu::Add(p.previous, CollisionCpu::Mul(p.velocity, kCollisionStep));
        }
        // Only the positions change; the falling velocity from above is kept. It is below 8.5 for
        // these particles, so even a full step of it would leave them more than 2 units above the
        // floor.
        if (i % 16 == 9) { // far above
            p.previous = {0.0f, 3.0f, 0.0f};
            p.current = {0.0f, 2.9f, 0.0f};
        }
        p.emitter = i % 10 == 7 ? kCollisionTarget : kCollisionEmitter;
        // 1.995 of 2.0 is a ratio of 0.9975, above the 0.99 limit: such a particle can still hit,
        // but is not expected to ask for an event slot.
        p.remaining = i % 12 == 2 ? 1.995f : 1.0f; // a few just born
        out.push_back(p);
    }
    return out;
}

class ParticleCollisionAffectorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = kCollisionStep;
        m_buffers.m_stepDelta = kCollisionStep;
        m_mesh.SetTriangles(CollisionScene());
        m_affector.m_objectNode.AddLink(&m_mesh);
    }
    void TearDown() override
    {
        m_affector.ReleaseFrameResources();
        m_buffers.m_respawnCount = nullptr;
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        m_owned.emplace_back(Fwd::ObjectCompute::Make(count, size, data, true));
        return m_owned.back().Get();
    }

    // Remaining life goes into w of both position buffers, the lifespan into w of the velocities
    // and the emitter number into the first property word. Buffers are made afresh at each call,
    // which undoes what an earlier ApplyCollision wrote; the old ones stay in m_owned until
    // TearDown.
    void Load(const std::vector<CollisionParticle>& particles)
    {
        std::vector<float> previous, current, velocities;
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties;
        for (const CollisionParticle& p : particles) {
            previous.insert(previous.end(), {p.previous[0], p.previous[1], p.previous[2], p.remaining});
            current.insert(current.end(), {p.current[0], p.current[1], p.current[2], p.remaining});
            velocities.insert(velocities.end(), {p.velocity[0], p.velocity[1], p.velocity[2], p.lifespan});
            properties.push_back({p.emitter, 0, 0, 0});
        }
        const uint32_t n = uint32_t(particles.size());
        m_buffers.m_previousPositionLife = Buffer(previous.data(), n, 16);
        m_buffers.m_positionLife = Buffer(current.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
        m_buffers.m_property = Buffer(properties.data(), n, 16);
        m_buffers.m_particleCount = n;
    }

    void SetFreeSlots(const std::vector<uint32_t>& slots) { SetRespawnFreeSlots(m_buffers, kCollisionCount, slots, m_owned); }

    CollisionMeshNode m_mesh;
    Fwd::ParticleGPUCollisionAffectorNode m_affector;
    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

TEST_F(ParticleCollisionAffectorGpuTest, DatabaseCellListsAndClosestPointsMatchCpuBinning)
{
    Fwd::ObjectCollisionDatabase& database = m_affector.GetDatabase();
    const std::vector<CollisionCpu::Triangle> triangles = CollisionScene();
    ASSERT_EQ(database.Generate(m_context.get(), m_affector.m_objectNode, false), triangles.size());
    ASSERT_NE(database.GetTriangleBuffer(), nullptr);
    // The literal 32s below, and the level offsets 32768 and 36864, rest on this size.
    EXPECT_EQ(database.GetLevelSize(), 32u);

    // Triangles in order, static ones at the placeholder velocity.
    const auto tris = ReadStructuredBuffer<std::array<float, 12>>(database.GetTriangleBuffer());
    ASSERT_GE(tris.size(), triangles.size());
    EXPECT_EQ(tris.size() % 1024, 0u);
    for (size_t t = 0; t < triangles.size(); ++t) {
        const CollisionV3 corners[3] = {triangles[t].v0, triangles[t].v1, triangles[t].v2};
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(tris[t][c * 3 + a], corners[c][a]) << t;
        EXPECT_FLOAT_EQ(tris[t][9], 0.0001f);
        EXPECT_FLOAT_EQ(tris[t][10], 0.0f);
    }

    // Bounds from the triangles with an extent only (the degenerate one at
    // 9 widens nothing).
    int expected[6];
    CollisionCpu::Grid::Bounds(triangles, expected);
    const auto bounds = ReadStructuredBuffer<int32_t>(database.GetBoundsBuffer());
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(bounds[a], expected[a], 1) << a;

    CollisionCpu::Grid grid;
    for (int a = 0; a < 3; ++a) {
        // The CPU grid takes the GPU's own bounds. With its own, a difference of one thousandth
        // would shift the cell borders and could put a triangle in other cells without either side
        // being wrong. The maximum is stored negated: -3700 in slot 3 stands for 3.7.
        grid.b0[a] = float(bounds[a]) * 0.001f;
        grid.b1[a] = -float(bounds[3 + a]) * 0.001f;
    }
    grid.Bin(triangles);
    const auto table = ReadStructuredBuffer<std::array<uint32_t, 2>>(database.GetCellTable());
    const auto indices = ReadStructuredBuffer<uint32_t>(database.GetTriangleIndexBuffer());
    ASSERT_EQ(table.size(), size_t(CollisionCpu::Grid::kSize * CollisionCpu::Grid::kSize * CollisionCpu::Grid::kSize));
    size_t listed = 0, mismatches = 0;
    for (size_t c = 0; c < table.size(); ++c) {
        // A table entry is the start and the length of the cell's run in the index buffer.
        // Multisets ignore the order within a run, yet still notice a triangle listed twice.
        std::multiset<uint32_t> gpu(indices.begin() + table[c][0], indices.begin() + table[c][0] + table[c][1]);
        const std::multiset<uint32_t> cpu(grid.lists[c].begin(), grid.lists[c].end());
        mismatches += gpu != cpu;
        listed += table[c][1];
        EXPECT_EQ(gpu.count(3), 0u) << "the degenerate triangle enters no cell";
    }
    EXPECT_EQ(mismatches, 0u);
    // Guards against empty lists agreeing with empty lists.
    EXPECT_GT(listed, 1024u);

    // Closest points of the finest level: at the CPU's distance, on the
    // triangle they name; each coarser entry is the nearest of the finer
    // ones around it.
    const auto points = ReadStructuredBuffer<std::array<float, 4>>(database.GetClosestPoints());
    ASSERT_EQ(points.size(), size_t(Fwd::ObjectCollisionDatabase::kClosestPointEntries));
    size_t checked = 0;
    for (int z = 0; z < 32; z += 3)
        for (int y = 0; y < 32; y += 5)
            for (int x = 0; x < 32; x += 3) {
                const auto& e = points[CollisionCpu::Grid::Index(x, y, z)];
                const CollisionV3 centre = grid.Centre(x, y, z, 32);
                const float want = grid.NearestFromCentre(triangles, x, y, z);
                // The CPU reports a huge distance where it finds no triangle to measure to; the
                // GPU marks such an entry with 1000000 in x, which is not a position.
                if (want > 1e7f) {
                    EXPECT_FLOAT_EQ(e[0], 1000000.0f);
                    continue;
                }
                // The distance is compared first, not the point or the triangle number: along the
                // edge the two floor triangles share, either may be named. The named triangle is
                // then checked by finding its closest point to the same centre, which must be q.
                const CollisionV3 q{e[0], e[1], e[2]};
                EXPECT_NEAR(CollisionCpu::Len(CollisionCpu::Sub(q, centre)), want, 2e-4f) << x << " " << y << " " << z;
                const uint32_t t = uint32_t(e[3]);
                ASSERT_LT(t, triangles.size());
                EXPECT_NEAR(CollisionCpu::Len(CollisionCpu::Sub(CollisionCpu::ClosestPoint(centre, triangles[t]), q)),
                            0.0f, 2e-4f);
                ++checked;
            }
    EXPECT_GT(checked, 100u);
    for (int level = 1; level <= 2; ++level) {
        const int size = 32 >> level, finer = size * 2;
        // The levels lie one after another: 32 cubed is 32768, where the 16-cube begins, and 16
        // cubed is 4096 more, 36864, where the 8-cube begins.
        const size_t offset = level == 1 ? 32768 : 36864, finerOffset = level == 1 ? 0 : 32768;
        for (int z = 0; z < size; z += 3)
            for (int y = 0; y < size; y += 2)
                for (int x = 0; x < size; x += 3) {
                    const CollisionV3 centre = grid.Centre(x, y, z, size);
                    float best = 1e30f;
                    for (int k = -1; k <= 1; ++k)
                        for (int j = -1; j <= 1; ++j)
                            for (int i = -1; i <= 1; ++i) {
                                // Clamping keeps the 3 x 3 x 3 neighbourhood around twice the
                                // coarse coordinate inside the finer level: at x = 0 the offsets
                                // -1, 0, 1 give 0, 0, 1. A cell read twice does not change a
                                // minimum.
                                const int c[3] = {std::clamp(2 * x + i, 0, finer - 1),
                                                  std::clamp(2 * y + j, 0, finer - 1),
                                                  std::clamp(2 * z + k, 0, finer - 1)};
                                const auto& f = points[finerOffset + c[0] + (c[1] + c[2] * finer) * finer];
                                best = std::min(best, CollisionCpu::Len(CollisionCpu::Sub({f[0], f[1], f[2]}, centre)));
                            }
                    const auto& e = points[offset + x + (y + z * size) * size];
                    // An empty entry lies about a million away and loses to a real point. If all
                    // 27 are empty, best itself is of that size, which is why the tolerance grows
                    // with it.
                    EXPECT_NEAR(CollisionCpu::Len(CollisionCpu::Sub({e[0], e[1], e[2]}, centre)), best,
                                1e-3f * std::max(1.0f, best))
                            << "level " << level;
                }
    }
}

TEST_F(ParticleCollisionAffectorGpuTest, DatabaseRebuildsOnlyWhenAskedOrTheTotalChanges)
{
    Fwd::ObjectCollisionDatabase& database = m_affector.GetDatabase();
    ASSERT_EQ(database.Generate(m_context.get(), m_affector.m_objectNode, false), 4u);
    D3D11::StructuredBuffer* first = database.GetTriangleBuffer();
    // Read as a flat float array, element 1 is y of the first triangle's first corner: 0 in the
    // scene, and 1 once the lifted mesh is gathered again.
    const auto before = ReadStructuredBuffer<float>(first);
    // Moved, without the rebuild flag: kept as it was.
    m_mesh.m_world.SetTranslation(0, 1, 0);
    database.Generate(m_context.get(), m_affector.m_objectNode, false);
    EXPECT_EQ(ReadStructuredBuffer<float>(database.GetTriangleBuffer())[1], before[1]);
    // Another total: rebuilt.
    std::vector<CollisionCpu::Triangle> fewer = CollisionScene();
    fewer.pop_back();
    m_mesh.SetTriangles(fewer);
    // Three triangles against four force the rebuild even though the flag is still false, and with
    // it the move made above takes effect: the corner's y becomes 0 + 1 = 1.
    EXPECT_EQ(database.Generate(m_context.get(), m_affector.m_objectNode, false), 3u);
    EXPECT_FLOAT_EQ(ReadStructuredBuffer<float>(database.GetTriangleBuffer())[1], 1.0f);
    // No object: empty.
    m_affector.m_objectNode.ClearLinks();
    EXPECT_EQ(database.Generate(m_context.get(), m_affector.m_objectNode, false), 0u);
    EXPECT_EQ(database.GetTriangleBuffer(), nullptr);
}

TEST_F(ParticleCollisionAffectorGpuTest, ParticlesDroppedOnTheMeshMatchTheSubStepReference)
{
    const std::vector<CollisionParticle> particles = CollisionParticles();
    Tessarine::Core::Matrix44 lifted, previous;
    lifted.SetIdentity();
    previous.SetIdentity();
    previous.SetTranslation(0.0f, -0.05f, 0.0f); // the mesh rises 0.5 units a second
    const struct {
        const char* name;
        float restitution;
        bool doubleSided, flip, moving;
    } cases[] = {
            {"restitution 0, one-sided", 0.0f, false, false, false},
            {"restitution 1, one-sided", 1.0f, false, false, false},
            {"two-sided, flipped", 0.5f, true, true, false},
            {"one-sided, flipped", 1.0f, false, true, false},
            {"moving triangles", 0.5f, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyCollision writes positions and velocities in place, so a case would otherwise start
        // from the last one's results.
        Load(particles);
        m_mesh.m_world = lifted;
        m_mesh.m_previousWorld = c.moving ? previous : lifted;
        m_affector.m_collisionVelocityScale.SetValue(c.restitution);
        m_affector.m_doubleSided = c.doubleSided;
        m_affector.m_flipNormals = c.flip;
        // The triangle count is 4 in all cases, and an equal count alone brings no rebuild, as the
        // test above shows. The last case needs the gather repeated, since only its previous
        // placement, and so the triangles' velocity, is new.
        m_affector.m_dynamic = 1;
        m_affector.ApplyCollision(m_context.get(), &m_buffers);

        const std::vector<CollisionCpu::Triangle> world =
                CollisionWorld(CollisionScene(), lifted, m_mesh.m_previousWorld, c.moving);
        CollisionCpu::RayCollision rule;
        rule.restitution = c.restitution;
        // No test here sets a radius on the affector, so this has to match the value the node
        // starts with.
        rule.radius = 0.05f;
        rule.doubleSided = c.doubleSided;
        rule.flipNormals = c.flip;
        const auto positions = ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_positionLife);
        const auto velocities = ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_velocityTime);
        uint32_t hits = 0, still = 0;
        for (uint32_t i = 0; i < kCollisionCount; ++i) {
            const CollisionParticle& p = particles[i];
            const CollisionCpu::RayCollision::Result r = rule.Step(world, p.previous, p.current, p.velocity);
            hits += r.hit;
            still += !r.hit;
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(positions[i][a], r.position[a], 2e-3f) << "particle " << i << " axis " << a;
                // The tolerance grows with speed: at 16 units a second it is 0.032, at 1 or less
                // 0.002.
                EXPECT_NEAR(velocities[i][a], r.velocity[a], 2e-3f * std::max(1.0f, std::fabs(r.velocity[a])))
                        << "particle " << i << " axis " << a;
            }
            EXPECT_FLOAT_EQ(positions[i][3], p.remaining) << "life unchanged";
        }
        EXPECT_GT(hits, 10u);
        EXPECT_GT(still, 10u);
    }
}

TEST_F(ParticleCollisionAffectorGpuTest, HitsRaiseTheLinkedEventKinds)
{
    std::vector<CollisionParticle> particles = CollisionParticles();
    CollisionCpu::RayCollision rule;
    rule.restitution = 1.0f;
    const std::vector<CollisionCpu::Triangle> world =
            CollisionWorld(CollisionScene(), m_mesh.m_world, m_mesh.m_world, false);
    std::vector<bool> hit(kCollisionCount), asks(kCollisionCount);
    uint32_t askers = 0;
    for (uint32_t i = 0; i < kCollisionCount; ++i) {
        const CollisionParticle& p = particles[i];
        hit[i] = rule.Step(world, p.previous, p.current, p.velocity).hit;
        const float ratio = p.remaining / p.lifespan;
        // Not every hit asks: a just-born particle at 0.9975 is out, and so is one that already
        // belongs to the target emitter.
        asks[i] = hit[i] && ratio > 0.01f && ratio < 0.99f && p.emitter != kCollisionTarget;
        askers += asks[i];
    }
    // More askers than the 11 usable slots, so that all those slots should be taken and some
    // askers go without.
    ASSERT_GT(askers, 12u);
    // Free slots 0 and 101..111: slot 0 is never handed out.
    std::vector<uint32_t> free{0};
    for (uint32_t s = 101; s <= 111; ++s) free.push_back(s);

    // As the checks below have it, kind 1 hands the particle itself over to the target emitter,
    // kind 4 ends its life, and kind 2 leaves both alone. Kinds 2 and 4 also pass the target
    // emitter a list of slots to fill.
    for (int32_t kind : {1, 2, 4}) {
        SCOPED_TRACE(kind);
        Load(particles);
        SetFreeSlots(free);
        Fwd::ParticleGPUEventNode event;
        event.m_startTime = 0;
        event.m_endTime = 100000;
        ListTargetEmitter target(kCollisionTarget);
        event.m_targetEmitter.AddLink(&target);
        event.m_eventKind = kind;
        m_affector.m_collisionEventNodes.ClearLinks();
        m_affector.m_collisionEventNodes.AddLink(&event);
        m_affector.m_collisionVelocityScale.SetValue(1.0f);
        m_affector.ApplyCollision(m_context.get(), &m_buffers);

        const auto properties =
                ReadStructuredBuffer<Fwd::ShaderShared::ParticlePropertiesElement>(m_buffers.m_property);
        const auto positions = ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_positionLife);
        for (uint32_t i = 0; i < kCollisionCount; ++i) {
            const uint32_t emitter = properties[i].m_materialIndex & 255u;
            // Kind 1 goes by the hit alone: the just-born particles, which get no slot under the
            // other kinds, change emitter too.
            EXPECT_EQ(emitter, kind == 1 && hit[i] ? kCollisionTarget : particles[i].emitter) << i;
            EXPECT_FLOAT_EQ(positions[i][3], kind == 4 && hit[i] ? -1.0f : particles[i].remaining) << i;
        }
        if (kind == 1) {
            EXPECT_EQ(target.m_calls, 0);
            continue;
        }
        // Each free slot (but 0) at most once, to a particle that asks, and
        // never past the respawn count.
        ASSERT_EQ(target.m_calls, 1);
        EXPECT_EQ(target.m_entries.size(), kCollisionCount / Fwd::ParticleGPUEventNode::kEmitListDivisor);
        std::set<uint32_t> slots;
        for (const auto& e : target.m_entries) {
            if (e[0] == 0xFFFFFFFFu) continue;
            // insert reports false for a slot already seen. e[0] is the slot to fill, e[1] the
            // particle that asked for it.
            EXPECT_TRUE(slots.insert(e[0]).second) << "slot " << e[0] << " listed twice";
            EXPECT_GE(e[0], 101u);
            EXPECT_LE(e[0], 111u);
            ASSERT_LT(e[1], kCollisionCount);
            EXPECT_TRUE(asks[e[1]]) << "source " << e[1];
        }
        EXPECT_EQ(slots.size(), 11u) << "every free slot but 0 is used";
        EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_buffers.m_respawnOffsets)[0], uint32_t(free.size()));
    }
}

TEST_F(ParticleCollisionAffectorGpuTest, WithoutObjectsOrWithADeadLifeCurveNothingChanges)
{
    const std::vector<CollisionParticle> particles = CollisionParticles();
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        Load(particles);
        const auto before = ReadStructuredBuffer<float>(m_buffers.m_positionLife);
        if (c == 0) {
            m_affector.m_objectNode.ClearLinks();
        } else {
            for (float& k : m_affector.m_lifeEffectCoeffs) k = 0.0f;
        }
        m_affector.ApplyCollision(m_context.get(), &m_buffers);
        // Exact equality over all floats, so w, the remaining life, must be untouched as well.
        EXPECT_EQ(ReadStructuredBuffer<float>(m_buffers.m_positionLife), before);
    }
}

// A box of half-size 1 about the origin, twelve triangles facing out.
std::vector<CollisionCpu::Triangle> AttractorBox()
{
    const CollisionV3 c[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<CollisionCpu::Triangle> out;
    for (const auto& f : faces) {
        // A quad is split along its diagonal from f[0] to f[2]. Both halves keep the quad's
        // winding, which for face {0, 3, 2, 1} gives a normal along -z, away from the box.
        out.push_back({c[f[0]], c[f[1]], c[f[2]], {0, 0, 0}});
        out.push_back({c[f[0]], c[f[2]], c[f[3]], {0, 0, 0}});
    }
    return out;
}

class ParticleMeshAttractorGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        StartFrame(0.25f);
        m_mesh.SetTriangles(AttractorBox());
        m_attractor.m_objectNodes.AddLink(&m_mesh);
    }
    void TearDown() override
    {
        m_attractor.ReleaseFrameResources();
        ParticleAffectorFixture::TearDown();
    }

    CollisionMeshNode m_mesh;
    Fwd::ParticleGPUMeshAttractorNode m_attractor;
};

TEST_F(ParticleMeshAttractorGpuTest, ParticlesArePulledTowardsTheBoxsNearestPoints)
{
    // Around the box, on it and past the radius.
    std::vector<AffectorTestParticle> particles;
    for (uint32_t i = 0; i < 96; ++i) {
        const float t = float(i);
        CollisionV3 d{std::sin(t * 1.7f), std::cos(t * 2.3f), std::sin(t * 0.9f + 1.0f)};
        d = AffectorReference::Normalised(d);
        // The box's corners are sqrt(3) = 1.73 from the centre, so a start at 1.9 or more lies
        // outside it.
        const float distance = 1.9f + std::fmod(t * 0.61f, 4.0f); // 1.9 to 5.9 from the centre
        particles.push_back({CollisionCpu::Mul(d, distance), 1.0f, 2.0f, 1});
    }
    particles[5].position = {1.0f, 0.3f, -0.2f}; // on the surface
    const std::vector<CollisionCpu::Triangle> box = AttractorBox();
    const struct {
        const char* name;
        float randomness, scale, radius;
    } cases[] = {
            {"exact nearest points", 0.0f, 1.5f, 3.0f},
            {"jittered queries", 0.4f, 1.0f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(particles);
        m_attractor.m_randomness.SetValue(c.randomness);
        m_attractor.m_velocityScale.SetValue(c.scale);
        m_attractor.m_radius.SetValue(c.radius);
        m_attractor.ApplyAffector(m_context.get(), &m_buffers);
        const auto moved = Displacements();
        uint32_t pulled = 0, beyond = 0;
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const CollisionV3& p = particles[i].position;
            // The jitter is a hash of the particle's number, not of time or a random source, which
            // is what makes it repeatable here. The multipliers and offsets must be the kernel's.
            const CollisionV3 jitter{AffectorReference::Signed(AffectorReference::Hash(97u * i + 37u)),
                                     AffectorReference::Signed(AffectorReference::Hash(197u * i + 1091u)),
                                     AffectorReference::Signed(AffectorReference::Hash(297u * i + 98711u))};
            // Jitter moves only the query point. The pull and its weight are measured from the
            // particle itself.
            const CollisionV3 q = CollisionCpu::Add(p, CollisionCpu::Mul(jitter, c.randomness));
            CollisionV3 target = q;
            float best = 1e30f;
            for (const CollisionCpu::Triangle& t : box) {
                const CollisionV3 x = CollisionCpu::ClosestPoint(q, t);
                const float e = CollisionCpu::Len(CollisionCpu::Sub(x, q));
                if (e < best) {
                    best = e;
                    target = x;
                }
            }
            const CollisionV3 toward = CollisionCpu::Sub(target, p);
            // The pull fades linearly to zero at the radius. For scale 1.5 and radius 3, a
            // particle at (3, 0, 0) has its nearest point at (1, 0, 0): length 2, weight 1 - 2 /
            // 3, displacement -2 * 1.5 / 3 * 0.25 = -0.25 along x.
            const float w = AffectorReference::Saturate(1.0f - CollisionCpu::Len(toward) / c.radius);
            const CollisionV3 want = CollisionCpu::Mul(toward, c.scale * w * 0.25f);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(moved[i][a], want[a], 1e-4f) << "particle " << i << " axis " << a;
            pulled += w > 0.0f;
            beyond += w == 0.0f;
        }
        EXPECT_GT(pulled, 30u);
        EXPECT_GT(beyond, 5u);
        // With jitter the point nearest to the query need not be the particle's own place, so the
        // zero pull holds for the exact case only.
        if (c.randomness == 0.0f) {
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(moved[5][a], 0.0f, 1e-6f) << "no pull on the surface";
        }
    }
}

TEST_F(ParticleMeshAttractorGpuTest, NoWeightNoObjectOrNoLifeCurveLeavesParticlesAlone)
{
    // The nearest point of the box is (1, 0.5, 0), so a pull would run along x alone; that is why
    // the check below reads only d[0].
    const std::vector<AffectorTestParticle> particles(64, AffectorTestParticle{{2.0f, 0.5f, 0.0f}, 1.0f, 2.0f, 1});
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        Load(particles);
        if (c == 0) m_attractor.m_weight.SetValue(0.00005f);
        if (c == 1) m_attractor.m_objectNodes.ClearLinks();
        if (c == 2) {
            for (float& k : m_attractor.m_lifeEffectCoeffs) k = 0.0f;
        }
        m_attractor.ApplyAffector(m_context.get(), &m_buffers);
        for (const auto& d : Displacements()) EXPECT_EQ(d[0], 0.0f);
    }
}

// A sphere of radius 1 about the origin: 12 x 24 bands of triangles facing
// out.
std::vector<CollisionCpu::Triangle> FieldSphere()
{
    const int rings = 12, segments = 24;
    // Ring 0 and ring 12 are the poles. The literals 12 and 24 repeat rings and segments and must
    // change with them.
    auto at = [](int r, int g) {
        const float theta = 3.14159265f * float(r) / 12.0f, phi = 6.2831853f * float(g) / 24.0f;
        return CollisionV3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    };
    std::vector<CollisionCpu::Triangle> out;
    for (int r = 0; r < rings; ++r)
        for (int g = 0; g < segments; ++g) {
            const CollisionV3 a = at(r, g), b = at(r, g + 1), c = at(r + 1, g + 1), d = at(r + 1, g);
            // At the first ring a and b are both the pole, at the last c and d are, so the
            // triangle with no area is left out there: 2 * 12 * 24 - 2 * 24 = 528 remain.
            if (r > 0) out.push_back({a, b, c, {0, 0, 0}});
            if (r < rings - 1) out.push_back({a, c, d, {0, 0, 0}});
        }
    return out;
}

class ParticleSDFAffectorGpuTest : public ParticleAffectorFixture {
protected:
    // The affector (and its volume generator) is made once the device is.
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        StartFrame(0.1f);
        m_node = std::make_unique<Fwd::ParticleGPUSDFAffectorNode>();
        m_node->m_objectNodes.AddLink(&m_mesh);
        m_node->SetVolumeSize(32, 32, 32);
        // Far more than the distance from the surface of the particles used here, so none drops
        // out of range.
        m_node->m_radius.SetValue(5.0f);
    }
    void TearDown() override
    {
        m_node.reset();
        ParticleAffectorFixture::TearDown();
    }

    CollisionMeshNode m_mesh;
    std::unique_ptr<Fwd::ParticleGPUSDFAffectorNode> m_node;
};

TEST_F(ParticleSDFAffectorGpuTest, AttractionDrawsParticlesOntoASphereRepelPushesAlike)
{
    m_mesh.SetTriangles(FieldSphere());
    std::vector<AffectorTestParticle> particles;
    for (uint32_t i = 0; i < 64; ++i) {
        const float t = float(i);
        const CollisionV3 d =
                AffectorReference::Normalised({std::sin(t * 1.3f), std::cos(t * 0.7f), std::sin(t * 2.9f + 0.4f)});
        // Starts lie 0.4 to 1.05 from the centre, so the surface is approached from both sides:
        // particle 8, at about 1.02, is outside.
        particles.push_back({CollisionCpu::Mul(d, 0.4f + 0.65f * std::fmod(t * 0.37f, 1.0f)), 1.0f, 2.0f, 1});
    }
    // One update of each: repel is attraction reversed.
    m_node->m_velocityScale.SetValue(0.5f);
    std::vector<AffectorReference::V4> attract, repel;
    for (int32_t mode :
         {int32_t(Fwd::ParticleGPUSDFAffectorNode::kAttractor), int32_t(Fwd::ParticleGPUSDFAffectorNode::kRepel)}) {
        m_node->m_mode = mode;
        Load(particles);
        m_node->ApplyAffector(m_context.get(), &m_buffers);
        (mode == 0 ? attract : repel) = Displacements();
    }
    uint32_t moving = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(repel[i][a], -attract[i][a], 1e-6f) << i;
        moving += std::fabs(attract[i][0]) + std::fabs(attract[i][1]) + std::fabs(attract[i][2]) > 1e-4f;
    }
    EXPECT_GT(moving, 50u);

    // Updates of attraction moving the particles: they settle on the
    // surface, to within about a voxel (2.3 / 32 units).
    m_node->m_mode = Fwd::ParticleGPUSDFAffectorNode::kAttractor;
    m_node->m_velocityScale.SetValue(0.6f);
    std::vector<AffectorTestParticle> moved = particles;
    for (int step = 0; step < 20; ++step) {
        Load(moved);
        m_node->ApplyAffector(m_context.get(), &m_buffers);
        // Displacements are relative to the positions just loaded, so they are added up here and
        // loaded again for the next update.
        const auto d = Displacements();
        for (size_t i = 0; i < moved.size(); ++i)
            for (int a = 0; a < 3; ++a) moved[i].position[a] += d[i][a];
    }
    // The limit of 0.12 is wider than a voxel of 2.3 / 32 = 0.072; the sphere is also made of flat
    // facets, which lie slightly inside radius 1.
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_NEAR(CollisionCpu::Len(moved[i].position), 1.0f, 0.12f) << "particle " << i;
}

TEST_F(ParticleSDFAffectorGpuTest, CollisionKeepsParticlesOutOfABox)
{
    std::vector<CollisionCpu::Triangle> box = AttractorBox();
    // The box shrinks to half-size 0.5, which puts its top face at y = 0.5.
    for (CollisionCpu::Triangle& t : box)
        for (CollisionV3* c : {&t.v0, &t.v1, &t.v2}) *c = CollisionCpu::Mul(*c, 0.5f);
    m_mesh.SetTriangles(box);
    m_node->m_mode = Fwd::ParticleGPUSDFAffectorNode::kCollision;
    m_node->m_collisionVelocityScale.SetValue(0.5f);
    // Particles that would cross the box's top face into it in this update,
    // and a few that pass beside it.
    std::vector<AffectorTestParticle> before, after;
    for (uint32_t i = 0; i < 64; ++i) {
        // x and z stay within 0.4 of the middle, inside the top face, while the ones beside it
        // pass at x = 0.9, 0.4 clear of the side. All fall from 0.62 to 0.38, through the height
        // of the face.
        const float x = std::fmod(float(i) * 0.137f, 0.8f) - 0.4f, z = std::fmod(float(i) * 0.291f, 0.8f) - 0.4f;
        const bool beside = i % 8 == 7;
        before.push_back({{beside ? 0.9f : x, 0.62f, z}, 1.0f, 2.0f, 1});
        after.push_back({{beside ? 0.9f : x, 0.38f, z}, 1.0f, 2.0f, 1});
    }
    for (int pass = 0; pass < 2; ++pass) { // the first pass sets the previous volume placement
        // The same motion is loaded for both passes, so the second differs only in what the node
        // kept from the first.
        Load(after);
        std::vector<float> previous;
        for (const AffectorTestParticle& p : before)
            previous.insert(previous.end(), {p.position[0], p.position[1], p.position[2], p.remaining});
        m_buffers.m_previousPositionLife = Buffer(previous.data(), uint32_t(before.size()), 16);
        m_node->ApplyCollision(m_context.get(), &m_buffers);
    }
    const auto positions = ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_positionLife);
    for (uint32_t i = 0; i < 64; ++i) {
        if (i % 8 == 7) {
            EXPECT_NEAR(positions[i][1], 0.38f, 1e-6f) << "beside the box: untouched";
            continue;
        }
        // A particle that was let through would stand at 0.38. The limit leaves 0.05 below the
        // face at 0.5 for the coarseness of the volume; the upper one rules out a throw far above
        // the start at 0.62.
        EXPECT_GT(positions[i][1], 0.45f) << "particle " << i << " kept out of the box";
        EXPECT_LT(positions[i][1], 0.7f) << "particle " << i;
        EXPECT_FLOAT_EQ(positions[i][3], 1.0f);
    }
}

} // namespace

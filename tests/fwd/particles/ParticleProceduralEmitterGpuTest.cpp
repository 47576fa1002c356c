// The meshing particle generator and the procedural emitter on the GPU,
// with trees of run-time meshing nodes built here: a sphere's emission
// cells against its analytic distance, births inside the sphere only, an
// empty tree, the respawn flag, and a stored compiled effect taken instead
// of a compile.

#include "ParticleBirthTestSupport.h"
#include "meshing/MeshingTestSupport.h"

#include "fwd/particles/MeshingParticleGeneratorNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUProceduralEmitterNode.h"

#include <cmath>
#include <set>
#include <vector>

using namespace TessTest;
using ProceduralEmitter = Tessarine::Fwd::ParticleGPUProceduralEmitterNode;
using MeshingGenerator = Tessarine::Fwd::MeshingParticleGeneratorNode;

namespace {

constexpr uint32_t kProceduralParticles = 64;

// The centre of a fine cell in the box [-s, s]^3.
void ProceduralCellCentre(uint32_t e, float scale, float out[3])
{
    for (int a = 0; a < 3; ++a) out[a] = ((float((e >> (8 * a)) & 255u) + 0.5f) / 256.0f * 2.0f - 1.0f) * scale;
}

float ProceduralSphereDistance(const float p[3], const float centre[3], float radius)
{
    const float dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) - radius;
}

float ProceduralHalf(uint32_t h)
{
    const uint32_t sign = (h >> 15) & 1u, exponent = (h >> 10) & 31u, mantissa = h & 1023u;
    const float m = exponent == 0 ? float(mantissa) / 1024.0f * std::ldexp(1.0f, -14)
                                  : (1.0f + float(mantissa) / 1024.0f) * std::ldexp(1.0f, int(exponent) - 15);
    return sign ? -m : m;
}

class ParticleProceduralEmitterGpuTest : public ParticleBirthGpuFixture {
protected:
    void SetUp() override
    {
        ParticleBirthGpuFixture::SetUp();
        MakeParticleBuffers(kProceduralParticles);
        MakeEmitter();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        m_emitter->m_proceduralRoot.AddLink(&m_tree.root);
    }
    void TearDown() override
    {
        m_emitter.reset();
        ParticleBirthGpuFixture::TearDown();
    }

    // A fresh emitter of the system's 64 particles, "Randomness" and "Life
    // Randomness" 0, a life of 50.
    void MakeEmitter()
    {
        m_emitter = std::make_unique<ProceduralEmitter>();
        m_emitter->Initialise(nullptr);
        Scenegraph::EnvelopeList envelopes;
        m_emitter->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        m_emitter->m_maxParticleCount.SetValue(float(kProceduralParticles));
        m_emitter->m_emissionRate.SetValue(1000.0f);
        m_emitter->m_life.SetValue(50.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
    }

    Fwd::MeshingPrimitiveNode& Sphere(float radius, float x)
    {
        auto& sphere = m_tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        sphere.m_sphereRadius.SetValue(radius);
        sphere.m_worldMatrix = MeshingTransform(1.0f, 0.0f, x, 0.0f, 0.0f);
        return sphere;
    }

    // Every slot dead and listed for respawn; the material table and, when
    // fresh, the emission counter start again; then one emission.
    void Emit(bool fresh = true)
    {
        Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); }, !fresh, 0.25f);
    }

    uint32_t Alive() { return Born(Positions()); }

    std::vector<uint32_t> Cells(MeshingGenerator& generator)
    {
        if (!generator.GetEmissionCellCount() || !generator.GetEmissionCellList()) return {};
        const uint32_t count = ReadStructuredBuffer<uint32_t>(generator.GetEmissionCellCount())[0];
        std::vector<uint32_t> cells = ReadStructuredBuffer<uint32_t>(generator.GetEmissionCellList());
        cells.resize(std::min<size_t>(count, cells.size()));
        return cells;
    }

    MeshingTree m_tree;
    std::unique_ptr<ProceduralEmitter> m_emitter;
};

// A sphere of radius 1 in the box [-1.25, 1.25]^3: every fine cell of the
// surface band (alpha above 0.1 but not settled at a coarser level) is
// listed once, with the opacity its analytic distance gives; nothing
// outside the sphere is listed; the deep inside enters as coarser cells.
TEST_F(ParticleProceduralEmitterGpuTest, SphereCellsFollowTheAnalyticDistance)
{
    Sphere(1.0f, 0.0f);
    MeshingGenerator& generator = m_emitter->GetGenerator();
    Tessarine::Core::Matrix44 box;
    box.m[0][0] = box.m[1][1] = box.m[2][2] = 1.25f;
    generator.UpdateEmissionCells(m_context.get(), box, ProceduralEmitter::kAlphaDistanceScale, &m_tree.root);
    ASSERT_NE(generator.GetWorkingShader(), nullptr);
    const std::vector<uint32_t> cells = Cells(generator);
    ASSERT_GT(cells.size(), 1000u);

    const float origin[3] = {0, 0, 0};
    std::set<uint32_t> seen;
    uint32_t solid = 0;
    for (uint32_t e : cells) {
        ASSERT_TRUE(seen.insert(e & 0xFFFFFFu).second) << "cell listed twice: " << std::hex << e;
        float c[3];
        ProceduralCellCentre(e, 1.25f, c);
        const float d = ProceduralSphereDistance(c, origin, 1.0f);
        const uint32_t opacity = e >> 24;
        ASSERT_LT(d, -0.0099f) << "listed cell outside the alpha band";
        if (opacity == 255) {
            ++solid;
            continue;
        }
        EXPECT_NEAR(float(opacity), std::floor(std::min(-10.0f * d, 1.0f) * 255.0f), 1.0f) << "distance " << d;
    }
    EXPECT_GT(solid, 10u) << "the inside enters at coarser levels";
    // The band of fine cells is listed cell by cell.
    uint32_t band = 0;
    for (uint32_t z = 0; z < 256; ++z)
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                const uint32_t e = x | y << 8 | z << 16;
                float c[3];
                ProceduralCellCentre(e, 1.25f, c);
                const float d = ProceduralSphereDistance(c, origin, 1.0f);
                if (d > -0.0101f && d < -0.0099f) continue; // too close to the 0.1 alpha threshold to call
                if (d > -0.095f && d < -0.0101f) {
                    ++band;
                    ASSERT_TRUE(seen.count(e)) << "band cell " << x << "," << y << "," << z << " missing, d " << d;
                }
            }
    EXPECT_GT(band, 10000u);
}

// A shape that fills the whole box: the inner coarse cells enter once each
// at their centres; the cells on the box's faces never count as wholly
// inside and are refined, down to the fine grid on the faces of the middle
// grid. The counts are exact.
TEST_F(ParticleProceduralEmitterGpuTest, AFilledBoxRefinesOnlyItsFaces)
{
    Sphere(20.0f, 0.0f);
    MeshingGenerator& generator = m_emitter->GetGenerator();
    generator.UpdateEmissionCells(m_context.get(), Tessarine::Core::Matrix44(), 10.0f, &m_tree.root);
    ASSERT_NE(generator.GetEmissionCellCount(), nullptr);
    const auto counts = ReadStructuredBuffer<uint32_t>(generator.GetEmissionCellCount());
    const uint32_t innerCoarse = 14 * 14 * 14, faceCoarse = 16 * 16 * 16 - innerCoarse;
    const uint32_t faceMiddle = 64 * 64 * 64 - 62 * 62 * 62;
    EXPECT_EQ(counts[1], faceCoarse) << "level-0 list";
    EXPECT_EQ(counts[2], faceMiddle) << "level-1 list";
    EXPECT_EQ(counts[0], innerCoarse + (faceCoarse * 64 - faceMiddle) + faceMiddle * 64) << "emission cells";
}

// A solid pierced by a hole in every cell of the middle grid refines every
// cell, and its fine cells inside outnumber the emission list: the list is
// filled to its end and no further, and its count says so.
TEST_F(ParticleProceduralEmitterGpuTest, AnOverfullEmissionListStopsAtItsEnd)
{
    auto& solid = m_tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kBox);
    for (auto* size : {&solid.m_boxSizeX, &solid.m_boxSizeY, &solid.m_boxSizeZ}) size->SetValue(10.0f);
    auto& holes = m_tree.Add<Fwd::MeshingRepeatNode>(nullptr);
    holes.m_repeatMode = 6;
    holes.m_csgMode = Fwd::kCsgSubtract;
    const float spacing = 2.0f / 64.0f;
    for (auto* axis : {&holes.m_spacingX, &holes.m_spacingY, &holes.m_spacingZ}) axis->SetValue(spacing);
    m_tree.Primitive(&holes, Fwd::MeshingPrimitiveNode::kSphere).m_sphereRadius.SetValue(0.3f * spacing);
    MeshingGenerator& generator = m_emitter->GetGenerator();
    // A steep alpha: every fine cell inside the solid counts.
    generator.UpdateEmissionCells(m_context.get(), Tessarine::Core::Matrix44(), 1e4f, &m_tree.root);
    ASSERT_NE(generator.GetEmissionCellCount(), nullptr);
    const auto counts = ReadStructuredBuffer<uint32_t>(generator.GetEmissionCellCount());
    EXPECT_EQ(counts[2], MeshingGenerator::kLevel1Capacity) << "every middle cell refined";
    EXPECT_EQ(counts[0], MeshingGenerator::kEmissionCellCapacity);
    const auto cells = ReadStructuredBuffer<uint32_t>(generator.GetEmissionCellList());
    ASSERT_EQ(cells.size(), size_t(MeshingGenerator::kEmissionCellCapacity));
    for (size_t i = 0; i < cells.size(); i += 997) ASSERT_EQ(cells[i] >> 24, 255u) << i;
}

// Motion-blur sub-frames after the first keep the first one's cells.
TEST_F(ParticleProceduralEmitterGpuTest, LaterSubFramesKeepTheFirstSubFramesCells)
{
    auto& sphere = Sphere(0.5f, 0.0f);
    MeshingGenerator& generator = m_emitter->GetGenerator();
    const Tessarine::Core::Matrix44 identity;
    generator.UpdateEmissionCells(m_context.get(), identity, 10.0f, &m_tree.root);
    const std::vector<uint32_t> first = Cells(generator);
    ASSERT_FALSE(first.empty());
    sphere.m_worldMatrix = MeshingTransform(1.0f, 0.0f, 10.0f, 0.0f, 0.0f); // out of the box
    m_context->m_motionBlurEnabled = 1;
    m_context->m_accumulatedSubFrames = 1;
    generator.UpdateEmissionCells(m_context.get(), identity, 10.0f, &m_tree.root);
    EXPECT_EQ(Cells(generator), first);
    m_context->m_accumulatedSubFrames = 0;
    generator.UpdateEmissionCells(m_context.get(), identity, 10.0f, &m_tree.root);
    EXPECT_TRUE(Cells(generator).empty());
}

// Births land inside the sphere only (within the jitter of one fine cell),
// moved by the emitter's transform; each takes its cell's opacity.
TEST_F(ParticleProceduralEmitterGpuTest, BirthsLieInsideTheSphere)
{
    Sphere(0.6f, 0.2f);
    m_emitter->m_worldMatrix = MeshingTransform(1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    Emit();
    const auto positions = ReadStructuredBuffer<BirthFloat4>(m_set->m_positionLife);
    const auto colours = ReadStructuredBuffer<uint32_t>(m_set->m_colour);
    const auto properties = ReadStructuredBuffer<BirthProperties>(m_set->m_property);
    const float centre[3] = {0.2f, 1.0f, 0.0f};
    const float cell = 2.0f / 256.0f * std::sqrt(3.0f);
    uint32_t alive = 0;
    for (uint32_t p = 0; p < kProceduralParticles; ++p) {
        SCOPED_TRACE(p);
        if (positions[p].w <= 0.0f) continue;
        ++alive;
        const float at[3] = {positions[p].x, positions[p].y, positions[p].z};
        const float d = ProceduralSphereDistance(at, centre, 0.6f);
        EXPECT_LT(d, cell) << at[0] << "," << at[1] << "," << at[2];
        EXPECT_FLOAT_EQ(positions[p].w, 50.0f);
        const float alpha = ProceduralHalf(colours[2 * p + 1] >> 16);
        EXPECT_GT(alpha, 0.09f);
        EXPECT_NEAR(alpha, std::min(1.0f, std::max(0.0f, -10.0f * d)), 10.0f * cell + 0.01f);
        EXPECT_EQ(properties[p].materialIndex & 255u, m_emitter->GetMaterialIndex());
        EXPECT_EQ(properties[p].trailSource, 0xFFFFFFFFu);
    }
    EXPECT_EQ(alive, kProceduralParticles) << "every birth finds a cell";
}

// "Lighting" runs the colour pass of the generator's effect over the
// particles born this step; the built-in effect has none.
TEST_F(ParticleProceduralEmitterGpuTest, LightingRunsTheGeneratorEffectsColourPass)
{
    Sphere(0.8f, 0.0f);
    m_emitter->m_shadowOpacity.SetValue(0.75f);
    const auto shadowing = MeshingTemplate("particles/procedural-shadowing.fx");
    const struct {
        Fwd::BaseShader* generatorEffect;
        uint32_t lighting;
        float red;
    } cases[] = {{nullptr, 1, 1.0f}, {shadowing.Get(), 0, 1.0f}, {shadowing.Get(), 1, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lighting);
        m_emitter->GetGenerator().SetShader(c.generatorEffect);
        m_emitter->m_lighting = c.lighting;
        Emit();
        ASSERT_EQ(Alive(), kProceduralParticles);
        const auto colours = ReadStructuredBuffer<uint32_t>(m_set->m_colour);
        for (uint32_t p = 0; p < kProceduralParticles; ++p) {
            EXPECT_FLOAT_EQ(ProceduralHalf(colours[2 * p] & 0xFFFFu), c.red) << p;
            EXPECT_GT(ProceduralHalf(colours[2 * p + 1] >> 16), 0.09f) << "alpha untouched";
        }
    }
    m_emitter->GetGenerator().SetShader(nullptr);
}

// The shape comes from the linked root, else from the emitter's own
// meshing children. A linked root's tree is evaluated in the linked box
// (the cube [-1, 1]^3 without one) and the births are then moved by the
// emitter's transform; the emitter's own children already stand where the
// emitter places them, so the box follows the emitter and the births stay
// where the tree put them: either way the shape is moved once.
TEST_F(ParticleProceduralEmitterGpuTest, RootAndBoxChoices)
{
    const Tessarine::Core::Matrix44 world = MeshingTransform(1.0f, 0.0f, 3.0f, -1.0f, 0.5f);
    const struct {
        bool linkedRoot, box;
        float reach; // the furthest a birth may lie from the emitter's origin on one axis
    } cases[] = {{true, false, 1.0f}, {false, false, 1.0f}, {true, true, 1.5f}, {false, true, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.linkedRoot) + " " + std::to_string(c.box));
        MakeEmitter();
        m_emitter->m_worldMatrix = world;
        // A sphere of radius 1.5 at the origin of the box's space.
        MeshingTree tree;
        auto& sphere = c.linkedRoot ? tree.Add<Fwd::MeshingPrimitiveNode>(nullptr)
                                    : tree.Add<Fwd::MeshingPrimitiveNode>(m_emitter.get());
        sphere.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        sphere.m_sphereRadius.SetValue(1.5f);
        // A child of the emitter carries its transform, as the scene places it.
        if (!c.linkedRoot) sphere.m_worldMatrix = world;
        if (c.linkedRoot) m_emitter->m_proceduralRoot.AddLink(&tree.root);
        Scenegraph::Node box;
        box.m_worldMatrix = MeshingTransform(2.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        if (c.box) m_emitter->m_boundingBox.AddLink(&box);
        Emit();
        const auto positions = ReadStructuredBuffer<BirthFloat4>(m_set->m_positionLife);
        float furthest = 0.0f;
        uint32_t alive = 0;
        for (const auto& p : positions) {
            if (p.w <= 0.0f) continue;
            ++alive;
            const float local[3] = {p.x - 3.0f, p.y + 1.0f, p.z - 0.5f};
            const float origin[3] = {0, 0, 0};
            EXPECT_LT(ProceduralSphereDistance(local, origin, 1.5f), 0.03f);
            for (float v : local) furthest = std::max(furthest, std::fabs(v));
        }
        EXPECT_EQ(alive, kProceduralParticles);
        EXPECT_LE(furthest, c.reach + 0.02f);
        EXPECT_GT(furthest, c.reach - 0.3f) << "births reach the box's faces or the sphere";
        m_emitter.reset();
    }
}

// Without meshing nodes the distance is far outside everywhere: no cell,
// no birth, no emission serial used up.
TEST_F(ParticleProceduralEmitterGpuTest, AnEmptyTreeListsAndEmitsNothing)
{
    Emit();
    EXPECT_TRUE(Cells(m_emitter->GetGenerator()).empty());
    EXPECT_EQ(Alive(), 0u);
    EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_emitter->GetEmissionCounter())[0], 0u);
}

// With "Respawn Enabled" off the budget is emitted once: dead slots are not
// refilled; with it on they are.
TEST_F(ParticleProceduralEmitterGpuTest, RespawnFlagDecidesWhetherDeadSlotsRefill)
{
    Sphere(0.8f, 0.0f);
    m_emitter->m_maxParticleCount.SetValue(16.0f);
    for (uint32_t respawn : {0u, 1u}) {
        SCOPED_TRACE(respawn);
        m_emitter->m_respawn = respawn;
        Emit();
        EXPECT_EQ(Alive(), 16u);
        Emit(false); // every particle died since
        EXPECT_EQ(Alive(), respawn ? 16u : 0u);
    }
}

// A compiled effect stored with its text is taken as the working effect
// when the tree generates the same text: nothing is compiled and the cells
// are the same.
TEST_F(ParticleProceduralEmitterGpuTest, StoredEffectOfTheSameTreeIsUsedWithoutCompiling)
{
    Sphere(0.7f, -0.1f);
    MeshingGenerator& first = m_emitter->GetGenerator();
    const Tessarine::Core::Matrix44 identity;
    first.UpdateEmissionCells(m_context.get(), identity, 10.0f, &m_tree.root);
    Fwd::BaseShader* compiled = first.GetWorkingShader();
    ASSERT_NE(compiled, nullptr);
    const std::vector<uint32_t> expected = Cells(first);
    ASSERT_FALSE(expected.empty());

    MeshingGenerator second;
    second.SetPrecompiledShader(first.GetGenerator().GetShaderText().c_str(), compiled->GetCompiledEffect(),
                                compiled->GetCompiledEffectSize());
    Fwd::BaseShader* stored = second.GetWorkingShader();
    ASSERT_NE(stored, nullptr);
    second.UpdateEmissionCells(m_context.get(), identity, 10.0f, &m_tree.root);
    EXPECT_EQ(second.GetWorkingShader(), stored);
    EXPECT_EQ(second.GetGenerator().GetCompileCount(), 0u);
    std::vector<uint32_t> cells = Cells(second);
    std::vector<uint32_t> sortedExpected = expected;
    std::sort(cells.begin(), cells.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(cells, sortedExpected);
}

} // namespace

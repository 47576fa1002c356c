// The nodes that compute their own volumes: reaction-diffusion sub-steps
// and melt blurs against CPU references on tiny grids, and a sphere carried
// by a fluid of uniform velocity through the compute harness.

#include "MeshingTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingFluidNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshing/MeshingVolumeNodes.h"
#include "support/LogCapture.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace TessTest;

namespace {

namespace Gpu = Tessarine::Platform::Gpu;

class MeshingVolumeNodesGpuTest : public MeshingHarnessGpuFixture {
protected:
    // The volume's first `channels` float channels (32-bit or 16-bit).
    std::vector<float> ReadVolumeFloats(D3D11::VolumeTexture* volume, size_t channels, bool half)
    {
        if (!volume) return {};
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        std::vector<float> out(bytes.size() / (half ? 2 : 4));
        for (size_t i = 0; i < out.size(); ++i) {
            if (half) {
                uint16_t h;
                std::memcpy(&h, &bytes[i * 2], 2);
                out[i] = Tessarine::Core::HalfToFloat(h);
            } else {
                std::memcpy(&out[i], &bytes[i * 4], 4);
            }
        }
        (void)channels;
        return out;
    }
};

// ---- the fragments compile

// Fills a tree with ten nodes of one kind, one per CSG mode, after a box.
template <class T, class Setup>
void MeshingVolumeKindTree(MeshingTree& tree, Setup setup)
{
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kBox);
    for (int32_t mode = 0; mode < 10; ++mode) {
        auto& node = tree.Add<T>(nullptr);
        node.m_csgMode = mode;
        if (mode == Fwd::kCsgCustomCode) node.m_customCsgCode = "\t\tsdfValue = min(sdfValue, dist) * blendWeight;\n";
        setup(tree, node);
    }
}

// Reaction-diffusion (filled, shell, smoothed), melt (filled, shell) and
// the fluid, each in every CSG mode, compile through the harness and run;
// the smoothed reaction-diffusion fragment takes seven samples.
TEST_F(MeshingVolumeNodesGpuTest, EveryModeOfTheVolumeKindsCompiles)
{
    auto compiles = [this](MeshingTree& tree, const char* what) {
        LogCapture log;
        tree.root.SetDocumentShader(m_template.Get());
        Fwd::BaseShader* shader = tree.root.PrepareGeneratedShader(false, true);
        EXPECT_TRUE(shader && shader->GetTechnique("Run"))
                << what << ": " << (shader ? shader->GetErrors() : std::string("no shader"));
        Evaluate(tree, MeshingHarnessPoints(1.0f));
        EXPECT_EQ(log.Output().find("does not compile"), std::string::npos) << what << ": " << log.Output();
        return tree.root.GetGenerator().GetShaderText();
    };
    // Node i is a shell when i is odd and smoothed when bit 1 of i is set.
    MeshingTree reaction;
    int32_t index = 0;
    MeshingVolumeKindTree<Fwd::MeshingReactionDiffusionNode>(reaction, [&](MeshingTree&, auto& node) {
        node.m_fillMode = index % 2;
        node.m_smoothen = (index / 2) % 2;
        ++index;
    });
    const std::string text = compiles(reaction, "reaction-diffusion");
    auto occurrences = [&text](const std::string& what) {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(occurrences("ReactionDiffusion0Texture.SampleLevel("), 1u);
    EXPECT_EQ(occurrences("ReactionDiffusion2Texture.SampleLevel("), 7u);
    EXPECT_EQ(occurrences("dist /= 7.0f;"), 4u); // nodes 2, 3, 6, 7
    EXPECT_EQ(occurrences("dist = abs(dist) - ReactionDiffusion1ShellThickness;"), 1u);
    EXPECT_EQ(occurrences("dist = abs(dist) - ReactionDiffusion0ShellThickness;"), 0u);
    MeshingTree melts;
    index = 0;
    MeshingVolumeKindTree<Fwd::MeshingMeltNode>(melts, [&](MeshingTree&, auto& node) { node.m_fillMode = index++ % 2; });
    compiles(melts, "melt");
    MeshingTree fluids;
    MeshingVolumeKindTree<Fwd::MeshingFluidNode>(
            fluids, [](MeshingTree& tree, auto& node) { tree.Primitive(&node, Fwd::MeshingPrimitiveNode::kSphere); });
    compiles(fluids, "fluid");
}

// ---- reaction-diffusion

// The seeding hash of the simulation (32-bit wrapping arithmetic).
int32_t MeshingReactionHash(int32_t n)
{
    uint32_t m = (uint32_t(n) << 13) ^ uint32_t(n);
    return int32_t((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
}

struct MeshingReactionGrid {
    int n;
    std::vector<float> a, b;
    explicit MeshingReactionGrid(int size) : n(size), a(size_t(size) * size * size, 1.0f), b(a.size(), 0.0f) {}
    size_t Index(int x, int y, int z) const
    {
        auto w = [this](int v) { return (v + n) & (n - 1); };
        return size_t(w(x)) + size_t(w(y)) * n + size_t(w(z)) * n * n;
    }
    // The baked restriction distance at a cell: a sphere of the given
    // radius about the middle of the bake cube (-1..1 over the cells'
    // corners), or none (radius 0).
    float Restriction(int x, int y, int z, float radius) const
    {
        const float px = x * 2.0f / n - 1, py = y * 2.0f / n - 1, pz = z * 2.0f / n - 1;
        return std::sqrt(px * px + py * py + pz * pz) - radius;
    }
    void Seed(int32_t seed, float seedRadius = 0.0f, bool seedNowhere = false)
    {
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const bool allowed =
                            !seedNowhere && (seedRadius == 0.0f || Restriction(x, y, z, seedRadius) <= 0.0f);
                    if (allowed && MeshingReactionHash(x + (y << 8) + (z << 16) + (seed << 24)) < 1048576)
                        b[Index(x, y, z)] = 1;
                }
    }
    void Update(float delta, float growth, float growthRadius = 0.0f)
    {
        const float f = 0.035f - 0.007f * growth, k = 0.064f + 0.004f * growth;
        std::vector<float> na(a.size()), nb(b.size());
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const size_t i = Index(x, y, z);
                    auto lap = [&](const std::vector<float>& v) {
                        return v[Index(x + 1, y, z)] + v[Index(x - 1, y, z)] + v[Index(x, y + 1, z)]
                               + v[Index(x, y - 1, z)] + v[Index(x, y, z + 1)] + v[Index(x, y, z - 1)] - 6 * v[i];
                    };
                    const float r = a[i] * b[i] * b[i];
                    const float g = growthRadius != 0.0f && Restriction(x, y, z, growthRadius) < 0.0f ? 2.0f : 1.0f;
                    na[i] = a[i] + delta * (0.08f * lap(a) - r + f * (1 - a[i]));
                    nb[i] = b[i] + delta * (0.04f * lap(b) + r - (f + k * g) * b[i]);
                }
        a.swap(na);
        b.swap(nb);
    }
};

TEST(MeshingReactionDiffusionTest, FrameStepsSplitIntoMillisecondSubSteps)
{
    const struct {
        float dt;
        int32_t steps;
        float last;
    } cases[] = {{0.025f, 16, 1.0f}, {0.0055f, 6, 0.5f}, {0.0f, 0, 0.0f}, {0.001f, 1, 1.0f}};
    for (const auto& c : cases) {
        float deltas[Fwd::MeshingReactionDiffusionNode::kMaxSubSteps];
        const int32_t steps = Fwd::MeshingReactionDiffusionNode::SubSteps(c.dt, deltas);
        EXPECT_EQ(steps, c.steps) << c.dt;
        for (int32_t i = 0; i + 1 < steps; ++i) EXPECT_NEAR(deltas[i], 1.0f, 1e-4f) << c.dt;
        if (steps) {
            EXPECT_NEAR(deltas[steps - 1], c.last, 1e-3f) << c.dt;
        }
    }
}

// A frame of 1.5 ms from a reset: clear, seed and a full update, then a
// second seeding (same voxels) and a half update; Growth Pattern 3 acts as 1.
TEST_F(MeshingVolumeNodesGpuTest, ReactionDiffusionSubStepsMatchTheReference)
{
    constexpr int kN = 8;
    int32_t seed = 0;
    for (; seed < 256; ++seed) {
        MeshingReactionGrid probe(kN);
        probe.Seed(seed);
        if (std::count(probe.b.begin(), probe.b.end(), 1.0f) >= 2) break;
    }
    ASSERT_LT(seed, 256);

    MeshingReactionGrid reference(kN);
    reference.Seed(seed);
    reference.Update(1.0f, 1.0f);
    reference.Seed(seed);
    reference.Update(0.5f, 1.0f);

    Fwd::MeshingReactionDiffusionNode node;
    node.m_gridWidth = node.m_gridHeight = node.m_gridDepth = kN;
    node.m_initialisationSeed = seed;
    node.m_growthPattern.SetValue(3.0f);
    node.SetEndTime(100000);
    m_context->m_deltaTime = 0.0015f;
    node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 64, 64, 64, 0, 0);
    EXPECT_EQ(node.m_seedingCounter, 2);
    const std::vector<float> state = ReadVolumeFloats(node.GetSampledVolume(), 2, false);
    ASSERT_EQ(state.size(), reference.a.size() * 2);
    int failures = 0;
    for (size_t i = 0; i < reference.a.size() && failures < 5; ++i) {
        if (std::fabs(state[i * 2] - reference.a[i]) > 1e-5f || std::fabs(state[i * 2 + 1] - reference.b[i]) > 1e-5f) {
            ADD_FAILURE() << "voxel " << i << " (" << state[i * 2] << ", " << state[i * 2 + 1] << ") expected ("
                          << reference.a[i] << ", " << reference.b[i] << ")";
            ++failures;
        }
    }
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetSampledVolume(), nullptr);
}

// Restrictor trees baked into the grid: seeding only inside the seed tree,
// a doubled kill rate inside the growth tree; a restrictor outside its time
// range is left out; the node in its own restrictor tree is not prepared
// again (the busy flag) and, having no state yet, seeds nowhere.
TEST_F(MeshingVolumeNodesGpuTest, ReactionDiffusionRestrictorsMatchTheReference)
{
    constexpr int kN = 16;
    // Both spheres hold at least one seeded voxel, so each restriction shows.
    constexpr float kSeedRadius = 0.6f, kGrowthRadius = 0.6f;
    int32_t seed = 0;
    for (; seed < 256; ++seed) {
        MeshingReactionGrid all(kN), inside(kN);
        all.Seed(seed);
        inside.Seed(seed, kSeedRadius);
        const auto count = [](const MeshingReactionGrid& g) { return std::count(g.b.begin(), g.b.end(), 1.0f); };
        if (count(inside) >= 1 && count(all) > count(inside)) break;
    }
    ASSERT_LT(seed, 256);

    enum Link { kSeed, kGrowth, kSeedOutOfRange, kSelf };
    const struct {
        const char* what;
        Link link;
    } cases[] = {{"seed restrictor", kSeed},
                 {"growth restrictor", kGrowth},
                 {"restrictor out of range", kSeedOutOfRange},
                 {"itself as restrictor", kSelf}};
    for (const auto& c : cases) {
        MeshingTree restrictors;
        auto& sphere = restrictors.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        sphere.m_sphereRadius.SetValue(c.link == kGrowth ? kGrowthRadius : kSeedRadius);
        if (c.link == kSeedOutOfRange) sphere.SetEndTime(10);
        MeshingTree owner;
        auto& node = owner.Add<Fwd::MeshingReactionDiffusionNode>(nullptr);
        node.m_gridWidth = node.m_gridHeight = node.m_gridDepth = kN;
        node.m_initialisationSeed = seed;
        if (c.link == kGrowth) node.m_growthRestrictor.AddLink(&sphere);
        else if (c.link == kSelf) node.m_seedRestrictor.AddLink(&node);
        else node.m_seedRestrictor.AddLink(&sphere);
        m_context->m_time = 1.0f;
        m_context->m_deltaTime = 0.001f;
        node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 64, 64, 64, 0, 0);

        MeshingReactionGrid reference(kN);
        reference.Seed(seed, c.link == kSeed ? kSeedRadius : 0.0f, c.link == kSelf);
        reference.Update(1.0f, 0.0f, c.link == kGrowth ? kGrowthRadius : 0.0f);
        const std::vector<float> state = ReadVolumeFloats(node.GetSampledVolume(), 2, false);
        ASSERT_EQ(state.size(), reference.a.size() * 2) << c.what;
        int failures = 0;
        for (size_t i = 0; i < reference.a.size() && failures < 5; ++i)
            if (std::fabs(state[i * 2] - reference.a[i]) > 1e-5f
                || std::fabs(state[i * 2 + 1] - reference.b[i]) > 1e-5f) {
                ADD_FAILURE() << c.what << ": voxel " << i << " (" << state[i * 2] << ", " << state[i * 2 + 1]
                              << ") expected (" << reference.a[i] << ", " << reference.b[i] << ")";
                ++failures;
            }
        node.ReleaseFrameResources();
    }
}

// ---- melt

struct MeshingMeltReference {
    int n;
    float radius;
    std::vector<float> result; // empty before the first pass

    static float Half(float v) { return Tessarine::Core::HalfToFloat(Tessarine::Core::FloatToHalf(v)); }
    int Clamp(int v) const { return std::clamp(v, 0, n - 1); }
    float Sphere(float x, float y, float z) const { return std::sqrt(x * x + y * y + z * z) - radius; }
    float Source(bool first, int x, int y, int z) const
    {
        x = Clamp(x), y = Clamp(y), z = Clamp(z);
        if (first) return Sphere(x * 2.0f / n - 1, y * 2.0f / n - 1, z * 2.0f / n - 1);
        return result[size_t(x) + size_t(y) * n + size_t(z) * n * n];
    }
    void Pass(bool first, float blend)
    {
        const int cn = n / 4;
        const float threshold = std::sqrt(3.0f) / float(cn) * 8.0f;
        std::vector<float> out(size_t(n) * n * n, 100.0f);
        for (int cz = 0; cz < cn; ++cz)
            for (int cy = 0; cy < cn; ++cy)
                for (int cx = 0; cx < cn; ++cx) {
                    const float coarse = first ? Sphere(cx * 2.0f / cn - 1, cy * 2.0f / cn - 1, cz * 2.0f / cn - 1)
                                               : Source(false, cx * 4, cy * 4, cz * 4);
                    if (!(coarse < threshold)) continue;
                    float hood[8][8][8];
                    for (int z = 0; z < 8; ++z)
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x)
                                hood[z][y][x] = Source(first, cx * 4 - 2 + x, cy * 4 - 2 + y, cz * 4 - 2 + z);
                    float original[4][4][4];
                    for (int z = 0; z < 4; ++z)
                        for (int y = 0; y < 4; ++y)
                            for (int x = 0; x < 4; ++x) original[z][y][x] = hood[z + 2][y + 2][x + 2];
                    for (int axis = 0; axis < 3; ++axis) {
                        float next[4][4][4];
                        for (int z = 0; z < 4; ++z)
                            for (int y = 0; y < 4; ++y)
                                for (int x = 0; x < 4; ++x) {
                                    float sum = 0, weights = 0;
                                    for (int i = 0; i < 5; ++i) {
                                        const float w = 1.0f - std::fabs(float(i) - 2.0f) / 2.5f;
                                        const int o = i - 2;
                                        sum += w * hood[z + 2 + (axis == 2 ? o : 0)][y + 2 + (axis == 1 ? o : 0)]
                                                       [x + 2 + (axis == 0 ? o : 0)];
                                        weights += w;
                                    }
                                    next[z][y][x] = sum / weights;
                                }
                        for (int z = 0; z < 4; ++z)
                            for (int y = 0; y < 4; ++y)
                                for (int x = 0; x < 4; ++x) hood[z + 2][y + 2][x + 2] = next[z][y][x];
                    }
                    for (int z = 0; z < 4; ++z)
                        for (int y = 0; y < 4; ++y)
                            for (int x = 0; x < 4; ++x) {
                                const float o = original[z][y][x], v = hood[z + 2][y + 2][x + 2];
                                out[size_t(cx * 4 + x) + size_t(cy * 4 + y) * n + size_t(cz * 4 + z) * n * n] =
                                        Half(o + (v - o) * blend);
                            }
                }
        result.swap(out);
    }
    void Run(float iterations)
    {
        const float it = std::clamp(iterations, 0.0f, 64.0f);
        const int k = int(it);
        const float f = it - float(k);
        for (int m = 0; m <= k; ++m) Pass(m == 0, m == k ? f : 1.0f);
    }
};

// Iterations 0 (the unblurred field near the surface), 1 (a blur, then an
// unchanged copy) and 1.5 (a blur, then half of a second). Blocks at the
// volume's faces read the border cells for their neighbours; blocks far
// from the surface keep 100.
TEST_F(MeshingVolumeNodesGpuTest, MeltPassesMatchTheReference)
{
    constexpr int kN = 64;
    for (float iterations : {0.0f, 1.0f, 1.5f}) {
        MeshingTree source;
        source.root.SetEndTime(100000);
        auto& sphere = source.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        sphere.m_sphereRadius.SetValue(0.45f);
        Fwd::MeshingMeltNode melt;
        melt.SetEndTime(100000);
        melt.m_gridWidth = melt.m_gridHeight = melt.m_gridDepth = kN;
        melt.m_iterations.SetValue(iterations);
        melt.m_sourceRoot.AddLink(&source.root);
        melt.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 64, 64, 64, 0, 0);
        ASSERT_NE(melt.GetGenerator().GetShader(), nullptr);
        const std::vector<float> got = ReadVolumeFloats(melt.GetSampledVolume(), 1, true);

        MeshingMeltReference reference{kN, 0.45f, {}};
        reference.Run(iterations);
        ASSERT_EQ(got.size(), reference.result.size()) << iterations;
        int failures = 0, far = 0;
        for (size_t i = 0; i < got.size() && failures < 5; ++i) {
            const float expected = reference.result[i];
            if (expected == 100.0f) ++far;
            if (!(std::fabs(got[i] - expected) <= 2e-3f + 2e-3f * std::fabs(expected))) {
                ADD_FAILURE() << "iterations " << iterations << " cell " << i << " " << got[i] << " expected "
                              << expected;
                ++failures;
            }
        }
        EXPECT_GT(far, 0) << "some blocks lie far from the surface";
        melt.ReleaseFrameResources();
    }
}

// The generated code samples the melt and reaction-diffusion volumes: a
// melted sphere reads back as the sphere near its surface.
TEST_F(MeshingVolumeNodesGpuTest, MeltVolumeIsSampledByTheGeneratedCode)
{
    MeshingTree source;
    source.root.SetEndTime(100000);
    source.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere).m_sphereRadius.SetValue(0.5f);
    MeshingTree tree;
    auto& melt = tree.Add<Fwd::MeshingMeltNode>(nullptr);
    melt.m_gridWidth = melt.m_gridHeight = melt.m_gridDepth = 32;
    melt.m_sourceRoot.AddLink(&source.root);
    melt.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 64, 64, 64, 0, 0);
    const auto points = MeshingHarnessPoints(0.7f);
    const std::vector<MeshingSample> samples = Evaluate(tree, points);
    ASSERT_EQ(samples.size(), size_t(kPoints));
    // Cell c holds the field at its corner (c / 32 x 2 - 1) and is sampled
    // at its centre: the volume reads the field half a cell (1/32 in each
    // axis) back.
    const float shift = 1.0f / 32.0f;
    int checked = 0;
    for (uint32_t i = 0; i < kPoints; ++i) {
        const float x = points[i][0] - shift, y = points[i][1] - shift, z = points[i][2] - shift;
        const float r = std::sqrt(x * x + y * y + z * z);
        if (std::fabs(r - 0.5f) > 0.15f) continue;
        EXPECT_NEAR(samples[i].distance, r - 0.5f, 0.01f) << i;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    melt.ReleaseFrameResources();
}

// ---- fluid

// The sphere under a fluid moves with the positions: after an advection
// through a uniform velocity v for dt, the distance at p equals the
// distance before at p - 2 v dt (the grid spans -1..1).
TEST_F(MeshingVolumeNodesGpuTest, SphereIsCarriedByAUniformFlow)
{
    constexpr int32_t kN = 32;
    MeshingTree tree;
    auto& fluid = tree.Add<Fwd::MeshingFluidNode>(nullptr);
    fluid.m_gridWidth = fluid.m_gridHeight = fluid.m_gridDepth = kN;
    fluid.m_solverMode = Fwd::MeshingFluidNode::kFluidSimulation;
    fluid.m_simulationSpeed.SetValue(0.0f); // no step of its own: the positions stay undistorted
    auto& sphere = tree.Primitive(&fluid, Fwd::MeshingPrimitiveNode::kSphere);
    sphere.m_sphereRadius.SetValue(0.3f);
    m_context->m_time = 1.0f;
    m_context->m_deltaTime = 0.1f;
    fluid.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 64, 64, 64, 0, 0);
    ASSERT_NE(fluid.GetPositionVolume(), nullptr);

    const float v = 0.5f, dt = 0.1f, shift = 2.0f * v * dt;
    auto points = MeshingHarnessPoints(0.45f);
    std::vector<std::array<float, 4>> before = points;
    for (auto& p : before)
        for (int c = 0; c < 3; ++c) p[c] -= shift;
    const std::vector<MeshingSample> unmoved = Evaluate(tree, before);
    ASSERT_EQ(unmoved.size(), size_t(kPoints));

    D3D11::VolumeTexture* velocity = Fwd::MeshingPass::BorrowVolume(kN, kN, kN, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(velocity, nullptr);
    velocity->ClearUnorderedAccessViewFloat(v);
    D3D11::VolumeTexture* positions = fluid.m_positionVolume;
    fluid.GetSolver().Advect(&positions, velocity, m_context.get(), true);
    fluid.m_positionVolume = positions;
    Fwd::MeshingPass::GiveBack(velocity);

    const std::vector<MeshingSample> moved = Evaluate(tree, points);
    ASSERT_EQ(moved.size(), size_t(kPoints));
    int failures = 0;
    for (uint32_t i = 0; i < kPoints && failures < 5; ++i)
        if (std::fabs(moved[i].distance - unmoved[i].distance) > 0.01f) {
            ADD_FAILURE() << "point " << i << " " << moved[i].distance << " expected " << unmoved[i].distance;
            ++failures;
        }
    fluid.ReleaseFrameResources();
}

// The curl-noise flow moves the positions each frame; Simulation Speed 0
// scales the local time to 0 as well, so the flow rests at its start; a
// local time within 0.05 s of the start restarts from the undistorted
// positions; frame steps are clamped to 1/60..0.1 s; a fluid simulation at
// rest moves nothing.
TEST_F(MeshingVolumeNodesGpuTest, FluidFlowStopsAndRestartsByTime)
{
    MeshingTree tree;
    auto& fluid = tree.Add<Fwd::MeshingFluidNode>(nullptr);
    fluid.m_gridWidth = fluid.m_gridHeight = fluid.m_gridDepth = 16;
    tree.Primitive(&fluid, Fwd::MeshingPrimitiveNode::kSphere).m_sphereRadius.SetValue(0.4f);
    const auto points = MeshingHarnessPoints(0.6f);
    auto frame = [&](float time, float step, float speed) {
        fluid.m_simulationSpeed.SetValue(speed);
        m_context->m_time = time;
        m_context->m_deltaTime = step;
        fluid.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 64, 64, 64, 0, 0);
        m_context->m_time = 1.0f;
        return Evaluate(tree, points);
    };
    auto maxDifference = [](const std::vector<MeshingSample>& a, const std::vector<MeshingSample>& b) {
        float worst = 0.0f;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            worst = std::max(worst, std::fabs(a[i].distance - b[i].distance));
        return a.size() == b.size() ? worst : 1e9f;
    };
    const auto start = frame(0.0f, 0.0f, 1.0f);
    ASSERT_EQ(start.size(), size_t(kPoints));
    const auto flowed = frame(1.0f, 0.1f, 1.0f);
    EXPECT_GT(maxDifference(start, flowed), 1e-3f) << "the curl noise moves the positions";
    const auto frozen = frame(2.0f, 0.1f, 0.0f);
    EXPECT_LT(maxDifference(start, frozen), 1e-6f) << "speed 0 rests at the start";
    const auto flowedAgain = frame(1.0f, 0.1f, 1.0f);
    EXPECT_GT(maxDifference(start, flowedAgain), 1e-3f);
    const auto restarted = frame(0.02f, 0.0f, 1.0f);
    EXPECT_LT(maxDifference(start, restarted), 1e-6f) << "back at the start the flow restarts";
    // Steps under 1/60 s advance the flow as 1/60 s does, steps over 0.1 s
    // as 0.1 s (each from a restart, at the same time).
    const struct {
        float step, same;
    } clamps[] = {{0.001f, 1.0f / 60.0f}, {0.5f, 0.1f}};
    for (const auto& c : clamps) {
        frame(0.0f, 0.0f, 1.0f);
        const auto clamped = frame(1.0f, c.step, 1.0f);
        frame(0.0f, 0.0f, 1.0f);
        const auto reference = frame(1.0f, c.same, 1.0f);
        EXPECT_LT(maxDifference(clamped, reference), 1e-6f) << c.step;
        EXPECT_GT(maxDifference(start, clamped), 1e-4f) << c.step;
    }
    // The fluid simulation without emitters has no velocity: the positions
    // stay where they are.
    frame(0.0f, 0.0f, 1.0f);
    fluid.m_solverMode = Fwd::MeshingFluidNode::kFluidSimulation;
    const auto still = frame(1.0f, 0.1f, 1.0f);
    EXPECT_LT(maxDifference(start, still), 2e-3f) << "a fluid at rest carries nothing";
    fluid.ReleaseFrameResources();
}

} // namespace

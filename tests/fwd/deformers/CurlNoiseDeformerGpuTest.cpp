// The curl noise deformer against its CPU reference: the flow-noise
// texture's rows, the mesh kernel (falloff, noise size, a moved deformer,
// chunks), the particle kernel with its linear falloff (a zero range kept
// away from 0), the 2D pass on a 16 x 16 image, the field frozen at
// "Simulation Speed" 0, and bad amounts.
#include "SurfaceDeformerTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/deformers/CurlNoiseDeformerNode.h"
#include "fwd/fields/FluidPassSupport.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::CurlNoiseDeformerNode;

namespace {

namespace R = TessTest::DeformReference;

// The field of the node's first table as it stands (the kernels' noise).
struct CurlReference {
    // Borrowed from the node, 256 vectors long. The node has to outlive this reference, and a
    // later table update may change what it reads.
    const Tessarine::Core::Vector3* g;
    float scale;

    // Gradient noise: finds the lattice cell of the scaled point, takes the dot product of each
    // corner's vector with the offset from that corner, and blends the eight results with smooth
    // weights.
    float Noise(const R::F3& q) const
    {
        float f[3], w[3];
        // The cell coordinates are summed, so a corner's vector depends only on x + y + z, plus
        // this starting 1. In cell (2, 3, 4) the sum is 10, and corner (1, 0, 1) reads entry 12.
        int sum = 1;
        for (int k = 0; k < 3; ++k) {
            // Floor, not truncation, keeps the fraction in the cell for negative input: s = -0.25
            // gives cell -1 and fraction 0.75.
            const float s = q[k] * scale, c = std::floor(s);
            f[k] = s - c;
            // The quintic fade runs from 0 to 1 with flat ends, passing 0.5 at the middle, so
            // neighbouring cells join without a crease.
            w[k] = f[k] * f[k] * f[k] * (f[k] * (f[k] * 6.0f - 15.0f) + 10.0f);
            sum += int(c);
        }
        auto corner = [&](int x, int y, int z) {
            // Masking with 255 wraps the index into the table, for negative sums too: -1 reads
            // entry 255.
            const Tessarine::Core::Vector3& v = g[(sum + x + y + z) & 255];
            return (f[0] - x) * v.x + (f[1] - y) * v.y + (f[2] - z) * v.z;
        };
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        const float y0 = lerp(lerp(corner(0, 0, 0), corner(1, 0, 0), w[0]), lerp(corner(0, 1, 0), corner(1, 1, 0), w[0]), w[1]);
        const float y1 = lerp(lerp(corner(0, 0, 1), corner(1, 0, 1), w[0]), lerp(corner(0, 1, 1), corner(1, 1, 1), w[0]), w[1]);
        return lerp(y0, y1, w[2]);
    }
    // Central differences along each axis, left undivided. The points lie 0.0002 apart, so the
    // factor 5000 applied by the callers turns them into derivatives.
    R::F3 Differences(const R::F3& q) const
    {
        R::F3 d{};
        for (int k = 0; k < 3; ++k) {
            R::F3 a = q, b = q;
            a[k] += 0.0001f;
            b[k] -= 0.0001f;
            d[k] = Noise(a) - Noise(b);
        }
        return d;
    }
    // The curl of a vector field whose three components are all this one noise, which is why three
    // differences are enough.
    R::F3 Field(const R::F3& q) const
    {
        const R::F3 d = Differences(q);
        return {5000.0f * (d[1] - d[2]), 5000.0f * (d[2] - d[0]), 5000.0f * (d[0] - d[1])};
    }
};

// Copies the sixteen floats in memory order without transposing, so both matrix types must share
// the same layout.
R::M4 CurlMatrix(const Tessarine::Core::Matrix44& m)
{
    R::M4 out{};
    std::memcpy(out.data(), &m.m[0][0], sizeof(float) * 16);
    return out;
}

class CurlNoiseDeformerGpuTest : public SurfaceDeformerGpuFixture {
protected:
    // Defaults runs first so that the values given here are the ones that remain.
    void Set(CurlNoiseDeformerNode& node, float amount, float noiseSize, double time)
    {
        Defaults(node, m_context.get());
        node.m_displacementAmount.SetValue(amount);
        node.m_noiseSize.SetValue(noiseSize);
        node.SetAnimationTime(time);
    }
    // Call this after the deformer has run: the tables then stand at the time the kernel used.
    CurlReference Reference(const CurlNoiseDeformerNode& node) const
    {
        return {node.GetTable(0).GetVectors(), node.m_noiseSize.GetValue() * CurlNoiseDeformerNode::kNoiseScale};
    }
};

TEST_F(CurlNoiseDeformerGpuTest, FlowTextureRowsFollowTheThreeTables)
{
    CurlNoiseDeformerNode node;
    Set(node, 1.0f, 1.0f, 4.0);
    ASSERT_TRUE(node.UpdateFlowNoiseTexture());
    const std::vector<float> texels = TextureFloats(node.GetFlowNoiseTexture());
    // 256 rows of four texels with four floats each, so row i starts at float 16 * i.
    ASSERT_EQ(texels.size(), size_t(256 * 4 * 4));
    const auto* t0 = node.GetTable(0).GetVectors();
    const auto* t1 = node.GetTable(1).GetVectors();
    const auto* t2 = node.GetTable(2).GetVectors();
    for (int i = 0; i < 256; ++i) {
        const float* row = &texels[size_t(i) * 16];
        // Each table fills one texel with its components rotated one step further: xyz, then yzx,
        // then zxy. The w values and the whole fourth texel are zero.
        const float expected[16] = {t0[i].x, t0[i].y, t0[i].z, 0, t1[i].y, t1[i].z, t1[i].x, 0,
                                    t2[i].z, t2[i].x, t2[i].y, 0, 0, 0, 0, 0};
        for (int k = 0; k < 16; ++k) ASSERT_EQ(row[k], expected[k]) << "row " << i << " [" << k << "]";
    }
    // The tables turn with the time: another time, other vectors; at
    // "Simulation Speed" 0 they stand at time 0 whatever the time.
    const Tessarine::Core::Vector3 before = t0[5];
    // The vector kept above is a copy, so updating the tables cannot change it.
    node.SetAnimationTime(40.0);
    ASSERT_TRUE(node.UpdateFlowNoiseTexture());
    EXPECT_NE(node.GetTable(0).GetVectors()[5].x, before.x);
    node.m_simulationSpeed.SetValue(0.0f);
    ASSERT_TRUE(node.UpdateFlowNoiseTexture());
    const Tessarine::Core::Vector3 frozen = node.GetTable(0).GetVectors()[5];
    node.SetAnimationTime(90.0);
    ASSERT_TRUE(node.UpdateFlowNoiseTexture());
    EXPECT_EQ(node.GetTable(0).GetVectors()[5].x, frozen.x);
}

TEST_F(CurlNoiseDeformerGpuTest, MeshKernelMatchesTheReference)
{
    struct Case {
        const char* name;
        float amount, noiseSize;
        double time;
        bool falloff, chunks;
        R::M4 world;
    } cases[] = {
        {"plain", 12.8f, 1.0f, 0.0, false, false, R::Identity4()},
        {"noise size 2, later", 6.4f, 2.0f, 3.0, false, false, R::Identity4()},
        {"moved, falloff", 12.8f, 0.5f, 1.0, true, false, R::Translation4(0.3f, 0.2f, -0.4f)},
        {"chunks", 12.8f, 1.0f, 2.0, false, true, R::Identity4()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurlNoiseDeformerNode node;
        Set(node, c.amount, c.noiseSize, c.time);
        std::memcpy(&node.m_worldMatrix.m[0][0], c.world.data(), sizeof(float) * 16);
        node.m_falloffEnabled = c.falloff ? 1 : 0;
        node.m_falloffRange.SetValue(2.5f);
        node.m_falloffInnerRange.SetValue(0.5f);
        node.m_vertexSourceMode = c.chunks ? 1 : 0;
        SurfaceMesh mesh;
        if (c.chunks) {
            mesh.chunkIndex.resize(16);
            // Vertices 0, 3, 6 and so on share chunk 0, so the members of a chunk are scattered
            // through the mesh.
            for (uint32_t i = 0; i < 16; ++i) mesh.chunkIndex[i] = i % 3;
            mesh.chunkCentres = {{0.5f, 0.1f, -1.0f, 0.0f}, {-0.3f, 0.2f, 1.0f, 0.0f}, {1.2f, -0.4f, 0.3f, 0.0f}};
        }
        const std::vector<R::F4> got = Deform(node, mesh);
        const CurlReference field = Reference(node);
        // Serves twice: it takes points into the deformer's space for the falloff and brings the
        // displaced world points back.
        const R::M4 inverse = CurlMatrix(Tessarine::Core::MatrixInverse(nullptr, node.m_worldMatrix));
        R::Falloff f;
        f.transform = inverse;
        f.enabled = c.falloff;
        f.inner = 0.5f;
        f.range = 2.5f;
        std::vector<R::F4> expected = mesh.positions;
        for (size_t i = 0; i < expected.size(); ++i) {
            // With chunks, both field and falloff are evaluated at the chunk centre, so all its
            // vertices receive the same offset and the chunk moves rigidly.
            const R::F3 p = c.chunks ? R::Xyz(mesh.chunkCentres[mesh.chunkIndex[i]]) : R::Xyz(mesh.positions[i]);
            // The amount counts in units of 1/128: 12.8 gives a strength of 0.1 and 6.4 gives
            // 0.05, before the falloff.
            const float a = R::FalloffFactor(f, p) * c.amount / 128.0f;
            if (std::fabs(a) <= 1e-8f) continue;
            const R::F3 d = R::MulPoint(p, c.world);
            // The field is read at half the world position plus 0.5, which maps -1..1 to 0..1, but
            // its displacement is added to the unscaled world position.
            const R::F3 moved = R::Add(d, R::Scale(field.Field(R::Add(R::Scale(d, 0.5f), {0.5f, 0.5f, 0.5f})), a));
            const R::F3 delta = R::Sub(R::MulPoint(moved, inverse), p);
            if (R::Length(delta) > 0.000001f)
                for (int k = 0; k < 3; ++k) expected[i][k] += delta[k];
        }
        ExpectPointsNear(got, expected, 5e-4f, c.name);
        float moved = 0.0f;
        // Guards against an empty pass: a kernel and a reference that both did nothing would agree
        // as well.
        for (size_t i = 0; i < got.size(); ++i) moved = std::max(moved, std::fabs(got[i][0] - mesh.positions[i][0]));
        EXPECT_GT(moved, 0.01f) << "the field moves the points";
    }
}

TEST_F(CurlNoiseDeformerGpuTest, ParticlesFollowTheFieldWithALinearFalloff)
{
    std::vector<R::F4> positions;
    // A 4 x 4 x 4 grid from -0.75 to 0.75 on each axis. No point is at the origin, so with range 0
    // every particle lies outside the falloff and must keep its starting displacement.
    for (int i = 0; i < 64; ++i)
        positions.push_back({float(i % 4) * 0.5f - 0.75f, float((i / 4) % 4) * 0.5f - 0.75f, float(i / 16) * 0.5f - 0.75f, 1});
    // A start other than zero shows that the kernel adds to the displacement already there and
    // samples at the displaced position.
    const std::vector<R::F3> start(64, R::F3{0.01f, -0.02f, 0.03f});
    for (float range : {2.0f, 0.0f}) {
        SCOPED_TRACE(range);
        CurlNoiseDeformerNode node;
        Set(node, 25.6f, 1.0f, 1.0);
        node.m_falloffRange.SetValue(range);
        const std::vector<R::F3> got = DeformParticles(node, positions, start);
        const CurlReference field = Reference(node);
        // The effects get max(range, inner + 0.001); the kernel divides by
        // at least 0.001.
        const float effective = std::max(range, 0.001f);
        for (size_t i = 0; i < positions.size(); ++i) {
            const R::F3 x = R::Add(R::Xyz(positions[i]), start[i]);
            // Falls in a straight line from 1 at the origin to 0 at the range: with range 2, a
            // particle at distance 1 gets 0.5.
            const float h = std::max(1.0f - R::Length(x) / effective, 0.0f);
            R::F3 expected = start[i];
            const R::F3 delta = R::Scale(field.Field(R::Add(R::Scale(x, 0.5f), {0.5f, 0.5f, 0.5f})), h * 25.6f / 128.0f);
            if (R::Length(delta) > 0.00001f) expected = R::Add(expected, delta);
            // The allowance grows with the value, as rounding in the small noise differences is
            // magnified 5000 times.
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[i][k], expected[k], 2e-3f + 2e-3f * std::fabs(expected[k])) << i;
        }
    }
}

TEST_F(CurlNoiseDeformerGpuTest, TwoDimensionalPassDisplacesTheImage)
{
    D3D11::RenderTarget* image = CoordinateImage(0.25f, 1.0f);
    ASSERT_NE(image, nullptr);
    CurlNoiseDeformerNode node;
    Set(node, 0.64f, 1.0f, 0.0);
    // Deform2D replaces the pointer it is given, so a second variable keeps the source image for
    // comparison.
    D3D11::RenderTarget* result = image;
    node.Deform2D(m_context.get(), result);
    ASSERT_NE(result, image) << "a new target holds the warped image";
    const std::vector<float> out = TargetTexels(result);
    ASSERT_EQ(out.size(), size_t(16 * 16 * 4));
    const CurlReference field = Reference(node);
    int moved = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float u = (x + 0.5f) / 16.0f, v = (y + 0.5f) / 16.0f;
            // The image is a slice of the field at z = 0.5, and u and v go in directly, without
            // the halving used for mesh points.
            const R::F3 d = field.Differences({u, v, 0.5f});
            // Only the field's x and y components move the read. The factors multiply to 25, as
            // 0.64 / 128 is 0.005.
            const float cx = 5000.0f * (d[1] - d[2]) * 0.64f / 128.0f, cy = 5000.0f * (d[2] - d[0]) * 0.64f / 128.0f;
            // The image's channels grow linearly: the read at the moved
            // point (wrapping) gives its coordinates back.
            const float su = u + cx, sv = v + cy;
            const float* o = &out[size_t(y * 16 + x) * 4];
            // Within half a texel of the border, 1/32 here, the wrapping filter mixes in the
            // opposite edge and the result is no longer the coordinate. Those pixels are left out.
            if (su > 1.0f / 32 && su < 31.0f / 32 && sv > 1.0f / 32 && sv < 31.0f / 32) {
                EXPECT_NEAR(o[0], su, 2e-3f) << x << "," << y;
                EXPECT_NEAR(o[1], sv, 2e-3f) << x << "," << y;
            }
            // Blue is the same across the source, so it must survive wherever the read lands,
            // border included.
            EXPECT_NEAR(o[2], 0.25f, 1e-5f);
            moved += std::fabs(o[0] - u) > 1e-3f;
        }
    // More than a quarter of the 256 pixels must move, so an unwarped copy cannot pass.
    EXPECT_GT(moved, 64);
    // The target is handed back only after its texels have been copied out and checked.
    Fwd::FluidPass::ReturnTarget(result);
}

TEST_F(CurlNoiseDeformerGpuTest, ZeroAndBadAmountsLeaveTheMeshAlone)
{
    const SurfaceMesh mesh;
    CurlNoiseDeformerNode node;
    Set(node, 0.0f, 1.0f, 1.0);
    ExpectPointsNear(Deform(node, mesh), mesh.positions, 0.0f, "amount 0");
    // Capturing starts after the run with amount 0, so only records of the bad values are counted.
    LogCapture log;
    // Both the amount and the noise size are bad here, yet a single record is expected for the
    // run.
    Set(node, std::nanf(""), std::numeric_limits<float>::infinity(), 1.0);
    ExpectPointsNear(Deform(node, mesh), mesh.positions, 0.0f, "not a number");
    int records = 0;
    for (const LogRecord& r : log.Records()) records += r.file == "Deformers\\BaseObjectDeformerNode";
    EXPECT_EQ(records, 1);
}

} // namespace

// The ocean wave deformer's kernels against their CPU reference, which
// samples the spectrum's own displacement and choppiness maps (read back)
// as linear filtering with wrapping does: the three direction modes, the
// choppy motion off, the one-unit period of the sea, a repeatable sea at one
// time, particles with their linear falloff (a zero range kept away from 0)
// and the 2D pass on a 16 x 16 image.
#include "SurfaceDeformerTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/deformers/OceanWaveDeformerNode.h"
#include "fwd/fields/FluidPassSupport.h"

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::OceanWaveDeformerNode;

namespace {

namespace R = TessTest::DeformReference;

// A map of the spectrum read back, sampled like a linear, wrapping sampler.
struct OceanMap {
    // Row by row, with the channels of a texel next to each other.
    std::vector<float> texels;
    int channels = 1;
    static constexpr int kSide = 128;

    // Texel centres lie at (i + 0.5) / 128, hence the shift by half a texel. At u = 0, x is -0.5,
    // so the result is the even blend of texels 127 and 0 across the seam.
    float Sample(float u, float v, int channel) const
    {
        const float x = u * kSide - 0.5f, y = v * kSide - 0.5f;
        const float fx = std::floor(x), fy = std::floor(y), tx = x - fx, ty = y - fy;
        auto at = [&](int i, int j) {
            // The remainder of a negative number is negative in C++, so the side is added before a
            // second remainder: -1 becomes 127, and 128 becomes 0.
            i = ((i % kSide) + kSide) % kSide;
            j = ((j % kSide) + kSide) % kSide;
            return texels[size_t(j * kSide + i) * size_t(channels) + size_t(channel)];
        };
        const int i = int(fx), j = int(fy);
        const float top = at(i, j) + tx * (at(i + 1, j) - at(i, j));
        const float bottom = at(i, j + 1) + tx * (at(i + 1, j + 1) - at(i, j + 1));
        return top + ty * (bottom - top);
    }
};

class OceanWaveDeformerGpuTest : public SurfaceDeformerGpuFixture {
protected:
    OceanMap Read(D3D11::Texture* texture, int channels)
    {
        OceanMap map;
        map.channels = channels;
        map.texels = TextureFloats(texture);
        return map;
    }
    // Defaults has to run first, since the values set after it are the ones the test wants to
    // keep.
    void Set(OceanWaveDeformerNode& node, int mode, float amount, float choppy, double time)
    {
        Defaults(node, m_context.get());
        node.m_displacementDirection = mode;
        node.m_displacementAmount.SetValue(amount);
        node.m_choppyDisplacementAmount.SetValue(choppy);
        node.SetAnimationTime(time);
    }
    // Sums three octaves of the same map at 1, 2 and 4 times the frequency with weights 1, 0.3 and
    // 0.1. The whole-number factors keep the sum periodic over one unit.
    float Height(const OceanMap& d, float u, float v) const
    {
        return d.Sample(u, v, 0) + 0.3f * d.Sample(2 * u, 2 * v, 0) + 0.1f * d.Sample(4 * u, 4 * v, 0);
    }
};

// The helper axis must not be parallel to v, or the cross product would vanish and could not be
// normalised. Beyond |y| = 0.99 it switches from y to z: a normal along (0.1, 1, 0) has y of about
// 0.995 and uses z, one along (0.2, 1, 0) has about 0.981 and uses y.
R::F3 OceanTangent(const R::F3& v)
{
    const R::F3 up = std::fabs(v[1]) > 0.99f ? R::F3{0, 0, 1} : R::F3{0, 1, 0};
    return R::Normalize(R::Cross(up, v));
}

TEST_F(OceanWaveDeformerGpuTest, MeshKernelMatchesTheReference)
{
    Tessarine::Core::Matrix44 turn, move;
    turn.SetRotationZ(0.4f);
    move.SetTranslation(0.3f, -0.2f, 0.1f);
    const Tessarine::Core::Matrix44 moved = turn * move;
    struct Case {
        const char* name;
        int mode;
        float amount, choppy;
        double time;
        bool movedDeformer;
    } cases[] = {
        {"normal", 0, 0.02f, 0.5f, 1.5, false},
        {"spherical", 1, 0.03f, 0.3f, 2.0, true},
        {"planar", 2, 0.02f, 1.0f, 0.5, true},
        {"no chop", 0, 0.05f, 0.0f, 4.0, false},
    };
    SurfaceMesh mesh;
    // Normals leaning a little, so that the tangents are not all alike.
    for (size_t i = 0; i < mesh.normals.size(); ++i) mesh.normals[i] = {0.1f * float(i % 3), 1.0f, -0.05f * float(i % 5), 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OceanWaveDeformerNode node;
        Set(node, c.mode, c.amount, c.choppy, c.time);
        if (c.movedDeformer) node.m_worldMatrix = moved;
        const std::vector<R::F4> got = Deform(node, mesh);
        // The maps are read back after Deform, so the reference samples the sea that this pass
        // used.
        const OceanMap d = Read(node.GetSpectrum().GetDisplacementTexture(), 1);
        const OceanMap chop = Read(node.GetSpectrum().GetChoppyTexture(), 2);
        ASSERT_FALSE(d.texels.empty());
        Tessarine::Core::Matrix44 inverseMatrix = Tessarine::Core::MatrixInverse(nullptr, node.m_worldMatrix);
        R::M4 inverse{};
        std::memcpy(inverse.data(), &inverseMatrix.m[0][0], sizeof(float) * 16);
        std::vector<R::F4> expected = mesh.positions;
        float largest = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i) {
            const R::F3 q = R::Xyz(mesh.positions[i]);
            const R::F3 local = R::MulPoint(q, inverse);
            // In all three modes the maps are looked up by the point's x and z in the deformer's
            // space; the mode only changes the directions of the motion.
            const float h = Height(d, local[0], local[2]);
            const float amount = h * c.amount;
            // A point with almost no heave is left out altogether, so it gets no chop either, even
            // where the choppy map is not zero.
            if (std::fabs(amount) <= 1e-8f) continue;
            R::F3 dir, tangent;
            if (c.mode == 1) {
                dir = R::Normalize(R::MulPoint(q, inverse));
                tangent = OceanTangent(dir);
            } else if (c.mode == 2) {
                // The planar direction is the second row of the inverse matrix and the tangent its
                // first row, so both are the same for every point.
                dir = R::Normalize({inverse[4], inverse[5], inverse[6]});
                tangent = R::Normalize({inverse[0], inverse[1], inverse[2]});
            } else {
                dir = R::Normalize(R::Xyz(mesh.normals[i]));
                tangent = OceanTangent(dir);
            }
            const R::F3 bitangent = R::Normalize(R::Cross(tangent, dir));
            // Chop is scaled by the displacement amount as well as by its own: amounts 0.02 and
            // 0.5 give 0.01 times the map. It takes a single sample, not the three octaves of the
            // height.
            const float cx = chop.Sample(local[0], local[2], 0) * c.amount * c.choppy;
            const float cy = chop.Sample(local[0], local[2], 1) * c.amount * c.choppy;
            const R::F3 delta = R::Add(R::Add(R::Scale(dir, amount), R::Scale(tangent, cx)), R::Scale(bitangent, cy));
            for (int k = 0; k < 3; ++k) expected[i][k] += delta[k];
            largest = std::max(largest, R::Length(delta));
        }
        EXPECT_GT(largest, 0.001f) << "the sea moves the grid";
        ExpectPointsNear(got, expected, 2e-3f * std::max(largest, 1.0f), c.name);
    }
}

TEST_F(OceanWaveDeformerGpuTest, AWeightMapHalvesTheHeaveButNotTheChop)
{
    // Map 0 weights the even points by 0.5: their heave (along the +y
    // normal) halves while their chop (x and z) stays; the odd points move
    // as without a map.
    std::vector<int32_t> countOffset, entries;
    for (int32_t i = 0; i < 16; ++i) {
        // Each point has a pair of entry count and first entry; here point i owns just entry i.
        // Each entry in turn pairs a map index with a weight.
        countOffset.insert(countOffset.end(), {1, i});
        const float w = i % 2 == 0 ? 0.5f : 0.0f;
        int32_t bits;
        // The weight shares an integer buffer with the map index, so its float bits are copied
        // unchanged; a conversion would turn 0.5 into 0.
        std::memcpy(&bits, &w, 4);
        entries.insert(entries.end(), {0, bits});
    }
    const SurfaceMesh mesh;
    auto* offsets = Make(countOffset.data(), 16, 8);
    auto* values = Make(entries.data(), 16, 8);
    OceanWaveDeformerNode free;
    Set(free, 0, 0.05f, 0.5f, 2.5);
    // The free node is deformed before the weight buffers are attached to the context, which makes
    // it the reference without weights.
    const std::vector<R::F4> unweighted = Deform(free, mesh);
    m_context->m_objectDeformContext.m_weightMapOffsetBuffer = offsets;
    m_context->m_objectDeformContext.m_weightMapEntryBuffer = values;
    OceanWaveDeformerNode held;
    Set(held, 0, 0.05f, 0.5f, 2.5);
    // The node's setting is one higher than the map index in the entries: 1 selects map 0.
    held.m_weightMap = 1;
    const std::vector<R::F4> weighted = Deform(held, mesh);
    // The context outlives this comparison, so the weight buffers are detached from it again.
    m_context->m_objectDeformContext.m_weightMapOffsetBuffer = nullptr;
    m_context->m_objectDeformContext.m_weightMapEntryBuffer = nullptr;
    float heave = 0.0f;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        // A weight w leaves 1 - w of the heave: 0.5 leaves half, and 0 leaves all of it.
        const float share = i % 2 == 0 ? 0.5f : 1.0f;
        EXPECT_NEAR(weighted[i][1] - mesh.positions[i][1], share * (unweighted[i][1] - mesh.positions[i][1]), 1e-5f) << i;
        EXPECT_NEAR(weighted[i][0], unweighted[i][0], 1e-5f) << i;
        EXPECT_NEAR(weighted[i][2], unweighted[i][2], 1e-5f) << i;
        heave = std::max(heave, std::fabs(unweighted[i][1] - mesh.positions[i][1]));
    }
    EXPECT_GT(heave, 1e-3f);
}

TEST_F(OceanWaveDeformerGpuTest, TheSeaRepeatsEveryUnitAndAtTheSameTime)
{
    // Points one unit apart along x and z sit on the same wave.
    SurfaceMesh mesh;
    mesh.positions.clear();
    mesh.normals.clear();
    for (int i = 0; i < 8; ++i) {
        const float x = 0.137f * float(i), z = -0.291f * float(i);
        mesh.positions.push_back({x, 0, z, 1});
        // The partner is moved by +1 in x and -2 in z, both whole periods, and directly follows
        // its point, so the comparison below steps through pairs.
        mesh.positions.push_back({x + 1.0f, 0, z - 2.0f, 1});
        mesh.normals.push_back({0, 1, 0, 0});
        mesh.normals.push_back({0, 1, 0, 0});
    }
    OceanWaveDeformerNode node;
    // With the choppy amount at 0 and normals along +y, the points move only in y, the one
    // component compared.
    Set(node, 0, 0.05f, 0.0f, 3.0);
    const std::vector<R::F4> first = Deform(node, mesh);
    for (size_t i = 0; i < first.size(); i += 2) EXPECT_NEAR(first[i][1], first[i + 1][1], 1e-4f) << i;
    // The same time gives the same sea; another time another.
    const std::vector<R::F4> again = Deform(node, mesh);
    ExpectPointsNear(again, first, 0.0f, "same time");
    node.SetAnimationTime(9.0);
    const std::vector<R::F4> later = Deform(node, mesh);
    float change = 0.0f;
    for (size_t i = 0; i < later.size(); ++i) change = std::max(change, std::fabs(later[i][1] - first[i][1]));
    EXPECT_GT(change, 1e-3f);
}

TEST_F(OceanWaveDeformerGpuTest, ParticlesAndImagesHeave)
{
    std::vector<R::F4> positions;
    for (int i = 0; i < 64; ++i)
        positions.push_back({float(i % 8) * 0.25f - 1.0f, 0.1f * float(i / 32), float(i / 8 % 4) * 0.3f - 0.6f, 1});
    // The particles start from zero, so the result is the deformer's contribution alone.
    const std::vector<R::F3> start(64, R::F3{0.0f, 0.0f, 0.0f});
    m_context->m_time = 2.0f;
    for (float range : {3.0f, 0.0f}) {
        SCOPED_TRACE(range);
        OceanWaveDeformerNode node;
        Set(node, 0, 0.5f, 0.4f, 0.0);
        node.m_animationRate.SetValue(1.5f);
        node.m_falloffRange.SetValue(range);
        const std::vector<R::F3> got = DeformParticles(node, positions, start);
        const OceanMap d = Read(node.GetSpectrum().GetDisplacementTexture(), 1);
        const OceanMap chop = Read(node.GetSpectrum().GetChoppyTexture(), 2);
        float largest = 0.0f;
        for (size_t i = 0; i < positions.size(); ++i) {
            const R::F3 q = R::Xyz(positions[i]);
            // With range 3, a particle at distance 1.5 keeps half the motion. With range 0 the
            // divisor becomes 0.001: the particle at the origin gets 1 - 0 / 0.001 = 1, not the
            // undefined 0 / 0, and the others, at least 0.1 away, fall to 0.
            const float f = std::max(1.0f - R::Length(q) / std::max(range, 0.001f), 0.0f);
            const float h = f * Height(d, q[0], q[2]) * 0.5f;
            R::F3 expected{0, 0, 0};
            if (std::fabs(h) > 1e-8f)
                expected = {chop.Sample(q[0], q[2], 0) * f * 0.5f * 0.4f, h, chop.Sample(q[0], q[2], 1) * f * 0.5f * 0.4f};
            // A second threshold applies to the whole motion, heave and chop together, after the
            // one on the heave alone.
            if (R::Length(expected) <= 0.00001f) expected = {0, 0, 0};
            largest = std::max(largest, std::fabs(expected[1]));
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[i][k], expected[k], 2e-3f + 2e-3f * std::fabs(expected[k])) << i;
        }
        // At range 0 only the particle at the origin can move, so a visible heave is not demanded
        // there.
        if (range > 0.0f) {
            EXPECT_GT(largest, 0.0f);
        }
    }

    // An image: its texels read at uv + chop x the choppy amount, plus height.
    D3D11::RenderTarget* image = CoordinateImage(0.5f, 0.75f);
    ASSERT_NE(image, nullptr);
    OceanWaveDeformerNode node;
    Set(node, 0, 0.2f, 0.3f, 0.0);
    // Deform2D takes the target by reference: it goes in as the source image and comes out as
    // another target holding the result.
    D3D11::RenderTarget* result = image;
    node.Deform2D(m_context.get(), result);
    ASSERT_NE(result, image);
    const OceanMap d = Read(node.GetSpectrum().GetDisplacementTexture(), 1);
    const OceanMap chop = Read(node.GetSpectrum().GetChoppyTexture(), 2);
    const std::vector<float> out = TargetTexels(result);
    ASSERT_EQ(out.size(), size_t(16 * 16 * 4));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float u = (x + 0.5f) / 16.0f, v = (y + 0.5f) / 16.0f;
            // The image is mapped to -1..1, halved and moved back, which returns the same
            // coordinate: u = 0.75 gives 0.5 * 0.5 + 0.5 = 0.75. One image therefore spans one
            // period of the sea.
            const float s = (2 * u - 1) * 0.5f + 0.5f, t = (2 * v - 1) * 0.5f + 0.5f;
            // The image takes a single sample of the height, without the further octaves of meshes
            // and particles, and its chop below is not scaled by the displacement amount.
            const float h = d.Sample(s, t, 0) * 0.2f;
            const float su = u + chop.Sample(s, t, 0) * 0.3f, sv = v + chop.Sample(s, t, 1) * 0.3f;
            const float* o = &out[size_t(y * 16 + x) * 4];
            // The image's coordinates form a linear ramp only between the first and last texel
            // centres, 0.5 / 16 = 1/32 and 31/32. Reads outside that span are not checked in red
            // and green; blue is constant, so it is checked everywhere.
            if (su > 1.0f / 32 && su < 31.0f / 32 && sv > 1.0f / 32 && sv < 31.0f / 32) {
                EXPECT_NEAR(o[0], su + h, 3e-3f) << x << "," << y;
                EXPECT_NEAR(o[1], sv + h, 3e-3f) << x << "," << y;
            }
            EXPECT_NEAR(o[2], 0.5f + h, 3e-3f);
            EXPECT_EQ(o[3], 0.75f) << "alpha unchanged";
        }
    // The result is handed back only after its texels have been read and compared.
    Tessarine::Fwd::FluidPass::ReturnTarget(result);
}

} // namespace

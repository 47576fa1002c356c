// The noise kinds of a meshing tree evaluated through the generated
// distance function, against CPU evaluations over the same noise: the
// fractal in its three noise types, cells under a scaled and moved frame,
// fbm and pyroclastic displacement of a sphere near its surface (the
// pyroclastic cell volume read back and filtered on the CPU), and the
// fractal's animation time.
#include "MeshingKindsTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/meshing/MeshingPyroclasticNode.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

using namespace TessTest;
namespace MR = TessTest::MeshingReference;

namespace {

// Row 3 carries the translation and is written after the scale, so the move itself is not scaled.
// With scale 2 and move 0.25, x goes to 2x + 0.25.
Tessarine::Core::Matrix44 NoiseKindsScaledAndMoved(float scale, const MeshingPoint& move)
{
    Tessarine::Core::Matrix44 m;
    m.SetScale(scale, scale, scale);
    for (int i = 0; i < 3; ++i) m.m[3][i] = move[size_t(i)];
    return m;
}

// The fractal and cells fragments' position: the node's inverse transform,
// then into the unit cube.
MR::Float3 NoiseKindsLocal(const MeshingPoint& p, float scale, const MeshingPoint& move)
{
    MR::Float3 local;
    // The move is taken off before the division, the reverse of the order in
    // NoiseKindsScaledAndMoved. With scale 2 and move 0.25, 1.25 becomes 0.5 and then 0.75. The
    // range -1 to 1 lands on 0 to 1.
    for (int i = 0; i < 3; ++i) local[size_t(i)] = (p[size_t(i)] - move[size_t(i)]) / scale * 0.5f + 0.5f;
    return local;
}

class MeshingNoiseKindsGpuTest : public MeshingKindsFixture {};

// Each case builds a root with a single noise node, evaluates the same points through the
// generated function, and repeats the sum on the CPU. The parameters therefore have to be in place
// before Evaluate is called.
TEST_F(MeshingNoiseKindsGpuTest, FractalTypesAndCellsMatchTheCpuNoise)
{
    // Tolerance: a few octaves of float noise (about unit range), times 2.
    constexpr float kTolerance = 5e-4f;
    const MR::TextureNoise texture;
    const struct {
        int32_t type, octaves;
        float lacunarity, gain, offset, animationTime, scale;
        MeshingPoint move;
    } cases[] = {
            {Fwd::MeshingFractalNode::kFastNoise, 3, 2.0f, 0.5f, 0.1f, 0.0f, 1.0f, {0, 0, 0}},
            {Fwd::MeshingFractalNode::kNoise3D, 4, 2.1f, 0.45f, -0.05f, 0.0f, 2.0f, {0.3f, -0.2f, 0.1f}},
            {Fwd::MeshingFractalNode::kNoise4D, 2, 1.9f, 0.6f, 0.0f, 0.7f, 1.0f, {0, 0, 0}},
            // Octave counts are written clamped to 1..16.
            {Fwd::MeshingFractalNode::kFastNoise, 40, 1.5f, 0.7f, 0.0f, 0.0f, 1.0f, {0, 0, 0}},
            {Fwd::MeshingFractalNode::kNoise3D, 0, 2.0f, 0.5f, 0.0f, 0.0f, 1.0f, {0, 0, 0}},
    };
    const std::vector<MeshingPoint> points = SpreadPoints(64, 1.5f);
    for (const auto& c : cases) {
        Fwd::MeshingRootNode root;
        Fwd::MeshingFractalNode fractal;
        AlwaysInRange(fractal);
        fractal.m_noiseType = c.type;
        fractal.m_octaves = c.octaves;
        fractal.m_lacunarity.SetValue(c.lacunarity);
        fractal.m_gain.SetValue(c.gain);
        fractal.m_distanceOffset.SetValue(c.offset);
        // Only the 4D noise case uses this, as its fourth coordinate, and unlike the position it
        // is not halved.
        fractal.m_animationTime = c.animationTime;
        fractal.m_affectColour = 1;
        const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        std::copy(colour, colour + 4, fractal.m_materialColour);
        fractal.m_worldMatrix = NoiseKindsScaledAndMoved(c.scale, c.move);
        root.AddChild(&fractal);
        const std::vector<MeshingSample> samples = Evaluate(root, points);
        // The assertion ends the test on a short result, since the loop below indexes samples by
        // point.
        ASSERT_EQ(samples.size(), points.size()) << c.type;
        // The reference needs the same clamp as the node: 40 octaves become 16, and 0 becomes 1.
        const int32_t octaves = std::clamp(c.octaves, 1, 16);
        for (size_t i = 0; i < points.size(); ++i) {
            const MR::Float3 l = NoiseKindsLocal(points[i], c.scale, c.move);
            // The 3D and 4D noises are sampled at half the local position, the fast noise at the
            // full one.
            const MR::Float3 half = {l[0] * 0.5f, l[1] * 0.5f, l[2] * 0.5f};
            float d = c.type == Fwd::MeshingFractalNode::kNoise3D ? MR::FbmSnoise3(half, octaves, c.lacunarity, c.gain)
                      : c.type == Fwd::MeshingFractalNode::kNoise4D ? MR::FbmSnoise4(
                                {half[0], half[1], half[2], c.animationTime}, octaves, c.lacunarity, c.gain)
                                                                    : texture.Fbm(l, octaves, c.lacunarity, c.gain);
            // A raw noise of 0.5 with offset 0.1 gives 0.5 * 0.33 + 0.1 = 0.265, and the expected
            // distance is twice that, 0.53. The factor 2 is the same in the case scaled by 2 as in
            // those scaled by 1.
            d = d * 0.33f + c.offset;
            EXPECT_NEAR(samples[i].distance, d * 2.0f, kTolerance) << "type " << c.type << " point " << i;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(samples[i].colour[size_t(k)], colour[k], 1e-6f);
        }
    }

    // Cells under a frame scaled by 2: the distance is scaled back.
    Fwd::MeshingRootNode root;
    Fwd::MeshingCellsNode cells;
    AlwaysInRange(cells);
    cells.m_cellSize.SetValue(5.0f);
    cells.m_jitter.SetValue(0.5f);
    cells.m_distanceOffset.SetValue(0.02f);
    const MeshingPoint move = {0.25f, 0.5f, -0.75f};
    cells.m_worldMatrix = NoiseKindsScaledAndMoved(2.0f, move);
    root.AddChild(&cells);
    const std::vector<MeshingSample> samples = Evaluate(root, points);
    ASSERT_EQ(samples.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const MR::Float3 l = NoiseKindsLocal(points[i], 2.0f, move);
        // The cells subtract their offset where the fractal adds it, and it is multiplied by the
        // cell size like the position: 0.02 * 5 takes 0.1 off.
        const float d = MR::Worley3D({l[0] * 5.0f, l[1] * 5.0f, l[2] * 5.0f}, 0.5f, false)[0] - 0.02f * 5.0f;
        EXPECT_NEAR(samples[i].distance, d * 2.0f, kTolerance) << i;
        // Without Affect Colour the colour stays white.
        EXPECT_EQ(samples[i].colour[0], 1.0f);
    }
}

// Both parts put a displacing node after a unit sphere and expect the sphere's distance to change
// only where its magnitude is below 1. That covers radii up to 2; farther out the plain distance
// must come back.
TEST_F(MeshingNoiseKindsGpuTest, FbmAndPyroclasticDisplaceOnlyNearTheSurface)
{
    const MR::TextureNoise texture;
    const std::vector<MeshingPoint> points = SpreadPoints(96, 2.2f);
    auto sphereDistance = [](const MeshingPoint& p) {
        return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1.0f;
    };

    // Fbm in "Add Signed" mode: the noise is added as it is.
    {
        Fwd::MeshingRootNode root;
        Fwd::MeshingPrimitiveNode sphere;
        Fwd::MeshingFbmNode fbm;
        AlwaysInRange(sphere);
        AlwaysInRange(fbm);
        sphere.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        sphere.m_sphereRadius.SetValue(1.0f); // envelopes hold 0 until evaluated
        fbm.m_lacunarity.SetValue(2.0f);
        fbm.m_gain.SetValue(0.5f);
        fbm.m_displacementMode = Fwd::MeshingFbmNode::kAddSigned;
        fbm.m_octaves = 3;
        fbm.m_noiseScale.SetValue(1.5f);
        fbm.m_amplitude.SetValue(0.2f);
        const float dark[4] = {0.1f, 0.2f, 0.3f, 1.0f};
        std::copy(dark, dark + 4, fbm.m_colour0);
        root.AddChild(&sphere);
        root.AddChild(&fbm);
        const std::vector<MeshingSample> samples = Evaluate(root, points);
        ASSERT_EQ(samples.size(), points.size());
        int near = 0, far = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const float base = sphereDistance(points[i]);
            // Rounding could put the shader on the other side of the limit from the CPU here, so
            // neither result is expected. Points within 0.02 of the centre are skipped as well,
            // since the distance there is close to -1.
            if (std::fabs(base) >= 0.98f && std::fabs(base) <= 1.02f) continue; // the band's edge
            if (std::fabs(base) < 1.0f) {
                const float n = texture.Fbm({points[i][0] * 1.5f, points[i][1] * 1.5f, points[i][2] * 1.5f}, 3);
                // The noise also blends the colour from colour 0 towards 1. For n = 0.2, t is
                // -0.14 + 0.3 = 0.16, so red is 0.1 + 0.9 * 0.16 = 0.244 and the distance grows by
                // 0.04. Noise of about 0.43 or more leaves colour 0 alone.
                const float t = std::clamp(-n * 0.7f + 0.3f, 0.0f, 1.0f);
                EXPECT_NEAR(samples[i].distance, base + n * 0.2f, 2e-4f) << i;
                EXPECT_NEAR(samples[i].colour[0], 0.1f + (1.0f - 0.1f) * t, 1e-3f) << i;
                ++near;
            } else {
                EXPECT_NEAR(samples[i].distance, base, 1e-5f) << i;
                EXPECT_EQ(samples[i].colour[0], 1.0f) << i;
                ++far;
            }
        }
        // Without these counts the loop could pass with one of its two branches hardly tested.
        EXPECT_GT(near, 10);
        EXPECT_GT(far, 10);
    }

    // Pyroclastic: two octaves of the node's own cell volume.
    {
        Fwd::MeshingRootNode root;
        Fwd::MeshingPrimitiveNode sphere;
        Fwd::MeshingPyroclasticNode pyro;
        AlwaysInRange(sphere);
        AlwaysInRange(pyro);
        sphere.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        sphere.m_sphereRadius.SetValue(1.0f);
        pyro.m_octaves = 2;
        pyro.m_noiseScale.SetValue(0.5f);
        pyro.m_amplitude.SetValue(0.3f);
        pyro.m_blobSize.SetValue(10.0f);
        root.AddChild(&sphere);
        root.AddChild(&pyro);
        // Counted before the volume is prepared, so that the checks at the end measure this node's
        // loan and not those already out.
        const int lentBefore = LentVolumes();
        // This fills m_cellVolume, so it has to run before the read back below.
        pyro.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
        ASSERT_NE(pyro.m_cellVolume, nullptr);
        const auto cells =
                HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), pyro.m_cellVolume->GetTexture()), 1);
        ASSERT_EQ(cells.size(), size_t(64 * 64 * 64));
        const std::vector<MeshingSample> samples = Evaluate(root, points);
        ASSERT_EQ(samples.size(), points.size());
        // Linear filtering on the CPU, the volume repeating.
        auto sample = [&](float x, float y, float z) {
            // Texel centres lie at (i + 0.5) / 64, hence the half texel taken off. Coordinate 0
            // gives -0.5, which is base -1 and fraction 0.5: an even mix of texels 63 and 0.
            const float t[3] = {x * 64.0f - 0.5f, y * 64.0f - 0.5f, z * 64.0f - 0.5f};
            int base[3];
            float f[3];
            for (int k = 0; k < 3; ++k) {
                // Floor and not a plain cast, which would round negative coordinates towards zero
                // and pick the wrong neighbour.
                base[k] = int(std::floor(t[k]));
                f[k] = t[k] - std::floor(t[k]);
            }
            float sum = 0.0f;
            // The eight corners around the position: bit k of c chooses the upper neighbour on
            // axis k, and the eight weights sum to 1.
            for (int c = 0; c < 8; ++c) {
                float w = 1.0f;
                size_t at = 0, stride = 1;
                for (int k = 0; k < 3; ++k) {
                    const int o = (c >> k) & 1;
                    w *= o ? f[k] : 1.0f - f[k];
                    // The remainder of a negative number is negative in C++, so 64 is added and
                    // the remainder taken again: -1 becomes 63. The strides are 1, 64 and 4096,
                    // with x running fastest.
                    at += size_t(((base[k] + o) % 64 + 64) % 64) * stride;
                    stride *= 64;
                }
                sum += w * cells[at][0];
            }
            return sum;
        };
        int displaced = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const float base = sphereDistance(points[i]);
            if (std::fabs(base) >= 0.98f && std::fabs(base) <= 1.02f) continue;
            float expected = base;
            if (std::fabs(base) < 1.0f) {
                float pyroValue = 0.0f, s = 0.5f;
                // The octaves sample at scales 0.5 and 0.85 and are added with equal weight; only
                // the sum is multiplied by the amplitude.
                for (int octave = 0; octave < 2; ++octave, s *= 1.7f)
                    pyroValue += sample(points[i][0] * s, points[i][1] * s, points[i][2] * s);
                expected += pyroValue * 0.3f;
                // Counts points pushed outwards by more than 0.003, so that a volume of zeros
                // could not pass as a match.
                displaced += pyroValue < -0.01f;
            }
            // Filtering weights of 8 bits, two octaves.
            EXPECT_NEAR(samples[i].distance, expected, 1e-2f) << i;
        }
        EXPECT_GT(displaced, 0);
        // The volume is lent for the frame and given back.
        EXPECT_EQ(LentVolumes(), lentBefore + 1);
        // Released only after Evaluate has used the volume. The call must both clear the pointer
        // and bring the lent count back.
        pyro.ReleaseGridResources();
        EXPECT_EQ(pyro.m_cellVolume, nullptr);
        EXPECT_EQ(LentVolumes(), lentBefore);
    }
}

// Update adds to the stored time on each call, so the result depends on the number of frames and
// their step. At rate 10, a step of 1/60 adds 10 / 60 * 0.1 = 1/60, and 60 frames reach 1. The
// tolerance covers the rounding of 60 float additions.
TEST(MeshingFractalNodeTest, AnimationTimeGrowsByRateTimesStepTimesATenth)
{
    Fwd::MeshingFractalNode fractal;
    Tessarine::Scenegraph::RenderContext context;
    context.m_deltaTime = 1.0f / 60.0f;
    fractal.Update(nullptr, &context, nullptr);
    EXPECT_EQ(fractal.m_animationTime, 0.0f); // rate 0: constant
    // The default and the value are both set, so the rate is 10 whichever of them Update reads.
    fractal.m_animationRate.SetDefault(10.0f);
    fractal.m_animationRate.SetValue(10.0f);
    for (int frame = 0; frame < 60; ++frame) fractal.Update(nullptr, &context, nullptr);
    EXPECT_NEAR(fractal.m_animationTime, 1.0f, 1e-4f);
    // The reset clears the time gathered so far, although the rate is still 10.
    fractal.ResetAnimationTime();
    EXPECT_EQ(fractal.m_animationTime, 0.0f);
}

} // namespace

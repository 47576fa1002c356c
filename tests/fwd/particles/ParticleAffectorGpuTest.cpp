// The velocity and curl noise affectors run over a small set of particles
// whose buffers the tests fill directly. Every displacement the kernels
// add to the affector velocity buffer is compared with a CPU evaluation of
// the same rules (ParticleAffectorReference.h), over a table of settings;
// a few hand-worked values pin the rules themselves. Emitter selection,
// the dispatch size, the trail pass and the curl flow's character (no
// divergence, the same for the same seed) are checked beside.

#include "ParticleAffectorTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace Cpu = TessTest::AffectorReference;

namespace {

namespace Core = Tessarine::Core;
using Cpu::V3;
using Cpu::V4;

// Time step of the frame and of every CPU reference; the two must agree, as the displacements
// scale with it.
constexpr float kStep = 0.5f;

using Particle = AffectorTestParticle;

Core::Matrix44 Identity()
{
    Core::Matrix44 m;
    m.SetIdentity();
    return m;
}

// A turn about Y by a (x goes to (cos a, 0, -sin a)), then a move.
Core::Matrix44 TurnY(float a, float x = 0, float y = 0, float z = 0)
{
    return AffectorPlace(a, 1.0f, x, y, z);
}

// 200 particles: a lattice through the ranges the cases use, at varied
// ages and from emitters 1 to 3 (not a multiple of 64, so the last group
// runs past the capacity).
std::vector<Particle> MakeParticles()
{
    std::vector<Particle> particles;
    for (uint32_t i = 0; i < 200; ++i) {
        Particle p;
        // The three strides differ, so the axes do not run in step. The positions stay within 3.5,
        // 2.5 and 3 units of the origin along x, y and z.
        const float t = float(i);
        p.position = {std::fmod(t * 0.37f, 7.0f) - 3.5f, std::fmod(t * 0.53f, 5.0f) - 2.5f,
                      std::fmod(t * 0.71f, 6.0f) - 3.0f};
        p.lifespan = 1.0f + float(i % 5);
        // Between 5% and 95% of the lifespan is left, so no particle here is just born or about to
        // die; the curl noise affector does not move those, and they have a test of their own.
        p.remaining = p.lifespan * (0.05f + 0.9f * float((i * 7) % 11) / 10.0f);
        p.emitter = 1 + i % 3;
        particles.push_back(p);
    }
    return particles;
}

// An emitter that emits nothing. The selection test needs only its index, which is matched with
// the emitter number each particle carries, and its flag.
class AffectorEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    explicit AffectorEmitter(uint32_t index)
    {
        m_materialIndex = index;
        m_flags = 1; // evaluated this frame
    }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

// Starts each test with a frame of kStep and the 200 particles loaded. A test that needs other
// particles calls Load again, and m_particles then holds the new set that the expectations are
// worked out from.
class ParticleAffectorGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        StartFrame(kStep);
        Load(MakeParticles());
    }

    // Calls expected(particle, index) for each particle and compares the three axes within the
    // tolerance; the fourth component must stay exactly 0. The size check comes first because the
    // loop indexes m_particles by the readback's length. The first mismatch ends the helper, so a
    // broken kernel reports one particle and not hundreds, but the calling test goes on.
    template <class Expected>
    void ExpectDisplacements(const std::vector<V4>& actual, Expected expected, float tolerance, const char* what)
    {
        ASSERT_EQ(actual.size(), m_particles.size()) << what;
        for (uint32_t i = 0; i < actual.size(); ++i) {
            const V3 e = expected(m_particles[i], i);
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(actual[i][c], e[c], tolerance) << what << ": particle " << i << " axis " << c;
            ASSERT_EQ(actual[i][3], 0.0f) << what << ": particle " << i;
        }
    }

};

// One row of settings. Mode 0 pushes along the affector's direction, 1 repels and 2 attracts;
// shape 1 measures from a line and 2 from a plane. The world matrix places the affector, the
// system matrix the particles' own space. The rows are filled by position, so the order of the
// fields matters.
struct VelocityCase {
    const char* name;
    int mode, shape;
    float inner, radius, spreadDegrees, amount, randomness;
    V4 life;
    Core::Matrix44 world;
    Core::Matrix44 system;
};

TEST_F(ParticleAffectorGpuTest, VelocityAffectorMatchesTheReferenceInEveryModeAndShape)
{
    const float quarter = 1.5707964f;
    const VelocityCase cases[] = {
        {"directional, narrow cone, turned and moved", 0, 0, 1.0f, 4.0f, 0.0f, 2.0f, 0.0f, {1, 1, 1, 1},
         TurnY(quarter, 1, 0, 0), Identity()},
        {"directional, wide cone, random, shaped life", 0, 0, 0.5f, 3.0f, 60.0f, 1.5f, 0.5f, {1, 0.5f, 0, 0.2f},
         TurnY(0.4f), Identity()},
        {"all directions, full randomness", 0, 0, 0.0f, 5.0f, 180.0f, 1.0f, 1.0f, {1, 1, 1, 1}, Identity(),
         Identity()},
        {"repel from a line", 1, 1, 0.5f, 3.0f, 0.0f, 1.0f, 0.0f, {1, 1, 1, 1}, TurnY(0.3f, 0, 0.5f, 0),
         Identity()},
        {"attract to a plane", 2, 2, 0.0f, 2.0f, 0.0f, 3.0f, 0.25f, {0.2f, 1, 1, 0.2f}, TurnY(-0.7f, 0, 0, 0.5f),
         Identity()},
        {"repel, affector placed in the system's space", 1, 0, 0.0f, 3.0f, 0.0f, 1.0f, 0.0f, {1, 1, 1, 1},
         TurnY(0, 0, 5, 0), TurnY(0, 0, 5, 0)},
    };
    for (const VelocityCase& c : cases) {
        // A new node for each case, so that no setting carries over from the case before.
        Fwd::ParticleGPUVelocityAffectorNode affector;
        affector.m_velocityMode = c.mode;
        affector.m_falloffShape = c.shape;
        affector.m_innerRadius.SetValue(c.inner);
        affector.m_radius.SetValue(c.radius);
        affector.m_spreadAngle.SetValue(c.spreadDegrees);
        affector.m_velocityAmount.SetValue(c.amount);
        affector.m_randomness.SetValue(c.randomness);
        std::copy(c.life.begin(), c.life.end(), affector.m_lifeEffectCoeffs);
        affector.m_worldMatrix = c.world;
        m_buffers.m_systemTransform = c.system;
        // The kernel adds to this buffer; without the clear each case would also hold the pushes
        // of the earlier ones.
        m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
        affector.ApplyAffector(m_context.get(), &m_buffers);

        Cpu::Velocity reference;
        // Brings the affector into the space the particles are stored in. In the last case both
        // matrices move by 5 along y, so they cancel and the affector sits at the particles'
        // origin; with the world matrix alone it would be 5 units above it.
        reference.world = c.world * Core::MatrixInverse(nullptr, c.system);
        // The radii come from the affector and not from the table, so the reference uses the
        // limits the node puts on them. The hand-worked cases below pin those limits.
        affector.GetRadii(reference.inner, reference.outer);
        reference.spreadRadians = c.spreadDegrees * 0.017453292f;
        reference.scale = c.amount;
        reference.randomness = c.randomness;
        reference.timeDelta = kStep;
        reference.mode = c.mode;
        reference.shape = c.shape;
        reference.life = c.life;
        // The particle's index goes in as well as its position and life, because the random part
        // differs from particle to particle.
        ExpectDisplacements(
            Displacements(),
            [&](const Particle& p, uint32_t i) { return reference.Displacement(p.position, p.remaining, p.lifespan, i); },
            2e-4f, c.name);
        EXPECT_EQ(m_context->m_deltaTime, kStep) << c.name << ": the context's step is restored";
    }
}

// Values worked by hand: the push at the centre, along +Z, by the falloff.
TEST_F(ParticleAffectorGpuTest, VelocityAffectorPushesAsTheRangeAndModeSay)
{
    struct Case {
        const char* name;
        int mode;
        float inner, radius;
        V3 position;
        V3 expected; // amount 2, step 0.5, full life curve
    };
    // Amount 2 times step 0.5 gives a full push of 1, scaled by the falloff between the two radii.
    // At distance 2 between 1 and 3 that is (3 - 2) / (3 - 1) = 0.5. With both radii 0 the outer
    // one becomes 0.001, so 0.0005 is half way too. The repel and attract cases lie inside the
    // inner radius of 3 and get the whole push.
    const Case cases[] = {
        {"directional at the centre moves along +Z", 0, 0.0f, 4.0f, {0, 0, 0}, {0, 0, 1}},
        {"half way through the falloff", 0, 1.0f, 3.0f, {0, 2, 0}, {0, 0, 0.5f}},
        {"beyond the radius", 0, 1.0f, 3.0f, {0, 3.5f, 0}, {0, 0, 0}},
        {"repel outwards", 1, 3.0f, 4.0f, {2, 0, 0}, {1, 0, 0}},
        {"attract inwards", 2, 3.0f, 4.0f, {0, -2, 0}, {0, 1, 0}},
        {"repel at the very centre does nothing", 1, 3.0f, 4.0f, {0, 0, 0}, {0, 0, 0}},
        {"no radius: a hard edge 0.001 beyond the inner radius", 0, 0.0f, 0.0f, {0.0005f, 0, 0}, {0, 0, 0.5f}},
        {"a negative inner radius acts as 0", 0, -2.0f, 2.0f, {1, 0, 0}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        Particle p;
        p.position = c.position;
        // One particle replaces the 200. The loop has no clear of its own, so it counts on Load to
        // start from zero displacement; otherwise the cases that expect no motion would show the
        // push of the one before.
        Load({p});
        Fwd::ParticleGPUVelocityAffectorNode affector;
        affector.m_velocityMode = c.mode;
        affector.m_innerRadius.SetValue(c.inner);
        affector.m_radius.SetValue(c.radius);
        // Without spread the push has no sideways part, so the directional cases can expect
        // exactly +Z.
        affector.m_spreadAngle.SetValue(0.0f);
        affector.m_velocityAmount.SetValue(2.0f);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const V4 d = Displacements()[0];
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(d[a], c.expected[a], 1e-4f) << c.name << " axis " << a;
    }
}

TEST_F(ParticleAffectorGpuTest, OnlyTheSelectedEmittersParticlesMove)
{
    // The numbers are the emitter indices. The particles come from 1 to 3 only, so 70 matches none
    // of them and stands for an index past the 64 that a selection can name.
    AffectorEmitter one(1), two(2), three(3), late(70);
    two.m_flags = 0; // not evaluated this frame: not selected
    struct Case {
        const char* name;
        std::vector<Fwd::ParticleGPUEmitterNode*> linked;
        Fwd::ParticleGPUEmitterNode* owner;
        std::vector<uint32_t> moved;
    };
    // The owner joins the linked emitters and does not replace them: with one linked and three as
    // owner, both move. A linked emitter that was not evaluated is left out while the others still
    // count. If the links name only indices past 63, the affector acts as if it had no links.
    const Case cases[] = {
        {"no links and no owner: every emitter", {}, nullptr, {1, 2, 3}},
        {"one linked emitter", {&three}, nullptr, {3}},
        {"under an emitter that the links do not name", {&one}, &three, {1, 3}},
        {"an emitter not evaluated this frame adds nothing", {&two, &three}, nullptr, {3}},
        {"emitters past 63 only: every emitter", {&late}, nullptr, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Fwd::ParticleGPUVelocityAffectorNode affector;
        // Far beyond the farthest particle, about 5 units out, so a particle that stays still was
        // not selected and is not merely out of range.
        affector.m_radius.SetValue(100.0f);
        for (auto* emitter : c.linked) affector.m_affectedEmitters.AddLink(emitter);
        affector.SetCollected(nullptr, c.owner);
        m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> d = Displacements();
        for (uint32_t i = 0; i < d.size(); ++i) {
            const bool selected =
                std::find(c.moved.begin(), c.moved.end(), m_particles[i].emitter) != c.moved.end();
            // Any motion counts, however small; a particle of an unselected emitter must keep an
            // exact 0 on all three axes.
            const bool moved = std::fabs(d[i][0]) + std::fabs(d[i][1]) + std::fabs(d[i][2]) > 0.0f;
            ASSERT_EQ(moved, selected) << c.name << ": particle " << i << " of emitter " << m_particles[i].emitter;
        }
    }
}

TEST_F(ParticleAffectorGpuTest, VelocityAffectorMovesTrailPointsInPlace)
{
    std::vector<float> points;
    for (const Particle& p : m_particles) points.insert(points.end(), {p.position[0], p.position[1], p.position[2], 1});
    // Four floats to a point, so the stride is 16 bytes: the position, then a fourth value of 1
    // that the pass must leave as it is.
    D3D11::StructuredBuffer* trail = Buffer(points.data(), uint32_t(m_particles.size()), 16);
    Fwd::ParticleGPUVelocityAffectorNode affector;
    affector.m_velocityMode = Fwd::ParticleGPUVelocityAffectorNode::kRepel;
    affector.m_radius.SetValue(3.0f);
    affector.m_velocityAmount.SetValue(2.0f);
    affector.m_worldMatrix = TurnY(0.2f, 0.5f, 0, 0);
    affector.m_lifeEffectCoeffs[0] = 0.0f; // no life curve on trails
    affector.ApplyToTrails(m_context.get(), trail, nullptr);

    Cpu::Velocity reference;
    reference.world = affector.m_worldMatrix;
    affector.GetRadii(reference.inner, reference.outer);
    reference.scale = 2.0f;
    reference.timeDelta = kStep;
    reference.mode = 1;
    const std::vector<V4> moved = ReadStructuredBuffer<V4>(trail);
    for (uint32_t i = 0; i < moved.size(); ++i) {
        // Trail points carry no age, so the reference gets a fixed remaining life and lifespan of
        // 1 for each.
        const V3 d = reference.Displacement(m_particles[i].position, 1, 1, i);
        // The pass writes the moved point itself and not a displacement, so the start position is
        // added to the expected push.
        for (int a = 0; a < 3; ++a) ASSERT_NEAR(moved[i][a], m_particles[i].position[a] + d[a], 2e-4f) << i;
        ASSERT_EQ(moved[i][3], 1.0f);
    }
}

// A linked image plane masks the push by its picture's red channel where
// each particle lies on the plane: the left half of the picture is black,
// the right half white.
TEST_F(ParticleAffectorGpuTest, MaskImageLimitsThePushToItsBrightPart)
{
    // Two rows of black then white, all opaque. Both rows are alike, so the result depends only on
    // where a particle lies across the plane.
    const uint32_t texels[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu};
    Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    ASSERT_TRUE(picture->Create(2, 2, 1, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, texels, 8,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.m_worldMatrix = TurnY(0.0f, 10.0f, 2.0f, 0.0f);
    // Written over the unturned matrix's x scale, so it has to come after TurnY; with a turn, this
    // one element would no longer be the whole scale.
    plane.m_worldMatrix.m[0][0] = 4.0f; // four units wide
    Core::Matrix44 aspect;
    plane.GetAspectScaleMatrix(aspect, picture.Get());
    // The picture's aspect scale applies first, in the plane's own space, and the plane's
    // placement after it. The particles are placed with the same product, so each one lies on the
    // plane at a known spot of the picture.
    const Core::Matrix44 planeToWorld = aspect * plane.m_worldMatrix;
    // On the plane: left quarter, right quarter, and beyond the edges
    // (clamped to the nearest column).
    const float across[] = {-0.5f, 0.5f, -3.0f, 3.0f};
    const bool bright[] = {false, true, false, true};
    std::vector<Particle> particles;
    for (float x : across) {
        Particle p;
        p.position = Cpu::Point({x, 0.0f, 0.0f}, planeToWorld);
        particles.push_back(p);
    }
    Load(particles);
    Fwd::ParticleGPUVelocityAffectorNode affector;
    affector.m_radius.SetValue(100.0f);
    affector.m_spreadAngle.SetValue(0.0f);
    // The plane is declared before the affector and so is destroyed after it; the link does not
    // outlive what it points to.
    affector.m_maskNode.AddLink(&plane);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    // The push is along +Z with a falloff from the affector at the origin out to 100. A particle
    // 10 units away gets 0.5 × (1 - 0.1) = 0.45 under white and 0 under black.
    const std::vector<V4> d = Displacements();
    for (size_t i = 0; i < std::size(across); ++i)
        EXPECT_NEAR(d[i][2], bright[i] ? kStep * (1.0f - Cpu::Length(particles[i].position) / 100.0f) : 0.0f, 2e-3f)
            << "plane x " << across[i];
}

// The 2D field pass adds each texel's push to the velocity target: the
// texel at clip (x, y) stands for the field position (x, y, 0), where the
// field's emitters draw it; the push goes in with y along the rows.
TEST_F(ParticleAffectorGpuTest, VelocityAffectorAddsItsPushToA2DField)
{
    constexpr uint32_t kSide = 8;
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    // Borrowed from the cache and handed back by the unlock at the end of the test.
    D3D11::RenderTarget* field =
        cache.GetRenderTarget(kSide, kSide, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(field, nullptr);
    // A red value other than 0 shows that the pass adds to what the field holds: if it overwrote
    // the target, the 0.25 would be gone.
    field->Clear(0.25f, 0.0f, 0.0f, 0.0f);
    Fwd::ParticleGPUVelocityAffectorNode affector;
    affector.m_velocityMode = Fwd::ParticleGPUVelocityAffectorNode::kRepel;
    // The 8 x 8 texels meet all parts of the falloff. The one at (0.375, 0.125) is about 0.15 from
    // the centre and gets the full push, those between 0.2 and 1.2 a part of it, and the far left
    // corners, about 1.46 away, nothing.
    affector.m_innerRadius.SetValue(0.2f);
    affector.m_radius.SetValue(1.2f);
    affector.m_worldMatrix = TurnY(0.0f, 0.3f, 0.0f, 0.0f);
    affector.ApplyToField2D(m_context.get(), field);

    Cpu::Velocity reference;
    reference.world = affector.m_worldMatrix;
    affector.GetRadii(reference.inner, reference.outer);
    reference.timeDelta = kStep;
    reference.mode = 1;
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), field->GetTexture()->GetTexture());
    ASSERT_EQ(bytes.size(), kSide * kSide * sizeof(V4));
    std::vector<V4> texels(kSide * kSide);
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            // Texel centres in clip space: column 0 is at x = -0.875 and row 0, the top one, at y
            // = 0.875.
            const float clipX = (float(x) + 0.5f) / kSide * 2.0f - 1.0f;
            const float clipY = 1.0f - (float(y) + 0.5f) / kSide * 2.0f;
            // The texel's own field point; y goes into the grid's frame (rows downwards).
            const V3 push = reference.Displacement({clipX, clipY, 0.0f}, 1.0f, 2.0f, 0);
            const V4& t = texels[y * kSide + x];
            EXPECT_NEAR(t[0], 0.25f + push[0], 2e-3f) << x << "," << y;
            EXPECT_NEAR(t[1], -push[1], 2e-3f) << x << "," << y;
            EXPECT_NEAR(t[2], push[2], 2e-3f) << x << "," << y;
        }
    cache.UnlockRenderTarget(field);
}

// The 3D field pass does the same for every slice: slice k stands for the
// field depth 2k / depth - 1.
TEST_F(ParticleAffectorGpuTest, VelocityAffectorAddsItsPushToEverySliceOfA3DField)
{
    constexpr uint32_t kSide = 4, kDepth = 3;
    namespace Gpu = Tessarine::Platform::Gpu;
    Core::Ref<D3D11::VolumeTexture> field(new D3D11::VolumeTexture());
    ASSERT_TRUE(field->CreateWithRenderTargets(kSide, kSide, kDepth, 1, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                               Gpu::FORMAT_R32G32B32A32_FLOAT));
    // The 0.125 in the third component must still be there under the push, in every slice.
    const float start[4] = {0.0f, 0.0f, 0.125f, 0.0f};
    Context()->ClearRenderTargetView(field->GetRenderTargetView(), start);
    Fwd::ParticleGPUVelocityAffectorNode affector;
    affector.m_velocityMode = Fwd::ParticleGPUVelocityAffectorNode::kAttract;
    // Behind the volume: the direction turns slowly across a texel (the
    // rasteriser's small offset of the pixel grid moves nothing then).
    affector.m_radius.SetValue(3.0f);
    // The slices lie at depths -1, -1/3 and 1/3, all in front of the affector at -1.8. The
    // farthest texel is about 2.5 away, within the radius of 3, so every texel gets some push.
    affector.m_worldMatrix = TurnY(0.0f, 0.1f, 0.2f, -1.8f);
    affector.ApplyToField3D(m_context.get(), field.Get());

    Cpu::Velocity reference;
    reference.world = affector.m_worldMatrix;
    affector.GetRadii(reference.inner, reference.outer);
    reference.timeDelta = kStep;
    reference.mode = 2;
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), field->GetTexture(), 0);
    ASSERT_EQ(bytes.size(), kSide * kSide * kDepth * sizeof(V4));
    std::vector<V4> texels(kSide * kSide * kDepth);
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    for (uint32_t z = 0; z < kDepth; ++z)
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const float clipX = (float(x) + 0.5f) / kSide * 2.0f - 1.0f;
                const float clipY = 1.0f - (float(y) + 0.5f) / kSide * 2.0f;
                const float depth = 2.0f * float(z) / kDepth - 1.0f;
                // Here y is turned round on the way in and the push is taken as it comes, whereas
                // the 2D test turns the push. Row 0 has clip y 0.75 and stands for field y -0.75.
                const V3 push = reference.Displacement({clipX, -clipY, depth}, 1.0f, 2.0f, 0);
                // The readback holds the slices one after another, each with its rows in order.
                const V4& t = texels[(z * kSide + y) * kSide + x];
                for (int a = 0; a < 3; ++a)
                    EXPECT_NEAR(t[a], start[a] + push[a], 2e-3f) << x << "," << y << "," << z << " axis " << a;
            }
}

class CurlNoiseGpuTest : public ParticleAffectorGpuTest {
protected:
    // Common settings for the curl tests. It overwrites the radius, the matrix and the context's
    // time, so a test that wants other values sets them after this call.
    void Setup(Fwd::ParticleGPUCurlNoiseAffectorNode& affector)
    {
        affector.m_radius.SetValue(6.0f);
        affector.m_amount.SetValue(20.0f);
        affector.m_noiseSize.SetValue(0.8f);
        affector.m_localMatrix = TurnY(0.3f, 0.25f, 0, 0);
        m_context->m_time = 3.0f;
    }
    // Builds the CPU reference from the affector's current settings, so it must be called once
    // those are final. The flow table is kept in the fixture and filled afresh by each call, so an
    // earlier reference should not be used after a later one is made.
    Cpu::Curl Reference(const Fwd::ParticleGPUCurlNoiseAffectorNode& affector)
    {
        affector.FillFlowNoise(m_flow);
        Cpu::Curl reference;
        reference.flow = m_flow;
        reference.world = affector.m_localMatrix;
        reference.turn = Identity();
        reference.radius = affector.m_radius.GetValue();
        reference.noiseScale = affector.GetNoiseScale();
        reference.amount = affector.GetAmount();
        // The simulation speed stretches the step: at 1.7 the reference moves by 0.85 and not 0.5.
        reference.timeDelta = kStep * affector.m_simulationSpeed.GetValue();
        reference.randomness = affector.m_randomness.GetValue();
        return reference;
    }
    float m_flow[256 * 16] = {};
};

TEST_F(CurlNoiseGpuTest, CurlNoiseMatchesTheReferenceAndRepeatsForTheSameTime)
{
    struct Case {
        const char* name;
        float speed, randomness;
        int normalise;
    };
    const Case cases[] = {
        {"plain", 1.0f, 0.0f, 0},
        {"faster, randomised sampling", 1.7f, 0.4f, 0},
        {"normalised amount", 1.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        // The caller passes the affector in so that the reference can be read from the same node
        // after the run. The clear keeps the second run from adding to the first.
        auto run = [&](Fwd::ParticleGPUCurlNoiseAffectorNode& affector) {
            Setup(affector);
            affector.m_simulationSpeed.SetValue(c.speed);
            affector.m_randomness.SetValue(c.randomness);
            affector.m_normaliseNoiseParameters = c.normalise;
            m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
            affector.ApplyAffector(m_context.get(), &m_buffers);
            return Displacements();
        };
        Fwd::ParticleGPUCurlNoiseAffectorNode affector;
        const std::vector<V4> first = run(affector);
        const Cpu::Curl reference = Reference(affector);
        // The flow has real strength here, or the comparison proves little.
        float largest = 0.0f;
        for (const V4& d : first) largest = std::max(largest, Cpu::Length({d[0], d[1], d[2]}));
        EXPECT_GT(largest, 0.01f) << c.name;
        // The tolerance grows with the largest displacement: 0.002 up to a length of 1, then 0.2%
        // of it, so a strong flow is not held to an absolute error that floats cannot keep.
        ExpectDisplacements(
            first,
            [&](const Particle& p, uint32_t i) { return reference.Displacement(p.position, p.remaining, p.lifespan, i); },
            2e-3f * std::max(largest, 1.0f), c.name);

        // A second affector of the same settings at the same time moves
        // every particle exactly alike.
        Fwd::ParticleGPUCurlNoiseAffectorNode again;
        // Compared for exact equality, unlike the check against the CPU: the same kernel with the
        // same input must give the same bits, so nothing may depend on the node itself or on an
        // earlier run.
        const std::vector<V4> second = run(again);
        for (uint32_t i = 0; i < first.size(); ++i)
            for (int a = 0; a < 3; ++a) ASSERT_EQ(first[i][a], second[i][a]) << c.name << ": particle " << i;
        EXPECT_EQ(m_context->m_time, 3.0f) << c.name << ": the context's time is restored";
        EXPECT_EQ(m_context->m_deltaTime, kStep) << c.name;
    }
}

// The flow is a curl: sampled on a small stencil its divergence is tiny
// beside the size of its derivatives (with a range so wide that its
// falloff, which does have a gradient, changes nothing here). The flow is
// the affector's own, unturned: the affector is only moved.
TEST_F(CurlNoiseGpuTest, CurlNoiseFlowHasNoDivergence)
{
    const float h = 0.01f;
    const V3 centres[] = {{0.3f, -0.2f, 0.5f}, {-1.1f, 0.7f, 0.2f}, {0.9f, 1.3f, -0.8f}, {-0.4f, -1.2f, 1.0f}};
    // Six particles to a centre: for each axis the one moved by +h, then the one moved by -h. The
    // loop that reads them back relies on this order.
    std::vector<Particle> stencil;
    for (const V3& c : centres)
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {1.0f, -1.0f}) {
                Particle p;
                p.position = c;
                p.position[axis] += sign * h;
                stencil.push_back(p);
            }
    Load(stencil);
    Fwd::ParticleGPUCurlNoiseAffectorNode affector;
    Setup(affector);
    affector.m_radius.SetValue(10000.0f);
    affector.m_localMatrix = TurnY(0.0f, 0.25f, -0.5f, 0.1f);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> d = Displacements();
    for (size_t c = 0; c < std::size(centres); ++c) {
        float divergence = 0.0f, derivatives = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            // Centre 2, axis 1 finds its pair at 2 × 6 + 1 × 2 = 14 and 15.
            const V4& plus = d[c * 6 + axis * 2];
            const V4& minus = d[c * 6 + axis * 2 + 1];
            // Central differences. The divergence adds only the change of each component along its
            // own axis, with signs, so the parts can cancel; the yardstick adds the sizes of all
            // nine changes, which cannot.
            divergence += (plus[axis] - minus[axis]) / (2 * h);
            for (int k = 0; k < 3; ++k) derivatives += std::fabs(plus[k] - minus[k]) / (2 * h);
        }
        // A flow that stands still would have no divergence either, so the stencil must first show
        // real change.
        EXPECT_GT(derivatives, 0.01f) << "centre " << c;
        EXPECT_LT(std::fabs(divergence), 0.02f * derivatives) << "centre " << c;
    }
}

TEST_F(CurlNoiseGpuTest, CurlNoiseLeavesParticlesAloneWhereItMustNot)
{
    struct Case {
        const char* name;
        float speed, radius, remaining, lifespan;
        V4 life;
    };
    // Each row changes one thing from a setting that would move the particle: speed 1, radius 6,
    // half of its life left and a full life curve. Just born means that all of the lifespan is
    // left.
    const Case cases[] = {
        {"speed 0 stops the motion", 0.0f, 6.0f, 1.0f, 2.0f, {1, 1, 1, 1}},
        {"radius 0 reaches nothing", 1.0f, 0.0f, 1.0f, 2.0f, {1, 1, 1, 1}},
        {"just born", 1.0f, 6.0f, 2.0f, 2.0f, {1, 1, 1, 1}},
        {"about to die", 1.0f, 6.0f, 0.0015f, 2.0f, {1, 1, 1, 1}},
        {"life curve near 0", 1.0f, 6.0f, 1.0f, 2.0f, {0.0005f, 0.0005f, 0.0005f, 0.0005f}},
    };
    for (const Case& c : cases) {
        Particle p;
        // Close to the affector's centre at x = 0.25, so distance is not what keeps it still,
        // except in the case with radius 0.
        p.position = {0.3f, 0.2f, -0.1f};
        p.remaining = c.remaining;
        p.lifespan = c.lifespan;
        Load({p, p});
        Fwd::ParticleGPUCurlNoiseAffectorNode affector;
        Setup(affector);
        affector.m_simulationSpeed.SetValue(c.speed);
        affector.m_radius.SetValue(c.radius);
        std::copy(c.life.begin(), c.life.end(), affector.m_lifeEffectCoeffs);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        for (const V4& d : Displacements())
            for (int a = 0; a < 3; ++a) EXPECT_EQ(d[a], 0.0f) << c.name;
    }
}

// Each row of a dispatch holds at most 65535 groups of 64; bigger counts
// fold into more rows, and every slot is still covered.
TEST(ParticleAffectorDispatchTest, GroupsFoldIntoRowsAndCoverEverySlot)
{
    struct Case {
        uint32_t capacity, groups, rows;
    };
    // The rows double until one row fits the limit. 65535 × 64 + 1 slots need 65536 groups, one
    // too many, so two rows of 32768. 16777216 slots need 262144 groups: four rows would still
    // hold 65536 each, hence eight of 32768. An odd count rounds up: 65537 groups become two rows
    // of 32769, with one group to spare. Capacity 0 gives no groups but still one row.
    const Case cases[] = {
        {0, 0, 1},          {1, 1, 1},           {64, 1, 1},           {65, 2, 1},
        {65535u * 64, 65535, 1}, {65535u * 64 + 1, 32768, 2}, {65537u * 64, 32769, 2}, {16777216u, 32768, 8},
    };
    for (const Case& c : cases) {
        uint32_t groups = 0, rows = 0;
        Fwd::ParticleGPUAffectorNode::GetDispatchSize(c.capacity, groups, rows);
        EXPECT_EQ(groups, c.groups) << c.capacity;
        EXPECT_EQ(rows, c.rows) << c.capacity;
        EXPECT_LE(groups, 65535u) << c.capacity;
        // Multiplied in 64 bits, so the product cannot wrap round and look too small.
        EXPECT_GE(uint64_t(groups) * rows * 64, c.capacity) << c.capacity;
    }
}

} // namespace

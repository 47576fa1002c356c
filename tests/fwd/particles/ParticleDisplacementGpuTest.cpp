// The particle displacement nodes and the particle modulator over small
// sets of particles whose buffers the tests fill directly. The offsets the
// displacement kernels leave in the displacement buffer (four halves a
// particle) and the pushes a modulated velocity affector adds are compared
// with CPU evaluations of the same rules (ParticleAffectorReference.h),
// over tables of colour modes, blend modes, mappings and sources.

#include "FwdTestSupport.h"
#include "ParticleAffectorReference.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUModulatorNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace Cpu = TessTest::AffectorReference;

namespace {

namespace Core = Tessarine::Core;
namespace Gpu = Tessarine::Platform::Gpu;
using Cpu::V3;
using Cpu::V4;

// One particle as the tests describe it; Load spreads the fields over the separate GPU buffers.
// The member defaults let a test give a position alone, as in {{0, 0, z}}, and get a particle of
// emitter 1 with 1 of its 2 seconds of life left and no starting offset.
struct DisplacementParticle {
    V3 position;
    V3 velocity{0, 0, 0};
    float remaining = 1.0f;
    float lifespan = 2.0f;
    uint32_t emitter = 1;
    V4 offset{0, 0, 0, 0}; // the displacement already in the buffer
};

// Builds scale, then a turn about y, then a move, for row vectors: the rows are the images of the
// local axes and the fourth row is the translation. The local z axis lands on (sin, 0, cos) times
// the scale, so a quarter turn sends it along world +x.
Core::Matrix44 DisplacementPlacement(float turnY, float scale, float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetIdentity();
    m.m[0][0] = std::cos(turnY) * scale;
    m.m[0][2] = -std::sin(turnY) * scale;
    m.m[1][1] = scale;
    m.m[2][0] = std::sin(turnY) * scale;
    m.m[2][2] = std::cos(turnY) * scale;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The offsets the tests start from (the fourth half must survive).
const V4 kDisplacementStarts[4] = {
        {0, 0, 0, 0.75f}, {0.5f, -0.25f, 1.0f, 0.75f}, {-1.0f, 2.0f, 0.125f, 0.75f}, {0.3f, 0.3f, -0.6f, 0.75f}};

// An emitter that is nothing but an index and a flag, so that the selection of particles by
// emitter can be tested without emitting. The index has to equal the emitter number the test
// writes into the particle properties.
class DisplacementTestEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    explicit DisplacementTestEmitter(uint32_t index)
    {
        m_materialIndex = index;
        m_flags = 1; // evaluated this frame
    }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

class ParticleDisplacementGpuTest : public FwdGpuFixture {
protected:
    // The world matrix starts as the identity so that a test can tell whether a node put it back
    // after changing it. The step goes into both the context and the buffer set and has to agree
    // in the two.
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_world.SetIdentity();
        m_context->m_deltaTime = 0.5f;
        m_buffers.m_stepDelta = 0.5f;
    }
    // Drops the buffers before the base fixture tears down, so none of the references held here
    // outlives it.
    void TearDown() override
    {
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }

    // Creates a buffer of count elements of size bytes from data. The raw pointer it returns stays
    // valid because m_owned keeps a reference until TearDown; buffers from earlier Load calls
    // therefore stay alive as well. A failed creation is reported with EXPECT, since ASSERT cannot
    // be used in a function that returns a value.
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    // Puts two half floats in one word, the first in the low 16 bits. Pack(0.5, 1.0) gives
    // 0x3C003800, from 0x3800 and 0x3C00.
    static uint32_t Pack(float low, float high)
    {
        return uint32_t(Core::FloatToHalf(low)) | (uint32_t(Core::FloatToHalf(high)) << 16);
    }

    // Fills a fresh set of buffers from the particles and keeps the particles as the CPU side's
    // input. The kernels write their results in place, so a test that runs several cases calls
    // this before each one; otherwise a case would start from the offsets of the one before.
    void Load(const std::vector<DisplacementParticle>& particles)
    {
        m_particles = particles;
        const uint32_t n = uint32_t(particles.size());
        // Four floats a particle, to match the 16-byte elements of the affector velocity buffer,
        // which starts with no push.
        std::vector<float> positions, velocities, zeros(n * 4, 0.0f);
        std::vector<uint32_t> offsets;
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(n);
        for (uint32_t i = 0; i < n; ++i) {
            const DisplacementParticle& p = particles[i];
            positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2], p.remaining});
            velocities.insert(velocities.end(), {p.velocity[0], p.velocity[1], p.velocity[2], p.lifespan});
            // x shares a word with z, and y with w, the order Offsets undoes. The start (0.5,
            // -0.25, 1.0, 0.75) becomes the words (0.5, 1.0) and (-0.25, 0.75).
            offsets.insert(offsets.end(), {Pack(p.offset[0], p.offset[2]), Pack(p.offset[1], p.offset[3])});
            properties[i] = {p.emitter, 0, 0, 0};
        }
        m_buffers.m_positionLife = Buffer(positions.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
        m_buffers.m_property = Buffer(properties.data(), n, 16);
        m_buffers.m_affectorVelocity = Buffer(zeros.data(), n, 16);
        m_buffers.m_displacement = Buffer(offsets.data(), n, 8);
        m_buffers.m_particleCount = n;
    }

    // The displacement buffer unpacked: x | z << 16, y | w << 16.
    std::vector<V4> Offsets()
    {
        const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(m_buffers.m_displacement);
        std::vector<V4> out;
        // Two words make one particle. Testing i + 1 against the size, instead of i against size()
        // - 1, keeps the unsigned arithmetic from wrapping when the buffer reads back empty.
        for (size_t i = 0; i + 1 < words.size(); i += 2)
            out.push_back(
                    {Core::HalfToFloat(uint16_t(words[i] & 0xFFFF)), Core::HalfToFloat(uint16_t(words[i + 1] & 0xFFFF)),
                     Core::HalfToFloat(uint16_t(words[i] >> 16)), Core::HalfToFloat(uint16_t(words[i + 1] >> 16))});
        return out;
    }

    // Half-float storage: within 1e-3 relative (and 1e-3 near zero).
    template <class Expected>
    void ExpectOffsets(Expected expected, const char* what)
    {
        const std::vector<V4> actual = Offsets();
        // The loop indexes m_particles by the same i, so a length mismatch has to stop the check
        // here.
        ASSERT_EQ(actual.size(), m_particles.size()) << what;
        for (uint32_t i = 0; i < actual.size(); ++i) {
            // The callback receives the particle as it was loaded, including its starting offset,
            // and so can work out the result from the state before the kernel ran.
            const V3 e = expected(m_particles[i], i);
            // Halves between 1 and 2 are about 0.001 apart, so an absolute bound alone would be
            // too tight for larger offsets. An expected 2.0 is allowed 0.002, an expected 0.1 is
            // allowed 0.001.
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(actual[i][c], e[c], 1e-3f * std::max(1.0f, std::fabs(e[c])))
                        << what << ": particle " << i << " axis " << c;
            // Compared exactly: the values the tests put there, 0 and 0.75, are representable as
            // halves, so a round trip changes nothing and a difference means that the kernel wrote
            // the fourth half.
            ASSERT_EQ(actual[i][3], m_particles[i].offset[3]) << what << ": the fourth half stays, particle " << i;
        }
    }

    // Creates a texture from data whose rows are pitch bytes apart: 8 for two BGRA texels, 64 * 4
    // for a row of 64 floats. The tests hold the returned reference in a local while a plane uses
    // the raw pointer.
    Core::Ref<D3D11::Texture> MakeTexture(uint32_t w, uint32_t h, Gpu::Format format, const void* data, uint32_t pitch)
    {
        Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        EXPECT_TRUE(texture->Create(w, h, 1, format, false, data, pitch, Gpu::Format(0), false, Gpu::Format(0)));
        return texture;
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    // The particles as last loaded. Nothing the GPU does is copied back here, which is what makes
    // them usable as the input of the CPU evaluation.
    std::vector<DisplacementParticle> m_particles;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// ---- displace to shape

TEST_F(ParticleDisplacementGpuTest, DisplaceToShapeMovesParticlesTowardsTheSphereAsTheReferenceSays)
{
    std::vector<DisplacementParticle> particles;
    for (uint32_t i = 0; i < 128; ++i) {
        DisplacementParticle p;
        const float t = float(i);
        // Steps that differ per axis scatter the particles through a box of 6 by 4 by 6 around the
        // origin without a random source. For i = 20, x is fmod(7.4, 6) - 3 = -1.6.
        p.position = {std::fmod(t * 0.37f, 6.0f) - 3.0f, std::fmod(t * 0.53f, 4.0f) - 2.0f,
                      std::fmod(t * 0.71f, 6.0f) - 3.0f};
        p.offset = kDisplacementStarts[i % 4];
        // Emitters 1 to 3 are mixed in although the node has no link: without a selection the
        // expected values treat them alike.
        p.emitter = 1 + i % 3;
        particles.push_back(p);
    }
    // One setting of the node together with the system transform it runs under. The expected value
    // does not depend on the shape, which is the point of the case that sets it to 2.
    struct Case {
        const char* name;
        float scaleX, scaleY, blend;
        Core::Matrix44 world, system;
        int32_t shape;
    };
    const Core::Matrix44 identity = DisplacementPlacement(0, 1, 0, 0, 0);
    const Case cases[] = {
            {"unit sphere at the origin", 1, 1, 1, identity, identity, 0},
            {"half way, turned, scaled and moved", 0.7f, 1.3f, 0.5f, DisplacementPlacement(0.6f, 2, 1, -0.5f, 2),
             identity, 0},
            {"no blend leaves the offsets", 1, 1, 0, DisplacementPlacement(0.3f, 1, 4, 0, 0), identity, 0},
            {"latitude scale 0 keeps the equator", 1, 0, 1, identity, identity, 0},
            {"the other shapes map the sphere too", 1, 1, 1, DisplacementPlacement(0, 1.5f, 0, 1, 0), identity, 2},
            {"placed in the system's space", 1, 1, 0.8f, DisplacementPlacement(0, 1, 3, 0, 0),
             DisplacementPlacement(0.5f, 1, 2, 0, 0), 0},
    };
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUMappingDisplacementNode node;
        node.m_mappingScaleX.SetValue(c.scaleX);
        node.m_mappingScaleY.SetValue(c.scaleY);
        node.m_blendAmount.SetValue(c.blend);
        node.m_mappingShape = c.shape;
        node.m_worldMatrix = c.world;
        // The buffer set lives through the whole loop and Load does not touch this matrix, so each
        // case sets it, identity included.
        m_buffers.m_systemTransform = c.system;
        node.Displace(m_context.get(), &m_buffers);
        // Takes the node's local space into the system's space. In the last case the node stands 1
        // along x from a system turned by 0.5, so its translation there is (cos 0.5, 0, sin 0.5),
        // about (0.878, 0, 0.479). With an identity system this is the node's world matrix itself.
        const Core::Matrix44 placed = c.world * Core::MatrixInverse(nullptr, c.system);
        ExpectOffsets(
                [&](const DisplacementParticle& p, uint32_t) {
                    return Cpu::MappingDisplacement(p.position, {p.offset[0], p.offset[1], p.offset[2]}, c.scaleX,
                                                    c.scaleY, c.blend, placed);
                },
                c.name);
        // A tolerance of 0 asks for the exact value from SetUp. The cases whose node is moved
        // along x, by 1, 4 and 3, are the ones that would show a world matrix left behind.
        EXPECT_NEAR(m_context->m_world.m[3][0], 0.0f, 0.0f) << c.name << ": the context's world is restored";
    }
}

// Hand-worked: with scales (1, 1) and full blend a particle at (0, 0, z)
// is drawn at the node's position plus its local z axis, whatever its z.
TEST_F(ParticleDisplacementGpuTest, DisplaceToShapeDrawsTheAxisParticleAtTheTipOfTheNodesZAxis)
{
    std::vector<DisplacementParticle> particles;
    // Points on both sides of the origin and the origin itself, where no direction is defined,
    // have to reach the same tip.
    for (float z : {-2.0f, 0.0f, 0.5f, 3.0f}) particles.push_back({{0, 0, z}});
    Load(particles);
    Fwd::ParticleGPUMappingDisplacementNode node;
    // The node stands at (1, 2, 3) with local z along +x, so the tip is (2, 2, 3).
    node.m_worldMatrix = DisplacementPlacement(1.5707964f, 1, 1, 2, 3); // local z along world +x
    node.Displace(m_context.get(), &m_buffers);
    const std::vector<V4> d = Offsets();
    for (size_t i = 0; i < particles.size(); ++i) {
        // The offset is added to the simulated position, which stays as it was. For z = -2 the
        // kernel has to store (2, 2, 5), for z = 3 it has to store (2, 2, 0).
        const V3 drawn = {particles[i].position[0] + d[i][0], particles[i].position[1] + d[i][1],
                          particles[i].position[2] + d[i][2]};
        EXPECT_NEAR(drawn[0], 2.0f, 2e-3f) << i;
        EXPECT_NEAR(drawn[1], 2.0f, 2e-3f) << i;
        // The z offsets reach 5, where halves are about 0.0039 apart, twice the spacing at the x
        // and y offsets of 2; hence the wider tolerance.
        EXPECT_NEAR(drawn[2], 3.0f, 4e-3f) << i;
    }
}

// Only the particles of the linked emitters move; the others keep theirs.
TEST_F(ParticleDisplacementGpuTest, DisplacementActsOnTheSelectedEmittersOnly)
{
    std::vector<DisplacementParticle> particles;
    for (uint32_t i = 0; i < 96; ++i) {
        DisplacementParticle p;
        p.position = {float(i % 8) * 0.4f - 1.6f, float(i / 8) * 0.3f - 1.8f, 0.5f};
        p.offset = kDisplacementStarts[i % 4];
        // A third of the particles belongs to each of the emitters 2, 1 and 40. Emitter 1 is
        // linked in neither run, so its particles have to stay put in both. Number 40 is bit 8 of
        // the second 32-bit word.
        p.emitter = i % 3 == 0 ? 2 : (i % 3 == 1 ? 1 : 40); // 40: the high word of the mask
        particles.push_back(p);
    }
    DisplacementTestEmitter second(2), fortieth(40);
    for (DisplacementTestEmitter* linked : {&second, &fortieth}) {
        Load(particles);
        Fwd::ParticleGPUMappingDisplacementNode node;
        node.m_mappingScaleY.SetValue(0.0f);
        node.m_affectedEmitters.AddLink(linked);
        node.Displace(m_context.get(), &m_buffers);
        const uint32_t selected = linked->GetMaterialIndex();
        ExpectOffsets(
                [&](const DisplacementParticle& p, uint32_t) {
                    const V3 start = {p.offset[0], p.offset[1], p.offset[2]};
                    // The starting offsets are mostly not zero, so a kernel that cleared the
                    // particles it should skip would fail here as well as one that moved them.
                    return p.emitter == selected
                                   ? Cpu::MappingDisplacement(p.position, start, 1, 0, 1, Core::Matrix44())
                                   : start;
                },
                selected == 2 ? "emitter 2" : "emitter 40");
    }
}

// The system gathers its displacement nodes in walk order, each with the
// emitter above it, and runs them in that order on the same buffer: a
// sphere mapping below emitter 1, then a white image multiplying every
// offset by (0, 0, 0.9999).
TEST_F(ParticleDisplacementGpuTest, TheSystemRunsItsDisplacementNodesInWalkOrder)
{
    // Half the particles belong to emitter 1 and half to emitter 2, and they start without an
    // offset, so whatever is found at the end comes from the two nodes.
    std::vector<DisplacementParticle> particles;
    for (uint32_t i = 0; i < 64; ++i) {
        DisplacementParticle p;
        p.position = {float(i % 8) * 0.3f - 1.0f, float(i / 8) * 0.3f - 1.0f, 0.25f};
        p.emitter = 1 + i % 2;
        particles.push_back(p);
    }
    Load(particles);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Core::Ref<D3D11::Texture> picture = MakeTexture(2, 2, Gpu::FORMAT_B8G8R8A8_UNORM, white, 8);
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.SetEndTime(100000);

    Fwd::ParticleGPUNode system;
    DisplacementTestEmitter emitter(1);
    Fwd::ParticleGPUMappingDisplacementNode mapping;
    mapping.m_mappingScaleY.SetValue(0.0f);
    Fwd::ParticleGPUImageDisplacementNode image;
    image.m_imageNode.AddLink(&plane);
    // The nodes need a time range that covers the context's time, just as the plane does.
    for (Tessarine::Scenegraph::BaseNode* node :
         std::initializer_list<Tessarine::Scenegraph::BaseNode*>{&emitter, &mapping, &image})
        node->SetEndTime(100000);
    system.AddChild(&emitter);
    emitter.AddChild(&mapping);
    system.AddChild(&image);
    // The list read below is the one gathered here, so the tree has to be complete before this
    // call.
    system.CollectNodes();
    const auto& listed = system.GetDisplacementNodes();
    ASSERT_EQ(listed.GetCount(), 2);
    EXPECT_EQ(listed[0], &mapping);
    EXPECT_EQ(listed[1], &image);
    // The mapping sits below the emitter and gets it as owner, which limits it to that emitter's
    // particles. The image node hangs directly from the system, has no owner and acts on both
    // emitters.
    EXPECT_EQ(mapping.GetOwnerEmitter(), &emitter);
    EXPECT_EQ(image.GetOwnerEmitter(), nullptr);

    system.RunDisplacementNodes(m_context.get(), nullptr, &m_buffers);
    ExpectOffsets(
            [&](const DisplacementParticle& p, uint32_t) {
                // The mapping passes these particles by, and multiplying their zero offset leaves
                // zero.
                if (p.emitter != 1) return V3{0, 0, 0};
                const V3 mapped = Cpu::MappingDisplacement(p.position, {0, 0, 0}, 1, 0, 1, Core::Matrix44());
                // The multiply wipes x and y and scales z. In the opposite order it would act on
                // zeros and the mapping's x and y would survive, so this value shows the order as
                // well as the two results.
                return V3{0, 0, mapped[2] * 0.9999f};
            },
            "mapping, then multiply");
    // The nodes are locals and are destroyed in reverse order, children before the system. Taking
    // them out of the tree first leaves no parent with a pointer to a destroyed child.
    emitter.RemoveChild(&mapping);
    system.RemoveChild(&emitter);
    system.RemoveChild(&image);
}

// ---- image displacement

struct ImageDisplacementTexel {
    // The member order is the byte order of FORMAT_B8G8R8A8_UNORM, so the vector can be uploaded
    // as it stands, 4 bytes a texel and 16 a row.
    uint8_t b, g, r, a;
};

// A 4 x 4 picture of distinct colours and alphas.
std::vector<ImageDisplacementTexel> ImageDisplacementPicture()
{
    // The factors keep the channels inside a byte: the largest values, at x = y = 3, are blue 160,
    // green 210, red 200 and alpha 175. Texel (3, 2) is red 200, green 150, blue 135, alpha 130.
    std::vector<ImageDisplacementTexel> texels;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            texels.push_back(
                    {uint8_t((x + y) * 25 + 10), uint8_t(y * 60 + 30), uint8_t(x * 60 + 20), uint8_t(x * y * 15 + 40)});
    return texels;
}

// Gives a texel as red, green, blue, alpha in 0 to 1. Coordinates outside the picture are clamped
// to its edge, so the neighbour at x = -1 is texel 0; the slopes at the border rely on this.
V4 ImageDisplacementColour(const std::vector<ImageDisplacementTexel>& texels, int x, int y)
{
    const ImageDisplacementTexel& t = texels[std::clamp(y, 0, 3) * 4 + std::clamp(x, 0, 3)];
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

TEST_F(ParticleDisplacementGpuTest, ImageDisplacementMatchesTheReferenceInEveryColourAndBlendMode)
{
    const std::vector<ImageDisplacementTexel> texels = ImageDisplacementPicture();
    Core::Ref<D3D11::Texture> picture = MakeTexture(4, 4, Gpu::FORMAT_B8G8R8A8_UNORM, texels.data(), 16);
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.SetEndTime(100000); // in range at the context's time
    plane.m_worldMatrix = DisplacementPlacement(0.4f, 3, 1, 0.5f, -1);
    Core::Matrix44 mapping;
    // Yields the picture and also fills in the mapping that places the particles below. Without a
    // picture the comparisons would mean nothing, hence the ASSERT.
    ASSERT_NE(Fwd::ImageNodeInput::YieldOf(&plane, &mapping, m_context.get()), nullptr);

    // Particles at the 16 texel centres, at four depths, each with its
    // own starting offset.
    std::vector<DisplacementParticle> particles;
    std::vector<std::pair<int, int>> texelOf;
    for (uint32_t i = 0; i < 64; ++i) {
        const int x = int(i % 4), y = int((i / 4) % 4);
        // Four layers at depths -1.5, -0.5, 0.5 and 1.5. The expected value ignores the depth, so
        // the picture has to act along its whole normal.
        const float depth = float(i / 16) - 1.5f;
        DisplacementParticle p;
        // Turns a texel centre into the plane's -1 to 1 square and then into world space. Texel
        // (0, 0) is at (-0.75, 0.75): y is flipped because row 0 is the top of the picture.
        p.position = Cpu::Point({(x + 0.5f) * 0.5f - 1.0f, 1.0f - (y + 0.5f) * 0.5f, depth}, mapping);
        // i % 4 is also the texel column. Adding the layer number shifts the starts from layer to
        // layer, so a column is not tied to one starting offset.
        p.offset = kDisplacementStarts[(i / 16 + i) % 4];
        particles.push_back(p);
        texelOf.push_back({x, y});
    }
    // The plain mean of the three channels, with the weight 0.33333 in place of 1 / 3. The
    // expected slopes are differences of this value.
    auto luminance = [&](int x, int y) {
        const V4 c = ImageDisplacementColour(texels, x, y);
        return 0.33333f * (c[0] + c[1] + c[2]);
    };
    // The 36 pairs of modes include 9, which lies apart from the run 0 to 4, so the handling of
    // such a number is compared too.
    for (int colourMode : {0, 1, 2, 3, 4, 9})
        for (int blendMode : {0, 1, 2, 3, 4, 9}) {
            Load(particles);
            Fwd::ParticleGPUImageDisplacementNode node;
            node.m_imageNode.AddLink(&plane);
            node.m_displaceColourMode = colourMode;
            node.m_colourBlendMode = blendMode;
            node.m_blendAmount.SetValue(0.7f);
            node.Displace(m_context.get(), &m_buffers);
            const std::string name =
                    "colour mode " + std::to_string(colourMode) + ", blend mode " + std::to_string(blendMode);
            ExpectOffsets(
                    [&](const DisplacementParticle& p, uint32_t i) {
                        const auto [x, y] = texelOf[i];
                        const V4 image = ImageDisplacementColour(texels, x, y);
                        // The slopes are the right neighbour minus the left and the lower minus
                        // the upper, not halved. At a border the clamp makes one of the two the
                        // texel itself.
                        const V3 d = Cpu::ImageDisplacementOffset(colourMode, image,
                                                                  luminance(x + 1, y) - luminance(x - 1, y),
                                                                  luminance(x, y + 1) - luminance(x, y - 1));
                        return Cpu::BlendDisplacement(blendMode, {p.offset[0], p.offset[1], p.offset[2]}, d, image[3],
                                                      0.7f);
                    },
                    name.c_str());
        }
}

// After the buffer is cleared, multiply gives nothing; a white image in
// luminance mode added at full strength pushes by 0.9999 along z; without
// a picture the node writes nothing.
TEST_F(ParticleDisplacementGpuTest, ImageDisplacementOfAWhiteImageAndWithoutOne)
{
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Core::Ref<D3D11::Texture> picture = MakeTexture(2, 2, Gpu::FORMAT_B8G8R8A8_UNORM, white, 8);
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.SetEndTime(100000); // in range at the context's time
    std::vector<DisplacementParticle> particles;
    // The positions fall anywhere on the picture, which does not matter when the texels are alike.
    // The starting offsets are zero, as after a clear.
    for (uint32_t i = 0; i < 64; ++i) particles.push_back({{float(i % 8) * 0.25f - 1, float(i / 8) * 0.25f - 1, 0}});
    struct Case {
        const char* name;
        bool linked;
        int blendMode;
        float z;
    };
    // The last row uses the add mode on purpose: with a picture it would give 0.9999, so a zero
    // there means that the node did nothing.
    const Case cases[] = {
            {"multiply after the clear", true, 0, 0.0f},
            {"add a white image", true, 1, 0.9999f},
            {"no image: nothing written", false, 1, 0.0f},
    };
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUImageDisplacementNode node;
        if (c.linked) node.m_imageNode.AddLink(&plane);
        node.m_colourBlendMode = c.blendMode;
        node.Displace(m_context.get(), &m_buffers);
        ExpectOffsets([&](const DisplacementParticle&, uint32_t) { return V3{0, 0, c.z}; }, c.name);
    }
}

// ---- the modulator on a velocity affector

// A 64 x 64 float picture whose red channel ramps along u (or v) from
// texel centre to texel centre: linear filtering reads back the
// coordinate itself away from the wrapping edge.
std::vector<float> ModulatorRamp(bool alongU)
{
    // Texel x holds (x + 0.5) / 64, the coordinate of its own centre: texel 16 holds 0.2578. The
    // values run from 0.0078 to 0.9922.
    std::vector<float> texels(64 * 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) texels[y * 64 + x] = (float(alongU ? x : y) + 0.5f) / 64.0f;
    return texels;
}

// The fractional part taken downwards, so that negative coordinates wrap like a repeating texture:
// -0.25 gives 0.75, 1.25 gives 0.25.
float ModulatorWrap(float t) { return t - std::floor(t); }

TEST_F(ParticleDisplacementGpuTest, ModulatorScalesTheAffectorByTheImageAtEachParticle)
{
    std::vector<DisplacementParticle> particles;
    for (uint32_t i = 0; i < 200; ++i) {
        DisplacementParticle p;
        const float t = float(i);
        p.position = {std::fmod(t * 0.37f, 3.0f) - 1.5f, std::fmod(t * 0.53f, 2.6f) - 1.3f,
                      std::fmod(t * 0.71f, 3.0f) - 1.5f};
        p.velocity = {std::fmod(t * 0.29f, 2.0f) - 1.0f, std::fmod(t * 0.61f, 2.0f) - 1.0f,
                      std::fmod(t * 0.43f, 2.0f) - 1.0f};
        p.lifespan = 1.0f + float(i % 5) * 0.3f;
        // The remaining share of the life runs from 0.05 to 0.95, so no particle is dead and none
        // is exactly at the start or end of its life. The factor 7 keeps it out of step with the
        // particle order.
        p.remaining = p.lifespan * (0.05f + 0.9f * float((i * 7) % 11) / 10.0f);
        particles.push_back(p);
    }
    Load(particles);
    Fwd::ParticleGPUVelocityAffectorNode affector;
    // The particles are within about 2.5 of the origin, far inside this radius, so the falloff
    // leaves a push that can be compared.
    affector.m_radius.SetValue(100.0f);
    affector.m_spreadAngle.SetValue(0.0f);
    // The run without a modulator is the yardstick: the later runs are expected to be this push
    // times a factor.
    affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> unmodulated = ReadStructuredBuffer<V4>(m_buffers.m_affectorVelocity);

    const Core::Matrix44 placements[] = {DisplacementPlacement(0, 1, 0, 0, 0),
                                         DisplacementPlacement(0.5f, 1.6f, 0.3f, -0.2f, 0.4f)};
    for (bool alongU : {true, false}) {
        const std::vector<float> ramp = ModulatorRamp(alongU);
        Core::Ref<D3D11::Texture> picture = MakeTexture(64, 64, Gpu::FORMAT_R32_FLOAT, ramp.data(), 64 * 4);
        Fwd::ImagePlaneNode plane;
        plane.SetOwnTexture(picture.Get());
        plane.SetEndTime(100000); // in range at the context's time
        for (uint32_t source = 0; source < 4; ++source)
            for (uint32_t mapping = 0; mapping < 3; ++mapping) {
                const std::string name = std::string(alongU ? "u" : "v") + " ramp, source " + std::to_string(source)
                                         + ", mapping " + std::to_string(mapping);
                // Some settings put every particle on the wrapping edge in
                // one placement (a life source has no latitude); the
                // other placement still reaches the ramp.
                uint32_t checked = 0;
                for (const Core::Matrix44& placement : placements) {
                    Fwd::ParticleGPUModulatorNode modulator;
                    modulator.m_sourceImage.AddLink(&plane);
                    modulator.m_sourceType = source;
                    modulator.m_mappingType = mapping;
                    modulator.m_blendAmount.SetValue(0.8f);
                    modulator.m_worldMatrix = placement;
                    affector.m_velocityAmountModulator.AddLink(&modulator);
                    // The affector adds to what the buffer holds, so without the clear the pushes
                    // of earlier runs would pile up.
                    m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
                    affector.ApplyAffector(m_context.get(), &m_buffers);
                    const std::vector<V4> modulated = ReadStructuredBuffer<V4>(m_buffers.m_affectorVelocity);
                    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, placement);
                    for (uint32_t i = 0; i < particles.size(); ++i) {
                        const DisplacementParticle& p = particles[i];
                        const auto uv = Cpu::ModulatorCoordinate(
                                Cpu::ModulatorSource(source, p.position, p.velocity, p.remaining, p.lifespan), inverse,
                                mapping);
                        const float t = ModulatorWrap(alongU ? uv[0] : uv[1]);
                        // Between the last centre at 63.5 / 64 and the first one beyond the wrap,
                        // the filter runs from 0.992 back to 0.008, so the value read is no longer
                        // the coordinate.
                        if (t < 1.0f / 64.0f || t > 63.0f / 64.0f) continue; // across the wrap the ramp folds
                        const float factor = Cpu::ModulatorFactor(0.8f, t);
                        for (int a = 0; a < 3; ++a)
                            ASSERT_NEAR(modulated[i][a], unmodulated[i][a] * factor,
                                        1e-3f * std::max(1.0f, std::fabs(unmodulated[i][a])))
                                    << name << ": particle " << i << " axis " << a;
                        ++checked;
                    }
                    // The affector outlives the modulator, which is local to this loop, so the
                    // link has to go before the modulator does.
                    affector.m_velocityAmountModulator.RemoveLink(&modulator);
                }
                // Guards against passing with next to nothing compared; the count covers both
                // placements, up to 400 particles.
                EXPECT_GT(checked, 20u) << name;
            }
    }
}

// Around the equator of a spherical mapping the image is read at
// u = -azimuth / 6.28, wrapped (not / 2 pi: a particle straight along +x
// reads about 0.7499, not 0.75); with blend 1 and a ramp whose red is u the
// push is scaled by u itself, close enough to tell the divisors apart.
TEST_F(ParticleDisplacementGpuTest, SphericalModulatorReadsTheAzimuthOver628)
{
    std::vector<DisplacementParticle> particles;
    for (uint32_t i = 0; i < 64; ++i) {
        // The half step centres the 64 directions in their slices, so none lies exactly on the
        // seam at plus or minus pi or on azimuth 0.
        const float azimuth = -3.1415927f + (float(i) + 0.5f) * 6.2831853f / 64.0f;
        particles.push_back({{std::sin(azimuth), 0.0f, std::cos(azimuth)}});
    }
    Load(particles);
    Fwd::ParticleGPUVelocityAffectorNode affector;
    affector.m_radius.SetValue(100.0f);
    affector.m_spreadAngle.SetValue(0.0f);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> unmodulated = ReadStructuredBuffer<V4>(m_buffers.m_affectorVelocity);

    const std::vector<float> ramp = ModulatorRamp(true);
    Core::Ref<D3D11::Texture> picture = MakeTexture(64, 64, Gpu::FORMAT_R32_FLOAT, ramp.data(), 64 * 4);
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.SetEndTime(100000);
    Fwd::ParticleGPUModulatorNode modulator;
    modulator.m_sourceImage.AddLink(&plane);
    modulator.m_mappingType = Fwd::ParticleGPUModulatorNode::kSpherical;
    affector.m_velocityAmountModulator.AddLink(&modulator);
    m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> modulated = ReadStructuredBuffer<V4>(m_buffers.m_affectorVelocity);
    uint32_t apart = 0;
    for (uint32_t i = 0; i < particles.size(); ++i) {
        const V3& p = particles[i].position;
        // 0.159235671 is 1 / 6.28. The factor differs from 1 / (2 pi) by about 8e-5 a radian, so
        // the two coordinates drift apart as the azimuth grows.
        const float u = ModulatorWrap(-std::atan2(p[0], p[2]) * 0.159235671f);
        const float circleU = ModulatorWrap(-std::atan2(p[0], p[2]) / 6.2831853f);
        if (u < 1.5f / 64.0f || u > 62.5f / 64.0f) continue;
        // The ratio below divides by this push, so it has to be well away from zero.
        ASSERT_GT(unmodulated[i][2], 0.1f);
        const float read = modulated[i][2] / unmodulated[i][2];
        // The tolerance is a third of the gap counted in apart, so where the divisors differ by
        // that gap, the wrong one cannot pass.
        EXPECT_NEAR(read, u, 5e-5f) << "particle " << i;
        // The gap passes 1.5e-4 beyond about 1.86 radians on either side, which 26 of the 64
        // particles reach.
        apart += std::fabs(u - circleU) > 1.5e-4f;
    }
    EXPECT_GT(apart, 10u) << "the particles tell 6.28 from 2 pi";
    affector.m_velocityAmountModulator.RemoveLink(&modulator);
}

// Blend amount 0 leaves the push whatever the image; blend 1 with a black
// image stops it, with a white one leaves it; without an image the
// modulator is off.
TEST_F(ParticleDisplacementGpuTest, ModulatorBlendAmountAndImageLimits)
{
    std::vector<DisplacementParticle> particles;
    for (uint32_t i = 0; i < 64; ++i)
        particles.push_back({{float(i % 8) * 0.2f - 0.7f, float(i / 8) * 0.2f - 0.7f, 0}});
    Load(particles);
    const uint32_t black[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Core::Ref<D3D11::Texture> blackPicture = MakeTexture(2, 2, Gpu::FORMAT_B8G8R8A8_UNORM, black, 8);
    Core::Ref<D3D11::Texture> whitePicture = MakeTexture(2, 2, Gpu::FORMAT_B8G8R8A8_UNORM, white, 8);
    Fwd::ImagePlaneNode blackPlane, whitePlane;
    blackPlane.SetOwnTexture(blackPicture.Get());
    blackPlane.SetEndTime(100000); // in range at the context's time
    whitePlane.SetOwnTexture(whitePicture.Get());
    whitePlane.SetEndTime(100000); // in range at the context's time
    struct Case {
        const char* name;
        Fwd::ImagePlaneNode* plane;
        float blend, factor;
    };
    // The factors follow 1 - blend + blend * image: black at 0.25 leaves 0.75, white at 1 leaves
    // 1. With no image the factor is 1 even at full blend.
    const Case cases[] = {
            {"black, blend 0", &blackPlane, 0.0f, 1.0f},
            {"black, blend 1", &blackPlane, 1.0f, 0.0f},
            {"black, blend 0.25", &blackPlane, 0.25f, 0.75f},
            {"white, blend 1", &whitePlane, 1.0f, 1.0f},
            {"no image", nullptr, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Fwd::ParticleGPUModulatorNode modulator;
        if (c.plane) modulator.m_sourceImage.AddLink(c.plane);
        modulator.m_blendAmount.SetValue(c.blend);
        // Declared after the modulator and so destroyed before it, which means the link cannot
        // outlast what it points to.
        Fwd::ParticleGPUVelocityAffectorNode affector;
        affector.m_radius.SetValue(100.0f);
        affector.m_spreadAngle.SetValue(0.0f);
        affector.m_velocityAmountModulator.AddLink(&modulator);
        m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> d = ReadStructuredBuffer<V4>(m_buffers.m_affectorVelocity);
        for (uint32_t i = 0; i < particles.size(); ++i) {
            // The push falls off linearly with the distance from the origin. A corner particle at
            // 0.99 gets 0.5 * 0.9901 = 0.495, and 0.371 with the factor 0.75.
            const float expected = 0.5f * (1.0f - Cpu::Length(particles[i].position) / 100.0f) * c.factor;
            ASSERT_NEAR(d[i][2], expected, 2e-3f) << c.name << ": particle " << i;
        }
    }
}

// The record the kernels read: the inverse world matrix as stored, the
// source and mapping, the blend amount; an effect without the record's
// variable still gets the picture.
TEST_F(ParticleDisplacementGpuTest, ModulatorRecordHoldsTheInverseTransformAndSettings)
{
    Fwd::ParticleGPUModulatorNode modulator;
    // A turn, a scale and a move together make the inverse differ from the matrix and from its
    // transpose, so a mix-up shows.
    modulator.m_worldMatrix = DisplacementPlacement(0.3f, 2, 1, 2, 3);
    modulator.m_sourceType = Fwd::ParticleGPUModulatorNode::kSourceTime;
    modulator.m_mappingType = Fwd::ParticleGPUModulatorNode::kSpherical;
    modulator.m_blendAmount.SetValue(0.25f);
    const Fwd::ParticleGPUModulatorNode::Record record = modulator.MakeRecord();
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, modulator.m_worldMatrix);
    // The record stores the matrix row after row: the first translation element, row 3 column 0,
    // is entry 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(record.m_transform[r * 4 + c], inverse.m[r][c]);
    // The shader reads these as plain numbers, so the values behind the enumerators are pinned
    // here.
    EXPECT_EQ(record.m_sourceType, 3u);
    EXPECT_EQ(record.m_mappingType, 2u);
    EXPECT_FLOAT_EQ(record.m_blendAmount, 0.25f);
    EXPECT_FALSE(modulator.BindToEffect(m_context.get(), nullptr, "R", "T")) << "no effect";
    Tessarine::Scenegraph::NodeInputList inputs;
    modulator.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 1u);
    EXPECT_STREQ(inputs[0]->GetName(), "Source Image");
}

} // namespace

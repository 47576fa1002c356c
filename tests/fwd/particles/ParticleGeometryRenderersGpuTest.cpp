// The line, mesh and volume particle renderers over a small buffer set the
// tests fill directly (no particle system), drawn into the fixture's
// 64 x 64 target under an orthographic camera over (-1, -1)..(1, 1).
//
// Lines: which slot pairs are joined (one strand, a distance below 1000,
// the origin mode) against the rules written out on the CPU. Meshes: the
// instance transforms per rotation mode against a CPU evaluation, the
// instance count, the colours only when asked. Volume: particles inside
// the grid show in the output, dead and outside ones add nothing; the
// resolution and slicing-axis rules. Each renderer gives back what it
// borrows from the render-target cache.

#include "FwdTestSupport.h"

#include "core/renderer/ExrWriter.h"
#include "d3d11/RenderTarget.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPULineRenderNode.h"
#include "fwd/particles/ParticleGPUMeshRenderNode.h"
#include "fwd/particles/ParticleGPUVolumeRenderNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;

// Describes one slot on the CPU; Load splits it over the GPU buffers. The defaults give a live,
// white particle of emitter 1, at rest at the origin, so a test sets only the fields it is about.
struct GeometryParticle {
    float position[3] = {0, 0, 0};
    // Zero or less means dead; the tests use both 0 and negative values for it.
    float remaining = 1.0f;
    float lifespan = 2.0f;
    uint32_t emitter = 1;
    // Two slots join into a line only if both this and spawn match. The defaults are equal, so
    // untouched particles form one strand.
    uint32_t line = 0;
    uint32_t spawn = 0;
    float velocity[3] = {0, 0, 0};
    float colour[4] = {1, 1, 1, 1};
};

// An emitter that only carries its index.
class GeometryEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    // This index is matched against a particle's emitter field when a renderer is limited to
    // linked emitters.
    explicit GeometryEmitter(uint32_t index) { m_materialIndex = index; }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

// Everything the cache lends out now, volume textures included.
int GeometryLent(D3D11::RenderTargetCache& cache)
{
    int n = CountLent(cache);
    // Volume textures sit in a list of their own; each locked one adds 1 to the count.
    for (auto* entry : cache.GetVolumeTextureList()) n += entry->IsLocked();
    return n;
}

// Packs two floats as 16-bit halves, a in the low half and b in the high one: (0.5, 1.0) gives
// 0x3C003800.
uint32_t GeometryHalves(float a, float b)
{
    // The cast to 32 bits comes before the shift so that b's bits have room above a's.
    return uint32_t(Core::FloatToHalf(a)) | (uint32_t(Core::FloatToHalf(b)) << 16);
}

class ParticleGeometryRenderersGpuTest : public FwdDirectDrawFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below already use the context.
        FwdDirectDrawFixture::SetUp();
        m_context->m_world.SetIdentity();
        m_context->m_deltaTime = 0.04f;
        m_buffers.m_systemTransform.SetIdentity();
        m_buffers.ResetMaterials();
        Fwd::ParticleMaterialRecord* material = m_buffers.AppendMaterial();
        // A fatal check, since the memset below would write through a null record.
        ASSERT_NE(material, nullptr);
        // Fields the test does not set start at zero rather than at whatever the record held.
        std::memset(material, 0, sizeof(*material));
        material->m_particleScale = 1.0f;
        material->m_fadeInTime = 0.0f;
        material->m_fadeOutTime = 1.0f;
        // The upload comes last: the record has to be complete before it is copied to the GPU.
        ASSERT_TRUE(m_buffers.UploadMaterials());
    }
    void TearDown() override
    {
        // The set's buffers are the test's own, not the cache's.
        for (D3D11::StructuredBuffer** b :
             {&m_buffers.m_positionLife, &m_buffers.m_velocityTime, &m_buffers.m_property, &m_buffers.m_colour,
              &m_buffers.m_shadedColour, &m_buffers.m_motion, &m_buffers.m_displacement})
            *b = nullptr;
        // Drops the references only after the set's pointers are null, so the set does not point
        // at freed buffers in between.
        m_owned.clear();
        m_buffers.m_materialBuffer.Reset();
        // The base goes last, so the GPU buffers are let go before the fixture they were made
        // under.
        FwdDirectDrawFixture::TearDown();
    }

    // Returns a borrowed pointer; m_owned holds the reference until TearDown. Buffers from earlier
    // Load calls stay alive too, so a test may load several times. A failed Create is reported,
    // but the pointer still comes back.
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    // Fills the set with the particles, padded with dead slots to a
    // multiple of 64.
    void Load(std::vector<GeometryParticle> particles)
    {
        // Two particles gain 62 dead slots and 200 gain 56. A count that is already a multiple of
        // 64, zero included, gets none.
        while (particles.size() % 64 != 0) {
            GeometryParticle dead;
            dead.remaining = 0.0f;
            dead.lifespan = 0.0f;
            // Gives every padding slot a line of its own: after two particles they are 1002, 1003
            // and so on. No two of them match each other or the low line numbers the tests use.
            dead.line = 1000 + uint32_t(particles.size());
            particles.push_back(dead);
        }
        const uint32_t n = uint32_t(particles.size());
        std::vector<float> positions, velocities, motion;
        // Two zero words per slot make up the 8-byte displacement element.
        std::vector<uint32_t> colours, zeros(n * 2, 0);
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(n);
        for (uint32_t i = 0; i < n; ++i) {
            const GeometryParticle& p = particles[i];
            // The w component carries the remaining life here, while the lifespan travels with the
            // velocity below.
            positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2], p.remaining});
            velocities.insert(velocities.end(), {p.velocity[0], p.velocity[1], p.velocity[2], p.lifespan});
            motion.insert(motion.end(), {p.velocity[0], p.velocity[1], p.velocity[2], 0.0f});
            // Red is packed with blue, then green with alpha. The colour (0.5, 0.25, 1, 0.1) is
            // stored as the pairs (0.5, 1) and (0.25, 0.1).
            colours.push_back(GeometryHalves(p.colour[0], p.colour[2]));
            colours.push_back(GeometryHalves(p.colour[1], p.colour[3]));
            properties[i] = {p.emitter, p.line, p.spawn, 0};
        }
        m_buffers.m_positionLife = Buffer(positions.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
        m_buffers.m_motion = Buffer(motion.data(), n, 16);
        m_buffers.m_property = Buffer(properties.data(), n, 16);
        m_buffers.m_colour = Buffer(colours.data(), n, 8);
        // No shading pass runs in these tests, so the shaded colours are filled directly with the
        // plain ones, in a separate buffer.
        m_buffers.m_shadedColour = Buffer(colours.data(), n, 8);
        m_buffers.m_displacement = Buffer(zeros.data(), n, 8);
        // The count includes the padding, so the renderers have to skip the dead slots themselves.
        m_buffers.m_particleCount = n;
    }

    // Counts pixels with at least one channel above 40, enough to tell a drawn line from the black
    // clear.
    size_t LitPixels()
    {
        size_t lit = 0;
        for (const Rgba& p : ReadPixels()) lit += (p.r > 40 || p.g > 40 || p.b > 40) ? 1 : 0;
        return lit;
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// ---- lines

TEST_F(ParticleGeometryRenderersGpuTest, LinesJoinConsecutiveSlotsOfOneStrandOnly)
{
    struct Case {
        const char* name;
        uint32_t secondLine, secondSpawn;
        // The distance is this plus 0.6: 998.4 gives 999 and is joined, 999.4 gives 1000 and is
        // not, so the limit itself is excluded.
        float secondX;
        int32_t originMode;
        bool thick;
        bool drawn;
    };
    const Case cases[] = {
            {"one strand", 0, 0, 0.6f, 0, false, true},        {"one strand, thick", 0, 0, 0.6f, 0, true, true},
            {"another line", 1, 0, 0.6f, 0, false, false},     {"another spawn", 0, 3, 0.6f, 0, false, false},
            {"999 units apart", 0, 0, 998.4f, 0, false, true}, {"1000 units apart", 0, 0, 999.4f, 0, false, false},
            {"to the origin", 0, 0, 0.6f, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GeometryParticle> particles(2);
        particles[0].position[0] = -0.6f;
        particles[0].position[1] = 0.5f;
        particles[0].position[2] = 1.0f;
        particles[1].position[0] = c.secondX;
        particles[1].position[1] = 0.5f;
        particles[1].position[2] = 1.0f;
        particles[1].line = c.secondLine;
        particles[1].spawn = c.secondSpawn;
        Load(particles);
        Fwd::ParticleGPULineRenderNode renderer;
        renderer.m_lineOriginMode = c.originMode;
        renderer.m_thickLines = c.thick ? 1 : 0;
        renderer.m_lineThickness.SetValue(8.0f);
        // Cleared for each case, so a line from the previous one cannot be counted.
        m_target->Clear(0, 0, 0, 1);
        // The buffers have to be handed over before the draw, which reads the particles from them.
        renderer.SetParticleBuffers(m_context.get(), &m_buffers);
        renderer.DrawPass(m_context.get(), 1);
        const std::vector<Rgba> pixels = ReadPixels();
        // The segment's row (y 0.5 is a quarter down) and the row of the
        // centre, where only the line to the origin passes.
        size_t strandRow = 0, centre = 0;
        // With 64 rows, y = 0.5 falls on row 16. The centre, y = 0, is the border between rows 31
        // and 32, so a pixel in either one counts.
        for (uint32_t x = 0; x < kSize; ++x) {
            strandRow += Pixel(pixels, x, kSize / 4).r > 40;
            centre += Pixel(pixels, x, kSize / 2).r > 40 || Pixel(pixels, x, kSize / 2 - 1).r > 40;
        }
        if (!c.drawn) {
            EXPECT_EQ(strandRow + centre, 0u);
        } else if (c.originMode == 1) {
            EXPECT_GT(centre, 0u) << "the line ends at (0, 0, 0)";
            // A line from (-0.6, 0.5) to the centre drops 16 rows over about 19 columns, so it
            // covers just a pixel or two of the strand's row.
            EXPECT_LT(strandRow, 6u) << "it leaves the strand's row";
        } else {
            // From -0.6 to 0.6 is 1.2 of the view's width of 2, about 38 of 64 pixels; 30 leaves
            // room for the ends.
            EXPECT_GT(strandRow, 30u) << "the segment spans the row";
        }
    }
}

TEST_F(ParticleGeometryRenderersGpuTest, DeadEndsAndUnselectedEmittersDrawNoLine)
{
    struct Case {
        const char* name;
        float secondRemaining;
        // The selection works on 32 bits, so indices wrap: 33 shares bit 1 with emitter 1 and is
        // drawn, 2 has a bit of its own and is not.
        uint32_t secondEmitter;
        bool drawn;
    };
    // Emitter 1 is the only one linked to "Rendered Emitters".
    const Case cases[] = {
            {"alive, same emitter", 1.0f, 1, true},
            {"second end dead", -0.5f, 1, false},
            {"second end of emitter 2", 1.0f, 2, false},
            {"emitter 33 follows emitter 1's bit", 1.0f, 33, true},
    };
    // Declared outside the loop so that it outlives each renderer linked to it.
    GeometryEmitter emitter(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GeometryParticle> particles(2);
        particles[0].position[0] = -0.6f;
        particles[1].position[0] = 0.6f;
        particles[0].position[2] = particles[1].position[2] = 1.0f;
        particles[1].remaining = c.secondRemaining;
        particles[1].emitter = c.secondEmitter;
        Load(particles);
        Fwd::ParticleGPULineRenderNode renderer;
        renderer.m_renderedEmitters.AddLink(&emitter);
        m_target->Clear(0, 0, 0, 1);
        renderer.SetParticleBuffers(m_context.get(), &m_buffers);
        renderer.DrawPass(m_context.get(), 1);
        // The whole target is searched, so a line drawn anywhere fails the cases that expect none.
        EXPECT_EQ(LitPixels() > 0, c.drawn);
    }
}

TEST_F(ParticleGeometryRenderersGpuTest, TheLineSortIsKeptForTheFrameAndReturnedAtDestruction)
{
    std::vector<GeometryParticle> particles(4);
    // Depths 1 to 4 give the sort distinct keys.
    for (int i = 0; i < 4; ++i) particles[size_t(i)].position[2] = 1.0f + float(i);
    Load(particles);
    auto& cache = *m_device->GetRenderTargetCache();
    // Taken before the renderer exists, so the last check covers everything the renderer borrowed
    // in its lifetime.
    const int lentBefore = GeometryLent(cache);
    {
        // The enclosing block ends the renderer's life while it still holds a sort, which leaves
        // the return to its destructor.
        Fwd::ParticleGPULineRenderNode renderer;
        renderer.SetParticleBuffers(m_context.get(), &m_buffers);
        renderer.ExecutePostLighting(m_context.get(), nullptr);
        ASSERT_NE(renderer.GetDepthSorter().GetCellIndexBuffer(), nullptr) << "sorted every frame";
        // The count after one frame is the reference: a second frame that kept the first one's
        // buffers would raise it.
        const int lentAfterOne = GeometryLent(cache);
        renderer.ExecutePostLighting(m_context.get(), nullptr);
        EXPECT_EQ(GeometryLent(cache), lentAfterOne) << "a frame's sort replaces the last";
    }
    EXPECT_EQ(GeometryLent(cache), lentBefore);
}

// ---- meshes

struct MeshRows {
    // Rows 0 to 2 hold the instance's scaled axes and row 3 its position. The 64 bytes have to
    // match the transform buffer's element size for the readback to line up.
    float m[4][4];
};

TEST_F(ParticleGeometryRenderersGpuTest, MeshInstancesFollowTheRotationModes)
{
    std::vector<GeometryParticle> particles(3);
    particles[0].position[0] = 0.25f;
    particles[0].velocity[0] = 2.0f; // moving along +x
    particles[1].position[1] = -0.5f;
    particles[1].velocity[1] = 3.0f; // along +y
    particles[2].remaining = 0.0f;   // dead: no instance
    Load(particles);
    auto& cache = *m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(cache);
    struct Case {
        const char* name;
        int32_t mode;
    };
    for (const Case& c : {Case{"none", 0}, Case{"motion direction", 1}}) {
        SCOPED_TRACE(c.name);
        {
            // Lives in an inner block so that the check after it sees the count once the
            // destructor has run.
            Fwd::ParticleGPUMeshRenderNode renderer;
            renderer.m_rotationMode = c.mode;
            renderer.m_particleSize.SetValue(100.0f); // size 1 with a material size of 1
            renderer.SetParticleBuffers(m_context.get(), &m_buffers);
            renderer.ExecutePreRender(m_context.get(), nullptr);
            ASSERT_NE(renderer.GetTransformBuffer(), nullptr);
            EXPECT_EQ(renderer.GetColourBuffer(), nullptr) << "no colours unless asked";
            const std::vector<uint32_t> count = ReadStructuredBuffer<uint32_t>(renderer.GetInstanceCountBuffer());
            ASSERT_EQ(count.at(0), 2u) << "two live particles";
            std::vector<MeshRows> rows = ReadStructuredBuffer<MeshRows>(renderer.GetTransformBuffer());
            // The appended instances are packed at the front; entries past the count of two are
            // not instances and are dropped.
            rows.resize(2);
            // Slot order is not kept by the append: find each by position.
            if (rows[0].m[3][1] < rows[1].m[3][1]) std::swap(rows[0], rows[1]);
            // The swap puts the larger y first, so row 0 is the particle at y = 0 and row 1 the
            // one at y = -0.5.
            const float expectedPosition[2][3] = {{0.25f, 0, 0}, {0, -0.5f, 0}};
            for (int k = 0; k < 2; ++k)
                for (int a = 0; a < 3; ++a) EXPECT_NEAR(rows[k].m[3][a], expectedPosition[k][a], 1e-5f);
            if (c.mode == 0) {
                // No rotation speed or randomness: the axes are the unit axes.
                for (int k = 0; k < 2; ++k)
                    for (int r = 0; r < 3; ++r)
                        for (int a = 0; a < 3; ++a) EXPECT_NEAR(rows[k].m[r][a], r == a ? 1.0f : 0.0f, 1e-5f);
            } else {
                // The z axis is the motion direction, scaled by -size.
                EXPECT_NEAR(rows[0].m[2][0], -1.0f, 1e-5f);
                // Velocity (0, 3, 0) becomes the unit direction (0, 1, 0), and times -1 for size 1
                // that gives -1: the speed must not scale the mesh.
                EXPECT_NEAR(rows[1].m[2][1], -1.0f, 1e-5f);
                for (int k = 0; k < 2; ++k) {
                    float dot = 0;
                    // The x axis must be perpendicular to the z axis; a sheared frame would give a
                    // nonzero dot product.
                    for (int a = 0; a < 3; ++a) dot += rows[k].m[0][a] * rows[k].m[2][a];
                    EXPECT_NEAR(dot, 0.0f, 1e-5f) << "an orthogonal frame";
                }
            }
            renderer.ReleaseFrameResources();
            EXPECT_EQ(CountLent(cache), lentBefore) << "all returned on release";
            // The renderer has to work again after a release, so the buffers are set anew. Running
            // two frames then tells replacing from piling up: three loans are expected, not six.
            renderer.SetParticleBuffers(m_context.get(), &m_buffers);
            renderer.ExecutePreRender(m_context.get(), nullptr);
            renderer.ExecutePreRender(m_context.get(), nullptr);
            EXPECT_EQ(CountLent(cache), lentBefore + 3) << "transforms, rotations and the count over frames";
        }
        EXPECT_EQ(CountLent(cache), lentBefore) << "all returned on destruction";
    }
}

TEST_F(ParticleGeometryRenderersGpuTest, MeshColoursCarryTheShadedColour)
{
    std::vector<GeometryParticle> particles(1);
    // Every channel gets a different value, so a swapped pair in the packing or unpacking would
    // show. The first three are exact as half floats.
    particles[0].colour[0] = 0.5f;
    particles[0].colour[1] = 0.25f;
    particles[0].colour[2] = 1.0f;
    particles[0].colour[3] = 0.1f;
    Load(particles);
    Fwd::ParticleGPUMeshRenderNode renderer;
    renderer.m_useColours = 1;
    renderer.SetParticleBuffers(m_context.get(), &m_buffers);
    renderer.ExecutePreRender(m_context.get(), nullptr);
    ASSERT_NE(renderer.GetColourBuffer(), nullptr);
    const std::vector<float> colours = ReadStructuredBuffer<float>(renderer.GetColourBuffer());
    EXPECT_NEAR(colours.at(0), 0.5f, 1e-3f);
    EXPECT_NEAR(colours.at(1), 0.25f, 1e-3f);
    EXPECT_NEAR(colours.at(2), 1.0f, 1e-3f);
    // The input alpha is 0.1, so reading 1 shows that it is replaced and not passed through.
    EXPECT_EQ(colours.at(3), 1.0f) << "alpha is 1";
}

// ---- volume

TEST_F(ParticleGeometryRenderersGpuTest, VolumeResolutionAndSlicingAxisRules)
{
    // The result is the largest of 256, 512 and 1024 that does not exceed the given value, and 256
    // for anything smaller: 600 gives 512, 300 and -5 give 256.
    struct ResolutionCase {
        int32_t given;
        uint32_t used;
    };
    for (const ResolutionCase& c : {ResolutionCase{256, 256},
                                    {512, 512},
                                    {1024, 1024},
                                    {0, 256},
                                    {-5, 256},
                                    {300, 256},
                                    {600, 512},
                                    {5000, 1024}})
        EXPECT_EQ(Fwd::ParticleGPUVolumeRenderNode::ClampResolution(c.given), c.used) << c.given;
    // The axis with the largest absolute component wins, so (0, -1, 0) gives 1. On a tie the later
    // axis is taken, which also makes the zero vector give 2.
    struct AxisCase {
        float d[3];
        int32_t axis;
    };
    // Using the same value in two components makes the ties exact while the direction keeps unit
    // length.
    const float h = std::sqrt(0.5f);
    for (const AxisCase& c : {AxisCase{{1, 0, 0}, 0},
                              {{0, -1, 0}, 1},
                              {{0, 0, 1}, 2},
                              {{h, h, 0}, 1},
                              {{h, 0, h}, 2},
                              {{0, h, -h}, 2},
                              {{0, 0, 0}, 2}})
        EXPECT_EQ(Fwd::ParticleGPUVolumeRenderNode::SliceAxisOf(c.d), c.axis)
                << c.d[0] << ", " << c.d[1] << ", " << c.d[2];
}

TEST_F(ParticleGeometryRenderersGpuTest, VolumeShowsLiveParticlesInsideTheGridOnly)
{
    auto& cache = *m_device->GetRenderTargetCache();
    // Takes one renderer through its whole life: two builds, a draw, a release, another build and
    // destruction, with the loan count checked between them. The first output's pixels go to the
    // caller for comparison.
    auto build = [&](const std::vector<GeometryParticle>& particles, std::vector<Rgba>& output) {
        Load(particles);
        // Two baselines are needed: this one for after destruction, and lentBefore for what the
        // renderer holds while it is alive.
        const int lentOutside = GeometryLent(cache);
        auto renderer = std::make_unique<Fwd::ParticleGPUVolumeRenderNode>();
        renderer->SetResolution(256);
        const int lentBefore = GeometryLent(cache);
        renderer->SetParticleBuffers(m_context.get(), &m_buffers);
        renderer->ExecutePostLighting(m_context.get(), nullptr);
        ASSERT_NE(renderer->GetOutputTarget(), nullptr);
        // Whatever else the build borrowed has to be back in the cache by the time it returns.
        EXPECT_EQ(GeometryLent(cache), lentBefore + 1) << "only the output target is kept";
        renderer->ExecutePostLighting(m_context.get(), nullptr);
        EXPECT_EQ(GeometryLent(cache), lentBefore + 1) << "the next build returns the last output";
        output = ReadPixels(renderer->GetOutputTarget());
        // The output laid over the frame.
        m_target->Clear(0, 0, 0, 1);
        renderer->DrawPass(m_context.get(), 1);
        size_t composited = 0, kept = 0;
        const std::vector<Rgba> frame = ReadPixels();
        // One index serves both images, which relies on the output having as many pixels as the
        // target. The particles are white, so red in the frame can stand for coverage in the
        // output.
        for (size_t i = 0; i < frame.size(); ++i) {
            composited += frame[i].r > 8;
            kept += output[i].a > 8;
        }
        EXPECT_EQ(composited, kept) << "every covered texel of the output shows over the frame";
        renderer->ReleaseFrameResources();
        EXPECT_EQ(GeometryLent(cache), lentBefore) << "returned on release";
        // Built once more so that the renderer is destroyed while an output is still on loan.
        renderer->SetParticleBuffers(m_context.get(), &m_buffers);
        renderer->ExecutePostLighting(m_context.get(), nullptr);
        renderer.reset();
        EXPECT_EQ(GeometryLent(cache), lentOutside) << "returned on destruction";
    };
    // A dense clump right of the centre.
    std::vector<GeometryParticle> clump;
    // A block of 10 x 10 x 2 particles spaced 0.002 apart. For i = 137, x is 0.514, y is 0.006 and
    // z is 0.102.
    for (int i = 0; i < 200; ++i) {
        GeometryParticle p;
        p.position[0] = 0.5f + 0.002f * float(i % 10);
        p.position[1] = 0.002f * float(i / 10 % 10);
        p.position[2] = 0.1f + 0.002f * float(i / 100);
        clump.push_back(p);
    }
    std::vector<Rgba> inside;
    build(clump, inside);
    size_t right = 0, left = 0;
    // At x = 0.5 the clump falls near column 48 of 64, well clear of the split at column 32.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool shown = Pixel(inside, x, y).a > 8;
            (x > kSize / 2 ? right : left) += shown;
        }
    EXPECT_GT(right, 0u) << "the clump shows";
    EXPECT_EQ(left, 0u) << "nothing where no particle is";

    // Dead particles and particles outside the -1..1 cube change nothing.
    std::vector<GeometryParticle> extra = clump;
    for (int i = 0; i < 100; ++i) {
        GeometryParticle dead;
        // Both kinds of extra particle sit at x = -0.5, in the half that was empty before, so
        // drawing one would change pixels there.
        dead.position[0] = -0.5f;
        // Odd entries have exactly 0 left and even ones -1, which covers both forms of dead.
        dead.remaining = i % 2 ? 0.0f : -1.0f;
        extra.push_back(dead);
        GeometryParticle outside;
        outside.position[0] = -0.5f;
        // Only z leaves the cube. In x and y the particle lies within view, so nothing but the
        // depth bound keeps it out.
        outside.position[2] = 1.5f;
        extra.push_back(outside);
    }
    std::vector<Rgba> withExtra;
    build(extra, withExtra);
    size_t differing = 0;
    // Compares pixel by pixel with a tolerance of 2, so a change in the clump's own density is
    // caught as well as a new spot.
    for (size_t i = 0; i < inside.size(); ++i) differing += !NearBy(inside[i], withExtra[i], 2);
    EXPECT_EQ(differing, 0u);
}

} // namespace

// The screen-space particle renderers (dot matrix, 2D shapes, 2D gradient,
// blob, render to surfaces) run over particle buffers the tests fill
// directly, seen through the fixture's orthographic camera (x and y in
// -1..1 over the 64 x 64 target: 32 pixels a unit). Their output is read
// back and compared with the CPU evaluations of
// support/ParticleScreenRenderReference.h: the snapped dot positions, the
// shapes' coverage, the gradient field, one blob's coverage and the
// surface grid's cell counts. Every renderer gives back what it borrows
// from the render-target cache, over frames, on release and when it goes.

#include "FwdTestSupport.h"
#include "support/ParticleScreenRenderReference.h"

#include "core/renderer/ExrWriter.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/particles/ParticleGPUBlobRenderNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUDotMatrixRenderNode.h"
#include "fwd/particles/ParticleGPUGradient2DRenderNode.h"
#include "fwd/particles/ParticleGPURenderToSurfacesNode.h"
#include "fwd/particles/ParticleGPUShape2DRenderNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/Node.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "support/gpu/ReadBack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace TessTest;
namespace ScreenRef = TessTest::ScreenParticleReference;

namespace {

namespace Core = Tessarine::Core;

// The defaults give a live, opaque white particle in the middle of the view, one second from the
// end of a two-second life. A test states only what it changes. Setting remaining to 0 is how the
// tests make a dead one.
struct ScreenParticle {
    float x = 0, y = 0, z = 1; // view space of the fixture's camera
    float remaining = 1.0f;
    float lifespan = 2.0f;
    ScreenRef::V4 colour = {1, 1, 1, 1};
    uint32_t emitter = 1;
};

// Two half floats share one 32-bit word, the first in the low 16 bits. A pair of ones gives
// 0x3C003C00, since 1.0 is 0x3C00 as a half.
uint32_t ScreenPackHalves(float low, float high)
{
    return uint32_t(Core::FloatToHalf(low)) | (uint32_t(Core::FloatToHalf(high)) << 16);
}

// A pixel's bottom-left based coordinate of a view point (x, y).
ScreenRef::V2 ScreenPixelOf(float x, float y) { return {(x + 1.0f) * 32.0f, (y + 1.0f) * 32.0f}; }

// A test calls Load first, then RunRenderer, then reads a target back. Load only fills m_buffers;
// nothing reaches a renderer until RunRenderer hands the set over, so a later Load takes effect
// with the next run.
class ParticleScreenRenderGpuTest : public FwdDirectDrawFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the device and the context used below are set up by it.
        FwdDirectDrawFixture::SetUp();
        // The renderers size their targets by the device's viewport.
        m_device->SetViewportRect(0, 0, kSize, kSize);
        // With identity world and system transforms the loaded positions are already view
        // positions, so the expected values need no matrix work. The matrices derived from m_world
        // are refreshed after it is set.
        m_context->m_world.SetIdentity();
        m_context->m_deltaTime = 1.0f / 60.0f;
        m_context->UpdateWorldMatrices();
        m_buffers.m_systemTransform.SetIdentity();
        m_buffers.ResetMaterials();
        // One material record serves the particles. It is zeroed, then given a scale of 1 so that
        // sizes in the tests come from the renderer's own settings alone.
        Fwd::ParticleMaterialRecord* material = m_buffers.AppendMaterial();
        *material = {};
        material->m_particleScale = 1.0f;
        material->m_emitterLife = 10.0f;
        // The record was written on the CPU side; the upload must follow the writes for the
        // shaders to see them.
        ASSERT_TRUE(m_buffers.UploadMaterials());
    }
    void TearDown() override
    {
        // The buffers are released while the base fixture is still up, before its TearDown runs.
        m_owned.clear();
        FwdDirectDrawFixture::TearDown();
    }

    // Creates one structured buffer with its contents given up front. m_owned holds the reference,
    // so the returned pointer stays good until TearDown, even when a test calls Load again and
    // makes seven new ones.
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    // 64 slots: the particles first, then dead ones.
    void Load(const std::vector<ScreenParticle>& particles, uint32_t slots = 64)
    {
        // The element sizes must match the strides passed to Buffer below: four floats are 16
        // bytes, two 32-bit words are 8.
        std::vector<float> positions(slots * 4, 0.0f), velocities(slots * 4, 0.0f);
        std::vector<uint32_t> colours(slots * 2, 0u), zeros(slots * 2, 0u);
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(slots);
        // Filler for every slot: a remaining life of 0 makes it dead, while its lifespan stays at
        // 1 rather than 0. The particles given then overwrite the first slots.
        for (uint32_t i = 0; i < slots; ++i) {
            velocities[i * 4 + 3] = 1.0f;
            properties[i] = {1, 0, 0, 0};
        }
        // Particles beyond the slot count are dropped without a message. Slot i holds particle i,
        // which the tests rely on when they look particles up by index.
        for (uint32_t i = 0; i < particles.size() && i < slots; ++i) {
            const ScreenParticle& p = particles[i];
            positions[i * 4 + 0] = p.x;
            positions[i * 4 + 1] = p.y;
            positions[i * 4 + 2] = p.z;
            positions[i * 4 + 3] = p.remaining;
            velocities[i * 4 + 3] = p.lifespan;
            // The colour is packed as red and blue in the first word, green and alpha in the
            // second. For (1, 0.5, 0.25, 1) the words are 0x34003C00 and 0x3C003800.
            colours[i * 2 + 0] = ScreenPackHalves(p.colour[0], p.colour[2]);
            colours[i * 2 + 1] = ScreenPackHalves(p.colour[1], p.colour[3]);
            properties[i] = {p.emitter, 0, 0, 0};
        }
        m_buffers.m_positionLife = Buffer(positions.data(), slots, 16);
        // The previous positions equal the current ones, so the particles have no motion between
        // frames.
        m_buffers.m_previousPositionLife = Buffer(positions.data(), slots, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), slots, 16);
        m_buffers.m_colour = Buffer(colours.data(), slots, 8);
        // The shaded colours are the plain ones, so no lighting enters into the compared colours.
        m_buffers.m_shadedColour = Buffer(colours.data(), slots, 8);
        m_buffers.m_displacement = Buffer(zeros.data(), slots, 8);
        m_buffers.m_property = Buffer(properties.data(), slots, 16);
        // The count covers all slots, not just the particles given, so each renderer meets the
        // dead ones and has to skip them itself.
        m_buffers.m_particleCount = slots;
    }

    // One frame of a renderer, its steps run by the test instead of the
    // render manager's jobs: the effect, the buffers handed over, the
    // pass-1 pre job and the pass-1 draw into the target.
    void RunRenderer(Fwd::ParticleGPURenderNode& renderer, bool draw = true)
    {
        renderer.m_activeShader = renderer.GetActiveShader();
        renderer.SetParticleBuffers(m_context.get(), &m_buffers);
        renderer.SetParticleBuffersLate(m_context.get(), &m_buffers);
        renderer.ExecutePostLighting(m_context.get(), m_manager);
        // Without the draw a test can look at what the pre job made. The draw goes on top of what
        // m_target holds; tests that read the frame clear it first.
        if (draw) renderer.DrawPass(m_context.get(), Fwd::ParticleGPURenderNode::kMainPass);
    }

    std::vector<Rgba> Pixels() { return ReadPixels(); }

    // Volume textures are counted on top of what CountLent reports, one for each locked entry. The
    // number means something only as a difference from an earlier one, since others may hold
    // resources of their own.
    int LentResources()
    {
        D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
        int n = CountLent(cache);
        for (auto* entry : cache.GetVolumeTextureList()) n += entry->IsLocked();
        return n;
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    // Holds the references to every buffer Load has made during the test; m_buffers is pointed at
    // the newest set.
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// ---- dot matrix

TEST_F(ParticleScreenRenderGpuTest, DotsLandOnTheCornersOfTheirGridCells)
{
    // Pixel positions chosen off the grid, one left of the viewport (its
    // cell index truncates toward zero, into column 0), one on a corner.
    const std::vector<std::pair<float, float>> pixels = {
            {13.3f, 20.7f}, {40.0f, 40.0f}, {55.9f, 9.2f}, {-3.0f, 30.5f}, {30.1f, 61.0f}};
    // sort picks between the captured and the sorted draw path; grid is the pitch of the dot grid
    // in pixels.
    struct Case {
        const char* name;
        int32_t sort;
        float grid;
    };
    for (const Case& c : {Case{"captured, pitch 8", 0, 8.0f}, Case{"sorted, pitch 8", 1, 8.0f},
                          Case{"captured, pitch 0 acts as 1", 0, 0.0f}, Case{"sorted, pitch 5", 1, 5.0f}}) {
        SCOPED_TRACE(c.name);
        std::vector<ScreenParticle> particles;
        std::vector<ScreenRef::V2> expected;
        for (const auto& [px, py] : pixels) {
            ScreenParticle p;
            // The inverse of ScreenPixelOf: pixel 40 becomes 40 / 32 - 1 = 0.25, and pixel -3
            // becomes -1.09375, just outside the view.
            p.x = px / 32.0f - 1.0f;
            p.y = py / 32.0f - 1.0f;
            particles.push_back(p);
            // At pitch 8 the particle at (13.3, 20.7) belongs to the corner (8, 16), its cell (1,
            // 2) times the pitch.
            expected.push_back(ScreenRef::SnapToDotGrid({px, py}, c.grid));
        }
        // A dead particle and a transparent one leave no dot.
        ScreenParticle dead, clear;
        // Neither of the two gets an entry in expected. The dead one would snap to (48, 48) at
        // pitch 8, where no other particle has its dot, and so would be reported as a stray.
        dead.x = clear.x = 0.6f;
        dead.y = 0.6f;
        dead.remaining = 0.0f;
        clear.y = -0.6f;
        clear.colour[3] = 0.0f;
        particles.push_back(dead);
        particles.push_back(clear);
        Load(particles);
        Fwd::ParticleGPUDotMatrixRenderNode renderer;
        // No sprite texture, so the tests see the dots' plain colours.
        renderer.SetTexture(nullptr);
        renderer.m_sortParticles = c.sort;
        renderer.m_dotGridSize.SetValue(c.grid);
        renderer.m_particleSize.SetValue(0.5f);
        // Frame counts below 1 draw as one frame.
        renderer.m_animation.m_framesX = 0;
        renderer.m_animation.m_framesY = -2;
        // The pre job alone fills the dot grid, so it can be read before anything is drawn to the
        // target.
        RunRenderer(renderer, false);
        ASSERT_NE(renderer.GetDotColourTarget(), nullptr);
        const std::vector<Rgba> grid = ReadPixels(renderer.GetDotColourTarget());
        // Every lit grid pixel is one of the 2 x 2 around a snapped corner,
        // and every corner inside the target has one.
        std::set<std::pair<int, int>> lit;
        // Read-back rows run from the top, the expected corners from the bottom. The row is
        // flipped as it is stored: row 0 becomes y = 63.
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x)
                if (grid[size_t(y * kSize + x)].a > 0) lit.insert({x, int(kSize) - 1 - y});
        // Pixel x spans x to x + 1, so the two that touch a corner at 8 are 7 and 8. The same
        // holds for y, which gives the 2 x 2 block. Accepting any of the four leaves the choice of
        // pixel to the rasteriser's rounding.
        auto near = [](const ScreenRef::V2& corner, int x, int y) {
            return float(x) >= corner[0] - 1.0f && float(x) <= corner[0] && float(y) >= corner[1] - 1.0f
                   && float(y) <= corner[1];
        };
        for (const auto& [x, y] : lit) {
            bool any = false;
            for (const ScreenRef::V2& corner : expected) any = any || near(corner, x, y);
            EXPECT_TRUE(any) << "stray dot at " << x << ", " << y;
        }
        // The other direction: the check above would also pass on an empty grid, so each corner
        // must be found among the lit pixels as well.
        for (const ScreenRef::V2& corner : expected) {
            // A corner on the target's edge may fall on either side of it.
            if (corner[0] <= 0 || corner[1] <= 0 || corner[0] > float(kSize) || corner[1] > float(kSize)) continue;
            bool any = false;
            for (const auto& [x, y] : lit) any = any || near(corner, x, y);
            EXPECT_TRUE(any) << "no dot at " << corner[0] << ", " << corner[1];
        }

        // The sprites: 4 pixels wide (size 0.5 x pitch 8 = 4), centred on
        // the snapped corners.
        if (c.grid == 8.0f) {
            // The run above left out the draw, so the target is cleared and the sprites are drawn
            // now from the grid already made, without repeating the pre job.
            m_target->Clear(0, 0, 0, 0);
            renderer.DrawPass(m_context.get(), Fwd::ParticleGPURenderNode::kMainPass);
            const std::vector<Rgba> frame = Pixels();
            // Left of the viewport the cell truncates toward zero: the
            // sprite's right half shows in columns 0 and 1.
            int edge = 0;
            // The particle at (-3, 30.5) has the corner (0, 24): -3 / 8 truncates to 0 and 30.5 /
            // 8 to 3. A 4-pixel sprite there covers rows 22 to 25 and, inside the target, columns
            // 0 and 1, which makes 2 x 4 = 8 pixels.
            for (int y = 22; y < 26; ++y)
                for (int x = 0; x < 2; ++x) edge += frame[size_t((int(kSize) - 1 - y) * int(kSize) + x)].r > 128;
            EXPECT_EQ(edge, 8);
            for (size_t i = 0; i < expected.size(); ++i) {
                const ScreenRef::V2& corner = expected[i];
                // A sprite reaches 2 pixels from its corner, so one closer than 3 to the edge
                // might be cut and its centre would shift. The corner at x = 0 is skipped here and
                // was checked above.
                if (corner[0] < 3 || corner[1] < 3 || corner[0] > kSize - 3 || corner[1] > kSize - 3) continue;
                float sx = 0, sy = 0;
                int n = 0;
                // The window reaches 4 pixels from the corner. A sprite one cell further on starts
                // 8 - 2 = 6 pixels away, so it can't add to this one's sum.
                for (int y = int(corner[1]) - 4; y < int(corner[1]) + 4; ++y)
                    for (int x = int(corner[0]) - 4; x < int(corner[0]) + 4; ++x)
                        if (frame[size_t((int(kSize) - 1 - y) * int(kSize) + x)].r > 128) {
                            // Pixel centres are summed, so columns 6 to 9 average to (6.5 + 7.5 +
                            // 8.5 + 9.5) / 4 = 8, the corner itself.
                            sx += float(x) + 0.5f;
                            sy += float(y) + 0.5f;
                            ++n;
                        }
                // The assertion comes first because the averages below divide by n; 4 x 4 pixels
                // make the full sprite of 16.
                ASSERT_GT(n, 4) << "sprite " << i;
                EXPECT_EQ(n, 16) << "sprite " << i;
                EXPECT_NEAR(sx / float(n), corner[0], 0.6f) << "sprite " << i;
                EXPECT_NEAR(sy / float(n), corner[1], 0.6f) << "sprite " << i;
            }
        }
        // The borrowed grids go back before the next case makes its own renderer.
        renderer.ReleaseFrameResources();
    }
}

TEST_F(ParticleScreenRenderGpuTest, DotGridsStartClearWhateverTheCacheLastHeld)
{
    // A target of the grids' size and format, dirtied and given back, is
    // the one the renderer borrows next.
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    // Borrowed and returned straight away, so that it waits in the cache with opaque red in every
    // pixel.
    D3D11::RenderTarget* dirty = cache->GetRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(dirty, nullptr);
    dirty->Clear(1, 0, 0, 1);
    cache->UnlockRenderTarget(dirty);

    ScreenParticle p;
    p.x = p.y = 0.3f;
    Load({p});
    Fwd::ParticleGPUDotMatrixRenderNode renderer;
    renderer.SetTexture(nullptr);
    renderer.m_sortParticles = 0;
    RunRenderer(renderer, false);
    // The test says something only if the renderer really got the dirtied target. With another one
    // the count below would pass without showing that the grid was cleared.
    ASSERT_EQ(renderer.GetDotColourTarget(), dirty);
    int lit = 0;
    // If the old contents had stayed, all 4096 pixels would have alpha. One dot lights between one
    // and four of them.
    for (const Rgba& px : ReadPixels(renderer.GetDotColourTarget())) lit += px.a > 0;
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 4) << "only the one dot";
}

// ---- 2D shapes

TEST_F(ParticleScreenRenderGpuTest, ShapesCoverWhatTheirDistanceFunctionsSay)
{
    ScreenParticle p; // at the centre, white
    Load({p});
    const float halfWidth = 20.0f; // pixels
    // Each shape runs with a small and a larger inner radius, and even and odd shapes take
    // different draw paths. The particle buffers are loaded once and shared by all the runs.
    for (int shape = 0; shape < Fwd::ParticleGPUShape2DRenderNode::kShapeCount; ++shape) {
        for (float inner : {0.1f, 0.4f}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", inner radius " << inner);
            Fwd::ParticleGPUShape2DRenderNode renderer;
            renderer.m_shapeType = shape;
            renderer.m_sortParticles = shape % 2; // both draw paths
            // size = 1 x ParticleSize x 0.01 view units; 32 pixels a unit.
            renderer.m_particleSize.SetValue(halfWidth / 32.0f * 100.0f);
            renderer.m_softness.SetValue(0.2f);
            renderer.m_innerRadius.SetValue(inner);
            m_target->Clear(0, 0, 0, 0);
            RunRenderer(renderer);
            const std::vector<Rgba> frame = Pixels();
            // The reference takes the half width in view units here, while the positions below are
            // in sprite units of -1 to 1.
            const float k = ScreenRef::ShapeParameter(inner, halfWidth / 32.0f);
            int wrong = 0, covered = 0;
            for (int y = 0; y < int(kSize); ++y) {
                for (int x = 0; x < int(kSize); ++x) {
                    // Pixel centres in sprite units, with y pointing up. Column 51 gives (51.5 -
                    // 32) / 20 = 0.975 and is inside; column 52 gives 1.025 and is not.
                    const ScreenRef::V2 q = {(float(x) + 0.5f - 32.0f) / halfWidth,
                                             (32.0f - (float(y) + 0.5f)) / halfWidth};
                    const bool inside = std::fabs(q[0]) < 1.0f && std::fabs(q[1]) < 1.0f;
                    // Outside the sprite's square no pixel may be touched, whatever the distance
                    // function would say there.
                    const float expected = inside ? ScreenRef::ShapeCoverage(shape, q, k, 0.2f) : 0.0f;
                    // Linear blend of white over black: red = alpha.
                    const float actual = float(frame[size_t(y * kSize + x)].r) / 255.0f;
                    // Edges may differ a little through the target's 8 bits and interpolation, so
                    // a pixel counts only beyond 0.08, and up to 40 of the 4096 may do so.
                    wrong += std::fabs(actual - expected) > 0.08f;
                    covered += actual > 0.1f;
                }
            }
            EXPECT_LE(wrong, 40) << "pixels off the reference";
            // Requires something visible, so that an empty frame can't pass against a reference
            // that is nearly empty too.
            EXPECT_GT(covered, 20);
        }
    }
}

TEST_F(ParticleScreenRenderGpuTest, ShapeSizeFollowsAlphaRandomnessAndTime)
{
    // Half the particle's life gone (1 of 2 seconds), alpha 0.5; a box of
    // base half width 0.5 units (16 pixels) grows or shrinks by s.
    ScreenParticle p;
    p.remaining = 1.0f;
    p.lifespan = 2.0f;
    // An alpha of 0.5 tells the modes apart: it shows up as half the width, as half the
    // brightness, or as both.
    p.colour = {1, 1, 1, 0.5f};
    Load({p});
    struct Case {
        const char* name;
        int32_t scaleAlphaMode, timeMode;
        float randomness, overTime, scale, alpha;
    };
    // The random factor is seeded by the particle's index, here slot 0, so the CPU can work out
    // the same number. Moving the particle to another slot would change the seed.
    const float random = 1.0f + 0.5f * ScreenRef::Random(3u * 0u + 123181u);
    // The scale and alpha columns are the expected results. With an overTime of 0 the time mode
    // has no effect. For the particle's age, 1 second gone x 0.5 adds 0.5 and gives 1.5.
    const Case cases[] = {
            {"plain", 0, 3, 0.0f, 0.0f, 1.0f, 0.5f},
            {"alpha as scale", 1, 3, 0.0f, 0.0f, 0.5f, 1.0f},
            {"alpha as alpha and scale", 2, 3, 0.0f, 0.0f, 0.5f, 0.5f},
            {"randomness replaces the alpha scale", 1, 3, 0.5f, 0.0f, random, 1.0f},
            {"grows with the particle's age", 0, 0, 0.0f, 0.5f, 1.5f, 0.5f},
            {"grows with the emitter's time", 0, 1, 0.0f, 50.0f, 1.5f, 0.5f},
            {"grows with the normalised age", 0, 2, 0.0f, 1.0f, 1.25f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::ParticleGPUShape2DRenderNode renderer;
        renderer.m_shapeType = Fwd::ParticleGPUShape2DRenderNode::kBox;
        renderer.m_sortParticles = 0;
        renderer.m_particleSize.SetValue(50.0f);
        renderer.m_scaleAlphaMode = c.scaleAlphaMode;
        renderer.m_scaleOverTimeMode = c.timeMode;
        renderer.m_sizeRandomness.SetValue(c.randomness);
        renderer.m_scaleOverTime.SetValue(c.overTime);
        m_target->Clear(0, 0, 0, 0);
        RunRenderer(renderer);
        const std::vector<Rgba> frame = Pixels();
        int lit = 0, brightest = 0;
        for (int x = 0; x < int(kSize); ++x) {
            // One row next to the middle is enough: it crosses the box at its full width, so the
            // number of lit pixels is the box's width.
            const Rgba& px = frame[size_t(31 * kSize + x)];
            lit += px.r > 0;
            brightest = std::max(brightest, px.r);
        }
        // At scale 1 the box is 2 x 16 x 0.99 = 31.68 pixels wide, at 1.5 it is 47.52. The width
        // can't exceed the target, hence the minimum.
        EXPECT_NEAR(float(lit), std::min(2.0f * 16.0f * 0.99f * c.scale, float(kSize)), 1.5f);
        // White blended over black leaves the alpha in the red channel, so the brightest pixel is
        // the alpha used.
        EXPECT_NEAR(float(brightest) / 255.0f, c.alpha, 0.02f);
    }
}

TEST_F(ParticleScreenRenderGpuTest, ShapeTypesOutsideTheListDrawNothing)
{
    ScreenParticle p;
    Load({p});
    // The particle is live, opaque and half a unit in size, so an empty frame can only come from
    // the shape type. Values on both sides of the list are tried.
    for (int32_t shape : {-1, 8, 1000}) {
        Fwd::ParticleGPUShape2DRenderNode renderer;
        renderer.m_shapeType = shape;
        renderer.m_particleSize.SetValue(50.0f);
        m_target->Clear(0, 0, 0, 0);
        RunRenderer(renderer);
        int lit = 0;
        for (const Rgba& px : Pixels()) lit += px.r > 0;
        EXPECT_EQ(lit, 0) << "shape " << shape;
    }
}

// ---- 2D gradient

TEST_F(ParticleScreenRenderGpuTest, TheGradientFieldIsTheWeightedAverageOfTheParticles)
{
    // Three pure colours keep the particles' shares apart in the channels, and the green one's
    // alpha of 0.5 halves its say in the average.
    std::vector<ScreenParticle> particles(3);
    particles[0].x = -0.5f, particles[0].y = 0.5f, particles[0].colour = {1, 0, 0, 1};
    particles[1].x = 0.6f, particles[1].y = 0.2f, particles[1].colour = {0, 1, 0, 0.5f};
    particles[2].x = 0.0f, particles[2].y = -0.7f, particles[2].colour = {0, 0, 1, 1};
    // It sits exactly on the red particle and is white, so if it were counted the field near it
    // would gain green and blue.
    ScreenParticle dead = particles[0];
    dead.remaining = 0.0f; // takes no part
    dead.colour = {1, 1, 1, 1};
    particles.push_back(dead);
    Load(particles);
    // The very small setting goes through GradientFalloffScale in the reference, so the renderer's
    // handling of such values is compared too.
    for (float setting : {0.3f, 0.0005f}) {
        SCOPED_TRACE(testing::Message() << "falloff scale " << setting);
        Fwd::ParticleGPUGradient2DRenderNode renderer;
        renderer.m_falloffScale.SetValue(setting);
        renderer.m_falloffPower.SetValue(2.0f);
        RunRenderer(renderer, false);
        ASSERT_NE(renderer.GetGradientTexture(), nullptr);
        const auto texels = HalfFloatTexels(
                ReadTexture(m_device->GetDevice(), Context(), renderer.GetGradientTexture()->GetTexture()));
        // The field has 64 / 8 = 8 texels a side, with four half floats each.
        ASSERT_EQ(texels.size(), 64u) << "an eighth of 64 x 64";
        std::vector<ScreenRef::GradientParticle> reference;
        for (size_t i = 0; i < 3; ++i)
            reference.push_back({{particles[i].x, -particles[i].y},
                                 {particles[i].colour[0], particles[i].colour[1], particles[i].colour[2]},
                                 particles[i].colour[3]});
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                // The field is evaluated at the texels' lower corners, not their centres: gx = 0
                // is -1, gx = 4 is 0 and the last, gx = 7, is 0.75.
                const ScreenRef::V4 e = ScreenRef::GradientField(reference, {gx / 8.0f * 2 - 1, gy / 8.0f * 2 - 1},
                                                                 ScreenRef::GradientFalloffScale(setting), 2.0f);
                const auto& t = texels[size_t(gy * 8 + gx)];
                for (int c = 0; c < 4; ++c) ASSERT_NEAR(t[c], e[c], 0.01f) << gx << ", " << gy << " channel " << c;
            }
        }
        renderer.ReleaseFrameResources();
    }
}

// With no weights to divide by, an average would be 0 / 0. Each channel must be exactly zero, and
// the comparison fails for a NaN as well.
TEST_F(ParticleScreenRenderGpuTest, WithoutLiveParticlesTheGradientIsTransparentBlack)
{
    ScreenParticle p;
    p.remaining = 0.0f;
    Load({p});
    Fwd::ParticleGPUGradient2DRenderNode renderer;
    RunRenderer(renderer, false);
    ASSERT_NE(renderer.GetGradientTexture(), nullptr);
    for (const auto& t :
         HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), renderer.GetGradientTexture()->GetTexture())))
        for (float v : t) ASSERT_EQ(v, 0.0f);
}

// ---- blob

TEST_F(ParticleScreenRenderGpuTest, OneBlobCoversItsDiscAndShowsAboveTheCutoff)
{
    // The blob's size grows with z, so the depth of 2 is part of the radius below: 25 x 2 x 0.01 =
    // 0.5. Under the orthographic camera it moves nothing sideways.
    ScreenParticle p;
    p.z = 2.0f;
    p.colour = {1, 0.5f, 0.25f, 1};
    Load({p});
    Fwd::ParticleGPUBlobRenderNode renderer;
    // radius = size x ParticleSize x alpha x z x 0.01 = 0.5 view units: 16 pixels.
    renderer.m_particleSize.SetValue(25.0f);
    renderer.m_blobCutoff.SetValue(0.3f);
    renderer.m_alphaScale.SetValue(2.0f);
    m_target->Clear(0, 0, 0, 0);
    RunRenderer(renderer);
    ASSERT_NE(renderer.GetColourTarget(), nullptr);
    // The blob pass's own target is read as well as the frame, so a mismatch can be traced to the
    // splat or to the composite.
    const auto coverage = HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), renderer.GetColourTarget()->GetTexture()->GetTexture()));
    const std::vector<Rgba> frame = Pixels();
    int wrong = 0;
    for (int y = 0; y < int(kSize); ++y) {
        for (int x = 0; x < int(kSize); ++x) {
            // The position in units of the disc's radius of 16 pixels, y up; the disc ends at
            // length 1.
            const ScreenRef::V2 q = {(float(x) + 0.5f - 32.0f) / 16.0f, (32.0f - (float(y) + 0.5f)) / 16.0f};
            const float m = ScreenRef::BlobCoverage(q);
            const float alpha = coverage[size_t(y * kSize + x)][3];
            // Coverage summed over black (alpha ONE + ONE): the disc's m.
            wrong += std::fabs(alpha - m) > 0.02f;
            // The composite shows it where (m - cutoff) x scale > 0.
            const float shown = std::clamp((m - 0.3f) * 2.0f, 0.0f, 1.0f);
            const float actual = float(frame[size_t(y * kSize + x)].a) / 255.0f;
            // Pixels within 0.05 of the cutoff are left out, since a tiny difference in coverage
            // there decides whether they show. Elsewhere only shown or not shown is compared.
            if (std::fabs(m - 0.3f) > 0.05f) wrong += (actual > 0.02f) != (shown > 0.02f);
        }
    }
    EXPECT_LE(wrong, 12);
}

TEST_F(ParticleScreenRenderGpuTest, TheDepthBlurMatchesTheReference)
{
    // Two blobs at different depths, side by side: the blur keeps their
    // depths apart where the cutoff is high.
    std::vector<ScreenParticle> particles(2);
    // The radii are 10 x 2 x 0.01 x 32 = 6.4 and 9.6 pixels around x = 22.4 and 41.6. The discs
    // end at 28.8 and begin at 32, so they lie close together without touching.
    particles[0].x = -0.3f, particles[0].z = 2.0f;
    particles[1].x = 0.3f, particles[1].z = 3.0f;
    Load(particles);
    Fwd::ParticleGPUBlobRenderNode renderer;
    renderer.m_particleSize.SetValue(10.0f);
    renderer.m_blobCutoff.SetValue(5.0f);
    // The blurred depth is there after the pre job, so no draw is needed.
    RunRenderer(renderer, false);
    ASSERT_NE(renderer.GetDepthTarget(), nullptr);
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), renderer.GetDepthTarget()->GetTexture()->GetTexture());
    // One 32-bit float a texel. The size is checked before the copy, which would otherwise run
    // past the end of the vector.
    ASSERT_EQ(bytes.size(), size_t(kSize * kSize * 4));
    std::vector<float> blurred(kSize * kSize);
    std::memcpy(blurred.data(), bytes.data(), bytes.size());
    // The splatted depth, worked out on the CPU and blurred the same way.
    std::vector<float> splat(kSize * kSize, 1000.0f);
    for (const ScreenParticle& p : particles) {
        const float radius = 10.0f * p.z * 0.01f * 32.0f; // pixels
        const ScreenRef::V2 centre = ScreenPixelOf(p.x, p.y);
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                // The texture's rows run downwards, while the centre is measured from the bottom,
                // hence the flipped y.
                const ScreenRef::V2 q = {(float(x) + 0.5f - centre[0]) / radius,
                                         (float(int(kSize) - 1 - y) + 0.5f - centre[1]) / radius};
                if (ScreenRef::BlobCoverage(q) <= 0.00001f) continue;
                float& d = splat[size_t(y * kSize + x)];
                // Where discs overlap the nearest surface wins, as in a depth test.
                d = std::min(d, ScreenRef::BlobDepth(p.z, 10.0f, q));
            }
    }
    // The cutoff of 5 set on the renderer is the same number given to the reference; the two must
    // change together.
    const std::vector<float> expected = ScreenRef::BlurDepth(splat, int(kSize), int(kSize), 5.0f);
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) wrong += std::fabs(blurred[i] - expected[i]) > 0.05f;
    EXPECT_LE(wrong, 40) << "texels off the reference (rim pixels may differ)";
}

// The blob shadow map is drawn from the views of the first linked light's
// records of shadow type 2 only, then blurred; the composite darkens by it.
TEST_F(ParticleScreenRenderGpuTest, TheBlobShadowMapComesFromTheLinkedLightsBlobShadowViews)
{
    ScreenParticle p;
    p.z = 2.0f;
    Load({p});
    // A perspective camera (90 degrees, near 0.1, far 100).
    Core::Matrix44& projection = m_context->m_projection;
    projection.SetIdentity();
    projection.m[2][2] = 100.0f / 99.9f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -0.1f * 100.0f / 99.9f;
    projection.m[3][3] = 0.0f;
    // The derived matrices are rebuilt after the projection is edited, the view ones first.
    m_context->UpdateViewMatrices();
    m_context->UpdateWorldMatrices();
    Fwd::ParticleGPUBlobRenderNode renderer;
    renderer.m_particleSize.SetValue(25.0f);
    renderer.m_blobCutoff.SetValue(0.3f);
    renderer.m_alphaScale.SetValue(4.0f);
    // Both lights are declared after the renderer and so are destroyed before it. The link to the
    // first must be cleared before the test ends.
    Scenegraph::LightNode linked, other;
    renderer.m_affectingLights.AddLink(&linked);
    // The light 2 units behind the camera, looking the same way through the
    // camera's projection: the particle is 4 units deep in its view, its
    // disc a quarter of the map's width across.
    Scenegraph::LightRecord record;
    // The last row holds the translation: a point at z = 2 lands at 2 + 2 = 4 in the light's view.
    record.view.SetIdentity();
    record.view.m[3][2] = 2.0f;
    record.projection = m_context->m_projection;
    // Casting, map type and light node are all right for a blob shadow here. Each failing case
    // below changes just one of them.
    record.castsShadows = 1;
    record.shadowMapType = Fwd::ParticleGPUBlobRenderNode::kBlobShadowType;
    record.lightNode = &linked;

    // Nothing (1000) where no blob of the light's view lies; a map with a
    // view drawn is blurred, its empty texels then at 1000 * 49 / 49.0001.
    // A map without one stays as cleared (the screen pass does not read it).
    const float blurredEmpty = 1000.0f * 49.0f / (49.0f + 0.0001f);
    struct Case {
        const char* name;
        int32_t type, casts;
        Scenegraph::LightNode* node;
        bool shadows;
    };
    const Case cases[] = {
            {"depth shadows", 0, 1, &linked, false},
            {"shadows off", 2, 0, &linked, false},
            {"another light", 2, 1, &other, false},
            {"blob shadows", 2, 1, &linked, true},
    };
    // The three cases without shadow write to the same vector in turn, so the last of them, with
    // the other light, is the one compared at the end.
    std::vector<Rgba> unshadowed, shadowed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the record of the case before, so each run sees a single light view.
        m_context->m_lights.SetCount(0);
        if (c.type >= 0) {
            Scenegraph::LightRecord r = record;
            r.shadowMapType = c.type;
            r.castsShadows = c.casts;
            r.lightNode = c.node;
            m_context->m_lights.PushBack(r);
        }
        m_target->Clear(0, 0, 0, 0);
        // The same renderer runs for all cases, so a shadow map left from one frame must not carry
        // over into the next.
        RunRenderer(renderer);
        ASSERT_NE(renderer.GetShadowMap(), nullptr);
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), renderer.GetShadowMap()->GetTexture()->GetTexture());
        const uint32_t side = Fwd::ParticleGPUBlobRenderNode::kShadowMapSize;
        ASSERT_EQ(bytes.size(), size_t(side) * side * 4);
        std::vector<float> map(size_t(side) * side);
        std::memcpy(map.data(), bytes.data(), bytes.size());
        // The blob's centre (disc depth 4 - 0.01) and a corner far off it.
        const float centre = map[size_t(side / 2) * side + side / 2];
        if (c.shadows) {
            EXPECT_NEAR(map[size_t(8) * side + 8], blurredEmpty, 0.01f);
            EXPECT_NEAR(centre, 3.99f, 0.01f);
        } else {
            // An exact comparison: a map without a view is only cleared, and the blur that would
            // shift the value does not run.
            EXPECT_EQ(map[size_t(8) * side + 8], 1000.0f);
            EXPECT_EQ(centre, 1000.0f);
        }
        (c.shadows ? shadowed : unshadowed) = Pixels();
    }
    // The context outlives this test while the light nodes do not, so the records pointing to them
    // are removed, and then the renderer's link.
    m_context->m_lights.SetCount(0);
    renderer.m_affectingLights.ClearLinks();

    // The blob's bumped surface lies behind its own shadow-map depth: it
    // darkens, and nothing brightens or changes its coverage.
    ASSERT_EQ(shadowed.size(), unshadowed.size());
    int darker = 0, wrong = 0;
    for (size_t i = 0; i < shadowed.size(); ++i) {
        const Rgba& a = shadowed[i];
        const Rgba& b = unshadowed[i];
        // One level of an 8-bit channel is allowed for rounding. Alpha is compared in both
        // directions, as the shadow may change colour but not coverage.
        wrong += a.r > b.r + 1 || a.g > b.g + 1 || a.b > b.b + 1 || std::abs(int(a.a) - int(b.a)) > 1;
        darker += a.a > 0 && a.r + 20 < b.r;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(darker, 50);
}

// ---- render to surfaces

TEST_F(ParticleScreenRenderGpuTest, SurfaceGridCountsEveryParticleInItsEightCells)
{
    // Grid coordinates g = (p + 1) / 2 over the default box.
    std::vector<ScreenParticle> particles;
    // Three different steps, wrapped into -1 to 1, scatter the particles without a random
    // generator, so each run gets the same positions.
    for (int i = 0; i < 40; ++i) {
        ScreenParticle p;
        p.x = std::fmod(float(i) * 0.137f, 2.0f) - 1.0f;
        p.y = std::fmod(float(i) * 0.291f, 2.0f) - 1.0f;
        p.z = std::fmod(float(i) * 0.173f, 2.0f) - 1.0f;
        particles.push_back(p);
    }
    particles[0].x = particles[0].y = particles[0].z = -1.0f;  // the lowest corner: cell 0
    // g = 0.9995, times 64 is 63.97, so the cell is 63 on each axis. The block also takes the next
    // cell up, which would be 64, and so only one of its eight remains.
    particles[1].x = particles[1].y = particles[1].z = 0.999f; // the top cells: the block is cut
    particles[2].x = 1.5f;                                     // outside: not counted
    particles[3].colour[3] = 0.0f;                             // invisible: not counted
    particles[4].emitter = 2;                                  // another emitter: still counted
    Load(particles);
    Fwd::ParticleGPURenderToSurfacesNode renderer;
    renderer.SetTexture(nullptr);
    RunRenderer(renderer, false);
    ASSERT_NE(renderer.GetGridCountVolume(), nullptr);
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), renderer.GetGridCountVolume()->GetTexture());
    // One 32-bit counter for each of the 64 x 64 x 64 cells.
    ASSERT_EQ(bytes.size(), size_t(64 * 64 * 64 * 4));
    std::vector<uint32_t> counts(64 * 64 * 64);
    std::memcpy(counts.data(), bytes.data(), bytes.size());
    std::vector<uint32_t> expected(counts.size(), 0);
    uint32_t total = 0;
    for (const ScreenParticle& p : particles) {
        if (!(p.colour[3] > 0.0f)) continue;
        for (const auto& c : ScreenRef::SurfaceGridCells({(p.x + 1) / 2, (p.y + 1) / 2, (p.z + 1) / 2})) {
            // x runs fastest, then y, then z: cell (1, 2, 3) has the index (3 x 64 + 2) x 64 + 1 =
            // 12417, the order in which the volume is read back.
            ++expected[size_t((c[2] * 64 + c[1]) * 64 + c[0])];
            ++total;
        }
    }
    EXPECT_EQ(counts, expected);
    // The cell ranges hold each registration once.
    const std::vector<uint32_t> indices = ReadStructuredBuffer<uint32_t>(renderer.GetCellIndexBuffer());
    // The buffer may be longer than the registrations; just the first total entries are looked at.
    ASSERT_GE(indices.size(), total);
    std::vector<uint32_t> perParticle(64, 0);
    for (uint32_t i = 0; i < total; ++i) {
        // Indices refer to the 64 loaded slots. The assertion also keeps the increment below
        // inside perParticle.
        ASSERT_LT(indices[i], 64u);
        ++perParticle[indices[i]];
    }
    // The counts alone would not show which particle filled a cell. Here the one in the lowest
    // corner must appear once for each of its eight cells.
    EXPECT_EQ(perParticle[0], 8u);
    EXPECT_EQ(perParticle[1], 1u) << "only the top cell itself";
    EXPECT_EQ(perParticle[2], 0u);
    EXPECT_EQ(perParticle[3], 0u);
}

TEST_F(ParticleScreenRenderGpuTest, ParticlesPaintAPlaneAsTheReferenceDoes)
{
    // A plane facing the camera at view (and world) depth 0.515625: the
    // middle of grid cell 48 of the default box. Object 0, grey.
    const float planeZ = 0.515625f;
    // The renderer reads and paints the layer's targets, so they have to exist before they can be
    // cleared to the plane.
    m_layer->AllocateTargets(m_context.get());
    D3D11::DepthStencil* depth = m_layer->GetDepthStencil(m_context.get());
    ASSERT_TRUE(m_layer->m_normalTarget && m_layer->m_colourTarget && m_layer->m_compositionBuffer && depth);
    ASSERT_EQ(m_layer->m_colourTarget->GetSampleCount(), 1u);
    std::vector<ScreenParticle> particles(5);
    // The first two lie about 0.036 apart, less than either radius, so their colours meet on
    // shared pixels and the two blend modes give different results.
    const float xy[5][2] = {{0.1f, 0.1f}, {0.13f, 0.12f}, {-0.5f, 0.3f}, {0.6f, -0.6f}, {0.2f, -0.2f}};
    const ScreenRef::V4 colours[5] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}, {1, 1, 0, 0.8f}, {1, 1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        particles[size_t(i)].x = xy[i][0];
        particles[size_t(i)].y = xy[i][1];
        // g = 0.76, times 64 is 48.64, so these particles register in the layers 48 and 49. The
        // plane at 0.515625 maps to 48.5 and lies in the first of them.
        particles[size_t(i)].z = 0.52f;
        particles[size_t(i)].colour = colours[i];
    }
    // g = 0.95 puts it in the layers 60 and 61, so no pixel of the plane ever looks it up.
    particles[4].z = 0.9f; // in the grid, far from the plane's cells: paints nothing
    Load(particles);
    struct Case {
        const char* name;
        float size;
        int32_t blend;
    };
    for (const Case& c : {Case{"added", 0.1f, 0}, Case{"kept at the maximum", 0.1f, 1}, Case{"no size", 0.0f, 0}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh plane, since painting adds to the composition buffer and
        // would otherwise build on the case before.
        m_layer->m_colourTarget->Clear(0.5f, 0.5f, 0.5f, 0.0f);
        m_layer->m_normalTarget->Clear(0.0f, 0.0f, -1.0f, 0.0f);
        depth->Clear(planeZ * 0.1f); // the camera's clip z is a tenth of the view depth
        m_layer->m_compositionBuffer->Clear(0.25f, 0.25f, 0.25f, 1.0f);
        Fwd::ParticleGPURenderToSurfacesNode renderer;
        renderer.SetTexture(nullptr);
        renderer.m_particleSize.SetValue(c.size);
        renderer.m_particleBlendMode = c.blend;
        RunRenderer(renderer, false);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        const std::vector<Rgba> frame = ReadPixels(m_layer->m_compositionBuffer);
        int wrong = 0, painted = 0;
        for (int row = 0; row < int(kSize); ++row) {
            for (int column = 0; column < int(kSize); ++column) {
                const ScreenRef::V3 p = {(float(column) + 0.5f) / 32.0f - 1.0f, 1.0f - (float(row) + 0.5f) / 32.0f,
                                         planeZ};
                // The target has as many pixels as the grid has cells across the same -1 to 1
                // range, so the column is the cell's x and the flipped row its y.
                const std::array<int, 3> cell = {column, 63 - row, 48};
                // Painting starts from the 0.25 the composition buffer was cleared to, in both
                // blend modes.
                ScreenRef::V3 acc = {0.25f, 0.25f, 0.25f};
                for (const ScreenParticle& q : particles) {
                    const auto cells = ScreenRef::SurfaceGridCells({(q.x + 1) / 2, (q.y + 1) / 2, (q.z + 1) / 2});
                    // A pixel sees only the particles registered in its own cell. One near enough
                    // by distance but missing from the cell adds nothing, which limits each to a
                    // few pixels here.
                    if (std::find(cells.begin(), cells.end(), cell) == cells.end()) continue;
                    // Alpha scales the radius as well as the weight: the green particle with alpha
                    // 0.5 reaches 0.05 instead of 0.1.
                    const float radius = q.colour[3] * c.size;
                    const float distance = std::sqrt((q.x - p[0]) * (q.x - p[0]) + (q.y - p[1]) * (q.y - p[1])
                                                     + (q.z - p[2]) * (q.z - p[2]));
                    const float w = ScreenRef::SurfaceDiscWeight(distance, radius, q.colour[3], 1.0f);
                    for (int k = 0; k < 3; ++k)
                        acc[k] = c.blend ? std::max(acc[k], q.colour[k] * w) : acc[k] + q.colour[k] * w;
                }
                const Rgba& actual = frame[size_t(row * kSize + column)];
                // The buffer saturates at 1, so the sum is limited before it is turned into 8
                // bits: the untouched 0.25 becomes 64.
                const int expected[3] = {int(std::lround(std::min(acc[0], 1.0f) * 255)),
                                         int(std::lround(std::min(acc[1], 1.0f) * 255)),
                                         int(std::lround(std::min(acc[2], 1.0f) * 255))};
                wrong += std::abs(actual.r - expected[0]) > 3 || std::abs(actual.g - expected[1]) > 3
                         || std::abs(actual.b - expected[2]) > 3;
                // The unpainted level is 64, so 70 is clear of it even with the tolerance of 3.
                painted += actual.r > 70 || actual.g > 70 || actual.b > 70;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The case without size has a radius of 0 for every particle and must leave the plane as
        // it was.
        if (c.size > 0) EXPECT_GE(painted, 8) << "two by two pixels a particle on the plane";
        else EXPECT_EQ(painted, 0);
    }
}

TEST_F(ParticleScreenRenderGpuTest, AffectedObjectsSetTheBitsOfTheirElementsInTheLayer)
{
    Fwd::MaterialShadingState material;
    Fwd::MeshRenderData mesh;
    mesh.m_material = &material;
    Tessarine::Scenegraph::Node wall, floor, other;
    // The cases differ in one point each. Index 35 wraps to bit 35 - 32 = 3, whereas -1 and 300
    // would wrap to bits 31 and 12 and must be dropped instead.
    const struct {
        Tessarine::Scenegraph::Node* node;
        int32_t objectIndex, layerId;
    } elements[] = {
            {&wall, 3, 0},   {&wall, 35, 0}, {&floor, 7, 0},  {&floor, 9, 1}, // 35 shares bit 3; 9 is in another layer
            {&other, 12, 0}, {&wall, -1, 0}, {&wall, 300, 0},                 // not linked; indices out of range
    };
    for (const auto& e : elements) {
        // An element takes its node, object index and layer from the context, so they are set
        // before each one is added.
        m_context->m_currentNode = e.node;
        m_context->m_objectIndex = e.objectIndex;
        m_context->m_layerId = e.layerId;
        ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &mesh), nullptr);
    }
    Fwd::ParticleGPURenderToSurfacesNode renderer;
    EXPECT_EQ(renderer.GetAffectedObjectMask(m_manager, 0), ~0u) << "nothing linked: every object";
    renderer.m_affectedObjects.AddLink(&wall);
    renderer.m_affectedObjects.AddLink(&floor);
    // Bits 3 and 7, 0x88. The unlinked node's bit 12 is absent, and so is bit 9, which belongs to
    // layer 1.
    EXPECT_EQ(renderer.GetAffectedObjectMask(m_manager, 0), (1u << 3) | (1u << 7));
    EXPECT_EQ(renderer.GetAffectedObjectMask(m_manager, 1), 1u << 9);
    // An empty result has to stay 0 here; it must not fall back to the full mask used when nothing
    // is linked.
    EXPECT_EQ(renderer.GetAffectedObjectMask(m_manager, 2), 0u) << "a layer without them paints nothing";
    // The node is local to this test, so the context must not keep pointing to it.
    m_context->m_currentNode = nullptr;
}

// ---- borrowing

TEST_F(ParticleScreenRenderGpuTest, EveryRendererGivesBackWhatItBorrows)
{
    std::vector<ScreenParticle> particles(8);
    // Eight particles from x = -0.7 to 0.7, all in view, so each renderer has work to do and
    // really borrows.
    for (size_t i = 0; i < particles.size(); ++i) particles[i].x = float(i) * 0.2f - 0.7f;
    Load(particles);
    struct Case {
        const char* name;
        // A factory rather than a finished renderer, so that the count before is taken while the
        // renderer does not yet exist.
        std::function<std::unique_ptr<Fwd::ParticleGPURenderNode>()> make;
    };
    const Case cases[] = {
            {"dot matrix, captured",
             [] {
                 auto r = std::make_unique<Fwd::ParticleGPUDotMatrixRenderNode>();
                 r->SetTexture(nullptr);
                 r->m_sortParticles = 0;
                 return std::unique_ptr<Fwd::ParticleGPURenderNode>(std::move(r));
             }},
            {"dot matrix, sorted",
             [] {
                 auto r = std::make_unique<Fwd::ParticleGPUDotMatrixRenderNode>();
                 r->SetTexture(nullptr);
                 return std::unique_ptr<Fwd::ParticleGPURenderNode>(std::move(r));
             }},
            {"shapes, captured",
             [] {
                 auto r = std::make_unique<Fwd::ParticleGPUShape2DRenderNode>();
                 r->m_sortParticles = 0;
                 return std::unique_ptr<Fwd::ParticleGPURenderNode>(std::move(r));
             }},
            {"gradient", [] { return std::make_unique<Fwd::ParticleGPUGradient2DRenderNode>(); }},
            {"blob", [] { return std::make_unique<Fwd::ParticleGPUBlobRenderNode>(); }},
            {"surfaces",
             [] {
                 auto r = std::make_unique<Fwd::ParticleGPURenderToSurfacesNode>();
                 r->SetTexture(nullptr);
                 return std::unique_ptr<Fwd::ParticleGPURenderNode>(std::move(r));
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LentResources();
        auto renderer = c.make();
        // The renderers' sorters keep their index buffer until the next sort.
        int held = -1;
        // The first frame sets how much may stay borrowed, and the later ones must match it. A
        // resource kept once a frame would show in the second. The -1 marks that no frame has been
        // measured.
        for (int frame = 0; frame < 3; ++frame) {
            RunRenderer(*renderer);
            renderer->ExecutePostRender(m_context.get(), m_manager);
            const int now = LentResources() - before;
            if (held < 0) held = now;
            EXPECT_EQ(now, held) << "frame " << frame << ": nothing piles up";
            EXPECT_LE(now, 5);
        }
        // This frame is not ended by ExecutePostRender, so ReleaseFrameResources has to hand back
        // what a renderer still holds in the middle of a frame.
        RunRenderer(*renderer);
        renderer->ReleaseFrameResources();
        EXPECT_LE(LentResources() - before, 1) << "after release at most the sorter's list";
        // Destroying the renderer must return whatever the release kept, which brings the count
        // back exactly to where it started.
        renderer.reset();
        EXPECT_EQ(LentResources(), before) << "after destruction";
    }
}

} // namespace

// The video feature emitter on the GPU, seen alone: the corners it finds
// in a checkerboard (the nine inner crossings of a 64 x 64 board of
// 16-pixel squares, or the points of a linked "Find Features" node)
// give the births, slot p on point p mod N at the point's place in the
// image's plane, coloured by the texel under it; a movie's frame of the
// time is the image; a depth image pushes
// births into depth or, at 0.5 and more, skips them; the optical-flow step
// carries particles by a uniform flow.

#include "ParticleBirthTestSupport.h"

#include "d3d11/Texture.h"
#include "core/renderer/Video.h"
#include "d3d11/RenderTarget.h"
#include "fwd/particles/ParticleGPUVideoFeatureEmitterNode.h"
#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <set>

namespace TessTest {
namespace {

using FeatureEmitter = Fwd::ParticleGPUVideoFeatureEmitterNode;
constexpr uint32_t kFeatureParticles = 64;
// 64 / 16 makes four squares a side, with inner crossings at 16, 32 and 48 in both directions,
// nine in all.
constexpr int kFeatureBoard = 64, kFeatureCell = 16;

// A depth video node whose depth image (its secondary output) is given.
class FeatureDepthSource : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_depth; }
    D3D11::Texture* m_depth = nullptr;
};

// A movie of given frame textures.
class FeatureMovie : public Tessarine::Core::Video {
public:
    // Keeps the frame as it was asked for, with its fraction, and cuts it to a whole number for
    // the lookup. A frame outside the movie is refused but still becomes the current one, which is
    // why GetTexture checks the range again.
    bool SetFrame(float frame, float, float, bool) override
    {
        m_asked = frame;
        m_currentFrame = int32_t(frame);
        return m_currentFrame >= 0 && m_currentFrame < m_frameCount;
    }
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Tessarine::Core::BaseTexture* GetTexture() override
    {
        return m_currentFrame >= 0 && m_currentFrame < int32_t(m_frames.size()) ? m_frames[m_currentFrame] : nullptr;
    }
    Tessarine::Core::BaseTexture* GetBackTexture() override { return nullptr; }

    // Borrowed pointers; the test's textures have to outlive the movie's use.
    std::vector<D3D11::Texture*> m_frames;
    float m_asked = -1.0f;
};

// Gives the tests an emitter over 64 dead slots and a checkerboard both as a texture and as texels
// in memory, so the colour expected under a point can be looked up on the CPU.
class ParticleVideoFeatureEmitterGpuTest : public ParticleBirthGpuFixture {
protected:
    void SetUp() override
    {
        ParticleBirthGpuFixture::SetUp();
        MakeParticleBuffers(kFeatureParticles);
        m_emitter = std::make_unique<FeatureEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        PrepareEmitter(*m_emitter, kFeatureParticles);
        m_emitter->m_life.SetValue(50.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
        m_emitter->m_emissionRate.SetValue(1.0f);
        m_emitter->m_threshold.SetValue(0.001f);
        // Red and blue squares: the colour under a point tells its square.
        std::vector<uint32_t> texels(kFeatureBoard * kFeatureBoard);
        // Red is the low byte in this format, so squares with an even sum of column and row are
        // red and the odd ones blue. Neighbours differ across every edge, which makes each inner
        // crossing a corner.
        for (int y = 0; y < kFeatureBoard; ++y)
            for (int x = 0; x < kFeatureBoard; ++x)
                texels[y * kFeatureBoard + x] = ((x / kFeatureCell + y / kFeatureCell) % 2) ? 0xFFFF0000u : 0xFF0000FFu;
        m_board = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
        ASSERT_TRUE(m_board->Create(kFeatureBoard, kFeatureBoard, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(),
                                    kFeatureBoard * 4, Gpu::Format(0), false, Gpu::Format(0)));
        m_texels = texels;
    }
    void TearDown() override
    {
        m_emitter.reset();
        m_board.Reset(nullptr);
        ParticleBirthGpuFixture::TearDown();
    }

    std::unique_ptr<FeatureEmitter> m_emitter;
    Tessarine::Core::Ref<D3D11::Texture> m_board;
    std::vector<uint32_t> m_texels;
};

TEST_F(ParticleVideoFeatureEmitterGpuTest, CheckerboardCornersGiveTheBirths)
{
    m_emitter->SetImage(m_board.Get(), false);
    // The births are made inside Step, and the buffers are read back only after it has returned.
    Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); });
    const auto positions = Positions();
    ASSERT_NE(m_emitter->GetFeaturePoints(), nullptr);
    const uint32_t count = ReadStructuredBuffer<uint32_t>(m_emitter->GetFeaturePointCount()).at(0);
    const auto points = ReadStructuredBuffer<std::array<float, 2>>(m_emitter->GetFeaturePoints());
    // Has to hold before the loop, which uses count as a divisor and expects nine crossings.
    ASSERT_EQ(count, 9u) << "the inner crossings";
    const auto colours = ReadStructuredBuffer<std::array<uint16_t, 4>>(m_set->m_colour);
    const auto properties = ReadStructuredBuffer<BirthProperties>(m_set->m_property);
    std::set<int> crossings;
    for (uint32_t p = 0; p < kFeatureParticles; ++p) {
        SCOPED_TRACE(p);
        ASSERT_GT(positions[p].w, 0.0f) << "every slot is born";
        // Slots go round the points: with nine of them, slot 10 uses point 1.
        const auto& f = points[p % count];
        // Each point lies within a pixel of a crossing of the board.
        const int cx = int(std::lround(f[0] / kFeatureCell)), cy = int(std::lround(f[1] / kFeatureCell));
        EXPECT_LE(std::hypot(f[0] - cx * kFeatureCell, f[1] - cy * kFeatureCell), 1.5f);
        EXPECT_TRUE(cx >= 1 && cx <= 3 && cy >= 1 && cy <= 3);
        // Both numbers lie in 1..3, so cy * 4 + cx differs for each crossing; crossing (1, 2)
        // gives 9.
        crossings.insert(cy * 4 + cx);
        // Pixels 0..64 map to -1..1, so a point at x = 16 gives -0.5. The y of the image runs down
        // and the plane's up, so the same 16 in y gives +0.5.
        EXPECT_NEAR(positions[p].x, 2.0f * f[0] / kFeatureBoard - 1.0f, 1e-5f);
        EXPECT_NEAR(positions[p].y, -(2.0f * f[1] / kFeatureBoard - 1.0f), 1e-5f);
        EXPECT_NEAR(positions[p].z, 0.0f, 1e-6f) << "no depth image";
        // Cutting the coordinates to whole numbers picks the texel that contains the point.
        const uint32_t texel = m_texels[int(f[1]) * kFeatureBoard + int(f[0])];
        EXPECT_NEAR(Tessarine::Core::HalfToFloat(colours[p][0]), float(texel & 0xFFu) / 255.0f, 1e-3f) << "red";
        // Blue is the second half float because the colour buffer stores red, blue, green, alpha.
        EXPECT_NEAR(Tessarine::Core::HalfToFloat(colours[p][1]), float((texel >> 16) & 0xFFu) / 255.0f, 1e-3f)
                << "blue";
        EXPECT_EQ(properties[p].materialIndex, m_emitter->GetMaterialIndex());
        EXPECT_EQ(properties[p].lineIndex, 0xFFFFFFFFu);
        EXPECT_EQ(properties[p].spawnCount, 1u);
    }
    // 64 slots over nine points give seven to each and an eighth to the first, so none may be
    // missing.
    EXPECT_EQ(crossings.size(), 9u) << "every crossing receives particles";

    // A flat image has no corners: nothing is born.
    std::vector<uint32_t> grey(kFeatureBoard * kFeatureBoard, 0xFF808080u);
    Tessarine::Core::Ref<D3D11::Texture> flat(new D3D11::Texture());
    ASSERT_TRUE(flat->Create(kFeatureBoard, kFeatureBoard, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, grey.data(),
                             kFeatureBoard * 4, Gpu::Format(0), false, Gpu::Format(0)));
    m_emitter->SetImage(flat.Get(), false);
    Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); });
    EXPECT_EQ(Born(Positions()), 0u);
    // The flat texture is released at the end of the test, so the emitter gives it up first.
    m_emitter->SetImage(nullptr, false);
}

TEST(ParticleVideoFeatureMovieTest, FrameFollowsTheTimeModuloTheFrames)
{
    const struct {
        float offset, time, fps;
        int32_t frames, frame;
    } cases[] = {
            {2.0f, 1.0f, 25.0f, 100, 75}, {2.0f, 1.0f, 25.0f, 50, 25}, {0.0f, -1.0f, 25.0f, 10, 0},
            {0.0f, 0.99f, 1.0f, 3, 0},    {0.0f, 1.0f, 25.0f, 0, -1},  {0.0f, 1e30f, 25.0f, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureEmitter::MovieFrame(c.offset, c.time, c.fps, c.frames), c.frame)
                << c.offset << " + " << c.time << " s at " << c.fps << " of " << c.frames;
}

TEST_F(ParticleVideoFeatureEmitterGpuTest, AMoviesFrameOfTheTimeGivesTheCorners)
{
    // Frame 0 flat, frame 1 the board; one frame a second.
    std::vector<uint32_t> grey(kFeatureBoard * kFeatureBoard, 0xFF808080u);
    Tessarine::Core::Ref<D3D11::Texture> flat(new D3D11::Texture());
    ASSERT_TRUE(flat->Create(kFeatureBoard, kFeatureBoard, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, grey.data(),
                             kFeatureBoard * 4, Gpu::Format(0), false, Gpu::Format(0)));
    FeatureMovie movie;
    movie.m_frames = {flat.Get(), m_board.Get()};
    movie.m_frameCount = 2;
    m_emitter->SetMovie(&movie, false);
    m_emitter->m_aviFps.SetValue(1.0f);
    const struct {
        float time;
        uint32_t born;
    } cases[] = {{1.5f, kFeatureParticles}, {2.5f, 0u}, {3.25f, kFeatureParticles}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        m_context->m_time = c.time;
        Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); });
        EXPECT_EQ(Born(Positions()), c.born);
        // The emitter asks for a little more than the whole frame number, so cutting it to an
        // integer cannot fall to the frame before.
        EXPECT_FLOAT_EQ(movie.m_asked, float(int(c.time) % 2) + 0.0001f);
    }
    // The movie is a local; the emitter lets go of it before it is destroyed.
    m_emitter->SetMovie(nullptr, false);
}

TEST_F(ParticleVideoFeatureEmitterGpuTest, ALinkedFeatureNodesPointsAreUsedAsTheyAre)
{
    // The "Find Features" node finds the nine crossings with its own
    // settings; the emitter's minimum distance would keep far fewer.
    Fwd::VideoFindFeaturesNode features;
    Tessarine::Scenegraph::EnvelopeList envelopes;
    features.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
    features.m_threshold.SetValue(0.001f);
    // A whole-resource copy needs both textures to have the same size and compatible formats, so
    // the fixture's target has to match the 64 x 64 board.
    Context()->CopyResource(m_target->GetTexture()->GetTexture(), m_board->GetTexture());
    D3D11::RenderTarget* drawn = nullptr;
    features.ProcessImage(m_context.get(), drawn, m_target.Get());
    ASSERT_NE(features.GetFeatureList(), nullptr);
    // Neighbouring crossings are 16 pixels apart, so a search with this distance could not keep
    // all nine. A count of 9 therefore shows that the node's list was used.
    m_emitter->m_minimumDistance.SetValue(30.0f);
    m_emitter->m_videoFeatureNode.AddLink(&features);
    m_emitter->SetImage(m_board.Get(), false);
    Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); });
    // The same buffer, not a copy, so the node has to keep its list until the emitter is done with
    // it.
    EXPECT_EQ(m_emitter->GetFeaturePoints(), features.GetFeatureList());
    EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_emitter->GetFeaturePointCount()).at(0), 9u);
    const auto points = ReadStructuredBuffer<std::array<float, 2>>(features.GetFeatureList());
    const auto positions = Positions();
    for (uint32_t p = 0; p < kFeatureParticles; ++p) {
        EXPECT_NEAR(positions[p].x, 2.0f * points[p % 9][0] / kFeatureBoard - 1.0f, 1e-5f) << p;
        EXPECT_NEAR(positions[p].y, 1.0f - 2.0f * points[p % 9][1] / kFeatureBoard, 1e-5f) << p;
    }
    m_emitter->m_videoFeatureNode.ClearLinks();
    m_emitter->ReleaseFrameResources();
    // ProcessImage may hand back a target locked in the cache. It is unlocked here, and skipped if
    // none was returned.
    if (D3D11::RenderTargetCache* cache = drawn ? m_device->GetRenderTargetCache() : nullptr)
        cache->UnlockCacheEntry(cache->GetRenderTargetList(), drawn);
    features.ReleaseFrameResources();
}

TEST_F(ParticleVideoFeatureEmitterGpuTest, DepthPushesBirthsAwayOrSkipsThem)
{
    // Around the crossing (16, 16) the depth neighbourhood holds 0, 0.3 and
    // 0.7 (the smallest above 0 counts); around (32, 16) everything is 0.6
    // (no birth); elsewhere 0 (z = 0).
    std::vector<float> depth(kFeatureBoard * kFeatureBoard, 0.0f);
    // Returns a reference into the row-major array, so it serves for writing the depths here and
    // for reading them in the check below.
    auto at = [&](int x, int y) -> float& { return depth[y * kFeatureBoard + x]; };
    // Both depths sit diagonally next to (16, 16), so a lookup of just the centre texel would find
    // 0 and miss them.
    at(17, 15) = 0.7f;
    at(15, 17) = 0.3f;
    // A block of nine texels, so a corner found a pixel off the crossing still has 0.6 as its
    // smallest depth above 0.
    for (int y = 15; y <= 17; ++y)
        for (int x = 31; x <= 33; ++x) at(x, y) = 0.6f;
    Tessarine::Core::Ref<D3D11::Texture> depthImage(new D3D11::Texture());
    ASSERT_TRUE(depthImage->Create(kFeatureBoard, kFeatureBoard, 1, Gpu::FORMAT_R32_FLOAT, false, depth.data(),
                                   kFeatureBoard * 4, Gpu::Format(0), false, Gpu::Format(0)));
    FeatureDepthSource source;
    source.m_depth = depthImage.Get();
    m_emitter->m_depthVideoNode.AddLink(&source);
    m_emitter->SetImage(m_board.Get(), false);
    Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); });
    const uint32_t count = ReadStructuredBuffer<uint32_t>(m_emitter->GetFeaturePointCount()).at(0);
    ASSERT_EQ(count, 9u);
    const auto points = ReadStructuredBuffer<std::array<float, 2>>(m_emitter->GetFeaturePoints());
    const auto positions = Positions();
    uint32_t skipped = 0, pushed = 0;
    for (uint32_t p = 0; p < kFeatureParticles; ++p) {
        SCOPED_TRACE(p);
        const int x = int(points[p % count][0]), y = int(points[p % count][1]);
        // The same one-pixel allowance as for the other crossing. These slots must stay dead,
        // since 0.6 is not below the limit of 0.5.
        if (std::abs(x - 32) <= 1 && std::abs(y - 16) <= 1) {
            EXPECT_LE(positions[p].w, 0.0f) << "the depth there is 0.6";
            ++skipped;
            continue;
        }
        EXPECT_GT(positions[p].w, 0.0f);
        const bool first = std::abs(x - 16) <= 1 && std::abs(y - 16) <= 1;
        float expected = 0.0f;
        if (first) {
            // The smallest of the nine texels around (x, y) that is above 0.
            float nearest = 1e9f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (at(x + dx, y + dy) > 0.0f) nearest = std::min(nearest, at(x + dx, y + dy));
            // For a point in texel (16, 16) the smallest depth is 0.3, not 0.7, and z is 0.3 *
            // 4.0958748, about 1.2288. With no depth above 0 the birth stays in the plane.
            expected = nearest < 1e9f ? nearest * 4.0958748f : 0.0f;
            pushed += expected > 0.0f ? 1 : 0;
        }
        EXPECT_NEAR(positions[p].z, expected, 1e-4f);
    }
    // These two make sure that both special cases came up; without them the loop could pass having
    // checked just z = 0.
    EXPECT_GT(skipped, 0u);
    EXPECT_GT(pushed, 0u);
    m_emitter->m_depthVideoNode.ClearLinks();
}

TEST_F(ParticleVideoFeatureEmitterGpuTest, FlowStepCarriesParticlesByTheFlow)
{
    // One frame at 12.5 a second lasts 0.08 s. A rate of 0 can't be divided by and gives 0.04 s,
    // as 25 a second would.
    EXPECT_FLOAT_EQ(FeatureEmitter::FlowInterval(false, 12.5f), 0.08f);
    EXPECT_FLOAT_EQ(FeatureEmitter::FlowInterval(false, 0.0f), 0.04f);
    // A uniform flow of (3, -2) pixels per interval over a 32 x 16 flow
    // image of a 64 x 64 picture.
    std::vector<float> flow;
    // 32 * 16 texels of two floats each, hence the row pitch of 32 * 8 bytes below.
    for (int i = 0; i < 32 * 16; ++i) flow.insert(flow.end(), {3.0f, -2.0f});
    Tessarine::Core::Ref<D3D11::Texture> flowTexture(new D3D11::Texture());
    ASSERT_TRUE(flowTexture->Create(32, 16, 1, Gpu::FORMAT_R32G32_FLOAT, false, flow.data(), 32 * 8, Gpu::Format(0),
                                    false, Gpu::Format(0)));
    m_set->ResetMaterials();
    // The emitter needs its number before the particles are written, because the flow pass picks
    // out its own particles by materialIndex.
    m_emitter->RegisterMaterial(m_set);
    m_emitter->m_motionVectorEffect.SetValue(1.0f);
    const float dt = 0.02f, interval = 0.04f;
    m_set->m_stepDelta = dt;
    std::vector<BirthFloat4> positions(kFeatureParticles, {0, 0, 0, 0});
    std::vector<BirthProperties> properties(kFeatureParticles, {0, 0, 0, 0});
    positions[0] = {0.25f, -0.5f, 0.75f, 10.0f};
    properties[0].materialIndex = m_emitter->GetMaterialIndex();
    positions[1] = {0.25f, -0.5f, 0.75f, 10.0f}; // another emitter's particle
    // Same place and life as slot 0, so the emitter number alone sets the two apart.
    properties[1].materialIndex = m_emitter->GetMaterialIndex() + 1;
    m_buffers->Write(m_set->m_positionLife, positions);
    m_buffers->Write(m_set->m_property, properties);
    // The 0.5 in w is a marker: the flow may add to x and y but has to leave w as it was.
    m_buffers->Write(m_set->m_affectorVelocity, std::vector<BirthFloat4>(kFeatureParticles, {0, 0, 0, 0.5f}));
    m_emitter->MoveByFlow(m_context.get(), m_set, flowTexture.Get(), m_board.Get(), interval);
    const auto moved = ReadStructuredBuffer<BirthFloat4>(m_set->m_affectorVelocity);
    // Ten midpoint steps of flow x amount x 0.1 move by the flow x amount
    // (amount = dt / interval) flow pixels, (2, 4) picture pixels each.
    const float amount = dt / interval;
    // With amount = 0.02 / 0.04 = 0.5 the move is 3 * 0.5 * 2 = 3 picture pixels in x and -2 * 0.5
    // * 4 = -4 in y. The factors 2 and 4 are 64 / 32 and 64 / 16.
    const float dx = 3.0f * amount * 2.0f, dy = -2.0f * amount * 4.0f;
    EXPECT_NEAR(moved[0].x, 2.0f * dx / kFeatureBoard, 1e-4f);
    // The sign turns because image rows run down: -4 pixels become 2 * 4 / 64 = +0.125, while x
    // gives 2 * 3 / 64 = 0.09375.
    EXPECT_NEAR(moved[0].y, -2.0f * dy / kFeatureBoard, 1e-4f);
    EXPECT_NEAR(moved[0].z, 0.0f, 1e-5f) << "depth is kept";
    EXPECT_FLOAT_EQ(moved[0].w, 0.5f);
    EXPECT_EQ(moved[1].x, 0.0f) << "another emitter's particle is left alone";
}

} // namespace
} // namespace TessTest

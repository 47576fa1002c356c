// The image emitter's flow pass on the GPU: births on every pixel of an
// opaque 8 x 8 image, then the affector pass with a constant flow of two
// flow pixels to the right (a field's 8 x 8 velocity linked to "Motion
// Video Node"). Each particle's affector velocity must be the move of its
// image point along the flow (two pixels: half a unit of the emitter's
// [-1, 1] square), nothing on the image's border rows and columns where the
// flow fades out; "Initial Velocity" adds the move once, and "Image Colour
// Adaption" draws the colour towards the image's. A linked video node's
// second output is a depth image: with "Use Kinect Depths" the births are
// unprojected from it, without it they stay in the image's plane. A linked
// image plane's alpha image decides which pixels pass the alpha test.

#include "FwdTestSupport.h"
#include "ParticleBirthTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particles/ParticleGPUImageEmitterNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <cmath>

using namespace TessTest;
using FlowImageEmitter = Tessarine::Fwd::ParticleGPUImageEmitterNode;

namespace {

constexpr uint32_t kFlowParticles = 64, kFlowSize = 8;

class ParticleImageEmitterFlowGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;
        m_emitter = std::make_unique<FlowImageEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        ParticleBirthBuffers::Configure(*m_emitter, m_emitter->m_life, m_emitter->m_lifeRandomness,
                                       m_emitter->m_randomness, m_emitter->m_emissionRate, kFlowParticles);
        m_buffers = std::make_unique<ParticleBirthBuffers>(kFlowParticles);
        m_white = MakeFlowImage(0xFFFFFFFFu);
        m_blue = MakeFlowImage(0xFFFF0000u);

        m_field = std::make_unique<Tessarine::Fwd::FieldNode>();
        m_field->m_velocityTarget2D = m_device->GetRenderTargetCache()->GetRenderTarget(
            kFlowSize, kFlowSize, Tessarine::Platform::Gpu::FORMAT_R16G16_FLOAT, 1);
        ASSERT_NE(m_field->m_velocityTarget2D, nullptr);
        m_field->m_velocityTarget2D->Clear(2.0f, 0.0f, 0.0f, 0.0f);
        m_field->SetEndTime(100000); // in its time range
        m_emitter->m_motionVideoNode.AddLink(m_field.get());
    }
    void TearDown() override
    {
        m_emitter.reset();
        m_field.reset();
        m_buffers.reset();
        m_white.Reset(nullptr);
        m_blue.Reset(nullptr);
        FwdGpuFixture::TearDown();
    }

    // An 8 x 8 texture of one 32-bit texel everywhere.
    template <class T>
    static Tessarine::Core::Ref<D3D11::Texture> MakeFlowTexture(T texel, Tessarine::Platform::Gpu::Format format)
    {
        const std::vector<T> texels(kFlowSize * kFlowSize, texel);
        Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        EXPECT_TRUE(texture->Create(kFlowSize, kFlowSize, 1, format, false, texels.data(), kFlowSize * 4,
                                    Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
        return texture;
    }
    static Tessarine::Core::Ref<D3D11::Texture> MakeFlowImage(uint32_t texel)
    {
        return MakeFlowTexture(texel, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    std::unique_ptr<FlowImageEmitter> m_emitter;
    std::unique_ptr<ParticleBirthBuffers> m_buffers;
    std::unique_ptr<Tessarine::Fwd::FieldNode> m_field;
    Tessarine::Core::Ref<D3D11::Texture> m_white, m_blue;
};

TEST_F(ParticleImageEmitterFlowGpuTest, FlowMovesBirthsByTheKnownFlow)
{
    ASSERT_EQ(m_emitter->ResolveFlowTexture(m_context.get()), m_field->m_velocityTarget2D->GetTexture());
    m_emitter->SetImage(m_white.Get(), false);
    m_buffers->EmitOnce(*m_emitter, m_context.get());
    m_emitter->m_initialVelocity.SetValue(1.0f);
    m_emitter->m_imageColourAdaption.SetValue(0.5f);
    m_emitter->SetImage(m_blue.Get(), false);
    m_emitter->ApplyAffector(m_context.get(), &m_buffers->Set());
    m_emitter->ApplyAffector(m_context.get(), &m_buffers->Set()); // the initial push is given once

    const auto positions = m_buffers->Positions();
    const auto velocities = m_buffers->Velocities();
    const auto colours = m_buffers->Colours();
    const auto moves = ReadStructuredBuffer<BirthFloat4>(m_buffers->Set().m_affectorVelocity);
    uint32_t moved = 0, still = 0;
    for (uint32_t p = 0; p < kFlowParticles; ++p) {
        ASSERT_GT(positions[p].w, 0.0f) << p;
        SCOPED_TRACE(p);
        const float px = (positions[p].x + 1.0f) * kFlowSize / 2.0f, py = (positions[p].y + 1.0f) * kFlowSize / 2.0f;
        // Two flow pixels to the right, unless the point starts on the border
        // (where the flow fades out) or would pass the far edge.
        const bool onBorder = px < 0.5f || py < 0.5f;
        const bool pastEdge = px > 5.5f;
        if (pastEdge) continue;
        const float expected = onBorder ? 0.0f : 0.5f;
        (onBorder ? still : moved)++;
        EXPECT_NEAR(moves[p].x, expected, 2e-3f) << px << "," << py;
        EXPECT_NEAR(moves[p].y, 0.0f, 2e-3f);
        EXPECT_NEAR(moves[p].z, 0.0f, 2e-3f);
        EXPECT_NEAR(velocities[p].x, expected * 30.0f, 0.06f) << "the initial push, once";
        EXPECT_NEAR(colours[p][0], 0.25f, 1e-2f) << "white halved towards blue, twice";
        EXPECT_NEAR(colours[p][1], 0.25f, 1e-2f);
        EXPECT_NEAR(colours[p][2], 1.0f, 1e-2f);
    }
    EXPECT_GT(moved, 10u);
    EXPECT_GT(still, 2u);
}

TEST_F(ParticleImageEmitterFlowGpuTest, NoFlowSourceLeavesParticlesAlone)
{
    m_emitter->SetImage(m_white.Get(), false);
    m_buffers->EmitOnce(*m_emitter, m_context.get());
    m_emitter->m_motionVideoNode.RemoveLink(m_field.get());
    m_emitter->m_imageColourAdaption.SetValue(1.0f);
    m_emitter->SetImage(m_blue.Get(), false);
    m_emitter->ApplyAffector(m_context.get(), &m_buffers->Set());
    for (const auto& move : ReadStructuredBuffer<BirthFloat4>(m_buffers->Set().m_affectorVelocity))
        EXPECT_EQ(move.x, 0.0f);
    for (const auto& colour : m_buffers->Colours()) EXPECT_NEAR(colour[0], 1.0f, 1e-3f) << "no pass, no adaption";
}

// A video node whose output and second output are given textures.
class FlowTestVideoNode : public Tessarine::Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_output; }
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_second; }
    D3D11::Texture* m_output = nullptr;
    D3D11::Texture* m_second = nullptr;
};

TEST_F(ParticleImageEmitterFlowGpuTest, KinectDepthsUnprojectTheLinkedDepthImage)
{
    constexpr float kDepth = 0.5f;
    const auto depth = MakeFlowTexture(kDepth, Tessarine::Platform::Gpu::FORMAT_R32_FLOAT);
    FlowTestVideoNode video;
    video.SetEndTime(100000);
    video.m_output = m_white.Get();
    video.m_second = depth.Get();
    m_emitter->m_videoNode.AddLink(&video);
    for (uint32_t kinect : {0u, 1u}) {
        SCOPED_TRACE(kinect);
        m_emitter->m_useKinectDepths = kinect;
        m_buffers->EmitOnce(*m_emitter, m_context.get());
        const auto positions = m_buffers->Positions();
        for (uint32_t p = 0; p < kFlowParticles; ++p) {
            ASSERT_GT(positions[p].w, 0.0f) << p;
            if (!kinect) {
                EXPECT_FLOAT_EQ(positions[p].z, 0.0f) << p;
                continue;
            }
            EXPECT_NEAR(positions[p].z, kDepth * 20.4793758f, 1e-3f) << p;
            // x = (2u - 1) d 9.2561913 with u a pixel corner.
            const float u = (positions[p].x / (kDepth * 9.2561913f) + 1.0f) * 0.5f * kFlowSize;
            EXPECT_NEAR(u, std::round(u), 1e-3f) << p;
            const float v = (positions[p].y / (kDepth * 6.9421611f) + 1.0f) * 0.5f * kFlowSize;
            EXPECT_NEAR(v, std::round(v), 1e-3f) << p;
        }
    }
    m_emitter->m_videoNode.RemoveLink(&video);
}

TEST_F(ParticleImageEmitterFlowGpuTest, RenderAsksTheMotionVideoNodesForTheirOutput)
{
    FlowTestVideoNode inRange, outOfRange;
    inRange.SetEndTime(100000);
    m_emitter->m_motionVideoNode.AddLink(&inRange);
    m_emitter->m_motionVideoNode.AddLink(&outOfRange);
    m_emitter->Render(m_context.get(), m_manager);
    EXPECT_EQ(inRange.m_outputRequested, 1);
    EXPECT_EQ(outOfRange.m_outputRequested, 0) << "outside its time range";
    m_emitter->m_motionVideoNode.RemoveLink(&inRange);
    m_emitter->m_motionVideoNode.RemoveLink(&outOfRange);
}

TEST_F(ParticleImageEmitterFlowGpuTest, ImagePlaneAlphaImageCullsThePixels)
{
    // Opaque white everywhere; the alpha image white on its left half only.
    std::vector<uint32_t> halves(kFlowSize * kFlowSize, 0xFF000000u);
    for (uint32_t y = 0; y < kFlowSize; ++y)
        for (uint32_t x = 0; x < kFlowSize / 2; ++x) halves[y * kFlowSize + x] = 0xFFFFFFFFu;
    Tessarine::Core::Ref<D3D11::Texture> alpha(new D3D11::Texture());
    ASSERT_TRUE(alpha->Create(kFlowSize, kFlowSize, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false,
                              halves.data(), kFlowSize * 4, Tessarine::Platform::Gpu::Format(0), false,
                              Tessarine::Platform::Gpu::Format(0)));
    Tessarine::Fwd::ImagePlaneNode plane, alphaPlane;
    plane.SetEndTime(100000);
    plane.SetOwnTexture(m_white.Get());
    alphaPlane.SetOwnTexture(alpha.Get());
    plane.m_alphaImage.AddLink(&alphaPlane);
    m_emitter->m_videoNode.AddLink(&plane);
    m_emitter->m_alphaThreshold.SetValue(0.5f);
    m_buffers->EmitOnce(*m_emitter, m_context.get());
    for (const auto& position : m_buffers->Positions()) {
        ASSERT_GT(position.w, 0.0f);
        // The pixel's corner sample reaches the white half up to column 4.
        EXPECT_LE((position.x + 1.0f) * kFlowSize / 2.0f, 4.0f + 1e-3f) << position.x;
    }
    m_emitter->m_videoNode.RemoveLink(&plane);
    plane.m_alphaImage.RemoveLink(&alphaPlane);
}

TEST(ParticleImageEmitterMovieTest, FrameOfTheMovieAtATime)
{
    const struct {
        float time, offset, fps;
        int32_t frames, expected;
    } cases[] = {
        {1.0f, 2.0f, 25.0f, 100, 75},   // 3 s at 25 frames a second
        {1.0f, 2.0f, 25.0f, 50, 25},    // wraps past the end
        {0.0f, 0.0f, 25.0f, 10, 0},
        {-1.0f, 0.0f, 25.0f, 10, 0},    // the remainder keeps its sign: clamped to the first frame
        {1.0f, 0.0f, 25.0f, 0, -1},     // no frames: no source
        {std::nanf(""), 0.0f, 25.0f, 7, 0}, // no time: the first frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.frames));
        EXPECT_EQ(FlowImageEmitter::MovieFrameAt(c.time, c.offset, c.fps, c.frames), c.expected);
    }
}

} // namespace

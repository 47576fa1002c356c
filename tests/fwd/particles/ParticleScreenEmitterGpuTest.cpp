// The screen emitter on the GPU: a test effect draws a box face into a
// deferred layer's G-buffer pass (colour, view-space normal and depth of a
// plane 5 units in front of a 90-degree perspective camera, over a square
// of pixels); the emitter captures the layer and emits. Every birth must
// lie on the face where the camera saw it, with the face's colour and a
// speed along its normal. A layer that drew only background gives no
// birth, and a frame whose capture flag is off, or a layer without depth,
// captures nothing.

#include "FwdTestSupport.h"
#include "ParticleBirthTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/particles/ParticleGPUScreenEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/ShaderInclude.h"

#include <cmath>

using namespace TessTest;
using ScreenEmitter = Tessarine::Fwd::ParticleGPUScreenEmitterNode;

namespace {

constexpr uint32_t kScreenParticles = 256;
constexpr float kScreenNear = 1.0f, kScreenFar = 11.0f, kScreenFaceDepth = 5.0f;
// The face covers pixels 16..47 in x and 24..39 in y of the 64 x 64 layer.
constexpr float kScreenBox[4] = {16, 24, 48, 40};
constexpr float kScreenColour[4] = {1.0f, 0.5f, 0.25f, 1.0f};

class ParticleScreenEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 0};
        BeginFrame({-5, 1}, background);
        // Perspective, left-handed, 90 degrees both ways.
        Tessarine::Core::Matrix44& p = m_context->m_projection;
        p.SetIdentity();
        p.m[2][2] = kScreenFar / (kScreenFar - kScreenNear);
        p.m[2][3] = 1.0f;
        p.m[3][2] = -kScreenNear * kScreenFar / (kScreenFar - kScreenNear);
        p.m[3][3] = 0.0f;
        m_context->m_nearPlane = kScreenNear;
        m_context->m_farPlane = kScreenFar;
        m_context->UpdateViewMatrices();
        m_context->m_time = m_context->m_absoluteTime = 1.0f;

        m_emitter = std::make_unique<ScreenEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        ParticleBirthBuffers::Configure(*m_emitter, m_emitter->m_life, m_emitter->m_lifeRandomness,
                                       m_emitter->m_randomness, m_emitter->m_emissionRate, kScreenParticles);
        m_emitter->m_pixelCullMode = 1; // luminance: the G-buffer's alpha holds an object index
        m_emitter->m_alphaThreshold.SetValue(0.05f);
        m_emitter->m_emissionVelocityNormalDirection.SetValue(2.0f);
        m_buffers = std::make_unique<ParticleBirthBuffers>(kScreenParticles);

        Tessarine::Fwd::ShaderInclude include;
        m_boxEffect.Reset(new Fwd::BaseShader());
        const std::string source = ReadTestData("fwd/screen-emitter-box.fx");
        ASSERT_TRUE(m_boxEffect->CreateFromSource("ScreenEmitterBox.fx", source.c_str(), source.size(), &include,
                                                  nullptr, 0))
            << m_boxEffect->GetErrors();
    }
    void TearDown() override
    {
        m_emitter.reset();
        m_buffers.reset();
        m_boxEffect.Reset(nullptr);
        FwdGpuFixture::TearDown();
    }

    // The G-buffer pass of the layer, with the face drawn unless empty.
    void DrawLayer(bool face)
    {
        const float clear[4] = {0, 0, 0, 0};
        m_layer->BeginPass(m_context.get(), m_manager, -5, clear, 7, 0);
        if (face) {
            const float depth = kScreenFar / (kScreenFar - kScreenNear) -
                                kScreenNear * kScreenFar / ((kScreenFar - kScreenNear) * kScreenFaceDepth);
            const float normal[4] = {0, 0, -1, 0}; // facing the camera
            m_boxEffect->GetVariableBySemantic("BOXRECT")->SetFloat4(kScreenBox);
            m_boxEffect->GetVariableBySemantic("BOXCOLOUR")->SetFloat4(kScreenColour);
            m_boxEffect->GetVariableBySemantic("BOXNORMAL")->SetFloat4(normal);
            m_boxEffect->GetVariableBySemantic("BOXDEPTH")->SetFloat(depth);
            ASSERT_TRUE(m_boxEffect->DrawFullScreen("DrawBox"));
        }
        m_layer->EndPass(m_context.get(), m_manager, -5, 0);
    }

    // Every slot born on the face, where the camera saw it, with its colour
    // and a speed out of it.
    void ExpectBirthsOnTheFace()
    {
        const auto positions = m_buffers->Positions();
        const auto velocities = m_buffers->Velocities();
        const auto colours = m_buffers->Colours();
        // The face spans the pixels' corners: x from (2 x 16 / 64 - 1) x 5 to
        // (2 x 47 / 64 - 1) x 5; y (up) from (1 - 2 x 39 / 64) x 5 to (1 - 2 x 24 / 64) x 5.
        const auto worldOf = [](float pixel) { return (2.0f * pixel / 64.0f - 1.0f) * kScreenFaceDepth; };
        uint32_t born = 0;
        for (uint32_t p = 0; p < kScreenParticles; ++p) {
            if (positions[p].w <= 0.0f) continue;
            SCOPED_TRACE(p);
            ++born;
            EXPECT_NEAR(positions[p].z, kScreenFaceDepth, 1e-3f);
            EXPECT_GE(positions[p].x, worldOf(kScreenBox[0]) - 1e-3f);
            EXPECT_LE(positions[p].x, worldOf(kScreenBox[2] - 1) + 1e-3f);
            EXPECT_GE(positions[p].y, -worldOf(kScreenBox[3] - 1) - 1e-3f);
            EXPECT_LE(positions[p].y, -worldOf(kScreenBox[1]) + 1e-3f);
            // On a pixel corner: a whole number of pixels from the face's edge.
            const float px = (positions[p].x / kScreenFaceDepth + 1.0f) * 32.0f;
            EXPECT_NEAR(px, std::round(px), 1e-2f);
            EXPECT_FLOAT_EQ(positions[p].w, 50.0f);
            EXPECT_NEAR(velocities[p].x, 0.0f, 1e-2f);
            EXPECT_NEAR(velocities[p].y, 0.0f, 1e-2f);
            EXPECT_NEAR(velocities[p].z, -2.0f, 2e-2f) << "out of the face, towards the camera";
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(colours[p][c], kScreenColour[c], 1e-2f);
        }
        EXPECT_EQ(born, kScreenParticles) << "every dead slot of the budget";
    }

    std::unique_ptr<ScreenEmitter> m_emitter;
    std::unique_ptr<ParticleBirthBuffers> m_buffers;
    Tessarine::Core::Ref<Fwd::BaseShader> m_boxEffect;
};

TEST_F(ParticleScreenEmitterGpuTest, DrawnPixelsUnprojectOntoTheFace)
{
    // A single-sample layer, then a multisampled one (sample 0 is read).
    for (bool multisampled : {false, true}) {
        SCOPED_TRACE(multisampled ? "multisampled" : "single sample");
        m_layer->ReleaseTargets();
        m_layer->m_multisample = multisampled ? 1 : 0;
        m_manager->m_msaa = multisampled;
        DrawLayer(true);
        if (multisampled && m_layer->m_colourTarget->GetSampleCount() < 2) continue; // the device has no MSAA
        m_emitter->CaptureRenderLayer(m_context.get(), m_manager);
        ASSERT_NE(m_emitter->GetColourCopy(), nullptr);
        ASSERT_NE(m_emitter->GetDepthCopy(), nullptr);
        ASSERT_NE(m_emitter->GetNormalCopy(), nullptr);
        m_buffers->EmitOnce(*m_emitter, m_context.get());
        ExpectBirthsOnTheFace();
    }
    m_manager->m_msaa = false;
}

TEST_F(ParticleScreenEmitterGpuTest, NothingToCaptureGivesNoBirth)
{
    // Background only: no pixel passes, and no birth lands anywhere.
    DrawLayer(false);
    m_emitter->CaptureRenderLayer(m_context.get(), m_manager);
    ASSERT_NE(m_emitter->GetColourCopy(), nullptr);
    m_buffers->EmitOnce(*m_emitter, m_context.get());
    for (const auto& position : m_buffers->Positions()) EXPECT_LE(position.w, 0.0f);

    // The frame's capture flag off: the capture keeps nothing.
    DrawLayer(true);
    m_manager->m_captureFrame = false;
    m_emitter->CaptureRenderLayer(m_context.get(), m_manager);
    m_manager->m_captureFrame = true;
    EXPECT_EQ(m_emitter->GetColourCopy(), nullptr);
    m_buffers->EmitOnce(*m_emitter, m_context.get());
    for (const auto& position : m_buffers->Positions()) EXPECT_LE(position.w, 0.0f);

    // A layer without depth: nothing is copied, nothing kept.
    Tessarine::D3D11::DepthStencil* depth = m_layer->m_depthStencil;
    m_layer->m_depthStencil = nullptr;
    m_emitter->CaptureRenderLayer(m_context.get(), m_manager);
    m_layer->m_depthStencil = depth;
    EXPECT_EQ(m_emitter->GetColourCopy(), nullptr);
    EXPECT_EQ(m_emitter->GetNormalCopy(), nullptr);

    // The captured targets go back to the cache with the frame resources.
    m_emitter->CaptureRenderLayer(m_context.get(), m_manager);
    ASSERT_NE(m_emitter->GetColourCopy(), nullptr);
    m_emitter->ReleaseFrameResources();
    EXPECT_EQ(m_emitter->GetColourCopy(), nullptr);
    EXPECT_EQ(m_emitter->GetDepthCopy(), nullptr);
}

TEST_F(ParticleScreenEmitterGpuTest, SourceLayerIsTheLinkedOneElseTheFramesFirst)
{
    EXPECT_EQ(m_emitter->FindSourceLayer(m_manager), m_layer.get());
    Tessarine::Fwd::RenderLayerNode layerNode;
    m_emitter->m_renderLayer.AddLink(&layerNode);
    EXPECT_EQ(m_emitter->FindSourceLayer(m_manager), &layerNode.m_layer);
    // A linked layer that drew nothing this frame has no targets: no capture.
    m_emitter->CaptureRenderLayer(m_context.get(), m_manager);
    EXPECT_EQ(m_emitter->GetColourCopy(), nullptr);
    m_emitter->m_renderLayer.RemoveLink(&layerNode);
}

TEST_F(ParticleScreenEmitterGpuTest, RenderQueuesTheCaptureOnceAfterTheMainPass)
{
    m_emitter->Render(m_context.get(), m_manager);
    m_emitter->Render(m_context.get(), m_manager);
    Fwd::RenderPass* main = m_manager->GetRenderPass(1);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->m_postJobs.GetCount(), 1);
    EXPECT_EQ(main->m_postJobs[0], m_emitter->GetRenderJob());
    EXPECT_EQ(m_emitter->GetRenderJob()->GetPriority(), 150000);
    EXPECT_EQ(m_emitter->GetRenderJob()->GetUsageCount(), 1u);
}

} // namespace

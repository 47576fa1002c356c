// Render layers borrow every target from the render-target cache and give
// all of them back when the frame resets; EndPass undoes only what its
// BeginPass bound; a left-over post-process target returns to the cache;
// the G-buffer binding gives effects the multisample views of a
// multisampled layer's targets.

#include "FwdTestSupport.h"

#include <algorithm>

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"


using namespace TessTest;

namespace {

// Runs whole frames and single layer calls on a real device and judges them by the traces they
// leave in shared state. Three measures recur: how many targets the cache has lent out, how deep
// the device's render-target stack is, and which colours can be read back. Counts are compared
// with a baseline taken inside the same test, so loans made earlier do not matter. Some tests
// drive the layer that the frame set-up provides, others a local layer with no targets or with
// sizes set by hand.
class RenderLayerGpuTest : public FwdGpuFixture {};

TEST_F(RenderLayerGpuTest, TargetsOfEveryPassAreBorrowedAndAllReturnedAtTheFrameReset)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    struct Case {
        const char* name;
        std::vector<int32_t> passes;
        bool picking;
    } cases[] = {
        {"forward", {0, -18, 1}, false},
        {"deferred", {-19, -5, -23, 1}, false},
        {"picking", {0, -25, 1}, true},
        {"UV, pixel-count and sample passes", {-5, -8, -9, -11, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline must come before BeginFrame, so that everything borrowed for this frame
        // counts as a difference.
        const int before = CountLent(cache);
        const uint32_t stack = m_device->GetRenderTargetStack().GetCount();
        BeginFrame(c.passes, background);
        // Assigned on every round, so the true of the picking case does not carry over into the
        // case after it.
        m_manager->m_pickingRequested = c.picking;
        RunFrame();
        // Held resources can only be checked before ResetFrame, which brings the count down to
        // zero.
        EXPECT_GE(m_layer->CountHeldResources(), 2); // composition and depth at least
        EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), stack);
        if (c.picking) {
            EXPECT_NE(m_layer->m_pickingTarget, nullptr);
        }
        auto has = [&](int32_t pass) { return std::find(c.passes.begin(), c.passes.end(), pass) != c.passes.end(); };
        // Comparing two booleans tests both directions: the target must exist when its pass is in
        // the list and must be null when it is not. Only the last case lists -8 and -9.
        EXPECT_EQ(m_layer->m_uvTarget != nullptr, has(-8));
        EXPECT_EQ(m_layer->m_oitCountBuffer != nullptr, has(-9));
        m_manager->ResetFrame();
        EXPECT_EQ(m_layer->CountHeldResources(), 0);
        // The layer's own count would also reach zero if it merely forgot its pointers. The
        // cache's count shows that the targets really went back.
        EXPECT_EQ(CountLent(cache), before);
    }
}

TEST_F(RenderLayerGpuTest, TheForwardPassClearsTheCompositionToTheLayerColour)
{
    const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    BeginFrame({0, 1}, background);
    RunFrame();
    const std::vector<Rgba> pixels = ReadPixels();
    // The 8-bit values are the background times 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153.
    // The match count must equal the full area, so a single uncleared pixel fails.
    EXPECT_EQ(CountNear(pixels, Rgba{51, 102, 153, 255}, 0, 0, kSize, kSize), size_t(kSize) * kSize);
}

TEST_F(RenderLayerGpuTest, EndPassPopsOnlyWhatBeginPassPushed)
{
    LogCapture log(true);
    D3D11::RenderTargetStack& stack = m_device->GetRenderTargetStack();
    D3D11::RenderTarget* outer = m_target;
    // This target acts as a marker at the top of the stack. One pop too many would lower the count
    // or expose a different target in slot 0.
    m_device->PushRenderTargets(&outer, 1, nullptr, false);
    const uint32_t depth = stack.GetCount();
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({1}, background);
    Fwd::RenderLayer layer; // no composition buffer: pass 1 binds nothing
    struct Case {
        int32_t pass;
        bool framePrepared;
    } cases[] = {{1, false}, {0, false}, {-9, false}, {7, false}, {-18, false}};
    for (const Case& c : cases) {
        m_manager->m_framePrepared = c.framePrepared;
        layer.BeginPass(m_context.get(), m_manager, c.pass, background, 0, 0);
        // Checked between the two calls as well, so that a push by BeginPass and a pop by EndPass
        // cannot cancel out unnoticed.
        EXPECT_EQ(stack.GetCount(), depth) << c.pass;
        layer.EndPass(m_context.get(), m_manager, c.pass, 0);
        EXPECT_EQ(stack.GetCount(), depth) << c.pass;
        // The count alone would miss a pop followed by a push of something else, so the identity
        // of the bound target is compared too.
        EXPECT_EQ(stack.GetRenderTarget(0), outer) << c.pass;
    }
    // An EndPass without its BeginPass pops nothing either.
    layer.EndPass(m_context.get(), m_manager, 0, 0);
    EXPECT_EQ(stack.GetCount(), depth);
    EXPECT_TRUE(log.Contains("Error: EndPass without BeginPass."));
    // Balances the push made by the test itself, which no EndPass is allowed to undo.
    m_device->PopRenderTargets();
}

TEST_F(RenderLayerGpuTest, SizesFollowTheFrameHalfResolutionAndViewGrids)
{
    LogCapture log(true);
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    m_context->m_frameWidth = 33;
    m_context->m_frameHeight = 20;
    // Half resolution rounds down: 33 x 20 becomes 16 x 10. Views sit in a grid of up to four per
    // row: four views of 8 x 6 need 32 x 6, and a fifth starts a second row, giving 32 x 12. A
    // single view uses the plain frame size, and a view width of 0 yields no target at all.
    struct Case {
        bool half;
        int32_t views;
        uint32_t viewWidth, viewHeight;
        uint32_t width, height; // 0: nothing borrowed
    } cases[] = {
        {false, 0, 0, 0, 33, 20}, {true, 0, 0, 0, 16, 10}, {false, 4, 8, 6, 32, 6},
        {false, 5, 8, 6, 32, 12}, {false, 1, 8, 6, 33, 20}, {false, 3, 0, 6, 0, 0},
    };
    for (const Case& c : cases) {
        Fwd::RenderLayer layer;
        layer.m_halfResolution = c.half;
        layer.m_viewState.m_viewCount = c.views;
        layer.m_viewState.m_viewWidth = c.viewWidth;
        layer.m_viewState.m_viewHeight = c.viewHeight;
        // Taken anew for each case, so the check holds whether or not earlier layers have returned
        // their targets.
        const int before = CountLent(cache);
        layer.AllocateCompositionBuffer(m_context.get());
        D3D11::RenderTarget* target = layer.GetCompositionBuffer();
        if (c.width == 0) {
            EXPECT_EQ(target, nullptr);
            EXPECT_EQ(CountLent(cache), before);
            EXPECT_TRUE(log.Contains("Error: invalid multi-view target size."));
            // The size checks below dereference the target, which is null in this case.
            continue;
        }
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), c.width);
        EXPECT_EQ(target->GetHeight(), c.height);
    }
}

TEST_F(RenderLayerGpuTest, BeginFrameGivesLeftOverPostProcessTargetsBack)
{
    LogCapture log(true);
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = CountLent(cache);
    m_context->m_postProcessGlowTarget = cache.GetRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    m_context->m_postProcessRenderTarget = cache.GetRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // Proves that both loans are counted, without which the return to the baseline further down
    // would show nothing.
    EXPECT_EQ(CountLent(cache), before + 2);
    m_context->BeginFrame();
    EXPECT_EQ(m_context->m_postProcessGlowTarget, nullptr);
    EXPECT_EQ(m_context->m_postProcessRenderTarget, nullptr);
    EXPECT_EQ(CountLent(cache), before);
    // Giving the target back is not silent: each left-over one also leaves a level 2 record naming
    // the failed condition.
    EXPECT_TRUE(HasRecord(log, 2, "m_postProcessGlowTarget == 0", ""));
    EXPECT_TRUE(HasRecord(log, 2, "m_postProcessRenderTarget == 0", ""));
    EXPECT_EQ(m_context->m_nearPlane, 0.1f);
    EXPECT_EQ(m_context->m_activeViewState.m_farPlanes[11], 200.0f);
}

TEST_F(RenderLayerGpuTest, GBufferBindingGivesEffectsTheMultisampleViews)
{
    constexpr uint32_t kLayerSide = 8, kSamples = 4;
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/layer-multisample-read.fx");
    ASSERT_TRUE(effect->CreateFromSource("layer-read.fx", source.c_str(),
                                         source.size(), nullptr, nullptr, 0));
    // Takes the layer's pointer by reference, so the borrowed target lands directly in the layer.
    // ASSERT_NE returns from the lambda only, which is enough to keep Clear off a null pointer.
    auto target = [&](D3D11::RenderTarget*& slot, float r, float g, float b) {
        slot = cache.GetRenderTarget(kLayerSide, kLayerSide, Gpu::FORMAT_R8G8B8A8_UNORM, kSamples);
        ASSERT_NE(slot, nullptr);
        slot->Clear(r, g, b, 1);
    };
    // The layer's slots are filled by hand, with no RunFrame, so that each target has a known
    // sample count and content.
    m_layer->m_depthStencil = cache.GetDepthStencil(kLayerSide, kLayerSide, Gpu::FORMAT_D24_UNORM_S8_UINT, kSamples);
    ASSERT_NE(m_layer->m_depthStencil, nullptr);
    m_layer->m_depthStencil->Clear(0.25f);
    // Each target gets its own colour, so two swapped bindings show up as a wrong result.
    target(m_layer->m_colourTarget, 0.2f, 0, 0);
    target(m_layer->m_normalTarget, 0, 0.4f, 0);
    target(m_layer->m_compositionBuffer, 0, 0, 0.6f);
    target(m_layer->m_motionTarget, 0.8f, 0.8f, 0);
    target(m_layer->m_worldPositionTarget, 0, 1, 1);
    // Borrowed by the test and not stored in the layer, so the test must unlock it itself at the
    // end.
    D3D11::RenderTarget* read = cache.GetRenderTarget(kLayerSide, kLayerSide, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(read, nullptr);

    m_layer->BindGBufferTextures(m_context.get(), effect.Get());
    // The position in this table is the number sent as WHICHBUFFER, so the order has to match the
    // shader's numbering. Depth 0.25 is expected in red: 0.25 x 255 = 63.75, about 64, with a
    // tolerance of 1 for rounding.
    const struct {
        const char* buffer;
        Rgba expected;
    } cases[] = {
        {"depth", {64, 0, 0, 255}},       {"colour", {51, 0, 0, 255}},     {"normal", {0, 102, 0, 255}},
        {"composite", {0, 0, 153, 255}}, {"motion", {204, 204, 0, 255}}, {"world position", {0, 255, 255, 255}},
    };
    for (int32_t which = 0; which < int32_t(std::size(cases)); ++which) {
        SCOPED_TRACE(cases[which].buffer);
        // White is not an expected result in the table, so a draw that writes nothing cannot pass
        // on the previous round's pixels.
        read->Clear(1, 1, 1, 1);
        effect->SetInt("WHICHBUFFER", which);
        ASSERT_TRUE(m_device->PushRenderTargets(&read, 1, nullptr, false));
        EXPECT_TRUE(effect->DrawFullScreen("ReadSample"));
        m_device->PopRenderTargets();
        const Rgba seen = Pixel(ReadPixels(read), 5, 2, kLayerSide);
        EXPECT_TRUE(NearBy(seen, cases[which].expected, 1)) << seen;
    }
    // Unbinds the six views, so the effect no longer refers to targets that the cache may lend out
    // again.
    for (const char* semantic : {"DEPTHBUFFERMS", "COLOURBUFFERMS", "NORMALBUFFERMS", "COMPOSITEBUFFERMS",
                                 "MOTIONBUFFERMS", "WORLDSPACEPOSITIONBUFFERMS"})
        effect->SetMultisampleTexture(semantic, nullptr);
    cache.UnlockRenderTarget(read);
}

} // namespace

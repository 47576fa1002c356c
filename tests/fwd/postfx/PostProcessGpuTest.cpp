// The run-time post-process base and "Invert": the blend that ends the
// effect's pixel shader (every mode, the channel mask, the clamp below 0)
// against a CPU reference; the "Active" threshold; the registration with
// the render manager (keys, the camera rule, parents that apply their
// effects themselves) and the order in which a layer's effects run; the
// node's own render job; the geometries every node shares.
#include "FwdTestSupport.h"
#include "ImagePostProcessReference.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace TessTest;
using TessTest::LogCapture;

namespace {

using Float4 = std::array<float, 4>;

// The blend of one channel: input i, the effect's result r, weight b.
float BlendReference(float i, float r, float b, int32_t mode)
{
    return TessTest::ImagePostReference::BlendModeChannel(i, r, b, mode);
}

// What Invert makes of one texel.
Float4 InvertReference(const Float4& input, float amount, int32_t colourMode, int32_t alphaMode, int32_t mask)
{
    // Bit c of the mask switches channel c, with bit 0 for red and bit 3 for alpha. Mask 5 is
    // binary 0101, so red and blue blend by the amount while green and alpha get weight 0.
    Float4 out;
    for (int c = 0; c < 4; ++c) {
        const float b = (mask >> c) & 1 ? amount : 0.0f;
        // The effect's own result is 1 - input, which goes negative for inputs above 1: 1.5 gives
        // -0.5. The clamp comes after the blend, so it applies to the mixed value and not to the
        // complement.
        out[size_t(c)] = std::max(0.0f, BlendReference(input[size_t(c)], 1.0f - input[size_t(c)], b,
                                                       c == 3 ? alphaMode : colourMode));
    }
    return out;
}

// Records the layers it was applied to.
class RecordingPostProcess final : public Fwd::BasePostProcessNode {
public:
    // Draws nothing. It notes the context's current layer at the moment of the call, so a test can
    // tell both whether the effect was run and for which layer.
    void ApplyPostProcess(Fwd::RenderContext* context, Fwd::RenderManager*) override
    {
        m_layers.push_back(context->m_currentRenderLayer);
    }
    std::vector<Fwd::RenderLayer*> m_layers;
};

class PostProcessGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A borrowed 4 x 2 float target cleared to the colour.
    D3D11::RenderTarget* Borrow(const Float4& colour)
    {
        // The float format keeps values such as 1.5 unclipped and lets results be compared to
        // within 1e-5. The caller has to hand the target back with UnlockRenderTarget, or the
        // tests that count lent targets see one too many.
        D3D11::RenderTarget* target = Cache().GetRenderTarget(4, 2, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_NE(target, nullptr);
        if (target) target->Clear(colour[0], colour[1], colour[2], colour[3]);
        return target;
    }
    // The first texel of a float target.
    Float4 FirstTexel(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        // The -1 values stay if the read returns too few bytes. Expected values are never negative
        // here, so a failed read shows up as a mismatch.
        Float4 texel{-1, -1, -1, -1};
        if (bytes.size() >= sizeof(texel)) std::memcpy(texel.data(), bytes.data(), sizeof(texel));
        return texel;
    }
    // Runs the node over a buffer of the colour; the output's first texel.
    Float4 Process(Fwd::BasePostProcessNode& node, const Float4& colour)
    {
        D3D11::RenderTarget* buffer = Borrow(colour);
        // The call may point buffer at another target. The read and the unlock that follow must
        // therefore use the pointer as it stands after the call, not the one that was borrowed.
        node.ProcessColourBuffer(buffer, m_context.get());
        const Float4 texel = FirstTexel(buffer);
        Cache().UnlockRenderTarget(buffer);
        return texel;
    }
    // Registers the node as the traversal does, below the parent.
    void Traverse(Fwd::BasePostProcessNode& node, Tessarine::Scenegraph::BaseNode* parent = nullptr)
    {
        // The parent is handed to RenderNode directly, while ancestors such as cameras are looked
        // up on the context's node path. A test that needs an ancestor pushes it there before
        // calling this.
        node.m_endTime = 1000;
        node.RenderNode(parent, m_context.get(), m_manager);
    }
};

TEST_F(PostProcessGpuTest, InvertBlendsItsResultByEveryModeAndChannelMaskAndClampsBelowZero)
{
    Fwd::InvertPostProcess node;
    ASSERT_NE(node.GetOwnEffect(), nullptr);
    const Float4 inputs[] = {{0.2f, 0.6f, 1.5f, 1.0f}, {0.9f, 0.0f, 0.5f, 0.25f}};
    // Full weight on all channels, half weight on red and blue alone, and weight 0 everywhere.
    struct Case {
        float amount;
        int32_t mask;
    } settings[] = {{1.0f, 15}, {0.5f, 5}, {0.0f, 15}};
    for (const Float4& input : inputs)
        for (const Case& s : settings)
            for (int32_t mode = 0; mode <= 10; ++mode) {
                node.m_blendAmount.SetValue(s.amount);
                node.m_blendChannels = s.mask;
                node.m_blendModeColour = mode;
                // Colour and alpha run through the modes in opposite directions, for example
                // colour 2 with alpha 8. Mixing up the two settings would then show in every round
                // but the one where both are 5.
                node.m_blendModeAlpha = 10 - mode;
                const Float4 expected = InvertReference(input, s.amount, mode, 10 - mode, s.mask);
                const Float4 out = Process(node, input);
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(out[size_t(c)], expected[size_t(c)], 1e-5f)
                        << "mode " << mode << " amount " << s.amount << " mask " << s.mask << " channel " << c
                        << " input " << input[size_t(c)];
            }
}

TEST_F(PostProcessGpuTest, InvertWithTheBaseDefaultsGivesTheComplementAndTransparencyAndHalfAmountGivesGrey)
{
    // The blend settings are left untouched here, so the first run checks the defaults. Later runs
    // change the amount alone.
    Fwd::InvertPostProcess node;
    const Float4 complement = Process(node, {0.25f, 0.5f, 1.0f, 1.0f});
    EXPECT_NEAR(complement[0], 0.75f, 1e-5f);
    EXPECT_NEAR(complement[1], 0.5f, 1e-5f);
    EXPECT_NEAR(complement[2], 0.0f, 1e-5f);
    EXPECT_NEAR(complement[3], 0.0f, 1e-5f) << "alpha mode 0: an opaque input comes out transparent";
    // At half weight the input cancels out: 0.1 * 0.5 + 0.9 * 0.5 = 0.5, and likewise for any
    // other value. Alpha is left out of the loop below.
    node.m_blendAmount.SetValue(0.5f);
    for (const Float4& input : {Float4{0.1f, 0.7f, 0.95f, 1.0f}, Float4{1.0f, 0.0f, 0.3f, 1.0f}}) {
        const Float4 grey = Process(node, input);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey[size_t(c)], 0.5f, 1e-5f) << input[size_t(c)];
    }
}

TEST_F(PostProcessGpuTest, AnInactiveOrDisabledEffectLeavesTheBufferAndTheCacheAsTheyWere)
{
    Fwd::InvertPostProcess node;
    // The threshold is inclusive: 0.1 still applies and 0.099 does not. A disabled node does
    // nothing even with "Active" at 1.
    struct Case {
        float active;
        uint8_t enabled;
        bool applies;
    } cases[] = {{0.1f, 1, true}, {0.099f, 1, false}, {1.0f, 0, false}};
    for (const Case& c : cases) {
        node.m_active.SetValue(c.active);
        node.m_enabled = c.enabled;
        // Counted before the borrow, so the final comparison holds only if both the input and any
        // target that replaced it are back in the cache.
        const int lent = CountLent(Cache());
        D3D11::RenderTarget* input = Borrow({0.25f, 0.25f, 0.25f, 1.0f});
        D3D11::RenderTarget* buffer = input;
        node.ProcessColourBuffer(buffer, m_context.get());
        // The pointer itself tells whether the effect ran: it writes to a new target and swaps
        // that in, while a skipped effect leaves the caller's pointer alone.
        EXPECT_EQ(buffer != input, c.applies) << c.active;
        EXPECT_NEAR(FirstTexel(buffer)[0], c.applies ? 0.75f : 0.25f, 1e-5f) << c.active;
        Cache().UnlockRenderTarget(buffer);
        EXPECT_EQ(CountLent(Cache()), lent) << "the replaced input went back to the cache";
    }
}

TEST_F(PostProcessGpuTest, NodesRegisterForTheirLayerUnlessACameraOrAnImageProcessingParentSaysOtherwise)
{
    const float black[4] = {0, 0, 0, 1};
    Tessarine::Scenegraph::BaseCameraNode otherCamera;
    Fwd::VideoProcessingBaseNode video;
    struct Case {
        const char* what;
        float active;
        bool solidOnly;
        std::vector<int32_t> passes;
        Tessarine::Scenegraph::BaseNode* pathEntry; // an ancestor on the node path
        Tessarine::Scenegraph::BaseNode* parent;
        // The loop below asks for keys 0 to 2, so -1 matches none of them and the node must stay
        // silent for each. Key 1 is expected in one case alone: solid geometry only, with pass -5
        // in the frame.
        int32_t key; // -1: not registered
    } cases[] = {
        {"plain", 1.0f, false, {0, 1}, nullptr, nullptr, 0},
        {"active at the threshold", 0.1f, false, {0, 1}, nullptr, nullptr, 0},
        {"below the threshold", 0.099f, false, {0, 1}, nullptr, nullptr, -1},
        {"solid geometry in a deferred frame", 1.0f, true, {-5, 1}, nullptr, nullptr, 1},
        {"solid geometry without the deferred pass", 1.0f, true, {0, 1}, nullptr, nullptr, 0},
        {"below the current camera", 1.0f, false, {0, 1}, m_camera.get(), nullptr, 0},
        {"below another camera", 1.0f, false, {0, 1}, &otherCamera, nullptr, -1},
        {"below a video node", 1.0f, false, {0, 1}, nullptr, &video, -1},
    };
    for (const Case& c : cases) {
        BeginFrame(c.passes, black);
        RecordingPostProcess node;
        node.m_active.SetDefault(c.active);
        node.m_solidGeometryOnly = c.solidOnly;
        // The path is filled before the node is traversed and emptied right after, so one case's
        // camera does not carry over into the next.
        if (c.pathEntry) m_context->PushNode(c.pathEntry);
        Traverse(node, c.parent);
        m_context->ClearNodePath();
        for (int32_t key = 0; key <= 2; ++key) {
            m_manager->RenderPostProcessing(m_context.get(), key);
            const std::vector<Fwd::RenderLayer*> expected =
                key == c.key ? std::vector<Fwd::RenderLayer*>{m_layer.get()} : std::vector<Fwd::RenderLayer*>{};
            EXPECT_EQ(node.m_layers, expected) << c.what << ", key " << key;
            // Emptied after each key, so that a call recorded for one key is not counted again for
            // the next.
            node.m_layers.clear();
        }
        // The node lives for one round of the loop, so the frame is reset while it still exists.
        m_manager->ResetFrame();
    }
}

TEST_F(PostProcessGpuTest, ALayersEffectsRunAfterItsPassesInSceneOrderEachOnThePreviousOutput)
{
    const float background[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    for (int count : {1, 2}) {
        BeginFrame({0, 1}, background);
        Fwd::InvertPostProcess first, second;
        Traverse(first);
        if (count == 2) Traverse(second);
        RunFrame();
        // One inversion turns 0.25, 0.5, 1 into 0.75, 0.5, 0, which is 191, 128, 0 in bytes. The
        // second must start from that output and so returns to the background, 64, 128, 255. Had
        // it read the background again, red would stay at 191.
        const Rgba expected = count == 1 ? Rgba{191, 128, 0, 255} : Rgba{64, 128, 255, 255};
        // The frame holds nothing but the background, so any pixel would serve.
        const Rgba pixel = ReadPixels()[0];
        // The document's default alpha mode keeps the alpha; the node's own
        // default (mode 0) turns it to 0.
        EXPECT_TRUE(NearBy(Rgba{pixel.r, pixel.g, pixel.b, 255}, expected, 1)) << count << ": " << pixel;
        m_manager->ResetFrame();
    }
}

// A video node whose operation hands its input on as its output.
class PassOnNode : public Fwd::VideoProcessingBaseNode {
public:
    // No target is borrowed: the output is the caller's own input. An effect that wrote into this
    // output would change a picture the caller still owns.
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget* in) override { out = in; }
};

TEST_F(PostProcessGpuTest, AnEffectBelowAVideoNodeInvertsItsOutputAndLeavesTheParentsInputAlone)
{
    PassOnNode video;
    video.m_endTime = 1000;
    Fwd::InvertPostProcess invert;
    invert.m_endTime = 1000;
    video.AddChild(&invert);
    const int lent = CountLent(Cache());
    D3D11::RenderTarget* input = Borrow({0.25f, 0.5f, 1.0f, 1.0f});
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    video.Process(m_context.get(), colour, second, input, nullptr);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(colour, input);
    EXPECT_NEAR(FirstTexel(colour)[0], 0.75f, 1e-5f);
    EXPECT_NEAR(FirstTexel(input)[0], 0.25f, 1e-5f) << "the input is the caller's: the effect ran on a copy";
    // Counted from before the borrow. An intermediate copy still on loan would make it three.
    EXPECT_EQ(CountLent(Cache()), lent + 2) << "the input and the result, nothing else";
    Cache().UnlockRenderTarget(colour);
    Cache().UnlockRenderTarget(input);
    // The effect was declared after the video node and is destroyed first, so it is taken out of
    // its parent while both exist.
    video.RemoveChild(&invert);
}

TEST_F(PostProcessGpuTest, AChangedEffectChildMakesTheVideoChainDirtyUntilItIsProcessed)
{
    PassOnNode video;
    Fwd::InvertPostProcess invert;
    video.AddChild(&invert);
    video.ClearChainDirty();
    video.ClearVisited();
    // Clearing through the video node reaches the child effect as well.
    EXPECT_FALSE(invert.m_changed);
    EXPECT_FALSE(video.IsChainDirty());
    video.ClearVisited();
    // The flag is set on the child but asked of the parent, so the answer has to come from a walk
    // over the children.
    invert.m_changed = true;
    EXPECT_TRUE(video.IsChainDirty());
    video.ClearVisited();
    video.ClearChainDirty();
    EXPECT_FALSE(invert.m_changed);
    EXPECT_FALSE(video.IsChainDirty());
    video.RemoveChild(&invert);
}

TEST_F(PostProcessGpuTest, ThePostOperationAppliesItsNodeToItsLayerAndLogsWithoutOne)
{
    const float black[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, black);
    Fwd::RenderLayer other;
    RecordingPostProcess node;
    Fwd::PostProcessPostOperation* job = node.GetPostOperation();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetPriority(), 90000);
    // A different layer from the context's current one, so the recorded layer shows that the job
    // used its own and the check after it shows that the old one was restored.
    job->m_renderLayer = &other;
    job->Execute(m_context.get(), m_manager);
    EXPECT_EQ(node.m_layers, std::vector<Fwd::RenderLayer*>{&other});
    EXPECT_EQ(m_context->m_currentRenderLayer, m_layer.get()) << "the context's layer is put back";

    // Capturing starts after the job that has a node, so the single record expected below comes
    // from the orphan alone.
    LogCapture log(true);
    Fwd::PostProcessPostOperation orphan(nullptr);
    orphan.Execute(m_context.get(), m_manager);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "m_postProcess");
    EXPECT_EQ(log.Records()[0].file, "BasePostProcessNode");
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(m_context->m_currentRenderLayer, m_layer.get());
    m_manager->ResetFrame();
}

TEST_F(PostProcessGpuTest, AllNodesShareOneQuadAndOneTriangleMadeAgainAfterTheLastNodeWent)
{
    {
        Fwd::InvertPostProcess a;
        RecordingPostProcess b;
        EXPECT_EQ(a.GetQuadGeometry(), b.GetQuadGeometry());
        EXPECT_EQ(a.GetFullScreenTriangle(), b.GetFullScreenTriangle());
        ASSERT_NE(a.GetFullScreenTriangle(), nullptr);
        // Each node holds one reference and nothing else does, so two nodes give exactly 2.
        // Another node alive at this point would raise the count.
        EXPECT_EQ(References(a.GetFullScreenTriangle()), 2);
        EXPECT_EQ(References(a.GetQuadGeometry()), 2);
        EXPECT_EQ(a.GetFullScreenTriangle()->m_vertexCount, 3u);
    }
    RecordingPostProcess later;
    ASSERT_NE(later.GetFullScreenTriangle(), nullptr);
    // A count of 1 shows that the first two nodes gave up their references and that nothing kept
    // the old geometry alive. Comparing addresses would prove little, since new memory may land at
    // the old address.
    EXPECT_EQ(References(later.GetFullScreenTriangle()), 1);
}

} // namespace

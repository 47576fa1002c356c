// "Video Mask" run frame by frame through the deferred frame of the test
// fixture, with an author's effect (the one its played document uses): a
// square that moves into a still video is masked, segmented and drawn into
// the G-buffer; a video that holds its frame keeps the previous mask of its
// last new frame; the background's refresh schedule and its new starts; the
// overflow flags of the segmentation are logged a frame late, once each
// time they come on.
#include "FwdTestSupport.h"

#include "core/renderer/Video.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/video/VideoForegroundMaskNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::VideoForegroundMaskNode;

namespace {

// The frames are shown by index: SetFrame shows m_show whatever it is asked.
class ForegroundMaskTestVideo : public Tessarine::Core::Video {
public:
    bool SetFrame(float, float, float, bool) override
    {
        m_currentFrame = m_show;
        return true;
    }
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Tessarine::Core::BaseTexture* GetTexture() override
    {
        return m_currentFrame >= 0 && size_t(m_currentFrame) < m_frames.size() ? m_frames[size_t(m_currentFrame)].Get()
                                                                              : nullptr;
    }
    Tessarine::Core::BaseTexture* GetBackTexture() override { return nullptr; }

    std::vector<Tessarine::Core::Ref<D3D11::Texture>> m_frames;
    int32_t m_show = 0;
};

// Grey 80, with a 16 x 16 square of 200 at (20, 24) when asked.
std::vector<uint8_t> ForegroundMaskPicture(uint32_t size, bool square)
{
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 255);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const bool inside = square && x >= 20 && x < 36 && y >= 24 && y < 40;
            for (int c = 0; c < 3; ++c) rgba[(size_t(y) * size + x) * 4 + size_t(c)] = inside ? 200 : 80;
        }
    return rgba;
}

std::string ForegroundMaskText(const Rgba& p)
{
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

// Pixels of the rectangle [x0, x1) x [y0, y1) whose red is above half.
size_t ForegroundMaskCountRed(const std::vector<Rgba>& pixels, uint32_t width, uint32_t x0, uint32_t y0, uint32_t x1,
                              uint32_t y1)
{
    size_t n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) n += pixels.at(size_t(y) * width + x).r > 127;
    return n;
}

class VideoForegroundMaskGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const std::string source = ReadTestData("player/shaders/video-mask-gbuffer.fx");
        Tessarine::Fwd::ShaderInclude include;
        m_effect.Reset(new Tessarine::Fwd::BaseShader());
        ASSERT_TRUE(m_effect->CreateFromSource("video-mask-gbuffer.fx", source.c_str(), source.size(), &include,
                                               nullptr, 0));
        for (bool square : {false, true}) m_video.m_frames.push_back(MakeTexture(kSize, kSize, ForegroundMaskPicture(kSize, square)));
        m_node = std::make_unique<VideoForegroundMaskNode>();
        m_node->SetEffect(m_effect.Get());
        m_node->SetVideo(&m_video);
    }
    void TearDown() override
    {
        m_node.reset();
        FwdGpuFixture::TearDown();
    }

    // One frame at the time showing the video frame; the composed image.
    std::vector<Rgba> Frame(float time, int32_t show, const std::vector<int32_t>& passes = {-5, 1})
    {
        const float background[4] = {0, 0, 1, 1};
        m_video.m_show = show;
        BeginFrame(passes, background);
        m_context->m_time = time;
        m_context->m_deltaTime = 0.04f;
        m_node->Render(m_context.get(), m_manager);
        RunFrame();
        return ReadPixels();
    }

    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> m_effect;
    ForegroundMaskTestVideo m_video;
    std::unique_ptr<VideoForegroundMaskNode> m_node;
};

TEST_F(VideoForegroundMaskGpuTest, ASquareMovedInIsMaskedSegmentedAndDrawnIntoTheGBuffer)
{
    Frame(0.0f, 0);
    ASSERT_NE(m_node->GetCurrentMask(), nullptr);
    EXPECT_EQ(ForegroundMaskCountRed(ReadPixels(m_node->GetCurrentMask()), kSize, 0, 0, kSize, kSize), 0u)
            << "the first frame is the background";
    EXPECT_EQ(ReadBack<uint32_t>(m_node->GetPreviousSegmentation().m_count).at(0), 0u);

    const std::vector<Rgba> frame = Frame(0.04f, 1);
    const std::vector<Rgba> mask = ReadPixels(m_node->GetCurrentMask());
    EXPECT_EQ(ForegroundMaskCountRed(mask, kSize, 20, 24, 36, 40), 256u) << "the square is foreground";
    EXPECT_EQ(ForegroundMaskCountRed(mask, kSize, 0, 0, kSize, kSize), 256u) << "nothing else is";
    const std::vector<uint32_t> count = ReadBack<uint32_t>(m_node->GetPreviousSegmentation().m_count);
    ASSERT_GE(count.size(), 3u);
    EXPECT_EQ(count[0], 1u) << "one segment";
    EXPECT_EQ(count[1] + count[2], 0u) << "no overflow";
    EXPECT_NE(m_node->GetStaticBodies(), nullptr);
    EXPECT_NE(m_node->GetSegmentDepth(), nullptr);

    // The G-buffer shows the mask in red, the segment in green and the
    // video's red in blue.
    EXPECT_TRUE(NearBy(Pixel(frame, 28, 32), {255, 255, 200, 255}, 2)) << ForegroundMaskText(Pixel(frame, 28, 32));
    EXPECT_TRUE(NearBy(Pixel(frame, 5, 5), {0, 0, 80, 255}, 2)) << ForegroundMaskText(Pixel(frame, 5, 5));
}

TEST_F(VideoForegroundMaskGpuTest, AVideoThatHoldsItsFrameKeepsThePreviousMaskOfItsLastNewFrame)
{
    Frame(0.0f, 0);
    Frame(0.04f, 1);
    D3D11::RenderTarget* previous = m_node->GetPreviousMask();
    D3D11::RenderTarget* current = m_node->GetCurrentMask();
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(current, nullptr);
    Frame(0.08f, 1);
    EXPECT_EQ(m_node->GetPreviousMask(), previous) << "no new frame: the previous mask stays";
    current = m_node->GetCurrentMask();
    Frame(0.12f, 0);
    EXPECT_EQ(m_node->GetPreviousMask(), current) << "a new frame: the last mask becomes the previous one";
}

TEST_F(VideoForegroundMaskGpuTest, TheBackgroundIsRefreshedOnScheduleAndStartsAgainAfterAReleaseOrANewSize)
{
    // History writes after each frame: the first frame fills every slice
    // (one write); at time zero every frame refreshes; then the fourth frame
    // since the last refresh does.
    const float times[] = {0.0f, 0.0f, 1.0f, 1.1f, 1.2f, 1.3f};
    const uint32_t writes[] = {1, 2, 2, 2, 3, 3};
    for (size_t i = 0; i < std::size(times); ++i) {
        Frame(times[i], 0);
        EXPECT_EQ(m_node->GetHistoryWrites(), writes[i]) << "frame " << i;
    }
    EXPECT_NE(m_node->GetOlderBackground(), nullptr);
    EXPECT_NE(m_node->GetBackgroundHistory(), nullptr);
    EXPECT_NE(m_node->GetBlurredHistory(), nullptr);

    struct Case {
        uint32_t framesSinceUpdate, historyWrites;
        float time;
        bool due;
    } cases[] = {
            {2, 5, 1.0f, false}, {3, 5, 1.0f, true},   {3, 31, 1.0f, true},  {3, 32, 1.0f, false},
            {30, 32, 1.0f, false}, {31, 32, 1.0f, true}, {0, 100, 0.0f, true}, {0, 100, 0.01f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoForegroundMaskNode::IsRefreshDue(c.framesSinceUpdate, c.historyWrites, c.time), c.due)
                << c.framesSinceUpdate << " frames, " << c.historyWrites << " writes, time " << c.time;

    // Released, the model starts again with the next frame.
    m_node->ReleaseFrameResources();
    EXPECT_EQ(m_node->GetCurrentBackground(), nullptr);
    EXPECT_EQ(m_node->GetOlderBackground(), nullptr);
    EXPECT_EQ(m_node->GetBackgroundHistory(), nullptr);
    EXPECT_EQ(m_node->GetCurrentMask(), nullptr);
    EXPECT_EQ(m_node->GetStaticBodies(), nullptr);
    Frame(2.0f, 0);
    EXPECT_EQ(m_node->GetHistoryWrites(), 1u);

    // So does a video of another size.
    Frame(2.1f, 0);
    m_video.m_frames.push_back(MakeTexture(32, 32, ForegroundMaskPicture(32, false)));
    Frame(2.2f, 2);
    ASSERT_NE(m_node->GetCurrentBackground(), nullptr);
    EXPECT_EQ(m_node->GetCurrentBackground()->GetWidth(), 32u);
    EXPECT_EQ(m_node->GetCurrentMask()->GetWidth(), 32u);
    EXPECT_EQ(m_node->GetHistoryWrites(), 1u);
    EXPECT_EQ(m_node->GetOlderBackground(), nullptr);
}

TEST_F(VideoForegroundMaskGpuTest, WithoutEffectVideoOrGBufferPassNothingIsDrawnOrKept)
{
    const int lent = CountLent(*m_device->GetRenderTargetCache());
    struct Case {
        const char* name;
        bool effect, video;
        std::vector<int32_t> passes;
    } cases[] = {
            {"no effect", false, true, {-5, 1}},
            {"no video", true, false, {-5, 1}},
            {"no G-buffer pass", true, true, {0, 1}},
    };
    for (const Case& c : cases) {
        m_node->SetEffect(c.effect ? m_effect.Get() : nullptr);
        m_node->SetVideo(c.video ? &m_video : nullptr);
        const std::vector<Rgba> frame = Frame(0.0f, 1, c.passes);
        EXPECT_EQ(m_node->GetCurrentBackground(), nullptr) << c.name;
        EXPECT_EQ(m_node->GetCurrentMask(), nullptr) << c.name;
        EXPECT_FALSE(NearBy(Pixel(frame, 28, 32), {255, 255, 200, 255}, 2)) << c.name;
        m_manager->ResetFrame();
        EXPECT_EQ(CountLent(*m_device->GetRenderTargetCache()), lent) << c.name;
    }
}

TEST_F(VideoForegroundMaskGpuTest, OverflowFlagsAreLoggedAFrameLateOnceEachTimeTheyComeOn)
{
    auto countBuffer = [](std::vector<uint32_t> words) {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        EXPECT_TRUE(buffer->Create(4, 4, false, true, words.data()));
        return buffer;
    };
    const auto labels = countBuffer({5, 1, 0, 0}), segments = countBuffer({1024, 0, 1, 0}),
               clear = countBuffer({1, 0, 0, 0});
    Tessarine::Fwd::SegmentationResult result;
    LogCapture log(true);
    struct Step {
        D3D11::StructuredBuffer* count;
        uint32_t labelRecords, segmentRecords;
    } steps[] = {
            {labels.Get(), 0, 0},   // copied, not read yet
            {labels.Get(), 1, 0},   // the first copy read: one record
            {segments.Get(), 1, 0}, // still on: no second record
            {clear.Get(), 1, 1},    // the segment flag read
            {labels.Get(), 1, 1},   // both clear
            {clear.Get(), 2, 1},    // the label flag on again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        result.m_count = steps[i].count;
        m_node->CheckOverflow(result);
        EXPECT_EQ(m_node->GetOverflowRecordCount(Tessarine::Fwd::SegmentationResult::kLabelOverflowWord),
                  steps[i].labelRecords) << "step " << i;
        EXPECT_EQ(m_node->GetOverflowRecordCount(Tessarine::Fwd::SegmentationResult::kSegmentOverflowWord),
                  steps[i].segmentRecords) << "step " << i;
    }
    EXPECT_TRUE(log.Contains("more foreground pixels than the segment labels hold"));
    EXPECT_TRUE(log.Contains("more segments than the map and the bodies hold"));
    result.m_count = nullptr;
}

} // namespace

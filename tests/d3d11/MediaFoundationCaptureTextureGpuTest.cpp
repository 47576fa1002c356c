// The capture texture's ring: frames written on a capture thread reach the
// GPU texture once published; frames that come faster than the render thread
// publishes them are dropped and counted; nothing is counted for an empty
// frame; padded rows never take bytes of the next source row.
#include "d3d11/MediaFoundationCaptureTexture.h"
#include "d3d11/Texture.h"

#include "d3d11/TextureTestSupport.h"

#include <thread>
#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;

namespace {

using MediaFoundationCaptureTextureGpuTest = TextureGpuFixture;

std::vector<uint8_t> MediaFrame(uint32_t width, uint32_t height, uint8_t seed)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 5 + seed);
    return bytes;
}

TEST_F(MediaFoundationCaptureTextureGpuTest, RingPublishesTheNewestFrameAndCountsDrops)
{
    LogCapture log;
    const uint32_t w = 8, h = 4;
    Ref<D3D11::MediaFoundationCaptureTexture> capture(new D3D11::MediaFoundationCaptureTexture());
    // Nothing exists yet: frames are ignored and nothing is published.
    const std::vector<uint8_t> early = MediaFrame(w, h, 0);
    capture->UpdateTexture(early.data(), uint32_t(early.size()));
    capture->Upload();
    EXPECT_EQ(capture->GetFramesCaptured(), 0u);
    EXPECT_EQ(capture->GetFramesAsked(), 0u);

    ASSERT_TRUE(capture->CreateTextures(w, h));
    EXPECT_TRUE(log.Contains("Creating Media Foundation textures : 8 x 4, 88"));
    const std::vector<uint8_t> first = MediaFrame(w, h, 1), second = MediaFrame(w, h, 2), third = MediaFrame(w, h, 3);

    struct Step {
        const char* what;
        std::vector<const std::vector<uint8_t>*> captured; // frames the capture thread writes
        const std::vector<uint8_t>* shown;                 // what the GPU texture holds after Upload
        uint32_t captures, sent, asked, ring;
    };
    const Step steps[] = {
        {"one frame", {&first}, &first, 1, 1, 1, 1},
        {"two frames between two render frames", {&second, &third}, &third, 3, 2, 2, 2},
        {"no new frame: the old one again", {}, &third, 3, 2, 3, 2},
        {"empty updates are not counted", {nullptr}, &third, 3, 2, 4, 2},
        {"and the next frame arrives", {&first}, &first, 4, 3, 5, 3},
    };
    for (const Step& s : steps) {
        std::thread producer([&] {
            for (const std::vector<uint8_t>* frame : s.captured) {
                if (frame) capture->UpdateTexture(frame->data(), uint32_t(frame->size()));
                else {
                    capture->UpdateTexture(nullptr, 64);
                    capture->UpdateTexture(first.data(), 0);
                }
            }
        });
        producer.join();
        capture->Upload();
        EXPECT_EQ(capture->GetFramesCaptured(), s.captures) << s.what;
        EXPECT_EQ(capture->GetFramesSent(), s.sent) << s.what;
        EXPECT_EQ(capture->GetFramesAsked(), s.asked) << s.what;
        EXPECT_EQ(capture->GetRingIndex(), s.ring) << s.what;
        EXPECT_EQ(Read(capture->GetTexture()->GetTexture()), *s.shown) << s.what;
    }
    // captured - sent frames were dropped; asked - sent times the old frame showed.
    EXPECT_EQ(capture->GetFramesCaptured() - capture->GetFramesSent(), 1u);
    EXPECT_EQ(capture->GetFramesAsked() - capture->GetFramesSent(), 2u);
    EXPECT_TRUE(log.Contains("Sending first capture frame."));
}

TEST_F(MediaFoundationCaptureTextureGpuTest, ShortFrameStopsInsideItsLastRow)
{
    const uint32_t w = 4, h = 3;
    Ref<D3D11::MediaFoundationCaptureTexture> capture(new D3D11::MediaFoundationCaptureTexture());
    ASSERT_TRUE(capture->CreateTextures(w, h));
    const std::vector<uint8_t> frame = MediaFrame(w, h, 9);
    const uint32_t count = w * 4 + 6; // one row and six bytes
    std::vector<uint8_t> shortFrame(frame.begin(), frame.begin() + count);
    capture->UpdateTexture(shortFrame.data(), count);
    capture->Upload();
    const std::vector<uint8_t> got = Read(capture->GetTexture()->GetTexture());
    ASSERT_EQ(got.size(), frame.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i < count ? frame[i] : 0) << i;
}

} // namespace

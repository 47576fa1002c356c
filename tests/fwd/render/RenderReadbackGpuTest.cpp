// Frame read-back: the four-deep ring hands frames back in order and waits
// only when full or forced; the run-length and block-compressed paths; a
// run-length size from the GPU is bounded by its buffer.

#include "ReadbackTestSupport.h"

#include "../support/LogCapture.h"
#include "../video/BlockImage.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <cstring>

using namespace TessTest;

namespace {

using RenderReadbackGpuTest = ReadbackGpuFixture;

// Needs no device: both functions are static and work on plain memory and numbers.
TEST(RenderReadbackTest, RunLengthPacketAndWorkerCount)
{
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i + 1);
    // The filler differs from the bytes expected at the packet's end, so a write beyond it would
    // show.
    std::vector<uint8_t> packet(200, 0xCC);
    // 107 is 6 header bytes, 100 data bytes and 1 closing zero.
    ASSERT_EQ(Fwd::RenderReadbackHandler::BuildRLEPacket(data.data(), 100, packet.data(), packet.size()), 107u);
    // The first four bytes hold the whole packet's size, highest byte first: 0x6B is 107. Two zero
    // bytes follow.
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 6),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x6B, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 6, packet.begin() + 106), data);
    EXPECT_EQ(packet[106], 0);
    EXPECT_EQ(packet[107], 0xCC) << "nothing written past the packet";
    // One byte too little room for the 107 needed: the result is 0 and not a shortened packet.
    EXPECT_EQ(Fwd::RenderReadbackHandler::BuildRLEPacket(data.data(), 100, packet.data(), 106), 0u);
    // In 32 bits 0xFFFFFFFF + 7 wraps to 6, which would seem to fit into 200 bytes. The size check
    // must not be fooled by that.
    EXPECT_EQ(Fwd::RenderReadbackHandler::BuildRLEPacket(data.data(), 0xFFFFFFFFu, packet.data(), packet.size()), 0u);

    // Pairs of an input and the worker count expected for it: never below 1, even for 0, and no
    // more than 4, even for 64.
    const uint32_t counts[][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}, {8, 4}, {64, 4}};
    for (const auto& c : counts) EXPECT_EQ(Fwd::RenderReadbackHandler::WorkerCountFor(c[0]), c[1]) << c[0];
}

TEST_F(RenderReadbackGpuTest, FramesComeBackInOrderThroughTheRing)
{
    Fwd::RenderReadbackHandler handler;
    ASSERT_TRUE(handler.Create(kWidth, kHeight, 1));
    // The first argument forces a wait for the oldest copy, the second swaps red and blue. Forcing
    // must still return false when no copy is pending, or the caller would wait for nothing.
    EXPECT_FALSE(handler.WriteFrame(true, false)) << "nothing copied yet";
    EXPECT_EQ(handler.GetFrameData(), nullptr);
    for (uint32_t frame = 0; frame < 4; ++frame) {
        SetFrame(Pattern(frame));
        ASSERT_TRUE(handler.CopyFrame());
    }
    // Four copies fill the ring: even an unforced read waits for the oldest.
    ASSERT_TRUE(handler.WriteFrame(false, false));
    // Rows are expected tightly packed at four bytes a pixel, without the padding a mapped texture
    // may have.
    const size_t bytes = size_t(kWidth) * kHeight * 4;
    ASSERT_NE(handler.GetFrameData(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(handler.GetFrameData(), handler.GetFrameData() + bytes), Pattern(0));
    for (uint32_t frame = 1; frame < 4; ++frame) {
        // Fewer than four copies are pending now, so the read is forced. The last frame also asks
        // for the swapped channel order, which the expected pattern copies by exchanging bytes 0
        // and 2 of each pixel.
        ASSERT_TRUE(handler.WriteFrame(true, frame == 3)) << frame;
        std::vector<uint8_t> expected = Pattern(frame);
        if (frame == 3)
            for (size_t i = 0; i < expected.size(); i += 4) std::swap(expected[i], expected[i + 2]);
        EXPECT_EQ(std::vector<uint8_t>(handler.GetFrameData(), handler.GetFrameData() + bytes), expected) << frame;
    }
    EXPECT_FALSE(handler.WriteFrame(true, false)) << "every copied frame was read";
    // Failed reads are not counted: two calls returned false and the count is still 4.
    EXPECT_EQ(handler.GetReadCount(), 4u);
    // The ring wraps: a fifth frame lands in the first slot again.
    SetFrame(Pattern(4));
    ASSERT_TRUE(handler.CopyFrame());
    ASSERT_TRUE(handler.WriteFrame(true, false));
    EXPECT_EQ(std::vector<uint8_t>(handler.GetFrameData(), handler.GetFrameData() + bytes), Pattern(4));
}

TEST_F(RenderReadbackGpuTest, TheRunLengthPacketCarriesTheFrame)
{
    Fwd::RenderReadbackHandler handler;
    ASSERT_TRUE(handler.Create(kWidth, kHeight, 1));
    SetFrame(Pattern(1));
    // Starts at a value that is not zero, to show that a failed read clears it.
    uint32_t size = 99;
    EXPECT_FALSE(handler.ReadCompressedFrame(size, true));
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(handler.CopyFrameToBuffers());
    ASSERT_TRUE(handler.ReadCompressedFrame(size, true));
    const uint8_t* packet = handler.GetCompressedData();
    ASSERT_NE(packet, nullptr);
    // Takes off the 6 header bytes and the closing zero, which leaves the run data.
    const uint32_t length = size - 7;
    EXPECT_EQ(uint32_t(packet[0]) << 24 | packet[1] << 16 | packet[2] << 8 | packet[3], size);
    // The bytes are joined by OR, so the result is zero only if all three are.
    EXPECT_EQ(packet[4] | packet[5] | packet[6 + length], 0);
    // Each row: nine runs of two pixels.
    EXPECT_EQ(length, kHeight * 9 * 8);
    std::vector<uint8_t> decoded;
    for (uint32_t i = 0; i < length; i += 8) {
        uint32_t count, pixel;
        // Each run is two 32-bit words, a count and then a pixel. They start 6 bytes into the
        // packet and may be unaligned, hence memcpy.
        std::memcpy(&count, packet + 6 + i, 4);
        std::memcpy(&pixel, packet + 6 + i + 4, 4);
        // The bound of 1024 keeps a wrong count from filling the memory; the comparison below then
        // fails instead.
        for (uint32_t n = 0; n < count && n < 1024; ++n)
            for (int c = 0; c < 4; ++c) decoded.push_back(uint8_t(pixel >> (8 * c)));
    }
    EXPECT_EQ(decoded, Pattern(1));
}

TEST_F(RenderReadbackGpuTest, ARunLengthSizeBeyondItsBufferIsRefusedAndTheFrameConsumed)
{
    Fwd::RenderReadbackHandler handler;
    ASSERT_TRUE(handler.Create(kWidth, kHeight, 1));
    SetFrame(Pattern(2));
    // The second size is just one byte too large: the worst frame has a run for each pixel, 8
    // bytes each, so width * height * 8 is the most that can be needed.
    for (uint32_t claimed : {0xFFFFFFF0u, kWidth * kHeight * 8 + 1}) {
        // Taken before the copy, while the count still names the slot that the copy will fill: 0,
        // then 1.
        const uint32_t slot = handler.GetCompressCount();
        ASSERT_TRUE(handler.CopyFrameToBuffers());
        D3D11::StructuredBuffer* sizeBuffer = handler.GetRLESizeBuffer(slot);
        ASSERT_NE(sizeBuffer, nullptr);
        auto* words = static_cast<uint32_t*>(sizeBuffer->Lock());
        ASSERT_NE(words, nullptr);
        // Replaces the size the GPU wrote, after the copy and before the read, so the handler
        // meets a size that the data cannot have.
        words[0] = claimed;
        sizeBuffer->Unlock();
        LogCapture log;
        uint32_t size = 5;
        const uint32_t readBefore = handler.GetCompressedReadCount();
        EXPECT_FALSE(handler.ReadCompressedFrame(size, true)) << claimed;
        EXPECT_EQ(size, 0u) << claimed;
        // The refused frame counts as read. Otherwise the next read would meet the same bad slot
        // again and the ring would be stuck on it.
        EXPECT_EQ(handler.GetCompressedReadCount(), readBefore + 1) << claimed;
        EXPECT_TRUE(log.Contains("dropped")) << claimed;
    }
}

TEST_F(RenderReadbackGpuTest, BlockCompressedFramesHaveRoundedSizesAndPackedBlockRows)
{
    struct Case {
        uint32_t kind;
        Tessarine::Platform::Gpu::Format format;
        // Five blocks make up 20 pixels: 5 * 8 = 40 bytes for BC1 and BC4, 5 * 16 = 80 for BC3.
        uint32_t rowBytes; // of one block row, 20 pixels wide
    } cases[] = {{1, Tessarine::Platform::Gpu::FORMAT_BC1_UNORM, 40},
                 {2, Tessarine::Platform::Gpu::FORMAT_BC3_UNORM, 80},
                 {5, Tessarine::Platform::Gpu::FORMAT_BC4_UNORM, 40}};
    // A solid red frame: every block's colours (or red values) are the same.
    std::vector<uint8_t> red(size_t(kWidth) * kHeight * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    for (const Case& c : cases) {
        Fwd::RenderReadbackHandler handler;
        ASSERT_TRUE(handler.Create(kWidth, kHeight, c.kind));
        D3D11::Texture* staging = handler.GetCompressedStaging(0);
        // Block formats need whole 4 x 4 blocks, so both sizes are rounded up to a multiple of 4.
        EXPECT_EQ(staging->GetWidth(), 20u);
        EXPECT_EQ(staging->GetHeight(), 12u);
        EXPECT_EQ(staging->GetFormat(), c.format);
        SetFrame(red);
        EXPECT_FALSE(handler.WriteCompressedFrame(true));
        ASSERT_TRUE(handler.CopyFrameToStaging(false)) << c.kind;
        ASSERT_TRUE(handler.WriteCompressedFrame(true)) << c.kind;
        const uint8_t* blocks = handler.GetCompressedData();
        ASSERT_NE(blocks, nullptr);
        // Decoded from the packed block rows, the frame's pixels (those of
        // the last block row included) are red; the padding beyond the frame
        // codes as black.
        for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{kWidth - 1, kHeight - 1}, std::pair{9u, 5u}}) {
            // Five blocks to a row, 4 x 4 pixels to a block. Pixel (9, 5) lies in block 1 * 5 + 2
            // = 7, at index 1 * 4 + 1 = 5 inside it.
            const size_t block = size_t(y / 4) * 5 + x / 4, pixel = size_t(y % 4) * 4 + x % 4;
            if (c.kind == 5) {
                int values[16];
                // A BC4 block is coded like the alpha half of a BC3 block, so the alpha decoder
                // reads its red values.
                DecodeAlphaBlock(blocks + block * 8, values);
                EXPECT_EQ(values[pixel], 255) << x << ", " << y;
            } else {
                Rgba colours[16];
                // A BC3 block is 16 bytes with the alpha in the first 8, so its colours start at
                // byte 8. A BC1 block is 8 bytes of colour alone.
                DecodeColourBlock(blocks + block * (c.kind == 2 ? 16 : 8) + (c.kind == 2 ? 8 : 0), c.kind == 2, colours);
                // Red has 5 bits in a block's end colours; 247 is one step below full, so a
                // rounding by one step passes.
                EXPECT_GE(colours[pixel].r, 247) << c.kind << ": " << x << ", " << y;
                EXPECT_EQ(colours[pixel].g, 0) << c.kind << ": " << x << ", " << y;
                EXPECT_EQ(colours[pixel].b, 0) << c.kind << ": " << x << ", " << y;
            }
        }
        EXPECT_EQ(c.rowBytes, (kWidth + 3) / 4 * (c.kind == 2 ? 16u : 8u));
    }
    // HAP Q: scaled YCoCg in BC3 blocks, red decoding as red.
    Fwd::RenderReadbackHandler hap;
    ASSERT_TRUE(hap.Create(kWidth, kHeight, 3));
    SetFrame(red);
    ASSERT_TRUE(hap.CopyFrameToStaging(false));
    EXPECT_EQ(hap.GetCompressCount(), 1u);
    ASSERT_TRUE(hap.WriteCompressedFrame(true));
    const std::vector<uint8_t> decoded =
        DecodeBlockImage(hap.GetCompressedData(), 20, 12, BlockFormat::ScaledYCoCgBc3);
    // Pixel (9, 5) of the 20 pixel wide padded image: (5 * 20 + 9) * 4 = byte 436.
    const uint8_t* centre = &decoded[(size_t(5) * 20 + 9) * 4];
    EXPECT_NEAR(centre[0], 255, 8);
    EXPECT_NEAR(centre[1], 0, 8);
    EXPECT_NEAR(centre[2], 0, 8);
}

// A video node whose output is a borrowed 6 x 3 target of one colour.
class SolidVideoNode : public Fwd::VideoProcessingBaseNode {
public:
    SolidVideoNode() { m_endTime = 1000; }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget*) override
    {
        // The target belongs to the cache and is just borrowed, so whoever ends up with it must
        // unlock it. The test does so at its end.
        out = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(
            6, 3, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (out) out->Clear(0.0f, 1.0f, 0.0f, 1.0f);
    }
};

TEST_F(RenderReadbackGpuTest, AnOwnerNodeWithAnImageOfItsOwnIsReadInsteadOfTheFrame)
{
    SetFrame(Pattern(2));
    Fwd::RenderReadbackHandler handler;
    ASSERT_TRUE(handler.Create(kWidth, kHeight, 1));
    // Each call makes one copy and reads it back at once, so no older frame is waiting when the
    // next call reads. Missing data gives an empty vector, which fails the comparison without a
    // crash.
    auto firstPixel = [&] {
        EXPECT_TRUE(handler.CopyFrame());
        EXPECT_TRUE(handler.WriteFrame(true, false));
        const uint8_t* data = handler.GetFrameData();
        return data ? std::vector<uint8_t>(data, data + 4) : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> pattern = Pattern(2);
    const std::vector<uint8_t> frame(pattern.begin(), pattern.begin() + 4);

    // A node of another kind, and a video node that kept no output yet: the
    // device's frame.
    Tessarine::Scenegraph::BaseNode plain;
    SolidVideoNode video;
    for (Tessarine::Core::BaseNode* owner : std::initializer_list<Tessarine::Core::BaseNode*>{&plain, &video}) {
        handler.m_sourceNode = owner;
        EXPECT_EQ(firstPixel(), frame);
    }

    // Once its output is kept for readers, the video node's image is read.
    Fwd::RenderContext context;
    // Has to be set before Process, which keeps the output for readers on this request.
    video.m_outputRequested = 1;
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    video.Process(&context, colour, second, nullptr, nullptr);
    ASSERT_NE(video.GetKeptOutput(), nullptr);
    EXPECT_EQ(Fwd::RenderReadbackHandler::OwnOutputTarget(&video), video.GetKeptOutput());
    // The opaque green of the node's clear, which shows that the read no longer comes from the
    // device's frame.
    EXPECT_EQ(firstPixel(), (std::vector<uint8_t>{0, 255, 0, 255}));
    video.ReleaseFrameResources();
    if (colour) m_device->GetRenderTargetCache()->UnlockRenderTarget(colour);
}

} // namespace

// The background model run frame by frame: a still scene is background, an
// object moved in is foreground where it differs by more than the
// tolerance, and a new input size restarts the model from that frame.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoBackgroundSubtractNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessTest;

namespace {

struct BackgroundSubtractObject {
    int x0, y0, x1, y1;
    uint8_t rgb[3];
};

std::vector<uint8_t> BackgroundSubtractPicture(uint32_t size, const uint8_t background[3],
                                               const std::vector<BackgroundSubtractObject>& objects)
{
    std::vector<uint8_t> rgba(size * size * 4);
    for (uint32_t i = 0; i < size * size; ++i) {
        for (int c = 0; c < 3; ++c) rgba[i * 4 + size_t(c)] = background[c];
        rgba[i * 4 + 3] = 255;
    }
    for (const BackgroundSubtractObject& o : objects)
        for (int y = o.y0; y <= o.y1; ++y)
            for (int x = o.x0; x <= o.x1; ++x)
                for (int c = 0; c < 3; ++c) rgba[(size_t(y) * size + size_t(x)) * 4 + size_t(c)] = o.rgb[c];
    return rgba;
}

class VideoBackgroundSubtractGpuTest : public FwdGpuFixture {
protected:
    // Runs a frame; the red channel of the output.
    std::vector<uint8_t> Frame(uint32_t size, const std::vector<uint8_t>& rgba)
    {
        Tessarine::Core::Ref<D3D11::Texture> picture = MakeTexture(size, size, rgba);
        D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
        D3D11::RenderTarget* input = cache->GetRenderTarget(int32_t(size), int32_t(size), picture->GetFormat(), 1);
        Context()->CopyResource(input->GetTexture()->GetTexture(), picture->GetTexture());
        D3D11::RenderTarget* out = nullptr;
        m_node.ProcessImage(m_context.get(), out, input);
        cache->UnlockRenderTarget(input);
        std::vector<uint8_t> red;
        if (!out) return red;
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), out->GetTexture()->GetTexture());
        cache->UnlockRenderTarget(out);
        for (size_t i = 0; i < bytes.size(); i += 4) red.push_back(bytes[i]);
        return red;
    }

    Fwd::VideoBackgroundSubtractNode m_node;
};

TEST_F(VideoBackgroundSubtractGpuTest, ObjectsMovedInAreForegroundWhereTheyDifferAndANewSizeRestartsTheModel)
{
    const uint8_t grey[3] = {100, 100, 100};
    const std::vector<uint8_t> still = BackgroundSubtractPicture(32, grey, {});
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<uint8_t> mask = Frame(32, still);
        ASSERT_EQ(mask.size(), 32u * 32u);
        for (uint8_t m : mask) ASSERT_EQ(m, 0) << "a still scene is background";
    }

    // A red square (far) and a slightly lighter one (within 0.05).
    const std::vector<uint8_t> moved = BackgroundSubtractPicture(
            32, grey, {{4, 4, 15, 15, {230, 20, 20}}, {20, 20, 29, 29, {105, 105, 105}}});
    const std::vector<uint8_t> mask = Frame(32, moved);
    ASSERT_EQ(mask.size(), 32u * 32u);
    EXPECT_EQ(mask[10 * 32 + 10], 255) << "inside the red square";
    EXPECT_EQ(mask[25 * 32 + 25], 0) << "inside the square within the tolerance";
    EXPECT_EQ(mask[2 * 32 + 28], 0) << "the background";
    EXPECT_EQ(m_node.GetFrameCounter(), 3u);

    // A new size: the model starts again from this frame, red included.
    const std::vector<uint8_t> smaller = BackgroundSubtractPicture(16, grey, {{2, 2, 9, 9, {230, 20, 20}}});
    const std::vector<uint8_t> restarted = Frame(16, smaller);
    ASSERT_EQ(restarted.size(), 16u * 16u);
    for (uint8_t m : restarted) ASSERT_EQ(m, 0);
    EXPECT_EQ(m_node.GetFrameCounter(), 1u);
}

} // namespace

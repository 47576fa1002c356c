// Bitmap text on a headless device: the atlas, the queue and its layout,
// characters drawn inside their boxes, and text longer than the character
// buffer drawn in batches.
#include "FrameTestSupport.h"

#include "d3d11/BitmapText.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;
using Tessarine::Core::Colour;
using Tessarine::D3D11::BitmapText;
using Tessarine::D3D11::RenderDevice;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

class BitmapTextGpuTest : public FrameGpuFixture {
protected:
    void SetUp() override { ASSERT_TRUE(MakeDevice(256, 64)); }

    // One frame with the text rendered into it, read back.
    std::vector<uint8_t> DrawText(BitmapText* text)
    {
        EXPECT_TRUE(m_device->BeginFrame());
        EXPECT_TRUE(text->Render());
        EXPECT_TRUE(m_device->EndFrame());
        return ReadFrame();
    }

    // The bounding box (pixels) of the lit pixels; false when none is lit.
    static bool LitBox(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, uint32_t box[4])
    {
        box[0] = width, box[1] = height, box[2] = 0, box[3] = 0;
        bool any = false;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (pixels[(size_t(y) * width + x) * 4] > 64) {
                    any = true;
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
        return any;
    }
};

TEST(BitmapTextTest, CellSizes)
{
    const uint32_t cases[][3] = {{18, 32, 32}, {16, 16, 16}, {17, 32, 32}, {1, 1, 1}, {200, 128, 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(BitmapText::CellSize(c[0], true), c[1]) << c[0];
        EXPECT_EQ(BitmapText::CellSize(c[0], false), c[2]) << c[0];
    }
}

TEST(BitmapTextTest, RecordsAdvanceByHalfTheirWidth)
{
    Tessarine::DynamicArray<BitmapText::TextEntry> queue;
    BitmapText::TextEntry entry;
    entry.m_text = "0123456789";
    entry.m_x = -0.5f;
    entry.m_y = 0.25f;
    entry.m_size = 0.1f;
    entry.m_colour[0] = 0.5f;
    queue.PushBack(entry);
    entry.m_text = "\xE9";
    queue.PushBack(entry);
    std::vector<BitmapText::CharacterRecord> records;
    BitmapText::BuildRecords(queue, 2.0f, records);
    ASSERT_EQ(records.size(), 11u);
    EXPECT_FLOAT_EQ(records[3].m_pos[0], -0.5f + 0.1f * 2.0f * 0.5f * 3.0f);
    EXPECT_FLOAT_EQ(records[3].m_pos[1], 0.25f);
    EXPECT_FLOAT_EQ(records[3].m_uv[0], float('3') / 256.0f);
    EXPECT_FLOAT_EQ(records[3].m_uv[1], float('3' + 1) / 256.0f);
    EXPECT_FLOAT_EQ(records[3].m_size[0], 0.2f);
    EXPECT_FLOAT_EQ(records[3].m_size[1], 0.1f);
    EXPECT_FLOAT_EQ(records[3].m_colour[0], 0.5f);
    // Bytes above 127 are codes, not negative chars.
    EXPECT_FLOAT_EQ(records[10].m_uv[0], 233.0f / 256.0f);
}

TEST_F(BitmapTextGpuTest, AtlasHoldsEachGlyphUpsideDownInItsCell)
{
    Ref<BitmapText> text(new BitmapText());
    ASSERT_TRUE(text->Create("Segoe UI", 18));
    ASSERT_NE(text->GetAtlas(), nullptr);
    EXPECT_EQ(text->GetAtlas()->GetWidth(), 8192u);
    EXPECT_EQ(text->GetAtlas()->GetHeight(), 32u);
    ASSERT_NE(text->GetShader(), nullptr);
    EXPECT_NE(text->GetShader()->GetTechnique("RenderText"), nullptr) << text->GetShader()->GetErrors();
    EXPECT_NE(text->GetShader()->GetTechnique("RenderTextTransformed"), nullptr);

    void* data = nullptr;
    uint32_t pitch = 0;
    Ref<Tessarine::D3D11::Texture> staging(new Tessarine::D3D11::Texture());
    ASSERT_TRUE(staging->CreateStaging(8192, 32, Gpu::FORMAT_R8G8B8A8_UNORM));
    m_device->GetContext()->CopyResource(staging->GetTexture(), text->GetAtlas()->GetTexture());
    ASSERT_TRUE(staging->LockRead(0, &data, &pitch, true));
    // The mean atlas row of a glyph's pixels.
    auto meanRow = [&](uint8_t code) {
        double sum = 0, count = 0;
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t x = 0; x < 32; ++x) {
                const uint8_t* texel = static_cast<uint8_t*>(data) + row * pitch + (code * 32 + x) * 4;
                if (texel[0] > 0) sum += row, ++count;
                EXPECT_EQ(texel[0], texel[3]); // coverage in every channel
            }
        return count ? sum / count : -1.0;
    };
    const double caret = meanRow('^'), underscore = meanRow('_');
    EXPECT_GT(caret, 0.0);
    EXPECT_GT(underscore, 0.0);
    EXPECT_GT(caret, underscore + 8.0); // the top of the glyph lies in the high rows
    EXPECT_EQ(meanRow(' '), -1.0);
    // Nothing below the font's 18 pixels: rows 0..13 of the atlas stay empty.
    for (uint8_t code : {'g', 'j', 'Q', 'H'})
        for (uint32_t row = 0; row < 32 - 18; ++row)
            for (uint32_t x = 0; x < 32; ++x)
                EXPECT_EQ(static_cast<uint8_t*>(data)[row * pitch + (code * 32 + x) * 4], 0) << code << " row " << row;
    staging->Unlock(0);
}

TEST_F(BitmapTextGpuTest, LinesAndEmptyText)
{
    m_device->SetViewportRect(0, 0, 1920, 1080);
    Ref<BitmapText> text(new BitmapText());
    ASSERT_TRUE(text->Create("Segoe UI", 18));
    EXPECT_FALSE(text->AddLine(""));
    EXPECT_FALSE(text->AddText("", 0, 0, kWhite, 1));
    EXPECT_FALSE(text->Render()); // nothing queued
    for (const char* line : {"one", "two", "three"}) ASSERT_TRUE(text->AddLine(line));
    ASSERT_EQ(text->GetQueue().GetCount(), 3);
    const float ys[3] = {0.975f, 0.95f, 0.925f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(text->GetQueue()[i].m_x, -0.975f);
        EXPECT_FLOAT_EQ(text->GetQueue()[i].m_y, ys[i]);
        EXPECT_FLOAT_EQ(text->GetQueue()[i].m_size, 0.025f);
        EXPECT_FLOAT_EQ(text->GetQueue()[i].m_colour[0], 0.8f);
    }
    ASSERT_TRUE(text->AddText("x", 0.5f, -0.5f, kWhite, 2.0f));
    EXPECT_FLOAT_EQ(text->GetQueue()[3].m_size, 2.0f * 48.0f / 1920.0f);
}

TEST_F(BitmapTextGpuTest, CharactersAreDrawnInsideTheirBox)
{
    Ref<BitmapText> text(new BitmapText());
    ASSERT_TRUE(text->Create("Segoe UI", 18));
    // On 256 x 64 pixels: size 48 / 256 x 2 = 0.375 clip units high (12
    // pixels), width size x aspect = 0.375 x 0.325 (15.6 pixels), advance
    // half of that.
    ASSERT_TRUE(text->AddText("HHHH", -0.5f, -0.5f, kWhite, 2.0f));
    const std::vector<uint8_t> pixels = DrawText(text);
    uint32_t box[4];
    ASSERT_TRUE(LitBox(pixels, 256, 64, box));
    // The text's box in pixels: x from 64 to 64 + 3 x 7.8 + 15.6, rows
    // (top first) from 36 to 48.
    const float size = 0.375f, width = size * 64.0f * 1.3f / 256.0f;
    const float left = (-0.5f + 1.0f) * 128.0f, right = (-0.5f + width * 1.5f + width + 1.0f) * 128.0f;
    const float bottom = (1.0f - -0.5f) * 32.0f, top = (1.0f - (-0.5f + size)) * 32.0f;
    EXPECT_GE(float(box[0]), left - 1.0f);
    EXPECT_LE(float(box[2]), right + 1.0f);
    EXPECT_GE(float(box[1]), top - 1.0f);
    EXPECT_LE(float(box[3]), bottom + 1.0f);
    // The four H's spread over most of the box, and the text is tall.
    EXPECT_GT(float(box[2] - box[0]), (right - left) * 0.5f);
    EXPECT_GT(float(box[3] - box[1]), (bottom - top) * 0.4f);
    EXPECT_EQ(text->GetQueue().GetCount(), 0); // Render empties the queue
}

TEST_F(BitmapTextGpuTest, TextLongerThanTheBufferIsDrawnInBatches)
{
    Ref<BitmapText> text(new BitmapText());
    ASSERT_TRUE(text->Create("Segoe UI", 18));
    // 5,000 characters; the 4,500th lands at the centre of the target.
    const float size = 0.375f, advance = size * 64.0f * 1.3f / 256.0f * 0.5f;
    std::string line(5000, ' ');
    line[4500] = 'H';
    ASSERT_TRUE(text->AddText(line.c_str(), -advance * 4500.0f, -0.2f, kWhite, 2.0f));
    const std::vector<uint8_t> pixels = DrawText(text);
    uint32_t box[4];
    ASSERT_TRUE(LitBox(pixels, 256, 64, box));
    EXPECT_GE(box[0], 126u);
    EXPECT_LE(box[2], 140u);
}

} // namespace

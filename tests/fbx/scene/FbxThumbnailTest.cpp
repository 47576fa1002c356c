/*
 * Checks how a thumbnail derives its byte count and buffer from format and size, and how it
 * behaves when the two are changed out of step. SetSize is the step that fixes the sides and
 * provides the buffer, so format and custom sides are set before it. SetThumbnailImage and Copy
 * then move pixels within those bounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

using namespace Tessarine::fbx;

namespace {

// Gives each test its own manager. The assertion in SetUp is fatal, so a failed creation skips the
// test body, while TearDown still runs and destroys the manager.
struct ThumbFixture : ::testing::Test {
    void SetUp() override
    {
        manager = FbxManager::Create();
        thumbnail = FbxThumbnail::Create(manager, "t");
        ASSERT_NE(thumbnail, nullptr);
    }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
    FbxThumbnail* thumbnail = nullptr;
};

TEST_F(ThumbFixture, ThumbSizesAndFormats)
{
    struct ThumbRow {
        FbxThumbnail::EDataFormat format;
        FbxThumbnail::EImageSize size;
        int32_t width, height; // custom sides
        FbxThumbnail::EImageSize sizeAfter;
        int32_t bytes;
    };
    // Bytes are width times height times 3 or 4: 10 x 20 in RGB gives 600. A side of 8192 is
    // accepted and 8193 is refused. For 65536 x 65536 the product does not fit 32 bits, so the
    // sides have to be rejected before multiplying. A zero side is valid and gives an empty image.
    const ThumbRow rows[] = {
            {FbxThumbnail::eRGB_24, FbxThumbnail::e64x64, 0, 0, FbxThumbnail::e64x64, 12288},
            {FbxThumbnail::eRGBA_32, FbxThumbnail::e64x64, 0, 0, FbxThumbnail::e64x64, 16384},
            {FbxThumbnail::eRGB_24, FbxThumbnail::e128x128, 0, 0, FbxThumbnail::e128x128, 49152},
            {FbxThumbnail::eRGBA_32, FbxThumbnail::e128x128, 0, 0, FbxThumbnail::e128x128, 65536},
            {FbxThumbnail::eRGB_24, FbxThumbnail::eCustomSize, 10, 20, FbxThumbnail::eCustomSize, 600},
            {FbxThumbnail::eRGBA_32, FbxThumbnail::eCustomSize, 8192, 1, FbxThumbnail::eCustomSize, 32768},
            {FbxThumbnail::eRGB_24, FbxThumbnail::eCustomSize, 0, 5, FbxThumbnail::eCustomSize, 0},
            // Refused: unknown codes, negative and oversized custom sides.
            {FbxThumbnail::eRGB_24, static_cast<FbxThumbnail::EImageSize>(32), 0, 0, FbxThumbnail::eNotSet, 0},
            {FbxThumbnail::eRGB_24, FbxThumbnail::eCustomSize, -4, 4, FbxThumbnail::eNotSet, 0},
            {FbxThumbnail::eRGB_24, FbxThumbnail::eCustomSize, 4, 8193, FbxThumbnail::eNotSet, 0},
            {FbxThumbnail::eRGBA_32, FbxThumbnail::eCustomSize, 65536, 65536, FbxThumbnail::eNotSet, 0},
    };
    for (const ThumbRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.size << " " << row.width << "x" << row.height);
        // Starting from a valid size shows that a refused SetSize falls back to eNotSet and does
        // not keep the previous 64 x 64.
        thumbnail->SetSize(FbxThumbnail::e64x64); // something to replace
        thumbnail->SetDataFormat(row.format);
        thumbnail->CustomWidth.Set(row.width);
        thumbnail->CustomHeight.Set(row.height);
        EXPECT_EQ(thumbnail->SetSize(row.size), row.sizeAfter != FbxThumbnail::eNotSet);
        EXPECT_EQ(thumbnail->GetSize(), row.sizeAfter);
        EXPECT_EQ(thumbnail->GetSizeInBytes(), row.bytes);
        EXPECT_EQ(thumbnail->GetThumbnailImage() != nullptr, row.bytes > 0);
        // One spare byte keeps data() non-null when the row expects 0 bytes, so the 0 x 5 row
        // tests the size state and not a null pointer.
        const std::vector<uint8_t> pixels(static_cast<size_t>(row.bytes) + 1, 7);
        EXPECT_EQ(thumbnail->SetThumbnailImage(pixels.data()), row.sizeAfter != FbxThumbnail::eNotSet);
    }
    thumbnail->SetDataFormat(static_cast<FbxThumbnail::EDataFormat>(5));
    // The expected format is the one left by the last row, so reordering the table can break this
    // check.
    EXPECT_EQ(thumbnail->GetDataFormat(), FbxThumbnail::eRGBA_32); // unknown formats are ignored
}

TEST_F(ThumbFixture, ThumbFormatChangedAfterSizeStaysInsideBuffers)
{
    // RGB 128 x 128 allocates 49,152 bytes; switching to RGBA afterwards must not copy 65,536 into it.
    thumbnail->SetDataFormat(FbxThumbnail::eRGB_24);
    ASSERT_TRUE(thumbnail->SetSize(FbxThumbnail::e128x128));
    thumbnail->SetDataFormat(FbxThumbnail::eRGBA_32);
    // The reported size follows the current format, 128 * 128 * 4, while the buffer keeps its
    // 49,152 bytes until SetSize is called again.
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 65536);
    std::vector<uint8_t> big(65536, 0xAB);
    EXPECT_TRUE(thumbnail->SetThumbnailImage(big.data()));
    // Index 49151 is the last byte of the RGB-sized buffer, so the copy must fill it completely
    // and stop there.
    EXPECT_EQ(thumbnail->GetThumbnailImage()[49151], 0xAB);

    // RGBA 128 x 128 then RGB: the caller's 49,152 bytes are all that is read.
    thumbnail->SetSize(FbxThumbnail::e128x128);
    thumbnail->SetDataFormat(FbxThumbnail::eRGB_24);
    std::vector<uint8_t> small(49152, 0x11);
    EXPECT_TRUE(thumbnail->SetThumbnailImage(small.data()));
    EXPECT_EQ(thumbnail->GetThumbnailImage()[49151], 0x11);

    // Copy takes format, size and pixels.
    FbxThumbnail* copy = FbxThumbnail::Create(manager, "c");
    copy->Copy(*thumbnail);
    EXPECT_EQ(copy->GetSize(), FbxThumbnail::e128x128);
    EXPECT_EQ(copy->GetDataFormat(), FbxThumbnail::eRGB_24);
    ASSERT_NE(copy->GetThumbnailImage(), nullptr);
    EXPECT_EQ(copy->GetThumbnailImage()[100], 0x11);

    // A custom size travels with its sides, whatever the copy's own custom properties say.
    thumbnail->CustomWidth.Set(10);
    thumbnail->CustomHeight.Set(20);
    ASSERT_TRUE(thumbnail->SetSize(FbxThumbnail::eCustomSize));
    // Changed after SetSize, so it must not count. Copy uses the sides fixed earlier, 10 * 20 * 3
    // = 600; rereading the property would give 4000 * 20 * 3 = 240,000.
    thumbnail->CustomWidth.Set(4000);
    copy->Copy(*thumbnail);
    EXPECT_EQ(copy->GetSize(), FbxThumbnail::eCustomSize);
    EXPECT_EQ(copy->GetSizeInBytes(), 600);
    copy->Destroy();
}

} // namespace

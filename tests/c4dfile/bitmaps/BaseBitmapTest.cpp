// Bitmaps: making pixel stores, alpha channels, file data, copies and runs.
#include "sdk/c4dfile/BaseBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessarine::c4dfile;

// Each table row is one InitType or Init call on a bitmap of its own, checked for its result code
// and, on success, for the store it made.
TEST(BitmapBase, InitTypeAndInit)
{
    // typeOrFlags is the colour type for InitType rows and the flags argument for Init rows. Rows
    // that expect a result other than 1 fill the last five columns with zeros that are not
    // compared.
    const struct {
        const char* what;
        bool useInit;
        int32_t width, height, depth, typeOrFlags;
        int32_t result, mode, bits, madeWidth, madeHeight;
    } cases[] = {
            {"0x0 RGB becomes 1x1", false, 0, 0, 24, 2, 1, 4, 24, 1, 1},
            {"too wide", false, 16001, 10, 24, 2, -2, 0, 0, 0, 0},
            {"too high", false, 10, 16001, 8, 1, -2, 0, 0, 0, 0},
            {"largest", false, 16000, 1, 8, 1, 1, 2, 8, 16000, 1},
            {"no 12-bit grey store", false, 100, 100, 12, 1, -3, 0, 0, 0, 0},
            {"depth 64 becomes 16, then 24 for RGB", false, 10, 10, 64, 2, 1, 4, 24, 10, 10},
            {"depth 64 becomes 16 for grey", false, 10, 10, 64, 1, 1, 18, 16, 10, 10},
            {"float grey", false, 3, 3, 32, 1, 1, 34, 32, 3, 3},
            {"32-bit RGB", false, 3, 3, 32, 2, 1, 4, 32, 3, 3},
            {"16-bit RGB", false, 3, 3, 48, 2, 1, 20, 48, 3, 3},
            {"float RGB", false, 3, 3, 96, 2, 1, 36, 96, 3, 3},
            {"colour type 3 is refused", false, 3, 3, 24, 3, -3, 0, 0, 0, 0},
            {"Init grey", true, 10, 10, 8, 1, 1, 2, 8, 10, 10},
            {"Init RGB", true, 20, 20, 24, 0, 1, 4, 24, 20, 20},
            {"Init flag 2", true, 10, 10, 24, 2, -3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new bitmap per row means a refused call must leave it without a port and with width 0,
        // with nothing left over from the row before.
        BaseBitmap bitmap;
        const int32_t result = c.useInit ? bitmap.Init(c.width, c.height, c.depth, c.typeOrFlags)
                                         : bitmap.InitType(c.width, c.height, c.depth, c.typeOrFlags, 0);
        EXPECT_EQ(result, c.result) << c.what;
        // The port is null after a refusal, so the row has to end here before the checks below go
        // through it.
        if (result != 1) {
            EXPECT_EQ(bitmap.port, nullptr) << c.what;
            EXPECT_EQ(bitmap.GetBitmapWidth(), 0) << c.what;
            continue;
        }
        // In the table, deeper components add to the mode: grey goes 2, 18, 34 for 8, 16 and 32
        // bits, and RGB goes 4, 20, 36 for 24, 48 and 96 bits. 32-bit RGB keeps mode 4.
        EXPECT_EQ(bitmap.mode, c.mode) << c.what;
        EXPECT_EQ(bitmap.port->bitsPerPixel, c.bits) << c.what;
        EXPECT_EQ(bitmap.port->owner, &bitmap) << c.what;
        EXPECT_EQ(bitmap.GetBitmapWidth(), c.madeWidth) << c.what;
        EXPECT_EQ(bitmap.GetBitmapHeight(), c.madeHeight) << c.what;
    }
}

TEST(BitmapBase, AlphaChannels)
{
    // A channel gets the bits of one component, not of the whole pixel: 48 / 3 = 16 and 96 / 3 =
    // 32. Depth 32 occurs twice because the colour type decides: RGB gives an 8-bit channel, grey
    // a 32-bit one.
    const struct {
        int32_t depth, colorType, channelBits;
    } depths[] = {{24, 2, 8}, {32, 2, 8}, {48, 2, 16}, {96, 2, 32}, {8, 1, 8}, {16, 1, 16}, {32, 1, 32}};
    for (const auto& d : depths) {
        BaseBitmap bitmap;
        ASSERT_EQ(bitmap.InitType(5, 4, d.depth, d.colorType, 0), 1);
        BaseBitmap* channel = bitmap.AddAlphaChannel(0, 0);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->port->bitsPerPixel, d.channelBits) << d.depth;
        EXPECT_EQ(channel->port->colorType, 1);
        EXPECT_EQ(channel->GetBitmapWidth(), 5);
        EXPECT_EQ(channel->GetBitmapHeight(), 4);
    }

    BaseBitmap bitmap;
    EXPECT_EQ(bitmap.AddAlphaChannel(1, 0), nullptr) << "no store";
    ASSERT_EQ(bitmap.InitType(4, 4, 24, 2, 0), 1);
    BaseBitmap* channels[4];
    // The assignment sits inside the assertion, so a null channel ends the test before its pointer
    // is used.
    for (int i = 0; i < 4; ++i) ASSERT_NE(channels[i] = bitmap.AddAlphaChannel(0, 0), nullptr);
    EXPECT_EQ(bitmap.AddAlphaChannel(0, 0), nullptr) << "a fifth";
    EXPECT_EQ(bitmap.CountAlphaChannels(), 4);
    // Indexes passed to GetAlphaChannelAt count only the channels still present. With the second
    // one gone, index 1 gives channels[2] and index 3 is past the end.
    bitmap.RemoveAlphaChannel(channels[1]);
    EXPECT_EQ(bitmap.CountAlphaChannels(), 3);
    EXPECT_EQ(bitmap.GetAlphaChannelAt(1), channels[2]);
    EXPECT_EQ(bitmap.GetAlphaChannelAt(3), nullptr);
    EXPECT_EQ(bitmap.GetAlphaChannelAt(-1), nullptr);
    // A bitmap that was not added as a channel is ignored by the removal, and the count stays at
    // 3.
    BaseBitmap stranger;
    bitmap.RemoveAlphaChannel(&stranger);
    EXPECT_EQ(bitmap.CountAlphaChannels(), 3);

    // The main channel is the first with a flag, else the first: channels in
    // slots 0 and 2.
    BaseBitmap pair;
    ASSERT_EQ(pair.InitType(4, 4, 24, 2, 0), 1);
    BaseBitmap* slot0 = pair.AddAlphaChannel(0, 0);
    BaseBitmap* middle = pair.AddAlphaChannel(0, 0);
    BaseBitmap* slot2 = pair.AddAlphaChannel(1, 0);
    pair.RemoveAlphaChannel(middle);
    // Unlike the packed index above, the slot number is stable: removing the middle channel does
    // not move the third one down. The lines below write to this slot directly.
    ASSERT_EQ(pair.alphaChannels[2].channel, slot2);
    EXPECT_EQ(pair.GetMainAlphaChannel(), slot2);
    pair.alphaChannels[2].flag = 0;
    EXPECT_EQ(pair.GetMainAlphaChannel(), slot0);
    // A new channel takes the first free slot.
    EXPECT_EQ(pair.AddAlphaChannel(0, 0), pair.alphaChannels[1].channel);

    // Values on the 0..255 scale; positions outside are refused.
    EXPECT_EQ(pair.WriteAlphaValue(slot0, 1, 2, 200), 1);
    // The bitmap is 4 wide, so x = 4 is the first position outside.
    EXPECT_EQ(pair.WriteAlphaValue(slot0, 4, 0, 200), 0);
    EXPECT_EQ(pair.WriteAlphaValue(nullptr, 0, 0, 200), 0);
    // The preset 7 tells a read that stored something from one that was refused: the valid read
    // must replace it, the one at x = -1 must not.
    uint16_t value = 7;
    pair.ReadAlphaValue(slot0, 1, 2, &value);
    EXPECT_EQ(value, 200);
    value = 7;
    pair.ReadAlphaValue(slot0, -1, 2, &value);
    EXPECT_EQ(value, 7);
    const uint8_t run[3] = {1, 2, 3};
    // Three values from x = 1 cover x = 1 to 3 in row 3, which ends exactly at the last pixel of
    // the channel.
    pair.WriteAlphaRun(1, 3, 3, run, 1, slot0);
    uint8_t back[3] = {};
    pair.ReadAlphaRun(1, 3, 3, back, 1, slot0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(BitmapBase, FileDataAndCopies)
{
    // Null data with a positive size and valid data with a negative size both give -6, and neither
    // leaves file data behind.
    BaseBitmap empty;
    EXPECT_EQ(empty.SetFileData(nullptr, 10), -6);
    EXPECT_EQ(empty.fileData, nullptr);
    const uint8_t some[1] = {1};
    EXPECT_EQ(empty.SetFileData(some, -5), -6);
    EXPECT_EQ(empty.fileDataSize, 0);

    std::vector<uint8_t> bytes(1000);
    // The bytes wrap at 256, so byte 20 is 260 - 256 = 4. As 13 is odd, the pattern repeats only
    // after 256 bytes, and a shifted or cut copy shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13);
    BaseBitmap encoded;
    ASSERT_EQ(encoded.SetFileData(bytes.data(), 1000), 1);
    int32_t size = 0;
    const uint8_t* data = encoded.GetFileData(&size);
    ASSERT_EQ(size, 1000);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), bytes);

    // Copying file data into a bitmap with pixels leaves only the data.
    BaseBitmap target;
    ASSERT_EQ(target.InitType(8, 8, 24, 2, 0), 1);
    ASSERT_NE(target.AddAlphaChannel(0, 0), nullptr);
    ASSERT_TRUE(encoded.CopyTo(&target));
    EXPECT_EQ(target.port, nullptr);
    EXPECT_EQ(target.CountAlphaChannels(), 0);
    data = target.GetFileData(&size);
    ASSERT_EQ(size, 1000);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), bytes);
    EXPECT_TRUE(encoded.CopyTo(&encoded));
    EXPECT_EQ(encoded.fileDataSize, 1000);

    // Pixels replace file data; pixels and alpha channels copy with their flags.
    BaseBitmap source;
    ASSERT_EQ(source.InitType(3, 2, 48, 2, 0), 1);
    source.port->WritePixel(2, 1, 9, 8, 7, 0);
    source.AddAlphaChannel(0, 0);
    BaseBitmap* second = source.AddAlphaChannel(5, 0);
    // Emptying slot 0 leaves the flagged channel alone in slot 1, so the copy has to keep slot
    // positions instead of packing the channels.
    source.RemoveAlphaChannel(source.alphaChannels[0].channel);
    source.WriteAlphaValue(second, 2, 1, 99);
    ASSERT_TRUE(source.CopyTo(&target));
    EXPECT_EQ(target.fileData, nullptr);
    EXPECT_EQ(target.mode, PixelModes::RGB16);
    uint16_t r, g, b;
    target.port->ReadPixel(2, 1, &r, &g, &b);
    // One comparison covers all three components: 9 * 10000 + 8 * 100 + 7 = 90807.
    EXPECT_EQ(r * 10000 + g * 100 + b, 90807);
    EXPECT_EQ(target.alphaChannels[0].channel, nullptr);
    ASSERT_NE(target.alphaChannels[1].channel, nullptr);
    EXPECT_EQ(target.alphaChannels[1].flag, 5);
    uint16_t alpha = 0;
    target.ReadAlphaValue(target.alphaChannels[1].channel, 2, 1, &alpha);
    EXPECT_EQ(alpha, 99);

    std::unique_ptr<BaseBitmap> clone(source.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->CountAlphaChannels(), 1);
    // The clone needs a port of its own whose owner is the clone, not the source.
    EXPECT_EQ(clone->port->owner, clone.get());

    // An empty bitmap copies as emptiness.
    ASSERT_TRUE(BaseBitmap().CopyTo(&target));
    EXPECT_EQ(target.port, nullptr);
    EXPECT_FALSE(source.CopyTo(nullptr));
}

TEST(BitmapBase, RunsStayInsideTheStore)
{
    BaseBitmap bitmap;
    ASSERT_EQ(bitmap.InitType(6, 2, 24, 2, 0), 1);
    // Row 1 holds 1 to 6 in red. Row 0 is left alone and must still read 0 at the end.
    for (int x = 0; x < 6; ++x) bitmap.port->WritePixel(x, 1, x + 1, 0, 0, 0);
    // (x, count, pixels read)
    const struct {
        // A run is taken whole or not at all: 4 + 2 = 6 fits the width, 4 + 3 = 7 reads nothing.
        // The last row's 1 + 0x7FFFFFFF does not fit in int32_t, so the range check must hold
        // there too.
        int32_t x, y, count, read;
    } cases[] = {{4, 1, 3, 0},  {4, 1, 2, 2}, {0, 1, 6, 6},  {-1, 1, 2, 0},        {0, 2, 1, 0},
                 {0, -1, 1, 0}, {0, 1, 0, 0}, {5, 1, -3, 0}, {1, 1, 0x7FFFFFFF, 0}};
    // The row order matters, because the writes stay in the bitmap. The refused write at x = 4
    // must leave the 5 that the next row reads, and the full-width run comes after it because it
    // turns all of row 1 into 200.
    for (const auto& c : cases) {
        // The buffer has room for eight pixels. 0xEE is 238, which is neither one of the painted
        // values nor the written 200, so it marks pixels that were not read.
        std::vector<uint8_t> out(24, 0xEE);
        bitmap.ReadPixelRun(c.x, c.y, c.count, out.data(), 3, PixelModes::RGB, 0, 0);
        int read = 0;
        while (read < 8 && out[size_t(3 * read)] != 0xEE) ++read;
        EXPECT_EQ(read, c.read) << c.x << "," << c.y << " count " << c.count;
        if (read) {
            EXPECT_EQ(out[0], c.x + 1);
        }
        // Writes follow the same rule.
        std::vector<uint8_t> values(24, 200);
        bitmap.WritePixelRun(c.x, c.y, c.count, values.data(), 3, PixelModes::RGB, 0);
    }
    uint16_t r, g, b;
    bitmap.port->ReadPixel(3, 1, &r, &g, &b);
    EXPECT_EQ(r, 200);
    bitmap.port->ReadPixel(0, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);

    // Whole lines need a row inside the store.
    const uint8_t line[18] = {5};
    EXPECT_EQ(bitmap.WriteLineOfDepth(2, line, 24), 0);
    EXPECT_EQ(bitmap.WriteLineOfDepth(0, line, 24), 1);
    EXPECT_EQ(BaseBitmap().WriteLineOfDepth(0, line, 24), 0);
}

TEST(BitmapBase, SaveNeedsAKnownFormat)
{
    BaseBitmap bitmap;
    ASSERT_EQ(bitmap.InitType(2, 2, 24, 2, 0), 1);
    // Both calls pass a null name and still expect -3, so an unknown format is refused without a
    // usable name.
    EXPECT_EQ(bitmap.Save(nullptr, 1103, nullptr, 0), -3);
    EXPECT_EQ(bitmap.Save(nullptr, 0, nullptr, 0), -3);
}

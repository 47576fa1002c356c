// Recognising a JPEG file by its first bytes.
#include "sdk/c4dfile/JpgLoader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessarine::c4dfile;

// The walk begins after FF D8 and checks at most two segments, each of which must start with FF.
// Running out of bytes is no reason to refuse, so a short prefix of a file is enough. With length
// 4 the step from offset 2 is 4 + 2 = 6 and lands on the FF at offset 8; with length 0 it is 2 and
// lands on a 00 at offset 4, which is refused.
TEST(BitmapJpegIdentify, MarkerWalk)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
            {"empty", {}, false},
            {"one byte", {0xFF}, false},
            {"start of image only", {0xFF, 0xD8}, true},
            {"start plus three bytes", {0xFF, 0xD8, 0x12, 0x34, 0x56}, true},
            {"wrong start", {0xFF, 0xD9, 0xFF, 0xE0, 0x00, 0x02}, false},
            {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, false},
            {"first segment without its marker byte", {0xFF, 0xD8, 0x00, 0xE0, 0x00, 0x02}, false},
            {"end of image at once", {0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x00}, true},
            {"two segments, then anything",
             {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xDB, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00},
             true},
            {"second segment broken", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x00, 0xDB, 0x00, 0x02}, false},
            {"segment length leads past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00}, true},
            // A step is the length plus the two marker bytes.
            {"zero length lands on its own length field",
             {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xD9, 0x00},
             false},
            {"length 4 steps six bytes",
             {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9, 0x00, 0x00},
             true},
    };
    JpgLoader loader;
    for (const auto& c : cases)
        EXPECT_EQ(loader.Identify(nullptr, c.bytes.empty() ? nullptr : c.bytes.data(), int32_t(c.bytes.size())),
                  c.accepted)
                << c.what;
    // The bytes alone would be accepted as a start of image, so the refusal here comes from the
    // negative count.
    const uint8_t start[2] = {0xFF, 0xD8};
    EXPECT_FALSE(loader.Identify(nullptr, start, -1));
}

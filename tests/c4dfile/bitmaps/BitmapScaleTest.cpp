// Resampling one pixel store into another.
#include "sdk/c4dfile/BaseBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Tessarine::c4dfile;

namespace {

// The channels are ints so that brace lists such as {x / 2, 2 * y, 7} compile without narrowing.
// The defaulted comparison and the stream operator below let EXPECT_EQ compare whole pixels and
// print both on a mismatch.
struct scRgb {
    int r, g, b;
    bool operator==(const scRgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const scRgb& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

scRgb scPixel(BaseBitmap& bitmap, int x, int y)
{
    uint16_t r = 0, g = 0, b = 0;
    bitmap.port->ReadPixel(x, y, &r, &g, &b);
    return {r, g, b};
}

std::unique_ptr<BaseBitmap> scMake(int w, int h, int depth = 24, int colorType = 2)
{
    auto bitmap = std::make_unique<BaseBitmap>();
    // EXPECT, because ASSERT macros need a function returning void. After a failure the bitmap is
    // still returned and the test goes on.
    EXPECT_EQ(bitmap->InitType(w, h, depth, colorType, 0), 1);
    return bitmap;
}

} // namespace

TEST(BitmapScale, KeepingTheAspectLeavesBlackBands)
{
    // 200x100 into 100x100: r = 2, bands of 25 rows above and below.
    auto source = scMake(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) source->port->WritePixel(x, y, 200, 100, 50, 0);
    // The target is filled with 9s first, so the black rows can only pass if the scaling writes
    // the bands itself rather than skipping them.
    auto target = scMake(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) target->port->WritePixel(x, y, 9, 9, 9, 0);
    // An intensity of 256 leaves the values as they are; then come sampling on and stretching off.
    // At ratio 2 the picture is 100x50, which leaves 50 rows to split into two bands.
    source->port->ScaleInto(target->port, 256, 1, 0, 0);
    for (int y = 0; y < 100; ++y) {
        const scRgb expected = (y < 25 || y >= 75) ? scRgb{0, 0, 0} : scRgb{200, 100, 50};
        // The first and last columns are enough to show that the picture spans the full width,
        // with bands only above and below.
        EXPECT_EQ(scPixel(*target, 0, y), expected) << y;
        EXPECT_EQ(scPixel(*target, 99, y), expected) << y;
    }
}

TEST(BitmapScale, ShrinkingByTwoAveragesEightNeighbours)
{
    // Target pixel (0, 25) starts at source (0, 0) and sums (0..2, 0..1) and
    // (0..1, 2): everything but the corner (2, 2), then divides by 8.
    const struct {
        // One lit pixel gives 255 / 8 = 31 when it is among the eight and 0 when it is not. (3, 0)
        // and (0, 3) lie just outside the block.
        int x, y;
        int expected;
    } lit[] = {{2, 2, 0}, {1, 2, 255 >> 3}, {2, 0, 255 >> 3}, {0, 0, 255 >> 3}, {3, 0, 0}, {0, 3, 0}};
    for (const auto& c : lit) {
        // A new source for each case keeps the pixel lit by the previous one out of the sum.
        auto source = scMake(200, 100);
        source->port->WritePixel(c.x, c.y, 255, 255, 255, 0);
        auto target = scMake(100, 100);
        source->port->ScaleInto(target->port, 256, 1, 0, 0);
        EXPECT_EQ(scPixel(*target, 0, 25).r, c.expected) << c.x << "," << c.y;
        // Without sampling one source pixel is taken.
        source->port->ScaleInto(target->port, 256, 0, 0, 0);
        EXPECT_EQ(scPixel(*target, 0, 25).r, c.x == 0 && c.y == 0 ? 255 : 0) << c.x << "," << c.y;
    }
}

TEST(BitmapScale, StretchingSamplesEachAxisOnItsOwn)
{
    // 100x100 into 200x50: columns x / 2, rows 2y.
    auto source = scMake(100, 100);
    // Red and green hold the pixel's own coordinates, so a wrong column or row shows in the value.
    // Target (3, 7) must read source (1, 14), which is {1, 14, 7}.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) source->port->WritePixel(x, y, x, y, 7, 0);
    auto target = scMake(200, 50);
    source->port->ScaleInto(target->port, 256, 0, 1, 0);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 200; x += 3) ASSERT_EQ(scPixel(*target, x, y), (scRgb{x / 2, 2 * y, 7})) << x << "," << y;
}

TEST(BitmapScale, GrowingRepeatsPixels)
{
    // Both shapes are square, so stretching must make no difference, and sampling must not blend
    // when growing. Target (5, 3) reads source (2, 1), giving {40, 20, 1}.
    for (int stretch : {0, 1}) {
        auto source = scMake(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) source->port->WritePixel(x, y, x * 20, y * 20, 1, 0);
        auto target = scMake(20, 20);
        source->port->ScaleInto(target->port, 256, 1, stretch, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(scPixel(*target, x, y), (scRgb{(x / 2) * 20, (y / 2) * 20, 1})) << stretch;
    }
}

TEST(BitmapScale, IntensityAndFloatSources)
{
    const struct {
        const char* what;
        int depth, colorType;
        float value; // float sources
        // The result is value * intensity / 256, clamped to 0..255: 200 * 128 / 256 = 100. Floats
        // are first multiplied by 255 and cut, so 1.5 becomes 382 and is clamped only after the
        // intensity is applied.
        int byteValue, intensity, expected;
    } cases[] = {
            {"half", 24, 2, 0, 200, 128, 100},
            {"double clamps", 24, 2, 0, 200, 512, 255},
            {"negative intensity is black", 24, 2, 0, 200, -256, 0},
            {"huge intensity clamps", 24, 2, 0, 1, 0x7FFFFFFF, 255},
            {"float 1.5 fetches as 382", 96, 2, 1.5f, 0, 256, 255},
            {"... which halves to 191", 96, 2, 1.5f, 0, 128, 191},
            {"negative float reads as 0", 96, 2, -0.5f, 0, 256, 0},
            {"float grey", 32, 1, 0.5f, 0, 256, 127},
            {"16-bit grey", 16, 1, 0, 77, 256, 77},
    };
    for (const auto& c : cases) {
        auto source = scMake(2, 2, c.depth, c.colorType);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                // Depth 32 is float only for colour type 1; with colour type 2 it is a byte
                // layout.
                if (c.depth == 96 || (c.depth == 32 && c.colorType == 1)) {
                    const float v[3] = {c.value, c.value, c.value};
                    // The floats go straight into the buffer because WritePixel takes whole
                    // numbers. The size copies three floats at depth 96 and just the first at
                    // depth 32.
                    std::memcpy(source->port->pixels + y * source->port->bytesPerRow + x * (c.depth / 8), v,
                                size_t(c.depth / 8));
                } else {
                    // Grey stores keep the fourth value and RGB stores the first three, so passing
                    // the same number everywhere serves both.
                    source->port->WritePixel(x, y, c.byteValue, c.byteValue, c.byteValue, c.byteValue);
                }
            }
        }
        // Into a grey target: it receives the red value.
        auto target = scMake(2, 2, 8, 1);
        source->port->ScaleInto(target->port, c.intensity, 0, 1, 0);
        EXPECT_EQ(scPixel(*target, 1, 1).r, c.expected) << c.what;
    }
}

TEST(BitmapScale, NothingWithoutBuffers)
{
    auto source = scMake(2, 2);
    // There is nothing to compare here: the call passes by returning.
    source->port->ScaleInto(nullptr, 256, 0, 0, 0);
    std::unique_ptr<DrawPort> bare(MakeDrawPort(2, 24));
    source->port->ScaleInto(bare.get(), 256, 0, 0, 0);
    EXPECT_EQ(bare->pixels, nullptr);
    auto target = scMake(2, 2);
    // The marked pixel would reveal a target that was cleared or painted black although the source
    // has no buffer.
    target->port->WritePixel(0, 0, 5, 5, 5, 0);
    bare->ScaleInto(target->port, 256, 0, 0, 0);
    EXPECT_EQ(scPixel(*target, 0, 0), (scRgb{5, 5, 5}));
}

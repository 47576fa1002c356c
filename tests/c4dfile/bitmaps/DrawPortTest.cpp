// Pixel stores: allocation, single pixels, native and converting runs, whole
// lines and copies, in each of the seven layouts.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/DrawPort.h"
#include "values/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::c4dfile;

namespace {

// Depth alone does not name a layout: 32 is float grey with colour type 1 and four bytes per pixel
// with colour type 2. Tests therefore pass both values around.
struct dpLayout {
    const char* name;
    int32_t colorType, depth, pixelBytes;
};

const dpLayout dpLayouts[] = {
        {"GREYb8", 1, 8, 1},  {"GREYw", 1, 16, 2}, {"GREYf", 1, 32, 4}, {"RGBb24", 2, 24, 3},
        {"RGBb32", 2, 32, 4}, {"RGBw", 2, 48, 6},  {"RGBf", 2, 96, 12},
};

// Copying the bytes avoids reading a uint16_t through a byte pointer, which the aliasing and
// alignment rules do not allow in general. The value comes out in the machine's byte order.
uint16_t dpLoad16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A bitmap of one layout, filled with a pattern through WritePixel.
std::unique_ptr<BaseBitmap> dpBitmap(int32_t width, int32_t height, int32_t depth, int32_t colorType)
{
    auto bitmap = std::make_unique<BaseBitmap>();
    // InitType takes depth before colour type, while MakeDrawPort takes colour type first. Both
    // are plain integers, so the compiler does not notice a swap.
    EXPECT_EQ(bitmap->InitType(width, height, depth, colorType, 0), 1);
    return bitmap;
}

} // namespace

TEST(BitmapDrawPort, MadeByColourTypeAndDepth)
{
    const struct {
        int32_t colorType, depth;
        bool made;
        // What the port reports after creation, which can differ from the request: RGB depth 20
        // falls back to 24, and colour type 4 is stored as 2. Grey has no such fallback, and an
        // unknown depth gives null. The zeros in those rows are never compared.
        int32_t bits, storedType;
    } cases[] = {
            {1, 8, true, 8, 1},   {1, 16, true, 16, 1}, {1, 32, true, 32, 1}, {1, 24, false, 0, 0},
            {1, 12, false, 0, 0}, {2, 24, true, 24, 2}, {2, 32, true, 32, 2}, {2, 48, true, 48, 2},
            {2, 96, true, 96, 2}, {2, 20, true, 24, 2}, {4, 32, true, 32, 2}, {3, 24, true, 24, 3},
    };
    for (const auto& c : cases) {
        // MakeDrawPort returns a raw pointer that the caller has to delete, so the tests wrap it
        // at once.
        std::unique_ptr<DrawPort> port(MakeDrawPort(c.colorType, c.depth));
        ASSERT_EQ(port != nullptr, c.made) << c.colorType << "/" << c.depth;
        if (!port) continue;
        EXPECT_EQ(port->bitsPerPixel, c.bits) << c.colorType << "/" << c.depth;
        EXPECT_EQ(port->colorType, c.storedType) << c.colorType << "/" << c.depth;
        // Making a port only chooses the layout; the buffer comes with AllocPixels.
        EXPECT_EQ(port->pixels, nullptr);
        // Colour type 3 is refused when the buffer is asked for.
        EXPECT_EQ(port->AllocPixels(4, 4), c.storedType == 3 ? -3 : 1);
    }
}

TEST(BitmapDrawPort, RowsAreFourByteAligned)
{
    const struct {
        // The last two columns are the size actually kept: a width of 0 and a height of -5 both
        // become 1. Row bytes are width times pixel bytes, rounded up to a multiple of 4: three
        // 24-bit pixels take 9 bytes and get 12, one 48-bit pixel takes 6 and gets 8.
        int32_t colorType, depth, width, height, bytesPerRow, width2, height2;
    } cases[] = {
            {2, 24, 0, -5, 4, 1, 1}, {2, 24, 3, 2, 12, 3, 2}, {1, 16, 5, 1, 12, 5, 1},
            {1, 8, 7, 3, 8, 7, 3},   {2, 96, 2, 2, 24, 2, 2}, {2, 48, 1, 1, 8, 1, 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<DrawPort> port(MakeDrawPort(c.colorType, c.depth));
        ASSERT_EQ(port->AllocPixels(c.width, c.height), 1);
        EXPECT_EQ(port->bytesPerRow, c.bytesPerRow) << c.depth << " bits, " << c.width << " wide";
        EXPECT_EQ(port->width, c.width2);
        EXPECT_EQ(port->height, c.height2);
        // The loop runs over whole rows, so the padding bytes must be zero as well.
        for (int32_t i = 0; i < port->bytesPerRow * port->height; ++i) ASSERT_EQ(port->pixels[i], 0);
    }
}

TEST(BitmapDrawPort, ImpossibleSizesAreRefusedAndKeepTheBuffer)
{
    std::unique_ptr<DrawPort> port(MakeDrawPort(2, 96));
    ASSERT_EQ(port->AllocPixels(3, 3), 1);
    uint8_t* before = port->pixels;
    // At 12 bytes per pixel even a single row of this width does not fit in 32 bits. The size has
    // to be rejected before the port is touched.
    EXPECT_EQ(port->AllocPixels(0x7FFFFFFF, 0x7FFFFFFF), -3);
    EXPECT_EQ(port->pixels, before);
    // The size fields must go on describing the buffer that was kept, here 3 pixels of 12 bytes
    // per row; otherwise later pixel access would compute wrong offsets.
    EXPECT_EQ(port->width, 3);
    EXPECT_EQ(port->bytesPerRow, 36);
}

TEST(BitmapDrawPort, PixelsInEveryLayout)
{
    // WritePixel (10, 20, 30, grey 40), then ReadPixel and ReadPixelFloat.
    const struct {
        // Grey stores keep the fourth argument of WritePixel and return it in all three channels.
        // RGB stores ignore it and keep the first three.
        int32_t colorType, depth;
        uint16_t red, green, blue;
        // ReadPixelFloat also answers on the 0..255 scale. The 48-bit store widens by 256 but is
        // divided by 257 here, so 10 becomes 2560 / 257, about 9.96, while ReadPixel still gives
        // 10.
        float fred, fgreen, fblue;
    } cases[] = {
            {1, 8, 40, 40, 40, 40.0f, 40.0f, 40.0f},  {1, 16, 40, 40, 40, 40.0f, 40.0f, 40.0f},
            {1, 32, 40, 40, 40, 40.0f, 40.0f, 40.0f}, {2, 24, 10, 20, 30, 10.0f, 20.0f, 30.0f},
            {2, 32, 10, 20, 30, 10.0f, 20.0f, 30.0f}, {2, 48, 10, 20, 30, 2560 / 257.0f, 5120 / 257.0f, 7680 / 257.0f},
            {2, 96, 10, 20, 30, 10.0f, 20.0f, 30.0f},
    };
    for (const auto& c : cases) {
        auto bitmap = dpBitmap(4, 3, c.depth, c.colorType);
        DrawPort* port = bitmap->port;
        EXPECT_EQ(port->WritePixel(2, 1, 10, 20, 30, 40), 1);
        uint16_t r = 0, g = 0, b = 0;
        port->ReadPixel(2, 1, &r, &g, &b);
        EXPECT_EQ(r, c.red) << c.depth;
        EXPECT_EQ(g, c.green) << c.depth;
        EXPECT_EQ(b, c.blue) << c.depth;
        const PixelFloat f = port->ReadPixelFloat(2, 1);
        EXPECT_NEAR(f.red, c.fred, 1e-3f) << c.depth;
        EXPECT_NEAR(f.green, c.fgreen, 1e-3f) << c.depth;
        EXPECT_NEAR(f.blue, c.fblue, 1e-3f) << c.depth;
        // Nothing else changed.
        port->ReadPixel(1, 1, &r, &g, &b);
        // The left neighbour must still hold the zeros from allocation; a wrong pixel size or
        // offset could spill into it.
        EXPECT_EQ(r + g + b, 0) << c.depth;
    }
}

TEST(BitmapDrawPort, StoredBytesOfEachLayout)
{
    // 16-bit grey widens by 257, 16-bit RGB by 256.
    auto grey = dpBitmap(2, 2, 16, 1);
    grey->port->WritePixel(1, 1, 0, 0, 0, 255);
    // Row 1, column 1 of a store that keeps its rows top-down: one full row plus one 2-byte pixel.
    // 255 * 257 is 65535, so full grey reaches the top of the range.
    EXPECT_EQ(dpLoad16(grey->port->pixels + grey->port->bytesPerRow + 2), 65535);
    auto rgb = dpBitmap(2, 2, 48, 2);
    rgb->port->WritePixel(0, 0, 255, 1, 0, 0);
    // With a factor of 256, full red stops at 65280 and never reaches 65535. Green follows two
    // bytes later.
    EXPECT_EQ(dpLoad16(rgb->port->pixels), 65280);
    EXPECT_EQ(dpLoad16(rgb->port->pixels + 2), 256);

    // The 8-bit RGB stores keep their rows bottom-up; the 32-bit one as blue,
    // green, red, alpha.
    auto rgb24 = dpBitmap(3, 2, 24, 2);
    rgb24->port->WritePixel(0, 0, 1, 2, 3, 0);
    // With two rows stored bottom-up, y = 0 is the second row in memory, one bytesPerRow after the
    // start.
    const uint8_t* lastRow = rgb24->port->pixels + rgb24->port->bytesPerRow;
    EXPECT_EQ(std::vector<uint8_t>(lastRow, lastRow + 3), (std::vector<uint8_t>{1, 2, 3}));
    auto rgb32 = dpBitmap(3, 2, 32, 2);
    // The alpha byte of pixel (0, 0) is set by hand first, so the 0 expected below proves that
    // WritePixel clears it and not merely that the buffer began as zeros.
    rgb32->port->pixels[rgb32->port->bytesPerRow + 3] = 99;
    rgb32->port->WritePixel(0, 0, 1, 2, 3, 0);
    const uint8_t* last32 = rgb32->port->pixels + rgb32->port->bytesPerRow;
    EXPECT_EQ(std::vector<uint8_t>(last32, last32 + 4), (std::vector<uint8_t>{3, 2, 1, 0}));

    // Float channels read as 8 bits clamp below 0 and from 1 up.
    auto floats = dpBitmap(1, 1, 96, 2);
    const float values[3] = {-0.5f, 1.0f, 0.5f};
    std::memcpy(floats->port->pixels, values, sizeof values);
    // Starting at 1 shows that the clamped 0 for red is really written. The 0.5 gives 127.5, which
    // is cut to 127.
    uint16_t r = 1, g = 1, b = 1;
    floats->port->ReadPixel(0, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 127);
}

TEST(BitmapDrawPort, RunsWithAnAlphaChannelInFront)
{
    for (int32_t depth : {24, 32}) {
        auto bitmap = dpBitmap(2, 1, depth, 2);
        // Alpha-plus-RGB written into an RGB store is premultiplied (by
        // alpha / 256, so even full alpha takes a little off).
        const uint8_t argb[8] = {128, 255, 0, 255, 255, 1, 2, 3};
        // The 4 is the distance in bytes between source pixels. In the first pixel 255 * 128 / 256
        // is cut to 127; in the second, 1, 2 and 3 times 255 / 256 are cut to 0, 1 and 2.
        bitmap->WritePixelRun(0, 0, 2, argb, 4, PixelModes::ARGB, 0);
        uint8_t rgb[6] = {};
        bitmap->ReadPixelRun(0, 0, 2, rgb, 3, PixelModes::RGB, 0, 0);
        EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), (std::vector<uint8_t>{127, 0, 127, 0, 1, 2})) << depth;
        // Read back with alpha: always full.
        uint8_t back[8] = {};
        // The alpha of 128 written above is not kept by a colour run, so both pixels read back as
        // 255 with their premultiplied colours.
        bitmap->ReadPixelRun(0, 0, 2, back, 4, PixelModes::ARGB, 0, 0);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 8), (std::vector<uint8_t>{255, 127, 0, 127, 255, 0, 1, 2}))
                << depth;
    }
    // The same with 16-bit channels: full is 65535.
    auto wide = dpBitmap(1, 1, 48, 2);
    wide->port->WritePixel(0, 0, 1, 2, 3, 0);
    uint16_t back[4] = {};
    // The step is again in bytes: four 16-bit channels make 8. The colours come back as stored, 1,
    // 2 and 3 times 256.
    wide->ReadPixelRun(0, 0, 1, reinterpret_cast<uint8_t*>(back), 8, 21, 0, 0);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 4), (std::vector<uint16_t>{65535, 256, 512, 768}));
}

TEST(BitmapDrawPort, AlphaOnlyRuns)
{
    const uint8_t alpha[3] = {7, 8, 9};
    // Only the 32-bit store keeps alpha; the others take the run as done.
    auto rgb24 = dpBitmap(3, 1, 24, 2);
    // A coloured pixel in the middle makes any change to the row visible in the comparison below.
    rgb24->port->WritePixel(1, 0, 1, 2, 3, 0);
    std::vector<uint8_t> before(rgb24->port->pixels, rgb24->port->pixels + rgb24->port->bytesPerRow);
    // The return value is 1 even though nothing is stored, so a caller cannot learn from it
    // whether alpha was kept.
    EXPECT_EQ(rgb24->port->WriteRun(0, 0, 3, alpha, 1, PixelModes::Alpha, 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(rgb24->port->pixels, rgb24->port->pixels + rgb24->port->bytesPerRow), before);

    auto rgb32 = dpBitmap(3, 1, 32, 2);
    rgb32->port->WritePixel(1, 0, 1, 2, 3, 0);
    EXPECT_EQ(rgb32->port->WriteRun(0, 0, 3, alpha, 1, PixelModes::Alpha, 0), 1);
    uint8_t back[3] = {};
    rgb32->ReadPixelRun(0, 0, 3, back, 1, PixelModes::Alpha, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{7, 8, 9}));
    uint16_t r, g, b;
    rgb32->port->ReadPixel(1, 0, &r, &g, &b);
    // Packs the three channels into one number, 1 * 10000 + 2 * 100 + 3, to check that the alpha
    // run left the colour alone.
    EXPECT_EQ(r * 10000 + g * 100 + b, 10203);
    // A colour run clears the alpha byte again.
    const uint8_t colour[3] = {4, 5, 6};
    // Only column 1 is written, so only its alpha drops to 0 and the neighbours keep 7 and 9.
    rgb32->WritePixelRun(1, 0, 1, colour, 3, PixelModes::RGB, 0);
    rgb32->ReadPixelRun(0, 0, 3, back, 1, PixelModes::Alpha, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{7, 0, 9}));

    // An 8-bit grey store answers alpha-only reads with its grey bytes.
    auto grey = dpBitmap(2, 1, 8, 1);
    grey->port->WritePixel(1, 0, 0, 0, 0, 66);
    uint8_t greyBack[2] = {1, 1};
    grey->ReadPixelRun(0, 0, 2, greyBack, 1, PixelModes::Alpha, 0, 0);
    EXPECT_EQ(greyBack[1], 66);
}

TEST(BitmapDrawPort, LongConvertingRunsKeepPositionAndDither)
{
    // 300 pixels go through the work buffer in chunks; every pixel lands at
    // its own column and dithers with its own threshold.
    auto bitmap = dpBitmap(300, 2, 8, 1);
    std::vector<uint8_t> rgb(300 * 3);
    for (int i = 0; i < 300; ++i) {
        // Red wraps after 255, so the expected value below casts it the same way. Green and blue
        // stay under 150 and need no cast.
        rgb[3 * i] = uint8_t(i);
        rgb[3 * i + 1] = uint8_t(i / 2);
        rgb[3 * i + 2] = uint8_t(i / 3);
    }
    bitmap->WritePixelRun(0, 0, 300, rgb.data(), 3, PixelModes::RGB, 0);
    for (int i = 0; i < 300; ++i) {
        uint16_t v, g, b;
        bitmap->port->ReadPixel(i, 0, &v, &g, &b);
        // Grey is the plain mean of the three channels, cut to a whole number. For i = 299 that is
        // (43 + 149 + 99) / 3 = 97.
        ASSERT_EQ(v, (uint8_t(i) + i / 2 + i / 3) / 3) << i;
    }
    // 16-bit grey 2700 lies 0.506 above 10: row 0 raises it where the
    // threshold is below that (columns 0, 1, 2, 4, 6).
    std::vector<uint16_t> grey(300, 2700);
    // This run overwrites row 0 from the previous step. 2700 / 257 is about 10.506, so each pixel
    // must become 10 or 11 depending on its column.
    bitmap->WritePixelRun(0, 0, 300, reinterpret_cast<const uint8_t*>(grey.data()), 2, PixelModes::Grey16,
                          RunFlags::Dither);
    // The thresholds repeat every 8 columns. If a chunk restarted its column count at a position
    // that is not a multiple of 8, the pattern would shift from there on.
    const int expected[8] = {11, 11, 11, 10, 11, 10, 11, 10};
    for (int i = 0; i < 300; ++i) {
        uint16_t v, g, b;
        bitmap->port->ReadPixel(i, 0, &v, &g, &b);
        ASSERT_EQ(v, expected[i % 8]) << i;
    }
    // And reading 300 pixels into RGB from the grey store.
    std::vector<uint8_t> out(300 * 3, 0);
    bitmap->ReadPixelRun(0, 0, 300, out.data(), 3, PixelModes::RGB, 0, 0);
    // Checking the last byte of each triple shows that grey is copied through to blue and that the
    // output advances by 3 bytes per pixel.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(out[3 * i + 2], expected[i % 8]) << i;
}

TEST(BitmapDrawPort, WholeLines)
{
    auto rgb24 = dpBitmap(2, 2, 24, 2);
    const uint8_t line[6] = {1, 2, 3, 4, 5, 6};
    // A depth that does not fit the store must be refused before any byte is written, which the
    // loop over both rows confirms.
    EXPECT_FALSE(rgb24->port->WriteLineOfDepth(1, line, 8));
    for (int i = 0; i < rgb24->port->bytesPerRow * 2; ++i) ASSERT_EQ(rgb24->port->pixels[i], 0);
    EXPECT_TRUE(rgb24->port->WriteLineOfDepth(1, line, 24));
    uint8_t back[6] = {};
    // Reading through a run instead of the raw buffer keeps the check independent of the bottom-up
    // row order.
    rgb24->ReadPixelRun(0, 1, 2, back, 3, PixelModes::RGB, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(line, line + 6));

    // A 32-bit RGB store takes packed triples at depth 24 and 32.
    for (int32_t depth : {24, 32}) {
        auto rgb32 = dpBitmap(2, 1, 32, 2);
        // Even at depth 32 the input is read 3 bytes per pixel. The line holds just 6 bytes, so a
        // step of 4 would run past its end on the second pixel.
        EXPECT_TRUE(rgb32->port->WriteLineOfDepth(0, line, depth));
        rgb32->ReadPixelRun(0, 0, 2, back, 3, PixelModes::RGB, 0, 0);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(line, line + 6)) << depth;
    }
    // A float grey store takes one float per pixel.
    auto greyFloat = dpBitmap(2, 1, 32, 1);
    const float floats[2] = {0.25f, 1.0f};
    EXPECT_TRUE(greyFloat->port->WriteLineOfDepth(0, reinterpret_cast<const uint8_t*>(floats), 32));
    // Comparing bytes shows that the floats are stored unchanged, without scaling to 0..255.
    EXPECT_EQ(std::memcmp(greyFloat->port->pixels, floats, sizeof floats), 0);

    // A store without an owner refuses converting access.
    std::unique_ptr<DrawPort> orphan(MakeDrawPort(2, 24));
    // Allocation works without an owning bitmap. Only the calls that convert pixels need one.
    ASSERT_EQ(orphan->AllocPixels(2, 1), 1);
    EXPECT_FALSE(orphan->WriteLineOfDepth(0, line, 24));
    EXPECT_EQ(orphan->WriteRun(0, 0, 1, line, 3, PixelModes::RGB, 0), 0);
}

TEST(BitmapDrawPort, CopiesBetweenStores)
{
    for (const dpLayout& layout : dpLayouts) {
        auto source = dpBitmap(5, 3, layout.depth, layout.colorType);
        // Fills every byte, padding included, with a pattern that repeats only after 256 bytes, so
        // shifted or missing rows show up. In float layouts these are arbitrary bits, which is why
        // the copy is compared as bytes.
        for (int i = 0; i < source->port->bytesPerRow * 3; ++i) source->port->pixels[i] = uint8_t(i * 7 + 1);
        std::unique_ptr<DrawPort> target(MakeDrawPort(layout.colorType, layout.depth));
        // The target has a layout but no buffer yet. The copy gives it the size of the source, and
        // the layout must match.
        ASSERT_TRUE(source->port->CopyPixelsTo(target.get())) << layout.name;
        EXPECT_EQ(target->width, 5);
        EXPECT_EQ(target->height, 3);
        EXPECT_EQ(std::memcmp(target->pixels, source->port->pixels, size_t(source->port->bytesPerRow) * 3), 0)
                << layout.name;
    }
    auto rgb = dpBitmap(2, 2, 24, 2);
    std::unique_ptr<DrawPort> other(MakeDrawPort(2, 32));
    // The colour type is the same here and only the depth differs, which is enough for a refusal.
    EXPECT_FALSE(rgb->port->CopyPixelsTo(other.get()));
    EXPECT_FALSE(rgb->port->CopyPixelsTo(nullptr));
    std::unique_ptr<DrawPort> empty(MakeDrawPort(2, 24));
    std::unique_ptr<DrawPort> target(MakeDrawPort(2, 24));
    // A source that was never allocated has nothing to copy, even though the layouts match.
    EXPECT_FALSE(empty->CopyPixelsTo(target.get()));
}

TEST(BitmapDrawPort, RefusalsAreReportedWithTheirPlace)
{
    using Reports = std::vector<std::pair<int32_t, std::string>>;
    const std::string source = "source\\b3d_file";
    const uint8_t bytes[16] = {};
    uint8_t out[16] = {};
    const struct {
        const char* what;
        std::function<void()> act;
        // The expected reports in the order they are made. The comparison covers the whole list,
        // so an extra report fails as surely as a missing one.
        std::vector<int32_t> lines;
    } cases[] = {
            {"RGB depth outside the table", [] { delete MakeDrawPort(2, 20); }, {228}},
            {"bitmap depth outside the table",
             [] {
                 BaseBitmap b;
                 // Two reports are due: one from the bitmap itself, then the same 228 that
                 // MakeDrawPort gives for an unknown RGB depth.
                 b.InitType(2, 2, 64, 2, 0);
             },
             {1904, 228}},
            {"no bits per pixel",
             [] {
                 std::unique_ptr<DrawPort> p(MakeDrawPort(2, 24));
                 // A zero depth is reported but not fatal: the port falls back to 16 bits and the
                 // allocation still succeeds.
                 p->bitsPerPixel = 0;
                 EXPECT_EQ(p->AllocPixels(2, 2), 1);
                 EXPECT_EQ(p->bitsPerPixel, 16);
             },
             {262}},
            {"colour type 3", [] { std::unique_ptr<DrawPort>(MakeDrawPort(3, 24))->AllocPixels(2, 2); }, {267}},
            {"copy between layouts",
             [] {
                 // Both bitmaps have the same size, so only the layout can be the reason for the
                 // report.
                 auto a = dpBitmap(2, 2, 24, 2);
                 auto b = dpBitmap(2, 2, 48, 2);
                 a->port->CopyPixelsTo(b->port);
             },
             {585}},
            {"orphan store",
             [&] {
                 std::unique_ptr<DrawPort> p(MakeDrawPort(2, 24));
                 p->AllocPixels(2, 2);
                 // Each of the three calls adds one report of its own, in this order. AllocPixels
                 // adds none.
                 p->WriteLineOfDepth(0, bytes, 24);
                 p->WriteRun(0, 0, 1, bytes, 1, PixelModes::Grey, 0);
                 p->ReadRun(0, 0, 1, out, 1, PixelModes::Grey, 0, 0);
             },
             {618, 637, 980}},
            {"nothing wrong", [] { dpBitmap(2, 2, 24, 2); }, {}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, made before the action runs, keeps the reports of one case
        // out of the next.
        Tessarine::c4dfile::valuetest::ReportRecorder recorder;
        c.act();
        Reports expected;
        for (int32_t line : c.lines) expected.emplace_back(line, source);
        EXPECT_EQ(recorder.reports, expected) << c.what;
    }
}

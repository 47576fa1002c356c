// The picture rules of the image nodes: texture-animation pages, aspect
// scaling and the blend codes of the image plane's blend functions.
#include "core/math/Matrix44.h"
#include "fwd/images/ImageRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tessarine::Fwd::ImageRules;

namespace {

// Frame is rate times time plus offset, cut to a whole number and never below 0; the page is that
// frame modulo the page count. At 25 fps, 0.36 s is frame 9, and 9 % 8 gives page 1 on a 4 x 2
// sheet.
TEST(ImageRules, AnimationPagesRunLeftToRightThenDownAndLoop)
{
    struct Case {
        const char* what;
        float rate, time, offset;
        int32_t columns, rows;
        // Limits the loop when smaller than columns times rows: with 3, frame 4 shows page 1. The
        // 10000 in most rows leaves the sheet's own size in charge.
        float loopEnd;
        int64_t page;
    } cases[] = {
        {"start", 25, 0.0f, 0, 4, 2, 10000, 0},
        {"0.2 s at 25 fps is frame 5", 25, 0.2f, 0, 4, 2, 10000, 5},
        {"frame 9 of eight pages", 25, 0.36f, 0, 4, 2, 10000, 1},
        {"loop end 3 loops over three pages", 1, 4.0f, 0, 4, 2, 3, 1},
        {"loop end 0.5 keeps page 0", 1, 7.0f, 0, 4, 2, 0.5f, 0},
        {"negative time", 25, -3.0f, 0, 4, 2, 10000, 0},
        {"negative offset", 25, 0.1f, -100, 4, 2, 10000, 0},
        {"offset adds whole frames", 1, 0.0f, 6.9f, 4, 2, 10000, 6},
        {"no columns is one column", 1, 3.0f, 0, 0, 4, 10000, 3},
        {"not a number is frame 0", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0, 2, 2, 10000, 0},
        {"huge time saturates", 25, 1e30f, 0, 3, 1, 10000, int64_t(9.0e18f) % 3},
        {"huge sheet does not overflow", 1, 5.0f, 0, 1 << 20, 1 << 20, 1e30f, 5},
    };
    for (const Case& c : cases) {
        // The case is const, so the counts go in as local copies.
        int32_t columns = c.columns, rows = c.rows;
        EXPECT_EQ(AnimationPage(c.rate, c.time, c.offset, columns, rows, c.loopEnd), c.page) << c.what;
    }
}

TEST(ImageRules, APageTransformShowsOneCellAndRaisesEmptyCounts)
{
    int32_t columns = 4, rows = 2;
    // Frame 5 in four columns is column 1, row 1, so the offset is 1/4 across and 1/2 down.
    const UVTransform page5 = AnimationPageTransform(25, 0.2f, 0, columns, rows, 10000);
    EXPECT_FLOAT_EQ(page5.m_scale[0], 0.25f);
    EXPECT_FLOAT_EQ(page5.m_scale[1], 0.5f);
    EXPECT_FLOAT_EQ(page5.m_offset[0], 0.25f);
    EXPECT_FLOAT_EQ(page5.m_offset[1], 0.5f);

    // The raised counts come back through the caller's variables. With a single page, frame 25
    // wraps to page 0 and the whole picture shows.
    columns = -3, rows = 0;
    const UVTransform whole = AnimationPageTransform(25, 1.0f, 0, columns, rows, 10000);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, 1);
    EXPECT_FLOAT_EQ(whole.m_scale[0], 1.0f);
    EXPECT_FLOAT_EQ(whole.m_offset[1], 0.0f);
}

TEST(ImageRules, AspectModesScaleByThePicturesShape)
{
    // Modes 1 and 2 always change x or y respectively; 3 enlarges the longer side and 4 shrinks
    // the shorter one. Unknown modes and a zero dimension give 1, 1.
    const float r = 1920.0f / 1080.0f;
    struct Case {
        int32_t mode;
        uint32_t w, h;
        float x, y;
    } cases[] = {
        {0, 1920, 1080, 1, 1},        {1, 1920, 1080, r, 1},     {2, 1920, 1080, 1, 1 / r},
        {3, 1920, 1080, r, 1},        {3, 1080, 1920, 1, r},     {4, 1920, 1080, 1, 1 / r},
        {4, 1080, 1920, 1 / r, 1},    {3, 512, 512, 1, 1},       {4, 512, 512, 1, 1},
        {7, 1920, 1080, 1, 1},        {-1, 1920, 1080, 1, 1},    {1, 0, 1080, 1, 1},
        {2, 1920, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // No case expects 0, so a result left unwritten fails.
        float x = 0, y = 0;
        AspectScale(c.mode, c.w, c.h, x, y);
        EXPECT_NEAR(x, c.x, 1e-5f) << "mode " << c.mode << " " << c.w << "x" << c.h;
        EXPECT_NEAR(y, c.y, 1e-5f) << "mode " << c.mode << " " << c.w << "x" << c.h;
    }
    Tessarine::Core::Matrix44 m;
    // A leftover translation, which the call must clear.
    m.m[3][0] = 9.0f;
    AspectScaleMatrix(m, 3, 1920, 1080);
    EXPECT_NEAR(m.m[0][0], 1.7778f, 1e-4f);
    EXPECT_FLOAT_EQ(m.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
}

TEST(ImageRules, BlendFunctionsMapOntoBlendCodes)
{
    // Pairs of function and code: 0 to 2 move up by one, 3 becomes 0, 4 to 7 stay, and 8 and 9
    // move up by one.
    const int32_t codes[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 9}, {9, 10}};
    for (const auto& [function, code] : codes) EXPECT_EQ(BlendCodeOfFunction(function), code) << function;
    EXPECT_EQ(BlendCodeOfFunction(-2), -2);
    // Runs one past either end of the table, so out-of-range functions are checked too.
    for (int32_t function = -1; function <= 10; ++function)
        EXPECT_EQ(PremultipliesColour(function), function == 7 || function == 9) << function;
}

} // namespace

// The capture filter's media-type decisions on neutral media-type records:
// only 32-bit RGB video with a whole video-info block gets in, transforms
// need equal bitmap headers, buffer requests and grants, output types.
#include "CaptureTestSupport.h"
#include "core/video/CaptureMediaType.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessarine::TessarineVideo;

using TessTest::Rgb32;

// Table-driven checks of the four media-type decisions: accepting an input type, allowing a
// transform, offering an output type, and sizing then granting buffers. Each test starts from the
// valid record that Rgb32 builds and spoils one aspect of a copy, so an unexpected result points
// at the rule that changed. The functions are called directly on plain records, and no state
// passes between tests.
TEST(CaptureMediaTypeTest, InputTypes)
{
    struct Case {
        const char* what;
        MediaTypeRecord type;
        int32_t result;
        uint32_t pixelType;
    };
    Case cases[] = {
        {"32-bit RGB", Rgb32(640, 480), CaptureResult::Ok, kPixelTypeRgb32},
        {"bottom-up 32-bit RGB", Rgb32(640, -480), CaptureResult::Ok, kPixelTypeRgb32},
        {"24-bit RGB", Rgb32(640, 480), CaptureResult::Fail, 0},
        {"not video", Rgb32(640, 480), CaptureResult::Fail, 0},
        {"other format block", Rgb32(640, 480), CaptureResult::InvalidArg, 0},
        {"short format block", Rgb32(640, 480), CaptureResult::InvalidArg, 0},
        {"RGB32 whose header says 24 bits", Rgb32(640, 480), CaptureResult::Ok, 0},
    };
    // These edits address rows by position, so inserting or reordering a row above means
    // renumbering them. Row 6 keeps the Rgb32 subtype and changes only the bit count: it is still
    // accepted, but with pixel type 0.
    cases[2].type.subtype = MediaSubtype::Rgb24;
    cases[2].type.header.bitCount = 24;
    cases[3].type.major = MediaMajor::Other;
    cases[4].type.format = MediaFormat::Other;
    cases[5].type.formatBlockSize = kVideoInfoSize - 1;
    cases[6].type.header.bitCount = 24;
    for (const Case& c : cases) {
        // Start values that differ from the expected sizes, so an Ok that leaves width or height
        // unwritten fails below.
        AcceptedInput accepted{-1, -1, 99};
        EXPECT_EQ(CheckInputType(&c.type, &accepted), c.result) << c.what;
        if (c.result != CaptureResult::Ok) continue;
        EXPECT_EQ(accepted.width, c.type.header.width) << c.what;
        // The sign of the height must survive: the -480 row expects -480, not 480.
        EXPECT_EQ(accepted.height, c.type.header.height) << c.what;
        EXPECT_EQ(accepted.pixelType, c.pixelType) << c.what;
    }
    EXPECT_EQ(CheckInputType(nullptr, nullptr), CaptureResult::Pointer);
    EXPECT_EQ(BytesPerPixel(kPixelTypeRgb24), 3u);
    EXPECT_EQ(BytesPerPixel(kPixelTypeRgb32), 4u);
    // An unrecognised pixel type gives 0 bytes, so callers must not divide by the result
    // unchecked.
    EXPECT_EQ(BytesPerPixel(21), 0u);
}

TEST(CaptureMediaTypeTest, TransformsAndOutputs)
{
    const MediaTypeRecord input = Rgb32(320, 240);
    MediaTypeRecord otherSize = input, shortBlock = input, otherFormat = input, rgb24 = input;
    otherSize.header.width = 321;
    shortBlock.formatBlockSize = 40;
    otherFormat.format = MediaFormat::Other;
    // Only the subtype changes here while the header still says 32 bits, which shows that the
    // subtype alone is enough for refusal.
    rgb24.subtype = MediaSubtype::Rgb24;
    struct Case {
        const char* what;
        const MediaTypeRecord* in;
        const MediaTypeRecord* out;
        int32_t result;
    };
    // The refused input has the same header as its output, yet expects Fail rather than
    // InvalidArg: the input's own result comes through. One pixel of extra width is enough to make
    // headers differ.
    const Case cases[] = {
        {"same type", &input, &input, CaptureResult::Ok},
        {"other header", &input, &otherSize, CaptureResult::InvalidArg},
        {"short output block", &input, &shortBlock, CaptureResult::InvalidArg},
        {"output not video info", &input, &otherFormat, CaptureResult::InvalidArg},
        {"input refused", &rgb24, &input, CaptureResult::Fail},
        {"no output", &input, nullptr, CaptureResult::Pointer},
    };
    // The third argument may be null, as the Ok row shows.
    for (const Case& c : cases) EXPECT_EQ(CheckTransform(c.in, c.out, nullptr), c.result) << c.what;

    MediaTypeRecord offered;
    EXPECT_EQ(GetOutputMediaType(nullptr, 0, &offered), CaptureResult::Unexpected);
    // Index 0 is the single output type: a negative index is an error, while 1 ends the
    // enumeration.
    EXPECT_EQ(GetOutputMediaType(&input, -1, &offered), CaptureResult::InvalidArg);
    EXPECT_EQ(GetOutputMediaType(&input, 1, &offered), CaptureResult::NoMoreItems);
    EXPECT_EQ(GetOutputMediaType(&input, 0, nullptr), CaptureResult::Pointer);
    EXPECT_EQ(GetOutputMediaType(&input, 0, &offered), CaptureResult::Ok);
    EXPECT_EQ(offered.header, input.header);
}

TEST(CaptureMediaTypeTest, BufferRequestsAndGrants)
{
    MediaTypeRecord fixed = Rgb32(320, 240), variable = fixed;
    variable.fixedSizeSamples = false;
    // The 10 must be ignored once samples are not of fixed size; the request falls back to 100000
    // bytes. The fixed type asks for its sample size, 320 * 240 * 4 = 307200.
    variable.sampleSize = 10;
    AllocatorRequest request;
    EXPECT_EQ(DecideBufferRequest(nullptr, &request), CaptureResult::Unexpected);
    EXPECT_EQ(DecideBufferRequest(&fixed, nullptr), CaptureResult::Pointer);
    ASSERT_EQ(DecideBufferRequest(&fixed, &request), CaptureResult::Ok);
    EXPECT_EQ(request.bufferCount, 1u);
    EXPECT_EQ(request.bufferSize, 320u * 240u * 4u);
    // The same request is reused, so the earlier 307200 has to be overwritten.
    ASSERT_EQ(DecideBufferRequest(&variable, &request), CaptureResult::Ok);
    EXPECT_EQ(request.bufferSize, 100000u);

    const AllocatorRequest asked{1, 100000};
    struct Grant {
        AllocatorRequest granted;
        int32_t result;
    };
    // A grant may exceed what was asked but not fall short: no buffers, or one byte too few,
    // fails. The 7 is the third argument below, handed back when the grant suffices.
    const Grant grants[] = {{{1, 100000}, 7}, {{2, 200000}, 7}, {{0, 100000}, CaptureResult::Fail},
                            {{1, 99999}, CaptureResult::Fail}};
    for (const Grant& g : grants)
        EXPECT_EQ(CheckAllocatorGrant(asked, g.granted, 7), g.result) << g.granted.bufferCount << " x "
                                                                         << g.granted.bufferSize;
}

} // namespace

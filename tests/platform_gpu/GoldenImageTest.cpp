// The golden-image check itself: tolerance per channel, the count of pixels
// allowed to differ, the pictures it leaves on a failure, a missing or
// mis-sized golden image, and regeneration on purpose.
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace TessTest;

namespace {

// Hands MatchesGolden a frame decoded from a stored picture, with known bytes changed, and checks
// its verdict, its message and the files it writes. Golden supplies the unchanged bytes and Beside
// names the pictures left next to the test binary. The tests can run at once in separate
// processes, so those that inspect or create files use image names of their own.
const char* const kGolden = "golden/textured-quad-transformed"; // 64 × 64, drawn by the textured-quad tests

std::vector<uint8_t> Golden(uint32_t& width, uint32_t& height)
{
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(GoldenDetail::ReadPng(GoldenPath(kGolden), rgba, width, height));
    return rgba;
}

// Starts from /proc/self/exe, so the working directory does not matter, but this ties it to Linux.
// The names passed in already begin with golden/, so the folder appears twice: golden/x gives
// golden/golden/x.actual.png beside the binary.
std::string Beside(const std::string& name, const char* suffix)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/golden/" + name + suffix;
}

TEST(GoldenImageTest, ToleranceAndAllowedPixels)
{
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> golden = Golden(w, h);
    ASSERT_EQ(w, 64u);
    struct Case {
        const char* what;
        int delta;     // added to the red channel of the changed pixels
        int changed;   // pixels changed, along the first row
        GoldenOptions options;
        bool matches;
    } cases[] = {
        {"identical", 0, 0, {0, 0}, true},
        {"within the tolerance", 2, 50, {2, 0}, true},
        {"one past the tolerance", 3, 1, {2, 0}, false},
        {"as many as allowed", 10, 3, {2, 3}, true},
        {"one more than allowed", 10, 3, {2, 2}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> actual = golden;
        // The sum is cut to eight bits. The case within the tolerance thus needs red values of at
        // most 253 in the first 50 pixels: 254 + 2 would wrap to 0, a difference of 254.
        for (int i = 0; i < c.changed; ++i) actual[size_t(i) * 4] = uint8_t(actual[size_t(i) * 4] + c.delta);
        EXPECT_EQ(bool(MatchesGolden(kGolden, actual, w, h, c.options)), c.matches) << c.what;
    }
}

TEST(GoldenImageTest, FailureWritesTheFrameAndADifferenceImage)
{
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> actual = Golden(w, h);
    // A golden of its own (a copy of kGolden): the failing cases of the
    // tolerance test write beside kGolden, and ctest runs the two at once.
    const char* const own = "golden/golden-check-failure";
    const std::string actualPath = Beside(own, ".actual.png"), diffPath = Beside(own, ".diff.png");
    // Pictures left by an earlier run would satisfy the reads below, so they go first.
    std::filesystem::remove(actualPath);
    std::filesystem::remove(diffPath);
    // Pixel 5 * 64 + 7 = 327 starts at byte 1308; its green is byte 1309.
    actual[(5 * 64 + 7) * 4 + 1] = 200; // green at (7, 5)
    ::testing::AssertionResult result = MatchesGolden(own, actual, w, h);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("first at (7, 5)"), std::string::npos) << message;
    EXPECT_NE(message.find(diffPath), std::string::npos) << message;

    std::vector<uint8_t> written, diff;
    uint32_t dw = 0, dh = 0;
    ASSERT_TRUE(GoldenDetail::ReadPng(actualPath, written, dw, dh));
    EXPECT_EQ(written, actual);
    ASSERT_TRUE(GoldenDetail::ReadPng(diffPath, diff, dw, dh));
    const uint8_t* marked = &diff[(5 * 64 + 7) * 4];
    EXPECT_GT(marked[0], 128);
    EXPECT_EQ(marked[1], 0);
    const uint8_t* same = &diff[(5 * 64 + 8) * 4];
    EXPECT_EQ(same[0], same[1]) << "unchanged pixels are grey";
}

TEST(GoldenImageTest, MissingOrMisSizedGoldenFails)
{
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> golden = Golden(w, h);
    ::testing::AssertionResult sized = MatchesGolden(kGolden, golden, 32, 64);
    // The frame is whole, but the call claims 32 x 64, so the message must give the golden's own
    // size.
    EXPECT_FALSE(sized);
    EXPECT_NE(std::string(sized.message()).find("is 64x64"), std::string::npos) << sized.message();

    const std::string missing = "golden/no-such-image";
    ::testing::AssertionResult none = MatchesGolden(missing, golden, w, h);
    EXPECT_FALSE(none);
    EXPECT_NE(std::string(none.message()).find("TESS_UPDATE_GOLDEN=1"), std::string::npos) << none.message();
    EXPECT_TRUE(std::filesystem::exists(Beside(missing, ".actual.png")));
    // Without the variable a missing golden stays missing; only the frame is kept for a look.
    EXPECT_FALSE(std::filesystem::exists(GoldenPath(missing)));

    // A 64 x 64 frame needs 16384 bytes.
    EXPECT_FALSE(MatchesGolden(kGolden, std::vector<uint8_t>(10), w, h)) << "too few bytes for the size";
}

TEST(GoldenImageTest, RegeneratedOnPurpose)
{
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> frame = Golden(w, h);
    frame[0] = 77;
    // The process id keeps two runs at once from sharing one file.
    const std::string name = "golden/regenerated-" + std::to_string(::getpid());
    ASSERT_EQ(::setenv("TESS_UPDATE_GOLDEN", "1", 1), 0);
    // The variable is unset before anything is checked, so the second MatchesGolden call really
    // compares.
    const bool written = MatchesGolden(name, frame, w, h);
    ::unsetenv("TESS_UPDATE_GOLDEN");
    EXPECT_TRUE(written);
    EXPECT_TRUE(MatchesGolden(name, frame, w, h, {0, 0}));
    std::filesystem::remove(GoldenPath(name));
}

} // namespace

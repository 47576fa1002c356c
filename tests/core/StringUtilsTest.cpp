/*
 * Pins down the string helpers: formatting, rounding a float to six decimals, comparing, changing
 * case, and taking paths apart and joining them. Tables of cases drive much of it, and the path
 * cases are shared by the std::string and raw buffer versions, so both must give the same parts.
 * Raw outputs are followed by guard bytes that reveal a write past the promised size. Some
 * comparisons are checked by sign and others by exact value, because the functions differ in what
 * they return.
 */
#include "core/system/StringUtils.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <random>
#include <limits>
#include <cstdlib>

using namespace Tessarine::Core;

namespace {

// Reduces a result to -1, 0 or 1, so functions that return a byte difference can share a table of
// signs.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(FormatStringTest, FormatsAnyLengthWhole)
{
    EXPECT_EQ(FormatString("%s(%d): %s", "file", 12, "text"), "file(12): text");
    EXPECT_EQ(FormatString("%s", ""), "");
    // Around the size of the first formatting attempt, and far beyond the old
    // 32 KB limit: every byte arrives, nothing is cut.
    for (size_t length : {size_t(510), size_t(511), size_t(512), size_t(513), size_t(40000), size_t(200000)}) {
        const std::string long_(length, 'x');
        const std::string result = FormatString("<%s>%d", long_.c_str(), 7);
        // Three more than the text: the two brackets and the digit 7.
        ASSERT_EQ(result.size(), length + 3) << length;
        EXPECT_EQ(result, "<" + long_ + ">7");
    }
}

TEST(FormatStringTest, FloatToString)
{
    // -0.25 lies exactly halfway and goes to the even digit, giving -0.2. A negative count of
    // decimals falls back to the six of a plain %f, and zero decimals leave no trailing point.
    const struct {
        float value;
        int decimals;
        const char* expected;
    } cases[] = {
        {1.5f, 2, "1.50"}, {-0.25f, 1, "-0.2"}, {3.75f, 0, "4"}, {2.0f, -1, "2.000000"}, {0.1f, 9, "0.100000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToString(c.value, c.decimals), c.expected) << c.value;
}

// Without the text, the same bits as the text: a table of hard cases (halves
// at the sixth decimal, the extremes, zeros, infinities and NaNs) and many
// random bit patterns.
TEST(FormatStringTest, SixDecimalsValueIsWhatTheTextReadsBackAs)
{
    // The reference result: print with six decimals, read the text as a double, then narrow it to
    // float. SixDecimalsValue has to reproduce both roundings.
    const auto throughText = [](float v) { return float(std::atof(FormatString("%f", double(v)).c_str())); };
    // Bits are compared because NaN never equals itself and -0.0 equals 0.0. A tiny negative such
    // as -1e-7 prints as -0.000000 and reads back as negative zero, so the sign counts.
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // Floats such as 0.0078125 are exact in binary and so true ties: that one goes to the even
    // 0.007812, while -0.0234375 goes to -0.023438.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.0000005f, 0.0000015f, -0.0000025f, 0.4999995f,
                                 0.0078125f, -0.0234375f, 2.5078125f, -3.9921875f, // ties at the sixth decimal
                                 123456.789f, 16777217.0f, 1e-7f, 1e-30f, 1e30f,
                                 std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t b = random();
        float v;
        // Copying raw bits reaches denormals, infinities and NaNs, which converting a random
        // integer would not.
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
    }
    // Values near the sixth decimal, where the rounding is decided.
    for (int i = 0; i < 100000; ++i)
        values.push_back(float(int32_t(random() % 2000001) - 1000000) * 1e-6f + float(random() % 7) * 5e-7f);
    for (const float v : values)
        ASSERT_EQ(bits(SixDecimalsValue(v)), bits(throughText(v))) << v;
}

TEST(CompareTest, NoCaseFoldsAsciiToLower)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"", "", 0},     {"a", "b", -1},   {"B", "a", 1},
        {"abc", "ab", 1},  {"ab", "abc", -1},
        {"_", "A", -1},         // '_' (95) sorts before 'a' (97): letters fold to lower case
        {"\xC4", "\xE4", -1},   // bytes above 127 are not letters here, whatever the locale
        {"\x80", "z", 1},       // unsigned bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        // The limit of 100 exceeds the length of these strings, so the bounded version must stop
        // at the terminator and agree with the unbounded one.
        EXPECT_EQ(Sign(CompareNoCaseRaw(c.a, c.b, 100)), c.sign) << c.a << " / " << c.b;
    }
    // The shorter string supplies its terminator, so the result is 'c' - 0 = 99 and not just 1.
    EXPECT_EQ(CompareNoCase("abc", "ab"), 'c');
}

TEST(CompareTest, NoCaseNReturnsFoldedDifference)
{
    EXPECT_EQ(CompareNoCaseN("Hello", "HELP", 3), 0);
    // The first three letters match once folded; the fourth gives 108 - 112 = -4, taken between
    // lower-case letters.
    EXPECT_EQ(CompareNoCaseN("Hello", "HELP", 4), 'l' - 'p');
    EXPECT_EQ(CompareNoCaseN("Hello", "xyz", 0), 0);
    // Both strings end before the limit, and the comparison must end there too.
    EXPECT_EQ(CompareNoCaseN("ab", "AB", 10), 0);
    EXPECT_EQ(CompareNoCaseN("abc", "ab", 10), 'c');
    EXPECT_EQ(CompareNoCaseRaw("Hello", "HELP", 4), 'l' - 'p');
    // A null pointer counts as an empty string, so against "a" the difference is 0 - 97.
    EXPECT_EQ(CompareNoCaseRaw(nullptr, "", 4), 0);
    EXPECT_EQ(CompareNoCaseRaw(nullptr, "a", 4), -'a');
}

TEST(CompareTest, CaseSensitive)
{
    EXPECT_EQ(Compare("abc", "abc"), 0);
    // Compare gives exactly -1, 0 or 1, whereas CompareN below is held only to a sign.
    EXPECT_EQ(Compare("abc", "abd"), -1);
    EXPECT_EQ(Compare("a", "A"), 1);
    // Bytes compare as unsigned: 255 is above 97, though as a signed char it would be -1.
    EXPECT_EQ(Compare("\xFF", "a"), 1);
    EXPECT_EQ(Compare("ab", "abc"), -1);
    EXPECT_EQ(CompareN("abcX", "abcY", 3), 0);
    EXPECT_LT(CompareN("abcX", "abcY", 4), 0);
    EXPECT_GT(CompareN("\xFF", "a", 1), 0);
}

TEST(CaseTest, OnlyAsciiLettersChange)
{
    EXPECT_EQ(ToUpper("a1Z"), "A1Z");
    EXPECT_EQ(ToLower("A1z"), "a1z");
    // '@', '[', '`' and '{' are the direct neighbours of the two letter ranges, so a bound that is
    // off by one would change them.
    EXPECT_EQ(ToUpper("\xE4@[`{"), "\xE4@[`{");
    EXPECT_EQ(ToLower("\xC4@[`{"), "\xC4@[`{");
    // The explicit length keeps the embedded zero, which must not end the conversion.
    EXPECT_EQ(ToLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(CaseTest, LeftAndRight)
{
    // A count beyond the length returns the whole string.
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 0), "");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 3), "abc");
    // Subtracting 7 from a length of 3 would go below zero, so the count has to be limited first.
    EXPECT_EQ(Right("abc", 7), "abc");
    EXPECT_EQ(Right("abc", 0), "");
}

// A path and the parts expected from it. The drive keeps its colon, the directory its last
// separator and the extension its dot, so the four parts written in a row give the path back.
struct SplitCase {
    const char* path;
    const char* drive;
    const char* directory;
    const char* fileName;
    const char* extension;
};

// The extension starts at the last dot after the last separator: "file.tar.gz" splits before
// ".gz", "dir.d\file" has none, and ".hidden" is all extension.
const SplitCase kSplitCases[] = {
    {"a\\b.c", "", "a\\", "b", ".c"},
    {"C:\\dir\\file.tar.gz", "C:", "\\dir\\", "file.tar", ".gz"},
    {"noext", "", "", "noext", ""},
    {".hidden", "", "", "", ".hidden"},
    {"dir.d\\file", "", "dir.d\\", "file", ""},
    {"a/b/", "", "a/b/", "", ""},
    {"", "", "", "", ""},
    {"C:", "C:", "", "", ""},
    {"C:file.txt", "C:", "", "file", ".txt"},
    {"/usr/lib/x.so", "", "/usr/lib/", "x", ".so"},
    {"a\\b/c.d.e", "", "a\\b/", "c.d", ".e"},
    {"dir\\name.", "", "dir\\", "name", "."},
    // The rest stops at a second ':'; the extension still runs to the end.
    {"C:\\a:b\\c.d", "C:", "\\", "a", ":b\\c.d"},
};

TEST(PathTest, SplitPath)
{
    for (const auto& c : kSplitCases) {
        // The "?" shows whether each output is assigned even when its part is empty.
        std::string drive = "?", directory = "?", fileName = "?", extension = "?";
        SplitPath(c.path, drive, directory, fileName, extension);
        EXPECT_EQ(drive, c.drive) << c.path;
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(fileName, c.fileName) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
        EXPECT_EQ(GetDrive(c.path), c.drive);
        EXPECT_EQ(GetDirectory(c.path), c.directory);
        // Unlike the second part of the split, GetFileName includes the extension.
        EXPECT_EQ(GetFileName(c.path), std::string(c.fileName) + c.extension);
        EXPECT_EQ(GetExtension(c.path), c.extension);
    }
}

TEST(PathTest, SplitPathRawStaysInsideBuffersOfPathLength)
{
    for (const auto& c : kSplitCases) {
        // Each buffer holds strlen(path) + 1 bytes followed by guard bytes.
        const size_t size = std::strlen(c.path) + 1;
        // No part can be longer than the path itself, so a buffer of its length plus the
        // terminator must do for each.
        std::vector<std::vector<char>> buffers(4, std::vector<char>(size + 8, '#'));
        SplitPathRaw(c.path, buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data());
        const char* expected[4] = {c.drive, c.directory, c.fileName, c.extension};
        for (int i = 0; i < 4; ++i) {
            EXPECT_STREQ(buffers[i].data(), expected[i]) << c.path << " part " << i;
            for (size_t g = size; g < buffers[i].size(); ++g) ASSERT_EQ(buffers[i][g], '#') << c.path;
        }
    }
}

TEST(PathTest, SplitPathRawWithoutDriveBufferKeepsDriveInDirectory)
{
    char directory[32], fileName[32], extension[32];
    // Without a drive buffer the drive text is not dropped but stays at the front of the
    // directory.
    SplitPathRaw("C:\\dir\\f.txt", nullptr, directory, fileName, extension);
    EXPECT_STREQ(directory, "C:\\dir\\");
    EXPECT_STREQ(fileName, "f");
    EXPECT_STREQ(extension, ".txt");

    SplitPathRaw("C:file.txt", nullptr, directory, fileName, extension);
    EXPECT_STREQ(directory, "C:");
    EXPECT_STREQ(fileName, "file");
    EXPECT_STREQ(extension, ".txt");

    // The second ':' still ends the name, as in the table; only the "C:" moves into the directory.
    SplitPathRaw("C:\\a:b\\c.d", nullptr, directory, fileName, extension);
    EXPECT_STREQ(directory, "C:\\");
    EXPECT_STREQ(fileName, "a");
    EXPECT_STREQ(extension, ":b\\c.d");

    char drive[4];
    SplitPathRaw("a.b", drive, nullptr, nullptr, extension);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(extension, ".b");

    TessTest::LogCapture log(true);
    // fileName and extension still hold text from the calls above, so an empty fileName proves
    // that a null path clears it. One record of level 2 is logged.
    SplitPathRaw(nullptr, drive, directory, fileName, extension);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(fileName, "");
    EXPECT_EQ(log.Count(2), 1u);
}

TEST(PathTest, GetPathWithoutDrive)
{
    EXPECT_EQ(GetPathWithoutDrive("C:\\a\\b.c"), "a\\b.c");
    // The whole run of separators after the drive is dropped, whichever kind they are.
    EXPECT_EQ(GetPathWithoutDrive("C:/\\/a/b.c"), "a/b.c");
    EXPECT_EQ(GetPathWithoutDrive("rel\\x"), "rel\\x");
    EXPECT_EQ(GetPathWithoutDrive("C:"), "");
    EXPECT_EQ(GetPathWithoutDrive("C:\\a:b\\c.d"), "a:b\\c.d");
}

TEST(PathTest, MakePath)
{
    // Only missing punctuation is added: "D" gains a colon, "dir/" keeps its own slash and ".txt"
    // its dot. Of the drive only the first character is used, so "Cx:" becomes "C:". Empty parts
    // add nothing.
    const struct {
        const char* drive;
        const char* directory;
        const char* fileName;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:", "dir", "file", "txt", "C:dir\\file.txt"},
        {"C:", "dir/", "file", "txt", "C:dir/file.txt"},
        {"C:", "dir\\", "file", ".txt", "C:dir\\file.txt"},
        {"D", "\\x", "y", "", "D:\\x\\y"},
        {"", "", "file", "txt", "file.txt"},
        {"", "", "", "", ""},
        {"", "a", "", "", "a\\"},
        {"Cx:", "", "", ".", "C:."},
    };
    for (const auto& c : cases) {
        std::string out = "?";
        MakePath(out, c.drive, c.directory, c.fileName, c.extension);
        EXPECT_EQ(out, c.expected);

        // The exact size of the result; a separator or terminator too many would overwrite a guard
        // byte.
        const size_t size = std::strlen(c.expected) + 1;
        std::vector<char> buffer(size + 8, '#');
        MakePathRaw(buffer.data(), c.drive, c.directory, c.fileName, c.extension);
        EXPECT_STREQ(buffer.data(), c.expected);
        for (size_t g = size; g < buffer.size(); ++g) ASSERT_EQ(buffer[g], '#') << c.expected;
    }

    char out[32];
    // Null parts count as empty, yet the directory still gets its separator and the extension its
    // dot.
    MakePathRaw(out, nullptr, "d", nullptr, "e");
    EXPECT_STREQ(out, "d\\.e");

    // Far beyond the old 2,047-character limit.
    const std::string longDirectory(5000, 'd');
    std::string joined;
    MakePath(joined, "C:", longDirectory, "f", "g");
    EXPECT_EQ(joined, "C:" + longDirectory + "\\f.g");

    // Split and join give the path back.
    for (const char* path : {"C:\\dir\\file.tar.gz", "a/b/c.d", "noext", "C:x.y"}) {
        std::string drive, directory, fileName, extension, again;
        // The split leaves punctuation on the parts, so joining adds none and "a/b/" keeps its
        // forward slashes.
        SplitPath(path, drive, directory, fileName, extension);
        MakePath(again, drive, directory, fileName, extension);
        EXPECT_EQ(again, path);
    }
}

} // namespace

// Colour look-up tables: ".cube" and ".3dl" text read into RGBA entries,
// the reader chosen by extension, sizes capped, count mismatches reported.

#include "resource/CubeLUTFile.h"

#include "core/system/Stream.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::CubeLUTFile;

// Stands in for a subclass that reacts to loaded data. Counting the calls lets the tests tell a
// file that was opened but refused, where the hook still runs once, from a file that is absent,
// where it doesn't run.
class CountingLUT : public CubeLUTFile {
public:
    bool OnDataLoaded() override
    {
        // Returns true every time, so when Load gives false in these tests the failure comes from
        // the reading and not from this hook.
        ++m_hookCalls;
        return true;
    }
    int m_hookCalls = 0;
};

// Copies one RGBA entry out of the flat float array, four floats per entry: index 7 starts at
// float 28. There is no range check here, so callers first assert m_entryCount.
std::array<float, 4> Entry(const CubeLUTFile& lut, int index)
{
    const float* e = &lut.m_entries[size_t(index) * 4];
    return {e[0], e[1], e[2], e[3]};
}

// Mixes CRLF line ends, a comment, a blank line, domain lines and a tab-separated last row, so
// eight rows remain for the 2 x 2 x 2 table.
const char* const kCube2 = "# comment\r\n"
                           "TITLE \"Warm\"\r\n"
                           "LUT_3D_SIZE 2\r\n"
                           "DOMAIN_MIN 0 0 0\r\n"
                           "DOMAIN_MAX 1 1 1\r\n"
                           "\r\n"
                           "0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1\t1\t0.5\r\n";

TEST(CubeLUTFileTest, CubeFileReadsEntriesInFileOrderWithAlphaOne)
{
    TempFolder folder;
    folder.Write("warm.cube", kCube2);
    LogCapture log;
    CountingLUT* lut = new CountingLUT();
    EXPECT_TRUE(lut->Load(folder.Engine("warm.cube")));
    EXPECT_EQ(lut->m_hookCalls, 1);
    // The title keeps its quotes but not the carriage return that ends its line.
    EXPECT_EQ(lut->m_title, "\"Warm\"");
    EXPECT_EQ(lut->m_dimensions, 3);
    EXPECT_EQ(lut->m_size, 2);
    ASSERT_EQ(lut->m_entryCount, 8);
    EXPECT_EQ(Entry(*lut, 1), (std::array<float, 4>{1, 0, 0, 1}));
    // Red runs fastest in this text, so the colour at r=0, g=0, b=1 sits at 0 + 2 * (0 + 2 * 1) =
    // 4.
    EXPECT_EQ(Entry(*lut, 4), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(Entry(*lut, 7), (std::array<float, 4>{1, 1, 0.5f, 1}));
    EXPECT_FALSE(log.Contains("Point count mismatch"));
    lut->Release();
}

// Lines after the size: what becomes an entry and what does not.
TEST(CubeLUTFileTest, EntryLinesAfterTheSize)
{
    // Each table has room for one entry, so the first entry and the mismatch flag together show
    // how a line was treated. Alpha tells a written entry of zeros (alpha 1) from one never filled
    // (alpha 0).
    struct Case {
        const char* text;
        std::array<float, 4> first;
        bool mismatch;
    } cases[] = {
            {"LUT_1D_SIZE 1\n0.5 0.25\n", {0.5f, 0.25f, 0, 1}, false},           // two numbers: blue 0
            {"LUT_1D_SIZE 1\n0.5\n0.1 0.2 0.3\n", {0.1f, 0.2f, 0.3f, 1}, false}, // one number: skipped
            {"LUT_1D_SIZE 1\nnot a number\n", {0, 0, 0, 1}, false},              // words: an entry of zeros
            {"LUT_1D_SIZE 1\nLUT_3D_SIZE 4\n", {0, 4, 0, 1}, false},             // second size: an entry
            {"LUT_1D_SIZE 1\nDOMAIN_MAX 2 2 2\n0.1 0.2 0.3\n", {0.1f, 0.2f, 0.3f, 1}, false},
            {"LUT_1D_SIZE 1\n1 2 3\n4 5 6\n", {1, 2, 3, 1}, true}, // surplus ignored
            {"lut_1d_size 1\n", {0, 0, 0, 0}, true},               // missing stays zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        CubeLUTFile* lut = new CubeLUTFile();
        Tessarine::Core::MemStream stream;
        stream.Open(const_cast<char*>(c.text), std::strlen(c.text), false);
        // Calls the reader directly, without a file or an extension. Too many or too few rows
        // still give true; the mismatch is only logged.
        EXPECT_TRUE(lut->ReadCube(stream));
        EXPECT_EQ(lut->m_dimensions, 1);
        ASSERT_EQ(lut->m_entryCount, 1);
        EXPECT_EQ(Entry(*lut, 0), c.first);
        EXPECT_EQ(log.Contains("CUBE Lut: Point count mismatch"), c.mismatch);
        lut->Release();
    }
}

// Sizes: zero, not a number, negative and beyond the cap are refused with
// the hook still called, and so are large tables in files far too short for
// them; a file without a size loads empty.
TEST(CubeLUTFileTest, SizesOutsideTheRangeAreRefused)
{
    // The short-file cases lie on both sides of a limit: 65 cubed is 274625 entries and is
    // accepted with one row, while 66 cubed is 287496 and is refused.
    struct Case {
        const char* text;
        bool result;
        bool warned;
        int32_t count;
    } cases[] = {
            {"LUT_3D_SIZE 0\n", false, false, 0},
            {"LUT_3D_SIZE x\n", false, false, 0},
            {"LUT_3D_SIZE -3\n", false, false, 0},
            {"LUT_3D_SIZE 257\n", false, true, 0},
            {"LUT_3D_SIZE 2000000000\n", false, true, 0},
            {"LUT_1D_SIZE 65537\n", false, true, 0},
            {"LUT_3D_SIZE 66\n0 0 0\n", false, true, 0},
            {"LUT_3D_SIZE 65\n0 0 0\n", true, true, 65 * 65 * 65}, // short: kept, zeros and a warning
            {"# nothing but a comment\n", true, false, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write("t.cube", c.text);
        // A fresh capture for each case keeps one case's warning from counting towards the next.
        LogCapture log;
        CountingLUT* lut = new CountingLUT();
        EXPECT_EQ(lut->Load(folder.Engine("t.cube")), c.result);
        EXPECT_EQ(lut->m_hookCalls, 1);
        EXPECT_EQ(lut->m_entryCount, c.count);
        // A refused size must leave the storage empty too, not just the count at zero.
        EXPECT_EQ(lut->m_entries.size(), size_t(c.count) * 4);
        // Zero, negative and non-numeric sizes are refused without a message at this level; sizes
        // that are too large do leave one.
        EXPECT_EQ(log.Count(1) > 0, c.warned);
        lut->Release();
    }
    // A file that can't be found fails before the hook is reached, unlike the refused sizes above.
    CountingLUT* missing = new CountingLUT();
    EXPECT_FALSE(missing->Load(folder.Engine("absent.cube")));
    EXPECT_EQ(missing->m_hookCalls, 0);
    missing->Release();
}

// The grid line "0 1023" holds two numbers, which gives size 2 and eight entries. The header lines
// before it and the comment among the rows add none, and the short row "4 5" does count, so
// exactly eight rows follow.
const char* const k3dl = "# Lustre\n"
                         "3DMESH\n"
                         "Mesh 1 12\n"
                         "LUT8\n"
                         "gamma 1.0\n"
                         "0 1023\n"
                         "0 0 0\n"
                         "4095 0 2048\n"
                         "# inside\n"
                         "1 2 3\n"
                         "4 5\n"
                         "10 20 30\n"
                         "40 50 60\n"
                         "70 80 90\n"
                         "100 110 120\n";

TEST(CubeLUTFileTest, ThreeDlFileSizeFromItsGridLine)
{
    TempFolder folder;
    // The upper-case extension must still select the ".3dl" reader.
    folder.Write("grade.3DL", k3dl);
    LogCapture log;
    CubeLUTFile* lut = new CubeLUTFile();
    EXPECT_TRUE(lut->Load(folder.Engine("grade.3DL")));
    EXPECT_EQ(lut->m_dimensions, 3);
    EXPECT_EQ(lut->m_size, 2);
    ASSERT_EQ(lut->m_entryCount, 8);
    // Integers are divided by 4096, so 2048 becomes exactly 0.5 and 4095 stays just below 1.
    EXPECT_EQ(Entry(*lut, 1), (std::array<float, 4>{4095.0f / 4096, 0, 0.5f, 1}));
    // The row "4 5" has no third number, so blue is 0. It is entry 3 because the comment line
    // before "1 2 3" takes no index.
    EXPECT_EQ(Entry(*lut, 3), (std::array<float, 4>{4.0f / 4096, 5.0f / 4096, 0, 1}));
    EXPECT_EQ(Entry(*lut, 7), (std::array<float, 4>{100.0f / 4096, 110.0f / 4096, 120.0f / 4096, 1}));
    EXPECT_FALSE(log.Contains("Point count mismatch"));
    lut->Release();

    // The same text under other extensions goes to the ".cube" reader,
    // which finds no size in it.
    for (const char* name : {"grade.cube", "grade.CUBE", "grade.lut", "grade"}) {
        SCOPED_TRACE(name);
        folder.Write(name, k3dl);
        CubeLUTFile* other = new CubeLUTFile();
        EXPECT_TRUE(other->Load(folder.Engine(name)));
        EXPECT_EQ(other->m_entryCount, 0);
        other->Release();
    }
}

TEST(CubeLUTFileTest, ThreeDlGridSizes)
{
    std::string grid17;
    // Seventeen grid values, 0 to 1024 in steps of 64, give 17 * 17 * 17 = 4913 entries.
    for (int i = 0; i < 17; ++i) grid17 += std::to_string(i * 64) + " ";
    std::string grid100;
    // The size comes from how many numbers the line holds, not from their values, so repeated ones
    // are enough to ask for 100 cubed entries.
    for (int i = 0; i < 100; ++i) grid100 += "1 ";
    std::string grid300;
    for (int i = 0; i < 300; ++i) grid300 += "1 ";
    // Too few rows alone is no failure: the 17 grid has a single row and the 3 grid has none, yet
    // both load at full size.
    struct Case {
        std::string text;
        bool result;
        int32_t count;
    } cases[] = {
            {grid17 + "\n4095 0 2048\n", true, 17 * 17 * 17},
            {"  \n0 512 1023\n", true, 27},    // a blank grid line changes nothing
            {grid300 + "\n", false, 0},        // beyond the cap
            {grid100 + "\n1 2 3\n", false, 0}, // a million entries from two lines
            {"# only comments\n", true, 0},
    };
    for (const Case& c : cases) {
        // Only the start of the text goes into the trace, as the generated grid lines run to
        // hundreds of characters.
        SCOPED_TRACE(c.text.substr(0, 40));
        LogCapture log;
        CubeLUTFile* lut = new CubeLUTFile();
        Tessarine::Core::MemStream stream;
        stream.Open(const_cast<char*>(c.text.data()), c.text.size(), false);
        EXPECT_EQ(lut->Read3dl(stream), c.result);
        EXPECT_EQ(lut->m_entryCount, c.count);
        EXPECT_EQ(lut->m_entries.size(), size_t(c.count) * 4);
        lut->Release();
    }
}

} // namespace

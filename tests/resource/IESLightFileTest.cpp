// IES LM-63 photometric profiles: keywords, the numeric block with its
// angle and candela tables, tilt variants, commas and hostile counts.

#include "resource/IESLightFile.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::IESLightFile;

// Writes photometric profiles as text, parses them through Load (from a file) or Read (from a
// string) and compares the keywords and tables with what was put in. The counted OnDataLoaded hook
// shows how far the parser got: it runs once for a profile whose numeric block is read and not at
// all where only the header is taken. Objects are given up with Release, not deleted.
class CountingIES : public IESLightFile {
public:
    bool OnDataLoaded() override
    {
        ++m_hookCalls;
        return true;
    }
    int m_hookCalls = 0;
};

// A Type C downlight with three vertical and two horizontal angles; the
// candela values are known from the way the file was written.
const char* const kDownlight = "IESNA:LM-63-2002\r\n"
                               "[TEST] 1234\r\n"
                               "[TESTLAB] Photometry Lab\r\n"
                               "[ISSUEDATE] 2026-01-01\r\n"
                               "[MANUFAC] Tessarine\r\n"
                               "[LUMCAT] DL-1\r\n"
                               "[LUMINAIRE] Recessed downlight\r\n"
                               "[MORE] with diffuser\r\n"
                               "[] and trim\r\n"
                               "[LAMP]\r\n"
                               "TILT=NONE\r\n"
                               "1 1000 1.5 3 2 1 2 0.1 0.2 0.05\r\n"
                               "1.0 1.0 42\r\n"
                               "0 45 90\r\n"
                               "0 180\r\n"
                               "500 350 0\r\n"
                               "480 300 10\r\n";

TEST(IESLightFileTest, DownlightLoadsKeywordsAndTables)
{
    TempFolder folder;
    folder.Write("down.ies", kDownlight);
    CountingIES* ies = new CountingIES();
    ASSERT_TRUE(ies->Load(folder.Engine("down.ies")));
    EXPECT_EQ(ies->m_hookCalls, 1);
    EXPECT_EQ(ies->m_format, "LM-63-2002");
    // The size is checked before the subscripts below, because a subscript would itself add a
    // missing key; for the same reason LAMP is looked up with count.
    ASSERT_EQ(ies->m_keywords.size(), 6u); // [LAMP] has no value
    EXPECT_EQ(ies->m_keywords["TEST"], " 1234");
    // [MORE] and the empty [] continue the keyword before them. A value keeps the blank after its
    // bracket and joining adds another, hence the double spaces.
    EXPECT_EQ(ies->m_keywords["LUMINAIRE"], " Recessed downlight  with diffuser  and trim");
    EXPECT_EQ(ies->m_keywords.count("LAMP"), 0u);
    EXPECT_EQ(ies->m_numLamps, 1u);
    EXPECT_EQ(ies->m_lumensPerLamp, 1000.0);
    EXPECT_EQ(ies->m_candelaMultiplier, 1.5);
    EXPECT_EQ(ies->m_numVerticalAngles, 3u);
    EXPECT_EQ(ies->m_numHorizontalAngles, 2u);
    EXPECT_EQ(ies->m_photometricType, 1u);
    EXPECT_EQ(ies->m_unitsType, 2u);
    EXPECT_EQ(ies->m_width, 0.1);
    EXPECT_EQ(ies->m_length, 0.2);
    EXPECT_EQ(ies->m_height, 0.05);
    // The watts are the third number after the block's first ten; the two 1.0 values before them
    // are read past.
    EXPECT_EQ(ies->m_inputWatts, 42.0);
    EXPECT_EQ(ies->m_verticalAngles, (std::vector<double>{0, 45, 90}));
    EXPECT_EQ(ies->m_horizontalAngles, (std::vector<double>{0, 180}));
    // One row for each horizontal angle, each with one value for each vertical angle.
    ASSERT_EQ(ies->m_candela.size(), 2u);
    EXPECT_EQ(ies->m_candela[0], (std::vector<double>{500, 350, 0})); // not multiplied
    EXPECT_EQ(ies->m_candela[1], (std::vector<double>{480, 300, 10}));
    ies->Release();
}

// Puts a minimal header before the numbers, with TILT=NONE so that the numeric block is read and
// the cases differ in their numbers only.
std::string Block(const std::string& numbers) { return "IESNA91\n[TEST] x\nTILT=NONE\n" + numbers; }

// Numeric blocks: separators, short data and counts beyond the data.
TEST(IESLightFileTest, NumericBlocks)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> vertical;
        std::vector<double> horizontal;
        // Rows are made even when no values are left for them: the short data asks for two
        // horizontal angles and gets two empty rows. The count of 4000000000 ends as sixteen rows
        // and a warning, so a count in the text cannot by itself decide how much is allocated.
        std::vector<std::vector<double>> candela;
        bool warned;
    } cases[] = {
            {"commas and blanks",
             Block("1, 800, 1, 2, 1, 1, 1, 0, 0, 0\n1, 1, 10\n0, 90\n0\n100, 50\n"),
             {0, 90},
             {0},
             {{100, 50}},
             false},
            // Bare commas separate as blanks do: 1,0.5,2 is three numbers.
            {"bare commas",
             Block("1 800 1 3 1 1 1 0 0 0 1 1 10\n1,0.5,2\n0\n7,8,9\n"),
             {1, 0.5, 2},
             {0},
             {{7, 8, 9}},
             false},
            // A failed extraction repeats the list's previous value, later
            // lists read nothing.
            {"short data", Block("1 800 1 3 2 1 1 0 0 0 1 1 10\n0 45 x\n0 90\n"), {0, 45, 45}, {}, {{}, {}}, false},
            {"huge horizontal count",
             Block("1 800 1 1 4000000000 1 1 0 0 0 1 1 10\n0\n0\n5\n"),
             {0},
             {0, 5, 5},
             {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CountingIES* ies = new CountingIES();
        // Data that runs out is no failure: Read still returns true and the hook still runs, so a
        // caller can meet tables shorter than the counts promise.
        ASSERT_TRUE(ies->Read(c.text));
        EXPECT_EQ(ies->m_hookCalls, 1);
        EXPECT_EQ(ies->m_verticalAngles, c.vertical);
        EXPECT_EQ(ies->m_horizontalAngles, c.horizontal);
        EXPECT_EQ(ies->m_candela, c.candela);
        EXPECT_EQ(log.Count(1) > 0, c.warned);
        ies->Release();
    }
}

// Headers: the capital test, tilt variants and a missing numeric block.
TEST(IESLightFileTest, HeadersAndTilt)
{
    struct Case {
        const char* name;
        const char* text;
        // True means that the header was accepted, not that there are candela values: after
        // TILT=INCLUDE or a named tilt file the numbers that follow give no tables. An empty text
        // and a first line without capitals return false.
        bool result;
        // The first line is taken as the format line whatever it holds, so the case that opens
        // with [TEST] 99 keeps MANUFAC only.
        size_t keywords;
    } cases[] = {
            {"older format keyword line", "[TEST] 99\n[MANUFAC] M\nTILT=NONE\n", true, 1},
            {"no capitals", "lm-63 profile\n[TEST] 1\n", false, 0},
            {"tilt data included",
             "IESNA:LM-63-1995\n[TEST] 1\nTILT=INCLUDE\n1\n3\n0 90 180\n1 1 1\n1 800 1 1 1 1 1 0 0 0 1 1 1\n0\n0\n9\n",
             true, 1},
            {"tilt file", "IESNA:LM-63-1995\n[TEST] 1\nTILT=lamp.tlt\n1 800 1 1 1 1 1 0 0 0 1 1 1\n0\n0\n9\n", true, 1},
            {"no tilt line", "IESNA:LM-63-2002\n[TEST] 1\n[MANUFAC] M\n", true, 2},
            {"nothing after the tilt line", "IESNA:LM-63-2002\n[TEST] 1\nTILT=NONE", true, 1},
            {"empty file", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingIES* ies = new CountingIES();
        EXPECT_EQ(ies->Read(c.text), c.result);
        EXPECT_EQ(ies->m_hookCalls, 0);
        EXPECT_EQ(ies->m_keywords.size(), c.keywords);
        EXPECT_TRUE(ies->m_candela.empty());
        ies->Release();
    }
    IESLightFile* missing = new IESLightFile();
    // A failed Load leaves the object alive, and the caller still has to release it.
    EXPECT_FALSE(missing->Load("/nonexistent/profile.ies"));
    missing->Release();
}

} // namespace

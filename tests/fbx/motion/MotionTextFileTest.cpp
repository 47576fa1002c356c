// The motion text file (significant lines, tokens, numbers, messages, locale-free printing, safe saving) and the
// unique name table of the marker importers.
#include "sdk/fbx/motion/FbxMotionTextFile.h"
#include "sdk/fbx/motion/FbxUniqueNameTable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MotionTextFileCases {

using namespace Tessarine::fbx;

// The configurations of the formats.
FbxMotionTextFile Asf() { return FbxMotionTextFile("ASF", " \t,()\r\n", "#", true, false); }

// The constructor arguments that differ between formats; the table-driven tests pass the same two
// flags for all of them.
struct Config {
    const char* name;
    const char* separators;
    const char* comments;
};
// Commas and parentheses count as separators here, which is why "(-inf 0.5)" reads as two plain
// numbers.
const Config kAsf{"ASF", " \t,()\r\n", "#"};
// The empty comment string makes '#' an ordinary character.
const Config kBvh{"BioVision", " \t\r\n", ""};

// Binary mode keeps the line ends as they are. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every significant line as "<line number>:<rest at the cursor>", plus "skip" when lines were passed over.
std::vector<std::string> Lines(FbxMotionTextFile& file)
{
    std::vector<std::string> out;
    // A file without significant lines is at its end right after opening. Otherwise the first line
    // is already loaded, so the loop records it before moving on.
    if (file.AtEnd()) return out;
    do {
        // The cursor stands behind any leading separators: "  # word" in a BVH file gives "1:#
        // word".
        out.push_back(std::to_string(file.GetLineNumber()) + ":" + file.GetCursor() +
                      (file.SkippedLines() ? " skip" : ""));
    } while (file.NextLine());
    return out;
}

// Reads each text once from disk and once from memory and expects the same lines, numbers and end
// state from both.
TEST(MotionTextFile, SignificantLinesFromPathAndMemory)
{
    const std::string longLine(30000, 'x');
    struct Case {
        const char* what;
        Config config;
        std::string text;
        std::vector<std::string> lines;
        // Blank lines and comments count too, and so does a last line without a newline: "A\nB"
        // ends at 2, an empty text at 0.
        int finalLine; // physical lines counted at the end
    };
    const Case cases[] = {
            {"only blanks and comments", kAsf, "\n  \n# c\n\t# d\n", {}, 4},
            {"comment after separators skipped in ASF", kAsf, "  # word\nroot\n", {"2:root skip"}, 2},
            {"no comments in BVH", kBvh, "  # word\nROOT\n", {"1:# word", "2:ROOT"}, 2},
            {"CR stays, is a separator", kAsf, "a b\r\n\r\nc\r\n", {"1:a b\r", "3:c\r skip"}, 3},
            {"last line without newline", kBvh, "A\nB", {"1:A", "2:B"}, 2},
            {"empty file", kBvh, "", {}, 0},
            {"a 30000-character line is one line", kBvh, "x\n" + longLine + "\ny\n",
             {"1:x", "2:" + longLine, "3:y"}, 3},
            {"a long last line without newline", kBvh, longLine, {"1:" + longLine}, 1},
    };
    TessTest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Disk("lines.txt");
        // Written in binary so that the disk copy has the same bytes as the memory text. The
        // temporary stream closes the file before it is opened for reading.
        std::ofstream(path, std::ios::binary) << c.text;
        for (int fromMemory = 0; fromMemory < 2; ++fromMemory) {
            FbxMotionTextFile file(c.config.name, c.config.separators, c.config.comments, true, false);
            ASSERT_TRUE(fromMemory ? file.OpenMemory(c.text.data(), c.text.size()) : file.Open(path.c_str(), "r"));
            EXPECT_EQ(Lines(file), c.lines);
            EXPECT_TRUE(file.AtEnd());
            EXPECT_EQ(file.GetLineNumber(), c.finalLine);
            // Rewinding reloads the first line; the counter goes on.
            if (!c.lines.empty()) {
                // Tried after the end was reached, so it also shows that a finished file can be
                // read again.
                EXPECT_TRUE(file.Rewind());
                EXPECT_FALSE(file.AtEnd());
            }
            EXPECT_TRUE(file.Close());
            // Closing sets the line counter back to 0, which rewinding does not do. A second close
            // has nothing to close and returns false.
            EXPECT_EQ(file.GetLineNumber(), 0);
            EXPECT_FALSE(file.Close());
        }
    }
    FbxMotionTextFile missing = Asf();
    EXPECT_FALSE(missing.Open(folder.Disk("absent.asf").c_str(), "r"));
    // After a failed open the file counts as being at its end, so a caller that tests AtEnd first
    // does not read from it.
    EXPECT_TRUE(missing.AtEnd());
}

// Runs a string of read operations over one line and compares the values and the place where the
// cursor stops. Most failed reads leave the cursor where it was, so that another kind of read can
// be tried on the same text.
TEST(MotionTextFile, TokensKeywordsAndNumbers)
{
    // The entry with the empty name ends the table. The number beside each name counts its
    // matches, and the table is shared by all the cases below.
    FbxMotionKeyword table[] = {{"begin", 0}, {"end", 0}, {"", 0}};
    const double inf = INFINITY;
    struct Case {
        const char* what;
        Config config;
        const char* line;
        // "k" keyword, "d" double, "i" int, "r" range, "v" vector, "t" token of max 50
        const char* ops;
        std::vector<double> values; // NaN marks a failed read
        const char* rest;           // the cursor afterwards
    };
    const double fail = NAN;
    // Doubles and vectors are read with the factor 2, so "1.5,-2e1" gives 3 and -40, while
    // integers and ranges stay as written. A keyword yields its index in the table: "END" gives 1,
    // no match gives -1.
    const Case cases[] = {
            {"keyword in capitals", kAsf, "END", "k", {1}, ""},
            {"keyword needs no delimiter", kAsf, "ending", "k", {1}, "ing"},
            {"no keyword", kAsf, "middle", "k", {-1}, "middle"},
            {"-inf alone", kAsf, "-inf", "d", {-inf}, ""},
            {"-inf not last on the line", kAsf, "-inf 3", "d", {fail}, "-inf 3"},
            {"inf with a factor", kAsf, "inf", "d", {inf}, ""},
            {"factor 2 and comma separator", kAsf, "1.5,-2e1", "dd", {3, -40}, ""},
            {"not a number", kAsf, "abc", "d", {fail}, "abc"},
            {"range in parentheses", kAsf, "(-inf 0.5)", "r", {-inf, 0.5}, ""},
            {"range with words in any case", kAsf, "INF,-Inf", "r", {inf, -inf}, ""},
            {"range fails on its second value", kAsf, "(1 x)", "r", {1, fail}, "x)"},
            {"vector needs white space", kAsf, "1,2,3", "v", {fail}, "1,2,3"},
            {"the same line as three doubles", kAsf, "1,2,3", "ddd", {2, 4, 6}, ""},
            {"vector with blanks", kBvh, "1 2\t3 rest", "v", {2, 4, 6}, "rest"},
            {"int", kBvh, "-42 7", "ii", {-42, 7}, ""},
            {"int beyond 32 bits", kBvh, "99999999999", "i", {fail}, "99999999999"},
            {"int at line end", kBvh, "5", "ii", {5, fail}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxMotionTextFile file(c.config.name, c.config.separators, c.config.comments, true, false);
        const std::string text = std::string(c.line) + "\n";
        ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
        // Position in the expected values. It moves by one for most operations, by two for a range
        // and by three for a vector that was read.
        size_t v = 0;
        for (const char* op = c.ops; *op; ++op) {
            // Starting from NaN means that a read that fails and stores nothing is seen as failed.
            double got = fail;
            double second = fail;
            switch (*op) {
            case 'k':
                got = file.MatchKeyword(table);
                break;
            case 'd':
                if (!file.ReadDouble(got, 2.0)) got = fail;
                if (std::isinf(got) || std::isnan(got)) break;
                break;
            case 'i': {
                int value = 0;
                if (file.ReadInt(value)) got = value;
                break;
            }
            case 'r': {
                got = fail;
                second = fail;
                double lo = fail, hi = fail;
                const bool ok = file.ReadRange(lo, hi);
                // The first value is taken even if the whole range fails: "(1 x)" stores 1, then
                // stops at "x)", where the cursor stays.
                got = lo;
                second = ok ? hi : fail;
                break;
            }
            case 'v': {
                double xyz[3];
                // A vector that was read is checked completely here, and the continue goes to the
                // next operation of the loop, past the common check below. A failed one falls
                // through to that check and uses a single NaN.
                if (file.ReadVector3(xyz, 2.0)) {
                    got = xyz[0];
                    ASSERT_LT(v + 2, c.values.size());
                    EXPECT_EQ(xyz[1], c.values[v + 1]);
                    EXPECT_EQ(xyz[2], c.values[v + 2]);
                    EXPECT_EQ(got, c.values[v]);
                    v += 3;
                    continue;
                }
                break;
            }
            }
            ASSERT_LT(v, c.values.size());
            // NaN is not equal to itself, so an expected failure needs its own test instead of a
            // comparison.
            if (std::isnan(c.values[v])) EXPECT_TRUE(std::isnan(got)) << got;
            else EXPECT_EQ(got, c.values[v]);
            ++v;
            if (*op == 'r') {
                ASSERT_LT(v, c.values.size());
                if (std::isnan(c.values[v])) EXPECT_TRUE(std::isnan(second));
                else EXPECT_EQ(second, c.values[v]);
                ++v;
            }
        }
        // Makes sure that no expected value was left unchecked.
        EXPECT_EQ(v, c.values.size());
        EXPECT_STREQ(file.GetCursor(), c.rest);
    }
    // "END" and "ending" both matched this entry; "middle" matched none.
    EXPECT_EQ(table[1].count, 2);
    FbxMotionTextFile::ResetKeywordCounts(table);
    EXPECT_EQ(table[1].count, 0);

    // A token longer than max is cut; its rest is the next token.
    FbxMotionTextFile file = Asf();
    const std::string text = std::string(80, 'a') + " b\n";
    ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
    // Room for the 50 characters asked for and the terminating zero. The 80 letters come out as 50
    // and then 30.
    char token[51];
    ASSERT_TRUE(file.ReadToken(token, 50));
    EXPECT_EQ(std::string(token), std::string(50, 'a'));
    ASSERT_TRUE(file.ReadToken(token, 50));
    EXPECT_EQ(std::string(token), std::string(30, 'a'));
    FbxText word;
    ASSERT_TRUE(file.ReadTokenText(word));
    EXPECT_STREQ(word.GetChars(), "b");
    // The line is used up, and a token read does not go on to the next line by itself.
    EXPECT_FALSE(file.ReadToken(token, 50));
}

// Global because the callback is a plain function that gets nothing but the text. A test has to
// clear it before counting.
std::vector<std::string> gMessages;
void Collect(const char* text) { gMessages.push_back(text); }

TEST(MotionTextFile, MessagesCarryFormatAndLineOnlyWhenEnabled)
{
    const std::string text = "a\nb\n";
    FbxMotionTextFile quiet = Asf();
    // The callback is set, so the silence below comes from the flag given to the constructor and
    // not from a missing receiver.
    quiet.SetWarningCallback(Collect);
    ASSERT_TRUE(quiet.OpenMemory(text.data(), text.size()));
    gMessages.clear();
    EXPECT_FALSE(quiet.Warning("ignored\n"));
    EXPECT_TRUE(gMessages.empty());

    FbxMotionTextFile loud("ASF", " \t,()\r\n", "#", true, true);
    loud.SetWarningCallback(Collect);
    loud.SetErrorCallback(Collect);
    ASSERT_TRUE(loud.OpenMemory(text.data(), text.size()));
    // Moves to the second line so that the number in the messages differs from the starting one.
    loud.NextLine();
    EXPECT_FALSE(loud.Warning("Bone %s has %d dofs at %g\n", "hip", 3, 0.25));
    // Error returns true where Warning returns false. The 2000 letters are cut so that the
    // message, with its prefix, has 1023 characters.
    EXPECT_TRUE(loud.Error("%s", std::string(2000, 'z').c_str()));
    EXPECT_FALSE(loud.Debug("no callback\n"));
    // Two and not three: the debug text has no callback and goes nowhere. The check has to stop
    // the test on failure, because the entries are indexed next.
    ASSERT_EQ(gMessages.size(), 2u);
    EXPECT_EQ(gMessages[0], "ASF read warning (line 2): Bone hip has 3 dofs at 0.25\n");
    EXPECT_EQ(gMessages[1].size(), 1023u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(gMessages[1].rfind("ASF read error (line 2): zzz", 0), 0u);
}

TEST(MotionTextFile, PrintingIsLocaleFreeAndSavingReplacesOnlyWhenComplete)
{
    struct Case {
        // A copy, because the text object returned by FbxMotionFormat is a temporary that is gone
        // when the loop runs.
        std::string got;
        const char* expected;
    };
    // %g keeps six significant digits, so 123456789 becomes 1.23457e+08. A NaN prints as "nan"
    // even when negative, and 1LL << 40 shows that 64-bit values are not cut.
    const Case cases[] = {
            {FbxMotionFormat("%g %g %g", 0.1, 1e-7, 123456789.0).GetChars(), "0.1 1e-07 1.23457e+08"},
            {FbxMotionFormat("%.10g|% .3f|%8.2f|%-6.1f|", 1.0 / 3, 2.0, -3.14159, 2.25).GetChars(),
             "0.3333333333| 2.000|   -3.14|2.2   |"},
            {FbxMotionFormat("%d %5d %-3d| %u %ld %lld", -7, 42, 1, 4000000000u, -5L, 1LL << 40).GetChars(),
             "-7    42 1  | 4000000000 -5 1099511627776"},
            {FbxMotionFormat("%s %s\t%d%% %c %e", "CHANNELS", "Xposition", 6, 'x', 1500.0).GetChars(),
             "CHANNELS Xposition\t6% x 1.500000e+03"},
            {FbxMotionFormat("%g %g %g %05.1f", -0.0, INFINITY, -NAN, 3.0).GetChars(), "-0 inf -nan 003.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);

    TessTest::TempFolder folder;
    const std::string path = folder.Disk("out.bvh");
    std::ofstream(path) << "old\n";
    {
        FbxMotionTextFile file("BioVision", " \t\r\n", "", true, false);
        ASSERT_TRUE(file.Open(path.c_str(), "w"));
        EXPECT_TRUE(file.PrintIndented(0, "%s\n", "HIERARCHY"));
        // Each level indents by two blanks, so level 2 gives four.
        EXPECT_TRUE(file.PrintIndented(2, "%s %g %g %g\n", "OFFSET", 1.5, 0.0, -2.0));
        // A negative level is treated as no indentation.
        EXPECT_TRUE(file.PrintIndented(-1, "}\n"));
        // The target holds the old text until the file is closed.
        EXPECT_EQ(ReadFile(path), "old\n");
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadFile(path), "HIERARCHY\n    OFFSET 1.5 0 -2\n}\n");
    // Nothing but the target is left in the folder.
    int entries = 0;
    // Counts the entries, so a temporary file left over from saving would show up whatever its
    // name is.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk())) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1);

    // A folder that does not exist cannot be written; a destroyed open file leaves nothing behind either.
    FbxMotionTextFile file("BioVision", " \t\r\n", "", true, false);
    EXPECT_FALSE(file.Open(folder.Disk("none/x.bvh").c_str(), "w"));
    // After the failed open there is nothing to print to, and the call says so by returning false.
    EXPECT_FALSE(file.PrintIndented(0, "x"));
    {
        // A file that the rename cannot replace (a folder of that name): the close fails, the folder stays.
        std::filesystem::create_directory(folder.Disk("dir.bvh"));
        // The inner folder keeps "dir.bvh" from being empty and shows afterwards that its contents
        // were not touched.
        std::filesystem::create_directory(folder.Disk("dir.bvh/keep"));
        FbxMotionTextFile blocked("BioVision", " \t\r\n", "", true, false);
        // Opening succeeds because the target itself is not replaced until the close.
        ASSERT_TRUE(blocked.Open(folder.Disk("dir.bvh").c_str(), "w"));
        blocked.PrintIndented(0, "MOTION\n");
        EXPECT_FALSE(blocked.Close());
        EXPECT_TRUE(std::filesystem::is_directory(folder.Disk("dir.bvh/keep")));
    }
    entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk())) entries += entry.exists() ? 1 : 0;
    // The file "out.bvh" and the folder "dir.bvh". The count does not descend into folders, so
    // "keep" is not part of it.
    EXPECT_EQ(entries, 2);
}

// ---- Unique names ----

TEST(UniqueNameTable, RenamesWithoutRegardToCase)
{
    // Exactly as long as a name may be. It fits once; a second one would need a number, become too
    // long and is refused.
    const std::string longest(FbxUniqueNameTable::kMaxNameLength, 'n');
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> stored; // "" for a refused name
    };
    // A number at the end is raised and loses its leading zeros: a second "Bone03" becomes
    // "Bone4". Where it cannot be raised within int, or belongs to a file extension such as
    // ".mp3", a blank and a new number are appended.
    const Case cases[] = {
            {"blank and number appended", {"Bone", "Bone", "Bone"}, {"Bone", "Bone 1", "Bone 2"}},
            {"trailing number raised", {"Bone3", "Bone3", "Bone03"}, {"Bone3", "Bone4", "Bone03"}},
            {"leading zeros dropped", {"Bone03", "Bone03"}, {"Bone03", "Bone4"}},
            {"case ignored", {"Marker", "MARKER"}, {"Marker", "MARKER 1"}},
            {"blanks trimmed, empty is Default", {"  hip  ", "hip", "   ", "   "}, {"hip", "hip 1", "Default", "Default 1"}},
            {"file extensions keep their digit", {"clip.mp3", "clip.mp3", "clip.mp34", "clip.mp34"},
             {"clip.mp3", "clip.mp3 1", "clip.mp34", "clip.mp35"}},
            {"short names are numbered all the same", {"ab7", "ab7"}, {"ab7", "ab8"}},
            {"a number at the int limit is part of the name", {"x2147483647", "x2147483647"},
             {"x2147483647", "x2147483647 1"}},
            {"a number beyond int is part of the name", {"x99999999999", "x99999999999"},
             {"x99999999999", "x99999999999 1"}},
            {"over-long names are refused", {longest + "n", longest, longest}, {"", longest, ""}},
            {"nothing for an empty name", {""}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxUniqueNameTable table(8, 64);
        for (size_t i = 0; i < c.added.size(); ++i) {
            // Keys start at 1 because the table refuses the key 0.
            const int key = static_cast<int>(i) + 1;
            EXPECT_EQ(table.Add(c.added[i].c_str(), key), !c.stored[i].empty());
            const char* name = table.NameOfKey(key);
            // A refused name leaves its key unknown and the lookup gives null, which is turned
            // into the empty string of the expected list.
            EXPECT_EQ(name ? std::string(name) : std::string(), c.stored[i]);
        }
    }
}

TEST(UniqueNameTable, RemoveFreesSlotsForReuse)
{
    FbxUniqueNameTable table(8, 2);
    // Many names over a small growth step: the pool and the slot arrays grow.
    for (int i = 1; i <= 300; ++i) ASSERT_TRUE(table.Add("m", i));
    // The first "m" stays plain, so key 300 gets number 299 and, as slots count from 0, also slot
    // 299.
    EXPECT_STREQ(table.NameOfKey(300), "m 299");
    EXPECT_EQ(table.KeyOf("M 150"), 151);
    table.Remove("m 150");
    // A slot freed in the middle stays in use with a placeholder text, so the later slots keep
    // their positions.
    EXPECT_STREQ(table.NameAt(150), "Empty Space");
    // Zero is the answer for an unknown name, so it could not be told apart from a real key 0.
    EXPECT_EQ(table.KeyOf("m 150"), 0);
    // The next name takes the free slot.
    ASSERT_TRUE(table.Add("other", 999));
    EXPECT_STREQ(table.NameAt(150), "other");
    // Removing the last entry lowers the used slots; adding it again reuses the slot.
    table.Remove("m 299");
    EXPECT_EQ(table.UsedSlots(), 299);
    EXPECT_EQ(table.NameAt(299), nullptr);
    // Key 7 already belongs to "m 6"; a repeated key is accepted, unlike key 0 below.
    ASSERT_TRUE(table.Add("m 299", 7));
    EXPECT_STREQ(table.NameAt(299), "m 299");
    // A key added twice answers its later entry.
    ASSERT_TRUE(table.Add("again", 7));
    EXPECT_STREQ(table.NameOfKey(7), "again");
    EXPECT_FALSE(table.Add("zero", 0));
    // Removing a numbered name frees its number for the next equal name.
    table.Remove("m 20");
    ASSERT_TRUE(table.Add("M", 500));
    // The lowest free number is taken. 20 has just been freed and comes before 150, whose name has
    // been free since its removal although "other" now holds its slot.
    EXPECT_STREQ(table.NameOfKey(500), "M 20");
    ASSERT_TRUE(table.Add("m", 501));
    EXPECT_STREQ(table.NameOfKey(501), "m 150");
    ASSERT_TRUE(table.Add("m", 502));
    // Numbers 1 to 299 are all taken again, so counting goes on at 300.
    EXPECT_STREQ(table.NameOfKey(502), "m 300");
    table.Clear();
    EXPECT_EQ(table.NameOfKey(7), nullptr);
    // Many equal names.
    for (int i = 1; i <= 5000; ++i) ASSERT_TRUE(table.Add("marker", i));
    EXPECT_STREQ(table.NameOfKey(5000), "marker 4999");
    ASSERT_TRUE(table.Add("marker 7", 5001));
    // The 7 is taken, and so is each number after it up to 4999, so the next free one is 5000.
    EXPECT_STREQ(table.NameOfKey(5001), "marker 5000");
    EXPECT_TRUE(table.Add("m", 1));
    // Clearing freed the plain "m" as well. Key 1 was given to "marker" first, and the later entry
    // answers.
    EXPECT_STREQ(table.NameOfKey(1), "m");
}

} // namespace MotionTextFileCases

// FbxText: the operations' tables, the shared empty buffer, aliasing and
// failure paths, and the character-set conversions beside Python's codecs.

#include "sdk/fbx/core/FbxText.h"

#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Reads up to the terminator, so comparisons see what a C string user would see.
std::string TextStr(const FbxText& text) { return std::string(text.GetChars()); }

// Four ways to an empty text (default, from null, cleared, a piece from past the end) must all
// give the same address.
TEST(FbxText, EmptyTextsShareOneBuffer)
{
    FbxText a;
    FbxText b(static_cast<const char*>(nullptr));
    FbxText c("abc");
    c.Clear();
    FbxText d = FbxText("abcdef").Mid(7, 1);
    EXPECT_EQ(a.GetChars(), b.GetChars());
    EXPECT_EQ(a.GetChars(), c.GetChars());
    EXPECT_EQ(a.GetChars(), d.GetChars());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetLength(), 0);
    // Detaching from an empty text gives null and not the shared buffer, which a caller would
    // otherwise release under all other empty texts.
    EXPECT_EQ(a.DetachBuffer(), nullptr);
}

// Floating-point numbers are written with six decimals. The largest double therefore needs 309
// digits plus the point and six decimals, 316 characters.
TEST(FbxText, ConstructionAndNumbers)
{
    EXPECT_EQ(TextStr(FbxText(0.1)), "0.100000");
    EXPECT_EQ(TextStr(FbxText(1.5f)), "1.500000");
    EXPECT_EQ(TextStr(FbxText(-7)), "-7");
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(TextStr(FbxText(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(TextStr(FbxText('*', 3)), "***");
    EXPECT_EQ(TextStr(FbxText("abcdef", 3)), "abc");
    // Here the counts come before the pointers: two characters of the first piece, then three of
    // the second.
    EXPECT_EQ(TextStr(FbxText(2, "ab", 3, "cde")), "abcde");
    EXPECT_TRUE(FbxText(0, "ab", 0, "cd").IsEmpty());
    // The largest double prints all its digits instead of failing.
    EXPECT_EQ(FbxText(1.7976931348623157e308).GetLength(), 309 + 7);
    FbxText t("x");
    // The append calls return the text itself, so they can be chained.
    t.AppendInt(12).AppendChar('|').AppendDouble(2.25);
    EXPECT_EQ(TextStr(t), "x12|2.250000");
}

TEST(FbxText, AssignReusesOrReallocates)
{
    FbxText t("abc");
    // Kept to show that assigning a text of the same length writes into the existing buffer.
    const char* before = t.GetChars();
    const FbxText xyz("xyz");
    t = xyz;
    EXPECT_EQ(t.GetChars(), before);
    EXPECT_EQ(TextStr(t), "xyz");
    t = t;
    EXPECT_EQ(TextStr(t), "xyz");
    t.AssignCharsN("hello", 2);
    EXPECT_EQ(TextStr(t), "he");
    t.AssignChars(nullptr);
    EXPECT_TRUE(t.IsEmpty());
    t.AssignChar('q');
    EXPECT_EQ(TextStr(t), "q");
    // A zero character gives the empty text with the shared buffer, not a text of length 1.
    t.AssignChar(0);
    EXPECT_EQ(t.GetChars(), FbxText().GetChars());
}

TEST(FbxText, SelfAppendAndSelfAssignAreAliasSafe)
{
    FbxText t("abcdefghijklmnopqrstuvwxyz0123456789");
    // Source and target are the same text, so growing must not drop the old characters before they
    // are copied. Six doublings make 36 * 64 = 2304 characters, and the last copy starts at 36 *
    // 63.
    for (int i = 0; i < 6; ++i) t += t;
    EXPECT_EQ(t.GetLength(), 36 * 64);
    EXPECT_EQ(TextStr(t).substr(36 * 63), "abcdefghijklmnopqrstuvwxyz0123456789");

    FbxText u("0123456789");
    // The argument points into the text's own buffer: from index 4 it reads "456789", which has to
    // survive a reallocation.
    u.AppendChars(u.GetChars() + 4);
    EXPECT_EQ(TextStr(u), "0123456789456789");
    u.AppendCharsN(3, u.GetChars() + 1);
    EXPECT_EQ(TextStr(u), "0123456789456789123");
    // Shrinks the text to its own tail: index 10 of "0123456789456789123" starts "456789123".
    u.AssignChars(u.GetChars() + 10);
    EXPECT_EQ(TextStr(u), "456789123");
    // Takes three characters from index 2 of "456789123", which gives "678"; the next call adds
    // the first two of those.
    u.SetChars(3, u.GetChars() + 2);
    EXPECT_EQ(TextStr(u), "678");
    u.AppendCharsMax(u.GetChars(), 2);
    EXPECT_EQ(TextStr(u), "67867");
}

struct TextCase {
    const char* name;
    // Held by value, so each result is computed while the table is built, before the first
    // comparison.
    FbxText result;
    const char* expected;
};

// Mid, Left, Right, Pad, Trim and TokenAt each return a new text. A count beyond the end is cut to
// what is there, while a negative start or count gives an empty text. With start 3 and count
// 2147483647, adding the two would overflow an int, yet "def" must come back.
TEST(FbxText, PiecesTable)
{
    const FbxText abcdef("abcdef");
    const FbxText abc("abc");
    // Padding on both sides puts the odd character on the right: width 6 for "abc" leaves 3, one
    // before and two after. A width below the length cuts the text, and an unknown mode returns it
    // unchanged. Tokens skip runs of separators, so ",a,,b," has only "a" and "b", and each
    // character of the separator string counts on its own. Case conversion leaves the byte e9 as
    // it is.
    const TextCase cases[] = {
            {"Mid in range", abcdef.Mid(2, 100), "cdef"},
            {"Mid past end", abcdef.Mid(7, 1), ""},
            {"Mid negative start", abcdef.Mid(-1, 2), ""},
            {"Mid negative count", abcdef.Mid(1, -2), ""},
            {"Mid huge count", abcdef.Mid(3, 2147483647), "def"},
            {"MidToEnd", abcdef.MidToEnd(4), "ef"},
            {"MidToEnd at length", abcdef.MidToEnd(6), ""},
            {"Right longer", abc.Right(10), "abc"},
            {"Right", abcdef.Right(2), "ef"},
            {"Left zero", abc.Left(0), ""},
            {"Left", abcdef.Left(4), "abcd"},
            {"Left negative", abcdef.Left(-1), ""},
            {"ToUpper", FbxText("aB1z\xe9").ToUpper(), "AB1Z\xe9"},
            {"ToLower", FbxText("aB1Z").ToLower(), "ab1z"},
            {"Pad both odd", abc.Pad(FbxText::kPadBoth, 7, '*'), "**abc**"},
            {"Pad both even", abc.Pad(FbxText::kPadBoth, 6, '*'), "*abc**"},
            {"Pad cut", abc.Pad(FbxText::kPadRight, 2, '*'), "ab"},
            {"Pad left", abc.Pad(FbxText::kPadLeft, 5, '-'), "--abc"},
            {"Pad right", abc.Pad(FbxText::kPadRight, 4), "abc "},
            {"Pad unknown mode", abc.Pad(7, 5, '-'), "abc"},
            {"Trim both spaces", FbxText(" \t a b\t \n").Trim(FbxText::kTrimBoth), "a b"},
            {"Trim right x", FbxText("xxaxx").Trim(FbxText::kTrimRight, 'x'), "xxa"},
            {"Trim left x", FbxText("xxaxx").Trim(FbxText::kTrimLeft, 'x'), "axx"},
            {"Trim all away", FbxText("xxx").Trim(FbxText::kTrimBoth, 'x'), ""},
            {"Token 0", FbxText(",a,,b,").TokenAt(0, ","), "a"},
            {"Token 1", FbxText(",a,,b,").TokenAt(1, ","), "b"},
            {"Token 2", FbxText(",a,,b,").TokenAt(2, ","), ""},
            {"Token negative", FbxText("a,b").TokenAt(-1, ","), ""},
            {"Token two sets", FbxText(" a;b c").TokenAt(2, " ;"), "c"},
            {"Concat", FbxText("ab") + FbxText("cd"), "abcd"},
            {"Concat chars", FbxText("ab") + "cd", "abcd"},
            {"Concat null chars", FbxText("ab") + static_cast<const char*>(nullptr), "ab"},
            {"Chars first", "cd" + FbxText("ab"), "cdab"},
            {"Char", FbxText("ab") + 'c', "abc"},
            {"Char first", 'c' + FbxText("ab"), "cab"},
            {"Int", FbxText("n") + 5, "n5"},
            {"Int first", 5 + FbxText("n"), "5n"},
            {"Float first", 0.5f + FbxText("n"), "0.500000n"},
            {"Double", FbxText("n") + 0.25, "n0.250000"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(TextStr(c.result), c.expected) << c.name;
}

TEST(FbxText, AppendEdges)
{
    FbxText t("ab");
    // Null adds nothing here, while AppendCharsMax() below empties the text when given null.
    t.AppendChars(nullptr);
    EXPECT_EQ(TextStr(t), "ab");
    t.AppendCharsMax("cdef", 2);
    EXPECT_EQ(TextStr(t), "abcd");
    t.AppendCharsMax(nullptr, 3);
    EXPECT_TRUE(t.IsEmpty());
    t.AppendCharsMax("xyz", 0);
    EXPECT_TRUE(t.IsEmpty());
    t += FbxText();
    EXPECT_TRUE(t.IsEmpty());
    // The count is only a limit: copying stops at the zero after "a", so the length is 1 and not
    // 3.
    t.AppendCharsN(3, "a\0b");
    EXPECT_EQ(t.GetLength(), 1);
}

TEST(FbxText, SearchTable)
{
    const FbxText abc("abcabc");
    EXPECT_EQ(FbxText("abc").FindChar('x', 99), -1);
    // "b" is at 1 and 4; a search from 2 passes over the first.
    EXPECT_EQ(abc.FindChar('b', 2), 4);
    // A negative start finds nothing; it is not taken as 0.
    EXPECT_EQ(abc.FindChar('b', -5), -1);
    // A null pattern matches at the start, but FindOneOf() with a null set finds nothing.
    EXPECT_EQ(abc.Find(nullptr), 0);
    EXPECT_EQ(abc.Find("ca"), 2);
    EXPECT_EQ(abc.Find("bc", 2), 4);
    EXPECT_EQ(abc.Find("x", 99), -1);
    EXPECT_EQ(abc.FindOneOf(nullptr), -1);
    // "c" is at 2 and 5, and the search starts at 3.
    EXPECT_EQ(abc.FindOneOf("xc", 3), 5);
    EXPECT_EQ(abc.ReverseFindChar('a'), 3);
    EXPECT_EQ(abc.ReverseFindChar('z'), -1);
    EXPECT_EQ(FbxText(",a,,b,").CountTokens(","), 2);
    EXPECT_EQ(FbxText("").CountTokens(","), 0);
    // Without separators the whole text is one token.
    EXPECT_EQ(FbxText("abc").CountTokens(nullptr), 1);
    EXPECT_TRUE(FbxText::CharInSet('b', "abc"));
    // The terminator is not a member of the set, although strchr() would find it.
    EXPECT_FALSE(FbxText::CharInSet(0, "abc"));
    EXPECT_FALSE(FbxText::CharInSet('b', nullptr));
    EXPECT_EQ(abc.CharAt(1), 'b');
    // An index at the length or below zero reads as 0 instead of touching memory outside the text.
    EXPECT_EQ(abc.CharAt(6), 0);
    EXPECT_EQ(abc.CharAt(-1), 0);
    EXPECT_STREQ(abc.GetCharsFrom(4), "bc");
    EXPECT_STREQ(abc.GetCharsFrom(6), "");
}

TEST(FbxText, Replace)
{
    FbxText t("aXa");
    // The search goes on behind the inserted text; looking at it again would find "a" without end.
    EXPECT_TRUE(t.ReplaceAll("a", "aa"));
    EXPECT_EQ(TextStr(t), "aaXaa");
    // An empty pattern would match forever at the same place.
    EXPECT_FALSE(t.ReplaceAll("", "b"));
    EXPECT_FALSE(t.ReplaceAll(nullptr, "b"));
    EXPECT_EQ(TextStr(t), "aaXaa");
    // Removing every match at index 0 is still a replacement.
    FbxText u("aab");
    EXPECT_TRUE(u.ReplaceAll("a", ""));
    EXPECT_EQ(TextStr(u), "b");
    FbxText all("aaa");
    EXPECT_TRUE(all.ReplaceAll("a", nullptr));
    EXPECT_TRUE(all.IsEmpty());

    FbxText v("one two one");
    // Starting at 1 passes over the "one" at index 0 and replaces the one at 8.
    EXPECT_TRUE(v.ReplaceFirstFrom("one", "1", 1));
    EXPECT_EQ(TextStr(v), "one two 1");
    int start = 0;
    // The start index is updated to just after the replacement: match at 0 plus two characters
    // gives 2, ready for the next call. A failed call leaves it alone, as the 100 below shows.
    EXPECT_TRUE(v.ReplaceFirstAt("o", "OO", start));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(TextStr(v), "OOne two 1");
    start = 100;
    EXPECT_FALSE(v.ReplaceFirstAt("e", "E", start));
    EXPECT_EQ(start, 100);
    // Pattern and replacement taken from the text itself.
    FbxText w("abcabc");
    // The pattern is "bc" and the replacement "abcabc", both read from the buffer being changed.
    // Each "bc" becomes "abcabc", so "a" + "abcabc" + "a" + "abcabc" results only if both stay
    // intact during the work.
    EXPECT_TRUE(w.ReplaceAll(w.GetChars() + 4, w.GetChars()));
    EXPECT_EQ(TextStr(w), "aabcabcaabcabc");

    FbxText x("a.b.c");
    EXPECT_TRUE(x.ReplaceChar('.', '/'));
    EXPECT_EQ(TextStr(x), "a/b/c");
    // The result tells whether a character was changed; no '.' is left after the first call.
    EXPECT_FALSE(x.ReplaceChar('.', '/'));
    EXPECT_FALSE(FbxText().ReplaceChar('a', 'b'));
}

TEST(FbxText, OrderIsUnsignedByteOrder)
{
    // A text that is the beginning of another comes first.
    EXPECT_LT(FbxText("ab"), FbxText("abc"));
    EXPECT_LT(FbxText("abc"), FbxText("b"));
    // As unsigned bytes e9 is 233 and 'z' is 122; with a signed char, e9 would be negative and
    // come first.
    EXPECT_GT(FbxText("\xe9"), FbxText("z"));
    EXPECT_TRUE(FbxText("a") == "a");
    EXPECT_TRUE("a" == FbxText("a"));
    EXPECT_TRUE("b" > FbxText("a"));
    EXPECT_TRUE(FbxText() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(FbxText("x") != "y");
    EXPECT_LE(FbxText("a"), "a");
    EXPECT_EQ(FbxText("abc").Compare("abd"), -1);
    EXPECT_EQ(FbxText("abd").Compare("abc"), 1);
    EXPECT_EQ(FbxText("").Compare(nullptr), 0);
    EXPECT_EQ(FbxText("HeLLo").CompareNoCase("hello"), 0);
    EXPECT_LT(FbxText("a").CompareNoCase("B"), 0);
    // "_" lies between the upper-case and lower-case letters: a lower-casing
    // comparison puts it before "A".
    EXPECT_LT(FbxText("_").CompareNoCase("A"), 0);
    // The free form that the tables and registries use: null is empty, bytes past ASCII compare unsigned.
    EXPECT_EQ(FbxCompareNoCase(nullptr, ""), 0);
    // C3 is 195, above any ASCII letter whichever case the comparison folds to.
    EXPECT_GT(FbxCompareNoCase("\xC3\xA9", "Z"), 0);
    EXPECT_EQ(FbxCompareNoCase("OBJ", "obj"), 0);
}

TEST(FbxText, BufferHandOver)
{
    FbxText t("abc");
    char* old = nullptr;
    // Gives the text a new buffer for five characters and hands the old one to the caller, who
    // must release it with MemRelease().
    EXPECT_TRUE(t.ReplaceBuffer(5, &old));
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old, "abc");
    // Copies no terminator, so the text reads as "hello" only because the new buffer already ends
    // in zero.
    std::memcpy(t.GetBuffer(), "hello", 5);
    MemRelease(old);
    EXPECT_EQ(TextStr(t), "hello");
    // Size 0 leaves the text empty but still hands over the old buffer.
    EXPECT_TRUE(t.ReplaceBuffer(0, &old));
    EXPECT_STREQ(old, "hello");
    MemRelease(old);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.AllocateLength(2));
    EXPECT_EQ(t.GetChars()[2], 0);
    // A negative size fails, sets the output pointer to null so that nothing stale can be
    // released, and leaves the text empty.
    EXPECT_FALSE(t.ReplaceBuffer(-1, &old));
    EXPECT_EQ(old, nullptr);
    EXPECT_TRUE(t.IsEmpty());

    FbxText d("xy");
    // Ownership passes to the caller, and the text goes on as an empty one.
    char* detached = d.DetachBuffer();
    EXPECT_STREQ(detached, "xy");
    EXPECT_TRUE(d.IsEmpty());
    MemRelease(detached);

    FbxText a("1");
    FbxText b("2");
    a.Swap(b);
    EXPECT_EQ(TextStr(a), "2");
    EXPECT_EQ(TextStr(b), "1");
}

// ---- conversions ------------------------------------------------------------

std::string TextHex(const void* data, size_t bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that the shift gives an index from 0 to 15: e9 becomes digits 14 and 9. A
    // signed char could index before the table.
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    // Empty data is written as "-", because an empty field would vanish when the peer table is
    // split at white space.
    return out.empty() ? "-" : out;
}

// Reverses TextHex(), including "-" for empty: "c3a9" becomes two bytes. An odd last digit is
// ignored.
std::string TextUnhex(const std::string& hex)
{
    std::string out;
    if (hex == "-") return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Reads byte pairs as 16-bit units in the machine's own byte order. Going through memcpy() avoids
// any alignment demand on the input, and an odd last byte is dropped.
std::u16string TextWide(const std::string& bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Counts 16-bit units and not characters, so a surrogate pair counts as 2.
size_t TextWideLength(const char16_t* chars)
{
    size_t n = 0;
    while (chars[n]) ++n;
    return n;
}

// Runs one conversion and answers the output (terminator excluded) as hex,
// checking that the written count covers exactly output + terminator.
std::string TextConvert(const std::string& kind, const std::string& input, std::string& problem)
{
    // The kind selects one conversion and the buffer its output lands in. An unknown kind runs
    // none, so both buffers stay null and the answer is "null".
    const bool wideOut = kind == "u8w" || kind == "aw";
    const std::u16string wide = TextWide(input);
    FbxScopedBuffer<char> narrow;
    FbxScopedBuffer<char16_t> wideResult;
    size_t written = 0;
    if (kind == "u8w") written = ConvertUtf8ToWide(input.c_str(), wideResult.Out());
    if (kind == "aw") written = ConvertAnsiToWide(input.c_str(), wideResult.Out());
    if (kind == "wu8") written = ConvertWideToUtf8(wide.c_str(), narrow.Out());
    if (kind == "wa") written = ConvertWideToAnsi(wide.c_str(), narrow.Out());
    if (kind == "au8") written = ConvertAnsiToUtf8(input.c_str(), narrow.Out());
    if (kind == "u8a") written = ConvertUtf8ToAnsi(input.c_str(), narrow.Out());
    if (wideOut) {
        // Kept apart from "-", which means the conversion gave an empty result.
        if (!wideResult.Get()) return "null";
        const size_t n = TextWideLength(wideResult.Get());
        // The count includes the terminator: one unit of output has to report 2.
        if (written != n + 1) problem = "written " + std::to_string(written) + " for " + std::to_string(n) + " units";
        return TextHex(wideResult.Get(), n * 2);
    }
    if (!narrow.Get()) return "null";
    const size_t n = std::strlen(narrow.Get());
    if (written != n + 1) problem = "written " + std::to_string(written) + " for " + std::to_string(n) + " bytes";
    return TextHex(narrow.Get(), n);
}

// Every conversion beside Python's codecs, in the "C" locale whose code set
// is ASCII (converted through iconv).
TEST(FbxTextPeer, ConversionsMatchPythonCodecs)
{
    // uselocale() switches the calling thread only, so other threads keep their locale.
    locale_t ascii = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(ascii, locale_t(nullptr));
    const locale_t previous = uselocale(ascii);
    // The script prints one case per line as kind, input bytes in hex and expected output in hex,
    // which the loop below reads as three words.
    const std::string table = TessTest::ShellOutput("python3 " + TessTest::SourceDir() + "/tests/tools/fbx_text.py");
    ASSERT_FALSE(table.empty());
    std::istringstream lines(table);
    std::string kind, input, expected;
    int cases = 0;
    while (lines >> kind >> input >> expected) {
        std::string problem;
        const std::string bytes = TextUnhex(input);
        EXPECT_EQ(TextConvert(kind, bytes, problem), expected) << kind << " of " << input;
        EXPECT_EQ(problem, "") << kind << " of " << input;
        ++cases;
    }
    // Output that holds no complete case would otherwise pass without checking anything.
    EXPECT_GT(cases, 0);
    // The old locale goes back before the object is freed, since freeing a locale still in use is
    // undefined.
    uselocale(previous);
    freelocale(ascii);
}

TEST(FbxText, ConversionSizesAndNull)
{
    FbxScopedBuffer<char16_t> wide;
    // Starts at a value the conversion would not report, so the check shows that it was written.
    size_t reported = 99;
    // Two UTF-8 bytes: a buffer of three units, one character and the
    // terminator written.
    EXPECT_EQ(ConvertUtf8ToWide("\xc3\xa9", wide.Out(), &reported), 2u);
    EXPECT_EQ(reported, 3u);
    EXPECT_EQ(wide.Get()[0], u'\u00e9');
    // The third unit lies beyond the two reported as written, yet must be zero too.
    EXPECT_EQ(wide.Get()[2], 0);

    // Only a non-null marker that is never dereferenced: a null input has to overwrite it with
    // null and set the reported size to 0.
    char16_t* out = reinterpret_cast<char16_t*>(&reported);
    EXPECT_EQ(ConvertUtf8ToWide(nullptr, &out, &reported), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(reported, 0u);
    char* narrow = reinterpret_cast<char*>(&reported);
    EXPECT_EQ(ConvertWideToUtf8(nullptr, &narrow), 0u);
    EXPECT_EQ(narrow, nullptr);
    EXPECT_EQ(ConvertAnsiToUtf8(nullptr, &narrow), 0u);
    EXPECT_EQ(ConvertUtf8ToAnsi(nullptr, &narrow), 0u);
    EXPECT_EQ(narrow, nullptr);

    FbxScopedBuffer<char> utf8;
    // Two UTF-16 units become four UTF-8 bytes, and the terminator makes 5. The reported buffer
    // size may be larger, so only its lower bound is checked.
    EXPECT_EQ(ConvertWideToUtf8(u"\U0001F600", utf8.Out(), &reported), 5u);
    EXPECT_GE(reported, 5u);
    EXPECT_STREQ(utf8.Get(), "\xf0\x9f\x98\x80");
}

// In a UTF-8 locale the locale conversions are the UTF-8 ones.
TEST(FbxText, LocaleConversionsFollowTheThreadLocale)
{
    locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    // Not every system provides this locale, so its absence skips the test instead of failing it.
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale";
    const locale_t previous = uselocale(utf8);
    FbxScopedBuffer<char> ansi;
    // "caf" takes 3 bytes, the accented letter 2, the surrogate pair 4 and the terminator 1, which
    // makes 10.
    EXPECT_EQ(ConvertWideToAnsi(u"caf\u00e9\U0001F600", ansi.Out()), 10u);
    EXPECT_STREQ(ansi.Get(), "caf\xc3\xa9\xf0\x9f\x98\x80");
    FbxScopedBuffer<char> back;
    EXPECT_EQ(ConvertAnsiToUtf8("caf\xc3\xa9", back.Out()), 6u);
    EXPECT_STREQ(back.Get(), "caf\xc3\xa9");
    // Same order as above: restore the thread's locale, then free the one that was in use.
    uselocale(previous);
    freelocale(utf8);
}

} // namespace

// The aw text layer: character classes, UTF-8 and locale conversions, the
// bounded narrow and wide formatters, and the narrow and wide strings
// (search, editing, trimming, replaceAll, the cached narrow form, formatting).

#include "sdk/fbx/components/aw/awChar.h"
#include "sdk/fbx/components/aw/awString.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "platform/os/DebugCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// These tests run the character, conversion, formatting and string functions on small inputs and
// compare exact texts, counts and return values. Several helpers change state outside the test for
// a short time: the thread's locale, the assertion handler and the FBX allocation handler. Each is
// put back after use, since later tests share them. Two global counters collect what the replaced
// handlers see and are zeroed before each measurement. The variadic helpers turn a formatter call
// into a string, with "<fail>" standing for a negative result.
constexpr uint32_t kTextNpos = awStringBase::npos;

// Runs body with the calling thread in the named locale; false when the
// system lacks it.
template <typename Body>
bool WithTextLocale(const char* name, Body body)
{
    // A null result means the locale is not installed; body has not run by then, and the caller
    // decides whether that matters.
    locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(0));
    if (!locale) return false;
    // uselocale affects only the calling thread and returns the locale that was active before.
    const locale_t previous = uselocale(locale);
    // A failing ASSERT inside a lambda returns from the lambda only, so the locale is still
    // restored below.
    body();
    // The old locale has to be active again before freelocale, because a locale still in use must
    // not be freed.
    uselocale(previous);
    freelocale(locale);
    return true;
}

// Collects debug assertions instead of stopping the test.
int g_textAssertions = 0;
// Returns normally, so the code that raised the assertion carries on and the test can check what
// it does next.
void CountTextAssertion(const char*, int, const char*, const char*) { ++g_textAssertions; }

// Installs the counting handler for one block and starts the count at zero. The destructor puts
// the former handler back, also when an ASSERT leaves the block early.
struct TextAssertionScope {
    Tessarine::Platform::AssertionHandler previous;
    TextAssertionScope() : previous(Tessarine::Platform::SetAssertionHandler(&CountTextAssertion))
    {
        g_textAssertions = 0;
    }
    ~TextAssertionScope() { Tessarine::Platform::SetAssertionHandler(previous); }
};

// Records the largest block asked of the FBX heap.
size_t g_textLargestBlock = 0;
// The request is noted and then passed to the default allocator, so callers get ordinary FBX heap
// blocks.
void* CountingTextAllocate(size_t bytes)
{
    g_textLargestBlock = std::max(g_textLargestBlock, bytes);
    return MemDefaultAllocate(bytes);
}

// Builds from the length and not from the terminator, so embedded NULs remain visible in
// comparisons.
std::u16string Wide(const awWideString& s) { return std::u16string(s.wideText(), s.length()); }

std::u16string FormatWide(size_t size, const char16_t* format, ...)
{
    std::vector<char16_t> buffer(size + 1, u'#');
    // Filled with '#' and not zeros, so the terminator has to come from the formatter itself.
    va_list arguments;
    va_start(arguments, format);
    const int n = awVsnwprintf(buffer.data(), size, format, arguments);
    va_end(arguments);
    if (n < 0) return u"<fail>";
    return std::u16string(buffer.data());
}

std::string FormatNarrow(size_t size, const char* format, ...)
{
    std::vector<char> buffer(size + 1, '#');
    va_list arguments;
    va_start(arguments, format);
    const int n = awVsnprintf(buffer.data(), size, format, arguments);
    va_end(arguments);
    if (n < 0) return "<fail>";
    // On success the returned count must equal the characters in front of the NUL.
    EXPECT_EQ(size_t(n), std::strlen(buffer.data()));
    return std::string(buffer.data());
}

} // namespace

TEST(AwText, CharacterClassesAddTheWordCharactersAndKeepTabsOutOfPrint)
{
    struct Row {
        char16_t c;
        bool alpha, alnum, punct, print, graph;
    };
    // The three codes given in hex count as letters and not as punctuation. A space is printable
    // but has no graphic form, and a tab is neither.
    const Row rows[] = {
            {u'a', true, true, false, true, true},   {u'7', false, true, false, true, true},
            {u'!', false, false, true, true, true},  {u'\t', false, false, false, false, false},
            {0x3005, true, true, false, true, true}, {0x30FC, true, true, false, true, true},
            {0x2103, true, true, false, true, true}, {u' ', false, false, false, true, false},
    };
    for (const Row& row : rows) {
        // Traced as a number, because a tab or space would be hard to recognise in the output.
        SCOPED_TRACE(int(row.c));
        EXPECT_EQ(awIsAlpha(row.c), row.alpha);
        EXPECT_EQ(awIsAlnum(row.c), row.alnum);
        EXPECT_EQ(awIsPunct(row.c), row.punct);
        EXPECT_EQ(awIsPrint(row.c), row.print);
        EXPECT_EQ(awIsGraph(row.c), row.graph);
    }
    EXPECT_TRUE(awIsExtraWordChar(char16_t(0x30FE)));
    EXPECT_FALSE(awIsExtraWordChar(char16_t(0x30FF)));
    EXPECT_FALSE(awIsExtraWordChar('a'));
    EXPECT_TRUE(awIsNewline('\r'));
    EXPECT_TRUE(awIsNewline(u'\n'));
    EXPECT_TRUE(awIsTab(u'\t'));
    EXPECT_FALSE(awIsAscii(char(0xE9)));
    EXPECT_FALSE(awIsAlpha('5'));
    // A byte above 0x7F reaches the run-time as an unsigned value.
    EXPECT_EQ(awToUpper(char(0xE9)), char(0xE9));
    EXPECT_EQ(awToUpper('q'), 'Q');
    EXPECT_EQ(awToLower(u'Q'), u'q');
}

TEST(AwText, Utf8ConvertersCountSkipTheMarkAndRefuseSmallBuffers)
{
    char16_t out[16] = {};
    // The mark is skipped by default, which leaves 0 units. Since 0 is also the answer for a small
    // buffer or a null text, the count alone cannot tell an empty text from a failure.
    EXPECT_EQ(awUtf8ToWide("\xEF\xBB\xBF", 3, out, 16), 0u);
    EXPECT_EQ(awUtf8ToWide("\xEF\xBB\xBF", 3, out, 16, true), 1u);
    EXPECT_EQ(out[0], char16_t(0xFEFF));
    // Two of the three bytes are not yet a mark.
    EXPECT_EQ(awUtf8BomLength("\xEF\xBB", 2), 0u);
    EXPECT_EQ(awUtf8BomLength(nullptr, -1), 0u);

    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, e-acute, euro, an emoji
    const size_t bytes = std::strlen(text);
    // A null buffer with no capacity asks for the count only. The 10 bytes make 5 units: one each
    // for the first three characters and a surrogate pair for the emoji.
    EXPECT_EQ(awUtf8ToWide(text, ptrdiff_t(bytes), nullptr, 0), 5u);
    EXPECT_EQ(awUtf8ToWide(text, -1, nullptr, 0), 6u); // the NUL counts when the text is NUL-terminated
    // Five units do not fit in 4, and the answer is 0 rather than the number that would have
    // fitted.
    EXPECT_EQ(awUtf8ToWide(text, ptrdiff_t(bytes), out, 4), 0u);
    ASSERT_EQ(awUtf8ToWide(text, ptrdiff_t(bytes), out, 16), 5u);
    EXPECT_EQ(std::u16string(out, 5), (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    char back[32] = {};
    EXPECT_EQ(awWideToUtf8(out, 5, nullptr, 0), bytes);
    EXPECT_EQ(awWideToUtf8(out, 5, back, 5), 0u);
    // On the way back the surrogate pair is joined into one 4-byte sequence, which restores the
    // original 10 bytes.
    ASSERT_EQ(awWideToUtf8(out, 5, back, sizeof(back)), bytes);
    EXPECT_EQ(std::string(back, bytes), text);
    // Explicit counts carry embedded NULs through.
    EXPECT_EQ(awUtf8ToWide("a\0b", 3, out, 16), 3u);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], u'b');
    EXPECT_EQ(awUtf8ToWide(nullptr, -1, out, 16), 0u);
}

TEST(AwText, LocaleConvertersReplaceWhatTheLocaleCannotHold)
{
    ASSERT_TRUE(WithTextLocale("C", [] {
        char16_t wide[8] = {};
        // The byte has no meaning in the "C" locale and becomes '?', so the count stays at 3.
        EXPECT_EQ(awLocaleToWide("a\xE9z", 3, wide, 8), 3u);
        EXPECT_EQ(std::u16string(wide), u"a?z");
        EXPECT_EQ(awLocaleToWide("abc", 3, wide, 3), 0u); // no room for the NUL
        char narrow[8] = {};
        // Starts with the opposite of the expected value, so the converter has to write the flag
        // itself. The UTF-8 case below does the same with false.
        bool exact = true;
        EXPECT_EQ(awWideToLocale(u"a\u00E9", 2, narrow, 8, &exact), 2u);
        EXPECT_FALSE(exact);
        EXPECT_STREQ(narrow, "a?");
        EXPECT_EQ(awWideToLocale(u"abc", 3, narrow, 8, &exact), 3u);
        EXPECT_TRUE(exact);
        awWideString name(u"caf\u00E9");
        // systemText follows the thread's current locale, hence the replaced last letter.
        EXPECT_STREQ(name.systemText(), "caf?");
    }));
    const bool haveUtf8 = WithTextLocale("C.UTF-8", [] {
        char16_t wide[8] = {};
        EXPECT_EQ(awLocaleToWide("a\xC3\xA9", 3, wide, 8), 2u);
        EXPECT_EQ(wide[1], char16_t(0xE9));
        char narrow[8] = {};
        bool exact = false;
        // Three units, one letter and a surrogate pair, become 2 + 4 = 6 bytes.
        EXPECT_EQ(awWideToLocale(u"\u00E9\U0001F600", 3, narrow, 8, &exact), 6u);
        EXPECT_TRUE(exact);
        EXPECT_STREQ(narrow, "\xC3\xA9\xF0\x9F\x98\x80");
    });
    // The skip comes last so that the "C" half has already been checked on systems without this
    // locale.
    if (!haveUtf8) GTEST_SKIP() << "no C.UTF-8 locale";
}

TEST(AwText, BoundedFormattersNeedTwoSparePositions)
{
    char buffer[8];
    // Six characters plus the NUL leave one of the 8 places free, which is the most that succeeds.
    // Seven would fit exactly with the NUL, yet the result is -1.
    EXPECT_EQ(awSnprintf(buffer, 8, "%s", "abcdef"), 6);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(awSnprintf(buffer, 8, "%s", "abcdefg"), -1);
    EXPECT_EQ(std::strlen(buffer), 7u); // truncated but terminated inside the buffer
    // The %n conversion is refused, so nothing is written through the null argument.
    EXPECT_EQ(awSnprintf(buffer, 8, "%n", nullptr), -1);
    char16_t wide[8];
    EXPECT_EQ(awSnwprintf(wide, 8, u"%s", "abcdef"), 6);
    EXPECT_EQ(awSnwprintf(wide, 8, u"%S", u"abcdefg"), -1);

    // Numbers come out the same in every locale: '.' is always the point.
    const auto narrowRows = [] {
        // Built inside a lambda so that the formatting runs anew in each locale.
        return std::vector<std::string>{
                FormatNarrow(64, "%05d|%-5d|%+d|%x|%#X|%lld", 42, 42, 5, 255, 255, -1234567890123LL),
                FormatNarrow(64, "%.2f|%08.3f|%g|%e|%G", 3.14159, -1.5, 0.0001, 1.5, 1e-10),
                FormatNarrow(64, "%5s|%-4s|%.2s|%c|%%|%u", "ab", "cd", "xyz", 'q', 7u),
                FormatNarrow(64, "%*d|%.*f", 4, 7, 1, 2.25),
        };
    };
    // The sign counts towards the width, so -1.5 in eight places is "-001.500". The value 2.25 is
    // an exact tie at one decimal and rounds to the even digit, giving "2.2".
    const std::vector<std::string> expected = {
            "00042|42   |+5|ff|0XFF|-1234567890123",
            "3.14|-001.500|0.0001|1.500000e+00|1E-10",
            "   ab|cd  |xy|q|%|7",
            "   7|2.2",
    };
    EXPECT_EQ(narrowRows(), expected);
    // 8-bit text in a narrow format passes through byte for byte in any locale.
    WithTextLocale("C", [] { EXPECT_EQ(FormatNarrow(16, "[%s]", "caf\xC3\xA9"), "[caf\xC3\xA9]"); });
    // German writes a decimal comma, so a formatter that followed the locale would fail here. The
    // result is ignored: without this locale the comparison does not run.
    WithTextLocale("de_DE.UTF-8", [&] { EXPECT_EQ(narrowRows(), expected); });
}

TEST(AwText, WideFormatterTakesNarrowLowerCaseAndWideUpperCaseArguments)
{
    EXPECT_EQ(FormatWide(64, u"%s %S %c %C %d", "nar", u"wid", 'x', u'y', 42), u"nar wid x y 42");
    // An l or h prefix fixes the argument width, whatever the case of the letter.
    EXPECT_EQ(FormatWide(64, u"%ls|%hs|%lc|%hc", u"w", "n", u'W', 'N'), u"w|n|W|N");
    // Width counts 16-bit units: the letter and the surrogate pair make 3, so %4S adds one space.
    // A precision of 3 cuts "abcdef" to "abc" before it is padded to 6.
    EXPECT_EQ(FormatWide(64, u"[%-6.3s][%4S]", "abcdef", u"\u00E9\U0001F600"), u"[abc   ][ \u00E9\U0001F600]");
    EXPECT_EQ(FormatWide(64, u"%.3f", 0.5), u"0.500");
    // In narrow formats the capitals take the 16-bit texts.
    EXPECT_EQ(FormatNarrow(32, "%S|%ls|%C", u"w", u"x", u'y'), "w|x|y");

    struct Row {
        const char16_t* format;
        const char16_t* rewritten;
    };
    // The rewrite swaps the case of a plain s or c, also after a minus, digits or a precision.
    // Conversions with l, '+' or '*' stay as they are. In "%%s" the two percent signs belong
    // together, so the s is ordinary text.
    const Row rows[] = {
            {u"%-10.3s", u"%-10.3S"}, {u"%%s", u"%%s"}, {u"%ls", u"%ls"}, {u"%S%c%C", u"%s%C%c"},
            {u"%5d %s", u"%5d %S"},   {u"%+s", u"%+s"}, {u"%*s", u"%*s"}, {u"tail %", u"tail %"},
    };
    for (const Row& row : rows) {
        char16_t* rewritten = awRewriteWideFormat(row.format);
        EXPECT_EQ(std::u16string(rewritten), std::u16string(row.rewritten));
        // The rewritten format is a block of its own that the caller has to release with
        // MemRelease.
        MemRelease(rewritten);
    }
}

TEST(AwText, SearchesAnswerNposForEmptyTextsAndHonourPositions)
{
    const awNarrowString text("abcabc");
    const awNarrowString none;
    struct Row {
        uint32_t got, expected;
    };
    // The text has indices 0 to 5. A start position limits the search: find from 2 skips the match
    // at 1 and gives 4, while rfind from 3 looks back and gives 1. An empty search text is never
    // found, unlike in std::string, where it matches at once.
    const Row rows[] = {
            {text.find("bc"), 1},
            {text.find("bc", 2), 4},
            {text.find("zz"), kTextNpos},
            {text.find(""), kTextNpos},
            {none.find("a"), kTextNpos},
            {text.rfind("bc"), 4},
            {text.rfind("bc", 3), 1},
            {text.rfind('a', 0), 0},
            {text.find('c', 6), kTextNpos},
            {text.findFirstIf([](char c) { return c == 'c'; }, 3), 5},
            {text.findLastIf([](char c) { return c == 'a'; }), 3},
            {text.findLastIf([](char c) { return c == 'z'; }), kTextNpos},
    };
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].got, rows[i].expected) << "row " << i;
    // An empty text and a single character both answer 0, so lastIndex cannot be used to test for
    // emptiness.
    EXPECT_EQ(none.lastIndex(), 0u);
    EXPECT_EQ(awNarrowString("x").lastIndex(), 0u);
    EXPECT_EQ(awWideString(u"path/to/file").rfind(u'/'), 7u);
    EXPECT_EQ(awWideString(u"").find(u""), kTextNpos);
    EXPECT_TRUE(text.isValidRange(5, 6));
    EXPECT_FALSE(text.isValidRange(6, 1));
}

TEST(AwText, EditingTrimmingAndReplaceAll)
{
    awWideString a(u"aaa");
    // Inserted text is not searched again, otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(Wide(a.replaceAll(awWideString(u"a"), awWideString(u"aa"))), u"aaaaaa");
    awWideString dots(u"a.b.c.");
    EXPECT_EQ(Wide(dots.replaceAll(awWideString(u"."), awWideString(u"::"))), u"a::b::c::");
    awWideString gone(u"xyxyx");
    EXPECT_EQ(Wide(gone.replaceAll(awWideString(u"x"), awWideString())), u"yy");
    // An empty search text changes nothing. The input is already "yy" because the call above
    // edited the string in place.
    EXPECT_EQ(Wide(gone.replaceAll(awWideString(), awWideString(u"q"))), u"yy");

    awNarrowString blanks(" \t \n");
    // With nothing but blanks the backward scan finds no character to stop at and must end in an
    // empty text.
    EXPECT_TRUE(blanks.trimTrailingSpace().isEmpty());
    awNarrowString padded("xxabcxx");
    EXPECT_STREQ(padded.trimLeading('x').text(), "abcxx");
    EXPECT_STREQ(padded.trimTrailing('x').text(), "abc");
    awWideString spaced(u"  name \t");
    EXPECT_EQ(Wide(spaced.trimLeadingSpace().trimTrailingSpace()), u"name");

    awNarrowString s("hello");
    // Step by step: "[hello", "[hello]", "[HI]", "<[HI]". Each call returns the string itself, so
    // the indices refer to the text as the previous call left it.
    s.insert(0, "[").append(']').replace(1, 5, "HI").prepend('<');
    EXPECT_STREQ(s.text(), "<[HI]");
    // The first call takes out "[" and leaves "<HI]"; the second cuts everything from index 3.
    s.erase(1, 1).remove(3);
    EXPECT_STREQ(s.text(), "<HI");
    EXPECT_STREQ(s.substring(1).text(), "HI");
    // A count beyond the end is cut to what is left.
    EXPECT_STREQ(s.substring(1, 99).text(), "HI");
    EXPECT_STREQ(awNarrowString("MiXeD").toLower().text(), "mixed");
    EXPECT_EQ(Wide(awWideString(u"MiXeD").toUpper()), u"MIXED");
    {
        // The text has 3 characters, so positions 9 and 4 are out of range. Each of the three
        // calls asserts once and has no other effect, and substring returns an empty string.
        TextAssertionScope assertions;
        s.insert(9, "x");
        s.replace(4, 1, "x");
        EXPECT_TRUE(s.substring(4).isEmpty());
        EXPECT_STREQ(s.text(), "<HI");
#if TESS_DEBUG_CHECKS
        // The count is compared only in builds with debug checks; the unchanged text is verified
        // in both kinds.
        EXPECT_EQ(g_textAssertions, 3);
#endif
    }

    // A wide copy ends at the first NUL; assign keeps every code unit.
    const awWideString withNul(u"a\0b", 3);
    EXPECT_EQ(awWideString(withNul).length(), 1u);
    awWideString assigned;
    assigned.assign(withNul);
    EXPECT_EQ(assigned.length(), 3u);
    // The narrow copy differs from the wide one: it keeps all three characters.
    EXPECT_EQ(awNarrowString(awNarrowString("a\0b", 3)).length(), 3u);
}

TEST(AwText, ComparisonIsUnsignedAndNoCaseLowersBothSides)
{
    EXPECT_LT(awNarrowString("a"), awNarrowString("ab"));
    // As a signed char this byte would be negative and sort before 'z', so the comparison has to
    // use unsigned values.
    EXPECT_GT(awNarrowString("\xE9"), awNarrowString("z"));
    EXPECT_GT(awWideString(u"\u00E9"), awWideString(u"z"));
    EXPECT_EQ(awNarrowString("ABC").compareNoCase(awNarrowString("abc")), 0);
    // The exact value -1 is expected, not just any negative number.
    EXPECT_EQ(awWideString(u"ABC").compareNoCase(awWideString(u"abd")), -1);
    EXPECT_TRUE(awNarrowString("x") == "x");
    EXPECT_TRUE(awWideString(u"x") == u"x");
    EXPECT_EQ(awNarrowString("b").collate(awNarrowString("a")), 1);
    EXPECT_EQ(Wide(awWideString(u"ab") + u'c' + u"de"), u"abcde");
    awNarrowString* created = awNarrowString::create("heap");
    EXPECT_STREQ(created->text(), "heap");
    // Strings from create are given back through destroy, which also accepts null.
    awStringBase::destroy(created);
    awStringBase::destroy(nullptr);
}

TEST(AwText, NarrowFormIsCachedPerEncodingAndRefreshedAfterChanges)
{
    awWideString s(u"\u00E9t\u00E9");
    const char* first = s.utf8Text();
    EXPECT_STREQ(first, "\xC3\xA9t\xC3\xA9");
    // The same pointer comes back because the first call stored its result in the string.
    EXPECT_EQ(s.utf8Text(), first); // no second conversion
    // The size includes the terminator: 2 + 1 + 2 bytes and the NUL.
    EXPECT_EQ(s.utf8ByteSize(), 6u);
    // Asking for another encoding must not return the stored UTF-8 form, and the UTF-8 request
    // that follows must not return this one. The pointer kept in first is not used again after
    // this.
    WithTextLocale("C", [&] { EXPECT_STREQ(s.systemText(), "?t?"); });
    EXPECT_STREQ(s.utf8Text(), "\xC3\xA9t\xC3\xA9");

    awWideString other(u"other");
    // Fills the second cache as well, so that a swap exchanging only the wide texts would give
    // stale narrow forms on both sides.
    other.utf8Text();
    s.swap(other);
    EXPECT_STREQ(s.utf8Text(), "other");
    EXPECT_STREQ(other.utf8Text(), "\xC3\xA9t\xC3\xA9");

    ASSERT_EQ(s.format("%s-%d", "frame", 3), 7u);
    EXPECT_STREQ(s.utf8Text(), "frame-3");
    // An edit has to discard the narrow form that was read one line earlier.
    s.append(u'!');
    EXPECT_STREQ(s.utf8Text(), "frame-3!");
    EXPECT_STREQ(s.toNarrowString().text(), "frame-3!");
    // The duplicate belongs to the caller and does not depend on the cached form.
    char* copy = s.duplicateNarrowText(awEncoding::Utf8);
    EXPECT_STREQ(copy, "frame-3!");
    MemRelease(copy);

    // Narrow input: the UTF-8 byte-order mark is dropped; a mark alone is an empty text.
    EXPECT_EQ(Wide(awWideString("\xEF\xBB\xBFname", awEncoding::Utf8)), u"name");
    // Starts non-empty, so a conversion that yields 0 units has to clear the old text instead of
    // leaving it.
    awWideString marked(u"old");
    marked.assign("\xEF\xBB\xBF", awEncoding::Utf8);
    EXPECT_TRUE(marked.isEmpty());
    EXPECT_EQ(Wide(awWideString(3, 'z', awEncoding::Utf8)), u"zzz");
}

TEST(AwText, FormatGrowsFromAnyInitialSizeAndFailsWithoutChange)
{
    awNarrowString s("kept");
    // Empty output counts as a failure, with the same answer as a refused format, and the old text
    // stays.
    EXPECT_EQ(s.format("%s", ""), kTextNpos);
    EXPECT_STREQ(s.text(), "kept");
    // initialSize 0 means the default 256.
    EXPECT_EQ(s.format(0u, "%d", 12345), 5u);
    EXPECT_STREQ(s.text(), "12345");
    const std::string big(1000, 'x');
    // A thousand characters and the dot need far more than the initial 4, so the buffer has to
    // grow until all 1001 fit.
    EXPECT_EQ(s.format(4u, "%s.", big.c_str()), 1001u);
    awWideString w(u"kept");
    EXPECT_EQ(w.format(0u, u"%S", u"wide"), 4u);
    EXPECT_EQ(w.format(2u, u"%s", big.c_str()), 1000u);
    EXPECT_EQ(w.format(u"%n", nullptr), kTextNpos);
    // The refused %n above left the earlier 1000 characters in place.
    EXPECT_EQ(w.length(), 1000u);

    // Empty output fails at once: no buffer is grown towards the maximum length.
    g_textLargestBlock = 0;
    const FbxAllocateHandler previous = MemGetAllocateHandler();
    // The handler is active for just the two format calls; their results are stored and checked
    // once the former one is back.
    MemSetAllocateHandler(&CountingTextAllocate);
    const uint32_t narrowResult = s.format("%s", "");
    const uint32_t wideResult = w.format(u"%S", u"");
    MemSetAllocateHandler(previous);
    EXPECT_EQ(narrowResult, kTextNpos);
    EXPECT_EQ(wideResult, kTextNpos);
    // The limit leaves ample room for a first buffer of the default size, but not for repeated
    // growth.
    EXPECT_LT(g_textLargestBlock, 4096u);
}

/*
 * Checks GeString's decoding, encoding, comparison, editing, buffer growth and number formatting.
 * Two helpers carry the encoding tests: StrDecode turns bytes into characters and StrBytes turns
 * characters back into bytes. Where Python has a matching codec, its output is the reference, read
 * as text through RunPython; the deliberate differences from it are handled case by case. Special
 * inputs sit in tables of named rows, so a failure names its row.
 */
#include "ValueTestSupport.h"

#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace {

// Asks for the length first, adds one for the terminator, then cuts the buffer to the count
// GetCString returns. U+00E9 escaped has length 6, so the buffer is 7 bytes and the result 6. A
// length reported too small would surface as cut or replaced output.
std::string StrBytes(const GeString& s, int32_t encoding)
{
    std::string out(static_cast<size_t>(s.GetCStringLength(encoding)) + 1, '\0');
    const int32_t n = s.GetCString(out.data(), static_cast<int32_t>(out.size()), encoding);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Passes the byte count explicitly, so a 0 byte inside the data reaches the decoder instead of
// ending the text.
std::u16string StrDecode(const std::string& bytes, int32_t encoding)
{
    GeString s;
    s.SetCString(bytes.data(), static_cast<int32_t>(bytes.size()), encoding);
    return Chars(s);
}

} // namespace

// Every byte through the code-page table against Python's cp1252 codec:
// undefined bytes decode to character 1 here, and characters without a byte
// encode to "_".
TEST(C4DStringTest, CodePageMatchesPythonCp1252)
{
    const std::string expected = RunPython(R"(
for b in range(256):
    try: print(ord(bytes([b]).decode('cp1252')))
    except UnicodeDecodeError: print(-1)
)");
    std::istringstream lines(expected);
    for (int b = 0; b < 256; ++b) {
        int code = 0;
        // A line is read for each byte before either continue below, which keeps the table in step
        // with b.
        ASSERT_TRUE(lines >> code) << "python3 gave no line for byte " << b;
        const std::string one(1, static_cast<char>(b));
        const std::u16string decoded = StrDecode(one, EncodingCodePage);
        ASSERT_EQ(decoded.size(), 1u);
        if (b == 0) continue; // a lone 0 byte pairs with nothing: character 1
        // Python prints -1 for bytes cp1252 leaves undefined. They have no way back, so the
        // encoding checks are skipped.
        if (code < 0) {
            EXPECT_EQ(decoded[0], 1) << "byte " << b;
            continue;
        }
        EXPECT_EQ(decoded[0], code) << "byte " << b;
        // And back through both table encodings.
        GeString s(decoded.data(), 1);
        EXPECT_EQ(StrBytes(s, EncodingCodePage), one) << "byte " << b;
        EXPECT_EQ(StrBytes(s, EncodingSingleByte), one) << "byte " << b;
    }

    // Characters of the first two planes' pages that cp1252 cannot encode.
    const std::string encodable = RunPython(R"(
out = []
for c in range(1, 0x3000):
    try: out.append(chr(c).encode('cp1252').hex())
    except UnicodeEncodeError: out.append('5f')
print(' '.join(out))
)");
    std::istringstream hex(encodable);
    for (char16_t c = 1; c < 0x3000; ++c) {
        std::string want;
        // Python wrote one word per character in the same order; 5f is "_", the replacement this
        // encoder also uses.
        ASSERT_TRUE(hex >> want);
        GeString s(&c, 1);
        const std::string got = StrBytes(s, EncodingCodePage);
        char buffer[3];
        // The cast keeps a byte such as 0xE9 from being sign-extended and printed as ffffffe9,
        // which the three-byte buffer would cut to "ff". An empty result becomes "00", a value the
        // list does not contain because it starts at character 1, so it fails too.
        std::snprintf(buffer, sizeof buffer, "%02x", got.empty() ? 0 : static_cast<unsigned char>(got[0]));
        EXPECT_EQ(want, std::string(buffer)) << "character " << int(c);
    }
}

// All characters of the basic plane outside the surrogates against Python's
// UTF-8 encoder, and back; U+2013 is the one character that does not come
// back (its bytes decode to a line feed).
TEST(C4DStringTest, Utf8MatchesPythonAndDecodesBack)
{
    std::u16string all;
    // The counter is wider than char16_t on purpose: a 16-bit one would wrap before reaching
    // 0x10000 and the loop would not end. Surrogates are left out because Python's encoder refuses
    // them.
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<char16_t>(c));
    GeString s(all.data(), static_cast<int32_t>(all.size()));
    // The expected size is 127 one-byte, 1920 two-byte and 61440 three-byte characters, 188287
    // bytes in total.
    const std::string bytes = StrBytes(s, EncodingUtf8);
    const std::string python = RunPython(R"(
import sys
s = ''.join(chr(c) for c in range(1, 0x10000) if not 0xD800 <= c <= 0xDFFF)
sys.stdout.write(s.encode('utf-8').hex())
)");
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        char buffer[3];
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        hex += buffer;
    }
    // Missing Python output ends the test here. The next check compares inside EXPECT_TRUE, so a
    // mismatch prints its message and not two strings of some 376000 digits.
    ASSERT_FALSE(python.empty());
    EXPECT_TRUE(hex == python) << "UTF-8 of the basic plane differs from Python's";
    EXPECT_EQ(s.GetCStringLength(EncodingUtf8), static_cast<int32_t>(bytes.size()));

    std::u16string back = StrDecode(bytes, EncodingUtf8);
    std::u16string want = all;
    for (char16_t& c : want)
        if (c == 0x2013) c = 10;
    EXPECT_TRUE(back == want);
}

TEST(C4DStringTest, DecodingTable)
{
    struct Case {
        const char* name;
        std::string bytes;
        int32_t encoding;
        std::u16string chars;
    };
    const std::string escape("\\u00E9");
    const std::string entity("&#x00E9;");
    const std::vector<Case> cases = {
            {"utf8 two bytes", "\xC3\xA9", EncodingUtf8, u"\u00E9"},
            {"utf8 en dash is a line feed", "\xE2\x80\x93", EncodingUtf8, u"\n"},
            {"utf8 four bytes", "\xF0\x9F\x98\x80", EncodingUtf8, u"_"},
            {"utf8 lone lead at end", "a\xC3", EncodingUtf8, u"a_"},
            {"utf8 stray continuation", "\x80z", EncodingUtf8, u"_z"},
            {"utf8 four-byte lead near the end", "\xF0\x9F", EncodingUtf8, u"__"},
            {"utf8 0 byte", std::string("a\0b", 3), EncodingUtf8, u"a_b"},
            {"escape code page", escape, EncodingCodePage, u"\u00E9"},
            {"escape 7-bit", escape, EncodingSevenBit, u"\u00E9"},
            {"escape escaped", escape, EncodingEscaped, u"\u00E9"},
            {"escape entity", escape, EncodingEntityEscaped, u"\u00E9"},
            {"escape under utf8 stays text", escape, EncodingUtf8, u"\\u00E9"},
            {"entity under 5", entity, EncodingEntityEscaped, u"\u00E9"},
            {"entity under 3 stays text", entity, EncodingEscaped, u"&#x00E9;"},
            {"escape of 0", "\\u0000", EncodingCodePage, u"_"},
            {"escape too short", "\\u00E", EncodingCodePage, u"\\u00E"},
            {"escape not hex", "\\u00G9", EncodingCodePage, u"\\u00G9"},
            {"code page euro", "\x80", EncodingCodePage, u"\u20AC"},
            {"code page undefined", "\x81", EncodingCodePage, u"\u0001"},
            {"code page ff", "\xFF", EncodingCodePage, u"\u00FF"},
            {"7-bit high byte", "a\xE9", EncodingSevenBit, u"a_"},
            {"7-bit delete", "\x7F", EncodingSevenBit, u"_"},
            {"unlisted encoding decodes as code page", "\x80", 77, u"\u20AC"},
    };
    for (const Case& c : cases) EXPECT_TRUE(StrDecode(c.bytes, c.encoding) == c.chars) << c.name;

    // A null text or a length of 0 empties the string and keeps its buffer.
    GeString s(u"abc", -1);
    const int32_t capacity = s.GetCapacity();
    // The null pointer wins over the length of 3, and the result, the number of characters stored,
    // is 0.
    EXPECT_EQ(s.SetCString(nullptr, 3, EncodingCodePage), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), capacity);
}

TEST(C4DStringTest, EncodingTable)
{
    struct Case {
        const char* name;
        std::u16string chars;
        int32_t encoding;
        std::string bytes;
    };
    // Characters without a form in the target become "_", as does character 0, which would
    // otherwise end the C string early. Hex digits are written in upper case. An encoding number
    // that is not listed uses the code-page table, so the euro sign still becomes 0x80.
    const std::vector<Case> cases = {
            {"code page", u"A\u00E9\u20AC", EncodingCodePage, "A\xE9\x80"},
            {"code page without a byte", u"\u0100", EncodingCodePage, "_"},
            {"code page 0", std::u16string(1, u'\0'), EncodingCodePage, "_"},
            {"single byte", u"A\u0100", EncodingSingleByte, "A_"},
            {"unlisted as single byte", u"\u20AC\u0100", 99, "\x80_"},
            {"7-bit", u"a\u00E9", EncodingSevenBit, "a_"},
            {"escaped", u"A\u00E9\u20AC", EncodingEscaped, "A\\u00E9\\u20AC"},
            {"escaped 0", std::u16string(1, u'\0'), EncodingEscaped, "_"},
            {"entity", u"A\u00E9", EncodingEntityEscaped, "A&#x00E9;"},
            {"utf8", u"A\u00E9\u20AC", EncodingUtf8, "A\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        GeString s(c.chars.data(), static_cast<int32_t>(c.chars.size()));
        EXPECT_EQ(StrBytes(s, c.encoding), c.bytes) << c.name;
    }

    // Lengths leave out the terminator. Escaped is 1 + 6 + 6 = 13, entity 1 + 8 + 8 = 17 and UTF-8
    // 1 + 2 + 3 = 6.
    const GeString three(u"A\u00E9\u20AC", -1);
    EXPECT_EQ(three.GetCStringLength(EncodingCodePage), 3);
    EXPECT_EQ(three.GetCStringLength(EncodingEscaped), 13);
    EXPECT_EQ(three.GetCStringLength(EncodingEntityEscaped), 17);
    EXPECT_EQ(three.GetCStringLength(EncodingUtf8), 6);
    EXPECT_EQ(three.GetCStringLength(EncodingSevenBit), 3);
}

// Output that does not fit: an escape becomes one "_", a UTF-8 sequence is
// skipped, and the terminator always fits.
TEST(C4DStringTest, EncodingIntoShortBuffers)
{
    const GeString s(u"A\u00E9", -1);
    char buffer[16];
    // The x filling shows which bytes the call left alone.
    std::memset(buffer, 'x', sizeof buffer);
    // Size 5 leaves room for 4 characters and the terminator. After "A" only 3 are free and the
    // escape needs 6, so "_" is written and the count is 2.
    EXPECT_EQ(s.GetCString(buffer, 5, EncodingEscaped), 2);
    EXPECT_EQ(std::string(buffer, 3), std::string("A_\0", 3));
    EXPECT_EQ(buffer[3], 'x');

    const GeString u(u"\u00E9A\u20ACB", -1);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(u.GetCString(buffer, 3, EncodingUtf8), 2); // room 2: the two bytes of U+00E9
    EXPECT_EQ(std::string(buffer, 3), std::string("\xC3\xA9\0", 3));
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(u.GetCString(buffer, 5, EncodingUtf8), 4); // U+20AC skipped, B still fits
    // The literal is split because A and B are hex digits: written in one piece, "\xA9AB" would be
    // read as one long escape.
    EXPECT_EQ(std::string(buffer, 5), std::string("\xC3\xA9"
                                                  "AB\0",
                                                  5));

    EXPECT_EQ(s.GetCString(buffer, 0, EncodingUtf8), 0);
    // With size 1 only the terminator fits. The first byte still held 0xC3 from the call above, so
    // the 0 checked next was really written.
    EXPECT_EQ(s.GetCString(buffer, 1, EncodingUtf8), 0);
    EXPECT_EQ(buffer[0], 0);

    // An empty string gives a null pointer, not a pointer to "", so callers must check before
    // using the copy.
    EXPECT_EQ(GeString().GetCStringCopy(EncodingUtf8), nullptr);
    // The caller owns the copy and hands it back through ValueFreeVar.
    char* copy = s.GetCStringCopy(EncodingEscaped);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "A\\u00E9");
    detail::ValueFreeVar(copy);
}

TEST(C4DStringTest, CompareFindAndEdit)
{
    struct CompareCase {
        std::u16string a, b;
        int32_t compare, noCase;
    };
    // The result is the difference of the first unequal characters, with the end of a string
    // counting as 0: "abc" against "ab" gives 99, the code of c. Callers should rely on the sign
    // only. CompareNoCase folds to upper case, which gives 67 there. It folds U+00E4 to U+00C4 but
    // leaves U+00E9 alone, so that pair still differs by 32.
    const std::vector<CompareCase> compares = {
            {u"abc", u"abd", -1, -1},
            {u"abc", u"ab", 99, 67},
            {u"", u"b", -98, -66},
            {u"", u"", 0, 0},
            {u"b", u"", 98, 66},
            {u"\u00C4b", u"\u00E4B", 196 - 228, 0},
            {u"\u00E9", u"\u00C9", 32, 32},
            {u"\uFFFF", u"a", 0xFFFF - 97, 0xFFFF - 65},
    };
    for (const CompareCase& c : compares) {
        const GeString a(c.a.data(), static_cast<int32_t>(c.a.size()));
        const GeString b(c.b.data(), static_cast<int32_t>(c.b.size()));
        EXPECT_EQ(a.Compare(b), c.compare);
        EXPECT_EQ(a.CompareNoCase(b), c.noCase);
    }

    const GeString text(u"preset://x", -1);
    const GeString needle(u"preset://", -1);
    // Starts at a value no search here returns, so the 0 must have been written by the call. A
    // failed search writes -1.
    int32_t position = 7;
    EXPECT_TRUE(text.FindFirst(needle, &position, 0));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(text.FindFirst(needle, &position, 1));
    EXPECT_EQ(position, -1);
    EXPECT_TRUE(text.FindFirst(Text(u"x"), &position, 9));
    EXPECT_EQ(position, 9);
    EXPECT_FALSE(text.FindFirst(Text(u"x"), &position, 10));
    // An empty needle is never found, not even at position 0.
    EXPECT_FALSE(text.FindFirst(GeString(), &position, 0));

    GeString five(u"abcde", -1);
    // The count is clipped to what is left. A start below 0 or at the end deletes nothing.
    five.Delete(2, 10);
    EXPECT_TRUE(Chars(five) == u"ab");
    five.Delete(-1, 1);
    five.Delete(2, 1);
    EXPECT_TRUE(Chars(five) == u"ab");

    GeString s(u"abef", -1);
    // The last two arguments are a start and an exclusive end in the inserted text: 1 and 3 pick
    // "cd" out of "xcdy".
    s.Insert(2, Text(u"xcdy"), 1, 3);
    EXPECT_TRUE(Chars(s) == u"abcdef");
    // Position 7 lies beyond the length of 6 and the next call's range 1 to 1 is empty, so neither
    // changes the string.
    s.Insert(7, Text(u"z"));
    s.Insert(0, Text(u"z"), 1, 1);
    EXPECT_TRUE(Chars(s) == u"abcdef");
    // The bounds -1 and 100 are clamped to the whole text. The source must survive its own move or
    // reallocation while being inserted.
    s.Insert(0, s, -1, 100); // a string inserted into itself
    EXPECT_TRUE(Chars(s) == u"abcdefabcdef");

    // SubString takes a start and a count, unlike Insert's start and end. A count that runs over
    // is clipped, but a negative start gives an empty string instead of being clamped.
    EXPECT_TRUE(Chars(s.SubString(3, 2)) == u"de");
    EXPECT_TRUE(Chars(s.SubString(10, 5)) == u"ef");
    EXPECT_TRUE(Chars(s.SubString(-1, 5)) == u"");
    EXPECT_TRUE(Chars(Text(u"a  ").TrimTrailingSpaces()) == u"a");
    EXPECT_TRUE(Chars(Text(u"   ").TrimTrailingSpaces()) == u"");
    EXPECT_TRUE(Chars(GeString::Concat(Text(u"ab"), Text(u"cd"))) == u"abcd");
}

TEST(C4DStringTest, BuffersGrowInStepsOf16AndAreReused)
{
    GeString s;
    EXPECT_EQ(s.GetCapacity(), 0);
    s.Append(Text(u"a"));
    EXPECT_EQ(s.GetCapacity(), 16);
    const std::u16string seventeen(17, u'q');
    // The length becomes 1 + 17 = 18, which no longer fits 16 and moves the capacity to 32.
    s.Append(GeString(seventeen.data(), 17));
    EXPECT_EQ(s.GetLength(), 18);
    EXPECT_EQ(s.GetCapacity(), 32);
    const char16_t* buffer = s.GetChars();
    // A shorter text reuses the larger buffer, so both the pointer and the capacity stay.
    s.Assign(Text(u"short"));
    EXPECT_EQ(s.GetChars(), buffer);
    EXPECT_EQ(s.GetCapacity(), 32);
    // The fill character replaces the kept characters too, not just added ones: "short" becomes
    // "zzz", not "sho".
    s.SetLength(3, u'z');
    EXPECT_TRUE(Chars(s) == u"zzz");
    s.Assign(s);
    EXPECT_TRUE(Chars(s) == u"zzz");
    GeString copy(s);
    // A copy is sized by the length of 3, not by the source's capacity of 32.
    EXPECT_EQ(copy.GetCapacity(), 16);
}

TEST(C4DStringTest, NumbersAsText)
{
    struct Case {
        double value;
        int32_t digits, precision;
        bool exponent;
        char16_t fill;
        std::u16string text;
    };
    // A positive digits value is the width of the part before the point; the sign uses one place,
    // so -3.25 gives "-003.25". With -2, trailing zeros after the point go, and the point with
    // them, while 10 keeps its zero; in exponent form only the mantissa is trimmed. A value that
    // rounds to zero loses its minus sign. Precision -1 leaves the number of decimals to the
    // value.
    const std::vector<Case> cases = {
            {1.5, 0, 3, false, u'0', u"1.500"},      {1.5, -2, 3, false, u'0', u"1.5"},
            {2.0, -2, 3, false, u'0', u"2"},         {-0.0001, -2, 3, false, u'0', u"0"},
            {3.25, 4, 2, false, u'0', u"0003.25"},   {-3.25, 4, 2, false, u'0', u"-003.25"},
            {3.25, 4, 2, false, u' ', u"   3.25"},   {1.25, 0, -1, false, u'0', u"1.25"},
            {7.0, 0, 0, false, u'0', u"7"},          {10.0, -2, 3, false, u'0', u"10"},
            {1500.0, -2, 2, true, u'0', u"1.5E+03"}, {2.0, -2, 2, true, u'0', u"2E+00"},
            {-1.0, -1, 1, false, u'0', u"-1.0"},
    };
    for (const Case& c : cases) {
        const GeString s = GeString::FromFloat(c.value, c.digits, c.precision, c.exponent, c.fill);
        EXPECT_TRUE(Chars(s) == c.text) << c.value << " digits " << c.digits << " precision " << c.precision;
    }
    // The smallest integer is written as a subtraction because 2147483648 does not fit an int. Its
    // magnitude does not fit either, so the formatter cannot simply negate it.
    EXPECT_TRUE(Chars(GeString::FromInt(-2147483647 - 1)) == u"-2147483648");
    EXPECT_TRUE(Chars(GeString::FromInt(42)) == u"42");
}

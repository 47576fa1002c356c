// Value forms and text encoding of the document format.

#include "fxbase/application/XmlFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::FXBase::XmlFormat;

namespace {
// Works on its own copy, since both steps write into the buffer. Decoding can shorten the text
// without changing the string's size, so the result is cut at the terminator.
std::string DecodeString(std::string text)
{
    DecodeEntitiesInPlace(text.data());
    DecodeStringValueInPlace(text.data());
    return std::string(text.c_str());
}
} // namespace

TEST(XmlFormatTest, StringValuesKeepUtf8AndTurnLoneA2IntoQuotes)
{
    struct Case { const char* stored; const char* read; };
    const Case cases[] = {
        {"\xA2quoted\xA2", "\"quoted\""},
        {"cent \xC2\xA2", "cent \xC2\xA2"},                 // UTF-8 continuation byte stays
        {"\xE2\x82\xA2 x", "\xE2\x82\xA2 x"},               // three-byte sequence ending in 0xA2
        {"\xC3\x82\xA2", "\xC3\x82\""},                     // after a complete sequence: a quote
        {"\xC2", "\xC2"},                                   // truncated sequence at the end
        {"a &amp; b &lt;c&gt; &quot;d&quot; &#233; &#xE9;", "a & b <c> \"d\" \xC3\xA9 \xC3\xA9"},
        {"&bogus; &#; &#x110000; &", "&bogus; &#; &#x110000; &"},
    };
    // &#233; and &#xE9; name the same character and become the bytes C3 A9. 0x110000 is one past
    // the last Unicode code point, so that entity stays as written.
    for (const Case& c : cases) EXPECT_EQ(DecodeString(c.stored), c.read) << c.stored;
}

TEST(XmlFormatTest, EncodingRoundTrips)
{
    const std::string text = "say \"hi\" & <b> caf\xC3\xA9 \xC2\xA2";
    // Quotes become a lone A2, while the cent sign keeps its C2 lead byte; that byte lets the way
    // back tell the two apart.
    EXPECT_EQ(EncodeStringValue(text), "say \xA2hi\xA2 &amp; &lt;b&gt; caf\xC3\xA9 \xC2\xA2");
    EXPECT_EQ(DecodeString(EncodeStringValue(text)), text);
    // Escape writes quotes as an entity instead, and the same decoder reads both forms.
    EXPECT_EQ(Escape("a\"b&c"), "a&quot;b&amp;c");
    EXPECT_EQ(DecodeString(Escape("x<y>\"z\"")), "x<y>\"z\"");
}

TEST(XmlFormatTest, NumbersAndListsNeverReadPastTheirEntries)
{
    EXPECT_EQ(ReadInt("  -12abc"), -12);
    EXPECT_EQ(ReadInt("abc"), 0);
    // Too large a number stops at the limit instead of wrapping round.
    EXPECT_EQ(ReadInt("99999999999"), INT32_MAX);
    EXPECT_EQ(ReadInt(nullptr, 7), 7);
    float values[3] = {9, 9, 9};
    EXPECT_EQ(ReadRealList("1.5", values, 3), 1);
    // Entries without a number in the text keep their old value.
    EXPECT_EQ(values[1], 9.0f);
    EXPECT_EQ(ReadRealList("1,2,3,4,5", values, 3), 3);
    EXPECT_EQ(values[2], 3.0f);
    // The empty entry after the comma is not counted.
    EXPECT_EQ(ReadRealList("1,", values, 3), 1);
    int32_t rect[4] = {1, 2, 3, 4};
    EXPECT_FALSE(ReadRect("10 20 30", rect));
    // Three numbers are too few, and the rectangle is left untouched rather than half filled.
    EXPECT_EQ(rect[0], 1);
    EXPECT_TRUE(ReadRect("10 20 110 70", rect));
    EXPECT_EQ(rect[3], 70);
}

TEST(XmlFormatTest, ElementNamesWithoutRegardToCase)
{
    EXPECT_EQ(LookupElement("propertygroup"), Element::PropertyGroup);
    EXPECT_EQ(LookupElement("PRP"), Element::PRP);
    EXPECT_EQ(LookupElement("Unknown"), Element::None);
    // A name far longer than any element is simply unknown.
    EXPECT_EQ(LookupElement(std::string(200, 'a').c_str()), Element::None);
    EXPECT_TRUE(IsShortAlias(Element::CN));
    EXPECT_FALSE(IsShortAlias(Element::ChildNode));
}

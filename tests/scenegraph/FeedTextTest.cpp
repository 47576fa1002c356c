// Feed text helpers: UTF-8 decoding, HTML stripping, link and image
// extraction, clock texts, the random hash and cache file names.

#include "scenegraph/feeds/FeedText.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace Tessarine::Scenegraph;

TEST(FeedTextTest, DecodesUtf8IncludingFourByteSequences)
{
    // The byte order mark is dropped. The literal is split because a hex escape takes in all hex
    // digits that follow, and "abc" would become part of it.
    EXPECT_EQ(FeedText::DecodeUtf8("\xEF\xBB\xBF" "abc"), u"abc");
    EXPECT_EQ(FeedText::DecodeUtf8("caf\xC3\xA9"), u"caf\u00e9");
    EXPECT_EQ(FeedText::DecodeUtf8("\xE4\xB8\xAD"), u"\u4e2d");
    // U+1F600 becomes its surrogate pair.
    EXPECT_EQ(FeedText::DecodeUtf8("a\xF0\x9F\x98\x80" "b"), u"a\U0001F600b");
    // A four-byte form of a code point below U+10000 names nothing valid.
    EXPECT_EQ(FeedText::DecodeUtf8("\xF0\x80\x80\x41"), u"?A");
    // Stray continuation bytes give nothing; F8-FF give 0.
    EXPECT_EQ(FeedText::DecodeUtf8("a\x80\x81" "b"), u"ab");
    // The expected string is built by count, since a literal holding just a zero would be read as
    // empty.
    EXPECT_EQ(FeedText::DecodeUtf8("\xFF"), std::u16string(1, u'\0'));
    // Cut short by the end: the missing bytes read as 0, nothing past the end.
    EXPECT_EQ(FeedText::DecodeUtf8("\xE4\xB8"), std::u16string(1, char16_t(0x4E00)));
    EXPECT_EQ(FeedText::DecodeUtf8("\xF0\x9F"), u"\U0001F000");
}

TEST(FeedTextTest, StripHtmlRemovesTagsAndDecodesEntities)
{
    EXPECT_EQ(FeedText::StripHtml(u"<p>Hello &amp; <b>world</b></p>"), u"Hello & world");
    EXPECT_EQ(FeedText::StripHtml(u"a<br>b<BR>c"), u"a\nb\nc");
    // Entities are decoded once, so "&amp;lt;" ends as "&lt;". A "<tag>" that comes from entities
    // is text and is not stripped.
    EXPECT_EQ(FeedText::StripHtml(u"&lt;tag&gt; &amp;lt; x&nbsp;y"), u"<tag> &lt; x y");
}

TEST(FeedTextTest, AnUnclosedTagCutsOnlyItsOwnText)
{
    EXPECT_EQ(FeedText::StripHtml(u"before <img src=\"x"), u"before ");
    // The next text is not affected by the earlier unclosed tag.
    EXPECT_EQ(FeedText::StripHtml(u"keep this > and <i>that</i>"), u"keep this > and that");
}

TEST(FeedTextTest, ExtractsLinksAndImagesWithoutQueries)
{
    std::vector<std::u16string> links;
    std::vector<std::string> images;
    FeedText::ExtractLinksAndImages(
        u"<p>Hi</p><a href=\"http://h/one\">1</a><img src=\"http://h/p/a.jpg?size=2\"><br><img src=\"b.png\"/>"
        u"<img src=\"unterminated",
        links, images);
    // The image address loses its query from the "?" on, the relative one stays relative, and the
    // unterminated src adds no entry.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], u"http://h/one");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0], "http://h/p/a.jpg");
    EXPECT_EQ(images[1], "b.png");
}

TEST(FeedTextTest, HashIndexValues)
{
    EXPECT_EQ(FeedText::HashIndex(0), 155489619u);
    EXPECT_EQ(FeedText::HashIndex(1), 548517411u);
}

// The month counts from 0, so 4 is May. mktime reads the fields as local time, and tm_isdst of -1
// lets it work out daylight saving, so the tests do not depend on the time zone.
int32_t LocalEpoch(int month, int day, int hour, int minute)
{
    struct tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return int32_t(mktime(&t));
}

TEST(FeedTextTest, ClockTextIsAnHourEarlierAndWrapsAtMidnight)
{
    EXPECT_EQ(FeedText::FormatClockTime(LocalEpoch(4, 10, 10, 30)), "09:30");
    EXPECT_EQ(FeedText::FormatClockTime(LocalEpoch(4, 10, 0, 15)), "23:15");
    // The key is 4 * 31 + 10 = 134. Unlike the clock text, which goes back to 23:15, the date
    // stays on the 10th.
    EXPECT_EQ(FeedText::DateKey(LocalEpoch(4, 10, 0, 15)), 4 * 31 + 10);
}

TEST(FeedTextTest, CacheFileNamesAreSafeAndDistinct)
{
    const std::string plain = FeedText::CacheFileName("http://h/images/photo.jpg");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(plain.rfind("photo_", 0), 0u);
    EXPECT_EQ(plain.substr(plain.size() - 4), ".jpg");
    EXPECT_NE(plain, FeedText::CacheFileName("http://other/images/photo.jpg"));
    for (const char* url : {"http://h/..", "http://h/../../etc/passwd", "http://h/a\\..\\..\\b.png", "http://h/",
                            "..", "http://h/.hidden", "http://h/x%2F..%2Fy.gif"}) {
        const std::string name = FeedText::CacheFileName(url);
        EXPECT_FALSE(name.empty()) << url;
        EXPECT_EQ(name.find('/'), std::string::npos) << url;
        EXPECT_EQ(name.find('\\'), std::string::npos) << url;
        EXPECT_EQ(name.find(".."), std::string::npos) << url;
        // An empty name would not stop the loop, but name[0] is still defined then and reads as a
        // zero character.
        EXPECT_NE(name[0], '.') << url;
    }
    // The limit covers the whole name, however long the address is.
    EXPECT_LE(FeedText::CacheFileName("http://h/" + std::string(5000, 'x') + ".png").size(), 100u);
}

} // namespace

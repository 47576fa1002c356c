// The embedded server's request parser fed in pieces, its limits, and the
// server's text utilities.
#include "core/system/HttpRequest.h"
#include "support/HttpTestClient.h"

#include <gtest/gtest.h>

#include <string>

using Tessarine::Core::HttpRequest;

namespace {

// Drives the request parser directly from strings and reads the public fields it fills, so no
// server runs here. A request object keeps its parsing state between Parse calls, and IsComplete
// tells when it needs no more bytes. Feeding the whole text in one call gives the reference
// result, against which every two-piece split is compared. The later tests pin the size limits
// with their flags, the treatment of Content-Length, and the decoding and escaping helpers.
HttpRequest ParseWhole(const std::string& text, uint64_t maxBody = HttpRequest::kDefaultMaxBodyBytes)
{
    HttpRequest request(maxBody);
    request.Parse(text.data(), text.size());
    return request;
}

// Flattens the headers into one string, so a single comparison covers names, values and their
// order.
std::string Headers(const HttpRequest& request)
{
    std::string text;
    for (const auto& [name, value] : request.m_headers) text += name + "=" + value + ";";
    return text;
}

} // namespace

TEST(HttpRequestTest, AnyTwoPiecesParseLikeTheWhole)
{
    const std::string requests[] = {
            "GET /a%20b?x=1&y=%41 HTTP/1.1\r\nHost: here\r\nX-Long:   spaced value\r\n\r\n",
            "POST /form HTTP/1.1\r\nContent-Length: 7\r\nContent-Type: text/plain\r\n\r\nab&c=de",
            "PUT /zero HTTP/1.0\r\nContent-Length: 0\r\n\r\n",
    };
    for (const std::string& text : requests) {
        const HttpRequest whole = ParseWhole(text);
        ASSERT_TRUE(whole.IsComplete()) << text;
        // The cut runs from 1 to size - 1, so neither piece is empty. It also falls inside "%20",
        // between \r and \n, and within the body.
        for (size_t cut = 1; cut < text.size(); ++cut) {
            HttpRequest split;
            split.Parse(text.data(), cut);
            // Each sample ends exactly where its request ends, so every shorter prefix must still
            // be waiting.
            EXPECT_FALSE(split.IsComplete()) << "complete before byte " << cut << " of " << text;
            split.Parse(text.data() + cut, text.size() - cut);
            ASSERT_TRUE(split.IsComplete()) << cut;
            EXPECT_EQ(split.m_method, whole.m_method);
            EXPECT_EQ(split.m_rawPath, whole.m_rawPath);
            EXPECT_EQ(Headers(split), Headers(whole)) << cut;
            EXPECT_EQ(split.m_body, whole.m_body);
        }
    }
    const HttpRequest first = ParseWhole(requests[0]);
    // Decoding covers the query too: %20 becomes a space and %41 becomes A.
    EXPECT_EQ(first.m_decodedPath, "/a b?x=1&y=A");
    EXPECT_EQ(first.m_version, "HTTP/1.1");
    // Spaces before the value are dropped, those inside it stay.
    EXPECT_EQ(Headers(first), "Host=here;X-Long=spaced value;");
    // The lookup ignores case; the header was sent as X-Long.
    ASSERT_NE(first.FindHeader("x-long"), nullptr);
    EXPECT_EQ(ParseWhole(requests[1]).m_body, "ab&c=de");
}

TEST(HttpRequestTest, LimitsCutAndFlag)
{
    // A 70-character method keeps 63; a long version keeps 15.
    HttpRequest method = ParseWhole(std::string(70, 'M') + " / HTTP/1.1-and-more-text\r\n\r\n");
    EXPECT_TRUE(method.IsComplete());
    EXPECT_EQ(method.m_method, std::string(63, 'M'));
    EXPECT_TRUE(method.m_methodTruncated);
    EXPECT_EQ(method.m_version.size(), 15u);
    EXPECT_TRUE(method.m_versionTruncated);

    // The 65th header is dropped, the request still completes.
    std::string many = "GET / HTTP/1.1\r\n";
    // The names run from H0 to H64, so the one beyond the limit of 64 is H64.
    for (int i = 0; i < 65; ++i) many += "H" + std::to_string(i) + ": v\r\n";
    const HttpRequest headers = ParseWhole(many + "\r\n");
    EXPECT_TRUE(headers.IsComplete());
    EXPECT_EQ(headers.m_headers.size(), 64u);
    EXPECT_TRUE(headers.m_tooManyHeaders);
    EXPECT_EQ(headers.FindHeader("H64"), nullptr);

    // Header texts share 8,192 bytes.
    std::string big = "GET / HTTP/1.1\r\n";
    // Each header needs 4 + 3,000 characters plus 2 bytes, so two take 6,012 bytes and a third
    // would reach 9,018, past the shared pool.
    for (int i = 0; i < 4; ++i) big += "Big" + std::to_string(i) + ": " + std::string(3000, 'x') + "\r\n";
    const HttpRequest pool = ParseWhole(big + "\r\n");
    EXPECT_TRUE(pool.IsComplete());
    EXPECT_TRUE(pool.m_headerPoolExhausted);
    size_t stored = 0;
    // The 2 charges one byte beyond the characters for the name and one for the value.
    for (const auto& [name, value] : pool.m_headers) stored += name.size() + value.size() + 2;
    EXPECT_LE(stored, HttpRequest::kHeaderPoolBytes);

    // A long path keeps 1,023 characters.
    const HttpRequest path = ParseWhole("GET /" + std::string(2000, 'p') + " HTTP/1.1\r\n\r\n");
    // The slash counts among the kept characters, leaving 1,022 of the 2,000 letters.
    EXPECT_EQ(path.m_rawPath.size(), 1023u);
    EXPECT_TRUE(path.m_pathTruncated);
}

TEST(HttpRequestTest, ContentLengthDecidesTheBody)
{
    struct Case {
        const char* length;
        bool complete;
        bool tooLarge;
        size_t body;
    };
    // Negative and unreadable lengths count as no body. 65536 is exactly the limit, so the parser
    // keeps waiting with 4 bytes in hand. 65537 is one too many and completes at once with nothing
    // stored. The twenty nines exceed 64 bits and must be flagged too, not wrap to a small length.
    const Case cases[] = {
            {"0", true, false, 0},       {"-5", true, false, 0},      {"junk", true, false, 0},
            {"4", true, false, 4},       {"65536", false, false, 4},  {"65537", true, true, 0},
            {"134217729", true, true, 0}, {"99999999999999999999", true, true, 0},
    };
    for (const Case& c : cases) {
        const HttpRequest request =
                ParseWhole(std::string("POST / HTTP/1.1\r\nContent-Length: ") + c.length + "\r\n\r\nbody");
        EXPECT_EQ(request.IsComplete(), c.complete) << c.length;
        EXPECT_EQ(request.m_bodyTooLarge, c.tooLarge) << c.length;
        EXPECT_EQ(request.m_body.size(), c.body) << c.length;
        // Never more than the limit is set aside for a body.
        EXPECT_LE(request.m_body.capacity(), HttpRequest::kDefaultMaxBodyBytes + 64) << c.length;
    }
    // Bytes after a complete request are flagged.
    const HttpRequest extra = ParseWhole("POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nabcd");
    EXPECT_EQ(extra.m_body, "ab");
    EXPECT_TRUE(extra.m_bodyTruncated);
}

TEST(HttpRequestTest, TextUtilities)
{
    using namespace Tessarine::Core;
    EXPECT_EQ(UrlDecode("a+b%2Fc%2fd", 1024, false), "a b/c/d");
    // A broken escape disappears: "%zz" is dropped whole and so is the unfinished "%4" at the end.
    EXPECT_EQ(UrlDecode("x%zzy%4", 1024, false), "xy");
    // With the last argument true, decoding stops at the first "&".
    EXPECT_EQ(UrlDecode("a&b", 1024, true), "a");
    // A limit of 4 yields three characters, so the limit is one more than the longest result.
    EXPECT_EQ(UrlDecode("abcdef", 4, false), "abc");
    // The underscore is escaped while "-", "." and "/" pass, and hex digits come out in lower
    // case.
    EXPECT_EQ(UrlEncodePath("a b-c.d/e_f\xff"), "a%20b-c.d/e%5ff%ff");
    EXPECT_EQ(HtmlEscape("<a href=\"x\">'&' b</a>"),
              "&lt;a&nbsp;href=&quot;x&quot;&gt;&#039;&amp;&#039;&nbsp;b&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape(""), "");

    // Whole names only: "id" is not found inside "boothid".
    EXPECT_EQ(GetParameter("/page?boothid=9&id=4", "id"), "4");
    EXPECT_EQ(GetParameter("/page?boothid=9", "id", "none"), "none");
    // The value is cut at "&" before it is decoded, so an escaped %26 stays part of it.
    EXPECT_EQ(GetParameter("/c?uid=a%26b&value=1%2C2+3", "uid"), "a&b");
    EXPECT_EQ(GetParameter("/c?uid=a%26b&value=1%2C2+3", "value"), "1,2 3");
    // A name present without "=" has an empty value; the fallback is for absent names only.
    EXPECT_EQ(GetParameter("x=1&flag&y=2", "flag", "fallback"), "");
    // Without a "?" the whole text is searched as parameters.
    EXPECT_EQ(GetParameter("x=1&y=2", "y"), "2");
}

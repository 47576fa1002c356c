/*
 * Turns raw feed bytes into display text, links, clock texts, date keys and cache file names. A
 * description is decoded first, then searched for links and images, and only then stripped,
 * because stripping removes the tags that hold the addresses. The functions keep no state between
 * calls; random drawing advances a counter that the caller owns.
 */
#include "scenegraph/feeds/FeedText.h"

#include "core/system/StringUtils.h"

#include <ctime>

namespace Tessarine::Scenegraph::FeedText {

std::u16string DecodeUtf8(const std::string& bytes)
{
    const size_t n = bytes.size();
    // Reading past the end gives 0, so the branches below need no length checks. The cast to
    // uint8_t keeps bytes from 0x80 up from turning negative.
    auto at = [&](size_t i) -> uint32_t { return i < n ? uint8_t(bytes[i]) : 0u; };
    size_t i = 0;
    if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        i = 3;
    std::u16string out;
    out.reserve(n);
    // The loop steps one byte even after a longer sequence; its continuation bytes are then passed
    // over by the empty branch below.
    for (; i < n; ++i) {
        const uint32_t b = at(i);
        if (b < 0x80) {
            out.push_back(char16_t(b));
        } else if (b < 0xC0) {
            // A continuation byte on its own gives nothing.
        } else if (b < 0xE0) {
            out.push_back(char16_t(((b & 0x1F) << 6) | (at(i + 1) & 0x3F)));
        } else if (b < 0xF0) {
            // For example E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
            out.push_back(char16_t(((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F)));
        } else if (b < 0xF8) {
            const uint32_t cp = ((b & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) |
                                (at(i + 3) & 0x3F);
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                // U+1F600 leaves v = 0xF600, which splits into the pair D83D DE00.
                const uint32_t v = cp - 0x10000;
                out.push_back(char16_t(0xD800 + (v >> 10)));
                out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
            } else {
                out.push_back(u'?');
            }
        } else {
            out.push_back(char16_t(0));
        }
    }
    return out;
}

void ReplaceAll(std::u16string& text, const std::u16string& pattern, const std::u16string& replacement)
{
    // An empty pattern is found at every position, and the loop below would not end.
    if (pattern.empty())
        return;
    size_t p = 0;
    while ((p = text.find(pattern, p)) != std::u16string::npos) {
        text.replace(p, pattern.size(), replacement);
        // Stepping over the inserted text keeps it from being searched again, so replacing "a" by
        // "aa" comes to an end.
        p += replacement.size();
    }
}

std::u16string StripHtml(const std::u16string& input)
{
    std::u16string text = input;
    ReplaceAll(text, u"<br>", u"\n");
    ReplaceAll(text, u"<BR>", u"\n");
    for (;;) {
        const size_t open = text.find(u'<');
        if (open == std::u16string::npos)
            break;
        const size_t close = text.find(u'>', open);
        if (close == std::u16string::npos) {
            text.erase(open);
            break;
        }
        text.erase(open, close - open + 1);
    }
    // Entities are decoded after the tags are gone, so "&lt;b&gt;" survives as the text "<b>".
    // With &amp; after &lt;, "&amp;lt;" becomes "&lt;" and is not decoded twice.
    ReplaceAll(text, u"&lt;", u"<");
    ReplaceAll(text, u"&gt;", u">");
    ReplaceAll(text, u"&amp;", u"&");
    ReplaceAll(text, u"&nbsp;", u" ");
    return text;
}

namespace {

// The text from start up to the next double quote; empty when there is none.
bool QuotedFrom(const std::u16string& text, size_t start, std::u16string& out)
{
    // Callers add a fixed offset to a found position, which can lead past the end of the text.
    if (start > text.size())
        return false;
    const size_t end = text.find(u'"', start);
    if (end == std::u16string::npos)
        return false;
    out = text.substr(start, end - start);
    return true;
}

} // namespace

void ExtractLinksAndImages(const std::u16string& input, std::vector<std::u16string>& links,
                           std::vector<std::string>& images)
{
    std::u16string text = input;
    ReplaceAll(text, u"<br>", u"\n");
    ReplaceAll(text, u"<BR>", u"\n");
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'<')
            continue;
        const size_t nameStart = i + 1;
        size_t j = nameStart;
        while (j < text.size() && text[j] != u' ' && text[j] != u'>')
            ++j;
        // A "<" followed directly by a space, ">" or the end of the text names no tag.
        if (j == nameStart)
            continue;
        const std::u16string name = text.substr(nameStart, j - nameStart);
        if (name[0] != u'/') {
            std::u16string value;
            if (name == u"a") {
                const size_t f = text.find(u"href", j);
                // The offset 6 passes over href=" and the 5 below over src=", so the value is
                // expected in double quotes directly after the equals sign.
                if (f != std::u16string::npos && QuotedFrom(text, f + 6, value))
                    links.push_back(value);
            } else if (name == u"img") {
                const size_t g = text.find(u"src", j);
                if (g != std::u16string::npos && QuotedFrom(text, g + 5, value)) {
                    const size_t query = value.find(u'?');
                    if (query != std::u16string::npos)
                        value.erase(query);
                    std::string url;
                    for (const char16_t c : value)
                        url.push_back(char(c & 0xFF));
                    images.push_back(url);
                }
            }
        }
        i = j - 1; // the loop steps to j
    }
}

namespace {

bool LocalTime(int32_t epoch, struct tm& out)
{
    // The epoch is read as unsigned: 3000000000 is stored as -1294967296 and comes back here as
    // 3000000000. localtime_r fills the caller's struct, so concurrent calls do not share a
    // result.
    const time_t t = time_t(int64_t(uint32_t(epoch)));
    return localtime_r(&t, &out) != nullptr;
}

} // namespace

std::string FormatClockTime(int32_t epoch)
{
    struct tm local {};
    if (!LocalTime(epoch, local))
        return std::string();
    // Adding 23 rather than subtracting 1 keeps the hour from going negative: 14 gives 13, and 0
    // gives 23.
    local.tm_hour = (local.tm_hour + 23) % 24;
    char buffer[16];
    const size_t n = strftime(buffer, sizeof(buffer), "%H:%M", &local);
    return std::string(buffer, n);
}

int32_t DateKey(int32_t epoch)
{
    struct tm local {};
    if (!LocalTime(epoch, local))
        return 0;
    // The factor 31 keeps days apart: 31 January is 31 and 1 February is 32. The year is not part
    // of the key. FeedClock::DateKey has to use the same formula, since the two are compared.
    return local.tm_mon * 31 + local.tm_mday;
}

uint32_t HashIndex(uint32_t x)
{
    // Unsigned arithmetic wraps, so the result depends on x alone and the same counter start
    // repeats the same draws.
    uint32_t h = (x ^ 0xbc602fu) * 0x9e3779b9u;
    h = h ^ (h >> 26) ^ (h << 6);
    h = h * 0x9e3779b9u;
    return h + ((h >> 12) ^ (h << 5));
}

int32_t DrawIndex(uint32_t& counter, int32_t count, int32_t avoid)
{
    constexpr int32_t kMaxDraws = 1000;
    // Starting at avoid makes the loop draw at least once. With a count of 1 and avoid 0 no draw
    // can differ, so the limit ends the loop and 0 is returned.
    int32_t r = avoid;
    for (int32_t i = 0; i < kMaxDraws && r == avoid; ++i)
        r = int32_t(HashIndex(counter++) % uint32_t(count));
    return r;
}

std::string CacheFileName(const std::string& url)
{
    // These limits bound the whole name at 64 + 1 + 16 + 1 + 8 = 90 characters.
    constexpr size_t kMaxStem = 64;
    constexpr size_t kMaxExtension = 8;
    const size_t slash = url.find_last_of('/');
    const std::string token = slash == std::string::npos ? url : url.substr(slash + 1);

    auto safe = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    };
    std::string stem, extension;
    const size_t dot = token.find_last_of('.');
    // "pic.final.JPG" splits at its last dot into the stem "pic.final", written as "pic_final",
    // and the extension "JPG". Unsafe characters become "_" in the stem but are dropped from the
    // extension, so "jpg?w=1" gives "jpgw1".
    const std::string rawStem = dot == std::string::npos ? token : token.substr(0, dot);
    if (dot != std::string::npos) {
        for (size_t i = dot + 1; i < token.size() && extension.size() < kMaxExtension; ++i)
            if (safe(token[i]))
                extension.push_back(token[i]);
    }
    for (const char c : rawStem) {
        if (stem.size() >= kMaxStem)
            break;
        stem.push_back(safe(c) ? c : '_');
    }
    // 64-bit FNV-1a of the whole URL keeps different URLs with the same
    // last token apart.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : url) {
        hash ^= uint8_t(c);
        hash *= 0x100000001b3ull;
    }
    std::string name = stem.empty() ? "image" : stem;
    // CacheImage finds earlier downloads by this name alone, so a change to its form makes it
    // fetch every image again.
    name += Core::FormatString("_%016llx", static_cast<unsigned long long>(hash));
    if (!extension.empty())
        name += "." + extension;
    return name;
}

} // namespace Tessarine::Scenegraph::FeedText

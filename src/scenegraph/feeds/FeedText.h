#pragma once
// Text helpers of the feed nodes: UTF-8 decoding into wide text, HTML tag
// stripping, link and image extraction from item descriptions, clock texts
// and keys of item times, the hash that draws random items, and the names of
// cached image files.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Scenegraph::FeedText {

// A leading byte-order mark is skipped. Two- and three-byte sequences give
// one unit, four-byte sequences a surrogate pair (or "?" when they name no
// code point above U+FFFF); continuation bytes give nothing, bytes F8-FF the
// unit 0, and a sequence cut short by the end reads its missing bytes as 0.
std::u16string DecodeUtf8(const std::string& bytes);

// Replaces every occurrence, continuing after each replacement.
void ReplaceAll(std::u16string& text, const std::u16string& pattern, const std::u16string& replacement);

// "<br>" and "<BR>" become line breaks; tags are removed (an unclosed tag
// at the end cuts the text there, and affects no other text); then the
// entities &lt; &gt; &amp; &nbsp; are decoded, in that order.
std::u16string StripHtml(const std::u16string& text);

// href targets of <a> tags, and src addresses of <img> tags cut at their
// first "?" and narrowed to bytes.
void ExtractLinksAndImages(const std::u16string& text, std::vector<std::u16string>& links,
                           std::vector<std::string>& images);

// Local "%H:%M" one hour before the epoch's local hour (hour 0 gives 23);
// empty when the time cannot be broken down.
std::string FormatClockTime(int32_t epoch);
// Local month index (0-11) x 31 + day of the month; 0 when the time cannot
// be broken down.
int32_t DateKey(int32_t epoch);

uint32_t HashIndex(uint32_t x);
// A random index below count (count > 0) other than avoid, drawn with
// HashIndex of the counter, which advances once per draw; gives up after a
// bounded number of draws.
int32_t DrawIndex(uint32_t& counter, int32_t count, int32_t avoid);

// The cache file name of an image URL: its last "/"-separated token made
// safe (letters, digits, '-', '_' and inner dots only, no leading dot,
// bounded length), followed by a hash of the whole URL, then the token's
// extension. Never empty, never a path.
std::string CacheFileName(const std::string& url);

} // namespace Tessarine::Scenegraph::FeedText

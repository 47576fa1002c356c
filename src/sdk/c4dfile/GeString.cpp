/*
 * Implements a string of 16-bit characters with its own buffer, and its conversion to and from
 * several 8-bit encodings, numbers and substrings. Text comes in through DecodeStep, one character
 * at a time, and goes out through GetCString, both using one pair of code page tables. Length is
 * tracked separately from capacity, and a capacity of 0 means that there is no buffer to free.
 * Copying, assigning and cutting all go through Insert, which leaves the string unchanged when
 * memory runs out, so callers that need to know must compare lengths.
 */
#include "sdk/c4dfile/GeString.h"

#include "sdk/c4dfile/ValueSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tessarine::c4dfile {

namespace {

constexpr char16_t kUnderscore = u'_';

// Windows-1252; the five bytes it leaves undefined (and byte 0) map to 0.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
                                                    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178};

// Both directions of the code page, with 0 meaning no mapping. Only the entries for single bytes
// are filled; for example byte 0x80 and character 0x20AC point at each other.
struct CodePageTables {
    std::array<char16_t, 65536> codeToChar{};
    std::array<std::uint16_t, 65536> charToCode{};

    CodePageTables()
    {
        for (int b = 0; b < 256; ++b) {
            char16_t c = (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
            codeToChar[b] = c;
            // Skipping 0 keeps charToCode[0] at 0, so the undefined bytes do not claim that entry.
            if (c != 0) charToCode[c] = static_cast<std::uint16_t>(b);
        }
    }
};

const CodePageTables& Tables()
{
    // Built on first use, so strings created by other static initialisers find the tables ready.
    static const CodePageTables tables;
    return tables;
}

// Filled at start-up, before any conversion.
[[maybe_unused]] const CodePageTables& g_tablesAtStartup = Tables();

// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32. The sum is taken in 64 bits so
// that adding 15 cannot overflow.
std::int32_t RoundCapacity(std::int32_t n)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(n) + 15) / 16 * 16);
}

// Four bytes read as a base-16 number by the C library; true when all four
// were consumed.
bool ParseHex4(const char* text, char16_t& out)
{
    char digits[5] = {text[0], text[1], text[2], text[3], 0};
    char* end = nullptr;
    // strtoul also accepts leading blanks, so two blanks followed by 41 give 0x41.
    unsigned long value = std::strtoul(digits, &end, 16);
    if (end != digits + 4) return false;
    out = static_cast<char16_t>(value);
    return true;
}

// Decodes one character of 8-bit text at position p; `used` gets the bytes
// it took.
char16_t DecodeStep(const unsigned char* text, std::int64_t p, std::int64_t len, std::int32_t encoding,
                    std::int32_t& used)
{
    // The result is never 0: characters that would be 0 become an underscore or, in the code page,
    // 1. Both passes of SetCString rely on used being at least 1 to move forward.
    const unsigned char b = text[p];
    used = 1;
    if (encoding == EncodingUtf8) {
        char16_t c = kUnderscore;
        if (b <= 0x7F) {
            c = b;
        } else if (b <= 0xBF) {
            c = kUnderscore;
        } else if (b <= 0xDF) {
            // A sequence cut off by the end of the text gives an underscore and takes one byte, so
            // the bytes after it are decoded on their own.
            if (p + 1 < len) {
                c = static_cast<char16_t>(((b & 0x1F) << 6) | (text[p + 1] & 0x3F));
                used = 2;
            }
        } else if (b <= 0xEF) {
            if (p + 2 < len) {
                // This one sequence becomes a line feed instead of character 0x2013.
                if (b == 0xE2 && text[p + 1] == 0x80 && text[p + 2] == 0x93) c = 10;
                else c = static_cast<char16_t>(((b & 0x0F) << 12) | ((text[p + 1] & 0x3F) << 6) | (text[p + 2] & 0x3F));
                used = 3;
            }
        } else {
            // Characters beyond 16 bits do not fit, so the whole sequence is skipped and yields a
            // single underscore.
            const std::int32_t n = b <= 0xF7 ? 4 : b <= 0xFB ? 5 : b <= 0xFD ? 6 : 7;
            if (p + n - 1 < len) used = n;
        }
        return c == 0 ? kUnderscore : c;
    }
    const char* chars = reinterpret_cast<const char*>(text);
    // The six-byte escape, a backslash, u and four digits, is recognised in every encoding except
    // UTF-8. If the digits do not parse, the backslash is treated as an ordinary byte.
    if (b == '\\' && p + 5 < len && text[p + 1] == 'u') {
        char16_t c = 0;
        if (ParseHex4(chars + p + 2, c)) {
            used = 6;
            return c == 0 ? kUnderscore : c;
        }
    }
    if (encoding == EncodingEntityEscaped && b == '&' && p + 7 < len && text[p + 1] == '#' && text[p + 2] == 'x'
        && text[p + 7] == ';') {
        char16_t c = 0;
        if (ParseHex4(chars + p + 3, c)) {
            used = 8;
            return c == 0 ? kUnderscore : c;
        }
    }
    if (encoding == EncodingSevenBit) return (b != 0 && b < 127) ? static_cast<char16_t>(b) : kUnderscore;
    const CodePageTables& tables = Tables();
    char16_t c = tables.codeToChar[b];
    if (c != 0) return c;
    // A byte without a mapping is tried as the first half of a two-byte code, whose table index is
    // first * 256 + second.
    if (p + 1 < len) {
        char16_t two = tables.codeToChar[static_cast<std::size_t>(b) * 256 + text[p + 1]];
        if (two != 0) {
            used = 2;
            return two;
        }
    }
    return 1;
}

// Writes the 4-digit upper-case hex of a character (printf's "%4X" with
// blanks as "0").
void WriteHex4(char* out, char16_t c)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[(c >> 12) & 0xF];
    out[1] = kDigits[(c >> 8) & 0xF];
    out[2] = kDigits[(c >> 4) & 0xF];
    out[3] = kDigits[c & 0xF];
}

// Upper case lies 32 below for a to z and for 228, 246 and 252, which become 196, 214 and 220.
// Other accented letters stay as they are, so CompareNoCase still tells 233 from 201.
char16_t FoldCase(char16_t c)
{
    if ((c >= 97 && c <= 122) || c == 228 || c == 246 || c == 252) return static_cast<char16_t>(c - 32);
    return c;
}

// Returns the difference of the first unequal characters after folding. If one string is a prefix
// of the other, the next character of the longer one decides: "abc" against "ab" gives 99, and the
// reverse gives -99.
template <class Fold>
std::int32_t CompareWith(const GeString& a, const GeString& b, Fold fold)
{
    const std::int32_t n = a.GetLength();
    const std::int32_t m = b.GetLength();
    if (n == 0) return m == 0 ? 0 : -static_cast<std::int32_t>(fold(b.GetChar(0)));
    if (m == 0) return fold(a.GetChar(0));
    const std::int32_t common = n < m ? n : m;
    for (std::int32_t i = 0; i < common; ++i) {
        const char16_t x = fold(a.GetChar(i));
        const char16_t y = fold(b.GetChar(i));
        if (x != y) return static_cast<std::int32_t>(x) - static_cast<std::int32_t>(y);
    }
    if (n == m) return 0;
    if (n > m) return fold(a.GetChar(m));
    return -static_cast<std::int32_t>(fold(b.GetChar(n)));
}

} // namespace

// Every 16-bit value is a valid index into the 65536 entries, so neither lookup needs a range
// check.
char16_t CodePageToChar(std::uint16_t code) { return Tables().codeToChar[code]; }

std::uint16_t CharToCodePage(char16_t c) { return Tables().charToCode[c]; }

// The two -1 arguments select the whole source.
GeString::GeString(const GeString& source) { Insert(0, source, -1, -1); }

// The source is left empty with capacity 0, so its destructor frees nothing.
GeString::GeString(GeString&& source) noexcept
    : capacity(std::exchange(source.capacity, 0))
    , length(std::exchange(source.length, 0))
    , chars(std::exchange(source.chars, nullptr))
{
}

GeString::GeString(const char* text, std::int32_t encoding) { SetCString(text, -1, encoding); }

GeString::GeString(const char16_t* text, std::int32_t count) { SetUtf16(text, count); }

GeString::~GeString() { Release(); }

GeString& GeString::operator=(GeString&& source) noexcept
{
    if (this != &source) {
        Release();
        capacity = std::exchange(source.capacity, 0);
        length = std::exchange(source.length, 0);
        chars = std::exchange(source.chars, nullptr);
    }
    return *this;
}

void GeString::Release()
{
    if (capacity != 0) detail::ValueFree(chars);
    chars = nullptr;
    capacity = 0;
    length = 0;
}

void GeString::Assign(const GeString& source)
{
    if (&source == this) return;
    // Only the length is reset: the buffer is reused if it is large enough, and Reserve has no old
    // characters to carry over.
    length = 0;
    Insert(0, source, -1, -1);
}

// Reports no failure: if the allocation fails, the old buffer and contents remain, and the caller
// has to check capacity.
void GeString::Reserve(std::int32_t n)
{
    if (n <= capacity) return;
    const std::int32_t rounded = RoundCapacity(n);
    if (rounded == 0) return;
    auto* fresh = static_cast<char16_t*>(detail::ValueAllocClear(static_cast<std::int64_t>(rounded) * 2));
    if (!fresh) return;
    if (length > 0 && chars) std::memcpy(fresh, chars, static_cast<std::size_t>(length) * 2);
    if (capacity != 0) detail::ValueFree(chars);
    chars = fresh;
    capacity = rounded;
}

// Gives the string room for exactly n characters without keeping its
// contents; on failure the string is empty with no buffer.
bool GeString::SizeForOverwrite(std::int32_t n)
{
    if (n < 0) n = 0;
    // The existing buffer still holds its old characters here, so the caller must write all n of
    // them.
    if (n <= capacity) {
        length = n;
        return true;
    }
    Release();
    const std::int32_t rounded = RoundCapacity(n);
    chars = static_cast<char16_t*>(detail::ValueAllocClear(static_cast<std::int64_t>(rounded) * 2));
    if (!chars) return false;
    capacity = rounded;
    length = n;
    return true;
}

// Fills the whole string, not just the added part; nothing of the earlier contents survives.
void GeString::SetLength(std::int32_t n, char16_t fill)
{
    if (!SizeForOverwrite(n)) return;
    for (std::int32_t i = 0; i < length; ++i) chars[i] = fill;
}

void GeString::SetUtf16(const char16_t* text, std::int32_t count)
{
    // A null pointer leaves the string unchanged, while a negative count other than -1 empties it.
    if (!text) return;
    if (count == -1) {
        count = 0;
        while (text[count] != 0) ++count;
    }
    if (count < 0) count = 0;
    if (!SizeForOverwrite(count)) return;
    // memmove, because the text may lie in this string's own buffer when that buffer was large
    // enough to keep.
    if (count > 0) std::memmove(chars, text, static_cast<std::size_t>(count) * 2);
}

std::int32_t GeString::SetCString(const char* text, std::int32_t textLength, std::int32_t encoding)
{
    if (!text || textLength == 0) {
        length = 0;
        return 0;
    }
    const std::int64_t len = textLength < 0 ? static_cast<std::int64_t>(std::strlen(text)) : textLength;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::int64_t count = 0;
    // The first pass only counts characters, so that the buffer can be sized once; the second
    // decodes again and stores them. Both must call DecodeStep with the same arguments, or the
    // count would not match.
    for (std::int64_t p = 0; p < len;) {
        std::int32_t used = 1;
        DecodeStep(bytes, p, len, encoding, used);
        p += used;
        ++count;
    }
    // 0x7FFFFFF0 is the largest multiple of 16 that fits in 32 signed bits, so RoundCapacity
    // cannot overflow.
    if (count > 0x7FFFFFF0) count = 0x7FFFFFF0;
    if (!SizeForOverwrite(static_cast<std::int32_t>(count))) return 0;
    std::int32_t i = 0;
    for (std::int64_t p = 0; p < len && i < length;) {
        std::int32_t used = 1;
        chars[i++] = DecodeStep(bytes, p, len, encoding, used);
        p += used;
    }
    return length;
}

// size includes the terminator, the returned count does not. A character too long for the
// remaining room is replaced by an underscore or, in UTF-8, left out, and the loop goes on with
// the next one. With a size of 3, character 0x20AC followed by A therefore gives just "A" in
// UTF-8.
std::int32_t GeString::GetCString(char* buffer, std::int32_t size, std::int32_t encoding) const
{
    if (!buffer || size <= 0) return 0;
    const std::int32_t room = size - 1;
    std::int32_t out = 0;
    const CodePageTables& tables = Tables();
    for (std::int32_t i = 0; i < length && out < room; ++i) {
        const char16_t c = chars[i];
        switch (encoding) {
        case EncodingCodePage: {
            const std::uint16_t k = tables.charToCode[c];
            if (k >= 256) {
                if (out + 2 <= room) {
                    buffer[out++] = static_cast<char>(k >> 8);
                    buffer[out++] = static_cast<char>(k & 0xFF);
                } else {
                    buffer[out++] = '_';
                }
            } else {
                buffer[out++] = k == 0 ? '_' : static_cast<char>(k);
            }
            break;
        }
        case EncodingSevenBit:
            buffer[out++] = c < 128 ? static_cast<char>(c) : '_';
            break;
        case EncodingEscaped:
        case EncodingEntityEscaped: {
            if (c == 0) {
                buffer[out++] = '_';
            } else if (c <= 127) {
                buffer[out++] = static_cast<char>(c);
            } else {
                const bool entity = encoding == EncodingEntityEscaped;
                // The full width of the escape, which has to match what DecodeStep expects:
                // character 0xE9 becomes &#x00E9; with 8 bytes, or the backslash form with 6.
                const std::int32_t need = entity ? 8 : 6;
                if (out + need <= room) {
                    if (entity) {
                        buffer[out++] = '&';
                        buffer[out++] = '#';
                        buffer[out++] = 'x';
                    } else {
                        buffer[out++] = '\\';
                        buffer[out++] = 'u';
                    }
                    WriteHex4(buffer + out, c);
                    out += 4;
                    if (entity) buffer[out++] = ';';
                } else {
                    buffer[out++] = '_';
                }
            }
            break;
        }
        case EncodingUtf8: {
            if (c < 0x80) {
                buffer[out++] = static_cast<char>(c);
            } else if (c < 0x800) {
                if (out + 2 <= room) {
                    buffer[out++] = static_cast<char>(0xC0 | (c >> 6));
                    buffer[out++] = static_cast<char>(0x80 | (c & 0x3F));
                }
            } else if (out + 3 <= room) {
                buffer[out++] = static_cast<char>(0xE0 | (c >> 12));
                buffer[out++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                buffer[out++] = static_cast<char>(0x80 | (c & 0x3F));
            }
            break;
        }
        default: {
            const std::uint16_t k = tables.charToCode[c];
            buffer[out++] = (k >= 1 && k <= 255) ? static_cast<char>(k) : '_';
            break;
        }
        }
    }
    // out never exceeds size - 1, so there is always a place for the terminator.
    buffer[out] = 0;
    return out;
}

// Must agree with what GetCString writes when it has enough room, because callers size their
// buffers by it. The terminator is not counted.
std::int32_t GeString::GetCStringLength(std::int32_t encoding) const
{
    std::int64_t total = 0;
    switch (encoding) {
    case EncodingCodePage:
        for (std::int32_t i = 0; i < length; ++i) total += Tables().charToCode[chars[i]] >= 256 ? 2 : 1;
        break;
    case EncodingEscaped:
    case EncodingEntityEscaped:
        total = length;
        // One byte per character is already in the total, so an escape adds 5 to make 6, or 7 to
        // make 8.
        for (std::int32_t i = 0; i < length; ++i)
            if (chars[i] > 127) total += encoding == EncodingEscaped ? 5 : 7;
        break;
    case EncodingUtf8:
        for (std::int32_t i = 0; i < length; ++i) total += chars[i] < 0x80 ? 1 : chars[i] < 0x800 ? 2 : 3;
        break;
    default:
        total = length;
        break;
    }
    return total > 0x7FFFFFF0 ? 0x7FFFFFF0 : static_cast<std::int32_t>(total);
}

// Returns null for an empty string as well as for a failed allocation. The buffer belongs to the
// caller.
char* GeString::GetCStringCopy(std::int32_t encoding) const
{
    if (!HasContent()) return nullptr;
    const std::int32_t bytes = GetCStringLength(encoding);
    if (bytes <= 0) return nullptr;
    auto* copy = static_cast<char*>(detail::ValueAllocClear(static_cast<std::int64_t>(bytes) + 2));
    if (!copy) return nullptr;
    GetCString(copy, bytes + 1, encoding);
    return copy;
}

// Inserts the characters from start up to but not including end; a negative end, or one past the
// source, means its length. A position outside the string or an empty range changes nothing.
void GeString::Insert(std::int32_t position, const GeString& source, std::int32_t start, std::int32_t end)
{
    if (start < 0) start = 0;
    if (end < 0 || end > source.length) end = source.length;
    if (position < 0 || position > length || !source.HasContent() || start >= end) return;
    const std::int32_t count = end - start;
    if (static_cast<std::int64_t>(length) + count > 0x7FFFFFF0) return;
    // The source may be this string: keep its characters before growing.
    if (&source == this) {
        GeString copy(source.chars + start, count);
        // The copy comes out shorter if its allocation failed; nothing is inserted then.
        if (copy.length != count) return;
        Insert(position, copy, 0, count);
        return;
    }
    Reserve(length + count);
    if (capacity < length + count) return;
    // The tail moves first, or the new characters would overwrite it. Inserting "cd" at 2 into
    // "abef" shifts "ef" to index 4 and then fills 2 and 3.
    std::memmove(chars + position + count, chars + position, static_cast<std::size_t>(length - position) * 2);
    std::memcpy(chars + position, source.chars + start, static_cast<std::size_t>(count) * 2);
    length += count;
}

GeString GeString::Concat(const GeString& first, const GeString& second)
{
    GeString result(first);
    result.Append(second);
    return result;
}

void GeString::Delete(std::int32_t position, std::int32_t count)
{
    if (!chars || position < 0 || position >= length || count <= 0) return;
    // A count past the end is cut back to the characters that remain. The capacity does not
    // shrink.
    if (count > length - position) count = length - position;
    std::memmove(chars + position, chars + position + count, static_cast<std::size_t>(length - position - count) * 2);
    length -= count;
}

GeString GeString::SubString(std::int32_t position, std::int32_t count) const
{
    GeString result;
    if (position < 0 || position > length || count <= 0) return result;
    // Comparing against length - position avoids adding position and count when the sum could
    // overflow.
    result.Insert(0, *this, position, count > length - position ? length : position + count);
    return result;
}

// Removes character 32 only, not tabs. A string of nothing but blanks ends with last at -1 and
// yields an empty one.
GeString GeString::TrimTrailingSpaces() const
{
    std::int32_t last = length - 1;
    while (last >= 0 && chars[last] == 32) --last;
    if (last == length - 1) return *this;
    return SubString(0, last + 1);
}

bool GeString::FindFirst(const GeString& needle, std::int32_t* position, std::int32_t start) const
{
    if (position) *position = -1;
    const std::int32_t m = needle.length;
    const std::int32_t l = length;
    // An empty needle is never found.
    if (m <= 0 || start < 0 || start >= l || l - start < m) return false;
    for (std::int32_t a = start; a <= l - m; ++a) {
        if (std::memcmp(chars + a, needle.chars, static_cast<std::size_t>(m) * 2) == 0) {
            if (position) *position = a;
            return true;
        }
    }
    return false;
}

std::int32_t GeString::Compare(const GeString& other) const
{
    return CompareWith(*this, other, [](char16_t c) { return c; });
}

std::int32_t GeString::CompareNoCase(const GeString& other) const { return CompareWith(*this, other, FoldCase); }

GeString GeString::FromInt(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return GeString(text, EncodingCodePage);
}

// digits is the number of places before the decimal point, including the sign, and fill replaces
// the blanks in front. A value of -3.14 with 5 digits, precision 2 and fill 0 gets a width of 8
// and ends as "-0003.14". A digits value of -2 or a negative precision also asks for trailing
// zeros to be trimmed.
GeString GeString::FromFloat(double value, std::int32_t digits, std::int32_t precision, bool exponent, char16_t fill)
{
    bool trim = false;
    if (digits == -2) {
        trim = true;
        digits = 0;
    } else if (digits < 0) {
        digits = 0;
    }
    if (precision < 0) {
        precision = 3;
        trim = true;
    }
    // Widths beyond these would only pad; they keep the text bounded.
    if (digits > 200) digits = 200;
    if (precision > 200) precision = 200;
    // Room for the exponent, such as E+00.
    if (exponent) digits += 4;
    // Without decimals printf writes no point, so its column is taken back out of the width.
    if (precision == 0) digits -= 1;
    const int width = digits + precision + 1;
    // The largest double has 309 digits before the point; with sign, point and 200 decimals that
    // is 511 characters, which fits.
    char text[768];
    std::snprintf(text, sizeof text, exponent ? "%*.*E" : "%*.*f", width, precision, value);
    GeString result(text, EncodingCodePage);

    if (digits == 0) {
        std::int32_t blanks = 0;
        while (blanks < result.length && result.chars[blanks] == 32) ++blanks;
        result.Delete(0, blanks);
    } else {
        std::int32_t i = 0;
        while (i < result.length && result.chars[i] == 32) result.chars[i++] = fill;
        if (i < result.length && result.chars[i] == u'-') {
            // The sign moves to the front, ahead of the fill. With no blanks i is 0, and the
            // second write puts the sign back, so this order matters.
            result.chars[i] = fill;
            result.chars[0] = u'-';
        }
    }

    if (trim) {
        std::int32_t dot = -1;
        for (std::int32_t i = result.length - 1; i >= 0; --i) {
            if (result.chars[i] == u'.') {
                dot = i;
                break;
            }
        }
        // Without a point nothing is trimmed, so the zeros of "100" stay.
        if (dot >= 0) {
            std::int32_t scan = result.length - 1;
            // In exponent form the zeros to drop stand before the E: "1.500E+03" becomes
            // "1.5E+03".
            if (exponent) {
                for (std::int32_t i = result.length - 1; i >= 0; --i) {
                    if (result.chars[i] == u'E') {
                        scan = i - 1;
                        break;
                    }
                }
            }
            // Removes zeros from the right and then the point itself, if no decimals are left:
            // "2.000" becomes "2".
            while (scan >= dot) {
                const char16_t c = result.chars[scan];
                if (c == u'0') {
                    result.Delete(scan, 1);
                    --scan;
                } else if (c == u'.') {
                    result.Delete(scan, 1);
                    break;
                } else {
                    break;
                }
            }
        }
        // A small negative value can round to "-0.000" and be trimmed to "-0"; the sign is dropped
        // then.
        if (result.length == 2 && result.chars[0] == u'-' && result.chars[1] == u'0') result.Delete(0, 1);
    }
    return result;
}

} // namespace Tessarine::c4dfile

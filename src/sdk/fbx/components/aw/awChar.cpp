// Character tests, case mapping, narrow/wide conversion and the bounded
// formatters of the aw text layer.

#include "sdk/fbx/components/aw/awChar.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <type_traits>

namespace Tessarine::fbx {

namespace {

// Code units that the wide tests count as word characters although the C
// run-time does not classify them as alphanumeric; ascending, 0-terminated.
constexpr char16_t kExtraWordChars[] = {0x2103, 0x3005, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FC, 0x30FD, 0x30FE, 0};

// Maps a possibly negative char to 0..255 before it reaches the run-time's character tests: with a
// signed char, byte 0xE9 would arrive as -23, and it arrives as 233 instead.
int Byte(char c) { return static_cast<unsigned char>(c); }
wint_t Unit(char16_t c) { return static_cast<wint_t>(c); }

} // namespace

bool awIsExtraWordChar(char) { return false; }
bool awIsExtraWordChar(char16_t c)
{
    // The early exit relies on the table being ascending: for 0x3006 the scan passes 0x2103 and
    // 0x3005 and stops at 0x309B. An entry added out of order could be missed. The terminating 0
    // ends the loop before it is compared, so NUL is not an extra character.
    for (const char16_t* entry = kExtraWordChars; *entry; ++entry) {
        if (*entry == c) return true;
        if (*entry > c) return false;
    }
    return false;
}

bool awIsAscii(char c) { return Byte(c) < 0x80; }
bool awIsAscii(char16_t c) { return c < 0x80; }
// From here on, most tests follow the C run-time's current locale, so a byte above 0x7F can change
// class after setlocale.
bool awIsUpper(char c) { return std::isupper(Byte(c)) != 0; }
bool awIsUpper(char16_t c) { return std::iswupper(Unit(c)) != 0; }
bool awIsLower(char c) { return std::islower(Byte(c)) != 0; }
bool awIsLower(char16_t c) { return std::iswlower(Unit(c)) != 0; }
bool awIsDigit(char c) { return std::isdigit(Byte(c)) != 0; }
bool awIsDigit(char16_t c) { return std::iswdigit(Unit(c)) != 0; }
bool awIsHexDigit(char c) { return std::isxdigit(Byte(c)) != 0; }
bool awIsHexDigit(char16_t c) { return std::iswxdigit(Unit(c)) != 0; }
bool awIsSpace(char c) { return std::isspace(Byte(c)) != 0; }
bool awIsSpace(char16_t c) { return std::iswspace(Unit(c)) != 0; }
bool awIsCntrl(char c) { return std::iscntrl(Byte(c)) != 0; }
bool awIsCntrl(char16_t c) { return std::iswcntrl(Unit(c)) != 0; }
bool awIsAlnum(char c) { return std::isalnum(Byte(c)) != 0; }
// The extra characters must stay consistent across the wide tests: they are added to alnum, print
// and graph and taken out of punct. U+30FC is thus alphanumeric, printable and never punctuation,
// whatever the run-time says.
bool awIsAlnum(char16_t c) { return std::iswalnum(Unit(c)) != 0 || awIsExtraWordChar(c); }
bool awIsAlpha(char c) { return awIsAlnum(c) && !awIsDigit(c); }
// Built from the two tests above rather than from iswalpha, so the extra word characters count as
// letters here too.
bool awIsAlpha(char16_t c) { return awIsAlnum(c) && !awIsDigit(c); }
bool awIsPunct(char c) { return std::ispunct(Byte(c)) != 0; }
bool awIsPunct(char16_t c) { return std::iswpunct(Unit(c)) != 0 && !awIsExtraWordChar(c); }
bool awIsPrint(char c) { return std::isprint(Byte(c)) != 0; }
bool awIsPrint(char16_t c)
{
    // Run-times differ on whether a tab is printable. Where it is classed as a control character,
    // it is refused before iswprint is asked.
    if (c == u'\t' && std::iswcntrl(Unit(c))) return false;
    return std::iswprint(Unit(c)) != 0 || awIsExtraWordChar(c);
}
bool awIsGraph(char c) { return std::isgraph(Byte(c)) != 0; }
bool awIsGraph(char16_t c) { return std::iswgraph(Unit(c)) != 0 || awIsExtraWordChar(c); }
bool awIsNewline(char c) { return (c == '\n' || c == '\r') && awIsCntrl(c); }
bool awIsNewline(char16_t c) { return (c == u'\n' || c == u'\r') && awIsCntrl(c); }
bool awIsTab(char c) { return c == '\t' && awIsCntrl(c); }
bool awIsTab(char16_t c) { return c == u'\t' && awIsCntrl(c); }

// The byte goes to the run-time as an unsigned value: a negative argument
// other than EOF is undefined for tolower/toupper.
char awToLower(char c) { return static_cast<char>(std::tolower(Byte(c))); }
char awToUpper(char c) { return static_cast<char>(std::toupper(Byte(c))); }
char16_t awToLower(char16_t c)
{
    const wint_t mapped = std::towlower(Unit(c));
    // wint_t can be wider than 16 bits. A mapping outside the BMP, or a WEOF-like value, would be
    // truncated to an unrelated code unit, so the character is left as it was.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}
char16_t awToUpper(char16_t c)
{
    const wint_t mapped = std::towupper(Unit(c));
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char awReplacementChar()
{
    static const char replacement = '?';
    return replacement;
}

char16_t awReplacementWideChar()
{
    static const char16_t replacement = u'?';
    return replacement;
}

// Returns 3 when the text starts with the bytes EF BB BF, otherwise 0. A count of -1 means
// NUL-terminated text; other counts below 3 cannot hold the mark.
size_t awUtf8BomLength(const char* text, ptrdiff_t count)
{
    if (!text || (count != -1 && count < 3)) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The order of the comparisons keeps the reads inside a NUL-terminated text: a NUL at any
    // position fails its test and the later bytes are not read. The unsigned view matters because
    // a signed char would never equal 0xEF.
    if (bytes[0] != 0xEF || bytes[1] != 0xBB || bytes[2] != 0xBF) return 0;
    return 3;
}

// ---- locale conversions ---------------------------------------------------------

namespace {

// One code point of NUL-terminated UTF-16 at *in (advanced past it); a lone
// surrogate gives U+FFFD.
char32_t NextCodePoint(const char16_t*& in)
{
    const char32_t unit = *in++;
    // Reading *in here stays in bounds because the text is NUL-terminated: after a high surrogate
    // in last place it sees the 0, which is not a low surrogate. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && *in >= 0xDC00 && *in <= 0xDFFF) {
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(*in++) - 0xDC00);
    }
    // The unit after a lone surrogate has not been consumed, so the next call decodes it normally.
    if (unit >= 0xD800 && unit <= 0xDFFF) return 0xFFFD;
    return unit;
}

// The locale bytes of one code point into out (MB_LEN_MAX bytes); the count,
// or 0 when the locale has no representation.
size_t LocaleBytes(char32_t code, char* out)
{
    // The conversion passes a whole code point in one wchar_t. Where wchar_t has 16 bits, each
    // code point is reported as having no representation, and callers fall back to the replacement
    // character.
    if (code > 0x10FFFF || sizeof(wchar_t) < 4) return 0;
    // A fresh state for each character means that no shift state is carried from one call to the
    // next.
    std::mbstate_t state{};
    const size_t written = std::wcrtomb(out, static_cast<wchar_t>(code), &state);
    return written == size_t(-1) ? 0 : written;
}

// Walks NUL-terminated locale text: calls emit(code point) per character
// (U+FFFF+1 and above when the locale decodes them), the replacement for an
// undecodable byte. Stops at the NUL or when emit answers false.
template <typename Emit>
void WalkLocale(const char* source, Emit emit)
{
    std::mbstate_t state{};
    const char* in = source;
    const size_t sourceLength = std::strlen(source);
    const char* const end = source + sourceLength;
    while (in < end) {
        wchar_t wide = 0;
        // The length handed over ends before the NUL, so a sequence cut off by the end of the text
        // comes back as -2 and is handled like an invalid byte.
        const size_t used = std::mbrtowc(&wide, in, size_t(end - in), &state);
        char32_t code;
        if (used == size_t(-1) || used == size_t(-2)) {
            // After an error the conversion state is unspecified, so it is reset before decoding
            // resumes. Only one byte is skipped, which lets a valid character starting at the very
            // next byte still be found.
            state = std::mbstate_t{};
            code = awReplacementWideChar();
            ++in;
        } else {
            code = static_cast<char32_t>(wide);
            in += used == 0 ? 1 : used;
            // Surrogates and values past U+10FFFF are replaced, because PutUnits would otherwise
            // write an unpaired surrogate or an invalid pair.
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = awReplacementWideChar();
        }
        if (!emit(code)) return;
    }
}

// Must agree with PutUnits: callers use this count to check the space before PutUnits writes.
size_t UnitsOf(char32_t code) { return code >= 0x10000 ? 2 : 1; }

// Writes one or two units with no terminator. U+1F600 less 0x10000 is 0xF600; its upper ten bits
// 0x3D give D83D and its lower ten bits 0x200 give DE00.
void PutUnits(char32_t code, char16_t* out)
{
    if (code >= 0x10000) {
        code -= 0x10000;
        out[0] = char16_t(0xD800 + (code >> 10));
        out[1] = char16_t(0xDC00 + (code & 0x3FF));
    } else {
        out[0] = char16_t(code);
    }
}

} // namespace

// Plain mbstowcs: it returns size_t(-1) on an invalid sequence, and it adds no terminator when the
// output fills the capacity exactly.
size_t awMbsToWcs(wchar_t* destination, const char* source, size_t capacity)
{
    return std::mbstowcs(destination, source, capacity);
}

// Converts as much as fits in both count and capacity - 1 units, always terminates a usable
// buffer, and returns the units written without the terminator. A null source gives an empty
// string.
size_t awLocaleToWideFallback(const char* source, char16_t* destination, size_t capacity, size_t count)
{
    if (!destination || capacity == 0) return 0;
    const size_t limit = count < capacity - 1 ? count : capacity - 1;
    size_t written = 0;
    if (source) {
        WalkLocale(source, [&](char32_t code) {
            const size_t units = UnitsOf(code);
            // A surrogate pair that would cross the limit is left out whole, so truncated output
            // never ends in half a pair.
            if (written + units > limit) return false;
            PutUnits(code, destination + written);
            written += units;
            return true;
        });
    }
    destination[written] = 0;
    return written;
}

// Measures first, then converts. With a null destination it returns the units needed, not counting
// the terminator. The source has to be NUL-terminated, since its given count is ignored.
size_t awLocaleToWide(const char* source, size_t sourceCount, char16_t* destination, size_t capacity)
{
    (void)sourceCount; // every byte decodes to something, so the text measures exactly
    if (!source) return 0;
    size_t needed = 0;
    WalkLocale(source, [&](char32_t code) {
        needed += UnitsOf(code);
        return true;
    });
    if (!destination) return needed;
    // All or nothing: 5 units need a capacity of at least 6 for the terminator. When there is too
    // little room the destination is left untouched, and the 0 returned looks the same as the
    // result for an empty text.
    if (needed >= capacity) return 0;
    return awLocaleToWideFallback(source, destination, capacity, needed);
}

// The counterpart of awLocaleToWideFallback for the other direction: bounded by count and capacity
// - 1, always terminated, with one replacement byte for a character the locale cannot express.
void awWideToLocaleFallback(const char16_t* source, char* destination, size_t capacity, size_t count)
{
    if (!destination || capacity == 0) return;
    const size_t limit = count < capacity - 1 ? count : capacity - 1;
    size_t written = 0;
    const char16_t* in = source;
    // Testing written against the limit up front guarantees room for the single replacement byte;
    // longer sequences are checked separately below.
    while (in && *in && written < limit) {
        char bytes[MB_LEN_MAX];
        const size_t n = LocaleBytes(NextCodePoint(in), bytes);
        if (n == 0) {
            destination[written++] = awReplacementChar();
        } else if (written + n <= limit) {
            std::memcpy(destination + written, bytes, n);
            written += n;
        } else {
            // Stopping here, rather than copying part of the sequence, keeps a multibyte character
            // from being cut in two.
            break;
        }
    }
    destination[written] = 0;
}

// Returns the bytes needed without the terminator, or 0 if they do not fit. The exact flag turns
// false when a character has no locale form; it is also set in a measuring call with a null
// destination, so a caller can test for loss before converting.
size_t awWideToLocale(const char16_t* source, size_t sourceCount, char* destination, size_t capacity, bool* exact)
{
    (void)sourceCount;
    if (exact) *exact = true;
    if (!source) return 0;
    size_t needed = 0;
    bool allExact = true;
    for (const char16_t* in = source; *in;) {
        char bytes[MB_LEN_MAX];
        const size_t n = LocaleBytes(NextCodePoint(in), bytes);
        if (n == 0) allExact = false;
        // Has to count the same way as awWideToLocaleFallback writes, one byte for each
        // replacement, because this total is passed to it as the limit.
        needed += n == 0 ? 1 : n;
    }
    if (exact) *exact = allExact;
    if (!destination) return needed;
    if (needed >= capacity) return 0;
    awWideToLocaleFallback(source, destination, capacity, needed);
    return needed;
}

// ---- UTF-8 conversions --------------------------------------------------------------

size_t awUtf8ToWide(const char* source, ptrdiff_t count, char16_t* destination, size_t capacity, bool keepByteOrderMark)
{
    if (!source || count < -1) return 0;
    if (!keepByteOrderMark) {
        const size_t bom = awUtf8BomLength(source, count);
        source += bom;
        // A mark is only reported for counts of 3 or more, so the remaining count is at least 0
        // and cannot turn into the special value -1.
        if (count != -1) count -= ptrdiff_t(bom);
    }
    const bool withNul = count == -1;
    const size_t length = withNul ? std::strlen(source) : size_t(count);
    // The codec stops at each NUL, so the input is decoded in NUL-separated
    // runs from a terminated copy; embedded NULs come through as code units.
    FbxScopedBuffer<char> copy(static_cast<char*>(MemAllocate(length + 1)));
    std::memcpy(copy.Get(), source, length);
    copy.Get()[length] = 0;
    // One unit per input byte is enough for well-formed UTF-8: even a four-byte sequence becomes
    // only two units. The extra unit holds the final terminator.
    FbxScopedBuffer<char16_t> wide(static_cast<char16_t*>(MemAllocate((length + 1) * sizeof(char16_t))));
    size_t units = 0;
    // Using <= makes the loop run for the copy's own terminator too, so empty input still yields
    // one run. For the three bytes a, NUL, b the runs give 2 + 2 units, and dropping the added
    // terminator leaves 3.
    for (size_t at = 0; at <= length;) {
        const size_t run = std::strlen(copy.Get() + at);
        units += DecodeUtf8(reinterpret_cast<const unsigned char*>(copy.Get() + at), run, wide.Get() + units);
        at += run + 1;
    }
    if (!withNul) --units; // the copy's own terminator
    if (!destination) return units;
    if (capacity < units) return 0;
    std::memcpy(destination, wide.Get(), units * sizeof(char16_t));
    // An exact fit is accepted here, unlike in the locale conversions. With an explicit count and
    // capacity equal to the result, the destination therefore gets no terminator.
    if (capacity > units) destination[units] = 0;
    return units;
}

// Mirrors awUtf8ToWide: the same meaning of count -1, the same size query with a null destination,
// and the same rule for an exact fit.
size_t awWideToUtf8(const char16_t* source, ptrdiff_t count, char* destination, size_t capacity)
{
    if (!source || count < -1) return 0;
    const bool withNul = count == -1;
    size_t length = 0;
    if (withNul) {
        while (source[length]) ++length;
    } else {
        length = size_t(count);
    }
    FbxScopedBuffer<char16_t> copy(static_cast<char16_t*>(MemAllocate((length + 1) * sizeof(char16_t))));
    std::memcpy(copy.Get(), source, length * sizeof(char16_t));
    copy.Get()[length] = 0;
    // Three bytes per unit is the worst case: a BMP character takes up to three bytes for one
    // unit, and a surrogate pair takes four for two.
    FbxScopedBuffer<char> narrow(static_cast<char*>(MemAllocate(3 * length + 1)));
    size_t bytes = 0;
    for (size_t at = 0; at <= length;) {
        size_t run = 0;
        while (copy.Get()[at + run]) ++run;
        // Each run's terminator is encoded along with it, so embedded NULs survive and the next
        // run is appended right behind.
        bytes += EncodeUtf8(copy.Get() + at, reinterpret_cast<unsigned char*>(narrow.Get() + bytes));
        at += run + 1;
    }
    if (!withNul) --bytes;
    if (!destination) return bytes;
    if (capacity < bytes) return 0;
    std::memcpy(destination, narrow.Get(), bytes);
    if (capacity > bytes) destination[bytes] = 0;
    return bytes;
}

// ---- bounded formatting -----------------------------------------------------------

namespace {

// Output that counts everything and stores what fits before the last slot.
template <typename CharT>
struct FormatSink {
    CharT* buffer;
    size_t size;
    // The length of the full text, not of what was stored; it keeps growing after the buffer is
    // full so that the engine can report the size needed.
    size_t length = 0;

    void Put(CharT c)
    {
        // Written as length + 1 < size instead of length < size - 1, which would wrap around for a
        // size of 0 and write through a null buffer.
        if (length + 1 < size) buffer[length] = c;
        ++length;
    }
    void Repeat(CharT c, size_t n)
    {
        for (size_t i = 0; i < n; ++i) Put(c);
    }
    void Finish()
    {
        // Terminates after the text, or in the last slot if it was truncated. A size of 0 is a
        // pure measuring run and writes nothing.
        if (size > 0) buffer[length < size ? length : size - 1] = 0;
    }
};

// One parsed conversion. A precision of -1 means that none was given, which differs from 0, the
// value that a lone '.' produces.
struct Field {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    enum Length { None, Hh, H, L, Ll, J, Z, T, LongDouble } length = None;
};

// Writes sign + body padded to the width.
template <typename CharT>
void PutPadded(FormatSink<CharT>& sink, const Field& field, const std::u32string& sign, const std::u32string& body,
               bool zeroAllowed)
{
    const size_t total = sign.size() + body.size();
    const size_t pad = size_t(field.width) > total ? size_t(field.width) - total : 0;
    const bool zeros = field.zero && !field.left && zeroAllowed;
    if (!field.left && !zeros) sink.Repeat(CharT(' '), pad);
    for (char32_t c : sign) sink.Put(CharT(c));
    if (zeros) sink.Repeat(CharT('0'), pad);
    for (char32_t c : body) sink.Put(CharT(c));
    if (field.left) sink.Repeat(CharT(' '), pad);
}

// Goes through unsigned char so that a byte above 0x7F does not turn into a huge code point by
// sign extension.
std::u32string Widen(const char* text, size_t n)
{
    std::u32string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(text[i]));
    return out;
}

// Integers through the run-time (locale-independent without the ' flag).
std::u32string FormatInteger(const Field& field, char conversion, va_list* arguments)
{
    // Width and padding are applied by the caller; sign and precision here.
    std::string format = "%";
    const bool isSigned = conversion == 'd' || conversion == 'i';
    char text[64];
    int n = 0;
    auto print = [&](const char* modifier, auto value) {
        const std::string full = format + modifier + conversion;
        n = std::snprintf(text, sizeof(text), full.c_str(), value);
    };

    if (field.plus) format += '+';
    if (field.space) format += ' ';
    if (field.alt) format += '#';
    // Capping the digits at 40 keeps the number, its sign and its prefix inside the 64-character
    // buffer.
    if (field.precision >= 0) format += '.' + std::to_string(field.precision < 40 ? field.precision : 40);
    switch (field.length) {
    case Field::Hh:
        // Arguments narrower than int are promoted when passed through "...", so they are read as
        // int or unsigned; the hh modifier then reduces the value again.
        isSigned ? print("hh", va_arg(*arguments, int)) : print("hh", va_arg(*arguments, unsigned));
        break;
    case Field::H:
        isSigned ? print("h", va_arg(*arguments, int)) : print("h", va_arg(*arguments, unsigned));
        break;
    case Field::L:
        isSigned ? print("l", va_arg(*arguments, long)) : print("l", va_arg(*arguments, unsigned long));
        break;
    case Field::Ll:
    case Field::LongDouble:
        isSigned ? print("ll", va_arg(*arguments, long long)) : print("ll", va_arg(*arguments, unsigned long long));
        break;
    case Field::J:
        isSigned ? print("j", va_arg(*arguments, intmax_t)) : print("j", va_arg(*arguments, uintmax_t));
        break;
    case Field::Z:
        isSigned ? print("z", va_arg(*arguments, ptrdiff_t)) : print("z", va_arg(*arguments, size_t));
        break;
    case Field::T:
        isSigned ? print("t", va_arg(*arguments, ptrdiff_t)) : print("t", va_arg(*arguments, size_t));
        break;
    default:
        isSigned ? print("", va_arg(*arguments, int)) : print("", va_arg(*arguments, unsigned));
        break;
    }
    if (n < 0) return {};
    return Widen(text, size_t(n) < sizeof(text) ? size_t(n) : sizeof(text) - 1);
}

// Floating-point numbers without the C locale: '.' is always the point.
std::u32string FormatFloat(const Field& field, char conversion, double value)
{
    const char lower = char(std::tolower(static_cast<unsigned char>(conversion)));
    std::chars_format format = std::chars_format::fixed;
    if (lower == 'e') format = std::chars_format::scientific;
    if (lower == 'g') format = std::chars_format::general;
    if (lower == 'a') format = std::chars_format::hex;
    int precision = field.precision < 0 ? 6 : field.precision;
    if (precision > 350) precision = 350;
    char text[512];
    std::to_chars_result result;
    // Without a precision, %a prints the shortest exact hexadecimal form instead of the default of
    // 6 digits used by the other conversions.
    if (lower == 'a' && field.precision < 0) {
        result = std::to_chars(text, text + sizeof(text), value, format);
    } else {
        result = std::to_chars(text, text + sizeof(text), value, format, precision);
    }
    if (result.ec != std::errc()) return {};
    std::string out(text, result.ptr);
    // to_chars leaves out the hexadecimal prefix, so it is put in behind any minus: 1.5 gives
    // "1.8p+0" and becomes "0x1.8p+0". The upper-casing comes afterwards so that %A gets "0X" as
    // well.
    if (lower == 'a') out.insert(out[0] == '-' ? 1 : 0, "0x");
    if (conversion != lower) {
        for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return Widen(out.data(), out.size());
}

std::u32string FromNarrow(const char* text, int precision)
{
    std::u32string out;
    if (!text) text = "(null)";
    WalkLocale(text, [&](char32_t code) {
        out.push_back(code);
        return precision < 0 || out.size() < size_t(precision);
    });
    return out;
}

// The precision counts code points, so a surrogate pair counts once. It is tested before each
// read, and a precision of 0 yields nothing.
std::u32string FromWide(const char16_t* text, int precision)
{
    std::u32string out;
    if (!text) text = u"(null)";
    while (*text && (precision < 0 || out.size() < size_t(precision))) out.push_back(NextCodePoint(text));
    return out;
}

// Appends a text of code points to the sink in its width.
void PutText(FormatSink<char>& sink, const Field& field, const std::u32string& text)
{
    std::u32string bytes;
    for (char32_t code : text) {
        char out[MB_LEN_MAX];
        // ASCII skips the locale, so it also survives where LocaleBytes cannot represent anything,
        // and a NUL from %c stays a single zero byte.
        size_t n = code < 0x80 ? (out[0] = char(code), 1) : LocaleBytes(code, out);
        if (n == 0) out[0] = awReplacementChar(), n = 1;
        for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<unsigned char>(out[i]));
    }
    // Padding happens after the conversion, so the width counts output bytes rather than
    // characters.
    PutPadded(sink, field, {}, bytes, false);
}

void PutText(FormatSink<char16_t>& sink, const Field& field, const std::u32string& text)
{
    std::u32string units;
    for (char32_t code : text) {
        char16_t out[2];
        PutUnits(code, out);
        units.push_back(out[0]);
        if (code >= 0x10000) units.push_back(out[1]);
    }
    PutPadded(sink, field, {}, units, false);
}

// The formatting engine. In the narrow form %s/%c are 8-bit and %S/%C
// 16-bit; in the wide form the reverse (the platform convention of wide
// formatters, which awRewriteWideFormat turns around). h always means 8-bit
// and l/w 16-bit. Returns the full length, or -1 for a bad format.
template <typename CharT>
ptrdiff_t FormatEngine(CharT* buffer, size_t size, const CharT* format, va_list* arguments)
{
    FormatSink<CharT> sink{buffer, size};
    const bool wide = sizeof(CharT) == 2;
    for (const CharT* at = format; *at;) {
        if (*at != CharT('%')) {
            sink.Put(*at++);
            continue;
        }
        ++at;
        if (*at == CharT('%')) {
            sink.Put(*at++);
            continue;
        }
        Field field;
        for (;; ++at) {
            if (*at == CharT('-')) field.left = true;
            else if (*at == CharT('+')) field.plus = true;
            else if (*at == CharT(' ')) field.space = true;
            else if (*at == CharT('#')) field.alt = true;
            else if (*at == CharT('0')) field.zero = true;
            else break;
        }
        auto readNumber = [&](int& value) {
            if (*at == CharT('*')) {
                value = va_arg(*arguments, int);
                ++at;
                return;
            }
            value = 0;
            while (*at >= CharT('0') && *at <= CharT('9')) {
                // Stopping past 100000 keeps the value from overflowing: at most it reaches 100000
                // * 10 + 9 before the loop gives up, and the range check below then refuses it.
                if (value > 100000) return; // refused below
                value = value * 10 + int(*at++ - CharT('0'));
            }
        };
        readNumber(field.width);
        if (field.width < 0) {
            field.left = true;
            // A negative width from '*' means left-aligned, so -8 becomes width 8 with the left
            // flag. INT_MIN has no positive counterpart, and negating it would overflow.
            field.width = field.width == INT_MIN ? 0 : -field.width;
        }
        if (*at == CharT('.')) {
            ++at;
            readNumber(field.precision);
            // A negative precision from '*' counts as not given, as in the C formatters.
            if (field.precision < 0) field.precision = -1;
        }
        if (field.width > 100000 || field.precision > 100000) return -1;
        if (*at == CharT('h')) {
            ++at;
            field.length = Field::H;
            if (*at == CharT('h')) ++at, field.length = Field::Hh;
        } else if (*at == CharT('l')) {
            ++at;
            field.length = Field::L;
            if (*at == CharT('l')) ++at, field.length = Field::Ll;
        } else if (*at == CharT('w')) {
            ++at;
            field.length = Field::L;
        } else if (*at == CharT('j')) {
            ++at, field.length = Field::J;
        } else if (*at == CharT('z')) {
            ++at, field.length = Field::Z;
        } else if (*at == CharT('t')) {
            ++at, field.length = Field::T;
        } else if (*at == CharT('L')) {
            ++at, field.length = Field::LongDouble;
        }
        const CharT conversion = *at;
        // Rejects a format that ends inside a conversion, and wide units that the cast to char
        // below could turn into a valid conversion letter.
        if (!conversion || conversion > 0x7F) return -1;
        ++at;
        const char c = char(conversion);
        switch (c) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            const std::u32string number = FormatInteger(field, c, arguments);
            if (number.empty()) return -1;
            size_t signLength =
                    (!number.empty() && (number[0] == U'-' || number[0] == U'+' || number[0] == U' ')) ? 1 : 0;
            // Treats the "0x" prefix like a sign so that zero padding goes behind it: "%#08x" with
            // 255 gives "0x" + "0000" + "ff". Zero prints as plain "0" without a prefix, which the
            // size test covers.
            if (field.alt && (c == 'x' || c == 'X') && number.size() > 1 && number[1] == char32_t(c)) signLength = 2;
            // An explicit precision switches the zero flag off for integers, as in C.
            PutPadded(sink, field, number.substr(0, signLength), number.substr(signLength), field.precision < 0);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const double value = field.length == Field::LongDouble ? double(va_arg(*arguments, long double))
                                                                   : va_arg(*arguments, double);
            std::u32string number = FormatFloat(field, c, value);
            if (number.empty()) return -1;
            std::u32string sign;
            if (number[0] == U'-') {
                // The minus is split off so that zeros can be placed between it and the digits;
                // the plus and space flags matter only for numbers without one.
                sign = U"-";
                number.erase(0, 1);
            } else if (field.plus) {
                sign = U"+";
            } else if (field.space) {
                sign = U" ";
            }
            // Zeros are only allowed in front of digits: "%05f" with infinity gives two spaces and
            // "inf", not "00inf".
            const bool finite = number[0] >= U'0' && number[0] <= U'9';
            PutPadded(sink, field, sign, number, finite);
            break;
        }
        case 's':
        case 'S': {
            // For s the natural width of the output is chosen and for S the other one; an h or l/w
            // prefix then overrides the letter.
            bool sixteen = (c == 'S') != wide;
            if (field.length == Field::H || field.length == Field::Hh) sixteen = false;
            if (field.length == Field::L) sixteen = true;
            if (sixteen == wide) {
                // Same width as the output: the units pass through unchanged.
                const CharT* text = va_arg(*arguments, const CharT*);
                if (!text)
                    text = wide ? reinterpret_cast<const CharT*>(u"(null)") : reinterpret_cast<const CharT*>("(null)");
                std::u32string units;
                for (; *text && (field.precision < 0 || units.size() < size_t(field.precision)); ++text) {
                    // Here the precision counts code units, not characters. The unsigned step
                    // keeps a byte such as 0xE9 from being sign-extended.
                    units.push_back(static_cast<std::make_unsigned_t<CharT>>(*text));
                }
                PutPadded(sink, field, {}, units, false);
            } else {
                const std::u32string text = sixteen ? FromWide(va_arg(*arguments, const char16_t*), field.precision)
                                                    : FromNarrow(va_arg(*arguments, const char*), field.precision);
                PutText(sink, field, text);
            }
            break;
        }
        case 'c':
        case 'C': {
            bool sixteen = (c == 'C') != wide;
            if (field.length == Field::H || field.length == Field::Hh) sixteen = false;
            if (field.length == Field::L) sixteen = true;
            const int value = va_arg(*arguments, int);
            if (sixteen == wide) {
                PutPadded(sink, field, {}, std::u32string(1, static_cast<std::make_unsigned_t<CharT>>(CharT(value))),
                          false);
            } else {
                std::u32string text;
                if (sixteen) {
                    const char16_t unit[2] = {char16_t(value), 0};
                    // The string helpers stop at a NUL and would return nothing, so a zero
                    // character is built by hand; it is written to the output and counted in its
                    // length.
                    text = unit[0] ? FromWide(unit, -1) : std::u32string(1, U'\0');
                } else {
                    const char byte[2] = {char(value), 0};
                    text = byte[0] ? FromNarrow(byte, -1) : std::u32string(1, U'\0');
                }
                PutText(sink, field, text);
            }
            break;
        }
        case 'p': {
            char text[32];
            const int n = std::snprintf(text, sizeof(text), "%p", va_arg(*arguments, void*));
            if (n < 0) return -1;
            PutPadded(sink, field, {}, Widen(text, size_t(n)), false);
            break;
        }
        default:
            // %n and anything unknown: a bad format.
            return -1;
        }
    }
    sink.Finish();
    return ptrdiff_t(sink.length);
}

// Needs one slot beyond text and terminator: with size 8 a length of 6 is returned as 6, while 7
// gives -1 even though the sink stored it in full. Sizes below 2 are refused first, since size - 2
// would wrap around.
int FitResult(ptrdiff_t length, size_t size)
{
    if (length < 0 || size < 2 || size_t(length) > size - 2 || length > INT_MAX) return -1;
    return int(length);
}

} // namespace

namespace {

template <typename CharT>
ptrdiff_t FormatInto(CharT* buffer, size_t size, const CharT* format, va_list arguments)
{
    // A null buffer is accepted only together with size 0, which measures the text.
    if (!format || (!buffer && size)) return -1;
    va_list copy;
    // The engine needs a pointer to a va_list. On platforms where that type is an array, the
    // parameter has decayed to a pointer and its address would have the wrong type; a local copy
    // has the right one. It also leaves the caller's list unconsumed.
    va_copy(copy, arguments);
    const ptrdiff_t length = FormatEngine(buffer, size, format, &copy);
    va_end(copy);
    // A bad format leaves an empty string rather than a partial one. Truncation is not an error at
    // this level and keeps the shortened text.
    if (length < 0 && buffer && size) buffer[0] = 0;
    return length;
}

} // namespace

// Returns the full length even when the text was truncated, so a result of size or more means it
// did not fit. awVsnprintf turns that case into -1.
ptrdiff_t awFormatInto(char* buffer, size_t size, const char* format, va_list arguments)
{
    return FormatInto(buffer, size, format, arguments);
}

ptrdiff_t awFormatInto(char16_t* buffer, size_t size, const char16_t* format, va_list arguments)
{
    return FormatInto(buffer, size, format, arguments);
}

int awVsnprintf(char* buffer, size_t size, const char* format, va_list arguments)
{
    return FitResult(awFormatInto(buffer, size, format, arguments), size);
}

int awSnprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = awVsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

// Formats through a rewritten copy, so here %s and %c take 8-bit arguments and %S and %C 16-bit
// ones, the same as in the narrow functions. Calling awFormatInto directly keeps the opposite wide
// convention.
int awVsnwprintf(char16_t* buffer, size_t size, const char16_t* format, va_list arguments)
{
    if (!format) return -1;
    FbxScopedBuffer<char16_t> rewritten(awRewriteWideFormat(format));
    // If no copy could be made, the null format makes awFormatInto return -1, which FitResult
    // passes on.
    return FitResult(awFormatInto(buffer, size, rewritten.Get(), arguments), size);
}

int awSnwprintf(char16_t* buffer, size_t size, const char16_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = awVsnwprintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

// Swaps the case of s and c conversions in a copy that the caller has to release; awVsnwprintf
// hands it to a scoped buffer. The length does not change, so the swap works in place: "%-5s"
// becomes "%-5S".
char16_t* awRewriteWideFormat(const char16_t* format)
{
    char16_t* copy = MemDuplicateWideChars(format);
    if (!copy) return nullptr;
    for (char16_t* at = copy; *at;) {
        if (*at++ != u'%') continue;
        // A doubled percent sign is skipped as a pair; otherwise the second one would start a
        // conversion and "%%s" would lose its literal s.
        if (*at == u'%') {
            ++at;
            continue;
        }
        if (*at == u'-') ++at;
        while (*at >= u'0' && *at <= u'9') ++at;
        if (*at == u'.') ++at;
        while (*at >= u'0' && *at <= u'9') ++at;
        switch (*at) {
        case u's':
            *at++ = u'S';
            break;
        case u'S':
            *at++ = u's';
            break;
        case u'c':
            *at++ = u'C';
            break;
        case u'C':
            *at++ = u'c';
            break;
        default:
            // A conversion with an h, l or w prefix ends up here unchanged, which is right because
            // in the engine the prefix decides the argument width whatever the case of the letter.
            break;
        }
    }
    return copy;
}

} // namespace Tessarine::fbx

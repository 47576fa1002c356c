// The aw narrow and wide strings.

#include "sdk/fbx/components/aw/awString.h"

#include "sdk/fbx/components/aw/awChar.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxText.h"
#include "platform/os/DebugCheck.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <utility>

namespace Tessarine::fbx {

// Plain bytes with no encoding recorded, so lengths and positions in awNarrowString count bytes,
// not characters. The owning string reaches the record through one pointer, which is what lets
// swap exchange two strings without copying text.
struct awNarrowStringData {
    std::string fText;
};

// The UTF-16 text is the real value. The narrow text beside it is only a cache that narrowText
// fills on demand, even from const methods, so concurrent readers of one string need outside
// locking.
struct awWideStringData {
    std::u16string fWide;
    // Set to 1 by the methods that edit fWide, and back to 0 only at the end of narrowText. It
    // starts at 1, so the first request for narrow text converts.
    uint8_t fNarrowStale = 1;
    // Which encoding fNarrow holds: 1 for UTF-8, 0 for the locale's. It means something only while
    // fNarrowStale is 0.
    int32_t fNarrowEncoding = 0;
    std::string fNarrow;
};

namespace {

constexpr uint32_t kDefaultFormatSize = 256;

// Allocates through MemAllocate and value-initialises the record in place. The matching release is
// DeleteRecord; a plain delete would hand the block to a different allocator.
template <typename T>
T* NewRecord()
{
    return new (MemAllocate(sizeof(T))) T();
}

template <typename T>
void DeleteRecord(T* record)
{
    // The destructor has to run before the block is released, since the record's standard strings
    // may own heap memory of their own.
    if (!record) return;
    record->~T();
    MemRelease(record);
}

template <typename CharT>
size_t TextLength(const CharT* text)
{
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Narrows a standard-library position to the 32-bit one of the public interface. npos and
// positions that do not fit become 0xFFFFFFFF, so a large position is reported as not found
// instead of being cut to a wrong small one.
uint32_t Index(size_t value)
{
    return value == std::string::npos || value > 0xFFFFFFFEu ? 0xFFFFFFFFu : uint32_t(value);
}

// The shared editing rules over the records' standard strings. A position
// past the end or a result past maxLength is a caller error: debug assertion
// and no change.
template <typename Str>
bool CheckPosition(const Str& s, uint32_t pos)
{
    // A position equal to the size is valid: it is the end of the text, where an insert appends.
    const bool valid = pos <= s.size();
    TESS_DEBUG_ASSERT(valid, "invalid string position");
    return valid;
}

template <typename Str>
bool CheckGrowth(const Str& s, size_t removed, size_t added, uint32_t maxLength)
{
    // The caller must pass a removed count no larger than the size, or the unsigned subtraction
    // wraps. Replace clamps it beforehand; Insert and the append methods pass 0.
    const bool valid = s.size() - removed + added <= maxLength;
    TESS_DEBUG_ASSERT(valid, "string too long");
    return valid;
}

template <typename Str, typename CharT>
void Insert(Str& s, uint32_t pos, const CharT* chars, size_t count, uint32_t maxLength)
{
    // Both checks come before the edit, so a refused insert leaves the text whole, and
    // std::basic_string::insert never gets a position it would answer with an exception.
    if (!CheckPosition(s, pos) || !CheckGrowth(s, 0, count, maxLength)) return;
    s.insert(pos, chars, count);
}

template <typename Str, typename CharT>
void Replace(Str& s, uint32_t pos, uint32_t count, const CharT* chars, size_t n, uint32_t maxLength)
{
    // This has to come first: the clamp below computes size - pos, which would wrap for a position
    // past the end.
    if (!CheckPosition(s, pos)) return;
    // A count reaching past the end means "up to the end". With 5 characters, pos 3 and count 10,
    // removed becomes 2, and the growth check then uses that real number.
    const size_t removed = count > s.size() - pos ? s.size() - pos : count;
    if (!CheckGrowth(s, removed, n, maxLength)) return;
    s.replace(pos, removed, chars, n);
}

template <typename Str>
void Erase(Str& s, uint32_t pos, uint32_t count)
{
    // An empty string accepts any position without an assertion, because there is nothing to
    // remove.
    if (s.empty()) return;
    if (!CheckPosition(s, pos)) return;
    // 0xFFFFFFFF is the 32-bit form of "the rest of the text" and is widened to the library's own
    // npos. Other counts that reach too far are clamped by the library.
    s.erase(pos, count == 0xFFFFFFFFu ? Str::npos : size_t(count));
}

template <typename Str>
uint32_t Find(const Str& s, const Str& what, uint32_t pos)
{
    // An empty search text counts as not found. The standard find would report a match at pos
    // itself, which would make replaceAll insert text instead of leaving the string alone.
    if (s.empty() || what.empty()) return 0xFFFFFFFFu;
    return Index(s.find(what, pos));
}

// Here pos is the last place where a match may start, not where it must end: searching "abcabc"
// for "abc" from pos 2 gives 0, from pos 3 gives 3.
template <typename Str>
uint32_t RFind(const Str& s, const Str& what, uint32_t pos)
{
    if (s.empty() || what.empty()) return 0xFFFFFFFFu;
    return Index(s.rfind(what, pos == 0xFFFFFFFFu ? Str::npos : size_t(pos)));
}

template <typename Str, typename Predicate>
uint32_t FindFirstIf(const Str& s, Predicate predicate, uint32_t start)
{
    if (!predicate) return 0xFFFFFFFFu;
    // A start at or past the end simply finds nothing; unlike the editing helpers, the searches
    // raise no assertion for it.
    for (size_t i = start; i < s.size(); ++i) {
        if (predicate(s[i])) return uint32_t(i);
    }
    return 0xFFFFFFFFu;
}

template <typename Str, typename Predicate>
uint32_t FindLastIf(const Str& s, Predicate predicate, uint32_t start)
{
    if (!predicate || s.empty()) return 0xFFFFFFFFu;
    // A start past the end is pulled back to the last character, so 0xFFFFFFFF searches the whole
    // text. The empty case must already be gone, or size - 1 would wrap.
    size_t i = start >= s.size() ? s.size() - 1 : start;
    for (;; --i) {
        if (predicate(s[i])) return uint32_t(i);
        // The end test sits after the predicate, so that index 0 is examined too, and before the
        // decrement, because an unsigned index would wrap instead of going below zero.
        if (i == 0) return 0xFFFFFFFFu;
    }
}

// Reduces the library's result, of which only the sign is specified, to -1, 0 or 1. The order is
// by code unit and ignores language: narrow bytes compare as unsigned, so those above 0x7F sort
// after ASCII.
template <typename Str>
int Compare(const Str& a, const Str& b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Counts the matching characters first and erases them in one step, so the rest of the text moves
// once rather than once per character.
template <typename Str, typename Test>
void TrimLeading(Str& s, Test test)
{
    size_t n = 0;
    while (n < s.size() && test(s[n])) ++n;
    s.erase(0, n);
}

template <typename Str, typename Test>
void TrimTrailing(Str& s, Test test)
{
    size_t n = s.size();
    while (n > 0 && test(s[n - 1])) --n;
    s.erase(n);
}

// Widens UTF-16 to one wchar_t per code point, for a platform whose wchar_t is 32 bits wide. The
// result serves wcscoll in awWideString::collate.
std::wstring ToWcs(const std::u16string& text)
{
    // Up to the first NUL, as the collation functions read it.
    std::wstring out;
    const char16_t* in = text.c_str();
    while (*in) {
        char32_t unit = *in++;
        // Looking at *in after the increment stays in bounds, because the terminating NUL follows
        // the last unit and fails the range test. A surrogate without its partner is passed
        // through as it is.
        if (unit >= 0xD800 && unit <= 0xDBFF && *in >= 0xDC00 && *in <= 0xDFFF) {
            // Joins the two halves of a pair, 10 bits from each. For D83D DE00 that is 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (char32_t(*in++) - 0xDC00);
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

// Formats into a buffer of initialSize characters (256 when 0) and, when the
// output needs more, once more into one that fits: the engine reports the
// full length, so the buffer need not grow by repeated doubling, and empty
// output or a bad format fails at once instead of growing the buffer towards
// the maximum length. The text (up to its first NUL) goes to assign; the
// result is its length, or 0xFFFFFFFF when formatting failed.
template <typename CharT, typename Assign>
uint32_t FormatText(uint32_t initialSize, uint32_t maxLength, const CharT* format, va_list arguments, Assign assign)
{
    if (!format) return 0xFFFFFFFFu;
    size_t size = initialSize ? initialSize : kDefaultFormatSize;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Two spare units beyond the size, as the wide buffers always had.
        FbxScopedBuffer<CharT> buffer(static_cast<CharT*>(MemAllocate((size + 2) * sizeof(CharT))));
        // Output goes to a separate buffer, and the string changes only when assign runs. An
        // argument may therefore point into the text of the very string being formatted.
        const ptrdiff_t needed = awFormatInto(buffer.Get(), size, format, arguments);
        if (needed <= 0) return 0xFFFFFFFFu;
        // With size 256 the first pass accepts up to 254 characters. If 300 are needed, the size
        // doubles to 512, the first value of at least 302, and the second pass accepts them.
        if (size_t(needed) <= size - 2) return assign(buffer.Get());
        while (size < size_t(needed) + 2) size *= 2;
        // The limit is applied to the doubled buffer size, not to the text length, so a text whose
        // buffer would reach maxLength is refused even if the text alone is shorter.
        if (size >= maxLength) return 0xFFFFFFFFu;
    }
    return 0xFFFFFFFFu;
}

} // namespace

// ---- base -----------------------------------------------------------------------

void awStringBase::destroy(awStringBase* string)
{
    if (!string) return;
    string->~awStringBase();
    MemRelease(string);
}

// ---- narrow -------------------------------------------------------------------

awNarrowString::awNarrowString() : fImpl(NewRecord<awNarrowStringData>()) {}

// Delegating to the default constructor means fImpl exists before the body runs, and that the
// destructor releases it should the assignment throw. The other converting constructors rely on
// the same order. Null gives an empty string.
awNarrowString::awNarrowString(const char* text) : awNarrowString()
{
    if (text) fImpl->fText.assign(text);
}

// Takes exactly count bytes, embedded NULs included, where the constructor above stops at the
// first one.
awNarrowString::awNarrowString(const char* chars, uint32_t count) : awNarrowString()
{
    if (chars) fImpl->fText.assign(chars, count);
}

awNarrowString::awNarrowString(char c) : awNarrowString() { fImpl->fText.assign(1, c); }

// A count over the limit leaves an empty string after the debug assertion.
awNarrowString::awNarrowString(uint32_t count, char c) : awNarrowString()
{
    const bool valid = count <= maxLength();
    TESS_DEBUG_ASSERT(valid, "string too long");
    if (valid) fImpl->fText.assign(count, c);
}

// Each string owns its record, so a copy gets a new one. The whole text is copied, embedded NULs
// included, which the wide copy constructor does not do.
awNarrowString::awNarrowString(const awNarrowString& other)
    : awStringBase(other), fImpl(NewRecord<awNarrowStringData>())
{
    fImpl->fText = other.fImpl->fText;
}

awNarrowString::~awNarrowString() { DeleteRecord(fImpl); }

// The object itself comes from MemAllocate, so release it with awStringBase::destroy and not with
// delete.
awNarrowString* awNarrowString::create(const char* text)
{
    return new (MemAllocate(sizeof(awNarrowString))) awNarrowString(text);
}

uint32_t awNarrowString::length() const { return uint32_t(fImpl->fText.size()); }
uint32_t awNarrowString::capacity() const { return uint32_t(fImpl->fText.capacity()); }

// Requests below the current length or above the limit are ignored. The return value is the
// capacity actually in place, which may exceed n because the library is free to round up.
uint32_t awNarrowString::reserve(uint32_t n)
{
    if (n >= length() && n != capacity() && n <= maxLength()) fImpl->fText.reserve(n);
    return capacity();
}

const char* awNarrowString::text() const { return fImpl->fText.c_str(); }

// The caller owns the copy and gives it back with MemRelease. The extra byte carries the
// terminating NUL.
char* awNarrowString::duplicateText() const
{
    auto* copy = static_cast<char*>(MemAllocate(fImpl->fText.size() + 1));
    std::memcpy(copy, fImpl->fText.c_str(), fImpl->fText.size() + 1);
    return copy;
}

char awNarrowString::charAt(uint32_t i) const { return fImpl->fText[i]; }
char* awNarrowString::charPtr(uint32_t i) { return fImpl->fText.data() + i; }
const char* awNarrowString::charPtr(uint32_t i) const { return fImpl->fText.data() + i; }

// An empty string counts as ASCII.
bool awNarrowString::isAscii() const
{
    for (char c : fImpl->fText) {
        if (!awIsAscii(c)) return false;
    }
    return true;
}

// Appending a string to itself works, since the library handles that case. A refused append also
// returns *this, so a caller that must know compares length() before and after.
awNarrowString& awNarrowString::append(const awNarrowString& other)
{
    const std::string& add = other.fImpl->fText;
    if (CheckGrowth(fImpl->fText, 0, add.size(), maxLength())) fImpl->fText.append(add);
    return *this;
}

// The text and character overloads here and below build a temporary string and call the main
// overload, so the limits are checked in one place. A null text becomes an empty string and
// changes nothing.
awNarrowString& awNarrowString::append(const char* text) { return append(awNarrowString(text)); }
awNarrowString& awNarrowString::append(char c) { return append(awNarrowString(c)); }

awNarrowString& awNarrowString::prepend(const awNarrowString& other) { return insert(0, other); }
awNarrowString& awNarrowString::prepend(const char* text) { return insert(0, awNarrowString(text)); }
awNarrowString& awNarrowString::prepend(char c) { return insert(0, awNarrowString(c)); }

awNarrowString& awNarrowString::insert(uint32_t pos, const awNarrowString& other)
{
    const std::string add = other.fImpl->fText; // other may be this string
    Insert(fImpl->fText, pos, add.data(), add.size(), maxLength());
    return *this;
}

awNarrowString& awNarrowString::insert(uint32_t pos, const char* text) { return insert(pos, awNarrowString(text)); }
awNarrowString& awNarrowString::insert(uint32_t pos, char c) { return insert(pos, awNarrowString(c)); }

awNarrowString& awNarrowString::replace(uint32_t pos, uint32_t count, const awNarrowString& other)
{
    // The copy matters when a string is replaced with itself: Replace receives a raw pointer, and
    // that pointer would lie inside the buffer being rewritten.
    const std::string add = other.fImpl->fText;
    Replace(fImpl->fText, pos, count, add.data(), add.size(), maxLength());
    return *this;
}

awNarrowString& awNarrowString::replace(uint32_t pos, uint32_t count, const char* text)
{
    return replace(pos, count, awNarrowString(text));
}

awNarrowString& awNarrowString::replace(uint32_t pos, uint32_t count, char c)
{
    return replace(pos, count, awNarrowString(c));
}

void awNarrowString::remove(uint32_t pos, uint32_t count) { Erase(fImpl->fText, pos, count); }

awNarrowString& awNarrowString::erase(uint32_t pos, uint32_t count)
{
    Erase(fImpl->fText, pos, count);
    return *this;
}

awNarrowString& awNarrowString::trimLeading(char c)
{
    TrimLeading(fImpl->fText, [c](char x) { return x == c; });
    return *this;
}

awNarrowString& awNarrowString::trimTrailing(char c)
{
    TrimTrailing(fImpl->fText, [c](char x) { return x == c; });
    return *this;
}

awNarrowString& awNarrowString::trimLeadingSpace()
{
    TrimLeading(fImpl->fText, [](char x) { return awIsSpace(x); });
    return *this;
}

awNarrowString& awNarrowString::trimTrailingSpace()
{
    TrimTrailing(fImpl->fText, [](char x) { return awIsSpace(x); });
    return *this;
}

// Works on one byte at a time, so a character stored in several bytes is never seen as a unit. The
// same holds for toLower.
awNarrowString& awNarrowString::toUpper()
{
    for (char& c : fImpl->fText) c = awToUpper(c);
    return *this;
}

awNarrowString& awNarrowString::toLower()
{
    for (char& c : fImpl->fText) c = awToLower(c);
    return *this;
}

awNarrowString& awNarrowString::assign(const awNarrowString& other)
{
    if (&other != this) fImpl->fText = other.fImpl->fText;
    return *this;
}

awNarrowString& awNarrowString::assign(const char* text)
{
    fImpl->fText.assign(text ? text : "");
    return *this;
}

awNarrowString& awNarrowString::operator=(const awNarrowString& other) { return assign(other); }

// Only the record pointers change hands. Pointers obtained earlier from text() stay valid but now
// belong to the other string.
void awNarrowString::swap(awNarrowString& other) { std::swap(fImpl, other.fImpl); }

// A count past the end is clamped, so 0xFFFFFFFF means the rest: for "filename.ext" and pos 9, n
// is 12 - 9 = 3. A position past the end asserts and gives an empty string.
awNarrowString awNarrowString::substring(uint32_t pos, uint32_t count) const
{
    if (!CheckPosition(fImpl->fText, pos)) return awNarrowString();
    const size_t n = count > length() - pos ? length() - pos : count;
    return awNarrowString(fImpl->fText.data() + pos, uint32_t(n));
}

uint32_t awNarrowString::find(const awNarrowString& other, uint32_t pos) const
{
    return Find(fImpl->fText, other.fImpl->fText, pos);
}
// A null text becomes an empty string, which Find reports as not found.
uint32_t awNarrowString::find(const char* text, uint32_t pos) const { return find(awNarrowString(text), pos); }
uint32_t awNarrowString::find(char c, uint32_t pos) const { return find(awNarrowString(c), pos); }
uint32_t awNarrowString::rfind(const awNarrowString& other, uint32_t pos) const
{
    return RFind(fImpl->fText, other.fImpl->fText, pos);
}
uint32_t awNarrowString::rfind(const char* text, uint32_t pos) const { return rfind(awNarrowString(text), pos); }
uint32_t awNarrowString::rfind(char c, uint32_t pos) const { return rfind(awNarrowString(c), pos); }
uint32_t awNarrowString::findFirstIf(Predicate predicate, uint32_t start) const
{
    return FindFirstIf(fImpl->fText, predicate, start);
}
uint32_t awNarrowString::findLastIf(Predicate predicate, uint32_t start) const
{
    return FindLastIf(fImpl->fText, predicate, start);
}

int awNarrowString::compare(const awNarrowString& other) const { return Compare(fImpl->fText, other.fImpl->fText); }
int awNarrowString::compare(const char* text) const { return compare(awNarrowString(text)); }

// Lowers two copies and compares those, so neither operand changes; each call pays for two
// allocated records.
int awNarrowString::compareNoCase(const awNarrowString& other) const
{
    awNarrowString a(*this), b(other);
    return a.toLower().compare(b.toLower());
}

// The order follows the collation rules of the current C locale, so results can change with
// setlocale. strcoll stops at the first NUL, while compare looks at the whole text.
int awNarrowString::collate(const awNarrowString& other) const
{
    const int result = std::strcoll(text(), other.text());
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int awNarrowString::collateNoCase(const awNarrowString& other) const
{
    awNarrowString a(*this), b(other);
    return a.toLower().collate(b.toLower());
}

// On failure the lambda never runs and the old text stays. That includes output of length zero, so
// formatting cannot be used to empty a string.
uint32_t awNarrowString::vformat(uint32_t initialSize, const char* format, va_list arguments)
{
    return FormatText(initialSize, maxLength(), format, arguments, [this](const char* text) {
        fImpl->fText.assign(text);
        return length();
    });
}

uint32_t awNarrowString::vformat(const char* format, va_list arguments) { return vformat(0, format, arguments); }

// The variadic overloads only open and close the argument list around vformat, with initialSize 0
// selecting the default buffer.
uint32_t awNarrowString::format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(0, format, arguments);
    va_end(arguments);
    return result;
}

uint32_t awNarrowString::format(const awNarrowString& format, ...)
{
    const awNarrowString copy(format); // format may be this string
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(0, copy.text(), arguments);
    va_end(arguments);
    return result;
}

uint32_t awNarrowString::format(uint32_t initialSize, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(initialSize, format, arguments);
    va_end(arguments);
    return result;
}

uint32_t awNarrowString::format(uint32_t initialSize, const awNarrowString& format, ...)
{
    const awNarrowString copy(format);
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(initialSize, copy.text(), arguments);
    va_end(arguments);
    return result;
}

// ---- wide ---------------------------------------------------------------------

awWideString::awWideString() : fImpl(NewRecord<awWideStringData>()) {}

awWideString::awWideString(const char16_t* text) : awWideString()
{
    if (text) fImpl->fWide.assign(text);
}

// An oversized count or a null pointer gives an empty string. Embedded NULs inside the count are
// kept.
awWideString::awWideString(const char16_t* chars, uint32_t count) : awWideString()
{
    const bool valid = count <= maxLength();
    TESS_DEBUG_ASSERT(valid, "string too long");
    if (chars && valid) fImpl->fWide.assign(chars, count);
}

awWideString::awWideString(char16_t c) : awWideString() { fImpl->fWide.assign(1, c); }

awWideString::awWideString(uint32_t count, char16_t c) : awWideString()
{
    const bool valid = count <= maxLength();
    TESS_DEBUG_ASSERT(valid, "string too long");
    if (valid) fImpl->fWide.assign(count, c);
}

// Reads the source as NUL-terminated text, so a copy ends at the first NUL: a source holding "ab",
// NUL, "c" has length 4 and its copy length 2. assign and operator= copy all the units.
awWideString::awWideString(const awWideString& other) : awStringBase(other), fImpl(NewRecord<awWideStringData>())
{
    fImpl->fWide.assign(other.wideText());
}

// The string is still empty when assign runs, so a text that assign refuses as too long leaves an
// empty string.
awWideString::awWideString(const char* text, awEncoding encoding) : awWideString() { assign(text, encoding); }

awWideString::awWideString(const awNarrowString& text, awEncoding encoding) : awWideString()
{
    assign(text.text(), encoding);
}

// The byte is converted as a one-character text, so a zero byte gives an empty string, unlike the
// char16_t constructor, which stores a NUL of length 1.
awWideString::awWideString(char c, awEncoding encoding) : awWideString()
{
    const char text[2] = {c, 0};
    assign(text, encoding);
}

// The repeated bytes are converted together as one text, so the length in UTF-16 units need not
// equal count.
awWideString::awWideString(uint32_t count, char c, awEncoding encoding) : awWideString()
{
    const awNarrowString text(count, c);
    assign(text.text(), encoding);
}

awWideString::~awWideString() { DeleteRecord(fImpl); }

uint32_t awWideString::length() const { return uint32_t(fImpl->fWide.size()); }
uint32_t awWideString::capacity() const { return uint32_t(fImpl->fWide.capacity()); }

uint32_t awWideString::reserve(uint32_t n)
{
    if (n >= length() && n != capacity() && n <= maxLength()) fImpl->fWide.reserve(n);
    return capacity();
}

const char16_t* awWideString::wideText() const { return fImpl->fWide.c_str(); }

// The pointer belongs to the string's single cache. It holds until the next conversion, and a
// request in the other encoding is one too, so two encodings of one string cannot be held at once;
// use duplicateNarrowText for that.
const char* awWideString::narrowText(awEncoding encoding) const
{
    awWideStringData& data = *fImpl;
    const bool utf8 = encoding == awEncoding::Utf8;
    const int32_t code = utf8 ? 1 : 0;
    // Both conditions are needed: a fresh cache in the other encoding would return the wrong
    // bytes.
    if (!data.fNarrowStale && code == data.fNarrowEncoding) return data.fNarrow.c_str();
    data.fNarrow.clear();
    if (!data.fWide.empty()) {
        const char16_t* wide = data.fWide.c_str();
        // A first pass without a buffer only measures, and the second writes into a buffer of that
        // size plus room for a NUL. Passing the length explicitly keeps embedded NULs in the
        // conversion.
        const size_t count = utf8 ? awWideToUtf8(wide, ptrdiff_t(data.fWide.size()), nullptr, 0)
                                  : awWideToLocale(wide, data.fWide.size(), nullptr, 0);
        // When nothing can be converted the cache stays empty, and it is still marked as current
        // below, so the attempt is not repeated until the text is edited or the other encoding is
        // asked for.
        if (count) {
            FbxScopedBuffer<char> buffer(static_cast<char*>(MemAllocate(count + 1)));
            const size_t converted = utf8 ? awWideToUtf8(wide, ptrdiff_t(data.fWide.size()), buffer.Get(), count + 1)
                                          : awWideToLocale(wide, data.fWide.size(), buffer.Get(), count + 1);
            data.fNarrow.assign(buffer.Get(), converted);
        }
    }
    data.fNarrowEncoding = code;
    data.fNarrowStale = 0;
    return data.fNarrow.c_str();
}

// Counts the terminating NUL, so an empty string needs 1 byte. Calling narrowText first makes the
// cache match the requested encoding before its size is read.
uint32_t awWideString::narrowByteSize(awEncoding encoding) const
{
    narrowText(encoding);
    return uint32_t(fImpl->fNarrow.size() + 1);
}

char16_t* awWideString::duplicateWideText() const
{
    const size_t bytes = (fImpl->fWide.size() + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(MemAllocate(bytes));
    std::memcpy(copy, fImpl->fWide.c_str(), bytes);
    return copy;
}

// Unlike the pointer from narrowText, this copy survives later edits and conversions. The caller
// owns it and releases it with MemRelease.
char* awWideString::duplicateNarrowText(awEncoding encoding) const
{
    narrowText(encoding);
    const std::string& narrow = fImpl->fNarrow;
    auto* copy = static_cast<char*>(MemAllocate(narrow.size() + 1));
    std::memcpy(copy, narrow.c_str(), narrow.size() + 1);
    return copy;
}

awNarrowString awWideString::toNarrowString() const
{
    // This call must come before fNarrow.size() is read, because it brings the cache up to date.
    // Passing the size keeps text that follows an embedded NUL.
    const char* text = utf8Text();
    return awNarrowString(text, uint32_t(fImpl->fNarrow.size()));
}

char16_t awWideString::charAt(uint32_t i) const { return fImpl->fWide[i]; }
char16_t* awWideString::charPtr(uint32_t i) { return fImpl->fWide.data() + i; }
const char16_t* awWideString::charPtr(uint32_t i) const { return fImpl->fWide.data() + i; }

bool awWideString::isAscii() const
{
    for (char16_t c : fImpl->fWide) {
        if (!awIsAscii(c)) return false;
    }
    return true;
}

awWideString& awWideString::append(const awWideString& other)
{
    const std::u16string& add = other.fImpl->fWide;
    if (CheckGrowth(fImpl->fWide, 0, add.size(), maxLength())) fImpl->fWide.append(add);
    // Set even when the append was refused; that costs one needless conversion at most.
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::append(const char16_t* text) { return append(awWideString(text)); }
awWideString& awWideString::append(char16_t c) { return append(awWideString(c)); }

awWideString& awWideString::prepend(const awWideString& other) { return insert(0, other); }
awWideString& awWideString::prepend(const char16_t* text) { return insert(0, awWideString(text)); }
awWideString& awWideString::prepend(char16_t c) { return insert(0, awWideString(c)); }

awWideString& awWideString::insert(uint32_t pos, const awWideString& other)
{
    // A copy, because other may be this string and Insert works from a raw pointer into the text.
    const std::u16string add = other.fImpl->fWide;
    Insert(fImpl->fWide, pos, add.data(), add.size(), maxLength());
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::insert(uint32_t pos, const char16_t* text) { return insert(pos, awWideString(text)); }
awWideString& awWideString::insert(uint32_t pos, char16_t c) { return insert(pos, awWideString(c)); }

awWideString& awWideString::replace(uint32_t pos, uint32_t count, const awWideString& other)
{
    const std::u16string add = other.fImpl->fWide;
    Replace(fImpl->fWide, pos, count, add.data(), add.size(), maxLength());
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::replace(uint32_t pos, uint32_t count, const char16_t* text)
{
    return replace(pos, count, awWideString(text));
}

awWideString& awWideString::replace(uint32_t pos, uint32_t count, char16_t c)
{
    return replace(pos, count, awWideString(c));
}

// Works from left to right and never searches inside text it has just inserted. In "a.b.c" with
// "." replaced by "--", the match at 1 gives "a--b.c", the search resumes at 1 + 2 = 3, finds 4
// and ends with "a--b--c". An empty search text changes nothing.
awWideString& awWideString::replaceAll(const awWideString& find, const awWideString& replacement)
{
    const awWideString what(find), with(replacement); // either may be this string
    const uint32_t f = what.length();
    const uint32_t r = with.length();
    uint32_t p = this->find(what, 0);
    while (p != npos) {
        const uint32_t before = length();
        replace(p, f, with);
        // Where the two lengths differ, a successful replacement must change the total length. An
        // unchanged one means the limit refused it, and without this exit the loop would go on
        // past text it had not replaced.
        if (length() == before && f != r) break; // refused (too long)
        // Stops once the replacement reaches the end of the text. The sum is formed in size_t so
        // that it cannot wrap at 32 bits.
        if (size_t(p) + r >= length() || isEmpty() || what.isEmpty()) break;
        p = this->find(what, p + r);
    }
    return *this;
}

void awWideString::remove(uint32_t pos, uint32_t count)
{
    Erase(fImpl->fWide, pos, count);
    fImpl->fNarrowStale = 1;
}

// Goes through remove, which also marks the narrow cache as stale.
awWideString& awWideString::erase(uint32_t pos, uint32_t count)
{
    remove(pos, count);
    return *this;
}

awWideString& awWideString::trimLeading(char16_t c)
{
    TrimLeading(fImpl->fWide, [c](char16_t x) { return x == c; });
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::trimTrailing(char16_t c)
{
    TrimTrailing(fImpl->fWide, [c](char16_t x) { return x == c; });
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::trimLeadingSpace()
{
    TrimLeading(fImpl->fWide, [](char16_t x) { return awIsSpace(x); });
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::trimTrailingSpace()
{
    TrimTrailing(fImpl->fWide, [](char16_t x) { return awIsSpace(x); });
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::toUpper()
{
    for (char16_t& c : fImpl->fWide) c = awToUpper(c);
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::toLower()
{
    for (char16_t& c : fImpl->fWide) c = awToLower(c);
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::assign(const awWideString& other)
{
    // Assigning a string to itself does nothing and keeps the narrow cache usable.
    if (&other != this) {
        fImpl->fWide = other.fImpl->fWide;
        fImpl->fNarrowStale = 1;
    }
    return *this;
}

awWideString& awWideString::assign(const char16_t* text)
{
    fImpl->fWide.assign(text ? text : u"");
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::assign(const awNarrowString& text, awEncoding encoding)
{
    return assign(text.text(), encoding);
}

// Converts into a separate string first and swaps it in at the end, so the text may point into
// this string's own narrow cache.
awWideString& awWideString::assign(const char* text, awEncoding encoding)
{
    if (!text || !*text) {
        // A string that is already empty has nothing to clear, and its cache state stays correct
        // as it is.
        if (!fImpl->fWide.empty()) {
            fImpl->fWide.clear();
            fImpl->fNarrowStale = 1;
        }
        return *this;
    }
    const bool utf8 = encoding == awEncoding::Utf8;
    const size_t bytes = std::strlen(text);
    const size_t count =
            utf8 ? awUtf8ToWide(text, ptrdiff_t(bytes), nullptr, 0) : awLocaleToWide(text, bytes, nullptr, 0);
    // A result over the limit leaves the old content in place, without an assertion; only the
    // unchanged text tells the caller.
    if (count > maxLength()) return *this;
    std::u16string converted;
    if (count) {
        FbxScopedBuffer<char16_t> buffer(static_cast<char16_t*>(MemAllocate((count + 1) * sizeof(char16_t))));
        const size_t written = utf8 ? awUtf8ToWide(text, ptrdiff_t(bytes), buffer.Get(), count + 1)
                                    : awLocaleToWide(text, bytes, buffer.Get(), count + 1);
        converted.assign(buffer.Get(), written);
    }
    // A text that converts to nothing (a lone UTF-8 byte-order mark) is an
    // empty text: the string becomes empty rather than keeping old content.
    fImpl->fWide.swap(converted);
    fImpl->fNarrowStale = 1;
    return *this;
}

awWideString& awWideString::operator=(const awWideString& other) { return assign(other); }

void awWideString::swap(awWideString& other)
{
    // The caches move with their records. Marking both stale afterwards makes the next narrowText
    // call on either string convert again.
    std::swap(fImpl, other.fImpl);
    fImpl->fNarrowStale = 1;
    other.fImpl->fNarrowStale = 1;
}

// Clamps like the narrow version, but the result can be shorter than the clamped count when the
// range contains a NUL.
awWideString awWideString::substring(uint32_t pos, uint32_t count) const
{
    if (!CheckPosition(fImpl->fWide, pos)) return awWideString();
    const size_t n = count > length() - pos ? length() - pos : count;
    // Built from the range's code units up to a NUL.
    const std::u16string range(fImpl->fWide, pos, n);
    return awWideString(range.c_str());
}

uint32_t awWideString::find(const awWideString& other, uint32_t pos) const
{
    return Find(fImpl->fWide, other.fImpl->fWide, pos);
}
uint32_t awWideString::find(const char16_t* text, uint32_t pos) const { return find(awWideString(text), pos); }
uint32_t awWideString::find(char16_t c, uint32_t pos) const { return find(awWideString(c), pos); }
uint32_t awWideString::rfind(const awWideString& other, uint32_t pos) const
{
    return RFind(fImpl->fWide, other.fImpl->fWide, pos);
}
uint32_t awWideString::rfind(const char16_t* text, uint32_t pos) const { return rfind(awWideString(text), pos); }
uint32_t awWideString::rfind(char16_t c, uint32_t pos) const { return rfind(awWideString(c), pos); }
uint32_t awWideString::findFirstIf(Predicate predicate, uint32_t start) const
{
    return FindFirstIf(fImpl->fWide, predicate, start);
}
uint32_t awWideString::findLastIf(Predicate predicate, uint32_t start) const
{
    return FindLastIf(fImpl->fWide, predicate, start);
}

int awWideString::compare(const awWideString& other) const { return Compare(fImpl->fWide, other.fImpl->fWide); }

// The working copies come from the copy constructor, so this compares only up to the first NUL,
// while compare covers the full length.
int awWideString::compareNoCase(const awWideString& other) const
{
    awWideString a(*this), b(other);
    return a.toLower().compare(b.toLower());
}

int awWideString::collate(const awWideString& other) const
{
    // The two temporaries live until the end of the full expression, so their c_str() pointers are
    // valid for the whole wcscoll call. As with strcoll, the order depends on the C locale.
    const int result = std::wcscoll(ToWcs(fImpl->fWide).c_str(), ToWcs(other.fImpl->fWide).c_str());
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int awWideString::collateNoCase(const awWideString& other) const
{
    awWideString a(*this), b(other);
    return a.toLower().collate(b.toLower());
}

uint32_t awWideString::vformat(uint32_t initialSize, const char16_t* format, va_list arguments)
{
    // Checked here because the format is handed to awRewriteWideFormat before FormatText can test
    // it for null.
    if (!format) return npos;
    // The scoped buffer owns the rewritten format and releases it on return, after FormatText has
    // finished reading it.
    FbxScopedBuffer<char16_t> rewritten(awRewriteWideFormat(format));
    return FormatText(initialSize, maxLength(), rewritten.Get(), arguments, [this](const char16_t* text) {
        fImpl->fWide.assign(text);
        fImpl->fNarrowStale = 1;
        return length();
    });
}

uint32_t awWideString::vformat(const char16_t* format, va_list arguments) { return vformat(0, format, arguments); }

uint32_t awWideString::vformat(const char* format, va_list arguments)
{
    if (!format) return npos;
    // A narrow format is read in the locale's encoding, not as UTF-8. The converted string must
    // outlive the vformat call, which reads its text.
    const awWideString wide(format, awEncoding::SystemMultiByte);
    return vformat(0, wide.wideText(), arguments);
}

uint32_t awWideString::format(const char* format, ...)
{
    // Returning before va_start is what makes it correct to leave without va_end.
    if (!format) return npos;
    const awWideString wide(format, awEncoding::SystemMultiByte);
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(0, wide.wideText(), arguments);
    va_end(arguments);
    return result;
}

uint32_t awWideString::format(const char16_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(0, format, arguments);
    va_end(arguments);
    return result;
}

uint32_t awWideString::format(const awWideString& format, ...)
{
    const awWideString copy(format);
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(0, copy.wideText(), arguments);
    va_end(arguments);
    return result;
}

uint32_t awWideString::format(uint32_t initialSize, const char* format, ...)
{
    if (!format) return npos;
    const awWideString wide(format, awEncoding::SystemMultiByte);
    va_list arguments;
    va_start(arguments, format);
    // initialSize counts characters and is only a starting guess: a good one avoids the second
    // formatting pass, while a low one does not cut the text.
    const uint32_t result = vformat(initialSize, wide.wideText(), arguments);
    va_end(arguments);
    return result;
}

uint32_t awWideString::format(uint32_t initialSize, const char16_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(initialSize, format, arguments);
    va_end(arguments);
    return result;
}

uint32_t awWideString::format(uint32_t initialSize, const awWideString& format, ...)
{
    const awWideString copy(format);
    va_list arguments;
    va_start(arguments, format);
    const uint32_t result = vformat(initialSize, copy.wideText(), arguments);
    va_end(arguments);
    return result;
}

// ---- free operations ----------------------------------------------------------

void swap(awNarrowString& a, awNarrowString& b) { a.swap(b); }
void swap(awWideString& a, awWideString& b) { a.swap(b); }

awNarrowString operator+(const awNarrowString& a, const awNarrowString& b)
{
    // Works on a copy of a, so neither operand changes. If the sum would exceed the limit, append
    // refuses and the result is a alone.
    awNarrowString result(a);
    return result.append(b);
}

awWideString operator+(const awWideString& a, const awWideString& b)
{
    awWideString result(a); // ends at a's first NUL
    result.append(b);
    return result;
}

// A null b is treated as an empty string, so the result is a copy of a.
awWideString operator+(const awWideString& a, const char16_t* b) { return a + awWideString(b); }
awWideString operator+(const awWideString& a, char16_t b) { return a + awWideString(b); }

// A null b equals an empty string. A string with an embedded NUL never equals a literal, because
// compare covers its full length while b ends at its first NUL.
bool operator==(const awWideString& a, const char16_t* b) { return a.compare(awWideString(b)) == 0; }

} // namespace Tessarine::fbx

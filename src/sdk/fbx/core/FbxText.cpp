/*
 * Holds a byte string behind one pointer, mBuffer, which is either the shared empty text or a
 * NUL-terminated heap block the object owns, and converts text between UTF-8, UTF-16 and the
 * locale's character set. No length is stored, so lengths come from scanning for the NUL. Most
 * assignments go through SetChars and appends through AppendRange; both grow the block with
 * Resize. ReleaseBuffer and Resize ask IsShared first, because the empty text is not a heap block.
 * The converters near the end hand a new block to the caller and return counts that include the
 * terminator.
 */
#include "sdk/fbx/core/FbxText.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

namespace Tessarine::fbx {

namespace {

// The shared empty text. Never written (every operation that could write
// into it checks for it first) and never freed.
char gEmptyText[1] = {0};

// Lengths and positions are passed as int throughout the class, so Resize refuses anything an int
// could not report.
constexpr size_t kMaxLength = INT_MAX;

// "%f" of the largest double takes 316 characters.
constexpr size_t kNumberBuffer = 400;

size_t SafeLength(const char* chars) { return chars ? std::strlen(chars) : 0; }

// A start outside the text, negative ones included, becomes the end, so a search then begins at
// the terminator. With length 5, both -1 and 9 give 5, while 3 stays 3.
int ClipStart(int start, size_t length) { return (start < 0 || size_t(start) > length) ? int(length) : start; }

} // namespace

// ---- construction -----------------------------------------------------------

FbxText::FbxText() noexcept : mBuffer(gEmptyText) {}

// The pointer must name the empty text before SetChars runs, since SetChars inspects the current
// buffer to decide whether to reuse or free it.
FbxText::FbxText(const FbxText& other) : mBuffer(gEmptyText) { SetChars(other.GetLength(), other.mBuffer); }

// The source is left with the shared empty text, so it stays usable and its destructor has no
// block to free.
FbxText::FbxText(FbxText&& other) noexcept : mBuffer(other.mBuffer) { other.mBuffer = gEmptyText; }

FbxText::FbxText(const char* chars) : mBuffer(gEmptyText) { AssignChars(chars); }

// Copies exactly count bytes without looking for a NUL, so that many must be readable. Trim and
// TokenAt rely on this to cut pieces out of the middle of a text.
FbxText::FbxText(const char* chars, int count) : mBuffer(gEmptyText)
{
    if (chars && count > 0) SetChars(count, chars);
}

FbxText::FbxText(char c, int count) : mBuffer(gEmptyText)
{
    // A NUL fill character yields the empty text: a block full of NULs would have length 0 to
    // every scan anyway.
    if (c != 0 && count > 0 && Resize(size_t(count))) std::memset(mBuffer, c, size_t(count));
}

FbxText::FbxText(int value) : mBuffer(gEmptyText) { AssignInt(value); }

FbxText::FbxText(float value) : mBuffer(gEmptyText) { AssignDouble(double(value)); }

FbxText::FbxText(double value) : mBuffer(gEmptyText) { AssignDouble(value); }

FbxText::FbxText(int count1, const char* chars1, int count2, const char* chars2) : mBuffer(gEmptyText)
{
    if (chars1 && count1 > 0) AppendRange(chars1, size_t(count1));
    if (chars2 && count2 > 0) AppendRange(chars2, size_t(count2));
}

FbxText::~FbxText() { ReleaseBuffer(); }

// ---- access -----------------------------------------------------------------

bool FbxText::IsShared() const { return mBuffer == gEmptyText || !mBuffer; }

// Each call scans the whole text, which is why loops over the characters take the length once
// beforehand.
int FbxText::GetLength() const
{
    const size_t length = SafeLength(mBuffer);
    return length > kMaxLength ? INT_MAX : int(length);
}

bool FbxText::IsEmpty() const { return !mBuffer || mBuffer[0] == 0; }

const char* FbxText::GetCharsFrom(int index) const
{
    // An index equal to the length also gives the shared empty text, not a pointer to this
    // buffer's own terminator.
    if (index < 0 || index >= GetLength()) return gEmptyText;
    return mBuffer + index;
}

char FbxText::CharAt(int index) const
{
    if (index < 0 || index >= GetLength()) return 0;
    return mBuffer[index];
}

void FbxText::Swap(FbxText& other) noexcept
{
    char* buffer = mBuffer;
    mBuffer = other.mBuffer;
    other.mBuffer = buffer;
}

// ---- buffer management ------------------------------------------------------

// Resizes the owned buffer to length + 1 bytes, keeping the bytes it had (up
// to the new length) and writing the terminator. On failure the text is
// unchanged.
bool FbxText::Resize(size_t length)
{
    if (length > kMaxLength) return false;
    // The shared text did not come from the allocator, so null is passed in its place to obtain a
    // new block.
    char* old = IsShared() ? nullptr : mBuffer;
    auto* grown = static_cast<char*>(MemReallocate(old, length + 1));
    if (!grown) return false;
    // A new block has no old contents to keep; an early NUL makes it read as empty until the
    // caller fills it.
    if (!old) grown[0] = 0;
    // When growing, the old terminator stays where it was: "ab" resized to 5 has NULs at 2 and 5
    // and still reads as "ab". The caller has to write over the gap.
    grown[length] = 0;
    mBuffer = grown;
    return true;
}

// Makes the text a copy of length bytes from source. A null source is accepted only with length 0,
// which empties the text.
bool FbxText::SetChars(int length, const char* source)
{
    if (length < 0 || (length > 0 && !source)) return false;
    if (length == 0) {
        Clear();
        return true;
    }
    const size_t count = size_t(length);
    const size_t current = SafeLength(mBuffer);
    const bool owned = !IsShared();
    // Equal lengths reuse the block, whose terminator is already in place. The source may overlap
    // this buffer, hence memmove.
    if (owned && current == count) {
        std::memmove(mBuffer, source, count);
        return true;
    }
    // A source inside this buffer would move with a reallocation: copy it
    // into a fresh block instead.
    if (owned && source >= mBuffer && source <= mBuffer + current) {
        auto* fresh = static_cast<char*>(MemAllocate(count + 1));
        std::memcpy(fresh, source, count);
        fresh[count] = 0;
        // The source lies in the old block, so that block can be released only after the copy.
        MemRelease(mBuffer);
        mBuffer = fresh;
        return true;
    }
    if (!Resize(count)) return false;
    std::memcpy(mBuffer, source, count);
    return true;
}

// Discards the text and installs a block of length + 1 bytes, of which only the terminator is
// written here; the caller fills the rest. The previous block goes to the caller through
// oldBuffer, who must then release it, or is released here when oldBuffer is null. The caller
// receives null if the text was the shared one.
bool FbxText::ReplaceBuffer(int length, char** oldBuffer)
{
    char* old = IsShared() ? nullptr : mBuffer;
    // A negative length leaves the text empty and reports failure; the old block is released here
    // and not handed out.
    if (length < 0) {
        if (oldBuffer) *oldBuffer = nullptr;
        MemRelease(old);
        mBuffer = gEmptyText;
        return false;
    }
    if (oldBuffer) {
        *oldBuffer = old;
    } else {
        MemRelease(old);
    }
    if (length == 0) {
        mBuffer = gEmptyText;
        return true;
    }
    mBuffer = static_cast<char*>(MemAllocate(size_t(length) + 1));
    mBuffer[length] = 0;
    return true;
}

bool FbxText::AllocateLength(int length)
{
    char* old = nullptr;
    const bool done = ReplaceBuffer(length, &old);
    MemRelease(old);
    return done;
}

// Ownership of the block moves to the caller and the text becomes empty. An empty shared text
// gives null, so the static array never leaves as if it were a heap block.
char* FbxText::DetachBuffer()
{
    char* owned = IsShared() ? nullptr : mBuffer;
    mBuffer = gEmptyText;
    return owned;
}

// Drops the pointer without releasing it, so whoever else holds the block has to free it.
void FbxText::ForgetBuffer() { mBuffer = gEmptyText; }

// Ends on the shared text, so a second call finds no owned block and does nothing.
void FbxText::ReleaseBuffer()
{
    if (!IsShared()) MemRelease(mBuffer);
    mBuffer = gEmptyText;
}

void FbxText::ReleaseBufferOnce() { ReleaseBuffer(); }

// ---- assignment -------------------------------------------------------------

FbxText& FbxText::operator=(const FbxText& other)
{
    if (this != &other) SetChars(other.GetLength(), other.mBuffer);
    return *this;
}

FbxText& FbxText::operator=(FbxText&& other) noexcept
{
    // Releasing first means Swap hands the other object the empty text and not this one's old
    // contents. On self-assignment the release would destroy the very text being moved.
    if (this != &other) {
        ReleaseBuffer();
        Swap(other);
    }
    return *this;
}

FbxText& FbxText::AssignChars(const char* chars)
{
    // Null has length 0 and so empties the text; a source above the limit leaves the text as it
    // was.
    const size_t length = SafeLength(chars);
    if (length <= kMaxLength) SetChars(int(length), chars);
    return *this;
}

FbxText& FbxText::AssignCharsN(const char* chars, int maximum)
{
    if (!chars || maximum <= 0) return Clear();
    // strnlen reads at most maximum bytes, so a source without a terminator works if that many are
    // readable. "abcdef" with maximum 3 gives "abc".
    SetChars(int(strnlen(chars, size_t(maximum))), chars);
    return *this;
}

FbxText& FbxText::AssignChar(char c)
{
    if (c == 0) return Clear();
    auto* fresh = static_cast<char*>(MemAllocate(2));
    fresh[0] = c;
    fresh[1] = 0;
    ReleaseBuffer();
    mBuffer = fresh;
    return *this;
}

FbxText& FbxText::AssignInt(int value)
{
    // The longest result for a 32-bit int, -2147483648, takes 11 characters and a terminator.
    char buffer[20];
    PrintToBuffer(buffer, sizeof(buffer), "%d", value);
    return AssignChars(buffer);
}

FbxText& FbxText::AssignFloat(float value) { return AssignDouble(double(value)); }

FbxText& FbxText::AssignDouble(double value)
{
    char buffer[kNumberBuffer];
    // "%f" writes six decimals, so 1.5 becomes "1.500000"; the decimal separator follows the C
    // locale.
    PrintToBuffer(buffer, sizeof(buffer), "%f", value);
    return AssignChars(buffer);
}

FbxText& FbxText::Clear()
{
    ReleaseBuffer();
    return *this;
}

// ---- appending --------------------------------------------------------------

FbxText& FbxText::AppendRange(const char* chars, size_t count)
{
    if (!chars || count == 0) return *this;
    const size_t current = SafeLength(mBuffer);
    // Compared by subtraction so that the sum cannot wrap. An append that would pass the limit
    // leaves the text unchanged.
    if (count > kMaxLength - current) return *this;
    // The source may lie inside this buffer (appending a text to itself):
    // find it again after the reallocation.
    const bool inside = !IsShared() && chars >= mBuffer && chars <= mBuffer + current;
    // An offset survives the block being moved where a pointer would not. Appending the "cd" of
    // "abcd" to itself keeps offset 2 and reads from there in the new block.
    const size_t offset = inside ? size_t(chars - mBuffer) : 0;
    if (!Resize(current + count)) return *this;
    if (inside) chars = mBuffer + offset;
    std::memmove(mBuffer + current, chars, count);
    return *this;
}

// The length is measured before the buffer changes, so t += t doubles the text: AppendRange sees
// the source inside its own buffer.
FbxText& FbxText::operator+=(const FbxText& other) { return AppendRange(other.mBuffer, SafeLength(other.mBuffer)); }

FbxText& FbxText::AppendChars(const char* chars) { return AppendRange(chars, SafeLength(chars)); }

// Takes count bytes as given, without stopping at a NUL; AppendCharsMax is the variant that stops
// there.
FbxText& FbxText::AppendCharsN(int count, const char* chars)
{
    return count > 0 ? AppendRange(chars, size_t(count)) : *this;
}

FbxText& FbxText::AppendCharsMax(const char* chars, int maximum)
{
    // A null source or a maximum below 1 empties the whole text, whereas AppendCharsN leaves it
    // alone for such arguments.
    if (!chars || maximum <= 0) return Clear();
    return AppendRange(chars, strnlen(chars, size_t(maximum)));
}

// Appending NUL adds a byte that length scans stop at, so the text reads the same as before.
FbxText& FbxText::AppendChar(char c) { return AppendRange(&c, 1); }

FbxText& FbxText::AppendInt(int value) { return *this += FbxText(value); }

FbxText& FbxText::AppendFloat(float value) { return *this += FbxText(value); }

FbxText& FbxText::AppendDouble(double value) { return *this += FbxText(value); }

// ---- joining ----------------------------------------------------------------

FbxText operator+(const FbxText& a, const FbxText& b)
{
    return FbxText(a.GetLength(), a.GetChars(), b.GetLength(), b.GetChars());
}

FbxText operator+(const FbxText& a, const char* b)
{
    FbxText result(a);
    return result.AppendChars(b);
}

FbxText operator+(const char* a, const FbxText& b)
{
    FbxText result(a);
    return result += b;
}

FbxText operator+(const FbxText& a, char b)
{
    FbxText result(a);
    return result.AppendChar(b);
}

FbxText operator+(char a, const FbxText& b)
{
    // A NUL character makes an empty left side, so the result then equals b.
    FbxText result(a, 1);
    return result += b;
}

FbxText operator+(const FbxText& a, int b) { return a + FbxText(b); }

FbxText operator+(int a, const FbxText& b) { return FbxText(a) + b; }

// The number is formatted as by AssignDouble: "x" + 1.5f gives "x1.500000".
FbxText operator+(const FbxText& a, float b) { return a + FbxText(b); }

FbxText operator+(float a, const FbxText& b) { return FbxText(a) + b; }

FbxText operator+(const FbxText& a, double b) { return a + FbxText(b); }

// ---- comparison -------------------------------------------------------------

namespace {

// Null compares as the empty text. strcmp promises only the sign of its result, so it is reduced
// to -1, 0 or 1. Bytes are compared as unsigned values, which puts UTF-8 texts in code point
// order.
int ByteCompare(const char* a, const char* b)
{
    const int order = std::strcmp(a ? a : "", b ? b : "");
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

int FbxText::Compare(const char* chars) const { return ByteCompare(mBuffer, chars); }

int FbxText::CompareNoCase(const char* chars) const { return FbxCompareNoCase(mBuffer, chars); }

// Folds only the ASCII letters A to Z, whatever the locale; bytes from 0x80 up must match exactly.
// The result is the difference of the first unequal bytes, not just a sign: "a" against "C" gives
// 97 - 99 = -2.
int FbxCompareNoCase(const char* left, const char* right)
{
    const auto* a = reinterpret_cast<const unsigned char*>(left ? left : "");
    const auto* b = reinterpret_cast<const unsigned char*>(right ? right : "");
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : int(c); };
    for (;; ++a, ++b) {
        const int ca = lower(*a);
        const int cb = lower(*b);
        // Stops at the first difference or at the common end. If one text is shorter, its NUL
        // differs from the other's byte, so neither is read past its end.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

bool operator==(const FbxText& a, const FbxText& b) { return ByteCompare(a.GetChars(), b.GetChars()) == 0; }

bool operator==(const FbxText& a, const char* b) { return ByteCompare(a.GetChars(), b) == 0; }

std::strong_ordering operator<=>(const FbxText& a, const FbxText& b)
{
    // Turns the -1, 0 or 1 into an ordering. It can be a strong one because equal here means byte
    // for byte the same.
    return ByteCompare(a.GetChars(), b.GetChars()) <=> 0;
}

std::strong_ordering operator<=>(const FbxText& a, const char* b) { return ByteCompare(a.GetChars(), b) <=> 0; }

// ---- pieces -----------------------------------------------------------------

bool FbxText::CopyRange(FbxText& target, int count, int start) const
{
    // ReplaceBuffer would take away the bytes still to be read, so a copy onto itself is built in
    // a separate text and swapped in; piece then frees the old block.
    if (&target == this) {
        FbxText piece;
        const bool done = CopyRange(piece, count, start);
        target.Swap(piece);
        return done;
    }
    const int64_t length = GetLength();
    // An invalid range empties the target and fails. A start equal to the length is valid and
    // gives an empty text with true.
    if (start < 0 || start > length || count < 0) {
        target.Clear();
        return false;
    }
    // Added in 64 bits, since start + count can exceed an int. From "abcdef", start 4 and count 10
    // are cut to count 2.
    if (int64_t(start) + count > length) count = int(length - start);
    char* old = nullptr;
    if (!target.ReplaceBuffer(count, &old)) return false;
    if (count > 0) std::memcpy(target.mBuffer, mBuffer + start, size_t(count));
    MemRelease(old);
    return true;
}

FbxText FbxText::Mid(int start, int count) const
{
    FbxText piece;
    // A negative count reaches CopyRange, which rejects it, so the piece stays empty.
    if (count != 0) CopyRange(piece, count, start);
    return piece;
}

FbxText FbxText::MidToEnd(int start) const
{
    FbxText piece;
    // The full length is merely an upper bound here; CopyRange cuts it to what follows start.
    CopyRange(piece, GetLength(), start);
    return piece;
}

FbxText FbxText::Left(int count) const
{
    FbxText piece;
    if (count > 0) CopyRange(piece, count, 0);
    return piece;
}

FbxText FbxText::Right(int count) const
{
    const int length = GetLength();
    if (count >= length) return *this;
    FbxText piece;
    // The start is positive because count is below length: the last 2 of "abcde" begin at 3. A
    // negative count skips the copy and gives an empty text.
    if (count > 0) CopyRange(piece, count, length - count);
    return piece;
}

FbxText FbxText::ToUpper() const
{
    FbxText result(*this);
    // Works byte by byte under the C locale, so a multibyte UTF-8 character is not converted as a
    // unit. The cast is needed because toupper is undefined for negative values other than EOF. On
    // an empty text the loop ends at once and the shared byte is not written.
    for (char* c = result.mBuffer; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
    return result;
}

FbxText FbxText::ToLower() const
{
    FbxText result(*this);
    for (char* c = result.mBuffer; *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
    return result;
}

FbxText FbxText::Pad(int mode, int length, char c) const
{
    // A text longer than length is cut to it, so padding also acts as truncation; the mode matters
    // only when characters are missing.
    FbxText result = Left(length);
    const int missing = length - result.GetLength();
    if (missing <= 0) return result;
    switch (mode) {
    case kPadRight:
        return result + FbxText(c, missing);
    case kPadLeft:
        return FbxText(c, missing) + result;
    case kPadBoth:
        // With an odd number missing, the extra character goes to the right: "abc" padded to 8
        // lacks 5 and gets 2 before and 3 after.
        return FbxText(c, missing / 2) + result + FbxText(c, missing - missing / 2);
    default:
        return result;
    }
}

FbxText FbxText::Trim(int mode, char c) const
{
    // A c of 0 selects whitespace as the locale's isspace defines it; any other value strips just
    // that character.
    auto strip = [c](char b) { return c != 0 ? b == c : std::isspace(static_cast<unsigned char>(b)) != 0; };
    int begin = 0;
    int end = GetLength();
    if (mode == kTrimLeft || mode == kTrimBoth) {
        while (begin < end && strip(mBuffer[begin])) ++begin;
    }
    if (mode == kTrimRight || mode == kTrimBoth) {
        while (end > begin && strip(mBuffer[end - 1])) --end;
    }
    // If everything is stripped, begin and end meet and the zero count gives an empty text: three
    // spaces trimmed on the left end with both at 3.
    return FbxText(mBuffer + begin, end - begin);
}

// ---- search and replace -----------------------------------------------------

int FbxText::FindChar(char c, int start) const
{
    const size_t length = SafeLength(mBuffer);
    start = ClipStart(start, length);
    // The searched range leaves out the terminator, so looking for NUL gives -1 and not the
    // length.
    const void* found = std::memchr(mBuffer + start, c, length - size_t(start));
    return found ? int(static_cast<const char*>(found) - mBuffer) : -1;
}

int FbxText::Find(const char* pattern, int start) const
{
    // A null pattern reports position 0, while an empty one matches at the clipped start.
    if (!pattern) return 0;
    start = ClipStart(start, SafeLength(mBuffer));
    const char* found = std::strstr(mBuffer + start, pattern);
    return found ? int(found - mBuffer) : -1;
}

int FbxText::FindOneOf(const char* set, int start) const
{
    if (!set) return -1;
    start = ClipStart(start, SafeLength(mBuffer));
    const char* found = std::strpbrk(mBuffer + start, set);
    return found ? int(found - mBuffer) : -1;
}

int FbxText::ReverseFindChar(char c) const
{
    // strrchr counts the terminator as part of the string, so NUL has to be refused here to give
    // -1.
    if (c == 0 || !mBuffer) return -1;
    const char* found = std::strrchr(mBuffer, c);
    return found ? int(found - mBuffer) : -1;
}

bool FbxText::ReplaceFirstAt(const char* pattern, const char* replacement, int& start)
{
    // An empty pattern would match at every position without progress.
    if (!pattern || !*pattern) return false;
    const size_t length = SafeLength(mBuffer);
    // A start outside the text becomes its end, where a non-empty pattern cannot match, so the
    // call returns false.
    const int from = ClipStart(start, length);
    const int found = Find(pattern, from);
    if (found < 0) return false;
    const size_t patternLength = std::strlen(pattern);
    const size_t replacementLength = SafeLength(replacement);
    // The subtraction cannot wrap, because a match was found and the pattern is therefore no
    // longer than the text.
    const size_t resultLength = length - patternLength + replacementLength;
    if (resultLength > kMaxLength) return false;
    // Built in a fresh block: pattern and replacement may point into this text.
    auto* result = static_cast<char*>(MemAllocate(resultLength + 1));
    std::memcpy(result, mBuffer, size_t(found));
    if (replacementLength > 0) std::memcpy(result + found, replacement, replacementLength);
    const size_t tail = size_t(found) + patternLength;
    std::memcpy(result + size_t(found) + replacementLength, mBuffer + tail, length - tail);
    result[resultLength] = 0;
    // Only now may the old block go: the head, the tail and possibly both arguments were read from
    // it.
    ReleaseBuffer();
    // An empty result keeps the shared text that ReleaseBuffer has just installed, so the one-byte
    // block is not needed.
    if (resultLength > 0) {
        mBuffer = result;
    } else {
        MemRelease(result);
    }
    // Continuing after the inserted text keeps ReplaceAll from matching its own output. Replacing
    // "X" by "XX" in "aXb" finds 1 and sets start to 3, the position of "b".
    start = found + int(replacementLength);
    return true;
}

// start is a by-value copy here, so the advance made by ReplaceFirstAt is not seen by the caller.
bool FbxText::ReplaceFirstFrom(const char* pattern, const char* replacement, int start)
{
    return ReplaceFirstAt(pattern, replacement, start);
}

bool FbxText::ReplaceAll(const char* pattern, const char* replacement)
{
    // The first replacement frees the buffer: keep copies of arguments that
    // point into it.
    const size_t length = SafeLength(mBuffer);
    auto inside = [&](const char* chars) { return chars && chars >= mBuffer && chars <= mBuffer + length; };
    if (!IsShared() && (inside(pattern) || inside(replacement))) {
        const FbxText patternCopy(pattern);
        const FbxText replacementCopy(replacement);
        // The copies lie outside this buffer, so the nested call goes straight to the loop. A null
        // argument has become an empty one, which gives the same outcome.
        return ReplaceAll(patternCopy.GetChars(), replacementCopy.GetChars());
    }
    bool replaced = false;
    // Replacing "a" by "aa" in "aaa" searches from 0, 2 and 4 and ends with six letters; the
    // search from 6 finds nothing.
    int start = 0;
    while (ReplaceFirstAt(pattern, replacement, start)) replaced = true;
    return replaced;
}

bool FbxText::ReplaceChar(char from, char to)
{
    // Returning early for the shared text keeps the loop away from the static empty byte.
    if (from == 0 || IsShared()) return false;
    bool replaced = false;
    for (char* c = mBuffer; *c; ++c) {
        if (*c == from) {
            *c = to;
            replaced = true;
        }
    }
    return replaced;
}

// strchr would find the set's own terminator for a NUL, hence the first test. A null set contains
// nothing, so a non-empty text is then a single token.
bool FbxText::CharInSet(char c, const char* set) { return c != 0 && set && std::strchr(set, c) != nullptr; }

int FbxText::CountTokens(const char* set) const
{
    int count = 0;
    bool inToken = false;
    for (const char* c = mBuffer ? mBuffer : ""; *c; ++c) {
        const bool delimiter = CharInSet(*c, set);
        // Counts where tokens begin, so neighbouring delimiters produce no empty tokens: "a,,b,"
        // split at "," has 2.
        if (!delimiter && !inToken) ++count;
        inToken = !delimiter;
    }
    return count;
}

// Splits by the same rule as CountTokens, so valid indexes run from 0 to that count minus 1;
// others give an empty text. In "a,,b" split at ",", index 1 is "b".
FbxText FbxText::TokenAt(int index, const char* set) const
{
    if (index < 0) return FbxText();
    const int length = GetLength();
    int token = -1;
    for (int i = 0; i < length;) {
        if (CharInSet(mBuffer[i], set)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < length && !CharInSet(mBuffer[end], set)) ++end;
        if (++token == index) return FbxText(mBuffer + i, end - i);
        i = end;
    }
    return FbxText();
}

// ---- character-set conversion -----------------------------------------------

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Counts 16-bit units, not characters, so a surrogate pair adds 2. The pointer must not be null;
// the converters test it before calling.
size_t WideLength(const char16_t* chars)
{
    size_t length = 0;
    while (chars[length]) ++length;
    return length;
}

} // namespace

// Decodes length bytes of UTF-8 followed by a NUL into out (room for
// length + 1 units), the terminator included; returns the units written. An
// ill-formed sequence gives one U+FFFD per maximal subpart, as the Unicode
// standard recommends (a continuation check stops at the terminator).
size_t DecodeUtf8(const unsigned char* in, size_t length, char16_t* out)
{
    char16_t* const first = out;
    const unsigned char* const end = in + length;
    for (;;) {
        // Runs of ASCII eight bytes at a time.
        while (end - in >= 8) {
            uint64_t word;
            // memcpy permits the eight-byte read at any alignment.
            std::memcpy(&word, in, sizeof(word));
            // A set top bit marks a non-ASCII byte somewhere in the word. The code below then
            // handles one character and returns to this loop for another try.
            if (word & 0x8080808080808080ull) break;
            for (int k = 0; k < 8; ++k) out[k] = char16_t(in[k]);
            in += 8;
            out += 8;
        }
        const unsigned lead = *in;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++in;
            if (lead == 0) return size_t(out - first);
            continue;
        }
        // Well-formed two- and three-byte sequences first. A continuation
        // byte is never NUL, so the third byte is read only when the second
        // lies before the terminator.
        const unsigned second = in[1];
        // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in an overlong
        // form. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        if (lead >= 0xC2 && lead <= 0xDF && (second & 0xC0) == 0x80) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (second & 0x3F));
            in += 2;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && (second & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
            const unsigned code = ((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (in[2] & 0x3Fu);
            // Overlong forms and encoded surrogates are not accepted here; they fall through to
            // the slower path, which replaces them. E2 82 AC passes as 0x20AC.
            if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
                *out++ = char16_t(code);
                in += 3;
                continue;
            }
        }
        // Sequence length and the allowed range of the second byte.
        int extra;
        // Some leads narrow the range of the second byte: E0 and F0 to exclude overlong forms, ED
        // to exclude surrogates, F4 to stay within U+10FFFF.
        unsigned low = 0x80, high = 0xBF;
        uint32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            *out++ = kReplacement;
            ++in;
            continue;
        }
        // taken counts the lead and the accepted bytes, so the offending byte is left to be
        // decoded by itself. E2 82 41 stops with taken at 2 and gives one U+FFFD, then "A".
        int taken = 1;
        bool valid = true;
        for (; taken <= extra; ++taken) {
            const unsigned b = in[taken];
            if (b < low || b > high) {
                valid = false;
                break;
            }
            code = (code << 6) | (b & 0x3F);
            // Only the second byte has a special range; later ones accept any continuation byte.
            low = 0x80;
            high = 0xBF;
        }
        in += taken;
        if (!valid) {
            *out++ = kReplacement;
        } else if (code >= 0x10000) {
            // Splits the value into two surrogates: U+1F600 leaves 0xF600, which gives D83D and
            // DE00. Four input bytes yield two units, so the output still fits its length + 1
            // units.
            code -= 0x10000;
            *out++ = char16_t(0xD800 + (code >> 10));
            *out++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = char16_t(code);
        }
    }
}

// Encodes NUL-terminated UTF-16 into out (room for 3 x length + 1 bytes), the
// terminator included; returns the bytes written. A lone surrogate becomes
// U+FFFD.
size_t EncodeUtf8(const char16_t* in, unsigned char* out)
{
    unsigned char* const first = out;
    for (;;) {
        uint32_t code = *in++;
        if (code < 0x80) {
            *out++ = static_cast<unsigned char>(code);
            if (code == 0) return size_t(out - first);
            continue;
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            // Reading the next unit is possible even at the end, because the terminator is not a
            // low surrogate and fails the range test.
            if (code <= 0xDBFF && *in >= 0xDC00 && *in <= 0xDFFF) {
                // Consumes the low surrogate as well: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(*in++) - 0xDC00);
            } else {
                code = kReplacement;
            }
        }
        // The branches write the lead and middle bytes, and the last continuation byte is common
        // to all three. 0x20AC becomes E2 82, then AC.
        if (code < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            *out++ = static_cast<unsigned char>(0xE0 | (code >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xF0 | (code >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    }
}

namespace {

// The locale's narrow code set, and whether it is UTF-8 (converted by hand).
const char* LocaleCodeSet() { return nl_langinfo(CODESET); }

// Exactly these two spellings select the hand-written converters; any other name goes through
// iconv.
bool LocaleIsUtf8()
{
    const char* set = LocaleCodeSet();
    return set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

// Naming the byte order keeps a byte-order mark out of the converted text and matches how char16_t
// lies in memory.
constexpr const char* kWideCodeSet = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Runs iconv over the whole input into a growing FBX heap block. Input that
// the converter rejects is skipped by skip(input) bytes and replaced by the
// given output bytes. Returns the block (or null), the bytes written and the
// block's final capacity.
char* IconvAll(const char* to, const char* from, const char* in, size_t inBytes, size_t& capacity,
               const char* substitute, size_t substituteBytes, size_t (*skip)(const char*, size_t), size_t& written)
{
    written = 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto* out = static_cast<char*>(MemAllocate(capacity));
    auto* inPos = const_cast<char*>(in);
    size_t inLeft = inBytes;
    for (;;) {
        // Recomputed on each round, since growing the block may have moved it.
        char* outPos = out + written;
        size_t outLeft = capacity - written;
        // Once skipping has used up the input, a null input pointer makes iconv write only what
        // returns it to its initial shift state.
        const size_t result = iconv(cd, inLeft ? &inPos : nullptr, &inLeft, &outPos, &outLeft);
        written = capacity - outLeft;
        if (result != size_t(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        // Doubles the block when output is full, or when a rejected input's substitute would not
        // fit. iconv has already advanced inPos past what it converted, so the retry continues
        // from there.
        if (errno == E2BIG || ((errno == EILSEQ || errno == EINVAL) && outLeft < substituteBytes)) {
            size_t grown = 0;
            char* bigger = nullptr;
            if (!__builtin_mul_overflow(capacity, size_t(2), &grown)) {
                bigger = static_cast<char*>(MemReallocate(out, grown));
            }
            // A failed reallocation, or a doubling that would overflow, leaves the old block still
            // owned here, so it is released before giving up.
            if (!bigger) {
                MemRelease(out);
                iconv_close(cd);
                written = 0;
                return nullptr;
            }
            out = bigger;
            capacity = grown;
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            MemRelease(out);
            iconv_close(cd);
            written = 0;
            return nullptr;
        }
        // iconv leaves inPos at the start of the rejected sequence. Both skip functions consume at
        // least one byte while input remains, so the loop moves forward.
        const size_t skipped = skip(inPos, inLeft);
        inPos += skipped;
        inLeft -= skipped;
        std::memcpy(out + written, substitute, substituteBytes);
        written += substituteBytes;
    }
    iconv_close(cd);
    return out;
}

// A rejected UTF-16 input: a surrogate pair or one code unit.
size_t SkipWide(const char* in, size_t left)
{
    // Skipping a full pair at once gives one substitute for one character, not two.
    if (left >= 4) {
        char16_t units[2];
        std::memcpy(units, in, 4);
        if (units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF) return 4;
    }
    return left >= 2 ? 2 : left;
}

size_t SkipByte(const char*, size_t left) { return left ? 1 : 0; }

} // namespace

// Returns the units written, while reported receives the units allocated. A two-byte "é" allocates
// 3 units and writes 2. The caller owns the block; null arguments give 0.
size_t ConvertUtf8ToWide(const char* in, char16_t** out, size_t* reported)
{
    if (out) *out = nullptr;
    if (reported) *reported = 0;
    if (!in || !out) return 0;
    const size_t length = std::strlen(in);
    const size_t units = length + 1;
    auto* wide = static_cast<char16_t*>(MemAllocateZeroed(units, sizeof(char16_t)));
    const size_t written = DecodeUtf8(reinterpret_cast<const unsigned char*>(in), length, wide);
    *out = wide;
    if (reported) *reported = units;
    return written;
}

size_t ConvertWideToUtf8(const char16_t* in, char** out, size_t* reported)
{
    if (out) *out = nullptr;
    if (reported) *reported = 0;
    if (!in || !out) return 0;
    const size_t length = WideLength(in);
    // At most three bytes per code unit (a surrogate pair gives four from two).
    size_t bytes = 0;
    // The second test covers the terminator added next, which would wrap a maximal product to 0.
    if (__builtin_mul_overflow(length, size_t(3), &bytes) || bytes == SIZE_MAX) return 0;
    bytes += 1;
    auto* narrow = static_cast<char*>(MemAllocate(bytes));
    const size_t written = EncodeUtf8(in, reinterpret_cast<unsigned char*>(narrow));
    *out = narrow;
    if (reported) *reported = bytes;
    return written;
}

size_t ConvertWideToAnsi(const char16_t* in, char** out, size_t* reported)
{
    if (out) *out = nullptr;
    if (reported) *reported = 0;
    if (!in || !out) return 0;
    if (LocaleIsUtf8()) return ConvertWideToUtf8(in, out, reported);
    // The terminator is counted as input so that iconv converts it too and the result ends in NUL.
    const size_t units = WideLength(in) + 1;
    size_t bytes = 0;
    if (__builtin_mul_overflow(units, sizeof(char16_t), &bytes)) return 0;
    size_t written = 0;
    // Just a starting size: IconvAll may enlarge it and passes the final capacity back, which is
    // what reported receives.
    size_t capacity = bytes;
    char* narrow = IconvAll(LocaleCodeSet(), kWideCodeSet, reinterpret_cast<const char*>(in), bytes, capacity, "?", 1,
                            &SkipWide, written);
    if (!narrow) return 0;
    *out = narrow;
    if (reported) *reported = capacity;
    return written;
}

size_t ConvertAnsiToWide(const char* in, char16_t** out, size_t* reported)
{
    if (out) *out = nullptr;
    if (reported) *reported = 0;
    if (!in || !out) return 0;
    if (LocaleIsUtf8()) return ConvertUtf8ToWide(in, out, reported);
    const size_t units = std::strlen(in) + 1;
    size_t bytes = 0;
    if (__builtin_mul_overflow(units, sizeof(char16_t), &bytes)) return 0;
    char substitute[sizeof(char16_t)];
    // IconvAll copies raw bytes, so U+FFFD is supplied in native byte order, matching
    // kWideCodeSet.
    std::memcpy(substitute, &kReplacement, sizeof(substitute));
    size_t written = 0;
    size_t capacity = bytes;
    // units is a byte count here, as each input element is one byte; the results come back in
    // bytes and are halved below.
    char* wide = IconvAll(kWideCodeSet, LocaleCodeSet(), in, units, capacity, substitute, sizeof(substitute), &SkipByte,
                          written);
    if (!wide) return 0;
    *out = reinterpret_cast<char16_t*>(wide);
    if (reported) *reported = capacity / sizeof(char16_t);
    return written / sizeof(char16_t);
}

// Goes through UTF-16. Here reported receives the bytes written, not the allocated size that
// ConvertWideToUtf8 would report.
size_t ConvertAnsiToUtf8(const char* in, char** out, size_t* reported)
{
    if (out) *out = nullptr;
    if (reported) *reported = 0;
    if (!in || !out) return 0;
    FbxScopedBuffer<char16_t> wide;
    // Zero can only mean failure, since even an empty text yields its terminator and returns 1.
    if (ConvertAnsiToWide(in, wide.Out()) == 0) return 0;
    const size_t written = ConvertWideToUtf8(wide.Get(), out);
    if (reported) *reported = written;
    return written;
}

size_t ConvertUtf8ToAnsi(const char* in, char** out, size_t* reported)
{
    if (out) *out = nullptr;
    if (reported) *reported = 0;
    if (!in || !out) return 0;
    FbxScopedBuffer<char16_t> wide;
    if (ConvertUtf8ToWide(in, wide.Out()) == 0) return 0;
    return ConvertWideToAnsi(wide.Get(), out, reported);
}

// ---- formatting -------------------------------------------------------------

int PrintToBuffer(char* buffer, size_t capacity, const char* format, ...)
{
    if (!buffer || capacity == 0) return -1;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    va_list args;
    va_start(args, format);
    // Returns the length the full text needs, which can exceed what was stored: 12345 into 4 bytes
    // stores "123" and returns 5. A result of capacity or more therefore means truncation.
    const int written = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    // After a formatting error the contents cannot be relied on, so the buffer is made an empty
    // string.
    if (written < 0) buffer[0] = 0;
    return written;
}

} // namespace Tessarine::fbx

/*
 * Rewrites names so that they hold only permitted characters, and turns such names back. Each
 * character that is not permitted becomes a marker and a fixed number of digits: three decimal
 * ones for a byte, five hexadecimal ones for a UTF-16 unit. EscapeName chooses between the two
 * forms by its byteMode argument, and UnescapeName recognises the form by its marker. The wide
 * character array is the working buffer of the UTF-16 form. The event type registry at the end
 * stands apart from all this.
 */
#include "sdk/fbx/core/FbxEscape.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>

namespace Tessarine::fbx {

namespace {

constexpr char kByteMarker[] = "FBXASC";
constexpr char kWideMarker[] = "FBXCHR";
constexpr int kMarkerLength = 6;
constexpr int kByteDigits = 3;
constexpr int kWideDigits = 5;

bool InWideSet(char16_t u, const FbxWideCharArray& set)
{
    for (int i = 0; i < set.GetCount(); ++i) {
        if (set[i] == u && u != 0) return true;
    }
    return false;
}

// The UTF-8 text as UTF-16 units, without the terminator.
void WideFromUtf8(const FbxText& text, FbxWideCharArray& out)
{
    FbxScopedBuffer<char16_t> wide;
    const size_t units = ConvertUtf8ToWide(text.GetChars(), wide.Out());
    // A conversion that yields nothing leaves the array empty, and EscapeName then finds nothing
    // to change.
    if (units == 0) return;
    out.Reserve(int(units));
    for (size_t i = 0; i + 1 < units; ++i) out.Append(wide.Get()[i]);
}

void AppendWideEscape(FbxWideCharArray& out, char16_t u)
{
    char digits[16];
    // A 16-bit unit needs at most four hex digits, so the padding always gives five: U+00E9
    // becomes FBXCHR000E9. UnescapeName depends on that fixed width.
    const int count = std::snprintf(digits, sizeof(digits), "%s%.5X", kWideMarker, unsigned(u));
    AppendNarrowChars(out, digits, count);
}

} // namespace

// ---- wide character array ---------------------------------------------------

FbxWideCharArray::~FbxWideCharArray() { MemRelease(mData); }

bool FbxWideCharArray::Reserve(int capacity)
{
    if (capacity <= mCapacity) return true;
    auto* grown = static_cast<char16_t*>(MemReallocateArray(mData, size_t(capacity), sizeof(char16_t)));
    // On failure the old block, capacity and count stay in use.
    if (!grown) return false;
    mData = grown;
    mCapacity = capacity;
    return true;
}

int FbxWideCharArray::InsertAt(int index, char16_t value, bool growByOne)
{
    if (index < 0) return -1;
    if (mCount == mCapacity) {
        // The value is passed by copy, so growing cannot invalidate it.
        if (mCapacity == INT_MAX) return -1;
        int capacity = mCapacity + 1;
        // Doubles from 0 to 1, 2, 4 and so on; the test against INT_MAX / 2 comes first because
        // doubling a larger int would overflow.
        if (!growByOne) capacity = mCapacity > INT_MAX / 2 ? INT_MAX : (mCapacity == 0 ? 1 : mCapacity * 2);
        if (!Reserve(capacity)) return -1;
    }
    if (index > mCount) index = mCount;
    if (index < mCount) std::memmove(mData + index + 1, mData + index, size_t(mCount - index) * sizeof(char16_t));
    mData[index] = value;
    ++mCount;
    return index;
}

void AppendNarrowChars(FbxWideCharArray& array, const char* chars, int count)
{
    if (!chars) return;
    // Bytes are sign-extended whatever the platform's plain char is: 0xE9 is appended as 0xFFE9.
    // ASCII keeps its value.
    for (int i = 0; i < count; ++i) array.Append(char16_t(int16_t(static_cast<signed char>(chars[i]))));
}

int WideReverseFind(char16_t c, const char16_t* chars)
{
    if (!chars) return -1;
    int found = -1;
    // The loop stops at the terminator before comparing it, so searching for 0 gives -1.
    for (int i = 0; chars[i]; ++i) {
        if (chars[i] == c) found = i;
    }
    return found;
}

// ---- escaping ---------------------------------------------------------------

bool EscapeNameBytes(FbxText& name, bool firstMustBeLetter, FbxText allowed)
{
    const int length = name.GetLength();
    const char* chars = name.GetChars();
    const char* set = allowed.GetChars();
    FbxText result;
    bool changed = false;
    char code[16];
    for (int i = 0; i < length; ++i) {
        // Unsigned, because isalpha and isalnum do not accept negative values and the escape must
        // print 0 to 255.
        const auto c = static_cast<unsigned char>(chars[i]);
        bool keep;
        if (i == 0 && firstMustBeLetter) {
            // A digit is not enough in first place: "1a" becomes "FBXASC049a", while "a1" stays as
            // it is.
            keep = c < 128 && (std::isalpha(c) || FbxText::CharInSet(char(c), set));
        } else {
            keep = FbxText::CharInSet(char(c), set) || (c < 128 && std::isalnum(c));
        }
        if (keep) {
            result.AppendChar(char(c));
        } else {
            std::snprintf(code, sizeof(code), "%s%.3u", kByteMarker, unsigned(c));
            result.AppendChars(code);
            changed = true;
        }
    }
    // The name is replaced only when something was escaped, so a false answer means it was not
    // touched.
    if (changed) name.Swap(result);
    return changed;
}

bool EscapeName(FbxText& name, bool firstMustBeLetter, FbxText allowed, bool byteMode)
{
    // Byte mode escapes each UTF-8 byte by itself: U+00E9 gives FBXASC195FBXASC169 here, but the
    // single FBXCHR000E9 below.
    if (byteMode) return EscapeNameBytes(name, firstMustBeLetter, allowed);
    FbxWideCharArray wide;
    FbxWideCharArray set;
    WideFromUtf8(name, wide);
    WideFromUtf8(allowed, set);
    FbxWideCharArray out;
    // The worst case escapes every unit, at 6 marker characters and 5 digits each; the extra 1
    // leaves room for the terminator. A name of 2 units reserves 33.
    const int64_t room = (int64_t(wide.GetCount()) + 1) * 11;
    // False covers failure as well as nothing to escape; in both cases the name keeps its old
    // text.
    if (room > INT_MAX || !out.Reserve(int(room))) return false;
    bool changed = false;
    for (int i = 0; i < wide.GetCount(); ++i) {
        const char16_t u = wide[i];
        bool keep;
        if (i == 0 && firstMustBeLetter) {
            keep = std::iswalpha(wint_t(u)) || InWideSet(u, set);
        } else {
            keep = InWideSet(u, set) || (u < 0x80 && std::iswalnum(wint_t(u)));
        }
        if (keep) {
            out.Append(u);
        } else {
            AppendWideEscape(out, u);
            changed = true;
        }
    }
    if (!changed) return false;
    // The conversion is given no length, so the text has to be terminated first.
    out.Append(0);
    FbxScopedBuffer<char> narrow;
    if (ConvertWideToUtf8(out.GetData(), narrow.Out()) == 0) return false;
    name = narrow.Get();
    return true;
}

bool UnescapeName(FbxText& name)
{
    const char* marker = kByteMarker;
    int digits = kByteDigits;
    // One call decodes one kind of marker. If the byte marker occurs anywhere, wide sequences in
    // the same name stay as written.
    if (name.Find(kByteMarker) < 0) {
        if (name.Find(kWideMarker) < 0) return false;
        marker = kWideMarker;
        digits = kWideDigits;
    }
    const int length = name.GetLength();
    const char* chars = name.GetChars();
    FbxText result;
    int done = 0;
    // One pass: the search resumes after each decoded character, so what a
    // decoding inserts is never taken for (part of) another marker.
    for (int at = name.Find(marker); at >= 0; at = name.Find(marker, done)) {
        result.AppendCharsN(at - done, chars + done);
        const int start = at + kMarkerLength;
        // A sequence cut off by the end of the name is read with the digits it has: a final
        // "FBXASC65" decodes to "A".
        const int available = length - start < digits ? length - start : digits;
        // The zero fill terminates the copied digits for strtoul.
        char code[8] = {};
        std::memcpy(code, chars + start, size_t(available));
        // In "aFBXASC032b" the marker is at 1, the digits start at 7 and done becomes 10, so the
        // result is "a b".
        done = start + available;
        const unsigned long value = std::strtoul(code, nullptr, digits == kByteDigits ? 10 : 16);
        if (digits == kByteDigits) {
            // A NUL or a value beyond a byte has no character to stand for:
            // the sequence stays as written.
            if (value == 0 || value > 255) {
                result.AppendCharsN(done - at, chars + at);
            } else {
                result.AppendChar(char(value));
            }
            continue;
        }
        // A zero unit would end the converted string at once, so this sequence too is copied
        // unchanged.
        if (value == 0) {
            result.AppendCharsN(done - at, chars + at);
            continue;
        }
        char16_t units[3] = {char16_t(value), 0, 0};
        // A surrogate pair was escaped as two sequences: join them again.
        if (value >= 0xD800 && value <= 0xDBFF && done + kMarkerLength + digits <= length
            && std::strncmp(chars + done, marker, kMarkerLength) == 0) {
            char next[8] = {};
            std::memcpy(next, chars + done + kMarkerLength, size_t(digits));
            const unsigned long low = std::strtoul(next, nullptr, 16);
            // Only a low surrogate is consumed here; any other sequence is left for the next turn
            // of the loop. FBXCHR0D83DFBXCHR0DE00 joins into U+1F600.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                units[1] = char16_t(low);
                done += kMarkerLength + digits;
            }
        }
        FbxScopedBuffer<char> narrow;
        if (ConvertWideToUtf8(units, narrow.Out()) > 0) result.AppendChars(narrow.Get());
    }
    // chars still points into the name, so the tail must be copied before the swap.
    result.AppendChars(chars + done);
    name.Swap(result);
    return true;
}

// ---- event type ids ---------------------------------------------------------

int GetEventTypeId(const char* typeName)
{
    if (!typeName) return -1;
    static std::map<FbxText, int> registry;
    // Ids are handed out from 2 upwards in the order names are first asked for, and a repeated
    // name gets its earlier id. They hold for the running process only, so they should not be
    // stored.
    static int next = 2;
    const auto found = registry.find(FbxText(typeName));
    if (found != registry.end()) return found->second;
    registry.emplace(FbxText(typeName), next);
    return next++;
}

} // namespace Tessarine::fbx

/*
 * Add trims a name, looks it up without regard to case and, when it is taken, tries numbered
 * variants until one is free. The text lives in one character pool, parallel arrays hold key,
 * offset and length by slot, and the buckets hold slot numbers, so a change to an entry has to
 * touch the pool, the arrays and its bucket together. Key 0 marks a free slot, which is why Add
 * refuses it and KeyOf can return it for "no match".
 */
#include "sdk/fbx/motion/FbxUniqueNameTable.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b, int length)
{
    for (int i = 0; i < length; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool EndsWith(const char* text, int length, const char* suffix)
{
    const int n = static_cast<int>(std::strlen(suffix));
    return length >= n && std::memcmp(text + length - n, suffix, static_cast<size_t>(n)) == 0;
}

} // namespace

// The mask is the bucket count less one, so the count is a power of two and an AND cuts a hash
// down to a bucket: 4 bits give mask 15 and 16 buckets.
FbxUniqueNameTable::FbxUniqueNameTable(int bits, int step)
    : mMask(bits > 0 ? ((1u << (bits > 16 ? 16 : bits)) - 1u) : 1u), mStep(step > 0 ? step : 64)
{
    mBuckets.resize(static_cast<size_t>(mMask) + 1);
}

FbxUniqueNameTable::~FbxUniqueNameTable() { Destroy(); }

// Copies the trimmed name into a fixed buffer and sets split to where its trailing digits begin,
// or to the length when there are none: "Bone12" gives length 6 and split 4.
bool FbxUniqueNameTable::Normalise(const char* name, Normalised& out)
{
    const char* begin = name;
    while (*begin == ' ') ++begin;
    size_t length = std::strlen(begin);
    while (length > 0 && begin[length - 1] == ' ') --length;
    if (length == 0) {
        begin = "Default";
        length = 7;
    }
    // The buffer has room for kMaxNameLength characters and the terminator, so the length is
    // tested before the copy.
    if (length > static_cast<size_t>(kMaxNameLength)) return false;
    std::memcpy(out.text, begin, length);
    out.text[length] = '\0';
    out.length = static_cast<int>(length);
    int split = out.length;
    while (split > 0 && out.text[split - 1] >= '0' && out.text[split - 1] <= '9') --split;
    // In "song.mp3" the digits begin at 7 and split moves on to 8, the end, so a second one
    // becomes "song.mp3 1" and not "song.mp4".
    if (split < out.length && split >= 3 &&
        (EndsWith(out.text, split, ".mpg") || EndsWith(out.text, split, ".mp") || EndsWith(out.text, split, ".sd"))) {
        // A file extension such as .mp3 keeps its first digit.
        ++split;
    }
    out.split = split;
    return true;
}

uint32_t FbxUniqueNameTable::Hash(const char* text, int length) const
{
    // Bytes count as signed, so the sum can turn negative; the cast to unsigned and the mask still
    // give a valid bucket. Sums ignore order: "ab" and "ba" share a bucket, and Lookup has to
    // compare the text.
    int32_t sum = 0;
    // Over the lower-case letters, so that names equal without regard to case meet in one bucket.
    for (int i = 0; i < length; ++i) sum += static_cast<signed char>(Lower(text[i]));
    return static_cast<uint32_t>(sum) & mMask;
}

int32_t FbxUniqueNameTable::Lookup(uint32_t h, const char* text, int length) const
{
    if (length <= 0) return -1;
    const std::vector<int32_t>& bucket = mBuckets[h];
    // Newest entries come first. Length and last character are compared before the whole text,
    // which turns away the members of a numbered series, alike up to the last digit, at little
    // cost.
    for (size_t i = bucket.size(); i-- > 0;) {
        const int32_t slot = bucket[i];
        if (mLengths[static_cast<size_t>(slot)] != length) continue;
        const char* stored = mPool.data() + mOffsets[static_cast<size_t>(slot)];
        if (Lower(stored[length - 1]) != Lower(text[length - 1])) continue;
        if (EqualNoCase(stored, text, length)) return slot;
    }
    return -1;
}

// The caller has already found the name absent. The text must not point into mPool, because the
// resize below may move the pool.
void FbxUniqueNameTable::Store(const char* text, int length, uint32_t h, int32_t key)
{
    int32_t slot = 0;
    while (slot < mUsed && mKeys[static_cast<size_t>(slot)] != 0) ++slot;
    if (static_cast<size_t>(slot) >= mKeys.size()) {
        const size_t grown = mKeys.size() + static_cast<size_t>(mStep);
        mKeys.resize(grown, 0);
        mOffsets.resize(grown, -1);
        mLengths.resize(grown, -1);
    }
    const size_t needed = mPoolUsed + static_cast<size_t>(length) + 1;
    if (needed > mPool.size()) {
        const size_t step = static_cast<size_t>(mStep);
        // The growth exceeds length + 1 whatever the step: with step 64 and a 5-letter name it is
        // (6 / 64 + 1) * 64 * 16 = 1024 bytes.
        mPool.resize(mPool.size() + ((static_cast<size_t>(length) + 1) / step + 1) * step * 16, '\0');
    }
    std::memcpy(mPool.data() + mPoolUsed, text, static_cast<size_t>(length));
    mPool[mPoolUsed + static_cast<size_t>(length)] = '\0';
    mKeys[static_cast<size_t>(slot)] = key;
    mOffsets[static_cast<size_t>(slot)] = static_cast<int32_t>(mPoolUsed);
    mLengths[static_cast<size_t>(slot)] = length;
    mPoolUsed = needed;
    mBuckets[h].push_back(slot);
    if (slot >= mUsed) mUsed = slot + 1;
}

bool FbxUniqueNameTable::Add(const char* name, int32_t key)
{
    // Key 0 marks a free slot.
    if (!name || !*name || key == 0) return false;
    Normalised normal;
    if (!Normalise(name, normal)) return false;
    uint32_t h = Hash(normal.text, normal.length);
    if (Lookup(h, normal.text, normal.length) < 0) {
        Store(normal.text, normal.length, h, key);
        return true;
    }
    // The base and the first number to try: the trailing number plus one, or " 1". A trailing number that does not
    // fit an int (or whose successor would not) is part of the name.
    std::string base(normal.text, static_cast<size_t>(normal.length));
    long long number = 1;
    bool numbered = false;
    if (normal.split < normal.length) {
        // "Bone007" reads as 7 and its leading zeros are not written back, so its first candidate
        // is "Bone8".
        int value = 0;
        const auto result = std::from_chars(normal.text + normal.split, normal.text + normal.length, value);
        if (result.ec == std::errc() && value < INT_MAX) {
            number = static_cast<long long>(value) + 1;
            base.assign(normal.text, static_cast<size_t>(normal.split));
            numbered = true;
        }
    }
    if (!numbered) base += ' ';
    // A search from the same base and first number already found every number up to its result taken (names only
    // leave through Remove, which forgets these): go on after it, so that many equal names stay linear.
    std::string resumeKey(base.size(), '\0');
    for (size_t i = 0; i < base.size(); ++i) resumeKey[i] = Lower(base[i]);
    resumeKey += '\0';
    resumeKey += std::to_string(number);
    // A new entry starts at 0 and leaves number alone. The reference stays valid through Store,
    // which does not touch mResume.
    long long& resume = mResume[resumeKey];
    if (resume > number) number = resume;
    for (; number <= INT_MAX; ++number) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof(digits), number);
        std::string candidate = base;
        candidate.append(digits, result.ptr);
        // Higher numbers are no shorter, so no later candidate could fit either.
        if (candidate.size() > static_cast<size_t>(kMaxNameLength)) return false;
        const int length = static_cast<int>(candidate.size());
        h = Hash(candidate.data(), length);
        if (Lookup(h, candidate.data(), length) < 0) {
            Store(candidate.data(), length, h, key);
            resume = number + 1;
            return true;
        }
    }
    return false;
}

// The pointer leads into the pool: it holds until a later Add grows the pool, or Remove or Clear
// wipes the text. The same goes for NameAt.
const char* FbxUniqueNameTable::NameOfKey(int32_t key) const
{
    for (int32_t slot = mUsed; slot-- > 0;) {
        if (mKeys[static_cast<size_t>(slot)] == key && mOffsets[static_cast<size_t>(slot)] >= 0)
            return mPool.data() + mOffsets[static_cast<size_t>(slot)];
    }
    return nullptr;
}

const char* FbxUniqueNameTable::NameAt(int32_t slot) const
{
    if (slot < 0 || slot >= mUsed) return nullptr;
    if (mKeys[static_cast<size_t>(slot)] == 0 || mOffsets[static_cast<size_t>(slot)] < 0) return "Empty Space";
    return mPool.data() + mOffsets[static_cast<size_t>(slot)];
}

int32_t FbxUniqueNameTable::KeyOf(const char* name) const
{
    if (!name || !*name || mUsed == 0) return 0;
    Normalised normal;
    if (!Normalise(name, normal)) return 0;
    const int32_t slot = Lookup(Hash(normal.text, normal.length), normal.text, normal.length);
    return slot < 0 ? 0 : mKeys[static_cast<size_t>(slot)];
}

void FbxUniqueNameTable::Remove(const char* name)
{
    if (!name || !*name || mUsed == 0) return;
    Normalised normal;
    if (!Normalise(name, normal)) return;
    const uint32_t h = Hash(normal.text, normal.length);
    const int32_t slot = Lookup(h, normal.text, normal.length);
    if (slot < 0) return;
    // The freed name may lie below a remembered number, so the resume points are dropped and the
    // next search begins at its own first number.
    mResume.clear();
    const size_t offset = static_cast<size_t>(mOffsets[static_cast<size_t>(slot)]);
    const size_t length = static_cast<size_t>(mLengths[static_cast<size_t>(slot)]);
    // Zeroed text lets the scan below cross gaps left by earlier removals. With "Box" at 0 and
    // "Cube" at 4, removing "Cube" steps end back to 3, and mPoolUsed becomes 4.
    std::memset(mPool.data() + offset, 0, length);
    if (offset + length + 1 == mPoolUsed) {
        size_t end = offset;
        while (end > 0 && mPool[end - 1] == '\0') --end;
        // Just after the last remaining name's terminator.
        mPoolUsed = end > 0 ? end + 1 : 0;
    }
    std::vector<int32_t>& bucket = mBuckets[h];
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (bucket[i] == slot) {
            bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // Store takes a freed slot below mUsed again. Free slots at the top are cut off, so mUsed
    // stays one past the highest slot in use.
    mKeys[static_cast<size_t>(slot)] = 0;
    mOffsets[static_cast<size_t>(slot)] = -1;
    mLengths[static_cast<size_t>(slot)] = -1;
    while (mUsed > 0 && mKeys[static_cast<size_t>(mUsed - 1)] == 0) --mUsed;
}

void FbxUniqueNameTable::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() alone need not do. The
    // number of buckets stays, as mMask depends on it.
    for (std::vector<int32_t>& bucket : mBuckets) std::vector<int32_t>().swap(bucket);
    std::vector<int32_t>().swap(mKeys);
    std::vector<int32_t>().swap(mOffsets);
    std::vector<int32_t>().swap(mLengths);
    std::vector<char>().swap(mPool);
    mPoolUsed = 0;
    mUsed = 0;
    mResume.clear();
}

void FbxUniqueNameTable::Destroy()
{
    Clear();
    mBuckets.clear();
    // Hash can give any value up to mMask, so the buckets are made anew and the table can be
    // filled again.
    mBuckets.resize(static_cast<size_t>(mMask) + 1);
}

} // namespace Tessarine::fbx

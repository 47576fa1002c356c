/*
 * Keeps key and value pairs in contiguous arrays in key order, so that look-ups bisect instead of
 * scanning. The two tables share the templates below for growth, removal and searching; they
 * differ in how keys compare and in that the name table owns copies of its keys. An insertion
 * first makes room, then finds the position, shifts the tail and writes the pair. Where the sort
 * flag is set, order is restored by Sort, which Find calls first while FindPair bisects the array
 * as it stands. Pair pointers and indices hold only until the next insertion, removal or sort.
 */
#include "sdk/fbx/core/FbxSortedTables.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tessarine::fbx {

namespace {

// Grows `pairs` by one block: false (nothing changed) when the capacity would
// not fit 32 bits or the reallocation fails.
template <typename Pair>
bool GrowByBlock(Pair*& pairs, int32_t& blocks, int32_t blockSize)
{
    // Computed in 64 bits so that an overflow is seen before it happens: 3 blocks of 20 ask for 80
    // pairs. GetCapacity multiplies in 32 bits and relies on this limit.
    const int64_t capacity = (int64_t{blocks} + 1) * blockSize;
    if (capacity > std::numeric_limits<int32_t>::max()) return false;
    void* grown = MemReallocateArray(pairs, static_cast<std::size_t>(capacity), sizeof(Pair));
    // The pointer and the block count change only after success, so GetCapacity does not count
    // room that was never obtained.
    if (!grown) return false;
    pairs = static_cast<Pair*>(grown);
    ++blocks;
    return true;
}

// Shifts the later pairs down by one; removing index 1 of 4 moves two pairs. The index must lie in
// [0, count). The capacity stays, and no key is freed, so the name table must release the key
// first.
template <typename Pair>
void RemovePairAt(Pair* pairs, int32_t& count, int32_t index)
{
    std::memmove(pairs + index, pairs + index + 1, sizeof(Pair) * static_cast<std::size_t>(count - index - 1));
    --count;
}

// Bisection that stops at an equal key: the index of an equal key when one is
// met, else the first pair not below the key.
template <typename Pair, typename Key, typename Compare>
int32_t BisectPosition(const Pair* pairs, int32_t count, Key key, Compare compare)
{
    // The range [lo, hi] includes both ends. For keys 10, 20, 30 and key 25, mid 1 sets lo to 2,
    // then mid 2 sets hi to 1, and the answer is 2. An empty table starts with hi at -1 and gives
    // 0.
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) >> 1;
        const int order = compare(pairs[mid].key, key);
        if (order < 0) {
            lo = mid + 1;
        } else if (order == 0) {
            // Whichever equal key the midpoint meets is taken: among three equal keys the answer
            // is 1, so a repeated key is inserted inside the run.
            return mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

// The first pair whose key compares equal, or -1.
template <typename Pair, typename Key, typename Compare>
int32_t SearchEqual(const Pair* pairs, int32_t count, Key key, Compare compare)
{
    // Here hi is excluded, and an equal key narrows the range instead of ending it. For keys 5, 7,
    // 7, 9 and key 7, hi becomes 2, then 1, then lo becomes 1: the first 7.
    int32_t lo = 0;
    int32_t hi = count;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (compare(pairs[mid].key, key) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // When every key is below the one sought, lo equals count, so the bound is tested before the
    // pair is read.
    return lo < count && compare(pairs[lo].key, key) == 0 ? lo : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// FbxSortedNameTable

FbxSortedNameTable::FbxSortedNameTable(int32_t blockSize) : m_blockSize(blockSize < 1 ? 1 : blockSize) {}

int FbxSortedNameTable::CompareNoCase(const char* a, const char* b) { return FbxCompareNoCase(a, b); }

// Bytes compare as unsigned, so 0x80 and above sort after ASCII whether or not char is signed. A
// prefix sorts first: "ab" against "abc" meets 0 against 'c' and gives -1. Neither pointer may be
// null.
int FbxSortedNameTable::CompareBytes(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto left = static_cast<unsigned char>(*a);
        const auto right = static_cast<unsigned char>(*b);
        if (left != right) return left < right ? -1 : 1;
        if (left == 0) return 0;
    }
}

int FbxSortedNameTable::Compare(const char* a, const char* b) const
{
    return m_caseSensitive ? CompareBytes(a, b) : CompareNoCase(a, b);
}

int32_t FbxSortedNameTable::SortedPosition(const char* key) const
{
    return BisectPosition(m_pairs, m_count, key, [this](const char* a, const char* b) { return Compare(a, b); });
}

int32_t FbxSortedNameTable::Search(const char* key) const
{
    return SearchEqual(m_pairs, m_count, key, [this](const char* a, const char* b) { return Compare(a, b); });
}

void* FbxSortedNameTable::Add(const char* key, void* value)
{
    if (!key) return nullptr;
    // Room is made before anything is shifted, so a failed growth returns with the pairs intact.
    if (m_count == GetCapacity() && !GrowByBlock(m_pairs, m_blocks, m_blockSize)) return nullptr;
    const int32_t position = m_count > 0 ? SortedPosition(key) : 0;
    if (position < m_count) {
        std::memmove(m_pairs + position + 1, m_pairs + position,
                     sizeof(Pair) * static_cast<std::size_t>(m_count - position));
    }
    m_pairs[position] = Pair{MemDuplicateChars(key), value};
    ++m_count;
    return value;
}

void FbxSortedNameTable::Sort()
{
    if (!m_needsSorting) return;
    // A stable sort keeps pairs with equal keys in their relative order, which decides the one
    // Search finds.
    std::stable_sort(m_pairs, m_pairs + m_count,
                     [this](const Pair& a, const Pair& b) { return Compare(a.key, b.key) < 0; });
    m_needsSorting = false;
}

// A null key never reaches the comparison and counts as absent. A stored null value looks like
// absence in the result; only the index tells them apart.
void* FbxSortedNameTable::Find(const char* key, int32_t* index)
{
    Sort();
    const int32_t found = key ? Search(key) : -1;
    if (index) *index = found;
    return found >= 0 ? m_pairs[found].value : nullptr;
}

FbxSortedNameTable::Pair* FbxSortedNameTable::FindPair(const char* key)
{
    const int32_t found = key ? Search(key) : -1;
    return found >= 0 ? m_pairs + found : nullptr;
}

// Where a key repeats, only the first of its pairs goes.
bool FbxSortedNameTable::Remove(const char* key)
{
    int32_t index = -1;
    if (!Find(key, &index)) return false;
    return RemoveAt(index);
}

void* FbxSortedNameTable::GetAt(int32_t index, const char** key) const
{
    if (index < 0 || index >= m_count) return nullptr;
    if (key) *key = m_pairs[index].key;
    return m_pairs[index].value;
}

// Writing through the slot leaves the key order alone.
void** FbxSortedNameTable::GetValueRef(int32_t index)
{
    if (index < 0 || index >= m_count) return nullptr;
    return &m_pairs[index].value;
}

bool FbxSortedNameTable::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_count) return false;
    // The key must be released before the shift overwrites the slot that holds its pointer.
    MemRelease(m_pairs[index].key);
    RemovePairAt(m_pairs, m_count, index);
    Sort();
    return true;
}

void FbxSortedNameTable::Clear()
{
    // Each key is its own allocation, so the keys go before the array that points to them.
    for (int32_t i = 0; i < m_count; ++i) MemRelease(m_pairs[i].key);
    MemRelease(m_pairs);
    m_pairs = nullptr;
    m_count = m_blocks = 0;
    m_needsSorting = false;
}

// ---------------------------------------------------------------------------
// FbxPointerMap

FbxPointerMap::FbxPointerMap(int32_t blockSize) : m_blockSize(blockSize < 2 ? 1 : blockSize) {}

// The member initialisers leave the map empty, which Assign needs because it begins with Clear.
// Assign then sets the block size again.
FbxPointerMap::FbxPointerMap(const FbxPointerMap& other) : m_blockSize(other.m_blockSize < 2 ? 1 : other.m_blockSize)
{
    Assign(other);
}

FbxPointerMap& FbxPointerMap::operator=(const FbxPointerMap& other)
{
    Assign(other);
    return *this;
}

// Unrelated pointers have no specified order under the built-in <, so the addresses are compared
// as integers. They are not subtracted, since the difference may not fit an int.
int FbxPointerMap::ComparePointers(const void* a, const void* b)
{
    const auto left = reinterpret_cast<uintptr_t>(a);
    const auto right = reinterpret_cast<uintptr_t>(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

int32_t FbxPointerMap::SortedPosition(const void* key) const
{
    return BisectPosition(m_pairs, m_count, key, ComparePointers);
}

int32_t FbxPointerMap::Search(const void* key) const { return SearchEqual(m_pairs, m_count, key, ComparePointers); }

void FbxPointerMap::Assign(const FbxPointerMap& other)
{
    // Without this test, Clear would free the pairs about to be copied.
    if (this == &other) return;
    Clear();
    // The whole capacity is reproduced, not just the used part, so that the copied block count
    // stays true: 45 pairs in 3 blocks of 20 need room for 60.
    const std::size_t capacity = static_cast<std::size_t>(other.m_blocks) * static_cast<std::size_t>(other.m_blockSize);
    if (capacity > 0) {
        m_pairs = static_cast<Pair*>(MemAllocate(capacity * sizeof(Pair)));
        std::memcpy(m_pairs, other.m_pairs, sizeof(Pair) * static_cast<std::size_t>(other.m_count));
    }
    m_count = other.m_count;
    m_blocks = other.m_blocks;
    m_blockSize = other.m_blockSize;
    m_needsSorting = other.m_needsSorting;
}

// A key already present gets a further pair, not a new value; SetValue is the call that replaces.
// A null key is accepted.
bool FbxPointerMap::Add(const void* key, intptr_t value)
{
    if (m_count == GetCapacity() && !GrowByBlock(m_pairs, m_blocks, m_blockSize)) return false;
    // An insertion at its sorted position keeps the pairs in order, even at
    // the end, so no later sort is needed.
    const int32_t position = m_count > 0 ? SortedPosition(key) : 0;
    if (position < m_count) {
        std::memmove(m_pairs + position + 1, m_pairs + position,
                     sizeof(Pair) * static_cast<std::size_t>(m_count - position));
    }
    m_pairs[position] = Pair{key, value};
    ++m_count;
    return true;
}

void FbxPointerMap::Sort()
{
    if (!m_needsSorting) return;
    std::stable_sort(m_pairs, m_pairs + m_count,
                     [](const Pair& a, const Pair& b) { return ComparePointers(a.key, b.key) < 0; });
    m_needsSorting = false;
}

intptr_t FbxPointerMap::Find(const void* key, int32_t* index)
{
    Sort();
    const int32_t found = Search(key);
    if (index) *index = found;
    return found >= 0 ? m_pairs[found].value : 0;
}

FbxPointerMap::Pair* FbxPointerMap::FindPair(const void* key)
{
    const int32_t found = Search(key);
    return found >= 0 ? m_pairs + found : nullptr;
}

// The key does not change, so the order holds. With repeated keys only the first pair is updated.
bool FbxPointerMap::SetValue(const void* key, intptr_t value)
{
    int32_t index = -1;
    Find(key, &index);
    if (index < 0) return false;
    m_pairs[index].value = value;
    return true;
}

// Sorting comes first so that the index refers to key order.
intptr_t FbxPointerMap::GetAt(int32_t index, const void** key)
{
    Sort();
    if (index < 0 || index >= m_count) return 0;
    if (key) *key = m_pairs[index].key;
    return m_pairs[index].value;
}

bool FbxPointerMap::RemoveKey(const void* key)
{
    // Decided by the index, not the value: 0 is a valid value (the first
    // index of an object table).
    int32_t index = -1;
    Find(key, &index);
    // An absent key leaves the index at -1, which RemoveAt rejects.
    return RemoveAt(index);
}

// Values are unordered, so every pair is visited. After a removal i stays, because the next pair
// has slid into its place: removing 7 from values 7, 7, 3 removes twice at index 0, then steps
// past 3.
bool FbxPointerMap::RemoveValue(intptr_t value)
{
    bool removed = false;
    int32_t i = 0;
    while (i < m_count) {
        Sort();
        if (m_pairs[i].value == value) {
            RemovePairAt(m_pairs, m_count, i);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool FbxPointerMap::RemoveAt(int32_t index)
{
    Sort();
    if (index < 0 || index >= m_count) return false;
    RemovePairAt(m_pairs, m_count, index);
    return true;
}

// Pairs {0x10, 2} and {0x20, 1} become {1, 0x20} and {2, 0x10}. The new keys come in no particular
// order, so the flag is set to make Sort act. Values that repeated become repeated keys.
void FbxPointerMap::Invert()
{
    for (int32_t i = 0; i < m_count; ++i) {
        const intptr_t key = reinterpret_cast<intptr_t>(m_pairs[i].key);
        m_pairs[i].key = reinterpret_cast<const void*>(m_pairs[i].value);
        m_pairs[i].value = key;
    }
    m_needsSorting = true;
    Sort();
}

void FbxPointerMap::Clear()
{
    MemRelease(m_pairs);
    m_pairs = nullptr;
    m_count = m_blocks = 0;
    m_needsSorting = false;
}

} // namespace Tessarine::fbx

/*
 * Manages growable pointer blocks and sorts and searches fixed-size elements through a virtual
 * comparison. Insertions share one routine, which enlarges a full block before it moves anything.
 * A sortable array puts off sorting until a search, then passes its block to the heap sort and the
 * binary search through two small adapters. These receive positions in the block, so they
 * dereference once to reach the entries. Inserting and removing do not touch the sorted mark, so
 * whoever changes the entries must clear it before the next search.
 */
#include "sdk/c4dfile/DynArray.h"

#include "sdk/c4dfile/Host.h"

#include <algorithm>

namespace Tessarine::c4dfile
{

// No memory is taken here; the first insertion allocates. The initial capacity must be at least 1,
// or Grow refuses to leave capacity 0.
GeToolDynArray::GeToolDynArray(int32_t initialCapacity, int32_t growthStep)
    : m_initialCapacity(initialCapacity)
    , m_growthStep(growthStep)
{
}

GeToolDynArray::~GeToolDynArray()
{
    Free();
}

bool GeToolDynArray::Grow()
{
    int64_t capacity;
    if (m_capacity == 0) capacity = m_initialCapacity;
    else if (m_growthStep != 0) capacity = int64_t(m_capacity) + m_growthStep;
    else capacity = int64_t(m_capacity) * 2;
    // Rejects any size that would not make room, such as one from a negative step, and one beyond
    // int32_t. The 64-bit arithmetic above lets the overflow be seen.
    if (capacity <= m_count || capacity > INT32_MAX) return false;
    // The old block is released only after the copy, so a failed allocation leaves the array
    // intact.
    void** items = static_cast<void**>(HostAllocClear(int64_t(capacity) * sizeof(void*)));
    if (items == nullptr) return false;
    if (m_count > 0) std::memcpy(items, m_items, size_t(m_count) * sizeof(void*));
    HostFree(m_items);
    m_items = items;
    m_capacity = int32_t(capacity);
    return true;
}

bool GeToolDynArray::Append(void* entry)
{
    return InsertAt(entry, m_count);
}

bool GeToolDynArray::InsertAt(void* entry, int32_t index)
{
    if (m_count >= m_capacity && !Grow()) return false;
    // Index 7 in an array of three becomes 3, an append, and -1 becomes 0.
    index = std::clamp(index, 0, m_count);
    if (index < m_count) std::memmove(m_items + index + 1, m_items + index, size_t(m_count - index) * sizeof(void*));
    m_items[index] = entry;
    ++m_count;
    return true;
}

void GeToolDynArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    // Only the pointer leaves the array; the entry itself is not freed, and neither is any
    // capacity.
    std::memmove(m_items + index, m_items + index + 1, size_t(m_count - index - 1) * sizeof(void*));
    --m_count;
    m_items[m_count] = nullptr;
}

void GeToolDynArray::Free()
{
    // The entries are not freed, only the block that held them. A later insertion starts again
    // from the initial capacity.
    HostFree(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

namespace
{

void SwapElements(unsigned char* a, unsigned char* b, int32_t size)
{
    // Sizes divisible by four swap word by word, so an 8-byte pointer takes two rounds. The memcpy
    // calls spare the elements any alignment demand.
    if (size % 4 == 0) {
        for (int32_t i = 0; i < size; i += 4) {
            uint32_t wa, wb;
            std::memcpy(&wa, a + i, 4);
            std::memcpy(&wb, b + i, 4);
            std::memcpy(a + i, &wb, 4);
            std::memcpy(b + i, &wa, 4);
        }
    } else {
        for (int32_t i = 0; i < size; ++i) std::swap(a[i], b[i]);
    }
}

} // namespace

// The sort is not stable: elements that compare equal may change their relative order.
void GeSortAndSearch::Sort(void* entries, int32_t count, int32_t entrySize)
{
    if (entries == nullptr || count < 2 || entrySize <= 0) return;
    auto* base = static_cast<unsigned char*>(entries);
    auto at = [&](int64_t i) { return base + i * entrySize; };
    auto siftDown = [&](int64_t root, int64_t end) {
        // end is one past the last heap element.
        for (;;) {
            int64_t child = root * 2 + 1;
            if (child >= end) return;
            // The larger child is the candidate, so that after a swap it stands above its sibling
            // as the heap requires.
            if (child + 1 < end && Compare(at(child), at(child + 1)) < 0) ++child;
            if (Compare(at(root), at(child)) >= 0) return;
            SwapElements(at(root), at(child), entrySize);
            root = child;
        }
    };
    // Starts at the last element that has a child: for a count of 5 that is index 1, with children
    // 3 and 4.
    for (int64_t start = count / 2 - 1; start >= 0; --start) siftDown(start, count);
    for (int64_t end = count - 1; end > 0; --end) {
        // The largest remaining element moves to its final place at the end, and the heap shrinks
        // by one.
        SwapElements(at(0), at(end), entrySize);
        siftDown(0, end);
    }
}

void* GeSortAndSearch::Search(const void* key, void* entries, int32_t count, int32_t entrySize)
{
    int32_t ignored = 0;
    return SearchInsertIndex(key, entries, count, entrySize, ignored);
}

void* GeSortAndSearch::SearchInsertIndex(const void* key, void* entries, int32_t count, int32_t entrySize,
                                         int32_t& index)
{
    if (key == nullptr || entries == nullptr || count <= 0 || entrySize <= 0) {
        index = -1;
        return nullptr;
    }
    auto* base = static_cast<unsigned char*>(entries);
    auto at = [&](int64_t i) { return base + i * entrySize; };
    // Testing the first element up front settles keys that belong before everything, which lets
    // the loop start at 1.
    int32_t result = Compare(key, at(0));
    if (result == 0) return at(0);
    if (result < 0) {
        index = 0;
        return nullptr;
    }
    int32_t low = 1;
    int32_t high = count - 1;
    int32_t probe = 0;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        probe = middle;
        result = Compare(key, at(middle));
        if (result == 0) {
            // With duplicates the probe may land on any of them, so it walks back to the first;
            // the cost grows with the number of equal elements.
            int32_t first = middle;
            while (first > 0 && Compare(key, at(first - 1)) == 0) --first;
            return at(first);
        }
        if (result < 0) high = middle - 1;
        else low = middle + 1;
    }
    // The last probe is next to the gap. For 25 in {10, 20, 30} the probes are 20 and then 30; the
    // key is smaller than the last, so the index is 2. With a single element and a larger key the
    // loop never runs and the index is 1.
    index = result > 0 ? probe + 1 : probe;
    return nullptr;
}

void FillRepeated(void* destination, int32_t count, const void* value, int32_t valueSize)
{
    if (destination == nullptr || value == nullptr || count <= 0 || valueSize <= 0) return;
    auto* out = static_cast<unsigned char*>(destination);
    const size_t total = size_t(count) * size_t(valueSize);
    std::memcpy(out, value, size_t(valueSize));
    size_t filled = size_t(valueSize);
    // Each round copies the filled part behind itself, so the ranges never overlap. Five 8-byte
    // values fill 8, 16, 32 and then 40 bytes, the last chunk being cut to 8.
    while (filled < total) {
        const size_t chunk = std::min(filled, total - filled);
        std::memcpy(out + filled, out, chunk);
        filled += chunk;
    }
}

void GeTempDynSortSearchArray::SortIfNeeded()
{
    if (m_sorted != 0) return;
    GeToolTempDynSortArraySort sorter(*this);
    sorter.Sort(m_items, m_count, int32_t(sizeof(void*)));
    // The mark is set before the notification, so an override that searches the array does not
    // start another sort.
    m_sorted = 1;
    SortedNotification();
}

void* GeTempDynSortSearchArray::SearchEntry(const void* key)
{
    int32_t ignored = 0;
    return SearchEntryInsertIndex(key, ignored);
}

void* GeTempDynSortSearchArray::SearchEntryInsertIndex(const void* key, int32_t& index)
{
    SortIfNeeded();
    GeToolTempDynSortArraySearch searcher(*this);
    void* position = searcher.SearchInsertIndex(key, m_items, m_count, int32_t(sizeof(void*)), index);
    if (position == nullptr) return nullptr;
    // The search leaves the index alone on a hit, so it is worked out here from the position.
    index = int32_t(static_cast<void**>(position) - m_items);
    return *static_cast<void**>(position);
}

int32_t GeToolTempDynSortArraySort::Compare(const void* a, const void* b)
{
    return m_array.CompareEntries(*static_cast<void* const*>(a), *static_cast<void* const*>(b));
}

int32_t GeToolTempDynSortArraySearch::Compare(const void* key, const void* position)
{
    return m_array.CompareKey(key, *static_cast<void* const*>(position));
}

} // namespace Tessarine::c4dfile

#pragma once

// Growable pointer arrays, a heap sort and binary search driven by a
// comparison object, and sortable arrays that sort themselves lazily on the
// first search after a change. Every operation reports running out of
// memory by returning false or null and leaves the array as it was.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tessarine::c4dfile
{

// An array of pointer entries. The growth rule: from capacity 0 the
// initial capacity, then capacity + growth step, or doubling for step 0.
class GeToolDynArray
{
public:
    GeToolDynArray(int32_t initialCapacity = 1, int32_t growthStep = 0);
    virtual ~GeToolDynArray();

    GeToolDynArray(const GeToolDynArray&) = delete;
    GeToolDynArray& operator=(const GeToolDynArray&) = delete;

    bool Grow();
    bool Append(void* entry);
    bool Push(void* entry) { return Append(entry); }
    // The index is clamped to [0, count]; later entries move up one.
    bool InsertAt(void* entry, int32_t index);
    // Removes the entry at the index (ignored outside [0, count)).
    void RemoveAt(int32_t index);
    // Frees the block; count and capacity 0.
    void Free();
    void Reset() { Free(); }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    void* GetEntry(int32_t index) const { return (index >= 0 && index < m_count) ? m_items[index] : nullptr; }
    void** GetItems() const { return m_items; }

    void** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_initialCapacity = 1;
    int32_t m_growthStep = 0;
    int32_t m_sorted = 0;
};

template <typename T>
class GeTempDynArray : public GeToolDynArray
{
public:
    using GeToolDynArray::GeToolDynArray;
    bool Append(T* entry) { return GeToolDynArray::Append(entry); }
    bool Push(T* entry) { return GeToolDynArray::Append(entry); }
    bool InsertAt(T* entry, int32_t index) { return GeToolDynArray::InsertAt(entry, index); }
    T* Get(int32_t index) const { return static_cast<T*>(GetEntry(index)); }
};

// A comparison object with a heap sort and a binary search over arrays of
// fixed-size elements. Compare answers negative, zero or positive.
class GeSortAndSearch
{
public:
    virtual ~GeSortAndSearch() = default;
    virtual int32_t Compare(const void* a, const void* b) = 0;

    // Heap sort in place, ascending by Compare.
    void Sort(void* entries, int32_t count, int32_t entrySize);
    // Binary search for the first element that compares equal to the key
    // (Compare is called as Compare(key, element)); null when none does.
    void* Search(const void* key, void* entries, int32_t count, int32_t entrySize);
    // The same, and a missing key's insertion index: -1 for null arguments,
    // else where the key belongs. A found key leaves the index untouched.
    void* SearchInsertIndex(const void* key, void* entries, int32_t count, int32_t entrySize, int32_t& index);
};

// Writes count copies of an 8-byte or 16-byte value by doubling the filled
// prefix.
void FillRepeated(void* destination, int32_t count, const void* value, int32_t valueSize);

// A pointer array that sorts itself before its first search after a change
// and finds its entries by binary search. Its owner clears m_sorted whenever
// it appends.
class GeTempDynSortSearchArray : public GeToolDynArray
{
public:
    using GeToolDynArray::GeToolDynArray;

    // Called once the entries have been sorted.
    virtual void SortedNotification() {}
    virtual int32_t CompareEntries(const void* a, const void* b) = 0;
    virtual int32_t CompareKey(const void* key, const void* entry) = 0;

    // Sorts when not marked sorted.
    void SortIfNeeded();
    // The first entry equal to the key, or null.
    void* SearchEntry(const void* key);
    // As SearchEntry; a missing key's insertion index in `index`.
    void* SearchEntryInsertIndex(const void* key, int32_t& index);
};

// The two adapters that let GeSortAndSearch serve a sortable array: each
// compares the entries that two array positions hold.
class GeToolTempDynSortArraySort : public GeSortAndSearch
{
public:
    explicit GeToolTempDynSortArraySort(GeTempDynSortSearchArray& array) : m_array(array) {}
    int32_t Compare(const void* a, const void* b) override;

private:
    GeTempDynSortSearchArray& m_array;
};

class GeToolTempDynSortArraySearch : public GeSortAndSearch
{
public:
    explicit GeToolTempDynSortArraySearch(GeTempDynSortSearchArray& array) : m_array(array) {}
    int32_t Compare(const void* key, const void* position) override;

private:
    GeTempDynSortSearchArray& m_array;
};

} // namespace Tessarine::c4dfile

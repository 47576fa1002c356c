#pragma once

// Two small sorted tables, each one contiguous array of {key, value} pairs
// that grows by whole blocks, stays in key order and is searched by bisection.
//
// FbxSortedNameTable: NUL-terminated text keys (the table owns a heap copy of
// each) to pointer values, compared without regard to ASCII case (the
// default) or byte by byte; keys may repeat. The comparison mode is switched
// with SetCaseSensitive; pairs already in the table are not re-sorted, so a
// look-up under the other mode may miss a key that sorts differently there.
//
// FbxPointerMap: pointer keys (compared as full-width unsigned addresses) to
// pointer-sized values (an index or a pointer).
//
// Neither table owns its values. Growth that cannot be had (size overflow or
// a failing reallocation) fails the insertion and leaves the table as it was.

#include <cstdint>

namespace Tessarine::fbx {

class FbxSortedNameTable {
public:
    struct Pair {
        char* key;
        void* value;
    };

    // A block size below 1 is taken as 1.
    explicit FbxSortedNameTable(int32_t blockSize = 20);
    ~FbxSortedNameTable() { Clear(); }
    FbxSortedNameTable(const FbxSortedNameTable&) = delete;
    FbxSortedNameTable& operator=(const FbxSortedNameTable&) = delete;

    // Inserts {copy of key, value} at the key's sorted position, before any
    // equal key; returns the value, null for a null key or when the table
    // cannot grow.
    void* Add(const char* key, void* value);
    // The value of a pair with an equal key and its index; null and -1 when
    // there is none.
    void* Find(const char* key, int32_t* index = nullptr);
    Pair* FindPair(const char* key);
    // Removes the pair that Find gives; false when Find gives null (an absent
    // key or a null value).
    bool Remove(const char* key);
    // The value and key of pair `index`; null (key untouched) outside the table.
    void* GetAt(int32_t index, const char** key = nullptr) const;
    // The value slot of pair `index`, null outside the table.
    void** GetValueRef(int32_t index);
    // Frees the key of pair `index` and closes the gap; false outside the table.
    bool RemoveAt(int32_t index);
    void Sort();
    // Frees every key and the pairs; the mode and block size stay.
    void Clear();

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_blocks * m_blockSize; }
    bool IsCaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

    // The table's comparisons: "C"-locale lower-casing, and unsigned bytes.
    static int CompareNoCase(const char* a, const char* b);
    static int CompareBytes(const char* a, const char* b);

private:
    int Compare(const char* a, const char* b) const;
    int32_t SortedPosition(const char* key) const;
    int32_t Search(const char* key) const;

    Pair* m_pairs = nullptr;
    int32_t m_count = 0;
    int32_t m_blocks = 0;
    int32_t m_blockSize;
    bool m_needsSorting = false;
    bool m_caseSensitive = false;
};

class FbxPointerMap {
public:
    struct Pair {
        const void* key;
        intptr_t value;
    };

    // A block size below 2 is taken as 1.
    explicit FbxPointerMap(int32_t blockSize);
    FbxPointerMap(const FbxPointerMap& other);
    FbxPointerMap& operator=(const FbxPointerMap& other);
    ~FbxPointerMap() { Clear(); }

    // Replaces the contents with a copy of the other map's (block size too).
    void Assign(const FbxPointerMap& other);
    // Inserts {key, value} at the key's sorted position; false when the map
    // cannot grow.
    bool Add(const void* key, intptr_t value);
    // The value of the pair with an equal key and its index; 0 and -1 when
    // there is none.
    intptr_t Find(const void* key, int32_t* index = nullptr);
    Pair* FindPair(const void* key);
    // Replaces the value of `key`; false when it is absent.
    bool SetValue(const void* key, intptr_t value);
    // The value and key of pair `index`; 0 (key untouched) outside the map.
    intptr_t GetAt(int32_t index, const void** key = nullptr);
    // Removes the pair of `key`; false when it is absent.
    bool RemoveKey(const void* key);
    // Removes every pair holding `value`; true when one was removed.
    bool RemoveValue(intptr_t value);
    bool RemoveAt(int32_t index);
    // Swaps key and value in every pair, then sorts by the new keys.
    void Invert();
    void Sort();
    // Frees the pairs; the block size stays.
    void Clear();

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_blocks * m_blockSize; }

    static int ComparePointers(const void* a, const void* b);

private:
    int32_t SortedPosition(const void* key) const;
    int32_t Search(const void* key) const;

    Pair* m_pairs = nullptr;
    int32_t m_count = 0;
    int32_t m_blocks = 0;
    int32_t m_blockSize;
    bool m_needsSorting = false;
};

} // namespace Tessarine::fbx

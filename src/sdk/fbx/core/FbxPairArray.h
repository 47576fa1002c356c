#pragma once

// FbxPairArray: a growable array of {object, 32-bit value} pairs, the form in
// which object collections keep each object with a number that orders them
// (the writers keep {object, instance depth}).
//
// Storage comes from MemReallocate / MemAllocate and goes back through
// MemRelease. Growth takes at least half the capacity again, so n appends or
// inserts cost O(n) copies in all besides the moved tails. A failed allocation
// (or a size past the 32-bit count) fails the operation with false and leaves
// the array as it was.

#include <cstdint>

namespace Tessarine::fbx {

class FbxObject;

struct FbxPairArrayItem {
    FbxObject* object = nullptr;
    int32_t value = 0;

    bool operator==(const FbxPairArrayItem&) const = default;
};

class FbxPairArray {
public:
    FbxPairArray() = default;
    ~FbxPairArray() { FreeStorage(); }
    FbxPairArray(const FbxPairArray&) = delete;
    FbxPairArray& operator=(const FbxPairArray&) = delete;
    FbxPairArray(FbxPairArray&& other) noexcept;
    FbxPairArray& operator=(FbxPairArray&& other) noexcept;

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }

    // No range check, like a plain array.
    FbxPairArrayItem& operator[](int32_t index) { return m_items[index]; }
    const FbxPairArrayItem& operator[](int32_t index) const { return m_items[index]; }
    FbxPairArrayItem* begin() { return m_items; }
    FbxPairArrayItem* end() { return m_items + m_count; }
    const FbxPairArrayItem* begin() const { return m_items; }
    const FbxPairArrayItem* end() const { return m_items + m_count; }

    // Inserts n items before position `index` (the later items move up by n);
    // an index at or past the count appends. n = 0 does nothing. The items may
    // lie in this array. False for a negative index or n, or when the storage
    // cannot grow.
    bool InsertAt(int32_t index, const FbxPairArrayItem* items, int32_t n);
    bool InsertAt(int32_t index, FbxObject* object, int32_t value);
    // Copies n items to the end; false as for InsertAt.
    bool Append(const FbxPairArrayItem* items, int32_t n);
    bool Append(FbxObject* object, int32_t value);
    // Makes room for n items in all (the items are kept); nothing when the
    // capacity is already that large. False when the storage cannot grow.
    bool Reserve(int32_t n);
    // Drops the items but keeps the storage.
    void Clear() { m_count = 0; }
    // Releases the storage: count and capacity 0.
    void FreeStorage();

    // Orders the items by ascending value; items of equal value keep their
    // order (O(n log n)).
    void StableSortByValue();

private:
    // Uninitialised storage for `capacity` items; null when it cannot be had.
    static FbxPairArrayItem* NewStorage(int64_t capacity);

    FbxPairArrayItem* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

} // namespace Tessarine::fbx

#pragma once

// FbxTypedArray: a growable array whose element handling comes from a
// descriptor of routines (copy one, copy a range, destroy a range, distance
// between two element addresses) and an element size, so one non-template
// implementation serves every element type.
//
// Storage comes from MemReallocate and goes back through MemRelease. Appends
// and single inserts that find the array full raise the capacity by 8 while
// it is below 32 and double it above (0, 8, 16, 24, 32, 64, 128, ...);
// Resize, Reserve, multi-element inserts and appends grow to exactly the size
// asked. Operations that need memory answer false (or null) when the heap
// refuses or the 32-bit count would overflow, leaving the array unchanged.
// A source lying inside the array itself is copied before the storage moves.

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

using FbxTypedCopyOne = void (*)(void* destination, const void* source);
using FbxTypedCopyRange = void (*)(void* destination, const void* source, int32_t count);
using FbxTypedConstruct = void (*)(void* slot);
using FbxTypedDestroyRange = void (*)(void* first, int32_t count);
using FbxTypedDistance = int32_t (*)(const void* first, const void* last);
// Fills `count` fresh slots from `first` on.
using FbxTypedFill = void (*)(void* first, int32_t count);

struct FbxTypedArrayTraits {
    FbxTypedCopyOne copyOne;
    FbxTypedCopyRange copyRange;
    FbxTypedConstruct construct; // not used by the array itself
    FbxTypedDestroyRange destroyRange;
    FbxTypedDistance distance;
    size_t elementSize;
};

// Routines for plain values. The pointer routines copy whole pointers.
void FbxTypedCopyPointer(void* destination, const void* source);
void FbxTypedCopyPointerRange(void* destination, const void* source, int32_t count);
int32_t FbxTypedPointerDistance(const void* first, const void* last);
void FbxTypedCopy32(void* destination, const void* source);
void FbxTypedCopy32Range(void* destination, const void* source, int32_t count);
int32_t FbxTypedDistance32(const void* first, const void* last);
void FbxTypedCopy8(void* destination, const void* source);
void FbxTypedZero32Range(void* first, int32_t count);
void FbxTypedNoConstruct(void* slot);
void FbxTypedNoDestroy(void* first, int32_t count);

// Descriptors of arrays of pointers and of 32-bit integers.
const FbxTypedArrayTraits* FbxTypedArrayPointerTraits();
const FbxTypedArrayTraits* FbxTypedArrayInt32Traits();

class FbxTypedArray {
public:
    explicit FbxTypedArray(const FbxTypedArrayTraits* traits = nullptr) : m_traits(traits) {}
    FbxTypedArray(const FbxTypedArray& other) { ConstructCopy(other); }
    FbxTypedArray& operator=(const FbxTypedArray& other)
    {
        CopyAssign(other);
        return *this;
    }
    ~FbxTypedArray() { Release(); }

    // Replaces the contents by `count` elements (storage of exactly count)
    // filled by `initialise` when given. False on a negative count, a missing
    // descriptor or no memory.
    bool Create(int32_t count, FbxTypedFill initialise, const FbxTypedArrayTraits* traits);
    // `count` (at least 1) copies of `value`; the earlier storage is released
    // first.
    bool CreateFilled(int32_t count, const void* value, const FbxTypedArrayTraits* traits);
    // This (empty) array becomes an exact-size copy of `other`.
    bool ConstructCopy(const FbxTypedArray& other);
    // Destroys the elements and frees the storage.
    void Release();
    // Destroys the elements; the storage stays.
    void Clear();
    bool Resize(int32_t count, FbxTypedFill fill);
    bool ResizeWithValue(int32_t count, const void* value);
    bool Reserve(int32_t capacity);
    bool PushBack(const void* value);
    bool PushBackWith(const void* value, FbxTypedCopyOne copy);
    // Appends a raw 32-bit value; only for arrays of 4-byte elements.
    bool PushBackRaw(uint32_t value);
    void* EmplaceBack();
    void* EmplaceBackWith(FbxTypedConstruct construct);
    // Opens one uninitialised slot before `position` (0 .. count) and answers
    // its address.
    void* OpenSlot(int32_t position);
    bool InsertAt(int32_t position, const void* value);
    bool InsertWith(int32_t position, FbxTypedConstruct construct);
    bool InsertValueWith(int32_t position, const void* value, FbxTypedCopyOne copy);
    bool InsertRaw(int32_t position, uint32_t value);
    void* InsertSlot(int32_t position);
    bool InsertCount(int32_t position, int32_t count, const void* value);
    bool InsertRange(int32_t position, const void* first, const void* last);
    bool InsertRangeWith(int32_t position, const void* first, const void* last, FbxTypedDistance distance,
                         FbxTypedCopyRange copy);
    bool AppendRange(const void* first, int32_t count);
    bool Assign(const void* first, const void* last);
    bool AssignWith(const void* first, const void* last, FbxTypedDistance distance, FbxTypedCopyRange copy);
    bool CopyAssign(const FbxTypedArray& source);
    bool PopBack();
    bool Erase(int32_t position);
    bool EraseRange(int32_t first, int32_t last);
    // Exchanges data, count and capacity; each keeps its descriptor.
    void Swap(FbxTypedArray& other);

    void* GetData() const { return m_data; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    const FbxTypedArrayTraits* GetTraits() const { return m_traits; }
    void* At(int32_t index) const { return static_cast<char*>(m_data) + size_t(index) * Size(); }
    template <typename T>
    T* Items() const
    {
        return static_cast<T*>(m_data);
    }

private:
    size_t Size() const { return m_traits ? m_traits->elementSize : 0; }
    bool SetCapacity(int64_t capacity);
    bool GrowForOne();
    bool Inside(const void* p) const;
    void Destroy(int32_t first, int32_t count);
    void CopyOne(void* destination, const void* source, FbxTypedCopyOne copy) const;
    void CopyRange(void* destination, const void* source, int32_t count, FbxTypedCopyRange copy) const;
    // Moves elements [position, count) up by `count` slots (raw bytes).
    void ShiftUp(int32_t position, int32_t count);

    void* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    const FbxTypedArrayTraits* m_traits = nullptr;
};

} // namespace Tessarine::fbx

#pragma once

// FbxDynArray: the library's growable array {count, capacity, storage}.
//
// Storage comes from MemReallocate and goes back through MemRelease; the
// elements are relocated as raw bytes when the storage moves, so T must be
// trivially relocatable (plain values, pointers, small handle records).
// Growth doubles the capacity (at least to 1), or adds one slot when the
// caller asks; removals keep the capacity. A failed reallocation fails the
// operation and leaves the array as it was.
//
// The array does not run element destructors when it frees its storage:
// DeleteAll / DeleteAndClear destroy and release the pointed-to records of a
// pointer array, which must have been made with MemAllocate and placement new.

#include "sdk/fbx/core/FbxMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Tessarine::fbx {

// The capacity after one growth step: +1 or x2 (at least 1), clamped to the
// 32-bit count; 0 when the array cannot grow any more.
int32_t FbxDynArrayGrownCapacity(int32_t capacity, bool growByOne);

// Reallocates `data` to `capacity` elements of `elementSize` bytes. False,
// with `data` untouched, when the byte size does not fit or the allocator
// fails.
bool FbxDynArrayReallocate(void*& data, int32_t capacity, std::size_t elementSize);

template <typename T>
class FbxDynArray {
public:
    FbxDynArray() = default;
    ~FbxDynArray() { Free(); }

    FbxDynArray(const FbxDynArray&) = delete;
    FbxDynArray& operator=(const FbxDynArray&) = delete;

    FbxDynArray(FbxDynArray&& other) noexcept
        : m_count(other.m_count), m_capacity(other.m_capacity), m_data(other.m_data)
    {
        other.m_count = other.m_capacity = 0;
        other.m_data = nullptr;
    }
    FbxDynArray& operator=(FbxDynArray&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_count = other.m_count;
            m_capacity = other.m_capacity;
            m_data = other.m_data;
            other.m_count = other.m_capacity = 0;
            other.m_data = nullptr;
        }
        return *this;
    }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }

    // No range check, like a plain array.
    T& operator[](int32_t index) { return m_data[index]; }
    const T& operator[](int32_t index) const { return m_data[index]; }

    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Inserts a copy of `value` at `index` (an index at or past the end
    // appends) and returns its position; -1 for a negative index or when the
    // storage cannot grow. The value may be an element of this array.
    int32_t InsertAt(int32_t index, const T& value, bool growByOne = false)
    {
        if (index < 0) return -1;
        // Copy first: the value may live in the storage that moves below.
        T copy(value);
        const int32_t position = index < m_count ? index : m_count;
        if (m_count == m_capacity) {
            const int32_t capacity = FbxDynArrayGrownCapacity(m_capacity, growByOne);
            void* data = m_data;
            if (capacity == 0 || !FbxDynArrayReallocate(data, capacity, sizeof(T))) return -1;
            m_data = static_cast<T*>(data);
            m_capacity = capacity;
        }
        if (position < m_count) {
            std::memmove(static_cast<void*>(m_data + position + 1), static_cast<const void*>(m_data + position),
                         sizeof(T) * static_cast<std::size_t>(m_count - position));
        }
        ::new (static_cast<void*>(m_data + position)) T(copy);
        ++m_count;
        return position;
    }

    // Appends a copy of `value`; its position, or -1.
    int32_t Add(const T& value, bool growByOne = false) { return InsertAt(m_count, value, growByOne); }

    // Sets count and capacity to exactly `n`; slots past the old count are
    // zeroed. 0 releases the storage; false for a negative `n` or when the
    // storage cannot be reallocated (the array is then unchanged).
    bool Resize(int32_t n) { return ResizeTo(n, true); }
    // The same for a caller that writes every slot past the old count itself
    // (they are left as the allocator gave them; plain element types only).
    bool ResizeForOverwrite(int32_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>, "the slots are left unwritten");
        return ResizeTo(n, false);
    }

private:
    bool ResizeTo(int32_t n, bool zeroNew)
    {
        if (n == m_count && n == m_capacity) return true;
        if (n == 0) {
            Free();
            return true;
        }
        if (n < 0) return false;
        if (n != m_capacity) {
            void* data = m_data;
            if (!FbxDynArrayReallocate(data, n, sizeof(T))) return false;
            m_data = static_cast<T*>(data);
        }
        if (zeroNew && n > m_count) {
            std::memset(static_cast<void*>(m_data + m_count), 0, sizeof(T) * static_cast<std::size_t>(n - m_count));
        }
        m_count = m_capacity = n;
        return true;
    }

public:
    // For pointer arrays of a known size: releases the storage and takes room for exactly `n` null entries,
    // with a count of 0; SetAt then fills them in any order. False for a negative `n` or when the storage cannot
    // be had (the array is then empty).
    bool InitPointerArray(int32_t n)
    {
        static_assert(std::is_pointer_v<T>, "InitPointerArray holds pointers");
        Free();
        if (n < 0) return false;
        if (n == 0) return true;
        void* data = nullptr;
        if (!FbxDynArrayReallocate(data, n, sizeof(T))) return false;
        std::memset(data, 0, static_cast<std::size_t>(n) * sizeof(T));
        m_data = static_cast<T*>(data);
        m_capacity = n;
        return true;
    }

    // Stores `value` at `index` within the capacity; an index at or past the count raises the count to
    // index + 1 (the slots between keep what they hold). False, nothing stored, outside the capacity.
    bool SetAt(int32_t index, const T& value)
    {
        if (index < 0 || index >= m_capacity) return false;
        m_data[index] = value;
        if (index >= m_count) m_count = index + 1;
        return true;
    }

    // Removes the element at `index` (the tail moves down); false for an
    // index outside the array.
    bool RemoveAt(int32_t index)
    {
        if (index < 0 || index >= m_count) return false;
        std::memmove(static_cast<void*>(m_data + index), static_cast<const void*>(m_data + index + 1),
                     sizeof(T) * static_cast<std::size_t>(m_count - index - 1));
        --m_count;
        return true;
    }

    // Position of the first element equal to `value`, or -1.
    int32_t Find(const T& value) const
    {
        for (int32_t i = 0; i < m_count; ++i) {
            if (m_data[i] == value) return i;
        }
        return -1;
    }

    // Removes the first element equal to `value`; false when there is none.
    bool RemoveItem(const T& value) { return RemoveAt(Find(value)); }
    bool RemoveValue(const T& value) { return RemoveItem(value); }

    // Releases the storage: count and capacity 0.
    void Free()
    {
        MemRelease(m_data);
        m_data = nullptr;
        m_count = m_capacity = 0;
    }

    // Gives the storage up without freeing it (the caller then owns it, for MemRelease); the array is left empty.
    T* Release()
    {
        T* data = m_data;
        m_data = nullptr;
        m_count = m_capacity = 0;
        return data;
    }
    // Takes a block of the library's heap holding `capacity` elements, the first `count` of them written by the
    // caller, as the storage (its own freed); nothing held for a capacity of 0 (the block freed).
    void Adopt(T* data, int32_t count, int32_t capacity)
    {
        Free();
        if (capacity <= 0 || data == nullptr) {
            MemRelease(data);
            return;
        }
        m_data = data;
        m_capacity = capacity;
        m_count = count < 0 ? 0 : (count < capacity ? count : capacity);
    }

    // For arrays of pointers to owned records: makes a record from the arguments (MemAllocate and placement new)
    // and appends it; null, with nothing kept, when either step fails. DeleteAll releases such records.
    template <typename... Args>
    std::remove_cv_t<std::remove_pointer_t<T>>* AddNew(Args&&... args)
    {
        static_assert(std::is_pointer_v<T>, "AddNew needs an array of pointers");
        using Record = std::remove_cv_t<std::remove_pointer_t<T>>;
        void* block = MemAllocate(sizeof(Record));
        if (!block) return nullptr;
        Record* record = ::new (block) Record(std::forward<Args>(args)...);
        if (Add(record) < 0) {
            std::destroy_at(record);
            MemRelease(block);
            return nullptr;
        }
        return record;
    }

    // For arrays of pointers to owned records: destroys every non-null
    // element (through its virtual destructor when it has one), releases its
    // memory, then releases the storage.
    void DeleteAll()
    {
        static_assert(std::is_pointer_v<T>, "DeleteAll needs an array of pointers");
        using Record = std::remove_cv_t<std::remove_pointer_t<T>>;
        for (int32_t i = 0; i < m_count; ++i) {
            Record* record = const_cast<Record*>(m_data[i]);
            if (!record) continue;
            void* block = record;
            if constexpr (std::is_polymorphic_v<Record>) block = dynamic_cast<void*>(record);
            std::destroy_at(record);
            MemRelease(block);
        }
        Free();
    }

    // The same for arrays of pointers to polymorphic objects.
    void DeleteAndClear() { DeleteAll(); }

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    T* m_data = nullptr;
};

} // namespace Tessarine::fbx

#pragma once

// Growable arrays of plain values (or pointers) and arrays of owned objects
// whose element handling a subclass supplies. Storage comes from the host's
// memory hooks; running out of memory answers false (or null) and leaves
// the array with its old storage or none. Operations a class does not
// support report a failure and answer 0.

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Tessarine::c4dfile
{

class TransArray;

// The source name the arrays' failure reports carry.
inline constexpr const char* kObjectArraysSource = "private_ge_mtools";

// The growth step of the object arrays' pointer storage.
inline constexpr int32_t kObjectArrayGrowth = 20;

template <typename T> class CDynArray
{
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

public:
    CDynArray() = default;
    CDynArray(const CDynArray&) = delete;
    CDynArray& operator=(const CDynArray&) = delete;
    virtual ~CDynArray() { Free(); }

    // Frees the storage; count, capacity and fill value 0.
    virtual void Free()
    {
        HostFree(m_data);
        m_count = 0;
        m_capacity = 0;
        m_fill = nullptr;
    }
    // Exchanges every field with the other array.
    virtual void Swap(CDynArray& other)
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_fill, other.m_fill);
        std::swap(m_spare, other.m_spare);
    }
    // Two operations this array does not support.
    virtual int32_t Unsupported4(void*, void*, void*, void*)
    {
        ReportFailure(1120, kObjectArraysSource);
        return 0;
    }
    virtual int32_t Unsupported3(void*, void*, void*)
    {
        ReportFailure(1127, kObjectArraysSource);
        return 0;
    }

    // Room for exactly n elements, the contents discarded (zero-filled when
    // asked); count 0 afterwards. n 0 succeeds at once; negative n fails.
    bool MakeRoom(int32_t n, bool clear)
    {
        if (n == 0) return true;
        if (n < 0) return false;
        if (m_capacity < n) {
            HostFree(m_data);
            m_count = 0;
            m_capacity = 0;
            void* block = clear ? HostAllocClear(int64_t(n) * int64_t(sizeof(T))) : HostAlloc(int64_t(n) * int64_t(sizeof(T)));
            if (block == nullptr) return false;
            m_data = static_cast<T*>(block);
            m_capacity = n;
        } else if (clear) {
            std::memset(static_cast<void*>(m_data), 0, size_t(n) * sizeof(T));
        }
        m_count = 0;
        return true;
    }
    // Room for `growth` more elements: nothing while there is room, else the
    // storage grows by max(minimum, growth), the new slots zero (or the
    // fill value).
    bool Grow(int32_t growth, int32_t minimum = 0)
    {
        if (growth < 0) return false;
        if (int64_t(m_capacity) >= int64_t(m_count) + growth) return true;
        const int32_t step = growth > minimum ? growth : minimum;
        const int64_t capacity = int64_t(m_count) + step;
        if (capacity > INT32_MAX) return false;
        auto* block = static_cast<T*>(HostAllocClear(capacity * int64_t(sizeof(T))));
        if (block == nullptr) return false;
        if (m_data != nullptr && m_capacity > 0)
            std::memcpy(static_cast<void*>(block), m_data, size_t(m_capacity) * sizeof(T));
        HostFree(m_data);
        m_data = block;
        m_capacity = int32_t(capacity);
        if (m_fill != nullptr)
            for (int32_t i = m_count; i < m_capacity; ++i) m_data[i] = *m_fill;
        return true;
    }
    // Appends, growing by `growth` when full.
    bool Append(const T& value, int32_t growth = kObjectArrayGrowth)
    {
        if (m_count == m_capacity && !Grow(growth)) return false;
        m_data[m_count++] = value;
        return true;
    }
    // Sets the count within the capacity (values of new slots as stored).
    bool SetCount(int32_t count)
    {
        if (count < 0 || count > m_capacity) return false;
        m_count = count;
        return true;
    }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    T* GetData() const { return m_data; }
    T& operator[](int32_t index) const { return m_data[index]; }
    // The value new slots get (not owned; null: zero).
    void SetFillValue(const T* fill) { m_fill = fill; }
    const T* GetFillValue() const { return m_fill; }

private:
    T* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    const T* m_fill = nullptr;
    int32_t m_spare = 0;
};

// An array of owned objects whose making, destroying, reading and writing
// a subclass supplies (the blend layer stack).
template <typename T> class CDynObjectArray
{
public:
    CDynObjectArray() = default;
    CDynObjectArray(const CDynObjectArray&) = delete;
    CDynObjectArray& operator=(const CDynObjectArray&) = delete;
    // Frees the pointer storage; the elements are not destroyed.
    virtual ~CDynObjectArray() { m_elements.Free(); }

    // Destroys every element, then frees the pointer storage.
    virtual void FreeAll()
    {
        for (int32_t i = 0; i < m_elements.GetCount(); ++i)
            if (m_elements[i] != nullptr) DestroyElement(&m_elements[i]);
        m_elements.Free();
    }
    virtual T* CreateElement() = 0;
    // Destroys *element and sets it to null.
    virtual void DestroyElement(T** element) = 0;
    // An element of a given kind.
    virtual T* CreateElementOfKind(int32_t)
    {
        ReportFailure(1235, kObjectArraysSource);
        return nullptr;
    }
    virtual bool WriteElement(HyperFile&, T*)
    {
        ReportFailure(1482, kObjectArraysSource);
        return false;
    }
    virtual bool ReadElement(HyperFile&, T*, int32_t)
    {
        ReportFailure(1489, kObjectArraysSource);
        return false;
    }

    // Takes the element over; false (element not taken) when the storage
    // cannot grow.
    bool Append(T* element)
    {
        if (m_elements.Append(element, kObjectArrayGrowth)) return true;
        ReportFailure(902, kObjectArraysSource);
        return false;
    }
    int32_t GetCount() const { return m_elements.GetCount(); }
    T* Get(int32_t index) const { return index >= 0 && index < GetCount() ? m_elements[index] : nullptr; }
    CDynArray<T*>& GetPointers() { return m_elements; }

protected:
    CDynArray<T*> m_elements;
};

// An array of owned objects with copying, comparing and the file record:
// the count, the element level, then each element.
template <typename T> class CDynamicObjectArray
{
public:
    CDynamicObjectArray() = default;
    CDynamicObjectArray(const CDynamicObjectArray&) = delete;
    CDynamicObjectArray& operator=(const CDynamicObjectArray&) = delete;
    // Frees the pointer storage; the elements are not destroyed.
    virtual ~CDynamicObjectArray() { m_elements.Free(); }

    // Makes the destination hold clones of this array's elements (null
    // pointers skipped); keep spares the destination's elements.
    virtual bool CopyTo(CDynamicObjectArray& destination, TransArray* table, bool keep) const
    {
        if (&destination == this) return true;
        if (!keep) destination.FreeAll();
        const int32_t count = m_elements.GetCount();
        if (count > 0 && !keep && !destination.m_elements.MakeRoom(count, true)) return false;
        for (int32_t i = 0; i < count; ++i) {
            T* source = m_elements[i];
            if (source == nullptr) continue;
            T* clone = destination.CloneElement(source, table);
            if (clone == nullptr) return false;
            if (!destination.m_elements.Append(clone, kObjectArrayGrowth)) {
                ReportFailure(902, kObjectArraysSource);
                destination.DestroyElement(&clone);
                return false;
            }
        }
        return true;
    }
    // Destroys every element, then frees the pointer storage.
    virtual void FreeAll()
    {
        for (int32_t i = 0; i < m_elements.GetCount(); ++i)
            if (m_elements[i] != nullptr) DestroyElement(&m_elements[i]);
        m_elements.Free();
    }
    virtual T* CreateElement() = 0;
    virtual void DestroyElement(T** element) = 0;
    virtual T* CloneElement(const T*, TransArray*) const { return nullptr; }
    virtual bool ReadElement(HyperFile&, T*, int32_t) { return false; }
    virtual bool WriteElement(HyperFile&, const T*) const { return false; }
    // True when the two elements are equal.
    virtual bool CompareElement(const T*, const T*) const { return false; }

    // The record: with reset the array is emptied first (its elements
    // destroyed); then count and element level,
    // then each element. A failing element ends the read (false) and keeps
    // the elements read before it.
    bool ReadElements(HyperFile& file, bool reset)
    {
        if (reset) FreeAll();
        int32_t count = 0;
        int32_t level = 0;
        if (!file.ReadInt32(count) || !file.ReadInt32(level) || count < 0) return false;
        for (int32_t i = 0; i < count; ++i) {
            T* element = CreateElement();
            if (element == nullptr) return false;
            if (!ReadElement(file, element, level)) {
                DestroyElement(&element);
                return false;
            }
            if (!m_elements.Append(element, kObjectArrayGrowth)) {
                ReportFailure(902, kObjectArraysSource);
                DestroyElement(&element);
                return false;
            }
        }
        return true;
    }
    bool WriteElements(HyperFile& file, int32_t level) const
    {
        if (!file.WriteInt32(m_elements.GetCount()) || !file.WriteInt32(level)) return false;
        for (int32_t i = 0; i < m_elements.GetCount(); ++i)
            if (!WriteElement(file, m_elements[i])) return false;
        return true;
    }

    // Takes the element over; false (element not taken) when the storage
    // cannot grow.
    bool Append(T* element)
    {
        if (m_elements.Append(element, kObjectArrayGrowth)) return true;
        ReportFailure(902, kObjectArraysSource);
        return false;
    }
    int32_t GetCount() const { return m_elements.GetCount(); }
    T* Get(int32_t index) const { return index >= 0 && index < GetCount() ? m_elements[index] : nullptr; }
    CDynArray<T*>& GetPointers() { return m_elements; }

protected:
    CDynArray<T*> m_elements;
};

} // namespace Tessarine::c4dfile

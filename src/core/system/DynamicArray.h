#pragma once
// The engine's growable array: items, count, capacity and a flag for a block
// supplied from outside that the array never frees. Grows to 16 elements,
// then doubles. No bounds checks: callers index items below count and set the
// count themselves (count = 0 keeps the block for reuse).

#include <cstdint>

namespace Tessarine {

template <typename T>
class DynamicArray {
public:
    DynamicArray() = default;
    ~DynamicArray()
    {
        if (!m_external) delete[] m_items;
        m_items = nullptr;
        m_external = 0;
    }

    DynamicArray(const DynamicArray&) = delete;
    DynamicArray& operator=(const DynamicArray&) = delete;

    void PushBack(const T& element)
    {
        if (m_count >= m_capacity) Reserve(m_capacity == 0 ? 16u : uint32_t(m_capacity) * 2u);
        m_items[m_count++] = element;
    }

    void Reserve(uint32_t newCapacity)
    {
        T* block = new T[newCapacity];
        const int32_t keep = int64_t(newCapacity) < m_count ? int32_t(newCapacity) : m_count;
        for (int32_t i = 0; i < keep; ++i) block[i] = m_items[i];
        if (!m_external) delete[] m_items;
        m_items = block;
        m_capacity = int32_t(newCapacity);
        m_external = 0;
        // A smaller block keeps only the elements it holds.
        if (m_count > m_capacity) m_count = m_capacity;
    }

    // Adopts a block that another owner keeps; the array never frees it.
    void SetExternal(T* block, int32_t count, int32_t capacity)
    {
        if (!m_external) delete[] m_items;
        m_items = block;
        m_count = count;
        m_capacity = capacity;
        m_external = 1;
    }

    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }

    T* GetItems() { return m_items; }
    const T* GetItems() const { return m_items; }
    int32_t GetCount() const { return m_count; }
    void SetCount(int32_t count) { m_count = count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsExternal() const { return m_external != 0; }

    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

private:
    T* m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    uint32_t m_external = 0;
};

} // namespace Tessarine

#pragma once
// A small array whose first N elements live inside the object; further ones
// go to a heap block that starts with room for N and doubles when full.
// Clear keeps the heap block for reuse.

#include <cstdint>

namespace Tessarine::Core {

template <typename T, uint32_t N>
class InlineArray {
public:
    InlineArray() = default;
    ~InlineArray() { delete[] m_heap; }

    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetHeapCapacity() const { return m_heapCapacity; }

    // Index below GetCount.
    T& operator[](uint32_t i) { return i < N ? m_local[i] : m_heap[i - N]; }
    const T& operator[](uint32_t i) const { return i < N ? m_local[i] : m_heap[i - N]; }

    void PushBack(const T& value)
    {
        if (m_count >= N) {
            const uint32_t h = m_count - N;
            if (h >= m_heapCapacity)
                Grow(m_heapCapacity ? m_heapCapacity * 2 : N);
        }
        (*this)[m_count++] = value;
    }

    // Closes the gap, keeping the order of the rest.
    void RemoveAt(uint32_t index)
    {
        if (index >= m_count)
            return;
        for (uint32_t i = index; i + 1 < m_count; ++i)
            (*this)[i] = (*this)[i + 1];
        --m_count;
    }

    void Swap(uint32_t a, uint32_t b)
    {
        const T t = (*this)[a];
        (*this)[a] = (*this)[b];
        (*this)[b] = t;
    }

    void Clear() { m_count = 0; }

private:
    void Grow(uint32_t capacity)
    {
        T* heap = new T[capacity];
        for (uint32_t i = 0; i < m_heapCapacity; ++i)
            heap[i] = m_heap[i];
        delete[] m_heap;
        m_heap = heap;
        m_heapCapacity = capacity;
    }

    // The count first: a walk that only asks for it reads one cache line.
    uint32_t m_count = 0;
    uint32_t m_heapCapacity = 0;
    T* m_heap = nullptr;
    // Left unset: only elements below the count are read, and a list made
    // on the stack for every node of a walk would otherwise clear them all.
    T m_local[N];
};

} // namespace Tessarine::Core

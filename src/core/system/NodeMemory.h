#pragma once
// Memory for the objects a frame walks by the thousand: the run-time nodes
// and the document's nodes. They are packed into 2 MiB blocks advised as
// huge pages, so that a walk over tens of thousands of nodes takes a TLB
// miss every few hundred nodes rather than one every node or two (a node
// is several kilobytes, so the general heap puts about one on each 4 KiB
// page). Sizes round up to 64 bytes (every object is line-aligned); a freed
// object's memory goes back to the list of its size and is kept for the
// process's life. Larger or more strictly aligned objects, and builds with
// a sanitizer, use the general heap. Safe to call from any thread.

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace Tessarine::Core::NodeMemory {

void* Allocate(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t));
void Free(void* memory, std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) noexcept;

// The bytes of the blocks made so far (for the tests).
std::size_t GetReservedBytes();
// The bytes of the packed objects alive now, each rounded to its lines
// (for the tests that count what a node costs; the general heap's objects
// are not counted here).
std::size_t GetLiveBytes();

// For the containers such objects keep and a frame reads (a property's
// values, a settings plan's steps), so that they lie in the same pages.
template <class T>
class Allocator {
public:
    using value_type = T;

    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(Allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { Free(memory, count * sizeof(T), alignof(T)); }

    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using Vector = std::vector<T, Allocator<T>>;

} // namespace Tessarine::Core::NodeMemory

// In a class whose objects (and subclasses') should live there.
#define TESS_NODE_MEMORY                                                                                          \
    static void* operator new(std::size_t bytes) { return ::Tessarine::Core::NodeMemory::Allocate(bytes); }       \
    static void* operator new(std::size_t bytes, std::align_val_t alignment)                                     \
    {                                                                                                             \
        return ::Tessarine::Core::NodeMemory::Allocate(bytes, std::size_t(alignment));                            \
    }                                                                                                             \
    static void operator delete(void* memory, std::size_t bytes) noexcept                                        \
    {                                                                                                             \
        ::Tessarine::Core::NodeMemory::Free(memory, bytes);                                                      \
    }                                                                                                             \
    static void operator delete(void* memory, std::size_t bytes, std::align_val_t alignment) noexcept            \
    {                                                                                                             \
        ::Tessarine::Core::NodeMemory::Free(memory, bytes, std::size_t(alignment));                              \
    }

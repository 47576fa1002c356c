#pragma once
// The pages of large arrays: made resident at once before they are written,
// and handed back to the system, while still allocated, as a reader walks
// them.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Tessarine::Platform::Os {

constexpr size_t kHugePageBytes = size_t(2) << 20;

// Backs `bytes` from `memory` (both whole huge pages) with huge pages where
// the system offers them and fills them at once, rather than faulting them
// in a page at a time as they are first written; the kernel's zeroing of a
// large range is shared among up to four threads. An advice only: ignored
// where the system lacks it, and a quit request leaves the rest to the
// first touch.
void PopulateHugePages(void* memory, size_t bytes);
// Only the first half of that: huge pages where the system offers them,
// faulted in by whoever writes them first (the threads that fill their own
// parts of the range).
void AdviseHugePages(void* memory, size_t bytes);
// The same for the whole huge pages inside a fresh allocation of 4 MiB or
// more (smaller ones are left alone).
void PrepareFreshMemory(void* memory, size_t bytes);
// Only the advice of that: the whole huge pages inside a fresh allocation
// of 4 MiB or more are faulted in by their first writers.
void AdviseFreshMemory(void* memory, size_t bytes);
// Reserves room for count elements and, when that takes a fresh
// allocation, readies it with prepare (one of the two above).
template <typename Vector>
void ReserveReadied(Vector& vector, size_t count, void (*prepare)(void*, size_t))
{
    const bool fresh = vector.capacity() < count;
    vector.reserve(count);
    if (fresh) prepare(vector.data(), vector.capacity() * sizeof(*vector.data()));
}
// Reserves room for count elements and prepares it as above.
template <typename Vector>
void ReserveFresh(Vector& vector, size_t count)
{
    ReserveReadied(vector, count, PrepareFreshMemory);
}
// The same, then resized to count.
template <typename Vector>
void ResizeFresh(Vector& vector, size_t count)
{
    ReserveFresh(vector, count);
    vector.resize(count);
}

// Reserves room for count elements and advises it as above: for an array
// whose ranges are each written first by their own thread, so that each
// thread's pages are cleared by that thread just before it writes them.
template <typename Vector>
void ReserveForWriters(Vector& vector, size_t count)
{
    ReserveReadied(vector, count, AdviseFreshMemory);
}

// An allocator for arrays whose sizer writes every element itself: an
// element made without a value is default-initialised (a trivial one left
// as the memory holds it) rather than zeroed, so that a resize neither
// writes the whole range once more on one thread nor faults its fresh pages
// in ahead of the writers.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() noexcept = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this), at,
                                                             std::forward<Args>(args)...);
    }
};

// Gives the whole pages of [data, data + readBytes) from data +
// returnedBytes on back to the system and answers the offset up to which
// the range is given back (returnedBytes when no whole page is new). For a
// source array read once, front to back, whose owner frees it once the
// reader is done: the pages behind the reader need not stay resident beside
// what it makes. The values given back read as zeros afterwards. Readers of
// separate parts of one array may each give back their own part: a page
// that two parts share is left to neither.
size_t ReturnReadPages(const void* data, size_t readBytes, size_t returnedBytes);

} // namespace Tessarine::Platform::Os

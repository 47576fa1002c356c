#pragma once
// The pages of large arrays: made resident at once before they are written,
// and handed back to the system, while still allocated, as a reader walks
// them.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tessarine::Platform::Os {

// The unit (a huge page's size) in which fresh ranges are filled ahead and
// large blocks aligned.
constexpr size_t kHugePageBytes = size_t(2) << 20;

// What a fresh range's first readers may find in the units it takes.
enum class FreshBytes {
    Zeros,       // zeros, as fresh pages hold
    Overwritten, // anything: every byte is written before it is read, so a
                 // unit taken keeps what its last owner left there
};

// Fills `bytes` from `memory` (both whole units) with fresh pages at once,
// rather than faulting them in a page at a time as they are first written;
// the kernel's zeroing of a large range is shared among up to four threads.
// A unit that holds no page yet takes a unit of pages kept from an earlier
// give-back (ReturnReadPages) where one is kept: its pages are moved in and
// zeroed, so the range reads as fresh either way, at a fraction of the
// kernel's cost of fresh pages. No other thread may write the range
// meanwhile (a unit moved in replaces what the range's unit held). An
// advice only: ignored where the system lacks it, and a quit request
// leaves the rest to the first touch.
void PopulatePages(void* memory, size_t bytes, FreshBytes content = FreshBytes::Zeros);
// Only the first half of that: kept units moved into the whole units of
// [memory, memory + bytes) that hold no page yet, while any are kept; the
// rest is left to its writers' first touch (a store whose writers fault in
// their own parts side by side, or that is written only in part).
void TakeKeptPages(void* memory, size_t bytes, FreshBytes content);
// Who writes a fresh allocation while it is prepared.
enum class FreshWriters {
    After,  // nobody until the preparing is done: kept pages may be moved in
    Beside, // a writer already is (from the block's start): filled only
};
// The same for the whole units inside a fresh allocation of 4 MiB or more
// (smaller ones are left alone).
void PrepareFreshMemory(void* memory, size_t bytes, FreshWriters writers = FreshWriters::After,
                        FreshBytes content = FreshBytes::Zeros);
// TakeKeptPages for the whole units inside a fresh allocation of 4 MiB or
// more.
void TakeKeptPagesInside(void* memory, size_t bytes, FreshBytes content);
// Reserves room for count elements and, when that takes a fresh
// allocation, prepares it as above.
template <typename Vector>
void ReserveFresh(Vector& vector, size_t count)
{
    const bool fresh = vector.capacity() < count;
    vector.reserve(count);
    // Room past the size is made into elements (written) before it is read.
    if (fresh)
        PrepareFreshMemory(vector.data(), vector.capacity() * sizeof(*vector.data()), FreshWriters::After,
                           FreshBytes::Overwritten);
}
// The same, then resized to count.
template <typename Vector>
void ResizeFresh(Vector& vector, size_t count)
{
    ReserveFresh(vector, count);
    vector.resize(count);
}

// A check that no element made without a value is read before its maker
// writes it: while the byte is set (0 for none), every block the allocator
// below hands out is filled with it first, so that a field left unwritten
// reads that pattern instead of the zeros fresh pages happen to hold.
void SetUnwrittenFill(unsigned char byte);
unsigned char GetUnwrittenFill();

// An allocator for arrays whose sizer writes every element itself: an
// element made without a value is default-initialised (a trivial one left
// as the memory holds it) rather than zeroed, so that a resize neither
// writes the whole range once more on one thread nor faults its fresh pages
// in ahead of the writers. A large block takes the kept units it can (its
// writers overwrite them as they would fresh pages) and leaves the rest to
// its writers' faults.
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
    T* allocate(size_t count)
    {
        T* block = std::allocator<T>::allocate(count);
        TakeKeptPagesInside(block, count * sizeof(T), FreshBytes::Overwritten);
        if (const unsigned char fill = GetUnwrittenFill())
            std::memset(static_cast<void*>(block), fill, count * sizeof(T));
        return block;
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

// An array sized without zeroing, its every element written by its sizer.
template <typename T>
using UnzeroedVector = std::vector<T, DefaultInitAllocator<T>>;

// Gives the whole pages of [data, data + readBytes) from data +
// returnedBytes on back to the system and answers the offset up to which
// the range is given back (returnedBytes when no whole page is new). For a
// source array read once, front to back, whose owner frees it once the
// reader is done: the pages behind the reader need not stay resident beside
// what it makes. The values given back read as zeros afterwards. Readers of
// separate parts of one array may each give back their own part: a page
// that two parts share is left to neither. The range must be the C
// allocator's memory or a private anonymous mapping. Whole units wholly
// resident are kept (up to kKeptPageBytes, outside a teardown's batch) for
// the next fresh range to take (PopulatePages) rather than freed, as a load
// gives back its sources while it fills fresh stores of the same sizes.
size_t ReturnReadPages(const void* data, size_t readBytes, size_t returnedBytes);

// The most the kept pages hold at once. A load of ten million triangles
// meets half of this and gives back pages that its later stores would have
// taken; a bound twice this one keeps no more for them.
constexpr size_t kKeptPageBytes = size_t(1024) << 20;
// The bytes of the pages kept now; ReleaseKeptPages gives them back to the
// system (a batch's opening does too) and answers how many it gave.
// TakenPageBytes: all that fresh ranges took of them so far. Nothing is kept
// with TESS_TEST_KEPT_PAGES=0 in the environment (tests only: the same run
// over fresh pages alone).
size_t KeptPageBytes();
size_t ReleaseKeptPages();
size_t TakenPageBytes();
// The same on the releasing thread (DeferredRelease), for a load that is
// done: its last fresh stores are made, so what is still kept would only
// sit in the process.
void ReleaseKeptPagesLater();

// Blocks freed while a batch is open (a teardown's): their pages are given
// back in pieces by three threads as the blocks come, beside the rest of
// the teardown, and the blocks released once the batch closes; the
// process's exit then finds little left to free, where the kernel frees a
// large heap's pages on one thread. Blocks freed on other threads, or with
// no batch open, are handled at once. Batches may
// nest: the outermost one's close does the work. Open and close a batch on
// the thread that frees the blocks; no block may be read once it is handed
// over.
class PageReturnBatch {
public:
    PageReturnBatch();
    ~PageReturnBatch() { Close(); }
    PageReturnBatch(const PageReturnBatch&) = delete;
    PageReturnBatch& operator=(const PageReturnBatch&) = delete;

    struct Returned {
        size_t blocks = 0;
        size_t bytes = 0;
    };
    // Closes the batch now (the destructor then does nothing) and answers
    // what it gave back: nothing from an inner batch, whose blocks wait for
    // the outermost one's close.
    Returned Close();

private:
    bool m_open = true;
};

// Blocks smaller than this are never held by a batch (handled at once):
// holding them costs more than it saves the exit.
constexpr size_t kPageReturnMinBytes = size_t(1) << 20;

// When a block's pages are given back: at once, or only with a batch open
// (a store that any owner may drop in the middle of a run, whose pages the
// heap had better keep for what is made next, unless the process is ending).
enum class PageReturn { AtOnce, WithBatch };

// Gives back the whole pages of [block, block + bytes) and then calls
// release(holder): with a batch open (and bytes of kPageReturnMinBytes or
// more) when it closes, else here (with PageReturn::WithBatch, released
// with its pages kept). `holder` owns the block (it may be the block
// itself).
void FreeBlockWithPages(const void* block, size_t bytes, void* holder, void (*release)(void*),
                        PageReturn when = PageReturn::AtOnce);
// A block of bytes made with new[] (null is let be), its pages given back
// with a batch's.
inline void DeleteBytesWithPages(unsigned char* block, size_t bytes)
{
    if (block)
        FreeBlockWithPages(block, bytes, block, [](void* b) { delete[] static_cast<unsigned char*>(b); },
                           PageReturn::WithBatch);
}

// Frees a vector of plain records, the whole pages of its memory given back
// to the system first: a large block the C allocator carved from a freed
// part of its heap, rather than mapped afresh, stays resident in the heap
// once freed, beside whatever is made next.
template <typename Vector>
void FreeWithPages(Vector& vector, PageReturn when = PageReturn::AtOnce)
{
    static_assert(std::is_trivially_destructible_v<typename Vector::value_type>, "records read by no destructor");
    const size_t bytes = vector.capacity() * sizeof(typename Vector::value_type);
    if (bytes < kPageReturnMinBytes) {
        if (when == PageReturn::AtOnce) ReturnReadPages(vector.data(), bytes, 0);
        Vector().swap(vector);
        return;
    }
    Vector* held = nullptr;
    try {
        held = new Vector(std::move(vector));
    } catch (...) {
        if (when == PageReturn::AtOnce) ReturnReadPages(vector.data(), bytes, 0);
        Vector().swap(vector);
        return;
    }
    Vector().swap(vector);
    FreeBlockWithPages(held->data(), bytes, held, [](void* h) { delete static_cast<Vector*>(h); }, when);
}

} // namespace Tessarine::Platform::Os

#include "sdk/fbx/core/FbxMemory.h"

#include "platform/os/DeferredRelease.h"
#include "platform/os/MemoryPages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

namespace {

FbxAllocateHandler gAllocate = &MemDefaultAllocate;
FbxAllocateZeroedHandler gAllocateZeroed = &MemDefaultAllocateZeroed;
FbxReallocateHandler gReallocate = &MemDefaultReallocate;
FbxReleaseHandler gRelease = &MemDefaultRelease;

} // namespace

namespace {

// Large blocks are mappings of their own, taken from the system and given back to it whole when released: the C
// allocator would serve them from its heap once it has seen large blocks freed (its mapping threshold rises to the
// largest freed), and a heap keeps what a read freed in the middle of it resident for the next. A mapped block
// starts kMappedOffset bytes into its first page, an offset that marks it for the look-up below (a heap block at
// that offset is looked up and not found).
constexpr size_t kMappedOffset = 64;
constexpr uintptr_t kPageMask = 4095;

class MappedBlocks {
public:
    // A block of `bytes` bytes in a mapping of its own; null when the system gives none.
    void* Map(size_t bytes)
    {
        size_t length = 0;
        if (__builtin_add_overflow(bytes, kMappedOffset + kPageMask, &length)) return nullptr;
        length &= ~size_t(kPageMask);
        void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) return nullptr;
        void* block = static_cast<uint8_t*>(mapping) + kMappedOffset;
        if (!Register(block, length)) {
            munmap(mapping, length);
            return nullptr;
        }
        return block;
    }

    // The mapping's length when the block is one of them, else 0.
    size_t Length(const void* block)
    {
        if (block == nullptr || (reinterpret_cast<uintptr_t>(block) & kPageMask) != kMappedOffset) return 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_lengths.find(block);
        return found == m_lengths.end() ? 0 : found->second;
    }

    // The block resized (moved when it must): null, with the block as it was, when the system refuses.
    void* Remap(void* block, size_t length, size_t bytes)
    {
        size_t wanted = 0;
        if (__builtin_add_overflow(bytes, kMappedOffset + kPageMask, &wanted)) return nullptr;
        wanted &= ~size_t(kPageMask);
        if (wanted == length) return block;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Room for the moved block's entry first: the remap itself cannot be taken back.
        try {
            m_lengths.reserve(m_lengths.size() + 1);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        void* mapping = static_cast<uint8_t*>(block) - kMappedOffset;
        void* moved = mremap(mapping, length, wanted, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) return nullptr;
        void* result = static_cast<uint8_t*>(moved) + kMappedOffset;
        m_lengths.erase(block);
        m_lengths.emplace(result, wanted);
        return result;
    }

    void Unmap(void* block)
    {
        size_t length = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_lengths.find(block);
            if (found == m_lengths.end()) return;
            length = found->second;
            m_lengths.erase(found);
        }
        // The mapping's resident pages are kept for the next fresh store where
        // there is room (a read's blocks go while the reader fills its own).
        void* mapping = static_cast<uint8_t*>(block) - kMappedOffset;
        Platform::Os::ReturnReadPages(mapping, length, 0);
        munmap(mapping, length);
    }

private:
    bool Register(void* block, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            m_lengths.emplace(block, length);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::mutex m_mutex;
    std::unordered_map<const void*, size_t> m_lengths;
};

// Never destroyed: blocks may be released while the process exits.
MappedBlocks& TheMappedBlocks()
{
    static MappedBlocks* blocks = new MappedBlocks;
    return *blocks;
}

} // namespace

struct MemPagesAhead::Shared {
    uint8_t* begin = nullptr;
    size_t steps = 0;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

namespace {
// The pages handed over a call: 4 MiB, so that a stop is heeded within a moment.
constexpr size_t kPagesAheadStep = size_t{4} << 20;
} // namespace

MemPagesAhead::MemPagesAhead(void* block, size_t byteCount, int threads)
{
    if (block == nullptr || byteCount < kMemLargeBlock || threads < 1) return;
    // Whole system pages only: those at either end may hold other data.
    const uintptr_t page = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + byteCount) & ~(page - 1);
    if (end <= begin) return;
    mShared = new (std::nothrow) Shared;
    if (mShared == nullptr) return;
    mShared->begin = reinterpret_cast<uint8_t*>(begin);
    const size_t bytes = end - begin;
    mShared->steps = (bytes + kPagesAheadStep - 1) / kPagesAheadStep;
    Shared* shared = mShared;
    const auto work = [shared, bytes] {
#ifndef MADV_POPULATE_WRITE
        constexpr int MADV_POPULATE_WRITE = 23;
#endif
        for (;;) {
            if (shared->stop.load(std::memory_order_relaxed)) return;
            const size_t step = shared->next.fetch_add(1, std::memory_order_relaxed);
            if (step >= shared->steps) return;
            const size_t from = step * kPagesAheadStep;
            const size_t length = std::min(kPagesAheadStep, bytes - from);
            // A system without the request (before Linux 5.14) refuses it: the writer meets the pages itself.
            if (madvise(shared->begin + from, length, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
                shared->stop.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    for (int n = 0; n < threads && static_cast<size_t>(n) < mShared->steps; ++n) {
        try {
            mShared->threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads: the writer meets the rest of the pages itself
        }
    }
}

MemPagesAhead::~MemPagesAhead()
{
    if (mShared == nullptr) return;
    mShared->stop.store(true, std::memory_order_relaxed);
    for (std::thread& thread : mShared->threads) thread.join();
    delete mShared;
}

void* MemDefaultAllocate(size_t byteCount)
{
    void* block = byteCount >= kMemLargeBlock ? TheMappedBlocks().Map(byteCount) : nullptr;
    if (block == nullptr) block = std::malloc(byteCount);
    return block;
}
void* MemDefaultAllocateZeroed(size_t elementCount, size_t elementSize)
{
    size_t bytes = 0;
    const bool overflow = __builtin_mul_overflow(elementCount, elementSize, &bytes);
    // A fresh mapping reads as zeros.
    void* block = !overflow && bytes >= kMemLargeBlock ? TheMappedBlocks().Map(bytes) : nullptr;
    if (block == nullptr) block = std::calloc(elementCount, elementSize);
    return block;
}
void* MemDefaultReallocate(void* block, size_t byteCount)
{
    MappedBlocks& mapped = TheMappedBlocks();
    void* moved = nullptr;
    if (const size_t length = mapped.Length(block)) {
        moved = mapped.Remap(block, length, byteCount);
    } else if (byteCount >= kMemLargeBlock) {
        // A large first block is a mapping of its own, as an allocation is; a heap block grown large moves into one.
        moved = mapped.Map(byteCount);
        if (moved != nullptr && block != nullptr) {
            const size_t kept = malloc_usable_size(block);
            std::memcpy(moved, block, kept < byteCount ? kept : byteCount);
            std::free(block);
        } else if (moved == nullptr) {
            moved = std::realloc(block, byteCount);
        }
    } else {
        moved = std::realloc(block, byteCount);
    }
    return moved;
}
void MemDefaultRelease(void* block)
{
    if (block == nullptr) return;
    if (TheMappedBlocks().Length(block) != 0) {
        Platform::ReleaseLater(block, [](void* large) { TheMappedBlocks().Unmap(large); });
        return;
    }
    if (malloc_usable_size(block) >= Platform::kDeferredReleaseSize) {
        Platform::ReleaseLater(block, [](void* large) { std::free(large); });
        return;
    }
    std::free(block);
}

void MemOutOfMemory(size_t byteCount)
{
    std::fprintf(stderr, "FBX: out of memory allocating %zu bytes\n", byteCount);
    std::fflush(stderr);
    std::abort();
}

void* MemAllocate(size_t byteCount)
{
    void* block = gAllocate ? gAllocate(byteCount) : std::malloc(byteCount);
    // A zero-byte request may legitimately answer null from malloc; callers
    // still get a block they can release.
    if (!block && byteCount == 0) block = gAllocate ? gAllocate(1) : std::malloc(1);
    if (!block) MemOutOfMemory(byteCount);
    return block;
}

void* MemAllocateZeroed(size_t elementCount, size_t elementSize)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(elementCount, elementSize, &bytes)) MemOutOfMemory(SIZE_MAX);
    void* block = gAllocateZeroed ? gAllocateZeroed(elementCount, elementSize) : std::calloc(elementCount, elementSize);
    if (!block && bytes == 0) block = gAllocateZeroed ? gAllocateZeroed(1, 1) : std::calloc(1, 1);
    if (!block) MemOutOfMemory(bytes);
    return block;
}

MemBytes MemTryAllocateBytes(size_t byteCount)
{
    // A block even for no bytes, as MemAllocate gives.
    if (byteCount == 0) byteCount = 1;
    return MemBytes(static_cast<uint8_t*>(gAllocate ? gAllocate(byteCount) : std::malloc(byteCount)));
}

void* MemReallocate(void* block, size_t byteCount)
{
    return gReallocate ? gReallocate(block, byteCount) : std::realloc(block, byteCount);
}

void* MemReallocateArray(void* block, size_t count, size_t elementSize)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, elementSize, &bytes)) return nullptr;
    return MemReallocate(block, bytes);
}

void MemRelease(void* block)
{
    if (gRelease) {
        gRelease(block);
    } else {
        std::free(block);
    }
}

char* MemDuplicateChars(const char* chars)
{
    if (!chars) return nullptr;
    const size_t size = std::strlen(chars) + 1;
    auto* copy = static_cast<char*>(MemAllocate(size));
    std::memcpy(copy, chars, size);
    return copy;
}

char16_t* MemDuplicateWideChars(const char16_t* chars)
{
    if (!chars) return nullptr;
    size_t length = 0;
    while (chars[length]) ++length;
    // length + 1 code units of 2 bytes: no overflow is possible for a string
    // that already sits in memory.
    const size_t bytes = (length + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(MemAllocate(bytes));
    std::memcpy(copy, chars, bytes);
    return copy;
}

void MemSetAllocateHandler(FbxAllocateHandler handler) { gAllocate = handler; }
void MemSetAllocateZeroedHandler(FbxAllocateZeroedHandler handler) { gAllocateZeroed = handler; }
void MemSetReallocateHandler(FbxReallocateHandler handler) { gReallocate = handler; }
void MemSetReleaseHandler(FbxReleaseHandler handler) { gRelease = handler; }

FbxAllocateHandler MemGetAllocateHandler() { return gAllocate; }
FbxAllocateZeroedHandler MemGetAllocateZeroedHandler() { return gAllocateZeroed; }
FbxReallocateHandler MemGetReallocateHandler() { return gReallocate; }
FbxReleaseHandler MemGetReleaseHandler() { return gRelease; }

FbxAllocateHandler MemGetDefaultAllocateHandler() { return &MemDefaultAllocate; }
FbxAllocateZeroedHandler MemGetDefaultAllocateZeroedHandler() { return &MemDefaultAllocateZeroed; }
FbxReallocateHandler MemGetDefaultReallocateHandler() { return &MemDefaultReallocate; }
FbxReleaseHandler MemGetDefaultReleaseHandler() { return &MemDefaultRelease; }

} // namespace Tessarine::fbx

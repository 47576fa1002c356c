#include "core/system/NodeMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESS_NODE_MEMORY_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESS_NODE_MEMORY_PLAIN 1
#endif
#endif

namespace Tessarine::Core::NodeMemory {

namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kBlock = std::size_t(2) << 20;
// Objects up to this size are packed; a "Null" is about 6 KiB.
constexpr std::size_t kLargest = 32 * 1024;
constexpr std::size_t kClasses = kLargest / kLine;

struct FreeSlot {
    FreeSlot* next;
};

// Each block's objects begin a different number of lines into it. Blocks
// are 2 MiB-aligned and a document's nodes repeat the same sequence of
// sizes, so without the shift the same objects of every block would sit at
// the same offsets and compete for the same sets of every cache indexed by
// the bits below 2 MiB (the second-level cache, and the last level's sets
// within a slice). The shift's lines are not lost: they serve smaller
// requests, as the end of a block does.
constexpr std::size_t kColours = 251; // lines; prime, so that no size repeats its phase
constexpr std::size_t kColourStep = 97;

struct Arena {
    std::mutex lock;
    FreeSlot* free[kClasses] = {};
    char* next = nullptr; // the rest of the newest block
    char* end = nullptr;
    std::size_t reserved = 0;
    std::size_t blocks = 0;
    std::size_t live = 0;
};

// Hands the lines [next, end) to the free lists, largest slots first.
void ReleaseSpan(Arena& arena, char* next, char* end)
{
    while (std::size_t(end - next) >= kLine) {
        const std::size_t left = std::min<std::size_t>(std::size_t(end - next), kLargest);
        const std::size_t lc = left / kLine - 1;
        auto* slot = reinterpret_cast<FreeSlot*>(next);
        slot->next = arena.free[lc];
        arena.free[lc] = slot;
        next += (lc + 1) * kLine;
    }
}

// A block of its own mapping, aligned to its size: what the mapping holds
// beyond the block is given back at once, and the general heap neither
// holds the block nor counts it among its own.
void* MapBlock()
{
    const std::size_t span = 2 * kBlock;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kBlock - 1) & ~std::uintptr_t(kBlock - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + kBlock) ::munmap(reinterpret_cast<void*>(aligned + kBlock), end - (aligned + kBlock));
    return reinterpret_cast<void*>(aligned);
}

Arena& TheArena()
{
    // Never destroyed: objects may be freed during the process's exit.
    static Arena* arena = new Arena;
    return *arena;
}

bool Packed(std::size_t bytes, std::size_t alignment)
{
#ifdef TESS_NODE_MEMORY_PLAIN
    (void)bytes;
    (void)alignment;
    return false;
#else
    return bytes > 0 && bytes <= kLargest && alignment <= kLine;
#endif
}

std::size_t ClassOf(std::size_t bytes) { return (bytes + kLine - 1) / kLine - 1; }

} // namespace

void* Allocate(std::size_t bytes, std::size_t alignment)
{
    if (!Packed(bytes, alignment)) {
        if (alignment > alignof(std::max_align_t)) return ::operator new(bytes, std::align_val_t(alignment));
        return ::operator new(bytes);
    }
    const std::size_t c = ClassOf(bytes);
    const std::size_t rounded = (c + 1) * kLine;
    Arena& arena = TheArena();
    const std::lock_guard<std::mutex> guard(arena.lock);
    arena.live += rounded;
    if (FreeSlot* slot = arena.free[c]) {
        arena.free[c] = slot->next;
        return slot;
    }
    if (std::size_t(arena.end - arena.next) < rounded) {
        // What is left of the block serves smaller requests later.
        ReleaseSpan(arena, arena.next, arena.end);
        void* block = MapBlock();
#ifdef MADV_HUGEPAGE
        ::madvise(block, kBlock, MADV_HUGEPAGE);
#endif
        char* start = static_cast<char*>(block);
        const std::size_t shift = (arena.blocks * kColourStep) % kColours * kLine;
        ++arena.blocks;
        ReleaseSpan(arena, start, start + shift);
        arena.next = start + shift;
        arena.end = start + kBlock;
        arena.reserved += kBlock;
    }
    void* memory = arena.next;
    arena.next += rounded;
    return memory;
}

void Free(void* memory, std::size_t bytes, std::size_t alignment) noexcept
{
    if (!memory) return;
    if (!Packed(bytes, alignment)) {
        if (alignment > alignof(std::max_align_t))
            ::operator delete(memory, std::align_val_t(alignment));
        else
            ::operator delete(memory);
        return;
    }
    const std::size_t c = ClassOf(bytes);
    Arena& arena = TheArena();
    const std::lock_guard<std::mutex> guard(arena.lock);
    arena.live -= (c + 1) * kLine;
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = arena.free[c];
    arena.free[c] = slot;
}

std::size_t GetReservedBytes()
{
    Arena& arena = TheArena();
    const std::lock_guard<std::mutex> guard(arena.lock);
    return arena.reserved;
}

std::size_t GetLiveBytes()
{
    Arena& arena = TheArena();
    const std::lock_guard<std::mutex> guard(arena.lock);
    return arena.live;
}

} // namespace Tessarine::Core::NodeMemory

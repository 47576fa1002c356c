#include "sdk/fbx/core/FbxObjectPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

namespace {

constexpr size_t kRegionBytes = size_t(2) << 20;
constexpr size_t kSlotAlignment = 64;
constexpr size_t kLargestPooled = 4096;
constexpr size_t kClassCount = kLargestPooled / kSlotAlignment;

struct Region {
    char* base = nullptr;
    size_t slotBytes = 0;
    size_t used = 0;          // slots handed out and not released
    size_t bumped = 0;        // bytes of the region ever handed out (from the start)
    void* freeList = nullptr; // released slots (each holds the next)
    bool listed = false;      // in its size class's list of regions with room
};

struct Pool {
    std::mutex lock;
    std::unordered_map<uintptr_t, Region*> regions; // by base address
    std::vector<Region*> withRoom[kClassCount + 1];
    size_t regionsAlive[kClassCount + 1] = {};
    size_t bytesInUse = 0;
};

Pool& ThePool()
{
    static Pool* pool = new Pool(); // lives for the process: objects may end during static destruction
    return *pool;
}

// Under the address sanitizer every object keeps its own heap block, so that a use after its end is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

bool DefaultHeap()
{
    return kPooling && MemGetAllocateHandler() == MemGetDefaultAllocateHandler()
           && MemGetReleaseHandler() == MemGetDefaultReleaseHandler();
}

// A new region aligned on its size (so that a block finds its region by masking), or null. Only a region made while
// another of its size is full is advised for huge pages: a huge page is backed whole at its first touch, so a region
// advised for the few objects of a small scene would hold 2 MB for a few kilobytes of them.
Region* NewRegion(size_t slotBytes, bool hugePages)
{
    void* mapped = mmap(nullptr, kRegionBytes * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kRegionBytes - 1) & ~(kRegionBytes - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = start + kRegionBytes * 2;
    if (end > aligned + kRegionBytes)
        munmap(reinterpret_cast<void*>(aligned + kRegionBytes), end - aligned - kRegionBytes);
    if (hugePages) madvise(reinterpret_cast<void*>(aligned), kRegionBytes, MADV_HUGEPAGE);
    Region* region = new Region();
    region->base = reinterpret_cast<char*>(aligned);
    region->slotBytes = slotBytes;
    return region;
}

} // namespace

void* ObjectBlockAllocate(size_t byteCount)
{
    if (byteCount == 0 || byteCount > kLargestPooled || !DefaultHeap()) return MemAllocate(byteCount);
    const size_t slotClass = (byteCount + kSlotAlignment - 1) / kSlotAlignment;
    const size_t slotBytes = slotClass * kSlotAlignment;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    std::vector<Region*>& room = pool.withRoom[slotClass];
    if (room.empty()) {
        Region* region = NewRegion(slotBytes, pool.regionsAlive[slotClass] > 0);
        if (region == nullptr) return MemAllocate(byteCount);
        ++pool.regionsAlive[slotClass];
        pool.regions.emplace(reinterpret_cast<uintptr_t>(region->base), region);
        region->listed = true;
        room.push_back(region);
    }
    Region* region = room.back();
    void* block = nullptr;
    if (region->freeList != nullptr) {
        block = region->freeList;
        region->freeList = *static_cast<void**>(block);
    } else {
        block = region->base + region->bumped;
        region->bumped += slotBytes;
    }
    ++region->used;
    pool.bytesInUse += slotBytes;
    if (region->freeList == nullptr && region->bumped + slotBytes > kRegionBytes) {
        room.pop_back();
        region->listed = false;
    }
    return block;
}

void ObjectBlockRelease(void* block)
{
    if (block == nullptr) return;
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        const uintptr_t base = reinterpret_cast<uintptr_t>(block) & ~(kRegionBytes - 1);
        auto found = pool.regions.find(base);
        if (found != pool.regions.end()) {
            Region* region = found->second;
            *static_cast<void**>(block) = region->freeList;
            region->freeList = block;
            --region->used;
            pool.bytesInUse -= region->slotBytes;
            std::vector<Region*>& room = pool.withRoom[region->slotBytes / kSlotAlignment];
            if (region->used == 0) {
                if (region->listed) {
                    for (size_t i = 0; i < room.size(); ++i) {
                        if (room[i] == region) {
                            room.erase(room.begin() + static_cast<std::ptrdiff_t>(i));
                            break;
                        }
                    }
                }
                munmap(region->base, kRegionBytes);
                --pool.regionsAlive[region->slotBytes / kSlotAlignment];
                pool.regions.erase(found);
                delete region;
            } else if (!region->listed) {
                region->listed = true;
                room.insert(room.begin(), region);
            }
            return;
        }
    }
    MemRelease(block);
}

size_t ObjectBlockBytesInUse()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.bytesInUse;
}

} // namespace Tessarine::fbx

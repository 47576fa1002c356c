#pragma once

// FbxFixedItemPool: storage for many items of one fixed size, carved from
// large blocks taken from the library's heap.
//
// Allocate hands out a freed item first, else the next unused slot of the
// newest block, else the first slot of a new block. Free gives an item back
// for reuse; an address that is not an item of this pool is refused. Destroy
// (and the destructor) give every block back at once, so a user that frees
// nothing but the whole pool pays one heap call per block. Blocks are kept in
// address order so that an item's block is found by binary search.
//
// Not thread-safe: one pool serves one owner on one thread.

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

class FbxFixedItemPool {
public:
    static constexpr size_t kDefaultBlockSize = 1048576;

    // itemSize is raised to at least the size of a pointer (a freed item
    // holds the link to the next freed one) and rounded up to the pointer
    // alignment; blockSize is raised to hold at least one item.
    explicit FbxFixedItemPool(size_t itemSize, size_t blockSize = kDefaultBlockSize);
    ~FbxFixedItemPool();

    FbxFixedItemPool(const FbxFixedItemPool&) = delete;
    FbxFixedItemPool& operator=(const FbxFixedItemPool&) = delete;

    // Storage for one item (uninitialised); never null (the heap stops the
    // process when it runs out).
    void* Allocate();

    // Gives an item back. False, with nothing changed, for null, for an
    // address outside this pool's blocks or not on an item boundary.
    bool Free(void* item);

    // Gives every block back; the pool is empty and usable again.
    void Destroy();

    size_t GetItemSize() const { return m_itemSize; }
    size_t GetBlockSize() const { return m_blockSize; }
    int32_t GetBlockCount() const { return m_blockCount; }
    // Items handed out and not freed.
    int64_t GetLiveCount() const { return m_liveCount; }

private:
    struct FreeItem {
        FreeItem* next;
    };

    int32_t FindBlock(const void* item) const;
    void AddBlock();

    size_t m_itemSize;
    size_t m_blockSize;
    size_t m_itemsPerBlock;
    char** m_blocks = nullptr; // sorted by address
    int32_t m_blockCount = 0;
    int32_t m_blockCapacity = 0;
    char* m_current = nullptr; // newest block
    size_t m_currentUsed = 0;  // slots of the newest block handed out
    FreeItem* m_freeList = nullptr;
    int64_t m_liveCount = 0;
};

} // namespace Tessarine::fbx

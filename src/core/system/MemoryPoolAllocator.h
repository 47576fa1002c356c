#pragma once
// Hands out fixed-size slots from large blocks, so that many small objects of
// one size avoid the general heap. Blocks are made on demand and kept until
// the allocator dies; each keeps its own list of free slot indices.
// Inconsistencies are logged (level 2, "System\MemoryPoolAllocator") and the
// request refused: Alloc returns null, Free ignores the pointer.

#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Core {

class MemoryPoolAllocator : public RefCounter {
public:
    MemoryPoolAllocator(uint32_t slotSize, uint32_t slotsPerBlock);
    ~MemoryPoolAllocator() override;

    void* Alloc();
    void Free(void* pointer);

private:
    struct Block {
        uint8_t* memory;
        int32_t* freeIndices; // the first m_numFree entries; entry 0 goes next
        uint32_t m_numFree;
        Block* nextBlock;
        Block* nextFreeBlock;
    };

    Block* CreateBlock();

    Block* m_blocks = nullptr;
    Block* m_blockFreeList = nullptr;
    uint32_t m_slotSize;
    uint32_t m_numAllocsPerBlock;
};

} // namespace Tessarine::Core

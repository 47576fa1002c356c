/*
 * Cuts malloc'd blocks into equal slots and tracks the free ones by index. m_blocks links every
 * block until the destructor frees them, while m_blockFreeList links the ones Alloc may draw from.
 * Alloc uses the head of that second list and calls CreateBlock when it is empty. A block leaves
 * the list when its last slot goes, and Free puts it back with the first slot returned. No lock is
 * taken here, so threads sharing an allocator must serialise their calls.
 */
#include "core/system/MemoryPoolAllocator.h"

#include "core/system/LogMessage.h"

#include <cstdlib>
#include <cstring>

namespace Tessarine::Core {

namespace {
const char* const kMemoryPoolAllocatorSource = "System\\MemoryPoolAllocator";
const int kFillByte = 0xBA;
}

MemoryPoolAllocator::MemoryPoolAllocator(uint32_t slotSize, uint32_t slotsPerBlock)
    : m_slotSize(slotSize)
    , m_numAllocsPerBlock(slotsPerBlock)
{
}

MemoryPoolAllocator::~MemoryPoolAllocator()
{
    Block* block = m_blocks;
    while (block) {
        // The link is read before its block is freed. Slots still handed out go with their block,
        // and no destructor runs for objects placed in them.
        Block* next = block->nextBlock;
        std::free(block->memory);
        std::free(block->freeIndices);
        std::free(block);
        block = next;
    }
}

MemoryPoolAllocator::Block* MemoryPoolAllocator::CreateBlock()
{
    const size_t n = m_numAllocsPerBlock;
    const size_t bytes = size_t(m_slotSize) * n;
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    // A zero size asks for one byte, because malloc(0) may return null and would then pass for a
    // failed allocation.
    uint8_t* memory = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    auto* indices = static_cast<int32_t*>(std::malloc(n ? n * sizeof(int32_t) : 1));
    if (!block || !memory || !indices) {
        std::free(block);
        std::free(memory);
        std::free(indices);
        return nullptr;
    }
    std::memset(memory, kFillByte, bytes);
    for (size_t i = 0; i < n; ++i) indices[i] = int32_t(i);
    block->memory = memory;
    block->freeIndices = indices;
    block->m_numFree = m_numAllocsPerBlock;
    block->nextBlock = m_blocks;
    block->nextFreeBlock = nullptr;
    m_blocks = block;
    return block;
}

void* MemoryPoolAllocator::Alloc()
{
    if (!m_blockFreeList) {
        m_blockFreeList = CreateBlock();
        if (!m_blockFreeList) {
            TESS_LOG(2, kMemoryPoolAllocatorSource, "m_blockFreeList");
            return nullptr;
        }
    }

    Block* block = m_blockFreeList;
    if (block->m_numFree == 0) {
        TESS_LOG(2, kMemoryPoolAllocatorSource, "m_blockFreeList->m_numFree");
        return nullptr;
    }
    const int32_t allocIdx = block->freeIndices[0];
    if (!(allocIdx >= 0 && uint32_t(allocIdx) < m_numAllocsPerBlock)) {
        TESS_LOG(2, kMemoryPoolAllocatorSource, "allocIdx >= 0 && allocIdx < m_numAllocsPerBlock");
        return nullptr;
    }

    block->freeIndices[0] = -1;
    --block->m_numFree;
    if (block->m_numFree > 0) {
        // The last free index fills the gap at entry 0, which keeps the free entries contiguous
        // without shifting them. With 4 slots, a new block hands out 0, 3, 2, 1.
        block->freeIndices[0] = block->freeIndices[block->m_numFree];
        block->freeIndices[block->m_numFree] = -1;
    } else {
        m_blockFreeList = block->nextFreeBlock;
    }

    void* rslt = block->memory + size_t(allocIdx) * m_slotSize;
    if (!rslt) TESS_LOG(2, kMemoryPoolAllocatorSource, "rslt");
    return rslt;
}

void MemoryPoolAllocator::Free(void* pointer)
{
    const size_t blockBytes = size_t(m_slotSize) * m_numAllocsPerBlock;
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    Block* block = m_blocks;
    while (block) {
        const auto start = reinterpret_cast<uintptr_t>(block->memory);
        // A null or foreign pointer matches no block and is logged below. With a slot size of 0
        // nothing matches either, so the division further down never gets a zero divisor.
        if (address >= start && address - start < blockBytes) break;
        block = block->nextBlock;
    }
    if (!block) {
        TESS_LOG(2, kMemoryPoolAllocatorSource, "found");
        return;
    }

    const size_t allocIndex = (address - reinterpret_cast<uintptr_t>(block->memory)) / m_slotSize;
    if (!(allocIndex < m_numAllocsPerBlock)) {
        TESS_LOG(2, kMemoryPoolAllocatorSource, "allocIndex < m_numAllocsPerBlock");
        return;
    }
    if (!(block->m_numFree < m_numAllocsPerBlock)) {
        TESS_LOG(2, kMemoryPoolAllocatorSource, "block->m_numFree < m_numAllocsPerBlock");
        return;
    }

    block->freeIndices[block->m_numFree] = int32_t(allocIndex);
    ++block->m_numFree;
    // A count of 1 means the block had been used up and was off the free list; linking it at a
    // higher count would enter it twice.
    if (block->m_numFree == 1 && block != m_blockFreeList) {
        block->nextFreeBlock = m_blockFreeList;
        m_blockFreeList = block;
    }
}

} // namespace Tessarine::Core

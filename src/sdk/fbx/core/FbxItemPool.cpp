#include "sdk/fbx/core/FbxItemPool.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <functional>

namespace Tessarine::fbx {

namespace {

constexpr size_t kItemAlignment = alignof(void*) > alignof(double) ? alignof(void*) : alignof(double);

} // namespace

FbxFixedItemPool::FbxFixedItemPool(size_t itemSize, size_t blockSize)
{
    size_t size = itemSize < sizeof(void*) ? sizeof(void*) : itemSize;
    size = (size + kItemAlignment - 1) / kItemAlignment * kItemAlignment;
    m_itemSize = size;
    m_blockSize = blockSize < size ? size : blockSize;
    m_itemsPerBlock = m_blockSize / m_itemSize;
}

FbxFixedItemPool::~FbxFixedItemPool() { Destroy(); }

void FbxFixedItemPool::Destroy()
{
    for (int32_t i = 0; i < m_blockCount; ++i) MemRelease(m_blocks[i]);
    MemRelease(m_blocks);
    m_blocks = nullptr;
    m_blockCount = m_blockCapacity = 0;
    m_current = nullptr;
    m_currentUsed = 0;
    m_freeList = nullptr;
    m_liveCount = 0;
}

void FbxFixedItemPool::AddBlock()
{
    if (m_blockCount == m_blockCapacity) {
        const int32_t capacity = m_blockCapacity < 8 ? 8 : m_blockCapacity * 2;
        void* grown = MemReallocateArray(m_blocks, size_t(capacity), sizeof(char*));
        if (!grown) MemOutOfMemory(size_t(capacity) * sizeof(char*));
        m_blocks = static_cast<char**>(grown);
        m_blockCapacity = capacity;
    }
    char* block = static_cast<char*>(MemAllocate(m_blockSize));
    // Insert in address order.
    int32_t at = m_blockCount;
    while (at > 0 && std::less<const char*>()(block, m_blocks[at - 1])) {
        m_blocks[at] = m_blocks[at - 1];
        --at;
    }
    m_blocks[at] = block;
    ++m_blockCount;
    m_current = block;
    m_currentUsed = 0;
}

void* FbxFixedItemPool::Allocate()
{
    ++m_liveCount;
    if (m_freeList) {
        FreeItem* item = m_freeList;
        m_freeList = item->next;
        return item;
    }
    if (!m_current || m_currentUsed == m_itemsPerBlock) AddBlock();
    return m_current + m_itemSize * m_currentUsed++;
}

int32_t FbxFixedItemPool::FindBlock(const void* item) const
{
    const char* address = static_cast<const char*>(item);
    int32_t lo = 0, hi = m_blockCount - 1, found = -1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (std::less_equal<const char*>()(m_blocks[mid], address)) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found < 0) return -1;
    const size_t offset = size_t(address - m_blocks[found]);
    if (offset >= m_itemsPerBlock * m_itemSize || offset % m_itemSize != 0) return -1;
    if (m_blocks[found] == m_current && offset >= m_currentUsed * m_itemSize) return -1;
    return found;
}

bool FbxFixedItemPool::Free(void* item)
{
    if (!item || FindBlock(item) < 0) return false;
    FreeItem* freed = static_cast<FreeItem*>(item);
    freed->next = m_freeList;
    m_freeList = freed;
    --m_liveCount;
    return true;
}

} // namespace Tessarine::fbx

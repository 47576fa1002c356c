#include "core/system/BaseNode.h"

#include "core/system/LogMessage.h"
#include "core/system/MemoryPoolAllocator.h"

#include <mutex>

namespace Tessarine::Core {

MemoryPoolAllocator* BaseNode::m_pool1 = nullptr;
MemoryPoolAllocator* BaseNode::m_pool2 = nullptr;
MemoryPoolAllocator* BaseNode::m_pool3 = nullptr;
MemoryPoolAllocator* BaseNode::m_nodePool = nullptr;

namespace {

// Nodes are made and deleted on any thread: the shared pools and their
// counts change under this lock.
std::mutex g_poolLock;

void AcquirePool(MemoryPoolAllocator*& pool, uint32_t slotSize, uint32_t slotsPerBlock)
{
    if (pool)
        pool->AddRef();
    else
        pool = new MemoryPoolAllocator(slotSize, slotsPerBlock);
}

// True when the pool was destroyed.
bool ReleasePool(MemoryPoolAllocator*& pool)
{
    if (pool && pool->Release() == 0) {
        pool = nullptr;
        return true;
    }
    return false;
}

} // namespace

BaseNode::BaseNode()
{
    const std::lock_guard<std::mutex> guard(g_poolLock);
    AcquirePool(m_pool1, kPool1SlotSize, kPool1SlotsPerBlock);
    AcquirePool(m_pool2, kPool2SlotSize, kPool2SlotsPerBlock);
    AcquirePool(m_pool3, kPool3SlotSize, kPool3SlotsPerBlock);
}

BaseNode::~BaseNode()
{
    const std::lock_guard<std::mutex> guard(g_poolLock);
    // The current node pool never outlives the pool it names.
    MemoryPoolAllocator* pool1 = m_pool1;
    if (ReleasePool(m_pool1) && m_nodePool == pool1)
        m_nodePool = nullptr;
    ReleasePool(m_pool2);
    ReleasePool(m_pool3);
}

bool BaseNode::IsKindOf(uint32_t) const { return false; }

uint32_t BaseNode::GetTypeId() const { return kTypeId; }

Envelope* BaseNode::FindEnvelope(const char*) { return nullptr; }

NodeInput* BaseNode::FindNodeInput(const char*) { return nullptr; }

BaseNode* BaseNode::CreateClone()
{
    TESS_LOG(2, "System\\BaseNode", "false") << "Error: should never fall through to Core::BaseNode::CreateClone()";
    return nullptr;
}

bool BaseNode::IsTimeInRange(float localTime) const
{
    // The span in seconds is compared in double precision, unrounded.
    const double span = double(float(int64_t(m_endTime) - m_startTime)) * double(0.01f);
    return localTime >= 0.0f && span > double(localTime);
}

void BaseNode::SelectNodePool() { m_nodePool = m_pool1; }

void BaseNode::ClearNodePool() { m_nodePool = nullptr; }

} // namespace Tessarine::Core

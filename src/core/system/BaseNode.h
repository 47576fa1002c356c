#pragma once
// Root of every run-time node: world and inherited matrices, the node's time
// segment in hundredths of a second, the enabled flag, type identity, and
// the look-up of envelopes and node inputs by name. The scene-graph node
// derives from it and gives most operations their real bodies.
//
// Type ids: every node class multiplies its base's id by a prime of its own
// (the base id is 1), so a node is of kind t when its id is divisible by t.

#include "core/math/Matrix44.h"
#include "core/system/NodeMemory.h"

#include <cstdint>

namespace Tessarine::Core {

class Envelope;
class MemoryPoolAllocator;
class NodeInput;

// A derived class's type id: its base's times the class's own prime. The
// product is formed in 64 bits and refused at compile time when it does not
// fit in 32, where it would wrap and divisibility would no longer follow
// derivation.
consteval uint32_t DerivedTypeId(uint64_t base, uint64_t prime)
{
    if (base * prime > 0xFFFFFFFFu) throw "a node type id does not fit in 32 bits";
    return uint32_t(base * prime);
}

class BaseNode {
public:
    TESS_NODE_MEMORY

    static constexpr uint32_t kTypeId = 1;

    // Slots of the three shared pools that every node keeps alive.
    static constexpr uint32_t kPool1SlotSize = 4096;
    static constexpr uint32_t kPool1SlotsPerBlock = 256;
    static constexpr uint32_t kPool2SlotSize = 68;
    static constexpr uint32_t kPool2SlotsPerBlock = 8192;
    static constexpr uint32_t kPool3SlotSize = 452;
    static constexpr uint32_t kPool3SlotsPerBlock = 8192;

    BaseNode();
    virtual ~BaseNode();

    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    virtual bool IsKindOf(uint32_t typeId) const;
    virtual uint32_t GetTypeId() const;
    virtual Envelope* FindEnvelope(const char* name);
    virtual NodeInput* FindNodeInput(const char* name);
    // Derived classes that can be cloned override this; the base logs and
    // returns null.
    virtual BaseNode* CreateClone();

    // Local time in seconds: at least 0 and below (end - start) hundredths.
    bool IsTimeInRange(float localTime) const;

    // The current node pool: node classes allocate their objects from it
    // while it is set. Select makes it the first shared pool.
    static void SelectNodePool();
    static void ClearNodePool();
    static MemoryPoolAllocator* GetNodePool() { return m_nodePool; }

    // The shared pools; null while no node exists.
    static MemoryPoolAllocator* GetPool1() { return m_pool1; }
    static MemoryPoolAllocator* GetPool2() { return m_pool2; }
    static MemoryPoolAllocator* GetPool3() { return m_pool3; }

    void GetGraphPosition(int32_t& x, int32_t& y) const
    {
        x = m_graphX;
        y = m_graphY;
    }
    void SetGraphPosition(int32_t x, int32_t y)
    {
        m_graphX = x;
        m_graphY = y;
    }
    // True when this node lies before the other in the node graph: higher
    // up, or on the same row and further left.
    bool IsBeforeInGraph(const BaseNode& other) const
    {
        return m_graphY < other.m_graphY || (m_graphY == other.m_graphY && m_graphX < other.m_graphX);
    }

    Matrix44 m_worldMatrix;
    Matrix44 m_previousWorldMatrix; // the world matrix of the previous frame
    int32_t m_startTime = 0;        // hundredths of a second
    int32_t m_endTime = 0;
    uint32_t m_active = 1;          // 0 hides the node and its subtree
    uint32_t m_rendered = 0;        // set when the node rendered in this frame
    uint32_t m_flags = 0;           // bit 0: evaluated in this frame (scene-level nodes)
    int32_t m_graphWord = 0;        // cleared by the graph builder

private:
    int32_t m_graphX = 0;
    int32_t m_graphY = 0;

    static MemoryPoolAllocator* m_pool1;
    static MemoryPoolAllocator* m_pool2;
    static MemoryPoolAllocator* m_pool3;
    static MemoryPoolAllocator* m_nodePool;
};

// The node as a T when it passes the kind test and is of T's class, else
// null: a kind test alone also passes a node of another class whose id
// happens to share the kind's factor.
template <typename T>
T* NodeOfKind(BaseNode* node, uint32_t kind)
{
    return node && node->IsKindOf(kind) ? dynamic_cast<T*>(node) : nullptr;
}

} // namespace Tessarine::Core

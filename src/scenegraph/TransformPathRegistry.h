#pragma once
// Every rendered instance of a node in a frame: its world matrix, its times
// and the node path that led to it. Nodes keep the index of each of their
// entries and draw every instance from it.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;

struct TransformPathEntry {
    Core::Matrix44 world;
    int32_t first = 0;  // first index of the path in the node array
    int32_t length = 0; // nodes in the path, the instance's node last
    float time = 0.0f;
    float deltaTime = 0.0f;
};

class TransformPathRegistry {
public:
    // Records the path plus the node itself; returns the entry's index.
    int32_t Append(const Core::Matrix44& world, const DynamicArray<BaseNode*>& path, BaseNode* node,
                   float time, float deltaTime);
    void Clear();

    int32_t GetCount() const { return m_entries.GetCount(); }
    // Index below GetCount.
    const TransformPathEntry& GetEntry(int32_t index) const { return m_entries[index]; }
    BaseNode* const* GetPathNodes(int32_t index) const { return m_nodes.GetItems() + m_entries[index].first; }

private:
    DynamicArray<BaseNode*> m_nodes;
    DynamicArray<TransformPathEntry> m_entries;
};

} // namespace Tessarine::Scenegraph

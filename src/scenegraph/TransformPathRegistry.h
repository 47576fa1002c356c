#pragma once
// Every rendered instance of a node in a frame: its world matrix, its times
// and the node path that led to it. Nodes keep the index of each of their
// entries and draw every instance from it.
//
// Paths are kept as a tree of links (a node and the link of the node above
// it), so instances below a shared stretch of path store that stretch once:
// a chain n nodes deep records n links a frame rather than n * n / 2 path
// nodes. The traversal's open path (the render context's node path) is
// mirrored level by level (Enter, Leave, LeaveAll); a level gets its link
// the first time an instance is recorded below it.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Scenegraph {

class BaseNode;

struct TransformPathEntry {
    Core::Matrix44 world;
    int32_t link = -1;  // the link of the instance's node (the path's last)
    int32_t length = 0; // nodes in the path, the instance's node last
    float time = 0.0f;
    float deltaTime = 0.0f;
};

class TransformPathRegistry {
public:
    // Records the path plus the node itself; returns the entry's index.
    int32_t Append(const Core::Matrix44& world, const DynamicArray<BaseNode*>& path, BaseNode* node,
                   float time, float deltaTime);
    // The same for the open path: path holds the nodes entered and not left,
    // whose links are reused. A path of another length is recorded whole.
    int32_t AppendBelowOpenPath(const Core::Matrix44& world, const DynamicArray<BaseNode*>& path, BaseNode* node,
                                float time, float deltaTime);
    // Empties the entries; the open levels stay, without links.
    void Clear();

    // The open path's levels, as the traversal enters and leaves nodes.
    void Enter() { m_openLinks.PushBack(-1); }
    void Leave()
    {
        if (m_openLinks.GetCount() > 0) m_openLinks.SetCount(m_openLinks.GetCount() - 1);
    }
    void LeaveAll() { m_openLinks.SetCount(0); }

    int32_t GetCount() const { return m_entries.GetCount(); }
    // Index below GetCount.
    const TransformPathEntry& GetEntry(int32_t index) const { return m_entries[index]; }
    // The entry's path, root first and the instance's node last.
    std::vector<BaseNode*> GetPath(int32_t index) const;

private:
    struct Link {
        BaseNode* node;
        int32_t above; // -1 at the root
    };

    int32_t AddLink(BaseNode* node, int32_t above);
    int32_t AddEntry(const Core::Matrix44& world, int32_t link, int32_t length, float time, float deltaTime);

    DynamicArray<Link> m_links;
    DynamicArray<TransformPathEntry> m_entries;
    DynamicArray<int32_t> m_openLinks;
};

} // namespace Tessarine::Scenegraph

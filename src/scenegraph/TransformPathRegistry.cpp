/*
 * Stores each recorded instance as an entry that points at the last link of its path, and rebuilds
 * the path on request by following the links upwards. Entries and links refer to each other by
 * index, so the arrays may grow freely, but an index holds only until Clear. The open levels are
 * shared state: Enter and Leave must stay in step with the path given to AppendBelowOpenPath.
 */
#include "scenegraph/TransformPathRegistry.h"

namespace Tessarine::Scenegraph {

int32_t TransformPathRegistry::AddLink(BaseNode* node, int32_t above)
{
    m_links.PushBack(Link{node, above});
    return m_links.GetCount() - 1;
}

int32_t TransformPathRegistry::AddEntry(const Core::Matrix44& world, int32_t link, int32_t length, float time,
                                        float deltaTime)
{
    TransformPathEntry entry;
    entry.world = world;
    entry.link = link;
    entry.length = length;
    entry.time = time;
    entry.deltaTime = deltaTime;
    m_entries.PushBack(entry);
    return m_entries.GetCount() - 1;
}

int32_t TransformPathRegistry::Append(const Core::Matrix44& world, const DynamicArray<BaseNode*>& path,
                                      BaseNode* node, float time, float deltaTime)
{
    // Each node is hung below the one before it, and -1 marks the root. Nothing is shared here:
    // every call adds path length + 1 links.
    int32_t above = -1;
    for (BaseNode* n : path) above = AddLink(n, above);
    return AddEntry(world, AddLink(node, above), path.GetCount() + 1, time, deltaTime);
}

int32_t TransformPathRegistry::AppendBelowOpenPath(const Core::Matrix44& world, const DynamicArray<BaseNode*>& path,
                                                   BaseNode* node, float time, float deltaTime)
{
    const int32_t depth = path.GetCount();
    // Only the depths are compared, not the nodes, so a path of equal length must really be the
    // open one.
    if (depth != m_openLinks.GetCount()) return Append(world, path, node, time, deltaTime);
    // The deepest level with a link this frame; every level above it has
    // one too, since links are made from the top down.
    int32_t linked = depth;
    while (linked > 0 && m_openLinks[linked - 1] < 0) --linked;
    // With A and B open and no links yet, recording C adds A = 0, B = 1 and C = 2. Recording D in
    // the same place then adds just link 3, above = 1.
    for (int32_t level = linked; level < depth; ++level)
        m_openLinks[level] = AddLink(path[level], level > 0 ? m_openLinks[level - 1] : -1);
    return AddEntry(world, AddLink(node, depth > 0 ? m_openLinks[depth - 1] : -1), depth + 1, time, deltaTime);
}

void TransformPathRegistry::Clear()
{
    m_links.SetCount(0);
    m_entries.SetCount(0);
    // These indices point into the links just emptied; kept, they would attach the next frame's
    // instances to unrelated nodes.
    for (int32_t& link : m_openLinks) link = -1;
}

std::vector<BaseNode*> TransformPathRegistry::GetPath(int32_t index) const
{
    const TransformPathEntry& entry = m_entries[index];
    std::vector<BaseNode*> path(size_t(entry.length > 0 ? entry.length : 0), nullptr);
    int32_t link = entry.link;
    // Links lead from the node to the root, so the path is filled from its end. The length bounds
    // the walk, and a chain that ends early would leave nulls at the front.
    for (size_t i = path.size(); i > 0 && link >= 0; --i) {
        path[i - 1] = m_links[link].node;
        link = m_links[link].above;
    }
    return path;
}

} // namespace Tessarine::Scenegraph

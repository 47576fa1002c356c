#include "scenegraph/TransformPathRegistry.h"

namespace Tessarine::Scenegraph {

int32_t TransformPathRegistry::Append(const Core::Matrix44& world, const DynamicArray<BaseNode*>& path,
                                      BaseNode* node, float time, float deltaTime)
{
    TransformPathEntry entry;
    entry.world = world;
    entry.first = m_nodes.GetCount();
    for (BaseNode* n : path)
        m_nodes.PushBack(n);
    m_nodes.PushBack(node);
    entry.length = m_nodes.GetCount() - entry.first;
    entry.time = time;
    entry.deltaTime = deltaTime;
    m_entries.PushBack(entry);
    return m_entries.GetCount() - 1;
}

void TransformPathRegistry::Clear()
{
    m_nodes.SetCount(0);
    m_entries.SetCount(0);
}

} // namespace Tessarine::Scenegraph

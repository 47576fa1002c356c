#pragma once
// Tree walkers that rewrite or collect the combined ids held by resource
// properties: when a resource is replaced or deleted, and when nodes move
// between documents (each with its own resource manager).

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

class Resource;
class ResourceManager;

// Properties holding exactly the old resource's id (not its sub-resources)
// take the new resource's id, or 0 without one.
class RemapResourceId : public TreeNodeIterator {
public:
    RemapResourceId(Resource* oldResource, Resource* newResource, bool notify)
        : m_oldResource(oldResource), m_newResource(newResource), m_notify(notify)
    {
    }
    void Visit(TreeNode* node) override;

private:
    Resource* m_oldResource;
    Resource* m_newResource;
    bool m_notify;
};

// Properties of nodes that move from the source manager's document to the
// destination's: each referenced resource is found or copied into the
// destination (as a placeholder in placeholder mode) and the property takes
// its id there.
class RemapResourceIds : public TreeNodeIterator {
public:
    RemapResourceIds(ResourceManager* source, ResourceManager* destination, bool notify, bool placeholders)
        : m_source(source), m_destination(destination), m_notify(notify), m_placeholders(placeholders)
    {
    }
    void Visit(TreeNode* node) override;

private:
    ResourceManager* m_source;
    ResourceManager* m_destination;
    bool m_notify;
    bool m_placeholders;
};

// The distinct ids held by resource properties, 0 included, in the order
// first met.
class CollectResourceIds : public TreeNodeIterator {
public:
    void Visit(TreeNode* node) override;
    bool Contains(int32_t id) const;
    const std::vector<int32_t>& GetIds() const { return m_ids; }

private:
    std::vector<int32_t> m_ids;
};

} // namespace Tessarine::FXBase

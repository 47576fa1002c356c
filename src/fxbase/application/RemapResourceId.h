#pragma once
// Rewrites the resource properties that refer to one resource (when it is
// replaced or deleted).

#include "fxbase/application/TreeNode.h"

#include <cstdint>

namespace Tessarine::FXBase {

class Resource;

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

} // namespace Tessarine::FXBase

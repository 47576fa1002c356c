#pragma once
// Rewrites the resource properties of nodes that move between documents
// (each with its own resource manager).

#include "fxbase/application/TreeNode.h"

#include <cstdint>

namespace Tessarine::FXBase {

class ResourceManager;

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

} // namespace Tessarine::FXBase

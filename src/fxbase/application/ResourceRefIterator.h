#pragma once
// Counts the resource properties of a document (or of a scene, layer or
// node) that refer to a resource.

#include "fxbase/application/TreeNode.h"

#include <cstdint>

namespace Tessarine::FXBase {

class PropertyResource;

// The resource property a tree node is, or null.
PropertyResource* AsResourceProperty(TreeNode* node);

// Counts the properties whose combined id equals the id in all 32 bits.
class ResourceRefIterator : public TreeNodeIterator {
public:
    explicit ResourceRefIterator(int32_t combinedId) : m_id(combinedId) {}
    void Visit(TreeNode* node) override;
    int32_t GetCount() const { return m_count; }

private:
    int32_t m_id;
    int32_t m_count = 0;
};

} // namespace Tessarine::FXBase

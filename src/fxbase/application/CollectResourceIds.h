#pragma once
// Collects the ids held by resource properties.

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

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

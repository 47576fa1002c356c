/*
 * Gathers resource ids from the visited tree nodes that are resource properties.
 */
#include "fxbase/application/CollectResourceIds.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/property/PropertyResource.h"

#include <algorithm>

namespace Tessarine::FXBase {

void CollectResourceIds::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\CollectResourceIds", "node != 0") << "invalid node";
        return;
    }
    const PropertyResource* property = AsResourceProperty(node);
    // The linear search keeps the list free of repeats: values 4, 7, 4 leave 4 and 7.
    if (property && !Contains(property->GetValue())) m_ids.push_back(property->GetValue());
}

bool CollectResourceIds::Contains(int32_t id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

} // namespace Tessarine::FXBase

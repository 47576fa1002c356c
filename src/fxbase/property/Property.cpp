#include "fxbase/property/Property.h"

#include "core/system/LogMessage.h"

namespace Tessarine::FXBase {

void Property::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, "Property\\Property", "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
}

bool Property::HasAlias(const std::string& name) const
{
    for (const std::string& alias : m_aliases)
        if (alias == name) return true;
    return false;
}

} // namespace Tessarine::FXBase

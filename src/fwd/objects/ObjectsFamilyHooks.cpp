// The objects' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/objects/ObjectNode.h"

namespace Tessarine::Fwd::FamilyHooks {

uint32_t ObjectNodeTypeId()
{
    return ObjectNode::kTypeId;
}

} // namespace Tessarine::Fwd::FamilyHooks

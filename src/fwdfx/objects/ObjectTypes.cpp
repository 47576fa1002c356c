// The node-type classes of this folder's family: the object and imported-scene node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/objects/FwdObjectNode.h"
#include "fwdfx/objects/FwdScene.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterObjectTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdObjectNode", &CreateNodeOf<FwdObjectNode>},
        {"FwdScene", &CreateNodeOf<FwdScene>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX

// The node-type classes of this folder's family: the base node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/base/FwdNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterBaseTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdNode", &CreateNodeOf<FwdNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
